#pragma once
// The pocket loop graph: raw pocket offsets cut at every crossing into a planar graph of nodes
// and rebuilt into clean loops. A node is a crossing point with one branch per way through it
// along the source path; a loop is the list of nodes it passes with the branches it arrives and
// leaves on. Records the graph no longer wants are flagged, never removed, while it works.
//
// The tolerance is xAccuracy, read at the moment of use.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_reader.h"
#include "platform/vecmat.h"

class CTrimmer;
class CPathRgn;

// One way through a node: it arrives on its in feature and leaves on its out feature (the same
// feature when the node lies inside it).
struct trLoopBranch {
  int32_t in = -1;
  int32_t out = -1;
  int32_t shape = -1;        // index in the builder's shapes
  int32_t loop = -1;         // loop that uses the branch; -1 while free
  int32_t source_loop = -1;  // loop the branch was cut from by a loop-to-loop crossing
};

// The branch list grows as needed: a node where many offsets meet never loses a branch, so a
// trace can always leave by the branch the rule picks.
struct trLoopNode {
  uint8_t done = 0;  // every branch belongs to a loop
  double x = 0, y = 0, z = 0;
  std::vector<trLoopBranch> branches;

  int32_t count() const { return int32_t(branches.size()); }
  TPt3d point() const { return {x, y, z}; }
};

enum : uint32_t {
  LoopMarked = 1,          // runs over a bridge piece of the offset
  LoopWrongTurn = 2,       // a crossing turns the way of an inverted lobe
  LoopWrongDirection = 4,  // orientation against the expected one
  LoopAbsorbed = 8,        // joined into another loop or traced again
  LoopDiscarded = 16,      // rejected by a flood or a containment rule
};

struct trLoopCrossing {
  int32_t node = -1;
  int32_t in_branch = -1;   // the branch the loop arrives on
  int32_t out_branch = -1;  // the branch it leaves on
  int32_t turn = -1;        // 0 or 1 by the sector test, 2 straight or open end, 3 undecided
};

struct trPocketLoop {
  uint32_t flags = 0;  // any bit set: not output
  uint8_t settled = 0;
  int32_t kind = 0;        // 0 boundary or material, 1 island, 2 island acting as a boundary
  int32_t shape_kind = 0;  // the shape's wall class; 3 after a merge of different classes
  int32_t stock_flag = 0;  // 1 a stock loop
  uint8_t mark = 0;
  std::vector<trLoopCrossing> crossings;
  CBox3d box;  // x and y widened by the traced features; z keeps the empty values
};

// Options the caller fills.
struct trLoopOptions {
  uint32_t direction = 0;  // expected direction of boundary loops: 1 counter-clockwise, 0 clockwise
  double value = 0;        // carried for the caller
  uint8_t stop_on_overlap = 0;
  uint8_t keep_overlaps = 0;
  uint8_t ignore_stock_flags = 0;
  uint8_t reset_cut_states = 0;
  uint8_t drop_loops_in_air = 0;
  int16_t trim_mode = 0;
  std::shared_ptr<CTrimmer> trimmer;  // may be empty
};

class PocketLoopBuilder {
 public:
  PocketLoopBuilder() = default;
  PocketLoopBuilder(const PocketLoopBuilder&) = delete;
  PocketLoopBuilder& operator=(const PocketLoopBuilder&) = delete;
  ~PocketLoopBuilder();

  // The common start: source, shapes and options taken, everything else emptied.
  void start(CPath* path, trShapeList* shapes_in, const trLoopOptions& opts);

  CPath* source = nullptr;
  trShapeList* shapes = nullptr;
  trLoopOptions options;
  std::vector<trLoopNode> nodes;
  std::vector<trPocketLoop> loops;
  uint8_t done = 0;
  std::vector<uint8_t> feature_bits;  // one per source feature: in feature of some branch
  std::vector<int32_t> island_list;
  std::map<int32_t, std::set<int32_t>> crossing_map;
  std::map<int32_t, int32_t> container_map;
  std::set<int32_t> kind2;
  CPath* output = nullptr;          // PockLoopBuildFull
  trShapeList* parents = nullptr;   // PockLoopBuildFull: the pocket's own shapes
  trShapeList own_shapes;           // the other variants keep their shapes here
  CPath own_path;                   // PockLoopBuildFromRgn's source

  trShape& shape(int32_t i) { return *shapes->at(size_t(i)); }
  int32_t shape_count() const { return shapes ? int32_t(shapes->size()) : 0; }
  bool feature_bit(int32_t f) const {
    return f >= 0 && size_t(f) < feature_bits.size() && feature_bits[size_t(f)] != 0;
  }
  void set_feature_bit(int32_t f) {
    if (f >= 0 && size_t(f) < feature_bits.size()) feature_bits[size_t(f)] = 1;
  }
  void clear_feature_bits() { std::fill(feature_bits.begin(), feature_bits.end(), uint8_t(0)); }
};

// ---- Reading a loop --------------------------------------------------------------------------

