#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/events/Event.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Controls.h"
#include "events/MouseEventType.h"
#include "interface/virtual_revista/ContentButton.h"
#include "interface/virtual_revista/ImageType.h"
#include "interface/virtual_revista/PageDefinition.h"

namespace KivUtils::Interface {

// The magazine reader: shows one spread at a time, turns spreads, takes a typed page number,
// jumps between chapters, opens a contents panel, previews and opens the detail pictures of up to
// four page regions. Only the current spread and neighboringPagesToCache spreads on each side
// hold their pictures; spread pictures are read and decoded off the main thread, and a spread
// is shown once its picture is ready.
class VirtualRevista : public Engine::Component {
 public:
  bool useAtlas = false;
  ImageType imageType = ImageType::JPG;
  std::shared_ptr<Engine::SpriteAtlas> spriteAtlas;
  std::vector<Engine::Handle<Engine::SceneObject>> pageColliders;
  Engine::Handle<Engine::SpriteRenderer> doublePageRenderer;
  Engine::Handle<Engine::SpriteRenderer> previewImage;
  bool autoLoad = true;
  int neighboringPagesToCache = 2;
  std::vector<PageDefinition> pages;
  Engine::Handle<Engine::UiTextField> pageNumberField;
  std::vector<Engine::Handle<Engine::SceneObject>> nextBtn;
  std::vector<Engine::Handle<Engine::SceneObject>> prevBtn;
  std::vector<Engine::Handle<Engine::SceneObject>> nextChapterBtns;
  std::vector<Engine::Handle<Engine::SceneObject>> prevChapterBtns;
  Engine::Handle<Engine::SceneObject> previewFrame;
  bool canNavigate = true;
  bool hasContent = true;
  std::vector<int> chapterPageNumbers;
  Engine::Handle<Engine::SceneObject> content;
  std::vector<Engine::Handle<ContentButton>> contentButtons;
  Engine::Handle<Engine::UiButton> contentCloseButton;
  Engine::Handle<Engine::SceneObject> contentOpenButton;
  Engine::Handle<Engine::SceneObject> detailViewHolder;
  Engine::Handle<Engine::SpriteRenderer> detailView;
  Engine::Handle<Engine::SceneObject> detailViewBackButton;
  std::string doubleLocationInResources;
  std::string detailLocationInResources;

  Engine::Event<int> PageChanged;
  Engine::Event<bool> DetailedViewEnabled;
  Engine::Event<bool> ContentHandler;
  bool isInitialized = false;
  Engine::Event<> Initialized;
  bool blockPreview = false;
  int currentDefinitionIndex = 0;
  int minPageNumber = 0;
  int maxPageNumber = 0;
  std::array<bool, 4> isOver{};

  static void Describe(Engine::Fields<VirtualRevista>& f) {
    f("useAtlas", &VirtualRevista::useAtlas)("imageType", &VirtualRevista::imageType)(
        "spriteAtlas", &VirtualRevista::spriteAtlas)("pageColliders", &VirtualRevista::pageColliders)(
        "doublePageRenderer", &VirtualRevista::doublePageRenderer)("previewImage", &VirtualRevista::previewImage)(
        "autoLoad", &VirtualRevista::autoLoad)("neighboringPagesToCache", &VirtualRevista::neighboringPagesToCache)(
        "pages", &VirtualRevista::pages)("pageNumberField", &VirtualRevista::pageNumberField)(
        "nextBtn", &VirtualRevista::nextBtn)("prevBtn", &VirtualRevista::prevBtn)(
        "nextChapterBtns", &VirtualRevista::nextChapterBtns)("prevChapterBtns", &VirtualRevista::prevChapterBtns)(
        "previewFrame", &VirtualRevista::previewFrame)("canNavigate", &VirtualRevista::canNavigate)(
        "hasContent", &VirtualRevista::hasContent)("chapterPageNumbers", &VirtualRevista::chapterPageNumbers)(
        "content", &VirtualRevista::content)("contentButtons", &VirtualRevista::contentButtons)(
        "contentCloseButton", &VirtualRevista::contentCloseButton)(
        "contentOpenButton", &VirtualRevista::contentOpenButton)("detailViewHolder", &VirtualRevista::detailViewHolder)(
        "detailView", &VirtualRevista::detailView)("detailViewBackButton", &VirtualRevista::detailViewBackButton)(
        "doubleLocationInResources", &VirtualRevista::doubleLocationInResources)(
        "detailLocationInResources", &VirtualRevista::detailLocationInResources);
  }

  int CurrentPageNumber();
  bool BlockPreview() const { return blockPreview; }
  void BlockPreview(bool block);

  bool LoadPage(int pageNr);
  void GoNext();
  void GoPrev();
  void GoChapter(int direction);
  void OpenContent(Engine::SceneObject* target, Events::MouseEventType type);
  void CloseContent();
  void InputFieldEndEdit(const std::string& value);
  void LoadContentPage(int pageNr);
  void ShowCurrentDef();

  void DoCache();
  std::shared_ptr<Engine::Sprite> LoadSprite(const std::string& basePath, const std::string& name);
  void UnloadSprite(const std::shared_ptr<Engine::Sprite>& sprite);
  void LoadDetais(PageDefinition& definition);

  // Opens the detail view on a picture: turning stops and hovering rests until it is closed.
  void ShowDetail(const std::shared_ptr<Engine::Sprite>& sprite);
  void UpdatePreview();
  void HandleMouseEvent(Engine::SceneObject* target, Events::MouseEventType type);
  void DoCloseDetails(Engine::SceneObject* target, Events::MouseEventType type);
  void DoNextClick(Engine::SceneObject* target, Events::MouseEventType type);
  void DoPrevClick(Engine::SceneObject* target, Events::MouseEventType type);
  void DoNextChapterClick(Engine::SceneObject* target, Events::MouseEventType type);
  void DoPrevChapterClick(Engine::SceneObject* target, Events::MouseEventType type);

  // Subscribing after start-up calls the handler at once.
  Engine::SubscriptionId SubscribeInitialized(std::function<void()> handler);

  // The normalised form of a page number: even, within minPageNumber … maxPageNumber.
  int NormalisePageNumber(int n) const;
  // The index of the spread on screen now (-1 before the first is shown); it trails
  // currentDefinitionIndex while the current spread's picture is still being read.
  int ShownDefinitionIndex() const { return shownIndex_; }
  // Whether any picture read of the cache window is still under way.
  bool IsLoading() const;
  // A detail picture of the current spread by its resource path, if it is loaded.
  std::shared_ptr<Engine::Sprite> CurrentDetailSprite(const std::string& resourcePath) const;

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  void setField(const std::string& text);
  std::string fieldText() const;
  void loadPageAsync(int index);
  void loadDetailAsync(int index, std::size_t slot, const std::string& name);
  void pictureArrived(int index);
  Engine::Routine unblockAtFrameEnd();
  bool detailOpen() const;
  void wire(Engine::SceneObject* object, void (VirtualRevista::*handler)(Engine::SceneObject*, Events::MouseEventType));

  int shownIndex_ = -1;
  int pendingPageNr_ = -1;  // the page to announce once the current spread is on screen
};

}  // namespace KivUtils::Interface
