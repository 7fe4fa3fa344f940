/*
 * Links the end of a lathe path to a target point, either round the remaining stock or by a plain
 * route over a clearance level. JoinPathTo asks TryRapidFacets first when the record calls for it
 * and falls back to the plain route when that returns false. A stock link is built in a scratch
 * path from a feed-out, an L of two rapids and a feed-in. Where the L meets the first stock shape,
 * ChooseFacetSide picks the way round, and PreFacet and PostFacet replace the L with rapids lifted
 * over that boundary stretch. The scratch path reaches the caller's path only after the tries have
 * ended.
 */
#include "toolpaths/lathefinish/finish_joins.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "geometry/plane_geom.h"
#include "geometry/arc_measures.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_probe.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathefinish/finish_links.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/lathestock/lathe_regions.h"

namespace {
constexpr OpInfoField<uint8_t> kRapidLink{520};
constexpr OpInfoField<uint8_t> kAvoidStock{521};
constexpr OpInfoField<uint8_t> kOwnAllowanceFlag{522};
constexpr OpInfoField<double> kOwnAllowance{524};

// Only the end points in x and y are compared, so a move along z alone is flat.
bool FlatInPlan(const CFeature& f) {
  const TPt3d s = f.start(), e = f.end();
  return std::fabs(s.x - e.x) <= xAccuracy && std::fabs(s.y - e.y) <= xAccuracy;
}
}  // namespace

// The longer leg comes first: from (0, 0) to (10, 3) the corner is (10, 0), from (0, 0) to (3, 10)
// it is (0, 10). Equal legs go along y first.
TPt3d FacetCorner(const TPt3d& a, const TPt3d& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return std::fabs(dx) > std::fabs(dy) ? TPt3d{b.x, a.y, a.z} : TPt3d{a.x, b.y, a.z};
}

// Makes p end where q starts, at the intersection of their lines, with each move keeping its own
// z. Without an intersection the gap is closed from one side: q is pulled back to p's end if p has
// no length, otherwise p is led on to q's start.
void ClipFacet(CFeature& p, CFeature& q) {
  TPt3d m;
  if (LineLineIntersectPt(trLineGeo{p.start(), p.end()}, trLineGeo{q.start(), q.end()}, 5e-5, m)) {
    m.z = p.end().z;
    q.set_start(TPt3d{m.x, m.y, q.start().z});
    p.set_end(m);
  } else if (FlatInPlan(p)) {
    q.set_start(p.end());
  } else {
    p.set_end(q.start());
  }
}

