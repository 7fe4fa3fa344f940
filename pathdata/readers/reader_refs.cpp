/*
 * Copies and searches that go forward from the reader's current element and never rewind it. The
 * searches return with the reader still on their match, so a caller can go on from there, but must
 * step past it before searching again.
 */
#include "pathdata/readers/reader_refs.h"

#include "pathdata/readers/readers_algo.h"
#include "pathdata/store/stored_path.h"

bool FeatureTypeCarriesRef(int32_t type) {
  if (type >= 0 && type <= 3) return true;
  if (type >= 16 && type <= 19) return true;
  if (type >= 32 && type <= 38) return true;
  return type == 5 || type == 12 || type == 24 || type == 44;
}

void CopyReaderToPath(CLoopReader& reader, ReaderCopyTarget& target) {
  CFeature f;
  while (!reader.at_end()) {
    reader.current(f);
    if (target.fn) target.fn(f);
    if (target.path) target.path->append(f);
    reader.next();
  }
}

CPath& CopyReaderToPathUnflagged(CLoopReader& reader, CPath& path) {
  CFeature f;
  while (!reader.at_end()) {
    reader.current(f);
    // Exactly 4 is cleared; a nibble of 5 or 6 is kept, although FeatureHasFlag4 accepts it.
    if (f.nibble(0) == 4) f.set_nibble(0, 0, true);
    path.append(f);
    reader.next();
  }
  return path;
}

int32_t FirstUnflaggedFeatureIndex(CLoopReader& reader) {
  CFeature f;
  while (!reader.at_end()) {
    reader.current(f);
    if (!FeatureTypeCarriesRef(f.type) || !FeatureHasFlag4(f)) return reader.index();
    reader.next();
  }
  return -1;
}

int32_t FindFeatureByRefs(CLoopReader& reader, const GeoRefPair& pair) {
  CFeature f;
  while (!reader.at_end()) {
    reader.current(f);
    // The type test comes first because the reference is dereferenced without a null check.
    if (FeatureTypeCarriesRef(f.type)) {
      const GeoRef ref = *f.ref();
      if (ref == pair.first || ref == pair.second) return reader.index();
    }
    reader.next();
  }
  return -1;
}
