/*
 * Both copies at one height are the generic walk with a consumer that changes and appends a reused
 * scratch element, so a consumer that needs an element after its call must copy it.
 */
#include "pathdata/readers/path_walks.h"

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"

void ForEachPathFeature(CLoopReader& reader, const std::function<void(CFeature&)>& consumer) {
  CFeature scratch;
  for (; !reader.at_end(); reader.next()) consumer(reader.current(scratch));
}

void CopyFeaturesAtHeight(CLoopReader& reader, const HeightCopy& copy) {
  // Without a target the walk is not started, so the reader keeps its position.
  if (!copy.target) return;
  ForEachPathFeature(reader, [&](CFeature& f) {
    f.set_coord(2, copy.height);
    copy.target->append(f);
  });
}

void CopyPathAtHeight(CLoopReader& reader, double height, CPath& path) {
  CopyFeaturesAtHeight(reader, HeightCopy{height, &path});
}
