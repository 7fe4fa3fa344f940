// The start-up screen end to end: the built program starts in a private home with no part and
// ends, and its screen shot shows each shell window the start-up makes where its placement puts
// it: the actions palette (window 2) at the right edge under the menu bar, the operations list
// (3) below it, the tool list (4) at the left edge under the menu bar, the processes list (5)
// below the tool list, the list command palette (8) in the bottom right corner and the display
// toolbar (121) docked between the tool list and the actions palette. Every rectangle is worked
// out here from the dialogs' resources of the program's file and the tile lists' layout
// functions, never read from the running program.
//
// A second run opens the demo part and works in the windows: a drag of the operations list's
// bottom edge changes its tile count (kept in "UIState.dat"), the toolbar's geometry switch is
// stored off in the defaults file, and the actions palette's tool-list switch, on from the start
// as the list is shown, hides the tool list, which the user had moved onto the desk, and a second
// click puts it back at the left edge. Each effect is the window's own handler's.
//
// A new part, made by the script's NEW_FILE with a part open or none or by an import into a new
// part, shows the lists and palettes that were shown before it at the places the user had given
// them, the tool list's switch on; a tool list the user had hidden stays hidden. The palettes
// the actions palette's switches 2, 4 and 10 to 13 had shown come back with their switches on.
#include <gtest/gtest.h>

#include <future>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/program_run.h"
#include "app/tests/shell_layout.h"
#include "app/tile_list_windows.h"
#include "platform/config_file.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/png_codec.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {

namespace fs = std::filesystem;

using shelllayout::Box;
using shelllayout::ComputeLayout;
using shelllayout::CoveredShare;
using shelllayout::ItemBox;
using shelllayout::ItemCentre;
using shelllayout::Layout;
using shelllayout::Pixel;

class ShellScreenRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-shellscreen");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // The script's run with its shot at the end; the shot is read into `shot`.
  void Shoot(const std::string& name, const std::string& body, DecodedPNG* shot) {
    const std::string script = root_ + name + ".txt";
    std::ofstream(script) << "@CMD ERR_LOG \"" << root_ << name << ".qa.txt\"\n" << body << "@CMD EXIT\n";
    const std::string path = root_ + name + ".png";
    const programrun::ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", script, "-shot", path},
                                                              programrun::PrivateHomeAt(root_), {},
                                                              std::chrono::minutes(2));
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(path.c_str(), shot, &error)) << error;
    if (const char* keep = std::getenv("KV_SHELL_SCREEN_KEEP")) fs::copy_file(path, std::string(keep) + "/" + name + ".png", fs::copy_options::overwrite_existing);
  }
  // "TLCINFO" of the run's "UIState.dat".
  std::vector<int32_t> TileCounts() { return shelllayout::TileCounts(root_ + "home/.config/korvanex/UIState.dat"); }
  // The toolbar's stored geometry switch (item 5, byte 0 of 'EngV' 121 in the defaults file the
  // run left); -1 when there is none.
  int StoredGeometrySwitch() {
    const std::string path = root_ + "home/.config/korvanex/sysdef.rsc";
    if (!fs::exists(path)) return -1;
    const int16_t saved = CurResFile();
    const int16_t ref = openresfile(path.c_str(), fsRdPerm);
    if (ref <= 0) return -1;
    int value = -1;
    if (Handle h = Get1ResInFile(ref, FourCC("EngV"), 121, true); h && GetHandleSize(h) > 0)
      value = static_cast<uint8_t>(**h);
    CloseResFile(ref);
    UseResFile(saved);
    return value;
  }
  std::string root_;
};

