#pragma once
// Opening windows and dialogs into their window-table slots, bringing a slot forward or showing
// it with the front-slot rules, placing it, the pictures of the program's layered resource
// files, the Tab rule of dialog events and the export of a file's pictures as BMP files.
//
// The layered files are read from `refnums` (application, flavour, language, wizard files),
// gTextFileRefs.branches ("branches.rsc") and, through ToolkitHooks, "images.rsc" and the
// option file. A file reference below 1 is a file that is not open and is passed over.
//
// Image files are read and written by our own BMP reader (platform/bmp_image.h). The graphics library
// start-up and its encoder lookup (SetGdiplusRunning, GetEncoderClsid) have no counterpart
// here and are not built: nothing needs starting, and the one encoder is the 24-bit BMP writer.
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstdint>

// Window numbers the rules below name.
enum : int16_t {
  kGeoWindowNumber = 9,
  kPromptWindowNumber = 30,
  kAttributeWindowNumber = 123,  // its dialog opens hidden
};

// ---- Opening ---------------------------------------------------------------------------------
// Opens 'WIND' resId into the slot's storage in front of all windows: the slot gets the window,
// resFile = the resource's home file (-1 when it is not found), resourceId, kindTag 'WIND' and
// no item-record handle (a plain window has no items; NewDlogWindow gives the slot a new handle
// when a dialog opens there later). visible false hides the window after it is made even when
// its 'WIND' shows it. Null, the slot left as it was, when the number is outside the table, the
// slot already holds a window (its owner closes that first) or the window cannot be made.
WindowPtr NewWindowSlot(int16_t resId, int16_t window, bool visible = true);
// The same, placed behind `behind` (null: at the back; kFirstWindowOfClass(): in front).
WindowPtr NewWindowSlotBehind(int16_t resId, int16_t window, WindowPtr behind);

// Opens 'DLOG' dlogId into the slot, in front of all windows. The 'DLOG' is taken from the
// current resource file when useCurrentResFile is set; otherwise from the first of
// "branches.rsc", the flavour file, the language file and the wizard file that holds it (each
// file alone), else from the application file. Window 123's dialog opens hidden. The slot gets
// window, resFile (the chosen file), resourceId, kindTag 'DLOG', no owner object; the dialog's
// colours are set, its item records sized and reset (a slot without a handle gets a new one),
// and "Open Dialog" with the id is reported to the usage statistics. The current resource file
// is the one of the call on return.
// False, with a log line naming the id, when the dialog cannot be made (no such 'DLOG' or
// 'DITL', or a damaged one: a 'DITL' whose item count does not match its bytes): the slot then
// holds no window, resFile and resourceId -1, tag 0. Also false, the slot untouched, for a
// number outside the table or a slot that already holds a window.
bool NewDlogWindow(int16_t dlogId, int16_t window, bool useCurrentResFile = false);

// The background and foreground colours of a dialog window: white and black for the list
// windows 115, 127 and 129, the dialog face grey and black for the others.
void SetDlogWindowColors(int16_t window);

