/*
 * Builds the rings of a pocket by offsetting its regions level after level. One step offsets the
 * regions of the newest closed level into a scratch path and lets the loop graph turn the result
 * into new shapes at the end of the set; these count as unlevelled until close_level takes them
 * in, and then become the source of the next step. Undoing a step relies on this growth at the
 * end: shapes and path are cut back to their earlier counts. A series can stop early and still
 * return true, so callers also need the pocket status and the abort flag.
 */
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/region_relink.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/pocketgraph/pocket_loop_graph.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/pockets/wall_classes.h"
#include "pathdata/readers/readers_stamp.h"
#include "platform/vecmat.h"
#include "services/alerts.h"
#include "services/run_mode.h"
#include "services/user_abort.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/region_copies.h"
#include "toolpaths/pocket/region_methods.h"
#include "toolpaths/pocket/shape_starts.h"
#include "toolpaths/pocket/stock_crossings.h"
#include "toolpaths/pocket/stock_edges.h"

using namespace OpInfoPocket;

namespace {

using OpInfoCut::kAdvancedOffsetTrim;
// The share of the tool diameter the corners of the passes keep.
constexpr OpInfoField<double> kCornerShare{3512};

// Counts calls of PollUserStop while polling is on. It is not reset per run, so the count carries
// over from one level or series to the next.
int32_t g_abort_ticks = 0;
// The bound on levels when the regions' box is empty; otherwise RunOffsetLevels also takes one
// from the box.
constexpr size_t kMaxOffsetLevels = 100000;

// The shapes after the last closed level. With the last level ending at 4 and 7 shapes this is 5
// to 6; with 5 shapes it is 5 to 4, and last below first is what callers read as empty.
trLevShapes Unlevelled(const trPockShapes& set) {
  trLevShapes r;
  r.first = set.levels.empty() ? 0 : set.levels.back().last + 1;
  r.last = set.count() - 1;
  return r;
}

bool HasUnlevelled(const trPockShapes& set) { return Unlevelled(set).last >= Unlevelled(set).first; }

// The angle value the loop graph carries for a level distance d.
double AngleValue(double d) {
  const double t = xAccuracy, ad = std::fabs(d);
  // At this limit q is 1/sqrt(2) and the formula below reaches its maximum of 1. For smaller
  // distances it would fall again, and at 0 it would divide by zero, so the value is held at 1.
  if (ad <= std::sqrt(2.0) * t) return 1;
  const double q = t / ad;
  // Equal to sin(2 asin(q)). For a distance of ten times the tolerance q is 0.1 and the result
  // about 0.199.
  return 2 * q * std::sqrt(1 - q * q);
}

void PollUserStop() {
  // The user is asked on one call in 20 only, since this runs inside the loop over regions.
  if (!gPollAbort || ++g_abort_ticks < 20) return;
  g_abort_ticks = 0;
  // Only the flag is raised; the level being made goes on, and the series looks at the flag after
  // each level.
  if (CheckUserAbort(0)) SetOpCreationAborted(true);
}

// The regions' source island of the newest level: an island whose parent shape is i.
// The last level drawn in the geometry window, in the current operation's coordinate system.
void DrawLevelInOpCS(trPockShapes& set) {
  int16_t cs = 0;
  int32_t flag = 0;
  GetDisplayCS(cs, flag);
  SetDisplayCS(int16_t(GetCurOpCS()), flag);
  DrawLastLevel(set);
}

// Whether level holds an island, nesting parity 1, whose parent shape is i.
bool IslandComesFrom(trPockShapes& set, const trLevShapes& level, int32_t i) {
  for (int32_t k = level.first; k <= level.last; ++k)
    if (set.valid_shape(k) && set.shape(k).nesting_parity == 1 && set.shape(k).parent_shape == i) return true;
  return false;
}

}  // namespace

void ReportPocketError(int32_t code) {
  if (code == 0 || IsScript() || qvi_GetSilent() != 0) return;
  // Item 0 means no message, so a code without a text of its own, such as -2, passes silently.
  int16_t item = 0;
  if (code == -1) item = 2;
  else if (code == -3) item = 3;
  else if (code == -4) item = 7;
  if (item) OK_Alert(int16_t(12), item);
}

