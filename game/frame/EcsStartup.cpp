#include "game/frame/EcsStartup.h"

#include "engine/core/GameObject.h"
#include "game/frame/DestroySystem.h"
#include "game/frame/GameLoadSystem.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"
#include "game/frame/TimerSystem.h"
#include "game/outcome/BonusGameFireSystem.h"
#include "game/outcome/BonusGameStartSystem.h"
#include "game/outcome/FinalAnimSystem.h"
#include "game/outcome/GameOverSystem.h"
#include "game/player/PlayerInputSystem.h"
#include "game/player/PlayerMoveSystem.h"
#include "game/player/ShieldsSystem.h"
#include "game/scenery/CameraSystem.h"
#include "game/scenery/LerpScaleSystem.h"
#include "game/screens/UIInitSystem.h"
#include "game/screens/UISystem.h"
#include "game/turrets/HelperLineSystem.h"
#include "game/turrets/ShieldHitSystem.h"
#include "game/turrets/TurelSystem.h"
#include "game/walls/WallsBreakingSystem.h"

namespace Dravent {

using engine::ecs::Systems;

template <class S>
static std::unique_ptr<engine::ecs::ISystem> Make() {
  return std::make_unique<S>();
}

EcsStartup::~EcsStartup() { Teardown(); }

void EcsStartup::Start() {
  RunStats::Reset();
  Services::sound.Reset();
  ecsWorld = std::make_unique<engine::ecs::World>();

  gameData_ = std::make_unique<GameData>();
  gameData_->config = m_config;
  gameData_->cam = _camera;
  gameData_->ui = _ui;
  gameData_->scene = _scene;
  gameData_->analytics = _analytics;

  // The screens may be inactive in the scene; activating them now gives every panel its
  // creation step before a system touches it.
  gameData_->ui->gameObject().SetActive(true);

  initSystems = std::make_unique<Systems>(*ecsWorld, gameData_.get());
  initSystems->Add(Make<UIInitSystem>()).Add(Make<GameLoadSystem>());

  updateSystems = std::make_unique<Systems>(*ecsWorld, gameData_.get());
  updateSystems->Add(Make<PlayerInputSystem>())
      .Add(Make<ShieldsSystem>())
      .Add(Make<PlayerMoveSystem>())
      .Add(Make<CameraSystem>())
      .Add(Make<BonusGameStartSystem>())
      .Add(Make<BonusGameFireSystem>())
      .Add(Make<TimerSystem<FireData>>())
      .Add(Make<TimerSystem<DestroyData>>())
      .Add(Make<TimerSystem<WinMenuTag>>())
      .Add(Make<TimerSystem<LooseMenuTag>>())
      .Add(Make<TimerSystem<FinalAnimTag>>())
      .Add(Make<TimerSystem<BonusGameData>>())
      .Add(Make<TimerSystem<LineTag>>())
      .Add(Make<LerpScaleSystem>())
      .Add(Make<UISystem>())
      .Add(Make<DestroySystem>());

  // Late group, in order: TurelSystem, HelperLineSystem, FinalAnimSystem, GameOverSystem.
  // Turrets aim here, after the runner has moved in the update group.
  lateUpdateSystems = std::make_unique<Systems>(*ecsWorld, gameData_.get());
  lateUpdateSystems->Add(Make<TurelSystem>())
      .Add(Make<HelperLineSystem>())
      .Add(Make<FinalAnimSystem>())
      // Last, so that it sees a death from anywhere earlier in the frame.
      .Add(Make<GameOverSystem>());

  // Fixed group, in order: ShieldHitSystem, WallsBreakingSystem. They consume what the contact
  // callbacks of the previous physics step recorded.
  fixedUpdateSystems = std::make_unique<Systems>(*ecsWorld, gameData_.get());
  fixedUpdateSystems->Add(Make<ShieldHitSystem>()).Add(Make<WallsBreakingSystem>());

  // The camera system's Init (in the update group) sees a fully wired scene.
  initSystems->Init();
  updateSystems->Init();
  lateUpdateSystems->Init();
  fixedUpdateSystems->Init();
  // The screens' start-up has read the stored points in.
  RunStats::Current().pointsAtStart = Services::points;
}

void EcsStartup::Update() {
  ++RunStats::Current().frames;
  if (updateSystems) updateSystems->Run();
}

void EcsStartup::LateUpdate() {
  if (lateUpdateSystems) lateUpdateSystems->Run();
}

void EcsStartup::FixedUpdate() {
  // A physics step can come before this behaviour's first Start in the scene's first frame.
  if (fixedUpdateSystems) fixedUpdateSystems->Run();
}

void EcsStartup::OnDestroy() { Teardown(); }

void EcsStartup::Teardown() {
  for (auto* group : {&initSystems, &updateSystems, &lateUpdateSystems, &fixedUpdateSystems}) {
    if (*group) (*group)->Destroy();
  }
  initSystems.reset();
  updateSystems.reset();
  lateUpdateSystems.reset();
  fixedUpdateSystems.reset();
  if (ecsWorld) ecsWorld->Destroy();
  ecsWorld.reset();
  gameData_.reset();
}

}  // namespace Dravent
