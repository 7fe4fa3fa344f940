// Tool-axis operations posted end to end through the "5ax" functions: the shipped 3-axis mill
// given an A table about X on its X slide and a C table about Z on A (the work piece on C, both
// turning about the part origin) that the program iterator positions for each operation, a part
// with two operations whose toolpaths carry tool vectors in coordinate systems turned two ways,
// and the shipped post with its output mode extended by A and C and its program replaced by one
// that walks every feature from 5axStartOp until 5axDone and writes 5axCurX ... 5axCurC and
// 5axCurF. The lines are compared with golden lines, and each is checked against the angles
// worked out here: the A and C that turn the operation's tool vector onto the spindle axis
// (+Z), X, Y, Z as the feature's point turned by those tables, and the feed of the line.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/op_setters.h"
#include "geometry/coord_systems.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_services.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "post/definition/post_file.h"
#include "post/engine/post_variables.h"
#include "post/run/named_functions.h"
#include "post/run/post_run_services.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "post/tests/run/nc_check_support.h"
#include "post/tests/run/posting_replay_fixture.h"

using namespace replaytest;
using namespace nccheck;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The shipped mill with the two tables between the X slide and the work piece, and both in its
// axis set.
void UseTableTableMill() {
  std::string mtk = ReadText(std::string(KV_MACHINES_DIR) + "/mill_3axis.mtk");
  const std::string rotary = "  pos 0 0 0\n  zero_vec 0 1 0\n  zero 0\n  limits 0 0 0\n  max_rapid 600\n  home 0\n"
                             "  value 0\nend\n\n";
  ASSERT_NO_FATAL_FAILURE(Replace(mtk, "workpiece 1\n  user_name \"Table\"\n  parent \"X\"",
                                  "axis \"A\"\n  user_name \"A\"\n  parent \"X\"\n  type rotary\n  index 0\n"
                                  "  vector 1 0 0\n" + rotary +
                                  "axis \"C\"\n  user_name \"C\"\n  parent \"A\"\n  type rotary\n  index 2\n"
                                  "  vector 0 0 1\n" + rotary +
                                  "workpiece 1\n  user_name \"Table\"\n  parent \"C\""));
  // The tables stand for each operation where its coordinate system's Z meets the spindle.
  ASSERT_NO_FATAL_FAILURE(Replace(mtk, "preposition_rotaries 0\n", "preposition_rotaries 1\n"));
  ASSERT_NO_FATAL_FAILURE(Replace(mtk, "  axis \"Z\" 1\n  defines_interp_set",
                                  "  axis \"Z\" 1\n  axis \"A\" 1\n  axis \"C\" 1\n  defines_interp_set"));
  CMachDef d;
  ASSERT_TRUE(d.read_from_buffer(mtk.data(), mtk.size())) << d.last_error();
  SetCurrentMachineDef(d);
}

