#include "toolpaths/lathestock/swept_regions.h"

#include <cmath>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/scratch_path.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/twotip/two_tip_paths.h"
#include "pathdata/xform/motion_clean.h"
#include "pathdata/xform/path_xform.h"
#include "pathdata/xform/quad_stop.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/tool_types.h"
#include "tools/keys/tool_info.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/formtool/form_tool_sweep.h"
#include "toolpaths/lathe/lathe_services.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/pocket/path_overlaps.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool EndsMeetXY(CPath& path, double tol) {
  TPt3d a, b;
  if (!path.first_point(&a, nullptr) || !path.last_point(&b, nullptr)) return false;
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

bool EndsMeetXYZ(CPath& path, double tol) {
  TPt3d a, b;
  if (!path.first_point(&a, nullptr) || !path.last_point(&b, nullptr)) return false;
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

void CopyShapeTo(CPathRgn& region, int32_t i, CPath& out) {
  const CPathShape& s = region.shapes()[size_t(i)];
  if (s.last >= s.first) region.path()->copy_to(out, s.first, s.last);
}

// The whole of path as a new shape of out.
void AddPathShape(CPathRgn& out, CPath& path, bool closed) {
  out.begin_shape(closed, true);
  EndShapeOnExit guard(out);
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i)
    if (path.get(i, f)) out.add(f);
}

// Replaces path by its self-overlaps resolved (closed loops) with direction.
void ResolveInPlace(CPath& path, int32_t direction, double tolerance) {
  ScratchPath r;
  if (ResolvePathOverlaps(path, r.p, 1, direction, tolerance, OverlapOptions{1, 1})) path.swap(r.p);
}

// Replaces path by a copy without its loops (open).
void RemoveLoopsInPlace(CPath& path, bool closed) {
  ScratchPath r;
  RemovePathLoops(path, r.p, closed, true, false);
  path.swap(r.p);
}

OffsetSettings MakeOffsetSettings(double distance, int32_t side, bool sharp, bool closed,
                                  int32_t cornerClass, double tolerance) {
  OffsetSettings s;
  s.distance = distance;
  s.side = side;
  s.sharpCorners = sharp ? 1 : 0;
  s.closed = closed ? 1 : 0;
  s.defaultCornerClass = cornerClass;
  s.filletRadius = 0;
  s.cornerThreshold = OffsetArcStep(distance);
  s.smallFactor = tolerance;
  s.useSourceTangents = 0;
  s.dropNonMotion = 1;
  return s;
}

// The sweep of a loop along a vector carries the elements facing the vector and joins them to the
// rest by switch lines; when the loop starts at such a turning point, the switch line of its
// joint is missing and the swept loop stays open by the vector there. A line back to the start is
// that switch line; without it the overlap resolver would read the gap as a broken element.
void CloseSweptLoop(CPath& p) {
  TPt3d a, b;
  CFeature last;
  if (!EndsMeetXY(p, xAccuracy) && p.first_point(&a, nullptr) && p.last_point(&b, nullptr) &&
      p.get(p.count() - 1, last)) {
    last.set_type(kFeatLine);
    last.set_start(b);
    last.set_end(a);
    p.append(last);
  }
}

// Every shape of region as one loop in the region's direction, its joint closed as a swept loop's.
void CloseAndResolveShapes(CPathRgn& region) {
  CPathRgn resolved(region.direction(), region.z());
  for (int32_t i = 0; i < region.shape_count(); ++i) {
    ScratchPath s;
    CopyShapeTo(region, i, s.p);
    CloseSweptLoop(s.p);
    ResolveInPlace(s.p, region.direction(), 0.0001);
    AddPathShape(resolved, s.p, true);
  }
  region.swap(resolved);
}

bool ToolReferenceDirection(int32_t tool, bool toolSideFlag, TPt3d& dir) {
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  if (!t || !HolderTipFlag(t)) return false;
  return GetLTlDirection(tool, false, toolSideFlag, dir);
}

}  // namespace

bool IsNonCuttingTool(int32_t tool) {
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  return !t || QVTools::IsFormToolType(t->GetType());
}

