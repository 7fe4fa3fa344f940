// The integer polygon booleans beside Clipper 6.4 and boost.geometry on the same inputs: pairs
// of random star-shaped polygons on the grid (1,000 to 100,000 vertices) and pairs of many-holed
// regions. For every size and operation it prints the three CPU times, our time divided by each
// of the others, and the three areas (which should agree within the snap-rounding bound).
//   bench_polygons [largest star size]   (default 100000)
#include <clipper.hpp>
#include <time.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/multi/geometries/multi_polygon.hpp>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "tools/polygons/poly_boolean.h"

namespace bg = boost::geometry;

namespace {

using Ring = std::vector<std::pair<int, int>>;
using Area = std::vector<Ring>;  // outer counter-clockwise, holes clockwise
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false>;
using BMulti = bg::model::multi_polygon<BPolygon>;

double Cpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

// A star-shaped ring about (cx, cy): n angles, each jittered within its own sector, on a radius
// that waves smoothly between r0 and r1 with a little noise, so that two of them cross a number
// of times that grows with n rather than with n squared.
Ring Star(std::mt19937& rng, int cx, int cy, int n, double r0, double r1) {
  std::uniform_real_distribution<double> jitter(0, 0.9), noise(-1, 1), phase(0, 2 * M_PI);
  const double ph = phase(rng), mid = (r0 + r1) / 2, amp = (r1 - r0) / 2;
  Ring r;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + jitter(rng)) / n;
    const double d = mid + 0.9 * amp * std::sin(7 * a + ph) + 0.1 * amp * noise(rng) * 1000.0 / n;
    const std::pair<int, int> p{cx + int(std::lround(d * std::cos(a))), cy + int(std::lround(d * std::sin(a)))};
    if (r.empty() || r.back() != p) r.push_back(p);
  }
  return r;
}

Ring Square(int x0, int y0, int x1, int y1, bool cw) {
  Ring r{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  if (cw) std::reverse(r.begin(), r.end());
  return r;
}

// A big square with k x k square holes.
Area Holed(int x0, int y0, int size, int k) {
  Area a{Square(x0, y0, x0 + size, y0 + size, false)};
  const int pitch = size / (k + 1);
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j)
      a.push_back(Square(x0 + i * pitch - pitch / 4, y0 + j * pitch - pitch / 4, x0 + i * pitch + pitch / 4,
                         y0 + j * pitch + pitch / 4, true));
  return a;
}

PolySet ToSet(const Area& a) {
  PolySet s = nullptr;
  for (size_t k = 0; k < a.size(); ++k) {
    PolyContour* c = nullptr;
    for (auto [x, y] : a[k]) AppendVertex(&c, PolyGridPoint{x, y});
    if (!PrepareContour(c)) {
      FreeContour(&c);
      continue;
    }
    if (IsOuterContour(c) != (k == 0)) ReverseContour(c);
    AddContour(&s, c);
  }
  return s;
}

double SetArea(PolySet s) {
  long long t = 0;
  if (!s) return 0;
  PolyArea* a = s;
  do {
    for (PolyContour* c = a->contours; c; c = c->next) {
      PolyVertex* v = c->head;
      do {
        t += (long long)v->point.g.x * v->next->point.g.y - (long long)v->next->point.g.x * v->point.g.y;
        v = v->next;
      } while (v != c->head);
    }
    a = a->next;
  } while (a != s);
  return double(t) / 2;
}

void Run(const char* name, const Area& a, const Area& b) {
  static const char* ops[] = {"union", "intersection", "difference", "xor"};
  static const ClipperLib::ClipType kinds[] = {ClipperLib::ctUnion, ClipperLib::ctIntersection,
                                               ClipperLib::ctDifference, ClipperLib::ctXor};
  BMulti ba, bb;
  ba.resize(1);
  bb.resize(1);
  ClipperLib::Paths ca, cb;
  for (auto [area, poly, paths] : {std::tuple{&a, &ba, &ca}, std::tuple{&b, &bb, &cb}}) {
    for (size_t k = 0; k < area->size(); ++k) {
      ClipperLib::Path p;
      BPolygon::ring_type r;
      for (auto [x, y] : (*area)[k]) {
        p.push_back(ClipperLib::IntPoint(x, y));
        r.push_back(BPoint(x, y));
      }
      paths->push_back(p);
      if (k == 0)
        (*poly)[0].outer() = r;
      else
        (*poly)[0].inners().push_back(r);
    }
    bg::correct(*poly);
  }
  for (int op = 0; op < 4; ++op) {
    PolySet sa = ToSet(a), sb = ToSet(b), r = nullptr;
    double t0 = Cpu();
    const int code = PolySetBoolean(&sa, &sb, &r, op);
    const double ours = Cpu() - t0;
    const double ourArea = SetArea(r);
    FreePolySet(&sa);
    FreePolySet(&sb);
    FreePolySet(&r);

    t0 = Cpu();
    ClipperLib::Clipper c;
    c.AddPaths(ca, ClipperLib::ptSubject, true);
    c.AddPaths(cb, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    c.Execute(kinds[op], out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    const double clip = Cpu() - t0;
    double clipArea = 0;
    for (const auto& p : out) clipArea += ClipperLib::Area(p);

    t0 = Cpu();
    BMulti res;
    switch (op) {
      case 0: bg::union_(ba, bb, res); break;
      case 1: bg::intersection(ba, bb, res); break;
      case 2: bg::difference(ba, bb, res); break;
      default: bg::sym_difference(ba, bb, res); break;
    }
    const double boost = Cpu() - t0;
    std::printf("%-18s %-12s ours %9.4f s  clipper %9.4f s  boost %9.4f s  ours/clipper %7.2f  ours/boost %7.2f  "
                "areas %.1f %.1f %.1f%s\n",
                name, ops[op], ours, clip, boost, ours / clip, ours / boost, ourArea, clipArea, bg::area(res),
                code ? "  (failed)" : "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int largest = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::mt19937 rng(42);
  for (int n = 1000; n <= largest; n *= 10) {
    for (int m : {n, 3 * n}) {
      if (m > largest) continue;
      char name[32];
      std::snprintf(name, sizeof name, "star %d", m);
      Run(name, {Star(rng, 0, 0, m, 200000, 400000)}, {Star(rng, 60000, 30000, m, 200000, 400000)});
    }
  }
  for (int k : {10, 30}) {
    char name[32];
    std::snprintf(name, sizeof name, "holes %dx%d", k, k);
    Run(name, Holed(-400000, -400000, 600000, k), Holed(-330000, -350000, 600000, k));
  }
  return 0;
}
