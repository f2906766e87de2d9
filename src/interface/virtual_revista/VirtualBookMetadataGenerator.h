#pragma once
#include <string>
#include <vector>

#include "interface/virtual_revista/DrawnArea.h"

namespace KivUtils::Interface {

// Names the areas drawn in the authoring scene.
class AbstractMetadataGenerator {
 public:
  virtual ~AbstractMetadataGenerator() = default;
  virtual std::string Generate(const DrawnArea& area, int leftPageNumber, int indexOnPage) = 0;
  virtual void Reset() = 0;
};

// Turns drawn areas into the object written as a metadata file.
class AbstractDataSerializer {
 public:
  virtual ~AbstractDataSerializer() = default;
  virtual std::string GetData(const std::vector<const DrawnArea*>& drawnAreas) = 0;
};

// The magazine rule: page number (the right page when the area lies right of the middle), an
// underscore and the area's 1-based index on that page, so "7_2" for the second area on page 7.
class VirtualBookMetadataGenerator : public AbstractMetadataGenerator {
 public:
  std::string Generate(const DrawnArea& area, int leftPageNumber, int indexOnPage) override {
    return Name(area.Side(), leftPageNumber, indexOnPage);
  }
  void Reset() override {}
  static std::string Name(DrawAreaSide side, int leftPageNumber, int indexOnPage) {
    const int page = side == DrawAreaSide::Right ? leftPageNumber + 1 : leftPageNumber;
    return std::to_string(page) + "_" + std::to_string(indexOnPage + 1);
  }
};

}  // namespace KivUtils::Interface
