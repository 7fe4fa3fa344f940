#pragma once
// Who is told about the tile lists: every change of a tile's selection, a tile gone, moved or
// made, a scroll, and the question for the colour of a tile's marker. Plug-ins register through
// qv_SetTileEventCallback, the advanced machining bridge and the shell directly.
//
// Events: 0 a tile's selection changed (value 1 selected, 0 not), 4 the list was scrolled (index
// the tile scrolled to, value the new first visible tile), 5 a tile is gone, 7 the marker colour
// of a tile is asked (extra points to an int32_t that starts as -1; a listener that has a colour
// writes it there), 8 a tile moved (index from, value to), 9 a tile was made.
#include <cstdint>

// A listener of the newer kind sees the extra pointer and stops the notification by answering
// false; one of the older kind sees the value and cannot stop it.
using TileListenerNewProc = bool (*)(int32_t code, int32_t event, int32_t index, void* extra,
                                     void* context);
using TileListenerOldProc = void (*)(int32_t code, int32_t event, int32_t index, int32_t value,
                                     void* context);
using TileListenerAnyProc = void (*)();

// Plug-ins' listeners (qv_SetTileEventCallback, qv_SetTileEventExCallback) see one record of the
// event and their user data: a plain one the value, its answer ignored; an extended one the extra
// as a 64-bit number (on an 8-byte boundary), and an answer of 0 stops the notification.
struct TileEventRecord {
  int32_t list, action, number, value;
};
struct TileEventExRecord {
  int32_t list, action, number;
  int64_t extra;
};
using TileEventRecordProc = int32_t (*)(TileEventRecord* event, void* userData);
using TileEventExRecordProc = int32_t (*)(TileEventExRecord* event, void* userData);

// The kinds of listener: how it is called.
enum : uint8_t {
  kTileListenerOld = 0,
  kTileListenerNewer = 1,
  kTileListenerRecord = 2,
  kTileListenerRecordEx = 3,
};

struct TileListener {
  TileListenerAnyProc callback = nullptr;
  uint8_t newerKind = kTileListenerOld;  // one of the kinds above
  void* context = nullptr;
};

// Any entry with the same callback goes first, then the listener is appended: a callback
// registered again keeps one entry, at the end.
void AddSelectionListener(TileListenerAnyProc callback, void* context, bool newerKind);
void AddSelectionListenerOfKind(TileListenerAnyProc callback, void* context, uint8_t kind);
inline void AddSelectionListener(TileListenerNewProc callback, void* context) {
  AddSelectionListener(reinterpret_cast<TileListenerAnyProc>(callback), context, true);
}
inline void AddSelectionListener(TileListenerOldProc callback, void* context) {
  AddSelectionListener(reinterpret_cast<TileListenerAnyProc>(callback), context, false);
}
// Removes the first entry with that callback: 0, or -1 when there is none.
int32_t RemoveSelectionListener(TileListenerAnyProc callback);
inline int32_t RemoveSelectionListener(TileListenerNewProc callback) {
  return RemoveSelectionListener(reinterpret_cast<TileListenerAnyProc>(callback));
}
inline int32_t RemoveSelectionListener(TileListenerOldProc callback) {
  return RemoveSelectionListener(reinterpret_cast<TileListenerAnyProc>(callback));
}
void ClearSelectionListeners();
int32_t SelectionListenerCount();
TileListener SelectionListenerAt(int32_t index);  // empty outside 0 .. count - 1

// Tells every listener in registration order; a newer-kind listener answering false stops it.
void NotifySelectionListeners(int32_t code, int32_t event, int32_t index, int32_t value, void* extra);

// The code the listeners see for a tile-list window: operations (3) 2, tools (4) 0, processes
// (5) 1, any other window 3.
int32_t ListKindToNotifyCode(int32_t window);
