/*
 * Checks the readers that cut one curved element into short segments: C3AxisSegFeatReader for
 * curves without tool axes and C5AxisSegFeatReader for those with them. The builders make a curve
 * of each kind, and ReadAll collects the segments after a reset. The segments are then compared
 * with the element itself through point_at and tool_axis_at, using NearestParam to find where on
 * the curve a point belongs. SegmentFeatureForWriter, which fills a vector in one call, and the
 * bounding box of a spiral are tested as well.
 */
#include "pathdata/readers/seg_feat_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "geometry/plane_geom.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spiral.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/tests/element_fixtures.h"
#include "pathdata/tests/stepper_test_support.h"

using namespace steptest;

namespace {

// Converts to the trFeature base before looking at bytes, so the offsets used below count from the
// start of that base and not of CFeature.
const uint8_t* Bytes(const CFeature& f) { return reinterpret_cast<const uint8_t*>(static_cast<const trFeature*>(&f)); }

// Marks the attribute fields (corner class, source reference, attributes, generated flag and
// state) with values no fresh element carries.
void MarkAttributes(CFeature& f) {
  f.u.std_feat.corner = 3;
  const uint8_t ref[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 11, 12, 13, 14, 15, 16, 17};
  std::memcpy(reinterpret_cast<uint8_t*>(static_cast<trFeature*>(&f)) + 96, ref, 16);
  f.u.std_feat.generated = 1;
  f.u.std_feat.state = 2;
}

void ExpectSameAttributes(const CFeature& seg, const CFeature& element) {
  // Compares the 25 bytes 92 to 116 in one go, which include the 16 reference bytes written at 96.
  // A change to the layout of trFeature must be followed here and in MarkAttributes.
  EXPECT_EQ(std::memcmp(Bytes(seg) + 92, Bytes(element) + 92, 117 - 92), 0);
}

// The parameter of the element's point nearest p: a dense scan, then a narrowing search.
double NearestParam(const CFeature& f, const TPt3d& p) {
  // The scan is needed because the distance to a curve can have several minima, while the
  // narrowing search below copes with only one. It picks the right stretch, and on a tie the
  // strict comparison keeps the smaller parameter.
  constexpr int kScan = 600;
  double best = 0, bestD = 1e300;
  for (int i = 0; i <= kScan; ++i) {
    const double d = Dist(f.point_at(double(i) / kScan), p);
    if (d < bestD) {
      bestD = d;
      best = double(i) / kScan;
    }
  }
  // Searches one scan step to each side of the best sample, clamped so that the parameter stays
  // within 0 to 1.
  double lo = std::max(0.0, best - 1.0 / kScan), hi = std::min(1.0, best + 1.0 / kScan);
  for (int k = 0; k < 80; ++k) {
    const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
    // Each round drops the third of the interval next to the farther point. After 80 rounds the
    // width of at most 1/300 has shrunk by (2/3)^80, about 1e-14, far below the tolerances of the
    // tests.
    if (Dist(f.point_at(a), p) < Dist(f.point_at(b), p)) {
      hi = b;
    } else {
      lo = a;
    }
  }
  return 0.5 * (lo + hi);
}

std::vector<CFeature> ReadAll(CLoopReader& r) {
  std::vector<CFeature> out;
  CFeature f;
  // Every read starts at the first segment, and the size limit ends the loop if a reader never
  // finishes.
  for (r.reset(); !r.at_end() && out.size() < 100000; r.next()) out.push_back(r.current(f));
  return out;
}

CFeature ArcIJKFeature() {
  TPt3d tilt{0.3, -0.2, 1};
  tilt.normalize();
  CFeature f;
  f.set_geom(Geom::ArcIJK(Geom::Arc3D(elemfix::TiltedArc()), {0, 0, 1}, tilt));
  return f;
}

CFeature SplineIJKFeature() {
  const Ctrl q[4] = {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 1, 1}, {4, 0, 0, 1}};
  // Each tip control point lies one unit higher in z than its partner in q, and the two middle
  // ones are also shifted by 0.5 in x or y. The line between the two curves therefore tilts along
  // the way instead of keeping one direction.
  const Ctrl tip[4] = {{0, 0, 1, 1}, {1.5, 2, 1, 1}, {3, 2.5, 2, 1}, {4, 0, 1, 1}};
  CFeature c;
  Geom::Spline p, t;
  c.set_cubic(q);
  // EXPECT_TRUE and not ASSERT_TRUE, because the fatal form returns without a value and so works
  // only in void functions.
  EXPECT_TRUE(c.to_spline(p, false));
  c.set_cubic(tip);
  EXPECT_TRUE(c.to_spline(t, false));
  CFeature f;
  f.set_geom(Geom::SplineIJK(p, t));
  return f;
}

CFeature SpiralIJKFeature() {
  CFeature f;
  TPt3d tilt{0.2, 0.4, 1};
  tilt.normalize();
  f.set_geom(Geom::SpiralIJK(elemfix::RisingSpiral(), {0, 0, 1}, tilt));
  return f;
}