// The shipped post: A and C join its output mode, X, Y and Z are measured in the part's frame
// with the tables at zero, and its program is replaced. Literals 13 on follow its own twelve.
// With options the program sets C's angle mode 2, A's shift 5 and feed mode 0 (inverse time)
// after 5axInit; with probe it calls the test's "5axProbe" after every feature line.
std::string FiveAxisPostText(bool options, bool probe = false) {
  std::string text = ReadText(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  auto axis = [](const char* name, int component, bool linear) {
    return std::string("  axes\n    name \"") + name + "\"\n    label\n      rapid \" " + name + "\"\n      feed \" " +
           name + "\"\n      rapidInc \" " + name + "\"\n      feedInc \" " + name +
           "\"\n      inchFormat \"XYZ\"\n      metricFormat \"XYZ\"\n    end\n" + (linear ? "" : "    linear 0\n") +
           "    origin \"PostEngine.STRAIGHT.PART\"\n    reference \"PostEngine.ROTATED.TOOL.TIP\"\n    component " +
           std::to_string(component) + "\n  end\n";
  };
  const size_t modes = text.find("outputModes\n");
  const size_t axes = text.find("  axes\n", modes);
  const size_t modesEnd = text.find("\nend\n", modes);
  EXPECT_NE(modes, std::string::npos);
  EXPECT_NE(modesEnd, std::string::npos);
  text.replace(axes, modesEnd + 1 - axes,
               axis("X", 0, true) + axis("Y", 1, true) + axis("Z", 2, true) + axis("A", 0, false) +
                   axis("C", 2, false));
  // The emulation switches the legacy output modes per operation.
  Replace(text, "  useLegacyModeCommands 0\n", "  useLegacyModeCommands 1\n");
  const char* names[] = {"5axInit", "5axStartOp", "5axNextFeat", "5axDone", "5axCurX", "5axCurY", "5axCurZ",
                         "5axCurA", "5axCurC",    "5axCurF",     "X",       " Y",      " Z",      " A",
                         " C",      " F",         "(OP",         ")",       "5axCurOp",
                         "5axAngleModeC", "5axShiftA", "5axFeedMode", "5axProbe"};
  std::string literals;
  for (const char* n : names) literals += std::string("literals \"") + n + "\"\n";
  Replace(text, "literals \" H\"\n", "literals \" H\"\n" + literals);
  auto L = [&](const char* name) {
    for (size_t i = 0; i < std::size(names); ++i)
      if (std::string(names[i]) == name) return "  literal " + std::to_string(13 + i) + "\n";
    ADD_FAILURE() << name;
    return std::string();
  };
  auto plugin = [&](const char* name) { return "  command 707\n" + L(name); };
  auto value = [&](const char* label, const char* name) { return L(label) + "  number 358\n" + L(name); };
  std::string code = "code 0\n  name \"Root\"\n  literal 1\n  command 15\n";
  code += plugin("5axInit");
  if (options) {
    code += "  number 359\n" + L("5axAngleModeC") + "  numconst 0 = 2\n";
    code += "  number 359\n" + L("5axShiftA") + "  numconst 0 = 5\n";
    code += "  number 359\n" + L("5axFeedMode") + "  numconst 0 = 0\n";
  }
  code += "  command 143\n";
  code += "  number 359\n" + L("5axCurOp") + "  number 1\n";
  code += L("(OP") + "  number 358\n" + L("5axCurOp") + L(")") + "  command 15\n";
  code += plugin("5axStartOp");
  // Every feature: the next one, and while the walk is not done its line.
  code += "feat:\n" + plugin("5axNextFeat");
  code += "  command 388\n  command 389\n  boolean 371\n" + L("5axDone");
  code += value("X", "5axCurX") + value(" Y", "5axCurY") + value(" Z", "5axCurZ") + value(" A", "5axCurA") +
          value(" C", "5axCurC") + value(" F", "5axCurF") + "  command 15\n";
  if (probe) code += plugin("5axProbe");
  code += "  jump 0 -> feat\n  command 348\n";
  code += "  command 144\n";
  code += "  literal 1\n  command 15\nend\n";
  const size_t start = text.find("code 0\n");
  const size_t end = text.find("\nend\n", start);
  EXPECT_NE(start, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  text.replace(start, end + 5 - start, code);
  return text;
}

TPt3d Unit(TPt3d v) {
  const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / n, v.y / n, v.z / n};
}
TPt3d RotX(TPt3d p, double deg) {
  const double c = std::cos(deg * kDeg), s = std::sin(deg * kDeg);
  return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
}
TPt3d RotZ(TPt3d p, double deg) {
  const double c = std::cos(deg * kDeg), s = std::sin(deg * kDeg);
  return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}
// A point of the part as the machine sees it with the tables at A and C: C turns the part about
// its Z, then A turns the C table about X.
TPt3d Table(TPt3d p, double a, double c) { return RotX(RotZ(p, c), a); }

// The two table positions that turn tool vector v onto +Z: C brings v's XY part onto +Y (or -Y),
// then A tilts it up about X.
struct AC {
  double a, c;
};
std::vector<AC> Solutions(TPt3d v) {
  const double r = std::hypot(v.x, v.y);
  const double phi = std::atan2(v.y, v.x) / kDeg;
  return {{std::atan2(r, v.z) / kDeg, 90 - phi}, {-std::atan2(r, v.z) / kDeg, -90 - phi}};
}
double AngleGap(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

class FiveAxisGolden : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(UseTableTableMill());
    LoadCSList();
    settings_ = posttest::StartLinkedPostingRun(dir_ + "5ax.post", dir_ + "PART.NC");
  }
  void TearDown() override {
    posttest::EndPostingTest();
    ClearPostVariables();
    ClearCSMatrixCache();
    ReleaseCSNames();
    ReplayTest::TearDown();
  }
  static CFeature Ijk(int32_t type, TPt3d s, TPt3d e, TPt3d vs, TPt3d ve) {
    CFeature f = Move(type, s, e);
    f.set_start_ijk(Unit(vs));
    f.set_end_ijk(Unit(ve));
    return f;
  }
  // Operation op in a coordinate system turned by rot (part from system), along its path.
  void MakeOp(int16_t op, const trMatrix& rot, const std::vector<CFeature>& path) {
    if (op == 1) MillTool(1, 1, 1);
    const int16_t cs = NewCSFromMatrix(rot, 1, ("Tilted" + std::to_string(op)).c_str());
    ASSERT_GT(cs, 0);
    trOpInfo info = Contour(1, 0);
    info.set(OpInfoCut::kEntryFeed, 10.0);
    info.set(OpInfoCut::kFeed, 10.0);
    OpWithPath(op, info, 1, path);
    SetOpCS(op, cs);
  }
  std::vector<std::string> Post(bool options = false, bool probe = false) {
    const std::string text = FiveAxisPostText(options, probe);
    SetPostModelForRun(Korvanex::PostEngine::ReadPostDefinition(text.data(), text.size()));
    return posttest::PostHeadless(settings_);
  }
  std::shared_ptr<PostingSettings> settings_;
};

