// The bot's eyes, kept for a whole run, against a search of the whole scene at every frame: the
// lists they found once per level and the bullets the turrets keep must show what is there now,
// through a level played to its end and into the next level's new game.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "LevelScene.h"
#include "engine/physics/Rigidbody.h"
#include "game/bot/Autoplay.h"
#include "game/bot/Sight.h"
#include "game/player/Player.h"
#include "game/turrets/Bullet.h"
#include "game/turrets/Turel.h"
#include "game/turrets/TurelMan.h"
#include "game/walls/Wall.h"
#include "game/walls/WallNew.h"
#include "game/walls/WallPiece.h"

namespace Dravent {
namespace {

using engine::Vec3;

std::string Text(Vec3 v) {
  std::ostringstream o;
  o << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return o.str();
}

// What a search of every active object finds now: the bullets, the walls standing, and for each
// muzzle the man who stands at its turret (the last one in the scene's order, as the bot reads).
struct Searched {
  std::vector<Sight::FlyingBullet> bullets;
  std::vector<Vec3> walls;
  std::vector<std::vector<Sight::Piece>> bricks;  // by wall: the bricks still standing
  std::vector<std::pair<Vec3, Vec3>> men;  // muzzle, man

  explicit Searched(const engine::Scene& scene) {
    for (const Bullet* b : scene.FindObjectsOfType<Bullet>())
      if (b->rb) bullets.push_back({b->colorId, b->turelId, b->transform().position(), b->rb->velocity()});
    for (const Wall* w : scene.FindObjectsOfType<Wall>()) {
      if (!w->isCount) continue;
      walls.push_back(w->transform().position());
      bricks.emplace_back();
      for (const auto& piece : w->_ruins)
        if (piece && piece->_isCol)
          bricks.back().push_back({piece->transform().position(), piece->transform().lossyScale() * 0.5f});
    }
    for (const WallNew* w : scene.FindObjectsOfType<WallNew>()) {
      walls.push_back(w->transform().position());
      bricks.emplace_back();
    }
    for (const TurelMan* man : scene.FindObjectsOfType<TurelMan>())
      if (man->isActive && man->_turel && man->_turel->_bulletStart)
        men.emplace_back(man->_turel->_bulletStart->position(), man->transform().position());
  }

  ::testing::AssertionResult Match(const Sight& seen) const {
    if (seen.bullets.size() != bullets.size())
      return ::testing::AssertionFailure() << seen.bullets.size() << " bullets seen, " << bullets.size() << " flying";
    for (size_t i = 0; i < bullets.size(); ++i) {
      const Sight::FlyingBullet &a = seen.bullets[i], &b = bullets[i];
      if (a.colorId != b.colorId || a.turretId != b.turretId || a.position != b.position || a.velocity != b.velocity)
        return ::testing::AssertionFailure() << "bullet " << i << " seen at " << Text(a.position) << ", flying at "
                                             << Text(b.position);
    }
    if (seen.walls.size() != walls.size())
      return ::testing::AssertionFailure() << seen.walls.size() << " walls seen, " << walls.size() << " standing";
    for (size_t i = 0; i < walls.size(); ++i) {
      if (seen.walls[i].position != walls[i])
        return ::testing::AssertionFailure() << "wall " << i << " seen at " << Text(seen.walls[i].position);
      if (seen.walls[i].bricks.size() != bricks[i].size())
        return ::testing::AssertionFailure() << "wall " << i << ": " << seen.walls[i].bricks.size() << " bricks seen, "
                                             << bricks[i].size() << " standing";
      for (size_t k = 0; k < bricks[i].size(); ++k)
        if (seen.walls[i].bricks[k].position != bricks[i][k].position ||
            seen.walls[i].bricks[k].halfSize != bricks[i][k].halfSize)
          return ::testing::AssertionFailure() << "wall " << i << " brick " << k << " seen at "
                                               << Text(seen.walls[i].bricks[k].position) << ", standing at "
                                               << Text(bricks[i][k].position);
    }
    for (const Sight::Turret& t : seen.turrets) {
      const Vec3* man = nullptr;
      for (const auto& [muzzle, at] : men)
        if (muzzle == t.muzzle) man = &at;
      if (t.manned != (man != nullptr) || (man && t.man != *man))
        return ::testing::AssertionFailure() << "the turret at " << Text(t.muzzle) << " is seen "
                                             << (t.manned ? "manned" : "unmanned");
    }
    return ::testing::AssertionSuccess();
  }
};

class SightTest : public testing::LevelScene {
 protected:
  // Plays up to `frames` frames with the bot, looking through the run's one pair of eyes and
  // checking every look against a search; stops once the level is won.
  void Play(long frames) {
    for (long end = frame_ + frames; frame_ < end; ++frame_) {
      Frame([&] {
        for (const auto& e : bot_.Act(frame_, engine::Time::time, kDt)) Feed(e);
      });
      const Sight seen = eyes_.Look(scene(), frame_, engine::Time::time, 1080, 1920);
      bot_.See(seen);
      const Searched searched(scene());
      ASSERT_TRUE(searched.Match(seen)) << "frame " << frame_ << " of scene " << scene().buildIndex();
      maxBullets_ = std::max(maxBullets_, seen.bullets.size());
      if (firstWalls_ < 0) firstWalls_ = static_cast<long>(seen.walls.size());
      lastWalls_ = static_cast<long>(seen.walls.size());
      maxWalls_ = std::max(maxWalls_, lastWalls_);
      for (const Sight::Turret& t : seen.turrets) manned_ += t.manned;
      if (seen.screen == Sight::Screen::Won) return;
    }
  }
  static void Feed(const engine::InputScript::Event& e) {
    using Type = engine::InputScript::Type;
    if (e.type == Type::Down) engine::Input::OnPointerDown(e.x, e.y);
    else if (e.type == Type::Move) engine::Input::OnPointerMove(e.x, e.y);
    else engine::Input::OnPointerUp(e.x, e.y);
  }

