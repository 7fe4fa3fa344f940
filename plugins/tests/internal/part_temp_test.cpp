// A part set aside and brought back, the place a part believes it lives, the save-copy choices,
// the machining preferences record, the named blocks of the part through the cache of the
// transfer-device mode, and the transfer-device flags, in a private home and working folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/prefs/machining_prefs.h"
#include "document/tests/partio/partio_fixture.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/part_data_cache.h"
#include "plugins/internal/qvi.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "services/transfer_device.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Low byte first, so 1000 becomes E8 03 00 00. The cast to unsigned comes before the shift so that
// a negative length such as -3 gives the fixed bytes FD FF FF FF.
void PutLE32(Bytes& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
// One cache file entry as the format lays it out; lengths given apart from the bytes, so that a
// test can write damaged ones.
void Entry(Bytes& b, const std::string& name, int32_t dataLength, const Bytes& data) {
  // The name length is taken from the name itself, so only the data length can be made to disagree
  // with its bytes. Tests that need a bad name length write the bytes by hand.
  PutLE32(b, int32_t(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  PutLE32(b, dataLength);
  b.insert(b.end(), data.begin(), data.end());
}

// Whether another holder can take the file's exclusive lock now.
bool LockableByOthers(const std::string& path) {
  // A flock lock belongs to one opening of a file, so a fresh open conflicts with a lock held
  // elsewhere in this same process. LOCK_NB makes the probe fail instead of wait, and the close
  // gives up a lock it did get. A file that cannot be opened also answers false, so false alone
  // does not prove that a lock is held.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return ok;
}

// The title step registered below is a lambda without captures, so it needs a list it can reach by
// name. The list outlives a test, which is why SetUp empties it.
std::vector<std::string>& Titles() {
  static std::vector<std::string> titles;
  return titles;
}

// The set-aside record, the block cache and the transfer-device state outlive a single test, so
// they are cleared both before and after. TearDown undoes SetUp in reverse order, with the base
// fixture last, since the clean-up may still need the folders it provides.
class PartTemp : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    ResetTransferDeviceState();
    ResetPartDataCache();
    // The result is ignored because -2, meaning there was nothing to delete, is the usual answer
    // here.
    qvi_DeleteTempPart();
    Titles().clear();
  }
  void TearDown() override {
    qvi_DeleteTempPart();
    ResetPartDataCache();
    ResetTransferDeviceState();
    PartFlowTest::TearDown();
  }
  static std::string WorkingFolder() {
    char path[1024] = {};
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
    EXPECT_EQ(qv_GetFolderPath(8, path, sizeof path), 0);
    return path;
  }
  // The set-aside files in the working folder.
  static std::vector<std::string> SetAsideFiles() {
    std::vector<std::string> out;
    // The rfind call with position 0 is a prefix test. A part such as first.ekvx does not begin
    // with kvx and is not counted. Directory order is unspecified, so the callers compare names
    // only after checking that there is exactly one.
    for (const auto& e : fs::directory_iterator(WorkingFolder()))
      if (e.path().filename().string().rfind("kvx", 0) == 0) out.push_back(e.path().string());
    return out;
  }
  static Bytes Block(const std::string& name) {
    Bytes out;
    // The result is dropped, so this helper cannot tell an absent block from an empty one. Tests
    // about absence call GetPartCustomData themselves and check what it returns.
    GetPartCustomData(name, out);
    return out;
  }
};

TEST_F(PartTemp, APartSetAsideComesBackWithItsFileTitleAndContent) {
  ASSERT_TRUE(NewPart("first.ekvx"));
  SetPartCustomData("probe", {1, 2, 3});
  ASSERT_EQ(qv_SavePart(), 0);
  const std::string own = CurrentPartFullPath();
  ASSERT_EQ(own, PartPath("first.ekvx"));
  // Read after the save and before the next change, so that the comparison at the end can show
  // that setting aside and bringing back did not write the part's own file.
  const Bytes onDisk = parttest::ReadBytes(own);
  // A change not saved to the part's own file goes aside with the part.
  SetPartCustomData("probe", {4, 5, 6, 7});
  SetPartChanged(true);

  ASSERT_EQ(qvi_SaveTempPart(), 0);
  // Setting aside does not close the part: it keeps its path, its changed flag and the lock on its
  // own file.
  EXPECT_EQ(CurrentPartFullPath(), own);
  EXPECT_TRUE(IsPartChanged());
  EXPECT_FALSE(LockableByOthers(own));
  const std::vector<std::string> aside = SetAsideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_GT(fs::file_size(aside[0]), 0u);

  // After this close the bytes 4, 5, 6, 7 exist only in the set-aside file; the part's own file
  // still holds 1, 2, 3.
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(NewPart("second.ekvx"));
  // This refusal keeps the record and the file, so the same call can succeed once the second part
  // is closed.
  EXPECT_EQ(qvi_OpenTempPart(), -1);  // a part is open: nothing brought back
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(SetAsideFiles().size(), 1u);

  RegisterPartFlowStep("SetOpenFileTitle", [] {
    Titles().push_back(parttest::CountedText(rPart.fileName));
    return true;
  });
  ASSERT_EQ(qvi_OpenTempPart(), 0);
  ASSERT_TRUE(rPart.open);
  EXPECT_EQ(CurrentPartFullPath(), own);
  EXPECT_EQ(parttest::CountedText(rPart.fileName), "first.ekvx");
  EXPECT_EQ(std::string(GetCurrentPartPath()), own);
  ASSERT_FALSE(Titles().empty());
  // The last title is the one compared, as bringing a part back may set a title more than once.
  EXPECT_EQ(Titles().back(), "first.ekvx");
  EXPECT_EQ(Block("probe"), (Bytes{4, 5, 6, 7}));
  // The flag has to come back set, because the restored content differs from what the part's own
  // file holds.
  EXPECT_TRUE(IsPartChanged());
  // The own file is as it was saved, and the part holds its lock again.
  EXPECT_EQ(parttest::ReadBytes(own), onDisk);
  EXPECT_TRUE(IsPartFileLocked());
  EXPECT_FALSE(LockableByOthers(own));
  EXPECT_TRUE(SetAsideFiles().empty());
  // The record is gone with the file.
  ASSERT_TRUE(ClosePart(true, false));
  // -2 means there is no usable record, while -1 means a part is open. The part is closed first so
  // that the second answer cannot hide the first.
  EXPECT_EQ(qvi_OpenTempPart(), -2);
  EXPECT_EQ(qvi_DeleteTempPart(), -2);
}

TEST_F(PartTemp, DeletedOrFailedSetAsidesCannotBeBroughtBack) {
  EXPECT_EQ(qvi_SaveTempPart(), -1);  // no part
  // No part is open at this point, so the missing record is what gives -2.
  EXPECT_EQ(qvi_OpenTempPart(), -2);
  EXPECT_EQ(qvi_DeleteTempPart(), -2);

  ASSERT_TRUE(NewPart("first.ekvx"));
  ASSERT_EQ(qv_SavePart(), 0);
  ASSERT_EQ(qvi_SaveTempPart(), 0);
  const std::vector<std::string> first = SetAsideFiles();
  ASSERT_EQ(first.size(), 1u);
  // Setting aside again replaces the earlier file.
  ASSERT_EQ(qvi_SaveTempPart(), 0);
  const std::vector<std::string> second = SetAsideFiles();
  ASSERT_EQ(second.size(), 1u);
  // The second set-aside gets a new name, so a count of one shows that the earlier file was
  // removed and not merely overwritten.
  EXPECT_NE(second[0], first[0]);
  EXPECT_EQ(qvi_DeleteTempPart(), 0);
  EXPECT_TRUE(SetAsideFiles().empty());
  EXPECT_EQ(qvi_DeleteTempPart(), -2);
  // Closing first rules out the refusal for an open part, so -2 below can only come from the
  // deleted record.
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(qvi_OpenTempPart(), -2);

  // A save that cannot be written leaves a record that says so, and no file.
  ASSERT_TRUE(Open("first.ekvx"));
  const std::string own = CurrentPartFullPath();
  PartIoHooks io = GetPartIoHooks();
  // Only paths containing /kvx fail, with -34. The slash matters: first.ekvx ends in the letters
  // kvx too, but there they follow an e, so writes to the part's own file still go through.
  io.writeFault = [](const char* path) -> OSErr {
    return std::string(path).find("/kvx") != std::string::npos ? OSErr(-34) : OSErr(noErr);
  };
  SetPartIoHooks(io);
  // The failure has to leave the open part as it was, under its own name and with its lock, and
  // leave no half-written file in the working folder.
  EXPECT_EQ(qvi_SaveTempPart(), -2);
  EXPECT_EQ(CurrentPartFullPath(), own);
  EXPECT_TRUE(IsPartFileLocked());
  EXPECT_TRUE(SetAsideFiles().empty());
  // The record of a failed save counts as nothing to delete, so the answer is the same -2 as with
  // no record.
  EXPECT_EQ(qvi_DeleteTempPart(), -2);
  // It may be tried again.
  io.writeFault = nullptr;
  SetPartIoHooks(io);
  ASSERT_EQ(qvi_SaveTempPart(), 0);
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(qvi_OpenTempPart(), 0);
  EXPECT_EQ(CurrentPartFullPath(), own);
}

TEST_F(PartTemp, SetFileLocMovesThePartsNameAndLockOrChangesNothing) {
  EXPECT_EQ(qvi_SetFileLoc((dir_ + "parts/x.ekvx").c_str()), -1);  // no part
  ASSERT_TRUE(NewPart("first.ekvx"));
  ASSERT_EQ(qv_SavePart(), 0);
  const std::string own = CurrentPartFullPath();
  struct Case {
    std::string path;
    bool null;
    int32_t rc;
  };
  // In order: a null pointer, a name without a folder, a folder without a name, a folder that does
  // not exist, and a name of 256 characters, one more than a one-byte length can count. Only the
  // null pointer gives -1.
  const Case refused[] = {{"", true, -1},
                          {"first.ekvx", false, -2},
                          {dir_ + "parts/", false, -2},
                          {dir_ + "absent/x.ekvx", false, -2},
                          {dir_ + "parts/" + std::string(256, 'n'), false, -2}};
  for (const Case& c : refused) {
    // The separate null flag is needed because a std::string cannot hold a null pointer; its empty
    // path serves only the failure message.
    EXPECT_EQ(qvi_SetFileLoc(c.null ? nullptr : c.path.c_str()), c.rc) << c.path;
    EXPECT_EQ(CurrentPartFullPath(), own) << c.path;
    EXPECT_FALSE(LockableByOthers(own)) << c.path;
  }
  // A refused path must not bring its folder into being on the way.
  EXPECT_FALSE(fs::exists(dir_ + "absent"));

  fs::create_directories(dir_ + "moved");
  const std::string target = dir_ + "moved/new.ekvx";
  // One successful call has to move several things together: the part's path, the last folder, the
  // process's current directory, the name in the part's file slot, and the lock. The checks below
  // take them one at a time.
  ASSERT_EQ(qvi_SetFileLoc(target.c_str()), 0);
  EXPECT_EQ(CurrentPartFullPath(), target);
  EXPECT_EQ(std::string(GetCurrentPartPath()), target);
  EXPECT_EQ(parttest::CountedText(rPart.fileName), "new.ekvx");
  EXPECT_EQ(std::string(GetLastFolderPath()), dir_ + "moved/");
  // current_path gives no closing slash, so one is added before the comparison.
  EXPECT_EQ(fs::current_path().string() + "/", dir_ + "moved/");
  EXPECT_EQ(parttest::CountedText(GetFileLocName(kPartFileSlot)), "new.ekvx");
  // The lock holds an empty file at the new place and has left the old one.
  ASSERT_TRUE(fs::exists(target));
  // Size 0 shows that only the name and the lock moved. The saved content is still in the old
  // file.
  EXPECT_EQ(fs::file_size(target), 0u);
  EXPECT_FALSE(LockableByOthers(target));
  // The probe has to open the old file to answer true, so this shows both that the file is still
  // there and that its lock was released.
  EXPECT_TRUE(LockableByOthers(own));
}

TEST_F(PartTemp, SaveCopyChoicesComeWholeFromTheLanguageFileOrNotAtAll) {
  const int16_t lang = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
  ASSERT_GT(lang, 0);
  // Both file references are program-wide, so the old values are kept for putting back at the end.
  const int16_t savedLang = refnums.lumStrRefNum;
  const int16_t savedBranches = gTextFileRefs.branches;
  refnums.lumStrRefNum = lang;
  gTextFileRefs.branches = -1;
  std::string expected;
  // The order of the labels is part of what is checked. Each gives a label and a pattern closed by
  // bars, so the first one adds "Part Files (.ekvx)|.ekvx|".
  for (const char* label :
       {"Part Files", "Part Files, solids saved whole", "Part Files for part version 400",
        "Part Files for part version 399", "Part Files for part version 395",
        "Part Files for part version 394", "Part Files for part version 387",
        "Part Files for part version 370", "Part Files for part version 369",
        "Part Files for part version 346", "Part Files for part version 323",
        "Part Files for part version 315", "Part Files for part version 298",
        "Part Files for part version 264", "Part Files for part version 247"})
    expected += std::string(label) + " (.ekvx)|.ekvx|";
  // The extra one is the terminating zero, which makes this the smallest length that is accepted;
  // one less is refused.
  const auto room = int32_t(expected.size() + 1);
  const struct {
    int32_t length;
    int32_t rc;
  } cases[] = {{room + 10, 0}, {room, 0}, {room - 1, -2}, {1, -2}, {0, -2}, {-4, -2}};
  for (const auto& c : cases) {
    // The buffer keeps its full size whatever length is claimed, so a write past a short, zero or
    // negative length lands in owned memory and shows up as a changed '#'.
    std::vector<char> buffer(size_t(room + 10), '#');
    EXPECT_EQ(qvi_GetSaveCopyOpts(buffer.data(), c.length), c.rc) << c.length;
    if (c.rc == 0) {
      EXPECT_EQ(std::string(buffer.data()), expected) << c.length;
    } else {
      // The whole buffer is compared, so a list cut short to fit would fail as well as a stray
      // byte.
      EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(buffer.size(), '#')) << c.length;
    }
  }
  EXPECT_EQ(qvi_GetSaveCopyOpts(nullptr, room), -1);
  // The references are put back before the language file is closed, so that they do not name a
  // closed file.
  refnums.lumStrRefNum = savedLang;
  gTextFileRefs.branches = savedBranches;
  CloseResFile(lang);
}

