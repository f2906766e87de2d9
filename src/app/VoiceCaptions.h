#pragma once
#include <map>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "engine/text/TextLabel.h"

// Shows the words of the spoken line playing on the "VOICE" layer on a plate at the bottom of the
// screen, or at the top while something a child can tap lies under it at the bottom and less at
// the top (the plate never hides what is asked for).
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
  // Resource path ("Sounds/Names/cap1") -> its words, as Read.
  static std::map<std::string, std::string> ReadByPath();
  static bool Enabled();
  static void SetEnabled(bool on);
  const std::string& Showing() const { return showing; }
  bool AtTop() const { return atTop; }
  // Screen pixels of tappable things (world colliders that take pointer events, UI controls) under
  // a screen rectangle.
  static float TappableAreaUnder(const Engine::Rect& screen);

 protected:
  void OnCreate() override;
  void OnLateFrame() override;

 private:
  // The words of a clip: by its file below the assets, or by its name for a clip made in memory.
  const std::string* wordsOf(const Engine::AudioClip& clip) const;
  void show(const std::string& text);
  void place();
  void placeAt(bool top);
  std::map<std::string, std::string> byPath, byName;
  std::string showing;
  bool atTop = false;
  float plateWidth = 0;  // the template's, kept while a narrow screen takes less
  double movedAt = -1e9;
};
