#include "engine/app/Monkey.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Memory.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Ui.h"

namespace Engine {
namespace {

double residentMb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One input of a gesture, due at a game time.
struct Step {
  enum Kind { Down, Move, Up, FingerDown, FingerUp, KeyDown, KeyUp } kind = Down;
  double at = 0;
  Vec2 pos;
  std::int64_t finger = 0;
  Key key = Key::None;
};

struct SceneStats {
  int visits = 0;
  long taps = 0;
  std::size_t highMark = 0;  // objects, over the first minute spent in it
  double timeIn = 0;
};

struct State {
  Monkey::Options options;
  Monkey::TargetSource targets;
  Monkey::Refuse refuse;
  Monkey::Expected expected;
  Monkey::Panels panels;
  std::string finishScene;
  std::vector<std::string> games;
  bool running = false, done = false;
  std::string finding;
  std::mt19937_64 rng;
  std::deque<Step> steps;
  std::vector<Step> held;  // presses not released yet
  std::deque<std::string> lastInputs;
  double start = 0, lastStep = 0;
  std::map<std::string, SceneStats> scenes;
  std::map<std::string, SceneStats> panelStats;  // by "scene / panel"
  std::vector<std::string> openPanels;            // this frame's, the topmost last
  double panelsAt = 0;
  std::string scene;
  double sceneSince = 0;
  double lastAnswer = 0;  // game time of the last tap that something answered
  struct Pending {
    double until = 0;
    double logUntil = 0;  // a log line answers only this soon (the frames handling the tap): the app also logs on its own
    std::size_t logLines = 0, tweens = 0, objects = 0;
    std::uint64_t sounds = 0;
    std::string scene;
  };
  std::vector<Pending> pending;
  std::atomic<std::size_t> logLines{0};
  std::mutex findingMutex;
  std::string logFinding;  // from any thread
  Log::ListenerId logListener = 0;
  Loop::SystemId system = 0;
  double peakMb = 0, slowestMs = 0;
  std::string slowestScene;
  double baselineMb = 0;  // at the first scene, since the last scene seen for the first time
  // What the first scene holds at a visit: where resident memory goes.
  struct Held {
    double residentMb = 0, heapMb = 0;
    std::size_t pictures = 0, sounds = 0, cached = 0;
  };
  Held menuSecond, menuLast;  // at the first scene's second and latest visits
  int menuVisits = 0;
  std::size_t scenesAtBaseline = 0;
  int repeats = 0;
  std::string firstScene;
  std::string lastFrameScene;
  double switchedAt = 0;
  long gamesFinished = 0;
  long long frames = 0;
  double startPixels = 0;  // the window's at the start
};
State& st() {
  static State s;
  return s;
}

double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(st().rng); }
bool chance(double p) { return uniform(0, 1) < p; }

std::string pointText(Vec2 p) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", p.x, p.y);
  return buf;
}

void remember(const std::string& input) {
  State& s = st();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f s ", Clock::Time() - s.start);
  s.lastInputs.push_back(buf + s.scene + ": " + input);
  while (s.lastInputs.size() > 20) s.lastInputs.pop_front();
}

void found(const std::string& what) {
  State& s = st();
  if (!s.finding.empty()) return;
  s.finding = what;
  s.done = true;
}

Vec2 anywhere() {
  return {static_cast<float>(uniform(0, Screen::Width())), static_cast<float>(uniform(0, Screen::Height()))};
}

// A point to touch: mostly a target of this frame, now and then anywhere; never a refused one.
bool pickPoint(Vec2& out) {
  State& s = st();
  std::vector<Monkey::Target> targets;
  Monkey::Targets(targets);
  for (int attempt = 0; attempt < 8; ++attempt) {
    Vec2 p;
    if (targets.empty() || chance(0.15)) {
      p = anywhere();
    } else {
      float total = 0;
      for (const auto& t : targets) total += std::max(0.0f, t.weight);
      float r = static_cast<float>(uniform(0, total));
      p = targets.back().point;
      for (const auto& t : targets) {
        r -= std::max(0.0f, t.weight);
        if (r <= 0) {
          p = t.point;
          break;
        }
      }
      p.x += static_cast<float>(uniform(-12, 12));
      p.y += static_cast<float>(uniform(-12, 12));
    }
    p.x = std::clamp(p.x, 0.0f, static_cast<float>(Screen::Width() - 1));
    p.y = std::clamp(p.y, 0.0f, static_cast<float>(Screen::Height() - 1));
    if (s.refuse && s.refuse(p)) continue;
    out = p;
    return true;
  }
  return false;
}

