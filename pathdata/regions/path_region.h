#pragma once
// Path regions: planar areas at one height made of closed loops of toolpath elements. A region
// keeps no geometry of its own: each loop (CPathShape) is an index range of one path. Outer loops
// run in the region's direction (1 counter-clockwise seen from +z, 0 clockwise), islands the
// other way; an oriented region lists each outer loop directly followed by its islands.
//
// Tolerances are xAccuracy, read at the moment of use.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "platform/vecmat.h"

class CAttStamper;
class CFeature;
class CPath;
class CPathRgn;
struct RgnBoolOptions;
struct RgnBoolStatus;
struct trShape;

struct CPathShape {
  uint8_t closed = 0;
  uint8_t outer = 0;
  int32_t first = 0;
  int32_t last = -1;  // first - 1 while the loop is empty
  uint8_t box_valid = 0;
  CBox3d box;  // XY extent of the loop's elements
  int32_t tag = 0;

  CPathShape(bool closed_, bool outer_, int32_t first_)
      : closed(closed_), outer(outer_), first(first_), last(first_ - 1) {}

  // The cached box, computed first through CPath::bbox_2d when invalid.
  const CBox3d& bbox(CPath* path);
  void copy_to(CPath& from, CPath& to) const;
  void set_tag(int32_t value) { tag = value; }
  void set_box(const CBox3d& b) {
    box = b;
    box_valid = 1;
  }
  // closed = the first motion start and the last motion end meet in x and in y.
  void update_closed(CPath* path);
  // This loop of path with its outside corners rounded (pathdata/rounding), as a new shape of out
  // with the same closed and outer flags.
  void fillet_corners(CPath& path, double radius, int32_t side, CPathRgn& out) const;
};

// A reader over one shape of a region; valid while the region's shape list is unchanged.
class CPathShapeReader : public CPathReader {
 public:
  CPathShapeReader(CPathRgn& region, int32_t shape);
  CPathShapeReader(const CPathShapeReader& other) = default;
  ~CPathShapeReader() override = default;
  bool bbox_2d(CBox3d& box) override;  // the shape's cached box
  CLoopReader* clone() override;
  CPathShape* shape() const { return shape_; }

 private:
  CPathShape* shape_;
};


// A shape reader built from a shape id; its clone is a plain CPathShapeReader.
class CShapeIDReader : public CPathShapeReader {
 public:
  explicit CShapeIDReader(const ShapeID& id) : CPathShapeReader(*id.region, id.shape) {}
  ~CShapeIDReader() override = default;
};


// One entry of a nesting order: the shape, its nesting depth and its orientation (2 unknown).
struct ShapeNestRec {
  int32_t index;
  int32_t depth;
  int32_t orientation;
};

class CPathRgn {
 public:
  CPathRgn();
  CPathRgn(int32_t direction, double z);
  CPathRgn(CPath* path, int32_t direction, double z);  // owns a null path only
  CPathRgn(const CPathRgn& other);
  CPathRgn& operator=(const CPathRgn& other);
  ~CPathRgn();

  // ---- Building loops ----
  void ensure_path();
  void begin_shape(bool closed, bool outer, int32_t first = -1);
  void begin_shape_with(bool closed, bool outer, int32_t first, const PathBufParams& params);
  void add(const CFeature& f);
  bool end_shape();
  bool add_shape(CLoopReader& reader, bool closed, bool outer);
  bool add_shape_with(CLoopReader& reader, const PathBufParams& params, bool closed, bool outer);
  bool add_range(bool closed, bool outer, int32_t first, int32_t last = -1);
  // The reader's elements as one shape written through the cleaning writer of params
  // (buffer type 0 merges collinear lines and arcs of one circle within its distance and
  // angle tolerances, and drops what they make too short).
  bool add_shape_clean(CLoopReader& reader, const PathBufParams& params, bool closed, bool outer);
  void add_box_shape(const CBox3d& box, int mark, bool same_direction);

  // ---- Access ----
  CPath* path();      // never null: a shared empty path when the region has none
  CPath* get_path() { return path(); }
  const CBox3d& bbox();
  bool has_splines();
  bool contains_point(const TPt3d& point, bool* on_boundary);
  bool owns_path() const { return owns_path_ != 0; }
  bool has_path() const { return path_ != nullptr; }
  int32_t direction() const { return direction_; }
  void set_direction(int32_t d) { direction_ = d; }
  double z() const { return z_; }
  bool box_valid() const { return box_valid_ != 0; }
  // Takes box as the region's cached box (z of both corners at the region's z).
  void set_bbox(const CBox3d& box) {
    box_ = box;
    box_.max.z = box_.min.z = z_;
    box_valid_ = 1;
  }
  std::vector<CPathShape>& shapes() { return shapes_; }
  const std::vector<CPathShape>& shapes() const { return shapes_; }
  int32_t shape_count() const { return int32_t(shapes_.size()); }

