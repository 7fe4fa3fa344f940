/*
 * Tests the work-piece table through its public functions. A test builds a small machine
 * definition, installs it with Use, which rebuilds the table, and then reads or changes values by
 * work-piece number and axis index. Records meant to feed the table have to be in the open part
 * before Use, since the rebuild is what reads them; SaveWPTable and SaveWPTableToApp carry values
 * the other way. Change notifications are counted in gChanges, which the fixture zeroes before
 * every test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "document/op_services.h"
#include "document/undo_registry.h"
#include "machine/workpieces/stock_undo_state.h"
#include "geometry/entity_creation.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "pathdata/steppers/mach_tree.h"

using namespace wp_test;

namespace {

const ResType kPinf = FourCC("pinf");
const ResType kBush = FourCC("bush");
const ResType kAxis = FourCC("aXis");


// A table machine with work pieces 1 and 3 under X, and turret group 1 under Z.
CMachDef TwoTables() {
  CMachDef d;
  SetMachText(d.machine_name, "twin");
  d.add_axis(Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_component(WP(1, "X"));
  d.add_component(WP(3, "X"));
  d.add_component(TG(1, "Z"));
  return d;
}

// A lathe: the spindle (work piece 1, optionally with a guide bushing) and turret group 1.
CMachDef Lathe(bool guideBush = false) {
  CMachDef d;
  SetMachText(d.machine_name, "lathe");
  CWPDef w = WP(1, "", true);
  w.set_has_guide_bush(guideBush);
  d.add_component(w);
  d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_component(TG(1, "Z"));
  return d;
}

// Fills just enough of a record to be usable: one stock maximum in X, and the frame axes as unit
// vectors along X and Y. initialStock is 1 because a work piece without it takes its holder's box,
// which would hide the value under test.
WPPartInfo Info(double xMax) {
  WPPartInfo info{};
  info.stockMax[0] = xMax;
  info.initialStock = 1;
  info.frameX[0] = 1;
  info.frameY[1] = 1;
  return info;
}

using WPTable = MachineTablesTest;

}  // namespace

TEST_F(WPTable, NumbersFollowTheComponentIdsWithGaps) {
  Use(TwoTables());
  // Two work pieces give a count of 3: the count is the highest number, gaps included, so a loop
  // from 1 to GetWPCount has to ask WPExists for each number.
  EXPECT_EQ(GetWPCount(), 3);
  EXPECT_TRUE(WPExists(1));
  EXPECT_FALSE(WPExists(2));
  EXPECT_TRUE(WPExists(3));
  EXPECT_FALSE(WPExists(0));
  EXPECT_FALSE(WPExists(4));
  std::string name;
  EXPECT_FALSE(GetWPName(2, &name));
  EXPECT_TRUE(name.empty());
}

TEST_F(WPTable, PartInfoIsReadOnlyAtExactly240Bytes) {
  struct Case {
    size_t size;
    double expected;
  };
  for (const Case& c : {Case{240, 7.0}, Case{239, 0.0}, Case{241, 0.0}}) {
    SCOPED_TRACE(c.size);
    OpenPart();
    std::vector<uint8_t> bytes(c.size, 0);
    uint8_t image[kPartInfoBytes];
    EncodePartInfo(Info(7.0), image);
    // For 239 bytes the copy stops one short; for 241 it copies the 240 the image has and leaves
    // the last byte 0. It neither reads past image nor writes past bytes.
    std::memcpy(bytes.data(), image, std::min(c.size, kPartInfoBytes));
    PutDocRes(kPinf, 1, bytes.data(), bytes.size());
    Use(TwoTables());
    EXPECT_DOUBLE_EQ(GetWPStockMax(1, 0), c.expected);
    ClosePart();
  }
}

TEST_F(WPTable, GuideBushingIsReadByItsVersionAndShortBlocksFallBack) {
  struct Case {
    int32_t version;
    size_t size;
    double faceZ, outerDia;
    bool checkSwiss;
  };
  const GuideBushInfo def = [] {
    SetPartUnits(true);
    return DefaultGuideBush();
  }();
  const Case cases[] = {
      {3, 48, 5.0, 9.0, true},             // all fields
      {2, 48, 5.0, 9.0, false},            // no check-Swiss flag before version 3
      {1, 48, 5.0, 0.0, false},            // no outer diameter before version 2
      {3, 20, def.faceZ, 0.0, false},      // too short for its version: defaults
      {1, 35, def.faceZ, 0.0, false},
      {0, 48, def.faceZ, 0.0, false},      // no such version
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << ", " << c.size << " bytes");
    OpenPart();
    uint8_t block[48] = {};
    GuideBushInfo b;
    b.faceZ = 5;
    b.totalDepth = 6;
    b.innerDepth = 7;
    b.length4 = 8;
    b.outerDia = 9;
    b.checkSwiss = 1;
    EncodeGuideBush(b, block);
    // The version sits in the first four bytes. Overwriting it after encoding keeps the fields the
    // same in all cases, so a difference in the results comes from the version or the stored
    // length.
    std::memcpy(block, &c.version, 4);
    PutDocRes(kBush, 1, block, c.size);
    Use(Lathe(true));
    EXPECT_DOUBLE_EQ(GetWPGuideBushFaceZ(1), c.faceZ);
    EXPECT_DOUBLE_EQ(GetWPGuideBushOuterDia(1), c.outerDia);
    EXPECT_EQ(GetWPCheckSwiss(1), c.checkSwiss);
    ClosePart();
  }
}

TEST_F(WPTable, SpinningStockIsSymmetricAndRefusesZero) {
  Use(Lathe());
  // Spinning stock has one radius: a Y maximum of -2.5 loses its sign and makes both X and Y run
  // from -2.5 to 2.5. All that counts as a single change notification.
  EXPECT_TRUE(SetWPStockMax(1, 1, -2.5));
  CBox3d box;
  ASSERT_TRUE(GetWPBox(1, box));
  EXPECT_DOUBLE_EQ(box.max.x, 2.5);
  EXPECT_DOUBLE_EQ(box.max.y, 2.5);
  EXPECT_DOUBLE_EQ(box.min.x, -2.5);
  EXPECT_DOUBLE_EQ(box.min.y, -2.5);
  EXPECT_DOUBLE_EQ(GetWPStockMin(1, 1), -2.5);
  EXPECT_EQ(gChanges, 1);
  EXPECT_FALSE(SetWPStockMax(1, 0, 1e-9));
  EXPECT_FALSE(SetWPStockMin(1, 1, -1e-9));
  EXPECT_DOUBLE_EQ(GetWPStockMax(1, 0), 2.5);
  EXPECT_TRUE(SetWPStockMin(1, 0, 4));
  EXPECT_DOUBLE_EQ(GetWPStockMax(1, 1), 4);
  EXPECT_DOUBLE_EQ(GetWPStockMin(1, 0), -4);
}

TEST_F(WPTable, PartOffsetMovesTheMatricesOnlyBeyondItsTolerance) {
  Use(TwoTables());
  // A copy, because the pointer's target may be rewritten by the offset change and would then
  // compare equal to itself.
  const trMatrix before = *GetWPToWorldMatrix(1);
  SetWPPartOffsetCoord(1, 2, 1e-13);
  EXPECT_EQ(gChanges, 0);
  EXPECT_TRUE(EqualMatrix(*GetWPToWorldMatrix(1), before));
  SetWPPartOffsetCoord(1, 2, 2.0);
  EXPECT_EQ(gChanges, 1);
  TPt3d p{0, 0, 0};
  TransformPos(p, *GetWPToWorldMatrix(1));
  EXPECT_NEAR(p.z, 2.0, 1e-12);
  // The point goes from 0 to 2 in world and back to 0, which holds only if the inverse matrix
  // follows the offset along with the forward one.
  TransformPos(p, *GetWorldToWPMatrix(1));
  EXPECT_NEAR(p.z, 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(GetOpServiceHooks().wpPartOffsetZ(), 2.0);
}

TEST_F(WPTable, WorkPieceWithoutInitialStockTakesItsHoldersBox) {
  Use(TwoTables());
  // CBox3d lists its maximum corner first, so this box runs from -4 to 4 in X and Y and from -10
  // to 0 in Z.
  CBox3d holder{{4, 4, 0}, {-4, -4, -10}};
  ASSERT_TRUE(SetWPStockBox(1, 0, holder));
  SetWPInitialStock(1, true);
  SetWPInitialStock(3, false);
  SetWPStockMax(3, 2, 5);
  CBox3d box;
  // Work piece 3 shows the holder's 4 in X, while Z runs from -5 to 5: still 10 deep like the
  // holder's box, but with the top at the 5 set for this piece.
  ASSERT_TRUE(GetWPStockBox(3, 0, box));
  EXPECT_DOUBLE_EQ(box.max.z, 5);
  EXPECT_DOUBLE_EQ(box.min.z, -5);
  EXPECT_DOUBLE_EQ(box.max.x, 4);
  EXPECT_DOUBLE_EQ(GetWPStockMax(3, 0), 4);
  EXPECT_DOUBLE_EQ(GetWPStockMin(3, 2), -5);
  // The stock fit of entity creation reads the same box.
  CBox3d fit;
  ASSERT_TRUE(GetStockFitHooks().stockBoxOfCS(0, &fit));
  EXPECT_DOUBLE_EQ(fit.min.z, -10);
}

// Work piece 32 spins its part and is still not counted, while 31 is: the two machines sit on
// either side of the limit.
TEST_F(WPTable, OnlyWorkPiecesUpTo31CountAsSpinning) {
  CMachDef d;
  d.add_component(WP(1, ""));
  d.add_component(WP(32, "", true));
  Use(d);
  EXPECT_FALSE(AnyWPSpinsPart());
  CMachDef e;
  e.add_component(WP(1, ""));
  e.add_component(WP(31, "", true));
  Use(e);
  EXPECT_TRUE(AnyWPSpinsPart());
}

TEST_F(WPTable, NumbersWithoutAWorkPieceAnswerNeutrally) {
  Use(TwoTables());
  for (int32_t n : {-1, 0, 2, 4, 40000}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(GetWPStockMax(n, 0), 0);
    EXPECT_FALSE(SetWPStockMax(n, 0, 3));
    SetWPClearance(n, 1, 3);
    EXPECT_EQ(GetWPClearance(n, 1), 0);
    EXPECT_FALSE(WPHasLinAxis(n, 0));
    double rate = -1;
    EXPECT_FALSE(GetWPRotAxisMaxRapid(n, 0, &rate));
    EXPECT_EQ(rate, -1);
    EXPECT_TRUE(EqualMatrix(*GetWPToWorldMatrix(n), trMatrix{}));
    EXPECT_EQ(GetWPRotZeroAngle(n, 0), 0);
  }
  // Axis indices outside 0 to 2 on an existing work piece.
  for (int i : {-1, 3}) {
    EXPECT_FALSE(WPHasLinAxis(1, i));
    EXPECT_EQ(GetWPStockMax(1, i), 0);
    EXPECT_FALSE(WPHasRotAxis(1, i));
  }
  EXPECT_EQ(gChanges, 0);
}

TEST_F(WPTable, LinearAxisLimitsAreInDocumentUnits) {
  CMachDef d = TwoTables();
  // Node 0 is X, the first axis added. Definition limits are in metres: -0.254 / 0.0254 gives -10
  // inches and 0.508 / 0.0254 gives 20.
  static_cast<CAxisDef*>(d.node(0))->set_limits(true, -0.254, 0.508);
  Use(d);
  EXPECT_TRUE(WPHasLinAxis(1, 0));
  EXPECT_FALSE(WPHasLinAxis(1, 2));
  bool limited = false;
  double limits[2] = {};
  ASSERT_TRUE(GetWPLinAxisLimits(1, 0, &limited, limits));
  EXPECT_TRUE(limited);
  EXPECT_NEAR(limits[0], -10, 1e-9);
  EXPECT_NEAR(limits[1], 20, 1e-9);
}

TEST_F(WPTable, SaveAndReopenKeepsTheRecordsOfThePart) {
  OpenPart();
  Use(Lathe(true));
  SetWPStockMax(1, 0, 3);
  SetWPStockMax(1, 2, 1.5);
  SetWPClearance(1, 2, 0.75);
  SetWPChuckWidth(1, 0.5);
  SetWPGuideBushOuterDia(1, 1.25);
  SetWPCheckSwiss(1, 0x101);  // the low byte alone counts
  SaveWPTable();
  EXPECT_EQ(DocRes(kPinf, 1).size(), 240u);
  EXPECT_EQ(DocRes(kAxis, 1).size(), 228u);
  const std::vector<uint8_t> bush = DocRes(kBush, 1);
  ASSERT_EQ(bush.size(), 48u);
  EXPECT_EQ(bush[0], 3);
  // A rebuild from another machine and back reads the part's records again.
  Use(TwoTables());
  Use(Lathe(true));
  EXPECT_DOUBLE_EQ(GetWPStockMax(1, 0), 3);
  EXPECT_DOUBLE_EQ(GetWPStockMax(1, 2), 1.5);
  EXPECT_DOUBLE_EQ(GetWPClearance(1, 2), 0.75);
  EXPECT_DOUBLE_EQ(GetWPChuckWidth(1), 0);  // guide-bushing work pieces have no chuck width
  EXPECT_DOUBLE_EQ(GetWPGuideBushOuterDia(1), 1.25);
  EXPECT_TRUE(GetWPCheckSwiss(1));
}

TEST_F(WPTable, ValuesRememberedForAMachineAreInMetres) {
  Use(TwoTables());
  SetWPStockMax(1, 0, 10);  // inches
  SetWPPartOffsetCoord(1, 2, 1);
  SaveWPTableToApp();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(GetCustomSetting("MRK Part Info, WP #1, 'twin'", bytes));
  ASSERT_EQ(bytes.size(), 240u);
  WPPartInfo info;
  DecodePartInfo(bytes.data(), info);
  // 10 inches times 0.0254 is 0.254 metres in the stored record; read back for a millimetre part
  // that becomes 254, and the offset of 1 inch becomes 25.4.
  EXPECT_NEAR(info.stockMax[0], 0.254, 1e-9);
  // A millimetre part on the same machine starts from them.
  SetPartUnits(false);
  Use(TwoTables());
  EXPECT_NEAR(GetWPStockMax(1, 0), 254, 1e-6);
  EXPECT_NEAR(GetWPPartOffsetCoord(1, 2), 25.4, 1e-6);
  // A remembered entry of another size is ignored.
  PutCustomSetting("MRK Part Info, WP #1, 'twin'", bytes.data(), 100);
  Use(TwoTables());
  EXPECT_EQ(GetWPStockMax(1, 0), 0);
}

TEST_F(WPTable, NewWorkPiecesStartFromTheCarryOverStockRotatedForALathe) {
  OpenPart();
  Use(TwoTables());
  CBox3d box{{1, 2, 3}, {-4, -5, -6}};
  SetWPStockBox(1, 0, box);
  SaveWPTable();  // work piece 1's box becomes the carry-over default
  // With the part closed, its records can't supply the values, so what work piece 3 shows next is
  // the carry-over default.
  ClosePart();
  Use(TwoTables());
  EXPECT_DOUBLE_EQ(GetWPStockMax(3, 1), 2);
  // A lathe's X, Y, Z are the mill's Y, Z, X.
  Use(Lathe());
  // Lathe Z comes from mill X, which is 1, and lathe X from mill Y, which is 2.
  EXPECT_DOUBLE_EQ(GetWPStockMax(1, 2), 1);
  EXPECT_DOUBLE_EQ(GetWPStockMax(1, 0), 2);
}

TEST_F(WPTable, ThePositionModeStackDecidesTheDisplayFramePosition) {
  EXPECT_FALSE(UseDisplayFramePosition());
  PushWPPositionMode(true);
  EXPECT_TRUE(UseDisplayFramePosition());
  PushWPPositionMode(false);
  EXPECT_FALSE(UseDisplayFramePosition());
  PopWPPositionMode();
  EXPECT_TRUE(UseDisplayFramePosition());
  PopWPPositionMode();
  PopWPPositionMode();  // popping an empty stack does nothing
  EXPECT_FALSE(UseDisplayFramePosition());
}

TEST_F(WPTable, StockBoxesSwapForUndo) {
  Use(TwoTables());
  SetWPStockBox(1, 0, CBox3d{{1, 1, 1}, {0, 0, 0}});
  std::vector<CBox3d> saved;
  ASSERT_TRUE(CopyWPStockBoxes(saved));
  // One box per number up to the count, so absent work piece 2 has a slot too, and work piece n is
  // at index n - 1.
  ASSERT_EQ(saved.size(), 3u);
  SetWPStockBox(1, 0, CBox3d{{9, 9, 9}, {0, 0, 0}});
  // The call exchanges both sides: the table gets 1 back and saved holds 9, so the same vector can
  // serve the redo.
  SwapWPStockBoxes(saved);
  EXPECT_DOUBLE_EQ(GetWPStockMax(1, 0), 1);
  EXPECT_DOUBLE_EQ(saved[0].max.x, 9);
}

TEST_F(WPTable, AStockUndoAfterAWorkPieceWasAddedRestoresOnlyThePiecesKnownAtCapture) {
  RegisterStockUndoState();
  Use(TwoTables());
  SetWPStockBox(1, 0, CBox3d{{1, 1, 1}, {0, 0, 0}});
  auto state = UndoStateFactoryRegistry::Create(14);
  ASSERT_NE(state, nullptr);
  state->Capture();
  SetWPStockBox(1, 0, CBox3d{{9, 9, 9}, {0, 0, 0}});
  CMachDef three = TwoTables();
  // The count grows from 3 to 5 between capture and swap, so the state holds no box for work piece
  // 5.
  three.add_component(WP(5, "X"));
  Use(three);
  SetWPStockBox(1, 0, CBox3d{{9, 9, 9}, {0, 0, 0}});
  SetWPStockBox(5, 0, CBox3d{{7, 7, 7}, {0, 0, 0}});
  state->Swap();  // undo
  EXPECT_DOUBLE_EQ(GetWPStockMax(1, 0), 1);
  EXPECT_DOUBLE_EQ(GetWPStockMax(5, 0), 7);  // added after the capture: left alone
  state->Swap();  // redo
  EXPECT_DOUBLE_EQ(GetWPStockMax(1, 0), 9);
}

TEST_F(WPTable, TailstockHomeIsInWorkPieceCoordinates) {
  CMachDef d = Lathe();
  TPt3d p;
  Use(d);
  EXPECT_EQ(GetTailstockHomePos(1, p), -1);
  CComponentDef tail(CComponentDef::kOther, 901);
  trMatrix m;
  TranslationMatrix(m, {0, 0, 0.0254 * 4});
  tail.set_matrix(m);
  d.add_component(tail);
  Use(d);
  SetWPPartOffsetCoord(1, 2, 1);
  ASSERT_EQ(GetTailstockHomePos(1, p), 0);
  EXPECT_NEAR(p.z, 2, 1e-9);  // 4 inches up, less the offset in the matrix and the offset itself
}
