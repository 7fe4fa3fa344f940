// The list command palette's delete button (window 8) with the three tile lists, end to end: the
// built program, in a private home, opens a part with operations and tools, loads a process
// file into its empty process list (Process menu item 2, the answer queued by the script), and
// then a click on a tile of the tool list (window 4), the operation list (3) or the process
// list (5) selects it; a click on the delete button deletes what is selected there.
//
// Judged from the screen shots alone (`korvanex -s … -shot`): the button's item against the
// images' source PNG of its picture, as it stands while a tile is selected and dimmed as the
// toolkit dims it before and after the delete; the clicked tile's slot shows nothing once its
// item is deleted, while the other slots of the list look as they did. The places come from the
// lists' layout (the tool list is moved out from under the geometry window first).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/png_block.h"
#include "app/tests/process_part_homes.h"
#include "app/tests/program_run.h"
#include "app/tests/shell_layout.h"
#include "app/tests/trash_button_pixels.h"
#include "platform/png_codec.h"

namespace {

namespace fs = std::filesystem;

using trashpixels::Differing;
using trashpixels::Dimmed;
using trashpixels::ItemOf;

// The tool list's place on the empty desk right of the geometry window.
constexpr int kToolsLeft = 900, kToolsTop = 100;
// The process menu and its "open a process file" item.
constexpr long kProcessMenu = 37, kOpenProcessFileItem = 2;
// A tile slot in its list window: 46 pixels wide (the first machine shows tool position ids)
// from x 13, the first from y 20, 34 apart, 33 high.
constexpr int kTileLeft = 13, kTileWidth = 46, kTileTop = 20, kTilePitch = 34, kTileHeight = 33;
constexpr int kRows = 4;

std::string Click(int window, int h, int v) {
  const std::string at = std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN " + std::to_string(window) + " " + at + "MOUSE_UP " + std::to_string(window) + " " + at;
}

// The middle of a row's tile in its window.
std::string ClickRow(int window, int row) {
  return Click(window, kTileLeft + kTileWidth / 2, kTileTop + kTilePitch * (row - 1) + kTileHeight / 2);
}

// The inside of a row's tile (its frame left out) in the shot, the list's window at (left, top).
DecodedPNG Slot(const DecodedPNG& shot, int left, int top, int row) {
  return shottest::Block(shot, left + kTileLeft + 2, top + kTileTop + kTilePitch * (row - 1) + 2, kTileWidth - 4,
                         kTileHeight - 4);
}

bool OneColour(const DecodedPNG& p) {
  for (size_t i = 3; i + 2 < p.rgb.size(); i += 3)
    if (p.rgb[i] != p.rgb[0] || p.rgb[i + 1] != p.rgb[1] || p.rgb[i + 2] != p.rgb[2]) return false;
  return !p.rgb.empty();
}

class DeleteButtonClicks : public processpart::ProcessPartHomes {
 protected:
  DeleteButtonClicks() : ProcessPartHomes("kv-deletebutton") {}
  // In that home: the part open, the tool list moved, the process file loaded; then the lines.
  static DecodedPNG Shot(const programrun::PrivateHome& where, const std::string& name, const std::string& lines) {
    const std::string script = "OPEN_FILE \"" + where.root + "part.kvx\"\nMOVE_WINDOW 4 " +
                               std::to_string(kToolsLeft) + " " + std::to_string(kToolsTop) +
                               "\n@CMD FILE_ANSWER \"" + where.root + "part.eprc2\"\nMENU_SELECT " +
                               std::to_string(kProcessMenu * 65536 + kOpenProcessFileItem) + " 0\n" + lines +
                               "@CMD EXIT\n";
    return shottest::ScriptShot(where, name, script);
  }
};

// Tool 2 stands unused (no operation asks before it goes), operation 1 is the contour, process 1
// the file's one process.
TEST_F(DeleteButtonClicks, ATileSelectedEnablesTheButtonAndItsClickDeletesItAndDimsItAgain) {
  DecodedPNG picture;
  std::string error;
  ASSERT_TRUE(trashpixels::ReadTrashPicture(&picture, &error)) << error;
  const DecodedPNG dimmed = Dimmed(picture);
  ASSERT_GT(Differing(dimmed, picture), 0);
  shelllayout::Layout layout;
  ASSERT_TRUE(shelllayout::ComputeLayout(1280, 1024, &layout));

  struct Case {
    const char* name;
    int window, left, top, row;
  };
  const Case cases[] = {
      {"tool list", 4, kToolsLeft, kToolsTop, 2},
      {"operation list", 3, layout.ops.left, layout.ops.top, 1},
      {"process list", 5, layout.processes.left, layout.processes.top, 1},
  };
  const std::string pressButton =
      Click(8, trashpixels::kItemInset + trashpixels::kItemSize / 2, trashpixels::kItemInset + trashpixels::kItemSize / 2);
  // Each list in a home of its own, side by side: the tile clicked, then the tile and the button.
  std::vector<std::future<std::pair<DecodedPNG, DecodedPNG>>> runs;
  for (const Case& c : cases) {
    const programrun::PrivateHome home = Home();
    ASSERT_FALSE(home.root.empty());
    const std::string select = ClickRow(c.window, c.row);
    runs.push_back(std::async(std::launch::async, [home, select, pressButton] {
      return std::make_pair(Shot(home, "selected", select), Shot(home, "deleted", select + pressButton));
    }));
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const auto [selected, deleted] = runs[i].get();
    ASSERT_EQ(selected.width, 1280);
    ASSERT_EQ(selected.height, 1024);
    const DecodedPNG tile = Slot(selected, c.left, c.top, c.row);
    ASSERT_FALSE(tile.rgb.empty());
    EXPECT_FALSE(OneColour(tile)) << "the selected tile shows its item";
    EXPECT_EQ(Differing(ItemOf(selected), picture), 0) << "the selected tile enables the button";
    EXPECT_EQ(Differing(ItemOf(deleted), dimmed), 0) << "with the selection deleted the button is dimmed again";
    EXPECT_TRUE(OneColour(Slot(deleted, c.left, c.top, c.row))) << "the deleted item's slot shows nothing";
    for (int row = 1; row <= kRows; ++row)
      if (row != c.row)
        EXPECT_TRUE(Slot(deleted, c.left, c.top, row).rgb == Slot(selected, c.left, c.top, row).rgb)
            << "row " << row << " keeps what it showed";
  }
}

}  // namespace
