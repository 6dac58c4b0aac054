#pragma once
// The records and tags that live on entities. Systems never call each other: they talk through
// these. A record is plain data with defaults; references in it point at scene-owned things and
// turn empty when their object is destroyed, so a holder tests them where the object may be gone.
//
// Every kind except TurelData and RunTag derives from iData, the marker that a Timer's payload
// must carry. Tags are empty records: their presence is the whole message.
#include <optional>
#include <type_traits>

#include "engine/core/GameObject.h"
#include "engine/math/Curve.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"
#include "game/frame/BulletColor.h"

namespace engine {
class Renderer;
class Rigidbody;
class Collider;
class ParticleSystem;
}  // namespace engine

namespace Dravent {

class Shield;              // game/player
class Bullet;              // game/turrets
class LinePointsPosition;  // game/turrets

template <class T>
using Ref = engine::Handle<T>;

// Marker of every component kind that may be scheduled by a Timer.
struct iData {};

// ---- Input -------------------------------------------------------------------------------

// The invisible aim object that follows the finger; one entity per scene.
struct InputInfoData : iData {
  Ref<engine::Transform> input;
};

// A press: the aim object's world position when the finger went down.
struct RotateShieldsData : iData {
  engine::Vec3 startPoint;
};

// One frame of a drag: x and y are the aim's displacement since the press; z is never read.
struct InputData : iData {
  engine::Vec3 rotationInput;
};

// ---- Bonus game ---------------------------------------------------------------------------

// One shield flying to its bonus-game holder.
struct MoveShieldData : iData {
  float t = 0;                       // counts down from 1 + 0.2 * index; clamped to 0..1 it is the blend
  engine::AnimationCurve animCurve;  // height added along the flight, evaluated at t (a copy: records own no asset)
  Ref<engine::Transform> shieldTransform;
  engine::Vec3 currentShieldPoses;   // where the flight began
  engine::Quat currentShieldAngles;  // rotation when the flight began
  Ref<engine::Transform> newShieldPos;
};

struct BonusGameData : iData {
  int shieldsCount = 0;              // shields still to throw
  Ref<engine::Transform> shieldPoses;  // parent of the holders; child i holds shield i
  bool isRun = false;
};

// ---- Turrets ------------------------------------------------------------------------------

// A burst in progress on a turret entity.
struct FireData : iData {
  float delay = 0;    // seconds to the next shot
  int fireCount = 0;  // shots still to come
};

struct ActiveLinePool : iData {
  Ref<engine::Transform> shield;  // not read
  Ref<LinePointsPosition> line;
  Ref<engine::Transform> turel;   // the muzzle
  int colorId = 0;
  engine::Vec3 offset;            // not read
};

// A bullet that entered a shield's trigger, handled at the next physics step.
struct HitData : iData {
  Ref<Shield> shield;
  Ref<Bullet> bullet;
};

// What a turret is set to in its scene and fires by. The Turel behaviour holds these as they are
// set in its scene (its registration names them), and its entity's TurelData shares the same
// struct, so that a new setting is written once, where it is declared and where it is registered.
struct TurelSettings {
  int fireSeria = 10;        // reloads per burst: a burst fires fireSeria + 1 bullets
  float firePouse = 1;       // added to the burst's length to make the pause between bursts
  float _shootDelay = 0.1f;  // seconds between the shots of a burst
  int _shootSpeed = 10;      // launch impulse
  Ref<engine::Transform> _tower;        // turns to aim
  Ref<engine::Transform> _bulletStart;  // muzzle; the aim is measured from here
  Ref<engine::GameObject> _ammo;        // bullet template (carries a Bullet)
  engine::Vec3 _offSet{0, 0, 2};        // lead added to the runner's position
  float _distToPlayer = 5;              // firing range, against the aim vector's length
  BulletColorRef _color;
  Ref<engine::ParticleSystem> _shootFX;  // muzzle effect, kept playing during a burst
  Ref<LinePointsPosition> _line;         // the aim helper line
};

// The turret itself: its settings and its id. Not an iData: it is never scheduled.
struct TurelData : TurelSettings {
  int id = 0;
};

// ---- Walls --------------------------------------------------------------------------------

struct WallPieceData : iData {
  float triggerTime = 0;  // not read
  float delay = 0;        // physics seconds a loose piece waits before fading on its own
  float t = 0;            // remaining fade, from 1 down to 0
  Ref<engine::Renderer> renderer;
  Ref<engine::Rigidbody> rigidbody;
  Ref<engine::Collider> collider;
  Ref<engine::GameObject> expCenter;
  bool startVelocity = false;
};

// ---- Camera and scaling -------------------------------------------------------------------

struct CameraTargetData : iData {
  Ref<engine::Transform> transform;
  float smoothness = 0;
};

struct LerpScaleData : iData {
  Ref<engine::Transform> transform;
  engine::Vec3 scaleA;
  engine::Vec3 scaleB;
  float time = 0;  // counts down to 0
  float _t = 0;    // the duration when the scaling started

  // Captures the duration.
  void Init() { _t = time; }
  // 1 at the start, falling to 0. A zero duration reads as finished rather than as NaN.
  float GetTime() const { return _t > 0 ? time / _t : 0.0f; }
};

// ---- Destruction --------------------------------------------------------------------------

struct DestroyData : iData {
  Ref<engine::GameObject> go;
  int entity = 0;  // informational, not read
};

// ---- Tags ---------------------------------------------------------------------------------

struct ActiveTag : iData {};
struct ChargeTag : iData {};
struct DropTag : iData {};
struct ExplosionTag : iData {};
struct FinalAnimTag : iData {};
struct FireTag : iData {};
struct GameOverTag : iData {};
struct LineTag : iData {};
struct LooseMenuTag : iData {};
struct PlayMenuTag : iData {};
struct ReadyTag : iData {};
struct RunTag {};  // not an iData: never scheduled
struct WinMenuTag : iData {};

// ---- Timers -------------------------------------------------------------------------------

// Adds a copy of `component` to its entity once `delay` has run out. Without a payload the timer
// is only a marker, removed after the delay.
template <class T>
struct Timer : iData {
  static_assert(std::is_base_of_v<iData, T>, "a Timer's payload must be an iData kind");
  float delay = 0;
  std::optional<T> component;
};

}  // namespace Dravent
