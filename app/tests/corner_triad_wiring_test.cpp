// The GL corner triad asks the window table about the process list (window 5): its flag byte is
// the window's shown state, its rectangle the window's port rectangle, and the triad steps right
// by that width only while the list is shown.
#include "app/geo_window_wiring.h"
#include "app/tests/shell_window_fixture.h"
#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/opengl/gl_triads.h"
#include "display/opengl/pre_select.h"
#include "display/playback/playback_control.h"
#include "display/playback/playback_loop.h"
#include "display/viewports/viewport_manager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using shelltest::ShellWindowTest;

GrafPort gViewport;

class CornerTriadWiring : public ShellWindowTest {
 protected:
  void TearDown() override {
    gViewportManager.Reset();
    // Making a viewport current applies its record's display options; the next test starts
    // from the toolbar's start state.
    ResetDisplayOptions();
    SetCornerTriadQueries(CornerTriadQueries());
    ShellWindowTest::TearDown();
  }
};

TEST_F(CornerTriadWiring, TheTriadStepsOverTheProcessListWhileItIsShown) {
  WireCornerTriad();
  CornerTriadQueries q = GetCornerTriadQueries();
  ASSERT_NE(q.windowSlotFlag, nullptr);
  ASSERT_NE(q.windowSlotRect, nullptr);
  // The viewport the triad is drawn in, as the viewports would answer.
  q.viewportPort = [](int32_t index) { return index == 0 ? &gViewport : nullptr; };
  SetCornerTriadQueries(q);
  Rect r{};
  EXPECT_EQ(q.windowSlotFlag(5), 0);  // no window in the slot
  EXPECT_FALSE(q.windowSlotRect(5, &r));
  EXPECT_EQ(CornerTriadOffset(&gViewport), 0);
  WindowPtr list = Open(5, Rect{60, 0, 460, 120}, documentProc, false);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(q.windowSlotFlag(5), 0);
  EXPECT_EQ(CornerTriadOffset(&gViewport), 0) << "hidden";
  ShowWindow(list);
  EXPECT_EQ(q.windowSlotFlag(5), 1);
  ASSERT_TRUE(q.windowSlotRect(5, &r));
  EXPECT_EQ(r.right - r.left, 120);
  EXPECT_EQ(CornerTriadOffset(&gViewport), 120);
  EXPECT_EQ(CornerTriadOffset(list), 0) << "a drawable that is no viewport of the left edge";
  HideWindow(list);
  EXPECT_EQ(CornerTriadOffset(&gViewport), 0);
}

// The viewports answer the triad: without them the geometry window is viewport 1, current and
// alone, of layout 0; with them the layout, the shown viewports' windows, the current one and
// the set's first border colour.
TEST_F(CornerTriadWiring, TheViewportsAnswerTheTriadsQuestions) {
  gViewportManager.Reset();
  WireCornerTriad();
  const CornerTriadQueries q = GetCornerTriadQueries();
  ASSERT_NE(q.viewportLayout, nullptr);
  ASSERT_NE(q.viewportPort, nullptr);
  ASSERT_NE(q.currentViewportPort, nullptr);
  ASSERT_NE(q.highlightColour, nullptr);
  WindowPtr geo = Open(9, Rect{40, 0, 440, 600}, documentProc, true);
  ASSERT_NE(geo, nullptr);
  SetGeoWindowPorts(geo, nullptr);
  gViewportManager.GetSet(-1)->layout = 7;
  EXPECT_EQ(q.viewportLayout(), 0);
  EXPECT_EQ(q.viewportPort(0), GrafPtr(geo));
  EXPECT_EQ(q.viewportPort(1), nullptr);
  EXPECT_EQ(q.currentViewportPort(), GrafPtr(geo));
  float rgb[3] = {-1, -1, -1};
  q.highlightColour(rgb);
  EXPECT_EQ(rgb[0], 0.0f);
  EXPECT_EQ(rgb[1], 1.0f);
  EXPECT_EQ(rgb[2], 0.0f);

  WindowPtr docked[4];
  ViewportSetRec* set = gViewportManager.GetSet(-1);
  for (int i = 0; i < 4; ++i) {
    docked[i] = Open(int16_t(337 + i), Rect{int16_t(40 + 100 * i), 0, int16_t(140 + 100 * i), 300}, plainDBox, true);
    ASSERT_NE(docked[i], nullptr);
    gViewportManager.SetViewportWindow(i, docked[i]);
    set->viewports[i].shown = i != 3;  // viewport 4 hidden
  }
  set->shownCount = 3;
  set->layout = 5;
  const float orange[3] = {1.0f, 0.5f, 0.25f};
  std::memcpy(set->border1, orange, sizeof orange);
  gViewportManager.SetEnabled(true);
  set->currentViewport = 2;
  EXPECT_EQ(q.viewportLayout(), 5);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(q.viewportPort(i), GrafPtr(docked[i])) << i;
  EXPECT_EQ(q.viewportPort(3), nullptr);
  EXPECT_EQ(q.currentViewportPort(), GrafPtr(docked[2]));
  q.highlightColour(rgb);
  EXPECT_EQ(rgb[0], 1.0f);
  EXPECT_EQ(rgb[1], 0.5f);
  EXPECT_EQ(rgb[2], 0.25f);
  gViewportManager.Reset();
  SetGeoWindowPorts(nullptr, nullptr);
}

