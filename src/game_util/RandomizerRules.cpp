/*
 * Keeps a list of used numbers and a count of free ones in step, so the count stays the range size
 * minus the list length.
 */
#include "game_util/RandomizerRules.h"

#include <algorithm>

namespace KivUtils::GameUtil::RandomizerRules {

DefaultRandomRule::DefaultRandomRule(int min, int max) : nrLeft(max - min + 1), initialNrLeft(max - min + 1) {}

bool DefaultRandomRule::IsBlocked(int arg) { return std::find(asked.begin(), asked.end(), arg) != asked.end(); }

void DefaultRandomRule::addBlock(int arg) {
  // Blocking a number twice must not lower nrLeft twice.
  if (IsBlocked(arg)) return;
  asked.push_back(arg);
  lastBlock = arg;
  --nrLeft;
}

void DefaultRandomRule::removeBlock(int arg) {
  auto it = std::find(asked.begin(), asked.end(), arg);
  if (it == asked.end()) return;
  asked.erase(it);
  ++nrLeft;
}

void DefaultRandomRule::Reset() {
  asked = {};
  nrLeft = initialNrLeft;
}

SemiRandom::SemiRandom(int min_, int) : min(min_) {}

}  // namespace KivUtils::GameUtil::RandomizerRules
