#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

namespace KivUtils::Interface {

// Counts the minutes the child who plays spends in the app (not a grown-up's time in the panels
// behind the gate), and keeps the daily screen-time limit. A game is never cut short: once the day's time is used up, the next scene after the
// game's closing scene (or the menu, where no game is under way) is the goodbye scene, until the
// next day or until a parent adds time. Kept across scenes from the start-up scene on.
class PlayTimeTracker : public Engine::Component {
 public:
  static inline const std::string GOODBYE = "Goodbye";
  static constexpr int EXTRA_MINUTES = 15;  // what a parent adds at a time from the goodbye scene

  bool keepAcrossScenes = true;
  static void Describe(Engine::Fields<PlayTimeTracker>& f) { f("keepAcrossScenes", &PlayTimeTracker::keepAcrossScenes); }

  // A limit is set and the children's minutes of today have reached it (with what was added today).
  static bool TimeIsUp();
  // The scene a load of `to` from the active scene leads to.
  static std::string Redirect(const std::string& to);
  // A parent's extra minutes for today.
  static void Extend(int minutes = EXTRA_MINUTES);

 protected:
  void OnCreate() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  double sinceCheck_ = 0;
};

}  // namespace KivUtils::Interface
