// The toolpaths of the operations the user selects in the operation list, end to end: the built
// program plays a script that opens the demo part and clicks its operation tiles as the recorder
// writes clicks, and its screen at the end ("-shot") is judged by the geometry window alone. The
// oracles are the headless pictures of the part at the window's size: with every operation
// selected (make_view_part's "render", which selects them as the part opens) and without any
// ("korvanex -png"). The window must equal the first after a click on the first tile and a
// shift-click on the last, and the second once a click on an empty row has cleared the
// selection again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/geo_window_top.h"
#include "app/tests/program_run.h"
#include "app/tests/view_palette_oracle.h"
#include "platform/png_codec.h"
#include "platform/tests/support/x_test_display.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGeoWidth = 800, kGeoHeight = 600;
constexpr int kShift = 0x0200;
constexpr int kDemoOps = 5;

// A point in row r (from 1) of the operation list, in its window: 19 pixels of arrow band, then
// 34 pixels a row.
std::string RowPoint(int row) { return "30 " + std::to_string(19 + 34 * (row - 1) + 16); }

std::string Click(int row, int modifiers) {
  const std::string at = RowPoint(row) + " " + std::to_string(modifiers) + " 0\n";
  return "MOUSE_DOWN 3 " + at + "MOUSE_UP 3 " + at;
}

// The geometry window's box of the screen as a picture of its own.
DecodedPNG GeoWindowOf(const DecodedPNG& screen) {
  DecodedPNG out;
  out.width = kGeoWidth;
  out.height = kGeoHeight;
  for (int y = kGeoWindowTop; y < kGeoWindowTop + kGeoHeight; ++y)
    for (int x = 0; x < kGeoWidth; ++x) {
      const uint32_t p = palettetest::PixelOf(screen, x, y);
      out.rgb.push_back(uint8_t(p >> 16));
      out.rgb.push_back(uint8_t(p >> 8));
      out.rgb.push_back(uint8_t(p));
    }
  return out;
}

class SelectedPathsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-selpaths");
    ASSERT_FALSE(where_.root.empty());
    part_ = std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx";
    ASSERT_TRUE(fs::exists(part_));
  }
  void TearDown() override {
    std::error_code ec;
    if (!where_.root.empty()) fs::remove_all(where_.root, ec);
  }
  DecodedPNG Read(const std::string& path) {
    DecodedPNG img;
    std::string error;
    EXPECT_TRUE(ReadPNGFile(path.c_str(), &img, &error)) << path << ": " << error;
    return img;
  }
  // The geometry window after the script's lines that follow the part's opening.
  DecodedPNG WindowAfter(const std::string& name, const std::string& lines) {
    const std::string script = where_.root + name + ".txt", shot = where_.root + name + ".png";
    std::ofstream(script) << "OPEN_FILE \"" + part_ + "\"\n" + lines;
    const programrun::ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", script, "-shot", shot}, where_,
                                                              {}, std::chrono::minutes(2));
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return GeoWindowOf(Read(shot));
  }
  programrun::PrivateHome where_;
  std::string part_;
};

TEST_F(SelectedPathsRun, TheSelectedOperationsPathsAppearAndGoWithTheSelection) {
  const std::string size = std::to_string(kGeoWidth) + "x" + std::to_string(kGeoHeight);
  const std::string plainFile = where_.root + "plain.png", pathsFile = where_.root + "paths.png";
  const programrun::ProgramRun plainRun = programrun::RunProgram(
      KV_PROGRAM_BINARY, {"-png", plainFile, "-size", size, part_}, where_, {}, std::chrono::minutes(2));
  ASSERT_EQ(plainRun.exitCode, 0) << plainRun.output;
  const programrun::ProgramRun pathsRun =
      programrun::RunProgram(KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, "render", part_, pathsFile, "-size", size}, where_, {},
                             std::chrono::minutes(2));
  ASSERT_EQ(pathsRun.exitCode, 0) << pathsRun.output;
  const DecodedPNG plain = Read(plainFile), paths = Read(pathsFile);
  ASSERT_EQ(paths.width, kGeoWidth);
  ASSERT_EQ(paths.height, kGeoHeight);
  // The two oracles tell the cases apart: the demo's paths cover many pixels.
  ASSERT_GT(xtest::DifferingPixels(plain, paths), 2000u);

  const std::string selectAll = Click(1, 0) + Click(kDemoOps, kShift);
  const struct {
    const char* name;
    std::string lines;
    const DecodedPNG* want;
  } cases[] = {
      {"opened", "", &plain},
      {"all-selected", selectAll, &paths},
      {"one-then-all", Click(3, 0) + selectAll, &paths},
      {"cleared", selectAll + Click(kDemoOps + 2, 0), &plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPNG shown = WindowAfter(c.name, c.lines);
    ASSERT_EQ(shown.rgb.size(), c.want->rgb.size());
    size_t paletteOff = 0;
    EXPECT_EQ(xtest::DifferingPixels(shown, palettetest::WithPalette(*c.want, shown, &paletteOff)), 0u);
    EXPECT_EQ(paletteOff, 0u);
  }
}

}  // namespace
