// The operation path output of surface kind 0: per output mode what becomes of a flat spline, a
// tilted spline, a LINE XYZIJK and the rest, measured against the source splines sampled
// densely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/solidsupport/op_path_output.h"

namespace {

// Runs WriteOpPath from passes_ to stored_ with the output mode set in info_, then reads the
// written features back through Stored. SetUp gives each test the same source path: a line, a flat
// and a tilted spline, a LINE XYZIJK and a tool marker. Between picks out the run of motions that
// replaced one spline by matching the spline's end points, and the distance helpers measure that
// run against a dense polyline of the source.
constexpr OpInfoField<int32_t> kSurfaceKind{425};
constexpr OpInfoField<int32_t> kOutputMode{3300};
constexpr OpInfoField<double> kSegmentTolerance{3304};
constexpr OpInfoField<double> kFitTolerance{3312};

CFeature Line(int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  return f;
}

// A quarter circle of radius 3 about (0, 0, 1) as a SPLINE, tilted about the X axis by `tilt`
// degrees.
CFeature ArcSpline(double tilt) {
  // The start (3, 0, 1) lies off the X axis, so tilting moves it; the flat and the tilted spline
  // therefore start at different points and Between can tell them apart.
  CFeature arc = MakeArcFeature({3, 0, 1}, {0, 3, 1}, {0, 0, 1}, 3, 1);
  EXPECT_TRUE(arc.to_spline_in_place());
  if (tilt != 0) {
    trMatrix m;
    RotationMatrix(m, TPt3d{1, 0, 0}, std::sin(tilt * M_PI / 180), std::cos(tilt * M_PI / 180));
    arc.transform(m);
  }
  return arc;
}

std::vector<TPt3d> Samples(const CFeature& spline) {
  Geom::Spline s;
  EXPECT_TRUE(spline.get_spline(s));
  std::vector<TPt3d> v;
  // The 4000 chords along a curve about 4.7 long are each roughly 0.0012, and bow from a radius 3
  // arc by less than 1e-7, far below the tolerances checked.
  for (int i = 0; i <= 4000; ++i) v.push_back(s.eval(i / 4000.0));
  return v;
}

double Distance(const TPt3d& p, const std::vector<TPt3d>& samples) {
  // Fewer than two samples leave this huge value, so a missing curve fails a tolerance check
  // instead of passing it.
  double best = 1e300;
  for (size_t i = 1; i < samples.size(); ++i) {
    const TPt3d a = samples[i - 1], b = samples[i];
    const TPt3d ab{b.x - a.x, b.y - a.y, b.z - a.z};
    const double l2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    // Projects p onto the chord as a fraction of its length; a chord of zero length takes its
    // start point, which avoids dividing by zero.
    double t = l2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y + (p.z - a.z) * ab.z) / l2 : 0;
    // Beyond either end the nearest point of the chord is that end.
    t = std::clamp(t, 0.0, 1.0);
    const TPt3d q{a.x + ab.x * t - p.x, a.y + ab.y * t - p.y, a.z + ab.z * t - p.z};
    best = std::min(best, std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z));
  }
  return best;
}

class OpPathOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    info_ = trOpInfo{};
    info_.setMachineType(0);
    info_.setKind(4);
    info_.set(kSurfaceKind, 0);
    // Chords that use up the whole fit tolerance of 0.004 fail the 0.001 check of mode 1, so the
    // two values must stay apart.
    info_.set(kSegmentTolerance, 0.001);
    info_.set(kFitTolerance, 0.004);
    ASSERT_TRUE(passes_.open(2, -1));
    ASSERT_TRUE(stored_.open(2, -1));
    flat_ = ArcSpline(0);
    tilted_ = ArcSpline(30);
    // Ends where the flat spline starts, but itself starts at x 5, so Between does not take it for
    // the spline's first piece.
    passes_.append(Line(kFeatLine, {5, 0, 1}, {3, 0, 1}));
    passes_.append(flat_);
    passes_.append(tilted_);
    CFeature ijk = Line(kFeatLineIJK, {0, 0, 0}, {1, 1, 0});
    ijk.set_start_ijk({0, 0, 1});
    // Also a unit vector (0.36 + 0.64 = 1), but tilted from the start's, so the tool axis changes
    // along the line.
    ijk.set_end_ijk({0, 0.6, 0.8});
    passes_.append(ijk);
    CFeature marker;
    passes_.append(MakeCToolFeature(ConnectStartCT, {0, 0, 0}, marker));
  }
  void TearDown() override {
    passes_.close();
    stored_.close();
  }
  std::vector<CFeature> Stored() {
    std::vector<CFeature> v(size_t(stored_.count()));
    for (int32_t i = 0; i < stored_.count(); ++i) stored_.get(i, v[size_t(i)]);
    return v;
  }
  trOpInfo info_;
  CPath passes_, stored_;
  CFeature flat_, tilted_;
};

