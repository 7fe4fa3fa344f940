// The prompt window's rubber band in the geometry window's port: the readout of the mouse in the
// current CS, the exclusive-or line from the construction's anchor drawn, erased by the next
// redraw and left alone after a repaint, and the idle step that runs it in states 3 and 15 only.
#include "app/prompt_band.h"

#include "app/click_tests.h"
#include "app/construction_inputs.h"
#include "app/window_clicks.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/constructions/constructions.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/workgroups.h"
#include "platform/toolbox_util.h"

#include "app/tests/delete_fixture.h"
#include "app/tests/test_dialog.h"
#include "display/view/view_matrices.h"
#include "platform/events.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"

#include <gtest/gtest.h>

#include <cmath>

namespace deltest {
namespace {

class PromptBandTest : public DeletionPart {
 protected:
  void SetUp() override {
    DeletionPart::SetUp();
    // Part units on the screen: 8 pixels a unit, the CS origin at (100, 75) of the window.
    GetDefaultViewRecord(&CurrentView());
    CurrentView().zoom = 8;
    CurrentView().panX = 100;
    CurrentView().panY = 75;
    ClearViewMatrixCache();
    SetCurCS(cs1_, false);
    ASSERT_NE(kvtest::OpenTestDialog(11, kvtest::TestItems(20, editText), Rect{300, 300, 400, 500}), nullptr);
    for (int16_t item : {9, 19, 20}) TKInitNumericEditText(true, 11, item, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    SetItemReal(11, 9, 0);  // the depth
    // The port starts white, so that every pixel the band inverts shows.
    SetPort(geoWindow_);
    RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&white);
    Rect all = geoWindow_->portRect;
    PaintRect(&all);
    SetRubberBandAnchor(nullptr);
    RedrawRubberBand15(false);  // forgets any end point an earlier test left
    gPaletteToolState = 15;
  }
  void TearDown() override {
    SetRubberBandAnchor(nullptr);
    TKCloseDialog(11);
    gPaletteToolState = 40;
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    SetMouseState(Point{0, 0}, false);
    DeletionPart::TearDown();
  }
  // A point of the geometry window's port in global coordinates.
  Point GlobalAt(int16_t h, int16_t v) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(geoWindow_);
    Point p{v, h};
    LocalToGlobal(&p);
    SetPort(saved);
    return p;
  }
  // Puts the mouse at a point of the geometry window's port.
  void MouseAt(int16_t h, int16_t v) { SetMouseState(GlobalAt(h, v), false); }
  // How many pixels of the row (or column) between a and b are not white.
  int Marked(bool row, int16_t at, int16_t a, int16_t b) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(geoWindow_);
    int n = 0;
    for (int16_t i = a; i <= b; ++i) {
      RGBColor c{};
      if (row)
        GetCPixel(i, at, &c);
      else
        GetCPixel(at, i, &c);
      if (c.red != 0xFFFF || c.green != 0xFFFF || c.blue != 0xFFFF) ++n;
    }
    SetPort(saved);
    return n;
  }
};

TEST_F(PromptBandTest, TheReadoutShowsTheMouseInTheCurrentCS) {
  MouseAt(150, 75);  // 50 pixels right of the origin: x = 50 / 8
  RedrawRubberBand3();
  EXPECT_DOUBLE_EQ(GetItemReal(11, 19), 6.25);
  EXPECT_DOUBLE_EQ(GetItemReal(11, 20), 0);
  MouseAt(100, 115);  // 40 pixels down: y = -40 / 8
  RedrawRubberBand3();
  EXPECT_DOUBLE_EQ(GetItemReal(11, 19), 0);
  EXPECT_DOUBLE_EQ(GetItemReal(11, 20), -5);
  EXPECT_EQ(Marked(true, 75, 101, 160), 0) << "state 3 draws no band";
}

TEST_F(PromptBandTest, TheBandIsDrawnErasedByTheNextAndLeftAfterARepaint) {
  const TPt3d origin{0, 0, 0};
  SetRubberBandAnchor(&origin);
  MouseAt(150, 75);
  RedrawRubberBand15(true);
  const int horizontal = Marked(true, 75, 102, 148);
  EXPECT_GT(horizontal, 15) << "a grey line along the row";
  EXPECT_LT(horizontal, 47) << "the grey pattern leaves every other pixel";
  EXPECT_EQ(RubberBandLastEnd().h, 150);
  EXPECT_EQ(RubberBandLastEnd().v, 75);
  // The mouse moves down: the old line goes, the new one shows.
  MouseAt(100, 115);
  RedrawRubberBand15(true);
  EXPECT_EQ(Marked(true, 75, 102, 148), 0);
  EXPECT_GT(Marked(false, 100, 77, 113), 10);
  // A repaint has removed the line itself: the next redraw must not draw it again.
  SetRubberBandSkipErase();
  MouseAt(130, 75);
  RedrawRubberBand15(false);
  EXPECT_GT(Marked(false, 100, 77, 113), 10) << "the vertical line is not drawn over";
  EXPECT_EQ(Marked(true, 75, 102, 128), 0) << "draw false: no new line";
  // Without an anchor nothing is drawn and the end point is forgotten.
  SetRubberBandAnchor(nullptr);
  MouseAt(160, 40);
  RedrawRubberBand15(true);
  EXPECT_EQ(RubberBandLastEnd().h, -32000);
  EXPECT_EQ(Marked(true, 40, 101, 159), 0);
}

