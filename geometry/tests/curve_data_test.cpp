/*
 * Checks how spline data is kept in a workgroup's shared curve block and read back. A curve record
 * holds counts and an offset, and its knots and control points lie in the block from that offset
 * on. The tests add bare records, give them data through StoreCurveData and compare what
 * LoadCurveData returns. Sizes can be worked out by hand, at 16 bytes a knot and 32 a control
 * point, and removal, copying and damaged records are checked against them.
 */
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "geo_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using geotest::AppendRecord;
using geotest::GeoTest;

// A quadratic in Bezier form with n spans along x: span i runs from (2i, 0) to (2i + 2, 0)
// through (2i + 1, h).
StoredSpline Quadratic(int spans, double h, double knotScale = 1.0) {
  // Two spans give knots 0, 1, 2 and control points (0, 0), (1, h), (2, 0), (3, h), (4, 0);
  // neighbouring spans share an end point. With equal weights the curve reaches h / 2 at the
  // middle of a span.
  StoredSpline s;
  s.degree = 2;
  for (int i = 0; i <= spans; ++i) s.knots.push_back({i * knotScale, 2});
  for (int i = 0; i < spans; ++i) {
    s.ctrl.push_back({2.0 * i, 0, 0, 1});
    s.ctrl.push_back({2.0 * i + 1, h, 0, 1});
  }
  s.ctrl.push_back({2.0 * spans, 0, 0, 1});
  return s;
}

// Adds a record without spline data and returns its slot; StoreCurveData supplies the data later.
int32_t AddCurveRec(int32_t status = kGeoLive) {
  trCurve c{};
  c.status = status;
  c.join1 = c.join2 = kNoGeoRef;
  c.t1 = 1;
  c.cs = 1;
  c.attr = kAttrCut;
  c.attrSet = -1;
  uint8_t b[kCurveRecSize];
  EncodeCurve(c, b);
  return AppendRecord(kGeoCurve, b);
}

// Returns a copy of the bytes, so it can still be compared after the block has been resized or
// moved.
std::string BlockBytes(int16_t wg) {
  Handle h = GetWGRec(wg)->curveData;
  return std::string(*h, size_t(GetHandleSize(h)));
}

void ExpectSame(const StoredSpline& a, const StoredSpline& b) {
  // The sizes must agree before the loops index both lists by the length of a. Values are compared
  // exactly, because storing must not round them.
  ASSERT_EQ(a.knots.size(), b.knots.size());
  ASSERT_EQ(a.ctrl.size(), b.ctrl.size());
  EXPECT_EQ(a.degree, b.degree);
  EXPECT_EQ(a.flags, b.flags);
  for (size_t i = 0; i < a.knots.size(); ++i) {
    EXPECT_EQ(a.knots[i].value, b.knots[i].value);
    EXPECT_EQ(a.knots[i].mult, b.knots[i].mult);
  }
  for (size_t i = 0; i < a.ctrl.size(); ++i) {
    EXPECT_EQ(a.ctrl[i].x, b.ctrl[i].x);
    EXPECT_EQ(a.ctrl[i].y, b.ctrl[i].y);
    EXPECT_EQ(a.ctrl[i].w, b.ctrl[i].w);
  }
}

class CurveData : public GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    ASSERT_GE(wg_, 1);
  }
  int16_t wg_ = -1;
};

TEST_F(CurveData, StoreWritesHeaderAndDataAtTheOldBlockEnd) {
  const int32_t slot = AddCurveRec();
  const int32_t before = CurveDataBlockSize(wg_);
  StoredSpline s = Quadratic(2, 3);
  s.flags = kCurveRational;
  s.ctrl[1].w = 0.5;
  ASSERT_TRUE(StoreCurveData(wg_, slot, s));
  trCurve rec;
  ASSERT_TRUE(ReadCurveRec(wg_, slot, rec));
  EXPECT_EQ(uint32_t{rec.dataOffset}, uint32_t(before));
  EXPECT_EQ(int32_t{rec.knotCount}, 3);
  EXPECT_EQ(int32_t{rec.ctrlCount}, 5);
  EXPECT_EQ(int32_t{rec.flags}, kCurveRational);
  // Three knots of 16 bytes and five control points of 32 make 208 bytes.
  EXPECT_EQ(CurveDataBlockSize(wg_), before + (3 + 2 * 5) * 16);
  // Box: max x, y, z then min x, y, z of the control points.
  double box[6];
  std::memcpy(box, rec.box, sizeof box);
  EXPECT_EQ(box[0], 4);
  // The box covers the control points, so its top is 3 although the curve itself rises no higher
  // than 1.5.
  EXPECT_EQ(box[1], 3);
  EXPECT_EQ(box[3], 0);
  EXPECT_EQ(box[4], 0);
  // Little-endian doubles: the second control point's weight sits at 3 knots + 1 point + 24.
  const std::string bytes = BlockBytes(wg_);
  double w = 0;
  std::memcpy(&w, bytes.data() + before + 3 * 16 + 32 + 24, 8);
  EXPECT_EQ(w, 0.5);
  StoredSpline back;
  ASSERT_TRUE(LoadCurveData(wg_, slot, back));
  ExpectSame(s, back);
}

