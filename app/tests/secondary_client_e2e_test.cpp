// Process files read through the built program as the headless secondary instance, started by
// the client of this test run: processes, their custom data and their tools come into the open
// part over the pipe, the part's own tools stand for equal ones, and the secondary ends with the
// close. Oracle: the values the test gave the source part's tools and processes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/part_document_wiring.h"
#include "app/process_files_wiring.h"
#include "app/startup_hooks.h"
#include "document/processes.h"
#include "document/processes/process_files.h"
#include "document/tests/partio/partio_fixture.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/ipc/secondary_client.h"
#include "plugins/ipc/secondary_process_files.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/part_solid.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include <fstream>
#include "tools/part/holder_solids.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/hole_tools.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"

namespace parttest {
namespace {

class SecondaryClientProgram : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    bi::InstallTestKit();
    BiErrorSilent(1);
    QVTools::RegisterToolKinds();
    WirePartDocument();
    WireProcessFiles();
    SetProcessSpawnHook([](const std::vector<std::string>&) { return true; });
    // The secondary's pipe in a runtime folder of this test's own; it inherits the folder.
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) oldRuntime_ = old, hadRuntime_ = true;
    runtime_ = dir_ + "run";
    std::filesystem::create_directories(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    SetSecondaryProgram(KV_PROGRAM_BINARY);
    // A program under the sanitizers takes far longer than a second to open its pipe.
    SetSecondaryStartWait(90000);
    InstallSecondaryProcessFileServer();
    DisposeProcessList();
    InitProcessList();
  }
  void TearDown() override {
    QV_IPC_CloseServer();
    ResetSecondaryClient();
    SetProcessFileServer(nullptr);
    SetSecondaryProgram("");
    SetSecondaryStartWait(kSecondaryStartWaitMs);
    if (hadRuntime_) setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    SetProcessSpawnHook(nullptr);
    DisposeProcessList();
    PartFlowTest::TearDown();
    DisposeToolCellList();
    BiFreeLibrary();
  }

  static void Mill(int32_t n, double r) {
    ASSERT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(1), "", nullptr), 0);
    SetToolStatus(n, 2);
    QVTools::GetMillTool(n)->SetRad(r);
  }
  static void Drill(int32_t n, double r, double tip) {
    ASSERT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(6), "", nullptr), 0);
    SetToolStatus(n, 2);
    auto* d = dynamic_cast<QVTools::QV_Drill*>(QVTools::GetTool(n));
    ASSERT_NE(d, nullptr);
    d->SetRad(r);
    d->SetTipAngle(tip);
  }
  static void MakeProcess(int16_t n, int16_t tool, uint8_t seed) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, tool);
    SetProcessOpInfo(n, MillInfo(1, seed));
  }
  static std::vector<uint8_t> Custom(int16_t n) {
    std::vector<uint8_t> out(size_t(GetProcessCustomData(n, nullptr)));
    if (!out.empty()) GetProcessCustomData(n, out.data());
    return out;
  }
  static int32_t ToolsInUse() {
    int32_t n = 0;
    for (int32_t t = 1; t <= 999; ++t) n += GetToolTableStatus(t) != 0;
    return n;
  }

  std::string runtime_, oldRuntime_;
  bool hadRuntime_ = false;
};

