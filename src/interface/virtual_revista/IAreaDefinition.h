#pragma once
#include <vector>

#include "interface/virtual_revista/AreaRect.h"

namespace KivUtils::Interface {

// A touch area: where it lies.
class IAreaDefinition {
 public:
  virtual ~IAreaDefinition() = default;
  virtual const AreaRect& Rect() const = 0;
};

// The areas of one spread.
template <typename T>
class IMetadataCollection {
 public:
  virtual ~IMetadataCollection() = default;
  virtual const std::vector<T>& Areas() const = 0;
};

}  // namespace KivUtils::Interface
