/*
 * Provides the raster's image blocks and integer lists, plus small box, distance and path-copy
 * helpers. No element counts are stored: ImageCount works from the block size, and AppendIntToList
 * trusts the caller's n to be the number of values already in the list.
 */
#include "display/cutpart/raster_memory.h"

#include <algorithm>

#include "display/cutpart/depth_images.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"

CPRImage* NewImageArray(int32_t count, CPRImage** out) {
  CPRImage* images = nullptr;
  // A count of zero or less, or one whose byte size would not fit in 32 bits, gives null.
  if (count > 0 && count <= INT32_MAX / int32_t(sizeof(CPRImage))) {
    images = reinterpret_cast<CPRImage*>(NewPtrClear(count * int32_t(sizeof(CPRImage))));
  }
  if (out) *out = images;
  return images;
}

int32_t ImageCount(const CPRImage* images) {
  if (!images) return 0;
  return GetPtrSize(reinterpret_cast<Ptr>(const_cast<CPRImage*>(images))) /
         int32_t(sizeof(CPRImage));
}

CPRImage* NewImageRecord(CPRImage** out) { return NewImageArray(1, out); }

Handle NewIntHandle(int32_t count) { return NewHandle(std::max(count, 0) * 4); }

Handle NewIntHandleOut(Handle* out, int32_t count) {
  Handle h = NewIntHandle(count);
  if (out) *out = h;
  return h;
}

void SetIntHandleCount(Handle h, int32_t count) {
  if (h) SetHandleSize(h, std::max(count, 0) * 4);
}

// At n = 16 the handle grows to 32 values, or 128 bytes. Growth depends on n alone, so values must
// be appended one by one without skipping a multiple of 16.
void GrowIntList(int32_t n, Handle* list) {
  if (n == 0) {
    *list = NewHandle(16 * 4);
  } else if (n > 0 && n % 16 == 0 && *list) {
    SetHandleSize(*list, (n + 16) * 4);
  }
}

void AppendIntToList(int32_t n, Handle* list, int32_t value) {
  GrowIntList(n, list);
  // The real handle size is checked after growing, so when memory runs out the value is dropped
  // instead of written past the end.
  if (!*list || n < 0 || int64_t(n + 1) * 4 > GetHandleSize(*list)) return;
  reinterpret_cast<int32_t*>(**list)[n] = value;
}

double SquaredDistance2d(const TPt2d& a, const TPt3d& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

CBox2d& Extend2d(CBox2d& box, const CBox2d& other) {
  box.maxX = std::max(box.maxX, other.maxX);
  box.maxY = std::max(box.maxY, other.maxY);
  box.minX = std::min(box.minX, other.minX);
  box.minY = std::min(box.minY, other.minY);
  return box;
}

void CopyFeaturesWith(CLoopReader& reader, const FeatureFunctor* functor, CPath& destination) {
  CFeature feature;
  while (!reader.at_end()) {
    reader.current(feature);
    // The functor alters the local copy, which is then appended.
    if (functor && functor->function) functor->function(feature, functor->integer, functor->value);
    destination.append(feature);
    reader.next();
  }
}

void CopyFeaturesWith(CLoopReader& reader, FeatureFunctor functor, CPath& destination) {
  CopyFeaturesWith(reader, &functor, destination);
}
