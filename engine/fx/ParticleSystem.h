#pragma once
// Particle effects: bursts and streams of short-lived points, simulated in world
// space (moving the emitter does not drag live particles along). The renderer
// draws them as camera-facing quads from particles().
#include <vector>

#include "engine/core/Scene.h"
#include "engine/math/Color.h"

namespace engine {

// One live particle, in world space.
struct Particle {
  Vec3 position;
  Vec3 velocity;
  float size = 0;
  float age = 0, lifetime = 0;  // seconds; the particle dies when age reaches lifetime
  Color color;
};

class ParticleSystem : public ComponentT<ParticleSystem> {
 public:
  // Where particles start and which way they fly.
  enum class Shape { Sphere, Cone };

  float duration = 1;          // seconds of one emission cycle
  bool loop = false;           // repeat the cycle (and its burst) until stopped
  int burstCount = 10;         // particles emitted at the start of each cycle
  float rateOverTime = 0;      // particles per second during the cycle
  float startLifetime = 1;     // seconds a particle lives
  float startSpeed = 5;        // units per second at emission
  float startSize = 0.2f;      // quad size in world units
  float gravityModifier = 0;   // multiple of the world's gravity pulling particles down
  Color startColor;            // colour of new particles; set before Play to tint an effect
  bool playOnAwake = true;     // play when the system becomes active and enabled
  Shape shape = Shape::Sphere; // random direction over a sphere, or in a cone about the object's up
  float coneAngle = 25;        // half-angle of the cone in degrees
  float shapeRadius = 0;       // particles start this far from the centre at most, along their direction
  int maxParticles = 1000;     // emission stops while this many are alive (at most kParticleCeiling)

  // Live particles one system may hold whatever maxParticles says, so that a
  // mistyped count cannot exhaust memory.
  static constexpr int kParticleCeiling = 100000;

  // Starts emitting from the start of a cycle (the burst leaves in this frame's
  // simulation step); does nothing while already playing or while inactive.
  void Play();
  // Stops emitting; live particles fly on until they die.
  void Stop();
  // Emitting, or (non-looping, after the last cycle) still showing particles; false after Stop.
  bool isPlaying() const { return rt_.playing; }
  // Number of live particles.
  int particleCount() const { return static_cast<int>(rt_.particles.size()); }
  // The live particles, for drawing.
  const std::vector<Particle>& particles() const { return rt_.particles; }

  // Advances the simulation by dt seconds; the particle module calls it once a frame.
  void Simulate(float dt);

  // Joins the scene's particle module, and plays when playOnAwake is set.
  void OnEnable() override;
  // Leaves the module and clears the particles: an effect switched off vanishes.
  void OnDisable() override;

 private:
  friend class ParticleModule;
  // Simulation state: belongs to this instance, so a copied effect starts empty.
  struct Runtime {
    Runtime() = default;
    Runtime(const Runtime&) {}
    Runtime& operator=(const Runtime&) { return *this; }
    std::vector<Particle> particles;
    bool playing = false;
    bool emitting = false;
    bool burstDue = false;
    bool played = false;  // has played since it became active
    float time = 0;       // seconds into the current cycle
    float rateDebt = 0;   // fraction of a particle owed by the rate
    int moduleSlot = -1;
  };

  void Emit(int count);

  Runtime rt_;
};

// Steps the scene's active particle systems after the per-frame steps.
class ParticleModule : public SceneModule {
 public:
  explicit ParticleModule(Scene&) {}
  // After the animators, whose events may start effects.
  int Order() const override { return 10; }
  // Simulates every registered system by the frame time.
  void PostUpdate(Scene&, float dt) override;
  // Registers a system that became active and enabled.
  void Add(ParticleSystem& p);
  // Unregisters it; safe while the module is stepping.
  void Remove(ParticleSystem& p);
  // Number of registered systems.
  size_t count() const { return live_; }
  // Calls f(const ParticleSystem&) for every registered system (drawing reads them this way).
  template <class F>
  void ForEach(F&& f) const {
    for (const ParticleSystem* p : slots_)
      if (p) f(*p);
  }

 private:
  std::vector<ParticleSystem*> slots_;  // null where a system left during a step
  size_t live_ = 0;
  bool stepping_ = false;
};

}  // namespace engine
