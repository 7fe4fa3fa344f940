#pragma once
// The moves a surfacing run's pass writer puts between its passes: the approach to the first
// point of an operation, links across gaps at the run's link height, and the entry moves before
// every later pass. The operation creation sets the run-wide values (link height, start height,
// entry-move switch, the pass options) before a run.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;
class CPath;
struct trOpInfo;

// The link height the linking reads (0 until set).
void SetSurfaceLinkHeight(double height);
double SurfaceLinkHeight();
// The height the approach to an operation's first point starts from (0 until set).
void SetSurfaceStartHeight(double height);
double SurfaceStartHeight();
// Entry moves before every later pass; off until the operation creation sets it.
void SetEntryMovesOn(bool on);
bool EntryMovesOn();

// How the pass writer treats held pieces and gaps: the two keep options, the gap limit (in u)
// under which a short stretch after a cut is written, and the alternate (zig-zag) flag, which
// counts for surfacing processes (kind 4) only.
struct SurfacePassOptions {
  bool keepHeld = false;
  bool keepHeldAlways = false;
  double gapLimit = 0;
  bool alternate = false;
};
void SetSurfacePassOptions(const SurfacePassOptions& options);
const SurfacePassOptions& GetSurfacePassOptions();

// One LINE between two points, drawn when drawing is on.
void AppendLinkLine(CPath& path, const TPt3d& from, const TPt3d& to);
// From the start height straight down to the first point, as an entry move.
void AppendApproachMoves(CPath& path, const TPt3d& first);
// From the last point up to the link height, across, and down to the new start as an entry move;
// nothing unless the link height lies above the last point (1e-10). True when written.
bool LinkToNewStart(CPath& path, const TPt3d& last, const TPt3d& start);
// The entry moves of the surfacing process dialogs are not built: the pass is framed by the
// connect markers 35 and 36 as with entry moves off, and the call is logged. 0.
int32_t WriteEntryMoves(CPath& path, const TPt3d& start, const TPt3d* direction, const TPt3d* tangent,
                        const CFeature* last, const trOpInfo* info, int16_t tool);
// The two connect markers 35 and 36 at a point.
void AppendConnectMarkers(CPath& path, const TPt3d& at);
