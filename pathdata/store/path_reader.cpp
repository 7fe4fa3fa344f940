#include "pathdata/store/path_reader.h"

#include "geometry/point_compare.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_block.h"
#include "pathdata/store/stored_path.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

bool AccumulateBoxes(CLoopReader& self, CBox3d& box, bool planar) {
  box = CBox3d::Empty();
  std::unique_ptr<CLoopReader> r(self.clone());
  CFeature f;
  bool any = false;
  for (r->reset(); !r->at_end(); r->next()) {
    r->current(f);
    CBox3d eb;
    eb.max.z = eb.min.z = f.start().z;
    if (planar ? f.bbox(eb) : f.bbox_3d(eb)) {
      box.Extend(eb);
      any = true;
    }
  }
  return any;
}

}  // namespace

bool CLoopReader::bbox(CBox3d& box) { return AccumulateBoxes(*this, box, false); }
bool CLoopReader::bbox_2d(CBox3d& box) { return AccumulateBoxes(*this, box, true); }

int32_t CRandomReader::find_first(const std::function<bool(const CFeature&)>& predicate) {
  CFeature f;
  for (reset(); !at_end(); next()) {
    if (predicate(current(f))) return index();
  }
  return -1;
}

CPathReader::CPathReader(CPath* path, int32_t first, int32_t last)
    : path_(path), first_(first), last_(last), cur_(first) {
  if (last < 0) last_ = path ? path->count() - 1 : -1;
  reset();
}

// The copy starts without a block: it decodes its own at its first read.
CPathReader::CPathReader(const CPathReader& other)
    : path_(other.path_), first_(other.first_), last_(other.last_), cur_(other.cur_), at_end_(other.at_end_) {}

CPathReader::~CPathReader() = default;

void CPathReader::reset() {
  at_ = stop_ = nullptr;
  if (last_ < first_) {
    at_end_ = true;
    return;
  }
  cur_ = first_;
  previous_ = -1;
  at_end_ = false;
}

void CPathReader::step() {
  const int32_t n = cur_ + 1;
  if (n >= first_ && n <= last_) {
    cur_ = n;
    at_ = stop_ = nullptr;
    return;
  }
  at_ = stop_ = nullptr;
  if (last_ >= first_) cur_ = first_;
  at_end_ = true;
}

void CPathReader::prev() {
  at_ = stop_ = nullptr;
  if (last_ < first_) return;
  const int32_t p = cur_ - 1;
  cur_ = (p >= first_ && p <= last_) ? p : last_;
}

bool CPathReader::seek(int32_t i) {
  if (i < first_ || i > last_) return false;
  at_ = stop_ = nullptr;
  cur_ = i;
  at_end_ = false;  // a reader read to its end is on element i again
  return true;
}

// A reader that walks forwards takes its elements from a block decoded ahead; any other access
// (a step back, a seek) reads the one element it asks for, as does a custom-data element. Kept
// out of current, whose inline frame it would widen.
[[gnu::noinline]] CFeature& CPathReader::read(CFeature& f) {
  CPath* path = path_;
  if (!path) {
    f.clear();
    return f;
  }
  const int32_t i = cur_;
  at_ = stop_ = nullptr;
  // Left unfilled: only the elements a decode writes are read, and a short range writes a few of
  // its 64, so a reader of a small loop need not clear the whole block.
  if (!block_) block_ = std::make_unique_for_overwrite<PathReadBlock>();
  PathReadBlock& b = *block_;
  // Forwards: on from the element read here last, or from the block's end, which a walk
  // through the block reaches without coming here.
  const bool forward = previous_ < 0 || i == previous_ + 1 || (b.stamp != 0 && i == b.first + b.n);
  previous_ = i;
  int32_t k = i - b.first;
  if (b.stamp == 0 || b.stamp != path->change_stamp() || k < 0 || k >= b.n) {
    if (!forward || path->decode(i, last_, b) == 0) {
      path->get(i, f);
      return f;
    }
    k = 0;
  }
  if (b.e[k].how == PathReadBlock::kCustom) {
    path->get(i, f);
    return f;
  }
  b.put(k, f);
  // The walk goes on through the block from here, up to the block's or the range's end or the
  // element before a custom-data one.
  int32_t stop = std::min(b.n - 1, last_ - b.first);
  if (b.custom) {
    for (int32_t j = k + 1; j <= stop; ++j) {
      if (b.e[j].how == PathReadBlock::kCustom) {
        stop = j - 1;
        break;
      }
    }
  }
  at_ = &b.e[k];
  stop_ = &b.e[stop];
  stamp_ = b.stamp;
  return f;
}

bool CPathReader::bbox(CBox3d& box) {
  if (!path_) return false;
  path_->bbox(box, first_, last_);
  return true;
}

bool CPathReader::bbox_2d(CBox3d& box) {
  if (!path_) return false;
  path_->bbox_2d(box, first_, last_);
  return true;
}

CLoopReader* CPathReader::clone() { return new CPathReader(*this); }

bool CPathReader::first_point(TPt3d* point, int32_t* index) {
  if (!path_) return false;
  CFeature f;
  for (int32_t i = first_; i <= last_; ++i) {
    if (!path_->get_raw(i, f) || !IsPathMotionType(f.type)) continue;
    if (point) *point = f.start();
    if (index) *index = i;
    return true;
  }
  return false;
}

bool CPathReader::last_point(TPt3d* point, int32_t* index) {
  if (!path_) return false;
  CFeature f;
  for (int32_t i = last_; i >= first_; --i) {
    if (!path_->get_raw(i, f) || !IsPathMotionType(f.type)) continue;
    if (point) *point = f.end();
    if (index) *index = i;
    return true;
  }
  return false;
}

bool CPathReader::is_closed(double tolerance) {
  TPt3d a, b;
  if (!first_point(&a, nullptr) || !last_point(&b, nullptr)) return false;
  return PointsEqualWithin(a, b, tolerance);
}

bool CPathReader::has_splines() {
  CPath* p = path_;
  if (!p || !p->has_custom_data()) return false;
  for (int32_t i = first_; i <= last_; ++i) {
    const int32_t t = p->type_at(i);
    if (t == kFeatSpline || t == kFeatSplineIJK) return true;
  }
  return false;
}
