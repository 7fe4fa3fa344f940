#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/wp_rot_axes.h"

using namespace wp_test;

namespace {

const ResType kAxis = FourCC("aXis");
const ResType kNohd = FourCC("Nohd");

// A generic machine: X carries Y carries the rotary table A101 with work piece 1; work piece 2
// sits on Y; turret group 1 hangs on Z. Flow 1's axis set and a park location list the axes.
CMachDef Generic() {
  CMachDef d;
  SetMachText(d.machine_name, "generic");
  d.generic = 1;
  d.rot_limits = 1;
  d.set_flows(2);
  d.add_axis(Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(Axis("Y", "X", CAxisDef::kLinear, 1, {0, 1, 0}));
  CAxisDef a = Axis("A101", "Y", CAxisDef::kRotary, 0, {1, 0, 0});
  a.set_pos({0, 0, 0.0254});
  a.set_limits(true, -30, 110);
  d.add_axis(a);
  d.add_component(WP(1, "A101"));
  d.add_component(WP(2, "Y"));
  d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_component(TG(1, "Z"));
  CFlowAxisSet s(FlowAxisSetID{"XYZA", 1});
  for (const char* n : {"X", "Y", "Z", "A101"}) s.add_axis(n);
  d.add_axis_set(s);
  CFlowAxisSet other(FlowAxisSetID{"XZ", 2});
  other.add_axis("X");
  d.add_axis_set(other);
  CParkLoc park(ParkLocID{"Home", FlowAxisSetID{"XYZA", 1}});
  park.set_axis("X", CAxisParkInfo{1, 0.1, 0, 0});
  park.set_axis("A101", CAxisParkInfo{5, 0, 0, 0});
  d.add_park_loc(park);
  return d;
}

std::vector<std::string> AxisSetNames(const char* name, int flow) {
  CFlowAxisSet s;
  std::vector<std::string> out;
  if (the_machine_def.find_axis_set(FlowAxisSetID{name, flow}, &s) < 0) return out;
  for (int i = 0; i < s.n_axes(); ++i) out.push_back(s.axis(i).str());
  return out;
}

std::string ParentOf(const char* name) {
  const int i = FindMachNode(the_machine_def, name);
  return i < 0 ? std::string("<none>") : the_machine_def.node(i)->parent().str();
}

const CAxisDef* AxisNamed(const char* name) {
  return dynamic_cast<const CAxisDef*>(the_machine_def.node(FindMachNode(the_machine_def, name)));
}

class GenericWPAxes : public MachineTablesTest {};

}  // namespace

TEST(WPAxisNames, LetterAndComponentNumber) {
  EXPECT_EQ(MakeAxisName(CAxisDef::kRotary, 0, CComponentDef::kWorkPiece, 1), "A101");
  EXPECT_EQ(MakeAxisName(CAxisDef::kRotary, 2, CComponentDef::kWorkPiece, 12), "C112");
  EXPECT_EQ(MakeAxisName(CAxisDef::kLinear, 1, CComponentDef::kTurretGroup, 3), "Y3");
  EXPECT_EQ(MakeAxisName(CAxisDef::kRotary, 3, CComponentDef::kWorkPiece, 1), "");
}

TEST_F(GenericWPAxes, AxisMatchFindsTheNearestMatchAndTheNodeBelowIt) {
  Use(Generic());
  const int a101 = FindMachNode(the_machine_def, "A101");
  const int y = FindMachNode(the_machine_def, "Y");
  const int x = FindMachNode(the_machine_def, "X");
  struct Case {
    const char* start;
    int type, index;
    bool ok;
    int found, below;
  };
  const Case cases[] = {
      {"WorkPiece 1", CAxisDef::kRotary, 0, true, a101, FindMachNode(the_machine_def, "WorkPiece 1")},
      {"A101", CAxisDef::kRotary, 0, true, a101, -1},  // the start itself
      {"WorkPiece 1", CAxisDef::kLinear, 0, true, x, y},
      {"WorkPiece 1", CAxisDef::kRotary, 2, false, -1, x},  // none: the last node visited
      {"nowhere", CAxisDef::kRotary, 0, false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + std::to_string(c.type) + std::to_string(c.index));
    int found = 7, below = 7;
    EXPECT_EQ(AxisMatch(c.type, c.index).find(c.start, found, below), c.ok);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(below, c.below);
  }
  // A parent cycle made in memory ends the walk.
  the_machine_def.node(x)->set_parent("A101");
  int found = 0, below = 0;
  EXPECT_FALSE(AxisMatch(CAxisDef::kRotary, 2).find("WorkPiece 1", found, below));
  EXPECT_EQ(found, -1);
  EXPECT_FALSE(CheckGenericWPChain());
}

TEST_F(GenericWPAxes, ChainAboveWorkPieceOneMustBeRotariesThenLinearsToTheTop) {
  struct Case {
    const char* what;
    CMachDef def;
    bool ok;
  };
  std::vector<Case> cases;
  cases.push_back({"rotary then linear", Generic(), true});
  {
    CMachDef d = Generic();
    d.generic = 0;
    cases.push_back({"not generic", d, false});
  }
  {
    CMachDef d = Generic();  // work piece 1 -> Y -> A101 -> X
    d.node(FindMachNode(d, "WorkPiece 1"))->set_parent("Y");
    d.node(FindMachNode(d, "A101"))->set_parent("X");
    d.node(FindMachNode(d, "Y"))->set_parent("A101");
    cases.push_back({"linear below rotary", d, false});
  }
  {
    CMachDef d = Generic();
    d.add_axis(Axis("A2", "Y", CAxisDef::kRotary, 0, {1, 0, 0}));
    d.node(FindMachNode(d, "A101"))->set_parent("A2");
    cases.push_back({"repeated rotary index", d, false});
  }
  {
    CMachDef d = Generic();
    d.add_component(WP(5, "Y"));
    d.node(FindMachNode(d, "A101"))->set_parent("WorkPiece 5");
    cases.push_back({"component in the chain", d, false});
  }
  {
    CMachDef d = Generic();
    d.add_axis(Axis("X2", "", CAxisDef::kLinear, 0, {1, 0, 0}));
    d.node(FindMachNode(d, "X"))->set_parent("X2");
    cases.push_back({"repeated linear index", d, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use(c.def);
    EXPECT_EQ(CheckGenericWPChain(), c.ok);
  }
}

TEST_F(GenericWPAxes, SettingWorkPieceTwoChangesOnlyTheTable) {
  Use(Generic());
  const CMachDef before = the_machine_def;
  ASSERT_TRUE(SetWPRotAxisDir(2, 1, {0, 0.6, 0.8}));
  TPt3d dir;
  ASSERT_TRUE(GetWPRotAxisDir(2, 1, dir));
  EXPECT_NEAR(dir.y, 0.6, 1e-12);
  ASSERT_TRUE(SetWPRotAxisPos(2, 0, {1, 2, 3}));
  TPt3d p;
  ASSERT_TRUE(GetWPRotAxisPos(2, 0, p));
  EXPECT_NEAR(p.y, 2, 1e-12);
  EXPECT_TRUE(the_machine_def == before);
}

TEST_F(GenericWPAxes, SettingWorkPieceOneRecreatesItsAxisNodes) {
  Use(Generic());
  SetWPPartOffsetVec(1, {0, 0, 1});
  ASSERT_TRUE(SetWPRotAxisDir(1, 0, {0, 1, 0}));
  ASSERT_TRUE(SetWPRotAxisPos(1, 0, {2, 0, 0}));  // part coordinates: the offset is added
  const CAxisDef* a = AxisNamed("A101");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(ParentOf("WorkPiece 1"), "A101");  // a chain of one axis keeps its axis
  EXPECT_EQ(ParentOf("A101"), "Y");
  EXPECT_NEAR(a->get_axis_vec().y, 1, 1e-12);
  EXPECT_NEAR(a->get_pos().x, 2 * 0.0254, 1e-12);
  EXPECT_NEAR(a->get_pos().z, 0.0254, 1e-12);
  EXPECT_TRUE(a->get_limited());
  EXPECT_EQ(a->get_max_limit(), 110);

  // A new chain C (nearest) then A: both are created, the head directly above the work piece.
  ASSERT_TRUE(SetWPRotAxes(1, 2, 0, -1, false));
  EXPECT_EQ(ParentOf("WorkPiece 1"), "C101");
  EXPECT_EQ(ParentOf("C101"), "A101");
  EXPECT_EQ(ParentOf("A101"), "Y");
  // The C axis took the limits of the first chain position, A lost them.
  ASSERT_NE(AxisNamed("C101"), nullptr);
  EXPECT_TRUE(AxisNamed("C101")->get_limited());
  EXPECT_FALSE(AxisNamed("A101")->get_limited());
  // The table follows the moved nodes: work piece 2 and turret group 1 are still found.
  EXPECT_TRUE(WPExists(2));
  EXPECT_TRUE(TGExists(1));
  EXPECT_EQ(GetWPDef(1), the_machine_def.node(FindMachNode(the_machine_def, "WorkPiece 1")));
  int32_t first = 0, second = 0;
  ASSERT_TRUE(GetWPRotAxes(1, &first, &second, nullptr, false));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0);
  // Flow 1's sets list the work piece's axes then the turret group's; flow 2's are untouched.
  EXPECT_EQ(AxisSetNames("XYZA", 1), (std::vector<std::string>{"C101", "A101", "Y", "X", "Z"}));
  EXPECT_EQ(AxisSetNames("XZ", 2), (std::vector<std::string>{"X"}));
  // The park location that parked A at rotary home parks both rotary axes there.
  CParkLoc park;
  ASSERT_GE(the_machine_def.find_park_loc(ParkLocID{"Home", FlowAxisSetID{"XYZA", 1}}, &park), 0);
  ASSERT_EQ(park.n_axes(), 3);
  EXPECT_EQ(park.axis_name(0).str(), "X");
  EXPECT_TRUE(park.axis_info(0) == (CAxisParkInfo{1, 0.1, 0, 0}));
  EXPECT_TRUE(park.axis_info(park.find_axis("C101")) == (CAxisParkInfo{5, 0, 1, 1}));
  EXPECT_TRUE(park.axis_info(park.find_axis("A101")) == (CAxisParkInfo{5, 0, 1, 1}));

  // Back to a chain of one: the other node goes.
  ASSERT_TRUE(SetWPRotAxes(1, 0, -1, -1, false));
  EXPECT_LT(FindMachNode(the_machine_def, "C101"), 0);
  EXPECT_EQ(ParentOf("WorkPiece 1"), "A101");
  EXPECT_TRUE(AxisNamed("A101")->get_limited());
}

TEST_F(GenericWPAxes, ChildrenOfARemovedAxisMoveToItsParent) {
  CMachDef d = Generic();
  d.add_component(WP(3, "A101"));  // a second work piece on the rotary table
  Use(d);
  ASSERT_TRUE(SetWPRotAxes(1, 1, -1, -1, false));
  EXPECT_LT(FindMachNode(the_machine_def, "A101"), 0);
  EXPECT_EQ(ParentOf("WorkPiece 1"), "B101");
  EXPECT_EQ(ParentOf("WorkPiece 3"), "Y");
  // The definition stays readable.
  std::string text;
  ASSERT_TRUE(the_machine_def.write_to_buffer(text)) << the_machine_def.last_error();
  CMachDef back;
  EXPECT_TRUE(back.read_from_buffer(text.data(), text.size())) << back.last_error();
}

TEST_F(GenericWPAxes, ReorderWithKeepCountNeedsTheSameCount) {
  Use(Generic());
  const WPRotAxes before = GetWPRecord(1)->rotAxes;
  // A chain of one axis and a list of two is refused, and nothing changes.
  EXPECT_FALSE(SetWPRotAxes(1, 2, 0, -1, true));
  EXPECT_EQ(std::memcmp(&before, &GetWPRecord(1)->rotAxes, sizeof before), 0);
  EXPECT_NE(FindMachNode(the_machine_def, "A101"), -1);
  // The same count swaps the axis and keeps the position's limits.
  ASSERT_TRUE(SetWPRotAxes(1, 1, -1, -1, true));
  EXPECT_EQ(ParentOf("WorkPiece 1"), "B101");
  bool limited = false;
  double limits[2] = {};
  ASSERT_TRUE(GetWPRotAxisLimits(1, 1, &limited, limits));
  EXPECT_TRUE(limited);
  EXPECT_EQ(limits[0], -30);

  WPRotAxes block = before;
  const int32_t repeated[2] = {0, 0};
  EXPECT_FALSE(ReorderWPRotAxes(block, 2, repeated, false));
  const int32_t three[3] = {0, 1, 2};
  WPRotAxes three0 = before;
  EXPECT_TRUE(ReorderWPRotAxes(three0, 3, three, false));
  three0 = before;
  EXPECT_FALSE(ReorderWPRotAxes(three0, 3, three, true));  // keepCount allows at most two
}

TEST_F(GenericWPAxes, SettersNeedAGenericMachineAndAnExistingWorkPiece) {
  CMachDef d = Generic();
  d.generic = 0;
  Use(d);
  const CMachDef before = the_machine_def;
  EXPECT_FALSE(SetWPRotAxisDir(1, 0, {0, 1, 0}));
  EXPECT_FALSE(SetWPRotAxisPos(1, 0, {1, 0, 0}));
  EXPECT_FALSE(SetWPRotAxes(1, 2, -1, -1, false));
  EXPECT_FALSE(CompleteWPRotAxes(1));
  EXPECT_FALSE(ApplyWPRotAxes(nullptr));
  // Limits need only the limits switch; off a generic machine the definition is not touched.
  const bool on = true;
  const double lim[2] = {-5, 5};
  EXPECT_TRUE(SetWPRotAxisLimits(1, 0, &on, lim));
  EXPECT_TRUE(the_machine_def == before);
  d.rot_limits = 0;
  d.generic = 1;
  Use(d);
  EXPECT_FALSE(SetWPRotAxisLimits(1, 0, &on, lim));
  EXPECT_FALSE(SetWPRotAxisDir(9, 0, {0, 1, 0}));
  EXPECT_FALSE(SetWPRotAxisDir(1, 3, {0, 1, 0}));
  EXPECT_FALSE(SetWPRotAxisDir(1, -1, {0, 1, 0}));
  EXPECT_TRUE(CompleteWPRotAxes(2));
}

TEST_F(GenericWPAxes, FlowSetsWithoutTurretGroupOneHoldTheWorkPieceAxes) {
  CMachDef d = Generic();
  d.delete_node(FindMachNode(d, "TurretGroup 1"));
  Use(d);
  ASSERT_TRUE(ApplyWPRotAxes(nullptr));
  EXPECT_EQ(AxisSetNames("XYZA", 1), (std::vector<std::string>{"A101", "Y", "X"}));
}

namespace {

WPRotAxes OneAxisBlock(int index, TPt3d point) {
  WPRotAxes b{};
  for (int i = 0; i < 3; ++i) {
    b.rec[i].next = -1;
    b.rec[i].dir[i] = 1;
  }
  b.rec[index].inUse = 1;
  b.rec[index].point[0] = point.x;
  b.rec[index].point[1] = point.y;
  b.rec[index].point[2] = point.z;
  return b;
}

}  // namespace

TEST_F(GenericWPAxes, PartAxesAreWrittenIntoTheDefinitionWhenTheTableIsBuilt) {
  OpenPart();
  uint8_t bytes[kRotAxesBytes];
  EncodeRotAxes(OneAxisBlock(1, {0, 0, 2}), bytes);
  PutDocRes(kAxis, 1, bytes, sizeof bytes);
  Use(Generic());
  EXPECT_LT(FindMachNode(the_machine_def, "A101"), 0);
  ASSERT_NE(AxisNamed("B101"), nullptr);
  EXPECT_EQ(ParentOf("WorkPiece 1"), "B101");
  EXPECT_NEAR(AxisNamed("B101")->get_pos().z, 2 * 0.0254, 1e-12);
  EXPECT_TRUE(WPHasRotAxis(1, 1));  // the table mirrors the changed definition

  // A block whose axis count differs from the definition's is not taken.
  WPRotAxes two = OneAxisBlock(1, {});
  two.rec[1].next = 2;
  two.rec[2].inUse = 1;
  EncodeRotAxes(two, bytes);
  PutDocRes(kAxis, 1, bytes, sizeof bytes);
  Use(Generic());
  EXPECT_EQ(ParentOf("WorkPiece 1"), "A101");
  EXPECT_LT(FindMachNode(the_machine_def, "C101"), 0);
}

TEST_F(GenericWPAxes, OldPartsGiveThePointsFromNohdWhenItIsLongEnough) {
  struct Case {
    size_t size;
    double z;  // A101's point z afterwards, metres
  };
  for (const Case& c : {Case{58, 3 * 0.0254}, Case{57, 0.0254}, Case{200, 3 * 0.0254}}) {
    SCOPED_TRACE(c.size);
    ClosePart();
    OpenPart(("old" + std::to_string(c.size) + ".kvx").c_str());
    std::vector<uint8_t> nohd(c.size, 0);
    const double first[3] = {0, 0, 3}, second[3] = {9, 9, 9};
    if (c.size >= 34) std::memcpy(nohd.data() + 10, first, sizeof first);
    if (c.size >= 58) std::memcpy(nohd.data() + 34, second, sizeof second);
    PutDocRes(kNohd, 0, nohd.data(), nohd.size());
    Use(Generic());
    ASSERT_NE(AxisNamed("A101"), nullptr);
    EXPECT_NEAR(AxisNamed("A101")->get_pos().z, c.z, 1e-12);
    EXPECT_EQ(ParentOf("WorkPiece 1"), "A101");
  }
}
