/*
 * Checks the settings object, which sits on top of a save file and takes its first values from
 * platform hooks. The instance, the hooks and the volume event are static, so the fixture resets
 * them around each test and can imitate a restart by dropping the instance and the loaded
 * preferences. Tests either start with no file, or store a document in both copies first and watch
 * how it is upgraded, corrected or refused. Checks on stored text read the file copy back, so they
 * also prove that a setter has flushed.
 */
#include "SaveFileFixture.h"
#include "data/SaveDataManager.h"
#include "data/SettingsFactory.h"

using namespace KivUtils::Data;
using KivUtils::Common::Resolution;
using Engine::LogLevel;

class SettingsTest : public SaveFileTest {
 protected:
  void SetUp() override {
    SaveFileTest::SetUp();
    // Dropped before the hooks are set, so the instance built later by getInstance starts from
    // these values.
    SaveDataManager::ResetForTests();
    auto& hooks = SaveDataManager::PlatformHooks();
    hooks.currentResolution = [] { return Resolution{1024, 768}; };
    hooks.qualityLevelNames = [] { return std::vector<std::string>{"Low", "Medium", "High", "Ultra"}; };
    // Index 2 of the names above, so "High" is the level expected on a first start.
    hooks.currentQualityLevel = [] { return 2; };
    hooks.settingsFileNames = [] { return std::pair<std::string, std::string>{"KIV", "settings"}; };
  }
  void TearDown() override {
    SaveDataManager::ResetForTests();
    SaveDataManager::PlatformHooks() = {};
    // This event is static and outlives the test, while its handlers capture local variables of
    // the test body; left subscribed, they would write to dead variables.
    SaveDataManager::LayerVolumeChanged().Clear();
    SaveFileTest::TearDown();
  }
  // As after a restart: the store reads its file again.
  SaveDataManager& Restart() {
    // Both steps are needed: a new instance alone could still be given preferences held in memory.
    SaveDataManager::ResetForTests();
    Engine::Preferences::Unload();
    return SaveDataManager::getInstance();
  }
  // Both copies get the same document, so it makes no difference which of them is read.
  void StoreSettings(const std::string& doc) {
    PutFile("settings", crypto.Encrypt(doc));
    PutPref("settings", crypto.Encrypt(doc));
  }
};

TEST_F(SettingsTest, FirstStartWritesTheDefaultsInOrder) {
  auto& s = SaveDataManager::getInstance();
  EXPECT_EQ(StoredFileDoc("settings"),
            R"({"RESOLUTION":"1024x768", "BACKGROUND_VOLUME":"0.126", "SFX_VOLUME":"0.7", "VOICE_VOLUME":"1", )"
            R"("MOVIE_VOLUME":"1", "QUALITY":"2", "PLAYED_INTRO":"false", "GGS_ASK_STATE":"true", "GGS_AUTO_LOGIN":"true", )"
            R"("VERSION":"10", "PROMPT_FOR_UPDATE":"true", "ACCEPTED_PRIVACY_POLICY":"false", "OFFLINE_VIDEO":"false", )"
            R"("MOBILE_VIDEO_PLAYBACK_MODE":"0"})");
  // A new file already carries version 10, so there is nothing to upgrade.
  EXPECT_FALSE(log.Contains("Performed SaveFileUpdate"));
  EXPECT_FLOAT_EQ(s.backgroundVolume(), 0.126f);
  EXPECT_EQ(s.resolution(), (Resolution{1024, 768}));
  EXPECT_EQ(s.QualityLevelName(), "High");
  // Not part of the document above: full screen is held in memory and starts as true.
  EXPECT_TRUE(s.isFullScreen());
}

TEST_F(SettingsTest, FileFromBeforeVersioningIsUpgradedOnce) {
  StoreSettings(R"({"BACKGROUND_VOLUME":"0.5", "QUALITY":"1", "OFFLINE_VIDEO":"true"})");
  auto& s = SaveDataManager::getInstance();
  EXPECT_EQ(log.Count("Performed SaveFileUpdate"), 1u);
  // The upgrade adds what its steps name and does not fill in the other defaults: RESOLUTION and
  // SFX_VOLUME stay absent. OFFLINE_VIDEO goes from true back to false, as the missing version
  // counts as 0.
  EXPECT_EQ(StoredFileDoc("settings"),
            // Reading the absent VERSION as a number adds it with "0" right away; the upgrade sets 10.
            R"({"BACKGROUND_VOLUME":"0.5", "QUALITY":"1", "OFFLINE_VIDEO":"false", "VERSION":"10", )"
            R"("GGS_ASK_STATE":"true", "GGS_AUTO_LOGIN":"true", "PROMPT_FOR_UPDATE":"true", )"
            R"("ACCEPTED_PRIVACY_POLICY":"false", "MOBILE_VIDEO_PLAYBACK_MODE":"0", "MOVIE_VOLUME":"1"})");
  EXPECT_FLOAT_EQ(s.backgroundVolume(), 0.5f);
  EXPECT_FLOAT_EQ(s.MovieVolume(), 1.0f) << "films and songs must not go silent for a user who never chose it";
  log.Clear();
  // The stored version is now 10, so a second start must not upgrade again.
  Restart();
  EXPECT_FALSE(log.Contains("Performed SaveFileUpdate"));
}

