#pragma once
// One offscreen GL ES 3.0 window for the whole test program, and small
// helpers to build scenes and read the pixels of a frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/render/Renderer.h"
#include "engine/platform/Window.h"

namespace render_test {

struct Rgba {
  int r, g, b, a;
};

// A frame read back, addressed with the origin at the bottom-left like screen points.
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top row first, as ReadPixels gives it
  Rgba At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

// The shared window and backend; nullptr backend with the reason when GL is missing.
engine::Gles3Backend* Backend(std::string* error);

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs one frame of the active scene and draws it at width by height.
  Pixels Draw(int width = 64, int height = 64);
  // A camera tagged MainCamera at pos looking along rot's forward.
  engine::Camera* AddCamera(engine::Vec3 pos, engine::Quat rot = {}, bool ortho = false);
  // A box (or another mesh) with its own material of colour c.
  engine::MeshRenderer* AddMesh(engine::Vec3 pos, engine::Color c, engine::Vec3 scale = {1, 1, 1},
                                std::shared_ptr<const engine::Mesh> mesh = nullptr);
  // Unlit look: white ambient, no fog, no sky, so pixels show material colours exactly.
  void PlainSettings(engine::Color background = engine::Color::Black());
  // A camera at z = -10 looking at a red box on the left (x = -2) and a half see-through green
  // `right` mesh (a box by default) on the right (x = 2), under a blue sky, white ambient, no fog.
  void RedAndSeeThroughGreenUnderABlueSky(std::shared_ptr<const engine::Mesh> right = nullptr);

  engine::Scene* scene = nullptr;
  engine::Gles3Backend* backend = nullptr;
  engine::Camera* camera = nullptr;
};

}  // namespace render_test
