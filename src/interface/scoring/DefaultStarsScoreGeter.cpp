/*
 * Tests rising upper bounds in turn, so a negative score gives 0 and one above 100 gives 100.
 */
#include "interface/scoring/DefaultStarsScoreGeter.h"

namespace KivUtils::Interface {

int DefaultStarsScoreGeter::GetScore(int originalScore) {
  if (originalScore <= 16) return 0;
  if (originalScore <= 49) return 50;
  if (originalScore <= 82) return 75;
  return 100;
}

}  // namespace KivUtils::Interface
