// The view of the geometry window and the display state as a plug-in reads and steers them,
// checked against the definition of a view: screen = (zoom q.x + pan x, -zoom q.y + pan y) with
// q = orientation x p.
#include "plugins/api/view/view_api.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/tests/test_dialog.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "display/playback/playback_control.h"
#include "display/playback/render_plugin_calls.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/view/view_control.h"
#include "display/viewports/viewport_manager.h"
#include "document/part_io.h"
#include "geometry/coord_systems.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "plugins/api/qv_plugin.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/actions_pal.h"

namespace {

using geowin::GeoWindowTest;

TPt3d Rows(const double m[12], const TPt3d& p) {
  return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
          m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}
TPt3d Orient(const ViewRecord& v, const TPt3d& p) {
  const auto& m = v.orientation.m;
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
}
TPt3d Screen(const ViewRecord& v, const TPt3d& p) {
  const TPt3d q = Orient(v, p);
  return {v.zoom * q.x + v.panX, -v.zoom * q.y + v.panY, q.z};
}
void ExpectNear(const TPt3d& a, const TPt3d& b, double tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}
bool SameView(const ViewRecord& a, const ViewRecord& b) {
  if (a.zoom != b.zoom || a.panX != b.panX || a.panY != b.panY) return false;
  return std::memcmp(a.orientation.m, b.orientation.m, sizeof a.orientation.m) == 0;
}
// A turn of 90 degrees about view Z and a tilt, so that no term of the orientation is 0 or 1.
trMatrix Tilted() {
  const double c = std::cos(0.4), s = std::sin(0.4);
  trMatrix m;
  const double r[3][3] = {{c, -s, 0}, {s * c, c * c, -s}, {s * s, c * s, c}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] = r[i][j];
  ClassifyMatrix(m);
  return m;
}

int gToggles = 0;

class ViewApi : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    rPart.open = 1;
    SetViewAnimationOff(true);
    ResetRotationCentre();
    CurrentView().orientation = Tilted();
    CurrentView().zoom = 2;
    CurrentView().panX = 90;
    CurrentView().panY = 70;
    ClearViewMatrixCache();
    CurrentViewHistory().Fill(CurrentView());
    savedRender_ = GetRenderPluginHooks();
    RenderPluginHooks h = savedRender_;
    h.toggleRenderItem = [] {
      ++gToggles;
      SetRenderMode(!IsRenderMode());
    };
    SetRenderPluginHooks(h);
    gToggles = 0;
    gViewportManager.SetDisplayMode(0);
    gViewportManager.SetDisplayState15(false);
  }
  void TearDown() override {
    if (GetWindowOfNumber(121)) TKCloseDialog(121);
    EndPluginDrawScope();
    ResetPluginDisplayStates();
    SetRenderMode(false);
    SetRenderPluginHooks(savedRender_);
    gViewportManager.SetDisplayMode(0);
    gViewportManager.SetDisplayState15(false);
    SetViewAnimationOff(false);
    ResetRotationCentre();
    rPart.open = 0;
    GeoWindowTest::TearDown();
  }
  RenderPluginHooks savedRender_;
};

TEST_F(ViewApi, MatricesMapPartPointsAsTheViewDoes) {
  const ViewRecord& v = CurrentView();
  double ex[12], orient[12], full[12], scale = 0;
  ASSERT_EQ(qv_GetViewMatrixEx(ex), 0);
  ASSERT_EQ(qv_GetViewOrientMatrix(orient), 0);
  bool modeller = true;
  const int16_t displayCS = GetDisplayCS(&modeller);
  ASSERT_EQ(qv_GetViewMatrix(full), 0);
  EXPECT_EQ(GetDisplayCS(), displayCS);  // put back
  ASSERT_EQ(qv_GetViewScale(&scale), 0);
  EXPECT_DOUBLE_EQ(scale, 2);
  for (const TPt3d p : {TPt3d{0, 0, 0}, TPt3d{1, 0, 0}, TPt3d{3, -2, 5}, TPt3d{-7.5, 4, -1}}) {
    ExpectNear(Rows(ex, p), Screen(v, p), 1e-9, "view matrix");
    ExpectNear(Rows(orient, p), Orient(v, p), 1e-12, "orientation");
  }
  // The current CS of the fixture's part is the view's world: the two matrices agree.
  if (GetCurCS() == ViewWorldCS() || GetCurCS() == 0)
    for (const TPt3d p : {TPt3d{1, 2, 3}, TPt3d{-4, 0, 9}}) ExpectNear(Rows(full, p), Screen(v, p), 1e-9, "current CS");
  EXPECT_EQ(qv_GetViewMatrix(nullptr), -1);
  EXPECT_EQ(qv_GetViewMatrixEx(nullptr), -1);
  EXPECT_EQ(qv_GetViewOrientMatrix(nullptr), -1);
  EXPECT_EQ(qv_GetViewScale(nullptr), -1);
}

