#include "game/outcome/BonusGameStartSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/ecs/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "game/frame/GameData.h"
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

void StartBonus(engine::ecs::World& world, GameData& data, const BonusGameData& bonus) {
  Player& player = *data.scene->player;
  // Without the aim entity drags no longer turn the ring.
  for (int e : world.Filter<Inc<InputInfoData>>()) world.DelEntity(e);
  for (int e : world.Filter<Inc<RunTag>>()) world.DelEntity(e);
  player.animator->speed /= kFinishAnimBoost;
  player.animator->SetInteger(AnimParams::run, 0);
  // The runner's trigger is off for the rest of the level: nothing can hurt it any more.
  if (auto* capsule = player.gameObject().GetComponent<engine::CapsuleCollider>()) capsule->SetEnabled(false);
  data.ui->miniGameMenu->Show(true, 0.5f);

  const auto& shields = player.playerShields->_shields;
  auto& moves = world.GetPool<MoveShieldData>();
  for (int k = 0; k < bonus.shieldsCount && k < static_cast<int>(shields.size()); ++k) {
    MoveShieldData& m = moves.Add(world.NewEntity());
    m.t = 1 + kStagger * static_cast<float>(k);
    m.animCurve = data.config->shieldMoveCurve;
    // A shield that is gone, or a holder that the bonus area lacks, leaves an empty handle: that
    // flight ends at once, so the count of ready shields still comes out right.
    if (const Shield* s = shields[static_cast<size_t>(k)].Get()) {
      m.shieldTransform = &s->transform();
      m.currentShieldPoses = s->transform().position();
      m.currentShieldAngles = s->transform().rotation();
    }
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
    const BonusGameData& bonus = bonuses.Get(b);
    Player& player = *data.scene->player;
    const auto& shields = player.playerShields->_shields;

    // Only while the run lasts: this is what makes the start happen once.
    if (world.Filter<Inc<RunTag>>().GetEntitiesCount() > 0) StartBonus(world, data, bonus);

    for (int e : world.Filter<Inc<MoveShieldData>>()) {
      MoveShieldData& m = moves.Get(e);
      if (m.t >= 1) {
        m.t -= kFlightRate * dt;  // still waiting on the ring
      } else if (m.t <= 0 || !m.shieldTransform || !m.newShieldPos) {
        // Arrived: it stays where its last step put it, now held by its place.
        const Shield* first = bonus.shieldsCount > 0 ? shields[static_cast<size_t>(bonus.shieldsCount - 1)].Get() : nullptr;
        if (first) player.ShowLine(first->color->color);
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

    if (world.Filter<Inc<ReadyTag>>().GetEntitiesCount() == static_cast<int>(shields.size())) {
      world.GetPool<FireTag>().Add(b);
      data.ui->input->gameObject().SetActive(true);
      // A finger already down must not count as the first throw.
      for (int e : world.Filter<Inc<RotateShieldsData>>()) world.DelEntity(e);
    }
  }
}

}  // namespace Dravent