TEST_F(SettingsTest, UpgradeStepsFollowTheStoredVersion) {
  // From version 6 only the later steps run: the offline, ask and update flags keep their values,
  // the accepted policy is reset to false, and the absent movie volume becomes 1.
  StoreSettings(R"({"VERSION":"6", "OFFLINE_VIDEO":"true", "GGS_ASK_STATE":"false", "PROMPT_FOR_UPDATE":"false", "ACCEPTED_PRIVACY_POLICY":"true"})");
  auto& s = SaveDataManager::getInstance();
  EXPECT_TRUE(s.OfflineVideoStorage());
  EXPECT_FALSE(s.GGSAskState());
  EXPECT_FALSE(s.File()["PROMPT_FOR_UPDATE"].ToFlag());
  EXPECT_FALSE(s.AcceptedPrivacyPolicy());
  EXPECT_EQ(s.File()["VERSION"].ToInt(), 10);
  EXPECT_FLOAT_EQ(s.MovieVolume(), 1.0f);
  // A movie volume the user chose stays.
  StoreSettings(R"({"VERSION":"9", "MOVIE_VOLUME":"0.25"})");
  Restart();
  // Fetched again, because s was taken before the restart. Upgrading from version 9 fills in a
  // missing movie volume but leaves the stored 0.25.
  EXPECT_FLOAT_EQ(SaveDataManager::getInstance().MovieVolume(), 0.25f);
}

TEST_F(SettingsTest, VolumeWritesAreCheckedFlushedAndAnnounced) {
  auto& s = SaveDataManager::getInstance();
  std::vector<std::string> events;
  bool writtenBeforeEvent = false;
  s.SettingsChanged().Subscribe([&](SettingsType t) {
    events.push_back(std::string("changed ") + NameOf(t));
    // Reads the file while the event is still being delivered, which shows that the flush comes
    // before the announcement.
    if (t == SettingsType::SFX_VOLUME) writtenBeforeEvent = StoredFileDoc("settings").find(R"("SFX_VOLUME":"1")") != std::string::npos;
  });
  SaveDataManager::LayerVolumeChanged().Subscribe([&](const std::string& layer, float v) {
    events.push_back("layer " + layer + " " + DataNode::FormatFloat(v));
  });
  s.sfxVolume(1.0f);
  // The general event comes first, then the one for the sound layer.
  EXPECT_EQ(events, (std::vector<std::string>{"changed SFX_VOLUME", "layer SFX 1"}));
  EXPECT_TRUE(writtenBeforeEvent);

  events.clear();
  struct Case {
    // Getter and setter share one name; this pointer type picks the overload that takes a float.
    void (SaveDataManager::*set)(float);
    float value;
  } bad[] = {{&SaveDataManager::sfxVolume, 1.01f}, {&SaveDataManager::backgroundVolume, -0.01f},
             {&SaveDataManager::voiceVolume, 2.0f}, {&SaveDataManager::MovieVolume, 1.5f}};
  for (auto c : bad) {
    try {
      (s.*c.set)(c.value);
      FAIL();
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Invalid value, must be between 0f and 1f!");
    }
  }
  // A refused value must neither be announced nor stored, so sfxVolume is still the 1 set above.
  EXPECT_TRUE(events.empty());
  EXPECT_FLOAT_EQ(s.sfxVolume(), 1.0f);

  s.MovieVolume(0.25f);
  EXPECT_EQ(events, (std::vector<std::string>{"changed MOVIE_VOLUME"})) << "no sound layer for movies";
  s.voiceVolume(0.0f);
  s.backgroundVolume(0.5f);
  // The background volume was set last, so its layer event ends the list.
  EXPECT_EQ(events.back(), "layer BACKGROUND 0.5");
}

TEST_F(SettingsTest, QualityLevelMustNameALevel) {
  auto& s = SaveDataManager::getInstance();
  s.QualityLevel(3);
  EXPECT_EQ(s.QualityLevelName(), "Ultra");
  // Four level names make 3 the highest index, so 4 is the first number refused at the upper end.
  for (int bad : {4, -1}) {
    try {
      s.QualityLevel(bad);
      FAIL();
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Invalid value, must be between 0 and 4!");
    }
  }
  EXPECT_EQ(s.QualityLevel(), 3);
}

