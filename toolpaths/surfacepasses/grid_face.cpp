#include "toolpaths/surfacepasses/grid_face.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "geometry/plane_geom.h"

namespace {

// The header's fields sit in the record's first bytes: the count at 0, the counter right after.
constexpr size_t kCountOffset = 0;
constexpr size_t kUseOffset = 2;

constexpr double kSkipTol = 5e-5;
constexpr double kCloseTol = 1e-6;
constexpr double kIsoTol = 5e-5;

}  // namespace

GridLoopRecord MakeLoopHeader(uint16_t pointCount) {
  GridLoopRecord h{0, 0};
  std::memcpy(reinterpret_cast<unsigned char*>(&h) + kCountOffset, &pointCount, sizeof pointCount);
  return h;
}

uint16_t LoopPointCount(const GridLoopRecord& h) {
  uint16_t n;
  std::memcpy(&n, reinterpret_cast<const unsigned char*>(&h) + kCountOffset, sizeof n);
  return n;
}

uint32_t LoopUseCount(const GridLoopRecord& h) {
  uint32_t n;
  std::memcpy(&n, reinterpret_cast<const unsigned char*>(&h) + kUseOffset, sizeof n);
  return n;
}

void AddLoopPointCount(GridLoopRecord& h, int32_t a) {
  const uint16_t n = static_cast<uint16_t>(static_cast<uint32_t>(LoopPointCount(h)) + static_cast<uint32_t>(a));
  std::memcpy(reinterpret_cast<unsigned char*>(&h) + kCountOffset, &n, sizeof n);
}

void AddLoopUseCount(GridLoopRecord& h, int32_t a) {
  const uint32_t n = LoopUseCount(h) + static_cast<uint32_t>(a);
  std::memcpy(reinterpret_cast<unsigned char*>(&h) + kUseOffset, &n, sizeof n);
}

std::vector<GridKnot> MergeGridKnots(const std::vector<double>& knots) {
  std::vector<GridKnot> out;
  if (knots.empty()) return out;
  const double tol = 1e-7 * (knots.back() - knots.front());
  // A value no knot takes, so that the first knot always starts a record.
  double previous = -1959.1959;
  for (double k : knots) {
    if (!out.empty() && std::fabs(k - previous) <= tol) {
      out.back().multiplicity += 1;
    } else {
      out.push_back({k, 1});
    }
    previous = k;
  }
  return out;
}

int32_t AppendGridLoop(const std::vector<GridUV>& loop, double umin, double umax, double vmin,
                       double vmax, std::vector<GridLoopRecord>& records) {
  const double du = umax - umin, dv = vmax - vmin;
  if (!(du > 0) || !(dv > 0) || loop.empty()) return 0;
  const size_t headerAt = records.size();
  records.push_back(MakeLoopHeader(0));
  uint32_t written = 0;
  for (const GridUV& p : loop) {
    const GridLoopRecord r{(p.u - umin) / du, (p.v - vmin) / dv};
    if (written > 0) {
      const GridLoopRecord& last = records.back();
      if (std::fabs(r.u - last.u) <= kSkipTol && std::fabs(r.v - last.v) <= kSkipTol) continue;
    }
    records.push_back(r);
    ++written;
  }
  const GridLoopRecord first = records[headerAt + 1];
  const GridLoopRecord last = records.back();
  if (std::fabs(last.u - first.u) > kCloseTol || std::fabs(last.v - first.v) > kCloseTol) {
    records.push_back(first);
    ++written;
  }
  // More points than the 16-bit count holds would be misread by every walk: refused whole.
  if (written > 0xFFFF) {
    records.resize(headerAt);
    return -1;
  }
  AddLoopPointCount(records[headerAt], static_cast<int32_t>(written));
  return static_cast<int32_t>(written + 1);
}

bool OrientGridLoops(std::vector<GridLoopRecord>& records, int32_t loopCount) {
  // First check every header, so that a broken handle is left as it was.
  size_t at = 0;
  for (int32_t i = 0; i < loopCount; ++i) {
    if (at >= records.size()) return false;
    at += 1 + LoopPointCount(records[at]);
    if (at > records.size()) return false;
  }
  at = 0;
  for (int32_t i = 0; i < loopCount; ++i) {
    const size_t n = LoopPointCount(records[at]);
    auto begin = records.begin() + static_cast<std::ptrdiff_t>(at + 1);
    auto end = begin + static_cast<std::ptrdiff_t>(n);
    double area2 = 0;
    for (size_t k = 0; k < n; ++k) {
      const GridLoopRecord& p = begin[static_cast<std::ptrdiff_t>(k)];
      const GridLoopRecord& q = begin[static_cast<std::ptrdiff_t>((k + 1) % n)];
      area2 += p.u * q.v - q.u * p.v;
    }
    if (area2 < 0) std::reverse(begin, end);
    at += 1 + n;
  }
  return true;
}

