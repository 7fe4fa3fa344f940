/*
 * Turns a loop of lines and arcs into a flat vertex list with edge normals and tags, and cuts such
 * lists down toward convex shapes. On a crease, normal[0] belongs to the edge arriving at the
 * vertex and normal[1] to the edge leaving it; a single normal means a smooth joint. Arcs are
 * stepped by a process-wide table, so its contents at the time of the call decide how fine a cell
 * becomes. Splitting and hit testing work on a plain polygon copied from the cell, which they
 * leave unchanged.
 */
#include "tools/profiles/cell_outlines.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/convex/convex_split.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"

namespace {

constexpr double kSame = 5e-5;
constexpr double kTiny = 1e-15;
// Facets of one curve whose normals meet at less than about 15 degrees are one smooth surface.
constexpr double kSmoothDot = 0.966;

// A second copy of the starting values, needed because gArcSteps can be written through
// ArcStepTable; change a row in both, or a reset brings back other counts than the program started
// with.
constexpr ArcSegRow kShippedSteps[kArcStepRows] = {{0.2, 10}, {0.4, 15}, {0.6, 18}, {1.0, 20},
                                                    {1.2, 24}, {1.4, 25}, {2.0, 30}, {2.8, 36},
                                                    {4.2, 45}, {7.4, 60}, {13.0, 90}};
ArcSegRow gArcSteps[kArcStepRows] = {{0.2, 10}, {0.4, 15}, {0.6, 18}, {1.0, 20},
                                     {1.2, 24}, {1.4, 25}, {2.0, 30}, {2.8, 36},
                                     {4.2, 45}, {7.4, 60}, {13.0, 90}};

CellVertex At(double x, double y, double z) {
  CellVertex v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

// Turns the direction a quarter turn clockwise: an edge running along (1, 0) gets (0, -1), which
// is outside the bottom edge of a counter-clockwise outline.
TPt3d Normal(const TPt3d& t) {
  TPt3d n{t.y, -t.x, 0};
  n.normalize(1.0, kTiny);
  return n;
}

// A vertex with one normal becomes a crease with that normal on both sides.
void Double(CellVertex& v) {
  if (v.normalCount == 1) v.normal[1] = v.normal[0];
  if (v.normalCount == 0) v.normal[1] = v.normal[0] = TPt3d{0, 0, 0};
  v.normalCount = 2;
}

TPt3d Dir(const CellVertex& a, const CellVertex& b) {
  TPt3d d{b.x - a.x, b.y - a.y, 0};
  d.normalize(1.0, kTiny);
  return d;
}

double Cross2(const TPt3d& a, const TPt3d& b) { return a.x * b.y - a.y * b.x; }

}  // namespace

ArcSegRow* ArcStepTable() { return gArcSteps; }

void ResetArcStepTable() {
  for (int k = 0; k < kArcStepRows; ++k) gArcSteps[k] = kShippedSteps[k];
}

CellRef MakeCellFromLoop(CLoopReader& reader, bool tagging, double z) {
  auto cell = std::make_shared<ProfileCell>();
  std::vector<CellVertex>& v = cell->points;
  CFeature f;
  int32_t prevType = -1;
  GeoRef prevRef{-1, -1};
  uint8_t prevFlag = 0;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    TPt3d s, t;
    if (!f.eval(0, &s, &t)) continue;
    const GeoRef ref = *f.ref();
    const int32_t tag = ref.slot;
    if (v.empty()) v.push_back(At(s.x, s.y, z));
    // The vertex still carries the tag of the feature that arrived here; it is overwritten because
    // a tag belongs to the edge leaving the vertex.
    if (tagging) v.back().tag = tag;
    const TPt3d n = Normal(t);
    CellVertex& last = v.back();
    // Only the first vertex gets here without a normal. What it stores is its leaving normal,
    // which moves to normal[1] if the loop closes.
    if (last.normalCount == 0) {
      last.normal[0] = n;
      last.normalCount = 1;
    } else {
      const TPt3d& n0 = last.normal[0];
      const bool same = std::fabs(n.x - n0.x) <= kSame && std::fabs(n.y - n0.y) <= kSame;
      const bool lines = f.type == kFeatLine && prevType == kFeatLine;
      if (same && lines) {
        // Collinear with the segment before: that segment runs on to this line's end.
        const TPt3d e = f.end();
        // The vertex slides on to the far end, so lines (0, 0)-(4, 0) and (4, 0)-(9, 0) leave
        // vertices at x 0 and 9 only.
        last.x = e.x;
        last.y = e.y;
        last.z = z;
        prevType = f.type;
        prevRef = ref;
        prevFlag = f.u.std_feat.generated;
        continue;
      }
      if (!same) {
        const bool oneCurve = lines && ref.type == 5 && prevRef.type == 5 && ref.slot == prevRef.slot &&
                              f.u.std_feat.generated == prevFlag;
        // The dot product of the unit normals is the cosine of the corner: 10 degrees gives 0.985
        // and is averaged, 20 degrees gives 0.940 and becomes a crease.
        if (oneCurve && Dot(n, n0) > kSmoothDot) {
          TPt3d m = n0 + n;
          m.ScaleXYToLength(1.0, kTiny);
          last.normal[0] = m;
        } else {
          last.normal[1] = n;
          last.normalCount = 2;
        }
      }
    }
    TPt3d e = f.end(), te = t;
    if (f.type == kFeatCircle) {
      const trCircleGeo arc = FeatureCircleGeo(f);
      // Direction 0 is clockwise, where the normal to the right of the tangent points at the
      // centre, so the radial normal is negated to agree with Normal.
      const double sign = arc.direction == 0 ? -1.0 : 1.0;
      auto st = MakeArcStepper(arc, gArcSteps, kArcStepRows);
      if (st) {
        // The extra next() passes over the arc's start, which is already the last vertex; the end
        // is added below, for lines and arcs alike.
        for (st->next(); !st->at_end(); st->next()) {
          const TPt3d p = st->start_pos();
          CellVertex w = At(p.x, p.y, z);
          if (arc.radius > kTiny) {
            w.normal[0] = TPt3d{(p.x - arc.centre.x) / arc.radius * sign, (p.y - arc.centre.y) / arc.radius * sign, 0};
            w.normalCount = 1;
          }
          if (tagging) w.tag = tag;
          v.push_back(w);
        }
      }
    }
    TPt3d dummy;
    if (!f.eval(1, &dummy, &te)) te = t;
    CellVertex w = At(e.x, e.y, z);
    w.normal[0] = Normal(te);
    w.normalCount = 1;
    if (tagging) w.tag = tag;
    v.push_back(w);
    prevType = f.type;
    prevRef = ref;
    prevFlag = f.u.std_feat.generated;
  }
  const size_t n = v.size();
  if (n < 2 || std::fabs(v.front().x - v.back().x) > kSame || std::fabs(v.front().y - v.back().y) > kSame) {
    cell->closed = 0;
  } else {
    cell->closed = 1;
    const CellVertex dropped = v.back();
    v.pop_back();
    CellVertex& first = v.front();
    // The leaving normal has to move over before normal[0] is overwritten with the normal of the
    // last edge, which the repeated end point holds.
    first.normal[1] = first.normal[0];
    first.normal[0] = dropped.normal[0];
    first.normalCount = 2;
  }
  cell->single = 0;
  cell->shankEnd = cell->tipStart = -1;
  cell->flags = 0;
  return cell;
}

