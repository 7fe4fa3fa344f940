// One working session in the X window, driven from outside as a user's hand would: the built
// program runs from a private installation on an X server of the test's own (Xvfb), in a private
// home, with the tests' fonts. The test sees only what the server shows (XGetImage) and judges it
// by places it works out itself from the program's resources and layout functions, never by
// asking the running program. Each step waits, at most 20 seconds, for the pixels it expects, and
// keeps the window's picture under <build>/test/artefacts/working-in-the-window/ by step number.
//
//   1. start: the menu bar, the actions palette, the three tile lists, the list command palette,
//      the display toolbar and the view palette are drawn where their placement puts them;
//   2. Control-O shows the open dialog (a box of its 'DLOG' 6020 port's size with its frame over
//      the middle of the desk) and Escape closes it, the start screen showing there again; a click on
//      "File" drops the File menu with "Open..." in the enabled ink and "Save" dimmed; a click on
//      "Open..." shows the open dialog; a double click on "samples" in its list, a click on
//      "demo-mill.ekvx" and a click on Open open the demo part, and the geometry window shows
//      the picture `korvanex -png` makes of the part at the window's size, with the tool list
//      floating over its first columns as the headless screen of a windowed run with the part
//      open on a screen of the session's size shows it, and the view palette over both;
//   3. a click in the middle of the part's longest straight line (found in that picture) redraws
//      the line in the selection's patterned pen, and no other pixel of the geometry window
//      changes;
//   4. a click on the first operation tile and a shift-click on the last (the part's tiles are
//      those drawn otherwise than the list's empty last slot) draw every one of them selected,
//      and the geometry window shows their toolpaths: outside the line picked in step 3 it
//      equals the headless picture of the part with every operation selected (make_view_part's
//      "render" at the window's size) with the floating windows over it (the list's columns
//      from make_view_part's "screen" of that state on a screen of the session's size);
//   5. a click on the actions palette's CAM palette switch shows the CAM palette; the Edit menu
//      shows "Regenerate All Operations" enabled and "Undo" dimmed; choosing it regenerates the
//      operations: the run's closing note is drawn and Return answers it; the window then shows
//      the paths of the last group's operations, which the run leaves selected, and once all are
//      selected again it equals step 4's picture of the paths;
//   6. a click on the actions palette's posting switch shows the posting form; its Browse for the
//      post shows the open dialog over the folder the part was opened from; its folder pop-up's
//      parent entry, a double click on "posts", a click on "linuxcnc-mill.post" and Open put that
//      file into the form; its Browse for the NC file shows the save dialog, a path
//      in the test's folder typed into the name field and Return put it into the form; Post fills
//      the progress bar and the form shows the run's end; the NC file that LinuxCNC's rs274 reads
//      without error equals byte for byte the one the demo script writes from the installation;
//   7. File > Exit draws the save question (the regeneration changed the part); a click on No
//      ends the program with exit code 0 within 10 seconds, and the copied demo part is as it was.
//
// The menus' places come from the program's menus made here from its language file and laid out
// by the menu bar's own layout functions; the dialog's rows from its 'DITL', the list's cell
// height and the dialog's own listing of the folder; the save question's from the modal box's
// layout function over the language file's button labels; the CAM palette switch from the
// actions palette's 'DITL' 14000. The posting form and the file dialogs over it stand where
// showing a window puts a dialog: centred on the desk under the menu bar, their items where their
// 'DITL's put them.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <vector>
#include <string>
#include <utility>

#include "app/tests/geo_window_top.h"
#include "app/x_display.h"
#include "app/tests/program_run.h"
#include "app/tests/shell_layout.h"
#include "app/tests/view_palette_oracle.h"
#include "platform/menu_bar.h"
#include "platform/menus.h"
#include "platform/x11/x11_popup_menu.h"
#include "platform/modal_box.h"
#include "platform/os.h"
#include "platform/png_codec.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolkit/items/list_items.h"
#include "ui/dialogs/file_dialog.h"
#include "ui/dialogs/post_form.h"
#include "platform/tests/support/test_skip.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/x_test_pointer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using shelllayout::Box;
using shelllayout::CoveredShare;
using shelllayout::Layout;
using shelllayout::Pixel;

// <build>/test/artefacts/working-in-the-window/, made when missing.
fs::path ArtefactFolder() {
  const fs::path build = fs::path(KV_PROGRAM_DIR).parent_path().parent_path();
  const fs::path folder = build / "test" / "artefacts" / "working-in-the-window";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

void KeepPicture(const DecodedPNG& img, const std::string& name) {
  if (img.rgb.empty()) return;
  const std::string path = (ArtefactFolder() / name).string();
  WriteRGBAsPNGFile(path.c_str(), img.width, img.height, img.rgb.data());
}

// Every shell window of the start drawn over its place: the desk shows through nowhere in them.
// The desk's colour is read in the middle of the screen, where no window stands (window 0's
// start-screen picture: the menu bar's black titles would match its black around the picture).
bool StartScreenShown(const DecodedPNG& img, std::string* why) {
  Layout l;
  if (img.rgb.empty() || !shelllayout::ComputeLayout(img.width, img.height, &l)) {
    *why = "no picture, or the layout could not be worked out";
    return false;
  }
  const uint32_t desk = Pixel(img, img.width / 2, img.height / 2);
  const Box bar{0, 0, img.width, GetMBarHeight()};
  const struct {
    const char* name;
    Box box;
  } windows[] = {{"menu bar", bar},
                 {"actions palette", l.actions},
                 {"operations list", l.ops},
                 {"tool list", l.tools},
                 {"processes list", l.processes},
                 {"list command palette", l.trash},
                 {"display toolbar", l.toolbar},
                 {"view palette", l.view}};
  for (const auto& w : windows) {
    const double share = CoveredShare(img, w.box, desk);
    if (share < 0.95) {
      *why = std::string(w.name) + " is not drawn at its place (" + std::to_string(share) + " of it covered)";
      return false;
    }
  }
  return true;
}

// The smallest box around the pixels of the screen's middle third that differ from the bare
// start screen (window 0 with its start-screen picture); empty when that shows there alone.
Box DrawnInTheMiddle(const DecodedPNG& img, const DecodedPNG& bare) {
  const int left = img.width / 4, top = img.height / 6, right = img.width * 3 / 4, bottom = img.height * 5 / 6;
  int l = right, t = bottom, r = left, b = top;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (Pixel(img, x, y) != Pixel(bare, x, y)) {
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x + 1);
        b = std::max(b, y + 1);
      }
  return r > l && b > t ? Box{l, t, r - l, b - t} : Box{};
}

// The open dialog drawn: a box at least its port's size, with no more than a frame's few pixels
// around it.
bool OpenDialogShown(const DecodedPNG& img, const DecodedPNG& bare, int portWidth, int portHeight) {
  constexpr int kFrame = 16;
  if (img.width != bare.width || img.height != bare.height) return false;
  const Box b = DrawnInTheMiddle(img, bare);
  return b.width >= portWidth && b.height >= portHeight && b.width <= portWidth + 2 * kFrame &&
         b.height <= portHeight + 2 * kFrame + 20;  // the title bar over the port
}

