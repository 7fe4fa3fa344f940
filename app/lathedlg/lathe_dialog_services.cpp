/*
 * Gives the lathe process dialogs one layer over the item toolkit, the process records and the
 * hooks that other subsystems fill. Record reads and stores both go to the process
 * LatheDialogProcess answers, so a dialog has to set that process before it fills its items.
 * ResetLatheItems belongs before the InitLathe functions, because it clears the item records they
 * fill. The hooks are tested at each call, so they may be set at any time.
 */
#include "app/lathedlg/lathe_dialog_services.h"

#include "app/process_entry.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "app/window_table.h"
#include "machine/def/mach_queries.h"
#include "services/alerts.h"
#include "tools/catalogue/insert_catalogue.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/holes/hole_services.h"
#include "services/font_resources.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/taborder/tab_order.h"
#include "platform/menus.h"
#include "geometry/coord_systems.h"
#include "ui/framework/machine_popups.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int16_t kLatheWorkPieceMenu = 327;
LatheDialogHooks gHooks;
// A negative value means that no process was chosen, and the current process is then looked up
// anew at each call.
int16_t gDialogProcess = -1;
uint32_t gHolderCloseMessage = 0;

std::string ListText(int16_t list, int16_t index) {
  char text[256] = {};
  getlocalresstr(text, list, index);
  return text;
}

}  // namespace

void SetLatheDialogHooks(const LatheDialogHooks& hooks) { gHooks = hooks; }
const LatheDialogHooks& GetLatheDialogHooks() { return gHooks; }

int16_t LatheDialogProcess() { return gDialogProcess >= 0 ? gDialogProcess : GetCurrentProcess(); }
void SetLatheDialogProcess(int16_t process) { gDialogProcess = process; }
// Answers the raw setting, not the process LatheDialogProcess would give. Handing the answer back
// later therefore restores "follow the current process" (-1) instead of pinning the process that
// was current at the time.
int16_t SwapLatheDialogProcess(int16_t process) {
  const int16_t was = gDialogProcess;
  gDialogProcess = process;
  return was;
}

// The record is zeroed before any test, so the caller has defined contents even on false. A
// process whose status is 0 counts as absent, just like a negative number.
bool ReadLatheDialogRecord(trOpInfo& info) {
  std::memset(&info, 0, sizeof info);
  const int16_t n = LatheDialogProcess();
  if (n < 0 || GetProcessStatus(n) == 0) return false;
  GetProcessOpInfo(&info, n);
  return true;
}

// Writes the whole record, so a change is made by reading, altering and storing while the same
// process stays selected. With no such process the record is dropped without a sign to the caller.
void StoreLatheDialogRecord(const trOpInfo& info) {
  const int16_t n = LatheDialogProcess();
  if (n >= 0 && GetProcessStatus(n) != 0) SetProcessOpInfo(n, info);
}

// False stands for an unset hook as well as for a module that did not act; the caller cannot tell
// the two apart.
bool CallDlogModule(int32_t module, int32_t action, int16_t process, int32_t flag) {
  return gHooks.callDlogModule && gHooks.callDlogModule(module, action, process, flag);
}

bool AutoLatheClearancesOn() { return gHooks.autoClearancesOn && gHooks.autoClearancesOn(); }
bool XSideChoiceAllowed() { return gHooks.xSideChoiceAllowed && gHooks.xSideChoiceAllowed(); }
int32_t PartWorkpieceCount() { return gHooks.workpieceCount ? gHooks.workpieceCount() : 1; }

std::string LengthUnitText() { return ListText(5, PartUnitsInches() ? 13 : 2); }

// The sign is an exclusive or of the check and the tool's answer: a checked item with a tool that
// cuts X plus gives "-", and unchecking it gives "+". Without a readable record the question is
// asked for tool -1.
void SetXSideTitle(int16_t window, int16_t checkItem, int16_t titleItem) {
  const bool checked = TKGetItemValue(window, checkItem) != 0;
  trOpInfo info;
  const int32_t tool = ReadLatheDialogRecord(info) ? GetProcessTool(LatheDialogProcess()) : -1;
  const bool xPlus = GetLTlCutXPlus(tool);
  TKSetItemTitle(window, titleItem, (ListText(18, 7) + (checked != xPlus ? "+" : "-")).c_str());
}

void RefreshXSideTitle() {
  SetXSideTitle(kLatheRoughWindow, 2, 90);
  SetXSideTitle(kLatheThreadWindow, 87, 88);
}

// The release comes first because it needs the menus still held in the item records, which the
// next call resets.
void ResetLatheItems(int16_t window) {
  TKReleaseItems(window);
  TKInitItemRecords(window);
  DisposeTabOrder(window);
}

// Every kind other than kTKRadDiaNumericEditText makes a plain numeric field. A change check
// passed with the radius/diameter kind has no effect.
void InitLatheNumber(int16_t window, int16_t item, int32_t kind, ItemPickProc pick, ItemChangeCheck changed) {
  if (kind == kTKRadDiaNumericEditText)
    TKInitRadDiaNumericEditText(true, window, item, 0, kTKCheckAny, 0, 0, 0, nullptr, nullptr,
                                pick ? AsExtra(pick) : nullptr);
  else
    TKInitNumericEditText(true, window, item, 0, kTKCheckAny, 0, 0, 0, 0, nullptr,
                          changed ? AsExtra(changed) : nullptr, pick ? AsExtra(pick) : nullptr);
}

// For items 24, 109 and 25 with 109 chosen, the group number is 24 and only 109 starts on. An
// empty list has no first item to name the group, so it returns before reading one.
void InitLatheRadios(int16_t window, std::initializer_list<int16_t> items, int16_t chosen) {
  if (items.size() == 0) return;
  const int16_t group = *items.begin();
  for (int16_t item : items) TKInitRadio(true, group, item == chosen, window, item, 0);
}

