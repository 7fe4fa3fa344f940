// Axis filters, the visitors that read and pose a machine tree, and interpolation sets.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "pathdata/steppers/mach_tree.h"
#include "pathdata/steppers/mach_tree_shape.h"

using MachTree::AxisNode;
using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

NodePtr Lin(const NodePtr& parent, const std::string& name, int32_t defIndex, const TPt3d& dir, int32_t axis) {
  auto n = std::make_shared<MachTree::LinearAxisNode>(name, "", NodeID{NodeID::Axis, defIndex, 0});
  n->direction = dir;
  n->axis = axis;
  if (parent) MachTree::AddChild(parent, n);
  return n;
}
NodePtr Rot(const NodePtr& parent, const std::string& name, int32_t defIndex, const TPt3d& dir, int32_t axis) {
  auto n = std::make_shared<MachTree::RotaryAxisNode>(name, "", NodeID{NodeID::Axis, defIndex, 0});
  n->direction = dir;
  n->axis = axis;
  if (parent) MachTree::AddChild(parent, n);
  return n;
}
// The X, Y and Z slides of a mill, X below `parent`, with a tool below Z and a part datum below
// `partParent`, both placed off the origin: the rig of the posing tests.
struct Slides {
  NodePtr x, y, z, tool, part;
};
Slides MillSlides(const NodePtr& parent, const NodePtr& partParent) {
  Slides s;
  s.x = Lin(parent, "X", 0, {1, 0, 0}, 0);
  s.y = Lin(s.x, "Y", 1, {0, 1, 0}, 1);
  s.z = Lin(s.y, "Z", 2, {0, 0, 1}, 2);
  trMatrix m;
  s.tool = std::make_shared<MachTree::DatumNode>("T", "", NodeID{NodeID::Tool, 1, 0},
                                                 TranslationMatrix(m, TPt3d{0, 0, -150.25}));
  MachTree::AddChild(s.z, s.tool);
  s.part = std::make_shared<MachTree::DatumNode>("P", "", NodeID{NodeID::Part, 1, 0},
                                                 TranslationMatrix(m, TPt3d{312.5, -47.125, 88.0625}));
  MachTree::AddChild(partParent, s.part);
  return s;
}
NodePtr Datum(const NodePtr& parent, const NodeID& id) {
  auto n = std::make_shared<MachTree::DatumNode>("D" + std::to_string(id.type) + "." + std::to_string(id.val.a), "", id,
                                                 trMatrix{});
  MachTree::AddChild(parent, n);
  return n;
}
NodePtr Root() { return std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", NodeID{}); }
double Val(const NodePtr& n) { return MachTree::AsAxis(n)->state(); }

// X, Y, Z carry the tool; a C table carries the work piece. Walk order X, Y, Z, C.
struct Mill {
  NodePtr root = Root();
  NodePtr x = Lin(root, "X", 0, {1, 0, 0}, 0);
  NodePtr y = Lin(x, "Y", 1, {0, 1, 0}, 1);
  NodePtr z = Lin(y, "Z", 2, {0, 0, 1}, 2);
  NodePtr tool = Datum(z, {NodeID::Tool, 1, 0});
  NodePtr c = Rot(root, "C", 3, {0, 0, 1}, 2);
  NodePtr part = Datum(c, {NodeID::Part, 1, 0});
};

}  // namespace

TEST(AxisFilters, KindsMatchTheirAxes) {
  MachTree::LinearAxisNode sysLin("SystemAxis:X", "", NodeID{});
  MachTree::LinearAxisNode lin("X", "", NodeID{});
  lin.axis = 2;
  MachTree::RotaryAxisNode a("A", "", NodeID{}), c("C", "", NodeID{});
  a.axis = 0;
  c.axis = 2;
  EXPECT_TRUE(MachTree::RotAxes().match(sysLin));
  EXPECT_FALSE(MachTree::RotAxes().match(lin));
  EXPECT_TRUE(MachTree::RotAxes().match(a));
  EXPECT_FALSE(MachTree::SpindleAxis().match(a));
  EXPECT_FALSE(MachTree::SpindleAxis().match(lin));
  EXPECT_TRUE(MachTree::SpindleAxis().match(c));
  MachTree::ListedAxes listed({NodeID{NodeID::Axis, 4, 0}});
  lin.set_id(NodeID{NodeID::Axis, 4, 0});
  auto copy = listed.clone();
  EXPECT_TRUE(copy->match(lin));
  EXPECT_FALSE(copy->match(a));
}

TEST(AxisFilters, TheRotaryFilterTakesSystemAxesByTheWholePrefix) {
  const struct {
    const char* name;
    bool system;
  } cases[] = {
      {"SystemAxis:X", true},  {"SystemAxis:", true},   {"SystemAxis:Spindle of the second flow", true},
      {"SystemAxis", false},   {"Systemaxis:X", false}, {"SystemAxis;X", false},
      {"systemAxis:X", false}, {"S", false},            {"", false},
      {"X", false},            {"XSystemAxis:", false}, {"SystemAxes:X", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MachTree::LinearAxisNode lin(c.name, "", NodeID{});
    MachTree::AxisNode other(c.name, "", NodeID{});
    MachTree::RotaryAxisNode rot(c.name, "", NodeID{});
    EXPECT_EQ(MachTree::RotAxes().match(lin), c.system);
    EXPECT_EQ(MachTree::RotAxes().match(other), c.system);
    EXPECT_TRUE(MachTree::RotAxes().match(rot));
  }
}

TEST(AxisValues, ANamedReadOverAnOldListTakesTheTreesNamesAndValues) {
  // The list read at every step is written over in place: whatever it held before (names the
  // same, one letter off, longer or shorter, more or fewer records), it ends as a fresh read.
  Mill m;
  MachTree::AsAxis(m.y)->set_state(-2.5);
  MachTree::AsAxis(m.c)->set_state(1);
  MachTree::AsAxis(m.c)->set_state(-0.0);  // from 0 it would be the same value, and stay +0
  MachTree::NamedAxisVals fresh;
  MachTree::GetNamedAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), fresh);
  ASSERT_EQ(fresh.size(), 4u);
  const std::string longName = "SystemAxis:a name too long for the string's own room";
  const MachTree::NamedAxisVals olds[] = {
      {},
      {{"X", 9}, {"Y", 9}, {"Z", 9}, {"C", 9}},
      {{"X", 9}, {"Y", 9}, {"Z", 9}, {"D", 9}},
      {{"Y", 9}, {"X", 9}, {"Z", 9}, {"C", 9}},
      {{"XX", 9}, {"", 9}, {"Z ", 9}, {longName, 9}},
      {{longName, 9}, {longName, 9}},
      {{"X", 9}, {"Y", 9}, {"Z", 9}, {"C", 9}, {"A", 9}, {longName, 9}},
  };
  for (size_t i = 0; i < std::size(olds); ++i) {
    SCOPED_TRACE(i);
    MachTree::NamedAxisVals list = olds[i];
    MachTree::GetNamedAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), list);
    ASSERT_EQ(list.size(), fresh.size());
    for (size_t k = 0; k < list.size(); ++k) {
      EXPECT_EQ(list[k].name, fresh[k].name);
      EXPECT_EQ(std::bit_cast<uint64_t>(list[k].value), std::bit_cast<uint64_t>(fresh[k].value));
    }
    EXPECT_EQ(list[1].value, -2.5);
    EXPECT_TRUE(std::signbit(list[3].value));
  }
  // A name that differs from the axis's in its last letter only, or by a letter more or less,
  // does not name it.
  const MachTree::NamedAxisVals near[] = {
      {{"X", 0}, {"Y", 0}, {"Z", 0}, {"D", 0}},  {{"X", 0}, {"Y", 0}, {"Z", 0}, {"CC", 0}},
      {{"X", 0}, {"Y", 0}, {"Z", 0}, {"", 0}},   {{"x", 0}, {"Y", 0}, {"Z", 0}, {"C", 0}},
      {{"X", 0}, {"Y", 0}, {"Z", 0}},            {{"X", 0}, {"Y", 0}, {"Z", 0}, {"C", 0}, {"C", 0}},
  };
  for (const auto& list : near) EXPECT_FALSE(MachTree::NamesEveryAxis(m.root, list));
  EXPECT_TRUE(MachTree::NamesEveryAxis(m.root, fresh));
}

TEST(AxisValues, ListsOfManyTreesAskedInTurnFollowEachTree) {
  // More trees than the lists kept, asked in turns that repeat the last, alternate and come back
  // after the others pushed a tree's list out; between the rounds a tree gains an axis, one is
  // renamed and one is taken out. Each read must be the walk's, which a filter other than all
  // axes takes.
  std::vector<Mill> mills(6);
  MachTree::ListedAxes every;
  auto listAll = [&](const Mill& m) {
    every.ids.clear();
    struct Ids final : MachTree::ConstNodeVisitor {
      std::set<NodeID>* out;
      void visit(const std::shared_ptr<const MachTree::Node>& n) override {
        if (n->node_type() == MachTree::Node::AxisKind) out->insert(n->id());
      }
    } ids;
    ids.out = &every.ids;
    MachTree::WalkTree(std::shared_ptr<const MachTree::Node>(m.root), ids, MachTree::Down);
  };
  for (size_t i = 0; i < mills.size(); ++i) MachTree::AsAxis(mills[i].z)->set_state(double(i) + 0.5);
  // Each round starts with the tree the last one ended with, so that a change between is asked
  // of the list answered last.
  const size_t order[] = {1, 1, 0, 1, 0, 2, 3, 4, 5, 0, 5, 5, 2, 3, 0, 1};
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    if (round == 1) Lin(mills[1].z, "W", 7, {1, 0, 0}, 0);
    if (round == 2) {
      mills[0].c->set_name("B");
      MachTree::AsAxis(mills[0].y)->set_state(4);
    }
    if (round == 3) MachTree::DetachNode(mills[1].z);
    for (size_t i : order) {
      SCOPED_TRACE(i);
      MachTree::NamedAxisVals got, want;
      MachTree::GetNamedAxisVals(mills[i].root, MachTree::Down, MachTree::AllAxes(), got);
      listAll(mills[i]);
      MachTree::GetNamedAxisVals(mills[i].root, MachTree::Down, every, want);
      ASSERT_EQ(got.size(), want.size());
      for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].name, want[k].name);
        EXPECT_EQ(got[k].value, want[k].value);
      }
      EXPECT_TRUE(MachTree::NamesEveryAxis(mills[i].root, want));
      MachTree::NamedAxisVals moved = want;
      for (auto& v : moved) v.value += 1;
      ASSERT_TRUE(MachTree::SetEveryAxisInOrder(mills[i].root, moved));
      MachTree::GetNamedAxisVals(mills[i].root, MachTree::Down, every, got);
      for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k].value, moved[k].value);
      MachTree::SetNamedAxisVals(mills[i].root, MachTree::Down, every, want);
    }
  }
}

TEST(AxisValues, EachAskIsAnsweredWithTheTreesOwnAxesWhateverWasAskedBetween) {
  // Five trees, more than the lists kept, of different lengths and values, each asked by one
  // whole-tree call at a time in the orders of the table: a tree asked again after the others
  // pushed its list out, right after the one asked before it, or after one other asked once.
  // Every answer must be the walk's over that tree, which a filter other than all axes takes.
  std::vector<Mill> mills(5);
  for (size_t i = 0; i < mills.size(); ++i) {
    MachTree::AsAxis(mills[i].z)->set_state(double(i) + 0.25);
    for (size_t k = 0; k < i % 3; ++k) Lin(mills[i].tool, "U" + std::to_string(k), 10 + int32_t(k), {1, 0, 0}, 0);
  }
  struct Walked {
    MachTree::ListedAxes every;
    MachTree::NamedAxisVals vals;
  };
  auto walked = [](const Mill& m) {
    Walked w;
    struct Ids final : MachTree::ConstNodeVisitor {
      std::set<NodeID>* out;
      void visit(const std::shared_ptr<const MachTree::Node>& n) override {
        if (n->node_type() == MachTree::Node::AxisKind) out->insert(n->id());
      }
    } ids;
    ids.out = &w.every.ids;
    MachTree::WalkTree(std::shared_ptr<const MachTree::Node>(m.root), ids, MachTree::Down);
    MachTree::GetNamedAxisVals(m.root, MachTree::Down, w.every, w.vals);
    return w;
  };
  const std::vector<size_t> orders[] = {
      {0, 0, 1, 2, 3, 4, 0}, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}, {0, 1, 0, 1, 2, 1}, {4, 4, 3, 4, 2, 1, 0, 4, 4},
      {0, 1, 2, 3, 0, 1, 4, 0, 1}, {0, 1, 2, 3, 0, 4, 0, 1}, {0, 1, 2, 3, 1, 0, 4, 0, 1, 0},
  };
  for (const auto& order : orders) {
    for (size_t at = 0; at < order.size(); ++at) {
      const size_t i = order[at];
      SCOPED_TRACE(testing::Message() << "ask " << at << " of tree " << i);
      const Walked want = walked(mills[i]);
      switch (at % 3) {
        case 0: {
          MachTree::NamedAxisVals got;
          MachTree::GetNamedAxisVals(mills[i].root, MachTree::Down, MachTree::AllAxes(), got);
          ASSERT_EQ(got.size(), want.vals.size());
          for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].name, want.vals[k].name);
            EXPECT_EQ(got[k].value, want.vals[k].value);
          }
          break;
        }
        case 1: EXPECT_TRUE(MachTree::NamesEveryAxis(mills[i].root, want.vals)); break;
        default: {
          MachTree::NamedAxisVals moved = want.vals;
          for (auto& v : moved) v.value += 1;
          ASSERT_TRUE(MachTree::SetEveryAxisInOrder(mills[i].root, moved));
          const Walked got = walked(mills[i]);
          ASSERT_EQ(got.vals.size(), moved.size());
          for (size_t k = 0; k < moved.size(); ++k) EXPECT_EQ(got.vals[k].value, moved[k].value);
          for (size_t j = 0; j < mills.size(); ++j) {
            if (j != i) EXPECT_EQ(Val(mills[j].z), double(j) + 0.25) << "tree " << j << " moved";
          }
          MachTree::SetNamedAxisVals(mills[i].root, MachTree::Down, want.every, want.vals);
          break;
        }
      }
    }
  }
}

