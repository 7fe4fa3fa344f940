#pragma once
// The operation-modifier manager's callers in the program: the operation tile menu's item and
// marker, the process group queue, the change of the current process, the CAM palette's
// switching off and the tile redraw after a list change.
void WireOpModifiers();
