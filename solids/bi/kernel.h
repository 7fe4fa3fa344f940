#pragma once
// What a modeller implementation provides to the body interface. The interface itself keeps
// ids, tags, attribute maps, errors, hooks and the database container; an implementation
// (the OpenCASCADE module, the test kit) keeps shapes and answers geometry, and for every
// operation tells which entities of the result come from which entities of its inputs.
//
// The module is loaded with dlopen and hands out a Kernel from its one factory entry
// BiKernelCreate; nothing crosses the boundary but these classes and plain data, so the module
// needs no symbol of the program.
#include <cmath>
#include <cstdint>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "solids/bi/body_interface.h"

namespace bi {

// Entity kinds, numbered as CBiEntity::geometry_type.
enum Kind : int { kEdge = 1, kFace = 2, kVertex = 3 };

// A body's topology in the kernel's own stable order: the same shape (also after the kernel
// wrote and read it back) gives the same order, so the attribute map is stored by index.
struct Topology {
  int type = 0;                 // CBiBody::type: 3 wire, 5 sheet, 9/10 solid
  std::vector<int> regionType;  // per region: 1 solid, 2 sheet, 3 wire
  std::vector<int> faceRegion, edgeRegion, vertexRegion;
  std::vector<std::vector<int>> faceEdges;          // per face: its edges
  std::vector<std::vector<uint8_t>> faceEdgeSense;  // 1 when the edge runs the face's way
  std::vector<int> faceLoops;
  // Per face, the edge count of each loop in loop order (faceEdges holds the loops' edges one
  // loop after another); empty for a face whose kernel does not tell, when a face of one loop
  // has all its edges in it.
  std::vector<std::vector<int>> faceLoopEdges;
  std::vector<std::vector<int>> edgeFaces;
  std::vector<std::vector<int>> edgeVertices;
  std::vector<std::vector<int>> vertexEdges;
  size_t count(int kind) const {
    return kind == kFace ? faceRegion.size() : kind == kEdge ? edgeRegion.size() : vertexRegion.size();
  }
};

// Where an entity of a result comes from: input body 0 or 1 (target, tool), kind and index.
struct Source {
  int input = 0;
  int kind = kFace;
  int index = 0;
};

// Per result entity (by kind, then index) the input entities it derives from. An entity with
// no source is generated (a blend face, an edge of an intersection).
struct History {
  std::vector<std::vector<Source>> from[4];  // indexed by Kind
  static History Identity(const Topology& t);
};

struct MassProps {
  double area = 0, volume = 0, areaBound = 0, volumeBound = 0;
  // Of a body without volume: the length of its boundary (the edges of one face, every edge of
  // a wire) and its bound.
  double length = 0, lengthBound = 0;
};

struct Strip {
  std::vector<SBiFacetPoint> points, normals;
};

// ---- Neutral geometry as plain data ---------------------------------------------------------
// What crosses the boundary when bodies, faces and edges become neutral objects and back: the
// interface turns these into the CUi classes (solids/bi/neutral.h) and checks every neutral
// body it is given before a kernel sees it, so a kernel may rely on the rules written here.

enum NeutralCurveKind : int { kNoCurve = 0, kLineCurve = 1, kEllipseCurve = 2, kSplineCurve = 3 };

struct NeutralCurve {
  int kind = kNoCurve;
  CBiPoint origin;     // line: its start; ellipse: the centre
  CBiVector vec;       // line: start to end (non-zero); ellipse: the major axis (unit)
  CBiVector normal;    // ellipse: unit, perpendicular to vec
  double major = 0;    // ellipse: > 0
  double ratio = 1;    // ellipse: minor over major, in (0, 1]
  // B-spline: degree 1 to 25, distinct rising knots, multiplicities 1 .. degree + 1 adding up
  // to poles + degree + 1; poles x, y, z, w (w > 0; 1 when not rational).
  int degree = 0;
  bool rational = false, closed = false, periodic = false;
  std::vector<double> knots;
  std::vector<int> mults;
  std::vector<double> poles;
};

enum NeutralSurfaceKind : int {
  kNoSurface = 0, kPlaneSurface = 1, kSphereSurface = 2, kConeSurface = 3, kTorusSurface = 4,
  kSplineSurface = 5, kSpunSurface = 6, kExtrudedSurface = 7, kOffsetSurface = 8,
};

struct NeutralSurface {
  int kind = kNoSurface;
  CBiPoint origin;  // plane point; centre of sphere, cone, torus; a point of a spun axis
  CBiVector axis;   // unit: plane normal; axis; extrusion and offset direction
  CBiVector ref;    // unit, perpendicular to axis: plane, sphere, cone, torus
  double r1 = 0;    // radius of sphere and cone, major radius of torus, offset distance
  double r2 = 0;    // minor radius of torus
  double angle = 0; // half-angle of a cone (0: cylinder), |angle| < pi / 2
  // B-spline surface: as the curve in each direction, poles nu x nv x (x, y, z, w), v fastest.
  int degU = 0, degV = 0, nU = 0, nV = 0;
  bool rational = false, closedU = false, closedV = false, periodicU = false, periodicV = false;
  std::vector<double> knotsU, knotsV;
  std::vector<int> multsU, multsV;
  std::vector<double> poles;
  std::vector<NeutralCurve> profile;  // spun and extruded: one curve
  std::vector<NeutralSurface> base;   // offset: one surface
};

// Vertices and edges are named by their index in the body's lists.
struct NeutralEdge {
  NeutralCurve curve;
  int sense = 1;              // 0: the edge runs against its curve
  int start = -1, end = -1;   // vertex indices; -1 for a closed edge without a vertex
  uint64_t id = 0;            // the modeller's id when exported
};

struct NeutralCoedge {
  int edge = -1;
  int sense = 1;        // 1: the loop runs along the edge
  NeutralCurve pcurve;  // in the surface's (u, v) plane (z 0), when asked for
};

struct NeutralLoop {
  int kind = 1;  // 1 outer, 2 inner
  std::vector<NeutralCoedge> coedges;
};

struct NeutralFace {
  NeutralSurface surface;
  int sense = 1;  // 0: reversed against the surface normal
  std::vector<NeutralLoop> loops;  // counter-clockwise about the surface normal, outer first
  uint64_t id = 0;
  // Asked for with the parameter curves: every boundary wire of the face whole, as `loops` but
  // with the sides that are no edges of the interface (seams, collapsed edges) kept in place
  // (edge -1), so that each wire closes in the parameter plane. Empty from a kernel that has
  // no such sides.
  std::vector<NeutralLoop> paramLoops;
};

struct NeutralLump {
  bool solid = true;  // a solid, else a sheet
  std::vector<std::vector<int>> shells;  // face indices of each shell
};

struct NeutralBody {
  std::vector<CBiPoint> vertices;
  std::vector<uint64_t> vertexIds;
  std::vector<NeutralEdge> edges;
  std::vector<NeutralFace> faces;
  std::vector<NeutralLump> lumps;
};

// One fault of a kernel's check: a number of the layer (bi_errors.h), the entity concerned
// (kind and index; kind 0 for none) and the point where it lies (metres; (0, 0, 0) when the
// kernel gives none).
struct CheckFault {
  int code = kBiErrCheckFault;
  int kind = 0;
  int index = -1;
  CBiPoint point;
};

class Shape {
 public:
  virtual ~Shape() = default;
  virtual const Topology& topology() const = 0;
  virtual bool isFacet() const { return false; }
  virtual CBiBBox box(int kind, int index, bool precise, const CBiTransform* t) const = 0;
  virtual CBiBBox bodyBox(bool precise, const CBiTransform* t) const = 0;
  virtual CBiPoint vertexPoint(int index) const = 0;
  virtual bool faceStrips(int face, double tolerance, std::vector<Strip>& out) const = 0;
  virtual bool edgePoints(int edge, double tolerance, std::vector<CBiPoint>& out) const = 0;
  virtual bool massProps(double accuracy, MassProps& out) const = 0;
  virtual bool faceEval(int face, double u, double v, CBiPoint& p) const = 0;
  virtual bool faceParam(int face, const CBiPoint& p, double& u, double& v) const = 0;
  virtual bool faceNormal(int face, double u, double v, CBiUnitVector& n) const = 0;
  virtual bool faceBounds(int face, double b[4]) const = 0;
  virtual bool edgeEval(int edge, double t, CBiPoint& p) const = 0;
  virtual bool edgeParam(int edge, const CBiPoint& p, double& t) const = 0;
  virtual bool edgeBounds(int edge, double b[2]) const = 0;
  // Neutral copies (vertices by their interface index); false with the kernel's error set when
  // the entity has no neutral form in this kernel.
  virtual bool edgeNeutral(int edge, NeutralEdge& out) const { return false; }
  virtual bool faceNeutral(int face, bool pcurves, NeutralFace& out) const { return false; }
  // The edge's curve over the edge, in the edge's direction, as a clamped B-spline.
  virtual bool edgeSpline(int edge, NeutralCurve& out) const { return false; }
  // The face's surface kind, 1 to 9 (EUiSurface); 0 when unknown.
  virtual int surfaceClass(int face) const { return 0; }
  // The face's class against the unit direction d (CBiFace::classify); -1 leaves it to the
  // interface, which samples faceNormal over faceBounds with surfaceClass telling a plane.
  virtual int faceDirectionClass(int face, const CBiVector& d) const { return -1; }
  // ---- The face's boundary and spline form, for machining along its parameter lines -------
  // The sides of the face's boundary wires in its parameter plane, outer wire first, each side
  // (every coedge, seams and collapsed sides too) a polyline of (u, v) in the wire's direction
  // within tol (metres) of the side in space; a side that is straight in the parameter plane
  // is given by its two ends. false when the kernel cannot tell.
  virtual bool faceTrimCurves(int face, double tol, std::vector<std::vector<double>>& curves) const {
    return false;
  }
  // The face's surface over its parameter bounds as a B-spline (kind kSplineSurface), and the
  // (u, v) pairs of uv mapped in place into the spline's own parameter plane. false for a
  // plane, whose description is none, and when the kernel has no such form.
  virtual bool faceSpline(int face, NeutralSurface& out, std::vector<double>& uv) const { return false; }
  // ---- Derivatives and parameters of a face's surface ---------------------------------------
  // The derivatives of the face's surface at (u, v) in its own parameters (those of faceEval),
  // order 0 to kBiMaxDerivOrder: (order + 1)^2 vectors, vector i (order + 1) + j being
  // d^(i+j) S / du^i dv^j (vector 0 the point). false when the kernel cannot tell.
  virtual bool faceDerivs(int face, double u, double v, int order, std::vector<CBiVector>& out) const {
    return false;
  }
  // The surface's own parameter range (u low, u high, v low, v high; an unbounded side as
  // -/+ infinity) and its periods (0 for a direction that is not periodic).
  struct SurfaceParams {
    double range[4] = {0, 0, 0, 0};
    double period[2] = {0, 0};
  };
  virtual bool surfaceParams(int face, SurfaceParams& out) const { return false; }
  // ---- Derivatives of an edge's curve -----------------------------------------------------
  // The point and the first to n-th derivatives (n + 1 vectors) of the edge's curve at t in the
  // edge's own parameter (that of edgeEval). false when the kernel cannot tell.
  virtual bool edgeDerivs(int edge, double t, int n, std::vector<CBiVector>& out) const { return false; }
  // The same for the edge's use on a face (its curve on that face's surface), with the range of
  // that use. The caller has made sure that the face uses the edge. A kernel whose edges carry
  // one parameter for every use answers with the edge's own.
  virtual bool faceEdgeDerivs(int face, int edge, double t, int n, std::vector<CBiVector>& out) const {
    return edgeDerivs(edge, t, n, out);
  }
  virtual bool faceEdgeBounds(int face, int edge, double b[2]) const { return edgeBounds(edge, b); }
  virtual bool faceEdgeParam(int face, int edge, const CBiPoint& p, double& t) const {
    return edgeParam(edge, p, t);
  }
  // The kernel's own validity check; true when the shape is valid.
  virtual bool check() const = 0;
  // ---- The checks' fault lists, containment and edge tolerances (defaults: none known) ------
  // The faults of the whole shape (face -1) or of one face alone.
  virtual void faults(int face, std::vector<CheckFault>& out) const {
    out.clear();
    if (face < 0 && !check()) out.push_back(CheckFault{});
  }
  // 1 when the point lies on the face within its boundary, 0 when not, -1 when not known here.
  virtual int faceContains(int face, const CBiPoint& p) const { return -1; }
  virtual bool setEdgeTolerance(int edge, double tol) { return false; }
  virtual double edgeTolerance(int edge) const { return -1; }
  virtual bool write(std::vector<uint8_t>& out) const = 0;
};

// The class of a face against a unit direction from n·d at sampled normals (none: other).
// Normals within 1e-9 of square count as square, of opposite as facing.
inline int DirectionClassOfNormals(bool plane, const std::vector<double>& dots) {
  if (dots.empty()) return kBiFaceOther;
  constexpr double eps = 1e-9;
  bool facing = plane, along = true, square = true;
  for (double c : dots) {
    facing = facing && c < -1 + eps;
    along = along && c > eps;
    square = square && std::fabs(c) <= eps;
  }
  return facing ? kBiFaceFacing : square ? kBiFaceSquare : along ? kBiFaceAlong : kBiFaceOther;
}

// What the interface offers the kernel during long work.
struct Host {
  void (*spin)() = nullptr;       // null when progress is silenced
  int (*interrupt)() = nullptr;  // non-zero: stop
};

// The edges of a modeller shape list, in metres. A shape is one closed (or open) chain.
struct ProfileEdge {
  enum Kind { kLine, kEllipse, kSpline } kind = kLine;
  CBiPoint a, b;  // line: start, end
  // Ellipse: centre, unit normal, major-axis vector, minor / major, angles in radians from the
  // major axis about the normal.
  CBiPoint centre;
  CBiVector normal, major;
  double ratio = 1, start = 0, end = 0;
  // Spline: control points with their weights, every knot repeated by its multiplicity.
  int degree = 0;
  bool rational = false, closed = false;
  std::vector<CBiPoint> controls;
  std::vector<double> weights, knots;
};
using ProfileShape = std::vector<ProfileEdge>;

// Failures: a call returns null / false and leaves its number in lastError().
class Kernel {
 public:
  virtual ~Kernel() = default;
  virtual const char* name() const = 0;
  int lastError() const { return error_; }
  void setError(int n) {
    error_ = n;
    if (!n) why_.clear();
  }
  // The last failure in words where the modeller can say more than its number; "" otherwise.
  const std::string& lastWhy() const { return why_; }
  void setWhy(std::string why) { why_ = std::move(why); }
  void setHost(const Host& h) { host_ = h; }

