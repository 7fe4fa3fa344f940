/*
 * Checks how path elements change under a matrix, then how loops are judged closed and how readers
 * search and copy. The transform tests share one table of matrices: InitPathXform classifies a
 * matrix into a record, PathXformFeature applies that record to an element, and the result is
 * compared with the table and with the point-by-point image of the source. The later tests run on
 * small loops and stored paths whose element order fixes the expected indices.
 */
#include "pathdata/xform/path_xform.h"

#include "platform/vecmat_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/tests/loop_test_support.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

using readtest::Arc;
using readtest::ExpectPt;

trMatrix Rot(const TPt3d& axis, double degrees) {
  const double r = degrees * std::numbers::pi / 180.0;
  trMatrix m;
  return RotationMatrix(m, axis, std::sin(r), std::cos(r));
}
trMatrix Scale(double sx, double sy, double sz) {
  trMatrix m;
  return ScalingMatrix(m, {sx, sy, sz});
}
// The matrix is taken by value, so a call that changes its argument leaves the caller's matrix
// alone.
trMatrix Moved(trMatrix m, const TPt3d& v) { return TranslateMatrix(m, v); }
trMatrix Product(trMatrix a, const trMatrix& b) { return ConcatMatrices(a, b); }

struct XformCase {
  const char* name;
  trMatrix m;
  bool allow3d;
  int32_t type;       // the arc's type afterwards
  int32_t direction;  // its sense when it stays a CIRCLE (the source runs counter-clockwise)
  double radius;      // its radius when it stays a CIRCLE (the source's is 2)
};

// An arc stays a CIRCLE while its image is a circle in a level plane. The half turn about Y keeps
// it level but shows its other side, so its sense turns from 1 to 0 as in a mirror. The scale of 1
// + 4e-5 counts as 1, so the radius stays 2 and does not become 2.00008. A tilted circle fits a
// 3-D arc if those are allowed, but a stretched one is an ellipse and needs a spline either way.
std::vector<XformCase> Cases() {
  return {
      {"identity", trMatrix{}, false, kFeatCircle, 1, 2},
      {"mirror about the X axis", Scale(1, -1, 1), false, kFeatCircle, 0, 2},
      {"rotation about Z and a move", Moved(Rot({0, 0, 1}, 33), {4, -1, 2}), false, kFeatCircle, 1, 2},
      {"uniform scale 2", Scale(2, 2, 2), false, kFeatCircle, 1, 4},
      {"scale within the tolerance of 1", Scale(1 + 4e-5, 1 + 4e-5, 1 + 4e-5), false, kFeatCircle, 1, 2},
      {"half turn about Y", Rot({0, 1, 0}, 180), false, kFeatCircle, 0, 2},
      {"non-uniform XY scale", Scale(2, 1, 1), false, kFeatSpline, 0, 0},
      {"non-uniform, 3-D arcs allowed", Scale(1, 3, 1), true, kFeatSpline, 0, 0},
      {"tilt", Rot({1, 0, 0}, 30), false, kFeatSpline, 0, 0},
      {"tilt, 3-D arcs allowed", Moved(Rot({1, 1, 0}, 50), {1, 2, 3}), true, kFeatArc3D, 0, 0},
      {"tilt after a stretch, 3-D arcs allowed", Product(Rot({1, 0, 0}, 30), Scale(1, 2, 1)), true,
       kFeatSpline, 0, 0},
  };
}

// The source elements of the property: arcs both ways, a full circle and a line.
std::vector<CFeature> Sources() {
  CFeature full = Arc({1, 2, 0.5}, 2, 0, 360, 1);
  return {Arc({1, 2, 0.5}, 2, 20, 220, 1), Arc({-3, 0, 0}, 2, 300, 10, 0), full,
          readtest::Line({0, 0, 0}, {3, 4, 1})};
}

// How far the image of the source's points lies from the transformed element.
double MaxDeviation(const CFeature& source, const CFeature& moved, const trMatrix& m) {
  // Takes 41 evenly spaced points of the source, ends included. Each image is looked up on the
  // moved element by its own parameter, since a spline need not run at the same rate as the arc it
  // replaces. The clamp measures an image beyond an end against that end, so an element that came
  // out too short shows up as a deviation.
  double worst = 0;
  for (int i = 0; i <= 40; ++i) {
    TPt3d p = source.point_at(i / 40.0);
    TransformPos(p, m);
    const double t = std::clamp(moved.param(p), 0.0, 1.0);
    worst = std::max(worst, (moved.point_at(t) - p).length());
  }
  return worst;
}

}  // namespace

