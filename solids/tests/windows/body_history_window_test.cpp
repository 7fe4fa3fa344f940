// The body history window headless, from the program's own dialog resource, over solids of the
// test kit: opening for a solid (and refusing what is not live), rows opened and closed by the
// window's commands and by their expand boxes, the double click that brings a dormant operand
// back as the only selected solid, the plain click that shows a row in the properties window,
// the right click's context menu, and the window following the solid selection.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "platform/dialogs.h"
#include "platform/png_codec.h"
#include "platform/resources.h"
#include "platform/tests/support/golden_png.h"
#include "platform/window_slots.h"
#include "services/res_access.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/dialogs/dialog_env.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/windows/body_history_window.h"
#include "solids/windows/body_properties.h"
#include "solids/windows/body_properties_window.h"
#include "solids/windows/history_options.h"
#include "solids/windows/operand_refs.h"
#include "solids/windows/solid_scroll.h"
#include "toolkit/table/window_table.h"
#include "toolkit/tests/item_pixels.h"

namespace solidtest {
namespace {

std::vector<int32_t> gMenus;

class BodyHistoryWindow : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    env_.emplace();
    ASSERT_TRUE(env_->Ready());
    InstallBodyHistoryWindow();
    gMenus.clear();
    BodyHistoryWindowHooks h;
    h.solidContextMenu = [](int32_t solid, Point) { gMenus.push_back(solid); };
    SetBodyHistoryWindowHooks(h);
  }
  void TearDown() override {
    CloseSolidHistory();
    CloseSolidProperties();
    SetBodyHistoryWindowHooks(BodyHistoryWindowHooks{});
    SetBodyHistoryHooks(BodyHistoryHooks{});
    SetSolidScrollHooks(SolidScrollHooks{});
    GetSolidSelectList().ClearQuiet();
    env_.reset();
    QDShutdown();
    SolidTableTest::TearDown();
  }
  static int32_t Block(const char* name, double x) {
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({x, 0, 0}, {x + 0.01, 0.01, 0.01}));
    r.cs = 1;
    return AddSolidToList(r, name);
  }
  // A union of two blocks, the operands dormant as a boolean leaves them.
  void Union() {
    a_ = Block("A", 0);
    b_ = Block("B", 0.005);
    u_ = Block("U", 0);
    RecordBoolean(u_, kOpUnion, a_, b_);
    SetSolidStatus(a_, 3);
    SetSolidStatus(b_, 3);
  }
  static int16_t RowOf(int32_t solid) {
    HistoryTree& t = HistoryWindowTree();
    for (int16_t i = 0; i < t.RowCount(); ++i)
      if (t.RowSolid(i) == solid) return i;
    return -1;
  }
  static Point Centre(const Rect& r) { return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}; }
  static Point PictureAt(int16_t row) {
    const SolidScrollSet& s = GetSolidScrollSet(1);
    HistoryWindowTree().SetOrigin(s.offsetH, s.offsetV);
    return Centre(HistoryWindowTree().PictureRect(row));
  }
  static Point BoxAt(int16_t row) {
    const SolidScrollSet& s = GetSolidScrollSet(1);
    HistoryWindowTree().SetOrigin(s.offsetH, s.offsetV);
    return Centre(HistoryWindowTree().ExpandBoxRect(row));
  }
  int32_t a_ = 0, b_ = 0, u_ = 0;
  std::optional<DialogEnv> env_;
};

