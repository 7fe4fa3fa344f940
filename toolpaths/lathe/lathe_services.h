#pragma once
// What the lathe in-process stock asks of the lathe toolpath generators: whether the automatic
// clearance walker is running, and the sweep of a form tool's outline along a path.
#include <cstdint>

class CPath;
class CPathRgn;

// True while the automatic clearance walker exists; tool-swept regions then skip the tip
// direction.
bool IsClearanceWalkerActive();
