#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/geowindow/geo_overlays.h"
#include "display/geowindow/util_markers.h"
#include "display/tests/support/geo_window_fixture.h"
#include "geometry/coord_systems.h"
#include "pathdata/elements/feature.h"

namespace {

using geowin::GeoWindowTest;

// One utility entry with five marker points along the diagonal, two circles (the second
// deleted), and counters of what the dialogs were asked to draw.
struct UtilFixture {
  std::vector<TPt3d> points{{-8, 6, 0}, {-4, 6, 0}, {0, 6, 0}, {4, 6, 0}, {8, 6, 0}};
  bool fifth = false;
  bool valid = true;
  int overlays = 0, previews = 0, entryMarkers = 0;
  std::vector<CFeature> shape;
  CGrafPtr icon = nullptr, mask = nullptr;
};
UtilFixture* gU = nullptr;

trCircle CircleAt(double cx, double cy, double r, int32_t status) {
  trCircle c{};
  c.radius = r;
  c.centre[0] = cx;
  c.centre[1] = cy;
  c.start[0] = c.end[0] = cx;
  c.start[1] = c.end[1] = cy + r;
  c.dir = 1;
  c.status = status;
  c.cs = 1;
  return c;
}

CFeature LineF(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  return f;
}

class UtilMarkersTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    gU = &u_;
    UtilMarkerHooks h;
    h.markersOn = [] { return true; };
    h.markersApply = [] { return true; };
    h.stateValid = [] { return gU->valid; };
    h.markerPoint = [](int32_t, int32_t i, TPt3d* out) {
      if (i < 0 || i >= 5) return false;
      *out = gU->points[size_t(i)];
      return true;
    };
    h.fifthPointUsed = [](int32_t) { return gU->fifth; };
    h.markerDepth = [](int32_t) { return 0.0; };
    h.circleCount = [] { return int32_t(2); };
    h.circle = [](int32_t i, trCircle* out) {
      if (i == 1) *out = CircleAt(0, -4, 2, 0);
      else if (i == 2) *out = CircleAt(6, -4, 2, 1);
      else return false;
      return true;
    };
    h.drawEntryMarker = [](int32_t, int32_t) { ++gU->entryMarkers; };
    h.drawDialogOverlay = [] { ++gU->overlays; };
    h.drawDialogPreviews = [] { ++gU->previews; };
    h.previewChecked = [] { return true; };
    h.shapeClosed = [] { return true; };
    h.walkShape = [](void (*visit)(const CFeature&, bool, void*), void* ctx) {
      bool first = true;
      for (const CFeature& f : gU->shape) {
        visit(f, first, ctx);
        first = false;
      }
    };
    SetUtilMarkerHooks(h);
    Fill(window_, 0);
    SetPort(offscreen_);
  }
  void TearDown() override {
    SetUtilMarkerHooks(UtilMarkerHooks{});
    if (u_.icon) DisposeOffscreenPort(u_.icon);
    if (u_.mask) DisposeOffscreenPort(u_.mask);
    gU = nullptr;
    GeoWindowTest::TearDown();
  }
  // A lit pixel within 3 of the screen point of (x, y).
  bool Near(GrafPtr port, double x, double y) {
    const int h = int(std::lround(100 + 8 * x)), v = int(std::lround(75 - 8 * y));
    for (int dv = -3; dv <= 3; ++dv)
      for (int dh = -3; dh <= 3; ++dh)
        if (Px(port, h + dh, v + dv) != 0) return true;
    return false;
  }
  // Icons: a 16 x 16 white square, its mask black where the icon shows (its top-left 8 x 8).
  void GiveIcons() {
    Rect r{0, 0, 16, 16};
    u_.icon = NewOffscreenPort(&r, 32);
    u_.mask = NewOffscreenPort(&r, 32);
    Fill(u_.icon, 0xFFFFFF);
    Fill(u_.mask, 0xFFFFFF);
    GrafPtr saved = GetQDPort();
    SetPort(u_.mask);
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    Rect q{0, 0, 8, 8};
    PaintRect(&q);
    SetPort(saved);
    UtilMarkerHooks h = GetUtilMarkerHooks();
    h.icon = [](int32_t, bool mask) { return GetPortBitMapForCopyBits(mask ? gU->mask : gU->icon); };
    h.iconOffset = [](int32_t kind) { return int16_t(kind == 4 ? 16 : 0); };
    SetUtilMarkerHooks(h);
  }
  UtilFixture u_;
};