void plan(double now) {
  State& s = st();
  double t = now + uniform(0.05, 0.7);
  const double kind = uniform(0, 1);
  Vec2 p;
  if (kind < 0.06) {
    static const Key keys[] = {Key::Escape, Key::Return, Key::LeftArrow, Key::RightArrow, Key::UpArrow, Key::DownArrow};
    // The back key takes a child out of a game at once: rarer than the others.
    Key k = keys[std::uniform_int_distribution<int>(0, 5)(s.rng)];
    if (k == Key::Escape && chance(0.6)) k = Key::RightArrow;
    s.steps.push_back({Step::KeyDown, t, {}, 0, k});
    s.steps.push_back({Step::KeyUp, t + uniform(0.02, 0.3), {}, 0, k});
    return;
  }
  if (!pickPoint(p)) return;
  if (kind < 0.62) {  // a tap
    s.steps.push_back({Step::Down, t, p});
    s.steps.push_back({Step::Up, t + uniform(0.02, 0.15), p});
  } else if (kind < 0.74) {  // a double tap
    s.steps.push_back({Step::Down, t, p});
    s.steps.push_back({Step::Up, t + 0.05, p});
    s.steps.push_back({Step::Down, t + 0.15, p});
    s.steps.push_back({Step::Up, t + 0.2, p});
  } else if (kind < 0.86) {  // a drag
    Vec2 to = anywhere();
    s.steps.push_back({Step::Down, t, p});
    const int n = 6;
    for (int i = 1; i <= n; ++i) {
      const float k = static_cast<float>(i) / n;
      s.steps.push_back({Step::Move, t + 0.05 * i, p + (to - p) * k});
    }
    if (!(s.refuse && s.refuse(to))) s.steps.push_back({Step::Up, t + 0.05 * (n + 1), to});
    else s.steps.push_back({Step::Up, t + 0.05 * (n + 1), p + (to - p) * (static_cast<float>(n - 1) / n)});
  } else if (kind < 0.95) {  // a hold
    s.steps.push_back({Step::Down, t, p});
    s.steps.push_back({Step::Up, t + uniform(0.5, 1.6), p});
  } else {  // two fingers at once
    Vec2 q;
    if (!pickPoint(q)) q = p;
    s.steps.push_back({Step::FingerDown, t, p, 11});
    s.steps.push_back({Step::FingerDown, t, q, 12});
    s.steps.push_back({Step::FingerUp, t + 0.1, p, 11});
    s.steps.push_back({Step::FingerUp, t + 0.12, q, 12});
  }
}

std::string panelKey(const std::string& panel) { return st().scene + " / " + panel; }

void watchTap(const std::string& scene) {
  State& s = st();
  s.scenes[scene].taps++;
  if (!s.openPanels.empty()) s.panelStats[panelKey(s.openPanels.back())].taps++;
  const double now = Clock::Time();
  s.pending.push_back({now + 0.6, now + 0.04, s.logLines.load(), Tweens::Count(), World::ObjectCount(),
                       Mixer::Main().SoundsStarted(), scene});
}

// What a step holds down until its release: the button, a finger or a key.
bool sameHold(const Step& a, const Step& b) {
  return a.finger == b.finger && a.key == b.key && (a.kind == Step::Down || a.kind == Step::Up) == (b.kind == Step::Down || b.kind == Step::Up);
}

void run(const Step& step) {
  State& s = st();
  if (step.kind == Step::Down || step.kind == Step::FingerDown || step.kind == Step::KeyDown) {
    s.held.push_back(step);
  } else if (step.kind != Step::Move) {
    std::erase_if(s.held, [&](const Step& h) { return sameHold(h, step); });
  }
  switch (step.kind) {
    case Step::Down: Input::InjectButton(0, true, step.pos); remember("down " + pointText(step.pos)); break;
    case Step::Move: Input::InjectMove(step.pos); break;
    case Step::Up:
      Input::InjectButton(0, false, step.pos);
      remember("up " + pointText(step.pos));
      watchTap(st().scene);
      break;
    case Step::FingerDown:
      Input::InjectTouch(step.finger, TouchPhase::Began, step.pos);
      remember("finger " + std::to_string(step.finger) + " down " + pointText(step.pos));
      break;
    case Step::FingerUp:
      Input::InjectTouch(step.finger, TouchPhase::Ended, step.pos);
      remember("finger " + std::to_string(step.finger) + " up " + pointText(step.pos));
      watchTap(st().scene);
      break;
    case Step::KeyDown: Input::InjectKey(step.key, true); remember("key " + KeyName(step.key)); break;
    case Step::KeyUp: Input::InjectKey(step.key, false); watchTap(st().scene); break;
  }
}

