#pragma once
// The path writer: every toolpath generator puts its elements into a stored path through a
// PathBuffer. The buffer holds one pending element and merges each new element into it when it
// can (straight runs, pieces of one circle, tiny elements, repeated or cancelling events); what
// cannot be merged pushes the pending element into the path.
//
// While a buffer is attached the path holds every element added so far except the pending one:
// a generator syncs (or destroys) the buffer before it reads the path it writes.
#include <cstdint>

#include "pathdata/elements/feature.h"
#include "platform/vecmat.h"

class CPath;

struct PathBufParams {
  int32_t BufferType;     // 1 writes every element straight through; any other value merges
  int32_t AttrMergeType;  // 1 merges only elements whose attributes are equal
  int32_t SegType;        // 0 breaks splines, 3-D arcs and spirals into straight segments
  double Tolerance;       // linear merge and segmenting tolerance, document units
  double AngTolerance;    // degrees

  // Buffer type 0, attribute merge 1, segmentation 1, xAccuracy (as it is now), 2.6e-7 radians.
  PathBufParams();
  PathBufParams(int32_t bufferType, int32_t attrMerge, int32_t segType, double tolerance,
                double angTolerance)
      : BufferType(bufferType), AttrMergeType(attrMerge), SegType(segType), Tolerance(tolerance),
        AngTolerance(angTolerance) {}
};

// A move too short to carry motion: a buffer merges it into its neighbour (a LINE, RAPID or
// THREAD, or an XYZIJK move that keeps its tool axis, shorter than 2e-4 of xAccuracy).
bool IsDegenerateMove(const CFeature& element);

class PathBuffer {
 public:
  // Pending element empty, then attach(path, params).
  PathBuffer(CPath* path, const PathBufParams& params);
  // Buffer type 0 and segmentation 1.
  PathBuffer(CPath* path, int32_t attrMerge, double tolerance, double angTolerance);
  PathBuffer();  // the defaults, no path
  // Flushes into the attached path. A subclass whose on_write matters syncs in its own
  // destructor: by the time this one runs only the base slots are left.
  virtual ~PathBuffer();
  PathBuffer(const PathBuffer&) = delete;
  PathBuffer& operator=(const PathBuffer&) = delete;

  // ---- Overridable slots ----
  // Attribute word (int32 at 104) and its kind (int32 at 108) both equal.
  virtual bool same_attrs(const CFeature& a, const CFeature& b);
  // Called with every element just before it goes into the path.
  virtual void on_write(CFeature& element);
  // A subclass's own merge of next into pending; true when merged.
  virtual bool try_merge(CFeature& pending, const CFeature& next);
  // Merge or write; true when the element was taken (false only without a path).
  virtual bool add(const CFeature& element);
  // Flushes and makes every element now in the path safe from take-back.
  virtual void sync();

  // sync into the old path first, then takes the new path and parameters.
  void attach(CPath* path, const PathBufParams& params);
  void flush();
  // The pending motion element (its end and a copy), else the path's last motion element.
  bool last_motion(TPt3d& point, CFeature& element);
  bool last_point_type(TPt3d& point, int32_t& type);
  bool last_point(TPt3d* point);  // point may be null

  const PathBufParams& params() const { return params_; }
  CPath* path() const { return path_; }
  bool has_pending() const { return pending_valid_; }
  const CFeature& pending() const { return pending_; }
  int32_t base_count() const { return base_count_; }

 protected:
  // Drops the pending element and takes the path's last element back as pending (when it was
  // written after the last sync and is mergeable). False without a path, or when the pending
  // element itself replaces the path's last element (it cannot be dropped then).
  bool take_back();
  // Unit tangent at the pending element's start, computed once per pending element.
  bool pending_start_tangent(TPt3d& tangent);

  PathBufParams params_;
  bool replace_last_ = false;
  bool pending_valid_ = false;
  int32_t base_count_ = 0;
  CPath* path_ = nullptr;
  CFeature pending_;
  signed char tangent_state_ = 0;  // 0 not computed, 1 computed, -1 the element has none
  signed char rotary_state_ = 0;   // same convention; the base rules never read it
  // 1 when the buffer is a plain PathBuffer, whose slots need no call; -1 until the first add
  // (a constructor cannot tell).
  signed char plain_ = -1;
  TPt3d start_tangent_;
  TPt3d rotary_dir_;

 private:
  // The general way of add: every rule, the slots, segmenting and take-back.
  bool add_general(const CFeature& element);
  // Notes whether the pending element can take the short way of add: a plain buffer that
  // merges, a line, rapid or circle without custom data, not in place of the path's last element.
  void note_quick_pending();
  // The short way's refusal test (the base rules' own early answers, as QuickRefusal gives them)
  // with what it knows of the pending element; true when the rules would refuse to merge.
  bool quick_refusal(const CFeature& next, double limit, bool& nextLong, bool& nextKnown) const;

  // Set by note_quick_pending, cleared by every other change of the pending element.
  bool quick_ = false;
  // The pending move is longer than the degenerate limit by one coordinate, known for the limit
  // below (NaN: not known, asked of it when the next move comes).
  bool pending_long_ = false;
  double pending_long_limit_ = 0;
  // The off-line test's constants of the tolerance, made once in attach.
  bool far_usable_ = false;
  double far_reach2_ = 0;
  double far_scale_ = 0;

  void write_through(const CFeature& element);
  void take_pending(const CFeature& element);
  void clear_caches() { tangent_state_ = 0; rotary_state_ = 0; }
  bool merge_rules(const CFeature& next, bool& needTakeBack);
  bool same_circle(const CFeature& p, const CFeature& n) const;
};
