/*
 * Keeps one current cursor image and a hide level in a single shared state, and supplies cursors
 * from 'CURS' resources or from images painted here out of text rows. A cursor usually comes from
 * GetCursor and is passed to SetCursor, which copies it into the state, where ZMKXGetCurrentCursor
 * and ZMKXIsCursorShown let other code read what to show. Nothing here draws on the screen.
 * Built-in cursors are made on first request and kept until ReleaseBuiltInCursors.
 */
#include "platform/cursors.h"

#include <bit>
#include <cstring>

#include "platform/memory.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/toolbox_private.h"

// The stored record is the in-memory cursor: little-endian hot spot words.
static_assert(std::endian::native == std::endian::little);

namespace {

struct CursorState {
  Cursor current{};
  int level = 0;  // 0 shown, negative hidden
  Handle acur = nullptr;
  // Indexed by cursor id; slot 0 stays null because BuiltIn refuses ids below iBeamCursor.
  CursHandle builtIn[5] = {};
};

// Built on first call, so it is ready whatever the order of static initialization.
CursorState& C() {
  static CursorState s;
  return s;
}

// Draws a 16 x 16 image from rows of '#' (set) and '.' into a record.
void Paint(Cursor* c, const char* const rows[16], int16_t hotV, int16_t hotH) {
  std::memset(c, 0, sizeof *c);
  for (int r = 0; r < 16; ++r) {
    for (int col = 0; col < 16 && rows[r][col]; ++col) {
      if (rows[r][col] != '#') continue;
      // Two bytes per row, leftmost pixel in the high bit: row 3, column 10 sets bit 0x20 of byte
      // 7.
      c->data[r * 2 + col / 8] |= uint8_t(0x80 >> (col % 8));
    }
  }
  // The mask covers the image and one pixel around it, so it shows on any background.
  for (int r = 0; r < 16; ++r)
    for (int col = 0; col < 16; ++col) {
      bool near = false;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          int rr = r + dr, cc = col + dc;
          // Reads the finished image, so the mask needs its own pass after all rows are set;
          // neighbours outside the 16 x 16 square are skipped.
          if (rr >= 0 && rr < 16 && cc >= 0 && cc < 16 && (c->data[rr * 2 + cc / 8] & (0x80 >> (cc % 8))))
            near = true;
        }
      if (near) c->mask[r * 2 + col / 8] |= uint8_t(0x80 >> (col % 8));
    }
  c->hotSpot = Point{hotV, hotH};
}

// Painted once; the reference, and so GetArrowCursor's pointer, stays valid while the program
// runs.
const Cursor& Arrow() {
  static Cursor arrow = [] {
    static const char* const rows[16] = {
        "#...............", "##..............", "###.............", "####............",
        "#####...........", "######..........", "#######.........", "########........",
        "#####...........", "##.##...........", "#...##..........", "....##..........",
        ".....##.........", ".....##.........", "................", "................"};
    Cursor c;
    Paint(&c, rows, 0, 0);
    return c;
  }();
  return arrow;
}

// Answers the same handle for an id each time, so a caller that disposed it would leave a dangling
// one in the cache. Null for an id out of range or when memory runs out.
CursHandle BuiltIn(int16_t id) {
  if (id < iBeamCursor || id > watchCursor) return nullptr;
  CursorState& s = C();
  if (s.builtIn[id]) return s.builtIn[id];
  static const char* const images[5][16] = {
      {},
      {"..###.###.......", ".....#..........", ".....#..........", ".....#..........",
       ".....#..........", ".....#..........", ".....#..........", ".....#..........",
       ".....#..........", ".....#..........", ".....#..........", ".....#..........",
       ".....#..........", ".....#..........", "..###.###.......", "................"},
      {".......#........", ".......#........", ".......#........", ".......#........",
       ".......#........", ".......#........", ".......#........", "###############.",
       ".......#........", ".......#........", ".......#........", ".......#........",
       ".......#........", ".......#........", ".......#........", "................"},
      {"......###.......", "......###.......", "......###.......", "......###.......",
       "......###.......", "################", "################", "################",
       "......###.......", "......###.......", "......###.......", "......###.......",
       "......###.......", "................", "................", "................"},
      {"....######......", "....######......", "....######......", "...########.....",
       "..##...#...##...", ".#.....#....#...", ".#.....#....##..", ".#.....###..##..",
       ".#..........#...", ".#..........#...", "..##......##....", "...########.....",
       "....######......", "....######......", "....######......", "................"}};
  // Vertical first, then horizontal: {4, 5} puts the I-beam's hot spot in row 4 on its stem in
  // column 5.
  static const Point hot[5] = {{0, 0}, {4, 5}, {7, 7}, {6, 7}, {8, 7}};
  Handle h = NewHandle(Size(sizeof(Cursor)));
  if (!h) return nullptr;
  // The cached handle must keep its contents, since later calls return it without painting again.
  HNoPurge(h);
  CursHandle c = reinterpret_cast<CursHandle>(h);
  Paint(*c, images[id], hot[id].v, hot[id].h);
  s.builtIn[id] = c;
  return c;
}

}  // namespace

// Also cancels every outstanding HideCursor.
void InitCursor() {
  C().current = Arrow();
  C().level = 0;
}

void SetCursor(const Cursor* crsr) {
  if (crsr) C().current = *crsr;
}

void ZMKSetCursor(const Cursor* crsr) { SetCursor(crsr); }

void ZMKSetCursor(CursHandle crsr) {
  if (crsr && *crsr) SetCursor(*crsr);
}

// A resource takes precedence over the built-in cursor of the same id. One that is present but
// fails to decode gives null with the error set, not the built-in image.
CursHandle GetCursor(int16_t cursorID) {
  Handle h = GetResource(FourCC("CURS"), cursorID);
  if (!h || !*h) {
    CursHandle b = BuiltIn(cursorID);
    SetResRecordError(b ? noErr : resNotFound);
    return b;
  }
  // Decoded only to validate the bytes; the record itself is dropped.
  CursRecord rec;
  OSErr err = DecodeCurs(*h, size_t(GetHandleSize(h)), &rec);
  SetResRecordError(err);
  if (err != noErr) return nullptr;
  // The stored bytes are the record's memory layout: the resource's handle is the cursor.
  return reinterpret_cast<CursHandle>(h);
}

CursHandle ZMKGetCursor(int16_t cursorID) { return GetCursor(cursorID); }

void HideCursor() { --C().level; }

// Hides nest: after two HideCursor calls the first ShowCursor leaves level -1, still hidden.
// Stopping at 0 keeps a surplus show from cancelling a later hide.
void ShowCursor() {
  if (C().level < 0) ++C().level;
}

void ZMKShowCursor() { ShowCursor(); }
void ObscureCursor() {}

void ZMKXGetCurrentCursor(Cursor* out) {
  if (out) *out = C().current;
}

bool ZMKXIsCursorShown() { return C().level == 0; }
const Cursor* GetArrowCursor() { return &Arrow(); }

// Handles GetCursor gave out for built-in cursors are invalid afterwards; the nulled slots make
// the next request paint afresh. The current cursor is a copy and survives.
void ReleaseBuiltInCursors() {
  for (CursHandle& c : C().builtIn) {
    if (c) DisposeHandle(reinterpret_cast<Handle>(c));
    c = nullptr;
  }
}

void InitCursorCtl(Handle newCursors) { C().acur = newCursors; }
Handle ZMKXGetCursorCtl() { return C().acur; }
