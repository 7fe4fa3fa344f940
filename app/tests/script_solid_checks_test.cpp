// CHECK_BODY_VALID as the program wires it: the visible solids are selected before each count
// and the body, face and machining checks count their faults. A test-kit block is sound for the
// modeller, and its six planar faces have no spline form, so all six fail the machining check:
// the totals line says so, and a hidden block adds nothing.
#include <fstream>
#include <sstream>
#include <string>

#include "app/part_document_wiring.h"
#include "app/script_wiring.h"
#include "document/tests/partio/partio_fixture.h"
#include "plugins/script/script_commands.h"
#include "services/qa_log.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/part_solid.h"

namespace parttest {
namespace {

class ScriptSolidChecks : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    bi::InstallTestKit();
    BiErrorSilent(1);
    WirePartDocument();
    WireScriptPlayer();
    qv_Log_FileName("QA_Log.txt");
    qv_Log_FilePath(dir_.c_str());
    qv_Log_ClearFile();
  }
  void TearDown() override {
    GetSolidSelectList().Clear(false);
    PartFlowTest::TearDown();
    BiFreeLibrary();
  }
  std::string QaLog() const {
    std::ifstream in(dir_ + "QA_Log.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static int32_t Block(double x) { return solidtest::AddSmallBlock(x); }
};

TEST_F(ScriptSolidChecks, TheTotalsCountTheMachiningFaultsOfTheVisibleSolids) {
  ASSERT_TRUE(NewPart("solids.ekvx"));
  ASSERT_GT(Block(0), 0);
  const int32_t hidden = Block(0.05);
  ASSERT_GT(hidden, 0);
  GetSolidRecPtr(hidden)->attributes |= 0x08;
  bool advance = true;
  ASSERT_TRUE(RunScriptCommand("CHECK_BODY_VALID", &advance, nullptr));
  EXPECT_EQ(QaLog(), "--- Body, Face & Machining validity checks\n"
                     "TOTAL Faults:    Body: 0;    Face: 0;    Mach: 6;    Total: 6;\n\n");
}

}  // namespace
}  // namespace parttest
