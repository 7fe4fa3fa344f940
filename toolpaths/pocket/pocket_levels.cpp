/*
 * Turns a list of machining levels into a tree of pocket passes. PocketLevels queues levels into
 * groups and runs each group from its last queued level back; LevelDriver turns one level's
 * regions into shapes, merges extra regions, clips to the stock and generates passes. The first
 * level of a group that yields passes supplies the head nodes, and the group's later levels hang
 * under them as children. Regions cleared by a group collect in a scratch set and are taken off
 * the stock of its later levels. The driver needs set_up once, then begin_group before each
 * group's levels.
 */
#include "toolpaths/pocket/pocket_levels.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "geometry/solid_marks.h"
#include "pathdata/loops/entry_shapes.h"
#include "pathdata/loops/loop_intersect.h"
#include "pathdata/pockets/region_set.h"
#include "pathdata/pockets/wall_classes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/scratch_path.h"
#include "pathdata/store/stored_path.h"
#include "services/progress.h"
#include "toolpaths/adv3d/remaining_stock.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/pocket/level_shape_lists.h"
#include "toolpaths/pocket/loop_ordering.h"
#include "toolpaths/pocket/pass_step.h"
#include "toolpaths/pocket/pocket_fields.h"

namespace {

RgnBoolOptions KeepSideOptions() {
  RgnBoolOptions o;
  o.filter = KeepSideHitFilter;
  o.tolerance = xAccuracy;
  return o;
}

// A copy of a region on a path of its own.
void CopyRegionOwned(CPathRgn& from, CPathRgn& to) {
  to.reset(from.direction(), from.z());
  for (int32_t k = 0; k < from.shape_count(); ++k) {
    CPathShapeReader reader(from, k);
    to.add_shape(reader, from.shapes()[size_t(k)].closed != 0, from.shapes()[size_t(k)].outer != 0);
  }
}

bool RegionsMeet(const std::shared_ptr<CPathRgn>& a, const std::shared_ptr<CPathRgn>& b) {
  if (!a || !b || a->shape_count() == 0 || b->shape_count() == 0) return false;
  RgnBoolStatus status;
  CPathRgn result(b->direction(), b->z());
  RgnIntersect(status, *a, *b, result, RgnBoolOptions{});
  return result.shape_count() > 0;
}

// Record indices of a level's own list moved by base into the collected list.
void ShiftRecordIndices(trEntryHole& r, int32_t base) {
  // With base 5, a node with index 2 and predecessor 0 gets 7 and 5. Links and index must shift
  // together, or the links would point at nodes of an earlier group.
  r.index += base;
  trEntrySet pre, suc;
  for (trEntryNode n : r.predecessors) pre.insert({n.height, n.index + base});
  for (trEntryNode n : r.successors) suc.insert({n.height, n.index + base});
  r.predecessors.swap(pre);
  r.successors.swap(suc);
}

// Keeps the process record, tool sizes and collected nodes for the whole run, beside the group
// state that begin_group resets. The levels and operations are held by reference and the region
// containers by plain pointer, so all of them must outlive the driver.
class LevelDriver {
 public:
  LevelDriver(int16_t process, CRgnContainer* part, CRgnContainer* extra, int32_t level_tool, CRgnContainer* stock,
              const std::vector<double>& levels, int32_t from_solids, std::vector<int16_t>& ops)
      : process_(process), part_(part), extra_(extra), level_tool_(level_tool), stock_(stock), levels_(levels),
        from_solids_(from_solids != 0), ops_(ops) {}

  void set_up();
  void run_group_level(double z);
  void begin_group(bool held, double z_above, CRgnContainer* scratch) {
    held_ = held;
    z_above_ = z_above;
    scratch_ = scratch;
    first_done_ = false;
    first_nodes_.clear();
  }
  bool group_first_done() const { return first_done_; }
  bool ended_early() const { return ended_early_; }
  trPassList& collected() { return collected_; }
  const trOpInfo& info() const { return info_; }
  double top() const { return info_.get(OpInfoMill::kTopZ); }

