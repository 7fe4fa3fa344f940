// Path offsetting timings: a closed star of lines and arcs (every fourth side a shallow arc
// bulging out, so that the star stays a simple loop at any size)
// is offset inwards and outwards at a series of distances, and the bridge loops of each offset are
// removed; then two such stars, the second turned by a quarter of a side, are united, intersected
// and subtracted as regions at 5,000, [elements] and [largest star] elements, side by side with Clipper1
// and boost.geometry on the same loops cut to chords. Prints offsets and elements per second, and
// for the booleans the times, areas, loop counts, ratios and the time exponent against the targets.
//   bench_offsets [elements] [distances] [folder] [repeats of each boolean of ours] [largest star] [full]
//   (defaults: 20,000; 10, 50 with "full"; a new folder under /tmp; 3; 80,000). "full" compares
//   every measured offset's area with Clipper1's, not only the inward one by 0.2; a default run
//   stays under a minute.
//   bench_offsets scaling [--sizes 5000,20000,80000] [--distances 50] [--rounds 3]
//                         [--reference BINARY] [--figures FILE]
//   bench_offsets compare [elements] [distances]   the bridge cut and the winding cut side by side
//   times the offsets alone (both sides at each distance, 0.02 apart) of stars of each size, round
//   after round, and prints the medians, the time exponent from the smallest to the largest size,
//   and the ratio against a reference: another build of this bench (BINARY, run as
//   "BINARY elements distances folder 0", its "offsets: ... in S s" line read), run in turn with
//   ours in the same rounds, or a figures file of "elements seconds" lines.
#include <sys/wait.h>
#include <unistd.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "geometry/plane_geom.h"
#include "pathdata/offsets/offset_calls.h"
#include "pathdata/offsets/offset_loops.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/offsets/offset_oracle.h"
#include "pathdata/tests/offsets/clipper_support.h"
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
// 0.00001, and the area against Clipper1's round-joined offset. A true offset point lies at d within
// the arc tolerance.
//
// Clipper's round joins are chords with their corners on the true arcs, the sagitta at most its
// arc tolerance: a chord's segment is 2/3 of chord times sagitta, so its area is off by a part of
// 2/3 times the tolerance times the length of its joins, growing with the tolerance, larger than
// the true region inwards (the joins there are hollow) and smaller outwards. At 0.00127 that is
// about half a square millimetre on the star's 10,000 joins. Ours has exact arcs, so it is
// judged against Clipper at 0.00005 (a 25th of that error), and against the area Clipper's two
// runs point to at no tolerance at all: the error being linear in the tolerance, A(0) = A(t2) -
// (A(t1) - A(t2)) t2 / (t1 - t2).
//
// Clipper1's offset of the star cut within 0.00001 takes far longer than ours, and grows with the
// distance (inward by 1.0: 44 s at 0.00127 and 99 s at 0.00005), so a default run compares areas
// on the inward offset by 0.2 only; `full` compares every distance and side.
void MeasureOffsets(CPath& star, bool full) {
  const std::vector<CFeature> source = [&] {
    std::vector<CFeature> v;
    CFeature f;
    for (int32_t i = 0; i < star.count(); ++i)
      if (star.get(i, f)) v.push_back(f);
    return v;
  }();
  const offsetoracle::SourceOracle oracle(source, 0.00001);
  constexpr double kCoarse = 0.00127, kFine = 0.00005;
  double lowest = 1e300, worstArea = 0, worstFine = 0, worstExact = 0, fineSecs = 0, coarseSecs = 0, measureSecs = 0;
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
      const auto tm = Clock::now();
      const offsetoracle::PointReport pr = oracle.measure(got, d, side == 0);
      const auto tc = Clock::now();
      measureSecs += std::chrono::duration<double>(tc - tm).count();
      const double ours = std::fabs(offsetoracle::EnclosedArea(got));
      std::printf("  %s %.1f: %.3f s, %zu elements, lowest (distance - d) %.5f at element %d, highest %.5f, %d points off the side; area %.3f",
                  side == 0 ? "inward " : "outward", d, secs, got.size(), pr.lowest, pr.lowestElement, pr.highest, pr.wrongSide,
                  ours);
      lowest = std::min(lowest, pr.lowest);
      if (!full && !(side == 0 && d == 0.2)) {
        std::printf(" (against Clipper1: full run only)\n");
        continue;
      }
      const double theirs = std::fabs(oracle.clipper_offset_area(d, side == 0, kCoarse, 0.00001));
      coarseSecs += std::chrono::duration<double>(Clock::now() - tc).count();
      worstArea = std::max(worstArea, std::fabs(ours - theirs));
      std::printf(", against Clipper1 at arc tolerance 0.00127 %+.3f mm2", ours - theirs);
      const auto t1 = Clock::now();
      const double finer = std::fabs(oracle.clipper_offset_area(d, side == 0, kFine, 0.00001));
      fineSecs += std::chrono::duration<double>(Clock::now() - t1).count();
      const double exact = finer - (theirs - finer) * kFine / (kCoarse - kFine);
      std::printf(", at 0.00005 %+.3f, at none %+.4f\n", ours - finer, ours - exact);
      std::fflush(stdout);
      worstFine = std::max(worstFine, std::fabs(ours - finer));
      worstExact = std::max(worstExact, std::fabs(ours - exact));
    }
  }
  std::printf("offsets measured: lowest (distance - d) %.5f [%s >= -0.00127]; largest area difference"
              " from Clipper1 at arc tolerance 0.00005 %.3f mm2 [%s <= 0.5], at none %.4f (%s); at 0.00127 %.3f (its own chord error);"
              " judging took %.1f s, Clipper1 at 0.00127 %.1f s, at 0.00005 %.1f s\n",
              lowest, lowest >= -0.00127 ? "met" : "NOT met", worstFine, worstFine <= 0.5 ? "met" : "NOT met", worstExact,
              full ? "every offset" : "inward 0.2 only; 'full' for every offset", worstArea, measureSecs, coarseSecs, fineSecs);
}


