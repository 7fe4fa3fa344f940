// Earlier operations' toolpaths in the engine's record format, and the stepping of 3-D arcs the
// format uses.
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "toolpaths/adv3d/adv3d_op_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Feature lists go through the engine writer into a string stream, and the bytes are cut back into
// records whose codes and coordinates are compared. Three of the tests do this with Write on paths
// built by Move and Circle, while the last hands one spatial arc straight to step_points and
// WriteFeatureForEngine. The part units are shared state that changes what is written, so each
// test starts with a MetricPart, which sets them and restores the former value when it goes out of
// scope.
constexpr double kPi = 3.14159265358979323846;

// In the stream a record takes 28 bytes, three doubles and a 32-bit code. The struct is normally
// padded to 32, so Decode copies field by field.
struct Rec {
  double x, y, z;
  int32_t code;
};

std::vector<Rec> Decode(const std::string& bytes) {
  std::vector<Rec> out;
  EXPECT_EQ(bytes.size() % 28, 0u);
  // An incomplete tail fails the size check above and is then left out, so no copy reads past the
  // end.
  for (size_t at = 0; at + 28 <= bytes.size(); at += 28) {
    Rec r{};
    std::memcpy(&r.x, bytes.data() + at, 8);
    std::memcpy(&r.y, bytes.data() + at + 8, 8);
    std::memcpy(&r.z, bytes.data() + at + 16, 8);
    std::memcpy(&r.code, bytes.data() + at + 24, 4);
    out.push_back(r);
  }
  return out;
}

std::vector<int32_t> Codes(const std::vector<Rec>& recs) {
  std::vector<int32_t> out;
  for (const Rec& r : recs) out.push_back(r.code);
  return out;
}

CFeature Move(int32_t type, TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  return f;
}

// A circle in the XY plane about c from angle a0 to a1 (degrees), counter-clockwise.
CFeature Circle(TPt3d c, double r, double a0, double a1) {
  CFeature f;
  f.set_type(kFeatCircle);
  // Both ends are computed from the centre, radius and angles so that they agree with the circle
  // data. From 0 to 360 degrees they coincide up to rounding.
  f.set_start({c.x + r * std::cos(a0 * kPi / 180), c.y + r * std::sin(a0 * kPi / 180), c.z});
  f.set_end({c.x + r * std::cos(a1 * kPi / 180), c.y + r * std::sin(a1 * kPi / 180), c.z});
  FeatCircle& fc = f.u.std_feat.feat_type.acircle;
  fc.radius = r;
  fc.centre[0] = c.x;
  fc.centre[1] = c.y;
  fc.centre[2] = c.z;
  fc.direction = 1;
  return f;
}

std::vector<Rec> Write(const std::vector<CFeature>& path) {
  std::ostringstream out;
  WriteOpPathForEngine(out, path);
  return Decode(out.str());
}

// The member initialiser saves the units before the constructor body changes them. It has to be a
// named local, since a temporary would restore them at once.
struct MetricPart {
  bool was = PartUnitsInches();
  explicit MetricPart(bool inches = false) { SetPartUnits(inches); }
  ~MetricPart() { SetPartUnits(was); }
};

}  // namespace

TEST(Adv3DOpFiles, RunsOfMovesBecomeTheirRecords) {
  MetricPart metric;
  CFeature tool;
  tool.set_type(kFeatCTool);
  struct Case {
    const char* what;
    std::vector<CFeature> path;
    std::vector<int32_t> codes;
  };
  const Case cases[] = {
      {"rapid and two lines",
       {Move(kFeatRapid, {0, 0, 10}, {1, 1, 10}), Move(kFeatLine, {1, 1, 10}, {1, 1, 0}),
        Move(kFeatLine, {1, 1, 0}, {5, 1, 0})},
       {27, 1, 18, 5, 2, 28, 999}},
      {"a circle from the line's end closes the run",
       {Move(kFeatLine, {0, 0, 0}, {10, 0, 0}), Circle({0, 0, 0}, 10, 0, 90)},
       {27, 1, 2, 1, 17, 9, 2, 28, 999}},
      {"only tool changes", {tool, tool}, {27, 28, 999}},
      {"nothing", {}, {27, 28, 999}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Codes(Write(c.path)), c.codes);
  }
  // Seven records of 28 bytes make 196. Index 1 is the run's start, 2 the rapid's end (18), 3 the
  // first line's end (5) and 4 the last line's end (2).
  const auto recs = Write(cases[0].path);
  EXPECT_EQ(recs.size() * 28, 196u);
  EXPECT_EQ(recs[1].z, 10);  // the rapid's start
  EXPECT_EQ(recs[4].x, 5);   // the second line's end
  // Index 3 opens the second run, 4 is the centre, 5 packs radius, sweep in radians and direction
  // into x, y and z, and 6 is the arc's end at (0, 10).
  const auto circle = Write(cases[1].path);
  EXPECT_NEAR(circle[3].x, 10, 1e-12);  // the new run starts at the circle's start
  EXPECT_NEAR(circle[5].x, 10, 1e-9);   // radius
  EXPECT_NEAR(circle[5].y, kPi / 2, 1e-9);
  EXPECT_EQ(circle[5].z, 1.0);  // counter-clockwise
  EXPECT_NEAR(circle[6].y, 10, 1e-9);
}

