/*
 * Fills, tracks and rebuilds the coordinate-system and workgroup pop-ups of the mill process tabs.
 * InitCSPopUp writes the CS menu table, and the later steps translate between a pop-up's entry and
 * a CS through that same table, so it has to be filled before a CS pop-up is tracked. Tabs are
 * reached by window number, and a window without a CS tab is skipped. A chosen CS becomes the
 * current operation and path CS, while the workgroup lives in the process record.
 */
#include "ui/processdlg/proc_popups.h"

#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/workgroups.h"
#include "machine/workpieces/wp_table.h"
#include "platform/dialogs.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolpaths/holes/hole_module.h"
#include "toolkit/table/window_table.h"
#include "ui/markers/marker_chain.h"
#include "ui/framework/cs_wg_popups.h"
#include "ui/processdlg/tab_marks.h"

namespace {

ProcMarkerHooks gMarkers;

// The cast crosses from the dialog object to the tab interface. It gives null both for a window
// without a dialog object and for a dialog with no CS pop-up, so callers need one test.
ProcTabCSPopUp* TabOf(int16_t window) { return dynamic_cast<ProcTabCSPopUp*>(DialogObjectOf(window)); }

void Select(int16_t window, int16_t entry, bool enabled) {
  if (ProcTabCSPopUp* tab = TabOf(window)) tab->SelectCSEntry(entry, enabled);
}

void Rebuild(int16_t window) {
  if (ProcTabCSPopUp* tab = TabOf(window)) tab->RebuildCSPopUp();
}

// Entries count from 1. With a table of 4, 7, 9, CS 7 gives entry 2, and CS 5, which is not
// listed, falls back to entry 1.
int16_t MenuTableEntryOf(int16_t cs) {
  const std::vector<int16_t>& table = CSMenuList();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == cs) return int16_t(i + 1);
  return 1;
}

// The reverse of MenuTableEntryOf, but without its fallback: with a table of 4, 7, 9, entry 2
// gives 7, while entries 0 and 4 give -1.
int16_t CSOfEntry(int16_t entry) {
  const std::vector<int16_t>& table = CSMenuList();
  return entry >= 1 && size_t(entry) <= table.size() ? table[size_t(entry - 1)] : int16_t(-1);
}

trOpInfo CurrentInfo() {
  ProcessRecord record{};
  GetProcessRecord(&record, GetCurrentProcess());
  return record.info;
}

}  // namespace

void SetProcMarkerHooks(const ProcMarkerHooks& hooks) { gMarkers = hooks; }
const ProcMarkerHooks& GetProcMarkerHooks() { return gMarkers; }

void InitCSPopUp(int16_t window, int16_t item, int16_t menuId) {
  const std::vector<int16_t> ofWorkpiece = GetWPCSList(GetCurOpCSWP());
  std::vector<int16_t>& table = CSMenuList();
  table.clear();
  for (int16_t i = 0; i < GetCSListCount(); ++i) {
    const int16_t cs = GetCSListEntry(i);
    for (int16_t own : ofWorkpiece)
      if (own == cs) {
        table.push_back(cs);
        // Leaving the inner loop at the first match lists a CS once, even if the work piece names
        // it twice.
        break;
      }
  }
  // The entry is the current CS's place in this menu: the CS list's place would point past the
  // menu, or at another CS, once the part has more than one work piece.
  TKInitPopUp(true, menuId, MenuTableEntryOf(int16_t(GetCurOpCS())), window, item, 0, true);
  for (int16_t cs : table) TKAppendPopUpItem(window, item, GetCSNameString(cs, false).c_str());
}

void DoCSPopUp(int16_t window, int16_t item) {
  // Read before tracking, because the tracking changes the pop-up's value and the old choice could
  // not be compared afterwards.
  const int16_t before = CSOfEntry(TKGetPopUpValue(window, item));
  int16_t menuId = 0;
  TKTrackPopUp(window, item, true, &menuId);
  const int16_t chosen = CSOfEntry(TKGetPopUpValue(window, item));
  if (chosen < 0 || chosen == before) return;
  SetCurOpCS(uint16_t(chosen));
  SetCurPathCS(uint16_t(chosen));
  if (gMarkers.utilMarkersApply && gMarkers.utilMarkersApply() && gMarkers.rebuildUtilMarkers)
    gMarkers.rebuildUtilMarkers();
}

