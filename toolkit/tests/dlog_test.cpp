// Dialog objects made from small test 'DLOG'/'DITL' records: the slot a dialog fills and leaves,
// a dialog whose record is missing, the default item and its keys, modal runs with and without
// the journal's filter, help indexes, and the item handlers by window.
#include "toolkit/dlog/cdlog.h"

#include "platform/controls.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/tests/wind_dlog_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tktest::WindowObjectTest;

// The record id and the window number are separate arguments of the dialog object: 810 finds the
// 'DLOG' record and 12 picks the slot. Tests that need a second dialog change one or both.
constexpr int16_t kDlog = 810;
constexpr int16_t kNumber = 12;
const Rect kBounds{60, 80, 260, 380};

// ProbeDialog appends to these in call order, so a test can compare the whole sequence. SetUp
// empties them; a test with several stages also clears gHits between stages.
std::vector<int16_t> gHits;
std::vector<int16_t> gStored;
std::vector<int16_t> gLoaded;
int gDestroyed = 0;
// The clock moves only when SteppingTicks is read, so a difference between two values counts the
// reads made in between, not real time.
uint32_t gTicks = 0;
uint32_t gTickAtHit = 0;

// Returns the current value and then advances it, so code that polls the tick source until a time
// has passed gets there without any real waiting.
uint32_t SteppingTicks() { return gTicks++; }

// A dialog that records what reaches its virtual methods. doneItem and takenItem start at -1,
// which matches none of the item numbers used here, so by default a hit ends no modal run and no
// item is claimed.
class ProbeDialog : public CDlog {
 public:
  ProbeDialog(int16_t id = kDlog, int16_t n = kNumber) : CDlog(id, n, false) {}
  // Counting here shows a deletion that the test did not make itself, as when a second dialog
  // takes over the number.
  ~ProbeDialog() override { ++gDestroyed; }
  void ItemHit(int16_t item, EventRecord&) override {
    gHits.push_back(item);
    // Reads the variable rather than calling SteppingTicks, so noting the time of the hit does not
    // advance the clock.
    gTickAtHit = gTicks;
    if (item == doneItem) SetModalDone(true);
  }
  // The item is noted before the answer is given, so gStored also lists items the object turns
  // down. A result of 1 claims the item; 0 leaves it to the window's handler.
  int16_t StoreItem(int16_t item) override {
    gStored.push_back(item);
    return item == takenItem ? 1 : 0;
  }
  int16_t LoadItem(int16_t item) override {
    gLoaded.push_back(item);
    return item == takenItem ? 1 : 0;
  }
  uint8_t EditFlag() const { return hasEditField; }
  int16_t doneItem = -1;
  int16_t takenItem = -1;
};

// Items are numbered from 1 in the order pushed: 1 OK, 2 Cancel, 3 the label, 4 the edit field, 5
// the check box. Rectangles run top, left, bottom, right, so item 3 ends at 26 down and item 5 at
// 150 across. The sizing tests depend on these numbers. editKind changes item 4 alone.
DitlRecord Items(uint8_t editKind = editText) {
  DitlRecord d;
  d.items.push_back({0, {160, 200, 180, 260}, uint8_t(ctrlItem + btnCtrl), "OK"});
  d.items.push_back({0, {160, 100, 180, 160}, uint8_t(ctrlItem + btnCtrl), "Cancel"});
  d.items.push_back({0, {10, 10, 26, 100}, statText, "Depth:"});
  d.items.push_back({0, {10, 110, 26, 200}, editKind, "12.5"});
  d.items.push_back({0, {40, 10, 56, 150}, uint8_t(ctrlItem + chkCtrl), "Rapid"});
  return d;
}

class DlogTest : public WindowObjectTest {
 protected:
  void SetUp() override {
    WindowObjectTest::SetUp();
    AddDialog(kDlog, kBounds, Items());
    gHits.clear();
    gStored.clear();
    gLoaded.clear();
    gDestroyed = 0;
    gTicks = 0;
    gTickAtHit = 0;
  }
};

