// The screen flow of a level, on the build's real level scene: start screen, tap, play screen,
// points counter, red flash, win and lose screens.
#include <functional>
#include <string>

#include "LevelScene.h"
#include "engine/anim/Animator.h"
#include "engine/render/Renderer.h"
#include "engine/save/Prefs.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/player/Player.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerShields.h"
#include "game/player/Shield.h"
#include "game/screens/PlayMenu.h"
#include "game/screens/StartMenu.h"
#include "game/turrets/Turel.h"
#include "game/walls/Wall.h"

namespace Dravent {
namespace {

// Steps the level's screens through their states and checks what each one shows, hides and
// consumes. Screens are requested by a tag on a new entity, which the next frame picks up and
// deletes; the start screen is driven by calling StartGame, which waits out its delay before the
// run begins. Fades advance with the frames, so the cases count frames to know which alpha to
// expect. Stored points and the level number must be in place before the Load that reads them.
class ScreenFlowTest : public testing::LevelScene {
 protected:
  StartMenu& start() const { return static_cast<StartMenu&>(*data().ui->startMenu); }
  PlayMenu& play() const { return static_cast<PlayMenu&>(*data().ui->playMenu); }
  bool Shown(const engine::Handle<UIController>& p) const { return p->_container->activeSelf(); }
  // Render queues of the runner's listed renderers and of every shield's visual.
  std::vector<int> Queues() const {
    // The order is the same at each call, so two results can be compared as a whole. A shield's
    // visual is expected as its first child, with a renderer on it.
    std::vector<int> q;
    for (const auto& r : start().playerRands) q.push_back(r->drawnMaterial().renderQueue);
    for (const auto& s : data().scene->player->playerShields->_shields)
      q.push_back(s->transform().GetChild(0)->gameObject().GetComponent<engine::Renderer>()->drawnMaterial().renderQueue);
    return q;
  }
  // The argument serves only to deduce the tag's type. Each call makes a fresh entity, and its id
  // lets the caller check with IsAlive that the request was consumed.
  int Add(auto tag) {
    int e = world().NewEntity();
    world().GetPool<decltype(tag)>().Add(e);
    return e;
  }
};

TEST_F(ScreenFlowTest, StartScreenShowsTheLevelNumberInBothFormats) {
  // The same scene is loaded for each number, so the labels must take it from
  // Services::levelNumber and not from the scene.
  for (int level : {1, 12, 105}) {
    Services::levelNumber = level;
    Load(1);
    EXPECT_EQ(start().levelN->text, std::to_string(level));
    EXPECT_EQ(start().levelN1->text, std::to_string(level) + " LEVEL");
    EXPECT_TRUE(start().StartPanel->activeSelf());
  }
}

TEST_F(ScreenFlowTest, TapWaitsTheDelayWithRaisedRenderQueuesThenStartsTheRun) {
  Load(1);
  // With no listed renderers the queue checks below would say nothing about the runner.
  ASSERT_FALSE(start().playerRands.empty());
  const std::vector<int> before = Queues();
  start().StartGame();
  // Checked before any frame has run: the queues are raised inside StartGame itself.
  for (int q : Queues()) EXPECT_EQ(q, 3001);
  Frame();
  EXPECT_EQ(Count<RunTag>(), 0) << "nothing starts before the delay";
  EXPECT_TRUE(Shown(data().ui->startMenu));

  // The division is cut to whole frames; the two extra ones carry the wait past its end.
  Frames(static_cast<int>(start().delay / kDt) + 2);
  for (int q : Queues()) EXPECT_EQ(q, 2001);
  EXPECT_EQ(Count<RunTag>(), 1);
  EXPECT_EQ(Count<PlayMenuTag>(), 0) << "consumed by the screens in the next run";
  EXPECT_FALSE(Shown(data().ui->startMenu));
  EXPECT_FALSE(start().StartPanel->activeSelf());
  EXPECT_TRUE(Shown(data().ui->playMenu));
  EXPECT_EQ(data().scene->player->animator->GetInteger("Run"), 1);
  // The queues end at 2001 and are not put back to what they were before the tap.
  EXPECT_NE(before, Queues());
}

TEST_F(ScreenFlowTest, WithoutAShieldRingTheTapLeavesRenderQueuesAlone) {
  Load(1);
  const std::vector<int> before = Queues();
  // Without the ring both changes of the queues are skipped, the raising and the later lowering,
  // yet the run must still start.
  start().shield = nullptr;
  start().StartGame();
  EXPECT_EQ(Queues(), before);
  Frames(static_cast<int>(start().delay / kDt) + 2);
  EXPECT_EQ(Queues(), before);
  EXPECT_EQ(Count<RunTag>(), 1);
}

TEST_F(ScreenFlowTest, ADoubleTapDuringTheDelayStartsOneRun) {
  // Each tap starts its own wait, but the first to finish hides the start screen, and hiding a
  // panel stops every routine on it, the other wait included.
  Load(1);
  start().StartGame();
  Frame();
  start().StartGame();
  // The second wait began a frame after the first, so the margin is 4 here to get past the end of
  // both.
  Frames(static_cast<int>(start().delay / kDt) + 4);
  EXPECT_EQ(Count<RunTag>(), 1);
  EXPECT_EQ(data().scene->player->animator->GetInteger("Run"), 1);
}

TEST_F(ScreenFlowTest, PlayScreenIsShownOncePerRequest) {
  Load(1);
  int e = Add(PlayMenuTag{});
  Frame();
  EXPECT_FALSE(world().IsAlive(e));
  Frames(10);
  // Sampled in the middle of the fade. Had the request been served again, the fade would start
  // over from 0 and the next alpha would be lower.
  const float alpha = play()._canvas->alpha;
  EXPECT_GT(alpha, 0.2f);
  Frame();
  EXPECT_GT(play()._canvas->alpha, alpha) << "the fade goes on; it was not restarted";
}

TEST_F(ScreenFlowTest, LoseScreenOpensAndReportsOncePerLevel) {
  Load(1);
  // Two requests in the same frame: both entities must go, but the screen opens and the loss is
  // logged once.
  int a = Add(LooseMenuTag{});
  int b = Add(LooseMenuTag{});
  Frame();
  EXPECT_FALSE(world().IsAlive(a));
  EXPECT_FALSE(world().IsAlive(b));
  EXPECT_TRUE(Shown(data().ui->looseMenu));
  engine::Transform* controls = data().ui->input->transform().parent();
  ASSERT_NE(controls, nullptr);
  EXPECT_FALSE(controls->gameObject().activeSelf()) << "the input's parent goes off at a loss";

  Frames(10);
  const float alpha = data().ui->looseMenu->_canvas->alpha;
  // A request that comes when the screen is already up is still consumed, so it cannot linger and
  // be served later.
  int c = Add(LooseMenuTag{});
  Frame();
  EXPECT_FALSE(world().IsAlive(c));
  EXPECT_GE(data().ui->looseMenu->_canvas->alpha, alpha) << "not restarted from 0";
  EXPECT_EQ(LogCount("Level 1 Loose"), 1);
  int finished = 0;
  for (const auto& ev : sink->events) finished += ev.what == "finished" && !ev.completed;
  EXPECT_EQ(finished, 1);
  EXPECT_NE(DescribeRun(12).find("\"state\": \"lost\""), std::string::npos);
}

TEST_F(ScreenFlowTest, PointsCounterFollowsTheStoredAndEarnedPoints) {
  engine::Prefs::SetInt("Points", 35);
  Load(1);
  EXPECT_EQ(Services::points, 35);
  EXPECT_EQ(play().progress->text, "35") << "shown in the first frame, start screen still up";
  Services::points += 15;
  Frame();
  EXPECT_EQ(play().progress->text, "50");
}

TEST_F(ScreenFlowTest, NoStoredPointsKeepsTheAuthoredCounterText) {
  // Loaded by hand and not through Load, so that the text can be replaced before the first frame
  // runs.
  ASSERT_TRUE(engine::SceneManager::LoadSceneNow(1));
  engine::FrameLoop::Reset();
  scene().FindByPath("Screens/UI/Play")->GetComponent<PlayMenu>()->progress->text = "--";  // screens start inactive
  Frames(3);
  // With zero points the counter is not written at all; the first change to 20 is what replaces
  // the text.
  EXPECT_EQ(play().progress->text, "--");
  Services::points = 20;
  Frame();
  EXPECT_EQ(play().progress->text, "20");
}

TEST_F(ScreenFlowTest, EveryHitRestartsTheRedFlashAtFullAlpha) {
  Load(1);
  UIController& flash = *play().redSreen;
  play().ShowRedScreen();
  EXPECT_EQ(flash._canvas->alpha, 1.0f);
  EXPECT_TRUE(flash._container->activeSelf());
  Frames(60);
  // The flash fades over 2 s, 120 frames: 1 - 60 / 120 = 0.5.
  EXPECT_NEAR(flash._canvas->alpha, 0.5f, 0.02f);
  play().ShowRedScreen();
  EXPECT_EQ(flash._canvas->alpha, 1.0f);
  // 160 frames after the first hit the first flash would be long gone; this one still shows.
  Frames(100);
  EXPECT_TRUE(flash._container->activeSelf()) << "the 2 s count started again";
  EXPECT_NEAR(flash._canvas->alpha, 1.0f - 100.0f / 120.0f, 0.02f);
  // Hidden once the fade value drops below 0.05, at about 95 % of the 2 s.
  Frames(16);
  // 116 frames after the second hit the fade value is 1 - 116 / 120, about 0.033, and so under the
  // limit.
  EXPECT_FALSE(flash._container->activeSelf());
}

// The pips shown: how many are lit and how many are there at all.
struct Pips {
  int lit = 0, shown = 0;
};

TEST_F(ScreenFlowTest, HitPointPipsFollowTheRunnerAndStopAtNone) {
  Load(1);
  Player& runner = *data().scene->player;
  const engine::Transform& row = *play().hitPoints;
  auto pips = [&] {
    Pips p;
    for (int i = 0; i < row.childCount(); ++i) {
      const engine::GameObject& pip = row.GetChild(i)->gameObject();
      p.shown += pip.activeSelf();
      p.lit += pip.activeSelf() && pip.transform().GetChild(0)->gameObject().activeSelf();
    }
    return p;
  };
  ASSERT_GT(row.childCount(), 3) << "more pips than the runner's hit points, to show that the rest hide";
  Frame();
  EXPECT_EQ(pips().shown, 3);
  EXPECT_EQ(pips().lit, 3);
  runner.Damage();
  runner.Damage();
  Frame();
  EXPECT_EQ(pips().lit, 1);
  for (int i = 0; i < 3; ++i) runner.Damage();  // the last kills; two more land on the body
  Frame();
  ASSERT_LT(runner.hp, 0);
  EXPECT_EQ(play().shownHitPoints(), 0);
  EXPECT_EQ(pips().lit, 0);
  EXPECT_EQ(pips().shown, 3);
}

// The rising "+N": a copy of the screen's text at the world point, with the points written in,
// rising for a second and then gone; breaking a turret or a wall shows one where it stood.
TEST_F(ScreenFlowTest, PointsEarnedRiseFromWhereTheyWereEarned) {
  Load(1);
  auto earned = [&](const std::string& name) -> engine::GameObject* {
    for (engine::GameObject* r : scene().roots())
      if (r->name == name && !r->IsDestroyed()) return r;
    return nullptr;
  };
  ShowEarnedPoints(scene(), {0, 0, 0}, 0);
  EXPECT_EQ(earned("Earned +0"), nullptr) << "nothing earned, nothing shown";

  ShowEarnedPoints(scene(), {2, 0, 30}, 25);
  const engine::Handle<engine::GameObject> holder(earned("Earned +25"));
  ASSERT_TRUE(holder);
  EXPECT_NEAR((holder->transform().position() - engine::Vec3{2, 0, 30}).Magnitude(), 0, 1e-5f);
  engine::Transform& text = *holder->transform().GetChild(0);
  EXPECT_TRUE(text.gameObject().activeInHierarchy());
  EXPECT_EQ(text.GetChild(0)->gameObject().GetComponent<engine::Text>()->text, "+25");
  const float y0 = text.position().y;
  Frames(20);
  EXPECT_GT(text.position().y, y0 + 0.3f) << "it rises";
  Frames(45);
  EXPECT_FALSE(holder) << "gone after its second";

  struct Break {
    const char* name;
    std::function<engine::Vec3()> act;  // breaks it, returns where it stood
  };
  const Break breaks[] = {
      {"turret",
       [&] {
         Turel& t = *scene().FindObjectOfType<Turel>();
         for (int hits = t._pointsToBrake; hits > 0; --hits) t.DistructionProgress();
         return t.transform().position();
       }},
      {"wall",
       [&] {
         Wall& w = *scene().FindObjectOfType<Wall>();
         for (int hits = w._pointsToBrake; hits > 0; --hits) w.DistructionProgress();
         return w.transform().position();
       }},
  };
  for (const Break& b : breaks) {
    SCOPED_TRACE(b.name);
    const int before = Services::points;
    const engine::Vec3 at = b.act();
    const int gained = Services::points - before;
    ASSERT_GT(gained, 0);
    engine::GameObject* shown = earned("Earned +" + std::to_string(gained));
    ASSERT_NE(shown, nullptr);
    EXPECT_NEAR((shown->transform().position() - at).Magnitude(), 0, 1e-4f);
    Frames(70);
  }
}

// The red flash marks the edges of the screen: every panel of it lies in a band along an edge,
// so the shields' colours in the middle stay as they are while it shows.
TEST_F(ScreenFlowTest, TheRedFlashMarksTheEdgesAndLeavesTheMiddleClear) {
  Load(1);
  play().ShowRedScreen();
  const engine::UiRect screen{0, 0, 1080, 1920};
  // The rect of an element: its parent's, placed by its own RectTransform when it has one.
  std::function<engine::UiRect(const engine::Transform&)> rectOf = [&](const engine::Transform& t) {
    const engine::UiRect parent = t.parent() && t.parent() != &play().redSreen->transform() ? rectOf(*t.parent()) : screen;
    const auto* rt = t.gameObject().GetComponent<engine::RectTransform>();
    return rt ? rt->Resolve(parent) : parent;
  };
  const engine::Transform& container = play().redSreen->_container->transform();
  ASSERT_TRUE(container.gameObject().activeSelf());
  EXPECT_EQ(container.gameObject().GetComponent<engine::Image>(), nullptr) << "no panel over the whole screen";
  bool left = false, right = false, top = false, bottom = false;
  int panels = 0;
  for (const engine::Image* image : container.gameObject().GetComponentsInChildren<engine::Image>()) {
    const engine::UiRect r = rectOf(image->transform());
    SCOPED_TRACE(image->gameObject().name);
    ++panels;
    // Clear of the middle three fifths across and down.
    const bool inMiddle = r.x < 0.8f * screen.width && r.x + r.width > 0.2f * screen.width &&
                          r.y < 0.8f * screen.height && r.y + r.height > 0.2f * screen.height;
    EXPECT_FALSE(inMiddle) << r.x << " " << r.y << " " << r.width << " " << r.height;
    left |= r.x <= 0 && r.height >= screen.height;
    right |= r.x + r.width >= screen.width && r.height >= screen.height;
    bottom |= r.y <= 0 && r.width >= screen.width;
    top |= r.y + r.height >= screen.height && r.width >= screen.width;
  }
  EXPECT_GT(panels, 0);
  EXPECT_TRUE(left && right && top && bottom) << "all four edges are marked";
}

TEST_F(ScreenFlowTest, OpeningFadeTakesOneSecond) {
  Load(1);
  UIController& fade = *data().ui->gameFade;
  EXPECT_TRUE(fade._container->activeSelf());
  EXPECT_FALSE(fade._canvas->interactable);
  // The value falls below 0.05 around frame 57 of 60, so 55 frames are just short of the end and
  // 60 are past it.
  Frames(55);
  EXPECT_TRUE(fade._container->activeSelf());
  Frames(5);
  EXPECT_FALSE(fade._container->activeSelf());
}

}  // namespace
}  // namespace Dravent
