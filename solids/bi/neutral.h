#pragma once
// Neutral geometry objects: the copies of bodies, faces and edges that the body interface hands
// out (BiUniversalExport, CBiFace::extract, CBiEdge::extract) and the bodies it rebuilds from
// them (BiUniversalImport). All lengths are metres, in the solid's own coordinate system.
//
// Ownership: whoever receives an object owns it and deletes it (std::unique_ptr). Inside a body
// the body owns its manifolds, a manifold its shells and the surfaces, curves and points added
// to it, a shell its faces, edges and vertices, a face its loops, a loop its coedges. A face,
// edge or vertex refers to its surface, curve, point or vertices either as its own (given as a
// std::unique_ptr, as in an extracted edge) or as one owned by its manifold or shell (given as
// a plain pointer). A list of edges linked through `next` belongs to its first edge and is
// freed edge by edge, never by recursion.
//
// Senses: an edge's sense is 1 when it runs along its curve and 0 when it runs against it; a
// coedge's is 1 when its loop runs along the edge; a face's is 1 when its outside is the side
// the surface normal points to and 0 when the face is reversed. Loops run counter-clockwise
// about the surface normal, the outer loop first.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pathdata/curves/neutral_bcurve.h"
#include "pathdata/curves/neutral_entity.h"
#include "solids/bi/body_interface.h"

// A pointer that may own what it points at.
template <class T>
class CUiHeld {
 public:
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool owned() const { return own_ != nullptr; }
  // Refers to an object owned elsewhere (null clears).
  void refer(T* p) {
    if (own_ && p == own_.get()) return;  // already its own
    own_.reset();
    p_ = p;
  }
  T* own(std::unique_ptr<T> p) {
    own_ = std::move(p);
    p_ = own_.get();
    return p_;
  }

 private:
  T* p_ = nullptr;
  std::unique_ptr<T> own_;
};

// ---- Points and curves ------------------------------------------------------------------------

