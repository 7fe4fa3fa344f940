// The sweep's path tools: flattening with tagged chords, the merging writer, joins, cleaning,
// refitting chords into arcs and rotating a closed outline to an extreme.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/scratch_path.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/formtool/form_tool_sweep.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The default reference (0, 1) is the one flattening gives straight elements, so a test passes
// another only where the origin matters.
CFeature Seg(TPt3d a, TPt3d b, GeoRef ref = {0, 1}) {
  CFeature f = lathetest::L(a, b);
  f.u.std_feat.ref = ref;
  return f;
}

// Angles are in degrees and their order sets the sense: 0 to 90 gets direction 1, 90 to 60 gets
// direction 0. From 0 to 360 the ends coincide, so the angles must not be reduced to one turn
// first.
CFeature ArcF(TPt3d c, double r, double a0, double a1) {
  const double k = kPi / 180;
  CFeature f = Seg({c.x + r * std::cos(a0 * k), c.y + r * std::sin(a0 * k), 0},
                   {c.x + r * std::cos(a1 * k), c.y + r * std::sin(a1 * k), 0});
  f.set_type(kFeatCircle);
  f.set_start({c.x + r * std::cos(a0 * k), c.y + r * std::sin(a0 * k), 0});
  f.trFeature::set_end({c.x + r * std::cos(a1 * k), c.y + r * std::sin(a1 * k), 0});
  FeatCircle& a = f.u.std_feat.feat_type.acircle;
  a.radius = r;
  a.centre[0] = c.x;
  a.centre[1] = c.y;
  a.centre[2] = 0;
  a.direction = a1 > a0 ? 1 : 0;
  return f;
}

// Elements that get() refuses are left out, so the size can be smaller than count() and the tests'
// size checks also notice unreadable elements.
std::vector<CFeature> Read(CPath& p) {
  std::vector<CFeature> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f)) out.push_back(f);
  return out;
}

void Put(CPath& p, const std::vector<CFeature>& fs) {
  p.clear();
  for (const CFeature& f : fs) p.append(f);
}

// Ends of every element, "x,y>x,y", to 4 places.
std::vector<std::string> Ends(CPath& p) {
  std::vector<std::string> out;
  char b[96];
  for (const CFeature& f : Read(p)) {
    // Adding 0.0 turns a negative zero into a plain one; otherwise "-0.0000" would fail the string
    // comparison with "0.0000".
    std::snprintf(b, sizeof b, "%.4f,%.4f>%.4f,%.4f", f.start().x + 0.0, f.start().y + 0.0, f.end().x + 0.0,
                  f.end().y + 0.0);
    out.push_back(b);
  }
  return out;
}

class FormOutline : public lathetest::LatheRgnTest {
 protected:
  // The unit setting outlives a test, so it is saved before inches are set and put back in
  // TearDown before the base class cleans up.
  void SetUp() override {
    LatheRgnTest::SetUp();
    wasInch_ = PartUnitsInches();
    SetPartUnits(true);
  }
  void TearDown() override {
    SetPartUnits(wasInch_);
    LatheRgnTest::TearDown();
  }
  // A context whose own tolerance is tol (half of what is handed in).
  FormToolSweep Context(double tol) { return FormToolSweep(dummyShape_.p, dummyTool_.p, false, 0, 0, 2 * tol, false); }
  bool wasInch_ = true;
  ScratchPath dummyShape_, dummyTool_;
};

