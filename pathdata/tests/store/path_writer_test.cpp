#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include "pathdata/tests/readers_test_support.h"

namespace {

CFeature Move(int32_t type, TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(type);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}
CFeature Line(TPt3d a, TPt3d b) { return Move(kFeatLine, a, b); }
CFeature Rapid(TPt3d a, TPt3d b) { return Move(kFeatRapid, a, b); }

CFeature Arc(TPt3d a, TPt3d b, TPt3d c, double r, int32_t dir) {
  CFeature f = Move(kFeatCircle, a, b);
  SetArcGeometry(f, c, r, dir);
  return f;
}
// Point at deg degrees on the circle of radius r about the origin, at height z.
TPt3d OnCircle(double r, double deg, double z = 0) {
  return {r * std::cos(deg * rad_con), r * std::sin(deg * rad_con), z};
}

CFeature AxisLine(TPt3d a, TPt3d b, TPt3d sa, TPt3d ea) {
  CFeature f = Move(kFeatLineIJK, a, b);
  sa.normalize();
  ea.normalize();
  PackUnitVec(f.u.std_feat.feat_type.anormline.start_axis, sa);
  PackUnitVec(f.u.std_feat.feat_type.anormline.end_axis, ea);
  return f;
}

CFeature CTool(int32_t code) {
  CFeature f;
  return MakeCToolFeature(code, TPt3d{}, f);
}
CFeature Marker(const char* name) {
  CFeature f;
  return MakeMarkerFeature(name, f);
}

struct Elem {
  int32_t type;
  TPt3d start, end;
};

class PathWriterTest : public readtest::PathFixture {
 protected:
  std::vector<Elem> Contents() {
    std::vector<Elem> out;
    for (int32_t i = 0; i < path_.count(); ++i) {
      CFeature f;
      path_.get(i, f);
      out.push_back({f.type, f.start(), f.end()});
    }
    return out;
  }

  static void ExpectNear(const TPt3d& a, const TPt3d& b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
  }

};

TEST_F(PathWriterTest, DefaultsOfTheParameters) {
  const XAccuracyScope scope(0.001);
  const PathBufParams p;
  EXPECT_EQ(p.BufferType, 0);
  EXPECT_EQ(p.AttrMergeType, 1);
  EXPECT_EQ(p.SegType, 1);
  EXPECT_DOUBLE_EQ(p.Tolerance, 0.001);
  EXPECT_NEAR(p.AngTolerance * rad_con, 2.6e-7, 1e-20);
  PathBuffer detached;
  EXPECT_FALSE(detached.add(Line({0, 0, 0}, {1, 0, 0})));
  EXPECT_EQ(detached.path(), nullptr);
}

// Each case: the moves added, then the elements the path holds after sync.
struct StraightCase {
  const char* name;
  std::vector<CFeature> in;
  std::vector<Elem> out;
};

TEST_F(PathWriterTest, StraightMovesMergeOnlyWhenTheyContinueTheLine) {
  const double tiny = 1e-5 * xAccuracy;  // below the degenerate length
  const std::vector<StraightCase> cases = {
      {"three collinear lines", {Line({0, 0, 0}, {1, 1, 0}), Line({1, 1, 0}, {2, 2, 0}), Line({2, 2, 0}, {5, 5, 0})},
       {{kFeatLine, {0, 0, 0}, {5, 5, 0}}}},
      {"line back onto itself", {Line({0, 0, 0}, {2, 0, 0}), Line({2, 0, 0}, {1, 0, 0})},
       {{kFeatLine, {0, 0, 0}, {2, 0, 0}}, {kFeatLine, {2, 0, 0}, {1, 0, 0}}}},
      {"rapid back onto itself", {Rapid({0, 0, 0}, {2, 0, 0}), Rapid({2, 0, 0}, {1, 0, 0})},
       {{kFeatRapid, {0, 0, 0}, {1, 0, 0}}}},
      {"a bend beyond the tolerance", {Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {2, 0.01, 0})},
       {{kFeatLine, {0, 0, 0}, {1, 0, 0}}, {kFeatLine, {1, 0, 0}, {2, 0.01, 0}}}},
      {"a gap between end and start", {Line({0, 0, 0}, {1, 0, 0}), Line({1.001, 0, 0}, {2, 0, 0})},
       {{kFeatLine, {0, 0, 0}, {1, 0, 0}}, {kFeatLine, {1.001, 0, 0}, {2, 0, 0}}}},
      {"a line and a rapid", {Line({0, 0, 0}, {1, 0, 0}), Rapid({1, 0, 0}, {2, 0, 0})},
       {{kFeatLine, {0, 0, 0}, {1, 0, 0}}, {kFeatRapid, {1, 0, 0}, {2, 0, 0}}}},
      {"a tiny line is absorbed", {Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, tiny, 0})},
       {{kFeatLine, {0, 0, 0}, {1, tiny, 0}}}},
      {"a tiny line gives way to the next", {Line({0, 0, 0}, {0, 0, tiny}), Line({0, 0, tiny}, {0, 3, 0})},
       {{kFeatLine, {0, 0, 0}, {0, 3, 0}}}},
  };
  for (const StraightCase& c : cases) {
    SCOPED_TRACE(c.name);
    CPath p;
    ASSERT_TRUE(p.open(2, -1));
    {
      PathBuffer buf(&p, PathBufParams());
      for (const CFeature& f : c.in) EXPECT_TRUE(buf.add(f));
    }  // the destructor flushes
    ASSERT_EQ(p.count(), int32_t(c.out.size()));
    for (size_t i = 0; i < c.out.size(); ++i) {
      CFeature f;
      p.get(int32_t(i), f);
      EXPECT_EQ(int32_t(f.type), c.out[i].type);
      ExpectNear(f.start(), c.out[i].start);
      ExpectNear(f.end(), c.out[i].end);
    }
  }
}

