// The hole wizard's model in the built program, in a fresh private home: the demo part's
// drilling group is loaded (its bolt circle's six points become the selection), a test plug-in
// adds a spot drill and a 90-degree countersink and describes a drilled hole of the part's drill,
// 0.5 deep with a 0.02 chamfer, proposes and matches its steps, builds one process per step and
// finishes, which presses the CAM palette's Do-It. The part is saved, opened again and the group
// of the new operations loaded, which brings the hole back into the wizard. The drillings are
// posted with the LinuxCNC post and LinuxCNC's own interpreter reads the NC file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "platform/png_codec.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/test_skip.h"
#include "ui/dialogs/cadpalette/palette_tools.h"

namespace {

namespace fs = std::filesystem;

// Item 4 of the actions palette (the CAM button) at its centre.
constexpr int kActionsItem4H = 15, kActionsItem4V = 80;

std::string Click(int window, int h, int v) {
  const std::string at = std::to_string(window) + " " + std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN " + at + "MOUSE_UP " + at;
}

std::string MenuChoice(int menu, int item) { return "MENU_SELECT " + std::to_string(menu * 65536L + item) + " 0\n"; }

// The value after `key ` on the record's line that starts with it.
std::string After(const std::string& record, const std::string& key) {
  std::istringstream in(record);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
  return "<none>";
}

// The interpreter's reading of an NC file with the demo's tool table and the `extraTools` lines
// after it, the table written beside the NC file; its exit status (77: no interpreter).
int Interpret(const std::string& nc, const std::string& extraTools, std::string* out) {
  const std::string tools = fs::path(nc).parent_path().string() + "/tools.tbl";
  std::ofstream(tools) << programrun::ReadText(std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl") << extraTools;
  return programrun::InterpretNc(KV_SCRIPTS_DIR, tools, nc, out);
}

// One stay of the tool over a point where it feeds down, as the interpreter moves it: the tool,
// the point, how many feeds go down there, the deepest Z and whether it dwells.
struct HoleVisit {
  int tool = 0;
  double x = 0, y = 0;
  int feedsDown = 0;
  double deepest = 0;
  bool dwells = false;
};

std::vector<HoleVisit> HoleVisits(const std::string& canon) {
  const std::regex move(R"((STRAIGHT_TRAVERSE|STRAIGHT_FEED)\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+))");
  const std::regex tool(R"(SELECT_TOOL\((\d+)\))");
  std::vector<HoleVisit> visits;
  int current = 0;
  double x = NAN, y = NAN, z = NAN;
  HoleVisit open;
  bool inHole = false;
  std::istringstream in(canon);
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, tool)) current = std::stoi(m[1]);
    if (line.find("DWELL(") != std::string::npos && inHole) open.dwells = true;
    if (!std::regex_search(line, m, move)) continue;
    const double nx = std::stod(m[2]), ny = std::stod(m[3]), nz = std::stod(m[4]);
    const bool samePoint = std::fabs(nx - x) < 1e-4 && std::fabs(ny - y) < 1e-4;
    if (!samePoint && inHole) {
      visits.push_back(open);
      inHole = false;
    }
    if (samePoint && m[1] == "STRAIGHT_FEED" && nz < z - 1e-6) {
      if (!inHole) open = HoleVisit{current, nx, ny, 0, nz, false};
      inHole = true;
      ++open.feedsDown;
      open.deepest = std::min(open.deepest, nz);
    }
    x = nx;
    y = ny;
    z = nz;
  }
  if (inHole) visits.push_back(open);
  return visits;
}

// The run's folder goes with the fixture whatever way the test ends. It names the test process
// that owns it, so that a folder left by a run that was killed (its hard link keeps a program
// binary that a rebuild has replaced) goes with the next run; one of an older test without an
// owner goes once it is a day old.
constexpr const char* kRunPrefix = "kv-holewiz";

void RemoveAbandonedRunFolders() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string prefix = std::string(kRunPrefix) + "-";
  for (const fs::directory_entry& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    if (e.path().filename().string().rfind(prefix, 0) != 0 || !e.is_directory(ec)) continue;
    std::ifstream owner(e.path() / "owner.pid");
    long pid = 0;
    bool abandoned;
    if (owner >> pid)
      abandoned = pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
    else
      abandoned = fs::last_write_time(e.path(), ec) < fs::file_time_type::clock::now() - std::chrono::hours(24);
    if (abandoned) fs::remove_all(e.path(), ec);
  }
}

