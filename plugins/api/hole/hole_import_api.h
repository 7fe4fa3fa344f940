#pragma once
// A hole import run for plug-ins and the hole recognition module: started with a kind, each
// incoming hole composed in the import record (hole 0) and handed over to be matched with an
// existing hole (by a shared face on the same solid) or added, and at the finish the holes the
// run did not meet deleted when the run says so. One run at a time, per program run. The C
// functions are declared in plugins/api/qv_plugin.h.
#include <cstdint>

// For the internal part-import interface: the import record added as a new hole without any
// test, its top, bottom and axis then moved by the 4 x 4 matrix (row by row; the upper three rows
// are used). The new hole's number, or -1 (no slot), -2, -3, -4 (top, bottom, axis not moved).
int32_t AddImportedHoleTransformed(const double matrix[16]);

// Hands the hole-import option (qv_SetHoleImportOptions) to the Import command at start-up.
void InstallHoleImportOption();
