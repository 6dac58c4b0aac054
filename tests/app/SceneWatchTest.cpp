// Live reload over a scratch assets folder: the files of the running scene are watched, a change
// loads the scene again, a change that breaks it keeps the running scene and shows the mistakes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/SceneWatch.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder holding one scene built from one template. The crate stands at
// height 1, so a test that writes another height can tell a reloaded scene from the first one.
class SceneWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests that run at the same time in separate
    // processes out of each other's files.
    dir_ = fs::temp_directory_path() / ("deflect_watch_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left a folder of this name; when there is none,
    // remove_all does nothing and reports no error.
    fs::remove_all(dir_);
    Write("build.json", R"({"scenes": ["scenes/Level.json"]})");
    Write("scenes/Level.json",
          R"({"name": "Level", "objects": [{"template": "templates/Crate.json", "name": "Crate"}]})");
    Write("templates/Crate.json", R"({"object": {"name": "Crate", "position": [0, 1, 0]}})");
    std::string error;
    ASSERT_TRUE(source_.Open((dir_ / "build.json").string(), &error)) << error;
    source_.Install(log_);
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(0)) << log_.str();
  }
  void TearDown() override {
    engine::SceneManager::Shutdown();
    fs::remove_all(dir_);
  }

  // Writes a file and moves its time on, so the change is seen however coarse the clock is.
  void Write(const std::string& name, const std::string& text) {
    // The new time is counted from the old one, not from the clock: three quick writes of one file
    // get T, T+1s and T+2s. A file that did not exist sets ec and keeps its natural time.
    const fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    std::error_code ec;
    const auto before = fs::last_write_time(p, ec);
    // The stream is a temporary, so it is flushed and closed at the end of this statement. A
    // stream still open on the next line could write later and undo the time set there.
    std::ofstream(p, std::ios::trunc) << text;
    if (!ec) fs::last_write_time(p, before + std::chrono::seconds(1));
  }
  // Gives -1 when the scene has no crate, a height that none of these tests writes. A scene must
  // be active.
  static float CrateHeight() {
    engine::GameObject* crate = engine::SceneManager::GetActiveScene()->FindByPath("Crate");
    return crate ? crate->transform().position().y : -1.0f;
  }
  // Gives an empty string when the panel, its label or the Text component is missing, so "" also
  // stands for "no panel". A scene must be active.
  static std::string PanelText() {
    engine::Scene* scene = engine::SceneManager::GetActiveScene();
    engine::GameObject* label = scene->FindByPath(std::string(deflect::kMistakesPanelName) + "/Panel/Text");
    auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "";
  }

  fs::path dir_;
  deflect::SceneSource source_;
  std::ostringstream log_;
};

TEST_F(SceneWatchTest, WatchesTheSceneAndItsTemplatesAndReloadsOnAChange) {
  deflect::LiveReload reload(source_);
  EXPECT_FALSE(reload.Poll(log_));
  EXPECT_EQ(reload.watched(), (std::vector<std::string>{"scenes/Level.json", "templates/Crate.json"}));
  EXPECT_FALSE(reload.Poll(log_)) << "nothing changed";
  // Kept only to compare addresses; it must not be dereferenced after the reload.
  const engine::Scene* before = engine::SceneManager::GetActiveScene();

  Write("templates/Crate.json", R"({"object": {"name": "Crate", "position": [0, 5, 0]}})");
  EXPECT_TRUE(reload.Poll(log_)) << log_.str();
  EXPECT_NE(engine::SceneManager::GetActiveScene(), before);
  EXPECT_FLOAT_EQ(CrateHeight(), 5.0f);
  EXPECT_FALSE(reload.Poll(log_)) << "one change, one reload";

  // A template the scene starts to use is watched from the reload on.
  Write("templates/Lid.json", R"({"object": {"name": "Lid"}})");
  // The scene file alone names the lid, so Lid.json has to be on disk before the next Poll loads
  // the scene.
  Write("scenes/Level.json", R"({"name": "Level", "objects": [{"template": "templates/Crate.json", "name": "Crate"},
                                                              {"template": "templates/Lid.json", "name": "Lid"}]})");
  EXPECT_TRUE(reload.Poll(log_)) << log_.str();
  Write("templates/Lid.json", R"({"object": {"name": "Lid", "position": [0, 2, 0]}})");
  // Only Lid.json was written since the last Poll, so a true here can come only from watching the
  // new template.
  EXPECT_TRUE(reload.Poll(log_)) << log_.str();
  EXPECT_FLOAT_EQ(engine::SceneManager::GetActiveScene()->FindByPath("Lid")->transform().position().y, 2.0f);
}

TEST_F(SceneWatchTest, ABrokenFileKeepsTheRunningSceneAndShowsItsMistakesUntilMended) {
  deflect::LiveReload reload(source_);
  reload.Poll(log_);
  engine::Scene* running = engine::SceneManager::GetActiveScene();

  Write("templates/Crate.json", R"({"object": {"name": "Crate", "components": [{"type": "NoSuchCrate"}]}})");
  // Poll gives false both when nothing changed and when the changed scene failed to load;
  // mistakes() tells the two apart.
  EXPECT_FALSE(reload.Poll(log_));
  EXPECT_EQ(engine::SceneManager::GetActiveScene(), running) << "the old scene keeps running";
  EXPECT_FLOAT_EQ(CrateHeight(), 1.0f);
  ASSERT_EQ(reload.mistakes().size(), 1u);
  EXPECT_NE(reload.mistakes()[0].find("templates/Crate.json"), std::string::npos) << reload.mistakes()[0];
  EXPECT_NE(PanelText().find("NoSuchCrate"), std::string::npos) << PanelText();
  EXPECT_NE(log_.str().find("NoSuchCrate"), std::string::npos) << "the mistakes go to stderr too";

  // Still broken in another way: the panel says the new mistake, not the old one.
  Write("templates/Crate.json", R"({"object": {"name": "Crate", "position": [0, "high", 0]}})");
  EXPECT_FALSE(reload.Poll(log_));
  EXPECT_EQ(engine::SceneManager::GetActiveScene(), running);
  running->EndFrame();  // the replaced panel leaves the scene at the end of the frame
  EXPECT_EQ(PanelText().find("NoSuchCrate"), std::string::npos) << PanelText();
  EXPECT_NE(PanelText().find("position"), std::string::npos) << PanelText();

  Write("templates/Crate.json", R"({"object": {"name": "Crate", "position": [0, 3, 0]}})");
  EXPECT_TRUE(reload.Poll(log_)) << log_.str();
  EXPECT_TRUE(reload.mistakes().empty());
  EXPECT_EQ(PanelText(), "") << "the mended scene has no panel";
  EXPECT_FLOAT_EQ(CrateHeight(), 3.0f);
}

TEST_F(SceneWatchTest, AFileThatGoesAndComesBackIsAChange) {
  deflect::LiveReload reload(source_);
  reload.Poll(log_);
  fs::remove(dir_ / "templates/Crate.json");
  EXPECT_FALSE(reload.Poll(log_));
  ASSERT_FALSE(reload.mistakes().empty());
  EXPECT_NE(reload.mistakes()[0].find("cannot open"), std::string::npos) << reload.mistakes()[0];
  // The file is gone, so Write finds no earlier time to move on from. The Poll above, made while
  // it was missing, is what makes its return a change whatever time it gets.
  Write("templates/Crate.json", R"({"object": {"name": "Crate", "position": [0, 4, 0]}})");
  EXPECT_TRUE(reload.Poll(log_)) << log_.str();
  EXPECT_FLOAT_EQ(CrateHeight(), 4.0f);
}

}  // namespace
