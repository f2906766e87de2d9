/*
 * Checks visual components by building an object, running harness frames and reading back
 * transforms, colours, materials, viewports and log lines. Tests that depend on time use a step of
 * a tenth of a second, so seconds become frame counts by multiplying by ten. Where fields must be
 * set before a component wakes, the object is made dormant and awakened afterwards. The two
 * grayscale tests share the shader registry and depend on their order: the first needs the shader
 * to be unknown, the second registers it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "PlayHarness.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Clock.h"
#include "engine/tween/Messages.h"
#include "visual/Cleaners.h"
#include "visual/Grayscale.h"
#include "visual/KIVCam.h"
#include "visual/VisualComponents.h"

using namespace Engine;
using namespace KivUtils::Visual;

namespace {

Testing::PlayHarness::Options tenth() {
  Testing::PlayHarness::Options o;
  o.step = 0.1;
  return o;
}

// Runs first: no shader known yet (and no content folder to find one in).
TEST(KIVGrayscale, WithoutTheShaderOnlyDims) {
  Testing::PlayHarness play;
  auto empty = std::filesystem::temp_directory_path() / "kiv-visual-no-assets";
  std::filesystem::create_directories(empty);
  // The empty folder must be in place before the reload, or the reload could find the shader in
  // the normal content.
  Paths::OverrideAssets(empty);
  Shader::ReloadContent();
  auto* sr = World::Create("flower")->Add<SpriteRenderer>();
  sr->color = {1, 0.5f, 0.25f, 1};
  sr->Add<KIVGrayscale>();
  EXPECT_TRUE(play.Log().Has(LogLevel::Warning, "Could not load KIVGrayScale shader!!!!"));
  // Without the shader the red, green and blue stay as they were and only the opacity drops, from
  // 1 to 0.75.
  EXPECT_EQ(sr->color, Color(1, 0.5f, 0.25f, 0.75f));
  World::Create("bare")->Add<KIVGrayScaleUI>();
  EXPECT_TRUE(play.Log().Has(LogLevel::Warning, "without a UI image: bare"));
  // The override goes first, so that the reload brings back the normal content for later tests.
  Paths::ClearOverrides();
  Shader::ReloadContent();
}

TEST(KIVGrayscale, IntensityDrivesTheMaterial) {
  Testing::PlayHarness play;
  Shader::Register({"Sprites/KIVGrayScale", ShaderEffect::Gray, "_EffectAmount"});
  auto* sr = World::Create("flower")->Add<SpriteRenderer>();
  auto* gray = sr->Add<KIVGrayscale>();
  auto amount = [&] { return sr->GetMaterial()->GetFloat("_EffectAmount", -1); };
  EXPECT_EQ(sr->GetMaterial()->GetShader().name, "Sprites/KIVGrayScale");
  EXPECT_FLOAT_EQ(amount(), 1);
  // This changes the material's amount to 0 while the stored intensity still reads 1.
  gray->SetColored();
  EXPECT_FLOAT_EQ(amount(), 0);
  EXPECT_FLOAT_EQ(gray->Intensity(), 1);
  gray->Intensity(1.7f);
  EXPECT_FLOAT_EQ(amount(), 1);
  gray->intensity = 0.25f;  // as an animation writes it
  play.RunFrames(1);
  EXPECT_FLOAT_EQ(amount(), 0.25f);
  auto* other = World::Create("other")->Add<SpriteRenderer>();
  other->Add<KIVGrayscale>()->SetColored();
  EXPECT_FLOAT_EQ(amount(), 0.25f) << "each renderer keeps its own amount";
}

TEST(KIVCam, FitsTheViewportToSixteenByNine) {
  Testing::PlayHarness play;
  auto* o = World::Create("Main Camera");
  o->Add<Camera>();
  auto* cam = o->Add<KIVCam>();
  EXPECT_EQ(KIVCam::Instance(), cam);
  struct Case {
    int w, h;
    Rect viewport;
  };
  // At 2560x1080 a 16:9 picture is 1920 wide, 0.75 of the width, and the remaining quarter is
  // split into 0.125 on each side. At 1024x768 it is 576 high, again 0.75, with the bars above and
  // below.
  for (auto c : {Case{2560, 1080, {0.125f, 0, 0.75f, 1}}, Case{1024, 768, {0, 0.125f, 1, 0.75f}},
                 Case{1920, 1080, {0, 0, 1, 1}}}) {
    cam->updateAspect(c.w, c.h);
    Rect v = o->Get<Camera>()->viewport;
    EXPECT_NEAR(v.x, c.viewport.x, 1e-3) << c.w;
    EXPECT_NEAR(v.y, c.viewport.y, 1e-3) << c.w;
    EXPECT_NEAR(v.width, c.viewport.width, 1e-3) << c.w;
    EXPECT_NEAR(v.height, c.viewport.height, 1e-3) << c.w;
  }
  // The object goes at the end of a frame, so the instance is checked after one has run.
  Destroy(o);
  play.RunFrames(1);
  EXPECT_EQ(KIVCam::Instance(), nullptr);
}

TEST(AnimRandomStart, StartsAfterTwoThreeOrFourSeconds) {
  std::set<int> seen;
  // Fixed seeds make the draws repeatable. Together the twelve must give 2, 3 and 4, which shows
  // that the maximum of 5 is itself never drawn here.
  for (std::uint64_t seed = 0; seed < 12; ++seed) {
    Testing::PlayHarness play(tenth());
    Random::Seed(seed);
    // Dormant, so the controller and both limits are set before the component wakes and draws its
    // start time.
    auto* o = World::CreateDormant("bird");
    auto* anim = o->Add<AnimationController>();
    auto* start = o->Add<AnimRandomStart>();
    start->AnimationControler = anim;
    start->MinStartTime = 2;
    start->MaxStartTime = 5;
    World::Awaken(o);
    EXPECT_FALSE(anim->IsEnabled());
    int t = start->ActualStartTime;
    seen.insert(t);
    // For a start time of 3 this runs 29 frames, 2.9 seconds, and the animation must still be off;
    // the next frame reaches 3.0.
    play.RunFrames(10 * t - 1);
    EXPECT_FALSE(anim->IsEnabled()) << t;
    play.RunFrames(1);
    EXPECT_TRUE(anim->IsEnabled()) << t;
  }
  EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
}

TEST(BackgroundRepeater, WrapsAfterEachTile) {
  Testing::PlayHarness play(tenth());
  auto* o = World::Create("hills");
  o->transform.SetPosition({1, 2, 3});
  auto* r = o->Add<BackgroundRepeater>();
  r->scrollSpeed = 2;
  r->tileSizeZ = 10;
  play.RunSeconds(7);
  // Seven seconds at speed 2 make 14 units. The tile is 10 long, so 4 remain and x ends at 1 - 4 =
  // -3.
  EXPECT_NEAR(o->transform.Position().x, 1 - 4, 1e-3);
  EXPECT_EQ(o->transform.Position().y, 2);
}

TEST(ScalePulser, EndingMidPulseRestoresTheScaleAtOnce) {
  Testing::PlayHarness play(tenth());
  auto* o = World::Create("star");
  o->transform.SetLocalScale({2, 2, 1});
  auto* p = o->Add<ScalePulser>();
  p->startPulsating();
  play.RunFrames(4);
  EXPECT_GT(o->transform.LocalScale().x, 2.05f);
  p->endPulsating();
  // Checked without running a frame, so the call itself must restore the scale. The twelve frames
  // after it show that no leftover pulse changes it again.
  EXPECT_EQ(o->transform.LocalScale(), Vec3(2, 2, 1));
  play.RunFrames(12);
  EXPECT_EQ(o->transform.LocalScale(), Vec3(2, 2, 1));
  EXPECT_FALSE(p->IsPulsating());
}

TEST(ScalingBar, ClampsAndScalesOneAxis) {
  Testing::PlayHarness play;
  auto* o = World::Create("bar");
  o->transform.SetLocalScale({3, 2, 1});
  auto* bar = o->Add<ScalingBar>();
  struct Case {
    float set, shown;
  };
  // The bar's full height is 2, so 25 gives 0.5. The order matters: 25 comes after 0, which works
  // only if the bar scales from its starting height and not from its current one.
  for (auto c : {Case{150, 100}, Case{-5, 0}, Case{25, 25}}) {
    bar->precentage(c.set);
    play.RunFrames(1);
    EXPECT_FLOAT_EQ(bar->precentage(), c.shown);
    EXPECT_FLOAT_EQ(o->transform.LocalScale().y, 2 * c.shown / 100);
    EXPECT_FLOAT_EQ(o->transform.LocalScale().x, 3);
  }
  // Whole numbers on purpose: dividing 3 by 12 as integers first would give 0 instead of 25.
  EXPECT_FLOAT_EQ(ScalingBar::calculatePrecentage(std::int64_t{3}, std::int64_t{12}), 25);
  bar->_precentage = 120;  // a direct write skips the clamp: the frame reports it
  play.RunFrames(1);
  EXPECT_TRUE(play.Log().Contains("precentage must be between 0 and 100"));
}

TEST(Cleaners, RemoveTheirObjectsWhenDone) {
  Testing::PlayHarness play(tenth());
  auto* tweened = World::Create("sparkle");
  tweened->Add<TweenCleaner>();
  Messages::Send(*tweened, "dispatchEvent");
  EXPECT_NE(World::Find("sparkle"), nullptr);  // until the end of the frame
  play.RunFrames(1);
  EXPECT_EQ(World::Find("sparkle"), nullptr);

  auto* fx = World::CreateDormant("confetti");
  auto* ps = fx->Add<ParticleSystem>();
  ps->bursts = {ParticleBurst{0, 5, 5, 1, 0}};
  // Particles live 0.3 seconds and the system lasts 0.2, so the object must still exist after
  // three frames and be gone after six.
  ps->startLifetime = {0.3f, 0.3f};
  ps->duration = 0.2f;
  auto* cleaner = fx->Add<ParticleSystemCleaner>();
  int done = 0;
  World::Awaken(fx);
  cleaner->ParticleSystemDone.Subscribe([&](KivUtils::Events::ParticleSystemEvent*) { ++done; });
  play.RunFrames(3);
  EXPECT_NE(World::Find("confetti"), nullptr);
  play.RunFrames(3);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(World::Find("confetti"), nullptr);
}

TEST(TweenCallbackHelper, RelaysMessages) {
  Testing::PlayHarness play;
  auto* o = World::Create("relay");
  auto* other = World::Create("other");
  auto* h = o->Add<TweenCallbackHelper>();
  std::vector<std::string> got;
  // All three handlers write to one list, so the final comparison checks the order of the relays
  // as well as their content.
  h->TweenEventSceneObject.Subscribe([&](SceneObject* s) { got.push_back(s->Name()); });
  h->TweenEventString.Subscribe([&](std::string s) { got.push_back("text " + s); });
  h->TweenEventTarget.Subscribe([&](TweenCallbackHelper* t) { got.push_back(t == h ? "self" : "?"); });
  // Without an argument the relay passes its own object; with a name it passes the object of that
  // name.
  Messages::Send(*o, "dispatchWithSceneObject");
  Messages::Send(*o, "dispatchWithSceneObject", "other");
  Messages::Send(*o, "dispatchWithString", "hello");
  Messages::Send(*o, "dispatchWithCurrent");
  EXPECT_EQ(got, (std::vector<std::string>{"relay", other->Name(), "text hello", "self"}));
}

}  // namespace