TEST_F(ViewApi, SettingAMatrixTurnsTheViewAndDegenerateOnesAreIgnored) {
  const ViewRecord before = CurrentView();
  const double zeros[12] = {};
  const double flat[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};  // maps space onto a plane
  const double nan[12] = {NAN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (const double* m : {zeros, flat, nan}) {
    EXPECT_EQ(qv_SetViewMatrix(m), 0);
    EXPECT_EQ(qv_SetViewOrientMatrix(m), 0);
    EXPECT_TRUE(SameView(CurrentView(), before));
  }
  EXPECT_EQ(qv_SetViewMatrix(nullptr), -1);
  EXPECT_EQ(qv_SetViewOrientMatrix(nullptr), -1);
  EXPECT_TRUE(SameView(CurrentView(), before));

  // The front view's orientation: world Y comes toward the viewer... as a free matrix.
  const double front[12] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0};
  ASSERT_EQ(qv_SetViewOrientMatrix(front), 0);
  EXPECT_DOUBLE_EQ(CurrentView().zoom, 2);
  EXPECT_DOUBLE_EQ(CurrentView().panX, 90);
  EXPECT_DOUBLE_EQ(CurrentView().panY, 70);
  ExpectNear(Orient(CurrentView(), {0, 0, 1}), {0, 1, 0}, 1e-12, "orient matrix");
  EXPECT_TRUE(IsWholeGeoWindowInvalid());

  // A translation handed in does not move the view: the pan comes from the rotation centre.
  const double moved[12] = {0, 1, 0, 500, -1, 0, 0, 500, 0, 0, 1, 500};
  ASSERT_EQ(qv_SetViewMatrix(moved), 0);
  ExpectNear(Orient(CurrentView(), {1, 0, 0}), {0, -1, 0}, 1e-12, "view matrix");
  EXPECT_DOUBLE_EQ(CurrentView().zoom, 2);
  EXPECT_LT(std::fabs(CurrentView().panX), 400);
}

TEST_F(ViewApi, ZoomMultipliesOrFitsAndANegativeFactorChangesNothing) {
  ASSERT_EQ(qv_ZoomView(2.5), 0);
  EXPECT_DOUBLE_EQ(CurrentView().zoom, 5);
  const ViewRecord before = CurrentView();
  for (double bad : {-1.0, -1e-9, double(NAN), double(INFINITY)}) {
    EXPECT_EQ(qv_ZoomView(bad), -1) << bad;
    EXPECT_TRUE(SameView(CurrentView(), before)) << bad;
  }
  // A line of the part, then the fit: its ends come inside the window and it fills much of it.
  trLine l{};
  l.start[0] = -300;
  l.end[0] = 500;
  l.end[1] = 40;
  ASSERT_TRUE(LoadWorkgroupTable());
  ASSERT_GT(geotest::AddLine(l), 0);
  ASSERT_EQ(qv_ZoomView(0), 0);
  const ViewRecord& v = CurrentView();
  Rect area;
  GetGeoContentRect(&area);  // the window less the docked viewport's frame
  const TPt3d a = Screen(v, {-300, 0, 0}), b = Screen(v, {500, 40, 0});
  for (const TPt3d& p : {a, b}) {
    EXPECT_GE(p.x, area.left);
    EXPECT_LE(p.x, area.right);
    EXPECT_GE(p.y, area.top);
    EXPECT_LE(p.y, area.bottom);
  }
  EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), (area.right - area.left) / 2.0);
}

