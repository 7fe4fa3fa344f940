/*
 * Turns a stored toolpath into the engine's flat record stream. WriteOpPathForEngine walks the
 * features, has FeatureToEngineUnits bring them to millimetres, and holds a move back for one
 * step, because only what follows tells whether it ends its run. WriteFeatureForEngine then emits
 * it, handing circles to WriteCircle, and all output reaches the stream through Record. Moves are
 * written by their end points, so a run needs its start record first.
 */
#include "toolpaths/adv3d/adv3d_op_files.h"

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "platform/vecmat_scale.h"

#include <cmath>

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPi = 3.14159265358979323846;

// Two separate writes give 24 + 4 = 28 bytes; writing one struct of these fields could add
// alignment padding and shift the records after it.
void Record(std::ostream& out, const TPt3d& p, int32_t code) {
  const double xyz[3] = {p.x, p.y, p.z};
  out.write(reinterpret_cast<const char*>(xyz), sizeof xyz);
  out.write(reinterpret_cast<const char*>(&code), sizeof code);
}

bool Coincide(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy &&
         std::fabs(a.z - b.z) <= xAccuracy;
}

bool IsMove(int32_t type) {
  return type == kFeatLine || type == kFeatCircle || type == kFeatRapid || type == kFeatArc3D;
}

TPt3d Scaled(const TPt3d& p) { return {p.x * kMmPerInch, p.y * kMmPerInch, p.z * kMmPerInch}; }

// Splits the arc so that, up to a full turn, each piece stays below 180 degrees: 90 stays whole,
// 270 becomes two of 135, and 360 becomes 108, 126 and 126. A piece gives a centre record, a data
// record and its end point; only the last piece carries endCode.
void WriteCircle(std::ostream& out, const CFeature& f, int32_t endCode) {
  Geom::Arc3D arc;
  if (!f.get_arc(arc)) return;
  const double sweep = arc.angle();
  std::vector<std::pair<double, double>> pieces;
  if (sweep < 180) {
    pieces = {{0, 1}};
  } else if (sweep < 360) {
    pieces = {{0, 0.5}, {0.5, 1}};
  } else {
    pieces = {{0, 0.3}, {0.3, 0.65}, {0.65, 1}};
  }
  const double direction = f.u.std_feat.feat_type.acircle.direction != 0 ? 1.0 : 0.0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    CFeature piece(f);
    if (pieces.size() > 1 && !piece.trim_to(pieces[i].first, pieces[i].second, nullptr, nullptr))
      return;
    Geom::Arc3D a;
    if (!piece.get_arc(a)) return;
    Record(out, a.cp(), kOpFileArcCentre);
    const bool helix = a.dstep() != 0;
    // The point's slots are reused here: radius in x, sweep in radians in y, direction flag in z.
    // A quarter turn of radius 10 gives 10, about 1.5708, and 1 or 0.
    Record(out, {a.radius(), a.angle() * kPi / 180.0, direction},
           helix ? kOpFileHelixData : kOpFileArcData);
    Record(out, piece.end(), i + 1 == pieces.size() ? endCode : kOpFileMove);
  }
}

}  // namespace

void FeatureToEngineUnits(const CFeature& in, CFeature& out) {
  out = in;
  if (!PartUnitsInches()) return;
  switch (in.type) {
    case kFeatLine:
    case kFeatRapid:
      out.set_start(Scaled(in.start()));
      out.set_end(Scaled(in.end()));
      return;
    case kFeatCircle: {
      out.set_start(Scaled(in.start()));
      out.set_end(Scaled(in.end()));
      FeatCircle& c = out.u.std_feat.feat_type.acircle;
      for (double& v : c.centre) v *= kMmPerInch;
      c.radius *= kMmPerInch;
      return;
    }
    case kFeatArc3D: {
      Geom::Arc3D arc;
      if (!in.get_arc(arc)) return;
      trMatrix scale;
      ScalingMatrix(scale, {kMmPerInch, kMmPerInch, kMmPerInch});
      arc.transform(scale);
      out.set_geom(arc);
      return;
    }
    default:
      return;
  }
}

void WriteFeatureForEngine(std::ostream& out, const CFeature& f, bool last) {
  const int32_t endCode = last ? kOpFileRunEnd : kOpFileMove;
  switch (f.type) {
    case kFeatLine:
      Record(out, f.end(), endCode);
      return;
    case kFeatRapid:
      Record(out, f.end(), kOpFileRapid);
      return;
    case kFeatCircle:
      WriteCircle(out, f, endCode);
      return;
    case kFeatArc3D: {
      std::vector<TPt3d> points;
      if (!f.step_points(20 * xAccuracy, points)) return;
      // Point 0 is skipped because the run already stands there; fewer than two points write
      // nothing.
      for (size_t i = 1; i < points.size(); ++i)
        Record(out, points[i], i + 1 == points.size() ? endCode : kOpFileMove);
      return;
    }
    default:
      return;
  }
}

// Two joined lines A to B and B to C give codes 27, 1 at A, 5 at B, 2 at C, 28 and 999. An empty
// path still gives 27, 28 and 999.
void WriteOpPathForEngine(std::ostream& out, const std::vector<CFeature>& path) {
  Record(out, {0, 0, 0}, kOpFileToolpathStart);
  CFeature pending;
  pending.set_type(kFeatNothing);
  bool havePending = false;
  for (const CFeature& raw : path) {
    if (raw.type == kFeatCTool || raw.type == kFeatMarker) continue;
    CFeature f;
    FeatureToEngineUnits(raw, f);
    // A circle starting where the run stands closes the run and opens a new one.
    if (havePending && f.type == kFeatCircle && Coincide(f.start(), pending.end())) {
      WriteFeatureForEngine(out, pending, true);
      havePending = false;
    }
    if (havePending) {
      if (IsMove(pending.type)) {
        WriteFeatureForEngine(out, pending, false);
        pending = f;
      } else {
        WriteFeatureForEngine(out, pending, true);
        havePending = false;
      }
      continue;
    }
    if (IsMove(f.type)) {
      Record(out, f.start(), kOpFileRunStart);
      pending = f;
      havePending = true;
    }
  }
  if (havePending) WriteFeatureForEngine(out, pending, true);
  Record(out, {0, 0, 0}, kOpFileToolpathEnd);
  Record(out, {0, 0, 0}, kOpFileEnd);
}
