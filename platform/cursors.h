#pragma once
// Cursors of the toolbox layer. Headless: the current cursor and the show level are state (a
// display back-end draws them later). A cursor is the 68-byte 'CURS' record as stored.
#include "platform/quickdraw.h"
#include "platform/types.h"

#include <cstddef>
#include <cstdint>

struct Cursor {
  uint8_t data[32];  // 16 rows of 2 bytes, leftmost pixel in bit 7 of the first byte; 1 = black
  uint8_t mask[32];
  Point hotSpot;     // v, h
};
static_assert(sizeof(Cursor) == 68);
static_assert(offsetof(Cursor, hotSpot) == 64);
using CursPtr = Cursor*;
using CursHandle = Cursor**;

// The standard cursors: GetCursor gives built-in images for them when no 'CURS' resource of
// that id exists.
enum : int16_t { iBeamCursor = 1, crossCursor = 2, plusCursor = 3, watchCursor = 4 };

void InitCursor();                 // the arrow, shown (level 0)
void SetCursor(const Cursor* crsr);
void ZMKSetCursor(const Cursor* crsr);
void ZMKSetCursor(CursHandle crsr);
// The 'CURS' resource of that id (the resource's own handle; the record is checked first), a
// built-in standard cursor, or null (ResRecordError: resNotFound or badExtResource).
CursHandle GetCursor(int16_t cursorID);
CursHandle ZMKGetCursor(int16_t cursorID);
void HideCursor();                 // levels nest: each HideCursor needs one ShowCursor
void ShowCursor();
void ZMKShowCursor();
void ObscureCursor();              // hidden until the mouse moves (headless: no effect on the level)
// The current cursor (a copy) and whether it shows (level 0).
void ZMKXGetCurrentCursor(Cursor* out);
bool ZMKXIsCursorShown();
const Cursor* GetArrowCursor();

// Animated cursors: the 'acur' list SpinCursor steps through; null for the default list.
// SpinCursor (platform/resources.h) advances a frame every 32 of its increments; headless only
// the phase, the sum of the increments, is kept.
int32_t GetSpinCursorPhase();
void ResetSpinCursorPhase();
void InitCursorCtl(Handle newCursors);
Handle ZMKXGetCursorCtl();
