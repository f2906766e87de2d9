#pragma once
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "engine/text/TextLabel.h"

// Shows the words of the spoken line playing on the "VOICE" layer at the bottom of the screen.
// The words come from "Sounds/captions" (clip path -> text), written by the build from the same
// table the voice is made from. Kept across scenes; the custom setting "Captions" (on unless set
// to false) switches them off.
class VoiceCaptions : public Engine::Component {
 public:
  static inline const std::string SETTING = "Captions";

  Engine::Handle<Engine::TextLabel> label;
  Engine::Handle<Engine::SceneObject> plate;  // shown only while a line is
  bool keepAcrossScenes = true;

  static void Describe(Engine::Fields<VoiceCaptions>& f) {
    f("label", &VoiceCaptions::label)("plate", &VoiceCaptions::plate)("keepAcrossScenes",
                                                                          &VoiceCaptions::keepAcrossScenes);
  }

  // Clip name (the last part of its path) -> its words; empty, logged, when the file is missing
  // or damaged.
  static std::map<std::string, std::string> Read();
  static bool Enabled();
  static void SetEnabled(bool on);
  const std::string& Showing() const { return showing; }

 protected:
  void OnCreate() override;
  void OnLateFrame() override;

 private:
  void show(const std::string& text);
  std::map<std::string, std::string> lines;
  std::string showing;
};
