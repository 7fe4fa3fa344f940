#include "pathdata/elements/feature_geom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "services/log.h"

#include "pathdata/elements/feature.h"
#include "pathdata/tests/element_fixtures.h"
#include "pathdata/tests/stepper_test_support.h"

using namespace elemfix;
using namespace steptest;

namespace {



TEST(FeatureGeom, SetGeomKindsAndAttributesKept) {
  CFeature f;
  f.set_type(kFeatLine);
  f.u.std_feat.attr = 0x1234;
  f.u.std_feat.attr_kind = 11;
  f.u.std_feat.state = kFeatInverted;
  f.set_geom(Geom::Rapid({1, 2, 3}, {4, 5, 6}));
  EXPECT_EQ(int32_t{f.type}, kFeatRapid);
  EXPECT_EQ(f.end(), (TPt3d{4, 5, 6}));
  EXPECT_EQ(int32_t{f.u.std_feat.attr}, 0x1234);
  EXPECT_EQ(int32_t{f.u.std_feat.state}, kFeatInverted);

  TPt3d a0{0, 0.6, 0.8}, a1{1, 0, 0};
  f.set_geom(Geom::RapidIJK({0, 0, 0}, {1, 0, 0}, a0, a1));
  EXPECT_EQ(int32_t{f.type}, kFeatRapidIJK);
  ExpectPt(UnpackUnitVec(f.u.std_feat.feat_type.anormline.start_axis), a0, 1e-15);
  ExpectPt(UnpackUnitVec(f.u.std_feat.feat_type.anormline.end_axis), a1, 1e-15);

  const Geom::Arc3D arc(TiltedArc());
  f.set_geom(arc);
  EXPECT_EQ(int32_t{f.type}, kFeatArc3D);
  EXPECT_EQ(f.custom_length(), 88);
  EXPECT_EQ(f.start(), arc.sp());
  Geom::Arc3D back;
  ASSERT_TRUE(f.get_arc(back));
  for (double t : {0.0, 0.3, 1.0}) ExpectPt(back.eval(t), arc.eval(t), 1e-12);

  const Geom::Spiral sp(RisingSpiral());
  f.set_geom(sp);
  EXPECT_EQ(int32_t{f.type}, kFeatSpiral);
  EXPECT_EQ(f.custom_length(), 128);
  Geom::Spiral sback;
  ASSERT_TRUE(f.get_spiral(sback));
  ExpectPt(sback.eval(0.4), sp.eval(0.4), 1e-12);
  EXPECT_FALSE(f.get_arc(back));

  f.set_geom(Geom::Spline{});
  EXPECT_EQ(int32_t{f.type}, kFeatNothing);
  EXPECT_FALSE(f.has_custom());
  EXPECT_EQ(int32_t{f.u.std_feat.attr}, 0x1234);
}

TEST(FeatureGeom, SplineBlockSizeAndRoundTrip) {
  CFeature c;
  c.set_type(kFeatCubic);
  c.set_end({3, 0, 0});
  c.u.std_feat.feat_type.acubic.d1[1] = 2;
  Geom::Spline s;
  ASSERT_TRUE(c.to_spline(s, false));
  EXPECT_EQ(s.degree(), 3);
  EXPECT_EQ(s.k_count(), 2);
  ASSERT_EQ(s.c_count(), 4);
  ExpectPt(TPt3d{s.ctrl(1).x, s.ctrl(1).y, s.ctrl(1).z}, {0, 2, 0});
  CFeature f;
  f.set_geom(s);
  EXPECT_EQ(int32_t{f.type}, kFeatSpline);
  EXPECT_EQ(f.custom_length(), 2 * 16 + 4 * 32 + 62);
  Geom::Spline back;
  ASSERT_TRUE(f.get_spline(back));
  ASSERT_EQ(back.c_count(), 4);
  for (double t : {0.0, 0.5, 1.0}) ExpectPt(back.eval(t), s.eval(t), 0);
  // A damaged block is refused.
  f.alloc_custom(40, nullptr);
  EXPECT_FALSE(f.get_spline(back));
  EXPECT_FALSE(f.to_spline(back, false));
}

// A stored helix element: of radius 1e6 and 10,000 turns its box is its cylinder's, at once;
// with a sweep beyond what the record can mean (1e300 degrees) the element is damaged: no arc,
// no spline form and no box, instead of turns without end.
TEST(FeatureGeom, StoredHelixSweepsAreBoundedOrRefused) {
  Geom::Arc3D_POD pod;
  pod.cp = {0, 0, 1};
  pod.rvec = {1e6, 0, 0};
  pod.angle = Geom::Arc::kMaxSweep;
  pod.dstep = 2;
  CFeature f;
  f.set_geom(Geom::Arc3D(pod));
  ASSERT_EQ(int32_t{f.type}, kFeatArc3D);
  CBox3d box;
  ASSERT_TRUE(f.bbox_3d(box));
  ExpectPt(box.min, {-1e6, -1e6, 1}, 1e-6);
  ExpectPt(box.max, {1e6, 1e6, 3}, 1e-6);

  pod.angle = 1e300;
  uint8_t block[Geom::kArc3DBlockSize];
  Geom::EncodeArc3DBlock(pod, block);
  f.alloc_custom(int32_t(sizeof block), block);
  Geom::Arc3D a;
  EXPECT_FALSE(f.get_arc(a));
  Geom::Spline s;
  EXPECT_FALSE(f.to_spline(s, false));
  EXPECT_FALSE(f.bbox_3d(box));
}

TEST(FeatureGeom, ArcConversionsOfCircleRecords) {
  const trCircleGeo g = Circle({1, 1, 0}, 2, 10, 100, 0);  // clockwise: a 270-degree sweep
  const CFeature f = CircleFeature(g);
  Geom::Arc3D a;
  ASSERT_TRUE(f.get_arc(a));
  const Geom::Arc2D a2(g);
  for (double t : {0.0, 0.25, 0.7, 1.0}) ExpectPt(a.eval(t), a2.eval(t), 1e-12);
  trCircleGeo back;
  ArcToCircleGeo(a, back);
  EXPECT_EQ(back.direction, 0);
  ExpectPt(back.centre, g.centre, 1e-12);
  Geom::Arc3D_POD down;
  down.axis = {0, 0, -1};
  down.angle = 90;
  EXPECT_EQ(ArcToCircleGeo(Geom::Arc3D(down), back).direction, 0);
  down.axis = {0, 0, 1};
  EXPECT_EQ(ArcToCircleGeo(Geom::Arc3D(down), back).direction, 1);
}

TEST(FeatureGeom, SplineFormsFollowTheirCurves) {
  // Lines: degree 1 with their two points.
  Geom::Spline s;
  ASSERT_TRUE(LineFeature({1, 2, 3}, {4, 5, 6}, kFeatThread).to_spline(s, false));
  EXPECT_EQ(s.degree(), 1);
  EXPECT_EQ(s.c_count(), 2);
  EXPECT_EQ(s.ep(), (TPt3d{4, 5, 6}));
  // Arcs: exact ends, near the arc in between (finer with the fine switch).
  CFeature arc;
  const Geom::Arc3D a(TiltedArc());
  arc.set_geom(a);
  for (bool fine : {false, true}) {
    ASSERT_TRUE(arc.to_spline(s, fine));
    EXPECT_EQ(s.sp(), a.sp());
    EXPECT_EQ(s.ep(), a.ep());
    double worst = 0;
    for (int i = 0; i <= 200; ++i) {
      const double t = i / 200.0;
      const TPt3d p = s.eval(t);
      worst = std::max(worst, Dist(p, a.eval(a.param(p))));
    }
    EXPECT_LT(worst, fine ? 3e-4 : 2e-3) << fine;
  }
  // Spirals.
  CFeature sp;
  const Geom::Spiral spiral(RisingSpiral());
  sp.set_geom(spiral);
  // Without the keep-parameters switch the spline has parameters of its own: every point of it
  // lies near the spiral. With the switch it also keeps the spiral's parameters.
  std::vector<TPt3d> dense;
  for (int i = 0; i <= 20000; ++i) dense.push_back(spiral.eval(i / 20000.0));
  for (bool keep : {false, true}) {
    ASSERT_TRUE(sp.to_spline(s, keep));
    double worst = 0;
    for (int i = 0; i <= 400; ++i) {
      const TPt3d p = s.eval(i / 400.0);
      double nearest = 1e300;
      for (const TPt3d& q : dense) nearest = std::min(nearest, Dist(p, q));
      worst = std::max(worst, nearest);
      if (keep) EXPECT_LT(Dist(p, spiral.eval(i / 400.0)), 2e-3) << i;
    }
    EXPECT_LT(worst, 2e-3) << keep;
    ExpectPt(s.sp(), spiral.sp(), 1e-12);
    ExpectPt(s.ep(), spiral.ep(), 1e-12);
  }
  // Kinds without a curve.
  CFeature abc;
  abc.set_type(kFeatLineABC);
  EXPECT_FALSE(abc.to_spline(s, false));
  EXPECT_EQ(s.k_count(), 0);
}

TEST(FeatureGeom, MakeGeomAndDerivativeGeometry) {
  auto g = LineFeature({0, 0, 0}, {1, 0, 0}, kFeatThread).make_geom();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->type(), Geom::GeomBase::kLine);
  CFeature cubic;
  cubic.set_type(kFeatCubic);
  EXPECT_FALSE(cubic.make_geom());
  CFeature abc;
  abc.set_type(kFeatLineABC);
  EXPECT_FALSE(abc.make_geom());
  // A spiral has no analytic derivatives: its spline form stands in.
  CFeature sp;
  sp.set_geom(Geom::Spiral(RisingSpiral()));
  auto d = GetDerivGeom(sp);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->type(), Geom::GeomBase::kSpline);
  EXPECT_EQ(GetDerivGeom(CircleFeature(Circle({0, 0, 0}, 1, 0, 90, 1)))->type(), Geom::GeomBase::kArc2D);
  // A curve reference resolves to nothing while the stored curves cannot be read.
  CFeature ref;
  ref.set_type(kFeatCurveSpan);
  EXPECT_EQ(int32_t{ref.resolve_curve_ref(1).type}, kFeatNothing);
}

