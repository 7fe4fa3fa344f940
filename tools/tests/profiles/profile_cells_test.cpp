/*
 * Builds profile cells from tools placed in the tool table and checks their vertices, then checks
 * the operations on cells and cell lists. A revolved profile holds radius x and height z from the
 * top down to the tip at z 0, with an arriving and a leaving normal at its corners. A tool must be
 * placed under its number before a cell is requested, and the request also takes a chord tolerance
 * and a clip height, where 0 means no clipping. The back bore differs: its outline is a closed
 * loop and not an open profile.
 */
#include <cmath>
#include <memory>
#include <vector>

#include "tools/kinds/hole_tools.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/profiles/profile_cells.h"
#include "tools/tests/tool_test_support.h"

namespace tooltest {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Normals come from trigonometry, so they are compared within a small absolute tolerance rather
// than exactly.
bool Near(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}

class ProfileCells : public ToolTest {
 protected:
  void SetUp() override {
    // The base setup runs first, and the kinds are registered on top of it before a test places a
    // tool.
    ToolTest::SetUp();
    RegisterToolKinds();
  }
};

const TPt3d kUp{0, 0, 1}, kDown{0, 0, -1}, kOut{1, 0, 0};

struct Vtx {
  double x, z;
  // In the order in which the profile passes them: the arriving side's normal, then the leaving
  // side's.
  std::vector<TPt3d> normals;
};
struct EndMillCase {
  const char* name;
  double len, flute, corner;
  std::vector<Vtx> want;
  // Index of the vertex where the shank stops: 0 when the flutes take the whole length, 1 when a
  // shank lies above them.
  int32_t shankEnd;
};

// The vertex at the top of the flutes is kept although the flank runs straight through it and both
// its normals point out, because shankEnd has to refer to it.
TEST_F(ProfileCells, FlatEndMillsGiveTheirCornersWithArrivingAndLeavingNormals) {
  const std::vector<EndMillCase> cases = {
      {"length equals flutes", 2, 2, 0, {{0.25, 2, {kUp, kOut}}, {0.25, 0, {kOut, kDown}}}, 0},
      {"shank above the flutes",
       3,
       1,
       0,
       {{0.25, 3, {kUp, kOut}}, {0.25, 1, {kOut, kOut}}, {0.25, 0, {kOut, kDown}}},
       1},
  };
  for (const EndMillCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* t = Place<QV_FinishEndMill>(3);
    t->SetRad(0.25);
    t->SetLen(c.len);
    t->SetFluteLen(c.flute);
    t->SetCornerRad(c.corner);
    CellRef cell;
    MakeToolProfileCell(cell, 3, 0.003, 0);
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->points.size(), c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i) {
      const CellVertex& v = cell->points[i];
      EXPECT_DOUBLE_EQ(v.x, c.want[i].x) << i;
      EXPECT_DOUBLE_EQ(v.z, c.want[i].z) << i;
      ASSERT_EQ(v.normalCount, int32_t(c.want[i].normals.size())) << i;
      for (size_t k = 0; k < c.want[i].normals.size(); ++k)
        EXPECT_TRUE(Near(v.normal[k], c.want[i].normals[k])) << i << "/" << k;
    }
    EXPECT_EQ(cell->shankEnd, c.shankEnd);
    EXPECT_EQ(cell->tipStart, -1);
    EXPECT_EQ(cell->closed, 0);
    // Both cases use tool number 3, so the table and the part's tools are emptied before the next
    // one is placed.
    ResetToolTable();
    ClearPartTools();
  }
}

