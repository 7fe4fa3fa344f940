#include "toolpaths/contour/contour_profile.h"

#include <cmath>

#include "document/op_info.h"
#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/walls/wall_profile.h"
#include "toolpaths/contour/contour_fields.h"

namespace OC = OpInfoContour;

namespace {
double gProfileZShift = 0;
}  // namespace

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
  CPathReader reader(&profile);
  StampPathCopy(reader, out, o, false);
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

int ProfileLinkMode(bool depthLink, bool levelsFromProfile, double offsetChange, double cutDepth) {
  if (!depthLink) return 0;
  const bool grew = offsetChange > -xAccuracy;
  if (levelsFromProfile) return grew != (cutDepth > 0) ? 2 : 1;
  return grew ? 1 : 2;
}
