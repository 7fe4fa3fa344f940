// The Z cut of OpenCASCADE solids end to end: a block with a through hole and a block with a
// boss, tessellated by the OpenCASCADE module, prepared for a FLAT and a BALL cutter and cut at
// ten levels each. Oracles: Clipper's round offset of the solid's section by the cutter's reach,
// and the radii the bodies were built with for the tool-centre circles in the hole and about the
// boss.

#include "solids/bi/testkit/testkit.h"
#include "toolpaths/nckernel/nc_tess_zcut.h"
#include "toolpaths/solidsupport/z_getters.h"
#include "toolpaths/tests/nckernel/zcut_test_support.h"
#include "toolpaths/tests/occt_bodies.h"

namespace {

using namespace zcuttest;

// The module's test bodies (metres): a 40 x 40 x 20 mm block with a hole of radius 5 mm about
// (20, 20), and a 40 x 40 x 10 mm block with a boss of radius 5 mm about (20, 20) up to 20 mm.
enum { kHoledBlock = 5, kBossBlock = 6 };
constexpr double kSide = 40, kCx = 20, kCy = 20, kR = 5;

class OcctZCut : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenOcctBodies(&body_);
    if (IsSkipped() || HasFatalFailure()) return;
    saved_ = GetDebugSwitches();
    GetDebugSwitches() = DebugSwitches{};
    savedInches_ = PartUnitsInches();
    SetPartUnits(false);
    // A millimetre part: the module's metres come in through the modeller scale.
    SetModellerScale(false);
    NC_SetTolerances();
  }
  void TearDown() override {
    if (!body_) return;
    tess_.reset();
    GetDebugSwitches() = saved_;
    ResetModellerScale();
    SetPartUnits(savedInches_);
    NC_SetTolerances();
    BiDatabaseClose();
    BiFreeLibrary();
  }
  NC_Tess* Prepare(int kind, const std::shared_ptr<NC_Tool>& tool, double floorZ, double tol) {
    const CBiId b = AddOcctBody(body_, kind);
    EXPECT_NE(uint64_t(b), 0u) << kind;
    if (uint64_t(b) == 0) return nullptr;
    tool_ = tool;
    const std::vector<NC_TessFace> faces = NC_TessFaces_OfBody(b, 0);
    tess_ = std::make_unique<NC_Tess>();
    EXPECT_EQ(NC_Tess_Create(tess_.get(), floorZ, faces.data(), int32_t(faces.size()), tool.get(), tol), 0);
    EXPECT_EQ(NC_Tess_Prepare(tess_.get()), 0);
    return tess_.get();
  }
  OcctBodyMaker body_ = nullptr;
  DebugSwitches saved_;
  bool savedInches_ = false;
  std::shared_ptr<NC_Tool> tool_;
  std::unique_ptr<NC_Tess> tess_;
};

Poly Square() { return {{0, 0}, {kSide, 0}, {kSide, kSide}, {0, kSide}}; }
// The circle of radius r about the axis, clockwise when hole (a hole of the section), with
// chords far finer than the tolerances.
Poly Circle(double r, bool hole) {
  Poly p;
  const int n = 2048;
  for (int i = 0; i < n; ++i) {
    const double a = (hole ? -2 : 2) * M_PI * i / n;
    p.push_back({kCx + r * std::cos(a), kCy + r * std::sin(a)});
  }
  return p;
}

// Every arc of the loop lies on the circle of radius rr about the axis, of kind "VCyl", and the
// arcs make the whole circle.
void ExpectWholeCircle(const NC_Loop* l, double rr) {
  double len = 0;
  for (int32_t i = 0; i < l->count; ++i) {
    const NC_Feature* f = &l->features[i];
    ASSERT_TRUE(NC_Feature_IsArc(f)) << i;
    const TPt3d c = NC_Feature_Centre(f);
    EXPECT_NEAR(NC_Feature_Radius(f), rr, 1e-9) << i;
    EXPECT_NEAR(std::hypot(c.x - kCx, c.y - kCy), 0, 1e-9) << i;
    EXPECT_EQ(NC_Feature_Kind(f), NC_Kind_VCyl) << i;
    EXPECT_EQ(NC_Feature_Fit(f), NC_Fit_Exact) << i;
    len += NC_Feature_GetLength(f);
  }
  EXPECT_NEAR(len, 2 * M_PI * rr, 1e-6);
}

