// The headless run as the program does it: loader scene first, scripted pointer input, a fixed
// frame time, and the one-line description at the end.
#include <optional>
#include <string>

#include "LevelScene.h"
#include "engine/input/InputScript.h"
#include "engine/save/Prefs.h"
#include "engine/ui/Text.h"
#include "game/screens/StartMenu.h"

namespace Dravent {
namespace {

class HeadlessRunTest : public testing::LevelScene {
 protected:
  // Runs `frames` frames from application start, feeding the script like the program does.
  std::string Run(long frames, const std::string& script) {
    std::string error;
    std::optional<engine::InputScript> input =
        engine::InputScript::Load(std::string(DEFLECT_TEST_DATA) + "/" + script, &error);
    EXPECT_TRUE(input) << error;
    engine::Prefs::Reload();
    EXPECT_TRUE(engine::SceneManager::LoadSceneNow(0));
    engine::FrameLoop::Reset();
    for (long f = 0; f < frames; ++f) {
      engine::Input::BeginFrame();
      if (input) input->Apply(f);
      engine::FrameLoop::Frame(1.0f / 60.0f);
    }
    return DescribeRun(frames);
  }
};

TEST_F(HeadlessRunTest, FreshDataDirectoryTapStartsLevelOneRunning) {
  const std::string line = Run(160, "tap.json");
  // The first keys keep their order and spelling; the counters follow them.
  EXPECT_EQ(line.rfind("{\"frames\": 160, \"scene\": 1, \"level\": 1, \"points\": 0, \"hp\": 3, \"state\": \"running\", ", 0), 0u)
      << line;
  for (const char* key : {"\"bullets\": {\"fired\": ", "\"returned\": ", "\"hit_runner\": ", "\"turrets\": {\"total\": ",
                          "\"walls\": {\"total\": ", "\"broken\": ", "\"shields_thrown\": "})
    EXPECT_NE(line.find(key), std::string::npos) << key << " in " << line;
  // Keys are only ever added at the end, so tools that read the line by position keep working.
  EXPECT_TRUE(line.ends_with(", \"shields_thrown\": 0, \"men\": {\"total\": 0, \"felled\": 0}, \"bonus_points\": 0}")) << line;
  EXPECT_EQ(LogCount("Level 1 Start"), 1);
}

TEST_F(HeadlessRunTest, StoredProgressOpensThatSceneWithItsLevelNumber) {
  engine::Prefs::SetInts({{"Scene", 2}, {"Level", 7}, {"Points", 35}});
  const std::string line = Run(30, "tap.json");
  EXPECT_NE(line.find("\"scene\": 2, \"level\": 7, \"points\": 35"), std::string::npos) << line;
  EXPECT_NE(line.find("\"state\": \"start\""), std::string::npos) << line;
  auto& start = static_cast<StartMenu&>(*data().ui->startMenu);
  EXPECT_EQ(start.levelN->text, "7");
  EXPECT_EQ(start.levelN1->text, "7 LEVEL");
  EXPECT_EQ(LogCount("Level 7 Start"), 1);
}

}  // namespace
}  // namespace Dravent
