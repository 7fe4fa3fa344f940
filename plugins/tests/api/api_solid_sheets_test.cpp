// Sheets lengthened to a box or a point through the exports, on the OpenCASCADE modeller: a flat
// sheet made by pulling one line (one face) or two lines (two faces) along z; the new sheet's box
// is checked against the box asked for, worked out here.
#include <gtest/gtest.h>

#include <string>

#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "platform/resources.h"
#include "platform/vecmat.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "solids/build/solid_history.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

using namespace solidpart;

std::string Text(int16_t list, int16_t n) {
  Str255 s = {0};
  GetIndString(s, list, n);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}
std::string NameOf(int32_t solid) {
  char name[256] = {0};
  return GetSolidName(solid, name);
}

// The lines of the polyline pulled 10 mm along z: a sheet of one face a line.
CBiId PulledSheet(const std::vector<CBiPoint>& pts) {
  BiShapeListBegin();
  BiShapeBegin();
  Profile(pts);
  BiShapeEnd();
  BiShapeListEnd();
  return BiShapeExtrude(1, CBiVector(0, 0, 0.01), 0, 1);
}

class ApiSolidSheets : public OcctSolidPart {};

TEST_F(ApiSolidSheets, AOneFaceSheetReachesTheBoxAndStopsThere) {
  if (!started_) return;
  const int32_t sheet = Add(PulledSheet({{0, 0, 0}, {0.02, 0, 0}}), "sheet");
  ASSERT_GT(sheet, 0);
  ASSERT_EQ(CBiBody(GetSolidBiId(sheet)).type(), 5) << "the pulled line is a sheet";
  ASSERT_EQ(CBiBody(GetSolidBiId(sheet)).n_faces(), 1);
  const double lo[3] = {-10, -5, -10}, hi[3] = {40, 5, 30};  // mm, the part is metric
  int32_t made = -1;
  ASSERT_EQ(qv_ExtendSheetBox(sheet, 1, lo, hi, &made), 0);
  ASSERT_GT(made, 0);
  EXPECT_FALSE(IsSolidLive(sheet)) << "replaced";
  const CBiBody body(GetSolidBiId(made));
  EXPECT_EQ(body.type(), 5);
  const CBiBBox b = body.precise_bbox();
  EXPECT_NEAR(b.minpnt.x, -0.010, 1e-6);
  EXPECT_NEAR(b.maxpnt.x, 0.040, 1e-6);
  EXPECT_NEAR(b.minpnt.z, -0.010, 1e-6);
  EXPECT_NEAR(b.maxpnt.z, 0.030, 1e-6);
  EXPECT_NEAR(b.maxpnt.y - b.minpnt.y, 0, 1e-6) << "still the plane y = 0";
  EXPECT_EQ(NameOf(made), Text(42, 14));

  // Without replace the source stays; to a point beyond the far end.
  const int32_t again = Add(PulledSheet({{0, 0, 0}, {0.02, 0, 0}}), "again");
  const double point[3] = {35, 0, 5};
  made = -1;
  ASSERT_EQ(qv_ExtendSheetPoint(again, 0, point, &made), 0);
  ASSERT_GT(made, 0);
  EXPECT_TRUE(IsSolidLive(again));
  const CBiBBox p = CBiBody(GetSolidBiId(made)).precise_bbox();
  EXPECT_NEAR(p.maxpnt.x, 0.035, 1e-6);
  EXPECT_NEAR(p.minpnt.x, 0.0, 1e-6);
  EXPECT_EQ(NameOf(made), Text(42, 13));
}

TEST_F(ApiSolidSheets, WhatIsNoSheetOfOneFaceMakesNothing) {
  if (!started_) return;
  const int32_t two = Add(PulledSheet({{0, 0, 0}, {0.02, 0, 0}, {0.02, 0.01, 0}}), "two");
  ASSERT_EQ(CBiBody(GetSolidBiId(two)).n_faces(), 2);
  const int32_t block = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "block");
  const double lo[3] = {-10, -10, -10}, hi[3] = {40, 40, 40};
  struct Case {
    const char* what;
    int32_t solid;
    const double *lo, *hi;
    int32_t code;
  } cases[] = {
      {"two faces", two, lo, hi, -2},
      {"a solid body", block, lo, hi, -1},
      {"no solid", 0, lo, hi, -1},
      {"a null corner", two, nullptr, hi, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t count = SolidCount();
    int32_t made = -1;
    EXPECT_EQ(qv_ExtendSheetBox(c.solid, 1, c.lo, c.hi, &made), c.code);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(SolidCount(), count);
    if (c.solid > 0) EXPECT_TRUE(IsSolidLive(c.solid));
  }
  int32_t made = -1;
  EXPECT_EQ(qv_ExtendSheetPoint(two, 1, lo, &made), -2);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(qv_ExtendSheetPoint(two, 1, nullptr, &made), -1);
}

TEST_F(ApiSolidSheets, AnExtendedSheetIsAnImportedBodyOfTheCurrentWorkgroupAndCS) {
  if (!started_) return;
  // The current CS lies where CS 1 does (the corners keep their meaning) but is another one, and
  // a new workgroup is current: both differ from what the sources' records hold.
  trMatrix m;
  const int16_t cs = NewCSFromMatrix(GetIdentityMatrix(m), 1, "Same place");
  ASSERT_GT(cs, 1);
  ASSERT_TRUE(SetCurCS(cs, false));
  int16_t index = 0;
  const int16_t wg = NewWorkgroup(&index);
  ASSERT_GT(wg, 0);
  ASSERT_TRUE(SetCurWG(wg));
  const double lo[3] = {-10, -5, -10}, hi[3] = {40, 5, 30}, point[3] = {35, 0, 5};
  for (const bool toBox : {true, false}) {
    SCOPED_TRACE(toBox ? "to a box" : "to a point");
    const int32_t sheet = Add(PulledSheet({{0, 0, 0}, {0.02, 0, 0}}), "sheet");
    ASSERT_GT(sheet, 0);
    // The source was made by trimming another solid: its record links that solid, a family and
    // parameters of its own.
    const int32_t other = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "other");
    SolidRec* src = GetSolidRecPtr(sheet);
    src->opKind = kOpTrimSheets;
    src->source = other;
    src->secondSource = other;
    src->familyStamp = 7;
    src->pieceIndex = 2;
    src->opWorkgroup = 1;
    src->opCS = 1;
    src->opParams[0] = 0xAB;
    int32_t made = -1;
    ASSERT_EQ(toBox ? qv_ExtendSheetBox(sheet, 0, lo, hi, &made) : qv_ExtendSheetPoint(sheet, 0, point, &made), 0);
    ASSERT_GT(made, 0);
    const SolidRec* r = GetSolidRecPtr(made);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(int32_t(r->opKind), 20) << "an imported body: the step is not replayed";
    EXPECT_EQ(int16_t(r->opWorkgroup), wg);
    EXPECT_EQ(int16_t(r->opCS), cs);
    EXPECT_NE(SolidOpSource(made), other) << "no link to the source's operand";
    EXPECT_NE(int32_t(r->secondSource), other);
    EXPECT_FALSE(IsFamilyMember(made, other));
    EXPECT_EQ(int32_t(r->familyStamp), 0);
    EXPECT_EQ(r->opParams[0], 0);
    EXPECT_EQ(int32_t(r->revision), 0) << "recorded once";
    EXPECT_EQ(int32_t(GetSolidRecPtr(sheet)->opKind), int32_t(kOpTrimSheets)) << "the source keeps its own history";
  }
}

}  // namespace
