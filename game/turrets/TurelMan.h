#pragma once
// The man at a turret: an animated rag-doll figure that bullets of his turret's colour can shoot
// down. He takes as many counted hits as his turret needs to break; the last one makes him go limp
// and fly up along the bullet's path, adds his points and switches his turret off for good. The
// turret itself is not broken by this: its own pieces still count their hits.
// What of him the physics carries: standing far down the course, nothing of his bones (his trigger
// stays): he only plays his animation, which nothing loose can reach there; within kJoinDistance
// of the camera his bones join as kinematic bodies, which push debris away, and fall from there;
// passed standing, he leaves again.
// Once the camera has passed his fallen body, it is put to rest for good: a ragdoll held by its
// joints seldom falls asleep by itself, and out of the picture nothing of it needs simulating.
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Animator;
class Collider;
class ParticleSystem;
class Rigidbody;
}  // namespace engine

namespace Dravent {

class SpineRotate;
class Turel;

class TurelMan : public engine::BehaviourT<TurelMan> {
 public:
  std::vector<engine::Handle<engine::Rigidbody>> bones;  // kinematic while he stands; [7] takes the throw
  engine::Handle<Turel> _turel;                          // the turret he mans
  engine::Handle<engine::Animator> _animator;            // switched off when he falls
  engine::Handle<engine::ParticleSystem> _fx;            // played on every counted hit
  engine::Handle<SpineRotate> spineRot;                  // switched off when he falls
  int points = 15;        // added to the score when he falls
  bool isActive = true;   // standing; false once he has fallen
  int pointsToBreak = 0;  // counted hits still needed, taken from the turret at start

  // Camera distance within which a standing man's bones are in the physics world.
  static constexpr float kJoinDistance = 60;

  // Takes the turret's hit count and tints the hit effect in the turret's colour; his bones leave
  // the physics world until the camera comes near.
  void Start() override;
  // A bullet of the turret's colour counts one hit; the last one fells him.
  void OnTriggerEnter(engine::Collider& other) override;
  // Standing: his bones join the physics world once the main camera is within kJoinDistance, and
  // leave it for good once it has passed them all.
  // Fallen, and every bone behind the main camera: the bones' bodies are switched off, so that
  // they lie where they are (their colliders stay, as static solids) and cost the physics nothing.
  void LateUpdate() override;

  // Whether his bones' bodies and colliders are in the physics world.
  bool bonesInWorld() const { return _bonesIn; }
  // Whether his fallen body has been put to rest.
  bool resting() const { return _resting; }

 private:
  // Physics steps run before start steps in a frame: a bullet arriving before Start would meet a
  // count of 0 and fell him with one hit.
  bool _started = false;
  bool _bonesIn = true;
  bool _passedStanding = false;
  bool _resting = false;
  // Switches the bones' bodies and colliders on or off.
  void BonesInWorld(bool in);
};

}  // namespace Dravent
