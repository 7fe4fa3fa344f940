/*
 * Keeps a planar region as a list of index ranges, one per shape, into a path of features that the
 * region owns or borrows. Shapes are written through a buffering writer between begin_shape and
 * end_shape, and path() flushes that writer before handing the path out. Boxes are worked out on
 * demand and cached, so a change of ranges or coordinates has to correct or drop them. The nesting
 * functions count the loops around each shape and order the list so that an outer shape is
 * followed by its islands, the order that grouping and point tests rely on.
 */
#include "pathdata/regions/path_region.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/pocketgraph/pocket_loop_graph.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/togeometry/path_to_geometry.h"

namespace {

// The loop tests read a shape through a segmenting reader, so that splines are seen as chords
// within ten times the coincidence tolerance.
constexpr int kLoopSegMode = 1;
double LoopSegTolerance() { return 10 * xAccuracy; }

CBox3d EmptyBoxAt(double z) {
  CBox3d b;
  b.max.z = z;
  b.min.z = z;
  return b;
}

// Widens box in x and y only.
void WidenXY(CBox3d& box, const CBox3d& other) {
  if (other.IsEmpty()) return;
  box.max.x = std::max(box.max.x, other.max.x);
  box.max.y = std::max(box.max.y, other.max.y);
  box.min.x = std::min(box.min.x, other.min.x);
  box.min.y = std::min(box.min.y, other.min.y);
}

bool BoxesOverlapXY(const CBox3d& a, const CBox3d& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

void SetBoxZ(CBox3d& b, double z) {
  b.max.z = z;
  b.min.z = z;
}

void MirrorBoxAxis(CBox3d& b, int axis, double value) {
  double& mx = axis == 0 ? b.max.x : b.max.y;
  double& mn = axis == 0 ? b.min.x : b.min.y;
  // Both old limits are saved first because each new one comes from the opposite old one: 1 to 4
  // mirrored at 5 gives a maximum of 10 - 1 = 9 and a minimum of 10 - 4 = 6.
  const double oldMax = mx, oldMin = mn;
  mx = 2 * value - oldMin;
  mn = 2 * value - oldMax;
}

double BuildAngTolerance() { return 2.6e-7 * 180.0 / PI; }

// The path handed out for a region without one: open never, empty always.
CPath& SharedEmptyPath() {
  // Never deleted, so the reference stays good even while other static objects are being
  // destroyed. Every region without a path shares it, so callers must not write to it.
  static CPath* empty = new CPath();
  return *empty;
}

}  // namespace

// ---------------------------------------------------------------- CPathShape

const CBox3d& CPathShape::bbox(CPath* path) {
  // The cache does not notice a changed range or path: whoever changes either must clear box_valid
  // or correct the box. An empty range leaves the box empty, and that result is cached too.
  if (!box_valid) {
    CBox3d b;
    if (path && last >= first) path->bbox_2d(b, first, last);
    box = b;
    box_valid = 1;
  }
  return box;
}

void CPathShape::copy_to(CPath& from, CPath& to) const {
  if (last >= first) from.copy_to(to, first, last);
}

void CPathShape::update_closed(CPath* path) {
  closed = 0;
  if (!path || last < first) return;
  TPt3d a, b;
  int32_t ia = -1, ib = -1;
  if (!path->first_point_from(first, &a, &ia) || ia > last) return;
  if (!path->last_point_upto(last, &b, &ib) || ib < first) return;
  // Only x and y are compared, so a loop whose ends differ in height alone still counts as closed.
  closed = std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
}

// ---------------------------------------------------------------- shape readers

namespace {
// A reader's range for a shape; an empty shape gets a range that reads nothing (a negative last
// would mean "to the path's end").
int32_t ReaderFirst(const CPathShape& s) { return s.last < s.first ? 1 : s.first; }
int32_t ReaderLast(const CPathShape& s) { return s.last < s.first ? 0 : s.last; }
}  // namespace

// Keeps a pointer to the entry in the region's shape list, so the reader must be gone before that
// list grows, is swapped or is cleared.
CPathShapeReader::CPathShapeReader(CPathRgn& region, int32_t shape)
    : CPathReader(region.get_path(), ReaderFirst(region.shapes()[size_t(shape)]),
                  ReaderLast(region.shapes()[size_t(shape)])),
      shape_(&region.shapes()[size_t(shape)]) {}

bool CPathShapeReader::bbox_2d(CBox3d& box) {
  box = shape_->bbox(path());
  return true;
}

CLoopReader* CPathShapeReader::clone() { return new CPathShapeReader(*this); }

// ---------------------------------------------------------------- CPathRgn

CPathRgn::CPathRgn() = default;

CPathRgn::CPathRgn(int32_t direction, double z) : direction_(direction), z_(z) {}

CPathRgn::CPathRgn(CPath* path, int32_t direction, double z)
    : owns_path_(path == nullptr), path_(path), direction_(direction), z_(z) {}

CPathRgn::CPathRgn(const CPathRgn& other) { *this = other; }

CPathRgn::~CPathRgn() { release_path(); }

void CPathRgn::release_path() {
  if (!path_) return;
  // The writer goes first because deleting it flushes held features into the path, which must
  // still exist.
  delete writer_;
  writer_ = nullptr;
  if (owns_path_) {
    path_->close();
    delete path_;
  }
  path_ = nullptr;
  owns_path_ = 1;
}

void CPathRgn::ensure_path() {
  if (path_) return;
  path_ = new CPath();
  path_->open(2, -1);
}

void CPathRgn::begin_shape(bool closed, bool outer, int32_t first) {
  begin_shape_with(closed, outer, first,
                   PathBufParams(1, 1, 1, xAccuracy, BuildAngTolerance()));
}

void CPathRgn::begin_shape_with(bool closed, bool outer, int32_t first,
                                const PathBufParams& params) {
  ensure_path();
  delete writer_;  // at most one writer: an unfinished one is flushed
  writer_ = new PathBuffer(path_, params);
  // Counted only after the old writer is gone, since its flush can append features that would
  // otherwise fall into the new shape.
  if (first < 0) first = path_->count();
  shapes_.emplace_back(closed, outer, first);
}

void CPathRgn::add(const CFeature& f) {
  if (writer_) writer_->add(f);
}

bool CPathRgn::end_shape() {
  if (!writer_) return false;
  // Deleting flushes the writer, so the count below is final. With first at 5, a count of 8 gives
  // last 7; a count still at 5 gives last 4, and the empty entry is removed again.
  delete writer_;
  writer_ = nullptr;
  if (shapes_.empty()) return false;
  CPathShape& s = shapes_.back();
  s.last = path_->count() - 1;
  if (s.last < s.first) {
    shapes_.pop_back();
    return false;
  }
  invalidate_box();
  return true;
}

bool CPathRgn::add_shape(CLoopReader& reader, bool closed, bool outer) {
  return add_shape_with(reader, PathBufParams(1, 1, 1, xAccuracy, BuildAngTolerance()), closed,
                        outer);
}

bool CPathRgn::add_shape_with(CLoopReader& reader, const PathBufParams& params, bool closed,
                              bool outer) {
  begin_shape_with(closed, outer, -1, params);
  {
    EndShapeOnExit guard(*this);
    CFeature f;
    for (reader.reset(); !reader.at_end(); reader.next()) add(reader.current(f));
    return end_shape();
  }
}

bool CPathRgn::add_shape_clean(CLoopReader& reader, const PathBufParams& params, bool closed, bool outer) {
  return add_shape_with(reader, params, closed, outer);
}

bool CPathRgn::add_range(bool closed, bool outer, int32_t first, int32_t last) {
  if (!path_) return false;
  if (last < 0) last = path_->count() - 1;
  if (last < first || first < 0 || last >= path_->count()) return false;
  CPathShape s(closed, outer, first);
  s.last = last;
  shapes_.push_back(s);
  invalidate_box();
  return true;
}

void CPathRgn::add_box_shape(const CBox3d& box, int mark, bool same_direction) {
  // An island runs against the region: with direction 1 it gets 0, and with 0 it gets 1.
  const int32_t orient = same_direction ? direction_ : int32_t(direction_ != 1);
  BoxOutlineSpec spec;
  spec.selector = orient == 1 ? 1 : 0;
  spec.height = z_;
  int32_t word = 0, kind = 0;
  SetNibbleInPair(word, kind, 0, mark, false);
  spec.attr = word;
  ensure_path();
  const int32_t first = path_->count();
  AppendBoxOutline(box, spec, *path_);
  add_range(true, same_direction, first, path_->count() - 1);
}

CPath* CPathRgn::path() {
  if (!path_) return &SharedEmptyPath();
  if (writer_) writer_->sync();
  return path_;
}

const CBox3d& CPathRgn::bbox() {
  if (!box_valid_) {
    CBox3d b = EmptyBoxAt(z_);
    CPath* p = path();
    for (CPathShape& s : shapes_) WidenXY(b, s.bbox(p));
    box_ = b;
    box_valid_ = 1;
  }
  return box_;
}

bool CPathRgn::has_splines() {
  if (!path_ || !path_->is_open()) return false;
  CPath* p = path();
  for (const CPathShape& s : shapes_) {
    for (int32_t i = s.first; i <= s.last; ++i) {
      const int32_t t = p->type_at(i);
      if (t == kFeatSpline || t == kFeatSplineIJK) return true;
    }
  }
  return false;
}

void CPathRgn::reset(int32_t direction, double z) {
  release_path();
  shapes_.clear();
  direction_ = direction;
  z_ = z;
  invalidate_box();
}

void CPathRgn::attach(CPath* path, int32_t direction, double z) {
  // Releases the current path, so the one passed in must not be the path this region already owns.
  reset(direction, z);
  if (path) {
    path_ = path;
    owns_path_ = 0;
  }
}

CPathRgn& CPathRgn::operator=(const CPathRgn& other) {
  // copy_from frees this region's path before it reads the other, so assigning a region to itself
  // has to stop here.
  if (this == &other) return *this;
  copy_from(other);
  return *this;
}

void CPathRgn::copy_from(const CPathRgn& other_c) {
  CPathRgn& other = const_cast<CPathRgn&>(other_c);  // syncing its writer changes nothing seen
  release_path();
  shapes_.clear();
  direction_ = other.direction_;
  z_ = other.z_;
  box_valid_ = other.box_valid_;
  box_ = other.box_;
  owns_path_ = 1;
  // An owned path is copied whole, which keeps the shape indices valid. A borrowed one may hold
  // much that is not this region's, so only the features of its shapes are taken and the indices
  // are counted afresh.
  if (other.owns_path_) {
    shapes_ = other.shapes_;
    if (other.path_) {
      ensure_path();
      other.path()->copy_to(*path_);
    }
  } else {
    for (int32_t i = 0; i < other.shape_count(); ++i) append_shape(other, i, false);
  }
}

void CPathRgn::swap(CPathRgn& other) {
  std::swap(owns_path_, other.owns_path_);
  std::swap(path_, other.path_);
  std::swap(writer_, other.writer_);
  std::swap(direction_, other.direction_);
  std::swap(z_, other.z_);
  shapes_.swap(other.shapes_);
  std::swap(box_valid_, other.box_valid_);
  std::swap(box_, other.box_);
}

void CPathRgn::append_shape(CPathRgn& src, int32_t shape, bool reverse) {
  if (shape < 0 || shape >= src.shape_count()) return;
  // A copy, because src may be this region: begin_shape then grows the list and a reference into
  // it could dangle.
  const CPathShape s = src.shapes_[size_t(shape)];
  CPath* from = src.path();
  begin_shape(s.closed, s.outer, -1);
  bool added;
  {
    EndShapeOnExit guard(*this);
    CFeature f;
    if (reverse) {
      for (int32_t i = s.last; i >= s.first; --i) {
        if (!from->get(i, f)) continue;
        f.reverse();
        add(f);
      }
    } else {
      for (int32_t i = s.first; i <= s.last; ++i) {
        if (from->get(i, f)) add(f);
      }
    }
    added = end_shape();
  }
  // When nothing was added, the last entry is some older shape, or there is none, and must not be
  // written to.
  if (added) {
    CPathShape& d = shapes_.back();
    if (s.box_valid) d.set_box(s.box);
    d.tag = s.tag;
  }
}

void CPathRgn::append_region(CPathRgn& other) {
  if (&other == this) return;
  // Each append that adds a shape drops the region's box, so both boxes are saved here and joined
  // afterwards instead of being worked out again.
  const bool bothValid = box_valid_ && other.box_valid_;
  const CBox3d mine = box_, theirs = other.box_;
  const bool rev = direction_ != other.direction_;
  for (int32_t i = 0; i < other.shape_count(); ++i) append_shape(other, i, rev);
  if (bothValid) {
    box_ = mine;
    WidenXY(box_, theirs);
    box_valid_ = 1;
  }
}

void CPathRgn::set_z(double z) {
  z_ = z;
  if (box_valid_) SetBoxZ(box_, z);
  for (CPathShape& s : shapes_) {
    if (s.box_valid) SetBoxZ(s.box, z);
  }
  // Going through path() flushes the writer first, so features still held back get the new height
  // too.
  if (path_) path()->set_coord(2, z);
}

void CPathRgn::reverse(bool keep_order) {
  direction_ = direction_ != 1;
  if (!path_ || shapes_.empty()) return;
  CPath* p = path();
  // The whole path is turned, so every index is counted from the other end: in a path of 10
  // features, shape 2 to 4 becomes 5 to 7.
  p->reverse();
  const int32_t n = p->count();
  for (CPathShape& s : shapes_) {
    const int32_t f = s.first;
    s.first = n - 1 - s.last;
    s.last = n - 1 - f;
  }
  if (keep_order) return;
  // Groups (an outer shape and the islands after it) from the last to the first, islands
  // reversed; shapes ahead of the first outer one belong to no group and are dropped.
  std::vector<CPathShape> out;
  // With A and B outer, the list A, a1, a2, B, b1 comes out as B, b1, A, a2, a1.
  int32_t end = int32_t(shapes_.size());
  for (int32_t i = end - 1; i >= 0; --i) {
    if (!shapes_[size_t(i)].outer) continue;
    out.push_back(shapes_[size_t(i)]);
    for (int32_t k = end - 1; k > i; --k) out.push_back(shapes_[size_t(k)]);
    end = i;
  }
  shapes_.swap(out);
}

void CPathRgn::transform(const trMatrix& mat) {
  if (mat.cls == kMatIdentity || !path_) return;
  CPath* from = path();
  CPath* fresh = new CPath();
  fresh->open(2, -1);
  for (CPathShape& s : shapes_) {
    const int32_t first = fresh->count();
    if (s.last >= s.first) from->copy_transformed_to(*fresh, mat, s.first, s.last);
    s.last = fresh->count() - 1;
    s.first = first;
  }
  release_path();
  path_ = fresh;
  owns_path_ = 1;
  // A box carried through a skew need not fit the shape any more, so it is dropped and worked out
  // from the features at the next request.
  const bool recompute = (mat.cls & kMatSkew) != 0;
  auto fix = [&](uint8_t& valid, CBox3d& b) {
    if (!valid) return;
    if (recompute)
      valid = 0;
    else
      TransformBBox(b, mat);
  };
  fix(box_valid_, box_);
  for (CPathShape& s : shapes_) fix(s.box_valid, s.box);
  bool mirrored = false;
  // A mirror image runs the other way round, so the stored direction has to follow the features.
  if (MatrixPlanar(mat, &mirrored) && mirrored) direction_ = direction_ != 1;
}

void CPathRgn::mirror(int axis, double value) {
  if (axis != 0 && axis != 1) return;
  direction_ = direction_ != 1;
  if (path_) path()->mirror(axis, value);
  if (box_valid_) MirrorBoxAxis(box_, axis, value);
  for (CPathShape& s : shapes_) {
    if (s.box_valid) MirrorBoxAxis(s.box, axis, value);
  }
}

void CPathRgn::mark_all() {
  if (shapes_.empty() || !path_) return;
  CPath* p = path();
  CFeature f;
  for (int32_t i = 0; i < p->count(); ++i) {
    if (!p->get(i, f) || !IsPathMotionType(f.type)) continue;
    f.u.std_feat.attr = 0;
    f.u.std_feat.attr_kind = 11;
    f.set_nibble(0, 1, false);
    f.u.std_feat.generated = 0;
    p->put(i, f);
  }
}

bool CPathRgn::segment_splines(double tolerance) {
  // A borrowed path is not replaced; false also means there was no spline to cut.
  if (!owns_path_ || !has_splines()) return false;
  CPathRgn fresh(direction_, z_);
  PathBufParams params(0, 1, 0, tolerance, BuildAngTolerance());  // segmentation 0 cuts curves
  for (int32_t i = 0; i < shape_count(); ++i) {
    CPathShapeReader r(*this, i);
    fresh.add_shape_with(r, params, shapes_[size_t(i)].closed, shapes_[size_t(i)].outer);
  }
  swap(fresh);
  return true;
}

void CPathRgn::make_geometry() {
  MakeGeoOptions o;
  o.draw = 1;
  o.jointTol = 2e-4 * UnitTolerance();
  for (int32_t i = 0; i < shape_count(); ++i) {
    CPathShapeReader r(*this, i);
    o.closeChain = shapes_[size_t(i)].closed != 0 ? 1 : 0;
    r.make_geometry(o);
  }
}

void CPathRgn::clean_single_loop() {
  if (!path_ || shapes_.empty()) return;
  // path() flushes the writer into the old path before the cleaning reads it. Only the first entry
  // is fitted to the new path below, so the region must have just one shape.
  CPath* old = path();
  const bool owned = owns_path_;
  CPath* fresh = new CPath();
  fresh->open(2, -1);
  if (RegionEngineHooks::Get().cleanLoopPath) RegionEngineHooks::Get().cleanLoopPath(*old, *fresh, direction_);
  delete writer_;
  writer_ = nullptr;
  path_ = fresh;
  owns_path_ = 1;
  shapes_[0].first = 0;
  shapes_[0].last = fresh->count() - 1;
  shapes_[0].box_valid = 0;
  invalidate_box();
  if (owned) {
    old->close();
    delete old;
  }
}

void RebuildRgnLoops(CPathRgn& source, CPathRgn& target) {
  PocketLoopBuilder builder;
  PockLoopBuildFromRgn(builder, source, target);
}

void CPathRgn::offset(double distance, int32_t option, CInterrupter* interrupter, const CAttStamper* stamper) {
  if (shapes_.empty() || std::fabs(distance) < 0.1 * xAccuracy) return;
  CPathRgn fresh;
  offset_to(fresh, distance, option, interrupter, stamper);
  swap(fresh);
}

void CPathRgn::offset_to(CPathRgn& target, double distance, int32_t option,
                         CInterrupter* interrupter, const CAttStamper* stamper) {
  if (&target == this) {
    offset(distance, option, interrupter, stamper);
    return;
  }
  if (shapes_.empty()) {
    target = *this;
    return;
  }
  // Too small to move anything: a region whose first shape is closed is copied as it stands, an
  // open one gives an empty target of the same direction and height.
  if (std::fabs(distance) < 0.1 * xAccuracy) {
    if (shapes_[0].closed)
      target = *this;
    else
      target.reset(direction_, z_);
    return;
  }
  // True when the sign of the distance and the direction agree: 2 with direction 1, or -2 with
  // direction 0; 2 with direction 0 gives false.
  const bool side = !((distance > 0) != (direction_ == 1));
  target.reset(direction_, z_);
  if (RegionEngineHooks::Get().offsetRegion) RegionEngineHooks::Get().offsetRegion(*this, target, std::fabs(distance), option, side,
                                        interrupter, stamper);
}

void CPathRgn::extract_group(int32_t i, CPathRgn& out) {
  out.release_path();
  // out borrows the path, so its shape indices hold unchanged, but it must not be used after this
  // region replaces or frees that path.
  out.attach(path_, direction_, z_);
  if (i < 0 || i >= shape_count()) return;
  out.shapes_.push_back(shapes_[size_t(i)]);
  for (size_t k = size_t(i) + 1; k < shapes_.size() && !shapes_[k].outer; ++k)
    out.shapes_.push_back(shapes_[k]);
}

CPathRgn CPathRgn::copy_at_z(double z) const {
  CPathRgn r(*this);
  r.set_z(z);
  return r;
}
CPathRgn CPathRgn::reversed_copy(bool keep_order) const {
  CPathRgn r(*this);
  r.reverse(keep_order);
  return r;
}
CPathRgn CPathRgn::transformed_copy(const trMatrix& mat) const {
  CPathRgn r(*this);
  r.transform(mat);
  return r;
}
CPathRgn CPathRgn::mirrored_copy(int axis, double value) const {
  CPathRgn r(*this);
  r.mirror(axis, value);
  return r;
}

void CPathRgn::shift_z_boxes(const trMatrix& mat) {
  // Only the height and the cached boxes move here; the features are not touched, so the caller
  // has to see to the path itself.
  z_ += mat.m[2][3];
  if (box_valid_) TransformBBox(box_, mat);
  for (CPathShape& s : shapes_) {
    if (s.box_valid) TransformBBox(s.box, mat);
  }
}

// ---------------------------------------------------------------- orientation and nesting

std::vector<int32_t> CPathRgn::measure_shape_dirs() {
  std::vector<int32_t> dirs;
  for (int32_t i = 0; i < shape_count(); ++i) {
    CPathShapeReader r(*this, i);
    CSegReader seg(r, LoopSegTolerance(), kLoopSegMode);
    int dir = 2;
    // 2 stands for a direction that could not be decided; it is still stored, so that dirs stays
    // in step with the shape indices.
    dirs.push_back(seg.is_clockwise(dir) ? dir : 2);
  }
  return dirs;
}

std::vector<int32_t> CPathRgn::flag_shape_dirs() const {
  std::vector<int32_t> dirs;
  for (const CPathShape& s : shapes_) dirs.push_back(s.outer ? direction_ : int32_t(direction_ != 1));
  return dirs;
}

bool CPathRgn::containment(int policy, const std::vector<int32_t>& dirs,
                           std::vector<std::vector<int32_t>>& lists) {
  const int32_t n = shape_count();
  // lists[i] collects the shapes that hold shape i, so its size is the nesting depth: a loop
  // within a hole within an outer shape has two.
  lists.assign(size_t(n), {});
  std::vector<int32_t> partner(size_t(n), -1);
  const double tol = LoopSegTolerance();
  CPath* p = path();
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = i + 1; j < n; ++j) {
      if (!BoxesOverlapXY(shapes_[size_t(i)].bbox(p), shapes_[size_t(j)].bbox(p))) continue;
      CPathShapeReader ri(*this, i), rj(*this, j);
      CSegReader si(ri, tol, kLoopSegMode), sj(rj, tol, kLoopSegMode);
      // Undecided: every point of one loop lies on the other, so the two coincide.
      bool coinI = false, coinJ = false;
      if (LoopInsideLoop(si, sj, dirs[size_t(i)], &coinI) && !coinI) {
        lists[size_t(i)].push_back(j);
        continue;
      }
      if (LoopInsideLoop(sj, si, dirs[size_t(j)], &coinJ) && !coinJ) {
        lists[size_t(j)].push_back(i);
        continue;
      }
      if (!(coinI && coinJ)) continue;
      switch (policy) {
        // The later of two equal loops counts as lying inside the earlier, so shapes 0 and 1 alone
        // get depths 0 and 1.
        case 0:
        case 2:
          lists[size_t(j)].push_back(i);
          break;
        case 1:
          return false;
        case 3:
          // Equal loops are accepted only as a pair of opposite directions; a third one on the
          // same line fails the whole test.
          if (dirs[size_t(i)] == dirs[size_t(j)] || partner[size_t(i)] >= 0 ||
              partner[size_t(j)] >= 0)
            return false;
          partner[size_t(i)] = j;
          partner[size_t(j)] = i;
          break;
        default:
          break;
      }
    }
  }
  // Settled only now because it needs the depth of i from the comparisons above. With i at depth 0
  // and running in the region's direction, q goes inside it; with i running the other way, i goes
  // inside q.
  if (policy == 3) {
    for (int32_t i = 0; i < n; ++i) {
      const int32_t q = partner[size_t(i)];
      if (q <= i) continue;
      const bool odd = lists[size_t(i)].size() % 2 == 1;
      if (odd != (dirs[size_t(i)] == direction_))
        lists[size_t(q)].push_back(i);
      else
        lists[size_t(i)].push_back(q);
    }
  }
  return true;
}