LevelHeights HeightsOfTable(const OffsetDistanceTable& t) {
  LevelHeights h;
  for (int k = 0; k < 5; ++k) {
    // Pair k lies at entries 2k and 2k + 1, so pair 4 is table entries 8 and 9. TableOfHeights
    // writes the same layout back, and the two must change together.
    h.height[k] = t[size_t(2 * k)];
    h.second[k] = t[size_t(2 * k + 1)];
  }
  return h;
}

OffsetDistanceTable TableOfHeights(const LevelHeights& h) {
  OffsetDistanceTable t{};
  for (int k = 0; k < 5; ++k) {
    t[size_t(2 * k)] = h.height[k];
    t[size_t(2 * k + 1)] = h.second[k];
  }
  return t;
}

// Shifts the distances by no more than the tolerance, so that a second try does not meet exactly
// the crossings the first one failed on. The second values move half as far.
void LowerLevelHeights(LevelHeights& h) {
  for (int k = 0; k < 5; ++k) {
    h.height[k] -= xAccuracy;
    h.second[k] -= xAccuracy / 2;
  }
}

namespace {

// A step wider than the tool radius leaves material where the rings change shape: a ring whose
// step offset vanishes keeps, further than the radius from it, whatever is narrower than the
// step, and where rings split or meet the neck between them is swept by neither. True when a
// region offset by such a step got no ring or more than one, or two regions ran into one ring.
bool StepChangesShape(trPockShapes& set, const trLevShapes& level, int32_t made_from, double radius,
                      const std::vector<double>& stepped, const std::vector<size_t>& children_before) {
  for (int32_t i = level.first; i <= level.last; ++i) {
    const size_t k = size_t(i - level.first);
    // Regions that were skipped, offset by 0 or handled as mixed walls hold 0 in stepped and drop
    // out here.
    if (!set.valid_shape(i) || stepped[k] <= radius + xAccuracy) continue;
    // One more child than before is the plain case of one ring from one region. No new child means
    // the offset vanished, two mean the ring split.
    if (set.shape(i).children.size() != children_before[k] + 1) return true;
  }
  // Shapes from made_from on came from this build; more than one parent means that regions ran
  // together.
  for (int32_t i = made_from; i < set.count(); ++i)
    if (set.valid_shape(i) && set.shape(i).parents.size() > 1) return true;
  return false;
}

}  // namespace

