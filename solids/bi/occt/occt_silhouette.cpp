// Silhouettes over OpenCASCADE. The shadow's outline: the visible sharp edges and outlines of
// the hidden-line projection split a plane square to the view into cells; a cell belongs to
// the shadow when the line of sight through a point inside it meets the shape, and the cells'
// edges between shadow and the rest are the outline. Silhouette lines on faces: the contour
// lines of each curved face along the view, kept where they lie inside the face.
#include "solids/bi/occt/occt_silhouette.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRepTopAdaptor_TopolTool.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopTools_MapOfShape.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Contap_Contour.hxx>
#include <ElCLib.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <Poly_Triangulation.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

namespace bi {
namespace {

// A point well inside the face: the centroid of its largest facet (the face must be meshed).
bool InsidePoint(const TopoDS_Face& f, gp_Pnt& out) {
  TopLoc_Location loc;
  Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(f, loc);
  if (tri.IsNull() || tri->NbTriangles() == 0) return false;
  double best = -1;
  for (int i = 1; i <= tri->NbTriangles(); ++i) {
    int a, b, c;
    tri->Triangle(i).Get(a, b, c);
    const gp_Pnt pa = tri->Node(a), pb = tri->Node(b), pc = tri->Node(c);
    const double area = gp_Vec(pa, pb).Crossed(gp_Vec(pa, pc)).Magnitude();
    if (area > best) {
      best = area;
      out = gp_Pnt((pa.XYZ() + pb.XYZ() + pc.XYZ()) / 3.0);
    }
  }
  out.Transform(loc.Transformation());
  return best > 0;
}

// The drawing's edges (in the projector's frame, on its X-Y plane) made afresh from their curves, each with vertices and tolerances of its
// own, so that the splitter meets plain edges; edges that fold onto a point are left out.
void AddEdges(TopoDS_Shape s, TopTools_ListOfShape& tools) {
  if (s.IsNull()) return;
  // The drawing's edges carry their curves in the projection plane only as curves on it.
  BRepLib::BuildCurves3d(s);
  for (TopExp_Explorer x(s, TopAbs_EDGE); x.More(); x.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(x.Current());
    double f = 0, l = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
    if (c.IsNull() || !(l - f > 1e-12) || c->Value(f).Distance(c->Value(l)) < 1e-9 && !c->IsClosed()) continue;
    BRepBuilderAPI_MakeEdge mk(c, f, l);
    if (mk.IsDone()) tools.Append(mk.Edge());
  }
}

// The edges of a face's only wire in their order round it; false for a face of several wires
// or one the explorer cannot walk whole.
bool OrderedEdges(const TopoDS_Face& f, std::vector<TopoDS_Edge>& out) {
  out.clear();
  TopoDS_Wire w;
  int wires = 0, edges = 0;
  for (TopExp_Explorer x(f, TopAbs_WIRE); x.More(); x.Next()) w = TopoDS::Wire(x.Current()), ++wires;
  if (wires != 1) return false;
  for (TopExp_Explorer x(w, TopAbs_EDGE); x.More(); x.Next()) ++edges;
  for (BRepTools_WireExplorer x(w, f); x.More(); x.Next()) out.push_back(x.Current());
  return int(out.size()) == edges;
}

// The list turned so that its edges shared with the other piece come last, and those dropped;
// false unless they run in one stretch.
bool WithoutShared(std::vector<TopoDS_Edge>& edges, const TopTools_MapOfShape& shared) {
  const size_t n = edges.size();
  std::vector<bool> in(n);
  size_t count = 0;
  for (size_t i = 0; i < n; ++i) count += (in[i] = shared.Contains(edges[i]));
  if (count == 0 || count == n) return false;
  size_t starts = 0, first = 0;
  for (size_t i = 0; i < n; ++i)
    if (in[i] && !in[(i + n - 1) % n]) ++starts, first = i;
  if (starts != 1) return false;
  std::rotate(edges.begin(), edges.begin() + long((first + count) % n), edges.end());
  edges.resize(n - count);
  return true;
}

// The face on `a`'s surface bounded by both pieces' edges but the seam pieces between them; `b`
// lies one period away across the seam, so its curves on the surface move by that period.
// The surface each joined face was given a copy of (so that a joined face joins again).
using SurfaceOrigins = std::map<const Geom_Surface*, Handle(Geom_Surface)>;

bool JoinPieces(const TopoDS_Face& a0, const TopoDS_Face& b0, const TopTools_MapOfShape& seams, TopoDS_Face& out,
                TopTools_MapOfShape& shared, SurfaceOrigins& origins) {
  if (a0.Orientation() != b0.Orientation()) return false;
  const TopoDS_Face a = TopoDS::Face(a0.Oriented(TopAbs_FORWARD)), b = TopoDS::Face(b0.Oriented(TopAbs_FORWARD));
  TopLoc_Location la, lb;
  const Handle(Geom_Surface) sa = BRep_Tool::Surface(a, la), sb = BRep_Tool::Surface(b, lb);
  auto origin = [&](const Handle(Geom_Surface)& g) {
    const auto it = origins.find(g.get());
    return it == origins.end() ? g : it->second;
  };
  if (sa.IsNull() || sb.IsNull() || origin(sa) != origin(sb) || !(la == lb)) return false;
  std::vector<TopoDS_Edge> ea, eb;
  if (!OrderedEdges(a, ea) || !OrderedEdges(b, eb)) return false;
  shared.Clear();
  TopTools_MapOfShape inB;
  for (const TopoDS_Edge& e : eb) inB.Add(e);
  for (const TopoDS_Edge& e : ea)
    if (inB.Contains(e)) {
      if (!seams.Contains(e)) return false;  // the pieces meet along more than the seam
      shared.Add(e);
    }
  if (shared.IsEmpty()) return false;
  // The period between the pieces, read off each seam piece's curve on either side: one and
  // the same for all of them.
  const double tolUV = 1e-7;
  gp_Vec2d shift;
  bool first = true;
  for (const TopoDS_Edge& e : ea) {
    if (!shared.Contains(e)) continue;
    const auto other = std::find_if(eb.begin(), eb.end(), [&](const TopoDS_Edge& x) { return x.IsSame(e); });
    double f = 0, l = 0;
    const Handle(Geom2d_Curve) ca = BRep_Tool::CurveOnSurface(e, a, f, l);
    const Handle(Geom2d_Curve) cb = BRep_Tool::CurveOnSurface(*other, b, f, l);
    if (ca.IsNull() || cb.IsNull()) return false;
    const double mid = 0.5 * (f + l);
    const gp_Vec2d step(cb->Value(mid), ca->Value(mid));
    if (!first && (step - shift).Magnitude() > tolUV) return false;
    shift = step;
    first = false;
  }
  // A period in U, in V, or one of each (across both seams of a torus).
  const bool uStill = std::fabs(shift.X()) < tolUV, vStill = std::fabs(shift.Y()) < tolUV;
  const bool uStep = sa->IsUPeriodic() && std::fabs(std::fabs(shift.X()) - sa->UPeriod()) < tolUV;
  const bool vStep = sa->IsVPeriodic() && std::fabs(std::fabs(shift.Y()) - sa->VPeriod()) < tolUV;
  if ((uStill && vStill) || !(uStill || uStep) || !(vStill || vStep)) return false;
  if (!WithoutShared(ea, shared) || !WithoutShared(eb, shared)) return false;
  // An edge left twice in a piece is a seam of its own that the joined face would need to keep
  // as one; such pieces stay as they are. (An edge on the seam line that bounds a piece once is
  // an ordinary edge of the joined face.)
  for (const std::vector<TopoDS_Edge>* side : {&ea, &eb})
    for (size_t i = 0; i < side->size(); ++i)
      for (size_t j = i + 1; j < side->size(); ++j)
        if ((*side)[i].IsSame((*side)[j])) return false;
  // A surface of its own, so that the moved curves do not replace those the other faces on
  // the old surface read.
  const Handle(Geom_Surface) surface = Handle(Geom_Surface)::DownCast(sa->Copy());
  origins[surface.get()] = origin(sa);
  BRep_Builder build;
  TopoDS_Face m;
  build.MakeFace(m, surface, la, BRep_Tool::Tolerance(a));
  TopoDS_Wire w;
  build.MakeWire(w);
  for (const std::vector<TopoDS_Edge>* side : {&ea, &eb}) {
    const TopoDS_Face& from = side == &ea ? a : b;
    for (const TopoDS_Edge& e : *side) {
      double f = 0, l = 0;
      Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(e, from, f, l);
      if (c.IsNull()) return false;
      if (side == &eb) c = Handle(Geom2d_Curve)::DownCast(c->Translated(shift));
      build.UpdateEdge(e, c, surface, la, BRep_Tool::Tolerance(e));
      build.Range(e, surface, la, f, l);
      build.Add(w, e);
    }
  }
  w.Closed(Standard_True);
  build.Add(m, w);
  if (!BRepCheck_Analyzer(m).IsValid()) return false;
  out = TopoDS::Face(m.Oriented(a0.Orientation()));
  return true;
}

}  // namespace

TopoDS_Shape OccJoinAcrossSeams(const TopoDS_Shape& input, const TopoDS_Shape& split,
                                const Handle(BRepTools_History)& history, const TopTools_MapOfShape& cuts) {
  TopTools_MapOfShape seams;
  for (TopExp_Explorer f(input, TopAbs_FACE); f.More(); f.Next())
    for (TopExp_Explorer x(f.Current(), TopAbs_EDGE); x.More(); x.Next()) {
      const TopoDS_Edge& e = TopoDS::Edge(x.Current());
      if (!BRep_Tool::IsClosed(e, TopoDS::Face(f.Current()))) continue;
      const TopTools_ListOfShape& images = history->Modified(e);
      if (!images.IsEmpty()) {
        for (const TopoDS_Shape& i : images)
          if (!cuts.Contains(i)) seams.Add(i);
      } else if (!history->IsRemoved(e) && !cuts.Contains(e)) {
        seams.Add(e);
      }
    }
  TopoDS_Shape shape = split;
  SurfaceOrigins origins;
  // One pair at a time: a joined face may meet a third piece across another stretch of seam.
  for (bool joined = !seams.IsEmpty(); joined;) {
    joined = false;
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int i = 1; i <= edgeFaces.Extent() && !joined; ++i) {
      if (!seams.Contains(edgeFaces.FindKey(i)) || edgeFaces(i).Extent() != 2) continue;
      const TopoDS_Face a = TopoDS::Face(edgeFaces(i).First()), b = TopoDS::Face(edgeFaces(i).Last());
      TopoDS_Face m;
      TopTools_MapOfShape shared;
      if (a.IsSame(b) || !JoinPieces(a, b, seams, m, shared, origins)) continue;
      BRepTools_ReShape reshape;
      reshape.Replace(a, m);
      reshape.Remove(b);
      shape = reshape.Apply(shape);
      Handle(BRepTools_History) step = new BRepTools_History();
      step->AddModified(a, m);
      step->AddModified(b, m);
      for (TopTools_MapIteratorOfMapOfShape e(shared); e.More(); e.Next()) step->Remove(e.Key());
      history->Merge(step);
      joined = true;
    }
  }
  return shape;
}

