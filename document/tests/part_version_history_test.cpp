/*
 * Checks how a part's version history, a 'pVER' resource of 32-bit entries, grows and is read
 * back. Tests open resource files in a temporary directory, record versions through
 * RecordPartVersion or AppendPartVersionRes, and compare the list decoded by History. The current
 * resource file is shared state: Open changes it and PutRaw adds to it, while RecordPartVersion
 * and History take a file and leave the current one as it was.
 */
#include "document/part_version_history.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "document/part_file.h"
#include "platform/memory.h"
#include "platform/resources.h"

namespace fs = std::filesystem;

namespace {

const ResType kPVER = FourCC("pVER");

class PartHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(savedCwd_, sizeof savedCwd_), nullptr);
    char tmpl[] = "/tmp/kv_parthist_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    SetResLoad(true);
  }
  // Files are closed while their directory still exists, and the working directory is left before
  // it is deleted. The error_code overload keeps a failed removal from throwing.
  void TearDown() override {
    zmk_close_all_resfiles();
    EXPECT_EQ(chdir(savedCwd_), 0);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  int16_t Open(const char* name) {
    createresfile(name);
    const int16_t ref = openresfile(name);
    EXPECT_GT(ref, 0);
    return ref;
  }

  // Stores raw bytes as 'pVER' 0 of the current file.
  void PutRaw(const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    ASSERT_NE(h, nullptr);
    // An empty vector may return a null data pointer, so the copy is skipped and a zero-length
    // resource is added.
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    addresource(h, kPVER, 0, "");
    ASSERT_EQ(ResError(), noErr);
  }

  void PutHistory(const std::vector<int32_t>& versions) {
    std::vector<uint8_t> bytes;
    for (int32_t v : versions)
      for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    PutRaw(bytes);
  }

  // The whole entries of 'pVER' 0 in the given file, decoded here from the bytes.
  std::vector<int32_t> History(int16_t file) {
    // Get1Resource looks in the current file alone, so the wanted file is made current for the
    // lookup and the earlier one restored.
    const int16_t saved = CurResFile();
    UseResFile(file);
    std::vector<int32_t> out;
    Handle h = Get1Resource(kPVER, 0);
    if (h && *h) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
      // The bound skips an incomplete tail: 6 bytes give one entry, at offset 0. Widening to
      // uint32_t before the shift keeps a top byte of 0x80 or more from overflowing a signed int.
      for (Size i = 0; i + 4 <= GetHandleSize(h); i += 4)
        out.push_back(int32_t(uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 |
                              uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 3]) << 24));
    }
    UseResFile(saved);
    return out;
  }

  std::string dir_;
  char savedCwd_[4096];
};

TEST_F(PartHistoryTest, FirstSaveCreatesTheHistory) {
  const int16_t part = Open("part.rsc");
  EXPECT_FALSE(IsLastPartVersion(447));
  EXPECT_EQ(RecordPartVersion(447, part), noErr);
  EXPECT_EQ(History(part), (std::vector<int32_t>{447}));
  EXPECT_TRUE(IsLastPartVersion(447));
}

TEST_F(PartHistoryTest, UpgradeThenSaveEndsWithBothVersionsOnce) {
  const int16_t part = Open("part.rsc");
  PutHistory({300});
  EXPECT_EQ(RecordPartVersion(412, part), noErr);   // the upgrade records the file's version
  EXPECT_EQ(RecordPartVersion(447, part), noErr);   // the save records the program's
  EXPECT_EQ(RecordPartVersion(447, part), noErr);   // saving again adds nothing
  EXPECT_EQ(History(part), (std::vector<int32_t>{300, 412, 447}));
  // Saved as 400, then a normal save.
  EXPECT_EQ(RecordPartVersion(400, part), noErr);
  EXPECT_EQ(RecordPartVersion(400, part), noErr);
  // A repeat is judged against the last entry, not the whole list: 400 is last by now, so 447 is
  // appended a second time.
  EXPECT_EQ(RecordPartVersion(447, part), noErr);
  EXPECT_EQ(History(part), (std::vector<int32_t>{300, 412, 447, 400, 447}));
}

TEST_F(PartHistoryTest, PartialAndEmptyResources) {
  const int16_t part = Open("part.rsc");
  PutRaw({0x90, 0x01, 0, 0, 0xEE, 0xEE});  // 400 and two stray bytes
  EXPECT_TRUE(IsLastPartVersion(400));
  EXPECT_EQ(AppendPartVersionRes(447), noErr);
  Handle h = Get1Resource(kPVER, 0);
  // The stray pair is dropped before the append: 4 kept bytes plus 4 new ones make 8. Keeping it
  // would give 10 and put 447 out of step with the 4-byte entries.
  EXPECT_EQ(GetHandleSize(h), 8);
  EXPECT_EQ(History(part), (std::vector<int32_t>{400, 447}));

  const int16_t other = Open("other.rsc");
  PutRaw({});
  // A zero-length resource has no last entry, so even version 0 must not match.
  EXPECT_FALSE(IsLastPartVersion(0));
  EXPECT_EQ(RecordPartVersion(447, other), noErr);
  EXPECT_EQ(History(other), (std::vector<int32_t>{447}));
}

TEST_F(PartHistoryTest, RecordsInTheGivenFileAndRestoresTheCurrentOne) {
  const int16_t part = Open("part.rsc");
  const int16_t other = Open("other.rsc");
  ASSERT_EQ(CurResFile(), other);
  EXPECT_EQ(RecordPartVersion(447, part), noErr);
  EXPECT_EQ(CurResFile(), other);
  EXPECT_EQ(History(part), (std::vector<int32_t>{447}));
  EXPECT_TRUE(History(other).empty());
  // Neither number belongs to an open file. The call has to fail without falling back to the
  // current file, so other.rsc stays empty.
  EXPECT_EQ(RecordPartVersion(447, 999), resFNotFound);
  EXPECT_EQ(RecordPartVersion(447, -1), resFNotFound);
  EXPECT_EQ(CurResFile(), other);
  EXPECT_TRUE(History(other).empty());
}

// The history travels in the resource part; the blocks and trailer appended after it are
// ignored when the part file is opened as a resource file.
TEST_F(PartHistoryTest, HistorySurvivesInAPartFile) {
  const int16_t work = Open("__TEMP__.RSC");
  ASSERT_EQ(RecordPartVersion(412, work), noErr);
  ASSERT_EQ(RecordPartVersion(447, work), noErr);
  // Closing writes the resources to disk, so it has to come before the file's bytes are read.
  CloseResFile(work);
  ASSERT_EQ(ResError(), noErr);
  std::ifstream in("__TEMP__.RSC", std::ios::binary);
  const std::vector<uint8_t> res((std::istreambuf_iterator<char>(in)), {});
  PartFileContent c;
  c.comment = u"history";
  c.preview = {1, 2, 3};
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(BuildPartFile(res.data(), res.size(), c, kPartVersion, file, &error)) << error;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is opened again.
  std::ofstream("part.ekvx", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  PartFileLayout layout;
  ASSERT_TRUE(ParsePartFile(file.data(), file.size(), layout, &error)) << error;
  EXPECT_EQ(layout.resourceEnd, res.size());
  const int16_t part = openresfile("part.ekvx", fsRdPerm);
  ASSERT_GT(part, 0);
  EXPECT_EQ(History(part), (std::vector<int32_t>{412, 447}));
}

}  // namespace
