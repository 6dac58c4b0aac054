#pragma once
// The fixed strings and numbers by which the code finds and recognises scene things.

namespace Dravent {

struct Constants {
  struct Tags {
    static constexpr const char* player = "Player";
    static constexpr const char* wall = "Wall";
    static constexpr const char* catcher = "Catcher";
    static constexpr const char* floor = "Floor";
    static constexpr const char* block = "Block";
    static constexpr const char* broken = "Broken";
    static constexpr const char* weapon = "Weapon";
    static constexpr const char* bullet = "Bullet";
  };
};

// Scene tags the code compares or sets besides those in Constants::Tags.
namespace SceneTags {
inline constexpr const char* shield = "Shield";
inline constexpr const char* finish = "Finish";
inline constexpr const char* respawn = "Respawn";
inline constexpr const char* water = "Water";
inline constexpr const char* untagged = "Untagged";
}  // namespace SceneTags

// Physics layers. "Input" is found by name; the others by number.
namespace PhysicsLayers {
inline constexpr const char* input = "Input";
inline constexpr int fadingPiece = 11;  // wall pieces as they fade, and new-style pieces
inline constexpr int shield = 12;       // the only layer the aim-line ray tests
inline constexpr unsigned shieldMask = 1u << shield;  // 4096
inline constexpr int thrownShield = 13;  // a shield thrown in the bonus game
}  // namespace PhysicsLayers

// Animator parameters and states.
namespace AnimParams {
inline constexpr const char* run = "Run";      // int, runner
inline constexpr const char* win = "Win";      // int, runner
inline constexpr const char* loose = "Loose";  // int, runner
inline constexpr const char* drop = "Drop";    // bool, runner
inline constexpr const char* shake = "Shake";  // state, camera rig
inline constexpr const char* fade = "Fade";    // state, points text
inline constexpr const char* up = "Up";        // int, bird
inline constexpr const char* forward = "Forward";  // int, bird
}  // namespace AnimParams

}  // namespace Dravent
