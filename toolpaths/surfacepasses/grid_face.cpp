/*
 * Turns a trimmed spline face into a control net in the operation's coordinate system with trim
 * loops scaled to 0..1, and picks the corner and direction its passes start with. The loops lie
 * one after another in one array, a header with the point count before its points, so a reader has
 * to step from header to header. BuildGridFace has to fill a face before ChooseGridStart reads its
 * net and knots. The corners of one face stay in the run for comparison with the next, so the
 * order of the faces matters.
 */
#include "toolpaths/surfacepasses/grid_face.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "document/op_info.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/net_curves.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "solids/table/modeller_boxes.h"
#include "toolpaths/surfacepasses/blend_support.h"

namespace {

// The header's fields sit in the record's first bytes: the count at 0, the counter right after.
constexpr size_t kCountOffset = 0;
// This 32-bit counter begins at byte 2, off its natural alignment, which is why the fields go
// through memcpy instead of a typed pointer.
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

// Adds modulo 65536: a negative a lowers the count, and 65535 plus 1 gives 0, so the caller has to
// check the range first.
void AddLoopPointCount(GridLoopRecord& h, int32_t a) {
  const uint16_t n = static_cast<uint16_t>(static_cast<uint32_t>(LoopPointCount(h)) + static_cast<uint32_t>(a));
  std::memcpy(reinterpret_cast<unsigned char*>(&h) + kCountOffset, &n, sizeof n);
}

void AddLoopUseCount(GridLoopRecord& h, int32_t a) {
  const uint32_t n = LoopUseCount(h) + static_cast<uint32_t>(a);
  std::memcpy(reinterpret_cast<unsigned char*>(&h) + kUseOffset, &n, sizeof n);
}

// Folds equal neighbouring knots into one record with a multiplicity: 0, 0, 0, 1, 1, 1 becomes 0
// three times and 1 three times. The values are expected in ascending order.
std::vector<GridKnot> MergeGridKnots(const std::vector<double>& knots) {
  std::vector<GridKnot> out;
  if (knots.empty()) return out;
  const double tol = 1e-7 * (knots.back() - knots.front());
  // A value no knot takes, so that the first knot always starts a record.
  double previous = -1959.1959;
  for (double k : knots) {
    // Compares with the knot just before, not with the record's value, so a chain of tiny steps
    // stays in one record, which keeps its first value.
    if (!out.empty() && std::fabs(k - previous) <= tol) {
      out.back().multiplicity += 1;
    } else {
      out.push_back({k, 1});
    }
    previous = k;
  }
  return out;
}

// Appends a header and the loop's points, scaled so that u = 3 on a range of 2 to 6 becomes 0.25,
// with near repeats dropped and the loop closed. Returns the records added including the header, 0
// for an empty loop or range, and -1 with the array restored when the count does not fit.
int32_t AppendGridLoop(const std::vector<GridUV>& loop, double umin, double umax, double vmin,
                       double vmax, std::vector<GridLoopRecord>& records) {
  const double du = umax - umin, dv = vmax - vmin;
  if (!(du > 0) || !(dv > 0) || loop.empty()) return 0;
  const size_t headerAt = records.size();
  // The count is not known until the repeats are gone, so the header goes in with 0 and is filled
  // at the end. It is found again by index, since push_back may move the array.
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
  // A closing point dropped above for lying too near its predecessor is put back here.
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

// Reverses the points of the loops that the path reader reports with direction 0; the headers stay
// in place. Returns false when the headers lead past the end of the array.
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
    // The loop as a path of lines in (u, v) so that its turn is decided by the loop tests every
    // other boundary goes through; a loop they cannot decide is kept as given.
    CPath path;
    if (!path.open(2, -1)) return false;
    // Closed loops repeat their first point; one that does not is closed here.
    const bool closed = n > 0 && begin[0].u == begin[static_cast<std::ptrdiff_t>(n - 1)].u &&
                        begin[0].v == begin[static_cast<std::ptrdiff_t>(n - 1)].v;
    // Five records of a closed square give four lines. Four records of an open one also give four,
    // the last running back to point 0 through the modulo.
    for (size_t k = 0; k + 1 < n + (closed ? 0 : 1); ++k) {
      const GridLoopRecord& p = begin[static_cast<std::ptrdiff_t>(k)];
      const GridLoopRecord& q = begin[static_cast<std::ptrdiff_t>((k + 1) % n)];
      CFeature f;
      f.set_type(kFeatLine);
      f.init_attributes();
      f.set_start(TPt3d{p.u, p.v, 0});
      f.set_end(TPt3d{q.u, q.v, 0});
      path.append(f);
    }
    int direction = 1;
    CPathReader reader(&path);
    if (n > 1 && reader.is_clockwise(direction) && direction == 0) std::reverse(begin, end);
    at += 1 + n;
  }
  return true;
}

