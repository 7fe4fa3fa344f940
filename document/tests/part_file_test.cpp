/*
 * Checks the part file format from both sides: files built by BuildPartFile are examined byte by
 * byte and parsed back, and damaged, older and big-endian ones are made by hand. A file is the
 * resource part, optional solids, comment, notes, machine file name, optional preview and a
 * trailer of 854 bytes, which is found by counting back from the end. Most tests therefore take t
 * = size - 854 and address trailer fields relative to it. The small helpers read and write bytes
 * without the code under test, so an error shared by its encoder and decoder still shows.
 */
#include "document/part_file.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Assembles the value from single bytes, so the result does not depend on the byte order of the
// machine running the test. The caller keeps at + width inside the buffer.
uint64_t LE(const std::vector<uint8_t>& b, size_t at, size_t width) {
  uint64_t v = 0;
  for (size_t i = 0; i < width; ++i) v |= uint64_t(b[at + i]) << (8 * i);
  return v;
}

// Puts the lowest byte last: the value 5 in two bytes becomes 00 05.
void PutBE(std::vector<uint8_t>& b, size_t at, uint64_t v, size_t width) {
  for (size_t i = 0; i < width; ++i) b[at + width - 1 - i] = uint8_t(v >> (8 * i));
}

// Gives the exact bit pattern of a double, so stored doubles are compared bit for bit and not
// within a tolerance.
uint64_t Bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}

// Only the leading "RFIL" tag matters to these tests; the rest is filler. n must be at least 4 to
// hold the tag.
std::vector<uint8_t> FakeResourcePart(size_t n = 64) {
  std::vector<uint8_t> r(n, 0xA5);
  std::memcpy(r.data(), "RFIL", 4);
  return r;
}

// Starts from the inch defaults and changes a few fields, so a test sees both set and default
// values. The material is a length-prefixed string: byte 0 holds 7 and the text follows without
// needing a terminator.
trPartInfo SampleInfo() {
  trPartInfo info = DefaultPartInfo(1);
  const char* mat = "6061-T6";
  info.material[0] = uint8_t(std::strlen(mat));
  std::memcpy(info.material + 1, mat, std::strlen(mat));
  info.machineType = 3;
  info.stock[0] = 2.5;
  info.tolerance[4] = 0.25;
  return info;
}

std::vector<uint8_t> Build(const PartFileContent& c, size_t resLen = 64) {
  std::vector<uint8_t> res = FakeResourcePart(resLen), file;
  std::string error;
  EXPECT_TRUE(BuildPartFile(res.data(), res.size(), c, kPartVersion, file, &error)) << error;
  return file;
}

