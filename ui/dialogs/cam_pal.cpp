/*
 * Builds and runs the palette in window 13: it chooses the dialog, fits the window to its tiles,
 * keeps pictures and button states in line with mill or lathe, and turns clicks into item numbers
 * for the shell's hooks. The lathe flag selects pictures, states and tile order, so a change of
 * type goes through SetMachineType, which refreshes all three. Custom tiles are not dialog items:
 * Relayout hands out their rectangles, Update draws them and hit-testing reports them as -100 and
 * below. The hooks, the tile functions, the base size and the remembered type are file-wide and
 * outlive a single palette object.
 */
#include "ui/dialogs/cam_pal.h"

#include "geometry/machine_def_seam.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/font_resources.h"
#include "solids/selection/solid_list.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

#include <string>

namespace {

CamPalHooks gHooks;
CamPalCustomTiles gTiles;
// Carries the type from one palette object to the next: the destructor writes it and the
// constructor reads it for the live tooling dialog.
bool gRememberedLathe = false;
// The palette's own width and height as its dialog resource gives them.
int16_t gBaseWidth = 0;
int16_t gBaseHeight = 0;

constexpr int16_t kButtonsFontRecord = 20;
constexpr int16_t kActionsPaletteWindow = 2;
constexpr int16_t kCamActionsItem = 4;
constexpr int16_t kOperationListWindow = 3;
constexpr int16_t kToolListWindow = 4;
constexpr int16_t kProcessListWindow = 5;
// The dialog manager keeps a hidden item this far to the right.
constexpr int16_t kHiddenOffset = 16384;

std::string LocalText(int16_t list, int16_t index) {
  char buf[256] = {};
  getlocalresstr(buf, list, index);
  return buf;
}

bool SupportsUtility() { return gHooks.supportsUtilityProcesses && gHooks.supportsUtilityProcesses(); }

int32_t CustomCount(bool lathe) { return gTiles.count ? gTiles.count(lathe) : 0; }

// Without a table function the row is the five standard tiles in item order, so callers loop over
// keys in one way whether or not custom tiles exist.
std::vector<CamPalOrderKey> OrderKeys(bool lathe) {
  if (gTiles.orderKeys) return gTiles.orderKeys(lathe);
  std::vector<CamPalOrderKey> keys;
  for (int16_t item = 3; item <= 7; ++item) keys.push_back({false, item, -1, 1, true});
  return keys;
}

// Answers the item's real place even while it is hidden: a stored left of 16424 comes back as 40.
// Widths and neighbours can thus be worked out for hidden items too. Without the window the box is
// empty.
Rect ItemBox(int16_t item) {
  DialogPtr d = GetWindowOfNumber(kCamPalWindow);
  Rect box{0, 0, 0, 0};
  if (!d) return box;
  int16_t type = 0;
  Handle h = nullptr;
  GetDialogItem(d, item, &type, &h, &box);
  if (box.left >= kHiddenOffset) {
    box.left = int16_t(box.left - kHiddenOffset);
    box.right = int16_t(box.right - kHiddenOffset);
  }
  return box;
}

int16_t Width(const Rect& r) { return int16_t(r.right - r.left); }

// Only the left and right edges change; a hidden item stays hidden at its new place.
void MoveItemH(int16_t item, int16_t left) {
  DialogPtr d = GetWindowOfNumber(kCamPalWindow);
  if (!d) return;
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(d, item, &type, &h, &box);
  // Hiding is encoded in the left edge itself, so the offset has to be put back: moving a hidden
  // item to 40 stores 16424.
  const bool hidden = box.left >= kHiddenOffset;
  const int16_t w = Width(box);
  box.left = int16_t(left + (hidden ? kHiddenOffset : 0));
  box.right = int16_t(box.left + w);
  SetDialogItem(d, item, type, h, &box);
  // The toolkit record holds its own copy of the rectangle, which must follow the dialog manager's
  // or the two would disagree about where the item is.
  if (DlogItemRec* r = TKItemRec(kCamPalWindow, item)) r->rect = box;
}

void SetPressed(int16_t item, bool on, bool redraw) { TKSetItemValue(kCamPalWindow, item, on ? 1 : 0, redraw); }

}  // namespace

