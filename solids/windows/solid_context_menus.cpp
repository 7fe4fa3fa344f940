/*
 * Runs the pop-up menus of a clicked solid or edge and carries out the choice. RunMenu makes a
 * small window for the click, lets the caller prepare the entries, tracks the mouse, cleans up and
 * hands back menu and entry, on which DoSolidMenuChoice or DoEdgeMenuChoice acts. Other windows
 * are reached through hooks, each tested before use. Face choices are only noted in file variables
 * for later reading, while the edge selection mode is kept in the user defaults and in the
 * document, and SyncEdgeSelDefaults brings the two together.
 */
#include "solids/windows/solid_context_menus.h"

#include <cstring>
#include <vector>

#include "document/partio/part_document.h"
#include "platform/cursors.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "solids/build/operation_edit.h"
#include "solids/build/rebuild.h"
#include "solids/build/solid_copies.h"
#include "solids/build/solid_history.h"
#include "solids/dialogs/edge_geometry_dialog.h"
#include "solids/modeller/edge_chain_select.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/body_bag_window.h"
#include "solids/windows/body_properties.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

namespace {

SolidMenuHooks gHooks;
// The menus set 0 for no face pick, or the entry 1 to 9 of a face submenu; gFaceSelect then tells
// adding from removing.
int32_t gFacePickMode = 0;
bool gFaceSelect = true;
bool gFacePlacement = false;

constexpr int16_t kHostItem = 1;
constexpr int16_t kBagTexts = 44;
constexpr int16_t kLastBaggedEntry = 13;
constexpr ResType kEdgeDefaultsType = FourCC("edge");
constexpr int16_t kEdgeDefaultsId = 1;
constexpr const char* kEdgeDefaultsName = "EdgeSelDefaults";
// Attribute manager request codes.
constexpr int32_t kAttribFace = 0x20001, kAttribEdge = 0x20002, kAttribSolid = 0x20004;

bool Bagged(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  return r && r->stashed;
}
bool AttribMgr() { return gHooks.attribMgrAvailable && gHooks.attribMgrAvailable(); }
bool SelectionEmpty() { return GetSolidSelectList().Count(0) < 1; }
// A copy, so that entry 2 can bag and unbag while walking it, whatever that does to the selection
// list.
std::vector<int32_t> SelectedSolids() {
  std::vector<int32_t> out;
  GetSolidSelectList().GetSolidsInOrder(out);
  return out;
}
void Enable(MenuHandle m, int16_t entry, bool on) {
  if (!m) return;
  if (on)
    EnableMenuItem(m, entry);
  else
    DisableMenuItem(m, entry);
}
// Every menu the pop-up may open must be in the hierarchical list for the choice to count.
// They come from the files a pop-up's own menu comes from, the flavour's first.
MenuHandle LoadedMenu(int16_t id) {
  // A menu already in the list is used as it stands and not inserted a second time.
  if (MenuHandle m = GetMenuHandle(id)) return m;
  const int16_t files[] = {refnums.flavorRefNum, refnums.lumStrRefNum, refnums.wizardRefNum,
                           gTextFileRefs.branches};
  MenuHandle m = nullptr;
  for (int16_t file : files) {
    if (file < 1) continue;
    CResFileSaver use(file, true);
    if (use.state() != 0) continue;
    if ((m = GetMenu(id)) != nullptr) break;
  }
  if (m) InsertMenu(m, hierMenu);
  return m;
}
void SetEntryText(MenuHandle m, int16_t entry, int16_t list, int16_t index) {
  char text[256] = {};
  getlocalresstr(text, list, index);
  // An empty text leaves the entry with the wording of the menu resource.
  if (m && text[0]) setmenuitemtext(m, entry, text);
}

void ShowInProperties(int32_t solid) {
  if (gHooks.showSolidProperties) gHooks.showSolidProperties(solid);
}
void CloseProperties() {
  if (gHooks.closeProperties) gHooks.closeProperties();
}
void CloseMulti() {
  if (gHooks.closeMultiProperties) gHooks.closeMultiProperties();
}

// A solid already in the wanted state is passed over, so a mixed selection can be sent one way
// without harm to those already there.
void BagOrUnbag(int32_t solid, bool bag) {
  if (bag) {
    if (Bagged(solid)) return;
    SetSolidStatus(solid, 0);
    SetBagClip(true);
    BagSolid(solid, false);
    SetBagClip(false);
    InvalSolidBox(solid);
  } else if (const int16_t row = FindBaggedSolid(solid); row > 0) {
    RestoreBagRow(row);
    UpdateAfterUnbag(false, true);
  }
}

// Opens window 123 at the click with its item 1 a pop-up of the menu, runs it and closes the
// window. Answers the chosen (menu, entry); entry 0 when nothing was chosen.
struct Choice {
  int16_t menu = 0;
  int16_t entry = 0;
};
template <typename Prepare>
Choice RunMenu(Point where, int16_t menuId, Prepare prepare) {
  Choice c;
  if (GetWindowOfNumber(kSolidMenuWindow)) return c;  // one menu at a time
  InitCursor();
  if (!NewDlogWindow(kSolidMenuDialog, kSolidMenuWindow)) return c;
  WindowPtr host = GetWindowOfNumber(kSolidMenuWindow);
  // 10 left of and 8 above the click, so that the first entry lies under the mouse.
  MoveWindow(host, int16_t(where.h - 10), int16_t(where.v - 8), true);
  TKInitPopUp(true, menuId, 1, kSolidMenuWindow, kHostItem, -1, true);
  HideWindow(host);
  MenuHandle menu = TKGetPopUpMenu(kSolidMenuWindow, kHostItem);
  // The window has to go here too: left open, it would make the test at the top turn down every
  // later menu.
  if (!menu) {
    CloseSlotWindow(kSolidMenuWindow);
    return c;
  }
  InsertMenu(menu, hierMenu);  // so that the preparation finds it by its id
  // The submenus live as long as the pop-up: the files they come from may close.
  std::vector<int16_t> loaded;
  // Only submenus that were not in the list before are noted, so that the clean-up below does not
  // dispose of a menu someone else inserted.
  if (menuId == kSolidMenuId)
    for (int16_t id : {kSolidTypeMenuId, kFacePickAddMenuId, kFacePickRemoveMenuId})
      if (!GetMenuHandle(id) && LoadedMenu(id)) loaded.push_back(id);
  prepare(menu);
  // Comes after the preparation, which cuts a bagged solid's menu down to 13 entries and would
  // take added ones with it.
  if (gHooks.appendPickEntries) gHooks.appendPickEntries(menu, where);
  int16_t chosenMenu = 0;
  const int16_t chosen = TKTrackPopUp(kSolidMenuWindow, kHostItem, false, &chosenMenu);
  if (chosen > 0) {
    // A choice in the pop-up's own menu is read back from the item; one in a submenu is the
    // tracked number itself, with that submenu's id.
    const bool own = chosenMenu <= 0 || chosenMenu == menuId;
    c.menu = own ? menuId : chosenMenu;
    c.entry = own ? TKGetPopUpValue(kSolidMenuWindow, kHostItem) : chosen;
  }
  CloseSlotWindow(kSolidMenuWindow);
  for (int16_t id : loaded) {
    // The handle is fetched first because DeleteMenu only takes the menu out of the list, after
    // which its id no longer finds it for disposal.
    MenuHandle sub = GetMenuHandle(id);
    DeleteMenu(id);
    if (sub) DisposeMenu(sub);
  }
  // The hook sees the choice first, with the window already closed. When it answers true the
  // choice is dealt with, and entry 0 keeps the callers from acting on it as well.
  if (c.entry > 0 && gHooks.choosePickEntry && gHooks.choosePickEntry(c.menu, c.entry)) c.entry = 0;
  return c;
}

}  // namespace

