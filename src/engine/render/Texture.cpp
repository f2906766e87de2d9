/*
 * Decodes pictures into RGBA surfaces and makes renderer textures from them on demand. FromFile,
 * FromImage and Blank all end in FromSurface, which takes the surface over. After the upload a
 * picture with a source file drops its surface, and ensureSurface decodes it again when needed;
 * changing the pixels clears the source, since the file no longer matches. Each renderer copy
 * carries the window generation it was made in, and a copy from an older generation counts as
 * gone.
 */
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/render/PackedPixels.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Window.h"

namespace Engine {

namespace {
// Takes the surface over: the result is the same surface or a converted one, with the input freed.
// The input is freed even when conversion fails and null comes back, so callers must not use it
// afterwards.
SDL_Surface* toRgba(SDL_Surface* s) {
  if (!s) return nullptr;
  if (s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  return c;
}
}  // namespace

void InitPictureDecoders() {
  // The function-local static runs IMG_Init on the first call only, so this may be called before
  // every load.
  static const bool done = IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG | IMG_INIT_WEBP) != 0;
  (void)done;
}

SDL_Surface* DecodePicture(std::string_view bytes, std::string& error) {
  // The format is told from the bytes, not from the file's extension.
  if (PackedPixels::IsPacked(bytes)) {
    int w = 0, h = 0;
    if (!PackedPixels::ReadSize(bytes, w, h, error)) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
      error = SDL_GetError();
      return nullptr;
    }
    if (!PackedPixels::DecodeInto(bytes, s->pixels, s->pitch, error)) {
      SDL_FreeSurface(s);
      return nullptr;
    }
    return s;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes SDL_image close the stream, on failure too, so there is nothing left to close
  // here.
  SDL_Surface* s = rw ? toRgba(IMG_Load_RW(rw, 1)) : nullptr;
  if (!s) error = IMG_GetError();
  return s;
}

SDL_Surface* DecodePictureFile(const std::filesystem::path& file, std::string& error) {
  auto bytes = Files::Read(file);
  if (!bytes) {
    error = "cannot read " + file.string();
    return nullptr;
  }
  return DecodePicture(*bytes, error);
}

bool Image::SavePng(const std::filesystem::path& path) const {
  if (Empty()) return false;
  // This surface only borrows the vector's pixels: freeing it leaves them alone, and the vector
  // must outlive it. SDL wants a non-const pointer, hence the cast.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels.data()), width, height, 32,
                                                      width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  std::error_code ec;
  // A folder that cannot be created is not reported here; saving then fails and returns false.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  bool ok = IMG_SavePNG(s, path.string().c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

Image Image::LoadPng(const std::filesystem::path& path) {
  Image img;
  SDL_Surface* s = toRgba(IMG_Load(path.string().c_str()));
  if (!s) return img;
  img.width = s->w;
  img.height = s->h;
  img.pixels.resize(static_cast<std::size_t>(s->w) * s->h);
  // Copied row by row because a surface's pitch may exceed width * 4, while Image rows lie without
  // gaps.
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&img.pixels[static_cast<std::size_t>(y) * s->w], static_cast<const char*>(s->pixels) + y * s->pitch,
                static_cast<std::size_t>(s->w) * 4);
  SDL_FreeSurface(s);
  return img;
}

Texture::~Texture() {
  dropNative();
  if (surface_) SDL_FreeSurface(surface_);
  if (gray_) SDL_FreeSurface(gray_);
}

bool Texture::hasNative() const { return native_ && nativeGen_ == Window::Generation(); }
bool Texture::hasGrayNative() const { return grayNative_ && grayGen_ == Window::Generation(); }

void Texture::dropNative() {
  // Textures of a renderer that is gone were freed with it.
  bool live = Window::Renderer() != nullptr;
  // Geometry still waiting to be drawn may use these textures.
  if (live && (native_ || grayNative_)) FrameRenderer::FlushPending();
  if (live && hasNative()) SDL_DestroyTexture(native_);
  if (live && hasGrayNative()) SDL_DestroyTexture(grayNative_);
  // Cleared even when nothing was destroyed, so no pointer to a vanished renderer's texture stays
  // behind.
  native_ = grayNative_ = nullptr;
}

std::shared_ptr<Texture> Texture::FromFile(const std::filesystem::path& path, std::string* error) {
  std::string why;
  SDL_Surface* s = DecodePictureFile(path, why);
  if (!s) {
    if (error) *error = why;
    return nullptr;
  }
  return FromSurface(s, path);
}

// Makes surface_ usable or returns false. A picture without a source file cannot be brought back
// once its surface is gone.
bool Texture::ensureSurface() {
  if (surface_) return true;
  if (source_.empty()) return false;
  std::string error;
  SDL_Surface* s = DecodePictureFile(source_, error);
  if (!s) {
    Log::Warning("RENDER: cannot decode " + source_.string() + " again: " + error);
    return false;
  }
  if (s->w != width_ || s->h != height_) {
    // The file changed under us; its new size would not fit the sprites cut from it.
    Log::Warning("RENDER: " + source_.string() + " changed size since it was loaded");
    SDL_FreeSurface(s);
    return false;
  }
  surface_ = s;
  return true;
}

void Texture::letPixelsGo() {
  // Pictures made in memory have no file to decode again, so their pixels must stay.
  if (source_.empty()) return;
  if (surface_) SDL_FreeSurface(surface_);
  if (gray_) SDL_FreeSurface(gray_);
  surface_ = gray_ = nullptr;
}

const SDL_Surface* Texture::Surface() {
  ensureSurface();
  return surface_;
}

std::shared_ptr<Texture> Texture::FromImage(const Image& image) {
  if (image.Empty()) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  for (int y = 0; y < image.height; ++y)
    std::memcpy(static_cast<char*>(s->pixels) + y * s->pitch, &image.pixels[static_cast<std::size_t>(y) * image.width],
                static_cast<std::size_t>(image.width) * 4);
  return FromSurface(s);
}

std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface, std::filesystem::path source) {
  surface = toRgba(surface);
  if (!surface) return nullptr;
  // The constructor is private, so std::make_shared cannot be used here.
  std::shared_ptr<Texture> t(new Texture());
  t->source_ = std::move(source);
  t->surface_ = surface;
  t->width_ = surface->w;
  t->height_ = surface->h;
  return t;
}

