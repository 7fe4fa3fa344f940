#pragma once
// The body bag: solids put out of the way without being deleted. A bagged solid keeps its body
// and history; its `stashed` flag is set and it holds one row of the bag. Rows keep their
// numbers while their solid stays in the bag (the icon grid names occupants by row); an emptied
// row is reused by the next solid, and empty rows at the end are dropped.
#include <cstdint>

// What the bag reaches of its window (115), its icon grid, the bag plug-in and the shell; every
// empty hook gives the neutral answer: no window, no plug-in, no icon drawn.
struct BodyBagViewHooks {
  // The window and its icon grid.
  void (*drawRow)(int16_t row, bool clipped) = nullptr;  // places the icon in a free cell
  void (*freeGridCell)(int16_t row) = nullptr;
  void (*eraseIcon)(int16_t row) = nullptr;
  void (*endNameEdit)(int16_t row) = nullptr;
  bool (*nameEditing)() = nullptr;
  bool (*windowOpen)(bool collapsedCounts) = nullptr;
  void (*openWindow)() = nullptr;   // dialog 15010 as window 115
  void (*closeWindow)() = nullptr;
  void (*adjustScrollBar)(int32_t rescroll) = nullptr;
  void (*redrawWindow)() = nullptr;
  // The bag plug-in: present, and its numbered messages (the result of the message).
  bool (*pluginPresent)() = nullptr;
  int32_t (*pluginMessage)(int32_t message, int32_t a, int32_t b, void* block) = nullptr;
  // The shell: the body bag button (item 13 of the actions palette), the one-shot geometry
  // refresh, the redraw mark of a solid, the display toolbar's solid items, and the windows
  // refreshed after solids came back (solid list, geometry window in front, selection palettes,
  // delete button, with the CAM flag the CAM palette, the process dialog items).
  bool (*bagButtonOn)() = nullptr;
  void (*switchBagButtonOn)() = nullptr;
  void (*scheduleGeoRefresh)() = nullptr;
  void (*markForRedraw)(int32_t solid) = nullptr;
  bool (*displayBarSolidsOn)() = nullptr;
  void (*refreshAfterUnbag)(bool cam) = nullptr;
  // The OK/Cancel question before deleting solids the history cannot make again.
  bool (*confirmDelete)() = nullptr;
  // The solid rebuild is running.
  bool (*isRebuilding)() = nullptr;
  // A part's bag is made afresh: the window's remembered scroll origin starts again at 0.
  void (*resetScrollOrigin)() = nullptr;
};
void SetBodyBagViewHooks(const BodyBagViewHooks& hooks);
const BodyBagViewHooks& GetBodyBagViewHooks();

// ---- Rows ---------------------------------------------------------------------------------

int16_t FindBaggedSolid(int32_t solid);  // row 1..count, 0 none
int32_t GetBagRowSolid(int16_t row);     // 0 for an empty row or a row outside 1..count
int16_t GetBagRowCount();
bool IsBagRowLive(int16_t row);
int16_t AddBagRow(int32_t solid, bool draw);
void ClearBagRows();

// ---- Bagging and restoring ---------------------------------------------------------------

void BagSolid(int32_t solid, bool open);
void RemoveFromBag(int32_t solid);
void RestoreBagRow(int16_t row);
void UpdateAfterUnbag(bool rescroll, bool cam);
void BagSelectedSolids(bool clearSelection);
void UnbagSelectedSolids();
void DeleteBaggedSelection();
void RebuildBagAtOpen();
void SyncBagHighlight(int32_t solid, bool selected, bool second);
void RefreshSolidListWindow(bool rescroll);
void ShowZizaRov(bool show);
bool IsZizaRovOpen(bool collapsedCounts);

// ---- The icon grid and the bag's defaults ('EngV' 115 "SolidStash.Eng") -------------------

struct BagDefaults {
  uint8_t keepArranged = 1;
  int16_t iconRect[4] = {0, 0, 70, 70};  // top, left, bottom, right
};
inline constexpr int16_t kBagDefaultsId = 115;
// Reads the defaults, making the record when it is missing or short.
BagDefaults LoadBagDefaults();
// Defaults level 115: the grid's flag and icon rectangle.
void StoreBagDefaults();

void CreateBagGrid(bool keepArranged);
void DisposeBagGrid();
bool BagGridExists();
bool BagGridKeepArranged();
void GetBagGridIconRect(int16_t out[4]);
void SetBagGridIconRect(const int16_t rect[4]);

// ---- Plug-in API --------------------------------------------------------------------------

int32_t qv_BagSolid(int32_t solid);
int32_t qv_BagSolidEx(int32_t solid, bool open);
int32_t qv_UnBagSolid(int32_t solid);
int32_t qv_DoZizaRov(bool show);
bool qv_IsZizaRovOpen();

// Registers the part flow step "LoadSolidStashDefaults", the rows emptied with the part's
// modeller database and the rebuild of the rows at the end of the solid table's load.
void InstallBodyBag();
