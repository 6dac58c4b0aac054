// Which screen a person sees: one rule for the run's summary, the bot and the page.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/Scene.h"
#include "engine/ecs/World.h"
#include "game/frame/Components.h"
#include "game/frame/SceneObjects.h"
#include "game/screens/CurrentScreen.h"
#include "game/screens/UIController.h"

namespace Dravent {
namespace {

// The screens as a level holds them: each panel under the screens object, its container the
// first child, every container switched off.
struct Screens {
  engine::Scene scene;
  UIObjects* ui = nullptr;
  engine::GameObject* group = nullptr;  // a parent of the outcome panels, as a canvas might be

  Screens() {
    engine::GameObject* root = scene.CreateGameObject("UI");
    ui = root->AddComponent<UIObjects>();
    group = scene.CreateGameObject("Outcome", &root->transform());
    ui->startMenu = Panel("Start", root);
    ui->winMenu = Panel("Win", group);
    ui->looseMenu = Panel("Loose", group);
    ui->miniGameMenu = Panel("Bonus", root);
  }
  UIController* Panel(const char* name, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateGameObject(name, &parent->transform());
    engine::GameObject* container = scene.CreateGameObject("Container", &go->transform());
    container->SetActive(false);
    // What the panel finds when the scene starts.
    auto* panel = go->AddComponent<UIController>();
    panel->_container = container;
    return panel;
  }
  static void Up(const engine::Handle<UIController>& panel) { panel->_container->SetActive(true); }
};

TEST(CurrentScreen, ThePanelOnTopIsTheScreenAndAPanelUnderAnInactiveParentIsNotShowing) {
  struct Case {
    const char* name;
    std::function<void(Screens&, engine::ecs::World&)> twist;
    Screen shown;
  };
  const Case cases[] = {
      {"NothingUp", [](Screens&, engine::ecs::World&) {}, Screen::Running},
      {"Start", [](Screens& s, engine::ecs::World&) { Screens::Up(s.ui->startMenu); }, Screen::Start},
      {"WinOverStart",
       [](Screens& s, engine::ecs::World&) { Screens::Up(s.ui->startMenu), Screens::Up(s.ui->winMenu); }, Screen::Won},
      {"LoseOverWin",
       [](Screens& s, engine::ecs::World&) { Screens::Up(s.ui->winMenu), Screens::Up(s.ui->looseMenu); }, Screen::Lost},
      {"BonusHint", [](Screens& s, engine::ecs::World&) { Screens::Up(s.ui->miniGameMenu); }, Screen::Bonus},
      {"BonusRecord",
       [](Screens&, engine::ecs::World& w) { w.GetPool<BonusGameData>().Add(w.NewEntity()); }, Screen::Bonus},
      // Switched on, but its parent is off: nothing of it is on the screen.
      {"LoseUnderAnInactiveParent",
       [](Screens& s, engine::ecs::World&) { Screens::Up(s.ui->looseMenu), s.group->SetActive(false); },
       Screen::Running},
      {"WinUnderAnInactiveParentOverStart",
       [](Screens& s, engine::ecs::World&) {
         Screens::Up(s.ui->startMenu), Screens::Up(s.ui->winMenu), s.group->SetActive(false);
       },
       Screen::Start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screens screens;
    engine::ecs::World world;
    c.twist(screens, world);
    EXPECT_EQ(CurrentScreen(*screens.ui, world), c.shown);
    EXPECT_EQ(IsUp(screens.ui->looseMenu), c.shown == Screen::Lost) << "the panel's own test reads the same rule";
  }
}

}  // namespace
}  // namespace Dravent
