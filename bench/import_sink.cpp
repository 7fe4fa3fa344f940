// The import sink and the joining of end points at drawing size:
//   - 200,000 short lines in chains whose links nearly meet (half of them exactly), added
//     through the sink with end points (mode 2) and joined: entities and joins per second;
//   - a 20,000-line subset joined by the sink and by a plain all-pairs search over the same
//     end points with the same choosing rules: the time ratio and whether both made the same
//     joins.
// Usage: bench_import_sink [work folder]
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "bench/wireframe_part.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_joins.h"
#include "solids/exchange/import_sink.h"

namespace {

constexpr char kProgram[] = "bench_import_sink";
constexpr double kTolerance = 0.001;

struct Seg {
  TPt3d a, b;
};

std::vector<Seg> MakeLines(size_t count, uint32_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> where(0, 1000), angle(0, TWO_PI), len(0.2, 1.0),
      gap(0, 0.8 * kTolerance), coin(0, 1);
  std::vector<Seg> out;
  out.reserve(count);
  while (out.size() < count) {
    TPt3d p{where(rng), where(rng), 0};
    for (int k = 0; k < 10 && out.size() < count; ++k) {
      const double a = angle(rng), l = len(rng);
      TPt3d q{p.x + l * std::cos(a), p.y + l * std::sin(a), 0};
      out.push_back({p, q});
      // The next link starts on this end or just beside it.
      p = q;
      if (coin(rng) < 0.5) {
        const double g = gap(rng), b = angle(rng);
        p.x += g * std::cos(b);
        p.y += g * std::sin(b);
      }
    }
  }
  return out;
}

template <class T>
GeoRef RefOf(const T* field) {
  GeoRef r;
  std::memcpy(&r, field, sizeof r);
  return r;
}

using Pairs = std::set<std::pair<int32_t, int32_t>>;

// Imports the lines into a new workgroup and joins them; the joins made as pairs of end point
// numbers (2k + 1 and 2k + 2 are the ends of line k).
Pairs ImportAndJoin(const std::vector<Seg>& lines, double* addSeconds, double* joinSeconds) {
  ClearImportPlacementLists();
  ResetImportCounters();
  BeginImport();
  ResetImportMatrices();
  const auto t0 = bench::Clock::now();
  for (const Seg& s : lines) {
    if (ImportAddLine(s.a, s.b, nullptr) == 0) bench::Fail(kProgram, "adding a line");
  }
  const auto t1 = bench::Clock::now();
  JoinImportedEnds();
  const auto t2 = bench::Clock::now();
  *addSeconds = bench::Seconds(t0, t1);
  *joinSeconds = bench::Seconds(t1, t2);
  Pairs pairs;
  const int32_t n = int32_t(lines.size());
  for (int32_t k = 0; k < GetLineCount(false); ++k) {
    trLine l{};
    if (!GetLineRecord(k + 1, false, l) || IsDeletedStatus(l.status)) continue;
    const GeoRef j1 = RefOf(&l.join1), j2 = RefOf(&l.join2);
    if (k >= n) {
      pairs.insert({std::min(j1.slot, j2.slot), std::max(j1.slot, j2.slot)});
      continue;
    }
    if (j1.slot != 2 * k + 1) pairs.insert({std::min(2 * k + 1, j1.slot), std::max(2 * k + 1, j1.slot)});
    if (j2.slot != 2 * k + 2) pairs.insert({std::min(2 * k + 2, j2.slot), std::max(2 * k + 2, j2.slot)});
  }
  FinishImport();
  return pairs;
}

// The same choosing rules over every pair: points in order, nearest strictly within the
// tolerance, the first exact coincidence ends the search, a joined end is not joined again.
Pairs AllPairs(const std::vector<Seg>& lines, double* seconds) {
  const auto t0 = bench::Clock::now();
  std::vector<TPt3d> pts;
  for (const Seg& s : lines) {
    pts.push_back(s.a);
    pts.push_back(s.b);
  }
  std::vector<bool> open(pts.size(), true);
  Pairs pairs;
  const double tol2 = kTolerance * kTolerance;
  for (size_t i = 0; i < pts.size(); ++i) {
    if (!open[i]) continue;
    double best = tol2;
    size_t found = SIZE_MAX;
    for (size_t j = 0; j < pts.size(); ++j) {
      if (j == i || !open[j]) continue;
      const TPt3d d = pts[j] - pts[i];
      const double d2 = Dot(d, d);
      if (d2 < best) {
        best = d2;
        found = j;
        if (d2 == 0) break;
      }
    }
    if (found == SIZE_MAX) continue;
    open[i] = open[found] = false;
    const int32_t a = int32_t(i) + 1, b = int32_t(found) + 1;
    pairs.insert({std::min(a, b), std::max(a, b)});
  }
  *seconds = bench::Seconds(t0, bench::Clock::now());
  return pairs;
}

}  // namespace

int main(int argc, char** argv) {
  bool removeDir = false;
  const std::string folder = bench::WorkFolder(argc, argv, kProgram, &removeDir);
  SetPartUnits(true);
  bench::OpenWireframePart(folder, kProgram);
  ImportFilter& f = ImportPlacementFilter();
  f = DefaultImportFilter();
  f.LayersToWorkgroups = 0;
  f.UseBaseCS = 1;
  f.FoldWorkgroupFrames = 0;
  f.EndPointMode = 2;
  f.SameZOnly = 0;
  f.UseJoinTolerance = 1;
  f.JoinTolerance = kTolerance;

  const std::vector<Seg> lines = MakeLines(200000, 7);
  double add = 0, join = 0;
  const Pairs big = ImportAndJoin(lines, &add, &join);
  std::printf("200000 lines: %.0f entities/s added (%.3f s), %zu joins, %.0f joins/s (%.3f s)\n",
              3.0 * double(lines.size()) / add, add, big.size(), double(big.size()) / join, join);

  const std::vector<Seg> subset(lines.begin(), lines.begin() + 20000);
  double subAdd = 0, subJoin = 0, plain = 0;
  const Pairs grid = ImportAndJoin(subset, &subAdd, &subJoin);
  const Pairs reference = AllPairs(subset, &plain);
  std::printf("20000 lines: grid join %.4f s, all-pairs %.4f s, ratio %.1f; %zu and %zu joins, %s\n",
              subJoin, plain, plain / subJoin, grid.size(), reference.size(),
              grid == reference ? "the same joins" : "DIFFERENT joins");
  int shown = 0;
  for (const auto& p : grid) {
    if (!reference.count(p) && shown++ < 5) std::printf("  only the grid: %d %d\n", p.first, p.second);
  }
  for (const auto& p : reference) {
    if (!grid.count(p) && shown++ < 10) std::printf("  only all-pairs: %d %d\n", p.first, p.second);
  }
  if (removeDir) std::filesystem::remove_all(folder);
  return grid == reference ? 0 : 1;
}
