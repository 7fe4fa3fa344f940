// The body interface's modeller over OpenCASCADE: the module "Marsk_Bi.so". Shapes keep their
// faces, edges and vertices in TopExp::MapShapes order (which BinTools keeps through a write
// and read); every operation reports, per result entity, the input entities it came from, read
// from the algorithm's own history (Modified, Generated, IsDeleted).
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <BinTools.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <map>
#include <sstream>

#include "solids/bi/kernel.h"

namespace bi {
namespace {

gp_Pnt P(const CBiPoint& p) { return gp_Pnt(p.x, p.y, p.z); }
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

// A shape with the interface's view of its topology: seam and degenerated edges, and the
// vertices only they use, are artefacts of the parametrisation and stay out.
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

  CBiBBox bodyBox(bool precise, const CBiTransform* t) const override { return boxOf(shape_, precise, t); }
  CBiBBox box(int kind, int index, bool precise, const CBiTransform* t) const override {
    return boxOf(entity(kind, index), precise, t);
  }
  CBiPoint vertexPoint(int index) const override {
    return B(BRep_Tool::Pnt(TopoDS::Vertex(vertices_[size_t(index)])));
  }

  bool faceStrips(int face, double tol, std::vector<Strip>& out) const override {
    if (meshedAt_ != tol) {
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
    GProp_GProps a, v;
    double ea = BRepGProp::SurfaceProperties(shape_, a, accuracy);
    out.area = a.Mass();
    out.areaBound = std::fabs(ea * out.area);
    if (topo_.type >= 9) {
      double ev = BRepGProp::VolumeProperties(shape_, v, accuracy);
      out.volume = v.Mass();
      out.volumeBound = std::fabs(ev * out.volume);
    }
    return true;
  }

  bool faceEval(int face, double u, double v, CBiPoint& p) const override {
    BRepAdaptor_Surface s(TopoDS::Face(faces_[size_t(face)]));
    p = B(s.Value(u, v));
    return true;
  }
  bool faceParam(int face, const CBiPoint& p, double& u, double& v) const override {
    Handle(Geom_Surface) s = BRep_Tool::Surface(TopoDS::Face(faces_[size_t(face)]));
    GeomAPI_ProjectPointOnSurf proj(P(p), s);
    if (proj.NbPoints() == 0) return false;
    proj.LowerDistanceParameters(u, v);
    return true;
  }
  bool faceNormal(int face, double u, double v, CBiUnitVector& n) const override {
    BRepGProp_Face gf(TopoDS::Face(faces_[size_t(face)]));
    gp_Pnt q;
    gp_Vec nv;
    gf.Normal(u, v, q, nv);
    if (nv.Magnitude() < 1e-300) return false;
    n = CBiUnitVector(nv.X(), nv.Y(), nv.Z());
    return true;
  }
  bool faceBounds(int face, double b[4]) const override {
    BRepTools::UVBounds(TopoDS::Face(faces_[size_t(face)]), b[0], b[1], b[2], b[3]);
    return true;
  }
  bool edgeEval(int edge, double t, CBiPoint& p) const override {
    BRepAdaptor_Curve c(TopoDS::Edge(edges_[size_t(edge)]));
    p = B(c.Value(t));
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
  bool check() const override { return BRepCheck_Analyzer(shape_).IsValid(); }

  bool write(std::vector<uint8_t>& out) const override {
    std::ostringstream os(std::ios::binary);
    BinTools::Write(shape_, os, Standard_False, Standard_False, BinTools_FormatVersion_CURRENT);
    if (!os) return false;
    std::string s = os.str();
    out.insert(out.end(), s.begin(), s.end());
    return true;
  }

 private:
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

    TopExp::MapShapes(shape_, TopAbs_FACE, faceIdx_);
    TopTools_IndexedMapOfShape allEdges, allVertices;
    TopExp::MapShapes(shape_, TopAbs_EDGE, allEdges);
    TopExp::MapShapes(shape_, TopAbs_VERTEX, allVertices);
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(shape_, TopAbs_EDGE, TopAbs_FACE, edgeFaces);

    for (int i = 1; i <= faceIdx_.Extent(); ++i) faces_.push_back(faceIdx_(i));
    order_[kFace].resize(size_t(faceIdx_.Extent()));
    for (size_t i = 0; i < faces_.size(); ++i) order_[kFace][i] = int(i);

    // Interface edges: neither degenerated nor a seam of any of its faces.
    for (int i = 1; i <= allEdges.Extent(); ++i) {
      const TopoDS_Edge& e = TopoDS::Edge(allEdges(i));
      bool artefact = BRep_Tool::Degenerated(e);
      if (!artefact && edgeFaces.Contains(e))
        for (const TopoDS_Shape& f : edgeFaces.FindFromKey(e))
          if (BRep_Tool::IsClosed(e, TopoDS::Face(f))) artefact = true;
      if (!artefact) edgeIdx_.Add(e), edges_.push_back(e);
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
      for (TopExp_Explorer w(faces_[f], TopAbs_WIRE); w.More(); w.Next()) topo_.faceLoops[f]++;
      TopoDS_Shape oriented = faces_[f];
      for (TopExp_Explorer x(oriented, TopAbs_EDGE); x.More(); x.Next()) {
        int e = indexOf(kEdge, x.Current());
        if (e < 0) continue;
        auto& list = topo_.faceEdges[f];
        if (std::find(list.begin(), list.end(), e) != list.end()) continue;
        list.push_back(e);
        topo_.faceEdgeSense[f].push_back(x.Current().Orientation() == TopAbs_FORWARD ? 1 : 0);
        topo_.edgeFaces[size_t(e)].push_back(int(f));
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

class OccKernel : public Kernel {
 public:
  const char* name() const override { return "OpenCASCADE"; }

  template <class Fn>
  std::unique_ptr<Shape> guarded(Fn&& fn) {
    try {
      return fn();
    } catch (const Standard_Failure&) {
      setError(kBiErrModellerFailure);
    } catch (const std::exception&) {
      setError(kBiErrModellerFailure);
    }
    return nullptr;
  }

  std::unique_ptr<Shape> block(const CBiPoint& lo, const CBiPoint& hi) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      BRepPrimAPI_MakeBox mk(P(lo), P(hi));
      return std::make_unique<OccShape>(mk.Shape());
    });
  }
  std::unique_ptr<Shape> sphere(const CBiPoint& c, double r) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      BRepPrimAPI_MakeSphere mk(P(c), r);
      return std::make_unique<OccShape>(mk.Shape());
    });
  }
  std::unique_ptr<Shape> copy(const Shape& s) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      BRepBuilderAPI_Copy cp(static_cast<const OccShape&>(s).shape());
      return std::make_unique<OccShape>(cp.Shape());
    });
  }
  std::unique_ptr<Shape> transform(const Shape& s, const CBiTransform& t, bool affine) override {
    const auto& m = t.matrix();
    const TopoDS_Shape& in = static_cast<const OccShape&>(s).shape();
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
  std::unique_ptr<Shape> read(const uint8_t* data, size_t len) override {
    return guarded([&]() -> std::unique_ptr<Shape> {
      std::istringstream is(std::string(reinterpret_cast<const char*>(data), len), std::ios::binary);
      TopoDS_Shape s;
      BinTools::Read(s, is);
      if (s.IsNull()) return setError(kBiErrBadShape), nullptr;
      return std::make_unique<OccShape>(s);
    });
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
};

}  // namespace
}  // namespace bi

extern "C" __attribute__((visibility("default"))) bi::Kernel* BiKernelCreate() {
  return new bi::OccKernel();
}
