#include "game/bot/Sight.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/ecs/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasModule.h"
#include "game/frame/EcsStartup.h"
#include "game/frame/GameData.h"
#include "game/player/Player.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerShields.h"
#include "game/player/Shield.h"
#include "game/screens/CurrentScreen.h"
#include "game/screens/UIController.h"
#include "game/turrets/Bullet.h"
#include "game/turrets/Turel.h"
#include "game/turrets/TurelMan.h"
#include "game/walls/KinematicSwitcher.h"
#include "game/walls/KinematicSwitcherSmall.h"
#include "game/walls/Wall.h"
#include "game/walls/WallNew.h"
#include "game/walls/WallPiece.h"

namespace Dravent {

using engine::Vec3;
using engine::ecs::Inc;

namespace {

constexpr float kRadToDeg = 57.29578f;
// A turret whose muzzle is this high stands on a gantry over the road.
constexpr float kGantryHeight = 2.0f;

bool Under(const engine::GameObject& object, const engine::GameObject& ancestor) {
  for (const engine::Transform* t = &object.transform(); t; t = t->parent())
    if (&t->gameObject() == &ancestor) return true;
  return false;
}

// The continue button as laid out on the screen: the one whose click advances the level.
void FindContinue(const engine::Scene& scene, const UIController& winMenu, int width, int height, Sight& sight) {
  engine::CanvasModule* canvas = scene.FindModule<engine::CanvasModule>();
  if (!canvas || !winMenu._container) return;
  // The canvas lays itself out only when the pointer goes down or up, and for drawing; the
  // screen as shown is this layout.
  canvas->Layout(width, height);
  for (const engine::UiElement& e : canvas->elements()) {
    const engine::Button* button = e.object ? e.object->GetComponent<engine::Button>() : nullptr;
    // A person taps the button once it has faded in, not while it is still appearing.
    if (!button || !e.interactable || e.alpha < 0.9f || !Under(*e.object, *winMenu._container)) continue;
    for (const engine::BoundCall& call : button->onClick) {
      if (call.operation != "ContinueButton") continue;
      sight.hasButton = true;
      sight.buttonX = e.rect.x + e.rect.width * 0.5f;
      sight.buttonY = static_cast<float>(height) - (e.rect.y + e.rect.height * 0.5f);
      return;
    }
  }
}

void LookAtScreens(const engine::Scene& scene, const GameData& data, const engine::ecs::World& world, int width,
                   int height, Sight& sight) {
  const UIObjects& ui = *data.ui;
  sight.screen = CurrentScreen(ui, world);
  if (sight.screen == Screen::Won) {
    FindContinue(scene, *ui.winMenu, width, height, sight);
  } else if (sight.screen == Screen::Bonus) {
    // The hint shows before the first throw; the aim line comes back with the input once the
    // next shield may go, and both are off while a throw is under way.
    sight.bonusReady = ui.input && ui.input->enabled() && ui.input->gameObject().activeInHierarchy();
  }
}

void LookAtRing(const Player& player, Sight& sight) {
  sight.runner = player.transform().position();
  const PlayerShields* ring = player.playerShields.Get();
  if (!ring) return;
  sight.ringCentre = ring->transform().position();
  float radius = 0;
  for (int k = 0; const Shield* s = ring->Remaining(k); ++k) {
    if (!s->color) continue;
    const Vec3 d = s->transform().position() - sight.ringCentre;
    radius = std::max(radius, std::sqrt(d.x * d.x + d.z * d.z));
    // The shield's facing, which is also the axis a bullet is mirrored about.
    sight.shields.push_back({s->color->id, YawOf(s->transform().forward())});
  }
  if (radius > 0.1f) sight.ringRadius = radius;
}

// Still there and on an active object, as a search of the scene would find it.
template <class T>
bool InView(const engine::Handle<T>& h) {
  return h && h->gameObject().activeInHierarchy();
}

// The standing ones of a list of pieces, their places read again only where they moved.
template <class Brick>
void Standing(const std::vector<engine::Handle<WallPiece>>& pieces, std::vector<Brick>& known,
              std::vector<Sight::Piece>& out) {
  known.resize(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    const WallPiece* piece = pieces[i].Get();
    if (!piece || !piece->_isCol) continue;
    const engine::Transform& t = piece->transform();
    Brick& b = known[i];
    if (!b.read || t.ChangedSince(b.readAt)) {
      b.readAt = engine::Transform::Clock();
      b.read = true;
      b.piece = {t.position(), t.lossyScale() * 0.5f};
    }
    out.push_back(b.piece);
  }
}

void LookAtTurrets(engine::ecs::World& world, const std::vector<engine::Handle<TurelMan>>& men, Sight& sight) {
  auto& turrets = world.GetPool<TurelData>();
  for (int e : world.Filter<Inc<TurelData, ActiveTag>>()) {
    const TurelData& t = turrets.Get(e);
    if (!t._bulletStart || !t._color) continue;
    Sight::Turret seen;
    seen.id = t.id;
    seen.colorId = t._color->id;
    seen.muzzle = t._bulletStart->position();
    seen.gantry = seen.muzzle.y > kGantryHeight;
    for (const engine::Handle<TurelMan>& man : men) {
      if (!InView(man)) continue;
      const Turel* turel = man->_turel.Get();
      if (!man->isActive || !turel || turel->_bulletStart.Get() != t._bulletStart.Get()) continue;
      seen.manned = true;
      seen.man = man->transform().position();
    }
    sight.turrets.push_back(seen);
  }
}

template <class Brick>
void LookAtFlyingThings(const GameData& data, const std::vector<engine::Handle<Wall>>& walls,
                        const std::vector<bool>& gates, std::vector<std::vector<Brick>>& bricks,
                        const std::vector<engine::Handle<WallNew>>& stagedWalls,
                        const std::vector<engine::Handle<KinematicSwitcherSmall>>& tolls, Sight& sight) {
  for (const engine::Handle<Bullet>& b : data.bullets) {
    if (!InView(b) || !b->rb) continue;
    sight.bullets.push_back({b->colorId, b->turelId, b->transform().position(), b->rb->velocity()});
  }
  for (size_t i = 0; i < walls.size(); ++i) {
    const engine::Handle<Wall>& w = walls[i];
    if (!InView(w) || !w->isCount) continue;
    Sight::WallAhead seen;
    seen.position = w->transform().position();
    Standing(w->_ruins, bricks[i], seen.bricks);
    seen.gate = gates[i];
    sight.walls.push_back(std::move(seen));
  }
  for (const engine::Handle<WallNew>& w : stagedWalls)
    if (InView(w)) sight.walls.push_back({w->transform().position(), {}});
  for (const engine::Handle<KinematicSwitcherSmall>& t : tolls)
    if (InView(t) && t->active) sight.tolls.push_back(t->transform().position());
}

// Every T of the scene, on active objects or not, in the scene's order.
template <class T>
std::vector<engine::Handle<T>> AllOf(const engine::Scene& scene) {
  std::vector<engine::Handle<T>> out;
  for (const engine::GameObject* root : scene.roots())
    for (T* t : root->GetComponentsInChildren<T>(true)) out.emplace_back(t);
  return out;
}

}  // namespace

float YawOf(Vec3 d) { return std::atan2(d.x, d.z) * kRadToDeg; }

float WrapDegrees(float a) {
  a = std::fmod(a, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}

bool Eyes::Find(const engine::Scene& scene) {
  if (game_ && &game_->scene() == &scene) return true;
  game_ = scene.FindObjectOfType<EcsStartup>();
  if (!game_) return false;
  men_ = AllOf<TurelMan>(scene);
  walls_ = AllOf<Wall>(scene);
  // Known once: a gate's switch goes when it is set off, and the gate stays a gate.
  gates_.clear();
  for (const engine::Handle<Wall>& w : walls_)
    gates_.push_back(w && w->gameObject().GetComponentInChildren<KinematicSwitcher>(true) != nullptr);
  bricks_.assign(walls_.size(), {});
  stagedWalls_ = AllOf<WallNew>(scene);
  tolls_ = AllOf<KinematicSwitcherSmall>(scene);
  return true;
}

Sight Eyes::Look(const engine::Scene& scene, long frame, double time, int width, int height) {
  Sight sight;
  sight.frame = frame;
  sight.time = time;
  if (!Find(scene)) return sight;
  const GameData* data = game_->gameData();
  if (!data || !data->ui || !data->scene || !game_->ecsWorld) return sight;
  const Player* player = data->scene->player.Get();
  if (!player) return sight;
  engine::ecs::World& world = *game_->ecsWorld;
  LookAtScreens(scene, *data, world, width, height, sight);
  LookAtRing(*player, sight);
  LookAtTurrets(world, men_, sight);
  LookAtFlyingThings(*data, walls_, gates_, bricks_, stagedWalls_, tolls_, sight);
  return sight;
}

Sight Look(const engine::Scene& scene, long frame, double time, int width, int height) {
  return Eyes().Look(scene, frame, time, width, height);
}

}  // namespace Dravent
