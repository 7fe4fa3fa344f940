// The actions palette's switches (window 2, at the right edge under the menu bar) in the built
// program's screen shot: each item shows its picture from the images' source PNG, the pressed
// form (id + 100) while the switch is on, and either dimmed as the toolkit dims a disabled
// picture while no part is open. A palette one switch shows stands beside the actions palette,
// not over it, so the next switch still takes its click: with the CAD palette shown, the CAM
// palette's switch turns on and the CAM palette shows left of the actions palette.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "app/tests/png_block.h"
#include "app/tests/program_run.h"
#include "app/tests/shell_layout.h"
#include "app/tests/trash_button_pixels.h"
#include "platform/png_codec.h"

namespace {

namespace fs = std::filesystem;

using shelllayout::Box;
using trashpixels::Differing;
using trashpixels::Dimmed;

constexpr int16_t kActionsDitl = 14000;

// The picture of a switch, read from its source: the plain face or the pressed one.
DecodedPNG SwitchPicture(int item, bool pressed) {
  const int id = (item == 15 ? 31550 : item == 16 ? 31551 : item) + (pressed ? 100 : 0);
  return shottest::SourceImage("actions/p" + std::to_string(id) + ".png");
}

std::string Click(int item) {
  int h = 0, v = 0;
  EXPECT_TRUE(shelllayout::ItemCentre(kActionsDitl, item, &h, &v));
  const std::string at = std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN 2 " + at + "MOUSE_UP 2 " + at;
}

enum class Look { kPlain, kPressed, kDimmed, kDimmedPressed };

TEST(ActionsPaletteShot, EachSwitchShowsItsPictureOnOffAndDisabledAsTheStateGives) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx"));
  const std::string open = "OPEN_FILE \"samples/demo-mill.ekvx\"\n";
  const std::vector<std::string> scripts = {
      "",                              // 0: no part
      open,                            // 1: the demo part open
      open + Click(2),                 // 2: the CAD palette shown
      open + Click(2) + Click(4),      // 3: then the CAM palette's switch
  };
  // Side by side, each run in a private home of its own.
  std::vector<programrun::PrivateHome> homes;
  std::vector<std::future<DecodedPNG>> runs;
  for (size_t i = 0; i < scripts.size(); ++i) {
    homes.push_back(programrun::MakePrivateHome("kv-actionsshot"));
    ASSERT_FALSE(homes.back().root.empty());
    const programrun::PrivateHome home = homes.back();
    const std::string script = scripts[i] + "@CMD EXIT\n";
    runs.push_back(std::async(std::launch::async, [home, script, i] {
      return shottest::ScriptShot(home, "run" + std::to_string(i), script);
    }));
  }
  std::vector<DecodedPNG> shots;
  for (auto& run : runs) shots.push_back(run.get());
  for (const programrun::PrivateHome& home : homes) {
    std::error_code ec;
    fs::remove_all(home.root, ec);
  }
  ASSERT_FALSE(HasFailure());
  shelllayout::Layout l;
  ASSERT_TRUE(shelllayout::ComputeLayout(shots[0].width, shots[0].height, &l));

  struct Case {
    size_t run;
    int item;
    Look look;
  };
  std::vector<Case> cases;
  // Without a part only the first switch takes a click; the tool list, shown from the start,
  // has its switch on.
  for (int item = 1; item <= 16; ++item)
    cases.push_back({0, item, item == 1 ? Look::kPlain : item == 3 ? Look::kDimmedPressed : Look::kDimmed});
  cases.insert(cases.end(), {
                                {1, 2, Look::kPlain},
                                {1, 3, Look::kPressed},
                                {1, 4, Look::kPlain},  // the CAM palette is not shown by the open
                                {2, 1, Look::kPlain},
                                {2, 2, Look::kPressed},
                                {2, 3, Look::kPressed},
                                {2, 4, Look::kPlain},
                                {2, 5, Look::kPlain},
                                {3, 1, Look::kPlain},
                                {3, 2, Look::kPressed},
                                {3, 3, Look::kPressed},
                                {3, 4, Look::kPressed},
                                {3, 5, Look::kPlain},
                            });
  for (const Case& c : cases) {
    SCOPED_TRACE("run " + std::to_string(c.run) + ", switch " + std::to_string(c.item));
    const bool pressed = c.look == Look::kPressed || c.look == Look::kDimmedPressed;
    const DecodedPNG plain = SwitchPicture(c.item, pressed);
    const bool dimmed = c.look == Look::kDimmed || c.look == Look::kDimmedPressed;
    const DecodedPNG expected = dimmed ? Dimmed(plain) : plain;
    ASSERT_GT(Differing(Dimmed(plain), plain), 0) << "the picture has pixels the dimming changes";
    Box b{};
    ASSERT_TRUE(shelllayout::ItemBox(kActionsDitl, c.item, &b));
    const DecodedPNG item = shottest::Block(shots[c.run], l.actions.left + b.left, l.actions.top + b.top, b.width, b.height);
    ASSERT_EQ(item.rgb.size(), expected.rgb.size());
    EXPECT_EQ(Differing(item, expected), 0);
  }

  // The display toolbar's switches that need a part (window 121): without one each shows the
  // disabled face (31300, pressed 31400 for a switch that is on), with the demo part its own
  // picture (31300 + item, pressed + 100). Their pictures hold no pixel the dimming changes.
  struct ToolbarCase {
    size_t run;
    int item, picture;
  };
  const ToolbarCase toolbarCases[] = {{0, 14, 31300}, {0, 16, 31300}, {0, 20, 31300}, {0, 21, 31300},
                                      {0, 23, 31400}, {1, 14, 31314}, {1, 16, 31425}, {1, 20, 31323},
                                      {1, 21, 31325}, {1, 23, 31429}};
  for (const ToolbarCase& c : toolbarCases) {
    SCOPED_TRACE("run " + std::to_string(c.run) + ", toolbar item " + std::to_string(c.item));
    const DecodedPNG expected = shottest::SourceImage("toolbar/p" + std::to_string(c.picture) + ".png");
    ASSERT_FALSE(expected.rgb.empty());
    Box b{};
    ASSERT_TRUE(shelllayout::ItemBox(13098, c.item, &b));
    const DecodedPNG item = shottest::Block(shots[c.run], l.toolbar.left + b.left, l.toolbar.top + b.top, b.width, b.height);
    ASSERT_EQ(item.rgb.size(), expected.rgb.size());
    EXPECT_EQ(Differing(item, expected), 0);
  }

  // The CAM palette (window 13) stands left of the actions palette below the toolbar: a stretch
  // of desk there in the run with the CAD palette alone is covered once its switch is on.
  const uint32_t desk = shelllayout::Pixel(shots[1], shots[1].width / 2, shots[1].height - 30);
  const Box beside{l.actions.left - 300, l.toolbar.bottom() + 30, 100, 20};
  EXPECT_LT(shelllayout::CoveredShare(shots[2], beside, desk), 0.05);
  EXPECT_GT(shelllayout::CoveredShare(shots[3], beside, desk), 0.95) << "the CAM palette is not shown";
}

}  // namespace
