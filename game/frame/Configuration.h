#pragma once
// The game's tuning values, authored in assets/config/Configuration.json. Read, never written.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Curve.h"
#include "engine/math/Vec3.h"
#include "game/frame/BulletColor.h"

namespace Dravent {

struct Configuration {
  float playerSpeed = 0;       // runner speed along +z, units per second
  int playerHP = 0;            // hit points at level start
  float inputSensitivity = 0;  // finger displacement to ring yaw
  float shieldLevitation = 0;  // authored, not read
  std::vector<BulletColorRef> bulletColors;  // authored, not read
  engine::AnimationCurve shieldMoveCurve;    // height profile of the shields' bonus flight
  float cameraFollowSmoothness = 0;          // smoothing time of the camera follow
  engine::Vec3 cameraOffset;                 // camera position relative to its target
  std::string shieldFx;                      // authored, not read
};

using ConfigurationRef = std::shared_ptr<const Configuration>;

}  // namespace Dravent