TEST(PathXform, ArcsAreKeptRewrittenOrConvertedByTheMatrix) {
  for (const XformCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    PathXform x;
    InitPathXform(x, c.m, true, c.allow3d);
    CFeature f = Arc({1, 2, 0.5}, 2, 20, 220, 1);
    PathXformFeature(x, f);
    ASSERT_EQ(int32_t(f.type), c.type);
    // Sense and radius mean something only for a CIRCLE; the zeros in the other rows are never
    // compared.
    if (c.type == kFeatCircle) {
      EXPECT_EQ(int32_t(f.u.std_feat.feat_type.acircle.direction), c.direction);
      EXPECT_DOUBLE_EQ(double(f.u.std_feat.feat_type.acircle.radius), c.radius);
    }
  }
}

TEST(PathXform, EveryElementStaysOnThePointImageOfTheOriginal) {
  for (const XformCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Receives the scale per axis, from which the extra allowance is worked out. The factor 2 is
    // the radius of the source arcs: for the scale of 1 + 4e-5 the allowance is 2 * 4e-5 = 8e-5,
    // and for a scale of 2 it is 0.
    TPt3d s;
    // A scale kept as 1 by design leaves arcs up to r times the kept difference off the image.
    const double kept = std::fabs(MatrixScale(c.m, s).x - 1) <= kXformScaleTolerance
                            ? 2 * std::fabs(s.x - 1) : 0;
    PathXform x;
    InitPathXform(x, c.m, true, c.allow3d);
    for (const CFeature& src : Sources()) {
      CFeature f = src;
      PathXformFeature(x, f);
      // Copies, because TransformPos changes the point it is given.
      TPt3d a = src.start(), b = src.end();
      ExpectPt(f.start(), TransformPos(a, c.m), xAccuracy + kept);
      ExpectPt(f.end(), TransformPos(b, c.m), xAccuracy + kept);
      EXPECT_LE(MaxDeviation(src, f, c.m), xAccuracy + kept) << "type " << src.type;
    }
  }
}

TEST(PathXform, ClassificationFlags) {
  PathXform x;
  // One negative factor makes a mirror, so flip is set while scale holds the plain size 3. The Z
  // factor of 1 differs from it without making the matrix general, as level arcs depend on X and Y
  // alone.
  InitPathXform(x, Scale(-3, 3, 1), true, true);
  EXPECT_EQ(x.general, 0);
  EXPECT_EQ(x.flip, 1);
  EXPECT_EQ(x.scaled, 1);
  EXPECT_DOUBLE_EQ(x.scale, 3);
  // A quarter turn about Y stands the XY plane upright, so the matrix is general; whether arcs may
  // become 3-D arcs then hangs on the last argument.
  InitPathXform(x, Rot({0, 1, 0}, 90), true, true);
  EXPECT_EQ(x.general, 1);
  EXPECT_EQ(x.arcs_to_3d, 1);
  InitPathXform(x, Rot({0, 1, 0}, 90), true, false);
  EXPECT_EQ(x.arcs_to_3d, 0);
}

TEST(PathXform, UnclassifiedRecordMovesArcsPointByPoint) {
  PathXform x;
  // With the third argument false no flag is set even for a mirror, and the arc is neither turned
  // nor converted. Its start (3, 2, 0) still goes to (3, -2, 0) and its centre (1, 2, 0) to (1,
  // -2, 0).
  InitPathXform(x, Scale(1, -1, 1), false, false);
  EXPECT_EQ(x.general | x.flip | x.scaled | x.arcs_to_3d, 0);
  CFeature f = Arc({1, 2, 0}, 2, 0, 90, 1);
  PathXformFeature(x, f);
  EXPECT_EQ(int32_t(f.type), kFeatCircle);
  EXPECT_EQ(int32_t(f.u.std_feat.feat_type.acircle.direction), 1);  // only the points moved
  ExpectPt(f.start(), {3, -2, 0});
  ExpectPt(FeatureCentre(f), {1, -2, 0});
  InitPathXform(x, Scale(2, 1, 1), false, false);
  f = Arc({0, 0, 0}, 1, 0, 90, 1);
  PathXformFeature(x, f);
  EXPECT_EQ(int32_t(f.type), kFeatCircle);
  // The radius is not rewritten, although the X stretch would have made the arc an ellipse.
  EXPECT_DOUBLE_EQ(double(f.u.std_feat.feat_type.acircle.radius), 1);
}

class PathCopyTransformed : public readtest::PathFixture {};

