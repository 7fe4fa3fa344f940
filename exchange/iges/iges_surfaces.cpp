#include "exchange/iges/iges_surfaces.h"

#include <algorithm>
#include <cmath>

#include "exchange/iges/iges_curves.h"
#include "exchange/iges/iges_entity.h"
#include "exchange/iges/iges_reader.h"
#include "exchange/iges/iges_splines.h"
#include "exchange/iges/iges_surfaces_internal.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_assembly.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/curves/neutral_bcurve.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/neutral.h"
#include "solids/exchange/import_filter.h"
#include "solids/table/modeller_startup.h"

namespace {

constexpr double kTiny = 1e-15;
constexpr double kPi = 3.14159265358979323846;

// The composites being read as the curves of a surface or a boundary, outermost first. A member
// that leads back to one of them, or nesting beyond the bound, would be read without end: the
// entity being read fails instead.
std::vector<int32_t>& CompositePath() {
  static std::vector<int32_t> path;
  return path;
}
struct CompositeStep {
  bool ok;
  explicit CompositeStep(int32_t pointer) {
    std::vector<int32_t>& path = CompositePath();
    ok = int(path.size()) < kIgesMaxNesting &&
         std::find(path.begin(), path.end(), pointer) == path.end();
    if (ok) {
      path.push_back(pointer);
    } else {
      IgesEntityFailed(8);
    }
  }
  ~CompositeStep() {
    if (ok) CompositePath().pop_back();
  }
  CompositeStep(const CompositeStep&) = delete;
  CompositeStep& operator=(const CompositeStep&) = delete;
};

// A boundary that could not be read fails its entity, unless a reason was given already (a
// composite that leads round says so where it is found).
void FailUnlessSaid(int16_t textIndex) {
  if (!GetIgesReader().entityError) IgesEntityFailed(textIndex);
}

// The curve of a surface at its own parameter where that differs from its spline's (arcs and
// ellipses), else as IgesReadSurfaceCurve reads it.
void SurfaceCurveAtOwnParameter(int32_t pointer, Geom::Spline& s);

// IgesReadSurfaceCurve, false when the curve's composites lead round or nest too deep.
bool SurfaceCurve(int32_t pointer, Geom::Spline& s);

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

// Every row's first and last points (u), or the first and last rows (v), coincide, and the
// surface goes somewhere in between: a sliver narrower than tol across that direction has its
// two ends together without being closed, and taken as closed it would be made periodic and
// lose its width altogether.
bool ClosedU(const SplineSurfDef& d, double tol) {
  bool away = false;
  for (uint32_t j = 0; j < d.ctrlV; ++j) {
    const Ctrl* row = &d.ctrl[size_t(j) * d.ctrlU];
    if (!Coincide(row[0], row[d.ctrlU - 1], tol)) return false;
    for (uint32_t i = 1; i + 1 < d.ctrlU && !away; ++i) away = !Coincide(row[i], row[0], tol);
  }
  return away;
}
bool ClosedV(const SplineSurfDef& d, double tol) {
  const size_t last = size_t(d.ctrlV - 1) * d.ctrlU;
  bool away = false;
  for (uint32_t i = 0; i < d.ctrlU; ++i) {
    if (!Coincide(d.ctrl[i], d.ctrl[last + i], tol)) return false;
    for (uint32_t j = 1; j + 1 < d.ctrlV && !away; ++j)
      away = !Coincide(d.ctrl[size_t(j) * d.ctrlU + i], d.ctrl[i], tol);
  }
  return away;
}

// A sheet from the surface definition `read` fills; a collapsed one fails as the modeller would.
IgesEntityResult ReadSplineSurfaceBy(int (*read)(SplineSurfDef&)) {
  SplineSurfDef def;
  const int got = read(def);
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

IgesEntityResult IgesReadBSplineSurface(const IgesEntityCall&) { return ReadSplineSurfaceBy(IgesReadBSplineSurfaceDef); }
IgesEntityResult IgesReadParamSurface(const IgesEntityCall&) { return ReadSplineSurfaceBy(IgesReadParamSurfaceDef); }

bool ToLoopCurve(const Geom::Spline& s, SBiSplineCurve& c);

// The pieces of a boundary joined into one closed chain, as its writer meant them to run: a
// piece that starts away from the chain's end but ends on it is turned round (the first piece
// too, when the second meets its start), a gap up to 0.01 closes by moving the end before it
// onto the next start, a wider one by a connecting line. The chain's end goes back to its start
// across a gap up to 0.01; with `close` (a bounded plane's boundary, which must enclose an area)
// a wider gap gets a closing line, else the boundary stays open and is refused where it is used.
// Ends meet within 1e-10; whether a piece runs the other way is judged at the part's unit
// tolerance (1e-5 inch, 0.001 mm).
void ChainPieces(std::vector<Geom::Spline>& pieces, bool close) {
  // A piece without extent (a line from a point to itself) adds nothing: as an edge of no
  // length it would make the modeller refuse the whole boundary.
  pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                              [](const Geom::Spline& piece) {
                                for (int32_t i = 1; i < piece.c_count(); ++i) {
                                  const Ctrl &p = piece.ctrl(i), &q = piece.ctrl(0);
                                  if (std::fabs(p.x - q.x) > 2.220446049250313e-16 ||
                                      std::fabs(p.y - q.y) > 2.220446049250313e-16 ||
                                      std::fabs(p.z - q.z) > 2.220446049250313e-16)
                                    return false;
                                }
                                return true;
                              }),
               pieces.end());
  if (pieces.empty() || (pieces.size() < 2 && !close)) return;
  const double unit = PartUnitsInches() ? 1e-5 : 0.001;
  auto differ = [](const TPt3d& a, const TPt3d& b, double tol) {
    return std::fabs(a.x - b.x) > tol || std::fabs(a.y - b.y) > tol || std::fabs(a.z - b.z) > tol;
  };
  auto moveEnd = [](Geom::Spline& piece, const TPt3d& to) {
    Ctrl& c = piece.ctrl(piece.c_count() - 1);
    c.x = to.x, c.y = to.y, c.z = to.z;
    piece.calc_bbox();
  };
  auto bridge = [](const TPt3d& from, const TPt3d& to) {
    Geom::Spline line;
    LineSpline(from, to, line);
    return line;
  };
  std::vector<Geom::Spline> chain;
  Geom::Spline pending = std::move(pieces[0]);
  for (size_t i = 1; i < pieces.size(); ++i) {
    Geom::Spline next = std::move(pieces[i]);
    const TPt3d end = pending.ep();
    if (differ(next.sp(), end, 1e-10)) {
      if (!differ(next.ep(), end, unit)) {
        next.reverse();
      } else if (chain.empty() && !differ(pending.sp(), next.sp(), unit)) {
        pending.reverse();
      } else if (chain.empty() && !differ(pending.sp(), next.ep(), unit)) {
        pending.reverse();
        next.reverse();
      } else if (!differ(end, next.sp(), 0.01)) {
        moveEnd(pending, next.sp());
      } else {
        chain.push_back(std::move(pending));
        pending = bridge(end, next.sp());
      }
    }
    chain.push_back(std::move(pending));
    pending = std::move(next);
  }
  const TPt3d end = pending.ep(), start = chain.empty() ? pending.sp() : chain.front().sp();
  if (differ(end, start, 1e-10) && !differ(end, start, 0.01)) {
    moveEnd(pending, start);
  } else if (close && differ(end, start, 1e-10)) {
    chain.push_back(std::move(pending));
    pending = bridge(end, start);
  }
  chain.push_back(std::move(pending));
  pieces = std::move(chain);
}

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
    if (!SurfaceCurve(pointer, s) || s.k_count() < 2) return false;
    out.push_back(std::move(s));
    return true;
  }
  const CompositeStep step(pointer);
  if (!step.ok) return false;
  IgesLoadLine(IgesParameterLine(d.paramPointer));
  IgesReadInt();
  const int32_t n = IgesReadInt();
  if (n < 1 || !IgesCountFits(n, 1)) return false;
  std::vector<int32_t> members(static_cast<size_t>(n));
  for (int32_t& m : members) m = IgesReadInt();
  const IgesTransforms saved = IgesSaveTransforms();
  bool ok = IgesApplyMatrix(d.matrixPointer, false);
  for (size_t i = 0; ok && i < members.size(); ++i) {
    // A member composite comes as one piece, however deep its own members go.
    Geom::Spline s;
    ok = SurfaceCurve(members[i], s);
    if (s.k_count() >= 2) out.push_back(std::move(s));  // a piece without extent adds nothing
    else ok = ok && IgesDirPointerValid(members[i]);
  }
  IgesRestoreTransforms(saved);
  return ok;
}

