// File packages through the exports: the root's limits, the folder paths by kind, the files by
// kind on a small folder tree, the three callbacks looked up by name, and the part's flags with
// the custom defaults kept aside once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "document/partio/defaults_store.h"
#include "plugins/api/file/file_packages.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a temporary folder tree and fresh package state, then sets a root path from which
// folder paths and file lists are derived. Create, open and cleanup requests are passed on to
// callbacks found by name, and a part's package mark controls both the cleanup and the saved copy
// of the custom defaults. Package state, callbacks, hooks and settings are shared by the whole
// process, so the fixture clears them around a test. Most answers depend on the root being set
// first.
class FilePackages : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFilePackageState();
    char tmpl[] = "/tmp/kv_pkg_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = std::string(tmpl) + "/";
    savedOpen_ = rPart.open;
    // Callbacks registered by name would otherwise carry over from an earlier test and make the
    // "no callback" answers fail.
    for (const char* name : {"cbCreateFilePackage", "cbOpenFilePackage", "cbCleanupFilePackage"})
      qv_RemoveNamedCallback(name);
  }
  void TearDown() override {
    for (const char* name : {"cbCreateFilePackage", "cbOpenFilePackage", "cbCleanupFilePackage"})
      qv_RemoveNamedCallback(name);
    ResetFilePackageState();
    SetFilePackageHooks({});
    ClearCustomSettings();
    rPart.open = savedOpen_;
    fs::remove_all(root_);
  }
  // Makes the parent folders first, because an output stream does not create them. The content is
  // irrelevant; only the name and the place are looked at.
  void Touch(const std::string& rel) {
    fs::create_directories(fs::path(root_ + rel).parent_path());
    std::ofstream(root_ + rel) << "x";
  }
  std::string root_;
  uint8_t savedOpen_ = 0;
};

TEST_F(FilePackages, TheRootIsKeptWithinItsLimitsAndEndsWithASlash) {
  char path[300] = "untouched";
  EXPECT_EQ(qv_GetFilePackagePath(1, path), -2) << "no root yet";
  EXPECT_STREQ(path, "untouched");
  // Two characters are too few, while "/x/" with three is accepted below.
  EXPECT_EQ(qv_SetFilePackagePath("/x"), -1);
  EXPECT_EQ(qv_SetFilePackagePath(nullptr), -1);
  ASSERT_EQ(qv_SetFilePackagePath("/pkg"), 0);
  ASSERT_EQ(qv_GetFilePackagePath(1, path), 0);
  EXPECT_STREQ(path, "/pkg/Parts/");
  // One slash and 195 letters make 196 characters, the longest root accepted here; one more gives
  // -2.
  const std::string exact = "/" + std::string(195, 'r');
  EXPECT_EQ(qv_SetFilePackagePath((exact + "r").c_str()), -2);
  ASSERT_EQ(qv_GetFilePackagePath(1, path), 0);
  EXPECT_STREQ(path, "/pkg/Parts/") << "a refused root leaves the old one";
  EXPECT_EQ(qv_SetFilePackagePath(exact.c_str()), 0);
  ASSERT_EQ(qv_SetFilePackagePath("/x/"), 0);
  const struct {
    int32_t kind;
    int32_t rc;
    const char* path;
  } cases[] = {{2, 0, "/x/QSX/"}, {3, 0, "/x/MTK/"}, {9, 0, "/x/Posts/"},
               {10, 0, "/x/Utility Templates/"}, {0, -1, ""}, {11, -1, ""}};
  for (const auto& c : cases) {
    // Starts empty so that the refused kinds 0 and 11 can be seen to write nothing.
    char out[300] = "";
    EXPECT_EQ(qv_GetFilePackagePath(c.kind, out), c.rc) << c.kind;
    EXPECT_STREQ(out, c.path) << c.kind;
  }
  EXPECT_STREQ(qv_GetFilePackageFolder(8), "Intermediate Tooling");
  EXPECT_EQ(qv_GetFilePackageFolder(0), nullptr);
}

