// The history fields, recorders, operand links, scale arithmetic and commits into edited solids,
// on the test kit's modeller.
#include "solids/build/solid_history.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/tests/table/table_fixture.h"

namespace {

// Copies the bytes into a newly allocated handle that the caller owns and must pass to
// DisposeHandle, as TearDown does for the two lists.
Handle HandleFrom(const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

// Looks up the operation data by the solid's current body id, not by its solid number, so after a
// commit swaps the body this reads the entry of the new body. An empty result can mean either that
// no entry exists or that the entry holds no data; the tests treat both as "no list stored".
std::vector<uint8_t> OpData(int32_t solid) {
  SolidRec r;
  GetSolidRec(r, solid);
  const int32_t at = FindSolidInfo(CBiId(r.bodyId));
  return at < 0 ? std::vector<uint8_t>{} : OpenSolidInfo().entries[size_t(at)].opData;
}

// Appends n as four bytes, lowest byte first, which is how the two-list recorders are expected to
// prefix each list: 16 becomes 16, 0, 0, 0.
void PutLen(std::vector<uint8_t>& v, uint32_t n) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(n >> (8 * i)));
}

// Every byte differs from its neighbours, so a block stored one byte off or cut short cannot
// match. From base 0x40 the longest block used here, 49 bytes, ends at 0x70, so no value wraps.
template <size_t N>
std::array<uint8_t, N> Pattern(uint8_t base) {
  std::array<uint8_t, N> a{};
  for (size_t i = 0; i < N; ++i) a[i] = uint8_t(base + i);
  return a;
}

// Runs each test with fresh history state, default hooks and two operand lists of different
// lengths, 16 and 8 bytes, so that swapped or mixed-up lists show in the stored data.
class SolidHistoryTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    ResetSolidHistoryState();
    SetSolidHistoryHooks(SolidHistoryHooks{});
    list1_ = HandleFrom({1, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0});  // two GeoRefs
    list2_ = HandleFrom({9, 0, 0, 0, 4, 0, 0, 0});
  }
  // The hooks must be reset here because a test may install one that writes to a local variable of
  // its own body, which no longer exists by now. The base fixture is torn down last, after
  // everything set up on top of it is gone.
  void TearDown() override {
    DisposeHandle(list1_);
    DisposeHandle(list2_);
    ResetSolidHistoryState();
    SetSolidHistoryHooks(SolidHistoryHooks{});
    solidtest::SolidTableTest::TearDown();
  }
  // Returns a copy that does not follow later changes, so the tests call it again after each step.
  // To alter a record they go through GetSolidRecPtr instead.
  SolidRec Rec(int32_t solid) {
    SolidRec r;
    EXPECT_TRUE(GetSolidRec(r, solid));
    return r;
  }
  std::vector<uint8_t> Bytes(Handle h) { return {*h, *h + GetHandleSize(h)}; }
  Handle list1_ = nullptr, list2_ = nullptr;
};

// ---- Recorders ---------------------------------------------------------------------------

struct Field {
  // Counted as SolidOpDouble, SolidOpByte and SolidOpInt count it. In the table below, parameters
  // start at 56 for kinds without operands and at 72 or later for kinds with one.
  int offset;
  char width;  // 'd' double, 'b' byte, 'i' 32-bit
  // Holds the expectation for all three widths and is cast to the stored type when compared.
  double value;
};

// One row per recorder: the call to make and what the result's record, its operands and its stored
// lists must look like afterwards.
struct RecorderCase {
  const char* name;
  int32_t kind;
  // Receives the result first, then two possible operands and both lists; a row uses just the ones
  // its recorder takes. Rows that capture by reference rely on the arrays at the top of the test,
  // which outlive the table.
  std::function<void(int32_t solid, int32_t src, int32_t src2, Handle l1, Handle l2)> record;
  std::vector<Field> fields;
  int lists;          // 0 none, 1 one list alone, 2 two lists with lengths
  int operands;       // 0, 1 or 2
  int blockAt = 0;    // a record of blockLen bytes at this offset, pattern from 0x40
  int blockLen = 0;
  // Here and for copies, -1 means the row does not check the value. Zero is a real piece index and
  // is checked, as in the "separate faces" row.
  int16_t piece = -1;
  int16_t copies = -1;
};

