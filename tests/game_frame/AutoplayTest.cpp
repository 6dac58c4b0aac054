// The bot's people, against a course made of sights: nothing to answer, then a turret and its bullet
// coming straight at the runner, which the blue shield (a third of the ring away) must meet. The
// ring turns as the bot's drags ask, at the standard turn and with quick turning; each profile is
// measured over many seeds, as the difficulty table measures players.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GameTestEnv.h"
#include "game/bot/Autoplay.h"
#include "game/screens/PlayerSettings.h"

namespace Dravent {
namespace {

using engine::Vec3;
using Type = engine::InputScript::Type;

constexpr double kDt = 1.0 / 60;
constexpr int kBlue = 2;
constexpr double kAppears = 1.0;  // seconds into the run at which the turret and its bullet are seen
constexpr double kTurnsAgain = 3.5;  // and at which, on the course of two turns, they turn green
constexpr int kGreen = 3;
// The left and right press points and the edges of the drag: a lifted finger goes this far from
// one edge to the other side's press point.
constexpr float kAcross = 630;

struct Measured {
  double firstPress = -1;  // seconds from the bullet's sight to the first press
  float fastestMove = 0;   // pixels a frame
  float fastestTurn = 0;   // ring degrees a frame
  float aimOff = 0;        // degrees between where the shield came to rest and the bullet's way back
  std::vector<long> pressAgain;  // frames from each release to the next press
};

// One try of the bot on the course, on a 1080x1920 screen at 60 Hz, at the player's turn setting.
// On the course of two turns the turret and its bullet turn green later, the shield a third of
// the ring round the other way: the ring must turn on as far in the same way, so the finger
// reaches the edge of the drag on either setting, lifts and presses again on the other side.
Measured Try(const Person& profile, uint64_t seed, bool twoTurns = false) {
  const float gain = Autoplay::kGain * PlayerSettings::turnScale();
  Autoplay bot(1080, 1920, profile, seed);
  bot.BeginScene(seed * 7919 + 1);
  Measured m;
  float ringYaw = 0, lastX = 0;
  bool held = false;
  long released = -1;
  for (long frame = 0; frame < (twoTurns ? 480 : 240); ++frame) {
    const double time = frame * kDt;
    for (const auto& e : bot.Act(frame, time, kDt)) {
      if (e.type == Type::Down && m.firstPress < 0) m.firstPress = time - kAppears;
      if (e.type == Type::Down && released >= 0) m.pressAgain.push_back(frame - released);
      if (e.type == Type::Up) released = frame;
      if (e.type == Type::Move && held) {
        m.fastestMove = std::max(m.fastestMove, std::fabs(e.x - lastX));
        m.fastestTurn = std::max(m.fastestTurn, std::fabs(e.x - lastX) * gain);
        ringYaw += (e.x - lastX) * gain;
      }
      held = e.type != Type::Up;
      lastX = e.x;
    }
    // What the frame shows at its end.
    Sight s;
    s.frame = frame;
    s.time = time + kDt;
    s.screen = Sight::Screen::Running;
    s.runner = {0, 0, static_cast<float>(6 * s.time)};
    s.ringCentre = s.runner;
    s.ringRadius = 1.5f;
    s.shields = {{1, ringYaw}, {kBlue, ringYaw + 120}, {3, ringYaw - 120}};
    const bool green = twoTurns && s.time >= kTurnsAgain;
    if (s.time >= kAppears) {
      const Vec3 muzzle{0, 1, s.runner.z + 40};
      const int colour = green ? kGreen : kBlue, id = green ? 1 : 0;
      s.turrets.push_back({id, colour, muzzle, false, false, {}});
      // The bullet keeps coming: seen at the same distance, so that the bot always has it to answer.
      s.bullets.push_back({colour, id, {0, 1, s.runner.z + 12}, {0, 0, -14}});
    }
    bot.See(s);
  }
  // Sent straight back, the shield faces ahead: yaw 0.
  m.aimOff = std::fabs(WrapDegrees(ringYaw + (twoTurns ? -120 : 120)));
  return m;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Every profile against the course at the player's present turn setting.
void CheckProfiles() {
  constexpr int kSeeds = 40;
  const float turnScale = PlayerSettings::turnScale();
  double lastMedianPress = 0, lastMeanAim = 0;
  for (const Person& profile : Profiles()) {
    SCOPED_TRACE(profile.name);
    std::vector<double> presses;
    float fastest = 0, slowest = 1e9f, fastestTurn = 0;
    double aim = 0;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
      const Measured m = Try(profile, seed);
      ASSERT_GE(m.firstPress, 0) << "seed " << seed << " never pressed";
      presses.push_back(m.firstPress);
      fastest = std::max(fastest, m.fastestMove);
      slowest = std::min(slowest, m.fastestMove);
      fastestTurn = std::max(fastestTurn, m.fastestTurn);
      aim += m.aimOff / kSeeds;
    }
    // Nobody answers before the shortest reaction; most answer after about their mean and the
    // finger's way to where it presses (240 pixels, at the person's drag speed, whatever the
    // turn setting).
    const double travel = 240.0 / profile.dragSpeedLow;
    EXPECT_GE(*std::min_element(presses.begin(), presses.end()), profile.reactionFloor);
    // Each try draws its own reaction: the presses fall on several frames.
    std::vector<long> frames;
    for (double p : presses) frames.push_back(std::lround(p / kDt));
    std::sort(frames.begin(), frames.end());
    EXPECT_GE(std::unique(frames.begin(), frames.end()) - frames.begin(), 3);
    EXPECT_GT(Median(presses), profile.reaction * 0.9);
    EXPECT_LT(Median(presses), profile.reaction * 1.1 + travel + 2 * kDt + profile.lateChance * profile.lateBy);
    // Each drag within the profile's speeds, as the ring shows them: the fastest turn a frame of
    // the quickest person is at most what the profile's limit turns at the standard setting, of
    // the slowest at least what its lowest speed turns; the drag is shorter by the turn scale.
    EXPECT_LE(fastestTurn, profile.dragSpeed * kDt * Autoplay::kGain + 1e-3);
    EXPECT_GE(fastestTurn, profile.dragSpeedLow * kDt * Autoplay::kGain * 0.99);
    EXPECT_LE(fastest, profile.dragSpeed * kDt / turnScale + 1e-3);
    EXPECT_GE(slowest, profile.dragSpeedLow * kDt / turnScale * 0.99);
    // The lifted finger crosses to the other side's press point at a drag speed of the profile,
    // on either turn setting.
    for (uint64_t seed = 1; seed <= kSeeds / 4; ++seed) {
      const Measured two = Try(profile, seed, true);
      ASSERT_FALSE(two.pressAgain.empty()) << "seed " << seed << " never pressed again";
      for (long frames : two.pressAgain) {
        EXPECT_GE(frames, std::floor(kAcross / (profile.dragSpeed * kDt))) << "seed " << seed;
        EXPECT_LE(frames, std::ceil(kAcross / (profile.dragSpeedLow * 0.99 * kDt))) << "seed " << seed;
      }
      EXPECT_LT(two.aimOff, profile.aimError * 4 + 1.5) << "seed " << seed;
    }
    // The shield comes to rest off the perfect place by about the profile's aim error.
    EXPECT_GT(aim, profile.aimError * 0.4);
    EXPECT_LT(aim, profile.aimError * 1.2 + 1.5);
    // Each profile is slower and less precise than the one before.
    EXPECT_GT(Median(presses), lastMedianPress);
    EXPECT_GT(aim, lastMeanAim);
    lastMedianPress = Median(presses);
    lastMeanAim = aim;
  }
}

// Quick turning halves the drag that a turn takes, not the person: the ring turns as fast, and the
// lifted finger reaches its next press as soon.
TEST(AutoplayTest, EachProfilePlaysWithItsReactionDragSpeedAndAim) {
  testing::TempDataDir dataDir;
  for (const bool quick : {false, true}) {
    SCOPED_TRACE(quick ? "quick turning" : "standard turning");
    PlayerSettings::SetQuickTurn(quick);
    CheckProfiles();
  }
  PlayerSettings::SetQuickTurn(true);
}

TEST(AutoplayTest, ASeedRepeatsItsTriesAndAnotherSeedDrawsOthers) {
  const Person& novice = *FindProfile("novice");
  const Measured a = Try(novice, 3), again = Try(novice, 3), b = Try(novice, 4);
  EXPECT_EQ(a.firstPress, again.firstPress);
  EXPECT_EQ(a.aimOff, again.aimOff);
  EXPECT_TRUE(a.firstPress != b.firstPress || a.aimOff != b.aimOff);
  // People of one profile differ, within the profile's spread.
  for (uint64_t seed : {1u, 2u, 3u, 99u}) {
    const Person p = SamplePerson(novice, seed);
    EXPECT_NEAR(p.reaction, novice.reaction, novice.reaction * novice.peopleVary + 1e-9);
    EXPECT_LE(p.dragSpeed, novice.dragSpeed);
    EXPECT_GE(p.dragSpeed, novice.dragSpeed * (1 - novice.peopleVary) - 1e-3);
  }
  EXPECT_NE(SamplePerson(novice, 1).reaction, SamplePerson(novice, 2).reaction);
  EXPECT_EQ(FindProfile("nobody"), nullptr);
  EXPECT_EQ(ProfileNames(), "expert|casual|novice");
}

}  // namespace
}  // namespace Dravent
