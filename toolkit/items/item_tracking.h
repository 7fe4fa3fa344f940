#pragma once
// Following the mouse on a dialog's self-drawn buttons after the toolbox reported a hit: the
// tracking keeps the item's stored state while the button is held and tells whether the press
// counts. Tracking polls the mouse (GetMouse, StillDown) in the dialog's port until the button
// is up; a disabled item answers false at once and draws nothing. Each change of an item's state
// while it is followed is drawn at once with the item's drawing routine (item_drawing.h).
#include <cstdint>

// A TextPictButton press: true when the button came up inside the item. A call while the
// button is already up (the hit came from a key, a script or a release already taken) has
// nothing to follow and answers true.
bool TKTrackDrawnButton(int16_t window, int16_t item);
// The same for a UserButton (its pressed flag is the look).
bool TKTrackUserButton(int16_t window, int16_t item);
// A GenButton by its look: 0 push (noTrack: true, nothing changes); 2 toggle (flips at once,
// while held the flipped state inside and the old one outside; the answer: it ended flipped);
// 3 radio (the pressed one of its group released and this one pressed, or, when this one is
// the pressed one, false and nothing changes; while held, this one inside and the other
// outside; the answer: this one ended pressed); TriButton, QuadButton and QuintButton looks as
// the push button, and a release inside steps the second state through 3, 4 or 5 states; other
// looks false.
bool TKTrackGenButton(int16_t window, int16_t item, bool noTrack);
// A PictureButton of a group, of which one is pressed: the pressed one of the group is released
// and this one pressed. When it was pressed already the answer is true and nothing is tracked;
// otherwise, unless noTrack is set or the button is already up, while the mouse is inside this
// item it is the pressed one and outside the other is again. The answer: this item ends pressed.
bool TKSelectPictButton(int16_t window, int16_t item, bool noTrack);
// A PopUp item's menu: the chosen entry (0 when nothing was chosen), the choice's menu id in
// *outMenuId when given. While a script plays no menu is shown: a script line choosing for this
// item makes its entry the selection (entry 0 keeps it); a line for another item is played,
// keeps the selection and answers 0. Otherwise the menu goes into the hierarchical list (where it
// stays until the PopUp is disposed) and pops up one pixel below the item's top-left corner with
// the selection under the mouse; a choice of the PopUp's own menu becomes the selection, one of
// another menu (the plug-in entries' submenus) keeps it and answers 0. The journal is told the
// answer. With drawAfter the item is redrawn. A disabled item, another kind or a menu without
// entries answers 0 at once.
//
// Submenus of the PopUp's menu (entries that open one, followed to any depth): an enabled entry
// chosen in one of them is the answer, with that submenu's id in *outMenuId, and the selection
// stays. The journal is told the entries that lead to it and then the entry, one line each, and
// a script answers the same way: an entry that opens a submenu takes the next line for the entry
// in it. (A script's choice of the PopUp's own menu leaves *outMenuId at 0.)
int16_t TKTrackPopUp(int16_t window, int16_t item, bool drawAfter, int16_t* outMenuId);
