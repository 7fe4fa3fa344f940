#include "solids/bi/occt/occt_solid_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Precision.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Cone.hxx>
#include <gp_Pln.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

namespace bi::occt {
namespace {

// Corner c of facet c / 3: its edge runs from the previous corner's vertex to its own.
inline int32_t From(const std::vector<int32_t>& fv, size_t c) { return fv[c - c % 3 + (c + 2) % 3]; }

inline uint64_t Key(int32_t a, int32_t b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); }

double Dist2(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

// Corners left without a twin in their own face's triangulation (the face's boundary and a
// seam's two sides) meet the corner that runs the same two points the other way.
void TwinByPosition(const std::vector<double>& pos, const std::vector<int32_t>& fv,
                    std::vector<int32_t>& twin) {
  constexpr double kEps = 1e-9;  // the edge nodes of both faces come from one discretisation
  std::vector<size_t> open;
  for (size_t c = 0; c < twin.size(); ++c)
    if (twin[c] < 0) open.push_back(c);
  auto midX = [&](size_t c) { return pos[3 * size_t(From(fv, c))] + pos[3 * size_t(fv[c])]; };
  std::sort(open.begin(), open.end(), [&](size_t a, size_t b) { return midX(a) < midX(b); });
  for (size_t i = 0; i < open.size(); ++i) {
    const size_t c = open[i];
    if (twin[c] >= 0) continue;
    const double* a = &pos[3 * size_t(From(fv, c))];
    const double* b = &pos[3 * size_t(fv[c])];
    for (size_t j = i + 1; j < open.size() && midX(open[j]) - midX(c) <= 4 * kEps; ++j) {
      const size_t d = open[j];
      if (twin[d] >= 0 || d / 3 == c / 3) continue;
      if (Dist2(a, &pos[3 * size_t(fv[d])]) <= kEps * kEps &&
          Dist2(b, &pos[3 * size_t(From(fv, d))]) <= kEps * kEps) {
        twin[c] = int32_t(d);
        twin[d] = int32_t(c);
        break;
      }
    }
  }
}

}  // namespace

namespace {

// One face's own mesh: nodes in model space with their surface parameters, and triangles
// turning out of the material.
struct FaceMesh {
  std::vector<gp_Pnt> p;
  std::vector<gp_Pnt2d> uv;
  std::vector<std::array<int, 3>> tri;  // node indices, 0-based
  std::unordered_map<uint64_t, int> edgeTri;  // directed node pair -> triangle
  // Per interface edge on the face: its nodes along the edge, with their edge parameters.
  struct EdgeNodes {
    TopoDS_Edge edge;
    int index = -1;
    std::vector<int> nodes;
    std::vector<double> params;
  };
  std::vector<EdgeNodes> edges;

