#include "toolkit/dlog/auto_trace_prefs.h"

#include "document/partio/dlog_defaults.h"
#include "platform/dialogs.h"
#include "services/log.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"

#include <cmath>
#include <cstdio>

namespace {
// The pace is a 16-bit tick count; a field holding more, less or no number stores the nearest
// count it can hold.
int16_t PaceFromReal(double v) {
  if (!std::isfinite(v) || v <= 0) return 0;
  if (v >= 32767) return 32767;
  return int16_t(std::lround(v));
}
}  // namespace

CAutoTracePrefs::CAutoTracePrefs() : CDlog(kAutoTracePrefsDialog, kAutoTracePrefsWindow, false) {
  if (!HasWindow()) return;
  // The pace is a whole number of ticks of at least 0 (check code 4), shown without decimals.
  TKInitNumericEditText(true, kAutoTracePrefsWindow, kPaceItem, kPaceFrame, 4, 6, 2, 0, 0, nullptr,
                        nullptr, nullptr);
  TKInitStaticText(true, kAutoTracePrefsWindow, kPaceLabel, 0);
  TKInitStaticText(true, kAutoTracePrefsWindow, kPaceUnit, 0);
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(LoadAutoTracePace()));
  TKSetItemText(kAutoTracePrefsWindow, kPaceItem, text);
  SelectDialogItemText(window, kPaceItem, 0, 32767);
  Open();
}

CAutoTracePrefs::~CAutoTracePrefs() {
  if (HasWindow()) SaveValues();
}

void CAutoTracePrefs::ItemHit(int16_t item, EventRecord&) {
  if (item == kPaceItem) SaveValues();
}

void CAutoTracePrefs::SaveValues() {
  SaveAutoTracePace(PaceFromReal(GetItemReal(kAutoTracePrefsWindow, kPaceItem)));
}

bool OpenAutoTracePrefs() {
  if (CDlog* open = DialogObjectOf(kAutoTracePrefsWindow)) {
    open->Select();
    return true;
  }
  auto* dialog = new CAutoTracePrefs();
  if (dialog->HasWindow()) return true;
  KvLogInfo("The trace settings dialog (%d) could not be opened", int(kAutoTracePrefsDialog));
  delete dialog;
  return false;
}
