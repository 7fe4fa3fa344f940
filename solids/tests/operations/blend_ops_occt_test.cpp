// Chamfers and rounds of selected solid edges with the OpenCASCADE module, in an inch part.
// Outside oracles: OpenCASCADE's BRepCheck_Analyzer (CBiBody::check) on every result and
// closed-form volumes of the one-inch cube: a round of radius r along one edge leaves
// 1 - r^2 (1 - pi/4) cubic inches, a chamfer of distance d leaves 1 - d^2 / 2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document/undo/undo_manager.h"
#include "geometry/entity_records.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/memory.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/modeller/handle_array.h"
#include "solids/operations/blend_ops.h"
#include "solids/table/solid_info.h"
#include "solids/tests/build/occt_solids_fixture.h"

namespace {

// Drives chamfers, constant rounds and variable rounds through the selection list, then inspects
// the solid they leave in the table. The fixture's helpers build inch cubes and select their
// edges; the operations take their edges from that selection, and the tests find the result as the
// newest slot that is not free. From there they check its volume, its recorded edges and markers,
// and what became of the input. Hole hooks write into a log, which has to be cleared just before
// the operation whose calls are compared. Radii and distances are plain inches, while body
// coordinates carry the factor kIn.
constexpr double kIn = 0.0254;
constexpr double kCubicInch = kIn * kIn * kIn;

// The hook lambdas capture nothing, so they reach the running test's log through this pointer. It
// is set only between SetUp and TearDown.
std::vector<std::string>* gHoles = nullptr;

class BlendOcctTest : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // tested for here before the modeller is used.
    if (IsSkipped() || HasFatalFailure()) return;
    SetModellerScale(true);
    gHoles = &holes_;
    HoleFeatureHooks h;
    h.markHoleFaces = [](int32_t s) { gHoles->push_back("tag " + std::to_string(s)); };
    h.reattachHoleFeatures = [](int32_t s, int32_t mode) {
      gHoles->push_back("update " + std::to_string(s) + " " + std::to_string(mode));
    };
    h.reloadBoreInfo = [](int32_t w) {
      gHoles->push_back("reload " + std::to_string(w));
      return int32_t(0);
    };
    SetHoleFeatureHooks(h);
  }
  void TearDown() override {
    // The hooks dereference gHoles, so they are replaced with empty ones before the pointer
    // becomes null.
    SetHoleFeatureHooks(HoleFeatureHooks{});
    // The variable round test installs a hook that writes to a local variable of its own body; it
    // must not outlive that test.
    SetBlendDialogHooks(BlendDialogHooks{});
    gHoles = nullptr;
    solidtest::OcctSolidsTest::TearDown();
  }
  // A cube of `side` inches with its low corner at x inches along x.
  static int32_t Cube(double side, const char* name, double x = 0) {
    // The offset keeps two cubes apart: a side of 1 at x = 3 spans 0.0762 to 0.1016 in modeller
    // coordinates.
    return Add(BiPrimitiveBlock({x * kIn, 0, 0}, {(x + side) * kIn, side * kIn, side * kIn}), name);
  }
  // The cube's edge along z at its low x and y.
  static CBiEdge ZEdge(int32_t solid) {
    const CBiBody b(GetSolidBiId(solid));
    // The minima are taken from the vertices first, so the search works wherever the cube stands
    // along x.
    double x0 = 1e9, y0 = 1e9;
    for (int i = 0; i < b.n_vertices(); ++i) {
      x0 = std::min(x0, b.vertex_n(i).point().x);
      y0 = std::min(y0, b.vertex_n(i).point().y);
    }
    for (int i = 0; i < b.n_edges(); ++i) {
      const CBiEdge e = b.edge_n(i);
      const CBiPoint p = e.vertex_n(0).point(), q = e.vertex_n(1).point();
      // Both ends must lie on both minima. An edge along x or y from the low corner has one end
      // there and the other a full side away, so only the edge along z passes.
      if (std::fabs(p.x - x0) < 1e-12 && std::fabs(q.x - x0) < 1e-12 && std::fabs(p.y - y0) < 1e-12 &&
          std::fabs(q.y - y0) < 1e-12)
        return e;
    }
    // An empty edge means none matched; callers can test it with is().
    return CBiEdge();
  }
  // Calls accumulate in the one shared list, so edges of several solids are selected by calling
  // this once for each.
  static void SelectEdge(int32_t solid, const CBiEdge& e) {
    GetSolidSelectList().Add(solid, e.entity(), kSolidListEdge, false);
  }
  // List `which` of the solid's recorded operation data (two-list kinds carry lengths) as ids.
  static std::vector<uint64_t> RecordedIds(int32_t solid, bool twoLists = false, int which = 0) {
    // The cursor carries the read position from call to call, so earlier lists have to be read
    // through to reach list `which`.
    int32_t cursor = 0;
    std::vector<uint64_t> ids;
    for (int i = 0; i <= which; ++i) {
      Handle h = ReadSolidOpData(solid, &cursor, twoLists);
      if (i == which && h) {
        // Each id takes 8 bytes, so a handle of 16 bytes gives two ids; an incomplete group at the
        // end would not be read.
        for (Size at = 0; at + 8 <= GetHandleSize(h); at += 8) {
          uint64_t v;
          std::memcpy(&v, *h + at, 8);
          ids.push_back(v);
        }
      }
      // Skipped lists are disposed of too, since each read hands over a handle of its own.
      if (h) DisposeHandle(h);
    }
    return ids;
  }
  // The marker records of a variable round's second list.
  static std::vector<VRMark> RecordedMarks(int32_t solid) {
    int32_t cursor = 0;
    std::vector<VRMark> marks;
    // The edge list comes first and is read only to move the cursor on to the markers.
    Handle first = ReadSolidOpData(solid, &cursor, true);
    if (first) DisposeHandle(first);
    Handle h = ReadSolidOpData(solid, &cursor, true);
    if (!h) return marks;
    // The marker count follows from the handle's size, so the tests can use it to see how many
    // markers the step kept.
    marks.resize(size_t(GetHandleSize(h)) / sizeof(VRMark));
    std::memcpy(marks.data(), *h, marks.size() * sizeof(VRMark));
    DisposeHandle(h);
    return marks;
  }
  // The last solid of the table that is not a free slot.
  static int32_t NewestSolid() {
    // Replaced inputs (status 3) still count here, since only status 1 is passed over. The result
    // is 0 when no slot is in use.
    int32_t s = SolidCount();
    while (s > 0 && GetSolidStatus(s) == 1) --s;
    return s;
  }
  // Hook calls in the order they came. In the tests "update" carries mode 1 for a new result and
  // mode 2 for an input whose round failed.
  std::vector<std::string> holes_;
};