void SetSolidMenuHooks(const SolidMenuHooks& hooks) { gHooks = hooks; }
const SolidMenuHooks& GetSolidMenuHooks() { return gHooks; }

void SetFacePickMode(int32_t mode, bool select) {
  gFacePickMode = mode;
  gFaceSelect = select;
}
int32_t GetFacePickMode() { return gFacePickMode; }
bool GetFaceSelectFlag() { return gFaceSelect; }

bool FacePlacementRequested() { return gFacePlacement; }

bool IsControlClick(const EventRecord& event) { return (event.modifiers & controlKey) != 0; }

// Answers 1 when no user defaults file is open. A record that is missing or shorter than 4 bytes
// also gives 1, and a new record holding 1 is added. A stored value is handed back as it is,
// without a range check.
int32_t GetEdgeSelDefault() {
  if (refnums.userDefaultsRefNum < 1) return 1;
  Handle h = GetUserDefaultsRes(kEdgeDefaultsType, kEdgeDefaultsId);
  if (!h || !*h || GetHandleSize(h) < 4) {
    if (Handle made = NewHandle(4)) {
      const int32_t one = 1;
      std::memcpy(*made, &one, 4);
      AddUserDefaultsRes(made, kEdgeDefaultsType, kEdgeDefaultsId, kEdgeDefaultsName);
    }
    return 1;
  }
  int32_t m = 1;
  std::memcpy(&m, *h, 4);
  return m;
}