bool CPathRgn::nesting_order(int policy, bool use_flags, std::vector<ShapeNestRec>& records) {
  records.clear();
  const int32_t n = shape_count();
  if (n == 0) return true;
  const std::vector<int32_t> dirs = use_flags ? flag_shape_dirs() : measure_shape_dirs();
  if (dirs.back() == 2) return false;
  std::vector<std::vector<int32_t>> lists;
  if (!containment(policy, dirs, lists)) return false;
  std::vector<bool> taken(size_t(n), false);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t depth = int32_t(lists[size_t(i)].size());
    if (taken[size_t(i)] || depth % 2 != 0) continue;
    taken[size_t(i)] = true;
    // A shape of undecided direction is left out of the records; apply_orientation then refuses
    // them because the counts differ.
    if (dirs[size_t(i)] == 2) continue;
    records.push_back({i, depth, dirs[size_t(i)]});
    for (int32_t k = 0; k < n; ++k) {
      const auto& l = lists[size_t(k)];
      // Depth one greater and i among the holders marks a direct island. For depths 0, 1 and 2
      // nested in a row, shape 0 takes 1, while 2 starts a group of its own.
      if (taken[size_t(k)] || int32_t(l.size()) != depth + 1) continue;
      if (std::find(l.begin(), l.end(), i) == l.end()) continue;
      taken[size_t(k)] = true;
      if (dirs[size_t(k)] == 2) continue;
      records.push_back({k, depth + 1, dirs[size_t(k)]});
    }
  }
  return true;
}

