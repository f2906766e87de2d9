// The settings store over a fuzzed settings document: every value read back is within its range
// (volumes 0…1, a quality level that exists), whatever the file holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFolders.h"
#include "data/Crypto.h"
#include "data/SaveDataManager.h"
#include "data/io/AndroidSaveFileIO.h"
#include "engine/io/Files.h"

using namespace KivUtils::Data;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  KivFuzz::ScratchFolder();
  auto& hooks = SaveDataManager::PlatformHooks();
  hooks.currentResolution = [] { return KivUtils::Common::Resolution{1280, 720}; };
  hooks.qualityLevelNames = [] { return std::vector<std::string>{"Low", "Medium", "High"}; };
  hooks.currentQualityLevel = [] { return 2; };
  hooks.settingsFileNames = [] { return std::pair<std::string, std::string>{"KIV", "settings"}; };
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Crypto crypto;
  // The last store first: it waits for its background writes, which must not land in this round.
  SaveDataManager::ResetForTests();
  KivFuzz::ClearData();
  const std::string doc(reinterpret_cast<const char*>(data), size);
  if (!doc.empty()) Engine::Files::WriteAtomic(IO::AndroidSaveFileIO::PathOf("settings"), crypto.Encrypt(doc));

  auto& s = SaveDataManager::getInstance();
  for (float v : {s.backgroundVolume(), s.sfxVolume(), s.voiceVolume(), s.MovieVolume()})
    if (!(v >= 0.0f && v <= 1.0f)) __builtin_trap();
  int q = s.QualityLevel();
  if (q < 0 || q > 2) __builtin_trap();
  (void)s.QualityLevelName();
  (void)s.playedIntro();
  (void)s.OfflineVideoStorage();
  (void)s.MobileVideoPlaybackMode();
  try {
    (void)s.resolution();
  } catch (const std::invalid_argument&) {
  }
  if (s.File()["VERSION"].ToInt() < SaveDataManager::SETTINGS_FILE_VERSION) __builtin_trap();
  std::string flag;
  (void)s.GetCustom("name", flag);
  return 0;
}