TEST_F(CurveData, RemovingOneCurveLowersLaterOffsetsByItsSize) {
  const int32_t a = AddCurveRec(), b = AddCurveRec(), c = AddCurveRec(), freed = AddCurveRec();
  const StoredSpline sa = Quadratic(2, 1), sb = Quadratic(1, 2), sc = Quadratic(3, 5);
  ASSERT_TRUE(StoreCurveData(wg_, a, sa));
  ASSERT_TRUE(StoreCurveData(wg_, b, sb));
  ASSERT_TRUE(StoreCurveData(wg_, c, sc));
  // b is kept for undo (status 2): its offset still moves. A free slot's offset does not.
  trCurve rb, rf;
  ReadCurveRec(wg_, b, rb);
  rb.status = kGeoDeletedForUndo;
  WriteCurveRec(wg_, b, rb);
  ReadCurveRec(wg_, freed, rf);
  rf.status = kGeoFree;
  // This lies behind the data of a, so it would be lowered too if the status were ignored.
  rf.dataOffset = 5000;
  WriteCurveRec(wg_, freed, rf);
  const uint32_t offB = GetCurveDataOffset(wg_, b), offC = GetCurveDataOffset(wg_, c);
  // This is 208 bytes; b takes 128 and c 288, and both must move down by the size of a, not by
  // their own.
  const int32_t sizeA = (3 + 2 * 5) * 16;
  const int32_t block = CurveDataBlockSize(wg_);

  ASSERT_TRUE(RemoveCurveData(wg_, a));
  EXPECT_EQ(GetCurveDataOffset(wg_, a), 0u);
  EXPECT_EQ(GetCurveDataOffset(wg_, b), offB - sizeA);
  EXPECT_EQ(GetCurveDataOffset(wg_, c), offC - sizeA);
  EXPECT_EQ(GetCurveDataOffset(wg_, freed), 5000u);
  EXPECT_EQ(CurveDataBlockSize(wg_), block - sizeA);
  StoredSpline back;
  ASSERT_TRUE(LoadCurveData(wg_, b, back));
  ExpectSame(sb, back);
  ASSERT_TRUE(LoadCurveData(wg_, c, back));
  ExpectSame(sc, back);
}

TEST_F(CurveData, ABadRecordIsReportedAndNothingMoves) {
  struct Case {
    const char* what;
    int32_t knots, ctrl;
    uint32_t offset;
  };
  // The last two rows look small in 32-bit arithmetic: 0xFFFFFFF0 plus the 32 bytes of one control
  // point wraps to 16, and 0x7FFFFFFF knots of 16 bytes wrap to -16. A test on such a wrapped sum
  // could accept them.
  const Case cases[] = {
      {"negative knot count", -1, 3, 1},
      {"negative control-point count", 2, -4, 1},
      {"data past the block end", 3, 5, 100},
      {"offset past the block end", 0, 1, 0xFFFFFFF0u},
      {"counts that overflow", 0x7FFFFFFF, 0x7FFFFFFF, 1},
  };
  const int32_t good = AddCurveRec();
  ASSERT_TRUE(StoreCurveData(wg_, good, Quadratic(2, 1)));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const int32_t slot = AddCurveRec();
    trCurve rec;
    ReadCurveRec(wg_, slot, rec);
    rec.knotCount = k.knots;
    rec.ctrlCount = k.ctrl;
    rec.degree = 2;
    rec.dataOffset = k.offset;
    WriteCurveRec(wg_, slot, rec);
    const std::string before = BlockBytes(wg_);
    // Emptied for each row, so an alert found below comes from this row's calls.
    OSKClearMessageBoxLog();
    EXPECT_FALSE(CheckCurveData(wg_, slot));
    EXPECT_FALSE(RemoveCurveData(wg_, slot));
    StoredSpline s;
    EXPECT_FALSE(LoadCurveData(wg_, slot, s));
    double p[3] = {7, 7, 7};
    EXPECT_FALSE(CurvePointAt(wg_, slot, 0.5, 1, p));
    EXPECT_EQ(p[0], 7);
    EXPECT_FALSE(Alerts().empty());
    EXPECT_EQ(BlockBytes(wg_), before);
    EXPECT_EQ(GetCurveDataOffset(wg_, slot), k.offset);
  }
  // The curve stored first shares the block with the bad records and must come through unchanged.
  StoredSpline back;
  ASSERT_TRUE(LoadCurveData(wg_, good, back));
  ExpectSame(Quadratic(2, 1), back);
}