// Needs a closed level to start from and answers whether the loop build finished. It may call
// itself once, with finer steps, when the rings of the level changed shape.
bool OffsetOneLevel(trPockShapes& set, const LevelHeights& heights, bool try_first, const OffsetLevelArgs& args,
                    const CAttStamper& stamper) {
  SetPocketStatus(0);
  if (set.levels.empty() || !args.info) return false;
  const trOpInfo& info = *args.info;
  OffsetSettings params;
  OffsetCopyParams(info, 1, params);
  const OffsetDistanceTable table = TableOfHeights(heights);
  const trLevShapes level = set.levels.back();
  const int32_t level_count = int32_t(set.levels.size());

  CPath scratch;
  if (!scratch.open(2, -1)) return false;
  trShapeList offsets;
  double d = 0;
  // Per region of the level: the distance it was offset by (0: not offset by a step).
  std::vector<double> stepped(size_t(std::max(0, level.last - level.first + 1)), 0.0);
  std::vector<size_t> children_before(stepped.size(), 0);
  for (int32_t i = level.first; i <= level.last; ++i) {
    if (!set.valid_shape(i)) continue;
    trShape& s = set.shape(i);
    if (!s.has_features()) continue;
    const int32_t start = scratch.count();
    double distance = 0;
    if (level_count == 1 && args.tool != 0 && s.wall_class == 3) {
      // Mixed walls are offset as one range, less the wall allowance, with its own retry.
      distance = heights.height[0] - info.get(kFirstWallStock);
      // A range of just this region, with i as both source and target. The seam's result is not
      // read: whether anything was made shows in the scratch path's count below.
      trLevShapes one{i, i};
      OffsetWithRetry(set, scratch, distance, one, 0, 0, i, i);
      // The full height goes into d, not the distance less the allowance: height 5 with an
      // allowance of 0.5 offsets by 4.5 but enters 5.
      d = std::max(d, heights.height[0]);
    } else {
      // Pieces cut from a ring by SplitShapesAtLinkRuns are not offset themselves. The whole ring
      // is still in the level and is offset instead; RelinkToSplitPieces ties the next rings to
      // the pieces later.
      if (s.piece) continue;
      OffsetSettings own = params;
      // From the third level on such a region is stamped at distance 0, which also keeps it out of
      // the shape change check.
      if (s.negative_source && level_count > 2) {
        own.distance = 0;
      } else {
        // The bits are indexed by shape number in the set, not by place in the level. A missing or
        // too short vector counts as clear.
        const bool first = level_count == 1 && args.bits && size_t(i) < args.bits->size() && (*args.bits)[size_t(i)];
        distance = RegionOffsetDistance(s, first, args.trimming != 0, level_count, table);
        own.distance = distance;
        if (level_count == 1 && s.wall_class == 1 && IslandComesFrom(set, level, i)) own.closed = 0;
      }
      CPockShapeReader r(s, set.path);
      StampPathCopyWith(r, scratch, own, stamper);
      stepped[size_t(i - level.first)] = own.distance;
      // Taken before the build, which adds the transitions to the new rings; StepChangesShape
      // compares against this count.
      children_before[size_t(i - level.first)] = s.children.size();
    }
    // A region whose offset wrote nothing gets no entry, so it has no part in the loop build.
    // start is where its features begin in scratch.
    if (scratch.count() > start) AppendOffsetRegion(offsets, s, i, scratch, start, distance);
    d = std::max(d, distance);
    PollUserStop();
  }

  trLoopOptions o;
  o.direction = args.setting == 0 ? 1 : 0;
  o.value = AngleValue(d);
  // On the first try the build stops at a crossing it cannot decide, so that the caller can retry
  // with other distances; later tries go on past it.
  o.stop_on_overlap = try_first ? 1 : 0;
  o.keep_overlaps = 0;
  o.ignore_stock_flags = args.caller_flag ? 1 : 0;
  o.reset_cut_states = args.final_level;
  // Applies only while the second level is the source, that is for the rings of the third, and
  // only with trimming on.
  o.drop_loops_in_air = (args.trimming && level_count == 2) ? 1 : 0;
  o.trim_mode = int16_t(level_count);
  o.trimmer = args.trimmer;
  // What the build adds, so that the level can be made again with a finer step.
  const int32_t shapes_before = set.count(), features_before = set.path.count();
  std::vector<std::vector<trTransition>> kids, parents;
  for (int32_t i = level.first; i <= level.last; ++i) {
    kids.push_back(set.valid_shape(i) ? set.shape(i).children : std::vector<trTransition>{});
    parents.push_back(set.valid_shape(i) ? set.shape(i).parents : std::vector<trTransition>{});
  }
  PocketLoopBuilder b;
  PockLoopBuildFull(b, scratch, offsets, set.path, set.shapes, o);
  const bool done = b.done != 0;
  scratch.close();
  const double radius = GetMTlRad(args.tool);
  // The first level keeps its step whatever its width, and fine_step ends the recursion after one
  // repeat. Without a tool radius there is nothing to compare the step with.
  if (!done || level_count < 2 || args.fine_step || radius <= xAccuracy ||
      !StepChangesShape(set, level, shapes_before, radius, stepped, children_before))
    return done;
  // Made again with steps no wider than the tool radius: the tool on these rings sweeps what the
  // wider step would have left.
  if (set.count() > shapes_before) set.shapes.resize(size_t(shapes_before));
  if (set.path.count() > features_before) {
    CPath kept;
    if (!kept.open(2, -1)) return done;
    // copy_to takes inclusive indices, so 10 earlier features are 0 to 9. With none the copy is
    // skipped and the path ends up empty.
    if (features_before > 0) set.path.copy_to(kept, 0, features_before - 1);
    set.path.close();
    set.path = kept;
  }
  // The abandoned build linked these regions to rings that are gone now. Without the saved lists
  // their transitions would point at shape numbers the next build gives to other rings.
  for (int32_t i = level.first; i <= level.last; ++i) {
    if (!set.valid_shape(i)) continue;
    set.shape(i).children = kids[size_t(i - level.first)];
    set.shape(i).parents = parents[size_t(i - level.first)];
  }
  LevelHeights fine = heights;
  for (int c = 0; c < 5; ++c) {
    // Only values above the radius change: with radius 5 a height of 8 becomes 5 and one of 3
    // stays.
    fine.height[c] = std::min(fine.height[c], radius);
    fine.second[c] = std::min(fine.second[c], radius);
  }
  OffsetLevelArgs again = args;
  again.fine_step = 1;
  return OffsetOneLevel(set, fine, try_first, again, stamper);
}