  virtual std::unique_ptr<Shape> block(const CBiPoint& lo, const CBiPoint& hi) = 0;
  virtual std::unique_ptr<Shape> sphere(const CBiPoint& centre, double radius) = 0;
  // A body of planar triangles (metres, each turning outward): one face a triangle, the faces
  // sewn along their shared sides, a solid when they close. Null when the kernel has no such
  // form or the triangles do not make one body.
  virtual std::unique_ptr<Shape> triangles(const std::vector<std::array<CBiPoint, 3>>& tris) { return nullptr; }
  // A facet body: the triangles (corner numbers into nodes, metres, each turning outward) as
  // one face that carries them and has no surface, a facet shape (isFacet). Triangles without
  // area are left out; null when none is left. Kernels without such a face sew the triangles.
  virtual std::unique_ptr<Shape> facetMesh(const std::vector<CBiPoint>& nodes,
                                           const std::vector<std::array<int32_t, 3>>& tris) {
    std::vector<std::array<CBiPoint, 3>> corners;
    for (const auto& t : tris) corners.push_back({nodes[size_t(t[0])], nodes[size_t(t[1])], nodes[size_t(t[2])]});
    return triangles(corners);
  }
  virtual std::unique_ptr<Shape> copy(const Shape& s) = 0;
  // Keeps the topology order: the history is the identity.
  virtual std::unique_ptr<Shape> transform(const Shape& s, const CBiTransform& t, bool affine) = 0;
  virtual std::unique_ptr<Shape> read(const uint8_t* data, size_t len) = 0;
  // Modelling with history; the test kit answers kBiErrNotAvailable.
  virtual std::unique_ptr<Shape> boolean(const Shape& target, const Shape& tool, int code,
                                         History& h) = 0;
  virtual std::unique_ptr<Shape> blend(const Shape& s, const std::vector<int>& edges,
                                       double size, bool chamfer, History& h) = 0;
  // A round whose radius follows a law along each listed edge: the (parameter, radius) pairs of
  // edge `edge`, parameters the edge's own, ordered along it, radii in metres. A law of one
  // radius is a constant round. The test kit answers kBiErrNotAvailable.
  struct RadiusLaw {
    int edge = 0;
    std::vector<std::pair<double, double>> points;
  };
  virtual std::unique_ptr<Shape> variableRound(const Shape& s, const std::vector<RadiusLaw>& edges,
                                               History& h) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  // Bodies from a shape list: closed shapes nested in another become its holes. The extrusion
  // sweeps along v with a draft angle (radians); the revolve turns about the axis by angle
  // (radians). The test kit extrudes shapes of straight edges only.
  virtual std::unique_ptr<Shape> extrude(const std::vector<ProfileShape>& shapes,
                                         const CBiVector& v, double draft, int option) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  virtual std::unique_ptr<Shape> revolve(const std::vector<ProfileShape>& shapes,
                                         const CBiPoint& origin, const CBiUnitVector& axis,
                                         double angle) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  // ---- Lofts and caps ------------------------------------------------------------------------
  // A loft through the profiles in order, spans[m][i] being span m of profile i (an open chain,
  // or with one span the whole profile). Each span is lofted through its profiles on its own and
  // the spans are sewn into one shape; with closed set the loft runs on from the last profile
  // back to the first. solid: a closed result with its ends capped by planar faces (no caps when
  // closed), else a sheet.
  virtual std::unique_ptr<Shape> loft(const std::vector<std::vector<ProfileShape>>& spans,
                                      bool closed, bool solid) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  // The square planar sheet through origin with the unit normal, its sides along direction and
  // normal x direction, reaching |direction| from origin each way.
  virtual std::unique_ptr<Shape> planeSheet(const CBiPoint& origin, const CBiUnitVector& normal,
                                            const CBiVector& direction) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  // The edges of the shapes (closed ones too, as curves, never as faces) turned about the axis
  // by angle (radians): a sheet.
  virtual std::unique_ptr<Shape> revolveSheet(const std::vector<ProfileShape>& shapes,
                                              const CBiPoint& origin, const CBiUnitVector& axis,
                                              double angle) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  // The sheet closed into a solid: every boundary loop of it that lies in a plane becomes a
  // planar face. Refused with kBiErrNotDone when a loop is not planar or the faces do not close.
  virtual std::unique_ptr<Shape> capSheet(const Shape& sheet) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  // The sheet swept along v (modeller units) into one solid: every face a prism, the prisms
  // joined. kBiErrNotDone when the sweep closes no solid (v in the sheet's plane).
  virtual std::unique_ptr<Shape> extrudeSheet(const Shape& sheet, const CBiVector& v) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  // The solid between the sheet moved by d1 and the sheet moved by d2 along its normal
  // (modeller units, d1 != d2).
  virtual std::unique_ptr<Shape> thickenSheet(const Shape& sheet, double d1, double d2) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  // s with every face turned round (its normal against the one it had); the entities keep
  // their order, so that the body keeps its ids.
  virtual std::unique_ptr<Shape> reversed(const Shape& s) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  // ---- Cuts by a plane or a cylinder --------------------------------------------------------
  // The cut of s by the plane through `origin` with unit `normal` (slice), or by the cylinder of
  // `radius` about the line through `origin` along unit `axis` (sliceCylinder, whose side the
  // normal points to is the outside). With keepBoth: the two closed pieces, the one on the
  // normal's side first. Without: first the faces of s on the normal's side, cut at the surface
  // and left open there, then the section sheet (the faces on the surface that s encloses).
  // A surface that misses s gives one result, a copy. One history per result, over s (input 0).
  virtual bool slice(const Shape& s, const CBiPoint& origin, const CBiUnitVector& normal,
                     bool keepBoth, std::vector<std::unique_ptr<Shape>>& out,
                     std::vector<History>& histories) {
    setError(kBiErrNotAvailable);
    return false;
  }
  virtual bool sliceCylinder(const Shape& s, const CBiPoint& origin, const CBiUnitVector& axis,
                             double radius, bool keepBoth, std::vector<std::unique_ptr<Shape>>& out,
                             std::vector<History>& histories) {
    setError(kBiErrNotAvailable);
    return false;
  }
  // The cut of a solid s by the faces of tool (a sheet, or a solid's boundary), both in one
  // space: the closed solid pieces, lowest box first (by the minimum corner's z, then y, then x).
  // A part of the tool that ends inside s cuts nothing off and is left out of the piece holding
  // it; a tool that cuts nothing off gives one result, a copy. One history per result, over s
  // (input 0); the faces that came from the tool have none.
  virtual bool sliceBy(const Shape& s, const Shape& tool, std::vector<std::unique_ptr<Shape>>& out,
                       std::vector<History>& histories) {
    setError(kBiErrNotAvailable);
    return false;
  }

