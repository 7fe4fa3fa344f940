/*
 * Checks a growable table of attribute definitions, each a name, a kind and an optional callback.
 * Names identify entries: lookups return an index or -1, and a known name with another kind is a
 * conflict. That rule carries through find_or_add, compatible and merge, which maps another
 * table's indices to this one's. The stored form is a count followed by fixed-size entries without
 * callbacks, and a refused record must leave the table as it was.
 */
#include "geometry/attr_def_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "geometry/le_codec.h"

namespace {

// Empty bodies suffice: the tests compare the addresses and do not call these.
void CallbackA() {}
void CallbackB() {}

AttrDefTable Table(std::initializer_list<std::pair<const char*, int32_t>> defs) {
  AttrDefTable t;
  // A negative index would mean that the list repeats a name with a different kind; the test then
  // fails here, at its setup.
  for (const auto& [name, kind] : defs) EXPECT_GE(t.find_or_add(name, kind), 0);
  return t;
}

std::vector<std::string> Names(const AttrDefTable& t) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < t.count(); ++i) out.emplace_back(t[i].name);
  return out;
}

}  // namespace

TEST(AttrDefTable, FindOrAddKeepsOneEntryPerNameAndKind) {
  AttrDefTable t;
  EXPECT_EQ(t.count(), 0);
  EXPECT_EQ(t.capacity(), 0);
  EXPECT_EQ(t.find("depth"), -1);
  EXPECT_EQ(t.find_or_add("depth", 2), 0);
  EXPECT_EQ(t.find_or_add("depth", 2), 0);
  // The name exists with kind 2, so asking for kind 3 is refused: no entry is added and the stored
  // kind does not change.
  EXPECT_EQ(t.find_or_add("depth", 3), -1);
  EXPECT_EQ(t.count(), 1);
  EXPECT_EQ(t[0].kind, 2);
  EXPECT_EQ(t.find_or_add("Depth", 3), 1);  // names compare exactly
  EXPECT_EQ(t.find("depth"), 0);
  EXPECT_EQ(t.find_key(AttrDefEntry("Depth", 9)), 1);  // the key's kind does not count
}

TEST(AttrDefTable, LongNamesAreCutTheSameWayForLookups) {
  const std::string longName(40, 'n');
  AttrDefTable t;
  ASSERT_EQ(t.find_or_add(longName.c_str(), 2), 0);
  // The name field holds 32 bytes, 31 characters and the closing NUL. Lookups cut their key alike,
  // so all 40 characters still find the entry, while 30 make a different name.
  EXPECT_EQ(std::string(t[0].name), longName.substr(0, 31));
  EXPECT_EQ(t.find(longName.c_str()), 0);
  EXPECT_EQ(t.find(longName.substr(0, 31).c_str()), 0);
  EXPECT_EQ(t.find(longName.substr(0, 30).c_str()), -1);
}

TEST(AttrDefTable, GrowthDoublesTheBase) {
  AttrDefTable t;
  // Sixteen entries fill the first allocation exactly; the seventeenth forces the step to 32.
  for (int i = 0; i < 16; ++i) t.find_or_add(("a" + std::to_string(i)).c_str(), 1);
  EXPECT_EQ(t.capacity(), 16);
  t.find_or_add("a16", 1);
  EXPECT_EQ(t.count(), 17);
  EXPECT_EQ(t.capacity(), 32);
  // 17 + 40 = 57 does not fit in 32, so capacity goes to 64, the next doubling, rather than to the
  // exact count.
  ASSERT_TRUE(t.insert(0, 40, nullptr));  // 57 entries
  EXPECT_EQ(t.capacity(), 64);
  t.clear();
  EXPECT_EQ(t.count(), 0);
  EXPECT_EQ(t.capacity(), 0);
}

