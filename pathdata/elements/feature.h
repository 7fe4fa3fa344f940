#pragma once
// Toolpath elements: the 121-byte record a stored path keeps per element (trFeature) and the
// 133-byte in-memory element (CFeature) that adds an owned block of custom data.
//
// The in-memory records are packed so that their offsets are those of the stored form, but files
// never see their memory: EncodeFeature/DecodeFeature write and read the 121 bytes field by field
// in little-endian order. Points inside the packed records may be unaligned, so they are read and
// written by value (start(), set_start()), never through a reference.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/georef.h"
#include "platform/vecmat.h"

namespace Geom {
class GeomBase;
class Spline;
class SplineIJK;
struct SplineHeader;
class Arc3D;
class ArcIJK;
class Spiral;
class SpiralIJK;
}  // namespace Geom
struct Ctrl;
struct ParamPoint;
struct TPlane;
struct FeatHit;

struct AxisMoveList;
struct AxisSynchRec;
struct trCircleGeo;

// Type codes of an element.
enum : int32_t {
  kFeatPoint = 0,
  kFeatLine = 1,
  kFeatCircle = 2,
  kFeatRapid = 3,
  kFeatCTool = 4,
  kFeatCurveSpan = 5,  // no name of its own: "UNKNOWN"
  kFeatNothing = 11,
  kFeatThread = 12,
  kFeatSpline = 16,
  kFeatCubic = 17,
  kFeatLineABC = 18,
  kFeatRapidABC = 19,
  kFeatDwell = 24,
  kFeatMarker = 28,
  kFeatPartMove = 29,
  kFeatLineIJK = 32,
  kFeatRapidIJK = 33,
  kFeatArc3D = 34,
  kFeatArcIJK = 35,
  kFeatSplineIJK = 36,
  kFeatSpiral = 37,
  kFeatSpiralIJK = 38,
  kFeatAxisMove = 39,
  kFeatAxisSynch = 40,
  kFeatSetNodePos = 41,
  kFeatInitAxisState = 42,
  kFeatInitNodePos = 43,
  kFeatArcThread = 44,
};

// Corner class of the corner that follows an element (int32 at 92).
enum : int32_t { kCornerInside = 0, kCornerOutside = 1, kCornerTangent = 2, kCornerUndetermined = 3 };
// Element state (int32 at 113).
enum : int32_t { kFeatVanished = 0, kFeatValid = 1, kFeatInverted = 2 };

// Codes of the control record (CTOOL).
enum eCToolType : int32_t {
  ToolRPMCT = 4,   // spindle speed of a tool: its turret group, direction and speed
  DummyFeature = 10,
  CRCOnCT = 11,   // compensation on, the operation's side
  CRCRevCT = 12,  // compensation on, the opposite side (a pass cut against its direction)
  CRCOffCT = 13,
  StartEntryCT = 15,
  EndEntryCT = 16,
  FeedPctCT = 17,
  XYFeedCT = 18,
  DCPoint = 19,
  StartExitMark = 20,
  EndExitMark = 21,
  StartEntryMark = 22,
  EndEntryMark = 23,
  EndJump = 24,
  NextLevJmpStart = 25,
  RetractJmpStart = 26,
  NextShapeJmpStart = 27,
  OneSurfsStartCT = 28,
  NextPassStart = 29,
  NextPassEnd = 30,
  OrigStartEntryCT = 32,
  OrigXYFeedCT = 33,
  OrigEndEntryCT = 34,
  ConnectStartCT = 35,
  ConnectEndCT = 36,
  UserFeedCT = 37,
  ForceRetractCT = 38,
  OverLapStartCT = 39,
  OverLapEndCT = 40,
  SpringStartCT = 41,
  SpringEndCT = 42,
  RetractStartCT = 48,
  RetractEndCT = 49,
  StrokeEntryCT = 50,
  StrokeStartCT = 51,
  StrokeEndCT = 52,
  LatheRPMCT = 53,  // spindle speed of a work piece (lathe spindle)
  SpindleModeCT = 54,
  RLevelCT = 55,  // retract level at offset 42, end level at offset 50
  TCPModeCT = 56,
};

