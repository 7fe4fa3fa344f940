// The sweep options' history record, byte for byte against the layout written out by hand.
#include "solids/operations/sweep_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

TEST(SweepOptionsRecordTest, FieldsLieLittleEndianAtTheirOffsetsAndReadBackWhole) {
  SweepOptions o;
  o.frameKind = 1;
  o.railsMode = 3;
  o.sectionBlend = 1;
  // A negative value checks the sign bytes: -2 as a 32-bit two's complement integer is FE FF FF FF
  // with the low byte first.
  o.blendKind = -2;
  o.tolerance = 0.25;  // 0x3FD0000000000000
  o.easePower = -1.5;  // 0xBFF8000000000000
  o.mitreCorners = 1;
  const SweepOptionsRecord r = SweepOptionsToRecord(o);
  // Four 4-byte integers at 0, 4, 8 and 12, doubles at 16 and 24, and one byte at 32 make 33 bytes
  // with no padding.
  const uint8_t want[33] = {1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF,
                            0, 0, 0, 0, 0, 0, 0xD0, 0x3F, 0, 0, 0, 0, 0, 0, 0xF8, 0xBF, 1};
  for (size_t i = 0; i < 33; ++i) EXPECT_EQ(r[i], want[i]) << "byte " << i;
  SweepOptions back;
  ASSERT_TRUE(SweepOptionsFromRecord(r, back));
  EXPECT_EQ(back.frameKind, 1);
  EXPECT_EQ(back.railsMode, 3);
  EXPECT_EQ(back.sectionBlend, 1);
  EXPECT_EQ(back.blendKind, -2);
  // Exact comparison holds because 0.25 and -1.5 have exact binary forms.
  EXPECT_EQ(back.tolerance, 0.25);
  EXPECT_EQ(back.easePower, -1.5);
  EXPECT_EQ(back.mitreCorners, 1);
}

TEST(SweepOptionsRecordTest, ADamagedRecordIsRefusedAndLeavesTheOptions) {
  struct Case {
    const char* what;
    size_t at;
    double value;  // a double written at `at`, or an int32 when at < 16
  };
  for (const Case& c : {Case{"frame kind 3", 0, 3}, Case{"frame kind -1", 0, -1},
                        Case{"tolerance NaN", 16, std::numeric_limits<double>::quiet_NaN()},
                        Case{"ease power infinite", 24, HUGE_VAL}}) {
    SCOPED_TRACE(c.what);
    SweepOptions o;
    // Only one field of this record is overwritten below, so each case tests a single damaged
    // value.
    SweepOptionsRecord r = SweepOptionsToRecord(o);
    if (c.at < 16) {
      const int32_t v = int32_t(c.value);
      // The unsigned cast makes the shifts take plain bits: -1 becomes four FF bytes.
      for (int i = 0; i < 4; ++i) r[c.at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
    } else {
      uint64_t u;
      // Copying the bits keeps the NaN and infinity patterns, which a numeric conversion to an
      // integer could not.
      std::memcpy(&u, &c.value, 8);
      for (int i = 0; i < 8; ++i) r[c.at + size_t(i)] = uint8_t(u >> (8 * i));
    }
    SweepOptions kept;
    // Marks set before the read: a reader filling the options field by field could overwrite them
    // before reaching a bad value at byte 24.
    kept.frameKind = 0;
    kept.tolerance = 0.5;
    EXPECT_FALSE(SweepOptionsFromRecord(r, kept));
    EXPECT_EQ(kept.frameKind, 0);
    EXPECT_EQ(kept.tolerance, 0.5);
  }
}

}  // namespace
