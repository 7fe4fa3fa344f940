#pragma once
// Running one operation over every workgroup in turn: the workgroups in use are collected, each
// is made current (with all its geometry selected, when asked), and the workgroup that was
// current comes back at the end.
#include <cstddef>
#include <cstdint>
#include <vector>

struct AllWGIterator {
  std::vector<int16_t> workgroups;  // collected, in list order
  size_t next = 0;
  int16_t saved = -1;  // the workgroup current on entry
};

// Collects the workgroups whose display state is 0, 2 or 4 and remembers the current one.
void EnterAllWGMode(AllWGIterator& it);
// Makes the next collected workgroup current; with select its points, lines, circles and curves
// that are not deleted are selected (the selection emptied first). False when all were done or
// the next one cannot be made current.
bool NextAllWGStep(AllWGIterator& it, bool select);
// Makes the remembered workgroup current again and redraws the geometry window.
void LeaveAllWGMode(AllWGIterator& it);

// The points, lines, circles and curves of the current workgroup that are not deleted, added
// to the geometry selection.
void SelectAllCurrentWGGeometry();
