// The magazine scene: played from the main menu, its cache window over the content's spreads,
// and what it does with bad content and bad typing.
#include <algorithm>
#include <functional>
#include <map>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "MenuScenes.h"
#include "TempFolder.h"
#include "engine/audio/Audio.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/ui/Controls.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "interface/virtual_revista/AreaLoader.h"
#include "interface/virtual_revista/ClickablePageArea.h"
#include "interface/virtual_revista/VirtualBookMetadataGenerator.h"
#include "interface/virtual_revista/VirtualRevista.h"
#include "interface/virtual_revista/VirtualRevistArea.h"

using namespace Engine;
using namespace KivUtils::Interface;

namespace KivTest {
namespace {

// Drives the real Revista scene the way a reader would, through taps, slides and key presses, and
// checks which spread, areas and pictures come out. MagazineScene runs over the built assets,
// while BadMagazine borrows that scene file but points the assets at a temporary folder holding
// small and partly broken files. In both, the assets are overridden before the scene is loaded.
// Spreads load over several frames, so a test calls settled after a move before it looks at the
// result. A spread index is the left page number halved: spread 3 is pages 6-7.
const std::filesystem::path kAssets(KIV_ASSETS_DIR);

// Looks for one scene, one spread picture and one metadata file as a sample of the whole build.
// BadMagazine needs it too, because it takes its scene text from the built assets.
bool contentBuilt() {
  return std::filesystem::exists(kAssets / "scenes" / "Revista.scene.json") &&
         std::filesystem::exists(kAssets / "revista" / "2-3.jpg") &&
         std::filesystem::exists(kAssets / "revista" / "areas" / "Page2.json");
}

// Counts over the whole trace, so a test that wants the clips of a single step clears the trace
// just before it.
std::size_t plays(const std::string& clip) {
  const auto trace = Audio::Trace();
  return static_cast<std::size_t>(std::count_if(trace.begin(), trace.end(), [&](const auto& r) { return r.clip == clip; }));
}

// Needs a main camera, so it can only be called once a scene with one is loaded.
Vec2 screenOf(Vec3 world) { return Camera::Main()->WorldToScreen(world).xy(); }
// A path that finds nothing reads as inactive, just like a hidden object.
bool active(const char* path) {
  SceneObject* o = World::FindPath(path);
  return o && o->ActiveInHierarchy();
}
// A missing object, renderer or sprite all give an empty string, so a comparison with a picture
// name fails instead of crashing the test.
std::string spriteName(const char* path) {
  SceneObject* o = World::FindPath(path);
  auto* r = o ? o->Get<SpriteRenderer>() : nullptr;
  return r && r->sprite ? r->sprite->name : std::string();
}

// Plays over the built content. Tests choose their own way in: through the menu, straight into the
// scene, or only reading the files.
class MagazineScene : public MenuTest {
 protected:
  // GTEST_SKIP returns at once, so nothing below runs without content. The two scene names are
  // unregistered after the base set-up, so that any registration it left under them is gone before
  // a test loads them.
  void SetUp() override {
    if (!contentBuilt()) GTEST_SKIP() << "content not built";
    MenuTest::SetUp();
    Paths::OverrideAssets(kAssets);
    for (const char* s : {"Interface", "Revista"}) Scenes::Unregister(s);
    Navigator::getInstance()->setLoadingScreenTemplate<LoadingScreen>(ObjectTemplate::Find("LoadingScreen"));
  }
  VirtualRevista* reader() const { return World::FindComponent<VirtualRevista>(); }
  // Waits for the spread of that index to be on screen with every picture of the window read.
  bool settled(int index) {
    // The reader is looked up afresh on every check, and finding none counts as not settled, so
    // the wait may begin before the scene has its reader. Both the index on screen and the current
    // index must match, because a turn under way can have them apart.
    return h.AwaitWork(
        [this, index] {
          VirtualRevista* r = reader();
          return r && r->ShownDefinitionIndex() == index && r->currentDefinitionIndex == index && !r->IsLoading();
        },
        "spread " + std::to_string(index) + " on screen with its window read");
  }
  // A spread counts as loaded when its page sprite is set. The reader is used unchecked, so the
  // scene must be loaded first.
  std::set<int> loadedSpreads() const {
    std::set<int> in;
    VirtualRevista* r = reader();
    for (std::size_t i = 0; i < r->pages.size(); ++i)
      if (r->pages[i].page) in.insert(static_cast<int>(i));
    return in;
  }
  // Hovering takes a finger on the screen: pressed on the bare desk, slid over the target.
  void hover(Vec3 world) {
    // The press gets a frame of its own on the desk, so it does not begin on the target. The
    // finger stays down afterwards, so each hover needs a release before the next tap.
    h.PointerDown(screenOf(kDesk));
    h.RunFrames(1);
    h.PointerMove(screenOf(world));
    h.RunFrames(3);
  }
  // Slides back to the desk and lifts the finger there: no tap on anything.
  void release() {
    // The finger leaves the target and two frames pass before it lifts, so the target sees the
    // hover end first.
    h.PointerMove(screenOf(kDesk));
    h.RunFrames(2);
    h.PointerUp(screenOf(kDesk));
    h.RunFrames(1);
  }
  // World position left of the pages; the left-hand areas written by BadMagazine, for comparison,
  // begin at x -5.8.
  static constexpr Vec3 kDesk{-8.9f, -4.6f, 0};
  // An area that is not there gives the origin, so the checks that follow fail instead of the
  // lookup crashing.
  Vec3 areaCentre(const std::string& name) {
    SceneObject* o = World::FindPath("ClickableArea_" + name);
    return o ? o->transform.Position() : Vec3{};
  }
};

// A child opens the magazine from the menu, turns spreads, types a page, jumps chapters, uses
// the contents, looks at a page region and at a touch area, and goes back to the menu.
TEST_F(MagazineScene, PlayedFromTheMenuAndBack) {
  // Steps that later ones depend on use ASSERT and stop the test; the rest use EXPECT, so one run
  // can report several failures.
  OpenMenu();
  ASSERT_TRUE(h.TapObject("magazine"));
  ASSERT_TRUE(Reach("Revista"));
  ASSERT_TRUE(settled(0));
  EXPECT_EQ(plays("magazine"), 1u) << "the button says its line once";
  EXPECT_EQ(spriteName("Spread"), "0-1");
  EXPECT_NE(World::FindPath("ClickableArea_0_1"), nullptr);
  EXPECT_NE(World::FindPath("ClickableArea_1_1"), nullptr);
  // Kept for the whole visit: the field belongs to the scene, not to a spread, so page turns leave
  // the pointer valid. It must not be used after going Home.
  auto* field = World::FindPath("PageCanvas/PageField/Field")->Get<UiTextField>();

  // Without this the clips played on the way in from the menu would be counted with those of this
  // one turn.
  Audio::ClearTrace();
  ASSERT_TRUE(h.TapObject("Buttons/Next"));
  ASSERT_TRUE(settled(1));
  // The field shows the left page of the spread, 2 * 1 = 2.
  EXPECT_EQ(field->text, "2");
  EXPECT_EQ(spriteName("Spread"), "2-3");
  EXPECT_EQ(World::FindPath("ClickableArea_0_1"), nullptr) << "the cover's areas went with it";
  for (const char* a : {"2_1", "2_2", "3_1", "3_2"}) EXPECT_NE(World::FindPath(std::string("ClickableArea_") + a), nullptr) << a;
  EXPECT_EQ(plays("click"), 1u);
  EXPECT_EQ(plays("whoosh"), 1u);
  ASSERT_TRUE(h.TapObject("Buttons/Prev"));
  ASSERT_TRUE(settled(0));

  // A typed page: the field is tapped, cleared, given 7; spread 6-7 shows as page 6.
  ASSERT_TRUE(h.TapObject("PageCanvas/PageField/Field"));
  // One Backspace is enough because the field holds the single character 0 of the cover. Typing 7
  // gives 7 / 2 = 3, and the field is then rewritten to 2 * 3 = 6.
  h.PressKey(Key::Backspace);
  h.TypeText("7");
  h.RunFrames(1);
  h.PressKey(Key::Return);
  ASSERT_TRUE(settled(3));
  EXPECT_EQ(field->text, "6");

  // The forward jump skips spread 4 and lands on 5, page 10; the jump back returns to 3, page 6.
  ASSERT_TRUE(h.TapObject("Buttons/NextChapter"));
  ASSERT_TRUE(settled(5));
  EXPECT_EQ(field->text, "10");
  ASSERT_TRUE(h.TapObject("Buttons/PrevChapter"));
  ASSERT_TRUE(settled(3));
  EXPECT_EQ(field->text, "6");

  // The contents panel: opened, closed, opened again and an entry chosen.
  ASSERT_TRUE(h.TapObject("Buttons/Contents"));
  h.RunFrames(1);
  EXPECT_TRUE(active("ContentCanvas"));
  // Page previews are held off while the contents panel covers the spread.
  EXPECT_TRUE(reader()->blockPreview);
  ASSERT_TRUE(h.TapObject("ContentCanvas/Panel/Close"));
  h.RunFrames(1);
  EXPECT_FALSE(active("ContentCanvas"));
  ASSERT_TRUE(h.TapObject("Buttons/Contents"));
  h.RunFrames(1);
  // Choosing an entry both moves to its spread and closes the panel, with no tap on Close.
  ASSERT_TRUE(h.TapObject("ContentCanvas/Panel/Entry5"));
  ASSERT_TRUE(settled(8));
  EXPECT_FALSE(active("ContentCanvas"));
  EXPECT_EQ(field->text, "16");

  // A page region: the left page's top quarter, beside its card.
  const Vec3 regionPoint{-6.55f, 3.1f, 0};
  hover(regionPoint);
  EXPECT_TRUE(active("Preview"));
  EXPECT_EQ(spriteName("Preview/Picture"), "16_1");
  release();
  EXPECT_FALSE(active("Preview"));
  EXPECT_FALSE(active("Detail")) << "sliding over a region opens nothing";
  h.Tap(screenOf(regionPoint));
  h.RunFrames(1);
  EXPECT_TRUE(active("Detail"));
  EXPECT_EQ(spriteName("Detail/Picture"), "16_1");
  EXPECT_FALSE(reader()->canNavigate);
  ASSERT_TRUE(h.TapObject("Buttons/Next"));  // under the open picture: nothing turns
  h.RunFrames(2);
  EXPECT_EQ(reader()->currentDefinitionIndex, 8);
  ASSERT_TRUE(h.TapObject("Detail/Back"));
  h.RunFrames(1);
  EXPECT_FALSE(active("Detail"));
  EXPECT_TRUE(reader()->canNavigate);

  // A touch area from the spread's metadata: tinted and previewed while hovered, opened on a tap.
  auto* area = World::FindPath("ClickableArea_17_2")->Get<ClickablePageArea>();
  hover(areaCentre("17_2"));
  // Hovering shows only through the alpha: 0.25 under the finger and 0, fully transparent, at
  // rest.
  EXPECT_FLOAT_EQ(area->_areaRenderer->color.a, 0.25f);
  EXPECT_TRUE(active("Preview"));
  EXPECT_EQ(spriteName("Preview/Picture"), "17_2");
  release();
  EXPECT_FLOAT_EQ(area->_areaRenderer->color.a, 0.0f);
  EXPECT_FALSE(active("Preview"));
  EXPECT_FALSE(active("Detail"));
  h.Tap(screenOf(areaCentre("17_2")));
  h.RunFrames(1);
  EXPECT_TRUE(active("Detail"));
  EXPECT_EQ(spriteName("Detail/Picture"), "17_2");
  // While a picture is open the reader takes away its other controls: the home button and page
  // field are hidden, the area stops capturing events and navigation is off. Closing the picture
  // has to undo each of these, which is checked after Escape.
  EXPECT_FALSE(active("Buttons/Home"));
  EXPECT_FALSE(active("PageCanvas/PageField"));
  EXPECT_FALSE(area->CaptureEvents);
  EXPECT_FALSE(reader()->canNavigate);
  // The trace was last cleared before the first page turn, and two pictures, 16_1 and 17_2, have
  // been opened since.
  EXPECT_GE(plays("pop"), 2u);
  h.Tap(screenOf(areaCentre("17_1")));  // another area under the open picture does nothing
  h.RunFrames(1);
  EXPECT_EQ(spriteName("Detail/Picture"), "17_2");
  h.PressKey(Key::Escape);  // the back key closes the picture, not the magazine
  h.RunFrames(2);
  EXPECT_FALSE(active("Detail"));
  EXPECT_EQ(Scenes::ActiveName(), "Revista");
  EXPECT_TRUE(active("Buttons/Home"));
  EXPECT_TRUE(active("PageCanvas/PageField"));
  EXPECT_TRUE(area->CaptureEvents);
  EXPECT_TRUE(reader()->canNavigate);

  ASSERT_TRUE(h.TapObject("Buttons/Home"));
  ASSERT_TRUE(Reach("Interface"));
}

// Which spreads hold their pictures after each move: the current one and two on each side.
TEST_F(MagazineScene, OnlyTheCacheWindowHoldsItsPictures) {
  ASSERT_TRUE(h.LoadScene("Revista"));
  ASSERT_TRUE(settled(0));
  // Each row starts where the one before it ended, so the order matters. The window is the current
  // index plus and minus two, cut at both ends: at 3 it is 1 to 5, at 0 only 0 to 2, and at 8, the
  // last, only 6 to 8.
  struct Move {
    const char* what;
    std::function<void(VirtualRevista*)> act;
    int current;
    std::set<int> loaded;
  } moves[] = {
      {"start", [](VirtualRevista*) {}, 0, {0, 1, 2}},
      {"next", [](VirtualRevista* r) { r->GoNext(); }, 1, {0, 1, 2, 3}},
      {"next", [](VirtualRevista* r) { r->GoNext(); }, 2, {0, 1, 2, 3, 4}},
      {"next", [](VirtualRevista* r) { r->GoNext(); }, 3, {1, 2, 3, 4, 5}},
      {"page 16", [](VirtualRevista* r) { r->InputFieldEndEdit("16"); }, 8, {6, 7, 8}},
      {"next on the last", [](VirtualRevista* r) { r->GoNext(); }, 8, {6, 7, 8}},
      {"previous", [](VirtualRevista* r) { r->GoPrev(); }, 7, {5, 6, 7, 8}},
      {"chapter back", [](VirtualRevista* r) { r->GoChapter(-1); }, 5, {3, 4, 5, 6, 7}},
      {"contents: cover", [](VirtualRevista* r) { r->LoadPage(0); }, 0, {0, 1, 2}},
      {"previous on the first", [](VirtualRevista* r) { r->GoPrev(); }, 0, {0, 1, 2}},
  };
  for (const auto& m : moves) {
    m.act(reader());
    ASSERT_TRUE(settled(m.current)) << m.what;
    EXPECT_EQ(loadedSpreads(), m.loaded) << m.what;
    for (std::size_t i = 0; i < reader()->pages.size(); ++i) {
      const auto& d = reader()->pages[i];
      // The flag has to agree with the sprites really held, for spreads inside the window and
      // outside it.
      EXPECT_EQ(d.isActiveInCache, m.loaded.count(static_cast<int>(i)) == 1) << m.what << ", spread " << i;
      // Detail pictures are kept more tightly than page pictures: the current spread must have
      // some, and its neighbours in the window none.
      EXPECT_EQ(d.detailSprites.empty(), static_cast<int>(i) != m.current) << m.what << ": details of spread " << i;
    }
    EXPECT_EQ(spriteName("Spread"), reader()->pages[static_cast<std::size_t>(m.current)].ToString()) << m.what;
  }
}

// Every touch area of the content is named by the authoring rule from where it lies.
TEST_F(MagazineScene, TheContentsAreasFollowTheNamingRule) {
  int files = 0;
  for (int left = 0; left <= 16; left += 2) {
    auto text = Files::Read(kAssets / "revista" / "areas" / ("Page" + std::to_string(left) + ".json"));
    ASSERT_TRUE(text) << "Page" << left;
    auto areas = VirtualRevistAreas::FromJson(*text, "Page" + std::to_string(left));
    ASSERT_TRUE(areas) << "Page" << left;
    EXPECT_GE(areas->Areas().size(), 2u);
    EXPECT_LE(areas->Areas().size(), 4u);
    std::map<int, int> onPage;
    for (const auto& a : areas->Areas()) {
      // The side comes from the rectangle's x alone: above 0 is the right page, whose number is
      // left + 1.
      const auto side = a.Rect().x > 0 ? DrawAreaSide::Right : DrawAreaSide::Left;
      const int page = left + (side == DrawAreaSide::Right ? 1 : 0);
      // The map starts each page at 0, so the last argument is how many areas of that page came
      // earlier in the file. On spread 2-3 the first right-hand area is asked for as (Right, 2, 0)
      // and the next as (Right, 2, 1); reordering areas of one page in the file therefore changes
      // the names expected.
      EXPECT_EQ(a.Metadata(), VirtualBookMetadataGenerator::Name(side, left, onPage[page]++));
      EXPECT_TRUE(std::filesystem::exists(kAssets / "revista" / (a.Metadata() + ".png"))) << a.Metadata();
    }
    ++files;
  }
  EXPECT_EQ(files, 9);
}

// --- Bad content and bad typing, on a small magazine of its own --------------------------------

class BadMagazine : public MenuTest {
 protected:
  void SetUp() override {
    if (!contentBuilt()) GTEST_SKIP() << "content not built";
    MenuTest::SetUp();
    // Read from the built assets before the override below, then registered as text, so the real
    // layout runs over this folder's content. All files must be written before LoadScene, which
    // already reads the cover and its neighbours.
    auto scene = Files::Read(kAssets / "scenes" / "Revista.scene.json");
    ASSERT_TRUE(scene);
    Paths::OverrideAssets(assets.Path());
    Scenes::RegisterText("Revista", *scene);
    picture("revista/0-1.png", 136, 85);
    picture("revista/2-3.png", 136, 85);
    picture("revista/4-5.png", 136, 85);
    // 6-7 has no picture; 8-9 is not a picture at all.
    write("revista/8-9.png", "not a picture");
    picture("revista/0_1.png", 90, 70);  // 1_1 has none
    picture("revista/6_1.png", 90, 70);
    picture("Draw/rect.png", 64, 64);
    // Both areas are usable and become objects; they differ only in that 0_1 has a picture and 1_1
    // has none.
    write("revista/areas/Page0.json", R"({"Areas": [
        {"Rect": {"x": -5.8, "y": -2.5, "width": 4.4, "height": 4.7}, "Metadata": "0_1"},
        {"Rect": {"x": 1.4, "y": -2.5, "width": 4.4, "height": 4.7}, "Metadata": "1_1"}]})");
    // Page2.json is missing; Page4.json is not JSON; Page6.json has one area that cannot be used.
    write("revista/areas/Page4.json", R"({"Areas": [{"Rect": )");
    // The width of -4 rules out the first area, although its picture 6_1 exists. The second is
    // still created, so spread 3 is expected to have one area.
    write("revista/areas/Page6.json", R"({"Areas": [
        {"Rect": {"x": -5.8, "y": 1, "width": -4, "height": 3}, "Metadata": "6_1"},
        {"Rect": {"x": 1.0, "y": 1.0, "width": 4.8, "height": 3.2}, "Metadata": "7_1"}]})");
    ASSERT_TRUE(h.LoadScene("Revista"));
    ASSERT_TRUE(settled(0));
  }
  void picture(const std::string& rel, int w, int hgt) {
    Image img;
    img.width = w;
    img.height = hgt;
    img.pixels.assign(static_cast<std::size_t>(w) * hgt, 0xff80c0ffu);
    ASSERT_TRUE(img.SavePng(assets.Path() / rel));
  }
  // The stream is a temporary, closed at the end of the statement, so the text is written out
  // before the scene loads.
  void write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((assets.Path() / rel).parent_path());
    std::ofstream(assets.Path() / rel) << text;
  }
  VirtualRevista* reader() const { return World::FindComponent<VirtualRevista>(); }
  // A spread whose picture cannot be loaded must still become the shown one, otherwise the waits
  // for 6-7 and 8-9 would never end well.
  bool settled(int index) {
    return h.AwaitWork(
        [this, index] {
          VirtualRevista* r = reader();
          return r && r->ShownDefinitionIndex() == index && !r->IsLoading();
        },
        "spread " + std::to_string(index) + " settled");
  }
  // Areas are root objects, and rfind with position 0 matches only names that start with the
  // prefix.
  std::size_t areaCount() const {
    std::size_t n = 0;
    for (const auto& o : World::Roots())
      if (o->Name().rfind("ClickableArea_", 0) == 0) ++n;
    return n;
  }
  // gtest builds a new fixture for each test, so every test writes its own set of files.
  Engine::Testing::TempFolder assets;
};

