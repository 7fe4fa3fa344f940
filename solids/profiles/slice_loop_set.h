#pragma once
// The section loops of the solids a contour process cuts: each solid is cut by XY planes of the
// current operation CS at the process's levels, the cut edges chained into loops with the side
// their material lies on, the loops' crossings found, the loops offset by the tool and merged
// where they meet at one level, and the result handed over as one region per level.
//
// The levels themselves are the machining support's (its Z-level strategy and its cut
// tolerance): that layer fills SliceLoopLevelHooks; until it does, a process gives no level and
// no lift.
#include <cstdint>
#include <vector>

#include "geometry/z_levels.h"
#include "solids/profiles/face_stamps.h"
#include "pathdata/store/stored_path.h"
#include "solids/table/solid_records.h"

class CBiFace;
class CPathRgn;
struct CRgnContainer;
struct trOpInfo;

// Status codes of the steps.
constexpr int16_t kSliceUserStop = -5256;
constexpr int16_t kSliceNoOffsetBody = -5751;
constexpr int16_t kSliceOffsetFailed = -5752;
constexpr int16_t kSliceModellerError = -5753;
constexpr int16_t kSliceNoSection = -5754;

struct SliceLoopLevelHooks {
  // The levels of a process from its stock top to its floor (flats: the flat-face depths,
  // descending); merged: the flats merged into the plain steps, else the levels stop at them.
  // stopAtFlats is the caller's flag. Null: no level.
  void (*levels)(const trOpInfo& info, double cornerRadius, const std::vector<double>& flats, bool stopAtFlats,
                 bool merged, ZLevelList& out) = nullptr;
  // The current cut tolerance, by which a level on a flat face is cut higher. Null: 0.
  double (*cutTolerance)() = nullptr;
};
void SetSliceLoopLevelHooks(const SliceLoopLevelHooks& hooks);
const SliceLoopLevelHooks& GetSliceLoopLevelHooks();

struct SliceLoopRec {
  int32_t first = 0, last = -1;  // the element range in the element path
  int32_t side = 2;              // material side: 0, 1, or 2 when it cannot be told
  uint8_t closed = 0;
  uint8_t valid = 1;
  int32_t orientation = 2;  // CLoopReader::is_clockwise: 1 counter-clockwise, 0 clockwise
  double z = 0;
  double box[6] = {};  // plan box: lower corner, upper corner
  std::vector<int32_t> crossings;  // the loops this one crosses
};

// The material side of a loop: the element nearest in plan to the first edge's midpoint and
// the face normal n there; side 1 when the tangent t there has t.x n.y - t.y n.x < 0.00005, else
// 0; 2 when no element qualifies.
int32_t LoopMaterialSide(const std::vector<CFeature>& loop, const TPt3d& normal, const TPt3d& mid);
// A loop whose ends agree within tolerance in X, Y and Z is closed exactly: the last element's
// end becomes the first one's start. Whether it is closed.
bool CloseLoopEnds(CPath& path, int32_t first, int32_t last, double tolerance);
// Reverses elements first .. last of path in place (order and each element).
void ReversePathRange(CPath& path, int32_t first, int32_t last, bool closed);
// The loop after its offset, cleaned of the loops the offset left: a closed loop through the
// pocket cleaner when pocketing is there to give it, else (and for an open chain) by cutting
// out the loops between its self-crossings.
void CleanOffsetLoop(CPath& in, CPath& out, bool closed, int32_t orientation, bool sameSense);

class SliceLoopSet {
 public:
  // The two offsets a contour tab builds the set with, for a tool of radius r and corner radius
  // c and its allowances a and b: base c + a, loop max(0, r + b - c).
  static void ToolOffsets(double r, double c, double a, double b, double& base, double& loop);
  SliceLoopSet(double baseOffset, double loopOffset, double tolerance);
  ~SliceLoopSet();
  SliceLoopSet(const SliceLoopSet&) = delete;
  SliceLoopSet& operator=(const SliceLoopSet&) = delete;

