#pragma once
// Triangle meshes as plain vertex data, and the procedural shapes that the
// scenes use. They hold no drawing state, so they sit low enough for both the
// mesh colliders of physics and the renderers to read the same mesh.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vec3.h"

namespace engine {

struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;       // one per position
  std::vector<uint32_t> indices;   // triangles; outward faces have cross(b - a, c - a) along the normal
  Vec3 boundsCenter;               // centre of the bounding sphere, local space
  float boundsRadius = 0;          // radius of the bounding sphere, local space

  // Recomputes the bounding sphere from the positions (call after editing them).
  void RecalculateBounds();

  // Unit cube centred on the origin.
  static std::shared_ptr<const Mesh> Box();
  // Sphere of radius 0.5.
  static std::shared_ptr<const Mesh> Sphere();
  // Capsule along y, 2 high, radius 0.5.
  static std::shared_ptr<const Mesh> Capsule();
  // Cylinder along y, 2 high, radius 0.5.
  static std::shared_ptr<const Mesh> Cylinder();
  // Flat 10 by 10 square in the xz plane, facing +y.
  static std::shared_ptr<const Mesh> Plane();
  // Cone along y, 1 high (base at -0.5, tip at +0.5), base radius 0.5.
  static std::shared_ptr<const Mesh> Cone();
  // Unit square in the xy plane, facing -z (towards a camera that looks along +z).
  static std::shared_ptr<const Mesh> Quad();

  // Flat signs in the xy plane facing -z, like Quad, each within a radius of 0.5 of the origin.
  // Full disc.
  static std::shared_ptr<const Mesh> Disc();
  // Equilateral triangle pointing up (+y).
  static std::shared_ptr<const Mesh> Triangle();
  // Square standing on a corner, taller than wide.
  static std::shared_ptr<const Mesh> Diamond();
  // Five-pointed star, one point up.
  static std::shared_ptr<const Mesh> Star();
  // Diagonal cross (an x) of two thick bars.
  static std::shared_ptr<const Mesh> Cross();
  // Flat ring: a disc with a round hole.
  static std::shared_ptr<const Mesh> Ring();
  // One of the shapes above by its name ("Box", "Sphere", ...), or nullptr for an unknown name.
  static std::shared_ptr<const Mesh> ByName(const std::string& name);
};

}  // namespace engine
