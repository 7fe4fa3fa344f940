/*
 * Walks a reader forward once, either to find an element or to copy the elements it passes. The
 * searches hand a test to Scan, and the path copies hand Copy a callback that may edit an element
 * and decides whether it is kept. The copies at a height share CopyAtZImpl, whose two switches
 * give the four public variants. The position between calls lives in the reader alone, so a copy
 * started after a successful search begins at the element found.
 */
#include "pathdata/pockets/reader_scans.h"

#include <cmath>
#include <functional>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"

namespace {

// A match leaves the reader on the element found, since next() runs only after a miss. To look for
// a further match the caller must step the reader first, or the same index comes back.
int32_t Scan(CLoopReader& r, const std::function<bool(const CFeature&)>& match) {
  CFeature f;
  while (!r.at_end()) {
    if (match(r.current(f))) return r.index();
    r.next();
  }
  return -1;
}

// The callback edits f before it is appended, so the changes go to the target path and nothing is
// written back through the reader. Returning false drops the element.
void Copy(CLoopReader& r, const std::function<bool(CFeature&)>& keep_and_change, CPath& path) {
  CFeature f;
  while (!r.at_end()) {
    r.current(f);
    if (keep_and_change(f)) path.append(f);
    r.next();
  }
}

// The shape a feature came from, null when its source lies in no shape.
const trShape* SourceShape(const CFeature& f, trPockShapes& set) {
  const int32_t r = RegionOfFeature(FeatureSourceId(f), set.shapes);
  // RegionOfFeature answers the shape count, not -1, when no shape holds the source; the
  // comparison turns that answer into null.
  return r < set.count() ? set.shapes[size_t(r)].get() : nullptr;
}

// Axis moves and node positions take part in the stock state tests, so a search or a stopping copy
// can end on an element that is not motion.
bool IsStockStateElement(const CFeature& f) {
  return IsScanMotion(f) || f.type == kFeatAxisMove || f.type == kFeatSetNodePos;
}

int32_t FindStockState(CRandomReader& r, int wanted) {
  return Scan(r, [&](const CFeature& f) { return IsStockStateElement(f) && f.nibble(1) == wanted; });
}

void CopyAtZImpl(CRandomReader& r, const CopyAtZTarget& t, bool with_source, bool stop_in_air) {
  if (!t.region) return;
  CFeature f;
  while (!r.at_end()) {
    r.current(f);
    if (stop_in_air && IsStockStateElement(f) && f.nibble(1) == 2) return;
    // Only motion elements are changed; the others still go into the region, with the z they had.
    if (IsScanMotion(f)) {
      f.u.std_feat.state = kFeatValid;
      f.u.std_feat.generated = 0;
      f.set_coord(2, t.z);
      // Nothing here advances the source reader, so unless it is r itself the whole copy gets one
      // source id.
      if (with_source && t.source) f.u.std_feat.ref.slot = t.source->index();
    }
    t.region->add(f);
    r.next();
  }
}

}  // namespace

int32_t FeatureSourceId(const CFeature& f) { return f.u.std_feat.ref.slot; }

bool IsScanMotion(const CFeature& f) { return IsMoveElemKind(f.type); }

bool IsLinkFeature(const CFeature& f) {
  // A feature made from element 4 has 4 in the first word as well, so the second word must also
  // match.
  return IsScanMotion(f) && f.u.std_feat.ref.slot == 4 && f.u.std_feat.ref.type == 4;
}

int32_t FindTrimWallFeature(CLoopReader& r, trPockShapes& set) {
  return Scan(r, [&](const CFeature& f) {
    const trShape* s = SourceShape(f, set);
    return s && s->region_method == 1 && s->wall_class == 2;
  });
}

int32_t FindFeatureUpToSourceId(CLoopReader& r, int32_t value) {
  // Ids from 0 to value match, so a negative value finds nothing.
  return Scan(r, [&](const CFeature& f) {
    const int32_t id = FeatureSourceId(f);
    return IsScanMotion(f) && id >= 0 && id <= value;
  });
}

int32_t FindMixedShapeFeature(CLoopReader& r, trPockShapes& set) {
  return Scan(r, [&](const CFeature& f) {
    if (!IsScanMotion(f) || FeatureSourceId(f) < 0) return false;
    const trShape* s = SourceShape(f, set);
    return s && s->wall_class == 3;
  });
}

int32_t FindSourcedFeatureNotInAir(CLoopReader& r) {
  return Scan(r, [](const CFeature& f) { return IsScanMotion(f) && FeatureSourceId(f) >= 0 && f.nibble(1) != 2; });
}

int32_t FindFeatureWithSourceId(CLoopReader& r, int32_t id) {
  return Scan(r, [&](const CFeature& f) { return IsScanMotion(f) && FeatureSourceId(f) == id; });
}