TEST_F(PathCopyTransformed, MirroredCopyTurnsTheSenseOfItsArcs) {
  Add({Arc({0, 0, 0}, 1, 0, 90, 1), readtest::Line({0, 1, 0}, {0, 0, 0})});
  CPath dest;
  ASSERT_TRUE(dest.open(2, -1));
  ASSERT_TRUE(path_.copy_transformed_to(dest, Scale(1, -1, 1)));
  CFeature f;
  ASSERT_TRUE(dest.get(0, f));
  EXPECT_EQ(int32_t(f.type), kFeatCircle);
  EXPECT_EQ(int32_t(f.u.std_feat.feat_type.acircle.direction), 0);
  ExpectPt(f.end(), {0, -1, 0});
  // A stretched copy carries the arc as a spline.
  dest.clear();
  ASSERT_TRUE(path_.copy_transformed_to(dest, Scale(3, 1, 1)));
  ASSERT_TRUE(dest.get(0, f));
  EXPECT_EQ(int32_t(f.type), kFeatSpline);
  ExpectPt(f.end(), {0, 1, 0}, 1e-9);
  dest.close();
}

// ---- Loop closure ---------------------------------------------------------------------------

namespace {
CFeature Marker(const char* name) {
  CFeature f;
  return MakeMarkerFeature(name, f);
}
}  // namespace