// The system turned a degrees about X, then c degrees about Z: its columns, and its Z (the tool
// vector of an operation in it).
trMatrix Turned(double a, double c) {
  trMatrix m;
  for (int col = 0; col < 3; ++col) {
    const TPt3d axis = RotZ(RotX(col == 0 ? TPt3d{1, 0, 0} : col == 1 ? TPt3d{0, 1, 0} : TPt3d{0, 0, 1}, a), c);
    m.m[0][col] = axis.x;
    m.m[1][col] = axis.y;
    m.m[2][col] = axis.z;
  }
  return m;
}
TPt3d Apply(const trMatrix& m, TPt3d p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z, m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z,
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z};
}

// Two operations of one path, in systems turned 30 about X then 40 about Z, and 45 about X then
// -60 about Z; their tool vectors are the systems' Z. The path: a rapid down, then lines of
// lengths 2 and 0.5 at feed 10.
const TPt3d kUp{0, 0, 1};
const std::vector<TPt3d> kPoints = {{0, 0, 1}, {0, 0, 0.5}, {2, 0, 0.5}, {2, 0.5, 0.5}};
const trMatrix& Frame(int op) {
  static const trMatrix frames[2] = {Turned(30, 40), Turned(45, -60)};
  return frames[op];
}

class FiveAxisTables : public FiveAxisGolden {
 protected:
  void MakePart() {
    const std::vector<CFeature> path = {Ijk(kFeatRapidIJK, kPoints[0], kPoints[1], kUp, kUp),
                                        Ijk(kFeatLineIJK, kPoints[1], kPoints[2], kUp, kUp),
                                        Ijk(kFeatLineIJK, kPoints[2], kPoints[3], kUp, kUp)};
    MakeOp(1, Frame(0), path);
    MakeOp(2, Frame(1), path);
  }
  // Outside the golden: every line's A and C (shift aShift taken off) turn its operation's tool
  // vector onto the spindle axis, they are one of the two table positions that do, and X, Y, Z
  // are the feature's point in the part turned by those tables; the feed of each feed line is
  // feeds[line], a rapid keeps the one before. All within the output's four places.
  static void CheckAgainstTables(const std::vector<std::string>& lines, double aShift, const double feeds[3]) {
    constexpr double kHalfPlace = 0.5e-4 + 1e-9;
    size_t at = 0;
    double lastFeed = 0;
    for (int op = 0; op < 2; ++op) {
      while (at < lines.size() && lines[at].rfind("(OP", 0) != 0) ++at;
      ++at;
      const TPt3d v = Apply(Frame(op), kUp);
      for (size_t f = 0; f + 1 < kPoints.size(); ++f, ++at) {
        SCOPED_TRACE("operation " + std::to_string(op + 1) + " feature " + std::to_string(f + 1));
        ASSERT_LT(at, lines.size());
        double w[6] = {0, 0, 0, 0, 0, 0};
        int seen = 0;
        for (const auto& [letter, value] : WordsOf(lines[at])) {
          const size_t k = std::string("XYZACF").find(letter);
          ASSERT_NE(k, std::string::npos) << lines[at];
          w[k] = value;
          seen |= 1 << k;
        }
        ASSERT_EQ(seen, 63) << lines[at];
        const double a = w[3] - aShift, c = w[4];
        const TPt3d turned = Table(v, a, c);
        EXPECT_NEAR(turned.x, 0, 1e-6);
        EXPECT_NEAR(turned.y, 0, 1e-6);
        EXPECT_NEAR(turned.z, 1, 1e-6);
        double gap = 360;
        AC match{0, 0};
        for (const AC& s : Solutions(v)) {
          const TPt3d check = Table(v, s.a, s.c);  // the worked solutions do turn v onto +Z
          EXPECT_NEAR(check.z, 1, 1e-12);
          const double g = std::max(AngleGap(s.a, a), AngleGap(s.c, c));
          if (g < gap) gap = g, match = s;
        }
        EXPECT_LE(gap, kHalfPlace);
        const TPt3d p = Table(Apply(Frame(op), kPoints[f + 1]), match.a, match.c);
        EXPECT_NEAR(w[0], p.x, kHalfPlace);
        EXPECT_NEAR(w[1], p.y, kHalfPlace);
        EXPECT_NEAR(w[2], p.z, kHalfPlace);
        if (f > 0) lastFeed = feeds[f];
        EXPECT_NEAR(w[5], lastFeed, kHalfPlace);
      }
    }
  }
};