// Plays one loop back as ordinary features: walks the source path from crossing to crossing and
// trims the first and last feature of every piece to the crossing points. Plain data.
class PocketLoopReader : public CLoopReader {
 public:
  PocketLoopReader();
  // loops/index: the loop is read through the list, so that the list may grow while the reader
  // lives. nodes likewise.
  PocketLoopReader(std::vector<trPocketLoop>* loops, int32_t loop, int32_t start_entry,
                   std::vector<trLoopNode>* nodes, trShapeList* shapes, CPath* path);
  PocketLoopReader(const PocketLoopReader&) = default;
  PocketLoopReader& operator=(const PocketLoopReader&) = default;
  ~PocketLoopReader() override = default;

  void reset() override;
  bool at_end() override { return at_end_ != 0; }
  void next() override;
  CFeature& current(CFeature& f) override;
  int32_t index() override { return feature_; }
  bool bbox_2d(CBox3d& box) override;
  CLoopReader* clone() override { return new PocketLoopReader(*this); }

  // Positions the reader on the feature that leaves node through out branch; 1 on success.
  static int seek_crossing(PocketLoopReader& reader, int32_t node, int32_t branch);

  const trPocketLoop& loop() const { return (*loops_)[size_t(loop_)]; }
  int32_t current_entry() const { return current_entry_; }
  bool at_node() const { return at_node_ != 0; }

 private:
  void lookup_shape();
  bool whole_circle_here(const CFeature& f) const;

  std::vector<trPocketLoop>* loops_ = nullptr;
  int32_t loop_ = -1;
  std::vector<trLoopNode>* nodes_ = nullptr;
  trShapeList* shapes_ = nullptr;
  CPath* path_ = nullptr;
  int32_t start_entry_ = -1;
  int32_t current_entry_ = -1;
  int32_t next_entry_ = -1;
  int32_t shape_ = -1;
  int32_t feature_ = -1;
  int32_t shape_first_ = -1;
  int32_t shape_last_ = -1;
  uint8_t at_node_ = 0;
  uint8_t at_end_ = 0;
};

// A reader over loop i of the builder, from its first crossing.
PocketLoopReader LoopReaderOf(PocketLoopBuilder& b, int32_t loop);

// ---- Small shared tests ---------------------------------------------------------------------

// A circle or arc thread whose ends agree within xAccuracy in x and y.
bool IsWholeCircle(const CFeature& f);
// The feature names a generated element at an inside corner, or an inverted one: a bridge piece.
bool IsMarkedFeature(const CFeature& f);
// After moving an end: a circle or arc thread gets its centre from its ends and radius; one that
// was not a whole circle and whose ends now agree becomes a line (arc thread: thread).
void FixTrimmedArc(CFeature& f, bool was_whole);
// The poll of long loops: true when the user asked to stop (the creation abort flag is then set).
bool PollLoopGraphStop();

// ---- Writing loops ----------------------------------------------------------------------------

void WriteLoopToPath(PocketLoopBuilder& b, int32_t loop, CPath& out);
// The loops with flags 0, written in loop order, with their (first, last) ranges in out.
void CollectPocketLoops(PocketLoopBuilder& b, std::vector<std::pair<int32_t, int32_t>>& ranges,
                        CPath& out);

// ---- Nodes (loop_nodes.cpp) ----
void BuildLoopNodes(PocketLoopBuilder& b, bool& stop);
void AddLoopNode(PocketLoopBuilder& b, const trLoopNode& candidate);

// ---- Tracing (loop_trace.cpp) ----
bool TraceLoops(PocketLoopBuilder& b);
bool NextOpenBranch(PocketLoopBuilder& b, int32_t& node, int32_t& branch);
// Every node's branches by the feature they arrive along, sorted by that feature, then node, then
// branch: the entries FindNextNode's scan of the whole node table would meet for one feature.
struct NodeBranchIndex {
  struct Row {
    int32_t in, node, branch;
  };
  std::vector<Row> rows;
};
NodeBranchIndex IndexNodeBranches(const PocketLoopBuilder& b);
// index: the builder's nodes as IndexNodeBranches gave them (null: the table is scanned).
bool TraceLoop(PocketLoopBuilder& b, int32_t index, trPocketLoop& loop, int32_t node, int32_t branch,
               const NodeBranchIndex* nodes_by_feature = nullptr);
int32_t NextFreeBranch(PocketLoopBuilder& b, int32_t node, int32_t in_branch);
int32_t NodeTurn(PocketLoopBuilder& b, int32_t node, int32_t a, int32_t bb);
int32_t TangentTieBreak(const TPt3d& p, const CFeature& a, const CFeature& bb);
void MarkTurnFlag(trPocketLoop& loop, int32_t value);
bool LoopHasUndecidedTurn(const trPocketLoop& loop);
bool AnyLoopUndecided(const PocketLoopBuilder& b);
// The node search shared by both tracers: the nearest node along f (already start-trimmed); its
// end is moved to that node. False when none lies on it.
bool FindNextNode(PocketLoopBuilder& b, int32_t feature, CFeature& f, bool was_whole,
                  int32_t start_node, int32_t& node, int32_t& branch,
                  const NodeBranchIndex* nodes_by_feature = nullptr);
