#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathefinish/finish_joins.h"
#include "toolpaths/tests/lathefinish/finish_test_support.h"

namespace {

using finishtest::Codes;
using lathetest::L;

class FinishJoinsTest : public finishtest::FinishTest {};

bool Near(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= 1e-9 && std::fabs(a.y - b.y) <= 1e-9;
}

TEST_F(FinishJoinsTest, FacetCornerTakesTheLargerComponentFirst) {
  struct Case {
    TPt3d a, b, corner;
  };
  const Case cases[] = {
      {{0, 0, 1}, {5, 2, 0}, {5, 0, 1}},
      {{0, 0, 1}, {2, -5, 0}, {0, -5, 1}},
      {{1, 1, 0}, {4, 4, 0}, {1, 4, 0}},  // equal: along y first
      {{1, 1, 0}, {1, 6, 0}, {1, 6, 0}},  // shared x: the corner is b itself
  };
  for (const Case& c : cases) {
    const TPt3d p = FacetCorner(c.a, c.b);
    EXPECT_TRUE(Near(p, c.corner)) << p.x << "," << p.y;
    EXPECT_EQ(p.z, c.a.z);
  }
}

TEST_F(FinishJoinsTest, ClipFacetMeetsTheLines) {
  CFeature p = L({0, 0, 0}, {3, 3, 0}), q = L({5, 0, 0}, {5, 8, 0});
  ClipFacet(p, q);
  EXPECT_TRUE(Near(p.end(), {5, 5, 0}));
  EXPECT_TRUE(Near(q.start(), {5, 5, 0}));
  // Parallel lines: p's end moves onto q's start, unless p has no length in plan.
  CFeature a = L({0, 0, 0}, {1, 0, 0}), b = L({2, 1, 0}, {4, 1, 0});
  ClipFacet(a, b);
  EXPECT_TRUE(Near(a.end(), {2, 1, 0}));
  CFeature dot = L({7, 7, 0}, {7, 7, 0}), c = L({2, 1, 0}, {4, 1, 0});
  ClipFacet(dot, c);
  EXPECT_TRUE(Near(c.start(), {7, 7, 0}));
}

TEST_F(FinishJoinsTest, RetractLinkUpAcrossAndDown) {
  trOpInfo rec{};
  rec.set(OpInfoCommon::kInsideOutside, int32_t(0));
  rec.set(OpInfoCommon::kClearance0, 2.0);
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  path.append(L({12, 1, 0}, {10, 1, 0}));
  JoinPathTo(path, {5, 1.5, 0}, 0, rec, true, false);
  ASSERT_EQ(Codes(path), (std::vector<int32_t>{-kFeatLine, StartEntryCT, -kFeatRapid, -kFeatRapid,
                                               -kFeatLine, EndEntryCT}));
  const double level = GetLTlTipRad(0) + 2.0;
  CFeature f;
  ASSERT_TRUE(path.get(2, f));
  EXPECT_TRUE(Near(f.end(), {10, level, 0}));
  ASSERT_TRUE(path.get(3, f));
  EXPECT_TRUE(Near(f.end(), {5, level, 0}));
  ASSERT_TRUE(path.get(4, f));
  EXPECT_TRUE(Near(f.end(), {5, 1.5, 0}));

  // The clearance is a coordinate; the tip radius goes towards the approach side, along x for a
  // face code.
  struct Case {
    int32_t q;
    double clearance;
    TPt3d retract;
  };
  const double rad = GetLTlTipRad(0);
  for (const Case c : {Case{1, -2.0, {10, -2.0 - rad, 0}}, Case{3, 20.0, {20.0 + rad, 1, 0}}}) {
    rec.set(OpInfoCommon::kInsideOutside, c.q);
    rec.set(OpInfoCommon::kClearance0, c.clearance);
    CPath p;
    ASSERT_TRUE(p.open(2, -1));
    p.append(L({12, 1, 0}, {10, 1, 0}));
    JoinPathTo(p, {5, 1.5, 0}, 0, rec, true, false);
    ASSERT_TRUE(p.get(2, f));
    EXPECT_TRUE(Near(f.end(), c.retract)) << c.q;
  }

  // To the path's own end, or on an empty path: nothing, not even StartEntryCT.
  CPath ends;
  ASSERT_TRUE(ends.open(2, -1));
  ends.append(L({12, 1, 0}, {10, 1, 0}));
  JoinPathTo(ends, {10, 1 + 2e-7, 0}, 0, rec, true, false);
  EXPECT_EQ(ends.count(), 1);
  CPath empty;
  ASSERT_TRUE(empty.open(2, -1));
  JoinPathTo(empty, {5, 1.5, 0}, 0, rec, true, false);
  EXPECT_EQ(empty.count(), 0);
}

}  // namespace
