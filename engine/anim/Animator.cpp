#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "engine/core/Diagnostics.h"

namespace engine {

namespace {

// Reports an authoring mistake once per object and message, so a fault that
// repeats every frame does not flood the log.
void Warn(const GameObject& go, const std::string& message) {
  static std::set<std::string> said;
  const std::string path = ObjectPath(go);
  if (said.insert(path + ": " + message).second) Diagnose(DiagLevel::Warning, path, "animator: " + message);
}

// A step may cross many passes of a very short loop; beyond this many the extra
// passes are skipped rather than spinning through them one by one.
constexpr int kMaxPassesPerStep = 64;

// The clock's step this frame. Each factor is a finite float, but their product
// can pass float range; it is held at the largest float of its sign so that the
// clock stays a number (infinity minus a clip length is still infinity).
float ClockStep(float dt, float speed, float stateSpeed) {
  const float step = dt * speed * stateSpeed;
  if (std::isfinite(step)) return step;
  const double wide = double(dt) * speed * stateSpeed;
  if (std::isnan(wide)) return 0;
  return wide > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
}

// a + b held within float range.
float SaturatingSum(float a, float b) {
  const float sum = a + b;
  if (std::isfinite(sum)) return sum;
  return sum > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
}

// A pass count plus n passes, held at the largest int (a count past it has no meaning to show).
int SaturatingAdd(int count, double n) {
  const double sum = double(count) + n;
  return sum >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(sum);
}

float& Axis(Vec3& v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); }

Transform* FindPath(Transform& root, const std::string& path) {
  Transform* t = &root;
  size_t start = 0;
  while (t && start < path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    t = t->Find(path.substr(start, slash - start));
    start = slash + 1;
  }
  return t;
}

}  // namespace

// ---------------------------------------------------------------- parameters

void Animator::Bind() const {
  if (rt_.bound == controller) return;
  rt_.bound = controller;
  rt_.values.clear();
  rt_.state = -1;
  if (!controller) return;
  for (const AnimatorParameter& p : controller->parameters)
    rt_.values.push_back(p.type == AnimatorParameter::Type::Int ? p.defaultInt : (p.defaultBool ? 1 : 0));
  if (!controller->states.empty()) Enter(std::clamp(controller->defaultState, 0, int(controller->states.size()) - 1));
}

int Animator::Parameter(const std::string& name, AnimatorParameter::Type type, const char* action) const {
  Bind();
  if (!rt_.bound) {
    Warn(gameObject(), std::string("cannot ") + action + " \"" + name + "\": no controller");
    return -1;
  }
  int i = rt_.bound->FindParameter(name);
  if (i < 0 || rt_.bound->parameters[size_t(i)].type != type) {
    Warn(gameObject(), std::string("cannot ") + action + " \"" + name + "\": the controller has no " +
                           (type == AnimatorParameter::Type::Int ? "int" : "bool") + " parameter of that name");
    return -1;
  }
  return i;
}

void Animator::SetInteger(const std::string& name, int value) {
  int i = Parameter(name, AnimatorParameter::Type::Int, "set");
  if (i >= 0) rt_.values[size_t(i)] = value;
}

int Animator::GetInteger(const std::string& name) const {
  int i = Parameter(name, AnimatorParameter::Type::Int, "read");
  return i >= 0 ? rt_.values[size_t(i)] : 0;
}

void Animator::SetBool(const std::string& name, bool value) {
  int i = Parameter(name, AnimatorParameter::Type::Bool, "set");
  if (i >= 0) rt_.values[size_t(i)] = value ? 1 : 0;
}

bool Animator::GetBool(const std::string& name) const {
  int i = Parameter(name, AnimatorParameter::Type::Bool, "read");
  return i >= 0 && rt_.values[size_t(i)] != 0;
}

// ---------------------------------------------------------------- states

void Animator::Enter(int state) const {
  rt_.state = state;
  rt_.time = 0;
  rt_.pass = 0;
  rt_.nextEvent = 0;
  ++rt_.serial;
  rt_.targets.clear();
  // Paths are resolved on entry: children may have been added or removed since the last visit.
  const AnimationClip* clip = rt_.bound->states[size_t(state)].clip.get();
  if (!clip) return;
  for (const AnimationTrack& t : clip->tracks) {
    Transform* target = FindPath(transform(), t.path);
    if (!target) Warn(gameObject(), "clip \"" + clip->name + "\" animates \"" + t.path + "\", which is not there");
    rt_.targets.emplace_back(target);
  }
}

