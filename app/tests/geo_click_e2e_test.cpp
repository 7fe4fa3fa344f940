// A click in the geometry window selects what lies under it, end to end: the built program, in a
// private home, opens the view part (four points, a 4 x 3 rectangle of four lines from the origin,
// a full circle and a half circle, in a view of known zoom and pan), clicks on the rectangle's
// bottom side with a "MOUSE_DOWN" and "MOUSE_UP" in window 9, types Delete and writes the
// geometry counts to the QA log.
//
// The oracle: the part's construction (4 points, 4 lines, 2 circles) and the screen place of a
// world point worked out from the view's zoom and pan. One click deletes one line; a shift-click
// on a second side before the Delete takes two; a click on empty space deletes nothing; a second
// click on the same line takes it off the selection again, with or without shift.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/tests/png_block.h"
#include "app/tests/program_run.h"
#include "app/tests/view_part/view_part_counts.h"
#include "platform/png_codec.h"

namespace {

namespace fs = std::filesystem;

constexpr int kShiftKey = 0x0200;

using viewpart::Counts;
using viewpart::DumpedCounts;
using viewpart::ScreenH;
using viewpart::ScreenV;

// A press and release at the world point in window 9.
std::string Click(double x, double y, int modifiers) {
  const std::string at =
      std::to_string(ScreenH(x)) + " " + std::to_string(ScreenV(y)) + " " + std::to_string(modifiers) + " 0\n";
  return "MOUSE_DOWN 9 " + at + "MOUSE_UP 9 " + at;
}

class GeoClickRun : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-geoclick");
    ASSERT_FALSE(where_.root.empty());
    const programrun::ProgramRun made = programrun::RunProgram(
        KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, where_.root + "view.kvx"}, where_, {}, std::chrono::minutes(2));
    ASSERT_EQ(made.exitCode, 0) << made.output;
  }
  void TearDown() override {
    std::error_code ec;
    if (!where_.root.empty()) fs::remove_all(where_.root, ec);
  }
  std::vector<Counts> Play(const std::string& name, const std::string& lines) {
    const std::string script = where_.root + name + ".txt";
    const std::string qa = where_.root + name + "_qa.txt";
    std::ofstream(script) << "@CMD ERR_LOG \"" << qa << "\"\n"
                          << "OPEN_FILE \"" << where_.root << "view.kvx\"\n@CMD DUMP_GEOM_COUNTS\n"
                          << lines << "KEY_DOWN 127 0\nKEY_UP 127 0\n@CMD DUMP_GEOM_COUNTS\n@CMD EXIT\n";
    const programrun::ProgramRun run =
        programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", script}, where_, {}, std::chrono::minutes(2));
    if (run.timedOut) ADD_FAILURE() << name << ": the run did not end within two minutes";
    EXPECT_EQ(run.exitCode, 0) << name << ": " << run.output;
    return DumpedCounts(programrun::ReadText(qa));
  }
  programrun::PrivateHome where_;
};

TEST_F(GeoClickRun, TheClickedLinesAreTheOnesDeleted) {
  const Counts original{4, 4, 2};
  struct Case {
    const char* name;
    std::string clicks;
    Counts after;
  };
  const Case cases[] = {
      {"one", Click(2, 0, 0), {4, 3, 2}},
      {"two", Click(2, 0, 0) + Click(0, 0.75, kShiftKey), {4, 2, 2}},
      {"none", Click(3.5, 0.75, 0), original},
      {"again", Click(2, 0, 0) + Click(2, 0, 0), original},
      {"shift-again", Click(2, 0, 0) + Click(0, 0.75, kShiftKey) + Click(2, 0, kShiftKey), {4, 3, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Play(c.name, c.clicks), (std::vector<Counts>{original, c.after})) << c.name;
  }
}

// The picture: the screen after a click on the rectangle's bottom side differs from the screen
// without the click only along that side (and in the delete button, which the selection
// enables), which is drawn again from end to end in the selection's pen (never the side's normal one); after a second click on empty space the screen is the unclicked one again. The
// run without a click is the reference image, made by the same program in the same run.
TEST_F(GeoClickRun, ThePickedLineIsDrawnInTheSelectionPenAndNothingElseChanges) {
  // The geometry window's content under the menu bar and the toolbar.
  constexpr int kGeoTop = 46;
  auto shoot = [&](const std::string& name, const std::string& clicks, DecodedPNG* out) {
    const std::string script = where_.root + name + ".txt";
    const std::string path = where_.root + name + ".png";
    std::ofstream(script) << "OPEN_FILE \"" << where_.root << "view.kvx\"\n" << clicks << "@CMD EXIT\n";
    const programrun::ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", script, "-shot", path}, where_,
                                                              {}, std::chrono::minutes(2));
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(path.c_str(), out, &error)) << error;
  };
  DecodedPNG before, picked, again;
  ASSERT_NO_FATAL_FAILURE(shoot("before", "", &before));
  ASSERT_NO_FATAL_FAILURE(shoot("picked", Click(2, 0, 0), &picked));
  ASSERT_NO_FATAL_FAILURE(shoot("again", Click(2, 0, 0) + Click(3.5, 0.75, 0), &again));
  ASSERT_EQ(picked.width, before.width);
  ASSERT_EQ(picked.height, before.height);
  auto px = [](const DecodedPNG& img, int x, int y) {
    const size_t i = size_t((y * img.width + x) * 3);
    return (uint32_t(img.rgb[i]) << 16) | (uint32_t(img.rgb[i + 1]) << 8) | img.rgb[i + 2];
  };
  // The side's screen row and ends.
  const int row = ScreenV(0) + kGeoTop, left = ScreenH(0), right = ScreenH(viewpart::kRectWidth);
  // The side in the normal pen before the click, at its middle.
  const uint32_t normal = px(before, ScreenH(viewpart::kRectWidth / 2), row);
  ASSERT_NE(normal, px(before, ScreenH(viewpart::kRectWidth / 2), row - 5)) << "the side is drawn there";
  // The delete button (window 8's item, the 32-pixel square 4 pixels inside the 40-pixel palette
  // at the screen's bottom right corner) is enabled by the pick: it is drawn undimmed.
  const int trashLeft = before.width - 36, trashTop = before.height - 36;
  auto inTrash = [&](int x, int y) { return x >= trashLeft && x < trashLeft + 32 && y >= trashTop && y < trashTop + 32; };
  int changed = 0, outside = 0, inNormalPen = 0, trashChanged = 0, minX = before.width, maxX = -1;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      if (px(before, x, y) == px(picked, x, y)) continue;
      if (inTrash(x, y)) {
        ++trashChanged;
        continue;
      }
      ++changed;
      if (std::abs(y - row) > 2 || x < left - 2 || x > right + 2) ++outside;
      if (px(picked, x, y) == normal) ++inNormalPen;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  EXPECT_EQ(outside, 0) << "only the side changes";
  EXPECT_GT(trashChanged, 0) << "the delete button is enabled by the selection";
  EXPECT_GE(changed, (right - left) / 2) << "the side is drawn again along its length";
  EXPECT_LE(minX, left + 8);
  EXPECT_GE(maxX, right - 8);
  EXPECT_EQ(inNormalPen, 0) << "what changed is in the selection's pen";
  EXPECT_EQ(again.rgb, before.rgb) << "a click on empty space draws it in the normal pen again";
}

}  // namespace
