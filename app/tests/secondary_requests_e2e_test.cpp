// A part's holder solids and a process file's tables read through the built program as the
// headless secondary instance. The test writes its parts with the OpenCASCADE module, the same
// modeller the program loads, so the secondary reads the bodies back when it opens the part.
// Oracles: the corners of the block the test made, and the tables the file itself holds.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/part_document_wiring.h"
#include "app/process_files_wiring.h"
#include "app/start_files.h"
#include "document/processes.h"
#include "document/processes/process_files.h"
#include "platform/memory.h"
#include "services/res_access.h"
#include "document/tests/partio/partio_fixture.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/ipc/secondary_client.h"
#include "plugins/ipc/secondary_process_files.h"
#include "solids/bi/body_interface.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/bi/bi_fixture.h"
#include "solids/tests/table/part_solid.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"

namespace parttest {
namespace {

using Corners = std::vector<std::vector<long>>;

Corners Sorted(Corners c) {
  std::sort(c.begin(), c.end());
  c.erase(std::unique(c.begin(), c.end()), c.end());
  return c;
}

Corners BlockCorners() {  // the block AddSmallBlock(0.05) makes
  Corners c;
  for (double x : {0.05, 0.06})
    for (double y : {0.0, 0.02})
      for (double z : {0.0, 0.03}) c.push_back({std::lround(x * 1e6), std::lround(y * 1e6), std::lround(z * 1e6)});
  return Sorted(c);
}

class SecondaryProgramRequests : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    if (!OcctImpl::Install()) KV_SKIP_MISSING("the OpenCASCADE module is not built");
    ASSERT_EQ(BiLibraryInit(), 0);
    BiErrorSilent(1);
    QVTools::RegisterToolKinds();
    WirePartDocument();
    WireProcessFiles();
    // A process file's write starts the compactor: not this test program under that option.
    SetProcessSpawnHook([](const std::vector<std::string>&) { return true; });
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) oldRuntime_ = old, hadRuntime_ = true;
    runtime_ = dir_ + "run";
    std::filesystem::create_directories(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    // The holder folder is this run's working folder, locked as a running program's is: the
    // secondary's start-up clears the working folders of runs that hold no lock.
    ASSERT_TRUE(LockWorkingFolder());
    SetSecondaryProgram(KV_PROGRAM_BINARY);
    SetSecondaryStartWait(90000);  // a program under the sanitizers opens its pipe slowly
  }
  void TearDown() override {
    QV_IPC_CloseServer();
    ResetSecondaryClient();
    SetSecondaryProgram("");
    SetSecondaryStartWait(kSecondaryStartWaitMs);
    if (hadRuntime_) setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    SetProcessSpawnHook(nullptr);
    GetSolidSelectList().ClearQuiet();
    PartFlowTest::TearDown();
    DisposeToolCellList();
  }
  static void HolderMill(int32_t n, int32_t solid) {
    ASSERT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(1), "", nullptr), 0);
    SetToolStatus(n, 2);
    QVTools::QV_MillTool* mill = QVTools::GetMillTool(n);
    mill->SetRad(0.25);
    mill->SetHolderType(1);
    mill->SetCustomHolderType(4);
    mill->SetCustomHolderSolidRef(solid);
  }
  std::string runtime_, oldRuntime_;
  bool hadRuntime_ = false;
};

