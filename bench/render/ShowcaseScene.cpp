/*
 * Builds a fixed course into a scene that the caller owns, with positions and colours computed
 * from loop indices, so that equal sizes give equal scenes. One helper makes a mesh object and
 * another a UI element; BuildCourse calls them in turn for the ground, runner, shields, turrets,
 * walls and play screen. A running count of meshes is carried through the solid parts, and the
 * walls use up whatever the budget has left. Nothing is cleared first, so a second call on the
 * same scene adds a second course on top.
 */
#include "ShowcaseScene.h"

#include <algorithm>
#include <cmath>

#include "engine/fx/ParticleSystem.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace bench {
namespace {

const Color kPalette[] = {{0.95f, 0.30f, 0.35f}, {0.25f, 0.65f, 0.98f}, {0.99f, 0.80f, 0.25f}, {0.35f, 0.85f, 0.50f}};

// Makes one object per mesh. The geometry is shared through the pointer, while the colour is set
// on this renderer's material. The returned pointer is non-owning, since the object belongs to the
// scene.
MeshRenderer* Mesh(Scene& s, std::shared_ptr<const engine::Mesh> m, Vec3 p, Vec3 scale, Color c, Quat r = {}) {
  GameObject* go = s.CreateGameObject("M");
  go->transform().SetPositionAndRotation(p, r);
  go->transform().SetLocalScale(scale);
  auto* mr = go->AddComponent<MeshRenderer>();
  mr->mesh = std::move(m);
  mr->material().color = c;
  return mr;
}

// Equal anchors pin the element to one point of its parent, and size is then its full size.
// Anchors from 0 to 1 with zero size make it fill the parent.
GameObject* Element(Scene& s, GameObject* parent, Vec3 aMin, Vec3 aMax, Vec3 pos, Vec3 size) {
  GameObject* go = s.CreateGameObject("E", &parent->transform());
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin = aMin;
  rt->anchorMax = aMax;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return go;
}

}  // namespace

