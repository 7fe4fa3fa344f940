// Moving the part origin: the levels of operation and process records by machine type and kind,
// records cut short, toolpaths, stock, part offset, geometry in fixed and modifiable CSs, and the
// undo step that undo and redo replay.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/undo/geo_undo_states.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/cs_edit.h"
#include "geometry/le_codec.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "solids/tests/transforms/xform_fixture.h"
#include "solids/transforms/move_origin.h"
#include "solids/transforms/move_origin_window.h"
#include "platform/window_slots.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

namespace {

using lecodec::GetF64;
using lecodec::PutF64;
using lecodec::PutI32;

// One double of the operation record and the component of the shift it takes. The offset counts
// bytes from the record's start and need not be a multiple of eight (41, 49), so the tests go
// through GetF64 and PutF64 instead of a double pointer.
struct Field {
  int32_t offset;
  int axis;  // 0 X, 1 Y, 2 Z
};

// Every double field the table of shifted levels names, with the flags that select some of them.
const int32_t kAllFields[] = {41, 49, 57, 81, 97, 402, 410, 469, 477, 475, 489, 497, 509, 571, 793,
                              3122, 3130, 3342, 3708, 3716, 3724};

// A 32-bit setting at a byte offset that decides which fields are shifted. It takes four bytes,
// the width RowRecord uses when it looks for overlaps.
struct Flag {
  int32_t offset;
  int32_t value;
};

// One machine type and kind with the fields expected to move. Whatever shifted leaves out must
// keep its bytes, so a row also states what is not touched.
struct Row {
  const char* name;
  int32_t machine, kind;
  std::vector<Flag> flags;
  std::vector<Field> shifted;
};

// Built once and shared. Other tests take Rows()[0] as the mill drill record with its seven Z
// levels, so that row has to stay first.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"mill drill", 0, 0, {}, {{41, 2}, {49, 2}, {57, 2}, {402, 2}, {410, 2}, {509, 2}, {3342, 2}}},
      {"mill contour with its plane point", 0, 1, {{3346, 1}},
       {{41, 2}, {49, 2}, {57, 2}, {402, 2}, {410, 2}, {509, 2}, {3708, 0}, {3716, 1}, {3724, 2}}},
      {"mill pocket without it", 0, 2, {{3346, 0}}, {{41, 2}, {49, 2}, {57, 2}, {402, 2}, {410, 2}, {509, 2}}},
      {"mill thread mill", 0, 3, {}, {{41, 2}, {49, 2}, {57, 2}, {402, 2}, {410, 2}, {3122, 2}, {3130, 2}}},
      {"mill surface", 0, 4, {}, {{41, 2}, {49, 2}, {57, 2}, {402, 2}, {410, 2}, {571, 2}}},
      {"mill of no kind", 0, 5, {}, {{41, 2}, {49, 2}, {57, 2}, {402, 2}, {410, 2}}},
      {"lathe contour, mode 3", 1, 0, {{113, 3}}, {{81, 0}, {97, 0}, {41, 0}, {49, 0}, {57, 0}, {475, 0}}},
      {"lathe contour, mode 1", 1, 0, {{113, 1}}, {{81, 0}, {97, 0}}},
      {"lathe rough, modes 4 and 2", 1, 1, {{113, 4}, {483, 2}},
       {{81, 0}, {97, 0}, {41, 0}, {49, 0}, {57, 0}, {475, 0}, {793, 0}}},
      {"lathe rough, modes 0 and 2", 1, 1, {{113, 0}, {483, 2}}, {{81, 0}, {97, 0}, {793, 0}}},
      {"lathe thread", 1, 2, {}, {{81, 0}, {97, 0}, {469, 0}, {477, 0}}},
      {"lathe drill", 1, 3, {}, {{81, 0}, {97, 0}, {41, 0}, {49, 0}, {57, 0}, {489, 0}, {497, 0}}},
      {"lathe utility", 1, 4, {}, {{81, 0}, {97, 0}}},
      {"no machine", 2, 0, {}, {}},
  };
  return rows;
}