TEST_F(FilePackages, FilesOfAKindAreFoundInTheirFolderInNameOrder) {
  int32_t count = -5;
  EXPECT_EQ(qv_GetPackageNumFiles(0, &count), -1) << "no root";
  Touch("Parts/b.info");
  // The extension matches whatever its case, and the file is created after b.info, so finding it
  // at index 0 shows that the list is sorted by name.
  Touch("Parts/a.INFO");
  Touch("Parts/notes.txt");
  fs::create_directories(root_ + "Parts/old.INFO");  // a folder is no file
  Touch("Posts/a.EPST");
  Touch("Posts/b.PS2");
  Touch("MTK/mill.mtk");
  ASSERT_EQ(qv_SetFilePackagePath(root_.c_str()), 0);
  // These kinds are numbered differently from the folder kinds of the path call: Parts is 0 here
  // and 1 there, MTK 2 and 3, Posts 3 and 9. Posts counts one file of its two, since b.PS2 does
  // not belong to the kind.
  const struct {
    int32_t kind, rc, count;
    const char* first;
  } cases[] = {{0, 0, 2, "a.INFO"}, {3, 0, 1, "a.EPST"}, {2, 0, 1, "mill.mtk"},
               {1, -1, 0, ""},  // no QSX folder
               {4, -1, 0, ""},  {-1, -1, 0, ""}};
  for (const auto& c : cases) {
    count = -5;
    EXPECT_EQ(qv_GetPackageNumFiles(c.kind, &count), c.rc) << c.kind;
    if (c.rc == 0) EXPECT_EQ(count, c.count) << c.kind;
    char name[300] = "", path[300] = "";
    EXPECT_EQ(qv_GetPackageFilename(c.kind, 0, path, name), c.rc) << c.kind;
    EXPECT_STREQ(name, c.first) << c.kind;
    if (c.rc == 0) EXPECT_EQ(std::string(path), root_ + (c.kind == 0 ? "Parts/" : c.kind == 3 ? "Posts/" : "MTK/") + c.first);
  }
  char name[300] = "untouched";
  // The path output may be null when only the name is wanted.
  ASSERT_EQ(qv_GetPackageFilename(0, 1, nullptr, name), 0);
  EXPECT_STREQ(name, "b.info");
  std::strcpy(name, "untouched");
  // Two files have indexes 0 and 1, so 2 is just past the end. Neither refusal touches the name.
  EXPECT_EQ(qv_GetPackageFilename(0, 2, nullptr, name), -1);
  EXPECT_EQ(qv_GetPackageFilename(0, -1, nullptr, name), -1);
  EXPECT_STREQ(name, "untouched");
}

int32_t gCreated = 0, gCleaned = 0;
std::string gOpened;
std::vector<std::string> gRecent;
// The three callbacks return 7, 3 and 5 on purpose: values so distinct show that the export passes
// on the callback's own result.
int32_t Create() {
  gCreated += 1 + qvi_CreatingAFilePackage() * 10;  // 11: called while the flag is set
  return 7;
}
// Refuses a path containing "bad" with 3, which lets one callback serve both the failing and the
// successful opening.
int32_t Open(const char* path) {
  gOpened = path;
  return gOpened.find("bad") == std::string::npos ? 0 : 3;
}
int32_t Cleanup() {
  ++gCleaned;
  return 5;
}

TEST_F(FilePackages, TheCallbacksAreLookedUpByNameAtEachCall) {
  gCreated = gCleaned = 0;
  gOpened.clear();
  gRecent.clear();
  // The hook receives the path of a package that was opened; it is called only after the open
  // callback has returned 0.
  SetFilePackageHooks(FilePackageHooks{[](const char* p) { gRecent.push_back(p); }});
  EXPECT_EQ(qv_CreateFilePackage(), -1);
  EXPECT_EQ(qv_OpenFilePackage("/a.eqvpkg"), -1);
  EXPECT_EQ(qv_CreateFilePackageAvailable(), 0);
  EXPECT_EQ(qv_CleanupFilePackage(), 0) << "no package part: 0 before any look-up";
  ASSERT_EQ(qv_AddNamedCallback("cbCreateFilePackage", reinterpret_cast<qv_named_callback_proc>(Create)), 0);
  ASSERT_EQ(qv_AddNamedCallback("cbOpenFilePackage", reinterpret_cast<qv_named_callback_proc>(Open)), 0);
  EXPECT_EQ(qv_CreateFilePackageAvailable(), 1);
  EXPECT_EQ(qv_OpenFilePackageAvailable(), 1);
  EXPECT_EQ(qv_CreateFilePackage(), 7);
  EXPECT_EQ(gCreated, 11);
  EXPECT_EQ(qvi_CreatingAFilePackage(), 0);
  EXPECT_EQ(qv_OpenFilePackage("/w/bad.eqvpkg"), 3);
  EXPECT_TRUE(gRecent.empty()) << "a refused package is not remembered";
  EXPECT_EQ(qv_OpenFilePackage("/w/good.eqvpkg"), 0);
  EXPECT_EQ(gOpened, "/w/good.eqvpkg");
  EXPECT_EQ(gRecent, std::vector<std::string>{"/w/good.eqvpkg"});
  // Cleanup: only for a part from a package; without the callback -1.
  rPart.open = 1;
  // The mark is what makes the cleanup look for its callback. Without the mark it answered 0
  // above, with it the missing callback gives -1.
  ASSERT_EQ(qv_SetThisPartFromFilePackage(1), 0);
  EXPECT_EQ(qv_CleanupFilePackage(), -1);
  ASSERT_EQ(qv_AddNamedCallback("cbCleanupFilePackage", reinterpret_cast<qv_named_callback_proc>(Cleanup)), 0);
  EXPECT_EQ(qv_CleanupFilePackage(), 5);
  EXPECT_EQ(gCleaned, 1);
  qv_RemoveNamedCallback("cbCreateFilePackage");
  EXPECT_EQ(qv_CreateFilePackage(), -1) << "looked up again";
  qv_SetThisPartFromFilePackage(0);
}

