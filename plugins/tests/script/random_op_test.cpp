// RANDOM_OP over a real operation table and a fake tool table: the draws of a contour
// operation worked out again here from the same seed, the tool the regeneration sees and the
// tool put back, the REDO_OP lines that replay the same records, and the drill operation that
// takes no draw.
#include "harness_fixture.h"

#include "document/op_services.h"
#include "services/folders.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace harnesstest;
namespace fs = std::filesystem;

struct FakeTool {
  int32_t kind = 1;
  double radius = 0.2, corner = 0.05;
};
FakeTool gTool;
std::vector<FakeTool> gSeen;  // tool 3 as each regeneration saw it
std::vector<std::string> gStatus;
bool gLeaveIncomplete = false;

void RecordingCreator(std::vector<int16_t>& newOps) {
  gSeen.push_back(gTool);
  opcreatetest::TestCreator(newOps);
  if (gLeaveIncomplete) SetOpStatus(1, 1);
}

bool OpenForRedo(int16_t op) { return GetOpStatus(op) != 0; }

double U() { return double(std::rand()) / double(RAND_MAX); }
double Floor6(double x) { return std::floor(x * 1e6) / 1e6; }

struct Line {
  int op = 0, cls = 0;
  double radius = 0, corner = 0, stock = 0, fstock = 0, tol = 0;
};
bool ParseLine(const std::string& text, Line* l) {
  return std::sscanf(text.c_str(),
                     "@CMD REDO_OP %d TOOLTYPE %d RADIUS %lf CORNER_RADIUS %lf STOCK %lf FSTOCK %lf TOL %lf", &l->op,
                     &l->cls, &l->radius, &l->corner, &l->stock, &l->fstock, &l->tol) == 7;
}

class RandomOp : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    gTool = FakeTool{};
    gSeen.clear();
    gStatus.clear();
    gLeaveIncomplete = false;
    SetTestStatusHook([](const char* text) { gStatus.push_back(text); });
    OpServiceHooks s;
    s.getToolKind = [](int32_t t) { return t == 3 ? gTool.kind : 0; };
    s.getMTlRad = [](int32_t t) { return t == 3 ? gTool.radius : 0.0; };
    s.getMTlCornerRad = [](int32_t t) { return t == 3 ? gTool.corner : 0.0; };
    s.setMTlType = [](int32_t t, int32_t k) { if (t == 3) gTool.kind = k; };
    s.setMTlRad = [](int32_t t, double r) { if (t == 3) gTool.radius = r; };
    s.setMTlCornerRad = [](int32_t t, double r) { if (t == 3) gTool.corner = r; };
    SetOpServiceHooks(s);
    ScriptShellHooks h;
    h.openOpForRedo = OpenForRedo;
    SetScriptShellHooks(h);
    // Operation 1 a contour with tolerance 0.001, operation 2 a drill.
    MakeProcess(1);
    trOpInfo info;
    GetProcessOpInfo(&info, 1);
    info.set(OpInfoField<double>{3472}, 0.001);
    SetProcessOpInfo(1, info);
    MakeProcess(2);
    GetProcessOpInfo(&info, 2);
    info.setKind(0);
    SetProcessOpInfo(2, info);
    CreateOpsForProcessGroup();
    ASSERT_EQ(GetOpStatus(1), 2);
    ASSERT_EQ(GetOpStatus(2), 2);
    for (int16_t c = 0; c <= 12; ++c) SetOpCreator(c, RecordingCreator);
    GetTestFactors().logPath = dir_ + "log.txt";
  }
  void TearDown() override {
    SetTestStatusHook(nullptr);
    HarnessTest::TearDown();
  }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> out;
    std::istringstream in(ReadFile(dir_ + "log.txt"));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  static double Field(int16_t op, int32_t offset) {
    trOpInfo info;
    GetOpInfo(&info, op);
    return info.get(OpInfoField<double>{offset});
  }
};