void SetCamPalHooks(const CamPalHooks& hooks) { gHooks = hooks; }
const CamPalHooks& GetCamPalHooks() { return gHooks; }
void SetCamPalCustomTiles(const CamPalCustomTiles& tiles) { gTiles = tiles; }
const CamPalCustomTiles& GetCamPalCustomTiles() { return gTiles; }
bool RememberedCamPalLathe() { return gRememberedLathe; }
void SetRememberedCamPalLathe(bool lathe) { gRememberedLathe = lathe; }

CCAMPal::CCAMPal(bool place)
    : CDlog(HasLiveTooling() ? kCamPalLiveToolingDialog : kCamPalDialog, kCamPalWindow, false) {
  dialogId = HasLiveTooling() ? kCamPalLiveToolingDialog : kCamPalDialog;
  machineFlags = gTiles.machineFlags ? gTiles.machineFlags() : 0;
  // The live tooling dialog carries the mill/lathe switch and resumes the remembered type; the
  // other dialog takes its type from the part.
  latheFlag = dialogId == kCamPalLiveToolingDialog ? gRememberedLathe : LathePart();
  SetSolidSelMode(0);
  SetSolidSelMode2(3);
  if (!window) return;
  // The base size must be taken before InitItems, whose Relayout may widen the window. Read later,
  // the width of the custom tiles would be counted in again.
  gBaseWidth = Width(window->portRect);
  gBaseHeight = int16_t(window->portRect.bottom - window->portRect.top);
  InitItems();
  if (defaults) defaults->ForceEngV();
  if (place) PlaceCamPalette();
}

CCAMPal::~CCAMPal() { gRememberedLathe = latheFlag != 0; }

void CCAMPal::InitItems() {
  const int16_t s = kCamPalWindow;
  Relayout();
  for (int16_t item = 1; item <= 7; ++item) TKInitPictureCOCO(true, false, s, item, 0, false);
  FontRec font{0, 9};
  GetFontRes(&font, kButtonsFontRecord);
  // Pairs of item and string index in list 25: item 14, for example, takes its title from string
  // 12.
  const int16_t texts[3][2] = {{1, 9}, {2, 10}, {14, 12}};
  for (const auto& t : texts) {
    const std::string text = LocalText(25, t[1]);
    TextStyleBlock style = TKTextStyle(text.c_str(), font.font, font.size);
    style.style = 1;
    style.justification = 2;
    TKInitTextPictButton(true, false, s, t[0], &style, 0);
    TKSetItemTitle(s, t[0], text.c_str());
  }
  const int32_t mode = GetSolidSelMode();
  // Modes 0 to 2 belong to items 11 to 13, so mode 1 starts with item 12 pressed. For a lathe none
  // of them starts pressed.
  for (int16_t item = 10; item <= 13; ++item)
    TKInitPictureButton(true, !latheFlag && item == mode + 11, s, item, 0, 1);
  if (dialogId == kCamPalLiveToolingDialog) {
    TKInitPictureButton(true, !latheFlag, s, 8, 0, 2);
    TKInitPictureButton(true, latheFlag != 0, s, 9, 0, 2);
  }
  UpdateItemPictures();
}

// Item 4 gives 54 for mill and 29454 for lathe. Items 11 to 13 have 205 to 207 for mill and share
// 29460 for lathe. Variant 1 adds 100 to whatever was chosen, so item 4 for mill becomes 154.
int16_t CCAMPal::GetItemPictID(int16_t item, int16_t variant) {
  int16_t id = int16_t(item + 50);
  if (item >= 3 && item <= 5) id = int16_t(latheFlag ? item + 29450 : item + 50);
  else if (item == 6) id = latheFlag ? 29456 : 56;
  else if (item == 7) id = latheFlag ? (SupportsUtility() ? 29450 : 29457) : 57;
  else if (item == 8 || item == 9) id = int16_t(item + 29450);
  else if (item == 10) id = 208;
  else if (item >= 11 && item <= 13) id = latheFlag ? 29460 : int16_t(item + 194);
  else if (item == 14) id = 52;
  return variant == 1 ? int16_t(id + 100) : id;
}

// For a lathe the process tiles and items 11 to 13 use their picture number as help index, so
// changing those numbers in GetItemPictID changes the help index as well.
int16_t CCAMPal::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  if (latheFlag && ((item >= 3 && item <= 7) || (item >= 11 && item <= 13)))
    return GetItemPictID(item, 0);
  return defaultIndex;
}

