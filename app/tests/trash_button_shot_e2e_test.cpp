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
#include "platform/png_codec.h"

namespace {

namespace fs = std::filesystem;

// The palette is 40 pixels square; its one item is the 32-pixel square 4 pixels in.
constexpr int kPaletteSize = 40, kItemInset = 4, kItemSize = 32;
constexpr int16_t kEditMenu = 3;
constexpr int32_t kSelectAllCommand = 20;

DecodedPNG ShotOf(const programrun::PrivateHome& where, const std::string& name, const std::string& lines) {
  return shottest::ScriptShot(where, name, lines + "@CMD EXIT\n");
}

DecodedPNG ItemOf(const DecodedPNG& shot) {
  return shottest::Block(shot, shot.width - kPaletteSize + kItemInset, shot.height - kPaletteSize + kItemInset,
                         kItemSize, kItemSize);
}

// The dimmed look of a picture: its mid grey and the near black trade places.
DecodedPNG Dimmed(DecodedPNG p) {
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
    uint8_t* c = &p.rgb[i];
    const bool grey = c[0] == 0x73 && c[1] == 0x73 && c[2] == 0x73;
    const bool dark = c[0] == 0x05 && c[1] == 0x05 && c[2] == 0x05;
    if (grey) c[0] = c[1] = c[2] = 0x05;
    if (dark) c[0] = c[1] = c[2] = 0x73;
  }
  return p;
}

int Differing(const DecodedPNG& a, const DecodedPNG& b) {
  int n = 0;
  for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
    n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2] ? 1 : 0;
  return n;
}

TEST(TrashButtonShot, TheItemShowsThePictureDimmedWithoutASelectionAndPlainWithOne) {
  DecodedPNG picture;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(KV_RESOURCES_SOURCE "/images/trash/trash.png", &picture, &error)) << error;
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
