#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Random.h"

namespace engine {

namespace {

constexpr float kGravity = -9.81f;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Uniform direction over the unit sphere.
Vec3 SphereDirection() {
  const float z = Random::Range(-1.0f, 1.0f);
  const float phi = Random::Range(0.0f, 360.0f) * kDegToRad;
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

// Uniform direction within halfAngle degrees of +y.
Vec3 ConeDirection(float halfAngle) {
  const float cosMax = std::cos(std::clamp(halfAngle, 0.0f, 180.0f) * kDegToRad);
  const float y = Random::Range(cosMax, 1.0f);
  const float phi = Random::Range(0.0f, 360.0f) * kDegToRad;
  const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
  return {r * std::cos(phi), y, r * std::sin(phi)};
}

}  // namespace

void ParticleSystem::Play() {
  // An inactive effect is not simulated; it starts when it becomes active (playOnAwake).
  if (rt_.playing || !IsActiveAndEnabled()) return;
  rt_.playing = rt_.emitting = rt_.burstDue = rt_.played = true;
  rt_.time = 0;
  rt_.rateDebt = 0;
}

void ParticleSystem::Stop() {
  rt_.playing = rt_.emitting = rt_.burstDue = false;
}

void ParticleSystem::Emit(int count) {
  count = std::min(count, std::clamp(maxParticles, 0, kParticleCeiling) - particleCount());
  if (count <= 0) return;
  const Transform& tf = transform();
  const Vec3 origin = tf.position();
  const Quat rot = tf.rotation();
  for (int i = 0; i < count; ++i) {
    Vec3 dir = shape == Shape::Cone ? rot * ConeDirection(coneAngle) : SphereDirection();
    Particle p;
    p.position = origin + dir * (shapeRadius > 0 ? Random::Range(0.0f, shapeRadius) : 0.0f);
    p.velocity = dir * startSpeed;
    p.size = startSize;
    p.lifetime = startLifetime;
    p.color = startColor;
    rt_.particles.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  // Age and move the live particles first; those emitted below start fresh at the emitter.
  const float pull = kGravity * gravityModifier * dt;
  auto& ps = rt_.particles;
  for (size_t i = 0; i < ps.size();) {
    Particle& p = ps[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      p = ps.back();
      ps.pop_back();
      continue;
    }
    p.velocity.y += pull;
    p.position += p.velocity * dt;
    ++i;
  }

  if (rt_.emitting) {
    const float cycle = std::max(duration, 1e-4f);  // a zero duration would never end a cycle
    float remaining = dt;
    while (remaining > 0 && rt_.emitting) {
      if (rt_.burstDue) {
        Emit(burstCount);
        rt_.burstDue = false;
      }
      const float span = std::min(remaining, cycle - rt_.time);
      // Owed beyond the ceiling cannot be emitted (and would not fit an int): dropped.
      rt_.rateDebt = std::min(rt_.rateDebt + rateOverTime * span, static_cast<float>(kParticleCeiling));
      const int n = static_cast<int>(rt_.rateDebt);
      rt_.rateDebt -= static_cast<float>(n);
      Emit(n);
      rt_.time += span;
      remaining -= span;
      if (rt_.time >= cycle) {
        rt_.time = 0;
        if (loop) rt_.burstDue = true;
        else rt_.emitting = false;
      }
      // A step longer than a cycle emits only the cycle it is in; the rest is skipped.
      if (rt_.burstDue && remaining > cycle) remaining = std::fmod(remaining, cycle);
    }
  }

  if (rt_.playing && !rt_.emitting && ps.empty()) rt_.playing = false;

  // An effect left loose in the scene (a copy spawned at a point, or one detached
  // from an object that is gone) removes itself once it has played out.
  if (!loop && rt_.played && !rt_.playing && ps.empty() && !transform().parent()) scene().Destroy(&gameObject());
}

void ParticleSystem::OnEnable() {
  scene().Module<ParticleModule>().Add(*this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  // Switched off, the effect vanishes; switched on again it starts over.
  rt_.particles.clear();
  rt_.playing = rt_.emitting = rt_.burstDue = rt_.played = false;
  if (auto* m = scene().FindModule<ParticleModule>()) m->Remove(*this);
}

// ---------------------------------------------------------------- module

void ParticleModule::Add(ParticleSystem& p) {
  if (p.rt_.moduleSlot >= 0) return;
  p.rt_.moduleSlot = static_cast<int>(slots_.size());
  slots_.push_back(&p);
  ++live_;
}

void ParticleModule::Remove(ParticleSystem& p) {
  const int i = p.rt_.moduleSlot;
  if (i < 0) return;
  p.rt_.moduleSlot = -1;
  --live_;
  if (stepping_) {
    slots_[static_cast<size_t>(i)] = nullptr;  // compacted after the step
    return;
  }
  // Swap the last one into the hole (when the hole is not itself the last).
  ParticleSystem* last = slots_.back();
  slots_.pop_back();
  if (static_cast<size_t>(i) < slots_.size()) {
    slots_[static_cast<size_t>(i)] = last;
    last->rt_.moduleSlot = i;
  }
}

void ParticleModule::PostUpdate(Scene&, float dt) {
  stepping_ = true;
  const size_t n = slots_.size();
  for (size_t i = 0; i < n; ++i)
    if (ParticleSystem* p = slots_[i]) p->Simulate(dt);
  stepping_ = false;
  size_t w = 0;
  for (size_t i = 0; i < slots_.size(); ++i)
    if (ParticleSystem* p = slots_[i]) {
      p->rt_.moduleSlot = static_cast<int>(w);
      slots_[w++] = p;
    }
  slots_.resize(w);
}

}  // namespace engine
