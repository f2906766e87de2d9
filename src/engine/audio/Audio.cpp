#include "engine/audio/Audio.h"

#include <SDL.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/audio/MixerGroup.h"
#include "engine/log/Log.h"
#include "engine/scene/Loop.h"
#include "engine/time/Clock.h"

namespace Engine {
namespace {

struct Output {
  SDL_AudioDeviceID device = 0;
  double lastTime = 0;  // real time the frame-clock output has mixed up to
  bool followFrameClock = false;
  bool queued = false;  // the device plays what the frame clock mixed
  std::array<float, 256 * Mixer::kChannels> block{};
};
Output& out() {
  static Output o;
  return o;
}

void deviceCallback(void*, Uint8* stream, int len) {
  Mixer::Main().Mix(reinterpret_cast<float*>(stream), static_cast<std::size_t>(len) / (sizeof(float) * Mixer::kChannels));
}

// Ordered early among the input systems, so sounds that ended are reported before components run.
[[maybe_unused]] const Loop::SystemId kFrameStep = Loop::AddSystem(LoopPhase::Input, "audio", [] { Audio::FrameStep(); }, -50);

}  // namespace

bool Audio::OpenDevice() {
  Output& o = out();
  if (o.device) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("AUDIO: no sound device (") + SDL_GetError() + "); the app runs silently");
    return false;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver && std::strcmp(driver, "dummy") == 0) {
    // The dummy driver ticks by the wall clock; the frame clock keeps headless runs exact.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Log::Info("AUDIO: dummy driver, sound follows the frame clock");
    return false;
  }
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = Mixer::kRate;
  want.format = AUDIO_F32SYS;
  want.channels = Mixer::kChannels;
  want.samples = 512;  // 10.7 ms
  want.callback = o.followFrameClock ? nullptr : &deviceCallback;
  // No allowed changes: SDL converts to whatever the hardware wants, the mixer stays at 48 kHz.
  o.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!o.device) {
    Log::Warning(std::string("AUDIO: no sound device (") + SDL_GetError() + "); the app runs silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  o.queued = o.followFrameClock;
  o.lastTime = Clock::RealTime();
  if (!o.queued) Mixer::Main().StartStreamingThread();
  SDL_PauseAudioDevice(o.device, 0);
  Log::Info(std::string("AUDIO: ") + (driver ? driver : "?") + " device open, " + std::to_string(have.freq) + " Hz, " +
            std::to_string(have.samples) + " frames per block");
  return true;
}

void Audio::CloseDevice() {
  Output& o = out();
  if (!o.device) return;
  SDL_CloseAudioDevice(o.device);
  o.device = 0;
  if (!o.queued) Mixer::Main().StopStreamingThread();
  o.queued = false;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  o.lastTime = Clock::RealTime();
}

bool Audio::HasDevice() { return out().device != 0; }
void Audio::SetFollowFrameClock(bool on) { out().followFrameClock = on; }

std::vector<PlayRecord> Audio::Trace() { return Mixer::Main().Trace(); }
void Audio::ClearTrace() { Mixer::Main().ClearTrace(); }
void Audio::Reset() {
  Mixer::Main().Reset();
  MixerGroup::ResetVolumes();
  out().lastTime = Clock::RealTime();
}

void Audio::FrameStep() {
  Output& o = out();
  Mixer& m = Mixer::Main();
  if (!o.device || o.queued) {
    const double now = Clock::RealTime();
    if (now < o.lastTime) o.lastTime = now;  // the clock was reset
    auto frames = std::llround(now * Mixer::kRate) - std::llround(o.lastTime * Mixer::kRate);
    o.lastTime = now;
    const std::size_t blockFrames = o.block.size() / Mixer::kChannels;
    while (frames > 0) {
      const std::size_t n = std::min<std::size_t>(blockFrames, static_cast<std::size_t>(frames));
      m.ServiceStreams();
      m.Mix(o.block.data(), n);
      frames -= static_cast<long long>(n);
      // More than half a second waiting (the frames ran ahead of the device): dropped, not delayed.
      if (o.queued && SDL_GetQueuedAudioSize(o.device) < Mixer::kRate / 2 * Mixer::kChannels * sizeof(float))
        SDL_QueueAudio(o.device, o.block.data(), static_cast<Uint32>(n * Mixer::kChannels * sizeof(float)));
    }
  }
  m.DispatchEnds();
}

}  // namespace Engine
