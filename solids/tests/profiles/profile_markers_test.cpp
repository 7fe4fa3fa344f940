// Profile markers over a profiler on a test part: the marked stretch worked out by hand for each
// path, the offsets, the moves and drags through an orthographic view of 10 pixels a unit, the
// plug-in answers and the stored profile selections read back after a recomputation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/process_geometry.h"
#include "document/op_services.h"
#include "document/process_class.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/undo/solid_undo_states.h"
#include "geometry/coord_systems.h"
#include "platform/memory.h"
#include "services/res_access.h"
#include "geometry/tests/cs_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/element_fixtures.h"
#include "solids/profiles/profile_commands.h"
#include "solids/profiles/profile_compute.h"
#include "solids/profiles/profile_marker_list.h"
#include "services/geo_tool.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_state.h"
#include "solids/profiles/solid_profile_seam.h"
#include "solids/tests/profiles/tagged_line.h"
#include "solids/transforms/move_origin.h"

namespace {

using proftest::TaggedLine;

constexpr double kPi = 3.14159265358979323846;

// The view: h = 100 + 10 x, v = 300 - 10 y; aperture 4 pixels.
Point ScreenOf(TPt3d p) { return Point{int16_t(std::lround(300 - 10 * p.y)), int16_t(std::lround(100 + 10 * p.x))}; }

struct ViewRecord {
  int invalidations = 0;
  std::vector<std::pair<int16_t, double>> shown;
  std::vector<int16_t> openDialogs;
  std::vector<Point> script;  // the mouse while the scripted button is down
  size_t scriptAt = 0;
  int32_t menuAnswer = 0;
  std::vector<std::string> menuItems;
  int32_t menuChecked = -1;
};
ViewRecord view;

MarkerViewHooks OrthoView() {
  MarkerViewHooks h;
  h.planeToScreen = [](const TPt3d& p, Point* out) {
    *out = ScreenOf(p);
    return true;
  };
  h.screenToPlane = [](Point pt, TPt3d* out) {
    *out = {(pt.h - 100) / 10.0, (300 - pt.v) / 10.0, 0};
    return true;
  };
  h.pickAperture = [] { return int16_t(4); };
  h.invalidate = [] { ++view.invalidations; };
  h.offsetDialogOpen = [](int16_t w) {
    return std::find(view.openDialogs.begin(), view.openDialogs.end(), w) != view.openDialogs.end();
  };
  h.showOffset = [](int16_t w, double v) { view.shown.emplace_back(w, v); };
  h.openOffsetDialog = [](int16_t w) { view.openDialogs.push_back(w); };
  h.contextMenu = [](Point, int16_t type, const std::vector<std::string>& items, int32_t checked) {
    EXPECT_EQ(type, kMarkerContextMenu);
    view.menuItems = items;
    view.menuChecked = checked;
    return view.menuAnswer;
  };
  h.offsetItemText = [] { return std::string("Set Offset..."); };
  return h;
}

// The profiles of each computation; the order of the paths turns with every round so that the
// stored references, not the indexes, must find them again.
std::vector<std::function<void()>> gPaths;
int gRound = 0;
void Compute() {
  const size_t n = gPaths.size();
  for (size_t i = 0; i < n; ++i) gPaths[(i + size_t(gRound)) % n]();
  ++gRound;
}

CPath NewPath() {
  CPath p;
  p.open(2, -1);
  return p;
}

// A closed square of side s at (x0, 0), faces tag0 .. tag0 + 3, counter-clockwise from (x0, 0).
std::function<void()> Square(double x0, double s, int32_t tag0) {
  return [=] {
    CPath p = NewPath();
    const TPt3d c[4] = {{x0, 0, 0}, {x0 + s, 0, 0}, {x0 + s, s, 0}, {x0, s, 0}};
    for (int e = 0; e < 4; ++e) p.append(TaggedLine(c[e], c[(e + 1) % 4], tag0 + e));
    AddProfilerPath(1, p, 1);
  };
}

// An open run (0,0) (10,0) (10,5) (20,5), faces 50 .. 52.
void OpenRun() {
  CPath p = NewPath();
  const TPt3d c[4] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {20, 5, 0}};
  for (int e = 0; e < 3; ++e) p.append(TaggedLine(c[e], c[e + 1], 50 + e));
  AddProfilerPath(1, p, 0);
}

CFeature Arc(TPt3d c, double r, double a0, double a1, int dir, int32_t tag) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start({c.x + r * std::cos(a0), c.y + r * std::sin(a0), 0});
  f.set_end({c.x + r * std::cos(a1), c.y + r * std::sin(a1), 0});
  FeatCircle& k = f.u.std_feat.feat_type.acircle;
  k.radius = r;
  k.centre[0] = c.x, k.centre[1] = c.y, k.centre[2] = c.z;
  k.direction = dir;
  f.ref()->slot = tag;
  f.ref()->type = 0;
  return f;
}

// A full circle of radius 5 about (0, 40), counter-clockwise from angle 0, face 60.
void FullCircle() {
  CPath p = NewPath();
  p.append(Arc({0, 40, 0}, 5, 0, 0, 1, 60));
  AddProfilerPath(1, p, 1);
}

// One spline feature, face 70.
void OneSpline() {
  CPath p = NewPath();
  CFeature s = elemfix::SplineFeature();
  s.ref()->slot = 70;
  s.ref()->type = 0;
  p.append(s);
  AddProfilerPath(1, p, 0);
}

// A circle about (40, 40) of radius r in n arcs, faces tag0 .. tag0 + n - 1.
std::function<void()> ArcCircle(int n, double r, int32_t tag0) {
  return [=] {
    CPath p = NewPath();
    for (int i = 0; i < n; ++i) p.append(Arc({40, 40, 0}, r, 2 * kPi * i / n, 2 * kPi * (i + 1) / n, 1, tag0 + i));
    AddProfilerPath(1, p, 1);
  };
}

