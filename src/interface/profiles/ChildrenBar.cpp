/*
 * Draws the row of children on the home screen and the stars under the game buttons, both built
 * from scratch every time. OnStart and a tap on another child lead to Refresh, which destroys the
 * buttons it made before, reads the list from ChildProfiles and ends with showStars. The stars
 * come from the score keeper that is current at that moment, so a child has to be selected before
 * the refresh. Objects are found again by name: tapped reads a button's place and StarsShown
 * counts the stars from the names given here.
 */
#include "interface/profiles/ChildrenBar.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Scenes.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventProccessor.h"
#include "events/MouseEventSystem.h"
#include "interface/CustomInterfaceButton.h"
#include "interface/profiles/ChildProfiles.h"
#include "interface/profiles/UiKit.h"
#include "interface/scoring/ScoreKeeper.h"

KIV_COMPONENT(KivUtils::Interface::ChildrenBar);

namespace KivUtils::Interface {

using Engine::SceneObject;
using Events::MouseEventType;

namespace {
constexpr const char* kStars = "Stars";
const Engine::Color kEarned = Engine::Color::White();
const Engine::Color kMissing{0.55f, 0.55f, 0.6f, 0.6f};

// The row of stars of a game button, leaving out one already on its way out.
SceneObject* starRow(const SceneObject& button) {
  for (const auto& child : button.Children())
    if (child->Name() == kStars && !child->IsDestroying()) return child.get();
  return nullptr;
}

Engine::SpriteRenderer* sprite(SceneObject* o, const std::string& picture, const std::string& layer, int order) {
  auto* r = o->Add<Engine::SpriteRenderer>();
  r->sprite = Engine::Resources::Load<Engine::Sprite>(picture);
  r->sortingLayerName = layer;
  r->sortingOrder = order;
  return r;
}
}  // namespace

void ChildrenBar::OnStart() { Refresh(); }

void ChildrenBar::Refresh() {
  // A handle whose object has already gone gives null and is skipped.
  for (auto& b : buttons_)
    if (SceneObject* o = b.Get()) Engine::Destroy(o);
  buttons_.clear();
  ChildProfiles& profiles = ChildProfiles::Instance();
  const auto& children = profiles.Children();
  if (children.size() > 1) {
    for (std::size_t i = 0; i < children.size(); ++i) {
      const bool current = children[i].id == profiles.Current().id;
      // Named by place, never by the child's name.
      SceneObject* o = Engine::World::Create("Child" + std::to_string(i + 1), &Object());
      // With the default values the buttons stand at x -8.2, -6.76, -5.32 and -3.88, relative to
      // this component's object.
      o->transform.SetLocalPosition({first.x + spacing * static_cast<float>(i), first.y, 0});
      // The plate's picture is 2 units across; the one who plays sits on a purple plate, ticked.
      const float scale = diameter / 2;
      o->transform.SetLocalScale({scale, scale, 1});
      sprite(o, current ? "Pictures/Interface/RoundPurple" : "Pictures/Interface/RoundYellow", sortingLayerName, 0);
      // The radius is in the plate's own units, so the scale above shrinks it too: a diameter of
      // 1.2 gives scale 0.6 and a touch circle that just covers the plate.
      o->Add<Engine::CircleCollider>()->radius = 1.0f;
      SceneObject* icon = Engine::World::Create("Icon", o);
      icon->transform.SetLocalScale({0.5f, 0.5f, 1});
      sprite(icon, ChildProfiles::Picture(children[i].animal), sortingLayerName, 1);
      if (current) {
        SceneObject* check = Engine::World::Create("Playing", o);
        check->transform.SetLocalPosition({0.72f, 0.72f, 0});
        check->transform.SetLocalScale({0.36f, 0.36f, 1});
        sprite(check, "Pictures/Icons/Check", sortingLayerName, 2);
      }
      o->GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<ChildrenBar>(this),
                                                                     &ChildrenBar::tapped);
      buttons_.emplace_back(o);
    }
  }
  showStars();
}

void ChildrenBar::tapped(SceneObject* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !target) return;
  // Comes before the checks below, so a tap on the child who already plays is answered too, though
  // it changes nothing.
  UiKit::Answer(*target);
  const std::string name = target->Name();
  // Skips the five letters of "Child": "Child3" gives 3 and so index 2. The names given in Refresh
  // must keep this form, or std::stoi throws.
  const auto index = static_cast<std::size_t>(std::stoi(name.substr(5))) - 1;
  const auto& children = ChildProfiles::Instance().Children();
  if (index >= children.size() || children[index].id == ChildProfiles::Instance().Current().id) return;
  ChildProfiles::Instance().Select(children[index].id);
  // Rebuilt after this frame's pointer events have been delivered.
  CallAfter(0, [this] { Refresh(); });
}

void ChildrenBar::showStars() {
  for (CustomInterfaceButton* button : Engine::World::FindComponents<CustomInterfaceButton>(true)) {
    SceneObject& o = button->Object();
    // Done before the test below, so a game the new child has no score for loses the stars of the
    // previous child.
    if (SceneObject* old = starRow(o)) Engine::Destroy(old);
    const std::string game = o.Name();
    // The button's object name serves as both scene name and score key; a button not named after a
    // scene gets no stars.
    if (!Engine::Scenes::Exists(game) || !ScoreKeeper::HasInstance() || !ScoreKeeper::getInstance().hasScore(game)) continue;
    const int stars = ChildProfiles::Stars(ScoreKeeper::getInstance().getScore(game));
    SceneObject* row = Engine::World::Create(kStars, &o);
    row->transform.SetLocalPosition({0, -0.98f, 0});
    for (int s = 0; s < 3; ++s) {
      SceneObject* star = Engine::World::Create(s < stars ? "Star" : "Empty", row);
      // The three stars stand at -0.46, 0 and 0.46, the middle one a little lower.
      const float x = 0.46f * static_cast<float>(s - 1);
      star->transform.SetLocalPosition({x, s == 1 ? -0.06f : 0.0f, 0});
      const float scale = s < stars ? 0.36f : 0.28f;  // an earned star is bigger, not only brighter
      star->transform.SetLocalScale({scale, scale, 1});
      Engine::SpriteRenderer* r = sprite(star, "Pictures/Icons/Star", "Layer2", 4);
      r->color = s < stars ? kEarned : kMissing;
    }
  }
}

int ChildrenBar::StarsShown(const SceneObject& gameButton) {
  SceneObject* row = starRow(gameButton);
  // No row (-1) differs from a row with nothing earned, whose three "Empty" objects count as 0.
  if (!row) return -1;
  int n = 0;
  for (const auto& star : row->Children()) n += star->Name() == "Star" ? 1 : 0;
  return n;
}

}  // namespace KivUtils::Interface
