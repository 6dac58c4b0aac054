#pragma once
// The project's 32 object layers: their names and which pairs collide.
// Loaded once from the project's layer file; physics and the scene loader
// read it, the game asks for masks by name ("Input").
#include <cstdint>
#include <initializer_list>
#include <string>

namespace engine {

class Layers {
 public:
  static constexpr int kCount = 32;

  // Reads names and the collision matrix from a JSON file:
  //   {"names": {"0": "Default", "5": "UI", "13": "Input"},
  //    "ignore": [[11, 12], [13, 13]]}
  // Layers without a name are unnamed; every pair collides unless listed.
  // On failure returns false with a message naming the file and the problem,
  // and keeps the defaults.
  static bool Load(const std::string& path, std::string* error);
  // Back to the defaults: layer 0 "Default", every pair colliding.
  static void Reset();

  // Layer number for a name, or -1.
  static int NameToLayer(const std::string& name);
  // Name of a layer, or "" when unnamed or out of range.
  static std::string LayerToName(int layer);
  // Mask with the bits of the named layers (unknown names add nothing).
  static uint32_t GetMask(std::initializer_list<std::string> names);
  // Whether objects on layers a and b collide and trigger.
  static bool Collides(int a, int b);
  // Sets whether a pair is excluded (tests, tools).
  static void IgnoreCollision(int a, int b, bool ignore = true);
  // The mask of layers that collide with layer a.
  static uint32_t CollisionMask(int a);
};

}  // namespace engine
