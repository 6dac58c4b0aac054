/*
 * Builds a fixed table of player profiles and draws individual people from it by seed.
 * SamplePerson varies a copy of a profile through a BotRandom of its own, so it leaves the table
 * unchanged and the same seed gives the same person. Uniform and Normal both advance the one state
 * in Next, so the order of draws decides every later value.
 */
#include "game/bot/Person.h"

#include <algorithm>
#include <cmath>

namespace Dravent {

namespace {

std::vector<Person> MakeProfiles() {
  Person expert;
  expert.name = "expert";

  Person casual;
  casual.name = "casual";
  casual.reaction = 0.25;
  casual.reactionSpread = 0.04;
  casual.reactionFloor = 0.18;
  casual.lateChance = 0.05;
  casual.lateBy = 0.2;
  casual.dragSpeedLow = 1400;
  casual.dragSpeed = 2100;
  casual.aimError = 3.0f;
  casual.tapDelayLow = 0.4;
  casual.tapDelay = 1.2;

  Person novice;
  novice.name = "novice";
  novice.reaction = 0.40;
  novice.reactionSpread = 0.07;
  novice.reactionFloor = 0.28;
  novice.lateChance = 0.15;
  novice.lateBy = 0.4;
  novice.dragSpeedLow = 800;
  novice.dragSpeed = 1400;
  novice.aimError = 6.0f;
  novice.tapDelayLow = 0.8;
  novice.tapDelay = 2.5;
  novice.peopleVary = 0.15;
  return {expert, casual, novice};
}

}  // namespace

const std::vector<Person>& Profiles() {
  // Built on the first call and kept, so the pointers FindProfile hands out stay valid.
  static const std::vector<Person> profiles = MakeProfiles();
  return profiles;
}

const Person* FindProfile(std::string_view name) {
  for (const Person& p : Profiles())
    if (p.name == name) return &p;
  return nullptr;
}

std::string ProfileNames() {
  std::string names;
  for (const Person& p : Profiles()) names += (names.empty() ? "" : "|") + p.name;
  return names;
}

Person SamplePerson(const Person& profile, uint64_t seed) {
  // The bot seeds its own draws with the plain seed; the xor starts this stream elsewhere.
  BotRandom draw(seed ^ 0x5045524B534F4Eull);
  const double v = profile.peopleVary;
  // For the novice's 0.15, a reaction of 0.40 becomes 0.34 to 0.46.
  auto vary = [&](double x) { return x * draw.Uniform(1 - v, 1 + v); };
  Person p = profile;
  p.reaction = std::max(p.reactionFloor, vary(profile.reaction));
  // Nobody drags faster than the profile's fastest: a person of the kind is at most that quick.
  p.dragSpeed = static_cast<float>(std::min<double>(profile.dragSpeed, vary(profile.dragSpeed)));
  // Keeps the low end from passing the lowered top speed.
  p.dragSpeedLow = std::min(p.dragSpeed, profile.dragSpeedLow);
  p.aimError = static_cast<float>(vary(profile.aimError));
  return p;
}

uint64_t BotRandom::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double BotRandom::Uniform(double lo, double hi) {
  // The top 53 bits fill a double exactly, so unit stays below 1.
  const double unit = static_cast<double>(Next() >> 11) * 0x1.0p-53;
  return lo + (hi - lo) * unit;
}

double BotRandom::Normal(double mean, double spread) {
  // Box-Muller; 1 - u keeps the logarithm away from 0.
  const double u = 1.0 - Uniform(0, 1), w = Uniform(0, 1);
  return mean + spread * std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * w);
}

}  // namespace Dravent
