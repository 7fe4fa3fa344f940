/*
 * Reduces a list of pass records to fewer, longer ones by joining their paths and marking the
 * absorbed records as done. Records refer to each other by list index through their successor and
 * predecessor links, so a merge moves the links to the survivor, and RemoveMergedRecords later
 * compacts the list and renumbers what is left. The group maps hold list indices too and go stale
 * with that compaction. PairIdenticalLevelRecords belongs before ChainLevelRecords, because the
 * chain walk follows only the first successor of a record.
 */
#include "toolpaths/pocket/record_merging.h"

#include <algorithm>
#include <cmath>

#include "document/op_queries.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "geometry/plane_geom.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/pocket/record_ordering.h"

namespace {

bool InList(const trPassList& list, int32_t i) { return i >= 0 && i < int32_t(list.size()); }

bool NearXY(double a, double b) { return std::fabs(a - b) <= xAccuracy; }

// The link kind of the joins: the record's link option asks for direct links.
int32_t MergeLinkKind(const trOpInfo& info) { return IsOpInfoDrillSpecial(info) ? 1 : 0; }

// Joins the path of record `from` onto the path of record `into` (both of list).
void JoinInto(trEntryHole& into, trEntryHole& from, int32_t kind) {
  if (!into.path.is_open()) return;
  if (from.path.is_open()) JumpToPath(into.path, from.path, kind, true);
}

bool HasLinkTo(const trEntrySet& links, int32_t index) {
  return std::any_of(links.begin(), links.end(), [index](const trEntryNode& e) { return e.index == index; });
}

// Every entry of links naming `from` names `into` instead, once.
void RenameLink(trEntrySet& links, int32_t from, int32_t into) {
  // Built into a second set because a rename can meet an entry that already names `into`: {3, 5}
  // with 5 renamed to 3 must end as {3}, not as two links to the same record.
  trEntrySet renamed;
  for (trEntryNode e : links) {
    if (e.index == from) e.index = into;
    if (!HasLinkTo(renamed, e.index)) renamed.insert(e);
  }
  links.swap(renamed);
}

// The records linked to `from` (above or below it) are linked to `into` instead: the passes of
// `from` now run in `into`, so the order between the levels must follow them there.
void MoveRecordLinks(trPassList& list, int32_t from, int32_t into) {
  // Links are kept on both sides, so each neighbour's opposite set is renamed along with the entry
  // taken over. A link between the two records themselves is not moved, as `into` would then
  // follow itself; the entry naming `from` that stays in `into` goes when RemoveMergedRecords
  // drops links to done records.
  trEntryHole& f = list[size_t(from)];
  trEntryHole& t = list[size_t(into)];
  for (const trEntryNode& e : f.successors) {
    if (e.index == into || !InList(list, e.index)) continue;
    if (!HasLinkTo(t.successors, e.index)) t.successors.insert(e);
    RenameLink(list[size_t(e.index)].predecessors, from, into);
  }
  for (const trEntryNode& e : f.predecessors) {
    if (e.index == into || !InList(list, e.index)) continue;
    if (!HasLinkTo(t.predecessors, e.index)) t.predecessors.insert(e);
    RenameLink(list[size_t(e.index)].successors, from, into);
  }
  f.successors.clear();
  f.predecessors.clear();
}

// Merges the records w[1..] of list into w[0]: marked done, their passes appended and their
// links to other levels taken over.
void MergeRecordRun(trPassList& list, const std::vector<int32_t>& w, int32_t kind) {
  if (w.size() < 2 || !InList(list, w[0])) return;
  for (size_t k = 1; k < w.size(); ++k) {
    // A repeated w[0] must be skipped: it would mark the survivor itself as done and join its path
    // onto itself.
    if (!InList(list, w[k]) || w[k] == w[0]) continue;
    list[size_t(w[k])].done = 1;
    JoinInto(list[size_t(w[0])], list[size_t(w[k])], kind);
    MoveRecordLinks(list, w[k], w[0]);
  }
}

bool IsCToolCode(const CFeature& f, int32_t code) { return f.type == kFeatCTool && f.u.ctool.code == code; }

bool IsEntryOrJumpCode(int32_t code) {
  return code == StartEntryCT || code == EndEntryCT || code == StartEntryMark || code == EndEntryMark ||
         code == EndJump || code == NextShapeJmpStart;
}

// The path of a chain head rewritten: the retract blocks inside are dropped and each is replaced
// by one retract and rapid link at the current clearance, to the next motion's start.
void RebuildChainRetracts(CPath& in, CPath& out) {
  // in_retract stays set past RetractEndCT until the next feature is kept, so entry and jump marks
  // directly behind the block are dropped with it. Example: motion A, RetractStartCT, two rapids,
  // RetractEndCT, StartEntryCT, motion B becomes A, one new link, B.
  bool in_retract = false, after_retract = false;
  const int32_t n = in.count();
  CFeature f;
  for (int32_t i = 0; i < n; ++i) {
    in.get(i, f);
    if (f.type == kFeatCTool) {
      const int32_t code = f.u.ctool.code;
      if (code == RetractStartCT) {
        in_retract = true;
        continue;
      }
      if (code == RetractEndCT) {
        after_retract = true;
        continue;
      }
      if (IsEntryOrJumpCode(code)) {
        if (!in_retract) out.append(f);
        continue;
      }
    }
    // First feature kept after a retract block. If it is not a motion, the link aims at the start
    // of the next motion further on, while the feature itself is still copied behind the link.
    // With no motion left, or nothing in `out` to start from, no link is made.
    if (after_retract) {
      TPt3d to = f.start();
      bool found = IsPathMotionType(f.type);
      if (!found) {
        CFeature g;
        for (int32_t j = i + 1; j < n && !found; ++j) {
          in.get(j, g);
          if (IsPathMotionType(g.type)) {
            to = g.start();
            found = true;
          }
        }
      }
      TPt3d from;
      int32_t at = 0;
      if (found && out.last_point(&from, &at)) ApproachMove(0, out, from, to, false);
      out.append(f);
      in_retract = after_retract = false;
      continue;
    }
    if (!in_retract) out.append(f);
  }
}

}  // namespace

