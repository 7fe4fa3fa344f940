// Whether an axis of the shipped sample machines may show diameters.
#include <gtest/gtest.h>

#include "machine/tests/progitr/replay_test_support.h"
#include "plugins/internal/qvi.h"

namespace {

class AxisDiameterTest : public replaytest::ReplayTest {};

struct Case {
  const char* set;
  const char* axis;
  bool diameter;
};

// The lathe's X and Z both move across the one spinning work piece with no rotary axis between.
TEST_F(AxisDiameterTest, TwoAxisLathe) {
  UseMachine("lathe_2axis.mtk");
  const Case cases[] = {{"XZ", "X", true}, {"XZ", "Z", true}, {"XZ", "Y", false}, {"XYZ", "X", false},
                        {"xz", "X", false}, {"XZ", "", false}};
  for (const Case& c : cases) EXPECT_EQ(qvi_AxisDisplayableAsDiam(c.set, 0, c.axis), c.diameter) << c.set << " " << c.axis;
  EXPECT_FALSE(qvi_AxisDisplayableAsDiam(nullptr, 0, "X"));
  EXPECT_FALSE(qvi_AxisDisplayableAsDiam("XZ", 0, nullptr));
}

// The mill-turn machine: each set's own linear axes; the C axis is rotary, the other flow's axes
// are not in the set.
TEST_F(AxisDiameterTest, MillTurnTwoFlows) {
  UseMachine("millturn_2flow.mtk");
  const Case cases[] = {{"Upper XZC", "X1", true}, {"Upper XZC", "Z1", true}, {"Upper XZC", "C", false},
                        {"Upper XZC", "X2", false}, {"Lower XZ", "X2", true}, {"Lower XZ", "X1", false}};
  for (const Case& c : cases) EXPECT_EQ(qvi_AxisDisplayableAsDiam(c.set, 0, c.axis), c.diameter) << c.set << " " << c.axis;
}

// A mill's work piece does not spin: no axis shows diameters.
TEST_F(AxisDiameterTest, MillNeverShowsDiameters) {
  UseMachine("mill_3axis.mtk");
  for (const char* axis : {"X", "Y", "Z"}) EXPECT_FALSE(qvi_AxisDisplayableAsDiam("XYZ", 0, axis)) << axis;
}

}  // namespace
