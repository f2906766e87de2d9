/*
 * Plays short made-up clips through the sound manager and its playlists, on frames that the
 * harness steps by hand. Clips sit on named layers of one shared manager; playing one yields an
 * audible sound, and the engine's audio trace records which clips started and in what order.
 * Volume changes show at once, while completion and playlist moves arrive as events and need
 * frames to run. The manager and the audio state outlive a test, so the fixture resets them before
 * and after each one.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "PlayHarness.h"
#include "ThrownMessage.h"
#include "engine/audio/Audio.h"
#include "engine/audio/MixerGroup.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"
#include "sound/SoundManager.h"
#include "sound/SoundPlaylist.h"

using namespace KivUtils::Sound;
using Engine::AudioClip;
using Engine::LogLevel;

namespace {

// Makes a mono clip of constant level with a known length, so the expected completion times can be
// worked out exactly. The frame count is cut to a whole number.
std::shared_ptr<AudioClip> clip(const std::string& name, double seconds) {
  const auto frames = static_cast<std::size_t>(seconds * Engine::Mixer::kRate);
  return AudioClip::FromSamples(name, std::vector<float>(frames, 0.5f), 1, Engine::Mixer::kRate);
}

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SoundManager::reset();
    SoundManager::setMixer(nullptr);
    Engine::Audio::Reset();
  }
  void TearDown() override {
    // Listeners capture locals of the test body, which are gone by now, so they are dropped before
    // anything below could raise the event.
    SoundManager::OnSoundManagerCreated.Clear();
    Engine::World::Reset();
    SoundManager::reset();
    Engine::Audio::Reset();
    Engine::MixerGroup::ResetVolumes();
  }
  // Asks for the instance each time, so a call after a reset builds and returns a new manager.
  std::shared_ptr<SoundManager> sm() { return SoundManager::getInstance(); }
  // As a member it exists before SetUp and outlives TearDown, so both can rely on it.
  Engine::Testing::PlayHarness h;
};

struct LayerVolumeCase {
  float written, stored;
};

class LayerVolume : public SoundManagerTest, public ::testing::WithParamInterface<LayerVolumeCase> {};

TEST_P(LayerVolume, ClampsAndAlwaysNotifies) {
  auto layer = sm()->getLayerByName("VOICE");
  std::vector<float> heard;
  layer->VolumeChangedEvent.Subscribe([&](float v) { heard.push_back(v); });
  layer->SetVolume(GetParam().written);
  // The same value is written twice on purpose: 1.5 must be heard as 1.0 both times, so listeners
  // get the clamped value and are told even without a change.
  layer->SetVolume(GetParam().written);
  EXPECT_EQ(layer->Volume(), GetParam().stored);
  EXPECT_EQ(heard, (std::vector<float>{GetParam().stored, GetParam().stored})) << "also when nothing changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, LayerVolume,
                         ::testing::Values(LayerVolumeCase{1.5f, 1.0f}, LayerVolumeCase{-0.2f, 0.0f},
                                           LayerVolumeCase{0.5f, 0.5f}, LayerVolumeCase{1.0f, 1.0f}));

struct PlayedVolumeCase {
  float relative, layer, played;
};

class PlayedVolume : public SoundManagerTest, public ::testing::WithParamInterface<PlayedVolumeCase> {};

TEST_P(PlayedVolume, IsRelativeTimesLayerBothClamped) {
  auto sfx = sm()->getLayerByName("SFX");
  sfx->SetVolume(GetParam().layer);
  // No layer is named, so the clip lands on the default layer, SFX, whose volume was set just
  // above.
  auto c = sm()->addSound(clip("pop", 1.0));
  c->SetRelativeVolume(GetParam().relative);
  auto s = c->Play();
  ASSERT_TRUE(s);
  // Each factor is clamped to 0..1 before the product: relative 1.5 with layer 0.5 plays at 1.0 x
  // 0.5 = 0.5, where clamping only the product would give 0.75.
  EXPECT_FLOAT_EQ(s->ActualVolume(), GetParam().played);
  h.RunFrames(2);
  auto trace = Engine::Audio::Trace();
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_FLOAT_EQ(trace[0].volume, GetParam().played) << "what the mixer applies";
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayedVolume,
                         ::testing::Values(PlayedVolumeCase{0.5f, 0.8f, 0.4f}, PlayedVolumeCase{1.5f, 0.5f, 0.5f},
                                           PlayedVolumeCase{-1.0f, 1.0f, 0.0f}, PlayedVolumeCase{0.5f, 2.0f, 0.5f},
                                           PlayedVolumeCase{1.0f, 1.0f, 1.0f}));

TEST_F(SoundManagerTest, LayerVolumeChangesReachPlayingSounds) {
  auto voice = sm()->getLayerByName("VOICE");
  voice->SetVolume(0.8f);
  auto c = sm()->addSound(clip("hello", 2.0), "VOICE");
  c->SetRelativeVolume(0.5f);
  auto s = c->Play();
  EXPECT_FLOAT_EQ(s->ActualVolume(), 0.4f);
  voice->SetVolume(0.5f);
  EXPECT_FLOAT_EQ(s->ActualVolume(), 0.25f) << "at once";
  // A direct volume holds until the layer next changes; then 0.6 x 0.5 = 0.3 replaces it.
  s->SetActualVolume(0.9f);
  EXPECT_FLOAT_EQ(s->ActualVolume(), 0.9f);
  voice->SetVolume(0.6f);
  EXPECT_FLOAT_EQ(s->ActualVolume(), 0.3f) << "the next layer change wins over a direct volume";
  c->SetRelativeVolume(1.0f);
  EXPECT_FLOAT_EQ(s->ActualVolume(), 0.3f) << "a relative volume applies to later sources only";
  s->SetUpdateVolumeFromLayer(false);
  voice->SetVolume(0.1f);
  EXPECT_FLOAT_EQ(s->ActualVolume(), 0.3f);
  s->SetUpdateVolumeFromLayer(true);
  // The layer change reads the clip's relative volume afresh: 0.2 x 1.0 = 0.2, where the earlier
  // 0.5 would give 0.1. So a new relative volume does reach a sound already playing, but only with
  // the next layer change.
  voice->SetVolume(0.2f);
  EXPECT_FLOAT_EQ(s->ActualVolume(), 0.2f);
}

TEST_F(SoundManagerTest, CompletionComesOnceAfterTheRemainingTimeOnTheMainThread) {
  auto c = sm()->addSound(clip("word", 0.5), "VOICE");
  auto s = c->Play();
  int completions = 0;
  bool offTheListFirst = false, mainThread = false;
  double when = -1;
  const double start = Engine::Clock::Time();
  s->SoundComplete.Subscribe([&](AudibleSound& done) {
    ++completions;
    when = Engine::Clock::Time() - start;
    mainThread = Engine::Log::IsMainThread();
    // Checked inside the handler, because after the run the list would be empty in either order.
    // Listeners may rely on the finished sound having left it.
    offTheListFirst = sm()->getAudibleSounds().empty();
    EXPECT_EQ(&done, s.get());
  });
  h.RunSeconds(0.45);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(sm()->getAudibleSounds().size(), 1u);
  h.RunSeconds(1.0);
  EXPECT_EQ(completions, 1);
  // Completion is noticed on a frame, so it may be off by one frame of a sixtieth of a second.
  EXPECT_NEAR(when, 0.5, 1.0 / 60 + 1e-9);
  EXPECT_TRUE(mainThread);
  EXPECT_TRUE(offTheListFirst);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SoundManagerTest, LoopingSoundNeverCompletes) {
  auto s = sm()->addSound(clip("music", 0.3), "BACKGROUND")->Play();
  // Looping is switched on after Play, so it has to overrule a completion wait that is already
  // armed. The run of 1.5 s covers the clip five times.
  s->SetLoop(true);
  int completions = 0;
  s->SoundComplete.Subscribe([&](AudibleSound&) { ++completions; });
  h.RunSeconds(1.5);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(sm()->getAudibleSounds().size(), 1u);
}

TEST_F(SoundManagerTest, PositionPastTheEndClampsAndCompletesNextFrame) {
  auto s = sm()->addSound(clip("long", 3.0))->Play();
  int completions = 0;
  s->SoundComplete.Subscribe([&](AudibleSound&) { ++completions; });
  h.RunFrames(6);
  // The position is cut to the clip's 3 s, which leaves nothing to wait for, so a single further
  // frame brings the completion.
  s->SetPosition(99.0f);
  EXPECT_FLOAT_EQ(s->Position(), 3.0f);
  h.RunFrames(1);
  EXPECT_EQ(completions, 1);
}

TEST_F(SoundManagerTest, PauseResumeAndSeekKeepCompletionRight) {
  auto c = sm()->addSound(clip("song", 2.0), "VOICE");
  auto s = c->Play();
  int completions = 0;
  s->SoundComplete.Subscribe([&](AudibleSound&) { ++completions; });
  h.RunSeconds(0.5);
  // With false the paused sound stays on the audible list; with true, as at the end of this test,
  // it is taken off.
  s->Pause(false);
  EXPECT_FALSE(sm()->IsPlaying(c)) << "a paused sound is not playing";
  EXPECT_EQ(sm()->getAudibleSounds().size(), 1u) << "still listed";
  // Twice the 1.5 s that are left, so a wait that kept running through the pause would have
  // completed.
  h.RunSeconds(3.0);
  EXPECT_EQ(completions, 0) << "pausing stops the completion routine";
  EXPECT_NEAR(s->Position(), 0.5, 1e-3);
  s->Play();
  EXPECT_TRUE(sm()->IsPlaying(c));
  h.RunSeconds(1.0);
  EXPECT_NEAR(s->Position(), 1.5, 1e-3);
  // From 0.25 s there are 1.75 s to go, so the clip is still playing 1.5 s later and ends in the
  // half second after. The old wait had only 0.5 s left and would have fired too early.
  s->SetPosition(0.25f);
  h.RunSeconds(1.5);
  EXPECT_EQ(completions, 0) << "the seek re-armed the wait for the remaining 1.75 s";
  h.RunSeconds(0.5);
  EXPECT_EQ(completions, 1);
  // A sound that has completed can be started again.
  s->Play();
  s->Pause(true);
  EXPECT_TRUE(sm()->getAudibleSounds().empty());
}

TEST_F(SoundManagerTest, StopRaisesNothingAndKeepsTheSource) {
  auto s = sm()->addSound(clip("fx", 0.5))->Play();
  int completions = 0;
  s->SoundComplete.Subscribe([&](AudibleSound&) { ++completions; });
  h.RunFrames(5);
  s->Stop();
  // Longer than the whole clip, so a completion wait that survived Stop would show.
  h.RunSeconds(1.0);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(s->Source());
  EXPECT_TRUE(sm()->getAudibleSounds().empty());
  // The stopped sound leaves the audible list but stays on the persistent one with its source,
  // where a later play can take it up again.
  EXPECT_EQ(sm()->PersistentAudibles().size(), 1u);
}

TEST_F(SoundManagerTest, ResetBuildsANewManagerAndAnnouncesItOnce) {
  int created = 0;
  SoundManager* announced = nullptr;
  SoundManager::OnSoundManagerCreated.Subscribe([&](SoundManager& m) {
    ++created;
    announced = &m;
  });
  // Holding the first manager keeps it alive past the reset, so the second cannot be given the
  // same address and the comparison stays meaningful.
  auto first = sm();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(sm(), first);
  EXPECT_EQ(created, 1) << "a second getInstance raises nothing";
  // Changed so that the 1.0 expected below proves that the new manager builds its own layers and
  // does not inherit these.
  first->getLayerByName("SFX")->SetVolume(0.3f);
  SoundManager::reset();
  auto second = sm();
  EXPECT_NE(second, first);
  EXPECT_EQ(created, 2);
  EXPECT_EQ(announced, second.get());
  ASSERT_EQ(second->getLayers().size(), 3u);
  const char* names[] = {"BACKGROUND", "VOICE", "SFX"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(second->getLayers()[static_cast<std::size_t>(i)]->Name(), names[i]);
    EXPECT_EQ(second->getLayers()[static_cast<std::size_t>(i)]->Volume(), 1.0f);
  }
  EXPECT_EQ(second->DefaultLayer()->Name(), "SFX");
  EXPECT_EQ(second->MaxAudioSourceThershold, 200);
  EXPECT_FALSE(first->getLayers()[0]->isActive());
  EXPECT_TRUE(second->getLayers()[0]->isActive());
}

TEST_F(SoundManagerTest, DefaultPlayerLostBeforeAnySoundKeepsTheManager) {
  int created = 0;
  SoundManager::OnSoundManagerCreated.Subscribe([&](SoundManager&) { ++created; });
  auto m = sm();
  Engine::SceneObject* host = m->DefaultSceneObject();
  ASSERT_TRUE(host);
  EXPECT_EQ(host->Name(), "DEFAULT_SOUND_PLAYER");
  // The object goes during the next frame. The manager stays and makes another player of the same
  // name when asked, without a second creation event.
  Engine::Destroy(host);
  h.RunFrames(1);
  EXPECT_EQ(sm(), m);
  EXPECT_EQ(created, 1);
  ASSERT_TRUE(m->DefaultSceneObject());
  EXPECT_EQ(m->DefaultSceneObject()->Name(), "DEFAULT_SOUND_PLAYER");

  // Once a sound has played there, the object hosts routines and its end drops the manager.
  m->addSound(clip("x", 0.1))->Play();
  Engine::Destroy(m->DefaultSceneObject());
  h.RunFrames(1);
  EXPECT_EQ(SoundManager::Current(), nullptr);
  EXPECT_NE(sm(), m);
  EXPECT_EQ(created, 2);
}

TEST_F(SoundManagerTest, ClipsOfADroppedManagerAreRefused) {
  // The clip outlives its manager and still refers to its old layer, so Play has to notice that
  // the layer is no longer managed.
  auto old = sm()->addSound(clip("old", 1.0), "VOICE");
  SoundManager::reset();
  EXPECT_EQ(old->Play(), nullptr);
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning,
                          "Cannot play old because its layer is not managed by SoundManager, returning null."));
  EXPECT_TRUE(Engine::Audio::Trace().empty());
}

TEST_F(SoundManagerTest, ClipWithoutLayer) {
  // Built directly rather than through addSound, so it has no layer. Both ways of playing it
  // return null, but only the manager's writes a warning.
  auto loose = std::make_shared<SoundClip>(clip("loose", 1.0));
  EXPECT_EQ(loose->Play(), nullptr);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Warning), 0u) << "SoundClip::Play says nothing";
  EXPECT_EQ(sm()->Play(loose), nullptr);
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "Cannot play loose because it's not on a layer!"));
}

TEST_F(SoundManagerTest, ErrorsAndWarningsAsWorded) {
  try {
    sm()->addLayer("SFX");
    FAIL() << "a second SFX layer was accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Layer names should be unique, layer with name SFX already exists.");
  }
  EXPECT_EQ(sm()->getLayers().size(), 3u);
  // The unknown layer is refused before the clip is added anywhere, so every layer's list is still
  // empty afterwards.
  EXPECT_THROW(sm()->addSound(clip("a", 1), "MUSIC"), std::invalid_argument);
  for (auto& l : sm()->getLayers()) EXPECT_TRUE(l->getSoundList().empty());

  auto c = sm()->addSound(clip("tap", 1));
  EXPECT_EQ(sm()->Play(nullptr), nullptr);
  // The text gives the clip's name and the scene object's name with a comma between them;
  // whichever is null is left blank, as in the two messages here.
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "Invalid parameters:,DEFAULT_SOUND_PLAYER"));
  EXPECT_EQ(sm()->Play(c, nullptr, false), nullptr);
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "Invalid parameters:tap,"));

  auto s = sm()->Play(c);
  // CleanUp takes the source away, so setting the loop afterwards logs an error and leaves the
  // flag off.
  s->CleanUp();
  s->SetLoop(true);
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "Cannot set loop, source does not yet exist. (Call play first)"));
  EXPECT_FALSE(s->loop());
}

TEST_F(SoundManagerTest, AddSoundsKeepsOrderAndLayers) {
  // A null asset still yields a clip that counts in the result and on the layer, but looking up an
  // empty name does not find it.
  auto clips = sm()->addSounds({clip("one", 1), clip("two", 1), nullptr}, "VOICE");
  ASSERT_EQ(clips.size(), 3u);
  EXPECT_EQ(clips[0]->Name(), "one");
  EXPECT_EQ(clips[1]->Name(), "two");
  auto voice = sm()->getLayerByName("VOICE");
  EXPECT_EQ(voice->getSoundList().size(), 3u);
  EXPECT_EQ(voice->getSoundByName("two"), clips[1]);
  EXPECT_EQ(voice->getSoundByName(""), nullptr) << "only clips whose asset exists";
  EXPECT_TRUE(sm()->addSounds({}).empty());
  // Moving a clip to another layer takes it off the first one.
  clips[0]->SetParentLayer(sm()->getLayerByName("SFX"));
  EXPECT_FALSE(voice->hasSound(clips[0]));
  EXPECT_TRUE(sm()->getLayerByName("SFX")->hasSound("one"));
}

TEST_F(SoundManagerTest, IdleSourcesAreSweptAtTheThreshold) {
  auto c = sm()->addSound(clip("tick", 0.05));
  auto keeper = sm()->addSound(clip("long", 10.0))->Play();
  // Each of these plays adds a new sound, since reuse has to be asked for. Together with the long
  // clip they reach the threshold of 200.
  for (int i = 0; i < 199; ++i) sm()->Play(c)->Stop();
  ASSERT_EQ(sm()->PersistentAudibles().size(), 200u);
  // The long clip was started first and sits at index 0, so index 1 is the first idle sound.
  // Holding it here keeps it readable after the sweep.
  auto idle = sm()->PersistentAudibles()[1];
  EXPECT_TRUE(idle->Source());
  // The idle sounds are swept before the new one counts: 199 go and the playing one stays, which
  // makes two with the new one.
  sm()->Play(c);
  EXPECT_EQ(sm()->PersistentAudibles().size(), 2u) << "the playing one and the new one";
  EXPECT_FALSE(idle->Source());
  EXPECT_TRUE(keeper->Source());
  EXPECT_TRUE(keeper->isPlaying());
}

TEST_F(SoundManagerTest, ReuseTakesTheLastIdleSoundOfTheClip) {
  auto c = sm()->addSound(clip("ding", 1.0));
  auto a = sm()->Play(c);
  auto b = sm()->Play(c);
  a->Stop();
  b->Stop();
  // Both sounds are idle, and with reuse asked for the later one is taken, so the list does not
  // grow. With false, as below, a new sound is made although the first one is still idle.
  auto again = sm()->Play(c, sm()->DefaultSceneObject(), true);
  EXPECT_EQ(again, b);
  EXPECT_TRUE(b->isPlaying());
  EXPECT_EQ(sm()->PersistentAudibles().size(), 2u);
  EXPECT_NE(sm()->Play(c, sm()->DefaultSceneObject(), false), a);
}

TEST_F(SoundManagerTest, QueriesAndStopAll) {
  auto v = sm()->addSound(clip("name", 2), "VOICE")->Play();
  auto f = sm()->addSound(clip("boom", 2))->Play();
  EXPECT_EQ(sm()->getAudibleSoundsByLayer("VOICE"), (std::vector<std::shared_ptr<AudibleSound>>{v}));
  // A layer can be given by name or as an object; this clip named none and so counts under the
  // default, SFX.
  EXPECT_EQ(sm()->getAudibleSoundsByLayer(sm()->getLayerByName("SFX")), (std::vector<std::shared_ptr<AudibleSound>>{f}));
  EXPECT_EQ(sm()->getAudibleSoundByName("boom"), (std::vector<std::shared_ptr<AudibleSound>>{f}));
  sm()->StopAll();
  EXPECT_TRUE(sm()->getAudibleSounds().empty());
  EXPECT_FALSE(v->isPlaying());
  EXPECT_FALSE(f->isPlaying());
}

TEST_F(SoundManagerTest, PlayWithDelayWaitsThenPlays) {
  auto c = sm()->addSound(clip("later", 1));
  auto* host = Engine::World::Create("Host");
  // PlayWithDelay only returns a routine, so nothing happens until a component runs it. The
  // waiting is done on this host, while the sound plays on the default object.
  host->Add<SoundManagerEventProccessor>()->StartRoutine(sm()->PlayWithDelay(c, 0.5f));
  h.RunSeconds(0.4);
  EXPECT_TRUE(sm()->getAudibleSounds().empty());
  h.RunSeconds(0.2);
  ASSERT_EQ(sm()->getAudibleSounds().size(), 1u);
  EXPECT_EQ(sm()->getAudibleSounds()[0]->TargetSceneObject(), sm()->DefaultSceneObject());
}

TEST_F(SoundManagerTest, SourcesUseTheManagersMixerGroup) {
  // Set before this test first asks for the manager, so the manager and its first source already
  // see the group.
  SoundManager::setMixer(Engine::MixerGroup::Get("Game"));
  auto s = sm()->addSound(clip("fx", 1))->Play();
  EXPECT_EQ(s->Source()->Output()->Name(), "Game");
  SoundManager::setMixer(nullptr);
}

TEST_F(SoundManagerTest, PlaylistPlaysInOrder) {
  auto clips = sm()->addSounds({clip("a", 0.2), clip("b", 0.2), clip("c", 0.2)}, "VOICE");
  auto list = sm()->createPlaylist(clips);
  EXPECT_NEAR(list->totalLength(), 0.6, 1e-6);
  int jumps = 0, completes = 0;
  list->PlaylistJump.Subscribe([&](SoundPlaylist&) { ++jumps; });
  list->PlaylistComplete.Subscribe([&](SoundPlaylist&) { ++completes; });
  list->Play();
  h.RunSeconds(1.0);
  // Three clips need two moves. Reaching the end raises the completion event instead of another
  // jump, and the index stays on the last clip.
  EXPECT_EQ(jumps, 2);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(list->currentSoundIndex(), 2);
  EXPECT_FALSE(list->isPlaying());
  std::vector<std::string> played;
  for (const auto& r : Engine::Audio::Trace()) played.push_back(r.clip);
  EXPECT_EQ(played, (std::vector<std::string>{"a", "b", "c"}));
  // Three equals the number of clips, which makes it the lowest index past the end.
  EXPECT_THROW(list->stopAndGoto(3), std::out_of_range);
  try {
    list->stopAndGoto(5);
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Index 5 is out of range. Max index is: 2");
  }
}

TEST_F(SoundManagerTest, PausedPlaylistDoesNotAdvance) {
  auto clips = sm()->addSounds({clip("a", 0.2), clip("b", 0.2)}, "VOICE");
  auto list = sm()->createPlaylist(clips);
  list->Play();
  list->PausePlaylist(false);  // the clip goes on, the list does not
  h.RunSeconds(1.0);
  // The clip ended after 0.2 s, yet the list neither moved on nor started the second one.
  EXPECT_EQ(list->currentSoundIndex(), 0);
  EXPECT_EQ(Engine::Audio::Trace().size(), 1u);
}


// Lists clips in the order they were started; a clip started twice appears twice. It covers
// everything since the last audio reset.
std::vector<std::string> playedClips() {
  std::vector<std::string> played;
  for (const auto& r : Engine::Audio::Trace()) played.push_back(r.clip);
  return played;
}

struct GotoCase {
  int index;
  std::string error;                 // empty: the jump is taken
  std::vector<std::string> played;   // clips started, in order, after a second of play
};

class PlaylistGoto : public SoundManagerTest, public ::testing::WithParamInterface<GotoCase> {};

TEST_P(PlaylistGoto, JumpsOrRefusesOutsideTheClips) {
  auto list = sm()->createPlaylist(sm()->addSounds({clip("a", 0.2), clip("b", 0.2), clip("c", 0.2)}, "VOICE"));
  int jumps = 0, completes = 0;
  list->PlaylistJump.Subscribe([&](SoundPlaylist&) { ++jumps; });
  list->PlaylistComplete.Subscribe([&](SoundPlaylist&) { ++completes; });
  list->Play();
  // The first clip has already started when the jump comes, so it heads the list in each case:
  // index 0 gives a, a, b, c, with one jump event for the call and two for the moves after it. A
  // refused index changes nothing, and the list plays on as usual.
  EXPECT_EQ(Engine::Testing::ThrownMessage([&] { list->stopAndGoto(GetParam().index); }), GetParam().error);
  h.RunSeconds(1.0);
  EXPECT_EQ(playedClips(), GetParam().played);
  EXPECT_EQ(completes, 1) << "the list runs to its end from wherever it stands";
  EXPECT_EQ(list->currentSoundIndex(), 2);
  // A jump raises PlaylistJump, and so does every move to the next clip.
  EXPECT_EQ(jumps, static_cast<int>(GetParam().played.size()) - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaylistGoto,
    ::testing::Values(GotoCase{2, "", {"a", "c"}}, GotoCase{0, "", {"a", "a", "b", "c"}},
                      GotoCase{1, "", {"a", "b", "c"}},
                      GotoCase{3, "Index 3 is out of range. Max index is: 2", {"a", "b", "c"}},
                      GotoCase{-1, "Index -1 is out of range. Max index is: 2", {"a", "b", "c"}}));

TEST_F(SoundManagerTest, EmptyPlaylistRefusesEveryJump) {
  auto list = sm()->createPlaylist({});
  // The highest index is the clip count minus one, here -1, so even 0 is refused.
  EXPECT_EQ(Engine::Testing::ThrownMessage([&] { list->stopAndGoto(0); }), "Index 0 is out of range. Max index is: -1");
  EXPECT_EQ(list->totalLength(), 0.0f);
}

struct PauseCase {
  bool pauseCurrent, unPauseCurrent;
  bool clipHeldWhilePaused;  // the clip stands still while the list is paused
  std::vector<std::string> played;
};

class PlaylistPause : public SoundManagerTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PlaylistPause, PausedListNeverAdvancesAndGoesOnWhenUnpaused) {
  auto list = sm()->createPlaylist(sm()->addSounds({clip("a", 0.3), clip("b", 0.3)}, "VOICE"));
  list->Play();
  h.RunSeconds(0.1);
  list->PausePlaylist(GetParam().pauseCurrent);
  EXPECT_FALSE(list->isPlaying());
  // The clip has 0.2 s left at this point, so if it was not paused with the list it ends during
  // this wait.
  h.RunSeconds(0.5);
  EXPECT_EQ(list->currentSoundIndex(), 0) << "a clip that ends while paused does not advance the list";
  // Holds in each case, either because the clip was paused or because it has ended.
  EXPECT_FALSE(list->CurrentSound()->isPlaying());
  if (GetParam().clipHeldWhilePaused) {
    EXPECT_NEAR(list->CurrentSound()->Position(), 0.1, 0.05);
  }
  list->UnPausePlayList(GetParam().unPauseCurrent);
  // The list counts as playing again even when its clip does not; without a clip that can
  // complete, nothing moves it on, and the second clip never starts.
  EXPECT_TRUE(list->isPlaying());
  h.RunSeconds(1.0);
  EXPECT_EQ(playedClips(), GetParam().played);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaylistPause,
    ::testing::Values(
        // Paused with its clip, resumed with it: the clip finishes and the list moves on.
        PauseCase{true, true, true, {"a", "b"}},
        // The clip was left playing and has ended: the list stays on it.
        PauseCase{false, false, false, {"a"}},
        // Paused with its clip but resumed without it: nothing is left to finish.
        PauseCase{true, false, true, {"a"}}));

TEST_F(SoundManagerTest, StopEndsTheListAndStopCurrentKeepsItsPlace) {
  struct Case {
    bool whole;
  };
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.whole ? "Stop" : "StopCurrent");
    // The trace is emptied for each round, so the clips listed at the end belong to this round
    // alone.
    Engine::Audio::Reset();
    auto list = sm()->createPlaylist(sm()->addSounds({clip("a", 0.3), clip("b", 0.3)}, "VOICE"));
    int events = 0;
    list->PlaylistJump.Subscribe([&](SoundPlaylist&) { ++events; });
    list->PlaylistComplete.Subscribe([&](SoundPlaylist&) { ++events; });
    list->Play();
    h.RunSeconds(0.1);
    // Both calls must silence the clip without its completion reaching the list, since that would
    // move it on to the second clip.
    c.whole ? list->Stop() : list->StopCurrent();
    // More than the 0.5 s of sound left in the list, so an advance or a completion event would
    // have come by now.
    h.RunSeconds(1.0);
    EXPECT_FALSE(list->isPlaying());
    EXPECT_FALSE(list->CurrentSound()->isPlaying());
    EXPECT_EQ(events, 0) << "a stopped clip raises nothing";
    EXPECT_EQ(list->currentSoundIndex(), 0);
    EXPECT_EQ(playedClips(), std::vector<std::string>{"a"});
  }
}

}  // namespace
