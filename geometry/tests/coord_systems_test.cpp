/*
 * Exercises the coordinate system (CS) table of a part: creating and deleting records, the sorted
 * list of CS numbers, names, saving and reopening, and conversion of points, boxes and circles
 * between CSs. Tests on the fixture call LoadCSList before using the table, and change the machine
 * beforehand if CS 1 should depend on it. Conversions go through a small matrix cache that has to
 * drop its entries when a CS changes, which the tests observe by reading the slots directly. The
 * fixture records events, which are compared as pairs of kind and CS number. Expected positions
 * come from separate matrix arithmetic or small hand-worked numbers.
 */
#include "geometry/tests/cs_fixture.h"

#include <cstring>

namespace {

using namespace cstest;

// An orthonormal CS turned about a skew axis and moved.
trMatrix SkewCS(double degrees, const TPt3d& origin) {
  // With three different nonzero components the turn mixes all axes, so swapped rows, columns or
  // signs change the result.
  TPt3d axis{1, 2, 3};
  axis.normalize();
  return Rot(axis, degrees, origin);
}

TEST(CSRecCodec, RoundTripAndByteLayout) {
  CSRec r;
  r.inUse = 1;
  r.nameIsResource = 1;
  r.userCS = 0;
  r.displayState = 2;
  r.planeKind = kPlaneXZ;
  r.useCount = 7;
  r.workPiece = 0x01020304;
  r.attrSetIndex = -1;
  r.csToPart = SkewCS(40, {1, 2, 3});
  r.partToCS = r.csToPart;
  InvertMatrix(r.partToCS);
  r.profileDepth = -2.5;
  r.wfo = 54;
  uint8_t b[kCSRecSize];
  // The filler makes bytes the encoder leaves untouched stand out; with zeros the check of the
  // name handle bytes would prove nothing.
  std::memset(b, 0xEE, sizeof b);
  EncodeCSRec(r, b);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(b[3], 0);
  // The number 0x01020304 has four different bytes, so its order in the record is visible: lowest
  // at 16, highest at 19.
  EXPECT_EQ(b[16], 0x04);  // little-endian work piece at 16
  EXPECT_EQ(b[19], 0x01);
  for (int i = 24; i < 32; ++i) EXPECT_EQ(b[i], 0) << "name handle bytes are not stored";
  EXPECT_EQ(b[236], 54);
  CSRec back;
  ASSERT_TRUE(DecodeCSRec(b, back));
  EXPECT_EQ(back.workPiece, r.workPiece);
  EXPECT_EQ(back.displayState, 2);
  EXPECT_EQ(back.useCount, 7);
  EXPECT_EQ(back.profileDepth, -2.5);
  EXPECT_EQ(back.wfo, 54);
  EXPECT_TRUE(EqualMatrix(back.csToPart, r.csToPart));
  EXPECT_TRUE(EqualMatrix(back.partToCS, r.partToCS));
  // The name is a handle in memory and has no stored form, so a decoded record starts without one.
  EXPECT_EQ(back.name, nullptr);
  // A matrix with a non-finite value does not decode.
  const double nan = std::nan("");
  // The matrix begins at byte 32 and its first value two bytes later, which is unaligned, hence
  // memcpy.
  std::memcpy(b + 32 + 2, &nan, 8);
  EXPECT_FALSE(DecodeCSRec(b, back));
}

using CoordSystems = CSTest;

TEST_F(CoordSystems, NewPartGetsCS1OnTheBasePlane) {
  LoadCSList();
  // The count includes number 0, while the list holds only CS 1; positions in the list start at 0.
  EXPECT_EQ(GetCSCount(), 2);
  EXPECT_EQ(GetCurCS(), 1);
  EXPECT_EQ(GetCSListCount(), 1);
  EXPECT_EQ(GetCurCSListIndex(), 0);
  EXPECT_EQ(GetCSRec(1)->userCS, 0);
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(1), trMatrix{}));
  EXPECT_EQ(GetCSNameString(1, true), "XY Plane");
  EXPECT_EQ(GetCurOpCS(), 1);
  EXPECT_EQ(GetCurPathCS(), 1);
}