  void keyTri(int t) {
    for (int k = 0; k < 3; ++k) edgeTri[Key(tri[size_t(t)][size_t(k)], tri[size_t(t)][size_t((k + 1) % 3)])] = t;
  }
  // Splits the triangle on the segment a-b at the new nodes `mids` (in order from a to b) into
  // a fan from its third corner.
  void split(int a, int b, const std::vector<int>& mids) {
    int t = -1;
    bool along = true;
    if (auto it = edgeTri.find(Key(a, b)); it != edgeTri.end()) t = it->second;
    else if (auto jt = edgeTri.find(Key(b, a)); jt != edgeTri.end()) t = jt->second, along = false;
    if (t < 0) return;
    std::vector<int> chain{a};
    chain.insert(chain.end(), mids.begin(), mids.end());
    chain.push_back(b);
    if (!along) std::reverse(chain.begin(), chain.end());
    const std::array<int, 3> old = tri[size_t(t)];
    int k0 = 0;
    while (old[size_t(k0)] != chain.front()) ++k0;
    const int r = old[size_t((k0 + 2) % 3)];
    for (int k = 0; k < 3; ++k) edgeTri.erase(Key(old[size_t(k)], old[size_t((k + 1) % 3)]));
    for (size_t j = 0; j + 1 < chain.size(); ++j) {
      const std::array<int, 3> piece{chain[j], chain[j + 1], r};
      const int slot = j == 0 ? t : int(tri.size());
      if (j == 0) tri[size_t(t)] = piece;
      else tri.push_back(piece);
      keyTri(slot);
    }
  }
};

// Gives face `to` every node that face `from` has on their shared edge and `to` lacks, so
// that both sides of the edge run through the same points.
void TakeEdgeNodes(const FaceMesh& from, const FaceMesh::EdgeNodes& fe, FaceMesh& to, FaceMesh::EdgeNodes& te,
                   const TopoDS_Face& toFace) {
  if (fe.params.size() < 2 || te.params.size() < 2) return;
  double f = 0, l = 0;
  const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(te.edge, toFace, f, l);
  if (pc.IsNull()) return;
  const double span = std::fabs(te.params.back() - te.params.front());
  const double eps = 1e-9 * std::max(span, 1.0);
  std::vector<int> nodes;
  std::vector<double> params;
  for (size_t j = 0; j + 1 < te.params.size(); ++j) {
    const double t0 = te.params[j], t1 = te.params[j + 1];
    const double lo = std::min(t0, t1), hi = std::max(t0, t1);
    std::vector<std::pair<double, gp_Pnt>> inside;
    for (size_t k = 0; k < fe.params.size(); ++k)
      if (fe.params[k] > lo + eps && fe.params[k] < hi - eps)
        inside.push_back({fe.params[k], from.p[size_t(fe.nodes[k])]});
    nodes.push_back(te.nodes[j]);
    params.push_back(t0);
    if (inside.empty()) continue;
    std::sort(inside.begin(), inside.end(), [&](auto& x, auto& y) { return (x.first < y.first) == (t0 < t1); });
    std::vector<int> mids;
    for (auto& [t, q] : inside) {
      mids.push_back(int(to.p.size()));
      to.p.push_back(q);
      to.uv.push_back(pc->Value(t));
      nodes.push_back(mids.back());
      params.push_back(t);
    }
    to.split(te.nodes[j], te.nodes[j + 1], mids);
  }
  nodes.push_back(te.nodes.back());
  params.push_back(te.params.back());
  te.nodes = std::move(nodes);
  te.params = std::move(params);
}

}  // namespace

bool TessellateFaces(const std::vector<TopoDS_Face>& faces, const std::vector<int>& faceIndex,
                     const std::vector<double>& tolerances,
                     const std::function<int(const TopoDS_Shape&)>& edgeIndex,
                     Kernel::SolidMesh& out) {
  out = Kernel::SolidMesh();
  for (const TopoDS_Face& f : faces) BRepTools::Clean(f);
  std::vector<size_t> order(faces.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return tolerances[a] < tolerances[b]; });
  for (size_t i : order) {
    BRepMesh_IncrementalMesh mesh(faces[i], tolerances[i], Standard_False, 0.5, Standard_False);
    if (!mesh.IsDone()) return false;
  }

  // Each face's own mesh, and where its model edges run through it.
  std::vector<FaceMesh> meshes(faces.size());
  TopTools_IndexedMapOfShape edgeMap;
  std::vector<std::vector<std::pair<size_t, size_t>>> edgeUses;  // per edge: (face, its EdgeNodes)
  for (size_t i = 0; i < faces.size(); ++i) {
    const TopoDS_Face& f = faces[i];
    FaceMesh& fm = meshes[i];
    TopLoc_Location loc;
    const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(f, loc);
    if (tri.IsNull()) continue;
    const gp_Trsf& tr = loc.Transformation();
    const bool reversed = f.Orientation() == TopAbs_REVERSED;
    for (int k = 1; k <= tri->NbNodes(); ++k) {
      fm.p.push_back(tri->Node(k).Transformed(tr));
      fm.uv.push_back(tri->HasUVNodes() ? tri->UVNode(k) : gp_Pnt2d(Precision::Infinite(), 0));
    }
    for (int t = 1; t <= tri->NbTriangles(); ++t) {
      int n[3];
      tri->Triangle(t).Get(n[0], n[1], n[2]);
      if (reversed) std::swap(n[1], n[2]);
      fm.tri.push_back({n[0] - 1, n[1] - 1, n[2] - 1});
      fm.keyTri(int(fm.tri.size()) - 1);
    }
    for (TopExp_Explorer x(f, TopAbs_EDGE); x.More(); x.Next()) {
      const TopoDS_Edge& e = TopoDS::Edge(x.Current());
      const int index = edgeIndex(e);
      if (index < 0) continue;  // a seam runs through one discretisation on both sides
      const Handle(Poly_PolygonOnTriangulation) poly = BRep_Tool::PolygonOnTriangulation(e, tri, loc);
      if (poly.IsNull()) continue;
      FaceMesh::EdgeNodes en;
      en.edge = e;
      en.index = index;
      const TColStd_Array1OfInteger& nodes = poly->Nodes();
      for (int k = nodes.Lower(); k <= nodes.Upper(); ++k) en.nodes.push_back(nodes(k) - 1);
      if (poly->HasParameters())
        for (int k = nodes.Lower(); k <= nodes.Upper(); ++k) en.params.push_back(poly->Parameter(k));
      int slot = edgeMap.FindIndex(e);
      if (slot == 0) slot = edgeMap.Add(e), edgeUses.emplace_back();
      edgeUses[size_t(slot - 1)].push_back({i, fm.edges.size()});
      fm.edges.push_back(std::move(en));
    }
  }
  // Faces meshed at different tolerances discretise a shared edge differently: each side takes
  // the other's nodes, so the edge is the finer of the two for both.
  for (const auto& uses : edgeUses) {
    if (uses.size() != 2 || uses[0].first == uses[1].first) continue;
    FaceMesh& a = meshes[uses[0].first];
    FaceMesh& b = meshes[uses[1].first];
    FaceMesh::EdgeNodes& ea = a.edges[uses[0].second];
    FaceMesh::EdgeNodes& eb = b.edges[uses[1].second];
    const FaceMesh::EdgeNodes oldA = ea;
    TakeEdgeNodes(b, eb, a, ea, faces[uses[0].first]);
    TakeEdgeNodes(a, oldA, b, eb, faces[uses[1].first]);
  }

