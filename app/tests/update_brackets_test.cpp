// The update brackets: which windows copy their update region, what they redraw with it after
// the update, and the frames and grow boxes they draw.
#include "app/tests/shell_window_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shelltest::ShellWindowTest;

std::vector<std::string> gCalls;
// Bounding box of the region last seen by the list or solid view hook. A list redraw without a
// region leaves it unchanged.
Rect gListRgnBox{};

// Replaces the drawing hooks with recorders that log a short tag, so a test can check which
// redraws an update caused and in what order. Frames and erased squares are checked by reading
// pixels instead.
class UpdateBrackets : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    gCalls.clear();
    gListRgnBox = Rect{};
    UpdateBracketHooks h;
    h.drawSummaryTable = [] { gCalls.push_back("summary"); };
    h.redrawList = [](int16_t w, int16_t item, bool frame, RgnHandle rgn) {
      gCalls.push_back("list " + std::to_string(w) + "/" + std::to_string(item) + (frame ? " framed" : ""));
      if (rgn) gListRgnBox = (*rgn)->rgnBBox;
    };
    h.drawControls = [](int16_t w) { gCalls.push_back("controls " + std::to_string(w)); };
    h.setEditFont = [](int16_t w, int16_t f) { gCalls.push_back("font " + std::to_string(f)); };
    h.redrawCellEdit = [](int16_t w, int16_t item) { gCalls.push_back("cell " + std::to_string(item)); };
    h.redrawSolidView = [](int16_t w) {
      WindowPtr win = GetWindowOfNumber(w);
      // Drawn inside the restored update: the visible region is what needed drawing.
      gListRgnBox = (*win->visRgn)->rgnBBox;
      gCalls.push_back("solid " + std::to_string(w));
    };
    h.drawGrowIcon = [](int16_t w) { gCalls.push_back("grow " + std::to_string(w)); };
    // Reports a cell under edit in rows 30 to 50 and columns 100 to 400. The spreadsheet test's
    // expected text limits are worked out from these columns.
    h.editedTextCell = [](Rect* cell) {
      *cell = Rect{30, 100, 50, 400};
      return true;
    };
    // Logs the horizontal limits alone; the top and bottom of the clip are not checked by these
    // tests.
    h.redrawCellText = [](const Rect& clip) {
      gCalls.push_back("text " + std::to_string(clip.left) + ".." + std::to_string(clip.right));
    };
    h.refreshSpreadsheetRow = [] { gCalls.push_back("row"); };
    SetUpdateBracketHooks(h);
    TileListHooks t;
    t.drawTileList = [](int32_t w) { gCalls.push_back("tiles " + std::to_string(w)); };
    SetTileListHooks(t);
  }
  // The empty begin and end pair first discards whatever update was pending, such as the one from
  // opening the window. What is left to update is then just the given rectangle, in local
  // coordinates.
  static void Invalidate(WindowPtr w, Rect local) {
    BeginUpdate(w);
    EndUpdate(w);
    InvalWindowRect(w, &local);
  }
  // Reads a pixel as 0xRRGGBB by keeping the high byte of each 16-bit component, so 0xFFFF becomes
  // 0xFF. The arguments are horizontal then vertical, the reverse of a Rect's order, and the
  // window stays the current port.
  static uint32_t Pixel(WindowPtr w, int16_t h, int16_t v) {
    SetPort(w);
    RGBColor c{};
    GetCPixel(h, v, &c);
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
  }
};

TEST_F(UpdateBrackets, AnUpdateAwayFromTheListsOfWindow23CopiesAndRedrawsNothing) {
  WindowPtr w = OpenDialog(23, 12, Rect{100, 100, 400, 500});
  kvtest::SetTestItemRect(23, 5, Rect{10, 10, 100, 120});
  kvtest::SetTestItemRect(23, 7, Rect{10, 140, 100, 250});
  kvtest::SetTestItemRect(23, 9, Rect{10, 270, 100, 380});
  Invalidate(w, Rect{200, 10, 280, 390});
  // The counter runs on across updates, so the checks compare it with this earlier reading.
  const int32_t copies = UpdateBracketRegionCopies();
  ShellDoUpdate(w);
  EXPECT_EQ(UpdateBracketRegionCopies(), copies);
  EXPECT_TRUE(gCalls.empty());
  // Within 4 pixels of item 7 counts as touching it.
  Invalidate(w, Rect{102, 150, 110, 160});
  // The rectangle starts at row 102, two below item 7's bottom at 100, and its columns 150 to 160
  // lie within that item's 140 to 250, far from items 5 and 9.
  ShellDoUpdate(w);
  EXPECT_EQ(UpdateBracketRegionCopies(), copies + 1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"list 23/7 framed"}));
  // The copy handed over is in the window's local coordinates.
  EXPECT_EQ(gListRgnBox.top, 102);
  EXPECT_EQ(gListRgnBox.left, 150);
  EXPECT_TRUE(EmptyRgn(w->updateRgn));
}