namespace {
// An odd number of hits along a strict link: the try is given up.
struct LineHitsException {};

// The stock's first shape: its features in path order, wrapping from last to first.
struct StockLoop {
  CPath* path;
  int32_t first, last;
  int32_t next(int32_t i) const { return i >= last ? first : i + 1; }
};

// Copies of the boundary stretch from hit a to hit b in the loop's own order, cut at both hits;
// each with the loop index it came from. Copies without length in plan are left out.
void Stretch(const StockLoop& loop, const LoopHit& a, const LoopHit& b, std::vector<CFeature>& out,
             std::vector<int32_t>* index = nullptr) {
  out.clear();
  if (index) index->clear();
  int32_t i = a.index;
  if (i < loop.first || i > loop.last || b.index < loop.first || b.index > loop.last) return;
  // One step more than the loop has features (4 features give 5 steps), so the walk ends even when
  // the feature at b.index cannot be read and the return below is not reached.
  const int32_t limit = loop.last - loop.first + 2;
  for (int32_t step = 0; step < limit; ++step) {
    CFeature f;
    if (loop.path->get(i, f)) {
      if (step == 0) f.set_start(a.pt());
      const bool end = i == b.index;
      if (end) f.set_end(b.pt());
      if (IsMoveElemKind(f.type) && f.type != kFeatDwell && !FlatInPlan(f)) {
        out.push_back(f);
        if (index) index->push_back(i);
      }
      if (end) return;
    }
    i = loop.next(i);
  }
}

bool CollectLineHits(const CFeature* moves, int32_t n, CLoopReader& reader, int32_t u, bool strict,
                     LoopHit& first, LoopHit& lastHit) {
  std::vector<LoopHit> hits;
  FeaturePair pair;
  for (int32_t i = 0; i < n; ++i) {
    pair.probe = moves[i];
    pair.mode = u;
    pair.commit_last_vertex = 1;
    // The flag follows the parity of the hits gathered so far, over all earlier moves. The pair
    // itself also lives across the moves, so a hit it carries from one move is still there for the
    // next and for the odd-count step below.
    pair.callback_flag = hits.size() % 2 == 0 ? 1 : 0;
    reader.collect_intersections(pair, &ProbeTransitionsLoose);
    for (LoopHit h : pair.hits) {
      // Stamped with the move's position in the chain, because TryRapidFacet later uses it to find
      // which leg was hit first.
      h.probe_index = i;
      hits.push_back(h);
    }
  }
  // The facet code works with a pair of hits, so an odd count gets one more: the carried hit if
  // there is one, else a hit found along rays from the end of the last move.
  if (hits.size() % 2 == 1 && n > 0) {
    bool have = false;
    LoopHit taken{};
    if (pair.carried.valid) {
      taken = pair.carried.hit;
      have = true;
    } else {
      const TPt3d from = moves[n - 1].end();
      double angle = 154.6;
      // Up to four rays, each turned 90 degrees further: 154.6, 244.6, 334.6 and 424.6. Another
      // ray is tried only while nothing was taken and the ray's start lies on the loop.
      for (int32_t ray = 0; ray < 4; ++ray, angle += 90) {
        pair.clear_carried();
        pair.set_line_probe(from, PointOnCircleAt(from, angle, 999999.9));
        reader.collect_intersections(pair, nullptr);
        if (!pair.hits.empty() && pair.hits.front().probe_place == 2) {
          taken = pair.hits.front();
          have = true;
          break;
        }
        if (!pair.hits.empty() && pair.carried.valid) {
          taken = pair.carried.hit;
          have = true;
          break;
        }
        if (!pair.start_on_loop || ray == 3) {
          if (pair.carried.valid) {
            taken = pair.carried.hit;
            have = true;
          }
          break;
        }
      }
    }
    // A hit at the same place as the last one is not added, so the count stays odd. A strict
    // search then gives up below, while a loose one goes on if it has at least two hits.
    if (have && (hits.empty() || std::fabs(taken.point[0] - hits.back().point[0]) > xAccuracy ||
                 std::fabs(taken.point[1] - hits.back().point[1]) > xAccuracy)) {
      taken.probe_index = n - 1;
      hits.push_back(taken);
    }
  }
  if (strict && hits.size() % 2 == 1) throw LineHitsException{};
  if (hits.size() < 2) return false;
  // Hits in between are passed over: with four hits the facets span from the first to the fourth.
  first = hits.front();
  lastHit = hits.back();
  return true;
}

// Hits of the moves with the whole stock loop, or, given hits, with the stretch between them
// (from h1 to h2 for side 0, from h2 to h1 for side 1). Hit indices are loop indices.
bool FindFacetHits(const CFeature* moves, int32_t n, const LoopHit* h1, const LoopHit* h2,
                   const StockLoop& loop, int32_t u, int32_t side, bool strict, LoopHit& out1,
                   LoopHit& out2) {
  if (!h1 || !h2) {
    CPathReader rd(loop.path, loop.first, loop.last);
    return CollectLineHits(moves, n, rd, u, strict, out1, out2);
  }
  std::vector<CFeature> part;
  std::vector<int32_t> index;
  Stretch(loop, side == 0 ? *h1 : *h2, side == 0 ? *h2 : *h1, part, &index);
  // A stretch without any length in plan cannot be hit, so the caller takes its move as clear of
  // it.
  if (part.empty()) return false;
  CPath tmp;
  if (!tmp.open(2, -1)) return false;
  for (const CFeature& f : part) tmp.append(f);
  CPathReader rd(&tmp);
  if (!CollectLineHits(moves, n, rd, u, strict, out1, out2)) return false;
  for (LoopHit* h : {&out1, &out2}) {
    // The reader counts in the temporary path, so its index is mapped back to the loop. If the
    // stretch came from loop features 5, 0 and 1, a hit on copy 1 becomes loop index 0. Without
    // this the next Stretch would start at the wrong feature.
    if (h->index >= 0 && size_t(h->index) < index.size()) h->index = index[size_t(h->index)];
  }
  return true;
}

// Grows in x and y only; features that give no box are skipped, and an empty stretch returns the
// box as constructed.
CBox3d StretchBox(const StockLoop& loop, const LoopHit& a, const LoopHit& b) {
  std::vector<CFeature> part;
  Stretch(loop, a, b, part);
  CBox3d box;
  CFeature g;
  for (CFeature& f : part) {
    CBox3d fb;
    if (f.bbox(fb)) {
      box.min.x = std::min(box.min.x, fb.min.x);
      box.min.y = std::min(box.min.y, fb.min.y);
      box.max.x = std::max(box.max.x, fb.max.x);
      box.max.y = std::max(box.max.y, fb.max.y);
    }
  }
  return box;
}

// Decides a comparison chain: the first pair that differs by more than xAccuracy.
struct Cmp {
  double a, b;
  bool less;  // true: C = a < b, false: C = a > b
};
// If no pair differs by more than xAccuracy, the last pair decides by its exact values, and equal
// values give 0. For {1, 1, less} then {4, 2, greater} the first pair ties and 4 > 2 gives 1.
int32_t Chain(std::initializer_list<Cmp> chain) {
  const Cmp* lastCmp = nullptr;
  for (const Cmp& c : chain) {
    lastCmp = &c;
    if (std::fabs(c.a - c.b) > xAccuracy) break;
  }
  if (!lastCmp) return 0;
  return (lastCmp->less ? lastCmp->a < lastCmp->b : lastCmp->a > lastCmp->b) ? 1 : 0;
}
}  // namespace

