// Scan lines across the loops of a fill and their crossings with the loop elements.
#include <algorithm>
#include <cmath>

#include "pathdata/store/stored_path.h"
#include "services/log.h"
#include "toolpaths/solidsupport/zigzag_fill.h"

namespace {

// The innermost living ScanFillState, not owned. Constructor and destructor set and restore it, so
// states must end in the reverse order of their creation; it is one plain global, shared between
// threads.
ScanFillState* gRunning = nullptr;

constexpr double kDeg = M_PI / 180.0;
// BuildCrossingTable moves flat-edge lines by this much, since a line exactly on an edge gets no
// crossing from that edge.
constexpr double kFlatShift = 1e-8;

// Null when no fill is running or an index is out of range; the Loop accessors turn that into -1.
const ScanFillState::Element* ElementOf(int32_t loop, int32_t element) {
  if (!gRunning || loop < 0 || loop >= static_cast<int32_t>(gRunning->loops.size())) return nullptr;
  const auto& elems = gRunning->loops[static_cast<size_t>(loop)];
  if (element < 0 || element >= static_cast<int32_t>(elems.size())) return nullptr;
  return &elems[static_cast<size_t>(element)];
}

// The half-open test shared by lines and arc pieces: the end with the smaller offset belongs to
// the element, the other does not, so a line through a vertex is counted once per passage.
bool CrossesHalfOpen(double d0, double d1, double v) { return (d0 <= v && v < d1) || (d1 <= v && v < d0); }

// Direction of a unit vector in degrees. The arc cosine covers 0 to 180, and a negative y mirrors
// it: (0,-1) gives 90 and then 270.
double NormalAngle(const TPt3d& across) {
  double theta = std::acos(std::clamp(across.x, -1.0, 1.0)) / kDeg;
  if (across.y < 0) theta = 360.0 - theta;
  return theta;
}

// Rounding can push a ratio just past 1, for which the arc sine would give NaN.
double Clamp1(double u) { return std::clamp(u, -1.0, 1.0); }

// Crossing parameter (0 to 1) on a piece of a circle that is monotonic across; false when none.
bool SubArcCrossing(const TPt3d& across, const TPt3d& p, const TPt3d& q, const TPt3d& c, double r, double v,
                    double* t) {
  const double d0 = OffsetAcross(across, p), d1 = OffsetAcross(across, q), e = OffsetAcross(across, c);
  if (!CrossesHalfOpen(d0, d1, v)) return false;
  // The offset from the centre is the radius times the sine of an angle, so the arc sines turn
  // offsets into shares of the sweep. With radius 10, centre offset 0 and a piece from 0 to 10, a
  // line at 5 lies at 30 of 90 degrees, so the parameter is 1/3, not 1/2.
  const double s0 = std::asin(Clamp1((d0 - e) / r));
  const double s1 = std::asin(Clamp1((d1 - e) / r));
  const double sv = std::asin(Clamp1((v - e) / r));
  *t = s1 != s0 ? (sv - s0) / (s1 - s0) : 0.0;
  return true;
}

// The coordinates are left for BuildCrossingTable, which evaluates the element at this parameter.
void AddCrossing(std::vector<ScanCrossing>& out, int32_t loop, int32_t element, double param, double v) {
  ScanCrossing c;
  c.loop = loop;
  c.element = element;
  c.param = param;
  c.lineOffset = v;
  out.push_back(c);
}

}  // namespace

// ---- ScanLineList ----

void ScanLineList::insert(int32_t at, int32_t n, const ScanLine* recs) {
  if (n <= 0) return;
  // Insertion positions are clamped into the list, whereas remove ignores a start outside it and
  // shortens a count that is too long.
  at = std::clamp(at, 0, count());
  lines_.insert(lines_.begin() + at, recs, recs + n);
}

void ScanLineList::remove(int32_t at, int32_t n) {
  if (at < 0 || n <= 0 || at >= count()) return;
  n = std::min(n, count() - at);
  lines_.erase(lines_.begin() + at, lines_.begin() + at + n);
}

void ScanLineList::reverse() { std::reverse(lines_.begin(), lines_.end()); }

// ---- The running fill ----

