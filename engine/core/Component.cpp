/*
 * Folds the enabled flag, awakening, destruction and the object's active state into one effective
 * state, reporting only its changes, and hands routines to the scene under their owner.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }
Scene& Component::scene() const { return gameObject_->scene(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  UpdateEffectiveState();
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !IsDestroyed() && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::UpdateEffectiveState() {
  bool on = awakened_ && IsActiveAndEnabled();
  if (on == effectiveOn_) return;
  // Stored before the hook runs, so SetEnabled called inside it compares against the new state.
  effectiveOn_ = on;
  if (on) OnEnable();
  else OnDisable();
}

void Component::RemapReferences(const CloneMap& map) {
  if (remapHook) remapHook(*this, map);
}

RoutineId Behaviour::StartRoutine(Routine routine) { return scene().StartRoutine(*this, std::move(routine)); }
void Behaviour::StopRoutine(RoutineId id) {
  // Zero would stop every routine, as in StopAllRoutines.
  if (id) scene().StopRoutines(this, id);
}
void Behaviour::StopAllRoutines() { scene().StopRoutines(this, 0); }

}  // namespace engine
