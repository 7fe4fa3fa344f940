// What a tool tells the rotary-axis queries: its orientation kind (none when its position fixes
// the orientation) and its frame's rotation into a work piece, as the machine seam hands them on.
#include "tools/frames/tool_axis_answers.h"

#include <gtest/gtest.h>

#include "geometry/machine_def_seam.h"
#include "tools/tests/frames/frame_test_support.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;
using frametest::Frames;
using frametest::Near;
using frametest::Turn;

class ToolAxisAnswersTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    InstallTestMachine();
    frametest::InstallFrameMachine();
    SetPart(false, true);
    InstallToolAxisAnswers();
  }
};

TEST_F(ToolAxisAnswersTest, TheOrientationKindIsTheToolsOwnUnlessItsPositionFixesIt) {
  auto* mill = Place<FlatEndMill>(3);
  mill->SetTG(1);
  mill->SetTGPos(1);
  for (int32_t code : {0, 1, 2, 3}) {
    mill->SetOrientation(code);
    Machine().singleOrient = false;
    EXPECT_EQ(GetToolOrientationKind(3), code);
    Machine().singleOrient = true;
    EXPECT_EQ(GetToolOrientationKind(3), 0) << code;
  }
  EXPECT_EQ(GetToolOrientationKind(4), 0);  // no tool
}

TEST_F(ToolAxisAnswersTest, TheRotationIntoAWorkPieceDropsTheGroupsTranslation) {
  auto* mill = Place<FlatEndMill>(3);
  mill->SetTG(1);
  mill->SetTGPos(1);
  // The group hangs upside down over work piece 1, 5 units up: the tool points up its Z.
  Frames().tgToWP[{1, 1}] = Turn(0, 180, {0, 0, 5});
  trMatrix m;
  EXPECT_TRUE(GetToolToWPMatrix(3, 1, m));
  EXPECT_NEAR(m.m[2][2], -1, 1e-12);
  EXPECT_NEAR(m.m[2][3], 0, 1e-12);
  EXPECT_FALSE(GetToolToWPMatrix(8, 1, m));  // no tool: the identity
  EXPECT_TRUE(Near(m, trMatrix{}));
}

}  // namespace
