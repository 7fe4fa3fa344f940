#pragma once
// Pop-up menus in the X window: the back-end's tracker for PopUpMenuSelect (menus.h), installed
// while the X window is open. The menu is drawn over the composed screen (never as a window of
// the toolbox, so no window is activated or deactivated by it), the live mouse is followed until
// the button comes up, and the entry under it then is the choice.
//
// The look (ours): a white box framed in black, one row of kPopUpMenuRowHeight pixels per entry
// inside the frame, the entries' texts in the system font at size 12 from kPopUpMenuTextInset
// pixels in, with their own style; a disabled entry (or every entry of a disabled menu) in the
// disabled grey, an entry "-" as a grey line across its row; a marked entry with a check drawn
// in the margin; an entry opening a submenu with a small arrow at the right. The entry under the
// mouse, when it can be chosen, is drawn white on the title bar's blue. An entry with a command
// key has its key equivalent ("Ctrl+O": Control is the command key) written at the right, ending
// kMenuKeyRightInset pixels inside the row. The box is as wide as the widest text plus both
// margins, and, when any entry has a key, kMenuKeyGap and the widest key text more; at least
// kPopUpMenuMinWidth. The menus of the bar use the same box (platform/menu_bar.h), where an
// entry opening a submenu is lit too, since resting on it opens the submenu.
//
// Placement: the frame's left edge at `left`, entry popUpItem's row (1 when out of range) at
// `top`, so that the current choice lies over the item it pops up from; then the box is moved to
// lie inside the main device below the menu bar (a box taller than that keeps its top there).
//
// Choosing: the entry under the mouse when the button comes up, when it is enabled in an
// enabled menu and is neither a "-" line nor a submenu entry (submenus are not opened here);
// else 0. A call while the button is already up shows nothing and answers 0 (the press the menu
// was to follow is over). The mouse-up that ends the tracking is taken from the queue. Queued
// mouse states (events.h) win over the X pointer here as in every tracking loop. When the
// connection to the server breaks while the menu is held (the back-end closes itself), the
// tracking ends with no choice.
#include <cstdint>
#include <string>

#include "platform/menus.h"
#include "platform/quickdraw.h"

constexpr int16_t kPopUpMenuRowHeight = 18;
constexpr int16_t kPopUpMenuTextInset = 15;  // the mark's column
constexpr int16_t kPopUpMenuRightMargin = 16;
constexpr int16_t kPopUpMenuMinWidth = 40;
constexpr int16_t kMenuKeyGap = 24;
constexpr int16_t kMenuKeyRightInset = 10;

// Where the menu goes (global): its frame, the frame included; rows start 1 pixel inside.
struct PopUpMenuPlace {
  Rect frame{0, 0, 0, 0};
  int16_t entries = 0;
};
PopUpMenuPlace PlacePopUpMenu(MenuHandle menu, int16_t top, int16_t left, int16_t popUpItem);

// The entry whose row holds the global point and that can be chosen; 0 for none.
int16_t PopUpMenuEntryAt(MenuHandle menu, const PopUpMenuPlace& place, Point global);

// Draws the menu with `hilited` (0: none) into a port whose rectangle is place.frame; the
// current port is kept.
void DrawPopUpMenu(CGrafPtr port, MenuHandle menu, const PopUpMenuPlace& place, int16_t hilited);

// The same with the look of the bar's menus: an enabled entry opening a submenu is lit as well.
void DrawMenuBox(CGrafPtr port, MenuHandle menu, const PopUpMenuPlace& place, int16_t hilited, bool submenusLit);

// The key equivalent written beside an entry: "Ctrl+" and its command key (a letter in upper
// case); empty for an entry without a key, a submenu entry or a special command byte.
std::string MenuKeyEquivalentText(MenuHandle menu, int16_t entry);

// The tracker itself (the PopUpMenuTracker of menus.h). 0 while the X window is closed.
int32_t X11TrackPopUpMenu(MenuHandle menu, int16_t top, int16_t left, int16_t popUpItem);
