#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/tests/scratch_res_file.h"

namespace {

std::string ItemText(DialogPtr d, int16_t item) {
  int16_t type;
  Handle h;
  Rect box;
  GetDialogItem(d, item, &type, &h, &box);
  char buf[256];
  getdialogitemtext(h, buf);
  return buf;
}

DitlRecord SampleItems() {
  DitlRecord d;
  d.items.push_back({0, {150, 200, 170, 260}, uint8_t(ctrlItem + btnCtrl), "OK"});
  d.items.push_back({0, {150, 100, 170, 160}, uint8_t(ctrlItem + btnCtrl), "Cancel"});
  d.items.push_back({0, {10, 10, 26, 100}, statText, "Depth:"});
  d.items.push_back({0, {10, 110, 26, 200}, editText, "12.5"});
  d.items.push_back({0, {40, 10, 56, 150}, uint8_t(ctrlItem + chkCtrl + itemDisable), "Rapid"});
  d.items.push_back({0, {60, 10, 92, 42}, picItem, DitlItem::IdData(2004)});
  d.items.push_back({0, {100, 10, 120, 200}, userItem, ""});
  d.items.push_back({0, {10, 210, 26, 280}, editText, "Tool"});
  return d;
}

std::vector<EventRecord> gFiltered;
std::vector<EventRecord> gHookEvents;

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    FlushEvents(everyEvent, 0);
    ZMKXFlushWinEvents(everyEvent);
    SetMouseState(Point{0, 0}, false);
    SetKeyModifiers(0);
    gFiltered.clear();
    gHookEvents.clear();
    ZMKXSetGlobalModalFilter(nullptr);
    ZMKXSetEventHook(0, nullptr, nullptr);
    DlogRecord dlog;
    dlog.bounds = {100, 100, 280, 400};
    dlog.procID = movableDBoxProc;
    dlog.visible = true;
    dlog.itemsID = 1300;
    dlog.title = "Pocket";
    file_.Add("DLOG", 1300, EncodeDlog(dlog));
    file_.Add("DITL", 1300, EncodeDitl(SampleItems()));
  }
  void TearDown() override {
    ZMKXSetModalEventSource(nullptr);
    InitWindows();
    FlushEvents(everyEvent, 0);
    ZMKXFlushWinEvents(everyEvent);
    ZMKXSetGlobalModalFilter(nullptr);
    ZMKXSetEventHook(0, nullptr, nullptr);
    while (true) {  // no fed hit may leak into another test
      int16_t hit = 0;
      PostDialogItemHit(-99);
      ModalDialog(nullptr, &hit);
      if (hit == -99) break;
    }
    zmk_windows_exit();
    QDShutdown();
  }
  static void Drain() {
    EventRecord e;
    while (GetNextEvent(activMask, &e)) {
    }
  }
  static void Click(DialogPtr d, int16_t v, int16_t h) {
    Point p{v, h};
    GrafPtr saved;
    GetPort(&saved);
    SetPort(d);
    LocalToGlobal(&p);
    SetPort(saved);
    EventRecord e{};
    e.what = mouseDown;
    e.where = p;
    ASSERT_EQ(PostEventRecord(e), noErr);
  }
  static void Key(char c, EventModifiers mods = 0) {
    EventRecord e{};
    e.what = keyDown;
    e.message = uint8_t(c);
    e.modifiers = mods;
    ASSERT_EQ(PostEventRecord(e), noErr);
  }
  ScratchResFile file_;
};

TEST_F(DialogsTest, GetNewDialogReadsItsItemList) {
  alignas(8) unsigned char slot[kWindowStorageSize];
  DialogPtr d = GetNewDialog(1300, slot, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(WindowFromStorage(slot), d);
  EXPECT_TRUE(IsDialog(d));
  EXPECT_EQ(GetWindowKind(d), dialogKind);
  EXPECT_TRUE(d->visible);
  EXPECT_EQ((**d->contRgn).rgnBBox.left, 100);
  ASSERT_EQ(CountDITL(d), 8);
  int16_t type;
  Handle h;
  Rect box;
  GetDialogItem(d, 5, &type, &h, &box);
  EXPECT_EQ(type, ctrlItem + chkCtrl + itemDisable);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(ItemText(d, 1), "OK");
  EXPECT_EQ(ItemText(d, 4), "12.5");
  GetDialogItem(d, 6, &type, &h, &box);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 2);
  GetDialogItem(d, 7, &type, &h, &box);
  EXPECT_EQ(h, nullptr);  // a user item has no procedure yet
  GetDialogItem(d, 9, &type, &h, &box);
  EXPECT_EQ(type, 0);     // beyond the list: neutral
  // The first edit item is current, its text selected to the end.
  int16_t item, s, e;
  GetDialogItemSelection(d, &item, &s, &e);
  EXPECT_EQ(item, 4);
  DisposeDialog(d);
  EXPECT_EQ(WindowFromStorage(slot), nullptr);
}