// Finds a, the first vertex of the run, and e, the untagged vertex where its last segment ends,
// which is why e is kept too. Tags 7 0 0 7 start the run at index 3 and wrap, keeping vertices 3,
// 0 and 1. A cell with no tagged or no untagged vertex stays as it is.
void KeepTaggedRun(ProfileCell& cell) {
  std::vector<CellVertex>& v = cell.points;
  const int32_t n = int32_t(v.size());
  int32_t a = -1;
  for (int32_t i = 0; i < n && a < 0; ++i)
    if (v[i].tag != 0) a = i;
  if (a < 0) return;
  if (a == 0) {
    int32_t lastZero = -1;
    for (int32_t i = n - 1; i >= 0 && lastZero < 0; --i)
      if (v[i].tag == 0) lastZero = i;
    if (lastZero < 0) return;
    a = (lastZero + 1) % n;
  }
  int32_t e = -1;
  for (int32_t i = a + 1; i < n && e < 0; ++i)
    if (v[i].tag == 0) e = i;
  bool wraps = false;
  if (e < 0) {
    for (int32_t i = 0; i < a && e < 0; ++i)
      if (v[i].tag == 0) e = i;
    if (e < 0) return;
    wraps = true;
  }
  std::vector<CellVertex> kept;
  if (!wraps) {
    kept.assign(v.begin() + a, v.begin() + e + 1);
  } else {
    kept.assign(v.begin() + a, v.end());
    kept.insert(kept.end(), v.begin(), v.begin() + e + 1);
  }
  v.swap(kept);
  CellVertex& f = v.front();
  CellVertex& l = v.back();
  TPt3d c{f.y - l.y, l.x - f.x, 0};
  if (!c.normalize(1.0, kTiny)) c = TPt3d{1, 0, 0};
  Double(f);
  f.normal[0] = c;
  if (l.normalCount == 0) l.normal[0] = c;
  l.normal[1] = c;
  l.normalCount = 2;
}

