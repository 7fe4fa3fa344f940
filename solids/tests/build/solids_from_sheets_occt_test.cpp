// Sheets made solids through the solid-from-sheets dialog and its command, and listed sheets
// turned inside out, on the OpenCASCADE modeller. Oracles: OpenCASCADE's BRepCheck_Analyzer
// (CBiBody::check) on every result and the closed-form volumes of the unit cube and of slabs.
#include "solids/build/solids_from_sheets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/select_list.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/tests/shape_test_support.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "platform/tests/support/test_skip.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "solids/bi/body_interface.h"
#include "solids/build/sheets.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/tests/bi/bi_fixture.h"
#include "solids/tests/windows/palette_fixture.h"
#include "solids/tests/windows/palette_occt_fixture.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

namespace {

// Fixture for the sheet commands. SetUp puts SheetsToSolid into the palette hooks, so that the
// dialog's item hits reach the same command that some tests call directly. A test adds bodies with
// Add, lists them with List, notes Live(), runs the command and finds the result with Made. The
// modeller works in its own units and the tests think in part units, so lengths go in multiplied
// by f_ and volumes come out divided by its cube.
class SheetsToSolids : public solidtest::OcctPaletteTest {
 protected:
  void SetUp() override {
    solidtest::OcctPaletteTest::SetUp();
    // TearDown tests the same flag: without a start palette_ was never filled, and putting it back
    // would install empty hooks.
    if (!started_) return;
    palette_ = GetSolidPaletteHooks();
    SolidPaletteHooks p = palette_;
    p.sheetsToSolid = SheetsToSolid;  // as the program fills it
    SetSolidPaletteHooks(p);
    // Set for every test, so that none depends on the value an earlier one left.
    SetKnitOption(false);
    f_ = ModellerToFactor();
  }
  void TearDown() override {
    if (started_) SetSolidPaletteHooks(palette_);
    solidtest::OcctPaletteTest::TearDown();
  }

