// The plug-in functions around the tile lists: custom tile bitmaps by process name and their
// pictures, a tile's selection set by list code, listener registration and the product answer.
#include "ui/framework/tile_plugin_api.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/quickdraw.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "services/version.h"
#include "ui/framework/tile_listeners.h"
#include "ui/framework/tile_moves.h"

namespace {

class CustomBitmaps : public ::testing::Test {
 protected:
  void SetUp() override { InitGraf(); }
  void TearDown() override {
    GetCustomTileBitmaps().ClearAll();
    for (CGrafPtr p : ports_) DisposeOffscreenPort(p);
  }
  PixMapHandle Bitmap(int16_t w, int16_t h, uint32_t colour) {
    const Rect r{0, 0, h, w};
    CGrafPtr port = NewOffscreenPort(&r, 32);
    ports_.push_back(port);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(port);
    const RGBColor c{uint16_t(((colour >> 16) & 0xFF) * 257), uint16_t(((colour >> 8) & 0xFF) * 257),
                     uint16_t((colour & 0xFF) * 257)};
    RGBForeColor(&c);
    PaintRect(&r);
    SetPort(saved);
    return GetPortPixMap(port);
  }
  std::vector<CGrafPtr> ports_;
};

TEST_F(CustomBitmaps, APictureIsMadeOnFirstRequestAndKept) {
  PicHandle pic = nullptr;
  EXPECT_EQ(qv_GetCustomTileBitmap("MARSK.Engrave.1", &pic), -1);
  EXPECT_EQ(pic, nullptr);
  ASSERT_EQ(qv_SetCustomTileBitmap("MARSK.Engrave.1", Bitmap(32, 24, 0xFF0000)), 0);
  ASSERT_EQ(qv_GetCustomTileBitmap("MARSK.Engrave.1", &pic), 0);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ((*pic)->picFrame.right - (*pic)->picFrame.left, 32);
  EXPECT_EQ((*pic)->picFrame.bottom - (*pic)->picFrame.top, 24);
  // Drawn, it shows the bitmap's colour.
  const Rect frame = (*pic)->picFrame;
  CGrafPtr port = NewOffscreenPort(&frame, 32);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  DrawPicture(pic, &frame);
  RGBColor c{};
  GetCPixel(10, 10, &c);
  SetPort(saved);
  DisposeOffscreenPort(port);
  EXPECT_EQ(c.red >> 8, 0xFF);
  EXPECT_EQ(c.green >> 8, 0);
  PicHandle again = nullptr;
  ASSERT_EQ(qv_GetCustomTileBitmap("MARSK.Engrave.1", &again), 0);
  EXPECT_EQ(again, pic);  // kept, not made again
}

TEST_F(CustomBitmaps, SettingAgainReplacesAndClearingForgets) {
  ASSERT_EQ(qv_SetCustomTileBitmap("A", Bitmap(8, 8, 0x00FF00)), 0);
  PicHandle first = nullptr;
  ASSERT_EQ(qv_GetCustomTileBitmap("A", &first), 0);
  ASSERT_EQ(qv_SetCustomTileBitmap("A", Bitmap(16, 4, 0x0000FF)), 0);
  PicHandle second = nullptr;
  ASSERT_EQ(qv_GetCustomTileBitmap("A", &second), 0);
  EXPECT_EQ((*second)->picFrame.right, 16);
  EXPECT_EQ(qv_ClearCustomTileBitmap("A"), 0);
  // Clearing again, or with no name, finds nothing and is no error.
  EXPECT_EQ(qv_ClearCustomTileBitmap("A"), 0);
  EXPECT_EQ(qv_ClearCustomTileBitmap(""), 0);
  EXPECT_EQ(qv_ClearCustomTileBitmap(nullptr), 0);
  PicHandle none = nullptr;
  EXPECT_EQ(qv_GetCustomTileBitmap("A", &none), -1);
  // Refused: no name, no bitmap, nowhere to answer.
  EXPECT_EQ(qv_SetCustomTileBitmap(nullptr, Bitmap(2, 2, 0)), -1);
  EXPECT_EQ(qv_SetCustomTileBitmap("", Bitmap(2, 2, 0)), -1);
  EXPECT_EQ(qv_SetCustomTileBitmap("B", nullptr), -1);
  EXPECT_EQ(qv_GetCustomTileBitmap("B", nullptr), -1);
  EXPECT_FALSE(GetCustomTileBitmaps().Has("B"));
}

std::map<int32_t, TileListState> gLists;
std::vector<std::tuple<int, int, bool>> gSelected;

class TileSelect : public opcreatetest::CreationTest {};

TEST_F(TileSelect, TheListCodeNamesTheListAndTheTileMustExist) {
  gLists = {{3, TileListState{16000, 1, 8}}, {5, TileListState{99, 1, 8}}};
  gSelected.clear();
  TileListReach r;
  r.state = [](int32_t list, TileListState* out) {
    if (!gLists.count(list)) return false;
    *out = gLists[list];
    return true;
  };
  r.setTileSelected = [](int32_t list, int16_t tile, bool on) {
    gSelected.emplace_back(list, tile, on);
    return true;
  };
  SetTileListReach(r);
  MakeProcess(2);
  MakeOp(4, Info(0, 1), 3);
  EXPECT_EQ(qv_SetTileSelect(1, 2, 1), 0);
  EXPECT_EQ(qv_SetTileSelect(2, 4, 0), 0);
  // Refused: a tile that does not exist, a list code of no list, a list the shell does not have.
  EXPECT_EQ(qv_SetTileSelect(2, 1, 1), -1);
  EXPECT_EQ(qv_SetTileSelect(1, 3, 1), -1);
  EXPECT_EQ(qv_SetTileSelect(7, 2, 1), -1);
  EXPECT_EQ(qv_SetTileSelect(0, 1, 1), -1);
  EXPECT_EQ(gSelected, (std::vector<std::tuple<int, int, bool>>{{5, 2, true}, {3, 4, false}}));
  SetTileListReach(TileListReach{});
}

bool Newer(int32_t, int32_t, int32_t, void*, void* ctx) {
  ++*static_cast<int*>(ctx);
  return true;
}

TEST(TileEventCallback, RegistersAListenerOfTheKindAsked) {
  ClearSelectionListeners();
  int calls = 0;
  EXPECT_EQ(qv_SetTileEventCallback(reinterpret_cast<TileListenerAnyProc>(Newer), &calls, 1), 0);
  EXPECT_EQ(qv_SetTileEventCallback(nullptr, nullptr, 1), -1);
  ASSERT_EQ(SelectionListenerCount(), 1);
  EXPECT_EQ(SelectionListenerAt(0).newerKind, 1);
  NotifySelectionListeners(2, 0, 3, 1, nullptr);
  EXPECT_EQ(calls, 1);
  ClearSelectionListeners();
}

TEST(AppProductId, OurOwnProductAnswersZero) {
  EXPECT_EQ(ProgramProductName(), kMainProductName);
  int32_t id = -5;
  EXPECT_EQ(qv_GetAppProductID(&id), 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(qv_GetAppProductID(nullptr), -1);
}

}  // namespace
