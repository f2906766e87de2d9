/*
 * Checks the packed picture format against PNG and against damaged input. One test encodes a
 * generated pattern, loads it through both formats and compares every pixel, then decodes into a
 * buffer with wider rows. The parameterized test spoils a good file in one way per case and
 * expects the decoder to give a reason and the resource loader to return nothing.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PlayHarness.h"
#include "TempFolder.h"
#include "engine/io/Paths.h"
#include "engine/render/PackedPixels.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Resources.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// A picture with a different value in every byte, so a swapped channel or a shifted row shows.
Image pattern(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  // Pixel (2, 3) gets red 14, green 39, blue 5 and alpha 6. The first row and column have alpha 0,
  // so the colours of fully transparent pixels have to survive as well.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.pixels.push_back(std::uint32_t(x * 7 & 0xff) | std::uint32_t(y * 13 & 0xff) << 8 |
                           std::uint32_t((x + y) & 0xff) << 16 | std::uint32_t(x * y & 0xff) << 24);
  return img;
}

std::vector<std::uint32_t> pixelsOf(const SDL_Surface* s) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < s->h; ++y) {
    // Rows are found by the pitch in bytes, which may be more than the width, and only the width
    // is copied, so padding stays out. The surface must have 4 bytes per pixel.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(s->pixels) + y * s->pitch);
    out.insert(out.end(), row, row + s->w);
  }
  return out;
}

void writeFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  // The stream is a temporary, so the file is flushed and closed by the end of this statement and
  // can be read straight away.
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The packed form decodes to the very pixels the PNG of the same picture gives, from rows with
// padding too, and a texture lets them go and decodes them again from the file.
TEST(PackedPixels, DecodeToTheSamePixelsAsThePng) {
  Testing::TempFolder dir;
  const Image img = pattern(37, 11);
  ASSERT_TRUE(img.SavePng(dir.Path() / "p.png"));
  std::vector<std::uint32_t> padded;  // rows of 40 pixels
  for (int y = 0; y < img.height; ++y) {
    padded.insert(padded.end(), img.pixels.begin() + y * img.width, img.pixels.begin() + (y + 1) * img.width);
    // Three marker pixels widen each row from 37 to 40. If the encoder ignored the pitch of 160
    // bytes, they would turn up in the decoded picture.
    padded.resize(padded.size() + 3, 0xdeadbeefu);
  }
  writeFile(dir.Path() / "p.pixels", PackedPixels::Encode(padded.data(), img.width, img.height, 40 * 4));

  auto png = Texture::FromFile(dir.Path() / "p.png");
  auto packed = Texture::FromFile(dir.Path() / "p.pixels");
  ASSERT_TRUE(png && packed);
  EXPECT_EQ(packed->Width(), 37);
  EXPECT_EQ(packed->Height(), 11);
  EXPECT_EQ(pixelsOf(packed->Surface()), pixelsOf(png->Surface()));
  EXPECT_EQ(pixelsOf(packed->Surface()), img.pixels);

  std::string error;
  const std::string bytes = PackedPixels::Encode(img.pixels.data(), img.width, img.height, img.width * 4);
  std::vector<std::uint32_t> wide(static_cast<std::size_t>(40) * 11, 0);
  ASSERT_TRUE(PackedPixels::DecodeInto(bytes, wide.data(), 40 * 4, error)) << error;
  // Row 1, column 36 is index 76 in the 40-wide buffer but 73 in the tightly packed image.
  EXPECT_EQ(wide[40 + 36], img.pixels[37 + 36]) << "the last pixel of the second row, in a padded row";
  EXPECT_EQ(wide[40 + 37], 0u) << "the padding is not written";
}

struct Damage {
  const char* what;
  // Takes the good bytes and returns a spoiled copy. A plain function pointer is enough because
  // the lambdas in the table capture nothing.
  std::string (*make)(const std::string& good);
};

// GoogleTest finds this by argument type and prints the description for a failing case.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

class DamagedPackedPixels : public ::testing::TestWithParam<Damage> {};

// A damaged file is refused with its reason, loads as nothing and warns once.
TEST_P(DamagedPackedPixels, AreRefusedWithAReason) {
  Testing::PlayHarness play;
  Testing::TempFolder dir;
  const Image img = pattern(16, 16);
  const std::string good = PackedPixels::Encode(img.pixels.data(), 16, 16, 64);
  const std::string bad = GetParam().make(good);
  std::string error;
  SDL_Surface* s = DecodePicture(bad, error);
  EXPECT_EQ(s, nullptr);
  if (s) SDL_FreeSurface(s);
  EXPECT_FALSE(error.empty());

  writeFile(dir.Path() / "Pictures" / "Bad.pixels", bad);
  Paths::OverrideAssets(dir.Path());
  Resources::Clear();
  EXPECT_EQ(Resources::Load<Sprite>("Pictures/Bad"), nullptr);
  // Clearing the cache makes the second load try the file again, so the single warning counted
  // below does not come merely from a cached result.
  Resources::Clear();
  EXPECT_EQ(Resources::Load<Sprite>("Pictures/Bad"), nullptr);
  EXPECT_EQ(play.Log().Count("cannot decode picture \"Pictures/Bad\""), 1u);
  Resources::Clear();
  // The asset folder is a global setting pointing into the temporary folder, so it is put back
  // before the next test. The checks above do not end the test on failure, so this is still
  // reached.
  Paths::ClearOverrides();
}

// Overwrites the width in bytes 8 to 11 and the height in bytes 12 to 15, lowest byte first:
// 100000 becomes A0 86 01 00. The pixel data stays as it was, and the input must hold at least 16
// bytes.
std::string withSize(std::string b, std::uint32_t w, std::uint32_t h) {
  for (int i = 0; i < 4; ++i) {
    b[8 + i] = static_cast<char>(w >> (8 * i));
    b[12 + i] = static_cast<char>(h >> (8 * i));
  }
  return b;
}

// Cutting at 12 bytes ends the header just before the height. The sizes 16 × 17 and 16 × 15 are
// one row more and one row less than the 16 × 16 pixels encoded, so a decoder has to notice both
// missing and surplus data.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedPackedPixels,
    ::testing::Values(Damage{"header cut short", [](const std::string& g) { return g.substr(0, 12); }},
                      Damage{"no pixels", [](const std::string& g) { return g.substr(0, PackedPixels::kHeaderBytes); }},
                      Damage{"pixels cut short", [](const std::string& g) { return g.substr(0, g.size() - 5); }},
                      Damage{"zero width", [](const std::string& g) { return withSize(g, 0, 16); }},
                      Damage{"too large", [](const std::string& g) { return withSize(g, 100000, 100000); }},
                      Damage{"larger than its pixels", [](const std::string& g) { return withSize(g, 16, 17); }},
                      Damage{"smaller than its pixels", [](const std::string& g) { return withSize(g, 16, 15); }}));

}  // namespace
