#pragma once
// The drawing of the dialog items that look like the program's own: picture buttons and
// switches, text-and-picture buttons, user buttons and the multi-state GenButtons, drawn from
// the picture cache and the items' text style blocks. They are drawn through the toolkit's event
// hook when the dialog manager draws an item (tk_event_hook.h), by update code for the items in
// the update region (TKDrawVisibleItems) and directly after a state change (values, tracking).
//
// Every routine saves the current port, draws in the dialog's port and puts the port back. In
// the toolbox's native mode a picture item's face is the themed control background; otherwise
// the picture alone is drawn. A disabled item is drawn and then dimmed (TKDimRect).
//
// Items are addressed by (window number, item number); a routine does nothing for an item of
// another kind, an empty slot or an item past the dialog's records.
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_item_rec.h"

#include <cstdint>

// Keeps the current port for a scope: saved when made, made current again when destroyed.
class CPortContext {
 public:
  CPortContext();
  virtual ~CPortContext();
  CPortContext(const CPortContext&) = delete;
  CPortContext& operator=(const CPortContext&) = delete;

 private:
  GrafPtr saved_ = nullptr;
};

// One item by its kind, for a draw request of the dialog manager (data: its hot flag). Nothing
// for an empty slot, a dialog without items or a disabled item. Buttons, check boxes and radio
// buttons take the request's hot flag into their control and are drawn by the toolbox; PopUp,
// the picture kinds, Throttle, ThrottleThumb, UserButton and the GenButton looks by their
// routines; a TABS strip is drawn again (without its panel) only when the tab the toolbox's hot
// item names (platform/themed_controls.h ZMKXGetHotItem; none unless the hot item is this item
// and hot) is not its stored hot tab, which then takes it; other kinds are the dialog manager's
// or their own user procedures'.
//
// The self-drawn kinds look hot (the themed state bit 8) while the toolbox's hot item is their
// item with a hot value above 255, whoever asks for the drawing.
void TKDrawItem(WindowPtr window, int16_t windowNumber, int16_t item, const ZMKXDrawItemHookData* data);

// PictureButton: the pressed picture when on, else the normal one; no picture on a picture item
// ('DITL' type 64): the toolbox's own look of it.
void TKDrawPictButton(int16_t window, int16_t item);
// PictureCOCO: as PictureButton; without the native frame the picture's frame, centred in the
// item, is erased first.
void TKDrawPictCOCO(int16_t window, int16_t item);
// Text-and-picture buttons: the picture by the on state, then the text (the pressed text when
// on, else the normal text; the style block's text while neither is set) by the block's
// justification, with its shadow when the shadow flag is set; pressed, one pixel to the right.
void TKDrawTextPictButton(int16_t window, int16_t item);
void TKDrawTextPictCOCO(int16_t window, int16_t item);
// UserButton: as PictureButton, without the picture-item fallback.
void TKDrawUserButton(int16_t window, int16_t item);
// GenButton and its TriButton, QuadButton and QuintButton looks: the push-button face, raised
// unless pressed, then the picture of the second state and the text.
void TKDrawGenButton(int16_t window, int16_t item);

// The picture kinds (PictureButton, PictureCOCO, TextPictCOCO, TextPictButton, UserButton,
// GenButton) whose rectangle meets the update region, and every StaticText marked.
void TKDrawVisibleItems(int16_t window);
void TKDrawVisiblePictButtons(int16_t window);
void TKDrawVisiblePictCOCO(int16_t window);
void TKDrawVisibleTextPictButtons(int16_t window);
void TKDrawVisibleTextPictCOCO(int16_t window);
// Every PictureCOCO, in the update region or not.
void TKDrawAllPictCOCO(int16_t window);

// mark: every StaticText marked (TKMarkStaticTextDirty into its flag); otherwise each StaticText
// whose flag is set and that is disabled is dimmed.
void TKUpdateStaticTexts(int16_t window, bool mark);
// The item's stored rectangle needs drawing (TKRectNeedsDraw).
bool TKItemNeedsDraw(int16_t window, int16_t item, int32_t kind);
// The rectangle (dialog coordinates; grown by 4 pixels on every side for a List) meets the
// window's update region, or while the window is being updated (BeginUpdate .. EndUpdate) the
// region being drawn.
bool TKRectNeedsDraw(int16_t window, const Rect& rect, int32_t kind);
// *flag = TKItemNeedsDraw; when set the item's rectangle is invalidated.
void TKMarkStaticTextDirty(uint8_t* flag, int16_t window, int16_t item);
// Invalidates the item's stored rectangle inset by (dh, dv).
void TKInvalItem(int16_t window, int16_t item, int16_t dh, int16_t dv);

// Where a picture of frame `picture` goes in `rect`: code 2 centred; 7 at the top, 8 at the right
// edge, 9 at the bottom, 10 at the left edge, each centred along that edge; other codes at the
// top-left corner. Moved by the offset (v, h) and, when not raised, one pixel to the right.
Rect TKPlacePicture(int16_t code, const Rect& rect, const Rect& picture, bool raised, Point offset);
// The pen position of the block's text in `rect` (measured in the block's font, size and style):
// code 2 centred, 7 at the top, 8 against the right edge, 9 at the bottom, 10 from the left edge
// (the indent added as each code says); other codes (0, 0). One pixel to the right when not raised.
Point TKPlaceText(int16_t code, const Rect& rect, bool raised, const TextStyleBlock& block);

// The pen calls through the toolkit's coordinate conversion, which leaves them unchanged.
void TKLineTo(int16_t h, int16_t v);
void TKMove(int16_t h, int16_t v);
void TKMoveTo(int16_t h, int16_t v);