// A circle element leaving its plane travels as a spline: the record keeps its attributes and
// source, the spline runs over the same arc, and a later transform moves the whole curve.
TEST(FeatureGeom, ElementsTurnIntoSplinesInPlace) {
  CFeature arc;
  arc.set_type(kFeatCircle);
  arc.init_attributes();
  arc.set_type(kFeatCircle);
  const trCircleGeo g{{3, 0, 1}, {0, 3, 1}, 3, {0, 0, 1}, 1};  // quarter, counter-clockwise
  arc.set_start(g.start);
  arc.set_end(g.end);
  FeatCircle& c = arc.u.std_feat.feat_type.acircle;
  c.radius = g.radius;
  c.centre[0] = 0;
  c.centre[1] = 0;
  c.centre[2] = 1;
  c.direction = 1;
  arc.u.std_feat.ref = GeoRef{7, 2};
  arc.u.std_feat.corner = kCornerTangent;
  ASSERT_TRUE(arc.set_nibble(0, 1, true));

  CFeature s = arc;
  ASSERT_TRUE(s.to_spline_in_place());
  EXPECT_EQ(int32_t{s.type}, kFeatSpline);
  EXPECT_EQ(s.start(), g.start);
  EXPECT_EQ(s.end(), g.end);
  EXPECT_EQ(+s.u.std_feat.ref.slot, 7);
  EXPECT_EQ(int32_t{s.u.std_feat.corner}, kCornerTangent);
  EXPECT_EQ(s.nibble(0), 1);
  Geom::Spline spline;
  ASSERT_TRUE(s.get_spline(spline));
  for (int i = 0; i <= 20; ++i) {
    const TPt3d p = spline.eval(i / 20.0);
    EXPECT_NEAR(std::hypot(p.x, p.y), 3, 2e-3) << i;
    EXPECT_GE(p.x, -1e-9);
    EXPECT_GE(p.y, -1e-9);
    EXPECT_NEAR(p.z, 1, 1e-12);
  }
  // Already a spline: nothing changes.
  const int32_t len = s.custom_length();
  EXPECT_TRUE(s.to_spline_in_place());
  EXPECT_EQ(s.custom_length(), len);

  // Kinds without a spline form stay as they were.
  CFeature point;
  point.set_type(kFeatPoint);
  point.set_start({1, 2, 3});
  CFeature ctool;
  MakeCToolFeature(FeedPctCT, TPt3d{50, 0, 0}, ctool);
  for (CFeature* f : {&point, &ctool}) {
    const int32_t before = f->type;
    EXPECT_FALSE(f->to_spline_in_place());
    EXPECT_EQ(int32_t{f->type}, before);
  }

  // Turned a quarter about the x axis, the spline stands in the XZ plane.
  trMatrix turn;
  RotationMatrix(turn, TPt3d{1, 0, 0}, 1, 0);
  s.transform(turn);
  ASSERT_TRUE(s.get_spline(spline));
  ExpectPt(s.start(), {3, -1, 0}, 1e-12);
  ExpectPt(s.end(), {0, -1, 3}, 1e-12);
  ExpectPt(spline.sp(), s.start(), 1e-12);
  ExpectPt(spline.ep(), s.end(), 1e-12);
  for (int i = 0; i <= 10; ++i) EXPECT_NEAR(spline.eval(i / 10.0).y, -1, 1e-9) << i;
}