// ---- Front slot, selecting, showing, placing ---------------------------------------------------
// Brings the slot's window forward (a parked window first comes back from the park area).
// 0 and 374: nothing. 30: selected only while the prompt option asks for it. 9: becomes the
// front slot, the geometry window is not selected. 2, 8, 12, 13, 14, 17, 53, 54, 55, 178:
// selected, the front slot left. Others: become the front slot, then selected. mode non-zero
// selects (activates) the window; mode 0 brings it to the front of the others only. Nothing for
// an empty slot.
void SelectWindowSlot(int16_t window, int16_t mode);
// Shows the slot's window: with place at its default place first (PlaceWindowSlot); a window
// already visible comes back from the park area. It becomes the front slot unless it is one of
// 0, 2, 8, 10, 12, 13, 14, 17, 178. Nothing for an empty slot.
void ShowWindowSlot(int16_t window, bool place);
// The window at its default place (PlaceWindowDefault), except in native-window mode when the
// window's second resize flag is set or the screen does not clip its rectangle.
void PlaceWindowSlot(int16_t window);
// Moves a window to its default place: the palettes (2, 3, 4, 5, 8, 10, 11, 12, 13, 14, 17,
// 178) at the top right of the main window's content (window 0, else the screen below the menu
// bar), every other window centred on it; in native-window mode kept on the desktop.
void PlaceWindowDefault(int16_t window);
// The window layer (platform/windows.h) a window of that number lies in: window 0, the main
// window's background, behind every other; the palettes of PlaceWindowDefault but the tile
// lists (3, 4, 5), the picking palette (15) and the display toolbar (121) floating over the
// geometry window and the dialogs; every other window, the tile lists among them, in the
// document layer.
int16_t WindowLayerOfNumber(int16_t window);
// Gives a window just made for a slot the slot's number and that number's layer: what every
// opener of a slot does before the slot takes the window.
void NumberSlotWindow(WindowPtr w, int16_t window);

// Redraws the front-window frames when the recorded front slot changed since the last call (or
// when forced): a tile list window 3, 4 or 5 in front gets the highlight frame, the one that
// was in front before the normal frame. A front slot whose window has closed is replaced first
// by the front-most open window of the table.
void SetFrontSlot(bool force);
// The slot whose frame was last drawn as the front one (374 for none).
int16_t GetFramedFrontSlot();

// ---- Per-slot forms of toolbox calls -----------------------------------------------------------
// The slot's window becomes the current port; nothing for an empty slot.
void SetPortSlot(int16_t window);
// Selects all text of an edit item of the slot's dialog (0 to 32,767); nothing for an empty slot.
void SelectDialogItemTextSlot(int16_t window, int16_t item);
// The point from global to the slot's window's local coordinates (unchanged for an empty slot);
// the current port is the one of the call on return.
void GlobalToLocalSlot(int16_t window, Point* point);
// The window part code at a global point (ZMKFindWindow), the current port kept.
int16_t FindWindowInDesk(Point point, WindowPtr* window);

// ---- Dialog events -----------------------------------------------------------------------------
// DialogSelect, then the Tab rule: a Tab key (unless it is the second byte of a double-byte
// character, whose first byte the previous key event brought) is reported as a hit on the
// dialog's current edit item, and the answer is true. Otherwise DialogSelect's answer.
bool DialogSelectTab(const EventRecord* event, DialogPtr* dialog, int16_t* item);
void ResetDialogSelectTab();  // forgets a pending first byte (tests, a new run)

// ---- Pictures ----------------------------------------------------------------------------------
// 'PICT' pictId from the layered files, each file alone, in this order: the option file, the
// flavour file, the wizard file, the language file, "branches.rsc", "images.rsc", the
// application file. Null when none has it. The current resource file is kept.
PicHandle GetPictFromResFiles(int16_t pictId);
// Frames the window's port rectangle in one of the toolbox's colours (12 the selection blue,
// 22 the plain frame), its pen and colour as they were afterwards; nothing for an empty slot.
void FrameWindowPort(int16_t window, int16_t colour);

// Writes every 'PICT' of the resource file as "<folder>/<id>.bmp" and a 24-bit copy as
// "<folder>/24bpp/zmk<id>.bmp" (the folder "24bpp" must exist). A picture whose data is a
// 10-byte head and a BMP file has that file written as it stands; a picture of our own format
// is written from its pixels. Skipped with a log line, the others still exported: a BMP size of
// 0, a size that points past the picture's data, a body that is neither a readable BMP nor a
// picture of ours, a path longer than 511 bytes, a file that cannot be written. Answers the
// number of pictures exported. The current resource file is kept.
int32_t ExportPictures(const char* folder, int16_t resFile);
// Reads an image file (BMP) and writes it again as a 24-bit BMP of the same size; false (with a
// log line) when it cannot be read or written.
bool ConvertImageTo24bpp(const char* sourcePath, const char* destinationPath);