  void reset();
  void clear();  // destroys the bodies of the solid records too
  void add_solid(const SolidRec& solid);
  void add_face_top(const CBiFace& face, int16_t cs);
  void levels_from_process(const trOpInfo& info, bool flag, std::vector<double>& depths, std::vector<bool>& bits);
  void levels_from_list(const std::vector<double>& depths);
  // Every body grown by the base offset: a solid as a solid, a sheet with its faces kept joined
  // (arcs over its convex edges). The first failure's status; the bodies grown so far stay grown.
  int16_t offset_solids();
  int16_t slice_solids();
  void drop_open_loops();
  bool has_valid_loop() const;
  bool is_same_sense(int32_t loop) const;
  bool crosses(int32_t l, int32_t k) const;
  void find_crossings();
  int16_t offset_loops();
  void merge_same_level_loops();
  bool same_level(int32_t k, int32_t l);
  bool replace_loop_by_region(int32_t k, CPathRgn& region);
  void set_direction(int32_t wanted);
  void sort_loops();
  void regions_by_level(CRgnContainer& set);
  void make_geometry();
  // The chosen faces with their ids and mark-moves flags: the moves regions_by_level writes
  // carry them (face_stamps.h). None given: the moves keep their references.
  void set_faces(const FaceStamps& stamps) { stamps_ = stamps; }
  const FaceStamps& face_stamps() const { return stamps_; }

  // State, for the callers and the tests.
  double base_offset() const { return baseOffset_; }
  double loop_offset() const { return loopOffset_; }
  double tolerance() const { return tolerance_; }
  void set_base_offset(double v) { baseOffset_ = v; }
  const std::vector<double>& flat_depths() const { return flats_; }
  ZLevelList& levels() { return levels_; }
  std::vector<SolidRec>& solids() { return solids_; }
  std::vector<SliceLoopRec>& loops() { return loops_; }
  CPath& path() { return path_; }
  // The elements of loop i.
  std::vector<CFeature> loop_elements(int32_t i);
  // Stores a loop as slice_solids does (side, closure, orientation, z set on every element);
  // its record index.
  int32_t store_loop(const std::vector<CFeature>& elems, int32_t side, double z);
  // The interruption poll: CheckUserAbort(0) at most every 20 ticks while interruption is on.
  bool user_stopped();

 private:
  bool ensure_path();
  int32_t orientation_of(int32_t first, int32_t last);

  std::vector<double> flats_;
  ZLevelList levels_;
  std::vector<SolidRec> solids_;
  CPath path_;
  std::vector<SliceLoopRec> loops_;
  double baseOffset_ = 0, loopOffset_ = 0, tolerance_ = 0;
  uint32_t lastPoll_ = 0;
  FaceStamps stamps_;
};

// What a contour tab hands the section loops: its solids (record copies whose bodies the set
// takes over and destroys), the tool and its allowances, the levels (the process's, or a list
// when no process is given), the region-offset flag and the cut direction.
struct ContourSliceRequest {
  std::vector<SolidRec> solids;
  double toolRadius = 0, cornerRadius = 0, allowanceA = 0, allowanceB = 0;
  double cutTolerance = 0;
  const trOpInfo* process = nullptr;
  bool levelFlag = false;
  std::vector<double> depths;
  bool regionOffset = false;
  int32_t cutDirection = 0;
};
constexpr int16_t kSliceNoValidLoop = -5271;
// The contour tabs' calling order: the set built from the tool, the solids offset by the base
// offset when it is above 0.00005 (the base offset then the corner radius alone), the levels,
// the cut; then with the region-offset flag the open loops dropped (no valid loop: -5271, the
// tab offsets the regions itself), without it and with a loop offset above 0.00005 the
// crossings, the loop offsets and the merges; then the direction, the order by level and one
// region per level into out. The status of the first step that fails, else 0.
int16_t BuildContourSectionRegions(const ContourSliceRequest& request, CRgnContainer& out);
