#pragma once
// A button: a click (press inside, release inside) on an interactable, visible
// element calls its bound operations and listeners.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

// A call that a scene binds to a button: an operation, by its registered name,
// on the object `target` (the first of its components that has the operation).
// The argument field matching the operation's kind is passed.
struct BoundCall {
  Handle<GameObject> target;
  std::string operation;
  int intArgument = 0;
  float floatArgument = 0;
  bool boolArgument = false;
  std::string stringArgument;
};

class Button : public ComponentT<Button> {
 public:
  bool interactable = true;
  std::vector<BoundCall> onClick;

  // Adds a code listener, called after the bound calls.
  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  // Removes every code listener.
  void RemoveAllListeners() { listeners_.clear(); }
  // Runs the bound calls and the listeners, as a click does. A call whose target
  // is gone or lacks the operation is reported on stderr and skipped.
  void Click();

  // Hook through which bound calls reach their operations (the type registry
  // installs it); returns false with the reason when the call cannot be made.
  static inline bool (*invokeHook)(const BoundCall&, std::string* error) = nullptr;
  // Called first on every click, before the bound calls (the game's click sound); may be null.
  static inline void (*clickHook)() = nullptr;

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
