#include "game/outcome/BonusGameFireSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/ecs/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/frame/GameData.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"
#include "game/player/Player.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerShields.h"
#include "game/player/Shield.h"
#include "game/screens/UIController.h"

namespace Dravent {

using engine::ecs::Inc;

namespace {

constexpr float kLineBackDelay = 0.8f;   // input and aim line return this long after a take
constexpr float kThrowImpulse = 150;  // along the course, divided by the shield's mass
constexpr float kMinMass = 1e-4f;       // the physics reads a lighter body as this heavy

template <class T>
void Schedule(engine::ecs::World& world, float delay) {
  Timer<T>& timer = world.GetPool<Timer<T>>().Add(world.NewEntity());
  timer.delay = delay;
  timer.component = T{};
}

template <class T>
bool DeleteAll(engine::ecs::World& world) {
  bool any = false;
  for (int e : world.Filter<Inc<T>>()) {
    world.DelEntity(e);
    any = true;
  }
  return any;
}

// The shield at `index` among those the bonus game began with, or null past them. Shields lost
// on the way before the finish are not counted, so the count of shields not yet thrown indexes
// the ones still there.
Shield* ShieldAt(const Player& player, int index) { return player.playerShields->Remaining(index); }

void Throw(Shield& s) {
  s.transform().SetParent(nullptr, true);
  s.transform().SetRotation(engine::Quat::LookRotation(engine::Vec3::Up(), engine::Vec3::Up()));
  engine::Rigidbody& rb = *s.rb;
  rb.SetKinematic(false);
  rb.SetUseGravity(false);
  s.col->SetEnabled(false);
  s.mCol->SetEnabled(true);
  // The push is the whole of the throw's velocity. While carried, the body was kinematic and
  // the physics tracked the hand's swing as its velocity; an impulse on top of that would send
  // the shield off crooked, up to a target's width sideways over the bonus area.
  rb.SetVelocity(engine::Vec3::Forward() * (kThrowImpulse / std::max(rb.mass.value(), kMinMass)));
  rb.SetAngularVelocity(engine::Vec3::Zero());
  s.gameObject().SetLayer(PhysicsLayers::thrownShield);
  // The second child is what only a carried shield shows.
  if (s.transform().childCount() > 1) s.transform().GetChild(1)->gameObject().SetActive(false);
}

}  // namespace

void BonusGameFireSystem::Run(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  GameData& data = Shared(systems);
  auto& bonuses = world.GetPool<BonusGameData>();
  PlayerController& input = *data.ui->input;

  for (int b : world.Filter<Inc<BonusGameData, FireTag>>()) {
    BonusGameData& bonus = bonuses.Get(b);
    Player& player = *data.scene->player;
    engine::Animator& animator = *player.animator;
    // Arming: only the first frame of the fire phase still finds a ready mark for every shield
    // that flew (none is taken before it). Without any shield there is nothing to arm.
    const int ready = world.Filter<Inc<ReadyTag>>().GetEntitiesCount();
    if (ready > 0 && ready == bonus.shieldsCount) {
      input.SetEnabled(true);
      DeleteAll<ReadyTag>(world);
    }

    // Tap: any number of presses this frame make at most one throw; presses during a throw, or
    // with nothing left to throw, are used up without effect.
    if (DeleteAll<RotateShieldsData>(world) && bonus.shieldsCount >= 1 && !animator.GetBool(AnimParams::drop)) {
      animator.SetBool(AnimParams::drop, true);
      data.ui->miniGameMenu->Show(false, 0);
    }

    // Take: the throw's first event puts the next shield into the hand.
    for (int e : world.Filter<Inc<ChargeTag>>()) {
      world.DelEntity(e);
      input.gameObject().SetActive(false);
      player.HideLine();
      // A stray event after the last take has nothing left to take.
      if (bonus.shieldsCount < 1) continue;
      bonus.shieldsCount -= 1;
      // Only a shield still waiting in its place is taken, never one already thrown.
      Shield* s = ShieldAt(player, bonus.shieldsCount);
      if (s && s->rb && s->rb->isKinematic) s->transform().SetParent(player.handToTake.Get(), true);
      if (bonus.shieldsCount < 1) {
        Schedule<FinalAnimTag>(world, kBonusFinalAnimDelay);
        input.gameObject().SetActive(false);
      } else {
        Schedule<LineTag>(world, kLineBackDelay);
      }
    }

    // Throw: the second event lets the shield in the hand go. Only a shield that is still in the
    // hand is thrown: a release without a take before it must not throw a shield from its holder,
    // or one already flying, again. The throw is over either way, so the next tap is accepted;
    // were "Drop" left set after a shield that vanished from the hand, no tap would ever be
    // taken again and the level could not be finished.
    for (int e : world.Filter<Inc<DropTag>>()) {
      world.DelEntity(e);
      animator.SetBool(AnimParams::drop, false);
      Shield* s = ShieldAt(player, bonus.shieldsCount);
      if (!s || !player.handToTake || s->transform().parent() != player.handToTake.Get()) continue;
      Throw(*s);
      RunStats::Current().shieldsThrown += 1;
      Services::sound.Play(SoundId::Throw);
    }

    // Line back: input and the aim line return, in the colour of the shield the next tap throws.
    for (int e : world.Filter<Inc<LineTag>>()) {
      world.DelEntity(e);
      if (bonus.shieldsCount <= 0) continue;
      input.gameObject().SetActive(true);
      if (Shield* next = ShieldAt(player, bonus.shieldsCount - 1)) player.ShowLine(next->color->color);
    }
  }
}

}  // namespace Dravent
