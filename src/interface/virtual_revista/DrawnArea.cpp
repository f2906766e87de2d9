/*
 * Keeps the outline, box collider, remove button and text field of one drawn rectangle in line
 * with _areaRect. OnStart wires the events and places the parts once. After a later change the
 * caller has to run the Update methods, since the AreaRect setter only stores the value. Typing
 * reaches UpdateMetadata through MetadataValueChanged.
 */
#include "interface/virtual_revista/DrawnArea.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "events/MouseEventSystem.h"
#include "visual/KIVCam.h"

KIV_COMPONENT(KivUtils::Interface::DrawnArea);

namespace KivUtils::Interface {

// The field's text wins while there is a field; _metadata is the fallback.
std::string DrawnArea::Metadata() const {
  auto* field = _metadataInputField.Get();
  return field ? field->text : _metadata;
}

void DrawnArea::Metadata(const std::string& value) {
  _metadata = value;
  // Set without notifying, so this write does not come back through MetadataValueChanged.
  if (auto* field = _metadataInputField.Get()) field->SetTextWithoutNotify(value);
}

void DrawnArea::OnStart() {
  if (auto* remove = _removeButton.Get())
    remove->GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<DrawnArea>(this),
                                                                       &DrawnArea::RemoveDrawnArea);
  if (auto* canvas = _canvas.Get())
    if (auto* cam = Visual::KIVCam::Instance()) canvas->camera = cam->Get<Engine::Camera>();
  if (auto* field = _metadataInputField.Get())
    field->onValueChanged.Subscribe(Engine::Handle<DrawnArea>(this), &DrawnArea::MetadataValueChanged);
  UpdateLineRenderer();
  UpdateRemoveButtonPosition();
  UpdateMetadata({}, true);
}

void DrawnArea::UpdateLineRenderer() {
  const auto& r = _areaRect;
  // Five points for four sides: the last repeats the first and closes the outline.
  if (auto* line = _lineRenderer.Get())
    line->SetPoints({{r.x, r.y, 0}, {r.x, r.y + r.height, 0}, {r.x + r.width, r.y + r.height, 0},
                     {r.x + r.width, r.y, 0}, {r.x, r.y, 0}});
  auto* box = Object().GetOrAdd<Engine::BoxCollider>();
  // The collider takes the height without its sign, so a height of -2 gives a box 2 high.
  box->size = {r.width, std::fabs(r.height)};
  box->isTrigger = true;
}

void DrawnArea::UpdateRemoveButtonPosition() {
  if (auto* remove = _removeButton.Get()) remove->transform.SetPosition({_areaRect.x + _areaRect.width, _areaRect.y, 0});
}

void DrawnArea::UpdateMetadata(const std::string& value, bool updateInputFieldPosition) {
  auto* field = _metadataInputField.Get();
  if (!field) return;
  _metadata = value;
  // Typing ends here: the field's place depends on the rectangle and the camera, not on the text.
  if (!updateInputFieldPosition) return;
  auto* cam = Engine::Camera::Main();
  if (!cam) return;
  const Engine::Vec3 centre{_areaRect.x + _areaRect.width / 2, _areaRect.y + _areaRect.height / 2, 0};
  const Engine::Vec3 screen = cam->WorldToScreen(centre);
  if (auto* rect = field->Get<Engine::UiRect>()) rect->anchoredPosition = {screen.x - 960, screen.y - 540};
}

void DrawnArea::RemoveDrawnArea(Engine::SceneObject*, Events::MouseEventType type) {
  if (type != Events::MouseEventType::CLICK) return;
  // Raised before Destroy, so that handlers receive the area ahead of its removal.
  OnDrawnAreaRemove.Raise(this);
  Engine::Destroy(&Object());
}

}  // namespace KivUtils::Interface
