/*
 * Appends the moves between surfacing passes to a path and keeps the run-wide heights, entry
 * switch and pass options in file-level variables. The setters have to run before the writers,
 * because a link or approach reads the stored height at the moment it is written. Plain lines and
 * rapids go through one helper that also draws them while passes are shown, whereas the connect
 * markers are appended undrawn.
 */
#include "toolpaths/solidsupport/surface_links.h"

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "services/log.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/solidsupport/pass_links.h"

namespace {
double gLinkHeight = 0;
double gStartHeight = 0;
bool gEntryMoves = false;
SurfacePassOptions gPassOptions;

void AppendMoveOf(int32_t type, CPath& path, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  path.append(f);
  if (ShowPasses()) DrawPathFeature(f);
}
}  // namespace

void SetSurfaceLinkHeight(double height) { gLinkHeight = height; }
double SurfaceLinkHeight() { return gLinkHeight; }
void SetSurfaceStartHeight(double height) { gStartHeight = height; }
double SurfaceStartHeight() { return gStartHeight; }
void SetEntryMovesOn(bool on) { gEntryMoves = on; }
bool EntryMovesOn() { return gEntryMoves; }
void SetSurfacePassOptions(const SurfacePassOptions& options) { gPassOptions = options; }
const SurfacePassOptions& GetSurfacePassOptions() { return gPassOptions; }

void AppendLinkLine(CPath& path, const TPt3d& from, const TPt3d& to) { AppendMoveOf(kFeatLine, path, from, to); }

void AppendApproachMoves(CPath& path, const TPt3d& first) {
  ApproachMove(1, path, TPt3d{first.x, first.y, gStartHeight}, first, ShowPasses() != 0);
}

bool LinkToNewStart(CPath& path, const TPt3d& last, const TPt3d& start) {
  // The negated comparison also refuses a NaN height. False leaves the path untouched.
  if (!(gLinkHeight >= last.z + 1e-10)) return false;
  // With link height 10, last (0,0,5) and start (3,4,2), the rapids run to (0,0,10) and (3,4,10),
  // then the entry move descends to Z 2.
  const TPt3d up{last.x, last.y, gLinkHeight}, over{start.x, start.y, gLinkHeight};
  AppendMoveOf(kFeatRapid, path, last, up);
  AppendMoveOf(kFeatRapid, path, up, over);
  EntryMove(over, start, path, ShowPasses() != 0);
  return true;
}

void AppendConnectMarkers(CPath& path, const TPt3d& at) {
  CFeature f;
  MakeCToolFeature(ConnectStartCT, at, f);
  path.append(f);
  MakeCToolFeature(ConnectEndCT, at, f);
  path.append(f);
}

int32_t WriteEntryMoves(CPath& path, const TPt3d& start, const TPt3d*, const TPt3d*, const CFeature*,
                        const trOpInfo*, int16_t tool) {
  KvLogInfo("surfacing entry moves are not built: tool %d gets the connect markers", int(tool));
  AppendConnectMarkers(path, start);
  return 0;
}