void enterScene(const std::string& name) {
  State& s = st();
  const double now = Clock::Time();
  if (!s.scene.empty()) s.scenes[s.scene].timeIn += now - s.sceneSince;
  if (s.finishScene == name && std::find(s.games.begin(), s.games.end(), s.scene) != s.games.end()) ++s.gamesFinished;
  s.scene = name;
  s.sceneSince = now;
  s.lastAnswer = now;
  s.scenes[name].visits++;
  // A half-done gesture does not carry into the next scene, nor do its panels; but what is held
  // is let go (a finger or key left down would stay down for the rest of the run).
  s.steps.clear();
  for (const Step& held : s.held) run({held.kind == Step::Down ? Step::Up : held.kind == Step::FingerDown ? Step::FingerUp : Step::KeyUp,
                                      now, held.pos, held.finger, held.key});
  s.openPanels.clear();
  if (s.firstScene.empty() && name != "Startup" && name != "VideoPlayer") s.firstScene = name;
  if (name == s.firstScene) {
    // Memory at the menu may grow while scenes are seen for the first time (their pictures and
    // sounds stay at hand), but not over visits of scenes seen before.
    // The baseline is taken at the second visit after the last new scene, once the allocator has
    // the working set of the scenes in between.
    const double mb = residentMb();
    const State::Held held{mb, static_cast<double>(Memory::HeapInUse()) / (1024.0 * 1024.0), Texture::LiveCount(),
                           AudioClip::LiveCount(), Resources::CachedCount()};
    char line[200];
    std::snprintf(line, sizeof line, "Monkey: at \"%s\", visit %d: %.0f MB resident, %.0f MB heap, %zu pictures, %zu sounds, %zu cached",
                  name.c_str(), s.menuVisits + 1, held.residentMb, held.heapMb, held.pictures, held.sounds, held.cached);
    Log::Info(line);
    if (++s.menuVisits == 2) s.menuSecond = held;
    s.menuLast = held;
    if (s.scenes.size() != s.scenesAtBaseline) {
      s.scenesAtBaseline = s.scenes.size();
      s.repeats = 0;
      s.baselineMb = 0;
    } else if (++s.repeats == 2) {
      s.baselineMb = mb;
    } else if (s.baselineMb > 0 && mb > s.baselineMb + 100) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "resident memory grows over visits of scenes seen before: %.0f MB at the menu, %.0f MB before",
                    mb, s.baselineMb);
      found(buf);
    }
  }
}

// Panels opened since the last frame count a visit; each open one's time adds up.
void trackPanels(double now) {
  State& s = st();
  if (!s.panels) return;
  std::vector<std::string> open;
  s.panels(open);
  for (const std::string& p : open) {
    SceneStats& stats = s.panelStats[panelKey(p)];
    if (std::find(s.openPanels.begin(), s.openPanels.end(), p) == s.openPanels.end()) stats.visits++;
    else stats.timeIn += now - s.panelsAt;
  }
  s.panelsAt = now;
  s.openPanels = std::move(open);
}

void step() {
  State& s = st();
  if (!s.running || s.done) return;
  ++s.frames;
  const double now = Clock::Time();
  {
    std::lock_guard lock(s.findingMutex);
    if (!s.logFinding.empty()) found(s.logFinding);
  }
  const std::string& active = Scenes::ActiveName();
  if (active != s.scene) enterScene(active);
  trackPanels(now);

  // Taps answered: anything that changed after them. Periodic work (a save every half minute)
  // logs too, so a log line counts only in the frames that handle the tap.
  const std::uint64_t sounds = Mixer::Main().SoundsStarted();
  for (auto it = s.pending.begin(); it != s.pending.end();) {
    const bool answered = it->scene != s.scene || (now <= it->logUntil && s.logLines.load() != it->logLines) ||
                          Tweens::Count() != it->tweens || World::ObjectCount() != it->objects || sounds != it->sounds;
    if (answered) s.lastAnswer = now;
    if (answered || now >= it->until) it = s.pending.erase(it);
    else ++it;
  }
  if (now - s.lastAnswer > 60 && s.scenes[s.scene].taps > 0) found("a dead end: a minute in \"" + s.scene + "\" and no tap was answered");

  // Objects: the scene's own high mark over its first minute, then no piling up past it.
  SceneStats& stats = s.scenes[s.scene];
  const std::size_t objects = World::ObjectCount();
  if (stats.timeIn + (now - s.sceneSince) < 60) {
    stats.highMark = std::max(stats.highMark, objects);
  } else if (objects > 2 * stats.highMark + 100) {
    found("objects pile up in \"" + s.scene + "\": " + std::to_string(objects) + ", its high mark " +
          std::to_string(stats.highMark));
  }
  if (s.frames % 30 == 0) s.peakMb = std::max(s.peakMb, residentMb());

  if (s.steps.empty()) plan(now);
  while (!s.steps.empty() && s.steps.front().at <= now) {
    Step next = s.steps.front();
    s.steps.pop_front();
    run(next);
  }
  std::stable_sort(s.steps.begin(), s.steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
  if (now - s.start >= s.options.seconds) s.done = true;
}

}  // namespace