ScanFillState::ScanFillState(int32_t count, CPath* paths) : previous_(gRunning) {
  loops.resize(static_cast<size_t>(std::max(count, 0)));
  for (int32_t l = 0; l < count; ++l) {
    CPath& path = paths[l];
    int32_t n = 0;
    PathFeatCount(path, &n);
    auto& elems = loops[static_cast<size_t>(l)];
    elems.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      Element& e = elems[static_cast<size_t>(i)];
      path.get(i, e.feature);
      int32_t api = -1;
      if (PathFeatApiType(path, i, &api) != 0) api = -1;
      PathFeatAttField(path, i, 0, &e.moveClass);
      // The type is set once the reads it depends on have succeeded, so elements whose geometry
      // cannot be read are passed over by the extent and crossing code. An arc also needs a
      // positive radius, because SubArcCrossing divides by it.
      if (api == 2 && PathLineEnds(path, i, &e.start, &e.end) == 0) {
        e.apiType = 2;
      } else if (api == 3) {
        int32_t ccw = 0;
        if (PathArcEnds(path, i, &e.start, &e.end, &ccw) == 0 &&
            PathArcAngles(path, i, &e.a0, &e.a1) == 0 &&
            PathArcCircle(path, i, &e.centre, &e.radius) == 0 && e.radius > 0)
          e.apiType = 3;
      }
    }
  }
  // Published last, when the loops are complete; the destructor puts the previous state back,
  // which allows nesting.
  gRunning = this;
}

ScanFillState::~ScanFillState() { gRunning = previous_; }

ScanFillState* RunningScanFill() { return gRunning; }

int32_t LoopElementCount(int32_t loop, int32_t* count) {
  if (!gRunning || loop < 0 || loop >= static_cast<int32_t>(gRunning->loops.size())) return -1;
  if (count) *count = static_cast<int32_t>(gRunning->loops[static_cast<size_t>(loop)].size());
  return 0;
}

int32_t LoopElementType(int32_t loop, int32_t element, int32_t* type) {
  const auto* e = ElementOf(loop, element);
  if (!e) return -1;
  if (type) *type = e->feature.type;
  return 0;
}

int32_t LoopLineEnds(int32_t loop, int32_t element, TPt3d* start, TPt3d* end) {
  const auto* e = ElementOf(loop, element);
  // Goes by the feature's own type, not by apiType, and accepts rapids as lines. On failure the
  // outputs are left untouched.
  if (!e || (e->feature.type != kFeatLine && e->feature.type != kFeatRapid)) return -1;
  if (start) *start = e->feature.start();
  if (end) *end = e->feature.end();
  return 0;
}

int32_t LoopArcEnds(int32_t loop, int32_t element, TPt3d* start, TPt3d* end, int32_t* ccw) {
  const auto* e = ElementOf(loop, element);
  if (!e || e->feature.type != kFeatCircle) return -1;
  if (start) *start = e->feature.start();
  if (end) *end = e->feature.end();
  if (ccw) *ccw = e->feature.u.std_feat.feat_type.acircle.direction == 1 ? 1 : 0;
  return 0;
}

int32_t LoopPointAt(int32_t loop, int32_t element, double t, TPt3d* point) {
  const auto* e = ElementOf(loop, element);
  if (!e) return -1;
  TPt3d p;
  // Evaluated into a local, so the caller's point keeps its value when the evaluation fails.
  if (!e->feature.eval(t, &p, nullptr)) return -1;
  if (point) *point = p;
  return 0;
}

// ---- Scan lines ----

TPt3d AcrossDirection(double cutAngle) {
  const double a = cutAngle * kDeg;
  // Unit vector 90 degrees counter-clockwise from the cut direction: angle 0 gives (0,1), so
  // offsets are then plain y values.
  return {-std::sin(a), std::cos(a), 0};
}

double OffsetAcross(const TPt3d& across, const TPt3d& p) { return p.x * across.x + p.y * across.y; }

// The offset turns round at theta and each 180 degrees from it, so an arc is monotonic when it
// fits between two such angles. For theta 90, an arc from 100 to 200 fits between 90 and 270,
// while one from 60 to 120 passes the turn at 90.
bool ArcIsMonotonicAcross(double theta, double a0, double a1) {
  for (int k = 0; k <= 4; ++k) {
    const double w = theta - 360.0 + 180.0 * k;
    if (a1 > a0 && w <= a0 && a1 <= w + 180.0) return true;
    if (a0 > a1 && w <= a1 && a0 <= w + 180.0) return true;
  }
  return false;
}