TEST_F(DialogsTest, MissingAndDamagedRecordsGiveNoDialog) {
  EXPECT_EQ(GetNewDialog(1, nullptr, nullptr), nullptr);
  EXPECT_EQ(ResRecordError(), resNotFound);
  std::vector<uint8_t> ditl = EncodeDitl(SampleItems());
  ditl.resize(ditl.size() / 2);
  DlogRecord dlog;
  dlog.itemsID = 1301;
  file_.Add("DLOG", 1301, EncodeDlog(dlog));
  file_.Add("DITL", 1301, ditl);
  EXPECT_EQ(GetNewDialog(1301, nullptr, nullptr), nullptr);
  EXPECT_EQ(ResRecordError(), badExtResource);
  std::vector<uint8_t> shortDlog = EncodeDlog(dlog);
  shortDlog.resize(100);
  file_.Add("DLOG", 1302, shortDlog);
  EXPECT_EQ(GetNewDialog(1302, nullptr, nullptr), nullptr);
  EXPECT_EQ(ResRecordError(), badExtResource);
  EXPECT_EQ(LMGetWindowList(), nullptr);  // nothing half-made is left

  Handle bytes = NewHandle(Size(ditl.size()));
  std::memcpy(*bytes, ditl.data(), ditl.size());
  Rect b{10, 10, 100, 100};
  EXPECT_EQ(NewDialog(nullptr, &b, nullptr, true, dBoxProc, nullptr, false, 0, bytes), nullptr);
}

TEST_F(DialogsTest, ItemTextsAndVisibility) {
  DialogPtr d = GetNewDialog(1300, nullptr, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  BeginUpdate(d);
  EndUpdate(d);
  int16_t type;
  Handle h;
  Rect box;
  GetDialogItem(d, 4, &type, &h, &box);
  Str255 p;
  p[0] = 3;
  std::memcpy(p + 1, "7.5", 3);
  SetDialogItemText(h, p);
  Str255 back;
  GetDialogItemText(h, back);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back + 1), back[0]), "7.5");
  // The item is redrawn: its rectangle is invalid now.
  RgnHandle upd = NewRgn();
  GetWindowUpdateRgn(d, upd);
  EXPECT_TRUE(EqualRect(&(**upd).rgnBBox, &box));
  setdialogitemtext(h, "a longer text than before");
  EXPECT_EQ(ItemText(d, 4), "a longer text than before");

  SelectDialogItemText(d, 8, 1, 3);
  int16_t item, s, e;
  GetDialogItemSelection(d, &item, &s, &e);
  EXPECT_EQ(item, 8);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(e, 3);
  SelectDialogItemText(d, 8, 0, 32767);  // the whole text
  GetDialogItemSelection(d, &item, &s, &e);
  EXPECT_EQ(e, 4);

  HideDialogItem(d, 3);
  GetDialogItem(d, 3, &type, &h, &box);
  EXPECT_EQ(box.left, 10 + kHiddenItemOffset);
  EXPECT_FALSE(IsDialogItemVisible(d, 3));
  HideDialogItem(d, 3);  // twice is once
  ShowDialogItem(d, 3);
  GetDialogItem(d, 3, &type, &h, &box);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(FindDialogItem(d, Point{15, 15}), 2);
  DisposeRgn(upd);
}

bool gUserItemDrawn = false;

TEST_F(DialogsTest, DrawDialogCallsUserItemsAndFramesControls) {
  DialogPtr d = GetNewDialog(1300, nullptr, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  int16_t type;
  Handle h;
  Rect box;
  GetDialogItem(d, 7, &type, &h, &box);
  gUserItemDrawn = false;
  SetDialogItem(d, 7, type, reinterpret_cast<Handle>(+[](DialogPtr, int16_t item) {
                  gUserItemDrawn = item == 7;
                }),
                &box);
  // The update event draws the dialog through DialogSelect.
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(updateMask, &e));
  ASSERT_TRUE(IsDialogEvent(&e));
  DialogPtr which = nullptr;
  int16_t hit = -1;
  EXPECT_FALSE(DialogSelect(&e, &which, &hit));
  EXPECT_EQ(which, d);
  EXPECT_TRUE(gUserItemDrawn);
  EXPECT_FALSE(GetNextEvent(updateMask, &e));
  GrafPtr saved;
  GetPort(&saved);
  SetPort(d);
  EXPECT_TRUE(GetPixel(230, 150));   // the OK button's frame, top edge
  EXPECT_FALSE(GetPixel(230, 140));  // above it
  SetPort(saved);
}

TEST_F(DialogsTest, DialogSelectClicksAndKeys) {
  DialogPtr d = GetNewDialog(1300, nullptr, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  Drain();
  SetDialogCancelItem(d, 2);
  struct Case {
    const char* what;
    std::function<void()> post;
    bool answers;
    int16_t item;
  };
  const Case cases[] = {
      {"click OK", [&] { Click(d, 160, 230); }, true, 1},
      {"click disabled check box", [&] { Click(d, 45, 20); }, false, 0},
      {"click nothing", [&] { Click(d, 130, 250); }, false, 0},
      {"return", [] { Key('\r'); }, true, 1},
      {"enter", [] { Key(0x03); }, true, 1},
      {"escape", [] { Key(0x1B); }, true, 2},
      {"typing", [] { Key('9'); }, true, 4},
      {"command key", [] { Key('9', cmdKey); }, false, 0},
  };
  for (const Case& c : cases) {
    c.post();
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(EventMask(everyEvent & ~updateMask), &e)) << c.what;
    ASSERT_TRUE(IsDialogEvent(&e)) << c.what;
    DialogPtr which = nullptr;
    int16_t hit = 0;
    EXPECT_EQ(DialogSelect(&e, &which, &hit), c.answers) << c.what;
    if (c.answers) {
      EXPECT_EQ(hit, c.item) << c.what;
    }
    EXPECT_EQ(which, d) << c.what;
  }
  EXPECT_EQ(ItemText(d, 4), "12.59");  // typed at the end of the selected-to-end text
  Key(0x08);
  Key('\t');  // to the next edit item, whole text selected
  Key('X');
  EventRecord e;
  DialogPtr which;
  int16_t hit;
  while (GetNextEvent(keyDownMask, &e)) DialogSelect(&e, &which, &hit);
  EXPECT_EQ(ItemText(d, 4), "12.5");
  EXPECT_EQ(ItemText(d, 8), "X");
}

