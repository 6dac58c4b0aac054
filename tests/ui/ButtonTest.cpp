// Buttons: a press and a release inside, on an interactable and visible
// element, reach the bound operation; nothing else does.
#include <ostream>

#include "UiFixture.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTypes.h"

using namespace engine;
using namespace ui_test;

namespace {

// Stands in for a game component that a scene file can bind a button to. BoundCallTest registers
// it with its Add operation, and the total shows both that the call arrived and which argument it
// carried.
class UiTestCounter : public BehaviourT<UiTestCounter> {
 public:
  int total = 0;
  void Add(int n) { total += n; }
};

// One frame with a pointer press or release at reference pixels (bottom-left origin, scale 1).
void Press(float x, float y) {
  // BeginFrame comes before the event and Frame after it, so the press belongs to exactly this
  // frame. Input counts y from the top, hence the flip: a reference y of 950 is fed as 970.
  Input::BeginFrame();
  Input::OnPointerDown(x, 1920 - y);
  FrameLoop::Frame(1 / 60.f);
}
void Release(float x, float y) {
  Input::BeginFrame();
  Input::OnPointerUp(x, 1920 - y);
  FrameLoop::Frame(1 / 60.f);
}

// The one thing each case changes from a plain click. Most values alter the scene before the
// press; PressOutside, ReleaseOutside and LockedWhilePressed act later, around the pointer events.
enum class Twist { None, ButtonOff, GroupLocked, GroupClear, ContainerInactive, ReleaseOutside, PressOutside,
                   CoveredByPanel, CoverLetsThrough, LockedWhilePressed, CoverFadedOut, CoverOnCanvasBelow,
                   CoverOnCanvasAbove, ButtonSwitchedOff };

struct ClickCase {
  const char* name;
  Twist twist;
  int clicks;
};
// A case prints as its name, so that test names stay the same from build to build.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

// UiTest supplies the scene and canvas; the parameter supplies the twist and the number of clicks
// it should give.
class ClickTest : public UiTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTest, ClickReachesTheButtonOnlyWhenItCanBePressed) {
  const ClickCase& c = GetParam();
  GameObject* screen = AddElement("Screen", nullptr, {0, 0, 0}, {1, 1, 0}, {}, {});
  // The group sits two levels above the button, so the group cases test what a button inherits
  // from an ancestor.
  auto* group = screen->AddComponent<CanvasGroup>();
  GameObject* container = AddElement("Container", screen, {0, 0, 0}, {1, 1, 0}, {}, {});
  // Covers x 440 to 640 and y 910 to 1010, which the pointer positions below rely on.
  Image* img = AddPanel("Button", container, 440, 910, 200, 100, Color::White());
  auto* button = img->gameObject().AddComponent<Button>();
  int clicks = 0;
  button->AddListener([&] { ++clicks; });

  switch (c.twist) {
    case Twist::ButtonOff: button->interactable = false; break;
    case Twist::ButtonSwitchedOff: button->SetEnabled(false); break;
    case Twist::GroupLocked: group->interactable = false; break;
    case Twist::GroupClear: group->alpha = 0; break;
    case Twist::ContainerInactive: container->SetActive(false); break;
    // The cover has no Button of its own and is mostly transparent, yet it takes the hit because
    // it is made later on the same canvas and so lies on top.
    case Twist::CoveredByPanel: AddPanel("Cover", nullptr, 0, 0, 1080, 1920, Color(1, 0, 0, 0.3f)); break;
    case Twist::CoverLetsThrough: {
      Image* cover = AddPanel("Cover", nullptr, 0, 0, 1080, 1920, Color(1, 0, 0, 0.3f));
      cover->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
      break;
    }
    case Twist::CoverFadedOut: {
      Image* cover = AddPanel("Cover", nullptr, 0, 0, 1080, 1920, Color(1, 0, 0, 0.3f));
      // A cover faded out by its group no longer takes hits, so the click is expected to go
      // through, unlike the 0.3 alpha panel above.
      cover->gameObject().AddComponent<CanvasGroup>()->alpha = 0;
      break;
    }
    case Twist::CoverOnCanvasBelow:
    case Twist::CoverOnCanvasAbove: {
      // Canvases stack by their sorting order, whatever the order they were made in.
      GameObject* other = scene->CreateGameObject("Other");
      // The cover is made after the button in both cases, so only the sign of the order separates
      // one expected click from none.
      other->AddComponent<Canvas>()->sortingOrder = c.twist == Twist::CoverOnCanvasAbove ? 1 : -1;
      AddPanel("Cover", other, 0, 0, 1080, 1920, Color(1, 0, 0, 0.3f));
      break;
    }
    default: break;
  }
  FrameLoop::Frame(1 / 60.f);
  // 540 is the button's centre and 100 lies left of its edge at 440. PressOutside still releases
  // inside, so the press alone decides that case.
  Press(c.twist == Twist::PressOutside ? 100 : 540, 960);
  // The press frame has already run here, so the button must check its group again at the release.
  if (c.twist == Twist::LockedWhilePressed) group->interactable = false;
  // The normal release is 20 pixels right of and 10 below the press, still inside, so a click
  // doesn't need the finger to stay still.
  Release(c.twist == Twist::ReleaseOutside ? 100 : 560, 950);
  EXPECT_EQ(clicks, c.clicks);
}

