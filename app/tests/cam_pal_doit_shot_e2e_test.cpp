// The CAM palette's two Do-It buttons (window 13, items 1 and 2) in the built program's screen
// shot: each shows its picture stretched over the item's rectangle with its caption written on
// it, dimmed as the toolkit dims a disabled picture (the caption in the disabled ink first)
// while the button cannot be used, and as it stands once it can. Item 1 needs a complete
// process and the geometry it applies to, item 2 also a selected operation.
//
// The oracle: the pictures from the images' source PNGs, the items' rectangles from the
// palette's 'DITL' in the program's resource file, the palette found on the screen by its first
// tile's picture. The caption's pixels are taken from the run where both buttons are enabled:
// there every pixel that is not the picture's must be the caption's black ink.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "app/tests/png_block.h"
#include "app/tests/process_part_homes.h"
#include "app/tests/program_run.h"
#include "app/tests/shell_layout.h"
#include "app/tests/view_part/view_part_counts.h"
#include "platform/png_codec.h"
#include "platform/tests/support/item_look.h"

namespace {

namespace fs = std::filesystem;

using itemlook::Differing;
using itemlook::Dimmed;
using shelllayout::Box;

constexpr int16_t kCamPalDitl = 44;
// The process menu and its "open a process file" item.
constexpr long kProcessMenu = 37, kOpenProcessFileItem = 2;
// The first operation tile's middle in the operation list (window 3).
constexpr int kOpTileH = 13 + 46 / 2, kOpTileV = 20 + 33 / 2;

std::string Click(int window, int h, int v) {
  const std::string at = std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN " + std::to_string(window) + " " + at + "MOUSE_UP " + std::to_string(window) + " " + at;
}

DecodedPNG SourcePicture(int id) { return shottest::SourceImage("campal/p" + std::to_string(id) + ".png"); }

// Every pixel of `img` in the mask takes the colour.
DecodedPNG Painted(DecodedPNG img, const std::vector<bool>& mask, uint8_t grey) {
  for (size_t i = 0; i < mask.size(); ++i)
    if (mask[i]) img.rgb[3 * i] = img.rgb[3 * i + 1] = img.rgb[3 * i + 2] = grey;
  return img;
}

class CamPalDoItShot : public processpart::ProcessPartHomes {
 protected:
  CamPalDoItShot() : ProcessPartHomes("kv-doitshot") {}
};

TEST_F(CamPalDoItShot, EachButtonShowsItsPictureDimmedUntilItCanBeUsedAndPlainThen) {
  int camH = 0, camV = 0;
  ASSERT_TRUE(shelllayout::ItemCentre(14000, 4, &camH, &camV));
  // The part open, its process file loaded into the empty process list, the CAM palette shown
  // by the actions palette's switch; then the lines of each run.
  const std::string pickLine = Click(9, viewpart::ScreenH(2), viewpart::ScreenV(0));
  const std::vector<std::string> runs = {
      "",                                                // 0: no geometry picked
      pickLine,                                          // 1: the rectangle's bottom side picked
      pickLine + Click(3, kOpTileH, kOpTileV),           // 2: and the first operation selected
  };
  std::vector<std::future<DecodedPNG>> shots;
  for (size_t i = 0; i < runs.size(); ++i) {
    const programrun::PrivateHome home = Home();
    ASSERT_FALSE(home.root.empty());
    const std::string script = "OPEN_FILE \"" + home.root + "part.kvx\"\n@CMD FILE_ANSWER \"" + home.root +
                               "part.eprc2\"\nMENU_SELECT " +
                               std::to_string(kProcessMenu * 65536 + kOpenProcessFileItem) + " 0\n" +
                               Click(2, camH, camV) + runs[i] + "@CMD EXIT\n";
    shots.push_back(std::async(std::launch::async, [home, script, i] {
      return shottest::ScriptShot(home, "run" + std::to_string(i), script);
    }));
  }
  std::vector<DecodedPNG> shot;
  for (auto& s : shots) shot.push_back(s.get());
  ASSERT_FALSE(HasFailure());

  // The palette's place: where its first tile's picture stands, less the tile's place in it.
  Box tile{};
  ASSERT_TRUE(shelllayout::ItemBox(kCamPalDitl, 3, &tile));
  const DecodedPNG tilePicture = SourcePicture(53);
  ASSERT_EQ(tilePicture.width, tile.width);
  int left = 0, top = 0;
  for (size_t i = 0; i < shot.size(); ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    int h = -1, v = -1;
    ASSERT_TRUE(shottest::FindPicture(shot[i], tilePicture, &h, &v)) << "the CAM palette is not shown";
    if (i == 0) {
      left = h - tile.left;
      top = v - tile.top;
    }
    ASSERT_EQ(h - tile.left, left);
    ASSERT_EQ(v - tile.top, top);
  }

  for (int item : {1, 2}) {
    SCOPED_TRACE("item " + std::to_string(item));
    Box b{};
    ASSERT_TRUE(shelllayout::ItemBox(kCamPalDitl, item, &b));
    const DecodedPNG picture = itemlook::Stretched(SourcePicture(50 + item), b.width, b.height);
    ASSERT_GT(Differing(Dimmed(picture), picture), 0) << "the picture has pixels the dimming changes";
    auto itemIn = [&](size_t run) { return shottest::Block(shot[run], left + b.left, top + b.top, b.width, b.height); };
    // The caption's pixels, from the run where the button is enabled.
    const DecodedPNG enabled = itemIn(2);
    ASSERT_EQ(enabled.rgb.size(), picture.rgb.size());
    std::vector<bool> caption(size_t(b.width * b.height), false);
    int inked = 0;
    for (size_t p = 0; p < caption.size(); ++p) {
      const uint8_t* c = &enabled.rgb[3 * p];
      const uint8_t* q = &picture.rgb[3 * p];
      if (c[0] == q[0] && c[1] == q[1] && c[2] == q[2]) continue;
      ASSERT_TRUE(c[0] == 0 && c[1] == 0 && c[2] == 0) << "pixel " << p << " is neither the picture nor the caption";
      caption[p] = true;
      ++inked;
    }
    ASSERT_GT(inked, b.width) << "the caption is written";
    ASSERT_LT(inked, b.width * b.height / 3);
    const DecodedPNG plain = Painted(picture, caption, 0);
    const DecodedPNG dimmed = Dimmed(Painted(picture, caption, itemlook::kMidGrey));
    struct Case {
      size_t run;
      bool enabled;
    };
    const std::vector<Case> cases = item == 1 ? std::vector<Case>{{0, false}, {1, true}, {2, true}}
                                              : std::vector<Case>{{0, false}, {1, false}, {2, true}};
    for (const Case& c : cases) {
      SCOPED_TRACE("run " + std::to_string(c.run));
      const DecodedPNG seen = itemIn(c.run);
      ASSERT_EQ(seen.rgb.size(), picture.rgb.size());
      EXPECT_EQ(Differing(seen, c.enabled ? plain : dimmed), 0);
    }
  }
}

}  // namespace
