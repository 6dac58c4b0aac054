// Canvas layout: anchors and pivots, scaling to the screen, and canvas groups
// multiplying down the tree.
#include <ostream>
#include <tuple>

#include "UiFixture.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"

using namespace engine;
using namespace ui_test;

namespace {

struct RectCase {
  const char* name;
  Vec3 anchorMin, anchorMax, pivot, position, size;
  UiRect expected;  // in a 1000 x 2000 parent at (0, 0)
};
// A case prints as its name, so that test names stay the same from build to build.
void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

constexpr Vec3 V(float x, float y) { return {x, y, 0}; }

class ResolveTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(ResolveTest, RectFollowsAnchorsPivotAndSize) {
  const RectCase& c = GetParam();
  RectTransform rt;
  rt.anchorMin = c.anchorMin;
  rt.anchorMax = c.anchorMax;
  rt.pivot = c.pivot;
  rt.anchoredPosition = c.position;
  rt.sizeDelta = c.size;
  UiRect r = rt.Resolve({0, 0, 1000, 2000});
  EXPECT_FLOAT_EQ(r.x, c.expected.x);
  EXPECT_FLOAT_EQ(r.y, c.expected.y);
  EXPECT_FLOAT_EQ(r.width, c.expected.width);
  EXPECT_FLOAT_EQ(r.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveTest,
    ::testing::Values(
        RectCase{"Centred", V(0.5f, 0.5f), V(0.5f, 0.5f), V(0.5f, 0.5f), V(0, 0), V(200, 100), {400, 950, 200, 100}},
        RectCase{"CentredMoved", V(0.5f, 0.5f), V(0.5f, 0.5f), V(0.5f, 0.5f), V(50, -20), V(200, 100), {450, 930, 200, 100}},
        RectCase{"Stretched", V(0, 0), V(1, 1), V(0.5f, 0.5f), V(0, 0), V(0, 0), {0, 0, 1000, 2000}},
        RectCase{"StretchedInset", V(0, 0), V(1, 1), V(0.5f, 0.5f), V(0, 0), V(-40, -60), {20, 30, 960, 1940}},
        RectCase{"TopRightCorner", V(1, 1), V(1, 1), V(1, 1), V(-10, -10), V(100, 50), {890, 1940, 100, 50}},
        RectCase{"TopBar", V(0, 1), V(1, 1), V(0.5f, 1), V(0, 0), V(0, 120), {0, 1880, 1000, 120}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, CanvasScalesByTheSmallerRatioAndEdgesFollowTheScreen) {
  GameObject* top = AddElement("Top", nullptr, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {0, 200, 0}, {0.5f, 1, 0});
  GameObject* mid = AddElement("Mid", nullptr, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 0}, {400, 400, 0});
  auto& m = scene->Module<CanvasModule>();

  // Half the reference size: everything at half scale.
  m.Layout(540, 960);
  EXPECT_FLOAT_EQ(m.Find(*mid)->rect.width, 200);
  EXPECT_FLOAT_EQ(m.Find(*top)->rect.y, 960 - 100);

  // A taller phone (1080 x 2400): width decides, the top bar stays at the real top edge.
  m.Layout(1080, 2400);
  EXPECT_FLOAT_EQ(m.Find(*mid)->rect.width, 400);
  EXPECT_FLOAT_EQ(m.Find(*mid)->rect.y, 1200 - 200);
  EXPECT_FLOAT_EQ(m.Find(*top)->rect.y + m.Find(*top)->rect.height, 2400);

  // A landscape desktop window: height decides, so the reference area still fits.
  m.Layout(1920, 1080);
  EXPECT_FLOAT_EQ(m.Find(*mid)->scale, 1080.0f / 1920.0f);
}

TEST_F(UiTest, GroupAlphaAndInteractableMultiplyDownTheTree) {
  GameObject* panel = AddElement("Panel", nullptr, {0, 0, 0}, {1, 1, 0}, {}, {});
  GameObject* inner = AddElement("Inner", panel, {0, 0, 0}, {1, 1, 0}, {}, {});
  GameObject* leaf = AddElement("Leaf", inner, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {}, {10, 10, 0});
  auto* outerGroup = panel->AddComponent<CanvasGroup>();
  auto* innerGroup = inner->AddComponent<CanvasGroup>();
  outerGroup->alpha = 0.5f;
  innerGroup->alpha = 0.4f;
  auto& m = scene->Module<CanvasModule>();
  m.Layout(1080, 1920);
  EXPECT_FLOAT_EQ(m.Find(*leaf)->alpha, 0.2f);
  EXPECT_FLOAT_EQ(CanvasModule::EffectiveAlpha(*leaf), 0.2f);
  EXPECT_TRUE(m.Find(*leaf)->interactable);

  outerGroup->interactable = false;  // a locked parent locks the child whatever its own flag
  innerGroup->interactable = true;
  m.Layout(1080, 1920);
  EXPECT_FALSE(m.Find(*leaf)->interactable);
  EXPECT_FALSE(CanvasModule::EffectiveInteractable(*leaf));
  EXPECT_TRUE(m.Find(*panel)->alpha == 0.5f);

  outerGroup->blocksRaycasts = false;  // so does a parent that lets hits through
  innerGroup->blocksRaycasts = true;
  m.Layout(1080, 1920);
  EXPECT_FALSE(m.Find(*leaf)->blocksRaycasts);
  outerGroup->blocksRaycasts = true;

  // A fade that overshoots is read within [0, 1]: two negative alphas never multiply to a visible one.
  for (auto [outer, inner, want] : {std::tuple{-0.5f, -0.5f, 0.0f}, {1.5f, 0.4f, 0.4f}}) {
    outerGroup->alpha = outer;
    innerGroup->alpha = inner;
    m.Layout(1080, 1920);
    EXPECT_FLOAT_EQ(m.Find(*leaf)->alpha, want) << outer << " x " << inner;
    EXPECT_FLOAT_EQ(CanvasModule::EffectiveAlpha(*leaf), want) << outer << " x " << inner;
  }
  outerGroup->alpha = 0.5f;
  innerGroup->alpha = 0.4f;

  outerGroup->SetEnabled(false);  // a switched-off group counts for nothing
  m.Layout(1080, 1920);
  EXPECT_FLOAT_EQ(m.Find(*leaf)->alpha, 0.4f);
  EXPECT_FLOAT_EQ(CanvasModule::EffectiveAlpha(*leaf), 0.4f);
  EXPECT_TRUE(m.Find(*leaf)->interactable);

  inner->SetActive(false);  // an inactive branch is not laid out at all
  m.Layout(1080, 1920);
  EXPECT_EQ(m.Find(*leaf), nullptr);
}

}  // namespace

namespace {

// A label over a point in the world: centred on the point's screen position at the canvas's
// usual scale, following it as it moves, and not laid out once the point is behind the camera.
TEST_F(UiTest, AWorldFollowingCanvasCentresOnItsPointAndHidesBehindTheCamera) {
  GameObject* camObject = scene->CreateGameObject("Camera");
  camObject->tag = "MainCamera";
  Camera* cam = camObject->AddComponent<Camera>();
  Input::SetScreenSize(1080, 1920);
  canvas->followWorld = true;
  GameObject* label = AddElement("Label", nullptr, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 0}, {300, 100, 0});
  auto& m = scene->Module<CanvasModule>();