 private:
  void add_to_scratch(const trEntryHole& node) {
    if (scratch_ && node.regions[0] && node.regions[0]->shape_count() > 0) {
      CPathRgn copy;
      CopyRegionOwned(*node.regions[0], copy);
      RgnContainerAdd(scratch_, copy);
    }
  }
  void attach(trEntryHole node, double z);
  void attach_to(int32_t parent, trEntryHole& node, double z, bool single);

  int16_t process_;
  CRgnContainer* part_;
  CRgnContainer* extra_;
  int32_t level_tool_;
  CRgnContainer* stock_;
  const std::vector<double>& levels_;
  bool from_solids_;
  std::vector<int16_t>& ops_;

  trOpInfo info_{};
  double radius_ = 0, corner_ = 0, tol_ = 0, reference_ = 0;
  int32_t setting_ = 0;
  // Carries over from one group to the next; begin_group does not reset it.
  bool prev_had_loops_ = false;
  bool ended_early_ = false;
  int32_t group_counter_ = 0;
  trPassList collected_;

  bool held_ = false;
  double z_above_ = 0;
  CRgnContainer* scratch_ = nullptr;
  bool first_done_ = false;
  std::vector<int32_t> first_nodes_;  // positions in collected_
};

void LevelDriver::set_up() {
  GetProcessOpInfo(&info_, process_);
  const int32_t tool = GetProcessTool(process_);
  radius_ = GetMTlRad(tool);
  corner_ = GetMTlCornerRad(tool);
  tol_ = GetOpInfoTolerance(info_);
  setting_ = GetOpInfoSetting(info_, tool);
  SetClearanceZ(info_.get(OpInfoCommon::kClearance1));
  SetRetractMode(IsOpInfoRapidIn(info_) ? 0 : 1);
  CacheOneOpPerShape(process_);
  reference_ = GetLevelTopField(info_);
}

// flat pairs z with the child's position in children, which attach uses to find the child again.
// Only a sole head is recorded as predecessor, by its position in collected_.
void LevelDriver::attach_to(int32_t parent, trEntryHole& node, double z, bool single) {
  trEntryHole& p = collected_[size_t(parent)];
  // The node now hangs in the tree: links to its own level's list no longer apply.
  node.predecessors.clear();
  node.successors.clear();
  if (single) node.predecessors.insert({p.top, parent});
  p.children.push_back(std::move(node));
  p.flat.insert({z, int32_t(p.children.size()) - 1});
}

// Finds the head that a later level's node belongs under. Among several heads the last one that
// meets the node wins: if it meets heads 3 and 4 of 3, 4 and 5, it goes under 4. If none meets it,
// the first head with a predecessor that does is taken, and failing that the last head, so the
// node always finds a place once the group has a head.
void LevelDriver::attach(trEntryHole node, double z) {
  if (first_nodes_.empty()) return;
  if (first_nodes_.size() == 1) {
    attach_to(first_nodes_[0], node, z, true);
    return;
  }
  int32_t chosen = -1;
  for (int32_t j : first_nodes_) {
    const trEntryHole& parent = collected_[size_t(j)];
    bool candidate = RegionsMeet(parent.regions[0], node.regions[0]);
    // Children already attached count for their head, so a node can belong to a head it reaches
    // only through an earlier level.
    for (auto it = parent.flat.rbegin(); !candidate && it != parent.flat.rend(); ++it)
      if (it->index >= 0 && it->index < int32_t(parent.children.size()))
        candidate = RegionsMeet(node.regions[0], parent.children[size_t(it->index)].regions[0]);
    if (candidate) chosen = std::max(chosen, j);
  }
  if (chosen < 0) {
    for (int32_t j : first_nodes_) {
      for (const trEntryNode& link : collected_[size_t(j)].predecessors)
        if (link.index >= 0 && link.index < int32_t(collected_.size()) &&
            RegionsMeet(collected_[size_t(link.index)].regions[0], node.regions[0])) {
          chosen = j;
          break;
        }
      if (chosen >= 0) break;
    }
  }
  if (chosen < 0) chosen = first_nodes_.back();
  attach_to(chosen, node, z, false);
}

void LevelDriver::run_group_level(double z) {
  ScratchPath f;
  LevelShapeList list;
  AddRgnShapesAt(part_, z, 2, list, f.p);
  const bool has_loops = list.count() > 0;
  // Once a level with loops has run, each level without loops is skipped and the flag stays set.
  // Levels with stock alone therefore get past this point only before the first level with loops.
  if (prev_had_loops_ && !has_loops) return;
  prev_had_loops_ = has_loops;

  trOpInfo copy = info_;
  trShapeList shapes;
  BuildLevelShapes(copy, setting_, z, list, f.p, shapes);

  // Extra regions merged into the level.
  CPathRgn* extra = extra_ ? extra_->find_level(z) : nullptr;
  // The extra region is merged only if it overlaps this level's shapes; otherwise the level stays
  // as built.
  if (extra && !shapes.empty()) {
    CPathRgn g(GetProcessInfoSetting(process_) == 0 ? 1 : 0, z);
    AllShapesToRegion(g, shapes, f.p);
    RgnBoolStatus status;
    CPathRgn common(extra->direction(), z);
    RgnIntersect(status, g, *extra, common, RgnBoolOptions{});
    if (common.shape_count() > 0) {
      CPathRgn h;
      CopyRegionOwned(*extra, h);
      // The mark goes on a copy, so the caller's extra container is not changed.
      h.path()->set_nibble(0, 4, true);
      CPathRgn* own = part_ ? part_->find_level(z) : nullptr;
      CPathRgn merged(h.direction(), z);
      if (!own) {
        CopyRegionOwned(h, merged);
      } else {
        RgnBoolStatus st;
        RgnUnion(st, *own, h, merged, KeepSideOptions());
      }
      // The list and its path are emptied together and rebuilt from the merged region, because the
      // old entries describe loops in the path being cleared.
      list.resize(0, false);
      f.p.clear();
      AddRgnShapes(merged, z, 2, list, f.p);
      BuildLevelShapes(copy, setting_, z, list, f.p, shapes);
      DropExtraOnlyShapes(f.p, shapes);
      ScratchPath reset;
      CPathReader all(&f.p);
      CopyResetExtraMark(all, reset.p);
      // The copy holds every feature in its old order, so positions in the path still fit the
      // shapes after the swap.
      f.p.swap(reset.p);
    }
  }

  // Stock regions, less what the group's earlier levels at or below z cleared.
  ScratchPath stock_path;
  trShapeList stock_shapes;
  bool stock_loops = false;
  const bool from_stock = info_.get(OpInfoPocket::kFromStock) != 0;
  if (from_stock && stock_) {
    CPathRgn* stock_rgn = stock_->find_level(z);
    LevelShapeList stock_list;
    if (stock_rgn) {
      CPathRgn left;
      CopyRegionOwned(*stock_rgn, left);
      if (scratch_) {
        // Subtraction starts at the first region at or below z and goes on through the rest of the
        // set, which relies on the set running from high to low. Each region is marked and
        // subtracted as a copy, leaving the scratch set as it was for the next level.
        CPathRgn* from = RgnSetLevelAt(scratch_, z + 0.02 * xAccuracy);
        bool on = false;
        for (auto& r : scratch_->regions) {
          on = on || r.get() == from;
          if (!on || !r) continue;
          CPathRgn cleared;
          CopyRegionOwned(*r, cleared);
          cleared.mark_all();
          SubtractRegionGroups(left, cleared, radius_);
        }
      }
      AddRgnShapes(left, z, 1, stock_list, stock_path.p);
    }
    // This ends only the current level. PocketLevels looks at ended_early after all groups, so the
    // group's other levels still run.
    if (stock_list.count() == 0 || IsOpCreationAborted()) {
      ended_early_ = true;
      return;
    }
    stock_list.repair_loops(stock_path.p);
    stock_list.orient(stock_path.p, setting_);
    stock_list.to_pocket_shapes(stock_path.p, stock_shapes);
    stock_loops = !stock_shapes.empty();
  }

  if (!has_loops && !stock_loops) return;
  // The field is stored relative to the top. With top 0, a level above at -5 and a reference of 2,
  // ramp and helix entries get -5 + 2 - 0 = -3. In a group that starts at the top the reference
  // comes back unchanged.
  SetLevelTopField(copy, z_above_ + reference_);

  if (from_stock && stock_loops) {
    // Clearances are tried from small to large. With radius 5, tolerance 0.01, no level tool and
    // no extra clearance, the first try uses 5 + 0.025 = 5.025 and the last 5.025 + 0.075 = 5.1.
    // The middle try is skipped when the extra clearance is below xAccuracy, as it would hardly
    // differ from the first.
    const double t25 = 2.5 * tol_;
    const double w = level_tool_ ? radius_ - corner_ + t25 : radius_ + t25;
    const double c = level_tool_ ? corner_ : 0;
    const double x = info_.get(OpInfoPocket::kExtraStockClearance);
    bool clipped = TryStockClip(shapes, f.p, stock_shapes, stock_path.p, process_, z, w, c);
    if (!clipped && x >= xAccuracy) clipped = TryStockClip(shapes, f.p, stock_shapes, stock_path.p, process_, z, w + x, c);
    if (!clipped)
      clipped = TryStockClip(shapes, f.p, stock_shapes, stock_path.p, process_, z, w + x + 3 * t25, c);
    if (!clipped) {
      ApplyStockToPocket(process_, stock_path.p, stock_shapes, z, w + x + 3 * t25, c, f.p, shapes);
      SetPocketStatus(-4);
    }
  }

  // With a marked solid, radius * (1 - 2 * share) is kept at 2 * xAccuracy or more. For radius 5
  // and xAccuracy 0.001, a share of 0.49995 leaves only 0.0005, so it becomes 4.998 / 10 = 0.4998,
  // which leaves 0.002.
  const double s = copy.get(OpInfoPocket::kSplitShare);
  if (HasMarkedSolid() && radius_ > 0 && 2 * xAccuracy > radius_ * (1 - 2 * s))
    copy.set(OpInfoPocket::kSplitShare, (radius_ - 2 * xAccuracy) / (2 * radius_));

  DropExtraOnlyShapes(f.p, shapes);
  BuildEntryShapes(copy, int32_t(shapes.size()), shapes, f.p, 0, 0, setting_);
  // The retract height moves down with the group: a clearance of 10 and a level above that lies 5
  // below the top give 5. The entry shapes built just before stay in force until ClearEntryShapes,
  // so a return added in between would have to clear them too.
  SetRetractHeights(copy.get(OpInfoCommon::kClearance0) + z_above_ - top(), 0);

  const int32_t several = levels_.size() > 1 ? 1 : 0;
  const double stock_distance = from_solids_ ? radius_ : 0;
  // A level that yields no passes leaves first_done_ false, so the next level of the group gets
  // its chance to supply the heads.
  if (!first_done_) {
    trPassList made;
    GeneratePocketPasses(f.p, shapes, stock_distance, 2.5 * tol_, made, process_, copy, several, ops_);
    if (!made.empty()) {
      ++group_counter_;
      // Taken before the loop, as collected_ grows inside it and all nodes of this batch need the
      // same shift.
      const int32_t base = int32_t(collected_.size());
      for (trEntryHole& node : made) {
        ShiftRecordIndices(node, base);
        node.batch = group_counter_;
        // Nodes of a held first level are flagged done and kept out of the scratch set, so they do
        // not count as cleared area.
        if (held_) {
          node.done = 1;
          node.start_clip = 0;
        } else {
          add_to_scratch(node);
        }
        first_nodes_.push_back(int32_t(collected_.size()));
        collected_.push_back(std::move(node));
      }
      first_done_ = true;
    }
  } else {
    SavedProcessRecord saved;
    // The capped record is written to the process itself, so the write-back after the passes is
    // needed, or the cap would stay in force for later levels.
    CapStepover(saved, copy, process_, 100 * xAccuracy);
    trPassList made;
    GeneratePocketPasses(f.p, shapes, stock_distance, 2.5 * tol_, made, process_, copy, several, ops_);
    for (trEntryHole& node : made) {
      // The region must be copied before the node is moved into its parent.
      add_to_scratch(node);
      attach(std::move(node), z);
    }
    SetProcessOpInfo(saved.process, saved.info);
  }
  ClearEntryShapes();
}

}  // namespace