TEST_F(DlogTest, ADialogFillsItsSlotAndItsRecords) {
  auto* d = new ProbeDialog;
  ASSERT_TRUE(d->HasWindow());
  const WindowSlotRec* slot = WindowSlotOf(kNumber);
  EXPECT_EQ(slot->window, d->GetWindow());
  EXPECT_EQ(slot->ownerObject, static_cast<CWind*>(d));
  EXPECT_EQ(slot->kindTag, 0x444C4F47);
  EXPECT_EQ(DialogObjectOf(kNumber), d);
  EXPECT_TRUE(d->IsDialogObject());
  EXPECT_TRUE(GetLiveWindowFlag(kNumber));
  EXPECT_TRUE(IsDlogSlotOpen(kNumber));
  EXPECT_TRUE(DlogSlotHasObject(kNumber));
  EXPECT_EQ(d->GetDefaultItem(), -1);
  EXPECT_FALSE(d->HasDefaultItem());
  EXPECT_FALSE(d->IsModalDone());
  // Item 4 is a plain, enabled edit field in this record. The same record with itemDisable added
  // gives 0 in a later test.
  EXPECT_EQ(d->EditFlag(), 1);
  ASSERT_NE(d->Defaults(), nullptr);
  EXPECT_TRUE(EqualRect(&kBounds, &(const Rect&)d->GetBoundsRect()));
  // 5 items: 6 records, every one Generic and disabled until set up.
  EXPECT_EQ(TKGetLastItem(kNumber), 5);
  EXPECT_EQ(TKGetItemKind(kNumber, 3), kTKGeneric);
  EXPECT_FALSE(TKIsItemEnabled(kNumber, 3));
  EventRecord none{};
  EXPECT_FALSE(d->Click(none));
  EXPECT_EQ(d->ItemSyncQuery(), 1);
  EXPECT_EQ(d->GetItemPictID(1, 1), -1);
}

TEST_F(DlogTest, DestroyingEmptiesTheSlotAndClearsTheLiveFlag) {
  // Static so that the hook's lambda can reach it without a capture. It outlives the test body,
  // hence the clear before use.
  static std::vector<int16_t> uncollapsed;
  uncollapsed.clear();
  ToolkitHooks h;
  h.uncollapseWindow = [](int16_t n) { uncollapsed.push_back(n); };
  SetToolkitHooks(h);
  auto* d = new ProbeDialog;
  // Taken before the delete, since the object cannot be asked afterwards. From then on the pointer
  // is only checked for validity and never read through.
  WindowPtr w = d->GetWindow();
  delete d;
  EXPECT_EQ(gDestroyed, 1);
  EXPECT_FALSE(IsValidWindowPtr(w));
  const WindowSlotRec* slot = WindowSlotOf(kNumber);
  EXPECT_EQ(slot->window, nullptr);
  EXPECT_EQ(slot->ownerObject, nullptr);
  EXPECT_EQ(slot->resourceId, -1);
  EXPECT_EQ(slot->kindTag, 0);
  EXPECT_FALSE(GetLiveWindowFlag(kNumber));
  EXPECT_EQ(uncollapsed, std::vector<int16_t>{kNumber});
  EXPECT_EQ(TKGetLastItem(kNumber), 0);
}

