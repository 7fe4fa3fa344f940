#pragma once
// The program's own side of the solid queries of the internal interface.
#include <cstdint>

// Part units per metre of the open part (39.37007874 for inches, 1000 for millimetres), as
// qvi_MetersToPartScale answers modules.
double MetersToPartScale();

// How many times the entries of the modeller-lock module were looked up in this run (each entry
// once at most), and a fresh start of the look-ups, for a run that changes the program folder.
int32_t StationDynLookupCount();
void ResetStationDynEntries();
