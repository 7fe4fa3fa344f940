#include "app/window_placement.h"

namespace {

struct WindowPlacementTable {
  WindowPlacementRec records[kWindowPlacementCount];
  bool laidOut;
  WindowPlacementTable() { Reset(); }
  void Reset() {
    for (WindowPlacementRec& r : records) {
      r.flagA = true;
      r.flagB = false;
      r.position = Point{};
      SetRect(&r.bounds, 0, 0, 0, 0);
      r.size = 0;
      r.placed = false;
    }
    laidOut = false;
  }
};

WindowPlacementTable& Table() {
  // Built on first use, in its reset state, so that it is there for any caller, static
  // objects of other files included.
  static WindowPlacementTable table;
  return table;
}

}  // namespace

WindowPlacementRec* GetWindowPlacement(int16_t windowNumber) {
  if (windowNumber < 0 || windowNumber >= kWindowPlacementCount) return nullptr;
  return &Table().records[windowNumber];
}

bool WindowsLaidOut() { return Table().laidOut; }
void SetWindowsLaidOut(bool laidOut) { Table().laidOut = laidOut; }
void ResetWindowPlacementTable() { Table().Reset(); }
