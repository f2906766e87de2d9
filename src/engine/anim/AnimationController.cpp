#include "engine/io/JsonValue.h"
#include "engine/anim/AnimationController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Resources.h"
#include "engine/time/Clock.h"
#include "engine/tween/Messages.h"

KIV_COMPONENT(Engine::AnimationController);

namespace Engine {

// ---- states ----

float AnimationStates::Curve::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().first) return keys.front().second;
  if (t >= keys.back().first) return keys.back().second;
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const auto& k) { return v < k.first; });
  const auto& b = *it;
  const auto& a = *(it - 1);
  float span = b.first - a.first;
  return span > 0 ? a.second + (b.second - a.second) * (t - a.first) / span : b.second;
}

const AnimationStates::State* AnimationStates::Find(std::string_view state) const {
  auto it = states.find(state);
  return it == states.end() ? nullptr : &it->second;
}

std::shared_ptr<AnimationStates> AnimationStates::Parse(const Json& j, const std::string& name) {
  auto bad = [&](const std::string& why) {
    Log::Warning("ANIM: controller \"" + name + "\": " + why);
    return nullptr;
  };
  if (!j.is_object() || !j.contains("states") || !j["states"].is_object()) return bad("no \"states\" object");
  auto out = std::make_shared<AnimationStates>();
  out->name = name;
  for (auto& [stateName, sj] : j["states"].items()) {
    if (!sj.is_object()) return bad("state \"" + stateName + "\" is not an object");
    State s;
    s.name = stateName;
    s.loop = JsonValue(sj, "loop", true);
    s.fps = JsonValue(sj, "fps", 12.0f);
    if (s.fps <= 0) return bad("state \"" + stateName + "\" has no positive fps");
    s.next = JsonValue(sj, "next", "");
    s.framesPath = JsonValue(sj, "path", "");
    if (auto f = sj.find("frames"); f != sj.end()) {
      if (!f->is_array()) return bad("frames of \"" + stateName + "\" are not a list");
      for (const auto& fr : *f) {
        if (!fr.is_string()) return bad("a frame of \"" + stateName + "\" is not a resource path");
        auto sprite = Resources::Load<Sprite>(fr.get<std::string>());
        if (!sprite) Log::Warning("ANIM: controller \"" + name + "\": sprite not found: \"" + fr.get<std::string>() + "\"");
        s.frames.push_back(std::move(sprite));
      }
    }
    float length = s.frames.empty() ? 0 : static_cast<float>(s.frames.size()) / s.fps;
    if (auto c = sj.find("curves"); c != sj.end()) {
      if (!c->is_array()) return bad("curves of \"" + stateName + "\" are not a list");
      for (const auto& cj : *c) {
        Curve curve;
        curve.path = JsonValue(cj, "path", "");
        curve.property = JsonValue(cj, "property", "");
        if (curve.property.empty()) return bad("a curve of \"" + stateName + "\" names no property");
        if (!cj.is_object()) return bad("a curve of \"" + stateName + "\" is not an object");
        auto k = cj.find("keys");
        if (k == cj.end() || !k->is_array() || k->empty()) return bad("a curve of \"" + stateName + "\" has no keys");
        for (const auto& kj : *k) {
          if (!kj.is_array() || kj.size() != 2 || !kj[0].is_number() || !kj[1].is_number())
            return bad("a key of \"" + stateName + "\" is not [seconds, value]");
          const auto at = JsonNumber<float>(kj[0]), value = JsonNumber<float>(kj[1]);
          if (!at || !value) return bad("a key of \"" + stateName + "\" is out of range");
          curve.keys.emplace_back(*at, *value);
        }
        std::stable_sort(curve.keys.begin(), curve.keys.end(), [](auto& x, auto& y) { return x.first < y.first; });
        length = std::max(length, curve.keys.back().first);
        s.curves.push_back(std::move(curve));
      }
    }
    if (auto e = sj.find("events"); e != sj.end() && e->is_array()) {
      for (const auto& ej : *e) {
        AnimEvent ev;
        ev.time = JsonValue(ej, "time", 0.0f);
        ev.message = JsonValue(ej, "message", "");
        ev.argument = JsonValue(ej, "argument", "");
        if (ev.message.empty()) return bad("an event of \"" + stateName + "\" names no message");
        length = std::max(length, ev.time);
        s.events.push_back(std::move(ev));
      }
    }
    s.length = JsonValue(sj, "length", length);
    out->states[stateName] = std::move(s);
  }
  out->defaultState = JsonValue(j, "defaultState", out->states.empty() ? std::string() : out->states.begin()->first);
  if (!out->defaultState.empty() && !out->Find(out->defaultState))
    return bad("default state \"" + out->defaultState + "\" does not exist");
  for (const auto& [n, s] : out->states)
    if (!s.next.empty() && !out->Find(s.next)) return bad("state \"" + n + "\" goes on to the missing \"" + s.next + "\"");
  return out;
}

