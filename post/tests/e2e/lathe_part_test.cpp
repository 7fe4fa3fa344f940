// A stepped shaft on the shipped 2-axis lathe, its operations made by the creation run from
// processes (turn roughing, a finish contour, an outside thread), replayed by the program iterator
// with the lathe's own link calculators and posted headless with the shipped lathe post.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "document/lathe_clearance_settings.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/stored_path.h"
#include "post/output/post_output.h"
#include "post/run/posting_settings.h"
#include "post/tests/e2e/shipped_language.h"
#include "post/tests/run/nc_check_support.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathe/auto_clearances.h"
#include "toolpaths/lathe/lathe_thread.h"
#include "toolpaths/lathe/lathe_timeline.h"
#include "toolpaths/tests/lathe/lathe_ops_test_support.h"
#include "toolpaths/tests/links/shipped_link_replay.h"
#include "platform/tests/support/test_skip.h"

using namespace lathetest;

namespace {

namespace T = OpInfoLatheThread;

// The words of a block: letter and the text after it up to the next blank.
std::vector<std::pair<char, std::string>> WordsOf(const std::string& line) {
  std::vector<std::pair<char, std::string>> words;
  size_t i = 0;
  while (i < line.size()) {
    const size_t end = std::min(line.find(' ', i), line.size());
    if (end > i) words.push_back({line[i], line.substr(i + 1, end - i - 1)});
    i = end + 1;
  }
  return words;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

class LathePartPost : public LatheOpsTest {
 protected:
  void SetUp() override {
    LatheOpsTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(replay_.Install("lathe_2axis.mtk"));
    // The tools stand in their real frames, as the program places them from start-up, and hang
    // below their holders at their real offsets.
    savedPlacement_ = GetToolPlacementHooks();
    InstallToolPlacementFrames();
    InstallToolNodeMountMatrix();
    ClearToolCSCache();
    replay_.UseStockBoxBar();
    InvalidateLatheOpTimeline();
    posttest::StartPostingTest();
    settings_ = std::make_shared<PostingSettings>();
    settings_->PostProcessorFile = PostFileInfo::FromPath(std::string(KV_POSTS_DIR) + "/lathe-2axis.post");
    settings_->OutputFiles[1] = PostFileInfo::FromPath(dir_ + "PART.NC");
  }
  void TearDown() override {
    posttest::EndPostingTest();
    InvalidateLatheOpTimeline();
    replay_.Restore();
    SetToolPlacementHooks(savedPlacement_);
    MachTree::SetToolMountMatrixHook(nullptr);
    ClearToolCSCache();
    LatheOpsTest::TearDown();
  }
  ToolPlacementHooks savedPlacement_;
  // The shaft in an inch part, or drawn in millimetres (every length of the part and its
  // operations 25.4 times): rough turning at a depth of cut of 0.05 leaving 0.02, a finish
  // contour, and an outside thread of lead 0.0625 from z -0.1 to z -0.8 on the shaft's first
  // step, all with one insert (its sizes in its own inches: inscribed circle 0.25, nose 0.03).
  void MakeParts(bool inches) {
    const double k = inches ? 1.0 : 25.4;
    tooltest::SetPart(true, inches);
    auto* insert = SmallInsert(kInsert, 0.03);
    insert->SetTG(1);
    insert->SetTGPos(1);
    // The bar: radius 1 from z -3 to the face at z 0.
    SetWPInitialStock(1, true);
    CBox3d box;
    box.min = {-k, -k, -3 * k};
    box.max = {k, k, 0};
    ASSERT_TRUE(SetWPStockBox(1, 0, box));
    // The shaft: a chamfer at the face, radius 0.35 to z -1, a step up to radius 0.6 to z -3.
    auto at = [k](double z, double r) { return TPt3d{z * k, r * k, 0}; };
    Profile() = {L(at(0, 0.3), at(-0.05, 0.35)), L(at(-0.05, 0.35), at(-1, 0.35)),
                 L(at(-1, 0.35), at(-1, 0.6)), L(at(-1, 0.6), at(-3, 0.6))};
    ProfileSide() = 1;
    // Every operation keeps 20 mm off the part when it approaches and retracts.
    auto clear = [k](trOpInfo& info) {
      info.set(OpInfoCommon::kClearance0, 20.0 / 25.4 * k);
      info.set(OpInfoCommon::kClearance1, 20.0 / 25.4 * k);
    };
    trOpInfo rough = LatheInfo(1);
    clear(rough);
    rough.set(OpInfoCommon::kTolerance, 0.0002 * k);
    rough.set(OpInfoLathe::kRoughMethod, int32_t(0));
    rough.set(OpInfoField<double>{767}, 0.05 * k);  // depth of cut
    rough.set(OpInfoField<double>{451}, 0.02 * k);  // tool allowance
    rough.set(OpInfoField<double>{475}, 1.0 * k);   // rough down from the bar's radius
    // Constant surface speed, 500 feet (152.4 metres) a minute, under a clamp of 3000.
    rough.set(OpInfoLathe::kCSS, uint8_t(1));
    rough.set(OpInfoLathe::kSpeed, inches ? 500.0 : 152.4);
    rough.set(OpInfoLathe::kMaxSpindleSpeed, 3000.0);
    rough.set(OpInfoLathe::kFeed, 0.012 * k);
    rough.set(OpInfoLathe::kEntryFeed, 0.008 * k);  // the approach's feed
    rough.set(OpInfoField<double>{459}, 0.02 * k);  // the allowances the cycle leaves: X 0.02, Z 0.01
    rough.set(OpInfoField<double>{467}, 0.01 * k);
    MakeProcess(1, rough, kInsert);
    trOpInfo contour = LatheInfo(0);
    clear(contour);
    contour.set(OpInfoCommon::kTolerance, 0.0002 * k);
    contour.set(OpInfoLathe::kCSS, uint8_t(0));  // a fixed 1500
    contour.set(OpInfoLathe::kSpeed, 1500.0);
    contour.set(OpInfoLathe::kFeed, 0.006 * k);
    contour.set(OpInfoLathe::kEntryFeed, 0.004 * k);
    MakeProcess(2, contour, kInsert);
    trOpInfo t = LatheInfo(2);
    clear(t);
    t.set(T::kInside, int32_t(0));
    t.set(T::kRetract, 1.2 * k);
    t.set(T::kDepthMode, int32_t(2));
    t.set(T::kMinor, 0.31 * k);
    t.set(T::kMajor, 0.35 * k);
    t.set(T::kDepth, 0.04 * k);
    t.set(T::kDepthOfCut, 0.01 * k);
    t.set(T::kInfeedAngle, 29.0);
    t.set(T::kStart, -0.1 * k);
    t.set(T::kEnd, -0.8 * k);
    t.set(T::kPitch, 0.0625 * k);
    t.set(T::kStarts, int16_t(1));
    t.set(OpInfoLathe::kCSS, uint8_t(0));
    t.set(OpInfoLathe::kThreadSpindleSpeed, 800.0);
    MakeProcess(3, t, kInsert);
    const std::vector<int16_t> result = Run();
    ASSERT_EQ(result, (std::vector<int16_t>{1, 2, 3}));
  }
  std::vector<std::string> Post() {
    qvi_SetSilent(0);
    return posttest::PostHeadless(settings_);
  }

  linktest::ShippedLinkReplay replay_;
  std::shared_ptr<PostingSettings> settings_;
};

// The inch part's program in inches, byte for byte. The cycle blocks carry the operations' own values: the
// clamp 3000; G71's allowances X 0.02 on the diameter (U.04) and Z 0.01 and its depth of cut
// 0.05; G76's minor diameter 2 x 0.31, the thread's end at z -0.8, its height 0.04 and first cut
// 0.01 on the diameter (K.08, D.02), the lead 0.0625, the 60-degree tool and cut method 4 (no
// thread-cut flag).
const std::vector<std::string> kInchProgram = {
    "%",
    "()",
    "G20 G90 G18",
    "T10",
    "G50 S3000",
    "G96 S500 M3",
    "M8",
    "G0 X1.8828 Z.038",
    "G1 X2.06 F.008",
    "G71 U.04 W.01 D.05",
    "G0 X1.8828 Z.0107",
    "M9",
    "M5",
    "G97 S1500 M3",
    "M8",
    "Z-3.1341",
    "G1 X1.508 F.004",
    "Z-1.1178 F.006",
    "X1.26 Z-.97",
    "X1.008",
    "Z-.1854",
    "X.76 Z-.0376",
    "X.6424 Z.0212",
    "G0 X1.8828",
    "M9",
    "M5",
    "G97 S800 M3",
    "M8",
    "Z-.0834",
    "X2.708",
    "X2.46",
    "G76 X.62 Z-.8 K.08 D.02 F.0625 A60 P4",
    "X1.8828 Z-.8",
    "M9",
    "M5",
    "M30",
    "%",
};

// The inch part posted in millimetres: every length times 25.4 in the metric formats (three
// decimals), the surface speed of 500 feet a minute as 152 metres, the spindle speeds and codes
// as they were.
const std::vector<std::string> kMetricProgram = {
    "%",
    "()",
    "G21 G90 G18",
    "T10",
    "G50 S3000",
    "G96 S152 M3",
    "M8",
    "G0 X47.824 Z.965",
    "G1 X52.324 F.203",
    "G71 U1.016 W.254 D1.27",
    "G0 X47.824 Z.272",
    "M9",
    "M5",
    "G97 S1500 M3",
    "M8",
    "Z-79.607",
    "G1 X38.304 F.102",
    "Z-28.392 F.152",
    "X32.004 Z-24.638",
    "X25.604",
    "Z-4.708",
    "X19.304 Z-.954",
    "X16.318 Z.539",
    "G0 X47.824",
    "M9",
    "M5",
    "G97 S800 M3",
    "M8",
    "Z-2.118",
    "X68.784",
    "X62.484",
    "G76 X15.748 Z-20.32 K2.032 D.508 F1.588 A60 P4",
    "X47.824 Z-20.32",
    "M9",
    "M5",
    "M30",
    "%",
};

// The shaft drawn in millimetres, posted in millimetres: the blocks of the inch part in metric
// formats, the links among them. Only the roughing's start stands apart: it clears the face by
// the finish clearance of the part's units, 0.2 mm here and 0.008 inch (0.2032 mm) there.
const std::vector<std::string> kMetricPartProgram = {
    "%",
    "()",
    "G21 G90 G18",
    "T10",
    "G50 S3000",
    "G96 S152 M3",
    "M8",
    "G0 X47.824 Z.962",
    "G1 X52.324 F.203",
    "G71 U1.016 W.254 D1.27",
    "G0 X47.824 Z.272",
    "M9",
    "M5",
    "G97 S1500 M3",
    "M8",
    "Z-79.607",
    "G1 X38.304 F.102",
    "Z-28.392 F.152",
    "X32.004 Z-24.638",
    "X25.604",
    "Z-4.708",
    "X19.304 Z-.954",
    "X16.318 Z.539",
    "G0 X47.824",
    "M9",
    "M5",
    "G97 S800 M3",
    "M8",
    "Z-2.118",
    "X68.784",
    "X62.484",
    "G76 X15.748 Z-20.32 K2.032 D.508 F1.588 A60 P4",
    "X47.824 Z-20.32",
    "M9",
    "M5",
    "M30",
    "%",
};

// The same metric part posted in inches: the surface speed of 152.4 metres a minute is 500 feet.
const std::vector<std::string> kMetricPartInInches = {
    "%",
    "()",
    "G20 G90 G18",
    "T10",
    "G50 S3000",
    "G96 S500 M3",
    "M8",
    "G0 X1.8828 Z.0379",
    "G1 X2.06 F.008",
    "G71 U.04 W.01 D.05",
    "G0 X1.8828 Z.0107",
    "M9",
    "M5",
    "G97 S1500 M3",
    "M8",
    "Z-3.1341",
    "G1 X1.508 F.004",
    "Z-1.1178 F.006",
    "X1.26 Z-.97",
    "X1.008",
    "Z-.1854",
    "X.76 Z-.0376",
    "X.6424 Z.0212",
    "G0 X1.8828",
    "M9",
    "M5",
    "G97 S800 M3",
    "M8",
    "Z-.0834",
    "X2.708",
    "X2.46",
    "G76 X.62 Z-.8 K.08 D.02 F.0625 A60 P4",
    "X1.8828 Z-.8",
    "M9",
    "M5",
    "M30",
    "%",
};

// The finish contour's feed moves are its stored toolpath's: X twice the distance from the
// spindle axis (y of the part's turning frame), Z along it (x), in output units (scale).
void ExpectFinishMovesOnTheToolpath(const std::vector<CFeature>& toolpath, const std::vector<std::string>& lines,
                                    const std::string& firstFeed, double x, double z, double scale, double tol) {
  std::vector<std::pair<double, double>> path;
  for (const CFeature& f : toolpath)
    if (f.type == kFeatLine) path.push_back({2 * f.end().y * scale, f.end().x * scale});
  const auto first = std::find(lines.begin(), lines.end(), firstFeed);
  ASSERT_NE(first, lines.end()) << firstFeed;
  size_t k = 0;
  for (auto it = first; it != lines.end() && it->rfind("G0", 0) != 0; ++it, ++k) {
    for (const auto& [letter, value] : WordsOf(*it)) {
      if (letter == 'X') x = std::stod(value);
      if (letter == 'Z') z = std::stod(value);
    }
    ASSERT_LT(k, path.size()) << *it;
    EXPECT_NEAR(x, path[k].first, tol) << *it;
    EXPECT_NEAR(z, path[k].second, tol) << *it;
  }
  EXPECT_EQ(k, path.size());
}

// Block by block: the same words, every length 25.4 times the inch value within the two
// roundings, the surface speed in metres (0.3048 a foot), the rest as it was but the units code.
void ExpectSameBlocksInMillimetres(const std::vector<std::string>& inch, const std::vector<std::string>& mm) {
  ASSERT_EQ(mm.size(), inch.size());
  for (size_t k = 0; k < mm.size(); ++k) {
    SCOPED_TRACE(inch[k] + " | " + mm[k]);
    const auto in = WordsOf(inch[k]), m = WordsOf(mm[k]);
    ASSERT_EQ(in.size(), m.size());
    const bool css = !in.empty() && in[0].first == 'G' && in[0].second == "96";
    for (size_t w = 0; w < in.size(); ++w) {
      ASSERT_EQ(in[w].first, m[w].first);
      const char letter = in[w].first;
      if (std::string("XZUWDKF").find(letter) != std::string::npos) {
        EXPECT_NEAR(std::stod(m[w].second), 25.4 * std::stod(in[w].second), 0.0025);
      } else if (letter == 'S' && css) {
        EXPECT_NEAR(std::stoi(m[w].second), std::stoi(in[w].second) * 0.3048, 1.0);
      } else if (letter == 'G' && in[w].second == "20") {
        EXPECT_EQ(m[w].second, "21");
      } else {
        EXPECT_EQ(m[w].second, in[w].second);
      }
    }
  }
}

// An inch part and its metric twin, posted in the same units: the same blocks, the same words,
// every length within the two roundings (rounding, one unit of the last decimal). The blocks up to
// the roughing cycle also carry the difference of the two parts' finish clearances (0.008 inch
// against 0.2 mm, the diameter X twice it): clearance, in the output units.
void ExpectTwinBlocks(const std::vector<std::string>& a, const std::vector<std::string>& b, double rounding,
                      double clearance) {
  ASSERT_EQ(a.size(), b.size());
  bool approach = true;
  for (size_t k = 0; k < a.size(); ++k) {
    SCOPED_TRACE(a[k] + " | " + b[k]);
    const auto wa = WordsOf(a[k]), wb = WordsOf(b[k]);
    ASSERT_EQ(wa.size(), wb.size());
    if (a[k].rfind("G71", 0) == 0) approach = false;
    for (size_t w = 0; w < wa.size(); ++w) {
      ASSERT_EQ(wa[w].first, wb[w].first);
      const char letter = wa[w].first;
      if (std::string("XZUWDKF").find(letter) != std::string::npos) {
        const double tol = rounding + (approach ? (letter == 'X' ? 2 : 1) * clearance : 0.0);
        EXPECT_NEAR(std::stod(wa[w].second), std::stod(wb[w].second), tol) << letter;
      } else {
        EXPECT_EQ(wa[w].second, wb[w].second);
      }
    }
  }
}

// A metric part, posted in millimetres: its own program byte for byte and its finish moves on
// its toolpath.
TEST_F(LathePartPost, AMetricShaftPostsItsCyclesAndFinishMoves) {
  ASSERT_NO_FATAL_FAILURE(MakeParts(false));
  settings_->OutputInMetric = true;
  const std::vector<std::string> lines = Post();
  for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) ADD_FAILURE() << r.text;
  EXPECT_EQ(lines, kMetricPartProgram) << Joined(lines);
  ExpectFinishMovesOnTheToolpath(OpPath(2, 0), lines, "Z-28.392 F.152", 38.304, -79.607, 1.0, 1e-3);
}

// The insert hangs in the machine tree one nose radius (0.03 in, 0.762 mm in the metric part)
// from its holder, its preset and insert reference being zero: the turret stands at the holder
// while the posted moves above stay on the toolpath.
TEST_F(LathePartPost, TheInsertHangsOneNoseRadiusFromItsHolder) {
  ASSERT_NO_FATAL_FAILURE(MakeParts(false));
  const trMatrix mount = MachTree::ToolMountMatrix(kInsert);
  EXPECT_NEAR(std::hypot(mount.m[0][3], mount.m[1][3], mount.m[2][3]), 0.762, 1e-9);
  // Without the mount the tool would sit on its holder.
  MachTree::SetToolMountMatrixHook(nullptr);
  const trMatrix bare = MachTree::ToolMountMatrix(kInsert);
  EXPECT_NEAR(std::hypot(bare.m[0][3], bare.m[1][3], bare.m[2][3]), 0, 1e-12);
}

// The same metric part posted in inches: the same blocks in inch formats.
TEST_F(LathePartPost, TheMetricShaftPostedInInchesWritesTheSameBlocksInInchFormats) {
  ASSERT_NO_FATAL_FAILURE(MakeParts(false));
  settings_->OutputInMetric = false;
  const std::vector<std::string> inch = Post();
  for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) ADD_FAILURE() << r.text;
  EXPECT_EQ(inch, kMetricPartInInches) << Joined(inch);
  ExpectFinishMovesOnTheToolpath(OpPath(2, 0), inch, "Z-1.1178 F.006", 1.508, -3.1341, 1 / 25.4, 1e-4);
  ExpectSameBlocksInMillimetres(inch, kMetricPartProgram);
}

