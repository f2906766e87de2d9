#pragma once
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/events/Event.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"
#include "interface/virtual_revista/AreaRect.h"

namespace KivUtils::Interface {

// One touch area over a spread: invisible until the pointer is over it, then tinted; tells its
// listeners of hovering, leaving and clicks with its picture name.
class ClickablePageArea : public Engine::Component {
 public:
  std::string _metadata;
  Engine::Event<const std::string&> OnAreaClick;
  Engine::Event<const std::string&> OnAreaOver;
  Engine::Event<> OnAreaExit;
  Engine::Handle<Engine::SpriteRenderer> _areaRenderer;
  std::array<float, 4> _overlayColorVector{0.25f, 0.25f, 0.25f, 0.25f};
  bool CaptureEvents = true;

  static void Describe(Engine::Fields<ClickablePageArea>&) {}

  // Places the object at the rectangle's centre with an invisible tint quad and a collider over it.
  void InitArea(const AreaRect& rect, const std::string& metadata);
  void ShowOverlay(bool show);
  const std::string& Metadata() const { return _metadata; }
  void Metadata(const std::string& value) { _metadata = value; }

 protected:
  void OnStart() override;

 private:
  void clicked(Engine::SceneObject* target, Events::MouseEventType type);
};

}  // namespace KivUtils::Interface