TEST_F(PromptBandTest, TheIdleStepRunsInStatesThreeAndFifteenWhenTheMouseMoved) {
  const TPt3d origin{0, 0, 0};
  SetRubberBandAnchor(&origin);
  struct Case {
    int32_t state;
    bool applies;
  };
  const Case cases[] = {{40, false}, {34, false}, {3, true}, {15, true}};
  for (const Case& c : cases) {
    gPaletteToolState = c.state;
    MouseAt(110 + int16_t(c.state), 75);
    EXPECT_EQ(PromptBandIdleStep(Point{1, int16_t(c.state)}, false), c.applies) << c.state;
  }
  // State 15 drew the band; the same mouse again draws nothing new (the line stays).
  const int before = Marked(true, 75, 102, 124);
  EXPECT_GT(before, 5);
  EXPECT_TRUE(PromptBandIdleStep(Point{1, 15}, false));
  EXPECT_EQ(Marked(true, 75, 102, 124), before);
  // Forced, it redraws: the XOR erase and draw of the same line leave it as it was.
  EXPECT_TRUE(PromptBandIdleStep(Point{1, 15}, true));
  EXPECT_EQ(Marked(true, 75, 102, 124), before);
}

// A press in window 9 enters the point of states 3 and 15 where it lies (pixel (124, 59) is
// (3, 2) at 8 pixels a unit about (100, 75)): state 3 makes a point there at the prompt's depth,
// state 15 the chain's points and the line between them with the band from the last, a press on
// the last point again ends the chain; in the resting state the press makes nothing.
TEST_F(PromptBandTest, APressInTheGeometryWindowEntersThePointOfStates3And15) {
  InstallToolkitConstructionInputs();
  ClearWindowClickRegistries();
  WireClickTests();
  SetItemReal(11, 9, 0.5);
  const auto press = [&](int16_t h, int16_t v) {
    EventRecord e{};
    e.what = mouseDown;
    e.when = TickCount();
    e.where = GlobalAt(h, v);
    ForgetLastClick();
    DoContentClick(&e, 9);
  };
  const auto slots = [](int32_t type) { return WGArrayCount(*GetWGRec(GetCurWG()), type); };
  // Live entities of a type in the current workgroup.
  const auto count = [&](int32_t type) {
    int n = 0;
    for (int32_t slot = 0; slot <= slots(type); ++slot)
      if (IsValidGeo(GeoRef{slot, type})) ++n;
    return n;
  };
  // Live points at (x, y, z).
  const auto pointsAt = [&](double x, double y, double z) {
    int n = 0;
    for (int32_t slot = 0; slot <= slots(kGeoPoint); ++slot) {
      trPoint r{};
      if (!GetPointRecord(slot, false, r) || IsDeletedStatus(r.status)) continue;
      if (std::fabs(r.x - x) < 1e-9 && std::fabs(r.y - y) < 1e-9 && std::fabs(r.z - z) < 1e-9) ++n;
    }
    return n;
  };
  const auto state = [](int32_t s) {
    gPaletteToolState = s;
    SetPaletteState(s);
  };
  const int32_t points0 = count(kGeoPoint), lines0 = count(kGeoLine);

  state(40);
  press(124, 59);
  EXPECT_EQ(count(kGeoPoint), points0) << "no point entry while resting";

  state(3);
  press(124, 59);
  EXPECT_EQ(count(kGeoPoint), points0 + 1);
  EXPECT_EQ(pointsAt(3, 2, 0.5), 1);
  EXPECT_EQ(count(kGeoLine), lines0);

  state(15);
  press(124, 59);
  EXPECT_EQ(pointsAt(3, 2, 0.5), 2) << "the chain's first point";
  EXPECT_TRUE(RubberBandAnchorSet());
  press(140, 59);
  EXPECT_EQ(pointsAt(5, 2, 0.5), 1);
  EXPECT_EQ(count(kGeoLine), lines0 + 1) << "the line from the last point to the new one";
  EXPECT_TRUE(RubberBandAnchorSet());
  press(140, 59);
  EXPECT_EQ(count(kGeoLine), lines0 + 1);
  EXPECT_EQ(pointsAt(5, 2, 0.5), 1) << "the last point again ends the chain";
  EXPECT_FALSE(RubberBandAnchorSet());

  ConstructCursorChain(true);
  state(40);
  ClearWindowClickRegistries();
  SetConstructionInputs(nullptr);
}

}  // namespace
}  // namespace deltest
