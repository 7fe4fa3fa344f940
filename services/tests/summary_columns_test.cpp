// Column records of the summary lists read from a resource, including one cut short.
#include "services/summary_columns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/resources.h"

namespace fs = std::filesystem;

namespace {

// Builds one record by hand: number at byte 0, two 50-byte titles at 2 and 52, five 16-bit values
// from 102 and the shown byte at 112. Titles must not exceed 50 bytes, as the copies are
// unchecked. Shorter ones end in the zeros the record starts with.
std::vector<uint8_t> Record(int16_t number, const std::string& inch, const std::string& metric,
                            const int16_t values[5], uint8_t shown) {
  std::vector<uint8_t> r(kSummaryColumnRecordSize, 0);
  r[0] = uint8_t(number);
  // Low byte first: -7 is 0xFFF9 and is stored as F9 FF.
  r[1] = uint8_t(uint16_t(number) >> 8);
  std::memcpy(&r[2], inch.data(), inch.size());
  std::memcpy(&r[52], metric.data(), metric.size());
  for (int i = 0; i < 5; ++i) {
    r[102 + 2 * i] = uint8_t(values[i]);
    r[103 + 2 * i] = uint8_t(uint16_t(values[i]) >> 8);
  }
  r[112] = shown;
  return r;
}

class SummaryColumnsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::path(::testing::TempDir()) / "kvsumXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    const std::string path = dir_ + "/columns.rsc";
    createresfile(path.c_str());
    file_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(file_, 0);
  }
  void TearDown() override {
    // Still -1 when SetUp stopped before the open; TearDown runs even then.
    if (file_ > 0) CloseResFile(file_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Adds the bytes as one resource to the file SetUp opened; they must not be empty.
  void Add(int16_t id, const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    addresource(h, FourCC("SUMF"), id, "");
    ASSERT_EQ(ResError(), noErr);
  }
  std::string dir_;
  int16_t file_ = -1;
};

TEST_F(SummaryColumnsTest, ReadsEachFieldOfARecord) {
  // Each value differs from the others in its record, so a field read from the wrong offset shows
  // up.
  const int16_t a[5] = {90, 12, 3, 10, -2};
  const int16_t b[5] = {300, 6, 4, 7, 2};
  std::vector<uint8_t> bytes = Record(0, "Depth (in)", "Depth (mm)", a, 1);
  const std::vector<uint8_t> second = Record(-7, std::string(50, 'T'), "", b, 0);
  bytes.insert(bytes.end(), second.begin(), second.end());
  Add(40, bytes);
  SummaryColumn c;
  ASSERT_TRUE(GetSummaryColumn(40, 0, &c));
  EXPECT_EQ(c.inchTitle, "Depth (in)");
  EXPECT_EQ(c.metricTitle, "Depth (mm)");
  EXPECT_EQ(c.pixelWidth, 90);
  // True picks the second and third values, false the fourth and fifth.
  EXPECT_EQ(c.width(true), 12);
  EXPECT_EQ(c.precision(true), 3);
  EXPECT_EQ(c.width(false), 10);
  EXPECT_EQ(c.precision(false), -2);
  EXPECT_EQ(c.shown, 1);
  ASSERT_TRUE(GetSummaryColumn(40, 1, &c));
  EXPECT_EQ(c.number, -7);
  EXPECT_EQ(c.inchTitle, std::string(50, 'T'));  // a full title without its zero stops at 50
  EXPECT_EQ(c.metricTitle, "");
  EXPECT_EQ(c.pixelWidth, 300);
  EXPECT_EQ(c.shown, 0);
}

TEST_F(SummaryColumnsTest, NoRecordPastTheResourceOrForAMissingOne) {
  const int16_t a[5] = {90, 12, 3, 10, 2};
  std::vector<uint8_t> bytes = Record(0, "Kind", "Kind", a, 1);
  // The 60 extra bytes cover the number, the first title and 8 bytes of the second, so a reader
  // that checked only the start of the record would accept it.
  bytes.resize(bytes.size() + 60, 0xEE);  // a second record cut short
  Add(41, bytes);
  SummaryColumn c;
  EXPECT_TRUE(GetSummaryColumn(41, 0, &c));
  EXPECT_FALSE(GetSummaryColumn(41, 1, &c));
  // c still held record 0, with width 90, so a failed read must reset it.
  EXPECT_EQ(c.pixelWidth, 0);
  EXPECT_EQ(c.inchTitle, "");
  // A negative index and an id that was not added fail in the same way.
  EXPECT_FALSE(GetSummaryColumn(41, -1, &c));
  EXPECT_FALSE(GetSummaryColumn(42, 0, &c));
}

}  // namespace
