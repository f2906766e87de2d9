/*
 * Calls SetWorldPointer(false) before showing the contents panel. Closing hides it at once and
 * reports the closing 0.1 seconds later, through dispatchClosed().
 */
#include "interface/CuprinsCanvas.h"

#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(KivUtils::Interface::CuprinsCanvas);

namespace KivUtils::Interface {

void CuprinsCanvas::OnStart() {
  if (auto* b = closeButton.Get()) b->onClick.Subscribe(Engine::Handle<CuprinsCanvas>(this), [this] { closeMe(); });
}

void CuprinsCanvas::Activate() {
  SetWorldPointer(false);
  Show();
}

void CuprinsCanvas::closeMe() {
  if (!IsShown()) return;  // a second close tap before the panel went
  Hide();
  CallAfter(0.1, [this] { dispatchClosed(); });
}

}  // namespace KivUtils::Interface