bool IdenticalPassPaths(trPassList& list, int32_t j, int32_t k) {
  if (!InList(list, j) || !InList(list, k)) return false;
  CPath& a = list[size_t(j)].path;
  CPath& b = list[size_t(k)].path;
  // Two records without an open path count as identical; one open and one not are different.
  if (!a.is_open() || !b.is_open()) return a.is_open() == b.is_open();
  const int32_t n = a.count();
  if (n != b.count()) return false;
  CFeature fa, fb;
  for (int32_t i = 0; i < n; ++i) {
    a.get(i, fa);
    b.get(i, fb);
    if (fa.type != fb.type) return false;
    // Features that are not motions need only the same type; their contents are not compared.
    if (!IsPathMotionType(fa.type)) continue;
    const TPt3d sa = fa.start(), sb = fb.start(), ea = fa.end(), eb = fb.end();
    if (!NearXY(sa.x, sb.x) || !NearXY(sa.y, sb.y) || !NearXY(ea.x, eb.x) || !NearXY(ea.y, eb.y)) return false;
  }
  return true;
}

// Only ambiguous links are examined: several successors, or one successor that has several
// predecessors. A pair that is already one to one is left alone without comparing paths. Example:
// record 0 has successors {1, 2} and only 2 repeats its passes, so 0 keeps {2}, and predecessors
// {0, 5} of record 2 shrink to {0}.
void PairIdenticalLevelRecords(trPassList& list) {
  for (int32_t j = 0; j < int32_t(list.size()); ++j) {
    if (list[size_t(j)].successors.empty()) continue;
    // Iterates over a copy, because the record's own set is cleared and refilled inside the loop.
    const trEntrySet successors = list[size_t(j)].successors;
    const int32_t first = successors.begin()->index;
    if (successors.size() <= 1 && !(InList(list, first) && list[size_t(first)].predecessors.size() > 1)) continue;
    for (const trEntryNode& e : successors) {
      if (!IdenticalPassPaths(list, j, e.index)) continue;
      list[size_t(j)].successors.clear();
      list[size_t(j)].successors.insert(e);
      trEntryHole& k = list[size_t(e.index)];
      if (k.predecessors.size() > 1) {
        const trEntrySet predecessors = k.predecessors;
        for (const trEntryNode& p : predecessors)
          if (p.index == j) {
            k.predecessors.clear();
            k.predecessors.insert(p);
            break;
          }
      }
      break;
    }
  }
}