TEST_F(BlendOcctTest, RoundingOneEdgeOfTheInchCubeAtATenthLeavesTheClosedFormVolume) {
  ASSERT_DOUBLE_EQ(ModellerToFactor(), kIn);
  const int32_t cube = Cube(1, "Cube");
  const CBiId input = GetSolidBiId(cube);
  const CBiEdge e = ZEdge(cube);
  ASSERT_TRUE(e.is());
  const uint64_t edgeId = uint64_t(e.id());
  SelectEdge(cube, e);
  // Drops anything logged while the cube was built, so the comparison at the end sees only the
  // round's own calls.
  holes_.clear();
  ASSERT_TRUE(RoundEdges(false, 0.1, true));
  const int32_t r = NewestSolid();
  ASSERT_NE(r, cube);
  EXPECT_EQ(CBiBody(GetSolidBiId(r)).check(), 0);
  // The round removes 0.01 * (1 - 0.785398) = 0.002146, which leaves 0.997854; the next line
  // checks against that number written out.
  EXPECT_NEAR(Volume(r) / kCubicInch, 1 - 0.01 * (1 - M_PI / 4), 1e-5);
  EXPECT_NEAR(Volume(r) / kCubicInch, 0.997854, 1e-5);
  EXPECT_EQ(GetSolidStatus(cube), 3) << "the input is replaced";
  // The replaced solid keeps its body, which the recorded edge id needs in order to be looked up
  // further down.
  EXPECT_EQ(GetSolidBiId(cube), input);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0) << "the selection is cleared";
  const SolidRec* rec = GetSolidRecPtr(r);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(+(rec->opKind), kOpRound);
  EXPECT_EQ(+(rec->source), cube);
  // The record holds the radius as it was passed; scaled to modeller units it would read 0.00254.
  EXPECT_DOUBLE_EQ(SolidOpDouble(*rec, 72), 0.1) << "the radius in part units";
  EXPECT_EQ(SolidOpByte(*rec, 80), 0);
  const std::vector<uint64_t> ids = RecordedIds(r);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0], edgeId);
  EXPECT_TRUE(CBiEdge(CBiGeometry(input, CBiId(ids[0]))).is()) << "an edge of the input body";
  EXPECT_EQ(Name(r), "Cube");
  // The input is tagged before the result is updated, and a single reload closes the operation.
  const std::vector<std::string> seen = {"tag " + std::to_string(cube), "update " + std::to_string(r) + " 1",
                                         "reload 0"};
  EXPECT_EQ(holes_, seen);
}

