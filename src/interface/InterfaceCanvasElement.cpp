#include "interface/InterfaceCanvasElement.h"

#include "events/MouseEventProccessor.h"

namespace KivUtils::Interface {

void InterfaceCanvasElement::OnCreate() {
  canvas = Get<Engine::Canvas>();
  if (!canvas) canvas = GetInChildren<Engine::Canvas>(true);
}

void InterfaceCanvasElement::Show() {
  // A panel kept under another object shows only when its parents do.
  Object().SetActive(true);
}

void InterfaceCanvasElement::SetWorldPointer(bool on) { Events::MouseEventProccessor::Instance()->captureEvents(on); }

}  // namespace KivUtils::Interface
