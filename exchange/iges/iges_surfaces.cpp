#include "exchange/iges/iges_surfaces.h"

#include <cmath>

#include "exchange/iges/iges_curves.h"
#include "exchange/iges/iges_entity.h"
#include "exchange/iges/iges_reader.h"
#include "exchange/iges/iges_splines.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/neutral.h"
#include "solids/exchange/import_filter.h"
#include "solids/table/modeller_startup.h"

namespace {

constexpr double kTiny = 1e-15;

bool Coincide(const Ctrl& a, const Ctrl& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol &&
         std::fabs(a.z - b.z) <= tol;
}

void ClearModellerError() {
  const int was = BiErrorSilent(1);
  BiErrorSet(0);
  BiErrorSilent(was);
}

// A sheet that did not come: the modeller's words when it said something, else the reader's.
void FailFromModeller() {
  if (const int e = BiError()) {
    char text[256] = {};
    SolidErrorString(e, text);
    IgesEntityFailedText(text);
  } else {
    IgesEntityFailed(9);
  }
}

IgesEntityResult Built(CBiId id) {
  IgesEntityResult r;
  if (id) {
    r.bodyId = uint64_t(id);
  } else {
    FailFromModeller();
  }
  return r;
}

// One direction's knots as the B-spline curve reader keeps them: the outermost value of each end
// dropped, values within 1e-7 of the last one kept raising its multiplicity. False when they fall.
bool ReadKnots(int32_t count, std::vector<Knot>& out, uint32_t& distinct) {
  const size_t first = out.size();
  IgesReadReal();
  for (int32_t i = 0; i < count - 2; ++i) {
    const double v = IgesReadReal();
    if (out.size() > first && std::fabs(v - out.back().value) <= 1e-7) {
      out.back().mult += 1;
    } else if (out.size() > first && v < out.back().value) {
      return false;
    } else {
      out.push_back(Knot{v, 1});
    }
  }
  IgesReadReal();
  distinct = uint32_t(out.size() - first);
  return true;
}

// Every row's first and last points (u), or the first and last rows (v), coincide.
bool ClosedU(const SplineSurfDef& d, double tol) {
  for (uint32_t j = 0; j < d.ctrlV; ++j)
    if (!Coincide(d.ctrl[j * d.ctrlU], d.ctrl[j * d.ctrlU + d.ctrlU - 1], tol)) return false;
  return true;
}
bool ClosedV(const SplineSurfDef& d, double tol) {
  const size_t last = size_t(d.ctrlV - 1) * d.ctrlU;
  for (uint32_t i = 0; i < d.ctrlU; ++i)
    if (!Coincide(d.ctrl[i], d.ctrl[last + i], tol)) return false;
  return true;
}

IgesEntityResult ReadBSplineSurface(const IgesEntityCall&) {
  SplineSurfDef def;
  const int got = IgesReadBSplineSurfaceDef(def);
  if (got == 0) return {};
  ClearModellerError();
  if (got < 0) {
    const int was = BiErrorSilent(1);
    BiErrorSet(kBiErrCollapsedSurface);
    BiErrorSilent(was);
    FailFromModeller();
    return {};
  }
  return Built(MakeSplineSheet(def, 0, nullptr, 0));
}

bool ToLoopCurve(const Geom::Spline& s, SBiSplineCurve& c);

// The placed pieces of a model-space boundary: one curve, or a composite of them with its own
// matrix. False when a piece is of another kind.
bool ReadModelCurves(int32_t pointer, std::vector<Geom::Spline>& out) {
  if (!IgesDirPointerValid(pointer)) return false;
  IgesLoadLine(IgesDirectoryLine(pointer));
  IgesDirRecord d;
  IgesReadDirEntry(d);
  if (!IgesParamPointerValid(d.paramPointer)) return false;
  if (d.type != 102) {
    Geom::Spline s;
    IgesReadSurfaceCurve(pointer, s);
    if (s.k_count() < 2) return false;
    out.push_back(std::move(s));
    return true;
  }
  IgesLoadLine(IgesParameterLine(d.paramPointer));
  IgesReadInt();
  const int32_t n = IgesReadInt();
  if (n < 1 || !IgesCountFits(n, 1)) return false;
  std::vector<int32_t> members(static_cast<size_t>(n));
  for (int32_t& m : members) m = IgesReadInt();
  const IgesTransforms saved = IgesSaveTransforms();
  bool ok = IgesApplyMatrix(d.matrixPointer, false);
  for (size_t i = 0; ok && i < members.size(); ++i) {
    Geom::Spline s;
    IgesReadSurfaceCurve(members[i], s);
    if (s.k_count() >= 2) out.push_back(std::move(s));  // a piece without extent adds nothing
    else ok = IgesDirPointerValid(members[i]);
  }
  IgesRestoreTransforms(saved);
  return ok;
}

IgesEntityResult ReadPlane(const IgesEntityCall&) {
  IgesReadInt();
  const double a = IgesReadReal(), b = IgesReadReal(), c = IgesReadReal();
  const double dist = IgesReadReal();
  const int32_t boundary = IgesReadInt();
  if (boundary == 0) {
    IgesEntityFailed(7);  // an unbounded plane has no sheet
    return {};
  }
  const double len2 = a * a + b * b + c * c;
  if (!(std::sqrt(len2) >= kTiny) || !std::isfinite(len2) || !std::isfinite(dist)) {
    IgesEntityFailedText("");
    return {};
  }
  // The plane's foot point and normal, placed as the entity is.
  TPt3d o{a * dist / len2, b * dist / len2, c * dist / len2};
  TPt3d tip{o.x + a, o.y + b, o.z + c};
  ImportTransformPos(o);
  ImportTransformPos(tip);
  std::vector<Geom::Spline> pieces;
  if (!ReadModelCurves(boundary, pieces) || pieces.empty()) {
    IgesEntityFailed(9);
    return {};
  }
  // The boundary must close: each piece starts where the one before ends.
  for (size_t i = 0; i < pieces.size(); ++i) {
    const TPt3d e = pieces[i].ep(), st = pieces[(i + 1) % pieces.size()].sp();
    if (std::fabs(e.x - st.x) > xAccuracy || std::fabs(e.y - st.y) > xAccuracy ||
        std::fabs(e.z - st.z) > xAccuracy) {
      IgesEntityFailed(9);
      return {};
    }
  }
  CBiVector n(tip.x - o.x, tip.y - o.y, tip.z - o.z);
  const double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(nl > 0) || !std::isfinite(nl)) {
    IgesEntityFailedText("");
    return {};
  }
  n = CBiVector(n.x / nl, n.y / nl, n.z / nl);
  // x along the axis the normal leans on least; y = normal x x, as the neutral plane has it.
  CBiVector ref = std::fabs(n.x) <= std::fabs(n.y) && std::fabs(n.x) <= std::fabs(n.z) ? CBiVector(1, 0, 0)
                  : std::fabs(n.y) <= std::fabs(n.z)                                      ? CBiVector(0, 1, 0)
                                                                                          : CBiVector(0, 0, 1);
  const double along = ref.x * n.x + ref.y * n.y + ref.z * n.z;
  CBiVector x(ref.x - along * n.x, ref.y - along * n.y, ref.z - along * n.z);
  const double xl = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
  x = CBiVector(x.x / xl, x.y / xl, x.z / xl);
  const CBiVector y(n.y * x.z - n.z * x.y, n.z * x.x - n.x * x.z, n.x * x.y - n.y * x.x);
  // The boundary lies in the plane, so its controls map to (u, v) exactly: an affine map keeps
  // a spline's shape and weights. Parameters are lengths, so they go to the modeller's unit.
  const double f = ModellerToFactor();
  SBiSplineLoop2 loop;
  for (Geom::Spline& s : pieces) {
    for (int32_t i = 0; i < s.c_count(); ++i) {
      Ctrl& q = s.ctrl(i);
      const double dx = q.x - o.x, dy = q.y - o.y, dz = q.z - o.z;
      q = Ctrl{f * (dx * x.x + dy * x.y + dz * x.z), f * (dx * y.x + dy * y.y + dz * y.z), 0, q.w};
    }
    if (!ToLoopCurve(s, loop.curves.emplace_back())) {
      IgesEntityFailed(9);
      return {};
    }
  }
  CUiPlane plane;
  plane.origin = CBiPoint(o.x * f, o.y * f, o.z * f);
  plane.direction = n;
  plane.x_dir = x;
  ClearModellerError();
  return Built(BiSheetSurf(&plane, 1, &loop, 0, 0));
}