// A menu as the program lays it out on a screen of the window's size: its title and the rows of
// some of its items, from the program's menus made here from its language file (english.LOC).
// The bar holds the menus of `bar` in their order, as the program's bar begins.
struct MenuPlaces {
  Rect title{};
  std::vector<Rect> rows;  // in the order of the texts asked for
};

int16_t ItemOfText(MenuHandle menu, const std::string& text) {
  for (int16_t i = 1; i <= CountMenuItems(menu); ++i) {
    Str255 t;
    GetMenuItemText(menu, i, t);
    if (std::string(reinterpret_cast<const char*>(t + 1), t[0]) == text) return i;
  }
  return 0;
}

bool WorkOutMenu(int width, int height, const std::vector<int16_t>& bar, const std::vector<std::string>& texts,
                 MenuPlaces* out, std::string* why) {
  InitGraf();
  InitWindows();
  InitMenus();
  Rect device{0, 0, int16_t(height), int16_t(width)};
  SetMainDeviceBounds(&device);
  const int16_t saved = CurResFile();
  const int16_t ui = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
  if (ui <= 0) {
    *why = "the program's language file cannot be read";
    return false;
  }
  UseResFile(ui);
  std::vector<MenuHandle> menus;
  bool ok = true;
  for (int16_t id : bar) {
    MenuHandle m = GetMenu(id);
    if (m == nullptr) {
      *why = "the program's language file holds no menu " + std::to_string(id);
      ok = false;
      break;
    }
    InsertMenu(m, 0);
    menus.push_back(m);
  }
  if (ok) {
    DrawMenuBar();
    const MenuBarTitle title = GetMenuBarTitle(int16_t(bar.size()));
    const PopUpMenuPlace place = PlaceMenuOfTitle(menus.back(), title.rect);
    out->title = title.rect;
    out->rows.clear();
    ok = title.menuID == bar.back();
    if (!ok) *why = "the bar's last title is menu " + std::to_string(title.menuID);
    for (const std::string& text : texts) {
      const int16_t item = ItemOfText(menus.back(), text);
      if (item == 0) {
        *why = "menu " + std::to_string(bar.back()) + " holds no \"" + text + "\"";
        ok = false;
      }
      out->rows.push_back(MenuEntryRect(place, item));
    }
  }
  ClearMenuBar();
  for (MenuHandle m : menus) DisposeMenu(m);
  CloseResFile(ui);
  UseResFile(saved);
  return ok;
}

// The File menu's rows that the session uses.
struct FileMenuPlaces {
  Rect title{}, open{}, save{}, exit{};
};

bool WorkOutFileMenu(int width, int height, FileMenuPlaces* out, std::string* why) {
  MenuPlaces m;
  if (!WorkOutMenu(width, height, {2}, {"Open...", "Save", "Exit"}, &m, why)) return false;
  *out = FileMenuPlaces{m.title, m.rows[0], m.rows[1], m.rows[2]};
  return true;
}

Point Middle(const Rect& r) { return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}; }

// Pixels of a row drawn in the enabled entries' ink (near black) and in a dimmed entry's grey.
void InkOfRow(const DecodedPNG& img, const Rect& row, int* dark, int* grey) {
  *dark = *grey = 0;
  for (int y = row.top; y < row.bottom; ++y)
    for (int x = row.left; x < row.right; ++x) {
      const uint32_t p = Pixel(img, x, y);
      const int r = int(p >> 16), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
      const int most = std::max({r, g, b}), least = std::min({r, g, b});
      if (most < 0x50) ++*dark;
      else if (most - least < 0x18 && most >= 0x60 && most < 0xD0) ++*grey;
    }
}

bool FileMenuShown(const DecodedPNG& img, const FileMenuPlaces& m, std::string* why) {
  int openDark = 0, openGrey = 0, saveDark = 0, saveGrey = 0;
  InkOfRow(img, m.open, &openDark, &openGrey);
  InkOfRow(img, m.save, &saveDark, &saveGrey);
  *why = "\"Open...\" row: " + std::to_string(openDark) + " dark pixels; \"Save\" row: " + std::to_string(saveDark) +
         " dark, " + std::to_string(saveGrey) + " grey";
  return openDark > 20 && saveDark == 0 && saveGrey > 20;
}

// A menu row drawn in the enabled ink, or dimmed.
bool RowEnabled(const DecodedPNG& img, const Rect& row) {
  int dark = 0, grey = 0;
  InkOfRow(img, row, &dark, &grey);
  return dark > 20;
}
bool RowDimmed(const DecodedPNG& img, const Rect& row) {
  int dark = 0, grey = 0;
  InkOfRow(img, row, &dark, &grey);
  return dark == 0 && grey > 20;
}

// A box as the modal box lays it out on the screen for its text and buttons: its frame and its
// buttons (the save question's Yes, No and Cancel; a note's OK).
struct BoxPlaces {
  Rect frame{};
  std::vector<Rect> buttons;
};
BoxPlaces WorkOutBox(int width, int height, const std::string& text, const std::vector<ModalBoxButton>& buttons) {
  Rect device{0, 0, int16_t(height), int16_t(width)};
  SetMainDeviceBounds(&device);
  ModalBoxContent content;
  content.text = text;
  content.buttons = buttons;
  const ModalBoxLayout layout = LayOutModalBox(content);
  return BoxPlaces{layout.frame, layout.buttons};
}

// The buttons of a box as the program labels them: its language file's label for each answer
// (the box layer's order of labels), English where the file has none.
std::vector<ModalBoxButton> ProgramButtons(const std::vector<std::pair<int16_t, int32_t>>& labelsAndAnswers) {
  const int16_t saved = CurResFile();
  const int16_t ui = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
  std::vector<ModalBoxButton> out;
  for (const auto& [label, answer] : labelsAndAnswers) {
    Str255 s{};
    if (ui > 0) {
      UseResFile(ui);
      GetIndString(s, kMessageBoxLabels, label);
    }
    out.push_back(ModalBoxButton{std::string(reinterpret_cast<const char*>(s + 1), s[0]), answer});
  }
  if (ui > 0) CloseResFile(ui);
  UseResFile(saved);
  return out;
}

// The box drawn: inside its frame, below its title bar, the box's white is the most of it.
bool BoxShown(const DecodedPNG& img, const BoxPlaces& q) {
  int white = 0, all = 0;
  for (int y = q.frame.top + kModalBoxTitleHeight + 2; y < q.frame.bottom - 2; ++y)
    for (int x = q.frame.left + 2; x < q.frame.right - 2; ++x, ++all) white += Pixel(img, x, y) == 0xFFFFFF;
  return all > 0 && white * 2 > all;
}