double OffsetArcStep(double d) {
  const double a = xAccuracy;
  const double ad = std::fabs(d);
  if (ad <= a * std::sqrt(2.0)) return 1.0;
  const double q = a / ad;
  return 2.0 * q * std::sqrt((1.0 - q) * (1.0 + q));
}

int32_t CutPathRunsForward(CPath& path, const LatheOpCutInfo& info) {
  TPt3d s, e;
  if (!path.first_point(&s, nullptr) || !path.last_point(&e, nullptr)) return 1;
  switch (info.idod) {
    case 0: return e.x <= s.x ? 1 : 0;
    case 1: return e.x > s.x ? 1 : 0;
    case 3: return e.y >= s.y ? 1 : 0;
    default: return 1;
  }
}

void SweepPathAlongVector(CPath& source, const TPt3d& vector, int32_t direction, CPath& out) {
  if (std::fabs(vector.x) + std::fabs(vector.y) <= 1e-15) {
    source.copy_to(out);
    return;
  }
  // The elements whose outward side faces the vector are carried by it (they are cut by the
  // "other tip" of a tool whose tips lie the vector apart); switch lines join the two.
  const TPt3d tip{-vector.x, -vector.y, -vector.z};
  SplitByTips(tip, 0, direction != 0 ? 1 : 0, true, false, source, out);
}

void CloseCutPath(CPath& cut, int32_t side, CPathRgn& region) {
  ScratchPath p;
  CPathReader reader(&cut);
  reader.reset();
  CopyReaderStamped(reader, p.p);
  if (side != 2 && !EndsMeetXY(p.p, xAccuracy)) {
    ScratchPath back;
    RemovePathLoops(p.p, back.p, false, true, false);
    back.p.reverse();
    RemovePathLoops(back.p, p.p, false, true, false);
  }
  CFeature f;
  for (int32_t i = 0; i < p.p.count(); ++i)
    if (p.p.get(i, f)) region.add(f);
}

void BuildCutRgnFromPath(CPath& cut, LatheOpCutInfo info, CPathRgn& out) {
  if (IsNonCuttingTool(info.tool) && info.side == 2) info.side = CutPathRunsForward(cut, info);
  // A cutting tool whose reference point runs on the path covers the area its edges sweep on
  // either side of it. The open path closed only by the chord between its ends encloses none of
  // that (the chord may even cross the path, giving a loop of the wrong sense), so the path is
  // doubled back like an offset cut and the sweep of that zero-width loop is the region.
  const bool onPath = info.side == 2;
  CPathRgn closed(info.side == 0 ? 1 : 0, 0);
  closed.begin_shape(true, true);
  {
    EndShapeOnExit guard(closed);
    CloseCutPath(cut, onPath ? 1 : info.side, closed);
  }
  if (onPath) {
    // The doubled path has no width, so its sweeps along the edges have no inside to resolve
    // against: it is swept as a loop a hair's width round the path, as a tool beside the cut is.
    OffsetRgnByTool(closed, out, info.tool, info.tool_side_flag != 0, 1, false, true,
                    2 * xAccuracy);
    CloseAndResolveShapes(out);
    return;
  }
  SweepCutRgn(closed, info, out);
}

void SweepCutRgn(CPathRgn& region, const LatheOpCutInfo& info, CPathRgn& out) {
  double distance = 0;
  if (IsNonCuttingTool(info.tool)) {
    if (info.side != 2) {
      SweepRgnWithFormTool(region, out, false, info, 0);
      return;
    }
  } else if (info.side != 2) {
    distance = GetLTlTipRad(info.tool);
  }
  OffsetRgnByTool(region, out, info.tool, info.tool_side_flag != 0, info.side, false, true,
                  distance);
}