TEST(AxisValues, NamedListsMapOntoWalkOrder) {
  Mill m;
  std::vector<double> out;
  EXPECT_EQ(MachTree::NamedValsToVec({{"C", 90}, {"X", 1}}, m.root, out), (std::vector<double>{1, 0, 0, 90}));
  // A list in reverse walk order still sets every named axis.
  MachTree::SetNamedAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), {{"C", 45}, {"Z", 3}, {"X", 2}});
  EXPECT_EQ(MachTree::GetAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), out),
            (std::vector<double>{2, 0, 3, 45}));
  MachTree::NamedAxisVals named;
  MachTree::GetNamedAxisVals(m.root, MachTree::Down, MachTree::RotAxes(), named);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].name, "C");
  EXPECT_EQ(named[0].value, 45);
}

// The whole-tree named reads and writes run at every posted step; they must follow the tree as
// its shape changes between calls, and see another tree even at a freed tree's address.
TEST(AxisValues, NamedReadsAndWritesFollowTheTreesShape) {
  auto names = [](const NodePtr& root) {
    MachTree::NamedAxisVals named{{"stale", 1}, {"stale", 2}, {"stale", 3}, {"stale", 4}, {"stale", 5}};
    MachTree::GetNamedAxisVals(root, MachTree::Down, MachTree::AllAxes(), named);
    std::string s;
    for (const auto& v : named) s += v.name + "=" + std::to_string(int(v.value)) + " ";
    return s;
  };
  Mill m;
  MachTree::SetNamedAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), {{"X", 1}, {"Z", 3}, {"C", 4}});
  EXPECT_EQ(names(m.root), "X=1 Y=0 Z=3 C=4 ");
  // A new axis under the table; then the Y axis (with Z below it) spliced out.
  const NodePtr b = Rot(m.c, "B", 4, {0, 1, 0}, 1);
  MachTree::SetNamedAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), {{"B", 5}, {"Y", 2}});
  EXPECT_EQ(names(m.root), "X=1 Y=2 Z=3 C=4 B=5 ");
  MachTree::SpliceOutNode(m.y);
  EXPECT_EQ(names(m.root), "X=1 Z=3 C=4 B=5 ");
  MachTree::DetachNode(m.c);
  MachTree::SetNamedAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), {{"C", 9}, {"Z", 6}});
  EXPECT_EQ(names(m.root), "X=1 Z=6 ");
  EXPECT_EQ(Val(m.c), 4);  // the detached table is not the tree's any more
  // The writes stop once the list is used up: of two axes of one name only the first is set.
  Lin(m.z, "X", 6, {1, 0, 0}, 0);
  MachTree::SetNamedAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), {{"X", 5}});
  EXPECT_EQ(names(m.root), "X=5 Z=6 X=0 ");
  // Trees made and freed one after another, each read and written whole.
  for (int i = 0; i < 3; ++i) {
    auto tree = std::make_unique<Mill>();
    if (i == 1) Lin(tree->z, "W", 5, {0, 0, 1}, 2);
    MachTree::SetNamedAxisVals(tree->root, MachTree::Down, MachTree::AllAxes(), {{"W", 8}, {"C", i}});
    EXPECT_EQ(names(tree->root), i == 1 ? "X=0 Y=0 Z=0 W=8 C=1 " : "X=0 Y=0 Z=0 C=" + std::to_string(i) + " ");
  }
}

// A list that names every axis in walk order goes in by place as it goes in by name: the same
// tree posed both ways stands alike, through a change of its shape and with two axes of one name.
TEST(AxisValues, EveryAxisInOrderSetsWhatTheNamesSet) {
  Mill byPlace, byName;
  std::vector<double> placed, named;
  auto same = [&] {
    MachTree::GetAxisVals(byPlace.root, MachTree::Down, MachTree::AllAxes(), placed);
    MachTree::GetAxisVals(byName.root, MachTree::Down, MachTree::AllAxes(), named);
    return placed == named;
  };
  const MachTree::NamedAxisVals lists[] = {
      {{"X", 1.5}, {"Y", -2}, {"Z", 0.25}, {"C", 90}},
      {{"X", 0}, {"Y", 0}, {"Z", -0.0}, {"C", 0}},
      {{"X", 1e300}, {"Y", 7}, {"Z", 8}, {"C", -720}},
  };
  for (const auto& list : lists) {
    ASSERT_TRUE(MachTree::NamesEveryAxis(byPlace.root, list));
    EXPECT_TRUE(MachTree::SetEveryAxisInOrder(byPlace.root, list));
    MachTree::SetNamedAxisVals(byName.root, MachTree::Down, MachTree::AllAxes(), list);
    EXPECT_TRUE(same());
  }
  // A second X below Z: five axes now, two of them named X.
  Lin(byPlace.z, "X", 6, {1, 0, 0}, 0);
  Lin(byName.z, "X", 6, {1, 0, 0}, 0);
  const MachTree::NamedAxisVals five{{"X", 3}, {"Y", 4}, {"Z", 5}, {"X", 6}, {"C", 7}};
  ASSERT_TRUE(MachTree::NamesEveryAxis(byPlace.root, five));
  EXPECT_TRUE(MachTree::SetEveryAxisInOrder(byPlace.root, five));
  MachTree::SetNamedAxisVals(byName.root, MachTree::Down, MachTree::AllAxes(), five);
  EXPECT_TRUE(same());
  EXPECT_EQ(placed, (std::vector<double>{3, 4, 5, 6, 7}));
  // A list of another length sets nothing.
  EXPECT_FALSE(MachTree::SetEveryAxisInOrder(byPlace.root, lists[0]));
  MachTree::GetAxisVals(byPlace.root, MachTree::Down, MachTree::AllAxes(), placed);
  EXPECT_EQ(placed, (std::vector<double>{3, 4, 5, 6, 7}));
  EXPECT_FALSE(MachTree::SetEveryAxisInOrder(nullptr, five));
}

TEST(AxisValues, PosingIfNamedTellsEveryNameBeforeAnyValueGoesIn) {
  // Names of more than a letter, told apart in their first, second, middle or last byte; the one
  // call must answer as the names test does and, only when that holds, set what the pose by place
  // sets. A list it refuses leaves the tree as it was.
  const std::string longName = "SystemAxis:a name too long for the string's own room";
  auto renamed = [&](Mill& m) {
    MachTree::AsAxis(m.x)->set_name("X1");
    MachTree::AsAxis(m.y)->set_name("YY");
    MachTree::AsAxis(m.z)->set_name("Zed");
    MachTree::AsAxis(m.c)->set_name(longName);
  };
  std::string longOff = longName;
  longOff.back() = 'n';
  std::string longMid = longName;
  longMid[20] = '_';
  const MachTree::NamedAxisVals lists[] = {
      {{"X1", 1.5}, {"YY", -2}, {"Zed", -0.0}, {longName, 90}},
      {{"X2", 1.5}, {"YY", -2}, {"Zed", 0.25}, {longName, 90}},
      {{"X1", 1.5}, {"YZ", -2}, {"Zed", 0.25}, {longName, 90}},
      {{"X1", 1.5}, {"YY", -2}, {"Zee", 0.25}, {longName, 90}},
      {{"X1", 1.5}, {"YY", -2}, {"Ze", 0.25}, {longName, 90}},
      {{"X1", 1.5}, {"YY", -2}, {"Zed", 0.25}, {longOff, 90}},
      {{"X1", 1.5}, {"YY", -2}, {"Zed", 0.25}, {longMid, 90}},
      {{"x1", 1.5}, {"YY", -2}, {"Zed", 0.25}, {longName, 90}},
      {{"", 1.5}, {"YY", -2}, {"Zed", 0.25}, {longName, 90}},
      {{"X1", 1.5}, {"YY", -2}, {"Zed", 0.25}},
      {{"X1", 1.5}, {"YY", -2}, {"Zed", 0.25}, {longName, 90}, {"X1", 4}},
  };
  for (size_t i = 0; i < std::size(lists); ++i) {
    SCOPED_TRACE(i);
    Mill once, twice;
    renamed(once);
    renamed(twice);
    const MachTree::NamedAxisVals start{{"X1", 7}, {"YY", 8}, {"Zed", 9}, {longName, 10}};
    ASSERT_TRUE(MachTree::SetEveryAxisInOrderIfNamed(once.root, start));
    ASSERT_TRUE(MachTree::SetEveryAxisInOrderIfNamed(twice.root, start));
    const bool named = MachTree::NamesEveryAxis(twice.root, lists[i]);
    EXPECT_EQ(named, i == 0);
    EXPECT_EQ(MachTree::SetEveryAxisInOrderIfNamed(once.root, lists[i]), named);
    if (named) ASSERT_TRUE(MachTree::SetEveryAxisInOrder(twice.root, lists[i]));
    MachTree::NamedAxisVals a, b;
    MachTree::GetNamedAxisVals(once.root, MachTree::Down, MachTree::AllAxes(), a);
    MachTree::GetNamedAxisVals(twice.root, MachTree::Down, MachTree::AllAxes(), b);
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(b.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(a[k].name, b[k].name);
      EXPECT_EQ(std::bit_cast<uint64_t>(a[k].value), std::bit_cast<uint64_t>(b[k].value));
      EXPECT_EQ(std::bit_cast<uint64_t>(a[k].value),
                std::bit_cast<uint64_t>(named ? lists[i][k].value : start[k].value));
    }
    // A read over the list refused takes the tree's names back in place.
    MachTree::NamedAxisVals over = lists[i];
    MachTree::GetNamedAxisVals(once.root, MachTree::Down, MachTree::AllAxes(), over);
    ASSERT_EQ(over.size(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(over[k].name, a[k].name);
  }
  EXPECT_FALSE(MachTree::SetEveryAxisInOrderIfNamed(nullptr, lists[0]));
}

TEST(AxisValues, ShortListsSetTheFirstAxesOnly) {
  Mill m;
  MachTree::SetAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), {1, 2, 3, 4});
  MachTree::SetAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), {7, 8});
  std::vector<double> out;
  EXPECT_EQ(MachTree::GetAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), out), (std::vector<double>{7, 8, 3, 4}));
  MachTree::SetAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), {});
  EXPECT_EQ(MachTree::GetAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), out), (std::vector<double>{7, 8, 3, 4}));
  // Upward from the tool: Z, Y, X.
  EXPECT_EQ(MachTree::GetAxisVals(m.tool, MachTree::Up, MachTree::AllAxes(), out), (std::vector<double>{3, 8, 7}));
}

TEST(AxisValues, SwapsAndGuardsPutValuesBack) {
  Mill m;
  MachTree::SetAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), {1, 2, 3, 30});
  std::vector<double> vals{10, 20, 30, 40};
  MachTree::SwapAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), vals);
  EXPECT_EQ(vals, (std::vector<double>{1, 2, 3, 30}));
  EXPECT_EQ(Val(m.c), 40);
  MachTree::SwapAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), vals);
  EXPECT_EQ(Val(m.c), 30);
  {
    MachTree::TempZeroer zero(m.part, MachTree::Up, MachTree::RotAxes());
    EXPECT_EQ(Val(m.c), 0);
    EXPECT_EQ(Val(m.x), 1);
    MachTree::AxisSaver save(m.root, MachTree::Down, MachTree::AllAxes());
    MachTree::SetAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), {9, 9, 9, 9});
  }
  std::vector<double> out;
  EXPECT_EQ(MachTree::GetAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), out), (std::vector<double>{1, 2, 3, 30}));
}

TEST(NodeSearch, DirectionDecidesWhatIsFound) {
  Mill m;
  EXPECT_EQ(MachTree::FindNodeByName("Y", m.tool, MachTree::Up), m.y);
  EXPECT_EQ(MachTree::FindNodeByName("Y", m.tool, MachTree::Down), nullptr);
  EXPECT_EQ(MachTree::FindAxisNode(AxisNode::Rotary, 2, m.root), m.c);
  EXPECT_EQ(MachTree::FindNodeByType(NodeID::Part, m.root), m.part);
  EXPECT_EQ(MachTree::FindNodeByID(NodeID{NodeID::Tool, 1, 0}, m.root), m.tool);
  EXPECT_TRUE(MachTree::IsSelfOrAncestor(m.x.get(), m.tool));
  EXPECT_FALSE(MachTree::IsSelfOrAncestor(m.c.get(), m.tool));
}

TEST(ChainAxes, AxesAboveBothEndsCancel) {
  Mill m;
  InterpAxisCollection axes;
  EXPECT_TRUE(CollectChainAxes(m.tool, m.tool, nullptr, axes).empty());
  // b below a: b's own chain up to a keeps side 1; a and above cancel.
  axes.clear();
  CollectChainAxes(m.y, m.tool, nullptr, axes);
  ASSERT_EQ(axes.size(), 1u);
  EXPECT_EQ(axes.begin()->node, MachTree::AsAxis(m.z));
  EXPECT_EQ(axes.begin()->side, 1);
  axes.clear();
  const std::vector<std::string> none{"U"};
  EXPECT_TRUE(CollectChainAxes(m.tool, m.part, &none, axes).empty());
  axes.clear();
  CollectChainAxes(m.tool, m.part, nullptr, axes);
  EXPECT_EQ(axes.size(), 4u);
}