void CCAMPal::UpdateItemStates() {
  const int16_t s = kCamPalWindow;
  // All three are released first, so that at most the one for the current mode ends up pressed.
  for (int16_t item = 11; item <= 13; ++item) {
    TKEnableItem(s, item, !latheFlag);
    SetPressed(item, false, true);
  }
  // Item 10 is enabled only while the tile tables report custom solid modes. Its rectangle is
  // invalidated either way, so that a change of state gets painted.
  const Rect r10 = ItemBox(10);
  const bool customModes = gTiles.customSolidModeCount && gTiles.customSolidModeCount() > 0;
  TKEnableItem(s, 10, customModes);
  if (window) InvalWindowRect(window, &r10);
  if (customModes) {
    SetPressed(10, false, false);
    TKSetItemVisible(s, 10, true);
  }
  const int32_t mode = GetSolidSelMode();
  // A mode outside 0 to 2 has no button among items 11 to 13 and leaves all three released.
  if (!latheFlag && mode >= 0 && mode <= 2) SetPressed(int16_t(mode + 11), true, true);
  TKEnableItem(s, 6, true);
}

void CCAMPal::UpdateItemPictures() {
  for (int16_t item = 1; item <= 13; ++item) {
    // Pictures 29458 and 29459 of the switch do not depend on the type, so they need no renewal
    // here.
    if (item == 8 || item == 9) continue;
    TKSetItemPicture(kCamPalWindow, item, GetItemPictID(item, 0), false);
  }
  UpdateItemStates();
}

// Lays the tiles from the left and the buttons from the right edge. Each shown custom tile widens
// the window by one tile: a base width of 300 and two shown tiles of 30 give 360. The sum starts
// from the base each time, so repeated calls do not add up.
void CCAMPal::Relayout() {
  if (!window) return;
  const bool lathe = latheFlag != 0;
  const int16_t w0 = gBaseWidth, h0 = gBaseHeight;
  const int16_t wc = Width(window->portRect);
  const int32_t customs = CustomCount(lathe);
  // This short way out holds only while the window is no wider than its base. When the last custom
  // tile has gone from a window still 360 wide, the code goes on and shrinks it to 300.
  if (customs == 0 && w0 >= wc) {
    TKSetItemVisible(kCamPalWindow, 14, false);
    return;
  }
  const std::vector<CamPalOrderKey> keys = OrderKeys(lathe);
  int32_t count = 0;
  for (const CamPalOrderKey& k : keys)
    if (!k.custom || k.visibility != 0) ++count;
  if (count <= 0 && wc == w0) return;
  const Rect r3 = ItemBox(3);
  // Item 3 sets the width of every place in the row, custom tiles included.
  const int16_t t = Width(r3);
  int16_t x = dialogId == kCamPalLiveToolingDialog ? 0 : 2;
  int16_t extra = 0;
  for (const CamPalOrderKey& k : keys) {
    if (!k.custom) {
      MoveItemH(k.item, x);
      x = int16_t(x + t);
    } else if (k.visibility != 0 && k.visible) {
      // A custom tile that is not shown takes no place and keeps its old rectangle. Code that
      // reads the rectangle must test the same two fields first, as Update and CamPalItemAtPoint
      // do.
      const Rect r{r3.top, x, r3.bottom, int16_t(x + t)};
      if (gTiles.setTileRect) gTiles.setTileRect(lathe, k.index, r);
      x = int16_t(x + t);
      extra = int16_t(extra + t);
    }
  }
  const int16_t w = int16_t(w0 + extra);
  SizeWindow(window, w, h0, true);
  int16_t rest = w;
  for (int16_t item : {10, 11, 12, 13, 1, 2}) rest = int16_t(rest - Width(ItemBox(item)));
  const bool show14 = Width(ItemBox(14)) < rest;
  TKSetItemVisible(kCamPalWindow, 14, show14);
  if (dialogId == kCamPalLiveToolingDialog) {
    MoveItemH(9, int16_t(w - Width(ItemBox(9))));
    MoveItemH(8, int16_t(ItemBox(9).left - Width(ItemBox(8))));
  }
  // Each button is placed against the one on its right, so the right-hand one has to move first.
  // At width 360 with buttons 40 wide, item 1 goes to 320 and item 2 to 280.
  MoveItemH(1, int16_t(w - Width(ItemBox(1))));
  MoveItemH(2, int16_t(ItemBox(1).left - Width(ItemBox(2))));
  if (show14) MoveItemH(14, int16_t(ItemBox(2).left - Width(ItemBox(14))));
}

