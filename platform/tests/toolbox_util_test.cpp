/*
 * Exercises the toolbox helpers for PackBits compression, the 256-entry colour table, tick
 * counting, bit access, counted strings, script byte types and string comparison. Many of the
 * tests walk a table of inputs with expected results, and the PackBits ones also send rows through
 * packing and unpacking and compare them. Output buffers often carry marker bytes beyond the
 * permitted length, so a write too far shows up as a changed marker. The font script is
 * program-wide state that one test changes and then puts back.
 */
#include "platform/toolbox_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Packs a row with the bounded form and returns just the bytes produced. The buffer is four bytes
// longer than the call is told, and those four must keep their 0xCD.
Bytes Pack(const Bytes& row) {
  Bytes out(size_t(PackBitsMaxSize(int32_t(row.size()))) + 4, 0xCD);
  const int32_t n = PackBitsChecked(row.data(), int32_t(row.size()), out.data(),
                                    PackBitsMaxSize(int32_t(row.size())));
  EXPECT_GE(n, 0);
  for (size_t i = size_t(PackBitsMaxSize(int32_t(row.size()))); i < out.size(); ++i)
    EXPECT_EQ(out[i], 0xCD) << "wrote past the most PackBits may need";
  // A refusal gives -1, which as a size_t would ask for a huge vector, so it is clamped to 0.
  out.resize(size_t(std::max(n, 0)));
  return out;
}

}  // namespace

TEST(PackBits, RowOf94BytesRoundTripsThroughThePointerForms) {
  Bytes row(94);
  // That is 20 bytes of 0xFF, the literals 20 to 22, 37 zeros and 34 changing bytes. As two runs
  // and two literals it packs to 2 + 4 + 2 + 35 = 43 bytes.
  for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i < 20 ? 0xFF : i < 23 ? i : i < 60 ? 0 : i * 7);  // runs, literals, runs, noise
  std::vector<char> packed(size_t(PackBitsMaxSize(94)));
  Ptr src = reinterpret_cast<Ptr>(row.data());
  Ptr dst = packed.data();
  // The result comes back through the pointers: src ends past the row and dst past the packed
  // bytes. Both must be pointed at a buffer's start again before unpacking.
  PackBits(&src, &dst, 94);
  EXPECT_EQ(src, reinterpret_cast<Ptr>(row.data()) + 94);
  const ptrdiff_t packedLen = dst - packed.data();
  EXPECT_GT(packedLen, 0);
  EXPECT_LT(packedLen, 94);  // the long runs compress

  std::vector<char> back(94 + 1, 'Z');
  src = packed.data();
  dst = back.data();
  // No packed length is passed in; the 94 bytes wanted decide where reading stops, so the source
  // used must equal what packing wrote.
  UnpackBits(&src, &dst, 94);
  EXPECT_EQ(src - packed.data(), packedLen);
  EXPECT_EQ(dst - back.data(), 94);
  EXPECT_EQ(std::memcmp(back.data(), row.data(), 94), 0);
  EXPECT_EQ(back[94], 'Z');
}

TEST(PackBits, RandomRowsRoundTrip) {
  // The fixed seed gives the same rows on each run, so a failing case can be repeated.
  std::mt19937 rng(1234);
  struct Case {
    int length;
    int alphabet;  // 256: noise that does not compress; 2: long runs
  };
  const std::vector<Case> cases = {{1, 256}, {2, 1},   {3, 1},    {127, 256}, {128, 256}, {129, 256},
                                   {129, 1}, {300, 2}, {300, 3},  {1000, 256}, {5000, 4}, {257, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " bytes from " + std::to_string(c.alphabet));
    for (int round = 0; round < 20; ++round) {
      Bytes row(size_t(c.length));
      // An alphabet of 1 makes the whole row zeros, a single run; 257 of them split into pieces of
      // 128, 128 and 1.
      for (auto& b : row) b = uint8_t(rng() % unsigned(c.alphabet));
      const Bytes packed = Pack(row);
      Bytes back(row.size() + 1, 0xEE);
      EXPECT_EQ(UnpackBitsChecked(packed.data(), int32_t(packed.size()), back.data(), c.length),
                int32_t(packed.size()));
      EXPECT_EQ(back[row.size()], 0xEE);
      // The marker has to go before the vectors can compare equal. ASSERT then ends the test at
      // the first bad row.
      back.pop_back();
      ASSERT_EQ(back, row);
    }
  }
}

