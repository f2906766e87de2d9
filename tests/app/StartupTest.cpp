#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "app/AndroidInit.h"
#include "app/PlatformServicesInit.h"
#include "engine/app/Platform.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

struct ServicesCase {
  const char* name;
  OnlineServices::DesktopOptions options;
  bool expected;
};

TEST(PlatformServicesInit, RaisesOnceWithTheOutcome) {
  for (ServicesCase c : {ServicesCase{"succeeds", {0.1, false, false}, true},
                         ServicesCase{"fails", {0.1, true, false}, false},
                         ServicesCase{"throws", {0.1, false, true}, false}}) {
    Testing::PlayHarness h;
    OnlineServices::ResetForTests();
    OnlineServices::Configure(c.options);
    auto* init = World::Create("Init")->Add<PlatformServicesInit>();
    std::vector<bool> results;
    init->PlatformServicesInitComplete.Subscribe([&](bool ok) { results.push_back(ok); });
    h.RunSeconds(0.5);
    ASSERT_EQ(results.size(), 1u) << c.name;
    EXPECT_EQ(results[0], c.expected) << c.name;
    if (c.options.throwOnInitialise) {
      EXPECT_TRUE(h.Log().Has(LogLevel::Exception, "could not start")) << c.name;
    }
    OnlineServices::ResetForTests();
  }
}

TEST(AndroidInit, SwitchesAnalyticsOff) {
  Platform::ResetForTests();
  AndroidInit::DisableAnalytcs();
  EXPECT_FALSE(Platform::AnalyticsEnabled());
  EXPECT_FALSE(Platform::AnalyticsInitialiseOnStartup());
}

TEST(Platform, OnlyWebAddressesAreOpened) {
  Testing::LogCapture log;
  EXPECT_FALSE(Platform::OpenURL("--help"));
  EXPECT_FALSE(Platform::OpenURL("file:///etc/passwd"));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "only web addresses"));
}

}  // namespace
