// An operation's process loaded back into the process list through the exports: a child's comes
// from its parent, the selection only with select 1, and operations outside the table reach
// nothing of the shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_kinds.h"
#include "document/part_io.h"
#include "document/processes.h"
#include "document/tests/ops_fixture.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/file/process_file_exports.h"
#include "plugins/api/oplist/op_relations_api.h"
#include "plugins/api/qv_plugin.h"

namespace {

std::vector<std::string> gShellCalls;

class OpProcessLoad : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    rPart.open = 1;
    SetApiOnlyCompleteOps(true);
    for (int16_t op : {1, 2, 3, 4}) MakeOp(op, BlankInfo(0, 1), 1);
    // Operation 2 is a parent, operation 4 its child.
    ASSERT_EQ(qv_SetOpRelationData(2, 1, 7), 0);
    ASSERT_EQ(qv_SetOpRelationData(4, 2, 7), 0);
    gShellCalls.clear();
    ApiOpProcessHooks h;
    h.loadOpProcessIntoList = [](int16_t op) {
      gShellCalls.push_back("load " + std::to_string(op));
      return false;
    };
    h.selectProcessOfOp = [](int16_t op) { gShellCalls.push_back("select " + std::to_string(op)); };
    SetApiOpProcessHooks(h);
  }
  void TearDown() override {
    SetApiOpProcessHooks({});
    SetOpKindHooks(OpKindHooks{});
    rPart.open = 0;
    OpsTest::TearDown();
  }
};

TEST_F(OpProcessLoad, LoadsTheProcessThatMadeTheOperation) {
  using Calls = std::vector<std::string>;
  struct Case {
    int32_t op, select;
    Calls calls;
  };
  const Case cases[] = {
      {3, 1, {"load 3", "select 3"}},
      {3, 0, {"load 3"}},
      {3, 2, {"load 3"}},  // only 1 selects
      {4, 1, {"load 2", "select 2"}},  // the child's process is its parent's
      {2, 1, {"load 2", "select 2"}},
      {0, 1, {}},
      {-3, 1, {}},
      {16001, 1, {}},
  };
  for (const Case& c : cases) {
    gShellCalls.clear();
    EXPECT_EQ(qv_LoadOpProcessEx(c.op, c.select), 0) << c.op;
    EXPECT_EQ(gShellCalls, c.calls) << c.op << " select " << c.select;
  }
  gShellCalls.clear();
  EXPECT_EQ(qv_LoadOpProcess(4), 0);
  EXPECT_EQ(gShellCalls, (Calls{"load 2", "select 2"})) << "the short form selects";
}

}  // namespace