TEST_F(DlogTest, ADialogWithoutItsRecordHasNoWindowAndAnswersAsAnEmptySlot) {
  // The fixture adds no record 4321, so construction leaves an object without a window. The calls
  // below must still return, and the object must still be deleted normally.
  auto* d = new ProbeDialog(4321, 40);
  EXPECT_FALSE(d->HasWindow());
  const WindowSlotRec* slot = WindowSlotOf(40);
  EXPECT_EQ(slot->window, nullptr);
  EXPECT_EQ(slot->ownerObject, nullptr);
  EXPECT_EQ(slot->resFile, -1);
  EXPECT_EQ(slot->resourceId, -1);
  EXPECT_FALSE(GetLiveWindowFlag(40));
  EXPECT_FALSE(IsDlogSlotOpen(40));
  EXPECT_EQ(TKGetItemKind(40, 1), 0);
  EXPECT_FALSE(TKIsItemEnabled(40, 1));
  // With a default item set, the refusal on the next line comes from the absent window and items,
  // not from a missing default.
  d->SetDefaultItem(1);
  EXPECT_FALSE(d->PressDefaultItem());
  // With no window there is nothing to wait for: the run must return false at once instead of
  // looping for a hit that cannot come.
  EXPECT_FALSE(d->RunModal(1, 2));
  d->Open();
  d->Hide();
  d->Select();
  EXPECT_TRUE(gHits.empty());
  delete d;
  EXPECT_EQ(gDestroyed, 1);
  EXPECT_EQ(WindowSlotOf(40)->window, nullptr);
}

TEST_F(DlogTest, ADialogWhoseWindowWasClosedUnderItLeavesTheSlotAlone) {
  auto* d = new ProbeDialog;
  // The order matters: the window goes first, then the slot's link to the object is cut, and then
  // a stranger takes the number. The destructor must notice that the slot is no longer its own, or
  // it would wipe the other window's entry.
  TKCloseDialog(kNumber);
  WindowSlotOf(kNumber)->ownerObject = nullptr;
  // Another window takes the number before the object goes.
  const Rect r{10, 10, 50, 50};
  WindowPtr other = NewCWindow(nullptr, &r, nullptr, true, documentProc, kFirstWindowOfClass(), false, 0);
  WindowSlotOf(kNumber)->window = other;
  delete d;
  EXPECT_EQ(WindowSlotOf(kNumber)->window, other);
  EXPECT_TRUE(IsValidWindowPtr(other));
  EXPECT_TRUE(GetLiveWindowFlag(kNumber));  // the slot is not this object's any more
}

TEST_F(DlogTest, OpeningAtANumberInUseClosesTheWindowThere) {
  auto* first = new ProbeDialog;
  WindowPtr w = first->GetWindow();
  // Constructing at an occupied number deletes the earlier object, so first dangles from here on.
  // That is why its window pointer was saved above and why the count is 1 without a delete in the
  // test.
  auto* second = new ProbeDialog;
  EXPECT_EQ(gDestroyed, 1);
  EXPECT_FALSE(IsValidWindowPtr(w));
  EXPECT_EQ(DialogObjectOf(kNumber), second);
  EXPECT_TRUE(IsDlogSlotOpen(kNumber));
}

TEST_F(DlogTest, DefaultKeys) {
  auto* d = new ProbeDialog;
  struct Case {
    char c;
    bool withoutDefault, withDefault;
  };
  // Each row gives a character, then the answer with no default item, then the answer with one.
  // Only 3 depends on it: false before SetDefaultItem, true after.
  const Case cases[] = {{3, false, true}, {13, true, true}, {32, true, true}, {'a', false, false}, {9, false, false}};
  for (const Case& c : cases) EXPECT_EQ(d->IsDefaultKey(c.c), c.withoutDefault) << int(c.c);
  d->SetDefaultItem(1);
  EXPECT_TRUE(d->HasDefaultItem());
  for (const Case& c : cases) EXPECT_EQ(d->IsDefaultKey(c.c), c.withDefault) << int(c.c);
  // The new keys replace the earlier set rather than adding to it, so 13, accepted a moment ago,
  // is now refused.
  d->SetDefaultKeys(3, 'x', 'y');
  EXPECT_TRUE(d->IsDefaultKey('x'));
  EXPECT_FALSE(d->IsDefaultKey(13));
}

TEST_F(DlogTest, TheDefaultItemIsPressedOnlyWhenSetAndEnabled) {
  auto* d = new ProbeDialog;
  EXPECT_FALSE(d->PressDefaultItem());  // none set
  d->SetDefaultItem(1);
  EXPECT_FALSE(d->PressDefaultItem());  // item 1 still disabled
  EXPECT_TRUE(gHits.empty());
  // Item records start disabled, so the test sets the flag directly. Nothing else changes between
  // the refused press and the accepted one.
  TKItemRec(kNumber, 1)->enabled = 1;
  EXPECT_TRUE(d->PressDefaultItem());
  EXPECT_EQ(gHits, std::vector<int16_t>{1});
}