TEST_F(PartTemp, ThePartPreferencesRecordGoesThroughTheUserDefaults) {
  InstallMachiningPrefLoaders();
  ASSERT_TRUE(NewPart("first.ekvx"));
  const bool inch = rPart.info.units != 0;
  // The units of the new part decide which resource type the record is stored under, so the test
  // follows them instead of assuming one.
  const ResType type = FourCC(inch ? "EngV" : "MetV");
  uint8_t record[28];
  // The record is 28 bytes: a double of 8 and five integers of 4. The 0xEE filling makes a field
  // that was not written differ from the expected zeros.
  std::memset(record, 0xEE, sizeof record);
  ASSERT_EQ(qvi_GetPartPref(record), 0);
  double tolerance;
  // The fields are copied out because a byte array is not sure to be aligned for a double.
  std::memcpy(&tolerance, record, 8);
  EXPECT_DOUBLE_EQ(tolerance, inch ? 0.001 : 0.01);
  const int32_t defaults[5] = {0, 0, 1, 1, 0};
  for (int i = 0; i < 5; ++i) {
    int32_t v;
    std::memcpy(&v, record + 8 + 4 * i, 4);
    EXPECT_EQ(v, defaults[i]) << i;
  }
  // Stored: a flag is on only when it holds 1.
  const double newTolerance = 0.0025;
  // The first value is a number and is kept as 2. The other four are flags: the two 1s stay on,
  // while 5 is taken as off and not as on.
  const int32_t values[5] = {2, 1, 0, 5, 1};
  std::memcpy(record, &newTolerance, 8);
  std::memcpy(record + 8, values, sizeof values);
  ASSERT_EQ(qvi_SetPartPref(record), 0);
  const Bytes stored = ResBytes(user_, type, kPartMachiningPrefId);
  // The stored form is packed: 28 bytes in the module's record become 19, the tolerance in 8 and
  // the rest in 11. A change to either layout has to keep the conversion between them.
  ASSERT_EQ(stored.size(), 19u);
  double storedTolerance;
  std::memcpy(&storedTolerance, stored.data(), 8);
  EXPECT_DOUBLE_EQ(storedTolerance, newTolerance);
  EXPECT_EQ(Bytes(stored.begin() + 8, stored.end()), (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
  uint8_t back[28] = {};
  ASSERT_EQ(qvi_GetPartPref(back), 0);
  // The fourth value went in as 5 and comes back as 0, since storing it dropped what was not
  // exactly 1.
  const int32_t expected[5] = {2, 1, 0, 0, 1};
  EXPECT_EQ(std::memcmp(back + 8, expected, sizeof expected), 0);
  EXPECT_EQ(qvi_GetPartPref(nullptr), -1);
  EXPECT_EQ(qvi_SetPartPref(nullptr), -1);
  // These hooks are program-wide and would otherwise stay in place for tests that run later in the
  // same process.
  SetMachiningPrefLoader(nullptr);
  SetPartMachiningPrefLoader(nullptr);
  SetPartMachiningPrefStorer(nullptr);
}

TEST_F(PartTemp, CacheFileNamesTellFoldersApart) {
  // The name is the file's own name and eight letters made from its folder. Folder bytes, without
  // the last slash, are combined by exclusive or into eight places in turn, and each place modulo
  // 26 picks a letter from A. For /p, 47 gives 21, V, and 112 gives 8, I; the six unused places
  // stay 0, A. In the ninth-byte case 47 ^ 104 is 71, which gives 19, T.
  const struct {
    const char* source;
    const char* name;
  } cases[] = {
      {"/p/a.kvx", "a.kvxVIAAAAAA"},       // '/' 47 and 'p' 112
      {"/ab/c", "cVTUAAAAA"},              // 47, 97, 98
      {"/abcdefgh/x", "xTTUVWXYZ"},        // the ninth byte 'h' goes back into the first: 47 ^ 104
      {"/a.kvx", "a.kvxAAAAAAAA"},         // nothing before the '/'
      {"a.kvx", ""},                       // no folder: no file
  };
  for (const auto& c : cases) EXPECT_EQ(PartCustomDataCacheName(c.source), c.name) << c.source;
  // Two parts with the same file name in different folders must not share a cache file.
  EXPECT_NE(PartCustomDataCacheName("/p/a.kvx"), PartCustomDataCacheName("/q/a.kvx"));
}

TEST_F(PartTemp, ADamagedCacheFileKeepsTheEntriesBeforeTheDamage) {
  Bytes good;
  Entry(good, "alpha", 2, {1, 2});
  // Entries with a zero or negative data length are dropped without ending the read, which the
  // entry after them shows by being kept.
  Entry(good, "skipped", 0, {});
  Entry(good, "minus", -3, {});
  Entry(good, "beta", 1, {9});
  // Each tail follows the same good entries and stops the read in its own way. In the one with
  // length 200, the name g is complete but only three data bytes follow, so g is dropped whole and
  // not kept short.
  const struct {
    const char* what;
    Bytes tail;
  } cases[] = {
      {"the end mark", {0, 0, 0, 0}},
      {"a negative name length", {0xFF, 0xFF, 0xFF, 0xFF, 'x'}},
      {"a name past the end", {50, 0, 0, 0, 'g', 'a'}},
      {"a data length past the end", {1, 0, 0, 0, 'g', 200, 0, 0, 0, 1, 2, 3}},
      {"a cut length", {1, 0, 0, 0, 'g', 4, 0}},
      {"a cut name length", {1, 0}},
      {"no end mark", {}},
  };
  for (const auto& c : cases) {
    Bytes file = good;
    file.insert(file.end(), c.tail.begin(), c.tail.end());
    const PartDataCacheMap got = ParsePartDataCache(file);
    EXPECT_EQ(got, (PartDataCacheMap{{"alpha", {1, 2}}, {"beta", {9}}})) << c.what;
  }
  // Written back in name order with the end mark.
  Bytes expected;
  Entry(expected, "alpha", 2, {1, 2});
  Entry(expected, "beta", 1, {9});
  PutLE32(expected, 0);
  // The blocks are handed over with beta first and come out with alpha first. The closing four
  // zero bytes are a name length of 0, which the reader takes as the end.
  EXPECT_EQ(EncodePartDataCache({{"beta", {9}}, {"alpha", {1, 2}}}), expected);
}

TEST_F(PartTemp, WithoutTheTransferModeBlocksLiveInThePartAlone) {
  int32_t size = 3;
  char buffer[16];
  ASSERT_TRUE(NewPart("first.ekvx"));
  // The last argument chooses the direction: 1 writes and 0 reads. One buffer parameter serves
  // both, so text to be written needs the cast.
  ASSERT_EQ(qvi_SerializePartCustomData("blk", &size, const_cast<char*>("abc"), 1), 0);
  EXPECT_EQ(Block("blk"), (Bytes{'a', 'b', 'c'}));
  size = -1;
  // Reading with a null buffer only asks for the size.
  ASSERT_EQ(qvi_SerializePartCustomData("blk", &size, nullptr, 0), 0);
  EXPECT_EQ(size, 3);
  std::memset(buffer, '#', sizeof buffer);
  size = 2;
  // Two bytes of room are too few for three: the call fails, reports the size needed and copies
  // nothing, so a caller can make room and try again.
  EXPECT_EQ(qvi_SerializePartCustomData("blk", &size, buffer, 0), -1);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(buffer[0], '#');
  size = 16;
  ASSERT_EQ(qvi_SerializePartCustomData("blk", &size, buffer, 0), 0);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_EQ(qvi_SerializePartCustomData("blk", nullptr, buffer, 0), -1);
  // A write without a buffer clears the block.
  ASSERT_EQ(qvi_SerializePartCustomData("blk", &size, nullptr, 1), 0);
  Bytes scratch;
  EXPECT_FALSE(GetPartCustomData("blk", scratch));
  EXPECT_FALSE(IsPartDataCacheLoaded());
  // Outside the transfer mode not even the cache folder is made.
  EXPECT_FALSE(fs::exists(dir_ + "config/korvanex/PrefsCache"));
}

TEST_F(PartTemp, TheTransferModeReadsTheCacheFirstAndWritesItBackAtClose) {
  ASSERT_TRUE(NewPart("first.ekvx"));
  ASSERT_EQ(qv_SavePart(), 0);
  const std::string own = CurrentPartFullPath();
  const std::string cacheDir = dir_ + "config/korvanex/PrefsCache/";
  // The cache file has to be in place before the mode is switched on and a block is read, or the
  // loaded cache would not have these entries.
  fs::create_directories(cacheDir);
  const std::string cacheFile = cacheDir + PartCustomDataCacheName(own);
  Bytes file;
  Entry(file, "alpha", 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  Entry(file, "beta", 3, {7, 8, 9});
  Entry(file, "gamma", 1000, {1, 2});  // runs past the end of the file
  parttest::WriteBytes(cacheFile, file);
  // One block only the part has tests the fallback. The other is in both places with different
  // bytes, 7, 8, 9 in the cache and 1 in the part, so the read shows which is asked first.
  SetPartCustomData("onlypart", {5, 5});
  SetPartCustomData("beta", {1});  // the cache's copy wins

  qvi_SetFrankenDev(1);
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  int32_t size = 4;
  // A short buffer is treated as it is without the cache: the call fails, size goes from 4 to the
  // needed 10, and nothing is copied.
  EXPECT_EQ(qvi_SerializePartCustomData("alpha", &size, buffer, 0), -1);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_TRUE(IsPartDataCacheLoaded());
  size = 10;
  ASSERT_EQ(qvi_SerializePartCustomData("alpha", &size, buffer, 0), 0);
  EXPECT_EQ(Bytes(buffer, buffer + 10), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // A missing block fails when its bytes are asked for, but a size query for it succeeds with 0,
  // so callers have to take 0 as absent.
  const struct {
    const char* name;
    int32_t rc;
    int32_t size;
    Bytes bytes;
  } reads[] = {
      {"beta", 0, 3, {7, 8, 9}},
      {"onlypart", 0, 2, {5, 5}},
      {"gamma", -1, 0, {}},  // lost with the damage, and not in the part
  };
  for (const auto& r : reads) {
    std::memset(buffer, '#', sizeof buffer);
    size = 16;
    EXPECT_EQ(qvi_SerializePartCustomData(r.name, &size, buffer, 0), r.rc) << r.name;
    EXPECT_EQ(size, r.size) << r.name;
    if (r.rc == 0) EXPECT_EQ(Bytes(buffer, buffer + size), r.bytes) << r.name;
    size = -7;
    EXPECT_EQ(qvi_SerializePartCustomData(r.name, &size, nullptr, 0), 0) << r.name;
    EXPECT_EQ(size, r.size) << r.name;
  }
  EXPECT_EQ(qvi_SerializePartCustomData("alpha", nullptr, buffer, 0), -1);

  // Writes go to the cache and the part; a write without a buffer removes the cache's entry.
  size = 2;
  ASSERT_EQ(qvi_SerializePartCustomData("delta", &size, const_cast<char*>("dd"), 1), 0);
  // The block is already in the part here, before the cache is written out at close.
  EXPECT_EQ(Block("delta"), (Bytes{'d', 'd'}));
  ASSERT_EQ(qvi_SerializePartCustomData("beta", &size, nullptr, 1), 0);
  size = 16;
  EXPECT_EQ(qvi_SerializePartCustomData("beta", &size, buffer, 0), -1);  // gone from both
  EXPECT_EQ(size, 0);

  // Closing writes the whole cache back, in name order, and unloads it.
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_FALSE(IsPartDataCacheLoaded());
  // Only alpha and delta remain. The block onlypart was read from the part without being copied
  // into the cache, beta was removed, and gamma was lost when the damaged file was read.
  Bytes expected;
  Entry(expected, "alpha", 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  Entry(expected, "delta", 2, {'d', 'd'});
  PutLE32(expected, 0);
  EXPECT_EQ(parttest::ReadBytes(cacheFile), expected);

  // The part was closed unsaved: the block survives in the cache alone.
  ASSERT_TRUE(Open("first.ekvx"));
  Bytes scratch;
  EXPECT_FALSE(GetPartCustomData("delta", scratch));
  size = 16;
  // Since the part no longer has delta, these bytes can only come from the cache file written at
  // the last close.
  ASSERT_EQ(qvi_SerializePartCustomData("delta", &size, buffer, 0), 0);
  EXPECT_EQ(std::string(buffer, 2), "dd");
}

TEST_F(PartTemp, TheTransferFlagsAndFile) {
  // The mode is kept as a number, so 2 is read back as 2 and is not reduced to 1.
  qvi_SetFrankenDev(2);
  qvi_SetFrankenDevPartConvert(1);
  qvi_SetFrankenDevReadOnly(1);
  EXPECT_EQ(qvi_GetFrankenDev(), 2);
  EXPECT_EQ(qvi_GetFrankenDevPartConvert(), 1);
  EXPECT_EQ(qvi_GetFrankenDevReadOnly(), 1);
  EXPECT_TRUE(InTransferDeviceMode());
  // Parts are then opened for reading only.
  ASSERT_TRUE(NewPart("first.ekvx"));
  ASSERT_EQ(qv_SavePart(), 0);
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(Open("first.ekvx"));
  // The flag is applied when a part is opened, which is why the part is closed and opened again
  // after each change of it.
  EXPECT_EQ(rPart.readOnly, 1);
  ASSERT_TRUE(ClosePart(true, false));
  qvi_SetFrankenDevReadOnly(0);
  ASSERT_TRUE(Open("first.ekvx"));
  EXPECT_EQ(rPart.readOnly, 0);

  const struct {
    const char* folder;
    const char* path;
  } names[] = {{"/t/", "/t/Bracket_simulator"}, {"/t", "/t/Bracket_simulator"}, {"", "/Bracket_simulator"}};
  // A slash is added only when the folder does not end in one, so /t/ and /t give the same path,
  // and an empty folder gives a path from the root.
  for (const auto& n : names) EXPECT_EQ(TransferFilePathFor(n.folder, "Bracket"), n.path) << n.folder;

  const std::string transfer = dir_ + "transfer.ekvx";
  parttest::WriteBytes(transfer, {1, 2, 3});
  EXPECT_EQ(qvi_UpdateFrankenDevFilename(transfer.c_str()), 0);
  char buffer[260];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(qvi_GetFrankenDevFilename(nullptr, buffer), -1);
  EXPECT_EQ(qvi_GetFrankenDevFilename("Bracket", nullptr), -1);
  // This platform has no transfer folder (folder code 6): nothing written, the path kept.
  EXPECT_EQ(qvi_GetFrankenDevFilename("Bracket", buffer), -2);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(TransferDevice().filePath, transfer);
  // Deleting removes the file and forgets its path together.
  EXPECT_EQ(qvi_FrankenDevDeleteTransferFile(), 0);
  EXPECT_FALSE(fs::exists(transfer));
  EXPECT_EQ(TransferDevice().filePath, "");
  // With no path left there is nothing to delete, and that counts as success, so the call may be
  // repeated.
  EXPECT_EQ(qvi_FrankenDevDeleteTransferFile(), 0);
}

}  // namespace
