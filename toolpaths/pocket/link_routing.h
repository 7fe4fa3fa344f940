#pragma once
// The link routing around the shapes of a level, the spring passes and overlaps of a closed pass
// and the built entry moves, as the pass builders call them. These belong to the entries stage;
// until it lands each gives its neutral answer (see docs/pending.md): no detour, no move, nothing
// written.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;
class CPath;
class PathBuffer;
class trPockShapes;
struct trOpInfo;
struct trShape;

// Writes the parts of line up to each crossing with a leaf shape of the level and a detour along
// that shape; leaves line starting at the last exit crossing. Now: nothing written, line kept.
void RouteLinkLine(trPockShapes& set, CFeature& line, PathBuffer& buffer);
// Moves a link end along the routing by distance. Now: the point and feature stay.
void RouteLinkPoint(const TPt3d& point, int32_t feature, trPockShapes& set, double distance, CPath& scratch,
                    TPt3d& moved, int32_t& moved_feature);
// The overlap run from the start of a closed pass. Now: false, nothing written, start unchanged.
bool AddOverlapMove(const TPt3d& start, int32_t feature, trPockShapes& set, double distance, CPath& out,
                    TPt3d& end, int32_t& end_feature);
// The spring passes of a closed pass. Now: false, nothing written.
bool AddSpringPasses(const TPt3d& start, int32_t feature, const trOpInfo& info, trPockShapes& set, CPath& out);
// The entry move to a point by the record's entry mode. Now: nothing written.
void BuildEntryMove(const TPt3d& point, const trShape& region, int32_t tool, CPath& out);