// A new Twist value is tested only once it has a case here. The names become part of the test
// names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClickTest,
    ::testing::Values(ClickCase{"PressAndReleaseInside", Twist::None, 1},
                      ClickCase{"ButtonNotInteractable", Twist::ButtonOff, 0},
                      ClickCase{"ButtonSwitchedOff", Twist::ButtonSwitchedOff, 0},
                      ClickCase{"GroupAboveNotInteractable", Twist::GroupLocked, 0},
                      ClickCase{"GroupAboveFullyClear", Twist::GroupClear, 0},
                      ClickCase{"ContainerInactive", Twist::ContainerInactive, 0},
                      ClickCase{"ReleasedOutside", Twist::ReleaseOutside, 0},
                      ClickCase{"PressedOutside", Twist::PressOutside, 0},
                      ClickCase{"CoveredByAPanelOnTop", Twist::CoveredByPanel, 0},
                      ClickCase{"CoverThatLetsHitsThrough", Twist::CoverLetsThrough, 1},
                      ClickCase{"LockedBetweenPressAndRelease", Twist::LockedWhilePressed, 0},
                      ClickCase{"CoverFadedOut", Twist::CoverFadedOut, 1},
                      ClickCase{"CoverOnACanvasBelow", Twist::CoverOnCanvasBelow, 1},
                      ClickCase{"CoverOnACanvasAbove", Twist::CoverOnCanvasAbove, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Both events land between one BeginFrame and its Frame. The second, empty frame shows the tap
// isn't counted again: a lost tap would give 0 and a repeated one 2.
TEST_F(UiTest, TapWithinOneFrameClicksOnce) {
  Image* img = AddPanel("Button", nullptr, 0, 0, 1080, 1920, Color::White());
  int clicks = 0;
  img->gameObject().AddComponent<Button>()->AddListener([&] { ++clicks; });
  Input::BeginFrame();
  Input::OnPointerDown(500, 500);
  Input::OnPointerUp(500, 500);
  FrameLoop::Frame(1 / 60.f);
  Input::BeginFrame();
  FrameLoop::Frame(1 / 60.f);
  EXPECT_EQ(clicks, 1);
}

class BoundCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered before any load, because the loader resolves the scene's type and operation names
    // and refuses an operation it doesn't know.
    TypeRegistry::Register<UiTestCounter>("UiTestCounter").Operation("Add", &UiTestCounter::Add);
    RegisterUiTypes();
    Input::Reset();
    Input::SetScreenSize(540, 960);
  }
  void TearDown() override {
    SceneManager::Shutdown();
    Input::Reset();
  }
};

TEST_F(BoundCallTest, SceneButtonCallsItsBoundOperationWithItsArgument) {
  SceneLoadResult r = SceneLoader(DEFLECT_TEST_DATA).Load("scenes/Buttons.json");
  ASSERT_TRUE(r.scene) << (r.errors.empty() ? "" : r.errors[0]);
  // Ownership moves to the SceneManager, so the scene is reached through it from here on.
  SceneManager::SetActiveScene(std::move(r.scene));
  FrameLoop::Reset();
  auto* counter = SceneManager::GetActiveScene()->FindByPath("Target")->GetComponent<UiTestCounter>();
  // Half-size screen: the centred 400 x 200 button covers 170..370 by 430..530 pixels.
  Input::BeginFrame();
  Input::OnPointerDown(270, 480);
  FrameLoop::Frame(1 / 60.f);
  Input::BeginFrame();
  // Still inside, 10 pixels from the right and top edges. Without the half scale the button would
  // span 340 to 740 by 860 to 1060 and both points would miss.
  Input::OnPointerUp(360, 440);
  FrameLoop::Frame(1 / 60.f);
  // Read before the target is destroyed below, since counter points into that object.
  EXPECT_EQ(counter->total, 5);

  // The target leaving the scene makes the call a reported no-op, not a crash.
  SceneManager::GetActiveScene()->Destroy(&counter->gameObject());
  auto* button = SceneManager::GetActiveScene()->FindByPath("Canvas/Play")->GetComponent<Button>();
  // Called directly, with no frame run since Destroy, so the binding must cope with a target that
  // has only just gone.
  button->Click();
}

TEST_F(BoundCallTest, UnknownOperationIsALoadError) {
  SceneLoadResult r = SceneLoader(DEFLECT_TEST_DATA).Load("scenes/BadButton.json");
  EXPECT_FALSE(r.scene);
  ASSERT_FALSE(r.errors.empty());
  // The message must name both the unknown operation and the path of the button that asks for it,
  // so a scene author can find the mistake.
  EXPECT_NE(r.errors[0].find("Launch"), std::string::npos) << r.errors[0];
  EXPECT_NE(r.errors[0].find("Canvas/Play"), std::string::npos) << r.errors[0];
}

}  // namespace
