#include "toolpaths/tests/lathe/rough_oracles.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "geometry/tests/support/bg_overlays.h"

namespace roughtest {

namespace {

using BPt = oracle::Pt;
using BPoly = oracle::Poly;
using BMulti = oracle::Multi;
using BLine = oracle::Line;
using oracle::Area;
using oracle::ToPoly;

BMulti Grow(const BMulti& m, double d, int perCircle) {
  if (d == 0) return m;
  return oracle::Buffer(m, d, perCircle);
}

// The disc of radius r swept along one straight move.
BMulti DiscAlong(const TPt3d& a, const TPt3d& b, double r, int perCircle) {
  const bool point = oracle::Distance(BPt(a.x, a.y), BPt(b.x, b.y)) < 1e-12;
  if (point) return oracle::Buffer(BPt(a.x, a.y), r, perCircle);
  return oracle::Buffer(BLine{BPt(a.x, a.y), BPt(b.x, b.y)}, r, perCircle);
}

// United pairwise: each union then works on pieces of similar size.
BMulti UnitePairwise(std::vector<BMulti> pieces) {
  while (pieces.size() > 1) {
    std::vector<BMulti> next;
    for (size_t k = 0; k + 1 < pieces.size(); k += 2)
      next.push_back(oracle::Union(pieces[k], pieces[k + 1]));
    if (pieces.size() % 2 == 1) next.push_back(std::move(pieces.back()));
    pieces.swap(next);
  }
  return pieces.empty() ? BMulti{} : std::move(pieces.front());
}

BMulti SweptUncached(const Moves& moves, double r, int perCircle) {
  std::vector<BMulti> pieces;
  for (const auto& m : moves) pieces.push_back(DiscAlong(m.first, m.second, r, perCircle));
  return UnitePairwise(std::move(pieces));
}

// A test measures one toolpath several ways, each starting from the same sweep: the last one
// is kept, keyed by everything it is made from, so that it is built once.
const BMulti& Swept(const Moves& moves, double r, int perCircle) {
  struct Last {
    Moves moves;
    double r = 0;
    int perCircle = 0;
    BMulti swept;
    bool made = false;
  };
  static Last last;
  if (!last.made || last.r != r || last.perCircle != perCircle || last.moves != moves) {
    last.swept = SweptUncached(moves, r, perCircle);
    last.moves = moves;
    last.r = r;
    last.perCircle = perCircle;
    last.made = true;
  }
  return last.swept;
}

// The union of parts [first, last), halves first, so that each union stays small.
BMulti UniteRange(const std::vector<BMulti>& parts, size_t first, size_t last) {
  if (last == first) return {};
  if (last - first == 1) return parts[first];
  const size_t mid = first + (last - first) / 2;
  return oracle::Union(UniteRange(parts, first, mid), UniteRange(parts, mid, last));
}

// The moves with collinear overlapping pieces merged into one; moves without length as points.
Moves MergedMoves(const Moves& moves) {
  struct Piece {
    TPt3d u;
    double offset;
    std::vector<std::pair<double, double>> spans;
  };
  std::map<std::pair<long long, long long>, Piece> lines;
  Moves out;
  for (const auto& m : moves) {
    const double dx = m.second.x - m.first.x, dy = m.second.y - m.first.y;
    const double len = std::hypot(dx, dy);
    if (len < 1e-12) {
      out.push_back({m.first, m.first});
      continue;
    }
    TPt3d u{dx / len, dy / len, 0};
    if (u.x < -1e-15 || (std::fabs(u.x) <= 1e-15 && u.y < 0)) u = TPt3d{-u.x, -u.y, 0};
    const double offset = u.x * m.first.y - u.y * m.first.x;
    const auto key = std::make_pair(std::llround(std::atan2(u.y, u.x) * 1e9),
                                    std::llround(offset * 1e8));
    Piece& p = lines[key];
    p.u = u;
    p.offset = offset;
    const double t0 = u.x * m.first.x + u.y * m.first.y, t1 = u.x * m.second.x + u.y * m.second.y;
    p.spans.push_back({std::min(t0, t1), std::max(t0, t1)});
  }
  for (auto& [key, p] : lines) {
    std::sort(p.spans.begin(), p.spans.end());
    const auto at = [&](double t) {
      return TPt3d{t * p.u.x - p.offset * p.u.y, t * p.u.y + p.offset * p.u.x, 0};
    };
    double lo = p.spans.front().first, hi = p.spans.front().second;
    for (const auto& s : p.spans) {
      if (s.first > hi + 1e-9) {
        out.push_back({at(lo), at(hi)});
        lo = s.first;
      }
      hi = std::max(hi, s.second);
    }
    out.push_back({at(lo), at(hi)});
  }
  return out;
}

BPoly Placed(const Ring& outline, const TPt3d& at) {
  BPoly p;
  for (const TPt3d& q : outline) p.outer().push_back(BPt(at.x + q.x, at.y + q.y));
  oracle::Correct(p);
  return p;
}

// The outline moved along one straight move: the outline at its two ends and each edge's
// parallelogram.
// Whether the outline turns one way only at every corner (straight corners allowed).
bool Convex(const Ring& outline) {
  int sign = 0;
  for (size_t k = 0; k < outline.size(); ++k) {
    const TPt3d& p = outline[k];
    const TPt3d& q = outline[(k + 1) % outline.size()];
    const TPt3d& s = outline[(k + 2) % outline.size()];
    const double c = (q.x - p.x) * (s.y - q.y) - (q.y - p.y) * (s.x - q.x);
    if (std::fabs(c) < 1e-15) continue;
    const int here = c > 0 ? 1 : -1;
    if (sign != 0 && here != sign) return false;
    sign = here;
  }
  return true;
}

BMulti OutlineAlong(const Ring& outline, const TPt3d& a, const TPt3d& b) {
  std::vector<BMulti> parts{BMulti{Placed(outline, a)}};
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (std::hypot(dx, dy) < 1e-12) return parts.front();
  // A convex outline moved along a line sweeps the convex hull of its two ends: the same set
  // as the union below, built without a union per edge.
  if (Convex(outline)) {
    oracle::Cloud corners;
    for (const TPt3d& q : outline) {
      corners.push_back(BPt(a.x + q.x, a.y + q.y));
      corners.push_back(BPt(b.x + q.x, b.y + q.y));
    }
    return BMulti{oracle::ConvexHull(corners)};
  }
  parts.push_back(BMulti{Placed(outline, b)});
  for (size_t k = 0; k < outline.size(); ++k) {
    const TPt3d& p = outline[k];
    const TPt3d& q = outline[(k + 1) % outline.size()];
    if (std::fabs((q.x - p.x) * dy - (q.y - p.y) * dx) < 1e-12) continue;
    BPoly side;
    for (const TPt3d& c : {TPt3d{p.x + a.x, p.y + a.y, 0}, TPt3d{q.x + a.x, q.y + a.y, 0},
                           TPt3d{q.x + b.x, q.y + b.y, 0}, TPt3d{p.x + b.x, p.y + b.y, 0}})
      side.outer().push_back(BPt(c.x, c.y));
    oracle::Correct(side);
    parts.push_back(BMulti{side});
  }
  return UniteRange(parts, 0, parts.size());
}

BMulti OutlineSwept(const Ring& outline, const Moves& moves) {
  std::vector<BMulti> parts;
  for (const auto& m : MergedMoves(moves)) parts.push_back(OutlineAlong(outline, m.first, m.second));
  return UniteRange(parts, 0, parts.size());
}

BMulti OutlineLeft(const Ring& bar, const Ring& outline, const Moves& moves) {
  return oracle::Difference(BMulti{ToPoly(bar)}, OutlineSwept(outline, moves));
}
}  // namespace

std::vector<Ring> BoxMinusGrown(const CBox3d& box, const Ring& part, double d, int perCircle) {
  const Ring rect = {{box.min.x, box.min.y, 0}, {box.max.x, box.min.y, 0},
                     {box.max.x, box.max.y, 0}, {box.min.x, box.max.y, 0}};
  BMulti grown = Grow(BMulti{ToPoly(part)}, d, perCircle);
  const BMulti diff = oracle::Difference(BMulti{ToPoly(rect)}, grown);
  std::vector<Ring> out;
  for (const BPoly& p : diff) {
    Ring ring;
    // Clockwise in Boost: read backwards for counter-clockwise, without the closing point.
    const auto& o = p.outer();
    for (size_t k = o.size() - 1; k-- > 0;) ring.push_back(TPt3d{o[k].x(), o[k].y(), 0});
    out.push_back(ring);
  }
  return out;
}

double SweptInside(const Moves& moves, double r, const Ring& part, double d, int perCircle) {
  const BMulti zone = Grow(BMulti{ToPoly(part)}, d, perCircle);
  return Area(oracle::Intersection(Swept(moves, r, perCircle), zone));
}

std::vector<RapidCut> RapidsIntoMaterial(const PathMoves& moves, double r, const Ring& bar,
                                         double d, double minArea, int perCircle,
                                         const Ring* feedOutline) {
  const BMulti b{ToPoly(bar)};
  const bool outline = feedOutline && !feedOutline->empty();
  // How far a feed's sweep reaches from its move, for a first test by boxes.
  double reachLo[2] = {-r, -r}, reachHi[2] = {r, r};
  if (outline) {
    for (const TPt3d& q : *feedOutline) {
      reachLo[0] = std::min(reachLo[0], q.x);
      reachLo[1] = std::min(reachLo[1], q.y);
      reachHi[0] = std::max(reachHi[0], q.x);
      reachHi[1] = std::max(reachHi[1], q.y);
    }
  }
  struct Feed {
    size_t index;
    oracle::Box box;
    bool made = false;
    BMulti swept;
  };
  std::vector<Feed> feeds;
  std::vector<RapidCut> out;
  for (size_t k = 0; k < moves.size(); ++k) {
    const PathMove& m = moves[k];
    if (!m.rapid) {
      const BPt lo(std::min(m.from.x, m.to.x) + reachLo[0], std::min(m.from.y, m.to.y) + reachLo[1]);
      const BPt hi(std::max(m.from.x, m.to.x) + reachHi[0], std::max(m.from.y, m.to.y) + reachHi[1]);
      feeds.push_back(Feed{k, oracle::Box(lo, hi)});
      continue;
    }
    BMulti uncut = oracle::Intersection(DiscAlong(m.from, m.to, r - d, perCircle), b);
    if (Area(uncut) <= minArea) continue;
    // Take away each earlier feed's sweep that can reach it, until nothing worth a cut is left.
    const oracle::Box near = oracle::Envelope(uncut);
    // Latest first: the feeds just before a rapid are the ones that cleared its way, so the
    // walk mostly stops after a few, and the sweeps of far older feeds are never built. The
    // order does not change the result: what is left only shrinks, and a rapid is reported
    // only once every feed has been taken away.
    for (auto it = feeds.rbegin(); it != feeds.rend(); ++it) {
      Feed& f = *it;
      if (oracle::Disjoint(f.box, near)) continue;
      if (!f.made) {
        const PathMove& g = moves[f.index];
        f.swept = outline ? OutlineAlong(*feedOutline, g.from, g.to)
                          : DiscAlong(g.from, g.to, r, perCircle);
        f.made = true;
      }
      uncut = oracle::Difference(uncut, f.swept);
      if (Area(uncut) <= minArea) break;
    }
    const double area = Area(uncut);
    if (area > minArea) out.push_back(RapidCut{k, m.from, m.to, area});
  }
  return out;
}

double SweptOutsideRegion(const Moves& moves, double r, const Ring& bar,
                          const std::vector<Ring>& region, double d, int perCircle) {
  BMulti held;
  for (const Ring& ring : region) held = oracle::Union(held, BMulti{ToPoly(ring)});
  const BMulti cut = oracle::Intersection(Swept(moves, r, perCircle), BMulti{ToPoly(bar)});
  return Area(oracle::Difference(cut, Grow(held, d, perCircle)));
}

namespace {

// The symmetric difference of what the disc leaves of bar and the best it can leave.
BMulti StockLeftDifference(const Ring& bar, const Moves& moves, double r, const Ring& part,
                           double a, int perCircle) {
  const BMulti b{ToPoly(bar)};
  const BMulti left = oracle::Difference(b, Swept(moves, r, perCircle));
  const BMulti reach = Grow(Grow(BMulti{ToPoly(part)}, a + r, perCircle), -r, perCircle);
  return oracle::SymDifference(left, oracle::Intersection(b, reach));
}

}  // namespace

double StockLeftError(const Ring& bar, const Moves& moves, double r, const Ring& part, double a,
                      int perCircle) {
  return Area(StockLeftDifference(bar, moves, r, part, a, perCircle));
}

double StockLeftErrorInBox(const Ring& bar, const Moves& moves, double r, const Ring& part,
                           double a, const CBox3d& box, int perCircle) {
  const Ring rect = {{box.min.x, box.min.y, 0}, {box.max.x, box.min.y, 0},
                     {box.max.x, box.max.y, 0}, {box.min.x, box.max.y, 0}};
  return Area(oracle::Intersection(StockLeftDifference(bar, moves, r, part, a, perCircle),
                                    BMulti{ToPoly(rect)}));
}

double OutlineSweptInside(const Ring& outline, const Moves& moves, const Ring& part, double d,
                          int perCircle) {
  const BMulti zone = Grow(BMulti{ToPoly(part)}, d, perCircle);
  return Area(oracle::Intersection(OutlineSwept(outline, moves), zone));
}

double OutlineLeftInBox(const Ring& bar, const Ring& outline, const Moves& moves, const CBox3d& box) {
  const Ring rect = {{box.min.x, box.min.y, 0}, {box.max.x, box.min.y, 0},
                     {box.max.x, box.max.y, 0}, {box.min.x, box.max.y, 0}};
  return Area(oracle::Intersection(OutlineLeft(bar, outline, moves), BMulti{ToPoly(rect)}));
}

double OutlineLeftMismatch(const Ring& bar, const Ring& outline, const Moves& moves,
                           const std::vector<Ring>& stock) {
  std::vector<BMulti> rings;
  for (const Ring& r : stock) rings.push_back(BMulti{ToPoly(r)});
  return Area(oracle::SymDifference(OutlineLeft(bar, outline, moves),
                                     UniteRange(rings, 0, rings.size())));
}

}  // namespace roughtest
