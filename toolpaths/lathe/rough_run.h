#pragma once
// The state of one lathe roughing run and the records its stages share: the roughing buffer of
// each output, the region-pair context, the levels and the span tree. One RoughRun lives for one
// call of CalcLatheRough and is handed to every stage that reads it.
//
// All roughing geometry is computed in a rotated work frame in which levels are horizontal lines
// (constant Y) cut from one end towards the other and the material lies below the top of its box;
// the frame matrix takes part coordinates into it until the paths are prepared, and is inverted
// in place then, so that from there on it takes work coordinates back into the part.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"

struct trOpInfo;
struct RoughRun;

// The move buffer of one roughing output. It writes into a temporary path of its own, drops the
// rapids that would lead the path, turns closed-up circles into lines, links every move to the
// end of the one before with two rapids (across then down when coming from above, else up or
// down then across), copies feed moves into the run's collection path and draws each element as
// it is written.
class CRoughBuf : public PathBuffer {
 public:
  // run may be null: no collection path, and elements are drawn as they are.
  explicit CRoughBuf(RoughRun* run = nullptr);
  ~CRoughBuf() override;
  CRoughBuf(const CRoughBuf&) = delete;
  CRoughBuf& operator=(const CRoughBuf&) = delete;

  bool add(const CFeature& feature) override;
  void on_write(CFeature& element) override;

  CPath& owned_path() { return *owned_; }
  bool keep_leading_rapids = false;

 private:
  RoughRun* run_;
  std::shared_ptr<CPath> owned_;
};

// Synchronises the buffer and attaches its own path again with fresh settings.
void ReattachRoughBuf(CRoughBuf& buffer);
// The settings of every roughing buffer: merging, no attribute merge, the part tolerance.
PathBufParams RoughBufParams();

class CDeflectPathBuffer;

// One per output path of the run.
struct RoughOutput {
  explicit RoughOutput(RoughRun* run) : buffer(run) {}
  ~RoughOutput();
  RoughOutput(const RoughOutput&) = delete;
  RoughOutput& operator=(const RoughOutput&) = delete;

  int32_t own_path_flag = 0;  // the moves are in own_path, not in the buffer
  CRoughBuf buffer;
  CPath own_path;
  int32_t current_element = -1;  // boundary element the tool stands on; -1 off the profile
  TPt3d current{0, 0, 0};        // where the last written move ends
  std::vector<int32_t> span_order;  // span nodes in cutting order; -1 fills a step
  std::shared_ptr<CDeflectPathBuffer> deflect;  // made on first use by deflection roughing
};

// A point where a level line meets the boundary. kind 2 marks a touching hit, 3 its duplicate.
struct RoughHit {
  TPt3d point{0, 0, 0};
  int32_t element = -1;
  int32_t kind = 0;
};
using RoughHitList = std::vector<RoughHit>;

// A stretch of a level under a stretch of the level above. Node 0 is the root; 0 in a link field
// means none.
struct SpanNode {
  int32_t level = 0;
  int32_t first_hit = 0;
  int32_t last_hit = -1;  // -1: a bottom node without hits
  int32_t parent = 0;
  int32_t prev = 0;
  int32_t next = 0;
  int32_t first_child = 0;
  int32_t last_child = 0;
  bool reversed = false;

  bool has_hits() const { return last_hit >= 0; }
};

// The shape of the boundary path the run works on: elements first..last of path.
struct RoughBoundary {
  CPath* path = nullptr;
  int32_t first = -1;
  int32_t last = -1;
  CPathRgn* region = nullptr;
  int32_t shape = -1;
};