// Writes at most five angles, so out needs room for five. They follow the sweep: theta 90 with an
// arc from 60 to 300 gives 90, 270, and from 300 to 60 gives 270, 90. Turns exactly at an end are
// left out, since the ends already split there.
int32_t ArcExtremeAngles(double theta, double a0, double a1, double* out) {
  int32_t n = 0;
  if (a1 > a0) {
    for (int k = -2; k <= 2; ++k) {
      const double w = theta + 180.0 * k;
      if (a0 < w && w < a1) out[n++] = w;
    }
  } else {
    for (int k = 2; k >= -2; --k) {
      const double w = theta + 180.0 * k;
      if (a1 < w && w < a0) out[n++] = w;
    }
  }
  return n;
}

std::vector<LoopExtent> LoopExtentsAcross(double cutAngle) {
  std::vector<LoopExtent> out;
  if (!gRunning) return out;
  const TPt3d across = AcrossDirection(cutAngle);
  double normal = cutAngle + 90.0;
  if (normal >= 360.0) normal -= 360.0;
  const double theta = NormalAngle(across);
  for (const auto& elems : gRunning->loops) {
    LoopExtent x;
    for (const auto& e : elems) {
      if (e.apiType != 2 && e.apiType != 3) continue;
      if (!x.valid) {
        x.valid = true;
        // Seeded with a real offset; starting from 0 would stretch the extent of a loop lying away
        // from the origin.
        x.min = x.max = OffsetAcross(across, e.start);
      }
      const double d = OffsetAcross(across, e.end);
      x.min = std::min(x.min, d);
      x.max = std::max(x.max, d);
      // An arc can bulge past both its ends. At cut angle 0, an arc from 60 to 120 degrees with
      // radius 5 and centre offset 10 ends at about 14.33 but reaches 15 at 90 degrees.
      if (e.apiType == 3 && !ArcIsMonotonicAcross(theta, e.a0, e.a1)) {
        const double lo = std::min(e.a0, e.a1), hi = std::max(e.a0, e.a1);
        const double ec = OffsetAcross(across, e.centre);
        for (int k = 0; k <= 3; ++k) {
          const double wmax = normal - 720.0 + 360.0 * k;
          if (lo < wmax && wmax < hi) x.max = std::max(x.max, ec + e.radius);
          const double wmin = normal - 540.0 + 360.0 * k;
          if (lo < wmin && wmin < hi) x.min = std::min(x.min, ec - e.radius);
        }
      }
    }
    // Pushed even when not valid, so the result has one entry per loop in loop order.
    out.push_back(x);
  }
  return out;
}

void AddFlatEdgeLines(const TPt3d& across, double window, ScanLineList& lines) {
  if (!gRunning) return;
  const TPt3d along{across.y, -across.x, 0};
  for (const auto& elems : gRunning->loops) {
    for (const auto& e : elems) {
      if (e.feature.type != kFeatLine) continue;
      const TPt3d s = e.feature.start(), t = e.feature.end();
      const double d0 = OffsetAcross(across, s), d1 = OffsetAcross(across, t);
      if (std::fabs(d0 - d1) > window) continue;
      ScanLine line;
      // The sign tells whether the edge runs with or against the cut direction, which later
      // decides the side the line is shifted to.
      line.kind = ((t.x - s.x) * along.x + (t.y - s.y) * along.y) >= 0 ? 1 : -1;
      line.offset = std::max(d0, d1);
      lines.append(line);
    }
  }
}

void OrderScanLines(bool descending, double mergeWindow, ScanLineList& lines) {
  std::vector<ScanLine> sorted;
  for (int32_t i = 0; i < lines.count(); ++i) sorted.push_back(lines[i]);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const ScanLine& a, const ScanLine& b) { return a.offset > b.offset; });
  lines.remove(0, lines.count());
  lines.insert(0, static_cast<int32_t>(sorted.size()), sorted.data());
  if (!descending) lines.reverse();
  // Runs from the end so that a removal does not move the lines still to be compared.
  for (int32_t n = lines.count() - 1; n >= 1; --n) {
    // A window of 0 still merges equal offsets. With window 0.5, an ordinary line at 0 and a
    // flat-edge line at 0.3 leave the one at 0.3.
    if (std::fabs(lines[n].offset - lines[n - 1].offset) > mergeWindow) continue;
    // A flat-edge line always wins over an ordinary one; otherwise the earlier line stays.
    if (lines[n].kind != 0 && lines[n - 1].kind == 0) lines.remove(n - 1, 1);
    else lines.remove(n, 1);
  }
}

