#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/LiveCount.h"

struct SDL_Surface;
struct SDL_Texture;

namespace Engine {

// RGBA pixels in memory, rows from the top. Screenshots and test comparisons use it.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAABBGGRR (bytes R, G, B, A in memory)

  bool Empty() const { return width <= 0 || height <= 0; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  static std::uint8_t R(std::uint32_t p) { return p & 0xff; }
  static std::uint8_t G(std::uint32_t p) { return (p >> 8) & 0xff; }
  static std::uint8_t B(std::uint32_t p) { return (p >> 16) & 0xff; }
  static std::uint8_t A(std::uint32_t p) { return (p >> 24) & 0xff; }
  bool SavePng(const std::filesystem::path& path) const;
  static Image LoadPng(const std::filesystem::path& path);  // empty when unreadable
};

// Decodes a picture file's bytes (the content build's packed pixels, PNG, JPG, WEBP) into an RGBA
// surface the caller owns; null with the reason in error. Safe on any thread once the decoders
// are set up (InitPictureDecoders, on the main thread).
SDL_Surface* DecodePicture(std::string_view bytes, std::string& error);
SDL_Surface* DecodePictureFile(const std::filesystem::path& file, std::string& error);
void InitPictureDecoders();

// A picture in memory and, once drawn, on the renderer. A picture decoded from a file lets its
// pixels go once the renderer has its copy, and decodes the file again when it needs them (a new
// renderer, the gray twin, a cursor): every picture would otherwise be held twice. Pictures made
// in memory (video frames, generated images) keep their pixels.
class Texture {
 public:
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Decodes packed pixels, PNG, JPG or WEBP; null (with the reason in error) when it cannot.
  static std::shared_ptr<Texture> FromFile(const std::filesystem::path& path, std::string* error = nullptr);
  static std::shared_ptr<Texture> FromImage(const Image& image);
  // Takes the surface over (any format; kept as RGBA). With the file it was decoded from, it lets
  // its pixels go like a picture from FromFile.
  static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, std::filesystem::path source = {});

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A blank (transparent) texture to fill with UpdatePixels (video frames).
  static std::shared_ptr<Texture> Blank(int width, int height);
  // Replaces the pixels (same or new size); the renderer copy follows on next draw.
  void Replace(SDL_Surface* surface);
  // Copies RGBA rows of the texture's own size in place (no reallocation); false on a size mismatch.
  bool UpdatePixels(const void* rgba, int pitch);

  // The renderer's copy, made on first use; null without a window.
  SDL_Texture* Native();
  // The same picture in gray (luma), for the gray shader.
  SDL_Texture* GrayNative();
  // The pixels, decoded again from the file when they were let go; null when that fails.
  const SDL_Surface* Surface();
  // Whether the pixels are in memory now (for tests of the memory rule above).
  bool HoldsPixels() const { return surface_ != nullptr; }
  // Smooth scaling (default) or nearest-pixel.
  void SetSmooth(bool smooth) { smooth_ = smooth; }
  // Pictures alive now (soak tests).
  static std::size_t LiveCount() { return LiveCount_::Now(); }

 private:
  Texture() = default;
  SDL_Texture* upload(SDL_Surface* s, SDL_Texture*& slot, unsigned& gen);
  void dropNative();
  // The renderer copies exist for the renderer of now (a new window makes new ones).
  bool hasNative() const;
  bool hasGrayNative() const;
  bool ensureSurface();
  void letPixelsGo();
  std::filesystem::path source_;  // the file the pixels come from; empty for pictures made in memory
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* gray_ = nullptr;
  SDL_Texture* native_ = nullptr;
  SDL_Texture* grayNative_ = nullptr;
  unsigned nativeGen_ = 0;
  unsigned grayGen_ = 0;
  bool wantsGray_ = false;  // drawn gray once: its pixels stay until both copies are made
  int width_ = 0;
  int height_ = 0;
  bool smooth_ = true;
  using LiveCount_ = Engine::LiveCount<Texture>;
  LiveCount_ live_;
};

}  // namespace Engine
