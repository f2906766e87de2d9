/*
 * Keeps the settings as named members of one SaveFile document and converts and range-checks them
 * on access. The setters for stored settings change the document, flush it and then raise
 * SettingsChanged; three of the volumes also raise LayerVolumeChanged. The first getInstance call
 * opens the file, fills in a new one or upgrades an old one. The file name hook is read only then,
 * so it has to be set earlier, while the resolution and quality name hooks are asked again at each
 * use.
 */
#include "data/SaveDataManager.h"

#include <cmath>
#include <stdexcept>

#include "common/StringUtils.h"
#include "data/SettingsFactory.h"
#include "engine/render/Window.h"
#include "logging/KIVLogger.h"
#include "engine/scene/Loop.h"

namespace KivUtils::Data {
using Common::Resolution;
using Common::StringUtils;
using Common::Logging::KIVLogger;

namespace {

// Owns the store; the instance pointer only refers to it.
std::unique_ptr<SaveDataManager>& holder() {
  static std::unique_ptr<SaveDataManager> h;
  return h;
}

}  // namespace

SaveDataManager* SaveDataManager::instance = nullptr;

SaveDataManager::Platform& SaveDataManager::PlatformHooks() {
  static Platform p;
  return p;
}

Engine::Event<const std::string&, float>& SaveDataManager::LayerVolumeChanged() {
  static Engine::Event<const std::string&, float> e;
  return e;
}

SaveDataManager& SaveDataManager::getInstance() {
  if (!instance) {
    // The constructor publishes itself before it reads the file.
    holder().reset(new SaveDataManager());
  }
  return *instance;
}

namespace {
// The store, the settings behind the factory and the platform's hooks start clean at every reset of
// the frame loop (each test, the end of a run).
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] {
  SaveDataManager::ResetForTests();
  SaveDataManager::PlatformHooks() = {};
  SaveDataManager::LayerVolumeChanged().Clear();
}), true);
}  // namespace

// The factory lets go of its settings before the store is destroyed. Destroying the store also
// destroys its SaveFile, which waits for queued writes, so the next getInstance reads a finished
// file.
void SaveDataManager::ResetForTests() {
  SettingsFactory::ResetForTests();
  instance = nullptr;
  holder().reset();
}

SaveDataManager::SaveDataManager() {
  _isFullScreen = true;
  instance = this;
  auto& hooks = PlatformHooks();
  auto names = hooks.settingsFileNames ? hooks.settingsFileNames() : std::pair<std::string, std::string>{"UNDEFINED", "UNDEFINED"};
  saveFile = std::make_unique<SaveFile>(names.first, names.second);
  // A setting changed in the settings panel must not wait for the disk: the writer thread writes
  // both copies, in order, and the process waits for it at exit.
  saveFile->BackgroundWrites = true;
  // The defaults go straight into the document and are flushed once, without raising
  // SettingsChanged for each. VERSION is among them, so the upgrade check below (10 <= 9) does not
  // apply to a new file.
  if (saveFile->IsNewSaveFile()) {
    SaveFile& f = *saveFile;
    f[NameOf(SettingsType::RESOLUTION)] = StringUtils::resolutionToString(getActualCurrentResolution());
    f[NameOf(SettingsType::BACKGROUND_VOLUME)] = 0.126f;
    f[NameOf(SettingsType::SFX_VOLUME)] = 0.7f;
    f[NameOf(SettingsType::VOICE_VOLUME)] = 1.0f;
    f[NameOf(SettingsType::MOVIE_VOLUME)] = 1.0f;
    // Without a hook this is index 2, which is "High" in the default list of names.
    f[NameOf(SettingsType::QUALITY)] = hooks.currentQualityLevel ? hooks.currentQualityLevel() : 2;
    f[NameOf(SettingsType::PLAYED_INTRO)] = false;
    f[NameOf(SettingsType::GGS_ASK_STATE)] = true;
    f[NameOf(SettingsType::GGS_AUTO_LOGIN)] = true;
    f[NameOf(SettingsType::VERSION)] = SETTINGS_FILE_VERSION;
    f[NameOf(SettingsType::PROMPT_FOR_UPDATE)] = true;
    f[NameOf(SettingsType::ACCEPTED_PRIVACY_POLICY)] = false;
    f[NameOf(SettingsType::OFFLINE_VIDEO)] = false;
    f[NameOf(SettingsType::MOBILE_VIDEO_PLAYBACK_MODE)] = 0;
    f.Flush();
  }
  if ((*saveFile)[NameOf(SettingsType::VERSION)].ToInt() <= 9) updateSaveFile();
}

