/*
 * Turns each log call into a LogMessage, echoes it to stderr and passes it to the subscribed
 * listeners on the calling thread. One registry holds the listeners, the echo switch and the
 * nesting depth, all guarded by its mutex. That mutex stays locked while listeners run, so other
 * threads that log wait for them.
 */
#include "engine/log/Log.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {
namespace {

struct Registry {
  std::recursive_mutex mutex;  // recursive: a listener may itself log
  std::vector<std::pair<Log::ListenerId, Log::Listener>> listeners;
  Log::ListenerId nextId = 1;
  bool echo = true;
  // How many deliveries are nested at the moment; guarded by the mutex, so it counts only the
  // thread that holds it.
  int depth = 0;
};

Registry& registry() {
  static Registry r;
  return r;
}

// Stays 0 until MarkMainThread runs; messages are matched against it without taking the registry
// lock.
std::atomic<std::uint64_t> mainThreadHash{0};

std::uint64_t threadHash() { return std::hash<std::thread::id>{}(std::this_thread::get_id()); }

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "INFO";
    case LogLevel::Warning: return "WARNING";
    case LogLevel::Error: return "ERROR";
    case LogLevel::Exception: return "EXCEPTION";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "INFO";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::Exception(std::string_view text, std::string_view stackTrace) { Write(LogLevel::Exception, text, stackTrace); }

void Log::Write(LogLevel level, std::string_view text, std::string_view stackTrace) {
  LogMessage msg;
  msg.level = level;
  // The copy gives listeners a string of their own and the echo below a terminated one, which a
  // string_view does not promise.
  msg.text = std::string(text);
  msg.stackTrace = std::string(stackTrace);
  msg.threadId = threadHash();
  msg.mainThread = msg.threadId == mainThreadHash.load();

  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (r.echo) {
    std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), msg.text.c_str());
  }
  // Deliveries run at depths 0 to 4, so a listener that logs on each call gets five nested ones;
  // the sixth message is echoed but reaches no listener.
  if (r.depth > 4) return;  // a listener that keeps logging must not recurse without end
  ++r.depth;
  // Copy so a listener may subscribe or unsubscribe while being called.
  auto listeners = r.listeners;
  for (auto& [id, fn] : listeners) {
    // Catching here also makes sure the depth is counted down again after the loop. A listener
    // removed during this delivery is still called, as the loop runs over the copy.
    try {
      fn(msg);
    } catch (...) {
      // A failing listener must never take the log down with it.
    }
  }
  --r.depth;
}

Log::ListenerId Log::Subscribe(Listener listener) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // Ids count up from 1 and are not handed out again after removal, so a stale id cannot remove a
  // later listener.
  ListenerId id = r.nextId++;
  r.listeners.emplace_back(id, std::move(listener));
  return id;
}

void Log::Unsubscribe(ListenerId id) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.listeners, [id](const auto& p) { return p.first == id; });
}

void Log::SetConsoleEcho(bool on) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.echo = on;
}

void Log::MarkMainThread() { mainThreadHash = threadHash(); }
bool Log::IsMainThread() { return mainThreadHash.load() == threadHash(); }

}  // namespace Engine
