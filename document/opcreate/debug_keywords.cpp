/*
 * Keeps the contour code's own record of keyword flags and numbers, filled from the part path
 * through the shared scanner and read back through range-checked queries.
 */
#include "document/opcreate/debug_keywords.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "document/partio/part_document.h"
#include "services/folders.h"

// Scans into a local record, so the one behind GetDebugSwitches is untouched. The caller's arrays
// must hold kDebugKeywordCount and kDebugNumberCount entries.
void ReadDebugKeywordsFromPath(const std::string& path, uint8_t* flags, int32_t* numbers) {
  std::string upper = path;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  DebugSwitches scan;
  ScanDebugPath(scan, upper);
  for (int32_t n = 0; n < kDebugKeywordCount; ++n) flags[n] = scan.flags[n];
  for (int32_t n = 0; n < kDebugNumberCount; ++n) numbers[n] = scan.values[n];
}

ContourDebugKeywords& GetContourDebugKeywords() {
  static ContourDebugKeywords record{};
  return record;
}

void LoadContourDebugKeywords() {
  ContourDebugKeywords& r = GetContourDebugKeywords();
  r.active = DebugMarkerFileExists(kContourDebugFile) ? 1 : 0;
  if (!r.active) return;
  ReadDebugKeywordsFromPath(CurrentPartFullPath(), r.keywords, r.numbers);
}

// Answers from the keywords alone, without testing active.
bool HasContourDebugKeyword(const ContourDebugKeywords& record, int32_t n) {
  return n >= 0 && n < kDebugKeywordCount && record.keywords[n] != 0;
}

// On false, out is left unchanged; a null out just asks whether there is a number.
bool GetContourDebugNumber(const ContourDebugKeywords& record, int32_t n, int32_t* out) {
  if (n < 0 || n >= kDebugNumberCount || record.numbers[n] < 1) return false;
  if (out) *out = record.numbers[n];
  return true;
}
