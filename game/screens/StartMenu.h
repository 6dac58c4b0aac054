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

  // Switches the start content on and writes the level texts.
  void Init();
  // The tap-to-play handler: starts the run after `delay`. Every call starts one more wait.
  void StartGame();

 private:
  engine::Routine DelayAndStart(float delaySeconds);
  // Render queue of the runner's and the shields' materials.
  void SetRenderQueue(int queue);
};

// The format "{0}" and "{0} LEVEL" applied to a level number.
std::string LevelText(int levelNumber);
std::string LevelCaption(int levelNumber);

}  // namespace Dravent