TEST_F(ProfileCells, BallEndMillArcLiesOnItsSphereWithinTheChordTolerance) {
  auto* t = Place<QV_BallEndMill>(4);
  t->SetRad(0.5);
  t->SetLen(2);
  t->SetFluteLen(2);
  t->SetCornerRad(0.5);
  const double tol = 0.003;
  CellRef cell;
  MakeToolProfileCell(cell, 4, tol, 0);
  ASSERT_GE(cell->points.size(), 4u);
  // After the straight flank every point is on the ball: centre (0, 0.5), radius 0.5.
  const CellVertex& last = cell->points.back();
  EXPECT_NEAR(last.x, 0, 1e-12);
  EXPECT_NEAR(last.z, 0, 1e-12);
  // Point 1 is the foot of the flank, which already lies on the ball. The chord before it is the
  // flank itself, whose middle lies outside the ball, so the tolerance check passes there with a
  // negative difference.
  for (size_t i = 1; i < cell->points.size(); ++i) {
    const CellVertex& v = cell->points[i];
    EXPECT_NEAR(std::hypot(v.x, v.z - 0.5), 0.5, 1e-9) << i;
    // The chord to the previous point stays within tol of the arc.
    const CellVertex& p = cell->points[i - 1];
    const double mx = (v.x + p.x) / 2, mz = (v.z + p.z) / 2;
    // A chord is furthest from its arc at its middle, so the distance there bounds the whole
    // error.
    EXPECT_LE(0.5 - std::hypot(mx, mz - 0.5), tol + 1e-12) << i;
  }
  // Radial normals point away from the centre.
  const CellVertex& mid = cell->points[cell->points.size() / 2 + 1];
  EXPECT_NEAR(mid.normal[0].x, mid.x / 0.5, 1e-9);
  EXPECT_NEAR(mid.normal[0].z, (mid.z - 0.5) / 0.5, 1e-9);
}

// A 90 degree tip has the cone height 0.5 / tan(45 degrees) = 0.5, more than the length of 0.3.
// The cone is kept whole, so the profile starts at 0.5 and has no flank.
TEST_F(ProfileCells, DrillWithConeTallerThanItsFlutesHasTwoVertices) {
  auto* d = Place<QV_Drill>(5);
  d->SetTipAngle(90);
  d->SetRad(0.5);
  d->SetLen(0.3);
  d->SetFluteLen(0.3);
  CellRef cell;
  MakeToolProfileCell(cell, 5, 0.003, 0);
  ASSERT_EQ(cell->points.size(), 2u);
  // Cone height R cot 45 degrees = R.
  EXPECT_NEAR(cell->points[0].z, 0.5, 1e-12);
  EXPECT_NEAR(cell->points[0].x, 0.5, 1e-12);
  EXPECT_NEAR(cell->points[1].x, 0, 1e-12);
  EXPECT_NEAR(cell->points[1].z, 0, 1e-12);
  const double c = std::cos(45 * kPi / 180);
  // The cone's side points outward and down by equal amounts at 45 degrees, so one cosine serves
  // both components.
  EXPECT_TRUE(Near(cell->points[1].normal[0], {c, 0, -c}));
}

TEST_F(ProfileCells, ClipAtAVertexHeightMakesThatVertexTheTop) {
  auto* t = Place<QV_FinishEndMill>(3);
  t->SetRad(0.25);
  t->SetLen(3);
  t->SetFluteLen(1);
  CellRef cell;
  MakeToolProfileCell(cell, 3, 0.003, 1.0);
  ASSERT_EQ(cell->points.size(), 2u);
  EXPECT_DOUBLE_EQ(cell->points[0].z, 1.0);
  EXPECT_EQ(cell->points[0].normalCount, 2);
  EXPECT_TRUE(Near(cell->points[0].normal[0], kUp));
  // The shank above the clip is gone, so the index of its end moves from 1 to 0 with the new top
  // vertex.
  EXPECT_EQ(cell->shankEnd, 0);
  // A clip between two vertices cuts the segment there.
  MakeToolProfileCell(cell, 3, 0.003, 2.0);
  // The cut at 2.0 adds a vertex on the shank and keeps those at 1 and 0.
  ASSERT_EQ(cell->points.size(), 3u);
  EXPECT_DOUBLE_EQ(cell->points[0].z, 2.0);
  EXPECT_DOUBLE_EQ(cell->points[0].x, 0.25);
}

