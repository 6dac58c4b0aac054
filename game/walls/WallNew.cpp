#include "game/walls/WallNew.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/frame/Constants.h"
#include "game/frame/Breaking.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"
#include "game/turrets/Bullet.h"
#include "game/walls/WallPieceNew.h"

namespace Dravent {

void WallNew::OnCollisionEnter(const engine::Collision& collision) {
  // Several bullets can arrive in the step that breaks the wall; once this behaviour is
  // removed the rest count for nothing.
  if (IsDestroyed() || !collision.gameObject || !collision.gameObject->CompareTag(Constants::Tags::bullet)) return;
  if (Bullet* bullet = collision.gameObject->GetComponent<Bullet>()) bullet->Delete();
  Services::sound.Play(SoundId::PieceBreak);
  DistructionProgress();
}

void WallNew::DistructionProgress() {
  _counter += 1;
  if (_counter % 2 == 0) _pointsToBrake += 1;
  const int last = static_cast<int>(models.size()) - 1;
  if (_pointsToBrake < last) {
    ChangeModel();
    return;
  }

  AwardBreak(*this, points, RunStats::Current().wallsBroken, SoundId::WallBroken);
  ChangeModel();
  if (auto* collider = gameObject().GetComponent<engine::Collider>()) scene().Destroy(collider);
  scene().Destroy(this);
}

void WallNew::ChangeModel() {
  for (size_t i = 0; i < models.size(); ++i)
    if (models[i]) models[i]->SetActive(static_cast<int>(i) == _pointsToBrake);
  Explode();
}

void WallNew::Explode() {
  // The world arrives at start-up; a hit before that has nowhere to hand the debris to.
  if (!_world) return;
  for (auto& piece : _ruins)
    if (piece && piece->gameObject().activeInHierarchy()) piece->Init(*_world);
}

}  // namespace Dravent
