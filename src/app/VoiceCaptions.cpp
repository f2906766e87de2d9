/*
 * Finds the words of the voice line being played and shows them on a plate that moves out of the
 * way of tappable things. The caption table is loaded once at creation, under full paths and under
 * bare names. Late in the frame the playing sounds of the voice layer are looked up in it, the
 * label is updated, and the plate is placed if there is text. The on/off setting is cached beside
 * the settings store it came from, and a reset hook clears that cache.
 */
#include "app/VoiceCaptions.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "data/SettingsFactory.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Loop.h"
#include "engine/scene/TextAsset.h"
#include "engine/time/Clock.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "events/MouseEventProccessor.h"
#include "sound/SoundManager.h"

KIV_COMPONENT(VoiceCaptions);

// Without exceptions, damaged JSON ends up as a non-object and gives an empty table. Entries whose
// value is not text are skipped silently.
std::map<std::string, std::string> VoiceCaptions::ReadByPath() {
  std::map<std::string, std::string> out;
  auto asset = Engine::TextAsset::Load("Sounds/captions");
  if (!asset) {
    Engine::Log::Warning("No captions (Sounds/captions): spoken lines play without their words.");
    return out;
  }
  auto doc = nlohmann::json::parse(asset->Text(), nullptr, false);
  if (!doc.is_object()) {
    Engine::Log::Error("Sounds/captions is not a table of lines; spoken lines play without their words.");
    return out;
  }
  for (const auto& [path, text] : doc.items())
    if (text.is_string()) out[path] = text.get<std::string>();
  return out;
}

std::map<std::string, std::string> VoiceCaptions::Read() {
  std::map<std::string, std::string> out;
  // "Sounds/Names/cap1" becomes "cap1". A path without a slash stays whole, since npos + 1 wraps
  // to 0. When two paths end alike, the one later in path order wins.
  for (const auto& [path, text] : ReadByPath()) out[path.substr(path.find_last_of('/') + 1)] = text;
  return out;
}

namespace {
// The store logs each read of a flag never set; the answer is kept per store instead.
struct Cached {
  // Compared by address: a different store makes the cached answer stale.
  KivUtils::Data::ISettings* store = nullptr;
  bool on = true;
};
Cached& cached() {
  static Cached c;
  return c;
}
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { cached() = {}; }), true);

// Shared area of two rectangles. Spans of 0-10 and 6-16 across and 0-5 and 3-8 down share 4 by 2,
// so 8; the sign check keeps two negative spans from multiplying into a positive area.
float overlap(const Engine::Rect& a, const Engine::Rect& b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// A moving thing (a balloon, a shape on a belt) may pass under either place: the plate stays
// put for a while once it moved.
constexpr double kStaySeconds = 1.5;
// Canvas units kept free at each side: the corners hold the speaker and home buttons (80 from
// the edge, 150 wide) on narrow screens too.
constexpr float kCornerWidth = 260;
}  // namespace

// The result is a sum over things, so two that overlap each other count twice. It serves to
// compare places, not as an exact covered area.
float VoiceCaptions::TappableAreaUnder(const Engine::Rect& screen) {
  float area = 0;
  if (Engine::Camera* camera = Engine::Camera::Main()) {
    for (Engine::Collider* c : Engine::World::FindComponents<Engine::Collider>()) {
      if (!c->IsActiveAndEnabled() || !KivUtils::Events::FirstMouseEventSystem(c->Object())) continue;
      const Engine::Rect b = c->Bounds();
      const Engine::Vec3 lo = camera->WorldToScreen({b.x, b.y, 0});
      const Engine::Vec3 hi = camera->WorldToScreen({b.x + b.width, b.y + b.height, 0});
      // The projected corners may come out in either order, so the smaller one is the origin and
      // the sizes are made positive.
      area += overlap(screen, {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y)});
    }
  }
  for (Engine::UiSelectable* s : Engine::World::FindComponents<Engine::UiSelectable>()) {
    if (!s->IsInteractable()) continue;
    if (Engine::Canvas* canvas = Engine::Canvas::Of(s->Object()); canvas && canvas->IsActiveAndEnabled())
      area += overlap(screen, canvas->ElementScreenRect(s->Object()));
  }
  return area;
}

bool VoiceCaptions::Enabled() {
  auto* settings = KivUtils::Data::SettingsFactory::Settings();
  if (!settings) return true;
  if (cached().store != settings) {
    bool on = true;
    // A failed read counts as on. The answer is stored either way, so the store is asked once
    // until it changes or the cache is reset.
    cached() = {settings, settings->GetCustom(SETTING, on) ? on : true};
  }
  return cached().on;
}

