// A tool's holder solid from a tool list file into the built program. The test makes a part whose
// tool 1 is held by a solid (custom holder type 4) over the OpenCASCADE modeller, saves tool 1 with
// the tool list's Save Tools command (its dialog answered the way a script answers it) and ends the
// session's holder solid files as the end of the program does. The built program, headless in a
// private home, then makes a new part (the tool list stays shown, as it was before), opens
// the tool file from the context menu of the list's first (empty) row with the file dialog
// answered by the script, and saves the part. The test reads that part back: the loaded tool's
// holder solid has the corners the block was made with (the oracle), within 0.00005.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/holder_database_wiring.h"
#include "app/part_document_wiring.h"
#include "app/process_files_wiring.h"
#include "document/processes/process_files.h"
#include "app/tests/program_run.h"
#include "document/tests/partio/partio_fixture.h"
#include "platform/tests/support/test_skip.h"
#include "document/partio/file_dialogs.h"
#include "platform/file_dialogs.h"
#include "tools/part/holder_solids.h"
#include "tools/part/tool_list_files.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/kernel.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"

namespace parttest {
namespace {

namespace fs = std::filesystem;

constexpr int kControlKey = 0x1000;
// The tool list opens under the geometry window: moved onto the empty desk, its first row (item
// 3, {20, 13, 53, 48} and more) is what a click there hits.
constexpr const char* kMoveToolList = "MOVE_WINDOW 4 900 100\n";
constexpr int kRowH = 30, kRowV = 36;
// The context menu of an empty row: Find..., a line, Open Tools... The pop-up is item 1 of the
// menu's host (slot 123).
constexpr int kOpenToolsEntry = 3;
// A row that holds a tool: Move To..., Find..., a line, Save Tools...
constexpr int kSaveToolsEntry = 4;
constexpr double kTolerance = 0.00005;

using Corner = std::array<double, 3>;

std::string RowMenuChoice(int entry) {
  const std::string at = std::to_string(kRowH) + " " + std::to_string(kRowV) + " " + std::to_string(kControlKey) + " 0\n";
  return "MOUSE_DOWN 4 " + at + "POP_UP_MENU 123 1 " + std::to_string(entry) + "\nMOUSE_UP 4 " + at;
}

// A plain click on the list's first row, which selects its tool.
std::string RowClick() {
  const std::string at = std::to_string(kRowH) + " " + std::to_string(kRowV) + " 0 0\n";
  return "MOUSE_DOWN 4 " + at + "MOUSE_UP 4 " + at;
}

// The body's corners, sorted.
std::vector<Corner> Corners(int32_t solid) {
  std::vector<Corner> out;
  const CBiBody body{GetSolidBiId(solid)};
  for (int i = 0; i < body.n_vertices(); ++i) {
    const CBiPoint p = body.vertex_n(i).point();
    out.push_back({p.x, p.y, p.z});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The files a holder solid export leaves, anywhere under the folder.
std::vector<std::string> HolderSolidFilesUnder(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind("_solid_TH_temp_", 0) == 0) out.push_back(it->path().string());
  return out;
}

class HolderSolidToolsRun : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    const std::string module = std::string(KV_PROGRAM_DIR) + "/Marsk_Bi.so";
    if (!fs::exists(module)) KV_SKIP_MISSING(module << " (the OpenCASCADE module) is not built");
    BiFreeLibrary();
    ASSERT_EQ(BiLoadLibrary(module.c_str()), 0);
    ASSERT_STREQ(bi::CurrentKernel()->name(), "OpenCASCADE");
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    WirePartDocument();
    WireHolderDatabase();
    WireProcessFiles();
    SetProcessSpawnHook([](const std::vector<std::string>&) { return true; });
    QVTools::RegisterToolKinds();
    where_ = programrun::MakePrivateHome("kv-holdertools");
    ASSERT_FALSE(where_.root.empty());
  }
  void TearDown() override {
    UnloadFileDialogModule();
    ClearFileDialogLog();
    SetProcessSpawnHook(nullptr);
    GetSolidSelectList().Clear(false);
    PartFlowTest::TearDown();
    DisposeToolCellList();
    if (IsModellerLoaded()) BiDatabaseClose();
    BiFreeLibrary();
    std::error_code ec;
    if (!where_.root.empty()) fs::remove_all(where_.root, ec);
  }

