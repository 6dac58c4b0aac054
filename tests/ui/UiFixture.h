#pragma once
// A scene with one canvas, helpers to add elements, and (for pixel tests) the
// shared offscreen GL window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasModule.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace ui_test {

struct Rgba {
  int r, g, b, a;
};

// The shared backend, or nullptr with the reason.
engine::Gles3Backend* Backend(std::string* error);

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // An element under parent (the canvas when null), placed by anchors, pivot, position and size.
  engine::GameObject* AddElement(const std::string& name, engine::GameObject* parent, engine::Vec3 anchorMin,
                                 engine::Vec3 anchorMax, engine::Vec3 position, engine::Vec3 size,
                                 engine::Vec3 pivot = {0.5f, 0.5f, 0});
  // An image panel filling a rect in reference pixels (origin bottom-left of the canvas).
  engine::Image* AddPanel(const std::string& name, engine::GameObject* parent, float x, float y, float w, float h,
                          engine::Color c);
  // Draws the frame at width by height and reads it back (bottom-left origin in At).
  void Draw(int width, int height);
  Rgba At(int x, int y) const;

  engine::Scene* scene = nullptr;
  engine::GameObject* canvasObject = nullptr;
  engine::Canvas* canvas = nullptr;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

}  // namespace ui_test
