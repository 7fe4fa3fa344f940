// Spun outlines over OpenCASCADE: a turned part (a shaft of radius 20 mm with two grooves, a
// cone down to radius 12 mm and a bore of radius 6 mm through it, about 50,000 facets) and a
// milled block (a pocket and a cross hole), each spun about its axis. For each:
//   - the time of the outline (BiMakeSpunOutline, its own tessellation included);
//   - a naive outer envelope as the reference: the body tessellated at the same tolerance, and
//     in each of 2,000 slices along the axis the largest distance from the axis of any facet's
//     part inside the slice (each facet clipped to the slice);
//   - the ratio of the two times and the largest distance of the envelope (each slice's
//     farthest facet point) from our outline's edges, against the facet tolerance.
//   bench_spun_outline [module [tolerance mm]]   (default: Marsk_Bi.so of the build, 0.004 mm)
#include "bench/bench_support.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/neutral.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using bench::Clock;
using bench::Seconds;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSlices = 2000;

struct AR {
  double a, r;
};

struct Axis {
  CBiPoint origin;
  CBiUnitVector spin;
};

AR ToAR(const Axis& ax, double x, double y, double z) {
  const double dx = x - ax.origin.x, dy = y - ax.origin.y, dz = z - ax.origin.z;
  const double a = dx * ax.spin.x + dy * ax.spin.y + dz * ax.spin.z;
  const double px = dx - a * ax.spin.x, py = dy - a * ax.spin.y, pz = dz - a * ax.spin.z;
  return {a, std::sqrt(px * px + py * py + pz * pz)};
}

// The largest distance from the axis of the segment or polygon (3-D points, given with their
// axial coordinate) inside the slab lo <= a <= hi; -1 when none of it lies there. The distance
// from a line is convex, so its largest value over the clipped piece is at one of its corners.
struct P3 {
  double x, y, z, a;
};
P3 Lerp(const P3& p, const P3& q, double t) {
  return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z), p.a + t * (q.a - p.a)};
}
AR LargestRadiusInSlab(const Axis& ax, std::vector<P3> poly, double lo, double hi, bool closed) {
  for (int side = 0; side < 2 && !poly.empty(); ++side) {
    std::vector<P3> out;
    const size_t n = poly.size(), edges = closed ? n : n - 1;
    auto inside = [&](const P3& p) { return side == 0 ? p.a >= lo : p.a <= hi; };
    auto cut = [&](const P3& p, const P3& q) {
      const double t = ((side == 0 ? lo : hi) - p.a) / (q.a - p.a);
      return Lerp(p, q, t);
    };
    if (!closed && inside(poly[0])) out.push_back(poly[0]);
    for (size_t i = 0; i < edges; ++i) {
      const P3& p = poly[i];
      const P3& q = poly[(i + 1) % n];
      const bool pin = inside(p), qin = inside(q);
      if (closed) {
        if (pin && qin) out.push_back(q);
        else if (pin) out.push_back(cut(p, q));
        else if (qin) out.push_back(cut(p, q)), out.push_back(q);
      } else {
        if (pin != qin) out.push_back(cut(p, q));
        if (qin) out.push_back(q);
      }
    }
    poly.swap(out);
  }
  AR best{0, -1};
  for (const P3& p : poly) {
    const AR q = ToAR(ax, p.x, p.y, p.z);
    if (q.r > best.r) best = q;
  }
  return best;
}

struct Envelope {
  double a0 = 0, a1 = 0;
  std::vector<AR> r;  // per slice the farthest point from the axis, r -1 where nothing lies
  double SliceLo(int i) const { return a0 + (a1 - a0) * i / kSlices; }
  double SliceHi(int i) const { return a0 + (a1 - a0) * (i + 1) / kSlices; }
  int FirstSlice(double a) const {
    return std::clamp(int(std::floor((a - a0) / (a1 - a0) * kSlices)), 0, kSlices - 1);
  }
};