void SetEdgeSelDefault(int32_t mode) {
  // Reading the size back shows whether the resize worked. A false answer makes the document
  // branch add a new record; ChangedResource is what gets the new value written with the file.
  auto write = [mode](Handle h) {
    if (!h || !*h) return false;
    SetHandleSize(h, 4);
    if (GetHandleSize(h) != 4) return false;
    std::memcpy(*h, &mode, 4);
    ChangedResource(h);
    return true;
  };
  if (refnums.userDefaultsRefNum >= 1) {
    GetEdgeSelDefault();  // makes the record when it is missing
    write(GetUserDefaultsRes(kEdgeDefaultsType, kEdgeDefaultsId));
  }
  if (refnums.docRefNum >= 1) {
    if (!write(GetDocRes(kEdgeDefaultsType, kEdgeDefaultsId, true))) {
      if (Handle n = NewHandle(4)) {
        std::memcpy(*n, &mode, 4);
        AddDocResCk(n, kEdgeDefaultsType, kEdgeDefaultsId, kEdgeDefaultsName);
        // A home file below 0 means the handle did not become a resource and is still ours to
        // free. Once added it belongs to the Resource Manager and must not be disposed of here.
        if (HomeResFile(n) < 0) DisposeHandle(n);
      }
    }
  }
  SetPartChanged(true);
}

// The document wins: its record is copied over the user default, and only a document without one
// takes the user default. With no document open nothing is touched, the chain mode included.
bool SyncEdgeSelDefaults() {
  if (refnums.docRefNum < 1) return true;
  int32_t value = 1;
  Handle part = GetDocRes(kEdgeDefaultsType, kEdgeDefaultsId, true);
  if (part && *part) {
    if (GetHandleSize(part) >= 4) {
      std::memcpy(&value, *part, 4);
    } else {
      // A record cut short reads as the ordinary mode and is made whole again.
      SetHandleSize(part, 4);
      if (GetHandleSize(part) == 4) {
        std::memcpy(*part, &value, 4);
        ChangedResource(part);
        SetPartChanged(true);
      }
    }
    if (refnums.userDefaultsRefNum >= 1) {
      GetEdgeSelDefault();  // makes the record when it is missing
      Handle d = GetUserDefaultsRes(kEdgeDefaultsType, kEdgeDefaultsId);
      if (d && *d && GetHandleSize(d) >= 4) {
        std::memcpy(*d, &value, 4);
        ChangedResource(d);
      }
    }
  } else {
    value = GetEdgeSelDefault();
    if (Handle n = NewHandle(4)) {
      std::memcpy(*n, &value, 4);
      AddDocResCk(n, kEdgeDefaultsType, kEdgeDefaultsId, kEdgeDefaultsName);
      if (HomeResFile(n) < 0) DisposeHandle(n);
    }
    SetPartChanged(true);
  }
  // The two numbers run opposite ways: a stored 1 gives chain mode 0, a stored 0 or any other
  // value gives 1.
  SetEdgeChainMode(value != 1 ? 1 : 0);
  return true;
}