// The features written in place of source feature `which` (1 flat, 2 tilted): those between the
// first LINE (from x 5) and the LINE XYZIJK's replacement at the origin.
std::vector<CFeature> Between(const std::vector<CFeature>& all, const TPt3d& from, const TPt3d& to) {
  std::vector<CFeature> v;
  bool on = false;
  for (const CFeature& f : all) {
    // Markers are skipped without ending the run.
    if (!IsPathMotionType(f.type)) continue;
    const TPt3d s = f.start();
    if (!on && std::fabs(s.x - from.x) < 1e-9 && std::fabs(s.y - from.y) < 1e-9 && std::fabs(s.z - from.z) < 1e-9)
      on = true;
    if (!on) continue;
    v.push_back(f);
    const TPt3d e = f.end();
    // The closing piece is already in the list. With no start match the result is empty; with no
    // end match it runs on to the last motion.
    if (std::fabs(e.x - to.x) < 1e-9 && std::fabs(e.y - to.y) < 1e-9 && std::fabs(e.z - to.z) < 1e-9) break;
  }
  return v;
}

void ExpectChordsWithin(const std::vector<CFeature>& pieces, const CFeature& source, double tol) {
  const auto samples = Samples(source);
  // An empty list would pass the loop below unchecked, and a single chord cannot follow the
  // quarter circle: its middle lies 3 - 2.121 = 0.879 inside the arc.
  ASSERT_GT(pieces.size(), 1u);
  for (const CFeature& f : pieces) {
    // Inner points matter because a chord strays furthest from the curve between its ends; the
    // factor leaves one percent for rounding.
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) EXPECT_LE(Distance(f.point_at(t), samples), tol * 1.01);
  }
}

TEST_F(OpPathOutput, ModeOneLeavesNoSplineAndSegmentsAtTheSegmentTolerance) {
  info_.set(kOutputMode, 1);
  WriteOpPath(passes_, stored_, info_, 0);
  const auto all = Stored();
  // The unary plus hands the macro a plain value instead of a reference to the member.
  for (const CFeature& f : all) EXPECT_NE(+f.type, kFeatSpline);
  for (const CFeature* src : {&flat_, &tilted_}) {
    const auto pieces = Between(all, src->start(), src->end());
    for (const CFeature& f : pieces) EXPECT_EQ(+f.type, kFeatLine);
    ExpectChordsWithin(pieces, *src, 0.001);
  }
}

TEST_F(OpPathOutput, ModeTwoSimplifiesFlatSplinesAndSegmentsTheOthers) {
  info_.set(kOutputMode, 2);
  WriteOpPath(passes_, stored_, info_, 0);
  const auto all = Stored();
  for (const CFeature& f : all) EXPECT_NE(+f.type, kFeatSpline);
  // The flat quarter circle comes back as arcs (what the curve simplifier writes for it).
  const auto flat = Between(all, flat_.start(), flat_.end());
  ASSERT_FALSE(flat.empty());
  bool arcs = false;
  // One arc is enough; lines among the pieces are accepted too.
  for (const CFeature& f : flat) arcs |= f.type == kFeatCircle;
  EXPECT_TRUE(arcs);
  for (const CFeature& f : flat)
    for (double t : {0.0, 0.5, 1.0}) EXPECT_LE(Distance(f.point_at(t), Samples(flat_)), 0.004 * 1.01);
  // The tilted one as plain segments at the fit tolerance.
  const auto tilted = Between(all, tilted_.start(), tilted_.end());
  for (const CFeature& f : tilted) EXPECT_EQ(+f.type, kFeatLine);
  ExpectChordsWithin(tilted, tilted_, 0.004);
}

TEST_F(OpPathOutput, ModeThreeKeepsSplinesAndEveryModeMakesLineIJKALine) {
  for (int32_t mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    // Emptied so that the counts below cover this mode's output alone.
    stored_.clear();
    info_.set(kOutputMode, mode);
    WriteOpPath(passes_, stored_, info_, 0);
    const auto all = Stored();
    int32_t splines = 0, ijk = 0, originLines = 0;
    for (const CFeature& f : all) {
      splines += f.type == kFeatSpline;
      ijk += f.type == kFeatLineIJK;
      // Picks the replacement of the LINE XYZIJK by its end points, compared exactly: the
      // coordinates must come through unchanged.
      originLines += f.type == kFeatLine && f.start().x == 0 && f.start().y == 0 && f.end().x == 1;
    }
    EXPECT_EQ(ijk, 0);
    EXPECT_EQ(originLines, 1);
    EXPECT_EQ(splines, mode == 3 ? 2 : 0);
    // Unmoved: the operation's two coordinate systems agree.
    EXPECT_EQ(all.front().start().x, 5);
    // The connect marker is still written, and still comes last.
    EXPECT_EQ(+all.back().type, kFeatCTool);
  }
}

TEST_F(OpPathOutput, AnotherModeWritesNothing) {
  // The values just below and just above the modes 1 to 3.
  for (int32_t mode : {0, 4}) {
    stored_.clear();
    info_.set(kOutputMode, mode);
    WriteOpPath(passes_, stored_, info_, 0);
    EXPECT_EQ(stored_.count(), 0) << mode;
  }
}

}  // namespace
