#pragma once
// What outlives a scene: which level scene to load, the level number shown, and the points.
// Carried across launches by the "Scene", "Level" and "Points" preferences.
#include "engine/audio/SoundCounter.h"

namespace Dravent {

using engine::SoundId;

// a + b, held at the ends of int where the exact sum would leave it.
int SaturatingAdd(int a, int b);

class Services {
 public:
  static inline int levelNumber = 0;  // shown to the player; counts from 1, never wraps
  static inline int sceneNumber = 0;  // build index of the level scene to load
  static inline int points = 0;       // the player's points
  // Where the game's sound effects go: counted in every run (the headless summary reads the
  // counts; a level scene's start resets them) and played by the output a window attaches.
  static inline engine::SoundCounter sound;

  // Build index of a generated course added after the build's last level (0 if none). It is not
  // one of the levels: the levels' order and their random pick end before it.
  static inline int courseScene = 0;
  // The build's scenes up to its last level: the start scene and the levels, no course.
  static int LevelSceneCount();

  // Asks for the scene at build index sceneNumber (loaded at the end of the frame).
  static void LoadScene();
  // Advances to the next level and stores all three values together.
  static void SaveScene();
  // A level scene at random, as the levels after the build's last are played (the one just
  // played may come again): 1 to the scene count - 1.
  static int PickScene();
  // Adds what breaking something earned. The points come from a save that anyone can
  // edit, so the sum stops at the ends of int rather than wrapping.
  static void AddPoints(int amount);
};

}  // namespace Dravent