void InstallEdgeSelDefaults() { RegisterPartFlowStep("SyncEdgeSelDefaults", SyncEdgeSelDefaults); }

void EnableSolidMenuItems(int32_t solid) {
  MenuHandle m = GetMenuHandle(kSolidMenuId);
  const bool b = Bagged(solid);
  // The face entries need a solid outside the bag and the display bar's item 4 on; an unset hook
  // counts as off.
  const bool c = !b && gHooks.displayBarItem4On && gHooks.displayBarItem4On();
  for (int16_t id : {kFacePickAddMenuId, kFacePickRemoveMenuId}) {
    MenuHandle sub = LoadedMenu(id);
    for (int16_t k = 1; k <= 9; ++k) Enable(sub, k, c);
  }
  if (!m) return;
  Enable(m, 16, c);
  const bool e = SelectionEmpty();
  for (int16_t k : {2, 5, 13}) Enable(m, k, !e);
  for (int16_t k : {9, 10, 11, 12}) Enable(m, k, true);
  Enable(m, 6, AttribMgr());
  Enable(m, 7, AttribMgr() && !e);
  if (b)
    while (CountMenuItems(m) > kLastBaggedEntry) DeleteMenuItem(m, CountMenuItems(m));
}

void PrepareSolidMenu(int32_t solid) {
  MenuHandle m = GetMenuHandle(kSolidMenuId);
  if (MenuHandle types = LoadedMenu(kSolidTypeMenuId)) {
    const SolidRec* r = GetSolidRecPtr(solid);
    const int32_t t = r ? r->type : -1;
    // Types count from 0 and entries from 1, so type 2 checks entry 3. Without a record t + 1 is 0
    // and no entry is checked.
    for (int16_t k = 1; k <= CountMenuItems(types); ++k) CheckMenuItem(types, k, k == t + 1);
  }
  if (m && IsEditing()) SetEntryText(m, 9, kBagTexts, 1);
  // For a bagged solid the first two entries take out of the bag instead of putting in, so their
  // texts change too.
  if (m && Bagged(solid)) {
    SetEntryText(m, 1, kBagTexts, 2);
    SetEntryText(m, 2, kBagTexts, 3);
  }
  EnableSolidMenuItems(solid);
}