// The first try uses the heights as given and stops at an undecided crossing; later tries use the
// lowered heights and go on past it. After a failed try the shapes and features it added are cut
// off. This is the overload that does the work; the one taking LevelOffsetOptions answers through
// the link seams.
bool OffsetLevelWithRetry(trPockShapes& set, const LevelHeights& heights, const OffsetLevelArgs& args,
                          const CAttStamper& stamper) {
  // A failed try must not leave shapes behind for the next one.
  const int32_t shapes = set.count(), features = set.path.count();
  const auto undo = [&] {
    if (set.count() > shapes) set.shapes.resize(size_t(shapes));
    if (set.path.count() > features) {
      CPath kept;
      if (!kept.open(2, -1)) return;
      if (features > 0) set.path.copy_to(kept, 0, features - 1);
      set.path.close();
      set.path = kept;
    }
  };
  if (OffsetOneLevel(set, heights, true, args, stamper)) return true;
  undo();
  // OffsetOneLevel resets the status when it starts but not the pocket error, so the error is
  // cleared here, and only after status -1.
  const auto clear_overlap = [] {
    if (GetPocketStatus() == -1) {
      SetPocketStatus(0);
      SetPocketError(0, false);
    }
  };
  clear_overlap();
  LevelHeights lower = heights;
  LowerLevelHeights(lower);
  if (OffsetOneLevel(set, lower, false, args, stamper)) return true;
  undo();
  clear_overlap();
  if (args.alternative) return false;
  OffsetLevelArgs alt = args;
  alt.alternative = 1;
  if (OffsetOneLevel(set, lower, false, alt, stamper)) return true;
  undo();
  return false;
}

// ---- The series ----