// Crossings come out in loop and element order, not along the line; BuildCrossingTable sorts them.
// Without a running fill the result is -1 and out is empty.
int32_t CrossingsOnScanLine(const TPt3d& across, double v, std::vector<ScanCrossing>& out) {
  out.clear();
  if (!gRunning) return -1;
  const double theta = NormalAngle(across);
  for (size_t l = 0; l < gRunning->loops.size(); ++l) {
    const auto& elems = gRunning->loops[l];
    const int32_t loop = static_cast<int32_t>(l);
    for (size_t i = 0; i < elems.size(); ++i) {
      const auto& e = elems[i];
      const int32_t element = static_cast<int32_t>(i);
      if (e.apiType == 2) {
        const double d0 = OffsetAcross(across, e.start), d1 = OffsetAcross(across, e.end);
        // An edge parallel to the scan line has d0 equal to d1 and fails the half-open test, so
        // this never divides by zero.
        if (CrossesHalfOpen(d0, d1, v)) AddCrossing(out, loop, element, (v - d0) / (d1 - d0), v);
      } else if (e.apiType == 3) {
        // Quick rejection: no crossing outside the circle's band.
        const double ec = OffsetAcross(across, e.centre);
        if (v < ec - e.radius - 1e-9 || v > ec + e.radius + 1e-9) continue;
        double t = 0;
        if (ArcIsMonotonicAcross(theta, e.a0, e.a1)) {
          if (SubArcCrossing(across, e.start, e.end, e.centre, e.radius, v, &t)) AddCrossing(out, loop, element, t, v);
          continue;
        }
        // Five possible turning angles plus the two ends make the seven points below.
        double split[5];
        const int32_t ns = ArcExtremeAngles(theta, e.a0, e.a1, split);
        TPt3d pts[7];
        double params[7];
        pts[0] = e.start;
        params[0] = 0;
        for (int32_t s = 0; s < ns; ++s) {
          const double a = split[s] * kDeg;
          pts[s + 1] = {e.centre.x + e.radius * std::cos(a), e.centre.y + e.radius * std::sin(a), e.centre.z};
          // Converts the angle to the whole arc's parameter: for 60 to 300 split at 90 and 270 the
          // parameters are 0, 0.125, 0.875 and 1. A crossing halfway along the middle piece
          // becomes 0.125 + 0.75 * 0.5 = 0.5.
          params[s + 1] = (split[s] - e.a0) / (e.a1 - e.a0);
        }
        pts[ns + 1] = e.end;
        params[ns + 1] = 1;
        for (int32_t s = 0; s <= ns; ++s) {
          if (SubArcCrossing(across, pts[s], pts[s + 1], e.centre, e.radius, v, &t))
            AddCrossing(out, loop, element, params[s] + (params[s + 1] - params[s]) * t, v);
        }
      }
    }
  }
  return 0;
}

// Needs crossings that already have coordinates and are sorted along the line, because neighbours
// are taken as pairs. A pair stays usable only if it overlaps a flat edge: with pairs 0 to 10 and
// 20 to 30 and an edge from 22 to 28, the second is kept.
void KeepFlatEdgeSegments(const TPt3d& across, double v, double window, double mergeWindow,
                          std::vector<ScanCrossing>& crossings) {
  for (auto& c : crossings) c.consumed = 1;
  if (!gRunning) return;
  const TPt3d along{across.y, -across.x, 0};
  auto alongOf = [&](double x, double y) { return x * along.x + y * along.y; };
  for (const auto& elems : gRunning->loops) {
    for (const auto& e : elems) {
      if (e.feature.type != kFeatLine) continue;
      const TPt3d s = e.feature.start(), t = e.feature.end();
      const double d0 = OffsetAcross(across, s), d1 = OffsetAcross(across, t);
      // The merge window is added because the surviving line can lie that far from an edge whose
      // own line was merged into it.
      if (std::fabs(d0 - d1) > window || std::fabs(d0 - v) > window + mergeWindow) continue;
      const double a = alongOf(s.x, s.y), b = alongOf(t.x, t.y);
      const double lo = std::min(a, b), hi = std::max(a, b);
      for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
        const double p = alongOf(crossings[k].x, crossings[k].y);
        const double q = alongOf(crossings[k + 1].x, crossings[k + 1].y);
        const double plo = std::min(p, q), phi = std::max(p, q);
        if (plo < hi && lo < phi) crossings[k].consumed = crossings[k + 1].consumed = 0;
      }
    }
  }
}