TEST_F(DialogsTest, ModalDialogAnswersFedHitsAfterTheQueue) {
  DialogPtr d = GetNewDialog(1300, nullptr, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  Rect b{400, 400, 500, 500};
  WindowPtr other = NewCWindow(nullptr, &b, nullptr, true, documentProc, nullptr, false, 0);
  ZMKXSetGlobalModalFilter([](DialogPtr, EventRecord* e) {
    gFiltered.push_back(*e);
    return false;
  });
  ZMKXSetEventHook(0, [](int32_t, EventRecord* e) -> int32_t {
    gHookEvents.push_back(*e);
    if (e->what == updateEvt) {
      WindowPtr w = reinterpret_cast<WindowPtr>(e->message);
      BeginUpdate(w);
      EndUpdate(w);
    }
    return 0;
  }, nullptr);
  ASSERT_EQ(PostEvent(diskEvt, 0), noErr);
  PostDialogItemHit(2);
  int16_t hit = 0;
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 2);
  // The filter saw the update events, the activate events, the disk event and a null event.
  bool sawDisk = false, sawNull = false;
  for (const EventRecord& e : gFiltered) {
    sawDisk |= e.what == diskEvt;
    sawNull |= e.what == nullEvent;
  }
  EXPECT_TRUE(sawDisk);
  EXPECT_TRUE(sawNull);
  // The other window's update and the disk event reached the hook; the dialog drew itself.
  bool hookUpdate = false, hookDisk = false;
  for (const EventRecord& e : gHookEvents) {
    hookUpdate |= e.what == updateEvt && reinterpret_cast<WindowPtr>(e.message) == other;
    hookDisk |= e.what == diskEvt;
    EXPECT_NE(reinterpret_cast<WindowPtr>(e.message), d);
  }
  EXPECT_TRUE(hookUpdate);
  EXPECT_TRUE(hookDisk);
  EventRecord e;
  EXPECT_FALSE(GetNextEvent(updateMask, &e));

  // A queued click on OK answers before a fed hit; without either the default item answers.
  PostDialogItemHit(2);
  Click(d, 160, 230);
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 1);
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 2);
  SetDialogDefaultItem(d, 3);
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 3);
}

TEST_F(DialogsTest, ModalFiltersCanAnswerOrSwallowEvents) {
  DialogPtr d = GetNewDialog(1300, nullptr, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  // The library's filter turns clicks into null events: the click on OK is lost.
  ZMKXSetGlobalModalFilter([](DialogPtr, EventRecord* e) {
    if (e->what == mouseDown) e->what = nullEvent;
    return false;
  });
  Click(d, 160, 230);
  PostDialogItemHit(5);
  int16_t hit = 0;
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 5);
  // The call's own filter answers for a key.
  Key('k');
  ModalDialog([](DialogPtr, EventRecord* e, int16_t* item) {
    if (e->what != keyDown) return false;
    *item = 42;
    return true;
  }, &hit);
  EXPECT_EQ(hit, 42);
}

// What the event source hands out, first to last, and how often it was asked.
std::vector<EventRecord> gSourced;
int gSourceAsked = 0;

TEST_F(DialogsTest, TheEventSourceFeedsTheLoopOnceTheQueueIsEmpty) {
  DialogPtr d = GetNewDialog(1300, nullptr, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  Drain();
  Point ok{160, 230};  // the OK button, in global coordinates
  GrafPtr saved;
  GetPort(&saved);
  SetPort(d);
  LocalToGlobal(&ok);
  SetPort(saved);
  gSourced.clear();
  gSourceAsked = 0;
  // A line that had its effect elsewhere (null), an answer for tracking code, then a click on OK.
  gSourced.push_back(EventRecord{nullEvent, 0, 0, Point{0, 0}, 0});
  gSourced.push_back(EventRecord{EventKind(-1), 0, 0, Point{3, 4}, 0});
  EventRecord click{};
  click.what = mouseDown;
  click.where = ok;
  gSourced.push_back(click);
  ZMKXSetModalEventSource([](EventRecord* e) {
    ++gSourceAsked;
    if (gSourced.empty()) return false;
    *e = gSourced.front();
    gSourced.erase(gSourced.begin());
    return true;
  });
  ZMKXSetGlobalModalFilter([](DialogPtr, EventRecord* e) {
    gFiltered.push_back(*e);
    return false;
  });
  PostDialogItemHit(2);
  int16_t hit = 0;
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 1);  // the sourced click, before the fed hit
  EXPECT_EQ(gSourceAsked, 3);
  // The filters saw the click with its time, not the null event or the tracking answer.
  ASSERT_FALSE(gFiltered.empty());
  EXPECT_EQ(gFiltered.back().what, mouseDown);
  EXPECT_NE(gFiltered.back().when, 0u);
  for (const EventRecord& e : gFiltered) EXPECT_NE(e.what, EventKind(-1));
  // With nothing more to give, the fed hit answers.
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 2);
  EXPECT_EQ(gSourceAsked, 4);
  ZMKXSetModalEventSource(nullptr);
}

