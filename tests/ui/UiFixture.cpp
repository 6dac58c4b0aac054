/*
 * Gives each UI test an empty canvas scene on a 1080 x 1920 screen, helpers to fill it, and a way
 * to draw it off-screen and look at single pixels. The scene is new for each test, while the GL
 * window and backend are made on first use and shared by the whole program. Draw has to come
 * before At, which reads the pixels of the last draw.
 */
#include "UiFixture.h"

#include <cstdlib>
#include <memory>

#include "engine/input/Input.h"
#include "engine/platform/Window.h"

using namespace engine;

namespace ui_test {

Gles3Backend* Backend(std::string* error) {
  struct Gl {
    // Declared before the backend so that it is destroyed after it.
    std::unique_ptr<Window> window;
    std::unique_ptr<Gles3Backend> backend;
    std::string error;
  };
  // Runs once; a failed set-up is kept too, so later calls return null with the same error.
  static Gl gl = [] {
    Gl g;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g.window = Window::Create(256, 256, "test_ui", true, &g.error);
    if (g.window) g.backend = Gles3Backend::Create(&g.error);
    return g;
  }();
  if (error) *error = gl.error;
  return gl.backend.get();
}

void UiTest::SetUp() {
  auto s = std::make_unique<Scene>("UiTest");
  // A plain pointer into the scene that SceneManager owns from the next line until Shutdown.
  scene = s.get();
  SceneManager::SetActiveScene(std::move(s));
  FrameLoop::Reset();
  Input::Reset();
  Input::SetScreenSize(1080, 1920);
  canvasObject = scene->CreateGameObject("Canvas");
  canvas = canvasObject->AddComponent<Canvas>();
}

void UiTest::TearDown() {
  SceneManager::Shutdown();
  Input::Reset();
}

GameObject* UiTest::AddElement(const std::string& name, GameObject* parent, Vec3 aMin, Vec3 aMax, Vec3 pos,
                               Vec3 size, Vec3 pivot) {
  GameObject* go = scene->CreateGameObject(name, parent ? &parent->transform() : &canvasObject->transform());
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin = aMin;
  rt->anchorMax = aMax;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  rt->pivot = pivot;
  return go;
}

Image* UiTest::AddPanel(const std::string& name, GameObject* parent, float x, float y, float w, float h, Color c) {
  // Anchored at the parent's lower-left corner with a lower-left pivot: position is the corner.
  GameObject* go = AddElement(name, parent, {0, 0, 0}, {0, 0, 0}, {x, y, 0}, {w, h, 0}, {0, 0, 0});
  auto* img = go->AddComponent<Image>();
  img->color = c;
  return img;
}

void UiTest::Draw(int w, int h) {
  std::string err;
  Gles3Backend* b = Backend(&err);
  ASSERT_NE(b, nullptr) << "OpenGL ES 3.0 could not be set up through SDL's offscreen driver: " << err;
  b->Render(*scene, w, h);
  ASSERT_TRUE(b->ReadPixels(pixels, width, height));
}

Rgba UiTest::At(int x, int y) const {
  // y counts from the bottom but rows are stored from the top, four bytes a pixel: at height 192,
  // y 0 is row 191.
  const uint8_t* p = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

}  // namespace ui_test

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
