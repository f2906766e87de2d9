/*
 * Runs the magazine reader: finds the spread for a page number, gets its pictures and opens a
 * detail picture on a click. The page number field holds the current page as text, and GoNext and
 * GoPrev count from it. LoadPage picks the spread, DoCache starts reads and drops what is no
 * longer needed, and ShowCurrentDef puts the spread on screen. If its picture is still being read,
 * the read's callback finishes the turn through pictureArrived. canNavigate and blockPreview hold
 * back page turns and region events while a detail picture or the contents are open.
 */
#include "interface/virtual_revista/VirtualRevista.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "events/MouseEventProccessor.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(KivUtils::Interface::VirtualRevista);

namespace KivUtils::Interface {

using Events::MouseEventType;

namespace {
// Whole text as a decimal integer (a sign allowed); nothing for anything else.
std::optional<int> parseInt(const std::string& text) {
  // Blanks around the number are allowed, so " 12 " gives 12; text of blanks alone gives nothing.
  std::size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::nullopt;
  std::size_t e = text.find_last_not_of(" \t\r\n") + 1;
  const char* first = text.data() + b;
  const char* last = text.data() + e;
  // from_chars takes a minus sign but no plus, so the plus is stepped over here.
  if (*first == '+') ++first;
  long long v = 0;
  auto [ptr, ec] = std::from_chars(first, last, v);
  if (ec == std::errc::result_out_of_range) {
    // Digits beyond any page: as large (or small) as an int goes, so it clamps to the last page.
    bool digits = std::all_of(*first == '-' ? first + 1 : first, last, [](char c) { return c >= '0' && c <= '9'; });
    // from_chars also reports a range error when other characters follow the digits, so the rest
    // of the text is checked before it counts as a number.
    if (!digits) return std::nullopt;
    return *first == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  }
  // The number must reach the end of the text: "12a" stops at the "a" and gives nothing.
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

// Subscribes one of this class's handlers to an object's mouse events, adding the event component
// when it is not there. A null object is skipped, so callers can pass unset scene references.
void VirtualRevista::wire(Engine::SceneObject* object,
                          void (VirtualRevista::*handler)(Engine::SceneObject*, MouseEventType)) {
  if (!object) return;
  object->GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<VirtualRevista>(this), handler);
}

void VirtualRevista::OnStart() {
  if (auto* frame = previewFrame.Get()) frame->SetActive(false);
  // The code below takes the first page number of the first spread, so an empty magazine stops
  // here, before anything is wired and before Initialized is raised.
  if (pages.empty() || pages.front().pageNumbers.empty()) {
    Engine::Log::Error("[VirtualRevista]The magazine has no pages!");
    return;
  }
  minPageNumber = pages.front().pageNumbers.front();
  for (auto& region : pageColliders) wire(region.Get(), &VirtualRevista::HandleMouseEvent);
  Engine::Handle<VirtualRevista> self(this);
  if (hasContent) {
    for (auto& entry : contentButtons) {
      // The lambdas hold handles and test them when called, so a click that comes after the reader
      // or the button is gone does nothing.
      ContentButton* c = entry.Get();
      if (!c) continue;
      if (auto* b = c->Get<Engine::UiButton>()) {
        Engine::Handle<ContentButton> ch(c);
        b->onClick.Subscribe([self, ch] {
          if (self && ch) self->LoadPage(ch->chapterPageIndex);
        });
      }
    }
    wire(contentOpenButton.Get(), &VirtualRevista::OpenContent);
    if (auto* close = contentCloseButton.Get()) close->onClick.Subscribe([self] {
      if (self) self->CloseContent();
    });
  }
  if (auto* field = pageNumberField.Get())
    field->onEndEdit.Subscribe([self](const std::string& text) {
      if (self) self->InputFieldEndEdit(text);
    });
  setField(std::to_string(minPageNumber));
  Events::MouseEventProccessor::Instance()->captureMouseMouveEvents = true;
  // The left page of the last spread: 30 when it is "30-31". NormalisePageNumber clamps to this.
  maxPageNumber = pages.back().pageNumbers.back() - 1;
  if (autoLoad) LoadPage(pages.front().pageNumbers.front());
  // Next and previous buttons are paired by index, and the kind of the next button decides for
  // both: a UiButton is wired by onClick, anything else by mouse events. A previous button without
  // a partner in nextBtn is not wired.
  for (std::size_t i = 0; i < nextBtn.size(); ++i) {
    Engine::SceneObject* next = nextBtn[i].Get();
    Engine::SceneObject* prev = i < prevBtn.size() ? prevBtn[i].Get() : nullptr;
    if (next && next->Get<Engine::UiButton>()) {
      next->Get<Engine::UiButton>()->onClick.Subscribe([self] {
        if (self) self->GoNext();
      });
      if (prev && prev->Get<Engine::UiButton>())
        prev->Get<Engine::UiButton>()->onClick.Subscribe([self] {
          if (self) self->GoPrev();
        });
    } else {
      wire(next, &VirtualRevista::DoNextClick);
      wire(prev, &VirtualRevista::DoPrevClick);
    }
  }
  wire(detailViewBackButton.Get(), &VirtualRevista::DoCloseDetails);

  // Chapter navigation.
  if (!chapterPageNumbers.empty() && !nextChapterBtns.empty()) {
    // Paired in the same way as the page buttons above.
    for (std::size_t i = 0; i < nextChapterBtns.size(); ++i) {
      Engine::SceneObject* next = nextChapterBtns[i].Get();
      Engine::SceneObject* prev = i < prevChapterBtns.size() ? prevChapterBtns[i].Get() : nullptr;
      if (next && next->Get<Engine::UiButton>()) {
        next->Get<Engine::UiButton>()->onClick.Subscribe([self] {
          if (self) self->GoChapter(1);
        });
        if (prev && prev->Get<Engine::UiButton>())
          prev->Get<Engine::UiButton>()->onClick.Subscribe([self] {
            if (self) self->GoChapter(-1);
          });
      } else {
        wire(next, &VirtualRevista::DoNextChapterClick);
        wire(prev, &VirtualRevista::DoPrevChapterClick);
      }
    }
  } else {
    // Without chapters, or without next-chapter buttons, the chapter buttons in both lists are
    // hidden.
    for (auto* list : {&nextChapterBtns, &prevChapterBtns})
      for (auto& b : *list)
        if (b) b->SetActive(false);
  }
  Initialized.Raise();
  isInitialized = true;
}

void VirtualRevista::OnDestroyed() {
  // Reads still under way end into nothing: their callbacks find no reader.
  for (auto& d : pages) {
    d.pageLoad.reset();
    d.detailLoads.clear();
  }
}

// A handler that comes after start-up is called at once and gets id 0, as nothing was subscribed
// for it.
Engine::SubscriptionId VirtualRevista::SubscribeInitialized(std::function<void()> handler) {
  if (isInitialized) {
    handler();
    return 0;
  }
  return Initialized.Subscribe(std::move(handler));
}

int VirtualRevista::NormalisePageNumber(int n) const {
  // Clearing the lowest bit gives the left page of a spread, so 7 becomes 6. This has to come
  // before the clamp: with a first page of 1, the input 1 becomes 0 and is then raised to 1 again.
  n &= ~1;
  if (n < minPageNumber) n = minPageNumber;
  if (n > maxPageNumber) n = maxPageNumber;
  return n;
}

void VirtualRevista::setField(const std::string& text) {
  // Set without notifying, so that a number written by the code is not taken for typed input.
  if (auto* f = pageNumberField.Get()) f->SetTextWithoutNotify(text);
}

std::string VirtualRevista::fieldText() const {
  auto* f = pageNumberField.Get();
  return f ? f->text : std::string();
}

// Reads the page from the field and also corrects the field: "7" is rewritten as "6". Text that is
// no number, a negative number or a missing field counts as 0, which ends up as the first page.
int VirtualRevista::CurrentPageNumber() {
  auto parsed = parseInt(fieldText());
  int n = NormalisePageNumber(parsed && *parsed >= 0 ? *parsed : 0);
  if (fieldText() != std::to_string(n)) setField(std::to_string(n));
  return n;
}

void VirtualRevista::BlockPreview(bool block) {
  if (block) {
    blockPreview = true;
    return;
  }
  // Blocking takes effect at once, but unblocking waits for the end of the frame, so region events
  // handled earlier in that frame are still ignored.
  StartRoutine(unblockAtFrameEnd());
}

Engine::Routine VirtualRevista::unblockAtFrameEnd() {
  co_await Engine::FrameEnd{};
  blockPreview = false;
}

// Goes to the spread that contains this page number, taken exactly as given. Returns false and
// leaves the spread and the field alone when no spread has it, though the contents are closed even
// then. True means that the turn has begun; the picture may still be on its way.
bool VirtualRevista::LoadPage(int pageNr) {
  Engine::Log::Info("Loading:" + std::to_string(pageNr));
  if (hasContent) CloseContent();
  auto it = std::find_if(pages.begin(), pages.end(), [pageNr](const PageDefinition& d) { return d.Contains(pageNr); });
  if (it == pages.end()) return false;
  setField(std::to_string(pageNr));
  currentDefinitionIndex = static_cast<int>(it - pages.begin());
  // Set before ShowCurrentDef, which raises PageChanged with it now or, after a read, later.
  pendingPageNr_ = pageNr;
  DoCache();
  ShowCurrentDef();
  return true;
}

void VirtualRevista::InputFieldEndEdit(const std::string& value) {
  auto parsed = parseInt(value);
  // Blank text leads to the first page without a warning.
  if (!parsed && value.find_first_not_of(" \t\r\n") != std::string::npos) {
    std::string shown = value.size() > 40 ? value.substr(0, 40) + "..." : value;
    Engine::Log::Warning("[VirtualRevista]Page number \"" + shown + "\" is not a number: showing the first page");
  }
  int n = NormalisePageNumber(parsed && *parsed >= 0 ? *parsed : 0);
  setField(std::to_string(n));
  LoadPage(n);
}

// Adds 2 to the field's number and lets InputFieldEndEdit bring it onto a spread: from 2 to 4, and
// from the single page 1 to 3, which becomes 2. Without a field there is no number to count from
// and nothing happens.
void VirtualRevista::GoNext() {
  if (!canNavigate) return;
  auto n = parseInt(fieldText());
  if (!n) return;
  // The sum is tested as long long, so a number near the int limit stays as it is and does not
  // overflow.
  setField(std::to_string(static_cast<long long>(*n) + 2 > std::numeric_limits<int>::max() ? *n : *n + 2));
  InputFieldEndEdit(fieldText());
}

void VirtualRevista::GoPrev() {
  if (!canNavigate) return;
  auto n = parseInt(fieldText());
  if (!n) return;
  // Stops at 0, which is then raised to the first page: from 2 back to 0 and so to page 1.
  setField(std::to_string(static_cast<long long>(*n) - 2 < 0 ? 0 : *n - 2));
  InputFieldEndEdit(fieldText());
}

// Picks the chapter nearest to the current page in the given direction, so chapterPageNumbers need
// not be sorted. With chapters 20, 2 and 10 and page 10 showing, 1 leads to 20 and -1 to 2. Past
// the first or last chapter nothing happens.
void VirtualRevista::GoChapter(int direction) {
  if (direction != 1 && direction != -1) throw std::invalid_argument("Valid values for direction are -1 and 1!");
  const int current = CurrentPageNumber();
  std::optional<int> target;
  for (int p : chapterPageNumbers) {
    if (direction == 1 && p > current && (!target || p < *target)) target = p;
    if (direction == -1 && p < current && (!target || p > *target)) target = p;
  }
  if (target) LoadPage(*target);
}

void VirtualRevista::OpenContent(Engine::SceneObject*, MouseEventType type) {
  if (type != MouseEventType::CLICK) return;
  if (auto* c = content.Get()) c->SetActive(true);
  ContentHandler.Raise(true);
  // Keeps the page regions from reacting behind the open contents; CloseContent lifts it.
  blockPreview = true;
}

void VirtualRevista::CloseContent() {
  if (auto* c = content.Get()) c->SetActive(false);
  if (auto* open = contentOpenButton.Get()) open->SetActive(true);
  ContentHandler.Raise(false);
  blockPreview = false;
}

void VirtualRevista::LoadContentPage(int pageNr) {
  setField(std::to_string(pageNr));
  InputFieldEndEdit(fieldText());
  LoadPage(pageNr);
}

// Puts the current spread on the renderer and completes the turn. A spread whose read has failed
// is shown too, with an empty sprite, so PageChanged is still raised for it.
void VirtualRevista::ShowCurrentDef() {
  if (currentDefinitionIndex < 0 || currentDefinitionIndex >= static_cast<int>(pages.size())) return;
  PageDefinition& d = pages[static_cast<std::size_t>(currentDefinitionIndex)];
  // Not read yet: the spread on screen stays until this one's picture is there.
  if (!d.page && d.pageLoad) return;
  if (auto* r = doublePageRenderer.Get()) r->sprite = d.page;
  shownIndex_ = currentDefinitionIndex;
  UpdatePreview();
  if (pendingPageNr_ >= 0) {
    const int page = pendingPageNr_;
    // Cleared before the event, so a handler that loads another page does not have its own pending
    // number wiped afterwards.
    pendingPageNr_ = -1;
    PageChanged.Raise(page);
  }
}

bool VirtualRevista::IsLoading() const {
  for (const auto& d : pages) {
    if (d.pageLoad) return true;
    for (const auto& l : d.detailLoads)
      if (l) return true;
  }
  return false;
}

// Finds a detail picture of the current spread by its full resource path. Null means an unknown
// path, a picture still being read or one that does not exist.
std::shared_ptr<Engine::Sprite> VirtualRevista::CurrentDetailSprite(const std::string& resourcePath) const {
  if (currentDefinitionIndex < 0 || currentDefinitionIndex >= static_cast<int>(pages.size())) return nullptr;
  const PageDefinition& d = pages[static_cast<std::size_t>(currentDefinitionIndex)];
  for (std::size_t i = 0; i < d.detailPaths.size() && i < d.detailSprites.size(); ++i)
    if (d.detailPaths[i] == resourcePath) return d.detailSprites[i];
  return nullptr;
}

// Keeps the current spread and up to neighboringPagesToCache spreads on each side. With 1 and the
// spread at index 3, the window is 3, 2, 4; at index 0 it is 0, 1. The current spread comes first,
// so its read is started first.
void VirtualRevista::DoCache() {
  const int count = static_cast<int>(pages.size());
  std::vector<int> window{currentDefinitionIndex};
  for (int i = 1; i <= neighboringPagesToCache; ++i) {
    if (currentDefinitionIndex - i >= 0) window.push_back(currentDefinitionIndex - i);
    if (currentDefinitionIndex + i < count) window.push_back(currentDefinitionIndex + i);
  }
  for (auto& d : pages) d.isActiveInCache = false;
  for (int i : window) {
    PageDefinition& d = pages[static_cast<std::size_t>(i)];
    d.isActiveInCache = true;
    // A picture that is there, being read or known to be missing is not asked for again while it
    // stays in the window.
    if (d.page || d.pageLoad || d.pageMissing) continue;
    if (useAtlas) d.page = LoadSprite(doubleLocationInResources, d.ToString());
    else loadPageAsync(i);
  }
  LoadDetais(pages[static_cast<std::size_t>(currentDefinitionIndex)]);
  for (int i = 0; i < count; ++i) {
    PageDefinition& d = pages[static_cast<std::size_t>(i)];
    if (!d.isActiveInCache) {
      if (d.page) UnloadSprite(d.page);
      d.page.reset();
      d.pageLoad.reset();
      d.pageMissing = false;  // read again when it comes back into the window
    }
    // Detail pictures are kept for the current spread alone; neighbours in the window lose theirs
    // too.
    if (i != currentDefinitionIndex) {
      for (auto& s : d.detailSprites)
        if (s) UnloadSprite(s);
      d.detailSprites.clear();
      d.detailPaths.clear();
      d.detailLoads.clear();
    }
  }
}

// Starts the read of one spread's picture. pageLoad marks the read as wanted: clearing it makes
// the callback drop the result, so it has to be set even when LoadAsync returns no operation. The
// callback takes the index and looks the spread up again, and does not hold on to a reference.
void VirtualRevista::loadPageAsync(int index) {
  PageDefinition& d = pages[static_cast<std::size_t>(index)];
  const std::string path = doubleLocationInResources + d.ToString();
  Engine::Handle<VirtualRevista> self(this);
  auto op = Engine::Sprite::LoadAsync(path, [self, index, path](std::shared_ptr<Engine::Sprite> sprite,
                                                                 const std::string& error) {
    VirtualRevista* r = self.Get();
    if (!r || index >= static_cast<int>(r->pages.size())) return;
    PageDefinition& def = r->pages[static_cast<std::size_t>(index)];
    if (!def.isActiveInCache || !def.pageLoad) return;  // dropped when the spread left the window
    def.pageLoad.reset();
    if (!sprite) {
      Engine::Log::Error("[VirtualRevista]Page picture \"" + path + "\" cannot be loaded: " + error);
      def.pageMissing = true;
    }
    // Onto the renderer now, in a frame with no turn, rather than in the frame that shows it; the
    // decoded pixels go with that.
    if (sprite && sprite->texture) sprite->texture->Native();
    def.page = sprite;
    r->pictureArrived(index);
  });
  // A load that finished at once (an atlas picture) still reports through the queue.
  d.pageLoad = op ? op : std::make_shared<Engine::AsyncRead>(path);
}

void VirtualRevista::loadDetailAsync(int index, std::size_t slot, const std::string& name) {
  PageDefinition& d = pages[static_cast<std::size_t>(index)];
  const std::string path = detailLocationInResources + name;
  Engine::Handle<VirtualRevista> self(this);
  auto op = Engine::Sprite::LoadAsync(path, [self, index, slot](std::shared_ptr<Engine::Sprite> sprite,
                                                                 const std::string&) {
    VirtualRevista* r = self.Get();
    // Details belong to the current spread only, so a result that comes after a turn is dropped.
    if (!r || index != r->currentDefinitionIndex) return;
    PageDefinition& def = r->pages[static_cast<std::size_t>(index)];
    if (slot >= def.detailLoads.size() || !def.detailLoads[slot]) return;
    def.detailLoads[slot].reset();
    // A page without a detail picture is normal: its region neither previews nor opens.
    def.detailSprites[slot] = sprite;
    r->pictureArrived(index);
  });
  d.detailLoads[slot] = op ? op : std::make_shared<Engine::AsyncRead>(path);
}

// Completes a turn that was waiting for its picture, or refreshes the preview when a detail
// picture arrives while the pointer is already over its region. Arrivals for neighbouring spreads
// change nothing on screen.
void VirtualRevista::pictureArrived(int index) {
  if (index != currentDefinitionIndex) return;
  if (shownIndex_ != currentDefinitionIndex || pendingPageNr_ >= 0) ShowCurrentDef();
  else UpdatePreview();
}

// Gets a picture directly. The atlas is searched by name alone, without basePath; null when there
// is no atlas or it lacks the name.
std::shared_ptr<Engine::Sprite> VirtualRevista::LoadSprite(const std::string& basePath, const std::string& name) {
  if (useAtlas) {
    if (!spriteAtlas) return nullptr;
    auto s = spriteAtlas->GetSprite(name);
    // A copy, so that unloading it never touches the atlas's own.
    return s ? std::make_shared<Engine::Sprite>(*s) : nullptr;
  }
  return Engine::Resources::Load<Engine::Sprite>(basePath + name);
}

void VirtualRevista::UnloadSprite(const std::shared_ptr<Engine::Sprite>& sprite) {
  if (!sprite || useAtlas) return;  // an atlas copy goes with its last holder
  std::string path = Engine::ResourcePaths::Of(sprite.get());
  // A sprite with no known resource path is left alone.
  if (!path.empty()) Engine::Resources::Unload<Engine::Sprite>(path);
}

// Prepares two detail slots for each page: the spread "2-3" gets 2_1, 2_2, 3_1 and 3_2, in that
// order. The slot number is also the index in pageColliders and isOver, so the order must stay the
// same. The definition must be an element of pages, as its index is worked out from its address.
void VirtualRevista::LoadDetais(PageDefinition& definition) {
  std::vector<std::string> names;
  for (int p : definition.pageNumbers)
    for (int k = 1; k <= 2; ++k) names.push_back(std::to_string(p) + "_" + std::to_string(k));
  std::vector<std::string> paths;
  for (auto& n : names) paths.push_back(detailLocationInResources + n);
  if (definition.detailPaths == paths) return;  // loaded, or being read
  definition.detailPaths = paths;
  // The slots get their size before the reads start, because the callback checks and fills its own
  // slot.
  definition.detailSprites.assign(names.size(), nullptr);
  definition.detailLoads.assign(names.size(), nullptr);
  const int index = static_cast<int>(&definition - pages.data());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (useAtlas) definition.detailSprites[i] = LoadSprite(detailLocationInResources, names[i]);
    else loadDetailAsync(index, i, names[i]);
  }
}

bool VirtualRevista::detailOpen() const {
  auto* holder = detailViewHolder.Get();
  return holder && holder->ActiveSelf();
}

// Works out the preview afresh from isOver: hidden first, then shown for a region under the
// pointer that has a detail picture. If several qualify, the last one's picture is used.
void VirtualRevista::UpdatePreview() {
  auto* frame = previewFrame.Get();
  if (!frame) return;
  frame->SetActive(false);
  if (currentDefinitionIndex < 0 || currentDefinitionIndex >= static_cast<int>(pages.size())) return;
  const PageDefinition& d = pages[static_cast<std::size_t>(currentDefinitionIndex)];
  for (std::size_t i = 0; i < isOver.size(); ++i) {
    if (!isOver[i] || i >= d.detailSprites.size() || !d.detailSprites[i]) continue;
    frame->SetActive(true);
    if (auto* img = previewImage.Get()) img->sprite = d.detailSprites[i];
  }
}

void VirtualRevista::HandleMouseEvent(Engine::SceneObject* target, MouseEventType type) {
  // Enter and exit events are dropped as well, so isOver does not change while blocked.
  if (blockPreview) return;
  auto indexOf = [&]() -> int {
    for (std::size_t i = 0; i < pageColliders.size() && i < isOver.size(); ++i)
      if (pageColliders[i].Get() == target) return static_cast<int>(i);
    return -1;
  };
  if (type == MouseEventType::ENTER || type == MouseEventType::EXIT) {
    int i = indexOf();
    if (i < 0) return;
    isOver[static_cast<std::size_t>(i)] = type == MouseEventType::ENTER;
    UpdatePreview();
    return;
  }
  // While a detail picture is open, clicks on the regions behind it do nothing.
  if (type != MouseEventType::CLICK || detailOpen()) return;
  int i = indexOf();
  if (i < 0 || currentDefinitionIndex < 0 || currentDefinitionIndex >= static_cast<int>(pages.size())) return;
  const PageDefinition& d = pages[static_cast<std::size_t>(currentDefinitionIndex)];
  // The region's index is its detail slot: on the spread "2-3", region 2 opens 3_1. A single page
  // fills only slots 0 and 1, so regions 2 and 3 stay without effect there.
  if (static_cast<std::size_t>(i) >= d.detailSprites.size() || !d.detailSprites[static_cast<std::size_t>(i)]) return;
  ShowDetail(d.detailSprites[static_cast<std::size_t>(i)]);
}

void VirtualRevista::ShowDetail(const std::shared_ptr<Engine::Sprite>& sprite) {
  if (auto* view = detailView.Get()) view->sprite = sprite;
  if (auto* holder = detailViewHolder.Get()) holder->SetActive(true);
  if (auto* frame = previewFrame.Get()) frame->SetActive(false);
  // Forgets the pointer's place, so a picture that arrives now cannot bring the preview frame back
  // over the detail view.
  isOver.fill(false);
  DetailedViewEnabled.Raise(true);
  Events::MouseEventProccessor::Instance()->captureMouseMouveEvents = false;
  canNavigate = false;
}

// Undoes what ShowDetail set: hides the holder, turns mouse move capture on again and allows page
// turns. The preview comes back with the next enter event.
void VirtualRevista::DoCloseDetails(Engine::SceneObject*, MouseEventType type) {
  if (type != MouseEventType::CLICK) return;
  if (auto* holder = detailViewHolder.Get()) holder->SetActive(false);
  DetailedViewEnabled.Raise(false);
  Events::MouseEventProccessor::Instance()->captureMouseMouveEvents = true;
  canNavigate = true;
}

void VirtualRevista::DoNextClick(Engine::SceneObject*, MouseEventType type) {
  if (type == MouseEventType::CLICK) GoNext();
}
void VirtualRevista::DoPrevClick(Engine::SceneObject*, MouseEventType type) {
  if (type == MouseEventType::CLICK) GoPrev();
}
void VirtualRevista::DoNextChapterClick(Engine::SceneObject*, MouseEventType type) {
  // canNavigate is tested here because GoChapter does not test it, unlike GoNext and GoPrev.
  if (type == MouseEventType::CLICK && canNavigate) GoChapter(1);
}
void VirtualRevista::DoPrevChapterClick(Engine::SceneObject*, MouseEventType type) {
  if (type == MouseEventType::CLICK && canNavigate) GoChapter(-1);
}

}  // namespace KivUtils::Interface
