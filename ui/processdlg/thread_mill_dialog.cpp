/*
 * Builds and runs the thread-milling dialog. CMThread makes the frame and its tab bar, whose pages
 * come from MakeTab: page 1 is a CMTTab1, page 2 the axis tab. CMTTab1 sets its items up from a
 * copy of the current process's record; later loads and stores go item by item through
 * LoadProcTabItem and CommitProcTabItem, so the right process must be current before the dialog is
 * built. The material and rotation windows are opened and closed by switches on the page.
 */
#include "ui/processdlg/thread_mill_dialog.h"

#include "document/op_info.h"
#include "services/alerts.h"
#include "geometry/coord_systems.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "document/op_rotary.h"
#include "document/processes.h"
#include "geometry/machine_def_seam.h"
#include "machine/workpieces/wp_table.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/font_resources.h"
#include "services/log.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/table/window_table.h"
#include "toolkit/taborder/tab_order.h"
#include "toolkit/toolkit_hooks.h"
#include "tools/material/material_callbacks.h"
#include "ui/dialogs/machining_calculator.h"
#include "ui/dialogs/process_options.h"
#include "ui/framework/machine_popups.h"
#include "ui/processdlg/machine_menus.h"
#include "ui/processdlg/plane_items.h"
#include "ui/processdlg/proc_popups.h"
#include "ui/processdlg/proc_tab_values.h"

namespace {

namespace TM = OpInfoThreadMill;

ThreadMillDialogHooks gHooks;

constexpr int16_t kPage = kThreadMillPageWindow;
constexpr int16_t kTabTitles = 142;
constexpr int16_t kCoolantMenu = 34;
constexpr int16_t kTMMaterialWindow = 23;
constexpr int16_t kTMAxisRotateWindow = 173;
constexpr int16_t kLabelList = 55;
constexpr int32_t kMaterialDBQuery = 4;
// The edits: item, label item, unit, kind; the first six store on every change.
struct Edit {
  int16_t item, label, unit, kind;
};
// SetUpItems walks this table three times, to create, load and order the edits, so the row order
// is also the tab order.
constexpr Edit kEdits[] = {{3, 4, 0, 14},  {5, 6, 0, 14},  {7, 8, 0, 14},   {9, 10, 0, 13},  {15, 16, 0, 8},
                           {18, 19, 0, 8}, {21, 22, 0, 0}, {24, 25, 0, 0}, {36, 37, 0, 0}, {39, 40, 4, 0}};
constexpr int16_t kStaticTexts[] = {17, 20, 23, 26, 38, 41, 48, 29, 32, 45, 46};

// Returns a copy that starts zeroed; a change to it reaches the process only through
// SetProcessOpInfo.
trOpInfo Record() {
  trOpInfo r{};
  GetProcessOpInfo(&r, GetCurrentProcess());
  return r;
}

bool IsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

std::string Text(int16_t list, int16_t index) {
  char text[256] = {};
  getlocalresstr(text, list, index);
  return text;
}

// Does nothing when the window is not open or the toolkit hook is unset.
void CloseByNumber(int16_t window) {
  if (!IsOpen(window)) return;
  if (auto close = GetToolkitHooks().closeWindowByNumber) close(window);
}

TextStyleBlock Style(const std::string& text) {
  FontRec font{0, 0};
  GetFontRes(&font, kOptionButtonFontRecord);
  return TKTextStyle(text.c_str(), font.font, font.size);
}

void InitTextSwitch(int16_t item, const std::string& text, bool on) {
  const TextStyleBlock style = Style(text);
  TKInitTextPictCOCO(true, on, kPage, item, &style, 0, 0);
  TKSetItemTitle(kPage, item, text.c_str());
}

// The change callback of the heights and values that are stored as they are typed.
void StoreOnChange(int16_t window, int16_t item) { CommitProcTabItem(window, item); }

// Returns an item number of the page made: 3, the first edit, for page 1, and the axis tab's
// default item for page 2. The result is 0 when the page could not be opened, the tab is unknown
// or the axis tab has no positive default item.
int16_t MakeTab(void*, int16_t tab, int16_t window) {
  if (tab == 2) {
    if (!OpenAxisTab(window, false)) return 0;
    CDlog* axis = DialogObjectOf(window);
    return axis && axis->GetDefaultItem() > 0 ? axis->GetDefaultItem() : int16_t(0);
  }
  if (tab != 1) return 0;
  if (!OpenNewDialog(new CMTTab1())) return 0;
  return 3;
}

}  // namespace

void SetThreadMillDialogHooks(const ThreadMillDialogHooks& hooks) { gHooks = hooks; }

int32_t ThreadMillHelpIndex(int16_t item) {
  // Item 35 gives 31735 and item 100 gives 33836. The second exceeds the 16-bit range, so
  // GetHelpIndex returns it as -31700.
  return item < 100 ? 31700 + item : 33936 - item;
}