void CPathRgn::reorder_shapes(const std::vector<ShapeNestRec>& records) {
  std::vector<CPathShape> out;
  out.reserve(records.size());
  for (const ShapeNestRec& r : records) {
    CPathShape s = shapes_[size_t(r.index)];
    s.outer = r.depth % 2 == 0;
    out.push_back(s);
  }
  shapes_.swap(out);
}

void CPathRgn::rebuild_oriented(const std::vector<ShapeNestRec>& records) {
  CPathRgn fresh(direction_, z_);
  for (const ShapeNestRec& r : records) {
    const bool even = r.depth % 2 == 0;
    const int32_t want = even ? direction_ : int32_t(direction_ != 1);
    // Reversed only if it runs the wrong way: in a region of direction 1, a shape at depth 1 must
    // run 0, so one measured as 1 is turned.
    fresh.append_shape(*this, r.index, r.orientation != want);
    if (fresh.shape_count() > 0) fresh.shapes_.back().outer = even;
  }
  swap(fresh);
}

bool CPathRgn::apply_orientation(const std::vector<ShapeNestRec>& records, int policy) {
  if (shapes_.empty()) return true;
  if (records.size() != shapes_.size()) return false;
  auto consistent = [&](int32_t d) {
    for (const ShapeNestRec& r : records) {
      const int32_t want = r.depth % 2 == 0 ? d : int32_t(d != 1);
      if (r.orientation != want) return false;
    }
    return true;
  };
  if (consistent(direction_)) {
    reorder_shapes(records);
    return true;
  }
  switch (policy) {
    case 0:
      rebuild_oriented(records);
      return true;
    case 1:
    case 2:
      // All shapes run consistently but against the stored direction: turning that one value is
      // enough and leaves the features alone.
      if (consistent(int32_t(direction_ != 1))) {
        direction_ = direction_ != 1;
        reorder_shapes(records);
        return true;
      }
      if (policy == 1) return false;
      rebuild_oriented(records);
      return true;
    case 3:
      return false;
    default:
      return true;
  }
}