// ---- Booleans of two stars: ours against Clipper1 and boost.geometry on the same chords ----

namespace bg = boost::geometry;
using BPt = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPt>;
using BMulti = bg::model::multi_polygon<BPoly>;

// The references get the arcs cut to chords within the part's accuracy.
constexpr double kBoolChord = 0.00127;
// A boolean at most this many times Clipper1's time and boost.geometry's; the time exponent from
// the smallest to the largest star at most kMaxExponent.
constexpr double kMaxClipperRatio = 0.5, kMaxBoostRatio = 2.0, kMaxExponent = 1.2;

struct BoolFigures {
  double seconds[3] = {0, 0, 0};  // union, intersection, a less b
  double cpu[3] = {0, 0, 0};      // ours: the thread's CPU seconds of the best run
  int runs[3] = {1, 1, 1};        // ours: how many runs the best was taken from
  double area[3] = {0, 0, 0};
  int loops[3] = {0, 0, 0};
};

std::vector<CFeature> ShapeElements(CPathRgn& r, int32_t i) {
  std::vector<CFeature> out;
  const CPathShape& s = r.shapes()[size_t(i)];
  CFeature f;
  for (int32_t k = s.first; k <= s.last; ++k)
    if (r.path()->get(k, f)) out.push_back(f);
  return out;
}

// Outer loops count positive and islands negative, whatever the region's direction.
double ExactArea(CPathRgn& r) {
  double a = 0;
  for (int32_t i = 0; i < r.shape_count(); ++i) a += cliptest::ChainArea(ShapeElements(r, i));
  return r.direction() == 1 ? a : -a;
}

