// Turret groups and work pieces as plug-ins read and set them, against the shipped machine files:
// names, tool positions and live tooling, the axes of the chains and their limits, the part
// offset with the chuck width, the lathe lengths, the stock flags and box, the clearance, the
// tool-change park types and the rotation settings of operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/coord_systems.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "machine/workpieces/wp_table.h"
#include "plugins/api/qv_plugin.h"

using namespace replaytest;

namespace {

// The machine files give lengths in metres; the test part is in inches.
constexpr double kInch = 39.37007874;

class TurretWorkPieceApi : public ReplayTest {};

}  // namespace

TEST_F(TurretWorkPieceApi, TurretGroupsOfTheMillTurnWithTheirPositionsAndLiveTooling) {
  UseMachine("millturn_2flow.mtk");
  char name[256];
  ASSERT_EQ(qv_GetTGName(1, name), 0);
  EXPECT_STREQ(name, "Upper turret");
  ASSERT_EQ(qv_GetTGName(2, name), 0);
  EXPECT_STREQ(name, "Lower turret");
  EXPECT_EQ(qv_GetTGName(3, name), -1);
  EXPECT_STREQ(name, "");
  // The positions of the machine file: twelve on the upper turret, every odd one live; eight on
  // the lower, none live.
  struct Case {
    int32_t tg, max;
    bool oddLive;
  } cases[] = {{1, 12, true}, {2, 8, false}};
  for (const Case& c : cases) {
    int32_t lo = -1, hi = -1, any = -1;
    ASSERT_EQ(qv_GetTGMinToolPos(c.tg, &lo), 0);
    ASSERT_EQ(qv_GetTGMaxToolPos(c.tg, &hi), 0);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, c.max);
    for (int32_t p = lo; p <= hi; ++p) {
      int32_t live = -1;
      ASSERT_EQ(qv_GetTGPosLiveTooling(c.tg, p, &live), 0);
      EXPECT_EQ(live, c.oddLive && p % 2 == 1 ? 1 : 0) << c.tg << " " << p;
    }
    ASSERT_EQ(qv_TGHasAnyLiveTooling(c.tg, &any), 0);
    EXPECT_EQ(any, c.oddLive ? 1 : 0);
  }
  int32_t v = 0;
  EXPECT_EQ(qv_GetTGMinToolPos(3, &v), -1);
  EXPECT_EQ(qv_GetTGMinToolPos(0, &v), -1);
  EXPECT_EQ(qv_TGHasAnyLiveTooling(1, nullptr), -1);

  // The back end: stored only for kinds 0 to 32.
  int32_t kind = -1;
  ASSERT_EQ(qv_GetTGBackHolder(1, &kind), 0);
  EXPECT_EQ(kind, 8);
  EXPECT_EQ(qv_SetTGBackHolder(1, 33), -2);
  EXPECT_EQ(qv_SetTGBackHolder(1, -1), -2);
  EXPECT_EQ(qv_SetTGBackHolder(9, 3), -1);
  ASSERT_EQ(qv_GetTGBackHolder(1, &kind), 0);
  EXPECT_EQ(kind, 8);
  ASSERT_EQ(qv_SetTGBackHolder(1, 12), 0);
  ASSERT_EQ(qv_GetTGBackHolder(1, &kind), 0);
  EXPECT_EQ(kind, 12);
  EXPECT_EQ(qv_GetTGBackHolder(9, &kind), -1);
  EXPECT_EQ(kind, 8);

  // The linear axes of a chain: -2 for an index outside 0 to 2.
  uint8_t has = 9;
  EXPECT_EQ(qv_GetTGHasLinAxis(1, 3, &has), -2);
  EXPECT_EQ(qv_GetTGHasLinAxis(1, -1, &has), -2);
  EXPECT_EQ(has, 9);
  EXPECT_EQ(qv_GetTGHasLinAxis(7, 0, &has), -1);
  ASSERT_EQ(qv_GetTGHasLinAxis(1, 0, &has), 0);
  EXPECT_EQ(has, 1);

  // The matrices between a group and the part are each other's inverse.
  double a[12], b[12];
  ASSERT_EQ(qv_GetTGToPartMatrix(1, 1, a), 0);
  ASSERT_EQ(qv_GetPartToTGMatrix(1, 1, b), 0);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      double s = c == 3 ? b[r * 4 + 3] : 0;
      for (int k = 0; k < 3; ++k) s += b[r * 4 + k] * a[k * 4 + c];
      EXPECT_NEAR(s, r == c ? 1 : 0, 1e-9) << r << c;
    }
  EXPECT_EQ(qv_GetTGToPartMatrix(3, 1, a), -1);
  EXPECT_EQ(qv_GetTGToPartMatrix(1, 2, a), -2);
  EXPECT_EQ(qv_GetPartToTGMatrix(2, 1, a), -2);

  // The spindle hangs on C in the machine file: the only rotary axis carrying the work piece.
  for (int32_t axis = 0; axis < 3; ++axis) {
    uint8_t rot = 9;
    ASSERT_EQ(qv_GetWPHasRotAxis(1, axis, &rot), 0) << axis;
    EXPECT_EQ(rot, axis == 2 ? 1 : 0) << axis;
  }
  EXPECT_EQ(qv_GetWPHasRotAxis(1, 3, &has), -2);
  EXPECT_EQ(qv_GetWPHasRotAxis(2, 2, &has), -1);
  int32_t first = 9, second = 9;
  EXPECT_EQ(qv_GetWPRotAxes(1, &first, &second), 1);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(qv_GetWPRotAxes(2, &first, &second), -1);
  EXPECT_EQ(first, -1);
  // C's limits as the machine file gives them (degrees).
  int32_t limited = 0;
  double lim[2] = {0, 0};
  ASSERT_EQ(qv_GetWPRotAxisLimits(1, 0, &limited, lim), 0);
  EXPECT_EQ(limited, 1);
  EXPECT_DOUBLE_EQ(lim[0], -360);
  EXPECT_DOUBLE_EQ(lim[1], 360);
  EXPECT_EQ(qv_GetWPRotAxisLimits(1, 1, &limited, lim), -3);
  EXPECT_EQ(qv_GetWPRotAxisLimits(2, 0, &limited, lim), -2);
}

