/*
 * Fills pop-up items with labelled turret groups, work pieces, flows and plug-in strings, and
 * turns a chosen label back into a current CS. Most fillers gather number and label pairs, which
 * AppendEntries adds while noting the position of the current number and SelectFound then selects.
 * The layers above are reached through the shared gHooks, where each hook is tested before it is
 * called. A work-piece change calls SetCurCSForWP before any hook, so what the hooks rebuild sees
 * the new CS.
 */
#include "ui/framework/machine_popups.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/workgroups.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "services/alerts.h"
#include "services/plugin_registries.h"
#include "platform/menus.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/wind/cwind.h"

namespace {
MachinePopUpHooks gHooks;

// Stands for "no dialog" in the window arguments; OpenDialog tests it first, so WindowObjectOf is
// not asked about it.
constexpr int16_t kNoWindow = 374;
constexpr int16_t kPartDefaultsList = 0, kTGPrefix = 34, kWPPrefix = 36;
constexpr int16_t kFlowTexts = 533;

std::string LocalText(int16_t list, int16_t index) {
  char text[256] = {};
  getlocalresstr(text, list, index);
  return text;
}

// An empty prefix with 3 and "Main" gives "3:Main". WorkPieceNumberOfEntry reads the number back
// from this form, so a prefix that starts with text makes it answer 0.
std::string Label(const std::string& prefix, int32_t n, const std::string& name) {
  return prefix + std::to_string(n) + ":" + name;
}

// Appends the labels of the numbers; the position (from 1) of `current`, 0 when not listed.
int16_t AppendEntries(int16_t window, int16_t item, const std::vector<std::pair<int32_t, std::string>>& entries,
                      int32_t current) {
  // Positions count the entries appended here, not the numbers: with numbers 1, 3, 4 and current 3
  // the result is 2. For a repeated number the first entry wins.
  int16_t found = 0, position = 0;
  for (const auto& [number, label] : entries) {
    TKAppendPopUpItem(window, item, label.c_str());
    ++position;
    if (number == current && found == 0) found = position;
  }
  return found;
}

// Position 0 leaves the item's value alone, and the false result lets the caller apply its own
// fallback.
bool SelectFound(int16_t window, int16_t item, int16_t found) {
  if (found == 0) return false;
  TKSetPopUpValue(window, item, found, false);
  return true;
}

std::vector<int32_t> ReachedWPs(int32_t tg) {
  std::vector<int32_t> wps;
  GetTGAccessWPs(tg, wps);
  return wps;
}

bool OpenDialog(int16_t window) { return window != kNoWindow && WindowObjectOf(window) != nullptr; }
}  // namespace

void SetMachinePopUpHooks(const MachinePopUpHooks& hooks) { gHooks = hooks; }
const MachinePopUpHooks& GetMachinePopUpHooks() { return gHooks; }

void FillTurretGroupPopUp(int16_t window, int16_t item, int32_t current) {
  const std::string prefix = LocalText(kPartDefaultsList, kTGPrefix);
  std::vector<std::pair<int32_t, std::string>> entries;
  for (int32_t tg = 1; tg <= GetTGCount(); ++tg) {
    std::string name;
    // A group whose name cannot be read gets no entry, so later positions fall behind the group
    // numbers.
    if (GetTGName(tg, name)) entries.emplace_back(tg, Label(prefix, tg, name));
  }
  if (SelectFound(window, item, AppendEntries(window, item, entries, current))) return;
  if (gHooks.setCurrentToolTurretGroup) gHooks.setCurrentToolTurretGroup(1);
  TKSetPopUpValue(window, item, 1, false);
}

bool FillWorkPiecePopUp(int16_t window, int16_t item, int32_t current, const char* suffix) {
  const std::string prefix = LocalText(kPartDefaultsList, kWPPrefix);
  std::vector<std::pair<int32_t, std::string>> entries;
  for (int32_t wp = 1; wp <= GetWPCount(); ++wp) {
    std::string name;
    // The result is not tested, unlike in FillTGWorkPiecePopUp: each number up to the count gets
    // an entry, so position and number agree within this batch.
    GetWPName(wp, &name);
    std::string label = Label(prefix, wp, name);
    if (suffix) label += std::string(" ") + suffix;
    entries.emplace_back(wp, label);
  }
  return SelectFound(window, item, AppendEntries(window, item, entries, current));
}

