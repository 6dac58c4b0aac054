#pragma once
// The first-play hint: on level 1 of a data folder where it was never followed, a short animated
// hint shows as soon as the run begins, and goes with the first drag, for good (the settings file
// remembers it). It says the game's two lessons in turn, a few seconds each: the rule first, that
// the shield of the bullets' colour sends them back (the first turret's colour faces the runner,
// so the player sees it happen), then "drag to turn the shields".
#include "game/screens/UIController.h"

namespace engine {
class RectTransform;
class Text;
}

namespace Dravent {

class FirstPlayHint : public engine::ComponentT<FirstPlayHint, UIController> {
 public:
  engine::Handle<engine::RectTransform> finger;  // swings left and right while the hint is up
  float swing = 160;                             // reference pixels either side
  float dragPixels = 30;                         // a press that moves this far (screen pixels) is a drag

  // The hint's two lessons, in the order they show.
  static constexpr const char* kRule = "A SHIELD OF THE BULLETS' COLOUR\nSENDS THEM BACK";
  static constexpr const char* kDrag = "DRAG TO TURN THE SHIELDS";
  static constexpr float kLessonSeconds = 3;  // each lesson shows this long before the other

  // Whether the hint is up now.
  bool showing() const { return showing_; }

  void Update() override;

 private:
  bool showing_ = false;
  bool done_ = false;   // shown and followed, or not for this level
  bool pressed_ = false;
  float pressX_ = 0, pressY_ = 0;
  float shownFor_ = 0;  // seconds, for the swing
  float fingerX_ = 0;   // the finger's authored place
  engine::Handle<engine::Text> label_;  // the hint's text, found when it first shows
  float hiding_ = 0;    // seconds left of the fade-out
};

}  // namespace Dravent
