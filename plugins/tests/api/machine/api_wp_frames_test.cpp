// The positions, display frames and rotary axes of work pieces and turret groups as plug-ins read
// them, against the shipped machine files with one of their texts replaced: the expected values
// are the machine file's own numbers, converted by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "machine/workpieces/park_positions.h"
#include "machine/workpieces/wp_table.h"
#include "plugins/api/qv_plugin.h"
#include "services/res_access.h"

using namespace replaytest;

namespace {

// The machine files give lengths in metres; the test part is in inches.
constexpr double kInch = 39.37007874;

class WorkPieceFrameApi : public ReplayTest {};

// The shipped machine `file` with each text `from` replaced by `to`, made the current machine.
void UseVariant(const char* file, std::initializer_list<std::pair<std::string, std::string>> edits) {
  std::ifstream in(std::string(KV_MACHINES_DIR) + "/" + file);
  std::stringstream text;
  text << in.rdbuf();
  std::string mtk = text.str();
  for (const auto& [from, to] : edits) {
    const size_t at = mtk.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    mtk.replace(at, from.size(), to);
  }
  const std::string path = testing::TempDir() + "wp_frames_variant.mtk";
  std::ofstream(path) << mtk;
  CMachDef d;
  ASSERT_TRUE(d.read_from_file(path.c_str())) << d.last_error();
  SetCurrentMachineDef(d);
  std::remove(path.c_str());
}

void ExpectPoint(const double* got, double x, double y, double z, double tol, const char* what) {
  EXPECT_NEAR(got[0], x, tol) << what;
  EXPECT_NEAR(got[1], y, tol) << what;
  EXPECT_NEAR(got[2], z, tol) << what;
}

// The mill's table turned a quarter turn about Z and moved to (0.1, 0.2, 0.05) m on X.
const char* kMillTable = "  parent \"X\"\n  matrix 1 0 0 0 0 1 0 0 0 0 1 0\n";
const char* kMillTableMoved = "  parent \"X\"\n  matrix 0 -1 0 0.1 1 0 0 0.2 0 0 1 0.05\n";

}  // namespace

TEST_F(WorkPieceFrameApi, TheWorkPiecePositionIsItsOriginInTheMachineWhateverThePartOffset) {
  UseVariant("mill_3axis.mtk", {{kMillTable, kMillTableMoved}});
  double p[3] = {9, 9, 9};
  ASSERT_EQ(qv_GetWPPosition(1, p), 0);
  ExpectPoint(p, 0.1 * kInch, 0.2 * kInch, 0.05 * kInch, 1e-9, "no offset");
  // The part offset moves the part on the table, not the table.
  ASSERT_EQ(qv_SetWPPartOffsetEx(1, 0, 1.0), 0);
  ASSERT_EQ(qv_SetWPPartOffsetEx(1, 1, -2.0), 0);
  ASSERT_EQ(qv_SetWPPartOffsetEx(1, 2, 0.5), 0);
  ASSERT_EQ(qv_GetWPPosition(1, p), 0);
  ExpectPoint(p, 0.1 * kInch, 0.2 * kInch, 0.05 * kInch, 1e-9, "with offset");

  // While the display placement is in force its frame counts: an origin one inch along the
  // table's X, which the quarter turn points along the machine's Y.
  trMatrix frame;
  GetIdentityMatrix(frame);
  frame.m[0][3] = 1.0;
  SetWPDisplayFrameFlag(1, true);  // turning the frame on starts it at the identity
  SetWPDisplayMatrix(1, frame);
  ASSERT_EQ(qv_GetWPPosition(1, p), 0);
  ExpectPoint(p, 0.1 * kInch, 0.2 * kInch, 0.05 * kInch, 1e-9, "display frame not in force");
  PushWPPositionMode(true);
  const int32_t rc = qv_GetWPPosition(1, p);
  PopWPPositionMode();
  ASSERT_EQ(rc, 0);
  ExpectPoint(p, 0.1 * kInch, 0.2 * kInch + 1.0, 0.05 * kInch, 1e-9, "display frame in force");

  // Bad input writes nothing.
  p[0] = p[1] = p[2] = 7;
  EXPECT_EQ(qv_GetWPPosition(2, p), -1);
  EXPECT_EQ(qv_GetWPPosition(0, p), -1);
  EXPECT_EQ(p[0], 7);
  EXPECT_EQ(qv_GetWPPosition(1, nullptr), -2);
}

