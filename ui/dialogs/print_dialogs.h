#pragma once
// The print manager's page-setup and print dialogs drawn with the toolkit, both in window 100
// from 'DLOG'/'DITL' 6030 (page setup) and 6031 (print) of the program's file. The print manager
// runs them through PrintDialogHooks when no answer is queued and the program can show a dialog.
//
// Page setup: the paper (A4 or US Letter) and orientation radios and the scale of printed text
// pages in percent (25 to 400; it becomes the record's four print-scale factors, percent over
// 100, and is left as it was unless changed). Print: all pages or a range of pages (1 to 9999, the
// last not below the first) and the copies (1 to 999). OK (Print) takes the items into the
// record, Cancel leaves it as it was; Return presses the default button, Escape Cancel. A value
// outside its range, or one that is not a whole number, is refused with a message and the
// dialog stays open with the field selected.
//
// The loop takes its input from the event queue and the display back-end's live input; headless,
// once the queued events are used up, the dialog answers Cancel.
#include "platform/print/print_manager.h"

#include <cstdint>

constexpr int16_t kPageSetupDlog = 6030, kPrintJobDlog = 6031;
constexpr int16_t kPrintDialogWindow = 100;

enum PageSetupItem : int16_t {
  kPSOK = 1,
  kPSCancel = 2,
  kPSPaperLabel = 3,
  kPSA4 = 4,
  kPSLetter = 5,
  kPSOrientationLabel = 6,
  kPSPortrait = 7,
  kPSLandscape = 8,
  kPSScaleLabel = 9,
  kPSScale = 10,
  kPSMessage = 11,
};
enum PrintJobItem : int16_t {
  kPJPrint = 1,
  kPJCancel = 2,
  kPJPagesLabel = 3,
  kPJAll = 4,
  kPJRange = 5,
  kPJFirst = 6,
  kPJTo = 7,
  kPJLast = 8,
  kPJCopiesLabel = 9,
  kPJCopies = 10,
  kPJMessage = 11,
};
constexpr int16_t kPrintScaleMin = 25, kPrintScaleMax = 400;
constexpr int16_t kPrintPageMax = 9999, kPrintCopiesMax = 999;

// Each runs its dialog over the record; true when confirmed (the record then holds the answer).
// A dialog that cannot be made (no 'DLOG', another dialog in window 100) logs and answers false.
bool RunPageSetupDialog(THPrint hPrint);
bool RunPrintJobDialog(THPrint hPrint);

// The print manager's dialog hooks over the two dialogs, with the program's say whether a dialog
// can show now.
PrintDialogHooks DrawnPrintDialogHooks(bool (*canShow)());
// What shows the screen while a dialog is open (the X back-end's present); null: nothing.
void SetPrintDialogPresenter(void (*present)());
// Called while a dialog waits with nothing queued (tests look at it there and queue the next
// input); null: nothing.
void SetPrintDialogIdleHook(void (*idle)(int16_t window));