// Blocks of the other analytic kinds move with a matrix too.
TEST(FeatureGeom, TransformMovesTheBlockOfArcsAndSpirals) {
  trMatrix shift;
  TranslationMatrix(shift, TPt3d{10, -5, 2});
  CFeature arc;
  const Geom::Arc3D a(TiltedArc());
  arc.set_geom(a);
  arc.transform(shift);
  Geom::Arc3D moved;
  ASSERT_TRUE(arc.get_arc(moved));
  ExpectPt(moved.cp(), a.cp() + TPt3d{10, -5, 2}, 1e-12);
  ExpectPt(moved.eval(0.3), a.eval(0.3) + TPt3d{10, -5, 2}, 1e-9);
  ExpectPt(arc.end(), a.ep() + TPt3d{10, -5, 2}, 1e-12);

  CFeature sp;
  const Geom::Spiral spiral(RisingSpiral());
  sp.set_geom(spiral);
  sp.transform(shift);
  Geom::Spiral back;
  ASSERT_TRUE(sp.get_spiral(back));
  ExpectPt(back.eval(0.5), spiral.eval(0.5) + TPt3d{10, -5, 2}, 1e-9);
}

TEST(FeatureGeom, BezierFormsOfCubicsAndLines) {
  CFeature l = LineFeature({0, 0, 0}, {3, 0, 0});
  Ctrl p[4];
  l.to_bezier(p);
  for (int i = 0; i < 4; ++i) ExpectPt({p[i].x, p[i].y, p[i].z}, {double(i), 0, 0}, 1e-12);
  // A cubic built from points gives them back (offsets are floats).
  const Ctrl q[4] = {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 1, 1}, {4, 0, 0, 1}};
  CFeature c;
  c.set_cubic(q);
  EXPECT_EQ(int32_t{c.type}, kFeatCubic);
  c.to_bezier(p);
  for (int i = 0; i < 4; ++i) ExpectPt({p[i].x, p[i].y, p[i].z}, {q[i].x, q[i].y, q[i].z}, 1e-6);
  // Other kinds leave the output untouched.
  CFeature d;
  MakeDwellFeature(0, 1, d);
  p[0] = Ctrl{9, 9, 9, 9};
  d.to_bezier(p);
  EXPECT_EQ(p[0].x, 9);
}

