#pragma once
// Services that join the running post program to its definition: the gear-range and nearest-key
// table lookups, the spindle control and tool change chosen by turret group and work piece,
// the axis label overrides, the automatic park queries and the output number of a CS.
#include <cstdint>
#include <string>

struct OpInstID;

// Tables: row 0 is a header whose key is the number of data rows N; rows 1 to N hold a key and
// a value text.
// The smallest row n from 1 up whose key exceeds x; N + 1 when none does (no such row).
int32_t GearRangeIndex(double x, int32_t table);
// The value of that row; 0 when there is none.
double GearRangeValue(double x, int32_t table);
// The first row whose key is nearest x truncated, taken only when nearer than 32767; 0 for none.
int32_t TableNearestIndex(double x, int32_t table);
double TableNearestValue(double x, int32_t table);

// Kind 6: the lathe spindle's label (of the work piece) or the mill spindle's (of the turret
// group); kind 7: the tool change's label of the turret group; empty for other kinds.
std::string GetSpindleOrToolChangeLabel(int32_t kind, bool lathe);
// Writes the off (0), forward (2) or reverse (3) command of the chosen spindle control.
void OutputSpindleCommand(int32_t kind, int32_t turretGroup, int32_t workPiece, bool lathe);

bool SupportsExtendedMarkers();
// Park types of the automatic park location of a work piece and turret group.
bool IsParkAxisType3(int32_t workPiece, int32_t turretGroup, int32_t axis);
bool IsParkAxisType1(int32_t workPiece, int32_t turretGroup, int32_t axis);
bool IsOpParkAxisType1(const OpInstID& op, int32_t axis);
// The CS record's work fixture number when positive, else the CS number.
int32_t GetCSOutputNumber(int16_t cs);

// ---- Plug-in entry points of a custom operation's post handler ----
// Set by the built-ins that hand an operation to its plug-in handler for that call.
bool& InCustomOpPostHandler();
// Writes text as an NC line (numbered: with the next sequence number, else without one), after
// post event 6 with {text, numbered}; -1 outside a custom operation's post handler (no event),
// 0 otherwise.
int32_t OutputPluginPostLine(const char* text, bool numbered);
// The current sequence number; -1 outside a custom operation's post handler.
int32_t GetPostSeqNumber();
// The name of the NC output file of flow `flow` (flows counted from 0: the run's output entry
// flow + 1), copied into buffer (256 bytes); empty when there is no such entry or the name would
// not fit whole.
char* GetFlowOutputFileName(int32_t flow, char* buffer);