bool RunOffsetLevels(trPockShapes& set, double a, double b, bool progress, const trOpInfo& info, int32_t tool,
                     int32_t setting, int32_t f1, bool stock, bool completeness, std::vector<uint8_t>& bits,
                     const std::shared_ptr<CTrimmer>& trimmer, bool trimming, bool copy) {
  (void)progress;
  const double radius = GetMTlRad(tool);
  const bool trim_option = info.get(kAdvancedOffsetTrim) != 0;
  const bool trim = trimming && trim_option;
  // A copy, so that a changed step-over reaches the distance table and the levels but not the
  // caller's record.
  trOpInfo work = info;
  if (!completeness && trim) {
    const double t = work.get(kStepOver), m = 20 * xAccuracy;
    if (radius > 0 && t < m) work.set(kStepOver, m / (2 * radius));
    else if (radius > 0 && t > 2 * radius - m) work.set(kStepOver, 1 - m / (2 * radius));
  }
  OffsetDistanceTable table{};
  ToolDistanceTable(a, b, work, tool, table);
  // The third pair is overwritten with the second, so heights 1 and 2 come out equal.
  if (copy) {
    table[4] = table[2];
    table[5] = table[3];
  }
  const LevelHeights heights = HeightsOfTable(table);

  // The shapes handed in become the first level; the loop below relies on at least one closed
  // level being there.
  set.levels.clear();
  set.close_level();
  LinkSplitMap splits;  // the rings below split ones are relinked to the pieces at the end
  trPockShapes scratch;
  if (trim) {
    // Keeps the starting regions as they were before any offset, because RedoLevelAsOne needs them
    // once the first rings exist.
    CopyPocketShapes(0, set.count() - 1, set, scratch);
    scratch.levels.clear();
    scratch.close_level();
  }
  OffsetLevelArgs args;
  args.info = &work;
  args.tool = tool;
  args.setting = setting;
  args.f1 = f1;
  args.bits = &bits;
  args.trimmer = trimmer;
  args.trimming = trim ? 1 : 0;
  args.final_level = 1;
  CBox3d outer;
  OuterRegionsBox(set, outer);
  if (!outer.IsEmpty()) {
    // The box grows by the tool radius on each side. An empty box is left alone, and the bound on
    // levels below skips it too.
    outer.max.x += radius, outer.max.y += radius;
    outer.min.x -= radius, outer.min.y -= radius;
  }
  // The result is not read: a failed level has its shapes cut off again, so nothing is unlevelled
  // and the loop below ends by itself.
  OffsetLevelWithRetry(set, heights, args, CIndexStamper());
  // A user stop also answers true, so a caller does not take it for a run to repeat. The set is
  // then left without relinking and finishing.
  if (IsOpCreationAborted()) return true;
  if (!args.alternative) MarkStockEdges(set, Unlevelled(set), trimmer);
  const double f = info.get(kCornerShare);
  // With radius 5 and a share of 0.2 the right side is 3 and the rings are aligned; at a share of
  // 0.5 it is 0 and they are not.
  if (xAccuracy < radius * (1 - 2 * f)) AlignRingsToStock(set, Unlevelled(set), trimmer);
  // Runs before close_level, so the pieces it appends fall into the same level as the ring they
  // were cut from.
  SplitShapesAtLinkRuns(set, Unlevelled(set), splits);
  if (trim) {
    LevelOffsetOptions o;
    o.info = &work;
    o.tool = tool;
    o.a = setting;
    o.b = f1;
    o.trimming = 1;
    o.final_level = 1;
    RedoLevelAsOne(set, scratch, heights, o, nullptr);
  }
  // Each level lies at least the stepover (taken as no less than the tolerance) further in than
  // the last, so rings that still stand once the series has crossed the regions' box never close
  // in: the series ends there, as the box check ends it.
  const double step = std::max({table[8], table[9], xAccuracy});
  size_t max_levels = kMaxOffsetLevels;
  if (!outer.IsEmpty()) {
    const double across = std::hypot(outer.max.x - outer.min.x, outer.max.y - outer.min.y);
    // With a diagonal of 100 and a step of 2 this allows 50 + 16 = 66 levels; the 16 leave room
    // for a few levels beyond the crossing.
    max_levels = std::min(max_levels, size_t(across / step) + 16);
  }
  bool checked = false;
  const bool gap = !trim_option && trimmer &&
                   (GetMTlRadAtVal(tool, double(info.get(kNumCuts)) * info.get(kActualDepthStep)) - radius > xAccuracy ||
                    stock);
  // Each turn closes the waiting shapes as a level and offsets that level. Closing first is
  // needed, since OffsetOneLevel works on the newest closed level.
  while (HasUnlevelled(set)) {
    set.close_level();
    // Rings that never close in would run forever: end the series as the box check ends it.
    if (set.levels.size() > max_levels) {
      SetPocketStatus(-1);
      break;
    }
    if (progress && qvi_GetSilent() == 0) DrawLevelInOpCS(set);
    // The builder has the trimmer only while the first level is the source. From here args lets go
    // of it and the region methods of both levels are cleared; the trimmer parameter stays in use
    // for marking stock edges.
    if (args.trimmer && trim && set.levels.size() == 2) {
      for (int32_t i = set.levels[0].first; i <= set.levels[1].last; ++i)
        if (set.valid_shape(i)) set.shape(i).region_method = 0;
      args.trimmer.reset();
    }
    if (InsideRegionBox(set, outer, 2 * radius)) {
      // Ending here still runs the relinking and finishing below and returns true, so status -1 is
      // the caller's only sign that the series was cut short.
      SetPocketStatus(-1);
      break;
    }
    // Waits for three levels because the check looks at the second and third, and runs once. False
    // means that bits were marked and the series has to be run again with them.
    if (completeness && trim && !checked && set.levels.size() >= 3) {
      if (!CheckLevelCompleteness(set, gap, heights, bits)) return false;
      checked = true;
    }
    OffsetLevelWithRetry(set, heights, args, CIndexStamper());
    if (IsOpCreationAborted()) return true;
    if (!args.alternative) MarkStockEdges(set, Unlevelled(set), trimmer);
    SplitShapesAtLinkRuns(set, Unlevelled(set), splits);
  }
  // Catches a series that ended before the check above could run, including one with a single
  // level.
  if (completeness && trim && !checked && !CheckLevelCompleteness(set, gap, heights, bits)) return false;
  // The splits hold shape numbers of this set, so they must be used up before FinishPocketShapes
  // works on it.
  RelinkToSplitPieces(set, splits);
  FinishPocketShapes(set);
  return true;
}