// The intermediate-tooling module zooms to what it selects through the view commands and takes
// the view back with qvi_UnZoomSel: the view record as it was, to the last bit.
TEST_F(ViewApi, TheUnZoomAfterAZoomToTheSelectionGivesTheViewBackExactly) {
  trLine l{};
  l.start[0] = 2;
  l.end[0] = 3;
  l.end[1] = 0.5;
  ASSERT_TRUE(LoadWorkgroupTable());
  const int32_t line = geotest::AddLine(l);
  ASSERT_GT(line, 0);
  GetGeoSelectList().Clear(false);
  GetGeoSelectList().Add(GeoRef{line, kGeoLine}, false);
  // Nothing kept yet: the unzoom answers 0 and leaves the view.
  const ViewRecord before = CurrentView();
  EXPECT_EQ(qvi_UnZoomSel(), 0);
  EXPECT_TRUE(SameView(CurrentView(), before));
  ASSERT_EQ(qv_TrackballControl(13, 0, 1, nullptr), 0);
  EXPECT_FALSE(SameView(CurrentView(), before));
  EXPECT_EQ(qvi_UnZoomSel(), 0);
  EXPECT_TRUE(SameView(CurrentView(), before));
  EXPECT_EQ(CurrentView().kind, before.kind);
  GetGeoSelectList().Clear(false);
}

TEST_F(ViewApi, PansByWholePixelsOfTheWindowInEightDirections) {
  // The drawing area of the 200 x 150 window is 100 x 114 inside the docked viewport's frame:
  // a third of it is 33.3 by 38, truncated to 33 and 38.
  Rect area;
  GetGeoContentRect(&area);
  ASSERT_EQ(area.right - area.left, 100);
  ASSERT_EQ(area.bottom - area.top, 114);
  struct Case {
    int32_t direction;
    double dx, dy;
  } cases[] = {{0, -33, 0}, {1, 33, 0}, {2, 0, -38}, {3, 0, 38}, {4, -33, -38}, {5, -33, 38}, {6, 33, -38}, {7, 33, 38}};
  for (const Case& c : cases) {
    const ViewRecord before = CurrentView();
    ASSERT_EQ(qv_PanView(c.direction, 1.0 / 3), 0);
    EXPECT_DOUBLE_EQ(CurrentView().panX - before.panX, c.dx) << c.direction;
    EXPECT_DOUBLE_EQ(CurrentView().panY - before.panY, c.dy) << c.direction;
    EXPECT_TRUE(std::memcmp(CurrentView().orientation.m, before.orientation.m, sizeof before.orientation.m) == 0);
  }
  const ViewRecord before = CurrentView();
  for (int32_t d : {8, -1, 1000}) EXPECT_EQ(qv_PanView(d, 0.25), 0);
  EXPECT_EQ(qv_PanView(1, NAN), 0);
  EXPECT_EQ(qv_PanView(1, 1e300), 0);
  rPart.open = 0;
  EXPECT_EQ(qv_PanView(1, 0.25), 0);
  EXPECT_TRUE(SameView(CurrentView(), before));
}