std::shared_ptr<AnimationStates> AnimationStates::Load(const std::string& resourcePath) {
  std::filesystem::path base = Paths::Assets();
  std::filesystem::path file = base / (resourcePath + ".controller.json");
  if (!Paths::IsInside(base, file)) return nullptr;
  auto text = Files::Read(file);
  if (!text) return nullptr;
  return Parse(Json::parse(*text, nullptr, false), resourcePath);
}

namespace {
const bool loaderRegistered = [] {
  Resources::RegisterLoader<AnimationStates>([](const std::string& p) { return AnimationStates::Load(p); });
  return true;
}();
}  // namespace

// ---- the system ----

struct AnimationSystem {
  IndexedList<AnimationController, &AnimationController::slot_> list;
  bool hooked = false;

  static AnimationSystem& Get() {
    static AnimationSystem s;
    return s;
  }
  void add(AnimationController* c) {
    if (!hooked) {
      hooked = true;
      Loop::AddSystem(LoopPhase::AfterFrame, "Animation", [] { Get().update(); }, 10);
    }
    list.Add(c);
  }
  void remove(AnimationController* c) { list.Remove(c); }
  void update() {
    // Handles: an update may destroy or disable controllers.
    std::vector<Handle<AnimationController>> now(list.begin(), list.end());
    for (auto& h : now) {
      AnimationController* c = h.Get();
      if (!c || !decltype(list)::Contains(c)) continue;
      c->Advance(c->unscaledTime ? Clock::RealDelta() : Clock::Delta());
    }
  }
};

std::size_t AnimationController::ActiveCount() { return AnimationSystem::Get().list.size(); }

void AnimationController::OnEnabled() {
  AnimationSystem::Get().add(this);
  current_.clear();
  state_ = nullptr;
  if (controller && !controller->defaultState.empty()) Play(controller->defaultState);
}

void AnimationController::OnDisabled() { AnimationSystem::Get().remove(this); }

bool AnimationController::HasState(std::string_view state) const { return controller && controller->Find(state); }

bool AnimationController::Play(std::string_view state, float normalizedTime) {
  const AnimationStates::State* s = controller ? controller->Find(state) : nullptr;
  if (!s) {
    Log::Warning("ANIM: AnimationController on \"" + Object().Name() + "\" has no state \"" + std::string(state) + "\"");
    return false;
  }
  state_ = s;
  current_ = s->name;
  time_ = std::clamp(normalizedTime, 0.0f, 1.0f) * s->length;
  done_ = false;
  fresh_ = true;
  return true;
}

float AnimationController::NormalizedTime() const {
  if (!state_ || state_->length <= 0) return done_ ? 1.0f : 0.0f;
  return time_ / state_->length;
}

void AnimationController::Advance(float seconds) {
  if (!state_) {
    // A controller given after the component was enabled starts in its default state.
    if (!controller || controller->defaultState.empty() || !Play(controller->defaultState)) return;
  }
  Handle<AnimationController> self(this);
  float dt = fresh_ ? 0.0f : seconds * speed;
  const float from = time_;
  if (fresh_) {
    fresh_ = false;
    fireEvents(-1, time_);  // events at the very start
    if (!self || !state_) return;
  }
  if (done_) return;
  const AnimationStates::State* s = state_;
  float to = time_ + dt;
  if (s->loop && s->length > 0) {
    if (to >= s->length) {
      fireEvents(from, s->length);
      if (!self || state_ != s) return;
      to = std::fmod(to, s->length);
      fireEvents(-1, to);
      if (!self || state_ != s) return;
    } else if (dt > 0) {
      fireEvents(from, to);
      if (!self || state_ != s) return;
    }
    time_ = to;
    applyPose();
    return;
  }
  if (dt > 0) {
    fireEvents(from, std::min(to, s->length));
    if (!self || state_ != s) return;
  }
  time_ = std::min(to, s->length);
  applyPose();
  if (to + 1e-6f >= s->length) {
    if (!s->next.empty()) {
      std::string finished = s->name;
      Play(s->next);
      fresh_ = false;  // the next state begins right where this one ended
      applyPose();
      StateFinished.Raise(*this, finished);
      return;
    }
    done_ = true;
    StateFinished.Raise(*this, s->name);
  }
}

