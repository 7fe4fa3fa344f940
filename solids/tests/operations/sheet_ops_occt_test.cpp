// Growing, untrimming and (below) trimming a sheet solid with the OpenCASCADE module: the
// areas of the results against their closed forms, every result through the modeller's body
// check, the history kinds, and the refusals leaving the part as it was.
#include "solids/operations/sheet_ops.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "pathdata/curves/modeller_units.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "solids/tests/build/occt_solids_fixture.h"

namespace {

std::vector<uint8_t> Table() {
  std::vector<uint8_t> t = CaptureSolidTable();
  if (t.size() >= 8 + 2 * kSolidGroupRecSize) t[8] = t[8 + kSolidGroupRecSize] = 0;
  return t;
}

// The language file's texts for the alerts, while the object lives.
class LanguageTexts {
 public:
  LanguageTexts() {
#ifdef KV_LANGUAGE_FILE
    const int16_t keep = CurResFile();
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    UseResFile(keep);
    was_ = refnums.lumStrRefNum;
    if (lang_ > 0) refnums.lumStrRefNum = lang_;
#endif
  }
  ~LanguageTexts() {
#ifdef KV_LANGUAGE_FILE
    refnums.lumStrRefNum = was_;
    if (lang_ > 0) CloseResFile(lang_);
#endif
  }
  static std::string Text(int16_t list, int16_t item) {
    char s[256];
    getlocalresstr(s, list, item);
    return s;
  }

 private:
  int16_t lang_ = 0, was_ = 0;
};

class Sheets : public solidtest::OcctSolidsTest {
 protected:
  void TearDown() override {
    SetSheetOpsHooks(SheetOpsHooks{});
    solidtest::OcctSolidsTest::TearDown();
  }
  static double f() { return ModellerToFactor(); }
  // A bilinear spline patch through four corners (part units, in the order (0,0), (1,0), (0,1),
  // (1,1) of its parameters), optionally trimmed to a parameter rectangle.
  static CBiId Patch(const TPt3d (&c)[4], const double* trim = nullptr) {
    const double ku[] = {0, 0, 1, 1}, kv[] = {0, 0, 1, 1};
    SBiSplineControl p[4];
    for (int i = 0; i < 4; ++i) p[i] = {c[i].x * f(), c[i].y * f(), c[i].z * f(), 1};
    if (!trim) return BiSheetSurf(0, 0, 0, 1, 1, 4, 4, 2, 2, ku, kv, p, 0, nullptr, 0, 1);
    SBiSplineLoop2 loop;
    const double corner[5][2] = {{trim[0], trim[1]}, {trim[2], trim[1]}, {trim[2], trim[3]},
                                 {trim[0], trim[3]}, {trim[0], trim[1]}};
    for (int k = 0; k < 4; ++k) {
      SBiSplineCurve& side = loop.curves.emplace_back();
      side.degree = 1;
      side.alloc_controls(2);
      side.alloc_knots(4);
      for (int e = 0; e < 2; ++e) {
        side.controls[4 * e] = corner[k + e][0];
        side.controls[4 * e + 1] = corner[k + e][1];
        side.controls[4 * e + 3] = 1;
      }
      side.knots[0] = side.knots[1] = 0;
      side.knots[2] = side.knots[3] = 1;
    }
    return BiSheetSurf(0, 0, 0, 1, 1, 4, 4, 2, 2, ku, kv, p, 1, &loop, 0, 1);
  }
  // In part units squared.
  static double Area(int32_t solid) {
    double a = 0;
    EXPECT_EQ(CBiBody(GetSolidBiId(solid)).mass_props(1e-8, &a, nullptr, nullptr, nullptr), 0);
    return a / (f() * f());
  }
  static int32_t List(CBiId body, const char* name) {
    EXPECT_NE(body, 0u) << BiError();
    const int32_t s = Add(body, name);
    GetSolidSelectList().AddBody(s, false);
    return s;
  }
  // The solid made last by an operation of kind on source.
  static int32_t ResultOf(int32_t source, int32_t kind) {
    int32_t found = 0;
    for (int32_t s = 1; s <= SolidCount(); ++s) {
      const SolidRec* r = GetSolidRecPtr(s);
      if (r && r->status != 1 && GetSolidBiId(s) != 0 && r->opKind == kind && r->source == source) found = s;
    }
    return found;
  }
  // The result passes the body check, has the area, replaced its source in one undo step.
  void ExpectGrown(int32_t source, int32_t kind, double area, int32_t steps, double within = 0) {
    const int32_t r = ResultOf(source, kind);
    ASSERT_GT(r, 0) << BiError();
    EXPECT_EQ(CBiBody(GetSolidBiId(r)).type(), 5);
    EXPECT_EQ(CBiBody(GetSolidBiId(r)).check(), 0);
    EXPECT_NEAR(Area(r), area, within > 0 ? within : 1e-6 * area);
    EXPECT_EQ(GetSolidStatus(source), 3) << "replaced";
    EXPECT_EQ(Name(r), Name(source));
    EXPECT_EQ(UndoHistoryCount(), steps + 1);
    EXPECT_TRUE(OSKMessageBoxLog().empty());
  }
};

// A 1 x 1 sheet grown to a 2 x 2 box about it, whether its surface is a spline patch (the
// modeller's surface extension) or a plane (its bounds widened); the box is clipped in z too.
TEST_F(Sheets, ExtendToABoxFillsTheBox) {
  struct Case {
    const char* what;
    bool spline;
  };
  for (const Case c : {Case{"spline", true}, Case{"plane", false}}) {
    SCOPED_TRACE(c.what);
    GetSolidSelectList().ClearQuiet();
    const CBiId body = c.spline ? Patch({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}})
                                : BiShapePlane({0.5 * f(), 0.5 * f(), 0}, CBiUnitVector(0, 0, 1),
                                               CBiVector(0.5 * f(), 0, 0), 1);
    const int32_t s = List(body, "Square");
    ASSERT_NEAR(Area(s), 1, 1e-9);
    const int32_t steps = UndoHistoryCount();
    OSKClearMessageBoxLog();
    ExtendSheetToBox(true, {-0.5, -0.5, -1}, {1.5, 1.5, 1});
    ExpectGrown(s, kOpExtendToBox, 4, steps);
    const CBiBBox box = CBiBody(GetSolidBiId(ResultOf(s, kOpExtendToBox))).precise_bbox();
    EXPECT_NEAR(box.minpnt.x, -0.5 * f(), 1e-6);  // the box carries the edges' tolerance
    EXPECT_NEAR(box.maxpnt.y, 1.5 * f(), 1e-6);
  }
}

