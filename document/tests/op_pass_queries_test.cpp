/*
 * Checks how stock, depth step, rapid distance and the wish for depth passes are read from an
 * operation record. Record builds a record with all the competing fields filled, and the tables of
 * cases vary machine type, kind and mode to see which field is picked. No operation table is
 * needed, because the queries take the record itself.
 */
#include "document/op_pass_queries.h"

#include <gtest/gtest.h>

namespace {

// The distances all differ, so a query that reads the wrong field returns a visibly wrong number,
// such as 0.04 instead of 0.02 for a contour's stock.
trOpInfo Record(int32_t machine, int32_t kind) {
  trOpInfo info{};
  info.setMachineType(machine);
  info.setKind(kind);
  info.set(OpInfoCut::kDepthStep, 0.5);
  info.set(OpInfoCut::kDepthBlockStep, 0.3);
  info.set(OpInfoCut::kZStock, 0.02);
  info.set(OpInfoSurface::kZStock, 0.04);
  info.set(OpInfoField<double>{3328}, 0.6);  // surface rapid-in distance
  info.set(OpInfoField<double>{3547}, 0.7);  // contour and pocket rapid-in distance
  return info;
}

TEST(OpPassQueries, FieldsByRecordKind) {
  struct Case {
    const char* what;
    trOpInfo info;
    double stock, step;
    bool hasRapid;
    double rapid;
  };
  trOpInfo block = Record(0, 1);
  block.set(OpInfoCut::kDepthBlockMode, int32_t(2));
  trOpInfo bore = Record(0, 0);
  bore.set(OpInfoDrill::kCycle, int32_t(15));
  bore.set(OpInfoDrill::kBoreZStep, 0.125);
  // The bore step of 0.125 stays in the copy, so only the cycle, 4 instead of 15, can turn the
  // step into 0.
  trOpInfo drill = bore;
  drill.set(OpInfoDrill::kCycle, int32_t(4));
  const Case cases[] = {
      {"contour", Record(0, 1), 0.02, 0.5, true, 0.7},
      {"contour with its depth block", block, 0.02, 0.3, true, 0.7},
      {"pocket", Record(0, 2), 0.02, 0.5, true, 0.7},
      {"surface", Record(0, 4), 0.04, 0.0, true, 0.6},
      {"milled bore", bore, 0.0, 0.125, false, 0.0},
      {"standard drill", drill, 0.0, 0.0, false, 0.0},
      {"thread mill", Record(0, 3), 0.0, 0.0, false, 0.0},
      {"lathe", Record(1, 1), 0.0, 0.0, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GetProcZStock(c.info), c.stock);
    EXPECT_EQ(GetInfoDepthStep(c.info), c.step);
    // Starting at -1 shows that a refused query still writes 0 to its output.
    double d = -1;
    EXPECT_EQ(GetInfoRapidDist(c.info, &d), c.hasRapid);
    EXPECT_EQ(d, c.rapid);
  }
}

// An active depth block suppresses the passes, except for a pocket of type 2; a contour with type
// 2 gets no such exception. The no-passes byte wins over both.
TEST(OpPassQueries, WhichRecordsAskForDepthPasses) {
  struct Case {
    const char* what;
    int32_t kind, blockMode, pocketType;
    uint8_t noPasses;
    bool wants;
  };
  const Case cases[] = {
      {"contour, block off", 1, 0, 0, 0, true},
      {"contour, block on", 1, 1, 2, 0, false},
      {"pocket, block off", 2, 0, 1, 0, true},
      {"pocket, block on", 2, 1, 1, 0, false},
      {"pocket of type 2, block on", 2, 1, 2, 0, true},
      {"contour, no-passes byte", 1, 0, 0, 1, false},
      {"pocket of type 2, no-passes byte", 2, 1, 2, 1, false},
      {"surface", 4, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trOpInfo info = Record(0, c.kind);
    info.set(OpInfoCut::kDepthBlockMode, c.blockMode);
    info.set(OpInfoCut::kPocketType, c.pocketType);
    info.set(OpInfoCut::kNoDepthPasses, c.noPasses);
    EXPECT_EQ(OpWantsDepthPasses(info), c.wants);
  }
}

}  // namespace