TEST_F(WorkPieceFrameApi, TheDisplayMatrixIsBuiltFromTheFramesAxesOrIsTheIdentity) {
  UseMachine("mill_3axis.mtk");
  const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  // The frame's first axis (0, 0, 2) and second (0, 1, 0): Z = normalised first x second =
  // (-1, 0, 0), X = (0, 0, 1), Y = Z x X = (0, 1, 0), by hand.
  const double turned[12] = {0, 0, -1, 5, 0, 1, 0, 6, 1, 0, 0, 7};
  struct Case {
    const char* what;
    int32_t set;
    double x[3], y[3];
    const double* want;
  } cases[] = {
      {"turned", 1, {0, 0, 2}, {0, 1, 0}, turned},
      {"frame not set", 0, {0, 0, 2}, {0, 1, 0}, identity},
      {"zero first axis", 1, {0, 0, 0}, {0, 1, 0}, identity},
      {"parallel axes", 1, {0, 0, 2}, {0, 0, -3}, identity},
  };
  for (const Case& c : cases) {
    WPRecord* r = EditWPRecord(1);
    ASSERT_NE(r, nullptr);
    r->info.displayFrame = c.set;
    for (int k = 0; k < 3; ++k) {
      r->info.frameX[k] = c.x[k];
      r->info.frameY[k] = c.y[k];
    }
    r->info.frameOrigin[0] = 5;
    r->info.frameOrigin[1] = 6;
    r->info.frameOrigin[2] = 7;
    double m[12];
    ASSERT_EQ(qv_GetWPDisplayMatrix(1, m), 0) << c.what;
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(m[i], c.want[i], 1e-12) << c.what << " " << i;
  }
  double m[12] = {4};
  EXPECT_EQ(qv_GetWPDisplayMatrix(2, m), -1);
  EXPECT_EQ(m[0], 4);
  EXPECT_EQ(qv_GetWPDisplayMatrix(1, nullptr), -2);
}

TEST_F(WorkPieceFrameApi, TheSpindlesCAxisWithItsPointLessThePartOffsetAndItsZeroDirection) {
  // The C axis of the mill-turn 10 mm along X and 20 mm along Y, its zero along Y.
  UseVariant("millturn_2flow.mtk", {{"  pos 0 0 0\n  zero_vec 1 0 0\n", "  pos 0.01 0.02 0\n  zero_vec 0 1 0\n"}});
  ASSERT_EQ(qv_SetWPPartOffsetEx(1, 2, 1.5), 0);
  double pos[3], dir[3], zero[3];
  ASSERT_EQ(qv_GetWPRotAxisInfo(1, 0, pos, dir, zero), 0);
  ExpectPoint(pos, 0.01 * kInch, 0.02 * kInch, -1.5, 1e-9, "point");
  ExpectPoint(dir, 0, 0, 1, 1e-12, "direction");
  ExpectPoint(zero, 0, 1, 0, 1e-12, "zero direction");
  // Each part is optional.
  ASSERT_EQ(qv_GetWPRotAxisInfo(1, 0, nullptr, dir, nullptr), 0);
  // No second rotary axis, no second work piece.
  pos[0] = 9;
  EXPECT_EQ(qv_GetWPRotAxisInfo(1, 1, pos, dir, zero), -3);
  EXPECT_EQ(qv_GetWPRotAxisInfo(2, 0, pos, dir, zero), -2);
  EXPECT_EQ(pos[0], 9);
}

