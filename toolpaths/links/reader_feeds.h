#pragma once
// Two loops that move the elements of a path reader into a writer, from the reader's current
// element on: into a path buffer (which applies its own merging and keeps its pending element), or
// onto a stored path until a test stops the copy. The form-tool passes copy toolpath pieces with
// them.
#include "pathdata/readers/readers_algo.h"

class CPath;
class PathBuffer;

// Every element to the reader's end through the buffer's add; the buffer is not flushed.
void FeedBuffer(CLoopReader& reader, PathBuffer& buf);
// Appends elements until stop accepts one, which is not appended; the reader stays on it.
void CopyUntil(CLoopReader& reader, CPath& path, const FeatureTest& stop);
// The stop of the form-tool copies: attribute field 0 present with bit 0 or bit 3 set.
inline bool FormToolCopyStop(const CFeature& f) { return FeatureHasBit0Or3(f); }
