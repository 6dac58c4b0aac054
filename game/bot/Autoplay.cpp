#include "game/bot/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "game/screens/PlayerSettings.h"

namespace Dravent {

using engine::Vec3;
using Event = engine::InputScript::Event;
using Type = engine::InputScript::Type;

namespace {

// Where the finger may go on a 1080x1920 screen: the input plane ends near the edges.
constexpr float kLeft = 150, kRight = 930, kDragY = 1500;
constexpr float kTapX = 540, kTapY = 1200, kBonusTapY = 1500;
constexpr float kDeadband = 1.5f;   // degrees close enough to leave the ring alone
constexpr float kHorizon = 3.0f;    // seconds ahead that a bullet is worth turning for
constexpr float kTurretRange = 30;  // a turret further away is not faced yet
constexpr float kTollAhead = 8;     // a toll this near is met with the shield it may take
constexpr float kRoadHalf = 4;      // half the road's width: a turret within it blocks the way
constexpr float kBulletRadius = 0.12f;  // a bullet this far past a brick's edge still hits it
// Returns go this far to the side of the wall's middle, out of the lane the gantry's bullets come down.
constexpr float kOffLane = 1.5f;
// A bullet answered this much later than the last one is the next of its burst.
constexpr float kNextBullet = 0.05f;
// Times within this are one time: the game's clock is a sum of frame times.
constexpr double kSlack = 1e-6;

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }
Vec3 Unit(Vec3 v) {
  const float m = v.Magnitude();
  return m > 1e-6f ? v / m : Vec3{0, 0, 1};
}

// Where a return should go to break something built of pieces (a wall's bricks), seen from the
// point p of the ring: a bullet sent back keeps its height, and each piece
// takes one bullet and leaves a hole, so it is the standing piece at the bullet's height, off the
// middle by about `offLane` (out of the lane its bullets come down), that no returning bullet is
// already on its way to. Nothing when no piece stands at that height.
std::optional<Vec3> PieceTarget(const Sight& s, const std::vector<Sight::Piece>& pieces, float middle, float offLane,
                                Vec3 p, float height) {
  const Vec3* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (const Sight::Piece& piece : pieces) {
    const Vec3& at = piece.position;
    if (std::fabs(at.y - height) > piece.halfSize.y + kBulletRadius) continue;
    bool claimed = false;
    for (const Sight::FlyingBullet& b : s.bullets) {
      if (b.velocity.z < 0.1f || b.position.z > at.z || std::fabs(b.position.y - at.y) > piece.halfSize.y + kBulletRadius)
        continue;
      const float x = b.position.x + b.velocity.x * (at.z - b.position.z) / b.velocity.z;
      claimed = claimed || std::fabs(x - at.x) < piece.halfSize.x + kBulletRadius;
    }
    const float score = std::fabs(std::fabs(at.x - middle) - offLane) + (claimed ? 100.0f : 0.0f);
    if (score < bestScore) {
      bestScore = score;
      best = &at;
    }
  }
  if (!best) return std::nullopt;
  return Unit(Flat(*best - p));
}

// Where a return should go to break the wall w: one of its bricks. A gate's returns go straight
// through its middle, where the gantry's bullets come from; a staged wall takes them anywhere.
Vec3 WallTarget(const Sight& s, const Sight::WallAhead& w, Vec3 p, float height) {
  if (w.gate) return {0, 0, 1};
  return PieceTarget(s, w.bricks, w.position.x, kOffLane, p, height).value_or(Vec3{0, 0, 1});
}

// Where the bullet sent back should go, seen from the point p of the ring, where the bullet
// meets it at this height.
Vec3 ReturnTarget(const Sight& s, const Sight::Turret& t, Vec3 p, float height) {
  // A wall between the runner and the turret must go first.
  for (const Sight::WallAhead& w : s.walls)
    if (w.position.z > s.runner.z + 0.5f && w.position.z < t.muzzle.z + 0.5f) return WallTarget(s, w, p, height);
  // A man beside the road stops his turret; a turret in the road must be broken.
  if (t.manned && std::fabs(t.muzzle.x) > kRoadHalf) return Unit(Flat(t.man - p));
  return Unit(Flat(t.muzzle - p));
}

const Sight::Turret* TurretById(const Sight& s, int id) {
  for (const Sight::Turret& t : s.turrets)
    if (t.id == id) return &t;
  return nullptr;
}

bool HasShield(const Sight& s, int colorId) {
  for (const Sight::RingShield& r : s.shields)
    if (r.colorId == colorId) return true;
  return false;
}

// The shield's facing that mirrors a bullet coming along `incoming` into `back`.
float MirrorYaw(Vec3 incoming, Vec3 back) { return YawOf(Unit(back - incoming)); }

}  // namespace

