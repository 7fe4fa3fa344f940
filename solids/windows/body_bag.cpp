/*
 * Keeps the list of bagged solids in two forms: a stashed flag in the solid's record, and numbered
 * rows that point back at the solids. BagSolid and RemoveFromBag change flag and row together, and
 * the commands and API calls that bag or restore go through those two. What is seen goes either to
 * a present plug-in as numbered messages or to the program's own window through hooks, and an
 * empty hook is skipped. Rows are remade from the flags once a solid table is loaded, and the
 * grid's settings come from a 9-byte defaults record.
 */
#include "solids/windows/body_bag.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/partio/defaults_store.h"
#include "document/partio/part_document.h"
#include "document/undo_registry.h"
#include "geometry/geo_attributes.h"
#include "platform/memory.h"
#include "platform/toolbox_util.h"
#include "services/progress.h"
#include "services/res_access.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_library.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

BodyBagViewHooks gHooks;

// Rows 1..count; index 0 is not used, 0 marks an empty row.
std::vector<int32_t> gRows(1, 0);

// iconRect runs top, left, bottom, right, so index 3 less index 1 is the width.
struct Grid {
  bool exists = false;
  bool keepArranged = true;
  int16_t iconRect[4] = {0, 0, 70, 70};
};
Grid gGrid;

constexpr size_t kBagDefaultsSize = 9;
constexpr int16_t kOpenIconSide = 78;  // a reopened part's icons when none was placed

int16_t Count() { return int16_t(gRows.size() - 1); }

bool Plugin() { return gHooks.pluginPresent && gHooks.pluginPresent(); }
int32_t Message(int32_t msg, int32_t a, int32_t b, void* block = nullptr) {
  return gHooks.pluginMessage ? gHooks.pluginMessage(msg, a, b, block) : 0;
}
void GeoRefresh() {
  if (gHooks.scheduleGeoRefresh) gHooks.scheduleGeoRefresh();
}
void MarkRedraw(int32_t solid) {
  if (gHooks.markForRedraw) gHooks.markForRedraw(solid);
}
bool EmptyRect(const int16_t r[4]) { return r[2] <= r[0] || r[3] <= r[1]; }
// The record is packed: its rectangle is read through a copy.
bool EmptyThumb(const SolidRec& rec) {
  int16_t t[4];
  std::memcpy(t, rec.thumbRect, sizeof t);
  return EmptyRect(t);
}

bool Stashed(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  return r && r->stashed;
}

// Gives a copy in ascending solid number, so callers can clear the selected flags while they walk
// it.
std::vector<int32_t> SelectedSolids() {
  std::vector<int32_t> out;
  for (int32_t n = 1; n <= SolidCount(); ++n) {
    const SolidRec* r = GetSolidRecPtr(n);
    if (r && r->selected && IsSolidLive(n)) out.push_back(n);
  }
  return out;
}
void Deselect(int32_t solid) {
  if (SolidRec* r = GetSolidRecPtr(solid)) r->selected = 0;
  GetSolidSelectList().RemoveBody(solid, false);
}

void PutLE16(uint8_t* p, int16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(uint16_t(v) >> 8);
}
int16_t GetLE16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }

}  // namespace

void SetBodyBagViewHooks(const BodyBagViewHooks& hooks) { gHooks = hooks; }
const BodyBagViewHooks& GetBodyBagViewHooks() { return gHooks; }

// ---- Rows ---------------------------------------------------------------------------------

int16_t FindBaggedSolid(int32_t solid) {
  // Empty rows hold 0, so a search for 0 would otherwise find one of them.
  if (solid <= 0) return 0;
  for (int16_t row = 1; row <= Count(); ++row)
    if (gRows[size_t(row)] == solid) return row;
  return 0;
}

int32_t GetBagRowSolid(int16_t row) {
  return row >= 1 && row <= Count() ? gRows[size_t(row)] : 0;
}

int16_t GetBagRowCount() { return Count(); }

bool IsBagRowLive(int16_t row) {
  const int32_t s = GetBagRowSolid(row);
  return s > 0 && Stashed(s);
}

