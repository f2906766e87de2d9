#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/events/Event.h"
#include "engine/ui/Canvas.h"

namespace KivUtils::Interface {

// A panel or box shown over the main interface. It is hidden (its scene object inactive) until
// activated; while it is open the world behind it takes no pointer events.
class InterfaceCanvasElement : public Engine::Component {
 public:
  Engine::Event<InterfaceCanvasElement*> ElementClosed;
  Engine::Handle<Engine::Canvas> canvas;

  virtual void dispatchClosed() { ElementClosed.Raise(this); }
  virtual void Activate() = 0;
  virtual void closeMe() = 0;

  bool IsShown() const { return Object().ActiveSelf(); }
  void Show();
  void Hide() { Object().SetActive(false); }

 protected:
  void OnCreate() override;
  // Pointer capture of the scene behind the panel.
  static void SetWorldPointer(bool on);
};

}  // namespace KivUtils::Interface
