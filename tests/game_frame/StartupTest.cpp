// A level scene's start-up and schedule, through the real build's scenes.
#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LevelScene.h"
#include "engine/anim/Animator.h"
#include "game/frame/Analytics.h"
#include "game/player/Player.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerShields.h"
#include "game/player/Shield.h"
#include "game/screens/UIController.h"
#include "game/turrets/LinePointsPosition.h"
#include "game/turrets/Turel.h"

namespace Dravent {
namespace {

using testing::LevelScene;

// Adds nothing to LevelScene; it only gives these tests a suite name of their own.
class StartupTest : public LevelScene {};

// Probes the ids from 0 to upTo - 1 one by one, so an entity with id 64 or higher is missed at the
// default. Sets compared with each other must therefore come from worlds small enough to fit, and
// be taken with the same upTo.
std::set<int> AliveIds(engine::ecs::World& world, int upTo = 64) {
  std::set<int> ids;
  for (int e = 0; e < upTo; ++e)
    if (world.IsAlive(e)) ids.insert(e);
  return ids;
}

TEST_F(StartupTest, LevelStartWiresTheRunnerTheRingTheScreensAndTheCameraTarget) {
  Load(1);
  GameData& d = data();
  // Compares addresses, not contents: an equal copy of the configuration would fail here.
  EXPECT_EQ(d.config.get(), startup().m_config.get());
  ASSERT_TRUE(d.scene && d.ui && d.cam && d.analytics);

  // The runner stands on the start point, at full hit points, not running.
  Player& runner = *d.scene->player;
  const engine::Vec3 spawn = scene().FindWithTag("Respawn")->transform().position();
  EXPECT_NEAR(runner.transform().position().z, spawn.z, 1e-4f);
  EXPECT_EQ(runner.hp, d.config->playerHP);
  EXPECT_EQ(Count<RunTag>(), 0);

  // The ring is built: one shield per colour, each named after its colour's id.
  const auto& shields = runner.playerShields->_shields;
  // Also keeps the loop below from passing on an empty ring, where 0 names would equal 0 shields.
  ASSERT_GE(shields.size(), 3u);
  std::set<std::string> names;
  for (const auto& s : shields) {
    ASSERT_TRUE(s);
    EXPECT_EQ(s->gameObject().name, std::to_string(s->color->id));
    EXPECT_EQ(s->gameObject().layer(), 12);
    names.insert(s->gameObject().name);
  }
  EXPECT_EQ(names.size(), shields.size()) << "distinct colours, distinct ids";

  // Exactly one aim entity and one camera target, following the runner.
  EXPECT_EQ(Count<InputInfoData>(), 1);
  // Fatal on failure, because the next line takes the pool's first entity without looking at its
  // size.
  ASSERT_EQ(Count<CameraTargetData>(), 1);
  int target = world().GetPool<CameraTargetData>().GetEntities()[0];
  // The target must refer to the runner's own transform; a copy of its position would stand still
  // once the runner moves.
  EXPECT_EQ(world().GetPool<CameraTargetData>().Get(target).transform.Get(), &runner.transform());

  // Every panel under the screens got the world; the start screen is up behind the fade.
  for (UIController* panel : d.ui->gameObject().GetComponentsInChildren<UIController>()) EXPECT_EQ(panel->world, &world());
  EXPECT_TRUE(d.ui->startMenu->_container->activeSelf());
  EXPECT_TRUE(d.ui->gameFade->_container->activeSelf());
  EXPECT_FALSE(d.ui->playMenu->_container->activeSelf());
  EXPECT_EQ(LogCount("Level 1 Start"), 1);
  ASSERT_EQ(sink->events.size(), 1u);
  EXPECT_EQ(sink->events[0].level, "1");
}

TEST_F(StartupTest, CameraTargetIsUsedInTheFirstFrame) {
  // The camera system's Init runs after the scene wiring, so the very first run already eases
  // the rig towards the runner instead of jumping or staying put.
  ASSERT_TRUE(engine::SceneManager::LoadSceneNow(1));
  // This test loads the scene itself instead of calling the fixture's Load, so that the single
  // Frame() below is the first one the new scene runs.
  engine::FrameLoop::Reset();
  engine::Transform& rig = scene().FindByPath("CameraRig")->transform();
  rig.SetPosition(rig.position() + engine::Vec3{4, 2, -3});  // away from where it will settle
  const engine::Vec3 before = rig.position();
  Frame();
  const engine::Vec3 after = rig.position();
  // Taken after the frame, so the goal belongs to the same moment as the rig's new position.
  const engine::Vec3 goal = data().scene->player->transform().position() + data().config->cameraOffset;
  // The three checks work together. This one has a small tolerance and would pass for a rig that
  // never moved; the next rules that out, and the last rules out a rig that jumped straight to the
  // goal.
  EXPECT_LT((after - goal).Magnitude(), (before - goal).Magnitude() + 1e-6f);
  EXPECT_GT((after - before).Magnitude(), 0.0f);
  EXPECT_GT((after - goal).Magnitude(), 1e-3f) << "smoothed, not snapped";
}

TEST_F(StartupTest, TimersFireBeforeTheScreensAndTheDestroyerInTheSameFrame) {
  Load(1);
  engine::GameObject* doomed = scene().CreateGameObject("Doomed");
  // The raw pointer dangles once the object is destroyed; the handle turns false instead, so only
  // the handle is asked after the frame.
  engine::Handle<engine::GameObject> watch(doomed);
  engine::ecs::World& w = world();
  int win = w.NewEntity();
  // A delay of 0 is already used up, so this timer fires in the first pass that sees it and puts
  // its payload on the same entity. The systems that read the payload must run later in that pass,
  // or the checks below would need a second frame.
  auto& tw = w.GetPool<Timer<WinMenuTag>>().Add(win);
  tw.delay = 0;
  tw.component = WinMenuTag{};
  int kill = w.NewEntity();
  auto& tk = w.GetPool<Timer<DestroyData>>().Add(kill);
  tk.delay = 0;
  tk.component = DestroyData{{}, doomed, 0};

  Frame();
  EXPECT_FALSE(watch) << "destroyed in the frame its timer fired";
  EXPECT_FALSE(w.IsAlive(kill));
  // An entity goes when its last component is removed, so this shows that both the timer and the
  // tag it turned into are gone.
  EXPECT_FALSE(w.IsAlive(win)) << "UISystem consumed the tag in the same frame";
  EXPECT_TRUE(data().ui->winMenu->_container->activeSelf());
  EXPECT_FALSE(data().ui->input->gameObject().activeSelf());
  EXPECT_EQ(LogCount("Level 1 Win"), 1);
  EXPECT_NE(Dravent::DescribeRun(1).find("\"state\": \"won\""), std::string::npos);
}

// Turrets aim and fire before the aim lines are placed, in the same late step: a burst's line is
// up in the very frame its first bullet leaves, not a frame behind.
TEST_F(StartupTest, AnAimLineShowsInTheFrameItsTurretsFirstBurstBegins) {
  Load(1);
  Turel* first = nullptr;
  // Picks the turret with the smallest z, the first one met by a runner who moves towards greater
  // z.
  for (Turel* t : scene().FindObjectsOfType<Turel>())
    if (!first || t->transform().position().z < first->transform().position().z) first = t;
  ASSERT_TRUE(first && first->_line);
  Player& runner = *data().scene->player;
  PlayerShields& ring = *runner.playerShields;
  // The ring turned so that the shield of the turret's colour faces down the course, at it.
  for (auto& s : ring._shields)
    if (s->color->id == first->_color->id) {
      // The shield's yaw measured from the ring. Turning the ring to minus this angle brings the
      // shield to world yaw 0. With the ring at 300 and the shield at 60 the difference is -240;
      // the ring is set to 240, and the shield, 120 further on, ends at 360, which is 0. The wrap
      // at 360 needs no special care.
      const float yaw = s->transform().eulerAngles().y - ring.transform().eulerAngles().y;
      ring.transform().SetRotation(engine::Quat::Euler(0, -yaw, 0));
    }
  // Just out of its range; running, it comes in within a few frames.
  runner.transform().SetPosition(first->transform().position() - engine::Vec3{0, 0, first->_distToPlayer + 8});
  // Puts the run tag into the world directly, which skips the tap, the start delay and the start
  // screen's closing.
  world().GetPool<RunTag>().Add(world().NewEntity());
  int frames = 0;
  // The line is checked to be hidden before each frame, so when the loop ends on a count of 1, the
  // burst began in the frame just run and the line must have come up in it. If no burst comes, the
  // loop gives up after 120 frames and the count check below fails.
  while (Count<ActiveLinePool>() == 0 && frames++ < 120) {
    ASSERT_FALSE(first->_line->gameObject().activeSelf());
    Frame();
  }
  ASSERT_EQ(Count<ActiveLinePool>(), 1) << "the burst began";
  // When the burst ends the loop, the counter equals the frames run, because the count is tested
  // first and stops the increment. More than 1 means the runner really started out of range.
  EXPECT_GT(frames, 1);
  EXPECT_TRUE(first->_line->gameObject().activeSelf());
}

TEST_F(StartupTest, ReloadingTheSceneBuildsAFreshWorld) {
  Load(1);
  engine::Handle<EcsStartup> first(&startup());
  // Taken before the timers below are added, so it holds just what a fresh start creates.
  const std::set<int> ids = AliveIds(world());
  // Leave something behind in the old world.
  for (int i = 0; i < 5; ++i) world().GetPool<Timer<WinMenuTag>>().Add(world().NewEntity()).delay = 100;

  engine::SceneManager::LoadScene(1);
  Frame();  // the load happens at the end of this frame
  Frame();
  EXPECT_FALSE(first);
  EXPECT_EQ(Count<Timer<WinMenuTag>>(), 0);
  // The five leftover timers had ids of their own in the old world. A world that was kept, or a
  // numbering that went on from the old one, would give a different set.
  EXPECT_EQ(AliveIds(world()), ids) << "entity ids start afresh";
  // The log runs on across the reload, so it holds one start line for each of the two loads.
  EXPECT_EQ(LogCount("Level 1 Start"), 2);
}

TEST_F(StartupTest, ACopyTakesTheSceneFieldsAndBuildsNothingOfTheOriginal) {
  Load(1);
  EcsStartup& original = startup();
  {
    // The inner block makes the copy's destructor run before the checks on the original below.
    EcsStartup copy(original);
    EXPECT_EQ(copy.m_config.get(), original.m_config.get());
    EXPECT_EQ(copy._camera.Get(), original._camera.Get());
    EXPECT_EQ(copy._ui.Get(), original._ui.Get());
    EXPECT_EQ(copy._scene.Get(), original._scene.Get());
    EXPECT_EQ(copy._analytics.Get(), original._analytics.Get());
    EXPECT_EQ(copy.ecsWorld, nullptr);
    EXPECT_EQ(copy.updateSystems, nullptr);
    EXPECT_EQ(copy.gameData(), nullptr);
  }  // the copy goes without tearing down what the original built
  ASSERT_NE(original.ecsWorld, nullptr);
  ASSERT_NE(original.gameData(), nullptr);
  const int alive = static_cast<int>(AliveIds(world()).size());
  // A frame after the copy's end shows that the original's systems still run on a live world, and
  // neither lose nor add entities.
  Frame();
  EXPECT_EQ(static_cast<int>(AliveIds(world()).size()), alive);
}

// The same zero-delay timer brings up the win screen and its log line within one frame in the
// timer test above, so any system run during the shutdown would leave a trace in the log.
TEST_F(StartupTest, UnloadingWithPendingWorkRunsNoSystem) {
  Load(1);
  auto& t = world().GetPool<Timer<WinMenuTag>>().Add(world().NewEntity());
  t.delay = 0;
  t.component = WinMenuTag{};
  // A bare tag needs no timer to fire first, so this also catches a shutdown that runs the
  // screens' system alone.
  world().GetPool<LooseMenuTag>().Add(world().NewEntity());
  engine::SceneManager::Shutdown();
  EXPECT_EQ(LogCount("Level 1 Win"), 0);
  EXPECT_EQ(LogCount("Level 1 Loose"), 0);
}

TEST_F(StartupTest, TapStartsTheRunAfterTheDelayAndDragsTurnTheRing) {
  Load(1);
  Frames(70);  // the opening fade is over
  EXPECT_FALSE(data().ui->gameFade->_container->activeSelf());
  Player& runner = *data().scene->player;
  const float z0 = runner.transform().position().z;

  Tap();
  Frames(30);  // the start delay, then the play screen's fade
  EXPECT_EQ(Count<RunTag>(), 1);
  EXPECT_FALSE(data().ui->startMenu->_container->activeSelf());
  EXPECT_TRUE(data().ui->playMenu->_container->activeSelf());
  EXPECT_TRUE(data().ui->input->gameObject().activeSelf());
  EXPECT_EQ(runner.animator->GetInteger("Run"), 1);
  EXPECT_GT(runner.transform().position().z, z0 + 1.0f);
  EXPECT_NE(DescribeRun(100).find("\"state\": \"running\""), std::string::npos);

  const float yaw0 = runner.playerShields->transform().eulerAngles().y;
  Frame([] { engine::Input::OnPointerDown(300, 1200); });
  // One move per frame, from x = 360 to 300 + 60 * 6 = 660 at a constant height. The release below
  // is at 660 too, so it adds no movement of its own.
  for (int i = 1; i <= 6; ++i) Frame([i] { engine::Input::OnPointerMove(300 + 60.0f * i, 1200); });
  Frame([] { engine::Input::OnPointerUp(660, 1200); });
  const float yaw1 = runner.playerShields->transform().eulerAngles().y;
  // Only the size of the turn is checked, not its direction. A yaw that wraps, say from 350 to 10,
  // reads as 340 and still passes.
  EXPECT_GT(std::abs(yaw1 - yaw0), 1.0f) << "a horizontal drag turns the ring";
}

// A level whose screens are complete and correct; each case below breaks one thing.
nlohmann::json ScreensLevel() {
  using nlohmann::json;
  // Builds a panel object: a CanvasGroup, the given behaviour and one child container. json::array
  // is spelled out for the lists because nlohmann turns a braced list of pairs that begin with a
  // string into an object.
  auto panel = [](const char* name, json behaviour, json container) {
    return json{{"name", name}, {"components", json::array({{{"type", "CanvasGroup"}}, behaviour})}, {"children", json::array({container})}};
  };
  // Only the container is inactive. The panel around it must stay active, since an inactive panel
  // is one of the cases refused below.
  auto hidden = [] { return json{{"name", "Container"}, {"active", false}}; };
  json start = panel("Start",
                     {{"type", "StartMenu"},
                      {"fields", {{"levelN", "Container/Level"}, {"levelN1", "Container/Caption"}, {"StartPanel", "Container"}, {"delay", 0.25}}}},
                     {{"name", "Container"},
                      {"children", json::array({{{"name", "Level"}, {"components", json::array({{{"type", "Text"}}})}},
                                                {{"name", "Caption"}, {"components", json::array({{{"type", "Text"}}})}}})}});
  // Paths without a leading slash start at the object that holds the component, those with one at
  // the scene's root. The Flash panel is in the scene only for this reference; the screens object
  // has no field for it.
  json play = panel("Play", {{"type", "PlayMenu"}, {"fields", {{"progress", "Container/Points"}, {"redSreen", "/UI/Flash"}}}},
                    {{"name", "Container"}, {"active", false}, {"children", json::array({{{"name", "Points"}, {"components", json::array({{{"type", "Text"}}})}}})}});
  return json{
      {"name", "Screens"},
      {"objects",
       json::array({
           {{"name", "Game"},
            {"components", json::array({{{"type", "EcsStartup"},
                                         {"fields", {{"m_config", "config/Configuration.json"}, {"_camera", "/CameraRig"}, {"_ui", "/UI"},
                                                     {"_scene", "/Game"}, {"_analytics", "/Game"}}}},
                                        {{"type", "SceneObjects"}, {"fields", {{"player", "/Runner"}}}},
                                        {{"type", "Analytics"}}})}},
           {{"name", "Respawn"}, {"tag", "Respawn"}},
           {{"template", "templates/Runner.json"}},
           {{"template", "templates/CameraRig.json"}},
           {{"name", "Controls"}, {"children", json::array({{{"template", "templates/InputController.json"}}})}},
           {{"name", "UI"},
            {"active", false},  // start-up switches the screens object on
            {"components", json::array({{{"type", "UIObjects"},
                                         {"fields", {{"gameFade", "Fade"}, {"startMenu", "Start"}, {"winMenu", "Win"}, {"looseMenu", "Loose"},
                                                     {"playMenu", "Play"}, {"miniGameMenu", "Hint"}, {"input", "/Controls/Input"}}}}})},
            {"children", json::array({start, play, panel("Flash", {{"type", "UIController"}}, hidden()),
                                      panel("Hint", {{"type", "UIController"}}, hidden()), panel("Win", {{"type", "WinMenu"}}, hidden()),
                                      panel("Loose", {{"type", "LooseMenu"}}, hidden()), panel("Fade", {{"type", "UIController"}}, hidden())})}},
       })}};
}

// Returns a reference into the scene, so a caller can edit the panel in place; it must not be used
// after the children array changes. Only direct children are searched, and the lookup expects the
// root to have children with names, as the UI object does.
nlohmann::json& Child(nlohmann::json& scene, const std::string& root, const std::string& name) {
  for (auto& o : scene["objects"])
    if (o.value("name", "") == root)
      for (auto& c : o["children"])
        if (c["name"] == name) return c;
  // Throwing makes a mistyped name fail the test, where a silent miss would leave the scene
  // unbroken.
  throw std::runtime_error("no " + root + "/" + name);
}

// A panel that start-up can never create, or a start screen that never gets the world, would
// crash the frame of the first loss or the end of the start delay; such scenes are refused.
TEST_F(StartupTest, ScreensThatStartUpCannotReachAreRefusedWithThePanelNamed) {
  using nlohmann::json;
  // Each case gets a freshly built scene and makes one change to it. The first changes nothing and
  // must load, which shows that the later refusals come from the change and not from the scene
  // itself.
  struct Case {
    const char* what;
    std::function<void(json&)> breakIt;
    const char* field;  // named in the error; nullptr: the scene loads
  } cases[] = {
      {"complete screens", [](json&) {}, nullptr},
      {"lose panel inactive", [](json& s) { Child(s, "UI", "Loose")["active"] = false; }, "looseMenu"},
      {"win panel under an inactive group",
       [](json& s) {
         for (auto& o : s["objects"])
           if (o.value("name", "") == "UI") {
             // Copied by value before the erase, which would otherwise shift or destroy what a
             // reference points at. The removal compares whole panels, and their names differ, so
             // exactly one goes.
             json win = Child(s, "UI", "Win");
             auto& kids = o["children"];
             kids.erase(std::remove(kids.begin(), kids.end(), win), kids.end());
             kids.push_back({{"name", "Group"}, {"active", false}, {"children", json::array({win})}});
             // The field follows the panel to its new path, so the reference still resolves and
             // the inactive group is the only thing wrong. UIObjects has to stay the UI object's
             // first component for this index to hold.
             o["components"][0]["fields"]["winMenu"] = "Group/Win";
           }
       },
       "winMenu"},
      {"start screen outside the screens object",
       [](json& s) {
         json start = Child(s, "UI", "Start");
         for (auto& o : s["objects"])
           if (o.value("name", "") == "UI") {
             auto& kids = o["children"];
             kids.erase(std::remove(kids.begin(), kids.end(), start), kids.end());
             o["components"][0]["fields"]["startMenu"] = "/Start";
           }
         // Appended only after the loop, because growing the array while walking through it could
         // invalidate the iteration.
         s["objects"].push_back(start);
       },
       "startMenu"},
  };
  const std::filesystem::path tmp = dir.path() / "screens";
  std::filesystem::create_directories(tmp);
  // Makes the temporary folder readable as testdata/ beside the real assets, which is why the file
  // is written to tmp but loaded as testdata/Screens.json.
  testing::AssetsWithTestData assets(DEFLECT_TEST_ASSETS, tmp);
  for (const Case& c : cases) {
    json scene = ScreensLevel();
    c.breakIt(scene);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the loader opens it. Each case overwrites the one before.
    std::ofstream(tmp / "Screens.json") << scene.dump(1);
    engine::SceneLoadResult r = engine::SceneLoader(assets.path()).Load("testdata/Screens.json", 1);
    std::string all;
    for (const auto& e : r.errors) all += e + "\n";
    if (!c.field) {
      EXPECT_TRUE(r.scene) << c.what << ":\n" << all;
      continue;
    }
    EXPECT_FALSE(r.scene) << c.what;
    // Exactly one error: a single broken panel must not set off further messages that hide the
    // cause.
    ASSERT_EQ(r.errors.size(), 1u) << c.what << ":\n" << all;
    // The quotes are part of the search, so the field's whole name must appear and not just a
    // longer word containing it.
    EXPECT_NE(all.find(std::string("'") + c.field + "'"), std::string::npos) << c.what << ":\n" << all;
  }
}

// One load has to report every fault in the fixture, not stop at the first. The search is
// case-sensitive, so startMenu, the field, and StartMenu, the component type, are two separate
// checks.
TEST_F(StartupTest, BrokenScreenWiringIsRefusedWithTheFieldNamed) {
  engine::SceneLoader loader(testing::AssetsWithFixtures());
  engine::SceneLoadResult r = loader.Load("testdata/BrokenScreens.json");
  EXPECT_FALSE(r.scene);
  std::string all;
  for (const auto& e : r.errors) all += e + "\n";
  EXPECT_NE(all.find("startMenu"), std::string::npos) << all;
  EXPECT_NE(all.find("StartMenu"), std::string::npos) << all;
  EXPECT_NE(all.find("CanvasGroup"), std::string::npos) << all;
  EXPECT_NE(all.find("_analytics"), std::string::npos) << all;
}

}  // namespace
}  // namespace Dravent
