// The two stages of the solid profile paths, with the builders answering from a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/solid_profile_paths.h"

namespace {

// Puts table-driven hooks in place of the two path builders and checks how the statuses of stage 0
// and stage 1 combine into the result of the two entry points. The fixture records the stage
// number of each builder call, so a test sees both the outcome and whether the second stage ran at
// all. The hooks are shared state that outlives a test, so TearDown puts back default ones.
class SolidProfilePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(part_.open(2, -1));
    ASSERT_TRUE(stock_.open(2, -1));
  }
  void TearDown() override {
    part_.close();
    stock_.close();
    // The installed lambdas point at this fixture or at locals of a test body that has ended. Left
    // in place, they would be called on dead objects by a later test, and the test without
    // builders would find some.
    SolidProfileHooks::Get() = SolidProfileHooks{};
    ResetPathTables();
  }
  // Each stage answers its status; a stage that succeeds or produces nothing leaves a line.
  void Answer(uint16_t part, uint16_t stock) {
    // Both hooks copy this lambda and live on after Answer returns, so the statuses are captured
    // by value and stages_ is reached through the fixture pointer.
    auto build = [=, this](CPath& path, int32_t stage) {
      stages_.push_back(stage);
      CFeature f;
      f.set_type(kFeatLine);
      f.init_attributes();
      f.set_end({1, 0, 0});
      // The line goes in whatever the status is. The row where stage 1 answers nothing needs it,
      // since the mark on stock feature 0 is checked there too.
      path.append(f);
      return stage == 0 ? part : stock;
    };
    SolidProfileHooks::Get().buildProfilePath = [=](const trOpInfo&, int32_t, CPath& path, int32_t stage, double,
                                                    bool&, const std::vector<int32_t>&,
                                                    const std::vector<int32_t>&) { return build(path, stage); };
    SolidProfileHooks::Get().buildSectionPath = [=](const trOpInfo&, int32_t, CPath& path, int32_t stage,
                                                    const std::vector<int32_t>&,
                                                    const std::vector<int32_t>&) { return build(path, stage); };
  }
  CPath part_, stock_;
  std::vector<int32_t> stages_;
};

TEST_F(SolidProfilePaths, StagesAndStatus) {
  struct Case {
    uint16_t part, stock;
    uint16_t with_progress, quiet;
    std::vector<int32_t> stages;
  };
  // A failure in stage 0 ends the run, so stages holds just 0. In stage 1 nothing becomes status
  // 0, while stopped and failed reach the caller unchanged.
  const Case cases[] = {
      {0, 0, 0, 0, {0, 1}},
      {kSolidProfileFailed, 0, kSolidProfileFailed, kSolidProfileFailed, {0}},
      {0, kSolidProfileNothing, 0, 0, {0, 1}},
      {0, kSolidProfileStopped, kSolidProfileStopped, kSolidProfileStopped, {0, 1}},
      {0, kSolidProfileFailed, kSolidProfileFailed, kSolidProfileFailed, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.part) + " " + std::to_string(c.stock));
    Answer(c.part, c.stock);
    trOpInfo info{};
    bool flag = false;
    for (int quiet = 0; quiet < 2; ++quiet) {
      stages_.clear();
      // Without this, get(0) in the quiet round could read the line left by the round before.
      stock_.clear();
      const uint16_t status = quiet ? BuildPocketSolidPathsQuiet(info, 0, part_, stock_, {}, {})
                                    : BuildPocketSolidPaths(info, 0, part_, stock_, flag, {}, {});
      EXPECT_EQ(status, quiet ? c.quiet : c.with_progress);
      EXPECT_EQ(stages_, c.stages);
      if (status == 0) {
        CFeature f;
        ASSERT_TRUE(stock_.get(0, f));
        EXPECT_EQ(f.nibble(0), 4);  // the stock side is marked
      }
    }
  }
}

TEST_F(SolidProfilePaths, WithoutBuildersNothingIsProduced) {
  trOpInfo info{};
  bool flag = false;
  EXPECT_EQ(BuildPocketSolidPaths(info, 0, part_, stock_, flag, {}, {}), kSolidProfileNothing);
  EXPECT_EQ(BuildPocketSolidPathsQuiet(info, 0, part_, stock_, {}, {}), kSolidProfileNothing);
  EXPECT_EQ(stock_.count(), 0);
}

TEST_F(SolidProfilePaths, ErrorsAreSilentOnlyWhileBuilding) {
  bool silent = false;
  std::vector<bool> seen;
  // Works as an exchange: the caller gets the old setting back and can restore it afterwards.
  SolidProfileHooks::Get().errorSilent = [&](bool on) {
    const bool previous = silent;
    silent = on;
    return previous;
  };
  SolidProfileHooks::Get().buildProfilePath = [&](const trOpInfo&, int32_t, CPath&, int32_t, double, bool&,
                                                  const std::vector<int32_t>&, const std::vector<int32_t>&) {
    // Records the setting during the call; failing here also tests that silence ends on the error
    // path.
    seen.push_back(silent);
    return uint16_t(kSolidProfileFailed);
  };
  trOpInfo info{};
  bool flag = false;
  BuildPocketSolidPaths(info, 0, part_, stock_, flag, {}, {});
  EXPECT_EQ(seen, (std::vector<bool>{true}));
  EXPECT_FALSE(silent);
}

}  // namespace
