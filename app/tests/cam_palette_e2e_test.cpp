// The CAM palette end to end: the built program plays a copy of the demo script in a private
// home in which a click on the actions palette's CAM button (window 2, item 4) shows the palette
// with the operation and process lists, the Edit menu's Select All selects the process tiles and
// two clicks on one of the palette's Do-It buttons (window 13, item 1's or item 2's centre) reach
// the Do-It. The demo part has no stock: without one the Do-It refuses with the stock alert and
// the NC file posted after it is the demo's own, byte for byte; after the View menu's Geometry
// Extents gave the work piece a stock box around the part, the Do-It makes the group's
// operations. The demo's own NC file is the oracle, and LinuxCNC's interpreter reads each NC file
// with the demo's tool table.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace fs = std::filesystem;

// Item 1 of dialog 44 is {2, 334, 34, 404}: the palette's width is the dialog's while it has no
// custom tiles. Item 4 of dialog 14000 (the actions palette) is {70, 5, 90, 25}.
constexpr int kItem1H = 369, kItem1V = 18;
// Item 2 is {2, 234, 34, 334}.
constexpr int kItem2H = 284;
constexpr int kActionsItem4H = 15, kActionsItem4V = 80;

class CamPaletteRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-campal");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
    program_ = std::string(KV_PROGRAM_DIR) + "/";
    ASSERT_TRUE(fs::exists(program_ + "samples/demo.txt"));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // The demo with its outputs in folder `name` (the NC file keeps the demo's file name, which
  // the post writes into the program's title) and `afterOpen` put before its REDO_ALL_OPS line
  // or, with `replace`, in its place.
  std::string DemoCopy(const std::string& name, const std::string& lines, bool replace) {
    fs::create_directories(root_ + name);
    std::string text = programrun::ReadText(program_ + "samples/demo.txt");
    text = std::regex_replace(text, std::regex("samples/out/QA_Log.txt"), root_ + name + "/qa.txt");
    text = std::regex_replace(text, std::regex("samples/out/demo-mill.ngc"), root_ + name + "/demo-mill.ngc");
    const size_t redo = text.find("@CMD REDO_ALL_OPS");
    EXPECT_NE(redo, std::string::npos);
    if (replace)
      text.replace(redo, text.find('\n', redo) - redo + 1, lines);
    else
      text.insert(text.find('\n', redo) + 1, lines);
    const std::string path = root_ + name + ".txt";
    std::ofstream(path) << text;
    return path;
  }

  programrun::ProgramRun Run(const std::string& script) {
    return programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", script});
  }

  static int Interpret(const std::string& nc, std::string* out) {
    return programrun::InterpretNc(KV_SCRIPTS_DIR, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl", nc, out);
  }

  std::string root_, program_;
};

std::string Click(int window, int h, int v) {
  const std::string at = std::to_string(window) + " " + std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN " + at + "MOUSE_UP " + at;
}

std::string MenuChoice(int menu, int item) { return "MENU_SELECT " + std::to_string(menu * 65536L + item) + " 0\n"; }

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The "(OP n: ...)" header lines of an NC file, in order.
std::vector<std::string> OpHeaders(const std::string& nc) {
  std::vector<std::string> headers;
  const std::regex header(R"(\(OP [0-9]+: [^)]*\))");
  for (auto it = std::sregex_iterator(nc.begin(), nc.end(), header); it != std::sregex_iterator(); ++it)
    headers.push_back(it->str());
  return headers;
}

// The cut of an operation: its lines after the plunge (the first feed move, whose feed word the
// post leaves out when the feed is already set) through the retract after it.
std::vector<std::string> OpCut(const std::string& nc, int op) {
  const std::string header = "(OP " + std::to_string(op) + ":";
  size_t at = nc.find(header);
  if (at == std::string::npos) return {};
  const size_t next = nc.find("(OP ", at + 1);
  std::istringstream in(nc.substr(at, next == std::string::npos ? std::string::npos : next - at));
  std::vector<std::string> cut;
  bool plunged = false;
  for (std::string line; std::getline(in, line);) {
    if (!plunged) {
      plunged = line.rfind("G1", 0) == 0;
      continue;
    }
    cut.push_back(line);
    if (line == "G0 Z1.") break;
  }
  return cut;
}

