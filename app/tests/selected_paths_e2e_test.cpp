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
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "app/tests/geo_window_top.h"
#include "app/tests/png_block.h"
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
    for (const programrun::PrivateHome& h : homes_)
      if (!h.root.empty()) fs::remove_all(h.root, ec);
  }
  DecodedPNG Read(const std::string& path) {
    DecodedPNG img;
    std::string error;
    EXPECT_TRUE(ReadPNGFile(path.c_str(), &img, &error)) << path << ": " << error;
    return img;
  }
  // A run of the program (or make_view_part) in a private home of its own, so that the runs can
  // go on side by side.
  std::future<programrun::ProgramRun> Start(const std::string& binary, const std::vector<std::string>& args) {
    homes_.push_back(programrun::MakePrivateHome("kv-selpaths-run"));
    const programrun::PrivateHome home = homes_.back();
    return std::async(std::launch::async, [binary, args, home] {
      return programrun::RunProgram(binary, args, home, {}, std::chrono::minutes(2));
    });
  }
  // A run whose script opens the part and plays the lines that follow, its screen shot at the end.
  // The tool list, which floats over the geometry window's first columns, is moved aside first,
  // so that the shot shows the window's content beside the view palette.
  std::future<programrun::ProgramRun> StartWindowAfter(const std::string& name, const std::string& lines) {
    const std::string script = where_.root + name + ".txt";
    std::ofstream(script) << shottest::kMoveToolListAside + "OPEN_FILE \"" + part_ + "\"\n" + lines;
    return Start(KV_PROGRAM_BINARY, {"-s", script, "-shot", ShotOf(name)});
  }
  std::string ShotOf(const std::string& name) const { return where_.root + name + ".png"; }
  programrun::PrivateHome where_;
  std::vector<programrun::PrivateHome> homes_;
  std::string part_;
};

TEST_F(SelectedPathsRun, TheSelectedOperationsPathsAppearAndGoWithTheSelection) {
  const std::string size = std::to_string(kGeoWidth) + "x" + std::to_string(kGeoHeight);
  const std::string plainFile = where_.root + "plain.png", pathsFile = where_.root + "paths.png";
  const std::string selectAll = Click(1, 0) + Click(kDemoOps, kShift);
  enum Want { kPlain, kPaths };
  const struct {
    const char* name;
    std::string lines;
    Want want;
  } cases[] = {
      {"opened", "", kPlain},
      {"all-selected", selectAll, kPaths},
      {"one-then-all", Click(3, 0) + selectAll, kPaths},
      {"cleared", selectAll + Click(kDemoOps + 2, 0), kPlain},
  };
  // The oracles and the cases' runs side by side: each is a program of its own.
  std::future<programrun::ProgramRun> plainRun = Start(KV_PROGRAM_BINARY, {"-png", plainFile, "-size", size, part_});
  std::future<programrun::ProgramRun> pathsRun =
      Start(KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, "render", part_, pathsFile, "-size", size});
  std::vector<std::future<programrun::ProgramRun>> runs;
  for (const auto& c : cases) runs.push_back(StartWindowAfter(c.name, c.lines));
  const programrun::ProgramRun plainDone = plainRun.get(), pathsDone = pathsRun.get();
  std::vector<programrun::ProgramRun> done;
  for (auto& r : runs) done.push_back(r.get());
  ASSERT_EQ(plainDone.exitCode, 0) << plainDone.output;
  ASSERT_EQ(pathsDone.exitCode, 0) << pathsDone.output;
  const DecodedPNG plain = Read(plainFile), paths = Read(pathsFile);
  ASSERT_EQ(paths.width, kGeoWidth);
  ASSERT_EQ(paths.height, kGeoHeight);
  // The two oracles tell the cases apart: the demo's paths cover many pixels.
  ASSERT_GT(xtest::DifferingPixels(plain, paths), 2000u);

  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(done[i].timedOut);
    EXPECT_EQ(done[i].exitCode, 0) << done[i].output;
    const DecodedPNG shown = GeoWindowOf(Read(ShotOf(c.name)));
    const DecodedPNG& want = c.want == kPlain ? plain : paths;
    ASSERT_EQ(shown.rgb.size(), want.rgb.size());
    size_t paletteOff = 0;
    EXPECT_EQ(xtest::DifferingPixels(shown, palettetest::WithPalette(want, shown, &paletteOff)), 0u);
    EXPECT_EQ(paletteOff, 0u);
  }
}

}  // namespace