TEST_F(SecondaryClientProgram, AProcessFileComesInThroughTheSecondaryAndItEndsWithTheClose) {
  ASSERT_TRUE(NewPart("lib.ekvx"));
  Mill(1, 0.375);
  Drill(2, 0.125, 118);
  MakeProcess(1, 1, 1);
  MakeProcess(2, 2, 2);
  const std::vector<uint8_t> custom = {4, 3, 2, 1};
  SetProcessCustomData(2, 4, custom.data());
  trOpInfo sent;
  GetProcessOpInfo(&sent, 2);
  Str255 name;
  Counted(name, "lib.eprc2");
  ASSERT_TRUE(WriteProcessFile(name, PartsFolder(), false, 1));
  ASSERT_TRUE(ClosePart(true, false));

  DisposeProcessList();
  InitProcessList();
  ASSERT_TRUE(NewPart("into.ekvx"));
  Mill(1, 0.375);  // the same tool as the file's tool 1
  const std::string partName = CountedText(rPart.fileName);
  const uint16_t volume = rPart.volume;
  ASSERT_EQ(qv_ReadProcessFile(PartPath("lib.eprc2").c_str()), 0);
  const pid_t secondary = SecondaryProcessId();
  ASSERT_GT(secondary, 0) << "the load started the secondary";
  EXPECT_NE(secondary, getpid());
  EXPECT_FALSE(IsSecondaryFileOpen()) << "the file is closed after the load";
  EXPECT_TRUE(std::filesystem::exists(PartPath("lib.eprc2"))) << "the secondary's close keeps it";

  // The processes and their custom data, the file's drill as a new tool, its mill matched.
  EXPECT_EQ(GetProcessStatus(1), 2);
  EXPECT_EQ(GetProcessStatus(2), 2);
  EXPECT_EQ(GetProcessTool(1), 1) << "the part's equal mill stands for the file's";
  const int16_t drill = GetProcessTool(2);
  ASSERT_GT(drill, 1);
  const auto* d = dynamic_cast<const QVTools::QV_Drill*>(QVTools::GetTool(drill));
  ASSERT_NE(d, nullptr);
  EXPECT_DOUBLE_EQ(d->GetRad(false), 0.125);
  EXPECT_DOUBLE_EQ(d->GetTipAngle(), 118);
  EXPECT_EQ(Custom(2), custom);
  trOpInfo info;
  GetProcessOpInfo(&info, 2);
  EXPECT_EQ(std::memcmp(info.bytes, sent.bytes, kOpInfoSize), 0);
  EXPECT_EQ(ToolsInUse(), 2);

  // The same file again: its tools are the part's now, and no tool number is added.
  ASSERT_EQ(qv_ReadProcessFile(PartPath("lib.eprc2").c_str()), 0);
  EXPECT_EQ(ToolsInUse(), 2);
  EXPECT_EQ(SecondaryProcessId(), secondary) << "the running secondary served again";

  // The secondary's open and close did not touch this instance's part.
  EXPECT_TRUE(rPart.open);
  EXPECT_EQ(CountedText(rPart.fileName), partName);
  EXPECT_EQ(rPart.volume, volume);

  // The exported functions over the same secondary: the file's tools by number, matched
  // against the part's and copied one by one to the first free number.
  ASSERT_EQ(QV_IPC_OpenProcFile(PartPath("lib.eprc2").c_str()), 0);
  ASSERT_EQ(QV_IPC_LoadTools(), 0);
  int32_t count = 0;
  ASSERT_EQ(QV_IPC_GetNumTools(&count), 0);
  ASSERT_EQ(count, 2);
  int32_t numbers[2] = {};
  ASSERT_EQ(QV_IPC_GetToolList(numbers), 0);
  EXPECT_EQ(numbers[0], 1);
  EXPECT_EQ(numbers[1], 2);
  int32_t partTool = -5, level = -5;
  ASSERT_EQ(QV_IPC_FindMatchingTool(1, &partTool, &level), 0);
  EXPECT_EQ(partTool, 1);
  EXPECT_GT(level, 0);
  int32_t made = 0;
  ASSERT_EQ(QV_IPC_CopyToolToPart(2, &made), 0);
  EXPECT_EQ(made, 3) << "the first free number";
  const auto* copy = dynamic_cast<const QVTools::QV_Drill*>(QVTools::GetTool(made));
  ASSERT_NE(copy, nullptr);
  EXPECT_DOUBLE_EQ(copy->GetRad(false), 0.125);
  EXPECT_EQ(GetToolTableStatus(made), 2);
  ASSERT_EQ(QV_IPC_LoadProcesses(), 0);
  EXPECT_EQ(QV_IPC_CloseProcFile(), 0);

  // The shutdown's step ends the secondary this instance started.
  RunAppStep("QV_IPC_CloseServer");
  EXPECT_FALSE(IsSecondaryRunning());
  EXPECT_EQ(kill(secondary, 0), -1) << "no process of the secondary is left";
  int status = 0;
  EXPECT_EQ(waitpid(secondary, &status, WNOHANG), -1) << "and no zombie";
}