void CCAMPal::SetMachineType(bool lathe, bool reset) {
  // A request for the present type ends here, which also skips the process reset even when it is
  // asked for.
  if ((latheFlag != 0) == lathe) return;
  // The flag has to change before the calls below, since pictures, states and tile order all read
  // it.
  latheFlag = lathe ? 1 : 0;
  UpdateItemPictures();
  Relayout();
  if (window) InvalWindowRect(window, &window->portRect);
  if (reset && gHooks.resetProcesses) gHooks.resetProcesses();
}

void CCAMPal::Update() {
  // The flags are compared at each update because the tiles shown may depend on them; a change
  // moves the row before anything is drawn.
  const int32_t flags = gTiles.machineFlags ? gTiles.machineFlags() : 0;
  if (flags != machineFlags) {
    machineFlags = flags;
    Relayout();
  }
  CDlog::Update();
  if (!window || !gTiles.drawTile) return;
  CPortContext port;
  SetPort(window);
  const bool lathe = latheFlag != 0;
  for (const CamPalOrderKey& k : OrderKeys(lathe)) {
    if (!k.custom || k.visibility == 0 || !k.visible || !gTiles.tileRect) continue;
    gTiles.drawTile(lathe, k.index, gTiles.tileRect(lathe, k.index), k.index == hotCustomTile);
  }
}

// Takes only clicks on custom tiles: tile 2 reaches the hook as item -102. A standard item or a
// miss answers false and is left to the caller.
bool CCAMPal::Click(EventRecord& event) {
  if (!window || event.what != mouseDown) return false;
  // GlobalToLocal converts in place, so a copy is used and the event given to the hook keeps its
  // global point.
  Point where = event.where;
  {
    CPortContext port;
    SetPort(window);
    GlobalToLocal(&where);
  }
  const int16_t item = CamPalItemAtPoint(where);
  if (item > -100) return false;
  if (gHooks.itemHit) gHooks.itemHit(item, &event);
  return true;
}

void CCAMPal::ItemHit(int16_t item, EventRecord& event) {
  if (gHooks.itemHit) gHooks.itemHit(item, &event);
}

CCAMPal* CurrentCAMPal() { return dynamic_cast<CCAMPal*>(DialogObjectOf(kCamPalWindow)); }

bool IsCAMPalOpen() {
  WindowPtr w = GetWindowOfNumber(kCamPalWindow);
  return w && w->visible;
}

bool CurTypeLathe() {
  if (!GetWindowOfNumber(kCamPalWindow)) return false;
  CCAMPal* palette = CurrentCAMPal();
  if (!palette) {
    OK_Alert("CurTypeLathe: ", "CAM Palette has been destroyed!");
    return false;
  }
  return palette->IsLathe();
}

void SetCamPalMachineType(bool lathe, bool reset) {
  // A palette object whose window is hidden also counts as present, so no second one is made.
  if (!IsCAMPalOpen() && !CurrentCAMPal()) {
    ZMKXSetResizeFlags(nullptr, -3300, 0);
    OpenNewDialog(new CCAMPal(false));
  }
  CCAMPal* palette = CurrentCAMPal();
  if (!palette) return;
  // The switch is pressed only when item 9 disagrees with the wanted type.
  if (palette->HasLiveToolingForm() && (TKGetItemValue(kCamPalWindow, 9) != 0) != lathe)
    TKSelectPictButton(kCamPalWindow, lathe ? 9 : 8, true);
  palette->SetMachineType(lathe, reset);
}

void ReopenCAMPalette() {
  if (!CurrentCAMPal()) return;
  // The state is read before the item is toggled, because it decides both the placement of the new
  // palette and whether the item is put back on.
  const bool itemOn = TKGetItemValue(kActionsPaletteWindow, kCamActionsItem) != 0;
  if (itemOn && gHooks.toggleActionsItem) gHooks.toggleActionsItem(kCamActionsItem);
  if (gHooks.closeWindow) gHooks.closeWindow(kCamPalWindow);
  else CloseSlotWindow(kCamPalWindow);
  ZMKXSetResizeFlags(nullptr, -3300, 0);
  OpenNewDialog(new CCAMPal(itemOn));
  if (itemOn && gHooks.toggleActionsItem) gHooks.toggleActionsItem(kCamActionsItem);
}