TEST_F(ViewApi, RotatesAboutAnAxisOfTheWorldOrOfACoordinateSystem) {
  struct Case {
    const char* what;
    int32_t cs;
    TPt3d axis;       // as given
    TPt3d worldAxis;  // the same direction in the world
    double degrees;
  } cases[] = {
      {"world Z", 0, {0, 0, 1}, {0, 0, 1}, 90},
      {"world X, negative", 0, {2, 0, 0}, {1, 0, 0}, -30},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // The world CS named by its number turns as 0 does.
  if (ViewWorldCS() > 0) all.push_back({"the world CS by number", ViewWorldCS(), {0, 1, 0}, {0, 1, 0}, 60});
  for (const Case& k : all) {
    const ViewRecord before = CurrentView();
    const double axis[3] = {k.axis.x, k.axis.y, k.axis.z};
    const double centre[3] = {10, -4, 2};
    ASSERT_EQ(qv_RotView(k.cs, centre, axis, k.degrees), 0) << k.what;
    const ViewRecord& v = CurrentView();
    // The axis keeps its direction on the screen; a direction square to it turns by the angle,
    // right-handed about the axis as the viewer sees it.
    ExpectNear(Orient(v, k.worldAxis), Orient(before, k.worldAxis), 1e-9, k.what);
    const TPt3d u = std::fabs(k.worldAxis.x) > 0.5 ? TPt3d{0, 0, 1} : TPt3d{1, 0, 0};
    const TPt3d u0 = Orient(before, u), u1 = Orient(v, u);
    EXPECT_NEAR(Dot(u0, u1), std::cos(k.degrees * M_PI / 180), 1e-9) << k.what;
    EXPECT_NEAR(Dot(Cross(u0, u1), Orient(before, k.worldAxis)), std::sin(k.degrees * M_PI / 180), 1e-9) << k.what;
    EXPECT_DOUBLE_EQ(v.zoom, before.zoom) << k.what;
  }
  const ViewRecord before = CurrentView();
  const double z[3] = {0, 0, 1};
  EXPECT_EQ(qv_RotView(0, nullptr, nullptr, 10), -1);
  EXPECT_EQ(qv_RotView(9999, nullptr, z, 10), -1);
  EXPECT_EQ(qv_RotView(70000, nullptr, z, 10), -1);
  EXPECT_TRUE(SameView(CurrentView(), before));
}

TEST_F(ViewApi, StandardViewsLookAlongThePrincipalAxesAndTheirFlips) {
  // The direction toward the viewer of each view, in the world.
  auto toward = [](const ViewRecord& v) {
    const auto& m = v.orientation.m;
    return TPt3d{m[2][0], m[2][1], m[2][2]};
  };
  TPt3d dir[8];
  for (int32_t view = 0; view <= 7; ++view) {
    ASSERT_EQ(qv_SetViewOrientation(view), 0) << view;
    dir[view] = toward(CurrentView());
  }
  // 0 and 5, 1 and 4, 3 and 2 are one view and its flip.
  for (auto [a, b] : {std::pair{0, 5}, std::pair{1, 4}, std::pair{3, 2}}) {
    ExpectNear(dir[a], TPt3d{-dir[b].x, -dir[b].y, -dir[b].z}, 1e-9, "flip");
  }
  // The three principal views look along three world axes square to each other.
  for (int32_t view : {0, 1, 3}) {
    const double big = std::max({std::fabs(dir[view].x), std::fabs(dir[view].y), std::fabs(dir[view].z)});
    EXPECT_NEAR(big, 1, 1e-9) << view;
  }
  EXPECT_NEAR(Dot(dir[0], dir[1]), 0, 1e-9);
  EXPECT_NEAR(Dot(dir[0], dir[3]), 0, 1e-9);
  EXPECT_NEAR(Dot(dir[1], dir[3]), 0, 1e-9);
  // The isometric view sees the three axes almost alike (35.25 degrees, not quite arctan 1/sqrt 2).
  for (double c : {dir[6].x, dir[6].y, dir[6].z}) EXPECT_NEAR(std::fabs(c), 1 / std::sqrt(3.0), 5e-4);
  const ViewRecord before = CurrentView();
  EXPECT_EQ(qv_SetViewOrientation(8), -1);
  EXPECT_EQ(qv_SetViewOrientation(-1), -1);
  EXPECT_TRUE(SameView(CurrentView(), before));
}

TEST_F(ViewApi, TrackballReadsAndSetsTheRawViewWithoutARepaintWhenNothingMoved) {
  double block[15];
  ASSERT_EQ(qv_TrackballControl(108, 0, 0, block), 0);
  EXPECT_DOUBLE_EQ(block[0], 2);
  EXPECT_DOUBLE_EQ(block[1], 90);
  EXPECT_DOUBLE_EQ(block[2], 70);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_DOUBLE_EQ(block[3 + r * 4 + c], c < 3 ? CurrentView().orientation.m[r][c] : 0.0) << r << c;
  const ViewRecord before = CurrentView();
  RefreshGeoWindow(true, nullptr);  // the window is up to date
  const int32_t repaints = GetFullGeoRepaintCount();
  ASSERT_EQ(qv_TrackballControl(109, 0, 1, block), 0);
  EXPECT_TRUE(SameView(CurrentView(), before));
  EXPECT_FALSE(IsWholeGeoWindowInvalid());
  EXPECT_EQ(GetFullGeoRepaintCount(), repaints);
  // A changed scale is set and repainted.
  block[0] = 4;
  block[1] = 12;
  ASSERT_EQ(qv_TrackballControl(109, 0, 1, block), 0);
  EXPECT_DOUBLE_EQ(CurrentView().zoom, 4);
  EXPECT_DOUBLE_EQ(CurrentView().panX, 12);
  EXPECT_TRUE(IsWholeGeoWindowInvalid());
  // A view that cannot be drawn is refused whole.
  const ViewRecord set = CurrentView();
  double bad[15] = {};
  EXPECT_EQ(qv_TrackballControl(109, 0, 1, bad), -1);
  std::memcpy(bad, block, sizeof bad);
  bad[0] = -1;
  EXPECT_EQ(qv_TrackballControl(109, 0, 1, bad), -1);
  EXPECT_TRUE(SameView(CurrentView(), set));
}

TEST_F(ViewApi, TrackballZoomsTurnsAndMovesTheView) {
  const double two = 2;
  ASSERT_EQ(qv_TrackballControl(101, 0, 0, const_cast<double*>(&two)), 0);
  EXPECT_DOUBLE_EQ(CurrentView().zoom, 4);
  ASSERT_EQ(qv_TrackballControl(101, 0, 0, nullptr), 0);  // factor 1
  EXPECT_DOUBLE_EQ(CurrentView().zoom, 4);
  // 102 to 104 turn about the view's X, Y and Z by the angle: right-handed.
  struct Turn {
    int32_t command;
    TPt3d axis;
  } turns[] = {{102, {1, 0, 0}}, {103, {0, 1, 0}}, {104, {0, 0, 1}}};
  for (const Turn& t : turns) {
    const ViewRecord before = CurrentView();
    double angle = 30;
    ASSERT_EQ(qv_TrackballControl(t.command, 0, 0, &angle), 0) << t.command;
    const ViewRecord& v = CurrentView();
    // The world direction that was seen along the axis is still seen there.
    const auto& m = before.orientation.m;
    const TPt3d w{m[0][0] * t.axis.x + m[1][0] * t.axis.y + m[2][0] * t.axis.z,
                  m[0][1] * t.axis.x + m[1][1] * t.axis.y + m[2][1] * t.axis.z,
                  m[0][2] * t.axis.x + m[1][2] * t.axis.y + m[2][2] * t.axis.z};
    ExpectNear(Orient(v, w), t.axis, 1e-9, "axis");
    const TPt3d u = std::fabs(t.axis.x) > 0.5 ? TPt3d{0, 0, 1} : TPt3d{1, 0, 0};
    const auto& n = before.orientation.m;
    const TPt3d wu{n[0][0] * u.x + n[1][0] * u.y + n[2][0] * u.z, n[0][1] * u.x + n[1][1] * u.y + n[2][1] * u.z,
                   n[0][2] * u.x + n[1][2] * u.y + n[2][2] * u.z};
    const TPt3d ru = Orient(v, wu);
    EXPECT_NEAR(Dot(ru, u), std::cos(M_PI / 6), 1e-9) << t.command;
    EXPECT_NEAR(Dot(Cross(u, ru), t.axis), std::sin(M_PI / 6), 1e-9) << t.command;
  }
  const ViewRecord turned = CurrentView();
  ASSERT_EQ(qv_TrackballControl(104, 0, 0, nullptr), 0);  // angle 0
  ExpectNear(Orient(CurrentView(), {1, 2, 3}), Orient(turned, {1, 2, 3}), 1e-12, "no angle");
  double amount = 15;
  const double x0 = CurrentView().panX, y0 = CurrentView().panY;
  ASSERT_EQ(qv_TrackballControl(105, 0, 0, &amount), 0);
  EXPECT_NEAR(CurrentView().panX, x0 + 15, 1e-9);
  amount = -6;
  ASSERT_EQ(qv_TrackballControl(106, 0, 0, &amount), 0);
  EXPECT_NEAR(CurrentView().panY, y0 - 6, 1e-9);
  // 107: an offset, a factor and a turn put before the orientation.
  double change[18] = {3, 4, 0.5};
  const double c = std::cos(M_PI / 2), s = std::sin(M_PI / 2);
  const double rz[12] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0};
  std::memcpy(change + 6, rz, sizeof rz);
  const ViewRecord before = CurrentView();
  ASSERT_EQ(qv_TrackballControl(107, 0, 1, change), 0);
  EXPECT_DOUBLE_EQ(CurrentView().zoom, before.zoom * 0.5);
  const TPt3d p{1, -2, 0.5};
  const TPt3d q0 = Orient(before, p);
  ExpectNear(Orient(CurrentView(), p), TPt3d{-q0.y, q0.x, q0.z}, 1e-9, "107 turn");
}

