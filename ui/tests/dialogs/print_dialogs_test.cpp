// The page setup and print dialogs made from the program's file, each run modally over the
// event queue: the idle hook plays the test's steps one by one while the dialog waits (clicks on
// the radios and buttons, Return and Escape, typed fields), as a person would; what OK and
// Cancel leave in the print record; the refusals; the print manager's way to them; and each
// dialog as it is drawn, against a golden.
#include "ui/dialogs/print_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/tests/support/image_compare.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace {

std::vector<std::function<void(int16_t)>> gSteps;
size_t gStep = 0;
int gIdleCalls = 0;
std::vector<int16_t> gDlogIds;  // the dialog open at each idle call

void PlayStep(int16_t window) {
  ++gIdleCalls;
  const WindowSlotRec* slot = WindowSlotOf(window);
  gDlogIds.push_back(slot && slot->window ? slot->resourceId : int16_t(-1));
  if (gStep < gSteps.size()) gSteps[gStep++](window);
}

Point GlobalOf(int16_t window, Point local) {
  GrafPtr was = nullptr;
  GetPort(&was);
  SetPort(GetWindowOfNumber(window));
  LocalToGlobal(&local);
  SetPort(was);
  return local;
}

void ClickItem(int16_t window, int16_t item) {
  const Rect r = TKGetItemRecRect(window, item);
  const Point global = GlobalOf(window, Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)});
  // The mouse is where the click is: states a click into a field did not take are gone.
  ClearQueuedMouseStates();
  EventRecord e{};
  e.what = mouseDown;
  e.where = global;
  e.when = TickCount();
  PostEventRecord(e);
  // A control's tracking follows the mouse until it is up: held and released where it was.
  QueueMouseState(global, true);
  QueueMouseState(global, false);
}

void Key(uint8_t c) { PostEvent(keyDown, intptr_t(c)); }
constexpr uint8_t kReturn = 0x0D, kEscape = 0x1B;

std::string Text(int16_t window, int16_t item) {
  char buf[256] = {};
  TKGetItemText(window, item, buf);
  return buf;
}

// The record's fields a dialog may change.
struct Fields {
  int16_t paper, orientation, first, last, copies, hNum, vNum, hDen, vDen;
  bool operator==(const Fields&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Fields& f) {
  return o << "paper " << f.paper << " orientation " << f.orientation << " pages " << f.first << "-" << f.last
           << " copies " << f.copies << " scale " << f.hNum << "/" << f.hDen << ", " << f.vNum << "/" << f.vDen;
}

class PrintDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    Rect device{0, 0, 768, 1024};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    FlushEvents(everyEvent, 0);
    ClearQueuedMouseStates();
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0);
    saved_ = refnums;
    refnums.appRefNum = program_;
    rec_ = NewHandleClear(kPrintRecordSize);
    PrintDefault(rec_);
    gSteps.clear();
    gStep = 0;
    gIdleCalls = 0;
    gDlogIds.clear();
    SetPrintDialogIdleHook(PlayStep);
    ClearPrintQueue();
  }
  void TearDown() override {
    SetPrintDialogIdleHook(nullptr);
    SetPrintDialogHooks(PrintDialogHooks{});
    ClearPrintQueue();
    FlushEvents(everyEvent, 0);
    ClearQueuedMouseStates();
    DisposeHandle(rec_);
    refnums = saved_;
    if (program_ > 0) CloseResFile(program_);
    InitWindows();
  }
  Fields Now() const {
    PrintRecord r;
    EXPECT_TRUE(ReadPrintRecord(rec_, &r));
    return {r.paperKind, r.orientation, r.firstPage, r.lastPage, r.copies,
            r.scaleHNum, r.scaleVNum, r.scaleHDen, r.scaleVDen};
  }
  void SetFields(const Fields& f) {
    PrintRecord r;
    ASSERT_TRUE(ReadPrintRecord(rec_, &r));
    r.paperKind = f.paper;
    r.orientation = f.orientation;
    r.firstPage = f.first;
    r.lastPage = f.last;
    r.copies = f.copies;
    r.scaleHNum = f.hNum;
    r.scaleVNum = f.vNum;
    r.scaleHDen = f.hDen;
    r.scaleVDen = f.vDen;
    ASSERT_TRUE(WritePrintRecord(rec_, r));
  }
  THPrint rec_ = nullptr;
  RefNums saved_;
  int16_t program_ = -1;
};

