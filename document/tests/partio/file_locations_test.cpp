// Remembered file locations and the two option records beside them.
#include "document/tests/partio/partio_fixture.h"

namespace parttest {
namespace {

// Checks the 'floc' slots that remember a folder and a file name, and the decoding of the process
// options and reader choice records. A slot is written from the last remembered folder and a name,
// then read back both as raw bytes and through the access functions. Records of a wrong size are
// planted directly in the resource file, to show which are read, which count as absent and which
// are rewritten.
class FileLocationsTest : public PartFlowTest {
 protected:
  // WriteFileLocRes is given no folder and stores the one remembered here. The directory must
  // exist and be current before RememberCurrentFolder is called.
  void ChooseFolder(const std::string& folder) {
    fs::create_directories(folder);
    ASSERT_TRUE(OSKSetCurrentDirectory(folder.c_str()));
    RememberCurrentFolder();
  }
};

TEST_F(FileLocationsTest, WrittenSlotReadsBackWithItsFolderAndName) {
  ChooseFolder(dir_ + "parts/");
  Str255 name;
  Counted(name, "bracket.ekvx");
  WriteFileLocRes(user_, 1, name);
  // The 772 bytes are 4 ahead of the folder, 512 for the folder from offset 4 and 256 for the
  // counted name from offset 516.
  EXPECT_EQ(ResBytes(user_, FourCC("floc"), 1).size(), 772u);

  trFileLoc loc{};
  ASSERT_EQ(GetFileLoc(user_, 1, &loc), noErr);
  EXPECT_EQ(std::string(loc.folder), dir_ + "parts/");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(loc.name + 1), loc.name[0]), "bracket.ekvx");
  int16_t wd = 0;
  ASSERT_TRUE(GetFileLocWD(1, &wd));
  EXPECT_EQ(wd, PartsFolder());
  EXPECT_EQ(GetFileLocName(1)[0], 12);
}

TEST_F(FileLocationsTest, RecordOfAnotherSizeIsReplacedAtTheNextWriteAndAShortOneReadsAbsent) {
  AddRes(user_, FourCC("floc"), 6, std::vector<uint8_t>(700, 'x'));
  trFileLoc loc{};
  EXPECT_EQ(GetFileLoc(user_, 6, &loc), kFileLocAbsent);
  ChooseFolder(dir_ + "parts/");
  Str255 name;
  Counted(name, "a.dxf");
  WriteFileLocRes(user_, 6, name);
  EXPECT_EQ(ResBytes(user_, FourCC("floc"), 6).size(), 772u);
  EXPECT_EQ(GetFileLoc(user_, 6, &loc), noErr);
}

TEST_F(FileLocationsTest, LongerRecordIsReadThroughItsFirstFieldsAndUnterminatedTextIsBounded) {
  std::vector<uint8_t> bytes(900, 'y');
  const std::string folder = dir_ + "parts/";
  std::memcpy(bytes.data() + 4, folder.c_str(), folder.size() + 1);
  // Offset 516 is the name's length byte; without this line it would be 'y', which is 121.
  bytes[516] = 3;
  AddRes(user_, FourCC("floc"), 7, bytes);
  trFileLoc loc{};
  ASSERT_EQ(GetFileLoc(user_, 7, &loc), noErr);
  EXPECT_EQ(std::string(loc.folder), folder);
  EXPECT_EQ(loc.name[0], 3);

  std::vector<uint8_t> noZero(772, 'z');  // a folder field without its terminator
  AddRes(user_, FourCC("floc"), 8, noZero);
  EXPECT_EQ(GetFileLoc(user_, 8, &loc), kFileLocAbsent);
  // Although the slot counts as absent, the text copied out is ended: 511 characters and a
  // terminator fill the 512 bytes.
  EXPECT_EQ(std::strlen(loc.folder), 511u);
}

TEST_F(FileLocationsTest, SlotWhoseFolderWasDeletedIsAbsentForTheDialogButStillHandedOut) {
  ChooseFolder(dir_ + "gone/");
  Str255 name;
  Counted(name, "x.ekvx");
  WriteFileLocRes(user_, 1, name);
  ASSERT_TRUE(OSKSetCurrentDirectory(dir_.c_str()));
  fs::remove_all(dir_ + "gone");
  trFileLoc loc{};
  EXPECT_EQ(GetFileLoc(user_, 1, &loc), kFileLocAbsent);
  // The folder is filled in even when the result is absent, so a caller must go by the result and
  // not by the contents.
  EXPECT_EQ(std::string(loc.folder), dir_ + "gone/");
  int16_t wd = 0;
  EXPECT_FALSE(GetFileLocWD(1, &wd));
  EXPECT_EQ(SetDialogFolderFromFileLoc(user_, 1), kFileLocAbsent);
}

