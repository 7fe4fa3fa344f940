// The body interface's modeller over OpenCASCADE: the module "Marsk_Bi.so". Shapes keep their
// faces, edges and vertices in TopExp::MapShapes order (which BinTools keeps through a write
// and read); every operation reports, per result entity, the input entities it came from, read
// from the algorithm's own history (Modified, Generated, IsDeleted).
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include <BRepAdaptor_Curve.hxx>
#include <BRepOffsetAPI_NormalProjection.hxx>
#include <BRepProj_Projection.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <gp_Lin.hxx>
#include <Extrema_ExtPC.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepTools.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <BRep_Builder.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeConstruct_ProjectCurveOnSurface.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Solid.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <gp_Pln.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Reader.hxx>
#include <StepBasic_Product.hxx>
#include <StepRepr_RepresentationItem.hxx>
#include <TCollection_HAsciiString.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopLoc_Location.hxx>
#include <BinTools.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopAbs.hxx>
#include <TopExp.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt2d.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Trsf.hxx>

#include <ShapeCustom_Surface.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Shape.hxx>
#include <ShapeFix_Wire.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <BRepLib.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRepOffsetAPI_MakeFilling.hxx>
#include <GeomLib.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <ElSLib.hxx>
#include <Geom_BezierSurface.hxx>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "solids/bi/kernel.h"
#include "solids/bi/occt/occt_isolated.h"
#include "solids/bi/occt/occt_mass.h"
#include "solids/bi/occt/occt_silhouette.h"
#include "solids/bi/occt/occt_solid_mesh.h"
#include <BRepClass3d_SolidClassifier.hxx>

// A part's shape is read in well under a second; what OpenCASCADE's reader holds is a small
// multiple of the bytes, so a block's limit grows with the block.
static bi::occt::IsolatedLimits ShapeReadLimits(size_t len) {
  bi::occt::IsolatedLimits l;
  l.seconds = 120;
  l.bytes = std::max(size_t(1) << 30, len * 100);
  return l;
}

// A translation of a large assembly takes minutes and gigabytes; one that takes more is stuck.
static bi::occt::IsolatedLimits StepReadLimits(const char* path) {
  bi::occt::IsolatedLimits l;
  l.seconds = 600;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  l.bytes = std::max(size_t(4) << 30, ec ? size_t(0) : size_t(size) * 100);
  return l;
}

namespace bi {
namespace {

gp_Pnt P(const CBiPoint& p) { return gp_Pnt(p.x, p.y, p.z); }

// The parameters of the point of the surface nearest p; false when none is found. The plain
// projector can settle on a far local minimum of a surface of many spans (a revolved spline
// near its pole, a point on its rim): past `near` of the surface, shape healing's projector,
// which starts from the surface's own grid of points, has the last word.
bool NearestOnSurface(const Handle(Geom_Surface)& s, const gp_Pnt& p, double near, double& u,
                      double& v) {
  GeomAPI_ProjectPointOnSurf proj(p, s);
  double best = Precision::Infinite();
  if (proj.NbPoints() > 0) {
    proj.LowerDistanceParameters(u, v);
    best = proj.LowerDistance();
    if (best <= near) return true;
  }
  Handle(ShapeAnalysis_Surface) healing = new ShapeAnalysis_Surface(s);
  const gp_Pnt2d uv = healing->ValueOfUV(p, near);
  if (healing->Gap() < best) {
    u = uv.X(), v = uv.Y();
    best = healing->Gap();
  }
  return best < Precision::Infinite();
}

CBiPoint B(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }
SBiFacetPoint F(const gp_Pnt& p) { return {float(p.X()), float(p.Y()), float(p.Z())}; }

// A rigid motion with a uniform scale as OpenCASCADE's exact transformation; false for any
// other map, which needs the general (approximating) one.
bool RigidTrsf(const double (&m)[3][4], gp_Trsf& tr) {
  double l[3];
  for (int c = 0; c < 3; ++c) l[c] = std::sqrt(m[0][c] * m[0][c] + m[1][c] * m[1][c] + m[2][c] * m[2][c]);
  for (int c = 0; c < 3; ++c) {
    int d = (c + 1) % 3;
    double dot = m[0][c] * m[0][d] + m[1][c] * m[1][d] + m[2][c] * m[2][d];
    if (std::fabs(l[c] - l[0]) > 1e-9 * l[0] || std::fabs(dot) > 1e-9 * l[0] * l[0]) return false;
  }
  tr.SetValues(m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0],
               m[2][1], m[2][2], m[2][3]);
  return true;
}

// ---- Neutral geometry ---------------------------------------------------------------------------

CBiVector V(const gp_Dir& d) { return {d.X(), d.Y(), d.Z()}; }
gp_Dir D(const CBiVector& v) { return gp_Dir(v.x, v.y, v.z); }

void SplineToNeutral(Handle(Geom_BSplineCurve) c, NeutralCurve& n) {
  n = NeutralCurve();
  n.kind = kSplineCurve;
  n.periodic = c->IsPeriodic();
  if (n.periodic) {
    c = Handle(Geom_BSplineCurve)::DownCast(c->Copy());
    c->SetNotPeriodic();
  }
  if (c->Multiplicity(1) < c->Degree() + 1 || c->Multiplicity(c->NbKnots()) < c->Degree() + 1) {
    // Unclamped ends: the neutral knots are clamped, so cut the curve to its own range.
    c = Handle(Geom_BSplineCurve)::DownCast(c->Copy());
    c->Segment(c->FirstParameter(), c->LastParameter());
  }
  n.degree = c->Degree();
  n.rational = c->IsRational();
  for (int i = 1; i <= c->NbKnots(); ++i) n.knots.push_back(c->Knot(i)), n.mults.push_back(c->Multiplicity(i));
  for (int i = 1; i <= c->NbPoles(); ++i) {
    gp_Pnt p = c->Pole(i);
    n.poles.insert(n.poles.end(), {p.X(), p.Y(), p.Z(), c->Weight(i)});
  }
  n.closed = c->StartPoint().Distance(c->EndPoint()) < 1e-9;
}

// A curve of any kind as a neutral curve: lines and conics as themselves (a line by its
// position and unit direction), anything else bounded as a B-spline.
bool CurveToNeutral(Handle(Geom_Curve) c, NeutralCurve& n) {
  while (c->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)) &&
         !Handle(Geom_TrimmedCurve)::DownCast(c)->BasisCurve()->IsKind(STANDARD_TYPE(Geom_BSplineCurve)))
    c = Handle(Geom_TrimmedCurve)::DownCast(c)->BasisCurve();
  n = NeutralCurve();
  if (auto l = Handle(Geom_Line)::DownCast(c)) {
    n.kind = kLineCurve;
    n.origin = B(l->Position().Location());
    n.vec = V(l->Position().Direction());
    return true;
  }
  if (auto k = Handle(Geom_Conic)::DownCast(c)) {
    const gp_Ax2& ax = k->Position();
    n.kind = kEllipseCurve;
    n.origin = B(ax.Location());
    n.vec = V(ax.XDirection());
    n.normal = V(ax.Direction());
    if (auto ci = Handle(Geom_Circle)::DownCast(c)) {
      n.major = ci->Radius();
      n.ratio = 1;
      return true;
    }
    if (auto e = Handle(Geom_Ellipse)::DownCast(c)) {
      n.major = e->MajorRadius();
      n.ratio = e->MinorRadius() / e->MajorRadius();
      return true;
    }
    return false;  // a parabola or hyperbola of no bounds
  }
  if (Precision::IsInfinite(c->FirstParameter()) || Precision::IsInfinite(c->LastParameter())) return false;
  SplineToNeutral(GeomConvert::CurveToBSplineCurve(c), n);
  return true;
}

// The surface's kind, 1 to 8, and its data. `flip` is set when the surface's own frame is
// left-handed: the neutral frame is right-handed, so the surface normal turns the other way.
bool SurfaceToNeutral(Handle(Geom_Surface) s, NeutralSurface& n, bool& flip) {
  flip = false;
  while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
  n = NeutralSurface();
  auto frame = [&](const gp_Ax3& a) {
    n.origin = B(a.Location());
    n.ref = V(a.XDirection());
    n.axis = V(a.XDirection().Crossed(a.YDirection()));
    return !a.Direct();
  };
  if (auto p = Handle(Geom_Plane)::DownCast(s)) {
    n.kind = kPlaneSurface;
    frame(p->Position());  // the normal X x Y keeps both the parametrisation and the normal
    return true;
  }
  if (auto p = Handle(Geom_SphericalSurface)::DownCast(s)) {
    n.kind = kSphereSurface;
    flip = frame(p->Position());
    n.r1 = p->Radius();
    return true;
  }
  if (auto p = Handle(Geom_CylindricalSurface)::DownCast(s)) {
    n.kind = kConeSurface;
    flip = frame(p->Position());
    n.r1 = p->Radius();
    return true;
  }
  if (auto p = Handle(Geom_ConicalSurface)::DownCast(s)) {
    n.kind = kConeSurface;
    flip = frame(p->Position());
    n.r1 = p->RefRadius();
    n.angle = flip ? -p->SemiAngle() : p->SemiAngle();
    return true;
  }
  if (auto p = Handle(Geom_ToroidalSurface)::DownCast(s)) {
    n.kind = kTorusSurface;
    flip = frame(p->Position());
    n.r1 = p->MajorRadius();
    n.r2 = p->MinorRadius();
    return true;
  }
  if (auto p = Handle(Geom_SurfaceOfRevolution)::DownCast(s)) {
    n.kind = kSpunSurface;
    n.origin = B(p->Axis().Location());
    n.axis = V(p->Axis().Direction());
    n.profile.emplace_back();
    return CurveToNeutral(p->BasisCurve(), n.profile[0]);
  }
  if (auto p = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s)) {
    n.kind = kExtrudedSurface;
    n.axis = V(p->Direction());
    n.profile.emplace_back();
    if (!CurveToNeutral(p->BasisCurve(), n.profile[0])) return false;
    n.origin = n.profile[0].origin;
    return true;
  }
  if (auto p = Handle(Geom_OffsetSurface)::DownCast(s)) {
    n.kind = kOffsetSurface;
    n.r1 = p->Offset();
    n.base.emplace_back();
    bool baseFlip = false;
    if (!SurfaceToNeutral(p->BasisSurface(), n.base[0], baseFlip) || baseFlip) return false;
    n.origin = n.base[0].origin;
    n.axis = n.base[0].axis;
    return true;
  }
  Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(s);
  if (b.IsNull()) {
    double u0, u1, v0, v1;
    s->Bounds(u0, u1, v0, v1);
    for (double x : {u0, u1, v0, v1})
      if (Precision::IsInfinite(x)) return false;
    b = GeomConvert::SurfaceToBSplineSurface(s);
  } else if (b->IsUPeriodic() || b->IsVPeriodic()) {
    b = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
    n.periodicU = b->IsUPeriodic(), n.periodicV = b->IsVPeriodic();
    if (b->IsUPeriodic()) b->SetUNotPeriodic();
    if (b->IsVPeriodic()) b->SetVNotPeriodic();
  }
  if (b->UMultiplicity(1) < b->UDegree() + 1 || b->UMultiplicity(b->NbUKnots()) < b->UDegree() + 1 ||
      b->VMultiplicity(1) < b->VDegree() + 1 || b->VMultiplicity(b->NbVKnots()) < b->VDegree() + 1) {
    // Unclamped ends: cut the surface to its own parameter range, which clamps it.
    double u0, u1, v0, v1;
    b->Bounds(u0, u1, v0, v1);
    b = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
    b->Segment(u0, u1, v0, v1);
  }
  n.kind = kSplineSurface;
  n.degU = b->UDegree(), n.degV = b->VDegree(), n.nU = b->NbUPoles(), n.nV = b->NbVPoles();
  n.rational = b->IsURational() || b->IsVRational();
  n.closedU = b->IsUClosed(), n.closedV = b->IsVClosed();
  for (int i = 1; i <= b->NbUKnots(); ++i) n.knotsU.push_back(b->UKnot(i)), n.multsU.push_back(b->UMultiplicity(i));
  for (int i = 1; i <= b->NbVKnots(); ++i) n.knotsV.push_back(b->VKnot(i)), n.multsV.push_back(b->VMultiplicity(i));
  for (int i = 1; i <= n.nU; ++i)
    for (int j = 1; j <= n.nV; ++j) {
      gp_Pnt p = b->Pole(i, j);
      n.poles.insert(n.poles.end(), {p.X(), p.Y(), p.Z(), b->Weight(i, j)});
    }
  return true;
}

// The parameter-space curve of an edge of a face, in the direction the face's loop runs. With
// arcsAsSplines a circle comes as the B-spline of its own piece, which keeps the range that a
// whole circle would lose.
void PCurveToNeutral(const TopoDS_Edge& e, const TopoDS_Face& f, NeutralCurve& n, bool arcsAsSplines = false) {
  double a = 0, b = 0;
  Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(e, f, a, b);
  if (c.IsNull()) return;
  const bool along = e.Orientation() != TopAbs_REVERSED;
  while (auto t = Handle(Geom2d_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
  n = NeutralCurve();
  if (Handle(Geom2d_Line)::DownCast(c)) {
    gp_Pnt2d p = c->Value(along ? a : b), q = c->Value(along ? b : a);
    n.kind = kLineCurve;
    n.origin = {p.X(), p.Y(), 0};
    n.vec = {q.X() - p.X(), q.Y() - p.Y(), 0};
    return;
  }
  if (auto ci = Handle(Geom2d_Circle)::DownCast(c); ci && !arcsAsSplines) {
    const gp_Ax22d& ax = ci->Position();
    const bool ccw = ax.XDirection().Crossed(ax.YDirection()) > 0;
    n.kind = kEllipseCurve;
    n.origin = {ax.Location().X(), ax.Location().Y(), 0};
    n.vec = {ax.XDirection().X(), ax.XDirection().Y(), 0};
    n.normal = {0, 0, ccw == along ? 1.0 : -1.0};
    n.major = ci->Radius();
    n.ratio = 1;
    return;
  }
  Handle(Geom2d_BSplineCurve) s = Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(c, a, b));
  if (!along) s->Reverse();
  if (s->IsPeriodic()) s->SetNotPeriodic();
  n.kind = kSplineCurve;
  n.degree = s->Degree();
  n.rational = s->IsRational();
  for (int i = 1; i <= s->NbKnots(); ++i) n.knots.push_back(s->Knot(i)), n.mults.push_back(s->Multiplicity(i));
  for (int i = 1; i <= s->NbPoles(); ++i) {
    gp_Pnt2d p = s->Pole(i);
    n.poles.insert(n.poles.end(), {p.X(), p.Y(), 0.0, s->Weight(i)});
  }
}

int SurfaceClassOf(Handle(Geom_Surface) s) {
  while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
  if (s->IsKind(STANDARD_TYPE(Geom_Plane))) return 1;
  if (s->IsKind(STANDARD_TYPE(Geom_SphericalSurface))) return 2;
  if (s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface)) || s->IsKind(STANDARD_TYPE(Geom_ConicalSurface))) return 3;
  if (s->IsKind(STANDARD_TYPE(Geom_ToroidalSurface))) return 4;
  if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution))) return 6;
  if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion))) return 7;
  if (s->IsKind(STANDARD_TYPE(Geom_OffsetSurface))) return 8;
  return 5;  // B-spline, Bezier and any other kind travel as B-spline surfaces
}

// ---- Neutral geometry to OpenCASCADE (the interface has checked every number) ----------------

Handle(Geom_Curve) MakeCurve(const NeutralCurve& n) {
  switch (n.kind) {
    case kLineCurve: return new Geom_Line(P(n.origin), D(n.vec));
    case kEllipseCurve: {
      gp_Ax2 ax(P(n.origin), D(n.normal), D(n.vec));
      if (n.ratio >= 1 - 1e-12) return new Geom_Circle(ax, n.major);
      return new Geom_Ellipse(ax, n.major, n.major * n.ratio);
    }
    case kSplineCurve: {
      const int np = int(n.poles.size() / 4), nk = int(n.knots.size());
      TColgp_Array1OfPnt poles(1, np);
      TColStd_Array1OfReal weights(1, np), knots(1, nk);
      TColStd_Array1OfInteger mults(1, nk);
      for (int i = 0; i < np; ++i) {
        poles(i + 1) = gp_Pnt(n.poles[size_t(4 * i)], n.poles[size_t(4 * i + 1)], n.poles[size_t(4 * i + 2)]);
        weights(i + 1) = n.poles[size_t(4 * i + 3)];
      }
      for (int i = 0; i < nk; ++i) knots(i + 1) = n.knots[size_t(i)], mults(i + 1) = n.mults[size_t(i)];
      if (n.rational) return new Geom_BSplineCurve(poles, weights, knots, mults, n.degree);
      return new Geom_BSplineCurve(poles, knots, mults, n.degree);
    }
    default: return nullptr;
  }
}

// The shape swept by the angle about the axis; a full turn is made as one, so the seam closes
// exactly.
TopoDS_Shape RevolveShape(const TopoDS_Shape& shape, const gp_Ax1& ax, double angle) {
  BRepPrimAPI_MakeRevol mk = std::fabs(std::fabs(angle) - 2 * M_PI) < 1e-12 ? BRepPrimAPI_MakeRevol(shape, ax)
                                                                             : BRepPrimAPI_MakeRevol(shape, ax, angle);
  if (!mk.IsDone()) throw Standard_Failure("the revolve failed");
  return mk.Shape();
}

// A model-space curve (its knots written out, one per pole plus the degree plus one) as the
// neutral B-spline that MakeCurve takes: repeated knots become multiplicities.
NeutralCurve SplineOfModelCurve(const Kernel::ModelCurve& c) {
  NeutralCurve nc;
  nc.kind = kSplineCurve;
  nc.degree = c.degree;
  nc.rational = c.rational;
  nc.poles = c.poles;
  for (double k : c.knots) {
    if (!nc.knots.empty() && k == nc.knots.back()) {
      ++nc.mults.back();
    } else {
      nc.knots.push_back(k);
      nc.mults.push_back(1);
    }
  }
  return nc;
}

Handle(Geom_Surface) MakeSurface(const NeutralSurface& n) {
  auto ax3 = [&] { return gp_Ax3(P(n.origin), D(n.axis), D(n.ref)); };
  switch (n.kind) {
    case kPlaneSurface: return new Geom_Plane(ax3());
    case kSphereSurface: return new Geom_SphericalSurface(ax3(), n.r1);
    case kConeSurface:
      if (n.angle == 0) return new Geom_CylindricalSurface(ax3(), n.r1);
      return new Geom_ConicalSurface(ax3(), n.angle, n.r1);
    case kTorusSurface: return new Geom_ToroidalSurface(ax3(), n.r1, n.r2);
    case kSplineSurface: {
      TColgp_Array2OfPnt poles(1, n.nU, 1, n.nV);
      TColStd_Array2OfReal weights(1, n.nU, 1, n.nV);
      for (int i = 0; i < n.nU; ++i)
        for (int j = 0; j < n.nV; ++j) {
          const double* p = &n.poles[4 * (size_t(i) * size_t(n.nV) + size_t(j))];
          poles(i + 1, j + 1) = gp_Pnt(p[0], p[1], p[2]);
          weights(i + 1, j + 1) = p[3];
        }
      TColStd_Array1OfReal ku(1, int(n.knotsU.size())), kv(1, int(n.knotsV.size()));
      TColStd_Array1OfInteger mu(1, int(n.multsU.size())), mv(1, int(n.multsV.size()));
      for (size_t i = 0; i < n.knotsU.size(); ++i) ku(int(i) + 1) = n.knotsU[i], mu(int(i) + 1) = n.multsU[i];
      for (size_t i = 0; i < n.knotsV.size(); ++i) kv(int(i) + 1) = n.knotsV[i], mv(int(i) + 1) = n.multsV[i];
      if (n.rational) return new Geom_BSplineSurface(poles, weights, ku, kv, mu, mv, n.degU, n.degV);
      return new Geom_BSplineSurface(poles, ku, kv, mu, mv, n.degU, n.degV);
    }
    case kSpunSurface:
      return new Geom_SurfaceOfRevolution(MakeCurve(n.profile.at(0)), gp_Ax1(P(n.origin), D(n.axis)));
    case kExtrudedSurface: return new Geom_SurfaceOfLinearExtrusion(MakeCurve(n.profile.at(0)), D(n.axis));
    case kOffsetSurface: return new Geom_OffsetSurface(MakeSurface(n.base.at(0)), n.r1);
    default: return nullptr;
  }
}

// The surface a sheet is trimmed on: a spline closed in a direction the neutral surface calls
// periodic is made periodic, so loops may cross its seam.
Handle(Geom_Surface) MakeTrimmingSurface(const NeutralSurface& n) {
  Handle(Geom_Surface) surface = MakeSurface(n);
  if (surface.IsNull()) throw Standard_Failure("no surface");
  if (Handle(Geom_BSplineSurface) spline = Handle(Geom_BSplineSurface)::DownCast(surface)) {
    if (n.periodicU && spline->IsUClosed()) spline->SetUPeriodic();
    if (n.periodicV && spline->IsVClosed()) spline->SetVPeriodic();
  }
  return surface;
}

// A shape with the interface's view of its topology: seam and degenerated edges, and the
// vertices only they use, are artefacts of the parametrisation and stay out.
// ---- Shape lists ----------------------------------------------------------------------------

TopoDS_Edge ProfileEdgeOf(const ProfileEdge& e) {
  switch (e.kind) {
    case ProfileEdge::kLine:
      return BRepBuilderAPI_MakeEdge(P(e.a), P(e.b)).Edge();
    case ProfileEdge::kEllipse: {
      const gp_Ax2 ax(P(e.centre), gp_Dir(e.normal.x, e.normal.y, e.normal.z),
                      gp_Dir(e.major.x, e.major.y, e.major.z));
      const double r = std::sqrt(e.major.x * e.major.x + e.major.y * e.major.y +
                                 e.major.z * e.major.z);
      Handle(Geom_Curve) c;
      if (e.ratio == 1) c = new Geom_Circle(gp_Circ(ax, r));
      else c = new Geom_Ellipse(gp_Elips(ax, r, r * e.ratio));
      // A negative sweep runs clockwise about the normal: the same arc, reversed.
      if (e.end >= e.start) return BRepBuilderAPI_MakeEdge(c, e.start, e.end).Edge();
      return TopoDS::Edge(BRepBuilderAPI_MakeEdge(c, e.end, e.start).Edge().Reversed());
    }
    case ProfileEdge::kSpline: {
      const int n = int(e.controls.size());
      TColgp_Array1OfPnt poles(1, n);
      TColStd_Array1OfReal weights(1, n);
      for (int i = 0; i < n; ++i) {
        poles(i + 1) = P(e.controls[size_t(i)]);
        weights(i + 1) = e.weights[size_t(i)];
      }
      std::vector<double> k;
      std::vector<int> m;
      for (double v : e.knots) {
        if (!k.empty() && std::fabs(v - k.back()) < 1e-12) ++m.back();
        else k.push_back(v), m.push_back(1);
      }
      TColStd_Array1OfReal knots(1, int(k.size()));
      TColStd_Array1OfInteger mults(1, int(k.size()));
      for (size_t i = 0; i < k.size(); ++i) {
        knots(int(i) + 1) = k[i];
        mults(int(i) + 1) = m[i];
      }
      Handle(Geom_BSplineCurve) c = e.rational
                                        ? new Geom_BSplineCurve(poles, weights, knots, mults, e.degree)
                                        : new Geom_BSplineCurve(poles, knots, mults, e.degree);
      return BRepBuilderAPI_MakeEdge(c).Edge();
    }
  }
  throw Standard_Failure("unknown edge");
}

// A spline edge becomes one edge per piece between its knots where it is less than twice
// differentiable (corners of joined lines, the joins of a profile made into one spline).
// OpenCASCADE's area and volume integration over a face bounded by such an edge does not break at
// those knots and gives wrong masses (a joined triangle of area 6 read 4.73, a joined circle 0.5 %
// too large); the pieces meet exactly, so the shape is the same.
void AddProfileEdges(BRepBuilderAPI_MakeWire& mw, const ProfileEdge& e) {
  const TopoDS_Edge edge = ProfileEdgeOf(e);
  if (e.kind != ProfileEdge::kSpline) return mw.Add(edge);
  double f = 0, l = 0;
  Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(BRep_Tool::Curve(edge, f, l));
  if (c.IsNull()) return mw.Add(edge);
  std::vector<int> cuts{c->FirstUKnotIndex()};
  for (int i = c->FirstUKnotIndex() + 1; i < c->LastUKnotIndex(); ++i)
    if (c->Multiplicity(i) >= std::max(1, c->Degree() - 1)) cuts.push_back(i);
  cuts.push_back(c->LastUKnotIndex());
  if (cuts.size() == 2) return mw.Add(edge);
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    Handle(Geom_BSplineCurve) piece = GeomConvert::SplitBSplineCurve(c, cuts[i], cuts[i + 1], true);
    mw.Add(BRepBuilderAPI_MakeEdge(piece).Edge());
  }
}

TopoDS_Wire ProfileWireOf(const ProfileShape& shape) {
  BRepBuilderAPI_MakeWire mw;
  for (const ProfileEdge& e : shape) AddProfileEdges(mw, e);
  if (!mw.IsDone()) throw Standard_Failure("the edges of a shape do not join");
  return mw.Wire();
}

// The closed shapes become planar faces: a shape inside an odd number of others is a hole of
// the innermost one around it; open shapes are kept as wires (they sweep into sheets).
void ProfileFacesOf(const std::vector<ProfileShape>& shapes, std::vector<TopoDS_Shape>& out) {
  std::vector<TopoDS_Wire> closed;
  std::vector<TopoDS_Face> plain;
  for (const ProfileShape& sh : shapes) {
    TopoDS_Wire w = ProfileWireOf(sh);
    if (!w.Closed()) {
      out.push_back(w);
      continue;
    }
    BRepBuilderAPI_MakeFace mf(w, true);
    if (!mf.IsDone()) throw Standard_Failure("a closed shape is not planar");
    closed.push_back(w);
    plain.push_back(mf.Face());
  }
  const size_t n = closed.size();
  std::vector<std::vector<size_t>> inside(n);  // the shapes that contain shape i
  for (size_t i = 0; i < n; ++i) {
    TopExp_Explorer v(closed[i], TopAbs_VERTEX);
    const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(v.Current()));
    for (size_t j = 0; j < n; ++j) {
      if (i == j) continue;
      BRepClass_FaceClassifier cls(plain[j], p, 1e-9);
      if (cls.State() == TopAbs_IN) inside[i].push_back(j);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (inside[i].size() % 2 != 0) continue;  // a hole
    BRepBuilderAPI_MakeFace mf(plain[i]);
    for (size_t h = 0; h < n; ++h) {
      if (inside[h].size() != inside[i].size() + 1) continue;
      if (std::find(inside[h].begin(), inside[h].end(), i) == inside[h].end()) continue;
      mf.Add(closed[h]);
    }
    ShapeFix_Face fix(mf.Face());
    fix.FixOrientation();
    fix.Perform();
    out.push_back(fix.Face());
  }
}

TopoDS_Shape OneOrCompound(const std::vector<TopoDS_Shape>& parts) {
  if (parts.size() == 1) return parts[0];
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  for (const TopoDS_Shape& s : parts) b.Add(c, s);
  return c;
}

