// Part files a plug-in opens, makes and saves by path: the split of the path, the answers without
// a part, the copy's part versions, the hidden save that leaves the part's own file, and paths
// whose folder or name is too long.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/part_file.h"
#include "document/tests/partio/partio_fixture.h"
#include "plugins/api/file/part_files.h"
#include "plugins/api/qv_plugin.h"

namespace {

namespace fs = std::filesystem;

// The part version a written part file names in its trailer (the file's last 854 bytes, the
// version a little-endian int16 at 844).
int32_t FilePartVersion(const std::string& path) {
  const std::vector<uint8_t> bytes = parttest::ReadBytes(path);
  if (bytes.size() < kPartTrailerSize) return -1;
  const uint8_t* t = bytes.data() + bytes.size() - kPartTrailerSize;
  const size_t at = offsetof(PartTrailer, partVersion);
  return int16_t(uint16_t(t[at] | t[at + 1] << 8));
}

class PartFilesApi : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    prog_ = dir_ + "prog/";
    fs::create_directories(prog_);
    fs::create_directories(dir_ + "out/");
    SetProgramFolder(prog_.c_str());
  }
  void TearDown() override {
    PartFlowTest::TearDown();
    SetProgramFolder(nullptr);
  }
  std::string Field70() {
    char text[300] = {};
    qv_GetPartInfoS(70, text);
    return text;
  }
  std::string prog_;
};

