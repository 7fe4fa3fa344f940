// Toolpath elements into part geometry, element kind by element kind; the points of a path's
// moves; the curves fitted through runs of line moves, and the resampling under them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "document/tests/partio/partio_fixture.h"
#include "exchange/listings/toolpath_geometry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/joins.h"
#include "geometry/machine_cs.h"
#include "geometry/curve_data.h"
#include "geometry/workgroups.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

using readtest::Arc;
using readtest::Line;
using readtest::Move;

template <typename T>
T V(T v) {
  return v;
}

struct Made {
  std::vector<std::pair<int32_t, trPoint>> points;
  std::vector<std::pair<int32_t, trLine>> lines;
  std::vector<std::pair<int32_t, trCircle>> arcs;
  std::vector<std::pair<int32_t, trCurve>> curves;
};

// The live entities of the current workgroup.
Made Collect() {
  Made m;
  for (int32_t s = 1; s <= GetPointCount(false); ++s) {
    trPoint p;
    if (GetPointRecord(s, false, p) && !IsDeletedStatus(p.status)) m.points.push_back({s, p});
  }
  for (int32_t s = 1; s <= GetLineCount(false); ++s) {
    trLine l;
    if (GetLineRecord(s, false, l) && !IsDeletedStatus(l.status)) m.lines.push_back({s, l});
  }
  for (int32_t s = 1; s <= GetCircleCount(false); ++s) {
    trCircle c;
    if (GetCircleRecord(s, false, c) && !IsDeletedStatus(c.status)) m.arcs.push_back({s, c});
  }
  for (int32_t s = 1; s <= GetCurveCount(false); ++s) {
    trCurve c;
    if (GetCurveRecord(s, c) && !IsDeletedStatus(c.status)) m.curves.push_back({s, c});
  }
  return m;
}

TPt3d At(const trPoint& p) { return {V(p.x), V(p.y), V(p.z)}; }

class ToolpathGeometry : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("togeo.ekvx"));
    ASSERT_TRUE(path_.open(2, -1));
  }
  void TearDown() override {
    path_.close();
    parttest::PartFlowTest::TearDown();
  }
  // Both points hold the entity in both slots and are marked joined; the entity holds them.
  static void ExpectHeldBy(const Made& m, const GeoRef& entity, const GeoRef& j1, const GeoRef& j2) {
    ASSERT_EQ(m.points.size(), 2u);
    for (const auto& [slot, p] : m.points) {
      EXPECT_EQ(V(p.joined), 1);
      EXPECT_TRUE(V(p.ref1) == entity);
      EXPECT_TRUE(V(p.ref2) == entity);
    }
    EXPECT_TRUE(j1 == MakeGeoRef(m.points[0].first, kGeoPoint));
    EXPECT_TRUE(j2 == MakeGeoRef(m.points[1].first, kGeoPoint));
  }
  CPath path_;
};

TEST_F(ToolpathGeometry, ARapidIsAnUnfedLineBetweenTwoConnectedPoints) {
  for (int32_t type : {int32_t(kFeatRapid), int32_t(kFeatLine)}) {
    SCOPED_TRACE(type);
    const Made before = Collect();
    ASSERT_TRUE(before.points.empty() && before.lines.empty());
    FeatureToGeo(Move(type, {1, 2, 3}, {4, 6, 3}));
    const Made m = Collect();
    ASSERT_EQ(m.lines.size(), 1u);
    const trLine& l = m.lines[0].second;
    EXPECT_EQ(V(l.feed), type == kFeatRapid ? 0 : 1);
    EXPECT_NEAR(V(l.angle), std::atan2(4.0, 3.0) * 180 / M_PI, 1e-9);
    EXPECT_EQ(V(l.joined), 1);
    EXPECT_EQ(V(l.kind), 16);
    ExpectHeldBy(m, MakeGeoRef(m.lines[0].first, kGeoLine), V(l.join1), V(l.join2));
    EXPECT_EQ(At(m.points[0].second), (TPt3d{1, 2, 3}));
    EXPECT_EQ(At(m.points[1].second), (TPt3d{4, 6, 3}));
    for (const auto& [slot, p] : m.points) DeleteGeo(MakeGeoRef(slot, kGeoPoint), false, false, true);
    DeleteGeo(MakeGeoRef(m.lines[0].first, kGeoLine), false, false, true);
  }
}

