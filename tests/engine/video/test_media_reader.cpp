/*
 * Tests MediaReader by pulling pictures and sound from fixture files until it reports the end.
 * decodeAll turns a file into lists of picture, flash and beep times, which the timing tests
 * compare with the known layout of the fixture. Further tests cover colour conversion and seeking,
 * and a parameterised suite feeds in unusable files and expects a specific error for each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "VideoFixtures.h"
#include "engine/video/MediaReader.h"

using Engine::AudioChunk;
using Engine::MediaReader;
using Engine::VideoError;
using Engine::VideoFrame;

namespace {

struct Decoded {
  std::vector<double> pictureTimes;
  std::vector<double> flashTimes;  // pictures that are mostly white
  std::vector<double> beepTimes;   // sound onsets after silence
  double soundEnd = 0;
};

Decoded decodeAll(MediaReader& r) {
  Decoded d;
  VideoFrame f;
  AudioChunk c;
  // A negative value means no loud sample has been met yet.
  double lastLoud = -1;
  for (;;) {
    auto item = r.Next(f, c);
    if (item == MediaReader::Item::End) break;
    if (item == MediaReader::Item::Picture) {
      d.pictureTimes.push_back(f.time);
      if (VideoFixtures::Brightness(f) > 128) d.flashTimes.push_back(f.time);
      continue;
    }
    for (std::size_t i = 0; i < c.FrameCount(); ++i) {
      double t = c.time + static_cast<double>(i) / c.sampleRate;
      // Samples are interleaved, so this reads only the first channel of each frame.
      if (std::abs(c.samples[i * static_cast<std::size_t>(c.channels)]) < 0.05f) continue;
      // A tone dips below the threshold at every zero crossing, so a loud sample starts a new beep
      // only after more than 0.1 s of quiet. Loud samples at 1.000 and 1.001 are one beep; the
      // next at 2.0 is another.
      if (lastLoud < 0 || t - lastLoud > 0.1) d.beepTimes.push_back(t);
      lastLoud = t;
    }
    // Overwritten by each chunk, so the end of the last one remains.
    d.soundEnd = c.time + static_cast<double>(c.FrameCount()) / c.sampleRate;
  }
  return d;
}

}  // namespace

TEST(MediaReader, DecodesEveryPictureInOrderWithTheStatedDuration) {
  MediaReader r(VideoFixtures::Get("sync.mp4"));
  ASSERT_TRUE(r.IsOpen()) << r.ErrorText();
  EXPECT_EQ(r.Info().width, 320);
  EXPECT_EQ(r.Info().height, 240);
  EXPECT_NEAR(r.Info().duration, 4.0, 0.05);
  EXPECT_NEAR(r.Info().frameRate, 25.0, 1e-6);
  EXPECT_TRUE(r.Info().hasAudio);
  Decoded d = decodeAll(r);
  // Next returns End after a failure as well, so only the error code tells a complete file from a
  // broken one.
  EXPECT_EQ(r.Error(), VideoError::None) << r.ErrorText();
  // 4 s at 25 pictures per second: 0, 0.04 and so on up to 3.96.
  ASSERT_EQ(d.pictureTimes.size(), 100u);
  for (std::size_t i = 0; i < d.pictureTimes.size(); ++i) EXPECT_NEAR(d.pictureTimes[i], static_cast<double>(i) / 25, 1e-3);
  EXPECT_NEAR(d.soundEnd, 4.0, 0.05);
}

TEST(MediaReader, SoundAndPicturesStayWithin40msOverTheWholeFile) {
  MediaReader r(VideoFixtures::Get("sync.mp4"));
  ASSERT_TRUE(r.IsOpen()) << r.ErrorText();
  Decoded d = decodeAll(r);
  ASSERT_EQ(d.flashTimes.size(), 4u);
  ASSERT_EQ(d.beepTimes.size(), 4u);
  // A marker comes at each whole second, 0 to 3. 40 ms is the length of one picture.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(d.flashTimes[i], static_cast<double>(i), 0.001);
    EXPECT_LT(std::abs(d.beepTimes[i] - d.flashTimes[i]), 0.040) << "marker " << i;
  }
}

TEST(MediaReader, ConvertsPicturesToRgba) {
  MediaReader r(VideoFixtures::Get("pictures.mp4"));
  ASSERT_TRUE(r.IsOpen()) << r.ErrorText();
  EXPECT_FALSE(r.Info().hasAudio);
  VideoFrame f;
  AudioChunk c;
  ASSERT_EQ(r.Next(f, c), MediaReader::Item::Picture);
  ASSERT_EQ(f.pixels.size(), 160u * 120u * 4u);
  // Rows are packed without padding, four bytes to a pixel: (20, 60) starts at byte (60 · 160 +
  // 20) · 4 = 38480. The pointer refers into f and holds only until f is filled again.
  auto at = [&](int x, int y) { return &f.pixels[(static_cast<std::size_t>(y) * 160 + static_cast<std::size_t>(x)) * 4]; };
  const std::uint8_t* red = at(20, 60);
  const std::uint8_t* blue = at(140, 60);
  EXPECT_GT(red[0], 230);
  EXPECT_LT(red[2], 25);
  EXPECT_LT(blue[0], 25);
  EXPECT_GT(blue[2], 230);
  EXPECT_EQ(red[3], 255);
}

TEST(MediaReader, SeekLandsOnTheAskedPicture) {
  MediaReader r(VideoFixtures::Get("sync.mp4"));
  ASSERT_TRUE(r.Seek(2.5));
  VideoFrame f;
  AudioChunk c;
  bool sawPicture = false, sawSound = false;
  // Pictures and sound may arrive in either order, so the loop checks the first of each kind and
  // fails if the file ends before both came.
  while (!(sawPicture && sawSound)) {
    auto item = r.Next(f, c);
    ASSERT_NE(item, MediaReader::Item::End);
    if (item == MediaReader::Item::Picture && !sawPicture) {
      // Picture 62 starts at 62 / 25 = 2.48 and the next at 2.52.
      EXPECT_NEAR(f.time, 2.48, 1e-3);  // the picture on screen at 2.5 s
      sawPicture = true;
    }
    if (item == MediaReader::Item::Sound && !sawSound) {
      EXPECT_NEAR(c.time, 2.5, 0.03);
      sawSound = true;
    }
  }
}

struct BadFile {
  const char* name;
  // A function, not a path, so the file is written when its test runs and not while the suite is
  // being registered.
  std::filesystem::path (*make)();
  VideoError error;
};

class MediaReaderBadFiles : public testing::TestWithParam<BadFile> {};

TEST_P(MediaReaderBadFiles, FailWithAClearError) {
  const BadFile& b = GetParam();
  MediaReader r(b.make());
  VideoFrame f;
  AudioChunk c;
  // No check that the reader opened: a file that can't be opened goes straight to End, while the
  // cut one may deliver items first. The cap stops a reader that never ends.
  int items = 0;
  while (r.Next(f, c) != MediaReader::Item::End) ASSERT_LT(++items, 10000);
  EXPECT_EQ(r.Error(), b.error) << r.ErrorText();
  EXPECT_FALSE(r.ErrorText().empty());
}

// Each name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The same cut to half gives two different errors: with the index in front the file opens and
// breaks off later, while with the index at the end it can't be opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, MediaReaderBadFiles,
    testing::Values(
        BadFile{"missing", [] { return VideoFixtures::Scratch() / "nothing_here.mp4"; }, VideoError::FileNotFound},
        BadFile{"folder", [] { return VideoFixtures::Scratch(); }, VideoError::FileNotFound},
        BadFile{"garbage", &VideoFixtures::Garbage, VideoError::CannotOpen},
        BadFile{"soundOnly", [] { return VideoFixtures::Get("tone.m4a"); }, VideoError::NoVideoStream},
        BadFile{"cutWithIndexFirst", [] { return VideoFixtures::Truncated("sync.mp4", 0.5); }, VideoError::Truncated},
        BadFile{"cutWithIndexLast", [] { return VideoFixtures::Truncated("sync_tail.mp4", 0.5); }, VideoError::CannotOpen}),
    [](const testing::TestParamInfo<BadFile>& i) { return std::string(i.param.name); });