// The faces and shells sewn within gap into one closed shell and made a solid; null when they
// do not close into exactly one shell.
TopoDS_Shape ClosedSolidOf(const std::vector<TopoDS_Shape>& parts, double gap) {
  BRepBuilderAPI_Sewing sewing(gap);
  for (const TopoDS_Shape& p : parts) sewing.Add(p);
  sewing.Perform();
  const TopoDS_Shape sewn = sewing.SewedShape();
  if (sewn.IsNull()) return {};
  TopExp_Explorer x(sewn, TopAbs_SHELL);
  if (!x.More()) return {};
  const TopoDS_Shell shell = TopoDS::Shell(x.Current());
  x.Next();
  if (x.More() || !BRep_Tool::IsClosed(shell)) return {};
  BRepBuilderAPI_MakeSolid mk(shell);
  if (!mk.IsDone()) return {};
  ShapeFix_Solid fix;
  fix.Init(mk.Solid());
  fix.Perform();
  return fix.Solid();
}

// A solid that encloses a volume the right way out (a reversed shell measures negative).
bool PositiveSolid(const TopoDS_Shape& s) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(s, props);
  return props.Mass() > 1e-15;
}

// The sheets sewn within gap into one shell; null when they do not join into one.
TopoDS_Shape OneShellOf(const std::vector<TopoDS_Shape>& parts, double gap) {
  if (parts.size() == 1) return parts[0];
  BRepBuilderAPI_Sewing sewing(gap);
  for (const TopoDS_Shape& p : parts) sewing.Add(p);
  sewing.Perform();
  const TopoDS_Shape sewn = sewing.SewedShape();
  if (sewn.IsNull()) return {};
  TopExp_Explorer x(sewn, TopAbs_SHELL);
  if (!x.More()) return {};
  const TopoDS_Shape shell = x.Current();
  x.Next();
  return x.More() ? TopoDS_Shape() : shell;
}

// Lofted spans meet along curves interpolated through the same section points; they are sewn
// within this gap (metres), well above the approximation's drift and far below a feature.
constexpr double kLoftSewGap = 1e-5;

// A face of a facet body: the triangles it carries and no surface under them.
bool IsMeshFace(const TopoDS_Shape& f) {
  if (f.ShapeType() != TopAbs_FACE) return false;
  TopLoc_Location l;
  return BRep_Tool::Surface(TopoDS::Face(f), l).IsNull() && !BRep_Tool::Triangulation(TopoDS::Face(f), l).IsNull();
}

// The corners of every triangle of a facet face, placed and turned as the face is.
std::vector<std::array<gp_Pnt, 3>> MeshTriangles(const TopoDS_Face& f) {
  std::vector<std::array<gp_Pnt, 3>> out;
  TopLoc_Location loc;
  const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(f, loc);
  if (tri.IsNull()) return out;
  const gp_Trsf& tr = loc.Transformation();
  const bool reversed = f.Orientation() == TopAbs_REVERSED;
  out.reserve(size_t(tri->NbTriangles()));
  for (int i = 1; i <= tri->NbTriangles(); ++i) {
    int n[3];
    tri->Triangle(i).Get(n[0], n[1], n[2]);
    if (reversed) std::swap(n[1], n[2]);
    out.push_back({tri->Node(n[0]).Transformed(tr), tri->Node(n[1]).Transformed(tr), tri->Node(n[2]).Transformed(tr)});
  }
  return out;
}

// A triangle set is closed when each of its sides is met once each way round.
bool MeshClosed(const TopoDS_Face& f) {
  TopLoc_Location loc;
  const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(f, loc);
  if (tri.IsNull() || tri->NbTriangles() < 4) return false;
  std::map<std::pair<int, int>, int> sides;
  for (int i = 1; i <= tri->NbTriangles(); ++i) {
    int n[3];
    tri->Triangle(i).Get(n[0], n[1], n[2]);
    for (int k = 0; k < 3; ++k) sides[{n[k], n[(k + 1) % 3]}]++;
  }
  for (const auto& [side, count] : sides) {
    if (count != 1) return false;
    const auto back = sides.find({side.second, side.first});
    if (back == sides.end() || back->second != 1) return false;
  }
  return true;
}

// One face carrying the triangles (corner numbers into nodes) and no surface; null when every
// triangle is without area.
TopoDS_Face MeshFaceOf(const std::vector<gp_Pnt>& nodes, const std::vector<std::array<int32_t, 3>>& tris) {
  std::vector<std::array<int32_t, 3>> kept;
  for (const auto& t : tris) {
    const gp_Vec a(nodes[size_t(t[0])], nodes[size_t(t[1])]), b(nodes[size_t(t[0])], nodes[size_t(t[2])]);
    if (a.Crossed(b).Magnitude() > 1e-14) kept.push_back(t);
  }
  if (kept.empty()) return TopoDS_Face();
  Handle(Poly_Triangulation) tri = new Poly_Triangulation(int(nodes.size()), int(kept.size()), Standard_False);
  for (size_t i = 0; i < nodes.size(); ++i) tri->SetNode(int(i) + 1, nodes[i]);
  for (size_t i = 0; i < kept.size(); ++i)
    tri->SetTriangle(int(i) + 1, Poly_Triangle(kept[i][0] + 1, kept[i][1] + 1, kept[i][2] + 1));
  TopoDS_Face face;
  BRep_Builder().MakeFace(face, tri);
  return face;
}

// A facet face with every node moved by the map; turned round when the map mirrors.
TopoDS_Face MovedMeshFace(const TopoDS_Face& f, const std::function<gp_Pnt(const gp_Pnt&)>& map, bool mirrors) {
  TopLoc_Location loc;
  const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(f, loc);
  if (tri.IsNull()) return TopoDS_Face();
  const gp_Trsf& tr = loc.Transformation();
  std::vector<gp_Pnt> nodes;
  for (int k = 1; k <= tri->NbNodes(); ++k) nodes.push_back(map(tri->Node(k).Transformed(tr)));
  const bool turn = (f.Orientation() == TopAbs_REVERSED) != mirrors;
  std::vector<std::array<int32_t, 3>> tris;
  for (int i = 1; i <= tri->NbTriangles(); ++i) {
    int n[3];
    tri->Triangle(i).Get(n[0], n[1], n[2]);
    if (turn) std::swap(n[1], n[2]);
    tris.push_back({n[0] - 1, n[1] - 1, n[2] - 1});
  }
  return MeshFaceOf(nodes, tris);
}

// A facet body read back: one face of triangles whose corners are all finite nodes of it.
bool MeshShapeValid(const TopoDS_Shape& s) {
  TopExp_Explorer x(s, TopAbs_FACE);
  if (!x.More() || !IsMeshFace(x.Current())) return false;
  const TopoDS_Face f = TopoDS::Face(x.Current());
  x.Next();
  if (x.More()) return false;
  TopLoc_Location loc;
  const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(f, loc);
  if (tri->NbTriangles() < 1) return false;
  for (int k = 1; k <= tri->NbNodes(); ++k) {
    const gp_Pnt q = tri->Node(k);
    if (!std::isfinite(q.X()) || !std::isfinite(q.Y()) || !std::isfinite(q.Z())) return false;
  }
  for (int i = 1; i <= tri->NbTriangles(); ++i) {
    int n[3];
    tri->Triangle(i).Get(n[0], n[1], n[2]);
    for (int k : n)
      if (k < 1 || k > tri->NbNodes()) return false;
  }
  return true;
}

class OccShape : public Shape {
 public:
  explicit OccShape(const TopoDS_Shape& s) : shape_(s) { build(); }
  const TopoDS_Shape& shape() const { return shape_; }
  const Topology& topology() const override { return topo_; }
  const TopoDS_Shape& entity(int kind, int index) const {
    return kind == kFace ? faces_[size_t(index)] : kind == kEdge ? edges_[size_t(index)] : vertices_[size_t(index)];
  }
  // Index of a sub-shape in this shape's interface order, or -1.
  int indexOf(int kind, const TopoDS_Shape& s) const {
    const auto& m = kind == kFace ? faceIdx_ : kind == kEdge ? edgeIdx_ : vertexIdx_;
    int i = m.FindIndex(s);
    return i > 0 ? order_[kind][size_t(i - 1)] : -1;
  }

  bool isFacet() const override { return mesh_; }
  CBiBBox bodyBox(bool precise, const CBiTransform* t) const override {
    return mesh_ ? meshBox(shape_, t) : boxOf(shape_, precise, t);
  }
  CBiBBox box(int kind, int index, bool precise, const CBiTransform* t) const override {
    return mesh_ ? meshBox(entity(kind, index), t) : boxOf(entity(kind, index), precise, t);
  }
  CBiPoint vertexPoint(int index) const override {
    return B(BRep_Tool::Pnt(TopoDS::Vertex(vertices_[size_t(index)])));
  }

  // The slicing mesh replaces the faces' triangulations: the display's strips are made afresh
  // from a clean shape afterwards.
  bool solidMesh(const std::vector<int>& faces, const std::vector<double>& tols, Kernel::SolidMesh& out) const {
    if (mesh_) return facetSolidMesh(faces, out);  // the facets are the mesh; nothing to clean
    std::vector<TopoDS_Face> listed;
    for (int f : faces) listed.push_back(TopoDS::Face(faces_[size_t(f)]));
    meshedAt_ = 0;
    const bool done = occt::TessellateFaces(listed, faces, tols,
                                            [&](const TopoDS_Shape& e) { return indexOf(kEdge, e); }, out);
    BRepTools::Clean(shape_);
    return done;
  }

  // A facet body's listed face as the mesh: its triangles as they stand, each node with the
  // area-weighted mean of its facets' normals, and each side's twin across it (the corner
  // convention of occt::TessellateFaces: corner k's side runs from corner k-1 to corner k).
  bool facetSolidMesh(const std::vector<int>& faces, Kernel::SolidMesh& out) const {
    out = Kernel::SolidMesh();
    for (int face : faces) {
      const std::vector<std::array<gp_Pnt, 3>> tris = MeshTriangles(TopoDS::Face(faces_[size_t(face)]));
      const int32_t base = int32_t(out.positions.size() / 3);
      std::map<std::array<double, 3>, int32_t> node;
      std::vector<gp_Vec> sum;
      std::vector<std::array<int32_t, 3>> corners;
      for (const auto& c : tris) {
        std::array<int32_t, 3> n;
        for (int k = 0; k < 3; ++k) {
          const std::array<double, 3> key{c[size_t(k)].X(), c[size_t(k)].Y(), c[size_t(k)].Z()};
          auto [it, fresh] = node.emplace(key, int32_t(sum.size()));
          if (fresh) {
            sum.emplace_back(0, 0, 0);
            out.positions.insert(out.positions.end(), key.begin(), key.end());
          }
          n[size_t(k)] = it->second;
        }
        const gp_Vec facet = gp_Vec(c[0], c[1]).Crossed(gp_Vec(c[0], c[2]));
        for (int32_t v : n) sum[size_t(v)] += facet;
        corners.push_back(n);
      }
      for (const gp_Vec& v : sum) {
        const gp_Vec u = v.Magnitude() > 1e-300 ? v.Normalized() : gp_Vec(0, 0, 0);
        out.normals.insert(out.normals.end(), {u.X(), u.Y(), u.Z()});
      }
      const size_t first = out.facetVertices.size();
      std::map<std::pair<int32_t, int32_t>, size_t> side;  // directed side -> its triangle
      for (size_t t = 0; t < corners.size(); ++t)
        for (size_t k = 0; k < 3; ++k) side[{corners[t][(k + 2) % 3], corners[t][k]}] = t;
      for (size_t t = 0; t < corners.size(); ++t) {
        for (int32_t v : corners[t]) out.facetVertices.push_back(base + v);
        out.facetFace.push_back(face);
        for (size_t k = 0; k < 3; ++k) {
          const int32_t from = corners[t][(k + 2) % 3], to = corners[t][k];
          int32_t twin = -1;
          if (auto it = side.find({to, from}); it != side.end())
            for (size_t j = 0; j < 3; ++j)
              if (corners[it->second][j] == from) twin = int32_t(first + 3 * it->second + j);
          out.cornerTwin.push_back(twin);
        }
      }
    }
    return !out.facetVertices.empty();
  }

  bool faceStrips(int face, double tol, std::vector<Strip>& out) const override {
    if (mesh_) {
      // The facets are the face: each triangle as it stands, with its own flat normal.
      out.clear();
      for (const auto& c : MeshTriangles(TopoDS::Face(faces_[size_t(face)]))) {
        gp_Vec nv = gp_Vec(c[0], c[1]).Crossed(gp_Vec(c[0], c[2]));
        if (nv.Magnitude() > 1e-300) nv.Normalize();
        const SBiFacetPoint n{float(nv.X()), float(nv.Y()), float(nv.Z())};
        Strip st;
        for (const gp_Pnt& q : c) st.points.push_back(F(q)), st.normals.push_back(n);
        out.push_back(std::move(st));
      }
      return true;
    }
    if (meshedAt_ != tol) {
      // The mesher keeps a finer triangulation than the one asked: a coarser one is made
      // from a clean shape.
      if (meshedAt_ > 0 && tol > meshedAt_) BRepTools::Clean(shape_);
      BRepMesh_IncrementalMesh mesh(shape_, tol, Standard_False, 0.5, Standard_False);
      if (!mesh.IsDone()) return false;
      meshedAt_ = tol;
    }
    const TopoDS_Face& f = TopoDS::Face(faces_[size_t(face)]);
    TopLoc_Location loc;
    Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(f, loc);
    out.clear();
    if (tri.IsNull()) return true;  // a face the mesher left empty
    const gp_Trsf& tr = loc.Transformation();
    bool reversed = f.Orientation() == TopAbs_REVERSED;
    // One normal per node (the surface's, turned by the face's orientation), shared by the
    // triangles that use it.
    BRepGProp_Face gf(f);
    std::vector<SBiFacetPoint> nodes(size_t(tri->NbNodes()) + 1), normals(nodes.size());
    for (int k = 1; k <= tri->NbNodes(); ++k) {
      nodes[size_t(k)] = F(tri->Node(k).Transformed(tr));
      gp_Vec nv;
      if (tri->HasUVNodes()) {
        gp_Pnt2d uv = tri->UVNode(k);
        gp_Pnt q;
        gf.Normal(uv.X(), uv.Y(), q, nv);
      }
      if (nv.Magnitude() > 1e-300) nv.Normalize();
      normals[size_t(k)] = {float(nv.X()), float(nv.Y()), float(nv.Z())};
    }
    out.reserve(size_t(tri->NbTriangles()));
    for (int i = 1; i <= tri->NbTriangles(); ++i) {
      int n[3];
      tri->Triangle(i).Get(n[0], n[1], n[2]);
      if (reversed) std::swap(n[1], n[2]);
      Strip s;
      for (int k : n) {
        s.points.push_back(nodes[size_t(k)]);
        s.normals.push_back(normals[size_t(k)]);
      }
      out.push_back(std::move(s));
    }
    return true;
  }

  bool edgePoints(int edge, double tol, std::vector<CBiPoint>& out) const override {
    BRepAdaptor_Curve c(TopoDS::Edge(edges_[size_t(edge)]));
    GCPnts_QuasiUniformDeflection d(c, tol);
    if (!d.IsDone()) return false;
    out.clear();
    for (int i = 1; i <= d.NbPoints(); ++i) out.push_back(B(d.Value(i)));
    if (edges_[size_t(edge)].Orientation() == TopAbs_REVERSED) std::reverse(out.begin(), out.end());
    return true;
  }

  bool massProps(double accuracy, MassProps& out) const override {
    if (mesh_) {
      // Exact for the triangles: their areas, and the volume they close by the divergence
      // theorem (each triangle's tetrahedron with the origin).
      out = MassProps{};
      for (const TopoDS_Shape& f : faces_)
        for (const auto& c : MeshTriangles(TopoDS::Face(f))) {
          const gp_XYZ a = c[0].XYZ(), b = c[1].XYZ(), d = c[2].XYZ();
          out.area += (b - a).Crossed(d - a).Modulus() / 2;
          out.volume += a.Dot(b.Crossed(d)) / 6;
        }
      if (topo_.type < 9) out.volume = 0;
      return true;
    }
    occt::Measure m;
    if (!occt::MeasureShape(shape_, accuracy, topo_.type >= 9, m)) return false;
    out.area = m.area;
    out.areaBound = m.areaError;
    if (topo_.type >= 9) {
      out.volume = m.volume;
      out.volumeBound = m.volumeError;
    } else {
      occt::BoundaryLength(shape_, accuracy, out.length, out.lengthBound);
    }
    return true;
  }

