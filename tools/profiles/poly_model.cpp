/*
 * Holds a solid as points, edges and flat faces that refer to each other by index, and derives
 * edge sets and outlines from it. Each face lists its fins in loop order, a fin being an edge plus
 * the sense in which the loop runs along it; MakeBox sets up this structure and Transform moves it
 * without touching the indices. The queries walk from edge to face to edge through FindFin.
 * SectionAtZ follows the cut through the faces, while OutlineAboveZ follows edges between upward
 * and downward faces, using EdgesAroundVertex to get from one to the next. Both append their loops
 * to the caller's list.
 */
#include "tools/profiles/poly_model.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/tarray.h"

namespace {

TPt3d Sub(const TPt3d& a, const TPt3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TPt3d CrossP(const TPt3d& a, const TPt3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <class T>
void Push(TArray<T>& a, const T& v) {
  TArrayAppend(a, 1, &v);
}

// The loop is copied into a new empty entry; if that entry cannot be added, the loop is dropped
// without notice.
void AppendLoop(PolyLoopList& loops, const TArray<TPt3d>& loop) {
  const int32_t at = TArrayAppend(loops, 1, nullptr);
  if (at >= 0) TArrayAppend(loops[at], loop.count, loop.data);
}

}  // namespace

// Linear search for the position of an edge in a face's loop, -1 when the face does not have it.
// The position matters to callers, which step to the neighbouring fins from there.
int32_t FindFin(const TArray<CPolyModel::Fin>& fins, int32_t edge) {
  for (int32_t i = 0; i < fins.count; ++i)
    if (fins[i].edge == edge) return i;
  return -1;
}

TPt3d PointFromInts(int32_t x, int32_t y) { return {double(x), double(y), 0}; }
// Divides x and y separately and sets z to 0, so by needs nonzero x and y while its z is ignored.
TPt3d DividePoint(const TPt3d& p, const TPt3d& by) { return {p.x / by.x, p.y / by.y, 0}; }

void CPolyModel::MakeBox(const CBox3d& box) {
  TArrayResize(points, 0, false);
  TArrayResize(edges, 0, false);
  TArrayResize(faces, 0, false);
  // The bits of a corner's index pick its sides: 4 for x, 2 for y, 1 for z, set meaning minimum.
  // Corner 5 (4 + 1) is at minimum x, maximum y, minimum z. The table of sides below relies on
  // this numbering.
  for (int32_t i = 0; i < 8; ++i)
    Push(points, TPt3d{(i & 4) ? box.min.x : box.max.x, (i & 2) ? box.min.y : box.max.y, (i & 1) ? box.min.z : box.max.z});
  // Each face: its normal, the two axes (u x v = normal) that order its corners counter-clockwise
  // seen from outside, and the bit that is clear (maximum side) or set (minimum side).
  struct Side {
    TPt3d n, u, v;
    int bit;
    bool set;
  };
  const Side sides[6] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 4, false},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 4, true},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 2, false},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 2, true},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 1, false},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, 1, true},
  };
  const TPt3d centre{(box.max.x + box.min.x) / 2, (box.max.y + box.min.y) / 2, (box.max.z + box.min.z) / 2};
  for (int32_t f = 0; f < 6; ++f) {
    const Side& s = sides[f];
    std::vector<int32_t> corner;
    for (int32_t i = 0; i < 8; ++i)
      if (((i & s.bit) != 0) == s.set) corner.push_back(i);
    auto angle = [&](int32_t i) {
      const TPt3d d = Sub(points[i], centre);
      return std::atan2(Dot(d, s.v), Dot(d, s.u));
    };
    // Rising angle from u towards v is counter-clockwise seen against the normal. The fin senses,
    // and through them the walks in the other methods, depend on this order.
    std::sort(corner.begin(), corner.end(), [&](int32_t a, int32_t b) { return angle(a) < angle(b); });
    const int32_t at = TArrayAppend(faces, 1, nullptr);
    faces[at].normal = s.n;
    faces[at].fins.growth = kPolyModelStep;
    for (size_t k = 0; k < corner.size(); ++k) {
      const int32_t a = corner[k], b = corner[(k + 1) % corner.size()];
      int32_t e = -1;
      // Two neighbouring faces run along their common edge in opposite directions, so the second
      // one finds it with the ends swapped. The first face creates the edge, becomes f1 and gets
      // sense 1 (v1 to v2); the second becomes f2 with sense 0. A box ends up with 12 edges.
      for (int32_t j = 0; j < edges.count; ++j)
        if (edges[j].v1 == b && edges[j].v2 == a) e = j;
      Fin fin{};
      if (e < 0) {
        Push(edges, Edge{a, b, f, -1});
        fin = Fin{edges.count - 1, 1};
      } else {
        edges[e].f2 = f;
        fin = Fin{e, 0};
      }
      Push(faces[at].fins, fin);
    }
  }
}