TEST(InterpSets, ParallelToolSideAxisTakesThePartSideSlot) {
  // X, Y, Z on the head; W along Z under the table, its node made first.
  NodePtr root = Root();
  NodePtr w = Lin(root, "W", 0, {0, 0, 1}, 2);
  NodePtr part = Datum(w, {NodeID::Part, 1, 0});
  NodePtr x = Lin(root, "X", 1, {1, 0, 0}, 0);
  NodePtr y = Lin(x, "Y", 2, {0, 1, 0}, 1);
  NodePtr z = Lin(y, "Z", 3, {0, 0, 1}, 2);
  NodePtr tool = Datum(z, {NodeID::Tool, 1, 0});
  InterpSet set;
  BuildFlowInterpSet(tool, part, nullptr, set);
  EXPECT_EQ(set.linear[0].node, MachTree::AsAxis(z));
  EXPECT_EQ(set.linear[0].side, 0);
  EXPECT_EQ(set.linear[1].node, MachTree::AsAxis(x));
  EXPECT_EQ(set.linear[2].node, MachTree::AsAxis(y));
  EXPECT_EQ(set.ends[0], tool->id());
  EXPECT_EQ(set.ends[1], part->id());
}

TEST(InterpSets, RotarySlotsRunFromThePartToTheTool) {
  // A head B above a head C, nodes made C first: B comes first.
  NodePtr root = Root();
  NodePtr c0 = Rot(root, "C", 0, {0, 0, 1}, 2);
  NodePtr b = Rot(c0, "B", 1, {0, 1, 0}, 1);
  NodePtr tool = Datum(b, {NodeID::Tool, 1, 0});
  NodePtr part = Datum(root, {NodeID::Part, 1, 0});
  InterpSet set;
  BuildFlowInterpSet(tool, part, nullptr, set);
  EXPECT_EQ(set.rotary[0].node, MachTree::AsAxis(c0));
  EXPECT_EQ(set.rotary[1].node, MachTree::AsAxis(b));
  // A table A and a head B: the table comes first whatever the node order.
  NodePtr root2 = Root();
  NodePtr hb = Rot(root2, "B", 0, {0, 1, 0}, 1);
  NodePtr tool2 = Datum(hb, {NodeID::Tool, 1, 0});
  NodePtr ta = Rot(root2, "A", 1, {1, 0, 0}, 0);
  NodePtr part2 = Datum(ta, {NodeID::Part, 1, 0});
  BuildFlowInterpSet(tool2, part2, nullptr, set);
  EXPECT_EQ(set.rotary[0].node, MachTree::AsAxis(ta));
  EXPECT_EQ(set.rotary[0].side, 1);
  EXPECT_EQ(set.rotary[1].node, MachTree::AsAxis(hb));
  // The mask bit of index 1 leaves B alone.
  SetInterpSetRotVals(set, 1 << 4, {10, 20, 30});
  EXPECT_EQ(Val(ta), 10);
  EXPECT_EQ(Val(hb), 0);
  EXPECT_EQ(GetInterpSetPartRotVals(set), (TPt3d{10, 0, 0}));
  EXPECT_EQ(GetInterpSetToolRotVals(set), (TPt3d{0, 0, 0}));
}

TEST(InterpSets, StoredFormResolvesAgainstACopy) {
  Mill m;
  InterpSet set;
  BuildFlowInterpSet(m.tool, m.part, nullptr, set);
  const InterpSetInfo ids = MakeInterpSetIDs(set);
  EXPECT_EQ(CountInterpSetAxisIDs(ids), 4);
  InterpSetInfo shuffled = ids;
  std::swap(shuffled.ids[2], shuffled.ids[5]);
  EXPECT_TRUE(InterpSetIDsEqual(ids, shuffled));
  InterpSetInfo extra = ids;
  extra.ids[3] = MachTree::kNoneID;
  extra.ids[4] = MachTree::kNoneID;
  extra.ids[5] = MachTree::kNoneID;
  EXPECT_FALSE(InterpSetIDsEqual(ids, extra));
  EXPECT_EQ(FindInterpSetAxisID(ids, NodeID{NodeID::Axis, 3, 0}), 3);
  EXPECT_EQ(FindInterpSetAxisID(ids, NodeID{NodeID::Tool, 3, 0}), -1);

  NodePtr copy = MachTree::CopyTree(m.root);
  InterpSet resolved = MakeInterpSet(ids, copy);
  EXPECT_TRUE(InterpSetIDsEqual(MakeInterpSetIDs(resolved), ids));
  SetInterpSetRotVals(resolved, 0, {0, 0, 90});
  EXPECT_EQ(Val(m.c), 0);  // the copy poses its own tree
  EXPECT_EQ(Val(MachTree::FindNodeByName("C", copy)), 90);

  NodePtr tree = m.root;
  SetInterpSetRotVals(set, 0, {0, 0, 30});
  DetachInterpSet(tree, set);
  EXPECT_NE(tree, m.root);
  EXPECT_EQ(Val(m.c), 30);
  EXPECT_EQ(set.rotary[0].node->state(), 0);
  EXPECT_TRUE(MachTree::IsSelfOrAncestor(tree.get(), set.rotary[0].node));
}

TEST(InterpSets, RotaryCorrectionUndoesTheTableTurn) {
  Mill m;
  MachTree::AsAxis(m.c)->set_state(90);
  const trMatrix corr = NodeRotaryCorrection(m.part);
  TPt3d p{1, 0, 0};
  TransformPos(p, corr);  // machine point at C 0 into the part turned by 90
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(std::fabs(p.y), 1, 1e-12);
  EXPECT_EQ(Val(m.c), 90);
  InterpNodes ctx{m.tool, m.part, {}};
  EXPECT_TRUE(ToolAxisMatches(ctx, *m.part, {0, 0, 1}));
  {
    InterpSet set;
    BuildFlowInterpSet(m.tool, m.part, nullptr, set);
    TempInterpSetZeroer zero(set, 1);
    EXPECT_EQ(Val(m.c), 0);
    EXPECT_EQ(GetNodePositionZeroed(m.tool, m.part, 2).z, 0);
  }
  EXPECT_EQ(Val(m.c), 90);
}

TEST(MachRotState, AnglesOutOfLimitsByMachineAxis) {
  MachRot r;
  r.machine_axes[0] = MachAxis{2, 1, 1, {}};  // a real table C
  r.machine_axes[1] = MachAxis{1, 0, 1, {}};  // a default B
  struct Case {
    TPt3d part;
    bool limitC;
    int want;
  } cases[] = {
      {{0, 0.001, 0}, false, 1},     // a default axis may not turn
      {{0, 0.00005, 0}, false, 0},   // within 1e-4
      {{0, 0, 95}, true, 2},         // C beyond its limit
      {{0, 0, 90.000001}, true, 0},  // within the angle tolerance
  };
  for (const Case& c : cases) {
    r.angles[0] = c.part;
    r.machine_axes[0].data.limited = c.limitC;
    r.machine_axes[0].data.min = -90;
    r.machine_axes[0].data.max = 90;
    EXPECT_EQ(r.AnglesOutOfLimits(), c.want) << c.part.y << " " << c.part.z;
  }
  r.machine_axes[0].data.limited = 0;
  r.machine_axes[1] = MachAxis{1, 1, 0, {{0, 1, 0}, {}, 0, 1, -10, 10}};  // a real head B
  r.angles[0] = {};
  r.angles[1] = {0, 20, 0};
  EXPECT_EQ(r.MachAxisAngle(1), 20);
  EXPECT_EQ(r.AnglesOutOfLimits(), 3);
}

TEST(MachRotState, CopiesPoseTheirOwnTree) {
  Mill m;
  MachRot r;
  r.node = m.root;
  r.nodes.tool = m.tool;
  r.nodes.workpiece = m.part;
  BuildFlowInterpSet(m.tool, m.part, nullptr, r.nodes.set);
  r.interp_angles.insert({3, TPt3d{1, 2, 3}});
  MachRot copy;
  copy = r;
  ASSERT_TRUE(copy.node);
  EXPECT_NE(copy.node, r.node);
  EXPECT_TRUE(MachTree::IsSelfOrAncestor(copy.node.get(), copy.nodes.tool));
  EXPECT_TRUE(MachTree::IsSelfOrAncestor(copy.node.get(), copy.nodes.set.rotary[0].node));
  SetInterpSetRotVals(copy.nodes.set, 0, {0, 0, 45});
  EXPECT_EQ(Val(m.c), 0);
  EXPECT_EQ(copy.interp_angles.size(), 1u);
  // Assigning a state to itself keeps its memory and tree.
  MachRot& self = r;
  r = self;
  EXPECT_EQ(r.node, m.root);
  EXPECT_EQ(r.interp_angles.size(), 1u);
}

TEST(MachRotState, AxisRotationsTurnAboutTheirLine) {
  MachAxis c{2, 1, 1, {{0, 0, 1}, {10, 0, 0}, 0, 0, 0, 0}};
  trMatrix m;
  TPt3d p{11, 0, 0};
  TransformPos(p, MachAxisRotation(c, 90, m));
  EXPECT_NEAR(p.x, 10, 1e-12);
  EXPECT_NEAR(std::fabs(p.y), 1, 1e-12);
  const double angles[1] = {90};
  TransformPos(p, InverseAxisRotations(1, &c, angles, m));
  EXPECT_NEAR(p.x, 11, 1e-12);
  EXPECT_NEAR(p.y, 0, 1e-12);
}

TEST(InterpSets, LinearFrameIsCompletedFromOneAxis) {
  Mill m;
  InterpSet set;
  set.linear[0] = {MachTree::AsAxis(m.z), 0};
  trMatrix want;
  GetIdentityMatrix(want);
  const TPt3d cols[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  for (int c = 0; c < 3; ++c) {
    want.m[0][c] = cols[c].x;
    want.m[1][c] = cols[c].y;
    want.m[2][c] = cols[c].z;
  }
  const trMatrix inv = GetInterpLinearFrameInv(set, *m.part);
  trMatrix product = want;
  ConcatMatrices(product, inv);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1 : 0, 1e-12) << r << c;
}

// The program iterator asks the frame at every step with the linear axes moved: asked again
// after a change it must be what a machine built alike and never asked gives, to the bit.
TEST(InterpSets, LinearFrameAskedAgainFollowsTheTree) {
  struct Change {
    const char* what;
    void (*apply)(Mill&);
  };
  const Change changes[] = {
      {"the linear axes move", [](Mill& m) {
         MachTree::AsAxis(m.x)->set_state(4.5);
         MachTree::AsAxis(m.z)->set_state(-2.0);
       }},
      {"the table turns", [](Mill& m) { MachTree::AsAxis(m.c)->set_state(30.0); }},
      {"and back to zero", [](Mill& m) {
         MachTree::AsAxis(m.c)->set_state(30.0);
         MachTree::AsAxis(m.c)->set_state(0.0);
       }},
      {"an axis is given a new direction",
       [](Mill& m) { std::static_pointer_cast<MachTree::LinearAxisNode>(m.y)->direction = {0.6, 0.8, 0}; }},
  };
  auto setOf = [](const Mill& m) {
    InterpSet set;
    set.linear[0] = {MachTree::AsAxis(m.x), 0};
    set.linear[1] = {MachTree::AsAxis(m.y), 0};
    set.linear[2] = {MachTree::AsAxis(m.z), 0};
    return set;
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Mill asked, fresh;
    MachTree::AsAxis(asked.c)->set_state(10.0);
    MachTree::AsAxis(fresh.c)->set_state(10.0);
    const InterpSet a = setOf(asked), f = setOf(fresh);
    GetInterpLinearFrameInv(a, *asked.part);  // asked once before the change
    c.apply(asked);
    const trMatrix again = GetInterpLinearFrameInv(a, *asked.part);
    c.apply(fresh);
    const trMatrix want = GetInterpLinearFrameInv(f, *fresh.part);
    EXPECT_EQ(std::memcmp(again.m, want.m, sizeof want.m), 0);
    EXPECT_EQ(again.cls, want.cls);
    // The frame maps each axis's direction in the part frame onto its own unit column.
    for (int k = 0; k < 3; ++k) {
      TPt3d d = AxisDirInFrame(a.linear[k], *asked.part);
      TransformNorm(d, again);
      EXPECT_NEAR(d.x, k == 0 ? 1 : 0, 1e-12) << k;
      EXPECT_NEAR(d.y, k == 1 ? 1 : 0, 1e-12) << k;
      EXPECT_NEAR(d.z, k == 2 ? 1 : 0, 1e-12) << k;
    }
  }
}

TEST(InterpSets, LinearAxesMoveTheToolToAPoint) {
  Mill m;
  InterpSet set;
  BuildFlowInterpSet(m.tool, m.part, nullptr, set);
  MachTree::AsAxis(m.c)->set_state(90);
  PositionInterpLinearAxes(m.tool, m.part, set, 2 | (2 << 16), 1 << 1, {5, 6, 7});
  EXPECT_NEAR(Val(m.x), 5, 1e-12);
  EXPECT_EQ(Val(m.y), 0);  // skipped by the mask
  EXPECT_NEAR(Val(m.z), 7, 1e-12);
  EXPECT_EQ(Val(m.c), 90);
}

namespace {

// A table C carrying the work piece and a head B carrying the tool.
struct TableHead {
  NodePtr root = Root();
  NodePtr c = Rot(root, "C", 0, {0, 0, 1}, 2);
  NodePtr part = Datum(c, {NodeID::Part, 1, 0});
  NodePtr b = Rot(root, "B", 1, {0, 1, 0}, 1);
  NodePtr tool = Datum(b, {NodeID::Tool, 1, 0});
};

void BindTree(MachRot& r, const NodePtr& root, const NodePtr& tool, const NodePtr& part) {
  r.node = root;
  r.nodes.tool = tool;
  r.nodes.workpiece = part;
  BuildFlowInterpSet(tool, part, nullptr, r.nodes.set);
}

void ExpectMatrix(const trMatrix& a, const trMatrix& b, double tol = 1e-9) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << i << j;
}

void ExpectPtNear(const TPt3d& a, const TPt3d& b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

void ExpectIdentity(const trMatrix& a) {
  trMatrix id;
  ExpectMatrix(a, GetIdentityMatrix(id));
}

}  // namespace