TEST_F(BlendOcctTest, AChamferOfATenthOnThatEdgeLeavesNinetyNineAndAHalfHundredths) {
  const int32_t cube = Cube(1, "Cube");
  const CBiEdge e = ZEdge(cube);
  const uint64_t edgeId = uint64_t(e.id());
  SelectEdge(cube, e);
  // With false as the last argument the input stays live at status 0, whereas true in the round
  // above moved it to status 3.
  ASSERT_TRUE(ChamferEdges(0.1, false));
  const int32_t r = NewestSolid();
  EXPECT_EQ(CBiBody(GetSolidBiId(r)).check(), 0);
  // The cut takes off a prism of 0.1 * 0.1 / 2 = 0.005. Its faces are all flat, and the volume is
  // held to 1e-9 instead of the rounds' 1e-5.
  EXPECT_NEAR(Volume(r) / kCubicInch, 0.995, 1e-9);
  EXPECT_EQ(GetSolidStatus(cube), 0) << "kept beside the result";
  EXPECT_NEAR(Volume(cube) / kCubicInch, 1, 1e-9);
  EXPECT_EQ(+(GetSolidRecPtr(r)->opKind), kOpChamfer);
  EXPECT_DOUBLE_EQ(SolidOpDouble(*GetSolidRecPtr(r), 72), 0.1);
  EXPECT_EQ(RecordedIds(r), std::vector<uint64_t>{edgeId});
}

// Markers at the edge's two end vertices, 0.05 at the low end and 0.15 at the high end.
TEST_F(BlendOcctTest, AVariableRoundFromMarkersAtTheEndsLiesBetweenTheTwoConstantRounds) {
  const int32_t cube = Cube(1, "Cube");
  const CBiEdge e = ZEdge(cube);
  SelectEdge(cube, e);
  const CBiVertex v0 = e.vertex_n(0), v1 = e.vertex_n(1);
  // The edge may run either way along z, so the radii are assigned by height and not by vertex
  // order.
  const bool firstLow = v0.point().z < v1.point().z;
  std::vector<VRMark> marks(2);
  marks[0].solid = marks[1].solid = cube;
  // A marker at a vertex carries the vertex's id and leaves the parameter unset; markers along an
  // edge carry the edge's id and a parameter.
  marks[0].id = uint64_t(v0.id());
  marks[1].id = uint64_t(v1.id());
  marks[0].radius = firstLow ? 0.05 : 0.15;
  marks[1].radius = firstLow ? 0.15 : 0.05;
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand(marks.data(), &h, Size(marks.size() * sizeof(VRMark))), 0);
  bool cleared = false;
  // A static local can be used in a lambda without being captured, so the hook can reach this
  // test's flag.
  static bool* gCleared = nullptr;
  gCleared = &cleared;
  SetBlendDialogHooks(BlendDialogHooks{[] { *gCleared = true; }});
  RoundEdgesVariable(h, false, true);
  const int32_t r = NewestSolid();
  ASSERT_NE(r, cube);
  EXPECT_EQ(CBiBody(GetSolidBiId(r)).check(), 0);
  const double v = Volume(r) / kCubicInch;
  // The volume must lie between the rounds at the two end radii: below 0.999463 for 0.05 and above
  // 0.995171 for 0.15.
  EXPECT_LT(v, 1 - 0.05 * 0.05 * (1 - M_PI / 4));
  EXPECT_GT(v, 1 - 0.15 * 0.15 * (1 - M_PI / 4));
  EXPECT_TRUE(cleared) << "the dialog's markers go after a variable round";
  const SolidRec* rec = GetSolidRecPtr(r);
  EXPECT_EQ(+(rec->opKind), kOpVariableRound);
  EXPECT_EQ(SolidOpByte(*rec, 80), 0);
  EXPECT_EQ(RecordedIds(r, true), std::vector<uint64_t>{uint64_t(e.id())});
  const std::vector<VRMark> kept = RecordedMarks(r);
  ASSERT_EQ(kept.size(), 2u) << "both markers are stored with the step";
  EXPECT_EQ(+kept[0].id, +marks[0].id);
  EXPECT_DOUBLE_EQ(+kept[1].radius, +marks[1].radius) << "radii in part units";
  // The operation does not take over the marker handle; its caller disposes of it.
  DisposeHandle(h);
}