TEST_F(CurveData, PointsAndTangentsUseNormalisedParameters) {
  const int32_t slot = AddCurveRec();
  // Knot values 10 and 30: the parameter is normalised whatever the knots say.
  StoredSpline s = Quadratic(2, 2, 20.0);
  for (Knot& k : s.knots) k.value += 10;
  ASSERT_TRUE(StoreCurveData(wg_, slot, s));
  // The knots are now 10, 30 and 50, so t = 0.25 means 10 + 0.25 * 40 = 20, the middle of the
  // first span, where the curve is at (1, 1).
  struct Case {
    double t, x, y;
  } cases[] = {{0, 0, 0}, {0.25, 1, 1}, {0.5, 2, 0}, {0.75, 3, 1}, {1, 4, 0}};
  for (const Case& k : cases) {
    double p[3] = {};
    ASSERT_TRUE(CurvePointAt(wg_, slot, k.t, 0, p)) << k.t;
    EXPECT_NEAR(p[0], k.x, 1e-12) << k.t;
    EXPECT_NEAR(p[1], k.y, 1e-12) << k.t;
  }
  double v[3] = {};
  ASSERT_TRUE(CurveTangentAt(wg_, slot, 0.25, 0, v));
  // x gains 4 while t runs from 0 to 1, so a result of 1 means the tangent has unit length.
  EXPECT_NEAR(v[0], 1, 1e-12);
  EXPECT_NEAR(v[1], 0, 1e-12);
  const double on[3] = {3, 1, 0}, off[3] = {3, 1.01, 0};
  EXPECT_TRUE(IsPointOnStoredCurve(wg_, slot, true, 1e-6, on));
  EXPECT_FALSE(IsPointOnStoredCurve(wg_, slot, true, 1e-3, off));
}

TEST_F(CurveData, ReverseReflectsKnotsAndKeepsTheCurve) {
  StoredSpline s = Quadratic(2, 2);
  s.knots[1].value = 0.25;  // uneven spans
  StoredSpline r = s;
  ReverseStoredSpline(r);
  // The reflection gives 0 + 2 - 0.25 = 1.75. Evenly spaced knots would reflect onto themselves
  // and show nothing.
  EXPECT_EQ(r.knots[1].value, 1.75);
  for (double t : {0.0, 0.2, 0.6, 1.0}) {
    TPt3d a, b;
    ASSERT_TRUE(StoredSplinePoint(s, t, a));
    ASSERT_TRUE(StoredSplinePoint(r, 1 - t, b));
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
  }
}

TEST_F(CurveData, CopyAppendsToTheTargetWorkgroup) {
  const int32_t slot = AddCurveRec();
  ASSERT_TRUE(StoreCurveData(wg_, slot, Quadratic(3, 4)));
  int16_t index = 0;
  const int16_t other = NewWorkgroup(&index);
  ASSERT_GE(other, 1);
  // AddCurveRec takes no workgroup, so the new one must be current before the target slot is made.
  ASSERT_TRUE(SetCurWG(other));
  const int32_t target = AddCurveRec();
  const int32_t size = CurveDataBlockSize(other);
  ASSERT_TRUE(CopyCurveData(wg_, slot, other, target));
  EXPECT_EQ(GetCurveDataOffset(other, target), uint32_t(size));
  StoredSpline back;
  ASSERT_TRUE(LoadCurveData(other, target, back));
  ExpectSame(Quadratic(3, 4), back);
}

TEST_F(CurveData, CurvesSurviveSaveAndReopen) {
  const int32_t a = AddCurveRec(), b = AddCurveRec();
  ASSERT_TRUE(StoreCurveData(wg_, a, Quadratic(2, 1)));
  ASSERT_TRUE(StoreCurveData(wg_, b, Quadratic(4, 3)));
  // With a removed, b is saved at an offset already lowered by 208 bytes, which must still fit the
  // shortened block after reopening.
  ASSERT_TRUE(RemoveCurveData(wg_, a));
  ASSERT_TRUE(SaveWorkgroups());
  Reopen();
  ASSERT_TRUE(LoadWorkgroupTable());
  StoredSpline back;
  ASSERT_TRUE(LoadCurveData(wg_, b, back));
  ExpectSame(Quadratic(4, 3), back);
  double p[3];
  // With four spans t = 0.125 is knot value 0.5, the middle of the first span, so x = 1 and y = 3
  // / 2.
  ASSERT_TRUE(CurvePointAt(wg_, b, 0.125, 0, p));
  EXPECT_NEAR(p[0], 1, 1e-12);
  EXPECT_NEAR(p[1], 1.5, 1e-12);
}

}  // namespace
