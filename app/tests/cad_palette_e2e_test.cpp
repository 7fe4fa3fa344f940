// The CAD palette end to end: the built program plays a script in a private home that opens the
// rectangle sample part (four lines round [0, 4] x [0, 2]: L1 the bottom, L2 the right side, L3
// the top, L4 the left side), moves the display toolbar out of the way and shows the CAD palette
// from the actions palette (window 2, item 2). With everything selected (Edit > Select All) the
// palette's point item (lines selected: the intersection of two lines) opens the prompt window
// (window 11); "L1" and "L2" are typed into its two fields and OK makes their corner point;
// again with "L3" and "L4". With both points selected, the palette's line item opens the prompt
// of the line through two points; "P1" and "P2" typed and OK make the line. The part is exported
// as DXF, once with the line and once after one Undo. Debian's ezdxf reads both files: the
// corners where the sides' equations meet, the line joining them (length sqrt(20) by
// Pythagoras), and after the Undo the points without the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/dxf_entities.h"
#include "app/tests/program_menu_items.h"
#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kEditMenu = 3;
constexpr int32_t kUndoCommand = 16, kSelectAllCommand = 20;

// Item centres in their windows' local coordinates: the actions palette's CAD palette switch
// (item 2 of dialog 14000, {30, 5, 50, 25}); the palette's first and second items (dialog
// 14001, {2, 2, 26, 26} and {2, 28, 26, 52}); the prompt's first field and its OK (dialog 14002,
// items 5 {8, 84, 26, 184} and 2 {176, 228, 196, 288}).
constexpr int kActionsCadH = 15, kActionsCadV = 40;
constexpr int kPaletteItem1H = 14, kPaletteItem2H = 40, kPaletteItemV = 14;
constexpr int kFieldH = 134, kFieldV = 17;
constexpr int kOKH = 258, kOKV = 186;

std::string Click(int window, int h, int v) {
  const std::string at = std::to_string(window) + " " + std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN " + at + "MOUSE_UP " + at;
}

// OK closes the prompt on the press: its release would find no window.
std::string Press(int window, int h, int v) {
  return "MOUSE_DOWN " + std::to_string(window) + " " + std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
}

std::string Keys(const std::string& typed) {
  std::string out;
  for (char c : typed) out += "KEY_DOWN " + std::to_string(int(c)) + " 0\n";
  return out;
}

// Debian's ezdxf on the file, its points in order.
dxfread::Entities ReadDxf(const std::string& path) {
  dxfread::Entities out = dxfread::Read(path);
  std::sort(out.points.begin(), out.points.end());
  return out;
}

class CadPaletteRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-cadpal");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
    const std::vector<int16_t> items =
        programrun::ProgramMenuItems({{kEditMenu, kSelectAllCommand}, {kEditMenu, kUndoCommand}});
    selectAll_ = items[0];
    undo_ = items[1];
    ASSERT_GT(selectAll_, 0);
    ASSERT_GT(undo_, 0);
    ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/rectangle.ekvx")) << "the sample part is built";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::string Menu(int16_t item) const {
    return "MENU_SELECT " + std::to_string(long(kEditMenu) * 65536 + item) + " 0\n";
  }

  // Everything selected, a palette item, the prompt's first field clicked, the two entities
  // typed with a Tab between them, OK.
  std::string Prompt(int itemH, const std::string& first, const std::string& second) const {
    return Menu(selectAll_) + Click(10, itemH, kPaletteItemV) + Click(11, kFieldH, kFieldV) +
           Keys(first + "\t" + second) + Press(11, kOKH, kOKV);
  }

  std::string Script(const std::string& withLine, const std::string& undone) const {
    std::string text = "@CMD ERR_LOG \"" + root_ + "qa.txt\"\n";
    text += "OPEN_FILE \"samples/rectangle.ekvx\"\n";
    // The display toolbar would lie over the prompt window.
    text += "MOVE_WINDOW 121 1300 900\n";
    text += Click(2, kActionsCadH, kActionsCadV);
    text += Prompt(kPaletteItem1H, "L1", "L2");
    text += Prompt(kPaletteItem1H, "L3", "L4");
    text += Prompt(kPaletteItem2H, "P1", "P2");
    text += "EXPORT_FILE \"" + withLine + "\" 1\n";
    text += Menu(undo_);
    text += "EXPORT_FILE \"" + undone + "\" 1\n";
    text += "@CMD ERR_END\n@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
    const std::string path = root_ + "script.txt";
    std::ofstream(path) << text;
    return path;
  }

  std::string root_;
  int16_t selectAll_ = 0, undo_ = 0;
};

