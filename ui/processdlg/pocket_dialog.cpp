/*
 * Builds the pocket dialog's tab strip and its pages, and switches between the pages.
 * OpenPocketProcessTabs makes one page per tab through the gPages table and publishes the tab
 * under construction in gBuilding. Later clicks arrive at TrackPocketTabs, which hands a newly
 * chosen tab to ShowPocketTab, and that picks the cursor item and lets ShowTabWindow swap the
 * windows. The tab strip's own selection is the record of the current tab, so there is no second
 * copy to keep in step. Calls to the rest of the program go through gHooks, where each pointer is
 * tested before use.
 */
#include "ui/processdlg/pocket_dialog.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "geometry/axis_labels.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/log.h"
#include "services/alerts.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "tools/material/material_callbacks.h"
#include "ui/dialogs/process_options.h"
#include "ui/framework/process_tab_group.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "ui/processdlg/pocket_main_tab.h"
#include "ui/processdlg/pocket_solids_tab.h"
#include "ui/processdlg/proc_dlog.h"
#include "ui/processdlg/dt_tab.h"
#include "ui/processdlg/pocket_cam_tab.h"

namespace {

constexpr int16_t kMaterialWindow = 23;
// Indexed directly by tab number, which is why entry 0 is a filler.
constexpr int16_t kTabWindows[8] = {0, 132, 133, 134, 135, 136, 369, 371};
constexpr int16_t kAxisTab = 7;
// The fields the two pocket pages both show (heights and the depth step): leaving one page with
// the cursor in one of them ends its editing so that the other page shows the committed value.
constexpr int16_t kSolidsShared[] = {17, 20, 22, 26, 28};
constexpr int16_t kMainShared[] = {3, 5, 7, 9, 12};

// Also indexed by tab number. Entry 0 is a filler, entry 6 starts empty, so that tab has no page
// until SetPocketTabPage gives it one, and entry 7 stays empty because the axis tab is opened by
// its own call.
std::array<PocketTabPage, 8> gPages{{{},
                                     {OpenPockMainTab, nullptr, nullptr},
                                     {OpenMillFeatTab, nullptr, nullptr},
                                     {OpenPockSolidTab, nullptr, nullptr},
                                     {OpenPktCamTab, nullptr, nullptr},
                                     {OpenDTTab, nullptr, DTTabShown}}};
PocketDialogHooks gHooks;
int16_t gBuilding = -1;

WindowPtr Win(int16_t n) { return GetWindowOfNumber(n); }

bool OneOf(int16_t item, const int16_t* list, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (list[i] == item) return true;
  return false;
}

// Ends the text editing of the window's current edit item when it is one of `shared`: the typed
// text is checked and committed as a change of the item, then the window has no edit item.
void EndSharedEditing(int16_t window, const int16_t* shared, size_t n) {
  WindowPtr w = Win(window);
  if (!w || !IsDialog(w)) return;
  const int16_t item = GetCurEditItem(window);
  if (!item || !OneOf(item, shared, n)) return;
  // Text that fails the check is not stored, yet the window still loses its edit item in the next
  // line.
  if (ValidateEditItem(window, item)) StoreItemByWindow(window, item);
  // The Dialog Manager takes -1 as no active edit item.
  reinterpret_cast<DialogPeek>(w)->editField = -1;
}

std::string ListText(int16_t list, int16_t index) {
  char text[256] = {};
  getlocalresstr(text, list, index);
  return text;
}

std::string CSName() { return GetCSNameString(int16_t(GetCurOpCS()), true); }

void SetTitle(int16_t window, int16_t item, const std::string& text) {
  if (Win(window)) TKSetItemTitle(window, item, text.c_str());
}

std::string AxisLabel(int32_t axis) {
  Str255 s{};
  int32_t sign = 0, row = 0;
  GetAxisLabelStr(s, int16_t(GetCurOpCS()), axis, true, &sign, &row);
  // The label comes back as a Pascal string: the length is in byte 0 and the characters start at
  // byte 1.
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

}  // namespace

// The answer for tab 7 does not depend on the machine; use PocketTabCount to learn whether the tab
// is there.
int16_t PocketTabWindow(int16_t tab) { return tab >= 1 && tab <= 7 ? kTabWindows[tab] : int16_t(0); }

int16_t PocketTabCount() { return MachineHasRotaryAxis() ? 7 : 6; }

// A new maker counts from the next build of the tab set, while cursorItem and prepare are read
// each time the tab is shown. Numbers outside 1 to 6 are ignored.
void SetPocketTabPage(int16_t tab, const PocketTabPage& page) {
  if (tab >= 1 && tab <= 6) gPages[size_t(tab)] = page;
}

void ResetPocketTabPages() {
  gPages = {{{},
             {OpenPockMainTab, nullptr, nullptr},
             {OpenMillFeatTab, nullptr, nullptr},
             {OpenPockSolidTab, nullptr, nullptr},
             {OpenPktCamTab, nullptr, nullptr},
             {OpenDTTab, nullptr, DTTabShown}}};
}

// Returns a reference into the table, so a later SetPocketTabPage shows through it. Other tab
// numbers share one empty record.
const PocketTabPage& GetPocketTabPage(int16_t tab) {
  static const PocketTabPage none{};
  return tab >= 1 && tab <= 6 ? gPages[size_t(tab)] : none;
}

void SetPocketDialogHooks(const PocketDialogHooks& hooks) { gHooks = hooks; }
const PocketDialogHooks& GetPocketDialogHooks() { return gHooks; }

int16_t PocketTabBeingBuilt() { return gBuilding; }

void OpenPocketProcessDialog(int16_t process, int16_t mode) {
  // A window that is already open is used again; NewDlogWindow runs only when window 131 is not
  // there. If it cannot be made, neither the title nor the tabs are touched.
  if (!Win(kProcessMainWindow) && !NewDlogWindow(kPocketDialogId, kProcessMainWindow)) {
    KvLogInfo("OpenPocketProcessDialog: dialog %d could not be made", int(kPocketDialogId));
    return;
  }
  SetProcDlogTitle(process);
  OpenPocketProcessTabs(process, mode);
}

bool OpenPocketProcessTabs(int16_t process, int16_t mode) {
  if (!Win(kProcessMainWindow)) {
    KvLogDebug("OpenPocketProcessTabs: window 131 is not open (process %d, mode %d)", process, mode);
    return false;
  }
  gBuilding = -1;
  const int16_t count = PocketTabCount();
  TKInitTabs(true, kProcessMainWindow, kPocketTabStrip, count, 1, kPocketTabTitles, 1, 5);
  // The pages are made from the last tab to the first, each with the tab being built recorded
  // and the tab strip's selection on it, as the pages' set-up reads them.
  for (int16_t tab = count; tab >= 1; --tab) {
    gBuilding = tab;
    TKSetSelectedTab(kProcessMainWindow, kPocketTabStrip, tab);
    const int16_t window = kTabWindows[tab];
    if (tab == kAxisTab) {
      // A page that cannot be made is logged and the loop goes on, so the other tabs still work. A
      // tab with no maker is passed over without a log line.
      if (!OpenAxisTab(window, false)) KvLogDebug("OpenPocketProcessTabs: no axis tab");
    } else if (gPages[size_t(tab)].make && !gPages[size_t(tab)].make(window)) {
      KvLogDebug("OpenPocketProcessTabs: tab %d made no page", tab);
    }
  }
  // Must be reset before anything is shown, since other code may ask PocketTabBeingBuilt and -1 is
  // its answer outside a build.
  gBuilding = -1;
  TKSetTabEnabled(kProcessMainWindow, kPocketTabStrip, 3, true);
  ShowWindowSlot(kProcessMainWindow, true);
  // Tab 1 current, the strip drawn with the window showing.
  TKSetSelectedTab(kProcessMainWindow, kPocketTabStrip, 1);
  OpenTabGroup(kProcessMainWindow);
  if (gHooks.enableMaterialDBItems && CustomMaterialDBActive(false)) gHooks.enableMaterialDBItems(true);
  if (gHooks.updateCAMPaletteItems) gHooks.updateCAMPaletteItems();
  if (gHooks.updateProcDlogItems) gHooks.updateProcDlogItems();
  return true;
}

void ShowPocketTab(int16_t tab, bool changed) {
  (void)changed;
  if (tab < 1 || tab > 7) return;
  GrafPtr saved = nullptr;
  // ShowTabWindow can change the current port, so it is kept here and put back at the end.
  GetPort(&saved);
  const int16_t window = kTabWindows[tab];
  int16_t item = 0;
  switch (tab) {
    case 1:
      item = 15;
      break;
    case 3:
      item = 1;
      break;
    case 4:
      // Cursor item and preparation are asked for only when the page's window exists, because
      // these callbacks work on that window.
      if (gPages[4].cursorItem && Win(window)) item = gPages[4].cursorItem(window);
      break;
    case 5:
    case 6:
      // Runs before the window is shown, so the page appears with its prepared contents.
      if (gPages[size_t(tab)].prepare && Win(window)) gPages[size_t(tab)].prepare(window);
      break;
    default:
      break;
  }
  ShowTabWindow(window, false, item, 0);
  // The strip is set only when it differs, which also covers callers that show a tab without a
  // click on the strip.
  if (Win(kProcessMainWindow) && TKGetSelectedTab(kProcessMainWindow, kPocketTabStrip) != tab)
    TKSetSelectedTab(kProcessMainWindow, kPocketTabStrip, tab);
  if (saved) SetPort(saved);
}

void TrackPocketTabs(Point click, bool showCurrent) {
  if (!Win(kProcessMainWindow)) return;
  int16_t current = TKGetSelectedTab(kProcessMainWindow, kPocketTabStrip);
  if (showCurrent) return ShowPocketTab(current, false);
  int16_t chosen = 0;
  TKTrackTabs(kProcessMainWindow, kPocketTabStrip, click, &current, &chosen);
  // A value of 0 means no tab was chosen, and choosing the current tab again changes nothing: the
  // material window stays open and the page is not redrawn.
  if (chosen == 0 || chosen == current) return;
  if (Win(kMaterialWindow))
    if (auto close = GetToolkitHooks().closeWindowByNumber) close(kMaterialWindow);
  ShowPocketTab(chosen, true);
}

// Swaps the visible page. The other pocket page's shared field is committed first, while its
// window is still as the user left it; then the group's other windows are hidden and this one is
// shown.
void ShowTabWindow(int16_t window, bool clip, int16_t item, int16_t clipItem) {
  if (window == kPocketMainPage)
    EndSharedEditing(kPocketSolidsPage, kSolidsShared, std::size(kSolidsShared));
  else if (window == kPocketSolidsPage)
    EndSharedEditing(kPocketMainPage, kMainShared, std::size(kMainShared));
  WindowPtr w = Win(window);
  // Checked before anything is hidden, so a tab without a window leaves the page now on screen in
  // place.
  if (!w) return;
  // The other pages of the group step aside for this one.
  for (int16_t other : kProcessTabPages)
    if (other != window)
      if (WindowPtr o = Win(other)) HideWindow(o);
  ShowWindow(w);
  // The range 0 to 32767 selects the whole text, so typing replaces the old value.
  if (item > 0 && IsDialog(w)) SelectDialogItemText(w, item, 0, 32767);
  SetFrontSlot(false);
  // In native mode the work ends here; what follows raises and draws the window by hand.
  if (ZMKXGetNativeMode()) return;
  BringToFront(w);
  SetPort(w);
  Rect port = w->portRect;
  // The window's clip region is saved because it is narrowed below for this one redraw.
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);
  if (clip && clipItem > 0) {
    RgnHandle area = NewRgn(), hole = NewRgn();
    RectRgn(area, &port);
    Rect r = TKGetItemRect(w, clipItem);
    RectRgn(hole, &r);
    // The drawing area becomes the port minus the item's rectangle. SetClip copies the region, so
    // both work regions can be disposed of straight away.
    DiffRgn(area, hole, area);
    SetClip(area);
    DisposeRgn(area);
    DisposeRgn(hole);
  }
  if (IsDialog(w)) DrawDialog(w);
  TKDrawVisibleItems(window);
  SetClip(savedClip);
  DisposeRgn(savedClip);
  // The whole port has just been drawn, so it is taken out of the update region; otherwise the
  // next update event would draw it again.
  ValidRect(&port);
}

