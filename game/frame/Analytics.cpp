/*
 * Each handler logs first, then forwards the level number as decimal text through AnalyticsSdk's
 * static functions, so level 7 is sent as "7".
 */
#include "game/frame/Analytics.h"

#include <string>

#include "engine/save/Log.h"
#include "game/frame/AnalyticsSdk.h"

namespace Dravent {

void Analytics::OnLevelStart(int levelNumber) {
  engine::Log::Info("Level " + std::to_string(levelNumber) + " Start");
  AnalyticsSdk::GameStarted(std::to_string(levelNumber));
}

void Analytics::OnLevelWin(int levelNumber) {
  engine::Log::Info("Level " + std::to_string(levelNumber) + " Win");
  // No properties are passed, so the sink receives the default empty map.
  AnalyticsSdk::GameFinished(true, 0, std::to_string(levelNumber));
}

void Analytics::OnLevelLoose(int levelNumber) {
  engine::Log::Info("Level " + std::to_string(levelNumber) + " Loose");
  AnalyticsSdk::GameFinished(false, 0, std::to_string(levelNumber));
}

}  // namespace Dravent