void Monkey::SetTargets(TargetSource source) { st().targets = std::move(source); }
void Monkey::SetRefuse(Refuse refuse) { st().refuse = std::move(refuse); }
void Monkey::SetExpectedErrors(Expected expected) { st().expected = std::move(expected); }
void Monkey::SetPanels(Panels panels) { st().panels = std::move(panels); }
void Monkey::SetFinishScene(std::string scene, std::vector<std::string> games) {
  st().finishScene = std::move(scene);
  st().games = std::move(games);
}

void Monkey::DefaultTargets(std::vector<Target>& out) { CollectTargets(out, nullptr); }

void Monkey::Targets(std::vector<Target>& out) {
  if (st().targets) st().targets(out);
  else DefaultTargets(out);
}

void Monkey::CollectTargets(std::vector<Target>& out, const Weigh& weigh) {
  auto add = [&](const Candidate& c) {
    const float weight = weigh ? weigh(c) : 1.0f;
    if (weight > 0) out.push_back({c.point, weight});
  };
  if (Camera* cam = Camera::Main()) {
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    for (Collider* c : World::FindComponents<Collider>()) {
      if (!c->IsActiveAndEnabled()) continue;
      const Rect b = c->Bounds();
      const Vec3 p = cam->WorldToScreen({b.x + b.width / 2, b.y + b.height / 2, 0});
      if (p.x >= 0 && p.y >= 0 && p.x < w && p.y < h) add({c->Object(), {p.x, p.y}, c, nullptr});
    }
  }
  for (UiButton* b : World::FindComponents<UiButton>()) {
    if (!b->IsActiveAndEnabled() || !b->interactable) continue;
    if (Canvas* canvas = Canvas::Of(b->Object())) {
      const Rect r = canvas->ElementScreenRect(b->Object());
      const Vec2 p{r.x + r.width / 2, r.y + r.height / 2};
      // Only a button a tap there reaches: it or one of its pictures is on top, no overlay.
      bool reached = false;
      for (SceneObject* o = Ui::ElementAt(p); o && !reached; o = o->Parent()) reached = o == &b->Object();
      if (reached) add({b->Object(), p, nullptr, b});
    }
  }
}

void Monkey::Start(const Options& options) {
  State& s = st();
  s.options = options;
  s.rng.seed(options.seed);
  s.running = true;
  s.done = false;
  s.finding.clear();
  // Nothing of an earlier run in this process carries over (the rules set for the app do).
  s.steps.clear();
  s.held.clear();
  s.lastInputs.clear();
  s.scenes.clear();
  s.panelStats.clear();
  s.openPanels.clear();
  s.scene.clear();
  s.pending.clear();
  {
    std::lock_guard lock(s.findingMutex);
    s.logFinding.clear();
  }
  s.peakMb = s.slowestMs = s.baselineMb = 0;
  s.slowestScene.clear();
  s.menuSecond = s.menuLast = {};
  s.menuVisits = s.repeats = 0;
  s.scenesAtBaseline = 0;
  s.firstScene.clear();
  s.lastFrameScene.clear();
  s.gamesFinished = 0;
  s.frames = 0;
  s.startPixels = static_cast<double>(Screen::Width()) * Screen::Height();
  s.start = Clock::Time();
  s.lastAnswer = s.start;
  s.logListener = Log::Subscribe([](const LogMessage& m) {
    State& state = st();
    state.logLines.fetch_add(1);
    if ((m.level == LogLevel::Error || m.level == LogLevel::Exception) && !(state.expected && state.expected(m.text))) {
      std::lock_guard lock(state.findingMutex);
      if (state.logFinding.empty()) state.logFinding = std::string(LogLevelName(m.level)) + " logged: " + m.text;
    }
  });
  s.system = Loop::AddSystem(LoopPhase::AfterFrame, "monkey", [] { step(); }, 1000);
}