// Takes the first empty row, so the others keep their numbers: with 5, 0, 9 the new solid gets row
// 2. It does not look for duplicates; BagSolid keeps them out by its test of the stashed flag.
int16_t AddBagRow(int32_t solid, bool draw) {
  int16_t row = 0;
  for (int16_t r = 1; r <= Count(); ++r) {
    if (gRows[size_t(r)] == 0) {
      row = r;
      break;
    }
  }
  if (row == 0) {
    gRows.push_back(solid);
    row = Count();
  } else {
    gRows[size_t(row)] = solid;
  }
  if (draw && gHooks.drawRow) gHooks.drawRow(row, true);
  return row;
}

void ClearBagRows() {
  // The rows go, and with them their cells of the window's grid.
  if (gHooks.freeGridCell)
    for (int16_t row = 1; row <= Count(); ++row) gHooks.freeGridCell(row);
  gRows.assign(1, 0);
  gRows.shrink_to_fit();
}

// ---- Bagging and restoring ---------------------------------------------------------------

void BagSolid(int32_t solid, bool open) {
  SolidRec* r = GetSolidRecPtr(solid);
  if (!r || r->stashed) return;
  if (open && gHooks.bagButtonOn && !gHooks.bagButtonOn() && gHooks.switchBagButtonOn)
    gHooks.switchBagButtonOn();
  // Called while the flag is still clear, just as RestoreBagRow calls it after the flag is
  // cleared.
  InvalSolidBox(solid);
  r = GetSolidRecPtr(solid);
  r->stashed = 1;
  const int16_t row = AddBagRow(solid, false);
  std::memset(r->thumbRect, 0, sizeof r->thumbRect);
  MarkSolidGroupChanged(1);
  if (gHooks.drawRow) gHooks.drawRow(row, true);
  if (Plugin()) {
    Message(4100, solid, 0);
    r = GetSolidRecPtr(solid);
    // Still empty after message 4100 means no usable rectangle was set, so the default bottom and
    // right are added: 0, 0, 0, 0 with defaults of 70 becomes 0, 0, 70, 70.
    if (EmptyThumb(*r)) {
      const BagDefaults d = LoadBagDefaults();
      r->thumbRect[2] = int16_t(r->thumbRect[2] + d.iconRect[2]);
      r->thumbRect[3] = int16_t(r->thumbRect[3] + d.iconRect[3]);
    }
  }
  GeoRefresh();
}

void RemoveFromBag(int32_t solid) {
  MarkRedraw(solid);
  SolidRec* r = GetSolidRecPtr(solid);
  if (!r || !r->stashed) return;
  // Looked up while the row still names the solid; the window hooks below and the emptying need
  // its number.
  const int16_t row = FindBaggedSolid(solid);
  const bool plugin = Plugin();
  if (!plugin && row > 0) {
    if (gHooks.endNameEdit) gHooks.endNameEdit(row);
    if (gHooks.freeGridCell) gHooks.freeGridCell(row);
    if (gHooks.eraseIcon) gHooks.eraseIcon(row);
  }
  r = GetSolidRecPtr(solid);
  r->stashed = 0;
  MarkSolidGroupChanged(1);
  // The row is emptied, not erased, so the rows after it keep their numbers.
  if (row > 0) gRows[size_t(row)] = 0;
  ClearSolidPicture(solid);
  if (plugin) Message(4100, solid, 1);
  // Only empty rows at the end are cut: 4, 0, 7 without 7 leaves just 4. Index 0 stops the search
  // and stays.
  size_t last = gRows.size() - 1;
  while (last > 0 && gRows[last] == 0) --last;
  gRows.resize(last + 1);
}

