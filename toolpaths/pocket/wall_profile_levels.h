#pragma once
// The levels of a pocket or level contour whose walls follow a wall profile (wall mode 2, or 1
// with the profile shape): the two wall profiles (boundary walls and island walls), how many
// levels there are, and for each level its heights and the two wall offsets.
#include <cstdint>
#include <memory>

#include "pathdata/store/stored_path.h"

class CProcGeo;
struct trOpInfo;

class PocketWallProfiles {
 public:
  PocketWallProfiles();
  ~PocketWallProfiles();
  PocketWallProfiles(const PocketWallProfiles&) = delete;
  PocketWallProfiles& operator=(const PocketWallProfiles&) = delete;

  // Builds the two profiles from the working record W (wall mode 2: both from the record's
  // parameters; wall mode 1: each wall flagged for it from the profile shape, the other at the
  // tool's corner radius plus its allowance), measured from the Z of the geometry's reference
  // point (0 without one). Then clears both allowances of W, sets the clearance and retract
  // heights from W, and prepares W's level count; W's depth cuts become 1. Returns the number of
  // levels to try (up to 32000 when the levels come from the profile).
  int32_t Prepare(int16_t process, trOpInfo& W, const std::shared_ptr<CProcGeo>& geometry, int32_t tool);

  // Level i (levels are taken in order): sets W's top, bottom and depth of cut to the level's and
  // gives the two wall offsets there. With the levels from the profile the bottom is the next
  // profile level (false when there is none); otherwise the level is one depth step down from
  // the previous (or up, bottom-up).
  bool Level(int32_t i, trOpInfo& W, int32_t tool, double& first, double& second);

  // After a level was cut: the next one starts where this one ended, and the retract heights drop
  // by the level's depth.
  void Advance(trOpInfo& W);

  // The levels are the profile's points (rather than depth steps).
  bool LevelsFromProfile() const { return fromProfile_; }
  bool HasFirst() const { return hasFirst_; }
  bool HasSecond() const { return hasSecond_; }
  CPath& FirstProfile() { return first_; }
  CPath& SecondProfile() { return second_; }

 private:
  double OffsetsAt(double z, double& second);

  CPath first_, second_;
  bool hasFirst_ = false, hasSecond_ = false;
  double firstOffset_ = 0, secondOffset_ = 0;  // without a profile
  bool fromProfile_ = false, bottomUp_ = false;
  double step_ = 0;  // depth step without profile stepping
};
