/*
 * Shows the page setup and print job dialogs as modal loops over a print record. Each dialog fills
 * its items from the record on start and writes them back only once they pass their checks, so a
 * cancel or a refusal leaves the record alone. Run owns the dialog object and pumps mouse and key
 * events into it until it is confirmed or cancelled. The program supplies hooks for presenting the
 * screen, for idle time and for whether dialogs can be shown.
 */
#include "ui/dialogs/print_dialogs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/log.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace {

// Unset hooks are allowed: the first two are skipped when null, and a null gCanShow counts as no.
void (*gPresent)() = nullptr;
void (*gIdle)(int16_t window) = nullptr;
bool (*gCanShow)() = nullptr;

void Present() {
  if (gPresent) gPresent();
}

// A whole number with blanks around it and nothing else; false for any other text.
bool ParseWhole(const char* text, long* out) {
  // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
  // good number.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // "12 " passes; "12.5", "12x" and a number too large for long do not. The result is written only
  // on success.
  if (errno != 0 || *end != 0) return false;
  *out = v;
  return true;
}

// Separate numbers keep the radio sets independent, so choosing a paper does not clear the
// orientation.
constexpr int16_t kPaperGroup = 1, kOrientationGroup = 2, kPagesGroup = 3;

// What the two dialogs share: the modal loop's handling of one event, the refusal of a field.
class CPrintDialog : public CDlog {
 public:
  // The handle is kept, not the record's contents; it must stay valid until the dialog is deleted.
  CPrintDialog(int16_t dlogId, THPrint h) : CDlog(dlogId, kPrintDialogWindow, false), h_(h) {}

  // One event of the loop: 1 confirmed, 0 cancelled, -1 the dialog goes on.
  int Handle(EventRecord& e) {
    if (e.what == keyDown || e.what == autoKey) {
      // Return and Enter confirm and Escape cancels. They are caught before DialogSelect, so they
      // never reach an edit field as characters.
      const uint8_t c = uint8_t(e.message & charCodeMask);
      if (c == 0x0D || c == 0x03) return Confirm();
      if (c == 0x1B) return 0;
      DialogPtr which = nullptr;
      int16_t hit = 0;
      DialogSelect(&e, &which, &hit);
      return -1;
    }
    if (e.what != mouseDown) return -1;
    WindowPtr under = nullptr;
    if (FindWindow(e.where, &under) == 0 || under != window) return -1;  // the rest waits
    DialogPtr which = nullptr;
    int16_t hit = 0;
    if (!DialogSelect(&e, &which, &hit) || which != window) return -1;
    // Item 1 confirms and item 2 cancels in both dialogs, so their item lists must keep those two
    // places.
    if (hit == 1) return Confirm();
    if (hit == 2) return 0;
    Hit(hit);
    return -1;
  }

  void Start() {
    // Init is virtual and a base constructor cannot reach the derived version, so the items are
    // set up here, before the window is shown.
    Init();
    SetDefaultItem(1);
    Show();
    SelectWindow(window);
    DrawDialog(window);
  }

 protected:
  virtual void Init() = 0;
  virtual void Hit(int16_t item) = 0;
  // True when the items were taken into the record; false after a refusal.
  virtual bool Take() = 0;

  // A refusal gives -1, which keeps the loop going with the dialog still open.
  int Confirm() { return Take() ? 1 : -1; }
  int16_t W() const { return GetWindowNumber(); }

  bool ReadWhole(int16_t item, long low, long high, long* out) {
    char text[256] = {};
    TKGetItemText(W(), item, text);
    // The output may already hold the parsed number when the range test fails, so callers must not
    // use it after a false.
    if (ParseWhole(text, out) && *out >= low && *out <= high) return true;
    return false;
  }
  // Puts the reason in the dialog's own message item and selects the whole field, so the next
  // typing replaces the bad entry.
  void Refuse(int16_t item, int16_t messageItem, const std::string& message) {
    TKSetItemText(W(), messageItem, message.c_str());
    ZMKXDraw1DlogItem(window, messageItem);
    SelectDialogItemText(window, item, 0, 32767);
    SysBeep(1);
  }
  void ShowNumber(int16_t item, long v) { TKSetItemText(W(), item, std::to_string(v).c_str()); }

  THPrint h_;
};

class CPageSetupDialog : public CPrintDialog {
 public:
  explicit CPageSetupDialog(THPrint h) : CPrintDialog(kPageSetupDlog, h) {}

