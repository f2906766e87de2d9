#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::PackedPixels {

// Pictures of the content build (atlases, backgrounds) as RGBA pixels compressed with LZ4: at
// about the size of a PNG they load 20 to 50 times faster, since nothing is inflated or unfiltered.
// A file: the 8 bytes "KIVPIX1\n", width and height (uint32, little-endian), then one LZ4 block
// holding width × height × 4 bytes, rows from the top, bytes R, G, B, A.
inline constexpr std::string_view kExtension = ".pixels";
inline constexpr std::string_view kMagic = "KIVPIX1\n";
inline constexpr std::size_t kHeaderBytes = 16;
inline constexpr int kMaxSide = 8192;

// Whether the bytes start like a packed picture.
bool IsPacked(std::string_view bytes);
// Width and height from the header; false with the reason when the header is bad.
bool ReadSize(std::string_view bytes, int& width, int& height, std::string& error);
// Decompresses into rows of `pitch` bytes (at least width × 4); false with the reason when the
// pixels do not come out at exactly their size.
bool DecodeInto(std::string_view bytes, void* rgba, int pitch, std::string& error);
// Compresses rows of `pitch` bytes (LZ4 at its strongest level: made once, read often).
std::string Encode(const void* rgba, int width, int height, int pitch);

}  // namespace Engine::PackedPixels