void OffsetRgnByTool(CPathRgn& src, CPathRgn& out, int32_t tool, bool toolSideFlag, int32_t side,
                     bool keepSign, bool plain, double distance) {
  if (&src == &out) {
    CPathRgn tmp;
    OffsetRgnByTool(src, tmp, tool, toolSideFlag, side, keepSign, plain, distance);
    out.swap(tmp);
    return;
  }
  out.reset(src.direction(), src.z());

  TPt3d refDir{};
  bool tipDirection = false;
  bool flip = false;
  if (tool != 0 && !IsVBATCollectorActive() && ToolReferenceDirection(tool, toolSideFlag, refDir)) {
    tipDirection = true;
    flip = LTlFlipMatchesWP(tool, toolSideFlag);
  }

  double x = distance;
  bool tipEdges = false;
  TPt3d u1{}, u2{};
  if (!keepSign) x = -x;
  if (tool != 0) {
    TipEdge r1, r2;
    if (GetLTlTipEdgeRecords(tool, false, toolSideFlag, false, r1, r2)) {
      tipEdges = true;
      u1 = r1.dir;
      u2 = r2.dir;
      const double cross = u2.y * u1.x - u2.x * u1.y;
      if (tipDirection && cross > xAccuracy) {
        const double len = std::hypot(u1.x, u1.y);
        TPt3d d = u1 - u2;
        d.ScaleXYToLength(len, 1e-15);
        u1 = d;
        u2 = -d;
      }
    }
  }

  const bool offset = std::fabs(x) > xAccuracy;
  bool h = false;
  int32_t cornerClass = 1;
  if (offset) {
    h = ((side == 0) != (src.direction() == 0)) != (x > 0);
    cornerClass = (h && x < 0) ? 0 : 1;
  }
  const int32_t dirFlag = out.direction() != 0 ? 1 : 0;

  for (int32_t i = 0; i < src.shape_count(); ++i) {
    const bool k = src.shapes()[size_t(i)].closed != 0;
    // A closed shape is an area the tool covers: its sweep grows it the way the tool's edges
    // reach. An open shape with the tool on one side (a finish contour offset by the nose) is the
    // edge of what the tool's reference point must keep out of: the tool reaches the material
    // behind it wherever that edge faces against an edge of the tool, so such parts move back
    // along the edge, away from the material.
    const bool keepOut = !k && side != 2;
    const auto sweep = [&](CPath& from, const TPt3d& v, CPath& to) {
      if (keepOut) SweepPathAlongVector(from, -v, side == 1 ? 1 : 0, to);
      else SweepPathAlongVector(from, v, dirFlag, to);
      if (k) CloseSweptLoop(to);
    };
    ScratchPath s;
    if (offset) {
      CPathShapeReader reader(src, i);
      reader.reset();
      const OffsetSettings settings =
          MakeOffsetSettings(x, side, !plain, k, cornerClass, 0.0002);
      StampPathCopy(reader, s.p, settings, false);
      if (k) ResolveInPlace(s.p, out.direction(), OffsetArcStep(x));
    } else {
      CopyShapeTo(src, i, s.p);
    }

    if (tipDirection) {
      // The reference direction runs from the cutting corner to the other corner of the tip:
      // the tip covers the area that way, and keeps its reference point out of the other way.
      ScratchPath swept;
      sweep(s.p, flip ? -refDir : refDir, swept.p);
      s.p.swap(swept.p);
      if (k && !tipEdges) ResolveInPlace(s.p, out.direction(), 0.0001);
    }
    if (tipEdges) {
      // The first edge runs into the nose and the second away from it, so the insert's body lies
      // between -u1 and u2 from the nose: the area the tool covers along a closed shape is the
      // shape summed with that wedge. An open keep-out edge is moved back along both (the body
      // turned round), so that the reference point stays where no part of the body reaches the
      // material; a blade's edges run up its shank from the nose, so it is kept out along the
      // shank on the side its body stands, as for the area it covers.
      for (const TPt3d& u : {-u1, u2}) {
        ScratchPath swept;
        sweep(s.p, u, swept.p);
        s.p.swap(swept.p);
        if (side != 2 && k) ResolveInPlace(s.p, out.direction(), 0.0001);
      }
    }

    if (k && h && out.shape_count() > 0) {
      CPathRgn one(out.direction(), out.z());
      AddPathShape(one, s.p, true);
      RgnBoolStatus status;
      RgnBoolOptions options;
      options.filter = UnionHitFilter;
      options.tolerance = xAccuracy;
      out.unite_with(status, one, options);
    } else {
      if (!(side == 2 || k)) RemoveLoopsInPlace(s.p, false);
      AddPathShape(out, s.p, k);
    }
  }
}

