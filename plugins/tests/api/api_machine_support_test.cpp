// The machine services of the plug-in interface: tool offsets on the tool node, matrices without
// their translation, rotations about an axis, the vector to a tool's turret group, the axes of a
// program iterator as plug-ins list them, the incidental rules split in two, and the screen view
// matrix.
#include "plugins/api/api_machine_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "display/geowindow/freehand_drag.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "machine/progitr/prog_itr.h"
#include "machine/progitr/system_axes.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tree/mach_rot_setup.h"
#include "machine/tree/tree_tools.h"
#include "tools/frames/tool_cs_cache.h"
#include "solids/tests/bi/bi_fixture.h"

using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

// Compares by absolute difference, so the tolerance does not grow with the values; callers pass
// 1e-9 where adding an offset costs digits. A NaN on either side fails, since the comparison is
// then false.
bool Near(double a, double b, double tol = 1e-12) { return std::fabs(a - b) <= tol; }

// ---- Translation, rotation ------------------------------------------------------------------

TEST(ApiMatrices, RemovingTheTranslationKeepsTheOtherClassBits) {
  trMatrix m;
  // The last two arguments are sine and cosine, so 1 and 0 make a quarter turn about Z.
  RotationMatrix(m, TPt3d{0, 0, 1}, 1, 0);
  m.m[0][3] = 4;
  m.m[1][3] = 5;
  m.m[2][3] = 6;
  // The translation was written straight into the entries, so the class bits must be worked out
  // again before they show it.
  ClassifyMatrix(m);
  const int16_t cls = m.cls;
  ASSERT_TRUE(cls & kMatTranslate);
  const trMatrix before = m;
  RemoveTranslation(m);
  // Only the translation bit may go. The cast brings the result, widened to int by the operators,
  // back to the type of cls.
  EXPECT_EQ(m.cls, int16_t(cls & ~kMatTranslate));
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(m.m[r][3], 0) << r;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m.m[r][c], before.m[r][c]);
  }
  // The classification decides: a matrix not marked as translating is left alone.
  trMatrix unmarked;
  // The entry and the class disagree on purpose: there is a 7 in the translation column but no bit
  // for it, so the function must go by the bit.
  unmarked.m[0][3] = 7;
  unmarked.cls = kMatOrient;
  RemoveTranslation(unmarked);
  EXPECT_EQ(unmarked.m[0][3], 7);
  EXPECT_EQ(unmarked.cls, kMatOrient);
}