TEST(FeatureGeom, ToolAxisFormsOfArcsSpiralsAndSplines) {
  // A CIRCLE as an arc with tool axes: straight up at both ends.
  CFeature c = CircleFeature(Circle({0, 0, 0}, 1, 0, 90, 1));
  Geom::ArcIJK a;
  ASSERT_TRUE(c.get_arc_ijk(a));
  ExpectPt(a.start_ijk(), {0, 0, 1});
  ExpectPt(a.sp(), {1, 0, 0});
  // An ARC XYZIJK keeps its own axes.
  TPt3d tilt{0, 1, 1};
  tilt.normalize();
  CFeature ai;
  ai.set_geom(Geom::ArcIJK(Geom::Arc3D(TiltedArc()), {0, 0, 1}, tilt));
  ASSERT_EQ(int32_t{ai.type}, kFeatArcIJK);
  ASSERT_TRUE(ai.get_arc_ijk(a));
  ExpectPt(a.end_ijk(), tilt);
  // Spirals.
  CFeature sp;
  sp.set_geom(Geom::Spiral(RisingSpiral()));
  Geom::SpiralIJK si;
  ASSERT_TRUE(sp.get_spiral_ijk(si));
  ExpectPt(si.end_ijk(), {0, 0, 1});
  ExpectPt(si.ep(), Geom::Spiral(RisingSpiral()).ep());
  EXPECT_FALSE(c.get_spiral_ijk(si));
  // to_spline_ijk: a LINE gets a tip 1 above; a LINE XYZIJK refuses (its axes are not carried).
  Geom::SplineIJK s;
  CFeature l = LineFeature({0, 0, 0}, {2, 0, 0});
  ASSERT_TRUE(l.to_spline_ijk(s, false));
  ExpectPt(s.tip().eval(0.5), {1, 0, 1});
  CFeature li = LineFeature({0, 0, 0}, {2, 0, 0}, kFeatLineIJK);
  EXPECT_FALSE(li.to_spline_ijk(s, false));
  // A SPLINE XYZIJK element round-trips both curves.
  Geom::Spline path;
  ASSERT_TRUE(l.to_spline(path, false));
  Geom::SplineIJK pair(path);
  CFeature f;
  f.set_geom(pair);
  ASSERT_EQ(int32_t{f.type}, kFeatSplineIJK);
  Geom::SplineIJK back;
  ASSERT_TRUE(f.get_spline_ijk(back));
  ExpectPt(back.tip().ep(), {2, 0, 1});
  f.spline_ijk_view(back);
  ExpectPt(back.tl_norm(0.3), {0, 0, 1});
}

