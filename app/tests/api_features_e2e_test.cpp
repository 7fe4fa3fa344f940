// Feature point lists in the built program: a script opens the demo part and runs the plug-in
// "api_features.so", which asks the points along every element of the demo's first contour
// operation, 0.05 apart, until the program answers that the index is past the toolpath, and
// writes each point with its element's index. The operation's toolpath and the part's machining
// tolerance are read here through the program's own part reading, in a run of the program in
// this process; the plug-in's points are then judged against that toolpath by the plain formulas
// of a segment and a circular arc: each point lies on its element, the first and last points of
// each motion element are its ends, the steps are no longer than the spacing, and the plug-in
// met the end of the toolpath at its element count.
#include "app_test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/pending_calls.h"
#include "app/startup_hooks.h"
#include "app/tests/program_run.h"
#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"

namespace apptest {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSpacing = 0.05;

struct Element {
  int32_t type = kFeatNothing;
  TPt3d start, end, centre;
  double radius = 0;
  int32_t direction = 0;
};

struct DemoContour {
  bool opened = false;
  int16_t op = 0;
  double tolerance = 0;
  std::vector<Element> elements;
};
DemoContour gDemo;

// The demo part's first contour operation (a complete mill operation of kind 1) and its toolpath.
bool ReadTheDemosFirstContour() {
  const std::string part = std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx";
  gDemo.opened = ShellOpenPart(part.c_str()) == 0 && rPart.open;
  if (!gDemo.opened) return true;
  gDemo.tolerance = GetPartMachiningTol();
  for (int16_t op = 1; op <= kMaxOps && gDemo.op == 0; ++op) {
    if (GetOpStatus(op) != 2 || GetOpMachineType(op) != 0) continue;
    trOpInfo info{};
    GetOpInfo(&info, op);
    if (info.kind() == 1) gDemo.op = op;
  }
  if (gDemo.op > 0) {
    CPath path;
    OpenStoredPathIfAny(path, GetOpDataIndex(gDemo.op), kOpPathToolpath);
    CFeature f;
    for (int32_t i = 0; i < path.count(); ++i) {
      path.get(i, f);
      Element e;
      e.type = f.type;
      e.start = f.start();
      e.end = f.end();
      if (f.type == kFeatCircle) {
        const FeatCircle& c = f.u.std_feat.feat_type.acircle;
        e.centre = {c.centre[0], c.centre[1], c.centre[2]};
        e.radius = c.radius;
        e.direction = c.direction;
      }
      gDemo.elements.push_back(e);
    }
  }
  ClosePart(true, false);
  return true;
}

// The child's reading handed to the test: one line for the operation, one per element.
void WriteDemo(const std::string& path) {
  std::ofstream out(path);
  out.precision(17);
  out << gDemo.opened << ' ' << gDemo.op << ' ' << gDemo.tolerance << '\n';
  for (const Element& e : gDemo.elements)
    out << e.type << ' ' << e.start.x << ' ' << e.start.y << ' ' << e.start.z << ' ' << e.end.x << ' ' << e.end.y << ' '
        << e.end.z << ' ' << e.centre.x << ' ' << e.centre.y << ' ' << e.centre.z << ' ' << e.radius << ' '
        << e.direction << '\n';
}

void ReadDemo(const std::string& path) {
  std::ifstream in(path);
  gDemo = DemoContour{};
  in >> gDemo.opened >> gDemo.op >> gDemo.tolerance;
  Element e;
  while (in >> e.type >> e.start.x >> e.start.y >> e.start.z >> e.end.x >> e.end.y >> e.end.z >> e.centre.x >> e.centre.y >>
         e.centre.z >> e.radius >> e.direction)
    gDemo.elements.push_back(e);
}

double Dist(const TPt3d& a, const TPt3d& b) { return std::sqrt(Dot(a - b, a - b)); }

// Distance of p from the segment a-b.
double DistToSegment(const TPt3d& p, const TPt3d& a, const TPt3d& b) {
  const TPt3d d = b - a;
  const double len2 = Dot(d, d);
  double t = len2 > 0 ? Dot(p - a, d) / len2 : 0;
  t = std::max(0.0, std::min(1.0, t));
  return Dist(p, a + d * t);
}

// Distance of p from the arc: the circle in the arc's plane (z rising with the swept share from
// the start's height to the end's), for a point whose angle lies in the sweep; infinite outside.
double DistToArc(const TPt3d& p, const Element& e) {
  auto angle = [&](const TPt3d& q) { return std::atan2(q.y - e.centre.y, q.x - e.centre.x); };
  auto wrap = [](double a) {
    while (a < 0) a += 2 * kPi;
    while (a >= 2 * kPi) a -= 2 * kPi;
    return a;
  };
  const bool ccw = e.direction != 0;
  double sweep = ccw ? wrap(angle(e.end) - angle(e.start)) : wrap(angle(e.start) - angle(e.end));
  if (sweep < 1e-12) sweep = 2 * kPi;  // a full circle
  double swept = ccw ? wrap(angle(p) - angle(e.start)) : wrap(angle(e.start) - angle(p));
  if (swept > 2 * kPi - 1e-9) swept = 0;
  if (swept > sweep + 1e-9) {
    // Only the end of a full circle comes round to its start's angle.
    if (Dist(p, e.end) < 1e-9) return 0;
    return 1e9;
  }
  const double z = e.start.z + (e.end.z - e.start.z) * (swept / sweep);
  const double radial = std::hypot(p.x - e.centre.x, p.y - e.centre.y) - e.radius;
  return std::hypot(radial, p.z - z);
}

bool IsMotion(int32_t type) {
  switch (type) {
    case 1: case 2: case 3: case 5: case 12: case 16: case 17: case 18: case 19:
    case 32: case 33: case 34: case 35: case 36: case 37: case 38: case 44:
      return true;
    default:
      return false;
  }
}

struct Point {
  TPt3d p;
  double value;
};

class ApiFeaturesRun : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    gDemo = DemoContour{};
  }
};

