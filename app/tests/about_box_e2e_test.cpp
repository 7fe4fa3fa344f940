// The About box end to end: the built program plays a script that chooses About from the
// application menu (menu 1, item 1); the run's screen shot shows the box with its logo, the
// version text and the License tab.
#include "app/tests/program_run.h"
#include "platform/png_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class AboutBoxRun : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-about");
    ASSERT_FALSE(where_.root.empty());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(where_.root, ec);
  }
  programrun::PrivateHome where_;
};

TEST_F(AboutBoxRun, ChoosingAboutShowsTheBoxWithItsLogoVersionAndLicenseTab) {
  std::ofstream(where_.root + "about.txt") << "// The application menu (1), item 1: About\n"
                                           << "MENU_SELECT " << 1L * 65536 + 1 << " 0\n";
  const programrun::ProgramRun run =
      programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", where_.root + "about.txt", "-shot", "shot.png"}, where_, {},
                             std::chrono::seconds(120));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  DecodedPNG shot, golden;
  std::string error;
  ASSERT_TRUE(ReadPNGFile((where_.root + "shot.png").c_str(), &shot, &error)) << error << run.output;
  const std::string goldenPath = std::string(KV_APP_TEST_DATA) + "/about_box_shot.png";
  if (std::getenv("KV_UPDATE_GOLDEN")) fs::copy_file(where_.root + "shot.png", goldenPath, fs::copy_options::overwrite_existing);
  ASSERT_TRUE(ReadPNGFile(goldenPath.c_str(), &golden, &error)) << error;
  EXPECT_TRUE(shot.width == golden.width && shot.height == golden.height && shot.rgb == golden.rgb)
      << "the screen shot differs from " << goldenPath << "; this run's is in " << where_.root;
  // The logo's band (dark blue) lies on the screen: the box was drawn, not only framed.
  size_t band = 0;
  for (size_t i = 0; i + 2 < shot.rgb.size(); i += 3)
    if (shot.rgb[i] == 28 && shot.rgb[i + 1] == 52 && shot.rgb[i + 2] == 96) ++band;
  EXPECT_GE(band, 390u);  // its top row
}

}  // namespace