TEST_F(FormOutline, ArcsBecomeTaggedChordsWithHalfStepsAtTheEnds) {
  // A quarter circle whose tolerance step fits it five times: six chords.
  const double r = 1, step = kPi / 2 / 5 * 1.01;
  // The tolerance is the depth of a chord spanning step. That step is 1% over 18 degrees, so 90 /
  // 18.18 = 4.95 rounds up to five without resting on a rounding error at exactly five.
  const double tol = r * (1 - std::cos(step / 2));
  FormToolSweep ctx = Context(tol);
  ASSERT_NEAR(ctx.tolerance(), tol, 1e-15);
  ScratchPath p;
  Put(p.p, {Seg({2, 0, 0}, {1, 0, 0}, {7, 1}), ArcF({0, 0, 0}, r, 0, 90), ArcF({0, 0, 0}, r, 90, 60),
            Seg({0.5, 0.866, 0}, {0, 3, 0}, {9, 5})});
  ctx.TagAndFlatten(p.p, 0);
  const std::vector<CFeature> f = Read(p.p);
  // Half a step at each end makes one chord more than there are steps. For the second arc 30 /
  // 18.18 = 1.65 gives two steps of 15 degrees, cut as 7.5, 15 and 7.5.
  ASSERT_EQ(f.size(), 1u + 6u + 3u + 1u);  // 30 degrees: two steps, three chords
  EXPECT_EQ(f[0].u.std_feat.ref, (GeoRef{0, 1}));  // straight: (0, 1) whatever it carried
  EXPECT_EQ(f.back().u.std_feat.ref, (GeoRef{0, 1}));
  for (size_t k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(int32_t(f[k].type), kFeatLine);
    EXPECT_EQ(f[k].u.std_feat.ref, (GeoRef{5000, 2}));
    EXPECT_NEAR(std::hypot(f[k].end().x, f[k].end().y), r, 1e-12);  // every corner on the arc
  }
  // The end chords span half a step.
  EXPECT_NEAR(std::atan2(f[1].end().y, f[1].end().x), kPi / 2 / 5 / 2, 1e-12);
  // With steps of 18 degrees the first corner lies at 9 degrees and the second at 27.
  EXPECT_NEAR(std::atan2(f[2].end().y, f[2].end().x), 3 * kPi / 2 / 5 / 2, 1e-12);
  // The second arc gets the next number. Chords this wide leave the angle tolerance at a degree;
  // the chords of a large arc lower it to their smallest angle.
  EXPECT_EQ(f[7].u.std_feat.ref, (GeoRef{5001, 2}));
  EXPECT_EQ(ctx.angle_tolerance(), kPi / 180);
  FormToolSweep fine = Context(0.0005);
  ScratchPath big;
  Put(big.p, {ArcF({0, 0, 0}, 10, 0, 40)});
  fine.TagAndFlatten(big.p, 0);
  const double wide = 2 * std::acos(1 - 0.0005 / 10);
  // Here wide is about 0.02 rad and the arc 0.698 rad, so n is 35 and 36 chords come out. The half
  // step at the ends, about 0.00997 rad, is below a degree (0.01745) and becomes the angle
  // tolerance.
  const double n = std::ceil(40 * kPi / 180 / wide);
  EXPECT_EQ(Read(big.p).size(), size_t(n) + 1);
  EXPECT_NEAR(fine.angle_tolerance(), 40 * kPi / 180 / n / 2, 1e-12);
  // The tool counter is separate.
  ScratchPath t;
  Put(t.p, {ArcF({0, 0, 0}, 0.5, 0, 360)});
  ctx.TagAndFlatten(t.p, 1);
  // The same context has already numbered two shape arcs, yet the tool's first arc gets 40001.
  EXPECT_EQ(Read(t.p).front().u.std_feat.ref, (GeoRef{40001, 2}));
}

TEST_F(FormOutline, TheWriterMergesStraightRunsOfOneOriginOnly) {
  struct Case {
    GeoRef second;
    // Both halves of the reference count: (0, 2) differs from (0, 1) in the second number alone
    // and still keeps the segments apart.
    size_t want;
  } cases[] = {{{0, 1}, 1}, {{5000, 2}, 2}, {{0, 2}, 2}};
  for (const Case& c : cases) {
    ScratchPath p;
    {
      // The inner block ends the writer's life before the path is read back.
      CFormToolPathBuffer b(&p.p, 5e-5);
      b.add(Seg({0, 0, 0}, {1, 0, 0}));
      b.add(Seg({1, 0, 0}, {2, 0, 0}, c.second));
    }
    EXPECT_EQ(Read(p.p).size(), c.want);
  }
}

