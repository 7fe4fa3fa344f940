#pragma once
// The developer's text dumps of the shape spreadsheet, written into the current folder: the rows
// with their entities and record fields ("GEdump.txt"), and the per-entity store ("GEBuffer.txt").
// A file that cannot be created writes nothing; the log names it and says why.
#include <cstdint>

constexpr const char* kSpreadRowDumpFile = "GEdump.txt";
constexpr const char* kSpreadStoreDumpFile = "GEBuffer.txt";

// Nothing while the SpreadWalker is closed.
void DumpSpreadRows();
// The result of closing the file (0), -1 when it could not be created.
int32_t DumpSpreadStore();
