// The utility markers dialog through its outside module, end to end in the built program: the
// demo part opened by a script, a plug-in opens the dialog for the pocket (operation 2) through
// the operation menu's command; the module of the tests, installed as "AuxMarkerDlg.so" in a
// copy of the program folder, sets up the operation's utility tools from inside the entry point
// that shows its dialog and drags out a feed-rate tool (mode 0, 12.5), letting go over the
// middle of element 5 of the toolpath as the geometry window shows it; the program's drop finds
// the element under that point. The part is then posted for LinuxCNC and the NC file read by its
// interpreter: the moves are those of the same run without the module but for element 5's, cut
// in two half way along it where the feed of 12.5 sets in. Without the module the same command
// opens nothing and changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace fs = std::filesystem;

struct MarkersRun {
  std::vector<std::string> answers;
  std::string nc;
  std::string canon;
  int status = -1;  // the interpreter's
};

// One run of the demo with the opener plug-in, the module installed or not.
MarkersRun RunDemo(bool withModule) {
  MarkersRun out;
  const programrun::ScopedRunFolder folder(withModule ? "kv-markers-module" : "kv-markers-none");
  const programrun::PrivateHome& where = folder.where;
  EXPECT_FALSE(where.root.empty());
  if (where.root.empty()) return out;
  fs::path program;
  const std::string error = programrun::MakePlugInProgramCopy(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR,
                                                              {"markers_open.so"}, where.root, &program);
  EXPECT_TRUE(error.empty()) << error;
  if (!error.empty()) return out;
  if (withModule) {
    std::error_code ec;
    fs::copy_file(fs::path(KV_TEST_PLUGIN_DIR) / "AuxMarkerDlg.so", program / "AuxMarkerDlg.so", ec);
    EXPECT_FALSE(ec) << ec.message();
  }
  const std::string answers = where.root + "answers.txt", nc = where.root + "demo.ngc", qa = where.root + "qa.txt";
  const std::string script =
      programrun::DemoPlugInPostScript(qa, "markers_open.so", 2, KV_PROGRAM_DIR "/posts", nc);
  const programrun::ProgramRun run = programrun::PlayScript(program, where, "script.txt", script, answers);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  out.answers = programrun::Lines(programrun::ReadText(answers));
  out.nc = programrun::ReadText(nc);
  EXPECT_FALSE(out.nc.empty()) << programrun::ReadText(qa) << run.output;
  if (!out.nc.empty())
    out.status = programrun::InterpretNc(KV_SCRIPTS_DIR, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl", nc,
                                         &out.canon);
  return out;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The opener's item lines of one moment ("before" or "after"), without their item numbers.
std::vector<std::string> Items(const std::vector<std::string>& answers, const std::string& when) {
  std::vector<std::string> items;
  const std::regex item("opener " + when + " item [0-9]+ (.*)");
  std::smatch m;
  for (const std::string& line : answers)
    if (std::regex_match(line, m, item)) items.push_back(m[1]);
  return items;
}

// The interpreter's moves (the canonical calls that move the tool), and the feed rate set before
// each.
struct CanonMove {
  std::string call;
  double feed;
};
std::vector<CanonMove> Moves(const std::string& canon) {
  std::vector<CanonMove> moves;
  double feed = -1;
  std::istringstream in(canon);
  const std::regex setFeed(R"(SET_FEED_RATE\(([-0-9.]+)\))");
  const std::regex move(R"((STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED)\(.*\))");
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, setFeed)) feed = std::stod(m[1]);
    else if (std::regex_search(line, m, move)) moves.push_back({m[0], feed});
  }
  return moves;
}