void AppendLevelRecordsToOps(bool merge, int32_t kind, int32_t s, int32_t c, trPassList& list,
                             std::vector<int32_t>& unplaced) {
  // Forces 0 <= s and keeps c between s and the list size, the size winning. With 10 records, s =
  // 4 and c = 2 give c = 4, so there are no earlier candidates and each new record with an open
  // path ends up in `unplaced`.
  s = std::max(s, 0);
  c = std::min(std::max(c, s), int32_t(list.size()));
  for (int32_t d = c; d < int32_t(list.size()); ++d) {
    if (!list[size_t(d)].path.is_open()) continue;
    int32_t target = -1, looked = -1;
    for (int32_t i = s; i < c; ++i) {
      const trEntryHole& e = list[size_t(i)];
      if (!merge && e.group != list[size_t(d)].group) continue;
      looked = i;
      // A candidate without an open path cannot take passes, so the search goes on to the next
      // one. When a target is found, `looked` equals it, and the slot taken below is the target's.
      if (e.path.is_open()) {
        target = i;
        break;
      }
    }
    trEntryHole& rec = list[size_t(d)];
    if (target < 0) {
      // No earlier operation takes these passes: the record keeps them for an operation of its own.
      rec.op_slot = 0xFFFF;
      unplaced.push_back(d);
      continue;
    }
    trEntryHole& t = list[size_t(target)];
    // The target's path grows with each record appended, and the record then takes the joined
    // path. With target A and new records B and C, B is given A+B and C is given A+B+C, both with
    // A's slot.
    JumpToPath(t.path, rec.path, merge ? 0 : kind, true);
    rec.path = t.path;
    rec.op_slot = list[size_t(looked)].op_slot;
    rec.op_flag = 0;
    if (rec.regions[0]) StorePassRecordRegions(rec);
  }
}

// Files absolute list positions, not offsets from `first`, and adds to the map without clearing
// it.
void GroupRecordsByKey(int32_t first, const trPassList& list, RecordGroupMap& map) {
  for (int32_t i = std::max(first, 0); i < int32_t(list.size()); ++i) map[list[size_t(i)].group].push_back(i);
}

// The region is traced through the slot that the first feature of shape 0 refers to. Null regions,
// regions without shapes or features, and those whose slot leads to no valid region of the set are
// left out. The filed values are positions in `regions`, which MergeTrimPassRecords uses to pick
// the cut region.
void GroupRegionsByRegionGroup(const std::vector<std::shared_ptr<CPathRgn>>& regions, trPockShapes& set,
                               RecordGroupMap& map) {
  for (size_t i = 0; i < regions.size(); ++i) {
    CPathRgn* r = regions[i].get();
    if (!r || r->shape_count() == 0) continue;
    CPathShapeReader reader(*r, 0);
    reader.reset();
    if (reader.at_end()) continue;
    CFeature f;
    reader.current(f);
    const int32_t region = RegionOfFeature(f.u.std_feat.ref.slot, set.shapes);
    if (!set.valid_shape(region)) continue;
    map[GetRegionGroup(region, set.shapes)].push_back(int32_t(i));
  }
}