void OffsetRgn(CPathRgn& src, CPathRgn& out, int32_t side, double distance) {
  OffsetRgnByTool(src, out, 0, false, side, true, true, distance);
}

void SweepRgnWithFormTool(CPathRgn& src, CPathRgn& out, bool sameSide, const LatheOpCutInfo& info,
                          double distance) {
  if (&src == &out) {
    CPathRgn tmp;
    SweepRgnWithFormTool(src, tmp, sameSide, info, distance);
    out.swap(tmp);
    return;
  }
  out.reset(src.direction(), src.z());
  if (info.tool == 0) return;
  int32_t side = info.side;
  if (!sameSide && side != 2) side = 1 - side;
  FormSweepParams params;
  params.same_side = sameSide ? 1 : 0;
  params.side = side;
  params.code = info.idod;
  params.tolerance = info.sweep_tolerance;
  if (src.shape_count() > 0) {
    ScratchPath first;
    CopyShapeTo(src, 0, first.p);
    if (!EndsMeetXYZ(first.p, xAccuracy)) params.distance = distance;
  }
  ScratchPath shape;
  if (!GetLatheToolSweepShape(info.tool, info.workpiece, info.tool_side_flag != 0, false, shape.p))
    return;
  SweepRgnShapes(src, shape.p, params, out);
}

bool OffsetPathWithCleanup(CPath& shape, double distance, int32_t side, bool closed,
                           double tolerance, int32_t direction) {
  ScratchPath off;
  CPathReader reader(&shape);
  reader.reset();
  StampPathCopy(reader, off.p, MakeOffsetSettings(distance, side, false, closed, 0, tolerance),
                false);
  if (off.p.has_no_moves(false)) return false;
  if (closed)
    ResolveInPlace(off.p, direction, OffsetArcStep(distance));
  else
    RemoveLoopsInPlace(off.p, false);
  if (off.p.has_no_moves(false)) return false;
  shape.swap(off.p);
  return true;
}

void SweepRgnShapes(CPathRgn& src, CPath& toolShape, const FormSweepParams& params, CPathRgn& out) {
  if (&src == &out) {
    CPathRgn tmp;
    SweepRgnShapes(src, toolShape, params, tmp);
    out.swap(tmp);
    return;
  }
  out.reset(src.direction(), src.z());
  for (int32_t i = 0; i < src.shape_count(); ++i) {
    if (!src.shapes()[size_t(i)].outer) continue;
    ScratchPath p;
    CopyShapeTo(src, i, p.p);
    if (std::fabs(params.distance) > xAccuracy) {
      int32_t side = params.side;
      if (params.distance <= 0 && side != 2) side = 1 - side;
      const bool closed = EndsMeetXYZ(p.p, xAccuracy);
      // A shape whose offset fails even at the coarse tolerance is swept as it is.
      if (!OffsetPathWithCleanup(p.p, params.distance, side, closed, 0.0002, out.direction()))
        OffsetPathWithCleanup(p.p, params.distance, side, closed, 1.0, out.direction());
    }
    if (params.split_quadrants) SplitPathAtQuadrants(p.p);
    const double tol = params.tolerance > 0 ? params.tolerance : GetPartMachiningTol();
    CPathRgn swept(out.direction(), out.z());
    // The sweep flattens, orients and (for a profile) mirrors the tool in place: each shape gets
    // its own copy of the outline.
    ScratchPath tool;
    toolShape.copy_to(tool.p);
    FormToolSweep sweep(p.p, tool.p, params.same_side != 0, uint32_t(params.side), params.code, tol,
                        params.flag != 0);
    sweep.Build(swept);
    if (EndsMeetXY(p.p, xAccuracy)) swept.orient_shapes(0);
    if (out.shape_count() == 0) {
      out.swap(swept);
    } else if (swept.shape_count() > 0) {
      RgnBoolStatus status;
      RgnBoolOptions options;
      options.filter = UnionHitFilter;
      options.tolerance = xAccuracy;
      out.unite_with(status, swept, options);
    }
  }
}

