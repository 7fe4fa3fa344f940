// Trimming a sheet solid by a selected chain of workgroup curves with the OpenCASCADE module:
// the pieces' areas against the closed forms of the two sides, their family records, and the
// refusals leaving the part, the selections and the undo history as they were.
#include <algorithm>
#include <vector>

#include "solids/operations/sheet_ops.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/operations/profile_ops_fixture.h"

namespace {

class SheetTrim : public profiletest::ProfileOpsTest {
 protected:
  // The pieces a trim lists must not reach the next test.
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    profiletest::ProfileOpsTest::TearDown();
  }
  // A flat spline patch over [x0, x1] x [y0, y1] at height 0 (part units), as a listed solid.
  int32_t Patch(double x0, double y0, double x1, double y1, const char* name = "Patch") {
    const double f = ModellerToFactor();
    const double ku[] = {0, 0, 1, 1}, kv[] = {0, 0, 1, 1};
    const SBiSplineControl c[4] = {
        {x0 * f, y0 * f, 0, 1}, {x1 * f, y0 * f, 0, 1}, {x0 * f, y1 * f, 0, 1}, {x1 * f, y1 * f, 0, 1}};
    const CBiId body = BiSheetSurf(0, 0, 0, 1, 1, 4, 4, 2, 2, ku, kv, c, 0, nullptr, 0, 1);
    EXPECT_NE(body, 0u) << BiError();
    SolidRec r;
    r.bodyId = uint64_t(body);
    r.cs = cs_;
    return AddSolidToList(r, name);
  }
  // A chain of lines through new points (above the sheet: the chain is carried down onto it).
  std::vector<GeoRef> Chain(const std::vector<TPt3d>& at) {
    std::vector<GeoRef> p, lines;
    for (const TPt3d& c : at) p.push_back(Point(c));
    for (size_t i = 0; i + 1 < p.size(); ++i) lines.push_back(Line(p[i], p[i + 1]));
    return lines;
  }
  static std::vector<int32_t> PiecesOf(int32_t source) {
    std::vector<int32_t> out;
    for (int32_t s : Solids()) {
      SolidRec r;
      if (GetSolidRec(r, s) && r.status != 1 && r.opKind == kOpTrimSheets && r.source == source) out.push_back(s);
    }
    std::sort(out.begin(), out.end(), [](int32_t a, int32_t b) {
      return GetSolidRecPtr(a)->pieceIndex < GetSolidRecPtr(b)->pieceIndex;
    });
    return out;
  }
  static double AreaOf(int32_t s) {
    const double f = ModellerToFactor();
    return profiletest::MassOf(s).area / (f * f);
  }
};