void CPolyModel::Transform(const trMatrix& mat) {
  // Normals take their own transform because a position's translation must not act on them.
  for (int32_t i = 0; i < points.count; ++i) TransformPos(points[i], mat);
  for (int32_t i = 0; i < faces.count; ++i) TransformNorm(faces[i].normal, mat);
}

void CPolyModel::SplitFacesByDirection(const TPt3d& d, TArray<int32_t>* first, TArray<int32_t>* second) const {
  for (int32_t i = 0; i < faces.count; ++i) {
    // A face at right angles to d counts with those turned against it. For an upright box and d =
    // (0, 0, 1), the top face goes to second and the other five to first. A null list discards its
    // share.
    TArray<int32_t>* to = Dot(faces[i].normal, d) <= 0 ? first : second;
    if (to) Push(*to, i);
  }
}

// Sorts edges by how many of their faces have a normal at 90 degrees or more to d, the test
// SplitFacesByDirection uses for first. For an upright box and d = (0, 0, 1), the four top edges
// go to one, the other eight to both, and none stays empty.
void CPolyModel::ClassifyEdges(const TPt3d& d, TArray<int32_t>* both, TArray<int32_t>* none, TArray<int32_t>* one) const {
  for (int32_t i = 0; i < edges.count; ++i) {
    int n = 0;
    for (int32_t f : {edges[i].f1, edges[i].f2})
      if (f >= 0 && FindFin(faces[f].fins, i) >= 0 && Dot(faces[f].normal, d) <= 0) ++n;
    TArray<int32_t>* to = n == 0 ? none : n == 1 ? one : both;
    if (to) Push(*to, i);
  }
}

// Lists the edges that meet at one end of edge a (v2 for end 1, v1 for end 0), beginning with a
// itself. With face loops ordered as in MakeBox, they come counter-clockwise seen from outside.
void CPolyModel::EdgesAroundVertex(int32_t a, int32_t end, TArray<int32_t>& list) const {
  const int32_t b = end ? edges[a].v2 : edges[a].v1;
  int32_t cur = a, e = end;
  // A model that is not closed around the vertex would never come back to a.
  for (int32_t guard = 0; guard <= edges.count; ++guard) {
    Push(list, cur);
    int32_t f = edges[cur].f1;
    int32_t k = f >= 0 ? FindFin(faces[f].fins, cur) : -1;
    // The face wanted is the one whose loop leaves the vertex along cur. If the loop of f1 arrives
    // there instead, f2 is taken.
    if (k < 0 || (e == 1) == (faces[f].fins[k].sense == 1)) {
      f = edges[cur].f2;
      k = f >= 0 ? FindFin(faces[f].fins, cur) : -1;
    }
    if (k < 0) return;
    const TArray<Fin>& fins = faces[f].fins;
    // The fin before the one leaving the vertex arrives at it, so its edge is the next one around.
    k = k == 0 ? fins.count - 1 : k - 1;
    cur = fins[k].edge;
    e = edges[cur].v1 != b ? 1 : 0;
    if (cur == a) return;
  }
}

