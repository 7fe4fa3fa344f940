#pragma once
// The Advanced Solid Modeling palette (CAdvSolids, window 152), the Surface Modeling palette
// (window 116) with its Sheet Revolve (117) and Sheet Loft (18) dialogs, and the Unstitch
// Options dialog (CUnstitchPrefs, window 222). The palettes dispatch to the solid and sheet
// operations; the operation types of the solid history map onto their items, so that the item
// of an operation being edited can be framed.
#include <cstdint>

#include "platform/events.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/item_picks.h"

enum : int16_t {
  kAdvSolidsWindow = 152,
  kSurfacePaletteWindow = 116,
  kSheetRevolveWindow = 117,
  kSheetLoftWindow = 18,
  kUnstitchOptionsWindow = 222,
};
enum : int16_t {
  kAdvSolidsDialog = 15027,
  kSurfacePaletteDialog = 15011,
  kSheetRevolveDialog = 15012,
  kSheetLoftDialog = 15022,
  kUnstitchOptionsDialog = 15100,
};
inline constexpr int16_t kAdvSolidsContextMenu = 334;

// The operations and dialogs these palettes open that live above the solids layer or come
// with later work. An empty hook does nothing.
struct AdvSolidsHooks {
  void (*openShellDialog)(bool open) = nullptr;       // Offset, window 113
  void (*openDraftDialog)(bool open) = nullptr;       // Draft, window 153
  void (*openSweepSheetDialog)(bool open) = nullptr;  // Sweep Sheet, window 111
  void (*openStitchDialog)(bool open) = nullptr;      // Stitch Utils, window 163
  void (*openExtendDialog)() = nullptr;               // the sheet extend dialog, window 224
  // Unstitch the listed solids (hideSources: the sources leave the view).
  void (*unstitchSolids)(bool hideSources) = nullptr;
  // Trim the listed sheets by the selected profiles / untrim them.
  void (*trimSheets)(bool optionKey, bool withUndo) = nullptr;
  void (*untrimSheets)(bool withUndo) = nullptr;
  // The context menu of a window at a global point.
  void (*contextMenu)(Point where, int16_t window) = nullptr;
};
void SetAdvSolidsHooks(const AdvSolidsHooks& hooks);
const AdvSolidsHooks& GetAdvSolidsHooks();

// ---- Operation types and palette items -----------------------------------------------------
// 9, 10, 31 -> 2; 29 -> 1; 30 -> 3; 33 -> 4; -1 otherwise.
int16_t AdvSolidsItemForOpType(int32_t type);
// 21 -> 1, 22 -> 2, 23 -> 3, 25 -> 4, 24 -> 5, 36 -> 6, 34 and 35 -> 7, 27 -> 8, 37 -> 9.
int16_t SurfaceItemForOpType(int32_t type);
// The frame around a palette item that marks the recorded operation being edited: drawn in
// red (on) or black (off) just outside the item. False when the window or item is missing.
bool FramePaletteItem(int16_t window, int16_t item, bool on);

// ---- Advanced Solid Modeling palette -------------------------------------------------------

class CPalState;

class CAdvSolids : public CDlog {
 public:
  CAdvSolids();
  ~CAdvSolids() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  // Same as GetItemPictID: 30030 + item, or 30130 + item pressed.
  int16_t ItemQuery(int16_t item, int16_t look) { return GetItemPictID(item, look); }

  // The dialog of a recorded operation opened as if its item were pressed.
  static void OpenDialogForOpType(int32_t type);
  // The item of a type on or off, redrawn (the dialogs release theirs when they close).
  static void SetOpButton(int32_t type, bool on);

 private:
  void InitAdvSolidsItems();
  CPalState* state_ = nullptr;
};

// The open palette (the object of slot 152), null when it is closed.
CAdvSolids* OpenAdvSolids();
void OpenAdvSolidsPalette();
void CloseAdvSolidsPalette();
inline constexpr int16_t GetAdvSolidsDialogId() { return kAdvSolidsDialog; }

// ---- Unstitch Options -----------------------------------------------------------------------

class CUnstitchPrefs : public CDlog {
 public:
  CUnstitchPrefs();
  ~CUnstitchPrefs() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void LoadUnstitchDefaults();
  void UpdateUnstitchEnabling();
  void ApplyUnstitchOptions();
};
// The answer of menu 334 over item 3 of window 152: entry 1 opens the dialog.
void OpenUnstitchOptions(int16_t entry);
CUnstitchPrefs* OpenUnstitchPrefs();

// ---- Surface Modeling palette ---------------------------------------------------------------
void ToggleSurfacePalette(bool on);
void InitSurfacePalette();
void SurfacePaletteItemHit(int16_t item, bool optionKey);
void ToggleSheetRevolveDialog(bool on);
void InitSheetRevolveDialog();
void SheetRevolveItemHit(int16_t item);
void SheetRevolveAnglePick(int16_t window, int16_t item, const ItemPick& pick);
void ToggleSheetLoftDialog(bool on);
void InitSheetLoftDialog();
void SheetLoftItemHit(int16_t item);

// The windows of the surface palette and its dialogs, and their item hits (false otherwise).
bool IsSurfacePaletteWindow(int16_t window);
bool SurfacePaletteDialogItemHit(int16_t window, int16_t item, bool optionKey);
