// The edit of a move and the rebuild of the union made from it, with the OpenCASCADE module.
// Oracles: OpenCASCADE's own BRepCheck_Analyzer (CBiBody::check) on every result and the
// volumes in closed form: a 1-inch block A at the origin moved by (0, 0, 0) and united with a
// 1-inch block B over x 0.5 to 1.5 is 1.5 in³; A's move edited to (0.5, 0, 0) puts A on B, and
// the rebuilt union is 1 in³.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/entity_creation.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"

#include "pathdata/curves/modeller_units.h"
#include "solids/build/operation_edit.h"
#include "solids/build/rebuild.h"
#include "solids/build/solid_booleans.h"
#include "solids/operations/sheet_ops.h"
#include "solids/operations/split_ops.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "solids/transforms/transform_records.h"
#include "solids/transforms/transform_step.h"
#include "toolkit/debug_report.h"

namespace {

class OcctRebuild : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    OcctSolidsTest::SetUp();
    if (IsSkipped()) return;
    ResetRebuildState();
    InstallOperationEdit();
    ClearDebugReports();
  }
  void TearDown() override {
    EndSolidEdit();
    SetSolidHistoryHooks(SolidHistoryHooks{});
    ResetRebuildState();
    OcctSolidsTest::TearDown();
  }
  static int32_t Cube(const char* name, double x0) {
    const double k = ModellerToFactor();
    const int32_t s = Add(BiPrimitiveBlock({x0 * k, 0, 0}, {(x0 + 1) * k, k, k}), name);
    const double lo[3] = {x0, 0, 0}, hi[3] = {x0 + 1, 1, 1};
    RecordBlock(s, lo, hi);
    return s;
  }
  static int32_t Move(int32_t source, double dx) {
    GetSolidSelectList().Clear(false);
    GetSolidSelectList().AddBody(source, false);
    TranslateSelection(WriteTranslate({dx, 0, 0, 0}), true, nullptr);
    const int32_t image = GetSolidSelectList().NthSolid(0);
    GetSolidSelectList().Clear(false);
    return image;
  }
  static double Inches3(int32_t solid) {
    const double k = ModellerToFactor();
    return Volume(solid) / (k * k * k);
  }
};

TEST_F(OcctRebuild, AnEditedMoveUnderAUnionIsRebuiltIntoTheSameSolid) {
  const int32_t a = Cube("A", 0);
  const int32_t b = Cube("B", 0.5);
  const int32_t moved = Move(a, 0);
  ASSERT_GT(moved, 0);
  const int32_t u = BooleanSolids(kBoolOpUnion, moved, b);
  ASSERT_GT(u, 0) << BiError();
  EXPECT_EQ(CBiBody(GetSolidBiId(u)).check(), 0);
  EXPECT_NEAR(Inches3(u), 1.5, 1e-6);
  const std::string unionName = Name(u);

  // The edit: the move reopened, its operand shown, and applied again with the new X.
  EditSolidOperation(moved);
  ASSERT_TRUE(IsEditing());
  EXPECT_EQ(GetSolidStatus(a), 0);
  EXPECT_EQ(Move(a, 0.5), moved);
  EXPECT_FALSE(IsEditing());
  EXPECT_EQ(GetSolidStatus(a), 3);
  EXPECT_EQ(CBiBody(GetSolidBiId(moved)).check(), 0);
  EXPECT_NEAR(Inches3(moved), 1, 1e-6);
  EXPECT_NEAR(Inches3(u), 1.5, 1e-6);

  GetSolidSelectList().AddBody(u, false);
  RebuildSelectedSolids();
  EXPECT_TRUE(LastRebuildFailures().empty());
  EXPECT_TRUE(DebugReportsSeen().empty());
  EXPECT_EQ(CBiBody(GetSolidBiId(u)).check(), 0);
  EXPECT_NEAR(Inches3(u), 1, 1e-6);
  const CBiBBox box = CBiBody(GetSolidBiId(u)).precise_bbox();
  EXPECT_NEAR(box.minpnt.x / ModellerToFactor(), 0.5, 1e-6);
  EXPECT_NEAR(box.maxpnt.x / ModellerToFactor(), 1.5, 1e-6);
  EXPECT_EQ(Name(u), unionName);
  EXPECT_EQ(GetSolidStatus(u), 0);
  EXPECT_EQ(+GetSolidRecPtr(u)->sourceRevision, +GetSolidRecPtr(moved)->revision);
}

