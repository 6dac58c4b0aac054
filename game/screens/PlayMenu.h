#pragma once
// The play screen: the points counter, the red flash of a hit and the course progress bar.
#include "game/screens/UIController.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace Dravent {

class SceneObjects;  // game/frame

class PlayMenu : public engine::ComponentT<PlayMenu, UIController> {
 public:
  engine::Handle<engine::Text> progress;    // shows the points
  engine::Handle<UIController> redSreen;    // the red flash panel
  int currentPoints = 0;                    // the points last written to progress
  // The bar's fill, stretched from the left by the share of the course run; may be empty.
  engine::Handle<engine::RectTransform> courseFill;

  // Writes the current points to the counter.
  void UpdatePoints();
  // Flashes the red panel at full alpha, fading over 2 s; a new hit restarts it.
  void ShowRedScreen();

  // Runs whether the screen is shown or not: the panel object stays active.
  void Update() override;

  // The share of the course run, 0 to 1, as the bar shows it.
  float courseFraction() const { return courseFraction_; }

 private:
  engine::Handle<SceneObjects> sceneObjects_;  // the runner and the finish zone
  bool courseKnown_ = false;  // the runner's starting place is taken at the first step
  float startZ_ = 0;
  float courseFraction_ = 0;
  void UpdateCourse();
};

// How far z is from startZ towards finishZ, clamped to 0..1; 0 for a course of no length.
float CourseFraction(float startZ, float finishZ, float z);

}  // namespace Dravent