TEST_F(FilePackages, MarkingAPartKeepsOneCopyOfTheDefaultsAndUnmarkingPutsItBackOnce) {
  ClearCustomSettings();
  PutCustomSetting("kept", "A", 1);
  rPart.open = 0;
  ASSERT_EQ(qv_SetThisPartFromFilePackage(0x101), 0);  // the low byte: 1
  EXPECT_EQ(qv_IsThisPartFromFilePackage(0), 1);
  // With a low byte of 1 the answer also requires an open part, which is why the next call gives 0
  // for the same mark.
  EXPECT_EQ(qv_IsThisPartFromFilePackage(0x100), 1) << "low byte 0: the flag alone";
  EXPECT_EQ(qv_IsThisPartFromFilePackage(1), 0) << "no part open";
  rPart.open = 1;
  EXPECT_EQ(qv_IsThisPartFromFilePackage(1), 1);
  // The package's own defaults replace the program's meanwhile.
  PutCustomSetting("kept", "B", 1);
  // If this call took a new copy, that copy would hold "B" and unmarking would bring back "B"
  // instead of "A".
  ASSERT_EQ(qv_SetThisPartFromFilePackage(1), 0);  // a second mark keeps the first copy
  PutCustomSetting("extra", "C", 1);
  // Unmarking replaces the whole set of settings, not just changed values, so "extra", added after
  // the copy, disappears.
  ASSERT_EQ(qv_SetThisPartFromFilePackage(0), 0);
  std::vector<uint8_t> v;
  ASSERT_TRUE(GetCustomSetting("kept", v));
  EXPECT_EQ(v, std::vector<uint8_t>{'A'});
  EXPECT_FALSE(GetCustomSetting("extra", v));
  // Unmarked again: nothing is put back a second time.
  PutCustomSetting("kept", "D", 1);
  // The copy was used up by the first unmarking, so "D" must stay.
  ASSERT_EQ(qv_SetThisPartFromFilePackage(0), 0);
  ASSERT_TRUE(GetCustomSetting("kept", v));
  EXPECT_EQ(v, std::vector<uint8_t>{'D'});
  EXPECT_EQ(qv_IsThisPartFromFilePackage(0), 0);
  // The next part's flag.
  EXPECT_EQ(qv_IsNextPartFromFilePackage(), 0);
  // Again only the low byte counts: 0x201 is stored as 1.
  ASSERT_EQ(qv_SetNextPartFromFilePackage(0x201), 0);
  EXPECT_EQ(qv_IsNextPartFromFilePackage(), 1);
}

TEST_F(FilePackages, TheMachineFolderIsThePackagesWhileAPartFromItIsOpen) {
  std::string folder = "x";
  EXPECT_FALSE(FilePackageMachineFolder(folder));
  EXPECT_TRUE(folder.empty());
  ASSERT_EQ(qv_SetFilePackagePath("/pk/"), 0);
  rPart.open = 1;
  // A root and an open part are not enough; the part must also be marked. On false the string is
  // left empty, as the first call shows with "x".
  EXPECT_FALSE(FilePackageMachineFolder(folder));
  qv_SetThisPartFromFilePackage(1);
  ASSERT_TRUE(FilePackageMachineFolder(folder));
  EXPECT_EQ(folder, "/pk/QSX/");
  qv_SetThisPartFromFilePackage(0);
}

}  // namespace