  Autoplay bot_{1080, 1920};
  Eyes eyes_;
  long frame_ = 0;
  size_t maxBullets_ = 0;
  long firstWalls_ = -1, lastWalls_ = 0, maxWalls_ = 0, manned_ = 0;
};

// What the bot sees of the screens: the start, the run, and a loss, which ends its play.
TEST_F(SightTest, TheStartTheRunAndALossAreSeenForWhatTheyAre) {
  Load(1);
  Frames(70);
  EXPECT_EQ(eyes_.Look(scene(), 0, engine::Time::time, 1080, 1920).screen, Sight::Screen::Start);
  Tap();
  Frames(60);
  EXPECT_EQ(eyes_.Look(scene(), 1, engine::Time::time, 1080, 1920).screen, Sight::Screen::Running);
  data().scene->player->Die({0, 1, 0});
  Frames(2);
  EXPECT_EQ(eyes_.Look(scene(), 2, engine::Time::time, 1080, 1920).screen, Sight::Screen::Lost);
}

// The second level has men at their turrets, staged and brick walls; the first level after it is
// a new game with other turrets and its one wall, which the same eyes must find, though the wall
// stands on an inactive object when they first look (seen only once it is active), and though it
// is moved once they have seen its bricks.
TEST_F(SightTest, KeptEyesSeeWhatASearchOfTheWholeSceneFinds) {
  Services::levelNumber = Services::sceneNumber = 2;
  Load(2);
  Play(6000);
  EXPECT_GT(maxBullets_, 3u);
  EXPECT_GT(manned_, 0);
  EXPECT_LT(lastWalls_, firstWalls_) << "no wall was seen to break";

  Services::levelNumber = Services::sceneNumber = 1;
  Load(1);
  bot_ = Autoplay(1080, 1920);
  engine::GameObject& wall = scene().FindObjectsOfType<Wall>().at(0)->gameObject();
  wall.SetActive(false);
  maxWalls_ = 0;
  Play(300);
  EXPECT_EQ(maxWalls_, 0);
  wall.SetActive(true);
  Play(30);
  EXPECT_EQ(maxWalls_, 1);
  wall.transform().SetPosition(wall.transform().position() + Vec3{0.25f, 0, 0});
  Play(1170);
}

}  // namespace
}  // namespace Dravent