void SweepRgnByTipDirection(CPathRgn& src, CPathRgn& out, int32_t tool, bool toolSideFlag,
                            bool flip1, bool flip2) {
  TPt3d dir;
  if (!GetLTlDirection(tool, false, toolSideFlag, dir)) {
    out = src;
    return;
  }
  if (&src == &out) {
    CPathRgn tmp;
    SweepRgnByTipDirection(src, tmp, tool, toolSideFlag, flip1, flip2);
    out.swap(tmp);
    return;
  }
  const bool e = LTlFlipMatchesWP(tool, toolSideFlag);
  // The three flips each turn the sweep round.
  const bool forward = (e == flip1) == flip2;
  out.reset(src.direction(), src.z());
  for (int32_t i = 0; i < src.shape_count(); ++i) {
    const bool k = src.shapes()[size_t(i)].closed != 0;
    ScratchPath s, swept;
    CopyShapeTo(src, i, s.p);
    SweepPathAlongVector(s.p, forward ? dir : -dir, out.direction(), swept.p);
    if (k)
      ResolveInPlace(swept.p, out.direction(), 0.0001);
    else
      RemoveLoopsInPlace(swept.p, false);
    AddPathShape(out, swept.p, k);
  }
}

bool GetLatheToolSweepShape(int32_t tool, int32_t cs, bool rotate, bool split, CPath& out) {
  if (!GetPositionedLatheToolPath(out, tool, cs, rotate, 2)) return false;
  out.set_coord(2, 0.0);
  if (IsNonCuttingTool(tool)) {
    ScratchPath rewritten;
    {
      PathBuffer buffer(&rewritten.p, PathBufParams(0, 1, 1, xAccuracy, 2.6e-7 * 180.0 / kPi));
      CFeature f;
      for (int32_t i = 0; i < out.count(); ++i)
        if (out.get(i, f)) buffer.add(f);
    }
    out.clear();
    rewritten.p.copy_to(out);
  }
  if (split) SplitPathAtQuadrants(out);
  return true;
}

void BuildToolRgnAt(CPath& toolShape, CPathRgn& out, const TPt3d& position, const TPt3d& travel) {
  const int32_t direction = out.direction();
  out.reset(direction, out.z());
  ScratchPath placed, swept;
  trMatrix m;
  TranslationMatrix(m, position);
  PathXform x;
  InitPathXform(x, m, false, false);
  CPathReader reader(&toolShape);
  reader.reset();
  CopyReaderTransformedClean(reader, x, placed.p);
  SweepPathAlongVector(placed.p, travel, direction != 0 ? 1 : 0, swept.p);
  ScratchPath clean;
  RemovePathLoops(swept.p, clean.p, false, true, false);
  AddPathShape(out, clean.p, true);
}

namespace {
// The tool placed at x0 and swept along the axis to x1. (The sweep carries the outline forward
// along its vector, so the outline starts where the move does.)
void BuildAxialToolRgn(int32_t tool, int32_t direction, double x0, double x1, CPathRgn& out) {
  out.reset(direction, 0);
  ScratchPath shape;
  if (!GetToolShapePath(shape.p, tool, direction, false)) return;
  BuildToolRgnAt(shape.p, out, TPt3d{x0, 0, 0}, TPt3d{x1 - x0, 0, 0});
}
}  // namespace

void BuildLatheToolRgnAt(int32_t tool, int32_t direction, const trOpInfo& info, CPathRgn& out) {
  BuildAxialToolRgn(tool, direction, info.get(OpInfoCommon::kClearance0),
                    info.get(OpInfoCommon::kZValue), out);
}

void BuildToolRgnAtDepth(int32_t tool, int32_t direction, const trOpInfo& info, double x,
                         CPathRgn& out) {
  BuildAxialToolRgn(tool, direction, info.get(OpInfoCommon::kClearance0), x, out);
}
