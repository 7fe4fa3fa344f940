// The built program's own resources that plug-ins read: the 256-colour table of written images
// equals the toolbox's 8-bit colour table, and the language file carries the culture "en-US".
#include <gtest/gtest.h>

#include "app/tests/program_dialog_fixture.h"
#include "platform/toolbox_util.h"
#include "plugins/api/api_app_info.h"
#include "plugins/api/api_files.h"

namespace {

class ProgramImageResources : public ::testing::Test {
 protected:
  void SetUp() override { files_.Open(); }
  void TearDown() override { files_.Close(); }
  programdlgtest::ProgramResourceFiles files_;
};

TEST_F(ProgramImageResources, ThePaletteIsTheToolboxColourTable) {
  UseResFile(files_.program());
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