TEST_F(SettingsTest, OutOfRangeStoredValuesAreMadeSafeOnRead) {
  // Too large becomes 1, negative becomes 0, and "nan", which lies on neither side of the range,
  // becomes 1. Quality 9 falls back to the last level, 3.
  StoreSettings(R"({"VERSION":"10", "BACKGROUND_VOLUME":"1.5", "SFX_VOLUME":"-3", "VOICE_VOLUME":"nan", "MOVIE_VOLUME":"0.5", "QUALITY":"9"})");
  auto& s = SaveDataManager::getInstance();
  struct Case {
    float value;
    float expected;
  } cases[] = {{s.backgroundVolume(), 1.0f}, {s.sfxVolume(), 0.0f}, {s.voiceVolume(), 1.0f}, {s.MovieVolume(), 0.5f}};
  for (auto c : cases) EXPECT_FLOAT_EQ(c.value, c.expected);
  EXPECT_EQ(s.QualityLevel(), 3);
  EXPECT_EQ(s.QualityLevelName(), "Ultra");
  // Three volume reads and two reads of the quality, one of them for its name, make five; the
  // valid movie volume adds none.
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 5u);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Stored BACKGROUND_VOLUME \"1.5\" is outside 0..1, using 1"));
  // The stored text stays as it was.
  s.File().Flush();
  // The correction applies to the returned value alone, so even a flush writes the old "1.5" back.
  EXPECT_NE(StoredFileDoc("settings").find(R"("BACKGROUND_VOLUME":"1.5")"), std::string::npos);
}

TEST_F(SettingsTest, ResolutionTextMustHaveItsForm) {
  auto& s = SaveDataManager::getInstance();
  s.resolution({800, 600});
  EXPECT_NE(StoredFileDoc("settings").find(R"("RESOLUTION":"800x600")"), std::string::npos);
  // A capital X, a third part, letters for numbers and a negative width.
  for (const char* bad : {"800X600", "8x0x0", "axb", "-1x5"}) {
    // Put straight into the document, as the setter takes numbers and could not produce such text.
    s.File()["RESOLUTION"] = bad;
    EXPECT_THROW(s.resolution(), std::invalid_argument) << bad;
  }
}

TEST_F(SettingsTest, CustomFlags) {
  auto& s = SaveDataManager::getInstance();
  int events = 0;
  s.SettingsChanged().Subscribe([&](SettingsType) { ++events; });
  const std::pair<const char*, const char*> badNames[] = {
      {"QUALITY", "Invalid custom flag name, cannot be the same as a flag name defined in SettingsType!"},
      {"42", "Custom flag name cannot be number."}};
  for (auto [name, message] : badNames) {
    try {
      s.SetCustom(name, 1);
      FAIL();
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
  // A plain 0.5 is a double and is refused, while 0.75f below is a float and is accepted.
  EXPECT_THROW(s.SetCustom("ratio", 0.5), std::invalid_argument) << "double is not one of the four types";
  double d = 0;
  EXPECT_THROW(s.GetCustom("ratio", d), std::invalid_argument);

  s.SetCustom("name", "Ana");
  s.SetCustom("stars", 3);
  s.SetCustom("sound", false);
  s.SetCustom("speed", 0.75f);
  // Custom flags are stored without raising SettingsChanged.
  EXPECT_EQ(events, 0);
  auto& again = Restart();
  std::string name;
  int stars = 0;
  // Starts as the opposite of the stored value, so a getter that left it untouched would be
  // noticed.
  bool sound = true;
  float speed = 0;
  EXPECT_TRUE(again.GetCustom("name", name) && again.GetCustom("stars", stars) && again.GetCustom("sound", sound) &&
              again.GetCustom("speed", speed));
  EXPECT_EQ(name, "Ana");
  EXPECT_EQ(stars, 3);
  EXPECT_FALSE(sound);
  EXPECT_FLOAT_EQ(speed, 0.75f);

  log.Clear();
  // Starts at 7 to show that an undefined flag sets the variable to zero and does not leave it
  // alone.
  int missing = 7;
  EXPECT_FALSE(again.GetCustom("never", missing));
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(log.Count("Custom flag was not defined, returning null/0/false"), 1u);
}

TEST_F(SettingsTest, ChangesSurviveARestartButFullScreenDoesNot) {
  auto& s = SaveDataManager::getInstance();
  s.sfxVolume(0.3f);
  s.playedIntro(true);
  s.isFullScreen(false);
  s.MobileVideoPlaybackMode(2);
  auto& after = Restart();
  EXPECT_FLOAT_EQ(after.sfxVolume(), 0.3f);
  EXPECT_TRUE(after.playedIntro());
  EXPECT_EQ(after.MobileVideoPlaybackMode(), 2);
  // Set to false before the restart, but never stored, so the new instance is back at its starting
  // value.
  EXPECT_TRUE(after.isFullScreen());
}

TEST_F(SettingsTest, SettingsReferenceIsSetOnce) {
  SettingsFactory::SetSettingsReference(&SaveDataManager::getInstance());
  EXPECT_EQ(SettingsFactory::Settings(), &SaveDataManager::getInstance());
  try {
    // Even the same pointer is refused the second time; the rule is about setting twice, not about
    // a different object.
    SettingsFactory::SetSettingsReference(&SaveDataManager::getInstance());
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Settings reference already set!");
  }
}

TEST_F(SettingsTest, ResetDropsSubscribers) {
  auto& s = SaveDataManager::getInstance();
  int events = 0;
  s.SettingsChanged().Subscribe([&](SettingsType) { ++events; });
  s.resetSettingsChangedEvent();
  // The setter runs after the handler was dropped, so the count has to stay 0.
  s.playedIntro(true);
  EXPECT_EQ(events, 0);
}