 protected:
  void Init() override {
    const int16_t w = W();
    PrintRecord r;
    ReadPrintRecord(h_, &r);
    TKInitButton(true, w, kPSOK, 0);
    TKInitButton(true, w, kPSCancel, 0);
    for (int16_t item : {kPSPaperLabel, kPSOrientationLabel, kPSScaleLabel, kPSMessage}) TKInitStaticText(true, w, item, 0);
    // Any paper kind other than letter shows as A4, and confirming then stores A4.
    TKInitRadio(true, kPaperGroup, r.paperKind != kPaperLetter, w, kPSA4, 0);
    TKInitRadio(true, kPaperGroup, r.paperKind == kPaperLetter, w, kPSLetter, 0);
    TKInitRadio(true, kOrientationGroup, r.orientation != kLandscape, w, kPSPortrait, 0);
    TKInitRadio(true, kOrientationGroup, r.orientation == kLandscape, w, kPSLandscape, 0);
    TKInitEditText(true, w, kPSScale, 0, 0, 0);
    // Zero or negative parts count as 1, which avoids a division by zero.
    const long den = r.scaleHDen > 0 ? r.scaleHDen : 1, num = r.scaleHNum > 0 ? r.scaleHNum : 1;
    // Rounded to a whole percent: 1/3 shows as 33.
    shownScale_ = std::lround(100.0 * double(num) / double(den));
    ShowNumber(kPSScale, shownScale_);
    TKSetItemText(w, kPSMessage, "");
    SelectDialogItemText(window, kPSScale, 0, 32767);
  }
  void Hit(int16_t item) override {
    if (item == kPSA4 || item == kPSLetter || item == kPSPortrait || item == kPSLandscape) TKSetRadio(W(), item);
  }
  bool Take() override {
    long scale = 0;
    if (!ReadWhole(kPSScale, kPrintScaleMin, kPrintScaleMax, &scale)) {
      Refuse(kPSScale, kPSMessage,
             "The scale is a whole number from " + std::to_string(kPrintScaleMin) + " to " +
                 std::to_string(kPrintScaleMax) + ".");
      return false;
    }
    PrintRecord r;
    // Read afresh so that fields this dialog does not show keep their values when the record is
    // written back.
    if (!ReadPrintRecord(h_, &r)) return false;
    r.paperKind = TKGetItemValue(W(), kPSLetter) ? kPaperLetter : kPaperA4;
    r.orientation = TKGetItemValue(W(), kPSLandscape) ? kLandscape : kPortrait;
    // The ratio is replaced only if the number was changed. A stored 1/3 shown as 33 stays exactly
    // 1/3, while typing 50 stores 50/100 for both directions.
    if (scale != shownScale_) {
      r.scaleHNum = r.scaleVNum = int16_t(scale);
      r.scaleHDen = r.scaleVDen = 100;
    }
    WritePrintRecord(h_, r);
    // Follows the write, since a new paper, orientation or scale can affect what else the record
    // holds.
    PrValidate(h_);
    return true;
  }

 private:
  // The percentage put in the field by Init, which Take compares with the typed one.
  long shownScale_ = 100;
};

class CPrintJobDialog : public CPrintDialog {
 public:
  explicit CPrintJobDialog(THPrint h) : CPrintDialog(kPrintJobDlog, h) {}

 protected:
  void Init() override {
    const int16_t w = W();
    PrintRecord r;
    ReadPrintRecord(h_, &r);
    TKInitButton(true, w, kPJPrint, 0);
    TKInitButton(true, w, kPJCancel, 0);
    for (int16_t item : {kPJPagesLabel, kPJTo, kPJCopiesLabel, kPJMessage}) TKInitStaticText(true, w, item, 0);
    // Repairs the range for display: a first page of 0 becomes 1, and a last page before the first
    // becomes the first.
    const long first = r.firstPage > 0 ? r.firstPage : 1;
    const long last = r.lastPage >= first ? r.lastPage : first;
    // There is no separate mark for all pages; the range from 1 to the page limit or beyond stands
    // for it.
    const bool all = first == 1 && last >= kPrintPageMax;
    TKInitRadio(true, kPagesGroup, all, w, kPJAll, 0);
    TKInitRadio(true, kPagesGroup, !all, w, kPJRange, 0);
    for (int16_t item : {kPJFirst, kPJLast, kPJCopies}) TKInitEditText(true, w, item, 0, 0, 0);
    ShowNumber(kPJFirst, first);
    ShowNumber(kPJLast, std::min<long>(last, kPrintPageMax));
    ShowNumber(kPJCopies, r.copies > 0 ? r.copies : 1);
    TKSetItemText(w, kPJMessage, "");
    SelectDialogItemText(window, kPJCopies, 0, 32767);
  }
  void Hit(int16_t item) override {
    if (item == kPJAll || item == kPJRange) TKSetRadio(W(), item);
    // A click into a page field asks for a range.
    if (item == kPJFirst || item == kPJLast) TKSetRadio(W(), kPJRange);
  }
  bool Take() override {
    // With All chosen the page fields are not read, so these values are stored and Init shows them
    // as All next time.
    long first = 1, last = kPrintPageMax, copies = 1;
    const bool range = TKGetItemValue(W(), kPJRange) != 0;
    const std::string pages = "Pages are whole numbers from 1 to " + std::to_string(kPrintPageMax);
    if (range && !ReadWhole(kPJFirst, 1, kPrintPageMax, &first)) {
      Refuse(kPJFirst, kPJMessage, pages + ".");
      return false;
    }
    if (range && !ReadWhole(kPJLast, 1, kPrintPageMax, &last)) {
      Refuse(kPJLast, kPJMessage, pages + ".");
      return false;
    }
    if (range && last < first) {
      Refuse(kPJLast, kPJMessage, "The last page comes before the first.");
      return false;
    }
    if (!ReadWhole(kPJCopies, 1, kPrintCopiesMax, &copies)) {
      Refuse(kPJCopies, kPJMessage, "Copies are a whole number from 1 to " + std::to_string(kPrintCopiesMax) + ".");
      return false;
    }
    // Reached after the fields have passed, so a refused entry never leaves the record half
    // changed.
    PrintRecord r;
    if (!ReadPrintRecord(h_, &r)) return false;
    // The range checks above bound these values, and the limits must fit int16_t for the casts to
    // hold.
    r.firstPage = int16_t(first);
    r.lastPage = int16_t(last);
    r.copies = int16_t(copies);
    WritePrintRecord(h_, r);
    return true;
  }
};

