// Toolpath refresh timings: one contour operation on the shipped 3-axis mill whose stored
// toolpath holds lines and arcs (100,000 moves, then 1,000,000) is drawn into a 1,000 x 800
// offscreen geometry window. For each size, in one run: the first refresh (replay, store built,
// drawn from it; the store emptied and the refresh timed again, five times), refreshes from the
// store (ten), and refreshes with the store disabled (replayed and drawn at once, ten), each
// figure the median of its runs. The store earns its place when the redraw from it takes at most
// a fifth of the first refresh at 100,000 moves; the last lines say whether it does.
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

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::Seconds;

constexpr const char* kProgram = "bench_pathcache";
constexpr int32_t kPairsPerRow = 1000;
constexpr int kFirstRuns = 5;
constexpr int kRuns = 10;
constexpr double kTarget = 5.0;

// Rows of 0.05-long lines each followed by a half circle of radius 0.025, 100 units long, one
// row every 0.1 (joined by a line up to the next row's start).
void WriteLinesAndArcs(int32_t pairs) {
  CPath p;
  if (!p.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(1))), false, 1, 0))
    bench::Fail(kProgram, "opening the toolpath");
  p.clear();
  for (int32_t i = 0; i < pairs; ++i) {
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
    if (last && i + 1 < pairs) {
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

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
std::string LoadAverages() {
  std::FILE* f = std::fopen("/proc/loadavg", "r");
  if (!f) return "unknown";
  char a[32], b[32], c[32];
  const bool ok = std::fscanf(f, "%31s %31s %31s", a, b, c) == 3;
  std::fclose(f);
  return ok ? std::string(a) + " " + b + " " + c : "unknown";
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct CaseResult {
  double features = 0, first = 0, cached = 0, immediate = 0;
};

// One toolpath size: the medians of the first refresh, the refresh from the store and the
// refresh drawn at once, all measured here one after the other.
CaseResult RunCase(int32_t pairs) {
  WriteLinesAndArcs(pairs);
  CaseResult r;
  r.features = 2.0 * pairs + (pairs - 1) / kPairsPerRow;
  std::vector<double> first, cached, immediate;
  bool complete = true;
  size_t elements = 0;
  for (int i = 0; i < kFirstRuns; ++i) {
    ResetPathCacheState();
    first.push_back(Refresh());
    complete = complete && PathCacheIsComplete();
  }
  for (PathCacheMap m : {PathCacheMap::kBodies, PathCacheMap::kStartEnd, PathCacheMap::kLinks,
                         PathCacheMap::kInstanceLinks})
    elements += PathCacheCount(m);
  for (int i = 0; i < kRuns; ++i) cached.push_back(Refresh());
  SetPathCacheDisabled();
  for (int i = 0; i < kRuns; ++i) immediate.push_back(Refresh());
  ResetPathCacheState();
  r.first = Median(first);
  r.cached = Median(cached);
  r.immediate = Median(immediate);
  std::printf("features                    %12.0f\n", r.features);
  std::printf("stretches stored            %12zu   complete after the first refresh: %s\n", elements,
              complete ? "yes" : "no");
  std::printf("first refresh (build+draw)  %12.3f s   %12.0f features/s   (median of %d)\n", r.first,
              r.features / r.first, kFirstRuns);
  std::printf("refresh from the store      %12.3f s   %12.0f features/s   (median of %d)\n", r.cached,
              r.features / r.cached, kRuns);
  std::printf("refresh drawn at once       %12.3f s   %12.0f features/s   (median of %d)\n", r.immediate,
              r.features / r.immediate, kRuns);
  std::printf("first refresh / redraw      %12.2f\n", r.first / r.cached);
  std::printf("drawn at once / redraw      %12.2f\n\n", r.immediate / r.cached);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-pathcache", &removeDir);
  bench::OpenScratchPart(dir + "/bench.kvx", kProgram);
  bench::SetUpMillPart(kProgram, 0, 100.0);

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

  std::printf("load averages before  %s\n\n", LoadAverages().c_str());
  const CaseResult small = RunCase(50000);
  RunCase(500000);
  std::printf("load averages after   %s\n", LoadAverages().c_str());
  const double ratio = small.first / small.cached;
  std::printf("target: the redraw from the store at least %.0fx faster than the first refresh at 100,000 moves\n",
              kTarget);
  std::printf("%s: %.2fx (first refresh %.3f s, redraw %.3f s, measured in this run)\n",
              ratio >= kTarget ? "MET" : "NOT MET", ratio, small.first, small.cached);

  SetGeoWindowPorts(nullptr, nullptr);
  SetPort(nullptr);
  DisposeOffscreenPort(offscreen);
  zmk_close_all_resfiles();
  if (removeDir) fs::remove_all(dir);
  return 0;
}
