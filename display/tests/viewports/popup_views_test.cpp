#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/tests/support/geo_window_fixture.h"
#include "display/view/view_control.h"
#include "display/viewports/popup_views.h"
#include "display/viewports/splitter.h"
#include "display/viewports/view_history.h"
#include "display/viewports/viewport_manager.h"

namespace {

using geowin::GeoWindowTest;

Rect gMain{0, 0, 600, 800};

// Docked viewport 1 at (100, 200) of the screen, 100 x 75; the main window at gMain.
class PopupTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    SetViewAnimationOff(true);
    gViewportManager.Reset();
    gMain = Rect{0, 0, 600, 800};
    ViewportHooks hooks;
    hooks.mainWindowRect = [] { return gMain; };
    hooks.mainWindowTitle = [] { return std::string("Korvanex - part.kvx"); };
    SetViewportHooks(hooks);
    Rect b{200, 100, 275, 200};
    docked_ = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    gViewportManager.SetViewportWindow(0, docked_);
    gViewportManager.GetSet(-1)->viewports[0].shown = 1;
    gViewportManager.SetEnabled(true);
    gViewportManager.SelectViewport(0, true);
    gViewportManager.SetSavedMainRect(0, gMain);
  }
  void TearDown() override {
    gViewportManager.Reset();
    SetViewportHooks({});
    ResetViewHistory();
    SetViewAnimationOff(false);
    GeoWindowTest::TearDown();
  }
  static ViewportRec& Rec(int i) { return gViewportManager.GetSet(-1)->viewports[i]; }
  static WindowPtr Popup(int index) { return gViewportManager.GetViewportWindow(index + 4); }
  WindowPtr docked_ = nullptr;
};

std::string Title(WindowPtr w) {
  Str255 t;
  GetWTitle(w, t);
  return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
}

TEST_F(PopupTest, FirstShowPlacesItBesideTheCurrentViewport) {
  gViewportManager.ShowPopupView(0, true, nullptr);
  WindowPtr w = Popup(0);
  ASSERT_NE(w, nullptr);
  const Rect r = GlobalContentRect(w);
  EXPECT_EQ(r.left, 120);
  EXPECT_EQ(r.top, 220);
  EXPECT_EQ(r.right - r.left, 100);
  EXPECT_EQ(r.bottom - r.top, 75);
  EXPECT_TRUE(w->visible);
  EXPECT_EQ(gViewportManager.GetCurrentViewport(), 4);  // shown and made current
  EXPECT_EQ(GetGeoWindow(), w);
  EXPECT_EQ(gViewportManager.GetPopupCount(), 1);
  EXPECT_EQ(Rec(4).windowCreated, 1);
  // The stored rectangle is where it went.
  EXPECT_EQ(+Rec(4).windowRect[0], 120);
  EXPECT_EQ(+Rec(4).windowRect[1], 220);
}

TEST_F(PopupTest, ItFollowsTheMainWindow) {
  gViewportManager.ShowPopupView(0, true, nullptr);
  WindowPtr w = Popup(0);
  gViewportManager.ShowPopupView(0, false, nullptr);
  ASSERT_EQ(Rec(4).viewInitialised, 1);
  gMain = Rect{50, 100, 650, 900};  // moved by (+100, +50)
  gViewportManager.ShowPopupView(0, true, nullptr);
  const Rect r = GlobalContentRect(w);
  EXPECT_EQ(r.left, 220);
  EXPECT_EQ(r.top, 270);
}

TEST_F(PopupTest, TheCloseBoxHidesItAndDockedViewportOneBecomesCurrent) {
  gViewportManager.ShowPopupView(2, true, nullptr);
  WindowPtr w = Popup(2);
  ASSERT_EQ(gViewportManager.GetCurrentViewport(), 6);
  gViewportManager.FindPopup(343)->WindowProc(kWmClose, 0, 0);
  EXPECT_FALSE(w->visible);
  EXPECT_EQ(Rec(6).shown, 0);
  EXPECT_EQ(gViewportManager.GetCurrentViewport(), 0);
  EXPECT_EQ(GetGeoWindow(), docked_);
  EXPECT_TRUE(IsValidWindowPtr(w));  // hidden, not destroyed
}

TEST_F(PopupTest, NamesAndTitles) {
  gViewportManager.ShowPopupView(1, true, nullptr);  // viewport index field 5
  EXPECT_STREQ(Rec(5).name, "Popup View 1");
  EXPECT_EQ(Title(Popup(1)), "Korvanex - part.kvx (Popup View 1)");
  std::strcpy(Rec(5).name, "Side");
  gViewportManager.UpdatePopupTitle(&Rec(5));
  EXPECT_EQ(Title(Popup(1)), "Korvanex - part.kvx (Side)");
  // Window 368 has no caption and no sizing frame; the others are tool windows with both.
  gViewportManager.ShowPopupView(27, true, nullptr);
  EXPECT_EQ(Popup(27)->procID, plainDBox);
  EXPECT_EQ(Popup(1)->procID, zoomDocProc);
  EXPECT_TRUE(Popup(1)->goAwayFlag);
  EXPECT_FALSE(Popup(27)->goAwayFlag);
  // Indices outside 0 to 27 are ignored.
  gViewportManager.ShowPopupView(28, true, nullptr);
  EXPECT_EQ(gViewportManager.GetPopupCount(), 2);
}

}  // namespace
