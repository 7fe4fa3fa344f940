/*
 * Turns a tool's profile cell, a run of vertices in radius and height, into the forms other code
 * works on, and back. CPlineReader walks the cell as a loop closed over the axis, one line feature
 * at a time; PlineToPath and PlineToLoop copy it out, PlineFromLoop rebuilds a cell, and
 * LoopsToGeometry sends vertex loops through a temporary path into part geometry. SubPline cuts
 * out a piece with its own caps. FindFacingFlips numbers segments as the reader does, so an index
 * means the same segment in both. Cells passed in are not changed; new ones are returned as shared
 * pointers.
 */
#include "tools/profiles/pline_ops.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/convex/convex_split.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/lathe_kinds.h"

namespace {

constexpr double kTiny = 1e-15;

// Doubles the vertex's single normal so that a caller can replace the one on one side of the
// corner and leave the other as it was. normal[0] belongs to the segment arriving at the vertex,
// normal[1] to the one leaving it.
void MakeCrease(CellVertex& v) {
  if (v.normalCount < 2) {
    v.normal[1] = v.normal[0];
    v.normalCount = 2;
  }
}

// Moves vertex `end` away from vertex `other` along their segment by `by`.
void MoveOutward(CellVertex& end, const CellVertex& other, double by) {
  const double dx = end.x - other.x, dz = end.z - other.z;
  const double len = std::hypot(dx, dz);
  // Coincident vertices give no direction, and dividing by their distance would put NaN into the
  // coordinates.
  if (len < kTiny) return;
  end.x += dx / len * by;
  end.z += dz / len * by;
}

}  // namespace

// ---- CPlineReader ----------------------------------------------------------------------------

CPlineReader::CPlineReader(const ProfileCell& cell) : cell_(&cell) { reset(); }

void CPlineReader::reset() {
  index_ = 0;
  // An empty profile is at its end straight away, since it has no cap to read.
  at_end_ = cell_->points.empty();
}

void CPlineReader::next() {
  ++index_;
  // Count() itself is a valid index, the bottom cap, so the end comes one step later. The index is
  // then back at 0, where current() gives the top cap again.
  if (index_ > Count()) {
    index_ = 0;
    at_end_ = true;
  }
}

CFeature& CPlineReader::current(CFeature& f) {
  const int32_t n = Count();
  if (n == 0 || index_ < 0 || index_ > n) return f;
  const auto& v = cell_->points;
  TPt3d a, b;
  if (index_ == 0) {
    a = {0, v[0].z, 0};
    b = {v[0].x, v[0].z, 0};
  } else if (index_ == n) {
    a = {v[size_t(n - 1)].x, v[size_t(n - 1)].z, 0};
    b = {0, v[size_t(n - 1)].z, 0};
  } else {
    a = {v[size_t(index_ - 1)].x, v[size_t(index_ - 1)].z, 0};
    b = {v[size_t(index_)].x, v[size_t(index_)].z, 0};
  }
  f = MakeLineFeature(a, b);
  return f;
}

// The copy starts at the same position and refers to the same cell, so the cell must outlive it
// too. Whoever takes the raw pointer has to delete it.
CLoopReader* CPlineReader::clone() { return new CPlineReader(*this); }

bool CPlineReader::seek(int32_t i) {
  if (i < 0 || i > Count()) return false;
  index_ = i;
  return true;
}

// Wraps from the top cap to the bottom cap without touching at_end_, so a backward walk has to
// notice for itself when it has come round.
void CPlineReader::prev() {
  --index_;
  if (index_ < 0) index_ = Count();
}

// ---- Paths and loops ---------------------------------------------------------------------------

void PlineToPath(const ProfileCell& cell, CPath& path) {
  const auto& v = cell.points;
  const size_t n = v.size();
  if (n < 2) return;
  auto line = [&](size_t a, size_t b) {
    CFeature f = MakeLineFeature({v[a].x, v[a].y, v[a].z}, {v[b].x, v[b].y, v[b].z});
    f.set_nibble(0, v[a].tag < -1 ? 1 : 0, true);
    path.append(f);
  };
  for (size_t i = 0; i + 1 < n; ++i) line(i, i + 1);
  if (cell.closed) line(n - 1, 0);
}

void PlineToLoop(const ProfileCell& cell, PlineLoop& loop) {
  loop.reserve(loop.size() + cell.points.size());
  for (const CellVertex& v : cell.points) {
    PolyVertex p;
    p.x = v.x;
    p.y = v.y;
    p.z = v.z;
    p.kind = v.normalCount == 2 ? 2 : 1;
    // A missing normal is written as a zero vector, which PlineFromLoop reads back as no normal.
    p.a = v.normalCount > 0 ? v.normal[0] : TPt3d{0, 0, 0};
    p.b = v.normalCount == 2 ? v.normal[1] : TPt3d{0, 0, 0};
    p.tag = v.tag;
    loop.push_back(p);
  }
}

CellRef PlineFromLoop(const PlineLoop& loop, const ProfileCell* model) {
  auto c = std::make_shared<ProfileCell>();
  c->closed = 1;
  c->single = 1;
  c->shankEnd = c->tipStart = -1;
  c->flags = model ? model->flags : 0;
  c->points.reserve(loop.size());
  for (const PolyVertex& p : loop) {
    CellVertex v;
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.tag = p.tag;
    // Kind 1 stands for one normal as well as for none; the zero vector tells them apart.
    const bool hasA = p.a.x != 0 || p.a.y != 0 || p.a.z != 0;
    v.normalCount = p.kind == 2 ? 2 : hasA ? 1 : 0;
    v.normal[0] = p.a;
    if (p.kind == 2) v.normal[1] = p.b;
    c->points.push_back(v);
  }
  return c;
}

