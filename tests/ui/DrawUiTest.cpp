// Canvas pixels: faded and rounded panels, text inside its rect, and the
// canvas staying sharp when the 3D scene is drawn at a lower scale.
#include <cstdlib>

#include "UiFixture.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace ui_test;

namespace {

// 108 x 192 pixels: a tenth of the reference canvas, so reference = 10 x pixel.
constexpr int kW = 108, kH = 192;

TEST_F(UiTest, GroupAlphaFadesAPanelOverWhatIsBehind) {
  AddPanel("Back", nullptr, 0, 0, 1080, 1920, Color::Black());
  Image* front = AddPanel("Front", nullptr, 0, 0, 1080, 1920, Color::White());
  auto* outer = front->gameObject().AddComponent<CanvasGroup>();
  outer->alpha = 0.5f;
  Draw(kW, kH);
  EXPECT_NEAR(At(54, 96).g, 128, 6);
  // Under a second group at 0.5 the same panel shows at a quarter.
  GameObject* holder = AddElement("Holder", nullptr, {0, 0, 0}, {1, 1, 0}, {}, {});
  holder->AddComponent<CanvasGroup>()->alpha = 0.5f;
  front->transform().SetParent(&holder->transform());
  Draw(kW, kH);
  EXPECT_NEAR(At(54, 96).g, 64, 6);
}

TEST_F(UiTest, RoundedPanelLeavesItsCornersClear) {
  Image* img = AddPanel("Card", nullptr, 100, 100, 800, 800, Color::Red());
  img->cornerRadius = 200;
  Draw(kW, kH);
  EXPECT_GT(At(50, 50).r, 240);            // centre
  EXPECT_GT(At(11, 50).r, 240);            // middle of the left edge
  EXPECT_LT(At(11, 11).r, 10);             // inside the square's corner, outside the rounding
  img->cornerRadius = 0;
  Draw(kW, kH);
  EXPECT_GT(At(11, 11).r, 240);
}

TEST_F(UiTest, TextPutsGlyphPixelsInsideItsRectOnly) {
  std::string err;
  ASSERT_NE(Font::Default(&err), nullptr) << err;
  GameObject* label = AddElement("Label", nullptr, {0, 0, 0}, {0, 0, 0}, {100, 800, 0}, {880, 300, 0}, {0, 0, 0});
  auto* text = label->AddComponent<Text>();
  text->text = "12 LEVEL";
  text->fontSize = 150;
  text->alignment = static_cast<int>(TextAnchor::MiddleLeft);
  Draw(kW, kH);
  // Glyph coverage inside the rect (10..98 x 80..110 pixels), none outside it.
  int inside = 0, outside = 0;
  long sumX = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (At(x, y).r < 128) continue;
      bool in = x >= 10 && x < 98 && y >= 80 && y < 110;
      (in ? inside : outside)++;
      sumX += x;
    }
  EXPECT_GT(inside, 60);
  EXPECT_EQ(outside, 0);
  float leftCentre = static_cast<float>(sumX) / inside;

  // Right alignment moves the same ink to the right, short text leaves room on the left.
  text->text = "12";
  text->alignment = static_cast<int>(TextAnchor::MiddleRight);
  Draw(kW, kH);
  long n = 0, sx = 0;
  for (int y = 80; y < 110; ++y)
    for (int x = 10; x < 98; ++x)
      if (At(x, y).r >= 128) {
        ++n;
        sx += x;
      }
  ASSERT_GT(n, 0);
  EXPECT_GT(static_cast<float>(sx) / n, leftCentre + 20);
  EXPECT_GT(static_cast<float>(sx) / n, 75);
}

TEST_F(UiTest, CanvasStaysAtFullResolutionWhenTheSceneIsScaledDown) {
  std::string err;
  Gles3Backend* b = Backend(&err);
  ASSERT_NE(b, nullptr) << err;
  GameObject* cam = scene->CreateGameObject("Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>()->backgroundColor = Color::Black();
  AddPanel("Half", nullptr, 0, 0, 540, 1920, Color::White());  // exactly the left 54 columns
  b->SetRenderScale(0.3f);
  Draw(kW, kH);
  b->SetRenderScale(1);
  // A hard edge between two columns: nothing of the 3D target's blur reaches the panel.
  EXPECT_GT(At(53, 96).g, 250);
  EXPECT_LT(At(54, 96).g, 5);
  EXPECT_TRUE(canvas->UseMainCamera());
  EXPECT_EQ(canvas->worldCamera.Get(), cam->GetComponent<Camera>());
}

TEST(FontFiles, MissingFontIsReportedWithWhereItWasLookedFor) {
  std::string err;
  EXPECT_EQ(Font::Load("no/such/font.ttf", &err), nullptr);
  EXPECT_NE(err.find("no/such/font.ttf"), std::string::npos) << err;

  setenv("DEFLECT_FONT", "custom/MyFont.ttf", 1);
  std::vector<std::string> paths = Font::SearchPaths();
  unsetenv("DEFLECT_FONT");
  ASSERT_GE(paths.size(), 2u);
  EXPECT_EQ(paths[0], "custom/MyFont.ttf") << "the environment variable wins over the system folders";

  // A file that is not a font is refused, not drawn as garbage.
  std::string notFont = ::testing::TempDir() + "not_a_font.ttf";
  FILE* f = std::fopen(notFont.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("hello", f);
  std::fclose(f);
  EXPECT_EQ(Font::Load(notFont, &err), nullptr);
  EXPECT_NE(err.find("not a TrueType font"), std::string::npos) << err;
  std::remove(notFont.c_str());
}

}  // namespace
