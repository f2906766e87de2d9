#include "data/HTTPConnectivityTester.h"

#include <chrono>
#include <condition_variable>
#include <system_error>
#include <thread>

#include "engine/log/Log.h"
#include "engine/net/Http.h"

namespace KivUtils::Data {
namespace {

// Probe threads are detached from their checker; at exit the ones still running are cancelled and
// waited for briefly, so none outlives the process's statics.
class ProbeThreads {
 public:
  static ProbeThreads& Get() {
    static ProbeThreads p;
    return p;
  }
  void Enter() {
    std::lock_guard lock(m_);
    ++running_;
  }
  void Leave() {
    std::lock_guard lock(m_);
    --running_;
    cv_.notify_all();
  }
  int Running() {
    std::lock_guard lock(m_);
    return running_;
  }
  ~ProbeThreads() {
    Engine::Http::CancelAll();
    std::unique_lock lock(m_);
    cv_.wait_for(lock, std::chrono::seconds(2), [this] { return running_ == 0; });
  }

 private:
  ProbeThreads() { Engine::Log::IsMainThread(); }
  std::mutex m_;
  std::condition_variable cv_;
  int running_ = 0;
};

}  // namespace

HTTPConnectivityTester::HTTPConnectivityTester(std::string address, bool isAuthoritative)
    : url(std::move(address)), _IsAuthorititive(isAuthoritative) {}

IConnectivityTest::SubscriptionId HTTPConnectivityTester::SubscribeTestComplete(TestDelegate handler) {
  std::lock_guard lock(eventLock_);
  SubscriptionId id = nextId_++;
  handlers_.emplace(id, std::move(handler));
  return id;
}

void HTTPConnectivityTester::UnsubscribeTestComplete(SubscriptionId id) {
  std::lock_guard lock(eventLock_);
  handlers_.erase(id);
}

Engine::Routine HTTPConnectivityTester::DoTest() {
  auto self = shared_from_this();
  ProbeThreads::Get().Enter();
  try {
    std::thread([self] {
      self->RunTest();
      ProbeThreads::Get().Leave();
    }).detach();
  } catch (const std::system_error& e) {
    ProbeThreads::Get().Leave();
    Engine::Log::Error("Test for " + url + " failed!\n" + e.what());
    OnTestComplete(ConnectivityStatus::NOT_CONNECTED);
  }
  co_await Engine::NextFrame{};
}

void HTTPConnectivityTester::RunTest() {
  Engine::WebRequestDef def;
  def.url = url;
  def.keepAlive = false;
  def.connectTimeout = TIMEOUT / 1000.0;
  def.timeout = TIMEOUT / 1000.0;
  def.stallSeconds = 0;
  def.followRedirects = true;
  def.maxBodyBytes = 1u << 20;
  Engine::WebResponse r = Engine::Http::Perform(def);
  if (r.Ok()) {
    OnTestComplete(ConnectivityStatus::CONNECTED);
    return;
  }
  Engine::Log::Error("Test for " + url + " failed!\n" + r.error);
  OnTestComplete(ConnectivityStatus::NOT_CONNECTED);
}

void HTTPConnectivityTester::OnTestComplete(ConnectivityStatus status) {
  result_ = status;
  std::lock_guard lock(eventLock_);
  for (auto& [id, fn] : handlers_) fn(*this);
}

int HTTPConnectivityTester::RunningProbes() { return ProbeThreads::Get().Running(); }

}  // namespace KivUtils::Data