// The pixels that differ between two pictures of the screen outside a box.
int DifferingOutside(const DecodedPNG& a, const DecodedPNG& b, const Box& box) {
  int n = 0;
  for (int y = 0; y < a.height && y < b.height; ++y)
    for (int x = 0; x < a.width && x < b.width; ++x)
      if ((x < box.left || x >= box.right() || y < box.top || y >= box.bottom()) && Pixel(a, x, y) != Pixel(b, x, y)) ++n;
  return n;
}

// The row of a name in the dialog's own listing of a folder (the part filter unless another is
// given); -1 when missing.
int RowOf(const std::string& folder, const std::string& name, const std::string& filter = "*.ekvx") {
  const DialogFolderListing l = ListDialogFolder(folder, filter, false);
  for (size_t i = 0; i < l.entries.size(); ++i)
    if (l.entries[i].name == name) return int(i);
  return -1;
}

// The pixels of a box of the picture as a picture of its own.
DecodedPNG Cut(const DecodedPNG& img, const Box& b) {
  DecodedPNG out;
  out.width = b.width;
  out.height = b.height;
  for (int y = b.top; y < b.bottom(); ++y)
    for (int x = b.left; x < b.right(); ++x) {
      const uint32_t p = Pixel(img, x, y);
      out.rgb.push_back(uint8_t(p >> 16));
      out.rgb.push_back(uint8_t(p >> 8));
      out.rgb.push_back(uint8_t(p));
    }
  return out;
}

// The longest horizontal run of one colour other than the background's (black) in a picture:
// a straight line of the part, drawn in its pen; false when none is 40 pixels long.
struct LineRun {
  int y = 0, left = 0, right = 0;  // [left, right)
  uint32_t colour = 0;
};
bool LongestLine(const DecodedPNG& img, LineRun* out) {
  LineRun best;
  for (int y = 0; y < img.height; ++y) {
    int x = 0;
    while (x < img.width) {
      const uint32_t c = Pixel(img, x, y);
      int end = x + 1;
      while (end < img.width && Pixel(img, end, y) == c) ++end;
      if (c != 0 && end - x > best.right - best.left) best = LineRun{y, x, end, c};
      x = end;
    }
  }
  *out = best;
  return best.right - best.left >= 40;
}

// The line was redrawn in another pen and nothing else changed: every pixel that differs from
// the part's picture lies on the line's row (its pen's width around it) and within its ends.
bool OnlyTheLineChanged(const DecodedPNG& was, const DecodedPNG& now, const LineRun& line, std::string* why) {
  int onLine = 0, elsewhere = 0;
  for (int y = 0; y < was.height; ++y)
    for (int x = 0; x < was.width; ++x) {
      if (Pixel(was, x, y) == Pixel(now, x, y)) continue;
      if (std::abs(y - line.y) <= 3 && x >= line.left - 6 && x < line.right + 6)
        ++onLine;
      else
        ++elsewhere;
    }
  // The selection pen is a pattern that lets one pixel in four keep the line's colour: between
  // the ends (their markers left out) at least two in three are in another colour.
  int recoloured = 0, kept = 0;
  for (int x = line.left + 8; x < line.right - 8; ++x) {
    const uint32_t p = Pixel(now, x, line.y);
    if (p == line.colour) ++kept;
    else if (p != 0) ++recoloured;
  }
  *why = std::to_string(onLine) + " pixels changed on the line, " + std::to_string(elsewhere) + " elsewhere; of its " +
         std::to_string(line.right - line.left - 16) + " middle pixels " + std::to_string(kept) + " kept its colour and " +
         std::to_string(recoloured) + " are in another pen";
  return elsewhere == 0 && recoloured >= (line.right - line.left - 16) * 2 / 3;
}

// The band of a tile of a list (from 1) on the screen, inside the tile's frame.
Box TileBand(const Box& list, int tile) { return Box{list.left + 14, list.top + 19 + 34 * (tile - 1) + 2, list.width - 16, 30}; }

int DifferingIn(const DecodedPNG& a, const Box& ba, const DecodedPNG& b, const Box& bb) {
  int n = 0;
  for (int y = 0; y < ba.height; ++y)
    for (int x = 0; x < ba.width; ++x)
      if (Pixel(a, ba.left + x, ba.top + y) != Pixel(b, bb.left + x, bb.top + y)) ++n;
  return n;
}

// A dialog's port on a screen of the given size as showing it places it: its 'DLOG' size centred
// on the desk, the part of the screen under the menu bar.
bool CentredPort(int16_t dlog, int screenWidth, int screenHeight, Box* out) {
  int w = 0, h = 0;
  if (!shelllayout::DialogSize(dlog, &w, &h)) return false;
  const int bar = GetMBarHeight();
  *out = Box{(screenWidth - w) / 2, bar + (screenHeight - bar - h) / 2, w, h};
  return true;
}

// An item's box of a dialog's 'DITL' on the screen, its port at `port`.
Box ItemOnScreen(const Box& port, int16_t ditl, int item) {
  Box b;
  if (!shelllayout::ItemBox(ditl, item, &b)) return Box{};
  return Box{port.left + b.left, port.top + b.top, b.width, b.height};
}

Point MiddleOf(const Box& b) { return Point{int16_t(b.top + b.height / 2), int16_t(b.left + b.width / 2)}; }

// The pixels of a box that differ between two pictures of the screen, and those that differ in
// it outside an inner box.
int DifferingInBox(const DecodedPNG& a, const DecodedPNG& b, const Box& box, const Box& leftOut = Box{}) {
  int n = 0;
  for (int y = box.top; y < box.bottom(); ++y)
    for (int x = box.left; x < box.right(); ++x) {
      const bool out = x >= leftOut.left && x < leftOut.right() && y >= leftOut.top && y < leftOut.bottom();
      if (!out && Pixel(a, x, y) != Pixel(b, x, y)) ++n;
    }
  return n;
}

class WorkingInTheWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (xtest::FindXvfb().empty()) KV_SKIP_MISSING("Xvfb is not installed (Debian package xvfb, scripts/deps.sh)");
    where_ = programrun::MakePrivateHome("kv-session");
    ASSERT_FALSE(where_.root.empty());
    programrun::Installation made;
    const std::string error = programrun::MakeInstallation(KV_PROGRAM_DIR, KV_PROGRAM_BINARY, "kv-session", &made);
    installation_ = made.root;
    program_ = made.program;
    ASSERT_TRUE(error.empty()) << error;
  }
  void TearDown() override {
    std::error_code ec;
    if (!where_.root.empty()) fs::remove_all(where_.root, ec);
    if (!installation_.empty()) fs::remove_all(installation_, ec);
    for (const programrun::PrivateHome& h : extraHomes_)
      if (!h.root.empty()) fs::remove_all(h.root, ec);
  }
  std::string Binary() const { return (program_ / fs::path(KV_PROGRAM_BINARY).filename()).string(); }

  programrun::PrivateHome where_;
  std::vector<programrun::PrivateHome> extraHomes_;  // the oracles' runs
  std::string installation_;
  fs::path program_;
  xtest::XvfbServer server_;
};

