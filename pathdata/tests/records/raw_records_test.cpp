/*
 * Checks that raw records pass between a file and memory blocks byte for byte, with no translation
 * of line ends or other special bytes. Open writes a file, opens file_.stream on it and registers
 * the handlers; Add then describes a record by its position and length; GetRecordData creates or
 * loads the block, and RawRecordSave writes it back. Results are judged by reading the file again
 * through a separate stream. Placing records and settling their stored lengths belongs to the save
 * pass, which the tests imitate by hand.
 */
#include "pathdata/records/raw_records.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/memory.h"
#include "services/record_file.h"

namespace {

// The bytes of a record with a NUL, CR, LF and the byte 29 that text records translate.
const std::string kRaw("ab\0c\r\n\x1d" "z\n", 9);

class RawRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "kvrawXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = dir_ / "records.bin";
  }
  void TearDown() override {
    // The fixture disposes of the blocks held by file_, so a test must not dispose of them itself.
    for (auto& e : file_.entries)
      if (e.data) DisposeHandle(e.data);
    std::filesystem::remove_all(dir_);
  }

  void Write(const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // Open opens it.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    // Reads through its own stream and so sees only what file_.stream has already flushed.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Open(const std::string& bytes) {
    Write(bytes);
    // Opening for both input and output neither creates nor truncates a file, which is why Write
    // has to come first.
    file_.stream.open(path_, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file_.stream.is_open());
    RegisterRawRecordHandlers(&file_);
  }
  int16_t Add(int32_t position, int32_t length) {
    RecordEntry e;
    e.type = kRawRecordType;
    e.position = position;
    e.length = length;
    file_.entries.push_back(e);
    return int16_t(file_.entries.size() - 1);
  }
  // Takes the length explicitly, since a C string would stop at the NUL inside the data.
  static std::string Bytes(Handle h, int32_t n) { return std::string(*h, size_t(n)); }

  std::filesystem::path dir_, path_;
  RecordFile file_;
};

}  // namespace

TEST_F(RawRecords, RecordNeverWrittenGetsEmptyChangedBlock) {
  Open("header");
  const int16_t r = Add(0, 0);
  Handle h = GetRecordData(&file_, r);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 0);
  EXPECT_EQ(file_.entries[r].size, 0);
  EXPECT_EQ(file_.entries[r].dirty, 1);
  EXPECT_EQ(file_.modified, 1);
  // A second request must return the block already made, not a new one.
  EXPECT_EQ(GetRecordData(&file_, r), h);  // touched once only
}

TEST_F(RawRecords, LoadReadsStoredBytesAndSavingUnchangedRewritesThem) {
  const std::string before = "HEADER-";
  const std::string after = "-TAIL";
  Open(before + kRaw + after);
  const int16_t r = Add(int32_t(before.size()), int32_t(kRaw.size()));
  Handle h = GetRecordData(&file_, r);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), int32_t(kRaw.size()));
  EXPECT_EQ(Bytes(h, 9), kRaw);
  EXPECT_EQ(file_.entries[r].size, 9);
  EXPECT_EQ(file_.entries[r].dirty, 0);
  EXPECT_EQ(file_.modified, 0);

  ASSERT_TRUE(RawRecordSave(&file_, r));
  EXPECT_EQ(Read(), before + kRaw + after);
  EXPECT_EQ(file_.entries[r].length, 9);  // lengths are the save pass's
}

TEST_F(RawRecords, SavingWritesCurrentLengthNotStoredLength) {
  Open("0123456789");
  const int16_t r = Add(2, 6);
  Handle h = GetRecordData(&file_, r);
  ASSERT_NE(h, nullptr);
  std::memcpy(*h, "xyz", 3);
  SetRecordSize(&file_, r, 3);
  ASSERT_TRUE(RawRecordSave(&file_, r));
  // The record covers bytes 2 to 7, but only its current 3 are written, over 2 to 4. The old bytes
  // 5 to 7 stay in the file.
  EXPECT_EQ(Read(), "01xyz56789");
}

TEST_F(RawRecords, NewRecordBytesComeBackUnchanged) {
  Open("state line\r\n");
  const int16_t r = Add(0, 0);
  Handle h = GetRecordData(&file_, r);
  ASSERT_NE(h, nullptr);
  SetHandleSize(h, int32_t(kRaw.size()));
  // The block is resized before the copy, and *h is read only afterwards because resizing may move
  // the block.
  std::memcpy(*h, kRaw.data(), kRaw.size());
  SetRecordSize(&file_, r, int32_t(kRaw.size()));
  // The save pass places the record after the others and settles its length.
  file_.entries[r].position = 12;
  file_.entries[r].length = file_.entries[r].size;
  // Position 12 is the length of "state line" plus CR and LF, so the record lands right behind the
  // existing text.
  ASSERT_TRUE(RawRecordSave(&file_, r));
  EXPECT_EQ(Read(), "state line\r\n" + kRaw);

  RecordFile again;
  again.stream.open(path_, std::ios::in | std::ios::out | std::ios::binary);
  RegisterRawRecordHandlers(&again);
  RecordEntry e;
  e.type = kRawRecordType;
  e.position = 12;
  e.length = int32_t(kRaw.size());
  again.entries.push_back(e);
  Handle back = GetRecordData(&again, 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Bytes(back, 9), kRaw);
  // This block belongs to again, which TearDown does not visit, so it is released here.
  DisposeHandle(back);
}

TEST_F(RawRecords, FailedPositioningOrReadingLeavesNoBlock) {
  Open("0123456789");
  struct Case {
    const char* what;
    int32_t position, length;
  };
  const Case cases[] = {
      {"runs past the end", 6, 8},
      {"starts past the end", 40, 3},
      {"negative offset", -5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int16_t r = Add(c.position, c.length);
    // The file has 10 bytes: 6 + 8 runs to 14, 40 lies beyond the end, and -5 lies before the
    // start.
    EXPECT_FALSE(RawRecordLoad(&file_, r));
    EXPECT_EQ(file_.entries[r].data, nullptr);
    EXPECT_EQ(GetRecordData(&file_, r), nullptr);
  }
  // The stream is usable again after a failed read.
  const int16_t ok = Add(1, 3);
  Handle h = GetRecordData(&file_, ok);
  ASSERT_NE(h, nullptr);
  // This works only if the stream's error state from the failed reads has been cleared.
  EXPECT_EQ(Bytes(h, 3), "123");
  EXPECT_FALSE(RawRecordLoad(&file_, 99));
  EXPECT_FALSE(RawRecordNew(&file_, -1));
}

TEST_F(RawRecords, FailedSaveReportsFalse) {
  Open("0123456789");
  const int16_t r = Add(2, 4);
  ASSERT_NE(GetRecordData(&file_, r), nullptr);
  SetRecordSize(&file_, r, 10);  // longer than the block
  EXPECT_FALSE(RawRecordSave(&file_, r));
  // Restores a size that fits the block, so the failures below come from the stream alone.
  SetRecordSize(&file_, r, 4);
  const int16_t none = Add(0, 0);  // never touched: no block
  EXPECT_FALSE(RawRecordSave(&file_, none));
  // A stream opened for reading only cannot be written.
  file_.stream.close();
  file_.stream.open(path_, std::ios::in | std::ios::binary);
  EXPECT_FALSE(RawRecordSave(&file_, r));
  file_.stream.close();
  EXPECT_FALSE(RawRecordSave(&file_, r));
  // None of the failed saves may have changed a byte.
  EXPECT_EQ(Read(), "0123456789");
}
