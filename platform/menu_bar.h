#pragma once
// The menu bar on the screen: where its titles lie, the menus dropped from them (a layer that
// ComposeScreen draws over every window, so that the X window and a headless picture show the
// same pixels), and the live tracking of MenuSelect.
//
// Layout (ours). The titles of the bar as last drawn (DrawMenuBar), in the system font at size
// 12, left to right: title n's rectangle spans the strip above the bar's bottom line, starts
// where title n - 1's ends (the first 1 pixel in) and is its text's width plus 2 *
// kMenuTitlePadding wide, the text kMenuTitlePadding in. A title whose text would start past the
// bar's right end is left out. A title's menu drops below the bar at the title's left edge, as
// the pop-up menus' box (platform/x11/x11_popup_menu.h: the same rows, marks, dimmed entries,
// key equivalents and submenu arrows); a submenu opens beside its entry, its first row level
// with that entry, and both are kept on the screen as pop-ups are. The open title is drawn white
// on the title bar's blue.
//
// Tracking. With a presenter installed (the X back-end's, or a test's) and no choice queued
// (PostMenuChoice), MenuSelect follows the live mouse and the keys from the press at its point:
//   - the menu of the title under the press drops; moving over another title opens that one's;
//     resting on an entry that opens a submenu opens it beside the entry;
//   - a release over an enabled entry of an enabled menu (not a line, not a submenu's entry)
//     chooses it; a release on the bar (a click on a title) leaves the menu open, and then the
//     next click chooses the enabled entry under it, closes the menu on its own title, opens
//     another title's, or anywhere else closes it; a release over a dimmed entry, a line or
//     outside every menu closes it with no choice;
//   - Escape closes it; Up and Down move over the lit menu's enabled entries; Right opens the lit
//     entry's submenu, else the next title's menu; Left closes a submenu, else opens the previous
//     title's; Return chooses the lit entry (or opens its submenu).
// The states shown are the menus' own as they stand (what the program set after its last
// event): nothing is recomputed while a menu is open. After each change the presenter is called
// (the X back-end puts the screen); when the tracking ends the layer is taken away and the
// presenter called once more. Queued mouse states (events.h) are stepped one per pass; without a
// display back-end's pump, the tracking ends with no choice once the queued states and the
// queued keys and clicks are used up, since nothing else could come.
#include <cstdint>

#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/x11/x11_popup_menu.h"

constexpr int16_t kMenuTitlePadding = 9;

struct MenuBarTitle {
  int16_t menuID = 0;  // 0: no such title
  bool enabled = false;
  Rect rect{0, 0, 0, 0};  // global
};

// The bar's titles as last drawn, from 1.
int16_t CountMenuBarTitles();
MenuBarTitle GetMenuBarTitle(int16_t index);
// The index of the title whose rectangle holds the global point; 0 for none.
int16_t MenuBarTitleAt(Point global);
// Where a title's menu drops, and where the submenu of `entry` of an open menu opens.
PopUpMenuPlace PlaceMenuOfTitle(MenuHandle menu, const Rect& title);
PopUpMenuPlace PlaceSubmenu(MenuHandle submenu, const PopUpMenuPlace& parent, int16_t entry);
// The row of an entry (global), and the entry whose row holds the point (any entry, 0 none).
Rect MenuEntryRect(const PopUpMenuPlace& place, int16_t entry);
int16_t MenuEntryAt(const PopUpMenuPlace& place, Point global);

// The open menus over the screen, for ComposeScreen: nothing while no menu is open. The port's
// origin is honoured (global rectangles are offset to the port's local ones).
void DrawMenuLayer(GrafPtr port);
bool IsMenuLayerOpen();

// What shows the screen while a menu of the bar is tracked; null removes it (MenuSelect then
// answers from its queue only).
using MenuScreenPresenter = void (*)();
void SetMenuScreenPresenter(MenuScreenPresenter presenter);
MenuScreenPresenter GetMenuScreenPresenter();

// The live tracking described above, from a press at `start` (global). (menuID << 16) | item,
// or 0; a choice highlights its bar title (HiliteMenu), none leaves no title highlighted.
int32_t TrackMenuBar(Point start);
