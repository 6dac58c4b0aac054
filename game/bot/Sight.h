#pragma once
// What a player sees of a level in one frame, copied out of the scene so that the autoplay bot
// can keep a short history and decide from frames that are old enough to have been reacted to.
// Nothing here points into the scene: a snapshot stays valid after the objects it saw are gone.
//
// Angles are yaws about the vertical axis in degrees, measured as atan2(x, z): 0 is straight
// ahead (+z, the way the runner runs), positive towards +x.
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vec3.h"
#include "game/screens/CurrentScreen.h"

namespace engine {
class Scene;
}

namespace Dravent {

class EcsStartup;
class KinematicSwitcherSmall;
class TurelMan;
class Wall;
class WallNew;

struct Sight {
  using Screen = Dravent::Screen;

  struct RingShield {
    int colorId = 0;
    float yaw = 0;  // direction of the shield from the ring's centre
  };
  // A breakable piece still standing (a wall's brick, a gate's bar): each takes one bullet and
  // leaves a hole behind.
  struct Piece {
    engine::Vec3 position;
    engine::Vec3 halfSize;  // half its extent along each axis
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
    // A brick wall's bricks (a gate's bars) still standing; none for a staged wall, which takes
    // its bullets anywhere.
    std::vector<Piece> bricks;
    bool gate = false;  // a gate of bars held up by a switch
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
  std::vector<engine::Vec3> tolls; // armed tolls on the road: the first shield to touch one is lost
};

// Looks at a level frame after frame, as a player would, without searching the scene each frame:
// the level's game, the turrets' men and the walls are found once, at the first look that finds
// the game, and only read after that; the turrets and the screens come from the game's world and
// its screens, the bullets from the list the turrets add each shot to. A new level, or the same
// one started again, is a new game, found anew.
//
// Careful: men and walls are found once, active or not, and only the active ones are seen; one
// on an object that the level creates during play would go unseen.
class Eyes {
 public:
  // Looks at the scene on a screen of width by height pixels. A scene without a level's game
  // (the loader), or with one not yet started, gives a sight with Screen::None; a scene without
  // one is searched again at the next look.
  Sight Look(const engine::Scene& scene, long frame, double time, int width, int height);

 private:
  // Finds the scene's game and what is looked at in it, unless they are known; false when the
  // scene has no game.
  bool Find(const engine::Scene& scene);

  engine::Handle<EcsStartup> game_;
  std::vector<engine::Handle<TurelMan>> men_;    // in the scene's order
  std::vector<engine::Handle<Wall>> walls_;
  std::vector<bool> gates_;  // by wall: whether it is a gate held up by a switch
  // By wall and piece: where each brick was when last read, and the transforms' clock then. A
  // brick in place seldom moves, so its place is read again only when its transform (or one
  // above it) changed since: the walk up its parents is what a look cost.
  struct Brick {
    uint64_t readAt = 0;
    bool read = false;
    Sight::Piece piece;
  };
  std::vector<std::vector<Brick>> bricks_;
  std::vector<engine::Handle<KinematicSwitcherSmall>> tolls_;
  std::vector<engine::Handle<WallNew>> stagedWalls_;
};

// A look at a scene with fresh eyes: everything is found anew, a walk of the whole scene. For a
// single look; a run keeps one Eyes for every frame.
Sight Look(const engine::Scene& scene, long frame, double time, int width, int height);

// Yaw of a horizontal direction, in degrees.
float YawOf(engine::Vec3 direction);
// An angle brought into (-180, 180].
float WrapDegrees(float degrees);

}  // namespace Dravent
