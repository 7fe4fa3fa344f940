// The hole wizard's pages in the built program, driven by a script through the event queue: the
// Features menu's "Hole Wizard..." opens the hole kind page, a second choice makes no second
// wizard, a click on the Drill button makes the drill hole and opens the drill page, which stores
// its first values as the page's defaults in the user's defaults file, and Next on the drill page
// goes on to the pattern page; then the whole wizard drills the demo part's bolt circle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "platform/tests/support/test_skip.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/types.h"

namespace {

namespace fs = std::filesystem;

// Centres of the Drill button (item 8 of window 179) and of Next (item 1 of window 182), in the
// windows' local coordinates.
constexpr int kDrillH = 53, kDrillV = 103;
constexpr int kNextH = 285, kNextV = 306;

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

TEST(HoleWizardPagesRun, TheMenuOpensTheKindPageAndTheDrillButtonTheDrillPage) {
  programrun::PrivateHome where = programrun::MakePrivateHome("kv-holepages");
  ASSERT_FALSE(where.root.empty());
  const std::string path = where.root + "run.txt", qa = where.root + "qa.txt";
  std::ofstream(path) << "@CMD ERR_LOG \"" + qa + "\"\n" + "OPEN_FILE \"samples/demo-mill.ekvx\"\n" +
                             MenuChoice(320, 3) + MenuChoice(320, 3) + Click(179, kDrillH, kDrillV) +
                             Click(182, kNextH, kNextV) + "@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  const programrun::ProgramRun run =
      programrun::RunProgram(std::string(KV_PROGRAM_DIR) + "/korvanex", {"-s", path}, where, {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Next on the drill page finds the pattern page.
  const std::string log = programrun::ReadText(qa);
  EXPECT_EQ(Count(log, "The wizard has no page to go to"), 0u) << log << run.output;
  // The drill page stored the first values of an inch part's drill hole as its defaults.
  const std::string sysdef = where.config + "/korvanex/sysdef.rsc";
  const int16_t file = openresfile(sysdef.c_str(), fsRdPerm);
  ASSERT_GT(file, 0) << sysdef;
  UseResFile(file);
  Handle h = Get1Resource(FourCC("EngV"), 182);
  ASSERT_NE(h, nullptr) << "no drill page defaults\n" << log;
  ASSERT_EQ(GetHandleSize(h), 52);
  double diameter = 0, depth = 0, chamfer = 0;
  std::memcpy(&diameter, *h, 8);
  std::memcpy(&depth, *h + 8, 8);
  std::memcpy(&chamfer, *h + 16, 8);
  EXPECT_DOUBLE_EQ(diameter, 0.25);
  EXPECT_DOUBLE_EQ(depth, 1.0);
  EXPECT_DOUBLE_EQ(chamfer, 0.02);
  CloseResFile(file);
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

// The deepest feed of each tool at each point where it feeds straight down, as LinuxCNC's
// interpreter moves it.
struct Plunge {
  int tool;
  double x, y, deepest;
};

std::vector<Plunge> Plunges(const std::string& canon) {
  const std::regex move(R"((STRAIGHT_TRAVERSE|STRAIGHT_FEED)\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+))");
  const std::regex tool(R"(SELECT_TOOL\((\d+)\))");
  std::vector<Plunge> out;
  int current = 0;
  double x = NAN, y = NAN, z = NAN;
  std::istringstream in(canon);
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, tool)) current = std::stoi(m[1]);
    if (!std::regex_search(line, m, move)) continue;
    const double nx = std::stod(m[2]), ny = std::stod(m[3]), nz = std::stod(m[4]);
    const bool samePoint = std::fabs(nx - x) < 1e-4 && std::fabs(ny - y) < 1e-4;
    if (samePoint && m[1] == "STRAIGHT_FEED" && nz < z - 1e-6) {
      if (out.empty() || out.back().tool != current || std::fabs(out.back().x - nx) > 1e-4 ||
          std::fabs(out.back().y - ny) > 1e-4)
        out.push_back(Plunge{current, nx, ny, nz});
      out.back().deepest = std::min(out.back().deepest, nz);
    }
    x = nx;
    y = ny;
    z = nz;
  }
  return out;
}

// The whole wizard by its windows: the bolt circle's drilling group loaded (its six points the
// selection), the Drill kind, a depth of 0.5 typed into the drill page (Tab, Tab from the first
// item to the full-diameter depth), Next twice, the build page's buttons 8 and 9, then the post.
TEST(HoleWizardPagesRun, TheWizardsPagesDrillTheBoltCircleAndLinuxCncReadsTheProgram) {
  programrun::PrivateHome where = programrun::MakePrivateHome("kv-holepages");
  ASSERT_FALSE(where.root.empty());
  const std::string path = where.root + "run.txt", qa = where.root + "qa.txt", nc = where.root + "holes.ngc";
  std::string keys;
  for (int c : {9, 9, int('0'), int('.'), int('5'), 9}) keys += "KEY_DOWN " + std::to_string(c) + " 0\n";
  std::ofstream(path) << "@CMD ERR_LOG \"" + qa + "\"\n" + "OPEN_FILE \"samples/demo-mill.ekvx\"\n" +
                             Click(2, 15, 80) + MenuChoice(4, 12) + "@CMD REDO_OP 4\n" + MenuChoice(320, 3) +
                             Click(179, kDrillH, kDrillV) + keys + Click(182, kNextH, kNextV) +
                             Click(180, 175, 272) + Click(181, 100, 74) + Click(181, 100, 160) +
                             "POST_FORMAT \"posts/linuxcnc-mill.post\"\nPOST_PROGRAM \"" + nc +
                             "\"\n@CMD PROCESS_POST 0 COMMENTS 1\n@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  const programrun::ProgramRun run =
      programrun::RunProgram(std::string(KV_PROGRAM_DIR) + "/korvanex", {"-s", path}, where, {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string log = programrun::ReadText(qa);
  EXPECT_EQ(log.find("The wizard has no page to go to"), std::string::npos) << log;
  ASSERT_TRUE(fs::exists(nc)) << run.output << log;

  const std::string tools = where.root + "tools.tbl";
  std::ofstream(tools) << programrun::ReadText(std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl");
  std::string canon;
  const int status = programrun::InterpretNc(KV_SCRIPTS_DIR, tools, nc, &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon << programrun::ReadText(nc);

  // One tool drills six distinct points on a circle, each to the typed depth and the point of a
  // 118-degree drill of 0.25 under it: 0.125 / tan 59 degrees.
  std::map<int, std::vector<Plunge>> byTool;
  for (const Plunge& p : Plunges(canon)) byTool[p.tool].push_back(p);
  const double bottom = -(0.5 + 0.125 / std::tan(59.0 * M_PI / 180.0));
  int drilling = 0;
  for (const auto& [tool, plunges] : byTool) {
    bool deep = false;
    for (const Plunge& p : plunges) deep = deep || std::fabs(p.deepest - bottom) < 1e-3;
    if (!deep) continue;
    ++drilling;
    ASSERT_EQ(plunges.size(), 6u) << canon;
    double cx = 0, cy = 0;
    for (const Plunge& p : plunges) {
      cx += p.x / 6;
      cy += p.y / 6;
    }
    const double r = std::hypot(plunges[0].x - cx, plunges[0].y - cy);
    EXPECT_GT(r, 0.1);
    for (size_t i = 0; i < plunges.size(); ++i) {
      EXPECT_NEAR(plunges[i].deepest, bottom, 1e-3) << i;
      EXPECT_NEAR(std::hypot(plunges[i].x - cx, plunges[i].y - cy), r, 1e-3) << i;
      for (size_t j = 0; j < i; ++j) EXPECT_GT(std::hypot(plunges[i].x - plunges[j].x, plunges[i].y - plunges[j].y), 0.1);
    }
  }
  EXPECT_EQ(drilling, 1) << canon;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