int32_t gRenderMode = 0;

// The pre-selection asks the viewports: the render's cover of window 9 (never without a render,
// although window 9 is then the current viewport's window) and whether the active viewport's
// window is window 9's.
TEST_F(CornerTriadWiring, ThePreSelectionAsksTheViewports) {
  gViewportManager.Reset();
  const ViewportHooks before = GetViewportHooks();
  ViewportHooks vh = before;
  vh.renderMode = [] { return gRenderMode; };
  SetViewportHooks(vh);
  PreSelectHooks pre;
  WirePreSelectViewports(&pre);
  ASSERT_NE(pre.viewportShowsGeoWindow, nullptr);
  ASSERT_NE(pre.viewportsEnabled, nullptr);
  ASSERT_NE(pre.activeViewportWindow, nullptr);
  WindowPtr geo = Open(9, Rect{40, 0, 440, 600}, documentProc, true);
  ASSERT_NE(geo, nullptr);
  SetGeoWindowPorts(geo, nullptr);
  gRenderMode = 0;
  EXPECT_TRUE(gViewportManager.ShowsWindow(9));
  EXPECT_FALSE(pre.viewportShowsGeoWindow());
  EXPECT_FALSE(pre.viewportsEnabled());
  EXPECT_EQ(pre.activeViewportWindow(), 9);

  WindowPtr docked[2];
  for (int i = 0; i < 2; ++i) {
    docked[i] = Open(int16_t(337 + i), Rect{int16_t(40 + 100 * i), 0, int16_t(140 + 100 * i), 300}, plainDBox, true);
    ASSERT_NE(docked[i], nullptr);
    gViewportManager.SetViewportWindow(i, docked[i]);
  }
  ViewportSetRec* set = gViewportManager.GetSet(-1);
  set->currentViewport = 0;
  set->viewports[0].viewInitialised = 1;
  set->viewports[0].showsRender4 = 1;
  gViewportManager.SetEnabled(true);
  SetGeoWindowPorts(docked[0], nullptr);  // window 9 holds the current viewport's window
  EXPECT_TRUE(pre.viewportsEnabled());
  EXPECT_EQ(pre.activeViewportWindow(), 9);
  EXPECT_FALSE(pre.viewportShowsGeoWindow());
  gRenderMode = 4;
  EXPECT_TRUE(pre.viewportShowsGeoWindow());
  set->viewports[0].showsRender4 = 0;
  EXPECT_FALSE(pre.viewportShowsGeoWindow());
  // Window 9 moved on to another viewport's window: the active one is no longer window 9's.
  SetGeoWindowPorts(docked[1], nullptr);
  EXPECT_EQ(pre.activeViewportWindow(), 337);
  SetViewportHooks(before);
  gViewportManager.Reset();
  SetGeoWindowPorts(nullptr, nullptr);
}

// The viewports take the render mode from the cut-part playback: with the render on, a docked
// viewport that shows the cut-part render (its byte for modes 1 to 3) is a window the render
// covers, the current one too, and the highlight stays off; with it off again only the current
// viewport's window shows the geometry drawing.
TEST_F(CornerTriadWiring, TheViewportsFollowThePlaybacksRenderMode) {
  gViewportManager.Reset();
  const ViewportHooks before = GetViewportHooks();
  WireViewportWindowTable();
  PreSelectHooks pre;
  WirePreSelectViewports(&pre);
  WindowPtr docked[2];
  for (int i = 0; i < 2; ++i) {
    docked[i] = Open(int16_t(337 + i), Rect{int16_t(40 + 100 * i), 0, int16_t(140 + 100 * i), 300}, plainDBox, true);
    ASSERT_NE(docked[i], nullptr);
    gViewportManager.SetViewportWindow(i, docked[i]);
  }
  ViewportSetRec* set = gViewportManager.GetSet(-1);
  set->currentViewport = 0;
  for (int i = 0; i < 2; ++i) set->viewports[i].viewInitialised = 1;
  set->viewports[0].showsRender13 = 1;
  set->viewports[1].showsRender13 = 1;
  set->viewports[1].showsRender4 = 0;
  gViewportManager.SetEnabled(true);
  SetGeoWindowPorts(docked[0], nullptr);
  ASSERT_FALSE(IsRenderMode());
  EXPECT_EQ(gViewportManager.GetRenderMode(), 0);
  EXPECT_TRUE(gViewportManager.ShowsWindow(337));
  EXPECT_FALSE(gViewportManager.ShowsWindow(338));
  EXPECT_FALSE(pre.viewportShowsGeoWindow());
  GetRenderState().renderMode = true;
  EXPECT_EQ(gViewportManager.GetRenderMode(), 1);
  EXPECT_TRUE(gViewportManager.ShowsWindow(337));
  EXPECT_TRUE(gViewportManager.ShowsWindow(338));
  EXPECT_TRUE(pre.viewportShowsGeoWindow());
  // A viewport whose byte says no is drawn by the geometry pass even while the render is on.
  set->viewports[1].showsRender13 = 0;
  EXPECT_FALSE(gViewportManager.ShowsWindow(338));
  GetRenderState().renderMode = false;
  EXPECT_EQ(gViewportManager.GetRenderMode(), 0);
  EXPECT_FALSE(pre.viewportShowsGeoWindow());
  SetViewportHooks(before);
  gViewportManager.Reset();
  SetGeoWindowPorts(nullptr, nullptr);
}

