// The ellipse dialog made from the program's resources: the curve it adds checked against the
// ellipse's own equation, the semi-axis typed as a diameter in a lathe CS, the values kept in
// the defaults record, the zero semi-axis refused, and the shapes palette's tool that opens it
// and is released when the dialog closes.
#include "ui/dialogs/ellipse_dialog.h"

#include <cmath>

#include "geometry/machine_def_seam.h"
#include "geometry/tests/cs_fixture.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/geom_spline.h"
#include "toolkit/items/edit_validation.h"
#include "platform/window_slots.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cadpalette/palette_levels.h"
#include "ui/dialogs/cadpalette/palette_tools.h"
#include "ui/tests/dialogs/small_dialogs_fixture.h"

namespace {

using smalldlg::gUndoKinds;
using smalldlg::SmallDialogsTest;

class EllipseDialog : public SmallDialogsTest {
 protected:
  void SetUp() override {
    SmallDialogsTest::SetUp();
    savedToolkit_ = GetToolkitHooks();
    ToolkitHooks th = savedToolkit_;
    th.closeWindowByNumber = [](int16_t n) {
      if (CDlog* d = DialogObjectOf(n)) delete d;
    };
    SetToolkitHooks(th);
  }
  void TearDown() override {
    for (int16_t n : {kEllipseWindow, kCADPalWindow})
      if (CDlog* d = DialogObjectOf(n)) {
        delete d;
        SetSlot(n, nullptr, nullptr);
      }
    ClearCADPalToolHandlers();
    SetToolkitHooks(savedToolkit_);
    SmallDialogsTest::TearDown();
  }
  // The highest curve slot in use.
  static int32_t Curves() {
    const WGRec* r = GetWGRec(GetCurWG());
    trCurve c{};
    for (int32_t i = r ? r->curveCount : 0; i > 0; --i)
      if (GetCurveRecord(i, c) && c.status != 1) return i;
    return 0;
  }
  // The last curve, in the current CS; its points must satisfy the ellipse's equation.
  static void ExpectEllipse(double cx, double cy, double cz, double a, double b) {
    Geom::Spline s;
    GetCurveSpline(GetCurWG(), Curves(), s, GetCurCS(), false);
    ASSERT_TRUE(s.valid());
    EXPECT_TRUE(s.closed());
    double maxX = -1e9, maxY = -1e9;
    for (int i = 0; i <= 200; ++i) {
      const TPt3d p = s.eval(i / 200.0);
      const double u = (p.x - cx) / a, v = (p.y - cy) / b;
      EXPECT_NEAR(u * u + v * v, 1.0, 1e-3) << "t " << i / 200.0;
      EXPECT_NEAR(p.z, cz, 1e-9);
      maxX = std::max(maxX, p.x - cx);
      maxY = std::max(maxY, p.y - cy);
    }
    EXPECT_NEAR(maxX, a, 1e-3);
    EXPECT_NEAR(maxY, b, 1e-3);
    const TPt3d start = s.eval(0);
    EXPECT_NEAR(start.x, cx + a, 1e-9);
    EXPECT_NEAR(start.y, cy, 1e-9);
  }
  ToolkitHooks savedToolkit_;
};

TEST_F(EllipseDialog, InitialValuesAddAUnitCircleAroundTheOrigin) {
  ToggleEllipseDialog(true);
  auto* d = dynamic_cast<CEllipse*>(DialogObjectOf(kEllipseWindow));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetDefaultItem(), 1);
  EXPECT_EQ(TKGetItemKind(kEllipseWindow, 12), kTKRadDiaNumericEditText);
  EXPECT_EQ(TKGetItemKind(kEllipseWindow, 16), kTKRadDiaNumericEditText);
  for (int16_t item : {2, 14, 18}) EXPECT_EQ(TKGetItemKind(kEllipseWindow, item), kTKNumericEditText) << item;
  EXPECT_EQ(Text(kEllipseWindow, 2), "1");
  EXPECT_EQ(Text(kEllipseWindow, 12), "1");
  EXPECT_EQ(Text(kEllipseWindow, 14), "0");
  EXPECT_EQ(Text(kEllipseWindow, 11), LocalText(5, 9));  // not a diameter CS
  const int32_t before = Curves();
  gUndoKinds.clear();
  Hit(kEllipseWindow, 1);
  EXPECT_EQ(Curves(), before + 1);
  EXPECT_EQ(gUndoKinds, std::vector<int32_t>{10});
  ExpectEllipse(0, 0, 0, 1, 1);
  // It stays open for the next one.
  EXPECT_NE(DialogObjectOf(kEllipseWindow), nullptr);
}

