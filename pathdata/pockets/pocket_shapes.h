#pragma once
// Pocket shape sets: the loops of one pocket Z level held as index ranges of one path. A shape
// (trShape) names its range, its nesting, its wall class and its links to enclosing and enclosed
// shapes; a set (trPockShapes) holds the path, the shapes in order (a shape's position is its
// identity everywhere in the engine) and the offset levels (level 0 the boundaries, level k the
// rings of the k-th offset). The loop code of this layer and the pocket engine above both read
// these records, so they live here with their small operations.
//
// The tolerance is xAccuracy, read at the moment of use.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"

class CTrimmer;

// A link from the shape that holds it to another shape.
struct trTransition {
  int32_t shape = -1;   // the other shape
  int32_t state = -1;   // -1 not taken; else the shape it was taken for
  int32_t feature = 0;  // feature of the owning shape where the tool passes; negative: none chosen
  double x = 0, y = 0, z = 0;

  TPt3d point() const { return {x, y, z}; }
  void set_point(const TPt3d& p) {
    x = p.x;
    y = p.y;
    z = p.z;
  }
};

// One stock-trimmer hit of a shape's feature. Two hits with equal a and b name the same trimmer
// feature.
struct trHitInfo {
  int32_t a = 0;
  int32_t b = 0;
  double t = 0;
  int32_t c = 0;
  CFeature feature;  // the trimmer feature met
  std::shared_ptr<CTrimmer> trimmer;
};

// The shape range of one level; a level without shapes has last = first - 1.
struct trLevShapes {
  int32_t first = 0;
  int32_t last = -1;
};

struct trShape {
  uint8_t done = 0;             // walked or processed; a loop node lies on it (loop code)
  uint8_t negative_source = 0;  // made by a negative offset: loops traced from it turn the other way
  uint8_t continuous_cut = 1;   // depths of a wall pass follow each other without entries and exits
  uint8_t no_nibble4_mark = 0;  // no motion feature carries attribute nibble 4 = 1
  int32_t in_use = 0;           // 1 once the set was finished (FinishPocketShapes)
  int32_t nesting_parity = 3;   // 0 even depth (outer), 1 odd (island); 3 until nested
  int32_t wall_class = 2;       // 1 all material, 2 all plain wall, 3 mixed
  int32_t region_method = 0;    // 0 Offset, 1 Trim (a stock shape)
  uint8_t fewest_offsets = 0;
  uint8_t piece = 0;            // an open piece or run cut from another shape
  int32_t split_source = -1;    // the shape it was made or cut from
  uint8_t split_source_used = 0;
  int32_t walk_state = 0;       // 0 not walked, 1 walked, 2 entered, 3 closed
  double plain_fraction = 1.0;  // share of the boundary length on plain features
  double marked_fraction = 0.0; // share on marked features; positive: needs stock handling
  int32_t link_state[2] = {2, 0};
  int32_t pass_record = -1;
  int32_t chosen_parent = -1;   // position in parents
  int32_t chosen_child = -1;    // position in children
  int32_t walk_group = -1;
  int32_t parent_shape = -1;    // immediate enclosing shape, or the shape a piece was cut from
  int32_t selection_index = -1; // process shape the shape descends from
  int32_t first = -1234;        // feature range in the set's path
  int32_t last = -1;
  std::vector<trTransition> parents;   // enclosing shapes (the parent is listed in the child)
  std::vector<trTransition> children;  // enclosed shapes
  std::vector<int32_t> origins;        // first entry: the shape whose group this one belongs to
  std::vector<int32_t> runs;           // extension and run shapes made from this one
  uint8_t flag = 0;
  uint8_t box_valid = 0;
  CBox3d box;                          // cached XY box, grown by the tolerance
  std::map<int32_t, trHitInfo> stock_hits;
  uint8_t centroid_valid = 0;
  TPt3d centroid;                      // area centroid of the loop in XY (update_centroid)

  bool has_features() const { return first >= 0 && last >= first; }
  // The XY box of [first, last] grown by xAccuracy on each side, computed once and then kept.
  const CBox3d& cached_box(CPath& path);
  // Plain and marked fractions of the shape's range (MeasureWallFractions).
  void ComputeWallFractions(CPath& path);
  // The area centroid of the loop in XY (chords for curved elements); the plain mean of the
  // points for a loop without area. False for a shape without motion.
  bool update_centroid(CPath& path);
};

using trShapePtr = std::shared_ptr<trShape>;
using trShapeList = std::vector<trShapePtr>;

