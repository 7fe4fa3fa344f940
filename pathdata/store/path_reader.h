#pragma once
// Path readers: cursors over sequences of toolpath elements. CLoopReader is the small interface
// every consumer reads through; CRandomReader adds positioning by index; CPathReader reads an
// index range of a stored path.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vecmat.h"

class CFeature;
class CPath;
class CPreparedLoop;
struct FeaturePair;
struct LoopCursor;
struct LoopHit;
struct GeoRef;
struct MakeGeoOptions;

class CLoopReader {
 public:
  virtual ~CLoopReader() = default;
  virtual void reset() = 0;        // first element; at end when there is none
  virtual bool at_end() = 0;       // true after the last element
  virtual void next() = 0;
  virtual CFeature& current(CFeature& f) = 0;
  virtual int32_t index() = 0;
  // Box of every element, from a clone of the reader; true when any element gave a box.
  virtual bool bbox(CBox3d& box);
  virtual bool bbox_2d(CBox3d& box);
  virtual bool random() { return false; }
  virtual CLoopReader* clone() = 0;  // the caller owns the copy

  // ---- Loop tests (pathdata/loops/loop_tests.cpp); each leaves the position undefined ----
  // Direction: 1 counter-clockwise, 0 clockwise. False (direction untouched) when no element
  // gave a usable ray.
  bool find_direction(int& direction);
  // The same on the loop already read into primitives (null: read here); the prepared loop must be
  // what the reader gives.
  bool find_direction(int& direction, const CPreparedLoop* prepared);
  bool is_clockwise(int& direction) { return find_direction(direction); }  // same answer, 1 = ccw
  // True when this loop lies inside other. direction: this loop's, 0, 1 or 2 (unknown).
  bool is_inside(CLoopReader& other, int direction, bool* undecided = nullptr);
  bool is_inside(CLoopReader& other, const CBox3d* box, const CBox3d* other_box, int direction,
                 bool* undecided = nullptr);
  // The same with either loop already read into primitives (null: read here when needed); the
  // prepared loops must be what the readers give.
  bool is_inside(CLoopReader& other, const CBox3d* box, const CBox3d* other_box, int direction,
                 bool* undecided, const CPreparedLoop* mine, const CPreparedLoop* theirs);
  // The same with this loop's direction asked for only where the test needs it (where every point
  // of this loop lies on other): direction_of(context) gives it as direction above.
  bool is_inside(CLoopReader& other, const CBox3d* box, const CBox3d* other_box, int (*direction_of)(void*),
                 void* context, bool* undecided, const CPreparedLoop* mine, const CPreparedLoop* theirs);
  // True when the two loops cross or touch.
  bool meets_loop(CLoopReader& other);
  bool meets_loop(CLoopReader& other, const CBox3d* box, const CBox3d* other_box);
  // True when the two loops cross or touch, as meets_loop; touch (when given) is set when they
  // only touch: every contact is tangent or where the loops run together, none a crossing.
  // direction is this loop's (1 counter-clockwise, 0 clockwise, 2 unknown); the answer does not
  // depend on it.
  bool intersects_loop(CLoopReader& other, const CBox3d* box, const CBox3d* other_box, int direction,
                       bool* touch);
  // Closure (pathdata/xform/path_xform.cpp): the first move's start and the last move's end
  // meet in X and Y within xAccuracy; false when the loop has no move. The smooth form also
  // asks the end tangent to run on into the start tangent.
  bool is_closed();
  bool is_closed_smooth();
  // Hits of pair's probe with this loop, the loop's XY box as the pre-test.
  void collect_intersections(FeaturePair& pair, void (*callback)(LoopCursor&, FeaturePair&) = nullptr);
  // Crossings of this loop with other: IntersectLoops (pathdata/loops/loop_intersect.h) under the
  // reader's name; callback is a LoopCrossingCallback.
  void collect_crossings(CLoopReader& other, int arg,
                         void (*callback)(std::vector<LoopHit>&, std::vector<LoopHit>&,
                                          std::vector<int>&, uint8_t, int),
                         bool cycle_guard, uint8_t* start_inside, std::vector<LoopHit>& hits);
};

class CRandomReader : public CLoopReader {
 public:
  bool random() override { return true; }
  virtual bool seek(int32_t i) = 0;  // false (nothing changes) outside the reader's range
  virtual int32_t first() = 0;
  virtual int32_t last() = 0;
  virtual void prev() = 0;
  // Resets, then stops at the first element the predicate accepts: its index, -1 when none.
  int32_t find_first(const std::function<bool(const CFeature&)>& predicate);
};

class CPathReader : public CRandomReader {
 public:
  // last < 0: the last element at construction time.
  CPathReader(CPath* path, int32_t first = 0, int32_t last = -1);
  CPathReader(const CPathReader& other);
  CPathReader& operator=(const CPathReader&) = delete;
  ~CPathReader() override;

  CPath* path() const;
  void reset() override;
  bool at_end() override { return at_end_; }
  void next() override;
  CFeature& current(CFeature& f) override;
  int32_t index() override;
  bool bbox(CBox3d& box) override;
  bool bbox_2d(CBox3d& box) override;
  CLoopReader* clone() override;
  bool seek(int32_t i) override;
  int32_t first() override;
  int32_t last() override;
  void prev() override;

  bool first_point(TPt3d* point, int32_t* index);
  bool last_point(TPt3d* point, int32_t* index);
  using CLoopReader::is_closed;
  bool is_closed(double tolerance);
  bool has_splines();
  // The elements read as part geometry (MakeGeometryFromPath, pathdata/togeometry), with move
  // class marks only for a path of type 0. The last entity made.
  GeoRef make_geometry(const MakeGeoOptions& options);

 private:
  CFeature& read(CFeature& f);  // current's way when the block does not hold the element
  struct Range;  // the range, the position and the block of decoded elements
  Range* range_;
  bool at_end_ = false;
};