  // Point and normal straight from the face's surface and its placement: callers sample faces
  // point by point (iso lengths, grids, normals), and an adaptor built per call copies the
  // surface and its evaluation cache every time.
  bool faceEval(int face, double u, double v, CBiPoint& p) const override {
    if (mesh_) return false;  // no surface under the facets
    TopLoc_Location where;
    const Handle(Geom_Surface)& s = BRep_Tool::Surface(TopoDS::Face(faces_[size_t(face)]), where);
    if (s.IsNull()) return false;
    gp_Pnt q = s->Value(u, v);
    if (!where.IsIdentity()) q.Transform(where.Transformation());
    p = B(q);
    return true;
  }
  bool faceParam(int face, const CBiPoint& p, double& u, double& v) const override {
    if (mesh_) return false;  // no surface under the facets
    const TopoDS_Face& f = TopoDS::Face(faces_[size_t(face)]);
    const double tol = std::max(BRep_Tool::Tolerance(f), Precision::Confusion());
    return NearestOnSurface(BRep_Tool::Surface(f), P(p), tol, u, v);
  }
  bool faceNormal(int face, double u, double v, CBiUnitVector& n) const override {
    if (mesh_) return false;  // no surface under the facets
    const TopoDS_Face& f = TopoDS::Face(faces_[size_t(face)]);
    TopLoc_Location where;
    const Handle(Geom_Surface)& s = BRep_Tool::Surface(f, where);
    if (s.IsNull()) return false;
    gp_Pnt q;
    gp_Vec du, dv;
    s->D1(u, v, q, du, dv);
    gp_Vec nv = du.Crossed(dv);
    if (f.Orientation() == TopAbs_REVERSED) nv.Reverse();
    if (!where.IsIdentity()) nv.Transform(where.Transformation());
    if (nv.Magnitude() < 1e-300) return false;
    n = CBiUnitVector(nv.X(), nv.Y(), nv.Z());
    return true;
  }
  bool faceBounds(int face, double b[4]) const override {
    if (mesh_) return false;  // no surface under the facets
    BRepTools::UVBounds(TopoDS::Face(faces_[size_t(face)]), b[0], b[1], b[2], b[3]);
    return true;
  }
  bool faceDerivs(int face, double u, double v, int order, std::vector<CBiVector>& out) const override {
    if (mesh_) return false;  // no surface under the facets
    TopLoc_Location where;
    const Handle(Geom_Surface)& s = BRep_Tool::Surface(TopoDS::Face(faces_[size_t(face)]), where);
    if (s.IsNull() || order < 0) return false;
    const gp_Trsf& t = where.Transformation();
    const bool moved = !where.IsIdentity();
    std::vector<CBiVector> d;
    // Tori and spheres by their closed form: OpenCASCADE's own higher mixed derivatives of a
    // torus come out with the wrong sign.
    Handle(Geom_ToroidalSurface) torus = Handle(Geom_ToroidalSurface)::DownCast(s);
    Handle(Geom_SphericalSurface) sphere = Handle(Geom_SphericalSurface)::DownCast(s);
    if (!torus.IsNull() || !sphere.IsNull()) {
      const gp_Ax3 frame = torus.IsNull() ? sphere->Position() : torus->Position();
      const double major = torus.IsNull() ? 0 : torus->MajorRadius();
      const double minor = torus.IsNull() ? sphere->Radius() : torus->MinorRadius();
      const gp_XYZ X = frame.XDirection().XYZ(), Y = frame.YDirection().XYZ(), Z = frame.Direction().XYZ();
      constexpr double quarter = 1.57079632679489661923;
      for (int i = 0; i <= order; ++i)
        for (int j = 0; j <= order; ++j) {
          // origin + f(v) (cos u X + sin u Y) + g(v) Z, f = major + minor cos v, g = minor sin v.
          const double f = (j == 0 ? major : 0) + minor * std::cos(v + j * quarter);
          const double g = i == 0 ? minor * std::sin(v + j * quarter) : 0;
          gp_XYZ q = X * (f * std::cos(u + i * quarter)) + Y * (f * std::sin(u + i * quarter)) + Z * g;
          if (i == 0 && j == 0) {
            gp_Pnt p(q + frame.Location().XYZ());
            if (moved) p.Transform(t);
            d.emplace_back(p.X(), p.Y(), p.Z());
          } else {
            gp_Vec dn(q);
            if (moved) dn.Transform(t);
            d.emplace_back(dn.X(), dn.Y(), dn.Z());
          }
        }
      out = std::move(d);
      return true;
    }
    try {
      for (int i = 0; i <= order; ++i)
        for (int j = 0; j <= order; ++j) {
          if (i == 0 && j == 0) {
            gp_Pnt q = s->Value(u, v);
            if (moved) q.Transform(t);
            d.emplace_back(q.X(), q.Y(), q.Z());
            continue;
          }
          gp_Vec dn = s->DN(u, v, i, j);
          if (moved) dn.Transform(t);
          d.emplace_back(dn.X(), dn.Y(), dn.Z());
        }
    } catch (const Standard_Failure&) {
      return false;
    }
    out = std::move(d);
    return true;
  }
  bool surfaceParams(int face, SurfaceParams& out) const override {
    if (mesh_) return false;  // no surface under the facets
    const Handle(Geom_Surface)& s = BRep_Tool::Surface(TopoDS::Face(faces_[size_t(face)]));
    if (s.IsNull()) return false;
    double r[4];
    s->Bounds(r[0], r[1], r[2], r[3]);
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 4; ++k)
      out.range[k] = Precision::IsInfinite(r[k]) ? (k % 2 ? inf : -inf) : r[k];
    out.period[0] = s->IsUPeriodic() ? s->UPeriod() : 0;
    out.period[1] = s->IsVPeriodic() ? s->VPeriod() : 0;
    return true;
  }
  bool edgeEval(int edge, double t, CBiPoint& p) const override {
    const TopoDS_Edge& e = TopoDS::Edge(edges_[size_t(edge)]);
    TopLoc_Location where;
    double first = 0, last = 0;
    const Handle(Geom_Curve)& c = BRep_Tool::Curve(e, where, first, last);
    if (c.IsNull()) {  // an edge known only on its faces
      p = B(BRepAdaptor_Curve(e).Value(t));
      return true;
    }
    gp_Pnt q = c->Value(t);
    if (!where.IsIdentity()) q.Transform(where.Transformation());
    p = B(q);
    return true;
  }
  bool edgeParam(int edge, const CBiPoint& p, double& t) const override {
    double f, l;
    Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(edges_[size_t(edge)]), f, l);
    if (c.IsNull()) return false;
    GeomAPI_ProjectPointOnCurve proj(P(p), c, f, l);
    if (proj.NbPoints() == 0) return false;
    t = proj.LowerDistanceParameter();
    return true;
  }
  bool edgeBounds(int edge, double b[2]) const override {
    BRep_Tool::Range(TopoDS::Edge(edges_[size_t(edge)]), b[0], b[1]);
    return true;
  }
  // The point and derivatives along an adaptor; false when the curve refuses an order.
  static bool CurveDerivs(const BRepAdaptor_Curve& c, double t, int n, std::vector<CBiVector>& out) {
    std::vector<CBiVector> d;
    try {
      const gp_Pnt p = c.Value(t);
      d.emplace_back(p.X(), p.Y(), p.Z());
      for (int k = 1; k <= n; ++k) {
        const gp_Vec v = c.DN(t, k);
        d.emplace_back(v.X(), v.Y(), v.Z());
      }
    } catch (const Standard_Failure&) {
      return false;
    }
    out = std::move(d);
    return true;
  }
  bool edgeDerivs(int edge, double t, int n, std::vector<CBiVector>& out) const override {
    if (n < 0) return false;
    return CurveDerivs(BRepAdaptor_Curve(TopoDS::Edge(edges_[size_t(edge)])), t, n, out);
  }
  // The edge's use on a face: its curve on the face's surface. That curve gives its low orders
  // only; the higher ones come from the edge's own curve, which runs in the same parameter.
  bool faceEdgeDerivs(int face, int edge, double t, int n, std::vector<CBiVector>& out) const override {
    if (n < 0) return false;
    const TopoDS_Edge& e = TopoDS::Edge(edges_[size_t(edge)]);
    const TopoDS_Face& f = TopoDS::Face(faces_[size_t(face)]);
    try {
      const BRepAdaptor_Curve onFace(e, f);
      std::vector<CBiVector> low;
      const int lowN = std::min(n, 3);
      if (!CurveDerivs(onFace, t, lowN, low)) return false;
      if (n > lowN) {
        if (!BRep_Tool::SameParameter(e)) return false;
        std::vector<CBiVector> high;
        if (!edgeDerivs(edge, t, n, high)) return false;
        low.insert(low.end(), high.begin() + lowN + 1, high.end());
      }
      out = std::move(low);
      return true;
    } catch (const Standard_Failure&) {
      return false;
    }
  }
  bool faceEdgeBounds(int face, int edge, double b[2]) const override {
    try {
      BRep_Tool::Range(TopoDS::Edge(edges_[size_t(edge)]), TopoDS::Face(faces_[size_t(face)]), b[0], b[1]);
    } catch (const Standard_Failure&) {
      return false;
    }
    return true;
  }
  bool faceEdgeParam(int face, int edge, const CBiPoint& p, double& t) const override {
    double b[2];
    if (!faceEdgeBounds(face, edge, b)) return false;
    try {
      const BRepAdaptor_Curve onFace(TopoDS::Edge(edges_[size_t(edge)]), TopoDS::Face(faces_[size_t(face)]));
      // The nearest of the interior extrema and the two ends (which the extrema leave out).
      const gp_Pnt q = P(p);
      double bestT = b[0], bestD = q.SquareDistance(onFace.Value(b[0]));
      if (q.SquareDistance(onFace.Value(b[1])) < bestD) bestT = b[1], bestD = q.SquareDistance(onFace.Value(b[1]));
      Extrema_ExtPC ext(q, onFace, b[0], b[1]);
      if (ext.IsDone())
        for (int i = 1; i <= ext.NbExt(); ++i)
          if (ext.SquareDistance(i) < bestD) bestD = ext.SquareDistance(i), bestT = ext.Point(i).Parameter();
      t = bestT;
    } catch (const Standard_Failure&) {
      return false;
    }
    return true;
  }
  bool edgeNeutral(int edge, NeutralEdge& out) const override {
    const TopoDS_Edge& e = TopoDS::Edge(edges_[size_t(edge)]);
    double f = 0, l = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
    if (c.IsNull()) return false;
    const bool along = e.Orientation() != TopAbs_REVERSED;
    out = NeutralEdge();
    TopoDS_Vertex v0, v1;
    TopExp::Vertices(e, v0, v1, Standard_True);
    if (!v0.IsNull() && !v1.IsNull() && !v0.IsSame(v1)) {
      out.start = indexOf(kVertex, v0);
      out.end = indexOf(kVertex, v1);
    }
    Handle(Geom_Curve) basis = c;
    while (auto t = Handle(Geom_TrimmedCurve)::DownCast(basis)) basis = t->BasisCurve();
    if (Handle(Geom_Line)::DownCast(basis)) {
      // A line is given in the edge's own direction, from its start to its end.
      out.curve.kind = kLineCurve;
      out.curve.origin = B(c->Value(along ? f : l));
      out.curve.vec = B(c->Value(along ? l : f)) - out.curve.origin;
      return true;
    }
    out.sense = along ? 1 : 0;
    if (Handle(Geom_Conic)::DownCast(basis)) return CurveToNeutral(basis, out.curve);
    SplineToNeutral(GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, f, l)), out.curve);
    return true;
  }

  bool edgeSpline(int edge, NeutralCurve& out) const override {
    const TopoDS_Edge& e = TopoDS::Edge(edges_[size_t(edge)]);
    double f = 0, l = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
    if (c.IsNull()) return false;
    Handle(Geom_BSplineCurve) b = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, f, l));
    if (e.Orientation() == TopAbs_REVERSED) b->Reverse();
    SplineToNeutral(b, out);
    out.periodic = false;
    return true;
  }

  bool faceNeutral(int face, bool pcurves, NeutralFace& out) const override {
    if (mesh_) return false;  // no surface under the facets
    const TopoDS_Face& f = TopoDS::Face(faces_[size_t(face)]);
    const TopoDS_Face fwd = TopoDS::Face(f.Oriented(TopAbs_FORWARD));
    out = NeutralFace();
    bool flip = false;
    if (!SurfaceToNeutral(BRep_Tool::Surface(fwd), out.surface, flip)) return false;
    out.sense = (f.Orientation() == TopAbs_REVERSED) != flip ? 0 : 1;
    // The outer wire first. Seam and degenerated edges are not edges of the interface: a wire
    // they cut (a cylinder's, between its two circles) gives one loop per piece.
    std::vector<TopoDS_Wire> wires;
    TopoDS_Wire outer = BRepTools::OuterWire(fwd);
    if (!outer.IsNull()) wires.push_back(outer);
    for (TopExp_Explorer w(fwd, TopAbs_WIRE); w.More(); w.Next())
      if (!w.Current().IsSame(outer)) wires.push_back(TopoDS::Wire(w.Current()));
    for (const TopoDS_Wire& w : wires) {
      if (pcurves) {
        NeutralLoop whole;
        whole.kind = out.paramLoops.empty() ? 1 : 2;
        for (BRepTools_WireExplorer x(w, fwd); x.More(); x.Next()) {
          NeutralCoedge c;
          c.edge = indexOf(kEdge, x.Current());
          // The edge as the wire holds it (Current()), so that the pcurves chain head to tail
          // across the seam: the explorer's Orientation() can differ from it there, and a
          // cylinder's side would no longer close.
          PCurveToNeutral(TopoDS::Edge(x.Current()), fwd, c.pcurve, true);
          whole.coedges.push_back(std::move(c));
        }
        if (flip) MirrorLoop(whole);
        out.paramLoops.push_back(std::move(whole));
      }
      struct Run {
        std::vector<NeutralCoedge> coedges;
        int start = -1, end = -1;  // interface vertices where the run begins and ends
      };
      std::vector<Run> runs(1);
      bool firstCut = false, lastCut = false, any = false;
      for (BRepTools_WireExplorer x(w, fwd); x.More(); x.Next()) {
        const int e = indexOf(kEdge, x.Current());
        lastCut = e < 0;
        if (!any) firstCut = lastCut;
        any = true;
        if (e < 0) {
          if (!runs.back().coedges.empty()) runs.emplace_back();
          continue;
        }
        NeutralCoedge c;
        c.edge = e;
        c.sense = x.Orientation() == edges_[size_t(e)].Orientation() ? 1 : 0;
        const TopoDS_Edge along = TopoDS::Edge(x.Current().Oriented(x.Orientation()));
        if (pcurves) PCurveToNeutral(along, fwd, c.pcurve);
        Run& r = runs.back();
        if (r.coedges.empty()) r.start = indexOf(kVertex, TopExp::FirstVertex(along, Standard_True));
        r.end = indexOf(kVertex, TopExp::LastVertex(along, Standard_True));
        r.coedges.push_back(std::move(c));
      }
      if (runs.back().coedges.empty()) runs.pop_back();
      if (runs.size() > 1 && !firstCut && !lastCut) {  // the wire's start cut nothing
        Run& last = runs.back();
        runs.front().coedges.insert(runs.front().coedges.begin(), last.coedges.begin(), last.coedges.end());
        runs.front().start = last.start;
        runs.pop_back();
      }
      // A seam that crosses a loop (a sphere's meridian through a cap's circle) cuts it into
      // open runs whose ends meet: they are one loop of the interface, joined end to start.
      for (size_t a = 0; a < runs.size(); ++a) {
        bool joined = true;
        while (joined && runs[a].start != runs[a].end && runs[a].end >= 0) {
          joined = false;
          for (size_t b = 0; b < runs.size(); ++b) {
            if (b == a || runs[b].start != runs[a].end) continue;
            runs[a].coedges.insert(runs[a].coedges.end(), runs[b].coedges.begin(), runs[b].coedges.end());
            runs[a].end = runs[b].end;
            runs.erase(runs.begin() + long(b));
            if (b < a) --a;
            joined = true;
            break;
          }
        }
      }
      for (auto& run : runs) {
        std::vector<NeutralCoedge>& r = run.coedges;
        NeutralLoop l;
        l.kind = out.loops.empty() ? 1 : 2;
        l.coedges = std::move(r);
        if (flip) MirrorLoop(l);
        out.loops.push_back(std::move(l));
      }
    }
    return true;
  }

  // On a surface whose own frame is left-handed the neutral frame has the other normal, and
  // its second parameter runs the other way (v' = -v): the loop runs backwards to stay
  // counter-clockwise about the neutral normal, and its parameter curves are mirrored.
  static void MirrorLoop(NeutralLoop& l) {
    std::reverse(l.coedges.begin(), l.coedges.end());
    for (NeutralCoedge& c : l.coedges) {
      c.sense ^= 1;
      NeutralCurve& p = c.pcurve;
      if (p.kind == kLineCurve) {
        CBiPoint end = p.origin + p.vec;
        p.origin = {end.x, -end.y, 0};
        p.vec = {-p.vec.x, p.vec.y, 0};
      } else if (p.kind == kEllipseCurve) {
        // Mirrored and run backwards: the same turning sense about the parameter plane.
        p.origin.y = -p.origin.y;
        p.vec.y = -p.vec.y;
      } else if (p.kind == kSplineCurve) {
        const size_t n = p.poles.size() / 4;
        for (size_t i = 0; i < n / 2; ++i)
          for (int k = 0; k < 4; ++k) std::swap(p.poles[4 * i + size_t(k)], p.poles[4 * (n - 1 - i) + size_t(k)]);
        for (size_t i = 0; i < n; ++i) p.poles[4 * i + 1] = -p.poles[4 * i + 1];
        const double lo = p.knots.front(), hi = p.knots.back();
        std::reverse(p.knots.begin(), p.knots.end());
        std::reverse(p.mults.begin(), p.mults.end());
        for (double& k : p.knots) k = lo + hi - k;
      }
    }
  }

  int surfaceClass(int face) const override {
    if (mesh_) return 0;  // no surface under the facets
    return SurfaceClassOf(BRep_Tool::Surface(TopoDS::Face(faces_[size_t(face)])));
  }

  bool faceTrimCurves(int face, double tol, std::vector<std::vector<double>>& curves) const override {
    if (mesh_) return false;  // no surface under the facets
    const TopoDS_Face fwd = TopoDS::Face(faces_[size_t(face)].Oriented(TopAbs_FORWARD));
    curves.clear();
    std::vector<TopoDS_Wire> wires;
    TopoDS_Wire outer = BRepTools::OuterWire(fwd);
    if (!outer.IsNull()) wires.push_back(outer);
    for (TopExp_Explorer w(fwd, TopAbs_WIRE); w.More(); w.Next())
      if (!w.Current().IsSame(outer)) wires.push_back(TopoDS::Wire(w.Current()));
    for (const TopoDS_Wire& w : wires)
      for (BRepTools_WireExplorer x(w, fwd); x.More(); x.Next()) {
        const TopoDS_Edge e = TopoDS::Edge(x.Current());
        double f = 0, l = 0;
        Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(e, fwd, f, l);
        if (c.IsNull()) return false;
        const bool reversed = e.Orientation() == TopAbs_REVERSED;
        Handle(Geom2d_Curve) basis = c;
        while (auto t = Handle(Geom2d_TrimmedCurve)::DownCast(basis)) basis = t->BasisCurve();
        std::vector<double> ts;
        if (Handle(Geom2d_Line)::DownCast(basis) || BRep_Tool::Degenerated(e)) {
          ts = {f, l};
        } else {
          // The points that keep the edge in space within tol, at the same parameters on its
          // parameter-space curve.
          BRepAdaptor_Curve a(e);
          GCPnts_QuasiUniformDeflection d(a, tol, f, l);
          if (!d.IsDone() || d.NbPoints() < 2) return false;
          for (int i = 1; i <= d.NbPoints(); ++i) ts.push_back(d.Parameter(i));
        }
        if (reversed) std::reverse(ts.begin(), ts.end());
        std::vector<double> uv;
        for (double t : ts) {
          const gp_Pnt2d q = c->Value(t);
          uv.insert(uv.end(), {q.X(), q.Y()});
        }
        curves.push_back(std::move(uv));
      }
    return true;
  }

  // GeomConvert's B-spline of the surface cut to the face's box; the points mapped by their
  // projection on it.
  bool faceSpline(int face, NeutralSurface& out, std::vector<double>& uv) const override {
    if (mesh_) return false;  // no surface under the facets
    const TopoDS_Face& f = TopoDS::Face(faces_[size_t(face)]);
    Handle(Geom_Surface) surface = BRep_Tool::Surface(f);
    if (surface.IsNull() || SurfaceClassOf(surface) == 1) return false;
    double u0, u1, v0, v1;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    Handle(Geom_BSplineSurface) b;
    try {
      b = GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(surface, u0, u1, v0, v1));
    } catch (const Standard_Failure&) {
      return false;
    }
    if (b.IsNull()) return false;
    bool flip = false;
    out = NeutralSurface();
    if (!SurfaceToNeutral(b, out, flip)) return false;
    // The spline spans the face's box side to side, so a point on a side of the box stays on
    // that side. On a closed surface the two sides of the seam are one curve in space, and the
    // projection may put a point of either on the other: a loop along the seam would then cut
    // across the face.
    double bu0, bu1, bv0, bv1;
    b->Bounds(bu0, bu1, bv0, bv1);
    const double eu = 1e-9 * std::max(1.0, u1 - u0), ev = 1e-9 * std::max(1.0, v1 - v0);
    ShapeAnalysis_Surface on(b);
    for (size_t i = 0; i + 1 < uv.size(); i += 2) {
      const gp_Pnt2d q = on.ValueOfUV(surface->Value(uv[i], uv[i + 1]), 1e-9);
      double u = q.X(), v = q.Y();
      if (std::fabs(uv[i] - u0) <= eu) u = bu0;
      else if (std::fabs(uv[i] - u1) <= eu) u = bu1;
      if (std::fabs(uv[i + 1] - v0) <= ev) v = bv0;
      else if (std::fabs(uv[i + 1] - v1) <= ev) v = bv1;
      uv[i] = u, uv[i + 1] = v;
    }
    return true;
  }

  // The normals at the points of a 9 x 9 grid over the face's parameter box that lie on the
  // face (trimmed away parts of the surface do not count); the box's middle when none does.
  int faceDirectionClass(int face, const CBiVector& d) const override {
    if (mesh_) return -1;  // no surface under the facets
    const TopoDS_Face& f = TopoDS::Face(faces_[size_t(face)]);
    const bool plane = BRepAdaptor_Surface(f, Standard_False).GetType() == GeomAbs_Plane;
    double u0, u1, v0, v1;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    const double tol = std::max(BRep_Tool::Tolerance(f), Precision::Confusion());
    BRepGProp_Face gf(f);
    std::vector<double> dots;
    auto add = [&](double u, double v) {
      gp_Pnt q;
      gp_Vec n;
      gf.Normal(u, v, q, n);
      if (n.Magnitude() < 1e-300) return;
      n.Normalize();
      dots.push_back(n.X() * d.x + n.Y() * d.y + n.Z() * d.z);
    };
    constexpr int kSteps = 8;
    for (int i = 0; i <= kSteps; ++i)
      for (int j = 0; j <= kSteps; ++j) {
        const double u = u0 + (u1 - u0) * i / kSteps, v = v0 + (v1 - v0) * j / kSteps;
        BRepClass_FaceClassifier fc(f, gp_Pnt2d(u, v), tol);
        if (fc.State() == TopAbs_IN || fc.State() == TopAbs_ON) add(u, v);
      }
    if (dots.empty()) add((u0 + u1) / 2, (v0 + v1) / 2);
    return DirectionClassOfNormals(plane, dots);
  }

  bool check() const override { return mesh_ || BRepCheck_Analyzer(shape_).IsValid(); }

  // OpenCASCADE names the faulty sub-shapes but gives no points: each fault is the check
  // fault number with its entity, or with none when only the whole shape is at fault.
  void faults(int face, std::vector<CheckFault>& out) const override {
    out.clear();
    if (mesh_) return;  // triangles the reader and the import checked; no B-rep to analyse
    const TopoDS_Shape& what = face < 0 ? shape_ : faces_[size_t(face)];
    BRepCheck_Analyzer an(what);
    if (an.IsValid()) return;
    // The analyzer holds results only for what it looked at, under the orientation it met them
    // in: a face check knows nothing of the other faces' edges and vertices, and its own may be
    // turned against the body's; asking it for a shape it does not hold throws.
    TopTools_IndexedMapOfShape within;
    TopExp::MapShapes(what, within);
    for (int k : {kFace, kEdge, kVertex})
      for (size_t i = 0; i < topo_.count(k); ++i) {
        if (face >= 0 && k == kFace && int(i) != face) continue;
        const int at = within.FindIndex(entity(k, int(i)));
        if (at == 0) continue;
        const TopoDS_Shape& sub = within.FindKey(at);
        Handle(BRepCheck_Result) r;
        for (const TopAbs_Orientation o : {sub.Orientation(), TopAbs::Reverse(sub.Orientation())}) {
          try {
            r = an.Result(sub.Oriented(o));
            break;
          } catch (const Standard_Failure&) {
          }
        }
        if (r.IsNull()) continue;
        bool bad = false;
        for (r->InitContextIterator(); r->MoreShapeInContext() && !bad; r->NextShapeInContext())
          for (const BRepCheck_Status st : r->StatusOnShape())
            if (st != BRepCheck_NoError) bad = true;
        if (bad) out.push_back(CheckFault{kBiErrCheckFault, k, int(i), CBiPoint{}});
      }
    if (out.empty()) out.push_back(CheckFault{});
  }

  int faceContains(int face, const CBiPoint& p) const override {
    if (mesh_) return -1;  // no surface under the facets
    const TopoDS_Face& f = TopoDS::Face(faces_[size_t(face)]);
    const double tol = std::max(BRep_Tool::Tolerance(f), Precision::Confusion());
    const Handle(Geom_Surface) s = BRep_Tool::Surface(f);
    double u, v;
    if (!NearestOnSurface(s, P(p), 10 * tol, u, v) || s->Value(u, v).Distance(P(p)) > 10 * tol)
      return 0;
    BRepClass_FaceClassifier fc(f, gp_Pnt2d(u, v), tol);
    return fc.State() == TopAbs_IN || fc.State() == TopAbs_ON ? 1 : 0;
  }

  bool setEdgeTolerance(int edge, double tol) override {
    BRep_Builder().UpdateEdge(TopoDS::Edge(edges_[size_t(edge)]), tol);
    return true;
  }
  double edgeTolerance(int edge) const override { return BRep_Tool::Tolerance(TopoDS::Edge(edges_[size_t(edge)])); }

  bool write(std::vector<uint8_t>& out) const override {
    std::ostringstream os(std::ios::binary);
    // A facet body is its triangles: they are written with it.
    BinTools::Write(shape_, os, mesh_ ? Standard_True : Standard_False, Standard_False, BinTools_FormatVersion_CURRENT);
    if (!os) return false;
    std::string s = os.str();
    out.insert(out.end(), s.begin(), s.end());
    return true;
  }

 private:
  // The box of the facets' corners, through the transform when there is one.
  static CBiBBox meshBox(const TopoDS_Shape& s, const CBiTransform* t) {
    CBiBBox out;
    for (TopExp_Explorer x(s, TopAbs_FACE); x.More(); x.Next())
      for (const auto& c : MeshTriangles(TopoDS::Face(x.Current())))
        for (const gp_Pnt& q : c) {
          CBiPoint p = B(q);
          if (t && !t->is_identity()) {
            const auto& m = t->matrix();
            p = CBiPoint(m[0][0] * q.X() + m[0][1] * q.Y() + m[0][2] * q.Z() + m[0][3],
                         m[1][0] * q.X() + m[1][1] * q.Y() + m[1][2] * q.Z() + m[1][3],
                         m[2][0] * q.X() + m[2][1] * q.Y() + m[2][2] * q.Z() + m[2][3]);
          }
          out.add(p);
        }
    return out;
  }
  static CBiBBox boxOf(const TopoDS_Shape& s, bool precise, const CBiTransform* t) {
    TopoDS_Shape moved = s;
    gp_Trsf rigid;
    if (t && !t->is_identity() && RigidTrsf(t->matrix(), rigid)) {
      BRepBuilderAPI_Transform tt(s, rigid, Standard_True);
      if (!tt.IsDone()) return CBiBBox{};
      moved = tt.Shape();
    } else if (t && !t->is_identity()) {
      const auto& m = t->matrix();
      gp_GTrsf g(gp_Mat(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]),
                 gp_XYZ(m[0][3], m[1][3], m[2][3]));
      BRepBuilderAPI_GTransform gt(s, g, Standard_True);
      if (!gt.IsDone()) return CBiBBox{};
      moved = gt.Shape();
    }
    Bnd_Box box;
    if (precise) BRepBndLib::AddOptimal(moved, box, Standard_False, Standard_False);
    else BRepBndLib::Add(moved, box);
    CBiBBox out;
    if (box.IsVoid()) return out;
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    out.add({x0, y0, z0});
    out.add({x1, y1, z1});
    return out;
  }

  void build() {
    TopTools_IndexedMapOfShape regions;
    int regionKind = 1;
    TopExp::MapShapes(shape_, TopAbs_SOLID, regions);
    if (regions.IsEmpty()) regionKind = 2, TopExp::MapShapes(shape_, TopAbs_SHELL, regions);
    if (regions.IsEmpty()) regionKind = 2, TopExp::MapShapes(shape_, TopAbs_FACE, regions);
    if (regions.IsEmpty()) regionKind = 3, TopExp::MapShapes(shape_, TopAbs_WIRE, regions);
    if (regions.IsEmpty()) regionKind = 3, TopExp::MapShapes(shape_, TopAbs_EDGE, regions);
    topo_.regionType.assign(size_t(regions.Extent()), regionKind);
    topo_.type = regionKind == 1 ? (regions.Extent() > 1 ? 10 : 9) : regionKind == 2 ? 5 : 3;
    {
      TopTools_IndexedMapOfShape all;
      TopExp::MapShapes(shape_, TopAbs_FACE, all);
      mesh_ = all.Extent() > 0;
      for (int i = 1; i <= all.Extent() && mesh_; ++i) mesh_ = IsMeshFace(all(i));
      // One closed set of triangles bounds a solid region; an open one is a sheet.
      if (mesh_ && all.Extent() == 1 && MeshClosed(TopoDS::Face(all(1)))) {
        topo_.type = 9;
        topo_.regionType.assign(1, 1);
      }
    }

    TopExp::MapShapes(shape_, TopAbs_FACE, faceIdx_);
    TopTools_IndexedMapOfShape allEdges, allVertices;
    TopExp::MapShapes(shape_, TopAbs_EDGE, allEdges);
    TopExp::MapShapes(shape_, TopAbs_VERTEX, allVertices);

    for (int i = 1; i <= faceIdx_.Extent(); ++i) faces_.push_back(faceIdx_(i));
    order_[kFace].resize(size_t(faceIdx_.Extent()));
    for (size_t i = 0; i < faces_.size(); ++i) order_[kFace][i] = int(i);

    // Interface edges: neither degenerated nor a seam of any of its faces. A seam is told by
    // its place, the same edge twice in one face: OpenCASCADE's closed flag (BRep_Tool::IsClosed)
    // does not survive every copy and transformation, and the edge count must.
    TopTools_MapOfShape seams;
    for (int f = 1; f <= faceIdx_.Extent(); ++f) {
      TopTools_MapOfShape met;
      for (TopExp_Explorer x(faceIdx_(f), TopAbs_EDGE); x.More(); x.Next())
        if (!met.Add(x.Current())) seams.Add(x.Current());
    }
    for (int i = 1; i <= allEdges.Extent(); ++i) {
      const TopoDS_Edge& e = TopoDS::Edge(allEdges(i));
      if (!BRep_Tool::Degenerated(e) && !seams.Contains(e)) edgeIdx_.Add(e), edges_.push_back(e);
    }
    for (const TopoDS_Shape& e : edges_)
      for (TopExp_Explorer x(e, TopAbs_VERTEX); x.More(); x.Next())
        if (!vertexIdx_.Contains(x.Current())) vertexIdx_.Add(x.Current());
    // Keep the vertices in the shape's own order.
    TopTools_IndexedMapOfShape kept;
    for (int i = 1; i <= allVertices.Extent(); ++i)
      if (vertexIdx_.Contains(allVertices(i))) kept.Add(allVertices(i)), vertices_.push_back(allVertices(i));
    vertexIdx_ = kept;
    TopTools_IndexedMapOfShape keptEdges;
    for (const TopoDS_Shape& e : edges_) keptEdges.Add(e);
    edgeIdx_ = keptEdges;
    for (int k : {kEdge, kVertex}) {
      size_t n = k == kEdge ? edges_.size() : vertices_.size();
      order_[k].resize(n);
      for (size_t i = 0; i < n; ++i) order_[k][i] = int(i);
    }

    topo_.faceRegion.assign(faces_.size(), 0);
    topo_.edgeRegion.assign(edges_.size(), 0);
    topo_.vertexRegion.assign(vertices_.size(), 0);
    for (int r = regions.Extent(); r >= 1; --r) {  // the first region that holds it wins
      for (TopExp_Explorer x(regions(r), TopAbs_FACE); x.More(); x.Next())
        topo_.faceRegion[size_t(indexOf(kFace, x.Current()))] = r - 1;
      for (TopExp_Explorer x(regions(r), TopAbs_EDGE); x.More(); x.Next())
        if (int i = indexOf(kEdge, x.Current()); i >= 0) topo_.edgeRegion[size_t(i)] = r - 1;
      for (TopExp_Explorer x(regions(r), TopAbs_VERTEX); x.More(); x.Next())
        if (int i = indexOf(kVertex, x.Current()); i >= 0) topo_.vertexRegion[size_t(i)] = r - 1;
    }
    topo_.faceEdges.resize(faces_.size());
    topo_.faceEdgeSense.resize(faces_.size());
    topo_.faceLoops.assign(faces_.size(), 0);
    topo_.edgeFaces.resize(edges_.size());
    topo_.edgeVertices.resize(edges_.size());
    topo_.vertexEdges.resize(vertices_.size());
    for (size_t f = 0; f < faces_.size(); ++f) {
      topo_.faceLoopEdges.resize(faces_.size());
      // Wire by wire, so that the face's edges are its loops' edges one loop after another; an
      // edge met twice (a seam) counts in the loop that met it first.
      for (TopExp_Explorer w(faces_[f], TopAbs_WIRE); w.More(); w.Next()) {
        topo_.faceLoops[f]++;
        int inLoop = 0;
        for (TopExp_Explorer x(w.Current(), TopAbs_EDGE); x.More(); x.Next()) {
          int e = indexOf(kEdge, x.Current());
          if (e < 0) continue;
          auto& list = topo_.faceEdges[f];
          if (std::find(list.begin(), list.end(), e) != list.end()) continue;
          list.push_back(e);
          ++inLoop;
          // Against the edge's own direction (its vertices in the order the interface gives
          // them), which is the orientation it was first met with, not its curve's.
          topo_.faceEdgeSense[f].push_back(x.Current().Orientation() == edges_[size_t(e)].Orientation() ? 1 : 0);
          topo_.edgeFaces[size_t(e)].push_back(int(f));
        }
        topo_.faceLoopEdges[f].push_back(inLoop);
      }
    }
    for (size_t e = 0; e < edges_.size(); ++e) {
      TopoDS_Vertex v0, v1;
      TopExp::Vertices(TopoDS::Edge(edges_[e]), v0, v1, Standard_True);
      for (const TopoDS_Vertex& v : {v0, v1}) {
        if (v.IsNull()) continue;
        int i = indexOf(kVertex, v);
        if (i < 0) continue;
        auto& ev = topo_.edgeVertices[e];
        if (std::find(ev.begin(), ev.end(), i) == ev.end()) ev.push_back(i);
        topo_.vertexEdges[size_t(i)].push_back(int(e));
      }
    }
  }

  TopoDS_Shape shape_;
  Topology topo_;
  std::vector<TopoDS_Shape> faces_, edges_, vertices_;
  TopTools_IndexedMapOfShape faceIdx_, edgeIdx_, vertexIdx_;
  std::vector<int> order_[4];
  mutable double meshedAt_ = -1;
  bool mesh_ = false;  // every face a facet face
};

// The progress indicator through which long work spins the cursor and asks for a break.
class HostProgress : public Message_ProgressIndicator {
 public:
  explicit HostProgress(const Host& h) : host_(h) {}
  Standard_Boolean UserBreak() override {
    if (!broke_ && host_.interrupt && host_.interrupt()) broke_ = true;
    return broke_;
  }
  void Show(const Message_ProgressScope&, const Standard_Boolean) override {
    if (host_.spin) host_.spin();
  }
  bool broke() const { return broke_; }

 private:
  Host host_;
  bool broke_ = false;
};

// Per result entity, the input entities whose image it is (IsSame); an input entity that is
// neither deleted nor modified is its own image.
void ReadHistory(BRepBuilderAPI_MakeShape& mk, const std::vector<const OccShape*>& inputs,
                 const OccShape& result, History& h, bool withGenerated) {
  for (int k : {kEdge, kFace, kVertex}) h.from[k].assign(result.topology().count(k), {});
  for (size_t in = 0; in < inputs.size(); ++in) {
    const OccShape& s = *inputs[in];
    for (int k : {kEdge, kFace, kVertex}) {
      for (size_t i = 0; i < s.topology().count(k); ++i) {
        const TopoDS_Shape& e = s.entity(k, int(i));
        Source src{int(in), k, int(i)};
        auto note = [&](const TopoDS_Shape& img) {
          for (int rk : {kEdge, kFace, kVertex}) {
            int j = result.indexOf(rk, img);
            if (j >= 0) h.from[rk][size_t(j)].push_back(src);
          }
        };
        const TopTools_ListOfShape& mod = mk.Modified(e);
        if (!mod.IsEmpty()) {
          for (const TopoDS_Shape& img : mod) note(img);
        } else if (!mk.IsDeleted(e)) {
          note(e);
        }
        // Generated entities (a blend face from an edge) carry their source's marks but not its
        // id: the rule gives an id only to an image of the same kind.
        if (withGenerated)
          for (const TopoDS_Shape& img : mk.Generated(e)) note(img);
      }
    }
  }
}

