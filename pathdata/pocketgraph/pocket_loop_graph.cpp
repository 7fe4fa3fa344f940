/*
 * Provides the base of the loop graph: the stop flag, the trimming helpers, the builder's reset
 * and the reader that turns a loop's crossing list back into features. A loop stores only nodes
 * and branches, so its geometry is rebuilt by walking the source path and cutting features at the
 * node points. The reader is used by calling current for the piece and next to advance until
 * at_end. The writing functions run that walk and append the pieces to a path, leaving out loops
 * with flags set when all loops are collected.
 */
#include "pathdata/pocketgraph/pocket_loop_graph.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/store/stored_path.h"
#include "services/ticks.h"
#include "services/user_abort.h"

// ---- Abort flag ----------------------------------------------------------------------------------

namespace {
// Used only where no hook is installed.
bool g_graph_aborted = false;
}

LoopGraphHooks& LoopGraphHooks::Get() {
  static LoopGraphHooks hooks;
  return hooks;
}

// The two hooks belong together: with only one installed, setting and reading would go to
// different places.
bool LoopGraphAborted() {
  auto& h = LoopGraphHooks::Get();
  return h.isAborted ? h.isAborted() : g_graph_aborted;
}

void SetLoopGraphAborted(bool on) {
  auto& h = LoopGraphHooks::Get();
  if (h.setAborted)
    h.setAborted(on);
  else
    g_graph_aborted = on;
}

// Asks for a user abort at most once every 20 ticks. It returns true only in the call that notices
// the abort, so the caller must stop then; later code has to ask LoopGraphAborted.
bool PollLoopGraphStop() {
  if (gPollAbort == 0) return false;
  const uint32_t now = CurrentTicks();
  if (now < gNextAbortPollTick) return false;
  gNextAbortPollTick = now + 20;
  if (!CheckUserAbort(0)) return false;
  SetLoopGraphAborted(true);
  return true;
}

// ---- Small tests ---------------------------------------------------------------------------------

bool IsWholeCircle(const CFeature& f) {
  // Compares only the end points in x and y, so an arc of almost no length passes as a whole
  // circle too. Callers that trim have to ask beforehand.
  if (f.type != kFeatCircle && f.type != kFeatArcThread) return false;
  const TPt3d s = f.start(), e = f.end();
  return std::fabs(s.x - e.x) <= xAccuracy && std::fabs(s.y - e.y) <= xAccuracy;
}

bool IsMarkedFeature(const CFeature& f) {
  if (!IsPathMotionType(f.type) && f.type != kFeatCircle) return false;
  // The generated test is needed because corner 0 on a feature that wasn't generated doesn't mark
  // it.
  const StdFeat& s = f.u.std_feat;
  // The offsetter keeps the corner class at this place: 0 an inside corner, whose generated
  // pieces are the bridges an inward offset leaves.
  return s.state == kFeatInverted || (s.generated != 0 && s.corner == 0);
}

// To be called after an end of an arc has been moved. Kinds other than arcs pass through
// unchanged.
void FixTrimmedArc(CFeature& f, bool was_whole) {
  if (f.type != kFeatCircle && f.type != kFeatArcThread) return;
  const TPt3d s = f.start(), e = f.end();
  // An arc trimmed to nothing would read as a full circle, so it becomes a line. A feature that
  // was whole before trimming is exempt.
  if (!was_whole && std::fabs(s.x - e.x) <= xAccuracy && std::fabs(s.y - e.y) <= xAccuracy) {
    f.set_type(f.type == kFeatArcThread ? kFeatThread : kFeatLine);
    return;
  }
  trCircleGeo g = FeatureCircleGeo(f);
  // The moved end no longer fits the old centre; if no new one can be computed, the old one stays.
  if (ArcRecalcCenter(g) >= 0) SetFeatureCentre(f, g.centre);
}

// Falls back to the box of the two end points when the feature gives no box or an inverted one.
CBox3d FeatureXYBox(const CFeature& f) {
  CBox3d fb;
  // Straight kinds leave z of their box unwritten: only x and y are looked at.
  if (!f.bbox(fb) || fb.min.x > fb.max.x || fb.min.y > fb.max.y) {
    fb = CBox3d::FromPoint(f.start());
    fb.AddPoint(f.end());
  }
  return fb;
}

// The margin of xAccuracy on each side gives even a straight horizontal or vertical loop a box
// with some width.
void GrowLoopBox(trPocketLoop& loop, const CFeature& f) {
  const CBox3d fb = FeatureXYBox(f);
  loop.box.max.x = std::max(loop.box.max.x, fb.max.x + xAccuracy);
  loop.box.max.y = std::max(loop.box.max.y, fb.max.y + xAccuracy);
  loop.box.min.x = std::min(loop.box.min.x, fb.min.x - xAccuracy);
  loop.box.min.y = std::min(loop.box.min.y, fb.min.y - xAccuracy);
}

// ---- Builder ---------------------------------------------------------------------------------------

PocketLoopBuilder::~PocketLoopBuilder() {
  if (own_path.is_open()) own_path.close();
}

