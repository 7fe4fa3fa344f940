/*
 * Builds stock bodies out of closed convex pieces and answers questions about them: section at a
 * depth, bounding box and volume. Boxes, prisms, extrusions and revolutions all go through
 * MeshAddLoft, which builds one piece in a mesh of its own, turns it outwards and lets MeshAppend
 * renumber it behind what the target already holds. Because pieces share no points, the slicer can
 * tell them apart by edge connectivity alone and take the convex hull of each piece's points on
 * the plane. Profiles are first split into convex polygons, since that hull is a true section just
 * for convex pieces.
 */
#include "solids/profiles/convex_mesh.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "geometry/plane_geom.h"
#include "pathdata/convex/convex_pieces.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"

namespace {

TPt3d Sub(const TPt3d& a, const TPt3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Newell's normal of a loop of points, unit length; false when the loop encloses no area.
bool LoopNormal(const std::vector<TPt3d>& loop, double n[3]) {
  TPt3d s{0, 0, 0};
  for (size_t i = 0; i < loop.size(); ++i) {
    // Each term joins a point to its successor, the last one to the first, so the direction of the
    // sum follows the walk: counter-clockwise seen from the tip of the normal.
    const TPt3d& a = loop[i];
    const TPt3d& b = loop[(i + 1) % loop.size()];
    s.x += (a.y - b.y) * (a.z + b.z);
    s.y += (a.z - b.z) * (a.x + b.x);
    s.z += (a.x - b.x) * (a.y + b.y);
  }
  const double len = std::sqrt(Dot(s, s));
  // Written as a negated comparison so that a NaN length is refused as well as a zero one.
  if (!(len > 1e-300)) return false;
  n[0] = s.x / len, n[1] = s.y / len, n[2] = s.z / len;
  return true;
}

// Plan area of a polygon, positive counter-clockwise.
double PlanArea(const std::vector<TPt3d>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const TPt3d& u = p[i];
    const TPt3d& v = p[(i + 1) % p.size()];
    // Shoelace sum: the square (0,0), (2,0), (2,2), (0,2) adds 0 + 4 + 4 + 0 = 8, which halves to
    // an area of 4; walked the other way it gives -4.
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

// Convex hull in plan, counter-clockwise, without repeated or collinear points.
std::vector<TPt3d> PlanHull(std::vector<TPt3d> pts, double eps) {
  // The two chain passes below need the points from left to right, and by y where x is equal.
  std::sort(pts.begin(), pts.end(), [](const TPt3d& a, const TPt3d& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  std::vector<TPt3d> unique;
  for (const TPt3d& p : pts)
    if (unique.empty() || std::fabs(p.x - unique.back().x) > eps || std::fabs(p.y - unique.back().y) > eps)
      unique.push_back(p);
  if (unique.size() < 3) return {};
  // Twice the signed area of o, a, b: positive for a left turn. The passes drop the middle point
  // unless the turn exceeds eps squared, which removes collinear points too.
  auto turn = [](const TPt3d& o, const TPt3d& a, const TPt3d& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<TPt3d> h(2 * unique.size());
  size_t k = 0;
  // First pass, left to right: the lower chain.
  for (size_t i = 0; i < unique.size(); ++i) {
    while (k >= 2 && turn(h[k - 2], h[k - 1], unique[i]) <= eps * eps) --k;
    h[k++] = unique[i];
  }
  // Second pass, right to left: the upper chain. It starts one before the last point, which is
  // already stored, and t keeps it from popping any of the lower chain.
  for (size_t i = unique.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && turn(h[k - 2], h[k - 1], unique[i]) <= eps * eps) --k;
    h[k++] = unique[i];
  }
  // The second pass ends by storing the first point again, so the last entry is cut off. The unit
  // square's corners fill five entries and leave (0,0), (1,0), (1,1), (0,1).
  h.resize(k > 0 ? k - 1 : 0);
  return h.size() >= 3 ? h : std::vector<TPt3d>{};
}

// Root of i's set. Each step also points i at its grandparent, which shortens the path for later
// lookups. The parent array must hold a valid index in each slot on the way.
int32_t Find(std::vector<int32_t>& parent, int32_t i) {
  while (parent[size_t(i)] != i) i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
  return i;
}

// Adds a face over the given edge uses; its normal from its points.
bool AddFace(StockMesh& mesh, const std::vector<StockMeshCoedge>& uses) {
  StockMeshPolygon face;
  std::vector<TPt3d> loop;
  for (const StockMeshCoedge& u : uses) {
    const StockMeshEdge& e = mesh.edges.items[u.edge];
    // Vertex k is the far end of use k, the same rule MeshLoopVertex reads by, so the uses must be
    // given in walking order.
    loop.push_back(mesh.points.items[u.reversed ? e.start : e.end]);
  }
  // A face that encloses nothing (a side along the axis of a revolution) is left out.
  double n[3];
  if (!LoopNormal(loop, n)) return true;
  // The record is packed to 4 bytes: its doubles are set one by one, never through a pointer.
  face.normal[0] = n[0], face.normal[1] = n[1], face.normal[2] = n[2];
  // Taken before the append, so it is the index the new face will get.
  const int32_t index = mesh.polygons.count;
  for (const StockMeshCoedge& u : uses) {
    if (!StockMeshAppend(face.coedges, u)) return false;
    StockMeshEdge& e = mesh.edges.items[u.edge];
    // Slot 0 holds the face that walks the edge forwards, slot 1 the face that walks it backwards;
    // a closed piece uses each edge once in each direction.
    e.faces[u.reversed ? 1 : 0] = index;
  }
  // The polygon record is copied as it is, so from here the mesh owns the co-edge array; if the
  // append fails, the array still belongs to this function and is freed here.
  if (!StockMeshAppend(mesh.polygons, face)) {
    std::free(face.coedges.items);
    return false;
  }
  return true;
}

// Returns the new edge's index, or -1 when memory runs out. Both face slots stay at -1 until
// AddFace fills them.
int32_t AddEdge(StockMesh& mesh, int32_t a, int32_t b) {
  StockMeshEdge e;
  e.start = a, e.end = b;
  e.faces[0] = e.faces[1] = -1;
  return StockMeshAppend(mesh.edges, e) ? mesh.edges.count - 1 : -1;
}

}  // namespace

// The co-edge arrays must go before the polygon array that holds their pointers. Resetting the
// mesh at the end lets it be filled or freed again.
void FreeStockMesh(StockMesh& mesh) {
  for (int32_t i = 0; mesh.polygons.items && i < mesh.polygons.count; ++i)
    std::free(static_cast<void*>(mesh.polygons.items[i].coedges.items));
  std::free(static_cast<void*>(mesh.polygons.items));
  std::free(static_cast<void*>(mesh.edges.items));
  std::free(static_cast<void*>(mesh.points.items));
  mesh = StockMesh{};
}

// On false, out is left untouched. All indices are checked, so a damaged loop yields no vertex
// instead of a read outside the arrays.
bool MeshLoopVertex(const StockMesh& mesh, const StockMeshPolygon& polygon, int32_t k, TPt3d& out) {
  if (k < 0 || k >= polygon.coedges.count || !polygon.coedges.items) return false;
  const StockMeshCoedge& ce = polygon.coedges.items[k];
  if (ce.edge < 0 || ce.edge >= mesh.edges.count) return false;
  const StockMeshEdge& e = mesh.edges.items[ce.edge];
  const int32_t p = ce.reversed ? e.start : e.end;
  if (p < 0 || p >= mesh.points.count) return false;
  out = mesh.points.items[p];
  return true;
}

bool MeshAppend(StockMesh& mesh, const StockMesh& piece) {
  // The offsets must be read before anything is appended. Appending a second box to a first (8
  // points, 12 edges, 6 faces) turns its edge 0 from points 0-1 into edge 12 from points 8-9. The
  // piece must be a different mesh, because its counts bound the loops while the target's counts
  // grow.
  const int32_t p0 = mesh.points.count, e0 = mesh.edges.count, f0 = mesh.polygons.count;
  for (int32_t i = 0; i < piece.points.count; ++i)
    if (!StockMeshAppend(mesh.points, piece.points.items[i])) return false;
  for (int32_t i = 0; i < piece.edges.count; ++i) {
    StockMeshEdge e = piece.edges.items[i];
    e.start += p0, e.end += p0;
    for (int32_t& f : e.faces) f = f >= 0 ? f + f0 : -1;
    if (!StockMeshAppend(mesh.edges, e)) return false;
  }
  for (int32_t i = 0; i < piece.polygons.count; ++i) {
    const StockMeshPolygon& src = piece.polygons.items[i];
    StockMeshPolygon face;
    face.normal[0] = src.normal[0], face.normal[1] = src.normal[1], face.normal[2] = src.normal[2];
    // The co-edges are copied one by one into a new array, because each mesh frees its own.
    for (int32_t k = 0; k < src.coedges.count; ++k) {
      StockMeshCoedge u = src.coedges.items[k];
      u.edge += e0;
      if (!StockMeshAppend(face.coedges, u)) return false;
    }
    if (!StockMeshAppend(mesh.polygons, face)) return false;
  }
  return true;
}

void MeshTransform(StockMesh& mesh, const trMatrix& matrix) {
  for (int32_t i = 0; i < mesh.points.count; ++i) TransformPos(mesh.points.items[i], matrix);
  const TPt3d x{matrix.m[0][0], matrix.m[1][0], matrix.m[2][0]};
  const TPt3d y{matrix.m[0][1], matrix.m[1][1], matrix.m[2][1]};
  const TPt3d z{matrix.m[0][2], matrix.m[1][2], matrix.m[2][2]};
  // The columns are the images of the three axes, so this is the matrix's determinant; a negative
  // one turns a counter-clockwise loop clockwise.
  const bool mirrored = Dot(Cross(x, y), z) < 0;
  for (int32_t i = 0; i < mesh.polygons.count; ++i) {
    StockMeshPolygon& face = mesh.polygons.items[i];
    if (mirrored) {
      // Walked backwards, vertex k must stay the end of use k: the uses are reversed in order
      // and direction, then rotated by one.
      StockMeshCoedge* u = face.coedges.items;
      const int32_t n = face.coedges.count;
      std::reverse(u, u + n);
      for (int32_t k = 0; k < n; ++k) u[k].reversed = u[k].reversed ? 0 : 1;
      // For a triangle whose uses end at v0, v1, v2, reversing and flipping leaves the ends v1,
      // v0, v2; the rotation makes them v0, v2, v1, so the loop still begins with v0.
      if (n > 1) std::rotate(u, u + 1, u + n);
    }
    std::vector<TPt3d> loop;
    for (int32_t k = 0; k < face.coedges.count; ++k) {
      TPt3d q;
      if (MeshLoopVertex(mesh, face, k, q)) loop.push_back(q);
    }
    double fresh[3];
    // The normal is taken afresh from the moved points, so uneven scaling cannot tilt it. The old
    // normal goes through the matrix just for a loop that encloses no area.
    if (LoopNormal(loop, fresh)) {
      face.normal[0] = fresh[0], face.normal[1] = fresh[1], face.normal[2] = fresh[2];
    } else {
      TPt3d n{face.normal[0], face.normal[1], face.normal[2]};
      TransformNorm(n, matrix);
      face.normal[0] = n.x, face.normal[1] = n.y, face.normal[2] = n.z;
    }
  }
}

bool MeshAddLoft(StockMesh& mesh, const std::vector<TPt3d>& a, const std::vector<TPt3d>& b) {
  const size_t n = a.size();
  if (n < 3 || b.size() != n) return false;
  // Built apart with indices starting at 0, so that the edge numbers below hold and a failed piece
  // never reaches the target.
  StockMesh piece;
  for (const TPt3d& p : a) StockMeshAppend(piece.points, p);
  for (const TPt3d& p : b) StockMeshAppend(piece.points, p);
  const int32_t N = int32_t(n);
  // Ring a: edges 0..n-1, ring b: n..2n-1, uprights: 2n..3n-1.
  for (int32_t i = 0; i < N; ++i) AddEdge(piece, i, (i + 1) % N);
  for (int32_t i = 0; i < N; ++i) AddEdge(piece, N + i, N + (i + 1) % N);
  for (int32_t i = 0; i < N; ++i) AddEdge(piece, i, N + i);
  // With n = 4, side 0 runs along edge 0 (0 to 1), upright 9 (1 to 5), edge 4 backwards (5 to 4)
  // and upright 8 backwards (4 to 0).
  bool ok = true;
  // Sides: a[i] -> a[i+1] -> b[i+1] -> b[i].
  for (int32_t i = 0; i < N && ok; ++i)
    ok = AddFace(piece, {{i, 0}, {2 * N + (i + 1) % N, 0}, {N + i, 1}, {2 * N + i, 1}});
  // Cap b in ring order, cap a against it.
  std::vector<StockMeshCoedge> capB, capA;
  for (int32_t i = 0; i < N; ++i) capB.push_back({N + i, 0});
  for (int32_t i = N - 1; i >= 0; --i) capA.push_back({(i + N - 1) % N, 1});
  // capA: use of edge (i-1 -> i) reversed ends at point i-1.
  ok = ok && AddFace(piece, capB) && AddFace(piece, capA);
  // The sides must point away from the piece: when they point inwards (the copies run clockwise
  // seen from b towards a) the whole piece is turned round.
  if (ok) {
    TPt3d c{0, 0, 0};
    for (int32_t i = 0; i < piece.points.count; ++i)
      c.x += piece.points.items[i].x, c.y += piece.points.items[i].y, c.z += piece.points.items[i].z;
    c.x /= piece.points.count, c.y /= piece.points.count, c.z /= piece.points.count;
    // Cap b was added just before cap a, so it is the last but one polygon.
    const StockMeshPolygon& cap = piece.polygons.items[piece.polygons.count - 2];
    const TPt3d n{cap.normal[0], cap.normal[1], cap.normal[2]};
    // From the piece's centre to a corner of cap b. In a convex piece an outward normal of that
    // cap has a positive product with it.
    const TPt3d out = Sub(b[0], c);
    if (Dot(n, out) < 0) {
      // A mirror through the piece's own points is no use; turn every loop instead.
      for (int32_t i = 0; i < piece.polygons.count; ++i) {
        StockMeshPolygon& face = piece.polygons.items[i];
        StockMeshCoedge* u = face.coedges.items;
        const int32_t k = face.coedges.count;
        std::reverse(u, u + k);
        for (int32_t j = 0; j < k; ++j) u[j].reversed = u[j].reversed ? 0 : 1;
        if (k > 1) std::rotate(u, u + 1, u + k);
        face.normal[0] = -face.normal[0], face.normal[1] = -face.normal[1], face.normal[2] = -face.normal[2];
      }
      // Each edge is now walked the other way by both of its faces, so the slots change places to
      // keep slot 0 for the forward use.
      for (int32_t i = 0; i < piece.edges.count; ++i) std::swap(piece.edges.items[i].faces[0], piece.edges.items[i].faces[1]);
    }
  }
  ok = ok && MeshAppend(mesh, piece);
  FreeStockMesh(piece);
  return ok;
}

bool MeshAddPrism(StockMesh& mesh, const std::vector<TPt3d>& polygon, double z0, double z1) {
  // Also refuses a NaN height. The z of the polygon's points plays no part.
  if (polygon.size() < 3 || !(std::fabs(z1 - z0) > 0)) return false;
  const double lo = std::min(z0, z1), hi = std::max(z0, z1);
  std::vector<TPt3d> a, b;
  std::vector<TPt3d> plan = polygon;
  // A counter-clockwise polygon at the lower height lofted to the upper one already faces
  // outwards, so a clockwise one is reversed first.
  if (PlanArea(plan) < 0) std::reverse(plan.begin(), plan.end());
  for (const TPt3d& p : plan) {
    a.push_back({p.x, p.y, lo});
    b.push_back({p.x, p.y, hi});
  }
  return MeshAddLoft(mesh, a, b);
}

bool MeshFromBox(StockMesh& mesh, const CBox3d& box) {
  if (!(box.max.x > box.min.x && box.max.y > box.min.y && box.max.z > box.min.z)) return false;
  const std::vector<TPt3d> rect{{box.min.x, box.min.y, 0},
                                {box.max.x, box.min.y, 0},
                                {box.max.x, box.max.y, 0},
                                {box.min.x, box.max.y, 0}};
  return MeshAddPrism(mesh, rect, box.min.z, box.max.z);
}

int32_t MeshSliceAtDepth(const StockMesh& mesh, double depth, std::vector<std::vector<TPt3d>>& out) {
  out.clear();
  const int32_t np = mesh.points.count;
  if (np == 0) return 0;
  // Union-find over the points: joining the two ends of each edge leaves one set per piece, named
  // by its root point.
  std::vector<int32_t> parent(static_cast<size_t>(np));
  std::iota(parent.begin(), parent.end(), 0);
  for (int32_t i = 0; i < mesh.edges.count; ++i) {
    const StockMeshEdge& e = mesh.edges.items[i];
    if (e.start < 0 || e.end < 0 || e.start >= np || e.end >= np) continue;
    const int32_t a = Find(parent, e.start), b = Find(parent, e.end);
    if (a != b) parent[size_t(a)] = b;
  }
  double scale = 1;
  for (int32_t i = 0; i < np; ++i) {
    const TPt3d& p = mesh.points.items[i];
    scale = std::max({scale, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  }
  // The tolerance grows with the largest coordinate and never falls below 1e-10; a mesh reaching
  // 250 gets 2.5e-8.
  const double eps = 1e-10 * scale;
  // Points of each piece on the plane: its vertices at the depth and its edges' crossings.
  std::vector<std::vector<TPt3d>> perPiece(static_cast<size_t>(np));
  auto add = [&](int32_t piece, const TPt3d& p) { perPiece[size_t(piece)].push_back({p.x, p.y, depth}); };
  // Vertices on the plane are collected here and the edge test below wants both ends clearly off
  // it, so an edge ending on the plane adds no second copy. A piece with a whole face in the plane
  // yields that face.
  for (int32_t i = 0; i < np; ++i)
    if (std::fabs(mesh.points.items[i].z - depth) <= eps) add(Find(parent, i), mesh.points.items[i]);
  for (int32_t i = 0; i < mesh.edges.count; ++i) {
    const StockMeshEdge& e = mesh.edges.items[i];
    if (e.start < 0 || e.end < 0 || e.start >= np || e.end >= np) continue;
    const TPt3d& a = mesh.points.items[e.start];
    const TPt3d& b = mesh.points.items[e.end];
    const double ha = a.z - depth, hb = b.z - depth;
    if ((ha > eps && hb < -eps) || (ha < -eps && hb > eps)) {
      // Share of the way from a to b: heights 10 and 0 cut at depth 4 give ha = 6, hb = -4 and t =
      // 0.6.
      const double t = ha / (ha - hb);
      add(Find(parent, e.start), {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, depth});
    }
  }
  for (int32_t i = 0; i < np; ++i) {
    if (perPiece[size_t(i)].size() < 3) continue;
    std::vector<TPt3d> hull = PlanHull(perPiece[size_t(i)], eps);
    // Drops slivers, such as the points of a single edge lying in the plane.
    if (hull.size() >= 3 && PlanArea(hull) > eps * eps) out.push_back(std::move(hull));
  }
  return int32_t(out.size());
}

bool MeshBox(const StockMesh& mesh, CBox3d& box) {
  if (mesh.points.count == 0) return false;
  box.min = box.max = mesh.points.items[0];
  for (int32_t i = 1; i < mesh.points.count; ++i) {
    const TPt3d& p = mesh.points.items[i];
    box.min.x = std::min(box.min.x, p.x), box.min.y = std::min(box.min.y, p.y), box.min.z = std::min(box.min.z, p.z);
    box.max.x = std::max(box.max.x, p.x), box.max.y = std::max(box.max.y, p.y), box.max.z = std::max(box.max.z, p.z);
  }
  return true;
}

double MeshVolume(const StockMesh& mesh) {
  double v = 0;
  for (int32_t f = 0; f < mesh.polygons.count; ++f) {
    const StockMeshPolygon& face = mesh.polygons.items[f];
    TPt3d p0;
    if (!MeshLoopVertex(mesh, face, 0, p0)) continue;
    // Fan from vertex 0. Each triangle spans a signed tetrahedron with the origin; with outward
    // faces the parts beyond the body cancel out.
    for (int32_t k = 2; k < face.coedges.count; ++k) {
      TPt3d p1, p2;
      if (!MeshLoopVertex(mesh, face, k - 1, p1) || !MeshLoopVertex(mesh, face, k, p2)) continue;
      v += Dot(p0, Cross(p1, p2)) / 6;
    }
  }
  return v;
}

int32_t RevolveStepCount(double tolerance, double radius) {
  constexpr int32_t kFallback = 16, kMost = 65535;
  // Keeps the arccosine's argument between -1 and 1; the negated tests also send NaN to the
  // fallback.
  if (!(tolerance > 0) || !(radius > 0) || !(tolerance <= 2 * radius)) return kFallback;
  // Half the angle of one step. Tolerance 0.01 at radius 10 gives arccos(0.999) = 0.0447, and pi
  // divided by that is 70.2, so 71 steps.
  const double angle = std::acos(1 - tolerance / radius);
  // A tolerance too small to change 1 in the subtraction gives angle 0, hence the largest count.
  if (!(angle > 0)) return kMost;
  const double n = std::ceil(M_PI / angle);
  if (!std::isfinite(n)) return kFallback;
  return n > kMost ? kMost : std::max(int32_t(n), int32_t(2));
}

namespace {

// The profile's convex pieces, counter-clockwise in plan.
std::vector<std::vector<TPt3d>> ConvexPiecesOf(CPath& profile, double tolerance) {
  CPathReader reader(&profile);
  Polygon poly;
  PathToPolygon(reader, 1, tolerance > 0 ? tolerance : xAccuracy, poly);
  std::vector<std::vector<TPt3d>> out;
  if (poly.size() < 3) return out;
  double area = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const PolyVertex& u = poly[i];
    const PolyVertex& v = poly[(i + 1) % poly.size()];
    area += u.x * v.y - v.x * u.y;
  }
  // A negative area means clockwise, so the outline is turned round before it is split.
  if (area < 0) std::reverse(poly.begin(), poly.end());
  std::vector<Polygon> pieces;
  const int32_t split = SplitConvex(poly, pieces);
  if (split < 0 || pieces.empty()) return out;
  for (const Polygon& p : pieces) {
    std::vector<TPt3d> pts;
    for (const PolyVertex& v : p) pts.push_back({v.x, v.y, v.z});
    if (pts.size() >= 3) out.push_back(std::move(pts));
  }
  return out;
}

}  // namespace

StockMesh& ExtrudeProfileMesh(CPath& profile, double height, double tolerance, StockMesh& mesh) {
  // Whatever the mesh held is freed first; a height of 0 leaves it empty, since MeshAddPrism
  // refuses each piece.
  FreeStockMesh(mesh);
  for (const std::vector<TPt3d>& piece : ConvexPiecesOf(profile, tolerance)) MeshAddPrism(mesh, piece, 0, height);
  return mesh;
}

StockMesh& RevolveProfileMesh(CPath& profile, double tolerance, StockMesh& mesh, const TPt3d& axis) {
  FreeStockMesh(mesh);
  const bool aboutX = std::fabs(axis.x) > std::fabs(axis.y);
  const std::vector<std::vector<TPt3d>> pieces = ConvexPiecesOf(profile, tolerance);
  double radius = 0;
  for (const auto& piece : pieces)
    for (const TPt3d& p : piece) radius = std::max(radius, std::fabs(aboutX ? p.y : p.x));
  const int32_t n = RevolveStepCount(tolerance, radius);
  // Point p of the plan profile turned by angle about the axis.
  auto turned = [aboutX](const TPt3d& p, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    // A quarter turn takes (5, 2) to (5, 0, 2) about X and to (0, 2, -5) about Y.
    return aboutX ? TPt3d{p.x, p.y * c, p.y * s} : TPt3d{p.x * c, p.y, -p.x * s};
  };
  for (const auto& piece : pieces) {
    for (int32_t k = 0; k < n; ++k) {
      // The end angle of one step is computed by the same expression as the start angle of the
      // next, so neighbouring wedges meet exactly.
      const double a0 = 2 * M_PI * k / n, a1 = 2 * M_PI * (k + 1) / n;
      std::vector<TPt3d> a, b;
      for (const TPt3d& p : piece) {
        a.push_back(turned(p, a0));
        b.push_back(turned(p, a1));
      }
      // Whether the copies run outwards depends on the side of the axis the profile lies on;
      // MeshAddLoft settles that for each wedge.
      MeshAddLoft(mesh, a, b);
    }
  }
  return mesh;
}
