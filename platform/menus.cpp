/*
 * Keeps each menu as a handle whose items sit in a separately allocated list, beside one shared
 * state: the bar, the hierarchical list, the last drawn picture, the highlighted title and a queue
 * of posted choices. Item text or a decoded resource record becomes MenuItem values that pass
 * through InsertItems, which brings the enable flags back in step. A choice comes from the queue,
 * a live tracker or a command key and is answered as menu id and item packed into one int32. Queue
 * and key look only at listed menus, so a menu has to be inserted before either can choose from
 * it.
 */
#include "platform/menus.h"

#include "platform/menu_bar.h"
#include "platform/menu_tracking.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/resource_records.h"
#include "platform/resources.h"

// mark is 16 bits wide because it may hold a submenu id; icon, cmd and style are single bytes, so
// their setters keep only the low byte of the int16 they are given.
struct MenuItem {
  std::string text;
  bool enabled = true;
  uint8_t icon = 0;
  uint8_t cmd = 0;
  int16_t mark = noMark;  // the submenu id when cmd is hMenuCmd
  uint8_t style = 0;
};

// The menu's block comes zero-filled from NewHandleClear and no constructor runs on it, so the
// vector lives in this object behind a pointer. MakeMenu allocates it and DisposeMenu deletes it.
struct MenuItemList {
  std::vector<MenuItem> items;
};

