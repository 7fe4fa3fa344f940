#pragma once
// Developer switches of the contour generator and the slicing kernel: when a marker file lies in
// the program folder, words written into the part file's path turn keyword flags on, and the
// digits after a numeric keyword give its value. The keyword table is shared by every switch
// record; each record names its own marker file.
#include <cstdint>
#include <string>

#include "document/opcreate/debug_switches.h"  // the keyword table

constexpr int32_t kDebugNumberCount = kDebugValueCount;  // "TOOL", "STEP", "TOL", "TOLSLICE", "TOLFACET"

#pragma pack(push, 1)
struct ContourDebugKeywords {
  uint8_t active;
  uint8_t keywords[kDebugKeywordCount];
  int32_t numbers[kDebugNumberCount];
};
#pragma pack(pop)
static_assert(sizeof(ContourDebugKeywords) == 1 + kDebugKeywordCount + 4 * kDebugNumberCount);

// The marker file of the contour record, looked for in the program folder.
constexpr const char* kContourDebugFile = "_CONTOUR_DEBUG";

// Fills flags and numbers from a part path: a keyword is on when the upper-cased path contains
// it anywhere; a number is the run of digits right after its keyword's first occurrence (0 when
// absent or not followed by a digit).
void ReadDebugKeywordsFromPath(const std::string& path, uint8_t* flags, int32_t* numbers);

// Refreshes the record from the marker file and the open part's path; called at the start of
// every creation run. Without the marker the record is inactive and keeps its keywords.
void LoadContourDebugKeywords();
ContourDebugKeywords& GetContourDebugKeywords();
bool HasContourDebugKeyword(const ContourDebugKeywords& record, int32_t n);
// The number after numeric keyword n; true only when it is at least 1.
bool GetContourDebugNumber(const ContourDebugKeywords& record, int32_t n, int32_t* out);
