#include "app/context/wg_settings_window.h"

#include "app/context/current_cs_wg.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "document/partio/part_document.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/workgroups.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/item_values.h"
#include "toolpaths/solidsupport/stock_paths.h"
#include "ui/framework/machine_popups.h"
#include "ui/processdlg/tab_item_rules.h"

namespace {
WGSettingsHooks gHooks;
constexpr int16_t w = kWGSettingsWindow;
constexpr int16_t kAllWindows = 375;
constexpr int16_t kAxisLabelsToolbarItem = 15;

int32_t WorkPieceOfCS(int16_t cs) { return cs > 0 ? GetCSWorkpiece(cs) : 0; }

// What every change of a setting ends with: the workgroup's row, the cut part, the part.
void Finish() {
  if (GetWindowOfNumber(kWGListWindowNumber)) {
    if (const auto& h = GetContextChangeHooks(); h.selectWGRow) h.selectWGRow(WGNumberToIndex(GetCurWG()));
  }
  SetRenderCurrent(false, -1, false);
  SetPartChanged(true);
}

// The pop-up lists the machine's work pieces in their order (the palette's set-up fills it so):
// entry k is work piece k. The workgroup takes the part CS that matches the work piece's standard
// CS, else the work piece's turning CS, else the first part CS on that work piece; a work piece
// the machine lacks, or one without a CS of the part, changes nothing.
int16_t CSOfWorkPiece(int32_t wp) {
  const int16_t standard = WPStdCS(wp, IsLatheWP(wp) ? kStdZX : kStdXY);
  if (standard > 0) {
    CSMatchRec match;
    FindCSLikeCS(match, standard, 1);
    if (match.cs > 0) return match.cs;
  }
  if (const int16_t turning = FindTurningCS(wp, false, nullptr); turning > 0) return turning;
  for (int16_t i = 0; i < GetCSListCount(); ++i) {
    const int16_t cs = GetCSListEntry(i);
    if (cs > 0 && GetCSWorkpiece(cs) == wp) return cs;
  }
  return 0;
}

void ChooseWorkPiece() {
  const int32_t wp = TKGetPopUpValue(w, 13);
  if (wp < 1 || wp > GetWPCount()) return;
  const int16_t cs = CSOfWorkPiece(wp);
  if (cs <= 0) return;
  const int32_t oldWP = GetWGWorkpiece(GetCurWG());
  WGRec* rec = GetWGRec(GetCurWG());
  if (!rec) return;
  rec->workpiece = cs;
  const int32_t newWP = WorkPieceOfCS(cs);
  if (newWP == oldWP) return;
  if (oldWP > 0) ResetWPStockPaths(oldWP);
  ResetWPStockPaths(newWP);
}
}  // namespace

void SetWGSettingsHooks(const WGSettingsHooks& hooks) { gHooks = hooks; }
const WGSettingsHooks& GetWGSettingsHooks() { return gHooks; }

void HandleWGSettingsItem(int16_t item) {
  WGRec* rec = GetWGRec(GetCurWG());
  if (!rec) return;
  switch (item) {
    case 4:
    case 5: {
      TKSetRadio(w, item);
      const int32_t role = item == 4 ? 1 : 0;
      const bool changed = rec->role != role;
      rec->role = role;
      const int32_t wp = GetWGWorkpiece(GetCurWG());
      if (changed) ResetWorkpiecePaths();
      SetTab58Items(wp);
      if (changed) Finish();
      return;
    }
    case 6:
    case 7:
      TKSetRadio(w, item);
      rec->info3 = TKGetItemValue(w, 6) != 0 ? 1 : 0;
      ResetWorkpiecePaths();
      Finish();
      return;
    case 8:
    case 9:
    case 10:
      TKSetRadio(w, item);
      rec->info1 = item - 8;
      Finish();
      return;
    case 11:
      rec->info2 = TKToggleCheck(w, 11) != 0 ? 1 : 0;
      UpdateAxisLabels(kAllWindows);
      if (GetDisplayBarItem(kAxisLabelsToolbarItem) != 0) RefreshGeoWindow(false, nullptr);
      if (gHooks.updateWrapMenuItem) gHooks.updateWrapMenuItem();
      Finish();
      return;
    case 13:
      ChooseWorkPiece();
      return;
    default:
      return;
  }
}

void HandleCSCaptionItem(int16_t item) {
  if (item == 2) SetCSWindowCaption();
}

void InstallContextWindowHandlers() {
  RegisterWindowItemHandler(kWGSettingsWindow, WindowItemHandler{[](int16_t, int16_t item) { HandleWGSettingsItem(item); }, nullptr});
  RegisterWindowItemHandler(kCSCaptionWindow, WindowItemHandler{[](int16_t, int16_t item) { HandleCSCaptionItem(item); }, nullptr});
}
