#pragma once
#include <string>
#include <vector>

// Which game the child chose on the main interface: its introduction line ("c" + chapter + "i" +
// game) and its scene. Lives for the whole run, so "Outro" can start the same game again.
class GameSettings {
 public:
  static inline std::string Intro = "c1i1";
  static inline std::string Game = "cap1game1";

  // Makes the game scene "capXgameY" the chosen one, as its menu button does (its introduction is
  // "cXiY"); false, and nothing changed, for a name without a chapter and a game number.
  static bool Choose(const std::string& scene);
  // The first two runs of decimal digits of Intro ("c2i3" gives 2, 3); fewer when there are not two.
  static std::vector<int> ParseIntro();
  // The first two runs of decimal digits of value; a run too long for an int ends the search.
  static std::vector<int> GetIntsFromString(const std::string& value);
};