TEST_F(DlogTest, ATextPictureButtonFlashesFiveTicksBeforeTheHit) {
  SetTickSource(SteppingTicks);
  auto* d = new ProbeDialog;
  DlogItemRec* r = TKItemRec(kNumber, 2);
  // Records start as Generic, so the kind is set by hand to reach the flashing path. The on field
  // starts at 0, so the last check can tell that the flash was undone.
  r->kind = kTKTextPictButton;
  r->enabled = 1;
  r->data.textPictButton.on = 0;
  d->SetDefaultItem(2);
  // Taken after construction, so ticks read while the dialog was being made do not count. If start
  // is 2, the hit may come at 7 or later; a hit sent before the flash would give a smaller
  // difference.
  const uint32_t start = gTicks;
  EXPECT_TRUE(d->PressDefaultItem());
  EXPECT_EQ(gHits, std::vector<int16_t>{2});
  EXPECT_GE(gTickAtHit - start, 5u);
  EXPECT_EQ(TKItemRec(kNumber, 2)->data.textPictButton.on, 0);  // drawn normal again
}

TEST_F(DlogTest, ModalRunsEndOnTheirItemsOrWhenDone) {
  auto* d = new ProbeDialog;
  // Item 3 is neither of the two items named in the run, so it is reported and the loop goes on.
  // Item 1, the first argument, is reported too and ends the run with true; item 2, the second,
  // ends it with false.
  PostDialogItemHit(3);
  PostDialogItemHit(1);
  EXPECT_TRUE(d->RunModal(1, 2));
  EXPECT_EQ(gHits, (std::vector<int16_t>{3, 1}));
  gHits.clear();
  PostDialogItemHit(5);
  PostDialogItemHit(2);
  EXPECT_FALSE(d->RunModal(1, 2));
  EXPECT_EQ(gHits, (std::vector<int16_t>{5, 2}));
  gHits.clear();
  // ItemHit now sets the done flag on item 4, which ends the run although 4 is not one of its
  // items. The result is false because item 1 did not end it.
  d->doneItem = 4;
  PostDialogItemHit(4);
  PostDialogItemHit(1);  // never reached
  EXPECT_FALSE(d->RunModal(1, 2));
  EXPECT_EQ(gHits, std::vector<int16_t>{4});
  // Escape answers the cancel item the run names.
  gHits.clear();
  d->Select();
  // Both queues are emptied before the key is posted, since a leftover hit on item 1 could end the
  // run with true before Escape is seen. The done flag from the previous run must not end this one
  // either, or gHits would stay empty.
  FlushEvents(everyEvent, 0);
  ZMKXFlushWinEvents(everyEvent);
  EventRecord escape{};
  escape.what = keyDown;
  escape.message = 0x1B;
  PostEventRecord(escape);
  EXPECT_FALSE(d->RunModal(1, 2));
  EXPECT_EQ(gHits, std::vector<int16_t>{2});
}

std::vector<int16_t> gFiltered;
bool gScriptRuns = false;