inline constexpr size_t kFeatureRecordSize = 121;  // stored trFeature
inline constexpr size_t kFeatureUnionSize = 109;
inline constexpr size_t kMarkerNameSize = 32;    // at most 31 characters and a NUL
inline constexpr size_t kPackedUnitVecSize = 18;  // int16 header, two doubles
inline constexpr int32_t kXYZABCBlockSize = 63;
inline constexpr int32_t kNodePosRecSize = 180;

#pragma pack(push, 1)

// The source reference of an element (the geometry entity it was made from, {-1, 11} for none) is
// the geometry database's GeoRef.

// feat_type members (36 bytes at offset 56).
struct FeatCircle {  // CIRCLE, ARC THREAD
  double radius;
  double centre[3];
  int32_t direction;  // 1 counter-clockwise seen from +z, 0 clockwise
};
struct FeatCubic {
  float d1[3];  // first inner control point minus start
  float d2[3];  // second inner control point minus end
  uint8_t reserved[12];
};
struct FeatNormLine {  // LINE XYZIJK, RAPID XYZIJK: two packed unit vectors
  uint8_t start_axis[kPackedUnitVecSize];
  uint8_t end_axis[kPackedUnitVecSize];
};
struct FeatCurve {  // custom-data kinds: the stored form's slots; the data is in the block
  uint64_t private_copy;  // 0 in an element
  int32_t offset;         // -1 in an element
  int32_t length;         // 0 in an element
  uint8_t reserved[20];
};
struct FeatDwell {
  uint8_t mode;
  uint8_t reserved;
  double amount;
  uint8_t rest[26];
};
struct FeatSpan {  // kind 5: normalised parameters on the curve named by ref
  float t0;
  float t1;
  uint8_t rest[28];
};
union FeatType {
  uint8_t raw[36];
  FeatCircle acircle;
  FeatCubic acubic;
  FeatNormLine anormline;
  FeatCurve acurve;
  FeatDwell adwell;
  FeatSpan aspan;
};

struct StdFeat {
  double start[3];
  double end[3];
  FeatType feat_type;
  int32_t corner;      // corner class, 1 by default
  GeoRef ref;
  int32_t attr;        // eight 4-bit fields, or -1 for none
  int32_t attr_kind;   // 11 when attr holds fields
  uint8_t generated;   // 1 when a computation made the element itself
  int32_t state;       // 1 valid, 0 vanished, 2 inverted
};

struct CToolFeat {  // type 4
  int32_t code;
  double operand[3];
  uint8_t reserved[6];
  double level[2];  // RLevelCT: retract level, end level (also a value for other codes)
};

struct CustomFeat {  // type 28, the named marker; offsets 8 to 87
  char name[kMarkerNameSize];
  double t0;           // parameter range of the marker, default 0 to 1
  double t1;
  uint64_t private_copy;  // the acurve slots, at the same offsets as in std_feat
  int32_t offset;
  int32_t length;
  double value;        // carried for the producer
  double unit_length;  // the marker's length is (t1 - t0) times this
};

struct PartMoveFeat {  // type 29; offsets 8 to 87
  int32_t a;
  int32_t b;
  double p[3][3];
};

union FeatureUnion {
  uint8_t raw[kFeatureUnionSize];
  StdFeat std_feat;
  CToolFeat ctool;
  CustomFeat custom_feat;
  PartMoveFeat part_move;
};

// The stored element. Trivially copyable: stored paths move pages of it with block copies.
struct trFeature {
  uint8_t head[8];  // reserved, never read
  FeatureUnion u;
  int32_t type;

  TPt3d start() const { return {u.std_feat.start[0], u.std_feat.start[1], u.std_feat.start[2]}; }
  TPt3d end() const { return {u.std_feat.end[0], u.std_feat.end[1], u.std_feat.end[2]}; }
  void set_start(const TPt3d& p) { u.std_feat.start[0] = p.x; u.std_feat.start[1] = p.y; u.std_feat.start[2] = p.z; }
  void set_end(const TPt3d& p) { u.std_feat.end[0] = p.x; u.std_feat.end[1] = p.y; u.std_feat.end[2] = p.z; }
};

