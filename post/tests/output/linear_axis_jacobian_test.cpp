// How the tool's position in the part frame moves per unit of each linear axis, against the
// motion the tree itself shows when the axis is moved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pathdata/steppers/mach_tree.h"
#include "post/output/axis_value_queries.h"
#include "platform/vecmat.h"

using MachTree::AxisNode;
using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

std::shared_ptr<MachTree::LinearAxisNode> Lin(const NodePtr& parent, int32_t index, const TPt3d& dir) {
  auto n = std::make_shared<MachTree::LinearAxisNode>("L" + std::to_string(index), "", NodeID{NodeID::Axis, index, 0});
  n->direction = dir;
  MachTree::AddChild(parent, n);
  return n;
}
std::shared_ptr<MachTree::RotaryAxisNode> Rot(const NodePtr& parent, int32_t index, const TPt3d& dir,
                                              const TPt3d& centre) {
  auto n = std::make_shared<MachTree::RotaryAxisNode>("R" + std::to_string(index), "", NodeID{NodeID::Axis, index, 0});
  n->direction = dir;
  n->center = centre;
  MachTree::AddChild(parent, n);
  return n;
}
// A fixed frame turned by degrees about axis and moved by shift.
NodePtr Datum(const NodePtr& parent, int32_t id, const TPt3d& axis, double degrees, const TPt3d& shift) {
  trMatrix m;
  const double a = degrees * M_PI / 180.0;
  RotationMatrix(m, axis, std::sin(a), std::cos(a));
  TranslateMatrix(m, shift);
  auto n = std::make_shared<MachTree::DatumNode>("D" + std::to_string(id), "", NodeID{NodeID::Custom, id, 0}, m);
  MachTree::AddChild(parent, n);
  return n;
}
TPt3d Unit(TPt3d v) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / l, v.y / l, v.z / l};
}

TPt3d Position(const NodePtr& ref, const NodePtr& origin) {
  trMatrix m;
  MachTree::GetNodeTransform(*ref, *origin, m);
  TPt3d p{0, 0, 0};
  return TransformPos(p, m);
}

// A common slide U carries a head (X, Y, a tilted B, a turned Z, the tool) and a table (a tilted
// fixture, A, a slanted W, the part), every rotary axis away from zero.
struct Machine {
  NodePtr root = std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", NodeID{});
  std::shared_ptr<MachTree::LinearAxisNode> u = Lin(root, 0, {0, 0, 1});
  std::shared_ptr<MachTree::LinearAxisNode> x = Lin(u, 1, {1, 0, 0});
  std::shared_ptr<MachTree::LinearAxisNode> y = Lin(x, 2, {0, 1, 0});
  std::shared_ptr<MachTree::RotaryAxisNode> b = Rot(y, 3, {0, 1, 0}, {1, 2, 3});
  std::shared_ptr<MachTree::LinearAxisNode> z = Lin(Datum(b, 10, {1, 0, 0}, 15, {0.5, 0, 2}), 4, Unit({0.1, 0.2, 1}));
  NodePtr tool = Datum(z, 11, {0, 0, 1}, 40, {0, 0, -5});
  NodePtr fixture = Datum(u, 12, Unit({1, 1, 0}), 30, {7, -3, 1});
  std::shared_ptr<MachTree::RotaryAxisNode> a = Rot(fixture, 5, {1, 0, 0}, {0, 4, -2});
  std::shared_ptr<MachTree::LinearAxisNode> w = Lin(a, 6, Unit({0.6, 0, 0.8}));
  NodePtr part = Datum(w, 13, {0, 0, 1}, -20, {2, 2, 2});

  Machine() {
    for (auto& [axis, v] : std::vector<std::pair<AxisNode*, double>>{
             {u.get(), 1.5}, {x.get(), -4.25}, {y.get(), 3.0}, {b.get(), 25.0}, {z.get(), -2.0}, {a.get(), 40.0},
             {w.get(), 0.75}})
      axis->set_state(v);
  }
};