TEST_F(FormOutline, JoinsAreClassified) {
  FormToolSweep ctx = Context(0.001);
  struct Case {
    const char* name;
    CFeature b;
    // The slight turn strays only 0.0001 at its end, well within the 0.001 tolerance, but must
    // still count as a corner (0) and not as running on (1).
    int want;
  } cases[] = {
      {"corner", Seg({1, 0, 0}, {1, 1, 0}), 0},
      {"runs on", Seg({1, 0, 0}, {3, 0, 0}), 1},
      {"doubles back", Seg({1, 0, 0}, {0.5, 0, 0}), 2},
      {"gap", Seg({1.01, 0, 0}, {2, 0, 0}), 3},
      {"slight turn", Seg({1, 0, 0}, {2, 1e-4, 0}), 0},
  };
  const CFeature a = Seg({0, 0, 0}, {1, 0, 0});
  for (const Case& c : cases) EXPECT_EQ(ctx.ClassifyJoin(a, c.b), c.want) << c.name;
}

TEST_F(FormOutline, CleaningMergesCutsSpikesAndClosesGaps) {
  FormToolSweep ctx = Context(0.001);
  struct Case {
    const char* name;
    std::vector<CFeature> in;
    // In the exact spike both vertical segments vanish and their neighbours, both (5000, 2), merge
    // into one line. The partial spike climbs to y = 1 and returns to 0.4, so only 0 to 0.4
    // remains, although the two references differ. The gap of 0.0005 is within the tolerance of
    // 0.001; the one of 0.5 is bridged, and the bridge and the collinear segment after it come out
    // as one line.
    std::vector<std::string> want;
  } cases[] = {
      {"a single segment stays", {Seg({0, 0, 0}, {1, 0, 0})}, {"0.0000,0.0000>1.0000,0.0000"}},
      {"collinear with equal references merge",
       {Seg({0, 0, 0}, {1, 0, 0}), Seg({1, 0, 0}, {2, 0, 0}), Seg({2, 0, 0}, {2, 1, 0})},
       {"0.0000,0.0000>2.0000,0.0000", "2.0000,0.0000>2.0000,1.0000"}},
      {"a spike doubling back exactly goes with its partner",
       {Seg({0, 0, 0}, {1, 0, 0}, {5000, 2}), Seg({1, 0, 0}, {1, 1, 0}), Seg({1, 1, 0}, {1, 0, 0}),
        Seg({1, 0, 0}, {2, 0, 0}, {5000, 2})},
       {"0.0000,0.0000>2.0000,0.0000"}},
      {"a partial spike is cut back",
       {Seg({0, 0, 0}, {1, 0, 0}), Seg({1, 0, 0}, {1, 1, 0}, {5000, 2}), Seg({1, 1, 0}, {1, 0.4, 0}, {5001, 2}),
        Seg({1, 0.4, 0}, {2, 0.4, 0}, {5000, 2})},
       {"0.0000,0.0000>1.0000,0.0000", "1.0000,0.0000>1.0000,0.4000", "1.0000,0.4000>2.0000,0.4000"}},
      {"a small gap is closed by moving the start",
       {Seg({0, 0, 0}, {1, 0, 0}), Seg({1.0005, 0, 0}, {1, 1, 0})},
       {"0.0000,0.0000>1.0000,0.0000", "1.0000,0.0000>1.0000,1.0000"}},
      {"a wider gap is bridged",
       {Seg({0, 0, 0}, {1, 0, 0}), Seg({1, 0.5, 0}, {1, 1, 0})},
       {"0.0000,0.0000>1.0000,0.0000", "1.0000,0.0000>1.0000,1.0000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchPath p;
    Put(p.p, c.in);
    ctx.CleanOutline(p.p);
    EXPECT_EQ(Ends(p.p), c.want);
  }
}

TEST_F(FormOutline, ChordsOfOneArcAreFittedBackIntoIt) {
  struct Case {
    const char* name;
    double r, a0, a1;
    bool refit;
  } cases[] = {
      {"counter-clockwise", 0.75, 10, 130, true},
      {"clockwise", 0.4, 200, 20, true},
      {"a radius below 0.001 stays chords", 0.0008, 0, 180, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A tolerance of 0.001 would exceed the radius 0.0008; 0.00002 still yields the three or more
    // chords asserted below.
    FormToolSweep ctx = Context(c.r < 0.01 ? 0.00002 : 0.001);
    ScratchPath p;
    Put(p.p, {Seg({-1, -1, 0}, {1 + c.r * std::cos(c.a0 * kPi / 180), 2 + c.r * std::sin(c.a0 * kPi / 180), 0}),
              ArcF({1, 2, 0}, c.r, c.a0, c.a1)});
    ctx.TagAndFlatten(p.p, 0);
    // The leading straight segment, which ends where the arc starts, is not a chord.
    const size_t chords = Read(p.p).size() - 1;
    ASSERT_GE(chords, 3u);
    ctx.RefitArcs(p.p);
    const std::vector<CFeature> f = Read(p.p);
    EXPECT_EQ(int32_t(f[0].type), kFeatLine);  // straight elements as they come
    if (!c.refit) {
      EXPECT_EQ(f.size(), chords + 1);
      continue;
    }
    ASSERT_EQ(f.size(), 2u);
    ASSERT_EQ(int32_t(f[1].type), kFeatCircle);
    const TPt3d centre = FeatureCentre(f[1]);
    EXPECT_NEAR(centre.x, 1, 2 * ctx.tolerance());
    EXPECT_NEAR(centre.y, 2, 2 * ctx.tolerance());
    EXPECT_NEAR(f[1].u.std_feat.feat_type.acircle.radius, c.r, 2 * ctx.tolerance());
    EXPECT_EQ(int32_t(f[1].u.std_feat.feat_type.acircle.direction), c.a1 > c.a0 ? 1 : 0);
    // Centre and radius are fitted and may be off by twice the tolerance, but the end point must
    // be the last chord's own end.
    EXPECT_NEAR(f[1].end().x, 1 + c.r * std::cos(c.a1 * kPi / 180), 1e-12);
  }
}

TEST_F(FormOutline, AClosedPathStartsAtItsExtreme) {
  // A quadrilateral whose sides' midpoints are extreme one at a time.
  const std::vector<CFeature> loop = {Seg({0, -2, 0}, {3, 0, 0}), Seg({3, 0, 0}, {1, 2, 0}),
                                      Seg({1, 2, 0}, {-1, 0.5, 0}), Seg({-1, 0.5, 0}, {0, -2, 0})};
  struct Case {
    int kind;
    // Midpoints decide, not corners. In loop order they are (1.5, -1), (2, 1), (0, 1.25) and
    // (-0.5, -0.75), so kind 0 (largest x) picks the second side, which starts at (3, 0). Kinds 1,
    // 2 and 3 take the smallest x, largest y and smallest y.
    TPt3d first;
  } cases[] = {{0, {3, 0, 0}}, {1, {-1, 0.5, 0}}, {2, {1, 2, 0}}, {3, {0, -2, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ScratchPath p;
    Put(p.p, loop);
    ASSERT_TRUE(RotateToExtreme(p.p, c.kind));
    const std::vector<CFeature> f = Read(p.p);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].start(), c.first);
    // Rotation must keep the cyclic order, including across the old seam between last and first
    // element.
    for (size_t k = 1; k < 4; ++k) EXPECT_EQ(f[k].start(), f[k - 1].end());
  }
  ScratchPath empty;
  EXPECT_FALSE(RotateToExtreme(empty.p, 0));
}

}  // namespace