// Where two sides of the rectangle meet, from their equations: the bottom y = 0 and the right
// side x = 4; the top y = 2 and the left side x = 0.
constexpr std::array<double, 3> kBottomRight{4, 0, 0}, kTopLeft{0, 2, 0};
constexpr double kRectangle[4][6] = {{0, 0, 0, 4, 0, 0}, {4, 0, 0, 4, 2, 0}, {4, 2, 0, 0, 2, 0}, {0, 2, 0, 0, 0, 0}};

bool SameLine(const std::array<double, 6>& l, const double (&want)[6]) {
  for (int k = 0; k < 6; ++k)
    if (std::fabs(l[k] - want[k]) > 1e-9) return false;
  return true;
}

TEST_F(CadPaletteRun, TwoCornersAndTheLineThroughThemComeFromThePaletteAndOneUndoTakesTheLine) {
  const std::string withLine = root_ + "line.dxf", undone = root_ + "undone.dxf";
  const programrun::ProgramRun run =
      programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", Script(withLine, undone)});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string qa = programrun::ReadText(root_ + "qa.txt");
  // Every press found its window: the palette stayed on the screen after each construction.
  EXPECT_EQ(qa.find("which has no open window"), std::string::npos) << qa;
  ASSERT_TRUE(fs::exists(withLine)) << run.output << qa;
  ASSERT_TRUE(fs::exists(undone)) << run.output << qa;

  const dxfread::Entities made = ReadDxf(withLine);
  ASSERT_EQ(made.audit, 0) << "ezdxf reads the file without audit errors";
  EXPECT_TRUE(made.others.empty()) << made.others.front();
  EXPECT_TRUE(made.polylines.empty()) << made.text;
  ASSERT_EQ(made.points.size(), 2u) << qa;
  // Sorted: the top-left corner (x 0) comes first.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(made.points[0][k], kTopLeft[k], 1e-9) << k;
    EXPECT_NEAR(made.points[1][k], kBottomRight[k], 1e-9) << k;
  }
  // The rectangle's sides stay; the one line more is the new one.
  ASSERT_EQ(made.lines.size(), 5u) << qa;
  std::vector<std::array<double, 6>> added;
  for (const auto& l : made.lines) {
    bool side = false;
    for (const auto& r : kRectangle) side = side || SameLine(l, r);
    if (!side) added.push_back(l);
  }
  ASSERT_EQ(added.size(), 1u);
  const std::array<double, 6>& l = added[0];
  // From the first point typed (P1, the bottom-right corner) to the second.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(l[k], kBottomRight[k], 1e-9) << k;
    EXPECT_NEAR(l[3 + k], kTopLeft[k], 1e-9) << k;
  }
  EXPECT_NEAR(std::hypot(l[3] - l[0], l[4] - l[1], l[5] - l[2]), std::sqrt(20.0), 1e-9);

  const dxfread::Entities after = ReadDxf(undone);
  ASSERT_EQ(after.audit, 0);
  EXPECT_EQ(after.lines.size(), 4u) << "one Undo takes the new line away";
  for (const auto& line : after.lines) {
    bool side = false;
    for (const auto& r : kRectangle) side = side || SameLine(line, r);
    EXPECT_TRUE(side);
  }
  EXPECT_EQ(after.points.size(), 2u) << "and leaves both corners";
}

}  // namespace