TEST_F(BlendOcctTest, TheFirstSolidFailingLeavesItAndTheSecondIsRoundedInOneUndoStep) {
  // A radius of 0.3 does not fit a cube of 0.2: the modeller fails on it.
  const int32_t small = Cube(0.2, "Small");
  const int32_t big = Cube(1, "Big", 3);
  const CBiId smallBody = GetSolidBiId(small), bigBody = GetSolidBiId(big);
  SelectEdge(small, ZEdge(small));
  SelectEdge(big, ZEdge(big));
  // The highest slot before the operation. Ending exactly one above it shows that the failed cube
  // left no entry behind.
  const int32_t before = NewestSolid();
  holes_.clear();
  // The result is true although one of the two solids fails.
  ASSERT_TRUE(RoundEdges(false, 0.3, true));
  EXPECT_EQ(NewestSolid(), before + 1);
  const int32_t r = NewestSolid();
  EXPECT_EQ(+(GetSolidRecPtr(r)->source), big);
  EXPECT_NEAR(Volume(r) / kCubicInch, 1 - 0.09 * (1 - M_PI / 4), 1e-5);
  EXPECT_EQ(GetSolidStatus(small), 0);
  EXPECT_EQ(GetSolidBiId(small), smallBody);
  EXPECT_EQ(GetSolidStatus(big), 3);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0);
  // The failed solid is tagged and then updated under its own number with mode 2 before the second
  // is begun; the reload comes once, after both.
  const std::vector<std::string> seen = {"tag " + std::to_string(small), "update " + std::to_string(small) + " 2",
                                         "tag " + std::to_string(big), "update " + std::to_string(r) + " 1",
                                         "reload 0"};
  EXPECT_EQ(holes_, seen);
  UndoLastStep();
  EXPECT_EQ(GetSolidStatus(big), 0) << "one undo brings the second back";
  EXPECT_EQ(GetSolidBiId(big), bigBody);
  // Undo may either free the slot or leave it with a deleted status, and both are accepted.
  EXPECT_TRUE(NewestSolid() == before || IsDeletedStatus(GetSolidStatus(r)));
  RedoNextStep();
  EXPECT_EQ(GetSolidStatus(big), 3);
  EXPECT_NEAR(Volume(r) / kCubicInch, 1 - 0.09 * (1 - M_PI / 4), 1e-5) << "redo brings the result back";
}

