/*
 * Runs a media player as a state machine stepped once per frame on the main thread, while a
 * PlaybackCore decodes on its own threads. Open builds the sound stream and the core; update then
 * waits for the core to open, advances the clock, takes the picture due at that time and checks
 * for the end. Play, Pause and Seek called while opening are remembered and applied once the media
 * is open. Event handlers may close or reopen the player, so the step stops after an event that
 * changed the media.
 */
#include "engine/video/VideoPlayback.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioStream.h"
#include "engine/audio/Mixer.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Clock.h"
#include "engine/video/detail/PlaybackCore.h"

namespace Engine {
namespace fs = std::filesystem;
using VideoDetail::PlaybackCore;

namespace {
double fixedStepWait = 5.0;
constexpr double kSoundStallSeconds = 0.25;  // sound silent this long: the frame clock takes over
}  // namespace

KIV_COMPONENT(VideoPlayback);

VideoPlayback::VideoPlayback() = default;

VideoPlayback::~VideoPlayback() { setCore(nullptr); }

void VideoPlayback::SetFixedStepWait(double seconds) { fixedStepWait = std::max(0.0, seconds); }

fs::path VideoPlayback::ResolveAssetsPath(const std::string& relative, std::string* why) {
  auto refuse = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return fs::path();
  };
  if (relative.empty()) return refuse("no file name given");
  fs::path p(relative);
  if (p.is_absolute()) return refuse("\"" + relative + "\" is not a path inside the assets folder");
  // Refuses every ".." part, even in "a/../b.mp4", which would normalise to a place inside the
  // folder.
  for (const auto& part : p)
    if (part == "..") return refuse("\"" + relative + "\" leaves the assets folder");
  fs::path full = (Paths::Assets() / p).lexically_normal();
  if (!Paths::IsInside(Paths::Assets(), full)) return refuse("\"" + relative + "\" leaves the assets folder");
  return full;
}

void VideoPlayback::setCore(std::unique_ptr<PlaybackCore> core) {
  // The swap puts the new core in place before the old one is destroyed.
  std::swap(core_, core);
  core.reset();  // the old one stops and joins here, on the main thread
}

bool VideoPlayback::HasSound() const { return stream_ && core_ && core_->DecodesSound(); }

void VideoPlayback::SetSoundOutput(std::shared_ptr<MixerGroup> group) {
  output_ = std::move(group);
  if (stream_) stream_->SetOutput(output_);
}

void VideoPlayback::Open(const std::string& path, VideoPathKind kind, bool autoStart) {
  Close();
  path_ = path;
  autoStart_ = autoStart;
  state_ = State::Opening;
  std::string resolved;
  if (kind == VideoPathKind::Assets) {
    std::string why;
    fs::path full = ResolveAssetsPath(path, &why);
    // A failure here leaves pendingError_ set, so Error is raised from the next update and not
    // inside the caller's Open.
    if (full.empty()) return fail(VideoError::InvalidPath, why);
    resolved = full.string();
  } else {
    if (path.empty() || !fs::path(path).is_absolute())
      return fail(VideoError::InvalidPath, "\"" + path + "\" is not an absolute path");
    resolved = path;
  }
  PlaybackCore::Options options;
  if (soundEnabled_) {
    AudioStream::Options so;
    // The decoder is asked for the mixer's own rate and channel count, the same format the stream
    // is created with.
    so.frequency = options.sampleRate = Mixer::kRate;
    so.channels = options.channels = Mixer::kChannels;
    so.volume = volume_;
    so.output = output_;
    stream_ = AudioStream::Create(so);
    stream_->Voice().SetLabel(Name());
    options.sound = stream_;
  }
  setCore(std::make_unique<PlaybackCore>(resolved, options));
}

void VideoPlayback::Close() {
  // Lets raise() notice a handler that closed or reopened the player, even if the state is Open
  // again.
  ++generation_;
  setCore(nullptr);
  stream_.reset();  // after the core: its sound thread pushes into the stream
  state_ = State::Closed;
  info_ = {};
  error_ = VideoError::None;
  errorText_.clear();
  pendingError_ = false;
  playing_ = finished_ = startedRaised_ = false;
  wantFirstPicture_ = true;
  clock_ = 0;
  lastSoundClock_ = -1;
  soundStallSeconds_ = 0;
  pendingSeek_ = -1;
  // The serial counts on across files and never restarts; otherwise a display could take the next
  // file's first picture for the one it already uploaded.
  if (frame_) ++frameSerial_;
  frame_.reset();
}

void VideoPlayback::fail(VideoError error, std::string text) {
  Log::Warning("VIDEO: " + text);
  // Same order as in Close: the core's sound thread must be gone before the stream is released.
  setCore(nullptr);
  stream_.reset();
  state_ = State::Failed;
  error_ = error;
  errorText_ = std::move(text);
  playing_ = false;
  pendingError_ = true;
}

void VideoPlayback::Play() {
  if (state_ == State::Opening) autoStart_ = true;
  if (state_ != State::Open) return;
  // Playing again after the end starts from the beginning.
  if (finished_) Seek(0);
  playing_ = true;
  if (HasSound()) stream_->Play();
}

void VideoPlayback::Pause() {
  if (state_ == State::Opening) autoStart_ = false;
  if (state_ != State::Open) return;
  playing_ = false;
  if (HasSound()) stream_->Pause();
}

void VideoPlayback::Stop() {
  if (state_ == State::Opening) autoStart_ = false;
  if (state_ != State::Open) return;
  Pause();
  Seek(0);
}

