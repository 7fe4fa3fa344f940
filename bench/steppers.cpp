// Feature stepper throughput: one million mixed lines, arcs and helices stepped at a chordal
// tolerance of 0.001, each through the stepper factory as the display and the posting do, every
// step's end point read. Prints steps per second.
//   bench_steppers [elements]   (default 1,000,000)
#include "pathdata/steppers/feat_stepper.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Deterministic elements: a third lines, a third flat arcs, a third helices (arcs that rise).
std::vector<CFeature> MakeElements(size_t n) {
  std::vector<CFeature> out(n);
  uint32_t seed = 12345;
  auto rnd = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / double(1u << 24);
  };
  for (size_t i = 0; i < n; ++i) {
    CFeature& f = out[i];
    const TPt3d a{rnd() * 100, rnd() * 100, rnd() * 10};
    if (i % 3 == 0) {
      f.set_type(kFeatLine);
      f.set_start(a);
      f.set_end(a + TPt3d{rnd() * 20 - 10, rnd() * 20 - 10, rnd() - 0.5});
      continue;
    }
    const double r = 0.5 + rnd() * 10, a0 = rnd() * 6.2831853, sweep = 0.2 + rnd() * 5.5;
    const int dir = rnd() < 0.5 ? 1 : 0;
    const double a1 = dir ? a0 + sweep : a0 - sweep;
    const TPt3d c = a;
    const double rise = i % 3 == 2 ? rnd() * 4 - 2 : 0;
    f.set_type(kFeatCircle);
    f.set_start({c.x + r * std::cos(a0), c.y + r * std::sin(a0), c.z});
    f.set_end({c.x + r * std::cos(a1), c.y + r * std::sin(a1), c.z + rise});
    FeatCircle& fc = f.u.std_feat.feat_type.acircle;
    fc.radius = r;
    fc.centre[0] = c.x;
    fc.centre[1] = c.y;
    fc.centre[2] = c.z;
    fc.direction = dir;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t n = argc > 1 ? size_t(std::strtoull(argv[1], nullptr, 10)) : 1000000;
  const std::vector<CFeature> elements = MakeElements(n);
  FeatStepper::SegParams s;
  s.tol = 0.001;
  uint64_t steps = 0;
  double check = 0;
  const auto t0 = Clock::now();
  for (const CFeature& f : elements) {
    auto st = MakeFeatStepper(f, s);
    if (!st) continue;
    for (; !st->at_end(); st->next()) {
      check += st->end_pos().x;
      ++steps;
    }
  }
  const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("%zu elements, %llu steps in %.3f s: %.3g steps/s, %.3g elements/s (check %.6g)\n", n,
              static_cast<unsigned long long>(steps), secs, double(steps) / secs, double(n) / secs, check);
  return 0;
}
