/*
 * Pins the stored byte layout of the point, line, circle, curve and workgroup records, the status
 * codes that count as deleted, and the conversions of an entity reference to and from text, a
 * packed integer and a 64-bit word. The layout tests fill a struct with recognisable values,
 * encode it and read the buffer at literal offsets, so a moved or resized field fails. A second
 * check sends patterned bytes through decode and encode, which also covers fields the offset tests
 * don't name. The reference tests are mostly tables of cases.
 */
#include "geometry/coord_systems.h"
#include "geometry/entity_records.h"
#include "geometry/georef.h"
#include "geometry/le_codec.h"
#include "geometry/workgroups.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each record field lands at its stored offset, little-endian.
TEST(EntityRecords, PointFieldsAtTheirOffsets) {
  trPoint p{};
  p.x = 1.5;
  // Four different bytes make the byte order visible: the lowest, 0x04, must come first at 30 and
  // the highest, 0x01, last at 33.
  p.status = 0x01020304;
  p.cs = 0x0A0B;
  p.attr = 0x80;
  p.attrSet = -1;
  p.kind = 7;
  p.ref1 = GeoRef{5, 1};
  p.ref2 = GeoRef{6, 2};
  // Index 7 lands at byte 93, so the reserved run has to start at 86, right behind the eight bytes
  // of ref2 at 78.
  p.reserved86[7] = 0xEE;
  uint8_t b[kPointRecSize];
  EncodePoint(p, b);
  EXPECT_EQ(lecodec::GetF64(b + 0), 1.5);
  EXPECT_EQ(b[30], 0x04);
  EXPECT_EQ(b[33], 0x01);
  EXPECT_EQ(lecodec::GetI16(b + 39), 0x0A0B);
  EXPECT_EQ(b[42], 0x80);
  EXPECT_EQ(lecodec::GetI32(b + 44), -1);
  EXPECT_EQ(lecodec::GetI32(b + 48), 7);
  EXPECT_EQ(lecodec::GetI32(b + 70), 5);
  EXPECT_EQ(lecodec::GetI32(b + 74), 1);
  EXPECT_EQ(lecodec::GetI32(b + 78), 6);
  EXPECT_EQ(b[93], 0xEE);
}

TEST(EntityRecords, LineCircleCurveFieldsAtTheirOffsets) {
  trLine l{};
  l.end[2] = -2.25;
  l.status = 2;
  l.cs = 3;
  l.sheet = 2;
  l.attr = 0x28;
  l.kind = 20;
  l.cref[3] = GeoRef{0x12345678, 9};
  uint8_t lb[kLineRecSize];
  EncodeLine(l, lb);
  EXPECT_EQ(lecodec::GetF64(lb + 40), -2.25);
  EXPECT_EQ(lecodec::GetI32(lb + 74), 2);
  EXPECT_EQ(lecodec::GetI16(lb + 79), 3);
  EXPECT_EQ(lecodec::GetI32(lb + 81), 2);
  EXPECT_EQ(lb[85], 0x28);
  EXPECT_EQ(lecodec::GetI32(lb + 91), 20);
  EXPECT_EQ(lecodec::GetI32(lb + 121), 0x12345678);

  trCircle c{};
  c.radius = 4.0;
  c.centre[0] = 9.0;
  c.dir = 1;
  c.status = 1;
  c.cs = 4;
  c.cref[5] = GeoRef{77, 0};
  uint8_t cb[kCircleRecSize];
  EncodeCircle(c, cb);
  EXPECT_EQ(lecodec::GetF64(cb + 48), 4.0);
  EXPECT_EQ(lecodec::GetF64(cb + 56), 9.0);
  EXPECT_EQ(lecodec::GetU32(cb + 80), 1u);
  EXPECT_EQ(lecodec::GetI32(cb + 101), 1);
  EXPECT_EQ(lecodec::GetI16(cb + 106), 4);
  EXPECT_EQ(lecodec::GetI32(cb + 164), 77);

  trCurve k{};
  k.degree = 3;
  k.knotCount = 8;
  k.status = 3;
  // The top bit is set, so the offset has to be read back unsigned; as a signed 32-bit value it
  // would come out negative.
  k.dataOffset = 0xABCDEF01;
  k.t1 = 1.0;
  k.attrSet = 42;
  uint8_t kb[kCurveRecSize];
  EncodeCurve(k, kb);
  EXPECT_EQ(lecodec::GetI16(kb + 0), 3);
  EXPECT_EQ(lecodec::GetI32(kb + 6), 8);
  EXPECT_EQ(lecodec::GetI32(kb + 62), 3);
  EXPECT_EQ(lecodec::GetU32(kb + 70), 0xABCDEF01u);
  EXPECT_EQ(lecodec::GetF64(kb + 98), 1.0);
  EXPECT_EQ(lecodec::GetI32(kb + 108), 42);
}

