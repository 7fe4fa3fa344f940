// Zig-zag passes from the crossing table of a fill: segments of neighbouring scan lines joined by
// walks along the loop both crossings lie on, and the joints between passes.
#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/store/stored_path.h"
#include "services/log.h"
#include "toolpaths/solidsupport/zigzag_fill.h"

namespace {

// A pass stops taking segments at this many points; walks after that still finish.
constexpr size_t kPassPointLimit = 10000;

const ScanCrossing& At(const ScanCrossingTable& t, int32_t line, int32_t c) {
  return t.lines[static_cast<size_t>(line)][static_cast<size_t>(c)];
}

int32_t LoopCount(int32_t loop) {
  int32_t n = 0;
  if (LoopElementCount(loop, &n) != 0) return 0;
  return n;
}

// Appends a point; the segment arriving at it from the entry before is given the sagitta.
void Emit(std::vector<ShapePoint>& out, double x, double y, double sagitta) {
  if (!out.empty()) out.back().sagitta = sagitta;
  out.push_back({x, y, 0});
}

bool Near(const TPt3d& a, const TPt3d& b, double u) { return std::fabs(a.x - b.x) <= u && std::fabs(a.y - b.y) <= u; }

// Sagitta of the arc piece between f and t through the point at parameter mid, signed by the
// walking direction against the arc's own.
bool ArcSagitta(int32_t loop, int32_t element, const TPt3d& f, const TPt3d& t, double mid, int32_t dir,
                double* sag) {
  TPt3d s, e, m;
  int32_t ccw = 0;
  if (LoopArcEnds(loop, element, &s, &e, &ccw) != 0) return false;
  const double u = UnitTolerance();
  const bool full = Near(s, e, u);
  if (!full && Near(f, t, u)) {
    *sag = 0;
    return true;
  }
  if (LoopPointAt(loop, element, mid, &m) != 0) return false;
  const double d = std::hypot(m.x - (f.x + t.x) / 2, m.y - (f.y + t.y) / 2);
  *sag = dir != ccw ? -d : d;
  return true;
}

bool LoopElementMarked(int32_t loop, int32_t element) {
  const ScanFillState* s = RunningScanFill();
  if (!s || loop < 0 || loop >= static_cast<int32_t>(s->loops.size())) return false;
  const auto& elems = s->loops[static_cast<size_t>(loop)];
  if (element < 0 || element >= static_cast<int32_t>(elems.size())) return false;
  const int32_t v = elems[static_cast<size_t>(element)].moveClass;
  return v > 0 && (v & 1) != 0;
}

void AddShape(CPath& out, const std::vector<ShapePoint>& shape, double z) {
  AppendBulgeShape(out, static_cast<int32_t>(shape.size()), shape.data(), z);
}

}  // namespace

double CrossingLoopPos(const ScanCrossing& c) { return c.element + c.param; }

bool FirstFreeSegment(const ScanCrossingTable& table, int32_t loop, int32_t* line, int32_t* k) {
  if (table.firstFree.size() != table.lines.size()) {
    table.firstFree.assign(table.lines.size(), 0);
    table.firstLine = 0;
  }
  bool leading = true;  // every line before n is wholly consumed
  for (int32_t n = table.firstLine; n < table.lineCount(); ++n) {
    const auto& cs = table.lines[static_cast<size_t>(n)];
    int32_t& from = table.firstFree[static_cast<size_t>(n)];
    while (from + 1 < static_cast<int32_t>(cs.size()) && cs[static_cast<size_t>(from)].consumed) from += 2;
    if (from + 1 >= static_cast<int32_t>(cs.size())) {
      if (leading) table.firstLine = n + 1;
      continue;
    }
    leading = false;
    for (size_t c = static_cast<size_t>(from); c + 1 < cs.size(); c += 2) {
      if (cs[c].consumed) continue;
      if (loop >= 0 && cs[c].loop != loop) continue;
      *line = n;
      *k = static_cast<int32_t>(c);
      return true;
    }
  }
  return false;
}

