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
// The transfer window (43, dialog 24) just opened: the protocol table opened unless window 44
// holds it; button 1 titled for sending (text 14 of string list 0), the file button 4, the
// send and receive picture buttons 2 (on) and 3, the protocols in pop-up 6 (menu 14) at the
// current protocol, the NC program and part file radios 8 (on) and 9, the frames 7, 10 and 12,
// the last transfer file's name in item 5 (a blank without one) widened to its text and the
// caption 11; then the window is shown in front. False when window 43 is not open.
bool SetUpComWindow();
// The protocol settings window (44, dialog 25) just opened: the protocol table opened unless
// window 43 holds it; Save and Delete (4, 5), the name and the three strings (2, 45, 49, 51)
// as texts preset to a blank, the delays 63 and 67 as numbers (67 at 0), the captions widened
// to their texts, the protocols in pop-up 1 (menu 15), the seven radio groups with their first
// item on, the frames; the protocol of the pop-up's first entry shown (ShowCommSettings) under
// its name, and item 45 enabled only while radio 44 is chosen. Shown in front with the name's
// text selected. False when window 44 is not open.
bool SetUpComSetUpWindow();
// The protocol table's names as the entries of the pop-up (emptied first); `selected` (from 1)
// is chosen, entry 1 when it lies outside them. The count of names; 0 for an item that is not
// a pop-up.
int32_t FillProtocolPopUp(int16_t window, int16_t item, int16_t menuId, int16_t selected);
// The protocol window's hooks of the utility windows read and show through these, and the
// open-window commands set windows 43 and 44 up with the two set-ups above.
void WireCommSettingsWindow();