TEST_F(ToolpathGeometry, AFullCircleIsOneArcWithoutPoints) {
  FeatureToGeo(Arc({1, 1, 0}, 2, 30, 30 + 360, 1));
  Made m = Collect();
  EXPECT_TRUE(m.points.empty());
  ASSERT_EQ(m.arcs.size(), 1u);
  EXPECT_EQ(V(m.arcs[0].second.joined), 0);
  EXPECT_DOUBLE_EQ(V(m.arcs[0].second.radius), 2);
  // A part arc: its two points, joined.
  FeatureToGeo(Arc({0, 0, 1}, 3, 0, 90, 0));
  m = Collect();
  ASSERT_EQ(m.arcs.size(), 2u);
  const trCircle& a = m.arcs[1].second;
  EXPECT_EQ(V(a.dir), 0u);
  EXPECT_EQ(V(a.joined), 1);
  EXPECT_EQ(V(a.kind), 20);
  EXPECT_DOUBLE_EQ(V(a.centre[2]), 1);
  ExpectHeldBy(m, MakeGeoRef(m.arcs[1].first, kGeoCircle), V(a.join1), V(a.join2));
}

TEST_F(ToolpathGeometry, PointsCubicsAndControlsMakeWhatTheirKindMakes) {
  CFeature point = Move(kFeatPoint, {5, 5, 5}, {5, 5, 5});
  FeatureToGeo(point);
  Made m = Collect();
  ASSERT_EQ(m.points.size(), 1u);
  EXPECT_EQ(V(m.points[0].second.joined), 0);
  FeatureToGeo(readtest::Control(EndJump));
  EXPECT_EQ(Collect().points.size(), 1u);
  CFeature cubic;
  const Ctrl q[4] = {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 1, 1}, {4, 0, 0, 1}};
  cubic.set_cubic(q);
  FeatureToGeo(cubic);
  m = Collect();
  EXPECT_EQ(m.points.size(), 1u);  // no end points for a cubic
  ASSERT_EQ(m.curves.size(), 1u);
  EXPECT_EQ(V(m.curves[0].second.degree), 3);
  EXPECT_EQ(V(m.curves[0].second.ctrlCount), 4);
}

// The attribute byte after the move class in field 0.
TEST_F(ToolpathGeometry, TheMoveClassMarksTheEntity) {
  struct Case {
    int32_t moveClass;
    uint8_t set, clear;
  } cases[] = {{1, 0x00, 0xA0}, {5, 0x00, 0xA0}, {4, 0x20, 0x00}, {0, 0x80, 0x20}, {2, 0x80, 0x20}};
  for (const Case& c : cases) {
    SegmentToGeoXYZ(0, 0, 0, 1, 1, 0, c.moveClass);
    const Made m = Collect();
    ASSERT_FALSE(m.lines.empty());
    const uint8_t attr = V(m.lines.back().second.attr);
    EXPECT_EQ(attr & c.set, c.set) << c.moveClass;
    EXPECT_EQ(attr & c.clear, 0) << c.moveClass;
  }
}

