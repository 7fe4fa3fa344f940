#pragma once
// Two walks over a path reader for the toolpath code: copying what a reader yields into a path
// while a callback sees each element, and finding the first element made from one of two
// geometry entities. Both start at the reader's current element (no reset).
#include <cstdint>
#include <functional>

#include "geometry/georef.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"

class CPath;

// Where CopyReaderToPath puts the elements: the function sees each element before it is
// appended (its result is not used); the byte travels with the target unchanged.
struct ReaderCopyTarget {
  std::function<void(const CFeature&)> fn;
  uint8_t flag = 0;
  CPath* path = nullptr;
};

struct GeoRefPair {
  GeoRef first;
  GeoRef second;
};

// True for the element type codes that carry a geometry reference: 0 to 3, 5, 12, 16 to 19, 24,
// 32 to 38 and 44.
bool FeatureTypeCarriesRef(int32_t type);

// Appends every remaining element to the target's path unchanged; at the end already, nothing
// is read. CopyReaderToPathUnflagged clears the flag-4 move class on the way.
void CopyReaderToPath(CLoopReader& reader, ReaderCopyTarget& target);
// Appends every remaining element to path, with move-class nibble 0 set to 0 where it is 4 (the
// flag the start/end reader skips by). The copies named CopyReaderToPath keep the elements as
// they are (the one of loop_removal.h also starts from the reader's first element).
CPath& CopyReaderToPathUnflagged(CLoopReader& reader, CPath& path);
// From the current element, skips the motion elements (the types that carry a reference) whose
// move-class nibble 0 carries flag 4; the reader's index of the first element not skipped, where
// the reader stays. Any other element type stops the search at once. -1 when the end comes first.
int32_t FirstUnflaggedFeatureIndex(CLoopReader& reader);
// The reader's index of the first element from the current one whose type carries a reference
// equal to pair.first or, failing that, pair.second; -1 when the end comes first (or the reader
// is at its end already). The reader stays on the match.
int32_t FindFeatureByRefs(CLoopReader& reader, const GeoRefPair& pair);
