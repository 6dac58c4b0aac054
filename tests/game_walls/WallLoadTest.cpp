// What the scene loader refuses in walls and pieces: the things the game uses without testing.
#include <string>
#include <vector>

#include "WallFixture.h"

namespace Dravent::testing {
namespace {

// ObstacleHoldsItsOwn is listed twice on purpose: one name is checked for two separate complaints,
// about 'rbs[0]' and about 'fx'.
TEST(WallLoad, TheLoaderNamesWhatAWallPieceOrSwitcherLacks) {
  RegisterEverything();
  // Each row pairs a name with a piece of the message expected for it. The index in '_ruins[1]'
  // belongs to that text, so the loader has to say which element is empty, not just which field.
  const std::vector<BrokenCase> cases = {
      {"PieceWithoutRenderer", "needs a renderer on its own object"},
      {"PieceDynamic", "must start kinematic"},
      {"PieceTrigger", "collider must be solid"},
      {"PieceWithoutParent", "needs a parent object"},
      {"WallWithEmptyRuin", "'_ruins[1]' must be set"},
      {"WallNewWithoutModels", "'models' needs at least one model"},
      {"WallNewWithoutCollider", "needs a collider on its own object"},
      {"SwitcherSolid", "collider must be a trigger"},
      {"SwitcherEmpty", "'rbs' needs at least one WallPiece"},
      {"ObstacleTextWithoutFade", "state \"Fade\""},
      {"ObstacleHoldsItsOwn", "'rbs[0]' sits under the switcher"},
      {"ObstacleHoldsItsOwn", "'fx' must not sit under the switcher"},
  };
  ExpectEachRefused(cases);
}

}  // namespace
}  // namespace Dravent::testing
