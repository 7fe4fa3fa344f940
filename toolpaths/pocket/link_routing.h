#pragma once
// The link routing around the shapes of a level, the spring passes and overlaps of a closed pass
// and the built entry moves, in the form the pass builders call them. The work is done by the
// lead and entry builders of the path layer (pathdata/leads/); these adapt the pocket's shape set
// and record to them.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;
class CPath;
class PathBuffer;
class trPockShapes;
struct trOpInfo;
struct trShape;

// Writes the parts of line up to each crossing with a leaf shape of the level and a detour along
// that shape; leaves line starting at the last exit crossing.
void RouteLinkLine(trPockShapes& set, CFeature& line, PathBuffer& buffer);
// Moves a link end along the loop holding feature by distance (the run goes into scratch); the
// point and feature stay when there is no run.
void RouteLinkPoint(const TPt3d& point, int32_t feature, trPockShapes& set, double distance, CPath& scratch,
                    TPt3d& moved, int32_t& moved_feature);
// The overlap run of length distance from the start of a closed pass, framed by the overlap
// codes; end and end_feature give where it ends. False, nothing written and the start kept when
// there is no run.
bool AddOverlapMove(const TPt3d& start, int32_t feature, trPockShapes& set, double distance, CPath& out,
                    TPt3d& end, int32_t& end_feature);
// The spring passes of a closed pass by the record's spring settings. False when nothing was
// written.
bool AddSpringPasses(const TPt3d& start, int32_t feature, const trOpInfo& info, trPockShapes& set, CPath& out);
// The entry move to a point of region by the record's entry settings for tool.
void BuildEntryMove(const trOpInfo& info, const TPt3d& point, const trShape& region, int32_t tool, CPath& out);