TEST_F(RandomOp, AContourDrawIsTheOneTheSeedGivesAndTheToolIsPutBack) {
  const double stepover = Field(1, 3326);
  std::srand(11);
  ASSERT_TRUE(Run("RANDOM_OP 1 CYCLES 2"));
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  // The same draws, in the order they are made, for each cycle.
  std::srand(11);
  const double t0 = 0.001, r0 = 0.2, factor = 2.0;
  for (int cycle = 0; cycle < 2; ++cycle) {
    double t = Floor6(std::max(t0 / 10, U() * 2 * t0 + t0 / 10));
    const double r = U() * 2 * r0 + r0 / 10;
    if (t * 10 > r) t = r / 10;
    const double stock = U() * r, finish = U() * r;
    const double u = U();
    const int cls = u < 0.35 ? 0 : u < 0.65 ? 1 : 2;
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "@CMD REDO_OP 1 TOOLTYPE %d RADIUS %12.8lf CORNER_RADIUS %12.8lf STOCK %12.8lf FSTOCK %12.8lf "
                  "TOL %12.8lf",
                  cls, r, 0.05, stock, finish, t * factor);
    EXPECT_EQ(lines[size_t(cycle)], expected);
    ASSERT_GT(gSeen.size(), size_t(cycle));
    EXPECT_EQ(gSeen[size_t(cycle)].kind, cls);
    EXPECT_DOUBLE_EQ(gSeen[size_t(cycle)].radius, r);
    // A ball's corner is its radius (set to the line's 0.05 it would give the ball that radius).
    EXPECT_DOUBLE_EQ(gSeen[size_t(cycle)].corner, cls == 2 ? r : 0.05);
    if (cycle == 1) {
      EXPECT_DOUBLE_EQ(Field(1, 3444), stock);
      EXPECT_DOUBLE_EQ(Field(1, 3452), finish);
      EXPECT_DOUBLE_EQ(Field(1, 3472), t);
      // The stepover is the operation's own: the line does not carry one for its replay.
      EXPECT_DOUBLE_EQ(Field(1, 3326), stepover);
    }
  }
  EXPECT_EQ(gTool.kind, 1);
  EXPECT_DOUBLE_EQ(gTool.radius, 0.2);
  EXPECT_DOUBLE_EQ(gTool.corner, 0.05);
  EXPECT_EQ(gStatus, (std::vector<std::string>{"OP #1,    Cycle 1 / 2", "OP #1,    Cycle 2 / 2"}));
}

TEST_F(RandomOp, ItsLinesReplayTheSameRecords) {
  ASSERT_TRUE(Run("TOL_FACTOR 1"));
  std::srand(3);
  ASSERT_TRUE(Run("RANDOM_OP 0 CYCLES 3"));
  const std::vector<std::string> lines = LogLines();
  // Three draws for the contour; the drill takes none and gets the line before it each cycle.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], lines[2]);
  EXPECT_EQ(lines[5], lines[2]);
  Line l;
  ASSERT_TRUE(ParseLine(lines[2], &l)) << lines[2];
  const double stock = Field(1, 3444), finish = Field(1, 3452), tol = Field(1, 3472);
  const FakeTool used = gSeen[2];
  EXPECT_NEAR(stock, l.stock, 5e-9);
  EXPECT_NEAR(finish, l.fstock, 5e-9);
  EXPECT_NEAR(tol, l.tol, 5e-9);
  // Played as a script line: the same record and the same tool for the regeneration.
  gSeen.clear();
  ASSERT_TRUE(Run(lines[2].substr(5)));
  EXPECT_NEAR(Field(1, 3444), stock, 5e-9);
  EXPECT_NEAR(Field(1, 3452), finish, 5e-9);
  EXPECT_NEAR(Field(1, 3472), tol, 5e-9);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].kind, used.kind);
  EXPECT_NEAR(gSeen[0].radius, used.radius, 5e-9);
  EXPECT_NEAR(gSeen[0].corner, used.corner, 5e-9);
}

TEST_F(RandomOp, ADrillOperationWritesABlankAndIsRegeneratedUnchanged) {
  trOpInfo before;
  GetOpInfo(&before, 2);
  ASSERT_TRUE(Run("RANDOM_OP 2 CYCLES 2"));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{" ", " "}));
  EXPECT_EQ(gSeen.size(), 2u);
  trOpInfo after;
  GetOpInfo(&after, 2);
  for (int32_t offset : {3444, 3452, 3472}) EXPECT_EQ(after.get(OpInfoField<double>{offset}), before.get(OpInfoField<double>{offset}));
  EXPECT_EQ(gTool.radius, 0.2);
}

TEST_F(RandomOp, AnIncompleteOperationIsLoggedAndTheTestsRunInOrder) {
  gLeaveIncomplete = true;
  ASSERT_TRUE(Run("RANDOM_OP 1 CYCLES 3"));
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "\t\tOperation #1 is incomplete!");
  gLeaveIncomplete = false;
  // CHECK 3: the test module with the operation, the factor and 2.
  SetProgramFolder(dir_.c_str());
  fs::copy_file(KV_TEST_PATHPROBE, dir_ + "PathProbe.so");
  setenv("KV_MODULE_RECORD", (dir_ + "module.txt").c_str(), 1);
  MakeProcess(3);
  CreateOpsForProcessGroup();
  ASSERT_EQ(GetOpStatus(3), 2);
  GetTestFactors().errLogPath = dir_ + "err.txt";
  ASSERT_TRUE(Run("RANDOM_OP 3 CYCLES 1 CHECK 3 CHECK 7"));
  const std::string record = ReadFile(dir_ + "module.txt");
  unsetenv("KV_MODULE_RECORD");
  ResetTestHarness();
  SetProgramFolder(nullptr);
  EXPECT_EQ(record, "init 80 zero bytes\nrun OPERATION 3.000000 CHECK_FACTOR 2.000000 TESS_FACTOR 2.000000|" + dir_ +
                        "err.txt\n");
}

}  // namespace
