#pragma once
// Animator controllers: the parameters, states and transitions of a state
// machine, shared read-only by every Animator that uses them.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/AnimationClip.h"

namespace engine {

// A named value that game code sets and transitions test.
struct AnimatorParameter {
  enum class Type { Int, Bool };
  std::string name;
  Type type = Type::Int;
  int defaultInt = 0;        // starting value of an int parameter
  bool defaultBool = false;  // starting value of a bool parameter
};

// One test of a parameter; a transition fires only when all of its conditions hold.
struct AnimatorCondition {
  enum class Mode { Equals, NotEqual, Greater, Less, True, False };
  int parameter = 0;  // index into AnimatorController::parameters
  Mode mode = Mode::Equals;
  int threshold = 0;  // for the int modes
};

// A move from one state (or any state) to another when its conditions hold.
struct AnimatorTransition {
  static constexpr int kAnyState = -1;  // `from` of a transition that leaves whatever state is current
  int from = kAnyState;  // state index, or kAnyState
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  // With an exit time the transition waits until the state has played that far
  // (normalised: 1 = one whole pass), conditions still applying.
  bool hasExitTime = false;
  float exitTime = 1;
};

// A node of the state machine: the clip it plays and how fast.
struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // may be null: no motion, and its exit time counts as reached at once
  float speed = 1;                            // multiplied with the animator's speed
};

class AnimatorController {
 public:
  std::string name;                           // the file it came from, for messages
  std::vector<AnimatorParameter> parameters;  // in declaration order
  std::vector<AnimatorState> states;          // in declaration order
  // Checked in order after each advance; any-state transitions first, then the current state's.
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;  // state index an animator starts in

  // Index of a parameter by name, or -1.
  int FindParameter(const std::string& parameterName) const;
  // Index of a state by name, or -1.
  int FindState(const std::string& stateName) const;

  // Reads a controller file; on failure returns null and names the file and field in *error.
  static std::shared_ptr<AnimatorController> Load(const std::string& path, std::string* error);
  // Builds a controller from JSON (format in AnimatorController.cpp); source names the file in errors.
  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& json, const std::string& source,
                                                      std::string* error);
};

}  // namespace engine