void RemoveMergedRecords(trPassList& list, int32_t first) {
  first = std::max(first, 0);
  if (first >= int32_t(list.size())) return;
  // Where each record goes (-1: removed), so that the links between records keep naming the
  // same records after the compaction.
  std::vector<int32_t> moved(list.size());
  // The new positions must be worked out before the partition moves the records. Example: done
  // marks 1, 0, 1, 0, 0 with first = 1 give moved = 0, 1, -1, 2, 3, so a link to 3 becomes 2 and a
  // link to 2 is dropped. Record 0 stays although it is done, as it lies before `first`.
  int32_t next = first;
  for (int32_t i = 0; i < int32_t(list.size()); ++i)
    moved[size_t(i)] = i < first ? i : (list[size_t(i)].done == 0 ? next++ : -1);
  auto begin = list.begin() + first;
  // The partition has to be stable: `moved` numbers the survivors in their present order, and any
  // other order would make the links name the wrong records.
  auto keep = std::stable_partition(begin, list.end(), [](const trEntryHole& r) { return r.done == 0; });
  for (auto it = keep; it != list.end(); ++it) FreeLoopTreeNode(*it);
  list.erase(keep, list.end());
  auto renumber = [&moved](trEntrySet& links) {
    trEntrySet kept;
    for (trEntryNode e : links) {
      if (e.index < 0 || e.index >= int32_t(moved.size()) || moved[size_t(e.index)] < 0) continue;
      e.index = moved[size_t(e.index)];
      kept.insert(e);
    }
    links.swap(kept);
  };
  // Covers the whole list, since records before `first` keep their place but may link to ones that
  // moved.
  for (int32_t i = 0; i < int32_t(list.size()); ++i) {
    trEntryHole& r = list[size_t(i)];
    renumber(r.successors);
    renumber(r.predecessors);
    if (i >= first) r.index = i;
  }
}

void MergeRecordsPerRegion(trPockShapes& set, const trOpInfo& info, trPassList& list) {
  const int32_t kind = MergeLinkKind(info);
  RecordGroupMap keys;
  for (int32_t i = 0; i < int32_t(list.size()); ++i) {
    // A record already merged or chained elsewhere takes no passes: they would go with it.
    if (list[size_t(i)].done) continue;
    const int32_t r = list[size_t(i)].region;
    int32_t key = r;
    // Pieces are filed under the region they were split from: if regions 4 and 7 are pieces of 2,
    // the records of 2, 4 and 7 share key 2 and merge into the one that comes first in the list.
    if (set.valid_shape(r) && set.shape(r).piece) key = set.shape(r).split_source;
    keys[key].push_back(i);
  }
  for (const auto& [key, w] : keys) {
    // A lone record keeps its own region index, even when that region is a piece.
    if (w.size() < 2) continue;
    MergeRecordRun(list, w, kind);
    list[size_t(w[0])].region = key;
  }
  // Removal waits until all groups are merged, because the indices in `keys` refer to the
  // uncompacted list.
  RemoveMergedRecords(list, 0);
}