// Ours on each pair of regions, the pairs taken in turn round after round: at least repeats rounds,
// and with repeats above 1 as many more as fit in two seconds (up to 50). From the second round on,
// a pair runs as many times in a round as its first run fits in the slowest pair's (up to 8), so
// that each size is timed for about as long, and the short ones by more than a handful of runs.
// The best of each pair's runs counts. On a shared machine a burst of the neighbours' work slows
// every run it meets; runs of the sizes in turn meet the same bursts, where the runs of each size
// apart (a best of many short runs against a best of a few long ones) may not, and the exponent
// would then measure the machine.
std::vector<BoolFigures> OursBooleans(const std::vector<std::pair<CPathRgn*, CPathRgn*>>& pairs, int repeats) {
  std::vector<BoolFigures> f(pairs.size());
  for (int op = 0; op < 3; ++op) {
    std::vector<double> best(pairs.size(), 1e300), bestCpu(pairs.size(), 1e300), first(pairs.size(), 0);
    std::vector<int> runs(pairs.size(), 0), times(pairs.size(), 1);
    double spent = 0;
    for (int round = 0; round < std::max(1, repeats) || (repeats > 1 && spent < 2.0 && round < 50); ++round) {
      if (round == 1) {
        const double slowest = *std::max_element(first.begin(), first.end());
        for (size_t p = 0; p < pairs.size(); ++p)
          times[p] = std::clamp(int(slowest / std::max(first[p], 1e-9)), 1, 8);
      }
      for (size_t p = 0; p < pairs.size(); ++p)
        for (int t = 0; t < times[p]; ++t) {
          CPathRgn out;
          RgnBoolStatus st;
          RgnBoolOptions o;
          o.tolerance = 0.001 * xAccuracy;
          o.filter = op == 0 ? UnionHitFilter : CutHitFilter;
          CPathRgn& ra = *pairs[p].first;
          CPathRgn& rb = *pairs[p].second;
          const double c0 = bench::ThreadCpuSeconds();
          const auto t0 = Clock::now();
          if (op == 0) RgnUnion(st, ra, rb, out, o);
          else if (op == 1) RgnIntersect(st, ra, rb, out, o);
          else RgnSubtract(st, ra, rb, out, o);
          const double secs = bench::Seconds(t0, Clock::now());
          spent += secs;
          if (round == 0) first[p] = secs;
          ++runs[p];
          best[p] = std::min(best[p], secs);
          bestCpu[p] = std::min(bestCpu[p], bench::ThreadCpuSeconds() - c0);
          if (st.error != 0) std::printf("  ours: boolean %d reported error %d\n", op, int(st.error));
          f[p].area[op] = ExactArea(out);
          f[p].loops[op] = out.shape_count();
        }
    }
    for (size_t p = 0; p < pairs.size(); ++p) {
      f[p].seconds[op] = best[p];
      f[p].cpu[op] = bestCpu[p];
      f[p].runs[op] = runs[p];
    }
  }
  return f;
}

ClipperLib::Paths ClipperPaths(const cliptest::Poly& p) { return {cliptest::ToClipper(p)}; }

double ClipperArea(const ClipperLib::Paths& ps) {
  double a = 0;
  for (const auto& p : ps) a += ClipperLib::Area(p);
  return a / (cliptest::kScale * cliptest::kScale);
}

BoolFigures ClipperBooleans(const cliptest::Poly& a, const cliptest::Poly& b) {
  using namespace ClipperLib;
  BoolFigures f;
  const Paths pa = ClipperPaths(a), pb = ClipperPaths(b);
  const ClipType types[3] = {ctUnion, ctIntersection, ctDifference};
  for (int op = 0; op < 3; ++op) {
    const auto t0 = Clock::now();
    Clipper c;
    c.AddPaths(pa, ptSubject, true);
    c.AddPaths(pb, ptClip, true);
    Paths sol;
    c.Execute(types[op], sol, pftNonZero, pftNonZero);
    f.seconds[op] = bench::Seconds(t0, Clock::now());
    f.area[op] = ClipperArea(sol);
    f.loops[op] = int(sol.size());
  }
  return f;
}

BPoly BoostPolygon(const cliptest::Poly& p) {
  BPoly out;
  for (const cliptest::Pt& q : p) out.outer().push_back(BPt(q.x, q.y));
  bg::correct(out);
  return out;
}