  // A zero body is reported but not fatal, since gtest's ASSERT macros cannot be used in a
  // function that returns a value. The record is added even then.
  int32_t Add(CBiId body, const char* name, int16_t cs) {
    EXPECT_NE(body, 0u) << BiError();
    SolidRec r;
    r.bodyId = uint64_t(body);
    r.cs = cs;
    return AddSolidToList(r, name);
  }
  // The faces of the unit cube (part units) whose boxes pass `keep`, as sheet bodies.
  template <class Keep>
  CBiIds CubeFaces(Keep keep) {
    // The predicate sees boxes in modeller units, so it has to compare with multiples of f_ and
    // not with 0 or 1. Faces that pass are marked on the cube, and the marked ones become the
    // sheets.
    const CBiId cube = BiPrimitiveBlock({0, 0, 0}, {f_, f_, f_});
    for (CBiFace face = CBiBody(cube).first_topology().first_face(); face.is(); face = face.next())
      if (keep(face.precise_bbox())) face.select(0);
    return BiBodyFacesToSheets(cube, 1);
  }
  // The unit square sheet (part units) at height z.
  CBiId UnitSheet(double z) {
    // The plane is given by its centre and a vector of half its width, so the sheet spans 0 to f_
    // in x and y. Its normal is +z, which the offset and invert tests rely on.
    return BiShapePlane({f_ / 2, f_ / 2, z * f_}, CBiUnitVector(0, 0, 1), CBiVector(f_ / 2, 0, 0), 1);
  }
  // Adds to what is already listed, in the order given. That order matters to the commands, as the
  // first sheet becomes the result's source.
  static void List(std::initializer_list<int32_t> solids) {
    for (int32_t s : solids) GetSolidSelectList().AddBody(s, false);
  }
  static std::vector<int32_t> Live() {
    std::vector<int32_t> out;
    // Solid numbers start at 1 and run up to SolidCount() itself.
    for (int32_t n = 1; n <= SolidCount(); ++n)
      if (IsSolidLive(n)) out.push_back(n);
    return out;
  }
  // The one solid made since `before`.
  static int32_t Made(const std::vector<int32_t>& before) {
    // Compares with the earlier list instead of taking the highest number, so it does not matter
    // whether the sheets used are still live. With none or several made it returns 0, and callers
    // assert a number above 0 before they read the record.
    std::vector<int32_t> made;
    for (int32_t n : Live())
      if (std::find(before.begin(), before.end(), n) == before.end()) made.push_back(n);
    EXPECT_EQ(made.size(), 1u);
    return made.size() == 1 ? made[0] : 0;
  }
  // Volume in cubic part units, after the modeller's own check.
  double Volume(int32_t solid) {
    // The mass properties are in cubic modeller units. With a factor of 0.0254, for example, a
    // unit cube gives about 1.6387e-5, and dividing by 0.0254 cubed gives 1. If the call fails, v
    // stays 0 and the caller's comparison fails too.
    const CBiBody b(GetSolidBiId(solid));
    EXPECT_EQ(b.check(), 0) << solid;
    EXPECT_GE(b.type(), 9) << "a solid";
    double v = 0;
    EXPECT_EQ(b.mass_props(1e-8, nullptr, &v, nullptr, nullptr), 0);
    return v / (f_ * f_ * f_);
  }
  static std::string Name(int32_t solid) {
    char b[256];
    return GetSolidName(solid, b);
  }
  // Expected alert texts are read from the resource, so the tests hold in whatever language is
  // loaded.
  static std::string Text(int16_t entry) {
    char t[256];
    getlocalresstr(t, 27, entry);
    return t;
  }
  // Radio 2 is cap, 3 extrude and 4 offset. The ASSERT leaves only this helper, not the test that
  // called it.
  void OpenDialogInMode(int16_t radio) {
    ToggleSheetsToSolidDialog(true);
    ASSERT_TRUE(GetWindowOfNumber(kSheetsToSolidWindow));
    SheetsToSolidItemHit(radio, false);
  }