// Answers 0 for the stretch from h1 to h2 and 1 for the one from h2 to h1, by comparing their
// boxes (suffix 1 and 2). For codes 0 and 0 with lowest y values 2 and 5, 2 < 5 gives 1, so the
// stretch that stays higher wins. The code at the link's start picks the case and the code at its
// end the order of comparisons; an unlisted start code gives 0.
int32_t ChooseFacetSide(int32_t q1, int32_t q2, CPathRgn& stock, const LoopHit& h1,
                        const LoopHit& h2) {
  if (stock.shapes().empty()) return 0;
  const StockLoop loop{stock.path(), stock.shapes()[0].first, stock.shapes()[0].last};
  const CBox3d b1 = StretchBox(loop, h1, h2), b2 = StretchBox(loop, h2, h1);
  const double x1 = b1.min.x, X1 = b1.max.x, y1 = b1.min.y, Y1 = b1.max.y;
  const double x2 = b2.min.x, X2 = b2.max.x, y2 = b2.min.y, Y2 = b2.max.y;
  auto in = [](int32_t v, std::initializer_list<int32_t> set) {
    for (int32_t s : set) if (s == v) return true;
    return false;
  };
  switch (q1) {
    case 0:
      if (q2 == 0) return Chain({{y1, y2, true}, {Y1, Y2, true}});
      if (in(q2, {1, 3})) return Chain({{x1, x2, true}, {X1, X2, true}, {Y1, Y2, true}});
      if (in(q2, {2, 4})) return Chain({{X1, X2, false}, {x1, x2, false}, {Y1, Y2, true}});
      return Chain({{Y1, Y2, true}});
    case 1:
      if (in(q2, {0, 3})) return Chain({{x1, x2, true}, {X1, X2, true}, {y1, y2, false}});
      if (q2 == 1) return Chain({{Y1, Y2, false}, {y1, y2, false}});
      if (in(q2, {2, 4})) return Chain({{Y1, Y2, true}, {y1, y2, false}});
      return Chain({{y1, y2, false}});
    case 2:
      if (in(q2, {0, 4})) return Chain({{X1, X2, false}, {x1, x2, false}, {y1, y2, false}});
      if (in(q2, {1, 3})) return Chain({{Y1, Y2, true}, {y1, y2, false}});
      if (q2 == 2) return Chain({{Y1, Y2, false}, {y1, y2, false}});
      return Chain({{y1, y2, false}});
    case 3:
      if (in(q2, {0, 1, 3})) return Chain({{x1, x2, true}, {X1, X2, true}});
      if (in(q2, {2, 4})) return Chain({{Y1, Y2, true}, {X1, X2, true}});
      return Chain({{X1, X2, true}});
    case 4:
      if (in(q2, {0, 2, 4})) return Chain({{X1, X2, false}, {x1, x2, false}});
      if (in(q2, {1, 3})) return Chain({{Y1, Y2, true}, {x1, x2, false}});
      return Chain({{x1, x2, false}});
    default:
      return 0;
  }
}

