// The hole data block: its layout, the reload under stored numbers, the custom data item, the
// undo snapshot and damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/partio/part_document.h"
#include "geometry/le_codec.h"
#include "toolpaths/holes/hole_block.h"
#include "toolpaths/holes/hole_install.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A valid hole feature under number `number` (the gaps below it deleted entries).
HoleFeatureRec& PutHole(int32_t number) {
  while (HoleCount() < number) NewHoleFeature(false);
  HoleFeatureRec& r = *GetHoleRec(number);
  r.status = 1;
  r.ownerKind = 1;
  r.geoKey = number * 20 + 2;
  r.workgroup = 1;
  r.tipAngle = 118;
  r.bottomType = 1;
  r.topPoint[0] = number;
  r.segments = {HoleSegment{1, 1, 0, 8, 8, 0, 10}};
  UpdateHoleBottomPoint(r);
  return r;
}

void ExpectSameHole(const HoleFeatureRec& a, const HoleFeatureRec& b) {
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.importKind, b.importKind);
  EXPECT_EQ(a.holeType, b.holeType);
  EXPECT_EQ(a.ownerKind, b.ownerKind);
  EXPECT_EQ(a.solid, b.solid);
  EXPECT_EQ(a.geoKey, b.geoKey);
  EXPECT_EQ(a.workgroup, b.workgroup);
  EXPECT_EQ(a.workPiece, b.workPiece);
  EXPECT_EQ(a.csNumber, b.csNumber);
  EXPECT_EQ(a.isInch, b.isInch);
  EXPECT_EQ(a.startOffset, b.startOffset);
  EXPECT_EQ(a.extraValue, b.extraValue);
  EXPECT_EQ(a.tipAngle, b.tipAngle);
  EXPECT_EQ(a.bottomType, b.bottomType);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.axis[i], b.axis[i]);
    EXPECT_EQ(a.topPoint[i], b.topPoint[i]);
    EXPECT_EQ(a.bottomPoint[i], b.bottomPoint[i]);
  }
  ASSERT_EQ(a.faces.size(), b.faces.size());
  for (size_t i = 0; i < a.faces.size(); ++i) EXPECT_EQ(a.faces[i].persistentId, b.faces[i].persistentId);
  ASSERT_EQ(a.segments.size(), b.segments.size());
  for (size_t i = 0; i < a.segments.size(); ++i) {
    const HoleSegment &s = a.segments[i], &t = b.segments[i];
    EXPECT_EQ(s.segKind, t.segKind);
    EXPECT_EQ(s.segStyle, t.segStyle);
    EXPECT_EQ(s.threadsPerInch, t.threadsPerInch);
    EXPECT_EQ(s.startDiameter, t.startDiameter);
    EXPECT_EQ(s.endDiameter, t.endDiameter);
    EXPECT_EQ(s.startDepth, t.startDepth);
    EXPECT_EQ(s.endDepth, t.endDepth);
  }
}

// Hand-built block pieces.
void Put16(Bytes& b, int16_t v) {
  b.resize(b.size() + 2);
  lecodec::PutI16(b.data() + b.size() - 2, v);
}
void Put32(Bytes& b, int32_t v) {
  b.resize(b.size() + 4);
  lecodec::PutI32(b.data() + b.size() - 4, v);
}
void Field32(Bytes& b, int16_t tag, int32_t v) {
  Put16(b, tag);
  Put16(b, 4);
  Put32(b, v);
}
Bytes HoleRecord(int32_t number, int32_t status = 1) {
  Bytes body;
  Field32(body, 1, 1);
  Field32(body, 101, number);
  Field32(body, 102, status);
  Bytes rec;
  Put16(rec, 1);
  Put16(rec, int16_t(body.size()));
  rec.insert(rec.end(), body.begin(), body.end());
  return rec;
}
Bytes Block(const std::vector<Bytes>& records) {
  Bytes b;
  Put32(b, 2);
  for (const Bytes& r : records) b.insert(b.end(), r.begin(), r.end());
  return b;
}

class HoleBlock : public ::testing::Test {
 protected:
  void SetUp() override { ResetHoleTables(); }
  void TearDown() override {
    ResetHoleTables();
    RemovePartCustomData(kHoleCustomDataName);
  }
};