// The shaft drawn in inches: the inch program byte for byte, and in millimetres the same blocks.
TEST_F(LathePartPost, AnInchShaftPostsInInchesAndInMillimetres) {
  ASSERT_NO_FATAL_FAILURE(MakeParts(true));
  const std::vector<std::string> lines = Post();
  for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) ADD_FAILURE() << r.text;
  EXPECT_EQ(lines, kInchProgram) << Joined(lines);
  ExpectFinishMovesOnTheToolpath(OpPath(2, 0), lines, "Z-1.1178 F.006", 1.508, -3.1341, 1.0, 1e-4);
  TearDown();
  SetUp();
  ASSERT_NO_FATAL_FAILURE(MakeParts(true));
  settings_->OutputInMetric = true;
  const std::vector<std::string> mm = Post();
  for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) ADD_FAILURE() << r.text;
  EXPECT_EQ(mm, kMetricProgram) << Joined(mm);
  ExpectSameBlocksInMillimetres(lines, mm);
  // Its metric twin gives the same program, links and all, in either output units.
  ExpectTwinBlocks(mm, kMetricPartProgram, 0.001, 0.008 * 25.4 - 0.2);
  ExpectTwinBlocks(lines, kMetricPartInInches, 0.0001, 0.008 - 0.2 / 25.4);
}

}  // namespace


