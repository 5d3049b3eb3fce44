// The window host's speaker: an SDL audio stream playing the speaker's square wave. Tone
// changes are stamped with the host's clock when the program makes them and played the same
// time apart on the program's timeline, a fixed short latency later, whatever the size of the
// device's blocks. A change followed by a short sleep (the key click's 3 ms) is handed to the
// audio thread together with what comes after the sleep, so a program thread that wakes late
// cannot stretch the tone: it then sounds late, but for its length.
//
// A silent speaker costs nothing: once the wave has been silent for half a second (so the
// device holds only silence), the device is paused at the program's next wait, and its audio
// thread sleeps until the next tone change wakes it, which then sounds where it would have.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "hosts/kit/sound/speakerclock.h"
#include "hosts/kit/sound/speakerwave.h"
#include "hosts/kit/time/hostclock.h"

class SdlSpeaker {
 public:
  // Samples a second, channels and sample format of the stream.
  static constexpr int kSampleRate = 48000;
  // Samples in one block the device asks for (5.3 ms).
  static constexpr int kBlockSamples = 256;

  // A speaker whose times are Clock's.
  explicit SdlSpeaker(const HostClock& clock) : clock_(clock) {}
  ~SdlSpeaker() { Close(); }
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  // Opens the default audio device; false, with one line on standard error, when there is none
  // (the speaker then stays silent). The changes made before it opened (the window opens it
  // after the first frame) are played first, each at its time.
  bool Open();
  // From Micros on the program's tone is Hz (0: silence). ProgramMicros is the program's own
  // time of the change, which leaves out what its sleeps overslept: tones last as long as the
  // program meant them to even when the machine woke it late.
  void Tone(uint64_t micros, uint64_t programMicros, unsigned hz);
  // The BIOS's short beep, from Micros on.
  void Beep(uint64_t micros, uint64_t programMicros);
  // The program is about to sleep until host time WakeMicros: the changes it made are handed
  // over now, unless the sleep is short enough to hold them until it has woken.
  void Sleeping(uint64_t wakeMicros);
  // Hands the changes made so far to the audio thread.
  void Send();
  // The program is about to wait: pauses the device if the speaker has been silent for
  // kRestBlocks blocks and nothing is waiting to be played. The next tone change resumes it.
  void Rest();
  // Whether the device is paused for silence.
  bool Resting() const { return resting_; }
  // Waits until everything scheduled has been played (at most a few blocks).
  void Drain();
  // Stops the stream and closes the device.
  void Close();
  // Waits until an audio system that found no device has quit, which it does on a thread of
  // its own: before the host starts or quits another of SDL's systems (the video), as SDL
  // must not do two of those at once.
  void Settle();

 private:
  // Blocks of silence after the last sound before the device may rest (half a second): the
  // device's own buffer holds only silence by then, and a typist's clicks, at most one a blink
  // (200 ms), keep it awake.
  static constexpr int kRestBlocks = kSampleRate / 2 / kBlockSamples;

  static void Callback(void* self, Uint8* stream, int bytes);
  // Resumes a paused device: a tone change is coming. Program thread only.
  void Wake();
  // Fills Count samples; runs on the audio thread.
  void Fill(int16_t* out, int count);

  const HostClock& clock_;
  SDL_AudioDeviceID device_ = 0;
  // How long after a change its hand-over may be held for a short sleep: within the lead, so
  // a program that wakes in time still has it placed exactly.
  static constexpr uint64_t kHoldMicros = 10000;
  std::vector<SpeakerClock::Change> unsent_;    // program thread only: changes not handed over
  bool silent_ = false;                         // program thread only: no device, or closed
  std::thread quitting_;                        // quits the audio system that found no device
  // Program thread only: the device is paused and its lock held, so the audio thread sleeps.
  // (A paused SDL device alone keeps its thread waking for every block, rendering silence.)
  bool resting_ = false;
  std::mutex mutex_;  // guards incoming_, pending_ and quietBlocks_
  std::vector<SpeakerClock::Change> incoming_;  // changes not yet seen by the audio thread
  bool pending_ = false;                        // the audio thread has not played all changes yet
  int quietBlocks_ = kRestBlocks;               // silent blocks rendered since the last sound
  // How far after "now" a change is played.
  static constexpr double kLeadSamples = 2 * kBlockSamples;

  // Audio thread only: the wave and where its changes go.
  std::unique_ptr<SpeakerWave> wave_;
  SpeakerClock timing_{kSampleRate, kLeadSamples};
};
