// The demo end to end: the built program plays the shipped demo script headless in a private
// home (it opens the shipped sample part, redoes all its operations, posts it with the shipped
// LinuxCNC post and quits), and LinuxCNC's interpreter reads the NC file it wrote; its moves are
// judged by the part's drawing (the drill's holes, the pocket's helix inside its outline and off
// its island, the coolant, the rise before each traverse). Scripts that
// change the demo show that the redo really regenerates, and that a line that cannot run ends
// the program with exit code 4.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/program_run.h"
#include "platform/tests/support/test_skip.h"
#include "samples/demo_part/demo_part.h"

namespace {

namespace fs = std::filesystem;
using programrun::Lines;
using programrun::ProgramRun;
using programrun::ReadText;

// The interpreter's reading of an NC file: its exit status and its canonical calls.
struct Reading {
  int status = -1;
  std::vector<std::string> lines;
};

class DemoScript : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-demo");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
    program_ = std::string(KV_PROGRAM_DIR) + "/";
    ASSERT_TRUE(fs::exists(program_ + "samples/demo-mill.ekvx")) << "the build makes the sample part";
    ASSERT_TRUE(fs::exists(program_ + "samples/demo.txt"));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // The program with the arguments, in the private home, ended after two minutes at most.
  ProgramRun RunProgram(const std::vector<std::string>& args) {
    return programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, args);
  }

  // A copy of the demo whose outputs go to this test's folder, with the extra lines put in front
  // of its posting lines.
  std::string DemoCopy(const std::string& name, const std::string& beforePost) {
    std::string text = ReadText(program_ + "samples/demo.txt");
    text = std::regex_replace(text, std::regex("samples/out/QA_Log.txt"), root_ + name + ".qa.txt");
    text = std::regex_replace(text, std::regex("samples/out/demo-mill.ngc"), root_ + name + ".ngc");
    const size_t post = text.find("POST_FORMAT");
    text.insert(post, beforePost);
    const std::string path = root_ + name + ".txt";
    std::ofstream(path) << text;
    return path;
  }

  static Reading Interpret(const std::string& nc) {
    Reading r;
    std::string out;
    r.status = programrun::InterpretNc(KV_SCRIPTS_DIR, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl", nc, &out);
    r.lines = Lines(out);
    return r;
  }

  // The "Error:" lines of a QA log.
  static std::vector<std::string> ErrorLines(const std::string& log) {
    std::vector<std::string> out;
    for (const std::string& l : Lines(log))
      if (l.rfind("Error:", 0) == 0) out.push_back(l);
    return out;
  }

  // The blocks of the pocket (the second operation: from the second "G54" on to the next tool
  // change) and all the others, as the post wrote them.
  struct Sections {
    std::vector<std::string> pocket, rest;
  };
  static Sections Split(const std::vector<std::string>& nc) {
    Sections s;
    int g54 = 0;
    bool toolChangeSeen = false;
    for (const std::string& l : nc) {
      if (l == "G54") ++g54;
      if (l.find("M6") != std::string::npos && g54 >= 2) toolChangeSeen = true;
      (g54 == 2 && !toolChangeSeen ? s.pocket : s.rest).push_back(l);
    }
    return s;
  }

  std::string root_, program_;
};

