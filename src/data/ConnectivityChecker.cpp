/*
 * Finds out whether the internet can be reached by running several HTTP probes and weighing their
 * results. CheckInternet creates a scene object that carries the checker; OnStart builds the
 * probes, subscribes to them and starts them. Their callbacks merely count answers under Lock, and
 * OnFrame decides once all are in, publishes the status and destroys the object. The status and
 * its event are static, so they outlive the single check.
 */
#include "data/ConnectivityChecker.h"

#include <algorithm>
#include <filesystem>

#include "data/Endpoints.h"
#include "data/HTTPConnectivityTester.h"
#include "engine/app/Application.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"
#include "engine/scene/Loop.h"

namespace KivUtils::Data {

using Engine::Log;

std::atomic<ConnectivityStatus> ConnectivityChecker::status_{ConnectivityStatus::NOT_CHECKED};
Engine::Event<ConnectivityStatus> ConnectivityChecker::StateChanged;

std::vector<std::string> ConnectivityChecker::ProbeUrls() {
  const Endpoints e = Endpoints::Get();
  // The publisher's address must stay first, because OnStart marks index 0 as the authoritative
  // probe.
  return {e.publisherSite + "/VERSIONS/CHECKER", e.probes[0] + "/generate_204", e.probes[1] + "/hotspot-detect.html",
          e.probes[2] + "/cdn-cgi/trace",        e.probes[3] + "/ncsi.txt",     e.probes[4] + "/"};
}

void ConnectivityChecker::CheckInternet() {
  // One check at a time: a second call during a running check does nothing, and its caller hears
  // the result through StateChanged.
  if (Status() == ConnectivityStatus::CHECKING) return;
  Engine::SceneObject* obj = Engine::World::Create("INTERNET_CHECKER");
  Engine::World::KeepAcrossScenes(obj);
  obj->Add<ConnectivityChecker>();
  // Set before the event is raised, so that listeners and further calls see CHECKING.
  status_ = ConnectivityStatus::CHECKING;
  DispatchChangeEvent();
}

void ConnectivityChecker::DispatchChangeEvent() {
  const ConnectivityStatus s = Status();
  Log::Info(std::string("ConnectivityChecker complete, status: ") + ConnectivityStatusName(s));
  StateChanged.Raise(s);
}

void ConnectivityChecker::OnStart() {
  const auto urls = ProbeUrls();
  for (std::size_t i = 0; i < urls.size(); ++i)
    Testers.push_back(std::make_shared<HTTPConnectivityTester>(urls[i], i == 0));
  // All subscriptions are in place before RunTests starts the first probe, so no answer goes
  // uncounted.
  for (auto& t : Testers)
    subscriptions_.push_back(t->SubscribeTestComplete([this](IConnectivityTest& probe) { TestResult(probe); }));
  RunTests();
}

void ConnectivityChecker::RunTests() {
  for (auto& t : Testers) StartRoutine(t->DoTest());
}

void ConnectivityChecker::TestResult(IConnectivityTest&) {
  // Probes may answer from their own threads, so the counter is guarded and the evaluation is left
  // to OnFrame.
  std::lock_guard lock(Lock);
  ++RecivedAnswers;
}

void ConnectivityChecker::OnFrame() {
  // Testers is empty until OnStart has filled it; without this test 0 answers out of 0 probes
  // would pass as a finished check.
  if (IsComplete || Testers.empty()) return;
  {
    // The inner block releases the lock before the event handlers run and the object is destroyed.
    std::lock_guard lock(Lock);
    if (RecivedAnswers < static_cast<int>(Testers.size())) return;
  }
  // Set before the object is destroyed, so that OnDestroyed does not take this check for an
  // interrupted one.
  IsComplete = true;
  status_ = GetFinalInternetStatus();
  DispatchChangeEvent();
  Engine::Destroy(&Object());
}

ConnectivityStatus ConnectivityChecker::GetFinalInternetStatus() {
  const auto& args = Engine::Application::Arguments();
  bool disabled = false;
  // The argument or one of the marker files in the documents folder forces CONNECTED, whatever the
  // probes have found.
  if (std::find(args.begin(), args.end(), "disable_connectivity") != args.end()) {
    Log::Info("Disable connectivitiy verification (Arg)!");
    disabled = true;
  } else {
    std::error_code ec;
    const auto docs = Engine::Paths::Documents();
    if (std::filesystem::exists(docs / "kiv_disable_connectivity", ec) ||
        std::filesystem::exists(docs / "kiv_disable_connectivity.txt", ec)) {
      Log::Info("Disable connectivitiy verification (File)!");
      disabled = true;
    }
  }
  if (disabled) {
    Log::Info("ConnectivityChecker is disabled, will give success!");
    return ConnectivityStatus::CONNECTED;
  }
  int count = 0;
  for (const auto& t : Testers) {
    if (t->Result() != ConnectivityStatus::CONNECTED) continue;
    ++count;
    // One connected authoritative probe decides alone, without regard to the others.
    if (t->IsAuthorititive()) {
      Log::Info("Conectivity checker found authorititive connection");
      return ConnectivityStatus::CONNECTED;
    }
  }
  // Doubling the count avoids a rounded half: with 6 probes, 3 connected give 6 >= 6 and pass,
  // while 2 give 4 and fail.
  const ConnectivityStatus s = count * 2 >= static_cast<int>(Testers.size()) ? ConnectivityStatus::CONNECTED
                                                                              : ConnectivityStatus::NOT_CONNECTED;
  Log::Info(std::string("ConnectivityChecker final status: ") + ConnectivityStatusName(s) + " with " +
            std::to_string(count) + " connected");
  return s;
}

// The callbacks hold a raw pointer to this checker, while the probes are shared and may live
// longer. Clearing the list makes a second call harmless, as both OnDestroyed and the destructor
// come here.
void ConnectivityChecker::DetachProbes() {
  for (std::size_t i = 0; i < subscriptions_.size() && i < Testers.size(); ++i)
    Testers[i]->UnsubscribeTestComplete(subscriptions_[i]);
  subscriptions_.clear();
}

void ConnectivityChecker::OnDestroyed() {
  DetachProbes();
  // A check that can no longer finish must not leave everyone waiting on CHECKING.
  if (!IsComplete && Status() == ConnectivityStatus::CHECKING) {
    status_ = ConnectivityStatus::NOT_CHECKED;
    DispatchChangeEvent();
  }
}

ConnectivityChecker::~ConnectivityChecker() { DetachProbes(); }

namespace {
// Starts clean at every reset of the frame loop (each test, the end of a run).
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { ConnectivityChecker::ResetForTests(); }), true);
}  // namespace

void ConnectivityChecker::ResetForTests() {
  status_ = ConnectivityStatus::NOT_CHECKED;
  StateChanged.Clear();
}

}  // namespace KivUtils::Data