// Rodrigues' rotation of v about the unit axis k by a radians.
TPt3d Rodrigues(TPt3d v, TPt3d k, double a) {
  // The axis is brought to unit length here, so callers may pass {1, 1, 1} or {0, 2, 0} as they
  // are. A zero axis would divide by zero.
  const double n = std::sqrt(k.x * k.x + k.y * k.y + k.z * k.z);
  k = TPt3d{k.x / n, k.y / n, k.z / n};
  // d is the part of v along the axis, and x below is the cross product of axis and v. The result
  // is v cos a + x sin a + k d (1 - cos a). For v along X turned 90 degrees about Z only x sin a
  // is left, which points along Y.
  const double c = std::cos(a), s = std::sin(a), d = k.x * v.x + k.y * v.y + k.z * v.z;
  const TPt3d x{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
  return TPt3d{v.x * c + x.x * s + k.x * d * (1 - c), v.y * c + x.y * s + k.y * d * (1 - c),
               v.z * c + x.z * s + k.z * d * (1 - c)};
}

// Checks the matrices against a formula that uses no matrix, so an error in the matrix code cannot
// cancel itself out.
TEST(ApiMatrices, RotationsAboutAnAxisByDegrees) {
  struct Case {
    TPt3d axis;
    double degrees;
    // The centre of the turn, used by the second half of the loop only. The axes {1, 1, 1} and {0,
    // 2, 0} are not of unit length, which shows that the length does not matter.
    TPt3d point;
  } cases[] = {
      {{0, 0, 1}, 90, {0, 0, 0}},
      {{1, 0, 0}, 30, {1, 2, 3}},
      {{1, 1, 1}, -120, {-2, 0.5, 4}},
      {{0, 2, 0}, 180, {0, 0, 5}},
  };
  // This point lies on none of the axes, whether through the origin or through the centres of the
  // cases, so each turn has to move it.
  const TPt3d q{0.7, -1.3, 2.2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    const double a = c.degrees * M_PI / 180.0;
    trMatrix m;
    RotationAboutAxis(c.axis, c.degrees, m);
    // TransformPos changes the point in place, so each check starts from a fresh copy.
    TPt3d p = q;
    TransformPos(p, m);
    const TPt3d e = Rodrigues(q, c.axis, a);
    EXPECT_TRUE(Near(p.x, e.x) && Near(p.y, e.y) && Near(p.z, e.z));

    // Through a point: the point stays, the rest turns about the axis through it.
    RotationAboutAxisThrough(c.axis, c.degrees, c.point, m);
    TPt3d fixed = c.point;
    TransformPos(fixed, m);
    EXPECT_TRUE(Near(fixed.x, c.point.x, 1e-9) && Near(fixed.y, c.point.y, 1e-9) &&
                Near(fixed.z, c.point.z, 1e-9));
    TPt3d r = q;
    TransformPos(r, m);
    // The expected point is found by shifting the centre to the origin, turning, and shifting
    // back.
    const TPt3d rel = Rodrigues(TPt3d{q.x - c.point.x, q.y - c.point.y, q.z - c.point.z}, c.axis, a);
    EXPECT_TRUE(Near(r.x, rel.x + c.point.x, 1e-9) && Near(r.y, rel.y + c.point.y, 1e-9) &&
                Near(r.z, rel.z + c.point.z, 1e-9));
  }
}

// ---- Tool offsets ---------------------------------------------------------------------------

TEST(ApiToolOffsets, OffsetsWithinTheCoincidenceToleranceLeaveTheNode) {
  trMatrix datum;
  // The datum carries a rotation as well, so the loop can show that an offset changes the last
  // column only.
  RotationMatrix(datum, TPt3d{1, 0, 0}, 1, 0);
  datum.m[0][3] = 1;
  datum.m[1][3] = 2;
  datum.m[2][3] = 3;
  ClassifyMatrix(datum);
  struct Case {
    TPt3d offset;
    // The tolerance applies to each component and not to the length. {-1e-5, 1.4e-5, -1.48e-5} is
    // about 2.3e-5 long and still counts as zero because each part is below 1.5e-5, while 1.5e-5
    // in Z alone already moves the node.
    bool moves;
  } cases[] = {
      {{1e-6, 0, 0}, false},
      {{0, 0, 0}, false},
      {{-1e-5, 1.4e-5, -1.48e-5}, false},
      {{0, 0, 1.5e-5}, true},
      {{2e-5, 0, 0}, true},
      {{-3, 0.5, 10}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.offset.x << " " << c.offset.y << " " << c.offset.z);
    // A new node for each case keeps the offset of one from showing up in the next.
    auto node = std::make_shared<MachTree::DatumNode>("T", "", NodeID{NodeID::Tool, 1, 0}, datum);
    EXPECT_EQ(ApplyToolNodeOffset(node, c.offset), c.moves);
    const trMatrix& d = node->datum();
    // An offset replaces the datum's translation and is not added to it: {-3, 0.5, 10} gives just
    // that, not {-2, 2.5, 13}. An offset within the tolerance leaves {1, 2, 3}.
    const TPt3d t = c.moves ? c.offset : TPt3d{1, 2, 3};
    EXPECT_EQ(d.m[0][3], t.x);
    EXPECT_EQ(d.m[1][3], t.y);
    EXPECT_EQ(d.m[2][3], t.z);
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(d.m[r][k], datum.m[r][k]);
  }
  // A node placed by axis values has no datum to move.
  auto axis = std::make_shared<MachTree::LinearAxisNode>("X", "", NodeID{NodeID::Axis, 0, 0});
  EXPECT_FALSE(ApplyToolNodeOffset(axis, TPt3d{1, 0, 0}));
  // A null node is refused with false, so callers may pass on the result of a failed search.
  EXPECT_FALSE(ApplyToolNodeOffset(nullptr, TPt3d{1, 0, 0}));
}

// X, Y, Z carry turret group 1 with two positions; work piece 1 stands on the base.
CMachDef ThreeAxisMill() {
  using wp_test::Axis;
  CMachDef d;
  // The second argument names the parent. The chain runs from the base through X, Y and Z to the
  // turret group, while the work piece hangs on the base and does not move with the axes.
  d.add_axis(Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(Axis("Y", "X", CAxisDef::kLinear, 1, {0, 1, 0}));
  d.add_axis(Axis("Z", "Y", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_component(wp_test::TG(1, "Z", 2));
  d.add_component(wp_test::WP(1, ""));
  return d;
}

class ApiToolNodes : public wp_test::MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    Use(ThreeAxisMill());
    MakeMillTool(5, 1, 1);
  }
  void TearDown() override {
    // The cached tree describes this test's machine, so it is dropped before the base class takes
    // the machine down and cannot reach the next test.
    DropCachedMachTree();
    MachineToolsTest::TearDown();
  }
};

TEST_F(ApiToolNodes, TheToolNodeTakesANonZeroOffsetOnly) {
  NodePtr tool0, base0;
  // The nodes without any offset serve as the reference for the calls that follow.
  const NodePtr root0 = FindToolAndBaseNodes(5, 1, tool0, base0);
  ASSERT_TRUE(root0 && tool0 && base0);
  EXPECT_EQ(tool0->id(), (NodeID{NodeID::Tool, 5, 0}));
  EXPECT_EQ(base0->id(), (NodeID{NodeID::Part, 1, 0}));
  trMatrix plain;
  MachTree::GetNodeTransform(*tool0, *base0, plain);

  NodePtr tool, base;
  // 1e-6 is within the coincidence tolerance, so the transform must equal the reference exactly,
  // translation column included.
  NodePtr root = GetToolNodes(5, 1, TPt3d{1e-6, 0, 0}, tool, base);
  ASSERT_TRUE(root && tool && base);
  trMatrix same;
  MachTree::GetNodeTransform(*tool, *base, same);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(same.m[r][c], plain.m[r][c]);

  root = GetToolNodes(5, 1, TPt3d{0, 0, 2}, tool, base);
  ASSERT_TRUE(root && tool);
  // A plain node has no datum to read. The cast gives access to it and also shows that the tool
  // node is of the kind that can take an offset.
  const auto* datum = dynamic_cast<const MachTree::DatumNode*>(tool.get());
  ASSERT_TRUE(datum);
  EXPECT_EQ(datum->datum().m[2][3], 2);

  // Neither a tool nor a work piece that the machine lacks.
  EXPECT_FALSE(GetToolNodes(9, 1, TPt3d{0, 0, 2}, tool, base) && tool);
  // base still holds the node of an earlier call, so finding it null shows that the output is
  // reset when the work piece is not found.
  GetToolNodes(5, 4, TPt3d{0, 0, 2}, tool, base);
  EXPECT_FALSE(base);
}

// Only differences between two vectors are compared, so the distance between tool and group, which
// depends on the machine, does not matter.
TEST_F(ApiToolNodes, TheTurretGroupVectorFollowsTheToolOffset) {
  TPt3d a{9, 9, 9}, b{9, 9, 9};
  ASSERT_TRUE(ToolToTurretGroupVector(5, 1, TPt3d{0, 0, 1}, a));
  ASSERT_TRUE(ToolToTurretGroupVector(5, 1, TPt3d{0, 0, 3}, b));
  // The tool two units further down its own axis is two units further from its group.
  EXPECT_TRUE(Near(b.x - a.x, 0) && Near(b.y - a.y, 0) && Near(b.z - a.z, -2)) << b.z - a.z;
  TPt3d c{9, 9, 9};
  ASSERT_TRUE(ToolToTurretGroupVector(5, 1, TPt3d{0.5, 0, 3}, c));
  // The vector runs from the tool to the group, so it changes against the offset: 0.5 more in X
  // shortens it by 0.5, just as 2 more in Z gave -2 above.
  EXPECT_TRUE(Near(c.x - b.x, -0.5) && Near(c.y - b.y, 0) && Near(c.z - b.z, 0));

  // Tool 9 does not exist. The call must fail and leave the caller's vector as it was.
  TPt3d untouched{7, 7, 7};
  EXPECT_FALSE(ToolToTurretGroupVector(9, 1, TPt3d{0, 0, 1}, untouched));
  EXPECT_EQ(untouched.x, 7);
}

// A spindle (work piece 1, which spins the part) and a table (work piece 2).
CMachDef SpindleAndTable() {
  using wp_test::Axis;
  CMachDef d;
  // The third argument makes this work piece a spinning one; work piece 2 is made without it and
  // so counts as a table.
  d.add_component(wp_test::WP(1, "", true));
  d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_component(wp_test::TG(1, "Z"));
  d.add_component(wp_test::WP(2, ""));
  return d;
}

class ApiWorkPieceCS : public wp_test::MachineTablesTest {};

TEST_F(ApiWorkPieceCS, ASpindleGivesItsTurningCSATableItsXYCS) {
  Use(SpindleAndTable());
  const int16_t spindle = GetWorkPieceCS(1);
  const int16_t table = GetWorkPieceCS(2);
  ASSERT_LT(spindle, 0);  // machine CSs
  ASSERT_LT(table, 0);
  EXPECT_EQ(GetCSWorkpiece(spindle), 1);
  EXPECT_EQ(GetCSWorkpiece(table), 2);
  // The table's CS is its XY plane: Z along the part's Z. The spindle's turning CS lies in the
  // plane of the spindle axis: its Z is square to the part's Z.
  const trMatrix& t = *GetCSMatrix(table);
  // Entry [2][2] is the Z part of the CS's own Z axis: 1 when it is parallel to the part's Z and 0
  // when it is square to it.
  EXPECT_TRUE(Near(t.m[2][2], 1, 1e-9));
  const trMatrix& s = *GetCSMatrix(spindle);
  EXPECT_TRUE(Near(s.m[2][2], 0, 1e-9)) << s.m[2][2];
  // Numbers outside the work pieces give 0, which cannot be confused with the negative numbers of
  // machine CSs.
  EXPECT_EQ(GetWorkPieceCS(0), 0);
  EXPECT_EQ(GetWorkPieceCS(33), 0);
}

// ---- Program-iterator axes ------------------------------------------------------------------

class ApiProgItrAxes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The switch is shared by the whole program. It is reset here and again in TearDown, so a test
    // that turns it on cannot hide axes from the next.
    SetHideSystemAxesFromApi(false);
    auto x = std::make_shared<MachTree::LinearAxisNode>("X", "", NodeID{NodeID::Axis, 3, 0});
    x->limits = MachTree::AxisNode::Limits(-10, 20);
    x->turret = true;
    // The last part of the id is 7 and not 0, so that the packing of both parts into one 64-bit id
    // can be checked.
    auto b = std::make_shared<MachTree::RotaryAxisNode>("B", "", NodeID{NodeID::Axis, 1, 7});
    b->limits = MachTree::AxisNode::Limits(-90, 45);
    auto a = std::make_shared<MachTree::RotaryAxisNode>("A", "", NodeID{NodeID::Axis, 2, 0});
    a->user_flag = false;  // not shown to the user
    // This node and the next are neither linear nor rotary and both have Custom ids. The hide
    // switch must take out this one and leave the other.
    auto sys = std::make_shared<MachTree::AxisNode>("SystemAxis:L1", "", NodeID{NodeID::Custom, 40, 0});
    // The name has 21 characters, too many for a slot of 16, so it must come out as the 15
    // characters "W_Very_Long_Axi".
    auto longName = std::make_shared<MachTree::AxisNode>("W_Very_Long_Axis_Name", "", NodeID{NodeID::Custom, 41, 0});
    auto& axes = itr_.get_impl().AxisNodes;
    // X, B and A go in out of order, so a listing by name cannot be mistaken for one by insertion.
    axes["X"] = x;
    axes["B"] = b;
    axes["A"] = a;
    axes[sys->name()] = sys;
    axes[longName->name()] = longName;
  }
  void TearDown() override { SetHideSystemAxesFromApi(false); }

  std::vector<std::string> Names(bool visibleOnly) {
    char names[8][16];
    // The fill leaves no zero bytes, so a slot that was not terminated shows up in the check of
    // its last byte.
    std::memset(names, 'x', sizeof names);
    // Every output but the names is null here, which also shows that the arrays are optional.
    const int32_t n = ListProgItrAxes(itr_, visibleOnly, names, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::vector<std::string> out;
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(names[i][15], 0);  // every slot terminated
      out.emplace_back(names[i]);
    }
    return out;
  }

  ProgItr itr_{1};
};

