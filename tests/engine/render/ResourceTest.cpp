/*
 * Checks what Resources hands out for good, missing and damaged files, and when a texture keeps or
 * drops its pixels. The RenderResources fixture writes a small assets folder, points Paths at it
 * and clears the Resources cache, so a test's loads start from disk; the harness keeps the log in
 * which the tests look for warnings. The two texture tests do without the fixture: they open a
 * hidden window, draw one sprite over the whole view and read the middle pixel back. Packed
 * colours hold red in the lowest byte and alpha in the highest.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "PlayHarness.h"
#include "TempFolder.h"
#include "RenderTestSupport.h"
#include "engine/io/Paths.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Resources.h"

using namespace Engine;
using namespace Engine::Testing;
namespace fs = std::filesystem;

namespace {

// A throwaway assets folder with an atlas, a loose picture, a broken picture and a material.
class RenderResources : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time out of each other's folder.
  // Within one process the name repeats, which works because TearDown removes the folder before
  // the next test's SetUp.
  fs::path dir = fs::temp_directory_path() / ("kiv-render-assets-" + std::to_string(::getpid()));
  void SetUp() override {
    fs::create_directories(dir / "Atlases");
    fs::create_directories(dir / "Pictures");
    Image img;
    img.width = 64;
    img.height = 32;
    img.pixels.assign(64 * 32, 0xff0000ffu);  // red
    // Rows lie one after another, 64 pixels each, so pixel (32, 1) is at index 1 * 64 + 32 = 96.
    // Columns 32 to 63 turn blue, which matches the rectangle of the "blue" sprite below.
    for (int y = 0; y < 32; ++y)
      for (int x = 32; x < 64; ++x) img.pixels[static_cast<std::size_t>(y) * 64 + x] = 0xffff0000u;  // blue half
    ASSERT_TRUE(img.SavePng(dir / "Atlases" / "Pack.png"));
    ASSERT_TRUE(img.SavePng(dir / "Pictures" / "Loose.png"));
    write("Atlases/Pack.atlas.json", R"({"texture": "Pack.png", "sprites": [
      {"name": "red", "rect": [0, 0, 32, 32], "pivot": [0.5, 0], "pixelsPerUnit": 32},
      {"name": "blue", "rect": [32, 0, 32, 32], "border": [4, 4, 4, 4]}]})");
    // The index sends a picture path to a sprite inside an atlas. "Pictures/Gone" names a sprite
    // "green" that the atlas does not have, so its lookup gets as far as the atlas and fails
    // there.
    write("Atlases/index.json", R"({"Pictures/Red": {"atlas": "Atlases/Pack", "name": "red"},
                                    "Pictures/Gone": {"atlas": "Atlases/Pack", "name": "green"}})");
    write("Pictures/Loose.sprite.json", R"({"pivot": [0, 1], "pixelsPerUnit": 64})");
    write("Pictures/Broken.png", "this is not a picture");
    write("Gray.material.json", R"({"shader": "Sprites/Gray", "floats": {"_Amount": 0.25}})");
    write("Odd.material.json", R"({"shader": "Sprites/NoSuchShader"})");
    // The cache is cleared after the switch of folder, so nothing loaded from an earlier folder
    // can answer for the same path.
    Paths::OverrideAssets(dir);
    Resources::Clear();
  }
  void TearDown() override {
    Resources::Clear();
    Paths::ClearOverrides();
    fs::remove_all(dir);
  }
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  PlayHarness play;
};

TEST_F(RenderResources, SpritesComeFromTheirAtlasOrALooseFile) {
  auto red = Resources::Load<Sprite>("Pictures/Red");
  ASSERT_TRUE(red);
  EXPECT_EQ(red->rect, (Rect{0, 0, 32, 32}));
  EXPECT_EQ(red->pivot, (Vec2{0.5f, 0}));
  // Size is in world units: 32 pixels at 32 pixels per unit make 1.
  EXPECT_EQ(red->Size(), (Vec2{1, 1}));
  auto atlas = Resources::Load<SpriteAtlas>("Atlases/Pack");
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->GetSprite("red"), red) << "the atlas's own sprite, shared";
  EXPECT_EQ(atlas->GetSprite("blue")->border.left, 4);
  // The names come back in alphabetical order, not in the file's order, where "red" stands first.
  EXPECT_EQ(atlas->Names(), (std::vector<std::string>{"blue", "red"}));
  EXPECT_EQ(atlas->GetSprite("green"), nullptr);

  auto loose = Resources::Load<Sprite>("Pictures/Loose");
  ASSERT_TRUE(loose);
  EXPECT_EQ(loose->name, "Loose");
  // The picture is 64 × 32 and its description sets 64 pixels per unit, hence 1 × 0.5. With no
  // description of a rectangle, the whole picture is the sprite.
  EXPECT_EQ(loose->Size(), (Vec2{1, 0.5f}));
  EXPECT_EQ(loose->pivot, (Vec2{0, 1}));
}

TEST_F(RenderResources, MissingBrokenAndEscapingPathsGiveNothing) {
  EXPECT_EQ(Resources::Load<Sprite>("Pictures/Nothing"), nullptr);
  // This count has to come before the broken and dangling paths are tried, since those do log
  // warnings and the log keeps adding up through the test.
  EXPECT_EQ(play.Log().CountLevel(LogLevel::Warning), 0u) << "plain absence is for the caller to report";
  EXPECT_EQ(Resources::Load<Sprite>("Pictures/Broken"), nullptr);
  EXPECT_TRUE(play.Log().Has(LogLevel::Warning, "Pictures/Broken"));
  EXPECT_EQ(Resources::Load<Sprite>("Pictures/Gone"), nullptr);
  EXPECT_TRUE(play.Log().Has(LogLevel::Warning, "Pictures/Gone"));
  EXPECT_EQ(Resources::Load<Sprite>("../outside"), nullptr);
}

// A damaged picture is decoded and reported once, however often it is asked for; a repaired file
// is read again.
TEST_F(RenderResources, ADamagedPictureIsTriedOnce) {
  // Clearing the cache on each pass forces the next load to ask again. A count of one at the end
  // therefore shows that the failure is remembered somewhere Clear does not reach.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Resources::Load<Sprite>("Pictures/Broken"), nullptr);
    Resources::Clear();
  }
  EXPECT_EQ(play.Log().Count("cannot decode picture \"Pictures/Broken\""), 1u);
  Image img;
  img.width = img.height = 4;
  img.pixels.assign(16, 0xff00ff00u);
  ASSERT_TRUE(img.SavePng(dir / "Pictures" / "Broken.png"));
  // The loader has to see that the file changed. Moving the write time five seconds ahead makes it
  // differ from the broken file's even where the file system's times are too coarse to tell two
  // quick writes apart.
  fs::last_write_time(dir / "Pictures" / "Broken.png", fs::file_time_type::clock::now() + std::chrono::seconds(5));
  EXPECT_NE(Resources::Load<Sprite>("Pictures/Broken"), nullptr) << "the repaired picture was not read again";
}

TEST_F(RenderResources, MaterialsNameTheirShader) {
  auto gray = Resources::Load<Material>("Gray");
  ASSERT_TRUE(gray);
  EXPECT_EQ(gray->GetShader().effect, ShaderEffect::Gray);
  EXPECT_FLOAT_EQ(gray->GrayAmount(), 0.25f);
  // An unknown shader does not cost the caller the material: it is made with the default shader
  // and the name that was not found goes to the log.
  auto odd = Resources::Load<Material>("Odd");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->GetShader().name, "Sprites/Default");
  EXPECT_TRUE(play.Log().Has(LogLevel::Warning, "Sprites/NoSuchShader"));
  EXPECT_EQ(Resources::Load<Material>("None"), nullptr);
}

// Descriptions with values of the wrong kind or out of range: those values are ignored (a sprite
// with a bad rectangle is left out), the rest loads; nothing throws out of a loader.
TEST_F(RenderResources, WrongKindsInDescriptionsAreIgnoredNotThrown) {
  // The first four sprites fail on their name or rectangle: a number for a name, a word for a
  // coordinate, a negative width, and a width far beyond what a float holds. The last has a good
  // rectangle, so it stays and only its border, pivot and pixelsPerUnit fall back to defaults.
  write("Atlases/Odd.atlas.json", R"({"texture": "Pack.png", "sprites": [
      {"name": 3, "rect": [0, 0, 8, 8]}, {"name": "word", "rect": ["a", 0, 8, 8]},
      {"name": "negative", "rect": [0, 0, -8, 8]}, {"name": "huge", "rect": [0, 0, 1e300, 8]},
      {"name": "ok", "rect": [0, 0, 8, 8], "border": ["a", 1, 1, 1], "pivot": [1e300, 0], "pixelsPerUnit": "many"}]})");
  write("Atlases/NoTexture.atlas.json", R"({"texture": 12, "sprites": 5})");
  write("Pictures/Loose.sprite.json", R"({"pivot": ["left", 1], "pixelsPerUnit": [64], "border": [1, 2, "c", 4]})");
  write("Bad.material.json", R"({"shader": 5, "floats": {"_Amount": "half", "_Other": 1e300}})");
  fs::create_directories(dir / "settings");
  write("settings/shaders.json", R"({"Sprites/Odd": {"effect": 3, "amountProperty": []}, "Sprites/Worse": 7})");
  // The shader descriptions are read again here because the file was only just written; the lookup
  // of "Sprites/Odd" below depends on it.
  Shader::ReloadContent();

  std::shared_ptr<SpriteAtlas> atlas;
  ASSERT_NO_THROW(atlas = Resources::Load<SpriteAtlas>("Atlases/Odd"));
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->Names(), std::vector<std::string>{"ok"});
  auto ok = atlas->GetSprite("ok");
  EXPECT_FLOAT_EQ(ok->pivot.x, 0.5f);
  EXPECT_TRUE(ok->border.IsZero());
  // An atlas without a usable texture has nothing to cut sprites from, so the whole atlas is
  // refused, unlike one with a few bad sprites.
  EXPECT_NO_THROW(EXPECT_EQ(Resources::Load<SpriteAtlas>("Atlases/NoTexture"), nullptr));

  std::shared_ptr<Sprite> loose;
  ASSERT_NO_THROW(loose = Resources::Load<Sprite>("Pictures/Loose"));
  ASSERT_TRUE(loose);
  // The word in the pivot gives way to the default 0.5, and the list given for pixelsPerUnit to
  // the default 100.
  EXPECT_FLOAT_EQ(loose->pivot.x, 0.5f);
  EXPECT_FLOAT_EQ(loose->pixelsPerUnit, 100);

  std::shared_ptr<Material> bad;
  ASSERT_NO_THROW(bad = Resources::Load<Material>("Bad"));
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->GetShader().name, "Sprites/Default");
  const Shader* odd = Shader::Find("Sprites/Odd");
  ASSERT_NE(odd, nullptr);
  // The entry itself is an object, so the shader exists; only its two unusable values are replaced
  // by defaults.
  EXPECT_EQ(odd->effect, ShaderEffect::Default);
  EXPECT_EQ(odd->amountProperty, "_Amount");
}

}  // namespace

namespace {
TEST(TextureUpdate, PixelsChangeInPlaceAndShowOnTheNextFrame) {
  PlayHarness play;
  HiddenWindow window{40, 40};
  ASSERT_TRUE(window.ok);
  MakeCamera(2);  // 10 px per unit
  auto tex = Texture::Blank(4, 4);
  ASSERT_TRUE(tex);
  auto* r = World::Create("Video")->Add<SpriteRenderer>();
  r->sprite = Sprite::Create(tex, {0, 0, 4, 4}, {0.5f, 0.5f}, 1);  // 4 × 4 units: the whole view
  std::vector<std::uint32_t> green(16, 0xff00ff00u);
  play.RunFrames(1);
  EXPECT_EQ(PixelAt(FrameRenderer::ReadPixels(), 20, 20).g, 0) << "blank at first";
  // The second argument is the length of a row in bytes: 4 pixels of 4 bytes make 16. The call
  // below with 8 cannot fill a row and is refused.
  ASSERT_TRUE(tex->UpdatePixels(green.data(), 16));
  play.RunFrames(1);
  EXPECT_EQ(PixelAt(FrameRenderer::ReadPixels(), 20, 20).g, 255);
  EXPECT_FALSE(tex->UpdatePixels(green.data(), 8)) << "rows shorter than the texture";
}
}  // namespace

namespace {
// A picture from a file is held once: after the renderer has its copy the pixels go, and come
// back from the file for the gray twin and for a new renderer.
TEST(TextureMemory, FilePicturesLetTheirPixelsGoOnceDrawn) {
  Engine::Testing::TempFolder dir;
  Image red;
  red.width = red.height = 4;
  red.pixels.assign(16, 0xff0000ffu);
  ASSERT_TRUE(red.SavePng(dir.Path() / "red.png"));
  auto tex = Texture::FromFile(dir.Path() / "red.png");
  ASSERT_TRUE(tex);
  // Each call builds its own harness and window and tears them down on return, so the renderer's
  // copies of the texture go with them while the texture itself lives on. A second call must
  // therefore get the pixels from memory or from the file again.
  auto draw = [&](float grayAmount) {
    PlayHarness play;
    HiddenWindow window{40, 40};
    EXPECT_TRUE(window.ok);
    MakeCamera(2);
    auto* r = World::Create("Red")->Add<SpriteRenderer>();
    r->sprite = Sprite::Create(tex, {0, 0, 4, 4}, {0.5f, 0.5f}, 1);
    if (grayAmount > 0) {
      r->SetMaterial(std::make_shared<Material>(Shader::Find("Sprites/Gray")));
      r->OwnMaterial().SetFloat("_Amount", grayAmount);
    }
    play.RunFrames(1);
    return PixelAt(FrameRenderer::ReadPixels(), 20, 20);
  };
  EXPECT_TRUE(tex->HoldsPixels()) << "nothing drawn yet";
  EXPECT_EQ(draw(0).r, 255);
  EXPECT_FALSE(tex->HoldsPixels());
  Rgb half = draw(0.5f);  // a new window, and the gray twin: both made from the file again
  // Pure red has a gray value of about 0.299 * 255 = 76. Half way there, red is (255 + 76) / 2 =
  // 165 and green goes from 0 to 38; the 3 allows for rounding.
  EXPECT_NEAR(half.r, (255 + 76) / 2, 3);
  EXPECT_NEAR(half.g, 38, 3);
  EXPECT_FALSE(tex->HoldsPixels()) << "both copies made";
  // Asking for the surface reads the pixels back into memory. It must happen before the file is
  // removed, because the next draw lives on those pixels alone.
  ASSERT_TRUE(tex->Surface()) << "a cursor asks for the pixels";
  EXPECT_TRUE(tex->HoldsPixels());

  std::filesystem::remove(dir.Path() / "red.png");
  EXPECT_EQ(draw(0.5f).r, (255 + 76) / 2 + 0) << "pixels in memory need no file";
  // The draw before this one let the pixels go again, so now neither memory nor disk can supply
  // them and the view stays black.
  Rgb gone = draw(0);
  EXPECT_EQ(gone.r + gone.g + gone.b, 0) << "the file gone: nothing drawn, no crash";
}
}  // namespace