struct PaletteCase {
  const char* name;
  bool extents;      // View > Geometry Extents (menu 4, item 12) gives the part a stock box
  int item;          // the Do-It button pressed twice
  size_t refusals;   // stock alerts in the QA log
  size_t appended;   // operations added after the demo's five (item 1 clears the operation
                     // selection first, so its operations go after the last one)
};

// The CAM button of the actions palette shows the palette with the operation and process lists
// (the process list in front); REDO_OP 1 loads the first operation's process group (without one
// the Do-It buttons are disabled) and regenerates it; Select All (menu 3, item 9) then selects
// the process tiles, not the geometry; two presses of a Do-It button follow. Without stock the
// Do-It refuses twice. With a stock box the second button makes the selected group operations
// again in place, cut on the sides the user picked, and the NC file is the demo's byte for byte;
// the first one appends them, cut the same.
TEST_F(CamPaletteRun, TheClickedPalettesDoItFollowsTheGroupAndTheStock) {
  const programrun::ProgramRun demo = Run(DemoCopy("demo", "@CMD REDO_ALL_OPS 1\n", true));
  ASSERT_EQ(demo.exitCode, 0) << demo.output;
  const std::string expected = programrun::ReadText(root_ + "demo/demo-mill.ngc");
  const std::vector<std::string> demoOps = OpHeaders(expected);
  ASSERT_EQ(demoOps.size(), 5u) << expected;
  const std::vector<std::string> contour = OpCut(expected, 1);
  ASSERT_GT(contour.size(), 4u) << expected;
  const PaletteCase cases[] = {
      {"nostock", false, 1, 2, 0},
      {"inplace", true, 2, 0, 0},
      {"append", true, 1, 0, 2},
  };
  for (const PaletteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int h = c.item == 1 ? kItem1H : kItem2H;
    const std::string lines = Click(2, kActionsItem4H, kActionsItem4V) + "@CMD REDO_OP 1\n" +
                              (c.extents ? MenuChoice(4, 12) : "") + MenuChoice(3, 9) +
                              Click(13, h, kItem1V) + Click(13, h, kItem1V);
    const programrun::ProgramRun run = Run(DemoCopy(c.name, lines, true));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string qa = programrun::ReadText(root_ + c.name + "/qa.txt");
    // The click on the actions palette showed window 13: every click on it found the window.
    EXPECT_EQ(qa.find("which has no open window"), std::string::npos) << qa;
    EXPECT_EQ(Count(qa, "The stock has no size"), c.refusals) << qa;
    if (c.refusals == 0) {
      EXPECT_NE(qa.find("Total Errors: 0"), std::string::npos) << qa;
    }
    const std::string nc = root_ + c.name + "/demo-mill.ngc";
    const std::string posted = programrun::ReadText(nc);
    if (c.appended == 0) {
      EXPECT_EQ(posted, expected);
    } else {
      const std::vector<std::string> ops = OpHeaders(posted);
      ASSERT_EQ(ops.size(), 5u + c.appended) << posted;
      EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + 5), demoOps);
      for (size_t k = 5; k < ops.size(); ++k) {
        EXPECT_EQ(ops[k], "(OP " + std::to_string(k + 1) + ": CONTOUR T1 FINISH END MILL D.25)");
        // The appended contour runs outside the chain, as the demo's first operation does.
        EXPECT_EQ(OpCut(posted, int(k + 1)), contour) << posted;
      }
    }
    std::string out;
    const int status = Interpret(nc, &out);
    if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
    EXPECT_EQ(status, 0) << out;
  }
}

}  // namespace
