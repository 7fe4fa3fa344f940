#include "pathdata/store/path_reader.h"

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_block.h"
#include "pathdata/store/stored_path.h"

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

struct CPathReader::Range {
  Range(CPath* p, int32_t f, int32_t l, int32_t c) : path(p), first(f), last(l), current(c) {}
  CPath* path;
  int32_t first;
  int32_t last;
  int32_t current;
  int32_t previous = -1;  // the index current() gave last, -1 after a reset
  std::unique_ptr<PathReadBlock> block;  // made at the first read
  // The block's element for current while a forward walk goes through the block (null when the
  // block does not hold it, or holds a custom-data element there), the block's end and stamp:
  // next steps it on, so that handing an element out asks only whether the path has changed.
  const PathReadBlock::Element* at = nullptr;
  const PathReadBlock::Element* end = nullptr;
  uint64_t stamp = 0;
  // current is the element after at's: at on by one, or null past the block or at a custom element.
  void step_at() {
    if (at && (++at == end || at->how == PathReadBlock::kCustom)) at = nullptr;
  }
};

CPathReader::CPathReader(CPath* path, int32_t first, int32_t last)
    : range_(new Range(path, first, last, first)) {
  if (last < 0) range_->last = path ? path->count() - 1 : -1;
  reset();
}

CPathReader::CPathReader(const CPathReader& other)
    : range_(new Range(other.range_->path, other.range_->first, other.range_->last, other.range_->current)),
      at_end_(other.at_end_) {}

CPathReader::~CPathReader() { delete range_; }

CPath* CPathReader::path() const { return range_->path; }

void CPathReader::reset() {
  range_->at = nullptr;
  if (range_->last < range_->first) {
    at_end_ = true;
    return;
  }
  range_->current = range_->first;
  range_->previous = -1;
  at_end_ = false;
}

void CPathReader::next() {
  Range& r = *range_;
  const int32_t n = r.current + 1;
  if (n >= r.first && n <= r.last) {
    r.current = n;
    r.step_at();
    return;
  }
  r.at = nullptr;
  if (r.last >= r.first) r.current = r.first;
  at_end_ = true;
}

void CPathReader::prev() {
  range_->at = nullptr;
  if (range_->last < range_->first) return;
  const int32_t p = range_->current - 1;
  range_->current = (p >= range_->first && p <= range_->last) ? p : range_->last;
}

bool CPathReader::seek(int32_t i) {
  if (i < range_->first || i > range_->last) return false;
  range_->at = nullptr;
  range_->current = i;
  at_end_ = false;  // a reader read to its end is on element i again
  return true;
}

// A reader that walks forwards takes its elements from a block decoded ahead; any other access
// (a step back, a seek) reads the one element it asks for, as does a custom-data element.
CFeature& CPathReader::current(CFeature& f) {
  Range& r = *range_;
  // An element of the block, which holds while the path has not changed (a block with elements
  // has a stamp, and a closed path's is 0).
  if (const PathReadBlock::Element* el = r.at) {
    if (r.stamp == r.path->change_stamp()) {
      r.previous = r.current;
      PathReadBlock::Put(*el, f);
      return f;
    }
  }
  return read(f);
}

// Any other element: decoded ahead into a new block when the reader walks forwards, else read
// alone, as is a custom-data element. Kept out of current, whose frame it would widen.
[[gnu::noinline]] CFeature& CPathReader::read(CFeature& f) {
  Range& r = *range_;
  CPath* path = r.path;
  if (!path) {
    f.clear();
    return f;
  }
  const int32_t i = r.current;
  const bool forward = r.previous < 0 || i == r.previous + 1;
  r.previous = i;
  r.at = nullptr;
  // Left unfilled: only the elements a decode writes are read, and a short range writes a few of
  // its 64, so a reader of a small loop need not clear the whole block.
  if (!r.block) r.block = std::make_unique_for_overwrite<PathReadBlock>();
  PathReadBlock& b = *r.block;
  int32_t k = i - b.first;
  if (b.stamp == 0 || b.stamp != path->change_stamp() || k < 0 || k >= b.n) {
    if (!forward || path->decode(i, r.last, b) == 0) {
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
  // The walk goes on through the block from here.
  r.at = &b.e[k];
  r.end = &b.e[b.n];
  r.stamp = b.stamp;
  return f;
}

int32_t CPathReader::index() { return range_->current; }
int32_t CPathReader::first() { return range_->first; }
int32_t CPathReader::last() { return range_->last; }

bool CPathReader::bbox(CBox3d& box) {
  if (!range_->path) return false;
  range_->path->bbox(box, range_->first, range_->last);
  return true;
}

bool CPathReader::bbox_2d(CBox3d& box) {
  if (!range_->path) return false;
  range_->path->bbox_2d(box, range_->first, range_->last);
  return true;
}

CLoopReader* CPathReader::clone() { return new CPathReader(*this); }

bool CPathReader::first_point(TPt3d* point, int32_t* index) {
  if (!range_->path) return false;
  CFeature f;
  for (int32_t i = range_->first; i <= range_->last; ++i) {
    if (!range_->path->get_raw(i, f) || !IsPathMotionType(f.type)) continue;
    if (point) *point = f.start();
    if (index) *index = i;
    return true;
  }
  return false;
}

bool CPathReader::last_point(TPt3d* point, int32_t* index) {
  if (!range_->path) return false;
  CFeature f;
  for (int32_t i = range_->last; i >= range_->first; --i) {
    if (!range_->path->get_raw(i, f) || !IsPathMotionType(f.type)) continue;
    if (point) *point = f.end();
    if (index) *index = i;
    return true;
  }
  return false;
}

bool CPathReader::is_closed(double tolerance) {
  TPt3d a, b;
  if (!first_point(&a, nullptr) || !last_point(&b, nullptr)) return false;
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
         std::fabs(a.z - b.z) <= tolerance;
}

bool CPathReader::has_splines() {
  CPath* p = range_->path;
  if (!p || !p->has_custom_data()) return false;
  for (int32_t i = range_->first; i <= range_->last; ++i) {
    const int32_t t = p->type_at(i);
    if (t == kFeatSpline || t == kFeatSplineIJK) return true;
  }
  return false;
}