  programrun::ProgramRun Play(const std::string& name, const std::string& lines) {
    const std::string script = where_.root + name + ".txt";
    std::ofstream(script) << "@CMD ERR_LOG \"" << where_.root << name << "_qa.txt\"\n" << lines << "@CMD EXIT\n";
    programrun::ProgramRun run =
        programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", script}, where_, {}, std::chrono::minutes(2));
    if (run.timedOut) ADD_FAILURE() << name << ": the run did not end within two minutes";
    // A tool file's save starts the compacting instance, which outlives the run and keeps the
    // holder files while it works: the next step waits for it.
    if (!programrun::WaitForRunInstancesToEnd(where_))
      ADD_FAILURE() << name << ": an instance the run started still held its folder a minute later";
    return run;
  }

  // The part of the two runs: tool 1 held by a block with corners lo and hi (sorted into
  // *corners), tool 2 without a holder solid, and another solid no tool holds.
  void MakeHolderPart(const std::string& name, std::vector<Corner>* corners) {
    const Corner lo{0.01, 0.02, 0.0}, hi{0.035, 0.05, 0.07};
    corners->clear();
    for (double x : {lo[0], hi[0]})
      for (double y : {lo[1], hi[1]})
        for (double z : {lo[2], hi[2]}) corners->push_back({x, y, z});
    std::sort(corners->begin(), corners->end());
    ASSERT_TRUE(NewPart(name));
    SolidRec other;
    other.bodyId = uint64_t(BiPrimitiveBlock({0.2, 0, 0}, {0.21, 0.01, 0.01}));
    other.cs = 1;
    ASSERT_GT(AddSolidToList(other, "other"), 0);
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}));
    r.cs = 1;
    const int32_t holder = AddSolidToList(r, "holder");
    ASSERT_GT(holder, 0);
    ASSERT_EQ(Corners(holder).size(), 8u);
    for (int32_t n : {1, 2}) {
      ASSERT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(1), "", nullptr), 0);
      SetToolStatus(n, 2);
    }
    QVTools::QV_MillTool* mill = QVTools::GetMillTool(1);
    ASSERT_NE(mill, nullptr);
    mill->SetRad(0.25);
    mill->SetHolderType(1);
    mill->SetCustomHolderType(4);
    mill->SetCustomHolderSolidRef(holder);
    QVTools::GetMillTool(2)->SetRad(0.5);
    SetPartChanged(true);
    ASSERT_TRUE(SaveCurrentPart(1, true, 0));
    ASSERT_TRUE(ClosePart(true, false));
  }

  programrun::PrivateHome where_;
};

TEST_F(HolderSolidToolsRun, AHolderSolidComesBackFromTheToolFileInTheNextRun) {
  // The holder: a block with corners (0.01, 0.02, 0) and (0.035, 0.05, 0.07).
  std::vector<Corner> made;
  MakeHolderPart("holder.ekvx", &made);

  // The save: tool 1 selected, the dialog answered as a script answers it (the toolbox's queue,
  // which the file-dialog module's dialog takes as its own), a cancelled one first.
  ASSERT_TRUE(Open("holder.ekvx"));
  SetToolSelected(1, true);
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_PROGRAM_DIR "/PartExchange.so"), 0);
  const std::string toolFile = where_.root + "holders.tlst";
  QueueFileDialogAnswer(nullptr);
  SaveToolList();
  EXPECT_FALSE(fs::exists(toolFile));
  QueueFileDialogAnswer(toolFile.c_str());
  SaveToolList();
  UnloadFileDialogModule();
  ASSERT_TRUE(fs::exists(toolFile));
  ASSERT_FALSE(HolderSolidFilesUnder(dir_).empty()) << "the holder solid file beside the tool file";
  ASSERT_TRUE(ClosePart(true, false));
  // The end of the session takes the files beside the tool file: the next run has only the file.
  DeleteTempSolidFiles();
  ASSERT_EQ(HolderSolidFilesUnder(dir_), std::vector<std::string>{});

  // The built program: a new part opens the tool file from its empty first row and is saved.
  const std::string saved = PartPath("loaded.ekvx");
  const programrun::ProgramRun second =
      Play("load", "NEW_FILE \"" + where_.root + "new.ekvx\"\n" + kMoveToolList + "@CMD FILE_ANSWER \"" +
                       toolFile + "\"\n" + RowMenuChoice(kOpenToolsEntry) + "SAVE_AS \"" + saved + "\"\n" +
                       "@CMD NO_SAVE_CLOSE\n");
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_NE(second.output.find("chose " + toolFile), std::string::npos) << second.output;
  ASSERT_TRUE(fs::exists(saved)) << second.output;

  ASSERT_TRUE(Open("loaded.ekvx"));
  // Only the selected tool was in the file.
  EXPECT_EQ(GetToolTableStatus(2), 0);
  const QVTools::QV_MillTool* loaded = QVTools::GetMillTool(1);
  ASSERT_NE(loaded, nullptr) << second.output;
  EXPECT_DOUBLE_EQ(loaded->GetRad(false), 0.25);
  EXPECT_EQ(int(loaded->GetCustomHolderType()), 4);
  const int32_t solid = loaded->GetCustomHolderSolidRef();
  ASSERT_GT(solid, 0) << second.output;
  const std::vector<Corner> corners = Corners(solid);
  ASSERT_EQ(corners.size(), made.size());
  for (size_t i = 0; i < made.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(corners[i][size_t(k)], made[i][size_t(k)], kTolerance) << i << " " << k;
}

