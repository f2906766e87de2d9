#pragma once
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "interface/virtual_revista/ClickablePageArea.h"

namespace KivUtils::Interface {

// Reads a spread's area metadata and makes its touch areas.
template <typename CollectionType, typename AreaType>
class GenericAreaManager : public Engine::Component {
 public:
  virtual std::optional<CollectionType> LoadPageMetadata(int pageNumber) = 0;
  virtual void Clear() = 0;
  virtual std::vector<ClickablePageArea*> CreatePageAreas(const CollectionType& collection) = 0;
  virtual ClickablePageArea* CreatePageArea(const AreaType& area) = 0;
};

}  // namespace KivUtils::Interface