TEST_F(ApiFeaturesRun, APlugInsPointListsLieOnTheDemoContoursElements) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  // The program's own reading of the demo runs in a child process: a whole start-up leaves the
  // program's state behind, which the tests that follow in this process must not find.
  const std::string read = root_ + "demo-contour.txt";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RegisterAppStep("ShowFirstStartDialog", ReadTheDemosFirstContour);
    const int rc = RunProcess({"-h", "-p", "none"});
    WriteDemo(read);
    _exit(rc == kExitOk ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ReadDemo(read);
  ASSERT_TRUE(gDemo.opened);
  ASSERT_GT(gDemo.op, 0) << "the demo has a contour operation";
  ASSERT_FALSE(gDemo.elements.empty());
  ASSERT_NEAR(gDemo.tolerance, 0.001, 1e-12) << "an inch part with the default tolerance";

  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-api-features");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "points.txt", qa = where.root + "qa.txt";
  const std::string script = programrun::PlugInRunScript(qa, "samples/demo-mill.ekvx", "api_features.so", 0);
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(
      KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "api_features.so", where, script, answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  // The plug-in's answers by element.
  std::map<int32_t, std::vector<Point>> points;
  std::map<int32_t, int32_t> refused;
  int32_t endAt = -1, endResult = 0;
  std::istringstream in(programrun::ReadText(answers));
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    std::istringstream words(line);
    std::string kind;
    int32_t element = -1;
    words >> kind >> element;
    if (kind == "operation") {
      // The plug-in found the contour itself through the operation fields.
      EXPECT_EQ(element, gDemo.op) << line;
    } else if (kind == "point") {
      Point p{};
      words >> p.p.x >> p.p.y >> p.p.z >> p.value;
      ASSERT_FALSE(words.fail()) << line;
      points[element].push_back(p);
    } else if (kind == "none") {
      words >> refused[element];
    } else if (kind == "end") {
      words >> endResult;
      endAt = element;
    } else {
      ADD_FAILURE() << "unexpected answer: " << line;
    }
  }
  ASSERT_GT(lines, 0) << programrun::ReadText(qa) << run.output;
  EXPECT_EQ(endAt, int32_t(gDemo.elements.size())) << "the element count is the toolpath's";
  EXPECT_EQ(endResult, -1);

  const double tol = gDemo.tolerance;
  int motions = 0;
  for (size_t i = 0; i < gDemo.elements.size(); ++i) {
    const Element& e = gDemo.elements[i];
    SCOPED_TRACE("element " + std::to_string(i) + " of type " + std::to_string(e.type));
    const auto found = points.find(int32_t(i));
    if (!IsMotion(e.type)) {
      EXPECT_EQ(found, points.end()) << "an element without motion has no points";
      EXPECT_EQ(refused[int32_t(i)], -3);
      continue;
    }
    ++motions;
    ASSERT_NE(found, points.end());
    const std::vector<Point>& pts = found->second;
    ASSERT_GE(pts.size(), 2u);
    EXPECT_LE(Dist(pts.front().p, e.start), tol);
    EXPECT_LE(Dist(pts.back().p, e.end), tol);
    EXPECT_NEAR(pts.front().value, 0, 1e-12);
    EXPECT_NEAR(pts.back().value, 1, 1e-12);
    for (size_t k = 0; k < pts.size(); ++k) {
      const TPt3d& p = pts[k].p;
      if (e.type == kFeatLine || e.type == kFeatRapid || e.type == kFeatThread) {
        EXPECT_LE(DistToSegment(p, e.start, e.end), tol) << k;
      } else if (e.type == kFeatCircle) {
        EXPECT_LE(DistToArc(p, e), tol) << k;
      } else {
        ADD_FAILURE() << "a contour element of a kind this check has no formula for";
        break;
      }
      if (k > 0) {
        EXPECT_LE(Dist(p, pts[k - 1].p), kSpacing + 1e-9) << k;
        EXPECT_GT(pts[k].value, pts[k - 1].value) << k;
      }
    }
  }
  EXPECT_GT(motions, 0);
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
}  // namespace apptest
