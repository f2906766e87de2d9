#include "PlayHarness.h"

#include <gtest/gtest.h>

#include "engine/scene/Loop.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"

namespace Engine::Testing {

PlayHarness::PlayHarness() : PlayHarness(Options{}) {}

PlayHarness::PlayHarness(Options options) : options_(options), log_(options.echoLog) {
  Engine::Log::MarkMainThread();
  Loop::ResetState();
  Clock::SetFixedStep(options_.step);
}

PlayHarness::~PlayHarness() {
  Loop::ResetState();
  Clock::SetFixedStep(0);
}

bool PlayHarness::LoadScene(const std::string& name) {
  bool ok = Scenes::LoadNow(name);
  EXPECT_TRUE(ok) << "scene \"" << name << "\" could not be loaded";
  return ok;
}

void PlayHarness::frame() {
  Loop::RunFrame(options_.step);
  ++frames_;
}

void PlayHarness::RunFrames(long frames) {
  for (long i = 0; i < frames; ++i) frame();
}

void PlayHarness::RunSeconds(double gameSeconds) {
  const double end = Clock::Time() + gameSeconds - 1e-9;
  long guard = 0;
  while (Clock::Time() < end) {
    frame();
    if (++guard > options_.frameCap) {
      ADD_FAILURE() << "RunSeconds(" << gameSeconds << ") hit the frame cap of " << options_.frameCap
                    << " frames (is the time scale 0?)";
      return;
    }
  }
}

bool PlayHarness::RunUntil(const std::function<bool()>& pred, const std::string& what, long maxFrames) {
  const long cap = maxFrames >= 0 ? maxFrames : options_.frameCap;
  for (long i = 0; i < cap; ++i) {
    if (pred()) return true;
    frame();
  }
  if (pred()) return true;
  ADD_FAILURE() << "gave up waiting for " << what << " after " << cap << " frames";
  return false;
}

}  // namespace Engine::Testing
