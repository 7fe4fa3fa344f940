#pragma once
// The boundary loops of chosen solid faces as toolpath elements in one CS: every face edge
// becomes an element (lines, flat arcs, splines broken into lines and arcs), the top and bottom
// edges of a wall that overlap in plan become one element carrying the wall's depth range, and
// the elements of all faces are chained into loops with the side the material lies on. The
// loops are then turned to the wanted direction, open ones closed along the walls above them,
// offset by the tool, merged where they overlap, and handed on as regions per level, as hole
// circles in the part geometry, or as the face-mill regions.
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/z_levels.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "solids/bi/body_interface.h"

class CPathRgn;
struct CRgnContainer;
struct trOpInfo;
struct FaceStamps;

struct FaceLoopFace {
  CBiId face;      // the modeller's face
  int16_t cs = 0;  // the CS the face's solid lies in
  // The body that holds the face. Bodies made from others may keep their faces' ids: without
  // it the face is the first body's that has the id.
  CBiId body;
};
// The face an entry names.
CBiFace FaceOf(const FaceLoopFace& entry);

// One element of a face's boundary while the face is worked on.
struct FaceEdgeRec {
  CFeature elem;
  TPt3d start{};
  bool usable = false;  // not steep
  double depth1 = 0, depth2 = 0;
  bool drop = false;
};

// One element offered for chaining.
struct LoopEdgeRec {
  CFeature elem;
  bool pending = true;  // not chained yet
  int32_t side = 0;
  double depth1 = 0, depth2 = 0;
};

struct FaceLoopRec {
  int32_t first = 0, last = -1;  // element range in the element path
  int32_t side = 0;              // the wanted run direction's side value
  uint8_t closed = 0;
  uint8_t active = 1;
  int32_t orientation = 2;  // CLoopReader::is_clockwise (1 counter-clockwise), 2 open
  double top = 0;           // depth of the first point
  double bottom = 0;        // the lowest depth the loop's walls reach
  uint8_t pending = 0;      // bridging work mark
};

// An open loop being closed against the walls above it.
struct OpenLoopLink {
  int16_t loop = -1;
  TPt3d start{};
  int16_t startLoop = -1;
  int32_t startElem = -1, startPos = 1;
  TPt3d end{};
  int16_t endLoop = -1;
  int32_t endElem = -1, endPos = 1;
  uint8_t visited = 0;
  uint8_t usable = 1;
};

// Where a point lies on an element in plan: 0 inside, 1 off, 2 at its start, 3 at its end.
int ClassifyPointOnElement(const TPt3d& p, const CFeature& f, double tolerance);
int ClassifyPointOnArc(const TPt3d& p, const CFeature& f, double tolerance);
// Two elements of one kind lying on each other in plan (an end of a inside b, or both ends of a
// at ends of b, for arcs with the same midpoint).
bool ElementsOverlap(const CFeature& a, const CFeature& b, double tolerance);
// The Z component of the element's unit tangent at its start, dotted with dir.
double ElementDirDot(const CFeature& f, const TPt3d& dir);
// Z modes: 0 keeps the depths; 1 puts both ends (and an arc's centre) at z; 2 does so only for
// an element with an end above z - 0.00005.
void FlattenElementZ(CFeature& f, int32_t zMode, double z);
// Of records overlapping in plan only one stays usable, carrying both depth ranges.
void DropOverlappingEdges(std::vector<FaceEdgeRec>& recs, bool upperFirst, double tolerance);
// An element already in the chaining list lies on f in plan and starts at its depth.
bool EdgeAlreadyTaken(const std::vector<LoopEdgeRec>& list, const CFeature& f, double tolerance);
// The first element of path[first..last] on which p lies (ClassifyPointOnElement not 1), with
// the position; false when none.
bool LocatePointOnRange(CPath& path, int32_t first, int32_t last, const TPt3d& p, double tolerance, int32_t* elem,
                        int32_t* pos);

class FaceLoopSet {
 public:
  FaceLoopSet();
  ~FaceLoopSet();
  FaceLoopSet(const FaceLoopSet&) = delete;
  FaceLoopSet& operator=(const FaceLoopSet&) = delete;

  void reset();
  void clear();
  void add_face(CBiId face, int16_t cs, CBiId body = CBiId());
  void add_face_top(CBiId face, int16_t cs, CBiId body = CBiId());
  // False only when the user stopped the computation.
  bool build_loops(int16_t cs, int32_t zMode, double zValue, bool upperFirst, bool keepLines, double tolerance);
  int32_t active_loop_count() const;

  // The edges of one face into the chaining list (steps 5 to 7 of a face); the face gives the
  // side of each element. Exposed so that a table of elements can be offered without a modeller
  // face: with no face, sides come from the table.
  void offer_face_edges(std::vector<FaceEdgeRec>& recs, const CBiFace* face, int16_t faceCS, int16_t cs,
                        bool upperFirst, double tolerance, const std::vector<int32_t>* sides = nullptr);
  std::vector<LoopEdgeRec>& chain_list() { return chain_; }
  bool chain_edges(int32_t zMode, double zValue, double tolerance);