TEST_F(EllipseDialog, TypedValuesMakeThatEllipseAndAreKept) {
  ToggleEllipseDialog(true);
  struct Field {
    int16_t item;
    const char* text;
  } fields[] = {{2, "3"}, {12, "1.5"}, {14, "2"}, {16, "-1"}, {18, "0.5"}};
  for (const Field& f : fields) TKSetItemText(kEllipseWindow, f.item, f.text);
  Hit(kEllipseWindow, 1);
  ExpectEllipse(2, -1, 0.5, 3, 1.5);
  // Closed and opened again: the same values come back from the defaults record.
  ToggleEllipseDialog(false);
  EXPECT_EQ(DialogObjectOf(kEllipseWindow), nullptr);
  ToggleEllipseDialog(true);
  for (const Field& f : fields) EXPECT_EQ(Text(kEllipseWindow, f.item), f.text) << f.item;
}

TEST_F(EllipseDialog, ZeroOrNegativeSemiAxisIsRefused) {
  ToggleEllipseDialog(true);
  for (const char* bad : {"0", "-2"}) {
    TKSetItemText(kEllipseWindow, 2, bad);
    EXPECT_FALSE(ValidateEditItem(kEllipseWindow, 2)) << bad;
    TKSetItemText(kEllipseWindow, 12, bad);
    EXPECT_FALSE(ValidateEditItem(kEllipseWindow, 12)) << bad;
  }
  TKSetItemText(kEllipseWindow, 14, "-2");
  EXPECT_TRUE(ValidateEditItem(kEllipseWindow, 14));
}

TEST_F(EllipseDialog, DiameterCSHalvesTheTypedYSemiAxis) {
  struct Restore {
    MachineDefHooks machine = GetMachineDefHooks();
    ~Restore() {
      SetMachineDefHooks(machine);
      BuildWPTable();
      LoadCSList();
    }
  } restore;
  cstest::SetMachine(1);
  cstest::machine.lathe[0] = true;
  SetMachineDefHooks(cstest::TestHooks());
  BuildWPTable();
  LoadCSList();
  const int16_t lathe = NewCSFromMatrix(*GetCSMatrix(-4), 1, "turning");
  ToolkitHooks th = GetToolkitHooks();
  th.diameterDisplay = [] { return true; };
  th.radiusOverride = nullptr;
  SetToolkitHooks(th);
  ASSERT_TRUE(SetCurCS(lathe, false));
  ASSERT_TRUE(IsDiameterCS(GetCurCS()));
  ToggleEllipseDialog(true);
  EXPECT_EQ(Text(kEllipseWindow, 11), LocalText(5, 63));
  TKSetItemText(kEllipseWindow, 2, "4");
  TKSetItemText(kEllipseWindow, 12, "10");
  Hit(kEllipseWindow, 1);
  ExpectEllipse(0, 0, 0, 4, 5);
}

TEST_F(EllipseDialog, ShapesToolOpensItAndClosingReleasesTheTool) {
  RegisterCADPaletteLevels();
  ShowCADPalette();
  ASSERT_NE(OpenCADPal(), nullptr);
  SetCurrentCADSubPalette(kCADMainSet);
  CADPalToolHit(4);
  ASSERT_EQ(CurrentCADSubPalette(), kShapeTools);
  ASSERT_TRUE(TKIsItemEnabled(kCADPalWindow, 14));
  CADPalToolHit(14);
  ASSERT_NE(dynamic_cast<CEllipse*>(DialogObjectOf(kEllipseWindow)), nullptr);
  EXPECT_NE(TKGetItemValue(kCADPalWindow, 14), 0);
  // Closed from its own window: the tool's item goes off.
  delete DialogObjectOf(kEllipseWindow);
  EXPECT_EQ(DialogObjectOf(kEllipseWindow), nullptr);
  EXPECT_EQ(TKGetItemValue(kCADPalWindow, 14), 0);
  // The tool again opens it, and a second click closes it.
  CADPalToolHit(14);
  ASSERT_NE(DialogObjectOf(kEllipseWindow), nullptr);
  CADPalToolHit(14);
  EXPECT_EQ(DialogObjectOf(kEllipseWindow), nullptr);
  EXPECT_EQ(TKGetItemValue(kCADPalWindow, 14), 0);
}

}  // namespace