namespace {

// Holds copied values, not a menu handle, so the picture can still be read after the menu has
// changed or been disposed.
struct DrawnMenu {
  int16_t id;
  bool enabled;
};

// The two lists hold handles without owning the menus. Walks over them dereference the entries
// without a null check, so a listed handle has to stay valid until it is taken out.
struct MenuState {
  std::vector<MenuHandle> bar;   // title order
  std::vector<MenuHandle> hier;  // submenus and pop-ups
  std::vector<DrawnMenu> drawn;
  int16_t hilited = 0;
  std::deque<int32_t> choices;
  PopUpMenuTracker popUpTracker = nullptr;  // the display back-end's; kept by InitMenus
};

MenuState& M() {
  static MenuState s;
  return s;
}

// The shared range check of the item getters and setters: with three items, item 3 gives index 2,
// while items 0 and 4 give null. The answer points into the vector, so it holds only until items
// are inserted or deleted.
MenuItem* ItemOf(MenuHandle m, int16_t item) {
  if (!m || !*m || !(*m)->items || item < 1) return nullptr;
  std::vector<MenuItem>& v = (*m)->items->items;
  if (size_t(item) > v.size()) return nullptr;
  return &v[size_t(item) - 1];
}

// Bits 1..31 of enableFlags follow items 1..31; bit 0 (the menu) is kept as it is.
void SyncFlags(MenuHandle m) {
  int32_t flags = (*m)->enableFlags & 1;
  const std::vector<MenuItem>& v = (*m)->items->items;
  // With an enabled menu of three items, the second disabled, bits 0, 1 and 3 are set, bit 2 is
  // clear and bits 4 to 31 are filled in below, which makes flags -5.
  for (size_t i = 0; i < v.size() && i < 31; ++i)
    if (v[i].enabled) flags |= int32_t(1u << (i + 1));
  // Items beyond 31 have no bit; the bits above the last item stay set, as for a new menu.
  for (size_t i = v.size(); i < 31; ++i) flags |= int32_t(1u << (i + 1));
  (*m)->enableFlags = flags;
}

// Text beyond 255 bytes is cut, since the count has to fit the first byte. No terminator is
// written.
void SetPStr(Str255 dst, const std::string& s) {
  size_t n = std::min<size_t>(s.size(), 255);
  dst[0] = uint8_t(n);
  std::memcpy(dst + 1, s.data(), n);
}

// Takes the length from the first byte, so zero bytes inside the text survive. Null gives an empty
// string.
std::string FromPStr(ConstStr255Param p) {
  if (!p) return {};
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Answers either a complete menu or null: when the item list cannot be allocated, the handle made
// before it is released again. The menu is not in any list yet; that is InsertMenu's work.
MenuHandle MakeMenu(int16_t menuID, const std::string& title) {
  Handle h = NewHandleClear(Size(sizeof(MenuInfo)));
  if (!h) return nullptr;
  MenuHandle m = reinterpret_cast<MenuHandle>(h);
  MenuItemList* list = new (std::nothrow) MenuItemList;
  if (!list) {
    DisposeHandle(h);
    return nullptr;
  }
  MenuInfo* info = *m;
  info->menuID = menuID;
  info->menuProc = GetMdefProc(textMenuProc);
  // All bits set means the menu is enabled and the bits without an item are on, the same value
  // SyncFlags gives for an enabled menu with no items.
  info->enableFlags = -1;
  SetPStr(info->menuData, title);
  info->items = list;
  return m;
}

// Answers -1 for anything else, because 0 is itself a valid digit.
int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only capitals count. Any other letter gives 0, which leaves the style unchanged when ParseItems
// combines it with the bits gathered so far.
uint8_t StyleBit(uint8_t c) {
  switch (c) {
    case 'B': return bold;
    case 'I': return italic;
    case 'U': return underline;
    case 'O': return outline;
    case 'S': return shadow;
    case 'C': return condense;
    case 'E': return extend;
    default: return 0;
  }
}

// Items of AppendMenu text, in order.
std::vector<MenuItem> ParseItems(const uint8_t* p, size_t n) {
  // cur gathers text and attributes until a separator or the end files it. "Open/O;(-" gives two
  // items: "Open" with command key O, then a disabled "-".
  std::vector<MenuItem> out;
  MenuItem cur;
  // Tells an empty stretch from an item without text: "A;;B" gives two items, whereas "A;(;B"
  // gives three, the middle one disabled and empty.
  bool any = false;
  auto finish = [&] {
    if (any) out.push_back(cur);
    cur = MenuItem{};
    any = false;
  };
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = p[i];
    switch (c) {
      case ';':
      case '\r':
        finish();
        break;
      case '(':
        cur.enabled = false;
        any = true;
        break;
      case '^':
      case '/':
      case '<':
        any = true;
        // The argument is consumed whatever it is, even a separator, so "/;" makes a semicolon the
        // command key. A metacharacter at the very end has no argument and changes nothing but
        // any. The icon digit '3' is stored as 3, and "<B<I" collects both styles.
        if (i + 1 < n) {
          uint8_t a = p[++i];
          if (c == '^') cur.icon = uint8_t(a - '0');
          else if (c == '/') cur.cmd = a;
          else cur.style = uint8_t(cur.style | StyleBit(a));
        }
        break;
      case '!':
        any = true;
        if (i + 1 < n) {
          uint8_t a = p[++i];
          // 0xFF and four hexadecimal digits: a mark (submenu id) wider than one byte.
          if (a == 0xFF && i + 4 < n) {
            // i stands on the 0xFF byte, so the digits are at i + 1 to i + 4. The digits 012C give
            // 1, 18 and then 300 as the id.
            int v = 0;
            bool hex = true;
            for (size_t k = 1; k <= 4; ++k) {
              int d = HexDigit(p[i + k]);
              if (d < 0) hex = false;
              v = v * 16 + std::max(d, 0);
            }
            // If one of the four is not a digit, i stays where it is: the mark becomes the plain
            // byte 255 and the four characters are read on as ordinary input.
            if (hex) {
              cur.mark = int16_t(v);
              i += 4;
              // Leaves the switch as a whole, so the one-byte mark below does not overwrite the id
              // just stored.
              break;
            }
          }
          cur.mark = a;
        }
        break;
      default:
        cur.text.push_back(char(c));
        any = true;
        break;
    }
  }
  // The last item has no separator behind it and would be lost without this call.
  finish();
  return out;
}

// at is an index into the vector, which equals the number of items the new ones come after: with
// at 2 the first new item becomes item 3. Anything past the end is clamped, which is how the
// append calls can pass SIZE_MAX.
void InsertItems(MenuHandle menu, std::vector<MenuItem> items, size_t at) {
  std::vector<MenuItem>& v = (*menu)->items->items;
  at = std::min(at, v.size());
  v.insert(v.begin() + ptrdiff_t(at), items.begin(), items.end());
  // Items behind the insertion point now have other numbers and so other bits, hence the rebuild
  // of the flags from the items.
  SyncFlags(menu);
}

bool MenuEnabled(MenuHandle m) { return ((*m)->enableFlags & 1) != 0; }

// Compares ids, not handles: two different menus with one id count as the same entry, and
// InsertMenu refuses the second.
bool InList(const std::vector<MenuHandle>& v, int16_t id) {
  return std::any_of(v.begin(), v.end(), [&](MenuHandle m) { return (*m)->menuID == id; });
}

// The bar menu a submenu hangs from (one level), for highlighting.
int16_t BarTitleFor(int16_t id) {
  // The first bar menu with a matching submenu item wins. A pop-up, or a submenu hanging from
  // another submenu, gives 0, and HiliteMenu then leaves no title highlighted.
  MenuState& s = M();
  if (InList(s.bar, id)) return id;
  for (MenuHandle m : s.bar)
    for (const MenuItem& it : (*m)->items->items)
      if (it.cmd == hMenuCmd && it.mark == id) return (*m)->menuID;
  return 0;
}

// Folds only a to z; other characters have to match exactly.
int16_t CharUpper(int16_t ch) {
  return (ch >= 'a' && ch <= 'z') ? int16_t(ch - 'a' + 'A') : ch;
}

}  // namespace