TEST(MachRotState, AnglesByMachineAxis) {
  MachRot r;
  r.machine_axes[0] = MachAxis{2, 1, 1, {}};                 // table C
  r.machine_axes[1] = MachAxis{1, 1, 0, {{0, 1, 0}, {}, 0}};  // head B
  r.angles[0] = {0, 0, 30};
  r.angles[1] = {0, 20, 0};
  ExpectPtNear(r.GetAxisAngles(), {0, 20, 30});
  // The same angles with nothing solved keep the cached matrices.
  r.matrices[4] = std::make_unique<trMatrix>();
  r.SetAxisAngles({0, 20, 30 + 1e-9});
  EXPECT_TRUE(r.matrices[4]);
  // New angles land in each machine axis's own triple; the third element is not driven.
  r.SetAxisAngles({7, -15, 45});
  EXPECT_FALSE(r.matrices[4]);
  ExpectPtNear(r.angles[0], {0, 0, 45});
  ExpectPtNear(r.angles[1], {0, -15, 0});
  ExpectPtNear(r.GetAxisAngles(), {0, -15, 45});
  // Solved for a CS: the same angles still drop the matrices and forget the CS.
  r.cs = 3;
  r.matrices[0] = std::make_unique<trMatrix>();
  r.matrices_flag = 1;
  r.SetAxisAngles({0, -15, 45});
  EXPECT_EQ(r.cs, 0);
  EXPECT_FALSE(r.matrices[0]);
  EXPECT_EQ(r.matrices_flag, 0);
}

TEST(MachRotState, TableAxesGoToSlotThreeHeadAxesToSlotSix) {
  TableHead t;
  MachRot r;
  BindTree(r, t.root, t.tool, t.part);
  r.machine_axes[0] = MachAxis{2, 1, 1, {}};                 // table C
  r.machine_axes[1] = MachAxis{1, 1, 0, {{0, 1, 0}, {}, 0}};  // head B
  r.angles[0] = {0, 0, 90};
  r.angles[1] = {0, 0, 0};
  const trMatrix slot3 = r.UpdateMatrix(3), slot6 = r.UpdateMatrix(6);
  ExpectIdentity(slot6);  // B at 0: no head rotation
  trMatrix invC;
  InverseAxisRotations(1, r.machine_axes, std::array<double, 1>{90}.data(), invC);
  ExpectMatrix(slot3, invC);
  // Turning B changes slot 6 only.
  r.SetAxisAngles({0, 30, 90});
  ExpectMatrix(r.UpdateMatrix(3), slot3);
  trMatrix invB;
  InverseAxisRotations(1, r.machine_axes + 1, std::array<double, 1>{30}.data(), invB);
  ExpectMatrix(r.UpdateMatrix(6), invB);
  // The derived slots are the inverses and products of those.
  trMatrix p = r.UpdateMatrix(0);
  ConcatMatrices(p, r.UpdateMatrix(1));
  ExpectIdentity(p);
  p = r.UpdateMatrix(2);
  ConcatMatrices(p, r.UpdateMatrix(3));
  ExpectIdentity(p);
  // Without a tool the tool frame slot is the identity, so slot 5 is slot 6.
  ExpectIdentity(r.UpdateMatrix(7));
  ExpectMatrix(r.UpdateMatrix(5), r.UpdateMatrix(6));
}

TEST(MachRotState, TwoTableAxesBothGoToSlotThree) {
  NodePtr root = Root();
  NodePtr a = Rot(root, "A", 0, {1, 0, 0}, 0);
  NodePtr c = Rot(a, "C", 1, {0, 0, 1}, 2);
  NodePtr part = Datum(c, {NodeID::Part, 1, 0});
  NodePtr tool = Datum(root, {NodeID::Tool, 1, 0});
  MachRot r;
  BindTree(r, root, tool, part);
  r.machine_axes[0] = MachAxis{0, 1, 1, {{1, 0, 0}, {}, 0}};
  r.machine_axes[1] = MachAxis{2, 1, 1, {}};
  r.angles[0] = {30, 0, 60};
  ExpectIdentity(r.UpdateMatrix(6));
  trMatrix want;
  const double angles[2] = {30, 60};
  InverseAxisRotations(2, r.machine_axes, angles, want);
  ExpectMatrix(r.UpdateMatrix(3), want);
}

TEST(MachRotState, TheTreePoseEntersSlotThreeLikeATableAngle) {
  // The tree's table at 40 with the machine angle at 0 reads as the table turned by 40, and
  // holding the axes at zero for the transform puts the tree back.
  TableHead t;
  MachTree::AsAxis(t.c)->set_state(40);
  MachRot r;
  BindTree(r, t.root, t.tool, t.part);
  r.machine_axes[0] = MachAxis{2, 1, 1, {}};
  r.machine_axes[1] = MachAxis{1, 1, 0, {{0, 1, 0}, {}, 0}};
  r.angles[0] = {0, 0, 0};
  trMatrix want;
  InverseAxisRotations(1, r.machine_axes, std::array<double, 1>{40}.data(), want);
  ExpectMatrix(r.UpdateMatrix(3), want);
  EXPECT_EQ(MachTree::AsAxis(t.c)->state(), 40);
}

TEST(MachRotState, WithoutATreeEverySlotIsTheIdentity) {
  MachRot r;
  r.machine_axes[0] = MachAxis{2, 1, 1, {}};
  r.angles[0] = {0, 0, 90};
  for (int k = 0; k < 8; ++k) ExpectIdentity(r.UpdateMatrix(k));
}

TEST(MachRotState, SwapExchangesTreesSetsAndNumbers) {
  Mill m;
  TableHead h;
  MachRot a, b;
  BindTree(a, m.root, m.tool, m.part);
  BindTree(b, h.root, h.tool, h.part);
  a.tool = 3;
  b.workpiece = 2;
  b.interp_angles.insert({4, TPt3d{1, 2, 0}});
  b.UpdateMatrix(3);
  SwapMachRot(a, b);
  EXPECT_EQ(a.node, h.root);
  EXPECT_EQ(b.node, m.root);
  EXPECT_EQ(a.workpiece, 2);
  EXPECT_EQ(b.tool, 3);
  EXPECT_EQ(a.interp_angles.size(), 1u);
  EXPECT_TRUE(b.interp_angles.empty());
  EXPECT_TRUE(a.matrices[3]);
  EXPECT_FALSE(b.matrices[3]);
  // Each set still names axes of its own tree.
  EXPECT_EQ(a.nodes.set.rotary[0].node, MachTree::AsAxis(h.c));
  EXPECT_EQ(b.nodes.set.rotary[0].node, MachTree::AsAxis(m.c));
  SwapMachRot(a, a);
  EXPECT_EQ(a.node, h.root);
}

namespace {

// A mill whose tool rides X, Y, Z and whose part sits on a datum (or on a C table), built twice
// alike: the posing by the sums of the shifts runs on one, the matrix products on the other.
struct ShiftRigCase {
  const char* what;
  bool shortcut;  // whether the posing by shifts applies
  TPt3d xDir{1, 0, 0}, yDir{0, 1, 0}, zDir{0, 0, 1};
  TPt3d toolShift{0, 0, -150.25};
  TPt3d partShift{312.5, -47.125, 88.0625};
  double toolTurn = 0;   // degrees the tool's datum turns about Z (0: it only shifts)
  double table = -1;     // a C table under the part at this angle; -1 none
  const char* xName = "X";
  int32_t kinds = 0;
  double xStart = 0;
  bool cacheFirst = false;  // the tool's matrix is asked for before the first posing
};

struct ShiftRig {
  NodePtr root = Root(), x, y, z, tool, part;
  InterpSet set;

  explicit ShiftRig(const ShiftRigCase& c) {
    x = Lin(root, c.xName, 0, c.xDir, 0);
    y = Lin(x, "Y", 1, c.yDir, 1);
    z = Lin(y, "Z", 2, c.zDir, 2);
    trMatrix toolAt, shift;
    if (c.toolTurn != 0) {
      const double a = c.toolTurn * M_PI / 180.0;
      RotationMatrix(toolAt, std::sin(a), std::cos(a));
    }
    ConcatMatrices(toolAt, TranslationMatrix(shift, c.toolShift));
    tool = std::make_shared<MachTree::DatumNode>("T", "", NodeID{NodeID::Tool, 1, 0}, toolAt);
    MachTree::AddChild(z, tool);
    NodePtr base = root;
    if (c.table >= 0) {
      base = Rot(root, "C", 3, {0, 0, 1}, 2);
      MachTree::AsAxis(base)->set_state(c.table);
    }
    part = std::make_shared<MachTree::DatumNode>("P", "", NodeID{NodeID::Part, 1, 0},
                                                 TranslationMatrix(shift, c.partShift));
    MachTree::AddChild(base, part);
    set.linear[0] = {MachTree::AsAxis(x), 0};
    set.linear[1] = {MachTree::AsAxis(y), 0};
    set.linear[2] = {MachTree::AsAxis(z), 0};
    MachTree::AsAxis(x)->set_state(c.xStart);
    if (c.cacheFirst) tool->matrix();
  }
  std::array<uint64_t, 3> bits() const {
    return {std::bit_cast<uint64_t>(Val(x)), std::bit_cast<uint64_t>(Val(y)), std::bit_cast<uint64_t>(Val(z))};
  }
};

}  // namespace

TEST(InterpSets, PosingByShiftsMatchesTheMatrixProductsToTheBit) {
  const double inf = std::numeric_limits<double>::infinity();
  const ShiftRigCase cases[] = {
      {"a plain three-axis mill", true},
      {"slanted linear axes", true, {0.6, 0.8, 0}, {-0.28, 0.96, 0.0}, {0.1, -0.2, 0.9746794344808963}},
      {"large offsets and a negative zero", true, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-0.0, 1e-300, -3.5e12},
       {1e15, -7e-3, 0.1}},
      {"the tool's matrix known before the posing", true, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -150.25},
       {312.5, -47.125, 88.0625}, 0, -1, "X", 0, 3.25, true},
      {"a spindle hold over a table standing at 0", false, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -150.25},
       {312.5, -47.125, 88.0625}, 0, 0.0, "X", 1},
      {"a table standing at 0 without a hold", true, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -150.25},
       {312.5, -47.125, 88.0625}, 0, 0.0},
      {"a table turned to 30 degrees", false, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -150.25},
       {312.5, -47.125, 88.0625}, 0, 30.0},
      {"a tool datum turned about Z", false, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -150.25},
       {312.5, -47.125, 88.0625}, 15.0},
      {"a system axis the rotary hold zeroes", false, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -150.25},
       {312.5, -47.125, 88.0625}, 0, -1, "SystemAxis:X", 2 << 16},
      // A placed axis's own value is never read (it is posed from 0): at a non-number it still
      // takes the sums, and reaches what the products reach.
      {"an axis at infinity", true, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -150.25}, {312.5, -47.125, 88.0625},
       0, -1, "X", 0, inf},
      {"an axis at NaN", true, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -150.25}, {312.5, -47.125, 88.0625}, 0, -1,
       "X", 0, std::nan("")},
      {"an infinite part datum", false, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -150.25}, {inf, 0, 0}},
  };
  // Targets whose differences round: the deltas added to the axes differ in their last bits
  // when the transform is formed in another order.
  const TPt3d targets[] = {{0.1, 0.2, 0.3},         {-12.345678901234, 7.0000001, 1e-9},
                           {1e6 / 3, -1e5 / 7, 2.5}, {0.1, 0.2, 0.3},
                           {-0.0, 0.0, -0.0},        {123.456, -654.321, 0.000123}};
  for (const ShiftRigCase& c : cases) {
    SCOPED_TRACE(c.what);
    ShiftRig shifts(c), products(c);
    for (int round = 0; round < 3; ++round) {
      for (const TPt3d& p : targets) {
        const auto before = shifts.bits();
        const bool took = PositionInterpLinearAxesByShifts(*shifts.tool, *shifts.part, shifts.set, c.kinds, 0, p);
        EXPECT_EQ(took, c.shortcut);
        if (!took) {
          EXPECT_EQ(shifts.bits(), before) << "refused, yet moved";
          PositionInterpLinearAxesByMatrices(shifts.tool, shifts.part, shifts.set, c.kinds, 0, p);
        }
        PositionInterpLinearAxesByMatrices(products.tool, products.part, products.set, c.kinds, 0, p);
        ASSERT_EQ(shifts.bits(), products.bits()) << p.x << " " << p.y << " " << p.z;
        if (c.shortcut) {
          // The tool stands at the target in the part frame (within rounding).
          trMatrix m;
          MachTree::GetNodeTransform(*shifts.tool, *shifts.part, m);
          EXPECT_NEAR(m.m[0][3], p.x, 1e-6 * (1 + std::fabs(c.partShift.x)));
          EXPECT_NEAR(m.m[1][3], p.y, 1e-6 * (1 + std::fabs(c.partShift.y)));
          EXPECT_NEAR(m.m[2][3], p.z, 1e-6 * (1 + std::fabs(c.toolShift.z)));
        }
      }
    }
  }
}

TEST(InterpSets, PosingByShiftsSkipsExactlyTheMaskedAxes) {
  // Each mask against the products, with all three slots used and with the last slot empty: a
  // masked axis stands, the others take their part, and bits no slot's index names skip nothing.
  struct MaskCase {
    const char* what;
    int32_t mask;
    bool slots3;
  };
  const MaskCase cases[] = {
      {"no axis skipped", 0, true},
      {"X skipped", 1 << 0, true},
      {"Z skipped", 1 << 2, true},
      {"X and Z skipped", 0b101, true},
      {"every axis skipped", 0b111, true},
      {"a bit no slot names", 1 << 3, true},
      {"the sign bit", int32_t(0x80000000u), true},
      {"two slots, none skipped", 0, false},
      {"two slots, Y skipped", 1 << 1, false},
      {"two slots, Z's bit only", 1 << 2, false},
  };
  const ShiftRigCase rig{"slanted", true, {0.6, 0.8, 0}, {-0.28, 0.96, 0.0}, {0.1, -0.2, 0.9746794344808963}};
  const TPt3d targets[] = {{5, 6, 7}, {-12.345678901234, 7.0000001, 1e-9}, {1e6 / 3, -1e5 / 7, 2.5}};
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.what);
    ShiftRig shifts(rig), products(rig);
    if (!c.slots3) shifts.set.linear[2] = {}, products.set.linear[2] = {};
    for (const TPt3d& p : targets) {
      const auto before = shifts.bits();
      ASSERT_TRUE(PositionInterpLinearAxesByShifts(*shifts.tool, *shifts.part, shifts.set, 0, c.mask, p));
      PositionInterpLinearAxesByMatrices(products.tool, products.part, products.set, 0, c.mask, p);
      EXPECT_EQ(shifts.bits(), products.bits()) << p.x << " " << p.y << " " << p.z;
      const auto after = shifts.bits();
      for (int k = 0; k < 3; ++k) {
        const bool used = k < 2 || c.slots3;
        const bool stands = !used || (c.mask & (1 << k)) != 0;
        if (stands) EXPECT_EQ(after[size_t(k)], before[size_t(k)]) << "axis " << k << " moved";
      }
    }
  }
}

