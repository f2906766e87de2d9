/*
 * Keeps a list of scene objects of which one is visible, and builds a multi-digit number from
 * several such lists. A sequence can be driven through its setters, which raise an event, or by
 * writing the stored index directly, which the per-frame check picks up. A parallel list gives
 * typed access to one chosen component per child. The array types at the end give handle arrays
 * concrete types with their own field descriptions.
 */
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "common/MultiDimensionalArray.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/events/Event.h"
#include "engine/log/Log.h"
#include "engine/scene/Fields.h"

namespace KivUtils::Visual {

// Shows exactly one of its child frames (poses of an animal, numerals of a digit, looks of a
// button) by index.
class ObjectSequence : public Engine::Component {
 public:
  using CurrentChildDelegate = void(ObjectSequence&, std::uint32_t);
  Engine::Event<ObjectSequence&, std::uint32_t> CurrentChildChanged;

  // The position in this list is the frame index.
  std::vector<Engine::Handle<Engine::SceneObject>> children;
  std::uint32_t _currentChild = 0;
  // The index last rendered; a difference from _currentChild tells catchUp that the index was
  // written directly.
  std::uint32_t _actualCurrentChild = 0;
  // Compared with each component's TypeName(), except that "Transform" is answered from the
  // object's own transform member.
  std::string NameOfComponentToSave = "Transform";
  // Uses the same indices as children, so the two lists must be kept in the same order.
  std::vector<Engine::Handle<Engine::SceneObject>> SavedComponents;  // objects holding the saved component
  bool startRandom = false;

  // _actualCurrentChild is left out, so a loaded index other than 0 differs from it and gets
  // rendered by catchUp.
  static void Describe(Engine::Fields<ObjectSequence>& f) {
    f("children", &ObjectSequence::children)("_currentChild", &ObjectSequence::_currentChild)(
        "NameOfComponentToSave", &ObjectSequence::NameOfComponentToSave)("SavedComponents", &ObjectSequence::SavedComponents)(
        "startRandom", &ObjectSequence::startRandom);
  }

  std::uint32_t CurrentChildIndex() const { return _currentChild; }
  // Shows the frame; an index past the last frame shows the last one (with a warning). The change
  // event is raised every time, also when nothing changed.
  void CurrentChildIndex(std::uint32_t value);
  // A negative index wraps to a huge unsigned value, so with children present it ends at the last
  // frame, not the first.
  void setCurrentChildIndex(int spriteIndex) { CurrentChildIndex(static_cast<std::uint32_t>(spriteIndex)); }
  void setCurrentChildIndex(std::uint32_t spriteIndex) { CurrentChildIndex(spriteIndex); }
  void setRandomCurrentChildIndex();
  Engine::SceneObject* CurrentChild() const;
  void renderCurrentChild();
  void DispatchChangeEvent();
  template <typename A>
  static bool IsValidArray(const A* array) {
    return array && !array->empty();
  }

  // The saved component of a frame as a T: Transform, or a component type.
  template <typename T>
  T* GetSavedComponentAt(int index) const {
    Engine::SceneObject* o = savedObject(index);
    if (!o) return nullptr;
    // Decided at compile time, so the component search and its dynamic_cast are not compiled for
    // Transform.
    if constexpr (std::is_same_v<T, Engine::Transform>) {
      if (NameOfComponentToSave == "Transform") return &o->transform;
    } else {
      // The name picks the component and the cast checks it against T; no match by name or a
      // different type both end in the error below.
      if (T* t = dynamic_cast<T*>(savedComponent(*o))) return t;
    }
    Engine::Log::Error("Type missmatch, returning null");
    return nullptr;
  }
  template <typename T>
  T* GetCurrentSavedComponent() const {
    return GetSavedComponentAt<T>(static_cast<int>(_currentChild));
  }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  Engine::SceneObject* savedObject(int index) const;
  Engine::Component* savedComponent(Engine::SceneObject& o) const;
  void catchUp();
};

// A non-negative number drawn with one object sequence per digit, most significant first.
class ObjectSequenceNumberDisplay : public Engine::Component {
 public:
  // Hides leading zeros only: on four sequences 105 shows three digits, keeping the inner zero.
  bool AutoHideZero = true;
  // The size of this list is the largest digit count that can be shown; an empty handle leaves its
  // place undrawn but still counts.
  std::vector<Engine::Handle<ObjectSequence>> numbers;
  // The digit that child 0 stands for; it is subtracted from each digit, so with 1 the digit 3
  // selects child 2.
  int spritesStartFrom = 0;
  // Can be written directly; OnFrame then draws it because it differs from oldCurrentNumber.
  int currentNumber = 0;
  // Starts true so that the first frame draws even though currentNumber and oldCurrentNumber are
  // both 0.
  bool reDraw = true;
  int oldCurrentNumber = 0;

  static void Describe(Engine::Fields<ObjectSequenceNumberDisplay>& f) {
    f("AutoHideZero", &ObjectSequenceNumberDisplay::AutoHideZero)("numbers", &ObjectSequenceNumberDisplay::numbers)(
        "spritesStartFrom", &ObjectSequenceNumberDisplay::spritesStartFrom)(
        "currentNumber", &ObjectSequenceNumberDisplay::currentNumber)("reDraw", &ObjectSequenceNumberDisplay::reDraw);
  }

  virtual void setNumber(int number);

 protected:
  void OnFrame() override;
};

class MultiDimensionalSpriteArray : public Common::MultiDimensionalArray<Engine::Handle<ObjectSequence>> {
 public:
  using MultiDimensionalArray::MultiDimensionalArray;
  static void Describe(Engine::Fields<MultiDimensionalSpriteArray>& f) {
    // Reuses the base array's field description, so this type adds no fields of its own.
    f.Inherit<Common::MultiDimensionalArray<Engine::Handle<ObjectSequence>>>();
  }
};

class MultiDimensionalAnimatorArray : public Common::MultiDimensionalArray<Engine::Handle<Engine::AnimationController>> {
 public:
  using MultiDimensionalArray::MultiDimensionalArray;
  static void Describe(Engine::Fields<MultiDimensionalAnimatorArray>& f) {
    f.Inherit<Common::MultiDimensionalArray<Engine::Handle<Engine::AnimationController>>>();
  }
};

class MultiDimensionalSceneObjectArray : public Common::MultiDimensionalArray<Engine::Handle<Engine::SceneObject>> {
 public:
  using MultiDimensionalArray::MultiDimensionalArray;
  static void Describe(Engine::Fields<MultiDimensionalSceneObjectArray>& f) {
    f.Inherit<Common::MultiDimensionalArray<Engine::Handle<Engine::SceneObject>>>();
  }
};

}  // namespace KivUtils::Visual
