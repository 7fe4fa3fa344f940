#pragma once
// The part-origin window (window 37): the new origin's X, Y and Z in the work piece's CS and,
// when the machine has two or more work pieces, the work piece whose origin moves. Its values are
// the defaults record of window 37, shown when it opens and stored when it is used or closed.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

constexpr int16_t kMoveOriginWindow = 37;
constexpr int16_t kMoveOriginDialog = 20;        // one work piece
constexpr int16_t kMoveOriginDialogPieces = 54;  // two or more, with the pop-up
constexpr int16_t kMoveOriginMenu = 115;

enum : int16_t {
  kMoveOriginDoIt = 1,
  kMoveOriginX = 2,
  kMoveOriginY = 4,
  kMoveOriginZ = 6,
  kMoveOriginWorkpiece = 11,
};

class CMoveOriginWindow : public CDlog {
 public:
  explicit CMoveOriginWindow(int32_t workpieces);
  ~CMoveOriginWindow() override;
  void ItemHit(int16_t item, EventRecord& event) override;
};

// Opens window 37, or brings it to the front when it is open (geometry menu command 64).
void OpenMoveOriginWindow();
// Item 1 moves the origin of the chosen work piece (1 with a single one) to the typed point;
// item 11 tracks the pop-up. Nothing while the window is closed.
void HandleMoveOriginItem(int16_t item);
CMoveOriginWindow* OpenMoveOriginWindowObject();
// Closes window 37, its values kept as it closes.
void CloseMoveOriginWindow();