IgesEntityResult ReadRuledSurface(const IgesEntityCall& call) {
  IgesReadInt();
  const int32_t p1 = IgesReadInt(), p2 = IgesReadInt();
  const int32_t dirflg = IgesReadInt();
  IgesReadInt();  // DEVFLG: developability is not used
  Geom::Spline first, second;
  IgesReadSurfaceCurve(p1, first);
  IgesReadSurfaceCurve(p2, second);
  if (first.k_count() < 2 || second.k_count() < 2) return {};
  if (dirflg == 1) second.reverse();
  if (call.dir.form == 0) {
    // Equal arc length: both curves by the lengths of their spans.
    if (!first.arc_params() || !second.arc_params()) return {};
  } else if (!first.remap_knots(0, 1) || !second.remap_knots(0, 1)) {
    return {};
  }
  ClearModellerError();
  return Built(MakeRuledSheet(first, second, 0, nullptr, 0));
}

// A line's two points through its own matrix and the import transform; false when the entry is
// not a line.
bool ReadAxis(int32_t pointer, TPt3d& a, TPt3d& b) {
  if (!IgesDirPointerValid(pointer)) return false;
  IgesLoadLine(IgesDirectoryLine(pointer));
  IgesDirRecord d;
  IgesReadDirEntry(d);
  if (d.type != 110 || !IgesParamPointerValid(d.paramPointer)) return false;
  const IgesTransforms saved = IgesSaveTransforms();
  const bool placed = IgesApplyMatrix(d.matrixPointer, false);
  if (placed) {
    IgesLoadLine(IgesParameterLine(d.paramPointer));
    IgesReadLine(a, b);
    ImportTransformPos(a);
    ImportTransformPos(b);
  }
  IgesRestoreTransforms(saved);
  return placed;
}