TEST_F(ViewApi, TrackballExchangesTheViewAsACamera) {
  double cam[12];
  ASSERT_EQ(qv_TrackballControl(110, 0, 0, cam), 0);
  const auto& m = CurrentView().orientation.m;
  const TPt3d eye{cam[0], cam[1], cam[2]}, centre{cam[3], cam[4], cam[5]}, up{cam[6], cam[7], cam[8]};
  // The eye looks at the centre against the view's Z axis; up is the view's Y axis.
  TPt3d back{eye.x - centre.x, eye.y - centre.y, eye.z - centre.z};
  const double len = std::sqrt(Dot(back, back));
  ASSERT_GT(len, 0);
  ExpectNear(TPt3d{back.x / len, back.y / len, back.z / len}, TPt3d{m[2][0], m[2][1], m[2][2]}, 1e-9, "eye");
  ExpectNear(up, TPt3d{m[1][0], m[1][1], m[1][2]}, 1e-9, "up");
  EXPECT_DOUBLE_EQ(cam[9], 2);
  EXPECT_NEAR(cam[10], geowin::kWidth / 2.0, 1e-9);
  EXPECT_NEAR(cam[11], geowin::kHeight / 2.0, 1e-9);
  // The centre is the world point at the middle of the window.
  const TPt3d mid = Screen(CurrentView(), centre);
  EXPECT_NEAR(mid.x, geowin::kWidth / 2.0, 1e-6);
  EXPECT_NEAR(mid.y, geowin::kHeight / 2.0, 1e-6);

  // Looking down world Z from above, at scale 5: the top view, the centre in the middle.
  double top[12] = {7, 8, 100, 7, 8, 0, 0, 1, 0, 5};
  ASSERT_EQ(qv_TrackballControl(111, 0, 1, top), 0);
  EXPECT_DOUBLE_EQ(CurrentView().zoom, 5);
  ExpectNear(Orient(CurrentView(), {0, 0, 1}), {0, 0, 1}, 1e-9, "top");
  ExpectNear(Orient(CurrentView(), {0, 1, 0}), {0, 1, 0}, 1e-9, "top up");
  const TPt3d c2 = Screen(CurrentView(), {7, 8, 0});
  EXPECT_NEAR(c2.x, geowin::kWidth / 2.0, 1e-6);
  EXPECT_NEAR(c2.y, geowin::kHeight / 2.0, 1e-6);

  // 112: the look-at matrix and at byte 128 the orthographic box of the visible size.
  double mats[32];
  ASSERT_EQ(qv_TrackballControl(112, 0, 0, mats), 0);
  const double w = geowin::kWidth / 5.0, h = geowin::kHeight / 5.0;
  EXPECT_NEAR(mats[16], 2 / w, 1e-9);
  EXPECT_NEAR(mats[16 + 5], 2 / h, 1e-9);
  EXPECT_NEAR(mats[16 + 10], -2 / (20000 * std::min(w, h) / 2), 1e-12);
  // The look-at matrix takes the centre to the eye's axis.
  const double* mv = mats;
  EXPECT_NEAR(mv[0] * 7 + mv[4] * 8 + mv[12], 0, 1e-9);
  EXPECT_NEAR(mv[1] * 7 + mv[5] * 8 + mv[13], 0, 1e-9);

  void* handle = nullptr;
  ASSERT_EQ(qv_TrackballControl(113, 0, 0, &handle), 0);
  EXPECT_EQ(handle, static_cast<void*>(window_));
  // 115: an orientation of the caller's.
  const double side[12] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0};
  ASSERT_EQ(qv_TrackballControl(115, 0, 1, const_cast<double*>(side)), 0);
  ExpectNear(Orient(CurrentView(), {1, 0, 0}), {0, 0, 1}, 1e-9, "115");
}

