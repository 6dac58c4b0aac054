#pragma once
// What outlives a scene: which level scene to load, the level number shown, and the points.
// Carried across launches by the "Scene", "Level" and "Points" preferences.

namespace Dravent {

class Services {
 public:
  static inline int levelNumber = 0;  // shown to the player; counts from 1, never wraps
  static inline int sceneNumber = 0;  // build index of the level scene to load
  static inline int points = 0;       // the player's points

  // Asks for the scene at build index sceneNumber (loaded at the end of the frame).
  static void LoadScene();
  // Advances to the next level and stores all three values together.
  static void SaveScene();
};

}  // namespace Dravent