// Signed distance in the plane from a box with corners rounded by radius: negative inside.
double RoundedBoxDistance(double x, double y, const std::vector<TPt3d>& corners, double radius) {
  const double x0 = corners[0].x, y0 = corners[0].y, x1 = corners[2].x, y1 = corners[2].y;
  const double qx = std::fabs(x - (x0 + x1) / 2) - ((x1 - x0) / 2 - radius);
  const double qy = std::fabs(y - (y0 + y1) / 2) - ((y1 - y0) / 2 - radius);
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

// The demo's program as LinuxCNC's interpreter runs it, judged by the part's drawing (the
// outlines and the bolt circle the sample part is drawn from) and the interpreter's canonical
// calls alone: the moves are followed from the interpreter's own positions, each feed belongs to
// the operation whose comment the interpreter read last.
// - Every hole on the bolt circle is fed to its depth by both drilling operations, with the
//   drill (tool 3) in the spindle; no drilling feed goes into the stock elsewhere.
// - The pocket's every feed, its entry included, stays inside the pocket's outline and off its
//   island by the end mill's radius; it comes down to its floor by arcs alone (a helix), never
//   steeper than the helix's slope, from its entry height above the top.
// - Every feed runs with the flood coolant on, which is off at the program's end.
// - No traverse moves across while it rises.
void ExpectTheDemoMachinesAsDrawn(const std::vector<std::string>& canon) {
  using namespace DemoPart;
  const double tol = 2e-4, r = Tools()[0].diameter / 2;
  std::vector<std::pair<double, double>> holes;
  for (int k = 0; k < 6; ++k)
    holes.emplace_back(kBoltCircleX + kBoltCircleRadius * std::cos(k * M_PI / 3),
                       kBoltCircleY + kBoltCircleRadius * std::sin(k * M_PI / 3));
  std::vector<int> drilled(holes.size(), 0);
  std::string kind;  // of the operation whose comment came last
  int tool = 0, floorFeeds = 0, arcs = 0, rises = 0;
  bool flood = false, entering = true, ended = false;
  double x = 0, y = 0, z = 0, helixDescent = 0;
  for (const std::string& l : canon) {
    if (l.find("COMMENT(\"OP ") != std::string::npos) {
      const size_t colon = l.find(": ");
      kind = colon == std::string::npos ? "" : l.substr(colon + 2, l.find(' ', colon + 2) - colon - 2);
    }
    if (l.find("CHANGE_TOOL(") != std::string::npos) tool = static_cast<int>(programrun::CanonArg(l, 0));
    if (l.find("FLOOD_ON(") != std::string::npos) flood = true;
    if (l.find("FLOOD_OFF(") != std::string::npos) flood = false;
    if (l.find("PROGRAM_END(") != std::string::npos) {
      EXPECT_FALSE(flood) << "the flood runs on after the program's end";
      ended = true;
    }
    const bool traverse = l.find("STRAIGHT_TRAVERSE(") != std::string::npos;
    const bool line = l.find("STRAIGHT_FEED(") != std::string::npos, arc = l.find("ARC_FEED(") != std::string::npos;
    if (!traverse && !line && !arc) continue;
    const double nx = programrun::CanonArg(l, 0), ny = programrun::CanonArg(l, 1), nz = programrun::CanonArg(l, arc ? 5 : 2);
    if (traverse) {
      if (nz > z + tol) {
        ++rises;
        EXPECT_TRUE(std::fabs(nx - x) < tol && std::fabs(ny - y) < tol)
            << "a traverse moves across while it rises: " << l;
      }
      x = nx, y = ny, z = nz;
      continue;
    }
    EXPECT_TRUE(flood) << "a feed without the coolant: " << l;
    arcs += arc;
    // The feed's points: sixteen steps along the line, or along the arc about its centre.
    const double cx = arc ? programrun::CanonArg(l, 2) : 0, cy = arc ? programrun::CanonArg(l, 3) : 0, turns = arc ? programrun::CanonArg(l, 4) : 0;
    const double a0 = std::atan2(y - cy, x - cx), radius = std::hypot(x - cx, y - cy);
    double sweep = std::atan2(ny - cy, nx - cx) - a0;
    if (turns > 0 && sweep <= 0) sweep += 2 * M_PI;
    if (turns < 0 && sweep >= 0) sweep -= 2 * M_PI;
    auto at = [&](double t) {
      if (!arc) return TPt3d{x + (nx - x) * t, y + (ny - y) * t, z + (nz - z) * t};
      return TPt3d{cx + radius * std::cos(a0 + sweep * t), cy + radius * std::sin(a0 + sweep * t), z + (nz - z) * t};
    };
    const double travel = arc ? radius * std::fabs(sweep) : std::hypot(nx - x, ny - y);
    if (kind == "DRILL" && nz < -tol) {
      size_t h = 0;
      while (h < holes.size() && std::hypot(nx - holes[h].first, ny - holes[h].second) > tol) ++h;
      EXPECT_LT(h, holes.size()) << "a drilling feeds into the stock off the bolt circle: " << l;
      EXPECT_EQ(tool, 3) << "a hole fed without the drill: " << l;
      EXPECT_GE(nz, kHoleDepth - tol) << l;
      if (h < holes.size() && std::fabs(nz - kHoleDepth) < tol) ++drilled[h];
    }
    if (kind == "POCKET") {
      for (int k = 0; k <= 16; ++k) {
        const TPt3d q = at(k / 16.0);
        EXPECT_LE(RoundedBoxDistance(q.x, q.y, kPocketCorners, kPocketCornerRadius), -r + tol)
            << "the pocket leaves its outline at " << q.x << " " << q.y << ": " << l;
        EXPECT_GE(RoundedBoxDistance(q.x, q.y, kIslandCorners, 0), r - tol)
            << "the pocket cuts into its island at " << q.x << " " << q.y << ": " << l;
      }
      EXPECT_GE(nz, kPocketDepth - tol) << l;
      floorFeeds += std::fabs(z - kPocketDepth) < tol && std::fabs(nz - kPocketDepth) < tol;
      if (entering && z - nz > tol) {
        EXPECT_TRUE(arc) << "the pocket's entry comes down by a line: " << l;
        EXPECT_LE(z - nz, kHelixSlope * travel + tol) << "the pocket's entry comes down too steeply: " << l;
        if (arc) helixDescent += z - nz;
      }
      if (nz <= kPocketDepth + tol) entering = false;
    }
    x = nx, y = ny, z = nz;
  }
  EXPECT_TRUE(ended);
  for (size_t h = 0; h < holes.size(); ++h)
    EXPECT_EQ(drilled[h], 2) << "hole " << h << " at " << holes[h].first << " " << holes[h].second;
  // The contours' rounded corners and the pocket's arcs; the pocket's floor cut all over.
  EXPECT_GE(arcs, 8);
  EXPECT_GT(floorFeeds, 10);
  EXPECT_FALSE(entering) << "the pocket never reaches its floor";
  EXPECT_NEAR(helixDescent, kHelixEntryHeight - kPocketDepth, tol);
  // The first rise, the rises to the clearance and the park before each tool change.
  EXPECT_GT(rises, 4);
}

TEST_F(DemoScript, TheDemoPostsTheSamplePartAndTheInterpreterReadsIt) {
  const std::string nc = program_ + "samples/out/demo-mill.ngc";
  const std::string qa = program_ + "samples/out/QA_Log.txt";
  std::remove(nc.c_str());
  const ProgramRun first = RunProgram({"-s", "samples/demo.txt"});
  ASSERT_EQ(first.exitCode, 0) << first.output;
  ASSERT_TRUE(fs::exists(nc)) << first.output;
  const std::string program = ReadText(nc);
  // The QA log: the header, the redo, the counts of the part's one workgroup, and no error: the
  // default lathe tools take their holder from the database the program ships.
  const std::string log = ReadText(qa);
  EXPECT_NE(log.find("Korvanex demo: samples/demo-mill.ekvx"), std::string::npos) << log;
  EXPECT_NE(log.find("--- Redo All Operations"), std::string::npos) << log;
  EXPECT_NE(log.find("  WG: 1 = Points: 34, Lines: 16, Circles: 12, Curves: 0, Sub-Total: 62\n"), std::string::npos)
      << log;
  EXPECT_EQ(ErrorLines(log), std::vector<std::string>{}) << log;

  // The program as a machinist reads it: the holes' operations name the drill; the coolant goes
  // on and off; the first rapid, from wherever the tool stands, rises alone before it moves
  // across.
  const std::vector<std::string> blocks = Lines(program);
  for (const char* comment : {"(OP 4: DRILL T3 DRILL D.25)", "(OP 5: DRILL T3 DRILL D.25)"})
    EXPECT_NE(std::find(blocks.begin(), blocks.end(), comment), blocks.end()) << comment << "\n" << program;
  EXPECT_NE(std::find(blocks.begin(), blocks.end(), "M8"), blocks.end()) << program;
  EXPECT_NE(std::find(blocks.begin(), blocks.end(), "M5 M9"), blocks.end()) << program;
  const auto firstRapid =
      std::find_if(blocks.begin(), blocks.end(), [](const std::string& b) { return b.rfind("G0 ", 0) == 0; });
  ASSERT_NE(firstRapid, blocks.end()) << program;
  EXPECT_EQ(firstRapid->find('X'), std::string::npos) << *firstRapid;
  EXPECT_EQ(firstRapid->find('Y'), std::string::npos) << *firstRapid;
  EXPECT_NE(firstRapid->find('Z'), std::string::npos) << *firstRapid;

  const Reading read = Interpret(nc);
  if (read.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(read.status, 0) << program;
  ExpectTheDemoMachinesAsDrawn(read.lines);

  // A second run writes the same program byte for byte.  // A second run writes the same program byte for byte.
  const ProgramRun second = RunProgram({"-s", "samples/demo.txt"});
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_EQ(ReadText(nc), program);
}

// The redo regenerates for real: a smaller tool on the pocket (operation 2) moves its rings, and
// the contours and the holes come out as before. A redo with nothing the pocket reads (the stock
// clip's clearance of a pocket not cut from stock) makes the same pocket again: the stepover it
// regenerates with is the process's share of the diameter, not the length the last run made of it.
TEST_F(DemoScript, ARedoWithAnotherToolChangesThePocketAloneAndOneWithoutChangesNothing) {
  const std::string plain = DemoCopy("plain", "");
  const std::string stock = DemoCopy("stock", "@CMD REDO_OP 2 STOCK 0.02\n");
  const std::string tool = DemoCopy("tool", "@CMD REDO_OP 2 RADIUS 0.1\n");
  ProgramRun run = RunProgram({"-s", plain});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  run = RunProgram({"-s", stock});
  ASSERT_EQ(run.exitCode, 0) << run.output << ReadText(root_ + "stock.qa.txt");
  run = RunProgram({"-s", tool});
  ASSERT_EQ(run.exitCode, 0) << run.output << ReadText(root_ + "tool.qa.txt");
  Sections a = Split(Lines(ReadText(root_ + "plain.ngc"))), b = Split(Lines(ReadText(root_ + "tool.ngc")));
  const Sections same = Split(Lines(ReadText(root_ + "stock.ngc")));
  ASSERT_GT(a.pocket.size(), 10u);
  EXPECT_EQ(a.pocket, same.pocket);
  EXPECT_NE(a.pocket, b.pocket);
  // Each program names itself after its NC file on its second line; the rest is the same.
  ASSERT_GT(a.rest.size(), 2u);
  ASSERT_GT(b.rest.size(), 2u);
  EXPECT_EQ(a.rest[1], "(PROGRAM PLAIN)");
  EXPECT_EQ(b.rest[1], "(PROGRAM TOOL)");
  a.rest.erase(a.rest.begin() + 1);
  b.rest.erase(b.rest.begin() + 1);
  EXPECT_EQ(a.rest, b.rest);
  const Reading read = Interpret(root_ + "tool.ngc");
  if (read.status == 77) kvtest::CheckLeftOut("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  else EXPECT_EQ(read.status, 0);
}

// The circles of a workgroup in a QA log's count dumps, in the order of the dumps.
std::vector<int> DumpedCircles(const std::string& log) {
  std::vector<int> out;
  const std::regex line("WG: 1 = Points: \\d+, Lines: \\d+, Circles: (\\d+),");
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) out.push_back(std::stoi((*it)[1]));
  return out;
}

// ALL_OPS_TO_GEOM turns every toolpath into part geometry: one circle for each arc move, which
// LinuxCNC's interpreter counts in the program posted afterwards.
TEST_F(DemoScript, EveryToolpathBecomesGeometryWithACircleForEachArcTheInterpreterReads) {
  const std::string geo = DemoCopy("geo", "@CMD ALL_OPS_TO_GEOM\n@CMD DUMP_GEOM_COUNTS\n");
  const ProgramRun run = RunProgram({"-s", geo});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string qa = ReadText(root_ + "geo.qa.txt");
  const std::vector<int> circles = DumpedCircles(qa);
  ASSERT_EQ(circles.size(), 2u) << qa;  // the demo's own dump after the redo, then this one
  EXPECT_EQ(ErrorLines(qa), std::vector<std::string>{}) << qa;
  const Reading read = Interpret(root_ + "geo.ngc");
  if (read.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter cannot run here");
  ASSERT_EQ(read.status, 0);
  const auto arcs = std::count_if(read.lines.begin(), read.lines.end(),
                                  [](const std::string& l) { return l.find("ARC_FEED") != std::string::npos; });
  ASSERT_GT(arcs, 0);
  EXPECT_EQ(circles[1] - circles[0], arcs);
}

// A folder batch over three copies of the sample part: the lines between START_PARTS and
// END_PARTS run once for each, under a header of its own, and the machines the parts brought
// into the user's machine folder are gone again at the end.
TEST_F(DemoScript, ABatchRunsItsLinesOnceForEachPartOfTheFolder) {
  fs::create_directories(root_ + "parts");
  for (const char* n : {"a", "b", "c"})
    fs::copy_file(program_ + "samples/demo-mill.ekvx", root_ + "parts/" + n + ".ekvx");
  std::ofstream(root_ + "parts/notes.txt") << "not a part";
  const std::string script = root_ + "batch.txt";
  std::ofstream(script) << "@CMD ERR_LOG \"" << root_ << "batch.qa.txt\"\n@CMD START_PARTS \"" << root_
                        << "parts\"\n@CMD REDO_ALL_OPS 1\n@CMD DUMP_GEOM_COUNTS\n@CMD END_PARTS\n@CMD EXIT\n";
  const ProgramRun run = RunProgram({"-s", script});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string qa = ReadText(root_ + "batch.qa.txt");
  size_t at = 0;
  for (const char* n : {"a.ekvx", "b.ekvx", "c.ekvx"}) {
    at = qa.find(std::string("\n") + n + "\n", at);
    ASSERT_NE(at, std::string::npos) << n << "\n" << qa;
    const size_t dump = qa.find("WG: 1 = Points: ", at);
    ASSERT_NE(dump, std::string::npos) << qa;
    at = dump;
  }
  EXPECT_EQ(DumpedCircles(qa), (std::vector<int>{12, 12, 12}));
  EXPECT_NE(qa.find("    TOTAL PARTS PROCESSED: 3\n"), std::string::npos) << qa;
  for (const auto& f : fs::recursive_directory_iterator(root_ + "home"))
    EXPECT_NE(f.path().extension(), ".mtk") << f.path();
}

// EXIT with the part still open ends the program as after Quit: the part closes as it is on disk
// (nobody can answer whether to save it) and the run ends normally.
TEST_F(DemoScript, ExitWithThePartStillOpenEndsNormally) {
  const std::string script = root_ + "exit.txt";
  std::ofstream(script) << "OPEN_FILE \"samples/demo-mill.ekvx\"\n@CMD REDO_ALL_OPS 1\n@CMD EXIT\n";
  const auto before = fs::last_write_time(program_ + "samples/demo-mill.ekvx");
  const ProgramRun run = RunProgram({"-s", script});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(fs::last_write_time(program_ + "samples/demo-mill.ekvx"), before);
}

TEST_F(DemoScript, ALineThatCannotRunEndsTheHeadlessProgramWithCode4) {
  const std::string script = DemoCopy("bad", "@CMD REDO_OP 99\n");
  const ProgramRun run = RunProgram({"-s", script});
  EXPECT_EQ(run.exitCode, 4) << run.output;
  // The line of the REDO_OP: the demo's lines before the posting lines come first.
  const std::vector<std::string> lines = Lines(ReadText(script));
  size_t line = 0;
  while (line < lines.size() && lines[line] != "@CMD REDO_OP 99") ++line;
  ASSERT_LT(line, lines.size());
  const std::string where = "stopped at line " + std::to_string(line + 1);
  EXPECT_NE(run.output.find(where), std::string::npos) << run.output;
  const std::string qa = ReadText(root_ + "bad.qa.txt");
  EXPECT_NE(qa.find("Error: line " + std::to_string(line + 1) + ": REDO_OP names operation 99, which does not exist"),
            std::string::npos)
      << qa;
  EXPECT_NE(qa.find(where), std::string::npos) << qa;
  EXPECT_FALSE(fs::exists(root_ + "bad.ngc"));  // nothing after the line ran
}

}  // namespace