TEST_F(BodyHistoryWindow, ItOpensForALiveSolidWithItsOperandsAndClosesLettingItGo) {
  Union();
  for (int32_t bad : {0, -1, 999}) {
    ShowSolidHistory(bad);
    EXPECT_EQ(OpenBodyHistory(), nullptr) << bad;
    EXPECT_EQ(GetHistorySolid(), -1);
  }
  ShowSolidHistory(u_);
  ASSERT_NE(OpenBodyHistory(), nullptr) << "DLOG 15019";
  EXPECT_EQ(GetHistorySolid(), u_);
  HistoryTree& t = HistoryWindowTree();
  ASSERT_EQ(t.RowCount(), 3);
  EXPECT_EQ(t.RowSolid(0), u_);
  EXPECT_GE(RowOf(a_), 1);
  EXPECT_GE(RowOf(b_), 1);
  const Rect content = HistoryContentRect();
  EXPECT_FALSE(EmptyRect(&content));
  for (int16_t i = 0; i < 3; ++i) {
    const Rect r = HistoryRowRect(i), pic = t.PictureRect(i);
    Rect both;
    UnionRect(&content, &r, &both);
    EXPECT_TRUE(EqualRect(&both, &content)) << "row " << i << " inside the content";
    EXPECT_EQ(r.right - pic.right, kHistoryLabelWidth) << "the label strip";
    EXPECT_EQ(r.bottom - pic.bottom, 8);
  }
  CloseSolidHistory();
  EXPECT_EQ(GetHistorySolid(), -1);
}

TEST_F(BodyHistoryWindow, RowsOpenAndCloseByCommandAndByTheirExpandBox) {
  Union();
  ShowSolidHistory(u_);
  ASSERT_NE(OpenBodyHistory(), nullptr);
  HistoryTree& t = HistoryWindowTree();
  const int16_t a = RowOf(a_);
  HistoryWindowCommand(2);
  EXPECT_FALSE(t.IsVisible(a)) << "closed rows hide their operands";
  Rect hidden = HistoryRowRect(a);
  EXPECT_TRUE(EmptyRect(&hidden));
  HistoryWindowCommand(1);
  EXPECT_TRUE(t.IsVisible(a));
  // The box of the operation row closes it; the place of a box on a leaf row does nothing.
  HistoryWindowClick(BoxAt(0), false, false);
  EXPECT_EQ(t.RowExpanded(0), 0);
  EXPECT_FALSE(t.IsVisible(a));
  HistoryWindowClick(BoxAt(0), false, false);
  EXPECT_EQ(t.RowExpanded(0), 1);
  const int32_t before = t.RowExpanded(a);
  HistoryWindowClick(BoxAt(a), false, false);
  EXPECT_EQ(t.RowExpanded(a), before);
  // The display options turn over.
  const bool ids = HistoryShowBodyIds(-1);
  HistoryWindowCommand(4);
  EXPECT_NE(HistoryShowBodyIds(-1), ids);
  HistoryWindowCommand(4);
  EXPECT_EQ(HistoryShowBodyIds(-1), ids);
}

TEST_F(BodyHistoryWindow, ADoubleClickBringsBackADormantOperandAsTheOnlySelectedSolid) {
  Union();
  GetSolidSelectList().AddBody(u_, false);
  ShowSolidHistory(u_);
  ASSERT_NE(OpenBodyHistory(), nullptr);
  // A double click on the live result does nothing.
  HistoryWindowClick(PictureAt(0), true, false);
  EXPECT_EQ(GetSolidStatus(u_), 0);
  EXPECT_EQ(GetSolidSelectList().NthSolid(0), u_);
  HistoryWindowClick(PictureAt(RowOf(a_)), true, false);
  EXPECT_EQ(GetSolidStatus(a_), 0);
  EXPECT_EQ(GetSolidStatus(b_), 3);
  CSolidList& list = GetSolidSelectList();
  std::vector<int32_t> listed;
  list.GetSolidsInOrder(listed);
  EXPECT_EQ(listed, std::vector<int32_t>{a_});
}

std::vector<Rect> gZooms;

TEST_F(BodyHistoryWindow, ABroughtBackOperandZoomsFromItsRowInScreenCoordinates) {
  gZooms.clear();
  BodyHistoryWindowHooks h;
  h.zoomToGeometryWindow = [](const Rect* from) { gZooms.push_back(*from); };
  SetBodyHistoryWindowHooks(h);
  Union();
  ShowSolidHistory(u_);
  ASSERT_NE(OpenBodyHistory(), nullptr);
  WindowPtr w = GetWindowOfNumber(kBodyHistoryWindow);
  ASSERT_NE(w, nullptr);
  MoveWindow(w, 100, 80, false);  // the window's top-left at h 100, v 80 of the screen
  HistoryWindowClick(PictureAt(0), true, false);
  EXPECT_TRUE(gZooms.empty()) << "a live row is not brought back";
  const int16_t row = RowOf(b_);
  const Rect local = HistoryRowRect(row);
  ASSERT_LT(local.left, local.right);
  HistoryWindowClick(PictureAt(row), true, false);
  ASSERT_EQ(gZooms.size(), 1u);
  EXPECT_EQ(gZooms[0].top, local.top + 80);
  EXPECT_EQ(gZooms[0].left, local.left + 100);
  EXPECT_EQ(gZooms[0].bottom, local.bottom + 80);
  EXPECT_EQ(gZooms[0].right, local.right + 100);
  HistoryWindowClick(PictureAt(row), true, false);
  EXPECT_EQ(gZooms.size(), 1u) << "an active solid is not brought back again";
}

