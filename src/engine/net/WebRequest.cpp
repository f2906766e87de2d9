/*
 * Runs requests on a small pool of threads and hands results back on the main thread. Send puts
 * the request in a State shared by the caller's copies, the queue and the worker. The worker runs
 * it through Http::Perform, then Finish stores the response and posts a closure that marks it done
 * and calls the callback. Progress figures and the cancel flag cross threads as atomics; the
 * response is handed out only after that closure has run.
 */
#include "engine/net/WebRequest.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/events/MainThreadQueue.h"
#include "engine/log/Log.h"
#include "engine/routine/Routine.h"
#include "engine/time/Clock.h"

namespace Engine {

struct WebRequest::State {
  WebRequestDef def;
  DoneFn onDone;
  std::atomic<bool> cancel{false};
  std::atomic<bool> transferEnded{false};
  std::atomic<std::uint64_t> received{0};
  std::atomic<std::uint64_t> total{0};
  std::atomic<double> rate{0};
  bool done = false;  // main thread only
  WebResponse response;  // written by the worker before completion is posted, read after
};

namespace {

// A few threads that run blocking transfers; grown on demand up to a cap.
class Workers {
 public:
  static Workers& Get() {
    static Workers w;
    return w;
  }

  // A thread is added only when none is waiting and fewer than eight exist, so a ninth long
  // transfer stays queued.
  void Submit(std::shared_ptr<WebRequest::State> s) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(s));
    if (idle_ == 0 && threads_.size() < kMaxThreads) threads_.emplace_back([this] { run(); });
    cv_.notify_one();
  }

  std::size_t Pending() {
    std::lock_guard lock(mutex_);
    return queue_.size() + busy_;
  }

  // Queued requests are dropped without a completion. stopping_ is set under the lock so a worker
  // about to wait cannot miss it, and the lock is released before join because workers need it to
  // leave run.
  ~Workers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      for (auto& s : queue_) s->cancel = true;
      queue_.clear();
    }
    Http::CancelAll();
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }

 private:
  static constexpr std::size_t kMaxThreads = 8;

  Workers() {
    // Completions go through the main-thread queue: make sure it outlives us.
    (void)MainThreadQueue::PendingCount();
  }

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (stopping_) return;
      auto s = std::move(queue_.front());
      queue_.pop_front();
      // Counted before the lock is released, so Pending cannot miss a request on its way from
      // queue to worker.
      ++busy_;
      lock.unlock();
      execute(s);
      lock.lock();
      --busy_;
    }
  }

 public:
  static void Finish(const std::shared_ptr<WebRequest::State>& s, WebResponse r) {
    s->response = std::move(r);
    s->transferEnded = true;
    MainThreadQueue::Post([s] {
      // Set first, so IsDone is true inside the callback. Moving the callback out of State frees
      // its captures after the call, even if they hold this very request.
      s->done = true;
      if (s->onDone) {
        WebRequest::DoneFn fn = std::move(s->onDone);
        fn(s->response);
      }
    });
  }

 private:
  static void execute(const std::shared_ptr<WebRequest::State>& s) {
    Finish(s, Http::Perform(
                  s->def,
                  [&s](const WebProgress& p) {
                    s->received = p.received;
                    s->total = p.total;
                    s->rate = p.bytesPerSecond;
                  },
                  &s->cancel));
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::shared_ptr<WebRequest::State>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  std::size_t busy_ = 0;
  bool stopping_ = false;
};

}  // namespace

WebRequest WebRequest::Send(WebRequestDef def, DoneFn onDone) {
  WebRequest r;
  r.state_ = std::make_shared<State>();
  r.state_->def = std::move(def);
  r.state_->onDone = std::move(onDone);
  // Offline, the failure is known at once: it arrives at the next frame, never later.
  if (Http::IsOffline()) Workers::Finish(r.state_, Http::Perform(r.state_->def));
  else Workers::Get().Submit(r.state_);
  return r;
}

bool WebRequest::IsDone() const { return state_ && state_->done; }

// Until completion this returns a shared empty answer whose result is InProgress.
const WebResponse& WebRequest::Response() const {
  static const WebResponse none;
  return state_ && state_->done ? state_->response : none;
}

std::uint64_t WebRequest::BytesReceived() const { return state_ ? state_->received.load() : 0; }
std::uint64_t WebRequest::BytesTotal() const { return state_ ? state_->total.load() : 0; }
double WebRequest::BytesPerSecond() const { return state_ ? state_->rate.load() : 0; }
bool WebRequest::TransferEnded() const { return state_ && state_->transferEnded; }

void WebRequest::Cancel() {
  if (state_) state_->cancel = true;
}

// The predicate holds its own reference to the State, so a temporary WebRequest may end while the
// routine waits. Suspended in frame 100, it resumes in 101 at the earliest. await_ready has
// already ruled out a null state.
void WebRequest::await_suspend(std::coroutine_handle<> h) const {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Until;
  w.predicate = [s = state_] { return s->done; };
  w.notBeforeFrame = Clock::FrameCount() + 1;
  detail::SetWait(h, std::move(w));
}

std::size_t PendingWebRequests() { return Workers::Get().Pending(); }

}  // namespace Engine