class CUiPoint : public CUiEntity {
 public:
  CUiPoint() = default;
  CUiPoint(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
  explicit CUiPoint(const CBiPoint& p) : x(p.x), y(p.y), z(p.z) {}
  CBiPoint point() const { return {x, y, z}; }
  std::unique_ptr<CUiPoint> copy_geom() const { return std::make_unique<CUiPoint>(*this); }
  double x = 0, y = 0, z = 0;
};

// A straight line from `origin` to `origin + vector`.
class CUiLine : public CUiCurve {
 public:
  CUiLine() = default;
  CUiLine(const CBiPoint& o, const CBiVector& v) : origin(o), vector(v) {}
  int32_t curve_type() const override { return kUiLine; }
  std::unique_ptr<CUiCurve> copy_geom() const override { return std::make_unique<CUiLine>(*this); }
  CBiPoint origin;
  CBiVector vector;
};

// A circle (ratio 1) or an ellipse: parameter t gives centre + R (cos t X + ratio sin t (N x X)).
class CUiEllipse : public CUiCurve {
 public:
  int32_t curve_type() const override { return kUiEllipse; }
  std::unique_ptr<CUiCurve> copy_geom() const override { return std::make_unique<CUiEllipse>(*this); }
  CBiPoint centre;
  CBiVector x_axis{1, 0, 0};  // towards the major radius
  CBiVector normal{0, 0, 1};
  double major_radius = 0;
  double ratio = 1;  // minor over major
};

// ---- Surfaces ---------------------------------------------------------------------------------

// Kinds of CUiSurface::surface_type and of CBiFace::surf_class (9 only from surf_class).
enum EUiSurface : int32_t {
  kUiPlane = 1,
  kUiSphere = 2,
  kUiCone = 3,
  kUiTorus = 4,
  kUiBSurface = 5,
  kUiSpun = 6,
  kUiExtrude = 7,
  kUiOffset = 8,
  kUiBlend = 9,
};

// Every surface has a root point and a direction: the plane's point and normal, the centre
// and axis of a sphere, cone or torus, a point on the axis and the axis of a spun surface, the
// direction of an extrusion, the direction of an offset.
class CUiSurface : public CUiEntity {
 public:
  virtual int32_t surface_type() const = 0;
  virtual std::unique_ptr<CUiSurface> copy_geom() const = 0;
  CBiPoint origin;
  CBiVector direction{0, 0, 1};
};

class CUiPlane : public CUiSurface {
 public:
  int32_t surface_type() const override { return kUiPlane; }
  std::unique_ptr<CUiSurface> copy_geom() const override { return std::make_unique<CUiPlane>(*this); }
  const CBiVector& normal() const { return direction; }
  CBiVector x_dir{1, 0, 0};  // the first parameter direction
};

class CUiSphere : public CUiSurface {
 public:
  int32_t surface_type() const override { return kUiSphere; }
  std::unique_ptr<CUiSurface> copy_geom() const override { return std::make_unique<CUiSphere>(*this); }
  CBiVector ref_dir{1, 0, 0};  // where the first parameter is 0
  double radius = 0;
};

// A cone of the given radius at its origin, or a cylinder when the half-angle is 0.
class CUiCone : public CUiSurface {
 public:
  int32_t surface_type() const override { return kUiCone; }
  std::unique_ptr<CUiSurface> copy_geom() const override { return std::make_unique<CUiCone>(*this); }
  bool is_cylinder() const { return half_angle == 0; }
  CBiVector ref_dir{1, 0, 0};
  double radius = 0;
  double half_angle = 0;  // radians
};

class CUiTorus : public CUiSurface {
 public:
  int32_t surface_type() const override { return kUiTorus; }
  std::unique_ptr<CUiSurface> copy_geom() const override { return std::make_unique<CUiTorus>(*this); }
  CBiVector ref_dir{1, 0, 0};
  double major_radius = 0;
  double minor_radius = 0;
};

// A tensor-product B-spline surface with the knot convention of CUiBCurve in each direction
// (distinct values, multiplicities adding up to count + degree + 1). Vertices: count_u x count_v
// of `dimension` doubles (x, y, z, then w when rational), v varying fastest.
class CUiBSurface : public CUiSurface {
 public:
  int32_t surface_type() const override { return kUiBSurface; }
  std::unique_ptr<CUiSurface> copy_geom() const override { return std::make_unique<CUiBSurface>(*this); }
  bool alloc_verts();  // false for a negative count or a dimension outside 3 and 4
  bool alloc_knots();  // false for a negative knot count
  // Empty when the surface can be read without running past its arrays and has the knot
  // structure above in both directions with finite values; otherwise the first fault in words.
  std::string fault() const;

  int32_t degree_u = 0, degree_v = 0;
  int32_t count_u = 0, count_v = 0;
  int32_t dimension = 3;
  bool rational = false;
  bool closed_u = false, closed_v = false, periodic_u = false, periodic_v = false;
  int32_t knot_count_u = 0, knot_count_v = 0;
  std::vector<int32_t> knot_mults_u, knot_mults_v;
  std::vector<double> knot_values_u, knot_values_v;
  std::vector<double> vertices;
};

// The profile turned about the axis through `origin` along `direction`.
class CUiSpun : public CUiSurface {
 public:
  CUiSpun() = default;
  CUiSpun(const CUiSpun& o);
  CUiSpun& operator=(const CUiSpun&) = delete;
  int32_t surface_type() const override { return kUiSpun; }
  std::unique_ptr<CUiSurface> copy_geom() const override { return std::make_unique<CUiSpun>(*this); }
  std::unique_ptr<CUiCurve> profile;
};

// The profile swept along `direction`.
class CUiExtrude : public CUiSurface {
 public:
  CUiExtrude() = default;
  CUiExtrude(const CUiExtrude& o);
  CUiExtrude& operator=(const CUiExtrude&) = delete;
  int32_t surface_type() const override { return kUiExtrude; }
  std::unique_ptr<CUiSurface> copy_geom() const override { return std::make_unique<CUiExtrude>(*this); }
  std::unique_ptr<CUiCurve> profile;
};

// The base surface moved by `distance` along its own normal; `direction` is the offset
// direction at the base's middle, for readers that want one.
class CUiOffset : public CUiSurface {
 public:
  CUiOffset() = default;
  CUiOffset(const CUiOffset& o);
  CUiOffset& operator=(const CUiOffset&) = delete;
  ~CUiOffset() override;  // a chain of offsets is freed one by one
  int32_t surface_type() const override { return kUiOffset; }
  std::unique_ptr<CUiSurface> copy_geom() const override { return std::make_unique<CUiOffset>(*this); }
  std::unique_ptr<CUiSurface> base;
  double distance = 0;
};

// ---- Topology ---------------------------------------------------------------------------------

class CUiCoEdge;

class CUiVertex : public CUiEntity {
 public:
  explicit CUiVertex(int32_t key = 0) : key(key) {}
  CUiPoint* set_point(std::unique_ptr<CUiPoint> p) { return point.own(std::move(p)); }
  int32_t key;        // the id of the entity it was copied from
  int32_t flags = 0;  // the producer's own integer field, carried along
  CUiHeld<CUiPoint> point;
};

class CUiEdge : public CUiEntity {
 public:
  explicit CUiEdge(int32_t key = 0) : key(key) {}
  ~CUiEdge() override;
  CUiEdge(const CUiEdge&) = delete;
  CUiEdge& operator=(const CUiEdge&) = delete;