struct RunFolder {
  programrun::PrivateHome where;
  void Make() {
    RemoveAbandonedRunFolders();
    where = programrun::MakePrivateHome(kRunPrefix);
    if (!where.root.empty()) std::ofstream(where.root + "owner.pid") << getpid() << "\n";
  }
  ~RunFolder() {
    std::error_code ec;
    if (!where.root.empty()) std::filesystem::remove_all(where.root, ec);
  }
};

class HoleWizardRun : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Make();
    where_ = folder_.where;
    ASSERT_FALSE(where_.root.empty());
    // A copy of the program folder with the probe in its Plugins folder.
    const std::string error = programrun::MakeLinkedProgramCopy(KV_PROGRAM_DIR, where_.root, "", &program_);
    ASSERT_TRUE(error.empty()) << error;
    fs::copy_file(KV_TEST_HOLE_PROBE, program_ / "Plugins" / "HoleProbe.so");
    record_ = where_.root + "record.txt";
  }
  programrun::ProgramRun Run(const std::string& script) {
    const std::string path = where_.root + "run.txt";
    std::ofstream(path) << script;
    return programrun::RunProgram((program_ / "korvanex").string(), {"-s", path}, where_, {},
                                  std::chrono::minutes(3), {"KV_PLUGIN_RECORD=" + record_});
  }
  RunFolder folder_;
  programrun::PrivateHome where_;
  fs::path program_;
  std::string record_;
};