TEST_F(BlendOcctTest, ARebuiltRoundPutsItsResultIntoTheEditedSolidAndStoredFacesStillLoad) {
  const int32_t cube = Cube(1, "Cube");
  SelectEdge(cube, ZEdge(cube));
  ASSERT_TRUE(RoundEdges(false, 0.1, true));
  const int32_t r = NewestSolid();
  // A process keeps every face of the result: the six that come from the cube keep the cube's
  // face ids, the blend face has a new one.
  const std::vector<uint64_t> cubeFaces = FaceIds(cube);
  const CBiBody body(GetSolidBiId(r));
  CSolidList chosen;
  chosen.ClearHighlightFlag();
  std::vector<uint64_t> stored;
  for (int i = 0; i < body.n_faces(); ++i) {
    chosen.Add(r, body.face_n(i).entity(), kSolidListFace, false);
    // All seven faces go into the stored list, but only the six whose ids come from the cube are
    // expected back after the rebuild.
    if (Has(cubeFaces, uint64_t(body.face_n(i).id()))) stored.push_back(uint64_t(body.face_n(i).id()));
  }
  ASSERT_EQ(body.n_faces(), 7);
  ASSERT_EQ(stored.size(), 6u);
  // The bytes are taken before the rebuild, so loading them later has to match the old ids against
  // a new body.
  const std::vector<uint8_t> bytes = chosen.store_to_bytes(kSolidListFace, false);
  // The step is rebuilt with a larger radius: the result goes into the same solid.
  const int32_t count = NewestSolid();
  // While r is the edited solid, the round puts its body into r instead of a new slot. The edge is
  // still picked on the cube, the step's input, and must be selected again because the first round
  // cleared the selection.
  SetEditSolid(true, r);
  SelectEdge(cube, ZEdge(cube));
  const CBiId old = GetSolidBiId(r);
  ASSERT_TRUE(RoundEdges(false, 0.2, false));
  SetEditSolid(false, r);
  EXPECT_EQ(NewestSolid(), count);
  ASSERT_NE(GetSolidBiId(r), old);
  EXPECT_EQ(CBiBody(GetSolidBiId(r)).check(), 0);
  EXPECT_NEAR(Volume(r) / kCubicInch, 1 - 0.04 * (1 - M_PI / 4), 1e-5);
  CSolidList loaded;
  loaded.ClearHighlightFlag();
  loaded.load_from_bytes(bytes.data(), bytes.size(), kSolidListFace, false);
  EXPECT_EQ(loaded.Count(kSolidListFace), 6) << "the first run's blend face is gone";
  loaded.ResetIterator(kSolidListFace);
  int32_t solid = 0;
  SolidListItem item;
  while (loaded.NextEntity(&solid, &item)) {
    EXPECT_EQ(solid, r);
    EXPECT_TRUE(Has(stored, uint64_t(CBiEntity(UBiEntity(item.tag)).id())));
    // The loaded entities belong to the new body, not to the one they were stored from.
    EXPECT_EQ(CBiEntity(UBiEntity(item.tag)).body_id(), GetSolidBiId(r));
  }
}


// Returns a handle the caller must dispose of. The check is an EXPECT because a fatal ASSERT
// cannot be used in a function that returns a value.
Handle MarksHandle(const std::vector<VRMark>& marks) {
  Handle h = nullptr;
  EXPECT_EQ(PtrToHand(marks.data(), &h, Size(marks.size() * sizeof(VRMark))), 0);
  return h;
}