TEST(InterpSets, PosingByShiftsKeepsSkippedAxesAndFollowsNewDirections) {
  ShiftRigCase c{"mill", true};
  ShiftRig shifts(c), products(c);
  // A skipped axis stays; a direction changed between posings gives the new frame at once.
  ASSERT_TRUE(PositionInterpLinearAxesByShifts(*shifts.tool, *shifts.part, shifts.set, 0, 1 << 1, {5, 6, 7}));
  PositionInterpLinearAxesByMatrices(products.tool, products.part, products.set, 0, 1 << 1, {5, 6, 7});
  EXPECT_EQ(Val(shifts.y), 0);
  EXPECT_EQ(shifts.bits(), products.bits());
  for (ShiftRig* r : {&shifts, &products}) {
    std::static_pointer_cast<MachTree::LinearAxisNode>(r->y)->direction = {0.6, 0.8, 0};
    r->y->InvalidateSubtree();
  }
  ASSERT_TRUE(PositionInterpLinearAxesByShifts(*shifts.tool, *shifts.part, shifts.set, 0, 0, {-3, 4.5, 9}));
  PositionInterpLinearAxesByMatrices(products.tool, products.part, products.set, 0, 0, {-3, 4.5, 9});
  EXPECT_EQ(shifts.bits(), products.bits());
  trMatrix m;
  MachTree::GetNodeTransform(*shifts.tool, *shifts.part, m);
  EXPECT_NEAR(m.m[0][3], -3, 1e-9);
  EXPECT_NEAR(m.m[1][3], 4.5, 1e-9);
  EXPECT_NEAR(m.m[2][3], 9, 1e-9);
}

TEST(InterpSets, PosingByShiftsRefusesAHeldAxisOnAChainWhoseTranslationIsKnown) {
  // An axis the hold of one side would zero, on the tool's or the part's chain: a system axis
  // that is linear and stands away from 0 (it shifts, so the chain's translation can be left on
  // its nodes), or a C axis at 0. With the chains read beforehand or not, the sums may apply only
  // when no hold takes an axis of its chain, and the posing must match the products' to the bit.
  enum Held { SystemLinear, SpindleC };
  const struct {
    const char* what;
    Held held;
    bool onTool;
    int32_t kind;  // the hold of the side that carries it: 1 the spindle axis, 2 every rotary axis
    bool shortcut;
  } cases[] = {
      {"system axis on the part, rotaries held", SystemLinear, false, 2, false},
      {"system axis on the tool, rotaries held", SystemLinear, true, 2, false},
      {"system axis on the part, the spindle held", SystemLinear, false, 1, true},
      {"C on the part, the spindle held", SpindleC, false, 1, false},
      {"C on the tool, rotaries held", SpindleC, true, 2, false},
      {"C on the part, nothing held there", SpindleC, false, 0, true},
  };
  struct Rig {
    NodePtr root = Root(), x, y, z, u, tool, part;
    InterpSet set;
    Rig(Held held, bool onTool) {
      u = held == SystemLinear ? Lin(root, "SystemAxis:U", 9, {1, 0, 0}, 0) : Rot(root, "C", 9, {0, 0, 1}, 2);
      if (held == SystemLinear) MachTree::AsAxis(u)->set_state(5.5);
      const Slides m = MillSlides(onTool ? u : root, onTool ? root : u);
      x = m.x, y = m.y, z = m.z, tool = m.tool, part = m.part;
      set.linear[0] = {MachTree::AsAxis(x), 0};
      set.linear[1] = {MachTree::AsAxis(y), 0};
      set.linear[2] = {MachTree::AsAxis(z), 0};
    }
    std::array<uint64_t, 4> bits() const {
      return {std::bit_cast<uint64_t>(Val(x)), std::bit_cast<uint64_t>(Val(y)), std::bit_cast<uint64_t>(Val(z)),
              std::bit_cast<uint64_t>(Val(u))};
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t kinds = c.onTool ? c.kind << 16 : c.kind;
    for (const bool readFirst : {false, true}) {
      SCOPED_TRACE(readFirst);
      Rig shifts(c.held, c.onTool), products(c.held, c.onTool);
      for (const TPt3d& p : {TPt3d{0.1, 0.2, 0.3}, TPt3d{-12.345678901234, 7.0000001, 1e-9}}) {
        if (readFirst) {
          trMatrix m;
          MachTree::GetNodeTransform(*shifts.tool, *shifts.part, m);
        }
        const auto before = shifts.bits();
        const bool took = PositionInterpLinearAxesByShifts(*shifts.tool, *shifts.part, shifts.set, kinds, 0, p);
        EXPECT_EQ(took, c.shortcut);
        if (!took) {
          EXPECT_EQ(shifts.bits(), before) << "refused, yet moved";
          PositionInterpLinearAxesByMatrices(shifts.tool, shifts.part, shifts.set, kinds, 0, p);
        }
        PositionInterpLinearAxesByMatrices(products.tool, products.part, products.set, kinds, 0, p);
        EXPECT_EQ(shifts.bits(), products.bits());
        // The general entry takes whichever way applies.
        Rig general(c.held, c.onTool);
        if (readFirst) {
          trMatrix m;
          MachTree::GetNodeTransform(*general.tool, *general.part, m);
        }
        PositionInterpLinearAxes(general.tool, general.part, general.set, kinds, 0, p);
        Rig reference(c.held, c.onTool);
        PositionInterpLinearAxesByMatrices(reference.tool, reference.part, reference.set, kinds, 0, p);
        EXPECT_EQ(general.bits(), reference.bits());
      }
    }
  }
}

TEST(InterpSets, PosingByShiftsReadsASlotOffBothChains) {
  // A slot axis that carries neither the tool nor the part, below an axis at a finite or
  // non-finite value, its chain read beforehand or not: the sums apply only when its frame is
  // finite, and agree with the products to the bit.
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    double above;
    bool readFirst;
    bool shortcut;
  } cases[] = {
      {"finite, not read", 2.5, false, true},  {"finite, read", 2.5, true, true},
      {"at infinity, not read", inf, false, false}, {"at infinity, read", inf, true, false},
      {"at NaN, read", std::nan(""), true, false},  {"at -infinity, read", -inf, true, false},
  };
  struct Rig {
    NodePtr root = Root(), x, y, z, tool, part, s, w;
    InterpSet set;
    explicit Rig(double above) {
      const Slides m = MillSlides(root, root);
      x = m.x, y = m.y, z = m.z, tool = m.tool, part = m.part;
      s = Lin(root, "S", 3, {0, 1, 0}, 1);
      w = Lin(s, "W", 4, {0, 0, 1}, 2);
      MachTree::AsAxis(s)->set_state(above);
      set.linear[0] = {MachTree::AsAxis(x), 0};
      set.linear[1] = {MachTree::AsAxis(y), 0};
      set.linear[2] = {MachTree::AsAxis(w), 0};
    }
    std::array<uint64_t, 3> bits() const {
      return {std::bit_cast<uint64_t>(Val(x)), std::bit_cast<uint64_t>(Val(y)), std::bit_cast<uint64_t>(Val(w))};
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig shifts(c.above), products(c.above);
    for (const TPt3d& p : {TPt3d{0.1, 0.2, 0.3}, TPt3d{-12.345678901234, 7.0000001, 1e-9}}) {
      if (c.readFirst) {
        trMatrix m;
        MachTree::GetNodeTransform(*shifts.w, *shifts.root, m);
      }
      const auto before = shifts.bits();
      const bool took = PositionInterpLinearAxesByShifts(*shifts.tool, *shifts.part, shifts.set, 0, 0, p);
      EXPECT_EQ(took, c.shortcut);
      if (!took) {
        EXPECT_EQ(shifts.bits(), before) << "refused, yet moved";
        PositionInterpLinearAxesByMatrices(shifts.tool, shifts.part, shifts.set, 0, 0, p);
      }
      PositionInterpLinearAxesByMatrices(products.tool, products.part, products.set, 0, 0, p);
      EXPECT_EQ(shifts.bits(), products.bits());
    }
  }
}

TEST(InterpSets, PosingByShiftsFollowsEveryChangeOfTheSlotsBetweenPosings) {
  // The frame of the slots' directions, asked at every posing, may be kept only while the set
  // names the same axes, on the same sides, with the same directions to the bit. Changes that
  // leave the tree's shape as it is, made alike on two rigs between posings: the sums must keep
  // matching the products to the bit after each.
  struct Rig {
    NodePtr root = Root(), x, y, z, tool, part, w, c, u;
    InterpSet set;
    Rig() {
      const Slides m = MillSlides(root, root);
      x = m.x, y = m.y, z = m.z, tool = m.tool, part = m.part;
      w = Lin(root, "W", 4, {0, 0, 1}, 3);                       // a linear axis off the tool's chain
      c = Rot(root, "C", 5, {0, 0, 1}, 2);                       // a rotary axis standing at 0
      u = std::make_shared<MachTree::AxisNode>("U");             // an axis of no kind
      MachTree::AsAxis(u)->axis = 4;
      MachTree::AddChild(root, u);
      set.linear[0] = {MachTree::AsAxis(x), 0};
      set.linear[1] = {MachTree::AsAxis(y), 0};
      set.linear[2] = {MachTree::AsAxis(z), 0};
    }
    TPt3d& dir(const NodePtr& n) {
      if (auto l = std::dynamic_pointer_cast<MachTree::LinearAxisNode>(n)) return l->direction;
      return std::static_pointer_cast<MachTree::RotaryAxisNode>(n)->direction;
    }
    void turn(const NodePtr& n, const TPt3d& d) {
      dir(n) = d;
      n->InvalidateSubtree();
    }
    std::array<uint64_t, 5> bits() const {
      return {std::bit_cast<uint64_t>(Val(x)), std::bit_cast<uint64_t>(Val(y)), std::bit_cast<uint64_t>(Val(z)),
              std::bit_cast<uint64_t>(Val(w)), std::bit_cast<uint64_t>(Val(u))};
    }
  };
  // The axes of the last steps stay where they stand (away from 0 they would turn their frames).
  constexpr int32_t kKeepC = 1 << 2, kKeepU = 1 << 4;
  const struct {
    const char* what;
    std::function<void(Rig&)> change;
    int32_t keep = 0;
  } steps[] = {
      {"nothing changed", [](Rig&) {}},
      {"Y slanted in its first component", [](Rig& r) { r.turn(r.y, {0.28, 0.96, 0}); }},
      {"Y's last component alone", [](Rig& r) { r.turn(r.y, {0.28, 0.96, 1e-3}); }},
      {"Y's last component by one bit", [](Rig& r) { r.turn(r.y, {0.28, 0.96, std::nextafter(1e-3, 1.0)}); }},
      {"Z on the part side", [](Rig& r) { r.set.linear[2].side = 1; }},
      {"Z back on the tool side", [](Rig& r) { r.set.linear[2].side = 0; }},
      {"the third slot emptied", [](Rig& r) { r.set.linear[2] = {}; }},
      {"the third slot filled again", [](Rig& r) { r.set.linear[2] = {MachTree::AsAxis(r.z), 0}; }},
      {"X and Y swapped", [](Rig& r) { std::swap(r.set.linear[0], r.set.linear[1]); }},
      {"a slot given an axis off the chain", [](Rig& r) { r.set.linear[2] = {MachTree::AsAxis(r.w), 0}; }},
      {"that axis turned", [](Rig& r) { r.turn(r.w, {0, 0.6, 0.8}); }},
      {"a slot given a rotary axis", [](Rig& r) { r.set.linear[2] = {MachTree::AsAxis(r.c), 0}; }, kKeepC},
      {"the rotary axis's direction turned", [](Rig& r) { r.turn(r.c, {0.6, 0, 0.8}); }, kKeepC},
      {"a slot given an axis of no kind", [](Rig& r) { r.set.linear[2] = {MachTree::AsAxis(r.u), 0}; }, kKeepU},
      {"the first slot given it too", [](Rig& r) { r.set.linear[0] = {MachTree::AsAxis(r.u), 1}; }, kKeepU},
  };
  Rig shifts, products;
  const TPt3d targets[] = {{0.1, 0.2, 0.3}, {-12.345678901234, 7.0000001, 1e-9}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(shifts);
    step.change(products);
    for (const TPt3d& p : targets) {
      ASSERT_TRUE(PositionInterpLinearAxesByShifts(*shifts.tool, *shifts.part, shifts.set, 0, step.keep, p));
      PositionInterpLinearAxesByMatrices(products.tool, products.part, products.set, 0, step.keep, p);
      ASSERT_EQ(shifts.bits(), products.bits()) << p.x << " " << p.y << " " << p.z;
    }
  }
}

TEST(InterpSets, APoseDoesNotDependOnWhereTheAxesStoodBefore) {
  // Each axis is set from the chains' fixed part: two rigs alike but for where their axes stand
  // (one fresh, one sent elsewhere first, one with its axes at non-numbers) reach every target
  // with the same bits, on the sums and on the products alike.
  const double inf = std::numeric_limits<double>::infinity();
  const ShiftRigCase cases[] = {
      {"a plain three-axis mill", true},
      {"slanted linear axes", true, {0.6, 0.8, 0}, {-0.28, 0.96, 0.0}, {0.1, -0.2, 0.9746794344808963}},
      {"large offsets and a negative zero", true, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-0.0, 1e-300, -3.5e12},
       {1e15, -7e-3, 0.1}},
      {"a table turned to 30 degrees", false, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -150.25},
       {312.5, -47.125, 88.0625}, 0, 30.0},
  };
  const TPt3d targets[] = {{0.1, 0.2, 0.3}, {-12.345678901234, 7.0000001, 1e-9}, {1e6 / 3, -1e5 / 7, 2.5}};
  const double starts[][3] = {{0.7, -1e-7, 3e5}, {inf, -inf, std::nan("")}, {-0.0, 1e300, 0.1 + 0.2}};
  for (const ShiftRigCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& start : starts) {
      for (const TPt3d& p : targets) {
        ShiftRig fresh(c), moved(c);
        NodePtr axes[] = {moved.x, moved.y, moved.z};
        for (int k = 0; k < 3; ++k) MachTree::AsAxis(axes[k])->set_state(start[k]);
        for (ShiftRig* r : {&fresh, &moved}) {
          if (!PositionInterpLinearAxesByShifts(*r->tool, *r->part, r->set, c.kinds, 0, p))
            PositionInterpLinearAxesByMatrices(r->tool, r->part, r->set, c.kinds, 0, p);
        }
        ASSERT_EQ(fresh.bits(), moved.bits()) << start[0] << " " << p.x << " " << p.y << " " << p.z;
        // And again by the products from where the sums left them: still the same bits.
        PositionInterpLinearAxesByMatrices(moved.tool, moved.part, moved.set, c.kinds, 0, p);
        ASSERT_EQ(fresh.bits(), moved.bits());
      }
    }
  }
  // On the plain mill with every offset exact, each axis is the one rounding of its exact value:
  // the target less the tool's and the part's offsets.
  const ShiftRigCase mill{"mill", true};
  for (const TPt3d& p : targets) {
    ShiftRig r(mill);
    MachTree::AsAxis(r.x)->set_state(0.1 + 0.7);
    ASSERT_TRUE(PositionInterpLinearAxesByShifts(*r.tool, *r.part, r.set, 0, 0, p));
    const long double exact[3] = {(long double)p.x + 312.5L, (long double)p.y - 47.125L,
                                  (long double)p.z + (150.25L + 88.0625L)};
    EXPECT_EQ(Val(r.x), (double)exact[0]);
    EXPECT_EQ(Val(r.y), (double)exact[1]);
    EXPECT_EQ(Val(r.z), (double)exact[2]);
  }
}