TEST_F(WorkPieceFrameApi, OnAGenericMachineTheZeroDirectionIsSquareToTheAxisInItsPlaneWithZ) {
  UseVariant("mill_3axis.mtk", {{"generic 0", "generic 1"}});
  struct Case {
    double d[3];
    double zero[3];
  } cases[] = {
      {{0.6, 0, 0.8}, {-0.8, 0, 0.6}},
      {{0, 1, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}},  // along Z: no plane, X is taken
  };
  for (const Case& c : cases) {
    WPRecord* r = EditWPRecord(1);
    ASSERT_NE(r, nullptr);
    r->rotAxes = WPRotAxes{};
    for (auto& a : r->rotAxes.rec) a.next = -1;
    r->rotAxes.rec[0].inUse = 1;
    for (int k = 0; k < 3; ++k) r->rotAxes.rec[0].dir[k] = c.d[k];
    double zero[3];
    ASSERT_EQ(qv_GetWPRotAxisInfo(1, 0, nullptr, nullptr, zero), 0);
    ExpectPoint(zero, c.zero[0], c.zero[1], c.zero[2], 1e-12, "zero");
    // Square to the axis and of unit length.
    EXPECT_NEAR(zero[0] * c.d[0] + zero[1] * c.d[1] + zero[2] * c.d[2], 0, 1e-12);
    EXPECT_NEAR(std::hypot(zero[0], zero[1], zero[2]), 1, 1e-12);
  }
}

TEST_F(WorkPieceFrameApi, ATurretOnABAxisReportsTheAxisInItsOwnFrame) {
  // A B axis between X1 and the upper turret, its point at (0.1, 0, 0.2) m, zero along Z; the
  // turret sits at (0.25, 0, 0.35) m, so the point lies at (-0.15, 0, -0.15) m from it.
  UseVariant("millturn_2flow.mtk",
             {{"turret 1\n  user_name \"Upper turret\"\n  parent \"X1\"\n",
               "axis \"B1\"\n  user_name \"B1\"\n  parent \"X1\"\n  type rotary\n  index 1\n  vector 0 1 0\n"
               "  pos 0.1 0 0.2\n  zero_vec 0 0 1\n  zero 0\n  limits 1 -90 90\n  max_rapid 100\n  home 0\n"
               "  value 0\nend\n\nturret 1\n  user_name \"Upper turret\"\n  parent \"B1\"\n"}});
  int32_t first = -9, second = -9;
  ASSERT_EQ(qv_GetTGRotAxes(1, &first, &second), 1);
  ASSERT_EQ(first, 1);
  double pos[3], dir[3], zero[3];
  ASSERT_EQ(qv_GetTGRotAxisInfo(1, 0, pos, dir, zero), 0);
  ExpectPoint(pos, -0.15 * kInch, 0, -0.15 * kInch, 1e-9, "point");
  ExpectPoint(dir, 0, 1, 0, 1e-12, "direction");
  ExpectPoint(zero, 0, 0, 1, 1e-12, "zero direction");
  pos[0] = 9;
  EXPECT_EQ(qv_GetTGRotAxisInfo(1, 1, pos, dir, zero), -3);
  EXPECT_EQ(qv_GetTGRotAxisInfo(2, 0, pos, dir, zero), -3);  // the lower turret has none
  EXPECT_EQ(qv_GetTGRotAxisInfo(3, 0, pos, dir, zero), -2);
  EXPECT_EQ(pos[0], 9);
}

