/*
 * Gives the render tests one process-wide offscreen window and GL backend, and a fresh scene for
 * each test. SetUp fetches the shared backend, resets its scale and installs a new active scene;
 * the test then fills that scene through the Add and settings helpers, and Draw steps one frame,
 * renders it and reads it back. TearDown shuts the scene manager down but leaves the window and
 * backend for the next test. The program has its own main, which picks the SDL driver before any
 * test runs.
 */
#include "RenderFixture.h"

#include <cstdlib>

#include "engine/input/Input.h"
#include "engine/render/RenderSettings.h"

using namespace engine;

namespace render_test {

namespace {
struct Gl {
  std::unique_ptr<Window> window;
  std::unique_ptr<Gles3Backend> backend;
  std::string error;
};
}  // namespace

Gles3Backend* Backend(std::string* error) {
  // The lambda runs on the first call only, so a failed setup is not retried: later calls return
  // the same nullptr and the same stored reason.
  static Gl gl = [] {
    Gl g;
    // The last argument 0 keeps a driver already chosen in the environment, so a run can be
    // pointed at another one.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g.window = Window::Create(256, 256, "test_render", true, &g.error);
    if (g.window) g.backend = Gles3Backend::Create(&g.error);
    return g;
  }();
  if (error) *error = gl.error;
  return gl.backend.get();
}

void RenderTest::SetUp() {
  std::string err;
  backend = Backend(&err);
  // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body, so no
  // helper runs with a null backend or scene.
  ASSERT_NE(backend, nullptr) << "OpenGL ES 3.0 could not be set up through SDL's offscreen driver: " << err;
  // The backend outlives each test, so a scale set by an earlier one would otherwise carry over.
  backend->SetRenderScale(1);
  auto s = std::make_unique<Scene>("RenderTest");
  // Taken before the move below, which hands ownership to SceneManager; this pointer only
  // observes.
  scene = s.get();
  SceneManager::SetActiveScene(std::move(s));
  FrameLoop::Reset();
}

void RenderTest::TearDown() { SceneManager::Shutdown(); }

Pixels RenderTest::Draw(int width, int height) {
  FrameLoop::Frame(1 / 60.f);
  Pixels p;
  // The screen that the cameras project for is the program's to set, as a window does on a resize.
  Input::SetScreenSize(width, height);
  backend->Render(*scene, width, height);
  EXPECT_TRUE(backend->ReadPixels(p.rgba, p.width, p.height));
  return p;
}

Camera* RenderTest::AddCamera(Vec3 pos, Quat rot, bool ortho) {
  GameObject* go = scene->CreateGameObject("Camera");
  go->tag = "MainCamera";
  go->transform().SetPositionAndRotation(pos, rot);
  camera = go->AddComponent<Camera>();
  camera->orthographic = ortho;
  camera->backgroundColor = Color::Black();
  return camera;
}

MeshRenderer* RenderTest::AddMesh(Vec3 pos, Color c, Vec3 scale, std::shared_ptr<const Mesh> mesh) {
  GameObject* go = scene->CreateGameObject("Mesh");
  go->transform().SetPosition(pos);
  go->transform().SetLocalScale(scale);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = mesh ? mesh : Mesh::Box();
  r->material().color = c;
  return r;
}

void RenderTest::PlainSettings(Color background) {
  auto* rs = scene->CreateGameObject("Settings")->AddComponent<RenderSettings>();
  rs->ambientColor = Color::White();
  rs->fog = false;
  rs->sky = false;
  // Takes effect only if AddCamera ran first; without a camera the background argument is dropped.
  if (camera) camera->backgroundColor = background;
}

void RenderTest::RedAndSeeThroughGreenUnderABlueSky(std::shared_ptr<const engine::Mesh> right) {
  AddCamera({0, 0, -10});
  auto* rs = scene->CreateGameObject("Settings")->AddComponent<RenderSettings>();
  rs->ambientColor = Color::White();
  rs->fog = false;
  rs->skyTopColor = rs->skyBottomColor = Color::Blue();
  AddMesh({-2, 0, 0}, Color::Red());
  AddMesh({2, 0, 0}, Color(0, 1, 0, 0.5f), {1, 1, 1}, std::move(right));
}

}  // namespace render_test

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