namespace {
// What stays fixed during one try: the link's ends after feed-out and before feed-in, the stock's
// direction flag u, the chosen side and the loop, which only points at the stock's path.
struct FacetCtx {
  TPt3d a, b;
  int32_t u, side;
  StockLoop loop;
  bool strict;
};

// Shifts g parallel to itself until it is level with the highest point of the chosen stretch. The
// work is done in a turned frame where g lies along x and the lift is always towards +y, then
// turned back. The level starts at g's own height, so g is never lowered.
void FacetLift(CFeature& g, const LoopHit& h1, const LoopHit& h2, const FacetCtx& c) {
  TPt3d t;
  const TPt3d gs = g.start(), ge = g.end();
  const double len = std::hypot(ge.x - gs.x, ge.y - gs.y);
  if (len <= 0) return;  // no direction to lift along
  t = TPt3d{(ge.x - gs.x) / len, (ge.y - gs.y) / len, 0};
  trMatrix q, back;
  double d;
  // Lifting to the right of g needs g to point to -x in the turned frame, lifting to the left
  // needs +x. A move already within about 0.57 degrees of that direction (cosine 0.99995) is not
  // turned; its small tilt disappears because both ends get the same y.
  if ((c.u == 0) != (c.side == 0)) {
    d = -1;
    if (t.x <= -0.99995) GetIdentityMatrix(q), GetIdentityMatrix(back);
    else RotationMatrix(q, TPt3d{0, 0, 1}, t.y, -t.x), RotationMatrix(back, TPt3d{0, 0, 1}, -t.y, -t.x);
  } else {
    d = 1;
    if (t.x >= 0.99995) GetIdentityMatrix(q), GetIdentityMatrix(back);
    else RotationMatrix(q, TPt3d{0, 0, 1}, -t.y, t.x), RotationMatrix(back, TPt3d{0, 0, 1}, t.y, t.x);
  }
  g.transform(q);
  double h = g.start().y;
  TPt3d a = c.a, b = c.b;
  TransformPos2d(a, q);
  TransformPos2d(b, q);
  // The link's ends raise the level only when a to b runs the same way along x as g does.
  if ((d > 0) == (b.x > a.x)) h = std::max({h, a.y, b.y});
  std::vector<CFeature> part;
  Stretch(c.loop, c.side == 0 ? h1 : h2, c.side == 0 ? h2 : h1, part);
  for (CFeature& f : part) {
    f.transform(q);
    double m;
    if (f.max_coord(1, m)) h = std::max(h, m);
  }
  TPt3d s = g.start(), e = g.end();
  s.y = h;
  e.y = h;
  g.set_start(s);
  g.set_end(e);
  g.transform(back);
}

// Writes the rapids that lead from a up to the lifted g. A move e leaves a at right angles to g;
// if e meets the stretch itself, the recursion lifts e and writes the moves before it first, so
// the buffer receives them in travel order. g is only lifted and clipped here, and PostFacet
// writes it.
void PreFacet(CFeature& g, const LoopHit& h1, const LoopHit& h2, const FacetCtx& c,
              PathBuffer& buffer, int depth = 0) {
  FacetLift(g, h1, h2, c);
  const TPt3d gs = g.start(), ge = g.end();
  const double gx = ge.x - gs.x, gy = ge.y - gs.y;
  // v points to the side g was lifted to, so this test must agree with the one in FacetLift. With
  // u 0 and side 1, a g from (0, 0) to (10, 0) gives (0, -10), to its right.
  const TPt3d v = (c.side == (c.u == 0 ? 1 : 0)) ? TPt3d{gy, -gx, 0} : TPt3d{-gy, gx, 0};
  CFeature e = MakeLatheMove(kFeatRapid, c.a, TPt3d{c.a.x + v.x, c.a.y + v.y, c.a.z});
  TPt3d m;
  if (LineLineIntersectPt(trLineGeo{e.start(), e.end()}, trLineGeo{gs, ge}, 5e-5, m)) {
    e.set_end(TPt3d{m.x, m.y, c.a.z});
  }
  LoopHit k1, k2;
  // The hits narrow the stretch for the next level, and the depth limit of 16 bounds the
  // recursion.
  if (depth < 16 && FindFacetHits(&e, 1, &h1, &h2, c.loop, c.u, c.side, c.strict, k1, k2)) {
    PreFacet(e, k1, k2, c, buffer, depth + 1);
  }
  ClipFacet(e, g);
  buffer.add(e);
}

// The counterpart at b, done as a loop: each round writes the current move and replaces it with
// one at right angles that ends at b. If that one hits the stretch, it is lifted and needs a
// further move after it. The hits are taken by value because each round narrows them.
void PostFacet(CFeature& g, LoopHit h1, LoopHit h2, const FacetCtx& c, PathBuffer& buffer) {
  for (int round = 0; round < 16; ++round) {
    CFeature p = g;
    const TPt3d ps = p.start(), pe = p.end();
    const double gx = pe.x - ps.x, gy = pe.y - ps.y;
    const TPt3d v = (c.side == (c.u == 1 ? 1 : 0)) ? TPt3d{gy, -gx, 0} : TPt3d{-gy, gx, 0};
    TPt3d start{c.b.x - v.x, c.b.y - v.y, c.b.z};
    TPt3d m;
    if (LineLineIntersectPt(trLineGeo{start, c.b}, trLineGeo{ps, pe}, 5e-5, m)) start = m;
    start.z = c.b.z;
    g = MakeLatheMove(kFeatRapid, start, c.b);
    LoopHit k1, k2;
    const bool more = FindFacetHits(&g, 1, &h1, &h2, c.loop, c.u, c.side, c.strict, k1, k2);
    if (more) {
      h1 = k1;
      h2 = k2;
      FacetLift(g, h1, h2, c);
    }
    ClipFacet(p, g);
    buffer.add(p);
    if (!more) break;
  }
  // The loop leaves one move unwritten. When it stopped for lack of hits, that move was not
  // lifted, so it still ends at b.
  buffer.add(g);
}

bool TryRapidFacet(TPt3d a, TPt3d b, int32_t q1, int32_t q2, int32_t mode, int32_t tool,
                   bool xPlus, CPathRgn& stock, double k, bool strict, CPath& link, bool& out) {
  out = false;
  try {
    // The whole link is worked out in the plane z = 0.
    a.z = 0;
    b.z = 0;
    // After a feed-out the rapids must begin where it ended, so a moves to the link's new last
    // point.
    if (MaxFeedOut(a, mode, tool, xPlus, q1, q2, stock, k, false, link)) {
      link.last_point(&a, nullptr);
    }
    // The feed-in is needed now, because its first move fixes where the rapids must end, but it
    // belongs after them. It waits in its own path until the rapids are in the link.
    CPath feed;
    if (!feed.open(2, -1)) return false;
    if (FeedIn(b, mode, tool, xPlus, q1, q2, false, stock, k, false, feed)) {
      CFeature f;
      for (int32_t i = 0; i < feed.count(); ++i) {
        if (feed.get(i, f) && IsMoveElemKind(f.type)) {
          b = f.start();
          break;
        }
      }
    }
    const TPt3d corner = FacetCorner(a, b);
    CFeature moves[2] = {MakeLatheMove(kFeatRapid, a, corner), MakeLatheMove(kFeatRapid, corner, b)};
    // A corner shared with b leaves no second rapid: it has no length and no direction.
    const int32_t n = FlatInPlan(moves[1]) ? 1 : 2;
    const StockLoop loop{stock.path(), stock.shapes()[0].first, stock.shapes()[0].last};
    const int32_t u = stock.direction() ? 1 : 0;
    {
      // The block ends the buffer's life before the feed-in is appended, so moves it still holds
      // cannot land behind it.
      PathBuffer buffer(&link, PathBufParams());
      LoopHit h1{}, h2{};
      const bool w = FindFacetHits(moves, n, nullptr, nullptr, loop, u, 0, strict, h1, h2);
      out = w;
      if (w) {
        const FacetCtx c{a, b, u, ChooseFacetSide(q1, q2, stock, h1, h2), loop, strict};
        // Starts from the leg that was hit first; the clamp keeps the index inside the legs that
        // are in use.
        CFeature g = moves[std::clamp(h1.probe_index, 0, n - 1)];
        PreFacet(g, h1, h2, c, buffer);
        PostFacet(g, h1, h2, c, buffer);
      } else {
        for (int32_t i = 0; i < n; ++i) buffer.add(moves[i]);
      }
    }
    feed.copy_to(link);
    return true;
  } catch (const LineHitsException&) {
    // The buffer is destroyed before this handler runs, so anything it still writes to the link is
    // cleared here as well.
    link.clear();
    out = false;
    return false;
  }
}
}  // namespace