TEST(Adv3DOpFiles, LongArcsAreWrittenInPieces) {
  MetricPart metric;
  struct Case {
    double sweep;
    std::vector<double> pieces;  // degrees
  };
  // A full circle makes three pieces, so 2 + 9 + 2 = 13 records, with piece ends at 108, 234 and
  // 360 degrees.
  const Case cases[] = {{90, {90}}, {179, {179}}, {270, {135, 135}}, {360, {108, 126, 126}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sweep);
    const auto recs = Write({Circle({2, 3, 0}, 5, 0, c.sweep)});
    ASSERT_EQ(recs.size(), 2 + 3 * c.pieces.size() + 2);  // 27, 1, the pieces, 28, 999
    double at = 0;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      const Rec& centre = recs[2 + 3 * i];
      const Rec& data = recs[3 + 3 * i];
      const Rec& end = recs[4 + 3 * i];
      EXPECT_EQ(centre.code, 17);
      EXPECT_NEAR(centre.x, 2, 1e-9);
      EXPECT_NEAR(centre.y, 3, 1e-9);
      EXPECT_EQ(data.code, 9);
      EXPECT_NEAR(data.y * 180 / kPi, c.pieces[i], 1e-6);
      at += c.pieces[i];
      EXPECT_NEAR(end.x, 2 + 5 * std::cos(at * kPi / 180), 1e-6);
      EXPECT_NEAR(end.y, 3 + 5 * std::sin(at * kPi / 180), 1e-6);
      // Only the last piece closes the run with 2; the earlier ends carry 5.
      EXPECT_EQ(end.code, i + 1 == c.pieces.size() ? 2 : 5);
    }
  }
}

TEST(Adv3DOpFiles, InchPartsAreWrittenInMillimetres) {
  MetricPart inch(true);
  const auto recs = Write({Move(kFeatLine, {0, 0, 0}, {1, 2, 0})});
  ASSERT_EQ(recs.size(), 5u);
  EXPECT_DOUBLE_EQ(recs[2].x, 25.4);
  EXPECT_DOUBLE_EQ(recs[2].y, 50.8);
  EXPECT_DOUBLE_EQ(recs[2].z, 0);
  const auto arc = Write({Circle({1, 0, 0}, 0.5, 0, 90)});
  EXPECT_NEAR(arc[2].x, 25.4, 1e-9);  // centre
  EXPECT_NEAR(arc[3].x, 12.7, 1e-9);  // radius
}

TEST(Adv3DOpFiles, SpatialArcsAreSteppedWithinTheTolerance) {
  MetricPart metric;
  Geom::Arc3D_POD pod;
  pod.cp = {0, 0, 0};
  pod.rvec = {0, 10, 0};
  pod.axis = {1, 0, 0};  // an arc in the YZ plane
  pod.angle = 90;
  CFeature f;
  f.set_geom(Geom::Arc3D(pod));
  // Google Test takes its operands by reference, which a packed field cannot provide, hence the
  // local copy.
  const int32_t type = f.type;  // the record is packed
  ASSERT_EQ(type, kFeatArc3D);
  const double tol = 0.01;
  std::vector<TPt3d> points;
  // Turning (0, 10, 0) by 90 degrees about +x ends at (0, 0, 10), which the front and back checks
  // expect.
  ASSERT_TRUE(f.step_points(tol, points));
  // Fewest chords whose sagitta stays within tol: 90 / (2 acos(1 - tol / r)) degrees each.
  const double chord = 2 * std::acos(1 - tol / 10) * 180 / kPi;
  // Here a chord spans about 5.125 degrees and 90 / 5.125 is about 17.6, so at least 18 chords and
  // 19 points.
  ASSERT_GE(points.size(), static_cast<size_t>(std::ceil(90 / chord)) + 1);
  EXPECT_NEAR(points.front().y, 10, 1e-9);
  EXPECT_NEAR(points.back().z, 10, 1e-9);
  for (size_t i = 0; i < points.size(); ++i) {
    const TPt3d& p = points[i];
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(std::hypot(p.y, p.z), 10, 1e-9);
    if (i == 0) continue;
    const TPt3d& q = points[i - 1];
    const double c = std::hypot(p.y - q.y, p.z - q.z);
    // The sagitta is the radius less the distance from the centre to the chord's middle.
    EXPECT_LE(10 - std::sqrt(100 - c * c / 4), tol + 1e-12);
  }
  std::ostringstream out;
  WriteFeatureForEngine(out, f, true);
  std::vector<TPt3d> coarse;
  ASSERT_TRUE(f.step_points(20 * xAccuracy, coarse));
  const auto recs = Decode(out.str());
  // The arc's start is not written, so there is one record fewer than stepped points.
  ASSERT_EQ(recs.size(), coarse.size() - 1);
  EXPECT_EQ(recs.back().code, 2);
  for (size_t i = 0; i + 1 < recs.size(); ++i) EXPECT_EQ(recs[i].code, 5);
  CFeature point;
  point.set_type(kFeatPoint);
  // The vector still holds the arc's points, so finding it empty afterwards shows that a refused
  // call clears its output.
  EXPECT_FALSE(point.step_points(tol, points));
  EXPECT_TRUE(points.empty());
}
