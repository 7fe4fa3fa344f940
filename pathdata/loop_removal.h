#pragma once
// Searches over a reader's elements, used by the loop cutter and the stock trimmers.
#include <cstdint>

class CFeature;
class CLoopReader;
class CPath;

class FeaturePredicate {
 public:
  virtual ~FeaturePredicate() = default;
  virtual bool test(const CFeature& f) = 0;
};

using FeatureTest = bool (*)(const CFeature& f, void* context);

// Position (0 for the reader's first element) of the first element the predicate accepts
// (FindFirstFalse: rejects); -1 when there is none or the reader is empty. The reader is reset
// first and left where the search stopped.
int32_t FindFirstMatch(CLoopReader& reader, FeaturePredicate& predicate);
int32_t FindFirstTrue(CLoopReader& reader, FeatureTest test, void* context);
int32_t FindFirstFalse(CLoopReader& reader, FeatureTest test, void* context);

// Appends every element the reader yields, from its start, to target.
void CopyReaderToPath(CLoopReader& reader, CPath& target);