bool Monkey::IsRunning() { return st().running; }
bool Monkey::Done() { return st().done; }
const std::string& Monkey::Finding() { return st().finding; }

void Monkey::NoteFrame(double seconds) {
  State& s = st();
  if (!s.running) return;
  const double ms = seconds * 1000;
  // The frames that switch a scene in and prepare its first pictures (behind the loading screen),
  // and the app's first second: their time is the scene switch's, measured on its own.
  if (Scenes::ActiveName() != s.lastFrameScene) {
    s.lastFrameScene = Scenes::ActiveName();
    s.switchedAt = Clock::Time();
  }
  if (Clock::Time() - s.switchedAt < 0.5 || Clock::Time() - s.start < 1) return;
  if (ms > s.slowestMs) {
    s.slowestMs = ms;
    s.slowestScene = s.scene;
  }
  // The limit holds for the window the run began with; drawing, done by the processor when
  // headless, grows with the pixels of a bigger resolution chosen in the settings.
  const double pixels = static_cast<double>(Screen::Width()) * Screen::Height();
  const double limit = s.options.frameLimitMs * std::max(1.0, s.startPixels > 0 ? pixels / s.startPixels : 1.0);
  if (ms > limit) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "a frame took %.0f ms in \"%s\" (limit %.0f ms at %dx%d)", ms, s.scene.c_str(), limit,
                  Screen::Width(), Screen::Height());
    found(buf);
  }
}

int Monkey::Finish() {
  State& s = st();
  if (!s.running) return 0;
  // The app closed (or was closed) before the run's time: what was not played is not clean.
  if (!s.done) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "the app closed after %.0f s of game time, before the run's %.0f s", Clock::Time() - s.start,
                  s.options.seconds);
    found(buf);
  }
  if (!s.scene.empty()) s.scenes[s.scene].timeIn += Clock::Time() - s.sceneSince;
  s.peakMb = std::max(s.peakMb, residentMb());
  std::ostringstream r;
  char buf[200];
  std::snprintf(buf, sizeof buf, "Monkey: %.0f s of game time, seed %llu, %lld frames\n", Clock::Time() - s.start,
                static_cast<unsigned long long>(s.options.seed), s.frames);
  r << buf;
  r << "scenes visited (visits, taps, seconds):\n";
  for (const auto& [name, stats] : s.scenes) {
    std::snprintf(buf, sizeof buf, "  %-22s %5d %7ld %8.0f\n", name.c_str(), stats.visits, stats.taps, stats.timeIn);
    r << buf;
  }
  if (!s.panelStats.empty()) {
    r << "panels opened (openings, taps, seconds):\n";
    for (const auto& [name, stats] : s.panelStats) {
      std::snprintf(buf, sizeof buf, "  %-34s %5d %7ld %8.0f\n", name.c_str(), stats.visits, stats.taps, stats.timeIn);
      r << buf;
    }
  }
  std::snprintf(buf, sizeof buf, "games finished: %ld\npeak resident memory: %.0f MB\nslowest frame: %.1f ms (%s)\n",
                s.gamesFinished, s.peakMb, s.slowestMs, s.slowestScene.c_str());
  r << buf;
  if (s.menuVisits >= 2) {
    const State::Held &a = s.menuSecond, &b = s.menuLast;
    std::snprintf(buf, sizeof buf, "resident memory at \"%s\": %.0f MB at its second visit, %.0f MB at its last (%d visits)\n",
                  s.firstScene.c_str(), a.residentMb, b.residentMb, s.menuVisits);
    r << buf;
    std::snprintf(buf, sizeof buf, "  heap %.0f -> %.0f MB, cached resources %zu -> %zu, pictures %zu -> %zu, sounds %zu -> %zu\n",
                  a.heapMb, b.heapMb, a.cached, b.cached, a.pictures, b.pictures, a.sounds, b.sounds);
    r << buf;
  }
  if (s.finding.empty()) {
    r << "result: clean\n";
  } else {
    r << "result: FOUND " << s.finding << "\n  in scene \"" << s.scene << "\", seed " << s.options.seed
      << "\n  last inputs:\n";
    for (const auto& i : s.lastInputs) r << "    " << i << "\n";
  }
  std::cout << r.str() << std::flush;
  if (!s.options.reportFile.empty()) std::ofstream(s.options.reportFile) << r.str();
  Log::Unsubscribe(s.logListener);
  Loop::RemoveSystem(s.system);
  const int rc = s.finding.empty() ? 0 : 1;
  s.running = false;
  return rc;
}

}  // namespace Engine
