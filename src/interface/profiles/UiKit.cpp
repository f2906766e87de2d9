/*
 * Builds interface objects in layers: Box() makes a placed object, Image() and Label() put a
 * component on one, and the two button builders stand on Image(). Each returns the component it
 * added, so that callers can adjust it and subscribe their own action. The button builders have
 * already subscribed Answer() by then, so callers add no tap feedback themselves. The inner
 * objects are named "Label" and "Picture", and callers find them by those names.
 */
#include "interface/profiles/UiKit.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"
#include "engine/scene/Resources.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "sound/SoundClip.h"
#include "sound/SoundManager.h"

namespace KivUtils::Interface::UiKit {

using Engine::Color;
using Engine::SceneObject;
using Engine::Vec2;

SceneObject* Box(SceneObject* parent, const std::string& name, Vec2 at, Vec2 size) {
  // Without a parent the object is created directly in the world.
  SceneObject* o = parent ? parent->CreateChild(name) : Engine::World::Create(name);
  auto* rect = o->Add<Engine::UiRect>();
  rect->anchoredPosition = at;
  rect->sizeDelta = size;
  return o;
}

Engine::UiImage* Image(SceneObject* parent, const std::string& name, Vec2 at, Vec2 size, const std::string& sprite,
                       Color color, bool sliced) {
  auto* image = Box(parent, name, at, size)->Add<Engine::UiImage>();
  if (!sprite.empty()) image->sprite = Engine::Resources::Load<Engine::Sprite>(sprite);
  image->color = color;
  if (sliced) image->type = Engine::ImageType::Sliced;
  // Only a whole picture keeps its proportions. A sliced plate has to stretch to its size, and a
  // plain colour has to fill it.
  image->preserveAspect = !sliced && !sprite.empty();
  return image;
}

Engine::TextLabel* Label(SceneObject* parent, const std::string& name, Vec2 at, Vec2 size, const std::string& text,
                         float fontSize, Color color, Engine::TextAlignment align) {
  auto* label = Box(parent, name, at, size)->Add<Engine::TextLabel>();
  label->text = text;
  label->fontSize = fontSize;
  label->color = color;
  label->alignment = align;
  label->outlineWidth = 0.25f;
  label->outlineColor = Color{0.1f, 0.15f, 0.35f, 1};
  // Text takes no taps, so a tap on a button's label reaches the button below it.
  label->raycastTarget = false;
  if (auto material = Engine::Resources::Load<Engine::Material>("Fonts & Materials/LiberationSans SDF - Outline"))
    label->SetMaterial(material);
  return label;
}

Engine::UiButton* Button(SceneObject* parent, const std::string& name, Vec2 at, Vec2 size, const std::string& plate,
                         const std::string& text, float fontSize) {
  Engine::UiImage* image = Image(parent, name, at, size, plate, Color::White(), true);
  SceneObject& o = image->Object();
  auto* button = o.Add<Engine::UiButton>();
  // With empty text no "Label" child exists, so a caller that changes the text later has to pass
  // some here.
  if (!text.empty()) {
    Engine::TextLabel* label = Label(&o, "Label", {0, 6}, size, "<b>" + text + "</b>", fontSize);
    auto* rect = label->Object().Get<Engine::UiRect>();
    // Anchored to the plate's corners, the label follows the plate's size, and sizeDelta becomes a
    // difference: on a plate 330 wide the text gets 306.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {-24, 0};
    // Long text shrinks to fit, down to half the size asked for: 40 may become 20.
    label->autoSize = true;
    label->fontSizeMin = fontSize * 0.5f;
    label->fontSizeMax = fontSize;
  }
  button->onClick.Subscribe(Engine::Handle<Engine::UiButton>(button), [button] { Answer(button->Object()); });
  return button;
}

Engine::UiButton* PictureButton(SceneObject* parent, const std::string& name, Vec2 at, float size,
                                const std::string& plate, const std::string& picture) {
  Engine::UiImage* image = Image(parent, name, at, {size, size}, plate);
  SceneObject& o = image->Object();
  auto* button = o.Add<Engine::UiButton>();
  Engine::UiImage* icon = Image(&o, "Picture", {0, 0}, {size * 0.68f, size * 0.68f}, picture);
  icon->raycastTarget = false;
  button->onClick.Subscribe(Engine::Handle<Engine::UiButton>(button), [button] { Answer(button->Object()); });
  return button;
}

void Answer(SceneObject& target) {
  // A punch still running is ended first, so that quick taps do not pile up on the scale.
  Engine::Tweens::Kill(target.transform, true);
  Engine::Tweens::PunchScale(target.transform, {0.15f, 0.15f, 0}, 0.15f, 1, 0);
  // Shared by all buttons, so the click is registered once for each manager and not once for each
  // button. Weak pointers keep neither the manager nor its clip alive.
  static std::weak_ptr<Sound::SoundManager> owner;
  static std::weak_ptr<Sound::SoundClip> click;  // the manager owns it
  auto sm = Sound::SoundManager::getInstance();
  // The sound manager is made anew with each scene: the click is registered with the one in use.
  std::shared_ptr<Sound::SoundClip> clip = owner.lock() == sm ? click.lock() : nullptr;
  if (!clip) {
    if (auto audio = Engine::Resources::Load<Engine::AudioClip>("Sounds/FX/click"))
      clip = sm->addSound(audio, Sound::SoundManager::SFX);
    // If the sound did not load, an empty clip is remembered and the next tap tries again; the
    // button still punches.
    click = clip;
    owner = sm;
  }
  if (clip) clip->Play();
}

}  // namespace KivUtils::Interface::UiKit