TEST_F(CoordSystems, ListSelectionDescribesTheSortedList) {
  LoadCSList();
  // The numbers go in out of order to show that the list sorts them.
  InsertCSInList(7);
  InsertCSInList(3);
  CSListSelection sel{};
  GetCSListSelection(sel);
  ASSERT_EQ(sel.count, 3);
  EXPECT_EQ(sel.entries[0], 1);
  EXPECT_EQ(sel.entries[1], 3);
  EXPECT_EQ(sel.entries[2], 7);
  EXPECT_EQ(sel.current, GetCurCSListIndex());
}

TEST_F(CoordSystems, TheMarkedByteFollowsItsEntryAndTheUndoState) {
  LoadCSList();
  InsertCSInList(7);
  // The argument is a position, not a CS number: the list is 1, 7 here.
  SetCSListMarked(1, true);  // CS 7
  EXPECT_FALSE(GetCSListMarked(0));
  // A position past the end reads as unmarked.
  EXPECT_FALSE(GetCSListMarked(5));
  // The list becomes 1, 3, 7, so the mark has to move from position 1 to 2 along with CS 7.
  InsertCSInList(3);  // before 7
  EXPECT_FALSE(GetCSListMarked(1));
  EXPECT_TRUE(GetCSListMarked(2));
  CSListState held;
  CaptureCSListState(held);
  // Removing CS 7 drops its mark for good; only the captured state still knows it.
  RemoveCSFromList(7);
  InsertCSInList(7);
  EXPECT_FALSE(GetCSListMarked(2)) << "a number that comes back is unmarked";
  SwapCSListState(held);
  EXPECT_TRUE(GetCSListMarked(2));
  // After the swap the held state is still the caller's to release.
  DisposeCSListState(held);
}

TEST_F(CoordSystems, NewLathePartGetsTheZXOrientation) {
  // The setting must precede LoadCSList, because that call creates CS 1 and picks its orientation.
  machine.lathe[0] = true;
  LoadCSList();
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(1), *GetCSMatrix(-4)));
  EXPECT_EQ(GetCSNameString(1, true), "ZX Plane");
  EXPECT_TRUE(IsLatheCS(1));
  EXPECT_FALSE(IsLatheCS(0));
}

TEST_F(CoordSystems, SavedStateComesBack) {
  LoadCSList();
  const int16_t a = NewCSFromMatrix(SkewCS(25, {4, 5, 6}), 2, "Fixture face");
  const int16_t b = NewCSFromMatrix(SkewCS(-60, {0, 1, 0}), 1, "Side");
  // Numbers are handed out upwards from the first free one, and CS 1 already exists.
  ASSERT_EQ(a, 2);
  ASSERT_EQ(b, 3);
  ASSERT_TRUE(SetCurCS(a, true));
  SetCSWFO(b, 55);
  SetCSProfileDepth(b, 1.25);
  SetCurOpCS(3);
  SetCurPathCS(0);
  // Copied by value, since the pointer from GetCSMatrix refers to a table that is replaced on
  // reopening.
  const trMatrix ma = *GetCSMatrix(a);
  SaveAndReopen();
  // Numbers 0 to 3 make a count of 4 and also the 4 records in the stored table; the list has one
  // fewer.
  EXPECT_EQ(GetCSCount(), 4);
  EXPECT_EQ(GetCurCS(), a);
  EXPECT_EQ(GetCSListCount(), 3);
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(a), ma));
  EXPECT_EQ(GetCSWorkpiece(a), 2);
  EXPECT_EQ(GetCSNameString(a, true), "Fixture face");
  EXPECT_EQ(GetCSNameString(1, true), "XY Plane");
  EXPECT_EQ(GetCSWFO(b), 55);
  EXPECT_EQ(GetCSProfileDepth(b), 1.25);
  EXPECT_EQ(GetCurOpCS(), 3);
  EXPECT_EQ(GetCurPathCS(), 3);  // path CS 0 follows the operation CS
  // The stored forms.
  EXPECT_EQ(PartResBytes("cosy", 0).size(), size_t(4 * kCSRecSize));
  const std::string name = PartResBytes("cscm", a);
  ASSERT_EQ(name.size(), size_t(kCSNameSize));
  // The stored name carries its prefix: the number padded to three places, a colon and a space.
  EXPECT_STREQ(name.c_str(), "  2: Fixture face");
  // The length is given explicitly because the value contains zero bytes, which would otherwise
  // end the string after the first character.
  EXPECT_EQ(PartResBytes("opcs", 0), std::string("\x03\x00\x00\x00", 4));
}