int32_t FindSourceIdFeatureAtPoint(CLoopReader& r, int32_t id, const TPt3d& point) {
  return Scan(r, [&](const CFeature& f) {
    if (!IsScanMotion(f) || FeatureSourceId(f) != id) return false;
    const double tol = xAccuracy;
    TPt3d q = point;
    // The point is first brought onto the element, by its parameter on a line and along the radius
    // on a circle. With centre (0, 0), radius 10 and point (10.002, 0), q becomes (10, 0) and the
    // offset left to judge is 0.002.
    if (f.type == kFeatLine || f.type == kFeatLineIJK) {
      q = f.point_at(f.param(point));
    } else if (IsCircleKind(f.type)) {
      const TPt3d c = FeatureCentre(f);
      const double dx = point.x - c.x, dy = point.y - c.y, d = std::hypot(dx, dy);
      const double rad = f.u.std_feat.feat_type.acircle.radius;
      if (d > 1e-15) q = {c.x + dx * rad / d, c.y + dy * rad / d, point.z};
    }
    const double t = f.param(q);
    // The tolerance serves twice, as slack on the parameter range 0 to 1 and as the largest offset
    // in x and in y. Z is not compared. For other element kinds q is the point itself, so the
    // parameter alone decides.
    return t >= -tol && t <= 1 + tol && std::fabs(q.x - point.x) <= tol && std::fabs(q.y - point.y) <= tol;
  });
}

int32_t FindFeatureThroughPoint(CLoopReader& r, const TPt3d& point) {
  return Scan(r, [&](const CFeature& f) { return LocateOnFeature(f, point, false) != 1; });
}

int32_t FindFirstNonLinkFeature(CLoopReader& r) {
  // Elements that are not motion are not links either, so they end the scan.
  return Scan(r, [](const CFeature& f) { return !IsLinkFeature(f); });
}

int32_t FindFeatureWithNibble(CLoopReader& r, int n, int v) {
  return Scan(r, [&](const CFeature& f) { return IsScanMotion(f) && f.nibble(n) == v; });
}

void CopyAllToBuffer(CLoopReader& r, PathBuffer& buffer) {
  CFeature f;
  while (!r.at_end()) {
    buffer.add(r.current(f));
    r.next();
  }
}

void CopyWithNibble(CLoopReader& r, int n, int v, bool keep_others, CPath& path) {
  Copy(r, [&](CFeature& f) {
    f.set_nibble(n, v, keep_others);
    return true;
  }, path);
}

void CopyWithIndexStamper(CLoopReader& r, const CIndexIncStamper& stamper, CPath& path) {
  CIndexIncStamper s(stamper);
  Copy(r, [&](CFeature& f) {
    s(f, -1, -1);
    return true;
  }, path);
}

void CopyWithoutRapids(CLoopReader& r, CPath& path) {
  // Drops every element that is not motion along with the rapids.
  Copy(r, [](CFeature& f) { return IsScanMotion(f) && !IsRapidKind(f.type); }, path);
}

void CopyLongWithNibble(CLoopReader& r, int n, int v, bool keep_others, CPath& path) {
  Copy(r, [&](CFeature& f) {
    // With xAccuracy 0.01, elements shorter than 0.00001 are left out.
    if (f.length() < 0.001 * xAccuracy) return false;
    f.set_nibble(n, v, keep_others);
    return true;
  }, path);
}

void MarkUnmarkedInPlace(CPathReader& r, int n, int v, bool keep_others) {
  CPath* path = r.path();
  if (!path) return;
  CFeature f;
  while (!r.at_end()) {
    r.current(f);
    // The element is replaced at its own index, so the path keeps its length and the reader's
    // range still fits.
    if (!FeatureIsMarked(f, true) && f.set_nibble(n, v, keep_others)) path->put(r.index(), f);
    r.next();
  }
}

void MarkReaderFeatures(CPathReader& r) { MarkUnmarkedInPlace(r, 0, 1, true); }

int32_t FindFirstMarked2(CRandomReader& r) { return FindStockState(r, 2); }
int32_t FindFirstMarked1(CRandomReader& r) { return FindStockState(r, 1); }

void CopyAtZ(CPathReader& r, const CopyAtZTarget& target) { CopyAtZImpl(r, target, false, false); }
void CopyAtZFromSource(CRandomReader& r, const CopyAtZTarget& target) { CopyAtZImpl(r, target, true, false); }
void CopyAtZToMark2(CPathReader& r, const CopyAtZTarget& target) { CopyAtZImpl(r, target, false, true); }
void CopyAtZFromSourceToMark2(CRandomReader& r, const CopyAtZTarget& target) {
  CopyAtZImpl(r, target, true, true);
}

CPathRgn& CopyAtZ(CPathReader& r, double z, CLoopReader* source, CPathRgn& region) {
  CopyAtZ(r, CopyAtZTarget{z, source, &region});
  return region;
}
CPathRgn& CopyAtZFromSource(CRandomReader& r, double z, CLoopReader* source, CPathRgn& region) {
  CopyAtZFromSource(r, CopyAtZTarget{z, source, &region});
  return region;
}
CPathRgn& CopyAtZToMark2(CPathReader& r, double z, CLoopReader* source, CPathRgn& region) {
  CopyAtZToMark2(r, CopyAtZTarget{z, source, &region});
  return region;
}
CPathRgn& CopyAtZFromSourceToMark2(CRandomReader& r, double z, CLoopReader* source, CPathRgn& region) {
  CopyAtZFromSourceToMark2(r, CopyAtZTarget{z, source, &region});
  return region;
}