constexpr Fields kDefault{kPaperA4, kPortrait, 1, 9999, 1, 1, 1, 1, 1};

using Step = std::function<void(int16_t)>;
Step Click(int16_t item) {
  return [item](int16_t w) { ClickItem(w, item); };
}
Step Press(uint8_t key) {
  return [key](int16_t) { Key(key); };
}
Step Type(int16_t item, const char* text) {
  return [item, text](int16_t w) {
    TKSetItemText(w, item, text);
    ClickItem(w, item);
  };
}

TEST_F(PrintDialogsTest, ThePrintDialogTakesItsItemsOnPrintAndLeavesTheRecordOnCancel) {
  const struct Case {
    const char* name;
    Fields before;
    std::vector<Step> steps;
    bool confirmed;
    Fields after;
  } cases[] = {
      {"Return with all pages", kDefault, {Press(kReturn)}, true, kDefault},
      {"Escape", kDefault, {Type(kPJCopies, "4"), Press(kEscape)}, false, kDefault},
      {"Cancel button", kDefault, {Click(kPJRange), Type(kPJFirst, "2"), Click(kPJCancel)}, false, kDefault},
      {"a range and copies",
       kDefault,
       {Click(kPJRange), Type(kPJFirst, "3"), Type(kPJLast, "4"), Type(kPJCopies, "2"), Click(kPJPrint)},
       true,
       {kPaperA4, kPortrait, 3, 4, 2, 1, 1, 1, 1}},
      // A click into a page field asks for a range; the record's range is shown when it opens.
      {"a typed first page", {kPaperA4, kPortrait, 2, 5, 1, 1, 1, 1, 1}, {Type(kPJFirst, "4"), Press(kReturn)}, true,
       {kPaperA4, kPortrait, 4, 5, 1, 1, 1, 1, 1}},
      {"all pages again", {kPaperA4, kPortrait, 2, 5, 3, 1, 1, 1, 1}, {Click(kPJAll), Click(kPJPrint)}, true,
       {kPaperA4, kPortrait, 1, 9999, 3, 1, 1, 1, 1}},
      // Typed keys: the click puts the caret at the field's end, backspace takes the 1 away.
      {"typed copies", kDefault, {Click(kPJCopies), Press(0x08), Press('1'), Press('2'), Press(kReturn)}, true,
       {kPaperA4, kPortrait, 1, 9999, 12, 1, 1, 1, 1}},
      // The page fields of "All" are not read.
      {"all with a bad range", kDefault, {Type(kPJFirst, "x"), Click(kPJAll), Press(kReturn)}, true, kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFields(c.before);
    gSteps = c.steps;
    gStep = 0;
    EXPECT_EQ(RunPrintJobDialog(rec_), c.confirmed);
    EXPECT_EQ(gStep, c.steps.size()) << "every step played";
    EXPECT_EQ(Now(), c.after);
    EXPECT_EQ(GetWindowOfNumber(kPrintDialogWindow), nullptr);
  }
}

TEST_F(PrintDialogsTest, ThePrintDialogShowsTheRecordAndRefusesValuesOutsideTheirRanges) {
  SetFields({kPaperA4, kPortrait, 2, 7, 3, 1, 1, 1, 1});
  std::vector<std::string> shown;
  const struct {
    int16_t item;
    const char* typed;
    const char* message;
  } refusals[] = {
      {kPJFirst, "0", "Pages are whole numbers from 1 to 9999."},
      {kPJLast, "10000", "Pages are whole numbers from 1 to 9999."},
      {kPJFirst, "2.5", "Pages are whole numbers from 1 to 9999."},
      {kPJLast, "1", "The last page comes before the first."},
      {kPJCopies, "0", "Copies are a whole number from 1 to 999."},
      {kPJCopies, "1000", "Copies are a whole number from 1 to 999."},
      {kPJCopies, "two", "Copies are a whole number from 1 to 999."},
  };
  gSteps.push_back([&](int16_t w) {
    for (int16_t item : {kPJFirst, kPJLast, kPJCopies}) shown.push_back(Text(w, item));
    shown.push_back(std::to_string(TKGetItemValue(w, kPJRange)));
    Key(kReturn);  // the first Return leaves the values as they are
  });
  // Each step looks at the refusal of the one before and types the next.
  const size_t count = std::size(refusals);
  for (size_t i = 0; i <= count; ++i) {
    gSteps.push_back([&refusals, i, count](int16_t w) {
      if (i > 0) {
        const auto& was = refusals[i - 1];
        EXPECT_EQ(Text(w, kPJMessage), was.message) << was.typed;
        EXPECT_EQ(GetCurEditItem(w), was.item) << was.typed << ": the refused field is selected";
      }
      if (i == count) {
        Key(kEscape);
        return;
      }
      const auto& r = refusals[i];
      TKSetItemText(w, kPJFirst, "2");
      TKSetItemText(w, kPJLast, "7");
      TKSetItemText(w, kPJCopies, "3");
      TKSetItemText(w, r.item, r.typed);
      Key(kReturn);
    });
  }
  // The first Return confirms: run once more for the refusals.
  EXPECT_TRUE(RunPrintJobDialog(rec_));
  EXPECT_EQ(shown, (std::vector<std::string>{"2", "7", "3", "1"}));
  EXPECT_FALSE(RunPrintJobDialog(rec_));
  EXPECT_EQ(gStep, gSteps.size());
  EXPECT_EQ(Now(), (Fields{kPaperA4, kPortrait, 2, 7, 3, 1, 1, 1, 1}));
}

TEST_F(PrintDialogsTest, ThePageSetupDialogTakesPaperOrientationAndScale) {
  const struct Case {
    const char* name;
    Fields before;
    std::vector<Step> steps;
    bool confirmed;
    Fields after;
  } cases[] = {
      {"Return", kDefault, {Press(kReturn)}, true, kDefault},
      {"Letter landscape", kDefault, {Click(kPSLetter), Click(kPSLandscape), Click(kPSOK)}, true,
       {kPaperLetter, kLandscape, 1, 9999, 1, 1, 1, 1, 1}},
      {"back to A4 portrait", {kPaperLetter, kLandscape, 1, 9999, 1, 1, 1, 1, 1},
       {Click(kPSA4), Click(kPSPortrait), Press(kReturn)}, true, kDefault},
      {"a scale", kDefault, {Type(kPSScale, "150"), Press(kReturn)}, true,
       {kPaperA4, kPortrait, 1, 9999, 1, 150, 150, 100, 100}},
      // An unchanged scale leaves factors that are not percents alone.
      {"an unchanged scale", {kPaperA4, kPortrait, 1, 9999, 1, 3, 5, 2, 4}, {Click(kPSLetter), Press(kReturn)}, true,
       {kPaperLetter, kPortrait, 1, 9999, 1, 3, 5, 2, 4}},
      {"Cancel", kDefault, {Click(kPSLetter), Type(kPSScale, "50"), Click(kPSCancel)}, false, kDefault},
      {"Escape after a refusal", kDefault, {Type(kPSScale, "401"), Press(kReturn), Press(kEscape)}, false, kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFields(c.before);
    gSteps = c.steps;
    gStep = 0;
    EXPECT_EQ(RunPageSetupDialog(rec_), c.confirmed);
    EXPECT_EQ(gStep, c.steps.size());
    EXPECT_EQ(Now(), c.after);
  }
  // Letter landscape: the page rectangle follows, 11 x 8.5 inches at 150 pixels an inch.
  SetFields(kDefault);
  gSteps = {Click(kPSLetter), Click(kPSLandscape), Press(kReturn)};
  gStep = 0;
  ASSERT_TRUE(RunPageSetupDialog(rec_));
  EXPECT_EQ(OSKprGetPageWidth(rec_), 1650 - 2 * kPrintMargin);
  EXPECT_EQ(OSKprGetPageHieght(rec_), 1275 - 2 * kPrintMargin);
  // The refusal's message, and the scale shown from the record's factors.
  SetFields({kPaperA4, kPortrait, 1, 9999, 1, 3, 3, 2, 2});
  std::string message, scale;
  gSteps = {[&](int16_t w) {
              scale = Text(w, kPSScale);
              TKSetItemText(w, kPSScale, "24");
              Key(kReturn);
            },
            [&](int16_t w) {
              message = Text(w, kPSMessage);
              Key(kEscape);
            }};
  gStep = 0;
  EXPECT_FALSE(RunPageSetupDialog(rec_));
  EXPECT_EQ(scale, "150");
  EXPECT_EQ(message, "The scale is a whole number from 25 to 400.");
}

bool gCanShow = true;

// The print manager shows the dialogs only when the queue is empty and the program can show one.
TEST_F(PrintDialogsTest, ThePrintManagerShowsThemWhenNothingIsQueuedAndADialogCanShow) {
  SetPrintDialogHooks(DrawnPrintDialogHooks([] { return gCanShow; }));
  gCanShow = true;
  PrOpen();
  gSteps = {Click(kPJRange), Type(kPJFirst, "2"), Type(kPJLast, "3"), Click(kPJPrint)};
  EXPECT_TRUE(PrJobDialog(rec_));
  EXPECT_EQ(Now().first, 2);
  EXPECT_EQ(Now().last, 3);
  ASSERT_FALSE(gDlogIds.empty());
  EXPECT_EQ(gDlogIds.front(), kPrintJobDlog);
  gSteps = {Click(kPSLetter), Click(kPSCancel)};
  gStep = 0;
  gDlogIds.clear();
  EXPECT_FALSE(PrStlDialog(rec_));
  ASSERT_FALSE(gDlogIds.empty());
  EXPECT_EQ(gDlogIds.front(), kPageSetupDlog);
  EXPECT_EQ(Now().paper, kPaperA4);

  // A queued answer comes first: no dialog.
  gIdleCalls = 0;
  QueuePrintJobAnswer(5, 6, 2);
  EXPECT_TRUE(PrJobDialog(rec_));
  EXPECT_EQ(gIdleCalls, 0);
  EXPECT_EQ(Now().first, 5);
  // No dialog can show (a script runs): the record's values are confirmed.
  gCanShow = false;
  EXPECT_TRUE(PrJobDialog(rec_));
  EXPECT_TRUE(PrStlDialog(rec_));
  EXPECT_EQ(gIdleCalls, 0);
  EXPECT_EQ(Now().first, 5);
  PrClose();
}

DecodedPNG Drawn(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  EXPECT_NE(w, nullptr);
  if (!w) return {};
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  DrawDialog(w);
  SetPort(saved);
  return kvimage::FromPort(reinterpret_cast<GrafPtr>(w));
}

TEST_F(PrintDialogsTest, BothDialogsAsTheyAreDrawn) {
  SetFields({kPaperLetter, kLandscape, 2, 5, 3, 1, 1, 1, 1});
  std::string diff = "not drawn";
  gSteps = {[&](int16_t w) {
    diff = kvimage::CompareWithGolden(Drawn(w), "print_setup_dialog.png", {});
    Key(kEscape);
  }};
  EXPECT_FALSE(RunPageSetupDialog(rec_));
  EXPECT_EQ(diff, "");
  diff = "not drawn";
  gSteps = {[&](int16_t w) {
    diff = kvimage::CompareWithGolden(Drawn(w), "print_job_dialog.png", {});
    Key(kEscape);
  }};
  gStep = 0;
  EXPECT_FALSE(RunPrintJobDialog(rec_));
  EXPECT_EQ(diff, "");
}

TEST_F(PrintDialogsTest, ASecondDialogOrABadRecordIsCancelledWithoutAWindow) {
  const Rect r{40, 40, 100, 200};
  WindowPtr other = NewCWindow(nullptr, &r, nullptr, true, documentProc, reinterpret_cast<WindowPtr>(-1), false, 0);
  WindowSlotOf(kPrintDialogWindow)->window = other;
  EXPECT_FALSE(RunPrintJobDialog(rec_));
  EXPECT_EQ(gIdleCalls, 0);
  WindowSlotOf(kPrintDialogWindow)->window = nullptr;
  DisposeWindow(other);
  Handle small = NewHandleClear(40);
  EXPECT_FALSE(RunPageSetupDialog(small));
  EXPECT_FALSE(RunPrintJobDialog(nullptr));
  EXPECT_EQ(gIdleCalls, 0);
  DisposeHandle(small);
}

}  // namespace