TEST(LinearAxisJacobian, EachColumnIsTheMotionOfItsAxisInThePartFrame) {
  Machine m;
  struct Case {
    const char* what;
    std::vector<AxisNode*> axes;
  };
  const std::vector<Case> cases = {
      {"head axes", {m.x.get(), m.y.get(), m.z.get()}},
      {"head and table", {m.z.get(), m.w.get(), m.x.get()}},
      {"the common slide moves nothing", {m.u.get(), m.w.get()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double J[3][3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    ASSERT_TRUE(LinearAxisJacobian(*m.tool, *m.part, c.axes.data(), c.axes.size(), J));
    for (size_t j = 0; j < c.axes.size(); ++j) {
      AxisNode& axis = *c.axes[j];
      const double v = axis.state();
      axis.set_state(v + 1);
      const TPt3d up = Position(m.tool, m.part);
      axis.set_state(v - 1);
      const TPt3d down = Position(m.tool, m.part);
      axis.set_state(v);
      EXPECT_NEAR(J[0][j], (up.x - down.x) / 2, 1e-12) << j;
      EXPECT_NEAR(J[1][j], (up.y - down.y) / 2, 1e-12) << j;
      EXPECT_NEAR(J[2][j], (up.z - down.z) / 2, 1e-12) << j;
    }
  }
  // The slide carries tool and part alike: its column is zero, not merely small.
  double J[3][3] = {};
  AxisNode* slide[] = {m.u.get()};
  ASSERT_TRUE(LinearAxisJacobian(*m.tool, *m.part, slide, 1, J));
  EXPECT_EQ(J[0][0], 0.0);
  EXPECT_EQ(J[1][0], 0.0);
  EXPECT_EQ(J[2][0], 0.0);
}

TEST(LinearAxisJacobian, ARotaryAxisIsLeftToMeasurement) {
  Machine m;
  AxisNode* axes[] = {m.x.get(), m.b.get()};
  double J[3][3] = {};
  EXPECT_FALSE(LinearAxisJacobian(*m.tool, *m.part, axes, 2, J));
}

// The solve of every block asks the columns again with only the linear axes moved; what it is
// given must be what working them out afresh gives, to the bit, whatever changed in between.
// The fresh figures come from a second machine built alike (its own frames, never asked
// before), and the motion the tree shows is the outside check.
TEST(LinearAxisJacobian, ColumnsAskedAgainFollowEveryChangeOfTheTree) {
  struct Change {
    const char* what;
    std::function<void(Machine&)> apply;
  };
  const std::vector<Change> changes = {
      {"a head axis moves", [](Machine& m) { m.x->set_state(7.5); }},
      {"the common slide moves", [](Machine& m) { m.u->set_state(-3.0); }},
      {"a table axis comes to zero", [](Machine& m) { m.w->set_state(0.0); }},
      {"and leaves it", [](Machine& m) {
         m.w->set_state(0.0);
         m.w->set_state(1.25);
       }},
      {"the head turns", [](Machine& m) { m.b->set_state(60.0); }},
      {"the table turns to zero", [](Machine& m) { m.a->set_state(0.0); }},
      {"an axis is given a new direction", [](Machine& m) { m.z->direction = Unit({0, 0.3, 1}); }},
      {"a fixed frame is placed anew", [](Machine& m) {
         trMatrix d;
         RotationMatrix(d, {0, 0, 1}, std::sin(0.3), std::cos(0.3));
         std::static_pointer_cast<MachTree::DatumNode>(m.fixture)->set_datum(d);
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Machine asked, fresh;
    AxisNode* axesAsked[] = {asked.x.get(), asked.z.get(), asked.w.get()};
    AxisNode* axesFresh[] = {fresh.x.get(), fresh.z.get(), fresh.w.get()};
    double before[3][3] = {}, again[3][3] = {}, want[3][3] = {};
    ASSERT_TRUE(LinearAxisJacobian(*asked.tool, *asked.part, axesAsked, 3, before));
    c.apply(asked);
    ASSERT_TRUE(LinearAxisJacobian(*asked.tool, *asked.part, axesAsked, 3, again));
    c.apply(fresh);
    ASSERT_TRUE(LinearAxisJacobian(*fresh.tool, *fresh.part, axesFresh, 3, want));
    EXPECT_EQ(std::memcmp(again, want, sizeof want), 0);
    for (size_t j = 0; j < 3; ++j) {
      AxisNode& axis = *axesAsked[j];
      const double v = axis.state();
      axis.set_state(v + 1);
      const TPt3d up = Position(asked.tool, asked.part);
      axis.set_state(v - 1);
      const TPt3d down = Position(asked.tool, asked.part);
      axis.set_state(v);
      EXPECT_NEAR(again[0][j], (up.x - down.x) / 2, 1e-12) << j;
      EXPECT_NEAR(again[1][j], (up.y - down.y) / 2, 1e-12) << j;
      EXPECT_NEAR(again[2][j], (up.z - down.z) / 2, 1e-12) << j;
    }
  }
}

}  // namespace