TEST_F(CoordSystems, MissingNameResourceGetsTheDefaultText) {
  LoadCSList();
  const int16_t a = NewCSFromMatrix(SkewCS(10, {}), 1, "Gone");
  SaveCSList();
  DeselectCurCS();
  ReleaseCSNames();
  // Get1Resource looks only in the current resource file, so the part's file has to be made
  // current first.
  UseResFile(partRef_);
  Handle h = Get1Resource(FourCC("cscm"), a);
  ASSERT_NE(h, nullptr);
  // Removing the resource turns its handle into an ordinary one that no longer belongs to the
  // file, so it must be disposed here.
  RemoveResource(h);
  DisposeHandle(h);
  ClosePartFile();
  OpenPart();
  LoadCSList();
  EXPECT_EQ(GetCSNameString(a, true), "New CS");
  // A lost name is replaced quietly; a damaged matrix, tested further down, does raise an alert.
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(CoordSystems, NamesFromCS1000OnLoseNoCharacters) {
  // With one work piece the names carry no work piece suffix, so the full texts below are just
  // prefix and name.
  SetMachine(1);
  BuildWPTable();
  LoadCSList();
  // The record is allocated directly at 1000 to reach a four-digit number without creating the
  // ones between.
  AllocCSRecord(1000);
  InsertCSInList(1000);
  SetCSName(1000, "Pocket side");
  char buf[kCSNameSize];
  // "1000: " is six characters where the padded shorter numbers take five. Cutting a fixed five
  // would leave a space in front of the bare name.
  EXPECT_STREQ(GetCSName(1000, buf, false), "1000: Pocket side");
  EXPECT_STREQ(GetCSName(1000, buf, true), "Pocket side");
  SetCSName(1, "Short");
  EXPECT_STREQ(GetCSName(1, buf, true), "Short");
  // Names are cut to the 255 characters of the block, prefix included.
  SetCSName(1, std::string(400, 'n').c_str());
  EXPECT_EQ(std::strlen(GetCSName(1, buf, false)), 255u);
}

TEST_F(CoordSystems, NameShowsTheWorkPieceOnlyWithSeveralWorkPieces) {
  LoadCSList();
  const int16_t a = NewCSFromMatrix(SkewCS(10, {}), 2, "Top");
  EXPECT_EQ(GetCSNameString(a, false), "  2: Top / WP 2: Fixture 2");
  SetMachine(1);
  // The work piece table must be rebuilt after the machine changes, as the names depend on how
  // many work pieces it lists.
  BuildWPTable();
  EXPECT_EQ(GetCSNameString(1, false), "  1: XY Plane");
}

TEST_F(CoordSystems, FreedNumbersAreReusedInListOrder) {
  LoadCSList();
  for (int i = 0; i < 3; ++i) NewCS(nullptr);
  ASSERT_EQ(GetCSListCount(), 4);
  // CSs 2, 3 and 4 were added, so freeing 2 leaves a gap that the next NewCS fills before going on
  // to 5.
  DeleteCSRecord(2);
  EXPECT_FALSE(IsValidCS(2));
  EXPECT_EQ(FindFreeCSSlot(), 2);
  int16_t pos = -1;
  EXPECT_EQ(NewCS(&pos), 2);
  // The position is that of CS 2 in the sorted list 1, 2, 3, 4, not the end where a plain append
  // would put it.
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(GetCSListEntry(2), 3);
  EXPECT_EQ(FindFreeCSSlot(), 5);
}

TEST_F(CoordSystems, NewCSCopiesTheCurrentCSAndFiresItsEvent) {
  LoadCSList();
  const int16_t a = NewCSFromMatrix(SkewCS(33, {1, 1, 1}), 3, "Model");
  ASSERT_TRUE(SetCurCS(a, true));
  events.clear();
  const int16_t b = NewCS(nullptr);
  // A new CS takes matrix and work piece from the current one, but not the name.
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(b), *GetCSMatrix(a)));
  EXPECT_EQ(GetCSWorkpiece(b), 3);
  EXPECT_EQ(GetCSNameString(b, true), "New CS");
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), std::make_pair(1, b));
  events.clear();
  ASSERT_TRUE(SetCurCS(b, true));
  // Switching fires exactly two events in a fixed order; the failed switch to 99 leaves the
  // current CS alone.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, 2);
  EXPECT_EQ(events[1].first, 3);
  EXPECT_FALSE(SetCurCS(99, true));
  EXPECT_EQ(GetCurCS(), b);
}