int32_t TakeSegment(ScanCrossingTable& table, int32_t line, int32_t k, bool first, int32_t g,
                    std::vector<ShapePoint>& out) {
  auto& cs = table.lines[static_cast<size_t>(line)];
  cs[static_cast<size_t>(k)].consumed = 1;
  cs[static_cast<size_t>(k + 1)].consumed = 1;
  int32_t n = 0;
  if (first) {
    const ScanCrossing& a = cs[static_cast<size_t>(k + g)];
    Emit(out, a.x, a.y, 0);
    ++n;
  }
  const ScanCrossing& b = cs[static_cast<size_t>(k + 1 - g)];
  Emit(out, b.x, b.y, 0);
  return n + 1;
}

namespace {

// Positions compared modulo the loop's element count: the end of the last element is the start
// of the first.
double WrappedPos(const ScanCrossing& c) {
  const int32_t n = LoopCount(c.loop);
  const double p = CrossingLoopPos(c);
  return n > 0 && p >= n ? p - n : p;
}

void BuildLoopOrder(const ScanCrossingTable& t) {
  if (t.rank.size() == t.lines.size()) return;
  t.byLoop.clear();
  t.rank.assign(t.lines.size(), {});
  for (int32_t n = 0; n < t.lineCount(); ++n) {
    const auto& cs = t.lines[static_cast<size_t>(n)];
    for (int32_t i = 0; i < static_cast<int32_t>(cs.size()); ++i) {
      const int32_t loop = cs[static_cast<size_t>(i)].loop;
      if (loop < 0) continue;
      if (static_cast<int32_t>(t.byLoop.size()) <= loop) t.byLoop.resize(static_cast<size_t>(loop) + 1);
      t.byLoop[static_cast<size_t>(loop)].push_back({WrappedPos(cs[static_cast<size_t>(i)]), n, i});
    }
  }
  for (auto& refs : t.byLoop) {
    std::stable_sort(refs.begin(), refs.end(),
                     [](const ScanCrossingTable::Ref& a, const ScanCrossingTable::Ref& b) { return a.pos < b.pos; });
  }
  for (size_t n = 0; n < t.lines.size(); ++n) t.rank[n].assign(t.lines[n].size(), -1);
  for (auto& refs : t.byLoop)
    for (size_t r = 0; r < refs.size(); ++r)
      t.rank[static_cast<size_t>(refs[r].line)][static_cast<size_t>(refs[r].crossing)] = static_cast<int32_t>(r);
}

// Of two candidates at one distance the one first in the order lines r - 1, r, r + 1, then
// crossing index (pairs in along order, even before odd).
bool EarlierCandidate(int32_t lineA, int32_t ia, int32_t lineB, int32_t ib) {
  return lineA != lineB ? lineA < lineB : ia < ib;
}

}  // namespace

int32_t NearestCrossingAlongLoop(const ScanCrossingTable& table, int32_t flags, int32_t line, int32_t c,
                                 int32_t* hitLine, int32_t* e) {
  const ScanCrossing& from = At(table, line, c);
  const int32_t n = LoopCount(from.loop);
  if (n <= 0) return 0;
  BuildLoopOrder(table);
  const auto& refs = table.byLoop[static_cast<size_t>(from.loop)];
  const int32_t m = static_cast<int32_t>(refs.size());
  const int32_t start = table.rank[static_cast<size_t>(line)][static_cast<size_t>(c)];
  const double p0 = WrappedPos(from);
  const int32_t partner = (c % 2 == 0) ? c + 1 : c - 1;
  const bool backward = (flags & 1) != 0;
  const bool ownPair = (flags & 4) != 0;
  int32_t bestLine = -1, bestI = -1;
  double best = 0;
  // The crossings in loop order from c's place outwards, the way the search looks: their distance
  // grows, so the walk stops at the first one farther than the best found. Crossings at c's own
  // position may stand on either side of it in the order: the walk first goes back over them.
  int32_t first = start;
  if (!backward) {
    while (first > 0 && refs[static_cast<size_t>(first - 1)].pos == p0) --first;
  } else {
    while (first + 1 < m && refs[static_cast<size_t>(first + 1)].pos == p0) ++first;
  }
  for (int32_t step = 0; step < m; ++step) {
    const int32_t r = backward ? ((first - step) % m + m) % m : (first + step) % m;
    const ScanCrossingTable::Ref& ref = refs[static_cast<size_t>(r)];
    double t = std::fmod(backward ? p0 - ref.pos : ref.pos - p0, static_cast<double>(n));
    if (t < 0) t += n;
    if (bestLine >= 0 && t > best) break;
    if (ref.line < line - 1 || ref.line > line + 1) continue;
    if (ref.line == line && (ref.crossing == c || (ref.crossing == partner && !ownPair))) continue;
    if (bestLine < 0 || t < best || EarlierCandidate(ref.line, ref.crossing, bestLine, bestI)) {
      best = t;
      bestLine = ref.line;
      bestI = ref.crossing;
    }
  }
  if (bestLine < 0) return 0;
  *hitLine = bestLine;
  *e = bestI - (bestI % 2);
  return (bestI % 2 == 0) ? 1 : 2;
}

