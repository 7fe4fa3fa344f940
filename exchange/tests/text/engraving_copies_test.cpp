// Copies of the engraving record between its current and older layouts: which bytes move where,
// and which stay, against byte patterns laid out by hand.
#include "exchange/text/engraving_copies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Every byte of a record of n bytes names its own place (offset by seed), so a byte copied from
// the wrong place shows.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + seed);
  return v;
}

TEST(EngravingCopies, TheTailMovesToByte800AndTheHeadStays) {
  struct Case {
    const char* layout;
    size_t sourceSize;
    size_t sourceTail;
    void (*copy)(uint8_t*, const uint8_t*, bool);
  };
  const Case cases[] = {
      {"current", 874, 800, CopyEngravingRecord},
      {"870", 870, 796, CopyEngravingRecord870},
      {"878", 878, 804, CopyEngravingRecord878},
  };
  for (const Case& c : cases) {
    for (bool tailOnly : {false, true}) {
      const std::vector<uint8_t> source = Pattern(c.sourceSize, 3);
      const std::vector<uint8_t> before = Pattern(874, 101);
      std::vector<uint8_t> dest = before;
      c.copy(dest.data(), source.data(), tailOnly);
      for (size_t i = 0; i < 792; ++i)
        ASSERT_EQ(dest[i], tailOnly ? before[i] : source[i]) << c.layout << " byte " << i;
      for (size_t i = 792; i < 800; ++i)
        ASSERT_EQ(dest[i], before[i]) << c.layout << " byte " << i << " belongs to no copy";
      for (size_t i = 0; i < 74; ++i)
        ASSERT_EQ(dest[800 + i], source[c.sourceTail + i]) << c.layout << " tail byte " << i;
    }
  }
}

// The tail's numbers keep their values: the height (first field) and the line order (last).
TEST(EngravingCopies, AnOlderTailKeepsItsFirstAndLastNumbers) {
  std::vector<uint8_t> old(870, 0);
  const double height = 12.5;
  std::memcpy(old.data() + 796, &height, 8);  // little-endian on the machines this runs on
  old[796 + 70] = 0x01;                       // line order 1, low byte first
  std::vector<uint8_t> dest(874, 0xEE);
  CopyEngravingRecord870(dest.data(), old.data(), false);
  double back = 0;
  std::memcpy(&back, dest.data() + 800, 8);
  EXPECT_EQ(back, 12.5);
  EXPECT_EQ(dest[870], 0x01);
  EXPECT_EQ(dest[871], 0x00);
  EXPECT_EQ(dest[873], 0x00);
  EXPECT_EQ(dest[791], 0x00);  // the last head byte, copied
  EXPECT_EQ(dest[796], 0xEE);  // the gap before the tail, left
}

}  // namespace
