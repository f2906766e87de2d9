#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Fields.h"
#include "interface/virtual_revista/DefaultAreaManager.h"
#include "interface/virtual_revista/VirtualRevista.h"

namespace KivUtils::Interface {

// Puts the touch areas of each spread shown by the reader over it and shows their preview and
// detail pictures, found by area name under the scene's own folder.
class AreaLoader : public Engine::Component {
 public:
  Engine::Handle<VirtualRevista> revista;
  Engine::Handle<DefaultAreaManager> areaManager;
  Engine::Handle<Engine::SceneObject> gameCloseButton;

  Engine::Handle<Engine::SceneObject> previewHolder;
  Engine::Handle<Engine::SpriteRenderer> previewRenderer;
  Engine::Handle<Engine::SceneObject> detailedHolder;
  Engine::Handle<Engine::SpriteRenderer> detailedRenderer;
  Engine::Handle<Engine::SceneObject> pageNumberField;
  std::vector<Engine::Handle<ClickablePageArea>> pageAreas;

  static void Describe(Engine::Fields<AreaLoader>& f) {
    f("revista", &AreaLoader::revista)("areaManager", &AreaLoader::areaManager)(
        "gameCloseButton", &AreaLoader::gameCloseButton);
  }

  void LoadPageAreas();
  void CreatePageAreas(const VirtualRevistAreas& data);
  void ClearExistingAreas();
  void UnlockAreaEvents();
  std::shared_ptr<Engine::Sprite> GetSprite(const std::string& metadata);

  void OnPageChanged(int page);
  void OnDetailedViewToggled(bool isActive);
  void HandleAreaHover(const std::string& metadata);
  void HandleAreaClick(const std::string& metadata);
  void HandleAreaExit();

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  std::string picturePath(const std::string& metadata) const;
  std::vector<std::string> loadedPaths_;   // pictures this loader read itself, let go at each page
  std::set<std::string> reportedMissing_;  // area pictures already reported missing on this spread
};

}  // namespace KivUtils::Interface