namespace {

// The first number of an interpreter call whose arguments are blank-separated ("SET_SPINDLE_MODE(0
// 3000.0000)"): the words after the spindle number.
std::vector<double> BlankArguments(const std::string& line, const std::string& call) {
  std::vector<double> out;
  const size_t at = line.find(call + "(");
  if (at == std::string::npos) return out;
  std::string inside = line.substr(at + call.size() + 1);
  for (char& c : inside)
    if (c == ',' || c == ')') c = ' ';
  std::istringstream in(inside);
  for (double v; in >> v;) out.push_back(v);
  return out;
}

// Where the interpreter moves the tool, from its own moves (in diameter mode X is the radius): no
// traverse moves out in X while it runs along Z; the retract from the diameter comes first,
// alone. The first traverse comes from where the interpreter starts, a place of its own, and is
// not judged. The number of traverses out in X.
int ExpectRetractsLeaveTheDiameterFirst(const nccheck::Interpreted& run, double tol) {
  std::array<double, 2> at = {0, 0};  // X and Z
  bool placed = false;
  int outward = 0;
  for (const std::string& l : run.lines) {
    const bool traverse = l.find("STRAIGHT_TRAVERSE(") != l.npos, feed = l.find("STRAIGHT_FEED(") != l.npos;
    const bool arc = l.find("ARC_FEED(") != l.npos;
    if (!traverse && !feed && !arc) continue;
    const std::vector<double> a = nccheck::CallArguments(l, traverse ? "STRAIGHT_TRAVERSE" : feed ? "STRAIGHT_FEED" : "ARC_FEED");
    if (a.size() < 3) {
      ADD_FAILURE() << l;
      continue;
    }
    // ARC_FEED in the XZ plane: its first end word is Z, its second X.
    const std::array<double, 2> to = arc ? std::array<double, 2>{a[1], a[0]} : std::array<double, 2>{a[0], a[2]};
    if (traverse && placed && to[0] > at[0] + tol) {
      ++outward;
      EXPECT_NEAR(to[1], at[1], tol) << "a traverse leaves the diameter while it runs along Z: " << l;
    }
    placed = true;
    at = to;
  }
  return outward;
}

// The shaft's finished radius at z (inches), from its drawing: the chamfer from (0, 0.3) to
// (-0.05, 0.35), radius 0.35 to z -1, radius 0.6 beyond.
double ShaftRadius(double z) {
  if (z > -0.05) return 0.3 - z;
  if (z > -1.0) return 0.35;
  return 0.6;
}

// The shaft posted with the LinuxCNC lathe post and read by LinuxCNC's interpreter, in the units
// of each case: the inch part and its metric twin, each in inches and in millimetres.
// Every operation has flood coolant. What the interpreter reads: the XZ plane in diameter mode
// and feed per revolution before any move; one tool change (tool 10 with its offset 1: T1001)
// whose offsets from the tool table are taken before any move; per operation one comment, its
// spindle (constant surface speed 500 feet or 152 metres a minute under the clamp 3000, the
// metric twin's 152.4 metres as 500 feet, then the fixed 1500 and 800) and its feeds (per revolution, as the operations give them); the roughing
// never inside the finished shaft, the finishing on its toolpath, and the thread cut with its
// lead to its minor radius 0.31 at z -0.8; the flood on once and off at the end.
TEST_F(LathePartPost, TheLinuxCncLathePostIsReadInLatheModeByTheInterpreter) {
  struct Case {
    bool inchPart, metricOutput;
  };
  for (const Case c : {Case{true, false}, Case{true, true}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(std::string(c.inchPart ? "inch part" : "metric part") + (c.metricOutput ? " in millimetres" : " in inches"));
    TearDown();
    SetUp();
    posttest::ShippedLanguage language;
    ASSERT_NO_FATAL_FAILURE(MakeParts(c.inchPart));
    for (int16_t op = 1; op <= 3; ++op) {
      trOpInfo info;
      ASSERT_TRUE(GetOpInfo(&info, op));
      info.set(OpInfoCommon::kCoolant, int32_t(1));
      SetOpInfo(op, info);
    }
    settings_->PostProcessorFile = PostFileInfo::FromPath(std::string(KV_POSTS_DIR) + "/linuxcnc-lathe.post");
    settings_->OutputInMetric = c.metricOutput;
    const std::vector<std::string> lines = Post();
    for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) ADD_FAILURE() << r.text;
    ASSERT_GT(lines.size(), 8u);
    const double u = c.metricOutput ? 25.4 : 1.0;  // inches to output units
    EXPECT_EQ(lines[0], "%");
    EXPECT_EQ(lines[1], "(PROGRAM PART)");
    EXPECT_EQ(lines[3], std::string("G18 ") + (c.metricOutput ? "G21" : "G20") + " G7 G40 G80 G90 G95") << Joined(lines);
    // The insert's kind and its nose radius, 0.03 inch, in the output units.
    const std::string tool = std::string(" T10 DIAMOND80 R") + (c.metricOutput ? ".762" : ".03") + ")";
    const std::vector<std::string> comments = {"(OP 1: ROUGH" + tool, "(OP 2: CONTOUR" + tool, "(OP 3: THREAD" + tool};
    std::vector<std::string> written;
    for (const std::string& l : lines)
      if (l.rfind("(OP ", 0) == 0) written.push_back(l);
    EXPECT_EQ(written, comments) << Joined(lines);
    const auto change = std::find(lines.begin(), lines.end(), "T1001 M6");
    ASSERT_NE(change, lines.end()) << Joined(lines);
    ASSERT_NE(change + 1, lines.end());
    EXPECT_EQ(*(change + 1), "G43");

    const std::string table = dir_ + "lathe.tbl";
    std::ofstream(table) << "T1001 P1 X0.1 Z0.2 D0.06 Q3\n";
    const nccheck::Interpreted run = nccheck::RunRs274(dir_ + "PART.NC", table);
    if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
    ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);

    const double tol = c.metricOutput ? 2e-3 : 2e-4;
    bool xz = false, diameter = false, perRev = false, offsetTaken = false, flood = false, synced = false;
    int op = 0, changes = 0, floodOns = 0;
    std::map<int, std::vector<double>> spindleOfOp;  // mode limit, speed
    std::map<int, std::vector<double>> feedsOfOp;    // the feed rates set, in order
    std::vector<std::pair<double, double>> finishEnds;
    std::vector<std::pair<int, std::array<double, 4>>> arcs;  // operation; end X, Z, centre X, Z
    std::vector<std::pair<double, double>> threadEnds;
    double pitch = 0;
    for (const std::string& l : run.lines) {
      if (l.find("SELECT_PLANE(CANON_PLANE_XZ)") != l.npos) xz = true;
      if (l.find("Lathe diameter mode changed to diameter") != l.npos) diameter = true;
      if (l.find("SET_FEED_MODE(") != l.npos) perRev = BlankArguments(l, "SET_FEED_MODE").at(1) == 1;
      if (l.find("COMMENT(\"OP ") != l.npos) ++op;
      if (l.find("CHANGE_TOOL(") != l.npos) ++changes;
      if (l.find("USE_TOOL_LENGTH_OFFSET(") != l.npos && changes == 1) {
        const std::vector<double> o = BlankArguments(l, "USE_TOOL_LENGTH_OFFSET");
        ASSERT_GE(o.size(), 3u) << l;
        EXPECT_NEAR(o[0], 0.1 * u, 1e-4) << l;
        EXPECT_NEAR(o[2], 0.2 * u, 1e-4) << l;
        offsetTaken = true;
      }
      // The first mode and speed of each operation (a threading cycle sets the mode again).
      if (l.find("SET_SPINDLE_MODE(") != l.npos && spindleOfOp[op].empty())
        spindleOfOp[op] = {BlankArguments(l, "SET_SPINDLE_MODE").at(1)};
      if (l.find("SET_SPINDLE_SPEED(") != l.npos && spindleOfOp[op].size() == 1)
        spindleOfOp[op].push_back(BlankArguments(l, "SET_SPINDLE_SPEED").at(1));
      if (l.find("SET_FEED_RATE(") != l.npos) {
        const std::vector<double> f = nccheck::CallArguments(l, "SET_FEED_RATE");
        ASSERT_FALSE(f.empty()) << l;
        if (f[0] != 0) feedsOfOp[op].push_back(f[0]);
      }
      if (l.find("FLOOD_ON(") != l.npos) flood = true, ++floodOns;
      if (l.find("FLOOD_OFF(") != l.npos) flood = false;
      if (l.find("START_SPEED_FEED_SYNC(") != l.npos) synced = true, pitch = BlankArguments(l, "START_SPEED_FEED_SYNC").at(0);
      if (l.find("STOP_SPEED_FEED_SYNCH(") != l.npos) synced = false;
      if (l.find("PROGRAM_END(") != l.npos) EXPECT_FALSE(flood);
      const bool feed = l.find("STRAIGHT_FEED(") != l.npos, arc = l.find("ARC_FEED(") != l.npos;
      if (l.find("STRAIGHT_TRAVERSE(") != l.npos || feed || arc) {
        EXPECT_TRUE(xz && diameter && perRev && offsetTaken) << "a move before the lathe modes and the tool's offsets: " << l;
      }
      if (!feed && !arc) continue;
      EXPECT_TRUE(flood) << l;
      EXPECT_EQ(changes, 1) << l;
      // The canonical X of a lathe in diameter mode is the radius.
      const std::vector<double> a = arc ? nccheck::CallArguments(l, "ARC_FEED") : nccheck::CallArguments(l, "STRAIGHT_FEED");
      ASSERT_GE(a.size(), 3u) << l;
      // ARC_FEED in the XZ plane: its first end word is Z, its second X.
      const double x = arc ? a[1] : a[0], z = arc ? a[0] : a[2];
      if (op == 1 && z <= 0 && z >= -3 * u)
        EXPECT_GE(x, ShaftRadius(z / u) * u - tol) << "the roughing cuts into the shaft: " << l;
      if (op == 2) finishEnds.push_back({x, z});
      // ARC_FEED's centre: its third argument Z, its fourth X (a radius).
      if (arc && a.size() >= 4) arcs.push_back({op, {x, z, a[3], a[2]}});
      if (op == 3 && synced) threadEnds.push_back({x, z});
    }
    EXPECT_EQ(changes, 1);
    // The roughing's passes and the retracts after each operation leave their diameters first.
    EXPECT_GE(ExpectRetractsLeaveTheDiameterFirst(run, tol), 3) << Joined(run.lines);
    EXPECT_EQ(floodOns, 1) << Joined(run.lines);
    // The feeds per revolution as the operations give them, each where its moves start: the
    // roughing's approach 0.008 and its passes 0.012, the finishing's approach 0.004 and its
    // contour 0.006 (inches a revolution, in the output units).
    const std::map<int, std::vector<double>> feeds = {{1, {0.008, 0.012, 0.008}}, {2, {0.004, 0.006}}};
    for (const auto& [feedOp, want] : feeds) {
      ASSERT_EQ(feedsOfOp[feedOp].size(), want.size()) << "op " << feedOp << Joined(run.lines);
      for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(feedsOfOp[feedOp][k], want[k] * u, tol) << "op " << feedOp;
    }
    // The spindle of each operation: mode limit (0: a fixed speed) and speed.
    const double surface = c.metricOutput ? 152 : 500;
    EXPECT_EQ(spindleOfOp[1], (std::vector<double>{3000, surface})) << Joined(run.lines);
    EXPECT_EQ(spindleOfOp[2], (std::vector<double>{0, 1500})) << Joined(run.lines);
    EXPECT_EQ(spindleOfOp[3], (std::vector<double>{0, 800})) << Joined(run.lines);
    // The finish feeds end on the contour's toolpath: X the distance from the spindle axis (y of
    // the part's turning frame), Z along it (x), in the output units.
    const double toOutput = c.inchPart ? (c.metricOutput ? 25.4 : 1.0) : (c.metricOutput ? 1.0 : 1.0 / 25.4);
    ASSERT_FALSE(finishEnds.empty());
    for (const auto& [x, z] : finishEnds) {
      bool on = false;
      for (const CFeature& f : OpPath(2, 0))
        on = on || (std::fabs(f.end().y * toOutput - x) < tol && std::fabs(f.end().x * toOutput - z) < tol) ||
             (std::fabs(f.start().y * toOutput - x) < tol && std::fabs(f.start().x * toOutput - z) < tol);
      EXPECT_TRUE(on) << "a finish feed off its toolpath: X " << x << " Z " << z;
    }
    // Every arc the interpreter reads ends on an arc of its operation's toolpath and turns about
    // that arc's own centre (X the distance from the spindle axis, y of the turning frame; Z
    // along it, x): the roughing's nose arcs of radius 0.05 round the shaft's steps.
    EXPECT_GE(arcs.size(), 3u) << Joined(lines);
    for (const auto& [arcOp, v] : arcs) {
      bool found = false;
      for (const CFeature& f : OpPath(int16_t(arcOp), 0)) {
        if (f.type != kFeatCircle) continue;
        if (std::fabs(f.end().y * toOutput - v[0]) > tol || std::fabs(f.end().x * toOutput - v[1]) > tol) continue;
        const auto& circle = f.u.std_feat.feat_type.acircle;
        EXPECT_NEAR(v[2], circle.centre[1] * toOutput, tol) << "op " << arcOp << " X " << v[0] << " Z " << v[1];
        EXPECT_NEAR(v[3], circle.centre[0] * toOutput, tol) << "op " << arcOp << " X " << v[0] << " Z " << v[1];
        found = true;
        break;
      }
      EXPECT_TRUE(found) << "an arc off its toolpath: X " << v[0] << " Z " << v[1];
    }
    // The thread: cut with its lead, its last pass to the minor radius at its end.
    EXPECT_NEAR(pitch, 0.0625 * u, 1e-4);
    ASSERT_FALSE(threadEnds.empty()) << Joined(run.lines);
    EXPECT_NEAR(threadEnds.back().first, 0.31 * u, tol);
    EXPECT_NEAR(threadEnds.back().second, -0.8 * u, tol);
    for (const auto& [x, z] : threadEnds) EXPECT_GE(x, 0.31 * u - tol) << "a thread pass below the minor radius";
  }
}

