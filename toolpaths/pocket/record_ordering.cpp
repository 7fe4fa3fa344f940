/*
 * Orders pass records, links those that lie over one another, and renumbers the operations made
 * from them. Both ordering functions sort an array of pointers, move the records out in that order
 * and then rewrite each index. Footprints are built while the records are stamped; linking and the
 * shape-stack sequencing compare them and pass over records without one. Links and collected
 * overlaps hold list positions that ordering does not translate, so ordering has to come before
 * them.
 */
#include "toolpaths/pocket/record_ordering.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/opcreate/process_geometry.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/readers_reverse.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/holes/predrill.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/pocket/offset_tables.h"
#include "toolpaths/pocket/pass_finishing.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/transition_walk.h"

namespace {

bool InList(const trPassList& list, int32_t i) { return i >= 0 && i < int32_t(list.size()); }

RgnBoolOptions FootprintBoolOptions() {
  RgnBoolOptions o;
  o.tolerance = 0.001 * UnitTolerance();
  return o;
}

RgnBoolOptions DocumentBoolOptions() {
  RgnBoolOptions o;
  o.tolerance = xAccuracy;
  return o;
}

bool BoxesOverlapXY(const CBox3d& a, const CBox3d& b) {
  return !a.IsEmpty() && !b.IsEmpty() && a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
         b.min.y <= a.max.y;
}

CBox3d SquareBox(double half, double z) {
  CBox3d box;
  box.max = {half, half, z};
  box.min = {-half, -half, z};
  return box;
}

bool Meet(CPathRgn& a, CPathRgn& b, const RgnBoolOptions& options) {
  if (a.shape_count() == 0 || b.shape_count() == 0) return false;
  RgnBoolStatus status;
  CPathRgn common(b.direction(), b.z());
  RgnIntersect(status, a, b, common, options);
  return common.shape_count() > 0;
}

// The records from first on as the nearest-order view of the pre-drilling: by start point.
class RecordStarts : public PreDrillEntries {
 public:
  // Keeps a reference to the caller's array, which must outlive the view. A swap exchanges
  // pointers only; the records stay in place.
  explicit RecordStarts(std::vector<trEntryHole*>& records) : records_(records) {}
  int32_t count() const override { return int32_t(records_.size()); }
  bool used(int32_t) const override { return true; }
  void setUsed(int32_t, bool) override {}
  CPath* path(int32_t) override { return nullptr; }
  int32_t shapeIndex(int32_t) const override { return -1; }
  int16_t opKey(int32_t) const override { return -1; }
  int16_t groupKey(int32_t) const override { return -1; }
  TPt3d entryPoint(int32_t i) const override { return records_[size_t(i)]->start; }
  TPt3d orderPoint(int32_t i) const override { return records_[size_t(i)]->start; }
  void swap(int32_t i, int32_t j) override { std::swap(records_[size_t(i)], records_[size_t(j)]); }
  PreDrillEntries* children(int32_t) override { return nullptr; }

 private:
  std::vector<trEntryHole*>& records_;
};

struct StockMember {
  int32_t record;
  int32_t b;
  double t;
};

}  // namespace

int16_t OpNumberOfSlot(uint16_t slot) {
  if (slot == 0xFFFF) return 0;
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (GetOpStoredStatus(op) != 0 && GetOpDataIndex(op) == int16_t(slot)) return op;
  return 0;
}

void OrderRecordsByNearest(trPassList& list, int32_t first, int32_t corner) {
  first = std::max(first, 0);
  if (first >= int32_t(list.size())) return;
  std::vector<trEntryHole*> order;
  // These pointers aim into list, so list must not change size until every record has been moved
  // out through them.
  for (size_t i = size_t(first); i < list.size(); ++i) order.push_back(&list[i]);
  RecordStarts view(order);
  OrderEntries(0, view, corner, false);
  trPassList ordered;
  for (trEntryHole* r : order) ordered.push_back(std::move(*r));
  list.resize(size_t(first));
  for (trEntryHole& r : ordered) list.push_back(std::move(r));
  for (int32_t i = first; i < int32_t(list.size()); ++i) list[size_t(i)].index = i;
}

CProcGeoID GetProcGeoID(const std::shared_ptr<CProcGeo>& holder, int32_t i, trPockShapes& set) {
  CProcGeoID id;
  // The copied pointer keeps the geometry alive for the whole call, even if the caller's holder is
  // reset meanwhile.
  const std::shared_ptr<CProcGeo> keep = holder;
  if (keep && keep->GetCount() != 0 && set.count() > 0 && set.valid_shape(i) && set.shape(i).selection_index >= 0)
    keep->GetID(id, i);
  return id;
}