CMThread::CMThread() : CProcDlog(kThreadMillFrameDlog, kProcDlogWindow) {
  if (!HasWindow()) return;
  SetProcDlogTitle(GetCurrentProcess());
  BuildProcDlogTabs(this, ProcDlogTabCount(3, MachineHasRotaryAxis()), kTabTitles, MakeTab, nullptr);
  FinishProcDlog();
}

CMThread::~CMThread() {
  // The rotation window is opened from item 54 of page 1, so it is closed here, before the base
  // destructor takes the pages down.
  if (IsOpen(kTMAxisRotateWindow)) CloseProcessOptionDialog(kTMAxisRotateWindow);
  // The frame's destructor closes the pages.
}

CMTTab1::CMTTab1() : CDlog(kThreadMillPageDlog, kPage, false) {
  if (!HasWindow()) return;
  SetUpItems();
}

CMTTab1::~CMTTab1() = default;

void CMTTab1::SetUpItems() {
  const int16_t s = kPage;
  trOpInfo r = Record();
  // Each pair of radios shares a group number, and the two tests are opposites, so exactly one of
  // the pair starts on.
  TKInitRadio(true, 1, r.get(TM::kDirection) == 0, s, 1, 0);
  TKInitRadio(true, 1, r.get(TM::kDirection) != 0, s, 2, 0);
  TKInitRadio(true, 2, r.get(TM::kFromWorkPiece) == 0, s, 31, 0);
  TKInitRadio(true, 2, r.get(TM::kFromWorkPiece) != 0, s, 34, 0);
  // The pair is hidden but still set from the record, so its items hold the stored choice.
  TKSetItemVisible(s, 31, false);
  TKSetItemVisible(s, 34, false);
  TKInitRadio(true, 3, r.get(TM::kInternal) == 0, s, 43, 0);
  TKInitRadio(true, 3, r.get(TM::kInternal) != 0, s, 44, 0);
  const int32_t coolant = r.get(OpInfoCommon::kCoolant);
  TKInitCheck(true, coolant != 0 ? 1 : 0, s, 28, 0);
  TKInitCheck(true, r.get(TM::kCheck42) ? 1 : 0, s, 42, 0);
  TKInitCheck(true, r.get(TM::kCheck51) ? 1 : 0, s, 51, 0);
  TKInitCheck(true, r.get(TM::kUseWorkgroup) ? 1 : 0, s, 59, 0);
  // The coolant menu holds what the machine offers; a record with coolant off shows entry 1.
  const int16_t coolantEntry = int16_t(coolant == 0 ? 1 : CoolCodeToMenu(coolant));
  TKInitPopUp(true, kCoolantMenu, coolantEntry, s, 27, 0, true);
  // The popup was made before its menu was filled, so the entry is set again once the machine's
  // entries are in. A coolant code without a positive entry falls back to entry 1.
  if (TKGetPopUpMenu(s, 27)) {
    BuildCoolantMenu(s, 27);
    TKSetPopUpValue(s, 27, coolantEntry > 0 ? coolantEntry : int16_t(1), false);
  }
  // With a single work piece there is nothing to choose, so the popup and its label are hidden.
  if (GetWPCount() > 1) {
    SetUpProcessWorkPiecePopUp(s, 57);
    TKInitStaticText(true, s, 58, 0);
  } else {
    TKSetItemVisible(s, 57, false);
    TKSetItemVisible(s, 58, false);
  }
  if (MachineHasRotaryAxis()) {
    TKSetItemVisible(s, 49, false);
    TKSetItemVisible(s, 48, false);
  } else {
    InitCSPopUp(s, 49, kCSTabMenu);
  }
  InitTextSwitch(35, Text(25, 3), CallMaterialDBCallback(kMaterialDBQuery, nullptr, 0) != 0);
  // The switch starts pressed when the rotation window is already open, so that its look agrees
  // with the window.
  InitTextSwitch(54, GetRotaryPositionText(GetProcessRotaryBlock(GetCurrentProcess()).value1), IsOpen(kTMAxisRotateWindow));
  TKInitButton(true, s, 52, 0);
  TKInitButton(true, s, 53, 0);
  for (const Edit& e : kEdits) {
    // The rows up to item 18 are 3, 5, 7, 9, 15 and 18; the other four get no change callback.
    const bool storeOnChange = e.item <= 18;
    TKInitNumericEditText(true, s, e.item, e.label, kTKCheckAny, 0, 0, 0, 0,
                          storeOnChange ? reinterpret_cast<void*>(&StoreOnChange) : nullptr, nullptr, nullptr);
  }
  for (int16_t item : kStaticTexts) TKInitStaticText(true, s, item, 0);
  TKSetItemVisible(s, 29, false);
  TKSetItemVisible(s, 32, false);
  TKSetItemTitle(s, 23, Text(kLabelList, 5).c_str());
  // A workgroup no longer in the part gives way to the first, stored at once.
  if (!InitWGPopUp(60, r, s)) SetProcessOpInfo(GetCurrentProcess(), r);
  // Values are loaded only now, because the edits must exist and the workgroup must be settled in
  // the record first.
  for (const Edit& e : kEdits) LoadItem(e.item);
  SetItemRealValue(s, 29, r.get(TM::kCP1));
  UpdateRotaryPlaneItems(s);
  // Reads checks 28 and 59, so it comes after both checks and their popups are set up.
  RefreshPage();
  for (const Edit& e : kEdits) AppendTabOrderItem(s, e.item);
}