TEST_F(SolidHistoryTest, EveryRecorderStoresItsKindParametersAndLists) {
  const double p3[3] = {1.5, -2.25, 3.75}, q3[3] = {4.5, 5.5, -6.5};
  // The array sizes are the stored block sizes of the kinds, and the blockLen of each row must
  // agree with them.
  const auto mirror = Pattern<28>(0x40);
  const auto rotate = Pattern<37>(0x40);
  const auto translate = Pattern<25>(0x40);
  const auto sweep = Pattern<33>(0x40);
  const auto solidify = Pattern<28>(0x40);
  const auto absRot = Pattern<33>(0x40);
  const auto absTr = Pattern<49>(0x40);
  // Uniform mode with 2 percent. The "scale" row expects the mode as a 32-bit value at 72 and the
  // percentage right behind it at 76.
  const ScaleRecord scale = MakeScaleRecord(1, 2.0, 0, 0, 0);
  const std::vector<RecorderCase> cases = {
      {"sphere", 0, [](int32_t s, int32_t, int32_t, Handle, Handle) { RecordSphere(s, 1, 2, 3, 4); },
       {{56, 'd', 1}, {64, 'd', 2}, {72, 'd', 3}, {80, 'd', 4}}, 0, 0},
      {"block", 1, [&](int32_t s, int32_t, int32_t, Handle, Handle) { RecordBlock(s, p3, q3); },
       {{56, 'd', 1.5}, {64, 'd', -2.25}, {72, 'd', 3.75}, {80, 'd', 4.5}, {88, 'd', 5.5}, {96, 'd', -6.5}},
       0, 0},
      {"extrude", 2,
       [](int32_t s, int32_t, int32_t, Handle l, Handle) { RecordExtrude(s, l, 3, 1, 5, 1, 1); },
       {{56, 'd', 3}, {64, 'd', 1}, {72, 'd', 5}, {80, 'b', 1}, {81, 'b', 1}}, 1, 0},
      {"revolve", 3,
       [](int32_t s, int32_t, int32_t, Handle l, Handle) { RecordRevolve(s, l, 1, 0.5, 270); },
       {{56, 'b', 1}, {57, 'd', 0.5}, {65, 'd', 270}}, 1, 0},
      {"sweep", 4,
       [&](int32_t s, int32_t, int32_t, Handle l, Handle m) { RecordSweep(s, sweep, l, m); }, {}, 2, 0,
       56, 33},
      {"loft", 5, [](int32_t s, int32_t, int32_t, Handle l, Handle) { RecordLoft(s, 1, l); },
       {{56, 'b', 1}}, 1, 0},
      {"union", 6, [](int32_t s, int32_t a, int32_t b, Handle, Handle) { RecordBoolean(s, 6, a, b); },
       {}, 0, 2},
      {"subtract", 7,
       [](int32_t s, int32_t a, int32_t b, Handle, Handle) { RecordBoolean(s, 7, a, b); }, {}, 0, 2},
      {"intersect", 8,
       [](int32_t s, int32_t a, int32_t b, Handle, Handle) { RecordBoolean(s, 8, a, b); }, {}, 0, 2},
      {"round", 9,
       [](int32_t s, int32_t a, int32_t, Handle l, Handle) { RecordRound(s, a, 0.25, 1, l); },
       {{72, 'd', 0.25}, {80, 'b', 1}}, 1, 1},
      {"chamfer", 10,
       [](int32_t s, int32_t a, int32_t, Handle l, Handle) { RecordChamfer(s, a, 0.125, l); },
       {{72, 'd', 0.125}}, 1, 1},
      {"mirror", 11, [&](int32_t s, int32_t a, int32_t, Handle, Handle) { RecordMirror(s, mirror, a); },
       {}, 0, 1, 72, 28},
      {"rotate", 12, [&](int32_t s, int32_t a, int32_t, Handle, Handle) { RecordRotate(s, rotate, a); },
       {}, 0, 1, 72, 37},
      {"translate", 13,
       [&](int32_t s, int32_t a, int32_t, Handle, Handle) { RecordTranslate(s, translate, a); }, {}, 0,
       1, 72, 25},
      {"copy", 14, [](int32_t s, int32_t a, int32_t, Handle, Handle) { RecordCopy(s, a); }, {}, 0, 1},
      {"explode", 15,
       [](int32_t s, int32_t a, int32_t, Handle, Handle) { RecordExplodePiece(s, a, 2); }, {}, 0, 1, 0,
       0, 2},
      {"mirror copies", 16,
       [&](int32_t s, int32_t a, int32_t, Handle, Handle) {
         // This recorder gets a bare pointer and no length, so the kind alone has to settle how
         // much is read: 28 bytes for 16. The array passed must match the kind, or the call would
         // read past its end.
         RecordTransformCopies(s, 16, mirror.data(), 4, a);
       },
       {}, 0, 1, 72, 28, -1, 4},
      {"rotate copies", 17,
       [&](int32_t s, int32_t a, int32_t, Handle, Handle) {
         // Kind 17 goes with the 37-byte rotation block; the 5 is the copy count expected back in
         // copyCount.
         RecordTransformCopies(s, 17, rotate.data(), 5, a);
       },
       {}, 0, 1, 72, 37, -1, 5},
      {"translate copies", 18,
       [&](int32_t s, int32_t a, int32_t, Handle, Handle) {
         RecordTransformCopies(s, 18, translate.data(), 6, a);
       },
       {}, 0, 1, 72, 25, -1, 6},
      {"plane slice", 19,
       [](int32_t s, int32_t a, int32_t, Handle, Handle) { RecordPlaneSlice(s, a, 1, 1); }, {}, 0, 1,
       0, 0, 1},
      {"imported", 20, [](int32_t s, int32_t, int32_t, Handle, Handle) { MarkSolidImported(s); }, {}, 0,
       0},
      {"planar sheets", 21,
       [&](int32_t s, int32_t, int32_t, Handle l, Handle) { RecordPlanarSheet(s, p3, q3, l); },
       {{56, 'd', 1.5}, {72, 'd', 3.75}, {80, 'd', 4.5}, {96, 'd', -6.5}}, 1, 0},
      {"revolved sheet", 22,
       [](int32_t s, int32_t, int32_t, Handle l, Handle) { RecordRevolvedSheet(s, l, 0, -1.5, 90); },
       {{56, 'b', 0}, {57, 'd', -1.5}, {65, 'd', 90}}, 1, 0},
      {"lofted sheet", 23,
       [](int32_t s, int32_t, int32_t, Handle l, Handle) { RecordLoftedSheet(s, 1, l); },
       {{56, 'b', 1}}, 1, 0},
      {"swept sheet", 24,
       [&](int32_t s, int32_t, int32_t, Handle l, Handle m) { RecordSweptSheet(s, sweep, l, m); }, {},
       2, 0, 56, 33},
      {"boundary surface", 25,
       [](int32_t s, int32_t, int32_t, Handle l, Handle) { RecordBoundarySurface(s, l); }, {}, 1, 0},
      {"solidify", 26,
       [&](int32_t s, int32_t a, int32_t, Handle, Handle) { RecordSolidify(s, a, solidify); }, {}, 0, 1,
       72, 28},
      {"stitch", 27, [](int32_t s, int32_t a, int32_t b, Handle, Handle) { RecordStitch(s, a, b); }, {},
       0, 2},
      {"scale", 28, [&](int32_t s, int32_t a, int32_t, Handle, Handle) { RecordScale(s, scale, a); },
       {{72, 'i', 1}, {76, 'd', 2.0}}, 0, 1},
      {"shell", 29,
       [](int32_t s, int32_t a, int32_t, Handle l, Handle) { RecordShell(s, a, 1, 0.75, l); },
       {{72, 'b', 1}, {74, 'd', 0.75}}, 1, 1},
      {"unstitch", 30,
       [](int32_t s, int32_t a, int32_t, Handle l, Handle) { RecordSplitPiece(s, a, 3, l); }, {}, 1, 1,
       0, 0, 3},
      {"variable round", 31,
       [](int32_t s, int32_t a, int32_t, Handle l, Handle m) { RecordVariableRound(s, a, 1, l, m); },
       {{80, 'b', 1}}, 2, 1},
      {"body slice", 32,
       [](int32_t s, int32_t a, int32_t b, Handle, Handle) { RecordBodySlice(s, a, b, 1); }, {}, 0, 2,
       0, 0, 1},
      {"draft", 33,
       [](int32_t s, int32_t a, int32_t, Handle l, Handle m) { RecordDraft(s, a, 7.5, l, m); },
       {{72, 'd', 7.5}}, 2, 1},
      {"trim sheets", 34,
       [](int32_t s, int32_t a, int32_t, Handle l, Handle) { RecordTrimPiece(s, a, 1, 1, l); },
       {{72, 'b', 1}}, 1, 1, 0, 0, 1},
      {"untrim", 35, [](int32_t s, int32_t a, int32_t, Handle, Handle) { RecordUntrim(s, a); }, {}, 0,
       1},
      {"faces to sheets", 36,
       [](int32_t s, int32_t a, int32_t, Handle l, Handle) { RecordFacesToSheets(s, a, 1, l); }, {}, 1,
       1, 0, 0, 1},
      {"separate faces", 37,
       [](int32_t s, int32_t a, int32_t, Handle l, Handle) { RecordSeparateFaces(s, a, 0, l); }, {}, 1,
       1, 0, 0, 0},
      {"abs rotate", 39,
       [&](int32_t s, int32_t a, int32_t, Handle, Handle) { RecordAbsRotate(s, absRot, a); }, {}, 0, 1,
       72, 33},
      {"abs translate", 40,
       [&](int32_t s, int32_t a, int32_t, Handle, Handle) { RecordAbsTranslate(s, absTr, a); }, {}, 0,
       1, 72, 49},
      {"abs rotate copies", 41,
       [&](int32_t s, int32_t a, int32_t, Handle, Handle) {
         // The absolute rotation has its own layout of 33 bytes, not the 37 of kind 17, so the two
         // arrays are not interchangeable.
         RecordTransformCopies(s, 41, absRot.data(), 2, a);
       },
       {}, 0, 1, 72, 33, -1, 2},
      {"abs translate copies", 42,
       [&](int32_t s, int32_t a, int32_t, Handle, Handle) {
         RecordTransformCopies(s, 42, absTr.data(), 3, a);
       },
       {}, 0, 1, 72, 49, -1, 3},
      {"extend to point", 43,
       [&](int32_t s, int32_t a, int32_t, Handle, Handle) { RecordExtendToPoint(s, a, p3); },
       {{72, 'd', 1.5}, {80, 'd', -2.25}, {88, 'd', 3.75}}, 0, 1},
      {"extend to box", 44,
       [&](int32_t s, int32_t a, int32_t, Handle, Handle) { RecordExtendToBox(s, a, p3, q3); },
       {{72, 'd', 1.5}, {88, 'd', 3.75}, {96, 'd', 4.5}, {112, 'd', -6.5}}, 0, 1},
      {"facet import", 45,
       [&](int32_t s, int32_t, int32_t, Handle, Handle) { RecordFacetImport(s, p3, q3); },
       {{56, 'd', 1.5}, {72, 'd', 3.75}, {80, 'd', 4.5}, {96, 'd', -6.5}}, 0, 0},
      {"file import", 46, [](int32_t s, int32_t, int32_t, Handle, Handle) { RecordFileImport(s); }, {},
       0, 0},
      {"api transform", 47, [](int32_t s, int32_t, int32_t, Handle, Handle) { RecordApiTransform(s); },
       {}, 0, 0},
      {"auxiliary", 48, [](int32_t s, int32_t, int32_t, Handle, Handle) { RecordAuxiliarySolid(s); },
       {}, 0, 0},
  };
  // The hook lambda captures nothing and reaches the counter through a static pointer. The pointer
  // is set again on every run, since a repeated test would otherwise still hold the address of the
  // previous run's local.
  int noted = 0;
  static int* sNoted = nullptr;
  sNoted = &noted;
  SolidHistoryHooks hooks;
  hooks.showSolidsInToolbar = [] { ++*sNoted; };
  SetSolidHistoryHooks(hooks);
  // Indexed by kind, 0 to 48. A row with a higher kind would write past the end, so this size and
  // the loop that checks coverage have to grow together with the table.
  std::vector<bool> seen(49, false);
  for (const RecorderCase& c : cases) {
    SCOPED_TRACE(c.name);
    seen[size_t(c.kind)] = true;
    // Three new solids for every row, so use counts start from zero and the recording is the
    // result's first. Reusing solids would let one row's links leak into the next row's counts.
    const int32_t a = AddBlock("a"), b = AddBlock("b"), s = AddBlock("result");
    const int32_t family = FamilyCounter();
    // Read after the blocks are added, so that only the recorder's own notification is counted.
    const int before = noted;
    c.record(s, a, b, list1_, list2_);
    const SolidRec r = Rec(s);
    EXPECT_EQ(r.opKind, c.kind);
    EXPECT_EQ(r.revision, 0);  // a new solid's first recording
    EXPECT_EQ(r.opWorkgroup, GetCurWG());
    // Exact comparison is intended even for doubles, because a recorder stores the parameter as
    // given and does no arithmetic on it.
    for (const Field& f : c.fields) {
      SCOPED_TRACE(f.offset);
      if (f.width == 'd') { EXPECT_EQ(SolidOpDouble(r, f.offset), f.value); }
      if (f.width == 'b') { EXPECT_EQ(SolidOpByte(r, f.offset), uint8_t(f.value)); }
      if (f.width == 'i') { EXPECT_EQ(SolidOpInt(r, f.offset), int32_t(f.value)); }
    }
    // A mismatch ends the test at once, as every later byte of a shifted block would fail too.
    // Rows without a block have length 0 and skip the loop.
    for (int i = 0; i < c.blockLen; ++i)
      ASSERT_EQ(SolidOpByte(r, c.blockAt + i), uint8_t(0x40 + i)) << "byte " << c.blockAt + i;
    if (c.operands >= 1) {
      EXPECT_EQ(r.source, a);
      EXPECT_EQ(Rec(a).useCount, 1);
      EXPECT_EQ(r.sourceRevision, Rec(a).revision);
    }
    // The unused operand is checked as well: a recorder that takes one source must not count a use
    // on b, and must leave secondSource at -1.
    if (c.operands == 2) {
      EXPECT_EQ(r.secondSource, b);
      EXPECT_EQ(Rec(b).useCount, 1);
    } else {
      EXPECT_EQ(Rec(b).useCount, 0);
    }
    if (c.operands == 1) { EXPECT_EQ(r.secondSource, -1); }
    if (c.operands == 0) { EXPECT_EQ(Rec(a).useCount, 0); }
    // The stamp is the family counter as read before the call, which lets the pieces of one run
    // share a stamp until the counter moves on.
    if (IsFamilyKind(c.kind)) { EXPECT_EQ(r.familyStamp, family); }
    if (c.piece >= 0) { EXPECT_EQ(r.pieceIndex, c.piece); }
    if (c.copies >= 0) { EXPECT_EQ(r.copyCount, c.copies); }
    // A single list is stored bare, while two lists each get a length in front so they can be told
    // apart: 4 + 16 + 4 + 8 = 32 bytes. The literal 16 and 8 are the sizes of the lists made in
    // SetUp. With no lists the data must be empty.
    std::vector<uint8_t> want;
    if (c.lists == 1) want = Bytes(list1_);
    if (c.lists == 2) {
      PutLen(want, 16);
      for (uint8_t x : Bytes(list1_)) want.push_back(x);
      PutLen(want, 8);
      for (uint8_t x : Bytes(list2_)) want.push_back(x);
    }
    EXPECT_EQ(OpData(s), want);
    // Each recording notifies the toolbar hook exactly once, except kind 48, the auxiliary solid,
    // which must stay silent.
    EXPECT_EQ(noted - before, c.kind == 48 ? 0 : 1);
  }
  // Fails when a kind in the range has no row; 38 is the one number left out.
  for (int k = 0; k <= 48; ++k)
    if (k != 38) { EXPECT_TRUE(seen[size_t(k)]) << "kind " << k << " has no case"; }
}

