#pragma once
// The shell's side of the material database: opened by the global set-up's check, opened again
// by the forced reload of start-up, closed at shutdown, and asked to release its unchanged lists
// when memory runs short. Run once before start-up.
void WireMaterialDatabase();
// A changed material-file location (the file-location preferences): the database is closed and
// opened from the new location. False when nothing usable is open afterwards.
bool MaterialFileLocationChanged();