TEST_F(ShellScreenRun, EveryStartUpWindowIsDrawnWhereItsPlacementPutsIt) {
  DecodedPNG shot;
  Shoot("start", "", &shot);
  ASSERT_FALSE(HasFatalFailure());
  Layout l;
  ASSERT_TRUE(ComputeLayout(shot.width, shot.height, &l));
  // The bare desk (window 0's background) shows at the bottom middle of the screen, where no
  // shell window and no start-screen picture lies (the view palette floats at the top left
  // corner, the picture in the middle).
  const uint32_t desk = Pixel(shot, shot.width / 2, shot.height - 30);
  struct Case {
    const char* name;
    Box box;
  };
  const Case cases[] = {{"actions palette (2)", l.actions}, {"operations list (3)", l.ops},
                        {"tool list (4)", l.tools},         {"processes list (5)", l.processes},
                        {"list command palette (8)", l.trash}, {"display toolbar (121)", l.toolbar}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(c.box.right(), shot.width);
    ASSERT_LE(c.box.bottom(), shot.height);
    // Drawn over its whole rectangle: nowhere does a stretch of desk show through.
    EXPECT_GT(CoveredShare(shot, c.box, desk), 0.95);
    // ... and no further: the desk shows a few pixels beyond the frame on a side no other window
    // touches (left of the right-hand windows, right of the left-hand lists, below the toolbar).
  }
  const int mid = (l.ops.top + l.ops.bottom()) / 2;
  EXPECT_EQ(Pixel(shot, l.ops.left - 4, mid), desk) << "the operations list is no wider than its tiles";
  EXPECT_EQ(Pixel(shot, l.actions.left - 4, l.actions.top + l.actions.height / 2), desk);
  EXPECT_EQ(Pixel(shot, l.tools.right() + 4, l.tools.top + 200), desk);
  EXPECT_EQ(Pixel(shot, l.processes.right() + 4, (l.processes.top + l.processes.bottom()) / 2), desk);
  EXPECT_EQ(Pixel(shot, l.trash.left - 4, l.trash.top + l.trash.height / 2), desk);
  EXPECT_EQ(Pixel(shot, l.toolbar.left + l.toolbar.width / 2, l.toolbar.bottom() + 4), desk);
  // The operations list ends where its tiles end, above the list command palette.
  EXPECT_EQ(Pixel(shot, l.ops.left + l.ops.width / 2, l.ops.bottom() + 3), desk)
      << "the operations list is sized by the desk less the actions and list command palettes";
  // No tile counts are stored by a start that changes none.
  EXPECT_TRUE(TileCounts().empty());
}

// The tool list's and the view palette's places on the empty desk right of the geometry window.
constexpr int kMovedToolsLeft = 900, kMovedToolsTop = 100;
const std::string kMoveAside = "MOVE_WINDOW 12 1000 700\nMOVE_WINDOW 4 " + std::to_string(kMovedToolsLeft) + " " +
                               std::to_string(kMovedToolsTop) + "\nOPEN_FILE \"samples/demo-mill.ekvx\"\n";