TEST_F(SolidHistoryTest, PlaneSliceTakesTheCallersCSAndOthersTheCurrent) {
  const int32_t a = AddBlock("a"), s = AddBlock("s"), t = AddBlock("t");
  // The table row passes 1 for both the coordinate system and the piece, so it could not reveal
  // swapped arguments; 77 and 0 can.
  RecordPlaneSlice(s, a, 77, 0);
  EXPECT_EQ(Rec(s).opCS, 77);
  RecordCopy(t, a);
  EXPECT_EQ(Rec(t).opCS, GetCurCS());
}

TEST_F(SolidHistoryTest, ReRecordingReplacesTheFirstListAndGrowsTheRevision) {
  const int32_t s = AddBlock("s");
  RecordExtrude(s, list1_, 3, 1, 0, 1, 0);
  // The second recording must replace the stored list, leaving 8 bytes and not 24, and take the
  // revision from 0 to 1.
  RecordExtrude(s, list2_, 4, 1, 0, 1, 0);
  EXPECT_EQ(OpData(s), Bytes(list2_));
  EXPECT_EQ(Rec(s).revision, 1);
  EXPECT_EQ(SolidOpDouble(Rec(s), 56), 4);
}

// ---- Links and propagation ----------------------------------------------------------------

TEST_F(SolidHistoryTest, FirstRoundLinksAndPassesOnScaleToleranceAndType) {
  // Solids are numbered from 1 in the order they are added, so the tests from here on use plain
  // numbers such as 3 and 5.
  for (int i = 0; i < 5; ++i) AddBlock("s");
  SolidRec* three = GetSolidRecPtr(3);
  // A value that a new solid does not have, so that finding 4 in the result's sourceRevision
  // proves it was copied from the source.
  three->revision = 4;
  three->type = 1;
  ScaleState st;
  st.kind = 1;
  st.uniform = 2;
  SetScaleState(*three, st);
  SetBodyFacetTolerance(CBiId(three->bodyId), 0.0123);
  // Taken before recording, as the recorder raises it by one. Together with the 0 expected after a
  // first recording in the table test, this means a newly added block starts at -1.
  const int32_t rev5 = Rec(5).revision;
  RecordRound(5, 3, 0.1, 0, list1_);
  const SolidRec r = Rec(5);
  EXPECT_EQ(Rec(3).useCount, 1);
  EXPECT_EQ(r.sourceRevision, 4);
  // Compares all 36 raw bytes, since the scale state is passed on as a block and not only its
  // meaning.
  EXPECT_EQ(std::memcmp(r.scaleState, Rec(3).scaleState, 36), 0);
  EXPECT_EQ(r.type, 1);
  double tol = 0;
  GetBodyFacetTolerance(CBiId(r.bodyId), &tol);
  EXPECT_NEAR(tol, 0.0123, 1e-9);
  EXPECT_EQ(r.revision, rev5 + 1);
}