// False leaves the path untouched, which lets the caller use another route.
bool TryRapidFacets(CPath& path, const TPt3d& from, const TPt3d& to, int32_t q1, int32_t q2,
                    bool redraw, int32_t mode, int32_t tool, bool xPlus, double allowance,
                    bool* hit) {
  CPathRgn& stock = GetRemainingStock(tool, xPlus, allowance);
  if (stock.shapes().empty()) return false;
  CPath link;
  if (!link.open(2, -1)) return false;
  struct Try {
    int32_t mode;
    double k;
    bool strict;
  };
  std::vector<Try> tries;
  if (mode == 3) {
    // Mode 3 stands for mode 1 in two strict tries, then mode 2; other modes keep their value.
    // Both lists end with a try that is not strict, so an odd number of hits cannot end the last
    // one.
    tries = {{1, 3 * xAccuracy, true}, {1, 5 * xAccuracy, true}, {2, 5 * xAccuracy, false}};
  } else {
    tries = {{mode, 3 * xAccuracy, true}, {mode, 5 * xAccuracy, false}};
  }
  bool w = false;
  for (const Try& t : tries) {
    link.clear();
    if (TryRapidFacet(from, to, q1, q2, t.mode, tool, xPlus, stock, t.k, t.strict, link, w)) break;
  }
  if (redraw) {
    CFeature f;
    for (int32_t i = 0; i < link.count(); ++i)
      if (link.get(i, f)) DrawPathFeature(f, 1, 0);
  }
  if (hit) *hit = w;
  link.copy_to(path);
  return true;
}

