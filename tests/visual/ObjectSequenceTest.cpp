/*
 * Plays small scenes through the harness and checks which child of a sequence is active, what a
 * number display built from sequences shows, and how a row of scene objects reports a bad index.
 * The helpers build a parent whose children act as frames and read the state back as text, so a
 * test compares one short string. Each scene is made after its harness. Setters are checked
 * straight away, while start behaviour and direct field writes need a frame to run first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayHarness.h"
#include "engine/core/World.h"
#include "visual/ObjectSequence.h"

using namespace Engine;
using namespace KivUtils::Visual;

namespace {

// Nothing here picks a frame, so callers run a frame or assign an index before they read the
// state.
ObjectSequence* sequence(const std::string& name, int frames, SceneObject* parent = nullptr) {
  auto* o = World::Create(name, parent);
  auto* s = o->Add<ObjectSequence>();
  for (int i = 0; i < frames; ++i) s->children.emplace_back(World::Create(name + std::to_string(i), o));
  return s;
}

// One character per child, in order: four children with index 2 active give "0010".
std::string shown(const ObjectSequence& s) {
  std::string out;
  for (const auto& c : s.children) out += c->ActiveSelf() ? '1' : '0';
  return out;
}

TEST(ObjectSequence, EveryAssignmentRendersAndRaisesTheEvent) {
  Testing::PlayHarness h;
  auto* s = sequence("pose", 4);
  std::vector<std::uint32_t> events;
  // Subscribed before the first frame, so the final list {2, 2, 3} also shows that start raises no
  // event.
  s->CurrentChildChanged.Subscribe([&](ObjectSequence&, std::uint32_t i) { events.push_back(i); });
  h.RunFrames(1);
  EXPECT_EQ(shown(*s), "1000");  // start leaves exactly one frame
  s->setCurrentChildIndex(2);
  s->setCurrentChildIndex(2);
  EXPECT_EQ(shown(*s), "0010");
  // As an unsigned 32-bit index -1 becomes 4294967295, past the end, so the last child, 3, is used
  // and reported.
  s->setCurrentChildIndex(-1);
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "Cannot set current sprite index to 4294967295, using 3 instead!"));
  EXPECT_EQ(shown(*s), "0001");
  EXPECT_EQ(s->CurrentChild(), s->children[3].Get());
  EXPECT_EQ(events, (std::vector<std::uint32_t>{2, 2, 3}));
  s->_currentChild = 1;  // changed behind the property, as an animation does
  h.RunFrames(1);
  EXPECT_EQ(shown(*s), "0100");
  EXPECT_EQ(events.size(), 3u);
}

TEST(ObjectSequence, StartFixesEditorStateAndRandomStartWithOneFrame) {
  Testing::PlayHarness h;
  auto* s = sequence("twoOn", 3);
  auto* r = sequence("single", 1);
  r->startRandom = true;
  h.RunFrames(1);
  EXPECT_EQ(shown(*s), "100");
  EXPECT_EQ(shown(*r), "1");
  auto* empty = sequence("empty", 0);
  empty->setCurrentChildIndex(3);  // nothing to show, and no crash
  EXPECT_EQ(empty->CurrentChild(), nullptr);
}

TEST(ObjectSequence, SavedComponents) {
  Testing::PlayHarness h;
  auto* s = sequence("saved", 2);
  for (auto& c : s->children) s->SavedComponents.push_back(c);
  EXPECT_EQ(s->GetSavedComponentAt<Transform>(1), &s->children[1]->transform);
  // Two entries are saved, so index 5 falls back to the last one, 1.
  EXPECT_EQ(s->GetSavedComponentAt<Transform>(5), &s->children[1]->transform);
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "Cannot get saved compoment 5, using 1 instead!"));
  EXPECT_EQ(s->GetCurrentSavedComponent<ObjectSequence>(), nullptr);
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "Type missmatch, returning null"));
}

// Digits run from the highest place to the lowest, and a hidden digit reads as '_'.
struct Display {
  ObjectSequenceNumberDisplay* display;
  std::vector<ObjectSequence*> digits;
  std::string Text() const {
    std::string out;
    for (auto* d : digits) out += d->Object().ActiveSelf() ? static_cast<char>('0' + d->CurrentChildIndex()) : '_';
    return out;
  }
};

Display display(bool autoHide) {
  auto* o = World::Create("display");
  Display d{o->Add<ObjectSequenceNumberDisplay>(), {}};
  d.display->AutoHideZero = autoHide;
  for (int i = 0; i < 3; ++i) {
    d.digits.push_back(sequence("digit" + std::to_string(i), 10, o));
    d.display->numbers.emplace_back(d.digits.back());
  }
  return d;
}

TEST(ObjectSequenceNumberDisplay, DrawsDigitsHidingLeadingZeros) {
  struct Case {
    int number;
    bool autoHide;
    std::string text;
  };
  const Case cases[] = {{7, true, "__7"}, {40, true, "_40"}, {0, true, "__0"}, {7, false, "007"}, {305, true, "305"}};
  for (const auto& c : cases) {
    Testing::PlayHarness h;
    auto d = display(c.autoHide);
    // A direct write, so the drawing is left to the frames that follow.
    d.display->currentNumber = c.number;
    h.RunFrames(2);
    EXPECT_EQ(d.Text(), c.text) << c.number;
  }
}

TEST(ObjectSequenceNumberDisplay, RefusesWhatItCannotShowAndDrawsOnlyOnChange) {
  Testing::PlayHarness h;
  auto d = display(true);
  d.display->setNumber(12);
  h.RunFrames(1);
  int changes = 0;
  // Subscribed once 12 is drawn, so the counter sees later redraws alone.
  d.digits[2]->CurrentChildChanged.Subscribe([&](ObjectSequence&, std::uint32_t) { ++changes; });
  d.display->setNumber(12);
  d.display->setNumber(12);
  EXPECT_EQ(changes, 0);
  // Three digits reach 999. A refused number leaves the old one, 12, in place.
  d.display->setNumber(1000);
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "Cannot display 1000. Maximum amount of digits is: 3"));
  d.display->setNumber(-5);
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "Cannot display -5. Value must be positive."));
  EXPECT_EQ(d.Text(), "_12");
}

TEST(MultiDimensionalArray, RowsAndOutOfRange) {
  MultiDimensionalSceneObjectArray row(3);
  EXPECT_EQ(row.Length(), 3);
  EXPECT_FALSE(row[2]);
  try {
    (void)row[3];
    // Reached only when index 3, one past the last, does not throw.
    ADD_FAILURE();
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("(3)"), std::string::npos);
  }
}

}  // namespace
