// The profiler's paths reach the geometry window through the calls the shell wires: a full
// repaint draws them over the picture, an open path with a cross at its end. Oracle: the line's
// ends taken to pixels by the default view's own formula (8 pixels a unit, y down, the world
// origin panned to (100, 75)) in a part whose CS 1 is the world, the cross's two strokes from
// (h - 3, v - 3) by (+6, +6) and from (h - 3, v + 3) by (+6, -6) worked out from the end, and
// each stroke's pixels stamped by hand with the pen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "app/geo_window_wiring.h"
#include "app/part_document_wiring.h"
#include "app/solids_wiring.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/pathcache/path_pen.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "document/tests/partio/partio_fixture.h"
#include "geometry/coord_systems.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_state.h"
#include "services/plugin_registries.h"

namespace parttest {
namespace {

using geowin::PortPixel;

class ProfilerViewWiring : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    bi::InstallTestKit();
    WirePartDocument();
    WireSolidView();
    ASSERT_TRUE(NewPart("profiler.ekvx"));
    InitGraf();
    InitWindows();
    ResetDisplayOptions();
    ResetGeoRepaint();
    ResetGeoPass();
    ResetPathPenState();
    geowin::OpenTestGeoWindow(Rect{20, 0, 170, 200}, &window_, &offscreen_);
    if (HasFatalFailure()) return;
    ResetProfilerState();
    ProfilerDisplayHooks h;
    h.partOpen = [] { return true; };
    SetProfilerDisplayHooks(h);
    InstallProfiler();
    WireProfilerView();
    ASSERT_TRUE(SetCurCS(1, false));
  }
  void TearDown() override {
    ClearProfilerPaths();
    ResetProfilerState();
    SetProfilerDisplayHooks(ProfilerDisplayHooks{});
    SetProfilerViewHooks(ProfilerViewHooks{});
    ResetDisplayOptions();
    ResetGeoRepaint();
    ResetGeoPass();
    SetGeoPartOpenHook(nullptr);
    SetGeoWindowPorts(nullptr, nullptr);
    SetPort(nullptr);
    if (offscreen_) DisposeOffscreenPort(offscreen_);
    InitWindows();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    QDShutdown();
    PartFlowTest::TearDown();
    BiFreeLibrary();
  }
  WindowPtr window_ = nullptr;
  CGrafPtr offscreen_ = nullptr;
};

// The pixels a stroke from (h0, v0) to (h1, v1) covers with a w x w pen, its top-left corner
// following the stroke (strokes square or at 45 degrees only).
std::set<std::pair<int, int>> Stroke(int h0, int v0, int h1, int v1, int w) {
  std::set<std::pair<int, int>> out;
  const int n = std::max(std::abs(h1 - h0), std::abs(v1 - v0));
  for (int k = 0; k <= n; ++k) {
    const int h = h0 + (n ? (h1 - h0) * k / n : 0), v = v0 + (n ? (v1 - v0) * k / n : 0);
    for (int dv = 0; dv < w; ++dv)
      for (int dh = 0; dh < w; ++dh) out.insert({h + dh, v + dv});
  }
  return out;
}

// One open line from (-12, -6) to (-8, -6): it runs from pixel (100 - 96, 75 + 48) = (4, 123)
// to its end at (100 - 64, 123) = (36, 123), clear of the CS marker at the origin, and the end
// cross's strokes run from (33, 120) to (39, 126) and from (33, 126) to (39, 120). A profile
// path's pen (draw kind 7) is 3 x 3 pixels and turns over what it covers, each stroke once: a
// pixel shows when an odd number of the three strokes covers it (where two overlap it is
// turned back), and every other pixel of the corner keeps the background of the picture drawn
// before the path was added.
TEST_F(ProfilerViewWiring, AFullRepaintDrawsAnOpenPathWithACrossAtItsEnd) {
  SetProfilerMode(1);
  ASSERT_TRUE(ProfilerOn());
  RefreshGeoWindow(false, nullptr);
  RedrawGeoWindow(kGeoWindowSlot, true, false);
  const uint32_t background = PortPixel(offscreen_, 36, 123);
  for (int v = 100; v < 150; ++v)
    for (int h = 0; h < 60; ++h) ASSERT_EQ(PortPixel(offscreen_, h, v), background) << h << ", " << v;

  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start(TPt3d{-12, -6, 0});
  line.set_end(TPt3d{-8, -6, 0});
  path.append(line);
  AddProfilerPath(1, path, 0);
  ASSERT_EQ(ProfilerPathListCount(), 1);
  RefreshGeoWindow(false, nullptr);
  RedrawGeoWindow(kGeoWindowSlot, true, false);

  const std::set<std::pair<int, int>> strokes[3] = {Stroke(4, 123, 36, 123, 3), Stroke(33, 120, 39, 126, 3),
                                                    Stroke(33, 126, 39, 120, 3)};
  for (int v = 100; v < 150; ++v)
    for (int h = 0; h < 60; ++h) {
      int covered = 0;
      for (const auto& s : strokes) covered += int(s.count({h, v}));
      EXPECT_EQ(PortPixel(offscreen_, h, v) != background, covered % 2 == 1) << h << ", " << v;
    }
  // The cross is there: its four tips show, and the notch between its upper arms does not.
  for (const auto& [h, v] : {std::pair{33, 120}, std::pair{41, 128}, std::pair{33, 128}, std::pair{41, 120}})
    EXPECT_NE(PortPixel(offscreen_, h, v), background) << h << ", " << v;
  EXPECT_EQ(PortPixel(offscreen_, 37, 121), background);
}

int gSelectionNotices = 0;
void CountSelectionNotice(void*, int32_t) { ++gSelectionNotices; }

// Picking a profile path and letting it go are selection changes: each sends the shell's
// selection notice (its callbacks, the palettes and the open process tabs follow it).
TEST_F(ProfilerViewWiring, PickingAndReleasingAPathSendsTheSelectionNotice) {
  SetProfilerMode(1);
  ASSERT_TRUE(ProfilerOn());
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start(TPt3d{-12, -6, 0});
  line.set_end(TPt3d{-8, -6, 0});
  path.append(line);
  AddProfilerPath(1, path, 0);
  ASSERT_EQ(ProfilerPathListCount(), 1);
  gSelectionNotices = 0;
  ASSERT_TRUE(AddSelectionCallback(0, CountSelectionNotice));
  PickProfilerPath(false, Point{123, 20}, 0, true, true, true);
  EXPECT_TRUE(GetProfilerPath(0).selected);
  EXPECT_EQ(gSelectionNotices, 1);
  PickProfilerPath(false, Point{123, 20}, 0, true, true, true);
  EXPECT_FALSE(GetProfilerPath(0).selected);
  EXPECT_EQ(gSelectionNotices, 2);
  RemoveSelectionCallback(0, CountSelectionNotice);
}

}  // namespace
}  // namespace parttest