  // Processing of the loops.
  bool is_same_sense(int32_t loop) const;
  void set_direction(int32_t wanted);
  void bridge_open_loops(double tolerance);
  std::vector<OpenLoopLink> collect_open_loops();
  void find_bridge_targets(std::vector<OpenLoopLink>& links, double tolerance);
  void stitch_open_loops(std::vector<OpenLoopLink>& links, double tolerance);
  void append_closed_loop(int32_t source, CPath& path, double z);
  void offset_loops(double toolRadius, double extra);
  void merge_overlapping_loops();
  bool replace_loop_by_shape(int32_t loop, CPathRgn& region, double z);
  void drop_open_loops();
  void drop_same_sense_loops();
  void keep_circular_loops(double tolerance);
  void make_geometry();
  void levels_from_process(const trOpInfo& info, bool flag, std::vector<double>& levels, std::vector<bool>& flags);
  void levels_from_list(const std::vector<double>& depths);
  void regions_by_level(CRgnContainer& out);
  // The chosen faces with their ids and mark-moves flags: the moves regions_by_level writes
  // carry them (face_stamps.h). None given: the moves keep their references.
  void set_face_stamps(const FaceStamps& stamps);
  void order_faces_by_adjacency();
  bool face_shares_edge(int32_t i, int32_t j) const;
  bool face_has_edge(int32_t face, CBiId edge) const;
  void swap_faces(int32_t i, int32_t j);
  // Every active closed loop, as one shape, into the region of the set at its top depth (a new
  // region of direction 1 when the set has none there), through the shape-cleaning add with the
  // tolerance. Whether a loop was added.
  bool hand_over(CRgnContainer& out, double tolerance);

  // State, for the clients and the tests.
  std::vector<FaceLoopFace>& faces() { return faces_; }
  std::vector<double>& depths() { return depths_; }
  ZLevelList& levels() { return levels_; }
  std::vector<FaceLoopRec>& loops() { return loops_; }
  CPath& path() { return path_; }
  std::vector<CFeature> loop_elements(int32_t i);
  // A loop stored as chaining finishes one (closure, orientation, top from its first element).
  int32_t store_loop(const std::vector<CFeature>& elems, int32_t side, double bottom, double tolerance);
  bool user_stopped();

 private:
  bool ensure_path();
  int32_t orientation_of(CPath& path, int32_t first, int32_t last);
  void finish_loop(FaceLoopRec& rec, int32_t side, double tolerance);
  int32_t find_link_at(const std::vector<OpenLoopLink>& links, int32_t from, int32_t chainFirst) const;
  // False when the user stopped.
  bool face_edges(const FaceLoopFace& entry, int16_t cs, bool upperFirst, bool keepLines, double tolerance,
                  std::vector<FaceEdgeRec>& out);

  std::vector<double> depths_;
  ZLevelList levels_;
  std::vector<FaceLoopFace> faces_;
  CPath path_;
  std::vector<FaceLoopRec> loops_;
  std::vector<LoopEdgeRec> chain_;
  uint32_t lastPoll_ = 0;
  std::unique_ptr<FaceStamps> stamps_;
};

// Result codes of the clients.
constexpr int16_t kFaceLoopsNone = -5255;
constexpr int16_t kFaceLoopsStopped = -5256;
constexpr int16_t kFaceLoopsNoFaces = -5272;

// The contour and pocketing tabs: wall faces and flat faces (their depths) of the solid group,
// the tool, the extra distance, the direction and the levels (the process's, or the list when
// no process is given). One region per level into out; 0, -5255, -5256 or -5272 (no face).
struct FaceContourRequest {
  std::vector<FaceLoopFace> walls, flats;
  int32_t solidKind = 0;  // 2: the direction values swap
  int32_t direction = 0;
  double toolRadius = 0, extra = 0, tolerance = 0;
  const trOpInfo* process = nullptr;
  bool levelFlag = false;
  std::vector<double> depths;
};
int16_t BuildFaceContourRegions(const FaceContourRequest& request, CRgnContainer& out);
// The hole-feature tab: the faces' circular hole loops become circles in the part geometry.
// 0, -5255 (no hole), -5256, -5272 (no face).
int16_t MakeFaceHoleCircles(const std::vector<FaceLoopFace>& faces, double tolerance);
// Face milling: the selected faces ordered by their shared edges, flattened to depth 0 of the
// CS, offset by the tool and the extra distance, handed over into out with twice the cut
// tolerance. 0, -5255, -5256, -5272.
int16_t BuildFaceMillRegions(const std::vector<FaceLoopFace>& faces, double toolRadius, double extra,
                             double cutTolerance, CRgnContainer& out);