TEST_F(ShellScreenRun, ClicksInTheShellWindowsReachTheirHandlers) {
  ASSERT_TRUE(fs::exists(std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx"));
  DecodedPNG plain;
  Shoot("plain", kMoveAside, &plain);
  ASSERT_FALSE(HasFatalFailure());
  Layout l;
  ASSERT_TRUE(ComputeLayout(plain.width, plain.height, &l));

  // The open part's operations and tools show in their lists at once, not after a resize: a
  // list's first tile (the part's) is drawn otherwise than its last (an empty slot).
  const auto tileBand = [&](const Box& list, int tile) {
    return Box{list.left + 14, list.top + 19 + 34 * (tile - 1) + 2, list.width - 16, 30};
  };
  const auto differingBands = [&](const Box& list, int tiles) {
    const Box first = tileBand(list, 1), last = tileBand(list, tiles);
    int differ = 0;
    for (int y = 0; y < first.height; ++y)
      for (int x = 0; x < first.width; ++x)
        if (Pixel(plain, first.left + x, first.top + y) != Pixel(plain, last.left + x, last.top + y)) ++differ;
    return differ;
  };
  EXPECT_GT(differingBands(l.ops, l.opsTiles), 20) << "the operations list shows no operation tile";
  const Box movedTools{kMovedToolsLeft, kMovedToolsTop, l.tools.width, l.tools.height};
  EXPECT_GT(differingBands(movedTools, l.toolTiles), 20) << "the tool list shows no tool tile";

  int switchH = 0, switchV = 0, geoH = 0, geoV = 0;
  ASSERT_TRUE(ItemCentre(14000, 3, &switchH, &switchV));
  ASSERT_TRUE(ItemCentre(13098, 5, &geoH, &geoV));
  const auto at = [](int h, int v) { return std::to_string(h) + " " + std::to_string(v); };
  // The view palette floats over the toolbar's switches and the part's geometry window opens over
  // the tool list: the user moves both onto the empty desk first.
  std::string body = kMoveAside;
  // The operations list's bottom edge two tiles up: the press on its lowest rows, the size the
  // drag ended at, the release.
  const int opsPress = l.ops.height - 2;
  body += "MOUSE_DOWN 3 30 " + std::to_string(opsPress) + " 0 0\nSIZE_WINDOW 3 " +
          std::to_string(int64_t(l.ops.height - 2 * 34) << 16 | l.ops.width) + "\nMOUSE_UP 3 30 " +
          std::to_string(opsPress - 2 * 34) + " 0 0\n";
  // The toolbar's geometry switch.
  body += "MOUSE_DOWN 121 " + at(geoH, geoV) + " 0 0\nMOUSE_UP 121 " + at(geoH, geoV) + " 0 0\n";
  // The actions palette's tool-list switch: on at the start, as the list is shown, so the
  // first click hides the list and the second shows it again at its place at the left edge.
  for (int click = 0; click < 2; ++click)
    body += "MOUSE_DOWN 2 " + at(switchH, switchV) + " 0 0\nMOUSE_UP 2 " + at(switchH, switchV) + " 0 0\n";
  DecodedPNG clicked;
  Shoot("clicks", body, &clicked);
  ASSERT_FALSE(HasFatalFailure());
  const std::string qa = programrun::ReadText(root_ + "clicks.qa.txt");
  EXPECT_EQ(qa.find("which has no open window"), std::string::npos) << qa;

  // The operations list took the drag: two tiles fewer, kept for the next start.
  const std::vector<int32_t> counts = TileCounts();
  ASSERT_EQ(counts.size(), 4u);
  EXPECT_EQ(counts[1], l.opsTiles - 2);
  EXPECT_EQ(StoredGeometrySwitch(), 0) << "the click reached the toolbar's geometry switch";
  // The tool list left the desk's middle: its column there shows something else than in the
  // plain run.
  const int x = kMovedToolsLeft + l.tools.width / 2;
  int differing = 0;
  for (int y = kMovedToolsTop + 30; y < kMovedToolsTop + l.tools.height - 30; ++y)
    if (Pixel(plain, x, y) != Pixel(clicked, x, y)) ++differing;
  EXPECT_GT(differing, (l.tools.height - 60) / 2) << "the actions palette's switch took the tool list off the desk";
  // ... and it stands at the left edge again: its lowest tiles, below the geometry window, are
  // drawn where the plain run showed the bare desk.
  const uint32_t desk = Pixel(plain, plain.width / 2, plain.height - 30);
  const int column = l.tools.width / 2;
  int drawn = 0, rows = 0;
  for (int y = l.tools.bottom() - 60; y < l.tools.bottom() - 10; ++y, ++rows) {
    ASSERT_EQ(Pixel(plain, column, y), desk) << "the plain run's left edge at " << y;
    if (Pixel(clicked, column, y) != desk) ++drawn;
  }
  EXPECT_GT(drawn, rows / 2) << "the second click on the tool-list switch put the list back at the left edge";
}

// The pixels of a box of a shot, row by row.
std::vector<uint32_t> BoxPixels(const DecodedPNG& shot, const Box& b) {
  std::vector<uint32_t> out;
  for (int y = b.top; y < b.bottom(); ++y)
    for (int x = b.left; x < b.right(); ++x) out.push_back(Pixel(shot, x, y));
  return out;
}

// Writes a point text file of two points into the home; the script line that opens it into a
// part of its own.
std::string ImportPointsLine(const programrun::PrivateHome& home) {
  std::ofstream(home.root + "points.txt") << "0 0\r1.5 2.5\r";
  return "IMPORT_OPEN_FILE \"" + home.root + "points.txt\" 2\n";
}

// Runs the built program once per name, each in a private home of its own, side by side: run i
// plays script(i, home) and then ends, and its screen shot is read into the answer's entry i. The
// homes go afterwards. A run that fails or leaves no shot is a failure of the calling test.
std::vector<DecodedPNG> ShotsSideBySide(
    const char* homeName, const std::vector<std::string>& names,
    const std::function<std::string(size_t, const programrun::PrivateHome&)>& script) {
  std::vector<programrun::PrivateHome> homes;
  std::vector<std::future<programrun::ProgramRun>> runs;
  for (size_t i = 0; i < names.size(); ++i) {
    homes.push_back(programrun::MakePrivateHome(homeName));
    const programrun::PrivateHome home = homes.back();
    if (home.root.empty()) {
      ADD_FAILURE() << "no private home for " << names[i];
      return {};
    }
    const std::string path = home.root + names[i] + ".txt";
    std::ofstream(path) << script(i, home) << "@CMD EXIT\n";
    const std::string shot = home.root + names[i] + ".png";
    runs.push_back(std::async(std::launch::async, [path, shot, home] {
      return programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", path, "-shot", shot}, home, {},
                                    std::chrono::minutes(2));
    }));
  }
  std::vector<DecodedPNG> shots(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    const programrun::ProgramRun run = runs[i].get();
    SCOPED_TRACE(names[i]);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string shot = homes[i].root + names[i] + ".png";
    std::string error;
    EXPECT_TRUE(ReadPNGFile(shot.c_str(), &shots[i], &error)) << error;
    if (const char* keep = std::getenv("KV_SHELL_SCREEN_KEEP"))
      fs::copy_file(shot, std::string(keep) + "/" + names[i] + ".png", fs::copy_options::overwrite_existing);
  }
  for (const programrun::PrivateHome& home : homes) {
    std::error_code ec;
    fs::remove_all(home.root, ec);
  }
  return shots;
}

TEST_F(ShellScreenRun, ANewPartShowsTheListsAndPalettesThatWereShownBeforeWhereTheyStood) {
  ASSERT_TRUE(fs::exists(std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx"));
  int switchH = 0, switchV = 0;
  ASSERT_TRUE(ItemCentre(14000, 3, &switchH, &switchV));
  const std::string clickToolSwitch = "MOUSE_DOWN 2 " + std::to_string(switchH) + " " + std::to_string(switchV) +
                                      " 0 0\nMOUSE_UP 2 " + std::to_string(switchH) + " " + std::to_string(switchV) +
                                      " 0 0\n";
  const std::string moveOnly = "MOVE_WINDOW 12 1000 700\nMOVE_WINDOW 4 " + std::to_string(kMovedToolsLeft) + " " +
                               std::to_string(kMovedToolsTop) + "\n";
  struct Case {
    const char* name;
    std::string body;  // the new part follows, except for the opened part the others are held against
    bool toolsShown;
    bool imported = false;  // the new part made by an import into a new part rather than NEW_FILE
  };
  const std::vector<Case> cases = {
      {"opened", kMoveAside, true},
      {"new-after-open", kMoveAside, true},
      {"new-at-start", moveOnly, true},
      {"new-after-hide", kMoveAside + clickToolSwitch, false},
      {"import-after-open", kMoveAside, true, true},
      {"import-after-hide", kMoveAside + clickToolSwitch, false, true},
  };
  // Each run in a private home of its own, side by side.
  std::vector<std::string> names;
  for (const Case& c : cases) names.push_back(c.name);
  const std::vector<DecodedPNG> shots =
      ShotsSideBySide("kv-newlayout", names, [&](size_t i, const programrun::PrivateHome& home) {
        const Case& c = cases[i];
        std::string body = c.body;
        if (c.imported) {
          body += ImportPointsLine(home);
        } else if (std::string(c.name) != "opened") {
          body += "NEW_FILE \"" + home.root + "new.ekvx\"\n";
        }
        return "@CMD ERR_LOG \"" + home.root + c.name + ".qa.txt\"\n" + body;
      });
  ASSERT_EQ(shots.size(), cases.size());
  ASSERT_FALSE(HasFatalFailure());
  const DecodedPNG& opened = shots[0];
  Layout l;
  ASSERT_TRUE(ComputeLayout(opened.width, opened.height, &l));
  const uint32_t desk = Pixel(opened, opened.width / 2, opened.height - 30);
  const Box movedTools{kMovedToolsLeft, kMovedToolsTop, l.tools.width, l.tools.height};
  const Box movedView{1000, 700, l.view.width, l.view.height};
  Box item{};
  ASSERT_TRUE(ItemBox(14000, 3, &item));
  const Box toolSwitch{l.actions.left + item.left, l.actions.top + item.top, item.width, item.height};
  // The opened part shows the tool list and the view palette where the script moved them, the
  // tool list's switch on.
  ASSERT_GT(CoveredShare(opened, movedTools, desk), 0.95);
  ASSERT_GT(CoveredShare(opened, movedView, desk), 0.95);
  const std::vector<uint32_t> switchOn = BoxPixels(opened, toolSwitch);
  // The first operation tile of the opened part (its list empties on a new part).
  const Box firstOp{l.ops.left + 15, l.ops.top + 22, 42, 29};
  for (size_t i = 1; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const DecodedPNG& shot = shots[i];
    SCOPED_TRACE(c.name);
    ASSERT_EQ(shot.width, opened.width);
    ASSERT_EQ(shot.height, opened.height);
    EXPECT_NE(BoxPixels(shot, firstOp), BoxPixels(opened, firstOp)) << "no new part was made";
    // The view palette, shown before, stands where it stood.
    EXPECT_GT(CoveredShare(shot, movedView, desk), 0.95);
    if (c.toolsShown) {
      // The tool list is drawn where the user had put it, not at the left edge where its switch
      // alone would put it (its lowest tiles there, below the geometry window, show the desk).
      EXPECT_GT(CoveredShare(shot, movedTools, desk), 0.95);
      int drawn = 0;
      for (int y = l.tools.bottom() - 60; y < l.tools.bottom() - 10; ++y)
        if (Pixel(shot, l.tools.width / 2, y) != desk) ++drawn;
      EXPECT_EQ(drawn, 0) << "the tool list stands at the left edge";
      EXPECT_EQ(BoxPixels(shot, toolSwitch), switchOn) << "the tool list's switch is not drawn on";
    } else {
      EXPECT_LT(CoveredShare(shot, movedTools, desk), 0.05) << "the hidden tool list came back";
      EXPECT_NE(BoxPixels(shot, toolSwitch), switchOn) << "the hidden tool list's switch is drawn on";
    }
  }
}

// The palettes of the actions palette's switches 2 (the CAD palette), 4 (the CAM palette with
// the operations and processes lists), 10 (the CS tools palette) and 11 to 13 (the three toolbar
// palettes), switched on over the demo part, are on again on a new part made by NEW_FILE or by an
// import into a new part: each switch is drawn as it was with its palette shown, not as it is
// with the part just opened.
TEST_F(ShellScreenRun, ANewPartTurnsOnAgainThePaletteSwitchesThatWereOn) {
  ASSERT_TRUE(fs::exists(std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx"));
  const int16_t items[] = {2, 4, 10, 11, 12, 13};
  std::string switches;
  std::vector<Box> boxes;
  Layout l;
  ASSERT_TRUE(ComputeLayout(1280, 1024, &l));
  for (int16_t item : items) {
    int h = 0, v = 0;
    Box b{};
    ASSERT_TRUE(ItemCentre(14000, item, &h, &v));
    ASSERT_TRUE(ItemBox(14000, item, &b));
    boxes.push_back(Box{l.actions.left + b.left, l.actions.top + b.top, b.width, b.height});
    const std::string at = std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
    switches += "MOUSE_DOWN 2 " + at + "MOUSE_UP 2 " + at;
  }
  const std::string open = "OPEN_FILE \"samples/demo-mill.ekvx\"\n";
  struct Case {
    const char* name;
    std::string body;
  };
  const std::vector<Case> cases = {{"opened", open}, {"switched", open + switches}, {"new", open + switches}, {"import", open + switches}};
  std::vector<std::string> names;
  for (const Case& c : cases) names.push_back(c.name);
  const std::vector<DecodedPNG> shots =
      ShotsSideBySide("kv-newswitches", names, [&](size_t i, const programrun::PrivateHome& home) {
        std::string body = cases[i].body;
        if (names[i] == "new") body += "NEW_FILE \"" + home.root + "new.ekvx\"\n";
        if (names[i] == "import") body += ImportPointsLine(home);
        return body;
      });
  ASSERT_EQ(shots.size(), cases.size());
  ASSERT_FALSE(HasFatalFailure());
  for (size_t k = 0; k < boxes.size(); ++k) {
    SCOPED_TRACE("switch " + std::to_string(items[k]));
    const std::vector<uint32_t> on = BoxPixels(shots[1], boxes[k]);
    ASSERT_NE(on, BoxPixels(shots[0], boxes[k])) << "the click did not turn the switch on";
    EXPECT_EQ(BoxPixels(shots[2], boxes[k]), on) << "NEW_FILE left the switch off";
    EXPECT_EQ(BoxPixels(shots[3], boxes[k]), on) << "the import into a new part left the switch off";
  }
}

}  // namespace