TEST_F(PathWriterTest, AttributeMergeDecidesWhetherDifferentAttributesJoin) {
  for (int32_t merge : {0, 1}) {
    SCOPED_TRACE(merge);
    CPath p;
    ASSERT_TRUE(p.open(2, -1));
    PathBuffer buf(&p, merge, xAccuracy, 1.0);
    CFeature a = Line({0, 0, 0}, {1, 0, 0});
    CFeature b = Line({1, 0, 0}, {2, 0, 0});
    a.set_nibble(0, 3, true);
    b.set_nibble(0, 4, true);
    buf.add(a);
    buf.add(b);
    buf.sync();
    EXPECT_EQ(p.count(), merge == 1 ? 2 : 1);
  }
}

TEST_F(PathWriterTest, ZeroLengthRapidTakesBackTheElementWrittenBefore) {
  PathBuffer buf(&path_, PathBufParams());
  buf.add(Line({0, 0, 0}, {1, 0, 0}));
  buf.add(Rapid({1, 0, 0}, {1, 0, 5}));
  EXPECT_EQ(path_.count(), 1);  // the line is written, the rapid pending
  buf.add(Rapid({1, 0, 5}, {1, 0, 0}));
  // The rapids cancelled; the line is pending again, in place of the path's last element.
  ASSERT_TRUE(buf.has_pending());
  EXPECT_EQ(int32_t(buf.pending().type), kFeatLine);
  buf.add(Line({1, 0, 0}, {3, 0, 0}));
  buf.sync();
  const std::vector<Elem> got = Contents();
  ASSERT_EQ(got.size(), 1u);
  ExpectNear(got[0].end, {3, 0, 0});
}

TEST_F(PathWriterTest, NothingWrittenBeforeSyncIsTakenBack) {
  PathBuffer buf(&path_, PathBufParams());
  buf.add(Line({0, 0, 0}, {1, 0, 0}));
  buf.sync();
  EXPECT_EQ(buf.base_count(), 1);
  buf.add(Rapid({1, 0, 0}, {1, 0, 5}));
  buf.add(Rapid({1, 0, 5}, {1, 0, 0}));
  EXPECT_FALSE(buf.has_pending());
  buf.add(Line({1, 0, 0}, {3, 0, 0}));
  buf.sync();
  const std::vector<Elem> got = Contents();
  ASSERT_EQ(got.size(), 2u);
  ExpectNear(got[0].end, {1, 0, 0});
  ExpectNear(got[1].start, {1, 0, 0});
  ExpectNear(got[1].end, {3, 0, 0});
}