// A drawing pass that ends asks for the other viewports to be drawn again, only while viewports
// are on; the next sync takes the request.
TEST_F(CornerTriadWiring, AnEndedPassAsksForTheOtherViewports) {
  gViewportManager.Reset();
  WireViewportRedraws();
  WindowPtr geo = Open(9, Rect{40, 0, 440, 600}, documentProc, true);
  ASSERT_NE(geo, nullptr);
  SetGeoWindowPorts(geo, nullptr);
  BeginGeoUpdate(false);
  EndGeoUpdate();
  EXPECT_FALSE(gViewportManager.IsRedrawOthersPending());
  gViewportManager.SetViewportWindow(0, geo);
  gViewportManager.SetEnabled(true);
  BeginGeoUpdate(false);
  EXPECT_FALSE(gViewportManager.IsRedrawOthersPending());
  EndGeoUpdate();
  EXPECT_TRUE(gViewportManager.IsRedrawOthersPending());
  gViewportManager.SyncViewports();
  EXPECT_FALSE(gViewportManager.IsRedrawOthersPending());
  SetGeoImageShownHook(nullptr);
  gViewportManager.Reset();
  SetGeoWindowPorts(nullptr, nullptr);
}

// A viewport made current while its window is in front: window 9 is its window, slot 9 the front
// slot, and window 8 goes in front; one that is not in front leaves the front slot alone.
TEST_F(CornerTriadWiring, AViewportInFrontThatBecomesTheGeometryWindowIsTheFrontSlot) {
  gViewportManager.Reset();
  const ViewportHooks before = GetViewportHooks();
  WireViewportWindowTable();
  WindowPtr docked[2];
  for (int i = 0; i < 2; ++i) {
    docked[i] = Open(int16_t(337 + i), Rect{int16_t(40 + 100 * i), 0, int16_t(140 + 100 * i), 300}, plainDBox, true);
    ASSERT_NE(docked[i], nullptr);
    gViewportManager.SetViewportWindow(i, docked[i]);
    gViewportManager.GetSet(-1)->viewports[i].viewInitialised = 1;
  }
  gViewportManager.SetEnabled(true);
  SetFrontWindowSlot(kNoWindow);
  // Without a window 8 the viewport stays in front.
  SelectWindow(docked[1]);
  gViewportManager.SelectViewport(1, true);
  EXPECT_EQ(gWindowTable[kGeoWindowSlot].window, docked[1]);
  EXPECT_EQ(GetFrontWindowSlot(), kGeoWindowSlot);
  EXPECT_EQ(FrontWindow(), docked[1]);

  WindowPtr eight = Open(8, Rect{300, 300, 400, 500}, documentProc, true);
  ASSERT_NE(eight, nullptr);
  const struct {
    int front, index;
    bool activate;
    int16_t slot;
  } kCases[] = {{0, 0, true, kGeoWindowSlot}, {1, 0, true, kNoWindow}, {1, 1, false, kNoWindow}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.front << " " << c.index << " " << c.activate);
    SelectWindow(docked[c.front]);
    SetFrontWindowSlot(kNoWindow);
    gViewportManager.SelectViewport(c.index, c.activate);
    EXPECT_EQ(gWindowTable[kGeoWindowSlot].window, docked[c.index]);
    EXPECT_EQ(GetFrontWindowSlot(), c.slot);
    EXPECT_EQ(FrontWindow(), c.slot == kGeoWindowSlot ? eight : docked[c.front]);
  }
  SetViewportHooks(before);
  gViewportManager.Reset();
  SetGeoWindowPorts(nullptr, nullptr);
}

}  // namespace