TEST_F(ProfileCells, PointedToolsByKindAndDraft) {
  struct Case {
    int32_t n;
    std::shared_ptr<QV_MarskTool> tool;
    bool pointed;
  };
  std::vector<Case> cases;
  auto put = [&](int32_t n, QV_MarskTool* raw, bool want) {
    // Takes ownership of the raw pointer. The case list shares it with the tool table.
    std::shared_ptr<QV_MarskTool> p(raw);
    SetToolStatus(n, 2);
    AssignToolCellIndex(n);
    PutToolAtSlot(FindFreeToolSlot(), p);
    cases.push_back({n, p, want});
  };
  put(1, new QV_FinishEndMill, false);
  put(2, new QV_ShellMill, true);
  put(3, new QV_BackBore, true);
  put(4, new QV_Drill, false);
  auto* drafted = new QV_FinishEndMill;
  drafted->SetOptions(true);  // the draft is an option of the end mill
  drafted->SetDraftAngle(-10);
  put(5, drafted, true);
  auto* steep = new QV_FinishEndMill;
  steep->SetOptions(true);
  steep->SetDraftAngle(-89.5);
  // A negative draft makes an end mill pointed at -10 degrees, but no longer at -89.5.
  put(6, steep, false);
  for (const Case& c : cases) EXPECT_EQ(IsPointedMillTool(c.n), c.pointed) << c.n;
  EXPECT_FALSE(IsPointedMillTool(99));
}

// The cutting point reaches R to one side of the axis and the shank S to the other. The outline is
// centred on the width R + S, so it extends (R + S) / 2 each way.
TEST_F(ProfileCells, BackBoreOutlineSpansHalfTheSumOfItsRadii) {
  auto* b = Place<QV_BackBore>(6);
  b->SetRad(0.8);  // the cutting point reaches beyond the shank
  CellRef cell = MakeBackBoreProfileCell(6, 0.003);
  ASSERT_TRUE(cell);
  const double R = b->GetRad(true), S = b->GetShankRad(true);
  ASSERT_GT(S, 0);
  ASSERT_GT(R, S);
  CBox3d box;
  ASSERT_TRUE(CellBox(*cell, box));
  EXPECT_NEAR(box.max.x, (R + S) / 2, 1e-12);
  // The far side of the shank circle is stepped: its chords stay inside the circle, within the
  // step tolerance of it.
  EXPECT_GE(box.min.x, -(R + S) / 2 - 1e-12);
  EXPECT_LE(box.min.x, -(R + S) / 2 + 0.003);
  EXPECT_EQ(cell->closed, 1);
  EXPECT_NEAR(box.min.z, b->GetFluteLen(true) - b->GetLeadTip(true), 1e-12);
  // Not a back bore: no outline.
  Place<QV_Drill>(7);
  EXPECT_FALSE(MakeBackBoreProfileCell(7, 0.003));
}

// The first vertex stays in place and the others are reversed, so a, b, c becomes a, c, b. A tag
// belongs to the segment leaving its vertex: the new segment from a to c is the old one from c to
// a and takes tag 12.
TEST(ProfileCellOps, ReverseKeepsTagsAndNormalsWithTheirSegmentsAndTwiceRestores) {
  auto c = std::make_shared<ProfileCell>();
  for (int i = 0; i < 3; ++i) {
    c->Push(i, i * i);
    c->points.back().tag = 10 + i;
    c->points.back().normalCount = 2;
    c->points.back().normal[0] = {double(i), 0, 0};
    c->points.back().normal[1] = {0, 0, double(i)};
  }
  c->closed = 1;
  // The null entry checks that reversing a list skips empty references.
  CellList list{c, nullptr};
  const ProfileCell before = *c;
  ReverseCells(list);
  // a, b, c with tags ta, tb, tc becomes a, c, b with tags tc, tb, ta.
  EXPECT_EQ(c->points[1].x, 2);
  EXPECT_EQ(c->points[2].x, 1);
  EXPECT_EQ(c->points[0].tag, 12);
  EXPECT_EQ(c->points[1].tag, 11);
  EXPECT_EQ(c->points[2].tag, 10);
  // The direction of travel is reversed, so arriving and leaving normals change places within a
  // vertex.
  EXPECT_TRUE(Near(c->points[1].normal[0], {0, 0, 2}));
  ReverseCells(list);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(c->points[i].x, before.points[i].x);
    EXPECT_EQ(c->points[i].tag, before.points[i].tag);
    EXPECT_TRUE(Near(c->points[i].normal[0], before.points[i].normal[0]));
    EXPECT_TRUE(Near(c->points[i].normal[1], before.points[i].normal[1]));
  }
}

