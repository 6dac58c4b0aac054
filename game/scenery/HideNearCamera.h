#pragma once
// Keeps the renderers of an object's tree out of the picture while they are nearer the camera
// than `distance`: an overhead turret the camera passes over, or a broken piece flying at the
// camera, never fills the screen. Drawing only: bodies, colliders and the renderers' own enabled
// flags stay as they are, and the distance is measured where the frame is built
// (Renderer::hideNearCamera), so a run that draws nothing pays nothing for it.
// Pieces keep their place in the list when they leave the tree (a released piece is detached),
// so debris is covered wherever it flies, from further off than the pieces in place.
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class MeshRenderer;
class Transform;
}  // namespace engine

namespace Dravent {

class HideNearCamera : public engine::BehaviourT<HideNearCamera> {
 public:
  // World units from the camera to the nearest point of a renderer's bounding sphere. Matched
  // to the renderers' own fade (fadeNearCamera 8 reaches its faint floor at about 4.6), it takes
  // away only what would otherwise hang on the screen as a large ghost.
  float distance = 4.6f;
  // The same for a piece that has left the tree (released debris, which carries nothing the
  // player must read): flying loose, it is taken away from further off.
  float debrisDistance = 9;

  // Collects the mesh renderers at and below this object and gives them the distance.
  void Start() override;
  // A renderer whose parent changed since the last look is measured as debris once it is out
  // of the tree, and as a piece in place while in it. Costs a pointer compare a renderer.
  void LateUpdate() override;

 private:
  struct Entry {
    engine::Handle<engine::MeshRenderer> renderer;
    // The renderer's parent when last looked at, only ever compared: a parent destroyed since
    // takes the renderer with it, unless it was detached first, which the compare sees.
    const engine::Transform* parent = nullptr;
  };
  std::vector<Entry> entries_;
};

}  // namespace Dravent