// True when two byte ranges share a byte; ranges that only touch do not count. With widths of 8,
// 469 and 475 overlap (469 runs to 476), while 469 and 477 do not.
bool Overlaps(int32_t a, int32_t wa, int32_t b, int32_t wb) { return a < b + wb && b < a + wa; }

// A record of the row's machine and kind: a byte pattern, a distinct value in every field the row
// shifts and in every other named field its flags leave room for, then the flags.
trOpInfo RowRecord(const Row& r) {
  trOpInfo info;
  // The pattern wraps at 256 and leaves hardly any zero bytes, so a stray write anywhere in the
  // record shows up in the byte comparison.
  for (int i = 0; i < kOpInfoSize; ++i) info.bytes[i] = uint8_t(i * 13 + 7);
  double v = 1.25;
  for (int32_t off : kAllFields) {
    // Some named fields share bytes because different kinds use them. A field that would damage a
    // flag or a shifted field of this row is skipped: where 475 is shifted, 469 and 477 are left
    // as pattern, since 475 to 482 cuts into both.
    bool clash = false;
    for (const Flag& f : r.flags) clash |= Overlaps(off, 8, f.offset, 4);
    for (const Field& s : r.shifted)
      if (s.offset != off) clash |= Overlaps(off, 8, s.offset, 8);
    // The step happens only for fields really written, so the values run 4.75, 8.25, 11.75 and so
    // on, and no two written fields get the same number.
    if (!clash) PutF64(info.bytes + off, v += 3.5);
  }
  // Machine type at byte 0 and kind at byte 4 select the row's case in the shift. They and the
  // flags go in last, over the byte pattern.
  PutI32(info.bytes, r.machine);
  PutI32(info.bytes + 4, r.kind);
  for (const Flag& f : r.flags) PutI32(info.bytes + f.offset, f.value);
  return info;
}

// Any axis other than 0 or 1 reads Z.
double Along(const TPt3d& d, int axis) { return axis == 0 ? d.x : axis == 1 ? d.y : d.z; }

// The three components differ by factors of ten, so a field shifted along the wrong axis gives a
// wrong value instead of passing by chance.
TEST(ShiftOpInfoOrigin, EachMachineTypeAndKindShiftsItsFieldsAndNoOtherByte) {
  const TPt3d d{1, 10, 100};
  for (const Row& r : Rows()) {
    SCOPED_TRACE(r.name);
    const trOpInfo before = RowRecord(r);
    trOpInfo want = before;
    // The expected value uses the same double addition on the same start value, which is why the
    // records can be compared byte for byte without a tolerance.
    for (const Field& f : r.shifted) PutF64(want.bytes + f.offset, GetF64(before.bytes + f.offset) + Along(d, f.axis));
    trOpInfo got = before;
    ShiftOpInfoOrigin(got, d);
    for (int i = 0; i < kOpInfoSize; ++i)
      ASSERT_EQ(got.bytes[i], want.bytes[i]) << "byte " << i;
  }
}

// A field is shifted only if all eight of its bytes lie within the given length. Field 509 ends at
// 517, so length 517 includes it and 516 does not.
TEST(ShiftOpInfoOrigin, ARecordCutShortIsShiftedOnlyWhereItsBytesAre) {
  const Row& drill = Rows()[0];
  const trOpInfo full = RowRecord(drill);
  const TPt3d d{0, 0, -5};
  struct Case {
    size_t length;
    std::vector<int32_t> shifted;
  } cases[] = {
      {kOpInfoSize, {41, 49, 57, 402, 410, 509, 3342}},
      {3349, {41, 49, 57, 402, 410, 509}},  // one byte short of 3342's end
      {517, {41, 49, 57, 402, 410, 509}},
      {516, {41, 49, 57, 402, 410}},
      {48, {}},                             // 41 ends at 49
      {7, {}},                              // not even the kind
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // The record sits at the start of a larger block; what lies past its length must stay.
    std::vector<uint8_t> block(size_t(kOpInfoSize) + 16, 0xA5);
    // Only the first c.length bytes come from the record; the rest stays 0xA5, so a write past the
    // length changes the block and fails the final comparison.
    std::memcpy(block.data(), full.bytes, c.length);
    const std::vector<uint8_t> before = block;
    // The return value is the number of fields shifted, 0 when the record is too short to hold
    // machine type and kind.
    EXPECT_EQ(ShiftOpInfoBytes(block.data(), c.length, d), int32_t(c.shifted.size()));
    std::vector<uint8_t> want = before;
    for (int32_t off : c.shifted) PutF64(want.data() + off, GetF64(before.data() + off) - 5);
    EXPECT_EQ(block, want);
  }
}