TEST_F(TurretWorkPieceApi, TheLathesSpindleTurretAxesAndTheToolChangeParkTypes) {
  UseMachine("lathe_2axis.mtk");
  char name[256];
  ASSERT_EQ(qv_GetWPName(1, name), 0);
  EXPECT_STREQ(name, "Main spindle");
  EXPECT_EQ(qv_GetWPName(2, name), -1);
  int32_t spins = -1;
  ASSERT_EQ(qv_GetPartStationSpins(1, &spins), 0);
  EXPECT_EQ(spins, 1);
  EXPECT_EQ(qv_GetPartStationSpins(2, &spins), -1);

  // The turret hangs on X, X on Z: the machine file's limits in part units.
  struct Limit {
    int32_t axis;
    double min, max;
  } limits[] = {{0, -0.05, 0.25}, {2, -0.05, 0.5}};
  for (const Limit& l : limits) {
    uint8_t limited = 0;
    double mm[2] = {0, 0};
    ASSERT_EQ(qv_GetTGLinAxisLimits(1, l.axis, &limited, mm), 0) << l.axis;
    EXPECT_EQ(limited, 1);
    EXPECT_NEAR(mm[0], l.min * kInch, 1e-6) << l.axis;
    EXPECT_NEAR(mm[1], l.max * kInch, 1e-6) << l.axis;
  }
  double mm[2] = {7, 7};
  EXPECT_EQ(qv_GetTGLinAxisLimits(1, 1, nullptr, mm), -1);  // no Y on this lathe
  EXPECT_EQ(mm[0], 7);
  int32_t first = 5, second = 5;
  EXPECT_EQ(qv_GetTGRotAxes(1, &first, &second), 0);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(qv_GetTGRotAxisLimits(1, 0, nullptr, nullptr), -3);
  EXPECT_EQ(qv_GetTGRotAxisLimits(4, 0, nullptr, nullptr), -2);
  EXPECT_EQ(qv_GetTGRotAxes(4, &first, &second), -1);

  // The tool-change park location lists X and Z; Y has no entry and reads 3.
  int32_t type = -1;
  ASSERT_EQ(qv_GetTCLinAxisType(1, 1, 1, &type), 0);
  EXPECT_EQ(type, 3);
  type = -9;
  EXPECT_EQ(qv_GetTCLinAxisType(2, 1, 0, &type), -2);
  EXPECT_EQ(qv_GetTCLinAxisType(1, 2, 0, &type), -2);
  EXPECT_EQ(qv_GetTCLinAxisType(1, 1, 3, &type), -2);
  EXPECT_EQ(qv_GetTCLinAxisType(1, 1, 0, nullptr), -2);
  EXPECT_EQ(type, -9);
  EXPECT_EQ(qv_HasRotary(), 0);
  // A second turret the lathe lacks; no tailstock either.
  double attach[3] = {9, 9, 9};
  EXPECT_EQ(qv_GetTGHolderAttachPos(2, attach), -1);
  double tail[3] = {9, 9, 9};
  EXPECT_EQ(qv_GetTailstockHomePos(1, tail), -1);
  EXPECT_EQ(tail[0], 0.0);
  EXPECT_EQ(qv_GetTailstockHomePos(1, nullptr), -2);
}

