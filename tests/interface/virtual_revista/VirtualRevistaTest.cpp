// The reader's rules and the page areas on bare objects: page numbers, turning, chapters, the
// cache window's bookkeeping, the area geometry and the naming rule.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "PlayHarness.h"
#include "ThrownMessage.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scenes.h"
#include "engine/ui/Controls.h"
#include "interface/virtual_revista/ClickablePageArea.h"
#include "interface/virtual_revista/DrawnArea.h"
#include "interface/virtual_revista/VirtualBookMetadataGenerator.h"
#include "interface/virtual_revista/VirtualRevista.h"
#include "interface/virtual_revista/VirtualRevistArea.h"

using namespace Engine;
using namespace KivUtils::Interface;

namespace {

// Spreads [0,1], [2,3] … [30,31], pictures from an atlas that has none (nothing is read).
class ReaderRules : public ::testing::Test {
 protected:
  // The scene text must be registered before LoadScene can find it by name. The reader is filled
  // completely before the single frame at the end, and the tests rely on that frame having
  // initialised it.
  void SetUp() override {
    Scenes::RegisterText("Bare", R"({"objects": []})");
    ASSERT_TRUE(h.LoadScene("Bare"));
    field = World::Create("Field")->Add<UiTextField>();
    reader = World::Create("Reader")->Add<VirtualRevista>();
    reader->useAtlas = true;
    reader->hasContent = false;
    reader->pageNumberField = field;
    // Sixteen definitions result, and definition i holds pages 2i and 2i + 1, so page 6 is at
    // index 3 and the last index is 15.
    for (int p = 0; p < 32; p += 2) {
      PageDefinition d;
      d.pageNumbers = {p, p + 1};
      reader->pages.push_back(d);
    }
    reader->chapterPageNumbers = {10, 20};
    h.RunFrames(1);
  }
  void TearDown() override { Scenes::Unregister("Bare"); }
  // ShownDefinitionIndex counts definitions, not pages, so it indexes the vector directly.
  std::vector<int> shownPages() const { return reader->pages[static_cast<std::size_t>(reader->ShownDefinitionIndex())].pageNumbers; }