void CMTTab1::RefreshPage() {
  TKEnableItem(kPage, 27, TKGetItemValue(kPage, 28) != 0);
  TKEnableItem(kPage, 60, TKGetItemValue(kPage, 59) != 0);
}

void CMTTab1::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  const int16_t s = kPage;
  switch (item) {
    case 1:
    case 2:
      TKSetRadio(s, item);
      // Runs after the radio has changed, since the plane items are brought up to date from the
      // new state.
      UpdateRotaryPlaneItems(s);
      break;
    case 27:
    case 60:
      TKTrackPopUp(s, item, true, nullptr);
      break;
    case 28:
    case 59:
      TKSetItemValue(s, item, TKGetItemValue(s, item) != 0 ? 0 : 1, true);
      // The check must hold its new value first, because RefreshPage enables the popup from it.
      RefreshPage();
      break;
    case 31:
    case 34:
    case 43:
    case 44:
      TKSetRadio(s, item);
      break;
    case 42:
    case 51:
      TKSetItemValue(s, item, TKGetItemValue(s, item) != 0 ? 0 : 1, true);
      break;
    case 35:
      // The switch is flipped first, so the value read next is the wanted state: 0 closes the
      // material window, anything else opens it. When the hook is unset or reports failure, a
      // second flip restores the switch.
      TKToggleTextPictItem(s, 35);
      if (TKGetItemValue(s, 35) == 0) {
        CloseByNumber(kTMMaterialWindow);
      } else if (!(gHooks.openMaterialWindow && gHooks.openMaterialWindow())) {
        TKToggleTextPictItem(s, 35);
      }
      return;
    case 49:
      DoCSPopUp(s, 49);
      return;
    case 52:
    case 53:
      HandleMaterialLookupItem(item);
      return;
    case 54:
      TKToggleTextPictItem(s, 54);
      // Here the window's real state decides between closing and opening, not the value of the
      // switch.
      if (IsOpen(kTMAxisRotateWindow))
        CloseProcessOptionDialog(kTMAxisRotateWindow);
      else
        OpenAxisRotate(s, 54);
      return;
    case 57:
      // The axis page's window number is passed only on a machine with a rotary axis, as that page
      // does not exist otherwise.
      TrackWorkPiecePopUp(s, 57, MachineHasRotaryAxis() ? kThreadMillAxisWindow : int16_t(0), 0);
      return;
    default:
      return;
  }
}

// Returns 1 for an item handed to the value table and 0 for one that is ignored.
int16_t CMTTab1::StoreItem(int16_t item) {
  // Only the items of the value table are stored; the switches, buttons and popups of other
  // windows store nothing.
  switch (item) {
    case 1: case 2: case 3: case 5: case 7: case 9: case 15: case 18: case 21: case 24: case 27: case 28:
    case 31: case 34: case 36: case 39: case 42: case 43: case 44: case 51: case 59: case 60:
      CommitProcTabItem(kPage, item);
      return 1;
    default:
      return 0;
  }
}

int16_t CMTTab1::LoadItem(int16_t item) {
  LoadProcTabItem(item, 1);
  return 1;
}

int16_t CMTTab1::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  (void)defaultIndex;
  return int16_t(ThreadMillHelpIndex(item));  // kept in 16 bits
}

int16_t CMTTab1::GetItemPictID(int16_t item, int16_t variant) {
  // Variant 1 selects the second picture of the switch, and every other variant the first; -1 is
  // the answer for items without a picture here.
  if (item == 35) return variant == 1 ? 3401 : 3301;
  if (item == 54) return variant == 1 ? 3403 : 3303;
  return -1;
}

void OpenThreadMillProcessDialog(int16_t process, int16_t mode) {
  (void)mode;
  // The constructors read the current process for the title and the items, so it is switched
  // before the dialog is made.
  if (GetCurrentProcess() != process) SetCurrentProcess(process);
  auto* dialog = new CMThread();
  if (!dialog->HasWindow()) {
    KvLogInfo("OpenThreadMillProcessDialog: dialog %d could not be made", int(kThreadMillFrameDlog));
    delete dialog;
  }
}