// The sheet of z = x over x and y in 0..1 (area sqrt 2) grown to the point (2, 1, 2) of its plane
// fills the plane inside the box that holds the sheet and the point: area 2 sqrt 2. Undo brings
// the part back byte for byte.
TEST_F(Sheets, ExtendToAPointFillsTheBoxOfTheSheetAndThePoint) {
  const int32_t s = List(Patch({{0, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 1}}), "Ramp");
  ASSERT_NEAR(Area(s), std::sqrt(2.0), 1e-9);
  const std::vector<uint8_t> before = Table();
  const int32_t steps = UndoHistoryCount();
  OSKClearMessageBoxLog();
  ExtendSheetToPoint(true, {2, 1, 2});
  // The sheet's box carries its edges' tolerance (1e-7 m) on every side, and so does the clip:
  // the area may grow by the result's perimeter (about 7.7) times that much.
  const double tol = 7.7 * 1e-7 / f();
  ExpectGrown(s, kOpExtendToPoint, 2 * std::sqrt(2.0), steps, tol);
  const CBiBBox box = CBiBody(GetSolidBiId(ResultOf(s, kOpExtendToPoint))).precise_bbox();
  EXPECT_NEAR(box.maxpnt.x, 2 * f(), 1e-6);
  EXPECT_NEAR(box.maxpnt.z, 2 * f(), 1e-6);
  UndoLastStep();
  EXPECT_EQ(Table(), before);
}

// A 2 x 2 patch trimmed to a hole-free middle square of area 1 comes back whole in a stock larger
// than it, and cut down to the stock in a smaller one.
TEST_F(Sheets, UntrimBringsTheWholeSurfaceBackInsideTheStock) {
  struct Case {
    const char* what;
    CBox3d stock;
    double area;
  };
  static CBox3d gStock;
  SheetOpsHooks h;
  h.stockBox = [](int32_t, int16_t, CBox3d& box) {
    box = gStock;
    return true;
  };
  SetSheetOpsHooks(h);
  const double trim[4] = {0.25, 0.25, 0.75, 0.75};
  for (const Case& c : {Case{"larger", CBox3d{{3, 3, 1}, {-1, -1, -1}}, 4},
                        Case{"smaller", CBox3d{{1, 1.5, 1}, {0, 0, -1}}, 1.5}}) {
    SCOPED_TRACE(c.what);
    gStock = c.stock;
    GetSolidSelectList().ClearQuiet();
    const int32_t s = List(Patch({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}}, trim), "Trimmed");
    ASSERT_NEAR(Area(s), 1, 1e-9);
    const int32_t steps = UndoHistoryCount();
    OSKClearMessageBoxLog();
    UntrimSheetInStock(true);
    ExpectGrown(s, kOpUntrimSheet, c.area, steps);
  }
}