// Does nothing during a rebuild or for a row out of range, including the 0 FindBaggedSolid gives
// for no match, but beeps for an emptied row.
void RestoreBagRow(int16_t row) {
  if (gHooks.isRebuilding && gHooks.isRebuilding()) return;
  if (row < 1 || row > Count()) return;
  const int32_t solid = gRows[size_t(row)];
  if (solid == 0) {
    SysBeep(10);
    return;
  }
  // RemoveFromBag frees the same cell again, so the hook has to accept a cell already freed.
  if (!Plugin() && gHooks.freeGridCell) gHooks.freeGridCell(row);
  RemoveFromBag(solid);
  InvalSolidBox(solid);
  GeoRefresh();
}

// With a plug-in the last hook runs even when message 4103 answers 0; without one, a window that
// is not open ends the update early.
void UpdateAfterUnbag(bool rescroll, bool cam) {
  if (Plugin()) {
    if (Message(4103, 0, 0) != 0) Message(4099, 0, 0);
  } else if (gHooks.windowOpen && gHooks.windowOpen(false)) {
    if (gHooks.adjustScrollBar) gHooks.adjustScrollBar(rescroll ? -1 : 0);
  } else {
    return;
  }
  if (gHooks.refreshAfterUnbag) gHooks.refreshAfterUnbag(cam);
}

void BagSelectedSolids(bool clearSelection) {
  if (!gHooks.displayBarSolidsOn || !gHooks.displayBarSolidsOn()) return;
  // Taken before Deselect, which clears the flags the list is made from.
  const std::vector<int32_t> picked = SelectedSolids();
  if (picked.empty()) {
    SysBeep(10);
    return;
  }
  if (clearSelection)
    for (int32_t s : picked) Deselect(s);
  {
    ProgressScope progress = ProgressScope::ByKey(1, int32_t(picked.size()));
    for (int32_t s : picked) BagSolid(s, true);
  }
  if (gHooks.adjustScrollBar) gHooks.adjustScrollBar(picked.size() == 1 ? picked[0] : -1);
  MarkSolidGroupChanged(1);
}

void UnbagSelectedSolids() {
  const std::vector<int32_t> picked = SelectedSolids();
  {
    ProgressScope progress = ProgressScope::ByKey(49, int32_t(picked.size()));
    // The row is looked up afresh for each solid, as a removal may shorten the rows; the window is
    // updated once, after the loop.
    for (int32_t s : picked)
      if (Stashed(s)) RestoreBagRow(FindBaggedSolid(s));
  }
  UpdateAfterUnbag(true, true);
}

void DeleteBaggedSelection() {
  if (gHooks.nameEditing && gHooks.nameEditing()) return;
  std::vector<int32_t> picked = SelectedSolids();
  picked.erase(std::remove_if(picked.begin(), picked.end(), [](int32_t s) { return !Stashed(s); }),
               picked.end());
  if (picked.empty()) return;
  // A solid nothing else uses and that the history cannot make again is lost for good.
  const bool unrecoverable = std::any_of(picked.begin(), picked.end(), [](int32_t s) {
    const SolidRec* r = GetSolidRecPtr(s);
    return r && r->useCount == 0 && !IsBaseSolidOp(s);
  });
  // Without a confirm hook this counts as a refusal and nothing is deleted.
  if (unrecoverable && !(gHooks.confirmDelete && gHooks.confirmDelete())) return;
  PushUndoState(10);
  for (int32_t s : picked) {
    RemoveFromBag(s);
    MarkRedraw(s);
    SetSolidStatus(s, 2);
    Deselect(s);
    NotifySolidSimDirty(s);
  }
  RefreshSolidListWindow(true);
  MarkSolidGroupChanged(1);
}

void RebuildBagAtOpen() {
  // The rows are made anew from the flags, whatever an earlier part left.
  ClearBagRows();
  if (gHooks.resetScrollOrigin) gHooks.resetScrollOrigin();
  bool first = true;
  for (int32_t n = 1; n <= SolidCount(); ++n) {
    const SolidRec* r = GetSolidRecPtr(n);
    if (!r || !r->stashed || !IsSolidLive(n)) continue;
    // The first bagged solid's icon size sets the grid, moved to 0, 0: a rectangle 10, 20, 80, 90
    // gives 0, 0, 70, 70. It is set before AddBagRow draws the row.
    if (first) {
      first = false;
      int16_t rect[4] = {0, 0, kOpenIconSide, kOpenIconSide};
      if (!EmptyThumb(*r)) {
        rect[2] = int16_t(r->thumbRect[2] - r->thumbRect[0]);
        rect[3] = int16_t(r->thumbRect[3] - r->thumbRect[1]);
      }
      SetBagGridIconRect(rect);
    }
    AddBagRow(n, true);
  }
}