double FinishLinkAllowance(const trOpInfo& record) {
  // The record's own allowance wins whenever its flag is set, even if the value is 0.
  if (record.get(kOwnAllowanceFlag)) return record.get(kOwnAllowance);
  return InfoUsesAutoClearance(record) ? PartClearanceDistance() : 0;
}

void JoinPathTo(CPath& path, const TPt3d& target, int32_t tool, const trOpInfo& record,
                bool facetRedraw, bool fastApproach) {
  TPt3d last;
  if (!path.last_point(&last, nullptr)) return;
  const double tol = UnitTolerance() * 2e-4;
  // A path that already ends at the target in x and y gets no link, whatever the z values are.
  if (std::fabs(last.x - target.x) <= tol && std::fabs(last.y - target.y) <= tol) return;
  const int32_t q = record.get(OpInfoCommon::kInsideOutside);
  const double a = FinishLinkAllowance(record);
  const bool inProcess = InfoUsesAutoClearance(record);
  const bool ownAllowance = record.get(kOwnAllowanceFlag) != 0;
  if (ownAllowance || inProcess || record.get(kAvoidStock)) {
    if (TryRapidFacets(path, last, target, q, q, facetRedraw, 0, tool,
                       IsOpCutXPlusAgreed(record, tool), a, nullptr)) {
      return;
    }
  }
  const int32_t axis = IdOdAxis(q), cross = 1 - axis;
  const double side = IdOdSide(q);
  TPt3d r = last;
  // Code 0 with tip radius 0.8 and clearance 50 gives level 50.8; code 1 with clearance 2 gives
  // -0.8 + 2 = 1.2.
  double level = side * GetLTlTipRad(tool) + record.get(OpInfoCommon::kClearance0);
  if (inProcess) {
    const double t = AxisCoord(target, axis);
    // A target beyond the level would put the crossing move on the wrong side of it, so the level
    // goes past the target by the allowance: for side +1, level 50.8, target 60 and allowance 5 it
    // becomes 65.
    if (side > 0 && t > level) level = t + a;
    if (side < 0 && level > t) level = t - a;
  }
  SetAxisCoord(r, axis, level);
  TPt3d over = r;
  SetAxisCoord(over, cross, AxisCoord(target, cross));
  PathBuffer buffer(&path, PathBufParams());
  // The control features enclose three moves: to the level along the ID/OD axis, across at that
  // level, then in to the target. A link from TryRapidFacets returns earlier and does not get them
  // from here.
  AddControl(buffer, StartEntryCT);
  buffer.add(MakeLatheMove(kFeatRapid, last, r));
  buffer.add(MakeLatheMove(kFeatRapid, r, over));
  // The last move is a rapid only if the caller and the record both allow it and no own allowance
  // is set; otherwise it is a LINE.
  const bool rapidIn = fastApproach && !ownAllowance && record.get(kRapidLink);
  buffer.add(MakeLatheMove(rapidIn ? kFeatRapid : kFeatLine, over, target));
  AddControl(buffer, EndEntryCT);
}
