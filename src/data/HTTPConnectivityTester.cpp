/*
 * Runs a blocking GET as a background job and turns its outcome into a connectivity status. DoTest
 * queues RunTest, whose status then goes to OnTestComplete, which stores it and calls the
 * subscribers. The process-wide g_running counts the requests between those steps.
 */
#include "data/HTTPConnectivityTester.h"

#include <atomic>

#include "engine/events/Jobs.h"
#include "engine/log/Log.h"
#include "engine/net/Http.h"

namespace KivUtils::Data {
namespace {
// Probes whose request is still under way (its job has not ended).
std::atomic<int> g_running{0};
}  // namespace

HTTPConnectivityTester::HTTPConnectivityTester(std::string address, bool isAuthoritative)
    : url(std::move(address)), _IsAuthorititive(isAuthoritative) {}

IConnectivityTest::SubscriptionId HTTPConnectivityTester::SubscribeTestComplete(TestDelegate handler) {
  std::lock_guard lock(eventLock_);
  SubscriptionId id = nextId_++;
  handlers_.emplace(id, std::move(handler));
  return id;
}

// Waits for eventLock_, so a report in progress finishes before the handler is erased.
void HTTPConnectivityTester::UnsubscribeTestComplete(SubscriptionId id) {
  std::lock_guard lock(eventLock_);
  handlers_.erase(id);
}

Engine::Routine HTTPConnectivityTester::DoTest() {
  // Both job functions hold this pointer, which keeps the tester alive until the result is
  // reported, even if its owner drops it meanwhile.
  auto self = shared_from_this();
  ++g_running;
  // The request blocks on a job; its answer is reported on the main thread.
  Engine::Jobs::Run<ConnectivityStatus>(
      [self] {
        ConnectivityStatus status = self->RunTest();
        // Counted down before the report, so RunningProbes can be 0 while handlers have yet to
        // run.
        --g_running;
        return status;
      },
      [self](ConnectivityStatus status) { self->OnTestComplete(status); });
  co_await Engine::NextFrame{};
}

ConnectivityStatus HTTPConnectivityTester::RunTest() {
  Engine::WebRequestDef def;
  def.url = url;
  def.keepAlive = false;
  def.connectTimeout = TIMEOUT / 1000.0;
  def.timeout = TIMEOUT / 1000.0;
  def.stallSeconds = 0;
  def.followRedirects = true;
  def.maxBodyBytes = 1u << 20;
  Engine::WebResponse r = Engine::Http::Perform(def);
  if (r.Ok()) return ConnectivityStatus::CONNECTED;
  Engine::Log::Error("Test for " + url + " failed!\n" + r.error);
  return ConnectivityStatus::NOT_CONNECTED;
}

void HTTPConnectivityTester::OnTestComplete(ConnectivityStatus status) {
  // Stored first, so handlers can read it through Result(). They run under a non-recursive lock
  // and must not subscribe or unsubscribe on this tester.
  result_ = status;
  std::lock_guard lock(eventLock_);
  for (auto& [id, fn] : handlers_) fn(*this);
}

int HTTPConnectivityTester::RunningProbes() { return g_running.load(); }

}  // namespace KivUtils::Data