BoolFigures BoostBooleans(const cliptest::Poly& a, const cliptest::Poly& b) {
  BoolFigures f;
  const BPoly pa = BoostPolygon(a), pb = BoostPolygon(b);
  for (int op = 0; op < 3; ++op) {
    BMulti out;
    const auto t0 = Clock::now();
    if (op == 0) bg::union_(pa, pb, out);
    else if (op == 1) bg::intersection(pa, pb, out);
    else bg::difference(pa, pb, out);
    f.seconds[op] = bench::Seconds(t0, Clock::now());
    f.area[op] = bg::area(out);
    int loops = 0;
    for (const BPoly& p : out) loops += 1 + int(p.inners().size());
    f.loops[op] = loops;
  }
  return f;
}

// The star of n elements and the one turned by a quarter of a side, as regions of one loop each.
void StarPair(int n, CPathRgn& ra, CPathRgn& rb) {
  CPath star, turned;
  if (!star.open(2, -1) || !turned.open(2, -1)) Fail("open");
  AppendStarPath(n, star, true);
  star.copy_transformed_to(turned, StarQuarterSideTurn(n));
  FillRegion(star, ra);
  FillRegion(turned, rb);
  turned.close();
  star.close();
}

// A region of one loop of lines through the polygon's corners.
void PolygonRegion(const cliptest::Poly& p, CPathRgn& r) {
  r.ensure_path();
  for (size_t k = 0; k < p.size(); ++k) {
    const cliptest::Pt &u = p[k], &v = p[(k + 1) % p.size()];
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start({u.x, u.y, 0});
    f.set_end({v.x, v.y, 0});
    r.path()->append(f);
  }
  if (!r.add_range(true, true, 0, r.path()->count() - 1)) Fail("region");
}

const char* Met(bool ok) { return ok ? "met" : "NOT met"; }