TEST_F(CoordSystems, FreeingANamedCSRemovesItsNameResource) {
  LoadCSList();
  const int16_t a = NewCSFromMatrix(SkewCS(15, {}), 1, "Temp");
  // The name becomes a resource only on saving, so without this there would be nothing for the
  // deletion to remove.
  SaveCSList();
  ASSERT_NE(PartResBytes("cscm", a), "<missing>");
  DeleteCSRecord(a);
  EXPECT_EQ(PartResBytes("cscm", a), "<missing>");
  // A number not in the list gives the list's length, one past the last position; callers must
  // compare before using it as an index.
  EXPECT_EQ(CSNumberToListIndex(a), GetCSListCount());
}

TEST_F(CoordSystems, SameCSIsIdentityAndTransformsLeaveArgumentsAlone) {
  LoadCSList();
  const int16_t a = NewCSFromMatrix(SkewCS(15, {3, 4, 5}), 2, "A");
  const trMatrix* m = GetMatrixCSToCS(a, a, true);
  // The class is checked as well as the values, since code may branch on it.
  EXPECT_EQ(m->cls, kMatIdentity);
  EXPECT_TRUE(EqualMatrix(*m, trMatrix{}));
  TPt3d p{1.5, -2, 7};
  TransformPosCS(p, a, a, false);
  TransformVecCS(p, a, a);
  // Exact equality is intended: a same-CS conversion must not even introduce rounding.
  EXPECT_EQ(p, (TPt3d{1.5, -2, 7}));
}

// The flag selects which matrix of a work piece takes part: its frame when true, its placement
// when false.
struct ConversionCase {
  int32_t wpFrom, wpTo;
  bool flag;
};