// ---- The move on a part --------------------------------------------------------------------------

struct MachineState {
  // Boxes are written with the max corner first: here max is (4, 3, 2) and min is (-1, -2, -6).
  CBox3d stock{{4, 3, 2}, {-1, -2, -6}};
  // Indexed 0 to 2. There is one offset for the whole machine: the hooks ignore the work piece
  // when reading it and only note the number when writing.
  double offset[3] = {0.5, 0.25, 3};
  int32_t offsetWorkpiece = 0;  // the work piece whose offset was last written
  // Work pieces 1 to this count exist. A test that raises it must also mark the machine CSs stale
  // and ensure them again.
  int32_t workpieces = 1;
  // Counts calls of the setStockBox hook, so a refused move can be shown to have written nothing.
  int stockWrites = 0;
  bool lathe = false;
  // Flows 1 and 3 have a tool-change park location for work piece 1, the others none.
  TPt3d park[33] = {};
  // Both park hooks ask this first; entries of park for other flows are never handed out or
  // written.
  bool parks(int32_t wp, int32_t flow) const { return wp == 1 && (flow == 1 || flow == 3); }
  MachineState() {
    park[1] = {10, 20, 30};
    park[3] = {-4, 0, 12.5};
  }
};
// The hook lambdas capture nothing and reach the running test's machine through this pointer. It
// is set before the hooks are installed and cleared after they are removed.
MachineState* gMachine = nullptr;

// Fixture for moves on a part. The move reads and writes stock, part offset and park locations
// through hooks that end in machine_, while operations, processes and geometry are real document
// data. Tests build these, move the origin by v and expect values to change by -v.
class MoveOriginTest : public xformtest::XformTest {
 protected:
  void SetUp() override {
    xformtest::XformTest::SetUp();
    gMachine = &machine_;
    InstallMovePartOrigin();
    MoveOriginHooks h;
    h.getStockBox = [](int32_t wp, int16_t, CBox3d* box) {
      // Only work piece 1 has a stock box; for others the box is left untouched and false is
      // returned.
      if (wp != 1) return false;
      *box = gMachine->stock;
      return true;
    };
    h.setStockBox = [](int32_t, int16_t, const CBox3d& box) {
      gMachine->stock = box;
      ++gMachine->stockWrites;
    };
    h.partOffset = [](int32_t, int i) { return gMachine->offset[i]; };
    h.setPartOffset = [](int32_t wp, int i, double v) {
      gMachine->offset[i] = v;
      gMachine->offsetWorkpiece = wp;
    };
    h.getAutoPark = [](int32_t wp, int32_t flow, TPt3d* p) {
      if (!gMachine->parks(wp, flow)) return false;
      *p = gMachine->park[flow];
      return true;
    };
    h.setAutoPark = [](int32_t wp, int32_t flow, const TPt3d& p) {
      // A write for a flow without a park location is dropped.
      if (gMachine->parks(wp, flow)) gMachine->park[flow] = p;
    };
    SetMoveOriginHooks(h);
    MachineDefHooks m;
    m.isLathePart = [] { return gMachine->lathe; };
    m.wpCount = [] { return gMachine->workpieces; };
    m.wpExists = [](int32_t wp) { return wp >= 1 && wp <= gMachine->workpieces; };
    m.getWPName = [](int32_t wp, std::string* name) {
      *name = "Piece " + std::string(1, char('A' + wp - 1));
      return wp >= 1 && wp <= gMachine->workpieces;
    };
    // The work piece requires its standard XY CS: the part's CS of that placement is fixed.
    m.getWPDef = [](int32_t wp, std::vector<RequiredCSDef>* required) {
      // The answer depends only on whether the work piece exists. The list may be null, when the
      // caller wants just that answer.
      if (wp < 1 || wp > gMachine->workpieces) return false;
      if (required) required->assign(1, RequiredCSDef{});
      return true;
    };
    SetMachineDefHooks(m);
    // Must come after the machine hooks, because getWPDef tells which CSs the work pieces require.
    // WPStdCS can then find the one for work piece 1.
    EnsureMachineCSs();
    wpCS_ = WPStdCS(1, kStdXY);
    // The work piece's standard CS carries a negative number, unlike 0 for none; tests pass it on
    // as an operation's CS like any other.
    ASSERT_LT(wpCS_, 0);
  }
  void TearDown() override {
    // The hooks go before gMachine is cleared, so none of them can run on a null pointer.
    SetMoveOriginHooks(MoveOriginHooks{});
    SetMachineDefHooks(MachineDefHooks{});
    SetOriginShiftApplier(nullptr);
    gMachine = nullptr;
    xformtest::XformTest::TearDown();
  }

