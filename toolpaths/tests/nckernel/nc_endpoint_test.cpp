// End points: their fans of normals and tips, the arc, chord and adaptive blends, the count
// equalisation and the re-parameterisation, chaining, and ownership when the heap refuses.
// Tips are checked against the cutter geometry written out in the fixture.
#include "toolpaths/nckernel/nc_endpoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/tests/nckernel/kernel_edge_fixture.h"

namespace {

using namespace edgetest;

constexpr double kPi = 3.14159265358979323846;

// Tests get end points from Make and need not free them: TearDown releases the arrays of each one
// in own_ before the base fixture's teardown runs. What a test builds elsewhere it has to release
// itself.
class EndPoints : public KernelEdgeTest {
 protected:
  void TearDown() override {
    for (NC_EndPoint& e : own_) NC_EndPoint_FreePoints(&e);
    KernelEdgeTest::TearDown();
  }
  // Builds an end point with a fan of two normals, na first and nb last. The returned pointer
  // stays good through later calls, because emplace_back on a deque does not move the elements
  // already there.
  NC_EndPoint* Make(P3 p, P3 na, P3 nb, const NC_Tool& tool, int32_t id = 7) {
    own_.emplace_back();
    NC_EndPoint* e = &own_.back();
    NC_EndPoint_Init(e);
    const double pp[3] = {p.x, p.y, p.z}, a[3] = {na.x, na.y, na.z}, b[3] = {nb.x, nb.y, nb.z};
    NC_EndPoint_Setup(e, pp, a, b, tool, id);
    return e;
  }
  // Every tip is the cutter's tip for its normal, every normal unit, range and box cover tips.
  void ExpectConsistent(const NC_EndPoint* e, const CutterCase& c) {
    // The limits start beyond any real height, so the first tip replaces both. With an empty fan
    // the loop does not run and the range checks pass, so callers check the count themselves.
    double lo = 1e300, hi = -1e300;
    for (int32_t i = 0; i < e->count; ++i) {
      const P3 n = At(e->normals + 3 * i), t = At(e->tips + 3 * i);
      EXPECT_NEAR(Len(n), 1, 1e-9) << i;
      EXPECT_LT(Dist(t, TipOf(c, At(e->point), n)), 1e-9) << c.name << " tip " << i;
      lo = std::min(lo, t.z), hi = std::max(hi, t.z);
      EXPECT_TRUE(t.x >= e->box.xmin - 1e-12 && t.x <= e->box.xmax + 1e-12 && t.z >= e->box.zmin - 1e-12 &&
                  t.z <= e->box.zmax + 1e-12);
    }
    // One-sided on purpose: the stored range may be wider than the tips but must not cut any of
    // them off.
    EXPECT_LE(e->zMin, lo + 1e-12);
    EXPECT_GE(e->zMax, hi - 1e-12);
  }
  std::deque<NC_EndPoint> own_;  // stable addresses
};

TEST_F(EndPoints, ArcFanPassesOverTheTopAndPutsItIn) {
  auto tool = MakeCutter(kCutters[0]);
  NC_EndPoint* e = Make({0, 0, 0}, {1, 0, 0}, {-0.6, 0, 0.8}, *tool);
  const double axis[3] = {0, -1, 0}, ref[3] = {0, 0, 1};
  // Turning about (0, -1, 0) carries (1, 0, 0) up towards (0, 0, 1). The full turn is acos(-0.6),
  // about 126.9 degrees, so five even normals lie about 31.7 degrees apart: 0, 31.7, 63.4, 95.2
  // and 126.9. The top at 90 falls between the third and the fourth, which makes six entries out
  // of the five asked for.
  EXPECT_EQ(NC_EndPoint_Blend2(e, axis, ref, 5, *tool), 2);
  ASSERT_EQ(e->count, 6);
  EXPECT_LT(Dist(At(e->normals + 9), {0, 0, 1}), 1e-12) << "the fourth entry is the top";
  // The other five turn evenly from (1, 0, 0) over the top: angles 0, T/4, T/2, 3T/4, T.
  const double T = std::acos(-0.6);
  // Slot 3 is left out because it holds the inserted top, which is not on the even spacing.
  const int slots[5] = {0, 1, 2, 4, 5};
  for (int k = 0; k < 5; ++k) {
    const double a = k * T / 4;
    EXPECT_LT(Dist(At(e->normals + 3 * slots[k]), {std::cos(a), 0, std::sin(a)}), 1e-9) << k;
  }
  ExpectConsistent(e, kCutters[0]);
}

TEST_F(EndPoints, ArcFanRefusalsAndAntiparallelNormals) {
  auto tool = MakeCutter(kCutters[0]);
  const double axis[3] = {0, -1, 0}, ref[3] = {0, 0, 1};
  NC_EndPoint* anti = Make({0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, *tool);
  // Opposite normals do not fix a plane to turn in, so the direction has to come from the axis
  // passed in. This call also fills anti to five normals, which the refusals returning 1 below
  // rely on.
  EXPECT_EQ(NC_EndPoint_Blend2(anti, axis, ref, 5, *tool), 2);
  EXPECT_EQ(anti->count, 5) << "no top: the normals' cross product is zero";
  EXPECT_LT(Dist(At(anti->normals + 6), {0, 0, 1}), 1e-9) << "the middle entry turned by 90 degrees upwards";
  EXPECT_EQ(NC_EndPoint_Blend2(anti, axis, ref, 5, *tool), 1) << "five normals: not applicable";
  EXPECT_EQ(anti->count, 5);
  NC_EndPoint* two = Make({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, *tool);
  EXPECT_EQ(NC_EndPoint_Blend2(two, axis, ref, 1, *tool), 0);
  EXPECT_EQ(NC_EndPoint_Blend_2(two, 1, *tool), 0);
  EXPECT_EQ(two->count, 2);
  EXPECT_EQ(NC_EndPoint_Blend_2(anti, 4, *tool), 1);
}

TEST_F(EndPoints, ChordFanStepsEvenlyAlongTheChordOfTheNormals) {
  for (const CutterCase& c : kCutters) {
    auto tool = MakeCutter(c);
    NC_EndPoint* e = Make({1, 2, 3}, {1, 0, 0}, {0, 0, 1}, *tool);
    EXPECT_EQ(NC_EndPoint_Blend_2(e, 5, *tool), 2);
    ASSERT_EQ(e->count, 5);
    for (int i = 0; i < 5; ++i) {
      // Equal steps on the chord are not equal angles. For i = 1 the chord point is (0.75, 0,
      // 0.25), about 18.4 degrees up, where an even turn would give 22.5.
      const P3 chord = Add(P3{1, 0, 0}, Mul(i / 4.0, P3{-1, 0, 1}));
      EXPECT_LT(Dist(At(e->normals + 3 * i), Unit(chord)), 1e-12) << c.name << " " << i;
    }
    ExpectConsistent(e, c);
  }
}

// The deviation of the chord from tip a to tip b from the true tip arc, sampled.
double ChordDeviation(const CutterCase& c, P3 p, P3 na, P3 nb) {
  const P3 ta = TipOf(c, p, na), tb = TipOf(c, p, nb);
  // Rounding can push the dot product of two unit vectors slightly past 1 or -1, where acos
  // returns NaN, hence the clamp.
  const double T = std::acos(std::max(-1.0, std::min(1.0, Dot(na, nb))));
  // Equal normals have a zero cross product, which cannot be made a unit axis, so this return must
  // come before k is computed.
  if (T < 1e-12) return 0;
  const P3 k = Unit(Cross(na, nb));
  double worst = 0;
  for (int s = 1; s < 32; ++s) {
    const double a = T * s / 32;
    // Turns na about k by the angle a. As k is perpendicular to na, the cosine and sine terms are
    // enough; a = T would give nb.
    const P3 n = Add(Mul(std::cos(a), na), Mul(std::sin(a), Cross(k, na)));
    const P3 t = TipOf(c, p, n);
    const P3 d = Sub(tb, ta);
    // Position of the sample's foot on the chord, held between its ends. If both tips coincide,
    // the tiny lower bound avoids 0 / 0, u becomes 0 and the distance is measured to ta.
    const double u = std::max(0.0, std::min(1.0, Dot(Sub(t, ta), d) / std::max(Dot(d, d), 1e-300)));
    worst = std::max(worst, Dist(t, Add(ta, Mul(u, d))));
  }
  return worst;
}

TEST_F(EndPoints, AdaptiveBlendFollowsTheTipArcWithinTheTolerance) {
  for (const CutterCase& c : kCutters) {
    auto tool = MakeCutter(c);
    for (double tol : {0.01, 0.001}) {
      NC_EndPoint* e = Make({0, 0, 0}, {0.8, 0.6, 0}, {0, 0, 1}, *tool);
      // A flat end's tips jump from its rim to its centre: the chord is the arc, nothing to add.
      const double first = ChordDeviation(c, {0, 0, 0}, {0.8, 0.6, 0}, {0, 0, 1});
      const bool added = NC_EndPoint_Blend_3(e, 0, tol, *tool);
      // The oracle only samples the arc, so a band around the tolerance is left open: for tol =
      // 0.01, a first deviation between 0.005 and 0.02 may be blended or not. Outside it the
      // answer is fixed.
      if (first > 2 * tol) {
        EXPECT_TRUE(added) << c.name;
        EXPECT_GT(e->count, 2);
      } else if (first < tol / 2) {
        EXPECT_FALSE(added) << c.name;
      }
      ExpectConsistent(e, c);
      // Checks each neighbouring pair of normals on its own. If nothing was added, the single step
      // is the whole original chord, which must then already be within the tolerance.
      for (int32_t i = 0; i + 1 < e->count; ++i)
        EXPECT_LT(ChordDeviation(c, {0, 0, 0}, At(e->normals + 3 * i), At(e->normals + 3 * i + 3)), tol)
            << c.name << " tol " << tol << " step " << i;
    }
  }
}

TEST_F(EndPoints, AdaptiveBlendWithALooseToleranceChangesNothing) {
  auto tool = MakeCutter(kCutters[0]);
  NC_EndPoint* e = Make({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, *tool);
  // Keeping the pointer as well as the bytes shows that a blend with nothing to add neither
  // replaces the tip array nor rewrites its values.
  const double* tips = e->tips;
  double before[6];
  std::memcpy(before, e->tips, sizeof before);
  EXPECT_FALSE(NC_EndPoint_Blend_3(e, 0, 10.0, *tool));
  EXPECT_EQ(e->count, 2);
  EXPECT_EQ(e->tips, tips);
  EXPECT_EQ(std::memcmp(before, e->tips, sizeof before), 0);
}

TEST_F(EndPoints, EqualisingFillsTheLargestGapsToTheCount) {
  for (const CutterCase& c : kCutters) {
    auto tool = MakeCutter(c);
    NC_EndPoint* e = Make({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, *tool);
    // Going from two normals to seven takes five insertions, each splitting one gap.
    EXPECT_TRUE(NC_EndPoint_Blend(e, 7, *tool));
    ASSERT_EQ(e->count, 7);
    ExpectConsistent(e, c);
    // Each inserted normal bisects its gap: five halvings make every angle a multiple of 90 / 32.
    for (int32_t i = 0; i < 7; ++i) {
      // The fan lies in the y-z plane, so the angle is measured from +y towards +z. Divided by kPi
      // / 64, which is 90 / 32 degrees, it must come out as a whole number.
      const double a = std::atan2(e->normals[3 * i + 2], e->normals[3 * i + 1]) / (kPi / 64);
      EXPECT_NEAR(a, std::round(a), 1e-9) << c.name;
      if (i) {
        // Index 3 * i - 1 is the z of the previous normal. From (0, 1, 0) to (0, 0, 1) z rises
        // steadily, so a normal inserted in the wrong place would break the rise.
        EXPECT_GT(e->normals[3 * i + 2], e->normals[3 * i - 1]) << "the fan keeps its order";
      }
    }
    EXPECT_FALSE(NC_EndPoint_Blend(e, 7, *tool)) << "already seven";
    EXPECT_FALSE(NC_EndPoint_Blend(e, 3, *tool));
  }
}

TEST_F(EndPoints, InsertMidRefusesIndicesWithoutASuccessor) {
  auto tool = MakeCutter(kCutters[0]);
  NC_EndPoint* e = Make({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, *tool);
  EXPECT_FALSE(NC_EndPoint_InsertMid(e, -1, *tool));
  // With two normals only index 0 has a following one; index 1 is the last.
  EXPECT_FALSE(NC_EndPoint_InsertMid(e, 1, *tool));
  EXPECT_EQ(e->count, 2);
}

TEST_F(EndPoints, ReparameterisingSpacesTheFanByTurnFractions) {
  auto tool = MakeCutter(kCutters[2]);
  NC_EndPoint* e = Make({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, *tool);
  // The chord blend gives an uneven fan to start from: angles of 0, 26.6, 63.4 and 90 degrees, so
  // parameters of about 0, 0.295, 0.705 and 1.
  NC_EndPoint_Blend_2(e, 4, *tool);
  std::vector<double> v;
  NC_EndPoint_Params(e, &v);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v.front(), 0);
  EXPECT_EQ(v.back(), 1);
  EXPECT_NEAR(v[1], std::atan2(1, 2) / (kPi / 2), 1e-12) << "the chord point (2, 0, 1) / 3";
  const std::vector<double> to = {0, 0.25, 0.5, 0.6, 1};
  // The parameters are fractions of the whole 90 degree turn, so 0.25 asks for 22.5 degrees and
  // 0.6 for 54. Five values replace four entries, so the fan changes size too.
  NC_EndPoint_Reparam(e, *tool, to);
  ASSERT_EQ(e->count, 5);
  for (int j = 0; j < 5; ++j) {
    const double a = to[size_t(j)] * kPi / 2;
    EXPECT_LT(Dist(At(e->normals + 3 * j), {std::cos(a), 0, std::sin(a)}), 1e-9) << j;
  }
  ExpectConsistent(e, kCutters[2]);
}

TEST_F(EndPoints, ReparameterisingEqualNormalsCopiesTheFirst) {
  auto tool = MakeCutter(kCutters[0]);
  NC_EndPoint* e = Make({0, 0, 1}, {0, 0.6, 0.8}, {0, 0.6, 0.8}, *tool);
  // With equal normals the total turn is zero and a fraction of it has no meaning; each of the
  // four parameters has to give the same normal and tip.
  NC_EndPoint_Reparam(e, *tool, {0, 0.3, 0.7, 1});
  ASSERT_EQ(e->count, 4);
  const P3 tip = TipOf(kCutters[0], {0, 0, 1}, {0, 0.6, 0.8});
  for (int j = 0; j < 4; ++j) {
    EXPECT_LT(Dist(At(e->normals + 3 * j), {0, 0.6, 0.8}), 1e-15);
    EXPECT_LT(Dist(At(e->tips + 3 * j), tip), 1e-12);
  }
  EXPECT_EQ(e->zMin, e->zMax);
  EXPECT_EQ(e->box.xmin, e->box.xmax);
}

TEST_F(EndPoints, MeasuresOfTheFan) {
  auto tool = MakeCutter(kCutters[0]);
  NC_EndPoint* e = Make({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, *tool);
  // Starts at a value that is no valid index here, so the 0 expected below shows that the call
  // wrote it.
  int32_t i = 5;
  EXPECT_NEAR(NC_EndPoint_MaxNormalTurn(e, &i), kPi / 2, 1e-12);
  EXPECT_EQ(i, 0);
  EXPECT_NEAR(NC_EndPoint_TotalTurn(e), kPi / 2, 1e-12);
  double m[3];
  NC_EndPoint_MeanNormal(e, m);
  EXPECT_LT(Dist(At(m), Unit({1, 1, 0})), 1e-12);
  EXPECT_TRUE(NC_EndPoint_IsHorizontal(e, 1e-9));
  EXPECT_NEAR(NC_EndPoint_LargestGap(e, &i), std::sqrt(2.0) * 0.25, 1e-12);
  NC_EndPoint empty;
  NC_EndPoint_Init(&empty);
  i = 5;
  // An empty fan has no turn to report: the result is the marker 999999 and the index argument
  // keeps its 5.
  EXPECT_EQ(NC_EndPoint_MaxTipTurn(&empty, &i), 999999);
  EXPECT_EQ(i, 5);
  // Index 1 is the last normal, so there is no next one to turn to and the result is 0.
  EXPECT_EQ(NC_EndPoint_NormalTurn(e, 1), 0);
  // m still holds the earlier mean, whose components add up to about 1.41, so a sum of 0 shows
  // that the empty case overwrites it.
  NC_EndPoint_MeanNormal(&empty, m);
  EXPECT_EQ(m[0] + m[1] + m[2], 0);
}

TEST_F(EndPoints, AddingIntoAnEmptyOneCopiesIntoAFilledOneLinks) {
  auto tool = MakeCutter(kCutters[0]);
  NC_EndPoint* a = Make({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, *tool, 1);
  NC_EndPoint* b = Make({0, 0, 2}, {1, 0, 0}, {0, 0, 1}, *tool, 2);
  // The end point that starts empty goes into own_ as well, because adding into it gives it arrays
  // of its own that TearDown must free.
  own_.emplace_back();
  NC_EndPoint* empty = &own_.back();
  NC_EndPoint_Init(empty);
  EXPECT_EQ(NC_EndPoint_AddPoint(empty, a), 1);
  EXPECT_EQ(empty->count, 2);
  EXPECT_NE(empty->tips, a->tips) << "the arrays are copies";
  EXPECT_EQ(std::memcmp(empty->tips, a->tips, 6 * sizeof(double)), 0);
  EXPECT_EQ(empty->id, 1);
  EXPECT_EQ(empty->next, nullptr);
  // Into a filled one: b follows, the range grows to b's.
  EXPECT_EQ(NC_EndPoint_AddPoint(a, b), 1);
  EXPECT_EQ(a->next, b);
  // Both fans have the same normals and cutter, and b stands 2 higher, so the upper limit after
  // linking must be exactly b's.
  EXPECT_EQ(a->zMax, b->zMax);
  EXPECT_EQ(a->box.zmax, b->box.zmax);
  a->next = nullptr;  // b belongs to the fixture
}

// Every way out of the allocating operations gives back what it took.
TEST_F(EndPoints, RefusedBlocksLeaveNothingHeld) {
  auto tool = MakeCutter(kCutters[3]);
  const double p[3] = {0, 0, 0}, na[3] = {1, 0, 0}, nb[3] = {-0.6, 0, 0.8}, axis[3] = {0, -1, 0}, ref[3] = {0, 0, 1};
  const int walked = WalkRefusals([&] {
    auto* chain = static_cast<NC_EndPoint*>(NC_Malloc(sizeof(NC_EndPoint), NC_Tag_EdgeConstructor, NC_CurrentMemTable));
    NC_EndPoint_Init(chain);
    // Frees the chain however the lambda is left, including by a throw from any call below. It is
    // set up after NC_EndPoint_Init, so the chain it frees is already initialised.
    struct Guard {
      NC_EndPoint* c;
      ~Guard() { NC_EndPoint_FreeChain(&c); }
    } guard{chain};
    NC_EndPoint_Setup(chain, p, na, nb, *tool, 3);
    NC_EndPoint_Blend2(chain, axis, ref, 6, *tool);
    NC_EndPoint_Blend_3(chain, 0, 0.001, *tool);
    // Asking for three more than the current count forces insertions whatever the two blends
    // before it added.
    NC_EndPoint_Blend(chain, chain->count + 3, *tool);
    NC_EndPoint_Reparam(chain, *tool, {0, 0.5, 1});
    // The guard does not cover copy. If the assignment throws, the release below is skipped, so
    // the assignment itself must give back whatever it had taken.
    NC_EndPoint copy;
    NC_EndPoint_Init(&copy);
    NC_EndPoint_Assignment(&copy, chain);
    NC_EndPoint_FreePoints(&copy);
  });
  EXPECT_GE(walked, 10);
}

// A refused array leaves the end point's fan as it was.
TEST_F(EndPoints, ARefusedBlendKeepsTheFan) {
  auto tool = MakeCutter(kCutters[0]);
  NC_EndPoint* e = Make({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, *tool);
  const double axis[3] = {0, -1, 0}, ref[3] = {0, 0, 1};
  for (int k = 0; k < 2; ++k) {
    // Refuses the first block, then the second, so the blend is stopped both before it has taken
    // anything and while it holds one block.
    RefusingHeap::left = k;
    EXPECT_THROW(NC_EndPoint_Blend2(e, axis, ref, 5, *tool), std::bad_alloc);
    EXPECT_EQ(e->count, 2);
    ExpectConsistent(e, kCutters[0]);
  }
  RefusingHeap::left = 1;
  EXPECT_THROW(NC_EndPoint_Reparam(e, *tool, {0, 0.5, 1}), std::bad_alloc);
  EXPECT_EQ(e->count, 2);
  ExpectConsistent(e, kCutters[0]);
}

}  // namespace