void VoiceCaptions::SetEnabled(bool on) {
  auto* settings = KivUtils::Data::SettingsFactory::Settings();
  if (!settings) return;
  settings->SetCustom(SETTING, on);
  // Keeps the cache in step with the store; without it, Enabled would go on giving the old answer.
  cached() = {settings, on};
}

void VoiceCaptions::OnCreate() {
  if (keepAcrossScenes) Engine::World::KeepAcrossScenes(&Object());
  byPath = ReadByPath();
  // Built from the table just read, so the file is not loaded a second time as Read would do.
  for (const auto& [path, text] : byPath) byName[path.substr(path.find_last_of('/') + 1)] = text;
  show({});
}

void VoiceCaptions::OnLateFrame() {
  std::string text;
  auto manager = KivUtils::Sound::SoundManager::Current();
  if (manager && Enabled()) {
    // The line started last wins when two overlap.
    for (const auto& sound : manager->getAudibleSoundsByLayer(KivUtils::Sound::SoundManager::VOICE)) {
      if (!sound || !sound->isPlaying() || !sound->Sound() || !sound->Sound()->Clip()) continue;
      if (const std::string* words = wordsOf(*sound->Sound()->Clip())) text = *words;
    }
  }
  show(text);
  if (!text.empty()) place();
}

// Sets the width and vertical place together, and can be called repeatedly: the full width is
// remembered on the first call, and the offset is taken as an absolute value.
void VoiceCaptions::placeAt(bool top) {
  auto* rect = plate ? plate->Get<Engine::UiRect>() : nullptr;
  if (!rect) return;
  if (plateWidth <= 0) plateWidth = rect->sizeDelta.x;
  // On a canvas 1000 units wide, 480 remain between the corners; a wider canvas gives the plate
  // its own width back.
  if (Engine::Canvas* canvas = Engine::Canvas::Of(*plate))
    rect->sizeDelta.x = std::min(plateWidth, canvas->Size().x - 2 * kCornerWidth);
  // The template's bottom place, mirrored for the top.
  const float y = std::abs(rect->anchoredPosition.y);
  // Anchors and pivot go to the same edge, so the offset must point inwards: an offset of 40
  // becomes -40 at the top.
  rect->anchorMin.y = rect->anchorMax.y = rect->pivot.y = top ? 1.0f : 0.0f;
  rect->anchoredPosition.y = top ? -y : y;
  atTop = top;
}

void VoiceCaptions::place() {
  Engine::Canvas* canvas = plate ? Engine::Canvas::Of(*plate) : nullptr;
  if (!canvas) return;
  if (Engine::Clock::Time() - movedAt < kStaySeconds) return;
  // Saved first, because the trial placements below overwrite atTop.
  const bool was = atTop;
  // The plate is really moved to each place to be measured, and the top is tried only when the
  // bottom is not free. On a tie the bottom wins.
  placeAt(false);
  const float bottom = TappableAreaUnder(canvas->ElementScreenRect(*plate));
  bool top = false;
  if (bottom > 0) {
    placeAt(true);
    top = TappableAreaUnder(canvas->ElementScreenRect(*plate)) < bottom;
  }
  placeAt(top);
  // Only a real change of place starts the waiting time; the far negative initial value lets the
  // first placement through.
  if (top != was) movedAt = Engine::Clock::Time();
}

const std::string* VoiceCaptions::wordsOf(const Engine::AudioClip& clip) const {
  // A song "Songs/cap1" is not the chapter's name "Sounds/Names/cap1".
  const std::map<std::string, std::string>& table = clip.File().empty() ? byName : byPath;
  // The key has no extension and uses forward slashes on every platform, to match the table: a
  // file Sounds/Names/cap1.ogg below the assets gives "Sounds/Names/cap1".
  const std::string key = clip.File().empty()
                              ? clip.Name()
                              : clip.File().lexically_relative(Engine::Paths::Assets()).replace_extension().generic_string();
  auto it = table.find(key);
  return it == table.end() ? nullptr : &it->second;
}

void VoiceCaptions::show(const std::string& text) {
  if (label && text != label->text) label->text = text;
  showing = text;
  if (plate && plate->ActiveSelf() == text.empty()) plate->SetActive(!text.empty());
}