  CUiCurve* set_curve(std::unique_ptr<CUiCurve> c) { return curve.own(std::move(c)); }
  CUiPoint* add_point(std::unique_ptr<CUiPoint> p);
  // The first vertex added is the start, the second the end; the edge owns both.
  CUiVertex* add_vertex(std::unique_ptr<CUiVertex> v);
  // Vertices owned by the shell.
  void set_vertices(CUiVertex* start_vertex, CUiVertex* end_vertex) {
    start.refer(start_vertex);
    end.refer(end_vertex);
  }
  // A closed edge has no vertices, or one vertex at both ends.
  bool closed() const { return start.get() == end.get(); }

  int32_t key;       // a 32-bit id: the low half of the modeller's edge id, or a source key
  int32_t sense = 1;  // 0 when the edge runs against its curve
  int32_t chain = 0;  // chain number of an edge list
  CUiHeld<CUiCurve> curve;
  std::vector<std::unique_ptr<CUiPoint>> points;  // start and end (one for a closed edge)
  CUiHeld<CUiVertex> start, end;
  CUiCoEdge* first_coedge = nullptr;
  CUiCoEdge* second_coedge = nullptr;
  std::unique_ptr<CUiEdge> next;
};

class CUiCoEdge : public CUiEntity {
 public:
  explicit CUiCoEdge(int32_t sense = 1) : sense(sense) {}
  CUiCurve* curve() const { return edge ? edge->curve.get() : nullptr; }
  int32_t sense;  // 1 when the loop runs along the edge
  CUiHeld<CUiEdge> edge;
};

// One node of a face's boundary in the surface's parameter plane (x = u, y = v, z = 0).
// BiUniversalExport with option 101 fills every loop's nodes, one per coedge in order, in the
// modeller's own parameters of the neutral surface (a plane's are metres along its x_dir and
// normal x x_dir from its origin); a line is given as its midpoint and one hundredth of its
// chord, so that base - 50 vector to base + 50 vector is the segment.
class CUiParamNode : public CUiEntity {
 public:
  int32_t tag = 0;  // the 32-bit id of the edge it bounds
  std::unique_ptr<CUiCurve> curve;
};

enum : int32_t { kUiLoopOuter = 1, kUiLoopInner = 2 };

class CUiLoop : public CUiEntity {
 public:
  explicit CUiLoop(int32_t kind = kUiLoopOuter) : kind(kind) {}
  CUiCoEdge* add_coedge(std::unique_ptr<CUiCoEdge> c);
  int n_coedges() const { return int(coedges.size()); }
  bool is_outer() const { return kind == kUiLoopOuter; }
  int32_t kind;  // 1 outer, 2 inner; 0 a loop of no use
  std::vector<std::unique_ptr<CUiCoEdge>> coedges;
  std::vector<std::unique_ptr<CUiParamNode>> param_nodes;  // filled when asked, one per coedge
};

class CUiFace : public CUiEntity {
 public:
  explicit CUiFace(int32_t sense = 1, CUiSurface* surf = nullptr) : sense(sense) { surface.refer(surf); }
  CUiSurface* set_surface(std::unique_ptr<CUiSurface> s) { return surface.own(std::move(s)); }
  CUiLoop* add_loop(std::unique_ptr<CUiLoop> l);
  int n_loops() const { return int(loops.size()); }
  bool reversed() const { return sense == 0; }
  int32_t sense;    // 0 when the face is reversed against its surface normal
  int32_t key = 0;  // the 32-bit id of the face it was copied from
  CUiHeld<CUiSurface> surface;
  std::vector<std::unique_ptr<CUiLoop>> loops;
  // Option 101 of BiUniversalExport: each boundary wire whole in the parameter plane, outer
  // first, as loops of parameter nodes only (no coedges). Unlike `loops` it keeps the sides
  // that are no edges (the seam of a closed surface, an apex or pole), with tag 0, so that
  // a cylinder's side is one closed rectangle rather than two circles. Empty when the modeller
  // has none to give; a writer then takes the loops' own nodes.
  std::vector<std::unique_ptr<CUiLoop>> param_loops;
};

class CUiShell : public CUiEntity {
 public:
  CUiFace* add_face(std::unique_ptr<CUiFace> f);
  CUiEdge* add_edge(std::unique_ptr<CUiEdge> e);
  CUiVertex* add_vertex(std::unique_ptr<CUiVertex> v);
  // The edge or vertex copied from the entity with this key (the first added), or none.
  CUiEdge* get_edge(int32_t key) const;
  CUiVertex* get_vertex(int32_t key) const;
  std::vector<std::unique_ptr<CUiFace>> faces;
  std::vector<std::unique_ptr<CUiEdge>> edges;
  std::vector<std::unique_ptr<CUiVertex>> vertices;