TEST_F(FiveAxisTables, EveryFeatureIsPostedWithTheTableAnglesOfItsToolVector) {
  MakePart();
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog().front().text;
  // The walk meets the three features of each operation. The tables stand still through an
  // operation, so the axis-space feed is the programmed one.
  const std::vector<std::string> golden = {"%",
                                           "(OP1.)",
                                           "X0. Y0. Z.5 A-30. C-40. F0.",
                                           "X2. Y0. Z.5 A-30. C-40. F10.",
                                           "X2. Y.5 Z.5 A-30. C-40. F10.",
                                           "(OP2.)",
                                           "X0. Y0. Z.5 A-45. C60. F10.",
                                           "X2. Y0. Z.5 A-45. C60. F10.",
                                           "X2. Y.5 Z.5 A-45. C60. F10.",
                                           "%"};
  EXPECT_EQ(lines, golden) << Joined(lines);
  const double feeds[3] = {0, 10, 10};
  CheckAgainstTables(lines, 0, feeds);

  // The run's end gave the functions up; a second run sets the emulation up again and posts the
  // same lines.
  EXPECT_EQ(FindPostCallBacks("5axInit"), nullptr);
  EXPECT_EQ(FindPostBooleanFunction("5axDone"), nullptr);
  const std::vector<std::string> again = Post();
  EXPECT_EQ(again, golden) << Joined(again);
  EXPECT_EQ(FindPostCallBacks("5axNextFeat"), nullptr);
}