void InitLatheCheck(int16_t window, int16_t item, bool on) { TKInitCheck(true, on ? 1 : 0, window, item, 0); }

void InitLathePopUp(int16_t window, int16_t item, int16_t menuId, int32_t entry) {
  TKInitPopUp(true, menuId, int16_t(entry), window, item, 0, true);
}

// The pop-up is set up first because its menu can be fetched only afterwards. Without a menu it
// stays as set up, with entry 1 and no work pieces filled in.
void InitLatheWorkPiecePopUp(int16_t window, int16_t item) {
  InitLathePopUp(window, item, kLatheWorkPieceMenu, 1);
  MenuHandle menu = TKGetPopUpMenu(window, item);
  if (!menu) return;
  // Deleting from the last entry down keeps the remaining numbers valid; going upwards, each
  // deletion would renumber the entries still to go.
  for (int16_t n = CountMItems(menu); n > 0; --n) DeleteMenuItem(menu, n);
  const int32_t tg = GetProcessToolTG(LatheDialogProcess());
  FillTGWorkPiecePopUp(tg, GetCSWorkpiece(int16_t(GetCurOpCS())), window, item, nullptr);
}

namespace {
// The pop-up's menu holds only what the machine offers: it is filled after the set-up, and the
// entry selected once it has its entries (a menu the resource files lack keeps the entry).
void InitMachinePopUp(int16_t window, int16_t item, int16_t menuId, int32_t entry,
                      void (*build)(int16_t window, int16_t item)) {
  InitLathePopUp(window, item, menuId, entry);
  if (!TKGetPopUpMenu(window, item)) return;
  build(window, item);
  TKSetPopUpValue(window, item, int16_t(entry), false);
}
}  // namespace

void InitLatheCoolantPopUp(int16_t window, int16_t item, int32_t code) {
  InitMachinePopUp(window, item, 34, CoolCodeToMenu(code), BuildCoolantMenu);
}

// Turns a cycle type into a menu entry, counted from 1. If entries 1 to 3 had the types 5, 7 and
// 7, type 7 would select entry 2, since the search stops at the first match.
void InitLatheDrillCyclePopUp(int16_t window, int16_t item, int32_t type) {
  int32_t entry = 1;
  for (int32_t e = 1; e <= CountDrillCycles(); ++e) {
    if (DrillCycleMenuToType(e) == type) {
      entry = e;
      break;
    }
  }
  InitMachinePopUp(window, item, 33, entry, BuildDrillCycleMenu);
}

void InitLatheText(int16_t window, int16_t item, const std::string& text) {
  TKInitStaticText(true, window, item, 0);
  TKSetItemTitle(window, item, text.c_str());
}

void InitLatheTextPict(int16_t window, int16_t item, const char* text, int16_t fontRecord, bool on) {
  FontRec font{0, 0};
  GetFontRes(&font, fontRecord);
  const TextStyleBlock style = TKTextStyle(text, font.font, font.size);
  TKInitTextPictCOCO(true, on, window, item, &style, 0, 0);
}

// Windows gives the same number for the same string throughout a session, so a repeated call gets
// the number it had before. A failed registration yields 0, which adds no handler and reads the
// same as not yet registered.
uint32_t RegisterToolHolderCloseMessage() {
  gHolderCloseMessage = RegisterWindowMessageA("QV_TOOL_HOLDER_WINCLOSE");
  if (gHolderCloseMessage != 0) AddWinEventHook(2, gHolderCloseMessage, ToolHolderWinCloseHandler);
  return gHolderCloseMessage;
}

uint32_t ToolHolderCloseMessage() { return gHolderCloseMessage; }

// Ignores its arguments, as the message number alone tells what happened. The hook is looked up
// when the message arrives, so it may be set after the registration.
int32_t ToolHolderWinCloseHandler(void*, uint32_t, uintptr_t, intptr_t) {
  if (gHooks.holderWindowClosed) gHooks.holderWindowClosed();
  return 0;
}

void RefreshWorkpiecePopUp() {
  constexpr int16_t kWorkgroupWindow = 58;
  if (!GetWindowOfNumber(kWorkgroupWindow)) return;
  const WGRec* wg = GetWGRec(GetCurWG());
  if (!wg) return;
  const int16_t workpiece = wg->workpiece;
  if (gHooks.refreshWindow58Item) gHooks.refreshWindow58Item(wg->role == 0 ? 5 : 4);
  // The work-piece number serves directly as the pop-up entry, so 0 or less selects nothing. An
  // unset count hook answers 1 and leaves the pop-up alone.
  if (PartWorkpieceCount() >= 2 && workpiece > 0) TKSetPopUpValue(kWorkgroupWindow, 13, workpiece, true);
}

// The position counts from 0: position 0 of 5 reads "1/5". Holder types 2, 3 and 4 get no heading
// or insert text, and their description is appended to what the string already holds.
int32_t GetToolDescriptionText(int32_t tool, std::string& out, int32_t position, int32_t count) {
  const int32_t holder = GetLTlHolderType(tool);
  if (holder != 2 && holder != 3 && holder != 4) {
    char head[320];
    std::snprintf(head, sizeof head, "%s %d/%d\r", ListText(154, 2).c_str(), int(position + 1),
                  int(count));
    out = head;
    out += QVTools::InsertDesignationText(GetLTlType(tool), tool);
  }
  char holderText[256] = {};
  GetHolderDescription(tool, holderText);
  out += holderText;
  return 1;
}