TEST_F(PartFilesApi, WithoutAPartTheSavesAnswerMinusOneAndWriteNothing) {
  const std::string target = dir_ + "out/none.ekvx";
  EXPECT_EQ(qv_SavePart(), -1);
  EXPECT_EQ(qv_SavePartEx(0, 1), -1);
  EXPECT_EQ(qv_SavePartAs(target.c_str()), -1);
  EXPECT_EQ(qv_SavePartAsHidden(target.c_str()), -1);
  EXPECT_EQ(qv_SaveCopyAs(target.c_str(), 1), -1);
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(PartFilesApi, ACopyIsWrittenOnlyInTheCurrentVersionAndThePartKeepsItsFile) {
  ASSERT_TRUE(NewPart("orig.ekvx"));
  const std::string own = Field70();
  ASSERT_FALSE(own.empty());
  const struct {
    int32_t version;
    int32_t rc;
  } cases[] = {{0, -1}, {22, -1}, {-1, -1}, {2, -1}, {12, -1}, {21, -1}, {1, 0}};
  for (const auto& c : cases) {
    const std::string target = dir_ + "out/copy" + std::to_string(c.version) + ".ekvx";
    EXPECT_EQ(qv_SaveCopyAs(target.c_str(), c.version), c.rc) << c.version;
    EXPECT_EQ(fs::exists(target), c.rc == 0) << c.version;
    if (c.rc == 0) EXPECT_EQ(FilePartVersion(target), 447);
    EXPECT_EQ(Field70(), own);
  }
  // No temporary file is left beside the copies.
  for (const auto& e : fs::directory_iterator(dir_ + "out/"))
    EXPECT_EQ(e.path().extension(), ".ekvx") << e.path();
}

TEST_F(PartFilesApi, TooLongHalvesOfAPathOpenMakeAndWriteNothing) {
  ASSERT_TRUE(NewPart("orig.ekvx"));
  const std::string own = Field70();
  const std::string longFolder = dir_ + std::string(272 - dir_.size() - 1, 'f') + "/";
  ASSERT_EQ(longFolder.size(), 272u);
  const std::string paths[] = {longFolder + "a.ekvx", dir_ + "out/" + std::string(272, 'n')};
  for (const std::string& p : paths) {
    EXPECT_EQ(qv_SavePartAs(p.c_str()), -1);
    EXPECT_EQ(qv_SavePartAsHidden(p.c_str()), -1);
    EXPECT_EQ(qv_SaveCopyAs(p.c_str(), 1), -1);
    EXPECT_EQ(qv_OpenPartEx(p.c_str(), 0), -1);
    EXPECT_EQ(qv_NewPart(p.c_str()), -1);
    EXPECT_TRUE(rPart.open);
    EXPECT_EQ(Field70(), own);
  }
  // 271 characters is the longest folder taken.
  const std::string edge = dir_ + std::string(271 - dir_.size() - 1, 'e') + "/";
  fs::create_directories(edge);
  EXPECT_EQ(qv_SaveCopyAs((edge + "c.ekvx").c_str(), 1), 0);
  EXPECT_TRUE(fs::exists(edge + "c.ekvx"));
  PluginPath split;
  EXPECT_FALSE(SplitPluginPath(nullptr, split));
  EXPECT_FALSE(SplitPluginPath("", split));
  EXPECT_FALSE(SplitPluginPath((dir_ + "out/").c_str(), split));  // no name
}

TEST_F(PartFilesApi, SaveAsMovesThePartAndABareNameOpensFromTheProgramFolder) {
  ASSERT_TRUE(NewPart("orig.ekvx"));
  ASSERT_EQ(qv_SavePartAs("bare.ekvx"), 0);
  EXPECT_TRUE(fs::exists(prog_ + "bare.ekvx"));
  EXPECT_EQ(Field70(), prog_ + "bare.ekvx");
  EXPECT_EQ(qv_SavePartAs((dir_ + "missing/x.ekvx").c_str()), -1);
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(qv_IsPartOpen(), 0);
  ASSERT_EQ(qv_OpenPart("bare.ekvx"), 0);
  EXPECT_EQ(qv_IsPartOpen(), 1);
  EXPECT_EQ(Field70(), prog_ + "bare.ekvx");
  // A file that is not there: no part afterwards (the open part was closed first).
  EXPECT_EQ(qv_OpenPart((dir_ + "out/absent.ekvx").c_str()), -1);
  EXPECT_EQ(qv_IsPartOpen(), 0);
  // A new part by path.
  EXPECT_EQ(qv_NewPart((dir_ + "out/fresh.ekvx").c_str()), 0);
  EXPECT_EQ(qv_IsPartOpen(), 1);
  EXPECT_EQ(Field70(), dir_ + "out/fresh.ekvx");
  EXPECT_EQ(qv_SavePart(), 0);
  EXPECT_TRUE(fs::exists(dir_ + "out/fresh.ekvx"));
}

TEST_F(PartFilesApi, AHiddenSaveLeavesThePartsOwnFileAndItsChangedFlag) {
  ASSERT_TRUE(NewPart("orig.ekvx"));
  ASSERT_EQ(qv_SavePart(), 0);
  SetPartChanged(true);
  const std::string own = Field70();
  const std::string target = dir_ + "out/hidden.ekvx";
  ASSERT_EQ(qv_SavePartAsHidden(target.c_str()), 0);
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(FilePartVersion(target), 447);
  EXPECT_EQ(Field70(), own);
  EXPECT_EQ(CurrentPartFullPath(), own);
  EXPECT_TRUE(IsPartChanged());
  EXPECT_FALSE(IsHiddenSave());
  // The part still saves into its own file.
  ASSERT_EQ(qv_SavePart(), 0);
  EXPECT_TRUE(fs::exists(own));
}

TEST_F(PartFilesApi, AHiddenSaveOfANeverSavedPartKeepsThePartsOwnFile) {
  ASSERT_TRUE(NewPart("orig.ekvx"));
  const std::string own = CurrentPartFullPath();
  ASSERT_TRUE(fs::exists(own));  // a new part's file is written when it is made
  const std::string target = dir_ + "out/hidden.ekvx";
  ASSERT_EQ(qv_SavePartAsHidden(target.c_str()), 0);
  EXPECT_TRUE(fs::exists(target));
  EXPECT_TRUE(fs::exists(own));
  EXPECT_EQ(CurrentPartFullPath(), own);
  // Closed unsaved, the new part's own file goes as it would have without the hidden save; the
  // hidden copy stays.
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_FALSE(fs::exists(own));
  EXPECT_TRUE(fs::exists(target));
}

TEST_F(PartFilesApi, TheHiddenFlagOfAnOpenIsPutBack) {
  ASSERT_TRUE(NewPart("orig.ekvx"));
  ASSERT_EQ(qv_SavePart(), 0);
  const std::string own = Field70();
  ASSERT_TRUE(ClosePart(true, false));
  SetHiddenSave(false);
  ASSERT_EQ(qv_OpenPartHidden(own.c_str(), 1), 0);
  EXPECT_FALSE(IsHiddenSave());
  EXPECT_EQ(Field70(), own);
}

}  // namespace