// A sheet grown from a moved square is grown again from where the edited move puts it: the
// square [0, 1] x [0, 1] grown to the point (2, 0.5, 0) fills x 0..2 (area 2); moved to x -1..0
// first, the rebuilt extension fills x -1..2 (area 3). The untrimmed square follows the move
// too (a box extension of a square moved in its own plane gives what it gave before).
TEST_F(OcctRebuild, TheSheetCommandsAreReplayedFromTheirRecordedInputs) {
  struct Case {
    const char* what;
    int32_t kind;
    double before, after;
  };
  static CBox3d gStock;
  gStock = CBox3d{{2, 1, 1}, {-3, 0, -1}};
  SheetOpsHooks h;
  h.stockBox = [](int32_t, int16_t, CBox3d& box) {
    box = gStock;
    return true;
  };
  SetSheetOpsHooks(h);
  const double k = ModellerToFactor();
  for (const Case& c : {Case{"to a point", kOpExtendToPoint, 2, 3}, Case{"untrimmed", kOpUntrimSheet, 1, 1}}) {
    SCOPED_TRACE(c.what);
    // A bilinear spline patch: its untrimming is its own square.
    const double ku[] = {0, 0, 1, 1}, kv[] = {0, 0, 1, 1};
    const SBiSplineControl q[4] = {{0, 0, 0, 1}, {k, 0, 0, 1}, {0, k, 0, 1}, {k, k, 0, 1}};
    const int32_t base = Add(BiSheetSurf(0, 0, 0, 1, 1, 4, 4, 2, 2, ku, kv, q, 0, nullptr, 0, 1), "Sheet");
    const int32_t moved = Move(base, 0);
    ASSERT_GT(moved, 0);
    GetSolidSelectList().Clear(false);
    GetSolidSelectList().AddBody(moved, false);
    if (c.kind == kOpExtendToPoint) ExtendSheetToPoint(true, {2, 0.5, 0});
    else UntrimSheetInStock(true);
    int32_t grown = 0;
    for (int32_t s = 1; s <= SolidCount(); ++s)
      if (GetSolidRecPtr(s) && GetSolidRecPtr(s)->opKind == c.kind && GetSolidRecPtr(s)->source == moved) grown = s;
    ASSERT_GT(grown, 0) << BiError();
    double area = 0;
    ASSERT_EQ(CBiBody(GetSolidBiId(grown)).mass_props(1e-8, &area, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(area / (k * k), c.before, 1e-4);

    EditSolidOperation(moved);
    ASSERT_TRUE(IsEditing());
    EXPECT_EQ(Move(base, -1), moved);
    EXPECT_FALSE(IsEditing());
    GetSolidSelectList().Clear(false);
    GetSolidSelectList().AddBody(grown, false);
    RebuildSelectedSolids();
    EXPECT_TRUE(LastRebuildFailures().empty());
    EXPECT_EQ(CBiBody(GetSolidBiId(grown)).check(), 0);
    ASSERT_EQ(CBiBody(GetSolidBiId(grown)).mass_props(1e-8, &area, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(area / (k * k), c.after, 1e-4);
    const CBiBBox box = CBiBody(GetSolidBiId(grown)).precise_bbox();
    EXPECT_NEAR(box.minpnt.x / k, -1, 1e-4);
  }
  SetSheetOpsHooks(SheetOpsHooks{});
}

// A split piece is remade by cutting its source again along the recorded edges: the stacked
// block moved by 0 is split round its middle; with the move edited to 0.5 the rebuilt piece is
// the same half, moved.
TEST_F(OcctRebuild, ASplitPieceIsRemadeAlongTheRecordedEdges) {
  const double k = ModellerToFactor();
  const CBiId low = BiPrimitiveBlock({0, 0, 0}, {k, k, k});
  const CBiId high = BiPrimitiveBlock({0, 0, k}, {k, k, 2 * k});
  const int32_t block = Add(BiBoolean(low, high, kBiUnion), "Stack");
  const int32_t moved = Move(block, 0);
  ASSERT_GT(moved, 0);
  const CBiBody body(GetSolidBiId(moved));
  GetSolidSelectList().Clear(false);
  for (int i = 0; i < body.n_edges(); ++i) {
    const CBiEdge e = body.edge_n(i);
    if (std::fabs(e.vertex_n(0).point().z - k) < 1e-12 && std::fabs(e.vertex_n(1).point().z - k) < 1e-12)
      GetSolidSelectList().Add(moved, e.entity(), kSolidListEdge, false);
  }
  ASSERT_EQ(GetSolidSelectList().Count(kSolidListEdge), 4);
  SplitSelectedSolids(false);
  int32_t piece = 0;
  for (int32_t s = 1; s <= SolidCount(); ++s)
    if (GetSolidRecPtr(s) && GetSolidRecPtr(s)->opKind == kOpUnstitch && GetSolidRecPtr(s)->pieceIndex == 1) piece = s;
  ASSERT_GT(piece, 0) << BiError();
  EXPECT_NEAR(Inches3(piece), 1, 1e-6);

  EditSolidOperation(moved);
  ASSERT_TRUE(IsEditing());
  EXPECT_EQ(Move(block, 0.5), moved);
  EXPECT_FALSE(IsEditing());
  GetSolidSelectList().Clear(false);
  GetSolidSelectList().AddBody(piece, false);
  RebuildSelectedSolids();
  EXPECT_TRUE(LastRebuildFailures().empty());
  EXPECT_EQ(CBiBody(GetSolidBiId(piece)).check(), 0);
  EXPECT_NEAR(Inches3(piece), 1, 1e-6);
  EXPECT_NEAR(CBiBody(GetSolidBiId(piece)).precise_bbox().minpnt.x / k, 0.5, 1e-4);
}

// A spline patch of [0, 2] x [0, 2] (part units) at height 0, as a solid.
int32_t Patch2x2() {
  const double k = ModellerToFactor();
  const double ku[] = {0, 0, 1, 1}, kv[] = {0, 0, 1, 1};
  const SBiSplineControl q[4] = {{0, 0, 0, 1}, {2 * k, 0, 0, 1}, {0, 2 * k, 0, 1}, {2 * k, 2 * k, 0, 1}};
  SolidRec r;
  r.bodyId = uint64_t(BiSheetSurf(0, 0, 0, 1, 1, 4, 4, 2, 2, ku, kv, q, 0, nullptr, 0, 1));
  r.cs = 1;
  return AddSolidToList(r, "Patch");
}

double AreaIn2(int32_t solid) {
  const double k = ModellerToFactor();
  double area = 0;
  EXPECT_EQ(CBiBody(GetSolidBiId(solid)).mass_props(1e-8, &area, nullptr, nullptr, nullptr), 0);
  return area / (k * k);
}

// The pieces of kind made from source, in piece order.
std::vector<int32_t> Pieces(int32_t source, int32_t kind) {
  std::vector<int32_t> out;
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    const SolidRec* r = GetSolidRecPtr(s);
    if (r && r->status != 1 && r->opKind == kind && r->source == source) out.push_back(s);
  }
  std::sort(out.begin(), out.end(), [](int32_t a, int32_t b) {
    return GetSolidRecPtr(a)->pieceIndex < GetSolidRecPtr(b)->pieceIndex;
  });
  return out;
}

// The patch moved by 0 is trimmed by the line x = 1 into halves of area 2 (the side left of
// the line, x < 1, first). With the move edited to 0.5 the patch covers x 0.5 to 2.5 and the
// rebuilt pieces, cut by the same recorded line, are of area 1 and 3, in the same solids.
TEST_F(OcctRebuild, TrimmedPiecesAreRemadeByTheRecordedCurve) {
  const int32_t base = Patch2x2();
  const int32_t moved = Move(base, 0);
  ASSERT_GT(moved, 0);
  trLine line{};
  const double a[3] = {1, -1, 1}, b[3] = {1, 3, 1};
  std::memcpy(line.start, a, sizeof a);
  std::memcpy(line.end, b, sizeof b);
  line.feed = 1;
  const int32_t l = CreateLine(GetCurWG(), line, false, false);
  ASSERT_GT(l, 0);
  GetSolidSelectList().Clear(false);
  GetSolidSelectList().AddBody(moved, false);
  GetGeoSelectList().Add(MakeGeoRef(l, kGeoLine), false);
  TrimSheetByCurve(false, true);
  GetGeoSelectList().Clear(false);
  const std::vector<int32_t> pieces = Pieces(moved, kOpTrimSheets);
  ASSERT_EQ(pieces.size(), 2u) << BiError();
  for (int32_t p : pieces) EXPECT_NEAR(AreaIn2(p), 2, 1e-6);
  EXPECT_LT(CBiBody(GetSolidBiId(pieces[0])).precise_bbox().maxpnt.x / ModellerToFactor(), 1 + 1e-4);

  EditSolidOperation(moved);
  ASSERT_TRUE(IsEditing());
  EXPECT_EQ(Move(base, 0.5), moved);
  EXPECT_FALSE(IsEditing());
  GetSolidSelectList().Clear(false);
  for (int32_t p : pieces) GetSolidSelectList().AddBody(p, false);
  RebuildSelectedSolids();
  EXPECT_TRUE(LastRebuildFailures().empty());
  EXPECT_TRUE(DebugReportsSeen().empty());
  EXPECT_EQ(Pieces(moved, kOpTrimSheets), pieces) << "the same solids, in the same places";
  const double want[] = {1, 3};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(CBiBody(GetSolidBiId(pieces[i])).check(), 0);
    EXPECT_NEAR(AreaIn2(pieces[i]), want[i], 1e-6) << "piece " << i;
  }
  const CBiBBox first = CBiBody(GetSolidBiId(pieces[0])).precise_bbox();
  EXPECT_NEAR(first.minpnt.x / ModellerToFactor(), 0.5, 1e-4);
  EXPECT_NEAR(first.maxpnt.x / ModellerToFactor(), 1, 1e-4);
}

// A block moved by 0 is sliced by a plane sheet at height 0.25 (of a block 1 high) into pieces
// of 0.25 and 0.75, lowest first; with the move edited to 0.5 along x the
// rebuilt pieces are cut by the same sheet again: the same volumes, moved.
TEST_F(OcctRebuild, APieceSlicedByASheetIsRemadeByTheSheet) {
  const double k = ModellerToFactor();
  const int32_t block = Cube("Block", 0);
  const int32_t moved = Move(block, 0);
  ASSERT_GT(moved, 0);
  SolidRec r;
  r.bodyId = uint64_t(BiShapePlane({0, 0, 0.25 * k}, CBiUnitVector(0, 0, 1), CBiVector(5 * k, 0, 0), 1));
  r.cs = 1;
  const int32_t sheet = AddSolidToList(r, "Knife");
  GetSolidSelectList().Clear(false);
  GetSolidSelectList().AddBody(moved, false);
  GetSolidSelectList().AddBody(sheet, false);
  SliceSelectedSolids(1, false);
  const std::vector<int32_t> pieces = Pieces(moved, kOpBodySlice);
  ASSERT_EQ(pieces.size(), 2u) << BiError();
  EXPECT_NEAR(Inches3(pieces[0]), 0.25, 1e-6);
  EXPECT_NEAR(Inches3(pieces[1]), 0.75, 1e-6);

  EditSolidOperation(moved);
  ASSERT_TRUE(IsEditing());
  EXPECT_EQ(Move(block, 0.5), moved);
  EXPECT_FALSE(IsEditing());
  GetSolidSelectList().Clear(false);
  for (int32_t p : pieces) GetSolidSelectList().AddBody(p, false);
  RebuildSelectedSolids();
  EXPECT_TRUE(LastRebuildFailures().empty());
  EXPECT_EQ(Pieces(moved, kOpBodySlice), pieces);
  const double want[] = {0.25, 0.75};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(CBiBody(GetSolidBiId(pieces[i])).check(), 0);
    EXPECT_NEAR(Inches3(pieces[i]), want[i], 1e-6) << "piece " << i;
    EXPECT_NEAR(CBiBody(GetSolidBiId(pieces[i])).precise_bbox().minpnt.x / k, 0.5, 1e-4);
  }
}

}  // namespace