namespace {

bool LastLevelHasClass(trPockShapes& set, int32_t cls) {
  if (set.levels.empty()) return false;
  const trLevShapes l = set.levels.back();
  for (int32_t i = l.first; i <= l.last; ++i)
    if (set.valid_shape(i) && set.shape(i).wall_class == cls) return true;
  return false;
}

// Makes a single level from the given distance table. No region bits are set, so
// RegionOffsetDistance gets first as false for each region.
void GenerateWithTable(trPockShapes& set, const OffsetDistanceTable& t, bool display, int32_t level_option,
                       const trOpInfo& info, int32_t tool, int32_t setting, int32_t f1, const CAttStamper& stamper) {
  set.levels.clear();
  set.close_level();
  OffsetLevelArgs args;
  args.info = &info;
  args.tool = tool;
  args.caller_flag = level_option;
  args.setting = setting;
  args.f1 = f1;
  OffsetLevelWithRetry(set, HeightsOfTable(t), args, stamper);
  // When nothing was made the level list keeps just the source level, which is how a caller can
  // tell.
  if (IsOpCreationAborted() || !HasUnlevelled(set)) return;
  set.close_level();
  if (!display || qvi_GetSilent() != 0) return;
  const bool contour = info.machineType() == 0 && info.kind() == 1 && tool != 0;
  // A contour level with mixed walls, wall class 3, is made but not drawn here.
  if (contour && LastLevelHasClass(set, 3)) return;
  DrawLevelInOpCS(set);
}

}  // namespace

void GenerateOffsetLevels(trPockShapes& set, double a, double b, bool display, int32_t level_option,
                          const trOpInfo& info, int32_t tool, int32_t setting, int32_t f1,
                          const CAttStamper& stamper) {
  // Only the distance table sets this apart from GenerateOffsetLevelsSigned, which takes the
  // leftover distances.
  OffsetDistanceTable t{};
  BasicDistanceTable(a, b, info, t);
  GenerateWithTable(set, t, display, level_option, info, tool, setting, f1, stamper);
}

void GenerateOffsetLevelsSigned(trPockShapes& set, double a, double b, bool display, int32_t level_option,
                                const trOpInfo& info, int32_t tool, int32_t setting, int32_t f1,
                                const CAttStamper& stamper) {
  OffsetDistanceTable t{};
  LeftoverDistanceTable(a, b, info, t);
  GenerateWithTable(set, t, display, level_option, info, tool, setting, f1, stamper);
}

bool GenerateLevelsWithFallback(trPockShapes& set, double a, double b, int32_t f2, const trOpInfo& info,
                                const std::shared_ptr<CTrimmer>& trimmer, int32_t tool, int32_t setting, int32_t f1,
                                bool flag_p, bool h) {
  (void)flag_p;
  bool stock = false;
  // One shape lying mostly on material is enough to have the bits worked out per region. Otherwise
  // all are set to 1, and each region counts as first when the opening level is offset.
  for (const trShapePtr& p : set.shapes) stock = stock || (p && IsMostlyMaterial(*p));
  std::vector<uint8_t> bits;
  trPockShapes kept;
  if (stock) {
    ForwardRegionBits(set.shapes, bits);
    CopyPocketShapes(0, set.count() - 1, set, kept);
  } else {
    bits.assign(size_t(set.count()), 1);
  }
  const bool progress = f2 != 0;
  if (RunOffsetLevels(set, a, b, progress, info, tool, setting, f1, stock, false, bits, trimmer, h, false))
    return true;
  if (stock) {
    set.clear();
    CopyPocketShapes(0, kept.count() - 1, kept, set);
  }
  set.levels.clear();
  bool ok = RunOffsetLevels(set, a, b, progress, info, tool, setting, f1, false, false, bits, trimmer, h, false);
  if (stock && set.levels.size() >= 2 && RangeLength(set.levels[1]) > 0) {
    for (int32_t i = set.levels[1].first; i <= set.levels[1].last; ++i) {
      if (!set.valid_shape(i)) continue;
      const trShape& s = set.shape(i);
      if (s.wall_class != 1 || s.nesting_parity != 0 || s.parents.size() != 1) continue;
      const int32_t p = s.parents[0].shape;
      if (!set.valid_shape(p) || set.shape(p).wall_class != 1 || set.shape(p).nesting_parity != 1) continue;
      set.clear();
      CopyPocketShapes(0, kept.count() - 1, kept, set);
      set.levels.clear();
      ok = RunOffsetLevels(set, a, b, progress, info, tool, setting, f1, false, false, bits, trimmer, h, true);
      break;
    }
  }
  kept.clear();
  return ok;
}