class trPockShapes {
 public:
  CPath path;          // temporary path (kind 2) with the features of every shape
  trShapeList shapes;  // shared between copies of a set
  std::vector<trLevShapes> levels;

  trPockShapes() = default;
  trPockShapes(const trPockShapes&) = default;
  trPockShapes& operator=(const trPockShapes&) = default;
  ~trPockShapes() = default;  // drops its share of the path

  // A new empty temporary path; false when it cannot be opened.
  bool open_path();
  // Closes the path and empties both lists.
  void clear();
  int32_t count() const { return int32_t(shapes.size()); }
  trShape& shape(int32_t i) { return *shapes.at(size_t(i)); }
  bool valid_shape(int32_t i) const { return i >= 0 && i < count() && shapes[size_t(i)]; }

  // Appends the level {previous last + 1 (0 for the first), shape count - 1}.
  void close_level();
  // Some shape of level 0 has split source b.
  bool has_boundary_index(int32_t b) const;
  // May c be taken as p's next child; records the choice in the transition states.
  bool CanTakeChild(int32_t child, int32_t parent);
  // With two levels or more: the nearest point of the first wall-class-1 shape of level 1 that
  // has one. False otherwise.
  bool nearest_on_first_level(const TPt3d& point, TPt3d& out);
};

// ---- Shape lists ----
trShape& AppendDefaultRegion(trShapeList& shapes);
trShape& AppendRegionCopy(trShapeList& shapes, const trShape& region);
// count default shapes; with numbered, shape i gets selection index i.
void ResetRegions(trShapeList& shapes, int32_t count, bool numbered);
// A shape for the offset of source (in list) whose loop starts at feature a of p, d the distance.
trShape& AppendOffsetRegion(trShapeList& shapes, const trShape& source, int32_t source_index,
                            CPath& p, int32_t a, double d);
// Deep copies of shapes [first, last] (CopyShapeRange) or of every shape.
void CopyShapeRange(int32_t first, int32_t last, const trShapeList& shapes, trShapeList& out);
void CopyShapeList(const trShapeList& shapes, trShapeList& out);
// A deep copy of shapes [first, last] with the levels and the whole path into out (a new path).
bool CopyPocketShapes(int32_t first, int32_t last, trPockShapes& source, trPockShapes& out);
// Material shapes cut by Offset next to a fewest-offsets shape (its parents for an island, else
// its children) switch to Trim. True when some shape changed.
bool TrimNextToFewestOffsets(trShapeList& shapes);
void SetShapesDone(trShapeList& shapes, const std::vector<int32_t>& values);
void MarkAllShapesDone(trShapeList& shapes);
void SetShapesPassRecord(trPockShapes& set, const std::vector<int32_t>& indexes, int32_t record);

// ---- Transitions ----
// Links parent and child once each way (not taken, no feature placed yet: feature -1, since 0 is
// a feature index); the child takes the parent's missing origins.
void AddTransitionPair(trShapeList& shapes, int32_t parent, int32_t child);
// Removes a's child transition to b and b's parent transition to a; b forgets a's origins.
void RemoveTransitionPair(trShapeList& shapes, int32_t a, int32_t b);
void RemoveOrigin(trShape& shape, int32_t value);
void SetChildTransitionFeature(trShapeList& shapes, int32_t region, int32_t k, int32_t feature);
void SetParentTransitionFeature(trShapeList& shapes, int32_t region, int32_t k, int32_t feature);
void SetChildTransitionPoint(trShapeList& shapes, int32_t region, int32_t k, const TPt3d& p);
void SetParentTransitionPoint(trShapeList& shapes, int32_t region, int32_t k, const TPt3d& p);
int32_t ChooseChildTransitionTo(trShapeList& shapes, int32_t region, int32_t target);
int32_t ChooseParentTransitionTo(trShapeList& shapes, int32_t region, int32_t target);
void SetChosenChildTransition(trShapeList& shapes, int32_t region, int32_t k);
void SetChosenParentTransition(trShapeList& shapes, int32_t region, int32_t k);
void SetChosenChildFeature(trShapeList& shapes, int32_t region, int32_t feature);
void SetChosenParentFeature(trShapeList& shapes, int32_t region, int32_t feature);
void SetChosenChildPoint(trShapeList& shapes, int32_t region, const TPt3d& p);
void SetChosenParentPoint(trShapeList& shapes, int32_t region, const TPt3d& p);
void SetTransitionFeature(std::vector<trTransition>& list, int32_t k, int32_t feature);
void SetTransitionPoint(std::vector<trTransition>& list, int32_t k, const TPt3d& p);

