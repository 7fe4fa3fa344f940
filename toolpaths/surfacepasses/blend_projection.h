#pragma once
// Pieces of the projection of blend-face passes onto the part: the reader that splits a pass
// path into the groups of one surface each, the retract link that joins two moves over the
// clearance height, and the test of a projected bridge for a continuous run of cutting moves.
#include <cstdint>
#include <set>

#include "platform/vecmat.h"

class CPath;
struct trOpInfo;

// Reads a pass path group by group: a group starts with a OneSurfsStartCT marker and runs up to
// the feature before the next one; a path without markers is one group. The path is not owned.
class CPassGroupReader {
 public:
  explicit CPassGroupReader(CPath& path) : path_(path) {}
  // Appends the next group to out (the caller clears out after use); false when none is left.
  bool Next(CPath& out);
  int32_t Position() const { return pos_; }

 private:
  int32_t MarkerFrom(int32_t from);
  CPath& path_;
  int32_t pos_ = 0;
};

// Appends a lift from from to the clearance height, a traverse there and a plunge to to,
// bracketed by RetractStartCT and RetractEndCT: the plunge rapids down to the approach
// distance above to (the rapid-in distance when the record rapids in with one) and feeds the
// rest inside StartEntryCT and EndEntryCT.
void AppendRetractLink(const TPt3d& from, const TPt3d& to, const trOpInfo& info, CPath& path);
// The same link at lift height h in place of the clearance height.
void AppendRetractLinkAt(const TPt3d& from, const TPt3d& to, const trOpInfo& info, double h, CPath& path);

// A bridge is whole when its motion features run from from to to (XY within tol / 100 at both
// ends), each starting where the one before ended (XY within 1e-10), every one a cutting move
// (move kind 1 in attribute field 3). True (broken) otherwise, also for a bridge of no moves.
bool IsBridgeBroken(CPath& bridge, const TPt3d& from, const TPt3d& to, double tol);

struct SurfaceParams;
class SurfaceModel;
class TessellationSet;

// The engine record of a blend-face projection from the tool and the process record (cleared
// first by ResetSurfaceParams); also the run-wide path and gap tolerances and engine mode 13.
// 0, or -5253 (no usable mill tool) with the record as it was.
int32_t SetupBlendEngineParams(int32_t toolNumber, const trOpInfo& info, SurfaceParams& params);

// The straight drive segment from -> to dropped onto the tessellated faces; the projected moves
// are left in out, running from from's side. 0, or the cut computation's code.
int16_t ProjectDriveSegment(CPath& out, const TPt3d& from, const TPt3d& to, TessellationSet& tessel,
                            SurfaceParams& params, const SurfaceModel& model, const trOpInfo& info,
                            int32_t toolNumber);

// The pass path of LINE XYZIJK segments (grouped by OneSurfsStartCT markers) dropped onto the
// part's faces: the moves that keep within a band around each planned segment stay and are
// joined by connectors, projected bridges or retract links; the result replaces the path.
// neighbourFaces are check faces taken as drive faces. The functions may be null. 0, or -5253
// (no mill tool), -5265 (tessellation), -5262 (buffers), -5256 (stopped) with the path as it
// was, or the status of a projection that failed on the last element.
int16_t ProjectBlendPasses(CPath& passes, const trOpInfo& info, int16_t opNumber,
                           const std::set<uint32_t>& neighbourFaces, bool (*stopPoll)(),
                           void (*progressPush)(double), void (*progressPop)());
