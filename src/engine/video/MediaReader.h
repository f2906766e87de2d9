#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/video/VideoTypes.h"

namespace Engine {

// Decodes a media file on the calling thread, pictures and sound in file order. For tools,
// tests and measurements; the player (VideoPlayback) decodes on its own threads.
class MediaReader {
 public:
  struct Options {
    bool pictures = true;     // convert pictures to RGBA (false: timing only)
    bool sound = true;        // decode the sound stream
    int sampleRate = 48000;   // sound output format
    int channels = 2;
    int threads = 1;          // decoder threads; 0 lets the decoder choose
  };
  explicit MediaReader(const std::filesystem::path& path);
  MediaReader(const std::filesystem::path& path, Options options);
  ~MediaReader();
  MediaReader(const MediaReader&) = delete;
  MediaReader& operator=(const MediaReader&) = delete;

  bool IsOpen() const;
  // The failure that stopped opening or reading; None while all is well.
  VideoError Error() const;
  const std::string& ErrorText() const;
  const VideoInfo& Info() const;

  enum class Item { Picture, Sound, End };
  // The next decoded item. End at the end of the data, and on a failure (Error() says which).
  Item Next(VideoFrame& picture, AudioChunk& sound);
  // Jumps to a time; the next pictures and sound start there.
  bool Seek(double seconds);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