TEST_F(ApiProgItrAxes, AxesAreListedInNameOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Names(false), (V{"A", "B", "SystemAxis:L1", "W_Very_Long_Axi", "X"}));
  // Asking for visible axes drops A alone, whose user flag is off. The system axis stays, because
  // hiding it is a matter of the switch and not of this argument.
  EXPECT_EQ(Names(true), (V{"B", "SystemAxis:L1", "W_Very_Long_Axi", "X"}));
  SetHideSystemAxesFromApi(true);
  // With the switch on, the system axis is missing even from the full listing.
  EXPECT_EQ(Names(false), (V{"A", "B", "W_Very_Long_Axi", "X"}));
  EXPECT_EQ(Names(true), (V{"B", "W_Very_Long_Axi", "X"}));
}

TEST_F(ApiProgItrAxes, EveryArrayGivenIsFilledPerAxis) {
  int64_t ids[8];
  int32_t kinds[8];
  uint8_t turret[8], shown[8];
  double second[8], first[8];
  ASSERT_EQ(ListProgItrAxes(itr_, false, nullptr, ids, kinds, turret, shown, second, first), 5);
  // A, B, SystemAxis:L1, W_..., X
  const int32_t expectedKinds[] = {1, 1, 2, 2, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(kinds[i], expectedKinds[i]) << i;
  // The number goes into the low 32 bits and the last part of the id into the high ones: 1 and 7
  // make 30064771073. X has 0 there, so its id is simply 3.
  EXPECT_EQ(ids[1], int64_t(1) | (int64_t(7) << 32));
  EXPECT_EQ(ids[4], 3);
  EXPECT_EQ(turret[4], 1);
  EXPECT_EQ(turret[1], 0);
  EXPECT_EQ(shown[0], 0);
  EXPECT_EQ(shown[1], 1);
  // The array of second limits comes before that of the first in the arguments. X runs from -10 to
  // 20, so mixing them up would show here.
  EXPECT_EQ(second[4], 20);
  EXPECT_EQ(first[4], -10);
  EXPECT_EQ(second[1], 45);
  EXPECT_EQ(first[1], -90);
}

TEST_F(ApiProgItrAxes, NamesBecomeAxesUntilOneIsMissing) {
  const auto& axes = itr_.get_impl().AxisNodes;
  std::vector<MachTree::AxisNodePtr> ids{nullptr};  // what was there stays first
  const char* all[] = {"X", "A"};
  EXPECT_TRUE(AxisNamesToIds(2, all, axes, ids));
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[1], axes.at("X"));
  EXPECT_EQ(ids[2], axes.at("A"));

  ids.clear();
  const char* missing[] = {"B", "Q", "X"};
  EXPECT_FALSE(AxisNamesToIds(3, missing, axes, ids));
  // The search stops at Q, so X is not looked up although it exists. After a false result the
  // caller has to discard what was already appended.
  ASSERT_EQ(ids.size(), 1u);  // the axis found before the missing name stays appended
  EXPECT_EQ(ids[0], axes.at("B"));

  ids.clear();
  // With no names to read the array is not needed, so null is accepted. A count of -3 is treated
  // the same way: reading three names would have met Q and failed.
  EXPECT_TRUE(AxisNamesToIds(0, nullptr, axes, ids));
  EXPECT_TRUE(AxisNamesToIds(-3, missing, axes, ids));
  EXPECT_TRUE(ids.empty());
}

