/*
 * Runs particle effects inside a live scene and checks what they hold after a known number of
 * frames. The fixture builds a scene with one holder object, makes it the active scene and then
 * steps the frame loop, so emission, ageing and self-removal happen as they would in a game.
 * Effects are set up while their object is inactive and start when it wakes, or on an explicit
 * Play. Frame counts carry the timing: a burst leaves in the first frame at age 0, so after n
 * frames its age is n - 1 steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/ParticleSystem.h"
#include "engine/math/Random.h"

using engine::FrameLoop;
using engine::GameObject;
using engine::Handle;
using engine::ParticleSystem;
using engine::SceneManager;
using engine::Vec3;

namespace {

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed gives the random start directions the same sequence in each run, which the
    // counts in the shape test lean on.
    engine::Random::Seed(7);
    auto s = std::make_unique<engine::Scene>();
    // The raw pointers are taken before the move, because ownership then passes to SceneManager
    // and the local s is empty.
    scene = s.get();
    holder = s->CreateGameObject("Holder");
    SceneManager::SetActiveScene(std::move(s));
    FrameLoop::Reset();
  }
  void TearDown() override { SceneManager::Shutdown(); }

  // An effect under the holder (parented) or at the scene root.
  ParticleSystem* Effect(bool atRoot, bool playOnAwake = true) {
    // The parent decides how the effect ends: a root object goes away with its finished effect,
    // while one under the holder stays and can still be inspected.
    GameObject* go = scene->CreateGameObject("Fx", atRoot ? nullptr : &holder->transform());
    // Settings go on before the object wakes, as a scene file would set them.
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    // At the default step the lifetime is 4 frames and the emission 2, so there is a stretch in
    // which nothing more is emitted but the effect still counts as playing.
    ps->burstCount = 10;
    ps->startLifetime = 0.5f;
    ps->duration = 0.25f;
    ps->playOnAwake = playOnAwake;
    go->SetActive(true);
    return ps;
  }
  // A step of 0.125 s is exact in binary, so ages add up without rounding and a particle reaches
  // 0.5 s on the expected frame, not one later.
  void Frames(int n, float dt = 0.125f) {
    for (int i = 0; i < n; ++i) FrameLoop::Frame(dt);
  }

  // Not owned: both pointers are good until TearDown shuts the scene manager down.
  engine::Scene* scene = nullptr;
  GameObject* holder = nullptr;
};


TEST_F(ParticleTest, BurstLivesForItsLifetime) {
  ParticleSystem* ps = Effect(false);
  EXPECT_TRUE(ps->isPlaying());
  Frames(1);  // the burst leaves in the first step, aged 0
  EXPECT_EQ(ps->particleCount(), 10);
  Frames(3);  // aged 0.375 s: alive, though emission is over (duration 0.25)
  EXPECT_EQ(ps->particleCount(), 10);
  EXPECT_TRUE(ps->isPlaying());
  Frames(1);  // aged 0.5 s: the lifetime is up
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  for (const engine::Particle& p : ps->particles()) EXPECT_LT(p.age, p.lifetime);
}

TEST_F(ParticleTest, PlayWhilePlayingDoesNotRestart) {
  ParticleSystem* ps = Effect(false);
  Frames(2);
  ps->Play();
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 10) << "no second burst";
  ASSERT_FALSE(ps->particles().empty());
  // Three frames give ages 0, 0.125 and 0.25. A restart by the Play in between would show as a
  // younger particle or a larger count.
  EXPECT_FLOAT_EQ(ps->particles()[0].age, 0.25f);
  Frames(2);
  EXPECT_FALSE(ps->isPlaying());
  ps->Play();  // finished: plays again
  EXPECT_TRUE(ps->isPlaying());
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(ParticleTest, LooseFinishedEffectRemovesItsObjectAndParentedOneStays) {
  struct Case {
    const char* name;
    bool atRoot, loop, playOnAwake;
    bool gone;  // object destroyed after a second
  };
  const Case cases[] = {
      {"root, plays once", true, false, true, true},
      {"parented, plays once", false, false, true, false},
      {"root, looping", true, true, true, false},
      {"root, never played", true, false, false, false},
  };
  for (const Case& c : cases) {
    ParticleSystem* ps = Effect(c.atRoot, c.playOnAwake);
    // Play on awake has already begun here, but no frame has run, so the loop setting still counts
    // for the first cycle.
    ps->loop = c.loop;
    Handle<GameObject> go(&ps->gameObject());
    Frames(3);
    EXPECT_TRUE(go) << c.name << ": alive while it plays";
    Frames(5);
    // After 8 frames, one second, the 0.5 s burst is long over. The handle is asked, not ps, since
    // ps dangles once the object has been destroyed.
    EXPECT_EQ(!go, c.gone) << c.name;
    if (go) scene->Destroy(go.Get());
    Frames(1);
  }
}

TEST_F(ParticleTest, DetachedEffectOutlivesItsCarrier) {
  // A bullet's trail effect: detached when the bullet goes, played, left to finish.
  GameObject* bullet = scene->CreateGameObject("Bullet");
  ParticleSystem* ps = Effect(false, false);
  ps->transform().SetParent(&bullet->transform());
  Handle<GameObject> fx(&ps->gameObject());
  bullet->transform().SetPosition({1, 2, 3});
  Frames(1);
  // Detaching has to come before the bullet is destroyed, or the effect would go with its parent.
  // It also makes the effect a root object, which is why it removes itself at the end.
  ps->transform().SetParent(nullptr);
  ps->startColor = engine::Color::Red();
  ps->Play();
  scene->Destroy(bullet);
  Frames(1);
  ASSERT_TRUE(fx);
  EXPECT_EQ(ps->particleCount(), 10);
  EXPECT_EQ(ps->particles()[0].color, engine::Color::Red());
  Frames(5);
  EXPECT_FALSE(fx);
}

TEST_F(ParticleTest, StopEndsEmissionAndLetsParticlesDie) {
  ParticleSystem* ps = Effect(false);
  ps->loop = true;
  // Ten seconds outlasts the ten frames of this test, so no particle dies and the count shows
  // emission alone.
  ps->startLifetime = 10;
  Frames(1);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  Frames(8);  // a looping effect would have burst four more times
  EXPECT_EQ(ps->particleCount(), 10);
  ps->Play();
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 20);
}

TEST_F(ParticleTest, EmissionOverCycles) {
  struct Case {
    const char* name;
    bool loop;
    int burst;
    float rate, duration;
    int frames;  // of 0.125 s
    int expected;
  };
  // Expected counts by hand: a 0.25 s cycle is 2 frames, so 4 frames hold two bursts of 5, making
  // 10. A rate of 16 over 1 s gives 16, though 12 frames run for 1.5 s. A burst of 3 plus 8 per
  // second for 0.5 s gives 7.
  const Case cases[] = {
      {"looping burst repeats each cycle", true, 5, 0, 0.25f, 4, 10},
      {"rate over one cycle", false, 0, 16, 1, 12, 16},
      {"burst and rate", false, 3, 8, 0.5f, 6, 7},
  };
  for (const Case& c : cases) {
    ParticleSystem* ps = Effect(false, false);
    ps->loop = c.loop;
    ps->burstCount = c.burst;
    ps->rateOverTime = c.rate;
    ps->duration = c.duration;
    ps->startLifetime = 100;
    ps->Play();
    Frames(c.frames);
    EXPECT_EQ(ps->particleCount(), c.expected) << c.name;
    scene->Destroy(&ps->gameObject());
  }
}

TEST_F(ParticleTest, HugeCountsStopAtTheCeiling) {
  struct Case {
    const char* name;
    int burst, maxParticles;
    float rate;
  };
  // The rate of 1e12 asks for 1.25e11 particles in one 0.125 s frame, far beyond an int's
  // 2147483647, so it must be limited before it becomes a count. The last limit is the lowest int,
  // spelled as a subtraction because 2147483648 itself does not fit an int.
  const Case cases[] = {
      {"a burst of a million", 1000000, 1000000, 0},
      {"a rate too large for an int", 0, 2000000000, 1e12f},
      {"a negative limit", 1000, -2147483647 - 1, 0},
  };
  for (const Case& c : cases) {
    ParticleSystem* ps = Effect(false, false);
    ps->burstCount = c.burst;
    ps->maxParticles = c.maxParticles;
    ps->rateOverTime = c.rate;
    ps->startLifetime = 100;
    ps->Play();
    Frames(2);
    const int want = c.maxParticles < 0 ? 0 : ParticleSystem::kParticleCeiling;
    EXPECT_EQ(ps->particleCount(), want) << c.name;
    scene->Destroy(&ps->gameObject());
  }
}

TEST_F(ParticleTest, ParticlesMoveInWorldSpace) {
  ParticleSystem* ps = Effect(false, false);
  holder->transform().SetPosition({0, 5, 0});
  ps->startSpeed = 0;
  ps->gravityModifier = 1;
  ps->startLifetime = 10;
  ps->Play();
  Frames(1);
  ASSERT_EQ(ps->particleCount(), 10);
  EXPECT_EQ(ps->particles()[0].position, Vec3(0, 5, 0));
  // Moving the emitter leaves the live particles where they are; gravity pulls them down.
  holder->transform().SetPosition({20, 5, 0});
  Frames(4);
  for (const engine::Particle& p : ps->particles()) {
    EXPECT_EQ(p.position.x, 0.0f);
    EXPECT_LT(p.position.y, 5.0f);
    // Gravity acts over the 4 frames after the birth frame, 0.5 s in all, so the speed is about
    // -4.905.
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-4f);
  }
}

TEST_F(ParticleTest, ShapesAimTheStartVelocity) {
  ParticleSystem* cone = Effect(false, false);
  cone->shape = ParticleSystem::Shape::Cone;
  cone->coneAngle = 10;
  cone->burstCount = 200;
  cone->transform().SetEulerAngles({90, 0, 0});  // the cone's axis (up) tipped onto +z
  ParticleSystem* sphere = Effect(false, false);
  sphere->burstCount = 200;
  cone->Play();
  sphere->Play();
  Frames(1);
  const Vec3 axis = cone->transform().up();
  for (const engine::Particle& p : cone->particles()) {
    EXPECT_NEAR(p.velocity.Magnitude(), 5.0f, 1e-3f);
    // The dot product of two unit vectors is the cosine of their angle, so a value of at least cos
    // 10°, about 0.985, keeps the particle within 10 degrees of the axis.
    EXPECT_GE(engine::Dot(p.velocity.Normalized(), axis), std::cos(10.0f * 3.14159265f / 180.0f) - 1e-4f);
  }
  // The sphere sends particles every way: some go down, some up.
  int down = 0;
  for (const engine::Particle& p : sphere->particles()) {
    EXPECT_NEAR(p.velocity.Magnitude(), 5.0f, 1e-3f);
    down += p.velocity.y < 0;
  }
  // About half of the 200 should head down. The band of 50 to 150 is wide enough to hold for other
  // seeds, yet fails if the directions favour one side.
  EXPECT_GT(down, 50);
  EXPECT_LT(down, 150);
}

TEST_F(ParticleTest, SwitchedOffEffectVanishesAndStartsOverWhenBack) {
  ParticleSystem* ps = Effect(false);
  Frames(1);
  ps->gameObject().SetActive(false);
  // No frame runs between switching off and this check, so the particles must be cleared at once.
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  ps->Play();  // ignored while inactive
  EXPECT_FALSE(ps->isPlaying());
  ps->gameObject().SetActive(true);  // playOnAwake
  EXPECT_TRUE(ps->isPlaying());
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 10);
}

}  // namespace