TEST_F(HoleWizardRun, ADescribedHoleBecomesOneDrillingPerStepAndComesBackWithItsGroup) {
  const std::string part = where_.root + "hole.ekvx";
  const std::string nc = where_.root + "hole.ngc";
  const std::string script =
      "@CMD ERR_LOG \"" + where_.root + "qa.txt\"\n"
      "OPEN_FILE \"samples/demo-mill.ekvx\"\n" +
      Click(2, kActionsItem4H, kActionsItem4V) + MenuChoice(4, 12) +
      "// The bolt circle's first drilling: its group and its points.\n"
      "@CMD REDO_OP 4\n"
      "@CMD RUN_PLUGIN 1 CODE 5 \"HoleProbe.so\"\n"
      "SAVE_COPY \"" + part + "\" -1\n"
      "POST_FORMAT \"posts/linuxcnc-mill.post\"\n"
      "POST_PROGRAM \"" + nc + "\"\n"
      "@CMD PROCESS_POST 0 COMMENTS 1\n"
      "@CMD NO_SAVE_CLOSE\n"
      "OPEN_FILE \"" + part + "\"\n"
      "@CMD RUN_PLUGIN 1 CODE 6 \"HoleProbe.so\"\n"
      "@CMD NO_SAVE_CLOSE\n"
      "@CMD EXIT\n";
  const programrun::ProgramRun run = Run(script);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string record = programrun::ReadText(record_);
  const std::string qa = programrun::ReadText(where_.root + "qa.txt");
  ASSERT_NE(After(record, "points"), "<none>") << "the probe did not run\n" << run.output << qa;
  EXPECT_EQ(After(record, "points"), "6") << record;
  // A small chamfered hole whose spot drill is too small to chamfer: spot, drill and chamfer.
  EXPECT_EQ(After(record, "steps"), "0 1 3") << record;
  EXPECT_EQ(After(record, "missing"), "0") << record;
  EXPECT_EQ(After(record, "step 0 tool"), "10");
  EXPECT_EQ(After(record, "step 1 tool"), "3");
  EXPECT_EQ(After(record, "step 3 tool"), "11");
  // 0.5 deep plus the point over 0.25 is 230 % of the diameter: the chip-breaking cycle (5).
  EXPECT_EQ(After(record, "process 1 tool"), "10 cycle 0") << record;
  EXPECT_EQ(After(record, "process 2 tool"), "3 cycle 5") << record;
  EXPECT_EQ(After(record, "process 3 tool"), "11 cycle 0") << record;

  // The Do-It made one operation per process after the demo's three milling operations, each with
  // its step's tool; the demo's two drillings of the group went with their processes.
  EXPECT_EQ(After(record, "op 4 tool"), "10 status 2") << record;
  EXPECT_EQ(After(record, "op 5 tool"), "3 status 2") << record;
  EXPECT_EQ(After(record, "op 6 tool"), "11 status 2") << record;
  EXPECT_EQ(After(record, "op 7 tool"), "<none>") << record;
  EXPECT_EQ(qa.find("Error"), std::string::npos) << qa;

  // Opened again, the group has its hole record and loading it gives the wizard that hole.
  const std::string built = After(record, "hole");
  ASSERT_EQ(built.size(), 544u) << record;
  EXPECT_NE(After(record, "group"), "-1") << record;
  EXPECT_EQ(After(record, "kind"), "1") << record;
  EXPECT_EQ(After(record, "saved"), built) << record;
  EXPECT_EQ(After(record, "current"), built) << record;

  // The posted program as LinuxCNC reads it, with a tool table that knows the two new tools.
  ASSERT_TRUE(fs::exists(nc)) << run.output << qa;
  std::string canon;
  const int status = Interpret(nc, "T10 P10 D0.25 Z0\nT11 P11 D0.5 Z0\n", &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon << programrun::ReadText(nc);

  // Every process drills the six points of the bolt circle once, and only its tool drills them.
  std::map<int, std::vector<HoleVisit>> byTool;
  for (const HoleVisit& v : HoleVisits(canon)) byTool[v.tool].push_back(v);
  for (int t : {10, 3, 11}) {
    SCOPED_TRACE(t);
    const std::vector<HoleVisit>& v = byTool[t];
    ASSERT_EQ(v.size(), 6u) << canon;
    double cx = 0, cy = 0;
    for (const HoleVisit& h : v) {
      cx += h.x / 6;
      cy += h.y / 6;
    }
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_NEAR(std::hypot(v[i].x - cx, v[i].y - cy), std::hypot(v[0].x - cx, v[0].y - cy), 1e-3) << i;
      bool spotted = false;
      for (const HoleVisit& spot : byTool[10])
        spotted = spotted || std::hypot(v[i].x - spot.x, v[i].y - spot.y) < 1e-4;
      EXPECT_TRUE(spotted) << v[i].x << " " << v[i].y;
      for (size_t j = 0; j < i; ++j) EXPECT_GT(std::hypot(v[i].x - v[j].x, v[i].y - v[j].y), 0.1) << i << " " << j;
    }
  }
  // Spot (plain drilling): one feed to the spot depth. Drill (chip breaking): pecks down to the
  // depth and the drill's point under it. Chamfer (plain drilling with a dwell at the bottom):
  // one feed to the chamfer's depth, a 90-degree countersink cutting it as deep as it is wide.
  const double drillBottom = -(0.5 + 0.125 / std::tan(59.0 * M_PI / 180.0));
  for (const HoleVisit& h : byTool[10]) {
    EXPECT_EQ(h.feedsDown, 1);
    EXPECT_NEAR(h.deepest, -0.05, 1e-4);
    EXPECT_FALSE(h.dwells);
  }
  for (const HoleVisit& h : byTool[3]) {
    EXPECT_GT(h.feedsDown, 1);
    EXPECT_NEAR(h.deepest, drillBottom, 1e-4);
    EXPECT_FALSE(h.dwells);
  }
  for (const HoleVisit& h : byTool[11]) {
    EXPECT_EQ(h.feedsDown, 1);
    EXPECT_NEAR(h.deepest, -0.02, 1e-4);
    EXPECT_TRUE(h.dwells);
  }
}

