#pragma once
// Path readers: cursors over sequences of toolpath elements. CLoopReader is the small interface
// every consumer reads through; CRandomReader adds positioning by index; CPathReader reads an
// index range of a stored path.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pathdata/store/path_block.h"
#include "pathdata/store/stored_path.h"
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

  CPath* path() const { return path_; }
  void reset() override;
  bool at_end() override { return at_end_; }
  // A walk forwards through the block of decoded elements costs a compare an element here;
  // everything else (the block's end, a custom-data element, the range's end) is out of line.
  void next() override {
    if (at_ != stop_) {
      ++at_;
      ++cur_;
      return;
    }
    step();
  }
  // The block's element while the path has not changed since it was decoded (a block with
  // elements has a stamp, and a closed path's is 0; at_ is set only with a path); any other
  // element is read out of line.
  CFeature& current(CFeature& f) override {
    if (const PathReadBlock::Element* el = at_) {
      if (stamp_ == path_->change_stamp()) {
        PathReadBlock::Put(*el, f);
        return f;
      }
    }
    return read(f);
  }
  int32_t index() override { return cur_; }
  bool bbox(CBox3d& box) override;
  bool bbox_2d(CBox3d& box) override;
  CLoopReader* clone() override;
  bool seek(int32_t i) override;
  int32_t first() override { return first_; }
  int32_t last() override { return last_; }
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
  void step();                  // next's way outside the block
  CFeature& read(CFeature& f);  // current's way when the block does not hold the element

  CPath* path_;
  int32_t first_;
  int32_t last_;
  int32_t cur_;
  int32_t previous_ = -1;  // the index read() gave last, -1 after a reset
  bool at_end_ = false;
  // The block's element for cur_ while a forward walk goes through the block (null when the
  // block does not hold it, or holds a custom-data element there), the last element such a walk
  // may step on to (before the block's end, the range's end or a custom-data element; null with
  // at_) and the block's stamp.
  const PathReadBlock::Element* at_ = nullptr;
  const PathReadBlock::Element* stop_ = nullptr;
  uint64_t stamp_ = 0;
  std::unique_ptr<PathReadBlock> block_;  // made at the first read
};