IgesEntityResult ReadRevolvedSurface(const IgesEntityCall&) {
  IgesReadInt();
  const int32_t axis = IgesReadInt(), generatrix = IgesReadInt();
  const double sa = IgesReadReal(), ta = IgesReadReal();
  TPt3d a, b;
  if (!ReadAxis(axis, a, b)) return {};
  Geom::Spline g;
  IgesReadSurfaceCurve(generatrix, g);
  if (g.k_count() < 2) return {};
  ClearModellerError();
  return Built(MakeRevolvedSheet(a, b, sa, ta, g, 0, nullptr, 0));
}

IgesEntityResult ReadTabulatedCylinder(const IgesEntityCall&) {
  IgesReadInt();
  const int32_t directrix = IgesReadInt();
  TPt3d l{IgesReadReal(), IgesReadReal(), IgesReadReal()};
  ImportTransformPos(l);
  Geom::Spline d;
  IgesReadSurfaceCurve(directrix, d);
  if (d.k_count() < 2) return {};
  const TPt3d s = d.sp();
  ClearModellerError();
  return Built(MakeExtrudedSheet(TPt3d{l.x - s.x, l.y - s.y, l.z - s.z}, d, 0, nullptr, 0));
}

// The curves of a parameter-space boundary (a line, a conic, a spline, or a composite of
// them) as they stand in the file: parameter space has no placement. False when a piece is of
// another kind.
bool ReadParamCurves(int32_t pointer, int depth, std::vector<Geom::Spline>& out) {
  if (!IgesDirPointerValid(pointer)) return false;
  IgesLoadLine(IgesDirectoryLine(pointer));
  IgesDirRecord d;
  IgesReadDirEntry(d);
  if (!IgesParamPointerValid(d.paramPointer)) return false;
  IgesLoadLine(IgesParameterLine(d.paramPointer));
  if (d.type == 102) {
    if (depth > 0) return false;  // one level is what writers use
    IgesReadInt();
    const int32_t n = IgesReadInt();
    if (n < 1 || !IgesCountFits(n, 1)) return false;
    std::vector<int32_t> members(static_cast<size_t>(n));
    for (int32_t& m : members) m = IgesReadInt();
    for (int32_t m : members)
      if (!ReadParamCurves(m, depth + 1, out)) return false;
    return true;
  }
  Geom::Spline s;
  if (d.type == 110) {
    TPt3d a, b;
    IgesReadLine(a, b);
    LineSpline(a, b, s);
  } else if (d.type == 104 || d.type == 112 || d.type == 126) {
    IgesReadSplineCurve(d.type, false, s);
  } else {
    return false;
  }
  if (s.k_count() >= 2) out.push_back(std::move(s));  // a piece without extent adds nothing
  return true;
}