// The steps add up: a file of version 3 passes the checks for 3, 5, 7 and 8, so it gets the
// automatic login, update prompt, privacy and playback mode defaults but keeps its offline video
// and ask state values. A file of version 9 passes none of them and gets at most the movie volume
// and the new version number.
void SaveDataManager::updateSaveFile() {
  SaveFile& f = *saveFile;
  auto version = [&] { return f[NameOf(SettingsType::VERSION)].ToInt(); };
  if (version() <= 1) f[NameOf(SettingsType::OFFLINE_VIDEO)] = false;
  if (version() <= 2) f[NameOf(SettingsType::GGS_ASK_STATE)] = true;
  if (version() <= 3) f[NameOf(SettingsType::GGS_AUTO_LOGIN)] = true;
  if (version() <= 5) f[NameOf(SettingsType::PROMPT_FOR_UPDATE)] = true;
  if (version() <= 7) f[NameOf(SettingsType::ACCEPTED_PRIVACY_POLICY)] = false;
  if (version() <= 8) f[NameOf(SettingsType::MOBILE_VIDEO_PLAYBACK_MODE)] = 0;
  // A file from before the movie volume existed would read it as 0 and silence films and songs:
  // it gets the volume a new file gets.
  if (!f.HasFlag(NameOf(SettingsType::MOVIE_VOLUME))) f[NameOf(SettingsType::MOVIE_VOLUME)] = 1.0f;
  // Has to come last: version() reads the document each time, so raising the number earlier would
  // skip the remaining steps.
  f[NameOf(SettingsType::VERSION)] = SETTINGS_FILE_VERSION;
  f.Flush();
  KIVLogger::Log("Performed SaveFileUpdate");
}

// Call this after the new value is in the document, so that listeners read it back. With
// background writes the flush only queues the text, so listeners can run before it is on disk.
void SaveDataManager::applySettingsChange(SettingsType type) {
  saveFile->Flush();
  SettingsChanged_.Raise(type);
}

void SaveDataManager::resetSettingsChangedEvent() { SettingsChanged_.Clear(); }

// Out-of-range numbers are clamped, so 1.7 gives 1 and -0.2 gives 0. The fallback is used only for
// NaN, which has no nearest bound.
float SaveDataManager::readVolume(SettingsType type, float fallback) {
  auto member = (*saveFile)[NameOf(type)];
  float v = member.ToFloat();
  if (v >= 0.0f && v <= 1.0f) return v;
  // Damaged or hand-edited: use a safe value, leave the stored text as it is.
  float used = std::isnan(v) ? fallback : std::fmin(std::fmax(v, 0.0f), 1.0f);
  KIVLogger::LogWarning(std::string("Stored ") + NameOf(type) + " \"" + member.Text() + "\" is outside 0..1, using " +
                        DataNode::FormatFloat(used));
  return used;
}

void SaveDataManager::writeVolume(SettingsType type, float value, const char* layer) {
  // Written as a negated range test so that NaN is refused too; "value < 0 || value > 1" would let
  // it through. Nothing has been stored yet when this throws.
  if (!(value >= 0.0f && value <= 1.0f)) throw std::invalid_argument("Invalid value, must be between 0f and 1f!");
  (*saveFile)[NameOf(type)] = value;
  applySettingsChange(type);
  // Raised after SettingsChanged. The movie volume passes a null layer and so is announced through
  // SettingsChanged alone.
  if (layer) LayerVolumeChanged().Raise(layer, value);
}

