// An animator controller file's bytes (parameters, clips, states, transitions) read as a scene's
// Animator field reads them, then played for three seconds of game time: a file either loads or
// names its mistake, and what loads plays without a crash, an overflow or a hang.
#include <string>

#include "engine/anim/AnimatorController.h"
#include "fuzz/AnimatorRun.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::fs::path file = fuzz::ScratchDir() / "controller.json";
  fuzz::WriteBytes(file, data, size);
  std::string error;
  auto controller = engine::AnimatorController::Load(file.string(), &error);
  if (!controller) {
    if (error.empty()) fuzz::Fail("a controller was refused without a message");
    return 0;
  }
  fuzz::PlayController(controller, 180);
  return 0;
}
