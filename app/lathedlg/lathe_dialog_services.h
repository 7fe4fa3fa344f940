#pragma once
// What the lathe process dialogs share: the process being edited, the process defaults they
// store (SaveProcessDefaults, CopySharedLatheDefaults of the document), the dialog modules and
// the part settings (hooks the owning subsystems fill; an unset hook gives the neutral answer),
// the coolant and drill-cycle pop-ups of the current machine (their mappings are the process
// dialogs' own, ui/processdlg/machine_menus.h), the X-side title and the window services of the
// lathe dialogs.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "document/defaults/process_sections.h"
#include "document/defaults/shared_process_defaults.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/item_picks.h"
#include "ui/processdlg/machine_menus.h"

struct trOpInfo;

// Lathe process dialog windows.
enum : int16_t {
  kLatheRoughWindow = 69,
  kLatheThreadWindow = 70,
  kLatheDrillWindow = 71,
  kRoughSubWindow = 77,
  kPartInfoWindow = 81,
};
// Defaults sections of the lathe process kinds.
enum : int16_t {
  kRoughDefaults = 8,
  kThreadDefaults = 9,
  kDrillDefaults = 10,
  kRoughSecondDefaults = 11,
  kRoughSubDefaults = 13,
  kLathePositionDefaults = 14,
  kRoughMethodDefaults = 37,
};

struct LatheDialogHooks {
  // The external dialog modules (2 = plunge roughing); false when none acted.
  bool (*callDlogModule)(int32_t module, int32_t action, int16_t process, int32_t flag) = nullptr;
  bool (*autoClearancesOn)() = nullptr;      // the part's automatic lathe clearances
  bool (*xSideChoiceAllowed)() = nullptr;    // the part setting that offers the X-side choice
  int32_t (*workpieceCount)() = nullptr;     // 1 when unset
  bool (*customMaterialState)() = nullptr;   // callback 4 of the custom material database
  // The holder window closed: the tool dialog refreshes the holder of the edited tool.
  void (*holderWindowClosed)() = nullptr;
  // Redraws item 4 or 5 of the workgroup window (58).
  void (*refreshWindow58Item)(int16_t item) = nullptr;
};
void SetLatheDialogHooks(const LatheDialogHooks& hooks);
const LatheDialogHooks& GetLatheDialogHooks();

// The process the open lathe dialog edits.
int16_t LatheDialogProcess();
void SetLatheDialogProcess(int16_t process);
// Sets the edited process and answers the setting it replaces (-1: none, the current process).
int16_t SwapLatheDialogProcess(int16_t process);
// Copies the edited process's record; false (info zeroed) when there is no such process.
bool ReadLatheDialogRecord(trOpInfo& info);
void StoreLatheDialogRecord(const trOpInfo& info);

bool CallDlogModule(int32_t module, int32_t action, int16_t process, int32_t flag);
bool AutoLatheClearancesOn();
bool XSideChoiceAllowed();
int32_t PartWorkpieceCount();


// The length unit text: text 13 of string list 5 in inch parts, 2 in metric parts.
std::string LengthUnitText();
// The X-side title: text 7 of string list 18 and "+" when the check item's state differs from
// the tool's cut-X-plus answer, "-" otherwise.
void SetXSideTitle(int16_t window, int16_t checkItem, int16_t titleItem);
void RefreshXSideTitle();

// ---- Item set-up on the dialog toolkit ------------------------------------------------------
// The open dialog of the window starts afresh: every record Generic and disabled again (the
// pop-ups' menus released) and no tab order of its own.
void ResetLatheItems(int16_t window);
// A number field, enabled: a NumericEditText (kind 11) or a RadDiaNumericEditText (17) taking
// any number; pick: the procedure a pick from the geometry window goes to; changed: the check
// that tells whether the shown value counts as an edit (a NumericEditText only).
void InitLatheNumber(int16_t window, int16_t item, int32_t kind = kTKNumericEditText,
                     ItemPickProc pick = nullptr, ItemChangeCheck changed = nullptr);
// A radio group of the items (its group number the first item's); the chosen one is on (none
// when it is not among them).
void InitLatheRadios(int16_t window, std::initializer_list<int16_t> items, int16_t chosen);
void InitLatheCheck(int16_t window, int16_t item, bool on);
void InitLathePopUp(int16_t window, int16_t item, int16_t menuId, int32_t entry);
// The coolant pop-up (menu 34, filled with the current machine's coolants) showing the code's
// entry, and the drill-cycle pop-up (menu 33, the machine's usable further cycles) showing the
// entry of the first cycle of that type (the first entry when none has it).
void InitLatheCoolantPopUp(int16_t window, int16_t item, int32_t code);
// The work-piece pop-up (menu 327) listing the work pieces the process tool's turret group
// reaches, "number:name" each, the current operation CS's work piece selected; nothing of the
// menu's own entries.
void InitLatheWorkPiecePopUp(int16_t window, int16_t item);
void InitLatheDrillCyclePopUp(int16_t window, int16_t item, int32_t type);
void InitLatheText(int16_t window, int16_t item, const std::string& text);
// A text-and-picture switch with a text in the font of a font record.
void InitLatheTextPict(int16_t window, int16_t item, const char* text, int16_t fontRecord, bool on);

// ---- Window services -------------------------------------------------------------------------
// Registers "QV_TOOL_HOLDER_WINCLOSE" and adds the holder-window close handler for its number
// to the main window's row 2 (once however often it runs). The number registered.
uint32_t RegisterToolHolderCloseMessage();
uint32_t ToolHolderCloseMessage();  // 0 until registered
int32_t ToolHolderWinCloseHandler(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Tool description of the tool dialog: for holder types other than 2, 3 and 4, text 2 of string
// list 154, " position+1/count" and a carriage return, then the insert description; then the
// holder description. Returns 1.
// The workgroup window (58), when open: its item 5 redrawn for a part-geometry workgroup, item 4
// for a stock workgroup; with two or more work pieces its pop-up 13 shows the current
// workgroup's work piece.
void RefreshWorkpiecePopUp();
int32_t GetToolDescriptionText(int32_t tool, std::string& out, int32_t position, int32_t count);