// The options the post sets after 5axInit reach every feature: A shifted by 5, C brought into
// [0, 360), and inverse-time feeds (the programmed feed over the line's length: 10 / 2 and
// 10 / 0.5; a rapid keeps the last).
TEST_F(FiveAxisTables, ThePostsOptionsShapeTheAnglesAndTheFeed) {
  MakePart();
  const std::vector<std::string> lines = Post(true);
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog().front().text;
  const std::vector<std::string> golden = {"%",
                                           "(OP1.)",
                                           "X0. Y0. Z.5 A-25. C320. F0.",
                                           "X2. Y0. Z.5 A-25. C320. F5.",
                                           "X2. Y.5 Z.5 A-25. C320. F20.",
                                           "(OP2.)",
                                           "X0. Y0. Z.5 A-40. C60. F20.",
                                           "X2. Y0. Z.5 A-40. C60. F5.",
                                           "X2. Y.5 Z.5 A-40. C60. F20.",
                                           "%"};
  EXPECT_EQ(lines, golden) << Joined(lines);
  const double feeds[3] = {0, 5, 20};
  CheckAgainstTables(lines, 5, feeds);
}

// The flags of each feature as the post sees them right after its line.
struct Flags {
  bool rapid, firstFeed, fchange, lastFeat, move[5];  // X Y Z A C
};
std::vector<Flags> g_flags;
int32_t Probe(const char*) {
  Flags f{GetPostFlag("5axRapid"), GetPostFlag("5axFirstFeed"), GetPostFlag("5axFChange"), GetPostFlag("5axLastFeat"),
          {GetPostFlag("5axXMove"), GetPostFlag("5axYMove"), GetPostFlag("5axZMove"), GetPostFlag("5axAMove"),
           GetPostFlag("5axCMove")}};
  g_flags.push_back(f);
  return 0;
}

// The flags follow the path: each move flag compares the feature with the one before, and an
// operation's first feature with the operation's start (its first point, the tables still where
// they were). Along a path the first line moves X alone, the second Y alone, and the tables
// stand still. The second operation's rapid comes from its start point seen with the first
// operation's tables (worked out here) to its own end, with the tables turning to its angles.
// Each operation's first line is its first feed, the feed changes only on the run's first line
// (0 to 10, then 10 throughout), and each operation's last feature is its last line.
TEST_F(FiveAxisTables, TheFeatureFlagsFollowThePath) {
  MakePart();
  g_flags.clear();
  AddPostCommandFunction("5axProbe", Probe);
  const std::vector<std::string> lines = Post(false, true);
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog().front().text;
  ASSERT_EQ(g_flags.size(), 6u) << Joined(lines);
  for (size_t i = 0; i < g_flags.size(); ++i) {
    SCOPED_TRACE(i);
    const Flags& f = g_flags[i];
    const size_t feature = i % 3;
    EXPECT_EQ(f.rapid, feature == 0);
    EXPECT_EQ(f.firstFeed, feature == 1);
    EXPECT_EQ(f.fchange, i == 1);
    EXPECT_EQ(f.lastFeat, feature == 2);
    if (i == 0) continue;  // the first rapid comes from wherever the program starts
    bool moves[5] = {feature == 1, feature == 2, feature == 0, false, false};
    if (i == 3) {
      const AC first = Solutions(Apply(Frame(0), kUp))[1];
      ASSERT_NEAR(first.a, -30, 1e-9);  // the first operation's tables, as posted
      ASSERT_NEAR(first.c, -40, 1e-9);
      const TPt3d start = Table(Apply(Frame(1), kPoints[0]), first.a, first.c);
      moves[0] = std::fabs(start.x - kPoints[1].x) > 1e-4;
      moves[1] = std::fabs(start.y - kPoints[1].y) > 1e-4;
      moves[2] = std::fabs(start.z - kPoints[1].z) > 1e-4;
      moves[3] = moves[4] = true;
    }
    for (int axis = 0; axis < 5; ++axis) EXPECT_EQ(f.move[axis], moves[axis]) << "XYZAC"[axis];
  }
  EXPECT_NE(FindPostCallBacks("5axProbe"), nullptr);
}

}  // namespace
