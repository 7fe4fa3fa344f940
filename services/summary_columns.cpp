#include "services/summary_columns.h"

#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {
int16_t I16At(const uint8_t* p) { return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8); }

std::string TitleAt(const uint8_t* p) {
  constexpr size_t kTitleBytes = 50;
  size_t n = 0;
  while (n < kTitleBytes && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// The flavour file alone first; then the resource chain from the language file down, whatever
// file is current (a part's file may be, and the chain below it can miss the language file).
// Without either file, the chain of the current file. The current file stays what it was.
Handle ColumnResource(int16_t resId) {
  constexpr ResType kSUMF = FourCC("SUMF");
  if (refnums.flavorRefNum > 0)
    if (Handle h = Get1ResInFile(refnums.flavorRefNum, kSUMF, resId, true)) return h;
  if (refnums.lumStrRefNum > 0) {
    CResFileSaver keep(refnums.lumStrRefNum, true);
    return GetResource(kSUMF, resId);
  }
  return GetResource(kSUMF, resId);
}
}  // namespace

bool GetSummaryColumn(int16_t resId, int32_t index, SummaryColumn* out) {
  if (out) *out = SummaryColumn{};
  if (index < 0) return false;
  Handle h = ColumnResource(resId);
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
