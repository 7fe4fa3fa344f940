// The visibility column drawn into the port of a coordinate-system list window made from its
// own dialog resource: which picture each row gets, the selected row's inversion in the
// highlight colour, the clip at the scroll bar's band and the first visible row of the list.
#include "ui/framework/visibility_column.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/workgroups.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "platform/dialogs.h"
#include "platform/lists.h"
#include "platform/memory.h"
#include "platform/native_windows.h"
#include "platform/png_codec.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/tests/support/golden_png.h"
#include "platform/windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/list_items.h"
#include "toolkit/table/window_table.h"

namespace {

constexpr int16_t kDlog = 3157;
constexpr int16_t kPortW = 120, kPortH = 120;  // the scroll bar's band: v 104 to 120
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kGreen{0x0000, 0xA0A0, 0x0000};
constexpr RGBColor kBlue{0x0000, 0x0000, 0xFFFF};
constexpr RGBColor kOrange{0xFFFF, 0x8080, 0x0000};

bool Same(const RGBColor& a, const RGBColor& b) {
  return (a.red >> 8) == (b.red >> 8) && (a.green >> 8) == (b.green >> 8) && (a.blue >> 8) == (b.blue >> 8);
}

// A 16 x 16 picture: a white ground with a 8 x 8 square of the colour in its middle.
PicHandle Picture(uint32_t colour) {
  std::vector<uint32_t> words(16 * 16, 0xFFFFFF);
  for (int v = 4; v < 12; ++v)
    for (int h = 4; h < 12; ++h) words[size_t(v * 16 + h)] = colour;
  const Rect frame{0, 0, 16, 16};
  return NewPictureFromPixels(&frame, 32, words.data(), 16 * 4, false);
}

class VisibilityColumnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ZMKXSetNativeModeForTests(false);
    ClearWindowTable();
    file_ = std::make_unique<ScratchResFile>("visibility.rsc");
    DlogRecord dlog;
    dlog.bounds = {60, 60, int16_t(60 + kPortH), int16_t(60 + kPortW)};
    dlog.visible = true;
    dlog.itemsID = kDlog;
    dlog.title = "Coordinate Systems";
    DitlRecord ditl;
    ditl.items.push_back({0, {0, 2, 16, 18}, userItem, ""});           // the column
    ditl.items.push_back({0, {0, 20, 104, int16_t(kPortW)}, userItem, ""});  // the list
    file_->Add("DLOG", kDlog, EncodeDlog(dlog));
    file_->Add("DITL", kDlog, EncodeDitl(ditl));
    dialog_ = new CDlog(kDlog, kCSVisibilityWindow, true);
    ASSERT_TRUE(dialog_->HasWindow());
    window_ = GetWindowOfNumber(kCSVisibilityWindow);
    ASSERT_NE(window_, nullptr);
    TKInitList(true, 1, false, true, kCSVisibilityWindow, 2, 0, 0);
    SetPort(window_);
    RGBBackColor(&kWhite);
    EraseRect(&window_->portRect);
    HiliteColor(&kOrange);
    shown_ = Picture(0x00A000);
    hidden_ = Picture(0x0000FF);
    SetVisibilityPictures(shown_, hidden_);
    // Six coordinate systems: 1 current (state 0), 2 shown, 3 to 6 hidden.
    state_.table.resize(7);
    for (int i = 1; i <= 6; ++i) {
      CSRec& r = state_.table[size_t(i)];
      r.inUse = 1;
      r.displayState = i == 1 ? 0 : i == 2 ? 2 : 1;
      r.name = NewHandleClear(kCSNameSize);
      state_.list.push_back(int16_t(i));
    }
    SwapCSListState(state_);
  }
  void TearDown() override {
    SwapCSListState(state_);
    DisposeCSListState(state_);
    SetVisibilityPictures(nullptr, nullptr);
    KillPicture(shown_);
    KillPicture(hidden_);
    if (rows_) DisposeHandle(rows_);
    delete dialog_;
    ClearWindowTable();
  }
  // The column over rows of (cs, selected).
  VisibilityColumn Column(const std::vector<std::pair<int16_t, bool>>& rows) {
    if (rows_) DisposeHandle(rows_);
    rows_ = NewHandleClear(Size(rows.size() * sizeof(VisibilityRow)));
    for (size_t i = 0; i < rows.size(); ++i) {
      const VisibilityRow r{rows[i].first, 0, uint8_t(rows[i].second ? 1 : 0)};
      std::memcpy(*rows_ + i * sizeof r, &r, sizeof r);
    }
    VisibilityColumn c;
    InitVisibilityColumn(&c, rows_, int16_t(rows.size()), kCSVisibilityWindow, 7);
    return c;
  }
  RGBColor At(int16_t h, int16_t v) {
    SetPort(window_);
    RGBColor c;
    GetCPixel(h, v, &c);
    return c;
  }
  // The colour of the middle and of the ground of the picture drawn at line (the column's left
  // is 2: the picture spans h 2 to 18).
  RGBColor Middle(int line) { return At(10, int16_t(line * 16 + 8)); }
  RGBColor Ground(int line) { return At(3, int16_t(line * 16 + 1)); }

  std::unique_ptr<ScratchResFile> file_;
  CDlog* dialog_ = nullptr;
  WindowPtr window_ = nullptr;
  PicHandle shown_ = nullptr, hidden_ = nullptr;
  Handle rows_ = nullptr;
  CSListState state_;
};

