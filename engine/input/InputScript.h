#pragma once
// Recorded pointer input for headless runs: a JSON list of events
//   [{"frame": 12, "type": "down", "x": 540, "y": 1500}, ...]
// in window pixels with the origin top-left (what SDL would have reported), or a recorded run:
//   {"seed": 7, "events": [...]}
// whose seed is the random source's seed the run was recorded with.
// Besides the pointer, a script may carry what the window's keys did:
//   {"frame": 300, "type": "key", "key": "escape"}
// with no position. Apply leaves them to the program, which knows what a key means; within a
// frame they come after the pointer events.
// Events of one frame are fed in file order, so a down and an up in the same
// frame both register.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class InputScript {
 public:
  // Largest script file read. A recording of an hour of play at one move a frame
  // is about 12 MB; past this a file is refused rather than read whole.
  static constexpr size_t kMaxScriptBytes = size_t{64} << 20;

  // What the pointer did.
  enum class Type { Down, Move, Up };
  // One recorded pointer event.
  struct Event {
    long frame = 0;
    Type type = Type::Move;
    float x = 0, y = 0;
  };
  // One recorded key of the window.
  struct KeyEvent {
    long frame = 0;
    std::string key;  // one of KeyNames()
  };
  // The keys a script may name: "escape", "p" and "r" as typed, and "focus-lost" for the window
  // losing the focus, which acts on a run as a key does.
  static const std::vector<std::string>& KeyNames();

  // Reads a script file; on failure returns nothing and says what and where in *error.
  static std::optional<InputScript> Load(const std::string& path, std::string* error);
  // Builds a script from parsed JSON; source names the file in error messages.
  static std::optional<InputScript> FromJson(const nlohmann::json& json, const std::string& source, std::string* error);

  // Feeds the pointer events of one frame to Input (call after Input::BeginFrame()).
  void Apply(long frame) const;
  // Every event, ordered by frame (file order within a frame).
  const std::vector<Event>& events() const { return events_; }
  // Every key event, ordered by frame (file order within a frame).
  const std::vector<KeyEvent>& keys() const { return keys_; }
  // The last frame that has a pointer or key event, or -1 for an empty script.
  long lastFrame() const {
    return std::max(events_.empty() ? -1L : events_.back().frame, keys_.empty() ? -1L : keys_.back().frame);
  }
  // The seed of a recorded run, when the file carries one.
  std::optional<uint64_t> seed() const { return seed_; }

 private:
  std::vector<Event> events_;
  std::vector<KeyEvent> keys_;
  std::optional<uint64_t> seed_;
};

}  // namespace engine
