#pragma once
// Recorded pointer input for headless runs: a JSON list of events
//   [{"frame": 12, "type": "down", "x": 540, "y": 1500}, ...]
// in window pixels with the origin top-left (what SDL would have reported), or a recorded run:
//   {"seed": 7, "events": [...]}
// whose seed is the random source's seed the run was recorded with.
// Events of one frame are fed in file order, so a down and an up in the same
// frame both register.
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

  // Reads a script file; on failure returns nothing and says what and where in *error.
  static std::optional<InputScript> Load(const std::string& path, std::string* error);
  // Builds a script from parsed JSON; source names the file in error messages.
  static std::optional<InputScript> FromJson(const nlohmann::json& json, const std::string& source, std::string* error);

  // Feeds the events of one frame to Input (call after Input::BeginFrame()).
  void Apply(long frame) const;
  // Every event, ordered by frame (file order within a frame).
  const std::vector<Event>& events() const { return events_; }
  // The last frame that has an event, or -1 for an empty script.
  long lastFrame() const { return events_.empty() ? -1 : events_.back().frame; }
  // The seed of a recorded run, when the file carries one.
  std::optional<uint64_t> seed() const { return seed_; }

 private:
  std::vector<Event> events_;
  std::optional<uint64_t> seed_;
};

}  // namespace engine
