#pragma once
// Where the current drilled hole starts and where its R level is, for the drill built-ins of a
// post with events or stepping: read at the toolpath's hole markers (or, for an R level of
// type 3 in a toolpath without tool-axis elements, at the first element marked as the R-level
// move), on the linear output axis that the current plane makes the depth axis.
#include <cstdint>

#include "post/output/axis_val.h"

// The depth axis's value at the named marker: at the current element when it is that marker,
// else at the first such marker further on in the current operation's toolpath. The post error
// "Drill R level searched for and not found" when the toolpath has none before its end.
AxisVal HoleMarkerPosition(const char* marker);
// The hole position of a type: 1 the hole start, 2 the R level, 3 the R level of a toolpath
// with tool-axis elements at its marker, else at its marked element (after the hole start is
// found); any other type gives the position passed in.
AxisVal HolePositionOfType(int32_t type, const AxisVal& passedIn);
// The depth axis slot of the current plane: 1 in the XZ plane, 0 in the YZ plane, 2 otherwise.
int32_t HoleDepthSlot();