int32_t CPolyModel::SectionAtZ(double z, PolyLoopList& loops) const {
  std::vector<uint8_t> visited(size_t(edges.count), 0);
  auto crosses = [&](int32_t i) {
    const double a = points[edges[i].v1].z, b = points[edges[i].v2].z;
    // The upper end is left out, so level edges never cross and a vertex lying on the plane is not
    // counted for the edges below it. A box from z 0 to 10 therefore has a section at 0 but none
    // at 10.
    return z >= std::min(a, b) && z < std::max(a, b);
  };
  for (int32_t s = 0; s < edges.count; ++s) {
    if (visited[size_t(s)]) continue;
    visited[size_t(s)] = 1;
    if (!crosses(s)) continue;
    TArray<TPt3d> loop(kPolyModelStep);
    int32_t cur = s, left = -1;
    for (int32_t guard = 0; guard <= 4 * edges.count + 4; ++guard) {
      const TPt3d P = points[edges[cur].v1], Q = points[edges[cur].v2];
      // For an edge from z 10 down to 0 cut at z 4, g is (4 - 10) / (0 - 10) = 0.6.
      const double g = Q.z == P.z ? 0 : (z - P.z) / (Q.z - P.z);
      const TPt3d x{P.x + g * (Q.x - P.x), P.y + g * (Q.y - P.y), P.z + g * (Q.z - P.z)};
      if (loop.count && std::fabs(loop.last().x - x.x) <= 1e-15 && std::fabs(loop.last().y - x.y) <= 1e-15 &&
          std::fabs(loop.last().z - x.z) <= 1e-15)
        loop.last() = x;
      else
        Push(loop, x);
      // Steps across the edge into the face it was not reached from; the first edge starts with
      // f1.
      const int32_t f = left < 0 ? edges[cur].f1 : (left == edges[cur].f1 ? edges[cur].f2 : edges[cur].f1);
      if (f < 0) break;
      const TArray<Fin>& fins = faces[f].fins;
      const int32_t k = FindFin(fins, cur);
      if (k < 0) break;
      // The inner comparison tells whether the edge rises along this face's loop; the sign of the
      // normal's z then turns the search direction. This decides the partner where a face is cut
      // at more than two edges; with two, both directions find the same one.
      const bool forward = ((Q.z > P.z) != (fins[k].sense == 0)) != (faces[f].normal.z > 0);
      int32_t next = -1;
      bool closed = false;
      for (int32_t j = forward ? (k + 1) % fins.count : (k + fins.count - 1) % fins.count; j != k;
           j = forward ? (j + 1) % fins.count : (j + fins.count - 1) % fins.count) {
        const int32_t ej = fins[j].edge;
        if (ej == s && crosses(ej)) {
          closed = true;
          break;
        }
        if (crosses(ej) && !visited[size_t(ej)]) {
          visited[size_t(ej)] = 1;
          next = ej;
          break;
        }
      }
      left = f;
      if (closed) break;
      // Without a partner cur stays, and the next round tries the face on its other side. The
      // point computed again replaces the last one instead of being added twice, and guard bounds
      // the rounds.
      if (next >= 0) cur = next;
    }
    // Clean the loop: points closer than 1e-8 to the one before go, a loop of no extent goes.
    if (loop.count < 2) continue;
    bool extent = false;
    for (int32_t i = 1; i < loop.count && !extent; ++i)
      extent = std::fabs(loop[i].x - loop[0].x) > 5e-5 || std::fabs(loop[i].y - loop[0].y) > 5e-5;
    if (!extent) continue;
    TArray<TPt3d> clean(kPolyModelStep);
    for (int32_t i = 0; i < loop.count; ++i) {
      if (clean.count && std::fabs(loop[i].x - clean.last().x) <= 1e-8 && std::fabs(loop[i].y - clean.last().y) <= 1e-8)
        continue;
      Push(clean, loop[i]);
    }
    // Loops are closed implicitly, so a last point that falls on the first is removed. What is
    // left needs three points to enclose an area.
    if (clean.count > 1 && std::fabs(clean.last().x - clean[0].x) <= 1e-8 && std::fabs(clean.last().y - clean[0].y) <= 1e-8)
      TArrayResize(clean, clean.count - 1, false);
    if (clean.count > 2) AppendLoop(loops, clean);
  }
  // The count covers the whole list, including loops that were in it before the call.
  return loops.count;
}