TEST_F(ViewApi, TrackballCommandsWithoutTheirBlockChangeNothing) {
  const ViewRecord before = CurrentView();
  for (int32_t command : {107, 108, 109, 110, 111, 112, 113, 114, 115}) {
    EXPECT_EQ(qv_TrackballControl(command, 0, 1, nullptr), -1) << command;
    EXPECT_TRUE(SameView(CurrentView(), before)) << command;
  }
  // A handle no viewport has, a null handle, and a command nothing knows.
  void* none = reinterpret_cast<void*>(uintptr_t(0x1234));
  EXPECT_EQ(qv_TrackballControl(114, 0, 0, &none), 0);
  none = nullptr;
  EXPECT_EQ(qv_TrackballControl(114, 0, 0, &none), 0);
  EXPECT_EQ(qv_TrackballControl(9999, 0, 0, nullptr), 0);
  EXPECT_TRUE(SameView(CurrentView(), before));
  // The view commands: 6 fits, 3 the isometric view.
  ASSERT_EQ(qv_TrackballControl(3, 0, 0, nullptr), 0);
  const auto& m = CurrentView().orientation.m;
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(std::fabs(m[2][c]), 1 / std::sqrt(3.0), 5e-4);
}

TEST_F(ViewApi, DisplayStatesArePushedAndPoppedAtOneEnd) {
  EXPECT_EQ(qv_PopDisplayState(), 0);  // empty: nothing happens
  EXPECT_EQ(gToggles, 0);
  SetSimModePref(0);
  ASSERT_EQ(qv_PushDisplayState(), 0);  // off, mode 0
  SetSimModePref(2);
  SetRenderMode(true);
  ASSERT_EQ(qv_PushDisplayState(), 0);  // on, mode 2
  SetSimModePref(3);
  SetRenderMode(false);
  EXPECT_EQ(PluginDisplayStateDepth(), 2u);
  ASSERT_EQ(qv_PopDisplayState(), 0);
  EXPECT_EQ(GetSimModePref(), 2);
  EXPECT_TRUE(IsRenderMode());
  EXPECT_EQ(gToggles, 1);  // through the render item
  ASSERT_EQ(qv_PopDisplayState(), 0);
  EXPECT_EQ(GetSimModePref(), 0);
  EXPECT_FALSE(IsRenderMode());
  EXPECT_EQ(gToggles, 2);
  ASSERT_EQ(qv_PopDisplayState(), 0);
  EXPECT_EQ(gToggles, 2);
}

