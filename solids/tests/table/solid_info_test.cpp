// Solid info entries: names and comments at their limit, operation data items, the stored list
// in its current and older forms, and damaged blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "solids/tests/table/table_fixture.h"

namespace solidtest {
namespace {

// Appends the low byte first, the order the stored blocks use: 100 becomes 64 00 00 00 in hex.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// The caller owns the handle and must dispose of it.
Handle Bytes(const std::vector<uint8_t>& b) {
  Handle h = nullptr;
  EXPECT_EQ(PtrToHand(b.data(), &h, Size(b.size())), noErr);
  return h;
}

// Consumes the handle. Null and an empty handle both come back as an empty vector, so tests that
// must tell "nothing read" from "empty item" compare with nullptr or look at the cursor.
std::vector<uint8_t> Take(Handle h) {
  std::vector<uint8_t> b;
  if (h) b.assign(*h, *h + GetHandleSize(h));
  DisposeHandle(h);
  return b;
}

// Small ids keep their value, while a set top bit spreads the others: in 0x80004001 bit 0 stays,
// bit 14 goes to bit 30 and bit 31 to bit 63. The way back is no inverse for these, as it takes
// the id's low word and gives 0x40000001.
TEST(SolidInfoIds, OlderFormIdsConvertBothWays) {
  struct Case {
    uint32_t old;
    uint64_t id;
  };
  const Case cases[] = {
      {5, 5},
      {0x7FFFFFFFu, 0x7FFFFFFFu},
      {0x80004001u, (1ull << 63) | (1ull << 30) | 1ull},
      {0xFFFFFFFFu, (uint64_t(0xE0000000u | 0x1FFFu) << 32) | 0xC0003FFFu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uint64_t(SolidIdFromOld(int32_t(c.old))), c.id) << std::hex << c.old;
    EXPECT_EQ(uint32_t(SolidIdToOld(CBiId(c.id))), uint32_t(c.id)) << std::hex << c.old;
  }
}

// The first id needs more than 32 bits, so the older form has something to drop. The second entry
// ends in an empty block, which makes the last four bytes of the written list a length field; the
// damage cases rely on that.
SolidInfoList TwoEntries() {
  SolidInfoList l;
  l.entries.push_back({CBiId(0x100000002ull), {'a', 'b'}, {'c'}, {1, 2, 3}, {}, {9}});
  l.entries.push_back({CBiId(7), {}, {}, {}, {4}, {}});
  return l;
}

TEST(SolidInfoBlocks, BothFormsWriteAndReadBackTheSameEntries) {
  const SolidInfoList l = TwoEntries();
  const std::vector<uint8_t> b = WriteSolidInfoList(l);
  // count, then entry 1: size 32 + 7 bytes of blocks, id low and high words, name length 2 ...
  ASSERT_EQ(b.size(), 4u + 39u + 33u);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[4], 39);
  EXPECT_EQ(b[8], 2);
  EXPECT_EQ(b[12], 1);
  EXPECT_EQ(b[16], 2);
  SolidInfoList back;
  ReadSolidInfoList(back, b.data(), b.size());
  ASSERT_EQ(back.count(), 2);
  EXPECT_EQ(uint64_t(back.entries[0].bodyId), 0x100000002ull);
  EXPECT_EQ(back.entries[0].picture, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(back.entries[1].mask, (std::vector<uint8_t>{4}));
  // Writing the list again and comparing bytes covers the fields not checked one by one.
  EXPECT_EQ(WriteSolidInfoList(back), b);

  const std::vector<uint8_t> old = WriteSolidInfoListOld(l);
  ASSERT_EQ(old.size(), 4u + 35u + 29u);
  // An older entry is four bytes shorter because its id takes one word instead of two: 28 + 7 =
  // 35.
  EXPECT_EQ(old[4], 35);  // 28 plus the blocks
  SolidInfoList oldBack;
  ReadSolidInfoListOld(oldBack, old.data(), old.size());
  ASSERT_EQ(oldBack.count(), 2);
  EXPECT_EQ(uint64_t(oldBack.entries[0].bodyId), 2u);  // the low word was kept
  EXPECT_EQ(oldBack.entries[0].name, l.entries[0].name);
  EXPECT_EQ(WriteSolidInfoListOld(oldBack), old);
}

TEST(SolidInfoBlocks, ADamagedBlockLoadsAsAnEmptyListAtEveryCut) {
  const std::vector<uint8_t> good = WriteSolidInfoList(TwoEntries());
  // Every cut short of the whole block leaves a field that runs past the end.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    // The list is filled beforehand, so a reader that gave up without clearing it would fail here.
    SolidInfoList l = TwoEntries();
    ReadSolidInfoList(l, good.data(), cut);
    EXPECT_EQ(l.count(), 0) << cut;
  }
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const Case cases[] = {
      {"negative count", 0, 0x80000000u},
      {"count beyond the entries", 0, 3},
      {"negative size", 4, 0xFFFFFFFFu},
      {"negative name length", 16, 0xFFFFFFF0u},
      {"last data length past the end", good.size() - 4, 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    // Overwrites one length or count in place. The last case claims one byte of data where the
    // block has already ended.
    for (int i = 0; i < 4; ++i) b[c.at + size_t(i)] = uint8_t(c.value >> (8 * i));
    SolidInfoList l = TwoEntries();
    ReadSolidInfoList(l, b.data(), b.size());
    EXPECT_EQ(l.count(), 0) << c.what;
  }
  SolidInfoList l = TwoEntries();
  ReadSolidInfoList(l, nullptr, 0);
  EXPECT_EQ(l.count(), 0);
}

TEST_F(SolidTableTest, NamesAndCommentsKeepTheirFirst255Bytes) {
  const int32_t s = AddBlock(nullptr);
  EXPECT_EQ(Name(s), "");
  SetSolidName(s, std::string(300, 'n').c_str());
  EXPECT_EQ(Name(s), std::string(255, 'n'));
  SetSolidComment(s, std::string(250, 'c').c_str());
  // Only five of the ten digits fit: 250 + 5 = 255, which leaves one byte of the buffer for the
  // terminator.
  AppendSolidComment(s, "0123456789");
  char buf[256];
  EXPECT_EQ(std::string(GetSolidComment(s, buf)), std::string(250, 'c') + "01234");

  SetSolidName(s, "part");
  EXPECT_STREQ(GetFullSolidName(s, false, false, buf), "part");
  // The number shown is the low word of the body id, read as signed.
  const std::string withId = "part(" + std::to_string(int32_t(uint32_t(GetSolidBiId(s)))) + ")";
  EXPECT_EQ(std::string(GetFullSolidName(s, true, false, buf)), withId);
  // Finding the text at position 0 tests the prefix only; what the last flag adds after the space
  // is left open.
  EXPECT_EQ(std::string(GetFullSolidName(s, true, true, buf)).rfind(withId + " ", 0), 0u);
}

TEST_F(SolidTableTest, AnEntryFollowsItsBodyWhenTheSolidGetsANewOne) {
  const int32_t s = AddBlock("kept");
  const CBiId old = GetSolidBiId(s);
  const CBiId fresh = BiPrimitiveSphere({0, 0, 0}, 0.01);
  // Info entries are found by body id, so the change of body has to rekey the entry or the name
  // would be lost.
  SetSolidBiId(s, fresh);
  EXPECT_EQ(GetSolidBiId(s), fresh);
  EXPECT_EQ(FindSolidInfo(old), -1);
  EXPECT_GE(FindSolidInfo(fresh), 0);
  EXPECT_EQ(Name(s), "kept");
}

TEST_F(SolidTableTest, OperationDataItemsAreWalkedInTheOrderTheyWereAppended) {
  const int32_t s = AddBlock("ops");
  EXPECT_EQ(ReadSolidOpData(s, nullptr, false), nullptr);  // no data yet
  const std::vector<std::vector<uint8_t>> items = {{1, 2, 3}, {}, {4, 5, 6, 7, 8}};
  bool keep = false;
  for (const auto& it : items) {
    Handle h = it.empty() ? nullptr : Bytes(it);
    // The result is the size of this item with its four-byte length, not the running total: 7, 4
    // and 9. The first call passes keep as false to start the data afresh, the later ones add to
    // it.
    EXPECT_EQ(AppendSolidOpData(s, h, keep, true), int32_t(4 + it.size()));
    DisposeHandle(h);
    keep = true;
  }
  int32_t cursor = 0;
  for (const auto& it : items) EXPECT_EQ(Take(ReadSolidOpData(s, &cursor, true)), it);
  // The cursor went 0, 7, 11, 20, so the empty item was stepped over by its length field and not
  // skipped unseen.
  EXPECT_EQ(cursor, 4 * 3 + 8);
  EXPECT_EQ(ReadSolidOpData(s, &cursor, true), nullptr);  // nothing left to read
  // Without the length flag: the whole data, or the rest from a cursor.
  EXPECT_EQ(Take(ReadSolidOpData(s, nullptr, false)).size(), 20u);
  // The third item's length starts at 11, so 15 is the first of its five bytes.
  cursor = 15;
  EXPECT_EQ(Take(ReadSolidOpData(s, &cursor, false)), (std::vector<uint8_t>{4, 5, 6, 7, 8}));
  EXPECT_EQ(cursor, 20);
}

TEST_F(SolidTableTest, AnOperationDataLengthPastTheEndGivesNothingAndKeepsTheCursor) {
  const int32_t s = AddBlock("ops");
  std::vector<uint8_t> bad;
  Put32(bad, 2);
  bad.push_back(1);
  bad.push_back(2);
  Put32(bad, 100);  // claims 100 bytes, one follows
  bad.push_back(3);
  Handle h = Bytes(bad);
  // Stored without an added length, since the bytes carry their own: a good item in bytes 0 to 5,
  // then the bad length at 6.
  AppendSolidOpData(s, h, false, false);
  DisposeHandle(h);
  int32_t cursor = 0;
  EXPECT_EQ(Take(ReadSolidOpData(s, &cursor, true)), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(cursor, 6);
  EXPECT_EQ(ReadSolidOpData(s, &cursor, true), nullptr);
  EXPECT_EQ(cursor, 6);
  // A negative length.
  bad[6] = bad[7] = bad[8] = bad[9] = 0xFF;
  h = Bytes(bad);
  // Replaces the earlier data, while the cursor still stands at 6, on the length just changed.
  AppendSolidOpData(s, h, false, false);
  DisposeHandle(h);
  EXPECT_EQ(ReadSolidOpData(s, &cursor, true), nullptr);
  EXPECT_EQ(cursor, 6);
  cursor = 1000;
  EXPECT_EQ(ReadSolidOpData(s, &cursor, false), nullptr);
  EXPECT_EQ(cursor, 1000);
}

TEST_F(SolidTableTest, ADamagedInfoBlockOpensThePartWithEmptyNames) {
  AddBlock("named");
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  std::vector<uint8_t> info = ResBytes(refnums.docRefNum, FourCC("sinf"), 0);
  ASSERT_GT(info.size(), 8u);
  // The block's last field is a length stored low byte first, so this one byte turns it into 50.
  info[info.size() - 4] = 50;  // the last data length runs past the end
  DeleteResFromFile(refnums.docRefNum, FourCC("sinf"), 0, false);
  AddRes(refnums.docRefNum, FourCC("sinf"), 0, info);
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(Open("solids.ekvx"));
  // The solid itself must survive: damage to the info block costs the names, not the bodies.
  EXPECT_EQ(LiveSolidCount(), 1);
  EXPECT_EQ(OpenSolidInfo().count(), 0);
  EXPECT_EQ(Name(1), "");
}

}  // namespace
}  // namespace solidtest