// The wire with every curved edge replaced by a spline within 1e-10 of it, keeping its
// parameters: the loft would otherwise convert offset curves itself, about 6e-5 off (a drafted
// circle's cone came out that far from the true one).
TopoDS_Wire WithSplineEdges(const TopoDS_Wire& wire) {
  BRepBuilderAPI_MakeWire out;
  for (BRepTools_WireExplorer x(wire); x.More(); x.Next()) {
    const TopoDS_Edge& e = x.Current();
    double f = 0, l = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
    if (c.IsNull()) return {};
    TopoDS_Edge made;
    if (BRepAdaptor_Curve(e).GetType() == GeomAbs_Line) {
      made = e;
    } else {
      GeomConvert_ApproxCurve fit(new Geom_TrimmedCurve(c, f, l), 1e-10, GeomAbs_C2, 100, 9);
      if (!fit.IsDone() && !fit.HasResult()) return {};
      made = BRepBuilderAPI_MakeEdge(fit.Curve()).Edge();
      if (e.Orientation() == TopAbs_REVERSED) made.Reverse();
    }
    out.Add(made);
    if (!out.IsDone()) return {};
  }
  return out.Wire();
}

// The drafted body of a profile whose sides the modeller cannot lean (edges of splines): each
// boundary wire lofted with straight rulings onto its offset section at the far end, moved in
// by the draft for the outer wire and out for the holes, the holes' lofts then cut from the
// outer one. Null for a sweep oblique to the profile's plane, and when the offset or a loft
// cannot be made or the result fails the body check.
TopoDS_Shape LoftedDraft(const TopoDS_Face& profile, const gp_Pln& plane, const CBiVector& v,
                         double draft) {
  const gp_Vec sweep(v.x, v.y, v.z);
  const double h = std::fabs(sweep.Dot(gp_Vec(plane.Axis().Direction())));
  // A sweep oblique to the profile would need each side leant about its own foot, as the
  // modeller's draft does for planes and cylinders; a uniform inset would not match that.
  if (h < sweep.Magnitude() * (1 - 1e-9)) return {};
  const double inset = h * std::tan(draft);
  BRepOffsetAPI_MakeOffset off(profile, GeomAbs_Intersection);
  off.Perform(-inset);
  if (!off.IsDone() || off.Shape().IsNull()) return {};
  gp_Trsf move;
  move.SetTranslation(sweep);
  const TopoDS_Shape far = BRepBuilderAPI_Transform(off.Shape(), move, true).Shape();
  std::vector<TopoDS_Wire> near, ends;
  const TopoDS_Wire outer = BRepTools::OuterWire(profile);
  near.push_back(outer);
  for (TopExp_Explorer w(profile, TopAbs_WIRE); w.More(); w.Next())
    if (!w.Current().IsSame(outer)) near.push_back(TopoDS::Wire(w.Current()));
  for (TopExp_Explorer w(far, TopAbs_WIRE); w.More(); w.Next()) {
    const TopoDS_Wire fine = WithSplineEdges(TopoDS::Wire(w.Current()));
    if (fine.IsNull()) return {};
    ends.push_back(fine);
  }
  if (ends.size() != near.size()) return {};
  // Each wire's far section is the one whose box centre, moved back, lies nearest its own.
  auto centre = [](const TopoDS_Shape& s) {
    Bnd_Box b;
    BRepBndLib::Add(s, b);
    double x0, y0, z0, x1, y1, z1;
    b.Get(x0, y0, z0, x1, y1, z1);
    return gp_Pnt((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
  };
  std::vector<TopoDS_Shape> lofts;
  std::vector<bool> used(ends.size(), false);
  for (const TopoDS_Wire& w : near) {
    const gp_Pnt c = centre(w).Translated(sweep);
    size_t best = ends.size();
    for (size_t j = 0; j < ends.size(); ++j) {
      if (used[j]) continue;
      if (best == ends.size() || centre(ends[j]).Distance(c) < centre(ends[best]).Distance(c)) best = j;
    }
    used[best] = true;
    BRepOffsetAPI_ThruSections loft(true, true);
    loft.AddWire(w);
    loft.AddWire(ends[best]);
    loft.Build();
    if (!loft.IsDone()) return {};
    lofts.push_back(loft.Shape());
  }
  TopoDS_Shape out = lofts[0];
  for (size_t i = 1; i < lofts.size(); ++i) {
    BRepAlgoAPI_Cut cut(out, lofts[i]);
    if (!cut.IsDone()) return {};
    out = cut.Shape();
  }
  if (out.IsNull() || !BRepCheck_Analyzer(out).IsValid()) return {};
  return out;
}

// The prism's side faces leant by the draft about the profile's plane: a positive angle takes
// material away on the sweep's side, so the body narrows along the sweep and its holes widen.
// Sides other than planes, cylinders and cones are lofted instead. Null when the draft is so
// steep that the far end would close up, or the result fails the body check.
TopoDS_Shape DraftedPrism(BRepPrimAPI_MakePrism& mk, const TopoDS_Face& profile, const CBiVector& v,
                          double draft) {
  Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(profile));
  if (plane.IsNull()) return {};
  const gp_Dir pull(v.x, v.y, v.z);
  const TopoDS_Shape& bottom = mk.FirstShape();
  const TopoDS_Shape& top = mk.LastShape();
  bool leanable = true;
  for (TopExp_Explorer f(mk.Shape(), TopAbs_FACE); f.More() && leanable; f.Next()) {
    const TopoDS_Face& face = TopoDS::Face(f.Current());
    if (face.IsSame(bottom) || face.IsSame(top)) continue;
    const GeomAbs_SurfaceType kind = BRepAdaptor_Surface(face).GetType();
    leanable = kind == GeomAbs_Plane || kind == GeomAbs_Cylinder || kind == GeomAbs_Cone;
  }
  if (!leanable) return LoftedDraft(profile, plane->Pln(), v, draft);
  BRepOffsetAPI_DraftAngle lean(mk.Shape());
  for (TopExp_Explorer f(mk.Shape(), TopAbs_FACE); f.More(); f.Next()) {
    const TopoDS_Face& face = TopoDS::Face(f.Current());
    if (face.IsSame(bottom) || face.IsSame(top)) continue;
    lean.Add(face, pull, draft, plane->Pln());
    if (!lean.AddDone()) return {};
  }
  lean.Build();
  if (!lean.IsDone()) return {};
  TopoDS_Shape out = lean.Shape();
  if (out.IsNull() || !BRepCheck_Analyzer(out).IsValid()) return {};
  return out;
}

// The same from a BRepTools_History (the unifier's), for one input.
void ReadToolsHistory(const BRepTools_History& hist, const OccShape& in, const OccShape& result,
                      History& h) {
  for (int k : {kEdge, kFace, kVertex}) h.from[k].assign(result.topology().count(k), {});
  for (int k : {kEdge, kFace, kVertex})
    for (size_t i = 0; i < in.topology().count(k); ++i) {
      const TopoDS_Shape& e = in.entity(k, int(i));
      const Source src{0, k, int(i)};
      auto note = [&](const TopoDS_Shape& img) {
        for (int rk : {kEdge, kFace, kVertex}) {
          const int j = result.indexOf(rk, img);
          if (j >= 0) h.from[rk][size_t(j)].push_back(src);
        }
      };
      const TopTools_ListOfShape& mod = hist.Modified(e);
      if (!mod.IsEmpty()) {
        for (const TopoDS_Shape& img : mod) note(img);
      } else if (!hist.IsRemoved(e)) {
        note(e);
      }
    }
}

// ---- Curves projected onto a body ----------------------------------------------------------

// How far (metres) a projected edge's middle may lie from where the way from its curve first
// meets the body and still count as the first face met. The approximation of a normal projection
// stays far below it; the faces hidden behind the first one lie much further.
constexpr double kProjHitTol = 1e-5;

// The parameter (along unit d) of the first point where the ray from `from` meets the body,
// starting just behind `from` so that a point on the body counts; false when it meets nothing.
// The shape split by the tools; false when the splitter fails.
bool SplitByTools(BRepAlgoAPI_Splitter& sp, const TopoDS_Shape& shape, const TopTools_ListOfShape& tools) {
  TopTools_ListOfShape args;
  args.Append(shape);
  sp.SetArguments(args);
  sp.SetTools(tools);
  sp.Build();
  return sp.IsDone() && !sp.HasErrors();
}

bool FirstHit(IntCurvesFace_ShapeIntersector& hit, const gp_Pnt& from, const gp_Dir& d, double& w) {
  hit.Perform(gp_Lin(from, d), -kProjHitTol, Precision::Infinite());
  if (!hit.IsDone() || hit.NbPnt() == 0) return false;
  w = hit.WParameter(1);
  for (int i = 2; i <= hit.NbPnt(); ++i) w = std::min(w, hit.WParameter(i));
  return true;
}

// Whether the projected edge is what its curve reaches first: the point of the source curves
// that projects onto the edge's middle, moved along d (or, with none, straight towards the
// middle), meets the body first at that middle. A projection along d also makes edges that run
// along d where the swept curves cut faces parallel to d; they are no projected points.
bool ProjectedEdgeIsFirstMet(const TopoDS_Edge& e, const TopoDS_Shape& source,
                             IntCurvesFace_ShapeIntersector& hit, const gp_Dir* d, double reach) {
  BRepAdaptor_Curve c(e);
  const double t = 0.5 * (c.FirstParameter() + c.LastParameter());
  gp_Pnt m;
  gp_Vec tangent;
  c.D1(t, m, tangent);
  if (d) {
    if (tangent.Magnitude() <= 1e-12 || tangent.Normalized().Crossed(gp_Vec(*d)).Magnitude() < 1e-6) return false;
    const gp_Vec along(*d);
    const TopoDS_Edge line = BRepBuilderAPI_MakeEdge(m.Translated(-reach * along), m.Translated(reach * along)).Edge();
    BRepExtrema_DistShapeShape near(line, source);
    if (!near.IsDone() || near.NbSolution() == 0 || near.Value() > kProjHitTol) return false;
    const gp_Pnt from = near.PointOnShape2(1);
    const double wm = gp_Vec(from, m).Dot(along);
    double w = 0;
    if (wm < -kProjHitTol || !FirstHit(hit, from, *d, w)) return false;
    return std::fabs(w - wm) <= kProjHitTol;
  }
  BRepExtrema_DistShapeShape near(BRepBuilderAPI_MakeVertex(m).Vertex(), source);
  if (!near.IsDone() || near.NbSolution() == 0) return false;
  const gp_Pnt from = near.PointOnShape2(1);
  const double wm = from.Distance(m);
  if (wm <= kProjHitTol) return true;  // the curve touches the body there
  double w = 0;
  if (!FirstHit(hit, from, gp_Dir(gp_Vec(from, m)), w)) return false;
  return std::fabs(w - wm) <= kProjHitTol;
}

class OccKernel : public Kernel {
 public:
  const char* name() const override { return "OpenCASCADE"; }

  // Runs a modeller call; an exception from OpenCASCADE or the library sets the modeller
  // failure and answers the empty result (no shape, false).
  template <class Fn>
  auto guarded(Fn&& fn) -> decltype(fn()) {
    try {
      return fn();
    } catch (const Standard_Failure&) {
      setError(kBiErrModellerFailure);
    } catch (const std::exception&) {
      setError(kBiErrModellerFailure);
    }
    return decltype(fn()){};
  }

  std::unique_ptr<Shape> block(const CBiPoint& lo, const CBiPoint& hi) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      BRepPrimAPI_MakeBox mk(P(lo), P(hi));
      return std::make_unique<OccShape>(mk.Shape());
    });
  }
  std::unique_ptr<Shape> triangles(const std::vector<std::array<CBiPoint, 3>>& tris) override {
    if (tris.empty()) return nullptr;
    return guarded([&]() -> std::unique_ptr<Shape> {
      BRepBuilderAPI_Sewing sew(1e-7);
      int faces = 0;
      for (const auto& t : tris) {
        if (((t[1] - t[0]) * (t[2] - t[0])).length() <= 1e-14) continue;  // no area: no face
        BRepBuilderAPI_MakePolygon poly(P(t[0]), P(t[1]), P(t[2]), Standard_True);
        if (!poly.IsDone()) continue;
        BRepBuilderAPI_MakeFace face(poly.Wire(), Standard_True);
        if (!face.IsDone()) continue;
        sew.Add(face.Face());
        ++faces;
      }
      if (faces == 0) return nullptr;
      sew.Perform();
      TopoDS_Shape sewn = sew.SewedShape();
      if (sewn.IsNull()) return nullptr;
      // A closed shell becomes a solid; anything else stays the sheet the faces make.
      for (TopExp_Explorer x(sewn, TopAbs_SHELL); x.More(); x.Next()) {
        const TopoDS_Shell& shell = TopoDS::Shell(x.Current());
        if (!BRep_Tool::IsClosed(shell) || sewn.ShapeType() != TopAbs_SHELL) break;
        BRepBuilderAPI_MakeSolid solid(shell);
        if (solid.IsDone()) sewn = solid.Solid();
        break;
      }
      return std::make_unique<OccShape>(sewn);
    });
  }
  std::unique_ptr<Shape> sphere(const CBiPoint& c, double r) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      BRepPrimAPI_MakeSphere mk(P(c), r);
      return std::make_unique<OccShape>(mk.Shape());
    });
  }
  std::unique_ptr<Shape> extrude(const std::vector<ProfileShape>& shapes, const CBiVector& v,
                                 double draft, int) override {
    if (!std::isfinite(draft) || std::fabs(draft) >= M_PI / 2) {
      setError(kBiErrBadArgument);
      return nullptr;
    }
    return guarded([&]() -> std::unique_ptr<Shape> {
      std::vector<TopoDS_Shape> profiles, swept;
      ProfileFacesOf(shapes, profiles);
      for (const TopoDS_Shape& p : profiles) {
        if (draft != 0 && p.ShapeType() != TopAbs_FACE) {
          // An open chain bounds no material that could lean.
          setError(kBiErrWrongKind);
          return nullptr;
        }
        BRepPrimAPI_MakePrism mk(p, gp_Vec(v.x, v.y, v.z));
        if (!mk.IsDone()) throw Standard_Failure("the prism failed");
        if (draft == 0) {
          swept.push_back(mk.Shape());
          continue;
        }
        TopoDS_Shape drafted = DraftedPrism(mk, TopoDS::Face(p), v, draft);
        if (drafted.IsNull()) {
          setError(kBiErrNotDone);
          return nullptr;
        }
        swept.push_back(drafted);
      }
      if (swept.empty()) throw Standard_Failure("no shape to extrude");
      return std::make_unique<OccShape>(OneOrCompound(swept));
    });
  }
  std::unique_ptr<Shape> revolve(const std::vector<ProfileShape>& shapes, const CBiPoint& origin,
                                 const CBiUnitVector& axis, double angle) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      std::vector<TopoDS_Shape> profiles, swept;
      ProfileFacesOf(shapes, profiles);
      const gp_Ax1 ax(P(origin), gp_Dir(axis.x, axis.y, axis.z));
      for (const TopoDS_Shape& p : profiles) {
        swept.push_back(RevolveShape(p, ax, angle));
      }
      if (swept.empty()) throw Standard_Failure("no shape to revolve");
      return std::make_unique<OccShape>(OneOrCompound(swept));
    });
  }
  std::unique_ptr<Shape> loft(const std::vector<std::vector<ProfileShape>>& spans, bool closed,
                              bool solid) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      if (spans.empty() || spans[0].size() < 2) {
        setError(kBiErrBadArgument);
        return nullptr;
      }
      const size_t n = spans[0].size();
      std::vector<TopoDS_Shape> parts;
      for (const std::vector<ProfileShape>& set : spans) {
        if (set.size() != n) {
          setError(kBiErrBadArgument);
          return nullptr;
        }
        BRepOffsetAPI_ThruSections th(Standard_False, Standard_False, 1e-6);
        for (const ProfileShape& p : set) th.AddWire(ProfileWireOf(p));
        if (closed) th.AddWire(ProfileWireOf(set[0]));
        th.Build();
        if (!th.IsDone()) throw Standard_Failure("the loft failed");
        parts.push_back(th.Shape());
      }
      TopoDS_Shape out;
      if (!solid) {
        out = OneShellOf(parts, kLoftSewGap);
      } else {
        if (!closed) {
          // The end caps: the first and the last profile whole, each as one planar face.
          for (size_t i : {size_t(0), n - 1}) {
            ProfileShape whole;
            for (const std::vector<ProfileShape>& set : spans)
              whole.insert(whole.end(), set[i].begin(), set[i].end());
            BRepBuilderAPI_MakeFace mf(ProfileWireOf(whole), true);
            if (!mf.IsDone()) {
              setError(kBiErrNotDone);
              return nullptr;
            }
            parts.push_back(mf.Face());
          }
        }
        out = ClosedSolidOf(parts, kLoftSewGap);
      }
      if (out.IsNull()) {
        setError(kBiErrNotDone);
        return nullptr;
      }
      return std::make_unique<OccShape>(out);
    });
  }
  std::unique_ptr<Shape> planeSheet(const CBiPoint& origin, const CBiUnitVector& normal,
                                    const CBiVector& direction) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      const double l = std::sqrt(direction.x * direction.x + direction.y * direction.y +
                                 direction.z * direction.z);
      const gp_Ax3 ax(P(origin), gp_Dir(normal.x, normal.y, normal.z),
                      gp_Dir(direction.x, direction.y, direction.z));
      BRepBuilderAPI_MakeFace mf(gp_Pln(ax), -l, l, -l, l);
      if (!mf.IsDone()) throw Standard_Failure("the plane failed");
      return std::make_unique<OccShape>(mf.Face());
    });
  }
  std::unique_ptr<Shape> revolveSheet(const std::vector<ProfileShape>& shapes,
                                      const CBiPoint& origin, const CBiUnitVector& axis,
                                      double angle) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      const gp_Ax1 ax(P(origin), gp_Dir(axis.x, axis.y, axis.z));
      std::vector<TopoDS_Shape> swept;
      for (const ProfileShape& sh : shapes) {
        const TopoDS_Wire w = ProfileWireOf(sh);
        swept.push_back(RevolveShape(w, ax, angle));
      }
      if (swept.empty()) throw Standard_Failure("no shape to revolve");
      return std::make_unique<OccShape>(OneOrCompound(swept));
    });
  }
  std::unique_ptr<Shape> capSheet(const Shape& sheet) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      const TopoDS_Shape& in = static_cast<const OccShape&>(sheet).shape();
      ShapeAnalysis_FreeBounds bounds(in, 1e-6, Standard_False, Standard_False);
      if (TopExp_Explorer(bounds.GetOpenWires(), TopAbs_EDGE).More()) {
        setError(kBiErrNotDone);
        return nullptr;
      }
      std::vector<TopoDS_Shape> parts{in};
      for (TopExp_Explorer x(bounds.GetClosedWires(), TopAbs_WIRE); x.More(); x.Next()) {
        BRepBuilderAPI_MakeFace mf(TopoDS::Wire(x.Current()), true);
        if (!mf.IsDone()) {
          setError(kBiErrNotDone);
          return nullptr;
        }
        parts.push_back(mf.Face());
      }
      const TopoDS_Shape out = ClosedSolidOf(parts, 1e-6);
      if (out.IsNull()) {
        setError(kBiErrNotDone);
        return nullptr;
      }
      return std::make_unique<OccShape>(out);
    });
  }
  // The sheet, its copy moved by v and the walls its free edges sweep are sewn into one closed
  // solid; a v in the sheet's plane leaves walls of no area and nothing closes.
  std::unique_ptr<Shape> extrudeSheet(const Shape& sheet, const CBiVector& v) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      TopoDS_Shape in = static_cast<const OccShape&>(sheet).shape();
      if (in.ShapeType() == TopAbs_FACE) {
        // The free bounds are those of a shell: a sheet of one face is put into one.
        TopoDS_Shell shell;
        BRep_Builder b;
        b.MakeShell(shell);
        b.Add(shell, in);
        in = shell;
      }
      const gp_Vec dv(v.x, v.y, v.z);
      ShapeAnalysis_FreeBounds bounds(in, 1e-7, Standard_False, Standard_False);
      std::vector<TopoDS_Shape> parts{in};
      gp_Trsf move;
      move.SetTranslation(dv);
      parts.push_back(BRepBuilderAPI_Transform(in, move, Standard_True).Shape());
      int walls = 0;
      for (TopExp_Explorer x(bounds.GetClosedWires(), TopAbs_WIRE); x.More(); x.Next(), ++walls)
        parts.push_back(BRepPrimAPI_MakePrism(x.Current(), dv, Standard_True).Shape());
      if (walls == 0 || TopExp_Explorer(bounds.GetOpenWires(), TopAbs_EDGE).More()) {
        setError(kBiErrNotDone);
        return nullptr;
      }
      TopoDS_Shape out = ClosedSolidOf(parts, 1e-7);
      if (out.IsNull() || !PositiveSolid(out)) {
        setError(kBiErrNotDone);
        return nullptr;
      }
      return std::make_unique<OccShape>(out);
    });
  }
  // The sheet is moved to the nearer of the two offsets and thickened from there by their
  // difference, which the simple thickening takes along the normal.
  std::unique_ptr<Shape> thickenSheet(const Shape& sheet, double d1, double d2) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      const TopoDS_Shape& in = static_cast<const OccShape&>(sheet).shape();
      const double lo = std::min(d1, d2), hi = std::max(d1, d2);
      TopoDS_Shape base = in;
      if (lo != 0) {
        BRepOffsetAPI_MakeOffsetShape moved;
        moved.PerformBySimple(in, lo);
        if (!moved.IsDone() || moved.Shape().IsNull()) {
          setError(kBiErrNotDone);
          return nullptr;
        }
        base = moved.Shape();
      }
      BRepOffsetAPI_MakeThickSolid thick;
      thick.MakeThickSolidBySimple(base, hi - lo);
      if (!thick.IsDone() || thick.Shape().IsNull()) {
        setError(kBiErrNotDone);
        return nullptr;
      }
      TopoDS_Shape out;
      int solids = 0;
      for (TopExp_Explorer x(thick.Shape(), TopAbs_SOLID); x.More(); x.Next(), ++solids) out = x.Current();
      // The thickening of a sheet against its normal can come out inside out.
      if (solids == 1 && !PositiveSolid(out)) out.Reverse();
      if (solids != 1 || !BRepCheck_Analyzer(out).IsValid() || !PositiveSolid(out)) {
        setError(kBiErrNotDone);
        return nullptr;
      }
      return std::make_unique<OccShape>(out);
    });
  }
  std::unique_ptr<Shape> facetMesh(const std::vector<CBiPoint>& nodes,
                                   const std::vector<std::array<int32_t, 3>>& tris) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      std::vector<gp_Pnt> at;
      for (const CBiPoint& p : nodes) at.push_back(P(p));
      const TopoDS_Face face = MeshFaceOf(at, tris);
      if (face.IsNull()) return nullptr;
      return std::make_unique<OccShape>(face);
    });
  }
  // A facet body moved or copied: its triangles, since the modifiers need a surface.
  std::unique_ptr<Shape> movedMesh(const OccShape& s, const std::function<gp_Pnt(const gp_Pnt&)>& map, bool mirrors) {
    return guarded([&]() -> std::unique_ptr<Shape> {
      TopExp_Explorer x(s.shape(), TopAbs_FACE);
      if (!x.More()) return nullptr;
      const TopoDS_Face face = MovedMeshFace(TopoDS::Face(x.Current()), map, mirrors);
      if (face.IsNull()) return setError(kBiErrNotDone), nullptr;
      return std::make_unique<OccShape>(face);
    });
  }
  std::unique_ptr<Shape> reversed(const Shape& s) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      return std::make_unique<OccShape>(static_cast<const OccShape&>(s).shape().Reversed());
    });
  }
  std::unique_ptr<Shape> copy(const Shape& s) override {
    if (s.isFacet()) return movedMesh(static_cast<const OccShape&>(s), [](const gp_Pnt& p) { return p; }, false);
    return guarded([&]() -> std::unique_ptr<Shape> {
      BRepBuilderAPI_Copy cp(static_cast<const OccShape&>(s).shape());
      return std::make_unique<OccShape>(cp.Shape());
    });
  }
  std::unique_ptr<Shape> transform(const Shape& s, const CBiTransform& t, bool affine) override {
    const auto& m = t.matrix();
    const TopoDS_Shape& in = static_cast<const OccShape&>(s).shape();
    if (s.isFacet()) {
      const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
      return movedMesh(
          static_cast<const OccShape&>(s),
          [&](const gp_Pnt& q) {
            return gp_Pnt(m[0][0] * q.X() + m[0][1] * q.Y() + m[0][2] * q.Z() + m[0][3],
                          m[1][0] * q.X() + m[1][1] * q.Y() + m[1][2] * q.Z() + m[1][3],
                          m[2][0] * q.X() + m[2][1] * q.Y() + m[2][2] * q.Z() + m[2][3]);
          },
          det < 0);
    }
    return guarded([&]() -> std::unique_ptr<Shape> {
      gp_Trsf tr;
      if (RigidTrsf(m, tr)) {
        BRepBuilderAPI_Transform mk(in, tr, Standard_True);
        if (!mk.IsDone()) return setError(kBiErrNotDone), nullptr;
        return std::make_unique<OccShape>(mk.Shape());
      }
      gp_GTrsf g(gp_Mat(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]),
                 gp_XYZ(m[0][3], m[1][3], m[2][3]));
      BRepBuilderAPI_GTransform mk(in, g, Standard_True);
      if (!mk.IsDone()) return setError(kBiErrNotDone), nullptr;
      return std::make_unique<OccShape>(mk.Shape());
    });
  }
  // Shape bytes come from a part file: bounded here, read in a child process under the signal
  // guards, and taken only when OpenCASCADE's own check finds the shape valid.
  std::unique_ptr<Shape> read(const uint8_t* data, size_t len) override {
    std::string why;
    if (!occt::BoundShapeBlock(data, len, why)) return setError(kBiErrBadShape), setWhy(why), nullptr;
    std::vector<TopoDS_Shape> shapes;
    std::vector<std::string> names;
    const int error = occt::RunIsolated(
        [&](std::vector<TopoDS_Shape>& made, std::vector<std::string>& named, std::string& fault) -> int {
          std::istringstream is(std::string(reinterpret_cast<const char*>(data), len), std::ios::binary);
          TopoDS_Shape s;
          BinTools::Read(s, is);
          if (s.IsNull()) return fault = "OpenCASCADE's reader made no shape of it", kBiErrBadShape;
          if (!MeshShapeValid(s) && !BRepCheck_Analyzer(s).IsValid())
            return fault = "OpenCASCADE's check finds the shape invalid", kBiErrBadShape;
          made.push_back(s);
          named.emplace_back();
          return 0;
        },
        shapes, names, why, ::ShapeReadLimits(len));
    if (error != 0 || shapes.size() != 1) {
      setError(error ? error : kBiErrBadShape);
      setWhy(why);
      return nullptr;
    }
    return guarded([&]() -> std::unique_ptr<Shape> { return std::make_unique<OccShape>(shapes[0]); });
  }

  std::unique_ptr<Shape> boolean(const Shape& target, const Shape& tool, int code, History& h) override {
    auto& a = static_cast<const OccShape&>(target);
    auto& b = static_cast<const OccShape&>(tool);
    return guarded([&]() -> std::unique_ptr<Shape> {
      Handle(HostProgress) progress = new HostProgress(host_);
      std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
      if (code == 1) op = std::make_unique<BRepAlgoAPI_Fuse>();
      else if (code == 2) op = std::make_unique<BRepAlgoAPI_Common>();
      else op = std::make_unique<BRepAlgoAPI_Cut>();
      TopTools_ListOfShape args, tools;
      args.Append(a.shape());
      tools.Append(b.shape());
      op->SetArguments(args);
      op->SetTools(tools);
      op->Build(progress->Start());
      if (progress->broke()) return setError(kBiErrInterrupted), nullptr;
      if (!op->IsDone() || op->HasErrors()) return setError(kBiErrNotDone), nullptr;
      TopoDS_Shape r = op->Shape();
      auto out = std::make_unique<OccShape>(r);
      if (out->topology().count(kFace) == 0) return setError(kBiErrEmptyResult), nullptr;
      ReadHistory(*op, {&a, &b}, *out, h, false);
      return out;
    });
  }

  // ---- Cuts by a plane or a cylinder ------------------------------------------------------
  // A cut is a boolean of s with a tool that reaches well past s: a box on the plane's normal
  // side, or a solid cylinder through the whole of s. The tool's faces in a result are the caps
  // on the cut surface.
  bool slice(const Shape& s, const CBiPoint& origin, const CBiUnitVector& normal, bool keepBoth,
             std::vector<std::unique_ptr<Shape>>& out, std::vector<History>& histories) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> bool {
      const double reach = Reach(in.shape(), origin);
      const gp_Dir n(normal.x, normal.y, normal.z);
      const gp_Ax2 frame(P(origin), n);
      const gp_Pnt corner = P(origin).Translated(gp_Vec(frame.XDirection()) * -reach +
                                                 gp_Vec(frame.YDirection()) * -reach);
      const TopoDS_Shape tool =
          BRepPrimAPI_MakeBox(gp_Ax2(corner, n, frame.XDirection()), 2 * reach, 2 * reach, reach).Shape();
      return cutWith(in, tool, 2, 3, keepBoth, out, histories);
    });
  }
  bool sliceCylinder(const Shape& s, const CBiPoint& origin, const CBiUnitVector& axis, double radius,
                     bool keepBoth, std::vector<std::unique_ptr<Shape>>& out,
                     std::vector<History>& histories) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> bool {
      const double reach = Reach(in.shape(), origin);
      const gp_Dir a(axis.x, axis.y, axis.z);
      const gp_Pnt start = P(origin).Translated(gp_Vec(a) * -reach);
      const TopoDS_Shape tool = BRepPrimAPI_MakeCylinder(gp_Ax2(start, a), radius, 2 * reach).Shape();
      // Outside the cylinder is the side its normal points to.
      return cutWith(in, tool, 3, 2, keepBoth, out, histories);
    });
  }


  // ---- Silhouettes ---------------------------------------------------------------------------
  bool curvesOutline(const Shape& s, const CBiUnitVector& d, std::vector<std::vector<OutlineCurve>>& loops) override {
    auto& in = static_cast<const OccShape&>(s);
    loops.clear();
    return guarded([&]() -> bool {
      std::vector<std::vector<OccOutlineEdge>> drawn;
      if (!OccShadowOutline(in.shape(), gp_Dir(d.x, d.y, d.z), drawn)) return setError(kBiErrNotDone), false;
      for (const auto& loop : drawn) {
        std::vector<OutlineCurve> curves;
        for (const OccOutlineEdge& oe : loop) {
          OutlineCurve c;
          if (!OutlineCurveOf(oe.edge, c)) continue;  // a curve that cannot be handed on leaves a gap
          c.face = oe.face.IsNull() ? -1 : in.indexOf(kFace, oe.face);
          curves.push_back(c);
        }
        if (!curves.empty()) loops.push_back(std::move(curves));
      }
      if (loops.empty()) return setError(kBiErrNotDone), false;
      return true;
    });
  }
  std::unique_ptr<Shape> shadowImprint(const Shape& s, const CBiUnitVector& d, History& h, std::vector<int>& newFaces,
                                       std::vector<int>& newEdges) override {
    auto& in = static_cast<const OccShape&>(s);
    newFaces.clear();
    newEdges.clear();
    return guarded([&]() -> std::unique_ptr<Shape> {
      return imprintLines(in, OccSilhouetteLines(in.shape(), gp_Dir(d.x, d.y, d.z)), h, newFaces, newEdges);
    });
  }
  std::unique_ptr<Shape> faceSilhouetteImprint(const Shape& s, const std::vector<int>& faces, const CBiUnitVector& d,
                                               double angle, History& h, std::vector<int>& newEdges) override {
    auto& in = static_cast<const OccShape&>(s);
    newEdges.clear();
    return guarded([&]() -> std::unique_ptr<Shape> {
      // The lines of the listed faces alone; the split then runs over the whole body, so that
      // the faces keep their neighbours.
      TopoDS_Compound listed;
      BRep_Builder builder;
      builder.MakeCompound(listed);
      for (int f : faces)
        if (f >= 0 && size_t(f) < in.topology().count(kFace)) builder.Add(listed, in.entity(kFace, f));
      std::vector<int> newFaces;
      return imprintLines(in, OccSilhouetteLines(listed, gp_Dir(d.x, d.y, d.z), angle), h, newFaces, newEdges);
    });
  }
  // The shape split along the lines, h over it; the pieces of split faces and the edges no
  // edge of the shape gave. No lines: a copy.
  std::unique_ptr<Shape> imprintLines(const OccShape& in, const std::vector<TopoDS_Edge>& lines, History& h,
                                      std::vector<int>& newFaces, std::vector<int>& newEdges) {
    const Shape& s = in;
    if (lines.empty()) {
      // A copy keeps the topology order: each entity comes from its own place (the module
      // links nothing of the program, so the identity is spelled out here).
      const Topology& t = s.topology();
      for (int k : {kEdge, kFace, kVertex}) {
        h.from[k].assign(t.count(k), {});
        for (size_t i = 0; i < t.count(k); ++i) h.from[k][i].push_back(Source{0, k, int(i)});
      }
      return copy(s);
    }
    BRepAlgoAPI_Splitter split;
    TopTools_ListOfShape args, tools;
    args.Append(in.shape());
    for (const TopoDS_Edge& e : lines) tools.Append(e);
    if (!SplitByTools(split, in.shape(), tools)) return setError(kBiErrNotDone), nullptr;
    // The splitter also parts a face along its seam where a piece runs across it: such pieces
    // are joined again, so that only the silhouette splits a face.
    Handle(BRepTools_History) history = new BRepTools_History(args, split);
    TopTools_MapOfShape cuts;
    for (const TopoDS_Shape& e : tools) {
      const TopTools_ListOfShape& images = split.Modified(e);
      if (images.IsEmpty()) cuts.Add(e);
      for (const TopoDS_Shape& i : images) cuts.Add(i);
    }
    auto out = std::make_unique<OccShape>(OccJoinAcrossSeams(in.shape(), split.Shape(), history, cuts));
    if (out->topology().count(kFace) == 0) return setError(kBiErrEmptyResult), nullptr;
    ReadToolsHistory(*history, in, *out, h);
    // A face that came out in pieces was split: its pieces are the new faces. An edge that no
    // edge of the body gave is a silhouette edge.
    std::map<int, int> images;
    for (const auto& from : h.from[kFace])
      for (const Source& src : from) ++images[src.index];
    for (size_t f = 0; f < h.from[kFace].size(); ++f)
      for (const Source& src : h.from[kFace][f])
        if (images[src.index] > 1) {
          newFaces.push_back(int(f));
          break;
        }
    for (size_t e = 0; e < h.from[kEdge].size(); ++e)
      if (h.from[kEdge][e].empty()) newEdges.push_back(int(e));
    return out;
  }
  // ---- Shadow sheets ------------------------------------------------------------------------
  // The outline loops of a shape along d, moved from the plane through the origin into the
  // plane square to d at the given height along -d.
  static bool MovedOutline(const TopoDS_Shape& shape, const gp_Dir& d, double height,
                           std::vector<TopoDS_Wire>& wires) {
    std::vector<std::vector<OccOutlineEdge>> loops;
    if (!OccShadowOutline(shape, d, loops)) return false;
    gp_Trsf move;
    move.SetTranslation(gp_Vec(d.Reversed()) * height);
    for (const auto& loop : loops) {
      BRepBuilderAPI_MakeWire mw;
      for (const OccOutlineEdge& oe : loop) mw.Add(oe.edge);
      if (!mw.IsDone()) continue;
      wires.push_back(TopoDS::Wire(BRepBuilderAPI_Transform(mw.Wire(), move, true).Shape()));
    }
    return !wires.empty();
  }
  // How far along -d the shape reaches from the origin.
  static double TopAlong(const TopoDS_Shape& shape, const gp_Dir& d) {
    double top = -Precision::Infinite();
    for (TopExp_Explorer e(shape, TopAbs_VERTEX); e.More(); e.Next())
      top = std::max(top, -gp_Vec(BRep_Tool::Pnt(TopoDS::Vertex(e.Current())).XYZ()).Dot(gp_Vec(d)));
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, false, false);
    if (!box.IsVoid()) {
      double x[2], y[2], z[2];
      box.Get(x[0], y[0], z[0], x[1], y[1], z[1]);
      // A curved face reaches beyond its vertices: its box's corner along the eye counts, unless
      // the vertices already reach as far (a block's box is its own).
      double boxTop = -Precision::Infinite();
      for (int i = 0; i < 8; ++i)
        boxTop = std::max(boxTop, -(x[i & 1] * d.X() + y[(i >> 1) & 1] * d.Y() + z[(i >> 2) & 1] * d.Z()));
      if (top < boxTop - 1e-7) top = boxTop;
    }
    return top;
  }
  // The signed area of a wire seen from along -d (counter-clockwise positive) and one of its
  // points, from a sampled polygon.
  static double WireArea(const TopoDS_Wire& w, const gp_Dir& d, std::vector<gp_Pnt2d>& poly) {
    const gp_Ax3 frame(gp_Pnt(0, 0, 0), d.Reversed());
    const gp_Dir X = frame.XDirection(), Y = frame.YDirection();
    poly.clear();
    for (BRepTools_WireExplorer we(w); we.More(); we.Next()) {
      BRepAdaptor_Curve c(we.Current());
      const bool rev = we.Current().Orientation() == TopAbs_REVERSED;
      const int n = c.GetType() == GeomAbs_Line ? 1 : 32;
      for (int i = 0; i < n; ++i) {
        const double t = c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * (rev ? n - i : i) / n;
        const gp_XYZ p = c.Value(t).XYZ();
        poly.emplace_back(p.Dot(X.XYZ()), p.Dot(Y.XYZ()));
      }
    }
    double a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
      const gp_Pnt2d& p = poly[i];
      const gp_Pnt2d& q = poly[(i + 1) % poly.size()];
      a += p.X() * q.Y() - q.X() * p.Y();
    }
    return a / 2;
  }
  static bool InPolygon(const std::vector<gp_Pnt2d>& poly, const gp_Pnt2d& p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
      if ((poly[i].Y() > p.Y()) != (poly[j].Y() > p.Y()) &&
          p.X() < (poly[j].X() - poly[i].X()) * (p.Y() - poly[i].Y()) / (poly[j].Y() - poly[i].Y()) + poly[i].X())
        in = !in;
    return in;
  }
  std::unique_ptr<Shape> projectCurves(const Shape& s, const std::vector<ProfileShape>& shapes,
                                       const Shape* curves, const CBiUnitVector* direction) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      const TopoDS_Shape& body = static_cast<const OccShape&>(s).shape();
      // Each chain of the shape list as one wire (its edges one by one when they do not join), or
      // every edge of the curve body on its own.
      std::vector<TopoDS_Shape> sources;
      if (curves) {
        const auto& in = static_cast<const OccShape&>(*curves);
        for (size_t i = 0; i < in.topology().count(kEdge); ++i) sources.push_back(in.entity(kEdge, int(i)));
      } else {
        for (const ProfileShape& sh : shapes) {
          BRepBuilderAPI_MakeWire mw;
          for (const ProfileEdge& e : sh) AddProfileEdges(mw, e);
          if (mw.IsDone()) {
            sources.push_back(mw.Wire());
            continue;
          }
          for (const ProfileEdge& e : sh) sources.push_back(ProfileEdgeOf(e));
        }
      }
      if (sources.empty()) {
        setError(kBiErrBadArgument);
        return nullptr;
      }
      const TopoDS_Shape source = OneOrCompound(sources);
      std::vector<TopoDS_Shape> made;
      if (direction) {
        const gp_Dir d(direction->x, direction->y, direction->z);
        for (const TopoDS_Shape& w : sources) {
          BRepProj_Projection proj(w, body, d);
          if (proj.IsDone()) made.push_back(proj.Shape());
        }
      } else {
        BRepOffsetAPI_NormalProjection proj(body);
        for (const TopoDS_Shape& w : sources) proj.Add(w);
        proj.SetParams(1e-7, 1e-7, GeomAbs_C2, 14, 16);
        proj.Build();
        if (proj.IsDone()) made.push_back(proj.Projection());
      }
      Bnd_Box all;
      BRepBndLib::Add(body, all);
      BRepBndLib::Add(source, all);
      const double reach = 2 * std::sqrt(all.SquareExtent()) + 1;
      IntCurvesFace_ShapeIntersector hit;
      hit.Load(body, 1e-7);
      gp_Dir along(0, 0, 1);
      if (direction) along = gp_Dir(direction->x, direction->y, direction->z);
      TopTools_IndexedMapOfShape edges;
      for (const TopoDS_Shape& m : made) TopExp::MapShapes(m, TopAbs_EDGE, edges);
      std::vector<TopoDS_Shape> kept;
      for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge& e = TopoDS::Edge(edges(i));
        if (BRep_Tool::Degenerated(e)) continue;
        if (ProjectedEdgeIsFirstMet(e, source, hit, direction ? &along : nullptr, reach)) kept.push_back(e);
      }
      if (kept.empty()) {
        setError(kBiErrNotDone);
        return nullptr;
      }
      return std::make_unique<OccShape>(OneOrCompound(kept));
    });
  }
  std::unique_ptr<Shape> shadowSheet(const Shape& s, const CBiUnitVector& dir) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> std::unique_ptr<Shape> {
      const gp_Dir d(dir.x, dir.y, dir.z);
      const double top = TopAlong(in.shape(), d);
      std::vector<TopoDS_Wire> wires;
      if (!MovedOutline(in.shape(), d, top, wires)) return setError(kBiErrNotDone), nullptr;
      const gp_Pln plane(gp_Pnt(0, 0, 0).Translated(gp_Vec(d.Reversed()) * top), d.Reversed());
      // Outer loops run counter-clockwise seen from the eye, holes the other way; each hole
      // goes into the outer loop that holds its first point.
      struct Outer {
        TopoDS_Wire wire;
        std::vector<gp_Pnt2d> poly;
        std::vector<TopoDS_Wire> holes;
      };
      std::vector<Outer> outers;
      std::vector<std::pair<TopoDS_Wire, gp_Pnt2d>> holes;
      for (const TopoDS_Wire& w : wires) {
        std::vector<gp_Pnt2d> poly;
        const double a = WireArea(w, d, poly);
        if (poly.empty()) continue;
        if (a > 0) outers.push_back({w, poly, {}});
        else holes.emplace_back(w, poly.front());
      }
      if (outers.empty()) return setError(kBiErrNotDone), nullptr;
      for (auto& [w, p] : holes)
        for (Outer& o : outers)
          if (InPolygon(o.poly, p)) {
            o.holes.push_back(w);
            break;
          }
      BRep_Builder b;
      TopoDS_Shell shell;
      b.MakeShell(shell);
      for (const Outer& o : outers) {
        BRepBuilderAPI_MakeFace mf(plane, o.wire, true);
        for (const TopoDS_Wire& h : o.holes) mf.Add(h);
        if (!mf.IsDone()) return setError(kBiErrNotDone), nullptr;
        ShapeFix_Face fix(mf.Face());
        fix.Perform();
        b.Add(shell, fix.Face());
      }
      if (!BRepCheck_Analyzer(shell).IsValid()) return setError(kBiErrNotDone), nullptr;
      return std::make_unique<OccShape>(shell);
    });
  }
  std::unique_ptr<Shape> shadowOnSheet(const Shape& s, const Shape& sheet, const CBiUnitVector& dir, History& h,
                                       std::vector<int>& newFaces) override {
    auto& body = static_cast<const OccShape&>(s);
    auto& in = static_cast<const OccShape&>(sheet);
    newFaces.clear();
    return guarded([&]() -> std::unique_ptr<Shape> {
      const gp_Dir d(dir.x, dir.y, dir.z);
      TopExp_Explorer v(in.shape(), TopAbs_VERTEX);
      if (!v.More()) return setError(kBiErrBadArgument), nullptr;
      const double level = -gp_Vec(BRep_Tool::Pnt(TopoDS::Vertex(v.Current())).XYZ()).Dot(gp_Vec(d));
      std::vector<TopoDS_Wire> wires;
      if (!MovedOutline(body.shape(), d, level, wires)) return setError(kBiErrNotDone), nullptr;
      BRepAlgoAPI_Splitter split;
      TopTools_ListOfShape tools;
      for (const TopoDS_Wire& w : wires) tools.Append(w);
      if (!SplitByTools(split, in.shape(), tools)) return setError(kBiErrNotDone), nullptr;
      // Only the faces of the sheet: the parts of the tool wires that lie off the sheet stay
      // out of it.
      BRep_Builder b;
      TopoDS_Shell shell;
      b.MakeShell(shell);
      int faces = 0;
      for (TopExp_Explorer e(split.Shape(), TopAbs_FACE); e.More(); e.Next(), ++faces) b.Add(shell, e.Current());
      if (faces == 0) return setError(kBiErrEmptyResult), nullptr;
      auto out = std::make_unique<OccShape>(shell);
      ReadHistory(split, {&in}, *out, h, false);
      std::map<int, int> images;
      for (const auto& from : h.from[kFace])
        for (const Source& src : from) ++images[src.index];
      for (size_t f = 0; f < h.from[kFace].size(); ++f)
        for (const Source& src : h.from[kFace][f])
          if (images[src.index] > 1) {
            newFaces.push_back(int(f));
            break;
          }
      return out;
    });
  }

  // An outline edge as a curve from its start to its end.
  static bool OutlineCurveOf(const TopoDS_Edge& e, OutlineCurve& c) {
    double f = 0, l = 0;
    Handle(Geom_Curve) g = BRep_Tool::Curve(e, f, l);
    if (g.IsNull()) return false;
    const bool along = e.Orientation() != TopAbs_REVERSED;
    TopoDS_Vertex v0, v1;
    TopExp::Vertices(e, v0, v1, Standard_True);
    c.start = B(g->Value(along ? f : l));
    c.end = B(g->Value(along ? l : f));
    c.closed = !v0.IsNull() && v0.IsSame(v1);
    Handle(Geom_Curve) basis = g;
    while (auto t = Handle(Geom_TrimmedCurve)::DownCast(basis)) basis = t->BasisCurve();
    if (Handle(Geom_Line)::DownCast(basis)) {
      c.curve.kind = kLineCurve;
      c.curve.origin = c.start;
      c.curve.vec = c.end - c.start;
      c.sense = 1;
      return c.curve.vec.length() > 0;
    }
    c.sense = along ? 1 : 0;
    if (Handle(Geom_Conic)::DownCast(basis)) return CurveToNeutral(basis, c.curve);
    Handle(Geom_BSplineCurve) b = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(g, f, l));
    if (!along) b->Reverse();
    SplineToNeutral(b, c.curve);
    c.sense = 1;
    return true;
  }

  // Far enough from `origin` that a tool of that size holds every point of the shape.
  static double Reach(const TopoDS_Shape& s, const CBiPoint& origin) {
    Bnd_Box box;
    BRepBndLib::Add(s, box);
    if (box.IsVoid()) return 1;
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const gp_Pnt c((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
    return c.Distance(P(origin)) + gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1)) + 1e-3;
  }

  // The boolean of `code` (2 common, 3 cut) of in with the tool, and the tool's faces in it.
  struct Side {
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
    TopoDS_Shape result;
    TopTools_IndexedMapOfShape caps;
  };
  bool side(const OccShape& in, const TopoDS_Shape& tool, int code, Side& out) {
    Handle(HostProgress) progress = new HostProgress(host_);
    if (code == 2) out.op = std::make_unique<BRepAlgoAPI_Common>();
    else out.op = std::make_unique<BRepAlgoAPI_Cut>();
    TopTools_ListOfShape args, tools;
    args.Append(in.shape());
    tools.Append(tool);
    out.op->SetArguments(args);
    out.op->SetTools(tools);
    out.op->Build(progress->Start());
    if (progress->broke()) return setError(kBiErrInterrupted), false;
    if (!out.op->IsDone() || out.op->HasErrors()) return setError(kBiErrNotDone), false;
    out.result = out.op->Shape();
    TopTools_IndexedMapOfShape resultFaces;
    TopExp::MapShapes(out.result, TopAbs_FACE, resultFaces);
    for (TopExp_Explorer x(tool, TopAbs_FACE); x.More(); x.Next()) {
      auto note = [&](const TopoDS_Shape& f) {
        const int i = resultFaces.FindIndex(f);
        if (i > 0) out.caps.Add(resultFaces(i));
      };
      const TopTools_ListOfShape& mod = out.op->Modified(x.Current());
      if (!mod.IsEmpty()) {
        for (const TopoDS_Shape& f : mod) note(f);
      } else if (!out.op->IsDeleted(x.Current())) {
        note(x.Current());
      }
    }
    return true;
  }

  // A copy of the piece (so that no later change of a result reaches the body or the other
  // result) with its history over in (input 0) and the tool (input 1).
  std::unique_ptr<Shape> piece(const TopoDS_Shape& shape, BRepAlgoAPI_BooleanOperation& op,
                               const OccShape& in, const OccShape& tool, History& h) {
    const OccShape shared(shape);
    History sh;
    ReadHistory(op, {&in, &tool}, shared, sh, true);
    BRepBuilderAPI_Copy cp(shape);
    auto out = std::make_unique<OccShape>(cp.Shape());
    for (int k : {kEdge, kFace, kVertex}) {
      h.from[k].assign(out->topology().count(k), {});
      for (size_t i = 0; i < shared.topology().count(k); ++i) {
        const int j = out->indexOf(k, cp.ModifiedShape(shared.entity(k, int(i))));
        if (j >= 0) h.from[k][size_t(j)] = sh.from[k][i];
      }
    }
    return out;
  }

  // The faces as sheets: one shell for each set of faces joined by shared edges.
  static TopoDS_Shape ShellsOf(const std::vector<TopoDS_Shape>& faces) {
    TopTools_IndexedMapOfShape fm;
    for (const TopoDS_Shape& f : faces) fm.Add(f);
    std::vector<int> root(size_t(fm.Extent()));
    for (size_t i = 0; i < root.size(); ++i) root[i] = int(i);
    std::function<int(int)> find = [&](int i) {
      return root[size_t(i)] == i ? i : root[size_t(i)] = find(root[size_t(i)]);
    };
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    for (const TopoDS_Shape& f : faces) TopExp::MapShapesAndAncestors(f, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int e = 1; e <= edgeFaces.Extent(); ++e) {
      int first = -1;
      for (const TopoDS_Shape& f : edgeFaces(e)) {
        const int i = fm.FindIndex(f) - 1;
        if (i < 0) continue;
        if (first < 0) first = find(i);
        else root[size_t(find(i))] = first;
      }
    }
    BRep_Builder b;
    std::map<int, TopoDS_Shell> shells;
    std::vector<int> order;
    for (int i = 0; i < fm.Extent(); ++i) {
      const int r = find(i);
      if (!shells.count(r)) b.MakeShell(shells[r]), order.push_back(r);
      b.Add(shells[r], fm(i + 1));
    }
    if (order.size() == 1) return shells[order[0]];
    TopoDS_Compound c;
    b.MakeCompound(c);
    for (int r : order) b.Add(c, shells[r]);
    return c;
  }

  bool cutWith(const OccShape& in, const TopoDS_Shape& toolShape, int nearCode, int farCode, bool keepBoth,
               std::vector<std::unique_ptr<Shape>>& out, std::vector<History>& histories) {
    out.clear();
    histories.clear();
    const OccShape tool(toolShape);
    Side near;
    if (!side(in, toolShape, nearCode, near)) return false;
    // A sheet encloses nothing, so no face of the tool comes into its pieces: it is missed
    // when one side holds none of its faces, and its section sheet is empty.
    const bool sheet = !TopExp_Explorer(in.shape(), TopAbs_SOLID).More();
    Side sheetFar;
    if (sheet && !side(in, toolShape, farCode, sheetFar)) return false;
    const bool missed = sheet ? !TopExp_Explorer(near.result, TopAbs_FACE).More() ||
                                    !TopExp_Explorer(sheetFar.result, TopAbs_FACE).More()
                              : near.caps.IsEmpty();
    if (missed) {
      // The surface misses the body, or only touches it.
      BRepBuilderAPI_Copy cp(in.shape());
      auto copy = std::make_unique<OccShape>(cp.Shape());
      History h;
      for (int k : {kEdge, kFace, kVertex}) {
        h.from[k].assign(copy->topology().count(k), {});
        for (size_t i = 0; i < in.topology().count(k); ++i) {
          const int j = copy->indexOf(k, cp.ModifiedShape(in.entity(k, int(i))));
          if (j >= 0) h.from[k][size_t(j)].push_back(Source{0, k, int(i)});
        }
      }
      out.push_back(std::move(copy));
      histories.push_back(std::move(h));
      return true;
    }
    histories.resize(2);
    if (keepBoth && sheet) {
      out.push_back(piece(near.result, *near.op, in, tool, histories[0]));
      out.push_back(piece(sheetFar.result, *sheetFar.op, in, tool, histories[1]));
      return true;
    }
    if (keepBoth) {
      Side far;
      if (!side(in, toolShape, farCode, far)) return false;
      out.push_back(piece(near.result, *near.op, in, tool, histories[0]));
      out.push_back(piece(far.result, *far.op, in, tool, histories[1]));
      return true;
    }
    TopTools_IndexedMapOfShape nearFaces;
    TopExp::MapShapes(near.result, TopAbs_FACE, nearFaces);
    std::vector<TopoDS_Shape> open, caps;
    for (int i = 1; i <= nearFaces.Extent(); ++i)
      (near.caps.Contains(nearFaces(i)) ? caps : open).push_back(nearFaces(i));
    if (open.empty()) return setError(kBiErrNotDone), false;
    out.push_back(piece(ShellsOf(open), *near.op, in, tool, histories[0]));
    out.push_back(piece(ShellsOf(caps), *near.op, in, tool, histories[1]));
    return true;
  }

  // ---- Sheets, sewing, merge and simplify ------------------------------------------------

  std::unique_ptr<Shape> splineSheet(const NeutralSurface& n, bool strict) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      Handle(Geom_BSplineSurface) surface = Handle(Geom_BSplineSurface)::DownCast(MakeSurface(n));
      if (surface.IsNull()) throw Standard_Failure("no B-spline surface");
      // Only a direction whose ends meet can be made periodic.
      if (n.periodicU && surface->IsUClosed()) surface->SetUPeriodic();
      if (n.periodicV && surface->IsVClosed()) surface->SetVPeriodic();
      BRepBuilderAPI_MakeFace mf(surface, Precision::Confusion());
      if (!mf.IsDone()) throw Standard_Failure("the face failed");
      return sheetOfFace(mf.Face(), strict);
    });
  }

  // A sheet of one face; a face that fails the check is mended once unless strict.
  std::unique_ptr<Shape> sheetOfFace(TopoDS_Face face, bool strict) {
    if (!BRepCheck_Analyzer(face).IsValid()) {
      if (strict) {
        setError(kBiErrNotDone);
        return nullptr;
      }
      ShapeFix_Face fix(face);
      fix.Perform();
      face = fix.Face();
      if (!BRepCheck_Analyzer(face).IsValid()) {
        setError(kBiErrNotDone);
        return nullptr;
      }
    }
    BRep_Builder b;
    TopoDS_Shell shell;
    b.MakeShell(shell);
    b.Add(shell, face);
    return std::make_unique<OccShape>(shell);
  }

  std::unique_ptr<Shape> wholeSheet(const NeutralSurface& n, double reach) override {
    if (n.kind == kSplineSurface) return splineSheet(n, true);
    return guarded([&]() -> std::unique_ptr<Shape> {
      Handle(Geom_Surface) surface = MakeTrimmingSurface(n);
      double u0, u1, v0, v1;
      surface->Bounds(u0, u1, v0, v1);
      auto clamp = [reach](double& lo, double& hi) {
        if (Precision::IsInfinite(lo) || lo < -reach) lo = -reach;
        if (Precision::IsInfinite(hi) || hi > reach) hi = reach;
      };
      const bool openU = Precision::IsInfinite(u0) || Precision::IsInfinite(u1);
      const bool openV = Precision::IsInfinite(v0) || Precision::IsInfinite(v1);
      if (openU) clamp(u0, u1);
      if (openV) clamp(v0, v1);
      // A cone's generator runs through its apex at v = -r / sin(half-angle): the sheet ends
      // there rather than turning into the other nappe.
      if (Handle(Geom_ConicalSurface) cone = Handle(Geom_ConicalSurface)::DownCast(surface)) {
        const double s = std::sin(cone->SemiAngle());
        if (s != 0) {
          const double apex = -cone->RefRadius() / s;
          if (s > 0) v0 = std::max(v0, apex);
          else v1 = std::min(v1, apex);
        }
      }
      if (!(u1 > u0) || !(v1 > v0)) throw Standard_Failure("no parameter range");
      BRepBuilderAPI_MakeFace mf(surface, u0, u1, v0, v1, Precision::Confusion());
      if (!mf.IsDone()) throw Standard_Failure("the face failed");
      return sheetOfFace(mf.Face(), false);
    });
  }

  bool tessellateSolid(const Shape& s, const std::vector<int>& faces, const std::vector<double>& tols,
                       int, SolidMesh& out) override {
    auto& in = static_cast<const OccShape&>(s);
    const size_t count = in.topology().count(kFace);
    if (faces.size() != tols.size()) return setError(kBiErrBadArgument), false;
    for (size_t i = 0; i < faces.size(); ++i)
      if (faces[i] < 0 || size_t(faces[i]) >= count || !(tols[i] > 0) || !std::isfinite(tols[i]))
        return setError(kBiErrBadArgument), false;
    try {
      if (in.solidMesh(faces, tols, out)) return true;
      setError(kBiErrNotDone);
    } catch (const Standard_Failure&) {
      setError(kBiErrModellerFailure);
    } catch (const std::exception&) {
      setError(kBiErrModellerFailure);
    }
    out = SolidMesh();
    return false;
  }

  bool radiusOfCurvature(const Shape& s, int face, double& radius) override {
    auto& in = static_cast<const OccShape&>(s);
    if (s.isFacet()) return setError(kBiErrWrongKind), false;  // no surface to measure
    if (face < 0 || size_t(face) >= in.topology().count(kFace)) return setError(kBiErrNoSuchEntity), false;
    try {
      if (occt::FaceRadiusOfCurvature(TopoDS::Face(in.entity(kFace, face)), radius)) return true;
      setError(kBiErrNotDone);
    } catch (const Standard_Failure&) {
      setError(kBiErrModellerFailure);
    }
    return false;
  }

  std::unique_ptr<Shape> regionShape(const Shape& s, int region, History& h) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> std::unique_ptr<Shape> {
      // The regions in the order the topology lists them.
      TopTools_IndexedMapOfShape regions;
      TopExp::MapShapes(in.shape(), TopAbs_SOLID, regions);
      if (region < 0 || region >= regions.Extent()) return nullptr;
      BRepBuilderAPI_Copy cp(regions(region + 1));
      auto out = std::make_unique<OccShape>(cp.Shape());
      TopTools_IndexedMapOfShape own;
      TopExp::MapShapes(regions(region + 1), own);
      for (int k : {kEdge, kFace, kVertex}) {
        h.from[k].assign(out->topology().count(k), {});
        for (size_t e = 0; e < in.topology().count(k); ++e) {
          const TopoDS_Shape& was = in.entity(k, int(e));
          if (!own.Contains(was)) continue;
          const int j = out->indexOf(k, cp.ModifiedShape(was));
          if (j >= 0) h.from[k][size_t(j)].push_back(Source{0, k, int(e)});
        }
      }
      return out;
    });
  }

  // Parameter-space loops become edges on the surface in one wire each; the wires are put
  // together without a connection check, since shape healing then mends small gaps, the
  // senses and the order of the loops, and the 3D curves are made from the surface.
  std::unique_ptr<Shape> trimmedSplineSheet(
      const NeutralSurface& n, const std::vector<std::vector<ParamCurve>>& loops) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      Handle(Geom_Surface) surface = MakeTrimmingSurface(n);
      return faceOnSurface(surface, loops);
    });
  }

  // The face on the surface inside the parameter-space loops, as a sheet (may throw).
  std::unique_ptr<Shape> faceOnSurface(const Handle(Geom_Surface)& surface,
                                       const std::vector<std::vector<ParamCurve>>& loops) {
    {
      // Loops that all lie outside a B-spline surface's own parameters would keep a piece of its
      // extrapolation, which is no part of the surface: the trim has no result.
      if (Handle(Geom_BSplineSurface) spline = Handle(Geom_BSplineSurface)::DownCast(surface)) {
        double u0, u1, v0, v1;
        spline->Bounds(u0, u1, v0, v1);
        double lu = 1e300, hu = -1e300, lv = 1e300, hv = -1e300;
        for (const std::vector<ParamCurve>& loop : loops)
          for (const ParamCurve& c : loop)
            for (size_t i = 0; i + 2 < c.poles.size(); i += 3) {
              lu = std::min(lu, c.poles[i]), hu = std::max(hu, c.poles[i]);
              lv = std::min(lv, c.poles[i + 1]), hv = std::max(hv, c.poles[i + 1]);
            }
        const double eu = 1e-9 * (u1 - u0), ev = 1e-9 * (v1 - v0);
        const bool outU = !spline->IsUPeriodic() && (hu < u0 + eu || lu > u1 - eu);
        const bool outV = !spline->IsVPeriodic() && (hv < v0 + ev || lv > v1 - ev);
        if (outU || outV) {
          setError(kBiErrTrimmedSurfaceDropped);
          return nullptr;
        }
      }
      BRep_Builder b;
      TopoDS_Face face;
      b.MakeFace(face, surface, Precision::Confusion());
      // The loop enclosing the most is the outer one and runs counter-clockwise in (u, v); the
      // holes run clockwise. The senses are taken from the curves, so callers need not know.
      std::vector<TopoDS_Wire> wires;
      std::vector<double> areas;
      for (const std::vector<ParamCurve>& loop : loops) {
        TopoDS_Wire wire;
        b.MakeWire(wire);
        double area = 0;
        for (const ParamCurve& c : loop) {
          const int np = int(c.poles.size() / 3);
          TColgp_Array1OfPnt2d poles(1, np);
          TColStd_Array1OfReal weights(1, np);
          for (int i = 0; i < np; ++i) {
            poles(i + 1) = gp_Pnt2d(c.poles[3 * i], c.poles[3 * i + 1]);
            weights(i + 1) = c.poles[3 * i + 2];
          }
          std::vector<double> values;
          std::vector<int> mults;
          for (double k : c.knots) {
            if (!values.empty() && k == values.back()) {
              ++mults.back();
            } else {
              values.push_back(k);
              mults.push_back(1);
            }
          }
          TColStd_Array1OfReal kv(1, int(values.size()));
          TColStd_Array1OfInteger km(1, int(values.size()));
          for (size_t i = 0; i < values.size(); ++i) {
            kv(int(i) + 1) = values[i];
            km(int(i) + 1) = mults[i];
          }
          Handle(Geom2d_BSplineCurve) curve =
              c.rational ? new Geom2d_BSplineCurve(poles, weights, kv, km, c.degree)
                         : new Geom2d_BSplineCurve(poles, kv, km, c.degree);
          const double t0 = curve->FirstParameter(), t1 = curve->LastParameter();
          gp_Pnt2d prev = curve->Value(t0);
          for (int i = 1; i <= 32; ++i) {
            const gp_Pnt2d q = curve->Value(t0 + (t1 - t0) * i / 32);
            area += prev.X() * q.Y() - q.X() * prev.Y();
            prev = q;
          }
          BRepBuilderAPI_MakeEdge me(curve, surface);
          if (!me.IsDone()) throw Standard_Failure("a trimming edge failed");
          b.Add(wire, me.Edge());
        }
        wires.push_back(wire);
        areas.push_back(area / 2);
      }
      size_t outer = 0;
      for (size_t i = 1; i < areas.size(); ++i)
        if (std::fabs(areas[i]) > std::fabs(areas[outer])) outer = i;
      for (size_t i = 0; i < wires.size(); ++i) {
        const bool ccw = areas[i] > 0;
        b.Add(face, ccw == (i == outer) ? wires[i] : TopoDS::Wire(wires[i].Reversed()));
      }
      BRepLib::BuildCurves3d(face);
      ShapeFix_Face fix(face);
      fix.FixOrientationMode() = 0;
      fix.Perform();
      face = fix.Face();
      // Nothing left inside the loops is the trim's "no result", which callers may drop.
      if (!TopExp_Explorer(face, TopAbs_WIRE).More()) {
        setError(kBiErrTrimmedSurfaceDropped);
        return nullptr;
      }
      if (!BRepCheck_Analyzer(face).IsValid()) {
        setError(kBiErrNotDone);
        return nullptr;
      }
      TopoDS_Shell shell;
      b.MakeShell(shell);
      b.Add(shell, face);
      return std::make_unique<OccShape>(shell);
    }
  }

  // Model-space loops go through the parameter-space sheet: each curve is projected onto the
  // surface by shape healing's projector, which keeps its parameter, and stands in the loop
  // as that projection. Option 3 puts the surface's own bounds first; false (the error set)
  // when it has none. May throw.
  bool projectLoops(const Handle(Geom_Surface)& surface,
                    const std::vector<std::vector<ModelCurve>>& loops, int option,
                    std::vector<std::vector<ParamCurve>>& pl) {
    if (option == 3) {
      double u0, u1, v0, v1;
      surface->Bounds(u0, u1, v0, v1);
      if (Precision::IsInfinite(u0) || Precision::IsInfinite(u1) || Precision::IsInfinite(v0) ||
          Precision::IsInfinite(v1)) {
        setError(kBiErrBadArgument);
        return false;
      }
      const double cu[5] = {u0, u1, u1, u0, u0}, cv[5] = {v0, v0, v1, v1, v0};
      std::vector<ParamCurve>& own = pl.emplace_back();
      for (int k = 0; k < 4; ++k) {
        ParamCurve& side = own.emplace_back();
        side.degree = 1;
        side.poles = {cu[k], cv[k], 1, cu[k + 1], cv[k + 1], 1};
        side.knots = {0, 0, 1, 1};
      }
    }
    ShapeConstruct_ProjectCurveOnSurface projector;
    projector.Init(surface, Precision::Confusion());
    for (const std::vector<ModelCurve>& loop : loops) {
      std::vector<ParamCurve>& out = pl.emplace_back();
      for (const ModelCurve& c : loop) {
        Handle(Geom_Curve) c3d = MakeCurve(SplineOfModelCurve(c));
        const double t0 = c3d->FirstParameter(), t1 = c3d->LastParameter();
        Handle(Geom2d_Curve) c2d;
        if (!projector.Perform(c3d, t0, t1, c2d) || c2d.IsNull())
          throw Standard_Failure("a boundary does not project onto its surface");
        if (!c2d->IsKind(STANDARD_TYPE(Geom2d_BoundedCurve))) c2d = new Geom2d_TrimmedCurve(c2d, t0, t1);
        Handle(Geom2d_BSplineCurve) b = Geom2dConvert::CurveToBSplineCurve(c2d);
        if (b->IsPeriodic()) b->SetNotPeriodic();
        ParamCurve& p = out.emplace_back();
        p.degree = b->Degree();
        p.rational = b->IsRational();
        for (int i = 1; i <= b->NbPoles(); ++i)
          p.poles.insert(p.poles.end(), {b->Pole(i).X(), b->Pole(i).Y(), b->Weight(i)});
        for (int i = 1; i <= b->NbKnots(); ++i)
          for (int m = 0; m < b->Multiplicity(i); ++m) p.knots.push_back(b->Knot(i));
      }
    }
    return true;
  }

  std::unique_ptr<Shape> modelTrimmedSheet(const NeutralSurface& n,
                                           const std::vector<std::vector<ModelCurve>>& loops,
                                           int option) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      Handle(Geom_Surface) surface = MakeTrimmingSurface(n);
      std::vector<std::vector<ParamCurve>> pl;
      if (!projectLoops(surface, loops, option, pl)) return nullptr;
      return faceOnSurface(surface, pl);
    });
  }

  // A one-face sheet cut down to what model-space loops enclose on its surface.
  std::unique_ptr<Shape> trimSheet(const Shape& s, const std::vector<std::vector<ModelCurve>>& loops,
                                   bool ownBoundary) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> std::unique_ptr<Shape> {
      TopExp_Explorer e(in.shape(), TopAbs_FACE);
      if (!e.More()) throw Standard_Failure("no face");
      const TopoDS_Face face = TopoDS::Face(e.Current());
      e.Next();
      if (e.More()) {
        setError(kBiErrNotAvailable);  // one face at a time
        return nullptr;
      }
      Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
      if (surface.IsNull()) throw Standard_Failure("no surface");
      std::vector<std::vector<ParamCurve>> pl;
      if (ownBoundary) {
        // The face's own outer boundary, as the parameter curves of its edges, holds the holes.
        // Each edge the way the wire runs it, so that the loop's sense is the boundary's.
        std::vector<ParamCurve>& own = pl.emplace_back();
        const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
        for (BRepTools_WireExplorer w(BRepTools::OuterWire(forward), forward); w.More(); w.Next()) {
          double f = 0, l = 0;
          Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(w.Current(), forward, f, l);
          if (pc.IsNull()) throw Standard_Failure("an edge without its parameter curve");
          Handle(Geom2d_BSplineCurve) b =
              Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(pc, f, l));
          if (b->IsPeriodic()) b->SetNotPeriodic();
          if (w.Current().Orientation() == TopAbs_REVERSED) b->Reverse();
          ParamCurve& p = own.emplace_back();
          p.degree = b->Degree();
          p.rational = b->IsRational();
          for (int i = 1; i <= b->NbPoles(); ++i)
            p.poles.insert(p.poles.end(), {b->Pole(i).X(), b->Pole(i).Y(), b->Weight(i)});
          for (int i = 1; i <= b->NbKnots(); ++i)
            for (int m = 0; m < b->Multiplicity(i); ++m) p.knots.push_back(b->Knot(i));
        }
        if (own.empty()) throw Standard_Failure("a face without an outer boundary");
      }
      if (!projectLoops(surface, loops, 1, pl)) return nullptr;
      return faceOnSurface(surface, pl);
    });
  }

  // ---- Splits along a body's own entities, sheet extension and untrimming --------------
  // The size of the space a shape fills: its box's diagonal.
  static double BoxDiagonal(const TopoDS_Shape& s) {
    Bnd_Box box;
    BRepBndLib::Add(s, box);
    if (box.IsVoid()) return 1;
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1)) + 1e-3;
  }

  // The surface under the face, without the trimming a reader may have wrapped it in.
  static Handle(Geom_Surface) BareSurface(const TopoDS_Face& face) {
    Handle(Geom_Surface) s = BRep_Tool::Surface(face);
    while (!s.IsNull() && s->IsKind(STANDARD_TYPE(Geom_RectangularTrimmedSurface)))
      s = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)->BasisSurface();
    if (s.IsNull()) throw Standard_Failure("a face without a surface");
    return s;
  }

  // A face over the surface from the face's own parameter range widened by `grow` each way,
  // held to the surface's own bounds (a closed direction goes round once). With grow < 0 the
  // whole surface, an unbounded direction reaching -grow past the face.
  static TopoDS_Face WidenedFace(const TopoDS_Face& face, const Handle(Geom_Surface)& surface, double grow) {
    double fu0, fu1, fv0, fv1, su0, su1, sv0, sv1;
    BRepTools::UVBounds(face, fu0, fu1, fv0, fv1);
    surface->Bounds(su0, su1, sv0, sv1);
    const bool whole = grow < 0;
    const double g = std::fabs(grow);
    auto range = [&](double f0, double f1, double b0, double b1, bool closed, double& r0, double& r1) {
      if (closed && !Precision::IsInfinite(b0) && !Precision::IsInfinite(b1)) {
        r0 = b0, r1 = b1;
        return;
      }
      r0 = Precision::IsInfinite(b0) ? f0 - g : whole ? b0 : std::max(b0, f0 - g);
      r1 = Precision::IsInfinite(b1) ? f1 + g : whole ? b1 : std::min(b1, f1 + g);
    };
    double u0, u1, v0, v1;
    range(fu0, fu1, su0, su1, surface->IsUClosed(), u0, u1);
    range(fv0, fv1, sv0, sv1, surface->IsVClosed(), v0, v1);
    BRepBuilderAPI_MakeFace mf(surface, u0, u1, v0, v1, Precision::Confusion());
    if (!mf.IsDone()) throw Standard_Failure("no face over the widened surface");
    return mf.Face();
  }

  static TopoDS_Face OnlyFace(const TopoDS_Shape& s) {
    TopExp_Explorer e(s, TopAbs_FACE);
    if (!e.More()) throw Standard_Failure("no face");
    const TopoDS_Face face = TopoDS::Face(e.Current());
    e.Next();
    if (e.More()) throw Standard_Failure("more than one face");
    return face;
  }

  bool split(const Shape& s, int kind, const std::vector<int>& entities,
             std::vector<std::unique_ptr<Shape>>& out, std::vector<History>& histories,
             bool& complete) override {
    auto& in = static_cast<const OccShape&>(s);
    out.clear();
    histories.clear();
    complete = false;
    return guarded([&]() -> bool {
      const double reach = BoxDiagonal(in.shape());
      TopTools_ListOfShape tools;
      bool loose = false;  // a chain that does not close cannot cut anything off
      if (kind == kEdge) {
        Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
        for (int i : entities) edges->Append(in.entity(kEdge, i));
        Handle(TopTools_HSequenceOfShape) wires;
        ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, 1e-6, Standard_False, wires);
        for (int w = 1; w <= wires->Length(); ++w) {
          const TopoDS_Wire wire = TopoDS::Wire(wires->Value(w));
          TopoDS_Vertex a, b;
          TopExp::Vertices(wire, a, b);
          if (a.IsNull() || !a.IsSame(b)) {
            loose = true;
            continue;
          }
          BRepBuilderAPI_MakeFace plane(wire, Standard_True);
          if (plane.IsDone()) {
            tools.Append(plane.Face());
            continue;
          }
          BRepOffsetAPI_MakeFilling fill;
          for (TopExp_Explorer x(wire, TopAbs_EDGE); x.More(); x.Next())
            fill.Add(TopoDS::Edge(x.Current()), GeomAbs_C0);
          fill.Build();
          if (!fill.IsDone()) return setError(kBiErrNotDone), false;
          tools.Append(fill.Shape());
        }
      } else {
        for (int i : entities) {
          const TopoDS_Face face = TopoDS::Face(in.entity(kFace, i));
          tools.Append(WidenedFace(face, BareSurface(face), reach));
        }
      }
      if (tools.IsEmpty()) return true;
      BRepAlgoAPI_Splitter sp;
      if (!SplitByTools(sp, in.shape(), tools)) return setError(kBiErrNotDone), false;
      std::vector<TopoDS_Shape> solids;
      for (TopExp_Explorer x(sp.Shape(), TopAbs_SOLID); x.More(); x.Next()) solids.push_back(x.Current());
      if (solids.size() < 2) return true;
      loose = SplitterPieces(sp, in, solids, out, histories) || loose;
      complete = !loose;
      return true;
    });
  }

  // The solids of a splitter's result as pieces of their own, each with its history over in
  // (input 0). A face of the cut left inside a piece (it reached no boundary) is taken out of it;
  // true when there was such a face.
  static bool SplitterPieces(BRepAlgoAPI_Splitter& sp, const OccShape& in, const std::vector<TopoDS_Shape>& solids,
                             std::vector<std::unique_ptr<Shape>>& out, std::vector<History>& histories) {
    const OccShape whole(sp.Shape());
    History wh;
    ReadHistory(sp, {&in}, whole, wh, false);
    bool loose = false;
    for (const TopoDS_Shape& solid : solids) {
      TopoDS_Shape kept = solid;
      Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
      bool inner = false;
      for (TopExp_Explorer f(solid, TopAbs_FACE); f.More(); f.Next())
        if (f.Current().Orientation() == TopAbs_INTERNAL) reshape->Remove(f.Current()), inner = true;
      if (inner) {
        loose = true;
        kept = reshape->Apply(solid);
      }
      BRepBuilderAPI_Copy cp(kept);
      auto piece = std::make_unique<OccShape>(cp.Shape());
      const OccShape shared(kept);
      History h;
      for (int k : {kEdge, kFace, kVertex}) {
        h.from[k].assign(piece->topology().count(k), {});
        for (size_t i = 0; i < shared.topology().count(k); ++i) {
          const TopoDS_Shape& e = shared.entity(k, int(i));
          const int j = piece->indexOf(k, cp.ModifiedShape(e));
          const int w = whole.indexOf(k, e);
          if (j >= 0 && w >= 0) h.from[k][size_t(j)] = wh.from[k][size_t(w)];
        }
      }
      out.push_back(std::move(piece));
      histories.push_back(std::move(h));
    }
    return loose;
  }

  bool sliceBy(const Shape& s, const Shape& toolShape, std::vector<std::unique_ptr<Shape>>& out,
               std::vector<History>& histories) override {
    auto& in = static_cast<const OccShape&>(s);
    auto& tool = static_cast<const OccShape&>(toolShape);
    out.clear();
    histories.clear();
    return guarded([&]() -> bool {
      if (!TopExp_Explorer(in.shape(), TopAbs_SOLID).More()) return setError(kBiErrWrongKind), false;
      TopTools_ListOfShape tools;
      for (TopExp_Explorer f(tool.shape(), TopAbs_FACE); f.More(); f.Next()) tools.Append(f.Current());
      if (tools.IsEmpty()) return setError(kBiErrWrongKind), false;
      BRepAlgoAPI_Splitter sp;
      if (!SplitByTools(sp, in.shape(), tools)) return setError(kBiErrNotDone), false;
      std::vector<TopoDS_Shape> solids;
      for (TopExp_Explorer x(sp.Shape(), TopAbs_SOLID); x.More(); x.Next()) solids.push_back(x.Current());
      if (solids.size() < 2) {
        // The tool misses the body, touches it or ends inside it: the body as it was.
        BRepBuilderAPI_Copy cp(in.shape());
        auto copy = std::make_unique<OccShape>(cp.Shape());
        History h;
        for (int k : {kEdge, kFace, kVertex}) {
          h.from[k].assign(copy->topology().count(k), {});
          for (size_t i = 0; i < in.topology().count(k); ++i) {
            const int j = copy->indexOf(k, cp.ModifiedShape(in.entity(k, int(i))));
            if (j >= 0) h.from[k][size_t(j)].push_back(Source{0, k, int(i)});
          }
        }
        out.push_back(std::move(copy));
        histories.push_back(std::move(h));
        return true;
      }
      // Lowest first, so that the pieces keep their places whatever order the splitter gives.
      struct Low {
        double z, y, x;
      };
      std::vector<std::pair<Low, TopoDS_Shape>> keyed;
      for (const TopoDS_Shape& solid : solids) {
        Bnd_Box b;
        BRepBndLib::AddOptimal(solid, b, Standard_False, Standard_False);
        double x0, y0, z0, x1, y1, z1;
        b.Get(x0, y0, z0, x1, y1, z1);
        keyed.push_back({Low{z0, y0, x0}, solid});
      }
      const double tol = 1e-9;
      std::stable_sort(keyed.begin(), keyed.end(), [tol](const auto& a, const auto& b) {
        if (std::fabs(a.first.z - b.first.z) > tol) return a.first.z < b.first.z;
        if (std::fabs(a.first.y - b.first.y) > tol) return a.first.y < b.first.y;
        return a.first.x < b.first.x - tol;
      });
      solids.clear();
      for (auto& k : keyed) solids.push_back(k.second);
      SplitterPieces(sp, in, solids, out, histories);
      return true;
    });
  }

  std::unique_ptr<Shape> extendSheet(const Shape& s, const CBiBBox& box) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> std::unique_ptr<Shape> {
      const TopoDS_Face face = OnlyFace(in.shape());
      // Far enough to cover the box from anywhere on the face.
      Bnd_Box b;
      BRepBndLib::Add(face, b);
      b.Add(gp_Pnt(box.minpnt.x, box.minpnt.y, box.minpnt.z));
      b.Add(gp_Pnt(box.maxpnt.x, box.maxpnt.y, box.maxpnt.z));
      double x0, y0, z0, x1, y1, z1;
      b.Get(x0, y0, z0, x1, y1, z1);
      const double reach = gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1)) + 1e-3;
      Handle(Geom_Surface) surface = BareSurface(face);
      Handle(Geom_BSplineSurface) spline;
      if (surface->IsKind(STANDARD_TYPE(Geom_BSplineSurface)))
        spline = Handle(Geom_BSplineSurface)::DownCast(surface->Copy());
      else if (surface->IsKind(STANDARD_TYPE(Geom_BezierSurface)))
        spline = GeomConvert::SurfaceToBSplineSurface(surface);
      if (spline.IsNull()) return std::make_unique<OccShape>(WidenedFace(face, surface, reach));
      // A spline that lies in a plane grows as that plane, exactly: the surface extension only
      // approximates its continuation.
      GeomLib_IsPlanarSurface flat(spline, Precision::Confusion());
      if (flat.IsPlanar()) {
        const gp_Pln pln = flat.Plan();
        double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
        for (TopExp_Explorer x(face, TopAbs_VERTEX); x.More(); x.Next()) {
          double u = 0, v = 0;
          ElSLib::Parameters(pln, BRep_Tool::Pnt(TopoDS::Vertex(x.Current())), u, v);
          u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
        }
        if (u0 > u1) throw Standard_Failure("a face without vertices");
        BRepBuilderAPI_MakeFace mf(pln, u0 - reach, u1 + reach, v0 - reach, v1 + reach);
        if (!mf.IsDone()) return setError(kBiErrNotDone), nullptr;
        return std::make_unique<OccShape>(mf.Face());
      }
      Handle(Geom_BoundedSurface) grown = spline;
      for (const bool inU : {true, false})
        for (const bool after : {true, false}) {
          // A closed direction has no end to grow from.
          if (inU ? grown->IsUClosed() : grown->IsVClosed()) continue;
          GeomLib::ExtendSurfByLength(grown, reach, 1, inU, after);
        }
      BRepBuilderAPI_MakeFace mf(grown, Precision::Confusion());
      if (!mf.IsDone()) return setError(kBiErrNotDone), nullptr;
      return std::make_unique<OccShape>(mf.Face());
    });
  }

  // A point well inside the face: its parameter centre, else the first of a grid that is in.
  static bool InnerPoint(const TopoDS_Face& face, gp_Pnt& p, gp_Dir& n) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    Handle(Geom_Surface) s = BRep_Tool::Surface(face);
    for (int k = -1; k < 81; ++k) {
      const double a = k < 0 ? 0.5 : (k % 9 + 0.5) / 9, b = k < 0 ? 0.5 : (k / 9 + 0.5) / 9;
      const gp_Pnt2d uv(u0 + a * (u1 - u0), v0 + b * (v1 - v0));
      BRepClass_FaceClassifier cls(face, uv, 1e-9);
      if (cls.State() != TopAbs_IN) continue;
      gp_Vec du, dv;
      s->D1(uv.X(), uv.Y(), p, du, dv);
      gp_Vec w = du.Crossed(dv);
      if (w.Magnitude() < 1e-12) continue;
      if (face.Orientation() == TopAbs_REVERSED) w.Reverse();
      n = gp_Dir(w);
      return true;
    }
    return false;
  }

  std::unique_ptr<Shape> sheetLeftOf(const Shape& s, const std::vector<ModelCurve>& chain) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> std::unique_ptr<Shape> {
      std::vector<Handle(Geom_Curve)> curves;
      BRepBuilderAPI_MakeWire mw;
      for (const ModelCurve& c : chain) {
        Handle(Geom_Curve) c3d = MakeCurve(SplineOfModelCurve(c));
        curves.push_back(c3d);
        mw.Add(BRepBuilderAPI_MakeEdge(c3d).Edge());
        if (!mw.IsDone()) throw Standard_Failure("the trim curves do not join");
      }
      if (curves.empty()) return setError(kBiErrBadArgument), nullptr;
      // The sheet's way up: the normal in the middle of its first face.
      TopExp_Explorer first(in.shape(), TopAbs_FACE);
      if (!first.More()) throw Standard_Failure("no face");
      gp_Pnt mid;
      gp_Dir up;
      if (!InnerPoint(TopoDS::Face(first.Current()), mid, up)) throw Standard_Failure("a face with no inside");
      // The chain carried along that normal through the whole sheet cuts it.
      Bnd_Box box;
      BRepBndLib::Add(in.shape(), box);
      BRepBndLib::Add(mw.Wire(), box);
      double x0, y0, z0, x1, y1, z1;
      box.Get(x0, y0, z0, x1, y1, z1);
      const double reach = gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1)) + 1e-3;
      gp_Trsf down;
      down.SetTranslation(gp_Vec(up) * -reach);
      const TopoDS_Shape start = BRepBuilderAPI_Transform(mw.Wire(), down, Standard_True).Shape();
      const TopoDS_Shape curtain = BRepPrimAPI_MakePrism(start, gp_Vec(up) * (2 * reach)).Shape();
      BRepAlgoAPI_Splitter sp;
      TopTools_ListOfShape tools;
      tools.Append(curtain);
      if (!SplitByTools(sp, in.shape(), tools)) return setError(kBiErrNotDone), nullptr;
      std::vector<TopoDS_Shape> kept;
      for (TopExp_Explorer x(sp.Shape(), TopAbs_FACE); x.More(); x.Next()) {
        const TopoDS_Face face = TopoDS::Face(x.Current());
        gp_Pnt p;
        gp_Dir n;
        if (!InnerPoint(face, p, n)) continue;
        // The nearest point of the chain, and the side of it the face lies on.
        double best = 1e300, side = 0;
        for (const Handle(Geom_Curve)& c : curves) {
          GeomAPI_ProjectPointOnCurve proj(p, c);
          for (int i = 1; i <= proj.NbPoints(); ++i) {
            if (proj.Distance(i) >= best) continue;
            gp_Pnt q;
            gp_Vec t;
            c->D1(proj.Parameter(i), q, t);
            best = proj.Distance(i);
            side = gp_Vec(n).Crossed(t).Dot(gp_Vec(q, p));
          }
          // An end of a curve may be nearer than any foot on it.
          for (const double at : {c->FirstParameter(), c->LastParameter()}) {
            gp_Pnt q;
            gp_Vec t;
            c->D1(at, q, t);
            if (q.Distance(p) < best) best = q.Distance(p), side = gp_Vec(n).Crossed(t).Dot(gp_Vec(q, p));
          }
        }
        if (side > 0) kept.push_back(face);
      }
      if (kept.empty()) return setError(kBiErrNotDone), nullptr;
      BRepBuilderAPI_Copy cp(ShellsOf(kept));
      return std::make_unique<OccShape>(cp.Shape());
    });
  }

  std::unique_ptr<Shape> untrimSheet(const Shape& s, double reach) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> std::unique_ptr<Shape> {
      const TopoDS_Face face = OnlyFace(in.shape());
      return std::make_unique<OccShape>(WidenedFace(face, BareSurface(face), -std::fabs(reach)));
    });
  }

  // The simple offset keeps every face's parameter boundaries on the offset of its surface,
  // which is what a sheet moved along its normal is.
  std::unique_ptr<Shape> offsetSheet(const Shape& s, double distance) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> std::unique_ptr<Shape> {
      BRepOffsetAPI_MakeOffsetShape maker;
      maker.PerformBySimple(in.shape(), distance);
      if (!maker.IsDone() || maker.Shape().IsNull()) {
        setError(kBiErrNotDone);
        return nullptr;
      }
      TopoDS_Shell shell;
      BRep_Builder b;
      b.MakeShell(shell);
      int faces = 0;
      for (TopExp_Explorer e(maker.Shape(), TopAbs_FACE); e.More(); e.Next(), ++faces) b.Add(shell, e.Current());
      if (faces == 0 || !BRepCheck_Analyzer(shell).IsValid()) {
        setError(kBiErrNotDone);
        return nullptr;
      }
      return std::make_unique<OccShape>(shell);
    });
  }

  // The joined offset of an open shell: the same maker as a solid's, whose faces at a free edge
  // simply end there. Every shell of the sheet is offset; the result must be valid.
  std::unique_ptr<Shape> offsetSheetJoined(const Shape& s, double distance) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> std::unique_ptr<Shape> {
      TopoDS_Compound all;
      BRep_Builder b;
      b.MakeCompound(all);
      // The shells, and any face that lies in none.
      std::vector<TopoDS_Shape> parts;
      for (TopExp_Explorer e(in.shape(), TopAbs_SHELL); e.More(); e.Next()) parts.push_back(e.Current());
      for (TopExp_Explorer e(in.shape(), TopAbs_FACE, TopAbs_SHELL); e.More(); e.Next()) parts.push_back(e.Current());
      int shells = 0;
      for (const TopoDS_Shape& part : parts) {
        ++shells;
        BRepOffsetAPI_MakeOffsetShape maker;
        maker.PerformByJoin(part, distance, 1e-7, BRepOffset_Skin, false, false, GeomAbs_Arc);
        if (!maker.IsDone() || maker.Shape().IsNull()) {
          setError(kBiErrNotDone);
          return nullptr;
        }
        int faces = 0;
        for (TopExp_Explorer f(maker.Shape(), TopAbs_FACE); f.More(); f.Next()) ++faces;
        if (faces == 0 || !BRepCheck_Analyzer(maker.Shape()).IsValid()) {
          setError(kBiErrNotDone);
          return nullptr;
        }
        b.Add(all, maker.Shape());
      }
      if (shells == 0) {
        setError(kBiErrNotDone);
        return nullptr;
      }
      if (shells == 1) {
        TopoDS_Iterator it(all);
        return std::make_unique<OccShape>(it.Value());
      }
      return std::make_unique<OccShape>(all);
    });
  }

  // ---- Solid offsets ----
  // The joined offset (arcs at the convex edges) of a whole solid: the count of its solids, the
  // last of them in `solid`; a closed shell of the offset faces without a solid is made one.
  // -1 when the offset is not done.
  static int JoinedOffsetSolid(const TopoDS_Shape& shape, double distance, TopoDS_Shape& solid) {
    BRepOffsetAPI_MakeOffsetShape maker;
    maker.PerformByJoin(shape, distance, 1e-7, BRepOffset_Skin, false, false, GeomAbs_Arc);
    if (!maker.IsDone() || maker.Shape().IsNull()) return -1;
    int solids = 0;
    for (TopExp_Explorer e(maker.Shape(), TopAbs_SOLID); e.More(); e.Next(), ++solids) solid = e.Current();
    if (solids == 0) {
      TopExp_Explorer sh(maker.Shape(), TopAbs_SHELL);
      if (sh.More()) {
        BRepBuilderAPI_MakeSolid ms(TopoDS::Shell(sh.Current()));
        if (ms.IsDone()) solid = ms.Solid(), solids = 1;
      }
    }
    return solids;
  }

  // Joined offset with arcs at the convex edges; the result must be one valid solid.
  std::unique_ptr<Shape> offsetSolid(const Shape& s, double distance) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> std::unique_ptr<Shape> {
      TopoDS_Shape solid;
      const int solids = JoinedOffsetSolid(in.shape(), distance, solid);
      if (solids != 1 || solid.IsNull() || !BRepCheck_Analyzer(solid).IsValid()) {
        setError(kBiErrNotDone);
        return nullptr;
      }
      return std::make_unique<OccShape>(solid);
    });
  }

  // ---- Shells and drafts ----
  // The faces to open are the closing faces of the thick solid. Without an opening the wall
  // is the solid less its inward offset (or its outward offset less the solid), which leaves a
  // closed void.
  std::unique_ptr<Shape> thickSolid(const Shape& s, const std::vector<int>& open, double distance,
                                    History& h) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> std::unique_ptr<Shape> {
      std::unique_ptr<BRepBuilderAPI_MakeShape> mk;
      if (open.empty()) {
        TopoDS_Shape other;
        if (JoinedOffsetSolid(in.shape(), distance, other) < 1 || other.IsNull())
          return setError(kBiErrNotDone), nullptr;
        std::unique_ptr<BRepAlgoAPI_Cut> cut = distance < 0
            ? std::make_unique<BRepAlgoAPI_Cut>(in.shape(), other)
            : std::make_unique<BRepAlgoAPI_Cut>(other, in.shape());
        mk = std::move(cut);
      } else {
        TopTools_ListOfShape closing;
        for (int f : open) closing.Append(in.entity(kFace, f));
        auto thick = std::make_unique<BRepOffsetAPI_MakeThickSolid>();
        thick->MakeThickSolidByJoin(in.shape(), closing, distance, 1e-7, BRepOffset_Skin, false,
                                    false, GeomAbs_Arc);
        mk = std::move(thick);
      }
      if (!mk->IsDone() || mk->Shape().IsNull()) return setError(kBiErrNotDone), nullptr;
      TopoDS_Shape solid;
      int solids = 0;
      for (TopExp_Explorer e(mk->Shape(), TopAbs_SOLID); e.More(); e.Next(), ++solids) solid = e.Current();
      if (solids != 1 || !BRepCheck_Analyzer(solid).IsValid()) return setError(kBiErrNotDone), nullptr;
      auto out = std::make_unique<OccShape>(solid);
      ReadHistory(*mk, {&in}, *out, h, true);
      return out;
    });
  }

  // Each pair turns about the plane through its neutral edge square to the pull; a positive
  // angle narrows the solid along the pull. A face given again keeps its first plane.
  std::unique_ptr<Shape> draft(const Shape& s, const CBiUnitVector& pull, double angle,
                               const std::vector<DraftPair>& pairs, History& h) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> std::unique_ptr<Shape> {
      const gp_Dir dir(pull.x, pull.y, pull.z);
      auto lean = std::make_unique<BRepOffsetAPI_DraftAngle>(in.shape());
      std::vector<int> drafted;
      for (const DraftPair& p : pairs) {
        // A face turns about one plane: its first pair gives it.
        if (std::find(drafted.begin(), drafted.end(), p.face) != drafted.end()) continue;
        drafted.push_back(p.face);
        const TopoDS_Face& face = TopoDS::Face(in.entity(kFace, p.face));
        int edge = p.neutral;
        if (p.neutralKind == kFace) {
          edge = -1;
          const auto& mine = in.topology().faceEdges[size_t(p.face)];
          for (int e : in.topology().faceEdges[size_t(p.neutral)])
            if (std::find(mine.begin(), mine.end(), e) != mine.end()) { edge = e; break; }
        }
        if (edge < 0) return setError(kBiErrNotDone), nullptr;
        BRepAdaptor_Curve c(TopoDS::Edge(in.entity(kEdge, edge)));
        const gp_Pnt p0 = c.Value(c.FirstParameter());
        const double h0 = gp_Vec(p0.XYZ()).Dot(gp_Vec(dir));
        for (int i = 1; i <= 8; ++i) {
          const double t = c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * i / 8;
          if (std::fabs(gp_Vec(c.Value(t).XYZ()).Dot(gp_Vec(dir)) - h0) > 1e-7)
            return setError(kBiErrNotDone), nullptr;
        }
        lean->Add(face, dir, angle, gp_Pln(p0, dir));
        if (!lean->AddDone()) return setError(kBiErrNotDone), nullptr;
      }
      lean->Build();
      if (!lean->IsDone() || lean->Shape().IsNull()) return setError(kBiErrNotDone), nullptr;
      TopoDS_Shape solid;
      int solids = 0;
      for (TopExp_Explorer e(lean->Shape(), TopAbs_SOLID); e.More(); e.Next(), ++solids) solid = e.Current();
      if (solids != 1 || !BRepCheck_Analyzer(solid).IsValid()) return setError(kBiErrNotDone), nullptr;
      auto out = std::make_unique<OccShape>(solid);
      ReadHistory(*lean, {&in}, *out, h, true);
      return out;
    });
  }

  std::unique_ptr<Shape> faceSheet(const Shape& s, int face, History& h) override {
    auto& in = static_cast<const OccShape&>(s);
    if (s.isFacet()) return setError(kBiErrWrongKind), nullptr;  // the copier needs a surface
    return guarded([&]() -> std::unique_ptr<Shape> {
      // A copy, so that no later change of the sheet reaches the body it came from.
      BRepBuilderAPI_Copy cp(in.entity(kFace, face));
      BRep_Builder b;
      TopoDS_Shell shell;
      b.MakeShell(shell);
      b.Add(shell, cp.Shape());
      auto out = std::make_unique<OccShape>(shell);
      // Every entity of the sheet is the copy of one entity of the face.
      TopTools_IndexedMapOfShape own;
      TopExp::MapShapes(in.entity(kFace, face), own);
      for (int k : {kEdge, kFace, kVertex}) {
        h.from[k].assign(out->topology().count(k), {});
        for (size_t e = 0; e < in.topology().count(k); ++e) {
          const TopoDS_Shape& was = in.entity(k, int(e));
          if (!own.Contains(was)) continue;
          const int j = out->indexOf(k, cp.ModifiedShape(was));
          if (j >= 0) h.from[k][size_t(j)].push_back(Source{0, k, int(e)});
        }
      }
      return out;
    });
  }

  bool sew(const std::vector<const Shape*>& sheets, double gap, bool cutting, bool nonManifold,
           std::vector<std::unique_ptr<Shape>>& out, std::vector<History>& histories) override {
    out.clear();
    histories.clear();
    try {
      BRepBuilderAPI_Sewing sewing(gap, Standard_True, Standard_True, cutting, nonManifold);
      for (const Shape* sh : sheets) sewing.Add(static_cast<const OccShape*>(sh)->shape());
      Handle(HostProgress) progress = new HostProgress(host_);
      sewing.Perform(progress->Start());
      if (progress->broke()) return setError(kBiErrInterrupted), false;
      const TopoDS_Shape sewn = sewing.SewedShape();
      if (sewn.IsNull()) return setError(kBiErrNotDone), false;
      // One result per shell, and per face that no shell holds; a closed shell becomes a solid.
      std::vector<TopoDS_Shape> parts;
      TopTools_IndexedMapOfShape inShells;
      for (TopExp_Explorer x(sewn, TopAbs_SHELL); x.More(); x.Next()) {
        const TopoDS_Shell& shell = TopoDS::Shell(x.Current());
        TopExp::MapShapes(shell, TopAbs_FACE, inShells);
        if (BRep_Tool::IsClosed(shell)) {
          BRepBuilderAPI_MakeSolid mk(shell);
          if (!mk.IsDone()) return setError(kBiErrNotDone), false;
          ShapeFix_Solid fix;
          fix.Init(mk.Solid());
          fix.Perform();
          parts.push_back(fix.Solid());
        } else {
          parts.push_back(shell);
        }
      }
      for (TopExp_Explorer x(sewn, TopAbs_FACE); x.More(); x.Next())
        if (!inShells.Contains(x.Current())) {
          BRep_Builder b;
          TopoDS_Shell shell;
          b.MakeShell(shell);
          b.Add(shell, x.Current());
          // A face closed on itself (a torus, a whole sphere) has only seams left once sewn:
          // it bounds a solid as a closed shell of many faces does.
          shell.Closed(BRep_Tool::IsClosed(shell));
          if (shell.Closed()) {
            BRepBuilderAPI_MakeSolid mk(shell);
            if (!mk.IsDone()) return setError(kBiErrNotDone), false;
            ShapeFix_Solid fix;
            fix.Init(mk.Solid());
            fix.Perform();
            parts.push_back(fix.Solid());
          } else {
            parts.push_back(shell);
          }
        }
      for (const TopoDS_Shape& part : parts) {
        auto shape = std::make_unique<OccShape>(part);
        History h;
        for (int k : {kEdge, kFace, kVertex}) h.from[k].assign(shape->topology().count(k), {});
        for (size_t i = 0; i < sheets.size(); ++i) {
          const auto& in = *static_cast<const OccShape*>(sheets[i]);
          for (int k : {kEdge, kFace, kVertex})
            for (size_t e = 0; e < in.topology().count(k); ++e) {
              const TopoDS_Shape& was = in.entity(k, int(e));
              const TopoDS_Shape now = k == kFace && sewing.IsModified(was) ? sewing.Modified(was)
                                       : sewing.IsModifiedSubShape(was) ? sewing.ModifiedSubShape(was)
                                                                         : was;
              const int j = shape->indexOf(k, now);
              if (j >= 0) h.from[k][size_t(j)].push_back(Source{int(i), k, int(e)});
            }
        }
        out.push_back(std::move(shape));
        histories.push_back(std::move(h));
      }
      return !out.empty() || (setError(kBiErrEmptyResult), false);
    } catch (const Standard_Failure&) {
      setError(kBiErrModellerFailure);
    }
    out.clear();
    histories.clear();
    return false;
  }

  std::unique_ptr<Shape> merge(const Shape& s, History& h) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> std::unique_ptr<Shape> {
      ShapeUpgrade_UnifySameDomain unify(in.shape(), Standard_True, Standard_True, Standard_False);
      unify.Build();
      const TopoDS_Shape r = unify.Shape();
      if (r.IsNull()) return setError(kBiErrNotDone), nullptr;
      auto out = std::make_unique<OccShape>(r);
      ReadToolsHistory(*unify.History(), in, *out, h);
      return out;
    });
  }

  // Each free-form face whose surface fits an elementary one within tol is made again on that
  // surface from its own edges (the parameter curves worked anew), and the body is put back
  // together with the faces that stay.
  std::unique_ptr<Shape> simplify(const Shape& s, double tol, History& h) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> std::unique_ptr<Shape> {
      Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
      bool any = false;
      for (int f = 0; f < int(in.topology().count(kFace)); ++f) {
        const TopoDS_Face& face = TopoDS::Face(in.entity(kFace, f));
        TopLoc_Location loc;
        const Handle(Geom_Surface) surf = BRep_Tool::Surface(face, loc);
        const GeomAbs_SurfaceType kind = BRepAdaptor_Surface(face, Standard_False).GetType();
        if (kind != GeomAbs_BSplineSurface && kind != GeomAbs_BezierSurface &&
            kind != GeomAbs_SurfaceOfRevolution && kind != GeomAbs_SurfaceOfExtrusion &&
            kind != GeomAbs_OffsetSurface && kind != GeomAbs_OtherSurface)
          continue;
        ShapeCustom_Surface conv(surf);
        const Handle(Geom_Surface) simple = conv.ConvertToAnalytical(tol, Standard_False);
        if (simple.IsNull() || conv.Gap() > tol) continue;
        const TopoDS_Face made = FaceOnSurface(face, simple, loc, tol);
        if (made.IsNull()) continue;
        reshape->Replace(face, made);
        any = true;
      }
      TopoDS_Shape r = any ? reshape->Apply(in.shape()) : in.shape();
      // What the fix replaced in its turn, so that a new face is still traced to the old one.
      Handle(ShapeBuild_ReShape) fixed;
      if (any) {
        ShapeFix_Shape fix(r);
        fix.Perform();
        r = fix.Shape();
        fixed = fix.Context();
      } else {
        r = BRepBuilderAPI_Copy(r).Shape();
      }
      auto out = std::make_unique<OccShape>(r);
      // The faces, edges and vertices that stayed are the input's own; the edges of a new face
      // are the old edges (only their parameter curves are new).
      for (int k : {kEdge, kFace, kVertex}) h.from[k].assign(out->topology().count(k), {});
      for (int k : {kEdge, kFace, kVertex})
        for (size_t e = 0; e < in.topology().count(k); ++e) {
          const TopoDS_Shape& was = in.entity(k, int(e));
          TopoDS_Shape now = reshape->Value(was);
          if (!fixed.IsNull() && !now.IsNull()) now = fixed->Value(now);
          int j = now.IsNull() ? -1 : out->indexOf(k, now);
          if (j < 0) j = out->indexOf(k, was);
          if (j >= 0) h.from[k][size_t(j)].push_back(Source{0, k, int(e)});
        }
      return out;
    });
  }

  // A face like `face` on `surface`: its wires with their edges, the parameter curves projected
  // anew, turned so that its outside stays where it was.
  static TopoDS_Face FaceOnSurface(const TopoDS_Face& face, const Handle(Geom_Surface)& surface,
                                   const TopLoc_Location& loc, double tol) {
    BRep_Builder b;
    TopoDS_Face made;
    b.MakeFace(made, surface, loc, std::max(tol, BRep_Tool::Tolerance(face)));
    for (TopExp_Explorer w(face.Oriented(TopAbs_FORWARD), TopAbs_WIRE); w.More(); w.Next()) {
      // The edges carry their old parameter curves: copies without them get new ones.
      BRepBuilderAPI_MakeWire mw;
      for (BRepTools_WireExplorer x(TopoDS::Wire(w.Current()), face); x.More(); x.Next()) {
        TopoDS_Edge e = x.Current();
        b.UpdateEdge(e, Handle(Geom2d_Curve)(), made, BRep_Tool::Tolerance(e));
        mw.Add(e);
      }
      if (!mw.IsDone()) return TopoDS_Face();
      b.Add(made, mw.Wire());
    }
    ShapeFix_Face fix(made);
    fix.SetPrecision(tol);
    fix.Perform();
    TopoDS_Face fixed = fix.Face();
    BRepLib::SameParameter(fixed, tol);
    // The outside: the normal of the new surface against the old one at a point of the face.
    BRepAdaptor_Surface oldS(face), newS(fixed);
    const double u = (oldS.FirstUParameter() + oldS.LastUParameter()) / 2;
    const double v = (oldS.FirstVParameter() + oldS.LastVParameter()) / 2;
    gp_Pnt p;
    gp_Vec du, dv;
    oldS.D1(u, v, p, du, dv);
    gp_Vec n0 = du.Crossed(dv);
    if (face.Orientation() == TopAbs_REVERSED) n0.Reverse();
    GeomAPI_ProjectPointOnSurf proj(p, BRep_Tool::Surface(fixed));
    if (proj.NbPoints() == 0) return TopoDS_Face();
    double a, c;
    proj.LowerDistanceParameters(a, c);
    gp_Vec ndu, ndv;
    gp_Pnt q;
    BRep_Tool::Surface(fixed)->D1(a, c, q, ndu, ndv);
    const gp_Vec n1 = ndu.Crossed(ndv);
    const bool flip = n0.Dot(n1) < 0;
    return TopoDS::Face(fixed.Oriented(flip ? TopAbs_REVERSED : TopAbs_FORWARD));
  }

  // Neutral bodies: vertices and edges are made once and shared by the faces that use them;
  // each face is made on its surface from its loops and mended by ShapeFix (missing
  // parameter curves and seams), the faces of a lump are sewn, and a solid lump must close.
  bool importNeutral(const NeutralBody& nb, std::vector<std::unique_ptr<Shape>>& out,
                     std::string& why) override {
    try {
      return buildNeutral(nb, out, why);
    } catch (const Standard_Failure& f) {
      why = std::string("the modeller failed on the neutral body: ") + f.GetMessageString();
    } catch (const std::exception& x) {
      why = std::string("the modeller failed on the neutral body: ") + x.what();
    }
    out.clear();
    setError(kBiErrModellerFailure);
    return false;
  }

  bool buildNeutral(const NeutralBody& nb, std::vector<std::unique_ptr<Shape>>& out, std::string& why) {
    auto topo = [&](const std::string& text) {
      why = text;
      out.clear();
      setError(kBiErrNeutralTopology);
      return false;
    };
    std::vector<TopoDS_Vertex> vertices(nb.vertices.size());
    for (size_t i = 0; i < nb.vertices.size(); ++i) vertices[i] = BRepBuilderAPI_MakeVertex(P(nb.vertices[i])).Vertex();
    std::vector<TopoDS_Edge> edges(nb.edges.size());
    std::vector<bool> made(nb.edges.size(), false);
    auto edge = [&](int i, TopoDS_Edge& e) -> bool {
      if (made[size_t(i)]) return e = edges[size_t(i)], true;
      const NeutralEdge& ne = nb.edges[size_t(i)];
      Handle(Geom_Curve) c = MakeCurve(ne.curve);
      if (c.IsNull()) return false;
      if (ne.start >= 0 && ne.end >= 0 && ne.start != ne.end) {
        // Along its curve the edge runs from the lower parameter to the higher.
        TopoDS_Vertex a = vertices[size_t(ne.start)], b = vertices[size_t(ne.end)];
        if (!ne.sense) std::swap(a, b);
        BRepBuilderAPI_MakeEdge mk(c, a, b);
        if (!mk.IsDone()) return false;
        edges[size_t(i)] = mk.Edge();
      } else {
        if (!c->IsClosed()) return false;
        double f = c->FirstParameter(), l = c->LastParameter();
        if (ne.start >= 0) {
          TopoDS_Vertex v = vertices[size_t(ne.start)];
          if (c->IsPeriodic()) {
            GeomAPI_ProjectPointOnCurve pr(BRep_Tool::Pnt(v), c);
            if (pr.NbPoints() == 0) return false;
            f = pr.LowerDistanceParameter();
            l = f + c->Period();
          }
          BRepBuilderAPI_MakeEdge mk(c, v, v, f, l);
          if (!mk.IsDone()) return false;
          edges[size_t(i)] = mk.Edge();
        } else {
          BRepBuilderAPI_MakeEdge mk(c, f, l);
          if (!mk.IsDone()) return false;
          edges[size_t(i)] = mk.Edge();
        }
      }
      if (!ne.sense) edges[size_t(i)].Reverse();
      made[size_t(i)] = true;
      e = edges[size_t(i)];
      return true;
    };

    for (const NeutralLump& lump : nb.lumps) {
      BRepBuilderAPI_Sewing sew(1e-6);
      int nFaces = 0;
      for (const std::vector<int>& shell : lump.shells)
        for (int fi : shell) {
          const NeutralFace& nf = nb.faces[size_t(fi)];
          const std::string name = "face " + std::to_string(fi + 1);
          Handle(Geom_Surface) s = MakeSurface(nf.surface);
          if (s.IsNull()) return topo(name + ": the modeller cannot make its surface");
          TopoDS_Face face;
          if (nf.loops.empty()) {
            double u0, u1, v0, v1;
            s->Bounds(u0, u1, v0, v1);
            for (double x : {u0, u1, v0, v1})
              if (Precision::IsInfinite(x)) return topo(name + ": an unbounded surface without loops");
            BRepBuilderAPI_MakeFace mk(s, Precision::Confusion());
            if (!mk.IsDone()) return topo(name + ": the modeller cannot bound its surface");
            face = mk.Face();
          } else {
            BRep_Builder bb;
            bb.MakeFace(face, s, Precision::Confusion());
            for (const NeutralLoop& nl : nf.loops) {
              TopoDS_Wire w;
              bb.MakeWire(w);
              for (const NeutralCoedge& nc : nl.coedges) {
                TopoDS_Edge e;
                if (!edge(nc.edge, e))
                  return topo(name + ": edge " + std::to_string(nc.edge + 1) + " does not fit its curve");
                bb.Add(w, nc.sense ? e : TopoDS::Edge(e.Reversed()));
              }
              w.Closed(Standard_True);
              bb.Add(face, w);
            }
            ShapeFix_Face fix(face);
            fix.SetPrecision(Precision::Confusion());
            fix.Perform();
            face = fix.Face();
          }
          if (!nf.sense) face.Reverse();
          sew.Add(face);
          ++nFaces;
        }
      if (nFaces == 0) return topo("a manifold without faces");
      sew.Perform();
      TopoDS_Shape sewn = sew.SewedShape();
      TopoDS_Shape result;
      if (lump.solid) {
        if (sew.NbFreeEdges() > 0) return topo("the faces of a solid leave " + std::to_string(sew.NbFreeEdges()) + " edges open");
        BRepBuilderAPI_MakeSolid ms;
        int shells = 0;
        for (TopExp_Explorer x(sewn, TopAbs_SHELL); x.More(); x.Next(), ++shells) ms.Add(TopoDS::Shell(x.Current()));
        if (shells == 0) {  // one closed face (a sphere) comes back as a face
          TopoDS_Shell sh;
          BRep_Builder bb;
          bb.MakeShell(sh);
          for (TopExp_Explorer x(sewn, TopAbs_FACE); x.More(); x.Next()) bb.Add(sh, x.Current());
          sh.Closed(BRep_Tool::IsClosed(sh));
          ms.Add(sh);
        }
        if (!ms.IsDone()) return topo("the modeller cannot close the faces into a solid");
        ShapeFix_Solid fix(ms.Solid());
        fix.Perform();
        result = fix.Solid();
        GProp_GProps v;
        BRepGProp::VolumeProperties(result, v);
        if (!(v.Mass() > 0)) return topo("the faces of a solid enclose no volume");
      } else {
        result = sewn;
      }
      if (!BRepCheck_Analyzer(result).IsValid()) return topo("the modeller finds the rebuilt body invalid");
      out.push_back(std::make_unique<OccShape>(result));
    }
    return true;
  }

  // STEP files through OpenCASCADE's own reader, in metres, run in a child process: a damaged
  // file that crashes the translation is refused, and the program lives on. A body's name is
  // that of the file's item it came from, else the file's one product; "" when neither names it.
  bool readStep(const char* path, std::vector<std::unique_ptr<Shape>>& out,
                std::vector<std::string>& names) override {
    out.clear();
    names.clear();
    if (!path) return setError(kBiErrBadArgument), false;
    if (!std::ifstream(path, std::ios::binary))
      return setError(kBiErrDatabaseForeign), setWhy("the file cannot be opened"), false;
    std::vector<TopoDS_Shape> shapes;
    std::string why;
    const int error = occt::RunIsolated(
        [&](std::vector<TopoDS_Shape>& made, std::vector<std::string>& named, std::string& fault) {
          return TranslateStep(path, made, named, fault);
        },
        shapes, names, why, ::StepReadLimits(path));
    if (error != 0) {
      names.clear();
      setError(error);
      setWhy(why);
      return false;
    }
    if (shapes.empty()) return setError(kBiErrEmptyResult), setWhy("the file holds no solid and no sheet"), false;
    try {
      for (const TopoDS_Shape& s : shapes) out.push_back(std::make_unique<OccShape>(s));
    } catch (const Standard_Failure& f) {
      out.clear();
      names.clear();
      setError(kBiErrModellerFailure);
      setWhy(std::string("the modeller cannot take over the file's shapes (") + f.GetMessageString() + ")");
      return false;
    }
    return true;
  }

  static int TranslateStep(const char* path, std::vector<TopoDS_Shape>& made, std::vector<std::string>& named,
                           std::string& why) {
    STEPControl_Reader reader;
    Interface_Static::SetCVal("xstep.cascade.unit", "M");
    if (reader.ReadFile(path) != IFSelect_RetDone)
      return why = "OpenCASCADE's reader cannot read it as STEP", kBiErrDatabaseForeign;
    // The translation catches a failure of each item itself (signals too, under the guards):
    // items that give no shape at all mean a damaged file, not an empty one.
    const Standard_Integer roots = reader.NbRootsForTransfer();
    reader.TransferRoots();
    if (roots > 0 && reader.NbShapes() == 0)
      return why = "OpenCASCADE's translation made no shape of " +
                   (roots == 1 ? std::string("its one item") : "any of its " + std::to_string(roots) + " items") +
                   ": the file is damaged",
             kBiErrModellerFailure;
    std::string product;
    const Handle(Interface_InterfaceModel) model = reader.Model();
    int products = 0;
    for (Standard_Integer i = 1; !model.IsNull() && i <= model->NbEntities(); ++i) {
      const Handle(StepBasic_Product) p = Handle(StepBasic_Product)::DownCast(model->Value(i));
      if (p.IsNull()) continue;
      if (++products == 1 && !p->Name().IsNull()) product = p->Name()->ToCString();
    }
    if (products != 1) product.clear();
    const Handle(XSControl_TransferReader) tr = reader.WS()->TransferReader();
    auto nameOf = [&](const TopoDS_Shape& piece) {
      std::string name;
      if (!tr.IsNull()) {
        const Handle(StepRepr_RepresentationItem) item =
            Handle(StepRepr_RepresentationItem)::DownCast(tr->EntityFromShapeResult(piece, 1));
        if (!item.IsNull() && !item->Name().IsNull()) name = item->Name()->ToCString();
      }
      return name.empty() ? product : name;
    };
    for (Standard_Integer r = 1; r <= reader.NbShapes(); ++r) {
      const TopoDS_Shape shape = reader.Shape(r);
      if (shape.IsNull()) continue;
      bool solids = false;
      for (TopExp_Explorer x(shape, TopAbs_SOLID); x.More(); x.Next()) {
        solids = true;
        made.push_back(x.Current());
        named.push_back(nameOf(x.Current()));
      }
      if (solids) continue;
      // A file of surfaces only: its shells come in as sheets.
      for (TopExp_Explorer x(shape, TopAbs_SHELL); x.More(); x.Next()) {
        made.push_back(x.Current());
        named.push_back(nameOf(x.Current()));
      }
    }
    return 0;
  }

  std::unique_ptr<Shape> blend(const Shape& s, const std::vector<int>& edges, double size,
                               bool chamfer, History& h) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> std::unique_ptr<Shape> {
      std::unique_ptr<BRepBuilderAPI_MakeShape> mk;
      if (chamfer) {
        auto c = std::make_unique<BRepFilletAPI_MakeChamfer>(in.shape());
        for (int e : edges) c->Add(size, TopoDS::Edge(in.entity(kEdge, e)));
        mk = std::move(c);
      } else {
        auto f = std::make_unique<BRepFilletAPI_MakeFillet>(in.shape());
        for (int e : edges) f->Add(size, TopoDS::Edge(in.entity(kEdge, e)));
        mk = std::move(f);
      }
      Handle(HostProgress) progress = new HostProgress(host_);
      mk->Build(progress->Start());
      if (progress->broke()) return setError(kBiErrInterrupted), nullptr;
      if (!mk->IsDone()) return setError(kBiErrNotDone), nullptr;
      auto out = std::make_unique<OccShape>(mk->Shape());
      if (out->topology().count(kFace) == 0) return setError(kBiErrEmptyResult), nullptr;
      ReadHistory(*mk, {&in}, *out, h, true);
      return out;
    });
  }

  // The fillet's radius law interpolates (relative abscissa along the contour, radius) pairs.
  // An edge parameter becomes its arc-length fraction along the edge, placed between the
  // relative abscissae of the edge's two vertices on the contour, which may run the other way
  // or hold further tangent edges. Ends that carry no value keep the nearest given radius.
  std::unique_ptr<Shape> variableRound(const Shape& s, const std::vector<RadiusLaw>& edges,
                                       History& h) override {
    auto& in = static_cast<const OccShape&>(s);
    return guarded([&]() -> std::unique_ptr<Shape> {
      auto f = std::make_unique<BRepFilletAPI_MakeFillet>(in.shape());
      for (const RadiusLaw& law : edges) {
        if (law.points.empty()) return setError(kBiErrBadArgument), nullptr;
        const TopoDS_Edge& e = TopoDS::Edge(in.entity(kEdge, law.edge));
        bool constant = true;
        for (const auto& p : law.points) constant = constant && p.second == law.points[0].second;
        if (constant) {
          f->Add(law.points[0].second, e);
          continue;
        }
        f->Add(e);
        const Standard_Integer ic = f->Contour(e);
        if (ic == 0) return setError(kBiErrNotDone), nullptr;
        BRepAdaptor_Curve c(e);
        const double t0 = c.FirstParameter(), t1 = c.LastParameter();
        const double length = GCPnts_AbscissaPoint::Length(c, t0, t1);
        if (!(length > 0)) return setError(kBiErrBadArgument), nullptr;
        double a0 = 0, a1 = 1;
        const TopoDS_Vertex v0 = TopExp::FirstVertex(e), v1 = TopExp::LastVertex(e);
        if (!v0.IsNull() && !v1.IsNull() && !v0.IsSame(v1)) {
          a0 = f->RelativeAbscissa(ic, v0);
          a1 = f->RelativeAbscissa(ic, v1);
        }
        std::vector<std::pair<double, double>> ur;
        for (const auto& p : law.points) {
          const double fraction = GCPnts_AbscissaPoint::Length(c, t0, p.first) / length;
          ur.emplace_back(std::clamp(a0 + fraction * (a1 - a0), 0.0, 1.0), p.second);
        }
        std::sort(ur.begin(), ur.end());
        if (ur.front().first > 1e-9) ur.insert(ur.begin(), {0.0, ur.front().second});
        if (ur.back().first < 1 - 1e-9) ur.emplace_back(1.0, ur.back().second);
        // The law needs increasing abscissae: points closer than this are taken as one.
        std::vector<std::pair<double, double>> kept;
        for (const auto& p : ur)
          if (kept.empty() || p.first - kept.back().first > 1e-7) kept.push_back(p);
        if (kept.size() < 2) {
          f->SetRadius(kept[0].second, ic, 1);
          continue;
        }
        TColgp_Array1OfPnt2d values(1, Standard_Integer(kept.size()));
        for (size_t i = 0; i < kept.size(); ++i)
          values.SetValue(Standard_Integer(i + 1), gp_Pnt2d(kept[i].first, kept[i].second));
        f->SetRadius(values, ic, 1);
      }
      Handle(HostProgress) progress = new HostProgress(host_);
      f->Build(progress->Start());
      if (progress->broke()) return setError(kBiErrInterrupted), nullptr;
      if (!f->IsDone()) return setError(kBiErrNotDone), nullptr;
      auto out = std::make_unique<OccShape>(f->Shape());
      if (out->topology().count(kFace) == 0) return setError(kBiErrEmptyResult), nullptr;
      ReadHistory(*f, {&in}, *out, h, true);
      return out;
    });
  }
};

}  // namespace
}  // namespace bi