TEST_F(ViewApi, SetDisplayStateTogglesAndCyclesTheItemsOfItsKind) {
  struct Case {
    int32_t kind, state;
    int16_t item;
  } toggles[] = {{1, 0, 5}, {2, 0, 14}, {3, 1, 6}, {5, 1, 8}, {7, 1, 12}, {9, 1, 15}, {10, 1, 4},
                 {11, 1, 11}, {18, 1, 18}, {19, 1, 19}, {20, 1, 20}, {21, 1, 22}, {22, 0, 23}};
  for (const Case& c : toggles) {
    ASSERT_EQ(qv_SetDisplayState(c.kind, c.state), 0) << c.kind;
    EXPECT_EQ(GetDisplayBarItem(c.item), c.state) << c.kind;
    int32_t read = -1;
    ASSERT_EQ(qv_SetDisplayState(c.kind, c.state), 0) << c.kind;  // already so: no click
    EXPECT_EQ(GetDisplayBarItem(c.item), c.state) << c.kind;
    if (qv_GetDisplayState(c.kind, &read) == 0 && c.kind != 4) EXPECT_EQ(read != 0, c.state != 0) << c.kind;
  }
  // Cycles: item 7 to 2, item 9 to 3 and back to 0.
  ASSERT_EQ(qv_SetDisplayState(4, 2), 0);
  EXPECT_EQ(GetDisplayBarItem(7), 2);
  ASSERT_EQ(qv_SetDisplayState(6, 3), 0);
  EXPECT_EQ(GetDisplayBarItem(9), 3);
  ASSERT_EQ(qv_SetDisplayState(6, 0), 0);
  EXPECT_EQ(GetDisplayBarItem(9), 0);
  // Set directly: the viewport layout and its flag.
  ASSERT_EQ(qv_SetDisplayState(8, 2), 0);
  EXPECT_EQ(gViewportManager.GetDisplayMode(), 2);
  ASSERT_EQ(qv_SetDisplayState(15, 1), 0);
  EXPECT_TRUE(gViewportManager.GetDisplayState15());
  // The render through its item, the state reset when it comes on.
  ASSERT_EQ(qv_SetDisplayState(0, 1), 0);
  EXPECT_TRUE(IsRenderMode());
  EXPECT_EQ(gToggles, 1);
  ASSERT_EQ(qv_SetDisplayState(0, 1), 0);
  EXPECT_EQ(gToggles, 1);
  ASSERT_EQ(qv_SetDisplayState(0, 0), 0);
  EXPECT_FALSE(IsRenderMode());
}