  struct Case {
    const char* name;
    Vec3 at;
    int width, height;
  };
  for (const Case& c : {Case{"AheadOnAxis", {0, 0, 10}, 1080, 1920}, Case{"UpAndRight", {2, 3, 12}, 1080, 1920},
                        Case{"HalfSizeScreen", {-1, 1, 8}, 540, 960}}) {
    SCOPED_TRACE(c.name);
    canvasObject->transform().SetPosition(c.at);
    m.Layout(c.width, c.height);
    const UiElement* e = m.Find(*label);
    ASSERT_NE(e, nullptr);
    const Vec3 p = cam->WorldToScreenPoint(c.at);
    const float k = static_cast<float>(c.width) / 1080;
    EXPECT_NEAR(e->rect.x + e->rect.width / 2, p.x * k, 0.01f);
    EXPECT_NEAR(e->rect.y + e->rect.height / 2, p.y * k, 0.01f);
    EXPECT_NEAR(e->rect.width, 300 * k, 0.01f) << "the same size on the screen at any distance";
  }

  canvasObject->transform().SetPosition({0, 0, -5});
  m.Layout(1080, 1920);
  EXPECT_EQ(m.Find(*label), nullptr);
  // Without a camera there is no point on the screen to follow: nothing is shown.
  canvasObject->transform().SetPosition({0, 0, 10});
  scene->Destroy(camObject);
  FrameLoop::Frame(1 / 60.f);
  m.Layout(1080, 1920);
  EXPECT_EQ(m.Find(*label), nullptr);
}

}  // namespace
