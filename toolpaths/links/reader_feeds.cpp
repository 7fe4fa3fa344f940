/*
 * Hands a small per-element callback to the shared reader loops, which do the stepping through the
 * reader's elements.
 */
#include "toolpaths/links/reader_feeds.h"

#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"

void FeedBuffer(CLoopReader& reader, PathBuffer& buf) { ForEachFeature(reader, WriteToBuffer(buf)); }

void CopyUntil(CLoopReader& reader, CPath& path, const FeatureTest& stop) {
  CopyFeaturesWhile(reader, path, [&](const CFeature& f) { return stop(f) ? CopyStep::Stop : CopyStep::Append; });
}