TEST_F(UpdateBrackets, TileListWindowsAreFramedAtBothCallsAndRedrawnAfter) {
  for (int16_t n : {3, 4, 5}) {
    SCOPED_TRACE(n);
    gCalls.clear();
    WindowPtr w = Open(n, Rect{100, 100, 300, 300});
    Invalidate(w, Rect{50, 50, 60, 60});
    // The two bracket calls are made directly, not through ShellDoUpdate, so that the frame can be
    // read and spoiled between them.
    UpdateBracket(n, true);
    const uint32_t face = Pixel(w, 0, 100);
    EXPECT_NE(face, 0xFFFFFFu);
    SetPort(w);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    // Paints over one frame pixel; it can only have its colour back below if the second call draws
    // the frame again.
    SetCPixel(0, 100, &white);
    BeginUpdate(w);
    EndUpdate(w);
    UpdateBracket(n, false);
    EXPECT_EQ(Pixel(w, 0, 100), face);
    const std::vector<std::string> expect =
        n == 3 ? std::vector<std::string>{"summary", "tiles 3", "summary"}
               : std::vector<std::string>{"tiles " + std::to_string(n)};
    EXPECT_EQ(gCalls, expect);
    EXPECT_TRUE(EmptyRgn(w->updateRgn));
  }
}

TEST_F(UpdateBrackets, WindowControlsRedrawOnlyForAnUpdateOverTheirItems) {
  WindowPtr w = OpenDialog(27, 12);
  kvtest::SetTestItemRect(27, 2, Rect{10, 10, 30, 60});
  kvtest::SetTestItemRect(27, 3, Rect{10, 80, 30, 130});
  Invalidate(w, Rect{32, 10, 40, 60});  // 2 pixels below item 2: kind 3 does not widen
  ShellDoUpdate(w);
  EXPECT_TRUE(gCalls.empty());
  // Rows 20 to 40 overlap item 3, which ends at row 30, and columns 100 to 110 lie inside its 80
  // to 130.
  Invalidate(w, Rect{20, 100, 40, 110});
  ShellDoUpdate(w);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"controls 27"}));
}

TEST_F(UpdateBrackets, RowEditorListsGetTheirFontListGrowBoxAndCell) {
  WindowPtr w = OpenDialog(86, 12, Rect{100, 100, 300, 400});
  kvtest::SetTestItemRect(86, 2, Rect{0, 0, 200, 284});
  SetPort(w);
  const Rect corner{184, 284, 200, 300};
  // Blackens the 16-pixel square beside the list, in the window's bottom right corner. It lies
  // outside the rectangle invalidated next, so finding it white afterwards shows that the bracket
  // erased it.
  PaintRect(&corner);
  Invalidate(w, Rect{20, 20, 40, 40});
  ShellDoUpdate(w);
  // The font comes before the list, so the rows are drawn with it, and the edited cell comes last,
  // over the redrawn list.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"font 9", "list 86/2", "grow 86", "cell 2"}));
  EXPECT_EQ(Pixel(w, 290, 190), 0xFFFFFFu);  // the grow box square was erased
  gCalls.clear();
  WindowPtr other = OpenDialog(87, 12, Rect{100, 500, 300, 800});
  kvtest::SetTestItemRect(87, 1, Rect{0, 0, 100, 100});
  Invalidate(other, Rect{150, 150, 160, 160});  // away from the list
  ShellDoUpdate(other);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(UpdateBrackets, TheSpreadsheetRedrawsItsListAndTheEditedTextCell) {
  WindowPtr w = OpenDialog(7, 12, Rect{100, 100, 300, 400});  // 300 wide
  kvtest::SetTestItemRect(7, 2, Rect{20, 0, 200, 284});
  Invalidate(w, Rect{40, 40, 60, 60});
  ShellDoUpdate(w);
  // The cell (100..400) inset by 2, cut at 18 left of the right edge, within item 2.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"list 7/2", "grow 7", "text 102..282", "row"}));
}

TEST_F(UpdateBrackets, SolidViewsRedrawInsideTheRestoredUpdateRegion) {
  WindowPtr w = Open(105, Rect{100, 100, 300, 400});
  Invalidate(w, Rect{10, 20, 30, 40});
  ShellDoUpdate(w);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"solid 105"}));
  // The box equals the invalidated rectangle. Had the view been drawn after the update without its
  // region restored, the visible region would have covered the whole window.
  EXPECT_EQ(gListRgnBox.top, 10);
  EXPECT_EQ(gListRgnBox.left, 20);
  EXPECT_EQ(gListRgnBox.bottom, 30);
  // Restoring the region for the redraw must not leave it pending, or the window would be due for
  // another update.
  EXPECT_TRUE(EmptyRgn(w->updateRgn));
  gCalls.clear();
  WindowPtr plain = Open(40);
  Invalidate(plain, Rect{10, 20, 30, 40});
  ShellDoUpdate(plain);  // no bracket: the update only empties the region
  EXPECT_TRUE(gCalls.empty());
  EXPECT_TRUE(EmptyRgn(plain->updateRgn));
}

}  // namespace
