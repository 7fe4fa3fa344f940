#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "display/geowindow/cs_markers.h"
#include "display/tests/support/geo_window_fixture.h"
#include "geometry/coord_systems.h"

namespace {

using geowin::GeoWindowTest;

// Distinct colours for the marker's settings, so that a pixel tells which part drew it.
void SetTableColor(int n, float r, float g, float b) {
  uint8_t* e = GetOpenGLRender()->Prefs().data() + kPrefsColorTable + size_t(n) * 12;
  std::memcpy(e, &r, 4);
  std::memcpy(e + 4, &g, 4);
  std::memcpy(e + 8, &b, 4);
}

class CSMarkersTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    SetTableColor(24, 1, 0, 0);
    SetTableColor(25, 0, 1, 0);
    SetTableColor(21, 0, 0, 1);
    Fill(window_, 0);
    LoadCSList();
  }
  void TearDown() override {
    DeselectCurCS();
    ReleaseCSNames();
    GeoWindowTest::TearDown();
  }
  // A CS turned by `deg` about part Z and made current.
  int16_t TurnedCS(double deg) {
    const double c = std::cos(deg * M_PI / 180), s = std::sin(deg * M_PI / 180);
    trMatrix m;
    m.m[0][0] = c; m.m[0][1] = -s;
    m.m[1][0] = s; m.m[1][1] = c;
    ClassifyMatrix(m);
    const int16_t cs = NewCSFromMatrix(m, 1, "Turned");
    EXPECT_GT(cs, 0);
    EXPECT_TRUE(SetCurCS(cs, false));
    // A slot used again must not answer with the matrices of the CS it held before.
    ClearCSMatrixCache();
    ClearViewMatrixCache();
    return cs;
  }
  static uint32_t Red() { return 0xFF0000; }
  static uint32_t Green() { return 0x00FF00; }
};

// Lit and dark pixels around a letter's centre that tell the seven letters apart (3 x 3 pen).
struct Signature {
  char letter;
  int lit[3][2];
  int dark[2][2];
};
const Signature kSignatures[] = {
    {'X', {{0, 0}, {-4, -4}, {4, -4}}, {{-4, 0}, {0, -4}}},
    {'Y', {{0, 0}, {0, 3}, {-4, -4}}, {{-4, 0}, {4, 2}}},
    {'H', {{0, 0}, {-4, 0}, {-4, -4}}, {{0, -4}, {0, 3}}},
    {'V', {{0, 4}, {-4, -4}, {-2, 0}}, {{0, -3}, {-4, 2}}},
    {'+', {{0, -4}, {-4, 0}, {0, 3}}, {{-4, -4}, {3, 3}}},
    {'_', {{-4, 0}, {0, 0}, {4, 0}}, {{0, -4}, {0, 3}}},
};

TEST_F(CSMarkersTest, LettersFollowTheAxesTheCSLiesAlong) {
  struct Case {
    double deg;
    char first, second;
  } cases[] = {{0, 'X', 'Y'}, {90, 'Y', 'V'}, {30, 'H', 'V'}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.deg);
    Fill(window_, 0);
    const int16_t cs = TurnedCS(k.deg);
    DrawCSMarker();
    const double c = std::cos(k.deg * M_PI / 180), s = std::sin(k.deg * M_PI / 180);
    // Top view, zoom 8, origin at (100, 75): a CS point of (x, y) pixels lands at
    // (100 + x c - y s, 75 - (x s + y c)).
    auto at = [&](double x, double y) {
      return std::pair<int, int>{int(std::lround(100 + x * c - y * s)), int(std::lround(75 - (x * s + y * c)))};
    };
    const int outline[][2] = {{-7, -7}, {-7, 27}, {0, 41}, {41, 0}, {27, -14}, {7, 7}};
    for (const auto& p : outline) {
      const auto [h, v] = at(p[0], p[1]);
      EXPECT_EQ(Px(window_, h, v), Red()) << "outline corner " << p[0] << "," << p[1];
    }
    const struct {
      char letter;
      double x, y;
    } letters[] = {{k.first, 27, 0}, {k.second, 0, 27}, {'+', 0, 0}};
    for (const auto& l : letters) {
      const auto [h, v] = at(l.x, l.y);
      const Signature* sig = nullptr;
      for (const Signature& g : kSignatures) if (g.letter == l.letter) sig = &g;
      ASSERT_NE(sig, nullptr);
      for (const auto& d : sig->lit) EXPECT_EQ(Px(window_, h + d[0], v + d[1]), Green()) << l.letter << " lit " << d[0] << "," << d[1];
      for (const auto& d : sig->dark) EXPECT_NE(Px(window_, h + d[0], v + d[1]), Green()) << l.letter << " dark " << d[0] << "," << d[1];
    }
    // Drawn on the window only: the deferred draws put it back after each copy of the image.
    EXPECT_EQ(CountNot(offscreen_, 0), 0);
    DeselectCurCS();
    FreeCSRecord(cs);
  }
}

