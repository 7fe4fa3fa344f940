#pragma once
// The toolkit's record of one dialog item: what the item is for the program (one of 35 kinds),
// whether it is enabled, its rectangle and the kind's own data. A dialog's records lie in the
// item-record handle of its window slot, indexed by item number (record 0 belongs to no item):
// (item count + 1) records while the dialog is open, none otherwise.
//
// The layout is fixed byte for byte (packed): other code reads a NumericEditText's value at
// byte 47 and its format code at byte 59 of the record.
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/rgb_color.h"
#include "platform/types.h"
#include "platform/windows.h"

#include <cstddef>
#include <cstdint>

enum DlogItemKind : int32_t {
  kTKButton = 0,
  kTKTextButton = 1,
  kTKCheck = 2,
  kTKRadio = 3,
  kTKPopUp = 4,
  kTKFrame = 5,
  kTKList = 6,
  kTKPictureButton = 7,
  kTKPictureCOCO = 8,
  kTKEditText = 9,
  kTKMultiLineEditText = 10,
  kTKNumericEditText = 11,
  kTKStaticText = 12,
  kTKStaticFrame = 13,
  kTKDOSEditText = 14,
  kTKScrollBar = 15,
  kTKGeneric = 16,
  kTKRadDiaNumericEditText = 17,
  kTKRadDiaStaticText = 18,
  kTKUserText = 19,
  kTKPictureNstring = 20,
  kTKTabs = 21,
  kTKUserClickUI = 22,
  kTKTextPictCOCO = 23,
  kTKTextPictButton = 24,
  kTKThrottle = 25,
  kTKThrottleThumb = 26,
  kTKUserDraw = 27,
  kTKUserButton = 28,
  kTKGenButton = 29,
  kTKBGPict = 30,
  kTKTriButton = 31,
  kTKDisplayOnlyText = 32,
  kTKQuadButton = 33,
  kTKQuintButton = 34,
};
constexpr int32_t kTKKindCount = 35;

#pragma pack(push, 1)

// The text of the text-bearing kinds: a counted, zero-terminated text of up to 255 characters,
// then its font, size, style, colour, justification, a value and an indent.
struct TextStyleBlock {
  uint8_t text[257];  // text[0] the length, text[1..] the characters, then a zero
  int16_t font;
  int16_t size;
  int16_t style;
  RGBColor color;
  int16_t justification;
  int16_t value;
  int16_t indent;
};
static_assert(sizeof(TextStyleBlock) == 275);

// One picture of a GenButton, by its second state.
struct GenButtonPictSpec {
  int16_t value;
  PicHandle picture;
  int16_t placement;
  int16_t value2;
  int16_t offsetV, offsetH;
  uint8_t ownRect;
  Rect rect;  // used instead of the item's rectangle when ownRect is set
};

// A dialog's procedure called after its numeric field changed (dialogs pass one that stores
// their values).
using TKItemProc = void (*)(int16_t window, int16_t item);
// A throttle's procedure called when its value (0 .. 1) changed.
using TKThrottleProc = void (*)(int16_t window, int16_t item, double value);

struct DlogItemRec {
  // ---- head, every kind (45 bytes)
  int32_t kind;
  uint8_t enabled;
  Rect rect;
  int16_t helpId;
  // Numeric-field extras (kinds 11 and 17): kind 11's procedure is extraPtr[0], kind 17's
  // extraPtr[1]; what the others mean is the dialog's.
  int32_t extraLong;
  int16_t extraShort;
  void* extraPtr[3];

  // ---- kind data
  union {
    struct { uint8_t value; } check;
    struct { int16_t group; uint8_t on; } radio;
    struct { MenuHandle menu; int16_t menuId; int16_t selected; uint8_t drawable; } popUp;
    struct { Handle list; int16_t row; int16_t column; } list;
    struct { uint8_t on; int16_t normalPict, pressedPict, group; } pictButton;
    struct { uint8_t on; int16_t normalPict, pressedPict; uint8_t nativeFrame; } pictCOCO;
    // EditText, MultiLineEditText, DOSEditText, DisplayOnlyText
    struct { int16_t frameItem; int32_t checkCode; } edit;
    // NumericEditText and RadDiaNumericEditText
    struct { int16_t frameItem; double value; int32_t checkCode; int32_t formatCode; uint8_t isDiameter; } numeric;
    struct { uint8_t needsRedraw; } staticText;
    struct { ControlHandle control; } scrollBar;
    struct { uint8_t flag; } radDiaStatic;
    struct { TextStyleBlock style; } userText;
    struct {
      int16_t ownItem, tabCount, selected, labelStrId, firstLabel, tabWidth, tabHeight, spacing;
      Handle flags;  // 32 bits per tab: bit 0 enabled, bit 1 marked
      Handle rects;  // one rectangle per tab
      Rect strip;
      int32_t hotTab;
    } tabs;
    struct {
      uint8_t on; uint8_t secondState; int16_t normalPict, pressedPict;
      char normalText[80]; char pressedText[80]; uint8_t shadow; TextStyleBlock style;
    } textPictCOCO;
    struct {
      uint8_t on; int16_t normalPict, pressedPict;
      char normalText[80]; char pressedText[80]; uint8_t shadow; TextStyleBlock style;
    } textPictButton;
    struct {
      Rect spare; Rect thumb; PicHandle thumbPict; int16_t leftMargin, rightMargin;
      int16_t detentCount; uint8_t detents[15]; uint8_t spareByte; CGrafPtr track;
      TKThrottleProc changed;
    } throttle;
    struct { uint8_t pressed; int16_t normalPict, pressedPict; } userButton;
    struct {
      uint8_t pressed; int16_t secondState; int32_t look; int16_t group; uint8_t hasPictures;
      uint8_t hasText; RGBColor face; GenButtonPictSpec picts[5]; TextStyleBlock style;
      uint8_t isDefault;
    } genButton;
    struct { int16_t pictId; uint8_t clipToFree; uint8_t keepBackground; } bgPict;
    uint8_t raw[442];
  } data;
};

#pragma pack(pop)

static_assert(sizeof(DlogItemRec) == 487);
static_assert(offsetof(DlogItemRec, data) == 45);
static_assert(offsetof(DlogItemRec, data.numeric.value) == 47);
static_assert(offsetof(DlogItemRec, data.numeric.formatCode) == 59);

// ---- The records of a slot -----------------------------------------------------------------
// Sizes the slot's item-record handle to (item count + 1) records (a slot without a handle gets
// a new empty, non-purgeable one first); every record, record 0 included, becomes Generic,
// disabled, with a zero rectangle. Nothing for a slot without a dialog.
void TKInitItemRecords(int16_t window);
// The number of records less one; 0 when the slot has no window or no handle.
int16_t TKGetLastItem(int16_t window);
// True when the handle is missing or does not hold exactly (the dialog's item count + 1) records.
bool TKItemRecordsStale(int16_t window);
// The slot's window when it is a dialog, else null.
WindowPtr TKDialogOf(int16_t window);
// The dialog's item count (CountDITL); 0 for a window that is not a dialog.
int16_t TKCountItems(WindowPtr window);
// The record of an item, null when the slot has no window or records or the number is outside
// 0 .. TKGetLastItem. The pointer is into the handle: it moves when the handle is resized.
DlogItemRec* TKItemRec(int16_t window, int16_t item);
