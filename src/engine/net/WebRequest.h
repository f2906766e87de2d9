#pragma once
#include <coroutine>
#include <functional>
#include <memory>

#include "engine/net/Http.h"

namespace Engine {

// A request sent off the main thread. The transfer runs on a network worker; its completion is
// delivered on the main thread (through the main-thread queue), so routines and callbacks see
// the response there. Copies share one request.
//   auto r = WebRequest::Send(def);  co_await r;  r.Response()...
class WebRequest {
 public:
  using DoneFn = std::function<void(const WebResponse&)>;

  WebRequest() = default;
  static WebRequest Send(WebRequestDef def, DoneFn onDone = {});

  bool Valid() const { return static_cast<bool>(state_); }
  // True on the main thread once the completion was delivered.
  bool IsDone() const;
  const WebResponse& Response() const;
  // Live figures, readable at any time.
  std::uint64_t BytesReceived() const;
  std::uint64_t BytesTotal() const;
  double BytesPerSecond() const;
  // Aborts the transfer; the completion still arrives (as a ConnectionError).
  void Cancel();
  // True once the worker has finished with the transfer (the completion may still be queued).
  bool TransferEnded() const;

  // co_await inside a routine: resumes in the first routine step after completion.
  bool await_ready() const { return !state_ || IsDone(); }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// Number of transfers queued or running on the workers.
std::size_t PendingWebRequests();

}  // namespace Engine
