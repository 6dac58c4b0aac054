#include "game/outcome/BonusGameStartSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/ecs/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "game/frame/GameData.h"
#include "game/outcome/BonusGameFireSystem.h"
#include "game/player/Player.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerShields.h"
#include "game/player/Shield.h"
#include "game/screens/UIController.h"

namespace Dravent {

using engine::ecs::Exc;
using engine::ecs::Inc;

namespace {

// The finish line sped the animation up by this much; the bonus game gives it back.
constexpr float kFinishAnimBoost = 1.5f;
// Each shield waits 0.1 s longer than the one before (its t starts 0.2 higher, falling at 2 / s),
// then flies for 0.5 s.
constexpr float kStagger = 0.2f;
constexpr float kFlightRate = 2.0f;

void StartBonus(engine::ecs::World& world, GameData& data, int bonusEntity, BonusGameData& bonus) {
  Player& player = *data.scene->player;
  // Without the aim entity drags no longer turn the ring.
  for (int e : world.Filter<Inc<InputInfoData>>()) world.DelEntity(e);
  for (int e : world.Filter<Inc<RunTag>>()) world.DelEntity(e);
  player.animator->speed /= kFinishAnimBoost;
  player.animator->SetInteger(AnimParams::run, 0);
  // The runner's trigger is off for the rest of the level: nothing can hurt it any more.
  if (auto* capsule = player.gameObject().GetComponent<engine::CapsuleCollider>()) capsule->SetEnabled(false);
  data.ui->miniGameMenu->Show(true, 0.5f);

  // Only the shields still on the ring fly, in ring order, to the first places of the bonus
  // area, so that no place stays empty and no tap is spent on a shield that is gone. The count
  // is taken again here: the ring may have lost one since the finish zone counted it.
  const PlayerShields& ring = *player.playerShields;
  bonus.shieldsCount = ring.RemainingCount();
  if (bonus.shieldsCount == 0) {
    // The runner came through without a shield: nothing to throw, and the level is still won,
    // so the final animation follows as it would after the last take.
    world.GetPool<FireTag>().Add(bonusEntity);
    Timer<FinalAnimTag>& timer = world.GetPool<Timer<FinalAnimTag>>().Add(world.NewEntity());
    timer.delay = kBonusFinalAnimDelay;
    timer.component = FinalAnimTag{};
    return;
  }
  auto& moves = world.GetPool<MoveShieldData>();
  for (int k = 0; k < bonus.shieldsCount; ++k) {
    MoveShieldData& m = moves.Add(world.NewEntity());
    m.t = 1 + kStagger * static_cast<float>(k);
    m.animCurve = data.config->shieldMoveCurve;
    const Shield& s = *ring.Remaining(k);
    m.shieldTransform = &s.transform();
    m.currentShieldPoses = s.transform().position();
    m.currentShieldAngles = s.transform().rotation();
    // A holder that the bonus area lacks leaves an empty handle: that flight ends at once, so
    // the count of ready shields still comes out right.
    if (bonus.shieldPoses && k < bonus.shieldPoses->childCount()) m.newShieldPos = bonus.shieldPoses->GetChild(k);
  }
}

}  // namespace

void BonusGameStartSystem::Run(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  GameData& data = Shared(systems);
  auto& bonuses = world.GetPool<BonusGameData>();
  auto& moves = world.GetPool<MoveShieldData>();
  const float dt = engine::Time::deltaTime;

  for (int b : world.Filter<Inc<BonusGameData>, Exc<FireTag>>()) {
    BonusGameData& bonus = bonuses.Get(b);
    Player& player = *data.scene->player;
    const PlayerShields& ring = *player.playerShields;

    // Only while the run lasts: this is what makes the start happen once.
    if (world.Filter<Inc<RunTag>>().GetEntitiesCount() > 0) StartBonus(world, data, b, bonus);

    for (int e : world.Filter<Inc<MoveShieldData>>()) {
      MoveShieldData& m = moves.Get(e);
      if (m.t >= 1) {
        m.t -= kFlightRate * dt;  // still waiting on the ring
      } else if (m.t <= 0 || !m.shieldTransform || !m.newShieldPos) {
        // Arrived: it stays where its last step put it, now held by its place.
        if (const Shield* first = ring.Remaining(bonus.shieldsCount - 1)) player.ShowLine(first->color->color);
        if (m.shieldTransform && m.newShieldPos) m.shieldTransform->SetParent(m.newShieldPos.Get(), true);
        moves.Del(e);
        world.GetPool<ReadyTag>().Add(world.NewEntity());
      } else {
        const engine::Vec3 to = m.newShieldPos->position();
        const float c = engine::Clamp01(m.t);
        const engine::Vec3 lift{0, m.animCurve.Evaluate(m.t), 0};
        m.shieldTransform->SetPosition(to + (m.currentShieldPoses - to) * c + lift);
        m.shieldTransform->SetRotation(engine::Lerp(m.newShieldPos->rotation(), m.currentShieldAngles, m.t));
        m.t -= kFlightRate * dt;
      }
    }

    // Every shield that flew has its ready mark (a full ring: one per shield of the ring). A
    // bonus game without shields never gets here: it ends where it starts, or, if the run ended
    // before it could start, not at all, as the level is lost.
    if (bonus.shieldsCount > 0 && world.Filter<Inc<ReadyTag>>().GetEntitiesCount() == bonus.shieldsCount) {
      world.GetPool<FireTag>().Add(b);
      // A finger already down must not count as the first throw.
      for (int e : world.Filter<Inc<RotateShieldsData>>()) world.DelEntity(e);
      data.ui->input->gameObject().SetActive(true);
    }
  }
}

}  // namespace Dravent