bool CPathRgn::orient_shapes(int policy) {
  std::vector<ShapeNestRec> records;
  if (!nesting_order(policy, false, records)) return false;
  return apply_orientation(records, policy);
}

bool CPathRgn::invert(const CBox3d* box, int mark) {
  int32_t outers = 0;
  for (const CPathShape& s : shapes_) outers += s.outer ? 1 : 0;
  bool inverted = false;
  if (!shapes_.empty() && shapes_[0].outer && outers == 1) {
    const CBox3d& b = shapes_[0].bbox(path());
    // The default frame below reaches 10000, so when it is the first and only outer shape it is
    // recognised here and taken off instead of being framed again.
    inverted = b.max.x >= 3999 && b.max.y >= 3999 && b.min.x <= -3999 && b.min.y <= -3999;
  }
  // Work on a copy so that a failed nesting leaves the region as it was.
  CPathRgn work(*this);
  if (inverted) {
    work.shapes_.erase(work.shapes_.begin());
  } else {
    CBox3d frame;
    if (box) {
      frame = *box;
    } else {
      frame.min = {-10000, -10000, z_};
      frame.max = {10000, 10000, z_};
    }
    // Added as an island that runs against the present direction; once the direction is flipped it
    // runs as an outer shape should, with nothing reversed.
    work.add_box_shape(frame, mark, false);
  }
  work.invalidate_box();
  std::vector<ShapeNestRec> records;
  if (!work.nesting_order(1, !inverted, records)) return false;
  work.direction_ = work.direction_ != 1;
  // Policy 3 reverses nothing: the shapes must already fit the new direction.
  if (!work.apply_orientation(records, 3)) return false;
  swap(work);
  return true;
}