// Free when nothing is open in the dialogs' window: a dialog made there would close it.
bool WindowFree(const char* what) {
  if (GetWindowOfNumber(kPrintDialogWindow) == nullptr) return true;
  KvLogInfo("%s: window %d is open already; cancelled", what, int(kPrintDialogWindow));
  return false;
}

// Takes ownership of the dialog and deletes it on both the failure and the normal path. True means
// confirmed.
bool Run(CPrintDialog* dialog, const char* what) {
  if (!dialog->HasWindow()) {
    KvLogInfo("%s: its dialog could not be made; cancelled", what);
    delete dialog;
    return false;
  }
  dialog->Start();
  Present();
  int result = -1;
  {
    const ModalLoopScope modal;
    // Other kinds of event are not fetched here and stay queued for the program.
    constexpr EventMask kInput = EventMask(mDownMask | keyDownMask | autoKeyMask);
    while (result < 0) {
      EventRecord e{};
      bool handled = false;
      // Drains the waiting input first, so a burst of keys leads to one Present instead of one per
      // key.
      while (result < 0 && GetNextEvent(kInput, &e)) {
        result = dialog->Handle(e);
        handled = true;
      }
      if (result >= 0) break;
      if (handled) Present();
      // The idle hook runs only with no input waiting, and may itself post events that the next
      // round handles.
      if (gIdle && !EventAvail(kInput, &e)) gIdle(kPrintDialogWindow);
      // Headless the queued events are all there is: once they are used up the dialog cancels.
      if (!HasEventSourcePump() && !EventAvail(kInput, &e)) {
        result = 0;
        break;
      }
      // A short sleep keeps the wait from using a full processor.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Deleted before the last Present, so the screen is shown without the dialog.
  delete dialog;
  Present();
  return result == 1;
}

bool HookCanShow() { return gCanShow && gCanShow(); }

}  // namespace

bool RunPageSetupDialog(THPrint hPrint) {
  // Read just to learn whether the handle holds a usable record; the dialog reads its own copy in
  // Init.
  PrintRecord r;
  if (!ReadPrintRecord(hPrint, &r) || !WindowFree("page setup")) return false;
  return Run(new CPageSetupDialog(hPrint), "page setup");
}

bool RunPrintJobDialog(THPrint hPrint) {
  PrintRecord r;
  if (!ReadPrintRecord(hPrint, &r) || !WindowFree("print job")) return false;
  return Run(new CPrintJobDialog(hPrint), "print job");
}

PrintDialogHooks DrawnPrintDialogHooks(bool (*canShow)()) {
  // HookCanShow looks this up when called, so a later call here also changes the answer of hooks
  // already handed out.
  gCanShow = canShow;
  PrintDialogHooks h;
  h.canShow = HookCanShow;
  h.styleDialog = RunPageSetupDialog;
  h.jobDialog = RunPrintJobDialog;
  return h;
}

void SetPrintDialogPresenter(void (*present)()) { gPresent = present; }
void SetPrintDialogIdleHook(void (*idle)(int16_t window)) { gIdle = idle; }