#pragma pack(pop)

static_assert(sizeof(FeatType) == 36 && sizeof(StdFeat) == 109 && sizeof(FeatureUnion) == 109);
static_assert(sizeof(CToolFeat) == 50 && sizeof(CustomFeat) == 80 && sizeof(PartMoveFeat) == 80);
static_assert(sizeof(trFeature) == kFeatureRecordSize);
static_assert(offsetof(trFeature, type) == 117);

// Little-endian field codec of the 121-byte stored form. The body is written by the member the
// type selects; bytes that no member of that type gives a meaning are copied as they are.
void EncodeFeature(const trFeature& f, uint8_t* out);  // writes kFeatureRecordSize bytes
// False (f unchanged) when fewer than kFeatureRecordSize bytes are given.
bool DecodeFeature(const uint8_t* in, size_t len, trFeature& f);

#pragma pack(push, 1)

// The in-memory element: the stored record, then the owned custom block.
class CFeature : public trFeature {
 public:
  CFeature();
  CFeature(const CFeature& other);
  // Only the block is freed: what clear() also writes into the record no one reads any more.
  ~CFeature() { delete[] custom_ptr; }
  // Between two elements without blocks (the moves a path walk copies step after step) the copy
  // is the 121 bytes alone, as assign takes them, without its call.
  CFeature& operator=(const CFeature& other) {
    if (custom_ptr != nullptr || other.custom_ptr != nullptr || &other == this) return assign(other);
    __builtin_memcpy(static_cast<trFeature*>(this), static_cast<const trFeature*>(&other), sizeof(trFeature));
    custom_len = 0;
    return *this;
  }
  // A move hands the custom block over instead of duplicating it, and leaves the source its
  // record without a block; the record itself is taken as a copy takes it (a new element's head
  // is zero, an assigned one takes the other's). The feature states are shifted by moves once a
  // feature.
  CFeature(CFeature&& other) noexcept {
    __builtin_memset(head, 0, sizeof head);
    __builtin_memcpy(u.raw, other.u.raw, sizeof u.raw);
    type = other.type;
    custom_len = other.custom_len;
    custom_ptr = other.custom_ptr;
    other.custom_len = 0;
    other.custom_ptr = nullptr;
  }
  CFeature& operator=(CFeature&& other) noexcept {
    if (&other == this) return *this;
    delete[] custom_ptr;
    __builtin_memcpy(static_cast<trFeature*>(this), static_cast<const trFeature*>(&other), sizeof(trFeature));
    custom_len = other.custom_len;
    custom_ptr = other.custom_ptr;
    other.custom_len = 0;
    other.custom_ptr = nullptr;
    return *this;
  }

  CFeature& assign(const CFeature& other);
  CFeature& assign_record(const trFeature& other);
  CFeature& clear();
  void init_attributes();

  void clear_custom_ptr();
  void zero_custom() { custom_len = 0; custom_ptr = nullptr; }
  // A new block of length bytes (the old one freed), filled from source when it is given and
  // zeroed otherwise. A length not above 0 leaves no block.
  void alloc_custom(int32_t length, const void* source);
  void new_custom(int32_t length) { alloc_custom(length, nullptr); }
  bool has_custom() const { return custom_ptr != nullptr; }
  int32_t custom_length() const { return custom_len; }
  uint8_t* custom() { return custom_ptr; }
  const uint8_t* custom() const { return custom_ptr; }
  // The block typed by kind: null when the element is not of that kind or has no block.
  uint8_t* abc_block();       // 18, 19
  uint8_t* node_pos_block();  // 41, 43

  GeoRef* ref() { return &u.std_feat.ref; }

