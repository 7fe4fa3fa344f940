// Moving operation tiles end to end: the built program plays a copy of the demo script in a
// private home that clicks the demo part's first operation tile, shift-clicks the second and
// drags the two to the empty row after the last operation, as the recorder writes a tile drag,
// before Redo All and the posting. The NC file then runs the two operations last, in their old
// order, and LinuxCNC's interpreter reads it; with Edit > Undo right after the drag the NC file
// is the demo's own, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "app/tests/program_run.h"
#include "platform/config_file.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace fs = std::filesystem;
using programrun::Lines;
using programrun::ReadText;

// Window 3's tile rows: 19 pixels of arrow band, then 34 pixels a row; a point in row r (from 1).
std::string RowPoint(int row) { return "30 " + std::to_string(19 + 34 * (row - 1) + 16); }
constexpr int kShift = 0x0200;

class TileMovesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-tilemoves");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
    program_ = std::string(KV_PROGRAM_DIR) + "/";
    ASSERT_TRUE(fs::exists(program_ + "samples/demo.txt"));
    // Ten operation rows, so that the row after the demo's five operations shows.
    const std::string state = root_ + "home/.config/korvanex/UIState.dat";
    fs::create_directories(fs::path(state).parent_path());
    uint8_t b[16];
    const int32_t v[4] = {1, 10, 5, 5};
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 4; ++k) b[4 * i + k] = uint8_t(uint32_t(v[i]) >> (8 * k));
    ConfigFileRef f = nullptr;
    ASSERT_EQ(qv_OpenConfigFile(state.c_str(), &f), 0);
    ASSERT_EQ(qv_PutConfigFileRecord(f, "TLCINFO", 16, b), 0);
    ASSERT_EQ(qv_CloseConfigFile(f, 1), 0);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // A copy of the demo whose outputs go to this test's folder, with lines after the part opens.
  std::string DemoCopy(const std::string& name, const std::string& afterOpen) {
    std::string text = ReadText(program_ + "samples/demo.txt");
    text = std::regex_replace(text, std::regex("samples/out/QA_Log.txt"), root_ + name + ".qa.txt");
    // Each run's NC file keeps the demo's name (the program's title line comes from it).
    fs::create_directories(root_ + name);
    text = std::regex_replace(text, std::regex("samples/out/demo-mill.ngc"), Nc(name));
    const size_t open = text.find('\n', text.find("OPEN_FILE"));
    text.insert(open + 1, afterOpen);
    const std::string path = root_ + name + ".txt";
    std::ofstream(path) << text;
    return path;
  }
  // The CAM palette on (the actions palette's item 4), which shows the operation list; a click
  // on row 1, a shift-click on row 2, and the drag of row 2's tile to row 6.
  static std::string Drag() {
    std::string s = "MOUSE_DOWN 2 15 80 0 0\nMOUSE_UP 2 15 80 0 0\n";
    s += "MOUSE_DOWN 3 " + RowPoint(1) + " 0 0\nMOUSE_UP 3 " + RowPoint(1) + " 0 0\n";
    s += "MOUSE_DOWN 3 " + RowPoint(2) + " " + std::to_string(kShift) + " 0\nMOUSE_UP 3 " + RowPoint(2) + " " +
         std::to_string(kShift) + " 0\n";
    s += "MOUSE_DOWN 3 " + RowPoint(2) + " 0 0\nMOUSE_UP 3 " + RowPoint(6) + " 0 0\n";
    return s;
  }
  std::string Nc(const std::string& name) const { return root_ + name + "/demo-mill.ngc"; }
  programrun::ProgramRun Run(const std::string& script) {
    return programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", script});
  }
  static std::vector<std::string> OpComments(const std::string& nc) {
    std::vector<std::string> out;
    for (const std::string& l : Lines(nc))
      if (l.rfind("(OP ", 0) == 0) out.push_back(l);
    return out;
  }
  std::string root_, program_;
};

TEST_F(TileMovesRun, DraggedOperationsPostLastInTheirOrderAndUndoGivesTheDemosProgram) {
  const programrun::ProgramRun plain = Run(DemoCopy("plain", ""));
  ASSERT_EQ(plain.exitCode, 0) << plain.output;
  const std::string demo = ReadText(Nc("plain"));
  const std::vector<std::string> before = OpComments(demo);
  ASSERT_EQ(before.size(), 5u) << demo;

  const programrun::ProgramRun moved = Run(DemoCopy("moved", Drag()));
  ASSERT_EQ(moved.exitCode, 0) << moved.output << ReadText(root_ + "moved.qa.txt");
  const std::string nc = ReadText(Nc("moved"));
  // The first two now come after the other three, renumbered 6 and 7, in their old order.
  auto body = [](const std::string& comment) { return comment.substr(comment.find(':')); };
  const std::vector<std::string> after = OpComments(nc);
  ASSERT_EQ(after.size(), 5u) << nc;
  EXPECT_EQ(after[0], before[2]);
  EXPECT_EQ(after[1], before[3]);
  EXPECT_EQ(after[2], before[4]);
  EXPECT_EQ(after[3], "(OP 6" + body(before[0])) << nc;
  EXPECT_EQ(after[4], "(OP 7" + body(before[1])) << nc;

  const programrun::ProgramRun undone = Run(DemoCopy("undone", Drag() + "MENU_SELECT " +
                                                                   std::to_string(3L * 65536 + 1) + " 0\n"));
  ASSERT_EQ(undone.exitCode, 0) << undone.output;
  EXPECT_EQ(ReadText(Nc("undone")), demo);

  std::string out;
  const int code = programrun::InterpretNc(KV_SCRIPTS_DIR, program_ + "samples/demo-mill.tbl", Nc("moved"), &out);
  ASSERT_NE(code, -1) << "the interpreter could not be started";
  if (code == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  EXPECT_EQ(code, 0) << out;
}

}  // namespace
