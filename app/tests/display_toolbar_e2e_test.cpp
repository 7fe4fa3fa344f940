// The display-options toolbar end to end: the built program plays a script in a private home
// that clicks item 5 (geometry shown) of window 121 at its centre with MOUSE_DOWN and MOUSE_UP
// and opens the demo part. The choice is the toolbar's stored default: the defaults file the run
// leaves in the user's folder ("sysdef.rsc") holds 'EngV' 121 with item 5's +0 off, and a second run
// of the same script, which starts from that file, turns it on again.
//
// The start screen's shot shows the toolbar's switches as their pictures: each switch's part of
// the shot is, pixel for pixel, its picture file of resources/images/toolbar (on: the pressed
// picture, number + 100), the picture the toolkit draws into the item on the window's update.
//
// A click on item 5 before the part opens leaves the part's geometry window empty in the run's
// shot, taken before the script's end closes the part (app/tests/data/
// display_toolbar_geometry_off.png); the next run starts with geometry off, and its click shows
// the geometry window as "korvanex -png" draws the same part.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/png_block.h"
#include "app/tests/program_run.h"
#include "platform/memory.h"
#include "platform/png_codec.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {

namespace fs = std::filesystem;

// Item 5 of dialog 13098 is {3, 26, 23, 46}; window 4 is not open, so the toolbar's content
// starts at the screen's left edge and the script's point is the item's centre in the window.
constexpr int kItem5H = 36, kItem5V = 13;

class DisplayToolbarRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-toolbar");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
    ASSERT_TRUE(fs::exists(std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx"));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // The part opens, then the user clicks the toolbar's item 5: the geometry window lies under
  // the toolbar's strip, so the click reaches the toolbar.
  std::string Script(const std::string& name, bool click) {
    std::string text = "@CMD ERR_LOG \"" + root_ + name + ".qa.txt\"\n";
    text += "OPEN_FILE \"samples/demo-mill.ekvx\"\n";
    if (click) {
      // The view palette floats over the top left corner of the desk, where item 5 is: the
      // user moves it aside first.
      text += "MOVE_WINDOW 12 600 400\n";
      const std::string at = std::to_string(kItem5H) + " " + std::to_string(kItem5V);
      text += "MOUSE_DOWN 121 " + at + " 0 0\nMOUSE_UP 121 " + at + " 0 0\n";
    }
    text += "@CMD DUMP_GEOM_COUNTS\n@CMD ERR_END\n@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
    const std::string path = root_ + name + ".txt";
    std::ofstream(path) << text;
    return path;
  }

  programrun::ProgramRun Run(const std::string& script) {
    return programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", script});
  }

  // The toolbar's stored record in the defaults file the run left ("sysdef.rsc" of the user's
  // folder): 20 bytes, item 5 (geometry shown) at +0 and item 6 (solids shown) at +1; empty
  // when there is none.
  std::vector<uint8_t> StoredToolbar() {
    const std::string path = root_ + "home/.config/korvanex/sysdef.rsc";
    if (!fs::exists(path)) return {};
    const int16_t saved = CurResFile();
    const int16_t ref = openresfile(path.c_str(), fsRdPerm);
    if (ref <= 0) return {};
    std::vector<uint8_t> bytes;
    if (Handle h = Get1ResInFile(ref, FourCC("EngV"), 121, true)) {
      bytes.resize(size_t(GetHandleSize(h)));
      std::memcpy(bytes.data(), *h, bytes.size());
    }
    CloseResFile(ref);
    UseResFile(saved);
    return bytes;
  }

  std::string root_;
};

TEST_F(DisplayToolbarRun, TheClickOnItem5IsStoredAndTheNextRunStartsFromIt) {
  // A run without the click stores the toolbar's start state: geometry shown.
  const programrun::ProgramRun plain = Run(Script("plain", false));
  ASSERT_EQ(plain.exitCode, 0) << plain.output;
  std::vector<uint8_t> stored = StoredToolbar();
  ASSERT_EQ(stored.size(), 20u) << "the toolbar's defaults are made at its first opening";
  EXPECT_EQ(stored[0], 1);

  const programrun::ProgramRun off = Run(Script("off", true));
  ASSERT_EQ(off.exitCode, 0) << off.output;
  const std::string qa = programrun::ReadText(root_ + "off.qa.txt");
  EXPECT_EQ(qa.find("MOUSE_DOWN for window 121"), std::string::npos) << qa;
  stored = StoredToolbar();
  ASSERT_EQ(stored.size(), 20u);
  EXPECT_EQ(stored[0], 0) << "the click turned geometry off and stored it";
  EXPECT_EQ(stored[1], 1) << "the other items are left as they were";

  // The next run reads item 5 off from the file: the same click turns it on again.
  const programrun::ProgramRun on = Run(Script("on", true));
  ASSERT_EQ(on.exitCode, 0) << on.output;
  stored = StoredToolbar();
  ASSERT_EQ(stored.size(), 20u);
  EXPECT_EQ(stored[0], 1);
}

// The toolbar's content starts under the menu bar (20 pixels), where the tool list's window ends:
// the tool list (window 4) is laid out 61 pixels wide (the 46-pixel tiles that show the tool
// position ids of the program's first machine, and 15 more).
constexpr int kToolbarTop = 20, kToolbarLeft = 61;

// The shot's block of a picture's size at a global point equals the picture's pixels.
bool BlockIs(const DecodedPNG& shot, int left, int top, const DecodedPNG& picture, std::string* why) {
  if (left + picture.width > shot.width || top + picture.height > shot.height) {
    *why = "the block lies outside the shot";
    return false;
  }
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const uint8_t want = picture.rgb[size_t((y * picture.width + x) * 3 + c)];
        const uint8_t got = shot.rgb[size_t(((top + y) * shot.width + left + x) * 3 + c)];
        if (want != got) {
          *why = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") channel " + std::to_string(c) +
                 ": " + std::to_string(got) + " instead of " + std::to_string(want);
          return false;
        }
      }
  return true;
}

