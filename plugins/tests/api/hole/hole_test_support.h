#pragma once
// A part for the hole-feature interface tests: a machine of three work pieces placed turned and
// moved, a coordinate system of work piece 2 tilted against its work piece, and a circle in that
// system, at which the tests put their holes.
#include <array>
#include <initializer_list>
#include <vector>

#include "document/part_io.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/machine_cs.h"
#include "geometry/tests/cs_fixture.h"
#include "geometry/workgroups.h"
#include "plugins/api/hole/hole_data_api.h"
#include "toolpaths/holes/hole_tables.h"

namespace holetest {

using cstest::M4;

// A segment from its start to its end depth, with its start and end diameters.
struct Seg {
  double startDepth, endDepth, startDiameter, endDiameter;
};

class HoleApiTest : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    if (HasFatalFailure()) return;
    rPart.open = 1;
    LoadCSList();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    ASSERT_GT(wg_, 0);
    ResetHoleTables();
    SetHoleImportRunning(false);
    wpCS_ = NewCSFromMatrix(cstest::Rot({1, 2, 3}, 35, {2, -3, 4}), 2, "Tilted");
    ASSERT_GT(wpCS_, 0);
    circleKey_ = CircleIn(wpCS_) * 20 + 2;
  }
  void TearDown() override {
    ResetHoleTables();
    SetHoleImportRunning(false);
    rPart.open = 0;
    CSTest::TearDown();
  }

  // A circle of the current workgroup whose centre is the origin of cs.
  int32_t CircleIn(int16_t cs) {
    trCircle c{};
    c.radius = 0.5;
    c.start[0] = c.end[0] = 0.5;
    c.dir = 1;
    c.cs = cs;
    const int32_t circle = CreateCircle(wg_, c, false);
    EXPECT_GT(circle, 0);
    SetGeoCS(GeoRef{circle, kGeoCircle}, cs);
    return circle;
  }

  // A hole at the circle, in use, through (end type 2), top at the origin of the circle's
  // system, axis +Z there.
  int32_t PlainHole(std::initializer_list<Seg> segs) {
    const int32_t h = NewHoleFeatureSlot(false);
    HoleFeatureRec& r = *GetHoleRec(h);
    r.status = 1;
    r.importKind = 1;
    r.holeType = 0;
    r.ownerKind = 1;
    r.geoKey = circleKey_;
    r.workgroup = wg_;
    r.isInch = 0;
    r.bottomType = 2;
    for (const Seg& s : segs)
      r.segments.push_back(HoleSegment{1, 1, 0, s.startDiameter, s.endDiameter, s.startDepth, s.endDepth});
    GetHoleCS(r);
    GetHoleWP(r);
    RecalcHoleBottom(r);
    return h;
  }

  // The system's matrix to the world frame, as the interface gives it.
  static M4 WorldOf(int32_t cs) {
    double m[12] = {};
    EXPECT_EQ(qv_GetCS(int16_t(cs), m), 0) << cs;
    M4 out{};
    for (size_t r = 0; r < 3; ++r)
      for (size_t c = 0; c < 4; ++c) out[r][c] = m[r * 4 + c];
    out[3][3] = 1;
    return out;
  }

  int16_t wg_ = -1;
  int16_t wpCS_ = -1;
  int32_t circleKey_ = -1;
};

}  // namespace holetest
