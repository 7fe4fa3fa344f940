/*
 * Drives the open and save dialogs without a user: a test queues answers, calls a dialog through
 * Get or Put, and checks the reply, the path rebuilt from it and the dialog log. Each dialog uses
 * up one queued answer, and an empty queue acts as a cancel. The answer queue, the log and the
 * default folder outlive a dialog, so the fixture clears or restores them around each test and
 * works in a temporary folder of its own.
 */
#include "platform/file_dialogs.h"

#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include "platform/tests/support/test_skip.h"

namespace fs = std::filesystem;

namespace {

constexpr OSType kTxt = FourCC(".TXT");

// fName is a length-prefixed string: byte 0 holds the count and the characters start at byte 1,
// with no reliance on a terminator.
std::string Name(const SFReply& r) {
  return std::string(reinterpret_cast<const char*>(r.fName + 1), r.fName[0]);
}

class FileDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kv-sfdialog-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    // Resolves symbolic links in the temporary path, so comparisons with the rebuilt paths do not
    // fail over two spellings of one folder. The closing slash lets tests append a name directly.
    dir_ = fs::weakly_canonical(tmpl).string() + "/";
    std::ofstream(dir_ + "macro.txt") << "G0 X0\n";
    std::ofstream(dir_ + "other.dat") << "data";
    fs::create_directory(dir_ + "sub");
    // The default folder is global and some tests change it; TearDown puts this one back.
    savedSfDir_ = zmk_get_sf_dir();
    ClearFileDialogLog();
    std::memset(&reply_, 0xAB, sizeof reply_);  // every field must be written
  }
  void TearDown() override {
    ClearFileDialogLog();
    zmk_set_sf_dir(0, savedSfDir_.c_str());
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void Get(int16_t numTypes = 1, const OSType* types = &kTxt, FileFilterProcPtr filter = nullptr) {
    SFPGetFile(Point{104, 138}, nullptr, filter, numTypes, types, nullptr, &reply_, -2995, nullptr);
  }
  void Put(const char* origName) {
    Str255 name = {0};
    if (origName) {
      // The length has to fit in one byte, so an offered name may have at most 255 characters.
      name[0] = static_cast<unsigned char>(std::strlen(origName));
      std::memcpy(name + 1, origName, name[0]);
    }
    // \x11 is the length byte: "Save journal file" has 17 characters.
    const unsigned char prompt[] = "\x11Save journal file";
    SFPPutFile(Point{0, 0}, prompt, origName ? name : nullptr, nullptr, &reply_, -3999, nullptr);
  }
  // Goes the way a caller would, from the name and folder number in the reply back to a full path.
  std::string BuiltPath() const {
    char full[kZmkPathMax];
    EXPECT_EQ(zmk_buildPath(reply_.fName, reply_.vRefNum, full, sizeof full), noErr);
    return full;
  }
  // A cancel must clear the whole reply. SetUp filled it with 0xAB, so a field left unwritten
  // fails here.
  void ExpectCancelled() const {
    EXPECT_FALSE(reply_.good);
    EXPECT_EQ(reply_.fName[0], 0);
    EXPECT_EQ(reply_.vRefNum, 0);
    EXPECT_EQ(reply_.fType, 0u);
  }

  std::string dir_;
  std::string savedSfDir_;
  SFReply reply_;
};

TEST_F(FileDialogsTest, QueuedAnswerRegistersTheFolderAndNamesTheFile) {
  QueueFileDialogAnswer((dir_ + "macro.txt").c_str());
  Get();
  ASSERT_TRUE(reply_.good);
  EXPECT_EQ(reply_.fType, kTxt);
  EXPECT_EQ(Name(reply_), "macro.txt");
  int16_t wd = 0;
  // The dialog registered the chosen folder as a working directory, and the reply's vRefNum is its
  // number.
  ASSERT_TRUE(zmk_findWD(dir_.c_str(), &wd));
  EXPECT_EQ(reply_.vRefNum, wd);
  EXPECT_EQ(BuiltPath(), dir_ + "macro.txt");

  ASSERT_EQ(FileDialogLog().size(), 1u);
  EXPECT_FALSE(FileDialogLog()[0].save);
  EXPECT_EQ(FileDialogLog()[0].dialogID, -2995);
  EXPECT_TRUE(FileDialogLog()[0].good);
  EXPECT_EQ(FileDialogLog()[0].chosen, dir_ + "macro.txt");
}

