#include "game/walls/KinematicSwitcherSmall.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "game/frame/Constants.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"
#include "game/player/Shield.h"
#include "game/walls/WallPiece.h"

namespace Dravent {

namespace {
constexpr float kTextLife = 1;  // seconds the points text is shown
}  // namespace

void KinematicSwitcherSmall::OnTriggerEnter(engine::Collider& other) {
  if (!active) return;
  active = false;
  engine::GameObject& touched = other.gameObject();
  if (!touched.CompareTag(SceneTags::shield)) return;

  for (auto& piece : rbs)
    if (piece) piece->DestroyPiece();

  // Something tagged "Shield" without a Shield (a thrown one's debris, a stray prop) has no
  // colour to show; the burst then keeps its own.
  if (fx) {
    fx->transform().SetPosition(touched.transform().position());
    if (const Shield* shield = touched.GetComponent<Shield>(); shield && shield->color)
      fx->startColor = shield->color->color;
    fx->gameObject().SetActive(true);
    fx->Play();
  }

  // The text is carried off by an object of its own, so that it outlives the obstacle by its
  // one second and then goes with that object.
  engine::GameObject& holder = *scene().CreateGameObject(gameObject().name + " Points");
  holder.transform().SetPosition(transform().position());
  holder.transform().SetLocalScale(transform().localScale());
  if (text) {
    text->transform().SetParent(&holder.transform(), true);
    text->gameObject().SetActive(true);
    text->Play(AnimParams::fade);
  }

  Services::AddPoints(points);
  // Only a thrown shield reaches a bonus target; a shield on the ring takes a toll on the road.
  if (touched.layer() == PhysicsLayers::thrownShield) {
    RunStats::Current().bonusPoints += points;
    Services::sound.Play(SoundId::BonusTarget);
  }
  scene().Destroy(&holder, kTextLife);
  scene().Destroy(&touched);
  scene().Destroy(&gameObject());
}

}  // namespace Dravent