void GrowLoopBox(trPocketLoop& loop, const CFeature& f);
// The XY box of a feature (its end points when it gives none).
CBox3d FeatureXYBox(const CFeature& f);

// ---- Selection and merging (loop_select.cpp) ----
void LoopOrientation(PocketLoopBuilder& b, int32_t loop, int& value);
void MarkWrongDirection(PocketLoopBuilder& b);
void ClearRecoverableLoops(PocketLoopBuilder& b);
void DiscardByTurns(PocketLoopBuilder& b, bool per_shape);
void CheckBoundaryDirection(PocketLoopBuilder& b);
void CollectIslandLoops(PocketLoopBuilder& b);
void ClassifyIslandLoops(PocketLoopBuilder& b);
void MergeLoopsAtNodes(PocketLoopBuilder& b);

// ---- Nesting (loop_nesting.cpp) ----
bool LoopInLoop(PocketLoopBuilder& b, int32_t outer, int32_t inner, bool* undecided = nullptr);
int32_t LoopParent(PocketLoopBuilder& b, int32_t loop);
int32_t LoopGroupRoot(PocketLoopBuilder& b, int32_t loop);
bool LoopsShareGroup(PocketLoopBuilder& b, int32_t a, int32_t c);
bool RegionIsIsland(PocketLoopBuilder& b, int32_t parent);
bool LoopInIslandRegions(PocketLoopBuilder& b, int32_t loop);
bool SegmentTouchesLoop(PocketLoopBuilder& b, const CFeature& f, int32_t loop);
bool LoopTouchesLoop(PocketLoopBuilder& b, int32_t a, int32_t c);
void DiscardEnclosedByBoundary(PocketLoopBuilder& b);
void NestIslandLoops(PocketLoopBuilder& b);
void ResolveCrossingGroups(PocketLoopBuilder& b);
void DiscardNestedBoundaries(PocketLoopBuilder& b);
void DiscardInnerMerged(PocketLoopBuilder& b);
void DiscardOpenRegionIslands(PocketLoopBuilder& b);
void DiscardStockInIslands(PocketLoopBuilder& b);
void DiscardSingleChildRegion(PocketLoopBuilder& b);
void ApplyNestingParity(PocketLoopBuilder& b);

// ---- Loop-to-loop crossings (loop_cross.cpp) ----
void CrossIslandLoops(PocketLoopBuilder& b, bool& stop);
void CrossBoundaryLoops(PocketLoopBuilder& b, bool& stop);
bool RetraceLoops(PocketLoopBuilder& b);
bool RetraceLoop(PocketLoopBuilder& b, int32_t index, trPocketLoop& loop, int32_t node, int32_t branch);
std::shared_ptr<CRandomReader> RangeReaderByIndex(CPathReader& reader, int32_t first, int32_t last,
                                                  bool wrap);

// ---- Builders (loop_builders.cpp) ----
void PockLoopBuildFromShape(PocketLoopBuilder& b, CPath& path, int32_t kind, bool ignored,
                            const trLoopOptions& options);
void PockLoopBuildSingle(PocketLoopBuilder& b, CPath& path, int32_t kind, int32_t direction_source,
                         bool merge, double value, CPath& out);
void PockLoopBuildFromRgn(PocketLoopBuilder& b, CPathRgn& in, CPathRgn& out);
void PockLoopBuildFull(PocketLoopBuilder& b, CPath& path, trShapeList& shapes, CPath& output,
                       trShapeList& parent_shapes, const trLoopOptions& options);
// The cleaner other code asks for: the clean closed loops of one offset path of the given kind
// (0 boundary, 1 island), written into out with their ranges. False when the build failed.
bool CleanPocketLoops(CPath& path, int32_t kind, uint32_t direction, double tolerance, CPath& out,
                      std::vector<std::pair<int32_t, int32_t>>& ranges);

// ---- Output (loop_write.cpp) ----
// The crossing map of a trimmed loop is the per-feature map of trShape (trHitInfo).
void WritePocketLoops(PocketLoopBuilder& b);
void StockTrimLoop(PocketLoopBuilder& b, int32_t loop, CPath& path,
                   std::map<int32_t, trHitInfo>& info);
bool PassAllInAir(const CFeature& f);
void AppendLoopShape(PocketLoopBuilder& b, int32_t loop, CPath& loop_path,
                     const std::map<int32_t, trHitInfo>& info);

// ---- The creation abort flag, which lives with operation creation above this layer ----
struct LoopGraphHooks {
  bool (*isAborted)() = nullptr;       // empty: the graph's own flag
  void (*setAborted)(bool) = nullptr;  // empty: the graph's own flag
  static LoopGraphHooks& Get();
};
bool LoopGraphAborted();
void SetLoopGraphAborted(bool on);