int32_t CPolyModel::OutlineAboveZ(double z, PolyLoopList& loops) const {
  auto isOutline = [&](int32_t i) {
    const Edge& e = edges[i];
    if (e.f1 < 0 || e.f2 < 0) return false;
    const double a = faces[e.f1].normal.z, b = faces[e.f2].normal.z;
    // A vertical face, with normal z 0, counts as facing up. An upright box therefore has its four
    // bottom edges as outline, and they are found just when z is not above the bottom.
    if ((a >= 0) == (b >= 0)) return false;
    return points[e.v1].z >= z || points[e.v2].z >= z;
  };
  // The face of an outline edge whose normal points down, and the edge's fin in it.
  auto lowFin = [&](int32_t i, int32_t* face) {
    const Edge& e = edges[i];
    *face = faces[e.f1].normal.z < 0 ? e.f1 : e.f2;
    return faces[*face].fins[FindFin(faces[*face].fins, i)];
  };
  auto consistent = [&](int32_t i) {
    const Edge& e = edges[i];
    const TPt3d d = Sub(points[e.v2], points[e.v1]);
    double low = 0, high = 0;
    for (int32_t f : {e.f1, e.f2}) {
      const int32_t k = FindFin(faces[f].fins, i);
      if (k < 0) return false;
      // Normal times edge direction, turned to follow the face's loop, points from the edge into
      // the face. An edge is refused as a start when the downward face climbs more from it than
      // the upward one. At a box's bottom edge low is 0 and high is positive, so it passes.
      TPt3d c = CrossP(faces[f].normal, d);
      if (faces[f].fins[k].sense == 0) c = {-c.x, -c.y, -c.z};
      (faces[f].normal.z < 0 ? low : high) = c.z;
    }
    return !(low > high);
  };
  std::vector<uint8_t> visited(size_t(edges.count), 0);
  for (int32_t s = 0; s < edges.count; ++s) {
    if (visited[size_t(s)] || !isOutline(s) || !consistent(s)) continue;
    visited[size_t(s)] = 1;
    TArray<TPt3d> loop(kPolyModelStep);
    int32_t cur = s;
    for (int32_t guard = 0; guard <= edges.count; ++guard) {
      int32_t face;
      const Fin fin = lowFin(cur, &face);
      const bool fromQ = fin.sense == 1;
      // The stored point is the end where the downward face's loop arrives, and the walk turns
      // around the other end. It thus runs against those loops, which for a box is
      // counter-clockwise seen from above.
      Push(loop, points[fromQ ? edges[cur].v2 : edges[cur].v1]);
      TArray<int32_t> around(kPolyModelStep);
      EdgesAroundVertex(cur, fromQ ? 0 : 1, around);
      int32_t next = -1;
      for (int32_t j = 0; j < around.count && next < 0; ++j)
        if (!visited[size_t(around[j])] && isOutline(around[j])) next = around[j];
      // The chain ends when no unused outline edge is left at the vertex. Back at the start this
      // is the normal end, and the first point is not repeated.
      if (next < 0) break;
      visited[size_t(next)] = 1;
      cur = next;
    }
    // Height counts as extent here, unlike in SectionAtZ where the points share one z, and two
    // points are enough to keep a loop.
    bool extent = false;
    for (int32_t i = 1; i < loop.count && !extent; ++i)
      extent = std::fabs(loop[i].x - loop[0].x) > 5e-5 || std::fabs(loop[i].y - loop[0].y) > 5e-5 ||
               std::fabs(loop[i].z - loop[0].z) > 5e-5;
    if (loop.count >= 2 && extent) AppendLoop(loops, loop);
  }
  return loops.count;
}
