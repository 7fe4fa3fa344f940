// The toolkit's event hook on the twelve-item test dialog: installed before the entry, draw
// requests by their flag, the item under a click with the tab of a TABS item, and the window
// number of a port remembered and checked.
#include "toolkit/draw/tk_event_hook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "toolkit/items/tab_items.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/tests/item_pixels.h"
#include "toolkit/tests/items_fixture.h"

namespace {

using item_pixels::Grab;
using item_pixels::Pixels;
using items_test::ItemsTest;
using items_test::kWin;

class EventHook : public ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    gPicCache.Clear();
  }
  void TearDown() override {
    gPicCache.Clear();
    ItemsTest::TearDown();
  }
  static int32_t Find(Point global, ZMKXFindItemHookData* data) {
    EventRecord e{};
    e.where = global;
    e.message = reinterpret_cast<intptr_t>(data);
    return TKEventHook(6, &e);
  }
};

TEST_F(EventHook, TheToolkitsObjectInstalledTheHookForDrawingAndFinding) {
  for (int32_t kind : {5, 6}) {
    EXPECT_EQ(ZMKXGetEventHook(kind), TKEventHook) << kind;
    EXPECT_EQ(ZMKXGetEventHookUserData(kind), &gDlogTKInit) << kind;
  }
  // Another one puts itself in as the context, and the hook stays.
  {
    CDlogTKInit another;
    EXPECT_EQ(ZMKXGetEventHook(5), TKEventHook);
    EXPECT_EQ(ZMKXGetEventHookUserData(6), &another);
  }
  ZMKXSetEventHook(5, TKEventHook, &gDlogTKInit);
  ZMKXSetEventHook(6, TKEventHook, &gDlogTKInit);
}

TEST_F(EventHook, ADrawRequestDrawsOnlyWithItsFlagSet) {
  std::vector<uint32_t> red(size_t(90 * 20), 0xFF0000);
  const Rect frame{0, 0, 20, 90};
  PicHandle pic = NewPictureFromPixels(&frame, 32, red.data(), 90 * 4, false);
  ASSERT_NE(pic, nullptr);
  file_.Add("PICT", 1100, std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*pic),
                                               reinterpret_cast<uint8_t*>(*pic) + GetHandleSize(reinterpret_cast<Handle>(pic))));
  KillPicture(pic);
  TKInitPictureButton(true, false, kWin, 10, 0, 1);
  for (uint8_t flag : {uint8_t(0), uint8_t(1)}) {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(Dlg());
    EraseRect(&Dlg()->portRect);
    SetPort(saved);
    ZMKXDrawItemHookData data{Dlg(), 10, flag, 0};
    EventRecord e{};
    e.message = reinterpret_cast<intptr_t>(&data);
    EXPECT_EQ(TKEventHook(5, &e), 0);
    EXPECT_EQ(Grab(GetWindowPort(Dlg()), Box(10)).At(45, 10), flag ? 0xFF0000u : 0xFFFFFFu) << int(flag);
  }
  // Requests without data, for another window or another kind do nothing.
  EventRecord empty{};
  EXPECT_EQ(TKEventHook(5, &empty), 0);
  EXPECT_EQ(TKEventHook(6, &empty), 0);
  EXPECT_EQ(TKEventHook(5, nullptr), 0);
  ZMKXDrawItemHookData stray{reinterpret_cast<WindowPtr>(&empty), 10, 1, 0};
  empty.message = reinterpret_cast<intptr_t>(&stray);
  EXPECT_EQ(TKEventHook(5, &empty), 0);
  EXPECT_EQ(TKEventHook(9, &empty), 0);
}

TEST_F(EventHook, AFindRequestAnswersTheItemUnderThePointAndTheTabOfATabStrip) {
  // Item 9 ({100, 10, 120, 200}) as a strip of three tabs 45 wide, 16 high; the dialog's content
  // is at global (100, 100).
  TKInitTabs(true, kWin, 9, 3, 1, 700, 1, 0);
  DlogItemRec* r = TKItemRec(kWin, 9);
  r->data.tabs.tabWidth = 40;
  r->data.tabs.tabHeight = 16;
  auto* rects = reinterpret_cast<Rect*>(*r->data.tabs.rects);
  for (int16_t i = 0; i < 3; ++i) rects[i] = Rect{100, int16_t(10 + 45 * i), 116, int16_t(10 + 45 * i + 45)};
  struct Case {
    Point global;
    int16_t item, tab;
  };
  const Case cases[] = {
      {{205, 160}, 9, 2},   // the second tab
      {{205, 115}, 9, 1},   // the first
      {{218, 160}, 9, 0},   // below the tabs' height: the item, no tab
      {{205, 350}, 10, 0},  // item 10 is no strip
      {{110, 140}, 8, 0},   // the static text
      {{290, 500}, -1, 0},  // nothing there
  };
  for (const Case& c : cases) {
    ZMKXFindItemHookData data{Dlg(), 0, 7};
    EXPECT_EQ(Find(c.global, &data), 0);
    EXPECT_EQ(data.item, c.item) << c.global.v << "," << c.global.h;
    EXPECT_EQ(data.tab, c.tab) << c.global.v << "," << c.global.h;
  }
  // Through the dialog manager: a click on the strip is item 9's.
  EventRecord click{};
  click.what = mouseDown;
  click.where = Point{205, 160};
  DialogPtr which = nullptr;
  int16_t hit = 0;
  SelectWindow(Dlg());
  EXPECT_TRUE(DialogSelect(&click, &which, &hit));
  EXPECT_EQ(hit, 9);
  // Stale records: the item, but no tab.
  Handle records = gWindowTable[kWin].itemRecords;
  const std::string kept(*records, size_t(GetHandleSize(records)));
  SetHandleSize(records, GetHandleSize(records) - Size(sizeof(DlogItemRec)));
  ZMKXFindItemHookData data{Dlg(), 0, 0};
  Find(Point{205, 160}, &data);
  EXPECT_EQ(data.item, 9);
  EXPECT_EQ(data.tab, 0);
  SetHandleSize(records, Size(kept.size()));
  std::memcpy(*records, kept.data(), kept.size());
}

TEST_F(EventHook, TheWindowNumberOfAPortIsCheckedAgainstTheTable) {
  EXPECT_EQ(TKWindowNumberOfPort(Dlg()), kWin);
  EXPECT_EQ(TKWindowNumberOfPort(Dlg()), kWin) << "remembered";
  // The same window moved to another slot: the table, not the memory, answers.
  WindowPtr d = Dlg();
  gWindowTable[items_test::kWin2].window = d;
  gWindowTable[kWin].window = nullptr;
  EXPECT_EQ(TKWindowNumberOfPort(d), items_test::kWin2);
  gWindowTable[kWin].window = d;
  gWindowTable[items_test::kWin2].window = nullptr;
  EXPECT_EQ(TKWindowNumberOfPort(d), kWin);
  EXPECT_EQ(TKWindowNumberOfPort(nullptr), kNoWindow);
  EXPECT_EQ(TKWindowNumberOfPort(reinterpret_cast<WindowPtr>(&d)), kNoWindow);
}

}  // namespace