// The path whose first feature was cut from face tag.
int32_t PathOfFace(uint64_t face) {
  for (int32_t i = 0; i < ProfilerPathListCount(); ++i) {
    CFeature f;
    if (GetProfilerPath(i).path.get(0, f) && FeatureFaceId(f) == face) return i;
  }
  return -1;
}

struct Seg {
  TPt3d s, e;
};

class ProfileMarkers : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    ResetPathTables();
    ASSERT_EQ(LoadPathTables(), noErr);
    view = ViewRecord{};
    ResetProfilerState();
    ResetProfileMarkers();
    ProfilerDisplayHooks d;
    d.partOpen = [] { return partOpen; };
    d.stockZRange = [](int32_t, int16_t, double* b, double* t) {
      *b = -10, *t = 5;
      return true;
    };
    d.anyViewShowsProfiles = [] { return true; };
    d.buttonEnabled = [] { return true; };
    SetProfilerDisplayHooks(d);
    geoBefore_ = GetProcGeoSourceHooks();
    opsBefore_ = GetOpServiceHooks();
    undoBefore_ = GetSolidUndoHooks();
    InstallProfiler();
    ProfilerPathHooks h;
    h.active = &ProfilerOn;
    h.faceIdOfTag = [](int32_t tag) { return uint64_t(tag); };
    SetProfilerPathHooks(h);
    SetMarkerViewHooks(OrthoView());
    // The markers' own drawing and hit tests project their world points the same way (the
    // profile plane is the world's XY plane here).
    CToolDrawServices draw;
    draw.worldToScreen = [](const TPt3d& p, bool* clamped) {
      *clamped = false;
      return ScreenOf(p);
    };
    SetCToolDrawServices(draw);
    SetProfileComputation(Compute);
    gPaths = {Square(0, 10, 10), Square(20, 10, 20), OpenRun, FullCircle, OneSpline, ArcCircle(2, 3, 80),
              ArcCircle(3, 4, 90)};
    gRound = 0;
    partOpen = true;
    // A mill contour process makes the process list one that uses markers.
    InitProcessList();
    SetProcessPaletteShownQuery([] { return true; });
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(1);
    NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessTool(1, 3);
    SetProcessOpInfo(1, info);
    SetProcessListClassCache(-1);
    SetProfilerMode(1);
    UpdateProfiles();
    ASSERT_EQ(ProfilerPathListCount(), 7);
    ASSERT_TRUE(ProfilerMarkersEnabled()) << ProfilerOn() << " status " << GetProcessStatus(1) << " class "
                                          << GetProcessListClass();
  }
  void TearDown() override {
    ResetProfileMarkers();
    ClearProfilerPaths();
    ResetProfilerState();
    DisposeProcessList();
    DisposeProcessGroups();
    SetProcessListClassCache(-1);
    SetProcessPaletteShownQuery(nullptr);
    SetMarkerViewHooks(MarkerViewHooks{});
    SetScriptMouseHooks(ScriptMouseHooks{});
    SetCToolDrawServices(CToolDrawServices{});
    SetProfilerDisplayHooks(ProfilerDisplayHooks{});
    SetProfileComputation(nullptr);
    SetSolidProfileHooks(SolidProfileHooks{});
    SetProfilerPathHooks(ProfilerPathHooks{});
    SetProcGeoSourceHooks(geoBefore_);
    SetOpServiceHooks(opsBefore_);
    SetSolidUndoHooks(undoBefore_);
    ResetPathTables();
    CSTest::TearDown();
  }

  // A set on the path of face `face`, markers 2 and 3 (and 0, 1 with them) placed by hand.
  SliceToolSet MakeSet(uint64_t face, uint8_t side, uint8_t single, int32_t fs, double ps, int32_t fe, double pe) {
    SliceToolSet s;
    InitMarkerSet(s, int16_t(PathOfFace(face)), nullptr, false);
    s.side = side;
    s.single = single;
    for (int m : {0, 2}) SetMarkerFeature(s, m, fs), SetMarkerParam(s, m, ps);
    for (int m : {1, 3}) SetMarkerFeature(s, m, fe), SetMarkerParam(s, m, pe);
    return s;
  }

  static std::vector<Seg> Stretch(const SliceToolSet& s, std::vector<CFeature>* features = nullptr) {
    CPath out = NewPath();
    EXPECT_TRUE(ExtractMarkedPath(s, out));
    std::vector<Seg> segs;
    for (int32_t i = 0; i < out.count(); ++i) {
      CFeature f;
      out.get(i, f);
      segs.push_back({f.start(), f.end()});
      if (features) features->push_back(f);
    }
    return segs;
  }

  static inline bool partOpen = true;
  ProcGeoSourceHooks geoBefore_;
  OpServiceHooks opsBefore_;
  SolidUndoHooks undoBefore_;
};

