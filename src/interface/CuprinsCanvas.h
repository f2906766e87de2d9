/*
 * A canvas panel that brings its own opening and closing steps and can be closed by a button set
 * in the scene.
 */
#pragma once
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Controls.h"
#include "interface/InterfaceCanvasElement.h"

namespace KivUtils::Interface {

// The table of contents over the main interface.
class CuprinsCanvas : public InterfaceCanvasElement {
 public:
  // May be empty: OnStart then subscribes nothing.
  Engine::Handle<Engine::UiButton> closeButton;

  static void Describe(Engine::Fields<CuprinsCanvas>& f) { f("closeButton", &CuprinsCanvas::closeButton); }

  void Activate() override;
  void closeMe() override;

 protected:
  void OnStart() override;
};

}  // namespace KivUtils::Interface
