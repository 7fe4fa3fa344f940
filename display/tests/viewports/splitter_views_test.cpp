// A splitter bar's pane layout tells the plug-in module attached to the views, through the get-info
// entry with 8197 and 5, and tells nobody while no module is attached.
#include "display/viewports/splitter_views.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "display/opengl/opengl_render.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/plugin_lookup.h"
#include "toolkit/splitter/splitter_ctrl.h"
#include "toolkit/toolkit_hooks.h"

namespace {

std::vector<std::tuple<int32_t, int32_t, int64_t>> gCalls;

class SplitterViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    savedHooks_ = GetToolkitHooks();
    savedModule_ = GetOpenGLRender()->PrefsData().pluginIndex;
    PlugInLookup lookup;
    lookup.count = [] { return int32_t(3); };
    lookup.entry = [](int32_t, PlugInEntryInfo* info) {
      info->name = "views.so";
      return true;
    };
    lookup.call = [](int32_t i, int32_t message, int64_t argument, void*) -> int64_t {
      gCalls.emplace_back(i, message, argument);
      return 0;
    };
    SetPlugInLookup(&lookup);
    gCalls.clear();
  }
  void TearDown() override {
    bar_.Destroy();
    SetPlugInLookup(nullptr);
    GetOpenGLRender()->PrefsData().pluginIndex = savedModule_;
    SetToolkitHooks(savedHooks_);
    HandleSplitterNotices();
    FlushEvents(everyEvent, 0);
    InitWindows();
  }
  WindowPtr Pane(int l, int t, int r, int b) {
    const Rect bounds{int16_t(t), int16_t(l), int16_t(b), int16_t(r)};
    return NewCWindow(nullptr, &bounds, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  }
  CSplitterCtrl bar_;
  ToolkitHooks savedHooks_;
  int32_t savedModule_ = -1;
};

TEST_F(SplitterViewsTest, ALayoutTellsTheAttachedModuleOnly) {
  InstallSplitterLayoutNotice();
  const Rect parent{20, 0, 220, 300};
  ASSERT_TRUE(bar_.Create(parent, Pane(0, 20, 150, 220), Pane(154, 20, 300, 220), 4, 2, kSplitterVertical, 101));
  struct Case {
    int32_t module;
    size_t calls;
  } cases[] = {{-1, 0}, {2, 1}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    GetOpenGLRender()->PrefsData().pluginIndex = c.module;
    gCalls.clear();
    bar_.LayoutPanes(nullptr, nullptr);
    ASSERT_EQ(gCalls.size(), c.calls);
    if (c.calls) EXPECT_EQ(gCalls[0], std::make_tuple(c.module, int32_t(8197), int64_t(5)));
  }
  // A drag of the bar lays the panes out and tells the module as well.
  GetOpenGLRender()->PrefsData().pluginIndex = 1;
  gCalls.clear();
  bar_.MoveBarTo(Point{50, 100}, false);
  ASSERT_FALSE(gCalls.empty());
  EXPECT_EQ(gCalls.back(), std::make_tuple(int32_t(1), int32_t(8197), int64_t(5)));
}

}  // namespace
