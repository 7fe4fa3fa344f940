#pragma once
// Searches over a reader's elements and reader-to-path copies (used by the stock trimmers), and
// the loop cutter that takes the self-crossing loops out of offset paths.
#include <cstdint>

#include "geometry/georef.h"
#include "platform/vecmat.h"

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

// Appends every element the reader yields, from its start, to target, unchanged (the copy that
// clears move class 4 on the way is CopyReaderToPathUnflagged, pathdata/readers/reader_refs.h).
void CopyReaderToPath(CLoopReader& reader, CPath& target);

// The same, first setting attribute field 1 of every element: 2 when mark is set or the
// element's move class (field 0) is neither 0 nor 2, else 1.
void CopyReaderToPathMarked(CLoopReader& reader, CPath& target, bool mark);

// ---- Cutting self-crossing loops out of a path ----

// An element whose state is inverted, or that a computation made itself (class byte) at an
// inside corner (corner class 0).
bool IsLoopSpecialFeature(const CFeature& f);

// What the cutter asks about the part-geometry entity an element came from. By default the shape
// layer answers (GeoPointLocation, GeoParamOfPoint, EvalGeoTangentAt in the current operation
// system); with an empty locate every source check passes and the crossing is taken.
struct LoopSourceHooks {
  // Location of p on the entity's span: 0 inside, 1 outside, 2 at its start, 3 at its end (p
  // may be moved onto the entity).
  int (*locate)(TPt3d& p, const GeoRef& ref) = nullptr;
  // Parameter of p along a line entity (0 at its start, 1 at its end, not clamped).
  double (*lineParam)(const GeoRef& ref, const TPt3d& p) = nullptr;
  // Direction of a line entity at parameter t; false when it has none.
  bool (*lineDirection)(const GeoRef& ref, double t, TPt3d& dir) = nullptr;
};
LoopSourceHooks DefaultLoopSourceHooks();
void SetLoopSourceHooks(const LoopSourceHooks& hooks);
const LoopSourceHooks& GetLoopSourceHooks();

// Copies source into output without the loops where an element crosses a later element: the
// elements between the two are dropped and the path goes on from the crossing point. closed: the
// source is a closed offset whose first entity's two pieces start and end it, so that their
// meeting is its closure and not a loop. joint_check: crossings at the joints of straight
// elements are no crossings. index_stamp: each appended element's source slot becomes its index
// in the source. noted (may be null) is set when a crossing was left in place because the source
// geometry itself crosses there. False when the user stopped it (output then partly written).
bool CutPathLoops(CPath& source, CPath& output, bool closed, bool joint_check, bool index_stamp,
                  bool* noted);

// Appends source to target without its loops, through a temporary path; a closed cut that kept
// a source crossing and made a special element is redone as an open one. An empty target
// exchanges contents with the result; otherwise the result is appended, so that controls already
// in the target are kept. A stop by the user leaves target unchanged.
CPath& RemovePathLoops(CPath& source, CPath& target, bool closed, bool joint_check,
                       bool index_stamp);

// Rewrites an open path through a segment reader (mode 1: splines become lines within
// tolerance). False, nothing done, when the path is not open.
bool ResegmentPath(CPath& path, double tolerance);