// What is not one entity of a one-face sheet is refused with alert 43 by the extensions and
// the untrimming, with no undo step and no change to the part or the list.
TEST_F(Sheets, AnythingButAOneFaceSheetIsRefused) {
  LanguageTexts texts;
  const std::string want = LanguageTexts::Text(56, 43);
  ASSERT_NE(want, "");
  const int32_t a = Add(Patch({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), "A");
  const int32_t b = Add(Patch({{1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 1, 0}}), "B");
  CBiIds knit;
  ASSERT_EQ(BiSheetKnit(1, {GetSolidBiId(a), GetSolidBiId(b)}, &knit, 0, 0, 1e-6), 1) << BiError();
  const int32_t two = Add(knit[0], "Two faces");
  ASSERT_EQ(CBiBody(knit[0]).first_sheet().n_faces(), 2);
  const int32_t block = Add(BiPrimitiveBlock({0, 0, 0}, {f(), f(), f()}), "Block");
  struct Case {
    const char* what;
    std::vector<int32_t> listed;
  };
  const std::vector<Case> cases = {{"nothing", {}}, {"two sheets", {a, b}}, {"two faces", {two}},
                                   {"a solid", {block}}};
  for (const Case& c : cases) {
    for (int command = 0; command < 3; ++command) {
      SCOPED_TRACE(std::string(c.what) + " command " + std::to_string(command));
      GetSolidSelectList().ClearQuiet();
      for (int32_t s : c.listed) GetSolidSelectList().AddBody(s, false);
      const int listed = GetSolidSelectList().Count(kSolidListAny);
      const std::vector<uint8_t> before = Table();
      const int32_t steps = UndoHistoryCount();
      OSKClearMessageBoxLog();
      if (command == 0) ExtendSheetToBox(true, {-1, -1, -1}, {2, 2, 1});
      else if (command == 1) ExtendSheetToPoint(true, {3, 0, 0});
      else UntrimSheetInStock(true);
      ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
      EXPECT_EQ(OSKMessageBoxLog()[0].text, want);
      EXPECT_EQ(Table(), before);
      EXPECT_EQ(UndoHistoryCount(), steps);
      EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), listed);
    }
  }
}

// The modeller calls refuse what they cannot work on with the error that says why, and make
// no body.
TEST_F(Sheets, TheModellerCallsRefuseTheWrongBodiesAndArguments) {
  const CBiId sheet = Patch({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {f(), f(), f()});
  ASSERT_NE(sheet, 0u);
  ASSERT_NE(block, 0u);
  CBiBBox box;
  box.add({0, 0, 0});
  box.add({2 * f(), 2 * f(), f()});
  SBiSplineLoop2 loops[2];
  CBiIds pieces;
  int complete = 1;
  struct Case {
    const char* what;
    std::function<bool()> call;  // true when no body came out
    int error;
  };
  const std::vector<Case> cases = {
      {"split of a sheet", [&] { return BiSplit(sheet, &pieces, &complete) == 0; }, kBiErrWrongKind},
      {"split with nothing selected", [&] { return BiSplit(block, &pieces, &complete) == 0; }, kBiErrBadArgument},
      {"extension of a solid", [&] { return BiSheetExtendBox(block, box) == 0; }, kBiErrWrongKind},
      {"extension to an empty box", [&] { return BiSheetExtendBox(sheet, CBiBBox{}) == 0; }, kBiErrBadArgument},
      {"extension to a point at infinity",
       [&] { return BiSheetExtendPoint(sheet, {HUGE_VAL, 0, 0}) == 0; }, kBiErrBadArgument},
      {"untrim of a solid", [&] { return BiSheetUntrim(block) == 0; }, kBiErrWrongKind},
      {"trim by two chains", [&] { return BiSheetTrim(sheet, 0, 2, loops) == 0; }, kBiErrBadArgument},
      {"trim of a solid", [&] { return BiSheetTrim(block, 0, 1, loops) == 0; }, kBiErrWrongKind},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.call());
    EXPECT_EQ(BiError(), c.error);
  }
  EXPECT_TRUE(pieces.empty());
  EXPECT_EQ(complete, 0);
}

}  // namespace
