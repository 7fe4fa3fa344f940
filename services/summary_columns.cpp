#include "services/summary_columns.h"

#include "platform/memory.h"
#include "platform/resources.h"

namespace {
int16_t I16At(const uint8_t* p) { return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8); }

std::string TitleAt(const uint8_t* p) {
  constexpr size_t kTitleBytes = 50;
  size_t n = 0;
  while (n < kTitleBytes && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}
}  // namespace

bool GetSummaryColumn(int16_t resId, int32_t index, SummaryColumn* out) {
  if (out) *out = SummaryColumn{};
  if (index < 0) return false;
  Handle h = GetResource(FourCC("SUMF"), resId);
  if (!h || !*h) return false;
  const int32_t size = GetHandleSize(h);
  if (index >= size / kSummaryColumnRecordSize) return false;
  if (!out) return true;
  const uint8_t* r = reinterpret_cast<const uint8_t*>(*h) + size_t(index) * kSummaryColumnRecordSize;
  out->number = I16At(r);
  out->inchTitle = TitleAt(r + 2);
  out->metricTitle = TitleAt(r + 52);
  out->pixelWidth = I16At(r + 102);
  out->inchWidth = I16At(r + 104);
  out->inchPrecision = I16At(r + 106);
  out->metricWidth = I16At(r + 108);
  out->metricPrecision = I16At(r + 110);
  out->shown = r[112];
  out->extra = r[113];
  return true;
}
