/*
 * Loads, edits and saves the small stored record behind the chart's zoom buttons. The dialog shows
 * the raw numbers and writes them back on a hit in either field. The getters load the record
 * afresh on each call and apply the limits there, so an edit counts from the next read.
 */
#include "ui/syncchart/sync_prefs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/partio/dlog_defaults.h"
#include "platform/dialogs.h"
#include "services/log.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

namespace {

// A field's number as a 16-bit value: truncated and held to the int16 range.
int16_t ItemInt16(int16_t item) {
  const double v = GetItemReal(kSyncPrefsWindow, item);
  // Casting NaN or infinity to int16_t is undefined, so both become 0 here. Finite values go on:
  // 2.9 gives 2, -2.9 gives -2 and 40000 gives 32767.
  if (!std::isfinite(v)) return 0;
  return int16_t(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

void ShowInt(int16_t item, int16_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(value));
  TKSetItemText(kSyncPrefsWindow, item, text);
  SetItemReal(kSyncPrefsWindow, item, value);
}

}  // namespace

SyncPrefsRecord LoadSyncPrefs() {
  SyncPrefsRecord r;
  DlogDefaults d(kSyncPrefsWindow);
  d.ForceEngV();
  if (d.Exists()) d.Load(&r, sizeof r);
  return r;
}

int16_t GetSyncRepeatTicks() { return std::max<int16_t>(1, LoadSyncPrefs().repeatTicks); }

double GetSyncZoomFactor() {
  // A stored 25 gives 1.25; 0 is raised to 1 and gives 1.01; 2000 is cut to 900 and gives 10.
  const int32_t step = std::clamp<int32_t>(LoadSyncPrefs().zoomPercent, 1, 900);
  return (step + 100) / 100.0;
}

CSyncPrefs::CSyncPrefs() : CDlog(kSyncPrefsDialog, kSyncPrefsWindow, false) {
  if (defaults) defaults->ForceEngV();
  // With no window there are no items to set up. OpenSyncPrefs tests the same condition afterwards
  // and deletes the object.
  if (!HasWindow()) return;
  const int16_t w = kSyncPrefsWindow;
  // Whole numbers of either sign: the record keeps what was typed.
  TKInitNumericEditText(true, w, kRepeatItem, 2, kTKCheckWhole, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, w, kZoomItem, 6, kTKCheckWhole, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  for (int16_t item : {3, 4, 7, 8, 10}) TKInitStaticText(false, w, item, 0);
  TKInitFrame(false, w, kFrameItem, -1);
  SyncPrefsRecord r;
  if (defaults) defaults->Load(&r, sizeof r);
  ShowInt(kRepeatItem, r.repeatTicks);
  ShowInt(kZoomItem, r.zoomPercent);
  SelectDialogItemText(window, kRepeatItem, 0, 32767);
  Open();
}

CSyncPrefs::~CSyncPrefs() = default;

void CSyncPrefs::ItemHit(int16_t item, EventRecord&) {
  if (item == kRepeatItem || item == kZoomItem) SaveValues();
}

void CSyncPrefs::SaveValues() {
  if (!defaults) return;
  SyncPrefsRecord r;
  defaults->Load(&r, sizeof r);
  r.repeatTicks = ItemInt16(kRepeatItem);
  r.zoomPercent = ItemInt16(kZoomItem);
  defaults->Save(&r, sizeof r);
}

bool OpenSyncPrefs() {
  if (CDlog* open = DialogObjectOf(kSyncPrefsWindow)) {
    open->Select();
    return true;
  }
  auto* dialog = new CSyncPrefs();
  if (dialog->HasWindow()) return true;
  KvLogInfo("The sync preferences dialog (%d) could not be opened", int(kSyncPrefsDialog));
  delete dialog;
  return false;
}