TEST_F(DisplayToolbarRun, TheStartScreenShowsTheSwitchesAsTheirPictures) {
  const std::string script = root_ + "start.txt";
  // The view palette floats over the switches: the user moves it aside.
  std::ofstream(script) << "MOVE_WINDOW 12 600 400\n@CMD EXIT\n";
  const std::string shotPath = root_ + "start.png";
  const programrun::PrivateHome where = programrun::PrivateHomeAt(root_);
  const programrun::ProgramRun run =
      programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", script, "-shot", shotPath}, where, {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  DecodedPNG shot;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(shotPath.c_str(), &shot, &error)) << error;
  // Switches enabled without a part, their local rectangle's top left and the picture the
  // toolbar record's factory values show: geometry (5), solids (6) and the geometry window's
  // flag (8) on.
  struct Case {
    int item, left, top, picture;
  };
  const Case cases[] = {{5, 26, 3, 31405}, {6, 48, 3, 31406}, {8, 92, 3, 31408}};
  for (const Case& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.item));
    DecodedPNG picture;
    const std::string file = std::string(KV_RESOURCES_SOURCE) + "/images/toolbar/p" + std::to_string(c.picture) + ".png";
    ASSERT_TRUE(ReadPNGFile(file.c_str(), &picture, &error)) << error;
    std::string why;
    EXPECT_TRUE(BlockIs(shot, kToolbarLeft + c.left, kToolbarTop + c.top, picture, &why)) << why;
  }
}

// The geometry window's content of a shot: its default size (800 x 600) at the screen's left
// edge under the menu bar.
constexpr int kGeoLeft = 0, kGeoTop = kToolbarTop + 26, kGeoWidth = 800, kGeoHeight = 600;

using shottest::Block;

TEST_F(DisplayToolbarRun, AClickHidesThePartsGeometryAndTheNextRunsClickShowsIt) {
  const programrun::PrivateHome where = programrun::PrivateHomeAt(root_);
  // The part opens under the toolbar, then the click on item 5; the view palette and the tool
  // list are moved off both first so that the shot shows the window's content alone.
  const std::string at = std::to_string(kItem5H) + " " + std::to_string(kItem5V);
  const std::string script = root_ + "open-click.txt";
  std::ofstream(script) << shottest::kMoveFloatingWindowsAside << "OPEN_FILE \"samples/demo-mill.ekvx\"\nMOUSE_DOWN 121 " << at
                        << " 0 0\nMOUSE_UP 121 " << at << " 0 0\n@CMD EXIT\n";
  auto shoot = [&](const std::string& name, DecodedPNG* geo) {
    const std::string path = root_ + name + ".png";
    const programrun::ProgramRun run =
        programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", script, "-shot", path}, where, {}, std::chrono::minutes(2));
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    DecodedPNG shot;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(path.c_str(), &shot, &error)) << error;
    *geo = Block(shot, kGeoLeft, kGeoTop, kGeoWidth, kGeoHeight);
    ASSERT_EQ(geo->width, kGeoWidth) << "the shot is smaller than the geometry window";
  };

  DecodedPNG off;
  shoot("off", &off);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(StoredToolbar().size(), 20u);
  EXPECT_EQ(StoredToolbar()[0], 0) << "the click reached the toolbar";
  const std::string goldenPath = std::string(KV_APP_TEST_DATA) + "/display_toolbar_geometry_off.png";
  if (std::getenv("KV_UPDATE_GOLDEN"))
    WriteRGBAsPNGFile(goldenPath.c_str(), off.width, off.height, off.rgb.data());
  DecodedPNG golden;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(goldenPath.c_str(), &golden, &error)) << error;
  EXPECT_TRUE(off.width == golden.width && off.height == golden.height && off.rgb == golden.rgb)
      << "the geometry window differs from " << goldenPath;

  // The second run starts with geometry off; its click turns it on.
  DecodedPNG on;
  shoot("on", &on);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(StoredToolbar().at(0), 1);
  const std::string pngPath = root_ + "drawn.png";
  const programrun::ProgramRun drawn = programrun::RunProgram(
      KV_PROGRAM_BINARY, {"-png", pngPath, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx"},
      programrun::PrivateHomeAt(root_), {}, std::chrono::minutes(2));
  ASSERT_EQ(drawn.exitCode, 0) << drawn.output;
  DecodedPNG picture;
  ASSERT_TRUE(ReadPNGFile(pngPath.c_str(), &picture, &error)) << error;
  ASSERT_EQ(picture.width, kGeoWidth);
  ASSERT_EQ(picture.height, kGeoHeight);
  EXPECT_FALSE(on.rgb == off.rgb) << "the geometry came back";
  EXPECT_TRUE(on.rgb == picture.rgb) << "the geometry window differs from the -png picture";
}

}  // namespace