TEST_F(HoleBlock, OneHoleFeatureWithOneSegmentIs336Bytes) {
  PutHole(1);
  Bytes b;
  ASSERT_EQ(WriteHoleBlock(b), 0);
  ASSERT_EQ(b.size(), 336u);
  EXPECT_EQ(lecodec::GetI32(b.data()), 2);
  EXPECT_EQ(lecodec::GetI16(b.data() + 4), 1);    // a hole feature record
  EXPECT_EQ(lecodec::GetI16(b.data() + 6), 328);  // its body
  // The body opens with its version field, then the number.
  EXPECT_EQ(lecodec::GetI16(b.data() + 8), 1);
  EXPECT_EQ(lecodec::GetI32(b.data() + 12), 1);
  EXPECT_EQ(lecodec::GetI16(b.data() + 16), 101);
  EXPECT_EQ(lecodec::GetI32(b.data() + 20), 1);
  // The last field is the segment: tag 411 with its 84-byte body.
  EXPECT_EQ(lecodec::GetI16(b.data() + 336 - 88), 411);
  EXPECT_EQ(lecodec::GetI16(b.data() + 336 - 86), 84);
}

TEST_F(HoleBlock, NoValidHoleFeatureWritesNothing) {
  Bytes b{9, 9};
  EXPECT_EQ(WriteHoleBlock(b), -1);
  EXPECT_EQ(b, (Bytes{9, 9}));
  PutHole(1);
  RemoveHoleFeature(1);
  EXPECT_EQ(WriteHoleBlock(b), -1);
}

TEST_F(HoleBlock, ReloadPutsEveryHoleFeatureAndGroupUnderItsNumber) {
  PutHole(2).faces = {HoleFaceRef{0x123456789abcdefLL, 7}, HoleFaceRef{-5, 0}};
  HoleFeatureRec& five = PutHole(5);
  five.segments.push_back(HoleSegment{2, 3, 13, 6, 4, 10, 18});
  five.solid = 4;
  five.csNumber = 9;
  five.extraValue = -2.5;
  PutHole(4);
  int32_t g1 = 0, g2 = 0, g3 = 0;
  CreateHoleGroup("Empty after delete", &g1);
  CreateHoleGroup("Second", &g2);
  CreateHoleGroup("Third", &g3);
  const int32_t members[] = {5, 2, 5};
  AddHolesToGroup(g3, members, 3);
  SetHoleGroupShown(g3, false);
  SetHoleGroupEye(g3, true);
  const int32_t four = 4;
  AddHolesToGroup(g1, &four, 1);
  for (int32_t h : {1, 3, 4}) RemoveHoleFeature(h);  // group 1 loses its only member
  const std::vector<HoleFeatureRec> before = HoleFeatureTable();
  Bytes b;
  ASSERT_EQ(WriteHoleBlock(b), 0);
  ResetHoleTables();
  ASSERT_EQ(ReadHoleBlock(b.data(), b.size()), 0);
  ASSERT_EQ(HoleCount(), 5);
  for (int32_t h : {1, 3, 4}) EXPECT_EQ(GetHoleRec(h)->status, 4) << h;
  ExpectSameHole(*GetHoleRec(2), before[2]);
  ExpectSameHole(*GetHoleRec(5), before[5]);
  EXPECT_EQ(GetHoleRec(2)->faces[0].handle, 0);  // handles are resolved again on demand
  // Groups 1 and 2 listed nothing valid and came back as deleted gaps; group 3 kept its
  // members, name and shown flag but not its eye.
  ASSERT_EQ(HoleGroupCount(), 3);
  EXPECT_EQ(ListHoleGroups(), std::vector<int32_t>{3});
  const HoleGroupRec& g = *GetHoleGroupRec(3);
  EXPECT_STREQ(g.name, "Third");
  EXPECT_FALSE(g.shown);
  EXPECT_FALSE(g.eye);
  EXPECT_EQ(g.holes, (std::vector<int32_t>{5, 2, 5}));
}

