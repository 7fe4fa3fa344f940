// How the tool's position in the part frame moves per unit of each linear axis, against the
// motion the tree itself shows when the axis is moved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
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

// The columns are kept from one solve to the next and asked again after the tree changed in
// other ways than its linear axes moving, or between other frames, or for other axes: each time
// what is given must be what working them out afresh on the same tree gives, to the bit (asked
// again after columns between other frames took the place of the kept ones).
TEST(LinearAxisJacobian, ColumnsKeptAreGivenOnlyForWhatTheyWereWorkedOutFrom) {
  struct Ask {
    NodePtr ref, origin;
    std::vector<AxisNode*> axes;
  };
  auto plain = [](Machine& m) { return Ask{m.tool, m.part, {m.x.get(), m.z.get(), m.w.get()}}; };
  struct Case {
    const char* what;
    std::function<void(Machine&)> change;
    std::function<Ask(Machine&)> then;  // what is asked after the change
  };
  const std::vector<Case> cases = {
      {"fewer axes", [](Machine&) {}, [](Machine& m) { return Ask{m.tool, m.part, {m.x.get(), m.z.get()}}; }},
      {"the same axes in another order", [](Machine&) {},
       [](Machine& m) { return Ask{m.tool, m.part, {m.w.get(), m.x.get(), m.z.get()}}; }},
      {"another reference frame", [](Machine&) {},
       [](Machine& m) { return Ask{m.fixture, m.part, {m.x.get(), m.z.get(), m.w.get()}}; }},
      {"another origin frame", [](Machine&) {},
       [](Machine& m) { return Ask{m.tool, m.fixture, {m.x.get(), m.z.get(), m.w.get()}}; }},
      {"the head turns by a hair", [](Machine& m) { m.b->set_state(25.0 + 1e-9); }, plain},
      {"the table turns by a hair", [](Machine& m) { m.a->set_state(40.0 - 1e-9); }, plain},
      {"a rotary axis is given a new direction", [](Machine& m) { m.a->direction = Unit({1, 0.2, 0}); }, plain},
      {"a slide that is not asked comes to zero", [](Machine& m) { m.u->set_state(0.0); }, plain},
      {"every linear axis moves, none to zero",
       [](Machine& m) {
         for (AxisNode* a : std::vector<AxisNode*>{m.u.get(), m.x.get(), m.y.get(), m.z.get(), m.w.get()})
           a->set_state(a->state() * 3.5 - 0.125);
       },
       plain},
      {"the tool is hung under the Y slide",
       [](Machine& m) {
         MachTree::DetachNode(m.tool);
         MachTree::AddChild(m.y, m.tool);
       },
       plain},
      {"the part is hung under the fixture",
       [](Machine& m) {
         MachTree::DetachNode(m.part);
         MachTree::AddChild(m.fixture, m.part);
       },
       plain},
      {"a turning frame is put in above the tool",
       [](Machine& m) {
         const NodePtr holder = m.tool->parent();
         MachTree::DetachNode(m.tool);
         MachTree::AddChild(Datum(holder, 14, {0, 1, 0}, 10, {0, 0, 0}), m.tool);
       },
       plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine asked;
    double before[3][3] = {}, again[3][3] = {}, other[3][3] = {}, want[3][3] = {};
    const Ask first = plain(asked);
    ASSERT_TRUE(LinearAxisJacobian(*first.ref, *first.origin, first.axes.data(), first.axes.size(), before));
    c.change(asked);
    const Ask next = c.then(asked);
    ASSERT_TRUE(LinearAxisJacobian(*next.ref, *next.origin, next.axes.data(), next.axes.size(), again));
    AxisNode* slide[] = {asked.u.get()};
    ASSERT_TRUE(LinearAxisJacobian(*asked.y, *asked.root, slide, 1, other));
    ASSERT_TRUE(LinearAxisJacobian(*next.ref, *next.origin, next.axes.data(), next.axes.size(), want));
    EXPECT_EQ(std::memcmp(again, want, sizeof want), 0);
    // The outside check: the motion the tree shows for each axis asked.
    for (size_t j = 0; j < next.axes.size(); ++j) {
      AxisNode& axis = *next.axes[j];
      const double v = axis.state();
      axis.set_state(v + 1);
      const TPt3d up = Position(next.ref, next.origin);
      axis.set_state(v - 1);
      const TPt3d down = Position(next.ref, next.origin);
      axis.set_state(v);
      EXPECT_NEAR(again[0][j], (up.x - down.x) / 2, 1e-12) << j;
      EXPECT_NEAR(again[1][j], (up.y - down.y) / 2, 1e-12) << j;
      EXPECT_NEAR(again[2][j], (up.z - down.z) / 2, 1e-12) << j;
    }
  }
}

// A machine taken down and another built in its place may be given the same addresses: the
// columns of the first are not the second's.
TEST(LinearAxisJacobian, AMachineBuiltAnewIsWorkedOutAnew) {
  std::optional<Machine> m;
  m.emplace();
  double J[3][3] = {};
  {
    AxisNode* axes[] = {m->x.get(), m->z.get(), m->w.get()};
    ASSERT_TRUE(LinearAxisJacobian(*m->tool, *m->part, axes, 3, J));
  }
  auto turned = [](Machine& n) {
    trMatrix d;
    RotationMatrix(d, {0, 0, 1}, std::sin(0.7), std::cos(0.7));
    std::static_pointer_cast<MachTree::DatumNode>(n.fixture)->set_datum(d);
  };
  m.reset();
  m.emplace();
  turned(*m);
  AxisNode* axes[] = {m->x.get(), m->z.get(), m->w.get()};
  double again[3][3] = {}, want[3][3] = {};
  ASSERT_TRUE(LinearAxisJacobian(*m->tool, *m->part, axes, 3, again));
  Machine fresh;
  turned(fresh);
  AxisNode* freshAxes[] = {fresh.x.get(), fresh.z.get(), fresh.w.get()};
  ASSERT_TRUE(LinearAxisJacobian(*fresh.tool, *fresh.part, freshAxes, 3, want));
  EXPECT_EQ(std::memcmp(again, want, sizeof want), 0);
  EXPECT_NE(std::memcmp(again, J, sizeof J), 0);
}

}  // namespace