TEST_F(FileLocationsTest, WriteDuringAHiddenSaveChangesNothing) {
  ChooseFolder(dir_ + "parts/");
  Str255 name;
  Counted(name, "old.ekvx");
  WriteFileLocRes(user_, 1, name);
  const std::vector<uint8_t> before = ResBytes(user_, FourCC("floc"), 1);
  SetHiddenSave(true);
  Counted(name, "new.ekvx");
  WriteFileLocRes(user_, 1, name);
  WriteFileLocRes(user_, 2, name);
  SetHiddenSave(false);
  EXPECT_EQ(ResBytes(user_, FourCC("floc"), 1), before);
  EXPECT_FALSE(HasRes(user_, FourCC("floc"), 2));
}

TEST_F(FileLocationsTest, SaveFileLocRestoresTheLastFolder) {
  ChooseFolder(dir_ + "parts/");
  fs::create_directories(dir_ + "nc");
  SaveFileLoc(user_, 3, (dir_ + "nc/").c_str(), "prog.nc");
  trFileLoc loc{};
  ASSERT_EQ(GetFileLoc(user_, 3, &loc), noErr);
  EXPECT_EQ(std::string(loc.folder), dir_ + "nc/");
  // The slot got nc, yet the last folder is parts again, so the next plain slot write is not sent
  // to nc.
  EXPECT_EQ(std::string(GetLastFolderPath()), dir_ + "parts/");
}

TEST_F(FileLocationsTest, ProcessOpenOptionsDecodeEveryStoredLayout) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    ProcessOpenOptions want;
  };
  std::vector<uint8_t> old(20, 0);
  old[0] = 1;
  // In the old layout byte 0 is 1 and the option stands at offset 16. It becomes option1; option2
  // has no old value and is 0.
  old[16] = 7;
  // With 19 bytes the number at offsets 16 to 19 is not whole, so the defaults 2, 0, 0 are given.
  std::vector<uint8_t> shortOld(19, 0);
  shortOld[0] = 1;
  const Case cases[] = {
      {"current", {2, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}, {2, 5, 6}},
      {"old layout", old, {2, 7, 0}},
      {"old layout cut short", shortOld, {2, 0, 0}},
      {"current cut short", {2, 0, 0, 0, 5}, {2, 0, 0}},
      {"unknown format", {9, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}, {2, 0, 0}},
      {"empty", {}, {2, 0, 0}},
  };
  for (const Case& c : cases) {
    const ProcessOpenOptions got = DecodeProcessOpenOptions(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(got.format, c.want.format) << c.what;
    EXPECT_EQ(got.option1, c.want.option1) << c.what;
    EXPECT_EQ(got.option2, c.want.option2) << c.what;
  }
}

TEST_F(FileLocationsTest, OldProcessOptionsRecordIsRewrittenInTheNewLayoutAtTheNextStore) {
  std::vector<uint8_t> old(24, 0);
  old[0] = 1;
  old[16] = 4;
  AddRes(defaults_, FourCC("prcp"), 1, old);
  ProcessOpenOptions o{};
  LoadProcessOpenOptions(&o, FourCC("prcp"));
  EXPECT_EQ(o.option1, 4);
  EXPECT_EQ(o.option2, 0);
  o.option2 = 1;
  StoreProcessOpenOptions(o, FourCC("prcp"));
  EXPECT_EQ(ResBytes(defaults_, FourCC("prcp"), 1),
            (std::vector<uint8_t>{2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(FileLocationsTest, ReaderChoiceOfAnotherSizeIsRewrittenFromTheCallersValues) {
  AddRes(user_, FourCC("TRAN"), 0, std::vector<uint8_t>(16, 9));
  ReaderChoice c{1, 0, 1};
  LoadReaderChoice(&c);
  // The stored 16 bytes are not the 12 of three 32-bit numbers, so the load writes the caller's 1,
  // 0, 1 in their place.
  EXPECT_EQ(ResBytes(user_, FourCC("TRAN"), 0),
            (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(c.stepReader, 0);
  c.stepReader = 1;
  StoreReaderChoice(c);
  ReaderChoice back{1, 0, 0};
  LoadReaderChoice(&back);
  EXPECT_EQ(back.stepReader, 1);
  EXPECT_EQ(back.catiaV5Reader, 1);
}

}  // namespace
}  // namespace parttest
