// The utility tools through the part flows as the program wires them: saved with the part,
// deleted when it closes and read back when it opens.
#include "app/part_document_wiring.h"
#include "app/utool_wiring.h"
#include "pathdata/elements/feature.h"
#include "document/tests/partio/partio_fixture.h"
#include "tools/utility/utool.h"
#include "tools/utility/utool_io.h"

namespace parttest {
namespace {

class PartUTools : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    WirePartDocument();
    DeleteAllUTools();
  }
  void TearDown() override {
    PartFlowTest::TearDown();
    DeleteAllUTools();
    SetUToolText(nullptr);
  }
};

TEST_F(PartUTools, ToolsAreSavedClosedAndOpenedWithThePart) {
  ASSERT_TRUE(NewPart("utools.ekvx"));
  AddOpUTool(0, kUText, 0, 3, 0.5, 0, 0, "M01");
  AddOpUTool(16000, kUDwell, 0, 1, 1.0, 2.5, 1, nullptr);
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(CountAllUTools(), 0) << "closing the part deletes its tools";
  EXPECT_EQ(CurrentUToolText(), nullptr);

  ASSERT_TRUE(Open("utools.ekvx"));
  ASSERT_EQ(CountAllUTools(), 2);
  ASSERT_TRUE(HasOpUTools(0));
  EXPECT_EQ(static_cast<const UText*>(GetToolSetByIndex(0)->At(0))->text, "M01");
  ASSERT_TRUE(HasOpUTools(16000));
  EXPECT_EQ(static_cast<const UDwell*>(GetToolSetByIndex(16000)->At(0))->value, 2.5);
  ASSERT_TRUE(ClosePart(true, false));
}

// What a flow of the program iterator gets back of an operation's tools: one element per tool
// at the tool's place, in the order of their places whatever the order they were added in; the
// entry feed's pair as the controls the creation run took out of the toolpath.
TEST_F(PartUTools, AnOperationsToolsComeBackAsElementsInPlaceOrder) {
  ASSERT_TRUE(NewPart("places.ekvx"));
  EXPECT_TRUE(UToolFeaturesOnPath(7).empty()) << "an operation without tools";
  AddOpUTool(7, kUFeedRate, 2, 4, 1.0, 0, -1, nullptr);
  AddOpUTool(7, kUFeedRate, 1, 2, 1.0, 0, -1, nullptr);
  AddOpUTool(7, kUDwell, 0, 2, 0.5, 1.5, 0, nullptr);
  const std::vector<PathEvent> events = UToolFeaturesOnPath(7);
  ASSERT_EQ(events.size(), 3u);
  const struct {
    int32_t index;
    double t;
    int32_t type, code;  // code of a control, -1 otherwise
  } expected[] = {{2, 0.5, kFeatDwell, -1}, {2, 1.0, kFeatCTool, StartEntryCT}, {4, 1.0, kFeatCTool, EndEntryCT}};
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].pos.index, expected[i].index);
    EXPECT_EQ(events[i].pos.t, expected[i].t);
    EXPECT_EQ(int32_t(events[i].body.type), expected[i].type);
    if (expected[i].code >= 0) EXPECT_EQ(events[i].body.u.ctool.code, expected[i].code);
  }
  ASSERT_TRUE(ClosePart(true, false));
}

}  // namespace
}  // namespace parttest
