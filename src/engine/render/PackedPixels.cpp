/*
 * Converts between raw RGBA rows and a small header followed by one LZ4 block. Encode() strips row
 * padding before it compresses; DecodeInto() checks the header through ReadSize(), decompresses
 * and puts the padding back. Failures are reported through the return value and the error text.
 */
#include "engine/render/PackedPixels.h"

#include <lz4.h>
#include <lz4hc.h>

#include <cstring>
#include <vector>

namespace Engine::PackedPixels {
namespace {

// Goes through unsigned bytes so that values above 127 do not sign-extend, and works at any
// alignment. The bytes 0, 2, 0, 0 give 512.
std::uint32_t readU32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

void writeU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

// substr() stops at the end of short input, so it compares unequal instead of reading too far.
bool IsPacked(std::string_view bytes) { return bytes.substr(0, kMagic.size()) == kMagic; }

bool ReadSize(std::string_view bytes, int& width, int& height, std::string& error) {
  if (bytes.size() < kHeaderBytes || !IsPacked(bytes)) {
    error = "not a packed picture";
    return false;
  }
  const std::uint32_t w = readU32(bytes.data() + 8), h = readU32(bytes.data() + 12);
  // The side limit also keeps the pixel size within int for LZ4: 8192 x 8192 x 4 is 268435456.
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
    error = "packed picture of an impossible size " + std::to_string(w) + "x" + std::to_string(h);
    return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// The target must hold pitch x height bytes. With tight rows a failed decode may already have
// written part of it.
bool DecodeInto(std::string_view bytes, void* rgba, int pitch, std::string& error) {
  int w = 0, h = 0;
  if (!ReadSize(bytes, w, h, error)) return false;
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  if (pitch < static_cast<int>(row)) {
    error = "rows too short for the packed picture";
    return false;
  }
  const std::size_t size = row * static_cast<std::size_t>(h);
  const char* src = bytes.data() + kHeaderBytes;
  const int srcSize = static_cast<int>(bytes.size() - kHeaderBytes);
  // Tight rows decode in place; padded ones through a scratch copy.
  std::vector<char> scratch;
  char* dst = static_cast<char*>(rgba);
  if (static_cast<std::size_t>(pitch) != row) {
    scratch.resize(size);
    dst = scratch.data();
  }
  // Returns a negative number on bad data and never writes past the given capacity, so one
  // comparison catches both damaged and short blocks.
  const int n = LZ4_decompress_safe(src, dst, srcSize, static_cast<int>(size));
  if (n != static_cast<int>(size)) {
    error = "damaged packed picture (its pixels do not come out at " + std::to_string(w) + "x" + std::to_string(h) + ")";
    return false;
  }
  if (!scratch.empty())
    for (int y = 0; y < h; ++y)
      std::memcpy(static_cast<char*>(rgba) + static_cast<std::size_t>(y) * pitch, scratch.data() + y * row, row);
  return true;
}

std::string Encode(const void* rgba, int width, int height, int pitch) {
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<char> tight(row * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(tight.data() + y * row, static_cast<const char*>(rgba) + static_cast<std::size_t>(y) * pitch, row);
  std::string out(kMagic);
  writeU32(out, static_cast<std::uint32_t>(width));
  writeU32(out, static_cast<std::uint32_t>(height));
  // The worst-case size, so even pixels that do not compress fit.
  std::vector<char> packed(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(tight.size()))));
  const int n = LZ4_compress_HC(tight.data(), packed.data(), static_cast<int>(tight.size()), static_cast<int>(packed.size()),
                                LZ4HC_CLEVEL_MAX);
  out.append(packed.data(), static_cast<std::size_t>(n));
  return out;
}

}  // namespace Engine::PackedPixels