void PlaceCamPalette() {
  if (gHooks.updateItems) gHooks.updateItems();
  const Rect screen = (*GetMainDevice())->gdRect;
  const int16_t menuBar = int16_t(screen.top + GetMBarHeight());
  WindowPtr actions = GetWindowOfNumber(kActionsPaletteWindow);
  WindowPtr operations = GetWindowOfNumber(kOperationListWindow);
  WindowPtr tools = GetWindowOfNumber(kToolListWindow);
  WindowPtr processes = GetWindowOfNumber(kProcessListWindow);
  if (operations) {
    // Measured in the ports' own coordinates: the list's right edge from the palette's left.
    const int16_t left = actions ? actions->portRect.left : 0;
    // Brings the list's right edge to the screen's: with the screen ending at 1920, the actions
    // palette's left at 0 and the list's right at 300, the window goes to 1620.
    const int16_t h = int16_t(screen.right - (operations->portRect.right - left));
    const int16_t below = actions ? int16_t(actions->portRect.bottom - actions->portRect.top) : 0;
    // With the menu bar ending at 20 and an actions palette 60 high, the list starts at 83;
    // without that palette it starts at 23.
    MoveWindow(operations, h, int16_t(menuBar + below + 3), false);
  }
  if (processes) {
    const int16_t below = tools ? tools->portRect.bottom : 0;
    MoveWindow(processes, screen.left, int16_t(menuBar + below), false);
  }
  for (int16_t list : {kOperationListWindow, kProcessListWindow}) {
    if (!GetWindowOfNumber(list)) continue;
    ShowWindowSlot(list, false);
    SelectWindowSlot(list, 1);
  }
  ShowWindowSlot(kCamPalWindow, true);
  SelectWindowSlot(kCamPalWindow, 1);
  if (gHooks.activate) gHooks.activate();
}

int16_t CamPalItemAtPoint(Point where) {
  CCAMPal* palette = CurrentCAMPal();
  if (!palette) return -1;
  const bool lathe = palette->IsLathe();
  // Custom tiles are tested before dialog items, so a tile wins where the two overlap. Tile 0
  // answers -100, which leaves -1 free for a miss.
  if (gTiles.tileRect) {
    for (const CamPalOrderKey& k : OrderKeys(lathe)) {
      if (!k.custom || k.visibility == 0 || !k.visible) continue;
      const Rect r = gTiles.tileRect(lathe, k.index);
      if (PtInRect(where, &r)) return int16_t(-100 - k.index);
    }
  }
  for (int16_t item = 1; item <= palette->LastItem(); ++item) {
    if (!TKIsItemVisible(kCamPalWindow, item)) continue;
    const Rect r = ItemBox(item);
    if (PtInRect(where, &r)) return item;
  }
  return -1;
}

Rect CamPalItemRect(int16_t item) {
  CCAMPal* palette = CurrentCAMPal();
  if (!palette) return Rect{0, 0, 0, 0};
  // Undoes the coding of CamPalItemAtPoint: -102 gives tile 2. An index past the current table
  // gives an empty rectangle.
  if (item <= -100) {
    const int32_t i = -100 - item;
    if (!gTiles.tileRect || i >= CustomCount(palette->IsLathe())) return Rect{0, 0, 0, 0};
    return gTiles.tileRect(palette->IsLathe(), i);
  }
  // The upper limit is one past LastItem, so item 14 has a rectangle as well.
  if (item < 1 || item > palette->LastItem() + 1) return Rect{0, 0, 0, 0};
  return ItemBox(item);
}

// A negative tile clears the highlight; an index past the table or the tile already hot changes
// nothing. The old and the new rectangle are both invalidated, so that the next Update draws one
// plain and the other hot.
void CamPalSetHotCustomTile(int32_t tile) {
  CCAMPal* palette = CurrentCAMPal();
  if (!palette || tile >= CustomCount(palette->IsLathe()) || tile == palette->HotCustomTile()) return;
  WindowPtr w = GetWindowOfNumber(kCamPalWindow);
  if (palette->HotCustomTile() >= 0) {
    const Rect old = CamPalItemRect(int16_t(-100 - palette->HotCustomTile()));
    InvalWindowRect(w, &old);
  }
  if (tile >= 0) {
    const Rect r = CamPalItemRect(int16_t(-100 - tile));
    InvalWindowRect(w, &r);
  }
  palette->SetHotCustomTile(tile);
}