TEST_F(ViewApi, SetDisplayStateRefusesKindsStatesAndDisabledItems) {
  const int32_t item7 = GetDisplayBarItem(7), item9 = GetDisplayBarItem(9);
  struct Case {
    int32_t kind, state;
  } bad[] = {{4, 3}, {4, -1}, {6, 4}, {1, 2}, {0, 2}, {8, 3}, {15, 2}, {16, 0}, {17, 0}, {23, 0}, {-1, 0}, {1000, 0}};
  for (const Case& c : bad) EXPECT_EQ(qv_SetDisplayState(c.kind, c.state), -1) << c.kind << " " << c.state;
  EXPECT_EQ(GetDisplayBarItem(7), item7);
  EXPECT_EQ(GetDisplayBarItem(9), item9);
  EXPECT_EQ(gViewportManager.GetDisplayMode(), 0);
  EXPECT_FALSE(IsRenderMode());
  // A disabled item answers -2 before its state is looked at.
  ASSERT_NE(kvtest::OpenTestDialog(121, kvtest::TestItems(23), Rect{10, 10, 60, 400}, false), nullptr);
  for (int16_t i = 1; i <= 23; ++i) TKEnableItem(121, i, true);
  TKEnableItem(121, 8, false);
  const int32_t item8 = GetDisplayBarItem(8);
  EXPECT_EQ(qv_SetDisplayState(5, 1 - item8), -2);
  EXPECT_EQ(qv_SetDisplayState(5, 7), -2);
  EXPECT_EQ(GetDisplayBarItem(8), item8);
  // Kinds 8 and 15 have no item to disable.
  EXPECT_EQ(qv_SetDisplayState(8, 1), 0);
}

TEST_F(ViewApi, RedrawsAndTheCustomDisplayMode) {
  RefreshGeoWindow(true, nullptr);
  ASSERT_EQ(qv_TriggerRedraw(), 0);
  EXPECT_TRUE(IsWholeGeoWindowInvalid());
  const int32_t repaints = GetFullGeoRepaintCount();
  ASSERT_EQ(qv_Redraw(), 0);
  EXPECT_GT(GetFullGeoRepaintCount(), repaints);
  rPart.open = 0;
  RefreshGeoWindow(true, nullptr);
  EXPECT_EQ(qv_TriggerRedraw(), -1);
  EXPECT_FALSE(IsWholeGeoWindowInvalid());
  ASSERT_EQ(qv_SetCustomDisplayMode(7), 0);
  int32_t mode = 0;
  ASSERT_EQ(qv_GetCustomDisplayMode(&mode), 0);
  EXPECT_EQ(mode, 7);
  qv_SetCustomDisplayMode(0);
}

TEST_F(ViewApi, ADrawScopeDrawsIntoTheGeometryWindowUntilItEnds) {
  SetPort(offscreen_);
  ASSERT_EQ(qv_SetGlobalDrawSync(1), 0);
  EXPECT_TRUE(IsPluginDrawScopeOpen());
  EXPECT_EQ(GetQDPort(), GetWindowPort(window_));
  // A second one ends the first and opens anew: the port found is still the caller's.
  ASSERT_EQ(qv_SetGlobalDrawSync(1), 0);
  ASSERT_EQ(qv_SetGlobalDrawSync(0x100), 0);  // the low byte counts: off
  EXPECT_FALSE(IsPluginDrawScopeOpen());
  EXPECT_EQ(GetQDPort(), reinterpret_cast<GrafPtr>(offscreen_));
  ASSERT_EQ(qv_SetGlobalDrawSync(0), 0);
  EXPECT_FALSE(IsPluginDrawScopeOpen());
}

}  // namespace
