#pragma once
// Insertion mark and selection of the operation tile list, with its first state.
#include <cstdint>

struct OpTileListState {
  int16_t marks[6] = {-1, -1, -1, -1, -1, -1};  // no position
  int16_t positions[3] = {0, 0, 0};
  uint8_t flags[2] = {1, 1};
  double value = -1.0;
};
OpTileListState& GetOpTileListState();
void ResetOpTileListState();

// ---- Headless model of the operation tile list ------------------------------------------------
// What operation creation reads and writes of the operation list window until the window itself
// exists: one flag byte per operation number 0..16000, the anchor, the current and the dialog
// operation, and the insertion-mark record. Drawing and scrolling are not done here.
constexpr uint8_t kOpTileSelected = 0x02;
constexpr uint8_t kOpTileAnchor = 0x04;  // also the highlighted bit of the reorder commands

uint8_t GetOpTileFlags(int16_t op);
void SetOpTileFlags(int16_t op, uint8_t flags);
bool IsOpTileSelected(int16_t op);
// Sets or clears the selected bit and tells the selection listeners (action 0).
void SetOpTileSelected(int16_t op, bool on);
void DeselectAllTiles();
int16_t GetFirstSelectedOp();  // 0 when none
int16_t GetOpTileAnchor();
void SetOpTileAnchor(int16_t op);
int16_t GetCurrentOp();
void SetCurrentOp(int16_t op);
int16_t GetDialogOp();
void SetDialogOp(int16_t op);
// The first selected operation becomes current (0 when none).
void UpdateCurOpFromSel();
// A tile's selection as the plug-ins set it: the selected bit set or cleared, the selection
// listeners told, and the first selected operation made current.
void SetTileSelected(int16_t op, bool on);
// The selected bit of a tile's flag word.
inline bool TileSelected(uint32_t flags) { return (flags & kOpTileSelected) != 0; }
// KillOp's share: selected and anchor bits cleared, the anchor forgotten.
void ForgetOpTile(int16_t op);

// The insertion mark of the operation list.
struct OpListInsertionMark {
  int16_t mode = 0;  // 0 none, 1 before the position, 2 on the empty slot of that number
  int16_t position = 0;
  int16_t savedMode = 0;
  int16_t savedPosition = 0;
  int16_t firstNewOp = 0;
  uint8_t pending = 0;
  int16_t depth = 0;  // creation runs in progress
};
OpListInsertionMark& GetOpListInsertionMark();
// Mode 1 may stand before any number 1..16000; mode 2 only on a number that holds no operation
// (an empty slot); mode 0 always (no mark).
bool CanMarkOpListInsertion(const OpListInsertionMark& mark, int16_t mode, int16_t position);
// Moves the mark: a pair that is not valid becomes no mark (0, -1). The old mark leaves the
// screen (erased at once when no mark follows, else its place invalidated) and the new one's
// place is invalidated.
void SetOpListInsertion(int16_t mode, int16_t position);
// How the operation list window shows the mark; the shell fills it (app/tile_drawing.h). Empty:
// nothing on screen changes, as with the list closed.
struct OpListInsertionHooks {
  void (*erase)(int16_t mode, int16_t position) = nullptr;
  void (*invalidate)(int16_t mode, int16_t position) = nullptr;
};
void SetOpListInsertionHooks(const OpListInsertionHooks& hooks);
void ResetOpTileModel();

// Opens an empty number at position by moving the operations from there up to the first free
// number above it one place on (MoveOp). False, nothing changed, when no number above is free.
bool InsertTileGap(int16_t position);
// Moves the selected operations, in their order, next to the mark position: before it, or after
// it when before is false. The other operations keep their order.
void MoveSelectedOpsToMark(int16_t position, bool before);
