// The test plug-in reaches the selection walk, the workgroups and the CSs through the exported
// functions alone; what it is answered equals the golden file, whose numbers are worked out by
// hand: the fixture's entity slots, the workgroup list of one workgroup, cos and sin of 30 degrees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "document/part_io.h"
#include "geometry/coord_systems.h"
#include "geometry/select_list.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "plugins/tests/api/geo_edit_fixture.h"
#include "plugins/tests/api/probe_module.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_state.h"
#include "solids/profiles/solid_profile_seam.h"

namespace {

// The profile: a square of side 10 at the origin, then a full circle of radius 2 about (30, 5).
void Profile() {
  CPath square, circle;
  square.open(2, -1);
  circle.open(2, -1);
  const TPt3d c[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  for (int e = 0; e < 4; ++e) {
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start(c[e]);
    f.set_end(c[(e + 1) % 4]);
    square.append(f);
  }
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start({32, 5, 0});
  f.set_end({32, 5, 0});
  SetArcGeometry(f, {30, 5, 0}, 2, 1);
  circle.append(f);
  AddProfilerPath(1, square, 1);
  AddProfilerPath(1, circle, 0);
}

class GeomProbe : public geoedittest::GeoEditTest {
 protected:
  void SetUp() override {
    GeoEditTest::SetUp();
    LoadCSList();
    ResetProfilerState();
    ProfilerDisplayHooks d;
    d.partOpen = [] { return true; };
    d.stockZRange = [](int32_t, int16_t, double* b, double* t) {
      *b = -10, *t = 5;
      return true;
    };
    d.anyViewShowsProfiles = [] { return true; };
    SetProfilerDisplayHooks(d);
    InstallProfiler();
    ProfilerPathHooks h;
    h.active = &ProfilerOn;
    SetProfilerPathHooks(h);
    SetProfileComputation(Profile);
    SetProfilerMode(1);
    UpdateProfiles();
    // Point 1, point 2, point 3; line 1 from point 1 to 2, line 2 from 2 to 3.
    const GeoRef a = Point({0, 0, 0}), b = Point({10, 0, 0}), c = Point({10, 10, 0});
    const GeoRef l1 = Line(a, b), l2 = Line(b, c);
    // Selected in this order: line 2, point 1, line 1.
    GetGeoSelectList().Add(l2, false);
    GetGeoSelectList().Add(a, false);
    GetGeoSelectList().Add(l1, false);
  }
  void TearDown() override {
    ClearProfilerPaths();
    ResetProfilerState();
    SetProfilerDisplayHooks(ProfilerDisplayHooks{});
    SetProfileComputation(nullptr);
    SetSolidProfileHooks(SolidProfileHooks{});
    SetProfilerPathHooks(ProfilerPathHooks{});
    GeoEditTest::TearDown();
  }
};

TEST_F(GeomProbe, TheSelectionWorkgroupsAndCSsAreAnsweredThroughTheExportsAlone) {
  const std::string answers = std::string(::testing::TempDir()) + "geom_probe_answers.txt";
  std::remove(answers.c_str());
  probetest::ProbeModule probe("geom_probe.so", answers);
  ASSERT_TRUE(probe.ok());
  EXPECT_EQ(probe.title(), "Geometry probe");
  for (const int32_t code : {1, 2, 3, 6}) EXPECT_EQ(probe.Dispatch(code), 0) << code;
  EXPECT_EQ(probe.Dispatch(9), -1);
  probe.Free();
  EXPECT_EQ(probetest::ReadAll(answers), probetest::ReadAll(KV_GEOM_PROBE_GOLDEN));
  std::remove(answers.c_str());
}

}  // namespace