// Read accessors: -1 (or the origin) when the shape or position does not exist.
int32_t ChildTransitionTarget(const trShapeList& shapes, int32_t region, int32_t k);
int32_t ChildTransitionFeature(const trShapeList& shapes, int32_t region, int32_t k);
TPt3d ChildTransitionPoint(const trShapeList& shapes, int32_t region, int32_t k);
int32_t ParentTransitionFeature(const trShapeList& shapes, int32_t region, int32_t k);
TPt3d ParentTransitionPoint(const trShapeList& shapes, int32_t region, int32_t k);
int32_t ChosenChildTransition(const trShapeList& shapes, int32_t region);
int32_t ChosenChildTarget(const trShapeList& shapes, int32_t region);
int32_t ChosenParentTransition(const trShapeList& shapes, int32_t region);
int32_t ChosenParentFeature(const trShapeList& shapes, int32_t region);
TPt3d ChosenParentPoint(const trShapeList& shapes, int32_t region);
int32_t ChosenParentTarget(const trShapeList& shapes, int32_t region);
int32_t TransitionFeature(const std::vector<trTransition>& list, int32_t k);
TPt3d TransitionPoint(const std::vector<trTransition>& list, int32_t k);

// ---- Ranges and walks ----
bool LevelContains(int32_t i, const trLevShapes& level);
bool RegionContainsFeature(int32_t i, const trShape& region);
int32_t NextFeatureInRegion(int32_t i, const trShape& region);
int32_t PrevFeatureInShape(int32_t f, const trShape& shape);
// Backwards on shapes almost entirely on material (class 1, marked share above 0.9).
int32_t StepAlongRegion(int32_t i, const trShape& region);
int32_t RangeLength(const trLevShapes& range);
int32_t RangeLengthAt(const std::vector<trLevShapes>& ranges, int32_t n);
int32_t LevelOfShape(int32_t shape, const std::vector<trLevShapes>& levels);
// The shape of the set whose first feature starts nearest the point; -1 for an empty set.
int32_t NearestRegionStart(trPockShapes& set, const TPt3d& point, const std::vector<int32_t>& regions);
// Where feature i lies between the pieces (runs) of region; false outside it or without pieces.
bool FindPieceGap(const trShapeList& shapes, int32_t i, int32_t region, int32_t& n, int32_t& m);
bool IsEvenUnderIslands(const trShapeList& shapes, int32_t region);

// ---- Lookups ----
// First shape without the piece flag whose range holds f; the shape count when none does.
int32_t RegionOfFeature(int32_t f, const trShapeList& shapes);
// GetRegionGroup of the first shape, piece or not, whose range holds f; -1 when none.
int32_t GroupOfFeature(int32_t f, const trShapeList& shapes);
// The group root: the first origin, or the first parent of that origin when it is an island.
int32_t GetRegionGroup(int32_t i, const trShapeList& shapes);
int32_t ChildTransitionTo(int32_t i, const trShapeList& shapes, int32_t target);
int32_t ParentTransitionTo(int32_t i, const trShapeList& shapes, int32_t target);
// The source reference (first word of the pair at byte 96) of feature f of the path; -1 when none.
int32_t SourceOfFeature(CPath& path, int32_t f);
// Follows source references n times (at least once); the final feature index.
int32_t FollowSourceSteps(int32_t f, int32_t n, trPockShapes& set);
// Unless steps is 1, follows sources until the holding shape lies on level 1; that shape.
int32_t FindSourceOnLevelOne(int32_t f, int32_t steps, trPockShapes& set);
// Some entry of a's origin list is in b's; false when a's is empty.
bool OriginListsMeet(const trShape& a, const trShape& b);
// Whether shape i of the set is a wall for a loop's shape: some group of one is a group of the
// other (their origin lists meet). False for a shape without a group. The lead checks pass the
// shape of the loop's region, so walls of other groups never cut its leads.
bool ShapeAppliesTo(const trShapeList& shapes, int32_t i, const trShape& loop_shape);
bool IsTrimMaterialShape(const trShape& shape);

// ---- Pocket status ----
// 0 success, -2 nothing made, -1, -3, -4 engine failures. A negative value is also kept as the
// worst status until ResetPocketStatus.
void SetPocketStatus(int32_t value);
int32_t GetPocketStatus();
int32_t GetWorstPocketStatus();
void ResetPocketStatus();
// The failure code: value when keep is false or value is negative (an earlier failure stays
// while keep is set).
void SetPocketError(int32_t value, bool keep);
int32_t GetPocketError();