bool FillTGWorkPiecePopUp(int32_t tg, int32_t current, int16_t window, int16_t item, const char* prefix) {
  std::vector<std::pair<int32_t, std::string>> entries;
  for (int32_t wp : ReachedWPs(tg)) {
    std::string name;
    if (GetWPName(wp, &name)) entries.emplace_back(wp, Label(prefix ? prefix : "", wp, name));
  }
  return SelectFound(window, item, AppendEntries(window, item, entries, current));
}

bool SetUpTGWorkPiecePopUp(int16_t window, int16_t item, int32_t tg, int32_t current) {
  constexpr int16_t kWorkPieceMenu = 327;
  TKInitPopUp(true, kWorkPieceMenu, 1, window, item, 0, true);
  MenuHandle menu = TKGetPopUpMenu(window, item);
  if (!menu) return false;
  // Deleting from the last item down keeps the numbers of the remaining items valid; going upwards
  // would renumber them and skip some.
  for (int16_t n = CountMItems(menu); n > 0; --n) DeleteMenuItem(menu, n);
  return FillTGWorkPiecePopUp(tg, current, window, item, nullptr);
}

bool SetUpProcessWorkPiecePopUp(int16_t window, int16_t item) {
  const int32_t tg = GetProcessToolTG(GetCurrentProcess());
  int32_t wp = GetCSWorkpiece(int16_t(GetCurOpCS()));
  if (!IsWPAccessibleByTG(tg, wp)) {
    // GetTGAccessWP answers -1 when the group reaches nothing; the CS then stays as it is, and the
    // pop-up ends up empty with a false result.
    const int16_t first = GetTGAccessWP(tg, 0);
    if (first > 0) {
      SetCurCSForWP(first);
      // Without this the pop-up would look for the old, unreachable work piece and select nothing.
      wp = first;
      if (auto tiles = GetMachinePopUpHooks().refreshProcessTiles) tiles();
    }
  }
  return SetUpTGWorkPiecePopUp(window, item, tg, wp);
}

uint8_t FillTGPartWorkPiecePopUp(int32_t tg, int32_t current, int16_t window, int16_t item, const char* prefix) {
  std::vector<int32_t> spinning;
  GetSpinningWPIDs(spinning);
  // Leaves before anything is appended, so 255 also means the item was not touched.
  if (spinning.empty()) return 255;
  auto spins = [&](int32_t wp) {
    for (int32_t s : spinning)
      if (s == wp) return true;
    return false;
  };
  const std::vector<int32_t> reached = ReachedWPs(tg);
  const int32_t opWP = GetCurOpCSWP();
  bool keep = false;
  for (int32_t wp : reached)
    if (wp == opWP && spins(wp)) keep = true;
  // From here current is the operation CS's work piece if that is reached and spins, else -1. With
  // 2 and 4 reached and spinning, an operation on 4 and a passed current of 2, it becomes 4.
  if (!keep || current != opWP) current = keep ? opWP : -1;
  int16_t position = 0, found = 0;
  for (int32_t wp : reached) {
    std::string name;
    if (!spins(wp) || !GetWPName(wp, &name)) continue;
    TKAppendPopUpItem(window, item, Label(prefix ? prefix : "", wp, name).c_str());
    ++position;
    // The first entry is chosen inside the loop because only here is it known that the work piece
    // spins and has a name. Setting current also ends the search, so the CS moves at most once.
    if (current == -1) {
      SetCurCSForWP(wp);
      current = wp;
    }
    if (wp == current && found == 0) found = position;
  }
  return SelectFound(window, item, found) ? 1 : 0;
}

