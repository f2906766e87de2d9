/*
 * Declares the area manager that finds a spread's touch areas by page number and owns the list of
 * those it created.
 */
#pragma once
#include <string>
#include <vector>

#include "interface/virtual_revista/GenericAreaManager.h"
#include "interface/virtual_revista/VirtualRevistArea.h"

namespace KivUtils::Interface {

// Areas from the text resources JsonPath + "/Page" + left page number (".json").
class DefaultAreaManager : public GenericAreaManager<VirtualRevistAreas, VirtualRevistArea> {
 public:
  // Written without a closing slash: "mag" and page 7 lead to "mag/Page6".
  std::string JsonPath;

  static void Describe(Engine::Fields<DefaultAreaManager>& f) { f("JsonPath", &DefaultAreaManager::JsonPath); }

  // Clears the current areas even when it returns nothing.
  std::optional<VirtualRevistAreas> LoadPageMetadata(int pageNumber) override;
  void Clear() override;
  // Adds to the areas already there, so Clear or LoadPageMetadata comes first.
  std::vector<ClickablePageArea*> CreatePageAreas(const VirtualRevistAreas& collection) override;
  ClickablePageArea* CreatePageArea(const VirtualRevistArea& area) override;
  const std::vector<Engine::Handle<ClickablePageArea>>& PageAreas() const { return _pageAreas; }

 private:
  std::vector<Engine::Handle<ClickablePageArea>> _pageAreas;
};

}  // namespace KivUtils::Interface
