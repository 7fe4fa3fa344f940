// The Z cut of mesh bodies end to end. Oracles: Clipper's round offset of the body's section by
// the cutter's reach, and the closed-form radii of the tool-centre circles about vertical
// cylinders and spheres.
#include <random>

#include "toolpaths/nckernel/nc_tess_zcut.h"
#include "toolpaths/solidsupport/z_getters.h"
#include "toolpaths/tests/nckernel/zcut_test_support.h"

namespace {

using namespace zcuttest;

class ZCut : public ZCutFixture {};

Poly Star(std::mt19937& rng, int n, double rOut, double rIn) {
  std::uniform_real_distribution<double> jitter(0.85, 1.0);
  Poly p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, r = (i % 2 ? rIn : rOut) * jitter(rng);
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

TEST_F(ZCut, StarPrismLevelsAreTheRoundOffsetOfTheSection) {
  std::mt19937 rng(145);
  struct Case {
    int kind;
    double corner;
  } cases[] = {{0, 0}, {2, 1}, {1, 3}};
  const double tol = 0.01, top = 10, radius = 3;
  for (const Case& c : cases)
    for (double offset : {0.0, 0.5}) {
      const int n = 2 * std::uniform_int_distribution<int>(3, 10)(rng);  // 6 .. 20 vertices
      const Poly star = Star(rng, n, 30, 14);
      SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " offset " << offset << " vertices " << n);
      NC_Tess* t = Prepare(StarPrism(star, 0, 0, 0, top), Cutter(c.kind, radius, c.corner, offset), -1, tol);
      ASSERT_TRUE(t);
      std::vector<double> zs;
      for (int k = 0; k < 20; ++k) zs.push_back(top - c.corner - (top - c.corner) * (k + 0.5) / 20);
      CNonPartZGetter getter(zs, tol);
      NC_LoopGroups out;
      ASSERT_EQ(NC_Tess_ZCut_2(t, getter, out), 0);
      ASSERT_EQ(out.size(), zs.size());
      // Both sides flattened finer than tol, so that the bound measures the kernel's own error.
      const double flat = 0.1 * tol;
      const ClipperLib::Paths want = RoundOffset({star}, radius + offset, flat);
      ASSERT_EQ(want.size(), 1u);
      for (size_t k = 0; k < out.size(); ++k) {
        const auto loops = LiveLoops(out[k].get());
        ASSERT_EQ(loops.size(), 1u) << "level " << k;
        const Poly got = Flatten(loops[0], flat);
        EXPECT_LE(Hausdorff(got, FromPath(want[0])), 2 * tol) << "level " << k;
        EXPECT_GT(SignedArea(got), 0) << "level " << k;
      }
    }
}

}  // namespace
