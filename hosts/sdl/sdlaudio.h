// The window host's speaker: an SDL audio stream playing the speaker's square wave. Tone
// changes are stamped with the host's clock when the program makes them and played the same
// time apart on the program's timeline, a fixed short latency later, whatever the size of the
// device's blocks. A change followed by a short sleep (the key click's 3 ms) is handed to the
// audio thread together with what comes after the sleep, so a program thread that wakes late
// cannot stretch the tone: it then sounds late, but for its length.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>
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
  // Waits until everything scheduled has been played (at most a few blocks).
  void Drain();
  // Stops the stream and closes the device.
  void Close();

 private:
  static void Callback(void* self, Uint8* stream, int bytes);
  // Fills Count samples; runs on the audio thread.
  void Fill(int16_t* out, int count);

  const HostClock& clock_;
  SDL_AudioDeviceID device_ = 0;
  // How long after a change its hand-over may be held for a short sleep: within the lead, so
  // a program that wakes in time still has it placed exactly.
  static constexpr uint64_t kHoldMicros = 10000;
  std::vector<SpeakerClock::Change> unsent_;    // program thread only: changes not handed over
  bool silent_ = false;                         // program thread only: no device, or closed
  std::mutex mutex_;                            // guards incoming_ and pending_
  std::vector<SpeakerClock::Change> incoming_;  // changes not yet seen by the audio thread
  bool pending_ = false;                        // the audio thread has not played all changes yet
  // How far after "now" a change is played.
  static constexpr double kLeadSamples = 2 * kBlockSamples;

  // Audio thread only: the wave and where its changes go.
  std::unique_ptr<SpeakerWave> wave_;
  SpeakerClock timing_{kSampleRate, kLeadSamples};
};