void MergeTrimPassRecords(int32_t first, trPassList& a, trPassList& b, trPockShapes& level, trPockShapes& trim,
                          const std::vector<std::shared_ptr<CPathRgn>>& regions, RecordGroupMap& groups,
                          const RecordGroupMap& a_map, const RecordGroupMap& b_map, int16_t process,
                          const trOpInfo& info) {
  const int32_t kind = MergeLinkKind(info);
  // Each survivor gets a region object of its own, so a later change to it does not reach the
  // shared array; an invalid index or null entry gives null.
  auto region_copy = [&regions](int32_t t) -> std::shared_ptr<CPathRgn> {
    if (t < 0 || t >= int32_t(regions.size()) || !regions[size_t(t)]) return nullptr;
    return std::make_shared<CPathRgn>(*regions[size_t(t)]);
  };
  for (const auto& [k, v] : groups) {
    const auto in_a = a_map.find(k);
    if (in_a == a_map.end() || in_a->second.empty()) continue;
    // With one region in the group there is nothing to tell apart: all its records in `a` merge
    // into the first, and the group's records in `b` are joined behind them.
    if (v.size() == 1) {
      const std::vector<int32_t>& w = in_a->second;
      MergeRecordRun(a, w, kind);
      const auto in_b = b_map.find(k);
      if (in_b != b_map.end())
        for (int32_t j : in_b->second)
          if (InList(b, j) && InList(a, w[0])) JoinInto(a[size_t(w[0])], b[size_t(j)], kind);
      if (!a.empty() && InList(a, w[0])) a[size_t(w[0])].regions[0] = region_copy(v[0]);
      continue;
    }
    RecordGroupMap b_split, a_split;
    // With several regions the group key is not enough, so both lists are split by region.
    // Example: v = {5, 6} and a_split = {5: [10, 12], 6: [11]} merges record 12 into 10, which
    // gets a copy of regions[5], while 11 gets a copy of regions[6].
    CollectPassOverlaps(trim.path, 0, b, k, v, regions, process, trim, b_split);
    CollectPassOverlaps(level.path, first, a, k, v, regions, process, level, a_split);
    for (const auto& [t, w] : a_split) {
      if (w.empty() || !InList(a, w[0])) continue;
      MergeRecordRun(a, w, kind);
      const auto in_b = b_split.find(t);
      if (in_b != b_split.end())
        for (int32_t j : in_b->second)
          if (InList(b, j)) JoinInto(a[size_t(w[0])], b[size_t(j)], kind);
      a[size_t(w[0])].regions[0] = region_copy(t);
    }
  }
  RemoveMergedRecords(a, first);
  groups.clear();
}

void ChainLevelRecords(trPassList& list) {
  for (int32_t i = 0; i < int32_t(list.size()); ++i) {
    if (list[size_t(i)].done) continue;
    int32_t a = i;
    while (!list[size_t(a)].successors.empty()) {
      const int32_t n = list[size_t(a)].successors.begin()->index;
      // The walk ends at a link back to the head, an invalid index, a record another chain has
      // taken, or passes that differ. The done test keeps a record named by two others from being
      // chained twice.
      if (n == i || !InList(list, n) || list[size_t(n)].done || !IdenticalPassPaths(list, a, n)) {
        list[size_t(a)].successors.clear();
        break;
      }
      // The count is kept on the head, one more for each level taken: a head starting at 1 with
      // two identical levels below ends at 3.
      ++list[size_t(i)].depth_cuts;
      list[size_t(n)].done = 1;
      a = n;
    }
    trEntryHole& head = list[size_t(i)];
    if (head.depth_cuts <= 1 || a == i) continue;
    trEntryHole& tail = list[size_t(a)];
    if (head.regions[0]) {
      CPath s;
      if (s.open(2, -1)) {
        const double tail_z = tail.regions[0] ? tail.regions[0]->z() : head.regions[0]->z();
        // Keeps the absolute clearance height while measuring it from the tail, whose region the
        // head takes over below. Example: head at -2 with clearance 5 and tail at -10 gives 13,
        // and -10 + 13 = 3 is the same height as -2 + 5.
        const double c = head.regions[0]->z() + head.clearance - tail_z;
        head.clearance = c;
        RetractSettingsSaver keep;
        // Must come before the rebuild, whose new links are made at the clearance then in force.
        SetClearanceZ(c);
        if (head.path.is_open()) RebuildChainRetracts(head.path, s);
        head.path = s;
      }
      // The head now stands for the whole chain, so it carries the region of the deepest chained
      // record. This has to follow the clearance calculation, which needs both original heights.
      std::swap(head.regions[0], tail.regions[0]);
    }
    for (int k = 1; k < 3; ++k)
      if (head.regions[k]) std::swap(head.regions[k], tail.regions[k]);
  }
}
