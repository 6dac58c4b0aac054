#pragma once
// A turret: keeps its tower on the runner and fires bursts of bullets of its colour while the
// runner is in range (TurelSystem does the aiming and firing through the turret's entity). It is
// built of breakable pieces; the last counted hit breaks it, adds its points and blows the pieces
// away. The runner passing through its trigger switches it off for good.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ecs/World.h"
#include "engine/math/Vec3.h"
#include "game/frame/BulletColor.h"
#include "game/frame/Components.h"

namespace engine {
class Renderer;
class ParticleSystem;
class Collider;
}  // namespace engine

namespace Dravent {

class BulletCatcher;
class LinePointsPosition;
class WallPiece;

// The settings the firing loop reads (TurelSettings) are a base, so that the scene sets them on
// the turret and Init hands them to its entity in one piece.
class Turel : public engine::BehaviourT<Turel>, public TurelSettings {
 public:
  int _pointsToBrake = 3;   // counted hits still needed to break it
  int points = 15;          // added to the score when it breaks
  engine::Handle<BulletCatcher> _catcher;
  std::vector<engine::Handle<engine::Renderer>> _colorRenderers;  // painted in the colour at start
  std::vector<engine::Handle<WallPiece>> _ruins;                  // the pieces it is built of
  // Unit boxes (front plates) whose -z face, the one towards the oncoming runner, carries the
  // colour's symbol.
  std::vector<engine::Handle<engine::Transform>> _symbolPlaces;
  bool isCount = false;  // hits count from Init until the turret breaks
  int _entity = 0;
  engine::ecs::World* _world = nullptr;

  // Wires the turret: its catcher gets the id, its parts the colour (and its symbol places the
  // colour's symbol), its pieces this turret's DistructionProgress, its entity TurelData and
  // ActiveTag.
  void Init(engine::ecs::World& world, int id);
  // One counted hit on a piece; the last one breaks the turret (once).
  void DistructionProgress();
  // Switches the turret off for good: its aim line goes, and it stops aiming and firing.
  void Disactivate();

  // The runner passing through switches the turret off.
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  // _entity with its generation: game over deletes turret entities, and a later entity may
  // take the same id.
  engine::ecs::PackedEntity _kept;
};

}  // namespace Dravent