// ---- Small services ----

ScratchSet::ScratchSet() { OpenRgnPath(&c, 2, -1, 1, true); }
ScratchSet::~ScratchSet() { CloseRgnPath(&c); }

// Returns the first match in set order, which is the highest region at or below z when the set
// runs from high to low. The set keeps ownership of it.
CPathRgn* RgnSetLevelAt(CRgnContainer* set, double z) {
  if (!set) return nullptr;
  for (auto& r : set->regions)
    if (r && r->z() <= z + 0.02 * xAccuracy) return r.get();
  return nullptr;
}

// Features are appended to whatever path already holds. Clearing the mark sets the whole attribute
// word to 0, so the other nibbles of a marked feature go with it.
void CopyResetExtraMark(CLoopReader& reader, CPath& path) {
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    if (IsPathMotionType(f.type) && f.nibble(0) == 4) {
      f.u.std_feat.attr = 0;
      f.u.std_feat.attr_kind = 11;
    }
    path.append(f);
  }
}

// operations is emptied on each call, even when there are no shapes, so nothing gathers in it from
// level to level.
bool GeneratePocketPasses(CPath& level_path, trShapeList& shapes, double s, double v, trPassList& nodes,
                          int16_t process, const trOpInfo& info, int32_t several, std::vector<int16_t>& operations) {
  operations.clear();
  if (shapes.empty()) return false;
  return RunPocketPassStepSilent(level_path, shapes, s, v, nodes, process, info, several);
}