TEST_F(UtilMarkersTest, WithoutIconsOnlyTheThirdAndFourthPointsGetAMarker) {
  DrawUtilMarkerIcons(0);
  const bool expected[5] = {false, false, true, true, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Near(window_, u_.points[i].x, u_.points[i].y), expected[i]) << i;
  EXPECT_EQ(CountNot(offscreen_, 0), 0) << "never into the image";
}

TEST_F(UtilMarkersTest, IconsAreCopiedThroughTheirMasksUnlessTheirPointIsOutOfRange) {
  GiveIcons();
  u_.fifth = true;
  u_.points[1] = TPt3d{5000, 6, 0};  // beyond the 16-bit range on the screen
  DrawUtilMarkerIcons(0);
  // Icon 0 at (36, 27): its masked corner white, the rest of its square untouched.
  EXPECT_EQ(Px(window_, 36 + 3, 27 + 3), 0xFFFFFFu);
  EXPECT_EQ(Px(window_, 36 + 12, 27 + 12), 0u);
  // Kind 4 is placed 16 pixels higher.
  EXPECT_EQ(Px(window_, 164 + 3, 27 - 16 + 3), 0xFFFFFFu);
  EXPECT_EQ(Px(window_, 164 + 3, 27 + 3), 0u);
  // The clamped point: no icon anywhere along its row.
  int lit = 0;
  for (int h = 0; h < geowin::kWidth; ++h) lit += Px(window_, h, 30) == 0xFFFFFF && (h < 30 || h > 170);
  EXPECT_EQ(lit, 0);
  // An invalid state draws no icon.
  Fill(window_, 0);
  u_.valid = false;
  DrawUtilMarkerIcons(0);
  EXPECT_EQ(CountNot(window_, 0), 0);
}

TEST_F(UtilMarkersTest, CirclesOfTheListAreDrawnUnlessDeleted) {
  DrawUtilCircles(0);
  // The live circle about (0, -4): its top at (0, -2).
  EXPECT_TRUE(Near(window_, 0, -2));
  EXPECT_FALSE(Near(window_, 6, -2)) << "deleted";
}

TEST_F(UtilMarkersTest, RequestsRaisedSeveralTimesDrawTheOverlaysOnceAtTheEndOfThePass) {
  BeginGeoUpdate(true);
  RequestGeoOverlays(kOverlayUtilMarkers);
  RequestGeoOverlays(kOverlayUtilMarkers);
  RequestGeoOverlays(0xFFFE);
  EXPECT_EQ(u_.overlays, 0) << "nothing while the pass runs";
  EndGeoUpdate();
  RunDeferredGeoDraws();
  EXPECT_EQ(u_.overlays, 1);
  EXPECT_EQ(u_.previews, 1);
  EXPECT_EQ(u_.entryMarkers, 2);
  RunDeferredGeoDraws();
  EXPECT_EQ(u_.overlays, 1) << "the flags were cleared";
  // A multi-chain contour shows no markers, though the dialogs still draw their overlay.
  UtilMarkerHooks h = GetUtilMarkerHooks();
  h.multiChainContour = [] { return true; };
  SetUtilMarkerHooks(h);
  Fill(window_, 0);
  RequestGeoOverlays(kOverlayUtilMarkers);
  RunDeferredGeoDraws();
  EXPECT_EQ(u_.entryMarkers, 2);
  EXPECT_EQ(u_.overlays, 2);
  EXPECT_EQ(CountNot(window_, 0), 0);
}

