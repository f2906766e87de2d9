#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "data/IConnectivityTest.h"

namespace KivUtils::Data {

// A probe: one GET on a thread of its own, connected when a success status comes back in time.
class HTTPConnectivityTester : public IConnectivityTest, public std::enable_shared_from_this<HTTPConnectivityTester> {
 public:
  static constexpr int TIMEOUT = 10000;  // ms

  HTTPConnectivityTester(std::string url, bool IsAuthorititive);

  bool IsAuthorititive() const override { return _IsAuthorititive; }
  SubscriptionId SubscribeTestComplete(TestDelegate handler) override;
  void UnsubscribeTestComplete(SubscriptionId id) override;
  ConnectivityStatus Result() const override { return result_.load(); }
  // Starts the probe as a background job and ends after one frame; the result is reported on the
  // main thread. The tester must be owned by a shared_ptr.
  Engine::Routine DoTest() override;

  // The blocking request itself (any thread).
  ConnectivityStatus RunTest();
  void OnTestComplete(ConnectivityStatus status);
  const std::string& Url() const { return url; }

  // Probe requests still running in the process.
  static int RunningProbes();

 private:
  std::string url;
  bool _IsAuthorititive;
  std::atomic<ConnectivityStatus> result_{ConnectivityStatus::NOT_CHECKED};
  std::mutex eventLock_;  // held while TestComplete is raised or changed
  std::map<SubscriptionId, TestDelegate> handlers_;
  SubscriptionId nextId_ = 1;
};

}  // namespace KivUtils::Data