  // Inline for the usual calls: a generator writes move after move of one kind into the same
  // element, and turns it from a line to an arc and back, kinds without custom data, with no
  // block to free or make (defined below, after IsCustomDataKind).
  inline void set_type(int32_t code);

  // Attribute fields: -1 when the kind has none or the element has no attributes.
  int nibble(int n) const;
  // False (element unchanged) when the kind carries no attribute fields, n is not 0 to 7, or a
  // value above 7 is asked of field 7 (its top bit is the "no attributes" sign).
  bool set_nibble(int n, int value, bool keep);

  // Machine-axis kinds from their records. Each frees the old block and passes through NOTHING
  // first. False (element NOTHING) when the type does not take that record.
  bool set_axis_move_list(int32_t code, const AxisMoveList& list);  // 39, 42
  bool set_axis_synch(const AxisSynchRec& rec);                      // 40
  bool set_node_pos(int32_t code, const uint8_t* rec);               // 41, 43: 180 bytes
  // Read back from the block; false (output unchanged) on another kind or a damaged block.
  bool unpack_custom(AxisMoveList& list) const;
  bool axis_synch(AxisSynchRec& rec) const;

  // ---- Queries (lines, rapids, threads, points and arcs; see feature_ops.cpp for the rest) ----
  bool eval(double t, TPt3d* point, TPt3d* tangent) const;
  TPt3d point_at(double t) const;
  bool tangent_at(double t, TPt3d& tangent) const;
  bool deriv_at(double t, TPt3d& out) const;  // unit tangent in XY
  bool bbox_3d(CBox3d& box) const;
  bool bbox(CBox3d& box) const;  // planar: straight kinds leave z of the box unwritten
  TPt3d start_ijk() const;
  TPt3d end_ijk() const;
  TPt3d tool_axis_at(double t) const;
  bool abc_is_straight() const;  // 18, 19
  TPt3d abc_at(double t) const;  // rotary values of 18, 19 at t, (0,0,0) for other kinds

  // ---- Further queries (feature_query.cpp) ----
  // Tangent (XY tangent, unit) at the element's point nearest p.
  bool tangent_at_point(const TPt3d& p, TPt3d& tangent) const;
  bool xy_tangent_at_point(const TPt3d& p, TPt3d& out) const;
  // Parameter of the nearest point, not clamped; param_on_z first puts p at the element's height.
  double param(const TPt3d& p) const;
  double param_on_z(const TPt3d& p) const;
  double length() const;
  double param_accy(double distance) const;
  bool max_coord(int axis, double& out) const;
  bool min_coord(int axis, double& out) const;
  // Largest (smallest) distance along the plane's direction reached by the element; motion kinds.
  bool max_along(const TPlane& plane, double& d, TPt3d* p) const;
  bool min_along(const TPlane& plane, double& d, TPt3d* p) const;
  bool is_closed() const;
  bool is_axis_parallel(int axis, double tol) const;
  bool is_straight(double tol) const;
  bool is_const_coord(int axis, double tol) const;
  bool plane_normal(double tol, TPt3d* normal) const;
  // Crossings with the plane through q with normal n, or with coordinate [axis] = x; the list is
  // emptied first and the result says whether it holds any record.
  bool plane_intersections(const TPt3d& q, const TPt3d& n, std::vector<ParamPoint>& out) const;
  bool plane_crossings(double x, int axis, std::vector<ParamPoint>& out) const;
  // Meeting points with another element in XY (list emptied first).
  bool intersections(const CFeature& other, double tol, std::vector<FeatHit>& hits) const;

