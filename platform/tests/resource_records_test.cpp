#include "platform/resource_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

int16_t I16At(const std::vector<uint8_t>& b, size_t at) {
  return int16_t(b.at(at) | (b.at(at + 1) << 8));
}
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  return int32_t(uint32_t(b.at(at)) | (uint32_t(b.at(at + 1)) << 8) |
                 (uint32_t(b.at(at + 2)) << 16) | (uint32_t(b.at(at + 3)) << 24));
}

WindRecord SampleWind() {
  WindRecord w;
  w.bounds = {40, 2, 300, 500};
  w.procID = 8;
  w.visible = true;
  w.goAway = true;
  w.refCon = 0x12345678;
  w.title = "Geometry";
  return w;
}

DitlRecord SampleDitl() {
  DitlRecord d;
  d.items.push_back({0, {10, 20, 30, 80}, uint8_t(ctrlItem + btnCtrl + itemDisable), "OK"});
  d.items.push_back({0, {40, 20, 56, 200}, statText, "Odd"});
  d.items.push_back({0, {60, 20, 92, 52}, picItem, DitlItem::IdData(2004)});
  d.items.push_back({0, {0, 0, 0, 0}, userItem, ""});
  d.items.push_back({0, {100, 20, 116, 120}, editText, "12.5"});
  return d;
}

MenuRecord SampleMenu() {
  MenuRecord m;
  m.menuID = 4;
  m.mdefValue = 0x0102030405060708ull;
  m.title = "Edit";
  m.items.push_back({"Undo", 0, 'Z', 0, 0});
  m.items.push_back({"-", 0, 0, 0, 0});
  m.items.push_back({"Show grid", 0, 0, kCheckMarkChar, 0});
  m.items.push_back({"Transform", 0, kHierMenuKey, 51, 0});
  return m;
}

TEST(ResourceRecords, WindLayoutAndRoundTrip) {
  WindRecord w = SampleWind();
  std::vector<uint8_t> b = EncodeWind(w);
  ASSERT_EQ(b.size(), kWindRecordMinSize + w.title.size());
  EXPECT_EQ(I16At(b, 0), 40);
  EXPECT_EQ(I16At(b, 6), 500);
  EXPECT_EQ(I16At(b, 8), 8);
  EXPECT_EQ(I16At(b, 10), 1);
  EXPECT_EQ(I16At(b, 12), 1);
  EXPECT_EQ(I32At(b, 14), 0x12345678);
  EXPECT_EQ(b[18], 8);
  EXPECT_EQ(std::string(b.begin() + 19, b.begin() + 27), "Geometry");
  EXPECT_EQ(I16At(b, 27), 0);

  WindRecord back;
  ASSERT_EQ(DecodeWind(b.data(), b.size(), &back), noErr);
  EXPECT_EQ(back.bounds, w.bounds);
  EXPECT_EQ(back.procID, 8);
  EXPECT_TRUE(back.visible);
  EXPECT_TRUE(back.goAway);
  EXPECT_EQ(back.refCon, 0x12345678);
  EXPECT_EQ(back.title, "Geometry");
}

TEST(ResourceRecords, LongTitlesAreCutAt255) {
  WindRecord w = SampleWind();
  w.title.assign(300, 'x');
  std::vector<uint8_t> b = EncodeWind(w);
  EXPECT_EQ(b.size(), kWindRecordMinSize + 255);
  WindRecord back;
  ASSERT_EQ(DecodeWind(b.data(), b.size(), &back), noErr);
  EXPECT_EQ(back.title, std::string(255, 'x'));

  DlogRecord d;
  d.title.assign(400, 'y');
  b = EncodeDlog(d);
  EXPECT_EQ(b.size(), kDlogRecordSize);
  DlogRecord dback;
  ASSERT_EQ(DecodeDlog(b.data(), b.size(), &dback), noErr);
  EXPECT_EQ(dback.title.size(), 255u);
}