void InitMenus() {
  MenuState& s = M();
  s.bar.clear();
  s.hier.clear();
  s.drawn.clear();
  s.hilited = 0;
  // A choice posted before this call can no longer answer a later MenuSelect.
  s.choices.clear();
}

MenuHandle NewMenu(int16_t menuID, ConstStr255Param menuTitle) {
  return MakeMenu(menuID, FromPStr(menuTitle));
}

MenuHandle newmenu(int16_t menuID, const char* menuTitle) {
  return MakeMenu(menuID, menuTitle ? menuTitle : "");
}

MenuHandle GetMenu(int16_t resourceID) {
  Handle h = GetResource(FourCC("MENU"), resourceID);
  // A handle without a block counts as not found too, since the decoder below is given the block's
  // bytes.
  if (!h || !*h) {
    SetResRecordError(resNotFound);
    return nullptr;
  }
  MenuRecord rec;
  OSErr err = DecodeMenu(*h, size_t(GetHandleSize(h)), &rec);
  SetResRecordError(err);
  if (err != noErr) return nullptr;
  MenuHandle m = MakeMenu(rec.menuID, rec.title);
  if (!m) return nullptr;
  (*m)->menuWidth = rec.width;
  (*m)->menuHeight = rec.height;
  // Compiled records carry a constant flags word (the text's own flags are not compiled), so
  // only the menu's own bit is taken; every item starts enabled.
  (*m)->enableFlags = (rec.enableFlags & 1) ? -1 : -2;
  // The flags set above matter only for bit 0. InsertItems runs SyncFlags, which works out the
  // other bits again from the items, and these keep MenuItem's default of enabled.
  std::vector<MenuItem> items;
  items.reserve(rec.items.size());
  for (const MenuItemRecord& r : rec.items) {
    MenuItem it;
    it.text = r.text;
    it.icon = r.icon;
    it.cmd = r.key;
    it.mark = r.mark;
    it.style = r.style;
    items.push_back(std::move(it));
  }
  InsertItems(m, std::move(items), 0);
  return m;
}

void DisposeMenu(MenuHandle theMenu) {
  if (!theMenu) return;
  MenuState& s = M();
  // Both lists let go of the handle before its memory is released, because later walks would
  // otherwise dereference it.
  auto drop = [&](std::vector<MenuHandle>& v) { v.erase(std::remove(v.begin(), v.end(), theMenu), v.end()); };
  drop(s.bar);
  drop(s.hier);
  // The item list goes first, as the only pointer to it is inside the block that is disposed next.
  if (*theMenu) delete (*theMenu)->items;
  DisposeHandle(reinterpret_cast<Handle>(theMenu));
}

int64_t GetMdefProc(int16_t mdefID) {
  // The ids 0 and 32592 both answer 32592, so a menu made here and a record naming the definition
  // outright carry the same value.
  return (mdefID == textMenuProc || mdefID == kStandardMdefID) ? kStandardMdefID : 0;
}

void AppendMenu(MenuHandle menu, ConstStr255Param data) {
  if (!menu || !*menu || !data) return;
  InsertItems(menu, ParseItems(data + 1, data[0]), SIZE_MAX);
}

void appendmenu(MenuHandle menu, const char* data) {
  if (!menu || !*menu || !data) return;
  InsertItems(menu, ParseItems(reinterpret_cast<const uint8_t*>(data), std::strlen(data)), SIZE_MAX);
}

