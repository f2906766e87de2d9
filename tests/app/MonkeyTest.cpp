#include <gtest/gtest.h>

#include <string>

#include "PlayHarness.h"
#include "engine/app/Monkey.h"

using namespace Engine;

namespace {

// A run is clean only once its time has been played: an app that closes early (a quit past the
// gate, a signal) is a finding, not a short clean run.
TEST(Monkey, ARunThatEndsBeforeItsTimeIsNotClean) {
  struct Case {
    double played;
    int exitCode;
    const char* finding;
  };
  for (const Case c : {Case{2, 1, "the app closed after 2 s of game time, before the run's 20 s"}, Case{21, 0, ""}}) {
    SCOPED_TRACE(c.played);
    Testing::PlayHarness h;
    Monkey::Options o;
    o.seconds = 20;
    o.seed = 3;
    Monkey::Start(o);
    h.RunSeconds(c.played);
    EXPECT_EQ(Monkey::Finish(), c.exitCode);
    EXPECT_EQ(Monkey::Finding(), c.finding);
  }
}

}  // namespace
