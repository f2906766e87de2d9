#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Controls.h"
#include "interface/InterfaceCanvasElement.h"

namespace KivUtils::Interface {

// "Cine se joacă?": the children of this device, up to four, each an animal picture and a first
// name. Shown on the first run (skippable: the one unnamed child stays) and from the parent view.
// A child taps an animal for themselves; names are typed by a parent, behind the parent gate, on
// the letter keyboard drawn here or on a desktop keyboard.
class ProfileScreen : public InterfaceCanvasElement {
 public:
  static constexpr int NAME_LIMIT = 14;

  std::shared_ptr<Engine::AudioClip> askClip;  // "who plays?", said to a child who cannot read the title

  static void Describe(Engine::Fields<ProfileScreen>& f) { f("askClip", &ProfileScreen::askClip); }

  void Activate() override { Open(false); }
  // parentPresent: opened by a parent who has passed the gate already; back: the panel it was
  // opened from, shown again when the screen is left.
  void Open(bool parentPresent, InterfaceCanvasElement* back = nullptr);
  void closeMe() override;

  int Selected() const { return selected_; }
  void Select(int card);
  void ChooseAnimal(const std::string& animal);
  void AddChild();
  // The letter keyboard for the selected child's name (through the gate unless passed already).
  void EditName();
  void TypeLetter(const std::string& letter);
  void EraseLetter();
  void ConfirmName();
  bool KeyboardShown() const;
  // A parent has passed the gate here, or opened the screen from the parent view.
  bool ParentPresent() const { return parentPresent_; }

 private:
  void build();
  void refresh();
  std::string letterCase(const std::string& upper, const std::string& lower) const;

  bool built_ = false;
  bool parentPresent_ = false;
  int selected_ = 0;
  Engine::Handle<Engine::SceneObject> panel_;
  Engine::Handle<Engine::SceneObject> keyboard_;
  Engine::Handle<Engine::UiTextField> field_;
  Engine::Handle<Engine::UiButton> skip_;
  Engine::Handle<InterfaceCanvasElement> back_;
  std::vector<Engine::Handle<Engine::SceneObject>> cards_;
};

}  // namespace KivUtils::Interface