// A rapid out of the finished contour that moves out in X and along Z at once: both lathe posts
// write the move out of the diameter alone, then the move along Z, and LinuxCNC's interpreter in
// lathe mode runs no traverse out in X along Z.
TEST_F(LathePartPost, ARapidOutOfTheCutLeavesTheDiameterBeforeItRunsAlongZ) {
  posttest::ShippedLanguage language;
  ASSERT_NO_FATAL_FAILURE(MakeParts(true));
  const std::vector<CFeature> finish = OpPath(2, 0);
  ASSERT_FALSE(finish.empty());
  CFeature out;
  out.set_type(kFeatRapid);
  out.init_attributes();
  out.set_start(finish.back().end());
  out.set_end({0.2, 0.5, 0});  // z 0.2 in front of the face, radius 0.5
  {
    CPath path;
    ASSERT_TRUE(path.open(0, GetOpDataIndex(2)));
    path.append(out);
    ASSERT_TRUE(path.close());
  }
  for (const char* post : {"lathe-2axis.post", "linuxcnc-lathe.post"}) {
    SCOPED_TRACE(post);
    settings_->PostProcessorFile = PostFileInfo::FromPath(std::string(KV_POSTS_DIR) + "/" + post);
    const std::vector<std::string> lines = Post();
    for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) ADD_FAILURE() << r.text;
    const auto at = std::find(lines.begin(), lines.end(), "G0 X1.");
    ASSERT_NE(at, lines.end()) << Joined(lines);
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(*(at + 1), "Z.2") << Joined(lines);
    if (std::string(post) != "linuxcnc-lathe.post") continue;
    const std::string table = dir_ + "lathe.tbl";
    std::ofstream(table) << "T1001 P1 X0.1 Z0.2 D0.06 Q3\n";
    const nccheck::Interpreted run = nccheck::RunRs274(dir_ + "PART.NC", table);
    if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
    ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
    EXPECT_GE(ExpectRetractsLeaveTheDiameterFirst(run, 2e-4), 3) << Joined(run.lines);
  }
}

