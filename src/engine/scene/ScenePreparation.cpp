/*
 * Reads a scene's document ahead of the switch, collects the strings in it and in the templates it
 * names, and lets the registered preparers turn them into work. Start runs the walk and then one
 * job per piece of work; their callbacks record progress in a Preparation shared with the state
 * here. Finished jobs queue hand-overs, which Step runs once a frame. Workers get copies of the
 * scene name and preparers and do not touch that shared record, so it needs no lock. Preparers
 * must be registered before Start, which otherwise returns false.
 */
#include "engine/scene/ScenePreparation.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "engine/events/Jobs.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Scenes.h"

namespace Engine {
namespace {

// Hand-overs per frame stop once this much of the frame is used (one always runs).
constexpr double kStepBudgetMs = 4.0;
// A scene file or template larger than this is not walked (the scene loader refuses it anyway).
constexpr std::uintmax_t kMaxFileBytes = 8u << 20;

struct Preparation {
  std::string scene;
  // Set to the full amount of work once the walk is back, then counted down by one per returned
  // job.
  std::size_t jobsLeft = 0;  // main thread
  bool walked = false;
  bool failed = false;
  std::deque<std::function<void()>> handovers;
};

struct State {
  std::vector<ScenePreparation::Preparer> preparers;
  std::map<std::string, std::shared_ptr<Preparation>> scenes;
  // Each walk and job remembers the value it started under; its callback returns early when the
  // two differ.
  std::uint64_t generation = 0;  // a reset drops what workers of before bring back
};
State& st() {
  static State s;
  return s;
}

// Every text of a document, and of the templates it names (each read once).
void collectTexts(const Json& j, std::set<std::string>& texts, std::set<std::string>& templates,
                  const std::filesystem::path& templateDir) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // The insert also ends the recursion when templates name each other: a name met a second time
    // goes no further. Strings over 200 bytes are offered to no preparer.
    if (s.empty() || s.size() > 200 || !texts.insert(s).second) return;
    // Such a text stays in the set for the preparers; only the template lookup is skipped, as
    // joining an absolute path would replace templateDir.
    if (s.find("..") != std::string::npos || s.front() == '/') return;
    const auto file = templateDir / (s + ".template.json");
    std::error_code ec;
    if (templates.count(s) || !std::filesystem::is_regular_file(file, ec)) return;
    templates.insert(s);
    if (std::filesystem::file_size(file, ec) > kMaxFileBytes || ec) return;
    if (auto text = Files::Read(file)) {
      // With exceptions off, a malformed template comes back discarded and adds no texts.
      Json t = Json::parse(*text, nullptr, false);
      if (!t.is_discarded()) collectTexts(t, texts, templates, templateDir);
    }
    return;
  }
  if (j.is_object() || j.is_array())
    for (const auto& v : j) collectTexts(v, texts, templates, templateDir);
}

struct Walked {
  std::string error;
  std::vector<std::pair<std::size_t, std::string>> work;  // (preparer, key)
};

// On a worker: the scene's file and the work its texts stand for.
Walked walk(const std::string& scene, const std::vector<ScenePreparation::Preparer>& preparers) {
  Walked w;
  Json doc;
  if (!Scenes::ReadDocument(scene, doc, w.error)) return w;
  std::set<std::string> texts, templates;
  collectTexts(doc, texts, templates, Paths::Assets() / "templates");
  // Different texts may give one key, so the pair is checked before work is added. The index is
  // part of it because two preparers may use the same key string.
  std::set<std::pair<std::size_t, std::string>> seen;
  for (const std::string& t : texts)
    for (std::size_t i = 0; i < preparers.size(); ++i)
      if (auto key = preparers[i].key(t); key && !key->empty() && seen.insert({i, *key}).second)
        w.work.emplace_back(i, *key);
  return w;
}

// Work on a worker, its result handed back on the main thread; both at once on the caller when the
// scenes' background threads are off.
template <typename R>
void run(std::function<R()> work, std::function<void(R)> done) {
  if (Scenes::BackgroundThreads()) {
    Jobs::Run<R>(std::move(work), std::move(done));
  } else {
    // Start then returns with all jobs finished and only hand-overs waiting for Step.
    done(work());
  }
}

}  // namespace

void ScenePreparation::RegisterPreparer(Preparer preparer) { st().preparers.push_back(std::move(preparer)); }

bool ScenePreparation::Start(const std::string& scene) {
  State& s = st();
  if (s.scenes.count(scene)) return true;
  if (s.preparers.empty()) return false;
  auto p = std::make_shared<Preparation>();
  p->scene = scene;
  s.scenes[scene] = p;
  const std::uint64_t generation = s.generation;
  const auto preparers = s.preparers;
  run<Walked>([scene, preparers] { return walk(scene, preparers); },
                    [p, generation, preparers](Walked w) {
                      if (generation != st().generation) return;
                      p->walked = true;
                      if (!w.error.empty()) {
                        p->failed = true;
                        Log::Warning("SCENE: could not prepare \"" + p->scene + "\": " + w.error +
                                     "; it loads the usual way");
                        return;
                      }
                      // Set before the first job starts, since with threads off a job's callback
                      // counts down inside this loop.
                      p->jobsLeft = w.work.size();
                      for (auto& [index, key] : w.work) {
                        struct Made {
                          std::function<void()> handover;
                          std::string error;
                        };
                        run<Made>(
                            [make = preparers[index].make, key = key] {
                              Made m;
                              m.handover = make(key, m.error);
                              return m;
                            },
                            [p, generation, key = key](Made m) {
                              if (generation != st().generation) return;
                              // Counted down on failure too, so a resource that cannot be made
                              // does not hold the scene back.
                              --p->jobsLeft;
                              if (m.handover) {
                                p->handovers.push_back(std::move(m.handover));
                              } else if (!m.error.empty()) {
                                Log::Warning("SCENE: preparing \"" + p->scene + "\": " + key + " not ready (" + m.error +
                                             "); it loads with the scene");
                              }
                            });
                      }
                    });
  return true;
}

bool ScenePreparation::IsPreparing(const std::string& scene) {
  auto it = st().scenes.find(scene);
  return it != st().scenes.end() && !IsReady(scene);
}

bool ScenePreparation::IsReady(const std::string& scene) {
  auto it = st().scenes.find(scene);
  if (it == st().scenes.end()) return false;
  const Preparation& p = *it->second;
  // A failed walk counts as ready, so a load does not wait for it. With two jobs back and one
  // hand-over still queued, jobsLeft is 0 but the scene is not ready until Step has run it.
  return p.walked && (p.failed || (p.jobsLeft == 0 && p.handovers.empty()));
}

// Callbacks still out hold their own pointer to the record; what they queue there is no longer
// reached by Step.
void ScenePreparation::Forget(const std::string& scene) { st().scenes.erase(scene); }

void ScenePreparation::Step() {
  const auto start = std::chrono::steady_clock::now();
  const bool budgeted = Scenes::BackgroundThreads();
  bool first = true;
  for (auto& [name, p] : st().scenes) {
    while (!p->handovers.empty()) {
      // Checked before a hand-over, not during it: with three of 3 ms each, the second starts at 3
      // ms and the third, at 6 ms, waits for the next frame.
      if (budgeted && !first && std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >
                        kStepBudgetMs)
        return;
      first = false;
      auto h = std::move(p->handovers.front());
      p->handovers.pop_front();
      h();
    }
  }
}

// Registered preparers stay; preparations go, and results still on their way are ignored.
void ScenePreparation::Reset() {
  State& s = st();
  s.scenes.clear();
  ++s.generation;
}

}  // namespace Engine
