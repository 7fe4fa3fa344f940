#pragma once
// The prompt window (window 11, DLOG 14002) set up from a prompt record: the entry labels,
// their fields (entity labels or numbers), the coordinate rows and the two layouts; its item hits
// (cancel, OK, apply) end the prompt or apply the construction of the palette state.
#include "toolkit/dlog/cdlog.h"
#include "ui/dialogs/cadpalette/construction_prompt.h"

#include <cstdint>

// Items of window 11.
inline constexpr int16_t kPromptCancelItem = 1;
inline constexpr int16_t kPromptOKItem = 2;
inline constexpr int16_t kPromptApplyItem = 3;
inline constexpr int16_t kPromptExtraCommandItem = 26;
inline constexpr int16_t kPromptItemCount = 59;
// Entry n (0 to 3): label item 4 + 2n, field 5 + 2n, unit text 14 + n.
constexpr int16_t PromptLabelItem(int n) { return int16_t(4 + 2 * n); }
constexpr int16_t PromptFieldItem(int n) { return int16_t(5 + 2 * n); }
constexpr int16_t PromptUnitItem(int n) { return int16_t(14 + n); }
// Coordinate row r (0 to 2) starts after item 30 + 10 r: X, Y and Z fields at +1, +4, +7, each
// with its frame after it and its axis letter after that.
constexpr int16_t PromptCoordItem(int row, int axis) { return int16_t(31 + 10 * row + 3 * axis); }

struct PromptSetupHooks {
  bool (*plainLathe)() = nullptr;  // a lathe part without live tooling: no Z fields
  bool (*anySelected)() = nullptr;
  // OK and apply: the construction of the palette state (DoConstruction).
  void (*applyConstruction)() = nullptr;
  // Function 13, the extra command of item 26.
  void (*runExtraCommand)() = nullptr;
  // The pictures of the OK and apply items (2 and 3) as the palettes name them.
  int16_t (*itemPicture)(int16_t item) = nullptr;
  // Window 11 placed against the CAD palette (window 10).
  void (*alignToPalette)() = nullptr;
  // An entry field (5, 7, 9, 11) was edited: OK and Apply follow whether every entry is filled.
  void (*entryEdited)() = nullptr;
  // Items 24 and 25: the workgroup list switch and the workgroup settings window (58), as the
  // CAD palette's own items do them but on window 11.
  void (*workgroupListItem)(int16_t window, int16_t item) = nullptr;
  void (*workgroupSettingsItem)(int16_t window, int16_t item) = nullptr;
};
void SetPromptSetupHooks(const PromptSetupHooks& hooks);

class CPromptWindow : public CDlog {
 public:
  CPromptWindow();
  void ItemHit(int16_t item, EventRecord& event) override;
};

// Sets up the open window 11 from the record.
void SetupPromptWindow(const PromptRecord& rec);
// Opens DLOG 14002 into window 11 with the edit font of 'fntr' 11 and sets it up; false when the
// dialog could not be made.
bool OpenPromptDialog(const PromptRecord& rec);
// The item map of window 11 (item to function; 15 and above: nothing) and the item hit.
int32_t PromptItemFunction(int16_t item);
void HandlePromptItem(int16_t item);

// The tool state to go back to when picking among candidates ends: 40 (none) unless the prompt's
// Apply started the picking, then the state it applied in (not 3 or 15). The palette's reset
// clears it.
int32_t GetReturnToolState();
void ClearReturnToolState();

// What window 11 hands to the windows whose numeric items follow it: the construction mode it
// shows (the palette state) and byte 56 of its stored settings (method 14's switch, which radios
// 22 and 23 show): the stored record of the part's units, else the record's factory value.
int16_t PromptWindowMode();
bool PromptSettingsByte56();
