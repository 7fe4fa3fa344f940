/*
 * Shows two tool values of the current process in numeric fields and writes both back at every
 * item hit. The constructor sizes the window, sets up the items and loads the values; ItemHit
 * stores them and saves the process defaults once a value is accepted. The process is looked up
 * anew at each hit, so edits go to whichever one is current then.
 */
#include "ui/dialogs/cnt_cam_tab.h"

#include "document/defaults/process_sections.h"
#include "document/process_cnt_values.h"
#include "document/processes.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace {
constexpr int16_t kWidthMargin = 20, kHeightMargin = 37;
constexpr int16_t kHelpWindow = 280;
constexpr int16_t kContourDefaultsSection = 1;
}  // namespace

CCntCamTab::CCntCamTab(int16_t window) : CDlog(kCntCamTabDialog, window, false) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  if (WindowPtr main = GetWindowOfNumber(kProcessMainWindow); main && main->strucRgn) {
    const Rect r = (**main->strucRgn).rgnBBox;
    SizeWindow(GetWindow(), int16_t(r.right - r.left - kWidthMargin), int16_t(r.bottom - r.top - kHeightMargin), true);
  }
  TKInitStaticText(true, w, 1, 0);
  TKInitStaticText(true, w, 5, 0);
  TKInitStaticText(true, w, 3, 0);
  TKInitStaticText(true, w, 7, 0);
  TKInitNumericEditText(true, w, kCntCamValue1, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, w, kCntCamValue2, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitCheck(true, 0, w, kCntCamCheck, 0);
  // Field 2 is hidden but still loaded below, because ItemHit writes both fields back; left
  // unfilled, it would replace the stored first value.
  for (int16_t hidden : {int16_t(1), int16_t(kCntCamValue1), int16_t(kCntCamCheck)}) TKSetItemVisible(w, hidden, false);
  const int16_t process = GetCurrentProcess();
  SetItemRealValue(w, kCntCamValue1, GetProcessCntValue1(process));
  SetItemRealValue(w, kCntCamValue2, GetProcessCntValue2(process));
}

CCntCamTab::~CCntCamTab() = default;

void CCntCamTab::ItemHit(int16_t item, EventRecord&) {
  const int16_t w = GetWindowNumber();
  if (item == kCntCamCheck) TKToggleCheck(w, item);
  const int16_t process = GetCurrentProcess();
  // Both setters run before the test, so a refused first value does not keep the second from being
  // stored.
  const bool one = SetProcessCntValue1(process, GetItemReal(w, kCntCamValue1));
  const bool two = SetProcessCntValue2(process, GetItemReal(w, kCntCamValue2));
  // A process the values do not apply to keeps its record and its defaults.
  if (!one && !two) return;
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  SaveProcessDefaults(info, kContourDefaultsSection);
}

// Item 4 gives 28004, and item 104 gives -(104 + 28000 - 100) = -28004.
int16_t CCntCamTab::GetHelpIndex(int16_t item, int16_t) {
  return item < 100 ? int16_t(item + 100 * kHelpWindow) : int16_t(-(item + 100 * kHelpWindow - 100));
}