TEST(ApiIncidentalRules, TheSecondAndFourthWordsGoToTheTwoArrays) {
  const std::vector<IncidentalRule> rules = {{6, 11, 12, 13}, {5, 21, 22, 23}, {6, -1, 0, 2}};
  // Three rules fill three entries. The 99 in the fourth must survive, which shows that nothing is
  // written beyond the number of rules.
  int32_t first[4] = {0, 0, 0, 99}, second[4] = {0, 0, 0, 99};
  SplitIncidentalPairs(rules, first, second);
  // Each rule gives its second word to one array and its fourth to the other, so {6, 11, 12, 13}
  // yields 11 and 13. A negative word is carried over as it is.
  const int32_t ef[] = {11, 21, -1, 99}, es[] = {13, 23, 2, 99};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(first[i], ef[i]) << i;
    EXPECT_EQ(second[i], es[i]) << i;
  }
}

// ---- Screen view matrix ---------------------------------------------------------------------

TEST(ApiScreenView, ModelPointsLandOnTheWindowWithYDown) {
  // The view is shared by the whole program, so a full copy is kept to put back at the end.
  const ViewRecord saved = CurrentView();
  ViewRecord& v = CurrentView();
  RotationMatrix(v.orientation, TPt3d{1, 0, 0}, std::sin(0.3), std::cos(0.3));
  v.zoom = 4;
  v.panX = 300;
  v.panY = 200;
  // The view was changed directly, so matrices cached from the old one have to be dropped before a
  // new one is asked for.
  ClearViewMatrixCache();
  trMatrix m;
  GetScreenViewMatrix(m);
  // The view's own terms: orientation, then (s, -s, 1) and the view offset.
  const TPt3d p{1.5, -2, 0.25};
  TPt3d q = p;
  TransformPos(q, v.orientation);
  // Y is negated because window rows count downwards, and Z is neither scaled nor shifted. The
  // turn about X leaves x at 1.5, so the window x is 4 * 1.5 + 300 = 306.
  const TPt3d expected{4 * q.x + 300, -4 * q.y + 200, q.z};
  TPt3d got = p;
  TransformPos(got, m);
  EXPECT_TRUE(Near(got.x, expected.x, 1e-9) && Near(got.y, expected.y, 1e-9) && Near(got.z, expected.z, 1e-9))
      << got.x << " " << got.y << " " << got.z;
  CurrentView() = saved;
  // The cache is cleared again after the view is back, or the next user would get matrices of the
  // test's view.
  ClearViewMatrixCache();
}

// ---- Faceted faces ---------------------------------------------------------------------------

class ApiFacetedFaces : public BiTest<TestKitImpl> {};

TEST_F(ApiFacetedFaces, TheFirstTessellatedFaceOfTheFirstRegion) {
  const CBiId block = SixInchBlock();
  CBiFace face;
  ASSERT_TRUE(FindFirstFacetedFace(block, &face));
  // The expected face is found by walking the body's topology, independently of the search under
  // test.
  EXPECT_EQ(face.entity(), CBiBody(block).first_topology().first_face().entity());
  SBiFacetStrip* strips = nullptr;
  // A positive count shows that the face found really carries facets and is not merely the first
  // in the list.
  EXPECT_GT(face.polygons(&strips), 0);

  // A body that is gone has no face.
  const CBiId other = SixInchBlock();
  // A second block is destroyed so that the first body, and the face taken from it, remain usable
  // below.
  ASSERT_EQ(BiBodyDestroy(other), 0);
  // The copy starts from a valid face, so the comparison at the end shows that a failed search
  // leaves the output alone.
  CBiFace untouched = face;
  EXPECT_FALSE(FindFirstFacetedFace(other, &untouched));
  EXPECT_EQ(untouched.entity(), face.entity());
}

}  // namespace