// Union, intersection and difference of the star pairs of 5,000 elements, `elements` and `largest`:
// ours on the exact arcs (the sizes in turn, best of `repeats` rounds and more as fit in two seconds),
// Clipper1 and boost.geometry once each on the chords for the stars up to `elements`, and ours once
// more on those chords for the areas. Prints times, areas, loop counts, the ratios and the exponent.
void CompareBooleans(int elements, int repeats, int largest) {
  const char* names[3] = {"union", "intersection", "a less b"};
  std::vector<int> sizes{5000, elements, largest};
  for (int& n : sizes) n -= n % 4;
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  std::vector<std::unique_ptr<CPathRgn>> regions;
  std::vector<std::pair<CPathRgn*, CPathRgn*>> pairs;
  for (int n : sizes) {
    regions.push_back(std::make_unique<CPathRgn>(1, 0));
    regions.push_back(std::make_unique<CPathRgn>(1, 0));
    StarPair(n, *regions[regions.size() - 2], *regions.back());
    pairs.emplace_back(regions[regions.size() - 2].get(), regions.back().get());
  }
  const std::vector<BoolFigures> ours = OursBooleans(pairs, repeats);
  for (size_t s = 0; s < sizes.size(); ++s) {
    const int n = sizes[s];
    CPathRgn& ra = *pairs[s].first;
    CPathRgn& rb = *pairs[s].second;
    const BoolFigures& o = ours[s];
    const bool refs = n <= elements;
    BoolFigures c, b, oc;
    if (refs) {
      const cliptest::Poly pa = cliptest::Flatten(ShapeElements(ra, 0), kBoolChord);
      const cliptest::Poly pb = cliptest::Flatten(ShapeElements(rb, 0), kBoolChord);
      c = ClipperBooleans(pa, pb);
      b = BoostBooleans(pa, pb);
      // The chords of the shallow arcs lose more than 0.01 % of a small result: the areas are
      // compared on the same chords, ours run once more on them.
      CPathRgn ca(1, 0), cb(1, 0);
      PolygonRegion(pa, ca);
      PolygonRegion(pb, cb);
      oc = OursBooleans({{&ca, &cb}}, 1).front();
    }
    for (int op = 0; op < 3; ++op) {
      std::printf("booleans: %6d-element stars, %-12s ours %8.4f s, CPU %8.4f s, best of %d (%d loops, area %.4f)", n,
                  names[op], o.seconds[op], o.cpu[op], o.runs[op], o.loops[op], o.area[op]);
      if (refs) {
        const double rc = o.seconds[op] / c.seconds[op], rbst = o.seconds[op] / b.seconds[op];
        const double worst = std::max(std::fabs(oc.area[op] - c.area[op]), std::fabs(oc.area[op] - b.area[op]));
        const double within = 100 * worst / std::max(std::fabs(oc.area[op]), 1e-12);
        std::printf("; clipper %8.4f s (%d, %.4f), boost %8.4f s (%d, %.4f); ours/clipper %.3f, ours/boost %.3f;"
                    " ours on the same chords %.4f (%d loops), areas within %.5f %% [%s <= 0.01 %%]",
                    c.seconds[op], c.loops[op], c.area[op], b.seconds[op], b.loops[op], b.area[op], rc, rbst,
                    oc.area[op], oc.loops[op], within, Met(within <= 0.01));
        if (n == elements - elements % 4)
          std::printf(" [%s <= %.1f x clipper, %s <= %.1f x boost]", Met(rc <= kMaxClipperRatio), kMaxClipperRatio,
                      Met(rbst <= kMaxBoostRatio), kMaxBoostRatio);
      }
      std::printf("\n");
    }
  }
  if (sizes.size() > 1) {
    const double span = std::log(double(sizes.back()) / sizes.front());
    for (int op = 0; op < 3; ++op) {
      const double e = std::log(ours.back().seconds[op] / ours.front().seconds[op]) / span;
      // The thread's CPU time leaves out the waits of a shared machine.
      const double ec = std::log(ours.back().cpu[op] / ours.front().cpu[op]) / span;
      std::printf("booleans: %-12s time exponent from %d to %d elements %.3f [%s <= %.1f], of the CPU time %.3f\n",
                  names[op], sizes.front(), sizes.back(), e, Met(e <= kMaxExponent), kMaxExponent, ec);
    }
  }
}
}  // namespace

namespace {

struct OffsetRun {
  int offsets = 0, kept = 0;
  int64_t written = 0;
  double secs = 0;
};

// Both sides of the star at distances 0.02, 0.04, ... (distances of them), each offset removing
// its loops, timed together.
OffsetRun TimeOffsets(CPath& star, int distances) {
  OffsetRun run;
  const auto t0 = Clock::now();
  for (int k = 1; k <= distances; ++k) {
    const double d = 0.02 * k;
    for (int side : {0, 1}) {
      CPath out;
      if (!out.open(2, -1)) Fail("open");
      CPathReader r(&star);
      const OffsetSettings s = MakeOffsetSettings(d, side, 0, 1, 1, 0, 0);
      if (OffsetPathRemovingLoops(r, out, s) == OffsetLoopResult::LoopsKept) ++run.kept;
      run.written += out.count();
      out.close();
      ++run.offsets;
    }
  }
  run.secs = std::chrono::duration<double>(Clock::now() - t0).count();
  return run;
}

std::string LoadAverages() {
  std::ifstream in("/proc/loadavg");
  double a = 0, b = 0, c = 0;
  in >> a >> b >> c;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", a, b, c);
  return text;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// The reference build's time for the offsets of the star: the binary run with its arguments
// given directly (no shell), its "offsets: ... in S s" line read from its output. Negative when it
// fails or prints no such line.
double ReferenceSeconds(const std::string& binary, int elements, int distances, const std::string& folder) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const std::string n = std::to_string(elements), d = std::to_string(distances);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    const char* args[] = {binary.c_str(), n.c_str(), d.c_str(), folder.c_str(), "0", nullptr};
    execv(binary.c_str(), const_cast<char* const*>(args));
    _exit(127);
  }
  close(fds[1]);
  std::string text;
  char buf[4096];
  for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(got));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(" elements in ");
    if (line.rfind("offsets: ", 0) != 0 || at == std::string::npos) continue;
    return std::atof(line.c_str() + at + 13);
  }
  return -1;
}

