// Clear regions of the shadow body's chosen faces over OpenCASCADE, with the region engine the
// program installs: patches of faces joined by shared edges, their loops grown and united, the
// union shrunk back so that gaps narrower than twice the tolerance close, and the plug-ins'
// clear-region call making the region as part geometry. Oracles: Boost.Geometry's areas of the
// loops against the areas worked by hand from the part seen from above.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "geometry/entity_records.h"
#include "pathdata/regions/path_region_pending.h"
#include "solids/profiles/clear_region.h"
#include "solids/tests/profiles/shadow_body_fixture.h"
#include "toolpaths/pocket/region_offset.h"

namespace {

using namespace solidtest::shadowtest;

class OcctClearRegion : public OcctShadowBody {
 protected:
  void SetUp() override {
    OcctShadowBody::SetUp();
    if (started_) InstallRegionEngineHooks();
  }
  void TearDown() override {
    RegionEngineHooks::Get().offsetRegion = nullptr;
    RegionEngineHooks::Get().cleanLoopPath = nullptr;
    OcctShadowBody::TearDown();
  }
};

// Faces sharing edges form one patch whose boundary leaves the shared edges out; the region of
// the chosen faces has the areas and loops seen from above (an unchosen face amid chosen ones
// leaves a hole, a face with holes gives nested loops).
TEST_F(OcctClearRegion, ClearRegionsOfChosenFaces) {
  AddSteppedPartWithBoss();
  struct Case {
    const char* name;
    std::vector<int> faces;  // 0 ring, 1 square, 2 disc
    size_t patches;
    double area;
    int outers, inners;
  };
  const Case cases[] = {
      {"ring and square", {0, 1}, 1, 2400 - 16 * kPi, 1, 1},
      {"square and disc", {1, 2}, 2, 900 + 16 * kPi, 2, 0},
      {"ring alone", {0}, 1, 2400 - 900 - 16 * kPi, 1, 2},
      {"all three", {0, 1, 2}, 1, 2400, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(BuildShadowBody());
    CClearRgnMgr& m = ClearRgnMgr();
    const int32_t number[3] = {FaceNumber(60, 40, 30, 20), FaceNumber(30, 30, 20, 20), FaceNumber(8, 8, 47, 20)};
    for (int f : c.faces) ShadowBodyPickHit(number[f], 1);
    std::set<EdgeIdSet> patches;
    FacePatchBoundaries(m.shadowBody, patches);
    EXPECT_EQ(patches.size(), c.patches);
    // No boundary edge lies between two chosen faces.
    for (const EdgeIdSet& b : patches)
      for (uint64_t e : b) {
        const CBiEdge edge(m.shadowBody, CBiId(e));
        EXPECT_FALSE(edge.n_faces() == 2 && edge.face_n(0).selected() && edge.face_n(1).selected()) << e;
      }
    CPathRgn region;
    ClearRegionFromSolid(m, region, 0.01, 0);
    int outers = 0, inners = 0;
    EXPECT_NEAR(RegionArea(region, &outers, &inners), c.area, 0.05);
    EXPECT_EQ(outers, c.outers);
    EXPECT_EQ(inners, c.inners);
  }
}

// Two patches a gap of 0.05 apart: a tolerance above half the gap closes it into one loop
// (the gap's strip added), one below leaves two loops.
TEST_F(OcctClearRegion, GapsNarrowerThanTwiceTheToleranceClose) {
  AddPart(BiBoolean(Block(5, 5, -20, 25, 35, -5), Block(25.05, 5, -20, 45, 35, -5), 1));
  struct Case {
    double tolerance;
    int outers;
    double area;
  };
  const Case cases[] = {{0.03, 1, 40 * 30}, {0.02, 2, 600 + 19.95 * 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tolerance);
    ASSERT_TRUE(BuildShadowBody());
    const int32_t left = FaceNumber(20, 30, 15, 20), right = FaceNumber(19.95, 30, 35.025, 20);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    ShadowBodyPickHit(left, 1);
    ShadowBodyPickHit(right, 1);
    CPathRgn region;
    ClearRegionFromSolid(ClearRgnMgr(), region, c.tolerance, 0);
    int outers = 0, inners = 0;
    EXPECT_NEAR(RegionArea(region, &outers, &inners), c.area, 0.05);
    EXPECT_EQ(outers, c.outers);
    EXPECT_EQ(inners, 0);
  }
}

// In face mode the plug-ins' clear-region call makes the chosen square as part geometry: lines
// 120 long in all along its sides, at the CS's zero.
TEST_F(OcctClearRegion, TheClearRegionBecomesPartGeometry) {
  AddSteppedPartWithBoss();
  ASSERT_TRUE(BuildShadowBody());
  ShadowBodyPickHit(FaceNumber(30, 30, 20, 20), 1);
  const std::vector<GeoRef> lines0 = LiveGeo(kGeoLine);
  ClearRgnToGeometry(0.01);
  double length = 0;
  const std::vector<GeoRef> made = MadeSince(kGeoLine, lines0);
  ASSERT_FALSE(made.empty());
  for (const GeoRef& r : made) {
    trLine l;
    ASSERT_TRUE(GetLineRecord(r.slot, false, l));
    length += std::hypot(l.end[0] - l.start[0], l.end[1] - l.start[1]);
    for (const double* p : {l.start, l.end}) {
      EXPECT_TRUE(std::fabs(p[0] - 5) < 1e-6 || std::fabs(p[0] - 35) < 1e-6 || std::fabs(p[1] - 5) < 1e-6 ||
                  std::fabs(p[1] - 35) < 1e-6)
          << p[0] << " " << p[1];
      EXPECT_NEAR(p[2], 0, 1e-9);
    }
  }
  EXPECT_NEAR(length, 120, 1e-6);
}

}  // namespace