// Builds the footprint as the complement of a complement: a huge square loses every outer group
// grown by the tool radius R, and a second square minus that remainder leaves the union of the
// grown groups. The last offset takes back R / 2, so with R = 10 the outline goes out 10 and
// returns 5.
void trEntryHole::ComputeFootprint(const trOpInfo& /*info*/, int32_t tool) {
  island = std::make_shared<CPathRgn>();
  CPathRgn* slot = regions[0].get();
  if (!slot || slot->shape_count() == 0) return;
  const double R = GetMTlRad(tool);
  CPathRgn B(slot->direction(), slot->z());
  B.add_box_shape(SquareBox(100000, slot->z()), 0, true);
  const CIndexStamper stamper;
  for (int32_t i = 0; i < slot->shape_count(); ++i) {
    if (!slot->shapes()[size_t(i)].outer) continue;
    CPathRgn group;
    slot->extract_group(i, group);
    CBox3d box = group.bbox();
    const double grow = UnitTolerance() + R;
    box.max.x += grow;
    box.max.y += grow;
    box.min.x -= grow;
    box.min.y -= grow;
    if (!BoxesOverlapXY(box, B.bbox())) continue;
    CPathRgn grown(group.direction(), group.z());
    group.offset_to(grown, R, 1, nullptr, &stamper);
    if (grown.shape_count() == 0) continue;
    RgnBoolStatus status;
    B.subtract(status, grown, FootprintBoolOptions());
  }
  auto H = std::make_shared<CPathRgn>(B.direction(), B.z());
  // A half side of 99990 against 100000 for B keeps this square's edge inside B's, so the
  // subtraction removes the whole rim and only the grown groups remain.
  H->add_box_shape(SquareBox(99990, B.z()), 0, true);
  RgnBoolStatus status;
  if (B.shape_count() > 0) H->subtract(status, B, FootprintBoolOptions());
  if (H->shape_count() > 0) H->offset(-R / 2, 1, nullptr, &stamper);
  island = H;
}

// Records from first up to start are the upper ones, those from start on the lower ones, and each
// pair with footprints is tested. The upper record becomes a predecessor of the lower one and
// passes its top along.
void LinkOverlappingPassRecords(trPassList& list, int32_t first, int32_t start) {
  first = std::max(first, 0);
  start = std::min(start, int32_t(list.size()));
  const CIndexStamper stamper;
  for (int32_t i = first; i < start; ++i) {
    trEntryHole& a = list[size_t(i)];
    // Raises the top to the highest predecessor before it is handed on: with an own top of 2 and a
    // predecessor at 5, the records below receive 5. Upper passes therefore have to be linked
    // before lower ones.
    for (const trEntryNode& p : a.predecessors) a.top = std::max(a.top, p.height);
    if (!a.island || a.island->shape_count() == 0) continue;
    for (int32_t j = start; j < int32_t(list.size()); ++j) {
      trEntryHole& b = list[size_t(j)];
      if (!b.island || b.island->shape_count() == 0) continue;
      // Footprints that only touch within the tolerance still count as overlapping.
      CPathRgn grown(b.island->direction(), b.island->z());
      b.island->offset_to(grown, 1.001 * UnitTolerance(), 1, nullptr, &stamper);
      CPathRgn common(a.island->direction(), a.island->z());
      RgnBoolStatus status;
      RgnIntersect(status, grown, *a.island, common, FootprintBoolOptions());
      if (common.shape_count() == 0 || !common.HasNonCircleShape()) continue;
      b.predecessors.insert({a.top, i});
      a.successors.insert({b.top, j});
    }
  }
}

void StampPassRecords(int32_t n, trPassList& list, int16_t process, const trOpInfo& info,
                      const std::shared_ptr<CProcGeo>& geometry, trPockShapes& set) {
  const int32_t tool = GetProcessTool(process);
  for (int32_t i = std::max(n, 0); i < int32_t(list.size()); ++i) {
    trEntryHole& r = list[size_t(i)];
    if (GetFootprintFlag()) r.ComputeFootprint(info, tool);
    r.retract = GetMinRetract();
    r.clearance = GetClearanceZ();
    // Here group serves as a region index of set. SequenceOpsByShapeStack overwrites it with a
    // shared key, so the id has to be taken before that.
    r.geometry = GetProcGeoID(geometry, r.group, set);
    r.depth_cuts = info.get(OpInfoPocket::kNumCuts);
  }
}