// The same dialog is run twice and only gScriptRuns changes, so the choice to filter cannot be
// fixed at construction. Journal recording stays false throughout; the script answer alone
// switches the filter on.
TEST_F(DlogTest, AModalRunFiltersItsEventsOnlyWhileAScriptOrJournalRuns) {
  gFiltered.clear();
  gScriptRuns = false;
  ToolkitHooks h;
  h.isScript = [] { return gScriptRuns; };
  h.isJournalRecording = [] { return false; };
  h.journalScriptEventFilter = [](DialogPtr, EventRecord* e, int16_t*) {
    // Notes the event and returns false, so the filter does not claim it and the posted item hit
    // can still end the run.
    gFiltered.push_back(e->what);
    return false;
  };
  SetToolkitHooks(h);
  auto* d = new ProbeDialog;
  SelectWindow(d->GetWindow());
  FlushEvents(everyEvent, 0);
  ZMKXFlushWinEvents(everyEvent);
  EventRecord key{};
  key.what = keyDown;
  key.message = 'q';
  // The key is posted ahead of the item hit, because the hit ends the run and a key behind it
  // might never be taken.
  PostEventRecord(key);
  PostDialogItemHit(1);
  EXPECT_TRUE(d->RunModal(1, 2));
  EXPECT_TRUE(gFiltered.empty());

  gScriptRuns = true;
  PostEventRecord(key);
  PostDialogItemHit(2);
  EXPECT_FALSE(d->RunModal(1, 2));
  // Every event of the loop passes the filter (the key first; then what the loop takes).
  ASSERT_FALSE(gFiltered.empty());
  EXPECT_EQ(gFiltered[0], keyDown);
}

TEST_F(DlogTest, HelpIndexesOfTheWindowNumber) {
  auto* d = new ProbeDialog;
  // Below item 100 the index is 100 times the window number plus the item: 12 * 100 + 5 = 1205.
  // From 100 on the sign turns: 100 - 1200 - 100 = -1200. The last two checks sit on either side
  // of that switch, and the second argument does not alter these results.
  EXPECT_EQ(d->GetHelpIndex(5, 0), 1205);
  EXPECT_EQ(d->GetHelpIndex(105, 77), -1205);  // 100 - 1200 - 105
  EXPECT_EQ(d->GetHelpIndex(0, 3), 1200);
  EXPECT_EQ(d->GetHelpIndex(99, 0), 1299);
  EXPECT_EQ(d->GetHelpIndex(100, 0), -1200);
}

TEST_F(DlogTest, HideSelectAndAlign) {
  static std::vector<int> aligned;
  aligned.clear();
  ToolkitHooks h;
  h.alignWindowTo = [](int16_t anchor, int16_t w, int16_t mode) { aligned = {anchor, w, mode}; };
  SetToolkitHooks(h);
  AddDialog(811, Rect{300, 300, 400, 500}, Items());
  auto* a = new ProbeDialog;
  auto* b = new ProbeDialog(811, 13);
  a->Select();
  EXPECT_EQ(FrontWindow(), a->GetWindow());
  a->Hide();
  EXPECT_FALSE(a->GetWindow()->visible);
  b->AlignTo(*a);
  // The dialog passed to AlignTo is the anchor and the one called is the window to move: anchor
  // 12, window 13, mode 0.
  EXPECT_EQ(aligned, (std::vector<int>{kNumber, 13, 0}));
}

TEST_F(DlogTest, SizingToAnItemKeepsTheOtherDimension) {
  auto* d = new ProbeDialog;
  WindowPtr w = d->GetWindow();
  const int16_t width = int16_t(w->portRect.right - w->portRect.left);
  d->SizeToItemHeight(3, 10);  // item 3 ends at 26
  EXPECT_EQ(w->portRect.bottom - w->portRect.top, 36);
  EXPECT_EQ(w->portRect.right - w->portRect.left, width);
  d->SizeToItemWidth(5, 4);  // item 5 ends at 150
  EXPECT_EQ(w->portRect.right - w->portRect.left, 154);
  // The height of 36 set by the earlier call has to survive the width change.
  EXPECT_EQ(w->portRect.bottom - w->portRect.top, 36);
  d->SizeToItemWidth(99, 4);  // no such item: nothing
  EXPECT_EQ(w->portRect.right - w->portRect.left, 154);
}

