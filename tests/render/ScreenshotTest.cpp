// Saving frames: a real PNG from the GL backend, clear failures otherwise.
#include <cstdio>
#include <fstream>

#include "RenderFixture.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Screenshot.h"

using namespace engine;
using namespace render_test;

namespace {

// PNG stores integers high byte first: bytes 0, 0, 1, 44 give 256 + 44 = 300.
uint32_t BigEndian(const unsigned char* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

TEST_F(RenderTest, ScreenshotWritesThePngOfTheLastFrame) {
  AddCamera({0, 0, -10});
  PlainSettings();
  AddMesh({0, 0, 0}, Color::Red());
  // Width and height differ so that swapping them would fail the checks below.
  Draw(96, 48);
  std::string path = ::testing::TempDir() + "render_shot.png";
  std::string err;
  ASSERT_TRUE(SaveScreenshot(path, *backend, &err)) << err;
  std::ifstream in(path, std::ios::binary);
  // Just enough to reach the size: 8 signature bytes, 4 of chunk length, 4 of chunk type, then
  // width at 16 and height at 20.
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  ASSERT_TRUE(in.good());
  EXPECT_EQ(head[1], 'P');
  EXPECT_EQ(head[2], 'N');
  EXPECT_EQ(head[3], 'G');
  EXPECT_EQ(BigEndian(head + 16), 96u);  // IHDR width
  EXPECT_EQ(BigEndian(head + 20), 48u);  // IHDR height
  std::remove(path.c_str());
}

TEST(Screenshot, FailsWithAReasonWhenThereIsNothingToSaveOrNowhereToWrite) {
  NullBackend null;
  std::string err;
  // The null backend's ReadPixels returns false, so there are no pixels to save and the reason
  // must mention "null".
  EXPECT_FALSE(SaveScreenshot("never.png", null, &err));
  EXPECT_NE(err.find("null"), std::string::npos) << err;

  std::string glErr;
  Gles3Backend* gl = Backend(&glErr);
  ASSERT_NE(gl, nullptr) << glErr;
  Scene empty;
  // Draws a frame first, so that the path is what makes the save fail.
  gl->Render(empty, 16, 16);
  std::string bad = ::testing::TempDir() + "no_such_dir/x.png";
  EXPECT_FALSE(SaveScreenshot(bad, *gl, &err));
  EXPECT_NE(err.find(bad), std::string::npos) << err;
}

}  // namespace