 private:
  std::unordered_map<int32_t, CUiEdge*> edgeKeys_;
  std::unordered_map<int32_t, CUiVertex*> vertexKeys_;
};

// A solid or a sheet of a body: its shells and the geometry its faces and edges refer to.
class CUiManifold : public CUiEntity {
 public:
  virtual bool is_sheet() const { return false; }
  CUiShell* add_shell(std::unique_ptr<CUiShell> s);
  CUiSurface* add_surface(std::unique_ptr<CUiSurface> s);
  CUiCurve* add_curve(std::unique_ptr<CUiCurve> c);
  CUiPoint* add_point(std::unique_ptr<CUiPoint> p);
  std::vector<std::unique_ptr<CUiShell>> shells;
  std::vector<std::unique_ptr<CUiSurface>> surfaces;
  std::vector<std::unique_ptr<CUiCurve>> curves;
  std::vector<std::unique_ptr<CUiPoint>> points;
};

class CUiSheet : public CUiManifold {
 public:
  bool is_sheet() const override { return true; }
};

class CUiBody : public CUiEntity {
 public:
  CUiManifold* add_solid(std::unique_ptr<CUiManifold> m);
  CUiSheet* add_sheet(std::unique_ptr<CUiSheet> s);
  std::vector<std::unique_ptr<CUiManifold>> solids;  // the first member list
  std::vector<std::unique_ptr<CUiManifold>> sheets;  // the second
};

// The first fault of a curve or surface in words, empty when it is sound: the checks the
// neutral import makes before any modeller sees the data (counts, degrees, knot structure,
// finite coordinates within 1,000 km, radii, angles and directions).
std::string UiCurveFault(const CUiCurve* c);
std::string UiSurfaceFault(const CUiSurface* s);

// The outline the body sweeps when spun about the axis through origin (metres) along `spin`:
// line edges in the half-plane of the axis on the side of view x spin, a chain number per
// boundary loop, in order, linked through CUiEdge::next (the caller owns the list). The
// algorithm number is the caller's setting, 0 to 5. 0 on success, else the error number.
int BiMakeSpunOutline(CBiId body, const CBiPoint& origin, const CBiUnitVector& spin,
                      const CBiUnitVector& view, std::unique_ptr<CUiEdge>* edges, int algorithm);