TEST(FeatureGeom, SplineBlocksAreCheckedAgainstTheirLength) {
  CFeature l = LineFeature({0, 0, 0}, {1, 1, 0});
  Geom::Spline s;
  ASSERT_TRUE(l.to_spline(s, false));
  CFeature f;
  f.set_geom(s);
  ASSERT_EQ(f.custom_length(), int32_t(Geom::SplineBlockSize(s)));
  // The header says 2 knots and 2 control points; cut the block short by one control point.
  std::vector<uint8_t> bytes(f.custom(), f.custom() + f.custom_length());
  f.alloc_custom(int32_t(bytes.size() - 32), bytes.data());
  static std::vector<std::string> lines;
  lines.clear();
  KvSetLogSink([](bool, const std::string& line) { lines.push_back(line); });
  Geom::Spline v;
  f.spline_view(v);
  KvSetLogSink(nullptr);
  EXPECT_EQ(v.c_count(), 0);
  EXPECT_EQ(v.knots(), nullptr);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(f.make_geom(), nullptr);
  // The header alone still reads, and a header with other counts is not written back.
  Geom::SplineHeader h;
  ASSERT_TRUE(f.spline_header(h));
  EXPECT_EQ(h.ctrl_count, 2);
  h.box = CBox3d::FromPoint({5, 5, 5});
  EXPECT_TRUE(f.store_spline_info(h));
  h.ctrl_count = 7;
  EXPECT_FALSE(f.store_spline_info(h));
  // A SPLINE XYZIJK whose tip header runs past the block is refused the same way.
  Geom::SplineIJK pair(s);
  CFeature g;
  g.set_geom(pair);
  std::vector<uint8_t> b2(g.custom(), g.custom() + g.custom_length());
  g.alloc_custom(int32_t(b2.size() - 1), b2.data());
  Geom::SplineIJK back;
  EXPECT_FALSE(g.get_spline_ijk(back));
  EXPECT_EQ(back.k_count(), 0);
}

TEST(FeatureGeom, PackSplineReturnsThePlaceForTheTip) {
  CFeature l = LineFeature({0, 0, 0}, {1, 0, 0});
  Geom::Spline s;
  ASSERT_TRUE(l.to_spline(s, false));
  std::vector<uint8_t> buf(2 * Geom::SplineBlockSize(s));
  uint8_t* next = PackSpline(s, buf.data());
  EXPECT_EQ(size_t(next - buf.data()), Geom::SplineBlockSize(s));
  PackSpline(s, next);
  Geom::SplineIJK pair;
  std::string err;
  EXPECT_TRUE(Geom::DecodeSplineIJKBlock(buf.data(), buf.size(), pair, &err));
}

}  // namespace
