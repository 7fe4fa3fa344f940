// The stock solid and the stock kind of a work piece as plug-ins ask for them, on the shipped
// mill with block solids of the test kit in the part's solid table.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/tests/shipped_machine.h"
#include "machine/workpieces/tg_table.h"
#include "plugins/api/qv_plugin.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/tests/table/table_fixture.h"

namespace {

class WorkPieceStockApi : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    // The work-piece table is built by the machine layer's services.
    InstallMachineTableServices();
  }
  void TearDown() override {
    bi::SetTestKitFacetBlocks(false);
    SetCurrentMachineDef(CMachDef{});
    solidtest::SolidTableTest::TearDown();
  }
  // A block solid of a type on work piece 1 (CS 1 is the table's), made a facet body on demand.
  static int32_t Stock(const char* name, int32_t type, bool facet = false) {
    bi::SetTestKitFacetBlocks(facet);
    const int32_t n = AddBlock(name);
    bi::SetTestKitFacetBlocks(false);
    SetSolidType(n, type);
    return n;
  }
  // What each form reports: body, Ex, Ex2 for (useFind, allowFacet) = (0,0), (0,1), (1,0), (1,1).
  static void ExpectSolids(const int32_t want[6], const char* what) {
    int32_t got = -9;
    ASSERT_EQ(qv_GetWPStockBody(1, &got), 0);
    EXPECT_EQ(got, want[0]) << what << " body";
    ASSERT_EQ(qv_GetWPStockBodyEx(1, &got), 0);
    EXPECT_EQ(got, want[1]) << what << " Ex";
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(qv_GetWPStockBodyEx2(1, &got, k / 2, k % 2), 0);
      EXPECT_EQ(got, want[2 + k]) << what << " Ex2 " << k / 2 << k % 2;
    }
  }
  static int32_t Type() {
    int32_t t = -9;
    EXPECT_EQ(qv_GetWPStockType(1, &t), 0);
    return t;
  }
};

}  // namespace

TEST_F(WorkPieceStockApi, TheStockSolidOfEachFormAndTheStockKindAsSolidsAreAdded) {
  UseShippedMachine("mill_3axis.mtk");
  {
    const int32_t none[6] = {0, 0, 0, 0, 0, 0};
    ExpectSolids(none, "empty table");
    EXPECT_EQ(Type(), 0);
  }
  // A fixture (type 2) is no stock; a type-3 solid is stock only as the stock is found.
  Stock("fixture", 2);
  const int32_t t3 = Stock("stock 3", 3);
  {
    const int32_t want[6] = {0, t3, 0, 0, t3, t3};
    ExpectSolids(want, "type 3");
    EXPECT_EQ(Type(), 3);
  }
  // A facet body of type 1 comes first in the search but only where facets are allowed.
  const int32_t facet = Stock("facet stock", 1, true);
  ASSERT_TRUE(IsFacetSolid(facet));
  {
    const int32_t want[6] = {0, facet, 0, facet, 0, facet};
    ExpectSolids(want, "facet");
    EXPECT_EQ(Type(), 4);
  }
  const int32_t body = Stock("body stock", 1);
  {
    const int32_t want[6] = {body, facet, body, facet, 0, facet};
    ExpectSolids(want, "body after facet");
    EXPECT_EQ(Type(), 4);
  }
  // A solid that is gone no longer counts.
  SetSolidStatus(facet, 1);
  {
    const int32_t want[6] = {body, body, body, body, body, body};
    ExpectSolids(want, "facet gone");
    EXPECT_EQ(Type(), 3);
  }
}

TEST_F(WorkPieceStockApi, BadNumbersAndNullOutputs) {
  UseShippedMachine("mill_3axis.mtk");
  Stock("stock", 1);
  struct Case {
    const char* what;
    int32_t (*call)(int32_t, int32_t*);
  } cases[] = {{"body", qv_GetWPStockBody}, {"Ex", qv_GetWPStockBodyEx}, {"type", qv_GetWPStockType}};
  for (const Case& c : cases) {
    int32_t v = 7;
    EXPECT_EQ(c.call(2, &v), -2) << c.what;
    EXPECT_EQ(v, 0) << c.what;
    v = 7;
    EXPECT_EQ(c.call(0, &v), -2) << c.what;
    EXPECT_EQ(v, 0) << c.what;
    EXPECT_EQ(c.call(1, nullptr), -1) << c.what;
  }
  int32_t v = 7;
  EXPECT_EQ(qv_GetWPStockBodyEx2(2, &v, 1, 1), -2);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(qv_GetWPStockBodyEx2(1, nullptr, 0, 0), -1);
}

TEST_F(WorkPieceStockApi, AMachineWhoseWorkPieceHasStockTypeOneReportsItWithoutSolids) {
  std::ifstream in(std::string(KV_MACHINES_DIR) + "/mill_3axis.mtk");
  std::stringstream text;
  text << in.rdbuf();
  std::string mtk = text.str();
  const size_t at = mtk.find("  stock_type 0\n");
  ASSERT_NE(at, std::string::npos);
  mtk.replace(at, 15, "  stock_type 1\n");
  CMachDef d;
  ASSERT_TRUE(d.read_from_buffer(mtk.data(), mtk.size())) << d.last_error();
  SetCurrentMachineDef(d);
  EXPECT_EQ(Type(), 1);
  // A stock solid still wins.
  Stock("stock", 1);
  EXPECT_EQ(Type(), 3);
}