void SetCSPopUpOnTabs(int16_t entry) {
  const trOpInfo info = CurrentInfo();
  if (info.machineType() != 0) return;
  const int32_t kind = info.kind();
  // The CS mode decides only whether the main and bore pop-ups take choices; the entry is selected
  // in either case.
  const int32_t csMode = GetFeatHeightsMode(info, FeatHeightsMode::cs);
  switch (kind) {
    case 0:
      if (DialogObjectOf(369)) Select(369, entry, csMode != 2 && csMode != 4);
      else Select(132, entry, csMode != 2 && csMode != 4);
      Select(136, entry, true);
      if (LoadBoreFinder()) Select(133, entry, csMode == 1);
      break;
    case 1:
      Select(DialogObjectOf(369) ? int16_t(369) : int16_t(132), entry, csMode == 1);
      if (DialogObjectOf(136)) Select(133, entry, true);
      break;
    case 2:
      Select(DialogObjectOf(371) ? int16_t(371) : int16_t(132), entry, csMode == 1);
      Select(133, entry, true);
      break;
    case 4:
      Select(DialogObjectOf(136) ? int16_t(136) : int16_t(132), entry, csMode == 1);
      Select(133, entry, true);
      break;
    default:
      break;
  }
}

// Window 132 has to hold a dialog object, and kind 3 is left out. A pocket (kind 2), for example,
// rebuilds windows 132, 133 and 371; those not open are skipped by Rebuild.
void RebuildCSPopUps() {
  const trOpInfo info = CurrentInfo();
  const int32_t kind = info.kind();
  if (info.machineType() != 0 || kind == 3 || kind < 0 || kind > 4 || !DialogObjectOf(132)) return;
  Rebuild(132);
  Rebuild(kind == 0 ? 136 : 133);
  Rebuild(kind == 0 || kind == 1 ? 369 : kind == 2 ? 371 : 136);
}

bool InitWGPopUp(int16_t item, trOpInfo& record, int16_t window) {
  const OpInfoField<uint16_t> field = OpInfoMill::WorkgroupField(record);
  int16_t entry = WGNumberToIndex(int16_t(record.get(field)));
  bool found = true;
  if (entry < 1 || entry > GetWGListCount()) {
    // Only the caller's record is changed here. A caller that gets false has to store the
    // replacement itself, as RebuildWGPopUp does.
    record.set(field, uint16_t(GetWGListEntry(1)));
    entry = 1;
    found = false;
  }
  TKInitPopUp(true, kWGTabMenu, entry, window, item, 0, true);
  for (int16_t i = 1; i <= GetWGListCount(); ++i)
    TKAppendPopUpItem(window, item, GetWGNameString(GetWGListEntry(i), true, false).c_str());
  return found;
}

void RebuildWGPopUp() {
  const int16_t process = GetCurrentProcess();
  ProcessRecord record{};
  if (GetProcessStatus(process) == 0 || !GetProcessRecord(&record, process)) return;
  const int32_t kind = record.info.kind();
  if (record.info.machineType() != 0 || (kind != 1 && kind != 2) || LathePart() || !DialogObjectOf(132)) return;
  const int16_t item = kind == 1 ? 66 : 82;
  TKDisposePopUp(132, item);
  if (!InitWGPopUp(item, record.info, 132)) {
    const uint16_t wg = record.info.get(OpInfoMill::WorkgroupField(record.info));
    struct Ctx {
      uint16_t wg;
    } ctx{wg};
    // Only the workgroup field is written into the process, not the whole local record. The lambda
    // captures nothing, so the value travels through the context pointer.
    CommitProcessRecord(
        process, [](trOpInfo& info, const void* c) { info.set(OpInfoMill::WorkgroupField(info), static_cast<const Ctx*>(c)->wg); },
        &ctx);
  }
  if (DialogPtr d = TKDialogOf(132)) ZMKXDraw1DlogItem(d, item);
}

void AdoptChainCSAndRedraw() {
  constexpr int16_t kGraphicsWindow = 9;
  if (!AnyWorkgroupGeometry()) return;
  bool anyProcess = false;
  for (int16_t n = 1; n <= kMaxProcesses && !anyProcess; ++n) anyProcess = GetProcessStatus(n) != 0;
  // adoptChainCS changes the path CS, so it is asked last, once geometry and at least one process
  // are known to exist.
  if (!anyProcess || !gMarkers.adoptChainCS || !gMarkers.adoptChainCS()) return;
  WindowPtr w = GetWindowOfNumber(kGraphicsWindow);
  if (!w) return;
  Rect whole = w->portRect;
  InvalWindowRect(w, &whole);
}