TEST_F(SolidHistoryTest, ReLinkingKeepsTheStoredOrderAndMovesUses) {
  for (int i = 0; i < 6; ++i) AddBlock("s");
  // Set before the first link, which copies it into solid 6. The last check of this test still
  // expects this 3 after solid 1 has been replaced, so a re-link must not take over the revision
  // of solid 3.
  GetSolidRecPtr(1)->revision = 3;
  RecordBoolean(6, kOpUnion, 1, 2);
  EXPECT_EQ(Rec(6).sourceRevision, 3);
  // Swapped operands count as the same link: the stored order stays 1, 2 and both use counts stay
  // at 1 instead of rising to 2. The revision still goes up, because it counts recordings and not
  // changes of operands.
  RecordBoolean(6, kOpUnion, 2, 1);  // the same operands the other way round
  EXPECT_EQ(Rec(6).source, 1);
  EXPECT_EQ(Rec(6).secondSource, 2);
  EXPECT_EQ(Rec(1).useCount, 1);
  EXPECT_EQ(Rec(2).useCount, 1);
  EXPECT_EQ(Rec(6).revision, 1);
  RecordBoolean(6, kOpUnion, 3, 4);  // new operands: one use moves from each old one
  EXPECT_EQ(Rec(6).source, 3);
  EXPECT_EQ(Rec(6).secondSource, 4);
  EXPECT_EQ(Rec(1).useCount, 0);
  EXPECT_EQ(Rec(2).useCount, 0);
  EXPECT_EQ(Rec(3).useCount, 1);
  EXPECT_EQ(Rec(4).useCount, 1);
  // The revisions of a re-link are the rebuild's, not the recorder's.
  EXPECT_EQ(Rec(6).sourceRevision, 3);
}

