/*
 * Edits dimension records as raw bytes copied out of an annotation list. The toggle swaps geometry
 * and rewrites text in its copy, puts that back and flags the part as changed, while the removal
 * reads copies just to compare references. Slots in a GeoRef count from 1 and list indices from 0,
 * hence the slot - 1.
 */
#include "geometry/dimension_edits.h"

#include "geometry/annotation_list.h"
#include "geometry/geo_services.h"
#include "geometry/le_codec.h"
#include "geometry/workgroups.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int16_t kDimensionTextsList = 143;
constexpr int16_t kDegreeSuffixItem = 4;

// n may be at most 24, the size of tmp, which is one point of three doubles.
void SwapBytes(uint8_t* rec, int32_t a, int32_t b, int32_t n) {
  uint8_t tmp[24];
  std::memcpy(tmp, rec + a, size_t(n));
  std::memmove(rec + a, rec + b, size_t(n));
  std::memcpy(rec + b, tmp, size_t(n));
}

std::string DegreeSuffix() {
  Str255 s{};
  GetIndString(s, kDimensionTextsList, kDegreeSuffixItem);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

GeoRef RefAt(const uint8_t* rec, int i) {
  const uint8_t* p = rec + dimrec::kRefs + 8 * i;
  return GeoRef{lecodec::GetI32(p), lecodec::GetI32(p + 4)};
}

}  // namespace

bool ReflexAngularDimensionRecord(uint8_t* rec) {
  if (!rec) return false;
  const int32_t kind = lecodec::GetI32(rec + dimrec::kKind);
  if (kind != 6 && kind != 7) return false;
  SwapBytes(rec, dimrec::kA1, dimrec::kA2, 24);
  SwapBytes(rec, dimrec::kM1, dimrec::kM2, 24);
  SwapBytes(rec, dimrec::kD1, dimrec::kD2, 24);

  // The stored text may lack its terminator: read it within its field only.
  char* text = reinterpret_cast<char*>(rec + dimrec::kText1);
  const std::string old(text, strnlen(text, dimrec::kTextSize));
  // strtod stops at the first character that is not part of the number, so the old suffix drops
  // out: 90 with one decimal becomes 270.0 plus the suffix.
  const double angle = std::strtod(old.c_str(), nullptr);
  const int decimals = std::clamp<int>(lecodec::GetI16(rec + dimrec::kDecimals), 0, 15);
  char out[dimrec::kTextSize];
  // The output is cut to 31 characters, so the copy into the zeroed field keeps a terminator.
  std::snprintf(out, sizeof out, "%.*f%s", decimals, 360.0 - angle, DegreeSuffix().c_str());
  std::memset(text, 0, dimrec::kTextSize);
  std::memcpy(text, out, std::strlen(out));
  return true;
}

bool ToggleAngularDimension(const GeoRef& ref) {
  if (ref.type != kGeoDimension) return false;
  AnnotationList* list = GetWGAnnotations(GetCurWG());
  uint8_t rec[kDimensionRecSize];
  if (!list || !list->CopyDimension(ref.slot - 1, rec)) return false;
  if (!ReflexAngularDimensionRecord(rec)) return false;
  // Taken out and put back in the same slot: the selection and other references to the
  // dimension keep naming it.
  list->ReplaceDimension(ref.slot - 1, rec);
  GeoSetPartChanged();
  return true;
}

int32_t RemoveDimensionsAttachedTo(AnnotationList* list, const GeoRef& ref) {
  if (!list) return 0;
  int32_t removed = 0;
  uint8_t rec[kDimensionRecSize];
  // Going down from the last index keeps the indices still to be visited right even when a removal
  // closes the gap.
  for (int32_t i = list->Count(2) - 1; i >= 0; --i) {
    if (!list->CopyDimension(i, rec)) continue;
    if (RefAt(rec, 0) == ref || RefAt(rec, 1) == ref || RefAt(rec, 2) == ref) {
      list->Remove(2, i);
      ++removed;
    }
  }
  return removed;
}
