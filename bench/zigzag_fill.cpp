// Zig-zag fill timings: a star-shaped boundary of 20,000 line and arc elements with 50 circular
// islands, filled at a stepover that gives 2,000 scan lines. Prints the crossing stage (scan
// lines and crossings per second), the whole fill with its linking, and, in the same run, the
// same scan lines clipped as open paths against the same region by Clipper 6.4 with the ratio.
//   bench_zigzag_fill [folder]   (default: a new folder under /tmp)
#include <clipper.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/solidsupport/zigzag_fill.h"

namespace {

using bench::Clock;

constexpr int kElements = 20000;  // half lines, half arcs
constexpr int kIslands = 50;
constexpr int kLines = 2000;
constexpr double kScale = 1e6;

CFeature Line(TPt3d s, TPt3d e) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(s);
  f.set_end(e);
  return f;
}

// The star: 5,000 spikes between radius 80 and 100, each a line out and an arc of radius 100
// about the centre across its tip, then a line in and an arc of radius 80 across the notch.
void Star(CPath& out, std::vector<ClipperLib::IntPoint>& poly) {
  const int spikes = kElements / 4;
  const double step = 2 * M_PI / spikes;
  auto at = [](double r, double a) { return TPt3d{r * std::cos(a), r * std::sin(a), 0}; };
  auto addArcPoints = [&](double r, double a0, double a1) {
    for (int k = 1; k <= 4; ++k) {
      const TPt3d p = at(r, a0 + (a1 - a0) * k / 4);
      poly.push_back({ClipperLib::cInt(std::llround(p.x * kScale)), ClipperLib::cInt(std::llround(p.y * kScale))});
    }
  };
  for (int i = 0; i < spikes; ++i) {
    const double a = i * step;
    const TPt3d p0 = at(80, a), p1 = at(100, a + 0.25 * step), p2 = at(100, a + 0.5 * step);
    const TPt3d p3 = at(80, a + 0.75 * step), p4 = at(80, a + step);
    out.append(Line(p0, p1));
    out.append(MakeArcFeature(p1, p2, {0, 0, 0}, 100, 1));
    out.append(Line(p2, p3));
    out.append(MakeArcFeature(p3, p4, {0, 0, 0}, 80, 1));
    poly.push_back({ClipperLib::cInt(std::llround(p0.x * kScale)), ClipperLib::cInt(std::llround(p0.y * kScale))});
    addArcPoints(100, a + 0.25 * step, a + 0.5 * step);
    addArcPoints(80, a + 0.75 * step, a + step);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-zigzag-fill", &removeDir);
  bench::OpenScratchPart(dir + "/part.kvx", "bench_zigzag_fill");
  XAccuracyScope tol(0.00005);

  std::vector<CPath> loops(1 + kIslands);
  for (auto& l : loops)
    if (!l.open(2, -1)) bench::Fail("bench_zigzag_fill", "open");
  ClipperLib::Paths clip(1);
  Star(loops[0], clip[0]);
  // Islands on a ring of radius 50, radius 2, clockwise.
  for (int i = 0; i < kIslands; ++i) {
    const double a = 2 * M_PI * i / kIslands;
    const TPt3d c{50 * std::cos(a), 50 * std::sin(a), 0};
    const TPt3d s{c.x + 2, c.y, 0};
    loops[size_t(1 + i)].append(MakeArcFeature(s, s, c, 2, 0));
    ClipperLib::Path p;
    for (int k = 0; k < 360; ++k) {
      const double b = -2 * M_PI * k / 360;
      p.push_back({ClipperLib::cInt(std::llround((c.x + 2 * std::cos(b)) * kScale)),
                   ClipperLib::cInt(std::llround((c.y + 2 * std::sin(b)) * kScale))});
    }
    clip.push_back(p);
  }
  ScanFillParams params;
  params.cutAngle = 0;
  params.stepover = 200.0 / kLines;
  std::vector<CPath*> ptrs;
  for (auto& l : loops) ptrs.push_back(&l);
  const ScanLoopSet set{int32_t(loops.size()), ptrs.data()};

  // The crossing stage alone.
  size_t crossings = 0;
  int32_t lines = 0;
  double tCross = 0;
  {
    ScanFillState state(set.count, loops.data());
    const Clock::time_point t0 = Clock::now();
    ScanCrossingTable table;
    BuildCrossingTable(params, table);
    tCross = bench::Seconds(t0, Clock::now());
    lines = table.lineCount();
    for (const auto& l : table.lines) crossings += l.size();
  }
  // The whole fill with its linking.
  CPath out;
  if (!out.open(2, -1)) bench::Fail("bench_zigzag_fill", "open");
  const Clock::time_point t1 = Clock::now();
  ScanFillRegion(params, set, out, set.count, loops.data());
  const double tFill = bench::Seconds(t1, Clock::now());

  // The same lines clipped by Clipper as open paths.
  ClipperLib::Paths subj;
  for (int32_t i = 0; i < lines; ++i) {
    const double y = -100 + i * params.stepover;
    subj.push_back({{ClipperLib::cInt(-110 * kScale), ClipperLib::cInt(std::llround(y * kScale))},
                    {ClipperLib::cInt(110 * kScale), ClipperLib::cInt(std::llround(y * kScale))}});
  }
  const Clock::time_point t2 = Clock::now();
  ClipperLib::Clipper c;
  c.AddPaths(subj, ClipperLib::ptSubject, false);
  c.AddPaths(clip, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  c.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  ClipperLib::Paths pieces;
  ClipperLib::OpenPathsFromPolyTree(tree, pieces);
  const double tClip = bench::Seconds(t2, Clock::now());

  std::printf("boundary elements %d, islands %d, scan lines %d, crossings %zu\n", kElements, kIslands, lines,
              crossings);
  std::printf("crossings stage: %.4f s, %.0f lines/s, %.0f crossings/s\n", tCross, lines / tCross,
              double(crossings) / tCross);
  std::printf("whole fill with linking: %.4f s, %d elements written\n", tFill, out.count());
  std::printf("Clipper 6.4 open-path clipping of the same lines: %.4f s, %zu pieces (fill's pairs %zu)\n", tClip,
              pieces.size(), crossings / 2);
  std::printf("ratio crossings stage / Clipper: %.2f; whole fill / Clipper: %.2f\n", tCross / tClip, tFill / tClip);
  out.close();
  for (auto& l : loops) l.close();
  if (removeDir) std::filesystem::remove_all(dir);
  return 0;
}