TEST_F(VisibilityColumnTest, EachRowShowsItsObjectsPictureAndASelectedHiddenRowIsInverted) {
  const VisibilityColumn c = Column({{1, false}, {2, false}, {3, false}, {4, true}, {2, true}});
  EXPECT_EQ(c.extra, 7);
  struct Case {
    int32_t state;
    RGBColor middle, ground;  // the ground of a selected row takes the highlight colour
  } want[] = {{0, kGreen, kWhite}, {2, kGreen, kWhite}, {1, kBlue, kWhite}, {1, kBlue, kOrange}, {2, kGreen, kOrange}};
  for (int16_t row = 0; row < c.rowCount; ++row) DrawVisibilityRow(c, row);
  for (int16_t row = 0; row < c.rowCount; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(VisibilityRowState(c, row), want[row].state);
    EXPECT_TRUE(Same(Middle(row), want[row].middle));
    EXPECT_TRUE(Same(Ground(row), want[row].ground));
  }
  // The port's highlight colour and the highlight bit are as they were.
  RGBColor hilite;
  SetPort(window_);
  GetHiliteColor(&hilite);
  EXPECT_TRUE(Same(hilite, kOrange));
  EXPECT_NE(LMGetHiliteMode() & 0x80, 0);
  // The column right of the pictures is not touched.
  EXPECT_TRUE(Same(At(19, 3 * 16 + 8), kWhite));
  // The whole window against its golden picture (KV_UPDATE_GOLDENS=1 rewrites it).
  const std::string path = ::testing::TempDir() + "/visibility_column.png";
  DecodedPNG png;
  ASSERT_TRUE(SavePortAsPNG(reinterpret_cast<GrafPtr>(window_), path.c_str()));
  ASSERT_TRUE(ReadPNGFile(path.c_str(), &png));
  EXPECT_EQ(kvtest::CompareImageWithGolden(png, std::string(KV_TEST_DATA) + "/visibility/selected_hidden.png",
                                           "visibility column", ::testing::TempDir() + "/visibility_drawn.png"),
            "");
}

TEST_F(VisibilityColumnTest, TheLastRowIsDrawnOnlyDownToTheScrollBarAndTheClipComesBack) {
  const VisibilityColumn c = Column({{3, false}, {3, false}, {3, false}, {3, false}, {3, false}, {3, false}, {3, false}});
  SetPort(window_);
  RgnHandle before = NewRgn();
  GetClip(before);
  DrawVisibilityRow(c, 6);  // line 6: v 96 to 112, the band starts at 104
  EXPECT_TRUE(Same(At(3, 97), kWhite));
  EXPECT_TRUE(Same(At(10, 100), kBlue)) << "the picture's middle starts at v 100";
  EXPECT_TRUE(Same(At(10, 103), kBlue));
  EXPECT_TRUE(Same(At(10, 104), kWhite)) << "not into the band";
  EXPECT_TRUE(Same(At(10, 107), kWhite));
  RgnHandle after = NewRgn();
  GetClip(after);
  EXPECT_TRUE(EqualRgn(before, after));
  DisposeRgn(before);
  DisposeRgn(after);
  DrawVisibilityRow(c, 5);  // line 5 ends at 96: whole
  EXPECT_TRUE(Same(At(10, 88), kBlue));
}

TEST_F(VisibilityColumnTest, RowsAreDrawnAtTheirLineBelowTheListsFirstVisibleRow) {
  ListHandle l = TKGetItemList(kCSVisibilityWindow, 2);
  ASSERT_NE(l, nullptr);
  TKListAddRows(kCSVisibilityWindow, 2, 20);
  LScroll(0, 3, l);
  ASSERT_EQ((**l).visible.top, 3);
  const VisibilityColumn c = Column({{3, false}, {3, false}, {3, false}, {3, false}, {2, false}});
  SetPort(window_);
  EraseRect(&window_->portRect);
  DrawVisibilityRow(c, 4);  // row 4 on line 1
  EXPECT_TRUE(Same(Middle(1), kGreen));
  EXPECT_TRUE(Same(Middle(0), kWhite));
  EXPECT_TRUE(Same(Middle(4), kWhite));
}

