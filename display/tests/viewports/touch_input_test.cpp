#include <gtest/gtest.h>

#include <dlfcn.h>

#include "display/tests/support/geo_window_fixture.h"
#include "display/view/view_control.h"
#include "display/viewports/touch_input.h"
#include "display/viewports/view_history.h"
#include "display/viewports/viewport_manager.h"
#include "platform/events.h"

namespace {

using geowin::GeoWindowTest;

int gReplayDrops = 0;
int gPreviousCalls = 0;
intptr_t OwnProc(intptr_t, uint32_t message, uintptr_t, intptr_t) {
  ++gPreviousCalls;
  return message == kWmDestroy ? 7 : 3;
}

// Two docked viewports; the stand-in module loaded when a test asks for it.
class TouchTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    SetViewAnimationOff(true);
    gViewportManager.Reset();
    for (int i = 0; i < 2; ++i) {
      Rect b{200, int16_t(i * 100), 275, int16_t(i * 100 + 100)};
      docked_[i] = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
      gViewportManager.SetViewportWindow(i, docked_[i]);
    }
    ViewportSetRec* set = gViewportManager.GetSet(-1);
    set->shownCount = 2;
    set->viewports[0].shown = set->viewports[1].shown = 1;
    gViewportManager.SetEnabled(true);
    gViewportManager.SelectViewport(0, true);
    gReplayDrops = gPreviousCalls = 0;
    SetTouchReplayDropHook([] { ++gReplayDrops; });
  }
  void TearDown() override {
    for (WindowPtr w : docked_) {
      if (IsTouchAttached(w->nativeID)) TouchWindowProc(w->nativeID, kWmDestroy, 0, 0);
      SetNativeWindowProc(w->nativeID, nullptr);
    }
    UnloadTouchModule();
    if (fake_) dlclose(fake_);
    SetTouchReplayDropHook(nullptr);
    gViewportManager.Reset();
    ResetViewHistory();
    SetViewAnimationOff(false);
    GeoWindowTest::TearDown();
  }
  void LoadFake() {
    ASSERT_EQ(LoadTouchModuleFrom(KV_FAKE_TOUCH_MODULE), 0);
    // The same loaded image: its setters reach the module's own answers.
    fake_ = dlopen(KV_FAKE_TOUCH_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(fake_, nullptr);
    setAnswer_ = reinterpret_cast<void (*)(int64_t, const double*, int32_t)>(dlsym(fake_, "FakeProbeSetAnswer"));
    refuse_ = reinterpret_cast<void (*)(intptr_t)>(dlsym(fake_, "FakeProbeRefuse"));
    count_ = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(fake_, "FakeProbeCount"));
    ASSERT_TRUE(setAnswer_ && refuse_ && count_);
    refuse_(0);
  }
  WindowPtr docked_[2] = {};
  void* fake_ = nullptr;
  void (*setAnswer_)(int64_t, const double*, int32_t) = nullptr;
  void (*refuse_)(intptr_t) = nullptr;
  int32_t (*count_)(int32_t) = nullptr;
};

TEST_F(TouchTest, WithoutTheModuleNothingChanges) {
  const intptr_t w = docked_[1]->nativeID;
  SetNativeWindowProc(w, OwnProc);
  EXPECT_FALSE(FindTouchModule());
  EXPECT_FALSE(TouchModuleAvailable());
  AttachTouchInput(w);
  EXPECT_FALSE(IsTouchAttached(w));
  EXPECT_EQ(GetNativeWindowProc(w), OwnProc);
  EXPECT_FALSE(DispatchTouchMessage(w, kWmMouseFirst, 0, 0));
  // A window that was never subclassed goes to the default procedure.
  EXPECT_EQ(TouchWindowProc(w, kWmMouseFirst, 0, 0), 0);
  EXPECT_EQ(gPreviousCalls, 0);
}

TEST_F(TouchTest, AttachingTwiceSubclassesOnce) {
  LoadFake();
  const intptr_t w = docked_[0]->nativeID;
  SetNativeWindowProc(w, OwnProc);
  AttachTouchInput(w);
  AttachTouchInput(w);
  EXPECT_EQ(count_(1), 1);
  EXPECT_EQ(GetNativeWindowProc(w), TouchWindowProc);
  // Not a gesture: the window's own procedure answers; destroying it puts the procedure back.
  setAnswer_(-1, nullptr, 0);
  EXPECT_EQ(TouchWindowProc(w, kWmMouseFirst, 0, 0), 3);
  EXPECT_EQ(TouchWindowProc(w, kWmDestroy, 0, 0), 7);
  EXPECT_FALSE(IsTouchAttached(w));
  EXPECT_EQ(GetNativeWindowProc(w), OwnProc);
  // A window the module refuses keeps its procedure.
  refuse_(docked_[1]->nativeID);
  AttachTouchInput(docked_[1]->nativeID);
  EXPECT_FALSE(IsTouchAttached(docked_[1]->nativeID));
}

TEST_F(TouchTest, GesturesActOnTheViewportUnderTheFinger) {
  LoadFake();
  const intptr_t second = docked_[1]->nativeID;
  const struct {
    int64_t result;
    bool activates;
  } kCases[] = {{1, true}, {5, true}, {6, false}, {0x100, false}, {9, false}};
  for (const auto& k : kCases) {
    gViewportManager.SelectViewport(0, true);
    ASSERT_EQ(gViewportManager.GetCurrentViewport(), 0);
    const double pan[2] = {10, 0};
    setAnswer_(k.result, pan, 2);
    PostEvent(keyDown, 'a');
    gReplayDrops = 0;
    const double before = k.activates ? 0 : CurrentView().panX;
    EXPECT_TRUE(DispatchTouchMessage(second, kWmMouseFirst, 0, 0)) << k.result;
    EXPECT_EQ(gViewportManager.GetCurrentViewport(), k.activates ? 1 : 0) << k.result;
    EventRecord e;
    // The flush bit empties the toolbox queue (the key posted) and drops the stored replay event.
    EXPECT_EQ(EventAvail(keyDownMask, &e), (k.result & 0x100) == 0) << k.result;
    EXPECT_EQ(gReplayDrops, (k.result & 0x100) ? 1 : 0) << k.result;
    FlushEvents(everyEvent, 0);
    if (!k.activates && k.result != 6) EXPECT_EQ(CurrentView().panX, before) << k.result;
  }
  // Gesture 1 pans the viewport by the amounts.
  gViewportManager.SelectViewport(1, true);
  const double panBefore = CurrentView().panX;
  const double pan[2] = {10, -4};
  setAnswer_(1, pan, 2);
  EXPECT_TRUE(DispatchTouchMessage(second, kWmMouseFirst, 0, 0));
  EXPECT_NEAR(CurrentView().panX - panBefore, 10, 1e-9);
}

TEST_F(TouchTest, LayoutAttachesTheDockedWindows) {
  LoadFake();
  gViewportManager.SetLayout(2, true);
  EXPECT_TRUE(IsTouchAttached(docked_[0]->nativeID));
  EXPECT_TRUE(IsTouchAttached(docked_[1]->nativeID));
}

}  // namespace