std::shared_ptr<Texture> Texture::Blank(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  SDL_FillRect(s, nullptr, 0);
  return FromSurface(s);
}

bool Texture::UpdatePixels(const void* rgba, int pitch) {
  // The pitch may be larger than a row but not smaller: 640 pixels need at least 2560 bytes.
  if (!rgba || pitch < width_ * 4 || !ensureSurface()) return false;
  // Cleared after ensureSurface, which may need the file, and before any upload: otherwise
  // letPixelsGo could drop the new pixels and the old picture would be decoded in their place.
  source_.clear();
  for (int y = 0; y < height_; ++y)
    std::memcpy(static_cast<char*>(surface_->pixels) + y * surface_->pitch, static_cast<const char*>(rgba) + y * pitch,
                static_cast<std::size_t>(width_) * 4);
  if (gray_) {
    SDL_FreeSurface(gray_);
    gray_ = nullptr;
  }
  if (hasNative() && Window::Renderer()) {
    // Geometry already queued must be drawn with the old pixels before they are overwritten.
    FrameRenderer::FlushPending();
    SDL_UpdateTexture(native_, nullptr, surface_->pixels, surface_->pitch);
  }
  if (hasGrayNative() && Window::Renderer()) {
    FrameRenderer::FlushPending();
    SDL_DestroyTexture(grayNative_);
  }
  grayNative_ = nullptr;
  return true;
}

void Texture::Replace(SDL_Surface* surface) {
  surface = toRgba(surface);
  // A null or unconvertible surface leaves the present picture as it is.
  if (!surface) return;
  source_.clear();
  // Compared before the old surface is freed. If the pixels had been let go this is false, and the
  // renderer copy is made anew instead of updated.
  bool sameSize = surface_ && surface_->w == surface->w && surface_->h == surface->h;
  if (surface_) SDL_FreeSurface(surface_);
  if (gray_) SDL_FreeSurface(gray_);
  gray_ = nullptr;
  surface_ = surface;
  width_ = surface->w;
  height_ = surface->h;
  if (sameSize && hasNative() && Window::Renderer()) {
    FrameRenderer::FlushPending();
    SDL_UpdateTexture(native_, nullptr, surface_->pixels, surface_->pitch);
    if (hasGrayNative()) SDL_DestroyTexture(grayNative_);
    grayNative_ = nullptr;
    return;
  }
  // A renderer texture cannot change size, so it is dropped and Native() makes a new one.
  dropNative();
}

// Serves both copies: slot and gen refer to the colour or the gray pair of fields. A slot from an
// older generation is overwritten without being destroyed, since it went with its renderer.
SDL_Texture* Texture::upload(SDL_Surface* s, SDL_Texture*& slot, unsigned& gen) {
  SDL_Renderer* r = Window::Renderer();
  if (!r || !s) return nullptr;
  if (slot && gen == Window::Generation()) return slot;
  slot = SDL_CreateTextureFromSurface(r, s);
  gen = Window::Generation();
  if (slot) {
    SDL_SetTextureBlendMode(slot, SDL_BLENDMODE_BLEND);
    // The scale mode is set only when the copy is made, so SetSmooth has to be called before that.
    SDL_SetTextureScaleMode(slot, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  return slot;
}

SDL_Texture* Texture::Native() {
  if (hasNative()) return native_;
  if (!Window::Renderer() || !ensureSurface()) return nullptr;
  SDL_Texture* t = upload(surface_, native_, nativeGen_);
  // The gray twin, once wanted, is made from the pixels too: keep them until it exists.
  if (t && (!wantsGray_ || hasGrayNative())) letPixelsGo();
  return t;
}

SDL_Texture* Texture::GrayNative() {
  if (hasGrayNative()) return grayNative_;
  if (!Window::Renderer()) return nullptr;
  // Set before the upload, so that Native() keeps the pixels from now on if the gray copy is not
  // ready.
  wantsGray_ = true;
  if (!gray_ && ensureSurface()) {
    // The format is already RGBA32, so this is a plain copy; the gray values must not overwrite
    // surface_.
    gray_ = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0);
    if (gray_) {
      for (int y = 0; y < gray_->h; ++y) {
        auto* row = reinterpret_cast<std::uint8_t*>(static_cast<char*>(gray_->pixels) + y * gray_->pitch);
        for (int x = 0; x < gray_->w; ++x) {
          std::uint8_t* p = row + x * 4;
          // Rec. 601 luma, as the eye weighs the three primaries.
          int l = (p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000;
          // The weights add up to 1000, so the value fits a byte: white gives (255000 + 500) /
          // 1000 = 255, pure red 76745 / 1000 = 76. The 500 rounds to nearest, and alpha is left
          // as it was.
          p[0] = p[1] = p[2] = static_cast<std::uint8_t>(l);
        }
      }
    }
  }
  SDL_Texture* t = upload(gray_, grayNative_, grayGen_);
  // Without a colour copy the pixels stay, because Native() still needs them.
  if (t && hasNative()) letPixelsGo();
  return t;
}

}  // namespace Engine
