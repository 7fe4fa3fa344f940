#include "solids/transforms/drill_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>

#include "document/part_io.h"
#include "document/undo_registry.h"
#include "geometry/annotation_list.h"
#include "geometry/coord_systems.h"
#include "geometry/dimension_edits.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "geometry/le_codec.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/ticks.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/table/screen_boxes.h"

SortRecord DefaultSortRecord(bool metric) {
  SortRecord r;
  r.bandWidth = r.gap = metric ? 2.54 : 0.1;
  return r;
}

namespace {

double Dist2(const TPt3d& a, const TPt3d& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

struct Box {
  double minX, minY, maxX, maxY;
};

Box CheckedBox(const std::vector<TPt3d>& positions) {
  Box b{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (size_t i = 0; i < positions.size(); ++i) {
    const TPt3d& p = positions[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      throw std::invalid_argument("drill sort: position " + std::to_string(i) + " is not finite");
    b.minX = std::min(b.minX, p.x);
    b.minY = std::min(b.minY, p.y);
    b.maxX = std::max(b.maxX, p.x);
    b.maxY = std::max(b.maxY, p.y);
  }
  return b;
}

// The busy cursor turns at most every 20 ticks while a long sort or renumbering runs.
class CursorSpin {
 public:
  void Step() {
    const uint32_t now = CurrentTicks();
    if (now - last_ < 20) return;
    last_ = now;
    SpinCursor(32);
  }

 private:
  uint32_t last_ = CurrentTicks();
};

// A run: a piece of one band's chain between two gaps, positions in ascending S.
struct Run {
  bool done = false;
  int32_t band = 0;
  std::vector<int32_t> chain;
};

}  // namespace

void NearestElementOrder(int32_t startIndex, std::vector<SortPosition>& elements, const TPt3d& start) {
  if (startIndex < 0) return;
  TPt3d current = start;
  CursorSpin spin;
  for (size_t place = size_t(startIndex); place < elements.size(); ++place) {
    spin.Step();
    size_t best = place;
    double bestD = Dist2(current, elements[place].pos);
    for (size_t j = place + 1; j < elements.size(); ++j) {
      const double d = Dist2(current, elements[j].pos);
      if (d < bestD) {
        bestD = d;
        best = j;
      }
    }
    std::swap(elements[place], elements[best]);
    current = elements[place].pos;
  }
}

std::vector<int32_t> NearestNeighbourOrder(const SortRecord& rec, const std::vector<TPt3d>& positions) {
  if (positions.empty()) return {};
  const Box b = CheckedBox(positions);
  std::vector<SortPosition> elements(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) elements[i] = {positions[i], int32_t(i)};
  NearestElementOrder(0, elements, {rec.startMaxX ? b.maxX : b.minX, rec.startMaxY ? b.maxY : b.minY, 0});
  std::vector<int32_t> order(elements.size());
  for (size_t i = 0; i < elements.size(); ++i) order[i] = elements[i].index;
  return order;
}

std::vector<int32_t> BandSortOrder(const SortRecord& rec, const std::vector<TPt3d>& positions) {
  const double width = rec.bandWidth, gap = rec.gap;
  if (!std::isfinite(width) || width <= 0)
    throw std::invalid_argument("drill sort: the band width must be above 0");
  if (!std::isfinite(gap) || gap < 0)
    throw std::invalid_argument("drill sort: the gap distance must not be below 0");
  if (positions.empty()) return {};
  const Box b = CheckedBox(positions);
  // P is the axis the bands are stacked along, S the one they are ordered by inside.
  const bool rows = rec.bandAxis != 0;
  auto P = [&](int32_t i) { return rows ? positions[size_t(i)].y : positions[size_t(i)].x; };
  auto S = [&](int32_t i) { return rows ? positions[size_t(i)].x : positions[size_t(i)].y; };
  const double maxP = rows ? b.maxY : b.maxX, minP = rows ? b.minY : b.minX;

  // A fraction of a band up to 0.01 is rounding, not a band of its own.
  const double h = (maxP - minP) / width;
  if (!(h < double(std::numeric_limits<int32_t>::max() - 1)))
    throw std::invalid_argument("drill sort: the band width is too small for the positions' range");
  int64_t bands = int64_t(h);
  if (h - double(bands) > 0.01) ++bands;
  if (bands < 1) bands = 1;

  // A position's band: the first boundary k >= 1 (running down from max P) it is not below,
  // less 1. What lies below the last boundary (inside the rounding) joins the last band.
  const int32_t n = int32_t(positions.size());
  std::vector<int32_t> band(static_cast<size_t>(n), 0);
  if (bands > 1) {
    for (int32_t i = 0; i < n; ++i) {
      const double p = P(i);
      int64_t k = std::max<int64_t>(1, int64_t(std::ceil((maxP - p) / width)));
      while (k > 1 && p >= maxP - double(k - 1) * width) --k;
      while (k <= bands && p < maxP - double(k) * width) ++k;
      band[size_t(i)] = int32_t(std::min(k, bands) - 1);
    }
  }

  // Chains: by band, ascending S inside; equal S keep their input order.
  std::vector<int32_t> byBand(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) byBand[size_t(i)] = i;
  std::stable_sort(byBand.begin(), byBand.end(), [&](int32_t a, int32_t c) {
    if (band[size_t(a)] != band[size_t(c)]) return band[size_t(a)] < band[size_t(c)];
    return S(a) < S(c);
  });
  // Runs: a chain is cut wherever neighbours lie further apart in S than the gap. Empty bands
  // have no run: the search below skips them and stops no earlier without them.
  std::vector<Run> runs;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = byBand[size_t(k)];
    const bool sameRun = k > 0 && band[size_t(byBand[size_t(k - 1)])] == band[size_t(i)] &&
                         S(i) - S(byBand[size_t(k - 1)]) <= gap;
    if (!sameRun) runs.push_back(Run{false, band[size_t(i)], {}});
    runs.back().chain.push_back(i);
  }

  TPt3d current{rec.startMaxX ? b.maxX : b.minX, rec.startMaxY ? b.maxY : b.minY, 0};
  const bool startAtMaxP = rows ? rec.startMaxY != 0 : rec.startMaxX != 0;
  const int32_t runCount = int32_t(runs.size());
  int32_t currentBand = 0;
  int32_t last = -1;  // the last chosen run: the first search runs forward from the first run
  if (!startAtMaxP && bands > 1) {
    currentBand = int32_t(bands - 1);
    last = runCount;  // backward from the last run
  }

  std::vector<int32_t> order;
  order.reserve(size_t(n));
  for (;;) {
    int32_t best = -1;
    double bestD = 0;
    bool fromFirst = true;
    // True when the search in this direction is over: with a candidate, a run whose band lies
    // further from the current band than the candidate's distance allows.
    auto consider = [&](int32_t r) {
      const Run& run = runs[size_t(r)];
      if (best >= 0) {
        const int64_t t = int64_t(std::sqrt(bestD)) + 1;
        if (std::llabs(int64_t(run.band) - currentBand) > t) return true;
      }
      if (run.done) return false;
      const TPt3d& first = positions[size_t(run.chain.front())];
      if (const double d = Dist2(current, first); best < 0 || d < bestD) {
        best = r;
        bestD = d;
        fromFirst = true;
      }
      if (run.chain.size() > 1) {
        if (const double d = Dist2(current, positions[size_t(run.chain.back())]); d < bestD) {
          best = r;
          bestD = d;
          fromFirst = false;
        }
      }
      return false;
    };
    for (int32_t r = last + 1; r < runCount; ++r)
      if (consider(r)) break;
    for (int32_t r = std::min(last, runCount) - 1; r >= 0; --r)
      if (consider(r)) break;
    if (best < 0) break;
    Run& run = runs[size_t(best)];
    if (fromFirst) order.insert(order.end(), run.chain.begin(), run.chain.end());
    else order.insert(order.end(), run.chain.rbegin(), run.chain.rend());
    run.done = true;
    currentBand = run.band;
    current = positions[size_t(order.back())];
    last = best;
  }
  return order;
}

std::vector<int32_t> DrillSortOrder(const SortRecord& rec, const std::vector<TPt3d>& positions) {
  switch (rec.method) {
    case kSortBands:
      return BandSortOrder(rec, positions);
    case kSortNearest:
      return NearestNeighbourOrder(rec, positions);
    case kSortReverse: {
      std::vector<int32_t> order(positions.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = int32_t(order.size() - 1 - i);
      return order;
    }
    default:
      throw std::invalid_argument("drill sort: method " + std::to_string(rec.method) +
                                  " is none of bands (0), nearest neighbour (1) or reverse (2)");
  }
}

bool DrillSortPosition(const GeoRef& ref, int16_t cs, TPt3d& out) {
  double p[6] = {};
  bool ok = false;
  if (ref.type == kGeoCircle) ok = GetCircleCenterInCS(ref, cs, p);
  else if (ref.type == kGeoHole) ok = GetHoleFeaturePosInCS(ref.slot, cs, p) == 0;
  else ok = GetGeoStartInCS(ref, cs, p);
  if (ok) out = {p[0], p[1], p[2]};
  return ok;
}

namespace {

void ApplyOrder(std::vector<GeoRef>& list, const std::vector<int32_t>& order) {
  std::vector<GeoRef> sorted;
  sorted.reserve(list.size());
  for (int32_t i : order) sorted.push_back(list[size_t(i)]);
  list.swap(sorted);
}

// Positions in the current CS; an entity without one sorts at the origin rather than being
// lost from the list.
std::vector<TPt3d> PositionsOf(const std::vector<GeoRef>& list) {
  const int16_t cs = GetCurCS();
  std::vector<TPt3d> out(list.size(), TPt3d{0, 0, 0});
  for (size_t i = 0; i < list.size(); ++i) DrillSortPosition(list[i], cs, out[i]);
  return out;
}

}  // namespace

void BandSort(const SortRecord& rec, std::vector<GeoRef>& list) {
  ApplyOrder(list, BandSortOrder(rec, PositionsOf(list)));
}

void NearestNeighbourSort(const SortRecord& rec, std::vector<GeoRef>& list) {
  ApplyOrder(list, NearestNeighbourOrder(rec, PositionsOf(list)));
}

void ReverseOrder(std::vector<GeoRef>& list) { std::reverse(list.begin(), list.end()); }

// ---- The sort of the selection -----------------------------------------------------------------

std::vector<GeoRef> CollectDrillSortRefs() {
  const CSelectList& sel = GetGeoSelectList();
  std::vector<GeoRef> out, of;
  for (int32_t type : {kGeoPoint, kGeoCircle, kGeoHole}) {
    sel.CollectOfKind(type, of);
    if (of.size() < 2) continue;
    for (const GeoRef& r : of) {
      // Connected points and circles belong to chains: their order is the chain's.
      if (type != kGeoHole && (!IsValidGeo(r) || GeoIsConnected(r))) continue;
      out.push_back(r);
    }
  }
  return out;
}

std::vector<GeoRef> DrillSortTargets(const std::vector<GeoRef>& sorted) {
  std::vector<GeoRef> targets(sorted.size(), kNoGeoRef);
  for (int32_t type : {kGeoPoint, kGeoCircle, kGeoHole}) {
    std::vector<int32_t> slots;
    for (const GeoRef& r : sorted)
      if (r.type == type) slots.push_back(r.slot);
    std::sort(slots.begin(), slots.end());
    size_t k = 0;
    for (size_t j = 0; j < sorted.size(); ++j)
      if (sorted[j].type == type) targets[j] = MakeGeoRef(slots[k++], type);
  }
  return targets;
}

namespace {

// Where the renumbering moved each point and circle (old ref -> new ref).
using MoveMap = std::map<std::pair<int32_t, int32_t>, GeoRef>;

bool Remap(GeoRef& r, const MoveMap& moves) {
  // Copied out: the records are packed.
  const int32_t type = r.type, slot = r.slot;
  const auto it = moves.find({type, slot});
  if (it == moves.end() || it->second == r) return false;
  r = it->second;
  return true;
}

// A dimension measures its entities by reference: one on a point or circle whose record moved to
// another slot names the new slot, so that it goes on measuring the same position.
void RemapDimensionReferences(int16_t wg, const MoveMap& moves) {
  AnnotationList* list = GetWGAnnotations(wg);
  if (!list) {
    LoadWGAnnotations(wg);
    list = GetWGAnnotations(wg);
  }
  if (!list) return;
  bool changed = false;
  for (int32_t i = 0, n = list->Count(2); i < n; ++i) {
    uint8_t rec[kDimensionRecSize];
    if (!list->CopyDimension(i, rec) || lecodec::GetI32(rec + dimrec::kStatus) == 0) continue;
    bool c = false;
    for (int32_t k = 0; k < 3; ++k) {
      uint8_t* field = rec + dimrec::kRefs + 8 * k;
      GeoRef r = MakeGeoRef(lecodec::GetI32(field), lecodec::GetI32(field + 4));
      if (!Remap(r, moves)) continue;
      lecodec::PutI32(field, r.slot);
      lecodec::PutI32(field + 4, r.type);
      c = true;
    }
    if (c) changed |= list->ReplaceDimension(i, rec);
  }
  if (changed) {
    list->MarkChanged();
    MarkWGListChanged(wg, kGeoDimension);
  }
}

// Every reference of the workgroup's live points, lines, circles and curves that names a moved
// entity (joins, the references of constructed points, the construction references of lines and
// circles, a circle's centre point) names it at its new slot, so that what was built on a point
// or circle stays on it.
void RemapReferences(int16_t wg, const MoveMap& moves) {
  bool changed = false;
  for (int32_t i = 1; i <= GetPointCount(false); ++i) {
    trPoint p;
    if (!GetPointRecord(i, false, p) || p.status != kGeoLive) continue;
    bool c = Remap(p.ref1, moves);
    if (p.kind != 1) c |= Remap(p.ref2, moves);  // kind 1 keeps an angle there
    if (c) PutPointRecord(i, false, p), changed = true;
  }
  if (changed) MarkWGListChanged(wg, kGeoPoint);
  changed = false;
  for (int32_t i = 1; i <= GetLineCount(false); ++i) {
    trLine l;
    if (!GetLineRecord(i, false, l) || l.status != kGeoLive) continue;
    bool c = Remap(l.join1, moves);
    c |= Remap(l.join2, moves);
    for (GeoRef& r : l.cref) c |= Remap(r, moves);
    if (c) PutLineRecord(i, false, l), changed = true;
  }
  if (changed) MarkWGListChanged(wg, kGeoLine);
  changed = false;
  for (int32_t i = 1; i <= GetCircleCount(false); ++i) {
    trCircle cr;
    if (!GetCircleRecord(i, false, cr) || cr.status != kGeoLive) continue;
    bool c = Remap(cr.join1, moves);
    c |= Remap(cr.join2, moves);
    for (GeoRef& r : cr.cref) c |= Remap(r, moves);
    if (c) PutCircleRecord(i, false, cr), changed = true;
  }
  if (changed) MarkWGListChanged(wg, kGeoCircle);
  changed = false;
  for (int32_t i = 1; i <= GetCurveCount(false); ++i) {
    trCurve cv;
    if (!GetCurveRecord(i, cv) || cv.status != kGeoLive) continue;
    bool c = Remap(cv.join1, moves);
    c |= Remap(cv.join2, moves);
    if (c) PutCurveRecord(i, cv), changed = true;
  }
  if (changed) MarkWGListChanged(wg, kGeoCurve);
  RemapDimensionReferences(wg, moves);
}

// Exchanges the records of two entities of one type; false when one cannot be read.
bool ExchangeEntities(int16_t wg, const GeoRef& a, const GeoRef& b, bool* holesExchanged) {
  if (a.type == kGeoHole) {
    const bool ok = qv_SwapHoleFeatures(a.slot, b.slot) == 0;
    if (ok) *holesExchanged = true;
    return ok;
  }
  if (a.type == kGeoPoint) {
    trPoint pa, pb;
    if (!GetPointRecord(a.slot, false, pa) || !GetPointRecord(b.slot, false, pb)) return false;
    PutPointRecord(a.slot, false, pb);
    PutPointRecord(b.slot, false, pa);
  } else {
    trCircle ca, cb;
    if (!GetCircleRecord(a.slot, false, ca) || !GetCircleRecord(b.slot, false, cb)) return false;
    PutCircleRecord(a.slot, false, cb);
    PutCircleRecord(b.slot, false, ca);
  }
  MarkWGListChanged(wg, a.type);
  return true;
}

}  // namespace

bool SortSelectedDrillPositions(const SortRecord& rec) {
  std::vector<GeoRef> list = CollectDrillSortRefs();
  if (list.size() < 2) return false;
  // The order first: a refused record leaves the part and the undo list as they were.
  const std::vector<int32_t> order = DrillSortOrder(rec, PositionsOf(list));
  PushUndoState(10);
  ApplyOrder(list, order);
  const std::vector<GeoRef> targets = DrillSortTargets(list);

  // Where each entity's record is now: exchanges move the records they touch.
  const int16_t wg = GetCurWG();
  auto key = [](const GeoRef& r) { return (int64_t(r.type) << 32) | uint32_t(r.slot); };
  std::map<int64_t, GeoRef> at;      // original -> the slot its record is in now
  std::map<int64_t, GeoRef> holder;  // slot -> the original whose record it holds
  for (const GeoRef& r : list) at[key(r)] = holder[key(r)] = r;
  auto find = [&](std::map<int64_t, GeoRef>& m, const GeoRef& r) -> GeoRef& { return m.at(key(r)); };
  bool holesExchanged = false;
  CursorSpin spin;
  for (size_t j = 0; j < list.size(); ++j) {
    spin.Step();
    const GeoRef now = find(at, list[j]);
    const GeoRef target = targets[j];
    if (now == target) continue;
    if (!ExchangeEntities(wg, now, target, &holesExchanged)) continue;
    // The entity that sat in the target moves to where list[j] was.
    const GeoRef displaced = find(holder, target);
    find(at, displaced) = now;
    find(holder, now) = displaced;
    find(at, list[j]) = target;
    find(holder, target) = list[j];
  }

  MoveMap moves;
  for (const GeoRef& r : list)
    if (r.type != kGeoHole) moves[{int32_t(r.type), int32_t(r.slot)}] = find(at, r);
  RemapReferences(wg, moves);

  CSelectList& sel = GetGeoSelectList();
  for (const GeoRef& r : list) sel.Remove(r, false);
  for (size_t j = 0; j < list.size(); ++j) sel.Add(find(at, list[j]), false);
  const SolidViewHooks& v = GetSolidViewHooks();
  if (v.refreshGeoWindow) v.refreshGeoWindow(true, nullptr);
  if (holesExchanged) qv_HFReloadBoreInfo(-1);
  return false;
}

int32_t SortFeatsForPlugIn(int32_t method, int32_t bandAxis, double bandWidth, double gap,
                           int32_t startMaxX, int32_t startMaxY) {
  if (!(rPart.open != 0 && refnums.docRefNum > 0)) return -1;
  if (GetGeoSelectList().CountOfKind(kGeoPoint) == 0) return -2;
  SortRecord rec;
  rec.method = method == kSortNearest || method == kSortReverse ? method : kSortBands;
  rec.bandAxis = bandAxis != 0;
  rec.bandWidth = bandWidth;
  rec.gap = gap;
  rec.startMaxX = startMaxX != 0;
  rec.startMaxY = startMaxY != 0;
  try {
    SortSelectedDrillPositions(rec);
  } catch (const std::invalid_argument&) {
    return -3;
  }
  return 0;
}