TEST(SegFeatReader, ArcInOneStepIsOneLineWithTheArcsAttributes) {
  CFeature arc = elemfix::FromGeom(Geom::Arc3D(elemfix::TiltedArc()));
  ASSERT_EQ(int32_t(arc.type), kFeatArc3D);
  MarkAttributes(arc);
  FeatStepper::SegParams s;
  // Lets a single step cover the whole element, so the arc comes out as one chord from its start
  // to its end.
  s.max_frac = 1;
  C3AxisSegFeatReader r(arc, s);
  const auto segs = ReadAll(r);
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(int32_t(segs[0].type), kFeatLine);
  ExpectPt(segs[0].start(), arc.point_at(0), 1e-12);
  ExpectPt(segs[0].end(), arc.point_at(1), 1e-12);
  ExpectSameAttributes(segs[0], arc);
}

TEST(SegFeatReader, ThreadsAreCutIntoThreads) {
  const CFeature thread = CircleFeature(Circle({0, 0, 0}, 3, 0, 270, 1, 0, -2), kFeatArcThread);
  FeatStepper::SegParams s;
  s.tol = 0.01;
  C3AxisSegFeatReader r(thread, s);
  const auto segs = ReadAll(r);
  ASSERT_GT(segs.size(), 4u);
  // Segments of a threading arc must stay threading moves; plain lines would lose that.
  for (const CFeature& g : segs) EXPECT_EQ(int32_t(g.type), kFeatThread);
  ExpectPt(segs.back().end(), thread.end(), 1e-9);
}

TEST(SegFeatReader, CurrentRepeatsAndTheEndHolds) {
  CFeature spline = elemfix::SplineFeature();
  FeatStepper::SegParams s;
  s.tol = 0.01;
  C3AxisSegFeatReader r(spline, s);
  ASSERT_FALSE(r.at_end());
  CFeature a, b;
  // Reading twice without next() in between must give the same segment, exactly, hence the
  // tolerance of 0.
  r.current(a);
  r.current(b);
  ExpectPt(a.start(), b.start(), 0);
  ExpectPt(a.end(), b.end(), 0);
  r.next();
  r.current(b);
  ExpectPt(b.start(), a.end(), 0);
  while (!r.at_end()) r.next();
  // One step beyond the end must leave the reader at its end and not wrap round to the first
  // segment.
  r.next();
  EXPECT_TRUE(r.at_end());
  EXPECT_EQ(r.index(), 0);
  EXPECT_FALSE(r.random());
  // Restarting gives the first segment again.
  r.reset();
  EXPECT_FALSE(r.at_end());
  r.current(b);
  ExpectPt(b.start(), a.start(), 0);
  ExpectPt(b.end(), a.end(), 0);
}

TEST(SegFeatReader, CloneAdvancesOnItsOwn) {
  const CFeature arc = ArcIJKFeature();
  FeatStepper::SegParams s;
  s.tol = 0.01;
  C5AxisSegFeatReader r(arc, s);
  r.next();
  std::unique_ptr<CLoopReader> c(r.clone());
  CFeature a, b;
  r.current(a);
  c->current(b);
  ExpectPt(a.start(), b.start(), 0);
  // Moves only the clone, by two segments, so that a position shared with the original would show
  // up in the next check.
  c->next();
  c->next();
  r.current(b);
  ExpectPt(b.start(), a.start(), 0);  // the original did not move
  c->current(b);
  EXPECT_GT(Dist(b.start(), a.start()), 1e-6);
  // Assignment copies the position too.
  C5AxisSegFeatReader d(arc, s);
  // d starts on the first segment while r stands on the second, so equal starts show that the
  // position was taken over.
  d = r;
  d.current(b);
  ExpectPt(b.start(), a.start(), 0);
}

