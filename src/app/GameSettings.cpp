/*
 * Turns scene names into chapter and game numbers and keeps the chosen pair as Intro and Game.
 */
#include "app/GameSettings.h"

#include <charconv>

std::vector<int> GameSettings::ParseIntro() { return GetIntsFromString(Intro); }

bool GameSettings::Choose(const std::string& scene) {
  const std::vector<int> xy = GetIntsFromString(scene);
  // Both checks come before any assignment, so a refused name leaves the earlier choice whole.
  if (scene.rfind("cap", 0) != 0 || xy.size() < 2) return false;
  Intro = "c" + std::to_string(xy[0]) + "i" + std::to_string(xy[1]);
  Game = scene;
  return true;
}

std::vector<int> GameSettings::GetIntsFromString(const std::string& value) {
  std::vector<int> result;
  const char* p = value.data();
  const char* end = p + value.size();
  while (p < end && result.size() < 2) {
    if (*p < '0' || *p > '9') {
      ++p;
      continue;
    }
    const char* runEnd = p;
    while (runEnd < end && *runEnd >= '0' && *runEnd <= '9') ++runEnd;
    int n = 0;
    // Numbers already found are kept: "cap5game99999999999" gives only 5, which Choose then
    // refuses.
    if (std::from_chars(p, runEnd, n).ec != std::errc{}) break;
    result.push_back(n);
    p = runEnd;
  }
  return result;
}