TEST_F(DialogsTest, AlertsAnswerTheirDefaultAndLogTheirText) {
  DitlRecord items;
  items.items.push_back({0, {80, 200, 100, 260}, uint8_t(ctrlItem + btnCtrl), "OK"});
  items.items.push_back({0, {80, 100, 100, 160}, uint8_t(ctrlItem + btnCtrl), "Cancel"});
  items.items.push_back({0, {10, 60, 60, 280}, statText, "Could not open ^0 (^1)."});
  file_.Add("DITL", 500, EncodeDitl(items));
  file_.Add("ALRT", 500, EncodeAlrt(AlrtRecord{{50, 50, 160, 350}, 500, 0x5555}));
  file_.Add("ALRT", 501, EncodeAlrt(AlrtRecord{{50, 50, 160, 350}, 500, 0x000D}));
  Str255 p0 = {5, 'p', 'a', 'r', 't', '1'};
  Str255 p1 = {2, '-', '5'};
  ParamText(p0, p1, nullptr, nullptr);
  EXPECT_EQ(Alert(500, nullptr), 1);
  EXPECT_STREQ(ZMKXGetLastAlertText(), "Could not open part1 (-5).");
  EXPECT_EQ(CautionAlert(501, nullptr), 2);  // stage 1 makes item 2 the default
  PostDialogItemHit(2);
  EXPECT_EQ(StopAlert(500, nullptr), 2);
  EXPECT_EQ(NoteAlert(502, nullptr), -1);
  EXPECT_EQ(ResRecordError(), resNotFound);
  EXPECT_EQ(LMGetWindowList(), nullptr);  // headless alerts open no window
}

TEST_F(DialogsTest, CursorsFromRecordsAndBuiltIns) {
  CursRecord rec;
  rec.data[0] = 0xF0;
  rec.mask[0] = 0xFF;
  rec.hotV = 3;
  rec.hotH = 4;
  file_.Add("CURS", 1000, EncodeCurs(rec));
  std::vector<uint8_t> bad = EncodeCurs(rec);
  bad.resize(60);
  file_.Add("CURS", 1001, bad);
  InitCursor();
  CursHandle c = ZMKGetCursor(1000);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ((**c).data[0], 0xF0);
  EXPECT_EQ((**c).hotSpot.v, 3);
  EXPECT_EQ((**c).hotSpot.h, 4);
  ZMKSetCursor(c);
  Cursor now;
  ZMKXGetCurrentCursor(&now);
  EXPECT_EQ(now.hotSpot.h, 4);
  EXPECT_EQ(GetCursor(1001), nullptr);
  EXPECT_EQ(ResRecordError(), badExtResource);
  CursHandle watch = GetCursor(watchCursor);  // no resource: the built-in one
  ASSERT_NE(watch, nullptr);
  EXPECT_EQ(GetCursor(watchCursor), watch);
  EXPECT_EQ(GetCursor(9999), nullptr);
  InitCursor();
  ZMKXGetCurrentCursor(&now);
  EXPECT_EQ(std::memcmp(&now, GetArrowCursor(), sizeof now), 0);
  HideCursor();
  HideCursor();
  ZMKShowCursor();
  EXPECT_FALSE(ZMKXIsCursorShown());
  ShowCursor();
  EXPECT_TRUE(ZMKXIsCursorShown());
  ShowCursor();  // never above shown
  HideCursor();
  EXPECT_FALSE(ZMKXIsCursorShown());
  InitCursor();
}

}  // namespace