void SyncBagHighlight(int32_t solid, bool selected, bool second) {
  if (!Stashed(solid)) return;
  if (Plugin()) {
    // The third number is 4 for deselected, 5 for selected and 6 for selected as second. Without a
    // plug-in the second flag makes no difference.
    Message(4100, solid, !selected ? 4 : (second ? 6 : 5));
    return;
  }
  const int16_t row = FindBaggedSolid(solid);
  if (row == 0) return;
  if (gHooks.eraseIcon) gHooks.eraseIcon(row);
  if (gHooks.drawRow) gHooks.drawRow(row, true);
}

void RefreshSolidListWindow(bool rescroll) {
  if (Plugin()) {
    Message(4100, -1, -1);
  } else if (rescroll) {
    if (gHooks.adjustScrollBar) gHooks.adjustScrollBar(-2);
  } else if (gHooks.redrawWindow) {
    gHooks.redrawWindow();
  }
}

void ShowZizaRov(bool show) {
  if (!Plugin()) {
    if (show && gHooks.openWindow) gHooks.openWindow();
    if (!show && gHooks.closeWindow) gHooks.closeWindow();
    return;
  }
  Message(4102, show ? 1 : 0, 0);
  // Hiding the plug-in's window also deselects the bagged solids; unbagged ones stay selected.
  if (show) return;
  for (int32_t s : SelectedSolids())
    if (Stashed(s)) Deselect(s);
}

bool IsZizaRovOpen(bool collapsedCounts) {
  if (Plugin()) {
    if (Message(4103, 0, 0) == 0) return false;
    if (!collapsedCounts) return true;
    int32_t window = -1;
    // Message 4128 fills in the window number. A nonzero answer or a number left at -1 gives no
    // window to ask about, so the yes of 4103 stands.
    if (Message(4128, 0, 0, &window) != 0 || window == -1) return true;
    return !gHooks.windowOpen || gHooks.windowOpen(true);
  }
  return gHooks.windowOpen && gHooks.windowOpen(collapsedCounts);
}

// ---- Grid and defaults --------------------------------------------------------------------

BagDefaults LoadBagDefaults() {
  BagDefaults d;
  // With no user defaults file open the built-in values are used and nothing is written.
  if (refnums.userDefaultsRefNum < 1) return d;
  Handle h = GetUserDefaultsRes(FourCC("EngV"), kBagDefaultsId);
  if (!h || !*h || GetHandleSize(h) < Size(kBagDefaultsSize)) {
    // A short record is no record: the factory one takes its place.
    if (Handle made = NewHandle(Size(kBagDefaultsSize))) {
      uint8_t* p = reinterpret_cast<uint8_t*>(*made);
      p[0] = d.keepArranged;
      for (int i = 0; i < 4; ++i) PutLE16(p + 1 + 2 * i, d.iconRect[i]);
      AddUserDefaultsRes(made, FourCC("EngV"), kBagDefaultsId, "SolidStash.Eng");
    }
    return d;
  }
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
  d.keepArranged = p[0];
  for (int i = 0; i < 4; ++i) d.iconRect[i] = GetLE16(p + 1 + 2 * i);
  return d;
}