class CSConversions : public CSTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(CSConversions, MatchAnIndependentComputation) {
  const ConversionCase c = GetParam();
  LoadCSList();
  const trMatrix fromM = SkewCS(35, {2, -3, 4});
  const trMatrix toM = Rot({0, 1, 0}, -50, {-1, 6, 0.5});
  const int16_t from = NewCSFromMatrix(fromM, c.wpFrom, "From");
  const int16_t to = NewCSFromMatrix(toM, c.wpTo, "To");
  // Read from right to left, the full product goes from the source CS to its part, out through the
  // source work piece, into the target work piece and finally into the target CS. Work pieces
  // count from 1, the fixture's arrays from 0.
  M4 expected = Mul(Inverse(ToM4(toM)), Inverse(ToM4(c.flag ? machine.frame[size_t(c.wpTo - 1)]
                                                          : machine.placement[size_t(c.wpTo - 1)])));
  if (c.wpFrom != c.wpTo) {
    expected = Mul(expected, ToM4(c.flag ? machine.frame[size_t(c.wpFrom - 1)]
                                         : machine.placement[size_t(c.wpFrom - 1)]));
  } else {
    // On one shared work piece its matrix and inverse cancel, so the product is just the inverse
    // of the target times the source.
    expected = Inverse(ToM4(toM));
  }
  expected = Mul(expected, ToM4(fromM));
  // The origin shows the translation alone; the other two points bring in the rotation.
  for (const std::array<double, 3>& q : {std::array<double, 3>{0, 0, 0}, {1, 2, 3}, {-7, 0.5, 11}}) {
    double p[3] = {q[0], q[1], q[2]};
    ASSERT_TRUE(TransformPosCS(p, from, to, c.flag));
    const auto want = Apply(expected, q);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], want[size_t(i)], 1e-9) << i;
  }
  // And back again.
  double p[3] = {1, 2, 3};
  ASSERT_TRUE(TransformPosCS(p, from, to, c.flag));
  ASSERT_TRUE(TransformPosCS(p, to, from, c.flag));
  EXPECT_NEAR(p[0], 1, 1e-9);
  EXPECT_NEAR(p[1], 2, 1e-9);
  EXPECT_NEAR(p[2], 3, 1e-9);
}

// The first case covers a shared work piece; the pairs 1 to 2 and 3 to 2 run with both flags, so
// frame and placement cannot be mixed up unnoticed.
INSTANTIATE_TEST_SUITE_P(WorkPieces, CSConversions,
                         ::testing::Values(ConversionCase{1, 1, true}, ConversionCase{1, 2, true},
                                           ConversionCase{1, 2, false}, ConversionCase{3, 2, true},
                                           ConversionCase{3, 2, false}));

TEST_F(CoordSystems, ConversionToACSThatDoesNotExistFails) {
  LoadCSList();
  double p[3] = {1, 2, 3};
  // No CS 9 was created, 0 is not a valid target and -99 names no built-in CS, while -7 does. A
  // failed call leaves the point unchanged.
  EXPECT_FALSE(TransformPosCS(p, 1, 9));
  EXPECT_FALSE(TransformPosCS(p, 1, 0));
  EXPECT_FALSE(TransformPosCS(p, 1, -99));
  EXPECT_EQ(p[0], 1);
  EXPECT_TRUE(TransformPosCS(p, 1, -7));
}

TEST_F(CoordSystems, CacheReusesSlotsAndEmptiesOnlyTheChangedCS) {
  LoadCSList();
  for (int i = 0; i < 8; ++i) NewCSFromMatrix(SkewCS(10.0 * i, {double(i), 0, 0}), 1, "c");
  // Emptied so that the first pair is known to land in slot 0.
  ClearCSMatrixCache();
  // Eight pairs fill the eight slots in order.
  const int16_t pairs[9][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {1, 9}};
  for (int i = 0; i < 8; ++i) GetMatrixCSToCS(pairs[i][0], pairs[i][1], true);
  int16_t f, t;
  uint8_t fl;
  // Revisit slot 5, then a ninth pair fills the slot after it, not the oldest.
  const trMatrix* hit = GetMatrixCSToCS(6, 7, true);
  // The same address shows a hit on the existing entry, not an equal matrix stored again.
  EXPECT_EQ(GetMatrixCSToCS(6, 7, true), hit);
  GetMatrixCSToCS(pairs[8][0], pairs[8][1], true);
  ASSERT_TRUE(GetCSMatrixCacheSlot(6, &f, &t, &fl));
  // Slot 6 held the pair (7, 8). Replacement continues after the last slot used, so (1, 2) in slot
  // 0 survives although it is older.
  EXPECT_EQ(f, 1);
  EXPECT_EQ(t, 9);
  ASSERT_TRUE(GetCSMatrixCacheSlot(5, &f, &t, &fl));
  EXPECT_EQ(f, 6);
  ASSERT_TRUE(GetCSMatrixCacheSlot(0, &f, &t, &fl));
  EXPECT_EQ(f, 1);
  // Invalidating CS 5 empties exactly the slots naming 5.
  InvalidateCS(5, true);
  int emptied = 0;
  for (int s = 0; s < 8; ++s) {
    if (!GetCSMatrixCacheSlot(s, &f, &t, &fl)) {
      ++emptied;
      continue;
    }
    EXPECT_TRUE(f != 5 && t != 5);
  }
  // These are slots 3 and 4, holding (4, 5) and (5, 6).
  EXPECT_EQ(emptied, 2);
  EXPECT_EQ(events.back(), std::make_pair(6, int16_t(5)));
  // Changing CS 5's matrix goes through the same invalidation.
  const trMatrix old = *GetMatrixCSToCS(5, 1, true);
  SetCSMatrix(5, SkewCS(70, {}));
  EXPECT_TRUE(GetCSMatrixCacheSlot(0, &f, &t, &fl));  // (1, 2) stays
  EXPECT_FALSE(EqualMatrix(old, *GetMatrixCSToCS(5, 1, true)));
  // The refilled matrix reflects the change.
  TPt3d o{0, 0, 0};
  TransformPosCS(o, 5, 1, true);
  // Built from the two stored matrices without the cache, so a stale cached entry would show as a
  // difference.
  trMatrix want = *GetCSInvMatrix(1);
  ConcatMatrices(want, *GetCSMatrix(5));
  TPt3d w{0, 0, 0};
  TransformPos(w, want);
  EXPECT_NEAR(o.x, w.x, 1e-12);
}