void Animator::Play(const std::string& stateName) {
  Bind();
  int i = rt_.bound ? rt_.bound->FindState(stateName) : -1;
  if (i < 0) {
    Warn(gameObject(), "cannot play \"" + stateName + "\": no such state");
    return;
  }
  Enter(i);
}

std::string Animator::currentStateName() const {
  Bind();
  return rt_.state >= 0 ? rt_.bound->states[size_t(rt_.state)].name : std::string();
}

float Animator::normalizedTime() const {
  Bind();
  if (rt_.state < 0) return 0;
  const AnimationClip* clip = rt_.bound->states[size_t(rt_.state)].clip.get();
  if (!clip || clip->length <= 0) return 1;  // nothing to play: done at once
  return float(rt_.pass) + rt_.time / clip->length;
}

// ---------------------------------------------------------------- stepping

bool Animator::FireEvents(float upTo, unsigned serial) {
  const AnimationClip& clip = *rt_.bound->states[size_t(rt_.state)].clip;
  Handle<Animator> self(this);
  while (rt_.nextEvent < clip.events.size() && clip.events[rt_.nextEvent].time <= upTo) {
    const AnimationEvent& ev = clip.events[rt_.nextEvent++];
    if (!eventHandler) {
      Warn(gameObject(), "event \"" + ev.function + "\" dropped: no event handler is installed");
    } else if (!eventHandler(gameObject(), ev.function, ev.arg)) {
      Warn(gameObject(), "event \"" + ev.function + "\" of clip \"" + clip.name + "\" reached no behaviour");
    }
    // The operation may have destroyed or switched off this animator, or changed its state.
    if (!self || !IsActiveAndEnabled() || rt_.serial != serial) return false;
  }
  return true;
}

void Animator::Advance(float dt) {
  Bind();
  if (rt_.state < 0) return;
  const unsigned serial = rt_.serial;
  const AnimationClip* clip = rt_.bound->states[size_t(rt_.state)].clip.get();
  const float step = ClockStep(dt, speed, rt_.bound->states[size_t(rt_.state)].speed);

  if (clip && step >= 0) {
    const float len = clip->length;
    rt_.time = SaturatingSum(rt_.time, step);
    if (len <= 0) {
      // A zero-length clip is a still pose: its events fire once, on entry.
      rt_.time = 0;
      if (!FireEvents(0, serial)) return;
    } else {
      for (int passes = 0;; ++passes) {
        if (!FireEvents(std::min(rt_.time, len), serial)) return;
        if (rt_.time < len) break;
        if (!clip->loop) {
          rt_.time = len;
          break;
        }
        rt_.time -= len;
        rt_.pass = SaturatingAdd(rt_.pass, 1);
        rt_.nextEvent = 0;
        if (passes == kMaxPassesPerStep) {
          // fmod is exact, so the time lands inside the clip however many passes
          // it skips (subtracting a rounded multiple could leave it past the end,
          // and the loop would never leave).
          rt_.pass = SaturatingAdd(rt_.pass, std::floor(double(rt_.time) / len));
          rt_.time = std::fmod(rt_.time, len);
        }
      }
    }
  } else if (clip && clip->length > 0) {
    // Playing backwards: the clip runs in reverse and raises no events.
    const float len = clip->length;
    rt_.time = SaturatingSum(rt_.time, step);
    if (clip->loop) {
      const float back = std::ceil(-rt_.time / len);
      if (back > 0) {
        if (back <= kMaxPassesPerStep) {
          rt_.time += back * len;
        } else {
          // Far back: the exact remainder, as when skipping forward.
          rt_.time = std::fmod(rt_.time, len);
          if (rt_.time < 0) rt_.time += len;
          if (rt_.time >= len) rt_.time = 0;
        }
        rt_.pass = back >= float(rt_.pass) ? 0 : rt_.pass - int(back);
      }
    } else {
      rt_.time = std::max(rt_.time, 0.0f);
    }
    rt_.nextEvent = size_t(std::upper_bound(clip->events.begin(), clip->events.end(), rt_.time,
                                            [](float t, const AnimationEvent& e) { return t < e.time; }) -
                           clip->events.begin());
  } else {
    rt_.time = SaturatingSum(rt_.time, step);
  }

  const std::vector<AnimatorTransition>& transitions = rt_.bound->transitions;
  const AnimatorTransition* taken = nullptr;
  for (const AnimatorTransition& t : transitions)
    if (t.from == AnimatorTransition::kAnyState && t.to != rt_.state && Holds(t)) {
      taken = &t;
      break;
    }
  if (!taken)
    for (const AnimatorTransition& t : transitions)
      if (t.from == rt_.state && Holds(t)) {
        taken = &t;
        break;
      }
  if (taken) Enter(taken->to);
  ApplyPose();
}

