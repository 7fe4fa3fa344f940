#pragma once
// What pocketing uses when it strings passes together: a straight link that would cross islands
// goes round each of them the shorter way; a pass is repeated as spring passes from a point; and
// a run of given length along a loop from a point (an overlap past a pass's end, or a link end
// moved along the loop).
#include <cstdint>
#include <functional>
#include <memory>

#include "pathdata/leads/lead_settings.h"
#include "platform/vecmat.h"

class CFeature;
class CLoopReader;
class CPath;
class CPathReader;
class CRandomReader;
class CReverseReader;
class PathBuffer;
class trPockShapes;
struct CPathPos;

// Writes into buffer the front part of link (the end of one pass to the start of the next) with
// a way round every island of level 1 it crosses twice (or an even number of times), and leaves
// in link the last piece, from the last island exit to the link's end, for the caller to write.
void RouteAroundIslands(trPockShapes& set, CFeature& link, PathBuffer& buffer);
// The loop from one position to another by the shorter way (ties go forward).
std::shared_ptr<CRandomReader> ShorterLoopWay(CPathReader& reader, const CPathPos& from, const CPathPos& to);
std::shared_ptr<CReverseReader> MakeReverseReader(CRandomReader& reader);
// The sum of measure over the reader's elements, from its first.
double AccumulateElems(CLoopReader& reader, const std::function<double(const CFeature&)>& measure);

// The loop holding element a (the shape of shapes that holds it, else the whole path) copied
// once from P, written settings.count times into out, each between codes 41 and 42; passes of an
// open loop after the first are reached by a link between codes 25 and 24. False when nothing
// was written.
bool BuildSpringPasses(const TPt3d& P, int32_t a, trPockShapes* shapes, const SpringSettings& settings, CPath& path,
                       CPath& out);
// The run of length d along the loop holding element a, from the point of a nearest P, written
// into out between codes 39 and 40. start: where the run ends; index: the element it ends on.
// Both stay P and a when nothing is written (false). Unframed: without the two codes (the
// overlap past a closed pass's own start).
bool OffsetLoopFromPoint(const TPt3d& P, int32_t a, trPockShapes* shapes, double d, CPath& path, CPath& out,
                         TPt3d& start, int32_t& index, bool framed = true);
// May a run start on element a: |d| above xAccuracy and the element (or the one its source
// reference names, unless whole) a motion element off the part's own material boundary.
bool CanOffsetFromElement(double d, int32_t a, CPath& path, bool whole);

// Appends code 25 (27 for a mode other than 1 and 2 with flag), a link line from out's last point
// to the first point of next and code 24 (AppendLinkMove), then next's elements
// (AppendLinkedPath). Nothing when a point is missing.
bool AppendLinkMove(CPath& out, CPath& next, int32_t mode, bool flag = false);
bool AppendLinkedPath(CPath& out, CPath& next, int32_t mode, bool flag = false);

// The same with the spring-pass settings of an operation record (PocketEngineHooks).
struct trOpInfo;
bool BuildSpringPasses(const TPt3d& P, int32_t a, trPockShapes* shapes, const trOpInfo& info, CPath& path, CPath& out);