constexpr double kMaxReferenceRatio = 1.2, kMaxOffsetExponent = 1.1;

// Ours in this process and the reference's in turn, size by size and round by round (the order
// swapped every round), medians over the rounds.
int Scaling(int argc, char** argv, const std::string& dir) {
  std::vector<int> sizes{5000, 20000, 80000};
  int distances = 50, rounds = 3;
  std::string reference, figures;
  for (int k = 2; k < argc; ++k) {
    const std::string a = argv[k];
    const char* v = k + 1 < argc ? argv[k + 1] : nullptr;
    if (!v) Fail("an option without its value");
    if (a == "--sizes") {
      sizes.clear();
      std::stringstream list(v);
      for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::max(8, std::atoi(item.c_str())));
    } else if (a == "--distances") {
      distances = std::max(1, std::atoi(v));
    } else if (a == "--rounds") {
      rounds = std::max(1, std::atoi(v));
    } else if (a == "--reference") {
      reference = v;
    } else if (a == "--figures") {
      figures = v;
    } else {
      Fail("unknown option (--sizes, --distances, --rounds, --reference, --figures)");
    }
    ++k;
  }
  for (int& n : sizes) n -= n % 4;
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  std::vector<double> given(sizes.size(), -1);
  if (!figures.empty()) {
    std::ifstream in(figures);
    if (!in) Fail("the figures file cannot be read");
    int n = 0;
    double secs = 0;
    while (in >> n >> secs)
      for (size_t s = 0; s < sizes.size(); ++s)
        if (sizes[s] == n - n % 4) given[s] = secs;
  }
  std::printf("offsets scaling: %d offsets a star (both sides, 0.02 to %.2f), %d rounds; load averages before %s\n",
              2 * distances, 0.02 * distances, rounds, LoadAverages().c_str());
  std::vector<std::vector<double>> ours(sizes.size()), theirs(sizes.size());
  std::vector<int> kept(sizes.size(), 0);
  for (int round = 0; round < rounds; ++round) {
    for (size_t s = 0; s < sizes.size(); ++s) {
      CPath star;
      if (!star.open(2, -1)) Fail("open");
      AppendStarPath(sizes[s], star, true);
      double mine = 0, ref = -1;
      for (int turn = 0; turn < 2; ++turn) {
        if ((turn == 0) == (round % 2 == 0)) {
          const OffsetRun run = TimeOffsets(star, distances);
          mine = run.secs;
          kept[s] = std::max(kept[s], run.kept);
        } else if (!reference.empty()) {
          const std::string folder = dir + "/reference";
          ref = ReferenceSeconds(reference, sizes[s], distances, folder);
          std::filesystem::remove_all(folder);
          if (ref < 0) Fail("the reference printed no offsets line");
        }
      }
      star.close();
      ours[s].push_back(mine);
      if (ref >= 0) theirs[s].push_back(ref);
      std::printf("  round %d: %6d elements ours %8.3f s", round + 1, sizes[s], mine);
      if (ref >= 0) std::printf(", reference %8.3f s, ours / reference %.3f", ref, mine / ref);
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  std::vector<double> refMedian(sizes.size(), -1);
  for (size_t s = 0; s < sizes.size(); ++s) {
    const double m = Median(ours[s]);
    refMedian[s] = !theirs[s].empty() ? Median(theirs[s]) : given[s];
    std::printf("offsets scaling: %6d elements ours %.3f s (median, %d kept their loops)", sizes[s], m, kept[s]);
    if (refMedian[s] > 0)
      std::printf(", reference %.3f s (%s): ours / reference %.3f [%s <= %.1f]", refMedian[s],
                  theirs[s].empty() ? "figures file" : "median, same rounds", m / refMedian[s],
                  Met(m / refMedian[s] <= kMaxReferenceRatio), kMaxReferenceRatio);
    std::printf("\n");
  }
  if (sizes.size() > 1) {
    const double span = std::log(double(sizes.back()) / sizes.front());
    const double e = std::log(Median(ours.back()) / Median(ours.front())) / span;
    std::printf("offsets scaling: time exponent from %d to %d elements ours %.3f [%s <= %.1f]", sizes.front(),
                sizes.back(), e, Met(e <= kMaxOffsetExponent), kMaxOffsetExponent);
    if (refMedian.front() > 0 && refMedian.back() > 0)
      std::printf(", reference %.3f", std::log(refMedian.back() / refMedian.front()) / span);
    std::printf("\n");
  }
  std::printf("offsets scaling: load averages after %s\n", LoadAverages().c_str());
  return 0;
}

}  // namespace

