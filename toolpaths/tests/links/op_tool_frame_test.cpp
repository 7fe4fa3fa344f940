// The operation tool frame: how far a tool reaches along the frame's axes, the work piece's
// rotation away from its zero pose, and matrices re-expressed in a coordinate system.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/coord_systems.h"
#include "geometry/tests/cs_fixture.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/stored_path.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/links/op_tool_frame.h"
#include "toolpaths/tests/lathestock/test_insert.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class ToolFrameReach : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    savedPoll_ = gPollAbort;
    gPollAbort = 0;
  }
  void TearDown() override {
    gPollAbort = savedPoll_;
    ToolPartTest::TearDown();
  }
  int savedPoll_ = 0;
};

TEST_F(ToolFrameReach, AnEmptyToolShapeReachesToTheEndsOfTheRange) {
  FlowOpContext ctx;  // no tool, no iterator: the shape stays empty
  OpToolFrame f(ctx, 0);
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    EXPECT_EQ(ToolReach(f, axis, true), 3.4e38);
    EXPECT_EQ(ToolReach(f, axis, false), -3.4e38);
  }
}

TEST_F(ToolFrameReach, ReachIsTheShapesExtentBeyondTheControlPoint) {
  FlowOpContext ctx;
  ctx.tool = int16_t(lathetest::PlaceTestInsert(10));
  OpToolFrame f(ctx, 0);
  CPath& shape = f.ToolShape();
  ASSERT_GT(shape.count(), 0);
  CBox3d box;
  ASSERT_TRUE(shape.bbox_2d(box));
  // Without a tree the frame is the part's own: adding the reach to a coordinate puts the
  // tool's extreme on that side at the coordinate.
  EXPECT_NEAR(ToolReach(f, 0, true), -box.max.x, 1e-9);
  EXPECT_NEAR(ToolReach(f, 0, false), -box.min.x, 1e-9);
  EXPECT_NEAR(ToolReach(f, 1, true), -box.max.y, 1e-9);
  EXPECT_NEAR(ToolReach(f, 1, false), -box.min.y, 1e-9);
  // The shape is made once per frame.
  EXPECT_EQ(&f.ToolShape(), &shape);
}

class ToolFrameCS : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    LoadCSList();
  }
};

TEST_F(ToolFrameCS, ExpressInCSConjugatesByTheCoordinateSystem) {
  trMatrix csm = cstest::Rot({0, 0, 1}, 90, {10, 0, 0});
  const int16_t cs = NewCSFromMatrix(csm, 1, "Turned");
  ASSERT_GT(cs, 0);
  trMatrix m;
  TranslationMatrix(m, {1, 2, 3});
  trMatrix e = m;
  ExpressInCS(e, cs);
  // A point of the CS taken to the part, moved, and taken back.
  const TPt3d p{4, 5, 6};
  TPt3d want = p;
  TransformPos(want, *GetCSMatrix(cs));
  TransformPos(want, m);
  TransformPos(want, *GetCSInvMatrix(cs));
  TPt3d got = p;
  TransformPos(got, e);
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
  EXPECT_NEAR(got.z, want.z, 1e-9);
  EXPECT_GT(std::fabs(got.x - (p.x + 1)) + std::fabs(got.y - (p.y + 2)), 1.0);  // the CS matters

  trMatrix id;
  GetIdentityMatrix(id);
  ExpressInCS(id, cs);
  EXPECT_EQ(id.cls, kMatIdentity);
  EXPECT_EQ(id.m[0][3], 0.0);
  EXPECT_EQ(id.m[0][0], 1.0);
}

TEST(ToolFrameTree, TheWorkPiecesRotationIsItsTurnAwayFromZero) {
  using MachTree::NodeID;
  auto root = std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", NodeID{});
  auto c = std::make_shared<MachTree::RotaryAxisNode>("C", "", NodeID{NodeID::Axis, 0, 0});
  c->direction = {0, 0, 1};
  c->axis = 2;
  MachTree::AddChild(root, c);
  trMatrix place;
  TranslationMatrix(place, {0, 0, 50});
  auto part = std::make_shared<MachTree::DatumNode>("P", "", NodeID{NodeID::Part, 1, 0}, place);
  MachTree::AddChild(c, part);

  trMatrix r;
  WPRotationMatrix(part, r);
  EXPECT_EQ(r.cls, kMatIdentity);

  c->set_state(30);
  WPRotationMatrix(part, r);
  TPt3d x{1, 0, 0};
  TransformNorm(x, r);
  EXPECT_NEAR(x.x, std::cos(30 * kPi / 180), 1e-12);
  EXPECT_NEAR(std::fabs(x.y), std::sin(30 * kPi / 180), 1e-12);  // the turn, whichever way the axis counts
  // The datum's own placement is not part of the rotation.
  TPt3d o{};
  TransformPos(o, r);
  EXPECT_NEAR(o.length(), 0.0, 1e-9);

  // Without a work-piece component the node is its own reference.
  EXPECT_EQ(WPRefNode(part, nullptr), part);
}

}  // namespace
