#pragma once
// The play screen: the points counter, the red flash of a hit, the course progress bar, the
// runner's hit points, and the rising "+N" where points are earned.
#include "engine/math/Vec3.h"
#include "game/screens/UIController.h"

namespace engine {
class RectTransform;
class Scene;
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
  // One pip per hit point: child i is lit (its first child shown) while the runner has more than
  // i hit points; pips beyond the runner's full hit points are hidden. May be empty.
  engine::Handle<engine::Transform> hitPoints;
  // The rising "+N" (a world-placed canvas with a text in its first child and an animator with a
  // "Fade" state), copied to where points are earned; may be empty.
  engine::Handle<engine::GameObject> earnedText;

  // Writes the current points to the counter.
  void UpdatePoints();
  // Flashes the red panel at full alpha, fading over 2 s; a new hit restarts it.
  void ShowRedScreen();
  // Shows "+amount" rising from the world point `at` for a second.
  void ShowEarned(engine::Vec3 at, int amount);

  // Runs whether the screen is shown or not: the panel object stays active.
  void Update() override;

  // The share of the course run, 0 to 1, as the bar shows it.
  float courseFraction() const { return courseFraction_; }
  // The hit points the pips show: the runner's, never below zero.
  int shownHitPoints() const { return shownHp_; }

 private:
  engine::Handle<SceneObjects> sceneObjects_;  // the runner and the finish zone
  bool courseKnown_ = false;  // the runner's starting place is taken at the first step
  float startZ_ = 0;
  float courseFraction_ = 0;
  int fullHp_ = -1;   // the runner's hit points at the first step: the pips there are
  int shownHp_ = -1;  // what the pips show now
  void UpdateCourse();
  void UpdateHitPoints();
};

// Shows "+amount" rising from `at` on the scene's play screen, as a break that earned points
// does; nothing for no points or a scene without a play screen.
void ShowEarnedPoints(engine::Scene& scene, engine::Vec3 at, int amount);

// How far z is from startZ towards finishZ, clamped to 0..1; 0 for a course of no length.
float CourseFraction(float startZ, float finishZ, float z);

}  // namespace Dravent
