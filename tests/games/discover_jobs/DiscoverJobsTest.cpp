/*
 * Plays the jobs game through simulated taps and checks what it shows, says, logs and loads. Each
 * of the six jobs takes two steps: the right person out of three, then the right circle out of
 * three. playAllJobs runs both steps for every job and taps at moments when input is locked, while
 * waitForPeople and waitForCircles hold it back until a row can be tapped. GoodJobIndex gives the
 * answer's place for the current step, so it must be read again once the circles are up. Two tests
 * play whole games; the others look at repeating the voice and at the people's animations.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GameScenes.h"
#include "app/GameSettings.h"
#include "engine/anim/AnimationController.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/tween/Tween.h"
#include "games/discover_jobs/DiscoverJobs.h"
#include "games/discover_jobs/JobHumanAnimController.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

using namespace Engine;
using KivUtils::Visual::ObjectSequence;

namespace KivTest {
namespace {

// Voice lines, indexed like the jobs.
const std::vector<std::string> kVoices{"doctor", "pompier", "politist", "bucatar", "pilot", "constructor"};

class DiscoverJobsScene : public GameTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  DiscoverJobsScene() : GameTest("cap1game8", "Jobs") { fixedSeed = GetParam(); }

  // Null means the scene did not open or has no game component. The outcome of the wait is not
  // part of the result.
  DiscoverJobs* openGame() {
    if (!OpenScene()) return nullptr;
    DiscoverJobs* g = World::FindComponent<DiscoverJobs>();
    if (g) waitForPeople(g);
    return g;
  }
  bool waitForPeople(DiscoverJobs* g) {
    return h.RunUntil(
        [g] {
          // Input may open while people are still rising, so their tweens are checked as well; a
          // tap aimed at a moving person could miss.
          if (!g->CanClickHuman()) return false;
          for (const auto& p : g->jobHumans)
            if (Tweens::IsTweening(&p->Object())) return false;
          return true;
        },
        "the people up and a job named");
  }
  bool waitForCircles(DiscoverJobs* g) { return h.RunUntil([g] { return g->CanClickCircle(); }, "the circles grown"); }
  void tap(ObjectSequence* s) { h.Tap(Camera::Main()->WorldToScreen(s->transform().Position()).xy()); }
  void tapRelisten(DiscoverJobs* g) { h.Tap(Camera::Main()->WorldToScreen(g->relistenButton->transform.Position()).xy()); }
  static ObjectSequence* person(DiscoverJobs* g, int i) { return g->jobHumans[static_cast<std::size_t>(i)].Get(); }
  static ObjectSequence* circle(DiscoverJobs* g, int i) { return g->jobCircles[static_cast<std::size_t>(i)].Get(); }
  static std::string stateOf(DiscoverJobs* g, int place) {
    // Animators are stored by place and then by job. The child shown at the place picks the job,
    // so the state read is that of the visible figure.
    const auto* a = g->humanAnimators[static_cast<std::size_t>(place)][static_cast<int>(person(g, place)->CurrentChildIndex())].Get();
    return a->CurrentStateName();
  }
  // The jobs a row shows: every one different, the asked one at the answer's place.
  static void expectRow(DiscoverJobs* g, const std::vector<Handle<ObjectSequence>>& row, const char* what) {
    // The child index of a sequence is the job it shows, so the set is as large as the row only
    // when no job appears twice. Call this only while GoodJobIndex refers to the row passed in.
    std::set<std::size_t> jobs;
    for (const auto& s : row) {
      EXPECT_TRUE(s->Object().ActiveSelf()) << what;
      jobs.insert(s->CurrentChildIndex());
    }
    EXPECT_EQ(jobs.size(), row.size()) << what;
    EXPECT_EQ(static_cast<int>(row[static_cast<std::size_t>(g->GoodJobIndex())]->CurrentChildIndex()), g->CurrentJobIndex()) << what;
  }

  // jobs is filled when a question opens, the two counters only once its circles are up. After a
  // full run the counters add up to the number of jobs; after an early return they can be one
  // behind.
  struct Played {
    std::vector<int> jobs;
    int fromPlaceZero = 0, moved = 0;
  };
  // Every job: a wrong person, the right one (with taps while it moves), a wrong circle, the right one.
  Played playAllJobs(DiscoverJobs* g) {
    Played played;
    for (int q = 0; q < 6; ++q) {
      if (!waitForPeople(g)) return played;
      const int job = g->CurrentJobIndex();
      played.jobs.push_back(job);
      EXPECT_EQ(g->JobsAsked(), q + 1);
      expectRow(g, g->jobHumans, "people");
      // Holds because no job comes up twice in a game and the trace starts without plays from an
      // earlier one.
      EXPECT_EQ(Plays(kVoices[static_cast<std::size_t>(job)]), 1u) << "the job is named once";
      for (const auto& c : g->jobCircles) EXPECT_FALSE(c->Object().ActiveSelf());

      const int right = g->GoodJobIndex();
      // The next place, wrapping round: right = 2 gives 0. The third place is left alone, so there
      // is still an untouched person whose reaction can be checked.
      const int wrong = (right + 1) % 3;
      // Wrong taps are counted by their log line. The count is taken once per job, so the wrong
      // person makes it bads + 1 and the wrong circle bads + 2.
      const std::size_t bads = h.Log().Count("Bad click!");
      tap(person(g, wrong));
      EXPECT_FALSE(person(g, wrong)->Object().ActiveSelf()) << "a wrong person leaves";
      EXPECT_EQ(h.Log().Count("Bad click!"), bads + 1);
      for (int p = 0; p < 3; ++p)
        if (p != wrong) {
          EXPECT_EQ(stateOf(g, p), "angry") << "the others look cross";
        }

      const std::size_t arrivals = Plays("arrive");
      // Kept as a pointer, because GoodJobIndex will speak of the circles later on, while this
      // person is still needed for the position check and the last tap.
      ObjectSequence* chosen = person(g, right);
      tap(chosen);
      EXPECT_FALSE(g->CanClickHuman());
      EXPECT_EQ(stateOf(g, right), "happy");
      for (int p = 0; p < 3; ++p)
        if (p != right) {
          EXPECT_FALSE(person(g, p)->Object().ActiveSelf()) << "the others leave";
        }
      tap(chosen);
      tap(circle(g, 0));
      EXPECT_EQ(h.Log().Count("Bad click!"), bads + 1) << "taps while the person moves change nothing";
      if (!waitForCircles(g)) return played;
      EXPECT_EQ(g->GoodJobHuman(), chosen);
      EXPECT_NEAR(chosen->transform().Position().x, g->jobHumans[0]->transform().Position().x, 0.01f);
      // The chosen person walks to the first place. One who already stands there has no way to go,
      // so no arrival sound may be heard.
      if (right == 0) {
        ++played.fromPlaceZero;
        EXPECT_EQ(Plays("arrive"), arrivals) << "a person already in the first place does not arrive";
      } else {
        ++played.moved;
        EXPECT_EQ(Plays("arrive"), arrivals + 1);
      }
      expectRow(g, g->jobCircles, "circles");

      const int rightCircle = g->GoodJobIndex();
      // Adding 2 picks the neighbour on the other side from the one used for people: a right
      // circle at 0 gives 2, at 1 gives 0.
      ObjectSequence* wrongCircle = circle(g, (rightCircle + 2) % 3);
      tap(wrongCircle);
      EXPECT_FALSE(wrongCircle->Object().ActiveSelf());
      EXPECT_EQ(h.Log().Count("Bad click!"), bads + 2);
      tap(circle(g, rightCircle));
      EXPECT_FALSE(g->CanClickCircle());
      tap(chosen);
      EXPECT_EQ(h.Log().Count("Bad click!"), bads + 2) << "taps while the tool flies change nothing";
      // While job q is open the count stands at q + 1, so the wait ends when the next job is
      // counted, for example at 2 after the first. The sixth job has no successor, and waiting for
      // one would fail.
      if (q < 5 && !h.RunUntil([g, q] { return g->JobsAsked() > q + 1; }, "the next job")) return played;
    }
    return played;
  }

  // Returns every layer on which the clip has an audible; an empty set means it has none, which
  // also fails a comparison with one expected layer.
  static std::set<std::string> layersOf(const std::string& clip) {
    std::set<std::string> layers;
    for (const auto& s : KivUtils::Sound::SoundManager::getInstance()->PersistentAudibles())
      if (s->Name() == clip) layers.insert(s->Sound()->ParentLayer()->Name());
    return layers;
  }
};

TEST_P(DiscoverJobsScene, PlayedFromTheMenuToTheEnd) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game8/Normal"));
  EXPECT_EQ(GameSettings::Intro, "c1i8");
  ASSERT_TRUE(Reach("Intro"));
  ASSERT_TRUE(Reach("cap1game8"));
  DiscoverJobs* g = World::FindComponent<DiscoverJobs>();
  ASSERT_NE(g, nullptr);
  Audio::ClearTrace();

  const Played played = playAllJobs(g);
  ASSERT_FALSE(HasFatalFailure());
  // playAllJobs returns early with a shorter list when a wait fails, so the size shows whether the
  // game was really finished.
  ASSERT_EQ(played.jobs.size(), 6u);
  EXPECT_EQ(std::set<int>(played.jobs.begin(), played.jobs.end()).size(), 6u) << "every job asked once";
  // One wrong person and one wrong circle for each of six jobs make 12, and the right taps add up
  // the same way.
  EXPECT_EQ(Plays("bad"), 12u);
  EXPECT_EQ(Plays("good"), 12u);

  ASSERT_TRUE(h.RunUntil([] { return World::FindPath("JobsEnd") != nullptr; }, "the celebration"));
  EXPECT_EQ(Plays("fanfare"), 1u);
  for (const char* clip : {"good", "bad", "arrive", "fanfare"}) EXPECT_EQ(layersOf(clip), std::set<std::string>{"SFX"}) << clip;
  // All six jobs are asked in a game, so every name must have been spoken and none needs to be
  // left out.
  for (const auto& v : kVoices) EXPECT_EQ(layersOf(v), std::set<std::string>{"VOICE"}) << v;
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 0u);
  ASSERT_TRUE(Reach("Outro"));
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 1u);
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach("Interface"));
  std::vector<std::string> scenes;
  for (const auto& m : h.Log().Messages())
    if (m.text.starts_with("Loading:")) scenes.push_back(m.text.substr(8));
  EXPECT_EQ(scenes, (std::vector<std::string>{"Interface", "Intro", "cap1game8", "Outro", "Interface"}));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u);
}

TEST_P(DiscoverJobsScene, PlayedAgainFromTheOutro) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game8/Normal"));
  ASSERT_TRUE(Reach("cap1game8"));
  // Summed over both games, since the six draws of a single game could all fall on one side. A new
  // seed must bring the answer to place 0 at least once in these twelve jobs, and to another place
  // at least once.
  Played both;
  for (int game = 0; game < 2; ++game) {
    if (game > 0) {
      h.RunFrames(2);
      ASSERT_TRUE(h.TapObject("Replay"));
      ASSERT_TRUE(Reach("cap1game8"));
    }
    DiscoverJobs* g = World::FindComponent<DiscoverJobs>();
    ASSERT_NE(g, nullptr);
    Audio::ClearTrace();
    const Played played = playAllJobs(g);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(std::set<int>(played.jobs.begin(), played.jobs.end()).size(), 6u);
    both.fromPlaceZero += played.fromPlaceZero;
    both.moved += played.moved;
    ASSERT_TRUE(Reach("Outro"));
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), static_cast<std::size_t>(game + 1));
  }
  // Both ways of reaching the first place came up (the answer's place is drawn anew each time).
  EXPECT_GT(both.fromPlaceZero, 0);
  EXPECT_GT(both.moved, 0);
}

TEST_P(DiscoverJobsScene, TheJobIsSaidAgainInBothStepsButNeverWhileInputIsLocked) {
  DiscoverJobs* g = openGame();
  ASSERT_NE(g, nullptr);
  const std::string voice = kVoices[static_cast<std::size_t>(g->CurrentJobIndex())];
  // Raised inside a check where a repeat is due and left as it is where input is locked, so each
  // step also confirms that the earlier ones added nothing.
  std::size_t expected = 1;
  ASSERT_EQ(Plays(voice), expected);
  tapRelisten(g);
  EXPECT_EQ(Plays(voice), expected) << "not over itself";
  ASSERT_TRUE(h.RunUntil([g] { return !g->AskedVoicePlaying(); }, "the job named"));
  tapRelisten(g);
  EXPECT_EQ(Plays(voice), ++expected) << "choosing the person";

  ASSERT_TRUE(h.RunUntil([g] { return !g->AskedVoicePlaying(); }, "the job named again"));
  tap(person(g, g->GoodJobIndex()));
  tapRelisten(g);
  EXPECT_EQ(Plays(voice), expected) << "not while the person moves";
  ASSERT_TRUE(waitForCircles(g));
  tapRelisten(g);
  EXPECT_EQ(Plays(voice), ++expected) << "choosing the tool";
  // The name has to be over before the last tap; otherwise the silence could come from the rule
  // against speaking over itself and not from the locked input.
  ASSERT_TRUE(h.RunUntil([g] { return !g->AskedVoicePlaying(); }, "the job named a third time"));
  tap(circle(g, g->GoodJobIndex()));
  tapRelisten(g);
  EXPECT_EQ(Plays(voice), expected) << "not while the tool flies";
}

TEST_P(DiscoverJobsScene, PeopleFidgetNowAndThenButNotDuringACheer) {
  DiscoverJobs* g = openGame();
  ASSERT_NE(g, nullptr);
  // Short pauses make fidgets frequent, so one that could break into the cheer would show up in
  // the second half of the test.
  for (auto* c : World::FindComponents<JobHumanAnimController>()) {
    c->animPlayTimeMin = 0.1f;
    c->animPlayTimeMax = 0.3f;
  }
  // The first pauses were drawn from the scene's 2 to 5 s.
  std::set<int> fidgeted;
  // At 60 frames a second this is 6 s, longer than the longest first pause of 5 s, so everyone
  // gets a turn. The state called "idle" is the fidget itself, not standing still.
  for (int frame = 0; frame < 60 * 6; ++frame) {
    h.RunFrames(1);
    for (int p = 0; p < 3; ++p)
      if (stateOf(g, p) == "idle") fidgeted.insert(p);
  }
  EXPECT_EQ(fidgeted.size(), 3u) << "every person fidgets";
  const int right = g->GoodJobIndex();
  tap(person(g, right));
  // The cheer lasts 1.3 s; pauses of 0.1 to 0.3 s would cut it short several times.
  for (int frame = 0; frame < 70; ++frame) {
    // Checked before the frame runs, so the first pass sees the state right after the tap. At 60
    // frames a second, 70 frames are about 1.17 s and end before the cheer does.
    EXPECT_EQ(stateOf(g, right), "happy") << "frame " << frame;
    h.RunFrames(1);
  }
}

// Four tests with two seeds make eight runs.
INSTANTIATE_TEST_SUITE_P(Seeds, DiscoverJobsScene, ::testing::Values(7u, 20240611u));

}  // namespace
}  // namespace KivTest