// The hand-built blocks are the fuzz seeds, beside the shipped machines in the source tree.
Bytes ReadSeed(const char* name) {
  std::ifstream in(std::string(KV_MACHINES_DIR) + "/../fuzz/corpus/hole_block/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Blocks laid out field by field by hand: the reader takes them, and the writer gives the same
// bytes back.
TEST_F(HoleBlock, BlocksBuiltByHandReadAndWriteBackTheSameBytes) {
  const Bytes one = ReadSeed("one_hole");
  ASSERT_EQ(one.size(), 336u);
  ASSERT_EQ(ReadHoleBlock(one.data(), one.size()), 0);
  ASSERT_EQ(HoleCount(), 1);
  EXPECT_EQ(GetHoleRec(1)->tipAngle, 118);
  EXPECT_EQ(GetHoleRec(1)->bottomPoint[2], -12.4);
  Bytes again;
  ASSERT_EQ(WriteHoleBlock(again), 0);
  EXPECT_EQ(again, one);

  ResetHoleTables();
  const Bytes two = ReadSeed("gaps_and_group");
  ASSERT_EQ(ReadHoleBlock(two.data(), two.size()), 0);
  ASSERT_EQ(HoleCount(), 5);
  EXPECT_EQ(ListHoleFeatures(), (std::vector<int32_t>{2, 5}));
  const HoleFeatureRec& h2 = *GetHoleRec(2);
  ASSERT_EQ(h2.faces.size(), 2u);
  EXPECT_EQ(h2.faces[1].persistentId, 9);
  ASSERT_EQ(h2.segments.size(), 2u);
  EXPECT_EQ(h2.segments[1].segKind, 2);
  EXPECT_EQ(h2.segments[1].threadsPerInch, 13);
  EXPECT_EQ(h2.segments[1].endDepth, 18);
  EXPECT_TRUE(GetHoleRec(5)->segments.empty());
  ASSERT_EQ(HoleGroupCount(), 3);
  EXPECT_EQ(ListHoleGroups(), std::vector<int32_t>{3});
  EXPECT_STREQ(GetHoleGroupRec(3)->name, "Group");
  EXPECT_EQ(GetHoleGroupRec(3)->holes, (std::vector<int32_t>{5, 2, 5}));
  ASSERT_EQ(WriteHoleBlock(again), 0);
  EXPECT_EQ(again, two);
}

TEST_F(HoleBlock, DamagedBlocksStopAndKeepWhatWasReadBefore) {
  Bytes shortSeg;
  {
    PutHole(1);
    ASSERT_EQ(WriteHoleBlock(shortSeg), 0);
    ResetHoleTables();
    // The segment field says 84 but its body claims one byte less: the body is 83 + 1 spare.
    const size_t segAt = shortSeg.size() - 84;
    Bytes seg(shortSeg.begin() + long(segAt), shortSeg.end());
    // Cut the last field (tag 42) one byte short inside the same field length.
    lecodec::PutI16(seg.data() + 84 - 10, 7);
    std::copy(seg.begin(), seg.end(), shortSeg.begin() + long(segAt));
  }
  Bytes badLen = Block({HoleRecord(1)});
  lecodec::PutI16(badLen.data() + 8 + 8 + 2, 3);  // field 101 with 3 bytes of data
  badLen.resize(badLen.size() - 1);
  lecodec::PutI16(badLen.data() + 6, int16_t(badLen.size() - 8));
  Bytes longRec = Block({HoleRecord(1)});
  lecodec::PutI16(longRec.data() + 6, int16_t(longRec.size()));  // past the end
  Bytes version = Block({HoleRecord(1)});
  lecodec::PutI32(version.data(), 1);
  Bytes badTag = Block({HoleRecord(1)});
  lecodec::PutI16(badTag.data() + 4, 10000);
  struct Case {
    const char* what;
    Bytes block;
    int32_t kept;  // hole features read before the damage
  };
  const Case cases[] = {
      {"segment body short", shortSeg, 0},
      {"field of the wrong length", badLen, 0},
      {"record past the end", longRec, 0},
      {"wrong version", version, 0},
      {"tag beyond 9999", badTag, 0},
      {"huge number", Block({HoleRecord(1), HoleRecord(2000000000)}), 1},
      {"a gap of more than a million", Block({HoleRecord(1), HoleRecord(1000003)}), 1},
      {"repeated number", Block({HoleRecord(1), HoleRecord(2), HoleRecord(2)}), 2},
      {"out of order", Block({HoleRecord(3), HoleRecord(1)}), 3},
      {"negative number", Block({HoleRecord(-4)}), 0},
      {"shorter than 8 bytes", Bytes{2, 0, 0, 0, 1}, 0},
  };
  for (const Case& c : cases) {
    ResetHoleTables();
    EXPECT_EQ(ReadHoleBlock(c.block.data(), c.block.size()), -1) << c.what;
    EXPECT_EQ(HoleCount(), c.kept) << c.what;
  }
  // A gap below the limit is a run of deleted entries.
  ResetHoleTables();
  const Bytes gap = Block({HoleRecord(1), HoleRecord(40)});
  EXPECT_EQ(ReadHoleBlock(gap.data(), gap.size()), 0);
  EXPECT_EQ(HoleCount(), 40);
  EXPECT_EQ(ListHoleFeatures(), (std::vector<int32_t>{1, 40}));
}

TEST_F(HoleBlock, UnknownRecordsAndFieldsAreSkipped) {
  Bytes unknown;
  Put16(unknown, 77);
  Put16(unknown, 3);
  unknown.insert(unknown.end(), {1, 2, 3});
  Bytes rec = HoleRecord(1);
  // An extra field with a tag the reader does not know, inside the body.
  Field32(rec, 999, 5);
  lecodec::PutI16(rec.data() + 2, int16_t(rec.size() - 4));
  const Bytes b = Block({unknown, rec});
  ASSERT_EQ(ReadHoleBlock(b.data(), b.size()), 0);
  EXPECT_TRUE(DoesHoleFeatureExist(1));
}

TEST_F(HoleBlock, SegmentBodyParseAnswers) {
  Bytes body;
  Field32(body, 1, 1);
  Field32(body, 11, 2);
  HoleSegment s;
  EXPECT_EQ(ParseHoleSegmentBody(body.data(), int32_t(body.size()), s), 16);
  EXPECT_EQ(s.segKind, 2);
  EXPECT_EQ(s.segStyle, 1);
  Bytes noVersion;
  Field32(noVersion, 11, 2);
  EXPECT_EQ(ParseHoleSegmentBody(noVersion.data(), 8, s), -1);
  Bytes wrongVersion;
  Field32(wrongVersion, 1, 2);
  EXPECT_EQ(ParseHoleSegmentBody(wrongVersion.data(), 8, s), -3);
  Bytes shortVersion;
  Put16(shortVersion, 1);
  Put16(shortVersion, 2);
  Put16(shortVersion, 1);
  EXPECT_EQ(ParseHoleSegmentBody(shortVersion.data(), 6, s), -2);
  EXPECT_EQ(ParseHoleSegmentBody(body.data(), 15, s), -2);  // the last field cut
}

TEST_F(HoleBlock, ThePartKeepsTheBlockOnlyWhileAHoleFeatureIsValid) {
  PutHole(3);
  int32_t g = 0;
  CreateHoleGroup("G", &g);
  const int32_t three = 3;
  AddHolesToGroup(g, &three, 1);
  ASSERT_TRUE(SaveHolesToCustomData());
  Bytes item;
  ASSERT_TRUE(GetPartCustomData(kHoleCustomDataName, item));
  const HoleFeatureRec saved = *GetHoleRec(3);
  ResetHoleTables();
  ASSERT_EQ(LoadHolesFromCustomData(), 0);
  ASSERT_EQ(HoleCount(), 3);
  ExpectSameHole(*GetHoleRec(3), saved);
  EXPECT_EQ(GroupsOfHole(3), std::vector<int32_t>{1});
  RemoveHoleFeature(3);
  ASSERT_TRUE(SaveHolesToCustomData());
  EXPECT_FALSE(GetPartCustomData(kHoleCustomDataName, item));
  EXPECT_EQ(LoadHolesFromCustomData(), 0);
  EXPECT_EQ(HoleCount(), 0);
  EXPECT_EQ(HoleGroupCount(), 0);
}

TEST_F(HoleBlock, TheUndoSnapshotBringsADeletedHoleFeatureBackSelected) {
  PutHole(1);
  PutHole(2);
  SetHoleSelected(2, true);
  Bytes held;
  CaptureHoleSnapshot(held);
  DeleteHoleFeatureNumber(2);
  SetHoleSelected(1, true);
  SwapHoleSnapshot(held);  // undo
  EXPECT_TRUE(DoesHoleFeatureExist(2));
  EXPECT_EQ(ListSelectedHoleFeatures(), std::vector<int32_t>{2});
  SwapHoleSnapshot(held);  // redo
  EXPECT_FALSE(DoesHoleFeatureExist(2));
  EXPECT_EQ(ListSelectedHoleFeatures(), std::vector<int32_t>{1});
}

TEST(HoleClipboard, TheHeaderMustMatchTheSelectionsAndHoldTheBlock) {
  auto data = [](int32_t p, int32_t s, int32_t e, size_t size) {
    Bytes b(std::max<size_t>(size, 16), 0);
    lecodec::PutI32(b.data() + 4, p);
    lecodec::PutI32(b.data() + 8, s);
    lecodec::PutI32(b.data() + 12, e);
    b.resize(size);
    return b;
  };
  struct Case {
    Bytes bytes;
    int32_t solids, entities;
    int64_t expected;
  };
  const Case cases[] = {
      {data(8, 1, 2, 16 + 100 + 8 + 8), 1, 2, 124},
      {data(8, 1, 2, 16 + 100 + 8 + 7), 1, 2, -1},    // the block cut
      {data(8, 2, 2, 16 + 200 + 8 + 8), 1, 2, -1},    // another solid count
      {data(8, 1, 3, 16 + 100 + 12 + 8), 1, 2, -1},   // another entity count
      {data(-8, 0, 0, 64), 0, 0, -1},                 // negative block size
      {data(8, -1, 0, 64), -1, 0, -1},                // negative solid count
      {data(8, 0, -4, 64), 0, -4, -1},                // would cancel the header in 32 bits
      {data(2147483600, 0, 0, 64), 0, 0, -1},         // overflows a 32-bit sum
      {data(0, 0, 0, 15), 0, 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckHoleClipboardData(c.bytes.data(), c.bytes.size(), c.solids, c.entities), c.expected);
}

}  // namespace

namespace {

// Hole features 1 on circle 4, 2 on solid 7 and 3 on point 5, groups "A" (1, 2) and "B" (3).
void CopySource() {
  ResetHoleTables();
  PutHole(1).geoKey = 4 * 20 + 2;
  HoleFeatureRec& s = PutHole(2);
  s.ownerKind = 2;
  s.solid = 7;
  s.faces = {HoleFaceRef{11, 3}};
  PutHole(3).geoKey = 5 * 20 + 0;
  int32_t a = 0, b = 0;
  CreateHoleGroup("A", &a);
  CreateHoleGroup("B", &b);
  const int32_t inA[] = {1, 2};
  AddHolesToGroup(a, inA, 2);
  const int32_t three = 3;
  AddHolesToGroup(b, &three, 1);
  SetHoleGroupEye(b, true);
}

TEST_F(HoleBlock, APasteAttachesTheCopiesToTheSelectionsOfThePaste) {
  CopySource();
  HoleClipSolid seven;
  seven.solid = 7;
  seven.matrix[0] = seven.matrix[5] = seven.matrix[10] = 1;
  const Bytes clip = BuildHoleClipboardData(1, {seven}, {4 * 20 + 2});
  ASSERT_EQ(clip.size(), 16u + 100u + 4u + size_t(lecodec::GetI32(clip.data() + 4)));
  // The part the paste goes to: one hole feature and group "A" only.
  ResetHoleTables();
  PutHole(1);
  int32_t a = 0;
  CreateHoleGroup("Mine", &a);
  ASSERT_EQ(PasteHoleClipboardData(clip.data(), clip.size(), {9}, {6 * 20 + 2}), 0);
  // Hole feature 3 lay on a point that was not copied: dropped.
  ASSERT_EQ(HoleCount(), 3);
  EXPECT_EQ(GetHoleRec(2)->geoKey, 6 * 20 + 2);
  EXPECT_EQ(GetHoleRec(3)->ownerKind, 2);
  EXPECT_EQ(GetHoleRec(3)->solid, 9);
  ASSERT_EQ(GetHoleRec(3)->faces.size(), 1u);
  EXPECT_EQ(GetHoleRec(3)->faces[0].persistentId, 11);
  EXPECT_EQ(GetHoleRec(3)->faces[0].handle, 0);
  // Stored group 1 exists here: the copies join it. Stored group 2 listed only the dropped one.
  EXPECT_EQ(HoleGroupCount(), 1);
  EXPECT_EQ(GetHoleGroupRec(1)->holes, (std::vector<int32_t>{2, 3}));
  EXPECT_STREQ(GetHoleGroupRec(1)->name, "Mine");
}

TEST_F(HoleBlock, APastedGroupBeyondTheTableComesAsACopyOfTheStoredOne) {
  CopySource();
  const Bytes clip = BuildHoleClipboardData(1, {}, {5 * 20});
  ResetHoleTables();
  PutHole(1);
  ASSERT_EQ(PasteHoleClipboardData(clip.data(), clip.size(), {}, {8 * 20}), 0);
  ASSERT_EQ(HoleCount(), 2);
  EXPECT_EQ(GetHoleRec(2)->geoKey, 8 * 20);
  // Stored group 2 ("B") is beyond this table's none: a new group with its name and flags.
  ASSERT_EQ(HoleGroupCount(), 1);
  EXPECT_STREQ(GetHoleGroupRec(1)->name, "B");
  EXPECT_EQ(GetHoleGroupRec(1)->holes, std::vector<int32_t>{2});
}

TEST_F(HoleBlock, APasteThatDoesNotMatchChangesNothing) {
  CopySource();
  Bytes clip = BuildHoleClipboardData(1, {HoleClipSolid{7, {}}}, {4 * 20 + 2});
  ResetHoleTables();
  PutHole(1);
  PutHole(2);
  const Bytes before = [] {
    Bytes b;
    WriteHoleBlock(b);
    return b;
  }();
  auto unchanged = [&] {
    Bytes now;
    WriteHoleBlock(now);
    return now == before && HoleCount() == 2;
  };
  EXPECT_EQ(PasteHoleClipboardData(clip.data(), clip.size(), {}, {4 * 20 + 2}), -1);  // no solid
  EXPECT_TRUE(unchanged());
  Bytes negative = clip;
  lecodec::PutI32(negative.data() + 12, -1);
  EXPECT_EQ(PasteHoleClipboardData(negative.data(), negative.size(), {9}, {}), -1);
  EXPECT_TRUE(unchanged());
  Bytes damaged = clip;
  lecodec::PutI32(damaged.data() + 16 + 100 + 4, 1);  // the block's version
  EXPECT_EQ(PasteHoleClipboardData(damaged.data(), damaged.size(), {9}, {4 * 20 + 2}), -1);
  EXPECT_TRUE(unchanged());
}

TEST_F(HoleBlock, ARecordTooLongForItsSixteenBitLengthKeepsWhatFitsAndTheRestReadable) {
  // One segment and no face make a body of 328 bytes; the faces field adds 4 and 8 a face, so
  // (32767 - 332) / 8 = 4054 faces fit. A group body is 101 bytes and 4 a member: 8166 fit.
  struct Case {
    size_t faces;
    size_t keptFaces;
    size_t members;
    size_t keptMembers;
  } cases[] = {{4054, 4054, 8166, 8166}, {4055, 4054, 8167, 8166}, {6000, 4054, 20000, 8166}};
  for (const Case& c : cases) {
    ResetHoleTables();
    HoleFeatureRec& big = PutHole(1);
    for (size_t i = 0; i < c.faces; ++i) big.faces.push_back(HoleFaceRef{int64_t(1000 + i), 0});
    PutHole(2);
    int32_t group = 0;
    ASSERT_EQ(CreateHoleGroup("many", &group), 0);
    const std::vector<int32_t> members(c.members, 2);
    AddHolesToGroup(group, members.data(), int32_t(members.size()));
    Bytes b;
    ASSERT_EQ(WriteHoleBlock(b), 0);
    EXPECT_EQ(GetHoleRec(1)->faces.size(), c.faces) << c.faces;  // the table keeps them all
    ResetHoleTables();
    ASSERT_EQ(ReadHoleBlock(b.data(), b.size()), 0) << c.faces;
    ASSERT_EQ(ListHoleFeatures(), (std::vector<int32_t>{1, 2})) << c.faces;
    ASSERT_EQ(GetHoleRec(1)->faces.size(), c.keptFaces);
    EXPECT_EQ(GetHoleRec(1)->faces.back().persistentId, int64_t(1000 + c.keptFaces - 1));
    EXPECT_EQ(GetHoleRec(1)->segments.size(), 1u);
    EXPECT_EQ(GetHoleRec(2)->topPoint[0], 2);
    std::vector<int32_t> listed;
    ASSERT_EQ(GetGroupHoleList(group, listed), 0);
    EXPECT_EQ(listed.size(), c.keptMembers) << c.members;
  }
}

}  // namespace