// The two edges of the cube along y and z at its low corner, sharing the vertex there.
TEST_F(BlendOcctTest, AVertexMarkerOnTwoSelectedEdgesRoundsBothAtItsRadiusAndIsStoredOnce) {
  const int32_t cube = Cube(1, "Cube");
  const int32_t twin = Cube(1, "Twin", 3);
  const CBiBody b(GetSolidBiId(cube));
  CBiVertex corner;
  for (int i = 0; i < b.n_vertices(); ++i) {
    const CBiPoint p = b.vertex_n(i).point();
    if (std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) < 1e-12) corner = b.vertex_n(i);
  }
  ASSERT_TRUE(corner.is());
  ASSERT_EQ(corner.n_edges(), 3);
  // Two of the three edges at the corner (not the one along x).
  std::vector<CBiEdge> chosen;
  for (int k = 0; k < 3; ++k) {
    const CBiEdge e = corner.edge_n(k);
    const CBiPoint p = e.vertex_n(0).point(), q = e.vertex_n(1).point();
    // Equal x at both ends keeps the edges along y and z and drops the one along x.
    if (std::fabs(p.x - q.x) < 1e-12) chosen.push_back(e);
  }
  ASSERT_EQ(chosen.size(), 2u);
  for (const CBiEdge& e : chosen) SelectEdge(cube, e);
  // One marker serves both edges because they meet at its vertex, so each gets the radius 0.1 over
  // its whole length.
  Handle h = MarksHandle({VRMark{cube, uint64_t(corner.id()), 0, 0.1}});
  RoundEdgesVariable(h, true, true);
  DisposeHandle(h);
  const int32_t r = NewestSolid();
  ASSERT_EQ(+(GetSolidRecPtr(r)->source), cube);
  EXPECT_EQ(CBiBody(GetSolidBiId(r)).check(), 0);
  EXPECT_EQ(SolidOpByte(*GetSolidRecPtr(r), 80), 1) << "the option as given";
  EXPECT_EQ(RecordedIds(r, true).size(), 2u);
  ASSERT_EQ(RecordedMarks(r).size(), 1u);
  EXPECT_EQ(+RecordedMarks(r)[0].id, uint64_t(corner.id()));
  // Oracle: the constant round of the same two edges of an equal cube.
  const CBiBody t(GetSolidBiId(twin));
  for (int i = 0; i < t.n_edges(); ++i) {
    const CBiEdge e = t.edge_n(i);
    const CBiPoint p = e.vertex_n(0).point(), q = e.vertex_n(1).point();
    // The smaller y and the smaller z of the two ends must both be zero: the edge along y at the
    // top has a smaller z of one inch and drops out.
    const bool atLowCorner = std::fabs(std::min(p.x, q.x) - 3 * kIn) < 1e-12 && std::min(p.y, q.y) < 1e-12 &&
                             std::min(p.z, q.z) < 1e-12 && std::fabs(p.x - q.x) < 1e-12;
    if (atLowCorner && (std::fabs(p.y - q.y) < 1e-12 || std::fabs(p.z - q.z) < 1e-12)) SelectEdge(twin, e);
  }
  ASSERT_EQ(GetSolidSelectList().Count(kSolidListEdge), 2);
  ASSERT_TRUE(RoundEdges(false, 0.1, true));
  // The two rounds meet at the corner, so their volumes do not simply add up; the twin's constant
  // round gives the expected value instead.
  EXPECT_NEAR(Volume(r), Volume(NewestSolid()), 1e-6 * kCubicInch);
  EXPECT_LT(Volume(r) / kCubicInch, 1 - 0.01 * (1 - M_PI / 4)) << "more than one edge's round";
}

TEST_F(BlendOcctTest, AMarkerOnADeselectedEdgeIsIgnoredAndItsSolidIsNotSentToTheModeller) {
  const int32_t a = Cube(1, "A");
  const int32_t b = Cube(1, "B", 3);
  const CBiEdge ea = ZEdge(a), eb = ZEdge(b);
  // A's marked edge is not in the selection; another edge of A is.
  CBiEdge other;
  const CBiBody ba(GetSolidBiId(a));
  for (int i = 0; i < ba.n_edges() && !other.is(); ++i)
    if (ba.edge_n(i).entity() != ea.entity()) other = ba.edge_n(i);
  SelectEdge(a, other);
  SelectEdge(b, eb);
  double t0 = 0, t1 = 0;
  ASSERT_TRUE(ea.param_bounds(&t0, &t1));
  // B's only usable marker sits halfway along its edge, so the radius is the same throughout and
  // the constant round's formula applies.
  Handle h = MarksHandle({VRMark{a, uint64_t(ea.id()), (t0 + t1) / 2, 0.1},
                          VRMark{b, uint64_t(eb.id()), (t0 + t1) / 2, 0.1},
                          VRMark{b, 987654321, 0, 0.3}});  // an entity the body does not have
  const CBiId aBody = GetSolidBiId(a);
  holes_.clear();
  RoundEdgesVariable(h, false, true);
  DisposeHandle(h);
  const int32_t r = NewestSolid();
  EXPECT_EQ(+(GetSolidRecPtr(r)->source), b);
  EXPECT_NEAR(Volume(r) / kCubicInch, 1 - 0.01 * (1 - M_PI / 4), 1e-5);
  ASSERT_EQ(RecordedMarks(r).size(), 1u) << "the unknown entity is skipped";
  EXPECT_EQ(GetSolidBiId(a), aBody);
  EXPECT_EQ(GetSolidStatus(a), 0);
  // A failed attempt on A would have logged a tag and an update with mode 2, so the absence of
  // both shows that A was passed over.
  const std::vector<std::string> seen = {"tag " + std::to_string(b), "update " + std::to_string(r) + " 1",
                                         "reload 0"};
  EXPECT_EQ(holes_, seen) << "A never reached the modeller";
}

}  // namespace