TEST_F(PathWriterTest, ArcPiecesOfOneCircleJoin) {
  struct Case {
    const char* name;
    std::vector<CFeature> in;
    size_t count;
    TPt3d lastEnd;
    int32_t lastType = kFeatCircle;
  };
  const TPt3d o{0, 0, 0};
  const std::vector<Case> cases = {
      {"two pieces", {Arc(OnCircle(2, 0), OnCircle(2, 40), o, 2, 1), Arc(OnCircle(2, 40), OnCircle(2, 100), o, 2, 1)},
       1, OnCircle(2, 100)},
      {"round to a full circle",
       {Arc(OnCircle(2, 0), OnCircle(2, 180), o, 2, 1), Arc(OnCircle(2, 180), OnCircle(2, 0), o, 2, 1)}, 1,
       OnCircle(2, 0)},
      {"past the start", {Arc(OnCircle(2, 0), OnCircle(2, 270), o, 2, 1), Arc(OnCircle(2, 270), OnCircle(2, 20), o, 2, 1)},
       2, OnCircle(2, 20)},
      {"turning back", {Arc(OnCircle(2, 0), OnCircle(2, 40), o, 2, 1), Arc(OnCircle(2, 40), OnCircle(2, 10), o, 2, 0)},
       2, OnCircle(2, 10)},
      {"another radius",
       {Arc(OnCircle(2, 0), OnCircle(2, 90), o, 2, 1), Arc(OnCircle(2, 90), {-1, 3, 0}, {0, 3, 0}, 1, 1)}, 2,
       {-1, 3, 0}},
      {"a helix piece", {Arc(OnCircle(2, 0), OnCircle(2, 40), o, 2, 1), Arc(OnCircle(2, 40), OnCircle(2, 80, 1), o, 2, 1)},
       2, OnCircle(2, 80, 1)},
      {"a short line on the circle",
       {Arc(OnCircle(2, 0), OnCircle(2, 40), o, 2, 1), Line(OnCircle(2, 40), OnCircle(2, 40.00001))}, 1,
       OnCircle(2, 40.00001)},
      {"a short line back along the circle",
       {Arc(OnCircle(2, 0), OnCircle(2, 40), o, 2, 1), Line(OnCircle(2, 40), OnCircle(2, 39.99999))}, 2,
       OnCircle(2, 39.99999), kFeatLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath p;
    ASSERT_TRUE(p.open(2, -1));
    PathBuffer buf(&p, PathBufParams());
    for (const CFeature& f : c.in) buf.add(f);
    buf.sync();
    ASSERT_EQ(size_t(p.count()), c.count);
    CFeature last;
    p.get(p.count() - 1, last);
    EXPECT_EQ(int32_t(last.type), c.lastType);
    ExpectNear(last.end(), c.lastEnd);
  }
}

TEST_F(PathWriterTest, StrokeStartAndEndCancel) {
  struct Case {
    std::vector<int32_t> codes;
    std::vector<int32_t> left;
  };
  const std::vector<Case> cases = {
      {{StrokeStartCT, StrokeEndCT}, {}},
      {{StrokeEndCT, StrokeStartCT}, {}},
      {{StrokeStartCT, StrokeStartCT}, {StrokeStartCT}},
      {{StrokeEntryCT, StrokeEndCT}, {StrokeEntryCT, StrokeEndCT}},  // 50 is not merged
  };
  for (const Case& c : cases) {
    CPath p;
    ASSERT_TRUE(p.open(2, -1));
    PathBuffer buf(&p, PathBufParams());
    buf.add(Line({0, 0, 0}, {1, 0, 0}));
    for (int32_t code : c.codes) buf.add(CTool(code));
    buf.sync();
    ASSERT_EQ(size_t(p.count()), c.left.size() + 1);
    for (size_t i = 0; i < c.left.size(); ++i) {
      CFeature f;
      p.get(int32_t(i) + 1, f);
      EXPECT_EQ(int32_t(f.type), kFeatCTool);
      EXPECT_EQ(int32_t(f.u.ctool.code), c.left[i]);
    }
  }
}

// A stroke start taken back from the path replaces the path's last element; it cannot be
// dropped there, so a following stroke end must not be dropped alone either.
TEST_F(PathWriterTest, StrokeEndIsKeptWhenItsStartCannotBeDropped) {
  PathBuffer buf(&path_, PathBufParams());
  buf.add(CTool(StrokeStartCT));
  buf.add(Rapid({0, 0, 0}, {0, 0, 5}));
  buf.add(Rapid({0, 0, 5}, {0, 0, 0}));  // cancels: the stroke start comes back as pending
  ASSERT_TRUE(buf.has_pending());
  EXPECT_EQ(int32_t(buf.pending().type), kFeatCTool);
  buf.add(CTool(StrokeEndCT));
  buf.sync();
  const std::vector<Elem> got = Contents();
  ASSERT_EQ(got.size(), 2u);
  CFeature a, b;
  path_.get(0, a);
  path_.get(1, b);
  EXPECT_EQ(int32_t(a.u.ctool.code), StrokeStartCT);
  EXPECT_EQ(int32_t(b.u.ctool.code), StrokeEndCT);
}

TEST_F(PathWriterTest, InterpolationMarkersKeepOnlyTheLastState) {
  struct Case {
    std::vector<const char*> in;
    std::vector<const char*> out;
  };
  const std::vector<Case> cases = {
      {{"MRK.PI.PolarInterpOn", "MRK.PI.PolarInterpOff"}, {"MRK.PI.PolarInterpOff"}},
      {{"MRK.PI.CylInterpOn", "MRK.PI.CylInterpOn"}, {"MRK.PI.CylInterpOn"}},
      {{"MRK.PI.PolarInterpOn", "MRK.PI.CylInterpOn"}, {"MRK.PI.PolarInterpOn", "MRK.PI.CylInterpOn"}},
      {{"MRK.Other", "MRK.Other"}, {"MRK.Other", "MRK.Other"}},
  };
  for (const Case& c : cases) {
    CPath p;
    ASSERT_TRUE(p.open(2, -1));
    PathBuffer buf(&p, PathBufParams());
    for (const char* m : c.in) buf.add(Marker(m));
    buf.sync();
    ASSERT_EQ(size_t(p.count()), c.out.size());
    for (size_t i = 0; i < c.out.size(); ++i) {
      CFeature f;
      p.get(int32_t(i), f);
      EXPECT_TRUE(f.is_marker(c.out[i])) << c.out[i];
    }
  }
}

TEST_F(PathWriterTest, BufferTypeOneWritesEveryElementUnchanged) {
  PathBuffer buf(&path_, PathBufParams(1, 1, 1, xAccuracy, 1e-5));
  const std::vector<CFeature> in = {Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {2, 0, 0}), CTool(StrokeStartCT),
                                    CTool(StrokeEndCT), Line({2, 0, 0}, {3, 0, 0})};
  for (const CFeature& f : in) buf.add(f);
  EXPECT_FALSE(buf.has_pending());
  ASSERT_EQ(path_.count(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    CFeature f;
    path_.get(i, f);
    EXPECT_EQ(int32_t(f.type), int32_t(in[size_t(i)].type));
    if (f.type == kFeatLine) ExpectNear(f.end(), in[size_t(i)].end());
  }
}

TEST_F(PathWriterTest, OtherElementsFlushThePendingOneAndGoStraightIn) {
  PathBuffer buf(&path_, PathBufParams());
  buf.add(Line({0, 0, 0}, {1, 0, 0}));
  CFeature dwell;
  MakeDwellFeature(0, 2.0, dwell);
  buf.add(dwell);
  EXPECT_FALSE(buf.has_pending());
  buf.add(Line({1, 0, 0}, {2, 0, 0}));  // does not join across the dwell
  buf.sync();
  const std::vector<Elem> got = Contents();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].type, kFeatDwell);
}

