/*
 * Runs work on a small pool of threads and hands each completion to the main-thread queue. A
 * submitted job is stamped with the current epoch and queued; a worker runs it and posts its done
 * callback, which runs only if the epoch has not moved on. One mutex guards the queue, counters,
 * flags and epoch, and is released while work or cancel hooks run. Without threads, work and done
 * both run inside the submitting call.
 */
#include "engine/events/Jobs.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/events/MainThreadQueue.h"
#include "engine/log/Guarded.h"

namespace Engine {
namespace {

struct Job {
  std::function<void()> work;
  std::function<void()> done;
  std::uint64_t epoch = 0;
};

class Pool {
 public:
  static Pool& Get() {
    static Pool p;
    return p;
  }

  void Submit(Job job) {
    std::unique_lock lock(mutex_);
    // The lock is dropped first because the job may itself submit another job, which takes the
    // same mutex.
    if (stopped_ || !threaded_) {
      lock.unlock();
      runInline(job);
      return;
    }
    job.epoch = epoch_;
    queue_.push_back(std::move(job));
    // An idle thread counts until it has woken and taken a job: every queued job needs one of its own.
    if (queue_.size() > idle_ && threads_.size() < kMaxThreads) {
      try {
        threads_.emplace_back([this] { loop(); });
      } catch (const std::system_error&) {
        if (threads_.empty()) {  // no thread at all: do it here rather than never
          // The lock has been held since the push, so the back of the queue is still this job.
          Job j = std::move(queue_.back());
          queue_.pop_back();
          lock.unlock();
          runInline(j);
          return;
        }
      }
    }
    wake_.notify_one();
  }

  std::size_t Pending() {
    std::lock_guard lock(mutex_);
    return queue_.size() + busy_;
  }

  // Must not be called from within a pooled job: that job counts in busy_, so the wait would never
  // end.
  void Wait() {
    std::unique_lock lock(mutex_);
    idleCv_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
  }

  void AddCancelHook(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    cancelHooks_.push_back(std::move(fn));
  }

  void Cancel() {
    std::vector<std::function<void()>> hooks;
    {
      std::lock_guard lock(mutex_);
      // Copied so that hooks run unlocked and may call back into the pool. They stay registered
      // and run again at the next Reset or Shutdown, so they must bear repeated calls.
      hooks = cancelHooks_;
    }
    for (auto& h : hooks) h();
  }

  void NewEpoch() {
    std::lock_guard lock(mutex_);
    ++epoch_;
  }

  void Shutdown() {
    Cancel();
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      // Joining has to happen without the lock, which the workers need to drain the queue. The
      // swap also leaves a second Shutdown, such as the destructor's, nothing to join.
      threads.swap(threads_);
    }
    wake_.notify_all();
    for (auto& t : threads) t.join();
  }

  void SetThreaded(bool on) {
    std::lock_guard lock(mutex_);
    threaded_ = on;
  }

  ~Pool() { Shutdown(); }

 private:
  static constexpr std::size_t kMaxThreads = 8;

  Pool() {
    // Completions go through the main-thread queue: make it outlive the pool.
    (void)MainThreadQueue::PendingCount();
  }

  static void runWork(Job& job) {
    Guarded("EVENTS: background job failed", job.work);
  }

  static void runInline(Job& job) {
    runWork(job);
    if (job.done) job.done();
  }

  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      wake_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
      --idle_;
      if (queue_.empty()) return;  // stopped and drained
      Job job = std::move(queue_.front());
      queue_.pop_front();
      ++busy_;
      lock.unlock();
      runWork(job);
      lock.lock();
      if (job.done && job.epoch == epoch_) {
        auto epoch = job.epoch;
        // Posted before busy_ drops, so once Wait returns the completion is already in the queue
        // for Finish to run. The callback locks mutex_, which is held here, so Post must not run
        // it on the spot.
        MainThreadQueue::Post([this, epoch, done = std::move(job.done)] {
          // Checked again because a Reset may fall between posting and running.
          if (epoch == currentEpoch()) done();
        });
      }
      --busy_;
      if (queue_.empty() && busy_ == 0) idleCv_.notify_all();
    }
  }

  std::uint64_t currentEpoch() {
    std::lock_guard lock(mutex_);
    return epoch_;
  }

  std::mutex mutex_;
  std::condition_variable wake_, idleCv_;
  std::deque<Job> queue_;
  std::vector<std::thread> threads_;
  std::vector<std::function<void()>> cancelHooks_;
  std::size_t idle_ = 0;
  std::size_t busy_ = 0;
  std::uint64_t epoch_ = 0;
  bool stopped_ = false;
  bool threaded_ = true;
};

}  // namespace

void Jobs::Run(std::function<void()> work, std::function<void()> done) {
  Pool::Get().Submit(Job{std::move(work), std::move(done)});
}

std::size_t Jobs::Pending() { return Pool::Get().Pending(); }

void Jobs::Wait() { Pool::Get().Wait(); }

void Jobs::Finish() {
  Pool::Get().Wait();
  MainThreadQueue::RunPending();
}

void Jobs::AddCancelHook(std::function<void()> fn) { Pool::Get().AddCancelHook(std::move(fn)); }

void Jobs::Reset() {
  Pool& p = Pool::Get();
  // The epoch moves last: by then the jobs have finished, and completions still queued, say from
  // epoch 0, are skipped once it is 1.
  p.Cancel();
  p.Wait();
  p.NewEpoch();
}

void Jobs::Shutdown() { Pool::Get().Shutdown(); }

void Jobs::SetThreaded(bool on) { Pool::Get().SetThreaded(on); }

}  // namespace Engine