  // ---- Splits along a body's own entities, sheet extension and untrimming ----------------
  // s split by faces made from its listed entities: for kEdge each closed chain of the edges is
  // spanned by a face (a plane where the chain lies in one), for kFace the surfaces of the faces
  // are carried through the whole of s. out: the solid pieces, each with its history over s
  // (input 0). complete is false when a face does not cut right across s (a piece keeps a
  // loose part of it inside) or fewer than two pieces come out.
  virtual bool split(const Shape& s, int kind, const std::vector<int>& entities,
                     std::vector<std::unique_ptr<Shape>>& out, std::vector<History>& histories,
                     bool& complete) {
    setError(kBiErrNotAvailable);
    return false;
  }
  // The one face of a sheet, untrimmed, on its surface grown until it covers `box`: a B-spline
  // surface through the modeller's surface extension, an analytic one by widening its bounds.
  virtual std::unique_ptr<Shape> extendSheet(const Shape& s, const CBiBBox& box) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  // The one face of a sheet on the whole of its surface, its trimming gone; a direction in which
  // the surface has no end reaches `reach` (modeller units) past the face.
  virtual std::unique_ptr<Shape> untrimSheet(const Shape& s, double reach) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }

  // ---- Sheets, sewing, merge and simplify (the test kit has none of them) ------------------
  // Solid region `region` of s as a shape of its own; h tells its entities from s's (input 0).
  virtual std::unique_ptr<Shape> regionShape(const Shape& s, int region, History& h) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  // A sheet of one face of s; h tells the sheet's entities from s's (input 0).
  virtual std::unique_ptr<Shape> faceSheet(const Shape& s, int face, History& h) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  // The sheets sewn at the gap: one shape per connected result (a closed one a solid), each with
  // its history over the sheets (input i is sheets[i]). cutting: free edges may be split to
  // match; nonManifold: an edge may join more than two faces.
  virtual bool sew(const std::vector<const Shape*>& sheets, double gap, bool cutting,
                   bool nonManifold, std::vector<std::unique_ptr<Shape>>& out,
                   std::vector<History>& histories) {
    setError(kBiErrNotAvailable);
    return false;
  }
  // Faces and edges that only split one surface or curve joined into one.
  virtual std::unique_ptr<Shape> merge(const Shape& s, History& h) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  // Free-form faces that fit a plane, cylinder, cone, sphere or torus within tol on them.
  virtual std::unique_ptr<Shape> simplify(const Shape& s, double tol, History& h) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }

  // A sheet of one face on a B-spline surface (kind kSplineSurface) over its whole parameter
  // range. strict: the face as the data give it, refused when it does not check; otherwise it
  // may first be mended by shape healing.
  virtual std::unique_ptr<Shape> splineSheet(const NeutralSurface& s, bool strict) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }

  // A sheet of one face over all of a surface of any kind: a bounded or periodic parameter
  // direction over its whole range (a full turn, a spline's knots, a profile's own range); a
  // direction without bounds (a plane's, a cylinder's or cone's axis, an extrusion, a line
  // profile) over [-reach, reach] about parameter 0, a cone's stopping at its apex.
  virtual std::unique_ptr<Shape> wholeSheet(const NeutralSurface& s, double reach) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }

  // A curve in a surface's parameter space: poles (u, v, w), w 1 unless rational, and every
  // knot (poles + degree + 1 of them).
  struct ParamCurve {
    int degree = 0;
    bool rational = false;
    std::vector<double> poles;
    std::vector<double> knots;
  };
  // The sheet of one face on a surface (a B-spline or an analytic one) bounded by loops of
  // parameter-space curves,
  // one of them the outer boundary; the senses of the loops need not be right. Refused, with
  // kBiErrNotDone, when the face does not check after repair.
  virtual std::unique_ptr<Shape> trimmedSplineSheet(
      const NeutralSurface& s, const std::vector<std::vector<ParamCurve>>& loops) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }

  // The sheet of one face on a surface bounded by loops of model-space curves (poles x, y, z,
  // w in modeller units, knots as ParamCurve's), each projected onto the surface first. option
  // 1 and 2: the loop enclosing most is the outer one; 3: every loop is a hole in the surface's
  // own bounds (refused with kBiErrBadArgument when the surface has none). Refused, with
  // kBiErrNotDone, when a curve does not lie on the surface or the face does not check.
  struct ModelCurve {
    int degree = 0;
    bool rational = false;
    std::vector<double> poles;
    std::vector<double> knots;
  };
  virtual std::unique_ptr<Shape> modelTrimmedSheet(
      const NeutralSurface& s, const std::vector<std::vector<ModelCurve>>& loops, int option) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }

  // A sheet of one face cut down to what model-space loops (as modelTrimmedSheet's option 1)
  // enclose on its surface; with ownBoundary the loops are holes inside the face's own outer
  // boundary, which stays.
  virtual std::unique_ptr<Shape> trimSheet(const Shape& s,
                                           const std::vector<std::vector<ModelCurve>>& loops,
                                           bool ownBoundary) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }

  // The faces of a sheet on the left of a chain of model-space curves (seen against the sheet's
  // normal: the side normal x tangent points to), the sheet cut where the chain, carried along
  // that normal, crosses it. Refused with kBiErrNotDone when no face lies on that side.
  virtual std::unique_ptr<Shape> sheetLeftOf(const Shape& s, const std::vector<ModelCurve>& chain) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }

  // Every face of a sheet moved by `distance` (modeller units) along its outward normal, each
  // on the offset of its surface with its own parameter boundaries.
  virtual std::unique_ptr<Shape> offsetSheet(const Shape& s, double distance) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }

  // Every face of a sheet moved by `distance` (modeller units) along its outward normal, the
  // neighbouring faces kept joined: the gap a convex edge between two of them opens is closed by
  // arcs (round faces about the edge, spheres about a corner), the faces at a concave edge are
  // cut where they meet. The sheet's free edges stay free. A new shape, none with the error set.
  virtual std::unique_ptr<Shape> offsetSheetJoined(const Shape& s, double distance) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }

  // ---- Solid offsets ----
  // The closed solid s grown (distance > 0) or shrunk (< 0) by |distance| (modeller units),
  // every face moved along its outward normal, the gaps at convex edges closed by arcs (round
  // faces about the edges and spheres about the corners). A new shape, none with the error set.
  virtual std::unique_ptr<Shape> offsetSolid(const Shape& s, double distance) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }

  // ---- Shells and drafts ----
  // The closed solid s hollowed into a wall of |distance| (modeller units; < 0 inward, > 0
  // outward) with the faces `open` (indices) removed; with none the wall encloses a void. The
  // history tells which faces of the result come from which faces of s.
  virtual std::unique_ptr<Shape> thickSolid(const Shape& s, const std::vector<int>& open,
                                            double distance, History& h) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  // One drafted face and what it turns about: an edge of the face, or a face next to it (the
  // edge the two share is then the one).
  struct DraftPair {
    int face = -1;
    int neutralKind = kEdge;  // kEdge or kFace
    int neutral = -1;
  };
  // The faces of the solid s tilted by `angle` (radians) against the pull direction, each about
  // the plane through its neutral edge normal to the pull. A neutral entity that gives no such
  // plane (no shared edge, or an edge that does not lie square to the pull) is kBiErrNotDone.
  virtual std::unique_ptr<Shape> draft(const Shape& s, const CBiUnitVector& pull, double angle,
                                       const std::vector<DraftPair>& pairs, History& h) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }

  // Bodies from a checked neutral body, one shape per lump. On failure: false, the error set
  // (kBiErrNeutralTopology when the topology is rejected) and `why` in words.
  virtual bool importNeutral(const NeutralBody& body, std::vector<std::unique_ptr<Shape>>& out,
                             std::string& why) {
    setError(kBiErrNotAvailable);
    why = "the neutral import is not available in this modeller";
    return false;
  }

  // ---- Tessellation of a solid's faces for slicing -----------------------------------------
  // The faces (by index) of s as one mesh, face i within tolerances[i] (metres): vertices with
  // normals, facets of three vertices and their face, corners as in SBiTessVertices, and the
  // tessellation edges on model edges (both corners of each, with the model edge's index).
  struct SolidMesh {
    std::vector<double> positions, normals;  // 3 a vertex
    std::vector<int32_t> facetVertices;      // 3 a facet
    std::vector<int32_t> facetFace;          // face index of each facet
    std::vector<int32_t> cornerTwin;         // 3 a facet; -1 on a boundary
    std::vector<int32_t> edgeCorners, edgeIndex;
  };
  virtual bool tessellateSolid(const Shape& s, const std::vector<int>& faces,
                               const std::vector<double>& tolerances, int mode, SolidMesh& out) {
    setError(kBiErrNotAvailable);
    return false;
  }
  // One face of s meshed alone for the surfacing engine, within the tolerance (metres): its own
  // vertices with the surface's outward normals and its facets, in the face's own orientation.
  // Modellers that mesh a solid face by face answer with that mesh; the test kit meshes its own
  // planar and spherical faces.
  virtual bool faceMesh(const Shape& s, int face, double tolerance, SolidMesh& out) {
    return tessellateSolid(s, std::vector<int>{face}, std::vector<double>{tolerance}, 0, out);
  }
  // The signed radius of curvature of face `face` of s (negative where it is concave).
  virtual bool radiusOfCurvature(const Shape& s, int face, double& radius) {
    setError(kBiErrNotAvailable);
    return false;
  }

  // ---- Silhouettes: the outline of a shape's shadow and the imprint along it ---------------
  // One curve of an outline loop, in the plane through the world origin square to the
  // direction, running from start to end (a closed curve: start == end); `face` is the face of
  // s the curve bounds the shadow of (-1 when the kernel cannot tell).
  struct OutlineCurve {
    NeutralCurve curve;
    int sense = 1;  // 0: the curve runs against its own parameter
    CBiPoint start, end;
    bool closed = false;
    int face = -1;
  };
  // The closed boundary loops of the shadow that s casts along the unit direction, each loop's
  // curves in order, outer boundaries and the boundaries of holes through the shadow alike.
  virtual bool curvesOutline(const Shape& s, const CBiUnitVector& direction,
                             std::vector<std::vector<OutlineCurve>>& loops) {
    setError(kBiErrNotAvailable);
    return false;
  }
  // s with its faces split along its silhouette seen along the unit direction, h over s
  // (input 0); newFaces and newEdges: the faces the split made (the pieces of split faces)
  // and the silhouette edges it added. A silhouette that adds no edge gives a copy.
  virtual std::unique_ptr<Shape> shadowImprint(const Shape& s, const CBiUnitVector& direction,
                                               History& h, std::vector<int>& newFaces,
                                               std::vector<int>& newEdges) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }

  // s with the silhouette along the unit direction of the listed faces only (by index)
  // imprinted as edges, h over s (input 0); newEdges: the silhouette edges it added (none when
  // those faces show no silhouette of their own, the result then a copy). A draft angle (radians)
  // imprints the isoclines where normal . direction = sin angle instead.
  virtual std::unique_ptr<Shape> faceSilhouetteImprint(const Shape& s, const std::vector<int>& faces,
                                                       const CBiUnitVector& direction, double angle, History& h,
                                                       std::vector<int>& newEdges) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }

  // ---- Shadow sheets: the stock's top seen along a direction, split by a body's shadow ------
  // A planar sheet bounded by the outline of s seen along the unit direction, lying in the
  // plane square to the direction through the point of s nearest the eye (the stock's top).
  virtual std::unique_ptr<Shape> shadowSheet(const Shape& s, const CBiUnitVector& direction) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  // The sheet split along the outline of s seen along the direction, projected onto the
  // sheet's plane; h over the sheet (input 0). newFaces: the pieces of the faces the outline
  // split.
  virtual std::unique_ptr<Shape> shadowOnSheet(const Shape& s, const Shape& sheet, const CBiUnitVector& direction,
                                               History& h, std::vector<int>& newFaces) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }

  // ---- Curves projected onto a body ------------------------------------------------------------
  // The curves (the edges of the shapes, or, when `curves` is given, every edge of that shape)
  // carried onto s: with a direction, each point of a curve moves along it until it meets s (a
  // projection along the direction; the parts of s hidden behind the first face met stay
  // untouched); without one, each point goes to its nearest point on the faces of s (a normal
  // projection), again only where the way there crosses no other face. A wire shape of the
  // projected edges; null with kBiErrNotDone when no curve lands on s.
  virtual std::unique_ptr<Shape> projectCurves(const Shape& s, const std::vector<ProfileShape>& shapes,
                                               const Shape* curves, const CBiUnitVector* direction) {
    setError(kBiErrNotAvailable);
    return nullptr;
  }

  // ---- Exchange files the modeller reads itself -------------------------------------------
  // The solids of a STEP file in metres (the file's sheets when it has no solid), each with a
  // name from the file ("" when it gives none). False with the error set when the file cannot
  // be read or holds no body.
  virtual bool readStep(const char* path, std::vector<std::unique_ptr<Shape>>& out,
                        std::vector<std::string>& names) {
    setError(kBiErrNotAvailable);
    return false;
  }

 protected:
  int error_ = 0;
  std::string why_;
  Host host_;
};

// Installs an implementation directly (tests, and BiLoadLibrary after dlopen); the interface
// owns it. Null removes it. The database is closed first.
void InstallKernel(std::unique_ptr<Kernel> k);
Kernel* CurrentKernel();

}  // namespace bi

// The one factory entry of the modeller module.
extern "C" {
using BiKernelCreateProc = bi::Kernel* (*)();
}