  std::vector<double>& pos = out.positions;
  std::vector<double>& nrm = out.normals;
  std::vector<int32_t>& fv = out.facetVertices;
  std::vector<int32_t>& twin = out.cornerTwin;
  for (size_t i = 0; i < faces.size(); ++i) {
    const FaceMesh& fm = meshes[i];
    if (fm.tri.empty()) continue;
    const int32_t base = int32_t(pos.size() / 3);
    // BRepGProp_Face turns the surface normal by the face's orientation (out of the material)
    // and places it by the face's location.
    BRepGProp_Face gf(faces[i]);
    std::vector<bool> degenerate(fm.p.size(), false);
    for (size_t k = 0; k < fm.p.size(); ++k) {
      pos.insert(pos.end(), {fm.p[k].X(), fm.p[k].Y(), fm.p[k].Z()});
      gp_Vec n(0, 0, 0);
      if (!Precision::IsInfinite(fm.uv[k].X())) {
        gp_Pnt q;
        gf.Normal(fm.uv[k].X(), fm.uv[k].Y(), q, n);
      }
      if (n.Magnitude() > 1e-12) n.Normalize();
      else degenerate[k] = true;
      nrm.insert(nrm.end(), {n.X(), n.Y(), n.Z()});
    }
    // A triangle with two corners on one point (at a pole, on a degenerated edge) covers
    // nothing and has a side no other facet runs: it is left out, and its neighbours meet
    // across it.
    const size_t firstCorner = fv.size();
    std::vector<int> slot(fm.tri.size(), -1);  // triangle -> its facet's first corner
    for (size_t t = 0; t < fm.tri.size(); ++t) {
      const auto& tr = fm.tri[t];
      if (fm.p[size_t(tr[0])].Distance(fm.p[size_t(tr[1])]) < 1e-13 ||
          fm.p[size_t(tr[1])].Distance(fm.p[size_t(tr[2])]) < 1e-13 ||
          fm.p[size_t(tr[2])].Distance(fm.p[size_t(tr[0])]) < 1e-13)
        continue;
      slot[t] = int(fv.size());
      for (int k = 0; k < 3; ++k) fv.push_back(base + tr[size_t(k)]);
      out.facetFace.push_back(faceIndex[i]);
    }
    // A node where the surface has no normal (a pole, an apex) takes the mean of its facets'.
    if (std::find(degenerate.begin(), degenerate.end(), true) != degenerate.end()) {
      std::vector<gp_Vec> sum(fm.p.size(), gp_Vec(0, 0, 0));
      for (const auto& t : fm.tri) {
        const gp_Vec facet = gp_Vec(fm.p[size_t(t[0])], fm.p[size_t(t[1])]) ^ gp_Vec(fm.p[size_t(t[0])], fm.p[size_t(t[2])]);
        for (int k : t) sum[size_t(k)] += facet;
      }
      for (size_t v = 0; v < degenerate.size(); ++v) {
        if (!degenerate[v] || sum[v].Magnitude() == 0) continue;
        const gp_Vec n = sum[v].Normalized();
        for (int j = 0; j < 3; ++j) nrm[3 * (size_t(base) + v) + size_t(j)] = n.Coord(j + 1);
      }
    }
    twin.resize(fv.size(), -1);
    for (size_t t = 0; t < fm.tri.size(); ++t) {
      if (slot[t] < 0) continue;
      for (size_t k = 0; k < 3; ++k) {
        const int from = fm.tri[t][(k + 2) % 3], to = fm.tri[t][k];
        auto it = fm.edgeTri.find(Key(to, from));
        if (it == fm.edgeTri.end() || slot[size_t(it->second)] < 0) continue;
        const auto& o = fm.tri[size_t(it->second)];
        for (size_t j = 0; j < 3; ++j)
          if (o[j] == from) twin[size_t(slot[t]) + k] = int32_t(size_t(slot[size_t(it->second)]) + j);
      }
    }
    // The corners on model edges, both directions looked up since the face may run the edge
    // either way.
    std::vector<bool> listed(fv.size() - firstCorner, false);
    for (const auto& en : fm.edges) {
      for (size_t k = 0; k + 1 < en.nodes.size(); ++k) {
        for (auto [from, to] : {std::pair{en.nodes[k], en.nodes[k + 1]}, std::pair{en.nodes[k + 1], en.nodes[k]}}) {
          auto it = fm.edgeTri.find(Key(from, to));
          if (it == fm.edgeTri.end() || slot[size_t(it->second)] < 0) continue;
          const auto& o = fm.tri[size_t(it->second)];
          for (size_t j = 0; j < 3; ++j) {
            if (o[j] != to) continue;
            const size_t c = size_t(slot[size_t(it->second)]) + j;
            if (listed[c - firstCorner]) continue;
            listed[c - firstCorner] = true;
            out.edgeCorners.push_back(int32_t(c));
            out.edgeIndex.push_back(en.index);
          }
        }
      }
    }
  }
  TwinByPosition(pos, fv, twin);
  return true;
}