// The level's live loops against Clipper's offset of the section: as many loops as paths, each
// within 2 tol of its path (matched by area) and running the same way.
void ExpectOffsetOf(const std::vector<const NC_Loop*>& loops, const std::vector<Poly>& section, double reach,
                    double tol) {
  const double flat = 0.1 * tol;
  const ClipperLib::Paths want = RoundOffset(section, reach, flat);
  ASSERT_EQ(loops.size(), want.size());
  std::vector<Poly> got, exp;
  for (const NC_Loop* l : loops) got.push_back(Flatten(l, flat));
  for (const auto& p : want) exp.push_back(FromPath(p));
  auto byArea = [](const Poly& a, const Poly& b) { return std::fabs(SignedArea(a)) > std::fabs(SignedArea(b)); };
  std::sort(got.begin(), got.end(), byArea);
  std::sort(exp.begin(), exp.end(), byArea);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_LE(Hausdorff(got[i], exp[i]), 2 * tol) << "loop " << i;
    EXPECT_EQ(SignedArea(got[i]) > 0, SignedArea(exp[i]) > 0) << "loop " << i;
  }
}

struct CutterCase {
  int kind;  // 0 FLAT, 1 BALL
  double radius, offset;
};
constexpr CutterCase kCutters[] = {{0, 3, 0.5}, {1, 3, 0}};

// The hole: at every level an outer loop, the square's offset, and an inner one, the exact
// circle R - reach about the hole's axis. The BALL's centre stays below the top so that it
// meets the wall on its equator.
TEST_F(OcctZCut, TheHoledBlockGivesTheOffsetSquareAndAnExactCircleInTheHole) {
  const double tol = 0.01;
  for (const CutterCase& c : kCutters) {
    SCOPED_TRACE(::testing::Message() << "cutter kind " << c.kind);
    const double reach = c.radius + c.offset;
    NC_Tess* t = Prepare(kHoledBlock, Cutter(c.kind, c.radius, c.kind == 1 ? c.radius : 0, c.offset), -1, tol);
    ASSERT_TRUE(t);
    std::vector<double> zs;
    for (int k = 0; k < 10; ++k) zs.push_back(16 - 1.6 * k);  // 16 .. 1.6
    CNonPartZGetter getter(zs, tol);
    NC_LoopGroups out;
    ASSERT_EQ(NC_Tess_ZCut_2(t, getter, out), 0);
    ASSERT_EQ(out.size(), zs.size());
    for (size_t k = 0; k < out.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << "level " << zs[k]);
      auto loops = LiveLoops(out[k].get());
      ExpectOffsetOf(loops, {Square(), Circle(kR, true)}, reach, tol);
      ASSERT_EQ(loops.size(), 2u);
      std::sort(loops.begin(), loops.end(), [](const NC_Loop* a, const NC_Loop* b) {
        return a->box.xmax - a->box.xmin > b->box.xmax - b->box.xmin;
      });
      ExpectWholeCircle(loops[1], kR - reach);
    }
    ExpectOneRegionPerLevel(out);
    tess_.reset();
  }
}

// The boss: below the base's top the square's offset alone (the boss's circle lies inside it);
// above, one exact circle R + reach about the boss's axis.
TEST_F(OcctZCut, TheBossBlockGivesTheOffsetSquareBelowAndAnExactCircleAbove) {
  const double tol = 0.01;
  for (const CutterCase& c : kCutters) {
    SCOPED_TRACE(::testing::Message() << "cutter kind " << c.kind);
    const double reach = c.radius + c.offset;
    NC_Tess* t = Prepare(kBossBlock, Cutter(c.kind, c.radius, c.kind == 1 ? c.radius : 0, c.offset), -1, tol);
    ASSERT_TRUE(t);
    // A BALL below the base's top meets the base's sides on its equator only up to 10 - r; above
    // it, its centre must stay below the boss's top at 20.
    const std::vector<double> zs = c.kind == 1
                                       ? std::vector<double>{16.5, 15, 13.5, 12, 10.5, 6.5, 5, 3.5, 2, 0.5}
                                       : std::vector<double>{19, 17, 15, 13, 11, 9, 7, 5, 3, 1};
    CNonPartZGetter getter(zs, tol);
    NC_LoopGroups out;
    ASSERT_EQ(NC_Tess_ZCut_2(t, getter, out), 0);
    ASSERT_EQ(out.size(), zs.size());
    for (size_t k = 0; k < out.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << "level " << zs[k]);
      const auto loops = LiveLoops(out[k].get());
      const bool above = zs[k] > 10;
      ExpectOffsetOf(loops, {above ? Circle(kR, false) : Square()}, reach, tol);
      ASSERT_EQ(loops.size(), 1u);
      if (above) ExpectWholeCircle(loops[0], kR + reach);
    }
    ExpectOneRegionPerLevel(out);
    tess_.reset();
  }
}

}  // namespace
