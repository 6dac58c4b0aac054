// An input script's bytes read as --input reads them, then replayed frame by frame: a script
// either loads with its events in frame order or names what is wrong, and replaying it feeds
// Input without a fault.
#include <algorithm>
#include <string>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "fuzz/FuzzSupport.h"

namespace {
// Replays at most this many frames, so a script whose last event is far away stays quick.
constexpr long kReplayFrames = 2000;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::fs::path file = fuzz::ScratchDir() / "input.json";
  fuzz::WriteBytes(file, data, size);
  std::string error;
  auto script = engine::InputScript::Load(file.string(), &error);
  if (!script) {
    if (error.empty()) fuzz::Fail("a script was refused without a message");
    return 0;
  }
  const auto& events = script->events();
  if (!std::is_sorted(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; }))
    fuzz::Fail("the events are not in frame order");
  engine::Input::Reset();
  const long last = std::min(script->lastFrame(), kReplayFrames);
  for (long frame = 0; frame <= last; ++frame) {
    engine::Input::BeginFrame();
    script->Apply(frame);
    (void)engine::Input::mousePosition();
  }
  return 0;
}
