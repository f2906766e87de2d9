#pragma once
#include <concepts>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "engine/log/Log.h"

namespace Engine {

// The one way the engine calls code that may throw on the frame's behalf (components, systems,
// routines, delayed calls, tween callbacks, jobs, main-thread tasks): an exception of any kind is
// logged as "<where>: <what>" and the caller goes on. `where` is text, or a function giving it, so
// the text is only made when something threw. Returns false when the call threw.
template <typename F, typename W>
bool Guarded(W&& where, F&& call) {
  auto text = [&where]() -> std::string {
    if constexpr (std::invocable<W&>) {
      return std::string(where());
    } else {
      return std::string(std::string_view(where));
    }
  };
  try {
    std::forward<F>(call)();
    return true;
  } catch (const std::exception& e) {
    Log::Exception(text() + ": " + e.what());
  } catch (...) {
    Log::Exception(text() + ": unknown exception");
  }
  return false;
}

}  // namespace Engine
