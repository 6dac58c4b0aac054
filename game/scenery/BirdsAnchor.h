#pragma once
// A flock of birds: the anchor that the birds hang from on their springs. The flock fades in and
// sits idle; when the runner enters the anchor's trigger it takes off once: every bird flies, the
// anchor is carried up and away with the birds in tow, and all of them are destroyed three
// seconds later. The anchor's own object carries a kinematic rigid body (the birds' springs end
// on it) and a trigger collider.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vec3.h"
#include "game/scenery/Bird.h"

namespace Dravent {

// The pending take-off callback of a flock.
using myDel = std::function<void()>;

class BirdsAnchor : public engine::BehaviourT<BirdsAnchor> {
 public:
  // Seconds from take-off until the anchor and its birds are destroyed.
  static constexpr float kLifetime = 3.0f;
  // Share of the way from a to b that the anchor flies per second.
  static constexpr float kFlightRate = 0.3f;

  engine::Handle<engine::GameObject> m_birdPrefab;  // template a missing bird is re-created from
  int m_hight = 20;                                  // height the anchor climbs at take-off
  float t = 0;                                       // progress of the flight from a to b
  float rand = 0;                                    // sideways and forward shift of b, -20 to 19
  engine::Vec3 a;                                    // start of the flight
  engine::Vec3 b;                                    // target of the flight
  myDel myEvent;                                     // the pending take-off; empty while idle
  bool active = false;                               // the flock can still be startled
  engine::Vec3 position;                             // the anchor's world position at the start
  std::vector<engine::Handle<Bird>> birds;           // the flock
  std::vector<engine::Vec3> birdsPoses;              // each bird's world position at the start

  // Frees the birds from the anchor's transform, records the places and builds the flock.
  void Start() override;
  // Puts every bird (re-created if it is gone) at its place on its spring, idle, fading in.
  void Init();
  // The runner startles an idle flock.
  void OnTriggerEnter(engine::Collider& other) override;
  // Carries the anchor along its flight once the flock has taken off.
  void Update() override;
  // Take-off: every bird flies, and the flock is destroyed kLifetime seconds later.
  void FlyAway();

 private:
  void Activate();
};

}  // namespace Dravent