// The shipped lathe with one text of its machine file replaced, made the current machine.
static void UseLatheVariant(const std::string& from, const std::string& to) {
  std::ifstream in(std::string(KV_MACHINES_DIR) + "/lathe_2axis.mtk");
  std::stringstream text;
  text << in.rdbuf();
  std::string mtk = text.str();
  const size_t at = mtk.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  mtk.replace(at, from.size(), to);
  const std::string path = testing::TempDir() + "lathe_variant.mtk";
  std::ofstream(path) << mtk;
  CMachDef d;
  ASSERT_TRUE(d.read_from_file(path.c_str())) << d.last_error();
  SetCurrentMachineDef(d);
  std::remove(path.c_str());
}

TEST_F(TurretWorkPieceApi, ALatheWithoutAToolChangeParkLocationReadsXAndZAsZeroAndYAsThree) {
  UseLatheVariant("auto_park 3 \"XZ\" 1 1 0 \"Index\"\n", "");
  const int32_t want[] = {0, 3, 0};
  for (int32_t axis = 0; axis < 3; ++axis) {
    int32_t type = -1;
    ASSERT_EQ(qv_GetTCLinAxisType(1, 1, axis, &type), 0) << axis;
    EXPECT_EQ(type, want[axis]) << axis;
  }
}

TEST_F(TurretWorkPieceApi, TheHolderAttachPositionIsTheFirstToolPositionsOffsetInPartUnits) {
  // The first tool position 10 mm along X and 20 mm along Z from the turret's frame.
  UseLatheVariant("  toolpos\n    matrix 1 0 0 0 0 1 0 0 0 0 1 0\n",
                  "  toolpos\n    matrix 1 0 0 0.01 0 1 0 0 0 0 1 0.02\n");
  double p[3] = {9, 9, 9};
  ASSERT_EQ(qv_GetTGHolderAttachPos(1, p), 0);
  EXPECT_NEAR(p[0], 0.01 * kInch, 1e-9);
  EXPECT_NEAR(p[1], 0, 1e-12);
  EXPECT_NEAR(p[2], 0.02 * kInch, 1e-9);
}

