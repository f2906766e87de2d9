/*
 * Tests arithmetic exercises and the on-screen typing of their answers. SimpleCalc holds two terms
 * and an operation, works out the result and parses typed text; SimpleCalcGenerator draws such
 * exercises within configured ranges and carry rules, once Configure has accepted the settings. In
 * the typing tests a click on a key object makes MathKeyboard raise MathKeyPressed,
 * MathNumberTyper then changes the digit sequences it was given, and Value reads the number back
 * from them. Fixed random seeds make the runs that check many draws repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "PlayHarness.h"
#include "ThrownMessage.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/random/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "events/MouseEventSystem.h"
#include "math_util/Blinker.h"
#include "math_util/MathKeyboard.h"
#include "math_util/MathNumberTyper.h"
#include "math_util/SimpleCalc.h"
#include "math_util/SimpleCalcGenerator.h"

using namespace Engine;
using namespace KivUtils::MathUtil;
using KivUtils::GameUtil::NumberRange;
using Engine::Testing::ThrownMessage;
using PR = SimpleCalc::ParseResult;

namespace {

// The terms must be ones that Create accepts, since *c needs a value: 12/3 gives one, 7/2 does
// not.
SimpleCalc make(int a, int b, MathOperation op) {
  std::optional<SimpleCalc> c;
  EXPECT_TRUE(SimpleCalc::Create(a, b, op, c));
  return *c;
}

TEST(SimpleCalcs, CreateResultAndText) {
  // Division is accepted when it leaves no remainder, so 7/2 and 5/0 are refused while 0/0 counts
  // as 0. The reversed text swaps the terms but keeps the result: 3-4=-1 becomes "4-3=-1", which
  // is a true equation only for operations whose order does not matter.
  struct Case {
    int a, b;
    MathOperation op;
    bool accepted;
    int result;
    std::string text, reversed;
  };
  using M = MathOperation;
  for (const Case& c : {Case{12, 7, M::ADDITION, true, 19, "12+7=19", "7+12=19"},
                        Case{3, 4, M::SUBTRACTION, true, -1, "3-4=-1", "4-3=-1"},
                        Case{6, 7, M::MULTIPLICATION, true, 42, "6*7=42", "7*6=42"},
                        Case{12, 3, M::DIVISION, true, 4, "12/3=4", "3/12=4"},
                        Case{-9, 3, M::DIVISION, true, -3, "-9/3=-3", "3/-9=-3"},
                        Case{8, -1, M::DIVISION, true, -8, "8/-1=-8", "-1/8=-8"},
                        Case{0, 0, M::DIVISION, true, 0, "0/0=0", "0/0=0"},
                        Case{7, 2, M::DIVISION, false, 0, "", ""}, Case{5, 0, M::DIVISION, false, 0, "", ""}}) {
    SCOPED_TRACE(std::to_string(c.a) + SimpleCalc::Symbol(c.op) + std::to_string(c.b));
    std::optional<SimpleCalc> calc;
    EXPECT_EQ(SimpleCalc::Create(c.a, c.b, c.op, calc), c.accepted);
    EXPECT_EQ(calc.has_value(), c.accepted);
    // A refused case has no exercise to look at; its result and texts in the table are
    // placeholders.
    if (!calc) continue;
    EXPECT_EQ(calc->getResult(), c.result);
    EXPECT_EQ(calc->ToString(), c.text);
    EXPECT_EQ(calc->ToString(true), c.reversed);
  }
  // Equality respects the order of the terms, so 3+4 and 4+3 differ although their results agree.
  EXPECT_EQ(make(3, 4, MathOperation::ADDITION), make(3, 4, MathOperation::ADDITION));
  EXPECT_NE(make(3, 4, MathOperation::ADDITION), make(4, 3, MathOperation::ADDITION));
  EXPECT_TRUE(SimpleCalc::Equals(std::nullopt, std::nullopt));
  EXPECT_FALSE(SimpleCalc::Equals(make(1, 1, MathOperation::ADDITION), std::nullopt));
}

TEST(SimpleCalcs, CarriesAndBorrows) {
  struct Case {
    int a, b;
    MathOperation op;
    bool any;
    // One entry for each digit column of the longer term, highest column first, true where that
    // column carries or borrows. In 95+7, 5+7=12 carries and then 9+0+1=10 carries, giving {true,
    // true}; the extra digit of 102 adds no entry. In 100-1 the units and tens borrow but the
    // hundreds do not. 0+0 has no columns at all.
    std::vector<bool> spots;
  };
  using M = MathOperation;
  for (const Case& c : {Case{27, 15, M::ADDITION, true, {false, true}}, Case{52, 17, M::SUBTRACTION, true, {false, true}},
                        Case{40, 10, M::SUBTRACTION, false, {false, false}}, Case{95, 7, M::ADDITION, true, {true, true}},
                        Case{999, 1, M::ADDITION, true, {true, true, true}}, Case{100, 1, M::SUBTRACTION, true, {false, true, true}},
                        Case{0, 0, M::ADDITION, false, {}}, Case{12, 3, M::ADDITION, false, {false, false}}}) {
    SCOPED_TRACE(make(c.a, c.b, c.op).ToString());
    std::vector<bool> spots;
    EXPECT_EQ(make(c.a, c.b, c.op).HasTrecere(spots), c.any);
    EXPECT_EQ(spots, c.spots);
  }
  Testing::LogCapture log;
  // Starts with an element so that the empty vector afterwards proves HasTrecere cleared it. For
  // multiplication it returns true without looking at the digits, so callers must not read that as
  // a carry found.
  std::vector<bool> spots{true};
  EXPECT_TRUE(make(6, 7, MathOperation::MULTIPLICATION).HasTrecere(spots));
  EXPECT_TRUE(spots.empty());
  EXPECT_TRUE(log.Has(LogLevel::Warning, "trecere check not supported for division and multiplication."));
}

TEST(SimpleCalcs, ParsingTypedExercises) {
  struct Case {
    std::string text;
    PR result;
    std::string parsed;
  };
  // ':' and 'x' are read as '/' and '*'. Spaces are invalid characters, and the sign in "3-4=-1"
  // counts as a second operation, so a negative result cannot be typed. 99999999999 does not fit a
  // 32-bit int, hence INVALID_TERM. 7/2=3 fails when the exercise is created, before its result is
  // compared, while "3+4=7=7" is accepted as 3+4=7.
  for (const Case& c : {Case{"12:3=4", PR::SUCCES, "12/3=4"}, Case{"2x3=6", PR::SUCCES, "2*3=6"},
                        Case{"12+7=19", PR::SUCCES, "12+7=19"}, Case{" 3 + 4 = 7", PR::INVALID_CHAR, ""},
                        Case{"3-4=-1", PR::TO_MANY_OPERATIONS, ""}, Case{"3+4", PR::NO_EQUAL, ""},
                        Case{"34=7", PR::NO_OPERATION, ""}, Case{"3+=7", PR::EMPTY_TERM, ""}, Case{"+4=4", PR::EMPTY_TERM, ""},
                        Case{"3+4=", PR::EMPTY_TERM, ""}, Case{"3+4=8", PR::WRONG_RESULT, ""},
                        Case{"7/2=3", PR::CALC_CREATE_FAILD, ""}, Case{"3a+4=7", PR::INVALID_CHAR, ""},
                        Case{"99999999999+1=1", PR::INVALID_TERM, ""}, Case{"3+4=7=7", PR::SUCCES, "3+4=7"},
                        Case{"3=4+7", PR::EMPTY_TERM, ""}}) {
    SCOPED_TRACE(c.text);
    std::optional<SimpleCalc> value;
    EXPECT_EQ(SimpleCalc::FromString(c.text, value), c.result);
    EXPECT_EQ(value.has_value(), c.result == PR::SUCCES);
    if (value) {
      EXPECT_EQ(value->ToString(), c.parsed);
    }
  }
}

class Generator : public ::testing::Test {
 protected:
  // Each call adds a new component with default settings, so one case's changes cannot leak into
  // the next. The world holds the component; callers get a plain pointer.
  SimpleCalcGenerator* gen() {
    auto* g = World::Create("Generator")->Add<SimpleCalcGenerator>();
    return g;
  }
  Testing::PlayHarness h;
};

TEST_F(Generator, ConfigurationErrors) {
  struct Case {
    const char* what;
    std::function<void(SimpleCalcGenerator&)> set;
    std::string error;  // empty: configured
  };
  // Each entry starts from the defaults, which are valid, and changes just enough to trigger the
  // message beside it. A carry pattern needs specialTrecereCheck, which in turn needs both
  // canHaveTrecere and mustHaveTrecere.
  const std::vector<Case> cases = {
      {"defaults", [](SimpleCalcGenerator&) {}, ""},
      {"no operation", [](SimpleCalcGenerator& g) { g.useAddition = false; },
       "Invalid configuration, no operations where selected!"},
      {"must without can", [](SimpleCalcGenerator& g) { g.canHaveTrecere = false; g.mustHaveTrecere = true; },
       "Invalid configuration, mustHaveTrecere means canHaveTrecere must be true."},
      {"special without can", [](SimpleCalcGenerator& g) { g.canHaveTrecere = false; g.specialTrecereCheck = true; },
       "Invalid configuration, canHaveTrecere must be true if specialTrecereCheckParams is true."},
      {"pattern without special", [](SimpleCalcGenerator& g) { g.specialTrecereCheckParams = {false, true}; },
       "Invalid configuration, specialTrecereCheck must be true if specialTrecereCheckParams is defined."},
      {"pattern without must",
       [](SimpleCalcGenerator& g) { g.specialTrecereCheck = true; g.specialTrecereCheckParams = {false, true}; },
       "Invalid configuration, witch specialTrecereCheck mustHaveTrecere must be true."},
      {"special, no pattern, no must", [](SimpleCalcGenerator& g) { g.specialTrecereCheck = true; },
       "Invalid configuration, witch specialTrecereCheck mustHaveTrecere must be true."},
      {"pattern too short",
       [](SimpleCalcGenerator& g) {
         // The largest result in the default range has two digits, so a pattern with one entry is
         // refused, as the "(1!=2)" in the message shows.
         g.specialTrecereCheck = g.mustHaveTrecere = true;
         g.specialTrecereCheckParams = {true};
       },
       "Invalid configuration, specialTrecereCheckParams length must match the maximum number of digits of a possible "
       "result. (1!=2)"},
      {"pattern all false",
       [](SimpleCalcGenerator& g) {
         g.specialTrecereCheck = g.mustHaveTrecere = true;
         g.specialTrecereCheckParams = {false, false};
       },
       "Invalid configuration: At least one element in specialTrecereCheckParams must be true!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, an error logged by an earlier case could satisfy the check for this one.
    h.Log().Clear();
    auto* g = gen();
    // The settings go in before Configure, which is the step that validates them.
    c.set(*g);
    g->Configure();
    EXPECT_EQ(g->IsConfigured(), c.error.empty());
    if (!c.error.empty()) {
      EXPECT_TRUE(h.Log().Has(LogLevel::Error, c.error)) << ::testing::PrintToString(h.Log().Lines(LogLevel::Error));
    }
  }
  // A new generator that has not been configured: GenerateCalc logs an error and returns no value
  // instead of throwing.
  auto* g = gen();
  EXPECT_FALSE(g->GenerateCalc(false).has_value());
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "Must call Configure before generating any calculations!"));
  // Addition is still on by default, so this mixes a checked operation with an unchecked one and
  // draws a warning: the carry check covers addition and subtraction alone.
  g->useMultiplication = true;
  g->Configure();
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "Trecere check will not be performed for division and/or multiplication."));
}

TEST_F(Generator, ExercisesKeepToTheirConstraints) {
  struct Case {
    const char* what;
    std::function<void(SimpleCalcGenerator&)> set;
    std::function<bool(const SimpleCalc&)> holds;
  };
  auto trecere = [](const SimpleCalc& c) {
    std::vector<bool> s;
    return c.HasTrecere(s);
  };
  // "set" narrows a default generator and "holds" tests the exercise independently of it. With
  // terms of 10 to 60 and 10 to 30 the largest sum is 90, so the result limit of 99 excludes
  // nothing and the carry rule does the filtering: 24+13 passes without a carry, 27+15 with one.
  const std::vector<Case> cases = {
      {"sums without carries", [](SimpleCalcGenerator& g) { g.canHaveTrecere = false; g.resultRange = {0, 99}; g.firstTermRange = {10, 60}; g.secondTermRange = {10, 30}; },
       [&](const SimpleCalc& c) { return !trecere(c) && c.getResult() <= 99; }},
      {"sums with a carry", [](SimpleCalcGenerator& g) { g.mustHaveTrecere = true; g.resultRange = {0, 99}; g.firstTermRange = {10, 60}; g.secondTermRange = {10, 30}; },
       [&](const SimpleCalc& c) { return trecere(c); }},
      {"a carry into the tens only",
       [](SimpleCalcGenerator& g) {
         g.mustHaveTrecere = g.specialTrecereCheck = true;
         // The units column must carry and the tens column must not: 27+15 fits, while 24+13 has
         // no carry at all.
         g.specialTrecereCheckParams = {false, true};
         g.resultRange = {0, 99};
         g.firstTermRange = {10, 60};
         g.secondTermRange = {1, 30};
       },
       [](const SimpleCalc& c) {
         std::vector<bool> s;
         c.HasTrecere(s);
         // Two single-digit terms have one column, so 7+5 would give {true}; padding on the left
         // lines it up with the two-entry pattern.
         if (s.size() == 1) s.insert(s.begin(), false);
         return s == std::vector<bool>{false, true};
       }},
      {"differences that stay positive",
       [](SimpleCalcGenerator& g) { g.useAddition = false; g.useSubstraction = true; g.resultRange = {0, 20}; },
       [](const SimpleCalc& c) { return c.operation == MathOperation::SUBTRACTION && c.getResult() >= 0; }},
      {"whole quotients",
       [](SimpleCalcGenerator& g) { g.useAddition = false; g.useDivision = true; g.firstTermRange = {1, 30}; g.secondTermRange = {1, 6}; g.resultRange = {1, 30}; },
       [](const SimpleCalc& c) { return c.FirstTerm() % c.SecondTerm() == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Seeded again for each case, so a failure repeats whatever order or number of cases came
    // before.
    Random::Seed(11);
    auto* g = gen();
    c.set(*g);
    g->Configure();
    ASSERT_TRUE(g->IsConfigured());
    // Passing false allows repeats, so 40 draws cannot run a small range dry.
    for (int i = 0; i < 40; ++i) {
      auto calc = g->GenerateCalc(false);
      ASSERT_TRUE(calc.has_value());
      EXPECT_TRUE(c.holds(*calc)) << calc->ToString();
      EXPECT_TRUE(g->resultRange.verify(calc->getResult(), KivUtils::GameUtil::ComparisonMethod::EQ));
    }
  }
}

TEST_F(Generator, RememberedExercisesComeOnceInEitherOrder) {
  Random::Seed(3);
  auto* g = gen();
  g->useSubstraction = true;
  g->firstTermRange = {0, 4};
  g->secondTermRange = {0, 4};
  g->resultRange = {0, 8};
  g->Configure();
  std::set<std::string> given;
  // At most 30 exercises exist here: 15 sums of terms 0 to 4 when swapped pairs count once, and 15
  // differences that do not fall below 0. Sixty rounds are therefore enough to use them up and
  // reach the error expected at the end.
  for (int i = 0; i < 60; ++i) {
    auto calc = g->GenerateCalc(true);
    if (!calc) break;
    // insert().second is false when the text is already in the set, which exposes a repeat.
    EXPECT_TRUE(given.insert(calc->ToString()).second) << calc->ToString() << " twice";
    // This exercise is already in the set, so 2+2 would find itself as its own swapped form.
    // Differences are left out because swapping their terms makes a different exercise.
    if (calc->operation == MathOperation::ADDITION && calc->FirstTerm() != calc->SecondTerm()) {
      EXPECT_FALSE(given.count(calc->ToString(true))) << calc->ToString() << " after its swapped form";
    }
  }
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "MAX_GEN_ITTERATIONS reached, invalid config?")) << "the exercises run out";
}

TEST_F(Generator, ImpossibleConstraintsEndAfterTheAttempts) {
  auto* g = gen();
  g->firstTermRange = {0, 3};
  g->secondTermRange = {0, 3};
  // The largest sum is 3+3=6, far below 50. Configure does not notice that the ranges cannot meet;
  // GenerateCalc finds out by using up its limited attempts, and then returns no value.
  g->resultRange = {50, 60};
  g->Configure();
  EXPECT_FALSE(g->GenerateCalc(false).has_value());
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "MAX_GEN_ITTERATIONS reached, invalid config?"));
}

TEST(CloseNumbers, DistinctNeighboursOrErrors) {
  Random::Seed(5);
  for (int run = 0; run < 20; ++run) {
    auto n = SimpleCalcGenerator::GenerateCloseNumbers(5, 0, 10, 3);
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(std::set<int>(n.begin(), n.end()).size(), 3u);
    // Three numbers near 5 come from at most three steps away and leave out 5 itself, so 2 to 4
    // and 6 to 8 are allowed.
    for (int v : n) EXPECT_TRUE((v >= 2 && v <= 4) || (v >= 6 && v <= 8)) << v;
  }
  // Between 0 and 3, leaving out the original 0, just 1, 2 and 3 remain, so a count of 3 must
  // return them all. The order is random, hence the sort.
  auto edge = SimpleCalcGenerator::GenerateCloseNumbers(0, NumberRange(0, 3), 3);
  std::sort(edge.begin(), edge.end());
  EXPECT_EQ(edge, (std::vector<int>{1, 2, 3}));
  struct Case {
    int original, min, max, count;
    std::string error;
  };
  // Each row breaks a different rule. With 4 to 6 around 5, two candidates remain, fewer than the
  // three asked for; 11 lies outside its range, so it could not be left out of it.
  for (const Case& c : {Case{5, 0, 10, 1, "Invalid value for count, must be greater than 2"},
                        Case{5, 10, 0, 3, "min cannot be smaller than max"},
                        Case{5, 4, 6, 3, "count cannot be smaller than the difference between min and max"},
                        Case{11, 0, 10, 3, "Original number isnt in the given range, this can/will caouse an infinte loop!"}}) {
    EXPECT_EQ(ThrownMessage([&] { SimpleCalcGenerator::GenerateCloseNumbers(c.original, c.min, c.max, c.count); }), c.error);
  }
}

// A keyboard of digit keys 0-9 and a delete key, feeding a typer of three digits with carets.
class Typing : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneObject* kb = World::Create("Keyboard");
    keyboard = kb->Add<MathKeyboard>();
    // Keys are added in ascending order because the index in numberKeys is the digit itself;
    // digitKey() relies on that.
    for (int d = 0; d < 10; ++d) keyboard->numberKeys.emplace_back(key(std::to_string(d)));
    keyboard->DeleteKey = key("Delete");
    typer = World::Create("Typer")->Add<MathNumberTyper>();
    typer->keyboard = keyboard;
    typer->useBlinkers = true;
    for (int i = 0; i < 3; ++i) {
      SceneObject* digit = World::Create("Digit" + std::to_string(i));
      auto* seq = digit->Add<KivUtils::Visual::ObjectSequence>();
      // Children 0 to 9 stand for the digits and child 10 for an empty place, so the eleventh
      // child is needed and is the one selected at the start.
      for (int k = 0; k <= 10; ++k) seq->children.emplace_back(digit->CreateChild(std::to_string(k)));
      seq->setCurrentChildIndex(10);
      typer->digits.emplace_back(seq);
      SceneObject* caret = World::Create("Caret" + std::to_string(i));
      caret->Add<SpriteRenderer>();
      typer->carretBlinkers.emplace_back(caret->Add<Blinker>());
    }
    // Lets the components start before a test uses them: press() looks up a MouseEventSystem on
    // the key, which this fixture does not add itself.
    h.RunFrames(1);
  }
  SceneObject* key(const std::string& name) {
    SceneObject* k = World::Create(name);
    k->Add<BoxCollider>();
    return k;
  }
  // Raises the click directly on the key's event, so no pointer position or collider hit is
  // involved.
  void press(SceneObject* k) { k->Get<KivUtils::Events::MouseEventSystem>()->MouseEvent.Raise(k, KivUtils::Events::MouseEventType::CLICK); }
  SceneObject* digitKey(int d) { return keyboard->numberKeys[static_cast<std::size_t>(d)].Get(); }
  // One flag per caret, from left to right; true marks the place the next digit will go to.
  std::vector<bool> blinking() {
    std::vector<bool> out;
    for (auto& b : typer->carretBlinkers) out.push_back(b->blink);
    return out;
  }
  Testing::PlayHarness h;
  // Both point to components held by the world and are set in SetUp; nothing here deletes them.
  MathKeyboard* keyboard = nullptr;
  MathNumberTyper* typer = nullptr;
};

TEST_F(Typing, KeysTypeDigitsAndDeleteStepsBack) {
  std::vector<std::pair<MathKeyType, int>> heard;
  keyboard->MathKeyPressed.Subscribe([&](MathKeyType t, int v, SceneObject*) { heard.emplace_back(t, v); });
  EXPECT_EQ(blinking(), (std::vector<bool>{true, false, false}));
  for (int d : {1, 2, 3}) press(digitKey(d));
  EXPECT_EQ(typer->Value(), 123);
  EXPECT_EQ(blinking(), (std::vector<bool>{false, false, false})) << "no digit left";
  // The number is full, so the typer ignores this key, but the keyboard still raises its event.
  // That shifts the positions in "heard" checked below.
  press(digitKey(9));
  EXPECT_EQ(typer->Value(), 123) << "no digit left for a fourth";
  press(keyboard->DeleteKey.Get());
  EXPECT_EQ(typer->Value(), 12);
  EXPECT_EQ(blinking(), (std::vector<bool>{false, false, true}));
  // Stops the typer, not the keyboard: the 4 pressed next is still heard but leaves the value at
  // 12.
  typer->canType = false;
  press(digitKey(4));
  EXPECT_EQ(typer->Value(), 12);
  typer->canType = true;
  typer->Clear();
  EXPECT_EQ(typer->Value(), 0);
  EXPECT_EQ(typer->CurrentTypingIndex(), 0);
  EXPECT_EQ(heard.front(), (std::pair{MathKeyType::NUMBER, 1}));
  // Index 4 follows 1, 2, 3 and the ignored 9. Keys without a digit report -1 as their value.
  EXPECT_EQ(heard[4], (std::pair{MathKeyType::DELETE, -1}));
  keyboard->numberKeys[0]->Get<KivUtils::Events::MouseEventSystem>()->MouseEvent.Raise(digitKey(0), KivUtils::Events::MouseEventType::DOWN);
  // The six are 1, 2, 3, 9, delete and 4; the DOWN event just raised adds nothing.
  EXPECT_EQ(heard.size(), 6u) << "only taps count";
}

TEST_F(Typing, AnEmptyDigitBetweenCountsAsZero) {
  // Sets the digits directly, since typing fills them from the left and would not leave a gap. The
  // places read 4, empty, 7, which gives 4*100 + 0*10 + 7 = 407.
  typer->digits[0]->setCurrentChildIndex(4);
  typer->digits[1]->setCurrentChildIndex(10);
  typer->digits[2]->setCurrentChildIndex(7);
  EXPECT_EQ(typer->Value(), 407);
  typer->digits[2]->setCurrentChildIndex(10);
  EXPECT_EQ(typer->Value(), 4) << "empty digits at the right end are skipped";
}

TEST_F(Typing, CaretBlinksOnlyWhereTheNextDigitGoes) {
  auto* caret = typer->carretBlinkers[0].Get();
  auto* r = caret->Get<SpriteRenderer>();
  const Color first = r->color;
  // The typer is empty, so the first caret is the blinking one. After 0.35 s it has switched
  // colour once, and after 0.65 s in total it has switched back.
  h.RunSeconds(0.35);
  EXPECT_NE(r->color, first) << "switched after blinkDuration";
  h.RunSeconds(0.3);
  EXPECT_EQ(r->color, first);
  auto* idle = typer->carretBlinkers[1].Get();
  // The second caret does not blink, so with this flag set it turns fully transparent by the next
  // frame.
  idle->hideAfterDisplay = true;
  h.RunFrames(1);
  EXPECT_EQ(idle->Get<SpriteRenderer>()->color, Color::Clear());
}

TEST(MathKeyboards, ATyperWarnsAboutOperationKeys) {
  Testing::PlayHarness h;
  auto* kb = World::Create("Keyboard")->Add<MathKeyboard>();
  SceneObject* plus = World::Create("Plus");
  plus->Add<BoxCollider>();
  kb->AddKey = plus;
  auto* typer = World::Create("Typer")->Add<MathNumberTyper>();
  typer->keyboard = kb;
  typer->useBlinkers = true;
  // Two digits and no blinkers: with useBlinkers on, the counts must agree, so this triggers the
  // error checked below.
  typer->digits.resize(2);
  h.RunFrames(1);
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning,
                          "MathNumberTyper only supports numbers and delete, but the assigned keyboard has other keys, "
                          "those will be ignored!"));
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "The number of digits and blinkers must mach!"));
  std::vector<MathKeyType> heard;
  // The warning concerns the typer alone. The keyboard still reports operation keys to other
  // subscribers, with -1 in place of a digit.
  kb->MathKeyPressed.Subscribe([&](MathKeyType t, int v, SceneObject*) {
    heard.push_back(t);
    EXPECT_EQ(v, -1);
  });
  plus->Get<KivUtils::Events::MouseEventSystem>()->MouseEvent.Raise(plus, KivUtils::Events::MouseEventType::CLICK);
  EXPECT_EQ(heard, std::vector<MathKeyType>{MathKeyType::ADD});
}

}  // namespace
