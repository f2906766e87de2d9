// Reference for the start-up benchmark: a bare SDL2 program doing what the app's first frame
// must: the window and renderer the app opens headless, the start-up picture read from its file
// (the app's packed pixels, or any picture SDL_image reads) and drawn once over the window.
//   kiv_startup_picture PICTURE
#include <SDL.h>
#include <SDL_image.h>
#include <lz4.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The packed form: "KIVPIX1\n", width, height (uint32 LE), one LZ4 block of RGBA rows.
SDL_Surface* readPacked(const std::string& bytes) {
  if (bytes.size() < 16 || bytes.compare(0, 8, "KIVPIX1\n") != 0) return nullptr;
  std::uint32_t w = 0, h = 0;
  std::memcpy(&w, bytes.data() + 8, 4);
  std::memcpy(&h, bytes.data() + 12, 4);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(w), static_cast<int>(h), 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  const int size = static_cast<int>(w * h * 4);
  if (LZ4_decompress_safe(bytes.data() + 16, static_cast<char*>(s->pixels), static_cast<int>(bytes.size() - 16), size) !=
      size) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  bool drawn = false;
  if (r) {
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    SDL_Surface* picture = readPacked(bytes);
    if (!picture) picture = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    SDL_Texture* t = picture ? SDL_CreateTextureFromSurface(r, picture) : nullptr;
    if (picture) SDL_FreeSurface(picture);
    if (t) {
      SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
      SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
      SDL_RenderClear(r);
      drawn = SDL_RenderCopy(r, t, nullptr, nullptr) == 0;
      SDL_RenderPresent(r);
      SDL_DestroyTexture(t);
    }
    SDL_DestroyRenderer(r);
  }
  if (w) SDL_DestroyWindow(w);
  SDL_Quit();
  return drawn ? 0 : 1;
}