bool Animator::Holds(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const int v = rt_.values[size_t(c.parameter)];
    bool ok = false;
    switch (c.mode) {
      case AnimatorCondition::Mode::Equals: ok = v == c.threshold; break;
      case AnimatorCondition::Mode::NotEqual: ok = v != c.threshold; break;
      case AnimatorCondition::Mode::Greater: ok = v > c.threshold; break;
      case AnimatorCondition::Mode::Less: ok = v < c.threshold; break;
      case AnimatorCondition::Mode::True: ok = v != 0; break;
      case AnimatorCondition::Mode::False: ok = v == 0; break;
    }
    if (!ok) return false;
  }
  if (!t.hasExitTime) return true;
  const AnimationClip* clip = rt_.bound->states[size_t(rt_.state)].clip.get();
  // An exit time below one pass recurs in every pass of a loop; at or past one it is reached once.
  if (clip && clip->loop && clip->length > 0 && t.exitTime < 1) return rt_.time / clip->length >= t.exitTime;
  return normalizedTime() >= t.exitTime;
}

void Animator::ApplyPose() const {
  const AnimationClip* clip = rt_.bound->states[size_t(rt_.state)].clip.get();
  if (!clip) return;
  for (size_t i = 0; i < clip->tracks.size() && i < rt_.targets.size(); ++i) {
    Transform* tf = rt_.targets[i].Get();
    if (!tf) continue;
    const AnimationTrack& track = clip->tracks[i];
    if (track.property == AnimationTrack::Property::LocalPosition) {
      Vec3 p = tf->localPosition();
      for (int a = 0; a < 3; ++a)
        if (track.hasAxis[a]) Axis(p, a) = track.axis[a].Evaluate(rt_.time);
      tf->SetLocalPosition(p);
    } else {
      const bool all = track.hasAxis[0] && track.hasAxis[1] && track.hasAxis[2];
      Vec3 e = all ? Vec3{} : tf->localEulerAngles();
      for (int a = 0; a < 3; ++a)
        if (track.hasAxis[a]) Axis(e, a) = track.axis[a].Evaluate(rt_.time);
      tf->SetLocalRotation(Quat::Euler(e));
    }
  }
}

void Animator::OnEnable() { scene().Module<AnimatorModule>().Add(*this); }

void Animator::OnDisable() {
  if (auto* m = scene().FindModule<AnimatorModule>()) m->Remove(*this);
}

// ---------------------------------------------------------------- module

void AnimatorModule::Add(Animator& a) {
  if (a.rt_.moduleSlot >= 0) return;
  a.rt_.moduleSlot = int(slots_.size());
  slots_.push_back(&a);
  ++live_;
}

void AnimatorModule::Remove(Animator& a) {
  const int i = a.rt_.moduleSlot;
  if (i < 0) return;
  a.rt_.moduleSlot = -1;
  --live_;
  if (stepping_) {
    slots_[size_t(i)] = nullptr;  // compacted after the step
    return;
  }
  // Swap the last one into the hole (when the hole is not itself the last).
  Animator* last = slots_.back();
  slots_.pop_back();
  if (size_t(i) < slots_.size()) {
    slots_[size_t(i)] = last;
    last->rt_.moduleSlot = i;
  }
}

void AnimatorModule::PostUpdate(Scene&, float dt) {
  stepping_ = true;
  // Animators registered during the step (new objects) start next frame.
  const size_t n = slots_.size();
  for (size_t i = 0; i < n; ++i)
    if (Animator* a = slots_[i]) a->Advance(dt);
  stepping_ = false;
  size_t w = 0;
  for (size_t i = 0; i < slots_.size(); ++i)
    if (Animator* a = slots_[i]) {
      a->rt_.moduleSlot = int(w);
      slots_[w++] = a;
    }
  slots_.resize(w);
}

}  // namespace engine
