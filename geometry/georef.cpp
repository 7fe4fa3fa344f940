/*
 * Turns references into short counted labels and back, and reads a label from a dialog item
 * through the getItemText hook. Anything without a known letter becomes kNoGeoRef.
 */
#include "geometry/georef.h"

#include "geometry/geo_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char LetterOf(int32_t type) {
  switch (type) {
    case kGeoPoint: return 'P';
    case kGeoLine: return 'L';
    case kGeoCircle: return 'C';
    case kGeoCurve: return 'B';
    case kGeoSolid: return 'S';
    case kGeoHole: return 'H';
    default: return '?';  // callers pass only lettered types
  }
}

}  // namespace

void FormatGeoRefText(StringPtr out, const GeoRef& ref) {
  if (!out) return;
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%d", ref.slot);
  if (n < 0) n = 0;
  // The length byte counts the letter too: point 12 gives 3, 'P', '1', '2'. The longest int32 text
  // has 11 characters, so out needs up to 13 bytes.
  out[0] = uint8_t(n + 1);
  out[1] = uint8_t(LetterOf(ref.type));
  std::memcpy(out + 2, digits, size_t(n));
}

GeoRef ParseGeoRefText(ConstStr255Param text) {
  if (!text || text[0] == 0) return kNoGeoRef;
  const char c = char(text[1]);
  // Both cases match: the difference may differ only in bit 5.
  auto is = [c](char upper) { return ((c - upper) & ~0x20) == 0 && (c | 0x20) == (upper | 0x20); };
  int32_t type;
  if (is('P')) type = kGeoPoint;
  else if (is('L')) type = kGeoLine;
  else if (is('C')) type = kGeoCircle;
  else if (is('B')) type = kGeoCurve;
  else if (is('S')) type = kGeoSolid;
  else if (is('H')) type = kGeoHole;
  else return kNoGeoRef;
  // The length byte is at most 255, so at most 254 characters and the terminator go in here.
  char digits[256];
  const size_t n = size_t(text[0]) - 1;
  std::memcpy(digits, text + 2, n);
  digits[n] = '\0';
  return GeoRef{int32_t(std::strtol(digits, nullptr, 10)), type};
}

GeoRef GetItemGeoRef(void* dialog, int16_t item) {
  const GeoServiceHooks& hooks = GetGeoServiceHooks();
  if (!hooks.getItemText) return kNoGeoRef;
  Str255 text{};
  hooks.getItemText(dialog, item, text);
  return ParseGeoRefText(text);
}