int32_t WalkLoop(std::vector<ShapePoint>& out, int32_t loop, double from, double to, int32_t dir) {
  const int32_t n = LoopCount(loop);
  if (n <= 0) return 0;
  const int32_t s = std::clamp(static_cast<int32_t>(std::floor(from)), 0, n - 1);
  const int32_t e = std::clamp(static_cast<int32_t>(std::floor(to)), 0, n - 1);
  const size_t before = out.size();
  int32_t type = -1;
  if (s == e) {
    LoopElementType(loop, s, &type);
    TPt3d f, t;
    if (LoopPointAt(loop, s, from - s, &f) != 0 || LoopPointAt(loop, s, to - s, &t) != 0) return 0;
    if (type == kFeatLine) {
      Emit(out, t.x, t.y, 0);
    } else if (type == kFeatCircle) {
      double mid = ((from - s) + (to - s)) / 2;
      if (n == 1 && ((dir == 0 && to > from) || (dir == 1 && from > to))) {
        mid = (from + 1 + to) / 2;
        if (mid > 1) mid -= 1;
      }
      double sag = 0;
      if (!ArcSagitta(loop, s, f, t, mid, dir, &sag)) return 0;
      Emit(out, t.x, t.y, sag);
    }
    return static_cast<int32_t>(out.size() - before);
  }
  const int32_t step = dir == 1 ? 1 : n - 1;
  for (int32_t i = s;; i = (i + step) % n) {
    LoopElementType(loop, i, &type);
    if (type == kFeatLine) {
      TPt3d a, b;
      LoopLineEnds(loop, i, &a, &b);
      TPt3d& ahead = dir == 1 ? b : a;
      if (i == e) LoopPointAt(loop, i, to - e, &ahead);
      Emit(out, ahead.x, ahead.y, 0);
    } else if (type == kFeatCircle) {
      TPt3d a, b;
      int32_t ccw = 0;
      LoopArcEnds(loop, i, &a, &b, &ccw);
      double mid = 0.5;
      if (i == s) {
        if (dir == 1) {
          LoopPointAt(loop, i, from - s, &a);
          mid = (from - s + 1) / 2;
        } else {
          LoopPointAt(loop, i, from - s, &b);
          mid = (from - s) / 2;
        }
      } else if (i == e) {
        if (dir == 1) {
          LoopPointAt(loop, i, to - e, &b);
          mid = (to - e) / 2;
        } else {
          LoopPointAt(loop, i, to - e, &a);
          mid = (to - e + 1) / 2;
        }
      }
      double sag = 0;
      const TPt3d& ahead = dir == 1 ? b : a;
      if (ArcSagitta(loop, i, a, b, mid, dir, &sag)) Emit(out, ahead.x, ahead.y, sag);
    }
    if (i == e) break;
  }
  return static_cast<int32_t>(out.size() - before);
}

void ConnectToShapeStart(CPath& path, const std::vector<ShapePoint>& shape, double z) {
  if (shape.empty()) return;
  TPt3d last;
  if (!path.last_point(&last, nullptr)) return;
  if (std::fabs(last.x - shape[0].x) <= 1e-12 && std::fabs(last.y - shape[0].y) <= 1e-12) return;
  AppendPathLine(path, {last.x, last.y, z}, {shape[0].x, shape[0].y, z}, 1);
  SetPathFeatAttField(path, path.count() - 1, 0, 2);
}

