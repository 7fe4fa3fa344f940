#pragma once
// Small allocation routines of the cut-part raster: image arrays (one pointer block of 32-byte
// image records), integer lists in handles that grow in steps of 16 values, box growth and a
// plan distance.
#include <cstdint>

#include "platform/types.h"
#include "platform/vecmat.h"

struct CPRImage;
class CFeature;
class CLoopReader;
class CPath;

// One block of count image records, each with no tile; stored through out and returned (null
// when memory runs out).
CPRImage* NewImageArray(int32_t count, CPRImage** out);
// 0 for null, else the block size over the record size.
int32_t ImageCount(const CPRImage* images);
CPRImage* NewImageRecord(CPRImage** out);

Handle NewIntHandle(int32_t count);
Handle NewIntHandleOut(Handle* out, int32_t count);
void SetIntHandleCount(Handle h, int32_t count);
// Room for value n: a new list of 16 values at n = 0, 16 more values at every positive multiple
// of 16, nothing otherwise. So the capacity is always the next multiple of 16 above the count.
void GrowIntList(int32_t n, Handle* list);
void AppendIntToList(int32_t n, Handle* list, int32_t value);

struct TPt2d {
  double x;
  double y;
};
// (x1 - x2)^2 + (y1 - y2)^2; the z of b is ignored.
double SquaredDistance2d(const TPt2d& a, const TPt3d& b);

// Plan box: maximum x, maximum y, minimum x, minimum y.
struct CBox2d {
  double maxX;
  double maxY;
  double minX;
  double minY;
};
CBox2d& Extend2d(CBox2d& box, const CBox2d& other);

// A change applied to every feature a copy passes: function(feature, integer, value), for
// example setting the coordinate with that index to that value.
struct FeatureFunctor {
  void (*function)(CFeature& feature, int32_t integer, double value);
  int32_t integer;
  double value;
};
static_assert(sizeof(FeatureFunctor) == 24);

// From the reader's current position to its end: each feature, changed by the functor, is
// appended to destination, and the reader is stepped. A reader at its end appends nothing; a
// null function copies the features as they are.
void CopyFeaturesWith(CLoopReader& reader, const FeatureFunctor* functor, CPath& destination);
void CopyFeaturesWith(CLoopReader& reader, FeatureFunctor functor, CPath& destination);