TEST_F(SolidHistoryTest, BooleanMergesScaleTakesTheSmallerToleranceAndTheTargetsType) {
  for (int i = 0; i < 3; ++i) AddBlock("s");
  GetSolidRecPtr(1)->type = 2;
  SetBodyFacetTolerance(CBiId(Rec(1).bodyId), 0.02);
  SetBodyFacetTolerance(CBiId(Rec(2).bodyId), 0.005);
  // The smaller tolerance sits on the second operand and the type on the first, so copying
  // everything from one operand would fail one of the two checks.
  RecordBoolean(3, kOpSubtract, 1, 2);
  double tol = 0;
  GetBodyFacetTolerance(CBiId(Rec(3).bodyId), &tol);
  EXPECT_NEAR(tol, 0.005, 1e-9);
  EXPECT_EQ(Rec(3).type, 2);
}

TEST_F(SolidHistoryTest, FacetImportRoleFollowsTheResult) {
  AddBlock("a");
  AddBlock("b");
  // Set directly on the source. The copy recorded next must then carry the facet import kind in
  // place of the copy kind.
  GetSolidRecPtr(1)->opKind = kOpFacetImport;
  RecordCopy(2, 1);
  EXPECT_EQ(Rec(2).opKind, kOpFacetImport);
}

// ---- Scale arithmetic ---------------------------------------------------------------------

struct ScaleCase {
  const char* name;
  ScaleState source;
  ScaleRecord rec;
  ScaleState want;
};