namespace {

// The texts of the items are drawn: each one's pixels are those of the same text drawn by hand
// at its place (2 pixels in, baseline 12 below the item's top) in a port of the dialog's size.
// Control items are drawn by their controls (DrawDialogDrawsControlItemsThroughTheirControls).
TEST_F(DialogsTest, DrawDialogDrawsTheItemsTexts) {
  DialogPtr d = GetNewDialog(1300, nullptr, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  DrawDialog(d);
  Rect r = d->portRect;
  CGrafPtr byHand = NewOffscreenPort(&r, 32);
  ASSERT_NE(byHand, nullptr);
  GrafPtr saved;
  GetPort(&saved);
  SetPort(byHand);
  struct TextItem {
    Rect box;
    const char* text;
  };
  const TextItem texts[] = {{{10, 10, 26, 100}, "Depth:"}, {{10, 110, 26, 200}, "12.5"}};
  for (const TextItem& t : texts) {
    SCOPED_TRACE(t.text);
    SetPort(byHand);
    EraseRect(&r);
    MoveTo(int16_t(t.box.left + 2), int16_t(t.box.top + 12));
    DrawText(t.text, 0, int16_t(std::strlen(t.text)));
    int ink = 0, wrong = 0;
    for (int16_t v = t.box.top; v < t.box.bottom; ++v)
      for (int16_t h = t.box.left; h < t.box.right; ++h) {
        SetPort(byHand);
        const bool want = GetPixel(h, v);
        SetPort(d);
        ink += want;
        wrong += GetPixel(h, v) != want;
      }
    EXPECT_GT(ink, 10);
    EXPECT_EQ(wrong, 0);
  }
  SetPort(saved);
  DisposeOffscreenPort(byHand);
}

// A field's text longer than its field is cut at its frame, as the field keeps it, and is not
// drawn over the item beside it; the same text in its field shows up to there.
TEST_F(DialogsTest, AFieldsLongTextStaysInsideItsFrame) {
  DialogPtr d = GetNewDialog(1300, nullptr, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  int16_t type;
  Handle h;
  Rect box;
  GetDialogItem(d, 4, &type, &h, &box);  // the field at {10, 110, 26, 200}, "Tool" from 210 on
  const char* longText = "/a/long/folder/of/posts/linuxcnc-mill.post";
  setdialogitemtext(h, longText);
  GetDialogItem(d, 8, &type, &h, &box);
  setdialogitemtext(h, "");
  DrawDialog(d);
  SetPort(d);
  // Between the field's frame (its right edge at 203) and the next field's frame (207) and past
  // the next frame's inside, nothing is inked.
  int beyond = 0, inside = 0;
  for (int16_t v = 11; v < 25; ++v) {
    for (int16_t x = 204; x < 207; ++x) beyond += GetPixel(x, v);
    for (int16_t x = 211; x < 280; ++x) beyond += GetPixel(x, v);
    for (int16_t x = 112; x < 200; ++x) inside += GetPixel(x, v);
  }
  EXPECT_EQ(beyond, 0);
  EXPECT_GT(inside, 40);
}

TEST_F(DialogsTest, ItemTypesAndTheReadOnlyFlag) {
  DialogPtr d = GetNewDialog(1300, nullptr, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  Drain();
  EXPECT_EQ(GetDItemType(d, 5), ctrlItem + chkCtrl + itemDisable);
  EXPECT_EQ(GetDItemType(d, 4), editText);
  EXPECT_EQ(GetDItemType(d, 9), 0);
  EXPECT_EQ(GetDItemType(nullptr, 1), 0);
  for (int16_t item = 0; item <= 9; ++item) EXPECT_FALSE(ZMKXGetDialogItemReadOnlyFlag(d, item)) << item;
  ZMKXSetDialogItemReadOnlyFlag(d, 4, true);
  ZMKXSetDialogItemReadOnlyFlag(d, 9, true);  // no such item: nothing
  EXPECT_TRUE(ZMKXGetDialogItemReadOnlyFlag(d, 4));
  EXPECT_FALSE(ZMKXGetDialogItemReadOnlyFlag(d, 9));
  auto take = [&](int16_t* hit) {
    EventRecord e;
    DialogPtr which = nullptr;
    bool any = false;
    while (GetNextEvent(EventMask(everyEvent & ~updateMask), &e)) any |= DialogSelect(&e, &which, hit);
    return any;
  };
  // Item 4 is the current edit item: typing into it is refused, and so is a click.
  int16_t hit = 0;
  Key('7');
  EXPECT_FALSE(take(&hit));
  EXPECT_EQ(ItemText(d, 4), "12.5");
  Click(d, 15, 150);
  EXPECT_FALSE(take(&hit));
  // Tab from item 8 passes over it; once writable again, Tab reaches it.
  SelectDialogItemText(d, 8, 0, 4);
  Key('\t');
  take(&hit);
  int16_t item, a, b;
  GetDialogItemSelection(d, &item, &a, &b);
  EXPECT_EQ(item, 8);
  ZMKXSetDialogItemReadOnlyFlag(d, 4, false);
  Key('\t');
  take(&hit);
  GetDialogItemSelection(d, &item, &a, &b);
  EXPECT_EQ(item, 4);
  Key('7');
  EXPECT_TRUE(take(&hit));
  EXPECT_EQ(hit, 4);
}

TEST_F(DialogsTest, Draw1DlogItemDrawsThatItemOnly) {
  DialogPtr d = GetNewDialog(1300, nullptr, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  int16_t type;
  Handle h;
  Rect box;
  GetDialogItem(d, 7, &type, &h, &box);
  gUserItemDrawn = false;
  SetDialogItem(d, 7, type, reinterpret_cast<Handle>(+[](DialogPtr, int16_t item) {
                  gUserItemDrawn = item == 7;
                }),
                &box);
  CGrafPtr other = NewOffscreenPort(&d->portRect, 32);
  ASSERT_NE(other, nullptr);
  SetPort(d);
  EraseRect(&d->portRect);
  auto ink = [&](const Rect& r) {
    SetPort(d);
    int n = 0;
    for (int16_t v = r.top; v < r.bottom; ++v)
      for (int16_t x = r.left; x < r.right; ++x) n += GetPixel(x, v);
    return n;
  };
  const Rect depth{10, 10, 26, 100}, ok{150, 200, 170, 260}, tool{7, 207, 29, 283};
  SetPort(other);
  ZMKXDraw1DlogItem(d, 3);
  GrafPtr now;
  GetPort(&now);
  EXPECT_EQ(now, other);
  EXPECT_GT(ink(depth), 10);
  EXPECT_EQ(ink(ok), 0);
  EXPECT_EQ(ink(tool), 0);
  EXPECT_FALSE(gUserItemDrawn);
  ZMKXDraw1DlogItem(d, 8);  // an edit item with its frame outside the box
  EXPECT_GT(ink(tool), 10);
  EXPECT_EQ(ink(ok), 0);
  ZMKXDraw1DlogItem(d, 7);
  EXPECT_TRUE(gUserItemDrawn);
  // Drawn again over itself, an item looks the same (its box is erased first).
  const int before = ink(depth);
  ZMKXDraw1DlogItem(d, 3);
  EXPECT_EQ(ink(depth), before);
  // A hidden item and a missing one draw nothing.
  HideDialogItem(d, 1);
  ZMKXDraw1DlogItem(d, 1);
  ZMKXDraw1DlogItem(d, 42);
  EXPECT_EQ(ink(ok), 0);
  SetPort(d);
  DisposeOffscreenPort(other);
}

}  // namespace

namespace {

// A local point of the dialog in global coordinates.
Point GlobalOf(DialogPtr d, int16_t v, int16_t h) {
  Point p{v, h};
  GrafPtr saved;
  GetPort(&saved);
  SetPort(d);
  LocalToGlobal(&p);
  SetPort(saved);
  return p;
}

std::string TitleOf(ControlHandle c) {
  Str255 t;
  GetControlTitle(c, t);
  return std::string(reinterpret_cast<char*>(t + 1), t[0]);
}

class DialogControlsTest : public DialogsTest {
 protected:
  void TearDown() override {
    ClearQueuedMouseStates();
    DialogsTest::TearDown();
  }
  // Takes every waiting non-update event through DialogSelect: true with the last hit.
  static bool Take(int16_t* hit) {
    EventRecord e;
    DialogPtr which = nullptr;
    bool any = false;
    while (GetNextEvent(EventMask(everyEvent & ~updateMask), &e)) any |= DialogSelect(&e, &which, hit);
    return any;
  }
};

TEST_F(DialogControlsTest, ControlItemsOwnAControlOfTheirKindOnTheirRectangle) {
  DialogPtr d = GetNewDialog(1300, nullptr, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  struct Case {
    int16_t item;
    int16_t procID;
    const char* title;
  } cases[] = {{1, pushButProc, "OK"}, {2, pushButProc, "Cancel"}, {5, checkBoxProc, "Rapid"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ControlHandle ctl = GetDialogItemControl(d, c.item);
    ASSERT_TRUE(IsValidControlHandle(ctl));
    int16_t type;
    Handle h;
    Rect box;
    GetDialogItem(d, c.item, &type, &h, &box);
    EXPECT_EQ((**ctl).contrlOwner, d);
    EXPECT_EQ((**ctl).procID, c.procID);
    EXPECT_TRUE(EqualRect(&(**ctl).contrlRect, &box));
    EXPECT_EQ((**ctl).contrlVis, 255);
    EXPECT_EQ(TitleOf(ctl), c.title);
    EXPECT_EQ(ItemText(d, c.item), c.title);  // the item's handle still holds the text
  }
  // Three controls in the window's list; no other item has one.
  int n = 0;
  for (ControlHandle c = GetControlList(d); c; c = (**c).nextControl) ++n;
  EXPECT_EQ(n, 3);
  for (int16_t item : {3, 4, 6, 7, 8, 9, 0, -1}) EXPECT_EQ(GetDialogItemControl(d, item), nullptr) << item;
  EXPECT_EQ(GetDialogItemControl(nullptr, 1), nullptr);
  // A title set through the item's text is the control's title too.
  int16_t type;
  Handle h;
  Rect box;
  GetDialogItem(d, 1, &type, &h, &box);
  setdialogitemtext(h, "Apply");
  EXPECT_EQ(TitleOf(GetDialogItemControl(d, 1)), "Apply");
  Str255 p = {4, 'D', 'o', 'n', 'e'};
  SetDialogItemText(h, p);
  EXPECT_EQ(TitleOf(GetDialogItemControl(d, 1)), "Done");
  EXPECT_EQ(ItemText(d, 1), "Done");
  // Disposed with the dialog.
  ControlHandle ok = GetDialogItemControl(d, 1);
  DisposeDialog(d);
  EXPECT_FALSE(IsValidControlHandle(ok));
}

TEST_F(DialogControlsTest, HiddenAndShownItemsTakeTheirControlAlong) {
  DialogPtr d = GetNewDialog(1300, nullptr, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  ControlHandle c = GetDialogItemControl(d, 1);
  ASSERT_NE(c, nullptr);
  HideDialogItem(d, 1);
  EXPECT_EQ((**c).contrlVis, 0);
  EXPECT_EQ((**c).contrlRect.left, 200 + kHiddenItemOffset);
  EXPECT_EQ((**c).contrlRect.right, 260 + kHiddenItemOffset);
  ShowDialogItem(d, 1);
  EXPECT_EQ((**c).contrlVis, 255);
  const Rect back{150, 200, 170, 260};
  EXPECT_TRUE(EqualRect(&(**c).contrlRect, &back));
  // An item rewritten with the disabled bit keeps its control; moved, the control follows; made
  // a user item, it loses it.
  int16_t type;
  Handle h;
  Rect box;
  GetDialogItem(d, 1, &type, &h, &box);
  SetDialogItem(d, 1, int16_t(type | itemDisable), h, &box);
  EXPECT_EQ(GetDialogItemControl(d, 1), c);
  const Rect moved{10, 220, 30, 290};
  SetDialogItem(d, 1, type, h, &moved);
  EXPECT_EQ(GetDialogItemControl(d, 1), c);
  EXPECT_TRUE(EqualRect(&(**c).contrlRect, &moved));
  SetDialogItem(d, 1, userItem, nullptr, &moved);
  EXPECT_EQ(GetDialogItemControl(d, 1), nullptr);
  EXPECT_FALSE(IsValidControlHandle(c));
  DisposeHandle(h);  // the replaced handle is the caller's
  // A control the program disposed itself is no longer the item's.
  ControlHandle cancel = GetDialogItemControl(d, 2);
  DisposeControl(cancel);
  EXPECT_EQ(GetDialogItemControl(d, 2), nullptr);
  DrawDialog(d);  // and the item still draws
}

TEST_F(DialogControlsTest, DrawDialogDrawsControlItemsThroughTheirControls) {
  DialogPtr d = GetNewDialog(1300, nullptr, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  HiliteControl(GetDialogItemControl(d, 5), 255);
  SetControlValue(GetDialogItemControl(d, 5), 1);
  DrawDialog(d);
  // The same controls made in a plain window of the dialog's size.
  Rect bounds = d->portRect;
  OffsetRect(&bounds, 500, 300);
  WindowPtr byHand = NewCWindow(nullptr, &bounds, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(byHand, nullptr);
  SetPort(byHand);
  EraseRect(&byHand->portRect);
  struct Case {
    Rect box;
    const char* title;
    int16_t procID;
  } cases[] = {{{150, 200, 170, 260}, "OK", pushButProc}, {{40, 10, 56, 150}, "Rapid", checkBoxProc}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Str255 t;
    t[0] = uint8_t(std::strlen(c.title));
    std::memcpy(t + 1, c.title, t[0]);
    ControlHandle ctl = NewControl(byHand, &c.box, t, true, 0, 0, 1, c.procID, 0);
    ASSERT_NE(ctl, nullptr);
    if (c.procID == checkBoxProc) {
      HiliteControl(ctl, 255);
      SetControlValue(ctl, 1);
    }
    Draw1Control(ctl);
    int ink = 0, wrong = 0;
    for (int16_t v = c.box.top; v < c.box.bottom; ++v)
      for (int16_t h = c.box.left; h < c.box.right; ++h) {
        SetPort(byHand);
        RGBColor want, got;
        GetCPixel(h, v, &want);
        SetPort(d);
        GetCPixel(h, v, &got);
        ink += GetPixel(h, v);
        wrong += std::memcmp(&want, &got, sizeof want) != 0;
      }
    EXPECT_GT(ink, 10);
    EXPECT_EQ(wrong, 0);
  }
  SetPort(d);
  DisposeWindow(byHand);
}

TEST_F(DialogControlsTest, AClickIsTrackedAndHitsOnlyWhenReleasedInside) {
  DialogPtr d = GetNewDialog(1300, nullptr, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  Drain();
  ControlHandle ok = GetDialogItemControl(d, 1);
  ASSERT_NE(ok, nullptr);
  const Point in = GlobalOf(d, 160, 230), in2 = GlobalOf(d, 165, 250), out = GlobalOf(d, 120, 230);
  struct Case {
    const char* what;
    std::vector<std::pair<Point, bool>> states;  // after the press at `in`
    bool hit;
  } cases[] = {
      {"released inside", {{in, true}, {in2, true}, {in2, false}}, true},
      {"dragged out and released outside", {{in, true}, {out, true}, {out, false}}, false},
      {"dragged out and back in", {{out, true}, {in2, true}, {in2, false}}, true},
      {"released at once inside", {{in, false}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& s : c.states) QueueMouseState(s.first, s.second);
    SetMouseState(in, true);
    Click(d, 160, 230);
    int16_t hit = 0;
    EXPECT_EQ(Take(&hit), c.hit);
    if (c.hit) {
      EXPECT_EQ(hit, 1);
    }
    EXPECT_EQ(QueuedMouseStatesLeft(), 0u);  // the tracking took every state
    EXPECT_EQ((**ok).contrlHilite, 0);        // and shows the button released
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
  }
  // A press posted by code (the mouse not held): released where it was pressed.
  Click(d, 160, 230);
  int16_t hit = 0;
  EXPECT_TRUE(Take(&hit));
  EXPECT_EQ(hit, 1);
  // An inactive control takes no click, and no Return as the default item.
  HiliteControl(ok, 255);
  QueueMouseState(in, true);
  QueueMouseState(in, false);
  Click(d, 160, 230);
  hit = 0;
  EXPECT_FALSE(Take(&hit));
  EXPECT_EQ(QueuedMouseStatesLeft(), 2u);  // not tracked at all
  ClearQueuedMouseStates();
  Key('\r');
  EXPECT_FALSE(Take(&hit));
  HiliteControl(ok, 0);
  Key('\r');
  EXPECT_TRUE(Take(&hit));
  EXPECT_EQ(hit, 1);
  // The 'DITL' disabled bit still refuses the click on the check box, control or not.
  QueueMouseState(GlobalOf(d, 45, 20), false);
  Click(d, 45, 20);
  EXPECT_FALSE(Take(&hit));
}

TEST_F(DialogControlsTest, ResourceControlItemsTakeTheirCntlAndTheItemsRectangle) {
  CntlRecord bar;
  bar.rect = {0, 0, 100, 16};
  bar.visible = true;
  bar.max = 40;
  bar.min = 2;
  bar.procID = scrollBarProc;
  bar.title = "Feed";
  file_.Add("CNTL", 700, EncodeCntl(bar));
  std::vector<uint8_t> shortCntl = EncodeCntl(bar);
  shortCntl.resize(12);
  file_.Add("CNTL", 702, shortCntl);
  DitlRecord items;
  items.items.push_back({0, {20, 250, 120, 266}, uint8_t(ctrlItem + resCtrl), DitlItem::IdData(700)});
  items.items.push_back({0, {20, 200, 120, 216}, uint8_t(ctrlItem + resCtrl), DitlItem::IdData(701)});  // none
  items.items.push_back({0, {20, 150, 120, 166}, uint8_t(ctrlItem + resCtrl), DitlItem::IdData(702)});  // short
  items.items.push_back({0, {130, 10, 150, 70}, uint8_t(ctrlItem + btnCtrl), "OK"});
  file_.Add("DITL", 1310, EncodeDitl(items));
  DlogRecord dlog;
  dlog.bounds = {100, 100, 280, 400};
  dlog.visible = true;
  dlog.itemsID = 1310;
  file_.Add("DLOG", 1310, EncodeDlog(dlog));
  testing::internal::CaptureStderr();
  DialogPtr d = GetNewDialog(1310, nullptr, kFirstWindowOfClass());
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_NE(d, nullptr);
  ControlHandle c = GetDialogItemControl(d, 1);
  ASSERT_TRUE(IsValidControlHandle(c));
  const Rect want{20, 250, 120, 266};
  EXPECT_TRUE(EqualRect(&(**c).contrlRect, &want));
  EXPECT_EQ((**c).procID, scrollBarProc);
  EXPECT_EQ(GetControlMinimum(c), 2);
  EXPECT_EQ(GetControlMaximum(c), 40);
  EXPECT_EQ(TitleOf(c), "Feed");
  EXPECT_EQ((**c).contrlVis, 255);
  EXPECT_EQ(GetDialogItemControl(d, 2), nullptr);
  EXPECT_EQ(GetDialogItemControl(d, 3), nullptr);
  EXPECT_NE(log.find("dialog item 2: 'CNTL' 701 is missing"), std::string::npos) << log;
  EXPECT_NE(log.find("dialog item 3: 'CNTL' 702 is missing or not a 320-byte record"), std::string::npos) << log;
  EXPECT_NE(GetDialogItemControl(d, 4), nullptr);
  // The items without a control draw and take clicks as plain items; the bar tracks its arrow.
  DrawDialog(d);
  Drain();
  Click(d, 30, 205);
  int16_t hit = 0;
  EXPECT_TRUE(Take(&hit));
  EXPECT_EQ(hit, 2);
  QueueMouseState(GlobalOf(d, 25, 258), true);
  QueueMouseState(GlobalOf(d, 115, 258), false);  // released on the other arrow
  Click(d, 25, 258);
  EXPECT_FALSE(Take(&hit));
  ClearQueuedMouseStates();
  QueueMouseState(GlobalOf(d, 116, 258), false);
  Click(d, 116, 258);
  EXPECT_TRUE(Take(&hit));
  EXPECT_EQ(hit, 1);
  DisposeDialog(d);
  EXPECT_FALSE(IsValidControlHandle(c));
}

TEST_F(DialogsTest, InsertedItemsAreAppendedAndTheirPicturesStayTheCallers) {
  DialogPtr d = GetNewDialog(1300, nullptr, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  const Rect user{5, 5, 25, 45};
  EXPECT_EQ(ZMKXInsertDialogItem(d, userItem, nullptr, &user), 9);
  const Rect frame{0, 0, 4, 4};
  const uint32_t red[16] = {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000,
                            0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000};
  PicHandle pic = NewPictureFromPixels(&frame, 32, red, 16, false);
  ASSERT_NE(pic, nullptr);
  const Rect box{130, 250, 150, 290};
  EXPECT_EQ(ZMKXInsertDialogItem(d, int16_t(picItem | itemDisable), reinterpret_cast<Handle>(pic), &box), 10);
  ASSERT_EQ(CountDITL(d), 10);
  int16_t kind = 0;
  Handle h = nullptr;
  Rect r{};
  GetDialogItem(d, 10, &kind, &h, &r);
  EXPECT_EQ(kind, int16_t(picItem | itemDisable));
  EXPECT_EQ(h, reinterpret_cast<Handle>(pic));
  EXPECT_EQ(r.left, 250);
  // The picture item draws the picture over its box.
  DrawDialog(d);
  SetPort(d);
  RGBColor c{};
  GetCPixel(260, 140, &c);
  EXPECT_EQ(c.red, 0xFFFF);
  EXPECT_EQ(c.green, 0);

  // A deleted item's followers move down; the edit text of item 4 is now item 3.
  ZMKXDeleteDialogItem(d, 3);
  ASSERT_EQ(CountDITL(d), 9);
  EXPECT_EQ(ItemText(d, 3), "12.5");
  ZMKXDeleteDialogItem(d, 0);
  ZMKXDeleteDialogItem(d, 10);
  EXPECT_EQ(CountDITL(d), 9);
  // All of them: the buttons' controls go, the inserted picture stays the caller's.
  ControlHandle ok = GetDialogItemControl(d, 1);
  ASSERT_NE(ok, nullptr);
  ZMKXDeleteDialogItem(d, -1);
  EXPECT_EQ(CountDITL(d), 0);
  EXPECT_FALSE(IsValidControlHandle(ok));
  EXPECT_EQ(CheckPicture(pic), noErr);
  EXPECT_EQ(ZMKXInsertDialogItem(d, int16_t(picItem | itemDisable), reinterpret_cast<Handle>(pic), &box), 1);
  DisposeDialog(d);
  EXPECT_EQ(CheckPicture(pic), noErr);
  KillPicture(pic);
  EXPECT_EQ(ZMKXInsertDialogItem(nullptr, userItem, nullptr, &user), 0);
}

int16_t EdgeOfAnyWindow(WindowPtr w, Point where) {
  const Rect& r = w->portRect;
  Point local = where;
  GrafPtr saved;
  GetPort(&saved);
  SetPort(w);
  GlobalToLocal(&local);
  SetPort(saved);
  return local.v >= r.bottom - 4 ? int16_t(inGrow) : int16_t(-1);
}

TEST_F(DialogsTest, TheFindWindowHookAnswersBeforeTheWindowsDefinition) {
  DialogPtr d = GetNewDialog(1300, nullptr, kFirstWindowOfClass());
  ASSERT_NE(d, nullptr);
  Point bottom{0, 20};
  Point inside{60, 20};
  SetPort(d);
  bottom.v = int16_t(d->portRect.bottom - 2);
  LocalToGlobal(&bottom);
  LocalToGlobal(&inside);
  WindowPtr found = nullptr;
  EXPECT_EQ(FindWindow(bottom, &found), inContent);
  ZMKXSetFindWindowPartHook(EdgeOfAnyWindow);
  EXPECT_EQ(FindWindow(bottom, &found), inGrow);
  EXPECT_EQ(found, d);
  EXPECT_EQ(FindWindow(inside, &found), inContent);
  ZMKXSetFindWindowPartHook(nullptr);
  EXPECT_EQ(FindWindow(bottom, &found), inContent);
  DisposeDialog(d);
}

}  // namespace
