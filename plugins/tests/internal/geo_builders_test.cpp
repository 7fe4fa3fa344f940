// A module's contour: every line it creates is a contour line; its arcs and the lines made after
// it are left as the shape builder makes them.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "document/part_io.h"
#include "geometry/entity_access.h"
#include "geometry/geo_events.h"
#include "geometry/select_list.h"
#include "pathdata/tests/shape_test_support.h"
#include "plugins/api/api_geo_edit.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi.h"
#include "plugins/tests/api/geo_edit_fixture.h"

namespace {

class InternalContour : public geoedittest::GeoEditTest {
 protected:
  void TearDown() override {
    ClearAllGeomCallbacks();
    GeoEditTest::TearDown();
  }
  // The kinds of the live lines, by slot.
  static std::map<int32_t, int32_t> Lines() {
    std::map<int32_t, int32_t> kinds;
    for (int32_t s = 1; s <= GetLineCount(false); ++s) {
      trLine r;
      if (GetLineRecord(s, false, r) && r.status == kGeoLive) kinds[s] = r.kind;
    }
    return kinds;
  }
  // The kinds of the lines made since `before`, in slot order.
  static std::vector<int32_t> NewLineKinds(const std::map<int32_t, int32_t>& before) {
    std::vector<int32_t> kinds;
    for (const auto& [slot, kind] : Lines())
      if (!before.count(slot)) kinds.push_back(kind);
    return kinds;
  }
};

int gAdded = 0;
void CountAdded(void*) { ++gAdded; }

TEST_F(InternalContour, TheLinesOfTheContourAreContourLines) {
  // Two lines and an arc between them: (0,0) - (4,0), a half circle up to (4,4), back to (0,4).
  const double pts[16] = {0, 0, 1, 0, 4, 0, 1, 1, 4, 4, 1, 0, 0, 4, 1, 0};
  const auto before = Lines();
  const int32_t made = qvi_CreateContourGE(4, pts);
  ASSERT_GT(made, 0);
  EXPECT_EQ(NewLineKinds(before), (std::vector<int32_t>{15, 15}));
  bool arc = false;
  for (int32_t s = 1; s <= GetCircleCount(false); ++s) {
    trCircle c;
    if (GetCircleRecord(s, false, c) && c.status == kGeoLive) {
      arc = true;
      const int32_t kind = c.kind;  // the record is packed
      EXPECT_NE(kind, 15);
    }
  }
  EXPECT_TRUE(arc);

  // The hook is gone: a shape made afterwards keeps its own kind, and other listeners stay.
  ASSERT_TRUE(SetGeomCallback(0, CountAdded));
  gAdded = 0;
  const auto beforeLine = Lines();
  const double line[8] = {10, 0, 0, 0, 12, 0, 0, 0};
  ASSERT_GT(qv_CreateShape3d(2, line), 0);
  const std::vector<int32_t> after = NewLineKinds(beforeLine);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0], 15);
  const int plain = gAdded;  // the line and its end points
  EXPECT_GT(plain, 0);
  ASSERT_GT(qvi_CreateContourGE(2, line), 0);
  EXPECT_EQ(gAdded, 2 * plain) << "the listener hears the contour's entities too";
}

TEST_F(InternalContour, NoPointsMakeNothing) {
  const int32_t lines = GetLineCount(false);
  EXPECT_EQ(qvi_CreateContourGE(3, nullptr), 0);
  EXPECT_EQ(qvi_CreateContourGE(1, nullptr), 0);
  EXPECT_EQ(GetLineCount(false), lines);
}

}  // namespace