// Grows the stock by clearance and keeps the part of the pocket inside it. Each false return comes
// before the pocket is touched, so a failed call leaves path and shapes as they were. An
// intersection that is empty without an error still counts as success.
bool ApplyStockToPocket(int16_t process, CPath& stock_path, trShapeList& stock_shapes, double z, double clearance,
                        double /*corner*/, CPath& pocket_path, trShapeList& pocket_shapes) {
  if (stock_shapes.empty()) return false;
  const int32_t direction = GetProcessInfoSetting(process) == 0 ? 1 : 0;
  CPathRgn stock(direction, z);
  AllShapesToRegion(stock, stock_shapes, stock_path);
  if (stock.shape_count() == 0) return false;
  CPathRgn grown(direction, z);
  stock.offset_to(grown, clearance, 0, nullptr);
  if (grown.shape_count() == 0) return false;
  grown.mark_all();
  CPathRgn pocket(direction, z);
  AllShapesToRegion(pocket, pocket_shapes, pocket_path);
  RgnBoolStatus status;
  CPathRgn clipped(direction, z);
  RgnIntersect(status, grown, pocket, clipped, RgnBoolOptions{});
  if (status.error != 0) return false;
  // The clipped area becomes the level's shapes; loops along the stock are material walls.
  LevelShapeList list;
  pocket_path.clear();
  AddRgnShapes(clipped, z, 2, list, pocket_path);
  list.orient(pocket_path, GetProcessInfoSetting(process));
  list.to_pocket_shapes(pocket_path, pocket_shapes);
  ClassifyShapes(pocket_shapes, pocket_path);
  return true;
}