void StoreBagDefaults() {
  if (refnums.userDefaultsRefNum < 1) return;
  LoadBagDefaults();  // makes the record when it is missing
  // Fetched again, since LoadBagDefaults may have just added the record; if there is still none,
  // nothing is stored.
  Handle h = GetUserDefaultsRes(FourCC("EngV"), kBagDefaultsId);
  if (!h || !*h || GetHandleSize(h) < Size(kBagDefaultsSize)) return;
  uint8_t* p = reinterpret_cast<uint8_t*>(*h);
  p[0] = gGrid.keepArranged ? 1 : 0;
  for (int i = 0; i < 4; ++i) PutLE16(p + 1 + 2 * i, gGrid.iconRect[i]);
  MarkDlogDefaultsChanged(kBagDefaultsId, h);
}

void CreateBagGrid(bool keepArranged) {
  // Puts iconRect back to 0, 0, 70, 70, so a caller sets its own rectangle after this method, as
  // the part step in InstallBodyBag does.
  DisposeBagGrid();
  gGrid.exists = true;
  gGrid.keepArranged = keepArranged;
  const BagDefaults d = LoadBagDefaults();
  if (Plugin()) {
    uint8_t block[8] = {};
    block[0] = keepArranged ? 1 : 0;
    const int32_t width = d.iconRect[3] - d.iconRect[1];
    // The block has the flag in byte 0, the width in bytes 4 to 7 and zeros between; 0, 0, 70, 70
    // gives a width of 70.
    std::memcpy(block + 4, &width, 4);
    Message(4098, 2, 0, block);
  }
}

void DisposeBagGrid() { gGrid = Grid{}; }
bool BagGridExists() { return gGrid.exists; }
bool BagGridKeepArranged() { return gGrid.keepArranged; }
void GetBagGridIconRect(int16_t out[4]) { std::memcpy(out, gGrid.iconRect, sizeof gGrid.iconRect); }
void SetBagGridIconRect(const int16_t rect[4]) {
  std::memcpy(gGrid.iconRect, rect, sizeof gGrid.iconRect);
}

// ---- Plug-in API --------------------------------------------------------------------------

namespace {
// Gives the API's error codes: -1 for a number outside 1..SolidCount(), -2 for a solid that is not
// live.
int32_t CheckApiSolid(int32_t solid) {
  if (solid < 1 || solid > SolidCount()) return -1;
  if (!IsSolidLive(solid)) return -2;
  return 0;
}
}  // namespace

int32_t qv_BagSolid(int32_t solid) { return qv_BagSolidEx(solid, true); }

int32_t qv_BagSolidEx(int32_t solid, bool open) {
  if (const int32_t bad = CheckApiSolid(solid)) return bad;
  BagSolid(solid, open);
  return 0;
}

int32_t qv_UnBagSolid(int32_t solid) {
  if (const int32_t bad = CheckApiSolid(solid)) return bad;
  // A live solid that is not bagged still returns 0, with no window update.
  if (Stashed(solid)) {
    RestoreBagRow(FindBaggedSolid(solid));
    UpdateAfterUnbag(true, true);
  }
  return 0;
}

int32_t qv_DoZizaRov(bool show) {
  ShowZizaRov(show);
  return 0;
}

bool qv_IsZizaRovOpen() { return IsZizaRovOpen(true); }

// ---- Part life ----------------------------------------------------------------------------

void InstallBodyBag() {
  RegisterPartFlowStep("LoadSolidStashDefaults", [] {
    const BagDefaults d = LoadBagDefaults();
    CreateBagGrid(d.keepArranged != 0);
    SetBagGridIconRect(d.iconRect);
    return true;
  });
  // The hook table is read, changed in one member and written back, so hooks set by others stay.
  ModellerDatabaseHooks db = GetModellerDatabaseHooks();
  db.emptyBodyBagRows = [] {
    ClearBagRows();
    DisposeBagGrid();
  };
  SetModellerDatabaseHooks(db);
  SetSolidTableLoadedProc(RebuildBagAtOpen);
  // A commit gives the edited solid's row back to the part.
  SolidHistoryHooks history = GetSolidHistoryHooks();
  history.restoreFromBag = [](int32_t solid) {
    if (const int16_t row = FindBaggedSolid(solid)) RestoreBagRow(row);
    UpdateAfterUnbag(false, true);
  };
  SetSolidHistoryHooks(history);
}
