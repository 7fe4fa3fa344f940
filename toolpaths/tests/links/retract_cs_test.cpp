// The retract link between coordinate systems: heights are taken in the first CS, the moves are
// written in the path's own (second) CS.
#include <gtest/gtest.h>

#include "geometry/tests/cs_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/links/retract_settings.h"

namespace {

class RetractLinkCS : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    LoadCSList();
    ResetPathTables();
    ASSERT_EQ(LoadPathTables(), noErr);
    saved_ = GetRetractSettings();
  }
  void TearDown() override {
    SetRetractSettings(saved_);
    ResetPathTables();
    CSTest::TearDown();
  }
  RetractSettings saved_;
};

TEST_F(RetractLinkCS, HeightsComeFromTheFirstCSAndMovesStayInThePathCS) {
  // The path's CS lies 10 above the CS the heights are given in.
  trMatrix up;
  TranslationMatrix(up, TPt3d{0, 0, 10});
  const int16_t raised = NewCSFromMatrix(up, 1, "Raised");
  ASSERT_GT(raised, 0);
  const int16_t base = NewCSFromMatrix(trMatrix{}, 1, "Base");
  ASSERT_GT(base, 0);
  SetRetractMode(1);
  SetRetractHeights(0.0, 1.0);  // below the target's 10 in the base CS: 1 above it
  SetClearanceZ(15.0);
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  MakeRetractRapid(path, {0, 0, 0}, {5, 0, 0}, base, raised, false, nullptr);
  std::vector<TPt3d> ends;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i)
    if (path.get(i, f) && f.type != kFeatCTool) ends.push_back(f.end());
  ASSERT_EQ(ends.size(), 4u);  // up, across, down, entry
  const TPt3d want[4] = {{0, 0, 5}, {5, 0, 5}, {5, 0, 1}, {5, 0, 0}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(ends[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(ends[i].y, want[i].y, 1e-9) << i;
    EXPECT_NEAR(ends[i].z, want[i].z, 1e-9) << i;
  }
  path.close();
}

}  // namespace