// A spline as the modeller's loop curve: every knot written out, the outermost ones included.
bool ToLoopCurve(const Geom::Spline& s, SBiSplineCurve& c) {
  c.degree = s.degree();
  c.rational = s.rational() ? 1 : 0;
  if (!c.alloc_controls(s.c_count())) return false;
  for (int32_t i = 0; i < s.c_count(); ++i) {
    const Ctrl& p = s.ctrl(i);
    double* q = c.controls + 4 * i;
    q[0] = p.x, q[1] = p.y, q[2] = 0, q[3] = s.rational() ? p.w : 1.0;
  }
  std::vector<double> k;
  for (int32_t i = 0; i < s.k_count(); ++i) {
    const Knot& n = s.knot(i);
    const long m = std::lround(n.mult) + (i == 0 || i + 1 == s.k_count() ? 1 : 0);
    for (long r = 0; r < m; ++r) k.push_back(n.value);
  }
  if (!c.alloc_knots(int32_t(k.size()))) return false;
  for (size_t i = 0; i < k.size(); ++i) c.knots[i] = k[i];
  return c.n_knots == c.n_controls + c.degree + 1;
}

IgesEntityResult SheetOnBase(int32_t surface, std::vector<SBiSplineLoop2>& loops, bool ownOuter,
                             bool modelOnly);

IgesEntityResult ReadTrimmedSurface(const IgesEntityCall&) {
  if (IgesReadInt() != 144) return {};
  const int32_t surface = IgesReadInt();
  IgesReadInt();  // N1: whether the outer boundary is the surface's own
  const int32_t n2 = IgesReadInt();
  if (n2 < 0 || !IgesCountFits(int64_t(n2) + 1, 1)) {
    IgesEntityFailed(9);
    return {};
  }
  std::vector<int32_t> boundaries(size_t(n2) + 1);
  for (int32_t& b : boundaries) b = IgesReadInt();
  // Parameter loops of the 142 boundaries, outer first.
  std::vector<SBiSplineLoop2> loops;
  bool modelOnly = false;
  for (int32_t pointer : boundaries) {
    if (pointer == 0 || !IgesDirPointerValid(pointer)) continue;
    IgesLoadLine(IgesDirectoryLine(pointer));
    IgesDirRecord d;
    IgesReadDirEntry(d);
    if (d.type != 142 || !IgesParamPointerValid(d.paramPointer)) continue;
    IgesLoadLine(IgesParameterLine(d.paramPointer));
    IgesReadInt();
    IgesReadInt();  // CRTN
    IgesReadInt();  // SPTR
    const int32_t bptr = IgesReadInt();
    if (bptr == 0) {
      modelOnly = true;  // model-space boundaries are projected onto the surface
      continue;
    }
    std::vector<Geom::Spline> pieces;
    if (!ReadParamCurves(bptr, 0, pieces)) {
      IgesEntityFailed(9);
      return {};
    }
    if (pieces.empty()) continue;
    SBiSplineLoop2& loop = loops.emplace_back();
    for (const Geom::Spline& p : pieces)
      if (!ToLoopCurve(p, loop.curves.emplace_back())) {
        IgesEntityFailed(9);
        return {};
      }
  }
  return SheetOnBase(surface, loops, boundaries[0] == 0, modelOnly);
}

