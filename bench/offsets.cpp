// Path offsetting timings: a closed star of lines and arcs (every fourth side a shallow arc
// bulging out, so that the star stays a simple loop at any size)
// is offset inwards and outwards at a series of distances, and the bridge loops of each offset are
// removed; then two such stars, the second turned by a quarter of a side, are united and
// intersected as regions. Prints offsets, booleans and elements per second.
//   bench_offsets [elements] [distances] [folder] [booleans]
//   (defaults: 20,000; 50; a new folder under /tmp; 100)
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "geometry/plane_geom.h"
#include "pathdata/offsets/offset_calls.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/offsets/offset_oracle.h"
#include "pathdata/tests/star_path.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {

using bench::Clock;

[[noreturn]] void Fail(const char* what) { bench::Fail("bench_offsets", what); }

// A region holding the path's elements as one outer loop.
void FillRegion(CPath& from, CPathRgn& r) {
  r.ensure_path();
  from.copy_to(*r.path());
  if (!r.add_range(true, true, 0, r.path()->count() - 1)) Fail("region");
}

// The offsets judged from outside: inwards and outwards at 0.2, 0.6 and 1.0, every result point
// (4 along each line, 8 along each arc) against the star as a Boost.Geometry polygon cut within
// 0.00001, and the area against Clipper1's round-joined offset (arc tolerance 0.00127). A true
// offset point lies at d within the arc tolerance.
void MeasureOffsets(CPath& star) {
  const std::vector<CFeature> source = [&] {
    std::vector<CFeature> v;
    CFeature f;
    for (int32_t i = 0; i < star.count(); ++i)
      if (star.get(i, f)) v.push_back(f);
    return v;
  }();
  const offsetoracle::SourceOracle oracle(source, 0.00001);
  double lowest = 1e300, worstArea = 0;
  for (double d : {0.2, 0.6, 1.0}) {
    for (int side : {0, 1}) {
      CPath out;
      if (!out.open(2, -1)) Fail("open");
      CPathReader r(&star);
      const auto t0 = Clock::now();
      OffsetPathRemovingLoops(r, out, MakeOffsetSettings(d, side, 0, 1, 1, 0, 0));
      const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
      std::vector<CFeature> got;
      CFeature f;
      for (int32_t i = 0; i < out.count(); ++i)
        if (out.get(i, f)) got.push_back(f);
      out.close();
      const offsetoracle::PointReport pr = oracle.measure(got, d, side == 0);
      const double ours = std::fabs(offsetoracle::EnclosedArea(got));
      const double theirs = std::fabs(oracle.clipper_offset_area(d, side == 0, 0.00127, 0.00001));
      // Clipper's round joins are chords inside the true arcs: with a finer arc tolerance its area
      // comes closer to the exact one.
      const double finer = std::fabs(oracle.clipper_offset_area(d, side == 0, 0.00005, 0.00001));
      std::printf("  %s %.1f: %.3f s, %zu elements, lowest (distance - d) %.5f at element %d, highest %.5f, %d points off the side; area %.3f, Clipper1 %.3f, difference %.3f mm2 (Clipper1 at arc tolerance 0.00005: %.3f)\n",
                  side == 0 ? "inward " : "outward", d, secs, got.size(), pr.lowest, pr.lowestElement, pr.highest, pr.wrongSide,
                  ours, theirs, ours - theirs, ours - finer);
      lowest = std::min(lowest, pr.lowest);
      worstArea = std::max(worstArea, std::fabs(ours - theirs));
    }
  }
  std::printf("offsets measured: lowest (distance - d) %.5f (limit -0.00127), largest area difference from Clipper1 %.3f mm2 (limit 0.5)\n",
              lowest, worstArea);
}

}  // namespace

int main(int argc, char** argv) {
  const int elements = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int distances = argc > 2 ? std::atoi(argv[2]) : 50;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc > 3 ? argv[3] : nullptr, "bench-offsets", &removeDir);
  bench::OpenScratchPart(dir + "/part.kvx", "bench_offsets");
  XAccuracyScope tol(0.00127);

  CPath star;
  if (!star.open(2, -1)) Fail("open");
  AppendStarPath(elements < 8 ? 8 : elements - elements % 4, star, true);

  int offsets = 0, kept = 0;
  int64_t written = 0;
  const auto t0 = Clock::now();
  for (int k = 1; k <= distances; ++k) {
    const double d = 0.02 * k;
    for (int side : {0, 1}) {
      CPath out;
      if (!out.open(2, -1)) Fail("open");
      CPathReader r(&star);
      const OffsetSettings s = MakeOffsetSettings(d, side, 0, 1, 1, 0, 0);
      if (OffsetPathRemovingLoops(r, out, s) == OffsetLoopResult::LoopsKept) ++kept;
      written += out.count();
      out.close();
      ++offsets;
    }
  }
  const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("offsets: %d of %d elements in %.3f s: %.2f offsets/s, %.0f source elements/s, %lld written (%d kept their loops)\n",
              offsets, int(star.count()), secs, offsets / secs, double(offsets) * star.count() / secs,
              static_cast<long long>(written), kept);
  MeasureOffsets(star);
  const int booleans = argc > 4 ? std::atoi(argv[4]) : 100;
  CPath turned;
  if (!turned.open(2, -1)) Fail("open");
  star.copy_transformed_to(turned, StarQuarterSideTurn(star.count()));
  CPathRgn ra(1, 0), rb(1, 0);
  FillRegion(star, ra);
  FillRegion(turned, rb);
  RgnBoolOptions o;
  o.tolerance = 0.001 * xAccuracy;
  int failed = 0;
  int64_t loops = 0;
  const auto t1 = Clock::now();
  for (int k = 0; k < booleans; ++k) {
    CPathRgn u, i;
    RgnBoolStatus st;
    o.filter = UnionHitFilter;
    RgnUnion(st, ra, rb, u, o);
    failed += st.error != 0;
    o.filter = CutHitFilter;
    RgnIntersect(st, ra, rb, i, o);
    failed += st.error != 0;
    loops += u.shape_count() + i.shape_count();
  }
  const double bsecs = std::chrono::duration<double>(Clock::now() - t1).count();
  std::printf("booleans: %d unions and %d intersections of two %d-element stars in %.3f s: %.2f booleans/s, %.0f source elements/s (%lld loops, %d reported an error)\n",
              booleans, booleans, int(star.count()), bsecs, 2 * booleans / bsecs,
              2.0 * booleans * 2 * star.count() / bsecs, static_cast<long long>(loops), failed);
  turned.close();
  star.close();
  ResetPathTables();
  zmk_close_all_resfiles();
  if (removeDir) std::filesystem::remove_all(dir);
  return 0;
}