// Visits each kind of damage in turn and then the cover, whose two areas and picture show that
// nothing carried over. The log is not cleared between rows; each expected line names its own page
// or picture, so rows do not satisfy one another.
TEST_F(BadMagazine, BadContentLogsAndTheReaderGoesOn) {
  struct Case {
    const char* what;
    int page;
    int spread;
    std::vector<std::string> logged;
    std::size_t areas;
    bool picture;
  } cases[] = {
      {"missing metadata file", 2, 1,
       {"[DefaultAreaManager]revista/areas/Page2.json not exits!", "No metadata found for page 2"}, 0, true},
      {"malformed metadata file", 4, 2,
       {"[DefaultAreaManager]Could not load metadata from page 4", "No metadata found for page 4"}, 0, true},
      {"missing spread picture, one unusable area", 6, 3,
       {"[VirtualRevista]Page picture \"revista/6-7\" cannot be loaded", "Page6.json: area 0 left out"}, 1, false},
      {"spread picture that does not decode", 8, 4, {"[VirtualRevista]Page picture \"revista/8-9\" cannot be loaded"}, 0, false},
      {"the cover again", 0, 0, {}, 2, true},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(reader()->LoadPage(c.page)) << c.what;
    ASSERT_TRUE(settled(c.spread)) << c.what;
    h.RunFrames(2);  // areas of the old spread go at the frame's end
    for (const auto& line : c.logged) EXPECT_TRUE(h.Log().Contains(line)) << c.what << ": " << line;
    EXPECT_EQ(areaCount(), c.areas) << c.what;
    auto* spread = World::FindPath("Spread")->Get<SpriteRenderer>();
    // A failed picture must leave the renderer empty, not still showing the spread before it.
    EXPECT_EQ(spread->sprite != nullptr, c.picture) << c.what;
    EXPECT_TRUE(reader()->canNavigate) << c.what;
  }
  // Not stuck: it turns on from a spread without its picture.
  reader()->LoadPage(6);
  ASSERT_TRUE(settled(3));
  reader()->GoPrev();
  ASSERT_TRUE(settled(2));
  EXPECT_NE(World::FindPath("Spread")->Get<SpriteRenderer>()->sprite, nullptr);
}