// The sheet of a bounded or trimmed surface on its base with the boundaries' parameter loops
// (outer first, or only holes when ownOuter); modelOnly: there were boundaries, none of them in
// parameter space.
IgesEntityResult SheetOnBase(int32_t surface, std::vector<SBiSplineLoop2>& loops, bool ownOuter,
                             bool modelOnly) {
  if (!IgesDirPointerValid(surface)) {
    IgesEntityFailed(10);
    return {};
  }
  IgesLoadLine(IgesDirectoryLine(surface));
  IgesDirRecord d;
  IgesReadDirEntry(d);
  if (d.type != 128 || !IgesParamPointerValid(d.paramPointer)) {
    IgesEntityFailed(10);  // the other base surfaces come with their own readers
    return {};
  }
  GetIgesReader().baseSurface = d.type;
  const IgesTransforms saved = IgesSaveTransforms();
  CBiId id;
  if (IgesApplyMatrix(d.matrixPointer, false)) {
    IgesLoadLine(IgesParameterLine(d.paramPointer));
    SplineSurfDef def;
    const int got = IgesReadBSplineSurfaceDef(def);
    ClearModellerError();
    if (got < 0) {
      const int was = BiErrorSilent(1);
      BiErrorSet(kBiErrCollapsedSurface);
      BiErrorSilent(was);
    } else if (got > 0) {
      if (modelOnly && loops.empty()) {
        const int was = BiErrorSilent(1);
        BiErrorSet(kBiErrNotAvailable);
        BiErrorSilent(was);
      } else {
        if (ownOuter && !loops.empty()) {
          // Holes in the surface's own boundary: that boundary is the outer loop.
          const double u0 = def.knots[0].value, u1 = def.knots[def.knotCountU - 1].value;
          const double v0 = def.knots[def.knotCountU].value, v1 = def.knots.back().value;
          const TPt3d corner[5] = {{u0, v0, 0}, {u1, v0, 0}, {u1, v1, 0}, {u0, v1, 0}, {u0, v0, 0}};
          SBiSplineLoop2 own;
          for (int k = 0; k < 4; ++k) {
            Geom::Spline side;
            LineSpline(corner[k], corner[k + 1], side);
            ToLoopCurve(side, own.curves.emplace_back());
          }
          loops.insert(loops.begin(), std::move(own));
        }
        id = MakeSplineSheet(def, int(loops.size()), loops.empty() ? nullptr : loops.data(), 0);
      }
    }
    if (got != 0 && !id) FailFromModeller();
  } else {
    IgesEntityFailed(8);
  }
  IgesRestoreTransforms(saved);
  // A trim the modeller finds empty is no error of the file.
  if (!id && BiError() == kBiErrTrimmedSurfaceDropped) {
    IgesReader& r = GetIgesReader();
    r.entityError = false;
    r.errorText[0] = 0;
    ClearModellerError();
  }
  IgesEntityResult r;
  r.bodyId = uint64_t(id);
  return r;
}

