/*
 * Walks a reader from its first element, either to find one that meets a test or to append them
 * all to a path. The three searches differ only in the test they hand to FirstWhere, which stops
 * at the first acceptance.
 */
#include "pathdata/loop_removal.h"

#include "pathdata/feature.h"
#include "pathdata/path_reader.h"
#include "pathdata/stored_path.h"

namespace {

template <typename Accept>
int32_t FirstWhere(CLoopReader& reader, Accept accept) {
  CFeature f;
  int32_t pos = 0;
  // pos counts steps since the reset, so it is a position in this reader and not a path index.
  for (reader.reset(); !reader.at_end(); reader.next(), ++pos) {
    if (accept(reader.current(f))) return pos;
  }
  return -1;
}

}  // namespace

int32_t FindFirstMatch(CLoopReader& reader, FeaturePredicate& predicate) {
  return FirstWhere(reader, [&](const CFeature& f) { return predicate.test(f); });
}

int32_t FindFirstTrue(CLoopReader& reader, FeatureTest test, void* context) {
  // A null test returns before the reset, so the reader is not moved.
  if (test == nullptr) return -1;
  return FirstWhere(reader, [&](const CFeature& f) { return test(f, context); });
}

int32_t FindFirstFalse(CLoopReader& reader, FeatureTest test, void* context) {
  if (test == nullptr) return -1;
  return FirstWhere(reader, [&](const CFeature& f) { return !test(f, context); });
}

void CopyReaderToPath(CLoopReader& reader, CPath& target) {
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) target.append(reader.current(f));
}
