#pragma once
// The start screen: shows the level number and waits for the tap that starts the run.
#include <string>
#include <vector>

#include "game/screens/UIController.h"

namespace engine {
class Text;
class Renderer;
}  // namespace engine

namespace Dravent {

class PlayerShields;  // game/player

class StartMenu : public engine::ComponentT<StartMenu, UIController> {
 public:
  engine::Handle<engine::Text> levelN;   // the level number alone
  engine::Handle<engine::Text> levelN1;  // "{0} LEVEL"
  engine::Handle<engine::GameObject> StartPanel;
  float delay = 0;  // seconds between the tap and the run
  std::vector<engine::Handle<engine::Renderer>> playerRands;
  engine::Handle<PlayerShields> shield;
  int musicTrack = 0;  // the music loop of this level's look (0 to 2), set by the level  // may be empty: then no render queue changes
  // The course of the day's entry (game/course/CourseOfTheDay.h); either may be unset.
  engine::Handle<engine::GameObject> courseButton;  // hidden when no course is offered, and in the course
  engine::Handle<engine::Text> courseLabel;         // its name and best, or what the program is doing

  // Switches the start content on and writes the level texts.
  void Init();
  // The tap-to-play handler: starts the run after `delay`. Every call starts one more wait.
  void StartGame();
  // The course of the day's entry: asks for today's course.
  void CourseButton();
  // Writes the entry's label again (the program's status changes while it makes the course).
  void UpdateCourseEntry();
  // While the start screen shows, the entry follows the program's status as it changes (the
  // course made, or given up), not only when the screen is next built.
  void Update() override;

 private:
  engine::Routine DelayAndStart(float delaySeconds);
  // Render queue of the runner's and the shields' materials.
  void SetRenderQueue(int queue);
};

// The format "{0}" and "{0} LEVEL" applied to a level number.
std::string LevelText(int levelNumber);
std::string LevelCaption(int levelNumber);

}  // namespace Dravent
