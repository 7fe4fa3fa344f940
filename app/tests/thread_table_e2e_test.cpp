// The thread table in the built program, driven by a script through the event queue, with a fresh
// user folder: the installation's tables reach the user folder at start-up; the tap page's size
// "1/4-20" fills a quarter-inch major diameter, 20 threads per inch and the row's tap drill; the
// page's Table button opens the thread table dialog (window 230), where a test plug-in types a new
// tap drill into the row's cell and presses OK: the page shows the new drill and the user's table
// file has it. The next run's page fills the changed row, and the file is still the changed one
// after that run. The page's values are read back from the defaults the page stores in the user's
// defaults file, the tables from their text files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// The program runs from a light copy of the program folder with the test plug-in in its Plugins
// folder; what the plug-in sees goes to record.txt.
programrun::ProgramRun RunScript(const programrun::PrivateHome& where, const std::string& script) {
  const std::string path = where.root + "run.txt";
  std::ofstream(path) << "@CMD ERR_LOG \"" + where.root + "qa.txt\"\n" + "OPEN_FILE \"samples/demo-mill.ekvx\"\n" + script +
                             "@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  fs::path program;
  if (!fs::exists(where.root + "share")) {
    const std::string error = programrun::MakeLinkedProgramCopy(KV_PROGRAM_DIR, where.root, "", &program);
    EXPECT_TRUE(error.empty()) << error;
    fs::copy_file(KV_TEST_HOLE_PROBE, program / "Plugins" / "HoleProbe.so");
  }
  program = fs::path(where.root) / "share" / fs::path(KV_PROGRAM_DIR).filename();
  return programrun::RunProgram((program / "korvanex").string(), {"-s", path}, where, {}, std::chrono::minutes(2),
                                {"KV_LOG=debug", "KV_PLUGIN_RECORD=" + where.root + "record.txt"});
}

// The value after `key ` on the record's line that starts with it.
std::string After(const std::string& record, const std::string& key) {
  std::istringstream in(record);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
  return "<none>";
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

  // Run 1: another size, then "1/4-20", then the page's Table button, and the dialog's cell edited.
  programrun::ProgramRun run =
      RunScript(where, MenuChoice(320, 3) + Click(179, kTapH, kTapV) + ChooseSize(kTwelveEntry) +
                           ChooseSize(kQuarterInchEntry) + Click(183, kTableH, kTableV) +
                           "@CMD RUN_PLUGIN 1 CODE 10 \"HoleProbe.so\"\n");
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string log = programrun::ReadText(where.root + "qa.txt");
  EXPECT_EQ(log.find("The wizard has no page to go to"), std::string::npos) << log;
  EXPECT_NE(run.output.find("table dialog: window 230 shows the inch thread table"), std::string::npos);

  // The user folder got the installation's seven files as they are; the thread table is the
  // shipped one but for the row the user changed.
  const std::string table = programrun::ReadText(user + "e_ttbl.qtd");
  for (const char* n : {"e_ttbl.qtd", "m_ttbl.qtd", "e_btbl.qtd", "m_btbl.qtd", "theade.qtd", "theadm.qtd", "bhead.qtd"}) {
    const std::string shipped = programrun::ReadText(global + n);
    ASSERT_FALSE(shipped.empty()) << n;
    if (std::string(n) != "e_ttbl.qtd") EXPECT_EQ(programrun::ReadText(user + n), shipped) << n;
  }
  const std::string shippedThreads = programrun::ReadText(global + "e_ttbl.qtd");
  ASSERT_NE(shippedThreads.find("1/4-20\t0.25\t20\t0.201\t"), std::string::npos) << shippedThreads;
  EXPECT_EQ(table, Replaced(shippedThreads, "1/4-20\t0.25\t20\t0.201\t", "1/4-20\t0.25\t20\t0.204\t")) << table;

  // The page took the row (0.201 is its tap drill; the size chosen before it had 0.177), then the
  // dialog's OK gave it the typed drill.
  const std::string record = programrun::ReadText(where.root + "record.txt");
  ASSERT_EQ(After(record, "table dialog"), "open") << record << run.output;
  EXPECT_EQ(After(record, "table drill before"), "0.201") << record;
  EXPECT_EQ(After(record, "table cell"), "0.204") << record;
  EXPECT_EQ(After(record, "table dialog after OK"), "closed") << record;
  EXPECT_EQ(After(record, "table drill after"), "0.204") << record;
  TapValues v = ReadTapDefaults(where);
  ASSERT_TRUE(v.found) << run.output;
  EXPECT_NEAR(v.major, 0.25, 1e-6);
  EXPECT_NEAR(v.pitch, 20, 1e-6);
  EXPECT_NEAR(v.drill, 0.204, 1e-6);

  // Run 2 fills the page from the changed row and leaves the file as it was.
  run = RunScript(where, MenuChoice(320, 3) + Click(179, kTapH, kTapV) + ChooseSize(kTwelveEntry) +
                             ChooseSize(kQuarterInchEntry));
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  v = ReadTapDefaults(where);
  ASSERT_TRUE(v.found);
  EXPECT_NEAR(v.drill, 0.204, 1e-6);
  EXPECT_NEAR(v.major, 0.25, 1e-6);
  EXPECT_EQ(programrun::ReadText(user + "e_ttbl.qtd"), table);
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