void ExpectNear(const TPt3d& got, const TPt3d& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

TEST_F(ProfileMarkers, TheMarkedStretchOfLinePathsFollowsTheMarkersOffsetsAndSide) {
  struct Case {
    const char* name;
    uint64_t face;
    uint8_t side, single;
    int32_t fs;
    double ps;
    int32_t fe;
    double pe;
    std::vector<Seg> want;
  };
  const std::vector<Case> cases = {
      {"whole first to whole third side", 10, 1, 0, 0, 0, 2, 1,
       {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {0, 10, 0}}}},
      {"trimmed halfway at both ends", 10, 1, 0, 0, 0.5, 2, 0.5,
       {{{5, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {5, 10, 0}}}},
      {"wrapping over the seam", 10, 1, 0, 2, 0, 0, 1,
       {{{10, 10, 0}, {0, 10, 0}}, {{0, 10, 0}, {0, 0, 0}}, {{0, 0, 0}, {10, 0, 0}}}},
      {"same feature, single off: all the way around", 10, 1, 0, 1, 0.2, 1, 0.6,
       {{{10, 2, 0}, {10, 10, 0}},
        {{10, 10, 0}, {0, 10, 0}},
        {{0, 10, 0}, {0, 0, 0}},
        {{0, 0, 0}, {10, 0, 0}},
        {{10, 0, 0}, {10, 6, 0}}}},
      {"same feature, single on", 10, 1, 1, 1, 0.2, 1, 0.6, {{{10, 2, 0}, {10, 6, 0}}}},
      {"side 0 runs the path reversed", 10, 0, 0, 2, 1, 0, 0,
       {{{0, 10, 0}, {10, 10, 0}}, {{10, 10, 0}, {10, 0, 0}}, {{10, 0, 0}, {0, 0, 0}}}},
      {"a start offset of 2 extends the first line backwards", 10, 1, 0, 0, -0.2, 1, 1,
       {{{-2, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}}},
      {"an end offset of 3 extends the last line", 10, 1, 0, 0, 0, 1, 1.3,
       {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 13, 0}}}},
      {"open run, middle to middle", 50, 1, 0, 1, 0.5, 2, 0.5,
       {{{10, 2.5, 0}, {10, 5, 0}}, {{10, 5, 0}, {15, 5, 0}}}},
      {"open run reversed, from the far end", 50, 0, 0, 2, 1, 0, 0.5,
       {{{20, 5, 0}, {10, 5, 0}}, {{10, 5, 0}, {10, 0, 0}}, {{10, 0, 0}, {5, 0, 0}}}},
  };
  for (const Case& c : cases) {
    const SliceToolSet s = MakeSet(c.face, c.side, c.single, c.fs, c.ps, c.fe, c.pe);
    const std::vector<Seg> got = Stretch(s);
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      ExpectNear(got[i].s, c.want[i].s, std::string(c.name) + " start " + std::to_string(i));
      ExpectNear(got[i].e, c.want[i].e, std::string(c.name) + " end " + std::to_string(i));
    }
  }
}

TEST_F(ProfileMarkers, OnAFullCircleTheStretchRunsFromTheStartMarkerOnwards) {
  // Markers at a quarter (0, 45) and three quarters (0, 35) of the circle about (0, 40).
  std::vector<CFeature> f;
  SliceToolSet single = MakeSet(60, 1, 1, 0, 0.25, 0, 0.75);
  std::vector<Seg> got = Stretch(single, &f);
  ASSERT_EQ(got.size(), 1u);
  ExpectNear(got[0].s, {0, 45, 0}, "single start");
  ExpectNear(got[0].e, {0, 35, 0}, "single end");
  TPt3d mid;
  ASSERT_TRUE(f[0].eval(0.5, &mid, nullptr));
  ExpectNear(mid, {-5, 40, 0}, "counter-clockwise through the left");
  // Single off: once around from the start marker, then on to the end marker.
  f.clear();
  SliceToolSet around = MakeSet(60, 1, 0, 0, 0.25, 0, 0.75);
  got = Stretch(around, &f);
  ASSERT_EQ(got.size(), 2u);
  ExpectNear(got[0].s, {0, 45, 0}, "around start");
  ExpectNear(got[0].e, {0, 45, 0}, "around closes");
  EXPECT_NEAR(f[0].length(), 2 * kPi * 5, 1e-9);
  ExpectNear(got[1].s, {0, 45, 0}, "on from the start");
  ExpectNear(got[1].e, {0, 35, 0}, "to the end marker");
}

TEST_F(ProfileMarkers, ASplineStretchContinuesAlongItsTangentBeyondBothEnds) {
  const CFeature sp = elemfix::SplineFeature();
  const double len = sp.length();
  TPt3d p0, t0, p1, t1;
  ASSERT_TRUE(sp.eval(0, &p0, &t0));
  ASSERT_TRUE(sp.eval(1, &p1, &t1));
  // The cubic's end tangents are along its first and last control legs: (1, 2, 0) and (1, -2, -1).
  const TPt3d u0{1 / std::sqrt(5.0), 2 / std::sqrt(5.0), 0};
  const TPt3d u1{1 / std::sqrt(6.0), -2 / std::sqrt(6.0), -1 / std::sqrt(6.0)};
  // Start offset of half the spline's length, end offset of a quarter.
  SliceToolSet s = MakeSet(70, 1, 0, 0, -0.5, 0, 1.25);
  const std::vector<Seg> got = Stretch(s);
  ASSERT_EQ(got.size(), 3u);
  ExpectNear(got[0].s, p0 - u0 * (0.5 * len), "start of the extension");
  ExpectNear(got[0].e, p0, "extension meets the spline");
  ExpectNear(got[1].s, p0, "spline start");
  ExpectNear(got[1].e, p1, "spline end");
  ExpectNear(got[2].s, p1, "end extension starts at the end");
  ExpectNear(got[2].e, p1 + u1 * (0.25 * len), "end of the extension");
  EXPECT_NEAR(got[2].e.z, p1.z + u1.z * 0.25 * len, 1e-9);
  EXPECT_NEAR(GetMarkerOffset(s, 2), 0.5 * len, 1e-9);
  EXPECT_NEAR(GetMarkerOffset(s, 3), 0.25 * len, 1e-9);
}

