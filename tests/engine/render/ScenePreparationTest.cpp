/*
 * Compares a scene prepared ahead of time with one loaded cold, and follows a preparation through
 * success, a background load and failure. The fixture writes a scene, its atlas, picture, template
 * and sound, and points Paths at them. Tests start a preparation, let the harness run until
 * IsReady says it has ended, then look at the Resources cache, the log and the drawn pixels.
 * Resources is the meeting point: the preparation leaves its results there and the scene load
 * picks them up.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "PlayHarness.h"
#include "RenderTestSupport.h"
#include "TempFolder.h"
#include "engine/audio/AudioClip.h"
#include "engine/io/Paths.h"
#include "engine/render/PackedPixels.h"
#include "engine/scene/Resources.h"
#include "engine/scene/ScenePreparation.h"
#include "engine/scene/Scenes.h"

using namespace Engine;
using namespace Engine::Testing;
namespace fs = std::filesystem;

namespace {

// A scene of three pictures (an atlas's, a loose one, one from a template) and a sound, in a
// throwaway assets folder; 40 × 40 pixels at 10 pixels per unit.
class Preparing : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the window and the harness are gone before the
  // folder that their resources came from.
  TempFolder dir;
  PlayHarness play;
  HiddenWindow window{40, 40};

  void SetUp() override {
    ASSERT_TRUE(window.ok);
    // The work goes to workers as in the app (the harness turns them off for frame counts).
    Scenes::SetBackgroundThreads(true);
    const fs::path a = dir.Path();
    Image pack;
    pack.width = 64;
    pack.height = 32;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) pack.pixels.push_back(x < 32 ? 0xff0000ffu : 0xffff0000u);  // red | blue
    writePacked("Atlases/Pack.pixels", pack);
    write("Atlases/Pack.atlas.json", R"({"texture": "Pack.pixels", "sprites": [
      {"name": "red", "rect": [0, 0, 32, 32], "pixelsPerUnit": 32},
      {"name": "blue", "rect": [32, 0, 32, 32], "pixelsPerUnit": 32}]})");
    write("Atlases/index.json", R"({"Pictures/Red": {"atlas": "Atlases/Pack", "name": "red"},
                                    "Pictures/Blue": {"atlas": "Atlases/Pack", "name": "blue"}})");
    writePacked("Pictures/Loose.pixels", solid(0xff00ff00u));  // green
    write("Pictures/Loose.sprite.json", R"({"pixelsPerUnit": 32})");
    writeWav("Sounds/Beep.wav");
    // The scene's "Blue" object names only this template, so its picture can be found only by
    // following the template.
    write("templates/BlueThing.template.json",
          R"({"name": "BlueThing", "components": [{"type": "SpriteRenderer", "sprite": "Pictures/Blue"}]})");
    // The view is 4 units high on 40 pixels with its centre at pixel (20, 20), and y points up.
    // "Red" at (-1, 1) is therefore drawn around pixel (10, 10), "Loose" around (30, 10) and
    // "Blue" around (10, 30), the points that the tests sample.
    write("scenes/Prepared.scene.json", R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "orthographicSize": 2, "backgroundColor": [0, 0, 0, 1]}]},
      {"name": "Red", "position": [-1, 1, 0], "components": [{"type": "SpriteRenderer", "sprite": "Pictures/Red"}]},
      {"name": "Loose", "position": [1, 1, 0], "components": [{"type": "SpriteRenderer", "sprite": "Pictures/Loose"}]},
      {"name": "Blue", "position": [-1, -1, 0], "template": "BlueThing"},
      {"name": "Speaker", "components": [{"type": "AudioSource", "clip": "Sounds/Beep"}]}]})");
    Paths::OverrideAssets(a);
    Resources::Clear();
  }
  void TearDown() override {
    Resources::Clear();
    Paths::ClearOverrides();
  }

  static Image solid(std::uint32_t rgba) {
    Image img;
    img.width = img.height = 32;
    img.pixels.assign(32 * 32, rgba);
    return img;
  }
  // Parent folders are made on demand, so files can be written in whatever order. Binary mode
  // matters for the packed pictures and the sound: text mode would change newline bytes on some
  // platforms.
  void write(const std::string& rel, const std::string& bytes) {
    fs::create_directories((dir.Path() / rel).parent_path());
    std::ofstream(dir.Path() / rel, std::ios::binary) << bytes;
  }
  void writePacked(const std::string& rel, const Image& img) {
    // The last argument is the row length in bytes, four for each pixel.
    write(rel, PackedPixels::Encode(img.pixels.data(), img.width, img.height, img.width * 4));
  }
  // A tenth of a second of a 16-bit mono tone at the mixer's rate.
  void writeWav(const std::string& rel) {
    const std::uint32_t rate = 48000, frames = 4800;
    std::string b = "RIFF";
    // WAV numbers are little-endian, so the lowest byte goes first whatever the machine's own
    // order: 48000 is 0xBB80 and is written as 80 BB 00 00.
    auto u32 = [&b](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
    auto u16 = [&b](std::uint16_t v) { for (int i = 0; i < 2; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
    // The RIFF size counts what follows it: 36 bytes of headers and 9600 bytes of samples make
    // 9636.
    u32(36 + frames * 2);
    b += "WAVEfmt ";
    // The format block is 16 bytes long: PCM (1), one channel, the rate, the bytes per second, 2
    // bytes per sample frame and 16 bits per sample. The bytes per second and per frame must agree
    // with the other values.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    b += "data";
    u32(frames * 2);
    // The tone swings between -8000 and 8000, well inside 16 bits. Going through the signed type
    // first keeps the bit pattern of negative samples, so -1 becomes 0xFFFF.
    for (std::uint32_t i = 0; i < frames; ++i)
      u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.05))));
    write(rel, b);
  }
  Image frame() {
    play.RunFrames(1);
    return FrameRenderer::ReadPixels();
  }
  // The red and blue sprites are covered by their atlas, so three entries stand for the scene's
  // files.
  bool prepared() {
    return Resources::IsCached<SpriteAtlas>("Atlases/Pack") && Resources::IsCached<Sprite>("Pictures/Loose") &&
           Resources::IsCached<AudioClip>("Sounds/Beep");
  }
};

// The prepared scene shows what a cold load shows, and its switch reads no file: with the
// pictures and the sound deleted after the preparation, it still has them all.
TEST_F(Preparing, HandsOverWhatAColdLoadWouldLoad) {
  // The cold load comes first, while the files exist, and its frame is the reference for the
  // prepared one.
  ASSERT_TRUE(play.LoadScene("Prepared"));
  const Image cold = frame();
  ASSERT_EQ(PixelAt(cold, 10, 10).r, 255) << "the cold load shows the atlas's red";
  ASSERT_EQ(PixelAt(cold, 30, 10).g, 255) << "and the loose green";
  ASSERT_EQ(PixelAt(cold, 10, 30).b, 255) << "and the template's blue";

  // Without this the cold load's resources would still be cached and the preparation would have
  // nothing to prove.
  Resources::Clear();
  ASSERT_TRUE(ScenePreparation::Start("Prepared"));
  ASSERT_TRUE(play.AwaitWork([] { return ScenePreparation::IsReady("Prepared"); }, "the preparation of the scene"));
  EXPECT_TRUE(prepared());
  // With the sources gone, a load that went back to disk would lose a picture or log a warning,
  // and the two checks after the frame would catch it.
  for (const char* f : {"Atlases/Pack.pixels", "Pictures/Loose.pixels", "Sounds/Beep.wav"}) fs::remove(dir.Path() / f);

  ASSERT_TRUE(play.LoadScene("Prepared"));
  const Image warm = frame();
  EXPECT_EQ(warm.pixels, cold.pixels);
  EXPECT_EQ(play.Log().CountLevel(LogLevel::Warning), 0u);
  EXPECT_FALSE(ScenePreparation::IsPreparing("Prepared")) << "forgotten once switched to";
}

// A background load of a scene under preparation switches only once everything is handed over.
TEST_F(Preparing, ABackgroundLoadWaitsForThePreparation) {
  // The state is taken inside the event, at the moment of the switch. Looking after the load would
  // be too late, since a preparation is forgotten once its scene is in use.
  bool allThereAtTheSwitch = false;
  Scenes::SceneLoaded().Subscribe(
      [&](const std::string&) { allThereAtTheSwitch = ScenePreparation::IsReady("Prepared") && prepared(); });
  ASSERT_TRUE(ScenePreparation::Start("Prepared"));
  // The load begins right after Start with no wait between them, so it meets a preparation that it
  // has to wait for.
  auto load = Scenes::LoadInBackground("Prepared");
  ASSERT_TRUE(play.AwaitWork([&] { return load->IsDone(); }, "the background load of the prepared scene"));
  EXPECT_FALSE(load->Failed());
  EXPECT_TRUE(allThereAtTheSwitch);
}

// What a preparation cannot make is logged, and the scene loads it the usual way.
TEST_F(Preparing, FailuresFallBackToTheUsualLoad) {
  // A failed preparation also counts as ready. Ready means that it has ended, not that it
  // succeeded, so whoever waits for it does not wait for ever.
  ASSERT_TRUE(ScenePreparation::Start("NoSuchScene"));
  ASSERT_TRUE(play.AwaitWork([] { return ScenePreparation::IsReady("NoSuchScene"); }, "the failed preparation"));
  EXPECT_TRUE(play.Log().Has(LogLevel::Warning, "could not prepare \"NoSuchScene\""));

  // The file keeps a header but has no usable pixels behind it, so it is found and then fails to
  // decode.
  write("Pictures/Loose.pixels", "KIVPIX1\n damaged");
  ASSERT_TRUE(ScenePreparation::Start("Prepared"));
  ASSERT_TRUE(play.AwaitWork([] { return ScenePreparation::IsReady("Prepared"); }, "the preparation of the scene"));
  EXPECT_TRUE(play.Log().Has(LogLevel::Warning, "preparing \"Prepared\": picture Pictures/Loose not ready"));
  EXPECT_TRUE(Resources::IsCached<SpriteAtlas>("Atlases/Pack")) << "the rest is prepared";

  writePacked("Pictures/Loose.pixels", solid(0xff00ff00u));
  // The later write time sets the repaired file apart from the damaged one, even if both were
  // written within one tick of the file system's clock.
  fs::last_write_time(dir.Path() / "Pictures/Loose.pixels", fs::file_time_type::clock::now() + std::chrono::seconds(5));
  ASSERT_TRUE(play.LoadScene("Prepared"));
  EXPECT_EQ(PixelAt(frame(), 30, 10).g, 255) << "the repaired picture loaded with the scene";
}

}  // namespace