  // ---- Edits ----
  using trFeature::set_end;
  bool trim_at(double t, const TPt3d* p, bool at_end);
  // Keeps [a, b] (b first, then a relative to what is left); false when a > b or a trim fails.
  bool trim_to(double a, double b, const TPt3d* pa, const TPt3d* pb);
  // Drops the start up to 60 x xAccuracy along the element, never more than its first half.
  bool TrimStartByTolerance();
  // Moves one end onto p; arcs keep their radius and get a new centre.
  bool set_end(const TPt3d& p, bool at_end);
  bool set_arc_end(const TPt3d& p);
  // Moves the seam of a closed element (circles, splines, 3-D arcs) to t.
  bool reseat_closed(double t);
  void set_start_ijk(const TPt3d& axis);  // 32, 33, 35, 38
  void set_end_ijk(const TPt3d& axis);
  // LINE, RAPID and circles with tool axes s and e; the reverse. Other kinds are copied.
  static CFeature& add_ijk(const CFeature& from, const TPt3d& s, const TPt3d& e, CFeature& out);
  static CFeature& strip_ijk(const CFeature& from, CFeature& out);
  bool make_spline(bool fine);  // the element becomes its spline form
  bool remap_spline_knots(double a, double b);
  // Between coordinate systems; circles need a matrix that keeps the XY plane.
  bool transform_cs(int16_t from, int16_t to);
  bool split_at(double t, const TPt3d* p, CFeature& out);  // this keeps [0, t], out [t, 1]
  void reverse();
  void reverse_abc();
  void translate(const TPt3d& v);
  void mirror(int axis, double x);
  // One coordinate of both ends set to v / moved by d; by a matrix (identity class: nothing).
  bool set_coord(int axis, double v);
  void offset_coord(int axis, double d);
  void transform(const trMatrix& m);

  bool set_marker_data(int32_t length, const void* data);
  int32_t marker_data(const uint8_t** data) const;
  bool is_marker(const char* name) const;
  // ---- Named fields of a marker's data block ----
  // The field is looked up in the custom data description registered under the marker's name
  // (the name exactly, the field without regard to case). False for an element that is no
  // marker with data, a missing description or field, and a field that does not lie wholly
  // inside the block (nothing is copied then).
  bool marker_field_data(const char* field, void* buffer) const;
  bool marker_field_info(const char* field, int32_t* type, int32_t* offset, int32_t* length) const;
  // Crossings with the plane through q with normal n of the straight kinds (1, 3, 12, 18, 19,
  // 32, 33) and the circle kinds (2, 44) only, as (parameter, point); false (list empty) for the
  // others and when there is none.
  bool slice_params(const TPt3d& q, const TPt3d& n, std::vector<ParamPoint>& out) const;
  // A CIRCLE that an offset or a rounding added at a corner (the byte at 112 set, whatever its
  // value). Only the type and that byte count: arc threads, 3-D arcs and spirals never are.
  bool is_corner_arc() const { return type == kFeatCircle && u.std_feat.generated != 0; }