void FillFlowPopUp(int16_t window, int16_t item, int32_t current) {
  const std::string prefix = LocalText(kFlowTexts, 1);
  std::vector<std::pair<int32_t, std::string>> entries;
  for (int32_t flow = 1; flow <= GetFlowCount(); ++flow)
    entries.emplace_back(flow, prefix + " " + std::to_string(flow));
  // Value 1 is set even when the machine has no flows and nothing was appended.
  if (!SelectFound(window, item, AppendEntries(window, item, entries, current))) TKSetPopUpValue(window, item, 1, false);
}

bool FillAPIStringPopUp(int16_t window, int16_t item) {
  int32_t count = 0;
  qv_CountAPIStrs(0, &count);
  for (int32_t i = 0; i < count; ++i) {
    char text[256] = {};
    // 0 means the string was read; an index that fails is skipped without ending the loop.
    if (qv_GetAPIStr(0, i, text, sizeof text) == 0) TKAppendPopUpItem(window, item, text);
  }
  return true;
}

// "12:Rough" is cut to "12" and gives 12, while "WP 12:Rough" gives 0 because strtol finds no
// leading digits. A null label also gives 0, which TrackWorkPiecePopUp rejects as out of range.
int32_t WorkPieceNumberOfEntry(const char* label) {
  if (!label) return 0;
  std::string head(label);
  const size_t colon = head.find(':');
  if (colon != std::string::npos) head.resize(colon);
  return int32_t(std::strtol(head.c_str(), nullptr, 10));
}

void TrackWorkPiecePopUp(int16_t window, int16_t item, int16_t dialogWindowA, int16_t dialogWindowB) {
  if (GetWPCount() <= 1) return;
  int16_t menu = 0;
  // A result of 0 ends the call before the label is read, so the current CS and the dialogs stay
  // as they were.
  if (TKTrackPopUp(window, item, true, &menu) == 0) return;
  char label[256] = {};
  TKGetPopUpEntryTextC(window, item, label);
  const int32_t wp = WorkPieceNumberOfEntry(label);
  // A label that names no work piece of this machine (an edited prefix, a stale list) must not
  // make some other CS current or rebuild what shows the current one.
  if (wp < 1 || wp > GetWPCount()) return;
  SetCurCSForWP(wp);
  if (gHooks.rebuildUtilMarkers) gHooks.rebuildUtilMarkers();
  if (gHooks.refreshProcessTiles) gHooks.refreshProcessTiles();
  // The markers and tiles are refreshed on every machine, the two dialogs only on one with a
  // rotary axis.
  if (!MachineHasRotaryAxis()) return;
  if (OpenDialog(dialogWindowA) && gHooks.rebuildCSPopUp) gHooks.rebuildCSPopUp(dialogWindowA);
  if (OpenDialog(dialogWindowB) && gHooks.reloadFromProcess) gHooks.reloadFromProcess(dialogWindowB);
}

int16_t GetTGAccessWP(int32_t tg, int16_t index) {
  // The bit is set for each negative int16_t, so the casts to size_t below only see values from 0
  // up.
  if ((uint16_t(index) & 0x8000u) != 0) return -1;
  const std::vector<int32_t> wps = ReachedWPs(tg);
  if (size_t(index) >= wps.size()) return -1;
  return int16_t(wps[size_t(index)]);
}

bool IsWPAccessibleByTG(int32_t tg, int32_t wp) { return TGCanAccessWP(tg, wp); }

int16_t GetWGWorkpiece(int16_t wg) {
  const WGRec* rec = GetWGRec(wg);
  if (!rec) return -1;
  // The record's workpiece field is used as a CS number: it is tested as one, replaced by the
  // slicing CS when not positive, and turned into a work piece only by GetCSWorkpiece at the end.
  int16_t cs = rec->workpiece;
  if (cs <= 0) cs = gHooks.slicingCS ? gHooks.slicingCS(wg) : 0;
  if (cs <= 0) return -1;
  return int16_t(GetCSWorkpiece(cs));
}