// The 2 x 2 patch cut by a line across its middle gives two halves, by a square loop inside it
// the square and the rest, and by a line beside it only the side that holds it all.
TEST_F(SheetTrim, EachSideOfTheChainBecomesAPieceOfTheFamily) {
  struct Case {
    const char* what;
    std::vector<TPt3d> chain;
    std::vector<double> areas;  // in piece order
  };
  const std::vector<Case> cases = {
      {"a line across", {{1, -1, 1}, {1, 3, 1}}, {2, 2}},
      {"a loop inside", {{0.5, 0.5, 1}, {1.5, 0.5, 1}, {1.5, 1.5, 1}, {0.5, 1.5, 1}, {0.5, 0.5, 1}}, {1, 3}},
      {"a line beside", {{3, -1, 1}, {3, 3, 1}}, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetSolidSelectList().ClearQuiet();
    GetGeoSelectList().Clear(false);
    const int32_t sheet = Patch(0, 0, 2, 2);
    GetSolidSelectList().AddBody(sheet, false);
    Select(Chain(c.chain));
    const int32_t steps = UndoHistoryCount();
    OSKClearMessageBoxLog();
    TrimSheetByCurve(true, true);
    EXPECT_TRUE(OSKMessageBoxLog().empty());
    const std::vector<int32_t> pieces = PiecesOf(sheet);
    ASSERT_EQ(pieces.size(), c.areas.size()) << BiError();
    for (size_t k = 0; k < pieces.size(); ++k) {
      const SolidRec* r = GetSolidRecPtr(pieces[k]);
      EXPECT_EQ(CBiBody(GetSolidBiId(pieces[k])).type(), 5);
      EXPECT_EQ(CBiBody(GetSolidBiId(pieces[k])).check(), 0);
      EXPECT_NEAR(AreaOf(pieces[k]), c.areas[k], 1e-6);
      EXPECT_EQ(+r->pieceIndex, int(k));
      EXPECT_EQ(+r->familyStamp, +GetSolidRecPtr(pieces[0])->familyStamp);
    }
    EXPECT_EQ(GetSolidStatus(sheet), 3) << "replaced";
    EXPECT_EQ(GetGeoSelectList().Count(), 0);
    // The pieces after the first are what is listed.
    std::vector<int32_t> listed;
    GetSolidSelectList().GetSolidsInOrder(listed);
    EXPECT_EQ(listed, std::vector<int32_t>(pieces.begin() + 1, pieces.end()));
    EXPECT_EQ(UndoHistoryCount(), steps + 1);
  }
}

// A selection that does not fit gets its alert and changes nothing. A sheet of two faces is
// trimmed only without the option.
TEST_F(SheetTrim, ASelectionThatDoesNotFitIsRefusedWithItsAlert) {
  const int32_t a = Patch(0, 0, 1, 1, "A");
  const int32_t b = Patch(1, 0, 2, 1, "B");
  CBiIds knit;
  ASSERT_EQ(BiSheetKnit(1, {GetSolidBiId(a), GetSolidBiId(b)}, &knit, 0, 0, 1e-6), 1) << BiError();
  SolidRec r;
  r.bodyId = uint64_t(knit[0]);
  r.cs = cs_;
  const int32_t two = AddSolidToList(r, "Two");
  const std::vector<GeoRef> across = Chain({{0.5, -1, 1}, {0.5, 2, 1}});
  const std::vector<GeoRef> other = Chain({{1.5, -1, 1}, {1.5, 2, 1}});
  struct Case {
    const char* what;
    std::vector<int32_t> listed;
    std::vector<GeoRef> chains;
    bool option;
    int16_t alert;
  };
  std::vector<GeoRef> both = across;
  both.insert(both.end(), other.begin(), other.end());
  const std::vector<Case> cases = {
      {"nothing listed", {}, across, false, 42},
      {"two sheets", {a, b}, across, false, 42},
      {"no chain", {a}, {}, false, 19},
      {"two chains", {a}, both, false, 26},
      {"two faces with the option", {two}, across, true, 43},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetSolidSelectList().ClearQuiet();
    GetGeoSelectList().Clear(false);
    for (int32_t s : c.listed) GetSolidSelectList().AddBody(s, false);
    Select(c.chains);
    const std::vector<uint8_t> before = profiletest::Table();
    const int32_t steps = UndoHistoryCount();
    const int32_t selected = GetGeoSelectList().Count();
    OSKClearMessageBoxLog();
    TrimSheetByCurve(c.option, true);
    ExpectAlert(56, c.alert);
    EXPECT_EQ(profiletest::Table(), before);
    EXPECT_EQ(UndoHistoryCount(), steps);
    EXPECT_EQ(GetGeoSelectList().Count(), selected);
  }
  // Without the option the two-face sheet is cut: each side holds one face.
  GetSolidSelectList().ClearQuiet();
  GetGeoSelectList().Clear(false);
  GetSolidSelectList().AddBody(two, false);
  Select(across);
  TrimSheetByCurve(false, false);
  const std::vector<int32_t> pieces = PiecesOf(two);
  ASSERT_EQ(pieces.size(), 2u) << BiError();
  std::vector<double> areas = {AreaOf(pieces[0]), AreaOf(pieces[1])};
  std::sort(areas.begin(), areas.end());
  EXPECT_NEAR(areas[0], 0.5, 1e-6);
  EXPECT_NEAR(areas[1], 1.5, 1e-6);
  EXPECT_EQ(GetSolidStatus(two), 0) << "without replace the source stays";
}

}  // namespace