namespace {

// The two cuts of each closed offset of the star (both sides, distances 0.02 apart) side by side:
// how many the bridge cut answers, and where both answer, whether they give the same loop (the
// same element count, the largest distance between corresponding element ends).
void CompareCuts(int elements, int distances) {
  CPath star;
  if (!star.open(2, -1)) Fail("open");
  AppendStarPath(elements - elements % 4, star, true);
  int offsets = 0, withBridges = 0, byBridges = 0, byWinding = 0, counts = 0;
  double worst = 0, bridgeSecs = 0, windingSecs = 0;
  for (int k = 1; k <= distances; ++k)
    for (int side : {0, 1}) {
      const OffsetSettings s = MakeOffsetSettings(0.02 * k, side, 0, 1, 1, 0, 0);
      CPath uncut, a, b;
      if (!uncut.open(2, -1) || !a.open(2, -1) || !b.open(2, -1)) Fail("open");
      int direction = 2;
      {
        CPathReader r(&star);
        if (!r.find_direction(direction)) Fail("direction");
      }
      CPathReader r(&star);
      StampPathCopyWith(r, uncut, s, CNullStamper());
      ++offsets;
      if (HasBridgeLine(uncut)) {
        ++withBridges;
        const auto t0 = Clock::now();
        const bool x = CutClosedOffsetAtBridges(uncut, direction, true, a);
        const auto t1 = Clock::now();
        const bool y = CutClosedOffsetLoops(uncut, direction, true, b);
        bridgeSecs += bench::Seconds(t0, t1);
        windingSecs += bench::Seconds(t1, Clock::now());
        byBridges += x;
        byWinding += y;
        if (x && y) {
          if (a.count() != b.count()) ++counts;
          CFeature f, g;
          for (int32_t e = 0; e < std::min(a.count(), b.count()); ++e)
            if (a.get(e, f) && b.get(e, g))
              worst = std::max({worst, std::hypot(f.start().x - g.start().x, f.start().y - g.start().y),
                                std::hypot(f.end().x - g.end().x, f.end().y - g.end().y)});
        }
      }
      uncut.close();
      a.close();
      b.close();
    }
  star.close();
  std::printf("offset cuts compared: %d-element star, %d offsets, %d with bridges: the bridge cut answered %d (%.3f s),"
              " the winding cut %d (%.3f s); where both answered, %d differ in element count, largest distance"
              " between element ends %.3g mm [%s <= 1e-9]\n",
              elements - elements % 4, offsets, withBridges, byBridges, bridgeSecs, byWinding, windingSecs, counts, worst,
              Met(counts == 0 && worst <= 1e-9));
}

}  // namespace

