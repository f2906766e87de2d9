#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "data/ConnectivityStatus.h"
#include "data/IConnectivityTest.h"
#include "engine/core/Component.h"
#include "engine/events/Event.h"

namespace KivUtils::Data {

// Whether the internet can be reached, once per run: six probes at once, each on its own thread;
// connected when the publisher's endpoint answers, otherwise when at least half of them do.
class ConnectivityChecker : public Engine::Component {
 public:
  static constexpr int TIMEOUT = 10000;

  std::vector<std::shared_ptr<IConnectivityTest>> Testers;
  int RecivedAnswers = 0;
  std::mutex Lock;
  bool IsComplete = false;

  static ConnectivityStatus Status() { return status_.load(); }
  static Engine::Event<ConnectivityStatus> StateChanged;

  static void CheckInternet();
  static void DispatchChangeEvent();

  // The six probe addresses, in order, from the build's endpoints.
  static std::vector<std::string> ProbeUrls();

  void TestResult(IConnectivityTest& probe);
  ConnectivityStatus GetFinalInternetStatus();

  // Back to NOT_CHECKED with no subscribers (tests).
  static void ResetForTests();

  ~ConnectivityChecker() override;

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void RunTests();
  void DetachProbes();
  static std::atomic<ConnectivityStatus> status_;
  std::vector<IConnectivityTest::SubscriptionId> subscriptions_;
};

}  // namespace KivUtils::Data
