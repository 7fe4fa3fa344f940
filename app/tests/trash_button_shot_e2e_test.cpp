// The delete button of the list command palette (window 8, at the screen's bottom right corner)
// in the built program's screen shot: its item shows the trash picture, dimmed while nothing is
// selected, and as it stands once the open part's geometry is selected (Edit > Select All).
// The picture the item must show is read from the images' source PNG, not from the program.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/png_block.h"
#include "app/tests/program_menu_items.h"
#include "app/tests/program_run.h"
#include "app/tests/trash_button_pixels.h"
#include "platform/png_codec.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kEditMenu = 3;
constexpr int32_t kSelectAllCommand = 20;
using trashpixels::Differing;
using trashpixels::Dimmed;
using trashpixels::ItemOf;
using trashpixels::kItemSize;

DecodedPNG ShotOf(const programrun::PrivateHome& where, const std::string& name, const std::string& lines) {
  return shottest::ScriptShot(where, name, lines + "@CMD EXIT\n");
}

TEST(TrashButtonShot, TheItemShowsThePictureDimmedWithoutASelectionAndPlainWithOne) {
  DecodedPNG picture;
  std::string error;
  ASSERT_TRUE(trashpixels::ReadTrashPicture(&picture, &error)) << error;
  ASSERT_EQ(picture.width, kItemSize);
  ASSERT_EQ(picture.height, kItemSize);
  const DecodedPNG dimmed = Dimmed(picture);
  ASSERT_GT(Differing(dimmed, picture), 0) << "the picture has pixels the dimming changes";
  const int16_t selectAll = programrun::ProgramMenuItems({{kEditMenu, kSelectAllCommand}})[0];
  ASSERT_GT(selectAll, 0);
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx"));

  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-trashshot");
  ASSERT_FALSE(where.root.empty());
  const struct {
    const char* name;
    std::string lines;
    const DecodedPNG* expected;
  } cases[] = {
      {"no part, nothing to delete", "", &dimmed},
      {"the part open, nothing selected", "OPEN_FILE \"samples/demo-mill.ekvx\"\n", &dimmed},
      {"the part's geometry selected",
       "OPEN_FILE \"samples/demo-mill.ekvx\"\nMENU_SELECT " + std::to_string(long(kEditMenu) * 65536 + selectAll) +
           " 0\n",
       &picture},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPNG item = ItemOf(ShotOf(where, "shot" + std::to_string(n++), c.lines));
    ASSERT_EQ(item.rgb.size(), c.expected->rgb.size());
    EXPECT_EQ(Differing(item, *c.expected), 0);
    EXPECT_TRUE(item.rgb == c.expected->rgb);
  }
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