TEST_F(CSMarkersTest, SeenFromBelowTheThirdAxisSignIsAMinus) {
  TurnedCS(0);
  // Turned half a turn about X: screen y follows part y and the part's z points away.
  CurrentView().orientation.m[1][1] = -1;
  CurrentView().orientation.m[2][2] = -1;
  ClassifyMatrix(CurrentView().orientation);
  ClearViewMatrixCache();
  DrawCSMarker();
  for (const Signature& g : kSignatures) {
    if (g.letter != '_') continue;
    for (const auto& d : g.lit) EXPECT_EQ(Px(window_, 100 + d[0], 75 + d[1]), Green());
    for (const auto& d : g.dark) EXPECT_NE(Px(window_, 100 + d[0], 75 + d[1]), Green());
  }
  // The second arrow now points down the screen: its letter 'Y' sits 27 pixels below.
  EXPECT_EQ(Px(window_, 100, 102), Green());
  EXPECT_EQ(Px(window_, 100, 75 + 41), Red());
}

TEST_F(CSMarkersTest, AnOriginBeyondSixteenBitsDrawsNoMarker) {
  TurnedCS(0);
  CurrentView().panX = 40000;
  ClearViewMatrixCache();
  DrawCSMarker();
  EXPECT_EQ(CountNot(window_, 0), 0);
}

TEST_F(CSMarkersTest, TheMarkedCrossIsDrawnOnlyForAShownCS) {
  const int16_t cs = TurnedCS(0);
  SetPort(offscreen_);
  GetCSRec(cs)->displayState = 1;
  DrawMarkedCSCross(cs);
  EXPECT_EQ(CountNot(offscreen_, 0), 0);
  GetCSRec(cs)->displayState = 2;
  DrawMarkedCSCross(cs);
  // Half the pick distance (5 pixels by default) along +x and +y from (100, 75); +z is the
  // origin itself in a top view.
  for (int d = 0; d <= 2; ++d) {
    EXPECT_EQ(Px(offscreen_, 100 + d, 75), 0x0000FFu) << d;
    EXPECT_EQ(Px(offscreen_, 100, 75 - d), 0x0000FFu) << d;
  }
  EXPECT_EQ(Px(offscreen_, 104, 75), 0u);
  EXPECT_EQ(Px(offscreen_, 99, 75), 0u);
  EXPECT_EQ(GetPickTolerance(), 5);
}

TEST_F(CSMarkersTest, AxisAlignmentOfCSAxes) {
  const int16_t cs = TurnedCS(90);
  EXPECT_EQ(GetCSAxisAlignment(cs, 0), 1);
  EXPECT_EQ(GetCSAxisAlignment(cs, 1), 3) << "minus X is not an axis";
  EXPECT_EQ(GetCSAxisAlignment(cs, 2), 2);
  EXPECT_EQ(GetCSAxisAlignment(0, 1), 1);
  EXPECT_EQ(GetCSAxisAlignment(cs, 3), 3);
}

}  // namespace

#include "geometry/machine_cs.h"
#include "machine/tests/workpieces/wp_test_support.h"