TEST_F(PathWriterTest, ToolAxisLinesJoinOnlyWhenTheAxisTurnsEvenly) {
  struct Case {
    const char* name;
    CFeature a, b;
    int32_t count;
  };
  const TPt3d z{0, 0, 1};
  const std::vector<Case> cases = {
      {"constant axis", AxisLine({0, 0, 0}, {1, 0, 0}, z, z), AxisLine({1, 0, 0}, {2, 0, 0}, z, z), 1},
      {"axis turning back", AxisLine({0, 0, 0}, {1, 0, 0}, z, {0.1, 0, 1}), AxisLine({1, 0, 0}, {2, 0, 0}, {0.1, 0, 1}, z),
       2},
      {"axis jumps between moves", AxisLine({0, 0, 0}, {1, 0, 0}, z, z), AxisLine({1, 0, 0}, {2, 0, 0}, {0, 0.1, 1}, z),
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath p;
    ASSERT_TRUE(p.open(2, -1));
    PathBuffer buf(&p, PathBufParams());
    buf.add(c.a);
    buf.add(c.b);
    buf.sync();
    EXPECT_EQ(p.count(), c.count);
  }
  // Evenly turning axes, with the angular tolerance of the defaults: the axis about the y axis
  // from +z, 10 degrees over each half.
  CPath p;
  ASSERT_TRUE(p.open(2, -1));
  PathBuffer buf(&p, PathBufParams(0, 1, 1, xAccuracy, 1e-6));
  const auto axis = [](double deg) { return TPt3d{std::sin(deg * rad_con), 0, std::cos(deg * rad_con)}; };
  buf.add(AxisLine({0, 0, 0}, {1, 0, 0}, axis(0), axis(10)));
  buf.add(AxisLine({1, 0, 0}, {2, 0, 0}, axis(10), axis(20)));
  buf.sync();
  ASSERT_EQ(p.count(), 1);
  CFeature f;
  p.get(0, f);
  ExpectNear(f.end(), {2, 0, 0});
  EXPECT_NEAR(Dot(f.end_ijk(), axis(20)), 1.0, 1e-9);
  // Unevenly: 10 degrees over the first half, 2 over the second.
  CPath q;
  ASSERT_TRUE(q.open(2, -1));
  PathBuffer bq(&q, PathBufParams(0, 1, 1, xAccuracy, 1e-6));
  bq.add(AxisLine({0, 0, 0}, {1, 0, 0}, axis(0), axis(10)));
  bq.add(AxisLine({1, 0, 0}, {2, 0, 0}, axis(10), axis(12)));
  bq.sync();
  EXPECT_EQ(q.count(), 2);
}

TEST_F(PathWriterTest, LastPointComesFromThePendingElementFirst) {
  PathBuffer buf(&path_, PathBufParams());
  TPt3d p;
  int32_t type = -1;
  EXPECT_FALSE(buf.last_point(&p));
  buf.add(Line({0, 0, 0}, {1, 2, 3}));
  ASSERT_TRUE(buf.last_point(&p));
  ExpectNear(p, {1, 2, 3});
  buf.add(CTool(StrokeStartCT));  // pending, but not a motion element
  ASSERT_TRUE(buf.last_point_type(p, type));
  EXPECT_EQ(type, kFeatLine);
  ExpectNear(p, {1, 2, 3});
  CFeature last;
  ASSERT_TRUE(buf.last_motion(p, last));
  EXPECT_EQ(int32_t(last.type), kFeatLine);
  EXPECT_TRUE(buf.last_point(nullptr));
}

TEST_F(PathWriterTest, AttachFlushesIntoThePreviousPath) {
  CPath other;
  ASSERT_TRUE(other.open(2, -1));
  PathBuffer buf(&path_, PathBufParams());
  buf.add(Line({0, 0, 0}, {1, 0, 0}));
  EXPECT_EQ(path_.count(), 0);
  buf.attach(&other, PathBufParams());
  EXPECT_EQ(path_.count(), 1);
  EXPECT_FALSE(buf.has_pending());
  buf.add(Line({1, 0, 0}, {2, 0, 0}));
  buf.sync();
  EXPECT_EQ(path_.count(), 1);
  EXPECT_EQ(other.count(), 1);
}

// A spline and the lines or arcs that continue it tangentially become one spline; a corner
// keeps them apart.
TEST_F(PathWriterTest, TangentNeighboursOfASplineJoinIt) {
  // A quadratic from (0,0) to (2,1) whose end tangent is +x, then a line along +x.
  Geom::Spline q;
  q.set_degree(2);
  q.resize_knots(2);
  q.knot(0) = Knot{0, 2};
  q.knot(1) = Knot{1, 2};
  q.resize_ctrl(3);
  q.ctrl(0) = Ctrl{0, 0, 0, 1};
  q.ctrl(1) = Ctrl{1, 1, 0, 1};
  q.ctrl(2) = Ctrl{2, 1, 0, 1};
  q.calc_bbox();
  CFeature spline;
  spline.init_attributes();
  spline.set_geom(q);
  ASSERT_EQ(int32_t(spline.type), kFeatSpline);

  struct Case {
    const char* name;
    CFeature next;
    size_t count;
  };
  const std::vector<Case> cases = {
      {"tangent line", Line({2, 1, 0}, {5, 1, 0}), 1},
      {"line at a corner", Line({2, 1, 0}, {2, 4, 0}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath p;
    ASSERT_TRUE(p.open(2, -1));
    {
      PathBuffer buf(&p, PathBufParams(0, 0, 1, xAccuracy, 1e-5));
      EXPECT_TRUE(buf.add(spline));
      EXPECT_TRUE(buf.add(c.next));
    }
    ASSERT_EQ(size_t(p.count()), c.count);
    CFeature first;
    p.get(0, first);
    EXPECT_EQ(int32_t(first.type), kFeatSpline);
    if (c.count != 1) continue;
    ExpectNear(first.start(), {0, 0, 0});
    ExpectNear(first.end(), {5, 1, 0});
    Geom::Spline joined;
    ASSERT_TRUE(first.get_spline(joined));
    ExpectNear(joined.sp(), {0, 0, 0});
    ExpectNear(joined.ep(), {5, 1, 0});
    // The quadratic's middle and the line's middle both lie on the joined curve.
    for (const TPt3d& on : {TPt3d{1, 0.75, 0}, TPt3d{3.5, 1, 0}}) ExpectNear(joined.eval(joined.param(on)), on);
  }
}

// A spline whose curve block cannot be read cannot be cut into segments: it is written whole.
TEST_F(PathWriterTest, SegmentingKeepsAnElementItCannotCut) {
  PathBuffer buf(&path_, PathBufParams(0, 1, 0, xAccuracy, 1e-5));
  CFeature s = Move(kFeatSpline, {0, 0, 0}, {1, 1, 0});
  const uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  s.alloc_custom(16, data);
  buf.add(s);
  buf.sync();
  ASSERT_EQ(path_.count(), 1);
  CFeature f;
  path_.get(0, f);
  EXPECT_EQ(int32_t(f.type), kFeatSpline);
  ASSERT_EQ(f.custom_length(), 16);
  EXPECT_EQ(f.custom()[15], 16);
}

// A buffer that takes no curves writes a spline, a 3-D arc and an ARC XYZIJK as straight moves
// within its tolerance, joined end to start, the five-axis arc as lines with tool axes.
TEST_F(PathWriterTest, CurvesAreWrittenAsLinesWhenSegmenting) {
  const double tol = 0.01;
  PathBuffer buf(&path_, PathBufParams(0, 1, 0, tol, 1e-5));
  CFeature spline = Move(kFeatCubic, {0, 0, 0}, {4, 0, 0});
  const Ctrl q[4] = {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 1, 1}, {4, 0, 0, 1}};
  spline.set_cubic(q);
  ASSERT_TRUE(spline.to_spline_in_place());
  Geom::Arc3D_POD a;
  a.cp = {4, 3, 0};
  a.rvec = {0, -3, 0};
  a.axis = {0, 0, 1};
  a.angle = 180;
  a.dstep = 1;
  CFeature arc;
  arc.set_geom(Geom::Arc3D(a));
  a.cp = {4, 9, 1};
  TPt3d tilt{0.2, 0.1, 1};
  tilt.normalize();
  CFeature arcIJK;
  arcIJK.set_geom(Geom::ArcIJK(Geom::Arc3D(a), {0, 0, 1}, tilt));
  ASSERT_EQ(int32_t(spline.type), kFeatSpline);
  ASSERT_EQ(int32_t(arc.type), kFeatArc3D);
  ASSERT_EQ(int32_t(arcIJK.type), kFeatArcIJK);
  for (const CFeature* f : {&spline, &arc, &arcIJK}) buf.add(*f);
  buf.sync();
  ASSERT_GT(path_.count(), 6);
  bool sawAxisLine = false;
  CFeature prev;
  for (int32_t i = 0; i < path_.count(); ++i) {
    CFeature f;
    path_.get(i, f);
    EXPECT_TRUE(f.type == kFeatLine || f.type == kFeatLineIJK) << f.type;
    sawAxisLine = sawAxisLine || f.type == kFeatLineIJK;
    if (i > 0) ExpectNear(f.start(), prev.end());
    prev = f;
  }
  EXPECT_TRUE(sawAxisLine);
  CFeature first, last;
  path_.get(0, first);
  path_.get(path_.count() - 1, last);
  ExpectNear(first.start(), spline.start());
  ExpectNear(last.end(), arcIJK.point_at(1));
}

// The zig-zag move i from p: lines up and down, every 16th move a half circle.
CFeature ZigZag(int32_t i, TPt3d& p) {
  const TPt3d s = p;
  if (i % 16 == 15) {
    p = {s.x + 1, s.y, s.z};
    return Arc(s, p, {s.x + 0.5, s.y, s.z}, 0.5, (i / 16) % 2);
  }
  p = {s.x + 1, i % 2 == 0 ? 1.0 : 0.0, s.z};
  return Line(s, p);
}

TEST_F(PathWriterTest, WrittenPathOfSeveralPagesSurvivesClosingTheDocument) {
  constexpr int32_t kMoves = 40000;  // about 12,500 packed and arc records: four pages
  {
    CPath stored;
    ASSERT_TRUE(stored.open_ex(0, 3, false, 1, 1));
    PathBuffer buf(&stored, PathBufParams());
    TPt3d p{0, 0, 0};
    for (int32_t i = 0; i < kMoves; ++i) ASSERT_TRUE(buf.add(ZigZag(i, p)));
    buf.sync();
    EXPECT_EQ(stored.count(), kMoves);
    EXPECT_GE(stored.page_count(), 3);
    EXPECT_TRUE(stored.close());
  }
  path_.close();
  SavePathTables();
  UpdateResFile(doc_);
  ASSERT_EQ(ResError(), noErr);
  CloseResFile(doc_);
  ResetPathTables();
  doc_ = openresfile((dir_ + "/part.rsc").c_str());
  ASSERT_GT(doc_, 0);
  refnums.docRefNum = doc_;
  ASSERT_EQ(LoadPathTables(), noErr);

  CPath back;
  ASSERT_TRUE(back.open(0, 3));
  ASSERT_EQ(back.count(), kMoves);
  CPathReader reader(&back, 0, -1);
  TPt3d p{0, 0, 0};
  int32_t i = 0;
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next(), ++i) {
    const CFeature want = ZigZag(i, p);
    reader.current(f);
    ASSERT_EQ(int32_t(f.type), int32_t(want.type)) << i;
    ASSERT_EQ(f.start(), want.start()) << i;
    ASSERT_EQ(f.end(), want.end()) << i;
  }
  EXPECT_EQ(i, kMoves);
}

// A subclass's merge slot and its write hook.
class CountingBuffer : public PathBuffer {
 public:
  using PathBuffer::PathBuffer;
  ~CountingBuffer() override { sync(); }
  void on_write(CFeature& f) override {
    ++writes;
    f.set_nibble(1, 5, true);
  }
  bool try_merge(CFeature& p, const CFeature& n) override {
    // Lines that meet at any angle join into one chord.
    if (p.type != kFeatLine || n.type != kFeatLine) return false;
    p.set_end(n.end());
    return true;
  }
  int writes = 0;
};

TEST_F(PathWriterTest, SubclassSlotsAreCalled) {
  int writes = 0;
  {
    CountingBuffer buf(&path_, PathBufParams());
    buf.add(Line({0, 0, 0}, {1, 0, 0}));
    buf.add(Line({1, 0, 0}, {1, 1, 0}));  // a corner: the base rules refuse, the subclass joins
    buf.add(Line({1, 1, 0}, {1, 1, 0}));  // degenerate: absorbed
    buf.sync();
    writes = buf.writes;
  }
  EXPECT_EQ(writes, 1);
  ASSERT_EQ(path_.count(), 1);
  CFeature f;
  path_.get(0, f);
  ExpectNear(f.end(), {1, 1, 0});
  EXPECT_EQ(f.nibble(1), 5);
}

// A subclass that overrides nothing takes the rules the long way (its slots are called, every
// test computed exactly); a plain PathBuffer answers the moves that turn away from the shortcut.
// Both must store the same elements, byte for byte, for ends on either side of the tolerance,
// far from the origin, on tiny and on long moves.
class SlotBuffer : public PathBuffer {
 public:
  using PathBuffer::PathBuffer;
  ~SlotBuffer() override { sync(); }
};

// The plain buffer's early refusals (different attributes, a gap at the join, moves of another
// kind, an arc and a tiny line after it, two arcs, moves near the degenerate length) against a
// buffer that overrides nothing and so takes every rule the long way: both path kinds must store
// the same bytes for each sequence.
TEST_F(PathWriterTest, APlainBufferRefusesExactlyAsTheSlotsDo) {
  const double limit = 2e-4 * xAccuracy;  // the writer's join and degenerate-move limit
  auto marked = [](CFeature f, int nibble) {
    f.set_nibble(0, nibble, false);
    return f;
  };
  const TPt3d o{0, 0, 0}, x{1, 0, 0}, xy{1, 1, 0};
  const TPt3d c1 = OnCircle(1, 30), c2 = OnCircle(1, 60), c3 = OnCircle(1, 90);
  struct Case {
    const char* name;
    std::vector<CFeature> in;
  };
  const Case cases[] = {
      {"a corner", {Line(o, x), Line(x, xy)}},
      {"a straight continuation", {Line(o, x), Line(x, {2, 0, 0})}},
      {"other attributes", {Line(o, x), marked(Line(x, xy), 3), marked(Line(xy, {2, 1, 0}), 3)}},
      {"a gap just inside the join", {Line(o, x), Line({1 + 0.9 * limit, 0, 0}, xy)}},
      {"a gap just past the join", {Line(o, x), Line({1 + 1.1 * limit, 0, 0}, xy)}},
      {"a gap in z", {Line(o, x), Line({1, 0, 3 * limit}, {1, 1, 3 * limit})}},
      {"a rapid after a line", {Line(o, x), Rapid(x, xy), Line(xy, {2, 1, 0})}},
      {"rapids turning", {Rapid(o, x), Rapid(x, xy), Rapid(xy, o)}},
      {"an arc between lines", {Line({0, 0.5, 0}, c1), Arc(c1, c2, o, 1, 1), Line(c2, {0, 2, 0})}},
      {"a tiny line after an arc", {Arc(c1, c2, o, 1, 1), Line(c2, {c2.x + 0.5 * xAccuracy, c2.y, 0}), Line(c2, xy)}},
      {"two arcs of one circle", {Arc(c1, c2, o, 1, 1), Arc(c2, c3, o, 1, 1)}},
      {"two arcs turning apart", {Arc(c1, c2, o, 1, 1), Arc(c2, c3, {0, 2, 0}, 1, 0)}},
      {"a move shorter than the limit", {Line(o, x), Line(x, {1 + 0.5 * limit, 0, 0}), Line({1 + 0.5 * limit, 0, 0}, xy)}},
      {"moves about twice the limit", {Line(o, {2 * limit, 0, 0}), Line({2 * limit, 0, 0}, {2 * limit, 1.9 * limit, 0}),
                                       Line({2 * limit, 1.9 * limit, 0}, {0, 1.9 * limit, 0})}},
      {"moves on either side of merges and other elements",
       {Line(o, x), Line(x, {2, 0, 0}), Line({2, 0, 0}, {2, 1, 0}), CTool(StrokeStartCT), Line({2, 1, 0}, {3, 1, 0}),
        Arc(c1, c2, o, 1, 1), Line(c2, xy), Rapid(xy, {1, 1, 5}), Rapid({1, 1, 5}, {1, 1, 9}),
        Marker("MRK.PI.PolarInterpOn"), Line({1, 1, 9}, {2, 2, 9}), Line({2, 2, 9}, {3, 2, 9})}},
  };
  for (int32_t type : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (type == 0 ? ", one a record" : ", packed"));
      auto store = [&](CPath& path, bool plain) {
        ASSERT_TRUE(path.open_ex(2, -1, true, 1, type));
        if (plain) {
          PathBuffer buf(&path, PathBufParams());
          for (const CFeature& f : c.in) buf.add(f);
        } else {
          SlotBuffer buf(&path, PathBufParams());
          for (const CFeature& f : c.in) buf.add(f);
        }
      };
      CPath plain, slots;
      store(plain, true);
      store(slots, false);
      ASSERT_EQ(plain.count(), slots.count());
      CFeature a, b;
      for (int32_t i = 0; i < plain.count(); ++i) {
        ASSERT_TRUE(plain.get(i, a));
        ASSERT_TRUE(slots.get(i, b));
        EXPECT_EQ(std::memcmp(static_cast<trFeature*>(&a), static_cast<trFeature*>(&b), kFeatureRecordSize), 0)
            << "element " << i;
      }
      plain.close();
      slots.close();
    }
  }
}

