/*
 * Runs the frame of the process dialog: the tab bar, one window for each tab, the title and the
 * first showing. BuildProcDlogTabs makes the pages and notes a default item for each; ShowTab
 * later brings a page forward and selects that item's text. FinishProcDlog comes after the build,
 * to place and show the finished dialog. Tabs are numbered from 1, and ProcTabWindow turns a tab
 * into its fixed window number.
 */
#include "ui/processdlg/proc_dlog.h"

#include <cstdio>
#include <cstring>

#include "display/geowindow/display_services.h"
#include "document/processes.h"
#include "geometry/machine_def_seam.h"
#include "platform/dialogs.h"
#include "platform/native_windows.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "tools/material/material_callbacks.h"
#include "ui/framework/process_tab_group.h"
#include "ui/processdlg/tab_marks.h"

namespace {

// Shared by all dialogs. A hook may be empty, so each is tested before it is called.
ProcDlogHooks gHooks;

constexpr int16_t kTabWindows[7] = {132, 133, 134, 135, 136, 369, 371};
constexpr int16_t kNoTab = -1;
constexpr int32_t kTabResizeFlags = -3100;
constexpr int32_t kMaterialDBOpened = 4;

void CloseByNumber(int16_t window) {
  if (auto close = GetToolkitHooks().closeWindowByNumber) close(window);
}

// Changes only the selection kept in the item's record; it neither draws the bar nor switches
// windows.
void SetTabBarCurrent(int16_t window, int16_t tab) {
  if (DlogItemRec* r = TKItemRec(window, kProcTabBarItem)) r->data.tabs.selected = tab;
}

void IndexAlert(const char* function) { OK_Alert(function, "Index too large!", ""); }

}  // namespace

void SetProcDlogHooks(const ProcDlogHooks& hooks) { gHooks = hooks; }

// Tab 3 gives window 134. A number outside 1 to 7 gives 0, which ShowTab takes as "nothing to
// show".
int16_t ProcTabWindow(int16_t tab) { return tab >= 1 && tab <= 7 ? kTabWindows[tab - 1] : int16_t(0); }

void ResetProcTabBar(int16_t window) {
  if (DlogItemRec* r = TKItemRec(window, kProcTabBarItem)) {
    r->data.tabs.selected = kNoTab;
    r->data.tabs.tabWidth = kNoTab;
    r->data.tabs.tabHeight = kNoTab;
  }
}

CProcDlog::CProcDlog(int16_t dlogId, int16_t windowNumber) : CDlog(dlogId, windowNumber, false) {
  // An entry of 0 means that the tab has no default item, and ShowTabWindow then selects no text.
  std::memset(tabDefaultItem, 0, sizeof tabDefaultItem);
  ResetProcTabBar(windowNumber);
}

CProcDlog::~CProcDlog() {
  // Goes through all seven numbers, whichever tabs this dialog's kind has.
  for (int16_t w : kTabWindows) CloseByNumber(w);
}

// The result is passed on by ShowTab and, after a change of tab, by TrackTabClick.
int16_t CProcDlog::TabShown(int16_t) { return 0; }

int32_t GetTABDefET(const CProcDlog* dialog, int32_t index) {
  // Index 0 is accepted although tabs start at 1, so an entry can be looked up directly by its tab
  // number.
  if (index < 0 || index > 7) {
    IndexAlert("GetTABDefET: ");
    return -1;
  }
  return dialog->tabDefaultItem[index];
}

void SetTABDefET(CProcDlog* dialog, int32_t index, int16_t item) {
  if (index < 0 || index > 7) {
    IndexAlert("SetTABDefET: ");
    return;
  }
  // The cast turns -1 into 65535; ShowTab's cast back to int16_t gives -1 again.
  dialog->tabDefaultItem[index] = uint16_t(item);
}

void ShowTabWindow(int16_t window, int16_t defaultItem) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return;
  ZMKShowWindow(w);
  if (defaultItem != 0) SelectDialogItemText(w, defaultItem, 0, 32767);
  if (WindowPtr parent = GetWindowOfNumber(GetTabGroupMain(window))) HiliteWindow(parent, true);
  BringToFront(w);
  // In native mode the drawing by hand below is skipped.
  if (ZMKXGetNativeMode()) return;
  DrawDialog(w);
  TKUpdateStaticTexts(window, true);
  TKUpdateStaticTexts(window, false);
  TKDrawAllPictCOCO(window);
  TKDrawVisibleTextPictCOCO(window);
  TKDrawVisibleTextPictButtons(window);
  // ValidRect works on the current port, so the page's port is set first. Marking the area valid
  // after drawing keeps it from being drawn a second time by an update event.
  SetPortSlot(window);
  ValidRect(&w->portRect);
}

int16_t CProcDlog::ShowTab(int16_t tab) {
  // Showing a page can change the current port, so the caller's port is saved here and restored
  // before TabShown runs.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  if (const int16_t window = ProcTabWindow(tab)) ShowTabWindow(window, int16_t(tabDefaultItem[tab]));
  SetPort(saved);
  return TabShown(tab);
}