// The bands of distances where the loop cut once refused the offset (nearly collinear bridges of
// neighbouring spike tips): every distance in steps of 1e-5 across them must give the one loop.
void SweepOffsetBands() {
  struct Band {
    int elements;
    double from, to;
  };
  const Band bands[] = {{20000, 0.2199, 0.2203}, {8000, 1.0998, 1.1002}};
  int tried = 0, kept = 0;
  for (const Band& b : bands) {
    CPath star;
    if (!star.open(2, -1)) Fail("open");
    AppendStarPath(b.elements, star, true);
    const int steps = int(std::lround((b.to - b.from) / 0.00001));
    for (int k = 0; k <= steps; ++k) {
      CPath out;
      if (!out.open(2, -1)) Fail("open");
      CPathReader r(&star);
      const OffsetSettings s = MakeOffsetSettings(b.from + k * 0.00001, 0, 0, 1, 1, 0, 0);  // inwards
      if (OffsetPathRemovingLoops(r, out, s) == OffsetLoopResult::LoopsKept) ++kept;
      ++tried;
      out.close();
    }
    star.close();
  }
  std::printf("offset bands: %d of %d inward distances kept their loops [%s == 0]\n", kept, tried, Met(kept == 0));
}

int main(int argc, char** argv) {
  // "scaling" first: the offsets alone at several sizes, against a reference.
  if (argc > 1 && std::string(argv[1]) == "scaling") {
    XAccuracyScope tol(0.00127);
    bool removeDir = false;
    const std::string dir = bench::WorkFolder(nullptr, "bench-offsets", &removeDir);
    bench::OpenScratchPart(dir + "/part.kvx", "bench_offsets");
    const int rc = Scaling(argc, argv, dir);
    ResetPathTables();
    zmk_close_all_resfiles();
    if (removeDir) std::filesystem::remove_all(dir);
    return rc;
  }
  // "compare [elements] [distances]": the two closed-offset cuts side by side.
  if (argc > 1 && std::string(argv[1]) == "compare") {
    XAccuracyScope tol(0.00127);
    bool removeDir = false;
    const std::string dir = bench::WorkFolder(nullptr, "bench-offsets", &removeDir);
    bench::OpenScratchPart(dir + "/part.kvx", "bench_offsets");
    CompareCuts(argc > 2 ? std::max(8, std::atoi(argv[2])) : 20000, argc > 3 ? std::max(1, std::atoi(argv[3])) : 50);
    ResetPathTables();
    zmk_close_all_resfiles();
    if (removeDir) std::filesystem::remove_all(dir);
    return 0;
  }
  // "band" as the last argument: the sweep of the bands where the loop cut once failed, alone.
  if (argc > 1 && std::string(argv[argc - 1]) == "band") {
    XAccuracyScope tol(0.00127);
    bool removeDir = false;
    const std::string dir = bench::WorkFolder(nullptr, "bench-offsets", &removeDir);
    bench::OpenScratchPart(dir + "/part.kvx", "bench_offsets");
    SweepOffsetBands();
    ResetPathTables();
    zmk_close_all_resfiles();
    if (removeDir) std::filesystem::remove_all(dir);
    return 0;
  }
  // "full" as the last argument: every comparison, however long it takes.
  const bool full = argc > 1 && std::string(argv[argc - 1]) == "full";
  if (full) --argc;
  const int elements = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int distances = argc > 2 ? std::atoi(argv[2]) : full ? 50 : 10;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc > 3 ? argv[3] : nullptr, "bench-offsets", &removeDir);
  bench::OpenScratchPart(dir + "/part.kvx", "bench_offsets");
  XAccuracyScope tol(0.00127);

  CPath star;
  if (!star.open(2, -1)) Fail("open");
  AppendStarPath(elements < 8 ? 8 : elements - elements % 4, star, true);

  const OffsetRun run = TimeOffsets(star, distances);
  std::printf("offsets: %d of %d elements in %.3f s: %.2f offsets/s, %.0f source elements/s, %lld written (%d kept their loops)\n",
              run.offsets, int(star.count()), run.secs, run.offsets / run.secs, double(run.offsets) * star.count() / run.secs,
              static_cast<long long>(run.written), run.kept);
  MeasureOffsets(star, full);
  const int repeats = argc > 4 ? std::atoi(argv[4]) : 3;
  CompareBooleans(int(star.count()), repeats, argc > 5 ? std::atoi(argv[5]) : 80000);
  star.close();
  ResetPathTables();
  zmk_close_all_resfiles();
  if (removeDir) std::filesystem::remove_all(dir);
  return 0;
}