// What a plain buffer knows of its pending move holds for the accuracy it was measured at: a
// move clearly long at a fine accuracy is degenerate at a coarse one, and the next move must
// then take its place as the rules' long way does.
TEST_F(PathWriterTest, APlainBufferAsksAgainWhetherAMoveIsLongWhenTheAccuracyChanges) {
  const double fine = xAccuracy;
  const double coarse = 1e5 * fine;
  const double d = 10 * 2e-4 * fine;  // long at fine, far below the degenerate limit at coarse
  // A corner of two moves, then a turn after the accuracy changes; then the same back.
  const std::vector<std::pair<CFeature, double>> in = {
      {Line({0, 0, 0}, {1, 0, 0}), fine},        {Line({1, 0, 0}, {1, d, 0}), fine},
      {Line({1, d, 0}, {2, d, 0}), coarse},      {Line({2, d, 0}, {2, 1, 0}), coarse},
      {Line({2, 1, 0}, {2 + d, 1, 0}), coarse},  {Line({2 + d, 1, 0}, {2 + d, 2, 0}), fine},
  };
  const PathBufParams params(0, 1, 1, 1e-4 * fine, 2.6e-7 * deg_con);
  auto store = [&](CPath& path, bool plain) {
    ASSERT_TRUE(path.open(2, -1));
    PathBuffer* buf = plain ? new PathBuffer(&path, params) : new SlotBuffer(&path, params);
    for (const auto& [f, accuracy] : in) {
      XAccuracyScope scope(accuracy);
      buf->add(f);
    }
    buf->sync();
    delete buf;
  };
  CPath plain, slots;
  store(plain, true);
  store(slots, false);
  // The short moves at the coarse accuracy are taken into their neighbours: the first corner,
  // the second move joined with the third, the fourth with the fifth, the last.
  ASSERT_EQ(slots.count(), 4);
  ASSERT_EQ(plain.count(), slots.count());
  CFeature a, b;
  for (int32_t i = 0; i < plain.count(); ++i) {
    ASSERT_TRUE(plain.get(i, a));
    ASSERT_TRUE(slots.get(i, b));
    EXPECT_EQ(std::memcmp(static_cast<trFeature*>(&a), static_cast<trFeature*>(&b), kFeatureRecordSize), 0)
        << "element " << i;
  }
  plain.close();
  slots.close();
}