// Every facet of the body at its facet tolerance, as triangles.
std::vector<std::array<P3, 3>> Facets(CBiId id, const Axis& ax) {
  std::vector<std::array<P3, 3>> out;
  const CBiBody body(id);
  for (int f = 0; f < body.n_faces(); ++f) {
    SBiFacetStrip* strips = nullptr;
    const int n = body.face_n(f).polygons(&strips);
    for (int s = 0; s < n; ++s)
      for (int k = 0; k + 2 < strips[s].n; ++k) {
        std::array<P3, 3> t;
        for (int j = 0; j < 3; ++j) {
          const SBiFacetPoint& q = strips[s].points[k + j];
          t[size_t(j)] = {q.x, q.y, q.z, ToAR(ax, q.x, q.y, q.z).a};
        }
        out.push_back(t);
      }
  }
  return out;
}

Envelope NaiveEnvelope(const std::vector<std::array<P3, 3>>& facets, const Axis& ax) {
  Envelope e;
  e.a0 = 1e300, e.a1 = -1e300;
  for (const auto& t : facets)
    for (const P3& p : t) e.a0 = std::min(e.a0, p.a), e.a1 = std::max(e.a1, p.a);
  e.r.assign(kSlices, AR{0, -1});
  for (const auto& t : facets) {
    const double lo = std::min({t[0].a, t[1].a, t[2].a}), hi = std::max({t[0].a, t[1].a, t[2].a});
    for (int i = e.FirstSlice(lo); i < kSlices && e.SliceLo(i) <= hi; ++i) {
      const AR q = LargestRadiusInSlab(ax, {t[0], t[1], t[2]}, e.SliceLo(i), e.SliceHi(i), true);
      if (q.r > e.r[size_t(i)].r) e.r[size_t(i)] = q;
    }
  }
  return e;
}

// The outline's edges in the axis half-plane.
struct Seg {
  AR p, q;
};
std::vector<Seg> OutlineSegments(const CUiEdge* edges, const Axis& ax) {
  std::vector<Seg> out;
  for (const CUiEdge* ed = edges; ed; ed = ed->next.get()) {
    const auto* line = dynamic_cast<const CUiLine*>(ed->curve.get());
    if (!line) continue;
    const CBiPoint p = line->origin;
    out.push_back({ToAR(ax, p.x, p.y, p.z), ToAR(ax, p.x + line->vector.x, p.y + line->vector.y, p.z + line->vector.z)});
  }
  return out;
}
double DistanceToSegments(const AR& x, const std::vector<Seg>& segs) {
  double best = 1e300;
  for (const Seg& s : segs) {
    const double da = s.q.a - s.p.a, dr = s.q.r - s.p.r, len2 = da * da + dr * dr;
    double t = len2 > 0 ? ((x.a - s.p.a) * da + (x.r - s.p.r) * dr) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(x.a - s.p.a - t * da, x.r - s.p.r - t * dr));
  }
  return best;
}

void Measure(const char* name, CBiId body, const Axis& ax, double tol) {
  if (BiFacetTolerance(body, tol) != 0) bench::Fail("bench_spun_outline", "facet tolerance refused");
  // The outline tessellates at a quarter of the body's tolerance; the reference takes the same
  // facets, so that both see one surface.
  const CBiUnitVector view = std::fabs(ax.spin.z) > 0.9 ? CBiUnitVector(0, 1, 0) : CBiUnitVector(0, 0, 1);
  std::unique_ptr<CUiEdge> edges;
  const auto t0 = Clock::now();
  const int err = BiMakeSpunOutline(body, ax.origin, ax.spin, view, &edges, 0);
  const auto t1 = Clock::now();
  if (err != 0) {
    std::printf("%s: NO spun outline (error %d) after %.3f s\n", name, err, Seconds(t0, t1));
    return;
  }
  int nEdges = 0, chains = 0;
  for (const CUiEdge* e = edges.get(); e; e = e->next.get()) ++nEdges, chains = std::max(chains, int(e->chain));

  BiFacetTolerance(body, tol / 4);
  const auto t2 = Clock::now();
  const std::vector<std::array<P3, 3>> facets = Facets(body, ax);
  const Envelope env = NaiveEnvelope(facets, ax);
  const auto t3 = Clock::now();
  BiFacetTolerance(body, tol);

  // Each slice's farthest facet point against our outline: its distance from the outline's edges.
  const std::vector<Seg> segs = OutlineSegments(edges.get(), ax);
  double worst = 0;
  int worstSlice = -1;
  for (int i = 0; i < kSlices; ++i) {
    if (env.r[size_t(i)].r < 0) continue;
    const double d = DistanceToSegments(env.r[size_t(i)], segs);
    if (d > worst) worst = d, worstSlice = i;
  }
  const double outline = Seconds(t0, t1), naive = Seconds(t2, t3);
  std::printf("%s: %zu facets at %.4g mm, outline %d edges in %d loop(s)\n", name, facets.size(), tol / 4 * 1e3, nEdges,
              chains);
  std::printf("  spun outline      %8.3f s\n", outline);
  std::printf("  naive envelope    %8.3f s  (%d slices; tessellation included)\n", naive, kSlices);
  std::printf("  ratio outline : envelope  %.2f\n", outline / naive);
  std::printf("  largest distance of the envelope from the outline %.5f mm (slice %d), facet tolerance %.5f mm\n",
              worst * 1e3, worstSlice, tol * 1e3);
}

