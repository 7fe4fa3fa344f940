/*
 * Checks the list of axis move values as a packed byte block: how each constructor fills an entry,
 * how the block is written and read back, and when the list can be negated. Most tests write a
 * list with Block, then read single fields at fixed offsets or compare whole blocks. The block is
 * a 16-byte head, made of a format word, a real and the count, followed by 72 bytes for each
 * entry. A refused read or negation has to leave the list as it was, so the tests compare its
 * content before and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "pathdata/elements/axis_records.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"

namespace {

int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  // Each byte is widened to uint32_t before its shift, since 0x80 or more shifted by 24 would not
  // fit an int.
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}
double F64At(const std::vector<uint8_t>& b, size_t at) {
  uint64_t v = 0;
  // Runs from the highest byte down, so the result does not depend on the host's byte order or on
  // alignment.
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + size_t(i)];
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}
std::vector<uint8_t> Block(const AxisMoveValueList& l) {
  // The 0xEE filling makes a checked field that Write skips show up as a wrong value instead of a
  // plausible 0.
  std::vector<uint8_t> b(size_t(l.BlockSize()), 0xEE);
  l.Write(b.data());
  return b;
}
std::string Name(const AxisMoveEntry& e) {
  std::string s;
  // Stops at the first zero or at the end of the array. Narrowing to char is right only for ASCII
  // names such as those used here.
  for (char16_t c : e.name) {
    if (!c) break;
    s.push_back(char(c));
  }
  return s;
}

// Each form against the 72-byte record worked out by hand: kind at 32, value at 36, the three
// settings at 44, 48, 52, the two extras at 56 and 64.
TEST(AxisMoveValues, ConstructorsLayTheRecordOut) {
  struct Case {
    const char* what;
    AxisMoveValue v;
    int32_t kind;
    double value;
    int32_t settings[3];
    double extras[2];
  };
  const MachTree::NodeID tool{MachTree::NodeID::Tool, {5, 2}};
  // A reference is kind 3 and has no value of its own: its node goes into the settings, 6 for Tool
  // and then 5 and 2, and the 1.5 lands in the first extra. The other forms keep the settings 10,
  // -1, 0.
  const Case cases[] = {
      {"name only", AxisMoveValue("X"), 1, 0, {10, -1, 0}, {0, 0}},
      {"default", AxisMoveValue(), 1, 0, {10, -1, 0}, {0, 0}},
      {"value", AxisMoveValue("B", -45.5, 2, 0.25, 3), 2, -45.5, {10, -1, 0}, {0.25, 3}},
      {"reference", AxisMoveValue("Z2", tool, 1.5), 3, 0, {6, 5, 2}, {1.5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AxisMoveValueList l;
    l.entries.push_back(c.v);
    const std::vector<uint8_t> b = Block(l);
    ASSERT_EQ(b.size(), 16u + 72u);
    // An entry is 32 bytes of name, 4 of kind, 8 of value, 12 of settings and 16 of extras, 72 in
    // all, with no padding before the value.
    EXPECT_EQ(I32At(b, 16 + 32), c.kind);
    EXPECT_EQ(F64At(b, 16 + 36), c.value);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(I32At(b, 16 + 44 + 4 * size_t(i)), c.settings[i]) << i;
    EXPECT_EQ(F64At(b, 16 + 56), c.extras[0]);
    EXPECT_EQ(F64At(b, 16 + 64), c.extras[1]);
  }
  EXPECT_EQ(Name(cases[0].v), "X");
  EXPECT_EQ(Name(cases[3].v), "Z2");
  // A copy keeps every field.
  const AxisMoveValue copy = cases[3].v;
  AxisMoveValueList a, b;
  a.entries.push_back(cases[3].v);
  b.entries.push_back(copy);
  EXPECT_EQ(Block(a), Block(b));
}

TEST(AxisMoveValues, LongNamesAreCutToWhatTheBlockHolds) {
  const AxisMoveValue v("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 1);
  // The name has 16 units and the last one stays 0, so 15 letters survive.
  EXPECT_EQ(Name(v), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(v.name[15], 0);
  const AxisMoveValue exact("ABCDEFGHIJKLMNO");
  EXPECT_EQ(Name(exact), "ABCDEFGHIJKLMNO");
}

TEST(AxisMoveValues, EmptyListWritesSixteenBytes) {
  AxisMoveValueList l;
  l.SetReal(12.75);
  ASSERT_EQ(l.BlockSize(), 16);
  const std::vector<uint8_t> b = Block(l);
  EXPECT_EQ(I32At(b, 0), 2);
  EXPECT_EQ(F64At(b, 4), 12.75);
  EXPECT_EQ(I32At(b, 12), 0);
  AxisMoveValueList back;
  // The entry put in beforehand shows that Read replaces the list instead of adding to it.
  back.entries.push_back(AxisMoveValue("X"));
  ASSERT_TRUE(back.Read(b.data(), b.size()));
  EXPECT_TRUE(back.entries.empty());
  EXPECT_EQ(back.Real(), 12.75);
}

TEST(AxisMoveValues, ReadTakesTheCountAndRefusesDamage) {
  AxisMoveValueList l;
  l.SetReal(-3);
  l.entries = {AxisMoveValue("X", 1, 1), AxisMoveValue("Y", 2, 0), AxisMoveValue("C", 90, 2)};
  const std::vector<uint8_t> good = Block(l);
  AxisMoveValueList back;
  back.entries.resize(7);
  ASSERT_TRUE(back.Read(good.data(), good.size()));
  ASSERT_EQ(back.entries.size(), 3u);
  EXPECT_EQ(Block(back), good);

  struct Damage {
    const char* what;
    size_t len;
    size_t at;
    uint8_t byte;
  };
  // In the first two rows byte 0 is set to the 2 it already holds, so only the length is wrong.
  // Three entries take 16 + 3 * 72 = 232 bytes, while a count of 4 needs 304. Byte 15 is the top
  // byte of the count, and 0x80 there makes it negative.
  const Damage damages[] = {
      {"cut inside the last record", good.size() - 1, 0, 2},
      {"cut inside the head", 15, 0, 2},
      {"format word 3", good.size(), 0, 3},
      {"count beyond the block", good.size(), 12, 4},
      {"negative count", good.size(), 15, 0x80},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> bad = good;
    bad[d.at] = d.byte;
    AxisMoveValueList kept;
    kept.SetReal(7);
    kept.entries = {AxisMoveValue("W", 4, 1)};
    const std::vector<uint8_t> before = Block(kept);
    EXPECT_FALSE(kept.Read(bad.data(), d.len));
    EXPECT_EQ(Block(kept), before);
  }
}

TEST(AxisMoveValues, NegateFlipsEverySignOfAllPlainLists) {
  AxisMoveValueList l;
  l.entries = {AxisMoveValue("X", 1, 1), AxisMoveValue("Y", -2, 1), AxisMoveValue("Z", 0, 1)};
  ASSERT_TRUE(l.Negate());
  EXPECT_EQ(l.entries[0].value, -1);
  EXPECT_EQ(l.entries[1].value, 2);
  EXPECT_EQ(l.entries[2].value, 0);
  // -0.0 compares equal to 0, so only the sign bit shows that the zero was negated too.
  EXPECT_TRUE(std::signbit(l.entries[2].value));

  AxisMoveValueList ref;
  ref.entries = {AxisMoveValue("X", MachTree::NodeID{MachTree::NodeID::TurretGroup, {1, 0}})};
  const std::vector<uint8_t> before = Block(ref);
  EXPECT_FALSE(ref.Negate());
  EXPECT_EQ(Block(ref), before);

  AxisMoveValueList mixed;
  mixed.entries = {AxisMoveValue("X", 5, 1), AxisMoveValue("A", 30, 0)};
  // The second entry has kind 0, which blocks the whole list: the first keeps its 5 although its
  // own kind could be negated.
  EXPECT_FALSE(mixed.Negate());
  EXPECT_EQ(mixed.entries[0].value, 5);
}

// Reversing an AXIS MOVE element runs its relative moves backwards; a list that holds any other
// kind stays as it is, byte for byte.
TEST(AxisMoveValues, ReversingAnAxisMoveElementNegatesItsList) {
  AxisMoveValueList l;
  l.entries = {AxisMoveValue("X", 3, 1), AxisMoveValue("B", -15, 1)};
  CFeature f;
  ASSERT_TRUE(f.set_axis_move_list(kFeatAxisMove, l));
  f.reverse();
  AxisMoveValueList back;
  ASSERT_TRUE(f.unpack_custom(back));
  EXPECT_EQ(back.entries[0].value, -3);
  EXPECT_EQ(back.entries[1].value, 15);

  l.entries.push_back(AxisMoveValue("Z", MachTree::NodeID{MachTree::NodeID::WorkPiece, {1, 0}}));
  ASSERT_TRUE(f.set_axis_move_list(kFeatAxisMove, l));
  // The bytes are copied, since custom() points at the element's own block, which reverse() may
  // change.
  const std::vector<uint8_t> before(f.custom(), f.custom() + f.custom_length());
  f.reverse();
  EXPECT_EQ(std::vector<uint8_t>(f.custom(), f.custom() + f.custom_length()), before);
}

}  // namespace