// Treats both pairs as endless lines, so out may lie outside either segment. (0,0)-(2,2) with
// (0,1)-(1,1) gives t = 0.5 and the point (1,1). Parallel lines or a zero length return 0 and
// leave out alone.
int IntersectLines2D(const GridUV& p, const GridUV& pEnd, const GridUV& q, const GridUV& qEnd,
                     double tol, GridUV& out) {
  const double d1x = pEnd.u - p.u, d1y = pEnd.v - p.v;
  const double d2x = qEnd.u - q.u, d2y = qEnd.v - q.v;
  const double lengths = std::hypot(d1x, d1y) * std::hypot(d2x, d2y);
  const double cross = d2x * d1y - d2y * d1x;
  // The quotient is the sine of the angle between the lines, so the test does not depend on their
  // lengths.
  if (!(lengths > 0) || std::fabs(cross) / lengths < tol) return 0;
  // p + d1 t = q + d2 s, crossed with d2.
  const double t = ((q.u - p.u) * d2y - (q.v - p.v) * d2x) / (d1x * d2y - d1y * d2x);
  out = {p.u + d1x * t, p.v + d1y * t};
  return 1;
}

namespace {

// Keeps the list sorted, with equal values side by side. One list needs the same descending value
// throughout, or the binary search goes wrong.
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

// Records where a loop segment crosses a line of constant u or v. The segments have to come in
// loop order, with a fresh state for each loop and lastSegment set on its last one, because a
// corner lying on the line is judged from both its segments: once when the loop passes through,
// not at all when it just touches.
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
    // The state is left as it was, so after a run along the line the next segment is still
    // compared with the side the loop came from.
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
    // Nothing is recorded yet; the next segment decides. With the line at v = 0.5, coming from 0.2
    // sets side -1. Going on to 0.9 gives 1 * -1 and one crossing, while turning back to 0.1 gives
    // -1 * -1 and none.
    state.prevStartSide = sideA;
    // The first segment had no predecessor to compare with, so a loop that starts on the line has
    // that corner settled by its last segment.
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

// ---- The face set-up ---------------------------------------------------------------------------------

namespace {

constexpr double kSpanTol = 5e-5;
constexpr OpInfoField<int32_t> kSideRule{3256};
constexpr OpInfoField<int32_t> kPassStyle{3336};
constexpr OpInfoField<uint8_t> kTopDown{3340};

std::vector<Knot> AsKnots(const std::vector<GridKnot>& k) {
  std::vector<Knot> out;
  out.reserve(k.size());
  for (const GridKnot& r : k) out.push_back({r.value, r.multiplicity});
  return out;
}

}  // namespace

void GridFace::ReleaseSurface() {
  if (surface != 0 && CBiBody(surface).is()) BiBodyDestroy(surface);
  surface = CBiId{};
}

bool BuildGridFace(const BlendSplineFace& record, int32_t solid, GridFace& face) {
  (void)solid;
  // The earlier contents go before the record is checked, so a refused record leaves no old
  // surface behind.
  face.ReleaseSurface();
  face.descriptor = GridDescriptor{};
  face.uKnots.clear(), face.vKnots.clear(), face.net.clear(), face.loops.clear();
  face.loopCount = face.loopPointCount = 0;
  const int32_t nuk = record.header[3], nvk = record.header[4], nu = record.header[5], nv = record.header[6];
  if (nuk < 2 || nvk < 2 || nu < 1 || nv < 1 || !record.uKnots || !record.vKnots || !record.controls) return false;

  GridDescriptor& d = face.descriptor;
  d.uDegree = int16_t(record.header[1]);
  d.vDegree = int16_t(record.header[2]);
  d.flags = record.header[7] & 1;
  d.uPointCount = nu;
  d.vPointCount = nv;
  // The net from the solid's modeller frame into the operation CS; weights stay beside the points.
  trMatrix m;
  ModellerToCSMatrix(record.solidCS, int16_t(GetCurOpCS()), m);
  face.net.resize(size_t(nu) * size_t(nv));
  for (size_t i = 0; i < face.net.size(); ++i) {
    const double* c = record.controls + 4 * i;
    TPt3d p{c[0], c[1], c[2]};
    TransformPos(p, m);
    face.net[i] = {p.x, p.y, p.z, c[3]};
    d.box.AddPoint(p);
  }
  face.uKnots = MergeGridKnots(std::vector<double>(record.uKnots, record.uKnots + nuk));
  face.vKnots = MergeGridKnots(std::vector<double>(record.vKnots, record.vKnots + nvk));
  d.uKnotCount = int32_t(face.uKnots.size());
  d.vKnotCount = int32_t(face.vKnots.size());
  const double umin = face.uKnots.front().value, umax = face.uKnots.back().value;
  const double vmin = face.vKnots.front().value, vmax = face.vKnots.back().value;

  face.surface = SetupNetSurface(d, AsKnots(face.uKnots), AsKnots(face.vKnots), face.net);

  for (int32_t l = 0; record.loops && l < record.loopCount; ++l) {
    const BlendTrimLoop& loop = record.loops[l];
    // The curves of a loop are strung into one list; an end point repeated as the next curve's
    // start is dropped by AppendGridLoop.
    std::vector<GridUV> points;
    for (int32_t c = 0; loop.curves && c < loop.curveCount; ++c)
      for (int32_t k = 0; k < loop.curves[c].pointCount; ++k)
        points.push_back({loop.curves[c].points[2 * k], loop.curves[c].points[2 * k + 1]});
    const int32_t n = AppendGridLoop(points, umin, umax, vmin, vmax, face.loops);
    if (n < 0) {
      face.ReleaseSurface();
      face.loops.clear(), face.net.clear(), face.uKnots.clear(), face.vKnots.clear();
      face.descriptor = GridDescriptor{};
      return false;
    }
    // A loop that added no records must not be counted, or OrientGridLoops would look for a header
    // that is not there.
    if (n > 0) ++face.loopCount;
  }
  // Headers are counted too: one square of 5 points gives 6.
  face.loopPointCount = int32_t(face.loops.size());
  return true;
}

// Sorts the candidates by height in place, so first and second are indexes into the new order. The
// lowest or highest is paired with its nearest neighbour in height that is a different corner; if
// none of the three tried qualifies, the direct neighbour stays.
void ChooseGridCorner(GridCorner candidates[8], bool lowFirst, int16_t& first, int16_t& second) {
  std::sort(candidates, candidates + 8,
            [](const GridCorner& a, const GridCorner& b) { return HeightLess(a.position, b.position); });
  const double tol = xAccuracy;
  auto distinct = [&](int a, int b) {
    const GridCorner &p = candidates[a], &q = candidates[b];
    const bool apart = std::fabs(p.position.x - q.position.x) > tol || std::fabs(p.position.y - q.position.y) > tol;
    // Position alone is not enough, nor are the parameters: on a single patch the same corner
    // appears twice, and two different corners can stand one above the other.
    return apart && (p.u != q.u || p.v != q.v);
  };
  if (lowFirst) {
    first = 0;
    second = 1;
    for (int k : {1, 2, 3})
      if (distinct(0, k)) {
        second = int16_t(k);
        break;
      }
  } else {
    second = 7;
    first = 6;
    for (int k : {6, 5, 4})
      if (distinct(7, k)) {
        first = int16_t(k);
        break;
      }
  }
}

namespace {

// The pair of candidates read from the net's column of points at u index column, v points
// [row, row + v degree], at its two ends: (u, 0) and (u, 1).
void CornerPair(const GridFace& face, int column, int row, double u, GridCorner* pair) {
  const GridDescriptor& d = face.descriptor;
  const int deg = d.vDegree;
  std::vector<Ctrl> q(size_t(deg) + 1);
  for (int j = 0; j <= deg; ++j) q[size_t(j)] = GridNetPoint(face.net, d, column, row + j);
  const bool rational = (d.flags & 1) != 0;
  for (int e = 0; e < 2; ++e) {
    GridCorner& c = pair[e];
    EvalNetCurve(c.position, deg, q.data(), int(q.size()), double(e), rational, &c.direction);
    c.u = u;
    c.v = double(e);
  }
  const double tol = xAccuracy;
  const TPt3d& a = pair[0].position;
  const TPt3d& b = pair[1].position;
  // An edge shrunk to a point gives no direction to compare; ChooseGridStart passes over such
  // corners among the saved ones.
  const bool valid = std::fabs(a.x - b.x) > tol || std::fabs(a.y - b.y) > tol || std::fabs(a.z - b.z) > tol;
  pair[0].valid = pair[1].valid = valid ? 1 : 0;
}

}  // namespace

bool ChooseGridStart(GridRoadRun& run, const GridFace& face, const trOpInfo& info, double uLength, double vLength,
                     GridStart& out, int32_t& direction, int32_t previousFaces, bool lastFace) {
  const GridDescriptor& d = face.descriptor;
  if (face.net.empty() || face.uKnots.size() < 2 || face.vKnots.size() < 2 || d.uDegree < 1 || d.vDegree < 1)
    return false;
  const std::vector<Knot> uk = AsKnots(face.uKnots), vk = AsKnots(face.vKnots);
  int u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  double s = 0;
  FindKnotSpan(int(uk.size()), uk.data(), 0.0, kSpanTol, u0, s);
  FindKnotSpan(int(uk.size()), uk.data(), 1.0, kSpanTol, u1, s);
  FindKnotSpan(int(vk.size()), vk.data(), 0.0, kSpanTol, v0, s);
  FindKnotSpan(int(vk.size()), vk.data(), 1.0, kSpanTol, v1, s);
  run.uSpanFirst = u0, run.uSpanLast = u1;
  // The net's rows of patch corners: column c x u degree, rows from r x v degree, as the walks
  // read the net patch by patch; a column or row past the net is held at its last.
  const int firstColumn = std::min(u0, u1) * d.uDegree;
  // With degree 3, 7 points and spans 0 and 1, the columns are 0 and 6 and the rows start at 0 and
  // 3, so the last row plus the degree is still inside the net.
  const int lastColumn = std::min((std::max(u0, u1) + 1) * d.uDegree, d.uPointCount - 1);
  const int maxRow = d.vPointCount - 1 - d.vDegree;
  const int firstRow = std::min(v0 * d.vDegree, maxRow), lastRow = std::min(v1 * d.vDegree, maxRow);
  GridCorner fresh[8];
  CornerPair(face, firstColumn, firstRow, 0, fresh + 0);
  CornerPair(face, lastColumn, firstRow, 1, fresh + 2);
  CornerPair(face, firstColumn, lastRow, 0, fresh + 4);
  CornerPair(face, lastColumn, lastRow, 1, fresh + 6);

  // The nearest pair of saved and new corners is taken as the place where the faces meet. If the
  // dot product of their edge directions is below 0.25 in size, direction flips, so that the
  // passes carry on across the seam. Without a valid saved corner direction stays as given.
  if (previousFaces > 0 && run.haveSaved) {
    double best = 3.4e38;
    double dot = 1;
    for (const GridCorner& p : run.saved) {
      if (!p.valid) continue;
      for (const GridCorner& q : fresh) {
        const TPt3d e = p.position - q.position;
        const double dd = e.x * e.x + e.y * e.y + e.z * e.z;
        if (dd < best) {
          best = dd;
          dot = p.direction.x * q.direction.x + p.direction.y * q.direction.y + p.direction.z * q.direction.z;
        }
      }
    }
    if (best < 3.4e38 && std::fabs(dot) < 0.25) direction = direction == 0 ? 1 : 0;
  } else if (previousFaces <= 0) {
    // On the first face the lengths decide: 40 in u and 100 in v give 0 with the style set and 1
    // without it. Equal lengths give 1 either way.
    if (info.get(kPassStyle) != 0) direction = uLength < vLength ? 0 : 1;
    else direction = uLength > vLength ? 0 : 1;
  }

  int16_t first = 0, second = 0;
  ChooseGridCorner(fresh, info.get(kTopDown) == 0, first, second);
  const GridCorner& chosen = info.get(kSideRule) != 0 ? fresh[second] : fresh[first];
  out.u = chosen.u, out.v = chosen.v;
  out.uMirror = 1 - out.u, out.vMirror = 1 - out.v;

  if (lastFace) {
    // Clearing the corners after the last face keeps the next series of faces from being compared
    // with this one.
    run.haveSaved = false;
    for (GridCorner& c : run.saved) c = GridCorner{};
  } else {
    std::copy(fresh, fresh + 8, run.saved);
    run.haveSaved = true;
  }
  return true;
}
