// Offset roughing of a stepped shaft measured with Boost.Geometry: the tool's centre path, a disc
// of radius r, must keep out of the part grown by the allowance on its passes and on the links
// between them, which leave over the material rather than along the part; also when the
// region's outline starts part way along the profile.
#include <gtest/gtest.h>

#include <cmath>

#include "document/opcreate/creation_state.h"
#include "pathdata/regions/path_region_pending.h"
#include "toolpaths/lathe/lathe_rough.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/tests/lathe/rough_oracles.h"
#include "toolpaths/tests/lathe/rough_test_support.h"
#include "toolpaths/tests/lathe/stored_moves.h"

namespace {
using roughtest::MotionOf;
using roughtest::Moves;
using roughtest::Ring;

constexpr double kNose = 0.06;       // r
constexpr double kAllowance = 0.02;  // a
constexpr double kTol = 0.0005;      // t
constexpr int kPerCircle = 360;

class OffsetRoughOracle : public roughtest::RoughTest {
 protected:
  void SetUp() override {
    RoughTest::SetUp();
    if (HasFatalFailure()) return;
    savedHooks_ = RegionEngineHooks::Get();
    InstallRegionEngineHooks();
    SetOpCreationAborted(false);
  }
  void TearDown() override {
    RegionEngineHooks::Get() = savedHooks_;
    RoughTest::TearDown();
  }
  RegionEngineHooks savedHooks_;
};

// Below the profile down to -1: the diameter 0.4 from the end (x 0) to x -1.5, then 0.7 up to
// the chuck (x -3).
Ring Part() { return {{-3, -1, 0}, {0, -1, 0}, {0, 0.4, 0}, {-1.5, 0.4, 0}, {-1.5, 0.7, 0}, {-3, 0.7, 0}}; }

TEST_F(OffsetRoughOracle, PassesAndLinksKeepOutOfThePartAndItsAllowance) {
  const Ring part = Part();
  // Where the tool's centre may go: the bar grown by r less the part grown by a + r.
  const double g = kAllowance + kNose;
  CBox3d box;
  box.min = TPt3d{-3 - kNose, -0.5, 0};
  box.max = TPt3d{kNose, 1 + kNose, 0};
  // Once with its corners left square (which only keeps the tool further away), once with them
  // rounded in many short lines, the outline starting part way along the profile.
  const std::vector<Ring> rounded = roughtest::BoxMinusGrown(box, part, g, kPerCircle);
  ASSERT_EQ(rounded.size(), 1u);
  struct Case {
    const char* name;
    Ring ring;
  };
  const Case cases[] = {
      {"square corners",
       {{box.min.x, box.max.y, 0}, {box.min.x, 0.7 + g, 0}, {-1.5 + g, 0.7 + g, 0}, {-1.5 + g, 0.4 + g, 0},
        {box.max.x, 0.4 + g, 0}, {box.max.x, box.max.y, 0}}},
      {"rounded corners", rounded[0]},
  };
  info_.set(OpInfoField<int32_t>{483}, 3);  // offset roughing
  info_.set(OpInfoField<double>{767}, 0.1);
  for (const Case& c : cases) {
    CPathRgn region(1, 0);
    roughtest::AddRingInBox(region, c.ring, box);
    if (HasFatalFailure()) return;
    for (int32_t mode : {0, 2}) {
      SCOPED_TRACE(testing::Message() << c.name << " mode " << mode);
      info_.set(OpInfoField<int32_t>{439}, mode);
      std::vector<CPath> out(1);
      ASSERT_TRUE(out[0].open(2, -1));
      CalcLatheRough(region, region, int16_t(tool_), 0, &info_, out);
      const Moves moves = MotionOf(out[0]);
      // The material is cut in several passes, linked over it: some move leaves it upwards.
      bool above = false;
      for (const auto& m : moves) above = above || m.first.y > box.max.y + 1e-9 || m.second.y > box.max.y + 1e-9;
      EXPECT_TRUE(above);
      EXPECT_LT(roughtest::SweptInside(moves, kNose, part, -kTol, kPerCircle), 1e-12);
      EXPECT_LT(roughtest::SweptInside(moves, kNose, part, kAllowance - kTol, kPerCircle), 1e-9);
      out[0].close();
    }
  }
}

}  // namespace
