#include "pathdata/elements/named_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

NamedRecord Rec(int32_t value, const char* name, const char* text) {
  NamedRecord r;
  r.value = value;
  SetNamedRecordName(r, name);
  SetNamedRecordText(r, text);
  return r;
}

std::vector<uint8_t> Stored(const NamedRecord& r) {
  std::vector<uint8_t> b(size_t(NamedRecordSize(r)), 0xEE);
  EXPECT_EQ(WriteNamedRecord(r, b.data()), b.data() + b.size());
  return b;
}

TEST(NamedRecords, SizesAndBytes) {
  struct Case {
    NamedRecord rec;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {Rec(7, "Drill", ""), {1, 0, 0, 0, 7, 0, 0, 0, 'D', 'r', 'i', 'l', 'l', 0, 0}},
      {Rec(-2, "", "ab"), {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 'a', 'b', 0}},
      {Rec(0, "", ""), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamedRecordSize(c.rec), int32_t(c.bytes.size()));
    EXPECT_EQ(Stored(c.rec), c.bytes);
  }
}

TEST(NamedRecords, FieldsKeepThirtyOneCharacters) {
  const std::string long40(40, 'n');
  const NamedRecord r = Rec(1, long40.c_str(), long40.c_str());
  EXPECT_EQ(std::string(r.name), std::string(31, 'n'));
  EXPECT_EQ(std::string(r.text), std::string(31, 'n'));
  EXPECT_EQ(NamedRecordSize(r), 10 + 31 + 31);

  // A stored name longer than the field is cut on reading; the position still passes it whole.
  std::vector<uint8_t> b = {1, 0, 0, 0, 9, 0, 0, 0};
  b.insert(b.end(), long40.begin(), long40.end());
  b.push_back(0);
  b.insert(b.end(), {'t', 0, 0x55});
  NamedRecord back;
  EXPECT_EQ(ReadNamedRecord(back, b.data(), b.size()), b.data() + b.size() - 1);
  EXPECT_EQ(std::string(back.name), std::string(31, 'n'));
  EXPECT_STREQ(back.text, "t");
  EXPECT_EQ(back.value, 9);
}

TEST(NamedRecords, ReadRoundTripsAndReturnsTheNextPosition) {
  std::vector<uint8_t> b = Stored(Rec(42, "Turret1", "Z2"));
  const size_t first = b.size();
  const std::vector<uint8_t> second = Stored(Rec(3, "S", ""));
  b.insert(b.end(), second.begin(), second.end());
  NamedRecord r;
  const uint8_t* p = ReadNamedRecord(r, b.data(), b.size());
  ASSERT_EQ(p, b.data() + first);
  EXPECT_EQ(r.value, 42);
  EXPECT_STREQ(r.name, "Turret1");
  EXPECT_STREQ(r.text, "Z2");
  EXPECT_EQ(ReadNamedRecord(r, p, b.size() - first), b.data() + b.size());
  EXPECT_STREQ(r.name, "S");
  EXPECT_EQ(r.value, 3);
}

TEST(NamedRecords, DamagedRecordsReadNothing) {
  const std::vector<uint8_t> good = Stored(Rec(5, "Drill", "x"));  // 16 bytes
  struct Damage {
    const char* what;
    size_t len;
    int cut;  // byte to overwrite with a non-zero (-1: none)
  };
  const Damage damages[] = {
      {"shorter than the frame", 9, -1},
      {"text terminator outside the data", good.size() - 1, -1},
      {"name terminator missing", good.size(), 13},
      {"text runs to the end", good.size(), 15},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> bad = good;
    if (d.cut >= 0) bad[size_t(d.cut)] = 'q';
    NamedRecord r = Rec(1, "old", "old");
    EXPECT_EQ(ReadNamedRecord(r, bad.data(), d.len), bad.data());
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(r.name[0], 0);
    EXPECT_EQ(r.text[0], 0);
  }
}

}  // namespace