// The shaft posted with the LinuxCNC lathe post with the part's automatic clearances off and the
// operations' approach and retract levels cleared, so that nothing gives a clearance of its own
// (the work piece's part offset is unset too), read by LinuxCNC's interpreter in lathe mode.
// Where the tool goes at rapid, by the interpreter's canonical moves (X the radius), each rapid
// sampled along its length: none of the roughing's approach passes through the bar (radius 1
// from z -3 to the face at z 0), none of any operation through the finished shaft (in the
// threading, the thread's minor radius where its passes cut), and none ends within 0.1 inch of
// the spindle axis, where nothing of the shaft is cut. The program's first rapid comes from where
// the tool stands, which the program does not know: it is judged by its end only.
TEST_F(LathePartPost, WithAutomaticClearancesOffNoRapidMeetsTheStockOrNearsTheAxis) {
  for (const bool inchPart : {true, false}) {
    SCOPED_TRACE(inchPart ? "inch part" : "metric part");
    TearDown();
    SetUp();
    posttest::ShippedLanguage language;
    ASSERT_NO_FATAL_FAILURE(MakeParts(inchPart));
    // The clearances as the program keeps them (the shell installs their calculation at start).
    InstallAutoClearances();
    for (int16_t op = 1; op <= 3; ++op) {
      trOpInfo info;
      ASSERT_TRUE(GetOpInfo(&info, op));
      for (auto f : {OpInfoCommon::kClearance0, OpInfoCommon::kClearance1}) info.set(f, 0.0);
      SetOpInfo(op, info);
      ASSERT_FALSE(OpUsesAutoClearance(op)) << op;
    }
    ASSERT_FALSE(GetLatheClearanceSettings().autoClearance);
    TriggerClearanceRecalc(1);
    settings_->PostProcessorFile = PostFileInfo::FromPath(std::string(KV_POSTS_DIR) + "/linuxcnc-lathe.post");
    settings_->OutputInMetric = false;
    const std::vector<std::string> lines = Post();
    for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) ADD_FAILURE() << r.text;
    const std::string table = dir_ + "lathe.tbl";
    std::ofstream(table) << "T1001 P1 X0.1 Z0.2 D0.06 Q3\n";
    const nccheck::Interpreted run = nccheck::RunRs274(dir_ + "PART.NC", table);
    ASSERT_NE(run.status, 77) << "LinuxCNC's interpreter rs274 is not installed and could not be fetched";
    ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);

    // Inside by more than the rounding of the words: the bar, and the finished shaft. The
    // thread's passes take the shaft down to the minor radius 0.31 from its end at z -0.8 to
    // the chamfer, so the threading cycle's own rapids there go where the thread is cut.
    const double tol = 2e-4;
    auto inBar = [&](double x, double z) { return x < 1 - tol && z < -tol && z > -3 + tol; };
    auto partRadius = [](int op, double z) { return op == 3 && z >= -0.8 && z <= -0.05 ? 0.31 : ShaftRadius(z); };
    auto inShaft = [&](int op, double x, double z) { return z < -tol && z > -3 + tol && x < partRadius(op, z) - tol; };
    int op = 0, rapids = 0;
    bool known = false, fed = false;
    double x = 0, z = 0;
    for (const std::string& l : run.lines) {
      if (l.find("COMMENT(\"OP ") != l.npos) ++op;
      const bool rapid = l.find("STRAIGHT_TRAVERSE(") != l.npos, feed = l.find("STRAIGHT_FEED(") != l.npos,
                 arc = l.find("ARC_FEED(") != l.npos;
      if (!rapid && !feed && !arc) continue;
      const std::vector<double> a =
          nccheck::CallArguments(l, rapid ? "STRAIGHT_TRAVERSE" : feed ? "STRAIGHT_FEED" : "ARC_FEED");
      ASSERT_GE(a.size(), 3u) << l;
      // ARC_FEED in the XZ plane: its first end word is Z, its second X.
      const double nx = arc ? a[1] : a[0], nz = arc ? a[0] : a[2];
      if (rapid) {
        ++rapids;
        bool bar = false, shaft = false;
        for (int k = known ? 0 : 200; k <= 200; ++k) {
          const double t = k / 200.0, px = x + t * (nx - x), pz = z + t * (nz - z);
          bar = bar || (op == 1 && !fed && inBar(px, pz));
          shaft = shaft || inShaft(op, px, pz);
        }
        EXPECT_FALSE(bar) << "the roughing's approach through the bar: " << l << Joined(lines);
        EXPECT_FALSE(shaft) << "a rapid through the shaft: " << l << Joined(lines);
        EXPECT_GE(nx, 0.1) << "a rapid to the spindle axis: " << l << Joined(lines);
      } else if (op == 1) {
        fed = true;
      }
      x = nx, z = nz, known = true;
    }
    EXPECT_GE(rapids, 4) << Joined(run.lines);
    EXPECT_EQ(op, 3);
  }
}