int IntersectLines2D(const GridUV& p, const GridUV& pEnd, const GridUV& q, const GridUV& qEnd,
                     double tol, GridUV& out) {
  const double d1x = pEnd.u - p.u, d1y = pEnd.v - p.v;
  const double d2x = qEnd.u - q.u, d2y = qEnd.v - q.v;
  const double lengths = std::hypot(d1x, d1y) * std::hypot(d2x, d2y);
  const double cross = d2x * d1y - d2y * d1x;
  if (!(lengths > 0) || std::fabs(cross) / lengths < tol) return 0;
  // p + d1 t = q + d2 s, crossed with d2.
  const double t = ((q.u - p.u) * d2y - (q.v - p.v) * d2x) / (d1x * d2y - d1y * d2x);
  out = {p.u + d1x * t, p.v + d1y * t};
  return 1;
}

namespace {

void InsertCrossing(std::vector<double>& list, double value, bool descending) {
  auto at = descending ? std::lower_bound(list.begin(), list.end(), value, std::greater<double>())
                       : std::lower_bound(list.begin(), list.end(), value);
  list.insert(at, value);
}

int Side(double value, double c) { return value > c ? 1 : (value < c ? -1 : 0); }

// Holds the part tolerance at the crossing walk's own value while a crossing is located.
class AccuracyScope {
 public:
  explicit AccuracyScope(double value) : saved_(xAccuracy) { xAccuracy = value; }
  ~AccuracyScope() { xAccuracy = saved_; }
  AccuracyScope(const AccuracyScope&) = delete;
  AccuracyScope& operator=(const AccuracyScope&) = delete;

 private:
  double saved_;
};

}  // namespace

void AddIsoCrossing(const GridUV& a, const GridUV& b, bool lastSegment, const IsoLine& line,
                    IsoCrossingState& state, std::vector<double>& crossings) {
  const double c = line.value;
  const double pa = line.alongV ? a.v : a.u, pb = line.alongV ? b.v : b.u;
  const double oa = line.alongV ? a.u : a.v, ob = line.alongV ? b.u : b.v;
  const bool first = !state.firstSeen;
  state.firstSeen = true;
  if (c < std::min(pa, pb) || c > std::max(pa, pb)) {
    state.prevEndedOnLine = false;
    return;
  }
  const GridUV q = line.alongV ? GridUV{0, c} : GridUV{c, 0};
  const GridUV qEnd = line.alongV ? GridUV{1, c} : GridUV{c, 1};
  GridUV x;
  if (IntersectLines2D(a, b, q, qEnd, kIsoTol, x) == 0) {
    if (line.recordRuns) {
      InsertCrossing(crossings, oa, line.descending);
      InsertCrossing(crossings, ob, line.descending);
    }
    return;
  }
  int where;
  {
    AccuracyScope scope(kIsoTol);
    where = LocateOnSegment(trLineGeo{{a.u, a.v, 0}, {b.u, b.v, 0}}, TPt3d{x.u, x.v, 0});
  }
  const double value = line.alongV ? x.u : x.v;
  const int sideA = Side(pa, c), sideB = Side(pb, c);
  bool record = false;
  if (where == kLocInside) {
    record = true;
  } else if (where == kLocAtEnd) {
    state.prevStartSide = sideA;
    if (lastSegment && state.firstStartedOnLine && sideA * state.firstEndSide < 0) record = true;
  } else if (where == kLocAtStart) {
    if (first) {
      state.firstEndSide = sideB;
    } else if (state.prevEndedOnLine) {
      record = sideB * state.prevStartSide < 0;
    } else {
      record = true;
    }
  }
  if (record) InsertCrossing(crossings, value, line.descending);
  state.prevEndedOnLine = where == kLocAtEnd;
  if (first) state.firstStartedOnLine = where == kLocAtStart;
}
