#pragma once
// What a player sees of a level in one frame, copied out of the scene so that the autoplay bot
// can keep a short history and decide from frames that are old enough to have been reacted to.
// Nothing here points into the scene: a snapshot stays valid after the objects it saw are gone.
//
// Angles are yaws about the vertical axis in degrees, measured as atan2(x, z): 0 is straight
// ahead (+z, the way the runner runs), positive towards +x.
#include <vector>

#include "engine/math/Vec3.h"

namespace engine {
class Scene;
}

namespace Dravent {

struct Sight {
  enum class Screen { None, Start, Running, Bonus, Won, Lost };

  struct RingShield {
    int colorId = 0;
    float yaw = 0;  // direction of the shield from the ring's centre
  };
  struct Turret {
    int id = 0;
    int colorId = 0;
    engine::Vec3 muzzle;
    bool gantry = false;        // raised across the road: it fires over a wall
    bool manned = false;        // a standing man who can be shot down
    engine::Vec3 man;           // where he stands, when manned
  };
  struct FlyingBullet {
    int colorId = 0;
    int turretId = 0;  // the turret that fired it
    engine::Vec3 position, velocity;
  };
  struct WallAhead {
    engine::Vec3 position;
  };

  long frame = -1;
  double time = 0;                 // game time at the end of the frame, in seconds
  Screen screen = Screen::None;
  bool bonusReady = false;         // the bonus hint shows and no throw is under way
  bool hasButton = false;          // the win screen's continue button is laid out
  float buttonX = 0, buttonY = 0;  // its centre in window pixels, origin top-left
  engine::Vec3 runner;
  engine::Vec3 ringCentre;
  float ringRadius = 1;
  std::vector<RingShield> shields;
  std::vector<Turret> turrets;     // firing turrets only
  std::vector<FlyingBullet> bullets;
  std::vector<WallAhead> walls;    // unbroken walls and gates
};

// Looks at the active scene as a player would on a screen of width by height pixels. A scene
// without a level (the loader) gives a sight with Screen::None.
Sight Look(const engine::Scene& scene, long frame, double time, int width, int height);

// Yaw of a horizontal direction, in degrees.
float YawOf(engine::Vec3 direction);
// An angle brought into (-180, 180].
float WrapDegrees(float degrees);

}  // namespace Dravent
