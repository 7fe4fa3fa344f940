// The built program's screen shots with the shell's windows in their layers. Without a part the
// desk below the menu bar is window 0: painted black with the start-screen picture (picture 998)
// centred on it. With the demo part open, the list command palette (window 8) moved onto the
// middle of the geometry window is drawn over the drawing: its delete button shows the trash
// picture, dimmed since nothing is selected. Both pictures are read from the images' source
// PNGs, not from the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/tests/png_block.h"
#include "app/tests/program_run.h"
#include "app/tests/trash_button_pixels.h"
#include "platform/menus.h"
#include "platform/png_codec.h"

namespace {

namespace fs = std::filesystem;

using trashpixels::Differing;
using trashpixels::Dimmed;
using trashpixels::kItemInset;
using trashpixels::kItemSize;

// Window 8's new top-left corner: inside the 800 × 600 geometry window under the toolbar.
constexpr int kPaletteLeft = 400, kPaletteTop = 300;

bool IsBlack(const DecodedPNG& shot, int x, int y) {
  const uint8_t* c = &shot.rgb[(size_t(y) * shot.width + x) * 3];
  return c[0] == 0 && c[1] == 0 && c[2] == 0;
}

class WindowLayersShot : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-layershot");
    ASSERT_FALSE(where_.root.empty());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(where_.root, ec);
  }
  programrun::PrivateHome where_;
};

TEST_F(WindowLayersShot, WithoutAPartTheDeskIsWindowZeroWithTheStartScreenPictureCentred) {
  const DecodedPNG picture = shottest::SourceImage("tilelists/no_part.png");
  ASSERT_EQ(picture.width, 480);
  const DecodedPNG shot = shottest::ScriptShot(where_, "nopart", "@CMD EXIT\n");
  ASSERT_GT(shot.width, picture.width);
  // Window 0's content: the screen less the menu bar; the picture centred by integer halves.
  const int top = kMenuBarHeight, height = shot.height - kMenuBarHeight;
  const int left = (shot.width - picture.width) / 2, pictureTop = top + (height - picture.height) / 2;
  EXPECT_EQ(Differing(shottest::Block(shot, left, pictureTop, picture.width, picture.height), picture), 0)
      << "the picture at (" << left << ", " << pictureTop << ")";
  // Painted around it where no palette lies: just outside each of the picture's edges.
  EXPECT_TRUE(IsBlack(shot, left - 3, pictureTop + picture.height / 2));
  EXPECT_TRUE(IsBlack(shot, left + picture.width + 2, pictureTop + picture.height / 2));
  EXPECT_TRUE(IsBlack(shot, shot.width / 2, pictureTop - 3));
  EXPECT_TRUE(IsBlack(shot, shot.width / 2, pictureTop + picture.height + 2));
}

TEST_F(WindowLayersShot, APaletteMovedOntoTheGeometryWindowIsDrawnOverTheDrawing) {
  const DecodedPNG dimmed = Dimmed(shottest::SourceImage("trash/trash.png"));
  ASSERT_EQ(dimmed.width, kItemSize);
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx"));
  const DecodedPNG shot = shottest::ScriptShot(
      where_, "overgeo",
      "OPEN_FILE \"samples/demo-mill.ekvx\"\nMOVE_WINDOW 8 " + std::to_string(kPaletteLeft) + " " +
          std::to_string(kPaletteTop) + "\n@CMD EXIT\n");
  const DecodedPNG item =
      shottest::Block(shot, kPaletteLeft + kItemInset, kPaletteTop + kItemInset, kItemSize, kItemSize);
  EXPECT_EQ(Differing(item, dimmed), 0) << "the delete button over the geometry window";
}

}  // namespace
