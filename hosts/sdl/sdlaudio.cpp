// The window host's speaker. The program's thread stamps each tone change with the host clock
// and hands it over (held over a short sleep); the audio thread places the changes on the
// stream through the speaker clock when it renders a block, with a lead of two blocks (about
// 11 ms of added latency). While the speaker is silent the device rests: paused, with its lock
// held by the program's thread, so that SDL's audio thread sleeps on the lock instead of waking
// for every block; the first tone change after it resumes the device at once, and since a
// change is placed by the host clock a lead after it was made, it sounds where it would have.
#include "hosts/sdl/sdlaudio.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "hosts/sdl/quietstderr.h"

bool SdlSpeaker::Open() {
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBlockSamples;
  want.callback = Callback;
  want.userdata = this;
  wave_ = std::make_unique<SpeakerWave>(kSampleRate, kSpeakerAmplitude);
  bool started = false;
  {
    QuietStderr quiet;
    started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (started) device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  }
  if (device_ == 0) {
    std::fprintf(stderr, "entrybox: no audio device (%s); running without sound\n", SDL_GetError());
    silent_ = true;
    unsent_.clear();
    // An audio system without a device is quit at once, but apart: its ALSA hotplug thread
    // wakes ten times a second as long as it runs, and quitting waits for it to finish a
    // 100 ms sleep, which the program's thread must not.
    if (started) quitting_ = std::thread([] { SDL_QuitSubSystem(SDL_INIT_AUDIO); });
    return false;
  }
  // What the program played before the device opened goes first, at its times.
  Send();
  SDL_PauseAudioDevice(device_, 0);
  // Nothing to play yet: the device rests from the start.
  Rest();
  return true;
}

void SdlSpeaker::Tone(uint64_t micros, uint64_t programMicros, unsigned hz) {
  if (silent_) return;
  // The device resumes now, ahead of the change's hand-over (held over a click's 3 ms).
  Wake();
  unsent_.push_back({micros, programMicros, hz, SpeakerWave::Voice::kProgram});
}

void SdlSpeaker::Beep(uint64_t micros, uint64_t programMicros) {
  if (silent_) return;
  Wake();
  unsent_.push_back({micros, programMicros, SpeakerClock::kBeepHz, SpeakerWave::Voice::kBeep});
  Send();
}

void SdlSpeaker::Sleeping(uint64_t wakeMicros) {
  if (!unsent_.empty() && wakeMicros - unsent_.front().micros > kHoldMicros) Send();
}

void SdlSpeaker::Send() {
  // Until the device is open the changes wait here.
  if (unsent_.empty() || device_ == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  incoming_.insert(incoming_.end(), unsent_.begin(), unsent_.end());
  unsent_.clear();
  pending_ = true;
}

void SdlSpeaker::Rest() {
  if (device_ == 0 || resting_ || !unsent_.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_ || quietBlocks_ < kRestBlocks) return;
  }
  // Paused first, so that a block SDL takes before the lock is held is silence; the audio
  // thread then stops at the lock before its next block. (SDL's locks may be taken again by
  // the thread that holds them, as resuming the pause does.)
  SDL_PauseAudioDevice(device_, 1);
  SDL_LockAudioDevice(device_);
  resting_ = true;
}

void SdlSpeaker::Wake() {
  if (!resting_) return;
  resting_ = false;
  SDL_PauseAudioDevice(device_, 0);
  SDL_UnlockAudioDevice(device_);
}

void SdlSpeaker::Drain() {
  if (device_ == 0) return;
  Send();
  for (int i = 0; i < 50; ++i) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!pending_) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void SdlSpeaker::Settle() {
  if (quitting_.joinable()) quitting_.join();
}

void SdlSpeaker::Close() {
  silent_ = true;
  unsent_.clear();
  Settle();
  if (device_ == 0) return;
  // The audio thread must get past the lock to end.
  Wake();
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSpeaker::Callback(void* self, Uint8* stream, int bytes) {
  static_cast<SdlSpeaker*>(self)->Fill(reinterpret_cast<int16_t*>(stream),
                                       bytes / static_cast<int>(sizeof(int16_t)));
}

void SdlSpeaker::Fill(int16_t* out, int count) {
  const uint64_t now = clock_.Micros();
  std::vector<SpeakerClock::Change> changes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    changes.swap(incoming_);
  }
  for (const SpeakerClock::Change& change : changes) timing_.Place(change, now, *wave_);
  wave_->Render(out, static_cast<size_t>(count));
  std::lock_guard<std::mutex> lock(mutex_);
  pending_ = !incoming_.empty() || !wave_->Idle();
  quietBlocks_ = pending_ || !changes.empty() ? 0 : std::min(quietBlocks_ + 1, kRestBlocks);
}