TEST(PackBits, EncodingUsesRunsAndLiterals) {
  struct Case {
    Bytes row, packed;
  };
  // The count byte is signed: 0xFD is -3 and means 1 + 3 = 4 copies, 0x81 is -127 for 128, and
  // 0xB9 is -71 for 72. Three equal bytes between others are enough to end a literal and start a
  // run.
  const std::vector<Case> cases = {
      {{'a', 'a', 'a', 'a'}, {0xFD, 'a'}},
      {{'a', 'b', 'c'}, {0x02, 'a', 'b', 'c'}},
      {{'a', 'b', 'b', 'b', 'c'}, {0x00, 'a', 0xFE, 'b', 0x00, 'c'}},
      {Bytes(128, 'q'), {0x81, 'q'}},
      {Bytes(200, 'q'), {0x81, 'q', 0xB9, 'q'}},  // 128 then 72
  };
  for (const Case& c : cases) EXPECT_EQ(Pack(c.row), c.packed);
  // A literal holds at most 128 bytes.
  Bytes noise(130);
  // With no repeats, a count of 127 and its 128 literals fill offsets 0 to 128. A count of 1 at
  // offset 129 and two literals bring the total to 132.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i);
  const Bytes packed = Pack(noise);
  ASSERT_EQ(packed.size(), 132u);
  EXPECT_EQ(packed[0], 127);
  EXPECT_EQ(packed[129], 1);
}

TEST(PackBits, CountRules) {
  // 0..127: n+1 literals; -1..-127: the next byte 1-n times; -128: skipped.
  const Bytes stream = {0x02, 'a', 'b', 'c', 0xFE, 'x', 0x80, 0x00, 'z', 0x81, 'q', 0x80};
  Bytes want = {'a', 'b', 'c', 'x', 'x', 'x', 'z'};
  want.insert(want.end(), 128, 'q');
  Bytes out(want.size());
  // Done once the destination is full: the trailing -128 is not read.
  EXPECT_EQ(UnpackBitsChecked(stream.data(), int32_t(stream.size()), out.data(), int32_t(out.size())),
            int32_t(stream.size()) - 1);
  EXPECT_EQ(out, want);
  // A shorter row ends after the run that fills it.
  Bytes first(3);
  // One count byte and three literals make 4. The return value is the source used, so a caller
  // could go on from there with the next row.
  EXPECT_EQ(UnpackBitsChecked(stream.data(), int32_t(stream.size()), first.data(), 3), 4);
  EXPECT_EQ(first, (Bytes{'a', 'b', 'c'}));
}