TEST_F(ProfileMarkers, OffsetsFromTheDialogsAreStoredAsParametersOnEitherSide) {
  view.openDialogs = {kStartOffsetWindow, kEndOffsetWindow};
  ASSERT_TRUE(AddMarkerSet(int16_t(PathOfFace(10)), nullptr, false));
  SliceToolSet& s = *GetMarkerSet(0);
  for (int m = 0; m < 4; ++m) SetMarkerFeature(s, m, m < 2 || m == 2 ? 0 : 2);
  SetMarkerFeature(s, 1, 2);
  struct Case {
    uint8_t side;
    int16_t window;
    double offset, param;
  } cases[] = {
      {1, kEndOffsetWindow, 2.5, 1.25}, {0, kEndOffsetWindow, 2.5, -0.25}, {1, kStartOffsetWindow, -5, 0.5},
      {0, kStartOffsetWindow, 4, 1.4},  {1, kStartOffsetWindow, 0, 0},     {1, kEndOffsetWindow, 0, 1},
  };
  for (const Case& c : cases) {
    s.side = c.side;
    SetMarkerOffsetFromDialog(c.window, c.offset);
    const int m = c.window == kStartOffsetWindow ? 2 : 3;
    EXPECT_NEAR(GetMarkerParam(s, m), c.param, 1e-12) << c.window << " " << c.offset << " side " << int(c.side);
    EXPECT_NEAR(GetMarkerOffset(s, m), c.offset, 1e-12);
    view.shown.clear();
    ShowMarkerOffset(c.window, nullptr);
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_NEAR(view.shown[0].second, c.offset, 1e-12);
  }
  // Offsets of 0 put the stretch on the start of marker 0's feature and the end of marker 1's.
  s.side = 1;
  const std::vector<Seg> got = Stretch(s);
  ASSERT_EQ(got.size(), 3u);
  ExpectNear(got.front().s, {0, 0, 0}, "start");
  ExpectNear(got.back().e, {0, 10, 0}, "end");
}

TEST_F(ProfileMarkers, MarkersMoveThroughTheViewAndTheOffsetMarkersKeepTheirFeature) {
  const int16_t path = int16_t(PathOfFace(10));
  ASSERT_TRUE(AddMarkerSet(path, nullptr, false));
  SliceToolSet& s = *GetMarkerSet(0);
  EXPECT_EQ(s.single, 0);
  int32_t out = -1;
  // Marker 0 onto the middle of the first side: marker 2 comes along.
  ASSERT_TRUE(s.MoveMarker(ScreenOf({5, 0, 0}), 0, &out));
  EXPECT_EQ(out, 0);
  EXPECT_EQ(GetMarkerFeature(s, 0), 0);
  EXPECT_NEAR(GetMarkerParam(s, 0), 0.5, 1e-12);
  // Marker 0 to the second side: marker 2 follows to the same place.
  s.MoveMarker(ScreenOf({10, 3, 0}), 0, &out);
  EXPECT_EQ(GetMarkerFeature(s, 0), 1);
  EXPECT_EQ(GetMarkerFeature(s, 2), 1);
  EXPECT_NEAR(GetMarkerParam(s, 2), 0.3, 1e-12);
  // Marker 2 dragged towards the third side stays on its feature, at the nearest point.
  s.MoveMarker(ScreenOf({6, 8, 0}), 2, &out);
  EXPECT_EQ(GetMarkerFeature(s, 2), 1);
  EXPECT_NEAR(GetMarkerParam(s, 2), 0.8, 1e-12);
  // Within the aperture of its feature's end it snaps to 1.
  s.MoveMarker(Point{int16_t(ScreenOf({10, 10, 0}).v + 2), int16_t(ScreenOf({10, 10, 0}).h - 1)}, 2, &out);
  EXPECT_EQ(GetMarkerParam(s, 2), 1.0);
  // A drop where no profile feature is: the marker stays, out says so.
  s.MoveMarker(ScreenOf({5, 5, 0}), 1, &out);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(GetMarkerFeature(s, 1), 0);
  // The one-feature circle starts with single feature on.
  SliceToolSet c;
  InitMarkerSet(c, int16_t(PathOfFace(60)), nullptr, false);
  EXPECT_EQ(c.single, 1);
}

TEST_F(ProfileMarkers, AScriptedDragCarriesMarkerOneAndTellsTheEndOffsetDialog) {
  ASSERT_TRUE(AddMarkerSet(int16_t(PathOfFace(10)), nullptr, false));
  SliceToolSet& s = *GetMarkerSet(0);
  SetMarkerFeature(s, 3, 0);
  SetMarkerParam(s, 3, 0.5);
  s.side = 1;
  view.openDialogs = {kEndOffsetWindow};
  // Pressed at marker 3 (5, 0) but 1 pixel to the right: the grab offset keeps the marker under
  // the mouse as it was grabbed.
  const Point press{ScreenOf({5, 0, 0}).v, int16_t(ScreenOf({5, 0, 0}).h + 1)};
  view.script = {press, Point{press.v, int16_t(press.h + 20)}, Point{press.v, int16_t(press.h + 30)}};
  ScriptMouseHooks sh;
  sh.playing = [] { return true; };
  sh.stillDown = [](Point* m) {
    if (view.scriptAt >= view.script.size()) return false;
    *m = view.script[view.scriptAt++];
    return true;
  };
  SetScriptMouseHooks(sh);
  ASSERT_TRUE(ClickAnyMarker(press, false, false));
  // The drag callback saw the mouse less the grab offset: x 7 and 8, end offsets -3 and -2.
  ASSERT_EQ(view.shown.size(), 2u);
  EXPECT_NEAR(view.shown[0].second, -3, 1e-12);
  EXPECT_NEAR(view.shown[1].second, -2, 1e-12);
  // The drop at the last scripted point less the grab offset (x 8): projected onto its own
  // feature.
  EXPECT_EQ(GetMarkerFeature(s, 3), 0);
  EXPECT_NEAR(GetMarkerParam(s, 3), 0.8, 1e-12);
  // A click on no marker is not taken.
  EXPECT_FALSE(ClickAnyMarker(ScreenOf({5, 5, 0}), false, false));
}

