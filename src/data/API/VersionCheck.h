#pragma once
#include <functional>
#include <optional>
#include <string>

#include "data/API/APIResponse.h"
#include "data/API/ServerVersion.h"
#include "engine/events/Event.h"
#include "engine/routine/Routine.h"

namespace Engine {
class SceneObject;
}

namespace KivUtils::Interface::Standalone {

enum class VersionCheckState { NOT_CHECKED = 0, CHECKING = 1, ERROR = 2, OK = 3, NEWER_ON_SERVER = 4 };
const char* VersionCheckStateName(VersionCheckState state);

// The result of a version check, shared by all checks of the run.
class VersionCheck {
 public:
  using ServerAnswer = KivUtils::Data::API::APIResponse<KivUtils::Data::API::ServerVersion>;

  Engine::Event<VersionCheckState> VersionCheckComplete;

  // Throws std::invalid_argument when currentVersion is no version number.
  explicit VersionCheck(const std::string& currentVersion);

  bool IsDone() const { return m_IsDone; }
  void SetIsDone(bool done) { m_IsDone = done; }
  static VersionCheckState State() { return currentState; }
  static const std::optional<ServerAnswer>& LastResponse() { return _LastResponse; }
  const KivUtils::Data::API::VersionNumber& CurrentVersion() const { return currentStandaloneVersion; }

  // Passes at once; no request is sent.
  void DoCheckVersion(Engine::SceneObject* parent);
  // Evaluates an answer of the version request; null when there was no answer at all.
  void VersionRecived(const ServerAnswer* serverVersion);
  Engine::Routine DoVersionCheckError();

  // True when the product's package name is set. The product configuration provides it.
  static bool AvailableForVersionCheck();
  static inline std::function<std::string()> PackageNameSource;

  static void ResetForTests();

 private:
  void Finish(VersionCheckState state);

  bool m_IsDone = false;
  static inline VersionCheckState currentState = VersionCheckState::NOT_CHECKED;
  KivUtils::Data::API::VersionNumber currentStandaloneVersion;
  static inline std::optional<ServerAnswer> _LastResponse;
};

}  // namespace KivUtils::Interface::Standalone