TEST_F(SecondaryProgramRequests, ThePartsHolderSolidComesAcrossWithItsShape) {
  ASSERT_TRUE(NewPart("held.ekvx"));
  const int32_t holder = solidtest::AddSmallBlock(0.05);
  ASSERT_GT(holder, 0);
  HolderMill(4, holder);
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));

  ASSERT_TRUE(NewPart("main.ekvx"));
  ASSERT_EQ(QVTools::CreateMarskTool(2, QVTools::ToolType(1), "", nullptr), 0);
  SetToolStatus(2, 2);
  const std::string mainName = CountedText(rPart.fileName);

  ASSERT_EQ(QV_IPC_StartServer(), 0);
  ASSERT_EQ(QV_IPC_OpenFile(PartPath("held.ekvx").c_str()), 0);
  ASSERT_EQ(QV_IPC_LoadTools(), 0);
  int32_t solids = 0;
  ASSERT_EQ(QV_IPC_GetNumSolids(&solids), 0);
  EXPECT_EQ(solids, 1) << "the secondary read the part's solid";

  // The secondary's point list of the holder: every point a corner of the block, every corner
  // among the points.
  std::vector<double> points;
  GetSecondaryPointList(holder, &points);
  ASSERT_FALSE(points.empty());
  ASSERT_EQ(points.size() % 3, 0u);
  Corners seen;
  for (size_t i = 0; i < points.size(); i += 3)
    seen.push_back({std::lround(points[i] * 1e6), std::lround(points[i + 1] * 1e6), std::lround(points[i + 2] * 1e6)});
  EXPECT_EQ(Sorted(seen), BlockCorners());

  // The holder goes to the main part's tool 2 as a solid of the main part with the same box.
  const int32_t before = SolidCount();
  ASSERT_EQ(QV_IPC_ImportSolidHolder(4, 2), 0);
  const int32_t local = QVTools::GetTool(2)->GetCustomHolderSolidRef();
  ASSERT_GT(local, 0);
  EXPECT_GT(SolidCount(), before);
  const CBiBBox box = CBiBody(GetSolidBiId(local)).precise_bbox();
  EXPECT_NEAR(box.minpnt.x, 0.05, 1e-6);
  EXPECT_NEAR(box.maxpnt.x, 0.06, 1e-6);
  EXPECT_NEAR(box.minpnt.y, 0.0, 1e-6);
  EXPECT_NEAR(box.maxpnt.y, 0.02, 1e-6);
  EXPECT_NEAR(box.minpnt.z, 0.0, 1e-6);
  EXPECT_NEAR(box.maxpnt.z, 0.03, 1e-6);

  EXPECT_EQ(QV_IPC_CloseFile(), 0);
  EXPECT_EQ(CountedText(rPart.fileName), mainName) << "the main part stays open and its own";
  EXPECT_EQ(QV_IPC_CloseServer(), 0);
}

// A process file's tables through the program's secondary, request by request: the process
// table (300) and the tool list (101) arrive as the file holds them, read from the file itself.
TEST_F(SecondaryProgramRequests, AProcessFilesTablesComeAcrossAsTheFileHoldsThem) {
  ASSERT_TRUE(NewPart("lib.ekvx"));
  ASSERT_EQ(QVTools::CreateMarskTool(3, QVTools::ToolType(1), "", nullptr), 0);
  SetToolStatus(3, 2);
  QVTools::GetMillTool(3)->SetRad(0.375);
  for (int16_t n : {1, 2}) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 3);
    SetProcessOpInfo(n, MillInfo(1, uint8_t(n)));
  }
  Str255 name;
  Counted(name, "lib.eprc2");
  ASSERT_TRUE(WriteProcessFile(name, PartsFolder(), false, 1));
  ASSERT_TRUE(ClosePart(true, false));
  const std::string path = PartPath("lib.eprc2");
  std::vector<uint8_t> processes, tools;
  {
    std::string copy;
    const int16_t file = OpenProcessFileCopy(path.c_str(), &copy);
    ASSERT_GT(file, 0);
    for (auto [type, out] : {std::pair<const char*, std::vector<uint8_t>*>{"prcs", &processes}, {"tcel", &tools}}) {
      char code[5] = {};
      std::memcpy(code, type, 4);
      Handle h = Get1ResInFile(file, ResType(uint8_t(code[0]) | uint8_t(code[1]) << 8 | uint8_t(code[2]) << 16 |
                                             uint32_t(uint8_t(code[3])) << 24),
                               0, true);
      ASSERT_NE(h, nullptr) << type;
      out->assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
    }
    CloseProcessFileCopy(file, copy);
  }
  ASSERT_GE(processes.size(), 2u * 3851u);

  DisposeProcessList();
  InitProcessList();
  ASSERT_TRUE(NewPart("main.ekvx"));
  ASSERT_EQ(QV_IPC_StartServer(), 0);
  const pid_t secondary = SecondaryProcessId();
  ASSERT_GT(secondary, 0);
  ASSERT_EQ(QV_IPC_OpenProcFile(path.c_str()), 0);
  ASSERT_EQ(QV_IPC_LoadProcesses(), 0);
  EXPECT_EQ(SecondaryProcessTable(), processes);
  ASSERT_EQ(QV_IPC_LoadTools(), 0);
  EXPECT_EQ(SecondaryToolList(), tools);
  EXPECT_EQ(QV_IPC_CloseProcFile(), 0);
  EXPECT_EQ(QV_IPC_CloseServer(), 0);
  EXPECT_EQ(CountedText(rPart.fileName), "main.ekvx") << "the main part stays open and its own";
  DisposeProcessList();
}

}  // namespace
}  // namespace parttest
