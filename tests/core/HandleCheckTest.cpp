// A handle dereferenced after its object is gone is caught where it happens. The check is an
// assertion, so this file is built with assertions on whatever the build type.
#include <gtest/gtest.h>

#include "engine/core/Object.h"

namespace {

// Only this file makes handles to it, so only here are its handles' checks built in.
class Probe : public engine::Object {
 public:
  int value = 7;
  void Gone() { MarkDestroyed(); }
};

TEST(HandleCheckDeathTest, DereferencingAHandleWhoseObjectIsGoneIsCaught) {
  Probe probe;
  engine::Handle<Probe> live(&probe);
  EXPECT_EQ(live->value, 7);
  EXPECT_EQ((*live).value, 7);

  engine::Handle<Probe> never;
  EXPECT_DEATH((void)never->value, "gone, or was never set");

  engine::Handle<Probe> stale(&probe);
  probe.Gone();
  EXPECT_FALSE(stale) << "the handle tests false from the moment of Destroy";
  EXPECT_EQ(stale.Get(), nullptr);
  EXPECT_DEATH((void)stale->value, "gone, or was never set");
  EXPECT_DEATH((void)(*stale).value, "gone, or was never set");
}

}  // namespace
