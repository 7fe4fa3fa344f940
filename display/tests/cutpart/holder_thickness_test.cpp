// A lathe tool's holder thickness in the cut-part render: a database holder's shank size, read
// through our holder-database module, in document units.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "display/cutpart/holder_cells.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/holders/holder_database.h"
#include "tools/tests/tool_test_support.h"

namespace {

namespace fs = std::filesystem;

class HolderThicknessTest : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    tooltest::RegisterToolKinds();
    folder_ = ::testing::TempDir() + "kv_thick_" + std::to_string(::getpid()) + "/";
    fs::create_directories(folder_);
    std::ofstream(folder_ + "tapdata.sdf")
        << "KVHOLDERDB 1\n"
           "lathe 1001 0 0 7,11 1.25 0 0 1.25 0 6 0 0 0 1 0.5 0 0 0 0 1 0 LH\n";
    OpenHolderDatabaseFrom(GetHolderDatabase(), KV_HOLDER_DB_MODULE, folder_);
  }
  void TearDown() override {
    CloseHolderDatabase(GetHolderDatabase());
    fs::remove_all(folder_);
    ToolPartTest::TearDown();
  }
  std::string folder_;
};

TEST_F(HolderThicknessTest, ADatabaseHolderIsAsThickAsItsShankInDocumentUnits) {
  ASSERT_TRUE(IsHolderDBReady());
  ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(200), "", nullptr), 0);
  QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(1);
  ASSERT_NE(lathe, nullptr);
  lathe->SetHolderType(0);
  lathe->SetHolderID(1001);
  EXPECT_DOUBLE_EQ(GetLTlHolderThickness(1), 1.25);
  tooltest::SetPart(true, false);
  EXPECT_DOUBLE_EQ(GetLTlHolderThickness(1), 1.25 * 25.4);
  lathe->SetHolderID(77);  // not in the database
  EXPECT_EQ(GetLTlHolderThickness(1), 0.0);
  lathe->SetHolderID(1001);
  lathe->SetHolderType(2);  // a holder of the tool's own
  EXPECT_EQ(GetLTlHolderThickness(1), 0.0);
  EXPECT_EQ(GetLTlHolderThickness(9), 0.0);  // no tool
}

}  // namespace