TEST_F(SolidHistoryTest, CombineScaleStateTable) {
  // The percentages are not symmetric. A positive p stands for the factor 1 / (1 - p/100) and a
  // negative one for 1 + p/100, so 10 gives 1/0.9 and -10 gives 0.9, and their product is 1. Kind
  // 1 is uniform, 2 is per axis, 0 is no scale and 3 is undetermined.
  const auto S = [](int32_t k, double u, double x, double y, double z) {
    ScaleState s;
    s.kind = k, s.uniform = u, s.x = x, s.y = y, s.z = z;
    return s;
  };
  // Factors are multiplied axis by axis and turned back into percentages. In the per axis row the
  // source gives 1/0.98 everywhere and the record adds 1/0.98 on x only, so x becomes 3.96 while y
  // and z stay at 2. A shrinkage of 100 would divide by zero and yields kind 3, which also
  // persists once the source has it.
  const std::vector<ScaleCase> cases = {
      // 1/0.98 twice is 1.041233; back to a shrinkage: 0.041233 / 1.041233 = 3.96 %.
      {"two percent twice", S(1, 2, 0, 0, 0), MakeScaleRecord(1, 2, 0, 0, 0), S(1, 3.96, 3.96, 3.96, 3.96)},
      {"record on no scale", S(0, 0, 0, 0, 0), MakeScaleRecord(1, -10, 0, 0, 0), S(1, -10, 0, 0, 0)},
      {"mode 0 keeps the source", S(2, 0, 10, 0, 0), MakeScaleRecord(0, 0, 0, 0, 0), S(2, 0, 10, 0, 0)},
      {"zero percent on per axis", S(2, 0, 10, 0, 0), MakeScaleRecord(1, 0, 0, 0, 0), S(2, 0, 10, 0, 0)},
      {"full shrinkage", S(1, 2, 0, 0, 0), MakeScaleRecord(1, 100, 0, 0, 0), S(3, 0, 0, 0, 0)},
      {"undetermined source", S(3, 0, 0, 0, 0), MakeScaleRecord(1, 5, 0, 0, 0), S(3, 0, 0, 0, 0)},
      // 0.9 × 1/0.9 is 1 on every axis: no scale at all.
      {"cancelling", S(1, -10, 0, 0, 0), MakeScaleRecord(1, 10, 0, 0, 0), S(0, 0, 0, 0, 0)},
      {"per axis record", S(1, 2, 0, 0, 0), MakeScaleRecord(2, 0, 2, 0, 0),
       S(2, 0, 3.96, 2, 2)},
  };
  AddBlock("source");
  AddBlock("result");
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetScaleState(*GetSolidRecPtr(1), c.source);
    // Cleared for every row, so a value left by the row before cannot satisfy the check.
    SetScaleState(*GetSolidRecPtr(2), ScaleState{});
    CombineScaleState(2, 1, c.rec);
    const ScaleState got = GetScaleState(Rec(2));
    EXPECT_EQ(got.kind, c.want.kind);
    if (c.want.kind == 1) { EXPECT_NEAR(got.uniform, c.want.uniform, 1e-9); }
    // The axis values are compared for kind 2 and for the one kind 1 row picked out by its name.
    // Renaming that row without changing this string would silently drop its axis checks.
    if (c.want.kind == 2 || (c.want.kind == 1 && std::strcmp(c.name, "two percent twice") == 0)) {
      EXPECT_NEAR(got.x, c.want.x, 1e-9);
      EXPECT_NEAR(got.y, c.want.y, 1e-9);
      EXPECT_NEAR(got.z, c.want.z, 1e-9);
    }
  }
  // The record's own 36 bytes, unchanged, when the source has no scale.
  SetScaleState(*GetSolidRecPtr(1), ScaleState{});
  // The 1, 2, 3 have no effect in uniform mode, but they must survive. A state worked out anew
  // would not keep them, so they prove that the record's bytes are copied as they stand.
  const ScaleRecord rec = MakeScaleRecord(1, -10, 1, 2, 3);
  CombineScaleState(2, 1, rec);
  EXPECT_EQ(std::memcmp(Rec(2).scaleState, rec.data(), 36), 0);
}

TEST_F(SolidHistoryTest, MergeScaleState) {
  for (int i = 0; i < 3; ++i) AddBlock("s");
  const auto set = [](int32_t s, int32_t k, double u, double x) {
    ScaleState st;
    st.kind = k, st.uniform = u, st.x = x;
    SetScaleState(*GetSolidRecPtr(s), st);
  };
  set(1, 1, 2, 0);
  set(2, 2, 0, 2);  // per axis 2, 0, 0: not the same as uniform 2
  // Two operands with different scales leave the result without a definite one, hence kind 3.
  MergeScaleState(3, 1, 2);
  EXPECT_EQ(GetScaleState(Rec(3)).kind, 3);
  set(2, 1, 2.00001, 0);
  // 2 and 2.00001 are close enough to count as equal, and the result then gets the first operand's
  // bytes and no average.
  MergeScaleState(3, 1, 2);
  EXPECT_EQ(std::memcmp(Rec(3).scaleState, Rec(1).scaleState, 36), 0);
  set(1, 0, 0, 0);
  set(2, 0, 0, 0);
  // Solid 3 still holds the uniform scale of the previous merge, so reading kind 0 shows that "no
  // scale" is written too and not skipped.
  MergeScaleState(3, 1, 2);
  EXPECT_EQ(GetScaleState(Rec(3)).kind, 0);
}

TEST_F(SolidHistoryTest, StitchPassesScaleOnlyFromAPositiveFirstOperand) {
  for (int i = 0; i < 3; ++i) AddBlock("s");
  ScaleState st;
  st.kind = 1;
  st.uniform = 4;
  SetScaleState(*GetSolidRecPtr(1), st);
  // With -1 as the second operand there is nothing to merge, and the first operand's scale passes
  // on unchanged.
  RecordStitch(3, 1, -1);
  EXPECT_EQ(GetScaleState(Rec(3)).kind, 1);
  EXPECT_EQ(GetScaleState(Rec(3)).uniform, 4);
  // The same scaled solid in second place has no effect, because only the first operand is
  // consulted.
  RecordStitch(2, -1, 1);  // no first operand: nothing passes
  EXPECT_EQ(GetScaleState(Rec(2)).kind, 0);
}