TEST_F(BadMagazine, AnAreaWithoutItsPictureNeitherPreviewsNorOpens) {
  // The scene's folder is named after the scene: revista/1_1 is missing, revista/0_1 is there.
  auto centre = [](const char* name) { return World::FindPath(std::string("ClickableArea_") + name)->transform.Position(); };
  // Drops what loading the scene logged, so the count further down covers only this test's
  // hovering and tapping.
  h.Log().Clear();
  const Vec3 desk{-8.9f, -4.6f, 0};
  h.PointerDown(screenOf(desk));
  h.RunFrames(1);
  // The area with a picture goes first to prove that hovering works here. Sliding straight on to
  // 1_1 then also shows that the old preview is taken away.
  h.PointerMove(screenOf(centre("0_1")));
  h.RunFrames(3);
  EXPECT_TRUE(active("Preview")) << "the area with its picture previews";
  h.PointerMove(screenOf(centre("1_1")));
  h.RunFrames(3);
  EXPECT_FALSE(active("Preview"));
  h.PointerMove(screenOf(desk));
  h.RunFrames(1);
  h.PointerUp(screenOf(desk));
  h.RunFrames(1);
  h.Tap(screenOf(centre("1_1")));
  h.RunFrames(2);
  EXPECT_FALSE(active("Detail"));
  EXPECT_TRUE(reader()->canNavigate);
  // The area was hovered for three frames and then tapped, yet only one line may appear.
  EXPECT_EQ(h.Log().Count("[AreaLoader]No picture for area 1_1"), 1u) << "reported once, not every frame";
  // The failed tap must leave the reader able to open another area's picture.
  h.Tap(screenOf(centre("0_1")));
  h.RunFrames(1);
  EXPECT_TRUE(active("Detail"));
  EXPECT_EQ(spriteName("Detail/Picture"), "0_1");
}