// Both halves in the built program: the first run opens the part, clicks the tool list's first
// row (which selects tool 1 alone) and saves the selected tools from the row's context menu; the
// second loads the file into a new part. Only tool 1 comes back, with its holder solid's corners.
TEST_F(HolderSolidToolsRun, AToolRowClickedInTheProgramIsSavedAndComesBackInTheNextRun) {
  std::vector<Corner> made;
  MakeHolderPart("clicked.ekvx", &made);
  if (HasFatalFailure()) return;
  const std::string toolFile = where_.root + "clicked.tlst";
  // The tool list shows from the start with the opened part (its switch on with it): it is only
  // moved onto the desk.
  const programrun::ProgramRun first =
      Play("save", "OPEN_FILE \"" + PartPath("clicked.ekvx") + "\"\n" + kMoveToolList + RowClick() +
                       "@CMD FILE_ANSWER \"" + toolFile + "\"\n" + RowMenuChoice(kSaveToolsEntry) +
                       "@CMD NO_SAVE_CLOSE\n");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_NE(first.output.find("chose " + toolFile), std::string::npos) << first.output;
  ASSERT_TRUE(fs::exists(toolFile)) << first.output;
  EXPECT_EQ(HolderSolidFilesUnder(where_.root), std::vector<std::string>{}) << "the run's end takes them";

  const std::string saved = PartPath("reloaded.ekvx");
  const programrun::ProgramRun second =
      Play("load", "NEW_FILE \"" + where_.root + "new.ekvx\"\n" + kMoveToolList + "@CMD FILE_ANSWER \"" +
                       toolFile + "\"\n" + RowMenuChoice(kOpenToolsEntry) + "SAVE_AS \"" + saved + "\"\n" +
                       "@CMD NO_SAVE_CLOSE\n");
  ASSERT_EQ(second.exitCode, 0) << second.output;
  ASSERT_TRUE(fs::exists(saved)) << second.output;
  ASSERT_TRUE(Open("reloaded.ekvx"));
  EXPECT_EQ(GetToolTableStatus(2), 0) << "the click selected tool 1 alone";
  const QVTools::QV_MillTool* loaded = QVTools::GetMillTool(1);
  ASSERT_NE(loaded, nullptr) << first.output << second.output;
  EXPECT_DOUBLE_EQ(loaded->GetRad(false), 0.25);
  const int32_t solid = loaded->GetCustomHolderSolidRef();
  ASSERT_GT(solid, 0) << second.output;
  const std::vector<Corner> corners = Corners(solid);
  ASSERT_EQ(corners.size(), made.size());
  for (size_t i = 0; i < made.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(corners[i][size_t(k)], made[i][size_t(k)], kTolerance) << i << " " << k;
}

}  // namespace
}  // namespace parttest