void InsertMenuItem(MenuHandle menu, ConstStr255Param itemString, int16_t afterItem) {
  if (!menu || !*menu || !itemString) return;
  // A negative afterItem means the front. Without the max, -1 would turn into a huge size_t and
  // InsertItems would clamp it to the end instead.
  InsertItems(menu, ParseItems(itemString + 1, itemString[0]), size_t(std::max<int16_t>(afterItem, 0)));
}

void insertmenuitem(MenuHandle menu, const char* itemString, int16_t afterItem) {
  if (!menu || !*menu || !itemString) return;
  InsertItems(menu, ParseItems(reinterpret_cast<const uint8_t*>(itemString), std::strlen(itemString)),
              size_t(std::max<int16_t>(afterItem, 0)));
}

void DeleteMenuItem(MenuHandle menu, int16_t item) {
  // Once this check has passed, item lies between 1 and the item count, so the iterator below is
  // valid.
  if (!ItemOf(menu, item)) return;
  std::vector<MenuItem>& v = (*menu)->items->items;
  v.erase(v.begin() + (item - 1));
  SyncFlags(menu);
}

void InsertMenu(MenuHandle theMenu, int16_t beforeID) {
  if (!theMenu || !*theMenu) return;
  MenuState& s = M();
  int16_t id = (*theMenu)->menuID;
  if (beforeID == hierMenu) {
    if (!InList(s.hier, id)) s.hier.push_back(theMenu);
    return;
  }
  if (InList(s.bar, id)) return;
  // With beforeID 0 nothing matches, find_if answers the end and the insert appends; an unknown id
  // ends the same way. With titles 1, 2, 3 and beforeID 2 the new menu comes between 1 and 2.
  auto at = std::find_if(s.bar.begin(), s.bar.end(),
                         [&](MenuHandle m) { return beforeID != 0 && (*m)->menuID == beforeID; });
  s.bar.insert(at, theMenu);
}

void ZMKInsertMenu(MenuHandle theMenu, int16_t beforeID) { InsertMenu(theMenu, beforeID); }

void DeleteMenu(int16_t menuID) {
  MenuState& s = M();
  // Answers whether an entry was removed, so the bar is touched only when the hierarchical list
  // had none. A menu listed in both therefore needs two calls to vanish. The menu itself stays
  // allocated.
  auto drop = [&](std::vector<MenuHandle>& v) {
    auto it = std::find_if(v.begin(), v.end(), [&](MenuHandle m) { return (*m)->menuID == menuID; });
    if (it == v.end()) return false;
    v.erase(it);
    return true;
  };
  // An id in the hierarchical list is taken from there first, as the toolbox does.
  if (!drop(s.hier)) drop(s.bar);
  if (s.hilited == menuID) s.hilited = 0;
}

void ZMKDeleteMenu(int16_t menuID) { DeleteMenu(menuID); }

MenuHandle GetMenuHandle(int16_t menuID) {
  MenuState& s = M();
  // The bar is searched first, the reverse of DeleteMenu, so with one id in both lists this finds
  // the bar's menu while DeleteMenu removes the other.
  for (auto* list : {&s.bar, &s.hier})
    for (MenuHandle m : *list)
      if ((*m)->menuID == menuID) return m;
  return nullptr;
}

MenuHandle GetMHandle(int16_t menuID) { return GetMenuHandle(menuID); }

void DrawMenuBar() {
  MenuState& s = M();
  s.drawn.clear();
  for (MenuHandle m : s.bar) s.drawn.push_back({(*m)->menuID, MenuEnabled(m)});
}

void ZMKDrawMenuBar() { DrawMenuBar(); }
void InvalMenuBar() { DrawMenuBar(); }
int16_t GetMBarHeight() { return kMenuBarHeight; }

int16_t CountDrawnMenus() { return int16_t(M().drawn.size()); }

int16_t GetDrawnMenuID(int16_t index, bool* enabled) {
  const std::vector<DrawnMenu>& d = M().drawn;
  // Out of range, enabled is still written, so the caller's variable does not keep an old value.
  if (index < 1 || size_t(index) > d.size()) {
    if (enabled) *enabled = false;
    return 0;
  }
  if (enabled) *enabled = d[size_t(index) - 1].enabled;
  return d[size_t(index) - 1].id;
}

