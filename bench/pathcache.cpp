// Toolpath refresh timings: one contour operation on the shipped 3-axis mill whose stored
// toolpath holds 1,000,000 lines and arcs is drawn into a 1,000 x 800 offscreen geometry
// window: the first refresh (replay, store built, drawn from it), ten refreshes from the store,
// and ten refreshes with the store disabled (replayed and drawn at once), all in one run.
//   bench_pathcache [folder]   (default: a new folder under /tmp, removed at the end)
#include "bench/mill_bench_part.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/pathcache/path_cache.h"
#include "display/pathcache/path_pen.h"
#include "display/pathcache/toolpath_refresh.h"
#include "display/view/view_matrices.h"
#include "document/op_tile_list_state.h"
#include "document/part_io.h"
#include "platform/port_services.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstdio>
#include <string>

namespace {

using bench::Clock;
using bench::Seconds;

constexpr const char* kProgram = "bench_pathcache";
constexpr int32_t kPairs = 500000;  // a line and an arc each
constexpr int32_t kPairsPerRow = 1000;
constexpr int kRuns = 10;

// Rows of 0.05-long lines each followed by a half circle of radius 0.025, 100 units long, one
// row every 0.1 (joined by a line up to the next row's start).
void WriteLinesAndArcs() {
  CPath p;
  if (!p.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(1))), false, 1, 0))
    bench::Fail(kProgram, "opening the toolpath");
  for (int32_t i = 0; i < kPairs; ++i) {
    const int32_t row = i / kPairsPerRow, col = i % kPairsPerRow;
    const double x = col * 0.1, y = row * 0.1;
    CFeature line;
    line.set_type(kFeatLine);
    line.set_start(TPt3d{x, y, -0.1});
    line.set_end(TPt3d{x + 0.05, y, -0.1});
    p.append(line);
    CFeature arc;
    arc.set_type(kFeatCircle);
    arc.set_start(TPt3d{x + 0.05, y, -0.1});
    const bool last = col == kPairsPerRow - 1;
    arc.set_end(TPt3d{x + 0.1, y, -0.1});
    arc.u.std_feat.feat_type.acircle.radius = 0.025;
    arc.u.std_feat.feat_type.acircle.centre[0] = x + 0.075;
    arc.u.std_feat.feat_type.acircle.centre[1] = y;
    arc.u.std_feat.feat_type.acircle.centre[2] = -0.1;
    arc.u.std_feat.feat_type.acircle.direction = 1;
    p.append(arc);
    if (last && i + 1 < kPairs) {
      CFeature up;
      up.set_type(kFeatLine);
      up.set_start(TPt3d{x + 0.1, y, -0.1});
      up.set_end(TPt3d{0, y + 0.1, -0.1});
      p.append(up);
    }
  }
  p.close();
}

double Refresh() {
  const Clock::time_point a = Clock::now();
  BeginGeoUpdate(true);
  DrawToolpaths();
  EndGeoUpdate();
  return Seconds(a, Clock::now());
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-pathcache", &removeDir);
  bench::OpenScratchPart(dir + "/bench.kvx", kProgram);
  bench::SetUpMillPart(kProgram, 0, 100.0);
  WriteLinesAndArcs();

  InitGraf();
  InitWindows();
  ResetPortServices();
  Rect bounds{20, 0, 820, 1000};
  WindowPtr window = NewCWindow(nullptr, &bounds, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  if (!window) bench::Fail(kProgram, "making the window");
  Rect r = window->portRect;
  CGrafPtr offscreen = NewOffscreenPort(&r, 32);
  if (!offscreen) bench::Fail(kProgram, "making the offscreen port");
  SetGeoWindowPorts(window, offscreen);
  GetDefaultViewRecord(&CurrentView());
  CurrentView().zoom = 9.5;  // the 100 x 50 field fills the window
  CurrentView().panX = 25;
  CurrentView().panY = 640;
  ClearViewMatrixCache();
  SetPort(offscreen);
  rPart.open = 1;
  SetOpTileSelected(1, true);
  ResetPathCacheState();

  const double first = Refresh();
  const bool complete = PathCacheIsComplete();
  size_t elements = 0;
  for (PathCacheMap m : {PathCacheMap::kBodies, PathCacheMap::kStartEnd, PathCacheMap::kLinks,
                         PathCacheMap::kInstanceLinks})
    elements += PathCacheCount(m);
  double cached = 0;
  for (int i = 0; i < kRuns; ++i) cached += Refresh();
  cached /= kRuns;
  SetPathCacheDisabled();
  double immediate = 0;
  for (int i = 0; i < kRuns; ++i) immediate += Refresh();
  immediate /= kRuns;

  const double features = 2.0 * kPairs;
  std::printf("features                    %12.0f\n", features);
  std::printf("stretches stored            %12zu   complete after the first refresh: %s\n", elements,
              complete ? "yes" : "no");
  std::printf("first refresh (build+draw)  %12.3f s   %12.0f features/s\n", first, features / first);
  std::printf("refresh from the store      %12.3f s   %12.0f features/s   (mean of %d)\n", cached,
              features / cached, kRuns);
  std::printf("refresh drawn at once       %12.3f s   %12.0f features/s   (mean of %d)\n", immediate,
              features / immediate, kRuns);
  std::printf("immediate / cached          %12.2f\n", immediate / cached);

  SetGeoWindowPorts(nullptr, nullptr);
  SetPort(nullptr);
  DisposeOffscreenPort(offscreen);
  zmk_close_all_resfiles();
  if (removeDir) fs::remove_all(dir);
  return 0;
}
