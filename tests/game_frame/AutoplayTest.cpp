// The bot's people, against a course made of sights: nothing to answer, then a turret and its bullet
// coming straight at the runner, which the blue shield (a third of the ring away) must meet. The
// ring turns as the bot's drags ask; each profile is measured over many seeds, as the difficulty
// table measures players.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/bot/Autoplay.h"

namespace Dravent {
namespace {

using engine::Vec3;
using Type = engine::InputScript::Type;

constexpr double kDt = 1.0 / 60;
constexpr int kBlue = 2;
constexpr double kAppears = 1.0;  // seconds into the run at which the turret and its bullet are seen

struct Measured {
  double firstPress = -1;  // seconds from the bullet's sight to the first press
  float fastestMove = 0;   // pixels a frame
  float aimOff = 0;        // degrees between where the shield came to rest and the bullet's way back
};

// One try of the bot on the course, on a 1080x1920 screen at 60 Hz.
Measured Try(const Person& profile, uint64_t seed) {
  Autoplay bot(1080, 1920, profile, seed);
  bot.BeginScene(seed * 7919 + 1);
  Measured m;
  float ringYaw = 0, lastX = 0;
  bool held = false;
  for (long frame = 0; frame < 240; ++frame) {
    const double time = frame * kDt;
    for (const auto& e : bot.Act(frame, time, kDt)) {
      if (e.type == Type::Down && m.firstPress < 0) m.firstPress = time - kAppears;
      if (e.type == Type::Move && held) {
        m.fastestMove = std::max(m.fastestMove, std::fabs(e.x - lastX));
        ringYaw += (e.x - lastX) * Autoplay::kGain;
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
    if (s.time >= kAppears) {
      const Vec3 muzzle{0, 1, s.runner.z + 40};
      s.turrets.push_back({0, kBlue, muzzle, false, false, {}});
      // The bullet keeps coming: seen at the same distance, so that the bot always has it to answer.
      s.bullets.push_back({kBlue, 0, {0, 1, s.runner.z + 12}, {0, 0, -14}});
    }
    bot.See(s);
  }
  // Sent straight back, the blue shield faces ahead: yaw 0.
  m.aimOff = std::fabs(WrapDegrees(ringYaw + 120));
  return m;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

TEST(AutoplayTest, EachProfilePlaysWithItsReactionDragSpeedAndAim) {
  constexpr int kSeeds = 40;
  double lastMedianPress = 0, lastMeanAim = 0;
  for (const Person& profile : Profiles()) {
    SCOPED_TRACE(profile.name);
    std::vector<double> presses;
    float fastest = 0, slowest = 1e9f;
    double aim = 0;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
      const Measured m = Try(profile, seed);
      ASSERT_GE(m.firstPress, 0) << "seed " << seed << " never pressed";
      presses.push_back(m.firstPress);
      fastest = std::max(fastest, m.fastestMove);
      slowest = std::min(slowest, m.fastestMove);
      aim += m.aimOff / kSeeds;
    }
    // Nobody answers before the shortest reaction; most answer after about their mean and the
    // finger's way to where it presses (240 pixels, at the person's drag speed).
    const double travel = 240.0 / profile.dragSpeedLow;
    EXPECT_GE(*std::min_element(presses.begin(), presses.end()), profile.reactionFloor);
    // Each try draws its own reaction: the presses fall on several frames.
    std::vector<long> frames;
    for (double p : presses) frames.push_back(std::lround(p / kDt));
    std::sort(frames.begin(), frames.end());
    EXPECT_GE(std::unique(frames.begin(), frames.end()) - frames.begin(), 3);
    EXPECT_GT(Median(presses), profile.reaction * 0.9);
    EXPECT_LT(Median(presses), profile.reaction * 1.1 + travel + 2 * kDt + profile.lateChance * profile.lateBy);
    // Each drag within the profile's speeds: the fastest move a frame of the quickest person is
    // at most the profile's limit, of the slowest at least its lowest speed.
    EXPECT_LE(fastest, profile.dragSpeed * kDt + 1e-3);
    EXPECT_GE(slowest, profile.dragSpeedLow * kDt * 0.99);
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