// Menu list handle: int32 bar count, int32 hierarchical count, then the menu handles.
Handle GetMenuBar() {
  MenuState& s = M();
  int32_t counts[2] = {int32_t(s.bar.size()), int32_t(s.hier.size())};
  // With two bar menus, one submenu and 8-byte pointers this is 8 + 3 * 8 = 32 bytes. The handles
  // are copied, not the menus, so those menus must still exist when SetMenuBar reads the list
  // back.
  size_t bytes = sizeof counts + sizeof(MenuHandle) * (s.bar.size() + s.hier.size());
  Handle h = NewHandle(Size(bytes));
  if (!h) return nullptr;
  char* p = *h;
  std::memcpy(p, counts, sizeof counts);
  p += sizeof counts;
  for (auto* list : {&s.bar, &s.hier}) {
    // An empty vector may give a null data pointer, which memcpy does not accept even for zero
    // bytes.
    if (!list->empty()) std::memcpy(p, list->data(), sizeof(MenuHandle) * list->size());
    p += sizeof(MenuHandle) * list->size();
  }
  return h;
}

void SetMenuBar(Handle menuList) {
  if (!menuList || !*menuList) return;
  size_t size = size_t(GetHandleSize(menuList));
  int32_t counts[2];
  if (size < sizeof counts) return;
  std::memcpy(counts, *menuList, sizeof counts);
  // Negative counts are refused before the casts below, where they would wrap to huge sizes. The
  // lists are not touched until all checks have passed, so a refused handle leaves the current bar
  // as it is.
  if (counts[0] < 0 || counts[1] < 0) return;
  size_t n = size_t(counts[0]) + size_t(counts[1]);
  if (size != sizeof counts + n * sizeof(MenuHandle)) return;  // not a list of ours
  MenuState& s = M();
  const char* p = *menuList + sizeof counts;
  s.bar.assign(size_t(counts[0]), nullptr);
  s.hier.assign(size_t(counts[1]), nullptr);
  if (counts[0]) std::memcpy(s.bar.data(), p, sizeof(MenuHandle) * size_t(counts[0]));
  p += sizeof(MenuHandle) * size_t(counts[0]);
  if (counts[1]) std::memcpy(s.hier.data(), p, sizeof(MenuHandle) * size_t(counts[1]));
  // Keeps the highlight only when its title is in the new bar.
  if (s.hilited && !InList(s.bar, s.hilited)) s.hilited = 0;
}

void ClearMenuBar() {
  MenuState& s = M();
  s.bar.clear();
  s.hier.clear();
  s.hilited = 0;
}

int16_t CountMItems(MenuHandle theMenu) {
  if (!theMenu || !*theMenu) return 0;
  // Clamped to 32767, the largest number an int16 item can name.
  return int16_t(std::min<size_t>((*theMenu)->items->items.size(), INT16_MAX));
}

int16_t CountMenuItems(MenuHandle theMenu) { return CountMItems(theMenu); }

void GetMenuItemText(MenuHandle theMenu, int16_t item, Str255 itemString) {
  if (!itemString) return;
  MenuItem* it = ItemOf(theMenu, item);
  // An item out of range gives an empty string instead of leaving the buffer as it was;
  // IsMenuItemSeparator relies on that, as it reads its text unchecked.
  SetPStr(itemString, it ? it->text : std::string());
}

void SetMenuItemText(MenuHandle theMenu, int16_t item, ConstStr255Param itemString) {
  if (MenuItem* it = ItemOf(theMenu, item)) it->text = FromPStr(itemString);
}

void getmenuitemtext(MenuHandle theMenu, int16_t item, char* itemString) {
  if (!itemString) return;
  MenuItem* it = ItemOf(theMenu, item);
  // At most 255 characters and the terminator, which fills the 256 bytes the caller provides.
  size_t n = it ? std::min<size_t>(it->text.size(), 255) : 0;
  if (n) std::memcpy(itemString, it->text.data(), n);
  itemString[n] = '\0';
}

void setmenuitemtext(MenuHandle theMenu, int16_t item, const char* itemString) {
  if (MenuItem* it = ItemOf(theMenu, item)) it->text = itemString ? itemString : "";
}

void GetMenuTitle(MenuHandle theMenu, Str255 title) {
  if (!title) return;
  if (!theMenu || !*theMenu) {
    title[0] = 0;
    return;
  }
  // Copies the length byte with the characters: 5 bytes for "File".
  std::memcpy(title, (*theMenu)->menuData, size_t((*theMenu)->menuData[0]) + 1);
}