TEST(InterpSets, ARefusedPosingLeavesEveryAxisWhereItStood) {
  // The sums refuse a turned table after measuring with the placed axes at 0: each axis gets
  // its value back, an axis named by two slots too, and the products then pose as from anywhere.
  struct Case {
    const char* what;
    bool xTwice;
  };
  const Case cases[] = {{"three axes", false}, {"X in the first and the last slot", true}};
  const ShiftRigCase turned{"a table turned to 30 degrees", false, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -150.25},
                            {312.5, -47.125, 88.0625}, 0, 30.0, "X", 0, 3.25};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShiftRig r(turned), other(turned);
    MachTree::AsAxis(r.y)->set_state(-0.0);
    MachTree::AsAxis(r.z)->set_state(1e-300);
    if (c.xTwice) {
      // Z is then in no slot: it stays where it stands on both.
      r.set.linear[2] = r.set.linear[0], other.set.linear[2] = other.set.linear[0];
      MachTree::AsAxis(other.z)->set_state(1e-300);
    }
    const auto before = r.bits();
    EXPECT_FALSE(PositionInterpLinearAxesByShifts(*r.tool, *r.part, r.set, 0, 0, {1, 2, 3}));
    EXPECT_EQ(r.bits(), before);
    PositionInterpLinearAxesByMatrices(r.tool, r.part, r.set, 0, 0, {1, 2, 3});
    PositionInterpLinearAxesByMatrices(other.tool, other.part, other.set, 0, 0, {1, 2, 3});
    EXPECT_EQ(r.bits(), other.bits());
  }
}

TEST(InterpSets, PosingByShiftsFollowsEveryChangeOfTheChainsOtherFramesBetweenPosings) {
  // The chains' fixed part is kept from one posing to the next while the tree's shape and the
  // chains' other axes stand. Changes that leave the shape as it is, made alike on two rigs
  // between posings, each posed twice: the sums must keep matching the products to the bit.
  struct Rig {
    NodePtr root = Root(), x, y, z, v, w, tool, part;
    InterpSet set;
    Rig() {
      x = Lin(root, "X", 0, {1, 0, 0}, 0);
      y = Lin(x, "Y", 1, {0, 1, 0}, 1);
      z = Lin(y, "Z", 2, {0, 0, 1}, 2);
      v = Lin(z, "V", 3, {0, 0, 1}, 4);  // a quill under Z, in no slot
      trMatrix shift;
      tool = std::make_shared<MachTree::DatumNode>("T", "", NodeID{NodeID::Tool, 1, 0},
                                                   TranslationMatrix(shift, {0, 0, -150.25}));
      MachTree::AddChild(v, tool);
      w = Lin(root, "W", 4, {0, 0, 1}, 5);  // a knee under the part, in no slot
      part = std::make_shared<MachTree::DatumNode>("P", "", NodeID{NodeID::Part, 1, 0},
                                                   TranslationMatrix(shift, {312.5, -47.125, 88.0625}));
      MachTree::AddChild(w, part);
      set.linear[0] = {MachTree::AsAxis(x), 0};
      set.linear[1] = {MachTree::AsAxis(y), 0};
      set.linear[2] = {MachTree::AsAxis(z), 0};
    }
    void turn(const NodePtr& n, const TPt3d& d) {
      std::static_pointer_cast<MachTree::LinearAxisNode>(n)->direction = d;
      n->InvalidateSubtree();
    }
    std::array<uint64_t, 5> bits() const {
      return {std::bit_cast<uint64_t>(Val(x)), std::bit_cast<uint64_t>(Val(y)), std::bit_cast<uint64_t>(Val(z)),
              std::bit_cast<uint64_t>(Val(v)), std::bit_cast<uint64_t>(Val(w))};
    }
  };
  constexpr int32_t kKeepY = 1 << 1;
  trMatrix shift;
  const struct {
    const char* what;
    std::function<void(Rig&)> change;
    int32_t keep = 0;
  } steps[] = {
      {"nothing changed", [](Rig&) {}},
      {"the quill moved", [](Rig& r) { MachTree::AsAxis(r.v)->set_state(2.5); }},
      {"the quill by one bit", [](Rig& r) { MachTree::AsAxis(r.v)->set_state(std::nextafter(2.5, 3.0)); }},
      {"the quill slanted", [](Rig& r) { r.turn(r.v, {0, 0.6, 0.8}); }},
      {"the knee moved", [](Rig& r) { MachTree::AsAxis(r.w)->set_state(-7.125); }},
      {"the knee to a negative zero", [](Rig& r) { MachTree::AsAxis(r.w)->set_state(-0.0); }},
      {"the knee back", [](Rig& r) { MachTree::AsAxis(r.w)->set_state(-7.125); }},
      {"the tool's datum changed",
       [&shift](Rig& r) {
         std::static_pointer_cast<MachTree::DatumNode>(r.tool)->set_datum(TranslationMatrix(shift, {0, 0, -99.5}));
       }},
      {"the part's datum changed",
       [&shift](Rig& r) {
         std::static_pointer_cast<MachTree::DatumNode>(r.part)->set_datum(TranslationMatrix(shift, {1, 2, 3}));
       }},
      {"Y kept where it stands", [](Rig&) {}, kKeepY},
      {"the kept Y moved", [](Rig& r) { MachTree::AsAxis(r.y)->set_state(0.3); }, kKeepY},
      {"the kept Y slanted", [](Rig& r) { r.turn(r.y, {0.28, 0.96, 0}); }, kKeepY},
      {"Y placed again", [](Rig&) {}},
      {"the tool's datum back", [&shift](Rig& r) {
         std::static_pointer_cast<MachTree::DatumNode>(r.tool)->set_datum(TranslationMatrix(shift, {0, 0, -150.25}));
       }},
  };
  Rig shifts, products;
  const TPt3d targets[] = {{0.1, 0.2, 0.3}, {-12.345678901234, 7.0000001, 1e-9}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(shifts);
    step.change(products);
    for (int twice = 0; twice < 2; ++twice) {
      for (const TPt3d& p : targets) {
        ASSERT_TRUE(PositionInterpLinearAxesByShifts(*shifts.tool, *shifts.part, shifts.set, 0, step.keep, p));
        PositionInterpLinearAxesByMatrices(products.tool, products.part, products.set, 0, step.keep, p);
        ASSERT_EQ(shifts.bits(), products.bits()) << p.x << " " << p.y << " " << p.z;
        trMatrix m;
        MachTree::GetNodeTransform(*shifts.tool, *shifts.part, m);
        if (step.keep == 0) {
          EXPECT_NEAR(m.m[0][3], p.x, 1e-9);
          EXPECT_NEAR(m.m[1][3], p.y, 1e-9);
          EXPECT_NEAR(m.m[2][3], p.z, 1e-9);
        }
      }
    }
  }
}

TEST(InterpSets, PosingByShiftsSeesOneFieldOfAnySlotChangedAlone) {
  // The kept frame of the slots' directions answers only while every slot holds the node, side
  // and direction bits it was found for. One field of one slot changed between two posings, each
  // slot and each field in turn (the shape left as it is): the sums must match the products to
  // the bit. A new node in a slot is given the direction of another, so that only the node tells.
  enum Field { Node, Side, DirX, DirY, DirZ };
  const ShiftRigCase rig{"slanted", true, {0.6, 0.8, 0}, {-0.28, 0.96, 0.0}, {0.1, -0.2, 0.9746794344808963}};
  const TPt3d targets[] = {{5, 6, 7}, {-12.345678901234, 7.0000001, 1e-9}};
  for (int slot = 0; slot < 3; ++slot) {
    for (const Field field : {Node, Side, DirX, DirY, DirZ}) {
      SCOPED_TRACE(testing::Message() << "slot " << slot << " field " << int(field));
      ShiftRig shifts(rig), products(rig);
      NodePtr spare[2];
      int k = 0;
      for (ShiftRig* r : {&shifts, &products}) {
        // Off both chains, made before the first posing; its direction is the next slot's.
        const NodePtr next = r->set.linear[(slot + 1) % 3].node;
        spare[k++] = Lin(r->root, "W", 4, std::static_pointer_cast<MachTree::LinearAxisNode>(next)->direction, 3);
      }
      for (const TPt3d& p : targets) {
        ASSERT_TRUE(PositionInterpLinearAxesByShifts(*shifts.tool, *shifts.part, shifts.set, 0, 0, p));
        PositionInterpLinearAxesByMatrices(products.tool, products.part, products.set, 0, 0, p);
      }
      k = 0;
      for (ShiftRig* r : {&shifts, &products}) {
        InterpSetAxis& s = r->set.linear[slot];
        const auto axis = std::static_pointer_cast<MachTree::LinearAxisNode>(s.node);
        switch (field) {
          case Node: s.node = MachTree::AsAxis(spare[k]); break;
          case Side: s.side = 1; break;
          case DirX: axis->direction.x += 0.125; break;
          case DirY: axis->direction.y += 0.125; break;
          case DirZ: axis->direction.z += 0.125; break;
        }
        if (field >= DirX) axis->InvalidateSubtree();
        ++k;
      }
      for (const TPt3d& p : targets) {
        ASSERT_TRUE(PositionInterpLinearAxesByShifts(*shifts.tool, *shifts.part, shifts.set, 0, 0, p));
        PositionInterpLinearAxesByMatrices(products.tool, products.part, products.set, 0, 0, p);
        EXPECT_EQ(shifts.bits(), products.bits()) << p.x << " " << p.y << " " << p.z;
        EXPECT_EQ(std::bit_cast<uint64_t>(Val(spare[0])), std::bit_cast<uint64_t>(Val(spare[1])));
      }
    }
  }
}

