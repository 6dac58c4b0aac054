#pragma once
// Switches the renderers of an object's tree off while they are nearer the main camera than
// `distance`, and on again beyond it: an overhead turret the camera passes over, or a broken
// piece flying at the camera, never fills the screen. Drawing only: bodies and colliders stay.
// Pieces keep their place in the list when they leave the tree (a released piece is detached),
// so debris is covered wherever it flies, from further off than the pieces in place.
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class MeshRenderer;
}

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

  // Collects the mesh renderers at and below this object.
  void Start() override;
  // After the camera has moved for the frame: hides the near ones, shows the rest.
  void LateUpdate() override;

  // How many of its renderers are hidden now.
  int hiddenCount() const { return hidden_; }

 private:
  std::vector<engine::Handle<engine::MeshRenderer>> renderers_;
  int hidden_ = 0;
};

}  // namespace Dravent
