/*
 * Both entry points ask RoundingOn first, which joins the record's switch with its radius, then
 * build the rounded result in a scratch container and exchange it with the caller's. Closing the
 * scratch afterwards releases the former contents.
 */
#include "toolpaths/rounding/op_rounding.h"

#include <utility>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/rounding/corner_rounding.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"

namespace {
constexpr int32_t kMill = 0;
constexpr int32_t kLathe = 1;
constexpr int32_t kScratchKind = 2;
constexpr int32_t kNoRoundingSide = 2;
}  // namespace

// Kind numbers overlap between machines, so the machine is tested with the kind: kind 1 reads the
// lathe field in a lathe record and the cut field in a mill record.
bool RoundingSwitch(const trOpInfo& info) {
  const int32_t machine = info.machineType(), kind = info.kind();
  if (machine == kLathe && (kind == 0 || kind == 1)) return info.get(OpInfoLathe::kRoundCorners) != 0;
  if (machine == kMill && (kind == 1 || kind == 2)) return info.get(OpInfoCut::kRoundCorners) != 0;
  return true;
}

// The 0 for other machines keeps RoundingOn false there, although RoundingSwitch answers true for
// them.
double GetCornerRadius(const trOpInfo& info) {
  switch (info.machineType()) {
    case kLathe: return info.get(OpInfoLathe::kCornerRadius);
    case kMill: return info.get(OpInfoCut::kCornerRadius);
    default: return 0;
  }
}

bool RoundingOn(const trOpInfo& info) { return RoundingSwitch(info) && GetCornerRadius(info) > xAccuracy; }

bool RoundOpPathCorners(const trOpInfo& info, int32_t side, CPath& path) {
  if (!RoundingOn(info) || side == kNoRoundingSide || path.has_no_moves(false)) return false;
  CPath rounded;
  if (!rounded.open(kScratchKind, -1)) return false;
  CPathReader reader(&path);
  RoundCornersOfPath(reader, GetCornerRadius(info), side, rounded);
  const bool swapped = path.swap(rounded);
  // After a swap, rounded holds the former chain, so this close releases that and not the new
  // path.
  rounded.close();
  return swapped;
}

bool RoundOpRegionCorners(const trOpInfo& info, int32_t side, CRgnContainer** set) {
  if (!set || !RoundingOn(info) || side == kNoRoundingSide || RgnContainerIsEmpty(*set)) return false;
  const double radius = GetCornerRadius(info);
  CRgnContainer* rounded = nullptr;
  OpenRgnPath(&rounded, kScratchKind, -1, 1, true);
  for (auto& region : (*set)->regions) {
    CPathRgn out;
    region->fillet_corners(radius, side, out);
    RgnContainerAdd(rounded, out);
  }
  // Only the pointers change places, so the close below acts on the old set.
  std::swap(*set, rounded);
  CloseRgnPath(&rounded);
  return true;
}
