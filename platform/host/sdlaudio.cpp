// The window host's speaker. The program's thread stamps each tone change with the host clock;
// the audio thread maps those times onto sample positions when it renders a block: the block's
// first sample stands for "now", and a change made at time t sounds at that sample plus
// (t - now) plus a lead of two blocks. A change made between two blocks therefore lands in the
// next block or later even when blocks come unevenly, and changes that follow each other
// closely keep their distances, so a 3 ms tone plays for 3 ms with 5 ms blocks. The added
// latency is the lead, about 11 ms.
#include "platform/host/sdlaudio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/host/quietstderr.h"

namespace {

constexpr int16_t kAmplitude = 8000;  // about a quarter of full scale
constexpr unsigned kBeepHz = 896;     // the BIOS beep's pitch
constexpr uint64_t kBeepMicros = 125000;

}  // namespace

bool SdlSpeaker::Open() {
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBlockSamples;
  want.callback = Callback;
  want.userdata = this;
  wave_ = std::make_unique<SpeakerWave>(kSampleRate, kAmplitude);
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
      if (device_ == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  if (device_ == 0) {
    std::fprintf(stderr, "entrybox: no audio device (%s); running without sound\n", SDL_GetError());
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSpeaker::Tone(uint64_t micros, uint64_t programMicros, unsigned hz) {
  if (device_ == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  incoming_.push_back({micros, programMicros, hz, SpeakerWave::Voice::kProgram});
  pending_ = true;
}

void SdlSpeaker::Beep(uint64_t micros, uint64_t programMicros) {
  if (device_ == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  incoming_.push_back({micros, programMicros, kBeepHz, SpeakerWave::Voice::kBeep});
  pending_ = true;
}

void SdlSpeaker::Drain() {
  if (device_ == 0) return;
  for (int i = 0; i < 50; ++i) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!pending_) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void SdlSpeaker::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSpeaker::Callback(void* self, Uint8* stream, int bytes) {
  static_cast<SdlSpeaker*>(self)->Fill(reinterpret_cast<int16_t*>(stream),
                                       bytes / static_cast<int>(sizeof(int16_t)));
}

void SdlSpeaker::Fill(int16_t* out, int count) {
  constexpr double kSamplesPerMicro = kSampleRate / 1e6;
  const uint64_t now = clock_.Micros();
  const double first = static_cast<double>(wave_->Position());
  std::vector<Change> changes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    changes.swap(incoming_);
  }
  for (const Change& change : changes) {
    const auto since = [](uint64_t later, uint64_t earlier) {
      return static_cast<double>(static_cast<int64_t>(later - earlier));
    };
    // This block starts "now": a change made at t sounds at its start plus (t - now) plus the
    // lead. A change soon after the one before keeps its distance from that one on the
    // program's clock instead, so neither a late wake-up of the program nor the device's
    // disagreement with the wall clock can stretch a tone. A change that would come too late
    // that way sounds at once; one that would come later than a fresh one, as a fresh one.
    const double fresh = first + since(change.micros, now) * kSamplesPerMicro + kLeadSamples;
    double at = fresh;
    if (chained_ && change.programMicros - lastProgramMicros_ < kChainMicros) {
      at = lastAt_ + since(change.programMicros, lastProgramMicros_) * kSamplesPerMicro;
      if (at > fresh) at = fresh;
    }
    at = std::max(at, first);
    chained_ = true;
    lastProgramMicros_ = change.programMicros;
    lastAt_ = at;
    wave_->Schedule(at, change.hz, change.voice);
    if (change.voice == SpeakerWave::Voice::kBeep) {
      wave_->Schedule(at + kBeepMicros * kSamplesPerMicro, 0, change.voice);
    }
  }
  wave_->Render(out, static_cast<size_t>(count));
  std::lock_guard<std::mutex> lock(mutex_);
  pending_ = !incoming_.empty() || !wave_->Idle();
}
