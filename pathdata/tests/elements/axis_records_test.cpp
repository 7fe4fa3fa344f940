/*
 * Checks the byte layouts of the axis move list and of the axis synch record, and how an element
 * carries them. TwoEntries builds the list that the move tests share; it is written to a block,
 * probed at fixed offsets, damaged and read back. The last test passes such records through
 * CFeature, whose setters also set the element's type.
 */
#include "pathdata/elements/axis_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pathdata/elements/feature.h"

namespace {

AxisMoveList TwoEntries(int32_t secondKind) {
  AxisMoveList list;
  // Distinct bytes here and in the extra below make a wrong offset or byte order visible.
  for (int i = 0; i < 8; ++i) list.context[i] = uint8_t(i + 1);
  AxisMoveEntry a;
  a.name[0] = u'X';
  a.name[1] = u'\u00e9';
  a.kind = 1;
  a.value = 12.5;
  a.ivals[0] = -3;
  a.ivals[2] = 7;
  a.extra[1] = 0x1122334455667788ull;
  // b starts as a copy, so it keeps the second character, the settings and the extras of a.
  AxisMoveEntry b = a;
  b.name[0] = u'B';
  b.kind = secondKind;
  b.value = -4.0;
  list.entries = {a, b};
  return list;
}

TEST(AxisMoveBlock, LayoutAndRoundTrip) {
  const AxisMoveList list = TwoEntries(1);
  // 16 bytes of head and two entries of 72.
  ASSERT_EQ(AxisMoveListSize(list), 160);
  std::vector<uint8_t> block(160);
  WriteAxisMoveList(list, block.data());
  EXPECT_EQ(block[0], 2);
  EXPECT_EQ(block[4], 1);
  EXPECT_EQ(block[11], 8);
  EXPECT_EQ(block[12], 2);
  EXPECT_EQ(block[16], 'X');
  // Names are stored as 16-bit units, low byte first, so the second character begins at 16 + 2.
  EXPECT_EQ(block[18], 0xe9);
  EXPECT_EQ(block[16 + 32], 1);  // kind
  double v;
  std::memcpy(&v, &block[16 + 36], 8);
  EXPECT_EQ(v, 12.5);
  // -3 is 0xFFFFFFFD, and its low byte comes first. The settings start at 44, which puts the third
  // at 52; the extras start at 56, which puts the second at 64.
  EXPECT_EQ(block[16 + 44], 0xFD);
  EXPECT_EQ(block[16 + 52], 7);
  EXPECT_EQ(block[16 + 64], 0x88);
  EXPECT_EQ(block[16 + 72], 'B');

  AxisMoveList back;
  ASSERT_TRUE(ReadAxisMoveList(back, block.data(), block.size()));
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(back.entries[1].value, -4.0);
  EXPECT_EQ(back.entries[0].name[1], u'\u00e9');
  EXPECT_EQ(back.entries[0].extra[1], 0x1122334455667788ull);
  EXPECT_EQ(back.context[7], 8);
}

TEST(AxisMoveBlock, DamagedBlocksAreRefused) {
  std::vector<uint8_t> block(160);
  WriteAxisMoveList(TwoEntries(1), block.data());
  AxisMoveList out;
  EXPECT_FALSE(ReadAxisMoveList(out, block.data(), 159));  // one byte short of the second entry
  std::vector<uint8_t> huge = block;
  // With 0x7F in its top byte the count is 0x7F000002; that many entries of 72 bytes would wrap a
  // size worked out in 32 bits.
  huge[15] = 0x7F;  // count far beyond the block
  EXPECT_FALSE(ReadAxisMoveList(out, huge.data(), huge.size()));
  huge = block;
  huge[15] = 0x80;  // negative count
  EXPECT_FALSE(ReadAxisMoveList(out, huge.data(), huge.size()));
  huge = block;
  huge[0] = 3;
  EXPECT_FALSE(ReadAxisMoveList(out, huge.data(), huge.size()));
  // The same list went through all the calls above, so no refused read left entries in it.
  EXPECT_TRUE(out.entries.empty());
}

TEST(AxisMoveBlock, ReverseNegatesOnlyAllKindOneLists) {
  AxisMoveList all = TwoEntries(1);
  ReverseAxisMoveList(all);
  EXPECT_EQ(all.entries[0].value, -12.5);
  EXPECT_EQ(all.entries[1].value, 4.0);
  // One entry of kind 2 is enough to keep the kind 1 entry beside it from being negated.
  AxisMoveList mixed = TwoEntries(2);
  ReverseAxisMoveList(mixed);
  EXPECT_EQ(mixed.entries[0].value, 12.5);
}

TEST(AxisSynchBlock, RoundTripAndDamage) {
  AxisSynchRec r;
  r.kind = 2;
  std::strcpy(r.name, "Turret1");
  std::strcpy(r.name2, "Z2");
  // 4 bytes of format, 4 of kind, 8 for Turret1 and 3 for Z2, each name with its NUL. The names
  // have no fixed width, so the second starts at 16 only because the first takes 8.
  ASSERT_EQ(AxisSynchSize(r), 19);
  std::vector<uint8_t> block(19);
  WriteAxisSynch(r, block.data());
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(block[4], 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[8])), "Turret1");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[16])), "Z2");
  AxisSynchRec back;
  ASSERT_TRUE(ReadAxisSynch(back, block.data(), block.size()));
  EXPECT_EQ(back.kind, 2);
  EXPECT_STREQ(back.name2, "Z2");
  // The second name cut off before its NUL.
  AxisSynchRec untouched;
  EXPECT_FALSE(ReadAxisSynch(untouched, block.data(), 18));
  EXPECT_EQ(untouched.name[0], 0);
}