TEST(ResourceRecords, DlogLayoutAndRoundTrip) {
  DlogRecord d;
  d.bounds = {50, 60, 250, 460};
  d.procID = 5;
  d.visible = true;
  d.goAway = false;
  d.itemsID = 1300;
  d.title = "Tool Setup";
  std::vector<uint8_t> b = EncodeDlog(d);
  ASSERT_EQ(b.size(), kDlogRecordSize);
  EXPECT_EQ(I16At(b, 8), 5);
  EXPECT_EQ(b[10], 1);
  EXPECT_EQ(b[11], 0);
  EXPECT_EQ(b[12], 0);
  EXPECT_EQ(I32At(b, 16), 0);
  EXPECT_EQ(I16At(b, 20), 1300);
  EXPECT_EQ(b[22], d.title.size());

  // The editor's 280-byte form decodes the same.
  b.push_back(0);
  b.push_back(0);
  DlogRecord back;
  ASSERT_EQ(DecodeDlog(b.data(), b.size(), &back), noErr);
  EXPECT_EQ(back.bounds, d.bounds);
  EXPECT_EQ(back.procID, 5);
  EXPECT_TRUE(back.visible);
  EXPECT_FALSE(back.goAway);
  EXPECT_EQ(back.itemsID, 1300);
  EXPECT_EQ(back.title, "Tool Setup");
}

TEST(ResourceRecords, DitlLayoutAndRoundTrip) {
  DitlRecord d = SampleDitl();
  std::vector<uint8_t> b = EncodeDitl(d);
  EXPECT_EQ(I16At(b, 0), 4);  // five items: count minus one
  // First item: the disabled button keeps its flag; "OK" is even, no filler.
  EXPECT_EQ(b[2 + 12], 132);
  EXPECT_EQ(b[2 + 13], 2);
  // Second item starts at 2 + 16 and has odd data ("Odd"): one filler byte follows.
  size_t second = 2 + 16;
  EXPECT_EQ(b[second + 12], statText);
  EXPECT_EQ(b[second + 13], 3);
  size_t third = second + 14 + 3 + 1;
  EXPECT_EQ(b[third + 12], picItem);
  EXPECT_EQ(I16At(b, third + 14), 2004);

  DitlRecord back;
  ASSERT_EQ(DecodeDitl(b.data(), b.size(), &back), noErr);
  ASSERT_EQ(back.items.size(), d.items.size());
  for (size_t i = 0; i < d.items.size(); ++i) {
    EXPECT_EQ(back.items[i].rect, d.items[i].rect) << i;
    EXPECT_EQ(back.items[i].kind, d.items[i].kind) << i;
    EXPECT_EQ(back.items[i].data, d.items[i].data) << i;
  }
  EXPECT_EQ(back.items[2].ResourceID(), 2004);
}

TEST(ResourceRecords, EmptyDitlIsCountMinusOne) {
  std::vector<uint8_t> b = EncodeDitl({});
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(I16At(b, 0), -1);
  DitlRecord back;
  back.items.resize(3);
  ASSERT_EQ(DecodeDitl(b.data(), b.size(), &back), noErr);
  EXPECT_TRUE(back.items.empty());
}

TEST(ResourceRecords, DitlWithoutFinalFillerIsAccepted) {
  DitlRecord d;
  d.items.push_back({0, {1, 2, 3, 4}, statText, "abc"});
  std::vector<uint8_t> b = EncodeDitl(d);
  b.pop_back();
  DitlRecord back;
  ASSERT_EQ(DecodeDitl(b.data(), b.size(), &back), noErr);
  EXPECT_EQ(back.items.at(0).data, "abc");
}

constexpr int32_t scrollBarProcID = 16;  // what the compiler writes for every 'CNTL'

TEST(ResourceRecords, CntlLayoutAndRoundTrip) {
  CntlRecord c;
  c.rect = {5, 6, 21, 106};
  c.resID = 300;
  c.visible = true;
  c.max = 100;
  c.min = -5;
  std::vector<uint8_t> b = EncodeCntl(c);
  ASSERT_EQ(b.size(), kCntlRecordSize);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(I16At(b, 16), 5);
  EXPECT_EQ(I16At(b, 24), 300);
  EXPECT_EQ(b[26], 1);
  EXPECT_EQ(I16At(b, 28), 100);
  EXPECT_EQ(I16At(b, 30), -5);
  EXPECT_EQ(I32At(b, 32), 0);
  EXPECT_EQ(I32At(b, 36), 16);
  EXPECT_EQ(b[64], 0);
  CntlRecord back;
  ASSERT_EQ(DecodeCntl(b.data(), b.size(), &back), noErr);
  EXPECT_EQ(back.rect, c.rect);
  EXPECT_EQ(back.resID, 300);
  EXPECT_TRUE(back.visible);
  EXPECT_EQ(back.max, 100);
  EXPECT_EQ(back.min, -5);
  EXPECT_EQ(back.procID, scrollBarProcID);
  EXPECT_EQ(back.title, "");
  // The definition id at byte 36 is read back as written (a push button's 0 here).
  c.procID = 0;
  b = EncodeCntl(c);
  EXPECT_EQ(I32At(b, 36), 0);
  ASSERT_EQ(DecodeCntl(b.data(), b.size(), &back), noErr);
  EXPECT_EQ(back.procID, 0);
}

