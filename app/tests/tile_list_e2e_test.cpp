// The tile lists end to end: the built program plays a script in a private home whose
// "UIState.dat" keeps 10 operation tiles. The script opens the demo part, turns the CAM palette
// on (item 4 of the actions palette, window 2), which shows the operations list (window 3), and
// drags the list's bottom edge two tile heights down (the press on its lowest rows, the size the
// drag ended at, the release). The run leaves 12 operation tiles in "UIState.dat"; the next
// start shows the list 12 tiles high again, as its screen shot tells.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "app/tests/shell_layout.h"
#include "platform/config_file.h"
#include "platform/png_codec.h"

namespace {

namespace fs = std::filesystem;

// The operations list lies at the screen's right edge below the actions palette: its window
// starts 360 pixels down (the menu bar's 20 and the palette's 340) and is 61 pixels wide (the
// demo machine shows tool position ids).
constexpr int kListTop = 360, kListWidth = 61, kScreenWidth = 1280;
constexpr int kPitch = 34;
int ListHeight(int tiles) { return tiles * kPitch + 39; }

class TileListRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-tilelists");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
    state_ = root_ + "home/.config/korvanex/UIState.dat";
    fs::create_directories(fs::path(state_).parent_path());
    ASSERT_TRUE(fs::exists(std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx"));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // "TLCINFO" of the run's state file; empty when it holds none.
  std::vector<int32_t> TileCounts() { return shelllayout::TileCounts(state_); }
  void StoreTileCounts(int32_t ops, int32_t tools, int32_t processes) {
    uint8_t b[16];
    const int32_t v[4] = {1, ops, tools, processes};
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 4; ++k) b[4 * i + k] = uint8_t(uint32_t(v[i]) >> (8 * k));
    ConfigFileRef f = nullptr;
    ASSERT_EQ(qv_OpenConfigFile(state_.c_str(), &f), 0);
    ASSERT_EQ(qv_PutConfigFileRecord(f, "TLCINFO", 16, b), 0);
    ASSERT_EQ(qv_CloseConfigFile(f, 1), 0);
  }
  // Closing the part turns the actions palette's items off, the CAM palette and its lists with
  // them: a run that ends in a shot of the lists leaves the part open (the program closes it
  // after the shot).
  std::string Script(const std::string& name, const std::string& body, bool closePart = true) {
    std::string text = "@CMD ERR_LOG \"" + root_ + name + ".qa.txt\"\n";
    text += "OPEN_FILE \"samples/demo-mill.ekvx\"\n";
    // The CAM palette's item of the actions palette: {70, 5, 90, 25}.
    text += "MOUSE_DOWN 2 15 80 0 0\nMOUSE_UP 2 15 80 0 0\n";
    text += body;
    if (closePart) text += "@CMD NO_SAVE_CLOSE\n";
    text += "@CMD EXIT\n";
    const std::string path = root_ + name + ".txt";
    std::ofstream(path) << text;
    return path;
  }
  std::string root_;
  std::string state_;
};

uint32_t Pixel(const DecodedPNG& shot, int x, int y) {
  const size_t at = size_t((y * shot.width + x) * 3);
  return uint32_t(shot.rgb[at]) << 16 | uint32_t(shot.rgb[at + 1]) << 8 | shot.rgb[at + 2];
}

TEST_F(TileListRun, DraggingTheOperationsListsBottomEdgeAddsTilesThatTheNextStartShows) {
  StoreTileCounts(10, 5, 5);
  const int oldHeight = ListHeight(10);
  const int pressV = oldHeight - 2;
  const std::string drag = "MOUSE_DOWN 3 30 " + std::to_string(pressV) + " 0 0\nSIZE_WINDOW 3 " +
                           std::to_string(int64_t(oldHeight + 2 * kPitch) << 16 | kListWidth) +
                           "\nMOUSE_UP 3 30 " + std::to_string(pressV + 2 * kPitch) + " 0 0\n";
  const programrun::ProgramRun first =
      programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", Script("drag", drag)});
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const std::string qa = programrun::ReadText(root_ + "drag.qa.txt");
  EXPECT_EQ(qa.find("which has no open window"), std::string::npos) << qa;
  EXPECT_EQ(TileCounts(), (std::vector<int32_t>{1, 12, 5, 5}));

  // The next start arranges the list from the stored counts.
  const std::string shotPath = root_ + "next.png";
  const programrun::ProgramRun next =
      programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", Script("next", "", false), "-shot", shotPath});
  ASSERT_EQ(next.exitCode, 0) << next.output;
  EXPECT_EQ(TileCounts(), (std::vector<int32_t>{1, 12, 5, 5}));
  DecodedPNG shot;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(shotPath.c_str(), &shot, &error)) << error;
  ASSERT_EQ(shot.width, kScreenWidth);
  // A column through the list against the same rows of the desk beside it: the list covers the
  // rows of 12 tiles and ends there (within its frame's few pixels), 68 rows below where 10
  // tiles would end.
  const int x = kScreenWidth - kListWidth / 2;
  const int desk = kScreenWidth - 200;
  int end = kListTop + 10;
  while (end < shot.height && Pixel(shot, x, end) != Pixel(shot, desk, end)) ++end;
  EXPECT_NEAR(end, kListTop + ListHeight(12), 4);
}

}  // namespace