void SaveDataManager::setFlag(SettingsType type, bool value) {
  (*saveFile)[NameOf(type)] = value;
  applySettingsChange(type);
}

// The fallbacks passed by the volume getters repeat the values a new file starts with, so change
// both together.
float SaveDataManager::backgroundVolume() { return readVolume(SettingsType::BACKGROUND_VOLUME, 0.126f); }
void SaveDataManager::backgroundVolume(float v) { writeVolume(SettingsType::BACKGROUND_VOLUME, v, "BACKGROUND"); }
float SaveDataManager::sfxVolume() { return readVolume(SettingsType::SFX_VOLUME, 0.7f); }
void SaveDataManager::sfxVolume(float v) { writeVolume(SettingsType::SFX_VOLUME, v, "SFX"); }
float SaveDataManager::voiceVolume() { return readVolume(SettingsType::VOICE_VOLUME, 1.0f); }
void SaveDataManager::voiceVolume(float v) { writeVolume(SettingsType::VOICE_VOLUME, v, "VOICE"); }
float SaveDataManager::MovieVolume() { return readVolume(SettingsType::MOVIE_VOLUME, 1.0f); }
void SaveDataManager::MovieVolume(float v) { writeVolume(SettingsType::MOVIE_VOLUME, v, nullptr); }

bool SaveDataManager::playedIntro() { return (*saveFile)[NameOf(SettingsType::PLAYED_INTRO)].ToFlag(); }
void SaveDataManager::playedIntro(bool v) { setFlag(SettingsType::PLAYED_INTRO, v); }
bool SaveDataManager::GGSAutoLogin() { return (*saveFile)[NameOf(SettingsType::GGS_AUTO_LOGIN)].ToFlag(); }
void SaveDataManager::GGSAutoLogin(bool v) { setFlag(SettingsType::GGS_AUTO_LOGIN, v); }
bool SaveDataManager::GGSAskState() { return (*saveFile)[NameOf(SettingsType::GGS_ASK_STATE)].ToFlag(); }
void SaveDataManager::GGSAskState(bool v) { setFlag(SettingsType::GGS_ASK_STATE, v); }
bool SaveDataManager::AcceptedPrivacyPolicy() { return (*saveFile)[NameOf(SettingsType::ACCEPTED_PRIVACY_POLICY)].ToFlag(); }
void SaveDataManager::AcceptedPrivacyPolicy(bool v) { setFlag(SettingsType::ACCEPTED_PRIVACY_POLICY, v); }
bool SaveDataManager::OfflineVideoStorage() { return (*saveFile)[NameOf(SettingsType::OFFLINE_VIDEO)].ToFlag(); }
void SaveDataManager::OfflineVideoStorage(bool v) { setFlag(SettingsType::OFFLINE_VIDEO, v); }

int SaveDataManager::MobileVideoPlaybackMode() { return (*saveFile)[NameOf(SettingsType::MOBILE_VIDEO_PLAYBACK_MODE)].ToInt(); }
void SaveDataManager::MobileVideoPlaybackMode(int v) {
  (*saveFile)[NameOf(SettingsType::MOBILE_VIDEO_PLAYBACK_MODE)] = v;
  applySettingsChange(SettingsType::MOBILE_VIDEO_PLAYBACK_MODE);
}

// The resolution is stored as text, so stringToResolution must accept whatever resolutionToString
// writes, here and in the constructor.
Resolution SaveDataManager::resolution() { return StringUtils::stringToResolution((*saveFile)[NameOf(SettingsType::RESOLUTION)].Text()); }
void SaveDataManager::resolution(Resolution v) {
  (*saveFile)[NameOf(SettingsType::RESOLUTION)] = StringUtils::resolutionToString(v);
  applySettingsChange(SettingsType::RESOLUTION);
}