TEST(ProfileCellOps, BoxCellCopiesTransformsAndBoxes) {
  CBox3d box;
  box.max = {4, 3, 1};
  box.min = {0, 0, 0};
  CellRef r = MakeBoxCell({0, 0, 0}, box, 1);
  ASSERT_EQ(r->points.size(), 4u);
  EXPECT_EQ(r->closed, 1);
  EXPECT_EQ(r->single, 1);
  EXPECT_TRUE(r->IsConvex());
  // (x1, y1), (x2, y1), (x2, y2), (x1, y2) with the outward normals of both sides.
  EXPECT_EQ(r->points[1].x, 0);
  EXPECT_EQ(r->points[1].y, 3);
  EXPECT_TRUE(Near(r->points[0].normal[0], {1, 0, 0}));
  EXPECT_TRUE(Near(r->points[0].normal[1], {0, 1, 0}));

  CellList list{r};
  CellList copy = CopyCellList(list);
  trMatrix m;
  TranslationMatrix(m, {1, 2, 3});
  TransformCells(copy, m);
  CBox3d b;
  // True here means that the list had nothing to box, so false is the good result, the opposite of
  // CellBox.
  EXPECT_FALSE(CellListBox(copy, b));
  EXPECT_EQ(b.max.x, 5);
  EXPECT_EQ(b.min.y, 2);
  // The cell lies at the box's top height, so 1 + 3 gives 4.
  EXPECT_EQ(b.min.z, 4);
  EXPECT_EQ(r->points[0].x, 4);  // the copy is deep
  // An identity-kind matrix leaves even the normals alone.
  trMatrix id;
  id.m[0][0] = 2;  // kind word 0 says identity: not applied
  TransformCell(*r, id);
  EXPECT_EQ(r->points[0].x, 4);
  CellList empty{nullptr};
  EXPECT_TRUE(CellListBox(empty, b));

  PlacedCellList placed{{r, {}}};
  InitScaledTransformIdentity(placed[0].placement, -1, 1, 1);
  TransformPlacements(placed, m);
  trMatrix pm;
  PlacementMatrix(placed[0].placement, pm);
  TPt3d p{0, 0, 0};
  TransformPos(p, pm);
  EXPECT_TRUE(Near(p, {1, 2, 2}));  // depth -1, then the translation
}

TEST_F(ProfileCells, FrameMatricesOfNoToolAreTheIdentity) {
  trMatrix m;
  // The matrix starts with a leftover translation, so the test shows that the call resets it and
  // doesn't just leave it alone.
  m.m[0][3] = 5;
  m.cls = kMatTranslate;
  ToolFrameMatrixRel(42, 2, 0, 0, m);
  EXPECT_EQ(m.cls, kMatIdentity);
  ToolFrameRefRec ref;
  ToolFrameRef(ref, 1, 4, 1, 2);
  EXPECT_EQ(ref.kind, 2);
  Place<QV_FinishEndMill>(3);
  ToolFrameMatrixRel(3, 2, 0, 0, m);
  EXPECT_EQ(m.m[0][3], 0);
}

}  // namespace
}  // namespace tooltest
