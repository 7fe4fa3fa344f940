// The tool profile entries of the internal plug-in API: a mill tool's tip, cutting part and
// shank as paths from the axis, a back bore's head, a lathe insert's outline, and the record's
// ownership.
#include "plugins/api/tool_profile_api.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/view/view_matrices.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/tests/tool_test_support.h"

namespace {

struct Seg {
  double x0, y0, x1, y1;
};

std::vector<Seg> Lines(CPath* p) {
  std::vector<Seg> out;
  if (!p) return out;
  for (int32_t i = 0; i < p->count(); ++i) {
    CFeature f;
    if (!p->get(i, f)) continue;
    out.push_back({f.start().x, f.start().y, f.end().x, f.end().y});
  }
  return out;
}

void ExpectLines(CPath* p, const std::vector<Seg>& want) {
  const std::vector<Seg> got = Lines(p);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x0, want[i].x0, 1e-12) << i;
    EXPECT_NEAR(got[i].y0, want[i].y0, 1e-12) << i;
    EXPECT_NEAR(got[i].x1, want[i].x1, 1e-12) << i;
    EXPECT_NEAR(got[i].y1, want[i].y1, 1e-12) << i;
  }
}

class ToolProfileApi : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    tooltest::RegisterToolKinds();
  }
};

TEST_F(ToolProfileApi, AMillToolsTipCuttingPartAndShankRunFromTheAxis) {
  // A tap whose non-cutting lead reaches above its cone: tip (0,0) to (R, L), cutting part from
  // (R, L) up to the flutes' top, no shank part.
  auto* tap = tooltest::Place<QVTools::QV_Tap>(1);
  tap->SetTipAngle(90);
  tap->SetRad(0.25);
  tap->SetLen(1);
  tap->SetFluteLen(1);
  tap->SetNonCuttingLen(0.5);
  // A drill: no tip part; its cutting part from the point up.
  auto* drill = tooltest::Place<QVTools::QV_Drill>(2);
  drill->SetTipAngle(90);
  drill->SetRad(0.25);
  drill->SetLen(1);
  drill->SetFluteLen(1);
  const double zoom = CurrentView().zoom;
  ToolProfileRecord* rec = nullptr;
  ASSERT_EQ(qvi_GetToolProfilePoints(1, 1, 0, 0, 1, &rec), 0);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->noTip, 0);
  ExpectLines(rec->tip, {{0, 0, 0.25, 0.25}, {0.25, 0.25, 0.25, 0.5}, {0.25, 0.5, 0, 0.5}});
  ExpectLines(rec->profile, {{0, 0.5, 0.25, 0.5}, {0.25, 0.5, 0.25, 1}, {0.25, 1, 0, 1}});
  EXPECT_EQ(rec->shank, nullptr);
  EXPECT_EQ(rec->backBore, nullptr);
  EXPECT_EQ(rec->lathe2, nullptr);
  EXPECT_EQ(qvi_DestroyToolProfilePoints(&rec), 0);
  EXPECT_EQ(rec, nullptr);

  ASSERT_EQ(qvi_GetToolProfilePoints(2, 1, 0, 0.001, 1, &rec), 0);
  EXPECT_EQ(rec->noTip, 1);
  EXPECT_EQ(rec->tip, nullptr);
  ExpectLines(rec->profile, {{0, 0, 0.25, 0.25}, {0.25, 0.25, 0.25, 1}, {0.25, 1, 0, 1}});
  // Clipping is off: no clip length.
  EXPECT_EQ(rec->clipLen, 0);
  EXPECT_EQ(qvi_GetMaxClipToolLen(2, 1, 0), 0);
  qvi_DestroyToolProfilePoints(&rec);
  // The zoom is back as it was.
  EXPECT_EQ(CurrentView().zoom, zoom);
}

TEST_F(ToolProfileApi, ABackBoreAddsItsHeadUnlessOnlyTheProfileIsAsked) {
  tooltest::Place<QVTools::QV_BackBore>(3);
  for (int32_t only : {0, 1}) {
    SCOPED_TRACE(only);
    ToolProfileRecord* rec = nullptr;
    ASSERT_EQ(qvi_GetToolProfilePoints(3, 1, 0, 0, only, &rec), 0);
    EXPECT_NE(rec->profile, nullptr);
    if (only) {
      EXPECT_EQ(rec->backBore, nullptr);
    } else {
      ASSERT_NE(rec->backBore, nullptr);
      const std::vector<Seg> head = Lines(rec->backBore);
      ASSERT_GE(head.size(), 4u);
      EXPECT_NEAR(head.back().x1, head.front().x0, 1e-12);  // closed
      EXPECT_NEAR(head.back().y1, head.front().y0, 1e-12);
    }
    qvi_DestroyToolProfilePoints(&rec);
  }
}

TEST_F(ToolProfileApi, ALatheInsertGivesItsOutlineAndItsConvexTrim) {
  tooltest::Place<QVTools::QV_80DiamondCLT>(4);
  ToolProfileRecord* rec = nullptr;
  ASSERT_EQ(qvi_GetToolProfilePoints(4, 1, 0, 0, 0, &rec), 0);
  const std::vector<Seg> outline = Lines(rec->profile);
  ASSERT_GE(outline.size(), 4u);
  EXPECT_NEAR(outline.back().x1, outline.front().x0, 1e-9);
  EXPECT_NEAR(outline.back().y1, outline.front().y0, 1e-9);
  // A diamond is convex: the trimmed outline is the outline.
  const std::vector<Seg> trimmed = Lines(rec->lathe2);
  ASSERT_EQ(trimmed.size(), outline.size());
  EXPECT_EQ(rec->tip, nullptr);
  qvi_DestroyToolProfilePoints(&rec);

  // No tool: no shape, nothing handed out.
  ToolProfileRecord stale;
  rec = &stale;  // set to null first
  EXPECT_EQ(qvi_GetToolProfilePoints(55, 1, 0, 0, 0, &rec), -1);
  EXPECT_EQ(rec, nullptr);
  EXPECT_EQ(qvi_GetToolProfilePoints(4, 1, 0, 0, 0, nullptr), -1);
  EXPECT_EQ(qvi_DestroyToolProfilePoints(nullptr), -1);
  EXPECT_EQ(qvi_DestroyToolProfilePoints(&rec), -1);
}

}  // namespace
