#include "game/screens/WinMenu.h"

#include <algorithm>

#include "engine/save/Prefs.h"
#include "engine/ui/Text.h"
#include "game/course/CourseOfTheDay.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"

namespace Dravent {

std::string BestKey(int levelNumber) { return "Best" + std::to_string(levelNumber); }

std::string RunBestKey() {
  return CourseOfTheDay::playing ? CourseOfTheDay::BestKey(CourseOfTheDay::playing) : BestKey(Services::levelNumber);
}

// Every level start reads the stored points, and only continuing stores new ones, so the stored
// value is where this level began.
int RunPoints() { return std::max(0, Services::points - engine::Prefs::GetInt("Points", 0)); }

void WinMenu::ShowPoints() {
  const int points = RunPoints();
  const std::string key = RunBestKey();
  const bool had = engine::Prefs::HasKey(key);
  const int best = engine::Prefs::GetInt(key, 0);
  // A first win sets the best, whatever it earned; later ones must earn more.
  beaten_ = !had || points > best;
  if (beaten_) engine::Prefs::SetInt(key, points);
  if (runPoints) runPoints->text = std::to_string(points);
  if (bestPoints) bestPoints->text = "BEST " + std::to_string(beaten_ ? points : best);
  if (bestBadge) bestBadge->SetActive(beaten_);
  const int bonus = RunStats::Current().bonusPoints;
  if (bonusShare) bonusShare->text = bonus > 0 ? "BONUS +" + std::to_string(bonus) : "";
}

void WinMenu::ContinueButton() {
  // A course of the day is played apart: continuing leaves it for the stored level, storing nothing.
  if (CourseOfTheDay::playing) return CourseOfTheDay::Leave();
  Services::SaveScene();
  Services::LoadScene();
}

void WinMenu::RestartButton() { Services::LoadScene(); }

}  // namespace Dravent
