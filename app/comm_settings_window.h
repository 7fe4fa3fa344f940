#pragma once
// The communication settings window (44) and a protocol record: the name in item 2, the seven
// choices as radio groups, the line-end, start and end strings in items 45, 49 and 51 and the
// line and character delays in the numeric items 63 and 67.
#include "post/transfer/protocol_table.h"

inline constexpr int16_t kCommSettingsWindow = 44;

// The window's settings into rec. A string left empty is stored as a single blank; a delay is
// truncated toward zero and held to the 32-bit range, and one that is not a finite number keeps
// the value rec holds.
void ReadCommSettings(NCTransfer::ProtocolRecord* rec);
// The record into the window; a record whose choices lie outside their groups is refused
// (false, nothing written).
bool ShowCommSettings(const NCTransfer::ProtocolRecord& rec);
// A typed delay as the record's integer holds it (old: the value kept for one that is not finite).
int32_t CommDelayFromReal(double value, int32_t old);
// The protocol window's hooks of the utility windows read and show through these.
void WireCommSettingsWindow();
