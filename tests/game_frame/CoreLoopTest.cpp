// The first level played through the real build with pointer input only: left alone after the
// start tap the runner is shot down (the ring's first shield may still send some bullets back); a finger that keeps the matching shield towards the first
// turret sends its bullets back and breaks it.
#include <cmath>
#include <string>

#include "LevelScene.h"
#include "engine/core/Transform.h"
#include "engine/save/Prefs.h"
#include "game/frame/RunStats.h"
#include "game/player/Player.h"
#include "game/player/PlayerShields.h"
#include "game/player/Shield.h"
#include "game/turrets/Turel.h"

namespace Dravent {
namespace {

// Degrees of the horizontal bearing from `from` to `to`, as the ring's yaw counts them.
float Bearing(engine::Vec3 from, engine::Vec3 to) {
  return std::atan2(to.x - from.x, to.z - from.z) * 57.29578f;
}

float Wrap(float degrees) {
  degrees = std::fmod(degrees + 540.0f, 360.0f) - 180.0f;
  return degrees;
}

class CoreLoopTest : public testing::LevelScene {
 protected:
  void StartLevelOne() {
    engine::Prefs::Reload();
    Load(0);  // the loader hands over to level 1
    Frames(5);
    ASSERT_EQ(scene().buildIndex(), 1);
    Tap();
    Frames(60);  // the start screen's delay, then the run
    ASSERT_NE(DescribeRun(0).find("\"running\""), std::string::npos) << DescribeRun(0);
  }

  Player& runner() { return *data().scene->player; }
  float RingYaw() { return runner().playerShields->transform().eulerAngles().y; }

  // The shield of the ring that matches `turret`'s colour.
  Shield* MatchingShield(const Turel& turret) {
    for (auto& s : runner().playerShields->_shields)
      if (s && s->color->id == turret._color->id) return s.Get();
    return nullptr;
  }
};

TEST_F(CoreLoopTest, LeftAloneTheRunnerIsShotDownOnTheFirstLevel) {
  StartLevelOne();
  // The first turret is the colour that faces the runner: it is the ones after it that shoot him down.
  for (int i = 0; i < 1500 && Count<GameOverTag>() == 0; ++i) Frame();
  const std::string line = DescribeRun(0);
  EXPECT_NE(line.find("\"state\": \"lost\""), std::string::npos) << line;
  EXPECT_GT(RunStats::Current().bulletsHitRunner, 0) << line;
  EXPECT_GT(RunStats::Current().bulletsFired, 0) << line;
  EXPECT_LE(RunStats::Current().bulletsReturned, RunStats::Current().bulletsFired) << line;
}

// A finger held down and moved sideways only, each frame to where the matching shield faces the
// first turret's muzzle, measuring the ring's answer to the drag first: the way a player does it.
TEST_F(CoreLoopTest, KeepingTheMatchingShieldTowardsTheFirstTurretBreaksIt) {
  StartLevelOne();
  std::vector<Turel*> turrets = scene().FindObjectsOfType<Turel>();
  ASSERT_FALSE(turrets.empty());
  Turel& first = *turrets.front();
  ASSERT_NE(MatchingShield(first), nullptr);
  const int pointsBefore = Services::points;

  // The ring's degrees per pixel of horizontal drag.
  const float x0 = 540, y = 1500;
  Frame([&] { engine::Input::OnPointerDown(x0, y); });
  const float yawAtPress = RingYaw();
  Frame([&] { engine::Input::OnPointerMove(x0 + 100, y); });
  Frame();
  const float gain = Wrap(RingYaw() - yawAtPress) / 100.0f;
  ASSERT_GT(std::fabs(gain), 1e-4f) << "a drag does not turn the ring";

  const engine::Vec3 muzzle = first._bulletStart->position();
  for (int i = 0; i < 600 && first.isCount && Count<GameOverTag>() == 0; ++i) {
    const engine::Vec3 centre = runner().playerShields->transform().position();
    const float error = Wrap(Bearing(centre, muzzle) - Bearing(centre, MatchingShield(first)->transform().position()));
    const float turned = Wrap(RingYaw() - yawAtPress);
    const float x = x0 + (turned + error) / gain;
    Frame([&] { engine::Input::OnPointerMove(x, y); });
  }
  const std::string line = DescribeRun(0);
  EXPECT_GT(RunStats::Current().bulletsReturned, 0) << line;
  EXPECT_FALSE(first.isCount) << "the first turret still stands: " << line;
  EXPECT_EQ(RunStats::Current().turretsBroken, 1) << line;
  EXPECT_EQ(Services::points - pointsBefore, first.points) << line;
}

}  // namespace
}  // namespace Dravent
