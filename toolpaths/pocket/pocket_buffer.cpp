#include "toolpaths/pocket/pocket_buffer.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/pockets/reader_scans.h"
#include "toolpaths/pocket/control_features.h"

CPocketBuffer::CPocketBuffer(CPath* path) : PathBuffer(path, PathBufParams()) {}

CPocketBuffer::~CPocketBuffer() {
  // The base destructor only flushes its own pending element: the latches go out here.
  sync();
}

bool CPocketBuffer::same_attrs(const CFeature& a, const CFeature& b) { return IsLinkFeature(a) == IsLinkFeature(b); }

void CPocketBuffer::offer(Latch& latch, int32_t code, double value) {
  if (latch.pending && (code != latch.code || value != latch.value)) {
    latch.pending = false;
    latch.code = latch.previous_code;
    latch.value = latch.previous_value;
  }
  if (code == latch.code && value == latch.value) return;
  latch.previous_code = latch.code;
  latch.previous_value = latch.value;
  latch.code = code;
  latch.value = value;
  latch.pending = true;
}

void CPocketBuffer::flush_latch(Latch& latch) {
  if (!latch.pending) return;
  // The sync writes the pending element first; when it is not re-entered it flushes the latches
  // itself, in their order, and this one is no longer pending afterwards.
  sync();
  if (!latch.pending) return;
  latch.pending = false;
  if (path_ == nullptr) return;
  CFeature f;
  MakeControlFeature(PendingControl{latch.code, latch.value}, f);
  path_->append(f);
}

bool CPocketBuffer::add(const CFeature& element) {
  if (element.type == kFeatCTool) {
    const int32_t code = element.u.ctool.code;
    if (code == StartEntryCT || code == EndEntryCT) {
      offer(entry_, code, 0.0);
      return true;
    }
    if (code == UserFeedCT) {
      offer(entry_, code, ControlFeatureValue(element));
      return true;
    }
    if (code == CRCOnCT || code == CRCRevCT || code == CRCOffCT) {
      offer(comp_, code, 0.0);
      return true;
    }
  }
  flush_latch(entry_);
  flush_latch(comp_);

  if (element.type == kFeatCircle) {
    const TPt3d s = element.start(), e = element.end();
    const double dx = std::fabs(s.x - e.x), dy = std::fabs(s.y - e.y);
    const double near = xAccuracy, same = 0.0002 * xAccuracy;
    if (dx <= near && dy <= near && !(dx <= same && dy <= same)) {
      // An arc that almost closes on itself is a short chord, not a full circle.
      CFeature line(element);
      line.set_type(kFeatLine);
      return PathBuffer::add(line);
    }
  }
  return PathBuffer::add(element);
}

void CPocketBuffer::sync() {
  if (syncing_) return;
  syncing_ = true;
  PathBuffer::sync();
  flush_latch(entry_);
  flush_latch(comp_);
  syncing_ = false;
}