// Makes just one level from the shapes of the set, with the tool's distances and caller_flag on,
// so the loop build ignores the stock flags. Earlier levels are forgotten, but their shapes stay
// and form the new first level.
void RegenerateOffsetLevels(trPockShapes& set, double a, double b, const trOpInfo& info, int32_t tool, int32_t setting,
                            int32_t f1) {
  bool material = false;
  for (const trShapePtr& p : set.shapes) material = material || (p && IsMostlyMaterial(*p));
  std::vector<uint8_t> bits;
  if (material) ForwardRegionBits(set.shapes, bits);
  else bits.assign(size_t(set.count()), 1);
  OffsetDistanceTable t{};
  ToolDistanceTable(a, b, info, tool, t);
  set.levels.clear();
  set.close_level();
  OffsetLevelArgs args;
  args.info = &info;
  args.tool = tool;
  args.caller_flag = 1;
  args.setting = setting;
  args.f1 = f1;
  args.bits = &bits;
  args.final_level = 1;
  // Closed only when the try succeeded and left shapes; otherwise the set keeps the one level it
  // started from.
  if (OffsetLevelWithRetry(set, HeightsOfTable(t), args, CIndexStamper()) && HasUnlevelled(set)) set.close_level();
}

trLevShapes UnleveledRegionRange(const trPockShapes& set) { return Unlevelled(set); }

// An empty list gives 0 to -1, the same empty form as an unlevelled range without shapes.
trLevShapes AllRegionsRange(const trShapeList& regions) { return {0, int32_t(regions.size()) - 1}; }

bool OnlyHereWallClass3(const trShapeList& a, const trShapeList& b) {
  const auto has3 = [](const trShapeList& l) {
    for (const trShapePtr& p : l)
      if (p && p->wall_class == 3) return true;
    return false;
  };
  return has3(a) && !has3(b);
}

int32_t ChildTransitionCount(int32_t region, const trShapeList& regions) {
  // A number out of range and an empty slot both count as having no transitions.
  if (region < 0 || region >= int32_t(regions.size()) || !regions[size_t(region)]) return 0;
  return int32_t(regions[size_t(region)]->children.size());
}

int32_t ParentTransitionCount(int32_t region, const trShapeList& regions) {
  if (region < 0 || region >= int32_t(regions.size()) || !regions[size_t(region)]) return 0;
  return int32_t(regions[size_t(region)]->parents.size());
}

bool HasWallAllowance(const trOpInfo& info) {
  // An allowance has to exceed the tolerance to count, so a negative one is treated as none.
  return info.GetStockB() > xAccuracy || info.GetAltStockB() > xAccuracy || info.GetStockA() > xAccuracy ||
         info.GetAltStockA() > xAccuracy;
}

namespace {

// Only motions, axis moves and node positions with 2 in nibble 1 break a run; other controls stay
// inside the run they lie in.
bool IsLinkRunBreak(const CFeature& f) {
  return (IsScanMotion(f) || f.type == kFeatAxisMove || f.type == kFeatSetNodePos) && f.nibble(1) == 2;
}

void AddPiece(trPockShapes& set, int32_t source, int32_t first, int32_t last, LinkSplitMap& splits) {
  trShape& old = set.shape(source);
  // The copy keeps the ring's wall class, parents and other values; the lines below replace what
  // holds for the whole ring only.
  auto piece = std::make_shared<trShape>(old);
  piece->runs.clear();
  piece->stock_hits.clear();
  piece->first = first;
  piece->last = last;
  piece->piece = 1;
  piece->split_source = source;
  piece->plain_fraction = 1;
  piece->marked_fraction = 0;
  // The copied box and centre belong to the whole ring, so they are marked invalid for the shorter
  // range.
  piece->box_valid = 0;
  piece->centroid_valid = 0;
  const int32_t n = set.count();
  set.shapes.push_back(piece);
  // push_back may move the list's pointers but not the shapes they own, so old is still valid
  // here.
  old.runs.push_back(n);
  const auto at_first = old.stock_hits.find(first);
  if (at_first != old.stock_hits.end()) {
    piece->stock_hits[first] = at_first->second;
    splits.push_back({256, n, at_first->second});
  }
  // The end of a piece is keyed by the feature after it, wrapping round at the ring's end. In a
  // ring of 10 to 19 a piece 12 to 14 looks up 15, and a piece 15 to 19 looks up 10.
  const int32_t after = last >= old.last ? old.first : last + 1;
  const auto at_after = old.stock_hits.find(after);
  if (at_after != old.stock_hits.end()) {
    piece->stock_hits[after] = at_after->second;
    splits.push_back({0, n, at_after->second});
  }
}

}  // namespace