// The shaft's half profile (r along x, z along the axis, metres), revolved about z.
CBiId TurnedPart() {
  const double p[][2] = {{0.006, 0},     {0.020, 0},     {0.020, 0.020}, {0.017, 0.020}, {0.017, 0.025},
                         {0.020, 0.025}, {0.020, 0.045}, {0.016, 0.045}, {0.016, 0.050}, {0.020, 0.050},
                         {0.020, 0.065}, {0.012, 0.085}, {0.012, 0.100}, {0.006, 0.100}};
  const int n = int(std::size(p));
  if (BiShapeListBegin() || BiShapeBegin()) return CBiId();
  for (int i = 0; i < n; ++i) {
    const double* a = p[i];
    const double* b = p[(i + 1) % n];
    if (BiShapeEdgeLine({a[0], 0, a[1]}, {b[0], 0, b[1]})) return CBiId();
  }
  if (BiShapeEnd() || BiShapeListEnd()) return CBiId();
  return BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 0, 1), 2 * kPi);
}

// A block 60 x 40 x 30 mm with a pocket 30 x 20 x 10 mm from its top and a hole of radius 5 mm
// across it along y.
CBiId MilledBlock() {
  CBiId block = BiPrimitiveBlock({0, 0, 0}, {0.06, 0.04, 0.03});
  CBiId pocket = BiPrimitiveBlock({0.015, 0.01, 0.02}, {0.045, 0.03, 0.031});
  CBiId cut = BiBoolean(block, pocket, kBiSubtraction);
  if (!cut) return CBiId();
  if (BiShapeListBegin() || BiShapeBegin() ||
      BiShapeEdgeEllipse({0.03, -0.001, 0.01}, CBiUnitVector(0, 1, 0), CBiVector(0.005, 0, 0), 1, 0, 2 * kPi) ||
      BiShapeEnd() || BiShapeListEnd())
    return CBiId();
  const CBiId hole = BiShapeExtrude(1, CBiVector(0, 0.042, 0), 0, 1);
  return hole ? BiBoolean(cut, hole, kBiSubtraction) : CBiId();
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const char* module = argc > 1 ? argv[1] : KV_BI_MODULE;
  if (BiLoadLibrary(module) != 0 || BiLibraryInit() != 0) bench::Fail("bench_spun_outline", "no modeller module");
  BiDatabaseNew();
  const CBiId shaft = TurnedPart();
  if (!shaft) bench::Fail("bench_spun_outline", "the turned part could not be made");
  const double tol = argc > 2 ? std::atof(argv[2]) * 1e-3 : 4e-6;
  Measure("turned part", shaft, {{0, 0, 0}, CBiUnitVector(0, 0, 1)}, tol);
  const CBiId block = MilledBlock();
  if (!block) bench::Fail("bench_spun_outline", "the milled block could not be made");
  Measure("milled block about x", block, {{0, 0.02, 0.015}, CBiUnitVector(1, 0, 0)}, tol);
  return 0;
}