// Works on copies and replaces path and shapes together on success, since the shapes describe
// loops in that path. On false both are unchanged, so the caller can try again with a larger
// clearance.
bool TryStockClip(trShapeList& shapes, CPath& path, trShapeList& stock_shapes, CPath& stock_path, int16_t process,
                  double z, double clearance, double corner) {
  CPath copy_path;
  if (!copy_path.open(2, -1)) return false;
  path.copy_to(copy_path);
  trShapeList copy;
  CopyShapeList(shapes, copy);
  if (!ApplyStockToPocket(process, stock_path, stock_shapes, z, clearance, corner, copy_path, copy)) {
    copy_path.close();
    return false;
  }
  path.clear();
  copy_path.copy_to(path);
  copy_path.close();
  shapes.swap(copy);
  return true;
}

void CapStepover(SavedProcessRecord& saved, trOpInfo& info, int16_t process, double w) {
  saved.process = process;
  saved.info = info;
  const double r = GetMTlRad(GetProcessTool(process));
  const double s = info.get(OpInfoPocket::kSplitShare);
  if (r > 0 && w > r * (1 - 2 * s)) {
    info.set(OpInfoPocket::kSplitShare, (r - w) / (2 * r));
    SetProcessOpInfo(process, info);
  }
}

double GetLevelTopField(const trOpInfo& info) {
  switch (info.get(OpInfoPocket::kEntryMode)) {
    case 2:
    case 3:
      return info.get(OpInfoPocket::kLevelRefEntry);
    case 4:
      return info.get(OpInfoPocket::kLevelRefMode4);
    default:
      return info.get(OpInfoCommon::kClearance0);
  }
}