TEST_F(ProfileMarkers, AGeometryWindowMouseDownReachesTheMarkersWhileTheListHoldsASet) {
  const Point m0 = ScreenOf({5, 0, 0});
  // A context click on marker 0 shows its menu: the sign the markers took the mouse-down.
  auto offer = [&] {
    view.menuItems.clear();
    const bool taken = OfferClickToToolSets(m0, false, true);
    EXPECT_EQ(taken, !view.menuItems.empty());
    return taken;
  };
  EXPECT_FALSE(offer()) << "no set yet";
  ASSERT_TRUE(AddMarkerSet(int16_t(PathOfFace(10)), nullptr, false));
  SetMarkerParam(*GetMarkerSet(0), 0, 0.5);
  EXPECT_TRUE(offer());
  EXPECT_FALSE(OfferClickToToolSets(ScreenOf({5, 5, 0}), false, true)) << "no marker there";
  ClearMarkerSets(false);
  EXPECT_FALSE(offer()) << "the list withdrew with its last set";
  ASSERT_TRUE(AddMarkerSet(int16_t(PathOfFace(10)), nullptr, false));
  SetMarkerParam(*GetMarkerSet(0), 0, 0.5);
  EXPECT_TRUE(offer());
  RemoveMarkerSet(0);
  EXPECT_FALSE(offer());
  ASSERT_TRUE(AddMarkerSet(int16_t(PathOfFace(10)), nullptr, false));
  SetMarkerParam(*GetMarkerSet(0), 0, 0.5);
  // A process list that uses no markers: the set stays but takes nothing.
  trOpInfo drill{};
  drill.setMachineType(0);
  drill.setKind(0);
  SetProcessOpInfo(1, drill);
  SetProcessListClassCache(-1);
  ASSERT_FALSE(ProfilerMarkersEnabled());
  EXPECT_FALSE(offer());
}

TEST_F(ProfileMarkers, BalloonHelpNamesTheSideArrowOrMarkerUnderTheMouse) {
  ASSERT_TRUE(AddMarkerSet(int16_t(PathOfFace(10)), nullptr, false));
  SliceToolSet& s = *GetMarkerSet(0);
  SetMarkerParam(s, 0, 0.5);  // marker 0 at (5, 0), the tangent along +x
  s.RebuildArrows();
  const Point m0 = ScreenOf({5, 0, 0});
  struct Case {
    const char* what;
    Point at;
    int16_t item;
  } cases[] = {
      {"the forward arrow", Point{m0.v, int16_t(m0.h + 20)}, 11},
      {"the reverse arrow", Point{m0.v, int16_t(m0.h - 20)}, 12},
      {"marker 0", m0, 15},
      {"beside the arrows", Point{int16_t(m0.v - 12), int16_t(m0.h + 20)}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ProfilerMarkerHelpItemAt(c.at), c.item);
    if (c.item < 0) continue;
    // The balloon points into the item's rectangle.
    const Rect r = ProfilerMarkerHelpRect(c.item);
    EXPECT_TRUE(c.at.h >= r.left && c.at.h <= r.right && c.at.v >= r.top && c.at.v <= r.bottom)
        << r.left << " " << r.top << " " << r.right << " " << r.bottom;
  }
  // The arrows' rectangles: 8 to 37 pixels either way along the tangent, 9 up and down.
  const Rect fwd = ProfilerMarkerHelpRect(11);
  EXPECT_NEAR(fwd.left, m0.h + 8, 1);
  EXPECT_NEAR(fwd.right, m0.h + 37, 1);
  EXPECT_NEAR(fwd.top, m0.v - 9, 1);
  EXPECT_NEAR(fwd.bottom, m0.v + 9, 1);
  EXPECT_EQ(ProfilerMarkerHelpItemAt(Point{m0.v, int16_t(m0.h - 20)}), 12);
  const Rect rev = ProfilerMarkerHelpRect(12);
  EXPECT_NEAR(rev.right, m0.h - 8, 1);
  EXPECT_NEAR(rev.left, m0.h - 37, 1);
  ClearMarkerSets(false);
  EXPECT_EQ(ProfilerMarkerHelpItemAt(m0), -1) << "no set";
  const Rect none = ProfilerMarkerHelpRect(15);
  EXPECT_TRUE(EmptyRect(&none));
}

TEST_F(ProfileMarkers, TheArrowsChooseTheSideAndTheContextMenuTogglesSingleFeature) {
  ASSERT_TRUE(AddMarkerSet(int16_t(PathOfFace(10)), nullptr, false));
  SliceToolSet& s = *GetMarkerSet(0);
  SetMarkerParam(s, 0, 0.5);  // marker 0 at (5, 0), the tangent along +x
  s.RebuildArrows();
  const Point m0 = ScreenOf({5, 0, 0});
  // The forward arrow lies 8 to 37 pixels along +x, the reverse one as far along -x.
  int32_t which = -1;
  EXPECT_TRUE(HitMarkerArrow(s, Point{m0.v, int16_t(m0.h + 20)}, &which));
  EXPECT_EQ(which, 0);
  EXPECT_TRUE(HitMarkerArrow(s, Point{m0.v, int16_t(m0.h - 20)}, &which));
  EXPECT_EQ(which, 1);
  EXPECT_FALSE(HitMarkerArrow(s, Point{int16_t(m0.v - 12), int16_t(m0.h + 20)}, &which));
  EXPECT_TRUE(ClickAnyMarkerArrow(Point{m0.v, int16_t(m0.h + 20)}));
  EXPECT_EQ(s.side, 1);
  EXPECT_TRUE(ClickAnyMarkerArrow(Point{m0.v, int16_t(m0.h - 30)}));
  EXPECT_EQ(s.side, 0);
  // Context menu of marker 2: the single-feature item unchecked, then the offset item.
  view.menuAnswer = 1;
  ASSERT_TRUE(ClickAnyMarker(m0, true, false));  // marker 0's own menu: no offset item
  EXPECT_EQ(view.menuItems.size(), 1u);
  EXPECT_EQ(s.single, 1);
  s.ContextClick(m0, 2);
  ASSERT_EQ(view.menuItems.size(), 2u);
  EXPECT_EQ(view.menuItems[1], "Set Offset...");
  EXPECT_EQ(view.menuChecked, 1);
  EXPECT_EQ(s.single, 0);
  view.menuAnswer = 2;
  s.ContextClick(m0, 3);
  ASSERT_EQ(view.openDialogs.size(), 1u);
  EXPECT_EQ(view.openDialogs[0], kEndOffsetWindow);
  // A double click on an offset marker toggles single feature.
  s.DoubleClick(2);
  EXPECT_EQ(s.single, 1);
}

