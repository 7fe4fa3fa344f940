// Convex split of large polygons: a comb with many teeth and a random star. Prints the time of
// SplitPolygonConvex and the number of pieces against the lower bound ceil(r / 2) + 1 for r
// reflex corners. Usage: bench_convex_split [teeth] [star vertices]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "pathdata/convex/convex_split.h"

namespace {

PolyVertex V(double x, double y) {
  PolyVertex v;
  v.x = x;
  v.y = y;
  return v;
}

void Run(const char* name, const Polygon& poly) {
  std::vector<int32_t> reflex;
  FindReflexVertices(poly, reflex);
  std::vector<Polygon> out;
  const auto t0 = std::chrono::steady_clock::now();
  const int32_t res = SplitPolygonConvex(poly, out);
  const auto t1 = std::chrono::steady_clock::now();
  const size_t bound = (reflex.size() + 1) / 2 + 1;
  std::printf("%-6s vertices %zu reflex %zu: result %d, %zu pieces (lower bound %zu), %.3f s\n", name,
              poly.size(), reflex.size(), int(res), out.size(), bound,
              std::chrono::duration<double>(t1 - t0).count());
}

}  // namespace

int main(int argc, char** argv) {
  const int teeth = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int starN = argc > 2 ? std::atoi(argv[2]) : 10000;
  // A comb: a bar along y = 0 with teeth up to y = 3, each tooth a slanted finger (two reflex
  // corners per tooth).
  Polygon comb{V(0, 0), V(2.0 * teeth, 0)};
  for (int t = teeth - 1; t >= 0; --t) {
    comb.push_back(V(2.0 * t + 2, 3));
    comb.push_back(V(2.0 * t + 1, 3));
    comb.push_back(V(2.0 * t + 1, 1));
    comb.push_back(V(2.0 * t + 0.5, 1));
    comb.push_back(V(2.0 * t + 0.5, 3));
  }
  comb.back().x = 0;
  Run("comb", comb);
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> rad(0.2, 5);
  Polygon star;
  for (int i = 0; i < starN; ++i) {
    const double a = 2 * 3.14159265358979323846 * i / starN;
    const double r = rad(rng);
    star.push_back(V(r * std::cos(a), r * std::sin(a)));
  }
  Run("star", star);
  return 0;
}
