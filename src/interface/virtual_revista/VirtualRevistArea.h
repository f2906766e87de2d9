#pragma once
#include <optional>
#include <string>
#include <vector>

#include "interface/virtual_revista/IAreaDefinition.h"

namespace KivUtils::Interface {

// One touch area of a spread: its rectangle and its picture name ("7_2").
class VirtualRevistArea : public IAreaDefinition {
 public:
  VirtualRevistArea(AreaRect rect, std::string metadata) : rect_(rect), metadata_(std::move(metadata)) {}
  const AreaRect& Rect() const override { return rect_; }
  const std::string& Metadata() const { return metadata_; }

 private:
  AreaRect rect_;
  std::string metadata_;
};

// The areas of a spread, as its metadata file lists them.
class VirtualRevistAreas : public IMetadataCollection<VirtualRevistArea> {
 public:
  explicit VirtualRevistAreas(std::vector<VirtualRevistArea> areas) : areas_(std::move(areas)) {}
  const std::vector<VirtualRevistArea>& Areas() const override { return areas_; }

  // Reads a metadata file ({"Areas": [{"Rect": {...}, "Metadata": "2_1"}, ...]}); nothing when
  // the text is not such an object. An area without a usable rectangle or name is left out with
  // a warning naming its place in the list.
  static std::optional<VirtualRevistAreas> FromJson(const std::string& text, const std::string& source);

 private:
  std::vector<VirtualRevistArea> areas_;
};

}  // namespace KivUtils::Interface