bool OccShadowOutline(const TopoDS_Shape& shape, const gp_Dir& view,
                      std::vector<std::vector<OccOutlineEdge>>& loops) {
  loops.clear();
  // The projector's Z points to the eye; its drawing lies in its own X-Y plane.
  const gp_Ax2 frame(gp::Origin(), view.Reversed());
  Handle(HLRBRep_Algo) hlr = new HLRBRep_Algo();
  hlr->Add(shape);
  hlr->Projector(HLRAlgo_Projector(frame));
  hlr->Update();
  hlr->Hide();
  HLRBRep_HLRToShape drawn(hlr);
  TopTools_ListOfShape tools;
  AddEdges(drawn.VCompound(), tools);
  AddEdges(drawn.OutLineVCompound(), tools);
  AddEdges(drawn.Rg1LineVCompound(), tools);
  if (tools.IsEmpty()) return false;
  Bnd_Box box;
  for (const TopoDS_Shape& e : tools) BRepBndLib::Add(e, box);
  if (box.IsVoid()) return false;
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  const double size = std::max(x1 - x0, y1 - y0), margin = 0.1 * size + 1e-6;
  const TopoDS_Face sheet =
      BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), x0 - margin, x1 + margin, y0 - margin, y1 + margin).Face();
  BRepAlgoAPI_Splitter split;
  TopTools_ListOfShape args;
  args.Append(sheet);
  split.SetArguments(args);
  split.SetTools(tools);
  split.Build();
  if (!split.IsDone() || split.HasErrors()) return false;
  const TopoDS_Shape cells = split.Shape();
  BRepMesh_IncrementalMesh(cells, 1e-3 * std::max(size, 1e-6), Standard_False, 0.5);

  gp_Trsf toLocal;
  toLocal.SetTransformation(gp_Ax3(frame));
  const gp_Trsf toModel = toLocal.Inverted();
  IntCurvesFace_ShapeIntersector sight;
  sight.Load(shape, 1e-7);
  // Per cell: the face of the shape the eye meets first through it, or none outside the shadow.
  std::map<int, TopoDS_Face> seen;
  TopTools_IndexedMapOfShape cellFaces;
  TopExp::MapShapes(cells, TopAbs_FACE, cellFaces);
  for (int i = 1; i <= cellFaces.Extent(); ++i) {
    gp_Pnt p;
    if (!InsidePoint(TopoDS::Face(cellFaces(i)), p)) continue;
    p.Transform(toModel);
    sight.Perform(gp_Lin(p, view), -1e9, 1e9);
    if (!sight.IsDone() || sight.NbPnt() == 0) continue;
    int first = 1;
    for (int k = 2; k <= sight.NbPnt(); ++k)
      if (sight.WParameter(k) < sight.WParameter(first)) first = k;
    seen[i] = sight.Face(first);
  }
  if (seen.empty()) return false;

  // The edges between a shadow cell and the rest, oriented as in their shadow cell.
  struct Side {
    TopoDS_Edge edge;
    TopoDS_Face face;
    bool used = false;
  };
  std::vector<Side> sides;
  TopTools_IndexedDataMapOfShapeListOfShape edgeCells;
  TopExp::MapShapesAndAncestors(cells, TopAbs_EDGE, TopAbs_FACE, edgeCells);
  for (int i = 1; i <= edgeCells.Extent(); ++i) {
    std::vector<int> in, out;
    for (const TopoDS_Shape& c : edgeCells(i)) {
      const int ci = cellFaces.FindIndex(c);
      std::vector<int>& to = seen.count(ci) ? in : out;
      if (std::find(to.begin(), to.end(), ci) == to.end()) to.push_back(ci);
    }
    if (in.size() != 1) continue;
    const TopoDS_Face cell = TopoDS::Face(cellFaces(in[0]));
    for (TopExp_Explorer x(cell, TopAbs_EDGE); x.More(); x.Next()) {
      if (!x.Current().IsSame(edgeCells.FindKey(i))) continue;
      const TopAbs_Orientation o = x.Current().Orientation();
      if (o == TopAbs_FORWARD || o == TopAbs_REVERSED) sides.push_back({TopoDS::Edge(x.Current()), seen[in[0]]});
      break;
    }
  }
  // Chains, end to start.
  for (size_t s = 0; s < sides.size(); ++s) {
    if (sides[s].used) continue;
    std::vector<size_t> chain{s};
    sides[s].used = true;
    const TopoDS_Vertex start = TopExp::FirstVertex(sides[s].edge, Standard_True);
    TopoDS_Vertex at = TopExp::LastVertex(sides[s].edge, Standard_True);
    while (!at.IsSame(start)) {
      size_t next = sides.size();
      for (size_t k = 0; k < sides.size() && next == sides.size(); ++k)
        if (!sides[k].used && TopExp::FirstVertex(sides[k].edge, Standard_True).IsSame(at)) next = k;
      if (next == sides.size()) break;
      sides[next].used = true;
      chain.push_back(next);
      at = TopExp::LastVertex(sides[next].edge, Standard_True);
    }
    std::vector<OccOutlineEdge> loop;
    for (size_t k : chain) {
      BRepBuilderAPI_Transform mv(sides[k].edge, toModel, Standard_True);
      loop.push_back({TopoDS::Edge(mv.Shape()), sides[k].face});
    }
    loops.push_back(std::move(loop));
  }
  return !loops.empty();
}