TEST(ResourceRecords, MenuLayoutAndRoundTrip) {
  MenuRecord m = SampleMenu();
  std::vector<uint8_t> b = EncodeMenu(m);
  EXPECT_EQ(I16At(b, 0), 4);
  EXPECT_EQ(I32At(b, 8), 0x05060708);
  EXPECT_EQ(I32At(b, 12), 0x01020304);
  EXPECT_EQ(I32At(b, 16), -129);
  EXPECT_EQ(b[20], 4);
  EXPECT_EQ(b.back(), 0);
  // Head, title, items (length byte, text, four bytes) and the end byte.
  size_t expected = 20 + 1 + 4 + 1;
  for (const auto& it : m.items) expected += 1 + it.text.size() + 4;
  EXPECT_EQ(b.size(), expected);

  MenuRecord back;
  ASSERT_EQ(DecodeMenu(b.data(), b.size(), &back), noErr);
  EXPECT_EQ(back.menuID, 4);
  EXPECT_EQ(back.mdefValue, m.mdefValue);
  EXPECT_EQ(back.enableFlags, -129);
  EXPECT_EQ(back.title, "Edit");
  ASSERT_EQ(back.items.size(), 4u);
  EXPECT_EQ(back.items[0].key, 'Z');
  EXPECT_EQ(back.items[2].mark, kCheckMarkChar);
  EXPECT_EQ(back.items[3].key, kHierMenuKey);
  EXPECT_EQ(back.items[3].mark, 51);
}

TEST(ResourceRecords, MenuItemWithEmptyTextCannotBeEncoded) {
  MenuRecord m = SampleMenu();
  m.items.push_back({"", 0, 0, 0, 0});
  EXPECT_TRUE(EncodeMenu(m).empty());
}

TEST(ResourceRecords, AlrtAndCursRoundTrip) {
  AlrtRecord a{{80, 100, 200, 400}, 129, 0x5555};
  std::vector<uint8_t> b = EncodeAlrt(a);
  ASSERT_EQ(b.size(), kAlrtRecordSize);
  AlrtRecord aback;
  ASSERT_EQ(DecodeAlrt(b.data(), b.size(), &aback), noErr);
  EXPECT_EQ(aback.bounds, a.bounds);
  EXPECT_EQ(aback.itemsID, 129);
  EXPECT_EQ(aback.stages, 0x5555);

  CursRecord c;
  for (int i = 0; i < 32; ++i) {
    c.data[i] = uint8_t(i);
    c.mask[i] = uint8_t(0xFF - i);
  }
  c.hotV = 7;
  c.hotH = 9;
  b = EncodeCurs(c);
  ASSERT_EQ(b.size(), kCursRecordSize);
  EXPECT_EQ(b[1], 1);    // bytes in stored order
  EXPECT_EQ(b[32], 0xFF);
  EXPECT_EQ(I16At(b, 64), 7);
  EXPECT_EQ(I16At(b, 66), 9);
  CursRecord cback;
  ASSERT_EQ(DecodeCurs(b.data(), b.size(), &cback), noErr);
  EXPECT_EQ(std::memcmp(cback.data, c.data, 32), 0);
  EXPECT_EQ(std::memcmp(cback.mask, c.mask, 32), 0);
  EXPECT_EQ(cback.hotH, 9);
}

// Every proper prefix of a valid record is refused, and the output stays as it was.
struct TruncationCase {
  const char* name;
  std::function<std::vector<uint8_t>()> encode;
  std::function<OSErr(const uint8_t*, size_t)> decode;
};