// The LinuxCNC lathe program of the inch shaft, byte for byte: its frame into the roughing and
// the finishing and threading operations to the end (the roughing's passes the interpreter test
// above judges). Each operation's comment with the insert's kind and nose radius; the one tool change T1001 M6 (tool 10, offset 1) and
// G43; G96 with the clamp D3000 and 500 feet a minute; the finish contour at the fixed 1500 with its
// feeds per revolution; the thread at 800 as one G76 from its drive line X2.46: lead .0625, to
// z -.8, the crest 2 x (0.35 - 1.23) from there (I-1.76), the first cut 0.01 and the depth 0.04
// on the diameter (J.02, K.08); G80 then ends the cycle before the retract.
TEST_F(LathePartPost, TheLinuxCncLatheProgramOfTheInchShaftByteForByte) {
  posttest::ShippedLanguage language;
  ASSERT_NO_FATAL_FAILURE(MakeParts(true));
  settings_->PostProcessorFile = PostFileInfo::FromPath(std::string(KV_POSTS_DIR) + "/linuxcnc-lathe.post");
  const std::vector<std::string> lines = Post();
  for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) ADD_FAILURE() << r.text;
  const std::vector<std::string> head = {
      "%", "(PROGRAM PART)", "(PART )", "G18 G20 G7 G40 G80 G90 G95", "(OP 1: ROUGH T10 DIAMOND80 R.03)", "T1001 M6", "G43",
      "G96 D3000 S500 M3", "G0 X1.8828 Z.038", "G1 X2.06 F.008",
  };
  const std::vector<std::string> tail = {
      "(OP 2: CONTOUR T10 DIAMOND80 R.03)", "G97 S1500 M3", "Z-3.1341", "G1 X1.508 F.004", "Z-1.1178 F.006", "X1.26 Z-.97",
      "X1.008", "Z-.1854", "X.76 Z-.0376", "X.6424 Z.0212", "G0 X1.8828", "(OP 3: THREAD T10 DIAMOND80 R.03)", "G97 S800 M3",
      "Z-.0834", "X2.708", "X2.46", "G76 P.0625 Z-.8 I-1.76 J.02 K.08", "G80", "G0 X1.8828 Z-.8", "M5 M9", "M30",
      "%",
  };
  ASSERT_GT(lines.size(), head.size() + tail.size()) << Joined(lines);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head) << Joined(lines);
  const auto second = std::find(lines.begin(), lines.end(), tail.front());
  ASSERT_NE(second, lines.end()) << Joined(lines);
  EXPECT_EQ(std::vector<std::string>(second, lines.end()), tail) << Joined(lines);
}

}  // namespace