TEST_F(FileDialogsTest, CancelsWithoutAnAnswerAndUsesAnswersInOrder) {
  Get();
  ExpectCancelled();
  // A null answer is a cancel that takes a place in the queue, so the file behind it goes to the
  // next dialog.
  QueueFileDialogAnswer(nullptr);
  QueueFileDialogAnswer((dir_ + "macro.txt").c_str());
  Get();
  ExpectCancelled();
  Get();
  EXPECT_TRUE(reply_.good);
  Get();  // the queue is used up: cancel again
  ExpectCancelled();
  // Cancelled dialogs are logged too: the four entries are cancel, cancel, file, cancel, so index
  // 2 is the good one.
  ASSERT_EQ(FileDialogLog().size(), 4u);
  EXPECT_FALSE(FileDialogLog()[0].good);
  EXPECT_TRUE(FileDialogLog()[0].chosen.empty());
  EXPECT_TRUE(FileDialogLog()[2].good);
}

// A filter that returns true hides the file from the dialog.
bool HideEverything(const char*) { return true; }

TEST_F(FileDialogsTest, AnswersTheOpenDialogCannotGiveCancel) {
  struct Case {
    const char* answer;
    int16_t numTypes;
    FileFilterProcPtr filter;
  } cases[] = {
      {"missing.txt", 1, nullptr},   // no such file
      {"other.dat", 1, nullptr},     // not of the listed type
      {"sub", -1, nullptr},          // a folder
      {"macro.txt", 1, HideEverything},
  };
  // Each answer has one reason to fail. The folder is tried with no type list, so its type cannot
  // be the cause, and macro.txt would pass if there were no filter.
  for (const Case& c : cases) {
    QueueFileDialogAnswer((dir_ + c.answer).c_str());
    Get(c.numTypes, &kTxt, c.filter);
    SCOPED_TRACE(c.answer);
    ExpectCancelled();
  }
}

TEST_F(FileDialogsTest, NoTypeListOffersEveryFile) {
  QueueFileDialogAnswer((dir_ + "other.dat").c_str());
  // A count of -1 switches the type check off, so the list may be null. The reply still reports
  // the file's type.
  Get(-1, nullptr);
  ASSERT_TRUE(reply_.good);
  EXPECT_EQ(reply_.fType, FourCC(".DAT"));
}

TEST_F(FileDialogsTest, RelativeAnswersLieInTheDefaultFolder) {
  zmk_set_sf_dir(0, dir_.c_str());
  QueueFileDialogAnswer("macro.txt");
  Get();
  ASSERT_TRUE(reply_.good);
  EXPECT_EQ(BuiltPath(), dir_ + "macro.txt");

  // A save answered with "" takes the offered name in the default folder.
  QueueFileDialogAnswer("");
  Put("z_Journal.txt");
  ASSERT_TRUE(reply_.good);
  EXPECT_EQ(BuiltPath(), dir_ + "z_Journal.txt");
}

// A dialog shown another way takes the queued answers in the same order: a relative one in the
// default folder, a cancel as an empty path, and none once the queue is empty.
TEST_F(FileDialogsTest, AnotherDialogTakesTheQueuedAnswersInOrder) {
  zmk_set_sf_dir(0, dir_.c_str());
  QueueFileDialogAnswer("sub/tools.tlst");
  QueueFileDialogAnswer(nullptr);
  QueueFileDialogAnswer("/elsewhere/x.tlst");
  // The marker separates two outcomes: a queued cancel empties the path, while an empty queue
  // returns false and leaves the path alone.
  std::string path = "unchanged";
  ASSERT_TRUE(TakeQueuedFileDialogAnswer(&path));
  EXPECT_EQ(path, dir_ + "sub/tools.tlst");
  ASSERT_TRUE(TakeQueuedFileDialogAnswer(&path));
  EXPECT_EQ(path, "");
  // The third is the next toolbox dialog's (its folder is missing: cancelled); then none is left.
  Put("other.txt");
  EXPECT_FALSE(reply_.good);
  path = "unchanged";
  EXPECT_FALSE(TakeQueuedFileDialogAnswer(&path));
  EXPECT_EQ(path, "unchanged");
}