static void SetEnabled(MenuHandle theMenu, int16_t item, bool on) {
  if (!theMenu || !*theMenu) return;
  // Item 0 changes only the menu's own bit. The items keep their own state, so enabling the menu
  // again brings back what was enabled before.
  if (item == 0) {
    (*theMenu)->enableFlags = on ? ((*theMenu)->enableFlags | 1) : ((*theMenu)->enableFlags & ~1);
    return;
  }
  if (MenuItem* it = ItemOf(theMenu, item)) {
    it->enabled = on;
    SyncFlags(theMenu);
  }
}

void EnableItem(MenuHandle theMenu, int16_t item) { SetEnabled(theMenu, item, true); }
void DisableItem(MenuHandle theMenu, int16_t item) { SetEnabled(theMenu, item, false); }
void EnableMenuItem(MenuHandle theMenu, int16_t item) { SetEnabled(theMenu, item, true); }
void DisableMenuItem(MenuHandle theMenu, int16_t item) { SetEnabled(theMenu, item, false); }

bool IsMenuItemEnabled(MenuHandle theMenu, int16_t item) {
  if (!theMenu || !*theMenu) return false;
  if (item == 0) return MenuEnabled(theMenu);
  // Looks at the item alone: an enabled item of a disabled menu answers true, which is why
  // TakeQueuedChoice tests the menu as well.
  MenuItem* it = ItemOf(theMenu, item);
  return it && it->enabled;
}

bool IsMenuItemSeparator(MenuHandle theMenu, int16_t item) {
  Str255 text;
  GetMenuItemText(theMenu, item, text);
  return text[0] == 1 && text[1] == '-';
}

void CheckItem(MenuHandle theMenu, int16_t item, bool checked) {
  // Writes the field that also holds other marks and submenu ids, so unchecking removes whatever
  // mark was there.
  if (MenuItem* it = ItemOf(theMenu, item)) it->mark = checked ? checkMark : noMark;
}

void CheckMenuItem(MenuHandle theMenu, int16_t item, bool checked) { CheckItem(theMenu, item, checked); }

void SetItemMark(MenuHandle theMenu, int16_t item, int16_t markChar) {
  if (MenuItem* it = ItemOf(theMenu, item)) it->mark = markChar;
}

void GetItemMark(MenuHandle theMenu, int16_t item, int16_t* markChar) {
  if (!markChar) return;
  MenuItem* it = ItemOf(theMenu, item);
  *markChar = it ? it->mark : int16_t(noMark);
}

void SetItemCmd(MenuHandle theMenu, int16_t item, int16_t cmdChar) {
  if (MenuItem* it = ItemOf(theMenu, item)) it->cmd = uint8_t(cmdChar);
}

void GetItemCmd(MenuHandle theMenu, int16_t item, int16_t* cmdChar) {
  if (!cmdChar) return;
  MenuItem* it = ItemOf(theMenu, item);
  *cmdChar = it ? it->cmd : 0;
}

void SetItemIcon(MenuHandle theMenu, int16_t item, int16_t iconIndex) {
  if (MenuItem* it = ItemOf(theMenu, item)) it->icon = uint8_t(iconIndex);
}

void GetItemIcon(MenuHandle theMenu, int16_t item, int16_t* iconIndex) {
  if (!iconIndex) return;
  MenuItem* it = ItemOf(theMenu, item);
  *iconIndex = it ? it->icon : 0;
}

void SetItemStyle(MenuHandle theMenu, int16_t item, int16_t chStyle) {
  if (MenuItem* it = ItemOf(theMenu, item)) it->style = uint8_t(chStyle);
}

void GetItemStyle(MenuHandle theMenu, int16_t item, int16_t* chStyle) {
  if (!chStyle) return;
  MenuItem* it = ItemOf(theMenu, item);
  *chStyle = it ? it->style : 0;
}

void SetMenuItemHierarchicalID(MenuHandle theMenu, int16_t item, int16_t hierID) {
  if (MenuItem* it = ItemOf(theMenu, item)) {
    // Both fields change together, since a submenu is recognised by cmd and named by mark. An id
    // of 0 clears both and leaves a plain item without key or mark.
    it->cmd = hierID ? uint8_t(hMenuCmd) : 0;
    it->mark = hierID;
  }
}

void GetMenuItemHierarchicalID(MenuHandle theMenu, int16_t item, int16_t* hierID) {
  if (!hierID) return;
  // cmd has to be tested first, as a mark on its own may be a check mark (18) and no id.
  MenuItem* it = ItemOf(theMenu, item);
  *hierID = (it && it->cmd == hMenuCmd) ? it->mark : 0;
}

