// How far the finish contour follows the profile's end stretches. The contour's ends are run out
// before the region is offset by the insert, and a run-out that stands where the insert must pass
// holds it off the last stretch. Measured against Boost.Geometry: at stations back from each end,
// how far along the stretch's normal the placed insert outline must stand to keep out of the part
// grown by the allowance, and where the finish region (the nose centre's room) begins along that
// normal. The two agree wherever the insert can reach, for an insert held as a turning holder
// holds it and for one held square, whose trailing corner hangs below its nose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/keys/tool_info.h"
#include "toolpaths/lathefinish/finish_region.h"
#include "toolpaths/tests/lathe/lathe_ops_test_support.h"
#include "toolpaths/tests/lathefinish/finish_pass_checks.h"
#include "toolpaths/tests/lathestock/outline_oracles.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"

using namespace lathetest;
using finishtest::OperationOutline;

namespace {

std::vector<CFeature> Polyline(const std::vector<TPt3d>& p) {
  std::vector<CFeature> out;
  for (size_t k = 0; k + 1 < p.size(); ++k) out.push_back(L(p[k], p[k + 1]));
  return out;
}

struct EndsCase {
  const char* name;
  std::vector<TPt3d> profile;  // turned towards the chuck, the tool above it
  int32_t idOd = 0;            // the ID/OD code: 3 faces, closing the region along the axis
};

// Small profiles whose ends the insert reaches: the stepped shaft of the operation tests (a
// diameter at each end), the same from a face on the spindle axis, ending at a shoulder, and
// starting with a chamfer.
const EndsCase kEndsCases[] = {
    {"SteppedShaft", {{0, 8, 0}, {-20, 8, 0}, {-20, 12, 0}, {-40, 12, 0}}},
    {"FaceFromTheAxis", {{0, 0, 0}, {0, 8, 0}, {-20, 8, 0}, {-20, 12, 0}, {-40, 12, 0}}},
    {"ShoulderAtTheEnd", {{0, 8, 0}, {-20, 8, 0}, {-20, 12, 0}, {-40, 12, 0}, {-40, 14, 0}}},
    {"ChamferAtTheStart", {{0, 6, 0}, {-2, 8, 0}, {-20, 8, 0}, {-25, 12, 0}, {-40, 12, 0}}},
    // Faced from the axis and on along the diameter: the region is closed along the axis, so the
    // diameter's end may not run out along an edge under it, nor straight on alone.
    {"FacedOntoTheDiameter", {{0, 0, 0}, {0, 12, 0}, {-40, 12, 0}}, 3},
};

enum class Hold { Turning, Square };

class FinishContourEnds : public LatheOpsTest,
                          public testing::WithParamInterface<std::tuple<EndsCase, Hold>> {};

TEST_P(FinishContourEnds, TheRegionFollowsEachEndStretchWhereverTheInsertReaches) {
  const EndsCase& c = std::get<0>(GetParam());
  SmallInsert(kInsert, 1.0 / 25.4);  // a 1 mm nose on a 6.35 mm diamond
  if (std::get<1>(GetParam()) == Hold::Turning) HoldInsertForTurning();
  const double a = 0.25;
  trOpInfo rec = LatheInfo(0);
  rec.set(OpInfoCommon::kInsideOutside, c.idOd);
  rec.set(OpInfoCommon::kToolSide, uint8_t(1));
  rec.set(OpInfoField<double>{451}, a);
  const OutlineRing outline = OperationOutline(kInsert, rec, 90);
  ASSERT_GT(outline.size(), 8u);

  const std::vector<CFeature> profile = Polyline(c.profile);
  CPath contour;
  ASSERT_TRUE(contour.open(2, -1));
  for (const CFeature& f : profile) contour.append(f);
  CPathRgn finish(1, 0);
  PrepareFinishRegion(contour, 1, kInsert, 1, rec, finish, nullptr, nullptr);
  contour.close();
  ASSERT_EQ(finish.shape_count(), 1);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // No run-out crosses the spindle axis: the nose centre's room stays above it.
  EXPECT_GE(finish.bbox().min.y, 0.0);

  // The part: the profile closed down to the axis at both ends.
  OutlineRing part(c.profile.begin(), c.profile.end());
  part.push_back(TPt3d{c.profile.back().x, 0, 0});
  part.push_back(TPt3d{c.profile.front().x, 0, 0});
  const std::vector<OutlineRing> room = RegionOutlines(finish, 90);
  constexpr double kFar = 20;  // the oracle's search along the normal
  // Farther off than the outline's own size, the insert does not come down onto the stretch at
  // all (the square-held insert before the shoulder, kept off by the diameter below it).
  double size = 0;
  for (const TPt3d& p : outline) size = std::max(size, std::hypot(p.x, p.y));
  int reached = 0;
  for (bool atStart : {true, false}) {
    SCOPED_TRACE(atStart ? "start" : "end");
    const CFeature& f = atStart ? profile.front() : profile.back();
    const TPt3d end = atStart ? f.start() : f.end();
    const TPt3d from = atStart ? f.end() : f.start();
    const double len = std::hypot(end.x - from.x, end.y - from.y);
    const TPt3d t{(f.end().x - f.start().x) / len, (f.end().y - f.start().y) / len, 0};
    const TPt3d n{t.y, -t.x, 0};  // the tool's side: the right of the run
    for (double back : {2.0, 1.0, 0.5, 0.2, 0.05, 0.0}) {
      if (back > len) continue;
      SCOPED_TRACE(back);
      const double s = (len - back) / len;
      const TPt3d q{from.x + (end.x - from.x) * s, from.y + (end.y - from.y) * s, 0};
      const double best = OutlineClearDistance(outline, part, a, q, n, kFar, 90);
      if (best > size + a) continue;
      ++reached;
      const double got = RayEntry(room, q, n, 100);
      ASSERT_GE(got, 0) << "the region lost the stretch";
      // Never nearer than the outline allows (flattened arcs aside), and no farther off.
      EXPECT_GT(got, best - 1e-3);
      EXPECT_LT(got, best + 0.01);
    }
  }
  EXPECT_GT(reached, 0);
}


INSTANTIATE_TEST_SUITE_P(
    ProfilesAndHolds, FinishContourEnds,
    testing::Combine(testing::ValuesIn(kEndsCases), testing::Values(Hold::Turning, Hold::Square)),
    [](const testing::TestParamInfo<std::tuple<EndsCase, Hold>>& i) {
      return std::string(std::get<0>(i.param).name) +
             (std::get<1>(i.param) == Hold::Turning ? "Turning" : "Square");
    });

}  // namespace