  double f_ = 1;
  SolidPaletteHooks palette_;
};

// Each inherited property comes from a sheet that can be told apart: the CS and source from the
// first, the name from the last, the tolerance from the third.
TEST_F(SheetsToSolids, SixCubeFacesOneInAnotherCSKnitIntoTheUnitCubeInTheFirstSheetsCS) {
  const CBiIds faces = CubeFaces([](const CBiBBox&) { return true; });
  ASSERT_EQ(faces.size(), 6u);
  std::vector<int32_t> sheets;
  for (CBiId f : faces) sheets.push_back(Add(f, "Face", cs_));
  // Sheet 3 lies in a CS moved by (5, 0, 0): its body is shifted back, so that in the part it
  // stays on the cube.
  trMatrix m;
  GetIdentityMatrix(m);
  TranslateMatrix(m, {5, 0, 0});
  ClassifyMatrix(m);
  const int16_t moved = NewCSFromMatrix(m, 1, "moved");
  // The two moves cancel: a point at x = 0.5 is stored at -4.5 in the body, and the CS moved by 5
  // brings it back to 0.5. Knitting the bodies without regard to their CSs would leave a gap at
  // this face.
  trMatrix back;
  GetIdentityMatrix(back);
  TranslateMatrix(back, {-5, 0, 0});
  ClassifyMatrix(back);
  const CBiId shifted = TransformSolidBody(nullptr, sheets[2], cs_, back, true);
  ASSERT_NE(shifted, 0u);
  SetSolidBiId(sheets[2], shifted);
  SetSolidCS(sheets[2], moved);
  // The smallest value belongs to the third sheet, so taking the first sheet's 0.004 or the last
  // one's 0.006 would show. The tolerances are set after the shift because the third sheet has a
  // new body by then.
  const double tols[] = {0.004, 0.003, 0.001, 0.002, 0.005, 0.006};
  for (size_t i = 0; i < 6; ++i) SetBodyFacetTolerance(GetSolidBiId(sheets[i]), tols[i]);
  for (int32_t s : sheets) List({s});
  SetSolidName(sheets[5], "Last sheet");

  // The baselines are taken after all preparation, so that the differences below are the command's
  // alone.
  const std::vector<int32_t> before = Live();
  const int bodies = BiDatabaseCount();
  const int32_t steps = UndoHistoryCount();
  SheetsToSolid(kSolidifyKnit, true);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  const int32_t cube = Made(before);
  ASSERT_GT(cube, 0);
  EXPECT_NEAR(Volume(cube), 1, 1e-9);
  EXPECT_EQ(GetSolidCS(cube), cs_) << "the first sheet's CS";
  double tol = 0;
  GetBodyFacetTolerance(GetSolidBiId(cube), &tol);
  EXPECT_NEAR(tol, 0.001, 1e-12) << "the smallest of the sheets'";
  EXPECT_EQ(BiDatabaseCount(), bodies + 1) << "the moved copy is deleted";
  EXPECT_EQ(Name(cube), "Last sheet");
  // The unary plus makes a temporary value, so that EXPECT_EQ binds its reference to that and not
  // to the record's field.
  EXPECT_EQ(+GetSolidRecPtr(cube)->opKind, kOpSolidify);
  EXPECT_EQ(+GetSolidRecPtr(cube)->source, sheets[0]);
  EXPECT_EQ(SolidOpInt(*GetSolidRecPtr(cube), 72), kSolidifyKnit);
  for (int32_t s : sheets) EXPECT_EQ(GetSolidStatus(s), 3) << "with the option key the sheets go dormant";
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0);
  EXPECT_EQ(UndoHistoryCount(), steps + 1);
}

TEST_F(SheetsToSolids, TheOpenCubeAsOneSheetCapsIntoTheUnitCubeAndTheSheetStays) {
  // The bottom and the four sides have their lowest point at z = 0 and pass. The top has it at f_
  // and is left out, which leaves one planar opening to cap.
  const CBiIds faces = CubeFaces([&](const CBiBBox& b) { return b.minpnt.z < f_ / 2; });
  ASSERT_EQ(faces.size(), 5u);
  CBiIds knit;
  ASSERT_EQ(BiSheetKnit(1, faces, &knit, 0, 0, 1e-6), 1) << BiError();
  const int32_t sheet = Add(knit[0], "Open box", cs_);
  List({sheet});
  OpenDialogInMode(2);
  const std::vector<int32_t> before = Live();
  // Item 1 carries out the mode chosen. The false stands for no option key, unlike the true in the
  // knit test, hence the sheet's status 0 below.
  SheetsToSolidItemHit(1, false);
  const int32_t cube = Made(before);
  ASSERT_GT(cube, 0);
  EXPECT_NEAR(Volume(cube), 1, 1e-9);
  EXPECT_EQ(Name(cube), "Open box");
  EXPECT_EQ(SolidOpInt(*GetSolidRecPtr(cube), 72), kSolidifyCap);
  EXPECT_EQ(+GetSolidRecPtr(cube)->source, sheet);
  EXPECT_EQ(GetSolidStatus(sheet), 0) << "without the option key the sheet stays";
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0);
}

