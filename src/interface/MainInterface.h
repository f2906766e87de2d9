#pragma once
#include <string>

#include "common/Resolution.h"
#include "data/ISettings.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"
#include "interface/CuprinsCanvas.h"
#include "interface/MessageBox.h"
#include "interface/SettingsCanvas.h"
#include "interface/profiles/ParentView.h"
#include "interface/profiles/ProfileScreen.h"

namespace KivUtils::Interface {

// The home screen "Interface": plays the introduction movie on the very first run, opens one
// overlay at a time, keeps the sound layers in step with the settings and confirms a new
// screen resolution.
class MainInterface : public Engine::Component {
 public:
  bool hasIntro = true;
  Engine::Handle<Engine::SceneObject> cuprinsButton;
  Engine::Handle<Engine::SceneObject> settingsButton;
  Engine::Handle<SettingsCanvas> settingsCanvas;
  Engine::Handle<MessageBox> messageBox;
  Engine::Handle<CuprinsCanvas> cuprinsCanvas;
  Engine::Handle<Engine::SceneObject> versionIndicator;
  Data::ISettings* settings = nullptr;
  bool introIsOffline = false;
  Engine::Handle<InterfaceCanvasElement> activeCanvas;
  Common::Resolution oldResolution;
  Engine::Handle<ProfileScreen> profileScreen;  // the children's screen, shown on the first run
  Engine::Handle<Engine::SceneObject> parentButton;
  Engine::Handle<ParentView> parentView;  // behind the parent gate

  static void Describe(Engine::Fields<MainInterface>& f) {
    f("hasIntro", &MainInterface::hasIntro)("cuprinsButton", &MainInterface::cuprinsButton)(
        "settingsButton", &MainInterface::settingsButton)("settingsCanvas", &MainInterface::settingsCanvas)(
        "messageBox", &MainInterface::messageBox)("cuprinsCanvas", &MainInterface::cuprinsCanvas)(
        "versionIndicator", &MainInterface::versionIndicator)("introIsOffline", &MainInterface::introIsOffline)(
        "profileScreen", &MainInterface::profileScreen)("parentButton", &MainInterface::parentButton)(
        "parentView", &MainInterface::parentView);
  }

  // Off when the app was started straight into a scene by name: the first-run introduction film
  // belongs to the way in from the start-up sequence, not to a direct visit of the menu.
  static inline bool firstRunFilm = true;

  static inline const std::string RESOLUTION_QUESTION =
      "Dorești să păstrezi această rezoluție?\r\nÎn %T% secunde vei reveni la rezoluția anterioară.";
  static constexpr int RESOLUTION_SECONDS = 15;

  void openIntro();
  void settingsChange(Data::SettingsType type);
  void settingsButtonClick(Engine::SceneObject* target, Events::MouseEventType type);
  void cuprinsClicked(Engine::SceneObject* target, Events::MouseEventType type);
  void parentClicked(Engine::SceneObject* target, Events::MouseEventType type);
  void resolutionChangeRequested(const std::string& newRes);
  void resolutionAnswer(MessageBox::MessageBoxButton pressed);
  void uiElementClosed(InterfaceCanvasElement* element);
  // Opens a panel over the menu as the menu's own buttons do.
  void open(InterfaceCanvasElement* panel);
  // A grown-up's panel, reached through the gate, is open: that time is not the child's play.
  bool ParentPanelOpen() const;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroyed() override;

 private:
  void openGuarded(Engine::Handle<InterfaceCanvasElement> panel);
  void applyResolution(Common::Resolution r);
  Engine::Routine openIntroWhenIdle();
  Engine::Routine afterClose(Engine::Handle<InterfaceCanvasElement> element);
  Engine::SubscriptionId settingsSubscription_ = 0;
};

}  // namespace KivUtils::Interface