TEST_F(ProfileMarkers, SelectingTwoPathsGivesOneSetOnTheFirst) {
  SetProfilerPathSelected(PathOfFace(20), true);
  SetProfilerPathSelected(PathOfFace(10), true);
  ASSERT_EQ(MarkerSetCount(), 1);
  EXPECT_EQ(GetMarkerSetPath(0), PathOfFace(20));
  SetProfilerPathSelected(PathOfFace(20), false);
  EXPECT_TRUE(IsMarkerListEmpty());
}

TEST_F(ProfileMarkers, ThePlugInAnswersValidateThePartThePointersAndTheIndexes) {
  SetProfilerPathSelected(PathOfFace(10), true);
  ASSERT_EQ(MarkerSetCount(), 1);
  int32_t v = -9, path = 0, feature = 0;
  double param = 0;
  EXPECT_EQ(MarkerApiGetMode(&v), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(MarkerApiGetSetCount(&v), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(MarkerApiGetMarker(0, 4, &path, &feature, &param), -4);
  EXPECT_EQ(MarkerApiGetMarker(1, 0, &path, &feature, &param), -3);
  EXPECT_EQ(MarkerApiGetMarker(0, 0, nullptr, &feature, &param), -2);
  EXPECT_EQ(MarkerApiSetMarker(0, 1, 2, 0.75), 0);
  EXPECT_EQ(MarkerApiGetMarker(0, 1, &path, &feature, &param), 0);
  EXPECT_EQ(path, PathOfFace(10));
  EXPECT_EQ(feature, 2);
  EXPECT_EQ(param, 0.75);
  EXPECT_EQ(MarkerApiSetSide(0, 1), 0);
  EXPECT_EQ(MarkerApiGetSide(0, &v), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(MarkerApiSetSide(0, 2), 0);
  EXPECT_EQ(MarkerApiGetSide(0, &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(MarkerApiSetSingleFeature(0, 7), 0);
  EXPECT_EQ(MarkerApiGetSingleFeature(0, &v), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(MarkerApiGetSide(-1, &v), -3);
  // Markers not in use: a lathe-free drill list.
  trOpInfo drill{};
  drill.setMachineType(0);
  drill.setKind(0);
  SetProcessOpInfo(1, drill);
  SetProcessListClassCache(-1);
  ASSERT_FALSE(ProfilerMarkersEnabled());
  EXPECT_EQ(MarkerApiSetMarker(0, 1, 2, 0.5), -2);
  EXPECT_EQ(MarkerApiGetMarker(0, 1, &path, &feature, &param), -3);
  EXPECT_EQ(MarkerApiGetMode(&v), 0);
  EXPECT_EQ(v, 0);
  partOpen = false;
  EXPECT_EQ(MarkerApiGetSetCount(&v), -1);
  EXPECT_EQ(MarkerApiGetMarker(0, 1, &path, &feature, &param), -1);
}

uint64_t U64(const std::vector<uint8_t>& b, size_t off) {
  uint64_t v;
  std::memcpy(&v, b.data() + off, 8);
  return v;
}
int32_t I32(const std::vector<uint8_t>& b, size_t off) {
  int32_t v;
  std::memcpy(&v, b.data() + off, 4);
  return v;
}

TEST_F(ProfileMarkers, TheStoredSelectionsComeBackAfterARecomputation) {
  SetProfilerMode(0);
  EXPECT_EQ(SelectionsSize(), 0);
  EXPECT_TRUE(WriteSelections().empty());
  SetProfilerMode(1);
  UpdateProfiles();
  SetProfilerPathSelected(PathOfFace(20), true);
  SetProfilerPathSelected(PathOfFace(10), true);
  ASSERT_EQ(MarkerSetCount(), 1);
  ListSetMarkerSide(0, 1);
  ListSetMarkerFeature(0, 1, 2);
  ListSetMarkerFeature(0, 3, 2);
  ListSetMarkerParam(0, 2, -0.1);
  ListSetMarkerParam(0, 3, 1.05);
  EXPECT_EQ(SelectionsSize(), 230);
  std::vector<uint8_t> rec = WriteSelections();
  ASSERT_EQ(rec.size(), 230u);
  // The marker block after the path block of 18 + 2 x 20 bytes, at 4 + 58.
  EXPECT_EQ(I32(rec, 62), 1);
  EXPECT_EQ(I32(rec, 66), 1);
  EXPECT_EQ(I32(rec, 70), 1);
  EXPECT_EQ(I32(rec, 74), 1);                 // side
  EXPECT_EQ(U64(rec, 70 + 24), 20u);          // the path's face
  EXPECT_EQ(I32(rec, 70 + 32 + 32 + 8), 2);   // marker 1's feature
  EXPECT_EQ(U64(rec, 70 + 32 + 32 + 16), 22u);  // cut from face 22
  // A recomputation lists the paths in another order; the references find them again.
  ClearProfilerPaths();
  EXPECT_TRUE(IsMarkerListEmpty());
  const int32_t before = PathOfFace(20);
  UpdateProfiles();
  ASSERT_NE(PathOfFace(20), before);
  ReadSelections(rec.data(), rec.size());
  ASSERT_EQ(MarkerSetCount(), 1);
  EXPECT_EQ(GetMarkerSetPath(0), PathOfFace(20));
  EXPECT_EQ(GetMarkerSetSide(0), 1);
  EXPECT_EQ(ListMarkerFeature(0, 1), 2);
  EXPECT_NEAR(ListMarkerOffset(0, 2), 1.0, 1e-12);
  EXPECT_NEAR(ListMarkerOffset(0, 3), 0.5, 1e-12);
  EXPECT_TRUE(IsProfilerPathSelected(PathOfFace(10)));
  EXPECT_TRUE(IsProfilerPathSelected(PathOfFace(20)));
}

TEST_F(ProfileMarkers, ASetWhosePathIsGoneIsDroppedAndAGoneFeatureLandsOnTheFirst) {
  SetProfilerPathSelected(PathOfFace(10), true);
  ListSetMarkerFeature(0, 1, 3);
  std::vector<uint8_t> one = WriteSelections();
  ASSERT_EQ(one.size(), 4 + 38 + 8 + 160u);
  // Two sets: the first on a path of face 99 (none), the second on face 10 with marker 1 on a
  // feature of face 98 (none).
  std::vector<uint8_t> rec(one.begin(), one.begin() + 4 + 38 + 8);
  rec[4 + 38 + 4] = 2;
  std::vector<uint8_t> gone(one.begin() + 50, one.end());
  const uint64_t f99 = 99, f98 = 98;
  std::memcpy(gone.data() + 24, &f99, 8);
  rec.insert(rec.end(), gone.begin(), gone.end());
  std::vector<uint8_t> kept(one.begin() + 50, one.end());
  std::memcpy(kept.data() + 32 + 32 + 16, &f98, 8);
  rec.insert(rec.end(), kept.begin(), kept.end());
  ReadSelections(rec.data(), rec.size());
  ASSERT_EQ(MarkerSetCount(), 1);
  EXPECT_EQ(GetMarkerSetPath(0), PathOfFace(10));
  EXPECT_EQ(ListMarkerFeature(0, 1), 0);
  // Renumbering the solid reaches the path block and every reference of the marker block.
  ASSERT_TRUE(ReplaceSelectionSolid(rec.data(), rec.size(), 1, 7));
  for (size_t set = 0; set < 2; ++set) {
    const size_t at = 50 + 160 * set;
    EXPECT_EQ(I32(rec, at + 12 + 8), 7);
    for (size_t m = 0; m < 4; ++m) EXPECT_EQ(I32(rec, at + 32 + 32 * m + 4 + 8), 7);
  }
}

TEST_F(ProfileMarkers, ARecordCutAtAnyFieldIsReadAsNoSelection) {
  SetProfilerPathSelected(PathOfFace(20), true);
  SetProfilerPathSelected(PathOfFace(10), true);
  const std::vector<uint8_t> rec = WriteSelections();
  ASSERT_EQ(rec.size(), 230u);
  ASSERT_TRUE(CheckSelectionsRecord(rec.data(), rec.size(), nullptr, nullptr));
  for (size_t len = 0; len < rec.size(); ++len) {
    SetProfilerMode(1);
    UpdateProfiles();
    SetProfilerPathSelected(PathOfFace(10), true);
    ASSERT_EQ(MarkerSetCount(), 1);
    EXPECT_FALSE(CheckSelectionsRecord(rec.data(), len, nullptr, nullptr)) << len;
    ReadSelections(rec.data(), len);
    EXPECT_TRUE(IsMarkerListEmpty()) << len;
  }
  // A count that claims more sets than the record holds.
  std::vector<uint8_t> bad = rec;
  bad[4 + 58 + 4] = 2;
  EXPECT_FALSE(CheckSelectionsRecord(bad.data(), bad.size(), nullptr, nullptr));
}

TEST_F(ProfileMarkers, TheProcessGeometryFlipsTheSideUnderAnUpsideDownPlane) {
  SetProfilerPathSelected(PathOfFace(10), true);
  ListSetMarkerSide(0, 1);
  ProcGeoPtr g = MakeMarkerProcGeo(0, 0.0);
  ASSERT_EQ(g->GetCount(), 1);
  EXPECT_EQ(g->GetSide(0), 1);
  CPath p = NewPath();
  g->GetPath(0, p);
  EXPECT_GT(p.count(), 0);
  TPt3d start;
  ASSERT_TRUE(g->GetStartPt(0, start));
  CProcGeoID id;
  g->GetID(id, 0);
  EXPECT_EQ(id.kind, 2);
  EXPECT_EQ(id.entity, 10);
  // The path CS turned over about X: its Z runs against the profile plane's.
  const int16_t flipped = NewCSFromMatrix(cstest::Rot({1, 0, 0}, 180, {0, 0, 0}), 1, "Flipped");
  ASSERT_GT(flipped, 0);
  SetCurPathCS(uint16_t(flipped));
  ASSERT_EQ(GetCurPathCS(), flipped);
  EXPECT_EQ(g->GetSide(0), 0);
  SetCurPathCS(0);
}

TEST_F(ProfileMarkers, CirclePathsHoldOneOrTwoCirclesAndTheMenuOffersMarkersOnlyWithASet) {
  struct Case {
    uint64_t face;
    bool circle;
    double radius;
  } cases[] = {{60, true, 5}, {80, true, 3}, {90, false, 4}, {10, false, 0}};
  for (const Case& c : cases) {
    CFeature last;
    EXPECT_EQ(IsCircleProfilerPath(PathOfFace(c.face), &last), c.circle) << c.face;
    double r = 0;
    EXPECT_EQ(ProfilerFeatureRadius(PathOfFace(c.face), 0, &r), c.radius > 0) << c.face;
    if (c.radius > 0) EXPECT_EQ(r, c.radius);
  }
  EXPECT_FALSE(AnySelectedCircleProfilerPath());
  SetProfilerPathSelected(PathOfFace(90), true);
  EXPECT_FALSE(AnySelectedCircleProfilerPath());
  SetProfilerPathSelected(PathOfFace(80), true);
  EXPECT_TRUE(AnySelectedCircleProfilerPath());
  TPt3d centre;
  ASSERT_TRUE(ProfilerFeaturePoint(PathOfFace(80), 1, &centre));
  ExpectNear(centre, {40, 40, 0}, "centre");
  EXPECT_EQ(centre.z, GetProfilerDepth());
  // The menu: with a marker set a separator and the two placing commands.
  ProfilerMenu withSet;
  FillProfilerContextMenu(withSet);
  ASSERT_EQ(withSet.appended.size(), 3u);
  EXPECT_EQ(withSet.appended[0].text, "-");
  EXPECT_EQ(withSet.appended[1].command, 9);
  EXPECT_EQ(withSet.appended[2].command, 10);
  EXPECT_TRUE(withSet.enabled[6] && withSet.enabled[7] && withSet.enabled[5]);
  UnselectAllProfilerPaths();
  ASSERT_TRUE(IsMarkerListEmpty());
  ProfilerMenu none;
  FillProfilerContextMenu(none);
  EXPECT_TRUE(none.appended.empty());
  EXPECT_FALSE(none.enabled[6]);
  // Command 10 places the end markers at the menu's point on the selected path.
  SetProfilerPathSelected(PathOfFace(10), true);
  SetProfilerMenuPoint(ScreenOf({10, 4, 0}));
  ProfilerMenuCommand(10);
  EXPECT_EQ(ListMarkerFeature(0, 1), 1);
  EXPECT_EQ(ListMarkerFeature(0, 3), 1);
  EXPECT_NEAR(ListMarkerParam(0, 1), 0.4, 1e-12);
}

TEST_F(ProfileMarkers, ASavedAndReopenedPartGivesTheProcessItsMarkersBack) {
  SetProfilerPathSelected(PathOfFace(20), true);
  ListSetMarkerSide(0, 1);
  ListSetMarkerFeature(0, 1, 2);
  ListSetMarkerFeature(0, 3, 2);
  ListSetMarkerParam(0, 3, 1.5);
  const OpServiceHooks& ops = GetOpServiceHooks();
  const GroupResWriter writeSelection = OwnGroupResWriter(ops, FourCC("pslc"));
  ASSERT_NE(writeSelection, nullptr);
  ASSERT_NE(ops.restoreGroupSelection, nullptr);
  writeSelection(3);
  Handle h = GetDocRes(FourCC("pslc"), 3, true);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), SelectionsSize());
  ClearProfilerPaths();
  SaveAndReopen();
  ResetPathTables();
  ASSERT_EQ(LoadPathTables(), noErr);
  ResetProfileMarkers();
  UpdateProfiles();
  ASSERT_TRUE(IsMarkerListEmpty());
  GetOpServiceHooks().restoreGroupSelection(3);
  ASSERT_EQ(MarkerSetCount(), 1);
  EXPECT_EQ(GetMarkerSetPath(0), PathOfFace(20));
  EXPECT_EQ(GetMarkerSetSide(0), 1);
  EXPECT_EQ(ListMarkerFeature(0, 3), 2);
  EXPECT_NEAR(ListMarkerOffset(0, 3), 5.0, 1e-12);
  // A group without the resource: no selection.
  GetOpServiceHooks().restoreGroupSelection(4);
  EXPECT_TRUE(IsMarkerListEmpty());
}

// Picks by click: a plain pick gives the picked path the one marker set, at the click; an
// extend pick adds to the selection but not to the markers (one set at most), and turning the
// marked path off takes its set away.
int16_t gHit = -1;
TEST_F(ProfileMarkers, ClickPicksCarryTheMarkerSetWithTheSelection) {
  ProfilerViewHooks v;
  v.hitProfilePath = [](Point, int16_t* path) {
    *path = gHit;
    return gHit >= 0;
  };
  SetProfilerViewHooks(v);
  auto markedPaths = [] {
    std::vector<int16_t> out;
    for (int32_t i = 0; i < MarkerSetCount(); ++i) out.push_back(GetMarkerSetPath(i));
    return out;
  };
  const Point pt{100, 100};
  gHit = 0;
  ASSERT_TRUE(ProfilerClickAt(pt, false, false, false));
  EXPECT_EQ(markedPaths(), (std::vector<int16_t>{0}));
  gHit = 1;
  ASSERT_TRUE(ProfilerClickAt(pt, true, false, false));
  EXPECT_TRUE(IsProfilerPathSelected(0) && IsProfilerPathSelected(1));
  EXPECT_EQ(markedPaths(), (std::vector<int16_t>{0}));
  gHit = 0;
  ASSERT_TRUE(ProfilerClickAt(pt, true, false, false));
  EXPECT_FALSE(IsProfilerPathSelected(0));
  EXPECT_TRUE(markedPaths().empty());
  // A plain pick of the selected path 1 leaves it alone in the selection and gives it the set.
  gHit = 1;
  ASSERT_TRUE(ProfilerClickAt(pt, false, false, false));
  EXPECT_EQ(markedPaths(), (std::vector<int16_t>{1}));
  // A plain click that misses takes every marker away, and keeps the selection.
  gHit = -1;
  EXPECT_FALSE(ProfilerClickAt(pt, false, false, false));
  EXPECT_TRUE(markedPaths().empty());
  EXPECT_TRUE(IsProfilerPathSelected(1));
  SetProfilerViewHooks(ProfilerViewHooks{});
}

// Moving the part origin takes the profiler off for the move and puts it back in mode 1 with the
// selected paths and their markers selected again (its depth: profiler_state_test.cpp).
TEST_F(ProfileMarkers, AMovedPartOriginLeavesTheProfilerOnInModeOneWithItsSelections) {
  SetProfilerMode(3);
  UpdateProfiles();
  SetProfilerPathSelected(PathOfFace(20), true);
  SetProfilerPathSelected(PathOfFace(10), true);
  ASSERT_EQ(MarkerSetCount(), 1);
  ListSetMarkerSide(0, 1);
  MovePartOrigin({0, 0, 5}, 1);
  EXPECT_TRUE(ProfilerOn());
  EXPECT_EQ(ProfilerMode(), 1);
  EXPECT_TRUE(IsProfilerPathSelected(PathOfFace(10)));
  EXPECT_TRUE(IsProfilerPathSelected(PathOfFace(20)));
  ASSERT_EQ(MarkerSetCount(), 1);
  EXPECT_EQ(GetMarkerSetSide(0), 1);
}

}  // namespace