TEST(TurnKeys, AChainAddedNearTheEndOfTheRoomIsKeptWhollyOrNotAtAll) {
  // A key already holding some words takes a chain of linear axes (its length, then five words
  // an axis): around the point where the words just fill the key's room, and past it. While the
  // key is usable, a chain whose farthest axis stands at 0 and one whose farthest axis stands
  // elsewhere must give different keys (that axis's words are the last added); once the room is
  // exceeded, neither key is usable.
  constexpr size_t kRoom = 1200;
  const struct {
    const char* what;
    size_t before;  // words in the key before the chain (the shape count among them)
    size_t axes;
    bool usable;
  } cases[] = {
      {"ten axes filling the room exactly", kRoom - 1 - 50, 10, true},
      {"ten axes one word beyond it", kRoom - 50, 10, false},
      {"a chain without axes filling the last word", kRoom - 1, 0, true},
      {"a chain without axes in a full key", kRoom, 0, false},
      {"ten axes in a key nearly full", kRoom - 10, 10, false},
      {"a long chain in an empty key, just fitting", 1, 239, true},
      {"a longer one, not fitting", 1, 240, false},
      {"a key already beyond its room", kRoom + 3, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NodePtr root = Root();
    std::vector<NodePtr> axes;
    NodePtr at = root;
    for (size_t i = 0; i < c.axes; ++i) {
      at = Lin(at, "L" + std::to_string(i), int32_t(i), {0, 0, 1}, 2);
      MachTree::AsAxis(at)->set_state(0.5 * double(i + 1));
      axes.push_back(at);
    }
    auto keyed = [&](double farthest) {
      if (!axes.empty()) MachTree::AsAxis(axes.front())->set_state(farthest);
      MachTree::TurnKey key;
      for (size_t w = 1; w < c.before; ++w) key.AddWord(uint64_t(w));
      std::vector<const MachTree::Node*> up;  // nearest first, as long as it is
      for (const MachTree::Node* n = at.get(); n; n = n->parent_node()) up.push_back(n);
      const bool added = key.AddChain(up.data(), up.size());
      EXPECT_EQ(added, c.usable);
      EXPECT_EQ(key.Usable(), c.usable);
      return key;
    };
    const MachTree::TurnKey moved = keyed(3.5), atZero = keyed(0), again = keyed(0);
    EXPECT_EQ(atZero == again, c.usable);
    if (!axes.empty()) EXPECT_FALSE(moved == atZero);
  }
}

TEST(TurnKeys, KeysFollowTheTurningPartsOfAChainOnly) {
  // A chain X (linear), A (rotary), P (datum) from the root, and a key made of it after each
  // change: equal to the key before only where the change leaves every frame turned alike.
  NodePtr root = Root();
  NodePtr x = Lin(root, "X", 0, {1, 0, 0}, 0);
  NodePtr a = Rot(x, "A", 1, {1, 0, 0}, 0);
  NodePtr p = Datum(a, {NodeID::Part, 1, 0});
  auto key = [&] {
    MachTree::TurnKey k;
    const bool usable = k.AddChainFrom(*p);
    return std::make_pair(k, usable);
  };
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    std::function<void()> change;
    bool same;
    bool usable;
  } steps[] = {
      {"nothing", [] {}, true, true},
      {"X from 0 to 5", [&] { MachTree::AsAxis(x)->set_state(5); }, false, true},
      {"X from 5 to -7.25", [&] { MachTree::AsAxis(x)->set_state(-7.25); }, true, true},
      {"A to 30", [&] { MachTree::AsAxis(a)->set_state(30); }, false, true},
      {"A to 30 again", [&] { MachTree::AsAxis(a)->set_state(30); }, true, true},
      {"A to 30 plus an ulp", [&] { MachTree::AsAxis(a)->set_state(std::nextafter(30.0, 31.0)); }, false, true},
      {"X's direction turned",
       [&] { std::static_pointer_cast<MachTree::LinearAxisNode>(x)->direction = {0, 1, 0}; }, false, true},
      {"A's direction turned",
       [&] { std::static_pointer_cast<MachTree::RotaryAxisNode>(a)->direction = {0, 0, 1}; }, false, true},
      {"X back to 0", [&] { MachTree::AsAxis(x)->set_state(0); }, false, true},
      {"a datum set (the shape count)", [&] { std::static_pointer_cast<MachTree::DatumNode>(p)->set_datum(trMatrix{}); },
       false, true},
      {"A at infinity", [&] { MachTree::AsAxis(a)->set_state(inf); }, false, false},
      {"A too large to place", [&] { MachTree::AsAxis(a)->set_state(1e101); }, false, false},
      {"A at NaN", [&] { MachTree::AsAxis(a)->set_state(std::nan("")); }, false, false},
      {"A back to a number", [&] { MachTree::AsAxis(a)->set_state(-45); }, false, true},
  };
  auto before = key();
  for (const auto& st : steps) {
    SCOPED_TRACE(st.what);
    st.change();
    // A key that is not usable keeps nothing (its callers keep nothing for it), so only usable
    // ones are compared.
    const auto now = key();
    EXPECT_EQ(now.second, st.usable);
    if (st.usable) EXPECT_TRUE(now.first == key().first) << "a key equals another of the same tree";
    if (st.usable && before.second) EXPECT_EQ(now.first == before.first, st.same);
    before = now;
  }
  // A chain of more axes than the key has words for is not usable; one within it is.
  std::vector<NodePtr> owned;
  std::vector<const MachTree::Node*> chain;
  for (int i = 0; i < 300; ++i) {  // five words each
    owned.push_back(Lin(nullptr, "L", i, {1, 0, 0}, 0));
    chain.push_back(owned.back().get());
  }
  MachTree::TurnKey longKey, longKey2, shortKey, shortKey2;
  EXPECT_FALSE(longKey.AddChain(chain.data(), chain.size()));
  EXPECT_FALSE(longKey.Usable());
  longKey2.AddChain(chain.data(), chain.size());
  EXPECT_FALSE(longKey == longKey2);
  EXPECT_TRUE(shortKey.AddChain(chain.data(), 100));
  EXPECT_TRUE(shortKey2.AddChain(chain.data(), 100));
  EXPECT_TRUE(shortKey == shortKey2);
  MachTree::AsAxis(owned[99])->set_state(1);
  MachTree::TurnKey moved;
  EXPECT_TRUE(moved.AddChain(chain.data(), 100));
  EXPECT_FALSE(moved == shortKey);
}

TEST(InterpSets, StoredSetsAreEqualBySetNotByPlace) {
  // The same ends and the same used axis ids in any order; the ids after the first empty one
  // are not used.
  const NodeID t{NodeID::Tool, 1, 0}, w{NodeID::Part, 1, 0}, none = MachTree::kNoneID;
  const NodeID x{NodeID::Axis, 0, 0}, y{NodeID::Axis, 1, 0}, z{NodeID::Axis, 2, 0}, c{NodeID::Axis, 3, 0},
      b{NodeID::Axis, 4, 0}, a{NodeID::Axis, 4, 1};
  using Ids = std::array<NodeID, 7>;
  const struct {
    Ids a, b;
    bool equal;
  } cases[] = {
      {{t, w, x, y, z, c, b}, {t, w, x, y, z, c, b}, true},
      {{t, w, x, y, z, c, b}, {t, w, b, c, z, y, x}, true},
      {{t, w, x, y, z, c, b}, {t, w, x, y, z, c, a}, false},
      {{t, w, x, y, z, c, none}, {t, w, x, y, z, c, b}, false},
      {{t, w, x, y, z, none, none}, {t, w, z, x, y, none, none}, true},
      {{t, w, x, y, z, none, none}, {w, t, x, y, z, none, none}, false},
      {{t, w, x, y, z, none, none}, {t, t, x, y, z, none, none}, false},
      {{t, w, x, none, y, none, none}, {t, w, x, none, z, none, none}, true},
      {{t, w, x, none, y, none, none}, {t, w, x, none, y, none, none}, true},
      {{t, w, none, none, none, none, none}, {t, w, none, x, none, none, none}, true},
      {{t, w, x, y, none, none, none}, {t, w, x, z, none, none, none}, false},
      {{none, none, none, none, none, none, none}, {none, none, none, none, none, none, none}, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    InterpSetInfo ia, ib;
    for (int k = 0; k < 7; ++k) {
      ia.ids[k] = cases[i].a[size_t(k)];
      ib.ids[k] = cases[i].b[size_t(k)];
    }
    EXPECT_EQ(InterpSetIDsEqual(ia, ib), cases[i].equal);
    EXPECT_EQ(InterpSetIDsEqual(ib, ia), cases[i].equal);
  }
}

TEST(NodeTransforms, ShiftedChainsGiveTheProductsBits) {
  const double inf = std::numeric_limits<double>::infinity();
  // The rigs of the posing table, each asked in both directions and from an inner axis, with no
  // matrix known, with some known, and after an axis moved below a known one.
  const ShiftRigCase cases[] = {
      {"a plain three-axis mill", true},
      {"slanted linear axes", true, {0.6, 0.8, 0}, {-0.28, 0.96, 0.0}, {0.1, -0.2, 0.9746794344808963}},
      {"large offsets and a negative zero", true, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-0.0, 1e-300, -3.5e12},
       {1e15, -7e-3, 0.1}},
      {"finite shifts whose components sum beyond the largest double", true, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
       {1.5e308, 1.5e308, -0.0}, {-1.25e308, -1.75e308, 3}},
      {"a table turned to 30 degrees", false, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -150.25},
       {312.5, -47.125, 88.0625}, 0, 30.0},
      {"a tool datum turned about Z", false, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -150.25},
       {312.5, -47.125, 88.0625}, 15.0},
      // A placed axis's own value is never read (it is posed from 0): at a non-number it still
      // takes the sums, and reaches what the products reach.
      {"an axis at infinity", true, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -150.25}, {312.5, -47.125, 88.0625},
       0, -1, "X", 0, inf},
      {"an axis at NaN", true, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -150.25}, {312.5, -47.125, 88.0625}, 0, -1,
       "X", 0, std::nan("")},
  };
  auto same = [](const trMatrix& a, const trMatrix& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0 && a.cls == b.cls;
  };
  for (const ShiftRigCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (int state = 0; state < 3; ++state) {
      ShiftRig asked(c), products(c);
      for (ShiftRig* r : {&asked, &products}) {
        // Magnitudes far apart, so that sums taken in another order round otherwise.
        if (std::isfinite(c.xStart)) MachTree::AsAxis(r->x)->set_state(1e6 / 3);
        MachTree::AsAxis(r->y)->set_state(1 / 3.0);
        MachTree::AsAxis(r->z)->set_state(1e-7 / 3);
        if (state >= 1) r->tool->matrix();
        if (state == 2) MachTree::AsAxis(r->z)->set_state(7.7);  // below the known Y, above the tool
      }
      const std::pair<NodePtr ShiftRig::*, NodePtr ShiftRig::*> pairs[] = {
          {&ShiftRig::tool, &ShiftRig::part}, {&ShiftRig::part, &ShiftRig::tool}, {&ShiftRig::y, &ShiftRig::part},
          {&ShiftRig::tool, &ShiftRig::root}, {&ShiftRig::root, &ShiftRig::z}};
      for (const auto& [from, to] : pairs) {
        trMatrix got;
        MachTree::GetNodeTransform(*(asked.*from), *(asked.*to), got);
        trMatrix want = (products.*to)->GetInverseMatrix();
        ConcatMatrices(want, (products.*from)->matrix());
        EXPECT_TRUE(same(got, want)) << "state " << state << " " << got.m[0][3] << " " << want.m[0][3];
      }
    }
  }
}