void RefreshPocketCSTitles() {
  const std::string cs = CSName();
  if (Win(kPocketMainPage)) {
    SetTitle(kPocketMainPage, 25, ListText(5, 43));
    SetTitle(kPocketMainPage, 28, ListText(5, 44));
    SetTitle(kPocketMainPage, 192, cs + " " + ListText(5, 45));
  }
  if (Win(kPocketSolidsPage)) {
    SetTitle(kPocketSolidsPage, 30, ListText(5, 43) + " " + cs + " " + ListText(5, 45));
    SetTitle(kPocketSolidsPage, 62, ListText(5, 44) + " " + cs + " " + ListText(5, 45));
    SetTitle(kPocketSolidsPage, 9, ListText(0, 24) + " " + cs + " " + ListText(0, 25));
  }
  if (!Win(kPocketMainPage)) return;
  const std::string first = AxisLabel(0), second = AxisLabel(1);
  const struct {
    int16_t item;
    const std::string* axis;
    const char* sign;
  } radios[] = {{66, &first, "+"},  {67, &first, "-"},  {68, &second, "+"}, {69, &second, "-"},
                {71, &first, "-"},  {72, &first, "+"},  {73, &second, "-"}, {74, &second, "+"}};
  // With a first axis labelled X, radio 66 reads X+ and 67 reads X-. In the second set the order
  // of the signs is reversed: 71 reads X- and 72 reads X+.
  for (const auto& r : radios) SetTitle(kPocketMainPage, r.item, *r.axis + r.sign);
}

// After this call process type 2 has its tabs shown and tracked by the functions above.
void InstallPocketTabDispatch() {
  SetProcessTypeTabHandlers(2, ShowPocketTab, TrackPocketTabs);
}