bool CPathRgn::contains_point(const TPt3d& point, bool* on_boundary) {
  if (on_boundary) *on_boundary = false;
  const double tol = LoopSegTolerance();
  // 0 outside, 1 inside, 2 on the loop.
  auto where_in = [&](int32_t k) {
    CPathShapeReader r(*this, k);
    CSegReader seg(r, tol, kLoopSegMode);
    bool on = false;
    // PointInLoop returns true for a point outside, despite its name, and reports the boundary
    // through on, which takes precedence.
    const bool outside = PointInLoop(point, seg, on);
    return on ? 2 : outside ? 0 : 1;
  };
  const int32_t n = shape_count();
  for (int32_t i = 0; i < n; ++i) {
    if (!shapes_[size_t(i)].outer) continue;
    const int where = where_in(i);
    if (where == 2) {
      if (on_boundary) *on_boundary = true;
      return false;
    }
    if (where != 1) continue;
    bool inIsland = false;
    // The islands of an outer shape are the entries up to the next outer one, so this relies on
    // the grouped order.
    for (int32_t k = i + 1; k < n && !shapes_[size_t(k)].outer; ++k) {
      const int w = where_in(k);
      if (w == 2) {
        if (on_boundary) *on_boundary = true;
        return false;
      }
      if (w == 1) {
        inIsland = true;
        break;
      }
    }
    // A point inside an island is not lost yet: a later outer shape may lie within that island.
    if (!inIsland) return true;
  }
  return false;
}