TEST_F(PathWriterTest, APlainBufferMergesExactlyAsTheSlotsDo) {
  const double tol = 1e-3;
  struct Run {
    double scale;   // length of the first move
    TPt3d origin;
  };
  const Run runs[] = {{1.0, {0, 0, 0}}, {1e-6, {0, 0, 0}}, {1e3, {5e8, -3e8, 7}}, {0.01, {1e5, 1e5, 1e5}}};
  // Off-line distances of the next end, in tolerances: inside, at, and past the shortcut's 2.
  const double offs[] = {0.0, 0.5, 0.999, 1.0, 1.001, 1.5, 1.999, 2.0, 2.001, 2.5, 4.0, 1e3};
  for (const Run& r : runs) {
    std::vector<CFeature> in;
    TPt3d p = r.origin;
    for (double o : offs) {
      for (double along : {0.5, 1.0, -0.25}) {
        const TPt3d a = p, b{p.x + r.scale, p.y, p.z};
        const TPt3d c{b.x + along * r.scale, b.y + o * tol, b.z + 0.5 * o * tol};
        in.push_back(Line(a, b));
        in.push_back(Line(b, c));
        in.push_back(Rapid(c, {c.x, c.y, c.z + 1}));
        p = {c.x, c.y, c.z + 1};
      }
    }
    auto store = [&](CPath& path, bool plain) {
      ASSERT_TRUE(path.open(2, -1));
      const PathBufParams params(0, 1, 1, tol, 2.6e-7 * deg_con);
      if (plain) {
        PathBuffer buf(&path, params);
        for (const CFeature& f : in) buf.add(f);
      } else {
        SlotBuffer buf(&path, params);
        for (const CFeature& f : in) buf.add(f);
      }
    };
    CPath plain, slots;
    store(plain, true);
    store(slots, false);
    ASSERT_EQ(plain.count(), slots.count()) << "scale " << r.scale;
    EXPECT_LT(plain.count(), int32_t(in.size()));  // some merged
    EXPECT_GT(plain.count(), int32_t(in.size()) / 2);  // and some did not
    CFeature a, b;
    for (int32_t i = 0; i < plain.count(); ++i) {
      ASSERT_TRUE(plain.get(i, a));
      ASSERT_TRUE(slots.get(i, b));
      ASSERT_EQ(std::memcmp(static_cast<trFeature*>(&a), static_cast<trFeature*>(&b), kFeatureRecordSize), 0)
          << "scale " << r.scale << " element " << i;
    }
    plain.close();
    slots.close();
  }
}

}  // namespace