// Checks the written trailer at the byte offsets of the format, not through our decoder.
TEST(PartFileTrailer, EmptyPartIsByteExact) {
  PartFileContent c;
  c.info = SampleInfo();
  const std::vector<uint8_t> f = Build(c, 64);
  // 64 resource bytes, comment block 6, notes block 6, machine name block 3, no preview.
  ASSERT_EQ(f.size(), 64u + 6 + 6 + 3 + 854);
  const size_t t = f.size() - 854;
  EXPECT_EQ(t, 79u);
  EXPECT_EQ(0, std::memcmp(&f[t], "DOS\0", 4));
  EXPECT_EQ(f[t + 4], 6);
  EXPECT_EQ(f[t + 5], 127);
  EXPECT_EQ(f[t + 6], 0);
  // This stretch is where format 5 keeps its legacy comment; the current format leaves it zero.
  for (size_t i = 7; i < 238; ++i) ASSERT_EQ(f[t + i], 0) << i;
  EXPECT_EQ(LE(f, t + 238, 8), 64u);
  EXPECT_EQ(LE(f, t + 246, 8), 70u);
  EXPECT_EQ(LE(f, t + 254, 8), 76u);
  // The empty comment and notes: a 32-bit 2 and one zero unit; empty machine name: 1 and a zero.
  const std::vector<uint8_t> emptyText = {2, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 64, f.begin() + 70), emptyText);
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 70, f.begin() + 76), emptyText);
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 76, f.begin() + 79), (std::vector<uint8_t>{1, 0, 0}));
  // Part information at 262.
  EXPECT_EQ(f[t + 262], 7);
  EXPECT_EQ(0, std::memcmp(&f[t + 263], "6061-T6", 7));
  EXPECT_EQ(f[t + 270], 0);
  EXPECT_EQ(LE(f, t + 262 + 72, 2), 3u);          // machine type
  EXPECT_EQ(f[t + 262 + 74], 1);                  // units: inch
  EXPECT_EQ(LE(f, t + 262 + 100, 8), Bits(2.5));  // stock maximum X
  // This value, the second machine type and the 0.001 below are not set by SampleInfo; they come
  // from DefaultPartInfo(1).
  EXPECT_EQ(LE(f, t + 262 + 148, 8), Bits(5.1));
  EXPECT_EQ(LE(f, t + 262 + 168, 2), 1u);         // second machine type
  EXPECT_EQ(LE(f, t + 262 + 171, 8), Bits(0.001));
  EXPECT_EQ(LE(f, t + 262 + 203, 8), Bits(0.25));
  // The information record is 211 bytes long, so it ends at 262 + 211 = 473, and the gap up to the
  // solid offset must be zero.
  for (size_t i = 473; i < 836; ++i) ASSERT_EQ(f[t + i], 0) << i;
  EXPECT_EQ(LE(f, t + 836, 8), 0u);  // no solids
  EXPECT_EQ(f[t + 844], 0xBF);       // 447
  EXPECT_EQ(f[t + 845], 0x01);
  for (size_t i = 846; i < 850; ++i) EXPECT_EQ(f[t + i], 0);
  EXPECT_EQ(LE(f, t + 850, 4), 0u);  // no preview
}

TEST(PartFileTrailer, SolidOffsetIsWrittenAsSixtyFourBits) {
  PartFileContent c;
  c.solidData = {1, 2, 3};
  const std::vector<uint8_t> f = Build(c, 40);
  const size_t t = f.size() - 854;
  EXPECT_EQ(LE(f, t + 836, 8), 40u);
  EXPECT_EQ(LE(f, t + 238, 8), 43u);
  // A high word in the stored offset is read, not dropped: the offset then lies outside the file.
  std::vector<uint8_t> bad = f;
  // Byte 4 of the little-endian offset turns 40 into 2^32 + 40. A reader that took only the low 32
  // bits would still see 40 and accept the file.
  bad[t + 836 + 4] = 1;
  PartFileLayout l;
  std::string error;
  EXPECT_FALSE(ParsePartFile(bad.data(), bad.size(), l, &error));
  EXPECT_NE(error.find("solid offset"), std::string::npos) << error;
}

TEST(PartFileLayout, RoundTripsEveryBlock) {
  PartFileContent c;
  c.solidData = {9, 8, 7, 6, 5};
  c.comment = u"Fixture plate\nop 10";
  // One character fits in the low byte of its 16-bit unit and the other needs both bytes, so
  // losing or swapping a byte shows.
  c.notes = u"Notes \u00e9\u4e2d";
  c.mtkFileName = "mill_3axis.mtk";
  c.preview = {0x50, 0x51, 0x52, 0x53};
  c.info = SampleInfo();
  const std::vector<uint8_t> f = Build(c, 100);
  PartFileLayout l;
  std::string error;
  ASSERT_TRUE(ParsePartFile(f.data(), f.size(), l, &error)) << error;
  EXPECT_EQ(l.kind, kPartSigDOS);
  EXPECT_EQ(l.formatVersion, 6);
  EXPECT_EQ(l.partVersion, 447);
  EXPECT_EQ(l.resourceEnd, 100u);
  EXPECT_EQ(l.solidOffset, 100u);
  EXPECT_EQ(l.solidEnd, 105u);
  EXPECT_EQ(l.comment, c.comment);
  EXPECT_EQ(l.notes, c.notes);
  EXPECT_EQ(l.mtkFileName, c.mtkFileName);
  EXPECT_EQ(l.previewSize, 4u);
  // There is no stored preview offset in the checks of the trailer: the preview is the last block,
  // and its start is the trailer's start minus its size.
  EXPECT_EQ(l.previewOffset + 4, f.size() - 854);
  EXPECT_EQ(f[l.previewOffset], 0x50);
  EXPECT_EQ(0, std::memcmp(&l.info, &c.info, sizeof c.info));
}

