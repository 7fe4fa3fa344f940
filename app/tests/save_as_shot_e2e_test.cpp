// A part saved under another name still shows in the geometry window: the built program opens
// the demo part and takes a whole-screen shot, once right after the opening and once after a
// SAVE_AS; the geometry window's area is the same in both shots. (The part's preview, made as
// the part is saved, draws the part into the window's image at the preview's size.)
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/png_block.h"
#include "app/tests/program_run.h"
#include "platform/png_codec.h"

namespace {

namespace fs = std::filesystem;

DecodedPNG ShotAfter(const programrun::PrivateHome& where, const std::string& name, const std::string& lines) {
  return shottest::ScriptShot(where, name, "OPEN_FILE \"samples/demo-mill.ekvx\"\n" + lines + "@CMD EXIT\n");
}

int NonBlack(const DecodedPNG& block) {
  int n = 0;
  for (size_t i = 0; i + 2 < block.rgb.size(); i += 3)
    n += (block.rgb[i] | block.rgb[i + 1] | block.rgb[i + 2]) != 0 ? 1 : 0;
  return n;
}

TEST(SaveAsShot, TheGeometryWindowShowsThePartAfterASaveAs) {
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-saveshot");
  ASSERT_FALSE(where.root.empty());
  const DecodedPNG opened = ShotAfter(where, "opened", "");
  const DecodedPNG saved = ShotAfter(where, "saved", "SAVE_AS \"" + where.root + "copy.ekvx\"\n");
  ASSERT_TRUE(fs::exists(where.root + "copy.ekvx"));
  // Inside the geometry window, below the toolbar and right of the view palette.
  const DecodedPNG before = shottest::Block(opened, 120, 60, 660, 560);
  const DecodedPNG after = shottest::Block(saved, 120, 60, 660, 560);
  ASSERT_FALSE(before.rgb.empty());
  ASSERT_FALSE(after.rgb.empty());
  ASSERT_GT(NonBlack(before), 1000) << "the opened part's geometry shows";
  EXPECT_EQ(NonBlack(after), NonBlack(before));
  EXPECT_TRUE(after.rgb == before.rgb) << "the saved part's window shows what the opened one showed";
}

}  // namespace