namespace {

// Walks of the boundary excursions; each returns the points it wrote.
int32_t StartExcursion(ScanCrossingTable& table, int32_t line, int32_t k, std::vector<ShapePoint>& out) {
  int32_t n = 0, e = 0;
  const int32_t r = NearestCrossingAlongLoop(table, 4, line, k, &n, &e);
  if (r == 0) return 0;
  const ScanCrossing& from = At(table, line, k);
  const double x = CrossingLoopPos(At(table, n, e + r - 1));
  int32_t w = WalkLoop(out, from.loop, CrossingLoopPos(from), x, 1);
  w += WalkLoop(out, from.loop, x, CrossingLoopPos(from), 0);
  return w;
}

int32_t TurnExcursion(ScanCrossingTable& table, int32_t line, int32_t c, int32_t hitLine, int32_t h, int32_t a,
                      std::vector<ShapePoint>& out) {
  int32_t n = 0, e = 0;
  const int32_t r = NearestCrossingAlongLoop(table, 5 - a, line, c, &n, &e);
  if (r == 0) return 0;
  const ScanCrossing& from = At(table, line, c);
  const double x = CrossingLoopPos(At(table, n, e + r - 1));
  int32_t w = WalkLoop(out, from.loop, CrossingLoopPos(from), x, a);
  w += WalkLoop(out, from.loop, x, CrossingLoopPos(At(table, hitLine, h)), 1 - a);
  return w;
}

// Ends the pass at X2 past c; *standAt receives X2's loop position (unchanged when nothing is
// walked).
int32_t EndExcursion(ScanCrossingTable& table, int32_t line, int32_t c, int32_t a, std::vector<ShapePoint>& out,
                     double* standAt) {
  int32_t n1 = 0, e1 = 0, n2 = 0, e2 = 0;
  const int32_t r1 = NearestCrossingAlongLoop(table, 5 - a, line, c, &n1, &e1);
  const int32_t r2 = NearestCrossingAlongLoop(table, 4 + a, line, c, &n2, &e2);
  if (r1 == 0 || r2 == 0) return 0;
  const ScanCrossing& from = At(table, line, c);
  const double x1 = CrossingLoopPos(At(table, n1, e1 + r1 - 1));
  const double x2 = CrossingLoopPos(At(table, n2, e2 + r2 - 1));
  int32_t w = WalkLoop(out, from.loop, CrossingLoopPos(from), x1, a);
  w += WalkLoop(out, from.loop, x1, x2, 1 - a);
  *standAt = x2;
  return w;
}

}  // namespace

