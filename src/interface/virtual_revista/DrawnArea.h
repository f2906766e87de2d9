#pragma once
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/events/Event.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "events/MouseEventType.h"

namespace KivUtils::Interface {

// Which page of a spread a drawn area lies on.
enum class DrawAreaSide { Left = 0, Right = 1 };
inline constexpr auto EnumEntries(DrawAreaSide*) {
  return std::array{std::pair{"Left", DrawAreaSide::Left}, std::pair{"Right", DrawAreaSide::Right}};
}

// One rectangle drawn over a spread in the authoring scene, with its name in a text field and a
// remove button. Its rectangle is x minimum, y minimum, width, height in world units.
class DrawnArea : public Engine::Component {
 public:
  Engine::Handle<Engine::Canvas> _canvas;
  Engine::Handle<Engine::UiTextField> _metadataInputField;
  Engine::Handle<Engine::LineRenderer> _lineRenderer;
  Engine::Handle<Engine::SceneObject> _removeButton;
  std::string _metadata;
  Engine::Event<DrawnArea*> OnDrawnAreaRemove;
  Engine::Rect _areaRect{};

  static void Describe(Engine::Fields<DrawnArea>& f) {
    f("_canvas", &DrawnArea::_canvas)("_metadataInputField", &DrawnArea::_metadataInputField)(
        "_lineRenderer", &DrawnArea::_lineRenderer)("_removeButton", &DrawnArea::_removeButton)(
        "_metadata", &DrawnArea::_metadata)("_areaRect", &DrawnArea::_areaRect);
  }

  // Right when the rectangle starts right of the spread's middle (x 0).
  DrawAreaSide Side() const { return _areaRect.x > 0 ? DrawAreaSide::Right : DrawAreaSide::Left; }
  std::string Metadata() const;
  void Metadata(const std::string& value);
  const Engine::Rect& AreaRect() const { return _areaRect; }
  void AreaRect(const Engine::Rect& r) { _areaRect = r; }

  void UpdateLineRenderer();
  void UpdateRemoveButtonPosition();
  void UpdateMetadata(const std::string& value, bool updateInputFieldPosition);
  void MetadataValueChanged(const std::string& value) { UpdateMetadata(value, false); }
  void RemoveDrawnArea(Engine::SceneObject* target, Events::MouseEventType type);

 protected:
  void OnStart() override;
};

}  // namespace KivUtils::Interface
