/*
 * Checks the operation record as a raw byte block: where fields sit, how values are encoded, and
 * which rules depend on machine type and kind. Most tests build a record over a known byte
 * pattern, write through a setter, then look both at the raw bytes and at the matching getter,
 * because a setter and getter sharing one mistake would still agree with each other. The
 * lower-level tests apply ReadLE and WriteLE to plain arrays at misaligned addresses. Machine type
 * and kind have to be in the record first, since they select the layout that later calls use.
 */
#include "document/op_info.h"
#include "document/op_queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

namespace {

// The fill comes first because it would overwrite the machine type and kind. Multiplying by the
// odd number 13 makes neighbouring bytes differ and repeats only after 256, so a stray or missing
// write shows up where a zeroed record could hide it.
trOpInfo Patterned(int32_t machine, int32_t kind) {
  trOpInfo info;
  for (int i = 0; i < kOpInfoSize; ++i) info.bytes[i] = uint8_t(i * 13 + 5);
  info.setMachineType(machine);
  info.setKind(kind);
  return info;
}

TEST(OpInfo, FieldsAreLittleEndianAtTheirOffsets) {
  trOpInfo info{};
  info.set(OpInfoCommon::kCutterCompOffset, int32_t(-2));
  info.set(OpInfoCommon::kZValue, 1.5);
  info.set(OpInfoLathe::kClearanceSeq, int16_t(-1));
  info.set(OpInfoDrill::kBoreZLevels, uint16_t(0x1234));
  // As an int32, -2 is stored as FE FF FF FF, so the first byte at 17 and the last at 20 pin both
  // the byte order and the four-byte width.
  EXPECT_EQ(info.bytes[17], 0xFE);
  EXPECT_EQ(info.bytes[20], 0xFF);
  // 1.5 is 0x3FF8000000000000: the high bytes come last.
  EXPECT_EQ(info.bytes[41 + 6], 0xF8);
  EXPECT_EQ(info.bytes[41 + 7], 0x3F);
  EXPECT_EQ(info.bytes[403], 0xFF);
  EXPECT_EQ(info.bytes[404], 0xFF);
  EXPECT_EQ(info.bytes[3269], 0x34);
  EXPECT_EQ(info.bytes[3270], 0x12);
  EXPECT_EQ(info.get(OpInfoCommon::kCutterCompOffset), -2);
  EXPECT_EQ(info.get(OpInfoCommon::kZValue), 1.5);
  EXPECT_EQ(info.get(OpInfoLathe::kClearanceSeq), -1);
}

// The byte sum a little-endian field of `width` bytes at p stands for, high bit included.
uint64_t ByteSum(const uint8_t* p, int width) {
  uint64_t v = 0;
  // Each byte is widened to 64 bits before the shift; left as a promoted int, it could not be
  // shifted by 32 or more. Summing by position gives the same result on a host of either byte
  // order.
  for (int i = 0; i < width; ++i) v += uint64_t(p[i]) << (8 * i);
  return v;
}

// A field read at every misalignment of a word: the value of its bytes' sum, read as the type's
// two's complement for signed types and as the IEEE bits for float64.
template <class T>
void ExpectReadsAtEveryOffset(const uint8_t* bytes) {
  constexpr int w = int(sizeof(T));
  for (int at = 0; at < 8; ++at) {
    const uint64_t sum = ByteSum(bytes + at, w);
    if constexpr (std::is_floating_point_v<T>) {
      const T v = ReadLE<T>(bytes + at);
      uint64_t bits;
      // Bits are compared instead of doubles, because a NaN is unequal to itself and -0.0 equals
      // 0.0. The fixed 8 means T has to be an eight-byte type in this branch.
      std::memcpy(&bits, &v, 8);
      EXPECT_EQ(bits, sum) << "float64 at " << at;
    } else if constexpr (std::is_signed_v<T>) {
      // Worked for int16_t on F1 83: the sum is 0x83F1 with its top bit set, the masked complement
      // is 0x7C0E, and adding 1 then negating gives -31759, which is 33777 - 65536.
      const bool negative = (sum >> (8 * w - 1)) & 1;
      // The sum less 2^(8w) for a set top bit, formed without the shift by 64.
      const int64_t expected = negative ? -int64_t(((~sum) & (~uint64_t(0) >> (64 - 8 * w))) + 1) : int64_t(sum);
      EXPECT_EQ(int64_t(ReadLE<T>(bytes + at)), expected) << "signed width " << w << " at " << at;
    } else {
      EXPECT_EQ(uint64_t(ReadLE<T>(bytes + at)), sum) << "unsigned width " << w << " at " << at;
    }
  }
}

TEST(OpInfo, FieldReadsAtAnyAddressAreTheirBytesSum) {
  // Two patterns: every byte's top bit set (negative signed values, a NaN-like double), and
  // none set.
  const uint8_t high[16] = {0xF1, 0x83, 0xA7, 0xFE, 0x9C, 0xD2, 0x80, 0xFF,
                            0xB5, 0xC9, 0x8D, 0xE3, 0x91, 0xAF, 0xF7, 0x88};
  const uint8_t low[16] = {0x01, 0x7F, 0x23, 0x45, 0x67, 0x09, 0x3F, 0x40,
                           0x12, 0x34, 0x56, 0x78, 0x1A, 0x2B, 0x3C, 0x4D};
  // Only pointers reach the helper, so the arrays must be long enough by themselves: the last
  // start, 7, plus eight bytes needs 15 of the 16.
  for (const uint8_t* bytes : {high, low}) {
    ExpectReadsAtEveryOffset<uint8_t>(bytes);
    ExpectReadsAtEveryOffset<int16_t>(bytes);
    ExpectReadsAtEveryOffset<uint16_t>(bytes);
    ExpectReadsAtEveryOffset<int32_t>(bytes);
    ExpectReadsAtEveryOffset<int64_t>(bytes);
    ExpectReadsAtEveryOffset<double>(bytes);
  }
}

// What a write puts down at an odd address a read gives back, the bytes around it untouched.
TEST(OpInfo, FieldWritesReadBackAtOddAddresses) {
  // The widest write at the last address covers bytes 7 to 14, so filler remains on both sides to
  // reveal an overrun.
  uint8_t bytes[24];
  // Has to run before every write; otherwise bytes left from an earlier address, such as 1 and 2
  // once the loop moves on to 3, would fail the outside check.
  auto fresh = [&] { std::memset(bytes, 0x5A, sizeof bytes); };
  auto untouchedOutside = [&](int at, int width) {
    for (int i = 0; i < int(sizeof bytes); ++i)
      if (i < at || i >= at + width) EXPECT_EQ(bytes[i], 0x5A) << "byte " << i;
  };
  for (int at : {1, 3, 5, 7}) {
    for (int16_t v : {int16_t(-1), int16_t(-32768), int16_t(0x1234)}) {
      fresh();
      WriteLE<int16_t>(bytes + at, v);
      EXPECT_EQ(ReadLE<int16_t>(bytes + at), v);
      untouchedOutside(at, 2);
    }
    for (int32_t v : {int32_t(-2), INT32_MIN, int32_t(0x7FEDCBA9)}) {
      fresh();
      WriteLE<int32_t>(bytes + at, v);
      EXPECT_EQ(ReadLE<int32_t>(bytes + at), v);
      // The round trip alone would also pass if reading and writing shared the wrong byte order.
      // For 0x7FEDCBA9 the first byte must be 0xA9.
      EXPECT_EQ(bytes[at], uint8_t(uint32_t(v)));  // the low byte first
      untouchedOutside(at, 4);
    }
    for (int64_t v : {int64_t(-3), INT64_MIN, int64_t(0x0123456789ABCDEF)}) {
      fresh();
      WriteLE<int64_t>(bytes + at, v);
      EXPECT_EQ(ReadLE<int64_t>(bytes + at), v);
      untouchedOutside(at, 8);
    }
    // These are -0.0, a NaN with payload bits, and 1.5. The first two are why the result is
    // compared as bits: a lost sign or payload would escape a floating comparison.
    for (uint64_t bits : {uint64_t(0x8000000000000000), uint64_t(0x7FF8000000000123), uint64_t(0x3FF8000000000000)}) {
      double v;
      std::memcpy(&v, &bits, 8);
      fresh();
      WriteLE<double>(bytes + at, v);
      const double back = ReadLE<double>(bytes + at);
      uint64_t backBits;
      std::memcpy(&backBits, &back, 8);
      EXPECT_EQ(backBits, bits);
      untouchedOutside(at, 8);
    }
  }
}

TEST(OpInfo, CustomNameKeepsAtMost255CharactersAndItsTerminator) {
  struct Case {
    size_t length;
    size_t kept;
  } cases[] = {{0, 0}, {10, 10}, {255, 255}, {300, 255}};
  for (const Case& c : cases) {
    trOpInfo info = Patterned(0, 1);
    const std::string name(c.length, 'x');
    info.setCustomName(name.c_str());
    EXPECT_EQ(info.customName().size(), c.kept) << c.length;
    // Offset 372 is the last byte of the 256-byte name field. The pattern leaves 233 there, so the
    // zero must have been written, even for names far shorter than the field.
    EXPECT_EQ(info.bytes[117 + 255], 0) << c.length;
    EXPECT_EQ(info.hasCustomName(), c.kept > 0);
    // The registered flag right after the name is untouched.
    EXPECT_EQ(info.bytes[373], uint8_t(373 * 13 + 5));
  }
}

TEST(OpInfo, LayoutFollowsMachineTypeAndKind) {
  struct Case {
    int32_t machine, kind;
    OpInfoLayout layout;
    const char* key;
  } cases[] = {
      {0, 0, OpInfoLayout::kMill, "std.milldrill"},
      {0, 3, OpInfoLayout::kMill, "std.millthreadmill"},
      {0, 4, OpInfoLayout::kMillSurface, "std.millsurface"},
      {1, 2, OpInfoLayout::kLathe, "std.lathethread"},
      {1, 4, OpInfoLayout::kLathe, "std.latheutility"},
      {2, 0, OpInfoLayout::kNone, ""},
      {0, 5, OpInfoLayout::kMill, ""},
  };
  // Kind numbers are read per machine type: 4 is a surface under machine 0 but a utility under 1.
  // An unlisted mill kind such as 5 still gets the mill layout, only with an empty key, while
  // machine 2 gets no layout at all.
  for (const Case& c : cases) {
    const trOpInfo info = Patterned(c.machine, c.kind);
    EXPECT_EQ(LayoutOf(info), c.layout) << c.machine << "/" << c.kind;
    EXPECT_EQ(GetStdOpTypeName(info), c.key) << c.machine << "/" << c.kind;
  }
}

TEST(OpInfo, MillHeadFieldsMoveWithTheSurfaceKind) {
  struct Case {
    int32_t kind;
    int32_t workgroup, modBits, rotary, generator, binding;
  } cases[] = {{2, 420, 424, 426, 458, 492}, {4, 419, 423, 496, 520, 554}};
  // The shift is not one constant: for a surface the workgroup moves from 420 to 419, the rotary
  // block from 426 to 496 and the bindings from 492 to 554. Each position therefore has to be
  // asked for with the record at hand.
  for (const Case& c : cases) {
    trOpInfo info = Patterned(0, c.kind);
    info.set(OpInfoMill::WorkgroupField(info), uint16_t(0xBEEF));
    EXPECT_EQ(info.bytes[c.workgroup], 0xEF) << c.kind;
    EXPECT_EQ(OpInfoMill::ModBitsField(info).offset, c.modBits);
    EXPECT_EQ(OpInfoMill::GeneratorField(info).offset, c.generator);
    EXPECT_EQ(OpInfoMill::FeatureBindingOffset(info), c.binding);

    const RotaryPositioning r{1, 2.5, 7, 3, -4.0};
    OpInfoMill::SetRotary(info, r);
    EXPECT_EQ(OpInfoMill::GetRotary(info), r);
    EXPECT_EQ(info.bytes[c.rotary], 1);
    EXPECT_EQ(info.bytes[c.rotary + 10], 7);
    EXPECT_EQ(info.bytes[c.rotary + 12], 3);

    OpInfoMill::SetBindingSource(info, 3, 4);
    EXPECT_EQ(info.bytes[c.binding + 45], 4);
    OpInfoMill::SetBindingName(info, 4, u"Depth");
    EXPECT_EQ(OpInfoMill::GetBindingName(info, 4), u"Depth");
    EXPECT_EQ(info.bytes[c.binding + 1081], 'D');  // binding 4's name sits before binding 3's
    // Names are cut to 255 UTF-16 units, so 400 units read back as 255.
    OpInfoMill::SetBindingName(info, 5, std::u16string(400, u'a'));
    EXPECT_EQ(OpInfoMill::GetBindingName(info, 5).size(), 255u);
  }
}

TEST(OpInfo, LatheOffset437IsACycleOrAFlowByKind) {
  trOpInfo drill = Patterned(1, 3);
  drill.set(OpInfoLathe::kDrillCycle, int32_t(4));
  trOpInfo utility = Patterned(1, 4);
  utility.set(OpInfoLathe::kUtilityFlow, int32_t(2));
  // The length is passed explicitly because the expected bytes contain zeros, which a string
  // comparison would take as the end.
  EXPECT_EQ(std::memcmp(drill.bytes + 437, "\x04\0\0\0", 4), 0);
  EXPECT_EQ(std::memcmp(utility.bytes + 437, "\x02\0\0\0", 4), 0);
  // The same place in a surface record is the feed.
  trOpInfo surface = Patterned(0, 4);
  surface.set(OpInfoSurface::kFeed, 12.0);
  EXPECT_EQ(surface.get(OpInfoSurface::kFeed), 12.0);
}

TEST(OpInfo, NormalizeClearsRotaryWithoutAxisAndDwellOfMilledCycles) {
  struct Case {
    int32_t machine, kind, cycle;
    bool rotary;
    bool rotaryCleared, dwellCleared;
  } cases[] = {
      {0, 0, 13, true, false, true},  {0, 0, 12, false, true, true},
      {0, 0, 15, true, false, true},  {0, 0, 4, true, false, false},
      {0, 2, 13, false, true, false}, {1, 3, 13, false, false, false},
  };
  for (const Case& c : cases) {
    trOpInfo info = Patterned(c.machine, c.kind);
    info.set(OpInfoDrill::kCycle, c.cycle);
    // Dwell and rotary start out nonzero so that clearing them can be seen. Dwell is expected to
    // go only for the mill drill kind with cycles 12, 13 and 15; cycle 4 keeps it, as does cycle
    // 13 on another kind or on a lathe.
    info.set(OpInfoDrill::kDwell, 3.0);
    OpInfoMill::SetRotary(info, RotaryPositioning{1, 2.0, 3, 4, 5.0});
    const trOpInfo before = info;
    NormalizeOpInfo(info, 1, c.rotary);
    if (c.machine == 0) {
      EXPECT_EQ(OpInfoMill::GetRotary(info) == RotaryPositioning{}, c.rotaryCleared);
    }
    EXPECT_EQ(info.get(OpInfoDrill::kDwell) == 0.0, c.dwellCleared);
    // When nothing should be cleared the whole record must match the copy, which also covers the
    // lathe row that the rotary check above skips.
    if (!c.rotaryCleared && !c.dwellCleared) {
      EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
    }
  }
}

}  // namespace
