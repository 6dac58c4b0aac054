/*
 * Passes the target size to Camera unclamped and ignores the scene.
 */
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"

namespace engine {

void NullBackend::Render(Scene&, int width, int height) { Camera::SetScreenSize(width, height); }

}  // namespace engine