TEST_F(CoordSystems, FrameOverrideSharesOneEntryForBothFlags) {
  LoadCSList();
  const int16_t a = NewCSFromMatrix(SkewCS(10, {}), 2, "a");
  ClearCSMatrixCache();
  SetWPFrameOverride(1);
  const trMatrix* one = GetMatrixCSToCS(a, 1, true);
  const trMatrix* zero = GetMatrixCSToCS(a, 1, false);
  // With the override on, both flags lead to the same matrix, so the key is normalised to flag 0.
  // Two entries would only waste a slot.
  EXPECT_EQ(one, zero);
  int16_t f, t;
  // Starts at a value that is neither flag, so the 0 checked below must have been written by the
  // call.
  uint8_t fl = 9;
  ASSERT_TRUE(GetCSMatrixCacheSlot(0, &f, &t, &fl));
  EXPECT_EQ(fl, 0);
  EXPECT_FALSE(GetCSMatrixCacheSlot(1, &f, &t, &fl));
}

TEST_F(CoordSystems, CircleChangesCSOnlyBetweenParallelPlanes) {
  LoadCSList();
  const int16_t up = NewCSFromMatrix(Rot({0, 0, 1}, 30, {1, 1, 1}), 1, "up");
  const int16_t down = NewCSFromMatrix(*GetCSMatrix(-5), 1, "down");
  const int16_t side = NewCSFromMatrix(*GetCSMatrix(-2), 1, "side");
  trCircle c{};
  c.cs = up;
  c.centre[0] = 2;
  c.radius = 1;
  c.start[0] = 3;
  c.end[0] = 1;
  c.joined = 1;
  c.dir = 1;
  trCircle before = c;
  EXPECT_FALSE(SetCircleCS(c, side));
  // A refused change must leave the record untouched byte for byte, not half converted.
  EXPECT_EQ(std::memcmp(&c, &before, sizeof c), 0);
  ASSERT_TRUE(SetCircleCS(c, down));
  EXPECT_EQ(int(c.cs), down);
  EXPECT_EQ(uint32_t(c.dir), 0u);  // seen from below the arc runs the other way
  // The centre has to move like any other point, so TransformPosCS supplies the expected position.
  double want[3] = {2, 0, 0};
  ASSERT_TRUE(TransformPosCS(want, up, down));
  EXPECT_NEAR(c.centre[0], want[0], 1e-12);
  EXPECT_NEAR(c.centre[1], want[1], 1e-12);
  // The way back flips the direction again and restores the start point, so two changes cancel
  // out.
  ASSERT_TRUE(SetCircleCS(c, up));
  EXPECT_EQ(uint32_t(c.dir), 1u);
  EXPECT_NEAR(c.start[0], 3, 1e-12);
}