extern "C" __attribute__((visibility("default"))) bi::Kernel* BiKernelCreate() {
  return new bi::OccKernel();
}

// ---- Test entries: reached by the module's tests through dlsym; no program code calls them ---
// A test body (occt::TestBody) as a shape of this module, or null.
extern "C" __attribute__((visibility("default"))) bi::Shape* BiTestOcctBody(int kind) {
  try {
    const TopoDS_Shape s = bi::occt::TestBody(kind);
    return s.IsNull() ? nullptr : new bi::OccShape(s);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

// The binary shape of a box whose one corner lies 1 mm off its edges with a tolerance of
// 1e-7 m: bytes that read, but that OpenCASCADE's check refuses. Its size, or -1 when room is short.
// The shape as OpenCASCADE's binary bytes into out (room bytes): their length, or -1 when they
// do not fit. The test entries below hand their shapes out this way.
static int CopyShapeBytes(const TopoDS_Shape& shape, bool withTriangles, uint8_t* out, int room) {
  std::ostringstream os(std::ios::binary);
  BinTools::Write(shape, os, withTriangles ? Standard_True : Standard_False, Standard_False,
                  BinTools_FormatVersion_CURRENT);
  const std::string s = os.str();
  if (int(s.size()) > room) return -1;
  std::memcpy(out, s.data(), s.size());
  return int(s.size());
}

extern "C" __attribute__((visibility("default"))) int BiTestOcctInvalidShapeBytes(uint8_t* out, int room) {
  try {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(0.01, 0.01, 0.01).Shape();
    TopExp_Explorer x(box, TopAbs_VERTEX);
    BRep_Builder().UpdateVertex(TopoDS::Vertex(x.Current()), gp_Pnt(-0.001, -0.001, -0.001), 1e-7);
    return CopyShapeBytes(box, false, out, room);
  } catch (const Standard_Failure&) {
    return -1;
  }
}

// The binary shape of one edge on a cubic B-spline of four poles: the block a test crafts counts
// into. The length, or -1 when it does not fit.
extern "C" __attribute__((visibility("default"))) int BiTestOcctBSplineEdgeShapeBytes(uint8_t* out, int room) {
  try {
    TColgp_Array1OfPnt poles(1, 4);
    for (int i = 1; i <= 4; ++i) poles(i) = gp_Pnt(i, i * i, 0.5);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0, knots(2) = 1;
    TColStd_Array1OfInteger mults(1, 2);
    mults(1) = 4, mults(2) = 4;
    Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(poles, knots, mults, 3);
    const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(c).Edge();
    return CopyShapeBytes(edge, false, out, room);
  } catch (const Standard_Failure&) {
    return -1;
  }
}

// The binary shape of a 10 mm box meshed, with its triangulations: the block a test crafts
// triangulation counts into. The length, or -1 when it does not fit.
extern "C" __attribute__((visibility("default"))) int BiTestOcctMeshedBoxShapeBytes(uint8_t* out, int room) {
  try {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(0.01, 0.01, 0.01).Shape();
    BRepMesh_IncrementalMesh mesh(box, 0.001);
    return CopyShapeBytes(box, true, out, room);
  } catch (const Standard_Failure&) {
    return -1;
  }
}

// Runs a reader that takes memory without end in the isolated child under a limit of `mb`
// megabytes: the error number, with the reason in `why`.
extern "C" __attribute__((visibility("default"))) int BiTestOcctIsolatedHog(int mb, char* why, int room) {
  std::vector<TopoDS_Shape> shapes;
  std::vector<std::string> names;
  std::string reason;
  bi::occt::IsolatedLimits limits;
  limits.seconds = 60;
  limits.bytes = size_t(mb) << 20;
  const int error = bi::occt::RunIsolated(
      [&](std::vector<TopoDS_Shape>&, std::vector<std::string>&, std::string&) -> int {
        std::vector<std::unique_ptr<char[]>> held;
        for (int i = 0; i < 64; ++i) {
          held.emplace_back(new char[size_t(16) << 20]);
          std::memset(held.back().get(), 1 + i, size_t(16) << 20);
        }
        return 0;
      },
      shapes, names, reason, limits);
  std::snprintf(why, size_t(room), "%s", reason.c_str());
  return error;
}

// Runs a reader that never ends in the isolated child under a limit of `seconds`: the child
// starts a process of its own and writes "child grandchild" pids to `pids`, then waits. The
// error number, with the reason in `why`.
extern "C" __attribute__((visibility("default"))) int BiTestOcctIsolatedStall(int seconds, const char* pids,
                                                                               char* why, int room) {
  std::vector<TopoDS_Shape> shapes;
  std::vector<std::string> names;
  std::string reason;
  bi::occt::IsolatedLimits limits;
  limits.seconds = seconds;
  const int error = bi::occt::RunIsolated(
      [&](std::vector<TopoDS_Shape>&, std::vector<std::string>&, std::string&) -> int {
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
          ::sleep(60);
          ::_exit(0);
        }
        if (FILE* f = std::fopen(pids, "w")) {
          std::fprintf(f, "%d %d\n", int(::getpid()), int(grandchild));
          std::fclose(f);
        }
        ::sleep(60);
        return 0;
      },
      shapes, names, reason, limits);
  std::snprintf(why, size_t(room), "%s", reason.c_str());
  return error;
}

// The distance from a point to the surface of face `face` (GeomAPI_ProjectPointOnSurf); -1 when
// it cannot be projected.
extern "C" __attribute__((visibility("default"))) double BiTestOcctFaceDistance(const bi::Shape* s, int face,
                                                                                 const double* xyz) {
  try {
    auto* in = static_cast<const bi::OccShape*>(s);
    const TopoDS_Face& f = TopoDS::Face(in->entity(bi::kFace, face));
    GeomAPI_ProjectPointOnSurf proj(gp_Pnt(xyz[0], xyz[1], xyz[2]), BRep_Tool::Surface(f));
    return proj.NbPoints() ? proj.LowerDistance() : -1;
  } catch (const Standard_Failure&) {
    return -1;
  }
}

// The least distance (BRepExtrema_DistShapeShape) from edge `edge` of a (all of a when edge is
// negative) to b; -1 when it cannot be measured. The projection tests' oracle.
extern "C" __attribute__((visibility("default"))) double BiTestOcctShapeDistance(const bi::Shape* a, int edge,
                                                                                  const bi::Shape* b) {
  try {
    const auto* sa = static_cast<const bi::OccShape*>(a);
    const auto* sb = static_cast<const bi::OccShape*>(b);
    BRepExtrema_DistShapeShape d(edge < 0 ? sa->shape() : sa->entity(bi::kEdge, edge), sb->shape());
    return d.IsDone() && d.NbSolution() > 0 ? d.Value() : -1;
  } catch (const Standard_Failure&) {
    return -1;
  }
}

// The distances from n points (x, y pairs) to the section of test body `kind` (occt::TestBody)
// by the plane Z = z (BRepAlgoAPI_Section, BRepExtrema_DistShapeShape) into out; false when the
// plane misses the body or a distance cannot be measured.
extern "C" __attribute__((visibility("default"))) bool BiTestOcctSectionDistances(int kind, double z, const double* xy,
                                                                                  int n, double* out) {
  try {
    const TopoDS_Shape body = bi::occt::TestBody(kind);
    if (body.IsNull()) return false;
    BRepAlgoAPI_Section section(body, gp_Pln(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)));
    if (!section.IsDone() || section.Shape().IsNull()) return false;
    if (!TopExp_Explorer(section.Shape(), TopAbs_EDGE).More()) return false;
    for (int i = 0; i < n; ++i) {
      BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(gp_Pnt(xy[2 * i], xy[2 * i + 1], z)).Vertex(),
                                   section.Shape());
      if (!d.IsDone()) return false;
      out[i] = d.Value();
    }
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

// The distances from n points (x, y, z triples, modeller units) to a shape into out
// (BRepExtrema_DistShapeShape, the shape loaded once): 0 for a point inside a solid of it. False
// when a distance cannot be measured.
extern "C" __attribute__((visibility("default"))) bool BiTestOcctPointDistances(const bi::Shape* s, const double* xyz,
                                                                                int n, double* out) {
  try {
    BRepExtrema_DistShapeShape d;
    d.LoadS2(static_cast<const bi::OccShape*>(s)->shape());
    for (int i = 0; i < n; ++i) {
      d.LoadS1(BRepBuilderAPI_MakeVertex(gp_Pnt(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2])).Vertex());
      if (!d.Perform() || !d.IsDone()) return false;
      out[i] = d.Value();
    }
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

// Where a point lies against the solid (BRepClass3d_SolidClassifier): 0 inside, 1 outside,
// 2 on its boundary, -1 when it cannot tell.
extern "C" __attribute__((visibility("default"))) int BiTestOcctClassify(const bi::Shape* s, const double* xyz) {
  try {
    BRepClass3d_SolidClassifier c(static_cast<const bi::OccShape*>(s)->shape(), gp_Pnt(xyz[0], xyz[1], xyz[2]),
                                  1e-9);
    switch (c.State()) {
      case TopAbs_IN: return 0;
      case TopAbs_OUT: return 1;
      case TopAbs_ON: return 2;
      default: return -1;
    }
  } catch (const Standard_Failure&) {
    return -1;
  }
}

// ---- Outside checks of the section loops' tests ----
// OpenCASCADE's own validity check of a shape: 1 valid, 0 not, -1 when it fails.
extern "C" __attribute__((visibility("default"))) int BiTestOcctValid(const bi::Shape* s) {
  try {
    return BRepCheck_Analyzer(static_cast<const bi::OccShape*>(s)->shape()).IsValid() ? 1 : 0;
  } catch (const Standard_Failure&) {
    return -1;
  }
}

// The area of the section of a shape by the plane z (modeller units), by OpenCASCADE alone:
// its section edges (BRepAlgoAPI_Section) joined into wires, each wire's plan area by the
// shoelace sum over its edges sampled finely, holes told from outer wires by nesting. -1 when
// the section is empty or a wire does not close.
extern "C" __attribute__((visibility("default"))) double BiTestOcctSectionArea(const bi::Shape* s, double z) {
  try {
    BRepAlgoAPI_Section section(static_cast<const bi::OccShape*>(s)->shape(),
                                gp_Pln(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)));
    if (!section.IsDone() || section.Shape().IsNull()) return -1;
    Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
    for (TopExp_Explorer e(section.Shape(), TopAbs_EDGE); e.More(); e.Next()) edges->Append(e.Current());
    if (edges->IsEmpty()) return -1;
    Handle(TopTools_HSequenceOfShape) wires;
    ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, 1e-7, false, wires);
    std::vector<std::vector<gp_Pnt2d>> polys;
    for (int i = 1; i <= wires->Length(); ++i) {
      const TopoDS_Wire w = TopoDS::Wire(wires->Value(i));
      if (!BRep_Tool::IsClosed(w)) return -1;
      std::vector<gp_Pnt2d> poly;
      for (BRepTools_WireExplorer x(w); x.More(); x.Next()) {
        BRepAdaptor_Curve c(x.Current());
        const bool fwd = x.Current().Orientation() != TopAbs_REVERSED;
        const double a = c.FirstParameter(), b = c.LastParameter();
        constexpr int n = 2000;
        for (int k = 0; k < n; ++k) {
          const double t = fwd ? a + (b - a) * k / n : b - (b - a) * k / n;
          const gp_Pnt p = c.Value(t);
          poly.emplace_back(p.X(), p.Y());
        }
      }
      polys.push_back(std::move(poly));
    }
    auto signedArea = [](const std::vector<gp_Pnt2d>& p) {
      double a = 0;
      for (size_t i = 0; i < p.size(); ++i) {
        const gp_Pnt2d& u = p[i];
        const gp_Pnt2d& v = p[(i + 1) % p.size()];
        a += u.X() * v.Y() - v.X() * u.Y();
      }
      return 0.5 * a;
    };
    auto inside = [](const gp_Pnt2d& q, const std::vector<gp_Pnt2d>& p) {
      bool in = false;
      for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].Y() > q.Y()) != (p[j].Y() > q.Y()) &&
            q.X() < (p[j].X() - p[i].X()) * (q.Y() - p[i].Y()) / (p[j].Y() - p[i].Y()) + p[i].X())
          in = !in;
      return in;
    };
    double total = 0;
    for (size_t i = 0; i < polys.size(); ++i) {
      int depth = 0;
      for (size_t j = 0; j < polys.size(); ++j)
        if (j != i && inside(polys[i][0], polys[j])) ++depth;
      total += (depth % 2 == 0 ? 1 : -1) * std::fabs(signedArea(polys[i]));
    }
    return total;
  } catch (const Standard_Failure&) {
    return -1;
  }
}