namespace {

// A post that writes the turning operations' feeds per minute needs the part spindle's speed at
// each move; the shaft's toolpaths record none (its roughing runs at a constant surface speed).
// The run is refused with the feed error instead of writing a feed of no meaning (before, the
// missing speed's -1 went into the conversion and negated every feed).
TEST_F(LathePartPost, AFeedPerMinuteWithoutTheSpindleSpeedIsRefused) {
  posttest::ShippedLanguage language;
  ASSERT_NO_FATAL_FAILURE(MakeParts(true));
  std::ifstream in(std::string(KV_POSTS_DIR) + "/linuxcnc-lathe.post");
  std::stringstream text;
  text << in.rdbuf();
  std::string post = text.str();
  const size_t at = post.find("  turning 1\n");
  ASSERT_NE(at, std::string::npos);
  post.replace(at, 11, "  turning 2");
  std::ofstream(dir_ + "per-minute.post") << post;
  settings_->PostProcessorFile = PostFileInfo::FromPath(dir_ + "per-minute.post");
  const std::vector<std::string> lines = Post();
  bool refused = false;
  for (const OSKMessageBoxRecord& r : OSKMessageBoxLog())
    refused = refused || r.text.find("Feed rate per revolution with spindle speed 0 in operation 1") != std::string::npos;
  EXPECT_TRUE(refused) << Joined(lines);
  for (const std::string& l : lines) EXPECT_EQ(l.find("F-"), std::string::npos) << l;
}

}  // namespace
