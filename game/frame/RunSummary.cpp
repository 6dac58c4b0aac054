#include "game/frame/RunSummary.h"

#include <string>

#include "engine/audio/SoundId.h"
#include "engine/core/Scene.h"
#include "game/frame/EcsStartup.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"
#include "game/player/Player.h"
#include "game/screens/CurrentScreen.h"

namespace Dravent {

namespace {

template <class T>
bool Any(const engine::ecs::World& world) {
  return world.Count<T>() > 0;
}

// The outcome screens first, as a person sees them, or the records that open them: once a level is
// decided the world may still hold a run or a bonus game for a frame or two.
std::string StateOf(EcsStartup& startup) {
  GameData* data = startup.gameData();
  if (!data || !startup.ecsWorld) return "start";
  const engine::ecs::World& world = *startup.ecsWorld;
  const Screen shown = CurrentScreen(*data->ui, world);
  if (shown == Screen::Lost || Any<GameOverTag>(world) || Any<LooseMenuTag>(world)) return "lost";
  if (shown == Screen::Won || Any<WinMenuTag>(world) || Any<Timer<WinMenuTag>>(world)) return "won";
  if (Any<BonusGameData>(world) || Any<Timer<BonusGameData>>(world) || Any<FinalAnimTag>(world)) return "bonus";
  if (Any<RunTag>(world)) return "running";
  return "start";
}

// What the player would have heard, last, so that every key before it reads as it always did:
// , "sounds": {"shot": n, "return": n, ...}.
std::string Sounds() {
  std::string part = ", \"sounds\": {";
  for (std::size_t i = 0; i < engine::kSoundCount; ++i) {
    const auto id = static_cast<engine::SoundId>(i);
    part += std::string(i ? ", " : "") + "\"" + engine::SoundName(id) + "\": " +
            std::to_string(Services::sound.count(id));
  }
  return part + "}";
}

}  // namespace

std::string DescribeRun(long frames) {
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  EcsStartup* startup = scene ? scene->FindObjectOfType<EcsStartup>() : nullptr;
  Player* player = nullptr;
  if (startup && startup->_scene) player = startup->_scene->player.Get();
  const std::string state = startup ? StateOf(*startup) : "start";
  const RunStats& stats = RunStats::Current();
  auto n = [](int v) { return std::to_string(v); };
  // Written by hand rather than dumped, for the spaced layout people read and grep.
  return "{\"frames\": " + std::to_string(frames) + ", \"scene\": " + std::to_string(scene ? scene->buildIndex() : -1) +
         ", \"level\": " + std::to_string(Services::levelNumber) + ", \"points\": " + std::to_string(Services::points) +
         ", \"hp\": " + std::to_string(player ? player->hp : 0) + ", \"state\": \"" + state + "\"" +
         ", \"bullets\": {\"fired\": " + n(stats.bulletsFired) + ", \"returned\": " + n(stats.bulletsReturned) +
         ", \"hit_runner\": " + n(stats.bulletsHitRunner) + "}, \"turrets\": {\"total\": " + n(stats.turretsTotal) +
         ", \"broken\": " + n(stats.turretsBroken) + "}, \"walls\": {\"total\": " + n(stats.wallsTotal) +
         ", \"broken\": " + n(stats.wallsBroken) + "}, \"shields_thrown\": " + n(stats.shieldsThrown) +
         ", \"men\": {\"total\": " + n(stats.menTotal) + ", \"felled\": " + n(stats.menFelled) + "}" +
         ", \"bonus_points\": " + n(stats.bonusPoints) + "}";
}

std::string SummaryLine(long frames) {
  std::string line = DescribeRun(frames);
  line.pop_back();  // its closing brace
  // The level's own run after the sounds: its frames from the level's first, and the points it
  // earned, which are the same however the level was entered.
  const RunStats& stats = RunStats::Current();
  return line + Sounds() + ", \"level_frames\": " + std::to_string(stats.frames) +
         ", \"level_points\": " + std::to_string(static_cast<long long>(Services::points) - stats.pointsAtStart) + "}";
}

}  // namespace Dravent
