// The depth check of contour and pocket processes: which depth it measures in each mode, the
// search along the start path, and the text it shows.
#include "document/processes/process_depth_check.h"

#include "document/tests/ops_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<std::pair<int32_t, int32_t>> gSteps;
Handle gShapes = nullptr;

class ProcessDepthCheck : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    InitProcessList();
    gSteps.clear();
  }
  void TearDown() override {
    SetDepthCheckHooks({});
    if (gShapes) DisposeHandle(gShapes);
    gShapes = nullptr;
    DisposeProcessList();
    DisposeProcessGroups();
    OpsTest::TearDown();
  }
  // A process of the kind in depth mode `mode`, top 0 and the allowance c.
  static void Make(int16_t n, int32_t kind, int32_t mode, double c,
                   std::vector<std::pair<int32_t, double>> doubles = {},
                   std::vector<std::pair<int32_t, int32_t>> ints = {}, uint8_t b3816 = 0) {
    trOpInfo info = Info(0, kind);
    info.set(OpInfoField<int32_t>{3346}, mode);
    info.set(OpInfoField<double>{410}, 0.0);
    info.set(OpInfoField<double>{3712}, c);
    info.set(OpInfoField<int32_t>{3238}, 0);
    info.set(OpInfoField<int32_t>{3290}, 0);
    info.set(OpInfoField<double>{402}, 0.0);
    info.bytes[3318] = 0;
    for (auto [at, v] : doubles) info.set(OpInfoField<double>{at}, v);
    for (auto [at, v] : ints) info.set(OpInfoField<int32_t>{at}, v);
    info.bytes[3816] = b3816;
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessOpInfo(n, info);
  }
};

TEST_F(ProcessDepthCheck, TheDepthOfEachModeAgainstTheAllowance) {
  struct Case {
    const char* what;
    int32_t kind, mode;
    double c;
    std::vector<std::pair<int32_t, double>> doubles;
    std::vector<std::pair<int32_t, int32_t>> ints;
    uint8_t b3816;
    int16_t shown;
  };
  const std::vector<Case> cases = {
      {"mode 1 is not checked", 2, 1, 0.1, {{3177, -5}}, {}, 0, 0},
      {"typed depth within the allowance", 2, 2, 0.1, {{3177, -0.05}}, {}, 0, 0},
      {"typed depth beyond it", 2, 2, 0.1, {{3177, -0.5}}, {}, 0, 119},
      {"the second typed depth", 2, 3, 0.1, {{3177, 1}, {3294, -0.5}}, {{3238, 1}}, 0, 119},
      {"a contour without an allowance", 1, 2, 0.0, {{3177, 1}}, {}, 1, 121},
      {"computed, nothing to measure", 2, 2, 0.1, {}, {{3238, 1}, {3290, 1}}, 0, 0},
  };
  int16_t n = 1;
  for (const Case& c : cases) {
    Make(n, c.kind, c.mode, c.c, c.doubles, c.ints, c.b3816);
    EXPECT_EQ(CheckProcessDepth(n), c.shown) << c.what;
    ++n;
  }
}

TEST_F(ProcessDepthCheck, TheComputedDepthFollowsTheBottomSearch) {
  DepthCheckHooks h;
  h.markerShapes = [] { return gShapes; };
  h.buildEntryStartPath = [](int16_t, const trOpInfo&, double z, CPath& path) {
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start({0, 0, z});
    f.set_end({1, 0, z});
    path.append(f);
  };
  // Each step finds the bottom 1 higher, until three steps were taken.
  h.findEntryBottom = [](int16_t, CPath&, int32_t first, int32_t flag, trOpInfo& info) {
    gSteps.push_back({first, flag});
    info.set(OpInfoField<double>{402}, double(gSteps.size()));
    return gSteps.size() < 3;
  };
  SetDepthCheckHooks(h);
  gShapes = NewHandle(206);
  std::memset(*gShapes, 0, 206);
  const double z = 3;
  std::memcpy(*gShapes + 80, &z, 8);
  Make(1, 1, 2, 0.5, {}, {{3238, 1}, {3290, 1}});
  // The bottom found 3 above the top 0: a depth of -3, beyond the allowance of 0.5.
  EXPECT_EQ(CheckProcessDepth(1), 119);
  EXPECT_EQ(gSteps, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {0, 1}, {0, 1}}));
  // A marker shape of type 2 leaves a contour unchecked.
  const int32_t two = 2;
  std::memcpy(*gShapes, &two, 4);
  gSteps.clear();
  EXPECT_EQ(CheckProcessDepth(1), 0);
  EXPECT_TRUE(gSteps.empty());
  // The process record is never changed.
  trOpInfo info;
  GetProcessOpInfo(&info, 1);
  EXPECT_EQ(info.get(OpInfoField<double>{402}), 0.0);
}

}  // namespace