  // ---- Conversions to and from the analytic element forms (feature_geom.cpp) ----
  // The record becomes g: type, ends and block by g's kind; attributes, corner, source reference
  // and state are kept. A spline without knots (or an unknown kind) leaves a NOTHING element.
  void set_geom(const Geom::GeomBase& g);
  // An independent element object for the kinds that have one (1, 2, 3, 12, 16, 32 to 38, 44);
  // empty otherwise or when the block is damaged.
  std::shared_ptr<Geom::GeomBase> make_geom() const;
  // The element's spline form (reset first); true when s has knots. fine: finer arc pieces.
  bool to_spline(Geom::Spline& s, bool fine) const;
  // Owned copy of the (path) spline of kinds 16 and 36; false otherwise or on a damaged block.
  bool get_spline(Geom::Spline& s) const;
  // A motion element with a spline form becomes a SPLINE element holding that spline (attributes,
  // corner, source reference and state kept). True when the element is a SPLINE afterwards; false,
  // element unchanged, for a kind without a spline form.
  bool to_spline_in_place(bool fine = false);
  // Arc of kinds 2, 44, 34 and 35; spiral of kinds 37 and 38. False otherwise (output unchanged).
  bool get_arc(Geom::Arc3D& a) const;
  // Points along the element, its start first and its end last, whose chords stay within tol
  // (the element's stepper); false with no points for a kind that cannot be stepped.
  bool step_points(double tol, std::vector<TPt3d>& out) const;
  bool get_spiral(Geom::Spiral& s) const;
  // The same with tool axes: (0, 0, 1) at both ends for the kinds that carry none.
  bool get_arc_ijk(Geom::ArcIJK& a) const;       // 2, 44, 34, 35
  bool get_spiral_ijk(Geom::SpiralIJK& s) const;  // 37, 38
  // The path and tip curves of a SPLINE XYZIJK (owned copies); false otherwise or when damaged.
  bool get_spline_ijk(Geom::SplineIJK& out) const;
  // The curve with tool axes of any element: 36 its own; 32, 33, 35, 38 false (their axes are not
  // carried over); others their spline form with the tip 1 above it in z.
  bool to_spline_ijk(Geom::SplineIJK& out, bool fine) const;
  // The spline read out of the element's block (kinds 16 and 36; the path curve of 36). The
  // result owns its arrays: it stays valid whatever later happens to the element, and a block
  // whose counts do not fit its length gives the empty spline (logged). Edits of the result reach
  // the element only through set_geom or store_spline_info.
  Geom::Spline& spline_view(Geom::Spline& out) const;
  Geom::SplineIJK& spline_ijk_view(Geom::SplineIJK& out) const;  // kind 36; default otherwise
  // The 62-byte header of the block of kinds 16, 36 (the path curve's); false otherwise.
  bool spline_header(Geom::SplineHeader& out) const;
  // Writes a header back over the block's (its counts must be the block's own); false otherwise.
  bool store_spline_info(const Geom::SplineHeader& h);
  // Four Bezier points of a CUBIC (start, start + d1, end + d2, end) or of a straight kind (thirds);
  // other kinds leave out untouched. Returns out.
  Ctrl* to_bezier(Ctrl* out) const;
  void set_cubic(const Ctrl* p);  // CUBIC from four Bezier points
  void set_cubic_p1(const TPt3d& q);
  void set_cubic_p2(const TPt3d& q);
  // A curve reference (kind 5) becomes a spline element; other kinds are returned unchanged.
  CFeature& resolve_curve_ref(int16_t cs);

 private:
  void reset_curve_slots();
  void change_type(int32_t code);  // set_type to another type

  int32_t custom_len;
  uint8_t* custom_ptr;
};

#pragma pack(pop)

static_assert(sizeof(CFeature) == 133);

// Gives an arc feature its centre, radius and direction, leaving its ends and attributes as they are.
void SetArcGeometry(CFeature& f, const TPt3d& centre, double radius, int32_t direction);

// A plane arc (kind 2) from `from` to `to` about `centre`, whose three coordinates are kept as
// given, with its radius and direction (1 counter-clockwise, 0 clockwise); the rest of the
// feature as a new one has it.
CFeature MakeArcFeature(const TPt3d& from, const TPt3d& to, const TPt3d& centre, double radius,
                        int32_t direction);