// Keeps the pointers without copying, so path and shapes must outlive the builder's use of them.
// Parents and output aren't touched here. The feature bits are sized to the path's present count,
// and a null path gives none.
void PocketLoopBuilder::start(CPath* path, trShapeList* shapes_in, const trLoopOptions& opts) {
  source = path;
  shapes = shapes_in;
  options = opts;
  nodes.clear();
  loops.clear();
  done = 0;
  island_list.clear();
  crossing_map.clear();
  container_map.clear();
  kind2.clear();
  feature_bits.assign(size_t(std::max<int32_t>(0, path ? path->count() : 0)), uint8_t(0));
}

// ---- Reader ----------------------------------------------------------------------------------------

PocketLoopReader::PocketLoopReader() = default;

PocketLoopReader::PocketLoopReader(std::vector<trPocketLoop>* loops, int32_t loop,
                                   int32_t start_entry, std::vector<trLoopNode>* nodes,
                                   trShapeList* shapes, CPath* path)
    : loops_(loops), loop_(loop), nodes_(nodes), shapes_(shapes), path_(path),
      start_entry_(start_entry) {
  reset();
}

// The reader points into the builder and so sees later changes to its loops and nodes.
PocketLoopReader LoopReaderOf(PocketLoopBuilder& b, int32_t loop) {
  return PocketLoopReader(&b.loops, loop, 0, &b.nodes, b.shapes, b.source);
}

void PocketLoopReader::lookup_shape() {
  shape_ = RegionOfFeature(feature_, *shapes_);
  if (shape_ >= 0 && shape_ < int32_t(shapes_->size())) {
    shape_first_ = (*shapes_)[size_t(shape_)]->first;
    shape_last_ = (*shapes_)[size_t(shape_)]->last;
  } else {
    // A feature outside any known shape gets a range of its own, so the walk has valid bounds.
    shape_first_ = shape_last_ = feature_;
  }
}

void PocketLoopReader::reset() {
  // Set first, so that each early return leaves a finished reader instead of a half-prepared one.
  at_end_ = 1;
  at_node_ = 0;
  if (!loops_ || loop_ < 0 || size_t(loop_) >= loops_->size()) return;
  const trPocketLoop& l = loop();
  const int32_t n = int32_t(l.crossings.size());
  if (start_entry_ < 0 || start_entry_ >= n) return;
  current_entry_ = start_entry_;
  // With a single crossing the next entry is the current one, which next and current use to
  // recognise that case.
  next_entry_ = start_entry_ + 1 < n ? start_entry_ + 1 : 0;
  const trLoopCrossing& c = l.crossings[size_t(start_entry_)];
  const trLoopNode& node = (*nodes_)[size_t(c.node)];
  if (c.out_branch < 0 || c.out_branch >= node.count()) return;
  feature_ = node.branches[size_t(c.out_branch)].out;
  lookup_shape();
  at_node_ = 1;
  at_end_ = 0;
}

bool PocketLoopReader::whole_circle_here(const CFeature& f) const { return IsWholeCircle(f); }

namespace {
// The in feature of the entry's arrival branch; -1 when the entry has none.
int32_t EntryInFeature(const std::vector<trLoopNode>& nodes, const trLoopCrossing& c) {
  if (c.node < 0 || size_t(c.node) >= nodes.size()) return -1;
  const trLoopNode& n = nodes[size_t(c.node)];
  // A crossing whose trace never closed has arrival -1. The -1 returned matches no real feature,
  // so the reader simply walks on.
  if (c.in_branch < 0 || c.in_branch >= n.count()) return -1;
  return n.branches[size_t(c.in_branch)].in;
}
int32_t EntryOutFeature(const std::vector<trLoopNode>& nodes, const trLoopCrossing& c) {
  if (c.node < 0 || size_t(c.node) >= nodes.size()) return -1;
  const trLoopNode& n = nodes[size_t(c.node)];
  if (c.out_branch < 0 || c.out_branch >= n.count()) return -1;
  return n.branches[size_t(c.out_branch)].out;
}
}  // namespace

// Steps to the next piece: across the node if the feature is where the next crossing arrives,
// otherwise to the following feature of the shape. For a closed shape 10 to 14 with one node
// inside 12, the pieces are 12, 13, 14, 10, 11 and 12 again, the first and last cut at the node.
void PocketLoopReader::next() {
  if (at_end_) return;
  const trPocketLoop& l = loop();
  // With one crossing, the first feature can also be the arrival feature. Without this test the
  // walk would end before going round.
  const bool single = at_node_ && next_entry_ == current_entry_;
  if (single) {
    CFeature f;
    path_->get(feature_, f);
    if (IsWholeCircle(f)) {
      at_end_ = 1;
      return;
    }
  } else {
    const trLoopCrossing& nx = l.crossings[size_t(next_entry_)];
    if (feature_ == EntryInFeature(*nodes_, nx)) {
      current_entry_ = next_entry_;
      next_entry_ = current_entry_ + 1 < int32_t(l.crossings.size()) ? current_entry_ + 1 : 0;
      feature_ = EntryOutFeature(*nodes_, l.crossings[size_t(current_entry_)]);
      lookup_shape();
      at_node_ = 1;
      at_end_ = (at_end_ || current_entry_ == start_entry_) ? 1 : 0;
      return;
    }
  }
  at_node_ = 0;
  ++feature_;
  if (feature_ > shape_last_) {
    feature_ = shape_first_;
    const bool open = shape_ >= 0 && shape_ < int32_t(shapes_->size()) &&
                      (*shapes_)[size_t(shape_)]->continuous_cut == 0;
    // An open shape has nothing to wrap to, so running off its end finishes the loop.
    if (open) {
      at_node_ = 1;
      at_end_ = 1;
      current_entry_ = start_entry_;
    }
  }
}