TEST(AttrDefTable, InsertMovesLaterEntriesUp) {
  AttrDefTable t = Table({{"a", 1}, {"d", 4}});
  const AttrDefEntry src[2] = {AttrDefEntry("b", 2), AttrDefEntry("c", 3)};
  ASSERT_TRUE(t.insert(1, 2, src));
  EXPECT_EQ(Names(t), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(t[2].kind, 3);
  // Inserting at the count itself appends. Without a source, entries get kind 1, an empty name and
  // no callback.
  ASSERT_TRUE(t.insert(4, 1, nullptr));  // a fresh entry at the end
  EXPECT_EQ(t[4].kind, 1);
  EXPECT_EQ(t[4].name[0], '\0');
  EXPECT_EQ(t[4].callback, nullptr);
  // Copies from the table itself survive the growth.
  ASSERT_TRUE(t.insert(0, 20, nullptr));
  // The table held a, b, c, d and a blank, so 20 entries in front put "b" at 21. This insert
  // shifts "b" to 22 and "a" into 21, so the source has to be read before the shift, or "a" would
  // be copied.
  ASSERT_TRUE(t.insert(0, 1, &t[21]));
  EXPECT_STREQ(t[0].name, "b");
  // Out of range: nothing changes.
  const int32_t n = t.count();
  EXPECT_FALSE(t.insert(-1, 1, nullptr));
  EXPECT_FALSE(t.insert(n + 1, 1, nullptr));
  EXPECT_FALSE(t.insert(0, -1, nullptr));
  EXPECT_EQ(t.count(), n);
}

TEST(AttrDefTable, CompatibleAndMerge) {
  AttrDefTable here = Table({{"depth", 2}, {"name", 3}});
  AttrDefTable other = Table({{"zone", 1}, {"depth", 3}, {"tag", 1}});
  EXPECT_FALSE(here.compatible(other));
  // A shared name needs the same kind, while names found in only one table do not matter.
  EXPECT_TRUE(here.compatible(Table({{"depth", 2}, {"x", 7}})));

  std::vector<int32_t> map;
  // Merging goes entry by entry and stops at the first conflict without undoing earlier additions.
  // The map still has one slot per entry of the other table, with -1 for those not merged.
  EXPECT_FALSE(here.merge(other, &map));
  // "zone" came before the conflict and stays; "tag" was never reached.
  EXPECT_EQ(Names(here), (std::vector<std::string>{"depth", "name", "zone"}));
  EXPECT_EQ(map, (std::vector<int32_t>{2, -1, -1}));

  AttrDefTable withCalls = Table({{"name", 3}, {"extra", 6}});
  withCalls[0].callback = &CallbackA;
  withCalls[1].callback = &CallbackB;
  here[1].callback = nullptr;
  ASSERT_TRUE(here.merge(withCalls, &map));
  // "name" is already at 1, and "extra" is appended after "zone" at 3.
  EXPECT_EQ(map, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(here[1].callback, &CallbackA);  // had none: takes the other's
  EXPECT_EQ(here[3].callback, &CallbackB);
  EXPECT_EQ(here[3].kind, 6);
  AttrDefTable again = Table({{"name", 3}});
  again[0].callback = &CallbackB;
  ASSERT_TRUE(here.merge(again, nullptr));
  EXPECT_EQ(here[1].callback, &CallbackA);  // a callback already there stays
}

TEST(AttrDefTable, StoredFormRoundTripsWithoutCallbacks) {
  AttrDefTable t = Table({{"depth", 2}, {"label", 3}, {"where", 6}});
  t[0].callback = &CallbackA;
  // A 4-byte count plus three entries of 36 bytes (32 for the name, 4 for the kind) makes 112.
  EXPECT_EQ(t.stored_size(), 112u);
  std::vector<uint8_t> rec;
  t.save(rec);
  ASSERT_EQ(rec.size(), 112u);
  EXPECT_EQ(lecodec::GetI32(rec.data()), 3);
  // The second entry starts at 4 + 36 = 40 and its kind follows 32 bytes later, at 72.
  EXPECT_EQ(std::memcmp(rec.data() + 4 + 36, "label\0\0", 7), 0);
  EXPECT_EQ(lecodec::GetI32(rec.data() + 4 + 36 + 32), 3);

  AttrDefTable back;
  ASSERT_TRUE(back.load(rec.data(), rec.size()));
  EXPECT_EQ(Names(back), Names(t));
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back[i].kind, t[i].kind);
    EXPECT_EQ(back[i].callback, nullptr);
  }
  // An empty record is valid and replaces the three loaded entries with none.
  EXPECT_TRUE(back.load(nullptr, 0));
  EXPECT_EQ(back.count(), 0);
}

TEST(AttrDefTable, DamagedRecordIsRefusedAndTableKept) {
  std::vector<uint8_t> rec;
  Table({{"depth", 2}, {"label", 3}}).save(rec);
  // A name without its NUL within 32 bytes is cut to 31 characters.
  std::vector<uint8_t> unterminated = rec;
  // Overwrites the first entry's whole name field, its NUL included, so reading it as a plain C
  // string would run on into the kind.
  std::memset(unterminated.data() + 4, 'x', 32);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
  };
  std::vector<uint8_t> negative = rec;
  lecodec::PutI32(negative.data(), -1);
  std::vector<uint8_t> huge = rec;
  // A count this large times 36 exceeds 32 bits, so a size check in 32-bit arithmetic could wrap;
  // the record holds only two entries and must be refused.
  lecodec::PutI32(huge.data(), 0x7fffffff);
  const Case cases[] = {
      {"truncated by one byte", {rec.begin(), rec.end() - 1}, false},
      {"count only", {rec.begin(), rec.begin() + 4}, false},
      {"three bytes", {rec.begin(), rec.begin() + 3}, false},
      {"negative count", negative, false},
      {"huge count", huge, false},
      {"trailing bytes", [&] { auto v = rec; v.push_back(0); return v; }(), true},
      {"unterminated name", unterminated, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh table with one known entry for each case shows whether a refused load left the
    // contents alone.
    AttrDefTable t = Table({{"kept", 4}});
    EXPECT_EQ(t.load(c.bytes.data(), c.bytes.size()), c.ok);
    if (c.ok) {
      EXPECT_EQ(t.count(), 2);
    } else {
      EXPECT_EQ(Names(t), (std::vector<std::string>{"kept"}));
      EXPECT_EQ(t[0].kind, 4);
    }
  }
  AttrDefTable t;
  ASSERT_TRUE(t.load(unterminated.data(), unterminated.size()));
  EXPECT_EQ(std::string(t[0].name), std::string(31, 'x'));
}

TEST(AttrDefTable, CopiesAreIndependent) {
  AttrDefTable a = Table({{"depth", 2}});
  AttrDefTable b = a;
  // Adding to the copy and changing its first kind must not reach the original, so the two cannot
  // share storage.
  b.find_or_add("more", 1);
  b[0].kind = 5;
  EXPECT_EQ(a.count(), 1);
  EXPECT_EQ(a[0].kind, 2);
  a = b;
  EXPECT_EQ(a.count(), 2);
}