TEST_F(BodyHistoryWindow, APlainClickShowsTheRowInTheOpenPropertiesWindowAndARightClickAsksForItsMenu) {
  Union();
  ShowSolidHistory(u_);
  ASSERT_NE(OpenBodyHistory(), nullptr);
  // Without the properties window a plain click opens nothing.
  HistoryWindowClick(PictureAt(RowOf(b_)), false, false);
  EXPECT_EQ(OpenBodyProperties(), nullptr);
  ShowSolidProperties(u_);
  ASSERT_NE(OpenBodyProperties(), nullptr);
  HistoryWindowClick(PictureAt(RowOf(b_)), false, false);
  EXPECT_EQ(GetPropertiesSolid(), b_);
  HistoryWindowClick(PictureAt(RowOf(a_)), false, true);
  EXPECT_EQ(gMenus, std::vector<int32_t>{a_});
  EXPECT_EQ(GetPropertiesSolid(), b_) << "a right click is not a plain click";
}

TEST_F(BodyHistoryWindow, TheWindowFollowsTheSelectionAndIsReopenedAfterAReferenceChange) {
  Union();
  const int32_t other = Block("Other", 1);
  FollowSelectionInHistory(true);
  EXPECT_EQ(OpenBodyHistory(), nullptr) << "a closed window is not opened";
  ShowSolidHistory(u_);
  CBodyHistory* first = OpenBodyHistory();
  ASSERT_NE(first, nullptr);
  GetSolidSelectList().AddBody(u_, false);
  FollowSelectionInHistory(false);
  EXPECT_EQ(OpenBodyHistory(), first) << "the same solid leaves the window as it is";
  GetSolidSelectList().ClearQuiet();
  GetSolidSelectList().AddBody(other, false);
  FollowSelectionInHistory(false);
  EXPECT_EQ(GetHistorySolid(), other);
  EXPECT_EQ(HistoryWindowTree().RowCount(), 1);
  // The references of the union's first operand go to the other block: the window is shown again.
  ShowSolidHistory(u_);
  EXPECT_TRUE(ReplaceRefsAndRefresh(other, a_));
  EXPECT_EQ(GetHistorySolid(), u_);
  EXPECT_GE(RowOf(other), 1);
  EXPECT_EQ(RowOf(a_), -1);
}


// The window's pixels against a golden, each component within 24 and at most 1 pixel in 5000
// beyond that: few enough that a changed text or value shows.
std::string CompareWindow(int16_t number, const std::string& name) {
  WindowPtr w = GetWindowOfNumber(number);
  const item_pixels::Pixels drawn = item_pixels::Grab(w, w->portRect);
  return kvtest::CompareRGBWithGoldenWithin(drawn.width, drawn.height, drawn.rgb,
                                            std::string(KV_TEST_DATA) + "/" + name + ".png", name,
                                            "/tmp/kv-" + name + "-drawn.png", 24, 5000);
}

TEST_F(BodyHistoryWindow, AUnionOfTwoBlocksLooksAsTheGolden) {
  Union();
  ShowSolidHistory(u_);
  ASSERT_NE(OpenBodyHistory(), nullptr);
  WindowPtr w = GetWindowOfNumber(kBodyHistoryWindow);
  ShowWindow(w);
  DrawDialog(w);
  DrawHistoryWindow();
  EXPECT_EQ(CompareWindow(kBodyHistoryWindow, "body_history_window"), "");
}

}  // namespace
}  // namespace solidtest
