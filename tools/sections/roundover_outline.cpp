/*
 * Builds half a round-over tool's silhouette as lines around one arc, from the axis at the shank's
 * top to the axis at the tip. The arc's ends come first, from pilot radius, corner radius and
 * flute length; a slanted line from each end then gives the corners on the outer radius and on the
 * tip plane. Elements are appended in order of travel, each starting where the one before it ends.
 */
#include "tools/sections/roundover_outline.h"

#include <cmath>

#include "document/op_services.h"
#include "geometry/arc_measures.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "tools/keys/tool_info.h"
#include "tools/sections/section_tool_values.h"

namespace {

constexpr double kMinLen = 5e-5;

void Line(CPath& path, const TPt3d& a, const TPt3d& b, int nibble) {
  // Steps of no length drop out here, such as the shoulder when shank and cutter radius are equal.
  if (std::hypot(b.x - a.x, b.y - a.y) <= kMinLen) return;
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(TPt3d{a.x, a.y, 0});
  f.set_end(TPt3d{b.x, b.y, 0});
  f.set_nibble(0, nibble, false);
  path.append(f);
}

// Where the line from p through q meets the line from a to b; fallback when they do not meet.
TPt3d Meet(const TPt3d& p, const TPt3d& q, const TPt3d& a, const TPt3d& b, const TPt3d& fallback) {
  TPt3d out;
  return LineLineIntersectPt({p, q}, {a, b}, kMinLen, out) ? out : fallback;
}

}  // namespace

void BuildRoundOverOutline(int32_t tool, CPath& path) {
  const double rs = GetMTlShankRad(tool), r = GetMTlRad(tool);
  const double rp = GetRoundOverPilotRad(tool), rc = GetRoundOverCornerRad(tool);
  const double len = GetMTlLen(tool), flute = GetMTlFluteLen(tool);

  const TPt3d a{rp + rc, flute, 0};
  const TPt3d b{rp, flute - rc, 0};
  const TPt3d x1 = Meet(a, PointOnCircleAt(a, 3, 2 * r), TPt3d{r, 0, 0}, TPt3d{r, 1, 0},
                        TPt3d{r, a.y, 0});
  const TPt3d x2 = Meet(b, PointOnCircleAt(b, 267, 2 * r), TPt3d{0, 0, 0}, TPt3d{1, 0, 0},
                        TPt3d{b.x, 0, 0});

  Line(path, {0, len, 0}, {rs, len, 0}, 1);
  Line(path, {rs, len, 0}, {r, len, 0}, 1);
  Line(path, {r, len, 0}, {r, x1.y, 0}, 1);
  Line(path, {r, x1.y, 0}, a, 0);

  CFeature arc;
  arc.set_type(kFeatCircle);
  arc.init_attributes();
  arc.set_start(a);
  arc.set_end(b);
  FeatCircle& c = arc.u.std_feat.feat_type.acircle;
  c.radius = rc;
  c.centre[0] = rp + rc;
  c.centre[1] = flute - rc;
  // Counter-clockwise from the top of the circle to its left side: pilot 0.25, corner 0.5 and
  // flute 1 give (0.75, 1) to (0.25, 0.5) about (0.75, 0.5).
  c.centre[2] = 0;
  c.direction = 1;
  arc.set_nibble(0, 0, false);
  path.append(arc);

  Line(path, b, {x2.x, 0, 0}, 0);
  Line(path, {x2.x, 0, 0}, {0, 0, 0}, 0);
}
