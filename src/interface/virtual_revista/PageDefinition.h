#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Fields.h"
#include "engine/scene/TextAsset.h"

namespace Engine {
class AsyncRead;
}

namespace KivUtils::Interface {

// One spread (or a single page) of the magazine: its printed page numbers, left first, and its
// pictures while it is inside the reader's cache window.
class PageDefinition {
 public:
  std::vector<int> pageNumbers;
  std::shared_ptr<Engine::Sprite> page;
  std::vector<std::shared_ptr<Engine::Sprite>> detailSprites;
  std::shared_ptr<Engine::TextAsset> rawPage;
  std::vector<std::shared_ptr<Engine::TextAsset>> rawDetails;
  bool isActiveInCache = false;

  static void Describe(Engine::Fields<PageDefinition>& f) {
    f("pageNumbers", &PageDefinition::pageNumbers)("page", &PageDefinition::page)(
        "detailSprites", &PageDefinition::detailSprites)("rawPage", &PageDefinition::rawPage)(
        "rawDetails", &PageDefinition::rawDetails)("isActiveInCache", &PageDefinition::isActiveInCache);
  }

  // The page numbers joined with "-" ("2-3", or "1" for a single page): the picture's name.
  std::string ToString() const;
  bool Contains(int pageNr) const;

  // Reads under way for this spread's pictures (empty when none); a read that ends after the
  // spread left the cache window is dropped.
  std::shared_ptr<Engine::AsyncRead> pageLoad;
  std::vector<std::shared_ptr<Engine::AsyncRead>> detailLoads;
  // Resource paths of detailSprites, for finding a detail picture by its path.
  std::vector<std::string> detailPaths;
  bool pageMissing = false;  // its picture could not be loaded
};

}  // namespace KivUtils::Interface
