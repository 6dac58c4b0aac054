#pragma once
// The looks a generated course can wear: those of the shipped levels, their sky, light, materials
// and the kind of scenery beside the road, copied as their files write them.
#include <string>
#include <vector>

namespace Dravent {

struct CourseLook {
  std::string name;
  // RenderSettings and the light, as JSON arrays the way the shipped levels write them.
  std::string ambient, fog, skyTop;
  int fogStart = 35, fogEnd = 110;
  std::string sunRotation, sunColour;
  std::string sunIntensity;  // "0.8": kept as written, never a computed float
  int musicTrack = 0;
  // Materials, by the number of the level that first used them.
  std::string ground, field, kerb, cap, banner;
  // Scenery: groves of trees (leaves, and a trunk material or empty), or cacti and rocks.
  bool desert = false;
  std::string leaves, trunk, rock;
  // Far shapes: spheres (hills) or boxes (mesas), of this material.
  std::string hill;
  bool hillBoxes = false;
};

const std::vector<CourseLook>& CourseLooks();

}  // namespace Dravent