  // ---- Whole-region changes ----
  void release_path();
  void reset(int32_t direction, double z);
  void attach(CPath* path, int32_t direction, double z);
  void swap(CPathRgn& other);
  void append_shape(CPathRgn& src, int32_t shape, bool reverse);
  void append_region(CPathRgn& other);
  void set_z(double z);
  void reverse(bool keep_order);
  void transform(const trMatrix& mat);
  void mirror(int axis, double value);
  void mark_all();
  bool segment_splines(double tolerance);
  void make_geometry();
  void clean_single_loop();
  // With a stamper, every offset element carries the reference pair (at 96) of the element it
  // was offset from, and the stamper is run on it with the source indices as the offset gives
  // them (a corner gets the elements before and after it); it may set any other attribute.
  void offset(double distance, int32_t option, CInterrupter* interrupter, const CAttStamper* stamper = nullptr);
  void offset_to(CPathRgn& target, double distance, int32_t option, CInterrupter* interrupter,
                 const CAttStamper* stamper = nullptr);
  CPathRgn copy_at_z(double z) const;
  CPathRgn reversed_copy(bool keep_order) const;
  CPathRgn transformed_copy(const trMatrix& mat) const;
  CPathRgn mirrored_copy(int axis, double value) const;
  // Shape i and the islands that follow it into out, which shares this region's path (not
  // owned) with the same direction and z; out is left empty when i is out of range.
  void extract_group(int32_t i, CPathRgn& out);
  // out is reset to this region's direction and z and gets every loop rounded, in order; out.
  CPathRgn& fillet_corners(double radius, int32_t side, CPathRgn& out);

  // ---- Orientation and nesting ----
  // Per shape: 1 counter-clockwise, 0 clockwise, 2 when it cannot be told.
  std::vector<int32_t> measure_shape_dirs();
  std::vector<int32_t> flag_shape_dirs() const;
  // Containment lists (the shapes that contain each shape); false when the policy fails.
  bool containment(int policy, const std::vector<int32_t>& dirs,
                   std::vector<std::vector<int32_t>>& lists);
  bool nesting_order(int policy, bool use_flags, std::vector<ShapeNestRec>& records);
  bool apply_orientation(const std::vector<ShapeNestRec>& records, int policy);
  bool orient_shapes(int policy);
  void reorder_shapes(const std::vector<ShapeNestRec>& records);

  // ---- Pocket shape sets (pathdata/pockets/region_set.cpp) ----
  // One pocket shape per loop (and the enclosing square when with_boundary), its features
  // appended to path, nesting recorded as transitions; the boundary shape's index (or -1).
  void BuildRegionSet(std::vector<std::shared_ptr<trShape>>& regions, CPath& path, bool with_boundary,
                      int16_t* boundary_index);
  void BuildRegionSet(std::vector<std::shared_ptr<trShape>>& regions, CPath& path);
  // False only when every loop is a pair of equal full circles.
  bool HasNonCircleShape();
  // source shrunk by just over the tolerance into this region, every unmarked element marked.
  void ShrinkAndMark(CPathRgn& source);
  // Some shape, measured along its loop, has the wall class.
  bool has_wall_class(int32_t wall_class);
  // out covers everything outside this region's plain-wall shapes (outer shapes and shapes of
  // wall class 2) shrunk by just over the tolerance, with every feature marked.
  void outside_plain_walls(CPathRgn& out);
  void rebuild_oriented(const std::vector<ShapeNestRec>& records);
  // ---- Booleans in place (pathdata/regions/region_booleans.cpp) ----
  // This region becomes its intersection with other (keeping its direction and z).
  void intersect_with(RgnBoolStatus& status, CPathRgn& other, const RgnBoolOptions& options);
  // This region loses the area of other.
  void subtract(RgnBoolStatus& status, CPathRgn& other, const RgnBoolOptions& options);
  // This region gains the area of other.
  void unite_with(RgnBoolStatus& status, CPathRgn& other, const RgnBoolOptions& options);

  // Adds or removes the frame that turns the region inside out; false when nesting fails.
  bool invert(const CBox3d* box, int mark);

  // For a container that transforms the shared path itself: z moves by the matrix's z
  // translation and every valid cached box goes through the matrix.
  void shift_z_boxes(const trMatrix& mat);

 private:
  void invalidate_box() { box_valid_ = 0; }
  void copy_from(const CPathRgn& other);

  uint8_t owns_path_ = 1;
  CPath* path_ = nullptr;
  PathBuffer* writer_ = nullptr;
  int32_t direction_ = 1;
  double z_ = 0;
  std::vector<CPathShape> shapes_;
  uint8_t box_valid_ = 0;
  CBox3d box_;
};

// Closes the last shape when a scope is left, also by an exception.
class EndShapeOnExit {
 public:
  explicit EndShapeOnExit(CPathRgn& r) : r_(r) {}
  ~EndShapeOnExit() { r_.end_shape(); }
  EndShapeOnExit(const EndShapeOnExit&) = delete;
  EndShapeOnExit& operator=(const EndShapeOnExit&) = delete;

 private:
  CPathRgn& r_;
};

// The outline of a box's XY rectangle at a fixed height.
struct BoxOutlineSpec {
  int32_t selector = 1;  // 1: x changes first (counter-clockwise); any other value y first
  double height = 0;
  int32_t attr = -1;     // attribute word given to every side when not negative
};
// Appends the four sides as LINE elements starting at (min x, min y); corner class 2.
void AppendBoxOutline(const CBox3d& box, const BoxOutlineSpec& spec, CPath& path);

// Rebuilds the loops of source into target (reset to source's direction and z).
void RebuildRgnLoops(CPathRgn& source, CPathRgn& target);