TEST_F(WorkPieceFrameApi, TheStandardToolChangeOfTheMillIsItsXAndYAndOfTheLatheItsZAndX) {
  // The mill's table, X and Y of its tool-change location left to the part (park type 2), Z
  // fixed by the machine at 0: the point as it stands, X then Y; Z is kept when the two are set.
  UseVariant("mill_3axis.mtk", {{"  axis \"X\" 1 0 2 0\n  axis \"Y\" 1 0 2 1\n",
                                 "  axis \"X\" 2 0 2 0\n  axis \"Y\" 2 0 2 1\n"}});
  ASSERT_EQ(qv_SetLinTCVal(1, 1, 0, 2.0), 0);
  ASSERT_EQ(qv_SetLinTCVal(1, 1, 1, -3.0), 0);
  double xy[2] = {9, 9};
  ASSERT_EQ(qv_GetStandardToolChange(1, 1, xy), 0);
  EXPECT_NEAR(xy[0], 2.0, 1e-12);
  EXPECT_NEAR(xy[1], -3.0, 1e-12);
  ASSERT_EQ(qv_SetStandardToolChange(1, 1, 6.0, 7.0), 0);
  double v = 0;
  ASSERT_TRUE(GetParkAxisPos(1, 1, 0, v));
  EXPECT_NEAR(v, 6.0, 1e-12);
  ASSERT_TRUE(GetParkAxisPos(1, 1, 1, v));
  EXPECT_NEAR(v, 7.0, 1e-12);
  ASSERT_TRUE(GetParkAxisPos(1, 1, 2, v));
  EXPECT_NEAR(v, 0.0, 1e-12);

  // The lathe's spindle, both axes left to the part: the ZX plane's first axis is the spindle's
  // Z, its second the radial X.
  UseVariant("lathe_2axis.mtk", {{"  axis \"X\" 1 0.2 1 1\n  axis \"Z\" 1 0.3 2 0\n",
                                  "  axis \"X\" 2 0.2 1 1\n  axis \"Z\" 2 0.3 2 0\n"}});
  ASSERT_EQ(qv_SetLinTCVal(1, 1, 0, 2.0), 0);
  ASSERT_EQ(qv_SetLinTCVal(1, 1, 2, 5.0), 0);
  ASSERT_EQ(qv_GetStandardToolChange(1, 1, xy), 0);
  EXPECT_NEAR(xy[0], 5.0, 1e-12);
  EXPECT_NEAR(xy[1], 2.0, 1e-12);
  ASSERT_EQ(qv_SetStandardToolChange(1, 1, 8.0, 1.5), 0);
  ASSERT_TRUE(GetParkAxisPos(1, 1, 2, v));
  EXPECT_NEAR(v, 8.0, 1e-12);
  ASSERT_TRUE(GetParkAxisPos(1, 1, 0, v));
  EXPECT_NEAR(v, 1.5, 1e-12);

  xy[0] = xy[1] = 9;
  EXPECT_EQ(qv_GetStandardToolChange(2, 1, xy), -2);
  EXPECT_EQ(qv_GetStandardToolChange(1, 2, xy), -2);
  EXPECT_EQ(qv_GetStandardToolChange(1, 1, nullptr), -2);
  EXPECT_EQ(xy[0], 9);
  EXPECT_EQ(qv_SetStandardToolChange(1, 2, 1, 1), -2);
  ASSERT_TRUE(GetParkAxisPos(1, 1, 2, v));
  EXPECT_NEAR(v, 8.0, 1e-12);
}

TEST_F(WorkPieceFrameApi, TheRotaryAxisNameIsTheLetterOfWorkPieceOnesFirstRotaryAxis) {
  // The letters come from the program's language file.
  const int16_t lang = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
  ASSERT_GT(lang, 0) << KV_LANGUAGE_FILE;
  const int16_t savedLang = refnums.lumStrRefNum;
  refnums.lumStrRefNum = lang;
  struct Restore {
    int16_t lang, saved;
    ~Restore() {
      refnums.lumStrRefNum = saved;
      CloseResFile(lang);
    }
  } restore{lang, savedLang};
  struct Case {
    const char* machine;
    const char* name;
  } cases[] = {{"millturn_2flow.mtk", "C"}, {"mill_3axis.mtk", ""}};
  for (const Case& c : cases) {
    UseMachine(c.machine);
    char name[256];
    std::memset(name, 'x', sizeof name);
    qv_RotaryAxisName(name);
    EXPECT_STREQ(name, c.name) << c.machine;
  }
  // The B axis of the tilting variant (the turret variant's text, here carrying the spindle).
  UseVariant("millturn_2flow.mtk", {{"  type rotary\n  index 2\n", "  type rotary\n  index 1\n"}});
  char name[256];
  qv_RotaryAxisName(name);
  EXPECT_STREQ(name, "B");
  qv_RotaryAxisName(nullptr);  // nothing to write to
}
