#include "game/turrets/LinePointsPosition.h"

#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"

namespace Dravent {

void LinePointsPosition::SetColor(engine::Color color) {
  if (!_lineRefl) return;
  _lineRefl->startColor = color;
  _lineRefl->endColor = engine::Color(color.r, color.g, color.b, 0);
}

void LinePointsPosition::SetPoints(engine::Vec3 hitPos, engine::Vec3 reflectionDir) {
  _ReflHit->SetPosition(hitPos);
  // A target on the anchor itself gives no direction; the anchor keeps its last turn instead
  // of snapping to a default one.
  const engine::Vec3 look = reflectionDir - hitPos;
  if (look.SqrMagnitude() > 1e-12f) _ReflHit->SetRotation(engine::Quat::LookRotation(look, engine::Vec3::Up()));
  // The late steps of behaviours and systems run in no fixed order: drawing now keeps the line
  // from trailing its anchor by a frame.
  Draw();
}

void LinePointsPosition::LateUpdate() { Draw(); }

void LinePointsPosition::Draw() {
  if (!_lineRefl || !_ReflHit || _ReflHit->childCount() == 0) return;
  _lineRefl->SetPosition(0, _ReflHit->position());
  _lineRefl->SetPosition(1, _ReflHit->GetChild(0)->position());
}

}  // namespace Dravent
