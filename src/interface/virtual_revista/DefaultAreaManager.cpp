/*
 * Reads a spread's area metadata from its text resource and creates a scene object for each area.
 * LoadPageMetadata removes the previous areas first, then CreatePageAreas builds new ones and
 * keeps handles to them for the next Clear.
 */
#include "interface/virtual_revista/DefaultAreaManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/TextAsset.h"

KIV_COMPONENT(KivUtils::Interface::DefaultAreaManager);

namespace KivUtils::Interface {

std::optional<VirtualRevistAreas> DefaultAreaManager::LoadPageMetadata(int pageNumber) {
  // Both pages of a spread share the file of the even, left one: 6 and 7 both give 6.
  pageNumber &= ~1;
  Engine::Log::Info("[DefaultAreaManager]Loading metadata from page " + std::to_string(pageNumber) + "!");
  // Done before the lookup, so a spread without a file does not keep the areas of the last one.
  Clear();
  const std::string path = JsonPath + "/Page" + std::to_string(pageNumber);
  auto text = Engine::Resources::Load<Engine::TextAsset>(path);
  if (!text) {
    Engine::Log::Info("[DefaultAreaManager]" + path + ".json not exits!");
    return std::nullopt;
  }
  auto areas = VirtualRevistAreas::FromJson(text->Text(), path + ".json");
  // Each spread's file is read once per visit: the cache would keep every file of the magazine.
  Engine::Resources::Unload<Engine::TextAsset>(path);
  if (!areas) {
    Engine::Log::Error("[DefaultAreaManager]Could not load metadata from page " + std::to_string(pageNumber));
    return std::nullopt;
  }
  return areas;
}

void DefaultAreaManager::Clear() {
  // Destroys the whole object, not just the component; areas already gone are skipped.
  for (auto& a : _pageAreas)
    if (auto* area = a.Get()) Engine::Destroy(&area->Object());
  _pageAreas.clear();
}

std::vector<ClickablePageArea*> DefaultAreaManager::CreatePageAreas(const VirtualRevistAreas& collection) {
  std::vector<ClickablePageArea*> out;
  for (const auto& area : collection.Areas()) out.push_back(CreatePageArea(area));
  return out;
}

ClickablePageArea* DefaultAreaManager::CreatePageArea(const VirtualRevistArea& area) {
  auto* object = Engine::World::Create("ClickableArea_" + area.Metadata());
  auto* clickable = object->Add<ClickablePageArea>();
  clickable->InitArea(area.Rect(), area.Metadata());
  _pageAreas.emplace_back(clickable);
  return clickable;
}

}  // namespace KivUtils::Interface