// ---- Outside check of the shadow imprint's tests ----
// The area of every face of a shape (BRepGProp), in the explorer's order, up to room of them
// into out; the number of faces, -1 when a face cannot be measured.
extern "C" __attribute__((visibility("default"))) int BiTestOcctFaceAreas(const bi::Shape* s, double* out, int room) {
  try {
    int n = 0;
    for (TopExp_Explorer e(static_cast<const bi::OccShape*>(s)->shape(), TopAbs_FACE); e.More(); e.Next(), ++n) {
      GProp_GProps props;
      BRepGProp::SurfaceProperties(e.Current(), props);
      if (n < room) out[n] = props.Mass();
    }
    return n;
  } catch (const Standard_Failure&) {
    return -1;
  }
}

// OpenCASCADE's own box of a shape (BRepBndLib, exact geometry, the shape's tolerances left
// out), in modeller units: minimum x, y, z, then maximum x, y, z. 0 when made, -1 when not.
extern "C" __attribute__((visibility("default"))) int BiTestOcctBox(const bi::Shape* s, double* out) {
  try {
    Bnd_Box box;
    BRepBndLib::AddOptimal(static_cast<const bi::OccShape*>(s)->shape(), box, Standard_False, Standard_False);
    if (box.IsVoid()) return -1;
    box.Get(out[0], out[1], out[2], out[3], out[4], out[5]);
    return 0;
  } catch (const Standard_Failure&) {
    return -1;
  }
}
