#pragma once
// The column records of the summary lists ('SUMF' resources): one 114-byte record per column,
// read by every list laid out in such columns (the material window's cutting-data rows, the
// operation summary).
//
// Record layout: +0 a 16-bit number; +2 the inch title and +52 the metric title (50 bytes each,
// the text up to the first zero); +102 the column width in pixels; +104, +106 the field width and
// precision in an inch part; +108, +110 the same in a metric part; +112 the shown flag, +113 a
// byte of its own. 16-bit values are little-endian.
#include <cstdint>
#include <string>

constexpr int32_t kSummaryColumnRecordSize = 114;

struct SummaryColumn {
  int16_t number = 0;
  std::string inchTitle;
  std::string metricTitle;
  int16_t pixelWidth = 0;
  int16_t inchWidth = 0;
  int16_t inchPrecision = 0;
  int16_t metricWidth = 0;
  int16_t metricPrecision = 0;
  uint8_t shown = 0;
  uint8_t extra = 0;

  int16_t width(bool inch) const { return inch ? inchWidth : metricWidth; }
  int16_t precision(bool inch) const { return inch ? inchPrecision : metricPrecision; }
};

// Column `index` (from 0) of 'SUMF' resId: in the flavour file, else through the resource chain
// from the language file (the current file's chain when neither is open). False, with
// `out` reset, when there is no such resource or the index is not below its size / 114.
bool GetSummaryColumn(int16_t resId, int32_t index, SummaryColumn* out);