TEST_F(ToolpathGeometry, MovePointsStartAgainAfterEachRapid) {
  for (const CFeature& f : {Move(kFeatRapid, {0, 0, 5}, {0, 0, 1}), Line({0, 0, 1}, {2, 0, 1}),
                            Line({2, 0, 1}, {2, 2, 1}), Move(kFeatRapid, {2, 2, 1}, {5, 5, 1}),
                            Line({5, 5, 0}, {6, 5, 0})})
    path_.append(f);
  AddPathMovePoints(path_, 3);
  const Made m = Collect();
  std::vector<TPt3d> at;
  for (const auto& [slot, p] : m.points) {
    at.push_back(At(p));
    EXPECT_EQ(V(p.cs), 3);
    EXPECT_EQ(V(p.attr), 0x80);
    EXPECT_EQ(V(p.joined), 0);
  }
  EXPECT_EQ(at, (std::vector<TPt3d>{{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {5, 5, 0}, {6, 5, 0}}));
}

// Selected complete operations only; a mill operation's output path (kind 3) when it has one,
// else its toolpath.
TEST_F(ToolpathGeometry, SelectedCompleteOperationsReadTheirOutputPathWhenThereIsOne) {
  auto makeOp = [](int16_t op, int32_t status, bool selected, const std::vector<CFeature>& toolpath,
                   const std::vector<CFeature>& output) {
    ASSERT_TRUE(NewOp(op));
    SetOpStatus(op, status);
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(0);
    info.setKind(1);
    SetOpInfo(op, info);
    for (const auto& [kind, elements] : {std::pair{0, &toolpath}, std::pair{3, &output}}) {
      if (elements->empty()) continue;
      CPath p;
      ASSERT_TRUE(p.open_ex(kind, GetOpDataIndex(op), false, 1, 0));
      p.clear();
      for (const CFeature& f : *elements) p.append(f);
      ASSERT_TRUE(p.close());
    }
    SetOpTileSelected(op, selected);
  };
  makeOp(1, 2, true, {Line({0, 0, 0}, {1, 0, 0})}, {Line({0, 5, 0}, {1, 5, 0}), Line({1, 5, 0}, {1, 6, 0})});
  makeOp(2, 2, true, {Line({0, 9, 0}, {2, 9, 0})}, {});
  makeOp(3, 2, false, {Line({0, 20, 0}, {1, 20, 0})}, {});
  makeOp(4, 1, true, {Line({0, 30, 0}, {1, 30, 0})}, {});
  ToolpathToGeometry();
  const Made m = Collect();
  std::vector<std::pair<TPt3d, TPt3d>> lines;
  for (const auto& [slot, l] : m.lines)
    lines.push_back({{V(l.start[0]), V(l.start[1]), V(l.start[2])}, {V(l.end[0]), V(l.end[1]), V(l.end[2])}});
  const std::vector<std::pair<TPt3d, TPt3d>> want = {
      {{0, 5, 0}, {1, 5, 0}}, {{1, 5, 0}, {1, 6, 0}}, {{0, 9, 0}, {2, 9, 0}}};
  EXPECT_EQ(lines, want);
  DeselectAllTiles();
}

// An output path lies in the operation's own CS; read in another first CS (its alternate one),
// it is carried over into that CS first, and the current CS comes back afterwards.
TEST_F(ToolpathGeometry, AnOutputPathInAnotherCSIsCarriedIntoTheFirstCS) {
  trMatrix shifted;
  shifted.cls = kMatTranslate;
  shifted.m[0][3] = 10;  // this CS's origin lies at x 10 of the part
  const int16_t other = NewCSFromMatrix(shifted, 1, "shifted");
  ASSERT_GT(other, 0);
  const int16_t own = GetCurCS();
  ASSERT_NE(own, other);
  ASSERT_TRUE(NewOp(1));
  SetOpStatus(1, 2);
  trOpInfo info;
  std::memset(info.bytes, 0, sizeof info.bytes);
  info.setMachineType(0);
  info.setKind(1);
  SetOpInfo(1, info);
  SetOpCS(1, own);
  SetOpAltCS(1, other);
  for (int kind : {0, 3}) {
    CPath p;
    ASSERT_TRUE(p.open_ex(kind, GetOpDataIndex(1), false, 1, 0));
    p.clear();
    p.append(Line({0, 0, 0}, {1, 0, 0}));
    ASSERT_TRUE(p.close());
  }
  SetOpTileSelected(1, true);
  ToolpathToGeometry();
  EXPECT_EQ(GetCurCS(), own);
  const Made m = Collect();
  ASSERT_EQ(m.lines.size(), 1u);
  const trLine& l = m.lines[0].second;
  EXPECT_NEAR(V(l.start[0]), -10, 1e-9);
  EXPECT_NEAR(V(l.end[0]), -9, 1e-9);
  DeselectAllTiles();
}

// An operation whose CS lies on the machine side only (a temporary CS, not in the part): the
// geometry needs a part CS, so one is made with the same matrix and work piece and no name, and a
// second conversion finds that one again instead of making another. The lines lie where the CS's
// matrix, applied by hand, puts the path's points: a quarter turn about Z, moved to (5, 0, 2).
TEST_F(ToolpathGeometry, AnOperationInATemporaryMachineCSGetsAPartCSLikeItOnceAndItsGeometryThere) {
  trMatrix turned;
  turned.m[0][0] = 0, turned.m[0][1] = -1, turned.m[0][3] = 5;
  turned.m[1][0] = 1, turned.m[1][1] = 0;
  turned.m[2][3] = 2;
  ClassifyMatrix(turned);
  const int16_t temp = AddTempCS(turned, 1);
  ASSERT_TRUE(IsTempMachineCS(temp));
  const int16_t own = GetCurCS();
  ASSERT_TRUE(NewOp(1));
  SetOpStatus(1, 2);
  trOpInfo info;
  std::memset(info.bytes, 0, sizeof info.bytes);
  info.setMachineType(0);
  info.setKind(1);
  SetOpInfo(1, info);
  SetOpCS(1, temp);
  {
    CPath p;
    ASSERT_TRUE(p.open_ex(0, GetOpDataIndex(1), false, 1, 0));
    p.clear();
    p.append(Line({1, 0, 0}, {1, 2, 0}));
    ASSERT_TRUE(p.close());
  }
  SetOpTileSelected(1, true);
  // The part-side position of a point of CS cs, by the matrix's rows.
  auto inPart = [](int16_t cs, const double* at) {
    const trMatrix& m = *GetCSMatrix(cs);
    TPt3d q;
    double* out[3] = {&q.x, &q.y, &q.z};
    for (int r = 0; r < 3; ++r) *out[r] = m.m[r][0] * at[0] + m.m[r][1] * at[1] + m.m[r][2] * at[2] + m.m[r][3];
    return q;
  };
  const int16_t csBefore = GetCSCount();
  int16_t made = 0;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    ToolpathToGeometry();
    EXPECT_EQ(GetCurCS(), own);
    EXPECT_EQ(GetCSCount(), csBefore + 1) << "one CS made by the first run, found again by the second";
    const Made m = Collect();
    ASSERT_EQ(m.lines.size(), size_t(run));
    const trLine& l = m.lines.back().second;
    if (run == 1) made = V(l.cs);
    ASSERT_GT(made, 0) << "a part CS, not the temporary one";
    EXPECT_EQ(V(l.cs), made);
    EXPECT_FALSE(IsTempMachineCS(made));
    EXPECT_EQ(GetCSWorkpiece(made), 1);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(GetCSMatrix(made)->m[r][c], turned.m[r][c], 1e-12) << r << c;
    const double from[3] = {V(l.start[0]), V(l.start[1]), V(l.start[2])};
    const double to[3] = {V(l.end[0]), V(l.end[1]), V(l.end[2])};
    const TPt3d s = inPart(made, from), e = inPart(made, to);
    EXPECT_NEAR((s - TPt3d{5, 1, 2}).length(), 0, 1e-9) << s.x << " " << s.y << " " << s.z;
    EXPECT_NEAR((e - TPt3d{3, 1, 2}).length(), 0, 1e-9) << e.x << " " << e.y << " " << e.z;
  }
  DeselectAllTiles();
}

