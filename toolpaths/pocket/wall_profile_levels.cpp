/*
 * Walks the depth levels of a pocket whose walls follow a profile and gives the offset of both
 * walls at each level. Prepare comes first: it builds the profiles or fixed offsets and rewrites W
 * for the walk. Then each level takes a call of Level, which sets its top, bottom and offsets,
 * followed by Advance, which moves on to the next. The position of the walk lives in W between the
 * calls, so the same record must be passed throughout.
 */
#include "toolpaths/pocket/wall_profile_levels.h"

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/opcreate/process_geometry.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/contour/contour_profile.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/pocket/pocket_fields.h"

namespace {

using OpInfoPocket::kFirstWallStock;
using OpInfoPocket::kSecondWallStock;
constexpr OpInfoField<uint8_t> kLevelsFromProfile{3290};  // the levels are the profile's points
constexpr OpInfoField<double> kProfileDepthStep{3294};     // the depth step with a wall profile
constexpr OpInfoField<uint8_t> kBottomUp{3318};            // levels taken from the bottom upwards

// An upper bound for the caller's loop when the profile supplies the levels; the walk then ends
// when Level returns false.
constexpr int32_t kMostProfileLevels = 32000;

}  // namespace

PocketWallProfiles::PocketWallProfiles() {
  first_.open(2, -1);
  second_.open(2, -1);
}

PocketWallProfiles::~PocketWallProfiles() {
  first_.close();
  second_.close();
}

int32_t PocketWallProfiles::Prepare(int16_t process, trOpInfo& W, const std::shared_ptr<CProcGeo>& geometry,
                                    int32_t tool) {
  // Without geometry the profiles are built from height 0.
  const double base = geometry && geometry->GetCount() > 0 ? GetProcGeoStartZ(*geometry, 0) : 0.0;
  const int32_t mode = W.get(OpInfoCut::kWallMode);
  hasFirst_ = hasSecond_ = false;
  firstOffset_ = secondOffset_ = 0;
  if (mode == 2) {
    hasFirst_ = BuildWallProfile(process, W, base, false, first_);
    hasSecond_ = BuildWallProfile(process, W, base, true, second_);
  } else {
    // A wall without a profile gets a constant offset: a corner radius of 0.5 and a stock of 0.2
    // give 0.7.
    const double corner = GetMTlCornerRad(tool);
    if (W.get(OpInfoCut::kFirstWallFromProfile) != 0)
      hasFirst_ = BuildShapeWallProfile(tool, W, base, first_);
    else
      firstOffset_ = corner + W.get(kFirstWallStock);
    // The first wall's fixed offset has been computed by now, so overwriting its stock below
    // cannot change it.
    if (W.get(OpInfoCut::kSecondWallFromProfile) != 0) {
      // The shape profile is built with the first allowance.
      if (!hasFirst_) W.set(kFirstWallStock, W.get(kSecondWallStock));
      hasSecond_ = BuildShapeWallProfile(tool, W, base, second_);
    } else {
      secondOffset_ = corner + W.get(kSecondWallStock);
    }
  }

  // The stocks are cleared only after offsets and profiles have taken them in; left in W they
  // could be counted twice.
  W.set(kFirstWallStock, 0.0);
  W.set(kSecondWallStock, 0.0);
  SetClearanceZ(W.get(OpInfoCommon::kClearance1));
  SetRetractHeights(W.get(OpInfoCommon::kClearance0), GetRetractIncrement());
  SetRetractMode(IsOpInfoRapidIn(W) ? 0 : 1);

  fromProfile_ = W.get(kLevelsFromProfile) != 0;
  bottomUp_ = W.get(kBottomUp) != 0;
  int32_t n = kMostProfileLevels;
  if (!fromProfile_) {
    // The order matters: the step is stored before the cuts are counted, and step_ is the cut
    // depth as it stands after the count.
    W.set(OpInfoCut::kDepthStep, W.get(kProfileDepthStep));
    n = CalcNumCuts(W, 0);
    step_ = W.get(OpInfoCut::kCutDepth);
    // Top 0, step 2 and 3 cuts become top 2 and 4 levels, with bottoms at 0, -2, -4 and -6.
    // Bottom-up, the start is computed from these raised values: 2 - 4 x 2 = -6.
    if (mode == 1) {
      // The profile's top is a level of its own.
      W.set(OpInfoMill::kTopZ, W.get(OpInfoMill::kTopZ) + step_);
      ++n;
    }
    // Bottom-up, the walk starts at the lowest level's bottom.
    if (bottomUp_) W.set(OpInfoMill::kBottomZ, W.get(OpInfoMill::kTopZ) - n * step_);
  }
  // The caller's walk does the stepping, so within a level there is a single depth.
  W.set(OpInfoCut::kDepthCuts, uint16_t(1));
  return n;
}

double PocketWallProfiles::OffsetsAt(double z, double& second) {
  const double first = hasFirst_ ? ProfileOffsetAt(first_, z) : firstOffset_;
  // Without a profile of its own the second wall takes the first wall's offset.
  second = hasSecond_ ? ProfileOffsetAt(second_, z) : first;
  return first;
}

bool PocketWallProfiles::Level(int32_t i, trOpInfo& W, int32_t tool, double& first, double& second) {
  if (fromProfile_) {
    // Only the first wall's profile decides the levels. The bottom is read from W after this call,
    // and the second wall is measured at that height.
    if (!NextProfileLevel(tool, first_, i == 0, !bottomUp_, W, first)) return false;
    const double bottom = W.get(OpInfoMill::kBottomZ);
    second = hasSecond_ ? ProfileOffsetAt(second_, bottom) : first;
    W.set(OpInfoCut::kCutDepth, W.get(OpInfoMill::kTopZ) - bottom);
    return true;
  }
  if (bottomUp_)
    W.set(OpInfoMill::kTopZ, W.get(OpInfoMill::kBottomZ) + step_);
  else
    W.set(OpInfoMill::kBottomZ, W.get(OpInfoMill::kTopZ) - step_);
  W.set(OpInfoCut::kCutDepth, step_);
  // Offsets are taken at the level's bottom in both directions. This branch always returns true,
  // so the caller must stop after the count from Prepare.
  first = OffsetsAt(W.get(OpInfoMill::kBottomZ), second);
  return true;
}

void PocketWallProfiles::Advance(trOpInfo& W) {
  // Neighbouring levels share an edge: after a level from 0 to -2 the top becomes -2, and Level
  // then sets the bottom to -4. Bottom-up, the old top becomes the new bottom.
  const double depth = W.get(OpInfoCut::kCutDepth);
  if (bottomUp_)
    W.set(OpInfoMill::kBottomZ, W.get(OpInfoMill::kTopZ));
  else
    W.set(OpInfoMill::kTopZ, W.get(OpInfoMill::kBottomZ));
  SetRetractHeights(GetMinRetract() - depth, GetRetractIncrement());
}