// Treats the records that share a stock shape as one entry: a representative competes in the
// nearest-start order and the rest of its group follows it directly.
void OrderPassRecordsWithStockGroups(trPassList& list, int32_t first, int32_t corner, trPockShapes& set) {
  first = std::max(first, 0);
  if (first >= int32_t(list.size())) return;
  // Records that start on a stock trimmer shape, by the shape (the hit with the lowest feature).
  std::map<int32_t, std::vector<StockMember>> stock;
  std::vector<trEntryHole*> plain;
  for (int32_t i = first; i < int32_t(list.size()); ++i) {
    trEntryHole& r = list[size_t(i)];
    const int32_t region = r.region;
    if (set.valid_shape(region) && OpenLevel1OnSplitParent(set, region) && !set.shape(region).stock_hits.empty()) {
      const trHitInfo& hit = set.shape(region).stock_hits.begin()->second;
      stock[hit.a].push_back({i, hit.b, hit.t});
    } else {
      plain.push_back(&r);
    }
  }
  std::map<const trEntryHole*, std::vector<int32_t>> groups;  // representative -> its group
  for (auto& [shape, members] : stock) {
    std::stable_sort(members.begin(), members.end(), [](const StockMember& x, const StockMember& y) {
      return x.b != y.b ? x.b < y.b : x.t < y.t;
    });
    size_t largest = 0;
    for (size_t k = 1; k < members.size(); ++k)
      if (list[size_t(members[k].record)].level_regions.size() >
          list[size_t(members[largest].record)].level_regions.size())
        largest = k;
    // Rotating instead of swapping keeps the cyclic order: sorted records 4, 7, 2, 9 with 2 the
    // largest become 2, 9, 4, 7.
    std::rotate(members.begin(), members.begin() + std::ptrdiff_t(largest), members.end());
    std::vector<int32_t> order;
    for (const StockMember& m : members) order.push_back(m.record);
    trEntryHole* head = &list[size_t(order.front())];
    groups[head] = order;
    plain.push_back(head);
  }
  if (!plain.empty()) {
    RecordStarts view(plain);
    OrderEntries(0, view, corner, false);
  }
  trPassList ordered;
  ordered.reserve(list.size() - size_t(first));
  // The representative is also the first entry of its own group, so it is moved through the group
  // and not a second time. The list keeps its size until this loop ends, since the pointers aim
  // into it.
  for (trEntryHole* r : plain) {
    const auto g = groups.find(r);
    if (g == groups.end()) ordered.push_back(std::move(*r));
    else
      for (int32_t k : g->second) ordered.push_back(std::move(list[size_t(k)]));
  }
  list.resize(size_t(first));
  for (trEntryHole& r : ordered) list.push_back(std::move(r));
  // The records' own positions follow their new places.
  for (int32_t i = first; i < int32_t(list.size()); ++i) list[size_t(i)].index = i;
}

void CollectPassOverlaps(CPath& path, int32_t first, trPassList& list, int32_t group,
                         const std::vector<int32_t>& candidates,
                         const std::vector<std::shared_ptr<CPathRgn>>& regions, int16_t process, trPockShapes& set,
                         std::map<int32_t, std::vector<int32_t>>& overlaps) {
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  const int32_t tool = GetProcessTool(process);
  const double R = GetMTlRad(tool);
  const int32_t direction = GetOpInfoSetting(info, tool) == 0 ? 1 : 0;
  const CIndexStamper stamper;
  for (int32_t i = std::max(first, 0); i < int32_t(list.size()); ++i) {
    trEntryHole& r = list[size_t(i)];
    if (r.group != group) continue;
    for (int32_t s : r.level_regions) {
      if (!set.valid_shape(s) || !set.shape(s).has_features()) continue;
      TPt3d at;
      int32_t index = 0;
      const double z = path.first_point_from(set.shape(s).first, &at, &index) ? at.z : 0;
      CPathRgn region(direction, z);
      {
        trShape& shape = set.shape(s);
        CPockShapeReader reader(shape, path);
        // The loop goes in as an outer loop, so it must run the region's way: a loop turning the
        // other way (an island's ring) is read backwards, or growing it would shrink it away.
        CSegReader seg(reader, 10 * xAccuracy, 1);
        // A loop whose turn cannot be determined is read as stored, since the reversal needs known
        // to be true.
        int turn = 2;
        const bool known = seg.is_clockwise(turn);
        CReverseReader oriented(reader, known && turn != region.direction());
        // A piece is a run of a ring, trimmed where it leaves the material: it goes in open, since
        // closed across its ends it may enclose nothing (a single line) and grow into nothing.
        region.add_shape(oriented, !shape.piece, true);
      }
      if (region.shape_count() == 0) continue;
      region.offset(R, 1, nullptr, &stamper);
      for (int32_t c : candidates) {
        if (c < 0 || c >= int32_t(regions.size()) || !regions[size_t(c)]) continue;
        if (!Meet(region, *regions[size_t(c)], DocumentBoolOptions())) continue;
        std::vector<int32_t>& at_c = overlaps[c];
        if (std::find(at_c.begin(), at_c.end(), i) == at_c.end()) at_c.push_back(i);
      }
    }
  }
}