// The numbers of a canonical call, in order.
std::vector<double> Numbers(const std::string& call) {
  std::vector<double> out;
  const std::regex number(R"([-+]?[0-9]+(\.[0-9]+)?)");
  const size_t open = call.find('(');
  const std::string args = open == std::string::npos ? "" : call.substr(open);
  for (std::sregex_iterator it(args.begin(), args.end(), number), end; it != end; ++it) out.push_back(std::stod(it->str()));
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST(UtilMarkersModuleProgram, TheModuleDragsAFeedToolOntoThePocketAndThePostCarriesIt) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const MarkersRun with = RunDemo(true);
  const MarkersRun without = RunDemo(false);
  ASSERT_FALSE(with.nc.empty());
  ASSERT_FALSE(without.nc.empty());
  const std::string log = Joined(with.answers);

  // The dialog opened for operation 2 (action 0, shown by the program right after: action 1),
  // its tools set up and the tool dragged out from inside the entry point; the module got the
  // new tool's values back, as the selected one.
  std::smatch m;
  const std::regex create(R"(AuxMarkerDlg create_dlog 3 2 1 \[.*#2.*\])");
  EXPECT_TRUE(std::any_of(with.answers.begin(), with.answers.end(),
                          [&](const std::string& l) { return std::regex_match(l, create); }))
      << log;
  EXPECT_TRUE(Has(with.answers, "AuxMarkerDlg show_dlog 2")) << log;
  EXPECT_TRUE(Has(with.answers, "AuxMarkerDlg init_gui")) << log;
  EXPECT_TRUE(std::any_of(with.answers.begin(), with.answers.end(), [](const std::string& l) {
    return l.rfind("AuxMarkerDlg pointing at element 5 ", 0) == 0;
  })) << log;
  EXPECT_TRUE(Has(with.answers, "AuxMarkerDlg dragged")) << log;
  const std::regex sent(R"(AuxMarkerDlg set_info ([0-9]+) feature 5 kind 0 mode 0 feed 12.5 text \[\])");
  int sentIndex = -1;
  for (const std::string& l : with.answers)
    if (std::regex_match(l, m, sent)) sentIndex = std::stoi(m[1]);
  EXPECT_GE(sentIndex, 0) << log;
  EXPECT_TRUE(Has(with.answers, "opener open 1 for 2")) << log;
  EXPECT_TRUE(Has(with.answers, "opener close 0")) << log;
  EXPECT_TRUE(Has(with.answers, "AuxMarkerDlg clean_up")) << log;

  // The operation's items: those it had, and the new feed item (source 0: its own value) on
  // feature 5, where the module's selected tool stood in the sorted set.
  const std::vector<std::string> before = Items(with.answers, "before"), after = Items(with.answers, "after");
  const std::string added = "answer 0 kind 0 source 0 element 5 value 12.5";
  EXPECT_FALSE(Has(before, added)) << log;
  ASSERT_EQ(after.size(), before.size() + 1) << log;
  std::vector<std::string> rest = after;
  const auto at = std::find(rest.begin(), rest.end(), added);
  ASSERT_NE(at, rest.end()) << log;
  EXPECT_EQ(at - rest.begin(), sentIndex) << log;
  rest.erase(at);
  EXPECT_EQ(rest, before) << log;

  // The interpreter reads both programs; the feed tool adds no motion of its own, and the feed
  // of 12.5 is in force for some of the pocket's cuts (and for none in the run without it).
  if (with.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(with.status, 0) << with.canon;
  ASSERT_EQ(without.status, 0) << without.canon;
  const std::vector<CanonMove> a = Moves(with.canon), b = Moves(without.canon);
  // The feed tool stands in the middle of element 5: the move there is cut in two at the tool's
  // point, the second half at the new feed; every other move is as without the module.
  ASSERT_EQ(a.size(), b.size() + 1) << with.canon;
  size_t k = 0;
  while (k < b.size() && a[k].call == b[k].call) ++k;
  ASSERT_GT(k, 0u);
  ASSERT_LT(k, b.size());
  EXPECT_EQ(a[k + 1].call, b[k].call) << "the second half ends where the element ended";
  for (size_t i = k + 1; i < b.size(); ++i) EXPECT_EQ(a[i + 1].call, b[i].call) << i;
  const std::vector<double> from = Numbers(b[k - 1].call), whole = Numbers(b[k].call), half = Numbers(a[k].call);
  ASSERT_EQ(half.size(), whole.size());
  ASSERT_GE(whole.size(), 3u);
  const bool arc = b[k].call.rfind("ARC_FEED", 0) == 0;
  EXPECT_EQ(a[k].call.substr(0, 8), b[k].call.substr(0, 8));
  // Where along the element the cut lies (0 its start, 1 its end), worked from the NC numbers.
  double along = -1;
  if (arc) {
    // ARC_FEED(end x, end y, centre x, centre y, turn, z, ...): the cut on the same circle.
    const double cx = whole[2], cy = whole[3];
    for (size_t i = 2; i < whole.size(); ++i) EXPECT_NEAR(half[i], whole[i], 1e-9) << i;
    const double r = std::hypot(whole[0] - cx, whole[1] - cy);
    EXPECT_NEAR(std::hypot(half[0] - cx, half[1] - cy), r, 2e-4);
    auto angle = [&](double x, double y) { return std::atan2(y - cy, x - cx); };
    auto sweep = [&](double a0, double a1) {
      double d = whole[4] < 0 ? a0 - a1 : a1 - a0;  // clockwise turns count down
      while (d < 0) d += 2 * M_PI;
      return d;
    };
    const double s0 = angle(from[0], from[1]);
    along = sweep(s0, angle(half[0], half[1])) / sweep(s0, angle(whole[0], whole[1]));
  } else {
    const double dx = whole[0] - from[0], dy = whole[1] - from[1];
    along = ((half[0] - from[0]) * dx + (half[1] - from[1]) * dy) / (dx * dx + dy * dy);
    EXPECT_NEAR(std::fabs((half[0] - from[0]) * dy - (half[1] - from[1]) * dx) / std::hypot(dx, dy), 0, 2e-4);
  }
  EXPECT_NEAR(along, 0.5, 0.1) << a[k].call << " on " << b[k].call;
  EXPECT_EQ(a[k].feed, b[k].feed) << "before the tool the old feed holds";
  EXPECT_EQ(a[k + 1].feed, 12.5);
  int slowed = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i < b.size()) EXPECT_NE(b[i].feed, 12.5) << i;
    if (a[i].feed == 12.5 && a[i].call.rfind("STRAIGHT_TRAVERSE", 0) != 0) ++slowed;
  }
  EXPECT_GT(slowed, 0) << with.canon;
  // In the NC file the F12.5 word stands in the pocket's part of the program.
  bool inPocket = false, pocketWord = false, elsewhere = false;
  for (const std::string& line : programrun::Lines(with.nc)) {
    if (line.rfind("(OP ", 0) == 0) inPocket = line.rfind("(OP 2:", 0) == 0;
    if (std::regex_search(line, std::regex(R"(F12\.50*(\D|$))"))) (inPocket ? pocketWord : elsewhere) = true;
  }
  EXPECT_TRUE(pocketWord) << with.nc;
  EXPECT_FALSE(elsewhere) << with.nc;

  // Without the module the command opens nothing: no dialog, no new item, no other feed.
  EXPECT_TRUE(Has(without.answers, "opener open 0 for -1")) << Joined(without.answers);
  EXPECT_TRUE(Has(without.answers, "opener close -1")) << Joined(without.answers);
  EXPECT_EQ(Items(without.answers, "after"), Items(without.answers, "before")) << Joined(without.answers);
  EXPECT_EQ(Items(without.answers, "before"), before);
  EXPECT_EQ(without.nc.find("F12.5"), std::string::npos);
}

}  // namespace