void BuildCrossingTable(const ScanFillParams& params, ScanCrossingTable& table) {
  table.lines.clear();
  table.firstFree.clear();
  table.firstLine = 0;
  if (!gRunning) return;
  const TPt3d across = AcrossDirection(params.cutAngle);
  const TPt3d along{across.y, -across.x, 0};
  bool any = false;
  double lo = 0, hi = 0;
  for (const auto& x : LoopExtentsAcross(params.cutAngle)) {
    if (!x.valid) continue;
    lo = any ? std::min(lo, x.min) : x.min;
    hi = any ? std::max(hi, x.max) : x.max;
    any = true;
  }
  if (!any) return;
  ScanLineList lines;
  if (params.flatEdgeLines) AddFlatEdgeLines(across, 1e-5, lines);
  // Each line is placed from the minimum by its own index so that the offsets carry no
  // accumulated rounding; a stepover that is not positive gives the one line at the minimum.
  if (params.stepover > 0) {
    for (int64_t i = 0;; ++i) {
      const double o = lo + static_cast<double>(i) * params.stepover;
      // The maximum itself gets no line: extent 0 to 10 with stepover 4 gives 0, 4 and 8. The
      // negated test also ends the loop for a NaN offset.
      if (!(o < hi)) break;
      lines.append({0, o});
    }
  } else if (lo < hi) {
    lines.append({0, lo});
  }
  OrderScanLines(params.descendingLines != 0, params.mergeWindow, lines);

  std::vector<ScanCrossing> work;
  table.lines.resize(static_cast<size_t>(lines.count()));
  for (int32_t n = 0; n < lines.count(); ++n) {
    const ScanLine& line = lines[n];
    // The shift goes to the left of the edge's running direction. FillRegionGroup turns boundaries
    // counter-clockwise and other loops clockwise, so left is the side to be cut: a bottom edge at
    // 0 moves to 1e-8, a top edge at 10 to 10 - 1e-8.
    const double v = line.offset + (line.kind < 0 ? -kFlatShift : line.kind > 0 ? kFlatShift : 0.0);
    CrossingsOnScanLine(across, v, work);
    for (auto& c : work) {
      TPt3d p;
      if (LoopPointAt(c.loop, c.element, c.param, &p) == 0) {
        c.x = p.x;
        c.y = p.y;
        c.z = p.z;
      }
    }
    // Along the cut direction, crossings 0 and 1, 2 and 3 and so on then enclose the segments to
    // cut.
    std::stable_sort(work.begin(), work.end(), [&](const ScanCrossing& a, const ScanCrossing& b) {
      return a.x * along.x + a.y * along.y < b.x * along.x + b.y * along.y;
    });
    if (line.kind != 0) KeepFlatEdgeSegments(across, v, 1e-5, params.mergeWindow, work);
    if (work.size() % 2 != 0) {
      // The pairs would be shifted by one and a segment would run through material or an
      // island: the line is not cut.
      KvLogInfo("zig-zag fill: scan line at offset %.6g has %zu crossings, an odd number; it is not cut", v,
                work.size());
      for (auto& c : work) c.consumed = 1;
    }
    // Lines without crossings keep their slot, so table indices match the ordered scan lines.
    table.lines[static_cast<size_t>(n)] = work;
  }
}

int32_t ScanFillRegion(const ScanFillParams& params, const ScanLoopSet& set, CPath& out, int32_t count,
                       CPath* loops) {
  // Must outlive both calls below: the table is built from the running fill, and the previous fill
  // is restored on return.
  ScanFillState state(count, loops);
  ScanCrossingTable table;
  BuildCrossingTable(params, table);
  LinkScanPasses(params, set, table, out);
  return 0;
}