// ---------------------------------------------------------------- box outline

void AppendBoxOutline(const CBox3d& box, const BoxOutlineSpec& spec, CPath& path) {
  const double h = spec.height;
  const TPt3d c0{box.min.x, box.min.y, h}, c2{box.max.x, box.max.y, h};
  const TPt3d xFirst{box.max.x, box.min.y, h}, yFirst{box.min.x, box.max.y, h};
  // For a box from 0,0 to 4,2, selector 1 goes to 4,0, then 4,2 and 0,2, counter-clockwise with x
  // to the right and y up; any other value goes to 0,2 first and runs clockwise.
  const TPt3d corners[5] = {c0, spec.selector == 1 ? xFirst : yFirst, c2,
                            spec.selector == 1 ? yFirst : xFirst, c0};
  for (int k = 0; k < 4; ++k) {
    CFeature f;
    f.set_type(kFeatLine);
    f.init_attributes();
    f.set_start(corners[k]);
    f.set_end(corners[k + 1]);
    f.u.std_feat.corner = 2;
    if (spec.attr >= 0) {
      f.u.std_feat.attr = spec.attr;
      f.u.std_feat.attr_kind = 11;
    }
    path.append(f);
  }
}


// One set for the whole program, made at the first call. The callers above test a hook before
// using it; when it is unset, their new path or region stays empty.
RegionEngineHooks& RegionEngineHooks::Get() {
  static RegionEngineHooks hooks;
  return hooks;
}