TEST(AxisElements, SetAndReadBack) {
  CFeature f;
  ASSERT_TRUE(f.set_axis_move_list(kFeatInitAxisState, TwoEntries(1)));
  EXPECT_EQ(+f.type, kFeatInitAxisState);
  EXPECT_EQ(f.custom_length(), 160);
  AxisMoveList back;
  ASSERT_TRUE(f.unpack_custom(back));
  EXPECT_EQ(back.entries.size(), 2u);
  AxisSynchRec r;
  // An element that holds a move list is not read as a synch record.
  EXPECT_FALSE(f.axis_synch(r));

  CFeature copy(f);
  AxisMoveList back2;
  ASSERT_TRUE(copy.unpack_custom(back2));
  EXPECT_EQ(back2.entries[0].value, 12.5);

  // A line cannot carry an axis move list. The refusal does not keep the old content either: the
  // element ends up with type kFeatNothing and no block.
  EXPECT_FALSE(f.set_axis_move_list(kFeatLine, TwoEntries(1)));
  EXPECT_EQ(+f.type, kFeatNothing);
  EXPECT_FALSE(f.has_custom());

  r.kind = 3;
  std::strcpy(r.name, "S1");
  ASSERT_TRUE(f.set_axis_synch(r));
  AxisSynchRec rb;
  ASSERT_TRUE(f.axis_synch(rb));
  EXPECT_STREQ(rb.name, "S1");
  EXPECT_EQ(rb.kind, 3);

  // Filled with one value so that a byte changed by the setter stands out: byte 160 comes back as
  // 0, while bytes 4 and 179 are kept.
  std::vector<uint8_t> node(180, 0x21);
  ASSERT_TRUE(f.set_node_pos(kFeatInitNodePos, node.data()));
  ASSERT_NE(f.node_pos_block(), nullptr);
  EXPECT_EQ(f.node_pos_block()[4], 0x21);
  EXPECT_EQ(f.node_pos_block()[160], 0);
  EXPECT_EQ(f.node_pos_block()[179], 0x21);
}

}  // namespace