TEST(NodeTransforms, ShiftedFramesApartByAboutTheToleranceAreClassedAsTheProductIs) {
  // Two datums that only shift, under the root and under a linear axis: the transform between
  // them is a translation whose components lie on either side of the classification's tolerance
  // (and one that overflows, and frames that are not finite). Its class and bits must be the
  // general product's.
  const double tol = kMatrixTolerance;
  const double above = std::nextafter(tol, 1.0), below = std::nextafter(tol, 0.0);
  const double big = std::numeric_limits<double>::max();
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  struct Case {
    const char* what;
    TPt3d from, to;
  };
  const Case cases[] = {
      {"the same place", {1, 2, 3}, {1, 2, 3}},
      {"both at the origin, one by negative zeros", {-0.0, -0.0, -0.0}, {0, 0, 0}},
      {"x apart by the tolerance", {tol, 0, 0}, {0, 0, 0}},
      {"x apart by just above it", {above, 0, 0}, {0, 0, 0}},
      {"y apart by just below it, the other way", {0, 0, 0}, {0, below, 0}},
      {"z apart by just above it, the other way", {0, 0, 0}, {0, 0, above}},
      {"every component at the tolerance", {tol, -tol, tol}, {0, 0, 0}},
      {"far apart", {312.5, -47.125, 88.0625}, {-0.5, 0, 1e-9}},
      {"a difference beyond the largest double", {big, 0, 0}, {-big, 0, 0}},
      {"a difference beyond it in z only", {0, 1, big}, {0, 1, -big}},
      // Frames that are not finite: only the general inverse and product tell their bits.
      {"one at infinity", {inf, 0, 0}, {1, 2, 3}},
      {"one at minus infinity in z", {0.5, 0, 0}, {1, 2, -inf}},
      {"one at NaN in y", {1, nan, 3}, {-4, 5, 6}},
      {"both at the same infinity", {0, inf, 0}, {0, inf, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const double axisAt : {0.0, 0.0625}) {
      SCOPED_TRACE(axisAt);
      auto build = [&](NodePtr& from, NodePtr& to) {
        auto root = std::make_shared<MachTree::Node>("root", "", NodeID{});
        auto x = std::make_shared<MachTree::LinearAxisNode>("X", "X", NodeID{1, 0, 0});
        x->direction = {1, 0, 0};
        trMatrix m;
        from = std::make_shared<MachTree::DatumNode>("from", "", NodeID{4, 1, 0}, TranslationMatrix(m, c.from));
        to = std::make_shared<MachTree::DatumNode>("to", "", NodeID{4, 2, 0}, TranslationMatrix(m, c.to));
        MachTree::AddChild(root, x);
        MachTree::AddChild(x, from);
        MachTree::AddChild(x, to);
        x->set_state(axisAt);
        return root;
      };
      NodePtr from, to, pFrom, pTo;
      const NodePtr keep = build(from, to), keepProducts = build(pFrom, pTo);
      for (const bool forward : {true, false}) {
        trMatrix got;
        MachTree::GetNodeTransform(forward ? *from : *to, forward ? *to : *from, got);
        trMatrix want = (forward ? pTo : pFrom)->GetInverseMatrix();
        ConcatMatrices(want, (forward ? pFrom : pTo)->matrix());
        EXPECT_EQ(got.cls, want.cls) << forward;
        EXPECT_EQ(std::memcmp(got.m, want.m, sizeof got.m), 0) << forward;
      }
    }
  }
}

namespace {
// Drops every cached matrix and shift of the tree, however the links were changed since.
struct DropEverything final : MachTree::NodeVisitor {
  void visit(const NodePtr& n) override { n->InvalidateSubtree(); }
};
}  // namespace

TEST(NodeTransforms, ADatumSetAnewIsReadAsItsNewDatumIs) {
  // The tool's datum on a mill set in turn to shifts that are finite, not finite in one
  // component, and turning, then finite again; a copy of the tree made at each step. After each,
  // the tool in the part's frame, read once before the step and again after, must carry the bits
  // of the products (every cache dropped) on the tree and on its copy.
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  trMatrix quarter;
  RotationMatrix(quarter, 1.0, 0.0);
  const struct {
    const char* what;
    TPt3d shift;
    bool turned;
  } steps[] = {
      {"finite", {0.5, -2.25, -99.125}, false},      {"infinite in x", {inf, -2.25, -99.125}, false},
      {"finite again", {1e-3, 2e5, -3.5}, false},    {"NaN in z", {0.5, 1, nan}, false},
      {"minus infinity in y", {0, -inf, 0}, false},  {"turned", {0.5, -2.25, -99.125}, true},
      {"finite, unturned", {-0.0, 1e-300, 7}, false}, {"infinite and turned", {inf, 0, 0}, true},
      {"finite at last", {312.5, -47.125, 88.0625}, false},
  };
  ShiftRigCase c{"a plain three-axis mill", true};
  ShiftRig asked(c), products(c);
  for (ShiftRig* r : {&asked, &products}) {
    MachTree::AsAxis(r->x)->set_state(1e6 / 3);
    MachTree::AsAxis(r->z)->set_state(1e-7 / 3);
  }
  auto same = [](const trMatrix& a, const trMatrix& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0 && a.cls == b.cls;
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    trMatrix before;
    MachTree::GetNodeTransform(*asked.tool, *asked.part, before);
    for (ShiftRig* r : {&asked, &products}) {
      trMatrix m;
      TranslationMatrix(m, step.shift);
      if (step.turned) ConcatMatrices(m, quarter);
      std::static_pointer_cast<MachTree::DatumNode>(r->tool)->set_datum(m);
    }
    const NodePtr copy = MachTree::CopyTree(asked.root);
    const NodePtr copyTool = MachTree::FindNodeByID(asked.tool->id(), copy);
    const NodePtr copyPart = MachTree::FindNodeByID(asked.part->id(), copy);
    DropEverything drop;
    MachTree::WalkTree(products.root, drop, MachTree::Down);
    MachTree::WalkTree(copy, drop, MachTree::Down);
    trMatrix want = products.part->GetInverseMatrix();
    ConcatMatrices(want, products.tool->matrix());
    for (int ask = 0; ask < 2; ++ask) {
      trMatrix got, fromCopy;
      MachTree::GetNodeTransform(*asked.tool, *asked.part, got);
      MachTree::GetNodeTransform(*copyTool, *copyPart, fromCopy);
      EXPECT_TRUE(same(got, want)) << ask << ": " << got.m[0][3] << " " << want.m[0][3];
      EXPECT_TRUE(same(fromCopy, want)) << ask << ": " << fromCopy.m[0][3] << " " << want.m[0][3];
    }
  }
}

TEST(NodeTransforms, AReadRefusedAtATurningFrameLeavesOnlyWhatHoldsAboveIt) {
  // A rotary axis off the origin between two linear ones: a read from below it is refused when it
  // stands away from 0, and may leave translations on the frames above it alone. Every frame is
  // asked in turn from the bottom up and from the top down, each order on its own rig (so that
  // each read finds what the ones before it left), at several angles: every answer must be the
  // products' of a rig with every cache dropped.
  struct Rig {
    NodePtr root = Root(), x, c, y, tool, part;
    Rig() {
      x = Lin(root, "X", 0, {1, 0, 0}, 0);
      c = Rot(x, "C", 3, {0, 0, 1}, 2);
      std::static_pointer_cast<MachTree::RotaryAxisNode>(c)->center = {12.5, -3.25, 0};
      y = Lin(c, "Y", 1, {0, 1, 0}, 1);
      trMatrix m;
      tool = std::make_shared<MachTree::DatumNode>("T", "", NodeID{NodeID::Tool, 1, 0},
                                                   TranslationMatrix(m, TPt3d{0.5, 1e-3, -150.25}));
      MachTree::AddChild(y, tool);
      part = std::make_shared<MachTree::DatumNode>("P", "", NodeID{NodeID::Part, 1, 0},
                                                   TranslationMatrix(m, TPt3d{312.5, -47.125, 88.0625}));
      MachTree::AddChild(root, part);
      MachTree::AsAxis(x)->set_state(1e6 / 3);
      MachTree::AsAxis(y)->set_state(1 / 3.0);
    }
  };
  const std::array<NodePtr Rig::*, 4> upward = {&Rig::tool, &Rig::y, &Rig::c, &Rig::x};
  const std::array<NodePtr Rig::*, 4> downward = {&Rig::x, &Rig::c, &Rig::y, &Rig::tool};
  auto same = [](const trMatrix& a, const trMatrix& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0 && a.cls == b.cls;
  };
  Rig up, down, products;
  for (const double angle : {30.0, 0.0, -0.0, 90.0, 0.0, 1e-300}) {
    SCOPED_TRACE(angle);
    for (Rig* r : {&up, &down, &products}) MachTree::AsAxis(r->c)->set_state(angle);
    for (const auto& [rig, order] : {std::pair{&up, upward}, std::pair{&down, downward}}) {
      for (NodePtr Rig::*n : order) {
        trMatrix got;
        MachTree::GetNodeTransform(*(rig->*n), *rig->part, got);
        DropEverything drop;
        MachTree::WalkTree(products.root, drop, MachTree::Down);
        trMatrix want = products.part->GetInverseMatrix();
        ConcatMatrices(want, (products.*n)->matrix());
        EXPECT_TRUE(same(got, want)) << (rig == &up ? "up " : "down ") << (rig->*n)->name();
      }
    }
  }
}

TEST(NodeTransforms, TranslationsLeftOnTheNodesFollowEveryChangeOfTheTree) {
  // One rig is only asked: the translations each read leaves stay on its nodes. After each
  // change, made to both rigs alike, every transform is asked twice and the machine posed. Where
  // the change leaves no stale matrix, the bits must be those of the products on the other rig
  // with every cache dropped; where it does, those of a copy of the asked rig (the same matrices
  // known, no translation left: the look-up without them). A copy changes the shape count, which
  // drops the translations left, so it is made only then: the other steps start from those the
  // step before left.
  ShiftRigCase c{"a mill with its part on a C table at 0", true, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                 {0, 0, -150.25}, {312.5, -47.125, 88.0625}, 0, 0.0};
  ShiftRig asked(c), products(c);
  NodePtr table[2] = {asked.part->parent(), products.part->parent()};
  const NodeID inserted{NodeID::Custom, 50, 0};
  const double inf = std::numeric_limits<double>::infinity();
  trMatrix quarter;
  RotationMatrix(quarter, 1.0, 0.0);
  const struct {
    const char* what;
    bool fresh;  // no matrix left stale: the products of the dropped rig apply
    std::function<void(ShiftRig&, NodePtr&)> change;
  } steps[] = {
      {"nothing moved yet", true, [](ShiftRig&, NodePtr&) {}},
      {"X moved", true, [](ShiftRig& r, NodePtr&) { MachTree::AsAxis(r.x)->set_state(1e6 / 3); }},
      {"Z moved below a known Y", true, [](ShiftRig& r, NodePtr&) { MachTree::AsAxis(r.z)->set_state(1e-7 / 3); }},
      {"Z set to the value it has", true, [](ShiftRig& r, NodePtr&) { MachTree::AsAxis(r.z)->set_state(Val(r.z)); }},
      {"Y moved", true, [](ShiftRig& r, NodePtr&) { MachTree::AsAxis(r.y)->set_state(1 / 3.0); }},
      {"the tool's datum set", true,
       [](ShiftRig& r, NodePtr&) {
         trMatrix m;
         std::static_pointer_cast<MachTree::DatumNode>(r.tool)->set_datum(TranslationMatrix(m, {0.5, -2.25, -99.125}));
       }},
      // A link changed leaves the moved node's caches as they were: only the shape count tells.
      {"the part, known by its translation alone, hung below Y, nothing dropped", false,
       [](ShiftRig& r, NodePtr&) {
         r.part->InvalidateSubtree();
         trMatrix m;
         MachTree::GetNodeTransform(*r.part, *r.root, m);
         MachTree::AddChild(r.y, r.part);
       }},
      {"the part's caches dropped", true, [](ShiftRig& r, NodePtr&) { r.part->InvalidateSubtree(); }},
      {"the part hung back on the table, nothing dropped", false,
       [](ShiftRig& r, NodePtr& t) { MachTree::AddChild(t, r.part); }},
      {"the part's caches dropped again", true, [](ShiftRig& r, NodePtr&) { r.part->InvalidateSubtree(); }},
      {"the table turned", true, [](ShiftRig&, NodePtr& t) { MachTree::AsAxis(t)->set_state(30); }},
      {"the table back at 0", true, [](ShiftRig&, NodePtr& t) { MachTree::AsAxis(t)->set_state(0); }},
      {"a datum put between Z and the tool", false,
       [&](ShiftRig& r, NodePtr&) {
         trMatrix m;
         auto d = std::make_shared<MachTree::DatumNode>("D", "", inserted, TranslationMatrix(m, {1e-3, 2e5, -3.5}));
         MachTree::AddChild(r.z, d);
         MachTree::AddChild(d, r.tool);
       }},
      {"Z moved over the datum", true, [](ShiftRig& r, NodePtr&) { MachTree::AsAxis(r.z)->set_state(-4.125); }},
      {"the datum spliced out", false,
       [&](ShiftRig& r, NodePtr&) { MachTree::SpliceOutNode(MachTree::FindNodeByID(inserted, r.root)); }},
      {"the tool's caches dropped", true, [](ShiftRig& r, NodePtr&) { r.tool->InvalidateSubtree(); }},
      {"Y's direction turned", true,
       [&](ShiftRig& r, NodePtr&) { std::static_pointer_cast<MachTree::LinearAxisNode>(r.y)->transform(quarter); }},
      {"Y's direction set, its subtree dropped", true,
       [](ShiftRig& r, NodePtr&) {
         std::static_pointer_cast<MachTree::LinearAxisNode>(r.y)->direction = {0.6, 0.8, 0};
         r.y->InvalidateSubtree();
       }},
      {"X at infinity", true, [&](ShiftRig& r, NodePtr&) { MachTree::AsAxis(r.x)->set_state(inf); }},
      {"X back", true, [](ShiftRig& r, NodePtr&) { MachTree::AsAxis(r.x)->set_state(2.5); }},
      {"the tool taken off and mounted again", false,
       [](ShiftRig& r, NodePtr&) {
         MachTree::DetachNode(r.tool);
         MachTree::AddChild(r.z, r.tool);
       }},
      {"the tool's id changed", false, [](ShiftRig& r, NodePtr&) { r.tool->set_id(NodeID{NodeID::Tool, 2, 0}); }},
      {"X moved after the tool's matrix was formed", true,
       [](ShiftRig& r, NodePtr&) {
         r.tool->matrix();
         MachTree::AsAxis(r.x)->set_state(-7.75);
       }},
  };
  const std::pair<NodePtr ShiftRig::*, NodePtr ShiftRig::*> pairs[] = {
      {&ShiftRig::tool, &ShiftRig::part}, {&ShiftRig::part, &ShiftRig::tool}, {&ShiftRig::y, &ShiftRig::part},
      {&ShiftRig::tool, &ShiftRig::root}, {&ShiftRig::root, &ShiftRig::z},    {&ShiftRig::z, &ShiftRig::tool}};
  auto same = [](const trMatrix& a, const trMatrix& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0 && a.cls == b.cls;
  };
  auto text = [](const trMatrix& m) {
    return std::to_string(m.m[0][3]) + " " + std::to_string(m.m[1][3]) + " " + std::to_string(m.m[2][3]);
  };
  // The copy's node of the same id (the asked rig's nodes keep their ids but for the tool's).
  auto inCopy = [](const NodePtr& copy, const NodePtr& n) { return MachTree::FindNodeByID(n->id(), copy); };
  int round = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(asked, table[0]);
    step.change(products, table[1]);
    trMatrix got[std::size(pairs)][2];
    for (size_t i = 0; i < std::size(pairs); ++i) {
      for (int ask = 0; ask < 2; ++ask)
        MachTree::GetNodeTransform(*(asked.*pairs[i].first), *(asked.*pairs[i].second), got[i][ask]);
    }
    const NodePtr copy = step.fresh ? nullptr : MachTree::CopyTree(asked.root);
    for (size_t i = 0; i < std::size(pairs); ++i) {
      const auto& [from, to] = pairs[i];
      trMatrix want;
      if (copy) {
        MachTree::GetNodeTransform(*inCopy(copy, asked.*from), *inCopy(copy, asked.*to), want);
      } else {
        DropEverything drop;
        MachTree::WalkTree(products.root, drop, MachTree::Down);
        want = (products.*to)->GetInverseMatrix();
        ConcatMatrices(want, (products.*from)->matrix());
      }
      for (int ask = 0; ask < 2; ++ask)
        EXPECT_TRUE(same(got[i][ask], want)) << i << " ask " << ask << ": " << text(got[i][ask]) << " against "
                                             << text(want);
    }
    // A posing reads the chains as they are left; the copy's posing reads them afresh.
    ++round;
    const TPt3d target{0.1 * round, -12.345678901234 / round, 1e6 / (3 * round)};
    if (!PositionInterpLinearAxesByShifts(*asked.tool, *asked.part, asked.set, 0, 0, target))
      PositionInterpLinearAxesByMatrices(asked.tool, asked.part, asked.set, 0, 0, target);
    if (copy) {
      InterpSet copySet = asked.set;
      for (auto& slot : copySet.linear)
        if (slot.node) slot.node = MachTree::AsAxis(inCopy(copy, slot.node));
      const NodePtr copyTool = inCopy(copy, asked.tool), copyPart = inCopy(copy, asked.part);
      if (!PositionInterpLinearAxesByShifts(*copyTool, *copyPart, copySet, 0, 0, target))
        PositionInterpLinearAxesByMatrices(copyTool, copyPart, copySet, 0, 0, target);
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(std::bit_cast<uint64_t>(asked.set.linear[k].node->state()),
                  std::bit_cast<uint64_t>(copySet.linear[k].node->state()));
    } else {
      DropEverything drop;
      MachTree::WalkTree(products.root, drop, MachTree::Down);
      PositionInterpLinearAxesByMatrices(products.tool, products.part, products.set, 0, 0, target);
      EXPECT_EQ(asked.bits(), products.bits());
    }
    // The rigs go on from the asked one's axes.
    for (int k = 0; k < 3; ++k) products.set.linear[k].node->set_state(asked.set.linear[k].node->state());
  }
}
