// The engines' debug marks: the geometry window made ready in order (port, pen, display CS,
// repaint), then the element drawn or the point entity added.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/part_io.h"
#include "document/tests/partio/partio_fixture.h"
#include "exchange/listings/debug_marks.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "pathdata/elements/feature.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

// Every hook the fixture installs appends one text entry to this list, so comparing the whole
// vector checks which window calls were made, with what arguments and in what order. The list
// outlives a single test: SetUp empties it once the part exists, and a test that marks twice
// empties it in between. A marked point leaves no entry of its own, so it is looked up in the
// part's point records instead.
std::vector<std::string> gCalls;

class DebugMarks : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("marks.ekvx"));
    gCalls.clear();
    DebugMarkHooks h;
    h.setPortSlot = [](int16_t w) { gCalls.push_back("port " + std::to_string(w)); };
    h.resetPathPen = [] { gCalls.push_back("pen"); };
    h.setDisplayCS = [](int16_t cs, int32_t flag) {
      gCalls.push_back("cs " + std::to_string(cs) + " " + std::to_string(flag));
    };
    // Only the type and end point are recorded; the two int arguments are ignored.
    h.drawPathFeature = [](const CFeature& f, int, int) {
      char text[96];
      std::snprintf(text, sizeof text, "draw %d %.1f %.1f %.1f", int(f.type), f.end().x, f.end().y, f.end().z);
      gCalls.push_back(text);
    };
    h.repaintGeoWindow = [](bool full) { gCalls.push_back(full ? "repaint all" : "repaint"); };
    SetDebugMarkHooks(h);
  }
  void TearDown() override {
    // Default hooks replace the recording ones, so nothing run later writes to gCalls.
    SetDebugMarkHooks({});
    parttest::PartFlowTest::TearDown();
  }
};

TEST_F(DebugMarks, AnElementIsDrawnInTheCurrentCSAfterTheWindowIsReady) {
  const CFeature f = readtest::Line({0, 0, 0}, {1, 2, 3});
  const std::string cs = "cs " + std::to_string(GetCurCS()) + " 0";
  DebugDrawFeature(f, false);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"port 9", "pen", cs, "repaint", "draw 1 1.0 2.0 3.0"}));
  gCalls.clear();
  // With true, the full repaint comes in addition to the plain one, and still before the drawing.
  DebugDrawFeature(f, true);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"port 9", "pen", cs, "repaint", "repaint all", "draw 1 1.0 2.0 3.0"}));
}

TEST_F(DebugMarks, APointIsMarkedInTheOperationCS) {
  // Slots count from 1, and a deleted record can still be read from its slot, hence the status
  // check.
  auto live = [] {
    std::vector<trPoint> out;
    for (int32_t s = 1; s <= GetPointCount(false); ++s) {
      trPoint p;
      if (GetPointRecord(s, false, p) && !IsDeletedStatus(p.status)) out.push_back(p);
    }
    return out;
  };
  ASSERT_TRUE(live().empty());
  DebugMarkPoint({4, 5, 6}, false);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"port 9", "pen", "cs " + std::to_string(GetCurOpCS()) + " 0",
                                              "repaint"}));
  const std::vector<trPoint> made = live();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(double(made[0].x), 4);
  EXPECT_EQ(double(made[0].y), 5);
  EXPECT_EQ(double(made[0].z), 6);
  EXPECT_EQ(int32_t(made[0].joined), 0);
}

}  // namespace
