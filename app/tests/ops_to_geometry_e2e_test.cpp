// ALL_OPS_TO_GEOM end to end: the built program, headless in a private home, opens the demo part,
// redoes its operations, saves it, turns every toolpath into geometry and dumps the geometry
// counts into its QA log. The counts it gained are worked out here from the saved part's stored
// paths alone, read element by element with the path reader: one line for each line or rapid
// move, one arc for each arc move, a point for each point element and for each end of a move,
// where a move that starts within the unit tolerance of the previous move's end shares that point
// and a full circle has none.
#include "app_test_support.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "document/op_rotary.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"

namespace apptest {
namespace {

struct Counts {
  long points = 0, lines = 0, arcs = 0, curves = 0;
};

struct Seen {
  bool opened = false;
  int completeOps = 0;
  std::set<int32_t> otherMotion;  // motion types the counting here does not cover
  std::vector<int16_t> latheOps;
  Counts want;
};
Seen gSeen;
std::string gSavedPart;

// Inch part: the joint tolerance of the conversion.
constexpr double kJointTol = 0.00005;
constexpr double kSameEnds = 0.00001;

bool Within(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// The counts of one path's elements, by the rule in the header comment.
void CountPath(CPath& path, Counts& c) {
  bool haveEnd = false;
  TPt3d end{};
  CPathReader reader(&path);
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    const int32_t t = f.type;
    const bool line = t == 1 || t == 3 || t == 12 || t == 32 || t == 33;
    const bool arc = t == 2 || t == 44;
    const bool motion = t == 0 || line || arc || t == 5 || (t >= 16 && t <= 19) || (t >= 34 && t <= 38);
    if (!motion) continue;
    if (haveEnd && !Within(end, f.start(), kJointTol)) haveEnd = false;
    if (t == 0) {
      ++c.points;
      continue;
    }
    if (!line && !arc) {
      gSeen.otherMotion.insert(t);
      continue;
    }
    if (arc && Within(f.start(), f.end(), kSameEnds)) {
      ++c.arcs;
      haveEnd = false;
      continue;
    }
    ++(line ? c.lines : c.arcs);
    c.points += haveEnd ? 1 : 2;
    haveEnd = true;
    end = f.end();
  }
}

bool OpenTheSavedPart() {
  gSeen.opened = ShellOpenPart(gSavedPart.c_str()) == 0 && rPart.open;
  if (!gSeen.opened) return true;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) != 2) continue;
    ++gSeen.completeOps;
    if (IsLatheOp(op)) gSeen.latheOps.push_back(op);
    const int16_t slot = GetOpDataIndex(op);
    if (slot < 0 || !StoredPathExists(0, slot)) continue;
    // A mill operation is read from its output path when it has one.
    const int16_t output = pathops::GetMOpType(op) == 3 ? 0 : 3;
    const int16_t kind = StoredPathExists(output, slot) ? output : 0;
    CPath path;
    if (!path.open(kind, slot)) continue;
    CountPath(path, gSeen.want);
    path.close();
  }
  ClosePart(true, false);
  return true;
}

// The geometry counts of each DUMP_GEOM_COUNTS of a QA log, summed over its workgroups.
std::vector<Counts> Dumps(const std::string& log) {
  std::vector<Counts> out;
  const std::regex wg("  WG: (\\d+) = Points: (\\d+), Lines: (\\d+), Circles: (\\d+), Curves: (\\d+),");
  int first = -1;
  for (std::sregex_iterator it(log.begin(), log.end(), wg), e; it != e; ++it) {
    const int n = std::stoi((*it)[1]);
    if (out.empty() || n == first) out.emplace_back();
    if (out.size() == 1 && first < 0) first = n;
    Counts& c = out.back();
    c.points += std::stol((*it)[2]);
    c.lines += std::stol((*it)[3]);
    c.arcs += std::stol((*it)[4]);
    c.curves += std::stol((*it)[5]);
  }
  return out;
}

class OpsToGeometryRun : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    gSeen = Seen{};
  }
};

TEST_F(OpsToGeometryRun, TheGeometryGainedMatchesTheMovesOfTheSavedToolpaths) {
  programrun::ScopedRunFolder run("kv-togeo");
  ASSERT_FALSE(run.where.root.empty());
  const std::string root = run.where.root;
  gSavedPart = root + "redone.ekvx";
  const std::string script = root + "togeo.txt";
  std::ofstream(script) << "@CMD ERR_LOG \"" << root << "qa.txt\"\n"
                        << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
                        << "@CMD REDO_ALL_OPS 1\n"
                        << "SAVE_AS \"" << gSavedPart << "\"\n"
                        << "@CMD DUMP_GEOM_COUNTS\n"
                        << "@CMD ALL_OPS_TO_GEOM\n"
                        << "@CMD DUMP_GEOM_COUNTS\n"
                        << "@CMD NO_SAVE_CLOSE\n"
                        << "@CMD EXIT\n";
  const programrun::ProgramRun ran = programrun::RunProgramInHome(KV_PROGRAM_BINARY, root, {"-s", script});
  ASSERT_EQ(ran.exitCode, 0) << ran.output;
  const std::string qa = programrun::ReadText(root + "qa.txt");
  EXPECT_EQ(qa.find("Error:"), std::string::npos) << qa;
  const std::vector<Counts> dumps = Dumps(qa);
  ASSERT_EQ(dumps.size(), 2u) << qa;
  ASSERT_TRUE(fs::exists(gSavedPart)) << ran.output;

  // The saved part read in this process, without the conversion.
  CopyBuiltInstallation();
  RegisterAppStep("ShowFirstStartDialog", OpenTheSavedPart);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gSeen.opened) << ::testing::PrintToString(AlertTexts());
  ASSERT_GE(gSeen.completeOps, 4) << "the demo's two contours, pocket and drilling";
  EXPECT_TRUE(gSeen.latheOps.empty()) << "the demo is milled";
  ASSERT_TRUE(gSeen.otherMotion.empty()) << "the counting here covers lines, arcs and points only";
  const Counts& w = gSeen.want;
  ASSERT_GT(w.lines, 0);
  ASSERT_GT(w.arcs, 0);
  EXPECT_EQ(dumps[1].lines - dumps[0].lines, w.lines);
  EXPECT_EQ(dumps[1].arcs - dumps[0].arcs, w.arcs);
  EXPECT_EQ(dumps[1].points - dumps[0].points, w.points);
  EXPECT_EQ(dumps[1].curves, dumps[0].curves);
}

}  // namespace
}  // namespace apptest