IgesEntityResult IgesReadPlane(const IgesEntityCall&) {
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
  const bool read = ReadModelCurves(boundary, pieces);
  if (read) ChainPieces(pieces, true);
  if (!read || pieces.empty()) {
    FailUnlessSaid(9);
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

IgesEntityResult IgesReadRuledSurface(const IgesEntityCall& call) {
  IgesReadInt();
  const int32_t p1 = IgesReadInt(), p2 = IgesReadInt();
  const int32_t dirflg = IgesReadInt();
  IgesReadInt();  // DEVFLG: developability is not used
  Geom::Spline first, second;
  // The rulings join points at the same parameter of the two curves, so each is read at its own.
  SurfaceCurveAtOwnParameter(p1, first);
  SurfaceCurveAtOwnParameter(p2, second);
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

double Det3(const trMatrix& m) {
  return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
         m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
         m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
}

// A surface of revolution turns its generatrix counter-clockwise about its axis. A placement
// that mirrors (a left-handed 124) turns that into clockwise: the placed axis is then taken the
// other way round, so that the sheet lies on the side of the axis the file puts it.
void TurnAxisUnderAMirror(TPt3d& a, TPt3d& b) {
  trMatrix m;
  GetImportMatrix(m);
  if (Det3(m) * Det3(ImportFileMatrix()) < 0) std::swap(a, b);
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

IgesEntityResult IgesReadRevolvedSurface(const IgesEntityCall&) {
  IgesReadInt();
  const int32_t axis = IgesReadInt(), generatrix = IgesReadInt();
  const double sa = IgesReadReal(), ta = IgesReadReal();
  TPt3d a, b;
  if (!ReadAxis(axis, a, b)) return {};
  TurnAxisUnderAMirror(a, b);
  Geom::Spline g;
  IgesReadSurfaceCurve(generatrix, g);
  if (g.k_count() < 2) return {};
  ClearModellerError();
  return Built(MakeRevolvedSheet(a, b, sa, ta, g, 0, nullptr, 0));
}

IgesEntityResult IgesReadTabulatedCylinder(const IgesEntityCall&) {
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
bool ReadParamCurves(int32_t pointer, std::vector<Geom::Spline>& out) {
  if (!IgesDirPointerValid(pointer)) return false;
  IgesLoadLine(IgesDirectoryLine(pointer));
  IgesDirRecord d;
  IgesReadDirEntry(d);
  if (!IgesParamPointerValid(d.paramPointer)) return false;
  IgesLoadLine(IgesParameterLine(d.paramPointer));
  if (d.type == 102) {
    const CompositeStep step(pointer);
    if (!step.ok) return false;
    IgesReadInt();
    const int32_t n = IgesReadInt();
    if (n < 1 || !IgesCountFits(n, 1)) return false;
    std::vector<int32_t> members(static_cast<size_t>(n));
    for (int32_t& m : members) m = IgesReadInt();
    for (int32_t m : members)
      if (!ReadParamCurves(m, out)) return false;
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

// The file's (u, v) of a base surface as the modeller's sheet takes them: swapped first when
// `swap`, then u' = su * u + ou and v' = sv * v + ov. An affine map of the controls keeps every
// loop curve exactly, weights included.
struct ParamMap {
  bool swap = false;
  double su = 1, ou = 0, sv = 1, ov = 0;
};

void MapLoops(std::vector<SBiSplineLoop2>& loops, const ParamMap& m) {
  for (SBiSplineLoop2& l : loops)
    for (SBiSplineCurve& c : l.curves)
      for (int32_t i = 0; i < c.n_controls; ++i) {
        double* q = c.controls + 4 * i;
        const double u = m.swap ? q[1] : q[0], v = m.swap ? q[0] : q[1];
        q[0] = m.su * u + m.ou;
        q[1] = m.sv * v + m.ov;
      }
}

// The rectangle [u0, u1] x [v0, v1] of the file's parameters as one loop of four lines.
SBiSplineLoop2 BoxLoop(double u0, double u1, double v0, double v1) {
  const TPt3d corner[5] = {{u0, v0, 0}, {u1, v0, 0}, {u1, v1, 0}, {u0, v1, 0}, {u0, v0, 0}};
  SBiSplineLoop2 own;
  for (int k = 0; k < 4; ++k) {
    Geom::Spline side;
    LineSpline(corner[k], corner[k + 1], side);
    ToLoopCurve(side, own.curves.emplace_back());
  }
  return own;
}

TPt3d Minus(const TPt3d& a, const TPt3d& b) { return TPt3d{a.x - b.x, a.y - b.y, a.z - b.z}; }
double Norm(const TPt3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A generatrix or directrix as the modeller's profile curve, in modeller units, with the file's
// parameter t running over [t0, t1] and standing at scale * t on the profile: a line's t runs
// 0..1 where the profile's is its length, an arc's t is its angle as the profile's is, and a
// spline keeps its knots. `start` is the curve's first point in part units.
struct Profile {
  std::unique_ptr<CUiCurve> curve;
  double scale = 1, t0 = 0, t1 = 1;
  TPt3d start;
};

bool ReadProfile(int32_t pointer, Profile& p) {
  if (!IgesDirPointerValid(pointer)) return false;
  IgesLoadLine(IgesDirectoryLine(pointer));
  IgesDirRecord d;
  IgesReadDirEntry(d);
  if (!IgesParamPointerValid(d.paramPointer)) return false;
  const double f = ModellerToFactor();
  auto toM = [f](const TPt3d& q) { return CBiPoint(q.x * f, q.y * f, q.z * f); };
  if (d.type == 110 || d.type == 100) {
    const IgesTransforms saved = IgesSaveTransforms();
    bool ok = IgesApplyMatrix(d.matrixPointer, false);
    if (ok) {
      IgesLoadLine(IgesParameterLine(d.paramPointer));
      if (d.type == 110) {
        TPt3d a, b;
        IgesReadLine(a, b);
        ImportTransformPos(a);
        ImportTransformPos(b);
        const TPt3d v = Minus(b, a);
        const double len = Norm(v);
        ok = len > kTiny && std::isfinite(len);
        if (ok) {
          p.curve = std::make_unique<CUiLine>(toM(a), CBiVector(v.x * f, v.y * f, v.z * f));
          p.scale = len * f;
          p.t0 = 0, p.t1 = 1;
          p.start = a;
        }
      } else {
        double a0 = 0, a1 = 0;
        const IgesArc arc = IgesReadArc(&a0, &a1);
        // The arc's own axes, placed: its angle is measured from x towards y in the plane they
        // span, so the profile's angle is the file's whatever the matrix does.
        TPt3d c = arc.centre, x{arc.centre.x + arc.radius, arc.centre.y, arc.centre.z},
              y{arc.centre.x, arc.centre.y + arc.radius, arc.centre.z}, s = arc.start;
        ImportTransformPos(c);
        ImportTransformPos(x);
        ImportTransformPos(y);
        ImportTransformPos(s);
        const TPt3d ax = Minus(x, c), ay = Minus(y, c);
        const double r = Norm(ax);
        const TPt3d n{ax.y * ay.z - ax.z * ay.y, ax.z * ay.x - ax.x * ay.z, ax.x * ay.y - ax.y * ay.x};
        const double nl = Norm(n);
        ok = r > kTiny && std::isfinite(r) && nl > kTiny && std::isfinite(a1);
        if (ok) {
          auto e = std::make_unique<CUiEllipse>();
          e->centre = toM(c);
          e->x_axis = CBiVector(ax.x / r, ax.y / r, ax.z / r);
          e->normal = CBiVector(n.x / nl, n.y / nl, n.z / nl);
          e->major_radius = r * f;
          p.curve = std::move(e);
          p.scale = 1;
          p.t0 = a0, p.t1 = a1;
          p.start = s;
        }
      }
    }
    IgesRestoreTransforms(saved);
    return ok;
  }
  Geom::Spline s;
  SurfaceCurveAtOwnParameter(pointer, s);
  if (s.k_count() < 2) return false;
  CUiBCurve* b = SplineToUiBCurve(s, true);
  if (!b) return false;
  p.curve.reset(b);
  p.scale = 1;
  p.t0 = s.knot(0).value, p.t1 = s.knot(s.k_count() - 1).value;
  p.start = s.sp();
  return true;
}

// A circle arc (100), or an ellipse arc (104) on the axes of its plane, as cubic pieces through
// the curve's points at its own parameter: the angle, from the arc's x axis or the ellipse's
// major axis. A rational arc runs at another speed, so a ruling, a profile or a trimming loop
// placed by the file's parameter would land elsewhere on it. Each piece spans at most pi / 64
// and meets the curve's points and tangents at its ends, within 2e-8 of the radius between.
// False when the entry is neither, or a conic of another kind or position.
bool ConicAtOwnParameter(int32_t pointer, Geom::Spline& s) {
  s.reset();
  s.set_degree(0);
  if (!IgesDirPointerValid(pointer)) return false;
  IgesLoadLine(IgesDirectoryLine(pointer));
  IgesDirRecord d;
  IgesReadDirEntry(d);
  if ((d.type != 100 && d.type != 104) || !IgesParamPointerValid(d.paramPointer)) return false;
  IgesLoadLine(IgesParameterLine(d.paramPointer));
  TPt3d centre;
  double a = 0, b = 0, t0 = 0, t1 = 0;
  if (d.type == 100) {
    const IgesArc arc = IgesReadArc(&t0, &t1);
    centre = arc.centre;
    a = b = arc.radius;
  } else {
    IgesReadInt();
    const double A = IgesReadReal(), B = IgesReadReal(), C = IgesReadReal();
    const double D = IgesReadReal(), E = IgesReadReal(), F = IgesReadReal();
    const double zt = IgesReadReal();
    const double x1 = IgesReadReal(), y1 = IgesReadReal();
    const double x2 = IgesReadReal(), y2 = IgesReadReal();
    // x^2 / a^2 + y^2 / b^2 = 1 only: the form the conic reader takes as an ellipse.
    if (std::fabs(B) > kTiny || std::fabs(D) > kTiny || std::fabs(E) > kTiny || !(A * F < 0) ||
        !(C * F < 0))
      return false;
    a = std::sqrt(-F / A), b = std::sqrt(-F / C);
    centre = TPt3d{0, 0, zt};
    if (std::fabs(x1 - x2) <= kTiny && std::fabs(y1 - y2) <= kTiny) {
      t0 = 0, t1 = 2 * kPi;  // a whole ellipse starts on its major axis
    } else {
      t0 = std::atan2(y1 / b, x1 / a);
      t1 = std::atan2(y2 / b, x2 / a);
      while (t1 <= t0) t1 += 2 * kPi;
    }
  }
  if (!(a > kTiny) || !(b > kTiny) || !std::isfinite(a * b) || !std::isfinite(t0) ||
      !std::isfinite(t1) || !(t1 - t0 <= 2 * kPi + 1e-9))
    return false;
  const int32_t n = std::max<int32_t>(1, int32_t(std::ceil((t1 - t0) / (kPi / 64) - 1e-9)));
  const double h = (t1 - t0) / n;
  auto at = [&](double t) { return TPt3d{centre.x + a * std::cos(t), centre.y + b * std::sin(t), centre.z}; };
  auto tangent = [&](double t) { return TPt3d{-a * std::sin(t), b * std::cos(t), 0}; };
  s.set_degree(3);
  s.set_spline_flags(0);
  s.resize_knots(n + 1);
  s.resize_ctrl(3 * n + 1);
  for (int32_t i = 0; i <= n; ++i) s.knot(i) = Knot{t0 + i * h, 3};
  for (int32_t i = 0; i <= n; ++i) {
    const double t = t0 + i * h;
    const TPt3d p = at(t), v = tangent(t);
    s.ctrl(3 * i) = Ctrl{p.x, p.y, p.z, 1};
    if (i > 0) s.ctrl(3 * i - 1) = Ctrl{p.x - v.x * h / 3, p.y - v.y * h / 3, p.z, 1};
    if (i < n) s.ctrl(3 * i + 1) = Ctrl{p.x + v.x * h / 3, p.y + v.y * h / 3, p.z, 1};
  }
  // Placed as the rest of the surface: the entry's own matrix inside the import transform. The
  // map is affine, so the placed controls are those of the placed curve.
  const IgesTransforms saved = IgesSaveTransforms();
  const bool placed = IgesApplyMatrix(d.matrixPointer, false);
  for (int32_t i = 0; placed && i < s.c_count(); ++i) {
    Ctrl& c = s.ctrl(i);
    TPt3d q{c.x, c.y, c.z};
    ImportTransformPos(q);
    c.x = q.x, c.y = q.y, c.z = q.z;
  }
  IgesRestoreTransforms(saved);
  if (!placed) {
    s.reset();
    s.set_degree(0);
    return false;
  }
  if (t1 - t0 >= 2 * kPi - 1e-9) s.set_closed(true);
  s.calc_bbox();
  return true;
}

void SurfaceCurveAtOwnParameter(int32_t pointer, Geom::Spline& s) {
  if (!ConicAtOwnParameter(pointer, s)) IgesReadSurfaceCurve(pointer, s);
}

// The pieces of a 118's two curves as its reader takes them, each with the file's parameter
// normalised to 0..1 (form 0 first by the lengths of its spans), the second reversed by DIRFLG 1.
bool ReadRulings(bool form0, Geom::Spline& first, Geom::Spline& second) {
  IgesReadInt();
  const int32_t p1 = IgesReadInt(), p2 = IgesReadInt();
  const int32_t dirflg = IgesReadInt();
  IgesReadInt();  // DEVFLG: developability is not used
  SurfaceCurveAtOwnParameter(p1, first);
  SurfaceCurveAtOwnParameter(p2, second);
  if (first.k_count() < 2 || second.k_count() < 2) return false;
  if (dirflg == 1) second.reverse();
  if (form0 && (!first.arc_params() || !second.arc_params())) return false;
  return first.remap_knots(0, 1) && second.remap_knots(0, 1);
}

// A point (116) or a direction (123) from its own entry, placed as the surface is (a direction
// as the difference of two placed points, unit length). False when the entry is of another
// type or the direction has no length.
bool ReadPlacedVector(int32_t pointer, int16_t type, TPt3d& out) {
  if (!IgesDirPointerValid(pointer)) return false;
  IgesLoadLine(IgesDirectoryLine(pointer));
  IgesDirRecord d;
  IgesReadDirEntry(d);
  if (d.type != type || !IgesParamPointerValid(d.paramPointer)) return false;
  const IgesTransforms saved = IgesSaveTransforms();
  bool ok = IgesApplyMatrix(d.matrixPointer, false);
  if (ok) {
    IgesLoadLine(IgesParameterLine(d.paramPointer));
    IgesReadInt();
    TPt3d v{IgesReadReal(), IgesReadReal(), IgesReadReal()};
    if (type == 123) {
      TPt3d zero{0, 0, 0};
      ImportTransformPos(zero);
      ImportTransformPos(v);
      v = Minus(v, zero);
      const double l = Norm(v);
      ok = l > kTiny && std::isfinite(l);
      if (ok) v = TPt3d{v.x / l, v.y / l, v.z / l};
    } else {
      ImportTransformPos(v);
      ok = std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }
    out = v;
  }
  IgesRestoreTransforms(saved);
  return ok;
}

// x along n x e, e the axis the normal is not along: the frame of a plane without one of its own.
TPt3d DefaultPlaneX(const TPt3d& n) {
  const TPt3d e = std::fabs(std::fabs(n.x) - 1) <= 5e-5 ? TPt3d{0, 1, 0} : TPt3d{1, 0, 0};
  TPt3d x{n.y * e.z - n.z * e.y, n.z * e.x - n.x * e.z, n.x * e.y - n.y * e.x};
  const double xl = Norm(x);
  return TPt3d{x.x / xl, x.y / xl, x.z / xl};
}

// The file's lengths in part units where the surface is placed.
double PlacedScale(const TPt3d& at) {
  TPt3d a = at, b{at.x + 1, at.y, at.z};
  ImportTransformPos(a);
  ImportTransformPos(b);
  return Norm(Minus(b, a));
}

// A 192 cylinder, 194 cone, 196 sphere or 198 torus at its loaded Parameter line, placed, in
// modeller units; none when the entity is not of its Directory type or its fields make no
// surface (no radius, an axis without length, a cone that is no cone).
std::unique_ptr<CUiSurface> ReadAnalyticSurface(const IgesDirRecord& d, double& lengthScale) {
  if (IgesReadInt() != d.type) return nullptr;
  const double f = ModellerToFactor();
  const int32_t location = IgesReadInt();
  int32_t axis = 0;
  double r1 = 0, r2 = 0;  // the radius (the major one of a torus), the semi-angle or minor radius
  if (d.type == 196) {
    r1 = IgesReadReal();
  } else {
    axis = IgesReadInt();
    r1 = IgesReadReal();
    if (d.type != 192) r2 = IgesReadReal();
  }
  int32_t reference = 0;
  if (d.type == 196) {
    axis = IgesReadInt();
    reference = IgesReadInt();
  } else {
    reference = IgesReadInt();
  }
  TPt3d o, n{0, 0, 1}, x{1, 0, 0};
  if (!ReadPlacedVector(location, 116, o)) return nullptr;
  if (d.type == 196) {
    // A sphere has its own frame only in form 1, with both directions given.
    if (d.form == 1 && axis > 0 && reference > 0) {
      if (!ReadPlacedVector(axis, 123, n) || !ReadPlacedVector(reference, 123, x)) return nullptr;
    } else {
      TPt3d zero{0, 0, 0}, z{0, 0, 1}, ex{1, 0, 0};
      ImportTransformPos(zero);
      ImportTransformPos(z);
      ImportTransformPos(ex);
      n = Minus(z, zero);
      x = Minus(ex, zero);
      const double nl = Norm(n), xl = Norm(x);
      if (!(nl > kTiny) || !(xl > kTiny)) return nullptr;
      n = TPt3d{n.x / nl, n.y / nl, n.z / nl};
      x = TPt3d{x.x / xl, x.y / xl, x.z / xl};
    }
  } else {
    if (!ReadPlacedVector(axis, 123, n)) return nullptr;
    if (d.form != 1 || reference <= 0) {
      x = DefaultPlaneX(n);
    } else if (!ReadPlacedVector(reference, 123, x)) {
      return nullptr;
    }
  }
  // The reference is meant square to the axis; what it leans along the axis is dropped.
  const double along = x.x * n.x + x.y * n.y + x.z * n.z;
  x = TPt3d{x.x - along * n.x, x.y - along * n.y, x.z - along * n.z};
  const double xl = Norm(x);
  const double scale = PlacedScale(o);
  if (!(xl > 1e-9) || !std::isfinite(r1) || !std::isfinite(r2) || !(scale > 0) ||
      !std::isfinite(scale))
    return nullptr;
  x = TPt3d{x.x / xl, x.y / xl, x.z / xl};
  lengthScale = scale * f;
  const double radius = std::fabs(r1) * scale * f;
  if (!(radius > kTiny) || !(radius < 1e3)) return nullptr;  // beyond 1,000 km is no part
  const CBiPoint origin(o.x * f, o.y * f, o.z * f);
  const CBiVector dir(n.x, n.y, n.z), ref(x.x, x.y, x.z);
  if (d.type == 192 || d.type == 194) {
    auto cone = std::make_unique<CUiCone>();
    cone->origin = origin;
    cone->direction = dir;
    cone->ref_dir = ref;
    cone->radius = radius;
    if (d.type == 194) {
      const double angle = r2 * kPi / 180;
      if (!(angle > 1e-9) || !(angle < kPi / 2 - 1e-9)) return nullptr;
      cone->half_angle = angle;
    }
    return cone;
  }
  if (d.type == 196) {
    auto sphere = std::make_unique<CUiSphere>();
    sphere->origin = origin;
    sphere->direction = dir;
    sphere->ref_dir = ref;
    sphere->radius = radius;
    return sphere;
  }
  const double minor = std::fabs(r2) * scale * f;
  if (!(minor > kTiny) || !(minor < 1e3)) return nullptr;
  auto torus = std::make_unique<CUiTorus>();
  torus->origin = origin;
  torus->direction = dir;
  torus->ref_dir = ref;
  torus->major_radius = radius;
  torus->minor_radius = minor;
  return torus;
}

// A 120 or a 122 at its first Parameter line (its matrix applied) as a spline sheet trimmed by
// loops in the file's (u, v) (trim option 0) or in model space. The curve is read at its own
// parameter, so that the file's u stands where the file puts it: a 120's u is that parameter and
// its v the angle, as the revolved sheet's are; a 122's u runs 0..1 over the directrix's range
// and its v 0..1 along the sweep, where the extruded sheet's u is the directrix's parameter.
CBiId SplineSheetOfSweep(const IgesDirRecord& d, std::vector<SBiSplineLoop2>& loops, int trimOption) {
  IgesReadInt();
  Geom::Spline curve;
  ClearModellerError();
  if (d.type == 120) {
    const int32_t axis = IgesReadInt(), generatrix = IgesReadInt();
    const double sa = IgesReadReal(), ta = IgesReadReal();
    TPt3d a, b;
    if (!ReadAxis(axis, a, b)) return CBiId{};
    TurnAxisUnderAMirror(a, b);
    SurfaceCurveAtOwnParameter(generatrix, curve);
    if (curve.k_count() < 2) return CBiId{};
    return MakeRevolvedSheet(a, b, sa, ta, curve, int(loops.size()), loops.data(), trimOption);
  }
  const int32_t directrix = IgesReadInt();
  TPt3d l{IgesReadReal(), IgesReadReal(), IgesReadReal()};
  ImportTransformPos(l);
  SurfaceCurveAtOwnParameter(directrix, curve);
  if (curve.k_count() < 2) return CBiId{};
  if (trimOption == 0) {
    ParamMap map;
    map.ou = curve.knot(0).value;
    map.su = curve.knot(curve.k_count() - 1).value - map.ou;
    MapLoops(loops, map);
  }
  const TPt3d s = curve.sp();
  return MakeExtrudedSheet(TPt3d{l.x - s.x, l.y - s.y, l.z - s.z}, curve, int(loops.size()),
                           loops.data(), trimOption);
}

// The sheet of a 108, 118, 120, 122 or 190 base (its Parameter line loaded, its matrix applied)
// trimmed by loops in the file's (u, v) of that base; with ownOuter the loops are holes in the
// base's own boundary. 0 with the entity failed when nothing was built.
CBiId SheetOnOtherBase(const IgesDirRecord& d, std::vector<SBiSplineLoop2>& loops, bool ownOuter,
                       int trimOption) {
  // Model-space loops are projected by the modeller, which takes a surface's own bounds itself.
  if (trimOption != 0) ownOuter = false;
  const double f = ModellerToFactor();
  ParamMap map;
  double u0 = 0, u1 = 1, v0 = 0, v1 = 1;  // the base's own boundary in the file's (u, v)
  if (d.type == 118) {
    // Both rulings run over 0..1 and the sheet's v runs from the first to the second: the
    // file's (u, v) are the sheet's own.
    Geom::Spline first, second;
    if (!ReadRulings(d.form == 0, first, second)) {
      IgesEntityFailed(9);
      return CBiId{};
    }
    if (ownOuter) loops.insert(loops.begin(), BoxLoop(0, 1, 0, 1));
    ClearModellerError();
    const CBiId id = MakeRuledSheet(first, second, int(loops.size()), loops.data(), trimOption);
    if (!id) FailFromModeller();
    return id;
  }
  if (d.type == 108) {
    IgesReadInt();
    const double a = IgesReadReal(), b = IgesReadReal(), c = IgesReadReal();
    const double dist = IgesReadReal();
    const double len2 = a * a + b * b + c * c;
    if (ownOuter) {
      IgesEntityFailed(7);  // a plane has no boundary of its own to hold the holes
      return CBiId{};
    }
    if (!(std::sqrt(len2) >= kTiny) || !std::isfinite(len2) || !std::isfinite(dist)) {
      IgesEntityFailedText("");
      return CBiId{};
    }
    TPt3d o{a * dist / len2, b * dist / len2, c * dist / len2};
    TPt3d tip{o.x + a, o.y + b, o.z + c};
    TPt3d unit{o.x + 1, o.y, o.z};
    TPt3d at = o;
    ImportTransformPos(o);
    ImportTransformPos(tip);
    ImportTransformPos(at);
    ImportTransformPos(unit);
    TPt3d n = Minus(tip, o);
    const double nl = Norm(n);
    const double scale = Norm(Minus(unit, at));  // the file's lengths in part units
    if (!(nl > 0) || !std::isfinite(nl) || !(scale > 0) || !std::isfinite(scale)) {
      IgesEntityFailedText("");
      return CBiId{};
    }
    n = TPt3d{n.x / nl, n.y / nl, n.z / nl};
    // A plane has no parameters of its own in the file: they are lengths along n x e and
    // n x (n x e) from the plane's foot point, e the axis the normal is not along.
    const TPt3d x = DefaultPlaneX(n);
    CUiPlane plane;
    plane.origin = CBiPoint(o.x * f, o.y * f, o.z * f);
    plane.direction = CBiVector(n.x, n.y, n.z);
    plane.x_dir = CBiVector(x.x, x.y, x.z);
    map.su = map.sv = scale * f;
    if (trimOption == 0) MapLoops(loops, map);
    ClearModellerError();
    const CBiId id = BiSheetSurf(&plane, int(loops.size()), loops.data(), trimOption, 1);
    if (!id) FailFromModeller();
    return id;
  }
  if (d.type == 190) {
    // u along the reference direction and v along normal x reference, lengths from the
    // location, as the parametric plane defines them.
    IgesReadInt();
    const int32_t location = IgesReadInt(), normal = IgesReadInt(), reference = IgesReadInt();
    TPt3d o, n, x;
    if (!ReadPlacedVector(location, 116, o) || !ReadPlacedVector(normal, 123, n)) {
      IgesEntityFailedText("");
      return CBiId{};
    }
    if (d.form != 1 || reference <= 0) {
      x = DefaultPlaneX(n);
    } else if (!ReadPlacedVector(reference, 123, x)) {
      IgesEntityFailedText("");
      return CBiId{};
    }
    // The reference is meant square to the normal; what it leans along the normal is dropped.
    const double along = x.x * n.x + x.y * n.y + x.z * n.z;
    x = TPt3d{x.x - along * n.x, x.y - along * n.y, x.z - along * n.z};
    const double xl = Norm(x);
    if (!(xl > 1e-9)) {
      IgesEntityFailedText("");
      return CBiId{};
    }
    x = TPt3d{x.x / xl, x.y / xl, x.z / xl};
    if (ownOuter) {
      IgesEntityFailed(7);
      return CBiId{};
    }
    CUiPlane plane;
    plane.origin = CBiPoint(o.x * f, o.y * f, o.z * f);
    plane.direction = CBiVector(n.x, n.y, n.z);
    plane.x_dir = CBiVector(x.x, x.y, x.z);
    map.su = map.sv = PlacedScale(o) * f;
    if (trimOption == 0) MapLoops(loops, map);
    ClearModellerError();
    const CBiId id = BiSheetSurf(&plane, int(loops.size()), loops.data(), trimOption, 1);
    if (!id) FailFromModeller();
    return id;
  }
  std::unique_ptr<CUiSurface> surface;
  if (d.type == 192 || d.type == 194 || d.type == 196 || d.type == 198) {
    // The file's angles are in degrees, as OpenCASCADE's writer puts them, and its lengths
    // (along a cylinder's axis, along a cone's generatrix) in file units; the modeller takes
    // radians and metres. A sphere's latitude and a torus' tube angle are angles too.
    double lengthScale = 1;
    surface = ReadAnalyticSurface(d, lengthScale);
    if (!surface) {
      IgesEntityFailedText("");
      return CBiId{};
    }
    map.su = kPi / 180;
    map.sv = d.type == 196 || d.type == 198 ? kPi / 180 : lengthScale;
    // The whole of a sphere and of a torus in those degrees; a cylinder and a cone have no end.
    if (d.type == 196) u0 = 0, u1 = 360, v0 = -90, v1 = 90;
    if (d.type == 198) u0 = 0, u1 = 360, v0 = 0, v1 = 360;
    if ((d.type == 192 || d.type == 194) && ownOuter) {
      IgesEntityFailed(10);
      return CBiId{};
    }
  } else if (d.type == 120) {
    IgesReadInt();
    const int32_t axis = IgesReadInt(), generatrix = IgesReadInt();
    const double sa = IgesReadReal(), ta = IgesReadReal();
    TPt3d a, b;
    Profile p;
    if (!ReadAxis(axis, a, b) || !ReadProfile(generatrix, p) || !std::isfinite(sa) ||
        !std::isfinite(ta)) {
      IgesEntityFailed(9);
      return CBiId{};
    }
    TurnAxisUnderAMirror(a, b);
    const TPt3d dir = Minus(b, a);
    const double dl = Norm(dir);
    if (!(dl > kTiny) || !std::isfinite(dl)) {
      IgesEntityFailed(9);
      return CBiId{};
    }
    // The file's u is the generatrix's own parameter and v the angle from the generatrix; the
    // modeller's spun sheet has the angle first.
    auto spun = std::make_unique<CUiSpun>();
    spun->origin = CBiPoint(a.x * f, a.y * f, a.z * f);
    spun->direction = CBiVector(dir.x / dl, dir.y / dl, dir.z / dl);
    spun->profile = std::move(p.curve);
    surface = std::move(spun);
    map.swap = true;
    map.su = 1;
    map.sv = p.scale;
    u0 = p.t0, u1 = p.t1, v0 = sa, v1 = ta;
  } else if (d.type == 122) {
    IgesReadInt();
    const int32_t directrix = IgesReadInt();
    TPt3d l{IgesReadReal(), IgesReadReal(), IgesReadReal()};
    ImportTransformPos(l);
    Profile p;
    if (!ReadProfile(directrix, p)) {
      IgesEntityFailed(9);
      return CBiId{};
    }
    const TPt3d dir = Minus(l, p.start);
    const double dl = Norm(dir);
    if (!(dl > kTiny) || !std::isfinite(dl)) {
      IgesEntityFailed(9);
      return CBiId{};
    }
    // The file's u runs 0..1 over the directrix and v 0..1 from it to the terminate point.
    auto ext = std::make_unique<CUiExtrude>();
    ext->origin = CBiPoint(p.start.x * f, p.start.y * f, p.start.z * f);
    ext->direction = CBiVector(dir.x / dl, dir.y / dl, dir.z / dl);
    ext->profile = std::move(p.curve);
    surface = std::move(ext);
    map.su = p.scale * (p.t1 - p.t0);
    map.ou = p.scale * p.t0;
    map.sv = dl * f;
  } else {
    IgesEntityFailed(10);
    return CBiId{};
  }
  if (ownOuter) loops.insert(loops.begin(), BoxLoop(u0, u1, v0, v1));
  // A revolution or an extrusion the modeller refuses exactly is built as a spline sheet, which
  // takes the loops in the file's own (u, v) again.
  const bool splineBackup = d.type == 120 || d.type == 122;
  std::vector<SBiSplineLoop2> fileLoops;
  if (splineBackup) fileLoops = loops;
  if (trimOption == 0) MapLoops(loops, map);
  ClearModellerError();
  CBiId id = IgesExactSheetBuilderSlot()(surface.get(), int(loops.size()), loops.data(),
                                         trimOption, 1);
  if (!id && splineBackup) {
    IgesLoadLine(IgesParameterLine(d.paramPointer));
    id = SplineSheetOfSweep(d, fileLoops, trimOption);
  }
  if (!id) FailFromModeller();
  return id;
}

// A placed model-space spline as the modeller's loop curve, in modeller units.
bool ToModelLoopCurve(const Geom::Spline& s, SBiSplineCurve& c) {
  if (!ToLoopCurve(s, c)) return false;
  const double f = ModellerToFactor();
  for (int32_t i = 0; i < s.c_count(); ++i) {
    const Ctrl& p = s.ctrl(i);
    double* q = c.controls + 4 * i;
    q[0] = p.x * f, q[1] = p.y * f, q[2] = p.z * f;
  }
  return true;
}

// A failure of an earlier try that a later one made good.
void ClearEntityFailure() {
  IgesReader& r = GetIgesReader();
  r.entityError = false;
  r.errorText[0] = 0;
  ClearModellerError();
}

IgesEntityResult SheetOnBase(int32_t surface, std::vector<SBiSplineLoop2>& loops, bool ownOuter,
                             bool modelOnly, int trimOption);

// The entries of the offset surfaces being read, outermost first: a base that leads back to
// one of them is a cycle of the file's pointers, and the depth is bounded.
std::vector<int32_t>& OffsetPath() {
  static std::vector<int32_t> path;
  return path;
}
constexpr size_t kMaxOffsetDepth = 16;

bool OffsetWouldRecurse(int32_t pointer) {
  const std::vector<int32_t>& p = OffsetPath();
  return p.size() >= kMaxOffsetDepth || std::find(p.begin(), p.end(), pointer) != p.end();
}

// An offset surface's direction (placed, unit), distance (part units) and base pointer, from
// its first Parameter line.
bool ReadOffsetHead(TPt3d& n, double& distance, int32_t& base) {
  IgesReadInt();
  TPt3d v{IgesReadReal(), IgesReadReal(), IgesReadReal()};
  distance = IgesReadReal();
  base = IgesReadInt();
  TPt3d zero{0, 0, 0};
  const double scale = PlacedScale(zero);
  ImportTransformPos(zero);
  ImportTransformPos(v);
  n = Minus(v, zero);
  const double l = Norm(n);
  if (!(l > kTiny) || !std::isfinite(l) || !std::isfinite(distance) || !(scale > 0)) return false;
  n = TPt3d{n.x / l, n.y / l, n.z / l};
  distance *= scale;
  return true;
}

// The sheet moved off its base by the distance, towards the file's direction: the base's own
// normal at the middle of its first face's parameters says which way that is. The base is
// destroyed; 0 with the entity failed when the modeller could not offset it.
CBiId OffsetOfSheet(CBiId base, const TPt3d& n, double distance) {
  const CBiBody body(base);
  const int count = body.n_faces();
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  CBiUnitVector normal;
  const CBiFace first = body.face_n(0);
  CBiId id;
  ClearModellerError();
  if (count > 0 && first.param_bounds(&u0, &u1, &v0, &v1) &&
      first.normal((u0 + u1) / 2, (v0 + v1) / 2, &normal)) {
    if (normal.x * n.x + normal.y * n.y + normal.z * n.z < 0) distance = -distance;
    std::vector<CBiId> faces;
    for (int i = 0; i < count; ++i) faces.push_back(body.face_n(i).id());
    id = BiOffset(base, 0, distance * ModellerToFactor(), count, faces.data());
  }
  if (!id) FailFromModeller();
  BiBodyDestroy(base);
  return id;
}

IgesEntityResult IgesReadOffsetSurface(const IgesEntityCall& call) {
  TPt3d n;
  double distance = 0;
  int32_t base = 0;
  if (!ReadOffsetHead(n, distance, base)) {
    IgesEntityFailedText("");
    return {};
  }
  if (!IgesDirPointerValid(base)) {
    IgesEntityFailed(10);
    return {};
  }
  IgesLoadLine(IgesDirectoryLine(base));
  IgesDirRecord d;
  IgesReadDirEntry(d);
  const int16_t t = d.type;
  const bool known = t == 108 || t == 114 || t == 118 || t == 120 || t == 122 || t == 128 ||
                     t == 140 || t == 143 || t == 144;
  if (!known || !IgesParamPointerValid(d.paramPointer)) {
    IgesEntityFailed(10);
    return {};
  }
  const int32_t self = 2 * call.index - 1;
  if (OffsetWouldRecurse(self) || OffsetWouldRecurse(base)) {
    IgesEntityFailed(9);
    return {};
  }
  OffsetPath().push_back(self);
  const IgesTransforms saved = IgesSaveTransforms();
  IgesEntityResult got;
  if (IgesApplyMatrix(d.matrixPointer, false)) {
    IgesLoadLine(IgesParameterLine(d.paramPointer));
    const IgesColourRec none{};
    got = FindIgesEntityReader(t)(IgesEntityCall{(base + 1) / 2, d, none});
  } else {
    IgesEntityFailed(8);
  }
  IgesRestoreTransforms(saved);
  OffsetPath().pop_back();
  IgesEntityResult r;
  if (got.bodyId) r.bodyId = uint64_t(OffsetOfSheet(CBiId(got.bodyId), n, distance));
  return r;
}

IgesEntityResult IgesReadTrimmedSurface(const IgesEntityCall&) {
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
  // The loops of the 142 boundaries, outer first, in parameter space and in model space; the
  // first 142 says which of the two its file gives.
  std::vector<SBiSplineLoop2> loops;
  std::vector<int32_t> modelCurves;  // read only when they are needed
  int wantParam = -1, wantModel = -1;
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
    const int32_t cptr = IgesReadInt();
    if (wantParam < 0) wantParam = bptr != 0, wantModel = cptr != 0;
    if (wantModel == 1) modelCurves.push_back(cptr);
    if (wantParam != 1 || bptr == 0) continue;
    std::vector<Geom::Spline> pieces;
    if (!ReadParamCurves(bptr, pieces)) {
      FailUnlessSaid(9);
      return {};
    }
    ChainPieces(pieces, false);
    if (pieces.empty()) continue;
    SBiSplineLoop2& loop = loops.emplace_back();
    for (const Geom::Spline& p : pieces)
      if (!ToLoopCurve(p, loop.curves.emplace_back())) {
        IgesEntityFailed(9);
        return {};
      }
  }
  // The model-space loops, all of them or none: a boundary left out would trim the wrong region.
  std::vector<SBiSplineLoop2> modelLoops;
  auto readModelLoops = [&] {
    for (int32_t cptr : modelCurves) {
      std::vector<Geom::Spline> pieces;
      bool ok = cptr != 0 && ReadModelCurves(cptr, pieces);
      if (ok) ChainPieces(pieces, false);
      ok = ok && !pieces.empty();
      SBiSplineLoop2& loop = modelLoops.emplace_back();
      for (size_t i = 0; ok && i < pieces.size(); ++i)
        ok = ToModelLoopCurve(pieces[i], loop.curves.emplace_back());
      if (!ok) {
        modelLoops.clear();
        return;
      }
    }
  };
  const bool paramFirst = !loops.empty() && !GetIgesReader().interOpSender;
  if (!paramFirst) readModelLoops();
  const bool ownOuter = boundaries[0] == 0;
  if (loops.empty() && modelLoops.empty()) {
    if (wantParam == 0) {
      IgesEntityFailed(9);  // its only boundaries could not be read
      return {};
    }
    return SheetOnBase(surface, loops, ownOuter, false, 0);
  }
  // Parameter-space loops first, unless the sender is known to write better model-space ones.
  IgesEntityResult r;
  if (paramFirst) {
    r = SheetOnBase(surface, loops, ownOuter, false, 0);
    if (!r.bodyId) readModelLoops();
  }
  if (!r.bodyId && !modelLoops.empty()) {
    if (paramFirst) ClearEntityFailure();
    r = SheetOnBase(surface, modelLoops, ownOuter, false, ownOuter ? 3 : 2);
  }
  if (!r.bodyId && !loops.empty() && !paramFirst) {
    ClearEntityFailure();  // the model loops' failure, whether they failed to read or to build
    r = SheetOnBase(surface, loops, ownOuter, false, 0);
  }
  return r;
}

// The sheet of a bounded or trimmed surface on its base with the boundaries' parameter loops
// (outer first, or only holes when ownOuter); modelOnly: there were boundaries, none of them in
// parameter space.
IgesEntityResult SheetOnBase(int32_t surface, std::vector<SBiSplineLoop2>& loops, bool ownOuter,
                             bool modelOnly, int trimOption) {
  if (!IgesDirPointerValid(surface)) {
    IgesEntityFailed(10);
    return {};
  }
  IgesLoadLine(IgesDirectoryLine(surface));
  IgesDirRecord d;
  IgesReadDirEntry(d);
  if (d.type == 140 && IgesParamPointerValid(d.paramPointer) && !loops.empty()) {
    GetIgesReader().baseSurface = d.type;
    if (OffsetWouldRecurse(surface)) {
      IgesEntityFailed(9);
      return {};
    }
    const IgesTransforms saved = IgesSaveTransforms();
    IgesEntityResult r;
    if (IgesApplyMatrix(d.matrixPointer, false)) {
      IgesLoadLine(IgesParameterLine(d.paramPointer));
      TPt3d n;
      double distance = 0;
      int32_t base = 0;
      if (ReadOffsetHead(n, distance, base)) {
        // Parameter loops trim the base, which the offset shares; model-space ones lie on the
        // offset and trim it once it is made.
        std::vector<SBiSplineLoop2> none;
        OffsetPath().push_back(surface);
        const IgesEntityResult b =
            SheetOnBase(base, trimOption == 0 ? loops : none, ownOuter, modelOnly, 0);
        OffsetPath().pop_back();
        if (b.bodyId) r.bodyId = uint64_t(OffsetOfSheet(CBiId(b.bodyId), n, distance));
        if (r.bodyId && trimOption != 0) {
          std::vector<SBiSplineLoop2*> use;
          for (SBiSplineLoop2& l : loops) use.push_back(&l);
          ClearModellerError();
          const CBiId untrimmed(r.bodyId);
          // Holes alone (option 3) stay inside the offset's own boundary.
          const CBiId cut = BiSheetTrim(untrimmed, trimOption == 3 ? 3 : 1, use);
          if (!cut) FailFromModeller();
          BiBodyDestroy(untrimmed);
          r.bodyId = uint64_t(cut);
        }
      } else {
        IgesEntityFailedText("");
      }
    } else {
      IgesEntityFailed(8);
    }
    IgesRestoreTransforms(saved);
    return r;
  }
  const bool other = d.type == 108 || d.type == 118 || d.type == 120 || d.type == 122 ||
                     d.type == 140 || d.type == 190 || d.type == 192 || d.type == 194 ||
                     d.type == 196 || d.type == 198;
  const bool spline = d.type == 128 || d.type == 114;
  if ((!spline && !other) || !IgesParamPointerValid(d.paramPointer)) {
    IgesEntityFailed(10);
    return {};
  }
  GetIgesReader().baseSurface = d.type;
  const IgesTransforms saved = IgesSaveTransforms();
  CBiId id;
  if (other && IgesApplyMatrix(d.matrixPointer, false)) {
    IgesLoadLine(IgesParameterLine(d.paramPointer));
    if (modelOnly && loops.empty()) {
      const int was = BiErrorSilent(1);
      BiErrorSet(kBiErrNotAvailable);
      BiErrorSilent(was);
      FailFromModeller();
    } else if (loops.empty() && !(ownOuter && (d.type == 196 || d.type == 198))) {
      // No boundary: the whole base, as its own reader makes it at top level (a whole sphere
      // or torus is its own boundary, below).
      const IgesColourRec none{};
      const IgesEntityCall call{0, d, none};
      const IgesEntityReaderFn reader = d.type >= 190 ? nullptr : FindIgesEntityReader(d.type);
      if (reader) {
        id = CBiId(reader(call).bodyId);
      } else {
        IgesEntityFailed(7);  // a parametric plane has no bounds of its own
      }
    } else {
      id = SheetOnOtherBase(d, loops, ownOuter, trimOption);
    }
  } else if (!other && IgesApplyMatrix(d.matrixPointer, false)) {
    IgesLoadLine(IgesParameterLine(d.paramPointer));
    SplineSurfDef def;
    const int got = d.type == 128 ? IgesReadBSplineSurfaceDef(def) : IgesReadParamSurfaceDef(def);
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
        if (ownOuter && !loops.empty() && trimOption == 0) {
          // Holes in the surface's own boundary: that boundary is the outer loop.
          const double u0 = def.knots[0].value, u1 = def.knots[def.knotCountU - 1].value;
          const double v0 = def.knots[def.knotCountU].value, v1 = def.knots.back().value;
          loops.insert(loops.begin(), BoxLoop(u0, u1, v0, v1));
        }
        id = MakeSplineSheet(def, int(loops.size()), loops.empty() ? nullptr : loops.data(),
                             trimOption);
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

IgesEntityResult IgesReadBoundedSurface(const IgesEntityCall&) {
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
  // A plane's boundaries are always taken in model space: it has no parameters of its own.
  bool planeBase = false;
  if (IgesDirPointerValid(surface)) {
    IgesLoadLine(IgesDirectoryLine(surface));
    IgesDirRecord s;
    IgesReadDirEntry(s);
    planeBase = s.type == 108;
  }
  std::vector<SBiSplineLoop2> loops;
  int paramSpace = -1;  // decided by the first 141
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
    if (paramSpace < 0) paramSpace = type == 1 && own == 1 && !planeBase ? 1 : 0;
    if (curves < 0 || !IgesCountFits(curves, 3)) {
      IgesEntityFailed(9);
      return {};
    }
    // Each record: the model curve, its sense (2: reversed), and its parameter curves.
    struct Record {
      int32_t model, sense;
      std::vector<int32_t> params;
    };
    std::vector<Record> records;
    for (int32_t c = 0; c < curves; ++c) {
      Record& r = records.emplace_back();
      r.model = IgesReadInt();
      r.sense = IgesReadInt();
      const int32_t k = IgesReadInt();
      if (k < 0 || !IgesCountFits(k, 1)) {
        IgesEntityFailed(9);
        return {};
      }
      for (int32_t i = 0; i < k; ++i) r.params.push_back(IgesReadInt());
    }
    std::vector<Geom::Spline> pieces;
    for (const Record& r : records) {
      if (paramSpace == 1) {
        for (int32_t pc : r.params)
          if (pc != 0 && !ReadParamCurves(pc, pieces)) {
            FailUnlessSaid(9);
            return {};
          }
      } else if (r.model != 0) {
        const size_t first = pieces.size();
        if (!ReadModelCurves(r.model, pieces)) {
          FailUnlessSaid(9);
          return {};
        }
        if (r.sense == 2) {
          std::reverse(pieces.begin() + long(first), pieces.end());
          for (size_t i = first; i < pieces.size(); ++i) pieces[i].reverse();
        }
      }
    }
    ChainPieces(pieces, false);
    if (pieces.empty()) continue;
    SBiSplineLoop2& loop = loops.emplace_back();
    for (const Geom::Spline& p : pieces)
      if (!(paramSpace == 1 ? ToLoopCurve(p, loop.curves.emplace_back())
                            : ToModelLoopCurve(p, loop.curves.emplace_back()))) {
        IgesEntityFailed(9);
        return {};
      }
  }
  return SheetOnBase(surface, loops, false, false, paramSpace == 0 ? 1 : 0);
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

int IgesReadParamSurfaceDef(SplineSurfDef& def) {
  def = SplineSurfDef{};
  if (IgesReadInt() != 114) return 0;
  IgesReadInt();  // CTYPE
  IgesReadInt();  // PTYPE
  const int32_t m = IgesReadInt(), n = IgesReadInt();
  // Nothing is allocated from counts the Parameter data cannot hold: the breakpoints, and 48
  // coefficients for each of the M x (N + 1) patches read.
  if (m < 1 || n < 1 || !IgesCountFits(int64_t(m) + n + 2, 1) ||
      !IgesCountFits(int64_t(m) * (int64_t(n) + 1), 48))
    return 0;
  std::vector<double> tu(size_t(m) + 1), tv(size_t(n) + 1);
  for (double& t : tu) t = IgesReadReal();
  for (double& t : tv) t = IgesReadReal();
  for (size_t i = 1; i < tu.size(); ++i)
    if (!(tu[i] >= tu[i - 1])) return 0;
  for (size_t j = 1; j < tv.size(); ++j)
    if (!(tv[j] >= tv[j - 1])) return 0;
  def.degreeU = def.degreeV = 3;
  def.ctrlU = uint32_t(3 * m + 1);
  def.ctrlV = uint32_t(3 * n + 1);
  def.knotCountU = uint32_t(m + 1);
  def.knotCountV = uint32_t(n + 1);
  for (double t : tu) def.knots.push_back(Knot{t, 3});
  for (double t : tv) def.knots.push_back(Knot{t, 3});
  def.ctrl.assign(size_t(def.ctrlU) * def.ctrlV, Ctrl{0, 0, 0, 1});
  // Power basis to Bezier on [0, 1]: b_k = sum over a of c(k, a) / c(3, a) times the
  // coefficient of s^a.
  static const double kToBezier[4][4] = {
      {1, 0, 0, 0}, {1, 1.0 / 3, 0, 0}, {1, 2.0 / 3, 1.0 / 3, 0}, {1, 1, 1, 1}};
  for (int32_t i = 0; i < m; ++i) {
    const double hu = tu[size_t(i) + 1] - tu[size_t(i)];
    for (int32_t j = 0; j <= n; ++j) {
      double c[3][4][4];  // coordinate, power of v, power of s (u fastest in the file)
      for (auto& coord : c)
        for (auto& row : coord)
          for (double& x : row) x = IgesReadReal();
      if (j == n) continue;  // the set after each u span's patches carries nothing of the surface
      const double hv = tv[size_t(j) + 1] - tv[size_t(j)];
      // The patch in the span's own lengths, then in 0..1 both ways.
      for (auto& coord : c)
        for (int b = 0; b < 4; ++b)
          for (int a = 0; a < 4; ++a) {
            const double su = std::fabs(hu - 1) > 1e-7 ? std::pow(hu, a) : 1.0;
            const double sv = std::fabs(hv - 1) > 1e-7 ? std::pow(hv, b) : 1.0;
            coord[b][a] *= su * sv;
          }
      for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l) {
          double p[3] = {0, 0, 0};
          for (int q = 0; q < 3; ++q)
            for (int a = 0; a < 4; ++a)
              for (int b = 0; b < 4; ++b) p[q] += kToBezier[k][a] * kToBezier[l][b] * c[q][b][a];
          Ctrl& t = def.ctrl[size_t(3 * j + l) * def.ctrlU + size_t(3 * i + k)];
          t.x = p[0], t.y = p[1], t.z = p[2], t.w = 1;
        }
    }
  }
  for (Ctrl& c : def.ctrl) {
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return 0;
    TPt3d p{c.x, c.y, c.z};
    ImportTransformPos(p);
    c.x = p.x, c.y = p.y, c.z = p.z;
  }
  if (!def.Consistent()) return 0;
  if (ClosedU(def, xAccuracy)) def.flags |= kSurfClosedU;
  if (ClosedV(def, xAccuracy)) def.flags |= kSurfClosedV;
  def.RemoveNullPatches();
  if (def.knotCountU < 2 || def.knotCountV < 2) return -1;
  return 1;
}

void IgesReadSurfaceCurve(int32_t pointer, Geom::Spline& s) { SurfaceCurve(pointer, s); }

namespace {
bool SurfaceCurve(int32_t pointer, Geom::Spline& s) {
  s.reset();
  s.set_degree(0);
  if (!IgesDirPointerValid(pointer)) return true;
  IgesLoadLine(IgesDirectoryLine(pointer));
  IgesDirRecord d;
  IgesReadDirEntry(d);
  if (!IgesParamPointerValid(d.paramPointer)) return true;
  const IgesTransforms saved = IgesSaveTransforms();
  if (d.type == 102) {
    // A composite of the curves above or of composites of them, each placed by its own matrix
    // inside the composite's, joined end to start into one spline; one that does not chain
    // gives nothing.
    const CompositeStep step(pointer);
    bool ok = step.ok;
    if (ok && IgesApplyMatrix(d.matrixPointer, false)) {
      IgesLoadLine(IgesParameterLine(d.paramPointer));
      IgesReadInt();
      const int32_t n = IgesReadInt();
      if (n >= 1 && IgesCountFits(n, 1)) {
        std::vector<int32_t> members(static_cast<size_t>(n));
        for (int32_t& m : members) m = IgesReadInt();
        bool chained = true;
        for (size_t i = 0; ok && chained && i < members.size(); ++i) {
          Geom::Spline piece;
          ok = SurfaceCurve(members[i], piece);
          if (piece.k_count() < 2) continue;  // a piece without extent adds nothing
          if (s.k_count() < 2) {
            s = std::move(piece);
            continue;
          }
          const TPt3d e = s.ep(), st = piece.sp();
          chained = std::fabs(e.x - st.x) <= xAccuracy && std::fabs(e.y - st.y) <= xAccuracy &&
                    std::fabs(e.z - st.z) <= xAccuracy && JoinSpline(std::move(piece), s);
        }
        if (!ok || !chained) {
          s.reset();
          s.set_degree(0);
        }
      }
    }
    if (s.c_count() > 0) s.calc_bbox();
    IgesRestoreTransforms(saved);
    return ok;
  }
  if (IgesApplyMatrix(d.matrixPointer, false)) {
    IgesLoadLine(IgesParameterLine(d.paramPointer));
    if (d.type == 110) {
      TPt3d a, b;
      IgesReadLine(a, b);
      LineSpline(a, b, s);
    } else if (d.type == 100) {
      // Counter-clockwise in its own plane z = ZT, placed with the rest.
      const IgesArc arc = IgesReadArc();
      if (arc.radius > kTiny && std::isfinite(arc.radius)) {
        EllipseArcSpline(arc.radius, arc.radius, arc.start - arc.centre, arc.end - arc.centre, s);
        for (int32_t i = 0; i < s.c_count(); ++i) {
          Ctrl& c = s.ctrl(i);
          c.x += arc.centre.x;
          c.y += arc.centre.y;
          c.z = arc.centre.z;
        }
      }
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
  return true;
}
}  // namespace

void RegisterIgesSurfaceReaders() {
  RegisterIgesEntityReader(108, IgesReadPlane);
  RegisterIgesEntityReader(114, IgesReadParamSurface);
  RegisterIgesEntityReader(118, IgesReadRuledSurface);
  RegisterIgesEntityReader(120, IgesReadRevolvedSurface);
  RegisterIgesEntityReader(122, IgesReadTabulatedCylinder);
  RegisterIgesEntityReader(128, IgesReadBSplineSurface);
  RegisterIgesEntityReader(140, IgesReadOffsetSurface);
  RegisterIgesEntityReader(143, IgesReadBoundedSurface);
  RegisterIgesEntityReader(144, IgesReadTrimmedSurface);
}

bool IgesReadModelCurves(int32_t pointer, std::vector<Geom::Spline>& out) {
  return ReadModelCurves(pointer, out);
}

bool IgesReadParamCurves(int32_t pointer, std::vector<Geom::Spline>& out) {
  return ReadParamCurves(pointer, out);
}

bool IgesLoopFromSplines(const std::vector<Geom::Spline>& pieces, bool modelSpace,
                         SBiSplineLoop2& loop) {
  loop = SBiSplineLoop2{};
  for (const Geom::Spline& p : pieces)
    if (!(modelSpace ? ToModelLoopCurve(p, loop.curves.emplace_back())
                     : ToLoopCurve(p, loop.curves.emplace_back())))
      return false;
  return !loop.curves.empty();
}

bool IgesFaceSurfaceType(int16_t type) {
  switch (type) {
    case 114: case 118: case 120: case 122: case 128: case 140: case 190: case 192: case 194:
    case 196: case 198:
      return true;
    default: return false;
  }
}

uint64_t IgesReadFaceSheet(int32_t surface, std::vector<SBiSplineLoop2>& loops, int trimOption) {
  return SheetOnBase(surface, loops, false, false, trimOption).bodyId;
}

uint64_t IgesReadWholeFaceSheet(int32_t surface) {
  std::vector<SBiSplineLoop2> none;
  return SheetOnBase(surface, none, true, false, 0).bodyId;
}

void IgesClearEntityFailure() { ClearEntityFailure(); }

IgesExactSheetBuilder& IgesExactSheetBuilderSlot() {
  static IgesExactSheetBuilder builder = [](const CUiSurface* surface, int loopCount,
                                            SBiSplineLoop2* loops, int trimOption, int strict) {
    return BiSheetSurf(surface, loopCount, loops, trimOption, strict);
  };
  return builder;
}
