#pragma once
#include "common/MultiDimensionalArray.h"
#include "interface/InterfaceAction.h"

namespace KivUtils::Interface {

// The actions of one chapter, in play order, as set up in the product configuration.
class CapitolList : public Common::MultiDimensionalArray<InterfaceAction> {
 public:
  static void Describe(Engine::Fields<CapitolList>& f) { f.Inherit<Common::MultiDimensionalArray<InterfaceAction>>(); }
};

}  // namespace KivUtils::Interface
