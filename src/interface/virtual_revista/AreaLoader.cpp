/*
 * Ties the magazine reader to its touch areas. On each page change the area manager reads the
 * spread's metadata and builds the areas, and this loader subscribes to their hover, exit and
 * click events. Hovering shows a small preview; a click opens the detail picture and locks the
 * areas until the reader reports the detail view closed. Pictures come from the reader's atlas,
 * from its loaded detail pictures or from the resources, and only the last kind is released here.
 */
#include "interface/virtual_revista/AreaLoader.h"

#include "common/StringUtils.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "interface/navigation/Navigator.h"

KIV_COMPONENT(KivUtils::Interface::AreaLoader);

namespace KivUtils::Interface {

void AreaLoader::OnStart() {
  VirtualRevista* r = revista.Get();
  if (!r) {
    Engine::Log::Error("[AreaLoader]No magazine reader set: the spreads get no touch areas");
    return;
  }
  previewHolder = r->previewFrame;
  previewRenderer = r->previewImage;
  detailedHolder = r->detailViewHolder;
  detailedRenderer = r->detailView;
  // What gets switched on and off is the field's parent object, so everything under that parent
  // goes with the number.
  pageNumberField = nullptr;
  if (auto* field = r->pageNumberField.Get())
    if (auto* parent = field->transform().Parent()) pageNumberField = &parent->Object();
  Engine::Handle<AreaLoader> self(this);
  r->PageChanged.Subscribe(self, &AreaLoader::OnPageChanged);
  r->DetailedViewEnabled.Subscribe(self, &AreaLoader::OnDetailedViewToggled);
  // A spread the reader showed before this start still gets its areas.
  if (r->ShownDefinitionIndex() >= 0) LoadPageAreas();
}

void AreaLoader::OnDestroyed() {
  if (VirtualRevista* r = revista.Get()) {
    r->PageChanged.UnsubscribeAll(this);
    r->DetailedViewEnabled.UnsubscribeAll(this);
  }
}

void AreaLoader::OnPageChanged(int) { LoadPageAreas(); }

void AreaLoader::LoadPageAreas() {
  VirtualRevista* r = revista.Get();
  DefaultAreaManager* m = areaManager.Get();
  if (!r || !m) return;
  const int page = r->CurrentPageNumber();
  // By the time this returns, the manager has already destroyed the previous spread's area
  // objects, whether or not metadata was found. Both paths below therefore clear this loader's own
  // state too.
  auto data = m->LoadPageMetadata(page);
  if (!data) {
    ClearExistingAreas();
    Engine::Log::Warning("No metadata found for page " + std::to_string(page));
    return;
  }
  CreatePageAreas(*data);
}

// Lets go of the subscriptions, handles and pictures of the last spread. Destroying the area
// objects is left to the manager's Clear.
void AreaLoader::ClearExistingAreas() {
  Engine::Handle<AreaLoader> self(this);
  for (auto& a : pageAreas) {
    if (auto* area = a.Get()) {
      area->OnAreaClick.Unsubscribe(self, &AreaLoader::HandleAreaClick);
      area->OnAreaOver.Unsubscribe(self, &AreaLoader::HandleAreaHover);
      area->OnAreaExit.Unsubscribe(self, &AreaLoader::HandleAreaExit);
    }
  }
  pageAreas.clear();
  // Pictures taken from the atlas or the reader are not in this list, since they are not this
  // loader's to release.
  for (const auto& p : loadedPaths_) Engine::Resources::Unload<Engine::Sprite>(p);
  loadedPaths_.clear();
  reportedMissing_.clear();
  if (auto* holder = previewHolder.Get()) holder->SetActive(false);
}

void AreaLoader::CreatePageAreas(const VirtualRevistAreas& data) {
  ClearExistingAreas();
  DefaultAreaManager* m = areaManager.Get();
  if (!m) return;
  Engine::Handle<AreaLoader> self(this);
  for (ClickablePageArea* area : m->CreatePageAreas(data)) {
    area->OnAreaClick.Subscribe(self, &AreaLoader::HandleAreaClick);
    area->OnAreaOver.Subscribe(self, &AreaLoader::HandleAreaHover);
    area->OnAreaExit.Subscribe(self, &AreaLoader::HandleAreaExit);
    pageAreas.emplace_back(area);
  }
}

void AreaLoader::UnlockAreaEvents() {
  for (auto& a : pageAreas)
    if (auto* area = a.Get()) area->CaptureEvents = true;
}

// Only the scene name is lowered: scene "Issue" and area "Tree" give "issue/Tree".
std::string AreaLoader::picturePath(const std::string& metadata) const {
  return Common::StringUtils::ToLower(Navigator::getInstance()->currentScene()) + "/" + metadata;
}

std::shared_ptr<Engine::Sprite> AreaLoader::GetSprite(const std::string& metadata) {
  VirtualRevista* r = revista.Get();
  // In atlas mode the bare area name is the key, and a missing atlas or picture does not fall back
  // to the resources.
  if (r && r->useAtlas) return r->spriteAtlas ? r->spriteAtlas->GetSprite(metadata) : nullptr;
  const std::string path = picturePath(metadata);
  // The reader may hold it already as one of the spread's detail pictures.
  if (r)
    if (auto s = r->CurrentDetailSprite(path)) return s;
  auto s = Engine::Resources::Load<Engine::Sprite>(path);
  if (s) loadedPaths_.push_back(path);
  return s;
}

void AreaLoader::HandleAreaHover(const std::string& metadata) {
  auto* holder = previewHolder.Get();
  // An open detail view allows no preview over it.
  if (auto* detail = detailedHolder.Get(); detail && detail->ActiveSelf()) {
    if (holder) holder->SetActive(false);
    return;
  }
  auto sprite = GetSprite(metadata);
  if (!sprite) {
    // Hover and click share this set, so a missing picture is logged once per spread however often
    // the pointer crosses the area.
    if (reportedMissing_.insert(metadata).second)
      Engine::Log::Error("[AreaLoader]No picture for area " + metadata + " (\"" + picturePath(metadata) + "\")");
    if (holder) holder->SetActive(false);
    return;
  }
  if (auto* pr = previewRenderer.Get()) pr->sprite = sprite;
  if (holder) holder->SetActive(true);
}

void AreaLoader::HandleAreaExit() {
  if (auto* holder = previewHolder.Get()) holder->SetActive(false);
}

void AreaLoader::HandleAreaClick(const std::string& metadata) {
  VirtualRevista* r = revista.Get();
  if (auto* detail = detailedHolder.Get(); detail && detail->ActiveSelf()) return;
  auto sprite = GetSprite(metadata);
  if (!sprite) {
    // An empty detail view would be a blank panel: the area stays as it is.
    if (reportedMissing_.insert(metadata).second)
      Engine::Log::Error("[AreaLoader]No picture for area " + metadata + " (\"" + picturePath(metadata) + "\")");
    return;
  }
  for (auto& a : pageAreas) {
    if (auto* area = a.Get()) {
      // A locked area ignores the pointer leaving it as well, so its tint has to be removed here
      // or it would stay under the detail picture.
      area->CaptureEvents = false;
      area->ShowOverlay(false);
    }
  }
  if (auto* field = pageNumberField.Get()) field->SetActive(false);
  if (auto* holder = previewHolder.Get()) holder->SetActive(false);
  if (auto* close = gameCloseButton.Get()) close->SetActive(false);
  // The reader's own detail state: no turning under the open picture, its back button closes it.
  if (r) r->ShowDetail(sprite);
  else if (auto* detail = detailedHolder.Get()) {
    if (auto* dr = detailedRenderer.Get()) dr->sprite = sprite;
    detail->SetActive(true);
  }
}

// Closing undoes what HandleAreaClick did: the close button and page number return and the areas
// listen again. The preview stays hidden until the next hover. Opening only hides the close
// button, as the hover and click handlers test for the open view themselves.
void AreaLoader::OnDetailedViewToggled(bool isActive) {
  if (auto* close = gameCloseButton.Get()) close->SetActive(!isActive);
  if (!isActive) {
    if (auto* field = pageNumberField.Get()) field->SetActive(true);
    UnlockAreaEvents();
  }
}

}  // namespace KivUtils::Interface
