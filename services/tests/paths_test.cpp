#include "services/paths.h"

#include "platform/files.h"
#include "platform/toolbox_util.h"
#include "services/folders.h"
#include "svc_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using svctest::ServiceTest;

struct PathCase {
  const char* a;  // JoinPath: relative path; MakeRelativePath: path
  const char* b;  // the folder / the base
  const char* out;
};

class JoinPathTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(JoinPathTable, ResolvesDotSteps) {
  char dst[kPathTextSize];
  EXPECT_STREQ(JoinPath(GetParam().a, GetParam().b, dst), GetParam().out)
      << "\"" << GetParam().b << "\" + \"" << GetParam().a << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Table, JoinPathTable,
    ::testing::Values(PathCase{"../c/./d.txt", "/a/b", "/a/c/d.txt"},
                      PathCase{"d.txt", "/a/b/", "/a/b/d.txt"},           // one separator
                      PathCase{"/d.txt", "/a/b//", "/a/b/d.txt"},
                      PathCase{"x/y", "//server/share", "//server/share/x/y"},  // network
                      PathCase{"../x", "//server/share", "//server/x"},
                      PathCase{"sub/", "/a", "/a/sub/"},                  // trailing kept
                      PathCase{"", "/a/b", "/a/b/"},
                      PathCase{"../../../x", "/a", "/x"},  // nothing above the root
                      PathCase{"../../x", "a", "../x"},    // relative: steps it cannot take
                      PathCase{"../..", "a/b", "."},
                      PathCase{"x//./y/../z", "/p", "/p/x/z"},
                      PathCase{"rel/file", "", "rel/file"},
                      PathCase{"x", "/", "/x"}),
    [](const ::testing::TestParamInfo<PathCase>& info) {
      return "Case" + std::to_string(info.index);
    });

class RelativePathTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(RelativePathTable, CountsUpThenDown) {
  char dst[kPathTextSize];
  EXPECT_STREQ(MakeRelativePath(GetParam().a, GetParam().b, dst), GetParam().out)
      << "\"" << GetParam().a << "\" against \"" << GetParam().b << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Table, RelativePathTable,
    ::testing::Values(PathCase{"/prog/scripts/x.txt", "/prog", "./scripts/x.txt"},
                      PathCase{"/prog/scripts/x.txt", "/prog/", "./scripts/x.txt"},
                      PathCase{"/prog/scripts/x.txt", "/prog/data", "../scripts/x.txt"},
                      PathCase{"/prog/x.txt", "/prog/data/deep", "../../x.txt"},
                      // Shared characters that end inside a folder name do not count.
                      PathCase{"/prog2/x.txt", "/prog", "../prog2/x.txt"},
                      PathCase{"/prog/scripts/x", "/prog/scr", "../scripts/x"},
                      PathCase{"/Prog/X.txt", "/Prog", "./X.txt"},  // case kept
                      PathCase{"/prog/sub/", "/prog", "./sub/"},
                      PathCase{"/prog", "/prog", "."},
                      PathCase{"/a/x", "/b/c", "../../a/x"}),
    [](const ::testing::TestParamInfo<PathCase>& info) {
      return "Case" + std::to_string(info.index);
    });

TEST(Paths, ResultsThatDoNotFitAreEmptyNotCut) {
  const std::string longName(300, 'n');
  char dst[kPathTextSize] = "junk";
  EXPECT_STREQ(JoinPath(longName.c_str(), "/a", dst), "");
  std::strcpy(dst, "junk");
  EXPECT_STREQ(MakeRelativePath(("/a/" + longName).c_str(), "/a", dst), "");
  char big[1024];
  EXPECT_EQ(std::string(JoinPath(longName.c_str(), "/a", big, sizeof big)), "/a/" + longName);
}

class FolderPaths : public ServiceTest {
 protected:
  void TearDown() override {
    SetProgramFolder(nullptr);
    ServiceTest::TearDown();
  }
};

TEST_F(FolderPaths, FolderFilePathJoinsOnceWithTheNumberedFolder) {
  std::filesystem::create_directories(dir_ + "parts");
  const int16_t wd = zmk_storeWD((dir_ + "parts").c_str());
  ASSERT_NE(wd, 0);
  Str255 name;
  c2pstrcpy(name, "bracket.prt");
  char dst[1024];
  // The numbered folder's path ends in '/': no second separator.
  EXPECT_EQ(std::string(MakeFolderFilePath(name, wd, dst, sizeof dst)),
            dir_ + "parts/bracket.prt");
  // Volume 0 is the current folder, which is left as it was.
  char cwd[1024];
  ASSERT_TRUE(OSKGetCurrentDirectory(cwd, sizeof cwd));
  std::string expected = cwd;
  if (expected.back() != '/') expected += '/';
  EXPECT_EQ(std::string(MakeFolderFilePath(name, 0, dst, sizeof dst)), expected + "bracket.prt");
  char after[1024];
  ASSERT_TRUE(OSKGetCurrentDirectory(after, sizeof after));
  EXPECT_STREQ(after, cwd);
  // An unknown number: the name alone.
  EXPECT_STREQ(MakeFolderFilePath(name, 32000, dst, sizeof dst), "bracket.prt");
}

TEST_F(FolderPaths, ProgramRelativePathCountsFromTheProgramFolder) {
  std::filesystem::create_directories(dir_ + "prog/scripts");
  std::filesystem::create_directories(dir_ + "jobs");
  SetProgramFolder((dir_ + "prog").c_str());
  Str255 name;
  c2pstrcpy(name, "run.txt");
  char dst[kPathTextSize];
  const int16_t scripts = zmk_storeWD((dir_ + "prog/scripts").c_str());
  EXPECT_STREQ(MakeProgramRelativePath(name, scripts, dst), "./scripts/run.txt");
  const int16_t jobs = zmk_storeWD((dir_ + "jobs").c_str());
  EXPECT_STREQ(MakeProgramRelativePath(name, jobs, dst), "../jobs/run.txt");
}

TEST_F(FolderPaths, FileExistsForFilesAndFolders) {
  svctest::WriteWhole(dir_ + "f.txt", "x");
  EXPECT_TRUE(FileExists((dir_ + "f.txt").c_str()));
  EXPECT_TRUE(FileExists(dir_.c_str()));
  EXPECT_FALSE(FileExists((dir_ + "none.txt").c_str()));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(nullptr));
}

int32_t gReadOnly = 0;

TEST(PartFiles, WritableUnlessTheSimulatorKeepsThemReadOnly) {
  EXPECT_TRUE(IsPartFileWritable());
  SetPartReadOnlyQuery([] { return gReadOnly; });
  gReadOnly = 1;
  EXPECT_FALSE(IsPartFileWritable());
  gReadOnly = 0;
  EXPECT_TRUE(IsPartFileWritable());
  SetPartReadOnlyQuery(nullptr);
}

}  // namespace