// A lathe operation reads its toolpath, never the path of kind 3 that mill operations output.
TEST_F(ToolpathGeometry, ALatheOperationReadsItsToolpath) {
  ASSERT_TRUE(NewOp(1));
  SetOpStatus(1, 2);
  trOpInfo info;
  std::memset(info.bytes, 0, sizeof info.bytes);
  info.setMachineType(1);
  info.setKind(1);
  SetOpInfo(1, info);
  for (const auto& [kind, y] : {std::pair{0, 1.0}, std::pair{3, 7.0}}) {
    CPath p;
    ASSERT_TRUE(p.open_ex(kind, GetOpDataIndex(1), false, 1, 0));
    p.clear();
    p.append(Line({0, y, 0}, {2, y, 0}));
    ASSERT_TRUE(p.close());
  }
  SetOpTileSelected(1, true);
  ToolpathToGeometry();
  const Made m = Collect();
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_EQ(V(m.lines[0].second.start[1]), 1.0);
  DeselectAllTiles();
}

TEST(ResamplePolyline, EqualStepsAlongTheRun) {
  struct Case {
    std::vector<TPt3d> in;
    double step;
    std::vector<TPt3d> out;
  } cases[] = {
      {{{0, 0, 0}, {10, 0, 0}}, 3, {{0, 0, 0}, {10.0 / 3, 0, 0}, {20.0 / 3, 0, 0}, {10, 0, 0}}},
      // Total 4 along an L: two steps of 2, the middle one at the corner.
      {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, 2, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}},
      {{{0, 0, 0}, {1, 0, 0}, {1, 3, 0}}, 1.9, {{0, 0, 0}, {1, 1, 0}, {1, 3, 0}}},
      // Shorter than one step: the last point only.
      {{{0, 0, 0}, {1, 0, 0}}, 5, {{1, 0, 0}}},
  };
  for (const Case& c : cases) {
    const std::vector<TPt3d> out = ResamplePolyline(c.in, c.step);
    ASSERT_EQ(out.size(), c.out.size());
    for (size_t i = 0; i < out.size(); ++i) readtest::ExpectPt(out[i], c.out[i], 1e-12);
  }
}

