// The hole extraction dialog made from the program's resources, reached from item 11 of the CAD
// palette's solid-derived geometry level, running on a block of the OpenCASCADE module with a
// through hole of radius 5 at (10, 15) (millimetres). Oracle: the hole the block was cut with.
#include "ui/dialogs/hole_extract_dialog.h"

#include <cmath>
#include <vector>

#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "platform/tests/support/test_skip.h"
#include "platform/window_slots.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cadpalette/palette_levels.h"
#include "ui/tests/dialogs/small_dialogs_fixture.h"

namespace {

using smalldlg::gUndoKinds;
using smalldlg::SmallDialogsTest;

constexpr int16_t W = kHoleExtractWindow;
const double kPi = std::acos(-1.0);

CBiId Cylinder(double x, double y, double z0, double h, double r) {
  if (BiShapeListBegin() || BiShapeBegin() ||
      BiShapeEdgeEllipse({x, y, z0}, CBiUnitVector(0, 0, 1), CBiVector(r, 0, 0), 1, 0, 2 * kPi) || BiShapeEnd() ||
      BiShapeListEnd())
    return CBiId();
  return BiShapeExtrude(1, CBiVector(0, 0, h), 0, 1);
}

class HoleExtractDialog : public SmallDialogsTest {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    SmallDialogsTest::SetUp();
    if (HasFatalFailure()) return;
    // The part of the test kit's modeller goes, and one of OpenCASCADE's takes its place.
    if (rPart.open) ClosePart(true, false);
    BiDatabaseClose();
    solidtest::StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NewPart("hole_extract_dialog.ekvx"));
    ASSERT_TRUE(SolidTableLoaded());
    SetPartUnits(false);
    SetModellerScale(false);
    ASSERT_TRUE(SetCurCS(1, false));
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().ClearHighlightFlag();
    savedToolkit_ = GetToolkitHooks();
    ToolkitHooks th = savedToolkit_;
    th.closeWindowByNumber = [](int16_t n) {
      if (CDlog* d = DialogObjectOf(n)) delete d;
    };
    SetToolkitHooks(th);
    started_ = true;
#endif
  }
  void TearDown() override {
    if (!started_) return;
    for (int16_t n : {W, kCADPalWindow})
      if (CDlog* d = DialogObjectOf(n)) {
        delete d;
        SetSlot(n, nullptr, nullptr);
      }
    ClearCADPalToolHandlers();
    SetSolidFeatureToolHooks({});
    SetToolkitHooks(savedToolkit_);
    SmallDialogsTest::TearDown();
    bi::InstallTestKit();  // the other tests of this program run on the test kit
  }
  static void HoledBlock() {
    CBiId body = BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02});
    body = BiBoolean(body, Cylinder(0.010, 0.015, -0.005, 0.030, 0.005), kBiSubtraction);
    ASSERT_NE(uint64_t(body), 0u);
    SolidRec r;
    r.bodyId = uint64_t(body);
    r.cs = 1;
    const int32_t solid = AddSolidToList(r, "holed block");
    ASSERT_GT(solid, 0);
    GetSolidRecPtr(solid)->selected = 1;
    for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next())
        GetSolidSelectList().AddWithValue(solid, f.entity(), kSolidListFace, 0, false);
  }
  static std::vector<int32_t> LiveCircles() {
    std::vector<int32_t> out;
    for (int32_t s = 1; s <= GetGeoSlotCount(kGeoCircle); ++s)
      if (IsGeoNotDeleted(GetCurWG(), MakeGeoRef(s, kGeoCircle))) out.push_back(s);
    return out;
  }
  static double StoredTolerance() {
    double t = -1;
    EXPECT_EQ(DlogDefaults(W).Load(&t, sizeof t), 0);
    return t;
  }
  static void OpenFromPalette() {
    RegisterCADPaletteLevels();
    SolidFeatureToolHooks solid;
    solid.holeExtractDialog = ToggleHoleExtractDialog;
    SetSolidFeatureToolHooks(solid);
    ShowCADPalette();
    ASSERT_NE(OpenCADPal(), nullptr);
    SetCurrentCADSubPalette(kSolidFeatureTools);
    CADPalToolHit(kHoleExtractPaletteItem);
    ASSERT_NE(dynamic_cast<CHoleExtract*>(DialogObjectOf(W)), nullptr);
  }

  ToolkitHooks savedToolkit_;
  bool started_ = false;
};

