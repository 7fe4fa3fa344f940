// A hole feature's numbered fields, records, segment and face lists and coordinate systems as
// plug-ins see them, on holes at circles of a part whose work pieces sit turned on the machine.
// Coordinates are checked against independent 4x4 arithmetic on the systems' world matrices.
#include "plugins/api/hole/hole_data_api.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document/part_file.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "geometry/tests/cs_fixture.h"
#include "geometry/workgroups.h"
#include "plugins/tests/api/hole/hole_test_support.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

using namespace cstest;
using namespace holetest;

// Writes hole data through the qv_ calls and checks it both through the matching getters and in
// the HoleFeatureRec behind the hole number, so the interface and the stored values are tied
// together. PlainHole supplies a starting hole from rows of start depth, end depth, start diameter
// and end diameter. Numbers that a caller sees are in the work piece's XY system, while the record
// keeps them in the hole's own system, so comparisons must not mix the two. The bottom point is
// derived from top, axis, last segment, end type and point angle, and only some writes recompute
// it.
class HoleDataApi : public HoleApiTest {};

TEST_F(HoleDataApi, TheBottomFollowsTheSegmentsTheEndTypeAndThePointAngle) {
  const int32_t h = PlainHole({{0, 10, 8, 8}, {10, 20, 8, 8}});
  struct Case {
    int32_t endType;
    double angle;
    double depth;  // below the top along the axis
  } cases[] = {
      {1, 118, 20 + 4 / std::tan(59 * M_PI / 180)},  // 22.4034
      {3, 118, 20 + 4 / std::tan(59 * M_PI / 180)},
      {2, 118, 20},
      {4, 118, 20},
      {5, 118, 24},   // a ball of half the end diameter
      {1, 180, 20},   // no cone at a straight angle
      {1, 0, 20},
  };
  // The angle goes in first and the end type second, and the bottom is read after both. For types
  // 1 and 3 the cone adds the end radius over the tangent of half the point angle: 4 / tan 59° =
  // 2.4034 below the last segment's end at 20. Going from the type 3 row to the type 2 row changes
  // the type alone, so that write must recompute the bottom by itself.
  for (const Case& c : cases) {
    ASSERT_EQ(qv_SetHoleFeatureInfoD(h, 14, &c.angle), 0);
    ASSERT_EQ(qv_SetHoleFeatureInfoI(h, 18, c.endType), 0);
    const HoleFeatureRec& r = *GetHoleRec(h);
    EXPECT_NEAR(r.topPoint[2] - r.bottomPoint[2], c.depth, 1e-9) << c.endType << " " << c.angle;
  }
  // Ties the formula used as the expected value to a plain number, so a slip in the formula cannot
  // hide on both sides of the comparison.
  EXPECT_NEAR(20 + 4 / std::tan(59 * M_PI / 180), 22.4034, 5e-5);

  // The top moves alone; the next point-angle write brings the bottom along.
  const double angle = 118;
  // The last case left the angle at 0, which gives no cone, so 118 has to be put back before the
  // bottom is measured again.
  ASSERT_EQ(qv_SetHoleFeatureInfoD(h, 14, &angle), 0);
  ASSERT_EQ(qv_SetHoleFeatureInfoI(h, 18, 1), 0);
  double top[3], bottomBefore[3], bottom[3];
  ASSERT_EQ(qv_GetHoleFeatureInfoD(h, 17, bottomBefore), 0);
  ASSERT_EQ(qv_GetHoleFeatureInfoD(h, 16, top), 0);
  top[2] += 3;
  ASSERT_EQ(qv_SetHoleFeatureInfoD(h, 16, top), 0);
  ASSERT_EQ(qv_GetHoleFeatureInfoD(h, 17, bottom), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(bottom[i], bottomBefore[i], 1e-12);
  // Writing the same angle again is enough to trigger the recompute; the value need not change.
  // The bottom then sits the same depth under the raised top, hence 3 higher.
  ASSERT_EQ(qv_SetHoleFeatureInfoD(h, 14, &angle), 0);
  ASSERT_EQ(qv_GetHoleFeatureInfoD(h, 17, bottom), 0);
  EXPECT_NEAR(bottom[2], bottomBefore[2] + 3, 1e-9);

  // Segments added or removed leave the bottom; a depth write of the last one recomputes it.
  const HoleFeatureRec& r = *GetHoleRec(h);
  // Read from the record rather than through the getters, because only in the hole's own system is
  // the depth a plain difference of Z values.
  const double depthBefore = r.topPoint[2] - r.bottomPoint[2];  // the hole's axis is its Z
  HoleSegmentInfoX extra{1, 1, 0, 8, 8, 20, 25};
  ASSERT_EQ(qv_AddHoleSegment(h, &extra, nullptr), 0);
  EXPECT_NEAR(r.topPoint[2] - r.bottomPoint[2], depthBefore, 1e-9);
  const double end = 30;
  // Segment numbers start at 1, so 3 is the segment just added, and field 7 is its end depth. The
  // new depth is 30 + 2.4034 = 32.4034.
  ASSERT_EQ(qv_SetHoleSegmentInfoD(h, 3, 7, &end), 0);
  EXPECT_NEAR(r.topPoint[2] - r.bottomPoint[2], 30 + 4 / std::tan(59 * M_PI / 180), 1e-9);
  // The remaining last segment ends at 20, yet the depth stays 32.4034: after a removal the bottom
  // is out of step with the segments until a write that recomputes it.
  ASSERT_EQ(qv_RemoveHoleSegment(h, 3, nullptr), 0);
  EXPECT_NEAR(r.topPoint[2] - r.bottomPoint[2], 30 + 4 / std::tan(59 * M_PI / 180), 1e-9);

  // No segments: the bottom is the top.
  ASSERT_EQ(qv_ClearHoleFeatureSegments(h), 0);
  // With the segments gone this write recomputes the bottom without an end depth or an end
  // diameter, so neither a length nor a cone is added even though type 1 with 118 degrees would
  // call for one.
  ASSERT_EQ(qv_SetHoleFeatureInfoI(h, 18, 1), 0);
  ASSERT_EQ(qv_GetHoleFeatureInfoD(h, 17, bottom), 0);
  ASSERT_EQ(qv_GetHoleFeatureInfoD(h, 16, top), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(bottom[i], top[i], 1e-9);
}

TEST_F(HoleDataApi, IntegerFieldsBothWaysWithTheirCodes) {
  const int32_t h = PlainHole({{0, 10, 8, 8}});
  HoleFeatureRec& r = *GetHoleRec(h);
  // These values are put straight into the record because the integer setter cannot produce them:
  // field 2 stores 0 whatever is written, field 6 is refused with -4 and field 21 with -5.
  r.importKind = 3;
  r.importMark = 2;
  r.faces = {{11, 0}, {12, 0}};
  // Each row holds a field number, the expected return code and the expected value. Code -5 marks
  // a number this getter does not serve, such as 7, 12 or -1, and the value is then not compared.
  struct Get {
    int32_t field;
    int32_t code;
    int32_t want;
  } gets[] = {{0, 0, 1}, {1, 0, 0}, {2, 0, 3}, {4, 0, 1}, {6, 0, 2}, {7, -5, 0}, {9, 0, wg_},
              {10, 0, 2}, {11, 0, 0}, {12, -5, 0}, {17, -5, 0}, {19, 0, 1}, {20, 0, wpCS_},
              {21, 0, 2}, {22, -5, 0}, {-1, -5, 0}};
  for (const Get& g : gets) {
    // A value no row expects, so a getter that returned 0 without storing anything would be
    // caught.
    int32_t v = -777;
    EXPECT_EQ(qv_GetHoleFeatureInfoI(h, g.field, &v), g.code) << g.field;
    if (g.code == 0) EXPECT_EQ(v, g.want) << g.field;
  }
  // The codes tell three refusals apart: -4 for a field that can be read but not written, -5 for a
  // number the setter does not take, and -3 for a value out of range. Fields 20 and 21 can be
  // read, yet writing them gives -5 and not -4. For field 3 the ends are probed from both sides: 0
  // and 10 are refused, 9 is taken.
  struct Set {
    int32_t field, value, code;
  } sets[] = {{0, 1, -4}, {1, 1, -4}, {6, 1, -4}, {10, 1, -4}, {19, 1, -4}, {20, 1, -5},
              {21, 1, -5}, {7, 1, -5}, {13, 1, -5}, {3, 0, -3}, {3, 10, -3}, {4, 3, -3},
              {11, 2, -3}, {18, 0, -3}, {18, 6, -3}, {3, 9, 0}, {11, 1, 0}, {9, 4, 0}};
  for (const Set& s : sets) EXPECT_EQ(qv_SetHoleFeatureInfoI(h, s.field, s.value), s.code) << s.field;
  int32_t v = 0;
  ASSERT_EQ(qv_GetHoleFeatureInfoI(h, 3, &v), 0);
  EXPECT_EQ(v, 9);
  // The origin is the import's: any write stores 0.
  ASSERT_EQ(qv_SetHoleFeatureInfoI(h, 2, 5), 0);
  ASSERT_EQ(qv_GetHoleFeatureInfoI(h, 2, &v), 0);
  EXPECT_EQ(v, 0);
  // A solid number makes the hole a solid's, a geometry reference an entity's.
  ASSERT_EQ(qv_SetHoleFeatureInfoI(h, 5, 4), 0);
  EXPECT_EQ(r.ownerKind, 2);
  int32_t solid = 0;
  EXPECT_EQ(qv_GetHoleFeatureSol(h, &solid), 0);
  EXPECT_EQ(solid, 4);
  ASSERT_EQ(qv_SetHoleFeatureInfoI(h, 8, circleKey_), 0);
  EXPECT_EQ(r.ownerKind, 1);
  // The 4 written to field 5 no longer counts: the owner kind decides whether the hole has a solid
  // at all, and an entity's hole answers -2.
  EXPECT_EQ(qv_GetHoleFeatureSol(h, &solid), -2);
  // Values outside their ranges read as 0.
  r.status = 9;
  r.holeType = -1;
  r.bottomType = 7;
  // Fields 0, 3 and 18 read the three members just spoiled. The call still succeeds, so a caller
  // cannot tell a stored 0 from a value that was out of range.
  for (int32_t field : {0, 3, 18}) {
    ASSERT_EQ(qv_GetHoleFeatureInfoI(h, field, &v), 0);
    EXPECT_EQ(v, 0) << field;
  }
}

TEST_F(HoleDataApi, NumberFieldsCrossInTheWorkPiecesXYSystem) {
  const int32_t h = PlainHole({{0, 10, 8, 8}});
  HoleFeatureRec& r = *GetHoleRec(h);
  r.topPoint[0] = 1, r.topPoint[1] = 2, r.topPoint[2] = 3;
  // Members written directly do not move the bottom, so it has to be recomputed here. A depth of
  // 10 along +Z under a top at Z 3 puts it at 3 - 10 = -7, the value carried over below.
  RecalcHoleBottom(r);
  const int32_t xy = WPStdCS(2, kStdXY);
  EXPECT_EQ(qv_GetHoleFeatureWPCS(h), xy);
  // Read from right to left: the hole's system to the world, then the world into the work piece's
  // XY system. Swapping the factors would give a different matrix, since the work pieces are
  // turned.
  const M4 toXY = Mul(Inverse(WorldOf(xy)), WorldOf(wpCS_));
  double top[3], axis[3], bottom[3];
  ASSERT_EQ(qv_GetHoleFeatureInfoD(h, 16, top), 0);
  ASSERT_EQ(qv_GetHoleFeatureInfoD(h, 15, axis), 0);
  ASSERT_EQ(qv_GetHoleFeatureInfoD(h, 17, bottom), 0);
  const auto wantTop = Apply(toXY, {1, 2, 3});
  const auto wantBottom = Apply(toXY, {1, 2, -7});
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(top[i], wantTop[size_t(i)], 1e-9) << i;
    EXPECT_NEAR(bottom[i], wantBottom[size_t(i)], 1e-9) << i;
    EXPECT_NEAR(axis[i], toXY[size_t(i)][2], 1e-9) << i;  // a direction: the Z column
  }
  double z = 0;
  ASSERT_EQ(qv_GetHolePartTop(h, &z), 0);
  EXPECT_NEAR(z, wantTop[2], 1e-9);
  const double height = 0.75;
  ASSERT_EQ(qv_SetHoleFeatureInfoD(h, 12, &height), 0);
  // The part top is the Z of the hole's top point in the XY system, and the hole top lies above it
  // by the start height in field 12, here 0.75.
  ASSERT_EQ(qv_GetHoleTopZ(h, &z), 0);
  EXPECT_NEAR(z, wantTop[2] + 0.75, 1e-9);
  // Written back, the values are stored in the hole's own system.
  ASSERT_EQ(qv_SetHoleFeatureInfoD(h, 16, top), 0);
  ASSERT_EQ(qv_SetHoleFeatureInfoD(h, 15, axis), 0);
  EXPECT_NEAR(r.topPoint[0], 1, 1e-9);
  EXPECT_NEAR(r.topPoint[1], 2, 1e-9);
  EXPECT_NEAR(r.topPoint[2], 3, 1e-9);
  EXPECT_NEAR(r.axis[2], 1, 1e-9);
  // Field 17, the bottom, is derived and so can be read but not written. 11 and 18 are not number
  // fields at all, although the integer calls do know them.
  EXPECT_EQ(qv_SetHoleFeatureInfoD(h, 17, top), -4);
  EXPECT_EQ(qv_SetHoleFeatureInfoD(h, 11, top), -5);
  EXPECT_EQ(qv_GetHoleFeatureInfoD(h, 18, top), -5);
  EXPECT_EQ(qv_GetHoleFeatureCS(h), wpCS_);
}

TEST_F(HoleDataApi, TheRecordRoundTripsAndRefusesOutOfRangeValues) {
  const int32_t h = PlainHole({{0, 10, 8, 8}});
  HoleFeatureRec& r = *GetHoleRec(h);
  // The record call hands this out as the origin, and its setter refuses an origin of 0, so
  // without this line the unchanged record could not be written back.
  r.importKind = 1;
  r.bottomType = 2;
  r.topPoint[0] = 4, r.topPoint[1] = -1, r.topPoint[2] = 2;
  // A unit vector, 0.36 + 0.64 = 1, so distances along it are true depths. With the flat end type
  // 2 and a depth of 10, the bottom lands at X 4 - 6 = -2 and Z 2 - 8 = -6.
  r.axis[0] = 0.6, r.axis[1] = 0, r.axis[2] = 0.8;
  r.bottomPoint[0] = r.bottomPoint[1] = r.bottomPoint[2] = 99;  // stale: recomputed by the set
  HoleFeatureInfoX x{};
  ASSERT_EQ(qv_GetHoleFeatureInfoX(h, &x), 0);
  EXPECT_EQ(x.origin, 1);
  EXPECT_EQ(x.source, 1);
  EXPECT_EQ(x.geoRef, circleKey_);
  EXPECT_EQ(x.workPiece, 2);
  EXPECT_EQ(x.endType, 2);
  ASSERT_EQ(qv_SetHoleFeatureInfoX(h, &x), 0);
  EXPECT_NEAR(r.topPoint[0], 4, 1e-9);
  EXPECT_NEAR(r.topPoint[1], -1, 1e-9);
  EXPECT_NEAR(r.topPoint[2], 2, 1e-9);
  EXPECT_NEAR(r.axis[0], 0.6, 1e-9);
  EXPECT_NEAR(r.axis[2], 0.8, 1e-9);
  EXPECT_NEAR(r.bottomPoint[0], 4 - 0.6 * 10, 1e-9);
  EXPECT_NEAR(r.bottomPoint[2], 2 - 0.8 * 10, 1e-9);

  // Each entry spoils one member of a record that was accepted a moment ago, so the refusal can
  // only come from that member.
  struct Bad {
    const char* what;
    void (*spoil)(HoleFeatureInfoX&);
  } bad[] = {
      {"origin 0", [](HoleFeatureInfoX& b) { b.origin = 0; }},
      {"origin 7", [](HoleFeatureInfoX& b) { b.origin = 7; }},
      {"source 0", [](HoleFeatureInfoX& b) { b.source = 0; }},
      {"source 3", [](HoleFeatureInfoX& b) { b.source = 3; }},
      {"end type 0", [](HoleFeatureInfoX& b) { b.endType = 0; }},
      {"end type 6", [](HoleFeatureInfoX& b) { b.endType = 6; }},
  };
  for (const Bad& b : bad) {
    HoleFeatureInfoX y = x;
    // A marker: had the setter stored anything before finding the bad member, the record's start
    // offset would be 55 and not 0. A refused record must leave the hole as it was.
    y.startHeight = 55;
    b.spoil(y);
    EXPECT_EQ(qv_SetHoleFeatureInfoX(h, &y), -3) << b.what;
    EXPECT_EQ(r.startOffset, 0) << b.what;
  }
  // A type outside 1 to 9 is stored as untyped without an error.
  x.holeType = 12;
  // This differs from the numbered field 3, where a type out of range is refused with -3 and the
  // former type stays.
  ASSERT_EQ(qv_SetHoleFeatureInfoX(h, &x), 0);
  EXPECT_EQ(r.holeType, 0);
}

TEST_F(HoleDataApi, SegmentFieldsAndTheirPitchRules) {
  // The first segment is a cone from diameter 10 down to a point over a depth of 10; the second
  // starts and ends at 10 and so has no length.
  const int32_t h = PlainHole({{0, 10, 10, 0}, {10, 10, 6, 6}});
  HoleFeatureRec& r = *GetHoleRec(h);
  r.segments[0].threadsPerInch = 1.5;  // a pitch on a plain segment means nothing
  double v = -1;
  ASSERT_EQ(qv_GetHoleSegmentInfoD(h, 1, 2, &v), 0);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(qv_GetHoleSegmentInfoD(h, 1, 3, &v), 0);
  EXPECT_EQ(v, 0);
  HoleSegmentInfoX x{};
  // The numbered fields 2 and 3 hide the pitch of a plain segment, but the record call passes the
  // stored value on. A caller of the record call has to look at the kind itself.
  ASSERT_EQ(qv_GetHoleSegmentInfoX(h, 1, &x), 0);
  EXPECT_EQ(x.pitch, 1.5);
  const double tpi = 20;
  // Writing a nonzero field 3 also turns the plain segment into a threaded one, kind 2. Fields 2
  // and 3 then show one thread two ways: 25.4 / 20 = 1.27.
  ASSERT_EQ(qv_SetHoleSegmentInfoD(h, 1, 3, &tpi), 0);
  EXPECT_EQ(r.segments[0].segKind, 2);
  ASSERT_EQ(qv_GetHoleSegmentInfoD(h, 1, 2, &v), 0);
  EXPECT_NEAR(v, 1.27, 1e-12);
  ASSERT_EQ(qv_GetHoleSegmentInfoD(h, 1, 3, &v), 0);
  EXPECT_NEAR(v, 20, 1e-12);
  const double none = 0;
  ASSERT_EQ(qv_SetHoleSegmentInfoD(h, 1, 2, &none), 0);
  EXPECT_EQ(r.segments[0].segKind, 2);  // the kind stays
  EXPECT_EQ(r.segments[0].threadsPerInch, 0);

  // Field 9 is the half angle of the taper in degrees: half the change of diameter, 5, over the
  // length, 10, gives atan(0.5) = 26.565.
  ASSERT_EQ(qv_GetHoleSegmentInfoD(h, 1, 9, &v), 0);
  EXPECT_NEAR(v, std::atan2(5.0, 10.0) * 180 / M_PI, 1e-12);
  EXPECT_NEAR(v, 26.565, 5e-4);
  ASSERT_EQ(qv_GetHoleSegmentInfoD(h, 2, 9, &v), 0);  // of no length
  EXPECT_EQ(v, 0);
  ASSERT_EQ(qv_GetHoleSegmentInfoD(h, 1, 8, &v), 0);
  EXPECT_EQ(v, 10);
  // -1 stands for a segment number outside 1 to 2 and -2 for a field these calls do not take.
  // Fields 8 and 9 are worked out from others, so they read with 0 but refuse writing with -4.
  struct Code {
    int32_t segment, field, get, set;
  } codes[] = {{1, 8, 0, -4}, {1, 9, 0, -4}, {1, 1, -2, -2}, {1, 10, -2, -2}, {0, 4, -1, -1},
               {3, 4, -1, -1}, {-1, 4, -1, -1}};
  for (const Code& c : codes) {
    EXPECT_EQ(qv_GetHoleSegmentInfoD(h, c.segment, c.field, &v), c.get) << c.segment << "/" << c.field;
    EXPECT_EQ(qv_SetHoleSegmentInfoD(h, c.segment, c.field, &v), c.set) << c.segment << "/" << c.field;
  }
  // The integer fields.
  int32_t i = 0;
  // Integer field 10 is a threaded flag of 0 or 1, stored as kind 1 or 2. A flag of 2 is refused,
  // although 2 is a good value for the kind itself.
  EXPECT_EQ(qv_SetHoleSegmentInfoI(h, 2, 10, 1), 0);
  EXPECT_EQ(r.segments[1].segKind, 2);
  EXPECT_EQ(qv_SetHoleSegmentInfoI(h, 2, 10, 0), 0);
  EXPECT_EQ(r.segments[1].segKind, 1);
  EXPECT_EQ(qv_SetHoleSegmentInfoI(h, 2, 10, 2), -3);
  EXPECT_EQ(qv_SetHoleSegmentInfoI(h, 2, 0, 3), -3);
  EXPECT_EQ(qv_SetHoleSegmentInfoI(h, 2, 1, 4), -3);
  EXPECT_EQ(qv_SetHoleSegmentInfoI(h, 2, 1, 3), 0);
  EXPECT_EQ(qv_GetHoleSegmentInfoI(h, 2, 1, &i), 0);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(qv_GetHoleSegmentInfoI(h, 2, 2, &i), -2);
  // The record refuses a kind or shape out of range with -2.
  HoleSegmentInfoX in{3, 1, 0, 1, 1, 0, 1};
  // The same mistake has two codes: the numbered integer fields answer -3 to a bad kind or shape,
  // the record call -2.
  EXPECT_EQ(qv_SetHoleSegmentInfoX(h, 2, &in), -2);
  in = HoleSegmentInfoX{1, 0, 0, 1, 1, 0, 1};
  EXPECT_EQ(qv_SetHoleSegmentInfoX(h, 2, &in), -2);
  in.shape = 2;
  EXPECT_EQ(qv_SetHoleSegmentInfoX(h, 2, &in), 0);
  EXPECT_EQ(r.segments[1].endDiameter, 1);
}

TEST_F(HoleDataApi, SegmentListOperations) {
  // The start diameters 3, 2 and 1 serve as labels, so the order of the list can be read off after
  // each operation; the segment added later carries 9.
  const int32_t h = PlainHole({{0, 1, 3, 3}, {1, 2, 2, 2}, {2, 3, 1, 1}});
  HoleFeatureRec& r = *GetHoleRec(h);
  HoleSegmentInfoX s{1, 1, 0, 9, 9, 3, 4};
  int32_t n = -1;
  ASSERT_EQ(qv_AddHoleSegment(h, &s, &n), 0);
  EXPECT_EQ(n, 3);  // 0-based
  r.segments.pop_back();
  HoleSegmentInfoX made{};
  // Adding reports the new segment's position from 0, creating reports its number from 1. Both
  // calls append a fourth segment to a list of three, yet give 3 and 4.
  ASSERT_EQ(qv_CreateHoleSegment(h, &n, &made), 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(made.kind, 1);
  EXPECT_EQ(made.shape, 1);
  EXPECT_EQ(made.endDepth, 0);
  r.segments.pop_back();

  ASSERT_EQ(qv_RemoveHoleSegment(h, 2, &n), 0);
  EXPECT_EQ(n, 3);  // the count before
  ASSERT_EQ(r.segments.size(), 2u);
  EXPECT_EQ(r.segments[0].startDiameter, 3);
  EXPECT_EQ(r.segments[1].startDiameter, 1);
  EXPECT_EQ(qv_RemoveHoleSegment(h, 3, &n), -1);

  // The rows build on each other and must stay in this order. The list starts as 3, 1 and becomes
  // 9, 3, 1, then 9, 3, 9, 1, then gains a fifth at the end. Position 7 is then refused because 6
  // is the highest that can be appended to.
  struct Insert {
    int32_t position, code, count;
    double firstDiameters[4];
  } inserts[] = {
      {1, 0, 3, {9, 3, 1, 0}},  // becomes number 1
      {3, 0, 4, {9, 3, 9, 1}},
      {5, 0, 5, {9, 3, 9, 1}},  // count + 1 appends
      {7, -2, 5, {9, 3, 9, 1}},
      {-1, -2, 5, {9, 3, 9, 1}},
      {0, 0, 5, {9, 3, 9, 1}},  // nothing inserted
  };
  for (const Insert& k : inserts) {
    n = -1;
    EXPECT_EQ(qv_InsertHoleSegment(h, k.position, &s, &n), k.code) << k.position;
    if (k.code == 0) EXPECT_EQ(n, k.count) << k.position;
    EXPECT_EQ(r.segments.size(), size_t(k.count)) << k.position;
    // Four labels are compared at most, and the size limit keeps the three-segment row from
    // reading past the end.
    for (size_t i = 0; i < 4 && i < r.segments.size(); ++i)
      EXPECT_EQ(r.segments[i].startDiameter, k.firstDiameters[i]) << k.position << " " << i;
  }
  int32_t count = 0;
  EXPECT_EQ(qv_GetHoleFeatureNumSegments(h, &count), 0);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(qv_GetHoleFeatureNumSegments(HoleCount() + 1, &count), -2);

  int32_t shape = 0;
  double data[6];
  uint8_t threaded = 9;
  r.segments[0] = HoleSegment{2, 1, 1.25, 10, 10, 0, 12};
  ASSERT_EQ(qv_GetHoleFeatureSegmentData(h, 1, &shape, data, &threaded), 0);
  EXPECT_EQ(threaded, 1);
  EXPECT_EQ(shape, 1);
  // The order handed out differs from the record's: depth 12, the two diameters, the start depth,
  // then the thread as 25.4 / 1.25 = 20.32 and as the stored 1.25.
  const double want[6] = {12, 10, 10, 0, 25.4 / 1.25, 1.25};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(data[i], want[i], 1e-12) << i;
  r.segments[0].segStyle = 5;
  EXPECT_EQ(qv_GetHoleFeatureSegmentData(h, 1, &shape, data, &threaded), -6);
  EXPECT_EQ(qv_GetHoleFeatureSegmentData(h, 6, &shape, data, &threaded), -4);

  ASSERT_EQ(qv_ClearHoleContents(h), 0);
  EXPECT_TRUE(r.segments.empty());
  // On a list with segments position 0 succeeded and did nothing; on an empty list the same
  // position is an error.
  EXPECT_EQ(qv_InsertHoleSegment(h, 0, &s, &n), -1);  // nothing to insert before
}

TEST_F(HoleDataApi, FaceLists) {
  const int32_t h = PlainHole({{0, 1, 3, 3}});
  const uint64_t big = 0x1234567890abcdefULL;
  EXPECT_EQ(qv_AddHoleFeatureFace(h, big), 0);
  EXPECT_EQ(qv_AddHoleFeatureFace(h, big), -2);
  // The list replaces the face added before, and the repeated 7 is dropped without an error: three
  // given, two kept, in the order of their first appearance. The single add, by contrast, reports
  // a repeat with -2.
  const uint64_t faces[] = {7, 9, 7};
  ASSERT_EQ(qv_SetHoleFeatureListFaces(h, faces, 3), 0);
  int32_t count = 0;
  ASSERT_EQ(qv_GetHoleFeatureInfoI(h, 6, &count), 0);
  // The face getter takes no capacity, so the count must be known to fit the two-element array
  // before it is called.
  ASSERT_EQ(count, 2);
  uint64_t got[2] = {};
  ASSERT_EQ(qv_GetHoleFeatureFaces(h, got), 0);
  EXPECT_EQ(got[0], 7u);
  EXPECT_EQ(got[1], 9u);
  // All 1000 entries are the same face and would shrink to one, yet the call is refused: the limit
  // applies to the count given, not to what would be kept.
  std::vector<uint64_t> many(1000, 5);
  EXPECT_EQ(qv_SetHoleFeatureListFaces(h, many.data(), 1000), -2);
  EXPECT_EQ(qv_SetHoleFeatureListFaces(h, faces, 0), -2);
  ASSERT_EQ(qv_GetHoleFeatureFaces(h, got), 0);
  EXPECT_EQ(got[1], 9u);  // untouched
  ASSERT_EQ(qv_ClearHoleFeatureFaces(h), 0);
  ASSERT_EQ(qv_GetHoleFeatureInfoI(h, 6, &count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(HoleDataApi, BadHoleNumbersGiveTheirCodes) {
  PlainHole({{0, 1, 3, 3}});
  const int32_t n = HoleCount();
  // 0 is a bad number here only because no import is running. Calls without an error code fall
  // back to a value: inches for the units and 1 for the coordinate systems.
  for (int32_t bad : {0, -1, n + 1}) {
    int32_t i = 0;
    double d[3];
    HoleFeatureInfoX x{};
    HoleSegmentInfoX s{1, 1, 0, 1, 1, 0, 1};
    EXPECT_EQ(qv_GetHoleFeatureInfoI(bad, 0, &i), -1) << bad;
    EXPECT_EQ(qv_SetHoleFeatureInfoI(bad, 3, 1), -1) << bad;
    EXPECT_EQ(qv_GetHoleFeatureInfoD(bad, 16, d), -1) << bad;
    EXPECT_EQ(qv_GetHoleFeatureInfoX(bad, &x), -1) << bad;
    EXPECT_EQ(qv_SetHoleFeatureInfoX(bad, &x), -1) << bad;
    EXPECT_EQ(qv_AddHoleSegment(bad, &s, &i), -1) << bad;
    EXPECT_EQ(qv_GetHoleFeatureNumSegments(bad, &i), -2) << bad;
    EXPECT_EQ(qv_AddHoleFeatureFace(bad, 1), -1) << bad;
    EXPECT_TRUE(qv_HoleFeatureIsInch(bad)) << bad;
    EXPECT_EQ(qv_GetHoleFeatureCS(bad), 1) << bad;
    EXPECT_EQ(qv_GetHoleFeatureWPCS(bad), 1) << bad;
    EXPECT_EQ(qv_CreateHoleFeatureCS(bad, &i), -1) << bad;
  }
  EXPECT_EQ(qv_GetHoleDiaTolerance(), 5e-05);
  // While an import runs, 0 names the import record.
  SetHoleImportRunning(true);
  int32_t i = -1;
  EXPECT_EQ(qv_GetHoleFeatureInfoI(0, 19, &i), 0);
  // The flag outlives the call, and while it is set hole number 0 is accepted, so it has to be
  // switched off again.
  SetHoleImportRunning(false);
}

TEST_F(HoleDataApi, MakingAHoleTakesAFreedSlotAndThePartsUnits) {
  SetPartUnits(false);
  int32_t h = 0;
  HoleFeatureInfoX x{};
  x.bottom[0] = 42;  // not written
  ASSERT_EQ(qv_CreateHoleFeature(&h, &x), 0);
  EXPECT_EQ(h, HoleCount());
  EXPECT_EQ(x.inch, 0);
  EXPECT_EQ(x.origin, 0);
  EXPECT_EQ(x.holeType, 0);
  EXPECT_EQ(x.source, 0);
  EXPECT_EQ(x.solid, -1);
  EXPECT_EQ(x.axis[2], 1);
  EXPECT_EQ(x.bottom[0], 42);
  EXPECT_EQ(GetHoleRec(h)->status, 1);
  EXPECT_FALSE(qv_HoleFeatureIsInch(h));
  int32_t second = 0;
  ASSERT_EQ(qv_CreateHoleFeature(&second, nullptr), 0);
  EXPECT_EQ(second, h + 1);
  // The freed lower slot comes back with its former values but no faces or segments.
  GetHoleRec(h)->startOffset = 2.5;
  GetHoleRec(h)->segments.push_back(HoleSegment{});
  MarkHoleDeleted(h);
  int32_t again = 0;
  // The units change between the two creations, which shows that the reused slot takes its units
  // from the part now, while the start height of 2.5 is left over from before.
  SetPartUnits(true);
  ASSERT_EQ(qv_CreateHoleFeature(&again, &x), 0);
  EXPECT_EQ(again, h);
  EXPECT_EQ(x.startHeight, 2.5);
  EXPECT_EQ(x.inch, 1);
  EXPECT_TRUE(GetHoleRec(h)->segments.empty());
}

TEST_F(HoleDataApi, TheAlignedSystemIsFoundOrMadeOnceAlongTheAxis) {
  const int32_t h = PlainHole({{0, 1, 3, 3}});
  HoleFeatureRec& r = *GetHoleRec(h);
  // An axis along the hole CS's own X: no system of work piece 2 has its Z there yet.
  r.axis[0] = 1, r.axis[1] = 0, r.axis[2] = 0;
  int32_t count0 = 0;
  ASSERT_EQ(qv_GetCSCount(&count0), 0);
  int32_t cs = 0;
  ASSERT_EQ(qv_CreateHoleFeatureCS(h, &cs), 0);
  int32_t count1 = 0;
  ASSERT_EQ(qv_GetCSCount(&count1), 0);
  EXPECT_EQ(count1, count0 + 1);
  char name[256] = {};
  ASSERT_EQ(qv_GetCSName(int16_t(cs), name), 0);
  EXPECT_EQ(std::string(name), "HFR_CS" + std::to_string(cs));
  int32_t wp = 0;
  ASSERT_EQ(qv_GetCSWP(int16_t(cs), &wp), 0);
  EXPECT_EQ(wp, 2);
  // Its Z axis, in the world, is the hole's axis in the world.
  const M4 made = WorldOf(cs), hole = WorldOf(wpCS_);
  // The axis is X in the hole's own system, so in the world it is the first column of that
  // system's matrix, and it must equal the third column, the Z axis, of the system made.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(made[size_t(i)][2], hole[size_t(i)][0], 1e-9) << i;
  int32_t again = 0;
  // The system made by the first call now has its Z along the axis, so the second call finds it
  // and the count does not grow.
  ASSERT_EQ(qv_CreateHoleFeatureCS(h, &again), 0);
  EXPECT_EQ(again, cs);
  ASSERT_EQ(qv_GetCSCount(&count1), 0);
  EXPECT_EQ(count1, count0 + 1);
}

}  // namespace
