/*
 * Checks a file of named byte records through its open, get, put and close calls, comparing both
 * the answers and the exact bytes on disk. Tests build images by hand with the byte helpers,
 * either as the expected result of a save or as input to be read. The fixture gives each test an
 * empty folder and collects log messages in a shared list, so a test can demand silence or a
 * message. A put changes only the open handle; the file changes when close is called with a
 * nonzero save flag, and close also ends the handle.
 */
#include "platform/config_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Shared at namespace level because the sink receives nothing but the text; SetUp empties it so
// that a test sees its own messages only.
std::vector<std::string> gLog;
void Capture(const char* text) { gLog.emplace_back(text); }

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector, the same as an empty file, so tests that
// care about existence ask the file system.
Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}
void WriteBytes(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
// Low byte first whatever the machine's own order: 12 becomes 0C 00 00 00.
void Append32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// Twelve bytes: the four-letter tag, a 16-bit version low byte first, two zero bytes and the
// 32-bit record count. The count is taken on trust from the caller, which lets the damaged images
// claim more records than they hold.
Bytes Header(uint32_t count, uint16_t version = 1) {
  Bytes b = {'K', 'V', 'C', 'F', uint8_t(version), uint8_t(version >> 8), 0, 0};
  Append32(b, count);
  return b;
}
// A length byte, the name without a NUL, a 32-bit size and the value: "TLCINFO" with eight bytes
// takes 1 + 7 + 4 + 8 = 20. The name may have at most 255 characters, since its length is narrowed
// to one byte.
void AppendRecord(Bytes& b, const std::string& name, const Bytes& value) {
  b.push_back(uint8_t(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  Append32(b, uint32_t(value.size()));
  b.insert(b.end(), value.begin(), value.end());
}

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart. Ids are reused, so
    // whatever an earlier run left under this name is removed first.
    dir_ = fs::temp_directory_path() / ("kv_config_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "UIState.dat").string();
    gLog.clear();
    SetConfigFileLogSink(Capture);
  }
  void TearDown() override {
    SetConfigFileLogSink(nullptr);
    // Owner rights are added back first, because a folder without them could not be emptied.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  // The file's entries other than itself: a save leaves no temporary behind.
  int OtherEntries() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename() != "UIState.dat") ++n;
    return n;
  }
  // One whole open, put and close. Close is told to write only if the put succeeded, and the put's
  // failure takes precedence over the close's answer. -2 marks a failed open, so a -1 from here
  // means that the open worked and a later step refused.
  int32_t Put(const char* name, const Bytes& value) {
    ConfigFileRef f = nullptr;
    if (qv_OpenConfigFile(path_.c_str(), &f) != 0) return -2;
    const int32_t put = qv_PutConfigFileRecord(f, name, int32_t(value.size()), value.data());
    const int32_t closed = qv_CloseConfigFile(f, put == 0);
    return put != 0 ? put : closed;
  }
  // The record's bytes, or nothing (found false) when the file holds none of that name.
  Bytes Get(const char* name, bool* found = nullptr) {
    ConfigFileRef f = nullptr;
    EXPECT_EQ(qv_OpenConfigFile(path_.c_str(), &f), 0);
    // Records read through here must fit in 64 bytes. The size comes back in full even when the
    // copy was limited, so for a larger record the resize below would append zeros that were never
    // in the file.
    Bytes out(64, 0xEE);
    int32_t size = int32_t(out.size());
    const int32_t r = qv_GetConfigFileRecord(f, name, &size, out.data());
    qv_CloseConfigFile(f, 0);
    if (found) *found = r == 0;
    if (r != 0) {
      // A missing record must also set the size to 0, so a caller that looks only at the size does
      // not take its own room for data.
      EXPECT_EQ(size, 0);
      return {};
    }
    out.resize(size_t(size));
    return out;
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(ConfigFileTest, RecordsAreKeptByNameInTheFileLayout) {
  EXPECT_EQ(Put("TLCINFO", {1, 0, 0, 0, 5, 0, 0, 0}), 0);
  EXPECT_EQ(Put("Open Part", {40, 0, 0, 0, 70, 0, 0, 0}), 0);
  // Replacing a record keeps its place and the count.
  EXPECT_EQ(Put("TLCINFO", {1, 0, 0, 0, 9, 0, 0, 0}), 0);
  EXPECT_EQ(OtherEntries(), 0);

  // Three puts but a count of 2, because the second "TLCINFO" replaced the first in place.
  Bytes expected = Header(2);
  AppendRecord(expected, "TLCINFO", {1, 0, 0, 0, 9, 0, 0, 0});
  AppendRecord(expected, "Open Part", {40, 0, 0, 0, 70, 0, 0, 0});
  EXPECT_EQ(ReadBytes(path_), expected);

  EXPECT_EQ(Get("Open Part"), (Bytes{40, 0, 0, 0, 70, 0, 0, 0}));
  bool found = true;
  // Names are matched with their case, so this spelling finds nothing.
  EXPECT_TRUE(Get("open part", &found).empty());
  EXPECT_FALSE(found);
  EXPECT_TRUE(gLog.empty());
}

TEST_F(ConfigFileTest, SizeInOutCopiesNoMoreThanTheRoomAndAnswersTheRecordSize) {
  ASSERT_EQ(Put("CCSListDlg::coldefs", Bytes(84, 7)), 0);
  ConfigFileRef f = nullptr;
  ASSERT_EQ(qv_OpenConfigFile(path_.c_str(), &f), 0);
  // One byte more than the room announced below: room[15] shows that the copy used all 16 bytes,
  // and room[16] must stay 0 to show that it went no further.
  uint8_t room[17];
  std::memset(room, 0, sizeof room);
  int32_t size = 16;
  EXPECT_EQ(qv_GetConfigFileRecord(f, "CCSListDlg::coldefs", &size, room), 0);
  EXPECT_EQ(size, 84);
  EXPECT_EQ(room[15], 7);
  EXPECT_EQ(room[16], 0);
  // Zero room with a null buffer is a plain size query, so a caller can learn the 84, allocate and
  // ask again.
  size = 0;
  EXPECT_EQ(qv_GetConfigFileRecord(f, "CCSListDlg::coldefs", &size, nullptr), 0);
  EXPECT_EQ(size, 84);
  qv_CloseConfigFile(f, 0);
}

TEST_F(ConfigFileTest, AMissingFileOpensEmptyAndIsMadeOnlyByASaveThatWrote) {
  ConfigFileRef f = nullptr;
  ASSERT_EQ(qv_OpenConfigFile(path_.c_str(), &f), 0);
  int32_t size = 8;
  uint8_t b[8];
  EXPECT_EQ(qv_GetConfigFileRecord(f, "TLCINFO", &size, b), -1);
  // The save flag alone does not create a file: with no put on this handle there is nothing to
  // write, and that counts as success.
  EXPECT_EQ(qv_CloseConfigFile(f, 1), 0);
  EXPECT_FALSE(fs::exists(path_));
  ASSERT_EQ(qv_OpenConfigFile(path_.c_str(), &f), 0);
  ASSERT_EQ(qv_PutConfigFileRecord(f, "a", 1, "x"), 0);
  // The reverse case: a record was put, but without the save flag it is dropped with the handle.
  EXPECT_EQ(qv_CloseConfigFile(f, 0), 0);
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_TRUE(gLog.empty());
}

TEST_F(ConfigFileTest, BadArgumentsAreRefused) {
  // Starts as a non-null junk value, so the null checks below prove that a refused open clears the
  // caller's handle.
  ConfigFileRef f = reinterpret_cast<ConfigFileRef>(1);
  EXPECT_EQ(qv_OpenConfigFile("", &f), -1);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(qv_OpenConfigFile(nullptr, &f), -1);
  EXPECT_EQ(qv_OpenConfigFile(dir_.c_str(), &f), -1);  // a folder
  EXPECT_EQ(f, nullptr);

  ASSERT_EQ(qv_OpenConfigFile(path_.c_str(), &f), 0);
  // The layout keeps a name's length in one byte, so 255 characters is the longest name that fits
  // and 256 is the first to be refused.
  const std::string longName(256, 'n');
  const std::string longest(255, 'n');
  EXPECT_EQ(qv_PutConfigFileRecord(f, "", 1, "x"), -1);
  EXPECT_EQ(qv_PutConfigFileRecord(f, longName.c_str(), 1, "x"), -1);
  EXPECT_EQ(qv_PutConfigFileRecord(f, "a", -1, "x"), -1);
  EXPECT_EQ(qv_PutConfigFileRecord(f, "a", 4, nullptr), -1);
  // The refusal has to come from the size alone, before the data is touched, as the literal behind
  // the pointer is only two bytes long.
  EXPECT_EQ(qv_PutConfigFileRecord(f, "a", kConfigRecordMax + 1, "x"), -1);
  // Null data is accepted when the size is 0, unlike the size of 4 above; the record then exists
  // with no bytes.
  EXPECT_EQ(qv_PutConfigFileRecord(f, longest.c_str(), 0, nullptr), 0);
  EXPECT_EQ(qv_CloseConfigFile(f, 1), 0);
  // Get returns an empty vector both for an empty record and for a missing one, so only this flag
  // tells them apart.
  bool found = false;
  EXPECT_TRUE(Get(longest.c_str(), &found).empty());
  EXPECT_TRUE(found);
  EXPECT_EQ(qv_CloseConfigFile(nullptr, 1), -1);
}

struct DamagedCase {
  const char* what;
  Bytes bytes;
};

// Like the two helpers below, it takes the image by value and returns the changed copy, so `good`
// stays intact as the base of several cases.
Bytes WithRecord(Bytes b, const std::string& name, const Bytes& value) {
  AppendRecord(b, name, value);
  return b;
}
// The drop must not exceed the image's size, or the unsigned subtraction wraps to a huge length.
Bytes Cut(Bytes b, size_t drop) {
  b.resize(b.size() - drop);
  return b;
}
Bytes Plus(Bytes b, const Bytes& more) {
  b.insert(b.end(), more.begin(), more.end());
  return b;
}

TEST_F(ConfigFileTest, ADamagedFileReadsAsEmptyIsLoggedAndIsNeverOverwritten) {
  const Bytes good = WithRecord(Header(1), "TLCINFO", {1, 0, 0, 0});
  // Cutting one byte from `good` leaves three bytes behind a size of 4. The nameless record is
  // complete byte for byte and fails only for its zero name length. The size far past the end is
  // 0x7FFFFFFF with one byte following; its value starts at offset 18, so adding the two in signed
  // 32-bit arithmetic would overflow instead of exceeding the file's end.
  const DamagedCase cases[] = {
      {"shorter than the header", {'K', 'V', 'C', 'F', 1, 0}},
      {"not ours", {'c', 'o', 'l', 'u', 'm', 'n', 's'}},
      {"another format version", WithRecord(Header(1, 2), "TLCINFO", {1, 0, 0, 0})},
      {"count above the records", WithRecord(Header(2), "TLCINFO", {1, 0, 0, 0})},
      {"record bytes cut short", Cut(good, 1)},
      {"record size cut short", Cut(WithRecord(Header(1), "TLCINFO", {}), 2)},
      {"name cut short", Plus(Header(1), {9, 'T', 'L'})},
      {"bytes after the last record", Plus(good, {0})},
      {"a record without a name", Plus(Header(1), {0, 0, 0, 0, 0})},
      {"a size far past the end", Plus(Header(1), {1, 'a', 0xFF, 0xFF, 0xFF, 0x7F, 1})},
      {"earlier layout cut short", {'K', 'V', 'U', 'I', 'S', 'T', 'A', 'T', 'E', '1', '\n', 4, 'O', 'p', 'e', 'n', 1, 2}},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path_, c.bytes);
    gLog.clear();
    bool found = true;
    EXPECT_TRUE(Get("TLCINFO", &found).empty());
    EXPECT_FALSE(found);
    // Counted before the Put below, which opens the same damaged file again.
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_NE(gLog[0].find(path_), std::string::npos) << gLog[0];
    // -1 and not -2: the damaged file still opens, and it is the put or the save that is refused.
    EXPECT_EQ(Put("TLCINFO", {1, 0, 0, 0}), -1);
    EXPECT_EQ(ReadBytes(path_), c.bytes);
    EXPECT_EQ(OtherEntries(), 0);
    // Read by number, the damaged file holds no record either, and nothing is written.
    ConfigFileRef f = nullptr;
    ASSERT_EQ(qv_OpenConfigFile(path_.c_str(), &f), 0);
    char key[16] = "untouched";
    uint8_t value[8] = {0xEE};
    int32_t size = int32_t(sizeof key);
    EXPECT_EQ(qv_GetConfigFileRecordKey(f, 0, &size, key), -1);
    EXPECT_EQ(size, 0);
    EXPECT_STREQ(key, "untouched");
    size = int32_t(sizeof value);
    EXPECT_EQ(qv_GetConfigFileRecordNum(f, 0, &size, value), -1);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(value[0], 0xEE);
    // Close succeeds even with the save flag, since no put was made on this handle, and the
    // damaged bytes stay as they are.
    EXPECT_EQ(qv_CloseConfigFile(f, 1), 0);
    EXPECT_EQ(ReadBytes(path_), c.bytes);
  }
}

// What a walk over the file by number reads: each record's name and bytes, in order.
std::vector<std::pair<std::string, Bytes>> WalkByNumber(ConfigFileRef f) {
  std::vector<std::pair<std::string, Bytes>> got;
  // There is no call for the number of records here, so the walk goes up from 0 until a number is
  // refused.
  for (int32_t i = 0;; ++i) {
    char key[256];
    int32_t keySize = int32_t(sizeof key);
    const int32_t k = qv_GetConfigFileRecordKey(f, i, &keySize, key);
    // Values in a walked file must fit in 32 bytes, for the same reason as the room in Get.
    Bytes value(32, 0xEE);
    int32_t size = int32_t(value.size());
    const int32_t v = qv_GetConfigFileRecordNum(f, i, &size, value.data());
    // The name and the value of a number must be found or refused together, otherwise a walk could
    // pair a name with no data.
    EXPECT_EQ(k, v) << "record " << i;
    if (k != 0) {
      EXPECT_EQ(keySize, 0);
      EXPECT_EQ(size, 0);
      break;
    }
    // On return the size is the name's length without the NUL, although the room passed in has to
    // include it.
    EXPECT_EQ(keySize, int32_t(std::strlen(key)));
    value.resize(size_t(size));
    got.emplace_back(key, value);
  }
  return got;
}

TEST_F(ConfigFileTest, RecordsAreReadBackByNumberInTheFileOrder) {
  Bytes file = Header(3);
  AppendRecord(file, "Open Part", {40, 0, 0, 0, 70, 0, 0, 0});
  AppendRecord(file, "CCSListDlg::coldefs", {2, 0, 0, 0, 9});
  // A record with no bytes still takes a number, so a walk must not stop at it.
  AppendRecord(file, "empty", {});
  WriteBytes(path_, file);
  using Walk = std::vector<std::pair<std::string, Bytes>>;
  ConfigFileRef f = nullptr;
  ASSERT_EQ(qv_OpenConfigFile(path_.c_str(), &f), 0);
  EXPECT_EQ(WalkByNumber(f), (Walk{{"Open Part", {40, 0, 0, 0, 70, 0, 0, 0}},
                                   {"CCSListDlg::coldefs", {2, 0, 0, 0, 9}},
                                   {"empty", {}}}));
  // A replaced record keeps its number, a new one is numbered last, before any save.
  ASSERT_EQ(qv_PutConfigFileRecord(f, "Open Part", 2, "ab"), 0);
  ASSERT_EQ(qv_PutConfigFileRecord(f, "new", 1, "z"), 0);
  EXPECT_EQ(WalkByNumber(f), (Walk{{"Open Part", {'a', 'b'}},
                                   {"CCSListDlg::coldefs", {2, 0, 0, 0, 9}},
                                   {"empty", {}},
                                   {"new", {'z'}}}));
  // Closed without writing back: the file is as it was, and so is what a new open reads.
  EXPECT_EQ(qv_CloseConfigFile(f, 0), 0);
  EXPECT_EQ(ReadBytes(path_), file);
  EXPECT_EQ(OtherEntries(), 0);
  ASSERT_EQ(qv_OpenConfigFile(path_.c_str(), &f), 0);
  EXPECT_EQ(WalkByNumber(f).size(), 3u);

  // The bytes by number obey the room as by name: at most the room copied, the size in full.
  uint8_t room[3] = {0, 0, 0xEE};
  int32_t size = 2;
  EXPECT_EQ(qv_GetConfigFileRecordNum(f, 0, &size, room), 0);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(room[0], 40);
  EXPECT_EQ(room[2], 0xEE);
  size = 0;
  EXPECT_EQ(qv_GetConfigFileRecordNum(f, 1, &size, nullptr), 0);
  EXPECT_EQ(size, 5);
  qv_CloseConfigFile(f, 0);
}

TEST_F(ConfigFileTest, ARecordNameThatDoesNotFitIsNeverCut) {
  ASSERT_EQ(Put("TLCINFO", {1}), 0);
  ConfigFileRef f = nullptr;
  ASSERT_EQ(qv_OpenConfigFile(path_.c_str(), &f), 0);
  struct Case {
    int32_t room;
    int32_t result;
    const char* key;
  };
  // Seven characters need eight bytes with the NUL.
  const Case cases[] = {{8, 0, "TLCINFO"}, {64, 0, "TLCINFO"}, {7, -2, ""}, {1, -2, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    char key[64];
    std::memset(key, 'x', sizeof key);
    int32_t size = c.room;
    EXPECT_EQ(qv_GetConfigFileRecordKey(f, 0, &size, key), c.result);
    // The full length is answered even when the name did not fit, so a caller can allocate size +
    // 1 and retry. A refused name leaves an empty string in the buffer, not the first letters,
    // which could pass for another record's name.
    EXPECT_EQ(size, 7);
    EXPECT_STREQ(key, c.key);
  }
  // No room at all: nothing may be written, not even the NUL.
  char one = 'x';
  int32_t size = 0;
  EXPECT_EQ(qv_GetConfigFileRecordKey(f, 0, &size, &one), -2);
  EXPECT_EQ(size, 7);
  EXPECT_EQ(one, 'x');

  char key[16];
  size = int32_t(sizeof key);
  EXPECT_EQ(qv_GetConfigFileRecordKey(f, 0, &size, nullptr), -1);
  EXPECT_EQ(qv_GetConfigFileRecordKey(f, 0, nullptr, key), -1);
  EXPECT_EQ(qv_GetConfigFileRecordNum(f, 0, nullptr, key), -1);
  size = int32_t(sizeof key);
  EXPECT_EQ(qv_GetConfigFileRecordKey(nullptr, 0, &size, key), -1);
  size = int32_t(sizeof key);
  EXPECT_EQ(qv_GetConfigFileRecordNum(nullptr, 0, &size, key), -1);
  // The file holds one record, so -1 and 1 are the nearest numbers on either side of the only
  // valid one, 0.
  for (int32_t index : {-1, 1, 1 << 30}) {
    size = int32_t(sizeof key);
    EXPECT_EQ(qv_GetConfigFileRecordKey(f, index, &size, key), -1) << index;
    EXPECT_EQ(size, 0);
    size = int32_t(sizeof key);
    EXPECT_EQ(qv_GetConfigFileRecordNum(f, index, &size, key), -1) << index;
    EXPECT_EQ(size, 0);
  }
  qv_CloseConfigFile(f, 0);
}

TEST_F(ConfigFileTest, AFileAboveTheSizeLimitIsNotReadAndLeftAlone) {
  {
    std::ofstream out(path_, std::ios::binary);
    out.write("KVCF", 4);
  }
  // Extending the file fills it with zeros up to one byte over the limit, without the test having
  // to write them. The tag is genuine, and the log text checked below shows that the size was the
  // reason for the refusal.
  fs::resize_file(path_, uintmax_t(kConfigFileMax) + 1);
  bool found = true;
  EXPECT_TRUE(Get("TLCINFO", &found).empty());
  EXPECT_FALSE(found);
  ASSERT_EQ(gLog.size(), 1u);
  EXPECT_NE(gLog[0].find("larger than"), std::string::npos) << gLog[0];
  EXPECT_EQ(Put("TLCINFO", {1, 0, 0, 0}), -1);
  EXPECT_EQ(fs::file_size(path_), uintmax_t(kConfigFileMax) + 1);
}

TEST_F(ConfigFileTest, TheEarlierDialogPositionLayoutIsReadAndSavedInOurs) {
  // The earlier layout is an eleven-byte tag ending in a newline, then a length byte, the name and
  // two 32-bit numbers, with neither a record count nor a value size. The two numbers are read as
  // one eight-byte value, and the next save rewrites everything in the present layout, with the
  // old record first.
  Bytes old = {'K', 'V', 'U', 'I', 'S', 'T', 'A', 'T', 'E', '1', '\n'};
  old.push_back(4);
  for (char c : std::string("Save")) old.push_back(uint8_t(c));
  Append32(old, 12);
  Append32(old, 34);
  WriteBytes(path_, old);
  Bytes pos;
  Append32(pos, 12);
  Append32(pos, 34);
  EXPECT_EQ(Get("Save"), pos);
  ASSERT_EQ(Put("Open", pos), 0);
  Bytes expected = Header(2);
  AppendRecord(expected, "Save", pos);
  AppendRecord(expected, "Open", pos);
  EXPECT_EQ(ReadBytes(path_), expected);
}

TEST_F(ConfigFileTest, AFailedSaveLeavesThePreviousFileAndAnswersMinusOne) {
  ASSERT_EQ(Put("Open Part", {1, 2, 3, 4, 5, 6, 7, 8}), 0);
  const Bytes before = ReadBytes(path_);

  // A write that the file size limit stops part way.
  ConfigFileRef f = nullptr;
  ASSERT_EQ(qv_OpenConfigFile(path_.c_str(), &f), 0);
  const Bytes big(4096, 1);
  ASSERT_EQ(qv_PutConfigFileRecord(f, "big", int32_t(big.size()), big.data()), 0);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Writing past the limit raises SIGXFSZ, which by default ends the process; ignored, it lets the
  // write fail with an error that the save can report.
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered, because an unprivileged process could not raise the hard one
  // again. 1024 bytes is less than the 4096-byte record, so the save cannot complete.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The answer is kept and checked only after the limit is restored, so that the test program's
  // own output is not subject to it.
  const int32_t closed = qv_CloseConfigFile(f, 1);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(closed, -1);
  EXPECT_EQ(ReadBytes(path_), before);
  EXPECT_EQ(OtherEntries(), 0);
  ASSERT_FALSE(gLog.empty());
  EXPECT_NE(gLog.back().find("not saved"), std::string::npos);

  // A rename that cannot replace what lies at the path now.
  ASSERT_EQ(qv_OpenConfigFile(path_.c_str(), &f), 0);
  ASSERT_EQ(qv_PutConfigFileRecord(f, "x", 1, "x"), 0);
  fs::remove(path_);
  // A file cannot be renamed over a folder. The folder inside must survive, and the temporary file
  // must be gone as after a successful save.
  fs::create_directories(fs::path(path_) / "inside");
  EXPECT_EQ(qv_CloseConfigFile(f, 1), -1);
  EXPECT_TRUE(fs::is_directory(fs::path(path_) / "inside"));
  EXPECT_EQ(OtherEntries(), 0);
  fs::remove_all(path_);

  // A folder that went away.
  ASSERT_EQ(qv_OpenConfigFile((dir_ / "gone" / "UIState.dat").c_str(), &f), 0);
  ASSERT_EQ(qv_PutConfigFileRecord(f, "x", 1, "x"), 0);
  EXPECT_EQ(qv_CloseConfigFile(f, 1), -1);
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

}  // namespace
