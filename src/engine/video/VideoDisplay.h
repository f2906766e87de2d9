#pragma once
#include <cstdint>

#include "engine/core/Handle.h"
#include "engine/ui/UiImage.h"
#include "engine/video/VideoPlayback.h"

struct SDL_Texture;
struct SDL_Renderer;

namespace Engine {

// The display surface of a player on a UI element. With a picture on screen it fills the
// element's rectangle black and fits the picture inside at its own aspect ratio (letter- or
// pillar-boxed), tinted by `color`; without one it shows `color` alone. The picture goes to a
// streaming texture, uploaded only when a new one arrives.
class VideoDisplay : public UiGraphic {
 public:
  Handle<VideoPlayback> player;  // empty: the VideoPlayback on the same object

  static void Describe(Fields<VideoDisplay>& f) { f.Inherit<UiGraphic>()("player", &VideoDisplay::player); }

  void DrawUi(DrawContext& ctx, const Affine2& toCurrent, Rect local, float alpha) override;

  // Where a picture of the given width/height ratio goes inside an area: as large as fits, centred.
  static Rect FitPicture(Rect area, double aspect);
  VideoPlayback* Source() const;
  std::uint64_t Uploads() const { return uploads_; }

 protected:
  void OnDestroyed() override;

 private:
  bool upload(const VideoFrame& frame);
  void release();
  SDL_Texture* texture_ = nullptr;
  SDL_Renderer* textureOwner_ = nullptr;
  int textureWidth_ = 0, textureHeight_ = 0;
  std::uint64_t shownSerial_ = 0;
  std::uint64_t uploads_ = 0;
};

}  // namespace Engine