void AnimationController::fireEvents(float from, float to) {
  if (!state_ || state_->events.empty()) return;
  const AnimationStates::State* s = state_;
  for (const auto& e : s->events) {
    if (e.time > from && e.time <= to) {
      Messages::Send(Object(), e.message, e.argument);
      if (state_ != s || IsDestroying()) return;
    }
  }
}

SceneObject* AnimationController::targetAt(const std::string& path) const {
  return path.empty() ? &Object() : Object().Find(path);
}

namespace {

void applyField(SceneObject& o, const std::string& property, float value) {
  auto dot = property.find('.');
  std::string type = property.substr(0, dot);
  std::string field = property.substr(dot + 1);
  for (const auto& comp : o.Components()) {
    const ComponentType* t = ComponentRegistry::FindFor(*comp);
    if (!t || t->name != type || !t->fields) continue;
    for (const auto& d : *t->fields) {
      if (d.name != field) continue;
      Json v = value;
      if (d.kind == FieldKind::Int || d.kind == FieldKind::Enum) v = static_cast<long long>(std::lround(value));
      if (d.kind == FieldKind::Bool) v = value >= 0.5f;
      ReadContext ctx;
      ctx.file = "animation";
      ctx.field = property;
      try {
        d.read(comp.get(), v, ctx);
      } catch (const std::exception& e) {
        Log::Warning(std::string("ANIM: ") + e.what());
      }
      return;
    }
  }
}

}  // namespace

void AnimationController::applyPose() {
  const AnimationStates::State* s = state_;
  if (!s) return;
  if (!s->frames.empty()) {
    if (SceneObject* o = targetAt(s->framesPath)) {
      if (auto* sr = o->Get<SpriteRenderer>()) {
        auto n = static_cast<long>(s->frames.size());
        auto i = static_cast<long>(std::floor(time_ * s->fps + 1e-4f));
        i = s->loop ? i % n : std::min(i, n - 1);
        if (s->frames[static_cast<std::size_t>(i)]) sr->sprite = s->frames[static_cast<std::size_t>(i)];
      }
    }
  }
  for (const auto& c : s->curves) {
    SceneObject* o = targetAt(c.path);
    if (!o) continue;
    float v = c.Evaluate(time_);
    Transform& t = o->transform;
    const std::string& p = c.property;
    if (p == "position.x" || p == "position.y") {
      Vec3 q = t.LocalPosition();
      (p.back() == 'x' ? q.x : q.y) = v;
      t.SetLocalPosition(q);
    } else if (p == "scale") {
      Vec3 q = t.LocalScale();
      t.SetLocalScale({v, v, q.z});
    } else if (p == "scale.x" || p == "scale.y") {
      Vec3 q = t.LocalScale();
      (p.back() == 'x' ? q.x : q.y) = v;
      t.SetLocalScale(q);
    } else if (p == "rotation") {
      t.SetLocalRotation(v);
    } else if (p == "active") {
      o->SetActive(v >= 0.5f);
    } else if (p.rfind("color.", 0) == 0) {
      if (auto* sr = o->Get<SpriteRenderer>()) {
        char ch = p.size() > 6 ? p[6] : ' ';
        if (ch == 'r') sr->color.r = v;
        if (ch == 'g') sr->color.g = v;
        if (ch == 'b') sr->color.b = v;
        if (ch == 'a') sr->color.a = v;
      }
    } else if (p.find('.') != std::string::npos) {
      applyField(*o, p, v);
    }
  }
}

}  // namespace Engine