// ---- Moving recorded positions ---------------------------------------------------------

TEST_F(SolidHistoryTest, ShiftSolidOpPointsKeepsTheRevolveAxisInStep) {
  for (int i = 0; i < 4; ++i) AddBlock("s");
  // The three components differ in magnitude, so a sum shows at once which one was added.
  const double v[3] = {1, 10, 100};
  RecordRevolve(1, list1_, 1, 0.5, 360);  // axis along x at y = 0.5
  RecordRevolvedSheet(2, list1_, 0, 0.5, 360);  // axis along y at x = 0.5
  RecordSphere(3, 1, 2, 3, 4);
  RecordRound(4, 3, 0.5, 0, list1_);
  // The stored revolve offset moves by the component across its axis: along x, 0.5 + 10 = 10.5;
  // along y, 0.5 + 1 = 1.5. The sphere's centre takes all three components. The round's value at
  // 72 is a size and not a position, so it must not move.
  ShiftSolidOpPoints(1, v);
  ShiftSolidOpPoints(2, v);
  ShiftSolidOpPoints(3, v);
  ShiftSolidOpPoints(4, v);
  EXPECT_EQ(SolidOpDouble(Rec(1), 57), 10.5);
  EXPECT_EQ(SolidOpDouble(Rec(2), 57), 1.5);
  EXPECT_EQ(SolidOpDouble(Rec(3), 56), 2);
  EXPECT_EQ(SolidOpDouble(Rec(3), 64), 12);
  EXPECT_EQ(SolidOpDouble(Rec(3), 72), 103);
  EXPECT_EQ(SolidOpDouble(Rec(3), 80), 4);  // the radius stays
  EXPECT_EQ(SolidOpDouble(Rec(4), 72), 0.5);
}

// ---- Commits into edited solids ------------------------------------------------------------

TEST_F(SolidHistoryTest, CommitWhileNotEditingChangesNothing) {
  const int32_t s = AddBlock("s");
  // A snapshot of the whole table, so the comparison at the end would catch a change to any solid
  // in it.
  const std::vector<uint8_t> before = CaptureSolidTable();
  SolidRec result = NewSolidRec();
  result.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {1, 1, 1}));
  // This 99 and the 7 below are arbitrary markers: a refused commit must return false without
  // writing to either output.
  int32_t out = 99;
  int16_t noTarget = 7;
  EXPECT_FALSE(CommitSolidResult(result, &out, -1, -1, -1, &noTarget));
  EXPECT_EQ(out, 99);
  EXPECT_EQ(noTarget, 7);
  EXPECT_EQ(CaptureSolidTable(), before);
  EXPECT_EQ(s, 1);
}

TEST_F(SolidHistoryTest, SingleCommitReplacesTheBodyKeepsNameAndEndsTheEdit) {
  const int32_t s = AddBlock("keep me");
  RecordExtrude(s, list1_, 3, 1, 0, 1, 0);
  SetSolidComment(s, "a comment");
  // Saved now because the commit overwrites the body id in the record, and the old body's entry is
  // looked up afterwards.
  const CBiId oldBody(Rec(s).bodyId);
  SetBodyFacetTolerance(oldBody, 0.03);
  SetEditSolid(true, s);
  SolidRec result = NewSolidRec();
  const CBiId fresh = BiPrimitiveBlock({0, 0, 0}, {0.1, 0.1, 0.1});
  result.bodyId = uint64_t(fresh);
  // The coordinate system comes from the new result, whereas name, comment, operation data and
  // facet tolerance are kept from the solid being edited.
  result.cs = 2;
  int32_t out = -1;
  // The -1 arguments mark a result that is not one piece of a run, so this single commit ends the
  // edit. A null pointer is accepted for the no-target output.
  ASSERT_TRUE(CommitSolidResult(result, &out, -1, -1, -1, nullptr));
  EXPECT_EQ(out, s);
  EXPECT_EQ(CBiId(Rec(s).bodyId), fresh);
  EXPECT_EQ(Rec(s).cs, 2);
  EXPECT_EQ(Name(s), "keep me");
  char buf[256];
  EXPECT_STREQ(GetSolidComment(s, buf), "a comment");
  // OpData goes through the record's body id, which is now the new body, so this proves the list
  // was carried over to the new body's entry.
  EXPECT_EQ(OpData(s), Bytes(list1_));
  EXPECT_GE(FindSolidInfo(oldBody), 0);  // the old body's entry stays
  double tol = 0;
  GetBodyFacetTolerance(fresh, &tol);
  EXPECT_NEAR(tol, 0.03, 1e-9);
  EXPECT_FALSE(IsEditing());
  EXPECT_EQ(GetEditSolid(), -1);
  EXPECT_EQ(GetEditSource(), -1);
}