TEST_F(FileDialogsTest, SaveDialogNeedsAnExistingFolderOnly) {
  QueueFileDialogAnswer((dir_ + "sub/new.txt").c_str());
  Put("z_Journal.txt");
  ASSERT_TRUE(reply_.good);
  // A save reply carries no type, even though new.txt has an extension that would give one.
  EXPECT_EQ(reply_.fType, 0u);
  EXPECT_EQ(Name(reply_), "new.txt");
  EXPECT_EQ(BuiltPath(), dir_ + "sub/new.txt");
  EXPECT_FALSE(fs::exists(dir_ + "sub/new.txt"));  // choosing a name creates nothing

  QueueFileDialogAnswer((dir_ + "sub").c_str());  // a folder takes the offered name
  Put("z_Journal.txt");
  ASSERT_TRUE(reply_.good);
  EXPECT_EQ(BuiltPath(), dir_ + "sub/z_Journal.txt");

  QueueFileDialogAnswer((dir_ + "nowhere/new.txt").c_str());
  Put("z_Journal.txt");
  ExpectCancelled();

  QueueFileDialogAnswer((dir_ + "sub/").c_str());  // a folder and no offered name
  Put(nullptr);
  ExpectCancelled();

  // One entry for each of the four Put calls, the cancelled ones included.
  ASSERT_EQ(FileDialogLog().size(), 4u);
  EXPECT_TRUE(FileDialogLog()[0].save);
  EXPECT_EQ(FileDialogLog()[0].prompt, "Save journal file");
  EXPECT_EQ(FileDialogLog()[0].dialogID, -3999);
}

TEST_F(FileDialogsTest, AStoredFileTypeWinsOverTheExtension) {
  const std::string path = dir_ + "other.dat";
  Str255 name;
  // The whole path goes in as the name, so it must not be longer than 255 bytes.
  name[0] = static_cast<unsigned char>(path.size());
  std::memcpy(name + 1, path.data(), path.size());
  FInfo info{};
  info.fdType = FourCC(".TXT");
  if (SetFInfo(name, 0, &info) != noErr) KV_SKIP_TEST("no extended attributes here");
  EXPECT_EQ(FileTypeOfFile(path.c_str()), FourCC(".TXT"));
  QueueFileDialogAnswer(path.c_str());
  // Get lists just .TXT, and other.dat is refused by its extension in another test, so the stored
  // type is what lets it through here.
  Get();
  ASSERT_TRUE(reply_.good);
  EXPECT_EQ(reply_.fType, FourCC(".TXT"));
}

TEST(FileTypeTest, ExtensionGivesTheType) {
  struct Case {
    const char* name;
    OSType type;
  } cases[] = {
      {"macro.txt", FourCC(".TXT")}, {"a.c", FourCC(".C  ")},   {"part.ekvx", FourCC(".EKV")},
      {"noext", 0},                  {"dir.d/file", 0},          {"trailing.", 0},
      {"/x/y/Prog.Nc", FourCC(".NC ")}, {nullptr, 0},
  };
  // The type is the dot and up to three characters of the last extension, in capitals and padded
  // with spaces to four: ".ekvx" gives ".EKV" and ".c" gives ".C  ". A dot in a folder name does
  // not count, and a bare trailing dot or a null name gives 0.
  for (const Case& c : cases) {
    EXPECT_EQ(FileTypeOfName(c.name), c.type) << (c.name ? c.name : "null");
  }
}

}  // namespace