TEST_F(TurretWorkPieceApi, ThePartOffsetAndTheLatheLengthsOfASpinningWorkPiece) {
  UseMachine("lathe_2axis.mtk");
  ASSERT_EQ(qv_SetWPChuckWidth(1, 0.75), 0);
  double chuck = 0;
  ASSERT_EQ(qv_GetWPChuckWidth(1, &chuck), 0);
  EXPECT_DOUBLE_EQ(chuck, 0.75);
  // Z reads back what was written: the chuck width is added on the way in and taken off on the
  // way out.
  ASSERT_EQ(qv_SetWPPartOffsetEx(1, 2, 1.25), 0);
  double z = 0;
  ASSERT_EQ(qv_GetWPPartOffsetEx(1, 2, &z), 0);
  EXPECT_DOUBLE_EQ(z, 1.25);
  ASSERT_EQ(qv_GetWPPartOffset(1, &z), 0);
  EXPECT_DOUBLE_EQ(z, 1.25);
  ASSERT_EQ(qv_SetWPPartOffset(1, -0.5), 0);
  ASSERT_EQ(qv_GetWPPartOffsetEx(1, 2, &z), 0);
  EXPECT_DOUBLE_EQ(z, -0.5);
  // X and Y of a spinning work piece read 0.
  ASSERT_EQ(qv_SetWPPartOffsetEx(1, 0, 3.0), 0);
  double xo = 9;
  ASSERT_EQ(qv_GetWPPartOffsetEx(1, 0, &xo), 0);
  EXPECT_EQ(xo, 0.0);
  EXPECT_EQ(qv_GetWPPartOffsetEx(1, 3, &xo), -1);
  EXPECT_EQ(qv_SetWPPartOffsetEx(2, 2, 1.0), -1);

  // The lathe lengths, each read back; a work piece the machine lacks gives -1.
  struct Field {
    const char* name;
    int32_t (*set)(int32_t, double);
    int32_t (*get)(int32_t, double*);
  } fields[] = {{"cut-off", qv_SetWPCutOffWidth, qv_GetWPCutOffWidth},
                {"front face", qv_SetWPFrontFaceAllowance, qv_GetWPFrontFaceAllowance},
                {"back face", qv_SetWPBackFaceAllowance, qv_GetWPBackFaceAllowance}};
  for (const Field& f : fields) {
    ASSERT_EQ(f.set(1, 0.125), 0) << f.name;
    double v = 0;
    ASSERT_EQ(f.get(1, &v), 0) << f.name;
    EXPECT_DOUBLE_EQ(v, 0.125) << f.name;
    EXPECT_EQ(f.set(2, 0.5), -1) << f.name;
    EXPECT_EQ(f.get(2, &v), -1) << f.name;
    EXPECT_EQ(f.get(1, nullptr), -1) << f.name;
  }
  // No guide bushing on this spindle: its functions refuse it.
  double v = 4;
  uint8_t swiss = 4;
  EXPECT_EQ(qv_GetWPGuideBushFaceZ(1, &v), -1);
  EXPECT_EQ(qv_SetWPGuideBushOuterDia(1, 1.0), -1);
  EXPECT_EQ(qv_GetWPCheckSwiss(1, &swiss), -1);
  EXPECT_EQ(v, 4);
}

TEST_F(TurretWorkPieceApi, StockFlagsBoxAndClearanceOfTheMillsTable) {
  UseMachine("mill_3axis.mtk");
  // A single work piece holds the initial stock whatever is stored.
  ASSERT_EQ(qv_SetWPInitialStock(1, 0), 0);
  int32_t on = -1;
  ASSERT_EQ(qv_GetWPInitialStock(1, &on), 0);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(qv_GetWPInitialStock(1, nullptr), -1);
  EXPECT_EQ(qv_GetWPInitialStock(2, &on), -1);
  // Only 1 stores true (the stored flags; one work piece reads 1 whatever they hold).
  ASSERT_EQ(qv_SetWPPreloadStock(1, 2), 0);
  EXPECT_EQ(GetWPRecord(1)->info.preloadStock, 0);
  ASSERT_EQ(qv_SetWPPreloadStock(1, 1), 0);
  EXPECT_EQ(GetWPRecord(1)->info.preloadStock, 1);
  ASSERT_EQ(qv_SetWPInitialStock(1, 7), 0);
  EXPECT_EQ(GetWPRecord(1)->info.initialStock, 0);
  ASSERT_EQ(qv_GetWPPreloadStock(1, &on), 0);
  EXPECT_EQ(on, 1);

  const double box[6] = {-1, -2, -0.5, 3, 4, 0.25};
  ASSERT_EQ(qv_SetWPStockBox(1, box), 0);
  double got[6];
  ASSERT_EQ(qv_GetWPStockBox(1, got), 0);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], box[i], 1e-9) << i;
  EXPECT_EQ(qv_GetWPStockBox(2, got), -1);

  ASSERT_EQ(qv_SetWorkpieceClearance(1, 0.1, 0.2, 0.3), 0);
  double cl[3];
  ASSERT_EQ(qv_GetWorkpieceClearance(1, cl), 0);
  EXPECT_DOUBLE_EQ(cl[0], 0.1);
  EXPECT_DOUBLE_EQ(cl[1], 0.2);
  EXPECT_DOUBLE_EQ(cl[2], 0.3);
  EXPECT_EQ(qv_GetWorkpieceClearance(0, cl), -1);
  EXPECT_EQ(qv_SetWorkpieceClearance(2, 1, 1, 1), -1);
  int32_t extruded = -1;
  EXPECT_EQ(qv_StockIsExtruded(2, &extruded), -1);

  // The four plane coordinate systems: distinct machine-side (negative) numbers of work piece 1.
  int32_t (*const planes[])(int32_t, int32_t*) = {qv_GetWPXYCS, qv_GetWPXZCS, qv_GetWPYZCS, qv_GetWPZXCS};
  std::vector<int32_t> seen;
  for (auto plane : planes) {
    int32_t cs = 0;
    ASSERT_EQ(plane(1, &cs), 0);
    EXPECT_LT(cs, 0);
    EXPECT_EQ(GetCSWorkpiece(int16_t(cs)), 1) << cs;
    for (int32_t other : seen) EXPECT_NE(cs, other);
    seen.push_back(cs);
    EXPECT_EQ(plane(2, &cs), -1);
    EXPECT_EQ(plane(1, nullptr), -1);
  }
}

