// The utility tools through the part flows as the program wires them: saved with the part,
// deleted when it closes and read back when it opens.
#include "app/part_document_wiring.h"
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

}  // namespace
}  // namespace parttest
