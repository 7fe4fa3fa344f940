// The built program's own resources that plug-ins read: the 256-colour table of written images
// equals the toolbox's 8-bit colour table, and the language file carries the culture "en-US".
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "plugins/api/api_app_info.h"
#include "plugins/api/api_files.h"
#include "services/res_access.h"

namespace {

std::string ProgramFolder() { return std::filesystem::path(KV_PROGRAM_BINARY).parent_path().string(); }

class ProgramImageResources : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = refnums;
    program_ = openresfile((ProgramFolder() + "/kvmain.rsc").c_str(), fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile((ProgramFolder() + "/../Res/english.LOC").c_str(), fsRdPerm);
    ASSERT_GT(language_, 0);
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
  }
  void TearDown() override {
    CloseResFile(program_);
    CloseResFile(language_);
    refnums = saved_;
  }
  RefNums saved_{};
  int16_t program_ = -1, language_ = -1;
};

TEST_F(ProgramImageResources, ThePaletteIsTheToolboxColourTable) {
  UseResFile(program_);
  uint8_t table[1024];
  ASSERT_TRUE(LoadImagePalette(table));
  for (int32_t i = 0; i < 256; ++i) {
    RGBColor c{};
    Index2Color(i, &c);
    EXPECT_EQ(table[4 * i + 0], c.blue >> 8) << i;
    EXPECT_EQ(table[4 * i + 1], c.green >> 8) << i;
    EXPECT_EQ(table[4 * i + 2], c.red >> 8) << i;
    EXPECT_EQ(table[4 * i + 3], 0) << i;
  }
}

TEST_F(ProgramImageResources, TheLanguageFilesCulture) {
  char text[16];
  ASSERT_EQ(qv_GetCultureName(text, sizeof text), 0);
  EXPECT_STREQ(text, "en-US");
  ASSERT_EQ(qv_GetCultureName(text, 3), 0);
  EXPECT_STREQ(text, "en");
}

}  // namespace