// A solid offset of 0 means no solids, so the resource part's end has to be taken from the comment
// offset instead.
TEST(PartFileLayout, WithoutSolidsTheResourcePartRunsToTheComment) {
  PartFileContent c;
  const std::vector<uint8_t> f = Build(c, 50);
  PartFileLayout l;
  ASSERT_TRUE(ParsePartFile(f.data(), f.size(), l, nullptr));
  EXPECT_EQ(l.solidOffset, 0u);
  EXPECT_EQ(l.solidEnd, 0u);
  EXPECT_EQ(l.resourceEnd, 50u);
  EXPECT_EQ(l.previewSize, 0u);
  EXPECT_EQ(l.previewOffset, f.size() - 854);  // the name block ends where the trailer begins
  EXPECT_TRUE(l.comment.empty());
}

TEST(PartFileLayout, WriterRefusesANonResourcePart) {
  // Ten zero bytes lack the "RFIL" tag. The output starts with one known byte so that the test can
  // tell a refused build leaves it alone.
  std::vector<uint8_t> res(10, 0), out = {1};
  std::string error;
  EXPECT_FALSE(BuildPartFile(res.data(), res.size(), PartFileContent{}, 447, out, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(out, std::vector<uint8_t>{1});
}

// A valid file with one damage; every case must be refused with a message, touching nothing.
TEST(PartFileLayout, DamagedFilesAreRefused) {
  PartFileContent c;
  c.solidData = {1, 2, 3, 4};
  c.comment = u"abc";
  c.notes = u"n";
  c.mtkFileName = "m.mtk";
  c.preview = {1, 2, 3, 4, 5, 6};
  const std::vector<uint8_t> good = Build(c, 32);
  const size_t t = good.size() - 854;
  // The resource part takes 32 bytes and the solids 4, so the comment starts at 36. Its length
  // field takes 4 bytes and "abc" with its zero unit 8, which gives 12; the notes take 4 + 4 = 8.
  // The machine name at 56 takes 2 + 6 = 8, the preview runs from 64 to 70, and the trailer starts
  // at 70.
  const size_t commentAt = 36, notesAt = 36 + 12, mtkAt = notesAt + 8;
  struct Case {
    const char* name;
    size_t at;
    uint64_t value;
    size_t width;
    const char* expect;  // part of the message
  };
  // Values sit just past a limit where there is one. A material length of 30 cannot fit a 30-byte
  // field that also holds the length byte, and the same goes for 12 in the sub-key field. Blocks
  // must touch: a preview size of 7 would start at 63, inside the machine name, and a size of 5
  // would start at 65 and leave a gap. The broken signature is reported as format 0 because the
  // "RFIL" tag is still in place.
  const Case cases[] = {
      {"signature", t, 0x584F44, 4, "format 0"},
      {"resource part", 0, 0, 4, "resource part"},
      {"newer format", t + 4, 7, 1, "newer"},
      {"newer part version", t + 844, 448, 2, "newer"},
      {"format 1", t + 4, 1, 1, "converted"},
      {"material length", t + 262, 30, 1, "material"},
      {"group length", t + 292, 200, 1, "material"},
      {"sub-key length", t + 322, 12, 1, "material"},
      {"comment offset past trailer", t + 238, t + 1, 8, "offset"},
      {"comment offset negative", t + 238, uint64_t(-8), 8, "offset"},
      {"comment offset zero", t + 238, 0, 8, "offset"},
      {"comment length huge", commentAt, 0xFFFFFFF0u, 4, "comment"},
      {"comment length odd", commentAt, 7, 4, "comment"},
      {"comment length zero", commentAt, 0, 4, "comment"},
      {"notes offset gap", t + 246, notesAt + 2, 8, "comment"},
      {"notes length past file", notesAt, 4000, 4, "comment"},
      {"machine name offset", t + 254, mtkAt + 1, 8, "comment"},
      {"machine name length", mtkAt, 0xFFFF, 2, "machine file name"},
      {"machine name length zero", mtkAt, 0, 2, "machine file name"},
      {"preview size too big", t + 850, 7, 4, "preview"},
      {"preview size huge", t + 850, 0xFFFFFFFF, 4, "preview"},
      {"preview size short", t + 850, 5, 4, "preview"},
      {"solid offset past comment", t + 836, commentAt + 1, 8, "solid"},
      {"solid offset negative", t + 836, uint64_t(-1), 8, "solid"},
      {"solid offset in RFIL", t + 836, 2, 8, "solid"},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> f = good;
    // Overwrites width bytes, lowest first, in a fresh copy, so each case carries a single damage.
    for (size_t i = 0; i < k.width; ++i) f[k.at + i] = uint8_t(k.value >> (8 * i));
    PartFileLayout l;
    // Filled beforehand to show that a refused parse does not write to the caller's layout.
    l.comment = u"untouched";
    std::string error;
    EXPECT_FALSE(ParsePartFile(f.data(), f.size(), l, &error)) << k.name;
    EXPECT_NE(error.find(k.expect), std::string::npos) << k.name << ": " << error;
    EXPECT_EQ(l.comment, u"untouched") << k.name;
  }
}

TEST(PartFileLayout, EveryTruncationIsRefusedWithoutOverrun) {
  PartFileContent c;
  c.solidData = {1, 2};
  c.comment = u"comment";
  c.preview = {3, 3, 3};
  const std::vector<uint8_t> good = Build(c, 16);
  // Any cut moves the place where the trailer is looked for, and cuts below 854 bytes leave no
  // room for one at all. The empty case passes a null pointer with size 0.
  for (size_t n = 0; n < good.size(); ++n) {
    // A heap copy of exactly n bytes, so the sanitizer sees any read past it.
    std::vector<uint8_t> cut(good.begin(), good.begin() + n);
    PartFileLayout l;
    std::string error;
    EXPECT_FALSE(ParsePartFile(n ? cut.data() : nullptr, n, l, &error)) << n;
    EXPECT_FALSE(error.empty()) << n;
  }
}

TEST(PartFileLayout, FormatZeroAndForeignFilesAreToldApart) {
  // With the "RFIL" tag but no trailer signature the file counts as format 0. Once the tag is
  // broken too, nothing marks it as a part file, and the message changes.
  std::vector<uint8_t> f(2000, 0);
  std::memcpy(f.data(), "RFIL", 4);
  PartFileLayout l;
  std::string error;
  EXPECT_FALSE(ParsePartFile(f.data(), f.size(), l, &error));
  EXPECT_NE(error.find("format 0"), std::string::npos) << error;
  f[0] = 'X';
  EXPECT_FALSE(ParsePartFile(f.data(), f.size(), l, &error));
  EXPECT_NE(error.find("Not a part file"), std::string::npos) << error;
}

// A format-5 file as older programs wrote it: legacy comment at 6, solid offset at 846.
TEST(PartFileLayout, ReadsTheOlderTrailerLayout) {
  // 30 resource bytes, 10 of solids, 4 of preview and the trailer, which puts the trailer at 44.
  std::vector<uint8_t> f(30 + 10 + 4 + 854, 0);
  std::memcpy(f.data(), "RFIL", 4);
  const size_t t = 44;
  std::memcpy(&f[t], "DOS", 4);
  f[t + 4] = 5;
  f[t + 5] = 127;
  std::memcpy(&f[t + 6], "old comment", 11);
  trPartInfo info = SampleInfo();
  EncodePartInfo(info, &f[t + 262]);
  f[t + 844] = 0x90;  // part version 400
  f[t + 845] = 0x01;
  f[t + 846] = 30;    // solid offset
  f[t + 850] = 4;     // preview size
  PartFileLayout l;
  std::string error;
  ASSERT_TRUE(ParsePartFile(f.data(), f.size(), l, &error)) << error;
  EXPECT_EQ(l.formatVersion, 5);
  EXPECT_EQ(l.partVersion, 400);
  EXPECT_EQ(l.legacyComment, "old comment");
  EXPECT_EQ(l.resourceEnd, 30u);
  // This layout has no text blocks between solids and preview, so the solids end where the preview
  // starts: 44 - 4 = 40.
  EXPECT_EQ(l.solidEnd, 40u);
  EXPECT_EQ(l.previewOffset, 40u);
  // An unterminated legacy comment is damage.
  std::memset(&f[t + 6], 'x', 256);
  EXPECT_FALSE(ParsePartFile(f.data(), f.size(), l, &error));
  EXPECT_NE(error.find("comment"), std::string::npos);
}

// A big-endian trailer built by hand: every field is read by itself and byte-reversed.
std::vector<uint8_t> MacTrailer(int16_t partVersion) {
  std::vector<uint8_t> t(854, 0);
  std::memcpy(t.data(), "MAC", 4);
  t[4] = 6;
  t[5] = 127;
  t[262] = 3;
  std::memcpy(&t[263], "ABS", 3);
  PutBE(t, 262 + 72, 2, 2);               // machine type
  t[262 + 74] = 0;                        // millimetres
  PutBE(t, 262 + 100, Bits(-12.5), 8);    // stock maximum X
  PutBE(t, 262 + 168, 5, 2);              // second machine type
  PutBE(t, 262 + 203, Bits(0.125), 8);    // tolerance 5
  PutBE(t, 844, uint16_t(partVersion), 2);
  return t;
}

TEST(PartFileMac, TrailerIsDecodedFieldByField) {
  const std::vector<uint8_t> t = MacTrailer(447);
  int16_t kind = -1, version = -1;
  int8_t format = -1;
  trPartInfo info{};
  std::string error;
  ASSERT_TRUE(ReadPartInfo(t.data(), t.size(), kind, format, version, info, &error)) << error;
  EXPECT_EQ(kind, kPartSigMAC);
  EXPECT_EQ(format, 6);
  EXPECT_EQ(version, 447);
  // The unary plus passes a copy of the value instead of a reference to the field, and makes
  // byte-sized fields print as numbers.
  EXPECT_EQ(+info.material[0], 3);
  EXPECT_EQ(0, std::memcmp(info.material + 1, "ABS", 3));
  EXPECT_EQ(+info.machineType, 2);
  EXPECT_EQ(+info.units, 0);
  EXPECT_EQ(+info.stock[0], -12.5);
  EXPECT_EQ(+info.machineType2, 5);
  EXPECT_EQ(+info.tolerance[4], 0.125);
}

// ReadPartInfo decodes this same trailer, but parsing the whole file refuses it. Reading the
// information and opening the file are separate abilities, and code that offers one must not
// assume the other.
TEST(PartFileMac, CurrentVersionFileIsRefused) {
  std::vector<uint8_t> f(100, 0);
  std::memcpy(f.data(), "RFIL", 4);
  const std::vector<uint8_t> t = MacTrailer(447);
  f.insert(f.end(), t.begin(), t.end());
  PartFileLayout l;
  std::string error;
  EXPECT_FALSE(ParsePartFile(f.data(), f.size(), l, &error));
  EXPECT_NE(error.find("MAC"), std::string::npos) << error;
}

TEST(PartFileInfo, SignatureKinds) {
  EXPECT_EQ(ReadPartSignature(reinterpret_cast<const uint8_t*>("MAC\0"), 4), kPartSigMAC);
  EXPECT_EQ(ReadPartSignature(reinterpret_cast<const uint8_t*>("DOS\0"), 4), kPartSigDOS);
  // The signature is four bytes including the closing zero, so a longer word or only three
  // available bytes do not match.
  EXPECT_EQ(ReadPartSignature(reinterpret_cast<const uint8_t*>("DOSX"), 4), kPartSigNone);
  EXPECT_EQ(ReadPartSignature(reinterpret_cast<const uint8_t*>("DOS\0"), 3), kPartSigNone);
  EXPECT_EQ(ReadPartSignature(nullptr, 0), kPartSigNone);
  EXPECT_FALSE(IsSupportedPartFormat(1));
  EXPECT_TRUE(IsSupportedPartFormat(2));
}

TEST(PartFileInfo, ValidPartFileCheck) {
  PartFileContent c;
  const std::vector<uint8_t> good = Build(c, 8);
  EXPECT_TRUE(IsValidPartFile(good.data(), good.size()));
  std::vector<uint8_t> mac = good;
  // The validity check accepts either signature; it does not promise that ParsePartFile will take
  // the file, as the MAC test above shows.
  std::memcpy(&mac[mac.size() - 854], "MAC", 4);
  EXPECT_TRUE(IsValidPartFile(mac.data(), mac.size()));
  std::vector<uint8_t> noSig = good;
  noSig[noSig.size() - 854] = 'X';
  EXPECT_FALSE(IsValidPartFile(noSig.data(), noSig.size()));
  std::vector<uint8_t> noRes = good;
  noRes[0] = 'r';
  EXPECT_FALSE(IsValidPartFile(noRes.data(), noRes.size()));
  // 854 bytes that are both the resource part's start and the trailer: no "DOS" there.
  std::vector<uint8_t> tiny(good.end() - 854, good.end());
  EXPECT_FALSE(IsValidPartFile(tiny.data(), tiny.size()));
  EXPECT_FALSE(IsValidPartFile(tiny.data(), 853));
  EXPECT_FALSE(IsValidPartFile(nullptr, 0));
}

TEST(PartFileInfo, NoSignatureReadsNothing) {
  std::vector<uint8_t> t(854, 0x33);
  int16_t kind = -1, version = -1;
  int8_t format = -1;
  trPartInfo info = SampleInfo();
  // A missing signature is a successful read with nothing found: kind, format and version are set
  // to their empty values, and the information record keeps what the caller had in it, here
  // machine type 3.
  ASSERT_TRUE(ReadPartInfo(t.data(), t.size(), kind, format, version, info, nullptr));
  EXPECT_EQ(kind, kPartSigNone);
  EXPECT_EQ(format, 0);
  EXPECT_EQ(version, 0);
  EXPECT_EQ(+info.machineType, 3);
}

// Fix-ups by part version; formats 2 and 3 take the short version at byte 5.
TEST(PartFileInfo, OldPartVersionsAreFixedUp) {
  struct Case {
    int8_t format;
    int16_t version;
    int16_t machine, machine2;
    uint8_t radius, clearFlag, auto1;
    double clearance;
  };
  // The rows straddle the versions where fix-ups stop. The machine type is replaced at 17 but kept
  // at 21; the lathe clearance is reset at 38 but kept at 40; the automatic clearances are
  // switched on at 40 but not at 199. The second machine type is copied from the first up to 199,
  // after the first is fixed, so version 17 gives 1 and 1. At 200 its own value 9 survives.
  const Case cases[] = {
      {3, 17, 1, 1, 1, 0, 1, 0.01},     // every fix-up
      {3, 21, 3, 3, 1, 0, 1, 0.01},
      {4, 38, 3, 3, 0, 0, 1, 0.01},
      {4, 40, 3, 3, 0, 1, 1, 0.5},
      {5, 199, 3, 3, 0, 1, 0, 0.5},
      {6, 200, 3, 9, 0, 1, 0, 0.5},     // none
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> t(854, 0);
    std::memcpy(t.data(), "DOS", 4);
    t[4] = uint8_t(k.format);
    // From format 4 on, byte 5 holds 127 and the real version is the 16-bit value at 844; 199 and
    // 200 would not fit a signed byte.
    t[5] = k.format < 4 ? uint8_t(k.version) : 127;
    if (k.format >= 4) {
      t[844] = uint8_t(k.version);
      t[845] = uint8_t(k.version >> 8);
    }
    // The inputs differ from what the fix-ups write, so a fix-up that is skipped, or applied to
    // too new a version, changes the result. The unit correction applies in every row, even the
    // newest.
    trPartInfo in = DefaultPartInfo(1);
    in.machineType = 3;
    in.machineType2 = 9;
    in.units = 4;  // above 1 becomes inch
    in.radiusDisplay = 0;
    in.latheClearanceFlag = 1;
    in.latheClearance = 0.5;
    in.autoClearance1 = in.autoClearance2 = 0;
    EncodePartInfo(in, &t[262]);
    int16_t kind, version;
    int8_t format;
    trPartInfo out{};
    ASSERT_TRUE(ReadPartInfo(t.data(), t.size(), kind, format, version, out, nullptr));
    EXPECT_EQ(version, k.version);
    EXPECT_EQ(+out.units, 1) << k.version;
    EXPECT_EQ(+out.machineType, k.machine) << k.version;
    EXPECT_EQ(+out.machineType2, k.machine2) << k.version;
    EXPECT_EQ(+out.radiusDisplay, k.radius) << k.version;
    EXPECT_EQ(+out.latheClearanceFlag, k.clearFlag) << k.version;
    EXPECT_EQ(+out.latheClearance, k.clearance) << k.version;
    EXPECT_EQ(+out.autoClearance1, k.auto1) << k.version;
    EXPECT_EQ(+out.autoClearance2, k.auto1) << k.version;
  }
}

TEST(PartFileInfo, FormatOneReadsOnlyTheVersions) {
  std::vector<uint8_t> t(854, 0);
  std::memcpy(t.data(), "DOS", 4);
  t[4] = 1;
  t[5] = 12;
  t[262] = 200;  // would be damage in a full record; format 1 does not hold one
  int16_t kind, version;
  int8_t format;
  trPartInfo info{};
  // Reading the versions succeeds here although ParsePartFile refuses format 1 and reports that it
  // must be converted.
  ASSERT_TRUE(ReadPartInfo(t.data(), t.size(), kind, format, version, info, nullptr));
  EXPECT_EQ(format, 1);
  EXPECT_EQ(version, 12);
}

TEST(PartFileInfo, TruncatedTrailerIsRefused) {
  // One byte short of a trailer. Unlike a missing signature, this is a failure, and the kind keeps
  // the caller's 7.
  std::vector<uint8_t> t(853, 0);
  std::memcpy(t.data(), "DOS", 4);
  t[4] = 6;
  int16_t kind = 7, version = 7;
  int8_t format = 7;
  trPartInfo info{};
  std::string error;
  EXPECT_FALSE(ReadPartInfo(t.data(), t.size(), kind, format, version, info, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(kind, 7);
}

TEST(PartFileInfo, RecordRoundTripsInBothByteOrders) {
  const trPartInfo info = SampleInfo();
  for (bool big : {false, true}) {
    // 211 is the exact size of the encoded record; one byte less must be refused in both byte
    // orders.
    uint8_t bytes[211];
    EncodePartInfo(info, bytes, big);
    trPartInfo back{};
    ASSERT_TRUE(DecodePartInfo(bytes, sizeof bytes, back, nullptr, big));
    EXPECT_EQ(0, std::memcmp(&back, &info, sizeof info)) << big;
    EXPECT_FALSE(DecodePartInfo(bytes, 210, back, nullptr, big));
  }
}

}  // namespace