// First spreads group keys down the overlapping batches, then hands out the sorted operation
// numbers in group order and carries that out as cycles of moves. With operations 1, 2, 3 in
// groups 10, 20, 10 the wanted order is 1, 3, 2, so operations 2 and 3 trade numbers.
void SequenceOpsByShapeStack(trPassList& list) {
  const int32_t n = int32_t(list.size());
  for (int32_t i = 0; i < n; ++i)
    for (int32_t l = 0; l < n; ++l) {
      // A key reaches a third batch only if the second received it before its own turn as i, so
      // records need to stand in ascending batch order. When several upper records overlap one
      // lower record, the last one's key remains.
      if (l == i || list[size_t(l)].batch != list[size_t(i)].batch + 1) continue;
      trEntryHole& a = list[size_t(i)];
      trEntryHole& b = list[size_t(l)];
      if (a.island && b.island && Meet(*a.island, *b.island, DocumentBoolOptions())) b.group = a.group;
    }
  std::vector<int16_t> numbers;
  std::vector<std::pair<int16_t, int32_t>> by_group;
  for (const trEntryHole& r : list) {
    const int16_t op = OpNumberOfSlot(r.op_slot);
    if (op <= 0) continue;
    // Records chained into one operation name it once.
    if (std::find(numbers.begin(), numbers.end(), op) != numbers.end()) continue;
    numbers.push_back(op);
    by_group.push_back({op, r.group});
  }
  std::sort(numbers.begin(), numbers.end());
  std::stable_sort(by_group.begin(), by_group.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
  std::map<int16_t, int16_t> moves;  // target number -> the number of the operation to go there
  // Both lists hold the same operations once each, so the map is a permutation and splits into
  // closed cycles.
  for (size_t m = 0; m < numbers.size(); ++m) moves[numbers[m]] = by_group[m].first;
  while (!moves.empty()) {
    const int16_t b = moves.begin()->first;
    const int16_t c = moves.begin()->second;
    moves.erase(moves.begin());
    if (b == c) continue;
    std::vector<int16_t> chain{b, c};
    // Follows the cycle until it meets a number whose entry is gone, which is b again. Erasing on
    // the way makes each cycle run once. In the example, b = 2 and c = 3 give the chain 2, 3, 2.
    for (auto it = moves.find(c); it != moves.end(); it = moves.find(chain.back())) {
      chain.push_back(it->second);
      moves.erase(it);
    }
    if (chain.size() <= 2 || chain.front() != chain.back()) continue;
    // chain: b <- c <- ... <- b. The operation at c makes room through number 0.
    MoveOp(chain[1], 0);
    int16_t freed = chain[1];
    // Each operation moves into the number that the previous move freed: 3 goes to 0, 2 to 3, and
    // finally 0 to 2.
    for (size_t k = 2; k < chain.size(); ++k) {
      MoveOp(chain[k], freed);
      freed = chain[k];
    }
    MoveOp(0, freed);
    UpdateCurOpFromSel();
  }
}

uint8_t FeatureRepeatIndex(const CFeature& f) { return f.head[0]; }

// With 12 features and period 4, feature 9 gets index 1. The index is stored in one byte, so
// values stay distinct only up to a period of 256. An empty path passes for any positive period.
bool StampRepeatIndex(CPath& path, int32_t period) {
  const int32_t n = path.count();
  if (period <= 0 || n % period != 0) return false;
  CFeature f;
  for (int32_t i = 0; i < n; ++i) {
    if (!path.get(i, f)) continue;
    f.head[0] = uint8_t(i % period);
    path.put(i, f);
  }
  return true;
}

// The lower bound takes in a depth equal to it, with tolerance, while the upper bound is strict.
// For upper 0 and lower -10, a depth of -10 is kept and 0 is not, so a depth exactly on the bound
// between two adjoining ranges goes to the upper range alone.
void SelectDepthsBetween(const std::vector<CutDepth>& depths, std::vector<double>& out, double upper, double lower) {
  out.clear();
  for (const CutDepth& d : depths)
    if (d.used && d.z > lower - xAccuracy && d.z < upper) out.push_back(d.z);
}
