#include "engine/log/CallStack.h"

#include <backtrace.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace Engine {
namespace {

std::string demangle(const char* name) {
  if (!name) return {};
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}


// A frame without a name: its code address.
std::string addressText(std::uintptr_t pc) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(pc));
  return buf;
}

int pcFound(void* data, std::uintptr_t pc) {
  if (pc != 0 && pc != UINTPTR_MAX) static_cast<std::vector<std::uintptr_t>*>(data)->push_back(pc);
  return 0;
}

// Naming a frame reads debug information and costs far more than walking the stack, so each
// code address is named once (with the frames inlined into it) and remembered.
struct Names {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, std::vector<std::string>> byPc;
};

Names& names() {
  static auto* n = new Names();  // used from any thread until the very end
  return *n;
}

#if KIV_CALLSTACK_LINES
// Debug builds: function, file and line from the debug information, inlined frames included.
void ignoreError(void*, const char*, int) {}

backtrace_state* state() {
  // Created once and kept for the process: libbacktrace has no way to free it.
  static backtrace_state* s = backtrace_create_state(nullptr, 1, ignoreError, nullptr);
  return s;
}

void symbolFound(void* data, std::uintptr_t, const char* symname, std::uintptr_t, std::uintptr_t) {
  auto* text = static_cast<std::string*>(data);
  if (symname) *text = demangle(symname);
}

int frameFound(void* data, std::uintptr_t pc, const char* filename, int lineno, const char* function) {
  auto* frames = static_cast<std::vector<std::string>*>(data);
  if (pc == 0 || pc == UINTPTR_MAX) return 0;
  std::string name = demangle(function);
  if (name.empty()) backtrace_syminfo(state(), pc, symbolFound, ignoreError, &name);
  if (name.empty()) name = addressText(pc);
  std::string line = "at " + name;
  if (filename) line += std::string(" in ") + filename + ":" + std::to_string(lineno);
  frames->push_back(std::move(line));
  return 0;
}

void nameFrames(std::uintptr_t pc, std::vector<std::string>& frames) {
  backtrace_pcinfo(state(), pc, frameFound, ignoreError, &frames);
}

// Not inlined, so its own frame is the first one and can be left out by count.
[[gnu::noinline]] void walk(std::vector<std::uintptr_t>& pcs) {
  if (backtrace_state* s = state()) backtrace_simple(s, 1, pcFound, ignoreError, &pcs);
}
#else
// Optimised builds: names from the dynamic symbol tables, which are in memory already. Reading
// the debug information of every loaded library costs the app a third of its start-up and
// a hundred megabytes, for file and line numbers nobody reads in a shipped build.
void nameFrames(std::uintptr_t pc, std::vector<std::string>& frames) {
  Dl_info info{};
  std::string name;
  // pc is a return address: look up the byte before it, inside the calling function.
  if (dladdr(reinterpret_cast<void*>(pc - 1), &info) && info.dli_sname) name = demangle(info.dli_sname);
  if (name.empty()) name = addressText(pc);
  frames.push_back("at " + name);
}

// Not inlined, so its own frame is the first one and can be left out by count.
[[gnu::noinline]] void walk(std::vector<std::uintptr_t>& pcs) {
  void* raw[128];
  const int n = ::backtrace(raw, 128);
  for (int i = 1; i < n; ++i) pcFound(&pcs, reinterpret_cast<std::uintptr_t>(raw[i]));
}
#endif

const std::vector<std::string>& framesAt(std::uintptr_t pc) {
  Names& n = names();
  {
    std::lock_guard lock(n.mutex);
    if (auto it = n.byPc.find(pc); it != n.byPc.end()) return it->second;
  }
  std::vector<std::string> frames;
  nameFrames(pc, frames);
  std::lock_guard lock(n.mutex);
  return n.byPc.emplace(pc, std::move(frames)).first->second;
}

}  // namespace

std::vector<std::string> CallStack::Capture(int skip) {
  std::vector<std::string> frames;
  std::vector<std::uintptr_t> pcs;
  walk(pcs);
  for (auto pc : pcs) {
    const auto& named = framesAt(pc);
    frames.insert(frames.end(), named.begin(), named.end());
  }
  // By name rather than by count: inlining, and a sanitizer's wrapper of the stack walk, change
  // how many frames the capture takes. Everything up to its last own frame goes.
  auto own = [](const std::string& f) { return f.rfind("at Engine::CallStack::", 0) == 0; };
  if (auto last = std::find_if(frames.rbegin(), frames.rend(), own); last != frames.rend())
    frames.erase(frames.begin(), last.base());
  if (skip > 0) frames.erase(frames.begin(), frames.begin() + std::min<std::size_t>(frames.size(), static_cast<std::size_t>(skip)));
  return frames;
}

std::string CallStack::Text(int skip) {
  std::string out;
  for (const auto& f : Capture(skip)) {
    if (!out.empty()) out += '\n';
    out += f;
  }
  return out;
}

}  // namespace Engine