TEST(LoopClosure, ClosedAndSmoothLoops) {
  using looptest::VecLoop;
  struct Case {
    const char* name;
    std::vector<CFeature> loop;
    bool closed, smooth;
  };
  std::vector<CFeature> squareMarked = looptest::Square(0, 0, 2);
  squareMarked.insert(squareMarked.begin(), Marker("start"));
  squareMarked.push_back(Marker("end"));
  std::vector<CFeature> open = looptest::Square(0, 0, 2);
  open.pop_back();
  // Closure compares the ends in X and Y only, so a Z gap of 5 still counts as closed, while a Y
  // gap of two tolerances does not. Markers at either end are passed over, but a loop without
  // motion is open. Smoothness also needs matching directions at the joints: two half circles have
  // them, the corners of a square do not.
  const std::vector<Case> cases = {
      {"full circle", {Arc({1, 1, 0}, 3, 0, 360, 1)}, true, true},
      {"two half circles", {Arc({0, 0, 0}, 1, 0, 180, 1), Arc({0, 0, 0}, 1, 180, 360, 1)}, true, true},
      {"square", looptest::Square(0, 0, 2), true, false},
      {"square between markers", squareMarked, true, false},
      {"open polyline", open, false, false},
      {"ends meet in plan only", {readtest::Line({0, 0, 0}, {1, 0, 0}), readtest::Line({1, 0, 0}, {0, 0, 5})}, true, false},
      {"ends off by twice the tolerance",
       {readtest::Line({0, 0, 0}, {1, 0, 0}), readtest::Line({1, 0, 0}, {0, 2 * xAccuracy, 0})}, false, false},
      {"markers only", {Marker("a"), Marker("b")}, false, false},
      {"empty", {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VecLoop loop(c.loop);
    EXPECT_EQ(loop.is_closed(), c.closed);
    EXPECT_EQ(loop.is_closed_smooth(), c.smooth);
  }
}

TEST_F(PathCopyTransformed, PathReaderAnswersBothClosureForms) {
  Add(looptest::Square(0, 0, 1));
  CPathReader r(&path_);
  EXPECT_TRUE(r.is_closed());
  EXPECT_FALSE(r.is_closed_smooth());
  EXPECT_TRUE(r.is_closed(1e-9));
}

// ---- Searches, copies and appenders ---------------------------------------------------------

class ReaderSearches : public readtest::PathFixture {};

TEST_F(ReaderSearches, FindsByIdsByEvaluationAndByMatch) {
  CFeature dwell;
  MakeDwellFeature(0, 2.5, dwell);
  dwell.u.std_feat.ref = GeoRef{7, 3};
  CFeature marker = Marker("m");
  marker.u.std_feat.ref = GeoRef{7, 3};  // not a move: never found by its ids
  Add({marker, readtest::Line({0, 0, 0}, {1, 0, 0}), dwell, readtest::Line({1, 0, 0}, {1, 1, 0})});
  CFeature last;
  path_.get(3, last);
  last.u.std_feat.ref = GeoRef{7, 3};
  // get filled a copy, so the changed ids reach the path only through put.
  path_.put(3, last);

  CPathReader r(&path_);
  EXPECT_EQ(FindFeatureByIds(r, GeoRef{7, 3}), 2);  // the DWELL counts as a move
  // A search starts at the reader's position and leaves the reader on its match. Without this step
  // from 2 to 3 the next search would find the DWELL again.
  r.next();
  EXPECT_EQ(FindFeatureByIds(r, GeoRef{7, 3}), 3);  // from the reader's position on
  r.reset();
  EXPECT_EQ(FindFeatureByIds(r, GeoRef{8, 3}), -1);

  TPt3d p;
  r.reset();
  EXPECT_EQ(FindFeatureIf(r, FeatureEvalTest{&EvalFeatureAt, 0.5, &p, nullptr}), 1);
  ExpectPt(p, {0.5, 0, 0});
  r.next();
  EXPECT_EQ(FindFeatureIf(r, FeatureEvalTest{&EvalFeatureAt, 1.0, &p, nullptr}), 3);  // dwell skipped
  ExpectPt(p, {1, 1, 0});

  r.reset();
  EXPECT_EQ(FindFeatureMatch(r, [](const CFeature& f) { return f.type == kFeatDwell; }), 2);
  EXPECT_EQ(FindFeatureMatch(r, [](const CFeature& f) { return f.type == kFeatRapid; }), -1);
}

namespace {
// A writer that keeps what it is handed.
struct Recorder : PathBuffer {
  std::vector<CFeature> got;
  bool add(const CFeature& f) override {
    got.push_back(f);
    return true;
  }
};
}  // namespace

TEST_F(ReaderSearches, CopiesUntilAndWhile) {
  AddLines(5);
  Recorder w;
  CPathReader r(&path_);
  r.seek(1);
  CopyReaderUntil(r, w, [](const CFeature& f) { return f.u.std_feat.ref.slot == 103; });
  EXPECT_EQ(r.index(), 3);  // left on the element that stopped it
  r.reset();
  CopyReaderWhile(r, w, [](const CFeature& f) { return f.start().x < 1.5; });
  EXPECT_EQ(r.index(), 2);
  std::vector<double> startX;
  for (const CFeature& f : w.got) startX.push_back(f.start().x);
  EXPECT_EQ(startX, (std::vector<double>{1, 2, 0, 1}));
  // A stop that never comes copies to the end.
  r.seek(3);
  CopyReaderUntil(r, w, [](const CFeature&) { return false; });
  EXPECT_TRUE(r.at_end());
  // Two elements from each of the three copies, as the recorder is not emptied in between.
  EXPECT_EQ(w.got.size(), 6u);
}

TEST_F(ReaderSearches, AppendersAndMarkerInts) {
  AppendMarkerFeature(path_, "MRK.test");
  AppendDwellFeature(path_, 1, 0.75);
  AppendDwellFeature(path_, 0, 1.5);
  Recorder w;
  EXPECT_TRUE(AddCToolToBuffer(w, StrokeStartCT));
  ASSERT_EQ(w.got.size(), 1u);
  EXPECT_EQ(int32_t(w.got[0].type), kFeatCTool);
  EXPECT_EQ(int32_t(w.got[0].u.ctool.code), StrokeStartCT);
  ExpectPt(TPt3d{w.got[0].u.ctool.operand[0], w.got[0].u.ctool.operand[1], w.got[0].u.ctool.operand[2]}, {0, 0, 0});
  // The CTOOL element went to the recorder, so the path holds just the marker and the two dwells.
  ASSERT_EQ(path_.count(), 3);
  CFeature f;
  path_.get(0, f);
  EXPECT_TRUE(f.is_marker("MRK.test"));
  EXPECT_EQ(GetMarkerInt(f), 0);  // no payload yet
  // Changes only the copy in f; the stored marker keeps no payload. The name must survive the
  // number being added.
  ASSERT_TRUE(SetMarkerInt(f, -123456));
  EXPECT_EQ(GetMarkerInt(f), -123456);
  EXPECT_TRUE(f.is_marker("MRK.test"));
  path_.get(1, f);
  EXPECT_EQ(int32_t(f.type), kFeatDwell);
  EXPECT_EQ(int(f.u.std_feat.feat_type.adwell.mode), 0);  // the negated flag
  EXPECT_DOUBLE_EQ(double(f.u.std_feat.feat_type.adwell.amount), 0.75);
  path_.get(2, f);
  EXPECT_EQ(int(f.u.std_feat.feat_type.adwell.mode), 1);
  EXPECT_FALSE(SetMarkerInt(f, 1));  // not a marker
}
