// The plug-in functions around the custom process tiles: bitmaps by process name and their
// pictures, the kinds of tile listener and how each is told, and the product answer.
#include "ui/framework/tile_plugin_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/quickdraw.h"
#include "services/version.h"
#include "ui/framework/tile_listeners.h"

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

TEST_F(CustomBitmaps, ANameKeepsItsFirstBitmapUntilCleared) {
  ASSERT_EQ(qv_SetCustomTileBitmap("A", Bitmap(8, 8, 0x00FF00)), 0);
  PicHandle first = nullptr;
  ASSERT_EQ(qv_GetCustomTileBitmap("A", &first), 0);
  // A second bitmap under the same name is refused and the first picture stays.
  EXPECT_EQ(qv_SetCustomTileBitmap("A", Bitmap(16, 4, 0x0000FF)), -1);
  PicHandle kept = nullptr;
  ASSERT_EQ(qv_GetCustomTileBitmap("A", &kept), 0);
  EXPECT_EQ(kept, first);
  EXPECT_EQ((*kept)->picFrame.right, 8);
  EXPECT_EQ(qv_ClearCustomTileBitmap("A"), 0);
  // Once cleared the name takes a new bitmap.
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
}

TEST_F(CustomBitmaps, NamesAreOneTo255Characters) {
  const std::string longest(255, 'x'), tooLong(256, 'x');
  struct Case {
    const char* name;
    bool withBitmap;
    int32_t result;
  } cases[] = {{nullptr, true, -1}, {"", true, -1}, {tooLong.c_str(), true, -1},
               {"B", false, -1},    {longest.c_str(), true, 0}, {"C", true, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(qv_SetCustomTileBitmap(c.name, c.withBitmap ? Bitmap(2, 2, 0) : nullptr), c.result)
        << (c.name ? std::strlen(c.name) : 0);
  EXPECT_FALSE(GetCustomTileBitmaps().Has("B"));
  EXPECT_FALSE(GetCustomTileBitmaps().Has(tooLong));
  EXPECT_TRUE(GetCustomTileBitmaps().Has(longest));
  EXPECT_EQ(qv_GetCustomTileBitmap("B", nullptr), -1);
}

bool Newer(int32_t, int32_t, int32_t, void*, void* ctx) {
  ++*static_cast<int*>(ctx);
  return true;
}

struct Seen {
  std::vector<std::string> calls;
};

// Each records its name and what it got; the extended one stops the notification on action 5.
int32_t Plain(TileEventRecord* r, void* data) {
  static_cast<Seen*>(data)->calls.push_back("plain " + std::to_string(r->list) + " " + std::to_string(r->action) + " " +
                                            std::to_string(r->number) + " " + std::to_string(r->value));
  r->value = 99;  // never seen by the next listener
  return 0;       // a plain listener cannot stop the others
}
int32_t Extended(TileEventExRecord* r, void* data) {
  static_cast<Seen*>(data)->calls.push_back("ex " + std::to_string(r->list) + " " + std::to_string(r->action) + " " +
                                            std::to_string(r->number) + " " + std::to_string(r->extra != 0));
  if (r->action == 7 && r->extra) *reinterpret_cast<int32_t*>(intptr_t(r->extra)) = 0x0000FF;
  return r->action == 5 ? 0 : 1;
}
void Old(int32_t code, int32_t event, int32_t index, int32_t value, void* data) {
  static_cast<Seen*>(data)->calls.push_back("old " + std::to_string(code) + " " + std::to_string(event) + " " +
                                            std::to_string(index) + " " + std::to_string(value));
}

TEST(TileListenerKinds, EachKindIsCalledInOrderWithItsOwnForm) {
  ClearSelectionListeners();
  Seen seen;
  int newer = 0;
  AddSelectionListener(Newer, &newer);
  AddSelectionListenerOfKind(reinterpret_cast<TileListenerAnyProc>(Plain), &seen, kTileListenerRecord);
  AddSelectionListenerOfKind(reinterpret_cast<TileListenerAnyProc>(Extended), &seen, kTileListenerRecordEx);
  AddSelectionListener(Old, &seen);
  ASSERT_EQ(SelectionListenerCount(), 4);
  EXPECT_EQ(SelectionListenerAt(0).newerKind, kTileListenerNewer);
  EXPECT_EQ(SelectionListenerAt(2).newerKind, kTileListenerRecordEx);

  NotifySelectionListeners(2, 0, 3, 1, nullptr);
  int32_t colour = -1;
  NotifySelectionListeners(0, 7, 4, 0, &colour);
  NotifySelectionListeners(1, 5, 6, 0, nullptr);  // the extended one stops it: Old is not told
  EXPECT_EQ(newer, 3);
  EXPECT_EQ(colour, 0x0000FF);
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"plain 2 0 3 1", "ex 2 0 3 0", "old 2 0 3 1", "plain 0 7 4 0",
                                                  "ex 0 7 4 1", "old 0 7 4 0", "plain 1 5 6 0", "ex 1 5 6 0"}));
  // Registered again as plain, the extended one moves to the end in its new form.
  AddSelectionListenerOfKind(reinterpret_cast<TileListenerAnyProc>(Extended), &seen, kTileListenerRecord);
  ASSERT_EQ(SelectionListenerCount(), 4);
  EXPECT_EQ(SelectionListenerAt(3).callback, reinterpret_cast<TileListenerAnyProc>(Extended));
  EXPECT_EQ(SelectionListenerAt(3).newerKind, kTileListenerRecord);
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
