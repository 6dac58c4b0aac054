/*
 * Fills the start screen and carries the tap through to the run. Init writes the level or course
 * texts, Update keeps the course entry current while the panel is visible, and StartGame begins a
 * wait that ends by requesting the run and hiding the screen. The world must be set before that
 * wait ends.
 */
#include "game/screens/StartMenu.h"

#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "game/course/CourseOfTheDay.h"
#include "game/frame/Components.h"
#include "game/frame/Services.h"
#include "game/player/PlayerShields.h"
#include "game/player/Shield.h"

namespace Dravent {

std::string LevelText(int levelNumber) { return std::to_string(levelNumber); }
std::string LevelCaption(int levelNumber) { return std::to_string(levelNumber) + " LEVEL"; }

void StartMenu::Init() {
  StartPanel->SetActive(true);
  levelN->text = LevelText(Services::levelNumber);
  levelN1->text = LevelCaption(Services::levelNumber);
  if (CourseOfTheDay::playing) {
    levelN->text = "DAY";
    levelN1->text = "COURSE OF THE DAY";
  }
  UpdateCourseEntry();
}

void StartMenu::UpdateCourseEntry() {
  // With today at 5 and playing at 0 the button shows; once playing is nonzero it hides.
  if (courseButton) courseButton->SetActive(CourseOfTheDay::today != 0 && CourseOfTheDay::playing == 0);
  if (courseLabel) courseLabel->text = CourseOfTheDay::EntryText();
}

void StartMenu::Update() {
  // Writing the same state again changes nothing.
  if (StartPanel && StartPanel->activeInHierarchy()) UpdateCourseEntry();
}

void StartMenu::CourseButton() {
  CourseOfTheDay::Request();
  UpdateCourseEntry();
}

void StartMenu::StartGame() {
  StartRoutine(DelayAndStart(delay));
  SetRenderQueue(3001);
}

engine::Routine StartMenu::DelayAndStart(float delaySeconds) {
  co_await engine::WaitForSeconds(delaySeconds);
  SetRenderQueue(2001);
  // UISystem consumes this request to open the play screen; helper lines stay idle until a RunTag
  // exists.
  world->GetPool<PlayMenuTag>().Add(world->NewEntity());
  world->GetPool<RunTag>().Add(world->NewEntity());
  StartPanel->SetActive(false);
  // Show stops this panel's routines, so it comes last; it also cancels a second tap's wait.
  Show(false, 0);
}

void StartMenu::SetRenderQueue(int queue) {
  if (!shield) return;
  for (const auto& r : playerRands)
    if (r) r->material().renderQueue = queue;
  for (const auto& s : shield->_shields) {
    if (!s || s->transform().childCount() == 0) continue;
    if (auto* r = s->transform().GetChild(0)->gameObject().GetComponent<engine::Renderer>())
      r->material().renderQueue = queue;
  }
}

}  // namespace Dravent