// The silhouette lines of one face along the view, kept where they lie inside it.
static void FaceSilhouetteLines(const TopoDS_Face& face, const gp_Dir& view, double angle,
                                std::vector<TopoDS_Edge>& out) {
  BRepAdaptor_Surface probe(face);
  const GeomAbs_SurfaceType type = probe.GetType();
  if (type == GeomAbs_Plane) return;
  // A cylinder or cone about the view: every normal square to it, or none.
  if (type == GeomAbs_Cylinder && std::fabs(probe.Cylinder().Axis().Direction().Dot(view)) > 1 - 1e-12) return;
  if (type == GeomAbs_Cone && std::fabs(probe.Cone().Axis().Direction().Dot(view)) > 1 - 1e-12) return;
  Handle(BRepAdaptor_Surface) surface = new BRepAdaptor_Surface(face);
  Handle(Adaptor3d_TopolTool) domain = new BRepTopAdaptor_TopolTool(surface);
  const gp_Vec sight(view);
  // The contour's draft function looks for normal . sight = cos(pi/2 + its angle), with the
  // surface's own normal: a reversed face's outward normal is the opposite one.
  const double lean = face.Orientation() == TopAbs_REVERSED ? angle : -angle;
  Contap_Contour contour = angle == 0 ? Contap_Contour(sight) : Contap_Contour(sight, lean);
  contour.Perform(surface, domain);
  if (!contour.IsDone() || contour.IsEmpty()) return;
  const double tol = std::max(BRep_Tool::Tolerance(face), 1e-7);
  auto inside = [&](const gp_Pnt& p) {
    BRepClass_FaceClassifier c(face, p, tol);
    return c.State() == TopAbs_IN || c.State() == TopAbs_ON;
  };
  for (int l = 1; l <= contour.NbLines(); ++l) {
    const Contap_Line& line = contour.Line(l);
    const Contap_IType kind = line.TypeContour();
    if (kind == Contap_Lin || kind == Contap_Circle) {
      std::vector<double> at;
      for (int v = 1; v <= line.NbVertex(); ++v) at.push_back(line.Vertex(v).ParameterOnLine());
      std::sort(at.begin(), at.end());
      at.erase(std::unique(at.begin(), at.end(), [](double a, double b) { return std::fabs(a - b) < 1e-9; }), at.end());
      if (kind == Contap_Lin) {
        if (at.size() < 2) continue;
        const gp_Lin g = line.Line();
        for (size_t k = 0; k + 1 < at.size(); ++k)
          if (inside(ElCLib::Value(0.5 * (at[k] + at[k + 1]), g)))
            out.push_back(BRepBuilderAPI_MakeEdge(g, at[k], at[k + 1]).Edge());
        continue;
      }
      const gp_Circ g = line.Circle();
      if (at.size() < 2) {
        if (inside(ElCLib::Value(0, g)) && inside(ElCLib::Value(M_PI, g))) out.push_back(BRepBuilderAPI_MakeEdge(g).Edge());
        continue;
      }
      for (size_t k = 0; k < at.size(); ++k) {
        const double a = at[k], b = k + 1 < at.size() ? at[k + 1] : at[0] + 2 * M_PI;
        if (b - a > 1e-9 && inside(ElCLib::Value(0.5 * (a + b), g)))
          out.push_back(BRepBuilderAPI_MakeEdge(g, a, b).Edge());
      }
    } else if (kind == Contap_Walking) {
      const int n = line.NbPnts();
      if (n < 2) continue;
      TColgp_Array1OfPnt pts(1, n);
      for (int k = 1; k <= n; ++k) pts(k) = line.Point(k).Value();
      GeomAPI_PointsToBSpline fit(pts, 3, 8, GeomAbs_C2, 1e-7);
      if (!fit.IsDone()) continue;
      BRepBuilderAPI_MakeEdge mk(fit.Curve());
      if (mk.IsDone()) out.push_back(mk.Edge());
    }
  }
}