  // A complete operation in CS cs of process group g with the row's record and a toolpath of one
  // line from (0, 0, 0) to (1, 2, 3).
  int16_t Op(int16_t op, const Row& row, int16_t cs, int16_t group) {
    EXPECT_TRUE(NewOp(op));
    SetOpStatus(op, 2);
    SetOpInfo(op, RowRecord(row));
    SetOpCS(op, cs);
    SetOpProcessID(op, group);
    CPath path;
    // The toolpath is stored under the operation's data index, the same index PathEnd opens later,
    // so the path must be closed again before the helper returns.
    EXPECT_TRUE(path.open_ex(0, GetOpDataIndex(op), false, 1, 0));
    path.clear();
    path.append(MakeLineFeature({0, 0, 0}, {1, 2, 3}));
    EXPECT_TRUE(path.close());
    return op;
  }
  static double OpField(int16_t op, int32_t off) {
    trOpInfo info;
    GetOpInfo(&info, op);
    return GetF64(info.bytes + off);
  }
  // Reads the end of the path's first feature, which is (1, 2, 3) for a path made by Op until a
  // move shifts it.
  static TPt3d PathEnd(int16_t op) {
    CPath path;
    EXPECT_TRUE(path.open(0, GetOpDataIndex(op)));
    CFeature f;
    EXPECT_TRUE(path.get(0, f));
    return f.end();
  }
  // Stored processes of group g: count entries of a drill record, the last one cut to tail bytes.
  static void PutProcesses(int16_t g, int count, size_t tail) {
    const trOpInfo info = RowRecord(Rows()[0]);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
      // An entry is 3851 bytes with the operation record starting at byte 24. Entries follow each
      // other without padding, so field 41 of the second one is at 3851 + 24 + 41.
      std::vector<uint8_t> entry(3851, 0);
      std::memcpy(entry.data() + 24, info.bytes, kOpInfoSize);
      // The tail counts the 24 leading bytes too: 544 leaves 520 bytes of record. A tail of 0
      // keeps the last entry whole.
      if (i == count - 1 && tail) entry.resize(tail);
      bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    Handle h = NewHandle(int32_t(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    AddDocResCk(h, FourCC("prcs"), g, "Process group info");
  }
  // Returns a copy of the bytes, so a result taken before a move stays valid for comparison
  // afterwards. A missing resource gives an empty vector.
  static std::vector<uint8_t> Processes(int16_t g) {
    Handle h = GetDocRes(FourCC("prcs"), g, true);
    if (!h || !*h) return {};
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    return std::vector<uint8_t>(p, p + GetHandleSize(h));
  }

  // A copy of the current CS with its origin elsewhere, made current.
  static int16_t ModifiableCS() {
    // The copy becomes the current CS, which is how its number is found on the next line.
    NewCSCopyOfCurrent();
    const int16_t cs = GetCurCS();
    // A CS at the placement the work piece requires is fixed, so the copy has to leave that
    // placement before it counts as modifiable.
    MoveCSOriginTo({10, 20, 30}, cs);
    EXPECT_TRUE(CanModifyCS(cs));
    return cs;
  }

  MachineState machine_;
  int16_t wpCS_ = 0;
};

TEST_F(MoveOriginTest, AMillDrillOperationIsLoweredWithItsToolpathStockAndPartOffsetAndUndoRedoAlternate) {
  const int16_t op = Op(1, Rows()[0], wpCS_, 0);
  const int32_t fields[] = {41, 49, 57, 402, 410, 509, 3342};
  std::vector<double> before;
  for (int32_t f : fields) before.push_back(OpField(op, f));
  // A copy of the state, because the move changes machine_ in place.
  const MachineState start = machine_;

  MovePartOriginCommand({0, 0, 5}, 1);
  // Compares with the values from before the first move, not with the previous step, so an undo or
  // redo that shifted twice would show. dz is the change expected: -5 for a move by +5, 0 after
  // undo.
  auto expectShifted = [&](double dz) {
    for (size_t i = 0; i < std::size(fields); ++i) EXPECT_DOUBLE_EQ(OpField(op, fields[i]), before[i] + dz) << fields[i];
    xformtest::XformTest::ExpectPt(PathEnd(op), {1, 2, 3 + dz});
    xformtest::XformTest::ExpectPt(machine_.stock.min, start.stock.min + TPt3d{0, 0, dz});
    xformtest::XformTest::ExpectPt(machine_.stock.max, start.stock.max + TPt3d{0, 0, dz});
    EXPECT_DOUBLE_EQ(machine_.offset[2], start.offset[2] + dz);
    EXPECT_DOUBLE_EQ(machine_.offset[0], start.offset[0]);
    // The work piece's CS is the part's here, so its park locations move by the shift itself.
    for (int32_t flow : {1, 3}) xformtest::XformTest::ExpectPt(machine_.park[flow], start.park[flow] + TPt3d{0, 0, dz});
  };
  {
    SCOPED_TRACE("moved");
    expectShifted(-5);
  }
  // The remembered move is v as given, not the -v applied to the data.
  EXPECT_DOUBLE_EQ(LastOriginMove().z, 5);
  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  {
    SCOPED_TRACE("undone");
    expectShifted(0);
  }
  RedoNextStep();
  {
    SCOPED_TRACE("redone");
    expectShifted(-5);
  }
}

// Both operations refer to process group 7. Shifting once per operation instead of once per group
// would lower the levels by 10 instead of 5. In the short entry 509 still fits, ending at 517 of
// 520, but 3342 does not.
TEST_F(MoveOriginTest, AProcessUsedByTwoOperationsIsShiftedOnceAndAShortEntryOnlyWhereItsBytesAre) {
  PutProcesses(7, 2, 24 + 520);  // the second entry holds the record up to byte 520
  const std::vector<uint8_t> before = Processes(7);
  ASSERT_EQ(before.size(), size_t(3851 + 544));
  Op(1, Rows()[0], wpCS_, 7);
  Op(2, Rows()[0], wpCS_, 7);
  MovePartOriginCommand({0, 0, 5}, 1);
  const std::vector<uint8_t> after = Processes(7);
  ASSERT_EQ(after.size(), before.size());
  std::vector<uint8_t> want = before;
  for (int32_t off : {41, 49, 57, 402, 410, 509, 3342})
    PutF64(want.data() + 24 + off, GetF64(before.data() + 24 + off) - 5);
  for (int32_t off : {41, 49, 57, 402, 410, 509})
    PutF64(want.data() + 3851 + 24 + off, GetF64(before.data() + 3851 + 24 + off) - 5);
  EXPECT_EQ(after, want);
}

// Levels and toolpath are stated relative to the operation's CS. A modifiable CS is itself moved,
// so shifting them too would count the move twice.
TEST_F(MoveOriginTest, AnOperationOfAModifiableCSKeepsItsLevelsAndToolpath) {
  const int16_t user = ModifiableCS();
  const int16_t op = Op(1, Rows()[0], user, 0);
  const double z = OpField(op, 41);
  MovePartOriginCommand({0, 0, 5}, 1);
  EXPECT_DOUBLE_EQ(OpField(op, 41), z);
  xformtest::XformTest::ExpectPt(PathEnd(op), {1, 2, 3});
}

TEST_F(MoveOriginTest, GeometryOfAFixedCSMovesWholeWhileAModifiableCSMovesInsteadOfItsGeometry) {
  // The point and the arc are made while the fixed CS is current; ModifiableCS below then
  // switches, so the second point belongs to the new CS.
  const int16_t fixed = GetCurCS();
  ASSERT_FALSE(CanModifyCS(fixed));
  const GeoRef p = Point(1, 1, 1);
  // An arc whose ends are joined to nothing: its stored ends must move with its centre.
  const GeoRef arc = Circle({2, 0, 0}, 1);
  trCircle a;
  ASSERT_TRUE(GetCircleRecord(arc.slot, false, a));
  a.end[0] = 2, a.end[1] = 1;  // a quarter from (3, 0) to (2, 1)
  PutCircleRecord(arc.slot, false, a);
  const int16_t user = ModifiableCS();
  const GeoRef q = Point(4, 4, 4);
  // Part coordinates are taken before the move, to compare with the same point seen from the work
  // piece's CS afterwards.
  const TPt3d qPart = Start(q, wpCS_);

  MovePartOriginCommand({1, 2, 5}, 1);
  ExpectPt(Start(p, wpCS_), {0, -1, -4});
  ExpectPt(Centre(arc, wpCS_), {1, -2, -5});
  ExpectPt(Start(arc, wpCS_), {2, -2, -5});
  ExpectPt(End(arc, wpCS_), {1, -1, -5});
  // The stored coordinates stay (4, 4, 4) because the CS under them moved. Seen from the part, the
  // point still shifts by -(1, 2, 5).
  trPoint qr;
  ASSERT_TRUE(GetPointRecord(q.slot, false, qr));
  EXPECT_DOUBLE_EQ(qr.x, 4);
  EXPECT_DOUBLE_EQ(qr.z, 4);
  ExpectPt(Start(q, wpCS_), qPart - TPt3d{1, 2, 5});

  UndoLastStep();
  ExpectPt(Start(p, wpCS_), {1, 1, 1});
  ExpectPt(Start(arc, wpCS_), {3, 0, 0});
  ExpectPt(End(arc, wpCS_), {2, 1, 0});
  ExpectPt(Start(q, wpCS_), qPart);
}

// On a lathe the move's Y changes the stock radius and its X the position along the stock's Z.
// Radius 1 with Y -0.5 gives 1 + 0.5 = 1.5; with Y 3 it would be -2, and 3 is expected instead. X
// 2 takes Z from -6..2 to -8..0.
TEST_F(MoveOriginTest, ALatheStockRadiusStaysNonNegative) {
  machine_.lathe = true;
  struct Case {
    const char* name;
    TPt3d v;
    double radius, zLow, zHigh;
  } cases[] = {
      {"a larger radius", {0, -0.5, 0}, 1.5, -6, 2},
      {"the radius would turn negative", {0, 3, 0}, 3, -6, 2},
      {"along the axis", {2, 0, 0}, 1, -8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case, since a move updates the stock in place. The X and Y of min hold the
    // positive radius and those of max the negative one, the reverse of an ordinary box.
    machine_.stock = CBox3d{{-1, -1, 2}, {1, 1, -6}};
    machine_.offset[2] = 3;
    MovePartOrigin(c.v, 1);
    EXPECT_DOUBLE_EQ(machine_.stock.min.x, c.radius);
    EXPECT_DOUBLE_EQ(machine_.stock.min.y, c.radius);
    EXPECT_DOUBLE_EQ(machine_.stock.max.x, -c.radius);
    EXPECT_DOUBLE_EQ(machine_.stock.max.y, -c.radius);
    EXPECT_DOUBLE_EQ(machine_.stock.min.z, c.zLow);
    EXPECT_DOUBLE_EQ(machine_.stock.max.z, c.zHigh);
    EXPECT_DOUBLE_EQ(machine_.offset[2], 3 - c.v.x) << "a lathe's part offset follows X";
  }
}

// Refusals return -1 before anything is written: no undo step and no stock write. The accepted
// move takes the offset from 3 to 1, and a single undo restores it and empties the undo list.
TEST_F(MoveOriginTest, ThePlugInEntryRecordsOneUndoStepAndRefusesANullPointOrAMissingWorkPiece) {
  const double v[3] = {0, 0, 2};
  EXPECT_EQ(qvi_MovePartOrigin(nullptr, 1), -1);
  EXPECT_EQ(qvi_MovePartOrigin(v, 2), -1);
  EXPECT_EQ(qvi_MovePartOrigin(v, 0), -1);
  EXPECT_FALSE(CanUndo());
  EXPECT_EQ(machine_.stockWrites, 0);
  EXPECT_EQ(qvi_MovePartOrigin(v, 1), 0);
  EXPECT_DOUBLE_EQ(machine_.offset[2], 1);
  UndoLastStep();
  EXPECT_DOUBLE_EQ(machine_.offset[2], 3);
  EXPECT_FALSE(CanUndo());
}

// ---- The window, headless through item hits ----------------------------------------------------

class MoveOriginWindowTest : public MoveOriginTest {
 protected:
  // Adds what a dialog needs to the moved part: window slots and the program and language resource
  // files. The current file and both reference numbers are saved first, since opening a file makes
  // it current.
  void SetUp() override {
    MoveOriginTest::SetUp();
    xformtest::InstallTestWindowSlots();
    keepRes_ = CurResFile();
    savedApp_ = refnums.appRefNum;
    savedLang_ = refnums.lumStrRefNum;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = program_;
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0) << KV_LANGUAGE_FILE;
    refnums.lumStrRefNum = lang_;
    ClearDlogDefaultsRegistry();
  }
  void TearDown() override {
    // The window closes while the resource files it was built from are still open.
    CloseMoveOriginWindow();
    ClearDlogDefaultsRegistry();
    // TearDown also runs after a failed assertion in SetUp, so a file is closed only if it was
    // really opened.
    if (lang_ > 0) CloseResFile(lang_);
    if (program_ > 0) CloseResFile(program_);
    if (keepRes_ > 0) UseResFile(keepRes_);
    refnums.appRefNum = savedApp_;
    refnums.lumStrRefNum = savedLang_;
    QDShutdown();
    SetWindowSlotAccess(WindowSlotAccess{});
    MoveOriginTest::TearDown();
  }
  static void Type(int16_t item, double v) { SetItemRealValue(kMoveOriginWindow, item, v); }
  // Calls the dialog's item handler directly with an empty event, so no event loop is needed. The
  // assertion ends only this helper, not the test that called it.
  static void Hit(int16_t item) {
    EventRecord event{};
    CDlog* d = DialogObjectOf(kMoveOriginWindow);
    ASSERT_NE(d, nullptr);
    d->ItemHit(item, event);
  }
  // -1 means nothing opened or saved yet.
  int16_t program_ = -1, lang_ = -1, keepRes_ = -1, savedApp_ = -1, savedLang_ = -1;
};

// With one work piece there is nothing to choose, and the move goes to work piece 1. Z 5 takes the
// offset from 3 to -2, and one undo restores both record and offset.
TEST_F(MoveOriginWindowTest, OneWorkPieceTheDoItMovesItsOriginToTheTypedPointAsOneUndoStep) {
  const int16_t op = Op(1, Rows()[0], wpCS_, 0);
  const double z = OpField(op, 41);
  OpenMoveOriginWindow();
  CMoveOriginWindow* w = OpenMoveOriginWindowObject();
  ASSERT_NE(w, nullptr);
  EXPECT_NE(TKGetItemKind(kMoveOriginWindow, kMoveOriginWorkpiece), kTKPopUp) << "dialog 20 has no pop-up";
  OpenMoveOriginWindow();
  EXPECT_EQ(OpenMoveOriginWindowObject(), w) << "a second open fronts the same window";
  Type(kMoveOriginX, 0);
  Type(kMoveOriginY, 0);
  Type(kMoveOriginZ, 5);
  Hit(kMoveOriginDoIt);
  EXPECT_DOUBLE_EQ(OpField(op, 41), z - 5);
  EXPECT_DOUBLE_EQ(machine_.offset[2], -2);
  EXPECT_EQ(machine_.offsetWorkpiece, 1);
  UndoLastStep();
  EXPECT_DOUBLE_EQ(OpField(op, 41), z);
  EXPECT_DOUBLE_EQ(machine_.offset[2], 3);
  EXPECT_FALSE(CanUndo()) << "one step";
}

TEST_F(MoveOriginWindowTest, TwoWorkPiecesThePopUpNamesThemAndChoosesWhoseOriginMoves) {
  machine_.workpieces = 2;
  // The CSs were built for one work piece in SetUp. Without marking them stale the second one
  // would have no standard CS to put an operation in.
  MarkMachineCSsStale();
  EnsureMachineCSs();
  const int16_t second = WPStdCS(2, kStdXY);
  ASSERT_NE(second, 0);
  const int16_t mine = Op(1, Rows()[0], second, 0);
  const int16_t other = Op(2, Rows()[0], wpCS_, 0);
  const double z = OpField(mine, 41);
  OpenMoveOriginWindow();
  ASSERT_EQ(TKGetItemKind(kMoveOriginWindow, kMoveOriginWorkpiece), kTKPopUp) << "dialog 54";
  MenuHandle m = TKGetPopUpMenu(kMoveOriginWindow, kMoveOriginWorkpiece);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(CountMenuItems(m), 2);
  char text[256];
  // Pop-up values start at 1 and match the work piece numbers, so 2 shows "Piece B", the name the
  // getWPName hook builds from 'A' + 2 - 1.
  TKSetPopUpValue(kMoveOriginWindow, kMoveOriginWorkpiece, 2, false);
  TKGetPopUpEntryTextC(kMoveOriginWindow, kMoveOriginWorkpiece, text);
  EXPECT_STREQ(text, "Piece B");
  Type(kMoveOriginZ, 2);
  Hit(kMoveOriginDoIt);
  EXPECT_DOUBLE_EQ(OpField(mine, 41), z - 2);
  // Operations are chosen by the work piece their CS belongs to, so the one in work piece 1's CS
  // keeps its level.
  EXPECT_DOUBLE_EQ(OpField(other, 41), z) << "the other work piece's operation stays";
  EXPECT_EQ(machine_.offsetWorkpiece, 2);
  EXPECT_EQ(LastOriginMoveWorkpiece(), 2);
}

// The handler is called with no window open, so there is no typed point to read; it must return
// without moving anything or recording a step.
TEST_F(MoveOriginWindowTest, ItemsOfAClosedWindowDoNothing) {
  HandleMoveOriginItem(kMoveOriginDoIt);
  EXPECT_FALSE(CanUndo());
  EXPECT_EQ(machine_.stockWrites, 0);
}

}  // namespace
