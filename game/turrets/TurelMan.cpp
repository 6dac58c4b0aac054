#include "game/turrets/TurelMan.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/frame/Constants.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"
#include "game/player/SpineRotate.h"
#include "game/screens/PlayMenu.h"
#include "game/turrets/Bullet.h"
#include "game/turrets/Turel.h"

namespace Dravent {

namespace {
constexpr size_t kThrownBone = 7;
const engine::Vec3 kThrowUp{0, 20, 0};
constexpr float kBehindCamera = 1;  // how far behind the camera's plane a bone is out of every view, with its size
}  // namespace

void TurelMan::Start() {
  _started = true;
  // The turret may be gone if the scene removed it before he started; he then needs one hit.
  if (!_turel) return;
  pointsToBreak = _turel->_pointsToBrake;
  if (_fx && _turel->_color) _fx->startColor = _turel->_color->color;
  BonesInWorld(false);
}

void TurelMan::BonesInWorld(bool in) {
  _bonesIn = in;
  for (auto& bone : bones) {
    if (!bone) continue;
    bone->SetEnabled(in);
    if (auto* collider = bone->gameObject().GetComponent<engine::Collider>()) collider->SetEnabled(in);
  }
}

void TurelMan::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& go = other.gameObject();
  if (!_started || !isActive || !go.CompareTag(Constants::Tags::bullet)) return;
  const Bullet* bullet = go.GetComponent<Bullet>();
  if (!bullet || !_turel || !_turel->_color || bullet->colorId != _turel->_color->id) return;

  if (_fx) _fx->Play();
  pointsToBreak -= 1;
  if (pointsToBreak > 0) return;

  isActive = false;
  Services::AddPoints(points);
  ShowEarnedPoints(scene(), transform().position(), points);
  RunStats::Current().menFelled += 1;
  _turel->Disactivate();
  // Left on, the animation and the spine's aim would keep posing bodies that now fall freely.
  if (_animator) _animator->SetEnabled(false);
  if (spineRot) spineRot->SetEnabled(false);
  if (!_bonesIn) BonesInWorld(true);  // felled from afar: he falls as one near would
  for (auto& bone : bones) {
    if (!bone) continue;
    bone->SetKinematic(false);
    bone->SetUseGravity(true);
  }
  const engine::Rigidbody* body = other.attachedRigidbody();
  const engine::Vec3 along = body ? body->velocity() : engine::Vec3{};
  if (bones.size() > kThrownBone && bones[kThrownBone]) bones[kThrownBone]->SetVelocity(along + kThrowUp);
  // Only the collider goes: the bullet flies on, touching nothing, until its shield timer ends.
  scene().Destroy(&other);
}

void TurelMan::LateUpdate() {
  if (_resting) return;
  const engine::Camera* camera = engine::Camera::main(scene());
  if (!camera) return;
  const engine::Vec3 eye = camera->transform().position(), forward = camera->transform().forward();
  const auto passed = [&] {
    for (const auto& bone : bones)
      if (bone && engine::Dot(bone->position() - eye, forward) > -kBehindCamera) return false;
    return true;
  };
  if (isActive) {
    // Passed standing, he leaves for good; a bullet still in the air may yet fell him.
    if (_passedStanding) return;
    if (passed()) {
      _passedStanding = true;
      if (_bonesIn) BonesInWorld(false);
    } else if (!_bonesIn && engine::Distance(transform().position(), eye) < kJoinDistance) {
      BonesInWorld(true);
    }
    return;
  }
  if (!passed()) return;
  _resting = true;
  for (const auto& bone : bones)
    if (bone) bone->SetEnabled(false);
}

}  // namespace Dravent