// Without a spot drill in the part the wizard's checker offers one: activating its line makes
// the tool after the part's last, the next match gives the spot step that tool, and the posted
// program changes to it before spotting the six points.
TEST_F(HoleWizardRun, TheCheckersSpotDrillLineMakesTheMissingToolAndTheSpotStepTakesIt) {
  const std::string nc = where_.root + "spot.ngc";
  const std::string script =
      "@CMD ERR_LOG \"" + where_.root + "qa.txt\"\n"
      "OPEN_FILE \"samples/demo-mill.ekvx\"\n" +
      Click(2, kActionsItem4H, kActionsItem4V) + MenuChoice(4, 12) +
      "@CMD REDO_OP 4\n"
      "@CMD RUN_PLUGIN 1 CODE 7 \"HoleProbe.so\"\n"
      "POST_FORMAT \"posts/linuxcnc-mill.post\"\n"
      "POST_PROGRAM \"" + nc + "\"\n"
      "@CMD PROCESS_POST 0 COMMENTS 1\n"
      "@CMD NO_SAVE_CLOSE\n"
      "@CMD EXIT\n";
  const programrun::ProgramRun run = Run(script);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string record = programrun::ReadText(record_);
  const std::string qa = programrun::ReadText(where_.root + "qa.txt");
  ASSERT_NE(After(record, "steps"), "<none>") << "the probe did not run\n" << run.output << qa;
  EXPECT_EQ(After(record, "steps"), "0 1 3") << record;
  EXPECT_EQ(After(record, "missing"), "1") << record;
  EXPECT_EQ(After(record, "spot action"), "found") << record;
  // Tool 11 is the part's last: the spot drill is 12, below the drill's 0.25 on sixteenths.
  EXPECT_EQ(After(record, "tool 12 type"), "8 diameter 0.1875") << record;
  EXPECT_EQ(After(record, "tool 13 type"), "<none>") << record;
  EXPECT_EQ(After(record, "missing again"), "0") << record;
  EXPECT_EQ(After(record, "step 0 tool"), "12") << record;
  EXPECT_EQ(After(record, "op 4 tool"), "12 status 2") << record;
  EXPECT_EQ(qa.find("Error"), std::string::npos) << qa;

  ASSERT_TRUE(fs::exists(nc)) << run.output << qa;
  std::string canon;
  const int status = Interpret(nc, "T11 P11 D0.5 Z0\nT12 P12 D0.1875 Z0\n", &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon << programrun::ReadText(nc);
  EXPECT_NE(canon.find("SELECT_TOOL(12)"), std::string::npos) << canon;
  std::map<int, std::vector<HoleVisit>> byTool;
  for (const HoleVisit& v : HoleVisits(canon)) byTool[v.tool].push_back(v);
  EXPECT_EQ(byTool[12].size(), 6u) << canon;
}

// The same offer reached through the wizard's own pages: the Features menu's "Hole Wizard...", the
// Drill kind, the countersink added once the drill page is up (so that its 90 degrees do not
// become the first, chosen entry of the page's tip angles), a depth of 0.5 typed into the drill
// page and its Check button. The check finds no
// spot drill for the spot step and says which would do; its action line makes tool 12, which
// checks the page again, and that check gives the spot step the new tool and offers nothing more.
// The page's Next, the pattern page and the build page's buttons make the drillings, and the
// posted program spots the six points of the bolt circle with tool 12.
TEST_F(HoleWizardRun, TheDrillPagesCheckOffersTheMissingSpotDrillAndItsToolDrillsTheSpots) {
  // Centres of the Drill button (window 179 item 8), the drill page's Check (182 item 25) and Next
  // (182 item 1), the pattern page's Next and the build page's buttons 8 and 9.
  const std::string nc = where_.root + "page.ngc";
  std::string depth;
  for (int c : {9, 9, int('0'), int('.'), int('5'), 9}) depth += "KEY_DOWN " + std::to_string(c) + " 0\n";
  const std::string script =
      "@CMD ERR_LOG \"" + where_.root + "qa.txt\"\n"
      "OPEN_FILE \"samples/demo-mill.ekvx\"\n" +
      Click(2, kActionsItem4H, kActionsItem4V) + MenuChoice(4, 12) +
      "@CMD REDO_OP 4\n" +
      MenuChoice(320, 3) + Click(179, 53, 103) + "@CMD RUN_PLUGIN 1 CODE 8 \"HoleProbe.so\"\n" + depth +
      Click(182, 340, 134) +
      "@CMD RUN_PLUGIN 1 CODE 9 \"HoleProbe.so\"\n" +
      Click(182, 285, 306) + Click(180, 175, 272) + Click(181, 100, 74) + Click(181, 100, 160) +
      "POST_FORMAT \"posts/linuxcnc-mill.post\"\n"
      "POST_PROGRAM \"" + nc + "\"\n"
      "@CMD PROCESS_POST 0 COMMENTS 1\n"
      "@CMD NO_SAVE_CLOSE\n"
      "@CMD EXIT\n";
  const programrun::ProgramRun run = Run(script);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string record = programrun::ReadText(record_);
  const std::string qa = programrun::ReadText(where_.root + "qa.txt");
  ASSERT_NE(After(record, "page actions"), "<none>") << "the probe did not run\n" << run.output << qa;
  // The page's check offered the spot drill and left the spot step without a tool.
  EXPECT_EQ(After(record, "page spot action"), "found") << record << qa;
  EXPECT_EQ(After(record, "page spot tool before"), "-1") << record;
  EXPECT_EQ(After(record, "page tool 12 type"), "8 diameter 0.1875") << record;
  EXPECT_EQ(After(record, "page tool 13 type"), "<none>") << record;
  // The check the new tool brought: nothing more to offer, the spot step has tool 12.
  EXPECT_EQ(After(record, "page actions after"), "0") << record;
  EXPECT_EQ(After(record, "page step 0 tool"), "12") << record;
  EXPECT_EQ(qa.find("The wizard has no page to go to"), std::string::npos) << qa;

  ASSERT_TRUE(fs::exists(nc)) << run.output << qa;
  std::string canon;
  const int status = Interpret(nc, "T11 P11 D0.5 Z0\nT12 P12 D0.1875 Z0\n", &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon << programrun::ReadText(nc);
  std::map<int, std::vector<HoleVisit>> byTool;
  for (const HoleVisit& v : HoleVisits(canon)) byTool[v.tool].push_back(v);
  ASSERT_EQ(byTool[12].size(), 6u) << canon;
  // The drill's and the countersink's points are the spot drill's.
  for (int tool : {3, 11}) {
    ASSERT_EQ(byTool[tool].size(), 6u) << tool << "\n" << canon;
    for (const HoleVisit& v : byTool[tool]) {
      bool spotted = false;
      for (const HoleVisit& spot : byTool[12]) spotted = spotted || std::hypot(v.x - spot.x, v.y - spot.y) < 1e-4;
      EXPECT_TRUE(spotted) << tool << " " << v.x << " " << v.y;
    }
  }
}

// The pattern page's eight construction buttons start the geometry palette's point constructions:
// the page hides, the palette shows its points and the construction runs as the point item's own
// would (its prompt, with the tool state the palette gives that item, or its window). The palette's
// hand-back item ends the construction: the palette stays in its point mode and the page is back;
// so it is when the palette closes.
TEST_F(HoleWizardRun, ThePatternPagesConstructionsRunInTheGeometryPaletteAndTheEndBringsThePageBack) {
  const int centres[8][2] = {{30, 78}, {78, 78}, {126, 78}, {174, 78}, {30, 126}, {78, 126}, {126, 126}, {174, 126}};
  const std::string look = "@CMD RUN_PLUGIN 1 CODE 11 \"HoleProbe.so\"\n";
  std::string script = "@CMD ERR_LOG \"" + where_.root + "qa.txt\"\n"
                       "OPEN_FILE \"samples/demo-mill.ekvx\"\n" +
                       MenuChoice(320, 3) + Click(179, 53, 103) + Click(182, 285, 306) + look;
  for (const auto& c : centres) script += Click(180, c[0], c[1]) + look + "@CMD RUN_PLUGIN 1 CODE 12 \"HoleProbe.so\"\n" + look;
  // A construction again, then the actions palette's geometry button closes the palette.
  script += Click(180, centres[0][0], centres[0][1]) + "@CMD RUN_PLUGIN 1 CODE 13 \"HoleProbe.so\"\n" + look +
            "@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  const programrun::ProgramRun run = Run(script);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string record = programrun::ReadText(record_);
  const std::string qa = programrun::ReadText(where_.root + "qa.txt");
  auto lookAt = [&](int n) { return After(record, "palette look " + std::to_string(n) + ":"); };
  ASSERT_NE(lookAt(1), "<none>") << "the probe did not run\n" << run.output << qa;
  // The page as Next left it, the palette closed.
  EXPECT_EQ(lookAt(1).substr(0, 17), "page 1 palette 0 ") << record;
  for (int n = 1; n <= 8; ++n) {
    const std::string during = lookAt(2 * n), after = lookAt(2 * n + 1);
    EXPECT_EQ(during.substr(0, 25), "page 0 palette 1 points 1") << n << "\n" << record;
    // What the point sub-palette's item n starts, read from the palette's own table.
    std::string started;
    int32_t state = 0;
    PromptRecord prompt;
    if (PaletteToolPrompt(kPointTools, n - 1, false, &state, &prompt)) {
      started = "prompt 1 state " + std::to_string(state);
      EXPECT_NE(during.find(started), std::string::npos) << n << ": " << during;
    } else {
      const std::string window = n == 3 ? "1 0 0" : n == 4 ? "0 1 0" : "0 0 1";
      EXPECT_EQ(during.substr(during.size() - 5), window) << n << ": " << during;
    }
    EXPECT_EQ(after.substr(0, 34), "page 1 palette 1 points 1 prompt 0") << n << "\n" << record;
  }
  EXPECT_EQ(lookAt(18).substr(0, 16), "page 1 palette 0") << record << qa;
}

// Where `part` lies inside `image` pixel for pixel; false when it lies nowhere.
bool FindPicture(const DecodedPNG& image, const DecodedPNG& part, int* atX, int* atY) {
  const auto row = [](const DecodedPNG& img, int x, int y) { return &img.rgb[(size_t(y) * img.width + x) * 3]; };
  for (int y = 0; y + part.height <= image.height; ++y)
    for (int x = 0; x + part.width <= image.width; ++x) {
      bool same = true;
      for (int j = 0; j < part.height && same; ++j)
        same = std::memcmp(row(image, x, y + j), row(part, 0, j), size_t(part.width) * 3) == 0;
      if (same) {
        *atX = x;
        *atY = y;
        return true;
      }
    }
  return false;
}

// Under an X server of the test's own the script's run shows the wizard's kind page in the
// program's X window while it plays: read back from outside the program, the window holds the
// Drill button's picture (its hole in section, above the label), and the script goes on to the
// drill page and ends normally.
TEST_F(HoleWizardRun, TheKindPageIsSeenInTheXWindowWhileTheScriptPlays) {
  if (xtest::FindXvfb().empty()) KV_SKIP_MISSING("Xvfb is not installed (Debian package xvfb, scripts/deps.sh)");
  xtest::XvfbServer server;
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  DecodedPNG button;
  ASSERT_TRUE(ReadPNGFile(KV_RESOURCES_SOURCE "/wizard/hole_pictures/page_pictures/kind_drill.png", &button, &error)) << error;
  // The band above the label the button draws over its picture.
  DecodedPNG band{button.width, 34, std::vector<uint8_t>(button.rgb.begin(), button.rgb.begin() + size_t(button.width) * 34 * 3)};
  const std::string seen = where_.root + "seen", path = where_.root + "run.txt";
  std::ofstream(path) << "@CMD ERR_LOG \"" + where_.root + "qa.txt\"\n"
                         "OPEN_FILE \"samples/demo-mill.ekvx\"\n" +
                             MenuChoice(320, 3) + "@CMD RUN_PLUGIN 1 CODE 14 \"HoleProbe.so\"\n" + Click(179, 53, 103) +
                             "@CMD RUN_PLUGIN 1 CODE 11 \"HoleProbe.so\"\n@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  bool found = false, windowFound = false;
  int atX = -1, atY = -1;
  const programrun::ProgramRun run = programrun::RunProgram(
      (program_ / "korvanex").string(), {"-s", path}, where_,
      [&](pid_t) {
        xtest::XClient client;
        std::string why;
        if (!client.Connect(server.display(), &why)) return;
        const uint32_t window = client.WaitForWindow("Korvanex", std::chrono::seconds(60));
        windowFound = window != 0;
        if (!windowFound) return;
        int w = 0, h = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!found && std::chrono::steady_clock::now() < deadline && client.WindowSize(window, &w, &h)) {
          const DecodedPNG shot = client.Capture(window, 0, 0, w, h);
          if (!shot.rgb.empty()) found = FindPicture(shot, band, &atX, &atY);
          if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::ofstream(seen) << "seen\n";
      },
      std::chrono::minutes(3), {"DISPLAY=" + server.display(), "KV_PLUGIN_RECORD=" + record_, "KV_PLUGIN_SEEN=" + seen});
  ASSERT_FALSE(run.timedOut) << run.output;
  ASSERT_TRUE(windowFound) << run.output;
  const std::string record = programrun::ReadText(record_);
  EXPECT_EQ(After(record, "screen shown"), "1") << record << run.output;
  EXPECT_TRUE(found) << "the Drill button's picture is nowhere in the X window\n" << record;
  EXPECT_NE(record.find("screen seen"), std::string::npos) << record;
  // The script went on: the Drill button took the wizard to the drill page.
  EXPECT_EQ(After(record, "palette look 1:").substr(0, 6), "page 0") << record;
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