// The corners of a solid's body, rounded to micrometres and sorted.
std::vector<std::vector<double>> Corners(int32_t solid) {
  std::vector<std::vector<double>> out;
  const CBiBody body{GetSolidBiId(solid)};
  for (int i = 0; i < body.n_vertices(); ++i) {
    const CBiPoint p = body.vertex_n(i).point();
    out.push_back({std::round(p.x * 1e6), std::round(p.y * 1e6), std::round(p.z * 1e6)});
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(SecondaryClientProgram, AToolWithASolidHolderArrivesWithItsHolderSolid) {
  ASSERT_TRUE(NewPart("source.ekvx"));
  const int32_t holder = solidtest::AddSmallBlock(0.05);  // (0.05, 0, 0) to (0.06, 0.02, 0.03)
  ASSERT_GT(holder, 0);
  Mill(4, 0.25);
  QVTools::QV_MillTool* mill = QVTools::GetMillTool(4);
  mill->SetHolderType(1);
  mill->SetCustomHolderType(4);
  mill->SetCustomHolderSolidRef(holder);
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  SetToolSelected(4, true);
  Str255 name;
  Counted(name, "holders.tlst");
  ASSERT_TRUE(WriteProcessFile(name, PartsFolder(), true, 2));
  ASSERT_TRUE(ClosePart(true, false));
  DeleteTempSolidFiles();  // the body travels in the file, not beside it

  ASSERT_TRUE(NewPart("target.ekvx"));
  ASSERT_TRUE(LoadProcessFile(PartPath("holders.tlst").c_str(), 0, 1, true, 1, 1));
  EXPECT_GT(SecondaryProcessId(), 0) << "read through the secondary";
  const QVTools::QV_MarskTool* loaded = QVTools::GetTool(4);
  ASSERT_NE(loaded, nullptr);
  const int32_t solid = loaded->GetCustomHolderSolidRef();
  ASSERT_GT(solid, 0);
  std::vector<std::vector<double>> expected;
  for (double x : {0.05, 0.06})
    for (double y : {0.0, 0.02})
      for (double z : {0.0, 0.03})
        expected.push_back({std::round(x * 1e6), std::round(y * 1e6), std::round(z * 1e6)});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Corners(solid), expected);
}

// The holder solids the secondary leaves in the holder folder, read back as the part's solids.
class TransferSolids : public solidtest::SolidTableTest {
 protected:
  std::string Folder() const { return dir_ + "holders/"; }
  void WriteBlocks(const std::string& name, const std::vector<double>& xs) {
    CBiIds ids;
    for (double x : xs) ids.push_back(BiPrimitiveBlock({x, 0, 0}, {x + 0.01, 0.02, 0.03}));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(BiDatabaseExport(ids, 0, bytes), 0);
    for (CBiId id : ids) BiBodyDestroy(id);
    std::filesystem::create_directories(Folder());
    std::ofstream(Folder() + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    solidtest::SolidTableTest::TearDown();
  }
};

TEST_F(TransferSolids, AHolderComesInNamedAndCommentedFromItsDescription) {
  WriteBlocks("12.x_t", {0.05});
  // A name that fills its field without a terminator, then the comment.
  char description[512] = {};
  std::memset(description, 'n', 256);
  std::strcpy(description + 256, "bored holder");
  std::filesystem::create_directories(Folder());
  std::ofstream(Folder() + "12.txt", std::ios::binary).write(description, sizeof description);
  ASSERT_TRUE(ImportTransferSolid(Folder(), 12));
  const int32_t solid = GetSolidSelectList().NthSolid(0);
  ASSERT_GT(solid, 0);
  char text[256];
  EXPECT_EQ(std::string(GetSolidName(solid, text)), std::string(255, 'n'));
  EXPECT_EQ(std::string(GetSolidComment(solid, text)), "bored holder");
  EXPECT_EQ(Corners(solid).size(), 8u);
}

TEST_F(TransferSolids, AHolderInPartsIsTheirUnionAndNoFileGivesNone) {
  WriteBlocks("13_a.x_t", {0.0});
  WriteBlocks("13_b.x_t", {0.005});
  ASSERT_TRUE(ImportTransferSolid(Folder(), 13));
  EXPECT_EQ(GetSolidSelectList().Count(0) > 0, true);
  std::vector<int32_t> selected;
  GetSolidSelectList().GetSolidsInOrder(selected);
  ASSERT_EQ(selected.size(), 1u) << "the union alone";
  EXPECT_TRUE(IsSolidLive(selected[0]));
  // One part alone is no holder in parts, and a number without files gives nothing.
  WriteBlocks("14_a.x_t", {0.0});
  EXPECT_FALSE(ImportTransferSolid(Folder(), 14));
  EXPECT_FALSE(ImportTransferSolid(Folder(), 15));
}

}  // namespace
}  // namespace parttest
