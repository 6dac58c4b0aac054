#include "engine/anim/AnimTypes.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeRegistry.h"

namespace engine {

namespace {

Argument ToArgument(const AnimationEventArg& a) {
  switch (a.kind) {
    case AnimationEventArg::Kind::Int: return a.intValue;
    case AnimationEventArg::Kind::Float: return a.floatValue;
    case AnimationEventArg::Kind::Bool: return a.boolValue;
    case AnimationEventArg::Kind::String: return a.stringValue;
    case AnimationEventArg::Kind::None: break;
  }
  return {};
}

// An event reaches every behaviour of the animated object that has the operation.
bool DeliverEvent(GameObject& go, const std::string& op, const AnimationEventArg& arg) {
  // Gathered first: an operation may add or destroy components of this object.
  std::vector<std::pair<Handle<Component>, ArgKind>> targets;
  for (const auto& c : go.components()) {
    ArgKind kind = ArgKind::None;
    if (dynamic_cast<Behaviour*>(c.get()) && !c->IsDestroyed() && TypeRegistry::HasOperation(*c, op, &kind))
      targets.emplace_back(Handle<Component>(c.get()), kind);
  }
  const Argument given = ToArgument(arg);
  for (const auto& [h, kind] : targets) {
    Component* c = h.Get();
    if (!c) continue;
    // An event may carry a value that an operation without parameters does not use.
    TypeRegistry::Invoke(*c, op, kind == ArgKind::None ? Argument{} : given);
  }
  return !targets.empty();
}

std::shared_ptr<const AnimatorController> LoadController(const std::string& name, LoadContext& ctx) {
  Json j;
  if (!ctx.ReadJson(name, j)) return nullptr;
  std::string error;
  std::shared_ptr<const AnimatorController> c = AnimatorController::FromJson(j, name, &error);
  // The context names the file already; the controller's own messages start with it too.
  const std::string prefix = name + ": ";
  if (!c) ctx.Error(error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error);
  return c;
}

}  // namespace

void RegisterAnimTypes() {
  RegisterCoreTypes();  // curve files, for curves that name a file
  TypeRegistry::RegisterAsset<AnimatorController>("AnimatorController", &LoadController);
  TypeRegistry::Register<Animator>("Animator")
      .Field("controller", &Animator::controller)
      .Field("speed", &Animator::speed)
      .Operation("Play", &Animator::Play);
  Animator::eventHandler = &DeliverEvent;
}

}  // namespace engine