TEST_F(WorkingInTheWindow, ASessionDrivenByTheMouseAndKeyboard) {
  std::string error;
  ASSERT_TRUE(server_.Start(&error)) << error;
  int portWidth = 0, portHeight = 0;
  ASSERT_TRUE(shelllayout::DialogSize(6020, &portWidth, &portHeight));
  Box listBox, openButton;
  ASSERT_TRUE(shelllayout::ItemBox(6020, kFDList, &listBox));
  ASSERT_TRUE(shelllayout::ItemBox(6020, kFDChoose, &openButton));
  const std::string samples = (program_ / "samples").string();
  const int samplesRow = RowOf(program_.string(), "samples"), partRow = RowOf(samples, "demo-mill.ekvx");
  ASSERT_GE(samplesRow, 0);
  ASSERT_GE(partRow, 0);
  // The oracles, each run in a private home of its own while the session's program starts, and
  // waited for before the session opens the part: the headless picture of the demo part at the
  // geometry window's size, the picture with every operation selected (for step 4), and the NC
  // file the demo script writes from the installation (for step 6).
  constexpr int kGeoWidth = 800, kGeoHeight = 600;
  const std::string size = std::to_string(kGeoWidth) + "x" + std::to_string(kGeoHeight);
  const auto oracleHome = [this](const char* name) {
    extraHomes_.push_back(programrun::MakePrivateHome(name));
    return extraHomes_.back();
  };
  const programrun::PrivateHome pngHome = oracleHome("kv-session-png"), renderHome = oracleHome("kv-session-render"),
                                demoHome = oracleHome("kv-session-demo");
  ASSERT_FALSE(pngHome.root.empty() || renderHome.root.empty() || demoHome.root.empty());
  const std::string want = pngHome.root + "demo-mill.png";
  const std::string wantPathsFile = renderHome.root + "demo-mill-paths.png";
  // With each picture, the whole headless screen of a windowed run in the same state (the part
  // open; every operation selected) on a screen of the session's size, the program's own window
  // size on it: the tool list floating over the geometry window's first columns comes from
  // there (its length and scroll arrows follow the screen's height, so a "-png" run's screen,
  // which is the window's size, would not do).
  const std::string screenFile = pngHome.root + "demo-mill-screen.png";
  const std::string pathsScreenFile = renderHome.root + "demo-mill-paths-screen.png";
  const auto runBoth = [](programrun::ProgramRun first, const std::function<programrun::ProgramRun()>& then) {
    return first.exitCode != 0 || first.timedOut ? first : then();
  };
  std::future<programrun::ProgramRun> pngRun = std::async(std::launch::async, [&] {
    const std::string exit = pngHome.root + "exit.txt";
    std::ofstream(exit) << "@CMD EXIT\n";
    return runBoth(
        programrun::RunProgram(Binary(), {"-png", want, "-size", size, samples + "/demo-mill.ekvx"}, pngHome, {}, std::chrono::minutes(2)),
        [&] {
          return programrun::RunProgram(Binary(), {samples + "/demo-mill.ekvx", "-s", exit, "-shot", screenFile}, pngHome, {},
                                        std::chrono::minutes(2));
        });
  });
  std::future<programrun::ProgramRun> renderRun = std::async(std::launch::async, [&] {
    const std::string exit = renderHome.root + "exit.txt";
    std::ofstream(exit) << "@CMD EXIT\n";
    return runBoth(programrun::RunProgram(KV_MAKE_VIEW_PART,
                                          {program_.string(), "render", samples + "/demo-mill.ekvx", wantPathsFile, "-size", size},
                                          renderHome, {}, std::chrono::minutes(2)),
                   [&] {
                     return programrun::RunProgram(
                         KV_MAKE_VIEW_PART, {program_.string(), "screen", samples + "/demo-mill.ekvx", exit, pathsScreenFile, "-own-size"},
                         renderHome, {}, std::chrono::minutes(2));
                   });
  });
  std::future<programrun::ProgramRun> demoRun = std::async(std::launch::async, [&] {
    return programrun::RunProgram(Binary(), {"-s", "samples/demo.txt"}, demoHome, {}, std::chrono::minutes(2));
  });
  programrun::ProgramRun png, pathsPng, demo;
  std::string screensWhy;
  bool oraclesMade = false;
  DecodedPNG wantPart, wantPaths, partContent, pathsContent;
  // An empty place of the window: 20 pixels all round black in the picture with the paths, off
  // the palette, searched from the bottom middle.
  Point blank{0, 0};
  const auto waitForOracles = [&] {
    png = pngRun.get();
    pathsPng = renderRun.get();
    demo = demoRun.get();
    std::string unread;
    if (png.exitCode != 0 || pathsPng.exitCode != 0 || demo.exitCode != 0 || !ReadPNGFile(want.c_str(), &wantPart, &unread) ||
        !ReadPNGFile(wantPathsFile.c_str(), &wantPaths, &unread))
      return false;
    DecodedPNG partScreen, pathsScreen;
    if (!ReadPNGFile(screenFile.c_str(), &partScreen, &unread) || !ReadPNGFile(pathsScreenFile.c_str(), &pathsScreen, &unread))
      return false;
    partContent = palettetest::ContentOfScreen(partScreen, wantPart);
    pathsContent = palettetest::ContentOfScreen(pathsScreen, wantPaths);
    screensWhy = palettetest::ScreenShowsTheDrawingUnderTheFloatingWindows(partContent, wantPart);
    if (screensWhy.empty()) screensWhy = palettetest::ScreenShowsTheDrawingUnderTheFloatingWindows(pathsContent, wantPaths);
    if (!screensWhy.empty()) return false;
    for (int y = kGeoHeight - 21; y > 150 && blank.h == 0; --y)
      for (int x = kGeoWidth / 2; x < kGeoWidth - 21 && blank.h == 0; ++x) {
        bool clear = true;
        for (int dy = -20; dy <= 20 && clear; ++dy)
          for (int dx = -20; dx <= 20 && clear; ++dx) clear = Pixel(wantPaths, x + dx, y + dy) == 0;
        if (clear) blank = Point{int16_t(y), int16_t(x)};
      }
    oraclesMade = blank.h != 0;
    return oraclesMade;
  };

  // The server's screen, which the program's window fills.
  constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
  FileMenuPlaces menu;
  std::string menuError;
  ASSERT_TRUE(WorkOutFileMenu(kScreenWidth, kScreenHeight, &menu, &menuError)) << menuError;
  MenuPlaces edit;
  ASSERT_TRUE(WorkOutMenu(kScreenWidth, kScreenHeight, {2, 3}, {"Undo", "Regenerate All Operations"}, &edit, &menuError))
      << menuError;
  const std::vector<ModalBoxButton> questionButtons =
      ProgramButtons({{kBoxLabelYes, kIDYES}, {kBoxLabelNo, kIDNO}, {kBoxLabelCancel, kIDCANCEL}});
  for (const ModalBoxButton& b : questionButtons) ASSERT_FALSE(b.label.empty()) << "the language file labels every button";
  const BoxPlaces question =
      WorkOutBox(kScreenWidth, kScreenHeight, "Save changes to 'demo-mill.ekvx'?", questionButtons);
  ASSERT_EQ(question.buttons.size(), 3u);
  // The note that ends a regeneration (the creation results' text).
  const BoxPlaces note =
      WorkOutBox(kScreenWidth, kScreenHeight, "Check the new operations.", ProgramButtons({{kBoxLabelOK, kIDOK}}));
  bool noteShown = false, lastGroup = false;
  int camH = 0, camV = 0;
  ASSERT_TRUE(shelllayout::ItemCentre(14000, 4, &camH, &camV));
  // Step 6's places: the posting switch, the form and the dialogs over it, the rows of "posts"
  // and of the post in the open dialog's listing with the post files' filter.
  int postH = 0, postV = 0;
  ASSERT_TRUE(shelllayout::ItemCentre(14000, 7, &postH, &postV));
  Box form, postOpen, ncSave;
  ASSERT_TRUE(CentredPort(6040, kScreenWidth, kScreenHeight, &form));
  ASSERT_TRUE(CentredPort(6020, kScreenWidth, kScreenHeight, &postOpen));
  ASSERT_TRUE(CentredPort(6022, kScreenWidth, kScreenHeight, &ncSave));
  // The open dialog shows the folder the part was opened from; the folder pop-up's second entry,
  // its parent, is the installation's folder. The pop-up's menu as the pop-ups lay it out: the
  // shown folder's entry over the pop-up.
  const std::vector<std::string> parents = DialogFolderParents(samples);
  ASSERT_GE(parents.size(), 2u);
  ASSERT_EQ(fs::path(parents[1]), program_);
  Box folderPopUp;
  ASSERT_TRUE(shelllayout::ItemBox(6020, kFDFolder, &folderPopUp));
  folderPopUp = ItemOnScreen(postOpen, 6020, kFDFolder);
  Rect parentRow{};
  {
    InitGraf();
    InitMenus();
    MenuHandle folders = NewMenu(6020, reinterpret_cast<ConstStr255Param>("\0"));
    for (const std::string& p : parents) {
      appendmenu(folders, " ");
      setmenuitemtext(folders, CountMItems(folders), p.c_str());
    }
    const PopUpMenuPlace place = PlacePopUpMenu(folders, int16_t(folderPopUp.top + 1), int16_t(folderPopUp.left), 1);
    parentRow = MenuEntryRect(place, 2);
    DisposeMenu(folders);
  }
  const int postsRow = RowOf(program_.string(), "posts", "*.post");
  const int postRow = RowOf((program_ / "posts").string(), "linuxcnc-mill.post", "*.post");
  ASSERT_GE(postsRow, 0);
  ASSERT_GE(postRow, 0);
  const std::string ncFile = where_.root + "demo-mill.ngc";
  bool formShown = false, postDialogShown = false, folderMenuShown = false, inInstallation = false, inPosts = false, postChosen = false, ncDialogShown = false,
       ncChosen = false, typed = false, posted = false;
  const auto done = [&] { return fs::exists(ncFile) && fs::file_size(ncFile) > 0; };
  const std::string partFile = samples + "/demo-mill.ekvx";
  const std::string partBefore = programrun::ReadText(partFile);
  ASSERT_FALSE(partBefore.empty());
  bool camShown = false, editShown = false, regenerated = false, exitMenuShown = false, questionShown = false;
  int camDiffering = 0;
  std::chrono::steady_clock::time_point answered{};
  bool found = false, pointer = false, started = false, opened = false, dismissed = false, closed = false;
  bool menuShown = false, dialogShown = false, inSamples = false, partShown = false;
  std::string why, menuWhy;
  size_t partDiffering = 0;
  bool linePicked = false, tilesSelected = false;
  int opTiles = 0;
  std::string tilesWhy = "the operations list shows no operation tile";
  std::string pathsWhy = "the tiles were not selected";
  bool pathsShown = false;
  std::string pickWhy = "no line of 40 pixels in the part's picture";
  LineRun line;
  const programrun::ProgramRun run = programrun::RunProgram(
      Binary(), {}, where_,
      [&](pid_t pid) {
        xtest::XClient client;
        xtest::XTestPointer hand;
        if (!client.Connect(server_.display(), &why)) return;
        pointer = hand.Connect(server_.display(), &why);
        const uint32_t window = client.WaitForWindow("Korvanex", 60s);
        int width = 0, height = 0;
        found = window != 0 && client.WindowSize(window, &width, &height) && width == kScreenWidth && height == kScreenHeight;
        if (!found || !pointer) {
          kill(pid, SIGKILL);
          return;
        }
        const auto click = [&](Point p, int times = 1) {
          hand.MoveTo(window, p.h, p.v);
          for (int i = 0; i < times; ++i) {
            hand.Button(1, true);
            hand.Button(1, false);
          }
          hand.Sync();
        };
        const auto wait = [&](const std::function<bool(const DecodedPNG&)>& accept, bool* ok) {
          return client.CaptureStable(window, 0, 0, width, height, accept, ok, 20s);
        };
        // 1. The start screen.
        const DecodedPNG start = wait([&](const DecodedPNG& img) { return StartScreenShown(img, &why); }, &started);
        KeepPicture(start, "01-start.png");
        if (!started) {
          StartScreenShown(start, &why);
          client.SendDeleteWindow(window);
          return;
        }
        // 2. Control-O and Escape, with the pointer resting on the empty desk.
        hand.MoveTo(window, width / 2, height - 40);
        hand.Key(XK_Control_L, true);
        hand.Key(XK_o, true);
        hand.Key(XK_o, false);
        hand.Key(XK_Control_L, false);
        hand.Sync();
        const auto dialogUp = [&](const DecodedPNG& img) { return OpenDialogShown(img, start, portWidth, portHeight); };
        const DecodedPNG open = wait(dialogUp, &opened);
        KeepPicture(open, "02-open-dialog.png");
        if (!opened) return client.SendDeleteWindow(window);
        hand.Key(XK_Escape, true);
        hand.Key(XK_Escape, false);
        hand.Sync();
        const DecodedPNG gone = wait(
            [&](const DecodedPNG& img) { return img.width == start.width && img.height == start.height && DrawnInTheMiddle(img, start).width == 0; },
            &dismissed);
        KeepPicture(gone, "03-open-dialog-closed.png");
        if (!dismissed) return client.SendDeleteWindow(window);
        // The File menu, by a click on its title.
        click(Middle(menu.title));
        const DecodedPNG fileMenu = wait([&](const DecodedPNG& img) { return FileMenuShown(img, menu, &menuWhy); }, &menuShown);
        KeepPicture(fileMenu, "04-file-menu.png");
        if (!menuShown) {
          FileMenuShown(fileMenu, menu, &menuWhy);
          return client.SendDeleteWindow(window);
        }
        // "Open...": the open dialog, over the installation's folder, once the oracles are made
        // (a run that had the part open would make it read-only to the session).
        if (!waitForOracles()) return client.SendDeleteWindow(window);
        click(Middle(menu.open));
        const DecodedPNG dialog = wait(dialogUp, &dialogShown);
        KeepPicture(dialog, "05-open-dialog.png");
        if (!dialogShown) return client.SendDeleteWindow(window);
        // The port lies inside the drawn box by the frame's width, the same on every side.
        const Box drawn = DrawnInTheMiddle(dialog, start);
        const int frame = (drawn.width - portWidth) / 2;
        const int portLeft = drawn.left + frame, portTop = drawn.bottom() - frame - portHeight;
        const auto rowPoint = [&](int row) {
          return Point{int16_t(portTop + listBox.top + kTKListCellHeight * row + kTKListCellHeight / 2),
                       int16_t(portLeft + listBox.left + 20)};
        };
        const Box listOnScreen{portLeft + listBox.left, portTop + listBox.top, listBox.width, listBox.height};
        const DecodedPNG before = Cut(dialog, listOnScreen);
        click(rowPoint(samplesRow), 2);
        const DecodedPNG entered = wait(
            [&](const DecodedPNG& img) { return xtest::DifferingPixels(Cut(img, listOnScreen), before) > 50; }, &inSamples);
        KeepPicture(entered, "06-samples-folder.png");
        if (!inSamples) return client.SendDeleteWindow(window);
        click(rowPoint(partRow));
        click(Point{int16_t(portTop + openButton.top + openButton.height / 2), int16_t(portLeft + openButton.left + openButton.width / 2)});
        // The geometry window shows the part as the headless picture does.
        const Box geo{0, kGeoWindowTop, kGeoWidth, kGeoHeight};
        const auto partDrawn = [&](const DecodedPNG& img) {
          const DecodedPNG shown = Cut(img, geo);
          size_t paletteOff = 0;
          partDiffering = xtest::DifferingPixels(shown, palettetest::WithFloatingWindows(wantPart, partContent, shown, &paletteOff));
          return partDiffering == 0;
        };
        const DecodedPNG part = wait(partDrawn, &partShown);
        KeepPicture(part, "07-demo-part.png");
        if (!partShown) return client.SendDeleteWindow(window);
        // 3. A click on a plate's line (its middle, from the part's picture) selects it.
        const DecodedPNG shownPart = Cut(part, geo);
        if (!LongestLine(wantPart, &line)) return client.SendDeleteWindow(window);
        click(Point{int16_t(geo.top + line.y), int16_t(geo.left + (line.left + line.right) / 2)});
        const DecodedPNG picked = wait(
            [&](const DecodedPNG& img) { return OnlyTheLineChanged(shownPart, Cut(img, geo), line, &pickWhy); }, &linePicked);
        KeepPicture(picked, "08-line-selected.png");
        if (!linePicked) {
          OnlyTheLineChanged(shownPart, Cut(picked, geo), line, &pickWhy);
          return client.SendDeleteWindow(window);
        }
        // 4. The operation tiles: the part's are those drawn otherwise than the list's last, empty
        // slot; a click on the first and a shift-click on the last select them all.
        Layout l;
        shelllayout::ComputeLayout(width, height, &l);
        const Box empty = TileBand(l.ops, l.opsTiles);
        while (opTiles < l.opsTiles - 1 && DifferingIn(picked, TileBand(l.ops, opTiles + 1), picked, empty) > 20) ++opTiles;
        if (opTiles == 0) return client.SendDeleteWindow(window);
        const auto tileMiddle = [&](int tile) {
          const Box b = TileBand(l.ops, tile);
          return Point{int16_t(b.top + b.height / 2), int16_t(b.left + b.width / 2)};
        };
        // A click on the first tile and a shift-click on the last select every operation.
        const auto selectEveryTile = [&] {
          click(tileMiddle(1));
          hand.Key(XK_Shift_L, true);
          click(tileMiddle(opTiles));
          hand.Key(XK_Shift_L, false);
          hand.Sync();
        };
        selectEveryTile();
        const auto selectedWithPaths = [&](const DecodedPNG& img) {
          for (int tile = 1; tile <= opTiles; ++tile)
            if (DifferingIn(img, TileBand(l.ops, tile), picked, TileBand(l.ops, tile)) < 20) {
              tilesWhy = "tile " + std::to_string(tile) + " is drawn as before";
              return false;
            }
          return true;
        };
        const DecodedPNG selected = wait(selectedWithPaths, &tilesSelected);
        if (!tilesSelected) {
          selectedWithPaths(selected);
          KeepPicture(selected, "09-operations-selected.png");
          return client.SendDeleteWindow(window);
        }
        // Their toolpaths: the window is the picture with the paths wherever it is not the line
        // step 3 left selected; the paths cover pixels there that the part's picture has black.
        const auto pathsDrawn = [&](const DecodedPNG& img) {
          const DecodedPNG shown = Cut(img, geo);
          size_t paletteOff = 0;
          const DecodedPNG want = palettetest::WithFloatingWindows(wantPaths, pathsContent, shown, &paletteOff);
          int differing = 0, pathPixels = 0;
          for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
              if (std::abs(y - line.y) <= 3 && x >= line.left - 6 && x < line.right + 6) continue;
              differing += Pixel(shown, x, y) != Pixel(want, x, y);
              pathPixels += Pixel(wantPaths, x, y) != Pixel(wantPart, x, y);
            }
          pathsWhy = std::to_string(differing) + " pixels off the picked line differ from the picture with the paths (" +
                     std::to_string(pathPixels) + " path pixels there)";
          return differing == 0 && pathPixels > 2000;
        };
        const DecodedPNG paths = wait(pathsDrawn, &pathsShown);
        KeepPicture(paths, "09-operations-selected.png");
        if (!pathsShown) {
          pathsDrawn(paths);
          return client.SendDeleteWindow(window);
        }
        // 5. The actions palette's CAM palette switch shows the CAM palette: a window's worth of
        // pixels changes off the geometry window.
        click(Point{int16_t(l.actions.top + camV), int16_t(l.actions.left + camH)});
        const DecodedPNG cam = wait(
            [&](const DecodedPNG& img) { return (camDiffering = DifferingOutside(img, paths, geo)) > 3000; }, &camShown);
        KeepPicture(cam, "10-cam-palette.png");
        if (!camShown) return client.SendDeleteWindow(window);
        // Edit: "Regenerate All Operations" enabled while the CAM palette shows, "Undo" dimmed
        // (nothing has changed the part yet).
        click(Middle(edit.title));
        const DecodedPNG editMenu = wait(
            [&](const DecodedPNG& img) { return RowEnabled(img, edit.rows[1]) && RowDimmed(img, edit.rows[0]); }, &editShown);
        KeepPicture(editMenu, "11-edit-menu.png");
        if (!editShown) return client.SendDeleteWindow(window);
        // Choosing it regenerates the operations: the note that ends the run is drawn, Return
        // answers it, and the window, which the menu and the note covered, shows the toolpaths
        // again.
        click(Middle(edit.rows[1]));
        const DecodedPNG noted = wait([&](const DecodedPNG& img) { return BoxShown(img, note); }, &noteShown);
        KeepPicture(noted, "12-regenerated-note.png");
        if (!noteShown) return client.SendDeleteWindow(window);
        hand.Key(XK_Return, true);
        hand.Key(XK_Return, false);
        hand.Sync();
        // The run ends with the last group's operations selected (the drillings), so the window
        // shows their paths alone: fewer than step 4's, more than none.
        int lessPaths = 0, stillPaths = 0;
        const auto lastGroupShown = [&](const DecodedPNG& img) {
          if (BoxShown(img, note)) return false;
          const DecodedPNG shown = Cut(img, geo);
          lessPaths = stillPaths = 0;
          for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
              if (std::abs(y - line.y) <= 3 && x >= line.left - 6 && x < line.right + 6) continue;
              const uint32_t p = Pixel(shown, x, y);
              lessPaths += p != Pixel(wantPaths, x, y) && Pixel(wantPaths, x, y) != Pixel(wantPart, x, y);
              stillPaths += p != Pixel(wantPart, x, y) && p == Pixel(wantPaths, x, y);
            }
          return lessPaths > 1000 && stillPaths > 100;
        };
        const DecodedPNG redone = wait(lastGroupShown, &lastGroup);
        KeepPicture(redone, "13-regenerated.png");
        if (!lastGroup) return client.SendDeleteWindow(window);
        // A click on an empty place of the window clears the geometry selection that the
        // regeneration left (the last group's, and the line of step 3); every operation selected
        // again, the regenerated paths then draw as the part's own did, the whole window equal
        // to the picture with the paths.
        click(Point{int16_t(geo.top + blank.v), int16_t(geo.left + blank.h)});
        selectEveryTile();
        const auto wholePathsDrawn = [&](const DecodedPNG& img) {
          const DecodedPNG shown = Cut(img, geo);
          size_t paletteOff = 0;
          const size_t differing = xtest::DifferingPixels(shown, palettetest::WithFloatingWindows(wantPaths, pathsContent, shown, &paletteOff));
          pathsWhy = std::to_string(differing) + " pixels differ from the picture with the paths";
          return differing == 0;
        };
        const DecodedPNG again = wait(wholePathsDrawn, &regenerated);
        KeepPicture(again, "14-regenerated-selected.png");
        if (!regenerated) {
          wholePathsDrawn(again);
          return client.SendDeleteWindow(window);
        }
        // From here on the part is changed, and a close request would be answered by a save
        // question: a step that fails ends the program.
        const auto giveUp = [&] { kill(pid, SIGKILL); };
        // 6. The posting switch shows the posting form over the middle of the screen.
        click(Point{int16_t(l.actions.top + postV), int16_t(l.actions.left + postH)});
        const auto covers = [&](const DecodedPNG& under, const Box& box) {
          return [&under, box](const DecodedPNG& img) { return DifferingInBox(img, under, box) * 2 > box.width * box.height; };
        };
        const DecodedPNG shownForm = wait(covers(again, form), &formShown);
        KeepPicture(shownForm, "17-post-form.png");
        if (!formShown) return giveUp();
        // Browse for the post: the open dialog over the form; "posts", the post and Open put the
        // file into the form's post field and change nothing else of it.
        click(MiddleOf(ItemOnScreen(form, 6040, 6)));
        const DecodedPNG postDialog = wait(covers(shownForm, postOpen), &postDialogShown);
        KeepPicture(postDialog, "18-post-open-dialog.png");
        if (!postDialogShown) return giveUp();
        const Box postList = ItemOnScreen(postOpen, 6020, kFDList);
        const auto postRowPoint = [&](int row) {
          return Point{int16_t(postList.top + kTKListCellHeight * row + kTKListCellHeight / 2), int16_t(postList.left + 20)};
        };
        // Up to the installation's folder: a press on the folder pop-up drops its menu, a release
        // on the parent's row enters it.
        hand.MoveTo(window, folderPopUp.left + folderPopUp.width / 2, folderPopUp.top + folderPopUp.height / 2);
        hand.Button(1, true);
        hand.Sync();
        const Box parentBox{parentRow.left, parentRow.top, parentRow.right - parentRow.left, parentRow.bottom - parentRow.top};
        const DecodedPNG folderMenu = wait(
            [&](const DecodedPNG& img) { return DifferingInBox(img, postDialog, parentBox) > 50; }, &folderMenuShown);
        KeepPicture(folderMenu, "19-folder-menu.png");
        hand.MoveTo(window, parentRow.left + 20, (parentRow.top + parentRow.bottom) / 2);
        hand.Button(1, false);
        hand.Sync();
        if (!folderMenuShown) return giveUp();
        const DecodedPNG upListed = wait(
            [&](const DecodedPNG& img) { return DifferingInBox(img, postDialog, postList) > 50; }, &inInstallation);
        KeepPicture(upListed, "20-installation-folder.png");
        if (!inInstallation) return giveUp();
        click(postRowPoint(postsRow), 2);
        const DecodedPNG postsListed = wait(
            [&](const DecodedPNG& img) { return DifferingInBox(img, upListed, postList) > 50; }, &inPosts);
        KeepPicture(postsListed, "21-posts-folder.png");
        if (!inPosts) return giveUp();
        click(postRowPoint(postRow));
        click(MiddleOf(ItemOnScreen(postOpen, 6020, kFDChoose)));
        const auto fieldChanged = [&](const DecodedPNG& was, int item) {
          const Box field = ItemOnScreen(form, 6040, item);
          return [&was, field, this_form = form](const DecodedPNG& img) {
            return DifferingInBox(img, was, this_form, field) == 0 && DifferingInBox(img, was, field) > 20;
          };
        };
        const DecodedPNG withPost = wait(fieldChanged(shownForm, kPFPostFile), &postChosen);
        KeepPicture(withPost, "22-post-chosen.png");
        if (!postChosen) return giveUp();
        // Browse for the NC file: the save dialog; a path typed over the offered name and Return.
        click(MiddleOf(ItemOnScreen(form, 6040, kPFNCBrowse)));
        const DecodedPNG ncDialog = wait(covers(withPost, ncSave), &ncDialogShown);
        KeepPicture(ncDialog, "23-nc-save-dialog.png");
        if (!ncDialogShown) return giveUp();
        typed = hand.Type(ncFile);
        hand.Key(XK_Return, true);
        hand.Key(XK_Return, false);
        hand.Sync();
        const DecodedPNG withNc = wait(fieldChanged(withPost, kPFNCFile), &ncChosen);
        KeepPicture(withNc, "24-nc-chosen.png");
        if (!ncChosen) return giveUp();
        // Post: the progress bar fills (its inside in the bar's blue) and the run's state shows
        // its end, once the NC file is written.
        const Box bar = ItemOnScreen(form, 6040, kPFProgress);
        const Box state = ItemOnScreen(form, 6040, kPFStatus);
        click(MiddleOf(ItemOnScreen(form, 6040, kPFPost)));
        const DecodedPNG ran = wait(
            [&](const DecodedPNG& img) {
              for (int y = bar.top + 2; y < bar.bottom() - 2; ++y)
                for (int x = bar.left + 2; x < bar.right() - 2; ++x)
                  if (Pixel(img, x, y) != 0x000080) return false;
              return DifferingInBox(img, withNc, state) > 20 && done();
            },
            &posted);
        KeepPicture(ran, "25-posted.png");
        if (!posted) return giveUp();
        // 7. File > Exit: the save question, since the regeneration changed the part; No ends
        // the program.
        click(Middle(menu.title));
        const DecodedPNG exitMenu = wait([&](const DecodedPNG& img) { return RowEnabled(img, menu.exit); }, &exitMenuShown);
        KeepPicture(exitMenu, "26-file-menu.png");
        if (!exitMenuShown) return client.SendDeleteWindow(window);
        click(Middle(menu.exit));
        const DecodedPNG box = wait([&](const DecodedPNG& img) { return BoxShown(img, question); }, &questionShown);
        KeepPicture(box, "27-save-question.png");
        if (!questionShown) return client.SendDeleteWindow(window);
        click(Middle(question.buttons[1]));
        answered = std::chrono::steady_clock::now();
        closed = true;
      },
      std::chrono::minutes(2), {"DISPLAY=" + server_.display()});
  if (pngRun.valid()) waitForOracles();
  ASSERT_EQ(png.exitCode, 0) << png.output;
  ASSERT_EQ(pathsPng.exitCode, 0) << pathsPng.output;
  ASSERT_EQ(demo.exitCode, 0) << demo.output;
  ASSERT_TRUE(oraclesMade) << "the oracles' pictures could not be read, their screens do not show the drawing under the floating windows (" << screensWhy << "), or the picture with the paths has no empty place";
  ASSERT_FALSE(run.timedOut) << run.output;
  ASSERT_TRUE(found) << "no window named Korvanex on " << server_.display() << ": " << why << "\n" << run.output;
  ASSERT_TRUE(pointer) << "no XTest pointer on " << server_.display();
  EXPECT_TRUE(started) << "step 1, the start screen: " << why;
  EXPECT_TRUE(opened) << "step 2: Control-O drew no open dialog of " << portWidth << " x " << portHeight;
  EXPECT_TRUE(dismissed) << "step 2: Escape did not close the open dialog";
  EXPECT_TRUE(menuShown) << "step 2: a click on File did not show its menu as it stands: " << menuWhy;
  EXPECT_TRUE(dialogShown) << "step 2: \"Open...\" drew no open dialog";
  EXPECT_TRUE(inSamples) << "step 2: a double click on \"samples\" (row " << samplesRow << ") changed nothing in the list";
  EXPECT_TRUE(partShown) << "step 2: the geometry window differs from the -png picture of the part in " << partDiffering
                         << " pixels";
  EXPECT_TRUE(linePicked) << "step 3: a click on the line at row " << line.y << " from " << line.left << " to "
                          << line.right << ": " << pickWhy;
  EXPECT_TRUE(tilesSelected) << "step 4: after a click on the first of " << opTiles
                             << " operation tiles and a shift-click on the last: " << tilesWhy;
  EXPECT_TRUE(pathsShown) << "step 4: the selected operations' toolpaths: " << pathsWhy;
  EXPECT_TRUE(camShown) << "step 5: the CAM palette switch changed " << camDiffering << " pixels off the geometry window";
  EXPECT_TRUE(editShown) << "step 5: the Edit menu did not show \"Regenerate All Operations\" enabled and \"Undo\" dimmed";
  EXPECT_TRUE(noteShown) << "step 5: \"Regenerate All Operations\" drew no note \"Check the new operations.\"";
  EXPECT_TRUE(lastGroup) << "step 5: after the regeneration the window does not show the last group's paths alone";
  EXPECT_TRUE(regenerated) << "step 5: after \"Regenerate All Operations\": " << pathsWhy;
  EXPECT_TRUE(formShown) << "step 6: the posting switch drew no posting form";
  EXPECT_TRUE(postDialogShown) << "step 6: the post's Browse drew no open dialog";
  EXPECT_TRUE(folderMenuShown) << "step 6: a press on the open dialog's folder pop-up drew no menu over the parent's row";
  EXPECT_TRUE(inInstallation) << "step 6: the folder pop-up's parent entry changed nothing in the list";
  EXPECT_TRUE(inPosts) << "step 6: a double click on \"posts\" (row " << postsRow << ") changed nothing in the list";
  EXPECT_TRUE(postChosen) << "step 6: Open did not put the post into the form's field alone";
  EXPECT_TRUE(ncDialogShown) << "step 6: the NC file's Browse drew no save dialog";
  EXPECT_TRUE(typed) << "step 6: the keyboard cannot type " << ncFile;
  EXPECT_TRUE(ncChosen) << "step 6: the typed path did not reach the form's NC field alone";
  EXPECT_TRUE(posted) << "step 6: Post did not fill the progress bar, show the run's end and write " << ncFile;
  EXPECT_TRUE(exitMenuShown) << "step 7: the File menu did not show \"Exit\" enabled";
  EXPECT_TRUE(questionShown) << "step 7: File > Exit drew no save question";
  EXPECT_TRUE(closed);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  if (closed) {
    EXPECT_LT(std::chrono::steady_clock::now() - answered, 10s) << "step 7: the program did not end soon after No";
  }
  EXPECT_EQ(programrun::ReadText(partFile), partBefore) << "step 7: No changed the part file";
  if (!posted) return;
  // The NC program, as LinuxCNC reads it, and as the demo script writes it from the same part.
  const std::string program = programrun::ReadText(ncFile);
  std::string read;
  const int status = programrun::InterpretNc(KV_SCRIPTS_DIR, samples + "/demo-mill.tbl", ncFile, &read);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  EXPECT_EQ(status, 0) << read << "\n" << program;
  const std::string scripted = programrun::ReadText(samples + "/out/demo-mill.ngc");
  ASSERT_FALSE(scripted.empty()) << demo.output;
  EXPECT_EQ(program, scripted) << "step 6: the posting form's NC program differs from the demo script's";
}

}  // namespace
