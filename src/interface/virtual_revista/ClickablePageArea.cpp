/*
 * Builds one touch area from its rectangle and turns raw mouse events into area events carrying
 * the picture name. InitArea sets up the tint quad and the collider, OnStart hooks the object to
 * the mouse events, and clicked passes them on while CaptureEvents is set.
 */
#include "interface/virtual_revista/ClickablePageArea.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "events/MouseEventProccessor.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(KivUtils::Interface::ClickablePageArea);

namespace KivUtils::Interface {

using Events::MouseEventType;

void ClickablePageArea::InitArea(const AreaRect& rect, const std::string& metadata) {
  _metadata = metadata;
  // The rectangle gives its left and bottom edges, while the sprite's pivot is its middle, hence
  // the half sizes.
  transform().SetPosition({rect.x + rect.width / 2, rect.y + rect.height / 2, 0});
  auto* renderer = Object().GetOrAdd<Engine::SpriteRenderer>();
  renderer->sortingLayerName = "Default";
  renderer->sortingOrder = 1;
  renderer->color = Engine::Color{0, 0, 0, 0};
  _areaRenderer = renderer;
  if (auto tex = Engine::Resources::Load<Engine::Texture>("Draw/rect")) {
    // At 100 pixels per unit; an area larger than the picture takes all of it, stretched.
    const float w = std::min(rect.width * 100, static_cast<float>(tex->Width()));
    const float h = std::min(rect.height * 100, static_cast<float>(tex->Height()));
    renderer->sprite = Engine::Sprite::Create(tex, {0, 0, w, h}, {0.5f, 0.5f}, 100, "rect");
    // Makes up for the cut above: an area 3 units wide needs 300 pixels, so a 200 pixel picture
    // gives a 2 unit quad scaled by 1.5.
    transform().SetLocalScale({rect.width * 100 / w, rect.height * 100 / h, 1});
  } else {
    Engine::Log::Error("[ClickablePageArea]The tint picture \"Draw/rect\" is missing: area " + metadata +
                       " works without its tint");
  }
  auto* box = Object().GetOrAdd<Engine::BoxCollider>();
  const Engine::Vec3 scale = transform().LocalScale();
  // The collider's size is multiplied by the object's scale, so it is divided out first: 3 / 1.5 =
  // 2, which covers 3 units again.
  box->size = {rect.width / scale.x, rect.height / scale.y};
}

void ClickablePageArea::OnStart() {
  Object().GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<ClickablePageArea>(this),
                                                                      &ClickablePageArea::clicked);
  Events::MouseEventProccessor::Instance()->captureMouseMouveEvents = true;
}

void ClickablePageArea::clicked(Engine::SceneObject*, MouseEventType type) {
  // This holds back EXIT too, so whoever clears CaptureEvents must also remove the tint.
  if (!CaptureEvents) return;
  switch (type) {
    case MouseEventType::EXIT:
      OnAreaExit.Raise();
      ShowOverlay(false);
      break;
    case MouseEventType::OVER:
      OnAreaOver.Raise(_metadata);
      ShowOverlay(true);
      break;
    case MouseEventType::CLICK: OnAreaClick.Raise(_metadata); break;
    default: break;
  }
}

void ClickablePageArea::ShowOverlay(bool show) {
  auto* r = _areaRenderer.Get();
  if (!r) return;
  const auto& c = _overlayColorVector;
  // Hiding makes the quad transparent and leaves the renderer and collider in place.
  r->color = show ? Engine::Color{c[0], c[1], c[2], c[3]} : Engine::Color{0, 0, 0, 0};
}

}  // namespace KivUtils::Interface