struct RoughRun {
  int32_t tool = 0;
  int32_t side = 0;  // 0: level lines run towards +X, any other value towards -X
  trOpInfo* info = nullptr;
  std::vector<CPath>* outputs = nullptr;
  bool match = false;      // the operation's X+ cut side agrees with its tool's
  bool alternate = false;  // successive passes alternate their direction
  bool off_axis = false;   // a plunge frame off the multiples of 45 degrees
  trMatrix frame;
  std::vector<std::shared_ptr<RoughOutput>> outs;
  RoughOutput* cur = nullptr;
  RoughBoundary boundary;
  CPath* material_path = nullptr;
  CPath* collection = nullptr;  // feed moves copied for the stock update; null for none
  TPt3d lead{1, 0, 0};          // the tool's lead direction in the work frame
  std::vector<RoughHitList> levels;
  std::vector<SpanNode> nodes;
  // The two hits of the top level as they were found: where the boundary is opened for ordering
  // positions along it (the span reversal later turns the top level's hits round).
  bool ends_valid = false;
  RoughHit end0, end1;
  // Deflection roughing: the limits of each level and whether any first or second value is set.
  std::vector<std::pair<double, double>> deflect_limits;
  bool deflect_first_set = false;
  bool deflect_second_set = false;
};

// The two regions of one roughing pair carried into the work frame, and what the level passes
// read of them.
struct RoughContext {
  double slab_level = 0;
  CPathRgn material_copy;
  CPathRgn cut_copy;
  CPathRgn material_work;
  CPathRgn cut_work;
  std::vector<CPathRgn> material_slabs;
  std::vector<CPathRgn> cut_slabs;
  CPathRgn material_below;
  CPathRgn cut_below;
  CPath boundary_path;
  CPath material_path;
  std::vector<RoughHitList> exact_levels;
  double top = 0;
};

// ---- Record fields the roughing stages read -------------------------------------------------
int32_t RoughIdOd(const trOpInfo& info);         // 113
int32_t RoughDirectionMode(const trOpInfo& info);  // 439
int32_t RoughKind(const trOpInfo& info);         // 483
bool RoughFromRemaining(const trOpInfo& info);   // 522
double RoughStockClearance(const trOpInfo& info);  // 524
bool RoughLimitOn(const trOpInfo& info);         // 711
double RoughLimit(const trOpInfo& info);         // 712
double RoughDepth(const trOpInfo& info);         // 767
double RoughPlungeAngle(const trOpInfo& info);   // 774
bool RoughSwitchA(const trOpInfo& info);         // 783
bool RoughSwitchB(const trOpInfo& info);         // 784
bool RoughMultiDepth(const trOpInfo& info);      // 769
bool RoughRapidJoins(const trOpInfo& info);      // 520

// ---- Run stages shared between the roughing files ------------------------------------------
// The frame of the record (false: no frame for its ID/OD code; the run writes nothing).
bool SetRoughFrame(RoughRun& run, const trOpInfo& info);
void MakeRoughOutputs(RoughRun& run, int32_t count);
void FlushRoughOutputs(RoughRun& run, bool joinMode, CPath* joinPath);
void ResetRoughOutputs(RoughRun& run);

// Where turn roughing may cut, in part coordinates: the work piece's stock box (its minimum y on
// the spindle axis) grown by the tool's nose radius and the finish clearance across the ID/OD
// axis and away from the axis, open on the approach side, where the record's own limit holds.
// False when the work piece has no stock box.
bool RoughStockLimits(int32_t tool, int32_t q, CBox3d& limits);
// region cut down to the limits; the box's sides join it as boundary features.
void HoldRoughRegionToStock(CPathRgn& region, const CBox3d& limits);

// Shape groups of the material that go with each shape group of the cut region.
void PairRoughShapes(CPathRgn& material, CPathRgn& cut, std::vector<CPathRgn>& materialParts,
                     std::vector<CPathRgn>& cutParts);

// Region pairs (turn and plunge roughing).
bool MakeRoughContext(RoughRun& run, RoughContext& ctx, const CPathRgn& material,
                      const CPathRgn& cut);
void FreeRoughContext(RoughContext& ctx);
void TurnRough(RoughRun& run, RoughContext& ctx);