// Cuts each ring that has moves of class two into the runs between them. The ring stays in the set
// as the source of the next offset, and its runs list names the pieces.
void SplitShapesAtLinkRuns(trPockShapes& set, const trLevShapes& range, LinkSplitMap& splits) {
  // Fixed before the loop, because AddPiece appends shapes and the pieces must not be split again.
  const int32_t last_shape = std::min(range.last, set.count() - 1);
  for (int32_t i = std::max(range.first, 0); i <= last_shape; ++i) {
    if (!set.valid_shape(i) || !set.shape(i).has_features() || !ShapeHasClassTwoFeature(set, i)) continue;
    const int32_t first = set.shape(i).first, last = set.shape(i).last;
    bool open = false;
    int32_t run_first = -1, run_last = -1;
    CFeature f;
    // With features 10 to 19 and breaks at 13 and 14 the pieces are 10 to 12 and 15 to 19. Runs on
    // both sides of the ring's start are not joined.
    for (int32_t k = first; k <= last; ++k) {
      if (!set.path.get(k, f)) continue;
      if (IsLinkRunBreak(f)) {
        if (open) AddPiece(set, i, run_first, run_last, splits);
        open = false;
        continue;
      }
      if (!open) run_first = k;
      open = true;
      run_last = k;
    }
    // Closes the run that reaches the ring's last feature, since no break follows it.
    if (open) AddPiece(set, i, run_first, run_last, splits);
    set.shape(i).done = 1;
  }
}

namespace {

// True only when the bit changes from clear to set. The vector grows with clear bits as needed,
// and a negative number is ignored.
bool SetBit(std::vector<uint8_t>& bits, int32_t i) {
  if (i < 0) return false;
  if (bits.size() <= size_t(i)) bits.resize(size_t(i) + 1, 0);
  if (bits[size_t(i)]) return false;
  bits[size_t(i)] = 1;
  return true;
}

// Mixed regions of level k whose enclosing region lies mostly on material mark that region
// (up: or its own first enclosing region); true when a bit was set.
bool MarkMaterialParents(trPockShapes& set, size_t k, bool up, std::vector<uint8_t>& bits) {
  bool marked = false;
  const trLevShapes l = set.levels[k];
  for (int32_t i = l.first; i <= l.last; ++i) {
    if (!set.valid_shape(i)) continue;
    const trShape& s = set.shape(i);
    if (s.wall_class != 3 || s.parents.empty()) continue;
    const int32_t p = s.parents[0].shape;
    if (!set.valid_shape(p) || !IsMostlyMaterial(set.shape(p))) continue;
    int32_t target = p;
    // With up the mark goes one level further out; an enclosing region without a parent gives -1
    // and marks nothing.
    if (up) target = set.shape(p).parents.empty() ? -1 : set.shape(p).parents[0].shape;
    // SetBit comes first and makes the vector long enough for the read at the end. A bit that was
    // already set counts as marked as well.
    if (target >= 0) marked = SetBit(bits, target) || marked || bits[size_t(target)];
  }
  return marked;
}

}  // namespace

// Looks for first level regions that need another starting distance and sets their bits. False
// asks the caller for a new run with these bits.
bool CheckLevelCompleteness(trPockShapes& set, bool gap, const LevelHeights& heights, std::vector<uint8_t>& bits) {
  (void)heights;
  bool complete = true;
  if (set.levels.size() == 1) {
    bool material = false;
    for (const trShapePtr& p : set.shapes) material = material || (p && IsMostlyMaterial(*p));
    if (material) {
      bool changed = false;
      // SetBit stands before the or, so it runs for each shape even after a change was found.
      for (int32_t i = 0; i < set.count(); ++i) changed = SetBit(bits, i) || changed;
      if (changed) complete = false;
    }
  }
  // Both tests end at first level regions, which the bits are numbered by: from the second level
  // that is the parent, from the third the parent's parent.
  if (set.levels.size() >= 2 && !gap && MarkMaterialParents(set, 1, false, bits)) complete = false;
  if (set.levels.size() >= 3 && MarkMaterialParents(set, 2, true, bits)) complete = false;
  return complete;
}