// Decoding then encoding reproduces any stored bytes, reserved fields included.
TEST(EntityRecords, ArbitraryBytesSurviveDecodeEncode) {
  std::vector<uint8_t> in(200), out(200);
  // 37 is odd, so the 200 values are all different modulo 256 (11, 48, 85 and so on). Two swapped
  // bytes therefore can't cancel out.
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 37 + 11);
  trPoint p;
  DecodePoint(in.data(), p);
  EncodePoint(p, out.data());
  EXPECT_EQ(0, std::memcmp(in.data(), out.data(), kPointRecSize));
  trLine l;
  DecodeLine(in.data(), l);
  EncodeLine(l, out.data());
  EXPECT_EQ(0, std::memcmp(in.data(), out.data(), kLineRecSize));
  trCircle c;
  DecodeCircle(in.data(), c);
  EncodeCircle(c, out.data());
  EXPECT_EQ(0, std::memcmp(in.data(), out.data(), kCircleRecSize));
  trCurve k;
  DecodeCurve(in.data(), k);
  EncodeCurve(k, out.data());
  EXPECT_EQ(0, std::memcmp(in.data(), out.data(), kCurveRecSize));
  WGRec w;
  DecodeWGRec(in.data(), w);
  EncodeWGRec(w, out.data());
  // Everything but the memory-only handles (57..104) and list pointer (130..137).
  for (int i = 0; i < kWGRecSize; ++i) {
    // The circle encoded above has already filled these bytes of the buffer with the pattern, so
    // finding 0 here proves that the encoder writes the zeros itself.
    const bool memoryOnly = (i >= 57 && i < 105) || (i >= 130 && i < 138);
    EXPECT_EQ(out[size_t(i)], memoryOnly ? 0 : in[size_t(i)]) << "byte " << i;
  }
  // The input bytes at these places are not zero (byte 57 holds 72, byte 130 holds 213), so null
  // here means that the decoder ignores stored pointers and doesn't load them.
  const Handle points = w.points;
  AnnotationList* const list = w.annotations;
  EXPECT_EQ(points, nullptr);
  EXPECT_EQ(list, nullptr);
}

// The angle takes the eight bytes from 78 on, the same ones ref2 uses, so a point can hold an
// angle or a second reference but not both.
TEST(EntityRecords, PointAngleLivesInSecondReference) {
  trPoint p{};
  p.kind = 1;
  SetPointAngle(p, 135.5);
  EXPECT_EQ(PointAngleOf(p), 135.5);
  uint8_t b[kPointRecSize];
  EncodePoint(p, b);
  EXPECT_EQ(lecodec::GetF64(b + 78), 135.5);
}

// Deleted means 1 to 3. Status 4 is not deleted, so a plain test for non-zero would give the wrong
// answer.
TEST(EntityRecords, StatusMeanings) {
  EXPECT_FALSE(IsDeletedStatus(0));
  EXPECT_TRUE(IsDeletedStatus(1));
  EXPECT_TRUE(IsDeletedStatus(2));
  EXPECT_TRUE(IsDeletedStatus(3));
  EXPECT_FALSE(IsDeletedStatus(4));
}

// Byte 0 holds the length and the text follows without needing a terminator, hence the explicit
// count.
std::string Counted(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

TEST(GeoRefText, FormatsLetterAndSlot) {
  struct Case {
    GeoRef ref;
    const char* text;
  } cases[] = {
      {{12, kGeoPoint}, "P12"}, {{3, kGeoLine}, "L3"},   {{7, kGeoCircle}, "C7"},
      {{1, kGeoCurve}, "B1"},   {{40, kGeoSolid}, "S40"}, {{5, kGeoHole}, "H5"},
  };
  for (const Case& c : cases) {
    Str255 out{};
    FormatGeoRefText(out, c.ref);
    EXPECT_EQ(Counted(out), c.text);
    EXPECT_EQ(out[0], std::strlen(c.text));
  }
}

// The letter must come first and reading stops at the first character that is no digit: P7x gives
// slot 7, while 1P and an empty text give no reference.
TEST(GeoRefText, ParsesEitherCaseAndRejectsOtherLetters) {
  struct Case {
    const char* text;
    GeoRef ref;
  } cases[] = {
      {"l3", {3, kGeoLine}},     {"P12", {12, kGeoPoint}}, {"c9", {9, kGeoCircle}},
      {"B2", {2, kGeoCurve}},    {"s4", {4, kGeoSolid}},   {"H6", {6, kGeoHole}},
      {"P7x", {7, kGeoPoint}},   {"X5", kNoGeoRef},        {"", kNoGeoRef},
      {"1P", kNoGeoRef},
  };
  for (const Case& c : cases) {
    Str255 in{};
    in[0] = uint8_t(std::strlen(c.text));
    std::memcpy(in + 1, c.text, in[0]);
    EXPECT_EQ(ParseGeoRefText(in), c.ref) << c.text;
  }
}

// Worked out: 12 * 20 + 0 = 240 for the point, 3 * 20 + 13 = 73 for the solid.
TEST(GeoRefText, PackedIdIsSlotTimesTwentyPlusType) {
  EXPECT_EQ(PackGeoId(GeoRef{12, kGeoPoint}), 240);
  EXPECT_EQ(PackGeoId(GeoRef{3, kGeoSolid}), 73);
  EXPECT_EQ(UnpackGeoId(73), (GeoRef{3, kGeoSolid}));
  // A slot of -1 has all 32 bits set. It must be cut to 32 bits before it joins the type in the
  // word, or its sign extension would overwrite the upper half.
  const GeoRef r{-1, kGeoNone};
  EXPECT_EQ(GeoRefFromWord(GeoRefWord(r)), r);
  EXPECT_EQ(GeoRefWord(GeoRef{5, 2}), (uint64_t(2) << 32) | 5u);
}

}  // namespace