CellRef MakeUtilToolPline(int32_t tool) {
  const auto* t = dynamic_cast<const QVTools::QV_UtilLT*>(QVTools::GetTool(tool));
  const double radius = t ? t->GetSize(true) / 2 : 0;
  const double len = t ? t->GetLen(true) : 0;
  CellRef c = MakeCylinderCell(radius, len, 0);
  c->shankEnd = 0;
  c->tipStart = 0;
  return c;
}

void AppendLineTo(const TPt3d& point, CFeature& feature, PathBuffer& buffer) {
  // The start must be taken over before the end is overwritten, or the line would begin and end at
  // point.
  feature.set_start(feature.end());
  feature.set_end(point);
  buffer.add(feature);
}

void LoopsToGeometry(const std::vector<PlineLoop>& loops) {
  MakeGeoOptions options;
  options.jointTol = 2e-4 * UnitTolerance();
  for (const PlineLoop& loop : loops) {
    if (loop.empty()) continue;
    CPath path;
    // A path that cannot be opened ends the whole call: loops later in the list are not made,
    // those already made stay.
    if (!path.open(2, -1)) return;
    WritePolygonPath(loop, path);
    CPathReader reader(&path);
    reader.make_geometry(options);
    path.close();
  }
}

CellRef SubPline(const ProfileCell& cell, int32_t first, int32_t last, double pixel) {
  const int32_t n = int32_t(cell.points.size());
  if (first < 0 || last >= n || first > last) return {};
  auto c = std::make_shared<ProfileCell>();
  c->points.assign(cell.points.begin() + first, cell.points.begin() + last + 1);
  c->closed = 0;
  c->single = 1;
  c->flags = cell.flags;
  c->id = cell.id;
  const int32_t top = last - first;
  // Both indices are rebased to the piece. With first 3 and last 7, top is 4: a shankEnd of 5
  // becomes 2, one of 9 is cut to 4 (the whole piece lies above it), and one of 1 becomes -1,
  // none.
  c->shankEnd = cell.shankEnd;
  if (c->shankEnd >= 0) {
    c->shankEnd -= first;
    if (c->shankEnd < 0) c->shankEnd = -1;
    else if (c->shankEnd > top) c->shankEnd = top;
  }
  // The tip index clamps the other way round: with the same piece a tipStart of 1 becomes 0, as
  // the tip began before the cut, and one of 9 becomes -1, as the piece ends before it.
  c->tipStart = cell.tipStart;
  if (c->tipStart >= 0) {
    c->tipStart -= first;
    if (c->tipStart < 0) c->tipStart = 0;
    else if (c->tipStart > top) c->tipStart = -1;
  }
  auto& v = c->points;
  const double half = 0.5 * pixel;
  if (first > 0) {
    MakeCrease(v.front());
    v.front().normal[0] = {0, 0, 1};
    if (v.size() > 1) MoveOutward(v.front(), v[1], half);
  }
  if (last != n - 1) {
    MakeCrease(v.back());
    v.back().normal[1] = {0, 0, -1};
    // In a piece of two vertices the front may have moved already, but along this same segment, so
    // the direction still holds.
    if (v.size() > 1) MoveOutward(v.back(), v[v.size() - 2], half);
  }
  return c;
}

// ---- Facing flips -----------------------------------------------------------------------------

void FindFacingFlips(const ProfileCell& cell, double px, double pz, bool wantFacing, bool sorted,
                     std::vector<int32_t>& list) {
  const double plen = std::hypot(px, pz);
  if (plen < kTiny) return;
  const auto& v = cell.points;
  const int32_t n = int32_t(v.size());
  if (n == 0) return;
  // The sorted variant searches by halving, so a list handed in with entries must already be
  // ascending.
  auto add = [&](int32_t k) {
    if (sorted) {
      auto it = std::lower_bound(list.begin(), list.end(), k);
      if (it == list.end() || *it != k) list.insert(it, k);
    } else if (std::find(list.begin(), list.end(), k) == list.end()) {
      list.push_back(k);
    }
  };
  // Starting as turned away settles a top cap of zero value, for example one of radius 0. The cap
  // itself never adds a vertex, having no segment before it.
  bool facing = false;
  for (int32_t s = 0; s <= n; ++s) {
    double ax, az, bx, bz;
    if (s == 0) {
      ax = 0, az = v[0].z, bx = v[0].x, bz = v[0].z;
    } else if (s == n) {
      ax = v[size_t(n - 1)].x, az = v[size_t(n - 1)].z, bx = 0, bz = az;
    } else {
      ax = v[size_t(s - 1)].x, az = v[size_t(s - 1)].z, bx = v[size_t(s)].x, bz = v[size_t(s)].z;
    }
    const double slen = std::hypot(bx - ax, bz - az);
    // The cosine between the vector and the segment's outward normal; just its sign is used. Take
    // vertices (5, 10) and (5, 0) with the vector (0, 1): the top cap gives 1, the side 0 and so
    // stays facing, the bottom cap -1. With wantFacing false, vertex 1 is listed.
    const double value = slen < kTiny ? 0 : (px * (az - bz) + pz * (bx - ax)) / (plen * slen);
    const bool now = value > 0 ? true : value < 0 ? false : facing;
    if (s > 0 && now != facing && now == wantFacing) add(s - 1);
    facing = now;
  }
}