namespace {

// Two table work pieces on one machine, their stock boxes apart along x.
class WorkPiecesTest : public CSMarkersTest {
 protected:
  void SetUp() override {
    CSMarkersTest::SetUp();
    SetTableColor(19, 1, 1, 0);   // work pieces
    SetTableColor(45, 0, 1, 1);   // the current work piece
    SetTableColor(20, 1, 0, 1);   // hidden edges
    SetMachineDefHooks(MachineDefHooks{});
    InstallMachineTableServices();
    CMachDef d;
    d.add_axis(wp_test::Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
    d.add_component(wp_test::WP(1, "X"));
    d.add_component(wp_test::WP(2, "X"));
    d.add_component(wp_test::TG(1, ""));
    SetCurrentMachineDef(d);
    EnsureMachineCSs();
    SetStock(1, {-6, -3, -2}, {0, 3, 0});
    SetStock(2, {3, -3, -2}, {7, 3, 0});
    // A view from the front right above: the box's far bottom corner (min x, max y, min z) is
    // the one hidden from it. Rows of R: screen x, screen y, toward the viewer.
    const double a = 30 * M_PI / 180, b = 60 * M_PI / 180;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const double R[3][3] = {{ca, sa, 0}, {-sa * cb, ca * cb, sb}, {sa * sb, -ca * sb, cb}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) R_[r][c] = CurrentView().orientation.m[r][c] = R[r][c];
    ClassifyMatrix(CurrentView().orientation);
    ClearViewMatrixCache();
    SetPort(offscreen_);
  }
  void TearDown() override {
    SetCurrentMachineDef(CMachDef{});
    SetMachineDefHooks(MachineDefHooks{});
    CSMarkersTest::TearDown();
  }
  static void SetStock(int32_t wp, TPt3d mn, TPt3d mx) {
    WPRecord* r = EditWPRecord(wp);
    ASSERT_NE(r, nullptr);
    r->info.initialStock = 1;
    for (int i = 0; i < 3; ++i) {
      r->info.stockMin[i] = (&mn.x)[i];
      r->info.stockMax[i] = (&mx.x)[i];
    }
  }
  // Screen pixel of a part point by the view's own formula.
  std::pair<int, int> At(const TPt3d& p) const {
    const double x = R_[0][0] * p.x + R_[0][1] * p.y + R_[0][2] * p.z;
    const double y = R_[1][0] * p.x + R_[1][1] * p.y + R_[1][2] * p.z;
    return {int(std::lround(100 + 8 * x)), int(std::lround(75 - 8 * y))};
  }
  // The colour a third along an edge of the box (away from where edges cross), looked for in
  // the 3 x 3 pixels around the projected point since the line runs between rounded ends: 0
  // when none is lit there, 1 when two colours are.
  uint32_t EdgeColor(const TPt3d& a, const TPt3d& b) const {
    const auto [h, v] = At(a + (b - a) * 0.35);
    uint32_t found = 0;
    for (int dv = -1; dv <= 1; ++dv)
      for (int dh = -1; dh <= 1; ++dh) {
        const uint32_t p = Px(offscreen_, h + dh, v + dv);
        if (p == 0 || p == found) continue;
        found = found == 0 ? p : 1;
      }
    return found;
  }
  double R_[3][3];
};

TEST_F(WorkPiecesTest, ShownAndCurrentWorkPiecesWithTheirHiddenEdgesInGrey) {
  ASSERT_NE(WPStdCS(1, kStdXY), 0);
  ASSERT_EQ(GetCurOpCSWP(), 1);
  const uint32_t yellow = 0xFFFF00, cyan = 0x00FFFF, magenta = 0xFF00FF;
  struct Case {
    bool shown1, shown2;
    uint32_t first, second;  // visible edge colour of each, 0 when not drawn
  } cases[] = {
      {true, true, cyan, yellow},
      {false, true, cyan, yellow},  // current: drawn though hidden
      {true, false, cyan, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.shown1 << k.shown2);
    Fill(offscreen_, 0);
    SetPort(offscreen_);
    SetWPShown(1, k.shown1);
    SetWPShown(2, k.shown2);
    DrawWorkPieces();
    struct Box {
      TPt3d mn, mx;
      uint32_t colour;
    } boxes[] = {{{-6, -3, -2}, {0, 3, 0}, k.first}, {{3, -3, -2}, {7, 3, 0}, k.second}};
    for (const Box& bx : boxes) {
      // The corner hidden from the viewer: min x, max y, min z; its three edges are grey.
      const TPt3d far{bx.mn.x, bx.mx.y, bx.mn.z};
      const TPt3d hiddenEnds[3] = {{bx.mx.x, bx.mx.y, bx.mn.z}, {bx.mn.x, bx.mn.y, bx.mn.z}, {bx.mn.x, bx.mx.y, bx.mx.z}};
      for (const TPt3d& e : hiddenEnds) EXPECT_EQ(EdgeColor(far, e), bx.colour ? magenta : 0u);
      // Three edges of the near corner (max x, min y, max z) show the work piece's colour.
      const TPt3d nearC{bx.mx.x, bx.mn.y, bx.mx.z};
      const TPt3d nearEnds[3] = {{bx.mn.x, bx.mn.y, bx.mx.z}, {bx.mx.x, bx.mx.y, bx.mx.z}, {bx.mx.x, bx.mn.y, bx.mn.z}};
      for (const TPt3d& e : nearEnds) EXPECT_EQ(EdgeColor(nearC, e), bx.colour);
    }
  }
  SetWorkpieceOutlinesShown(false);
  Fill(offscreen_, 0);
  DrawWorkPieces();
  EXPECT_EQ(CountNot(offscreen_, 0), 0) << "outlines off";
}

}  // namespace

#include "display/geowindow/geo_overlays.h"

namespace {

TEST_F(CSMarkersTest, OverlaysRequestedSeveralTimesAreDrawnOnceAtTheEndOfThePass) {
  TurnedCS(0);
  // The full repaint puts the marker over the copied image, on the window only.
  RedrawGeoWindow(kGeoWindowSlot, true, true);
  EXPECT_EQ(Px(window_, 100, 75 - 41), Red());
  EXPECT_EQ(GetGeoOverlayBits(), 0) << "every flag cleared after drawing";
  EXPECT_NE(Px(offscreen_, 100, 75 - 41), Red()) << "the image holds no marker";
  // Raised three times: one draw; once drawn, a second run has nothing to draw.
  Fill(window_, 0);
  RequestGeoOverlays(kOverlayCSMarker);
  RequestGeoOverlays(kOverlayCSMarker | kOverlayUtilMarkers);
  RequestGeoOverlays(kOverlayCSMarker);
  RunDeferredGeoDraws();
  EXPECT_EQ(Px(window_, 100, 75 - 41), Red());
  EXPECT_EQ(GetGeoOverlayBits(), 0);
  Fill(window_, 0);
  RunDeferredGeoDraws();
  EXPECT_EQ(CountNot(window_, 0), 0);
  // Item 9 of the display toolbar at 0 shows no CS markers.
  SetDisplayBarItem(9, 0);
  RequestGeoOverlays(kOverlayCSMarker);
  RunDeferredGeoDraws();
  EXPECT_EQ(CountNot(window_, 0), 0);
}

}  // namespace

namespace {

TEST_F(WorkPiecesTest, ACylinderStockShowsItsOutlineItsSilhouetteAndItsHiddenHalf) {
  // Work piece 2 takes cylinder stock: radius 3 about (5, 0), z from -2 to 0.
  CMachDef d;
  d.add_axis(wp_test::Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_component(wp_test::WP(1, "X"));
  CWPDef two = wp_test::WP(2, "X");
  two.set_stock_type(1);
  d.add_component(two);
  d.add_component(wp_test::TG(1, ""));
  SetCurrentMachineDef(d);
  EnsureMachineCSs();
  SetStock(1, {-6, -3, -2}, {-5, -2, -1});
  SetStock(2, {3, -3, -2}, {7, 3, 0});
  SetWPShown(2, true);
  ClearViewMatrixCache();
  const uint32_t yellow = 0xFFFF00, magenta = 0xFF00FF;
  auto colourNear = [&](const TPt3d& p) {
    const auto [h, v] = At(p);
    uint32_t found = 0;
    for (int dv = -1; dv <= 1; ++dv)
      for (int dh = -1; dh <= 1; ++dh) {
        const uint32_t c = Px(offscreen_, h + dh, v + dv);
        if (c == 0 || c == found) continue;
        found = found == 0 ? c : 1;
      }
    return found;
  };
  // The oblique view of the fixture: toward the viewer (R[2][0], R[2][1], R[2][2]).
  Fill(offscreen_, 0);
  SetPort(offscreen_);
  DrawWorkPieces();
  const TPt3d v{R_[2][0], R_[2][1], R_[2][2]};
  ASSERT_GT(v.z, 0) << "the top faces the viewer";
  // Silhouette: the centre plus or minus r along z x v, made unit.
  TPt3d side{-v.y, v.x, 0};
  side = side * (3 / std::hypot(side.x, side.y));
  for (double sign : {1.0, -1.0}) {
    const TPt3d mid{5 + sign * side.x, sign * side.y, -1};
    EXPECT_EQ(colourNear(mid), yellow) << "silhouette " << sign;
  }
  const double vl = std::hypot(v.x, v.y);
  const TPt3d away{-v.x / vl * 3, -v.y / vl * 3, 0}, toward{v.x / vl * 3, v.y / vl * 3, 0};
  EXPECT_EQ(colourNear(TPt3d{5 + away.x, away.y, -2}), magenta) << "the bottom's back half";
  EXPECT_EQ(colourNear(TPt3d{5 + toward.x, toward.y, -2}), yellow) << "the bottom's front half";
  EXPECT_EQ(colourNear(TPt3d{5 + away.x, away.y, 0}), yellow) << "the top is a full circle";
  // In the unrotated top view: the rectangle of the stock box's extents.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) CurrentView().orientation.m[r][c] = r == c ? 1 : 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) R_[r][c] = r == c ? 1 : 0;
  ClassifyMatrix(CurrentView().orientation);
  ClearViewMatrixCache();
  Fill(offscreen_, 0);
  SetPort(offscreen_);
  DrawWorkPieces();
  EXPECT_EQ(colourNear(TPt3d{3, 0, 0}), yellow);
  EXPECT_EQ(colourNear(TPt3d{7, 2, 0}), yellow);
  EXPECT_EQ(colourNear(TPt3d{5, 3, 0}), yellow);
  EXPECT_EQ(colourNear(TPt3d{5, -3, 0}), yellow);
  EXPECT_EQ(colourNear(TPt3d{5 + 3 * std::cos(0.7), 3 * std::sin(0.7), 0}), 0u) << "no circle";
  // Looking down the axis in a view turned about it: one circle at the top.
  const double t = 0.5;
  const double turn[3][3] = {{std::cos(t), std::sin(t), 0}, {-std::sin(t), std::cos(t), 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) R_[r][c] = CurrentView().orientation.m[r][c] = turn[r][c];
  ClassifyMatrix(CurrentView().orientation);
  ClearViewMatrixCache();
  Fill(offscreen_, 0);
  SetPort(offscreen_);
  DrawWorkPieces();
  for (double a : {0.7, 2.0, 4.0}) EXPECT_EQ(colourNear(TPt3d{5 + 3 * std::cos(a), 3 * std::sin(a), 0}), yellow) << a;
  EXPECT_EQ(colourNear(TPt3d{7, 3, 0}), 0u) << "no rectangle";
}

}  // namespace

#include "display/annotations/annot_list.h"
#include "display/annotations/annotation_drawing.h"
#include "display/geowindow/display_options.h"
#include "geometry/annotation_list.h"
#include "geometry/dimension_edits.h"
#include "geometry/entity_creation.h"
#include "geometry/le_codec.h"
#include "geometry/workgroups.h"

namespace {

// The whole window repainted: the current CS marker in a CS turned 30 degrees (letters H and
// V), box and cylinder stock on two work pieces, and the workgroup's dimensions and text, in
// the oblique view of the fixture. Each piece is found where the view's own formula puts it.
TEST_F(WorkPiecesTest, ARepaintShowsMarkersStocksAndAnnotationsTogether) {
  CMachDef d;
  d.add_axis(wp_test::Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_component(wp_test::WP(1, "X"));
  CWPDef two = wp_test::WP(2, "X");
  two.set_stock_type(1);
  d.add_component(two);
  d.add_component(wp_test::TG(1, ""));
  SetCurrentMachineDef(d);
  EnsureMachineCSs();
  SetStock(1, {-6, -3, -2}, {0, 3, 0});
  SetStock(2, {3, -3, -2}, {7, 3, 0});
  SetWPShown(1, true);
  SetWPShown(2, true);
  SetTableColor(30, 1, 0.5f, 0);  // dimensions of the current CS
  ASSERT_TRUE(LoadWorkgroupTable());
  const int16_t wg = GetCurWG();
  const int16_t cs = TurnedCS(30);
  // A diameter dimension of a circle about (0, -6) (in the turned CS).
  trCircle c{};
  c.radius = 1;
  c.centre[1] = -6;
  c.start[1] = c.end[1] = -5;
  c.dir = 1;
  c.cs = cs;
  const GeoRef circle{CreateCircle(wg, c, false), kGeoCircle};
  CDimension dia;
  ASSERT_TRUE(dia.Create(&circle, nullptr, nullptr, 8));
  CAnnotList(GetWGAnnotations(wg)).AddDimension(dia);
  // A two-line text annotation (drawn through the workgroup): its rectangle 30 x 20 at (-10, 6).
  uint8_t rec[kTextRecSize] = {};
  lecodec::PutI32(rec + textrec::kStatus, 2);  // in use
  lecodec::PutI16(rec + textrec::kCS, cs);
  lecodec::PutF64(rec + textrec::kAnchor, -10);
  lecodec::PutF64(rec + textrec::kAnchor + 8, 6);
  lecodec::PutI16(rec + textrec::kBoxBottom, 20);
  lecodec::PutI16(rec + textrec::kBoxRight, 30);
  lecodec::PutI16(rec + textrec::kSize, 12);
  GetWGAnnotations(wg)->AddText(rec, "two\rlines");
  RedrawGeoWindow(kGeoWindowSlot, true, true);

  const double ct = std::cos(M_PI / 6), st = std::sin(M_PI / 6);
  auto inCS = [&](double x, double y, double z) { return TPt3d{x * ct - y * st, x * st + y * ct, z}; };
  auto found = [&](GrafPtr port, const TPt3d& p, uint32_t colour) {
    const auto [h, v] = At(p);
    for (int dv = -1; dv <= 1; ++dv)
      for (int dh = -1; dh <= 1; ++dh)
        if (Px(port, h + dh, v + dv) == colour) return true;
    return false;
  };
  // The marker's letters lie 27 pixels along its axes; in this view a pixel of the CS plane is
  // not a screen pixel, so the letter centres come from the view formula.
  const double u = 1.0 / 8;
  EXPECT_TRUE(found(window_, inCS(27 * u, 0, 0), 0x00FF00)) << "the H";
  EXPECT_TRUE(found(window_, inCS(0, 27 * u, 0), 0x00FF00)) << "the V";
  EXPECT_TRUE(found(window_, inCS(41 * u, 0, 0), 0xFF0000)) << "the first arrow's tip";
  // The box's hidden corner edges and the cylinder's back half, into the image too.
  EXPECT_TRUE(found(offscreen_, TPt3d{-6 + 0.35 * 6, 3, -2}, 0xFF00FF));
  const TPt3d v{R_[2][0], R_[2][1], R_[2][2]};
  const double vl = std::hypot(v.x, v.y);
  EXPECT_TRUE(found(offscreen_, TPt3d{5 - v.x / vl * 3, -v.y / vl * 3, -2}, 0xFF00FF));
  // The diameter in this view is 8 pixels long on the screen and its text box erases its middle:
  // each 15-pixel arrow reaches past the other end, where its body shows in the dimension colour.
  ASSERT_EQ(dia.kind, 8);
  const TPt3d past1 = dia.D1 + (dia.D1 - dia.D2) * 0.6, past2 = dia.D2 + (dia.D2 - dia.D1) * 0.6;
  EXPECT_TRUE(found(offscreen_, inCS(past1.x, past1.y, 0), 0xFF7F00));
  EXPECT_TRUE(found(offscreen_, inCS(past2.x, past2.y, 0), 0xFF7F00));
  // The text box is erased and holds only the text: the line drawn by hand (its glyphs through
  // the dimension font, the diameter sign before them) at the box's pen position over the
  // erased box gives the same pixels, so no piece of the arrows shows under it. (This fixture
  // has no string list 143: the text carries no diameter prefix.)
  {
    const TPt3d mid = (dia.D1 + dia.D2) * 0.5;
    const auto [th, tv] = At(inCS(mid.x, mid.y, 0));
    Rect sr = window_->portRect;
    CGrafPtr scratch = NewOffscreenPort(&sr, 32);
    ASSERT_NE(scratch, nullptr);
    SetPort(scratch);
    TextFont(GetDimFontNumber());
    TextSize(GetDimFontSize());
    const int size = GetDimFontSize();
    bool sign = false, degree = false;
    const std::string line = DimensionLineText(dia.Text(0), &sign, &degree);
    Str255 t = {uint8_t(line.size())};
    std::memcpy(t + 1, line.data(), line.size());
    const int w = StringWidth(t) + 4;
    const Rect box{int16_t(tv - size / 2), int16_t(th - w / 2), int16_t(tv - size / 2 + size), int16_t(th - w / 2 + w)};
    Fill(scratch, Px(offscreen_, box.left, box.top));
    SetGeoForeColor(RGBColor{0xFFFF, 0x7F7F, 0});
    MoveTo(int16_t(box.left + 1), int16_t(box.top + size - 1));
    DrawDimensionLine(dia.Text(0));
    int differ = 0, ink = 0;
    for (int v = box.top; v < box.bottom; ++v)
      for (int h = box.left; h < box.right; ++h) {
        differ += Px(offscreen_, h, v) != Px(scratch, h, v);
        ink += Px(scratch, h, v) == 0xFF7F00;
      }
    EXPECT_EQ(differ, 0) << "under the text box";
    EXPECT_GT(ink, 20) << "the text shows";
    DisposeOffscreenPort(scratch);
    SetPort(offscreen_);
  }
  DeselectCurCS();
}

}  // namespace