// A LINE from a to b with its attributes cleared.
inline CFeature MakeLineFeature(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

// Kind families.
bool IsMoveElemKind(int32_t type);     // motion kinds, DWELL included
// 16, 18, 19, 28, 34 to 43. A bit test, inline: asked of every record a path walk decodes.
constexpr bool IsCustomDataKind(int32_t type) {
  constexpr uint64_t kCustom = (1ull << 16) | (1ull << 18) | (1ull << 19) | (1ull << 28) | (0x3FFull << 34);
  return uint32_t(type) < 64 && ((kCustom >> type) & 1) != 0;
}
bool IsStraightKind(const CFeature& f);  // 1, 3, 12, 32, 33; 18 and 19 with the straight flag
bool IsCircleKind(int32_t type);       // 2, 44
bool IsToolAxisKind(int32_t type);     // 32, 33, 35, 36, 38
bool HasGeomKind(int32_t type);        // 1, 2, 3, 12, 16, 32 to 38, 44
// 1, 3, 12, 32, 33: the straight moves without tool-axis angles.
constexpr bool IsPlainStraight(int32_t type) {
  return type == 1 || type == 3 || type == 12 || type == 32 || type == 33;
}
// The kinds whose bbox_3d and bbox are the box of their two ends: the plain straight moves, 18
// and 19.
constexpr bool IsEndsBoxKind(int32_t type) {
  return IsPlainStraight(type) || type == kFeatLineABC || type == kFeatRapidABC;
}

// change_type's work for a kind without custom data, of an element that holds no block.
inline void CFeature::set_type(int32_t code) {
  if (type == code) return;
  if (custom_ptr == nullptr && !IsCustomDataKind(code)) {
    custom_len = 0;
    type = code;
    return;
  }
  change_type(code);
}

// The kinds whose bbox_3d and bbox can answer a box (0 to 3, 12, 16 to 19, 32 to 38, 44): a scan
// of many elements skips the others without building them.
inline bool HasBoxKind(int32_t type) {
  constexpr uint64_t kBoxKinds = 0x0000'107F'000F'100FULL;
  return type >= 0 && type < 64 && ((kBoxKinds >> type) & 1) != 0;
}

// Attribute fields on a bare word or {word, kind} pair (field n in bits 4n to 4n+3).
inline int NibbleBitPos(int n) { return 4 * n; }
int NibbleOfWord(int32_t word, int n);                   // -1 for a negative word
int NibbleOfPair(int32_t word, int32_t kind, int n);     // -1 unless kind 11 and word >= 0
int32_t NibbleShift(int value, int n);                   // the value masked and put in place
bool SetNibbleInWord(int32_t& word, int n, int value, bool keep);
bool SetNibbleInPair(int32_t& word, int32_t& kind, int n, int value, bool keep);

// Packed unit vector (18 bytes): int16 header (bits 0-1 the largest component d, bit 2 its sign;
// the other bits kept), then a and b, the next two components divided by component d.
void PackUnitVec(uint8_t* dst, const TPt3d& v);
TPt3d UnpackUnitVec(const uint8_t* src);
// The same ratio form under the name it has beside the cosine form.
inline void PackUnitRatio(uint8_t* dst, const TPt3d& v) { PackUnitVec(dst, v); }
inline TPt3d UnpackUnitRatio(const uint8_t* src) { return UnpackUnitVec(src); }
// The cosine form of older records: the vector normalised, bits 0-1 the axis of its smallest
// component (X before Y before Z at equal values), bit 2 that component's sign, then the other two
// components themselves; the axis component comes back as the square root of what they leave
// (0 when that is at most 2^-51). The other header bits are kept.
void PackUnitCosine(uint8_t* dst, const TPt3d& v);
TPt3d UnpackUnitCosine(const uint8_t* src);

// Node-position record (180 bytes) of SET NODE POS / INIT NODE POS.
void InitNodePosRec(uint8_t* rec);
void CopyNodePosRec(uint8_t* to, const uint8_t* from);
// Copies the identifier form of an interpolation set (92 bytes at offset 76 of the record).
void CopyInterpSetIDs(uint8_t* to, const uint8_t* from);

// Builders of special records.
CFeature& MakeCToolFeature(int32_t code, const TPt3d& operand, CFeature& f);
CFeature& MakeMarkerFeature(const char* name, CFeature& f);
CFeature& MakeDwellFeature(int flag, double amount, CFeature& f);

// Box of an arc record: the plan box of the arc (the whole circle when the ends meet), z from the
// lower to the higher end.
CBox3d ArcRecBox(const trCircleGeo& arc);

// The circle record of a CIRCLE (or ARC THREAD) element: its ends, radius, centre and direction.
trCircleGeo FeatureCircleGeo(const trFeature& f);
TPt3d FeatureCentre(const trFeature& f);
void SetFeatureCentre(trFeature& f, const TPt3d& centre);

// The name text of the element's type, copied into buffer (size bytes, NUL-terminated).
const char* FeatureTypeName(const trFeature& f, char* buffer, size_t size);
// The same text where it stands, without a copy: `length` characters, none of them a NUL (a
// marker's name need not end with one within them).
const char* FeatureTypeNameText(const trFeature& f, size_t& length);