void VideoPlayback::Seek(double seconds) {
  if (state_ == State::Opening) pendingSeek_ = std::max(0.0, seconds);
  if (state_ != State::Open) return;
  double t = std::max(0.0, seconds);
  if (info_.duration > 0) t = std::min(t, info_.duration);
  // A seek bar held still asks for the same place every frame; restarting the decoder each
  // time would never let a picture through.
  if (wantFirstPicture_ && std::abs(t - clock_) < 1e-4) return;
  clock_ = t;
  finished_ = false;
  wantFirstPicture_ = true;
  // After a seek from 60 s back to 10 s the sound clock reads lower than before; without this
  // reset advanceClock would take it for a stall.
  lastSoundClock_ = -1;
  soundStallSeconds_ = 0;
  core_->Seek(t);
  if (playing_ && HasSound()) stream_->Play();  // its voice ends with the sound; a seek revives it
}

void VideoPlayback::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (stream_) stream_->SetVolume(volume_);
}

double VideoPlayback::CurrentTime() const {
  double t = std::max(0.0, clock_);
  return info_.duration > 0 ? std::min(t, info_.duration) : t;
}

// Fixed-step runs keep to the frame clock: the sound thread's timing must not decide which picture shows.
bool VideoPlayback::soundDrivesClock() const { return !Clock::IsFixedStep() && HasSound(); }

// Returns false when the handler closed, reopened or broke the media; the caller must then leave
// the step, as core_ may be gone or belong to another file.
bool VideoPlayback::raise(Event<VideoPlayback&>& event) {
  const auto generation = generation_;
  event.Raise(*this);
  return generation == generation_ && state_ == State::Open;
}

void VideoPlayback::OnFrame() { update(); }

void VideoPlayback::OnDestroyed() { Close(); }

void VideoPlayback::advanceClock() {
  if (!playing_) return;
  const double dt = Clock::RealDelta();
  if (!soundDrivesClock()) {
    clock_ += dt;
    return;
  }
  const double s = core_->SoundClock();
  if (s >= 0 && s > lastSoundClock_) {
    lastSoundClock_ = s;
    soundStallSeconds_ = 0;
    // The clock does not run backwards: if it reached 5.30 during a stall and sound resumes at
    // 5.05, it holds at 5.30 until the sound has passed that.
    clock_ = std::max(clock_, s);
    return;
  }
  // No sound coming (its stream ended, or the output is not pulling): keep time ourselves.
  soundStallSeconds_ += dt;
  // At 60 frames per second the clock stands still for about 15 frames before frame time takes
  // over.
  if (soundStallSeconds_ > kSoundStallSeconds) clock_ += dt;
}

void VideoPlayback::update() {
  if (pendingError_) {
    pendingError_ = false;
    Error.Raise(*this, error_, errorText_);
    return;
  }
  if (state_ == State::Opening) {
    if (Clock::IsFixedStep()) core_->WaitOpened(fixedStepWait);
    const auto phase = core_->GetPhase();
    if (phase == PlaybackCore::Phase::Opening) return;
    if (phase == PlaybackCore::Phase::Failed) {
      // A copy, because fail() destroys the core that holds the original.
      VideoDetail::Failure f = core_->OpenFailure();
      fail(f.error, f.text);
      // Already in the frame step, so Error is raised at once and must not come again in the next
      // one.
      pendingError_ = false;
      Error.Raise(*this, error_, errorText_);
      return;
    }
    info_ = core_->Info();
    // Must precede the stored seek, since Seek in the Opening state would merely store it again.
    state_ = State::Open;
    if (pendingSeek_ >= 0) {
      Seek(pendingSeek_);
      pendingSeek_ = -1;
    }
    if (!raise(Ready)) return;
    if (autoStart_) Play();
  }
  if (state_ != State::Open) return;

  advanceClock();
  bool took = false;
  if (Clock::IsFixedStep()) {
    // Reproducible runs: every picture due by now is decoded before choosing one.
    for (int guard = 0; guard < 10000; ++guard) {
      const bool ready = core_->WaitDecodedBeyond(clock_, fixedStepWait);
      took |= core_->TakeDue(clock_, wantFirstPicture_ && !took, frame_);
      if (!ready || core_->HasPictureBeyond(clock_) || core_->PicturesEnded()) break;
    }
  } else {
    took = core_->TakeDue(clock_, wantFirstPicture_, frame_);
  }
  if (took) {
    wantFirstPicture_ = false;
    ++frameSerial_;
    // Raised once per opened file; a seek or a loop does not raise it again.
    if (!startedRaised_) {
      startedRaised_ = true;
      if (!raise(Started)) return;
    }
  }

  // Reproducible sound too: the mixer takes the next frame's sound before this component runs again.
  if (Clock::IsFixedStep() && playing_ && HasSound()) core_->WaitSoundQueued(Clock::FixedStep() * 1.5, fixedStepWait);

  if (!playing_ || !core_->PicturesEnded() || clock_ + 1e-6 < core_->PicturesEnd()) return;
  // Sound that outlasts the pictures is played to its end first.
  if (soundDrivesClock() && !core_->SoundEnded()) return;
  // A failure met while decoding is reported here, after the good part has played, and before the
  // loop check so that a broken file does not loop.
  if (VideoDetail::Failure f = core_->RunFailure()) {
    fail(f.error, f.text);
    pendingError_ = false;
    Error.Raise(*this, error_, errorText_);
    return;
  }
  if (looping_) {
    wantFirstPicture_ = false;  // let the seek to the start go through
    Seek(0);
    return;
  }
  // Both flags are set before the event, so a handler that calls Play restarts from the beginning.
  playing_ = false;
  finished_ = true;
  raise(Finished);
}

}  // namespace Engine