// Extrude and offset read the dialog's values; a listed true solid is passed over.
TEST_F(SheetsToSolids, TheDialogExtrudesAndOffsetsTheOneListedSheetByItsValues) {
  // The block spans x = 3 to 4, clear of the unit sheets, and is listed first below, so a command
  // that simply took the first listed solid would fail.
  const int32_t block = Add(BiPrimitiveBlock({3 * f_, 0, 0}, {4 * f_, f_, f_}), "Block", cs_);
  struct Case {
    int16_t radio;
    int32_t mode;
    double item6, item9, item12, volume, zLow, zHigh;
  };
  // The square has area 1, so each volume equals the thickness. Extrude by 0.5 gives 0 to 0.5.
  // Offset by 0.1 along the normal and 0.2 against it gives -0.2 to 0.1, which is 0.3 thick.
  for (const Case& c : {Case{3, kSolidifyExtrude, 0.5, 0, 0, 0.5, 0, 0.5},
                        Case{4, kSolidifyOffset, 0, 0.1, 0.2, 0.3, -0.2, 0.1}}) {
    SCOPED_TRACE(c.mode);
    const int32_t sheet = Add(UnitSheet(0), "Square", cs_);
    List({block, sheet});
    OpenDialogInMode(c.radio);
    SetItemRealValue(kSheetsToSolidWindow, 6, c.item6);
    SetItemRealValue(kSheetsToSolidWindow, 9, c.item9);
    SetItemRealValue(kSheetsToSolidWindow, 12, c.item12);
    const std::vector<int32_t> before = Live();
    SheetsToSolidItemHit(1, false);
    EXPECT_TRUE(OSKMessageBoxLog().empty());
    const int32_t made = Made(before);
    ASSERT_GT(made, 0);
    EXPECT_NEAR(Volume(made), c.volume, 1e-9);
    const CBiBBox box = CBiBody(GetSolidBiId(made)).precise_bbox();
    EXPECT_NEAR(box.minpnt.z / f_, c.zLow, 1e-9);
    EXPECT_NEAR(box.maxpnt.z / f_, c.zHigh, 1e-9);
    const SolidRec& r = *GetSolidRecPtr(made);
    // Layout of the operation data: the mode is a 4-byte integer at 72, followed by doubles at 76,
    // 84 and 92. Item 6 comes last there although it has the lowest item number.
    EXPECT_EQ(SolidOpInt(r, 72), c.mode);
    EXPECT_DOUBLE_EQ(SolidOpDouble(r, 76), c.item9);
    EXPECT_DOUBLE_EQ(SolidOpDouble(r, 84), c.item12);
    EXPECT_DOUBLE_EQ(SolidOpDouble(r, 92), c.item6);
    EXPECT_EQ(+r.source, sheet);
    EXPECT_EQ(GetSolidStatus(block), 0);
  }
}

TEST_F(SheetsToSolids, ASelectionThatDoesNotFitAlertsItsEntryAndChangesNothing) {
  const int32_t block = Add(BiPrimitiveBlock({3 * f_, 0, 0}, {4 * f_, f_, f_}), "Block", cs_);
  const int32_t a = Add(UnitSheet(0), "A", cs_), b = Add(UnitSheet(2), "B", cs_);
  struct Case {
    const char* what;
    int32_t mode;
    std::vector<int32_t> listed;
    int16_t entry;
  };
  // Entry 3 answers several sheets in a mode that takes one, entry 2 no sheet at all, entry 1 an
  // unknown mode. True solids do not count as sheets, so {a, block, b} is two and {block} is none.
  // The unknown modes get one valid sheet, so that only the mode can be at fault.
  for (const Case& c : {Case{"extrude of two sheets", kSolidifyExtrude, {a, b}, 3},
                        Case{"cap of two sheets", kSolidifyCap, {a, block, b}, 3},
                        Case{"offset of none", kSolidifyOffset, {block}, 2},
                        Case{"knit of none", kSolidifyKnit, {block}, 2},
                        Case{"extrude of nothing listed", kSolidifyExtrude, {}, 2},
                        Case{"an unknown mode", 0, {a}, 1},
                        Case{"another unknown mode", 5, {a}, 1}}) {
    SCOPED_TRACE(c.what);
    // A refused command leaves the selection standing, so without this each case would add to the
    // one before.
    GetSolidSelectList().ClearQuiet();
    for (int32_t s : c.listed) List({s});
    const int32_t count = SolidCount();
    const int32_t steps = UndoHistoryCount();
    const int bodies = BiDatabaseCount();
    SheetsToSolid(c.mode, true);
    ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
    EXPECT_EQ(OSKMessageBoxLog()[0].text, Text(c.entry));
    // Without this, a missing string would pass, as two empty texts compare equal.
    EXPECT_FALSE(Text(c.entry).empty());
    OSKClearMessageBoxLog();
    EXPECT_EQ(SolidCount(), count);
    EXPECT_EQ(UndoHistoryCount(), steps) << "no undo state";
    EXPECT_EQ(BiDatabaseCount(), bodies);
    for (int32_t s : {block, a, b}) EXPECT_EQ(GetSolidStatus(s), 0);
    EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), int(c.listed.size())) << "the selection stays";
  }
}

