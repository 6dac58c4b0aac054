#include "game/scenery/BirdsAnchor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "game/frame/Constants.h"

namespace Dravent {

void BirdsAnchor::Start() {
  // The birds hang from the anchor's body, not its transform: as children they would be moved
  // with it and the springs would never stretch.
  birdsPoses.clear();
  for (const engine::Handle<Bird>& bird : birds) {
    if (!bird) {
      // A bird gone before the start is re-created by Init; it takes the anchor's place.
      birdsPoses.push_back(transform().position());
      continue;
    }
    bird->transform().SetParent(transform().parent(), true);
    birdsPoses.push_back(bird->transform().position());
  }
  rand = static_cast<float>(engine::Random::Range(-20, 20));
  position = transform().position();
  Init();
}

void BirdsAnchor::Init() {
  transform().SetPosition(position);
  auto* body = gameObject().GetComponent<engine::Rigidbody>();
  float k = 0;
  for (size_t i = 0; i < birds.size(); ++i) {
    if (!birds[i] && m_birdPrefab) {
      engine::GameObject* copy = scene().Instantiate(*m_birdPrefab, birdsPoses[i], engine::Quat::Identity());
      birds[i] = copy->GetComponent<Bird>();
    }
    // Without a template to copy, a lost bird stays lost; the rest of the flock carries on.
    if (!birds[i]) continue;
    Bird& bird = *birds[i];
    bird.transform().SetPosition(birdsPoses[i]);
    bird.Init(body, k);
    if (bird.animator) bird.animator->speed = 1.5f + engine::Random::Range(0.0f, 0.1f);
    k += 2;
  }
  for (const engine::Handle<Bird>& bird : birds)
    if (bird) bird->Idle();
  myEvent = nullptr;
  active = true;
  a = position;
  b = {position.x, 0, position.z};
}

void BirdsAnchor::OnTriggerEnter(engine::Collider& other) {
  if (active && other.gameObject().CompareTag(Constants::Tags::player)) Activate();
}

void BirdsAnchor::Activate() {
  active = false;
  myEvent = [this] { FlyAway(); };
  myEvent();
}

void BirdsAnchor::FlyAway() {
  t = 0;
  a = position;
  // x and z are the doubled start coordinates plus the shift: the flock heads away from the
  // course's origin as well as up.
  b = {rand + 2 * position.x, position.y + static_cast<float>(m_hight), rand + 2 * position.z};
  for (const engine::Handle<Bird>& bird : birds) {
    if (!bird) continue;
    bird->FlyUp();
    scene().Destroy(&bird->gameObject(), kLifetime);
  }
  scene().Destroy(&gameObject(), kLifetime);
}

void BirdsAnchor::Update() {
  if (!myEvent) return;
  transform().SetPosition(engine::Lerp(a, b, t));
  t += engine::Time::deltaTime * kFlightRate;
  // Normally the anchor is destroyed at t = 0.9, before this can fire.
  if (t >= 1) myEvent();
}

}  // namespace Dravent