bool FaceRadiusOfCurvature(const TopoDS_Face& face, double& radius) {
  radius = 0;
  BRepAdaptor_Surface s(face);
  double u0, u1, v0, v1;
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  const double um = (u0 + u1) / 2, vm = (v0 + v1) / 2;
  BRepGProp_Face gf(face);
  gp_Pnt p;
  gp_Vec n;
  gf.Normal(um, vm, p, n);
  // Convex where the outward normal leans away from the centre of curvature.
  auto signed_ = [&](double r, const gp_Vec& fromCentre) { return n.Dot(fromCentre) >= 0 ? r : -r; };
  auto fromAxis = [&](const gp_Ax1& axis) {
    const gp_Vec d(axis.Location(), p);
    const gp_Vec along = gp_Vec(axis.Direction()) * d.Dot(gp_Vec(axis.Direction()));
    return d - along;
  };
  switch (s.GetType()) {
    case GeomAbs_Plane:
      return true;
    case GeomAbs_Cylinder:
      radius = signed_(s.Cylinder().Radius(), fromAxis(s.Cylinder().Axis()));
      return true;
    case GeomAbs_Cone: {
      // Across the cone at the middle of the face: the normal section's radius r / cos(angle).
      const gp_Vec d = fromAxis(s.Cone().Axis());
      radius = signed_(d.Magnitude() / std::cos(s.Cone().SemiAngle()), d);
      return true;
    }
    case GeomAbs_Sphere:
      radius = signed_(s.Sphere().Radius(), gp_Vec(s.Sphere().Location(), p));
      return true;
    case GeomAbs_Torus: {
      const gp_Torus t = s.Torus();
      gp_Vec d = fromAxis(t.Axis());
      if (d.Magnitude() < 1e-300) return false;
      const gp_Pnt centre = t.Location().Translated(d.Normalized() * t.MajorRadius());
      radius = signed_(t.MinorRadius(), gp_Vec(centre, p));
      return true;
    }
    default:
      break;
  }
  // Sampled: the largest principal curvature over a grid inside the face's parameters. The
  // curvatures are signed against the surface's own normal: turned for a reversed face.
  const double turn = face.Orientation() == TopAbs_REVERSED ? -1 : 1;
  double best = 0;
  constexpr int kSteps = 6;
  for (int i = 1; i < kSteps; ++i) {
    for (int j = 1; j < kSteps; ++j) {
      BRepLProp_SLProps props(s, u0 + (u1 - u0) * i / kSteps, v0 + (v1 - v0) * j / kSteps, 2, 1e-9);
      if (!props.IsCurvatureDefined()) continue;
      for (double k : {props.MaxCurvature(), props.MinCurvature()})
        if (std::fabs(k) > std::fabs(best)) best = k * turn;
    }
  }
  // A surface normal into the surface's bend gives a positive curvature: hollow, seen from
  // the material on the other side of the outward normal.
  if (std::fabs(best) > 1e-9) radius = -1 / best;
  return true;
}