void DoSolidMenuChoice(int16_t menuId, int16_t entry, int32_t s, uint64_t face) {
  // The old pick mode ends with any choice made. SolidContextMenu does not call this for a menu
  // left without one, so the mode then stays.
  SetFacePickMode(0, true);
  if (entry <= 0) return;
  if (menuId == kSolidTypeMenuId) {
    if (entry > 5) return;
    // Entries 1 to 5 become types 0 to 4.
    ChangeSolidType(s, entry - 1);
    // A bagged solid also has a row in the bag window to bring up to date; a plug-in that is
    // present gets a message in place of the row being drawn.
    if (const int16_t row = FindBaggedSolid(s); row > 0) {
      const BodyBagViewHooks& bag = GetBodyBagViewHooks();
      if (bag.pluginPresent && bag.pluginPresent()) {
        if (bag.pluginMessage) bag.pluginMessage(4100, s, 3, nullptr);
      } else if (bag.drawRow) {
        bag.drawRow(row, true);
      }
    }
    InvalSolidBox(s);
    if (gHooks.propertiesOpen && gHooks.propertiesOpen()) ShowInProperties(s);
    return;
  }
  if (menuId == kFacePickAddMenuId || menuId == kFacePickRemoveMenuId) {
    // An entry above 9 leaves the mode at the 0 set on entry.
    if (entry <= 9) SetFacePickMode(entry, menuId == kFacePickAddMenuId);
    return;
  }
  if (menuId != kSolidMenuId) return;
  const bool b = Bagged(s);
  switch (entry) {
    case 1: BagOrUnbag(s, !b); break;
    case 2:
      // The direction comes from the clicked solid, read once before the loop: if it is outside
      // the bag the whole selection goes in, otherwise all of it comes out.
      for (int32_t n : SelectedSolids()) BagOrUnbag(n, !b);
      break;
    case 4:
      CloseProperties();
      CloseMulti();
      ShowInProperties(s);
      break;
    case 5: {
      // Several selected solids open the shared window, a single one the ordinary properties, and
      // an empty selection changes nothing.
      const std::vector<int32_t> sel = SelectedSolids();
      if (sel.size() > 1) {
        CloseProperties();
        if (gHooks.openMultiProperties) gHooks.openMultiProperties();
      } else if (sel.size() == 1) {
        CloseProperties();
        CloseMulti();
        ShowInProperties(sel.front());
      }
      break;
    }
    case 6:
      if (gHooks.attribRequest) {
        const bool faceMode = gHooks.displayBarItem4On && gHooks.displayBarItem4On();
        // The face is asked for only in face mode and with a face under the click; otherwise the
        // request is for the solid, with 0 as the face.
        if (faceMode && face != 0)
          gHooks.attribRequest(s, face, kAttribFace);
        else
          gHooks.attribRequest(s, 0, kAttribSolid);
      }
      break;
    case 7:
      if (gHooks.attribRequest) gHooks.attribRequest(-1, 0, -1);
      break;
    case 9: EditSolidOperation(s); break;
    case 10:
      // The rebuild takes its solids from the selection, so the clicked one must be in it first.
      if (!GetSolidSelectList().HasBody(s)) GetSolidSelectList().AddBody(s, true);
      RebuildSelectedSolids();
      break;
    case 11:
      if (gHooks.showSolidHistory) gHooks.showSolidHistory(s);
      break;
    case 12: ClearSolidHistory(s, false); break;
    case 13: ClearSolidHistory(-1, false); break;
    case 15: ToggleEdgesToGeometryDialog(true); break;
    // Only raises the flag; the caller learns of it through FacePlacementRequested once the menu
    // is done.
    case 16: gFacePlacement = true; break;
    default: break;  // 3, 8 and 14 open submenus
  }
}

void SolidContextMenu(Point where, int32_t solid, uint64_t face) {
  // Lowered before the menu runs, so that a request from an earlier click is not taken for this
  // one.
  gFacePlacement = false;
  const Choice c = RunMenu(where, kSolidMenuId, [solid](MenuHandle) { PrepareSolidMenu(solid); });
  if (c.entry > 0) DoSolidMenuChoice(c.menu, c.entry, solid, face);
}

void DoEdgeMenuChoice(int16_t entry, int32_t value, uint64_t edge) {
  if (entry <= 0) return;
  // Starts from the stored mode, so entry 6, which also reaches the writing below, puts back the
  // same value. Entry 1 and unlisted entries return before it.
  int32_t m = GetEdgeSelDefault();
  switch (entry) {
    case 1: ToggleEdgesToGeometryDialog(true); return;
    // The chaining of a double-clicked edge follows the flattest edges while m is 0 and the
    // edges between the same two surfaces while it is 1: the chain mode set below.
    case 3: m = 0; break;
    case 4: m = 1; break;
    case 6:
      if (edge != 0 && gHooks.attribRequest) gHooks.attribRequest(value, edge, kAttribEdge);
      break;
    default: return;
  }
  SetEdgeSelDefault(m);
  SetEdgeChainMode(m != 1 ? 1 : 0);
}

void EdgeContextMenu(Point where, int32_t value, uint64_t edge) {
  const Choice c = RunMenu(where, kEdgeMenuId, [](MenuHandle menu) {
    // A stored value other than 0 or 1 leaves both entries unchecked.
    const int32_t m = GetEdgeSelDefault();
    CheckMenuItem(menu, 3, m == 0);
    CheckMenuItem(menu, 4, m == 1);
    Enable(menu, 6, AttribMgr());
  });
  // Entry numbers mean something only within their own menu, so a choice from a submenu is not
  // taken for an edge entry.
  if (c.entry > 0 && c.menu == kEdgeMenuId) DoEdgeMenuChoice(c.entry, value, edge);
}