std::vector<TopoDS_Edge> OccSilhouetteLines(const TopoDS_Shape& shape, const gp_Dir& view, double angle) {
  std::vector<TopoDS_Edge> out;
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  for (int i = 1; i <= faces.Extent(); ++i) {
    const TopoDS_Face original = TopoDS::Face(faces(i));
    // The contour walk works to tolerances of its own: on a face a few millimetres across, in
    // metres, it loses lines it finds on the same face some tens of units across. It walks a
    // copy about 100 units across, and the lines are scaled back.
    Bnd_Box box;
    BRepBndLib::Add(original, box);
    const double size = box.IsVoid() ? 0 : std::sqrt(box.SquareExtent());
    const double k = size > 0 ? 100 / size : 1;
    gp_Trsf up;
    up.SetScale(gp::Origin(), k);
    const TopoDS_Face face = TopoDS::Face(BRepBuilderAPI_Transform(original, up, Standard_True).Shape());
    const size_t first = out.size();
    FaceSilhouetteLines(face, view, angle, out);
    const gp_Trsf down = up.Inverted();
    for (size_t e = first; e < out.size(); ++e)
      out[e] = TopoDS::Edge(BRepBuilderAPI_Transform(out[e], down, Standard_True).Shape());
  }
  return out;
}

}  // namespace bi