TopoDS_Shape TestBody(int kind) {
  const gp_Ax2 up(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  switch (kind) {
    case 0:
      return BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(0.04, 0.03, 0.02)).Shape();
    case 1:
      return BRepPrimAPI_MakeCylinder(up, 0.01, 0.02).Shape();
    case 2:
      return BRepPrimAPI_MakeCone(up, 0.01, 0.004, 0.02).Shape();
    case 3:
      return BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 0), 0.01).Shape();
    case 4:
      return BRepPrimAPI_MakeTorus(up, 0.02, 0.005).Shape();
    case 5:
    case 8: {
      const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(0.04, 0.04, 0.02)).Shape();
      const TopoDS_Shape pin =
          BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.02, 0.02, -0.01), gp_Dir(0, 0, 1)), 0.005, 0.04).Shape();
      const TopoDS_Shape holed = BRepAlgoAPI_Cut(block, pin).Shape();
      return kind == 5 ? holed : BRepBuilderAPI_NurbsConvert(holed, Standard_True).Shape();
    }
    case 6: {
      const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(0.04, 0.04, 0.01)).Shape();
      const TopoDS_Shape boss =
          BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.02, 0.02, 0), gp_Dir(0, 0, 1)), 0.005, 0.02).Shape();
      return BRepAlgoAPI_Fuse(block, boss).Shape();
    }
    case 9: {
      const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(0.06, 0.04, 0.01)).Shape();
      const TopoDS_Shape pin =
          BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.015, 0.02, -0.01), gp_Dir(0, 0, 1)), 0.005, 0.03).Shape();
      const TopoDS_Shape boss =
          BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.045, 0.02, 0), gp_Dir(0, 0, 1)), 0.005, 0.02).Shape();
      return BRepAlgoAPI_Fuse(BRepAlgoAPI_Cut(block, pin).Shape(), boss).Shape();
    }
    case 10:
      return BRepPrimAPI_MakeBox(gp_Pnt(-0.005, -0.005, 0), gp_Pnt(0.065, 0.045, 0.025)).Shape();
    case 11:
      return BRepBuilderAPI_MakeFace(gp_Pln(up), 0, 0.06, 0, 0.04).Shape();
    case 12: {
      // A 90 x 60 x 30 mm block, top at 0, with a stepped pocket (a 70 x 40 floor at -10, a
      // 30 x 20 one at -20 inside it) and a boss of radius 5 up from the upper floor to the top.
      const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, -0.03), gp_Pnt(0.09, 0.06, 0)).Shape();
      const TopoDS_Shape upper = BRepPrimAPI_MakeBox(gp_Pnt(0.01, 0.01, -0.01), gp_Pnt(0.08, 0.05, 0.001)).Shape();
      const TopoDS_Shape lower = BRepPrimAPI_MakeBox(gp_Pnt(0.02, 0.02, -0.02), gp_Pnt(0.05, 0.04, 0)).Shape();
      const TopoDS_Shape boss =
          BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.062, 0.03, -0.011), gp_Dir(0, 0, 1)), 0.005, 0.011).Shape();
      const TopoDS_Shape pocket = BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(block, upper).Shape(), lower).Shape();
      return BRepAlgoAPI_Fuse(pocket, boss).Shape();
    }
    case 13:
      // A 10 x 5 mm clamp standing on the upper floor of body 12, up to 5 mm above its top.
      return BRepPrimAPI_MakeBox(gp_Pnt(0.02, 0.042, -0.01), gp_Pnt(0.03, 0.047, 0.005)).Shape();
    case 7: {
      TopoDS_Compound c;
      BRep_Builder b;
      b.MakeCompound(c);
      b.Add(c, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(0.01, 0.01, 0.01)).Shape());
      b.Add(c, BRepPrimAPI_MakeBox(gp_Pnt(0.02, 0, 0), gp_Pnt(0.03, 0.01, 0.01)).Shape());
      return c;
    }
    default:
      return TopoDS_Shape();
  }
}

}  // namespace bi::occt