  Testing::PlayHarness h;
  UiTextField* field = nullptr;
  VirtualRevista* reader = nullptr;
};

TEST_F(ReaderRules, TypedPageNumbersShowTheSpreadThatHoldsTheirNormalisedNumber) {
  struct Case {
    const char* typed;
    // A number past the end falls back to the last spread and an odd one to its left page, so 99
    // and 31 both give 30. Surrounding blanks are ignored, but "4x" is refused as a whole instead
    // of being read as 4. A digit string too long for an integer counts as too large, not as
    // unreadable.
    int left;  // the spread shown and the number left in the field
  } cases[] = {{"7", 6}, {"6", 6}, {"99", 30}, {"31", 30}, {"abc", 0}, {"-5", 0}, {"", 0}, {" 12 ", 12},
               {"4x", 0}, {"99999999999999999999999", 30}, {"3", 2}};
  // The cases share one reader, so each starts from the spread the previous one left: "abc" has to
  // bring it back from 30 to 0.
  for (const auto& c : cases) {
    reader->InputFieldEndEdit(c.typed);
    EXPECT_EQ(shownPages().front(), c.left) << "typed \"" << c.typed << "\"";
    EXPECT_EQ(field->text, std::to_string(c.left)) << "typed \"" << c.typed << "\"";
  }
  EXPECT_TRUE(h.Log().Contains("Page number \"abc\" is not a number"));
}

TEST_F(ReaderRules, TurningStopsAtBothEndsAndWaitsWhileADetailIsOpen) {
  reader->GoPrev();
  EXPECT_EQ(shownPages().front(), 0) << "previous on the first spread keeps it";
  reader->InputFieldEndEdit("30");
  reader->GoNext();
  EXPECT_EQ(shownPages().front(), 30) << "next on the last spread keeps it";
  // Without the lock, GoPrev would go from 30 to 28.
  reader->canNavigate = false;
  reader->GoPrev();
  EXPECT_EQ(shownPages().front(), 30);
  reader->canNavigate = true;
  // Passing an empty text through InputFieldEndEdit would show page 0, as the typed cases prove,
  // so the field is emptied directly and the spread stays at 30.
  field->SetTextWithoutNotify("");
  reader->GoPrev();
  EXPECT_EQ(shownPages().front(), 30) << "an unreadable field turns nothing";
}

TEST_F(ReaderRules, ChapterJumpsGoToTheNearestChapterInTheirDirection) {
  // Page 12 lies between the chapters at 10 and 20, so each direction has exactly one target.
  reader->InputFieldEndEdit("12");
  reader->GoChapter(1);
  EXPECT_EQ(shownPages().front(), 20);
  // The search goes strictly past the current page: from 20 the chapter at 20 is no target, and
  // the spread stays.
  reader->GoChapter(1);
  EXPECT_EQ(shownPages().front(), 20) << "no chapter after the last";
  reader->InputFieldEndEdit("12");
  reader->GoChapter(-1);
  EXPECT_EQ(shownPages().front(), 10);
  EXPECT_EQ(Testing::ThrownMessage([&] { reader->GoChapter(0); }), "Valid values for direction are -1 and 1!");
  EXPECT_EQ(Testing::ThrownMessage([&] { reader->GoChapter(2); }), "Valid values for direction are -1 and 1!");
}

TEST_F(ReaderRules, TheCacheWindowFollowsTheCurrentSpread) {
  // Collects indices into pages, not page numbers.
  auto window = [&] {
    std::set<int> in;
    for (std::size_t i = 0; i < reader->pages.size(); ++i)
      if (reader->pages[i].isActiveInCache) in.insert(static_cast<int>(i));
    return in;
  };
  // Page 6 is index 3, and the window reaches two definitions to each side, giving 1 to 5.
  reader->InputFieldEndEdit("6");
  EXPECT_EQ(window(), (std::set<int>{1, 2, 3, 4, 5}));
  // Page 2 is index 1, so the window is cut at the front to 0 to 3. Indices 4 and 5 were active
  // before and must have been cleared by the move.
  reader->InputFieldEndEdit("2");
  EXPECT_EQ(window(), (std::set<int>{0, 1, 2, 3}));
  reader->InputFieldEndEdit("30");
  EXPECT_EQ(window(), (std::set<int>{13, 14, 15}));
}

TEST_F(ReaderRules, InitializedCallsALateSubscriberAtOnce) {
  // Initialisation is already over after the frame in SetUp, so only a call made during
  // subscribing itself can raise the counter.
  ASSERT_TRUE(reader->isInitialized);
  int calls = 0;
  reader->SubscribeInitialized([&] { ++calls; });
  EXPECT_EQ(calls, 1);
}

TEST_F(ReaderRules, APageNumberInNoSpreadChangesNothing) {
  reader->InputFieldEndEdit("8");
  // LoadPage does not clamp as typed input does: 40 is refused with false, where a typed 99 shows
  // page 30.
  EXPECT_FALSE(reader->LoadPage(40));
  EXPECT_EQ(shownPages().front(), 8);
  EXPECT_EQ(field->text, "8");
}

TEST(PageAreas, AnAreaSitsAtItsRectanglesCentreWithAColliderOfItsSize) {
  Testing::PlayHarness h;
  Scenes::RegisterText("Bare", R"({"objects": []})");
  ASSERT_TRUE(h.LoadScene("Bare"));
  auto* area = World::Create("Area")->Add<ClickablePageArea>();
  // The rectangle is given by its corner and size, so the centre is 1 + 3/2 = 2.5 across and -2 +
  // 1/2 = -1.5 up.
  area->InitArea(AreaRect(1, -2, 3, 1, {}), "5_1");
  const Vec3 p = area->transform().Position();
  EXPECT_FLOAT_EQ(p.x, 2.5f);
  EXPECT_FLOAT_EQ(p.y, -1.5f);
  auto* box = area->Get<BoxCollider>();
  ASSERT_NE(box, nullptr);
  const Vec3 s = area->transform().LocalScale();
  // The collider's size is in local units, so only its product with the scale has to equal the
  // rectangle, however the two share it.
  EXPECT_FLOAT_EQ(box->size.x * s.x, 3.0f);
  EXPECT_FLOAT_EQ(box->size.y * s.y, 1.0f);
  ASSERT_NE(area->_areaRenderer.Get(), nullptr);
  EXPECT_EQ(area->_areaRenderer->color.a, 0.0f) << "invisible until hovered";
  area->ShowOverlay(true);
  EXPECT_EQ(area->_areaRenderer->color.r, 0.25f);
  EXPECT_EQ(area->_areaRenderer->color.a, 0.25f);
  area->ShowOverlay(false);
  EXPECT_EQ(area->_areaRenderer->color.a, 0.0f);
  Scenes::Unregister("Bare");
}

TEST(PageAreas, TheAuthoringRuleNamesAnAreaByItsPageAndPlace) {
  struct Case {
    float x;  // left edge of the drawn rectangle
    // A left edge above 0 lies on the right page, which is leftPage + 1; 0 itself still counts as
    // left, hence "2_1". The index starts at 0 and the name at 1, so x 1.5 with page 4 and index 2
    // gives "5_3".
    int leftPage, index;
    const char* name;
  } cases[] = {{1.5f, 4, 2, "5_3"}, {-3, 6, 1, "6_2"}, {0.5f, 6, 1, "7_2"}, {0, 2, 0, "2_1"}, {-0.01f, 0, 0, "0_1"}};
  VirtualBookMetadataGenerator gen;
  for (const auto& c : cases) {
    DrawnArea area;
    area._areaRect = {c.x, -1, 2, 2};
    EXPECT_EQ(gen.Generate(area, c.leftPage, c.index), c.name) << "x " << c.x;
  }
}

TEST(PageAreas, MetadataFilesKeepTheAreasTheyCanUse) {
  Testing::PlayHarness h;
  // Four of the six entries are unusable: a negative width, a text as x, no Metadata, and a bare
  // number. Each is dropped with its own log line while the rest load. The last entry has no
  // position and is still kept.
  auto areas = VirtualRevistAreas::FromJson(R"({"Areas": [
      {"Rect": {"x": 1, "y": -2, "width": 3, "height": 1, "position": {"x": 2.5, "y": -1.5, "z": 0}}, "Metadata": "3_1"},
      {"Rect": {"x": 1, "y": 2, "width": -3, "height": 1}, "Metadata": "3_2"},
      {"Rect": {"x": "a", "y": 2, "width": 3, "height": 1}, "Metadata": "3_3"},
      {"Rect": {"x": 1, "y": 2, "width": 3, "height": 1}},
      7,
      {"Rect": {"x": -5, "y": 0, "width": 2, "height": 2}, "Metadata": "2_1"}]})",
                                            "Page2.json");
  ASSERT_TRUE(areas);
  ASSERT_EQ(areas->Areas().size(), 2u);
  EXPECT_EQ(areas->Areas()[0].Metadata(), "3_1");
  EXPECT_FLOAT_EQ(areas->Areas()[0].Rect().position.x, 2.5f);
  EXPECT_EQ(areas->Areas()[1].Metadata(), "2_1");
  EXPECT_EQ(h.Log().Count("left out"), 4u);
  // The whole text is refused when it does not parse or its root is not an object with an Areas
  // array. An empty array is a valid result, which the check after the loop separates from
  // failure.
  for (const char* bad : {"", "{", "[]", "{\"Areas\": 3}", "null"})
    EXPECT_FALSE(VirtualRevistAreas::FromJson(bad, "x")) << bad;
  EXPECT_TRUE(VirtualRevistAreas::FromJson(R"({"Areas": []})", "x"));
}

}  // namespace