Autoplay::Autoplay(int width, int height, const Person& profile, uint64_t seed)
    : width_(width),
      height_(height),
      scale_(static_cast<float>(width) / 1080.0f),
      profile_(profile),
      person_(SamplePerson(profile, seed)),
      draw_(seed) {
  x_ = kTapX * scale_;
  y_ = kDragY * static_cast<float>(height) / 1920.0f;
  lag_ = DrawReaction();
}

void Autoplay::BeginScene(uint64_t seed) {
  const bool held = held_;
  const long lastEdge = lastEdge_;
  const Person person = person_;
  *this = Autoplay(width_, height_, profile_);
  person_ = person;
  // The profiles draw apart, so that one seed's expert and novice are not the same tries.
  uint64_t mix = seed;
  for (char c : person_.name) mix = (mix ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  draw_ = BotRandom(mix);
  lag_ = DrawReaction();
  held_ = held;
  // A release and the next press stay a frame apart across the switch.
  lastEdge_ = lastEdge;
  if (held_) tapUp_ = -1e300;
}

void Autoplay::See(Sight sight) {
  // A drawn frame that ran no simulation frame shows the last one again.
  if (!seen_.empty() && seen_.back().frame == sight.frame) return;
  seen_.push_back(std::move(sight));
  // A few seconds of history are far more than the longest reaction needs.
  while (seen_.size() > 2 && seen_.front().time < seen_.back().time - 3.0) seen_.pop_front();
}

double Autoplay::DrawReaction() {
  double r = std::max(person_.reactionFloor, draw_.Normal(person_.reaction, person_.reactionSpread));
  if (person_.lateChance > 0 && draw_.Chance(person_.lateChance)) r += person_.lateBy * draw_.Uniform(0.5, 1.5);
  return r;
}

const Sight* Autoplay::View(double time) {
  viewTime_ = std::max(viewTime_, time - lag_);
  for (auto it = seen_.rbegin(); it != seen_.rend(); ++it)
    if (it->time <= viewTime_ + 1e-9) return &*it;
  return nullptr;
}

bool Autoplay::Choose(const Sight& s, Target& out) const {
  // The runner's velocity, from the sight before this one.
  Vec3 runnerVel{0, 0, 6};
  for (auto it = seen_.rbegin(); it != seen_.rend(); ++it)
    if (it->frame < s.frame && it->time < s.time - 1e-6) {
      runnerVel = (s.runner - it->runner) / static_cast<float>(s.time - it->time);
      break;
    }

  // 1. The soonest bullet that will meet the ring and that a shield can send back.
  float soonest = std::numeric_limits<float>::max();
  for (const Sight::FlyingBullet& b : s.bullets) {
    if (!HasShield(s, b.colorId)) continue;
    const Vec3 p = Flat(b.position - s.ringCentre);
    const Vec3 w = Flat(b.velocity - runnerVel);
    const float r = s.ringRadius;
    const float a = engine::Dot(w, w), bq = 2 * engine::Dot(p, w), c = engine::Dot(p, p) - r * r;
    if (a < 1e-6f || c <= 0 || bq >= 0) continue;  // still, already inside, or going away
    const float disc = bq * bq - 4 * a * c;
    if (disc < 0) continue;  // passes the ring by
    const float t = (-bq - std::sqrt(disc)) / (2 * a);
    if (t > kHorizon || t >= soonest) continue;
    soonest = t;
    const Vec3 meet = s.ringCentre + p + w * t;
    const Vec3 incoming = Unit(Flat(b.velocity));
    const Sight::Turret* from = TurretById(s, b.turretId);
    const float height = b.position.y + b.velocity.y * t;
    const Vec3 back = from ? ReturnTarget(s, *from, meet, height) : incoming * -1.0f;
    out = {b.colorId, b.turretId, MirrorYaw(incoming, back), t};
  }
  if (soonest < std::numeric_limits<float>::max()) return true;

  // 2. A toll just ahead takes the shield in front: put there the colour the turrets ahead need
  // least (none of them, or the one needed last).
  for (size_t i = 0; i < s.tolls.size(); ++i) {
    const float ahead = s.tolls[i].z - s.ringCentre.z;
    if (ahead < 0 || ahead > kTollAhead) continue;
    int spare = -1;
    float spareNeededAt = -1;
    for (const Sight::RingShield& r : s.shields) {
      float neededAt = std::numeric_limits<float>::max();
      for (const Sight::Turret& t : s.turrets)
        if (t.colorId == r.colorId && t.muzzle.z > s.tolls[i].z) neededAt = std::min(neededAt, t.muzzle.z);
      if (neededAt > spareNeededAt) {
        spareNeededAt = neededAt;
        spare = r.colorId;
      }
    }
    if (spare < 0) break;
    out = {spare, -2 - static_cast<int>(i), 0.0f};
    return true;
  }

  // 3. Nothing on its way: face the nearest firing turret ahead, as its bullets will come.
  float nearest = kTurretRange;
  for (const Sight::Turret& t : s.turrets) {
    if (!HasShield(s, t.colorId) || t.muzzle.z < s.runner.z - 1) continue;
    const float d = Flat(t.muzzle - s.runner).Magnitude();
    if (d >= nearest) continue;
    nearest = d;
    const Vec3 incoming = Unit(Flat(s.ringCentre - t.muzzle));
    out = {t.colorId, t.id, MirrorYaw(incoming, ReturnTarget(s, t, s.ringCentre, s.ringCentre.y))};
  }
  return nearest < kTurretRange;
}

void Autoplay::Decide(const Target& t) {
  decision_.made = true;
  decision_.colorId = t.colorId;
  decision_.source = t.source;
  decision_.yaw = t.yaw;
  decision_.meetIn = t.meetIn;
  decision_.aim = static_cast<float>(draw_.Normal(0, person_.aimError));
  decision_.dragSpeed = static_cast<float>(draw_.Uniform(person_.dragSpeedLow, person_.dragSpeed));
  // The next thing to answer is seen this much later.
  lag_ = DrawReaction();
}

std::vector<Event> Autoplay::Act(long frame, double time, double dt) {
  std::vector<Event> out;
  time_ = time;
  if (tapUp_) {
    if (time + kSlack >= *tapUp_) {
      Release(frame, out);
      tapUp_.reset();
    }
    return out;
  }
  // Forget the turns that the sights now show.
  const Sight* s = View(time);
  if (!s) return out;
  while (!turned_.empty() && turned_.front().first <= s->frame) turned_.pop_front();

  switch (s->screen) {
    case Sight::Screen::Start:
      OneOff(Sight::Screen::Start, frame, kTapX * scale_, kTapY * static_cast<float>(height_) / 1920.0f, out);
      break;
    case Sight::Screen::Won:
      if (s->hasButton) OneOff(Sight::Screen::Won, frame, s->buttonX, s->buttonY, out);
      break;
    case Sight::Screen::Bonus:
      tappedOn_ = Sight::Screen::Bonus;
      waitingOn_ = Sight::Screen::None;
      if (held_) {
        Release(frame, out);
      } else if (s->bonusReady && time + kSlack >= nextTap_) {
        Tap(frame, kTapX * scale_, kBonusTapY * static_cast<float>(height_) / 1920.0f, out);
        // The next throw is decided from a sight that shows this one under way.
        const double frames = 3 + std::ceil(DrawReaction() / std::max(dt, 1e-3));
        nextTap_ = time + frames * dt;
      }
      break;
    case Sight::Screen::Running:
      tappedOn_ = Sight::Screen::Running;
      waitingOn_ = Sight::Screen::None;
      Steer(*s, frame, dt, out);
      break;
    case Sight::Screen::Lost:
    case Sight::Screen::None:
      if (held_) Release(frame, out);
      break;
  }
  return out;
}

void Autoplay::OneOff(Sight::Screen screen, long frame, float x, float y, std::vector<Event>& out) {
  if (held_) return Release(frame, out);
  if (tappedOn_ == screen) return;
  if (waitingOn_ != screen) {
    waitingOn_ = screen;
    tapAt_ = time_ + draw_.Uniform(person_.tapDelayLow, person_.tapDelay);
  }
  if (time_ + kSlack < tapAt_) return;
  tappedOn_ = screen;
  waitingOn_ = Sight::Screen::None;
  Tap(frame, x, y, out);
}

void Autoplay::Steer(const Sight& s, long frame, double dt, std::vector<Event>& out) {
  Target target;
  if (!Choose(s, target)) return;
  if (!decision_.made || target.colorId != decision_.colorId || target.source != decision_.source) {
    Decide(target);
  } else {
    // The next bullet of the same turret: aimed anew, without a new reaction.
    if (target.meetIn > decision_.meetIn + kNextBullet) decision_.aim = static_cast<float>(draw_.Normal(0, person_.aimError));
    decision_.yaw = target.yaw;
    decision_.meetIn = target.meetIn;
  }
  float shieldYaw = 0;
  bool found = false;
  for (const Sight::RingShield& r : s.shields)
    if (r.colorId == decision_.colorId) {
      shieldYaw = r.yaw;
      found = true;
      break;
    }
  if (!found) return;
  // Where the shield is now: as seen, plus what the finger has turned since.
  for (const auto& [f, turn] : turned_) shieldYaw += turn;
  const float error = WrapDegrees(decision_.yaw + decision_.aim - shieldYaw);
  if (std::fabs(error) < kDeadband) return;

  // With quick turning the same turn is a shorter drag, and the shield's place on the ring as
  // fine in pixels: an aimed move takes about as long for the same share of distance to
  // tolerance, so a person turns the ring at the same speed and drags slower by as much. The
  // lifted finger aims at no shield on its way to the next press: it moves at the hand's speed
  // whatever the setting.
  const float turnScale = PlayerSettings::turnScale();
  const float gain = kGain * turnScale / scale_;
  const float reach = decision_.dragSpeed * scale_ * static_cast<float>(dt);
  const float step = reach / turnScale;
  const float left = kLeft * scale_, right = kRight * scale_;
  if (!held_) {
    // Press where the drag has room in the way it must go; the lifted finger gets there first.
    const float at = error > 0 ? left + 150 * scale_ : right - 150 * scale_;
    const double travel = std::ceil(std::fabs(at - x_) / reach) * dt;
    if (frame > lastEdge_ && time_ + kSlack >= lastEdgeTime_ + travel) Press(frame, at, y_, out);
    return;
  }
  if (frame == lastEdge_) return;
  const float want = std::clamp(error / gain, -step, step);
  const float nx = std::clamp(x_ + want, left, right);
  if (std::fabs(nx - x_) < 0.5f) {
    Release(frame, out);  // at the edge: lift and press again further in
    return;
  }
  turned_.emplace_back(frame, (nx - x_) * gain);
  x_ = nx;
  out.push_back({frame, Type::Move, x_, y_});
}

void Autoplay::Tap(long frame, float x, float y, std::vector<Event>& out) {
  Press(frame, x, y, out);
  tapUp_ = time_ + kTapHold;
}

void Autoplay::Press(long frame, float x, float y, std::vector<Event>& out) {
  x_ = x;
  y_ = y;
  held_ = true;
  lastEdge_ = frame;
  lastEdgeTime_ = time_;
  out.push_back({frame, Type::Down, x, y});
}

void Autoplay::Release(long frame, std::vector<Event>& out) {
  if (!held_) return;
  held_ = false;
  lastEdge_ = frame;
  lastEdgeTime_ = time_;
  out.push_back({frame, Type::Up, x_, y_});
  y_ = kDragY * static_cast<float>(height_) / 1920.0f;
}

}  // namespace Dravent
