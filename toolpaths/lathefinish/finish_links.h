#pragma once
// The moves of a lathe finish pass that do not follow the contour: the link between neighbouring
// cuts, the first feed-in through the remaining stock and the last feed-out from it, and the
// re-recording of a finished path as cut strokes.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;
class CPath;
class CPathRgn;
class PathBuffer;
struct trOpInfo;

// 1 (LINE) when the own-allowance flag is set or the rapid-link flag is clear, else 3 (RAPID).
int32_t LinkMoveType(const trOpInfo& record);

// The unit direction in which the tool moves while cutting in at point. mode 2: normal to the
// nearest feature of the region's first shape; mode 0 with a tool: the tool's direction; else
// (and as fallback) along the ID/OD axis of c, away from its approach side.
TPt3d FeedDirection(const TPt3d& point, CPathRgn& stock, int32_t mode, int32_t tool, bool xPlus,
                    int32_t c, int32_t c2);

// Across first, then to target, bracketed by StartEntryCT and EndEntryCT. Nothing when the path
// has no last point or already ends at the target.
void JoinChildPath(CPath& path, const TPt3d& target, int32_t tool, const trOpInfo& record,
                   bool fastApproach, CPath* contour, bool wallTest);
// True when a wall of the contour lies at the rapid's end: the rapid, shortened by the finish
// clearance, and a LINE to its former end were added.
bool CheckContourFeedToWall(int32_t tool, const CFeature& rapid, PathBuffer& buffer, CPath* contour,
                            int32_t q, bool wallTest);
// The feed from outside the stock's first shape to target; false when nothing was written.
bool FeedIn(const TPt3d& target, int32_t mode, int32_t tool, bool xPlus, int32_t q, int32_t q2,
            bool skipOnBoundary, CPathRgn& stock, double clearance, bool draw, CPath& output);
// The feed from start to just outside the stock's first shape, between FeedPctCT 1,000,000 and
// FeedPctCT 1; false when nothing was written.
bool MaxFeedOut(const TPt3d& start, int32_t mode, int32_t tool, bool xPlus, int32_t q, int32_t q2,
                CPathRgn& stock, double clearance, bool draw, CPath& output);
// Every run of connected moves of the path becomes one stock cut.
void RecordPathAsCut(CPath& path);
