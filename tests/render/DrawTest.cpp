// What a frame shows: switching renderers off, blending and its order, line
// colour ramps, shadows, particles, every built-in shape, render scale; and
// mesh buffers that go with their scene.
#include <cmath>
#include <memory>
#include <string>

#include <GLES3/gl3.h>

#include "RenderFixture.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSettings.h"

using namespace engine;
using namespace render_test;

namespace {

TEST_F(RenderTest, SwitchedOffRendererOrObjectDisappears) {
  AddCamera({0, 0, -10});
  PlainSettings();
  MeshRenderer* box = AddMesh({0, 0, 0}, Color::Red());
  EXPECT_GT(Draw().At(32, 32).r, 200);

  box->SetEnabled(false);
  EXPECT_LT(Draw().At(32, 32).r, 20);
  box->SetEnabled(true);
  EXPECT_GT(Draw().At(32, 32).r, 200);

  box->gameObject().SetActive(false);
  EXPECT_LT(Draw().At(32, 32).r, 20);
  box->gameObject().SetActive(true);
  scene->Destroy(&box->gameObject());
  EXPECT_LT(Draw().At(32, 32).r, 20);
}

// Each level brings its own meshes; loading one level after another must not
// pile up the buffers of the levels before it.
TEST_F(RenderTest, MeshBuffersOfAnUnloadedSceneAreFreed) {
  Draw();  // the built-in shapes of earlier tests settle
  const int before = backend->gpuMeshCount();
  for (int level = 0; level < 3; ++level) {
    auto next = std::make_unique<Scene>("Level" + std::to_string(level));
    scene = next.get();
    SceneManager::SetActiveScene(std::move(next));
    camera = nullptr;
    AddCamera({0, 0, -10});
    PlainSettings();
    AddMesh({0, 0, 0}, Color::Red(), {1, 1, 1}, std::make_shared<const Mesh>(*Mesh::Box()));
    EXPECT_GT(Draw().At(32, 32).r, 200) << "level " << level;
    EXPECT_EQ(backend->gpuMeshCount(), before + 1) << "level " << level;
  }
  auto empty = std::make_unique<Scene>("Empty");
  scene = empty.get();
  SceneManager::SetActiveScene(std::move(empty));
  Draw();
  EXPECT_EQ(backend->gpuMeshCount(), before);
}

TEST_F(RenderTest, TransparentQuadBlendsWithWhatIsBehind) {
  AddCamera({0, 0, -10});
  PlainSettings(Color::White());
  AddMesh({0, 0, 0}, Color(0, 0, 1, 0.5f), {4, 4, 4}, Mesh::Quad());
  Rgba p = Draw().At(32, 32);
  EXPECT_NEAR(p.r, 128, 8);
  EXPECT_NEAR(p.g, 128, 8);
  EXPECT_GT(p.b, 230);
}

TEST_F(RenderTest, TransparentQueueDrawsBackToFrontWhateverTheSceneOrder) {
  AddCamera({0, 0, -10});
  PlainSettings(Color::Black());
  // The near red is created first; drawn in scene order the far green would cover it.
  MeshRenderer* nearQ = AddMesh({0, 0, 0}, Color(1, 0, 0, 0.6f), {4, 4, 4}, Mesh::Quad());
  MeshRenderer* farQ = AddMesh({0, 0, 2}, Color(0, 1, 0, 0.6f), {4, 4, 4}, Mesh::Quad());
  Rgba p = Draw().At(32, 32);
  EXPECT_GT(p.r, p.g) << "near red must blend over far green";
  // An opaque-coloured material in queue 3000 is still blended and sorted.
  nearQ->material().color = Color::Red();
  nearQ->material().renderQueue = 3000;
  farQ->material().color.a = 1;
  farQ->material().renderQueue = 3000;
  p = Draw().At(32, 32);
  EXPECT_GT(p.r, 200);
  EXPECT_LT(p.g, 40);
}

TEST_F(RenderTest, LineFadesFromStartColourToEndColour) {
  AddCamera({0, 0, -10});
  PlainSettings(Color::White());
  auto* line = scene->CreateGameObject("Line")->AddComponent<LineRenderer>();
  line->SetPosition(0, {-4, 0, 0});
  line->SetPosition(1, {4, 0, 0});
  line->startWidth = line->endWidth = 1.0f;
  line->startColor = Color(1, 0, 0, 1);
  line->endColor = Color(1, 0, 0, 0);
  Pixels px = Draw(64, 64);
  int x0 = static_cast<int>(camera->WorldToScreenPoint({-3.8f, 0, 0}).x);
  int xm = static_cast<int>(camera->WorldToScreenPoint({0, 0, 0}).x);
  int x1 = static_cast<int>(camera->WorldToScreenPoint({3.8f, 0, 0}).x);
  Rgba a = px.At(x0, 32), m = px.At(xm, 32), b = px.At(x1, 32);
  EXPECT_GT(a.r, 240);
  EXPECT_LT(a.g, 40);                // solid red at the start
  EXPECT_GT(m.g, 90);
  EXPECT_LT(m.g, 170);               // half-way: half blended with white
  EXPECT_GT(b.g, 230);               // nearly clear at the end
  EXPECT_GT(px.At(xm, 5).g, 250);    // nothing above the line's width
}

TEST_F(RenderTest, ShadowFallsOnlyFromCastingRenderers) {
  AddCamera({0, 8, -8}, Quat::Euler(45, 0, 0));
  auto* rs = scene->CreateGameObject("Settings")->AddComponent<RenderSettings>();
  rs->fog = false;
  rs->sky = false;
  GameObject* sun = scene->CreateGameObject("Sun");
  sun->transform().SetRotation(Quat::Euler(90, 0, 0));  // straight down
  auto* light = sun->AddComponent<Light>();
  light->shadowStrength = 1.0f;
  AddMesh({0, 0, 0}, Color::White(), {1, 1, 1}, Mesh::Plane());
  MeshRenderer* caster = AddMesh({0, 2, 0}, Color::Red(), {1, 0.2f, 1});

  // A point on the ground under the caster's edge, visible past it from the camera, and one far away.
  Vec3 under{0, 0, 0.1f}, away{3, 0, 3};
  auto ground = [&](Pixels& px, Vec3 p) {
    Vec3 s = camera->WorldToScreenPoint(p);
    return px.At(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  caster->gameObject().transform().SetPosition({0, 2, -0.2f});
  Pixels px = Draw(128, 128);
  Rgba shadowed = ground(px, under), lit = ground(px, away);
  EXPECT_LT(shadowed.g + 60, lit.g) << "ground under the caster must be darker";

  caster->castShadows = false;
  px = Draw(128, 128);
  EXPECT_NEAR(ground(px, under).g, lit.g, 12) << "a renderer that does not cast leaves no shadow";
}

TEST_F(RenderTest, ParticlesDrawAsRoundSprites) {
  AddCamera({0, 0, -10});
  PlainSettings();
  GameObject* fx = scene->CreateGameObject("Fx");
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->startSpeed = 0;
  ps->startSize = 3;
  ps->burstCount = 1;
  ps->startLifetime = 10;
  ps->startColor = Color(0, 1, 0, 1);
  Pixels px = Draw(64, 64);
  ASSERT_EQ(ps->particleCount(), 1);
  EXPECT_GT(px.At(32, 32).g, 200);
  // Round, not square: a corner of the sprite's square stays background.
  float half = 1.5f;
  Vec3 corner = camera->WorldToScreenPoint({half * 0.95f, half * 0.95f, 0});
  EXPECT_LT(px.At(static_cast<int>(corner.x), static_cast<int>(corner.y)).g, 30);
}

// Every shape must face outwards (a winding mistake culls its front and it vanishes).
class ShapeTest : public RenderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShapeTest, ShapeIsVisibleFromOutside) {
  auto mesh = Mesh::ByName(GetParam());
  ASSERT_NE(mesh, nullptr);
  PlainSettings();
  for (Quat view : {Quat::Euler(20, 30, 0), Quat::Euler(-60, 200, 0), Quat::Euler(80, 0, 0)}) {
    AddCamera(view * Vec3{0, 0, -6}, view);
    // Plane and quad are one-sided: seen from behind they are culled, which is correct.
    Vec3 look = view * Vec3{0, 0, 1};
    std::string name = GetParam();
    if ((name == "Plane" && look.y > 0) || (name == "Quad" && look.z < 0)) {
      scene->Destroy(&camera->gameObject());
      continue;
    }
    MeshRenderer* r = AddMesh({0, 0, 0}, Color::Red(), {1, 1, 1}, mesh);
    if (std::string(GetParam()) == "Plane") r->transform().SetLocalScale({0.2f, 1, 0.2f});
    EXPECT_GT(Draw().At(32, 32).r, 200) << GetParam();
    scene->Destroy(&r->gameObject());
    scene->Destroy(&camera->gameObject());
  }
}

INSTANTIATE_TEST_SUITE_P(AllShapes, ShapeTest,
                         ::testing::Values("Box", "Sphere", "Capsule", "Cylinder", "Plane", "Cone", "Quad"));

TEST_F(RenderTest, LowerRenderScaleStillFillsTheWholeFrame) {
  AddCamera({0, 0, -10});
  PlainSettings();
  AddMesh({3, 0, 0}, Color::Red());
  backend->SetRenderScale(0.5f);
  Pixels px = Draw(128, 128);
  Vec3 sp = camera->WorldToScreenPoint({3, 0, 0});
  EXPECT_GT(px.At(static_cast<int>(sp.x), static_cast<int>(sp.y)).r, 200);
  EXPECT_LT(px.At(128 - static_cast<int>(sp.x), static_cast<int>(sp.y)).r, 30);
  EXPECT_EQ(px.width, 128);
  backend->SetRenderScale(0.1f);
  EXPECT_FLOAT_EQ(backend->renderScale(), 0.25f);
}

// What a lost WebGL context leaves: every name the backend made means nothing any more.
void LoseEveryGlObject() {
  // Unbound first: GL keeps a deleted object alive while it is bound, which a lost context does not.
  glUseProgram(0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  for (int unit = 0; unit < 8; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  for (GLuint name = 1; name < 4096; ++name) {
    glDeleteBuffers(1, &name);
    glDeleteTextures(1, &name);
    glDeleteVertexArrays(1, &name);
    glDeleteFramebuffers(1, &name);
    glDeleteRenderbuffers(1, &name);
    if (glIsProgram(name)) glDeleteProgram(name);
    if (glIsShader(name)) glDeleteShader(name);
  }
  while (glGetError() != GL_NO_ERROR) {
  }
}

// A page whose context was lost and given back draws the same frame again once the backend has
// made its objects anew: programs, mesh buffers, the scaled scene's target and the sky.
TEST_F(RenderTest, AfterTheContextLostItsObjectsARebuiltBackendDrawsTheSameFrame) {
  RedAndSeeThroughGreenUnderABlueSky(Mesh::Sphere());
  backend->SetRenderScale(0.5f);
  const Pixels before = Draw(64, 64);
  ASSERT_GT(before.At(32 - 12, 32).r, 200);

  LoseEveryGlObject();
  std::string error;
  ASSERT_TRUE(backend->RebuildGpuObjects(&error)) << error;
  const Pixels after = Draw(64, 64);
  EXPECT_EQ(after.rgba, before.rgba);
  EXPECT_FLOAT_EQ(backend->renderScale(), 0.5f) << "settings outlive the objects";
  backend->SetRenderScale(1.0f);
}

// The sky is drawn after the opaque meshes, where they left the far plane: it must
// still fill only the background and sit under what is see-through.
TEST_F(RenderTest, SkyShowsOnlyBehindOpaqueMeshesAndUnderTransparentOnes) {
  RedAndSeeThroughGreenUnderABlueSky();
  Pixels px = Draw(64, 64);
  Rgba sky = px.At(32, 60), solid = px.At(32 - 12, 32), seeThrough = px.At(32 + 12, 32);
  EXPECT_GT(sky.b, 240);
  EXPECT_LT(sky.r + sky.g, 20);
  // Faces towards the camera get 90% of the ambient light (sky-facing ones get all of it).
  EXPECT_NEAR(solid.r, 230, 3) << "the sky never paints over an opaque mesh";
  EXPECT_LT(solid.b, 10);
  EXPECT_NEAR(seeThrough.g, 115, 3) << "half of the shaded green over the sky";
  EXPECT_NEAR(seeThrough.b, 128, 3);
}

TEST_F(RenderTest, SkyAndFogColourTheBackground) {
  AddCamera({0, 1, -10});
  auto* rs = scene->CreateGameObject("Settings")->AddComponent<RenderSettings>();
  rs->skyTopColor = Color(0, 0, 1);
  rs->skyBottomColor = Color(1, 1, 1);
  rs->fogColor = Color(1, 1, 1);
  rs->fogStart = 0;
  rs->fogEnd = 20;
  camera->fieldOfView = 90;
  AddMesh({0, 0, 30}, Color::Red(), {40, 0.5f, 1});  // beyond the fog's end: all fog
  Pixels px = Draw(64, 64);
  Rgba top = px.At(32, 62), fogged = px.At(32, static_cast<int>(camera->WorldToScreenPoint({0, 0, 30}).y));
  EXPECT_GT(top.b, top.r + 60) << "sky is blue towards the top";
  EXPECT_GT(fogged.g, 240) << "a distant red box is lost in white fog";
}

}  // namespace
