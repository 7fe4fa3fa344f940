#include "exchange/iges/iges_surfaces.h"

#include <cmath>

#include "exchange/iges/iges_curves.h"
#include "exchange/iges/iges_entity.h"
#include "exchange/iges/iges_reader.h"
#include "exchange/iges/iges_splines.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_conics.h"
#include "solids/bi/body_interface.h"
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

IgesEntityResult ReadPlane(const IgesEntityCall&) {
  IgesReadInt();
  const double a = IgesReadReal(), b = IgesReadReal(), c = IgesReadReal();
  IgesReadReal();  // D
  const int32_t boundary = IgesReadInt();
  if (boundary == 0) {
    IgesEntityFailed(7);  // an unbounded plane has no sheet
    return {};
  }
  if (std::sqrt(a * a + b * b + c * c) < kTiny) {
    IgesEntityFailedText("");
    return {};
  }
  // A bounded plane is trimmed by its boundary in the plane's parameter space, which the
  // modeller's spline sheets do not take yet.
  ClearModellerError();
  const int was = BiErrorSilent(1);
  BiErrorSet(kBiErrNotAvailable);
  BiErrorSilent(was);
  FailFromModeller();
  return {};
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
  if (ClosedU(def, xAccuracy)) def.flags |= kSurfClosedU | (periodicU ? uint32_t(kSurfPeriodicU) : 0u);
  if (ClosedV(def, xAccuracy)) def.flags |= kSurfClosedV | (periodicV ? uint32_t(kSurfPeriodicV) : 0u);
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
}
