#pragma once
// Import marks of the part's tools: a process-wide map from tool number to a mark (0 when
// unset). Mark 4 says the import run in progress placed or reused the tool, so that it is not
// offered again as a match. The readers clear the map when a run ends.
#include <cstdint>

inline constexpr int32_t kToolMarkImported = 4;

int32_t GetToolMark(int32_t n);           // -1 when n is not in use
void SetToolMark(int32_t n, int32_t mark);  // only when n is in use
void ClearToolMarks();

// True once per import run (until ClearToolMarks): whether the run's "no free number" alert is
// still to be shown.
bool TakeImportFullAlert();