TEST_F(VisibilityColumnTest, RowsOutsideTheColumnOrWithoutAWindowDrawNothing) {
  const VisibilityColumn c = Column({{2, true}});
  DrawVisibilityRow(c, 1);
  DrawVisibilityRow(c, -1);
  EXPECT_EQ(VisibilityRowState(c, 1), -1);
  EXPECT_TRUE(Same(Middle(0), kWhite));
  VisibilityColumn other = c;
  other.window = 211 + 1;  // no such list window open
  DrawVisibilityRow(other, 0);
  EXPECT_TRUE(Same(Middle(0), kWhite));
  VisibilityColumn missing = Column({{40, false}});  // no such CS: the hidden picture
  EXPECT_EQ(VisibilityRowState(missing, 0), -1);
  DrawVisibilityRow(missing, 0);
  EXPECT_TRUE(Same(Middle(0), kBlue));
  EXPECT_EQ(InitVisibilityColumn(nullptr, nullptr, 0, 52, 0), nullptr);
}

TEST_F(VisibilityColumnTest, WorkPieceRowsShowWhetherTheWorkPieceIsDisplayed) {
  CMachDef def;
  SetMachText(def.machine_name, "twin");
  def.add_axis(CAxisDef("X", CAxisDef::kLinear, 0, TPt3d{1, 0, 0}));
  for (int32_t id : {1, 2}) {
    CWPDef wp(id);
    wp.set_parent("X");
    def.add_component(wp);
  }
  SetMachineDefHooks(MachineDefHooks{});
  InstallMachineTableServices();
  SetCurrentMachineDef(def);
  ASSERT_EQ(GetWPCount(), 2);
  SetWPShown(1, true);
  SetWPShown(2, false);
  CDlog* list = new CDlog(kDlog, kWPVisibilityWindow, true);
  ASSERT_TRUE(list->HasWindow());
  WindowPtr w = GetWindowOfNumber(kWPVisibilityWindow);
  SetPort(w);
  RGBBackColor(&kWhite);
  EraseRect(&w->portRect);
  VisibilityColumn c = Column({{1, false}, {2, false}});
  c.window = kWPVisibilityWindow;
  EXPECT_EQ(VisibilityRowState(c, 0), 2);
  EXPECT_EQ(VisibilityRowState(c, 1), 1);
  DrawVisibilityRow(c, 0);
  DrawVisibilityRow(c, 1);
  RGBColor first, second;
  GetCPixel(10, 8, &first);
  GetCPixel(10, 24, &second);
  EXPECT_TRUE(Same(first, kGreen));
  EXPECT_TRUE(Same(second, kBlue));
  delete list;
  SetCurrentMachineDef(CMachDef{});
  SetMachineDefHooks(MachineDefHooks{});
}

// The workgroup list: each row's picture follows the workgroup record's display state, the
// current and the shown workgroups the first picture, hidden and clipboard ones the second.
TEST_F(VisibilityColumnTest, WorkgroupRowsFollowTheWorkgroupRecordsDisplayState) {
  WGListState held;
  held.numbers = {1, 2, 3, 4};
  held.tableCount = 5;
  SwapWGListState(held, true);
  const int32_t states[] = {0, 2, 1, 3};  // current, shown, hidden, clipboard with geometry
  WGRec saved[4] = {};
  for (int16_t wg = 1; wg <= 4; ++wg) {
    WGRec& r = saved[wg - 1];
    r.inUse = 1;
    r.displayState = states[wg - 1];
    ASSERT_TRUE(SwapWGRecord(wg, r));
  }
  CDlog* list = new CDlog(kDlog, kWGVisibilityWindow, true);
  ASSERT_TRUE(list->HasWindow());
  WindowPtr w = GetWindowOfNumber(kWGVisibilityWindow);
  SetPort(w);
  RGBBackColor(&kWhite);
  EraseRect(&w->portRect);
  HiliteColor(&kOrange);
  VisibilityColumn c = Column({{1, false}, {2, false}, {3, true}, {4, false}, {9, false}});
  c.window = kWGVisibilityWindow;
  struct Case {
    int32_t state;
    RGBColor middle, ground;
  } want[] = {{0, kGreen, kWhite}, {2, kGreen, kWhite}, {1, kBlue, kOrange}, {3, kBlue, kWhite},
              {-1, kBlue, kWhite}};  // workgroup 9 is outside the table: the hidden picture
  for (int16_t row = 0; row < c.rowCount; ++row) DrawVisibilityRow(c, row);
  for (int16_t row = 0; row < c.rowCount; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(VisibilityRowState(c, row), want[row].state);
    SetPort(w);
    RGBColor middle, ground;
    GetCPixel(10, int16_t(row * 16 + 8), &middle);
    GetCPixel(3, int16_t(row * 16 + 1), &ground);
    EXPECT_TRUE(Same(middle, want[row].middle));
    EXPECT_TRUE(Same(ground, want[row].ground));
  }
  // Nothing reaches the coordinate-system list's window, which is open too.
  EXPECT_TRUE(Same(Middle(0), kWhite));
  delete list;
  for (int16_t wg = 1; wg <= 4; ++wg) SwapWGRecord(wg, saved[wg - 1]);
  SwapWGListState(held, true);
}

}  // namespace
