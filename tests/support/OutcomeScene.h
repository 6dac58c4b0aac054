#pragma once
// A level scene for the outcome: the real runner, camera, input and screens of a level with the
// finish template at the end of a short course, loaded through the real scene loader and run
// through real start-up at a fixed frame time.
#include <functional>
#include <stdexcept>
#include <string>

#include "LevelScene.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "game/outcome/WinColliderCheck.h"
#include "game/player/Player.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerShields.h"
#include "game/player/Shield.h"
#include "game/screens/StartMenu.h"

namespace Dravent::testing {

class OutcomeScene : public LevelScene {
 protected:
  // Loads a scene of the test data; `edit` runs before the first frame, so before start-up.
  void LoadTest(const std::string& file, const std::function<void(engine::Scene&)>& edit = {}) {
    engine::Scene& s = LoadActiveTestScene(AssetsWithFixtures(), file);
    if (edit) edit(s);
    Frame();
  }

  // Runs frames until `done` holds; fails the test after `limit` frames.
  bool RunUntil(const std::function<bool()>& done, int limit = 1200) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    ADD_FAILURE() << "gave up after " << limit << " frames";
    return false;
  }

  // The tap on the start screen, then frames until the run has begun.
  void StartRun() {
    static_cast<StartMenu&>(*data().ui->startMenu).StartGame();
    RunUntil([&] { return Count<RunTag>() == 1 && Count<PlayMenuTag>() == 0; });
  }

  // Runs the course into the finish zone and on until the fire phase begins.
  void RunToFirePhase() {
    StartRun();
    RunUntil([&] { return Count<FireTag>() == 1; });
  }

  int BonusEntity() { return *world().Filter<engine::ecs::Inc<BonusGameData>>().begin(); }
  BonusGameData& Bonus() { return world().GetPool<BonusGameData>().Get(BonusEntity()); }
  CameraTargetData& CameraTarget() {
    return world().GetPool<CameraTargetData>().Get(*world().Filter<engine::ecs::Inc<CameraTargetData>>().begin());
  }

  Player& player() const { return *data().scene->player; }
  WinColliderCheck& zone() const { return *data().scene->winZone; }
  PlayerController& input() const { return *data().ui->input; }
  engine::Animator& animator() const { return *player().animator; }
  const std::vector<engine::Handle<Shield>>& shields() const { return player().playerShields->_shields; }
  bool Shown(const engine::Handle<UIController>& p) const { return p->_container->activeSelf(); }
  bool LineShown() const { return player().sgline->transform().parent()->gameObject().activeSelf(); }

  // A ring of n shields of distinct colours (ids 100, 101, ...), set before start-up.
  static std::function<void(engine::Scene&)> Ring(int n) {
    return [n](engine::Scene& s) {
      PlayerShields& ring = *s.FindObjectOfType<PlayerShields>();
      std::vector<BulletColorRef> pool = ring.colors;  // the template's own, loaded as assets
      ring.colors.clear();
      for (int i = 0; i < n; ++i) {
        auto c = std::make_shared<BulletColor>(*pool[static_cast<size_t>(i) % pool.size()]);
        c->id = 100 + i;
        c->color = engine::Color{0.1f * static_cast<float>(i), 0.5f, 1.0f - 0.1f * static_cast<float>(i), 1};
        ring.colors.push_back(c);
      }
    };
  }
};

}  // namespace Dravent::testing
