/*
 * Checks the turret group queries against a small machine with two groups: rotary axes, tool
 * positions, reachable work pieces, holder settings and matrices. Most tests build a definition,
 * change it if needed, and hand it to Use, which makes it the live machine that the queries answer
 * from. Part records therefore have to be in place before Use for their settings to apply. Holder
 * settings can come from the open part or from those remembered for the machine, and several tests
 * clear one source to prove that the other was read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "document/op_services.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "pathdata/steppers/mach_tree.h"

using namespace wp_test;

namespace {

const ResType kTlhd = FourCC("tlhd");

// Turret group 1 under Z; turret group 2 under B under C (root -> C -> B -> group 2); a table
// work piece under X.
CMachDef Turrets() {
  CMachDef d;
  SetMachText(d.machine_name, "turrets");
  d.add_axis(Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_axis(Axis("C", "", CAxisDef::kRotary, 2, {0, 0, 1}));
  CAxisDef b = Axis("B", "C", CAxisDef::kRotary, 1, {0, 1, 0});
  // The limits and the zero of 15 are read back in the rotary axis test.
  b.set_limits(true, -90, 90);
  b.set_zero(15);
  d.add_axis(b);
  d.add_component(WP(1, "X"));
  // Three tool positions starting at 5 give this group the range 5 to 7.
  CTGDef t1 = TG(1, "Z", 3);
  t1.set_min_tool_pos(5);
  t1.set_flow(1);
  d.add_component(t1);
  CTGDef t2 = TG(2, "B");
  t2.set_flow(2);
  // Only group 2 lists a work piece; group 1 lists none, which the access test relies on.
  t2.add_access_wp(CAccessWP(1, "XYZ"));
  d.add_component(t2);
  return d;
}

class TGTable : public MachineTablesTest {};

}  // namespace

TEST_F(TGTable, RotaryAxesAboveAGroupNearestFirst) {
  Use(Turrets());
  int32_t first = 0, second = 0;
  ASSERT_TRUE(GetTGRotAxes(2, &first, &second));
  // The numbers are axis indices: B, which carries the group directly, is 1, and C above it is 2.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  // Group 1 exists but has no rotary axis, so the call succeeds with -1 for both; it fails only
  // when the group itself is missing, as with 0 and 3 below.
  ASSERT_TRUE(GetTGRotAxes(1, &first, &second));
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, -1);
  EXPECT_FALSE(GetTGRotAxes(0, &first, &second));
  EXPECT_FALSE(GetTGRotAxes(3, &first, &second));
  EXPECT_TRUE(TGHasRotAxis(2, 1));
  EXPECT_FALSE(TGHasRotAxis(2, 0));
  bool limited = false;
  double limits[2] = {};
  GetTGRotAxisLimits(2, 1, &limited, limits);
  EXPECT_TRUE(limited);
  EXPECT_EQ(limits[1], 90);
  EXPECT_EQ(GetTGRotAxisZero(2, 1), 15);
  // Cached answers stay the same on the second call.
  EXPECT_EQ(GetTGRotAxisZero(2, 1), 15);
}

TEST_F(TGTable, MissingRotaryAxisDirectionIsTheUnitVectorOfItsIndex) {
  Use(Turrets());
  struct Case {
    int32_t tg;
    int index;
    TPt3d expected;
  };
  const Case cases[] = {
      {1, 0, {1, 0, 0}}, {1, 1, {0, 1, 0}}, {1, 2, {0, 0, 1}},  // no rotary axis
      {2, 1, {0, 1, 0}}, {2, 2, {0, 0, 1}},                     // the B and C axes
      {9, 0, {1, 0, 0}},                                        // no group
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tg << "/" << c.index);
    TPt3d dir;
    // The result is true even without an axis or a group, so it can't be used to tell whether the
    // axis exists; TGHasRotAxis answers that.
    EXPECT_TRUE(GetTGRotAxisDir(c.tg, c.index, dir));
    EXPECT_NEAR(dir.x, c.expected.x, 1e-12);
    EXPECT_NEAR(dir.y, c.expected.y, 1e-12);
    EXPECT_NEAR(dir.z, c.expected.z, 1e-12);
  }
}

TEST_F(TGTable, ShankSizeOfAMissingGroupIsOneInch) {
  Use(Turrets());
  SetPartUnits(true);
  // The fallback is given in the part's units, hence 1.0 here and 25.4 for the metric part below.
  EXPECT_NEAR(GetTGShankSize(7), 1.0, 1e-9);
  SetPartUnits(false);
  EXPECT_NEAR(GetTGShankSize(7), 25.4, 1e-12);
  ASSERT_TRUE(SetTGShankSize(1, 12.7));
  // The setter takes part units while the definition keeps metres: 12.7 mm is stored as 0.0127.
  EXPECT_NEAR(GetTGDef(1)->get_shank_size(), 0.0127, 1e-15);
  EXPECT_FALSE(SetTGShankSize(7, 12.7));
}

TEST_F(TGTable, MissingGroupsAndIndicesAnswerNeutrally) {
  Use(Turrets());
  // 3 is the first number after the two groups; the others lie below the range or far beyond it.
  for (int32_t n : {-5, 0, 3, 33, 70000}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(GetTGFlow(n), 0);
    EXPECT_EQ(GetTGBackend(n), 8);
    EXPECT_FALSE(TGHasLinAxis(n, 0));
    EXPECT_FALSE(TGHasRotAxis(n, 0));
    double rate = -1;
    EXPECT_FALSE(GetTGLinAxisMaxRapid(n, 0, &rate));
    TPt3d pos{9, 9, 9};
    // Some queries return true with a neutral value for a missing group while others return false,
    // so a caller must know which kind it is using.
    EXPECT_TRUE(GetTGRotAxisPos(n, 0, pos));
    EXPECT_EQ(pos, (TPt3d{0, 0, 0}));
    EXPECT_EQ(GetTGRotAxisZero(n, 1), 0);
    TPt3d zero;
    EXPECT_TRUE(GetTGRotAxisZeroDir(n, 0, &zero));
    EXPECT_EQ(zero, (TPt3d{0, 0, 1}));
    std::string name = "x";
    EXPECT_FALSE(GetTGName(n, name));
    // The name is emptied even though the call fails, so an old text does not survive in the
    // caller's string.
    EXPECT_TRUE(name.empty());
    EXPECT_TRUE(EqualMatrix(*GetTGToWorldMatrix(n), trMatrix{}));
  }
  // Group 2 exists here, so only the axis index is at fault: valid indices are 0 to 2.
  for (int i : {-1, 3, 40}) {
    EXPECT_FALSE(TGHasLinAxis(2, i));
    EXPECT_FALSE(TGHasRotAxis(2, i));
    EXPECT_EQ(GetTGRotAxisZero(2, i), 0);
  }
}

TEST_F(TGTable, ToolPositionsOutsideTheRangeGiveADefaultPosition) {
  CMachDef d = Turrets();
  Use(d);
  const CTGDef* g = GetTGDef(1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GetTGMinToolPos(1), 5);
  EXPECT_EQ(GetTGMaxToolPos(1), 7);
  CToolPos out;
  // Makes the output differ from a default position, so the comparison passes only if the call
  // overwrites it. The loop sets it again after each check for the same reason.
  out.set_atc(true);
  for (int32_t p : {4, 8, -1}) {
    GetTGToolPosDef(1, p, out);
    EXPECT_TRUE(out == CToolPos{});
    out.set_atc(true);
  }
  GetTGToolPos(nullptr, 5, out);
  EXPECT_TRUE(out == CToolPos{});
  GetTGToolPosDef(9, 5, out);
  EXPECT_TRUE(out == CToolPos{});
}

TEST_F(TGTable, UseToolIDOnASingleTurretWithOnePosition) {
  CMachDef d;
  CTGDef t = TG(1, "", 0);
  CToolPos p;
  p.set_atc(true);
  t.add_tool_pos(p);
  d.add_component(t);
  Use(d);
  EXPECT_TRUE(TGUseToolID(1));
  EXPECT_TRUE(TGUseToolID(4));  // no group
  // The group is the only component, so it is node 0. Its one position is swapped in the live
  // definition for a default one without the atc flag, and the answer turns to false.
  static_cast<CTGDef*>(the_machine_def.node(0))->clear_tool_pos();
  static_cast<CTGDef*>(the_machine_def.node(0))->add_tool_pos(CToolPos{});
  EXPECT_FALSE(TGUseToolID(1));
}

TEST_F(TGTable, AccessibleWorkPieces) {
  Use(Turrets());
  // The fallback of 1 is no proof of access: TGCanAccessWP still refuses the same pair below.
  EXPECT_EQ(GetTGFirstAccessWP(1), 1);  // none listed
  EXPECT_EQ(GetTGFirstAccessWP(2), 1);
  EXPECT_TRUE(TGCanAccessWP(2, 1));
  EXPECT_FALSE(TGCanAccessWP(1, 1));
  // The arguments are work piece, then group, the reverse of TGCanAccessWP. The answer is an index
  // into the group's access list, or -1 if the work piece is not in it.
  EXPECT_EQ(FindTGAccessWP(1, 2), 0);
  EXPECT_EQ(FindTGAccessWP(2, 2), -1);
  ASSERT_NE(GetTGDefaultAxisSet(2, 1), nullptr);
  EXPECT_STREQ(GetTGDefaultAxisSet(2, 1), "XYZ");
  EXPECT_EQ(GetTGDefaultAxisSet(2, 3), nullptr);
  EXPECT_EQ(GetOpServiceHooks().getTGFlow(2), 2);
}

TEST_F(TGTable, PartSettingsApplyUnlessTheGroupIsLocked) {
  struct Case {
    bool locked;
    int32_t expected;
  };
  for (const Case& c : {Case{false, 3}, Case{true, 8}}) {
    SCOPED_TRACE(c.locked);
    OpenPart(c.locked ? "locked.kvx" : "free.kvx");
    // The 16 bytes hold the group id at 0, the shank size at 4 and the backend at 12. They are
    // copied with memcpy because the double does not start on a multiple of 8.
    uint8_t rec[16] = {};
    const int32_t id = 1, backend = 3;
    const double shank = 0.02;
    std::memcpy(rec, &id, 4);
    std::memcpy(rec + 4, &shank, 8);
    std::memcpy(rec + 12, &backend, 4);
    PutDocRes(kTlhd, 1, rec, sizeof rec);
    CMachDef d = Turrets();
    // The lock has to be set before Use, which decides whether the part's record is applied: an
    // unlocked group takes backend 3 from it, a locked one keeps 8.
    static_cast<CTGDef*>(d.node(FindMachNode(d, MakeCompName(1, 1))))->set_holder_lock(c.locked);
    Use(d);
    EXPECT_EQ(GetTGBackend(1), c.expected);
    // A locked group's own values are remembered for the machine at once; the part's are
    // remembered when the part is saved.
    std::vector<uint8_t> bytes;
    EXPECT_EQ(GetCustomSetting(TGHoldersKey(1), bytes), c.locked);
    SaveTGHolders();
    ASSERT_TRUE(GetCustomSetting(TGHoldersKey(1), bytes));
    ASSERT_EQ(bytes.size(), 16u);
    int32_t remembered = 0;
    std::memcpy(&remembered, bytes.data() + 12, 4);
    EXPECT_EQ(remembered, c.expected);
    ClosePart();
    // Without this, the record saved by the unlocked case would still be there, and the locked
    // case would pass its first check without having stored anything.
    ClearCustomSettings();
  }
}

TEST_F(TGTable, ShortHolderRecordsAreIgnored) {
  OpenPart();
  // One byte short of a full record, so it ends inside the backend field.
  uint8_t rec[15] = {};
  const int32_t backend = 3;
  std::memcpy(rec + 12, &backend, 3);
  PutDocRes(kTlhd, 1, rec, sizeof rec);
  Use(Turrets());
  EXPECT_EQ(GetTGBackend(1), 8);
}

TEST_F(TGTable, SavedHoldersComeBackWithThePart) {
  OpenPart();
  Use(Turrets());
  ASSERT_TRUE(SetTGBackend(2, 5));
  SaveTGHolders();
  // Drops what was remembered for the machine, so the 5 read after the second Use can only come
  // from the part.
  ClearCustomSettings();
  Use(Turrets());
  EXPECT_EQ(GetTGBackend(2), 5);
  EXPECT_EQ(GetTGBackend(1), 8);
}

TEST_F(TGTable, MatricesBetweenGroupAndWorkPiece) {
  CMachDef d = Turrets();
  // Group 1 sits 1 inch up Z from the machine origin.
  trMatrix up;
  // Matrices in the definition are in metres, so 0.0254 is the 1 inch.
  TranslationMatrix(up, {0, 0, 0.0254});
  static_cast<CTGDef*>(d.node(FindMachNode(d, MakeCompName(1, 1))))->set_matrix(up);
  Use(d);
  SetWPPartOffsetCoord(1, 2, 0.25);
  TPt3d p{0, 0, 0};
  TransformTGPosToWP(1, 1, p);
  // The group's origin is 1 inch up and the part offset is 0.25 along Z, which leaves 1 - 0.25 =
  // 0.75 in the work piece's system. The way back must undo this exactly.
  EXPECT_NEAR(p.z, 0.75, 1e-9);
  TransformWPPosToTG(1, 1, p);
  EXPECT_NEAR(p.z, 0, 1e-9);
  trMatrix m;
  GetTGToWPMatrix(1, 1, m);
  TPt3d q{0, 0, 0};
  // The matrix must give the same result as the direct call above.
  TransformPos(q, m);
  EXPECT_NEAR(q.z, 0.75, 1e-9);
}

TEST_F(TGTable, TheToolsSeeTheMachineThroughTheSeam) {
  CMachDef d = Turrets();
  CTGDef* g1 = static_cast<CTGDef*>(d.node(FindMachNode(d, MakeCompName(1, 1))));
  g1->clear_tool_pos();
  CToolPos live;
  live.set_spins_tool(true);
  // Two positions replace the three from Turrets, so the range shrinks to 5 to 6: the default one
  // is at 5 and the tool-spinning one at 6.
  g1->add_tool_pos(CToolPos{});
  g1->add_tool_pos(live);
  Use(d);
  EXPECT_EQ(GetTGCount(), 2);
  EXPECT_EQ(GetWPMaxID(), 1);
  EXPECT_TRUE(MachineHasLinAxis(0));
  // The machine has linear axes X and Z only, so index 1 is the gap.
  EXPECT_FALSE(MachineHasLinAxis(1));
  EXPECT_TRUE(MachineHasLinAxis(2));
  EXPECT_FALSE(TGToolPosSpinsTool(1, 5));
  EXPECT_TRUE(TGToolPosSpinsTool(1, 6));
  EXPECT_TRUE(TGExists(2));
  EXPECT_FALSE(TGExists(3));
  EXPECT_EQ(GetTGMinToolPos(1), 5);
  EXPECT_EQ(GetTGMaxToolPos(1), 6);
}