// The length of this list sets the valid range of QualityLevel, both for reading and for writing.
std::vector<std::string> SaveDataManager::qualityNames() const {
  auto& hooks = PlatformHooks();
  if (hooks.qualityLevelNames) return hooks.qualityLevelNames();
  return {"Low", "Medium", "High"};
}

// A stored level that no longer fits the list is clamped, not rewritten: with three names, 7 reads
// as 2 and -1 as 0. An empty list gives 0, because clamping to count - 1 would give -1.
int SaveDataManager::QualityLevel() {
  auto member = (*saveFile)[NameOf(SettingsType::QUALITY)];
  int v = member.ToInt();
  int count = static_cast<int>(qualityNames().size());
  if (v >= 0 && v < count) return v;
  int used = count == 0 ? 0 : std::min(std::max(v, 0), count - 1);
  KIVLogger::LogWarning(std::string("Stored QUALITY \"") + member.Text() + "\" is not one of the " + std::to_string(count) +
                        " quality levels, using " + std::to_string(used));
  return used;
}

void SaveDataManager::QualityLevel(int v) {
  int count = static_cast<int>(qualityNames().size());
  // With an empty list of names, every level is refused.
  if (v < 0 || v >= count) throw std::invalid_argument("Invalid value, must be between 0 and " + std::to_string(count) + "!");
  (*saveFile)[NameOf(SettingsType::QUALITY)] = v;
  applySettingsChange(SettingsType::QUALITY);
}

std::string SaveDataManager::QualityLevelName() {
  auto names = qualityNames();
  // QualityLevel returns 0 for an empty list, which would index past its end.
  if (names.empty()) return {};
  return names[static_cast<std::size_t>(QualityLevel())];
}

Resolution SaveDataManager::getActualCurrentResolution() {
  auto& hooks = PlatformHooks();
  if (hooks.currentResolution) return hooks.currentResolution();
  Resolution r;
  Engine::Window::Size(r.width, r.height);
  return r;
}

// Custom flags share the document with the built-in settings, so a name from SettingsType would
// overwrite one of them. All checks run before the document is touched. SettingsChanged is not
// raised for custom flags.
void SaveDataManager::SetCustomValue(const std::string& name, const std::optional<CustomValue>& value) {
  if (SettingsTypeNamed(name))
    throw std::invalid_argument("Invalid custom flag name, cannot be the same as a flag name defined in SettingsType!");
  if (StringUtils::isInt(name)) throw std::invalid_argument("Custom flag name cannot be number.");
  if (!value) throw std::invalid_argument("Invalid type for custom flag, it can be string, int, bool or float!");
  auto member = (*saveFile)[name];
  // Assigns the type the variant actually holds, so the member receives a string, int, bool or
  // float.
  std::visit([&](const auto& v) { member = v; }, *value);
  saveFile->Flush();
}

// The type already held by result selects the conversion, so the caller has to set it first. A
// flag saved as an int can therefore be asked for as a string and comes back as its text.
bool SaveDataManager::GetCustomValue(const std::string& name, CustomValue& result) {
  if (saveFile->HasFlag(name)) {
    auto member = (*saveFile)[name];
    std::visit(
        [&](auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::string>) v = member.Text();
          else if constexpr (std::is_same_v<T, int>) v = member.ToInt();
          else if constexpr (std::is_same_v<T, bool>) v = member.ToFlag();
          else v = member.ToFloat();
        },
        result);
    return true;
  }
  // Empties the value but keeps the held type, which GetCustom relies on when it calls std::get
  // afterwards. The caller's previous value is replaced even though the result is false.
  std::visit([](auto& v) { v = std::decay_t<decltype(v)>{}; }, result);
  KIVLogger::LogWarning("Custom flag was not defined, returning null/0/false");
  return false;
}

}  // namespace KivUtils::Data
