#pragma once
// The body bag's own window (115, dialog 15010), used while no bag plug-in is installed: one icon
// per bagged solid, drawn from its thumbnail with its name below, in the cells of an icon grid or
// where the user dropped it. Icons are selected by a click, moved by a drag (more than 2 pixels
// from the press in x or y), dropped on the geometry window to restore them or on the delete
// button to delete them, and renamed in place.
#include <cstdint>

#include "platform/events.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"

inline constexpr int16_t kBagWindowNumber = 115;
inline constexpr int16_t kBagDialog = 15010;
inline constexpr int16_t kBagLabelFont = 15;      // 'fntr'
inline constexpr int16_t kBagNameLimit = 31;
inline constexpr int16_t kBagMinIcon = 40, kBagMaxIcon = 200;

// What the window reaches above solids. Empty: no delete button, the geometry window is not
// there, nothing is refreshed.
struct BagWindowHooks {
  void (*refreshPalettes)() = nullptr;
  void (*deleteButtonHilite)(bool on) = nullptr;
};
void SetBagWindowHooks(const BagWindowHooks& hooks);

// After dialog 15010 opened as window 115: the label font, the grid's bounds, every icon drawn.
void PrepareBagWindow();
bool IsBagWindowOpen();
void CloseBagWindow();

// Rectangles in the window's coordinates (top, left, bottom, right as Rect).
// An icon's rectangle is its stored one moved by the window's scroll origin.
Rect GetBagIconRect(int16_t row);
// The vertical origin the window takes when it opens next (0 after a part opened or a resize).
int16_t GetBagRememberedOrigin();
Rect GetBagLabelRect(int16_t row, const Rect& icon, bool widest);

// The grid.
Rect NextFreeCellRect(int16_t row);
void PlaceBagIcon(int32_t solid);
void SnapBagIcons();
void PlaceStrayBagIcons();
void ArrangeBagIcons();
void SetBagGridBounds(Point origin);
Rect GetBagContentRect();

// Drawing. SetBagClip (true) clips the window's drawing to its canvas (the window less the
// 16-pixel band of the scroll bars, right and bottom) until SetBagClip (false) puts the clip
// back; nothing while the window is not open.
void SetBagClip(bool on);
void DrawBagRow(int16_t row);
void EraseBagIcon(int16_t row);

// Interaction (points in the window's coordinates). A press in a scroll bar scrolls; a press
// beside the icons drags a selection rectangle, whose icons are selected (toggled with extend).
// The live row whose icon (where the window's pixel is not black) or label holds the point; 0.
int16_t FindBagRowAt(Point where, bool* inLabel);
void ClickInBag(Point where, bool doubleClick, bool extend, bool pickMode, bool context);
bool DragBagIcons(Point where);
// Resizes the selected icons by a vertical movement (held between 40 and 200 pixels).
void ResizeBagIconsBy(int16_t dv);
void RubberBandBagSelect(const Rect& r, bool toggle);
void KeyInBag(const EventRecord& event);
bool IsBagRenaming();
int16_t BagRenamingRow();
void StartBagRename(int16_t row);
void CommitBagRename();
void EndBagRename();

// The window's menu (301). Items: 1 snap the icons to their cells and place the strays; 2 resize
// the selected icons by their handles; 3 bag the selected solids (the selection kept); 4 unbag
// the selected; 5 KeepArranged on or off (snapping when switched on); 6 select every shown bagged
// solid; 7 select all geometry of the current workgroup and every solid not bagged; 8 deselect
// the bagged solids; 9 deselect the geometry and the solids not bagged. 2, 4 and 8 need a
// selected bagged solid, 3 and 9 a selected solid that is not bagged; 5 is checked while on.
inline constexpr int16_t kBagMenuId = 301;
void EnableBagMenuItems(MenuHandle menu);
void DoBagMenuCommand(int16_t item);
// The selection commands of items 6 to 9 (also the bag plug-in's commands 2 and 3 run 7 and 9).
void SelectShownBaggedSolids();
void SelectAllButBagged();
void DeselectBaggedSolids();
void DeselectAllButBagged();
// Item 2: handles drawn at the selected icons' corners in XOR; a press in one followed
// vertically; false when no press in a handle came within 10 seconds.
bool ResizeBagIcons();

// Fills the bag's window hooks (body_bag.h) with this window.
void InstallBodyBagWindow();
