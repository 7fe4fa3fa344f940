#include "solids/exchange/import_joins.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/joins.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_sink.h"

namespace {

// Records are packed: their references are copied out by value.
template <class T>
GeoRef Field(const T* field) {
  GeoRef r;
  std::memcpy(&r, field, sizeof r);
  return r;
}

int16_t BaseCS() {
  EnsureMachineCSs();
  return WPStdCS(1, kStdXY);
}

// A live point that ends exactly one line, arc or curve; its owner then.
bool JoinableEnd(int32_t slot, trPoint& p, GeoRef& owner) {
  if (!GetPointRecord(slot, false, p) || IsDeletedStatus(p.status) || p.joined != 1) return false;
  const GeoRef r1 = Field(&p.ref1), r2 = Field(&p.ref2);
  if (r1 != r2) return false;
  if (r1.type != kGeoLine && r1.type != kGeoCircle && r1.type != kGeoCurve) return false;
  owner = r1;
  return true;
}

TPt3d InBase(const trPoint& p, int16_t base) {
  TPt3d q{p.x, p.y, p.z};
  if (base) TransformPosCS(q, p.cs, base, true);
  return q;
}

TPt3d PointPos(const GeoRef& point, int16_t* cs = nullptr) {
  trPoint p{};
  GetPointRecord(point.slot, false, p);
  if (cs) *cs = p.cs;
  return {p.x, p.y, p.z};
}

// The entity's joined point refs replaced: old -> new at the end that names old.
template <class Rec>
void SwapJoin(Rec& rec, const GeoRef& oldPoint, const GeoRef& newPoint) {
  if (Field(&rec.join1) == oldPoint) rec.join1 = newPoint;
  else rec.join2 = newPoint;
}

// The point now also ends the entity.
void ConnectPoint(const GeoRef& point, const GeoRef& entity) {
  trPoint p{};
  if (!GetPointRecord(point.slot, false, p)) return;
  if (Field(&p.ref1).type == kGeoNone) p.ref1 = p.ref2 = entity;
  else p.ref2 = entity;
  p.joined = 1;
  PutPointRecord(point.slot, false, p);
  MarkWGListChanged(GetCurWG(), kGeoPoint);
}

// The point's position in the entity's CS.
void PosInCS(const GeoRef& point, int16_t cs, double* out) {
  int16_t from = 0;
  TPt3d p = PointPos(point, &from);
  if (from != cs && from && cs) TransformPosCS(p, from, cs, true);
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

bool EndsInCS(const GeoRef& e, int16_t cs, TPt3d& a, TPt3d& b) {
  int16_t from = 0;
  if (e.type == kGeoLine) {
    trLine l{};
    if (!GetLineRecord(e.slot, false, l)) return false;
    a = {l.start[0], l.start[1], l.start[2]};
    b = {l.end[0], l.end[1], l.end[2]};
    from = l.cs;
  } else if (e.type == kGeoCircle) {
    trCircle c{};
    if (!GetCircleRecord(e.slot, false, c)) return false;
    a = {c.start[0], c.start[1], c.start[2]};
    b = {c.end[0], c.end[1], c.end[2]};
    from = c.cs;
  } else if (e.type == kGeoCurve) {
    trCurve c{};
    if (!GetCurveRecord(e.slot, c)) return false;
    double p[3], q[3];
    if (!CurvePointAt(GetCurWG(), e.slot, c.t0, cs, p) ||
        !CurvePointAt(GetCurWG(), e.slot, c.t1, cs, q)) {
      return false;
    }
    a = {p[0], p[1], p[2]};
    b = {q[0], q[1], q[2]};
    return true;
  } else {
    return false;
  }
  if (from && cs && from != cs) {
    TransformPosCS(a, from, cs, true);
    TransformPosCS(b, from, cs, true);
  }
  return true;
}

// The open ends sorted into square cells of a side that holds about one end each on average and
// never less than the tolerance, so that the search stays near n log n whatever the count: only
// occupied cells are kept (sorted by their key), so a drawing spread along one line costs no
// more than one spread over a square.
class EndGrid {
 public:
  void Build(const std::vector<TPt3d>& pos, const std::vector<int32_t>& open, double tolerance) {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    bool any = false;
    for (int32_t i : open) {
      const TPt3d& p = pos[size_t(i)];
      if (!any) {
        xmin = xmax = p.x;
        ymin = ymax = p.y;
        any = true;
      }
      xmin = std::min(xmin, p.x);
      ymin = std::min(ymin, p.y);
      xmax = std::max(xmax, p.x);
      ymax = std::max(ymax, p.y);
    }
    x0_ = xmin;
    y0_ = ymin;
    const double w = xmax - xmin, h = ymax - ymin;
    double side = std::sqrt(std::max(w * h, 0.0) / std::max<size_t>(open.size(), 1));
    // At least the tolerance, so that a search reaches no further than the next cell, and
    // large enough that a column or row number stays far inside 32 bits.
    side = std::max({side, tolerance, w / double(1 << 30), h / double(1 << 30), 1e-300});
    side_ = side;
    cells_.clear();
    cells_.reserve(open.size());
    for (int32_t i : open) cells_.push_back({Key(Col(pos[size_t(i)].x), Row(pos[size_t(i)].y)), i});
    std::sort(cells_.begin(), cells_.end());
  }
  int64_t Col(double x) const {
    return std::clamp<int64_t>(int64_t(std::floor((x - x0_) / side_)), 0, int64_t(1) << 31);
  }
  int64_t Row(double y) const {
    return std::clamp<int64_t>(int64_t(std::floor((y - y0_) / side_)), 0, int64_t(1) << 31);
  }
  // The ends of one cell, in rising index order.
  template <class F>
  void ForCell(int64_t c, int64_t r, F&& f) const {
    const uint64_t key = Key(c, r);
    auto it = std::lower_bound(cells_.begin(), cells_.end(), std::pair<uint64_t, int32_t>{key, INT32_MIN});
    for (; it != cells_.end() && it->first == key; ++it)
      if (!f(it->second)) return;
  }

 private:
  static uint64_t Key(int64_t c, int64_t r) { return (uint64_t(c) << 32) | uint64_t(r); }
  double x0_ = 0, y0_ = 0, side_ = 1;
  std::vector<std::pair<uint64_t, int32_t>> cells_;
};

}  // namespace

bool EntityFlatInPlane(const GeoRef& entity, int16_t cs) {
  TPt3d a, b;
  if (!EndsInCS(entity, cs, a, b)) return false;
  return std::fabs(a.z - b.z) <= xAccuracy;
}

void MoveLineEndToPoint(const GeoRef& entity, const GeoRef& oldPoint, const GeoRef& newPoint) {
  trLine l{};
  if (!GetLineRecord(entity.slot, false, l)) return;
  SwapJoin(l, oldPoint, newPoint);
  ConnectPoint(newPoint, entity);
  PosInCS(Field(&l.join1), l.cs, l.start);
  PosInCS(Field(&l.join2), l.cs, l.end);
  PutLineRecord(entity.slot, false, l);
  MarkWGListChanged(GetCurWG(), kGeoLine);
}

void MoveArcEndToPoint(const GeoRef& entity, const GeoRef& oldPoint, const GeoRef& newPoint) {
  trCircle c{};
  if (!GetCircleRecord(entity.slot, false, c)) return;
  SwapJoin(c, oldPoint, newPoint);
  ConnectPoint(newPoint, entity);
  PosInCS(Field(&c.join1), c.cs, c.start);
  PosInCS(Field(&c.join2), c.cs, c.end);
  // The centre that keeps the radius, on the side the old centre was.
  const TPt3d s{c.start[0], c.start[1], c.start[2]}, e{c.end[0], c.end[1], c.end[2]};
  const TPt3d mid = (s + e) * 0.5;
  TPt3d chord = e - s;
  chord.z = 0;
  const double half = chord.length() / 2;
  if (half > 0 && half <= c.radius) {
    const TPt3d normal{-chord.y / (2 * half), chord.x / (2 * half), 0};
    const double d = std::sqrt(std::max(0.0, c.radius * c.radius - half * half));
    const TPt3d old{c.centre[0], c.centre[1], c.centre[2]};
    const double side = Dot(old - mid, normal) >= 0 ? 1 : -1;
    const TPt3d centre = mid + normal * (side * d);
    c.centre[0] = centre.x;
    c.centre[1] = centre.y;
  }
  PutCircleRecord(entity.slot, false, c);
  MarkWGListChanged(GetCurWG(), kGeoCircle);
}

void RelinkCurveEnd(const GeoRef& entity, const GeoRef& oldPoint, const GeoRef& newPoint) {
  trCurve c{};
  if (!GetCurveRecord(entity.slot, c)) return;
  SwapJoin(c, oldPoint, newPoint);
  ConnectPoint(newPoint, entity);
  PutCurveRecord(entity.slot, c);
  MarkWGListChanged(GetCurWG(), kGeoCurve);
}

void MergeEndPoints(const GeoRef& a, const GeoRef& b) {
  trPoint pa{}, pb{};
  GeoRef oa, ob;
  if (!JoinableEnd(a.slot, pa, oa) || !JoinableEnd(b.slot, pb, ob)) return;
  if (oa.type == kGeoLine) {
    MoveLineEndToPoint(oa, a, b);
    MarkGeoDeleted(a);
  } else if (oa.type == kGeoCircle) {
    if (ob.type == kGeoLine) MoveLineEndToPoint(ob, b, a);
    else if (ob.type == kGeoCircle) MoveArcEndToPoint(ob, b, a);
    else RelinkCurveEnd(ob, b, a);
    MarkGeoDeleted(b);
  } else if (oa.type == kGeoCurve) {
    if (ob.type == kGeoLine) {
      MoveLineEndToPoint(ob, b, a);
      MarkGeoDeleted(b);
    } else {
      RelinkCurveEnd(oa, a, b);
      MarkGeoDeleted(a);
    }
  }
}

bool BridgeEndPoints(const GeoRef& a, const GeoRef& b) {
  const int16_t base = BaseCS();
  trPoint pa{}, pb{};
  if (!GetPointRecord(a.slot, false, pa) || !GetPointRecord(b.slot, false, pb)) return false;
  const TPt3d qa = InBase(pa, base), qb = InBase(pb, base);
  if (std::fabs(qa.x - qb.x) <= xAccuracy && std::fabs(qa.y - qb.y) <= xAccuracy &&
      std::fabs(qa.z - qb.z) <= xAccuracy) {
    return false;
  }
  trLine l{};
  l.start[0] = pa.x;
  l.start[1] = pa.y;
  l.start[2] = pa.z;
  TPt3d e{pb.x, pb.y, pb.z};
  if (pb.cs != pa.cs) TransformPosCS(e, pb.cs, pa.cs, true);
  l.end[0] = e.x;
  l.end[1] = e.y;
  l.end[2] = e.z;
  InitLineRec(l, 1, 0, a, b, kNoGeoRef, kNoGeoRef);
  l.cs = pa.cs;
  const int32_t slot = ImportNewLine(l);
  if (slot == 0) return true;  // no room: the ends stay apart, but they were not coincident
  ConnectPoint(a, MakeGeoRef(slot, kGeoLine));
  ConnectPoint(b, MakeGeoRef(slot, kGeoLine));
  return true;
}

void JoinEnds(int32_t last, const int32_t* points, bool sameZ, int16_t planeCS, bool secondPass,
              double tolerance) {
  const double t = xAccuracy;
  const bool exact = tolerance < t + 10 * std::ldexp(1.0, -52);
  const int16_t base = BaseCS();
  const int32_t count = points ? std::max(0, last) : GetPointCount(false);
  auto slotAt = [&](int32_t i) { return points ? points[i] : i + 1; };

  // What the search compares, read once: points do not move while ends are joined (only the
  // entities do), so a point's place stays valid; whether it is still open is kept here and
  // confirmed from its record before a join.
  struct End {
    TPt3d pos;
    int16_t cs = 0;
    GeoRef owner{};
    bool open = false;
  };
  std::vector<End> ends(static_cast<size_t>(count));
  std::vector<TPt3d> positions(static_cast<size_t>(count));
  std::vector<int32_t> open;
  for (int32_t i = 0; i < count; ++i) {
    trPoint p;
    End& e = ends[size_t(i)];
    if (!JoinableEnd(slotAt(i), p, e.owner)) continue;
    e.open = true;
    e.cs = p.cs;
    e.pos = positions[size_t(i)] = InBase(p, base);
    open.push_back(i);
  }
  if (open.empty()) return;
  EndGrid g;
  g.Build(positions, open, tolerance);
  positions = {};

  // Flatness per owner, forgotten for the owners of every join (a merge moves an entity's end).
  std::unordered_map<uint64_t, bool> flatness;
  auto flat = [&](const GeoRef& owner) {
    const uint64_t key = GeoRefWord(owner);
    auto it = flatness.find(key);
    if (it != flatness.end()) return it->second;
    const bool f = EntityFlatInPlane(owner, planeCS);
    flatness.emplace(key, f);
    return f;
  };
  auto refresh = [&](int32_t i) {
    trPoint p;
    End& e = ends[size_t(i)];
    e.open = JoinableEnd(slotAt(i), p, e.owner);
  };

  const double tol2 = tolerance * tolerance;
  const int passes = sameZ && secondPass ? 2 : 1;
  ImportCounters& counters = GetImportCounters();
  for (int pass = 1; pass <= passes; ++pass) {
    const bool flatRule = sameZ && pass == 1;
    for (int32_t i = 0; i < count; ++i) {
      const End& e = ends[size_t(i)];
      if (e.open && (!flatRule || flat(e.owner))) {
        const TPt3d q = e.pos;
        // The nearest open end strictly within the tolerance; of ends equally near, the first.
        double best = tol2;
        int32_t found = -1;
        bool coincident = false;
        const int64_t c0 = g.Col(q.x - tolerance), c1 = g.Col(q.x + tolerance);
        const int64_t r0 = g.Row(q.y - tolerance), r1 = g.Row(q.y + tolerance);
        for (int64_t r = r0; r <= r1 && !coincident; ++r) {
          for (int64_t c = c0; c <= c1 && !coincident; ++c) {
            g.ForCell(c, r, [&](int32_t other) {
              if (other == i) return true;
              const End& o = ends[size_t(other)];
              if (!o.open || o.cs != e.cs) return true;
              const TPt3d d = o.pos - q;
              const double d2 = Dot(d, d);
              // Strictly within the tolerance; of ends equally near, the lowest index.
              if (d2 > best || (d2 == best && (found < 0 || other > found))) return true;
              if (flatRule && !flat(o.owner)) return true;
              best = d2;
              found = other;
              // Ends at the same place share a cell, where the lowest index comes first.
              if (d2 == 0) coincident = true;
              return !coincident;
            });
          }
        }
        if (found >= 0) {
          const GeoRef a = MakeGeoRef(slotAt(i), kGeoPoint), b = MakeGeoRef(slotAt(found), kGeoPoint);
          const GeoRef oa = e.owner, ob = ends[size_t(found)].owner;
          if (exact || !BridgeEndPoints(a, b)) MergeEndPoints(a, b);
          flatness.erase(GeoRefWord(oa));
          flatness.erase(GeoRefWord(ob));
          refresh(i);
          refresh(found);
        }
      }
      if (!points) {
        SetImportProgress(4, std::min(1.0, counters.joining + counters.joinStep), false);
      }
    }
  }
}

void JoinImportedEnds() {
  const ImportFilter& f = ImportPlacementFilter();
  if (f.EndPointMode != 2) return;
  EnsureMachineCSs();
  int32_t position = kStdXY;
  if (f.SameZOnly && f.SameZPlane == 1) position = kStdXZ;
  if (f.SameZOnly && f.SameZPlane == 2) position = kStdYZ;
  const int16_t planeCS = WPStdCS(1, position);
  const std::vector<int16_t> wgs = ImportWorkgroupList();
  double total = 0;
  for (int16_t wg : wgs) {
    if (const WGRec* r = GetWGRec(wg)) total += r->pointCount;
  }
  if (f.SameZOnly && f.SecondPassAnyZ) total *= 2;
  ImportCounters& counters = GetImportCounters();
  if (total != 0) {
    counters.joinStep = 1.0 / total;
    counters.joining = counters.joinStep;
  }
  const double tolerance = f.UseJoinTolerance ? f.JoinTolerance : xAccuracy;
  for (int16_t wg : wgs) {
    SetCurWG(wg);
    JoinEnds(0, nullptr, f.SameZOnly != 0, planeCS, f.SecondPassAnyZ != 0, tolerance);
  }
  // The joining bar ends full, whatever the steps added up to.
  SetImportProgress(4, 1, true);
}
