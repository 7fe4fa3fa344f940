#include "toolpaths/contour/contour_profile.h"

#include <cmath>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/offsets/offset_calls.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/walls/wall_profile.h"
#include "platform/memory.h"
#include "toolpaths/contour/contour_fields.h"

namespace OC = OpInfoContour;

namespace {
double gProfileZShift = 0;
GeoRef gProfileMarker = kNoGeoRef;

struct ScratchPath {
  CPath p;
  ScratchPath() { p.open(2, -1); }
  ~ScratchPath() { p.close(); }
};
}  // namespace

void SetProfileMarkerGeo(const GeoRef& ref) { gProfileMarker = ref; }

bool GetProfileMarkerGeo(GeoRef& out) {
  if (gProfileMarker.slot < 0 || !IsValidGeo(gProfileMarker)) return false;
  out = gProfileMarker;
  return true;
}

bool BuildProfileMarkerChain(double tolerance, CPath& out) {
  GeoRef ref;
  if (!GetProfileMarkerGeo(ref)) return false;
  const uint16_t keepCS = GetCurOpCS();
  const int16_t cs = GetGeoCS(ref);
  SetCurOpCS(uint16_t(cs));
  // The tracer starts from selected entities; the marker is selected for it and the selection
  // is put back afterwards, since the processes still to be made read it.
  const bool wasSelected = IsGeoSelected(ref, false);
  if (!wasSelected) SetGeoSelected(ref, true, false);
  ShapeTraceFlags flags;
  flags.closedWanted = true;
  flags.openWanted = true;
  Handle list = nullptr;
  const int16_t n = BuildShapesFromRefs({ref}, flags, &list);
  if (!wasSelected) SetGeoSelected(ref, false, false);
  ScratchPath chain;
  trShapeRec rec;
  if (n > 0 && GetShapeListRec(list, 0, rec)) ShapeToPath(chain.p, rec, cs);
  if (list) DisposeHandle(list);
  SetCurOpCS(keepCS);
  TPt3d start;
  if (!chain.p.first_point(&start, nullptr)) return false;
  chain.p.translate(TPt3d{-start.x, -start.y, -start.z});
  ResegmentPath(chain.p, tolerance);
  out.clear();
  chain.p.copy_to(out);
  return !out.has_no_moves(false);
}

bool BuildContourProfilePath(int32_t tool, trOpInfo& info, double zShift, CPath& out) {
  ScratchPath profile;
  if (!BuildProfileMarkerChain(info.get(OC::kResegmentTol), profile.p)) return false;
  const double corner = GetMTlCornerRad(tool);
  double shift = zShift - (GetCurOpCS() == GetCurPathCS() ? corner : 0.0);
  TPt3d first, last;
  profile.p.first_point(&first, nullptr);
  profile.p.last_point(&last, nullptr);
  const bool endsFurtherOut = last.x > first.x;  // as drawn, before it is turned to run down
  double rise = 0;
  const bool reversed = ProfileRise(profile.p, rise);
  if (reversed) {
    shift += rise;
    profile.p.reverse();
    profile.p.translate(TPt3d{0, -rise, 0});
  }
  // Turned about x = 0 so that the offset shrinks with depth however the chain was drawn: a wall
  // whose offset grew downwards could not be reached from above. (Setting every x to 0 instead
  // would lose the profile's shape.) The record's two side settings can turn it back.
  const bool sideZero = info.get(OC::kSideCode) == 0;
  const bool sideByteZero = info.get(OC::kSide) == 0;
  if (sideZero ^ sideByteZero ^ endsFurtherOut ^ reversed) profile.p.mirror(0, 0.0);
  SetProfileZShift(shift);
  out.clear();
  if (!OffsetProfilePath(profile.p, corner + info.get(OC::kXYOffset), out)) return false;
  TPt3d top, bottom;
  out.first_point(&top, nullptr);
  out.last_point(&bottom, nullptr);
  info.set(OC::kZTop, shift + top.y);
  info.set(OC::kZBottom, shift + bottom.y);
  return true;
}

