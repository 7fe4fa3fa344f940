#pragma once
// The CAM palette's custom process tiles: two process-wide tables (0 mill, 1 lathe) of the
// tiles plug-ins and the program's own modules register, one order list per table of the keys
// in display order (3 to 7 the standard tiles, a negative key a custom tile's id), the machine
// flags that decide a tile's visibility, and the callback through which a tile's owner answers
// the palette. The tables outlive the palette and are not saved with the part.
//
// A table selector: -1 the palette's machine type (lathe when it is open and in lathe mode),
// 2 lathe, any other value mill. Insertion and deletion read selector 0 as both tables; the
// other operations read it as mill. Every operation given an index that is not below its
// table's count answers -1 (or its neutral answer) and calls nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/quickdraw.h"

// Events the owner is asked (data in brackets): 0 the tooltip text [text buffer], 1 the balloon
// text [1,024-byte text buffer], 2 the tile was dropped on a process slot [the slot number as
// the pointer value], 3 an operation's custom string [CamPalOpStringArgs*], 4 the tile's
// visibility [int32_t* preset to -1: -1 no opinion, 0 hidden, other shown], 5 the help id
// [int32_t* preset to 0].
using CamPalCustomProcCallback = int32_t (*)(int32_t event, void* data, void* userData);

enum : int32_t {
  kCamPalTileToolTip = 0,
  kCamPalTileBalloon = 1,
  kCamPalTileDrop = 2,
  kCamPalTileOpString = 3,
  kCamPalTileVisible = 4,
  kCamPalTileHelpID = 5,
};

struct CamPalOpStringArgs {
  intptr_t a = 0;
  intptr_t b = 0;
};

struct CamPalCustomProc {
  int32_t id = 0;              // negative, unique within its table
  int32_t visibility = 1;      // 0 hidden, 1 shown, 2 shown when the machine flags match the mask
  int32_t visibilityMask = -1;
  int32_t level = 1;           // kept for the info query
  Rect tileRect{0, 0, 0, 0};   // set by the palette's layout
  std::string name;            // the custom process type name
  void* userData = nullptr;
  CamPalCustomProcCallback callback = nullptr;
};

// What the tables need of the palette window; the palette fills it when it is built. Empty: no
// palette is open, it is in mill mode, and nothing is laid out again.
struct CamPalWindowLink {
  bool (*isOpen)() = nullptr;
  bool (*isLathe)() = nullptr;
  void (*relayout)() = nullptr;
};
void SetCamPalWindowLink(const CamPalWindowLink& link);
bool CamPalIsOpen();

int32_t CamPalTableIndex(int32_t selector);
// The record and order list of a table (0 or 1; any other value gives mill).
const std::vector<CamPalCustomProc>& CamPalTable(int32_t table);
const std::vector<int32_t>& CamPalOrderList(int32_t table);
// Both tables and order lists emptied (start-up and tests).
void ResetCamPalCustomTables();

// The index of the new record (for selector 0 the lathe index); -1 without a name or callback.
int32_t CamPalInsertCustomProc(int32_t selector, int32_t position, const char* name,
                               CamPalCustomProcCallback callback, void* userData, int32_t level);
// 0 when a record was removed from a chosen table, -1 when the index was in none.
int32_t CamPalDeleteCustomProc(int32_t selector, int32_t index);
// Each out-argument may be null; name gets at most 255 characters and a zero byte.
int32_t CamPalGetCustomProcInfo(int32_t selector, int32_t index, char* name,
                                CamPalCustomProcCallback* callback, void** userData, int32_t* level);
int32_t CamPalGetCustomProcName(int32_t selector, int32_t index, char* name);
int32_t CamPalGetCustomProcCount(int32_t selector);
int32_t CamPalGetCustomProcVisibility(int32_t selector, int32_t index, int32_t* out);
int32_t CamPalGetCustomProcVisibilityMask(int32_t selector, int32_t index, int32_t* out);
int32_t CamPalSetCustomProcVisibility(int32_t selector, int32_t index, int32_t value);
int32_t CamPalSetCustomProcVisibilityMask(int32_t selector, int32_t index, int32_t value);
// table 0 or 1 itself. The callback is asked (event 3 with the pair, event 0 with the buffer); 0.
int32_t CamPalGetOpCustomString(int32_t table, int32_t index, intptr_t a, intptr_t b);
int32_t CamPalGetOpToolTip(int32_t index, char* buffer, int32_t table);
// The last key goes right after the five standard keys; -1 when the list has fewer than six.
int32_t CamPalMoveLastCustomTileFirst(int32_t selector);

// Custom tile i of the palette's current table is item -100 - i.
bool IsCamPalCustomItem(int16_t item);
int32_t CamPalCustomItemIndex(int16_t item);  // -1 for other items
int32_t CamPalCustomTileCount();
Rect CamPalCustomTileRect(int32_t i);  // empty for a bad index
void SetCamPalCustomTileRect(int32_t i, const Rect& r);
// The same for table 0 or 1 itself: the palette lays out the table of its own lathe flag, also
// while its window is not shown yet and the current table is still the mill's.
Rect CamPalCustomTileRectIn(int32_t table, int32_t i);
void SetCamPalCustomTileRectIn(int32_t table, int32_t i, const Rect& r);

// The machine's capability flags, afresh: 0x01 a tool position spins its tool, 0x02 a lathe
// part, 0x04 the machine definition's flag (0x40 without it), 0x20 multi-task, 0x80 no flow
// axis set interpolates a rotary axis, 0x08 at most one does per set, 0x10 two or more.
int32_t GetCamPalMachineFlags();
// The callback's event 4 decides when it has an opinion; else the visibility field.
bool IsCustomProcVisible(const CamPalCustomProc& proc, int32_t machineFlags);

// Tooltip (which 0) or balloon (1) of custom tile i of the current table as a counted string in
// result: "Tooltip: Whaaa????" / "Balloon: Whaaa????" unless the callback gives a text. The
// callback gets a cleared 1,024-byte buffer; its text is read up to the first zero byte in the
// buffer (all of it when there is none) and cut to 255 characters. -1 for a bad index or which.
int32_t CamPalCustomTileText(int32_t i, unsigned char* result, int32_t which);
int32_t CamPalCustomTileHelpID(int32_t i);            // 0 for a bad index
int32_t CamPalDropCustomTile(int32_t i, int32_t slot);  // -1 for a bad index, else 0

extern "C" {
int32_t qv_InsertCamPalCustomProc(int32_t position, const char* name, CamPalCustomProcCallback callback,
                                  void* userData);
int32_t qv_InsertCamPalCustomProcEx(int32_t selector, int32_t position, const char* name,
                                    CamPalCustomProcCallback callback, void* userData);
int32_t qv_InsertCamPalCustomProcEx2(int32_t selector, int32_t position, const char* name,
                                     CamPalCustomProcCallback callback, void* userData, int32_t level);
int32_t qv_DeleteCamPalCustomProc(int32_t index);
}