// Returns the piece at the reader's position. Both ends are cut when one feature runs from node to
// node, and the result is a cleared feature if the path can't supply one.
CFeature& PocketLoopReader::current(CFeature& f) {
  f.clear();
  if (!path_ || !path_->get(feature_, f)) return f;
  const trPocketLoop& l = loop();
  const bool single = at_node_ && next_entry_ == current_entry_;
  bool trimmed = false;
  if (at_node_) {
    if (single && IsWholeCircle(f)) return f;
    f.set_start((*nodes_)[size_t(l.crossings[size_t(current_entry_)].node)].point());
    trimmed = true;
  }
  if (!single) {
    const trLoopCrossing& nx = l.crossings[size_t(next_entry_)];
    if (feature_ == EntryInFeature(*nodes_, nx)) {
      f.set_end((*nodes_)[size_t(nx.node)].point());
      trimmed = true;
    }
  }
  // Done once, after both ends are in place, so the centre is computed from the final points.
  if (trimmed) FixTrimmedArc(f, false);
  return f;
}

bool PocketLoopReader::bbox_2d(CBox3d& box) {
  box = loop().box;
  return true;
}

// Leaves the reader on the piece that touches the node and returns 1, or returns 0. The feature
// number isn't enough, since a loop can hold several pieces of one feature.
int PocketLoopReader::seek_crossing(PocketLoopReader& reader, int32_t node, int32_t branch) {
  const trLoopNode& n = (*reader.nodes_)[size_t(node)];
  if (branch < 0 || branch >= n.count()) return 0;
  const int32_t out = n.branches[size_t(branch)].out;
  const TPt3d p = n.point();
  reader.reset();
  // Each crossing of the loop is passed once at most; the bound only guards a corrupt list.
  int64_t guard = int64_t(reader.path_->count() + 2) * int64_t(reader.loop().crossings.size() + 2);
  while (!reader.at_end() && guard-- > 0) {
    if (reader.index() == out) {
      CFeature f;
      reader.current(f);
      int code = LocateOnFeatureTol(f, p, xAccuracy / 1000.0, false);
      // The coarse tolerance is tried only after the fine one misses, so an exact hit is preferred
      // on each piece.
      if (code == 1) code = LocateOnFeatureTol(f, p, xAccuracy, false);
      if (code == 0 || code == 2) return 1;
    }
    reader.next();
  }
  return 0;
}

// ---- Writing -------------------------------------------------------------------------------------

void WriteLoopToPath(PocketLoopBuilder& b, int32_t loop, CPath& out) {
  if (loop < 0 || size_t(loop) >= b.loops.size() || b.loops[size_t(loop)].crossings.empty()) return;
  PocketLoopReader r = LoopReaderOf(b, loop);
  int64_t guard = int64_t(b.source->count() + 2) * int64_t(b.loops[size_t(loop)].crossings.size() + 2);
  CFeature f;
  for (r.reset(); !r.at_end() && guard-- > 0; r.next()) {
    r.current(f);
    const bool arc = f.type == kFeatCircle || f.type == kFeatArcThread;
    if (arc && f.u.std_feat.feat_type.acircle.radius < xAccuracy)
      f.set_type(f.type == kFeatArcThread ? kFeatThread : kFeatLine);
    // Asked again after the conversion above, so a collapsed arc can be dropped as too short,
    // while a true arc with meeting ends is kept as a circle.
    const bool still_arc = f.type == kFeatCircle || f.type == kFeatArcThread;
    const TPt3d s = f.start(), e = f.end();
    const double tiny = 2e-4 * xAccuracy;
    if (!still_arc && std::fabs(s.x - e.x) <= tiny && std::fabs(s.y - e.y) <= tiny) continue;
    out.append(f);
  }
}

// Ranges are inclusive: a loop adding 4 features to a path of 10 gives 10 to 13. Loops that write
// nothing get no range, so positions in the list don't match loop indices. The output path isn't
// cleared.
void CollectPocketLoops(PocketLoopBuilder& b, std::vector<std::pair<int32_t, int32_t>>& ranges,
                        CPath& out) {
  ranges.clear();
  for (int32_t i = 0; i < int32_t(b.loops.size()); ++i) {
    if (b.loops[size_t(i)].flags != 0) continue;
    const int32_t before = out.count();
    WriteLoopToPath(b, i, out);
    if (out.count() > before) ranges.emplace_back(before, out.count() - 1);
  }
}