namespace {

// The next queued choice when it names an enabled entry of an enabled, listed menu; else 0.
int32_t TakeQueuedChoice() {
  MenuState& s = M();
  if (s.choices.empty()) return 0;
  int32_t choice = s.choices.front();
  // Taken off before it is checked, so a choice that is refused does not stand in the way of the
  // next one.
  s.choices.pop_front();
  // The upper half is the menu id and the lower half the item: 0x00800003 is item 3 of menu 128.
  int16_t id = int16_t(choice >> 16);
  int16_t item = int16_t(choice & 0xFFFF);
  MenuHandle m = GetMenuHandle(id);
  if (!m || !MenuEnabled(m) || !IsMenuItemEnabled(m, item)) return 0;
  return choice;
}

}  // namespace

int32_t MenuSelect(Point startPt) {
  // A queued choice wins over the live mouse, as for pop-ups.
  if (M().choices.empty() && GetMenuScreenPresenter()) return TrackMenuBar(startPt);
  const int32_t choice = TakeQueuedChoice();
  // A choice from a submenu highlights the bar title it hangs from. When there is no choice the
  // highlight stays as it was.
  if (choice != 0) HiliteMenu(BarTitleFor(int16_t(choice >> 16)));
  return choice;
}

int32_t PopUpMenuSelect(MenuHandle menu, int16_t top, int16_t left, int16_t popUpItem) {
  // Comes before the first report, so a null menu raises neither the begin nor the end.
  if (!menu || !*menu) return 0;
  // The window that follows the tracking (the menu-tracking delegate) sees it begin and end
  // whether the choice comes from the live mouse or the queue.
  RaiseMenuTrackingPhase(kMenuTrackingBegins);
  // A queued choice wins over the live mouse, as queued mouse states win over a back-end's pump:
  // a test or a caller that queued one gets it whatever display is open.
  const int32_t choice = M().choices.empty() && M().popUpTracker ? M().popUpTracker(menu, top, left, popUpItem)
                                                                 : TakeQueuedChoice();
  // Sent for a result of 0 as well, and before the caller sees the choice, so the window's
  // procedure has finished its tracking by the time the caller acts.
  RaiseMenuTrackingPhase(kMenuTrackingEnds);
  return choice;
}

void SetPopUpMenuTracker(PopUpMenuTracker tracker) { M().popUpTracker = tracker; }
PopUpMenuTracker GetPopUpMenuTracker() { return M().popUpTracker; }

// The window and the item are not used; the result is that of PopUpMenuSelect.
int32_t ZMKXPopUpMenuSelect(MenuHandle menu, WindowRecord*, int16_t, int16_t top, int16_t left, int16_t popUpItem) {
  return PopUpMenuSelect(menu, top, left, popUpItem);
}

int32_t MenuKey(int16_t ch) {
  MenuState& s = M();
  // Only the low byte is the character; higher bits are dropped before the comparison.
  int16_t key = CharUpper(int16_t(ch & 0xFF));
  for (auto* list : {&s.bar, &s.hier}) {
    for (MenuHandle m : *list) {
      if (!MenuEnabled(m)) continue;
      const std::vector<MenuItem>& v = (*m)->items->items;
      for (size_t i = 0; i < v.size(); ++i) {
        const MenuItem& it = v[i];
        // Command bytes 0x1B to 0x1F mark special items, not keys.
        if (!it.enabled || it.cmd == 0 || (it.cmd >= 0x1B && it.cmd <= 0x1F)) continue;
        if (CharUpper(it.cmd) != key) continue;
        int16_t id = (*m)->menuID;
        HiliteMenu(BarTitleFor(id));
        // Items count from 1, so index 1 in menu 129 answers 0x00810002.
        return (int32_t(id) << 16) | int32_t(i + 1);
      }
    }
  }
  return 0;
}

void PostMenuChoice(int16_t menuID, int16_t item) {
  // The cast to uint16_t keeps a negative item from spreading its sign bits over the menu id.
  // Nothing is checked here; that happens when the choice is taken.
  M().choices.push_back((int32_t(menuID) << 16) | uint16_t(item));
}

void HiliteMenu(int16_t menuID) { M().hilited = menuID; }
int16_t LMGetTheMenu() { return M().hilited; }