double ProfileZShift() { return gProfileZShift; }
void SetProfileZShift(double z) { gProfileZShift = z; }

double ProfileValueAtZ(int32_t index, double z, CPath& profile) {
  const TPt3d p = ProfilePointAt(profile, z - gProfileZShift);
  return index == 0 ? p.x : p.y;
}

bool OffsetProfilePath(CPath& profile, double distance, CPath& out) {
  if (profile.has_no_moves(false)) return false;
  if (std::fabs(distance) <= 0) return profile.copy_to(out), true;
  OffsetSettings o;
  o.distance = distance;
  o.side = 0;  // the tool stands left of the profile's downward run, away from the material
  o.sharpCorners = 0;
  o.closed = 0;
  // A fillet smaller than the distance turns over; a loop left there would be read as a level.
  // The cut works on the whole path it is given: the offset is cut alone, then appended.
  CPath cut;
  if (!cut.open(2, -1)) return false;
  CPathReader reader(&profile);
  OffsetPathRemovingLoops(reader, cut, o);
  cut.copy_to(out);
  cut.close();
  return !out.has_no_moves(false);
}

bool BuildTaperProfilePath(int32_t tool, const trOpInfo& info, double zValue, bool top, CPath& out) {
  const bool sameCS = GetCurOpCS() == GetCurPathCS();
  const double corner = GetMTlCornerRad(tool);
  double r1, a, r2, s;
  if (top) {
    r1 = info.get(OC::kTopTaperR1);
    a = info.get(OC::kTopTaperAngle);
    r2 = info.get(OC::kTopTaperR2);
    s = info.get(OC::kXYOffset);
    SetProfileZShift(info.get(OC::kZTop) - (sameCS ? corner : 0.0));
  } else {
    r1 = info.get(OC::kBottomTaperR1);
    a = info.get(OC::kBottomTaperAngle);
    r2 = info.get(OC::kBottomTaperR2);
    s = info.get(OC::kBottomOffset);
  }
  const double zTop = info.get(OC::kZTop);
  const double zBottom = info.get(OC::kZBottom) - (sameCS ? 0.0 : corner);
  CPath raw;
  raw.open(2, -1);
  bool ok = BuildTaperProfile(r1, a, r2, zTop, zBottom, zValue, s, raw);
  if (ok) ok = OffsetProfilePath(raw, corner, out);
  raw.close();
  return ok;
}

bool BuildWallProfile(int16_t process, const trOpInfo& info, double baseZ, bool second, CPath& out) {
  out.clear();
  return BuildTaperProfilePath(GetProcessTool(process), info, baseZ, !second, out);
}

bool BuildShapeWallProfile(int32_t /*tool*/, const trOpInfo& /*info*/, double /*baseZ*/, CPath& out) {
  // The part keeps no profile shape for wall mode 1 yet (see docs/pending.md).
  out.clear();
  return false;
}

double ProfileOffsetAt(CPath& profile, double z) { return ProfileValueAtZ(0, z, profile); }

bool NextProfileLevel(int32_t tool, CPath& profile, bool first, bool topDown, trOpInfo& info,
                      double& offset) {
  const bool sameCS = GetCurOpCS() == GetCurPathCS();
  const bool sharpTip = info.get(OC::kMode) != 1 || GetMTlCornerRad(tool) < 5e-5;
  // At the top of the walk the tool only touches the top with equal systems: no level there.
  const bool corner = !(first && sameCS && sharpTip);
  TPt3d p;
  if (!StepWallProfile(profile, info.get(OC::kProfileLevelStep), first, !topDown, p, corner, true))
    return false;
  info.set(OC::kZBottom, ProfileZShift() + p.y);
  offset = p.x;
  return true;
}

int ProfileLinkMode(bool depthLink, bool levelsFromProfile, double offsetChange, double cutDepth) {
  if (!depthLink) return 0;
  const bool grew = offsetChange > -xAccuracy;
  if (levelsFromProfile) return grew != (cutDepth > 0) ? 2 : 1;
  return grew ? 1 : 2;
}