IgesEntityResult ReadBoundedSurface(const IgesEntityCall&) {
  IgesReadInt();
  const int32_t type = IgesReadInt();
  const int32_t surface = IgesReadInt();
  const int32_t n = IgesReadInt();
  if (n < 0 || !IgesCountFits(n, 1)) {
    IgesEntityFailed(9);
    return {};
  }
  std::vector<int32_t> boundaries(static_cast<size_t>(n));
  for (int32_t& b : boundaries) b = IgesReadInt();
  std::vector<SBiSplineLoop2> loops;
  int paramSpace = -1;  // decided by the first 141
  bool modelOnly = false;
  for (int32_t pointer : boundaries) {
    if (pointer == 0 || !IgesDirPointerValid(pointer)) continue;
    IgesLoadLine(IgesDirectoryLine(pointer));
    IgesDirRecord d;
    IgesReadDirEntry(d);
    if (d.type != 141 || !IgesParamPointerValid(d.paramPointer)) continue;
    IgesLoadLine(IgesParameterLine(d.paramPointer));
    IgesReadInt();
    const int32_t own = IgesReadInt();
    IgesReadInt();  // PREF
    IgesReadInt();  // SPTR
    const int32_t curves = IgesReadInt();
    if (paramSpace < 0) paramSpace = type == 1 && own == 1 ? 1 : 0;
    if (paramSpace == 0) {
      modelOnly = true;  // model-space boundaries are projected onto the surface
      continue;
    }
    if (curves < 0 || !IgesCountFits(curves, 3)) {
      IgesEntityFailed(9);
      return {};
    }
    // The parameter curves of every record, read after the record list.
    std::vector<int32_t> params;
    for (int32_t c = 0; c < curves; ++c) {
      IgesReadInt();  // the model curve
      IgesReadInt();  // its sense
      const int32_t k = IgesReadInt();
      if (k < 0 || !IgesCountFits(k, 1)) {
        IgesEntityFailed(9);
        return {};
      }
      for (int32_t i = 0; i < k; ++i) params.push_back(IgesReadInt());
    }
    std::vector<Geom::Spline> pieces;
    for (int32_t pc : params)
      if (pc != 0 && !ReadParamCurves(pc, 0, pieces)) {
        IgesEntityFailed(9);
        return {};
      }
    if (pieces.empty()) continue;
    SBiSplineLoop2& loop = loops.emplace_back();
    for (const Geom::Spline& p : pieces)
      if (!ToLoopCurve(p, loop.curves.emplace_back())) {
        IgesEntityFailed(9);
        return {};
      }
  }
  return SheetOnBase(surface, loops, false, modelOnly && loops.empty());
}

}  // namespace

