/*
 * Checks where engine diagnostics go: to an installed sink, or to stderr when the sink is empty.
 * The fixture installs a sink that copies each diagnostic into a list, and its test makes several
 * wrong engine calls and compares the whole list in order. The sink is shared by the whole
 * process, so the fixture and the plain test both keep the one they replace and put it back.
 */
#include "engine/core/Diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneFixture.h"

namespace engine {
namespace {

struct Captured {
  DiagLevel level;
  std::string path;
  std::string message;
  bool operator==(const Captured&) const = default;
};

void PrintTo(const Captured& c, std::ostream* os) {
  *os << DiagnosticPrefix(c.level) << "[" << c.path << "] " << c.message;
}

// Installs a capturing sink for the life of the test and puts the old one back.
class DiagnosticsTest : public test::SceneTest {
 protected:
  void SetUp() override {
    test::SceneTest::SetUp();
    // The lambda holds this, so it must be taken out before the fixture is gone; TearDown does
    // that.
    previous_ = SetDiagnosticSink([this](const Diagnostic& d) {
      seen.push_back({d.level, std::string(d.path), std::string(d.message)});
    });
  }
  void TearDown() override {
    SetDiagnosticSink(previous_);
    test::SceneTest::TearDown();
  }
  std::vector<Captured> seen;

 private:
  DiagnosticSink previous_;
};

TEST_F(DiagnosticsTest, EngineMistakesReachTheSinkWithLevelPathAndMessage) {
  GameObject* root = scene().CreateGameObject("Root");
  GameObject* arm = scene().CreateGameObject("Arm", &root->transform());
  GameObject* doomed = scene().CreateGameObject("Doomed");
  arm->SetLayer(12);
  arm->SetLayer(32);
  // The object is marked destroyed but still there, so the next line can use it and the warning
  // can give its path.
  scene().Destroy(doomed);
  arm->transform().SetParent(&doomed->transform());
  scene().Destroy(&arm->transform());
  EXPECT_FALSE(SceneManager::LoadSceneNow(7));

  EXPECT_EQ(seen, (std::vector<Captured>{
                      {DiagLevel::Warning, "/Root/Arm", "layer 32 is outside 0..31; kept 12"},
                      {DiagLevel::Warning, "/Root/Arm", "cannot move under the destroyed object /Doomed"},
                      {DiagLevel::Warning, "/Root/Arm", "a transform cannot be destroyed on its own"},
                      {DiagLevel::Error, "", "there is no scene 7 in the build (0 scenes)"},
                  }));
  EXPECT_EQ(arm->transform().parent(), &root->transform()) << "the refused move left the object where it was";
}

TEST(Diagnostics, WithoutASinkALineGoesToStderrWithItsLevelAndPath) {
  DiagnosticSink before = SetDiagnosticSink(nullptr);
  testing::internal::CaptureStderr();
  Diagnose(DiagLevel::Warning, "/Player/Hips", "mesh collider: no triangles");
  Diagnose(DiagLevel::Error, "", "scene 2 (Level2.json) was not loaded: 3 mistake(s)");
  Diagnose(DiagLevel::Info, "", "Level 1 Win");
  const std::string err = testing::internal::GetCapturedStderr();
  DiagnosticSink mine = SetDiagnosticSink(before);
  // An empty path is left out along with its colon, so the second line runs straight from the
  // level to the message.
  EXPECT_EQ(err,
            "warning: /Player/Hips: mesh collider: no triangles\n"
            "error: scene 2 (Level2.json) was not loaded: 3 mistake(s)\n"
            "info: Level 1 Win\n");
  EXPECT_FALSE(static_cast<bool>(mine)) << "an empty sink stands for stderr";
}

}  // namespace
}  // namespace engine