int32_t LinkScanPasses(const ScanFillParams& params, const ScanLoopSet& set, ScanCrossingTable& table, CPath& out) {
  (void)set;
  const double z = params.z;
  const bool followLoops = params.stayDown && params.followBoundary;
  bool firstPass = true;
  double prevX = 0, prevY = 0;
  int32_t prevLine = -1, prevCross = -1;
  // After an end excursion the tool stands on the loop past the previous end crossing: at this
  // loop position, reached from the crossing in direction prevBackDir's opposite.
  bool prevAway = false;
  double prevStand = 0;
  int32_t prevBackDir = 0;
  std::vector<ShapePoint> pass, joint;
  for (;;) {
    int32_t line = 0, k = 0;
    joint.clear();
    bool rapidJoint = firstPass || !followLoops;
    if (rapidJoint) {
      if (!FirstFreeSegment(table, -1, &line, &k)) break;
    } else {
      const ScanCrossing& ec = At(table, prevLine, prevCross);
      const int32_t partner = (prevCross % 2 == 0) ? prevCross + 1 : prevCross - 1;
      const ScanCrossing& pc = At(table, prevLine, partner);
      // Back along the loop to the previous end crossing first, when an excursion left it: the
      // joint then starts where the tool is, never with a straight move across the region.
      auto backToEnd = [&] {
        Emit(joint, prevX, prevY, 0);
        if (prevAway) WalkLoop(joint, ec.loop, prevStand, CrossingLoopPos(ec), prevBackDir);
      };
      if (FirstFreeSegment(table, ec.loop, &line, &k)) {
        backToEnd();
        WalkLoop(joint, ec.loop, CrossingLoopPos(ec), CrossingLoopPos(At(table, line, k)), 0);
      } else if (FirstFreeSegment(table, pc.loop, &line, &k)) {
        const int32_t pair = prevCross - (prevCross % 2);
        if (prevAway) backToEnd();
        TakeSegment(table, prevLine, pair, !prevAway, prevCross % 2, joint);
        WalkLoop(joint, pc.loop, CrossingLoopPos(pc), CrossingLoopPos(At(table, line, k)), 0);
      } else {
        if (!FirstFreeSegment(table, -1, &line, &k)) break;
        const ScanCrossing& c0 = At(table, prevLine, 0);
        const ScanCrossing& d0 = At(table, line, 0);
        if (c0.loop == d0.loop) {
          Emit(joint, prevX, prevY, 0);
          Emit(joint, c0.x, c0.y, 0);
          WalkLoop(joint, c0.loop, CrossingLoopPos(c0), CrossingLoopPos(d0), 0);
          const ScanCrossing& kc = At(table, line, k);
          Emit(joint, kc.x, kc.y, 0);
          ConnectToShapeStart(out, joint, z);
          const int32_t first = out.count();
          AddShape(out, joint, z);
          const int32_t last = out.count() - 1;
          if (last >= first) {
            SetPathFeatAttField(out, first, 0, 2);
            SetPathFeatAttField(out, last, 0, 2);
          }
          joint.clear();
        } else {
          // The two first crossings lie on different loops: no walk along one loop joins them.
          rapidJoint = true;
        }
      }
      if (!joint.empty()) {
        ConnectToShapeStart(out, joint, z);
        AddShape(out, joint, z);
      }
    }

    const int32_t startLine = line, startK = k;
    pass.clear();
    if (params.boundaryExcursions) StartExcursion(table, line, k, pass);
    int32_t g = 0;
    int32_t far = k + 1;
    while (pass.size() < kPassPointLimit) {
      TakeSegment(table, line, k, pass.empty(), g, pass);
      far = k + 1 - g;
      const int32_t f = params.descendingLines ? 1 - g : g;
      int32_t n = 0, e = 0;
      const int32_t r = NearestCrossingAlongLoop(table, f, line, far, &n, &e);
      if (r == 0) break;
      const int32_t h = e + r - 1;
      if (n == line && !params.sameLineLinks) break;
      if (At(table, n, e).consumed) break;
      const ScanCrossing& fc = At(table, line, far);
      if (params.boundaryExcursions) {
        if (TurnExcursion(table, line, far, n, h, f & 1, pass) == 0)
          WalkLoop(pass, fc.loop, CrossingLoopPos(fc), CrossingLoopPos(At(table, n, h)), 1 - (f & 1));
      } else {
        WalkLoop(pass, fc.loop, CrossingLoopPos(fc), CrossingLoopPos(At(table, n, h)), 1 - (f & 1));
      }
      // The tool stands at the crossing the walk reached: the next segment runs away from it.
      g = h - e;
      line = n;
      k = e;
    }
    double stand = 0;
    const bool away = params.boundaryExcursions && EndExcursion(table, line, far, g, pass, &stand) > 0;
    if (pass.empty()) break;

    if (!firstPass && rapidJoint) {
      const int32_t at = out.count();
      AppendPathLine(out, {prevX, prevY, z}, {pass[0].x, pass[0].y, z}, 0);
      SetPathFeatAttField(out, at, 0, 2);
    }
    ConnectToShapeStart(out, pass, z);
    const int32_t first = out.count();
    AddShape(out, pass, z);
    const ScanCrossing& sc = At(table, startLine, startK);
    if (out.count() > first && LoopElementMarked(sc.loop, sc.element)) SetPathFeatAttField(out, first, 0, 1);
    prevX = pass.back().x;
    prevY = pass.back().y;
    prevLine = line;
    prevCross = far;
    prevAway = away;
    prevStand = stand;
    prevBackDir = g;  // the excursion reached X2 walking 1 - g from its far side
    firstPass = false;
  }
  return 0;
}
