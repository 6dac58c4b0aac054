// One clip's bytes (length, loop, tracks of curves, events), read through the project's JSON file
// reader and the clip reader, its curves sampled across and beyond its length, then played as the
// only state of a controller: a clip either loads or names its mistake, and what loads plays.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/JsonFile.h"
#include "fuzz/AnimatorRun.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::fs::path file = fuzz::ScratchDir() / "clip.json";
  fuzz::WriteBytes(file, data, size);
  nlohmann::json json;
  std::string problem;
  if (engine::ReadJsonFile(file.string(), json, problem) != engine::JsonFileStatus::Ok) {
    if (problem.empty()) fuzz::Fail("a clip file was refused without a message");
    return 0;
  }
  std::string error;
  auto clip = engine::AnimationClip::FromJson(json, "Fuzzed", "clip.json", &error);
  if (!clip) {
    if (error.empty()) fuzz::Fail("a clip was refused without a message");
    return 0;
  }
  for (const auto& track : clip->tracks)
    for (int axis = 0; axis < 3; ++axis)
      if (track.hasAxis[axis])
        for (int i = -2; i <= 10; ++i) (void)track.axis[axis].Evaluate(clip->length * static_cast<float>(i) / 4.0f);

  auto controller = std::make_shared<engine::AnimatorController>();
  controller->name = "clip.json";
  engine::AnimatorState state;
  state.name = "Play";
  state.clip = clip;
  controller->states.push_back(state);
  fuzz::PlayController(controller, 120);
  return 0;
}
