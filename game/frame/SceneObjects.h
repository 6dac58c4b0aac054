#pragma once
// The scene's links that the systems need: reference holders set in the scene file.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {
class Animator;
class Camera;
}  // namespace engine

namespace Dravent {

class Player;            // game/player
class WinColliderCheck;  // game/outcome
class UIController;      // game/screens
class PlayerController;  // game/player

// The runner and the finish zone.
class SceneObjects : public engine::BehaviourT<SceneObjects> {
 public:
  engine::Handle<Player> player;
  engine::Handle<WinColliderCheck> winZone;
};

// The screens and the input object. Sits on the object that holds the screens; start-up
// activates that object before any system touches a screen.
class UIObjects : public engine::BehaviourT<UIObjects> {
 public:
  engine::Handle<UIController> gameFade;      // full-screen fade panel
  engine::Handle<UIController> startMenu;     // a StartMenu
  engine::Handle<UIController> winMenu;       // a WinMenu
  engine::Handle<UIController> looseMenu;     // a LooseMenu
  engine::Handle<UIController> playMenu;      // a PlayMenu
  engine::Handle<UIController> miniGameMenu;  // the bonus game's hint
  engine::Handle<PlayerController> input;     // the touch-input controller
};

// The bonus game's set-up: child i of shieldPoses holds shield i.
class SmallGame : public engine::BehaviourT<SmallGame> {
 public:
  engine::Handle<engine::Transform> shieldPoses;
};

// The camera rig. Its own transform is what the camera system moves.
class CameraController : public engine::BehaviourT<CameraController> {
 public:
  engine::Handle<engine::Animator> camAnim;  // plays "Shake" on every hit
  engine::Handle<engine::Camera> cam;        // authored, not read
};

}  // namespace Dravent
