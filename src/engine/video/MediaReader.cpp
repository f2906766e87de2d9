/*
 * Reads a media file by pulling: a Next call hands out one item the decoders already hold and
 * reads on when they need input. Packets go to the picture or the sound decoder by stream index,
 * and at the end of the data the decoders are told to give up what they still hold. Seek moves the
 * demuxer, empties the decoders and sets the target that Next trims against.
 */
#include "engine/video/MediaReader.h"

#include "engine/video/detail/Decoding.h"

namespace Engine {
using namespace VideoDetail;

struct MediaReader::Impl {
  Options options;
  Demuxer demuxer;
  PictureDecoder pictures;
  SoundDecoder sound;
  bool open = false;
  bool hasSound = false;
  Failure failure;
  PacketPtr packet = NewPacket();
  bool readEnded = false;
  bool picturesDone = false, soundDone = false;
  double seekTarget = -1;  // pictures and sound before it are dropped after a seek
  Failure endFailure;      // reported once everything decoded so far has been handed out
  long picturesOut = 0;

  // The first failure stays; a later one does not replace it.
  void fail(Failure f) {
    if (!failure) failure = std::move(f);
  }
};

MediaReader::MediaReader(const std::filesystem::path& path) : MediaReader(path, Options{}) {}

MediaReader::MediaReader(const std::filesystem::path& path, Options options) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.options = options;
  if (Failure f = m.demuxer.Open(path.string(), nullptr)) {
    m.fail(std::move(f));
    return;
  }
  if (Failure f = m.pictures.Open(m.demuxer, options.threads)) {
    m.fail(std::move(f));
    return;
  }
  m.hasSound = options.sound && m.demuxer.AudioStream();
  if (m.hasSound) {
    if (Failure f = m.sound.Open(m.demuxer, options.sampleRate, options.channels)) {
      m.hasSound = false;  // pictures without sound still play
    }
  }
  // With soundDone set from the start, the end of the file waits for the pictures alone.
  if (!m.hasSound) {
    m.demuxer.DiscardAudio();
    m.soundDone = true;
  }
  m.open = true;
}

MediaReader::~MediaReader() = default;

bool MediaReader::IsOpen() const { return impl_->open; }
VideoError MediaReader::Error() const { return impl_->failure.error; }
const std::string& MediaReader::ErrorText() const { return impl_->failure.text; }
const VideoInfo& MediaReader::Info() const { return impl_->demuxer.Info(); }

MediaReader::Item MediaReader::Next(VideoFrame& picture, AudioChunk& chunk) {
  Impl& m = *impl_;
  if (!m.open || m.failure) return Item::End;
  // Draining comes first because avcodec_send_packet can refuse a packet while decoded output is
  // still waiting.
  for (;;) {
    // Drain what the decoders hold before reading on.
    while (!m.picturesDone) {
      int r = m.pictures.Receive(picture, m.options.pictures);
      if (r == kReceiveSkipped) continue;
      if (r == kReceiveNeedsInput) break;
      if (r == kReceiveEnded) {
        m.picturesDone = true;
        break;
      }
      // Seeking to 10 s drops a 0.04 s picture at 9.94 but keeps the one at 9.98, which is still
      // on screen at 10.
      if (m.seekTarget >= 0 && picture.time + picture.duration <= m.seekTarget + 1e-6) continue;
      ++m.picturesOut;
      return Item::Picture;
    }
    while (!m.soundDone) {
      int r = m.sound.Receive(chunk);
      if (r == kReceiveSkipped) continue;
      if (r == kReceiveNeedsInput) break;
      if (r == kReceiveEnded) {
        m.soundDone = true;
        break;
      }
      if (m.seekTarget >= 0) {
        double end = chunk.time + static_cast<double>(chunk.FrameCount()) / chunk.sampleRate;
        if (end <= m.seekTarget) continue;
        if (chunk.time < m.seekTarget) {
          // Counts whole frames before multiplying by the channels, so the interleaving stays
          // intact: a stereo chunk at 9.99 s loses about 480 frames, or 960 samples, at 48 kHz for
          // a target of 10 s.
          auto skip = static_cast<std::size_t>((m.seekTarget - chunk.time) * chunk.sampleRate) * static_cast<std::size_t>(chunk.channels);
          chunk.samples.erase(chunk.samples.begin(), chunk.samples.begin() + static_cast<std::ptrdiff_t>(std::min(skip, chunk.samples.size())));
          chunk.time = m.seekTarget;
        }
      }
      return Item::Sound;
    }
    if (m.readEnded) {
      if (m.picturesDone && m.soundDone) {
        // The stored end failure goes first, so a truncated file without pictures is reported as
        // truncated.
        if (m.endFailure) m.fail(std::move(m.endFailure));
        if (m.picturesOut == 0) m.fail({VideoError::DecodeFailed, "no picture of \"" + m.demuxer.Path() + "\" could be decoded"});
        return Item::End;
      }
      continue;  // drains are under way
    }
    int rc = m.demuxer.Read(m.packet.get());
    if (rc < 0) {
      m.readEnded = true;
      m.endFailure = m.demuxer.EndCheck(rc);
      // A null packet starts draining: pictures held back for reordering come out before the
      // decoder reports its end.
      m.pictures.Send(nullptr);
      if (m.hasSound) m.sound.Send(nullptr);
      continue;
    }
    if (m.packet->stream_index == m.demuxer.VideoIndex())
      m.pictures.Send(m.packet.get());
    else if (m.hasSound && m.packet->stream_index == m.demuxer.AudioIndex())
      m.sound.Send(m.packet.get());
    av_packet_unref(m.packet.get());
  }
}

bool MediaReader::Seek(double seconds) {
  Impl& m = *impl_;
  if (!m.open) return false;
  if (!m.demuxer.Seek(seconds)) return false;
  // Flushing also ends the drained state, so reading can resume after the end was reached.
  m.pictures.Flush();
  if (m.hasSound) m.sound.Flush();
  m.readEnded = false;
  m.picturesDone = false;
  m.soundDone = !m.hasSound;
  m.seekTarget = seconds;
  m.endFailure = {};
  // Nonzero, so a seek close to the end that yields no picture is not taken for a decoding
  // failure.
  m.picturesOut = 1;  // pictures were decoded before
  return true;
}

}  // namespace Engine