// Takes an absolute height, while GetLevelTopField returns the stored offset from the top. The
// entry mode must pick the field, because the two overlap in the record and the mode 4 field also
// covers the entry style; writing the wrong one would damage the other's value. Other modes store
// nothing.
void SetLevelTopField(trOpInfo& info, double v) {
  const double top = info.get(OpInfoMill::kTopZ);
  switch (info.get(OpInfoPocket::kEntryMode)) {
    case 2:
    case 3:
      info.set(OpInfoPocket::kLevelRefEntry, v - top);
      break;
    case 4:
      info.set(OpInfoPocket::kLevelRefMode4, v - top);
      break;
    default:
      break;
  }
}

// ---- The driver ----

int32_t PocketLevels(int16_t process, CRgnContainer* part, CRgnContainer* extra, int32_t level_tool_flag,
                     CRgnContainer* stock, const std::vector<double>& levels, const std::vector<bool>& merge_bits,
                     trPassList& nodes, std::vector<int16_t>& operations, int32_t from_solids) {
  operations.clear();
  ProgressScope progress(1);
  // Either part or stock regions are enough to go on. Empty merge_bits means that no level is
  // held; otherwise there must be one bit for each level.
  if ((RgnContainerIsEmpty(part) && RgnContainerIsEmpty(stock)) ||
      (!merge_bits.empty() && merge_bits.size() != levels.size()))
    return kNothingToPocket;

  LevelDriver driver(process, part, extra, level_tool_flag, stock, levels, from_solids, operations);
  driver.set_up();
  progress->push(0.9);
  bool stopped = false;
  std::deque<double> pending;
  const int32_t n = int32_t(levels.size());
  for (int32_t i = 0; i < n && !IsOpCreationAborted(); ++i) {
    pending.push_back(levels[size_t(i)]);
    const bool held = !merge_bits.empty() && merge_bits[size_t(i)];
    // A held level waits in the queue for the next level that is not held. With levels -2, -4, -6
    // and only -4 held, -2 runs alone, then -6 and -4 run as one group, in that order.
    if (i > 0 && held) continue;
    // In that example the second group has i = 2 and two queued levels, so k is 1 and z_above is
    // levels[0], which is -2. A group that reaches back to the first level starts from the top
    // instead.
    const int32_t k = i - int32_t(pending.size()) + 1;  // the earliest queued level
    const double z_above = k > 0 ? levels[size_t(k - 1)] : driver.top();
    // Made anew for each group, so one group's cleared regions never reduce the stock of another.
    ScratchSet scratch;
    driver.begin_group(i == 0 && held, z_above, scratch.c);
    double last_z = 0;
    while (!pending.empty()) {
      progress->push(1.0 / double(n - i));
      last_z = pending.back();
      pending.pop_back();
      driver.run_group_level(last_z);
      // Popped before the abort test, so that leaving the loop keeps the pushes and pops paired.
      progress->pop();
      if (IsOpCreationAborted()) {
        stopped = true;
        break;
      }
    }
    if (stopped) break;
    // A held first level has now run by itself with its nodes flagged done; it is queued again so
    // that it also runs with the group that follows.
    if (i == 0 && held && driver.group_first_done()) pending.push_back(last_z);
  }
  progress->pop();
  // An abort ends as a normal return: the flag is cleared, the nodes made so far are appended to
  // the caller's list and the result is 0.
  if (stopped || IsOpCreationAborted() || driver.ended_early()) SetOpCreationAborted(false);
  for (trEntryHole& node : driver.collected()) nodes.push_back(std::move(node));
  return 0;
}
