#pragma once
// Small loops the operation creators run over the elements of a path through a reader: find the
// element that ends at a point or the first of a type, collect start points, and rewrite every
// element of one type in place. They use only the reader's overridable operations, so any
// reader will do; each starts at the reader's current position.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

class CFeature;
class CLoopReader;
class CPathReader;

// The index (as the reader numbers it) of the first element that is not a rapid (3, 19, 33)
// and ends at (x, y) within 1e-10 in X and Y; -1 at the reader's end.
int32_t FindFeatureEndingAt(CLoopReader& reader, double x, double y);
// The index of the first element of the type code; -1 at the reader's end.
int32_t FindFeatureOfType(CLoopReader& reader, int32_t type);
// Appends the start point of every element up to the reader's end, in reader order.
void CollectStartPoints(CLoopReader& reader, std::vector<TPt3d>& points);

// Calls callback(element, user, parameter) for every element of the type code and writes the
// element back into the reader's path at the reader's index; other elements stay untouched.
using FeatureRewriteFn = void (*)(CFeature& f, void* user, int32_t parameter);
void RewriteFeaturesOfType(CPathReader& reader, int32_t type, FeatureRewriteFn callback,
                           void* user, int32_t parameter);