TEST_F(SheetsToSolids, InvertTurnsTheListedSheetsInOneUndoStepAndLeavesTrueSolids) {
  const int32_t block = Add(BiPrimitiveBlock({3 * f_, 0, 0}, {4 * f_, f_, f_}), "Block", cs_);
  const int32_t a = Add(UnitSheet(0), "A", cs_), b = Add(UnitSheet(2), "B", cs_);
  // Looks at the first face only, which is enough for a sheet of one face, and takes the normal in
  // the middle of its parameter range.
  auto normalZ = [](int32_t s) {
    const CBiFace face = CBiBody(GetSolidBiId(s)).first_topology().first_face();
    double u0, u1, v0, v1;
    EXPECT_EQ(face.param_bounds(&u0, &u1, &v0, &v1), 1);
    CBiUnitVector n;
    EXPECT_EQ(face.normal((u0 + u1) / 2, (v0 + v1) / 2, &n), 1);
    return n.z;
  };
  auto blockFaces = [&] {
    std::vector<double> z;
    const CBiBody body(GetSolidBiId(block));
    for (CBiFace face = body.first_topology().first_face(); face.is(); face = face.next()) {
      double u0, u1, v0, v1;
      face.param_bounds(&u0, &u1, &v0, &v1);
      CBiUnitVector n;
      face.normal((u0 + u1) / 2, (v0 + v1) / 2, &n);
      // The weights 1, 2 and 3 give the six axis-aligned faces the values ±1, ±2 and ±3. Any
      // turned face changes its value, the top for instance from 3 to -3, and a swap of faces
      // shows as well.
      z.push_back(n.x + 2 * n.y + 3 * n.z);
    }
    return z;
  };
  const std::vector<double> blockBefore = blockFaces();

  List({block});
  int32_t steps = UndoHistoryCount();
  InvertListedSheets();
  EXPECT_EQ(UndoHistoryCount(), steps) << "only a true solid listed: no undo state";
  EXPECT_EQ(blockFaces(), blockBefore);

  List({a, b});
  ASSERT_NEAR(normalZ(a), 1, 1e-12);
  ASSERT_NEAR(normalZ(b), 1, 1e-12);
  // Kept from before the command, both to see that the solid gets another body and to look the old
  // one up at the end.
  const CBiId bodyA = GetSolidBiId(a);
  InvertListedSheets();
  EXPECT_EQ(UndoHistoryCount(), steps + 1) << "one undo step";
  EXPECT_NEAR(normalZ(a), -1, 1e-12);
  EXPECT_NEAR(normalZ(b), -1, 1e-12);
  EXPECT_NE(GetSolidBiId(a), bodyA) << "the solid takes a turned copy";
  EXPECT_EQ(Name(a), "A") << "and keeps its name";
  EXPECT_EQ(blockFaces(), blockBefore);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_NEAR(normalZ(a), -1, 1e-12);
  const CBiBody before(bodyA);
  ASSERT_TRUE(before.is()) << "the old body stays for the undo state";
}

}  // namespace
