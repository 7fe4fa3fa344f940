#pragma once
// Menu manager of the toolbox layer. A menu is a handle of the memory layer holding a
// MenuInfo; its items live in a list the menu owns (DisposeMenu frees both). The menu bar is a
// list of menus in title order plus the list of hierarchical menus (submenus and pop-ups).
//
// Headless: MenuSelect answers a choice fed by PostMenuChoice; DrawMenuBar takes a picture of
// the bar's state (what a display shows until the next DrawMenuBar). With the X window open,
// MenuSelect drops the menus and follows the live mouse and keys (platform/menu_bar.h), and
// pop-up menus are shown and followed live too (PopUpMenuSelect below).
//
// Item numbers start at 1; item 0 stands for the whole menu in EnableItem and DisableItem.
// Calls on a null menu or an item out of range do nothing (getters give neutral values).
#include "platform/quickdraw.h"
#include "platform/types.h"

#include <cstdint>

struct MenuItemList;  // the items of a menu (menus.cpp)

struct MenuInfo {
  int16_t menuID;
  int16_t menuWidth;
  int16_t menuHeight;
  int64_t menuProc;         // the definition's value (GetMdefProc); not called headless
  int32_t enableFlags;      // bit 0 the whole menu, bit n item n (n <= 31), kept with the items
  Str255 menuData;          // the title as a counted string
  MenuItemList* items;
};
using MenuPtr = MenuInfo*;
using MenuHandle = MenuInfo**;
using MenuRef = MenuHandle;

// Marks and command keys with a meaning of their own.
enum : int16_t {
  noMark = 0,
  checkMark = 18,
  hMenuCmd = 27,       // the item's command byte when it opens a submenu
  hierMenu = -1,       // InsertMenu beforeID: the hierarchical list
  kMenuBarHeight = 20,
  textMenuProc = 0,
  kStandardMdefID = 32592,
};

void InitMenus();  // empties the menu bar and the hierarchical list (menus are not disposed)

MenuHandle NewMenu(int16_t menuID, ConstStr255Param menuTitle);
MenuHandle newmenu(int16_t menuID, const char* menuTitle);
// A new menu from the 'MENU' resource of that id (searching the resource chain); null when
// there is none, or when the record is damaged (ResRecordError, resource_records.h, tells which).
MenuHandle GetMenu(int16_t resourceID);
void DisposeMenu(MenuHandle theMenu);  // also takes it out of the bar
// The value the 'MENU' record stores for a definition: stable over runs, so that compiled
// records are the same each time (the definition id itself; 0 for an unknown definition).
int64_t GetMdefProc(int16_t mdefID);

// Items from text with metacharacters: ";" or a return separates items; "(" disables the item;
// "^c" icon (c - '0'); "!c" mark (with "!" followed by byte 0xFF and four hexadecimal digits:
// a submenu id of up to 16 bits); "/c" command key (byte 0x1B: a submenu item); "<c" style
// (B bold, I italic, U underline, O outline, S shadow, C condense, E extend).
void AppendMenu(MenuHandle menu, ConstStr255Param data);
void appendmenu(MenuHandle menu, const char* data);
void InsertMenuItem(MenuHandle menu, ConstStr255Param itemString, int16_t afterItem);
void insertmenuitem(MenuHandle menu, const char* itemString, int16_t afterItem);
void DeleteMenuItem(MenuHandle menu, int16_t item);

// The bar. beforeID 0 (or an id not in the bar) appends; hierMenu puts the menu in the
// hierarchical list. A menu whose id is already in that list is not inserted again.
void InsertMenu(MenuHandle theMenu, int16_t beforeID);
void ZMKInsertMenu(MenuHandle theMenu, int16_t beforeID);
void DeleteMenu(int16_t menuID);
void ZMKDeleteMenu(int16_t menuID);
MenuHandle GetMenuHandle(int16_t menuID);  // from the bar or the hierarchical list
MenuHandle GetMHandle(int16_t menuID);
void DrawMenuBar();
void ZMKDrawMenuBar();
void InvalMenuBar();
int16_t GetMBarHeight();  // the bar's strip at the top of the main device: always kMenuBarHeight
// The bar as it was last drawn: number of menus and the id of the n-th (from 1) with its
// enabled state.
int16_t CountDrawnMenus();
int16_t GetDrawnMenuID(int16_t index, bool* enabled);
// The menu lists as a handle ours to read back with SetMenuBar; the caller disposes it.
Handle GetMenuBar();
void SetMenuBar(Handle menuList);
void ClearMenuBar();

