/*
 * Makes the default star mapping on first use, and again after ResetScoreGeter, so GetScore needs
 * no setup.
 */
#include "interface/scoring/StarsScoreHelper.h"

#include "interface/scoring/DefaultStarsScoreGeter.h"

namespace KivUtils::Interface {

std::shared_ptr<IStarsScoreGeter> StarsScoreHelper::iGeter() {
  if (!_iGeter) _iGeter = std::make_shared<DefaultStarsScoreGeter>();
  return _iGeter;
}

}  // namespace KivUtils::Interface