int32_t CProcDlog::TrackTabClick(Point globalPt, bool reshow) {
  const int16_t own = GetWindowNumber();
  // A reshow tracks no mouse; it shows the selected tab again.
  if (reshow) return ShowTab(TKGetSelectedTab(own, kProcTabBarItem));
  int16_t old = TKGetSelectedTab(own, kProcTabBarItem);
  int16_t chosen = 0;
  TKTrackTabs(own, kProcTabBarItem, globalPt, &old, &chosen);
  // A click that chose no tab, or the current one, leaves the pages and the material window alone.
  if (chosen == 0 || chosen == old) return chosen;
  CloseByNumber(kMaterialDBWindow);
  return ShowTab(chosen);
}

std::string ProcessDialogTitle(int16_t process) {
  char head[256] = "", kind[256] = "";
  getlocalresstr(head, kProcTitleList, kProcTitleEntry);
  const int32_t machine = GetProcessMachineType(process);
  const int32_t k = machine == 1 ? GetLProcessType(process) : GetMProcessType(process);
  // Kinds count from 0 but the strings from 1, so kind 0 takes string 1.
  getlocalresstr(kind, machine == 1 ? kLatheKindNames : kMillKindNames, int16_t(k + 1));
  char title[600];
  std::snprintf(title, sizeof title, "%s #%d %s", head, int(process), kind);
  return title;
}

void SetProcDlogTitle(int16_t process) {
  if (WindowPtr w = GetWindowOfNumber(kProcDlogWindow)) {
    Str255 p;
    c2pstrcpy(p, ProcessDialogTitle(process).c_str());
    SetWTitle(w, p);
  }
}

// A rotary axis adds one tab, except for kind 3, which goes from no tabs to two. An unknown kind
// gives -1.
int16_t ProcDlogTabCount(int32_t kind, bool rotary) {
  switch (kind) {
    case 0: return rotary ? 6 : 5;
    case 1: return rotary ? 6 : 5;
    case 2: return rotary ? 7 : 6;
    case 3: return rotary ? 2 : 0;
    case 4: return rotary ? 5 : 4;
    default: return -1;
  }
}

int16_t ProcDlogResource(int32_t kind) {
  static constexpr int16_t kRes[5] = {305, 123, 124, 310, 116};
  return kind >= 0 && kind < 5 ? kRes[kind] : int16_t(0);
}

int16_t ProcDlogTitleList(int32_t kind) {
  static constexpr int16_t kLists[5] = {141, 136, 137, 142, 134};
  return kind >= 0 && kind < 5 ? kLists[kind] : int16_t(0);
}

void BuildProcDlogTabs(CProcDlog* dialog, int16_t count, int16_t titleList, ProcTabMaker make, void* context) {
  TKInitTabs(true, kProcDlogWindow, kProcTabBarItem, count, 1, titleList, 1, kProcTabBarStyle);
  WindowPtr parent = GetWindowOfNumber(kProcDlogWindow);
  // A thread-milling dialog without a rotary axis has no bar but still its main tab.
  const int16_t last = count > 0 ? count : int16_t(1);
  // Runs backwards so that tab 1, the one left selected, is created last: a count of 5 makes 5, 4,
  // 3, 2, 1.
  for (int16_t tab = last; tab >= 1; --tab) {
    SetTabBarCurrent(kProcDlogWindow, tab);
    ZMKXSetCreationParent(0, parent);
    ZMKXSetResizeFlags(nullptr, kTabResizeFlags, 0);
    const int16_t item = make ? make(context, tab, ProcTabWindow(tab)) : int16_t(0);
    // The parent is cleared after each page so that windows made later do not get it.
    ZMKXSetCreationParent(0, nullptr);
    // A page whose window was not made keeps its default item of 0.
    if (dialog && GetWindowOfNumber(ProcTabWindow(tab))) SetTABDefET(dialog, tab, item);
  }
  SetTabBarCurrent(kProcDlogWindow, 1);
}

void FinishProcDlog() {
  WindowPtr w = GetWindowOfNumber(kProcDlogWindow);
  if (!w) return;
  // Done before the window is shown, so that it does not appear in one place and then jump to
  // another.
  const bool placed = AlignToDlogPos(w, 0);
  ShowWindowSlot(kProcDlogWindow, true);
  OpenTabGroup(kProcDlogWindow);
  if (CallMaterialDBCallback(kMaterialDBOpened, nullptr, 0) != 0 && gHooks.enableMaterialDBItems)
    gHooks.enableMaterialDBItems(true);
  if (GetWindowOfNumber(kProcCAMPaletteWindow) && gHooks.updateCAMPaletteItems) gHooks.updateCAMPaletteItems();
  UpdateProcDlogItems();
  // Reached with the dialog fully shown; the position is marked only when AlignToDlogPos returned
  // false.
  if (!placed) MarkDlogPos(w, 0);
}