// Items
int16_t CountMItems(MenuHandle theMenu);
int16_t CountMenuItems(MenuHandle theMenu);
void GetMenuItemText(MenuHandle theMenu, int16_t item, Str255 itemString);
void SetMenuItemText(MenuHandle theMenu, int16_t item, ConstStr255Param itemString);  // literal
void getmenuitemtext(MenuHandle theMenu, int16_t item, char* itemString);  // 256 bytes of room
void setmenuitemtext(MenuHandle theMenu, int16_t item, const char* itemString);
void GetMenuTitle(MenuHandle theMenu, Str255 title);
void EnableItem(MenuHandle theMenu, int16_t item);
void DisableItem(MenuHandle theMenu, int16_t item);
void EnableMenuItem(MenuHandle theMenu, int16_t item);
void DisableMenuItem(MenuHandle theMenu, int16_t item);
bool IsMenuItemEnabled(MenuHandle theMenu, int16_t item);  // item 0: the menu itself
// A dividing line: an item whose whole text is "-" (drawn as a rule, never chosen).
bool IsMenuItemSeparator(MenuHandle theMenu, int16_t item);
void CheckItem(MenuHandle theMenu, int16_t item, bool checked);
void CheckMenuItem(MenuHandle theMenu, int16_t item, bool checked);
void SetItemMark(MenuHandle theMenu, int16_t item, int16_t markChar);
void GetItemMark(MenuHandle theMenu, int16_t item, int16_t* markChar);
void SetItemCmd(MenuHandle theMenu, int16_t item, int16_t cmdChar);
void GetItemCmd(MenuHandle theMenu, int16_t item, int16_t* cmdChar);
void SetItemIcon(MenuHandle theMenu, int16_t item, int16_t iconIndex);
void GetItemIcon(MenuHandle theMenu, int16_t item, int16_t* iconIndex);
void SetItemStyle(MenuHandle theMenu, int16_t item, int16_t chStyle);
void GetItemStyle(MenuHandle theMenu, int16_t item, int16_t* chStyle);
// A submenu item: the item's command byte is hMenuCmd and its mark is the submenu id.
void SetMenuItemHierarchicalID(MenuHandle theMenu, int16_t item, int16_t hierID);
void GetMenuItemHierarchicalID(MenuHandle theMenu, int16_t item, int16_t* hierID);

// Choosing. Results are (menuID << 16) | item, 0 for no choice.
// MenuKey: the first enabled item with that command key (letters without regard to case)
// in an enabled menu, searching the bar's menus left to right, then the hierarchical list;
// the found menu's title is highlighted.
// MenuSelect: the next queued choice when one is queued or no presenter is installed
// (menu_bar.h's SetMenuScreenPresenter), else the live tracking from the press at startPt.
int32_t MenuSelect(Point startPt);
int32_t MenuKey(int16_t ch);
void PostMenuChoice(int16_t menuID, int16_t item);  // the next MenuSelect answers it
// A pop-up menu shown at (top, left), global, with entry popUpItem's row there, so that the
// current choice lies under the mouse (ZMKXPopUpMenuSelect: the native form, the window and item
// the menu belongs to, or none). While a choice is queued (PostMenuChoice, shared with
// MenuSelect), or when no display back-end follows pop-ups (headless), both answer the next
// queued choice when it names an enabled entry of an enabled menu in the menu list, else 0; the
// queued choice is taken either way. The menu must have been inserted (a pop-up goes into the
// hierarchical list). With a display back-end's tracker installed and nothing queued, the
// tracker shows the menu and follows the live mouse (the X window's: platform/x11/x11_popup_menu.h).
int32_t PopUpMenuSelect(MenuHandle menu, int16_t top, int16_t left, int16_t popUpItem);
struct WindowRecord;
int32_t ZMKXPopUpMenuSelect(MenuHandle menu, WindowRecord* window, int16_t item, int16_t top, int16_t left,
                            int16_t popUpItem);
// A display back-end's pop-up: shows the menu, follows the mouse until the button is released
// and answers (menuID << 16) | entry, or 0. Installed by the back-end while it is open; null
// removes it.
using PopUpMenuTracker = int32_t (*)(MenuHandle menu, int16_t top, int16_t left, int16_t popUpItem);
void SetPopUpMenuTracker(PopUpMenuTracker tracker);
PopUpMenuTracker GetPopUpMenuTracker();
void HiliteMenu(int16_t menuID);                    // 0: none
int16_t LMGetTheMenu();                             // the highlighted menu's id