// Opened from the palette with the default tolerance, a typed tolerance and the action button
// make the hole's circle (one undo state of kind 10), and closing the window keeps the
// tolerance in the defaults record and releases the palette's switch.
TEST_F(HoleExtractDialog, TypedToleranceRunsTheExtractionAndIsStored) {
  HoledBlock();
  OpenFromPalette();
  EXPECT_NE(TKGetItemValue(kCADPalWindow, kHoleExtractPaletteItem), 0);
  auto* d = dynamic_cast<CHoleExtract*>(DialogObjectOf(W));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetDefaultItem(), 1);
  EXPECT_NEAR(GetItemReal(W, 2), 0.01, 1e-12);
  TKSetItemText(W, 2, "0.02");
  Hit(W, 1);
  EXPECT_EQ(gUndoKinds, std::vector<int32_t>{10});
  const std::vector<int32_t> made = LiveCircles();
  ASSERT_EQ(made.size(), 1u);
  trCircle c;
  ASSERT_TRUE(GetCircleRecord(made[0], false, c));
  EXPECT_NEAR(c.centre[0], 10, 1e-6);
  EXPECT_NEAR(c.centre[1], 15, 1e-6);
  EXPECT_NEAR(c.radius, 5, 1e-6);
  // Only item 1 acts.
  Hit(W, 2);
  Hit(W, 3);
  EXPECT_EQ(gUndoKinds.size(), 1u);
  delete DialogObjectOf(W);
  EXPECT_EQ(DialogObjectOf(W), nullptr);
  EXPECT_EQ(TKGetItemValue(kCADPalWindow, kHoleExtractPaletteItem), 0);
  EXPECT_NEAR(StoredTolerance(), 0.02, 1e-12);
}

// A tolerance typed and the dialog closed from the palette without the action: kept for the
// next opening, and nothing made; the palette item closes window 164 and its switch goes off.
TEST_F(HoleExtractDialog, ClosingFromThePaletteKeepsTheTypedTolerance) {
  OpenFromPalette();
  TKSetItemText(W, 2, "0.125");
  CADPalToolHit(kHoleExtractPaletteItem);
  EXPECT_EQ(DialogObjectOf(W), nullptr);
  EXPECT_EQ(TKGetItemValue(kCADPalWindow, kHoleExtractPaletteItem), 0);
  EXPECT_NEAR(StoredTolerance(), 0.125, 1e-12);
  CADPalToolHit(kHoleExtractPaletteItem);
  ASSERT_NE(DialogObjectOf(W), nullptr);
  EXPECT_NEAR(GetItemReal(W, 2), 0.125, 1e-12);
  EXPECT_TRUE(LiveCircles().empty());
  EXPECT_TRUE(gUndoKinds.empty());
}

// The action button's picture: 30080 (30081 while an operation is edited), pressed 100 more;
// the other items have none.
TEST_F(HoleExtractDialog, PictureIdsOfTheItems) {
  ToggleHoleExtractDialog(true);
  CDlog* d = DialogObjectOf(W);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetItemPictID(1, 0), 30080);
  EXPECT_EQ(d->GetItemPictID(1, 1), 30180);
  EXPECT_EQ(d->GetItemPictID(2, 0), 0);
  EXPECT_EQ(d->GetItemPictID(2, 1), 0);
  ToggleHoleExtractDialog(false);
  EXPECT_EQ(DialogObjectOf(W), nullptr);
}

}  // namespace