TEST(PackBits, BoundedUnpackRefusesBadInput) {
  struct Case {
    const char* name;
    Bytes stream;
    int32_t dstLen;
  };
  // Each stream either runs out before dstLen bytes are made or has a count that would pass them:
  // 0xF9 is -7 and asks for 8 copies where the row holds 5.
  const std::vector<Case> cases = {
      {"literal cut short", {0x05, 'a', 'b'}, 6},
      {"repeat without its byte", {0xFE}, 3},
      {"source ends before the row", {0x01, 'a', 'b'}, 4},
      {"only skipped counts", {0x80, 0x80}, 1},
      {"repeat past the row", {0xF9, 'x'}, 5},
      {"literal past the row", {0x03, 'a', 'b', 'c', 'd'}, 2},
      {"empty source", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The source is copied to a buffer of exactly its size, so ASan sees any read past it.
    std::vector<uint8_t> src(c.stream);
    Bytes dst(size_t(c.dstLen) + 8, 0xEE);
    EXPECT_EQ(UnpackBitsChecked(src.data(), int32_t(src.size()), dst.data(), c.dstLen), -1);
    // Only the eight bytes after the row are checked, so the row's own content after a refusal is
    // not something to rely on.
    for (size_t i = size_t(c.dstLen); i < dst.size(); ++i) EXPECT_EQ(dst[i], 0xEE);
  }
  // An empty row needs no source, so null pointers with zero lengths succeed, while a null source
  // said to hold 5 bytes is refused.
  EXPECT_EQ(UnpackBitsChecked(nullptr, 0, nullptr, 0), 0);
  uint8_t one = 0;
  EXPECT_EQ(UnpackBitsChecked(nullptr, 5, &one, 1), -1);
}

TEST(PackBits, PointerUnpackOfBadDataZeroFillsTheRow) {
  // This form is given no source length, so the zeros leave readable bytes behind the bad run; src
  // may move at most 10 of the 12.
  const char stream[] = {char(0xF9), 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // 8 x's for a 5-byte row
  char row[5 + 3];
  std::memset(row, 'Z', sizeof row);
  Ptr src = const_cast<Ptr>(stream);
  Ptr dst = row;
  UnpackBits(&src, &dst, 5);
  EXPECT_EQ(dst, row + 5);
  EXPECT_LE(src - stream, 10);
  // With no return value, the error shows as a zeroed row, while dst still moves the full 5 so
  // that row-by-row callers stay aligned. The strings need explicit lengths because a C string
  // would end at the first zero.
  EXPECT_EQ(std::string(row, 5), std::string(5, '\0'));
  EXPECT_EQ(std::string(row + 5, 3), "ZZZ");
}

TEST(PackBits, BoundedPackRefusesASmallDestination) {
  // Packed, this takes 4 bytes for the literal and 2 for the run, so a limit of 3 cannot hold even
  // the first piece. The fourth byte of dst is the marker.
  const Bytes row = {'a', 'b', 'c', 'd', 'd', 'd', 'd'};
  Bytes dst(4, 0xEE);
  EXPECT_EQ(PackBitsChecked(row.data(), int32_t(row.size()), dst.data(), 3), -1);
  EXPECT_EQ(dst[3], 0xEE);
  EXPECT_EQ(PackBitsChecked(row.data(), 0, dst.data(), 0), 0);
}

TEST(Colors, TableEntries) {
  struct Case {
    int32_t index;
    RGBColor rgb;
  };
  // Entries up to 214 fit index = 36r + 6g + b, with each channel stepping down from FFFF by 3333;
  // 214 is steps 5, 5, 4. Black would come out as 215, but the red ramp starts there and black
  // sits at 255.
  const std::vector<Case> cases = {
      {0, {0xFFFF, 0xFFFF, 0xFFFF}},   {1, {0xFFFF, 0xFFFF, 0xCCCC}},
      {6, {0xFFFF, 0xCCCC, 0xFFFF}},   {36, {0xCCCC, 0xFFFF, 0xFFFF}},
      {214, {0x0000, 0x0000, 0x3333}}, {215, {0xEEEE, 0, 0}},
      {224, {0x1111, 0, 0}},           {225, {0, 0xEEEE, 0}},
      {235, {0, 0, 0xEEEE}},           {245, {0xEEEE, 0xEEEE, 0xEEEE}},
      {254, {0x1111, 0x1111, 0x1111}}, {255, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Starting from a colour that is not expected keeps a call that writes nothing from passing as
    // black.
    RGBColor got{1, 2, 3};
    Index2Color(c.index, &got);
    EXPECT_EQ(got.red, c.rgb.red);
    EXPECT_EQ(got.green, c.rgb.green);
    EXPECT_EQ(got.blue, c.rgb.blue);
  }
  RGBColor outside{1, 2, 3};
  Index2Color(256, &outside);
  EXPECT_EQ(outside.red + outside.green + outside.blue, 0);
}

TEST(Colors, EveryIndexRoundTrips) {
  std::set<std::tuple<int, int, int>> seen;
  for (int32_t i = 0; i < 256; ++i) {
    RGBColor c;
    Index2Color(i, &c);
    seen.insert({c.red, c.green, c.blue});
    // The lookup must return this very index, so no two entries may share a colour; the set
    // confirms that.
    EXPECT_EQ(Color2Index(&c), i);
  }
  EXPECT_EQ(seen.size(), 256u);
}

TEST(Colors, OffTableColoursFindTheNearestEntry) {
  struct Case {
    RGBColor rgb;
    int32_t index;
  };
  // For 8000, grey 8888 is 0x888 away and 7777 is 0x889, so one unit per channel decides.
  const std::vector<Case> cases = {
      {{0xFFF0, 0xFFF0, 0xFFF0}, 0},       // almost white
      {{0x0100, 0x0000, 0x0200}, 255},     // almost black
      {{0xDD00, 0x0000, 0x0000}, 216},     // red ramp DDDD
      {{0x3400, 0x3300, 0x3333}, 172},     // cube grey 3333
      {{0x4000, 0x4000, 0x4000}, 252},     // grey ramp 4444
      {{0xFFFF, 0x0000, 0x1000}, 35},      // cube red (FFFF, 0, 0)
      {{0x8000, 0x8000, 0x8000}, 249},     // grey ramp 8888 rather than 7777 or the cube's 9999
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Color2Index(&c.rgb), c.index);
  }
}

TEST(Ticks, SixtiethsOfASecondWrappingAt32Bits) {
  // Partial ticks are cut off: 16,666,666 ns times 60 is 999,999,960, just short of 1,000,000,000,
  // and one nanosecond more passes it.
  EXPECT_EQ(TicksFromNanoseconds(0), 0u);
  EXPECT_EQ(TicksFromNanoseconds(16'666'666), 0u);
  EXPECT_EQ(TicksFromNanoseconds(16'666'667), 1u);
  EXPECT_EQ(TicksFromNanoseconds(1'000'000'000), 60u);
  EXPECT_EQ(TicksFromNanoseconds(int64_t(71'582'788) * 1'000'000'000), 4'294'967'280u);
  // 71,582,789 seconds make 4,294,967,340 ticks, which is 44 more than 2^32.
  EXPECT_EQ(TicksFromNanoseconds(int64_t(71'582'789) * 1'000'000'000), 44u);  // wrapped
  // A century of nanoseconds does not overflow on the way.
  const int64_t century = int64_t(3'155'760'000) * 1'000'000'000;
  EXPECT_EQ(TicksFromNanoseconds(century), uint32_t(uint64_t(3'155'760'000) * 60));

  auto now = [] {
    return TicksFromNanoseconds(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
  };
  const uint32_t before = now();
  const uint32_t tick = TickCount();
  const uint32_t after = now();
  // Unsigned differences survive the wrap: before 4294967290, tick 4294967295 and after 3 give 5
  // <= 9. A tick earlier than before would give a huge difference and fail.
  EXPECT_LE(tick - before, after - before);  // from the steady clock, modulo the wrap
}

TEST(Bits, BitZeroIsTheHighBitOfByteZero) {
  uint8_t bytes[2] = {0x80, 0x01};
  EXPECT_TRUE(BitTst(bytes, 0));
  for (int i = 1; i < 15; ++i) EXPECT_FALSE(BitTst(bytes, i)) << i;
  EXPECT_TRUE(BitTst(bytes, 15));
  BitClr(bytes, 0);
  // Bit 9 is the second highest of byte 1, mask 0x40, which joins the 0x01 already there.
  BitSet(bytes, 9);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0x41);
  BitSet(bytes, 7);
  EXPECT_EQ(bytes[0], 0x01);
}

TEST(CountedStrings, InPlaceConversions) {
  unsigned char p[8] = {5, 'h', 'e', 'l', 'l', 'o', 'X', 'X'};
  // The text moves down over the count byte and a zero goes in behind it, so both forms of a text
  // take the same room. c2pstr moves it back up.
  char* c = p2cstr(p);
  EXPECT_EQ(static_cast<void*>(c), static_cast<void*>(p));
  EXPECT_STREQ(c, "hello");
  StringPtr back = c2pstr(c);
  EXPECT_EQ(back[0], 5);
  EXPECT_EQ(std::memcmp(back + 1, "hello", 5), 0);

  // The zero count byte already serves as the terminator, so one byte is enough.
  unsigned char empty[1] = {0};
  EXPECT_STREQ(p2cstr(empty), "");

  // 300 characters keep 255; nothing is written past the text.
  std::string text(300, 'a');
  // Cycling letters make text that is shifted by one place compare unequal.
  for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back(0);
  StringPtr clamped = c2pstr(buf.data());
  EXPECT_EQ(clamped[0], 255);
  EXPECT_EQ(std::memcmp(clamped + 1, text.data(), 255), 0);
}

TEST(CountedStrings, CopyForms) {
  std::string text(300, 'x');
  text[254] = 'L';  // the last character kept
  text[255] = 'N';  // the first one dropped
  unsigned char dst[257];
  // The count and 255 characters fill offsets 0 to 255, so text[254] lands at dst[255] and this
  // marker must survive.
  dst[256] = 0xEE;
  EXPECT_EQ(c2pstrcpy(dst, text.c_str()), dst);
  EXPECT_EQ(dst[0], 255);
  EXPECT_EQ(dst[255], 'L');
  EXPECT_EQ(dst[256], 0xEE);

  EXPECT_EQ(c2pstrcpy(dst, "\xE9t\xE9")[0], 3);
  char out[8];
  std::memset(out, 'Z', sizeof out);
  p2cstrcpy(out, dst);
  EXPECT_STREQ(out, "\xE9t\xE9");
  // Three characters and the terminator take offsets 0 to 3.
  EXPECT_EQ(out[4], 'Z');

  EXPECT_EQ(c2pstrcpy(dst, "")[0], 0);
  p2cstrcpy(out, dst);
  EXPECT_STREQ(out, "");
}

TEST(Scripts, FontScriptIsRomanUnlessSet) {
  EXPECT_EQ(FontScript(), smRoman);
  // smCurrentScript resolves to this program-wide setting, so it has to be Roman again before
  // other tests run. A failed EXPECT does not end the test, so the restore below is still reached.
  SetFontScript(smJapanese);
  EXPECT_EQ(FontScript(), smJapanese);
  const char text[] = "\x95\x5C";
  EXPECT_EQ(CharacterByteType(text, 1, smCurrentScript), smLastByte);
  SetFontScript(smRoman);
  EXPECT_EQ(CharacterByteType(text, 1, smCurrentScript), smSingleByte);
  EXPECT_EQ(CharacterByteType(text, 1, smSystemScript), smSingleByte);
}

TEST(Scripts, CharacterByteTypeWalksFromTheStart) {
  struct Case {
    const char* name;
    ScriptCode script;
    std::string text;
    std::vector<int16_t> types;
  };
  // Types are -1 for a lead byte, 1 for a trail byte and 0 for a single one. In 95 95 5C the
  // second byte could lead the third if seen alone; walking from the start makes it a trail and
  // leaves 5C single. Literals are split before B because it would extend the hex escape.
  const std::vector<Case> cases = {
      // 'A', a character whose trail byte is 0x5C, a lone 0x5C, a kana, 'B', a lone lead byte.
      {"CP932", smJapanese, "A\x95\x5C\x5C\x82\xA0" "B\x81", {0, -1, 1, 0, -1, 1, 0, 0}},
      // A lead byte that is itself the trail of the character before it.
      {"CP932 trail in lead range", smJapanese, "\x95\x95\x5C", {-1, 1, 0}},
      {"CP932 half-width kana", smJapanese, "\xB1\xB2", {0, 0}},
      {"Roman", smRoman, "\x95\x5C", {0, 0}},
      {"CP949 invalid trail", smKorean, "\xB0\xA1\xB0\x5C", {-1, 1, 0, 0}},
      {"CP950", smTradChinese, "\xA4\x40\xA4\x80", {-1, 1, 0, 0}},
      {"CP936", smSimpChinese, "a\xD6\xD0", {0, -1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sizes must agree, or the offsets below would leave the text.
    ASSERT_EQ(c.text.size(), c.types.size());
    for (size_t i = 0; i < c.types.size(); ++i)
      EXPECT_EQ(CharacterByteType(c.text.c_str(), int16_t(i), c.script), c.types[i]) << "offset " << i;
  }
  EXPECT_EQ(CharacterByteType("ab", -1, smJapanese), smSingleByte);
  EXPECT_EQ(CharacterByteType(nullptr, 0, smJapanese), smSingleByte);
}

// High bytes are read as Windows Latin text, where 8A and 9A are the two cases of one letter. Many
// case pairs lie 0x20 apart, but so do D7 and F7, and [ and {, so folding must test for letters
// first.
TEST(EqualString, CaseAndMarksAsAsked) {
  struct Case {
    const char* a;
    const char* b;
    bool caseSensitive, diacSensitive, equal;
  } cases[] = {
      {"Metric", "Metric", true, true, true},
      {"Metric", "metric", true, true, false},
      {"Metric", "metric", false, true, true},
      {"Metric", "Metri", false, false, false},
      {"", "", true, true, true},
      {"caf\xE9", "cafe", false, true, false},   // accents significant
      {"caf\xE9", "cafe", true, false, true},
      {"CAF\xC9", "caf\xE9", false, true, true},  // Latin letters fold case beyond ASCII
      {"CAF\xC9", "cafe", false, false, true},
      {"\xD7", "\xF7", false, false, false},      // the signs are no letters
      {"Stra\xDF" "e", "STRASSE", false, false, false},
      {"\x8A", "\x9A", false, true, true},       // S caron
      {"[", "{", false, false, false},
  };
  for (const Case& c : cases) {
    Str255 a, b;
    c2pstrcpy(a, c.a);
    c2pstrcpy(b, c.b);
    EXPECT_EQ(EqualString(a, b, c.caseSensitive, c.diacSensitive), c.equal) << c.a << " / " << c.b;
    // Both orders are tried, since folding just one side could pass in one direction.
    EXPECT_EQ(EqualString(b, a, c.caseSensitive, c.diacSensitive), c.equal) << c.b << " / " << c.a;
  }
  Str255 empty;
  c2pstrcpy(empty, "");
  // A null string compares as an empty one.
  EXPECT_TRUE(EqualString(nullptr, empty, true, true));
}