TEST_F(UtilMarkersTest, ErasingThePreviewRestoresTheWindowFromTheImage) {
  // The image holds a picture; the window shows it plus the shape preview.
  Fill(offscreen_, 0x102030);
  u_.shape = {LineF({-5, 0, 0}, {5, 0, 0}), LineF({5, 0, 0}, {5, 5, 0})};
  DrawUtilShapePreview(10);
  EXPECT_TRUE(Near(window_, 0, 0));
  EXPECT_TRUE(Near(window_, 5, 3));
  EXPECT_NE(Px(offscreen_, 100, 75), Px(window_, 100, 75));
  const int32_t repaints = GetFullGeoRepaintCount();
  DrawUtilShapePreview(11);
  EXPECT_EQ(GetFullGeoRepaintCount(), repaints) << "no geometry redrawn";
  for (int v = 0; v < geowin::kHeight; v += 7)
    for (int h = 0; h < geowin::kWidth; h += 5) ASSERT_EQ(Px(window_, h, v), 0x102030u) << h << "," << v;
  EXPECT_EQ(u_.overlays, 1) << "the dialogs' overlay follows";
}

TEST_F(UtilMarkersTest, AClosedChainsFirstElementThatIsAPointIsLeftOut) {
  // First element a line of no length (start = end): not drawn; the second is.
  u_.shape = {LineF({-5, -5, 0}, {-5, -5, 0}), LineF({0, 0, 0}, {5, 0, 0})};
  DrawUtilShapePreview(10);
  EXPECT_FALSE(Near(window_, -5, -5));
  EXPECT_TRUE(Near(window_, 2, 0));
  // With the preview box off nothing is drawn.
  Fill(window_, 0);
  UtilMarkerHooks h = GetUtilMarkerHooks();
  h.previewChecked = [] { return false; };
  SetUtilMarkerHooks(h);
  DrawUtilShapePreview(10);
  EXPECT_EQ(CountNot(window_, 0), 0);
}

int32_t Noop(void*) { return 0; }

TEST_F(UtilMarkersTest, HasDrawCallbackTellsWhetherAProcedureIsListed) {
  EXPECT_FALSE(HasDrawCallback(3, Noop));
  AddDrawCallback(3, Noop);
  EXPECT_TRUE(HasDrawCallback(3, Noop));
  EXPECT_FALSE(HasDrawCallback(4, Noop));
  EXPECT_FALSE(HasDrawCallback(12, Noop));
  RemoveDrawCallback(3, Noop);
  EXPECT_FALSE(HasDrawCallback(3, Noop));
}

}  // namespace

namespace {

RgnHandle gArrows[2] = {nullptr, nullptr};
bool gDirection = true;

TEST_F(UtilMarkersTest, TheDirectionArrowShowsBlueOnTheChainsSide) {
  gArrows[0] = NewRgn();
  gArrows[1] = NewRgn();
  SetRectRgn(gArrows[0], 10, 10, 20, 20);
  SetRectRgn(gArrows[1], 40, 10, 50, 20);
  UtilMarkerHooks h = GetUtilMarkerHooks();
  h.arrowRegion = [](int32_t, int32_t which) { return gArrows[which]; };
  h.arrowShown = [](int32_t, int32_t) { return true; };
  h.arrowStyle = [](int32_t) { return int32_t(2); };
  h.chainDirection = [](int32_t) { return gDirection; };
  SetUtilMarkerHooks(h);
  struct Case {
    bool direction;
    int blueH, plainH;  // a pixel inside each region
  } cases[] = {{true, 15, 45}, {false, 45, 15}};
  for (const Case& k : cases) {
    gDirection = k.direction;
    Fill(window_, 0x808080);
    DrawUtilArrows(0);
    EXPECT_EQ(Px(window_, k.blueH, 15), 0x0000FFu) << k.direction;
    // The plain one: the background colour inside (black), framed in yellow on it.
    EXPECT_EQ(Px(window_, k.plainH, 15), 0u) << k.direction;
    EXPECT_EQ(Px(window_, k.plainH - 5, 10), 0xFFFF00u) << k.direction;
  }
  DisposeRgn(gArrows[0]);
  DisposeRgn(gArrows[1]);
}

}  // namespace