TEST_F(CoordSystems, BoxAndPointRecordsMoveAcrossCSs) {
  LoadCSList();
  const int16_t a = NewCSFromMatrix(Rot({0, 0, 1}, 90, {10, 0, 0}), 1, "a");
  trPoint pt = geotest::MakePoint(1, 0, 0, a);
  ASSERT_TRUE(SetPointCS(pt, 1));
  // The quarter turn takes (1, 0) to (0, 1), and the origin adds 10 in x.
  EXPECT_NEAR(pt.x, 10, 1e-12);
  EXPECT_NEAR(pt.y, 1, 1e-12);
  EXPECT_EQ(int(pt.cs), 1);
  CBox3d box = CBox3d::FromPoint({1, 0, 0});
  box.AddPoint({2, 1, 0});
  TransformBoxCS(box, a, 1);
  // Here x becomes 10 - y and y becomes the old x. The old minimum corner lands at (10, 1) and the
  // old maximum at (9, 2), so the limits must be sorted anew instead of just converting both
  // corners.
  EXPECT_NEAR(box.min.x, 9, 1e-12);
  EXPECT_NEAR(box.max.y, 2, 1e-12);
}

TEST_F(CoordSystems, LatheMatrixNeedsTheOriginAndXAlongZ) {
  trMatrix zx = Rot({0, 0, 1}, 0, {});
  // The columns are the axes: X points along part Z, Y along part X and Z along part Y.
  zx.m[0][0] = 0; zx.m[1][0] = 0; zx.m[2][0] = 1;
  zx.m[0][1] = 1; zx.m[1][1] = 0; zx.m[2][1] = 0;
  zx.m[0][2] = 0; zx.m[1][2] = 1; zx.m[2][2] = 0;
  EXPECT_TRUE(IsLatheMatrix(zx));
  // Shifts the origin just beyond the tolerance while the axes stay right.
  zx.m[1][3] = 2 * xAccuracy;
  EXPECT_FALSE(IsLatheMatrix(zx));
  EXPECT_FALSE(IsLatheMatrix(trMatrix{}));
}


TEST_F(CoordSystems, DamagedStoredTableKeepsItsCSsAndSaysSo) {
  LoadCSList();
  const int16_t a = NewCSFromMatrix(SkewCS(10, {1, 2, 3}), 1, "Kept");
  SaveCSList();
  DeselectCurCS();
  ReleaseCSNames();
  std::string table = PartResBytes("cosy", 0);
  ASSERT_EQ(table.size(), size_t(3 * kCSRecSize));
  // The damage is written after SaveCSList, which would otherwise overwrite it, and before
  // reopening, which reads it.
  const double nan = std::nan("");
  std::memcpy(&table[size_t(a) * kCSRecSize + 32 + 2], &nan, 8);
  table += "xyz";  // a torn tail is ignored
  PutPartRes("cosy", 0, table);
  PutPartRes("cscm", a, std::string("  2: Short\0", 11));  // shorter than a name block
  ClosePartFile();
  OpenPart();
  LoadCSList();
  EXPECT_EQ(GetCSCount(), 3);
  ASSERT_TRUE(IsValidCS(a));
  // The CS keeps its number and its name, but the unreadable matrix is replaced by the identity,
  // with a single alert for the whole load.
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(a), trMatrix{}));
  EXPECT_EQ(GetCSNameString(a, true), "Short");
  EXPECT_EQ(Alerts().size(), 1u);
  // The name was loaded from an 11-byte block; setting a long one must still have room for 255
  // characters.
  SetCSName(a, std::string(300, 'q').c_str());
  EXPECT_EQ(GetCSNameString(a, false).size(), 255u);
}

}  // namespace
