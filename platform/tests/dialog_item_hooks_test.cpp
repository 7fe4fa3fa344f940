// The dialog manager's two hooks for the program's item looks: kind 5 after each item it draws
// (with the draw flag cleared for a draw the hook asks for itself) and kind 6 when it looks for
// the item under a click, whose answer wins over its own finding.
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/tests/scratch_res_file.h"

namespace {

struct DrawCall {
  WindowPtr dialog;
  int16_t item;
  int draw;
  int hot;
};
std::vector<DrawCall> gDraws;
int16_t gRedrawItem = 0;       // the item the draw hook draws again from inside itself
int16_t gFindAnswer = 0;       // what the find hook answers (0: nothing)
std::vector<Point> gFindWhere;

int32_t DrawHook(int32_t kind, EventRecord* e) {
  EXPECT_EQ(kind, 5);
  auto* data = reinterpret_cast<ZMKXDrawItemHookData*>(e->message);
  gDraws.push_back({data->dialog, data->item, data->draw, data->hot});
  if (data->draw && data->item == gRedrawItem) ZMKXDraw1DlogItem(data->dialog, data->item);
  return 0;
}

int32_t FindHook(int32_t kind, EventRecord* e) {
  EXPECT_EQ(kind, 6);
  auto* data = reinterpret_cast<ZMKXFindItemHookData*>(e->message);
  EXPECT_EQ(data->item, 0);
  gFindWhere.push_back(e->where);
  data->item = gFindAnswer;
  data->tab = 3;
  return 0;
}

class DialogItemHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    FlushEvents(everyEvent, 0);
    SetMouseState(Point{0, 0}, false);
    gDraws.clear();
    gFindWhere.clear();
    gRedrawItem = 0;
    gFindAnswer = 0;
    DitlRecord items;
    items.items.push_back({0, {10, 10, 30, 90}, uint8_t(ctrlItem + btnCtrl), "OK"});  // 1
    items.items.push_back({0, {40, 10, 56, 100}, statText, "Depth:"});                 // 2
    items.items.push_back({0, {60, 10, 80, 100}, userItem, ""});                       // 3
    items.items.push_back({0, {60, 200, 80, 260}, userItem, ""});                      // 4, hidden below
    DlogRecord dlog;
    dlog.bounds = {100, 100, 200, 400};
    dlog.procID = 0;
    dlog.visible = true;
    dlog.itemsID = 1310;
    file_.Add("DLOG", 1310, EncodeDlog(dlog));
    file_.Add("DITL", 1310, EncodeDitl(items));
    dialog_ = GetNewDialog(1310, nullptr, reinterpret_cast<WindowPtr>(-1));
    ASSERT_NE(dialog_, nullptr);
    HideDialogItem(dialog_, 4);
  }
  void TearDown() override {
    ZMKXSetEventHook(5, nullptr, nullptr);
    ZMKXSetEventHook(6, nullptr, nullptr);
    FlushEvents(everyEvent, 0);
    InitWindows();
    zmk_windows_exit();
    QDShutdown();
  }
  void Click(Point global) {
    EventRecord e{};
    e.what = mouseDown;
    e.where = global;
    DialogPtr which = nullptr;
    hit_ = 0;
    answered_ = DialogSelect(&e, &which, &hit_);
  }
  ScratchResFile file_;
  DialogPtr dialog_ = nullptr;
  int16_t hit_ = 0;
  bool answered_ = false;
};

TEST_F(DialogItemHooks, EachShownItemDrawnIsReportedOnceWithItsDialogAndNumber) {
  ZMKXSetEventHook(5, DrawHook, nullptr);
  DrawDialog(dialog_);
  ASSERT_EQ(gDraws.size(), 3u) << "the hidden item 4 is not drawn";
  for (int16_t i = 0; i < 3; ++i) {
    EXPECT_EQ(gDraws[size_t(i)].dialog, dialog_);
    EXPECT_EQ(gDraws[size_t(i)].item, i + 1);
    EXPECT_EQ(gDraws[size_t(i)].draw, 1);
  }
  // One item drawn on its own is reported too.
  gDraws.clear();
  ZMKXDraw1DlogItem(dialog_, 2);
  ASSERT_EQ(gDraws.size(), 1u);
  EXPECT_EQ(gDraws[0].item, 2);
}

TEST_F(DialogItemHooks, ADrawTheHookAsksForComesBackWithTheDrawFlagCleared) {
  ZMKXSetEventHook(5, DrawHook, nullptr);
  gRedrawItem = 1;
  DrawDialog(dialog_);
  // Item 1, then its redraw from inside the hook (flag clear, not asked again), then 2 and 3.
  ASSERT_EQ(gDraws.size(), 4u);
  EXPECT_EQ(gDraws[0].item, 1);
  EXPECT_EQ(gDraws[0].draw, 1);
  EXPECT_EQ(gDraws[1].item, 1);
  EXPECT_EQ(gDraws[1].draw, 0);
  EXPECT_EQ(gDraws[2].item, 2);
  EXPECT_EQ(gDraws[2].draw, 1);
}

TEST_F(DialogItemHooks, TheHotFlagFollowsTheMouseOverTheFrontDialogsItem) {
  ZMKXSetEventHook(5, DrawHook, nullptr);
  SetMouseState(Point{170, 150}, false);  // global: local (70, 50), inside item 3
  DrawDialog(dialog_);
  ASSERT_EQ(gDraws.size(), 3u);
  EXPECT_EQ(gDraws[0].hot, 0);
  EXPECT_EQ(gDraws[1].hot, 0);
  EXPECT_EQ(gDraws[2].hot, 1);
}

TEST_F(DialogItemHooks, TheFindHookSeesTheGlobalClickAndItsAnswerWins) {
  ZMKXSetEventHook(6, FindHook, nullptr);
  const Point onStatic{145, 150};  // local (45, 50): item 2
  struct Case {
    int16_t answer;
    int16_t hit;
    bool answered;
  };
  const Case cases[] = {
      {0, 2, true},    // no answer: the dialog manager's own finding
      {3, 3, true},    // item 3 (answered as 2 + 1)
      {-1, 0, false},  // nothing under the point
      {9, 2, true},    // an item the dialog does not have: its own finding
  };
  for (const Case& c : cases) {
    gFindAnswer = c.answer;
    gFindWhere.clear();
    Click(onStatic);
    ASSERT_EQ(gFindWhere.size(), 1u) << c.answer;
    EXPECT_EQ(gFindWhere[0].v, onStatic.v);
    EXPECT_EQ(gFindWhere[0].h, onStatic.h);
    EXPECT_EQ(answered_, c.answered) << c.answer;
    EXPECT_EQ(hit_, c.hit) << c.answer;
  }
  // Without a hook, the dialog's own finding.
  ZMKXSetEventHook(6, nullptr, nullptr);
  gFindWhere.clear();
  Click(onStatic);
  EXPECT_TRUE(gFindWhere.empty());
  EXPECT_EQ(hit_, 2);
}

}  // namespace
