// The tool problems of the iterator's error list, against the current machine.
#include "machine/progitr/tool_errors.h"

#include <gtest/gtest.h>

#include "machine/tests/workpieces/wp_test_support.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"

using namespace wp_test;
using namespace QVTools;

namespace {

class ToolErrors : public MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    CMachDef d;  // a mill: one table, turret group 1
    d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
    d.add_component(WP(1, ""));
    d.add_component(TG(1, "Z", 4));
    Use(d);
  }
  static void Make(int32_t n, int32_t type, int32_t tg) {
    ASSERT_EQ(CreateMarskTool(n, ToolType(type), "", nullptr), 0);
    GetTool(n)->SetTG(tg);
  }
  static std::vector<std::pair<int32_t, int32_t>> Entries(const CErrList& list) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < list.count(); ++i) {
      const auto* e = dynamic_cast<const CMTKErr_Tool*>(&list[i]);
      if (e) out.emplace_back(e->tool, e->code);
    }
    return out;
  }
};

}  // namespace

TEST_F(ToolErrors, EachFailingTestGivesOneEntry) {
  Make(3, 1, 1);    // a mill tool on the machine's group: no problem
  Make(4, 1, 7);    // group 7 is not on the machine
  Make(5, 200, 1);  // a lathe tool in a mill part
  Make(6, 200, 9);  // both
  struct Case {
    int32_t tool;
    std::vector<std::pair<int32_t, int32_t>> expected;
  };
  const Case cases[] = {
      {3, {}},
      {4, {{4, kToolErrNoTurretGroup}}},
      {5, {{5, kToolErrLatheInMill}}},
      {6, {{6, kToolErrNoTurretGroup}, {6, kToolErrLatheInMill}}},
      {8, {{8, kToolErrNoTool}}},
      {0, {{0, kToolErrNoTool}}},
      {1200, {{1200, kToolErrNoTool}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    CErrList list;
    ReportToolError(c.tool, list);
    EXPECT_EQ(Entries(list), c.expected);
  }
}

TEST_F(ToolErrors, AllToolsInUseAreCheckedAndEachProblemListedOnce) {
  Make(2, 1, 1);
  Make(4, 1, 7);
  Make(9, 200, 1);
  CErrList list;
  ReportAllToolErrors(list);
  ReportAllToolErrors(list);  // the same problems again add nothing
  const std::vector<std::pair<int32_t, int32_t>> expected = {{4, kToolErrNoTurretGroup},
                                                             {9, kToolErrLatheInMill}};
  EXPECT_EQ(Entries(list), expected);
  EXPECT_EQ(list[0].type(), kErrMTK);
}