// Sets up the case where one operation produced several solids and is run again, so that each new
// piece has to find the member it replaces.
class FamilyCommitTest : public SolidHistoryTest {
 protected:
  // A source and three pieces of one explode run; pieces is the set that still lives.
  void MakeFamily(std::initializer_list<int16_t> pieces) {
    source_ = AddBlock("source");
    for (int16_t p : pieces) {
      const int32_t s = AddBlock("piece");
      RecordExplodePiece(s, source_, p);
      members_.push_back(s);
    }
    // Called once after the loop, so the pieces share one stamp and later recordings fall outside
    // their family. A call per piece would split the family up.
    NextFamilyStamp();
  }
  // Makes a result with a new body on each call; every commit needs its own, as a committed body
  // belongs to the solid that took it.
  SolidRec Piece() {
    SolidRec r = NewSolidRec();
    r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {0.2, 0.2, 0.2}));
    return r;
  }
  int32_t source_ = 0;
  // In the order the pieces were given, not by piece index: after MakeFamily({0, 2}), members_[1]
  // holds piece 2.
  std::vector<int32_t> members_;
};

TEST_F(FamilyCommitTest, APieceWithoutMemberIsDroppedAndTheEditStaysOpen) {
  MakeFamily({0, 2});
  SetEditSolid(true, members_[0]);
  // Collects the solids that share the edited member's run. It comes after SetEditSolid and before
  // the first commit, which relies on the family to find its target.
  BuildEditFamily(members_[0]);
  ASSERT_EQ(EditFamilyCount(), 2);
  const std::vector<uint8_t> before = CaptureSolidTable();
  int16_t noTarget = 0;
  int32_t out = -5;
  SolidRec piece = Piece();
  // Piece 1 of 3 has no member, since only 0 and 2 live. The call still returns true and reports
  // the case through noTarget, so a caller must check both before assuming the body was stored.
  EXPECT_TRUE(CommitSolidResult(piece, &out, 1, 3, GetEditSource(), &noTarget));
  EXPECT_EQ(noTarget, 1);
  EXPECT_EQ(CaptureSolidTable(), before);
  EXPECT_TRUE(IsEditing());
  // The dropped piece never entered the table, so its body still belongs to the caller.
  BiBodyDestroy(CBiId(piece.bodyId));
  // Piece 2 goes into the member that holds it, and being the last it ends the edit.
  piece = Piece();
  // Index 2 is the last of 3, and reaching it closes the edit and empties the family, even though
  // piece 1 was dropped on the way.
  EXPECT_TRUE(CommitSolidResult(piece, &out, 2, 3, GetEditSource(), &noTarget));
  EXPECT_EQ(noTarget, 0);
  EXPECT_EQ(out, members_[1]);
  EXPECT_EQ(uint64_t(Rec(members_[1]).bodyId), uint64_t(piece.bodyId));
  EXPECT_FALSE(IsEditing());
  EXPECT_EQ(EditFamilyCount(), 0);
}

TEST_F(FamilyCommitTest, AShorterReRunOrphansTheLeftOverMembers) {
  MakeFamily({0, 1, 2});
  // Marks the member as orphaned beforehand, to show that refilling it clears the flag.
  GetSolidRecPtr(members_[1])->orphaned = 1;
  SetEditSolid(true, members_[0]);
  BuildEditFamily(members_[0]);
  ASSERT_EQ(EditFamilyCount(), 3);
  EXPECT_TRUE(IsEditedBody(CBiId(Rec(members_[2]).bodyId)));
  EXPECT_FALSE(IsEditedBody(CBiId(Rec(source_).bodyId)));
  int32_t out = 0;
  int16_t noTarget = 0;
  ASSERT_TRUE(CommitSolidResult(Piece(), &out, 0, 2, GetEditSource(), &noTarget));
  EXPECT_EQ(out, members_[0]);
  EXPECT_TRUE(IsEditing());  // more pieces to come
  // The run now yields two pieces, so index 1 is the last. At that point member 2 has received
  // nothing and becomes orphaned, with the current family counter as its stamp.
  ASSERT_TRUE(CommitSolidResult(Piece(), &out, 1, 2, GetEditSource(), &noTarget));
  EXPECT_EQ(out, members_[1]);
  EXPECT_EQ(Rec(members_[1]).orphaned, 0);  // refilled
  EXPECT_EQ(Rec(members_[0]).orphaned, 0);
  EXPECT_EQ(Rec(members_[2]).orphaned, 1);
  EXPECT_EQ(Rec(members_[2]).familyStamp, FamilyCounter());
  EXPECT_FALSE(IsEditing());
}

TEST_F(SolidHistoryTest, StoreOperationResultAddsANewSolidNamedLikeTheSource) {
  const int32_t src = AddBlock("wheel");
  SetSolidComment(src, "spokes");
  // The source has to be selected first, because the test expects the selection to move from it to
  // the new solid.
  GetSolidSelectList().AddBody(src, false);
  SolidRec result = NewSolidRec();
  result.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {0.3, 0.3, 0.3}));
  const int32_t s = StoreOperationResult(result, src, true);
  ASSERT_GT(s, src);
  EXPECT_EQ(Name(s), "wheel");
  char buf[256];
  EXPECT_STREQ(GetSolidComment(s, buf), "spokes");
  EXPECT_EQ(GetSolidStatus(src), 3);
  EXPECT_TRUE(GetSolidSelectList().HasBody(s));
  EXPECT_FALSE(GetSolidSelectList().HasBody(src));
  EXPECT_EQ(uint64_t(result.bodyId), uint64_t(Rec(s).bodyId));
  EXPECT_EQ(result.status, 0);
  // The selection list is reached through a global accessor, so the test takes out the entry that
  // its own call added.
  GetSolidSelectList().RemoveBody(s, false);
}

}  // namespace
