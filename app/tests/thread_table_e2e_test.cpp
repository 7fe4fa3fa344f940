// The thread table in the built program, driven by a script through the event queue, with a fresh
// user folder: the installation's tables reach the user folder at start-up; the tap page's size
// "1/4-20" fills a quarter-inch major diameter, 20 threads per inch and the row's tap drill; the
// page's Table button opens the thread table dialog (window 230); a row the user changed in the
// table file is what the next run's page fills, and the change is still in the user folder after
// that run. The page's values are read back from the defaults the page stores in the user's
// defaults file, the tables from their text files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/program_run.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/types.h"

namespace {

namespace fs = std::filesystem;

// Window-local centres: the kind page's Tap button (window 179, item 9); the tap page's size
// popup (window 183, item 8) and its Table button (item 34).
constexpr int kTapH = 143, kTapV = 103;
constexpr int kSizeH = 175, kSizeV = 69;
constexpr int kTableH = 340, kTableV = 176;
// "#12-24" and "1/4-20" in the shipped inch table.
constexpr int kTwelveEntry = 11, kQuarterInchEntry = 12;

std::string Click(int window, int h, int v) {
  const std::string at = std::to_string(window) + " " + std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN " + at + "MOUSE_UP " + at;
}

std::string MenuChoice(int menu, int item) { return "MENU_SELECT " + std::to_string(menu * 65536L + item) + " 0\n"; }

// The size popup clicked and the script's answer to it.
std::string ChooseSize(int entry) {
  const std::string at = "183 " + std::to_string(kSizeH) + " " + std::to_string(kSizeV) + " 0 0\n";
  return "MOUSE_DOWN " + at + "POP_UP_MENU 183 8 " + std::to_string(entry) + "\nMOUSE_UP " + at;
}

// The tap page's stored defaults: major diameter, tap drill and pitch.
struct TapValues {
  double major = 0, drill = 0, pitch = 0;
  bool found = false;
};

TapValues ReadTapDefaults(const programrun::PrivateHome& where) {
  TapValues v;
  const std::string sysdef = where.config + "/korvanex/sysdef.rsc";
  const int16_t file = openresfile(sysdef.c_str(), fsRdPerm);
  if (file <= 0) return v;
  UseResFile(file);
  Handle h = Get1Resource(FourCC("EngV"), 183);
  if (h && GetHandleSize(h) == 74) {
    std::memcpy(&v.major, *h, 8);
    std::memcpy(&v.drill, *h + 8, 8);
    std::memcpy(&v.pitch, *h + 32, 8);
    v.found = true;
  }
  CloseResFile(file);
  return v;
}

programrun::ProgramRun RunScript(const programrun::PrivateHome& where, const std::string& script) {
  const std::string path = where.root + "run.txt";
  std::ofstream(path) << "@CMD ERR_LOG \"" + where.root + "qa.txt\"\n" + "OPEN_FILE \"samples/demo-mill.ekvx\"\n" + script +
                             "@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  return programrun::RunProgram(std::string(KV_PROGRAM_DIR) + "/korvanex", {"-s", path}, where, {},
                                std::chrono::minutes(2), {"KV_LOG=debug"});
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(ThreadTableRun, TheTapPageFillsFromTheTableAndAChangedRowIsKeptFromRunToRun) {
  programrun::PrivateHome where = programrun::MakePrivateHome("kv-threadtable");
  ASSERT_FALSE(where.root.empty());
  const std::string user = where.config + "/korvanex/";
  const std::string global = std::string(KV_PROGRAM_DIR) + "/../Res/Global/";
  ASSERT_FALSE(fs::exists(user + "e_ttbl.qtd"));

  // Run 1: another size, then "1/4-20", then the page's Table button.
  programrun::ProgramRun run = RunScript(where, MenuChoice(320, 3) + Click(179, kTapH, kTapV) + ChooseSize(kTwelveEntry) +
                                                    ChooseSize(kQuarterInchEntry) + Click(183, kTableH, kTableV));
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string log = programrun::ReadText(where.root + "qa.txt");
  EXPECT_EQ(log.find("The wizard has no page to go to"), std::string::npos) << log;
  EXPECT_NE(run.output.find("table dialog: window 230 shows the inch thread table"), std::string::npos);

  // The user folder got the installation's seven files as they are.
  for (const char* n : {"e_ttbl.qtd", "m_ttbl.qtd", "e_btbl.qtd", "m_btbl.qtd", "theade.qtd", "theadm.qtd", "bhead.qtd"}) {
    const std::string shipped = programrun::ReadText(global + n);
    ASSERT_FALSE(shipped.empty()) << n;
    EXPECT_EQ(programrun::ReadText(user + n), shipped) << n;
  }
  // The page took the row: the values of the inch thread 1/4-20 (0.201 is its tap drill; the
  // size chosen before it had 0.177).
  TapValues v = ReadTapDefaults(where);
  ASSERT_TRUE(v.found) << run.output;
  EXPECT_NEAR(v.major, 0.25, 1e-6);
  EXPECT_NEAR(v.pitch, 20, 1e-6);
  EXPECT_NEAR(v.drill, 0.201, 1e-6);

  // The user changes the row's tap drill in the table file; run 2 fills the page from it.
  const std::string table = programrun::ReadText(user + "e_ttbl.qtd");
  const std::string changed = Replaced(table, "1/4-20\t0.25\t20\t0.201\t", "1/4-20\t0.25\t20\t0.204\t");
  ASSERT_NE(changed, table);
  std::ofstream(user + "e_ttbl.qtd", std::ios::binary) << changed;
  run = RunScript(where, MenuChoice(320, 3) + Click(179, kTapH, kTapV) + ChooseSize(kTwelveEntry) +
                             ChooseSize(kQuarterInchEntry));
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  v = ReadTapDefaults(where);
  ASSERT_TRUE(v.found);
  EXPECT_NEAR(v.drill, 0.204, 1e-6);
  EXPECT_NEAR(v.major, 0.25, 1e-6);
  EXPECT_EQ(programrun::ReadText(user + "e_ttbl.qtd"), changed);
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
