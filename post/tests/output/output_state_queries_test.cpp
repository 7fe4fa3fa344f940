// The ABC tolerance the posting iterators link rotary solutions with.
#include "post/output/output_state_queries.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/op_queries.h"
#include "geometry/plane_geom.h"
#include "machine/progitr/prog_itr.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_iterators.h"

namespace {

using Korvanex::PostEngine::PostFormPtr;
using Korvanex::PostEngine::PostProcessor;

// The part units are global and the tests switch them, so the units found at the start are put
// back at the end. Each test gets a new post definition of its own.
class AbcToleranceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wasInches_ = PartUnitsInches();
    PostFormPtr() = std::make_shared<PostProcessor>();
  }
  void TearDown() override {
    PostFormPtr().reset();
    SetPartUnits(wasInches_);
  }
  bool wasInches_ = true;
};

}  // namespace

TEST_F(AbcToleranceTest, MillimetresInPartUnitsOrThePartsMachiningTolerance) {
  auto& form = PostFormPtr()->formInfo;
  form.ABCTolerance = 0.01;
  SetPartUnits(true);
  EXPECT_EQ(AbcTolerance(), 0.0);  // no tool-axis toolpaths
  form.supportsABCToolpath = true;
  // The setting is in millimetres: 0.01 mm becomes about 0.000394 in an inch part and stays 0.01
  // in a metric one.
  EXPECT_DOUBLE_EQ(AbcTolerance(), 0.01 * 39.37007874 / 1000);
  SetPartUnits(false);
  EXPECT_DOUBLE_EQ(AbcTolerance(), 0.01);
  // A negative setting selects the part's machining tolerance instead of a value of its own.
  form.ABCTolerance = -1;
  EXPECT_DOUBLE_EQ(AbcTolerance(), GetPartMachiningTol());
  // The posting iterators link through singularities within it.
  form.ABCTolerance = 0.02;
  // The one angle limit fills both the feed and the on-part rapid limit. The part is still metric
  // here, so 0.02 arrives unconverted.
  form.maxABCAngle = 5;
  ProgItrSettings settings;
  BuildPostItrOptions(settings);
  EXPECT_DOUBLE_EQ(settings.SingularityLinkTol, 0.02);
  EXPECT_DOUBLE_EQ(settings.MaxFeedMachAngle, 5);
  EXPECT_DOUBLE_EQ(settings.MaxOnPartRapidMachAngle, 5);
}