// Scans forward to the first concave vertex i and backward to the last one j, then removes i to j
// and joins the ends with one edge. When the line from i to j itself turns left at both ends, i
// and j stay and only the vertices between them go.
bool TrimConcaveNotch(ProfileCell& cell, bool keepTaggedOnly) {
  if (keepTaggedOnly) KeepTaggedRun(cell);
  std::vector<CellVertex>& v = cell.points;
  const int32_t n = int32_t(v.size());
  if (n == 0) return true;
  auto at = [&](int32_t k) -> const CellVertex& { return v[((k % n) + n) % n]; };
  TPt3d prev = Dir(v[n - 1], v[0]);
  int32_t i = 0;
  for (; i < n; ++i) {
    const TPt3d d = Dir(v[i], at(i + 1));
    if (Cross2(prev, d) < -kSame) break;
    prev = d;
  }
  if (i == n) return true;
  prev = Dir(v[0], v[n - 1]);
  int32_t j = n - 1;
  for (; j > i; --j) {
    const TPt3d d = Dir(v[j], at(j - 1));
    if (Cross2(prev, d) > kSame) break;
    prev = d;
  }
  if (i != j) {
    const TPt3d e = Dir(at(i - 1), v[i]);
    const TPt3d left{-e.y, e.x, 0};
    const TPt3d D = Dir(v[i], v[j]);
    if (Dot(left, D) > kSame && Cross2(D, Dir(v[j], at(j + 1))) > kSame) {
      ++i;
      --j;
    }
  }
  const int32_t m = n - j - 1 + i;
  // m is the number of vertices left: 5 for n 8, i 3 and j 5. Fewer than three enclose no area,
  // and m equal to i means that nothing follows the cut.
  if (m < 3 || m <= i || j < i) return false;
  v.erase(v.begin() + i, v.begin() + j + 1);
  const int32_t k = i % m;
  const int32_t p = (k - 1 + m) % m;
  const TPt3d dd = Dir(v[p], v[k]);
  const TPt3d nn{dd.y, -dd.x, 0};
  CellVertex& pv = v[p];
  if (pv.normalCount == 0) pv.normal[0] = nn;
  pv.normal[1] = nn;
  pv.normalCount = 2;
  // Double first saves the leaving normal of a smooth vertex in normal[1]; writing normal[0]
  // before that would lose it.
  Double(v[k]);
  v[k].normal[0] = nn;
  cell.closed = 1;
  cell.single = 1;
  return true;
}

namespace {

Polygon PolygonOfCell(const ProfileCell& cell) {
  Polygon poly;
  for (const CellVertex& v : cell.points) {
    PolyVertex p;
    p.x = v.x;
    p.y = v.y;
    p.z = v.z;
    p.tag = v.tag;
    poly.push_back(p);
  }
  return poly;
}

CellRef CellOfPiece(const Polygon& p, const ProfileCell& model) {
  auto c = std::make_shared<ProfileCell>();
  const size_t n = p.size();
  auto normal = [&](size_t a, size_t b) {
    TPt3d d{p[b].y - p[a].y, -(p[b].x - p[a].x), 0};
    d.normalize(1.0, kTiny);
    return d;
  };
  for (size_t i = 0; i < n; ++i) {
    CellVertex v;
    v.x = p[i].x;
    v.y = p[i].y;
    v.z = p[i].z;
    v.normalCount = 2;
    v.normal[0] = normal((i + n - 1) % n, i);
    v.normal[1] = normal(i, (i + 1) % n);
    v.tag = p[i].tag;
    c->points.push_back(v);
  }
  c->closed = 1;
  c->single = 1;
  c->shankEnd = c->tipStart = -1;
  c->flags = model.flags;
  return c;
}

}  // namespace

bool SplitCellConvex(const ProfileCell& cell, CellList& out) {
  if (cell.points.size() < 4) return false;
  std::vector<Polygon> pieces;
  if (SplitPolygonConvex(PolygonOfCell(cell), pieces) == 0 || pieces.empty()) return false;
  for (const Polygon& p : pieces) out.push_back(CellOfPiece(p, cell));
  return true;
}

bool CellHitAlong(const ProfileCell& cell, const TPt3d& p, const TPt3d& d, double b, double c, double& t) {
  TPt3d hit;
  if (!SegmentHitsPolygon(PolygonOfCell(cell), p, d, hit)) return false;
  t = b * hit.x + c * hit.y;
  return true;
}