TEST_F(TurretWorkPieceApi, RotationPreferencesLimitsAndTheFrontHolderOfAMillTool) {
  UseMachine("mill_3axis.mtk");
  MillTool(1, 1, 1);
  OpWithPath(1, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, -1}, {1, 0, -1})});
  struct Pref {
    int32_t stored, reads;
  } prefs[] = {{0, 0}, {2, 2}, {3, 3}, {4, 4}, {7, 1}, {-1, 1}, {1, 1}};
  for (const Pref& p : prefs) {
    ASSERT_EQ(qv_SetOpRotPref(1, p.stored), 0) << p.stored;
    int32_t got = -9;
    ASSERT_EQ(qv_GetOpRotPref(1, &got), 0);
    EXPECT_EQ(got, p.reads) << p.stored;
  }
  // The limit block of the second rotary axis: flag and values, the first axis untouched.
  const double lo = -30, hi = 120;
  ASSERT_EQ(qv_SetOpRotLimits(1, 1, 1, &lo, &hi), 0);
  int32_t on = -1;
  double mn = 0, mx = 0;
  ASSERT_EQ(qv_GetOpRotLimits(1, 1, &on, &mn, &mx), 0);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(mn, lo);
  EXPECT_EQ(mx, hi);
  mn = mx = 5;
  ASSERT_EQ(qv_GetOpRotLimits(1, 0, &on, &mn, &mx), 0);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(mn, 5);  // not written while the flag is off
  EXPECT_EQ(qv_GetOpRotPref(2, &on), -1);
  EXPECT_EQ(qv_SetOpRotLimits(2, 0, 1, &lo, &hi), -1);

  // The 44-byte override records go in and come out unchanged.
  uint8_t rec[44], back[44];
  for (int i = 0; i < 44; ++i) rec[i] = uint8_t(i * 7 + 1);
  ASSERT_EQ(qv_SetRotHeadInterOpOverrides(1, rec), 0);
  ASSERT_EQ(qv_GetRotHeadInterOpOverrides(1, back), 0);
  EXPECT_EQ(std::memcmp(rec, back, 44), 0);
  EXPECT_EQ(qv_GetRotHeadInterOpOverrides(2, back), -1);

  struct Holder {
    int32_t tool, type, rc;
  } holders[] = {{1, 10, -3}, {1, 0, -2}, {1, -1, -3}, {5, 3, -1}, {0, 3, -1}, {1, 3, 0}};
  for (const Holder& h : holders) EXPECT_EQ(qv_SetMTlFrontHolderType(h.tool, h.type), h.rc) << h.tool << " " << h.type;
}