TEST_F(BadMagazine, TypedPagesOutOfRangeOrInLettersComeBackToARealPage) {
  auto* field = World::FindPath("PageCanvas/PageField/Field")->Get<UiTextField>();
  // 99 is past the end and stops at the last spread, 8, page 16; 5 gives spread 5 / 2 = 2 and
  // shows 4; -3 stops at 0. Letters come right after 99, so landing on 0 there is a real move to
  // the cover and not the reader staying where it was.
  struct Case {
    const char* typed;
    int spread;
    const char* field;
  } cases[] = {{"99", 8, "16"}, {"abc", 0, "0"}, {"5", 2, "4"}, {"-3", 0, "0"}, {"", 0, "0"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(h.TapObject("PageCanvas/PageField/Field"));
    // Four presses clear the longest page number, two digits, with some to spare; extra presses on
    // an empty field change nothing.
    for (int i = 0; i < 4; ++i) h.PressKey(Key::Backspace);
    h.TypeText(c.typed);
    h.RunFrames(1);
    h.PressKey(Key::Return);
    ASSERT_TRUE(settled(c.spread)) << "typed \"" << c.typed << "\"";
    EXPECT_EQ(field->text, c.field) << "typed \"" << c.typed << "\"";
  }
  // Handing the text straight to the reader goes past the field, so letters reach its parsing
  // whatever the field does with typed ones.
  reader()->InputFieldEndEdit("zece");
  ASSERT_TRUE(settled(0));
  EXPECT_EQ(field->text, "0");
  EXPECT_TRUE(h.Log().Contains("Page number \"zece\" is not a number"));
}

}  // namespace
}  // namespace KivTest
