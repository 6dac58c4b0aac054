#include "engine/render/RenderBackend.h"

namespace engine {

void RenderBackend::Render(Scene& scene, int width, int height) {
  RenderFrame& frame = builder_.Build(scene, width, height, drawsScene());
  Draw(frame);
  // The lists' batches hold their meshes; dropped here, a mesh that only they kept is freed now.
  frame.ReleaseMeshes();
  ReleaseUnused();
}

}  // namespace engine
