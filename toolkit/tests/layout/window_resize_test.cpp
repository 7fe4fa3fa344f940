#include "toolkit/layout/window_resize.h"

#include <gtest/gtest.h>

#include "platform/oswin/child_windows.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

namespace {

class WindowResizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    OSWinResetForTests();
  }
  void TearDown() override {
    OSWinResetForTests();
    InitWindows();
  }
  static HWND Top(int32_t w, int32_t h) {
    return CreateWindowExA(0, "KVNativeWindow", "", WS_VISIBLE, 50, 30, w, h, nullptr, nullptr, nullptr, nullptr);
  }
  static HWND Child(HWND parent, int32_t id, RECT r) {
    return CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           parent, reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
  }
  // The child's rectangle in its parent's client coordinates.
  static RECT Placed(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    POINT tl{r.left, r.top};
    ScreenToClient(GetParent(child), &tl);
    return RECT{tl.x, tl.y, tl.x + (r.right - r.left), tl.y + (r.bottom - r.top)};
  }
};

// The expected place computed edge by edge from what each flag promises, for a parent of
// 400 x 300 made W x H.
struct Case {
  int32_t flags;
  RECT start;  // in the 400 x 300 parent
  int32_t w, h;
  RECT want;
};

const Case kCases[] = {
    // every edge keeps its distance: 10 from each
    {15, {10, 10, 390, 290}, 600, 500, {10, 10, 590, 490}},
    {15, {10, 10, 390, 290}, 250, 200, {10, 10, 240, 190}},
    // 57: keeps its size, the top distance (10) and the right distance (20)
    {57, {300, 10, 380, 40}, 600, 500, {500, 10, 580, 40}},
    {57, {300, 10, 380, 40}, 250, 200, {150, 10, 230, 40}},
    // 58: keeps its size, the bottom (30) and right (20) distances
    {58, {300, 240, 380, 270}, 600, 500, {500, 440, 580, 470}},
    // 27: keeps its width and its right distance, top and bottom distances kept (stretches)
    {27, {320, 20, 380, 280}, 500, 400, {420, 20, 480, 380}},
    // 0: position and size scale (x 1.5)
    {0, {40, 30, 120, 90}, 600, 450, {60, 45, 180, 135}},
    // 4: the left edge stays, the width scales (x 2)
    {4, {40, 30, 120, 90}, 800, 300, {40, 30, 200, 90}},
    // 16 without 8: the left edge scales, the width stays
    {16, {40, 30, 120, 90}, 800, 300, {80, 30, 160, 90}},
    // rounding of a scaled edge (x 1.25): 13.75 -> 14, width 25 -> 25
    {0, {11, 0, 31, 10}, 500, 300, {14, 0, 39, 10}},
};

TEST_F(WindowResizeTest, ChildrenFollowTheirFlagsAtAnySize) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " to " << c.w << "x" << c.h);
    HWND top = Top(400, 300);
    HWND child = Child(top, 7, c.start);
    COSKWindowResizeManager m;
    m.SetResizeParent(top);
    EXPECT_EQ(m.RecordedWidth(), 400);
    m.RegisterResizeItem(7, c.flags);
    SetWindowPos(top, nullptr, 50, 30, c.w, c.h, SWP_NOZORDER);
    m.LayOutResizeItems();
    const RECT got = Placed(child);
    EXPECT_EQ(got.left, c.want.left);
    EXPECT_EQ(got.top, c.want.top);
    EXPECT_EQ(got.right, c.want.right);
    EXPECT_EQ(got.bottom, c.want.bottom);
    // Back to the first size: the registered geometry, not the last place, is the base.
    SetWindowPos(top, nullptr, 50, 30, 400, 300, SWP_NOZORDER);
    m.LayOutResizeItems();
    const RECT back = Placed(child);
    EXPECT_EQ(back.left, c.start.left);
    EXPECT_EQ(back.right, c.start.right);
    EXPECT_EQ(back.bottom, c.start.bottom);
    DestroyWindow(top);
  }
}

TEST_F(WindowResizeTest, ComputedRectangleWithoutMovingTheChild) {
  HWND top = Top(400, 300);
  HWND child = Child(top, 7, RECT{10, 10, 390, 290});
  COSKWindowResizeManager m;
  m.SetResizeParent(top);
  m.RegisterResizeChild(child, 15);
  RECT out{};
  ComputeResizedRect(*m.FindResizeItem(child), 400, 300, 800, 600, &out);
  EXPECT_EQ(out.right, 790);
  EXPECT_EQ(out.bottom, 590);
  EXPECT_EQ(Placed(child).right, 390);  // not moved
  DestroyWindow(top);
}

TEST_F(WindowResizeTest, RegisteringAgainKeepsOneItemWithTheLastFlags) {
  HWND top = Top(400, 300);
  HWND child = Child(top, 7, RECT{10, 10, 50, 50});
  COSKWindowResizeManager m;
  m.SetResizeParent(top);
  m.RegisterResizeChild(child, 15);
  m.RegisterResizeChild(child, 57);
  ASSERT_EQ(m.ResizeItems().size(), 1u);
  EXPECT_EQ(m.FindResizeItem(child)->flags, 57);
  EXPECT_EQ(m.FindResizeItem(nullptr), nullptr);
  DestroyWindow(top);
}

TEST_F(WindowResizeTest, NoChildRegistersEveryDirectChildAfresh) {
  HWND top = Top(400, 300);
  HWND a = Child(top, 1, RECT{0, 0, 10, 10});
  HWND b = Child(top, 2, RECT{20, 0, 30, 10});
  HWND grandchild = Child(a, 3, RECT{0, 0, 5, 5});
  COSKWindowResizeManager m;
  m.SetResizeParent(top);
  m.RegisterResizeChild(a, 1);
  m.RegisterResizeChild(nullptr, 0);
  ASSERT_EQ(m.ResizeItems().size(), 2u);
  EXPECT_EQ(m.FindResizeItem(a)->flags, 0);
  EXPECT_NE(m.FindResizeItem(b), nullptr);
  EXPECT_EQ(m.FindResizeItem(grandchild), nullptr);
  DestroyWindow(top);
}

TEST_F(WindowResizeTest, ParentRecordedWithoutExtentIsNotLaidOut) {
  HWND top = Top(0, 300);
  HWND child = Child(top, 7, RECT{10, 10, 50, 50});
  COSKWindowResizeManager m;
  m.SetResizeParent(top);
  m.RegisterResizeChild(child, 0);
  SetWindowPos(top, nullptr, 50, 30, 400, 300, SWP_NOZORDER);
  m.LayOutResizeItems();
  const RECT r = Placed(child);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 50);
  RECT out{-1, -1, -1, -1};
  ComputeResizedRect(*m.FindResizeItem(child), 0, 300, 400, 300, &out);
  EXPECT_EQ(out.left, -1);  // nothing computed
  DestroyWindow(top);
}

TEST_F(WindowResizeTest, WalksChildrenInOrder) {
  HWND top = Top(100, 100);
  HWND a = Child(top, 1, RECT{0, 0, 10, 10});
  HWND b = Child(top, 2, RECT{0, 0, 10, 10});
  HWND first = GetWindow(top, GW_CHILD);
  ASSERT_TRUE(first == a || first == b);
  HWND second = GetWindow(first, GW_HWNDNEXT);
  EXPECT_EQ(second, first == a ? b : a);
  EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(nullptr, GW_CHILD), nullptr);
  DestroyWindow(top);
}

}  // namespace
