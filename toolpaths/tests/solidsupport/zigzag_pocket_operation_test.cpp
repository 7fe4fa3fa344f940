// A whole zig-zag pocket (style 3, the plain route) from the process list to its toolpath: a
// 30 x 20 rectangle with two rectangular islands, periphery passes on, once lifting between
// passes and once staying down along the loops. Judged with Boost.Geometry: every cutting move
// at the floor lies in the tool-centre region (the pocket less the islands, shrunk and grown by
// the tool's radius), and every point of that region lies within half a stepover of one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "document/op_info.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/process_geometry.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/pocket_creation.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/solidsupport/zigzag_pocket.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "toolpaths/tests/pocket/boost_areas.h"
#include "toolpaths/tests/pocket/engine_env.h"
#include "toolpaths/tests/pocket/feature_makers.h"
#include "toolpaths/tests/pocket/rect_pocket_fixture.h"

namespace {

using namespace pockettest;

constexpr double kTol = 0.001;
constexpr double kCutZ = -0.5;
constexpr double kStep = 1.2;

double SegmentDistance(const Pt& q, const Pt& a, const Pt& b) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((q.x() - a.x()) * dx + (q.y() - a.y()) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(q.x() - (a.x() + t * dx), q.y() - (a.y() + t * dy));
}

class ZigZagPocketOperation : public RectPocketTest {
 protected:
  static trOpInfo ZigZagPocketInfo(bool stayDown, const Pt* fixed) {
    trOpInfo info = MillInfo(2);
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, kCutZ);
    info.set(OpInfoPocket::kActualDepthStep, 0.5);
    info.set(OpInfoPocket::kNumCuts, uint16_t(1));
    info.set(OpInfoPocket::kStepOver, kStep);
    info.set(OpInfoCut::kPocketType, int32_t(3));
    info.set(ZigZagInfo::kPeripheryPasses, uint8_t(1));
    info.set(ZigZagInfo::kStayDown, uint8_t(stayDown ? 1 : 0));
    info.set(ZigZagInfo::kFollowBoundary, uint8_t(stayDown ? 1 : 0));
    // No entry move of its own: the tool goes down where the retract link brings it.
    info.set(ZigZagInfo::kEntryKind, int32_t(0));
    if (fixed) {
      // Entry from a fixed point: the point's X and Y where the other kinds keep their style.
      info.set(ZigZagInfo::kEntryKind, int32_t(1));
      info.set(OpInfoField<double>{3708}, fixed->x());
      info.set(OpInfoField<double>{3716}, fixed->y());
    }
    return info;
  }

  void CheckPocket(bool stayDown, const Pt* fixed = nullptr) {
    MakeProcess(1, ZigZagPocketInfo(stayDown, fixed), kTool);
    std::vector<int16_t> ops;
    Pocketing::CreatePocketOps(ops);
    ASSERT_FALSE(ops.empty());
    std::vector<CFeature> path;
    for (int16_t op : ops) {
      const std::vector<CFeature> p = OpPath(op, 0);
      path.insert(path.end(), p.begin(), p.end());
    }
    ASSERT_FALSE(path.empty());
    const Area pocket = PocketArea(gItems->rects);
    const Area centres = Buffer(pocket, -(kR - kTol));
    std::vector<std::pair<Pt, Pt>> cuts;
    int feed = 0;
    for (size_t i = 0; i < path.size(); ++i) {
      const CFeature& f = path[i];
      const int32_t type = f.type;
      if (type != kFeatLine && type != kFeatCircle) continue;
      if (std::fabs(f.start().z - kCutZ) > kTol || std::fabs(f.end().z - kCutZ) > kTol) continue;
      ++feed;
      pockettest::Line line;
      for (int k = 0; k <= 16; ++k) {
        const TPt3d q = f.point_at(k / 16.0);
        bg::append(line, Pt(q.x, q.y));
        if (k > 0) cuts.push_back({line[size_t(k - 1)], line[size_t(k)]});
      }
      EXPECT_TRUE(bg::within(line, centres)) << "feature " << i << " from " << f.start().x << "," << f.start().y
                                             << " to " << f.end().x << "," << f.end().y;
    }
    ASSERT_GT(feed, 20);
    if (fixed) {
      // Staying down, the tool enters once: a feed line at the cutting depth from the fixed point
      // to the start of the first pass, checked inside the region with the other cuts.
      int from = 0;
      for (const CFeature& f : path)
        from += f.type == kFeatLine && std::fabs(f.start().x - fixed->x()) < 1e-9 &&
                std::fabs(f.start().y - fixed->y()) < 1e-9 && std::fabs(f.start().z - kCutZ) <= kTol;
      EXPECT_EQ(from, 1);
    }
    // A periphery pass round each of the three loops after the fill. Before the first of them the
    // link from the fill's end to it is a retract; the fill's own passes are joined by retracts
    // only when lifting.
    int periphery = 0, retracts = 0;
    for (const CFeature& f : path) {
      const int32_t type = f.type, code = f.u.ctool.code;
      if (type != kFeatCTool) continue;
      periphery += code == 46;
      retracts += code == RetractStartCT && periphery == 0;
    }
    EXPECT_EQ(periphery, 3);
    if (stayDown) EXPECT_EQ(retracts, 1);
    else EXPECT_GE(retracts, 2);
    // Every point where the tool centre may go is within half a stepover of a cutting move.
    const Area region = Buffer(pocket, -kR);
    for (double x = 0; x <= 30; x += 0.4)
      for (double y = 0; y <= 20; y += 0.4) {
        const Pt q(x, y);
        if (!bg::within(q, region)) continue;
        double best = 1e30;
        for (const auto& s : cuts) best = std::min(best, SegmentDistance(q, s.first, s.second));
        EXPECT_LE(best, kStep / 2 + kTol) << x << ", " << y;
      }
  }
};

TEST_F(ZigZagPocketOperation, LiftingBetweenPasses) { CheckPocket(false); }
TEST_F(ZigZagPocketOperation, StayingDownAlongTheLoops) { CheckPocket(true); }
TEST_F(ZigZagPocketOperation, StayingDownEnteringFromAFixedPointInside) {
  const Pt fixed(2, 2);
  CheckPocket(true, &fixed);
}

}  // namespace
