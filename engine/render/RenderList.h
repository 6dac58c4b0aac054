#pragma once
// What one camera draws in one frame, as plain data: instances grouped into
// batches (one instanced draw each), the shadow casters, and the vertices of
// lines and particles. Built without GL so that sorting, culling and batching
// are the same for every backend and can be checked headless.
#include <memory>
#include <vector>

#include "engine/math/Mat4.h"
#include "engine/math/Mesh.h"

namespace engine {

class Camera;
class RenderWorld;
class Scene;

// Per-instance data as the mesh shader reads it.
struct InstanceData {
  float model[16];
  float color[4];
  float params[4];  // x: receives shadows
};

// Consecutive instances of one mesh, drawn by one instanced call.
struct DrawBatch {
  std::shared_ptr<const Mesh> mesh;
  int firstInstance = 0;
  int instanceCount = 0;
  int renderQueue = 2000;
};

// Lines and particles, expanded to camera-facing quads (6 vertices each).
struct SpriteVertex {
  float position[3];
  float color[4];
  float uv[2];  // -1..1 across the sprite; the shader fades alpha towards the rim
};

// The directional light's view of the scene for the shadow map.
struct ShadowView {
  bool enabled = false;
  Mat4 viewProjection;
};

struct RenderList {
  std::vector<InstanceData> instances;
  std::vector<DrawBatch> opaque;       // queue order, grouped by mesh
  std::vector<DrawBatch> transparent;  // queue order, then back to front
  std::vector<DrawBatch> shadowCasters;
  std::vector<SpriteVertex> sprites;   // lines, then particles; drawn after transparent meshes
  ShadowView shadow;
  Mat4 view, projection, viewProjection;
  Vec3 cameraPosition;

  // Fills the list for a camera at an aspect ratio; culls against the view
  // frustum (and the shadow box for casters).
  void Build(const Scene& scene, const RenderWorld& world, const Camera& camera, float aspect, int shadowMapSize);
  void Clear();
};

// The world matrix of a transform (T * R * S down the hierarchy).
class Transform;
Mat4 WorldMatrix(const Transform& t);

}  // namespace engine