// Levels and spans of the run's current boundary shape.
CBox3d LevelBox(CPathRgn& material, CPathRgn& cut, int32_t shape);
void MakeLevels(RoughRun& run, double depth, const CBox3d& box);
void MakeSpanTree(RoughRun& run);
bool BoundaryBefore(RoughRun& run, const RoughHit& a, const RoughHit& b);
void NotchRampSpans(RoughRun& run);

// The boundary and material paths of the context's work regions, in the work frame (the cut
// region's shapes oriented for the run's side); the work regions go back into the part and the
// frame is inverted in place. The element range of each boundary shape.
std::vector<std::pair<int32_t, int32_t>> PrepareRoughPaths(RoughRun& run, RoughContext& ctx);

// A straight move of the current output from its current point, which then moves to `to`.
void WriteRoughMove(RoughRun& run, int32_t type, const TPt3d& to);
// The moves along the level of span node n (a LINE for each cut stretch, a RAPID across gaps),
// inside one stroke.
void CutLevelSpan(RoughRun& run, int32_t n, bool forward);

// Turn passes of the current boundary shape (then flushed).
void CutTurnSpans(RoughRun& run);
bool SpanEndOffProfile(RoughRun& run, int32_t node, int32_t side);
// Brings the current output towards node b (a: the node it cut before, c: the node of output 0
// at this step), and onto the span end `side` of node t.
void ApproachSpan(RoughRun& run, int32_t a, int32_t b, int32_t c);
void EnterSpan(RoughRun& run, int32_t t, int32_t side);
// Deflection passes of the current boundary shape (then flushed).
void DeflectTurnSpans(RoughRun& run);
// The span's ends limited by the level above are wider apart than the deflection clearance.
bool SpanWideEnough(RoughRun& run, int32_t node);
// The span end (side 1 its first hit, side 0 its last), limited by where the level above ended;
// true when the limit moved it.
bool ClampSpanEnd(RoughRun& run, int32_t node, int32_t side, TPt3d& out);
void SetDeflectLimit(RoughRun& run, int32_t node, int32_t side, double x);

// Plunge roughing of one region pair: in one depth, or slab by slab (toolpaths/lathe/plunge_rough.h).
void PlungeRoughSingle(RoughRun& run, RoughContext& ctx);
void PlungeRoughMulti(RoughRun& run, RoughContext& ctx, int32_t pair);
void PatternShiftRough(RoughRun& run, CPathRgn& cut);
void PatternShiftRoughRemaining(RoughRun& run, CPathRgn& cut);
void OffsetRough(RoughRun& run, CPathRgn& material);

// The first and the last element of path in from..to that isProfile accepts, the start of the
// first and the end of the last; false when there is none. On a closed shape whose profile runs
// through its end back to its start (both end elements profile, stock elements between), the
// stretch starts after the last stock element and ends before the first: first > last.
bool FindProfileStretch(CPath& path, int32_t from, int32_t to, bool (*isProfile)(const CFeature&),
                        int32_t& first, int32_t& last, TPt3d& start, TPt3d& end);
// How many elements the stretch first..last of the shape from..to holds, and the element k
// places after first along it (through the shape's end when first > last).
int32_t StretchLength(int32_t from, int32_t to, int32_t first, int32_t last);
int32_t StretchAt(int32_t from, int32_t to, int32_t first, int32_t k);
// The boundary element i of the run (false when it cannot be read).
bool BoundaryElement(RoughRun& run, int32_t i, CFeature& f);
// The part tolerance of the roughing tests (the unit tolerance of the part).
double RoughTol();

// Whether the tool moving straight from a to b (part coordinates) takes stock that the operation
// has not cut yet: a link that does is a cut, not a rapid through air.
bool MoveTakesStock(const TPt3d& a, const TPt3d& b);
// RAPID for a link from a to b through air, LINE for one that takes stock.
int32_t RoughLinkType(const TPt3d& a, const TPt3d& b);