void BuildCourse(Scene& s, const SceneSize& size) {
  GameObject* cam = s.CreateGameObject("Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPositionAndRotation({0, 7.5f, -9}, Quat::Euler(28, 0, 0));
  cam->AddComponent<Camera>()->fieldOfView = 60;

  GameObject* sun = s.CreateGameObject("Sun");
  sun->transform().SetRotation(Quat::Euler(55, -35, 0));
  auto* light = sun->AddComponent<Light>();
  light->intensity = 0.75f;
  light->shadowDistance = 45;
  s.CreateGameObject("Settings")->AddComponent<RenderSettings>();

  // Counts the meshes made so far against size.meshes. The ground, runner and shields add eight
  // without checking the budget, so a smaller budget still yields eight.
  int made = 0;
  // The track and the grass beside it.
  Mesh(s, engine::Mesh::Plane(), {0, 0, 45}, {24, 1, 24}, {0.55f, 0.82f, 0.45f});
  Mesh(s, engine::Mesh::Box(), {0, 0.01f, 45}, {6, 0.02f, 130}, {0.96f, 0.93f, 0.86f});
  made += 2;
  // The runner and its shields.
  Mesh(s, engine::Mesh::Capsule(), {0, 1, 0}, {0.8f, 0.5f, 0.8f}, {0.98f, 0.98f, 1.0f});
  Mesh(s, engine::Mesh::Sphere(), {0, 2.0f, 0}, {0.6f, 0.6f, 0.6f}, {0.98f, 0.86f, 0.72f});
  made += 2;
  for (int i = 0; i < 4; ++i) {
    // The yaws are 45, 135, 225 and 315 degrees. Turning the offset by q sets each shield 1.4 from
    // the runner's axis, and giving the box the same q makes it face outwards.
    float a = i * 90.0f + 45;
    Quat q = Quat::Euler(0, a, 0);
    Color c = kPalette[i];
    c.a = 0.8f;
    Mesh(s, engine::Mesh::Box(), Vec3{0, 1.1f, 0} + q * Vec3{0, 0, 1.4f}, {1.3f, 1.2f, 0.12f}, c, q);
    ++made;
  }
  // Turrets along the sides: a base, a barrel.
  int turrets = 0;
  // A turret takes two meshes, so both must fit before it is begun. With a budget of 9, the eight
  // fixed meshes leave room for one, so no turret is made and a wall block takes the place.
  for (int i = 0; made + 2 <= size.meshes && i < 8; ++i, ++turrets) {
    float z = 14 + i * 10.0f, x = i % 2 ? 4.5f : -4.5f;
    Color c = kPalette[i % 4];
    Mesh(s, engine::Mesh::Cylinder(), {x, 0.6f, z}, {1.2f, 0.6f, 1.2f}, c);
    Mesh(s, engine::Mesh::Cone(), {x, 1.6f, z}, {0.9f, 0.9f, 0.9f}, c * 0.85f + Color(0, 0, 0, 0.15f));
    made += 2;
  }
  // Walls of blocks across the track; the rest of the budget.
  int wall = 0;
  // Each wall holds 40 blocks, 10 across and 4 high. Block 57 is in the second wall (z 38) with k
  // = 17: column 7, row 1, so x is 1.35 and y is 0.83. With the default 300 meshes, 24 are already
  // made and 276 blocks follow: six full walls and one of 36.
  while (made < size.meshes) {
    float z = 20 + (wall / 40) * 18.0f;
    int k = wall % 40;
    float x = -2.5f + (k % 10) * 0.55f, y = 0.28f + (k / 10) * 0.55f;
    Color c = Lerp(Color(0.97f, 0.62f, 0.30f), Color(0.99f, 0.85f, 0.45f), (k % 3) / 2.0f);
    Mesh(s, engine::Mesh::Box(), {x, y, z}, {0.5f, 0.5f, 0.5f}, c);
    ++made;
    ++wall;
  }
  // Aim lines: from the shields towards where the bullets go, fading out.
  for (int i = 0; i < size.lines; ++i) {
    auto* l = s.CreateGameObject("Line")->AddComponent<LineRenderer>();
    float z = 3 + (i / 4) * 6.0f, x = (i % 4 - 1.5f) * 1.6f;
    l->SetPosition(0, {x, 0.9f, z});
    l->SetPosition(1, {x + ((i % 2) ? 1.5f : -1.5f), 0.9f, z + 4});
    Color c = kPalette[i % 4];
    l->startColor = c;
    l->endColor = Color(c.r, c.g, c.b, 0);
    l->startWidth = 0.18f;
    l->endWidth = 0.06f;
  }
  // A burst of sparks where a bullet hit a wall.
  if (size.particles > 0) {
    GameObject* fx = s.CreateGameObject("Sparks");
    fx->transform().SetPosition({0.8f, 1.5f, 8});
    auto* ps = fx->AddComponent<ParticleSystem>();
    // The limit equals the burst, so it leaves room for every spark. The long lifetime and the
    // single pass keep the number steady while frames are timed.
    ps->burstCount = size.particles;
    ps->maxParticles = size.particles;
    ps->startLifetime = 100;
    ps->startSpeed = 7;
    ps->gravityModifier = 0.3f;
    ps->startSize = 0.16f;
    ps->startColor = Color(1.0f, 0.78f, 0.3f, 0.95f);
    ps->loop = false;
    ps->duration = 100;
  }
  if (!size.canvas) return;
  // The play screen: level badge, points and a hint panel with a button.
  GameObject* canvasObj = s.CreateGameObject("Canvas");
  canvasObj->AddComponent<Canvas>()->UseMainCamera();
  GameObject* badge = Element(s, canvasObj, {0.5f, 1, 0}, {0.5f, 1, 0}, {0, -150, 0}, {520, 140, 0});
  auto* bi = badge->AddComponent<Image>();
  bi->color = Color(1, 1, 1, 0.85f);
  // Half of the height of 140, which makes the ends of the badge full half circles; the button
  // below does the same with 85 of 170.
  bi->cornerRadius = 70;
  auto* bt = Element(s, badge, {0, 0, 0}, {1, 1, 0}, {}, {})->AddComponent<Text>();
  bt->text = "12 LEVEL";
  bt->fontSize = 72;
  bt->color = Color(0.22f, 0.25f, 0.35f);
  auto* pts = Element(s, canvasObj, {1, 1, 0}, {1, 1, 0}, {-110, -320, 0}, {200, 90, 0})->AddComponent<Text>();
  pts->text = "35";
  pts->fontSize = 80;
  pts->alignment = static_cast<int>(TextAnchor::MiddleRight);
  GameObject* button = Element(s, canvasObj, {0.5f, 0, 0}, {0.5f, 0, 0}, {0, 260, 0}, {640, 170, 0});
  auto* img = button->AddComponent<Image>();
  img->color = Color(0.30f, 0.62f, 0.98f, 1);
  img->cornerRadius = 85;
  button->AddComponent<Button>();
  auto* label = Element(s, button, {0, 0, 0}, {1, 1, 0}, {}, {})->AddComponent<Text>();
  label->text = "TAP TO PLAY";
  label->fontSize = 68;
}

}  // namespace bench