// Gentle turns give one curve with points at its two ends; a corner sharper than 25 degrees
// ends it there and starts the next curve at the corner.
TEST_F(ToolpathGeometry, RunsOfLineMovesBecomeCurvesSplitAtSharpCorners) {
  const double cosLimit = std::cos(25 * M_PI / 180);
  std::vector<TPt3d> arc;
  for (int k = 0; k <= 12; ++k) {
    const double a = k * 10 * M_PI / 180;  // 10 degrees a step
    arc.push_back({10 * std::cos(a), 10 * std::sin(a), 0});
  }
  for (size_t k = 1; k < arc.size(); ++k) path_.append(Line(arc[k - 1], arc[k]));
  FitPathSplines(path_, 0.5, 0, cosLimit, 0.05);
  Made m = Collect();
  ASSERT_EQ(m.curves.size(), 1u);
  ASSERT_EQ(m.points.size(), 2u);
  readtest::ExpectPt(At(m.points[0].second), arc.front());
  readtest::ExpectPt(At(m.points[1].second), arc.back());
  EXPECT_EQ(V(m.curves[0].second.joined), 1);
  for (const auto& [slot, p] : m.points) EXPECT_TRUE(V(p.ref1) == MakeGeoRef(m.curves[0].first, kGeoCurve));

  // Now a right angle in the middle of a straight run.
  path_.clear();
  for (int k = 0; k < 4; ++k) path_.append(Line({double(k), 20, 0}, {double(k + 1), 20, 0}));
  for (int k = 0; k < 4; ++k) path_.append(Line({4, 20.0 + k, 0}, {4, 21.0 + k, 0}));
  FitPathSplines(path_, 0.5, 0, cosLimit, 0.05);
  m = Collect();
  ASSERT_EQ(m.curves.size(), 3u);
  ASSERT_EQ(m.points.size(), 6u);
  std::vector<TPt3d> ends;
  for (size_t i = 2; i < 6; ++i) ends.push_back(At(m.points[i].second));
  EXPECT_EQ(ends, (std::vector<TPt3d>{{0, 20, 0}, {4, 20, 0}, {4, 20, 0}, {4, 24, 0}}));
}

TEST_F(ToolpathGeometry, RunsOfTwoPointsAndRapidsMakeNoCurve) {
  path_.append(Line({0, 0, 0}, {1, 0, 0}));
  path_.append(Move(kFeatRapid, {1, 0, 0}, {1, 0, 5}));
  path_.append(Line({1, 0, 5}, {2, 0, 5}));
  FitPathSplines(path_, 0.5, 0, std::cos(25 * M_PI / 180), 0.05);
  const Made m = Collect();
  EXPECT_TRUE(m.curves.empty());
  EXPECT_TRUE(m.points.empty());
}

}  // namespace
