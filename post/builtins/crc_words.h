#pragma once
// Cutter compensation as a post program asks about it and writes it: whether compensation is on
// for the working operation and on which side, the offset number and its word, and the shift at
// the operation's start that compensation moves the tool by. Also the tool size that shift uses.
#include <cstdint>

// Compensation is on for the working operation: the loop's current operation and the one it has
// just left answer from their own settings (on, with a tool side other than on the path); any
// other working operation raises "Trying to call CRC command other than current or previous op".
bool WorkingOpCrcOn();
// The compensation side of the working operation: 0 none, 1 for tool side 0 and 2 for the other
// side, the two exchanged while the side reversal holds.
int32_t WorkingOpCrcSide();
// The working operation's tool radius as the compensation numbers take it, in output units: a
// mill tool's radius, half the size of a lathe tool of kind 217, another lathe tool's tip
// radius; 0 without a tool. The same in part units.
double WorkingToolRadius();
double WorkingToolRadiusInPart();

void RegisterCrcBuiltins();
