/*
 * Finds scene documents in registered text or files, parses them and swaps the active scene.
 * LoadNow does this at once, Load leaves a name for the end of the frame, and LoadInBackground
 * parses into a Pending that the worker and the SceneLoad share. ProcessEndOfFrame polls those
 * loads and passes ready ones to activate, the one place where scenes change. Registered texts
 * have a mutex because workers read them; the list of loads and the requested name have none and
 * belong to the main loop's thread.
 */
#include "engine/scene/Scenes.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "engine/core/Memory.h"
#include "engine/core/World.h"
#include "engine/events/Jobs.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/ScenePreparation.h"

namespace Engine {

struct SceneLoad::Pending {
  // Stored last by the reading side. Until it is seen as true, the document, file, ok and error
  // fields belong to the reading thread.
  std::atomic<bool> parsed{false};
  // The wait for a preparation is measured from here, so reading counts: after 2 s of reading, 1 s
  // of patience is left. Time spent held back by allowSceneActivation counts as well.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  bool ok = false;
  Json document;
  std::string file;
  std::string error;
};

namespace {

struct State {
  std::string active;
  std::mutex textMutex;
  std::map<std::string, std::string> texts;
  std::string requested;  // Load(name) waiting for the end of the frame
  std::vector<std::shared_ptr<SceneLoad>> loads;
  bool threads = true;
};
State& st() {
  static State s;
  return s;
}

std::string fileOf(const std::string& name) {
  return (Paths::Assets() / "scenes" / (name + ".scene.json")).string();
}

// Reads and parses; safe on any thread.
void readScene(const std::string& name, SceneLoad::Pending& p) {
  // A copy is taken under the lock so that parsing, the slow part, runs without it. Registered
  // text wins over a file of the same name and is not held to the size limit.
  std::optional<std::string> text;
  {
    std::lock_guard lock(st().textMutex);
    auto it = st().texts.find(name);
    if (it != st().texts.end()) {
      text = it->second;
      p.file = "scene " + name;
    }
  }
  if (!text) {
    p.file = fileOf(name);
    std::error_code ec;
    // A failure to get the size is no error yet; the read below decides. The limit is 8388608
    // bytes, and a file of exactly that size still passes.
    const auto size = std::filesystem::file_size(p.file, ec);
    if (!ec && size > Scenes::kMaxFileBytes) {
      p.error = "Scene \"" + name + "\" is too large (" + std::to_string(size) + " bytes, at most " +
                std::to_string(Scenes::kMaxFileBytes) + "): " + p.file;
      return;
    }
    text = Files::Read(p.file);
    if (!text) {
      p.error = "Scene \"" + name + "\" not found (" + p.file + ")";
      return;
    }
  }
  try {
    p.document = Json::parse(*text);
    p.ok = true;
  } catch (const Json::exception& e) {  // not only syntax: a number too large is out_of_range
    p.error = p.file + ": JSON error: " + e.what();
  }
}

// How long a background load waits for the preparation of its scene before it switches anyway.
constexpr std::chrono::seconds kPreparationPatience{3};

bool activate(const std::string& name, const Json& document, const std::string& file) {
  std::vector<SceneObject*> roots;
  try {
    // Built before the old scene is unloaded, so a bad file returns with the current scene still
    // in place.
    roots = SceneBuilder(file).BuildScene(document);
  } catch (const SceneFileError& e) {
    Log::Error(std::string("SCENE: scene \"") + name + "\" not loaded: " + e.what());
    return false;
  }
  World::UnloadSceneObjects();
  Loop::RestartFixedStep();
  // Set before the new objects wake, so code that runs then already sees the new name.
  st().active = name;
  // What the scene before let go goes back to the system: freed film frames and pictures would
  // otherwise stay with the process, a little more after each visit.
  Memory::ReleaseFreePages();
  for (SceneObject* r : roots) World::Awaken(r);
  Scenes::SceneLoaded().Raise(name);
  // Without this, Start would find the old record on a later visit and prepare nothing.
  ScenePreparation::Forget(name);
  return true;
}

}  // namespace

Event<const std::string&>& Scenes::SceneLoaded() {
  static Event<const std::string&> e;
  return e;
}

// A second call in the same frame replaces the first; the last name wins.
void Scenes::Load(std::string name) { st().requested = std::move(name); }

bool Scenes::ReadDocument(const std::string& name, Json& document, std::string& error) {
  // Touches neither the active scene nor the log, and leaves document as it was on failure.
  SceneLoad::Pending p;
  readScene(name, p);
  if (!p.ok) {
    error = p.error;
    return false;
  }
  document = std::move(p.document);
  return true;
}

bool Scenes::LoadNow(const std::string& name) {
  SceneLoad::Pending p;
  readScene(name, p);
  if (!p.ok) {
    Log::Error("SCENE: " + p.error);
    return false;
  }
  return activate(name, p.document, p.file);
}

std::shared_ptr<SceneLoad> Scenes::LoadInBackground(std::string name) {
  auto load = std::make_shared<SceneLoad>();
  load->name_ = name;
  load->pending_ = std::make_shared<SceneLoad::Pending>();
  auto pending = load->pending_;
  // The work holds its own reference to the Pending, so a Reset that drops the load leaves the
  // worker a valid place to write.
  auto work = [pending, name] {
    readScene(name, *pending);
    // Pairs with the acquire in ProcessEndOfFrame: whoever sees true also sees the fields written
    // before it.
    pending->parsed.store(true, std::memory_order_release);
  };
  if (st().threads) {
    Jobs::Run(work);
  } else {
    work();
  }
  st().loads.push_back(load);
  return load;
}

const std::string& Scenes::ActiveName() { return st().active; }

bool Scenes::Exists(const std::string& name) {
  {
    std::lock_guard lock(st().textMutex);
    if (st().texts.count(name)) return true;
  }
  std::error_code ec;
  return std::filesystem::exists(fileOf(name), ec);
}

void Scenes::RegisterText(const std::string& name, std::string jsonText) {
  std::lock_guard lock(st().textMutex);
  st().texts[name] = std::move(jsonText);
}

void Scenes::Unregister(const std::string& name) {
  std::lock_guard lock(st().textMutex);
  st().texts.erase(name);
}

bool Scenes::HasPendingLoad() { return !st().requested.empty() || !st().loads.empty(); }

void Scenes::ProcessEndOfFrame() {
  State& s = st();
  // Runs before the loads are looked at, so a preparation finished by this step can switch in the
  // same frame.
  ScenePreparation::Step();
  if (!s.requested.empty()) {
    std::string name = std::move(s.requested);
    // Emptied before the load, so a Load called by the waking scene is kept for the next frame.
    s.requested.clear();
    LoadNow(name);
  }
  // Background loads, oldest first; one switch per frame.
  for (std::size_t i = 0; i < s.loads.size();) {
    auto load = s.loads[i];
    auto& p = *load->pending_;
    if (!p.parsed.load(std::memory_order_acquire)) {
      // Reading and parsing: creep towards 0.9 so observers see movement.
      load->progress_ = std::min(0.85f, load->progress_ + 0.05f);
      ++i;
      continue;
    }
    if (!p.ok) {
      Log::Error("SCENE: " + p.error);
      load->failed_ = true;
      load->error_ = p.error;
      load->done_ = true;
      // The index stays, as the next load has moved into this place.
      s.loads.erase(s.loads.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    load->progress_ = 0.9f;
    if (!load->allowSceneActivation) {
      ++i;
      continue;
    }
    // Its pictures and sounds are on their way: switch once they are in (or they take too long).
    if (ScenePreparation::IsPreparing(load->name_)) {
      if (std::chrono::steady_clock::now() - p.started < kPreparationPatience) {
        ++i;
        continue;
      }
      Log::Warning("SCENE: the preparation of \"" + load->name_ + "\" takes too long; switching without it");
      ScenePreparation::Forget(load->name_);
    }
    // Taken off before activation because waking objects may start loads and grow the list. The
    // local pointer keeps this load, and with it p, alive.
    s.loads.erase(s.loads.begin() + static_cast<std::ptrdiff_t>(i));
    if (activate(load->name_, p.document, p.file)) {
      load->progress_ = 1.0f;
    } else {
      load->failed_ = true;
      load->error_ = "scene could not be built";
    }
    load->done_ = true;
    load->pending_.reset();
    break;
  }
}

void Scenes::SetBackgroundThreads(bool on) { st().threads = on; }
bool Scenes::BackgroundThreads() { return st().threads; }

// Registered texts and the thread setting stay.
void Scenes::Reset() {
  State& s = st();
  s.active.clear();
  s.requested.clear();
  s.loads.clear();
  SceneLoaded().Clear();
  ScenePreparation::Reset();
}

}  // namespace Engine
