#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/video/VideoTypes.h"

namespace Engine {

class AudioStream;
class MixerGroup;
namespace VideoDetail {
class PlaybackCore;
}

// The media player: opens a video file, decodes it on worker threads, plays its sound through
// the mixer and presents its pictures by their timestamps against the sound clock (the frame
// clock, in unscaled time, when there is no sound). In fixed-step runs it waits for the decoder, so each
// frame shows exactly the picture due at its time. All events are raised on the main thread,
// from the component's frame step; a file that cannot be played raises Error, never hangs.
class VideoPlayback : public Component {
 public:
  VideoPlayback();
  ~VideoPlayback() override;

  // Opens media (closing any open one); Ready or Error follows in a later frame. With autoStart
  // it plays as soon as it is ready. Assets paths must stay inside the assets folder.
  void Open(const std::string& path, VideoPathKind kind, bool autoStart = true);
  void Close();

  void Play();
  void Pause();
  void Stop();  // pauses and goes back to the start
  void Seek(double seconds);
  void SetVolume(float volume);  // 0…1, the volume of the video's own mixer voice
  float Volume() const { return volume_; }
  void SetSoundOutput(std::shared_ptr<MixerGroup> group);  // mixer group of the sound
  void SetSoundEnabled(bool on) { soundEnabled_ = on; }     // takes effect at the next Open
  void SetLooping(bool looping) { looping_ = looping; }
  bool IsLooping() const { return looping_; }

  bool HasSound() const;  // the open media's sound is playing through the mixer

  enum class State { Closed, Opening, Open, Failed };
  State GetState() const { return state_; }
  bool IsOpen() const { return state_ == State::Open; }
  bool IsPlaying() const { return state_ == State::Open && playing_; }
  bool IsFinished() const { return finished_; }
  double Duration() const { return info_.duration; }
  double CurrentTime() const;
  const VideoInfo& Info() const { return info_; }
  const std::string& Path() const { return path_; }
  VideoError LastError() const { return error_; }
  const std::string& LastErrorText() const { return errorText_; }

  // The picture on screen now, null until the first one; FrameSerial changes with each new one.
  const VideoFrame* CurrentFrame() const { return frame_.get(); }
  std::uint64_t FrameSerial() const { return frameSerial_; }

  Event<VideoPlayback&> Ready;     // opened; duration and size known
  Event<VideoPlayback&> Started;   // the first picture of the media is on screen
  Event<VideoPlayback&> Finished;  // played to the end (not raised while looping)
  Event<VideoPlayback&, VideoError, const std::string&> Error;

  // Longest a fixed-step frame waits for the decoder.
  static void SetFixedStepWait(double seconds);

  // Resolves an assets path inside the assets folder; empty (with why) when it would leave it.
  static std::filesystem::path ResolveAssetsPath(const std::string& relative, std::string* why = nullptr);

 protected:
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void update();
  void setCore(std::unique_ptr<VideoDetail::PlaybackCore> core);
  void fail(VideoError error, std::string text);
  bool raise(Event<VideoPlayback&>& event);
  void advanceClock();
  bool soundDrivesClock() const;

  std::unique_ptr<VideoDetail::PlaybackCore> core_;
  std::shared_ptr<AudioStream> stream_;
  std::shared_ptr<MixerGroup> output_;
  State state_ = State::Closed;
  std::string path_;
  VideoInfo info_;
  VideoError error_ = VideoError::None;
  std::string errorText_;
  bool pendingError_ = false;
  bool autoStart_ = true;
  bool playing_ = false;
  bool finished_ = false;
  bool looping_ = false;
  bool soundEnabled_ = true;
  bool startedRaised_ = false;
  bool wantFirstPicture_ = true;  // after opening or seeking: show the first picture even while paused
  float volume_ = 1;
  double clock_ = 0;
  double lastSoundClock_ = -1;
  double soundStallSeconds_ = 0;
  double pendingSeek_ = -1;
  std::uint64_t generation_ = 0;  // bumps with every Open/Close, so handlers that reopen end the step
  std::unique_ptr<VideoFrame> frame_;
  std::uint64_t frameSerial_ = 0;
};

}  // namespace Engine