int IgesReadBSplineSurfaceDef(SplineSurfDef& def) {
  def = SplineSurfDef{};
  if (IgesReadInt() != 128) return 0;
  const int32_t k1 = IgesReadInt(), k2 = IgesReadInt();
  const int32_t m1 = IgesReadInt(), m2 = IgesReadInt();
  if (m1 < 1 || m2 < 1 || k1 < m1 || k2 < m2 || m1 > 32767 || m2 > 32767) return 0;
  IgesReadInt();  // PROP1: closed in u, found from the points
  IgesReadInt();  // PROP2
  const bool polynomial = IgesReadInt() == 1;
  const bool periodicU = IgesReadInt() == 1;
  const bool periodicV = IgesReadInt() == 1;
  // Nothing is allocated from counts the Parameter data cannot hold.
  const int64_t nu = int64_t(k1) + 1, nv = int64_t(k2) + 1;
  if (!IgesCountFits(nu, 1) || !IgesCountFits(nv, 1)) return 0;
  const int64_t points = nu * nv;
  if (!IgesCountFits(int64_t(k1) + m1 + 2 + int64_t(k2) + m2 + 2, 1) || !IgesCountFits(points, 4))
    return 0;
  def.degreeU = int16_t(m1);
  def.degreeV = int16_t(m2);
  def.ctrlU = uint32_t(nu);
  def.ctrlV = uint32_t(nv);
  def.knots.reserve(size_t(k1) + m1 + k2 + m2);
  if (!ReadKnots(k1 + m1 + 2, def.knots, def.knotCountU)) return 0;
  if (!ReadKnots(k2 + m2 + 2, def.knots, def.knotCountV)) return 0;
  def.ctrl.resize(size_t(points));
  bool rational = false;
  for (Ctrl& c : def.ctrl) {
    const double w = IgesReadReal();
    c.w = polynomial ? 1.0 : w;
    if (!polynomial && std::fabs(w - def.ctrl[0].w) > 5e-5) rational = true;
  }
  if (rational) {
    for (const Ctrl& c : def.ctrl)
      if (!(c.w > 0)) return 0;  // a weight that is not positive has no surface
    def.flags |= kSurfRational;
  } else {
    for (Ctrl& c : def.ctrl) c.w = 1;
  }
  for (Ctrl& c : def.ctrl) {
    TPt3d p{IgesReadReal(), IgesReadReal(), IgesReadReal()};
    ImportTransformPos(p);
    c.x = p.x;
    c.y = p.y;
    c.z = p.z;
  }
  // A direction without two distinct knots has no extent.
  if (def.knotCountU < 2 || def.knotCountV < 2) return -1;
  if (!def.Consistent()) return 0;
  def.CapKnotMultiplicity();
  if ((periodicU || periodicV) && !def.ClampEnds()) return 0;
  def.RemoveNullPatches();
  if (def.knotCountU < 2 || def.knotCountV < 2) return -1;
  if (ClosedU(def, xAccuracy))
    def.flags |= kSurfClosedU | (periodicU ? uint32_t(kSurfPeriodicU) : 0u);
  if (ClosedV(def, xAccuracy))
    def.flags |= kSurfClosedV | (periodicV ? uint32_t(kSurfPeriodicV) : 0u);
  def.DetectPeriodic();
  return 1;
}

void IgesReadSurfaceCurve(int32_t pointer, Geom::Spline& s) {
  s.reset();
  s.set_degree(0);
  if (!IgesDirPointerValid(pointer)) return;
  IgesLoadLine(IgesDirectoryLine(pointer));
  IgesDirRecord d;
  IgesReadDirEntry(d);
  if (!IgesParamPointerValid(d.paramPointer)) return;
  const IgesTransforms saved = IgesSaveTransforms();
  if (IgesApplyMatrix(d.matrixPointer, false)) {
    IgesLoadLine(IgesParameterLine(d.paramPointer));
    if (d.type == 110) {
      TPt3d a, b;
      IgesReadLine(a, b);
      LineSpline(a, b, s);
    } else {
      IgesReadSplineCurve(d.type, true, s);
    }
    for (int32_t i = 0; i < s.c_count(); ++i) {
      Ctrl& c = s.ctrl(i);
      TPt3d p{c.x, c.y, c.z};
      ImportTransformPos(p);
      c.x = p.x;
      c.y = p.y;
      c.z = p.z;
    }
    if (s.c_count() > 0) s.calc_bbox();
  }
  IgesRestoreTransforms(saved);
}

void RegisterIgesSurfaceReaders() {
  RegisterIgesEntityReader(108, ReadPlane);
  RegisterIgesEntityReader(118, ReadRuledSurface);
  RegisterIgesEntityReader(120, ReadRevolvedSurface);
  RegisterIgesEntityReader(122, ReadTabulatedCylinder);
  RegisterIgesEntityReader(128, ReadBSplineSurface);
  RegisterIgesEntityReader(143, ReadBoundedSurface);
  RegisterIgesEntityReader(144, ReadTrimmedSurface);
}
