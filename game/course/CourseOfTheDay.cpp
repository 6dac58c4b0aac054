/*
 * Words the start screen's entry, turns a tap into a request the program can poll, and leads back
 * to the loader.
 */
#include "game/course/CourseOfTheDay.h"

#include "engine/save/Prefs.h"
#include "game/frame/Services.h"

namespace Dravent {

std::string CourseOfTheDay::EntryText() {
  if (!status.empty()) return status;
  const std::string key = BestKey(today);
  if (today && engine::Prefs::HasKey(key)) return "COURSE OF THE DAY: BEST " + std::to_string(engine::Prefs::GetInt(key, 0));
  return "COURSE OF THE DAY";
}

void CourseOfTheDay::Request() {
  // A status still showing refuses a new tap even after requested has been cleared.
  if (!today || requested || !status.empty()) return;
  requested = true;
  status = "MAKING TODAY'S COURSE...";
}

void CourseOfTheDay::Leave() {
  playing = 0;
  Services::sceneNumber = 0;  // the loader, which reads the stored level
  Services::LoadScene();
}

}  // namespace Dravent