TEST(ResourceRecords, TruncatedRecordsAreRefused) {
  const TruncationCase cases[] = {
      {"WIND", [] { return EncodeWind(SampleWind()); },
       [](const uint8_t* p, size_t n) {
         WindRecord r;
         r.title = "keep";
         OSErr e = DecodeWind(p, n, &r);
         if (e != noErr) {
           EXPECT_EQ(r.title, "keep");
         }
         return e;
       }},
      {"DLOG", [] { return EncodeDlog(DlogRecord{}); },
       [](const uint8_t* p, size_t n) {
         DlogRecord r;
         return DecodeDlog(p, n, &r);
       }},
      {"DITL", [] { return EncodeDitl(SampleDitl()); },
       [](const uint8_t* p, size_t n) {
         DitlRecord r;
         r.items.resize(1);
         OSErr e = DecodeDitl(p, n, &r);
         if (e != noErr) {
           EXPECT_EQ(r.items.size(), 1u);
         }
         return e;
       }},
      {"CNTL", [] { return EncodeCntl(CntlRecord{}); },
       [](const uint8_t* p, size_t n) {
         CntlRecord r;
         return DecodeCntl(p, n, &r);
       }},
      {"MENU", [] { return EncodeMenu(SampleMenu()); },
       [](const uint8_t* p, size_t n) {
         MenuRecord r;
         return DecodeMenu(p, n, &r);
       }},
      {"ALRT", [] { return EncodeAlrt(AlrtRecord{}); },
       [](const uint8_t* p, size_t n) {
         AlrtRecord r;
         return DecodeAlrt(p, n, &r);
       }},
      {"CURS", [] { return EncodeCurs(CursRecord{}); },
       [](const uint8_t* p, size_t n) {
         CursRecord r;
         return DecodeCurs(p, n, &r);
       }},
  };
  for (const TruncationCase& c : cases) {
    std::vector<uint8_t> full = c.encode();
    ASSERT_FALSE(full.empty()) << c.name;
    EXPECT_EQ(c.decode(full.data(), full.size()), noErr) << c.name;
    for (size_t n = 0; n < full.size(); ++n) {
      // A copy of exactly n bytes, so that the sanitizer sees any read past the end.
      std::vector<uint8_t> part(full.begin(), full.begin() + n);
      bool lastFillerOnly = std::string(c.name) == "DITL" && n + 1 == full.size() &&
                            (SampleDitl().items.back().data.size() & 1);
      if (lastFillerOnly) continue;
      EXPECT_EQ(c.decode(n ? part.data() : nullptr, n), badExtResource) << c.name << " at " << n;
    }
  }
}

TEST(ResourceRecords, CorruptCountsAreRefused) {
  // A DITL that claims more items than it holds, and one with a negative count below -1.
  std::vector<uint8_t> b = EncodeDitl(SampleDitl());
  b[0] = 0x40;  // 0x4004 - 1 items
  b[1] = 0x40;
  DitlRecord d;
  EXPECT_EQ(DecodeDitl(b.data(), b.size(), &d), badExtResource);
  b[0] = 0xFE;
  b[1] = 0xFF;  // -2
  EXPECT_EQ(DecodeDitl(b.data(), b.size(), &d), badExtResource);

  // A menu item whose length runs past the end, and a menu without its end byte.
  std::vector<uint8_t> m = EncodeMenu(SampleMenu());
  std::vector<uint8_t> noEnd(m.begin(), m.end() - 1);
  MenuRecord mr;
  EXPECT_EQ(DecodeMenu(noEnd.data(), noEnd.size(), &mr), badExtResource);
  m[25] = 200;  // first item's length byte
  EXPECT_EQ(DecodeMenu(m.data(), m.size(), &mr), badExtResource);
}

}  // namespace

TEST(ResourceRecords, StringListsAreCountedAndKeepAtMost255BytesAText) {
  const std::vector<uint8_t> b = EncodeStrList({"ab", "", std::string(300, 'x')});
  ASSERT_EQ(b.size(), 2u + 3u + 1u + 256u);
  EXPECT_EQ(I16At(b, 0), 3);
  EXPECT_EQ(b[2], 2);
  EXPECT_EQ(b[3], 'a');
  EXPECT_EQ(b[5], 0);
  EXPECT_EQ(b[6], 255);
  EXPECT_EQ(EncodeStrList({}), (std::vector<uint8_t>{0, 0}));
}