// Every segment starts and ends on its element (with the element's tool axes there for the
// five-axis reader), the first at its start, the last at its end, each where the one before ended.
TEST(SegFeatReader, SegmentsLieOnTheElementAndJoin) {
  const struct {
    const char* name;
    CFeature f;
    bool fiveAxis;
  } cases[] = {
      {"spline", elemfix::SplineFeature(), false},
      {"3-D arc", elemfix::FromGeom(Geom::Arc3D(elemfix::TiltedArc())), false},
      {"spiral", elemfix::FromGeom(Geom::Spiral(elemfix::RisingSpiral())), false},
      {"arc XYZIJK", ArcIJKFeature(), true},
      {"spline XYZIJK", SplineIJKFeature(), true},
      {"spiral XYZIJK", SpiralIJKFeature(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FeatStepper::SegParams s;
    s.tol = 0.02;
    std::unique_ptr<C3AxisSegFeatReader> r;
    // Both kinds are held through the three-axis base class, so the same loop below reads either
    // of them.
    if (c.fiveAxis) {
      r = std::make_unique<C5AxisSegFeatReader>(c.f, s);
    } else {
      r = std::make_unique<C3AxisSegFeatReader>(c.f, s);
    }
    const auto segs = ReadAll(*r);
    ASSERT_GT(segs.size(), 3u);
    ExpectPt(segs.front().start(), c.f.point_at(0), 1e-9);
    ExpectPt(segs.back().end(), c.f.point_at(1), 1e-9);
    // Carries the largest parameter so far through all the segments: points must advance along the
    // curve, with 1e-9 allowed for rounding in the search.
    double last = 0;
    for (size_t i = 0; i < segs.size(); ++i) {
      const CFeature& g = segs[i];
      EXPECT_EQ(int32_t(g.type), c.fiveAxis ? kFeatLineIJK : kFeatLine);
      if (i > 0) ExpectPt(g.start(), segs[i - 1].end(), 0);
      for (const TPt3d& p : {g.start(), g.end()}) {
        const double u = NearestParam(c.f, p);
        EXPECT_LT(Dist(c.f.point_at(u), p), 1e-6);
        EXPECT_GE(u, last - 1e-9);
        last = u;
      }
      if (c.fiveAxis) {
        ExpectPt(g.start_ijk(), c.f.tool_axis_at(NearestParam(c.f, g.start())), 1e-5);
        ExpectPt(g.end_ijk(), c.f.tool_axis_at(NearestParam(c.f, g.end())), 1e-5);
      }
      // The chord stays within the tolerance of the element at its middle.
      const TPt3d mid = (g.start() + g.end()) * 0.5;
      // Measured to the nearest point of the curve, as the middle of a chord need not match the
      // middle parameter. The factor 1.01 leaves one percent for the step estimate.
      EXPECT_LT(Dist(c.f.point_at(NearestParam(c.f, mid)), mid), s.tol * 1.01);
    }
  }
}

TEST(SegFeatReader, WriterSegmentsByKind) {
  std::vector<CFeature> out;
  const struct {
    CFeature f;
    int32_t segType;
  } cases[] = {
      {elemfix::SplineFeature(), kFeatLine},
      {elemfix::FromGeom(Geom::Arc3D(elemfix::TiltedArc())), kFeatLine},
      {elemfix::FromGeom(Geom::Spiral(elemfix::RisingSpiral())), kFeatLine},
      {ArcIJKFeature(), kFeatLineIJK},
      {SplineIJKFeature(), kFeatLineIJK},
      {SpiralIJKFeature(), kFeatLineIJK},
  };
  for (const auto& c : cases) {
    // The same vector serves all cases without being cleared, so each call has to replace what the
    // last one left. A refused element must leave it empty.
    ASSERT_TRUE(SegmentFeatureForWriter(c.f, 0.01, out)) << c.f.type;
    ASSERT_GT(out.size(), 1u);
    for (const CFeature& g : out) EXPECT_EQ(int32_t(g.type), c.segType);
    ExpectPt(out.back().end(), c.f.point_at(1), 1e-9);
  }
  // Kinds the writer keeps whole, and an element whose curve cannot be read.
  EXPECT_FALSE(SegmentFeatureForWriter(LineFeature({0, 0, 0}, {1, 0, 0}), 0.01, out));
  EXPECT_TRUE(out.empty());
  CFeature broken;
  broken.set_type(kFeatSpline);
  const uint8_t junk[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Gives the spline 16 bytes of data that do not form a curve, so the call must fail instead of
  // returning segments.
  broken.alloc_custom(16, junk);
  EXPECT_FALSE(SegmentFeatureForWriter(broken, 0.01, out));
  EXPECT_TRUE(out.empty());
}

TEST(SegFeatReader, SpiralBoxCoversItsSegments) {
  const Geom::Spiral sp(elemfix::RisingSpiral());
  CBox3d box;
  sp.bbox(box);
  for (int i = 0; i <= 200; ++i) {
    const TPt3d p = sp.eval(i / 200.0);
    // This loop catches a box that is too small; the one further down catches a box that is too
    // wide in x.
    const double slack = 20 * xAccuracy + 1e-9;
    EXPECT_GE(p.x, box.min.x - slack);
    EXPECT_LE(p.x, box.max.x + slack);
    EXPECT_GE(p.y, box.min.y - slack);
    EXPECT_LE(p.y, box.max.y + slack);
    EXPECT_GE(p.z, box.min.z - slack);
    EXPECT_LE(p.z, box.max.z + slack);
  }
  // The box is that of the segments: its extremes are reached by points of the curve.
  const Geom::Spiral d(elemfix::RisingSpiral());
  double maxX = -1e9;
  // Samples 20001 points, dense enough for the largest x found to stand for the true extreme of
  // the curve.
  for (int i = 0; i <= 20000; ++i) maxX = std::max(maxX, d.eval(i / 20000.0).x);
  EXPECT_NEAR(box.max.x, maxX, 20 * xAccuracy + 1e-6);
}

}  // namespace