TEST_F(DlogTest, EnabledEditTextNeedsAnEnabledWritableEditItem) {
  auto* d = new ProbeDialog;
  EXPECT_TRUE(HasEnabledEditText(kNumber));
  // Item 4 is the sole edit field, so making it read-only leaves none that can be written,
  // although the item itself is still enabled.
  ZMKXSetDialogItemReadOnlyFlag(d->GetWindow(), 4, true);
  EXPECT_FALSE(HasEnabledEditText(kNumber));
  delete d;
  // A second record under its own id, with item 4 disabled in the record itself. Here both the
  // query by window number and the dialog's own flag must say there is no usable edit field.
  AddDialog(812, kBounds, Items(uint8_t(editText + itemDisable)));
  auto* disabled = new ProbeDialog(812, kNumber);
  EXPECT_FALSE(HasEnabledEditText(kNumber));
  EXPECT_EQ(disabled->EditFlag(), 0);
  EXPECT_FALSE(HasEnabledEditText(200));  // no window
}

TEST_F(DlogTest, TheSlotMustHoldBothAWindowAndAnObject) {
  const Rect r{10, 10, 50, 50};
  // The window is put straight into the slot, with no object behind it, so neither query may call
  // this an open dialog. The numbers outside the table that follow must answer false as well.
  WindowSlotOf(50)->window = NewCWindow(nullptr, &r, nullptr, true, documentProc, kFirstWindowOfClass(), false, 0);
  EXPECT_FALSE(IsDlogSlotOpen(50));
  EXPECT_FALSE(DlogSlotHasObject(50));
  EXPECT_FALSE(IsDlogSlotOpen(kNoWindow));
  EXPECT_FALSE(IsDlogSlotOpen(-3));
}

// ---- item handlers by window -----------------------------------------------------------

std::vector<std::pair<int16_t, int16_t>> gHandled;

TEST_F(DlogTest, ItemsGoToTheObjectFirstThenToTheWindowsHandler) {
  gHandled.clear();
  WindowItemHandler h;
  // Stores are noted with the item's own number and loads with it negated, so one list shows both
  // the order and the direction of the calls.
  h.storeItem = [](int16_t w, int16_t item) { gHandled.emplace_back(w, item); };
  h.loadItem = [](int16_t w, int16_t item) { gHandled.emplace_back(w, int16_t(-item)); };
  // Handlers are kept by window number and may be registered before any window exists there, as
  // with both numbers here.
  RegisterWindowItemHandler(kNumber, h);
  RegisterWindowItemHandler(60, h);
  EXPECT_TRUE(HasWindowItemHandler(kNumber));
  auto* d = new ProbeDialog;
  d->takenItem = 3;
  StoreItemByWindow(kNumber, 3);  // the object takes it
  LoadItemByWindow(kNumber, 3);
  EXPECT_TRUE(gHandled.empty());
  StoreItemByWindow(kNumber, 4);  // the object does not: the handler does
  LoadItemByWindow(kNumber, 4);
  // Item 4 is in both lists even though the handler dealt with it: the object is asked first each
  // time, and its 0 passes the item on.
  EXPECT_EQ(gStored, (std::vector<int16_t>{3, 4}));
  EXPECT_EQ(gLoaded, (std::vector<int16_t>{3, 4}));
  StoreItemByWindow(60, 7);  // no window yet: nothing is told
  const Rect r{10, 10, 50, 50};
  WindowSlotOf(60)->window = NewCWindow(nullptr, &r, nullptr, true, documentProc, kFirstWindowOfClass(), false, 0);
  StoreItemByWindow(60, 7);  // a window without an object
  StoreItemByWindow(61, 7);  // neither object nor handler
  // The first call for window 60 is missing because its slot was still empty; only the call made
  // after the window was put there arrives.
  const std::vector<std::pair<int16_t, int16_t>> want = {{kNumber, 4}, {kNumber, -4}, {60, 7}};
  EXPECT_EQ(gHandled, want);
  UnregisterWindowItemHandler(60);
  EXPECT_FALSE(HasWindowItemHandler(60));
  StoreItemByWindow(60, 8);
  EXPECT_EQ(gHandled.size(), want.size());
  RegisterWindowItemHandler(kNoWindow, h);  // outside the table: refused
  EXPECT_FALSE(HasWindowItemHandler(kNoWindow));
  StoreItemByWindow(kNoWindow, 1);
  EXPECT_EQ(gHandled.size(), want.size());
}

}  // namespace
