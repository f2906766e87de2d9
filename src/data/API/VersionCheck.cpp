/*
 * Compares the application's version with the one in a server answer and publishes the outcome.
 * The state and the last answer are static, so all instances share them, while the completion
 * event and the done flag belong to one instance. Every outcome goes through Finish, whether it
 * comes from an evaluated answer, the immediate pass or the error routine.
 */
#include "data/API/VersionCheck.h"

#include <stdexcept>

#include "engine/log/Log.h"

namespace KivUtils::Interface::Standalone {

using Engine::Log;
using KivUtils::Data::API::APIStatus;
using KivUtils::Data::API::VersionNumber;

const char* VersionCheckStateName(VersionCheckState state) {
  switch (state) {
    case VersionCheckState::NOT_CHECKED: return "NOT_CHECKED";
    case VersionCheckState::CHECKING: return "CHECKING";
    case VersionCheckState::ERROR: return "ERROR";
    case VersionCheckState::OK: return "OK";
    case VersionCheckState::NEWER_ON_SERVER: return "NEWER_ON_SERVER";
  }
  return "NOT_CHECKED";
}

namespace {
// Runs in the constructor's initializer list, so a bad version text throws before an object
// exists.
VersionNumber parseCurrent(const std::string& text) {
  auto v = VersionNumber::Parse(text);
  if (!v) throw std::invalid_argument("Invalid application version: " + text);
  return *v;
}
}  // namespace

VersionCheck::VersionCheck(const std::string& currentVersion) : currentStandaloneVersion(parseCurrent(currentVersion)) {}

void VersionCheck::Finish(VersionCheckState state) {
  // Stored before the event is raised, so a handler that reads State() sees the new value.
  currentState = state;
  VersionCheckComplete.Raise(state);
}

void VersionCheck::DoCheckVersion(Engine::SceneObject*) {
  Finish(VersionCheckState::OK);
  m_IsDone = true;
}

void VersionCheck::VersionRecived(const ServerAnswer* serverVersion) {
  if (!serverVersion) {
    Log::Error("[UPDATE]Unexpected null response from server!");
    ServerAnswer none;
    none.Status = APIStatus::ERROR;
    none.Message = "Unexpected null response from server!";
    _LastResponse = std::move(none);
    Finish(VersionCheckState::ERROR);
    return;
  }
  // Kept before Finish runs, so that handlers can already read LastResponse().
  _LastResponse = *serverVersion;
  if (serverVersion->Data && serverVersion->Data->Version) {
    const VersionNumber& server = *serverVersion->Data->Version;
    Log::Info("[UPDATE]Valid response from server!");
    Log::Info("[UPDATE]Current version: " + currentStandaloneVersion.ToString());
    Log::Info("[UPDATE]Server version: " + server.ToString());
    // Only a strictly higher server version counts as newer: with 1.2.0 here, 1.3.0 gives
    // NEWER_ON_SERVER, while 1.2.0 and 1.1.9 give OK.
    Finish(currentStandaloneVersion < server ? VersionCheckState::NEWER_ON_SERVER : VersionCheckState::OK);
    m_IsDone = true;
    return;
  }
  Log::Info("[UPDATE]Invalid response from server!");
  Finish(VersionCheckState::ERROR);
}

Engine::Routine VersionCheck::DoVersionCheckError() {
  co_await Engine::NextFrame{};
  Finish(VersionCheckState::ERROR);
}

// The function is tested first because calling an empty std::function throws.
bool VersionCheck::AvailableForVersionCheck() { return PackageNameSource && !PackageNameSource().empty(); }

void VersionCheck::ResetForTests() {
  currentState = VersionCheckState::NOT_CHECKED;
  _LastResponse.reset();
}

}  // namespace KivUtils::Interface::Standalone
