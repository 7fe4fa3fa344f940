/*
 * Stores regions as numbered paths and loads them back, combines two regions, and cleans regions
 * up. A stored region is a path plus a table block that gives each shape its first and last
 * element; LoadRegion falls back to finding loops by their closing points when the table cannot be
 * read. The booleans try once more with a slightly shrunk second region before they fail.
 * Clean-ups such as RemoveRgnSpikes build a fresh region beside the old one and swap it in at the
 * end, so the source stays whole while it is read.
 */
#include "toolpaths/lathestock/lathe_regions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/le_codec.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_trim.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/xform/motion_clean.h"
#include "pathdata/xform/path_xform.h"
#include "pathdata/xform/quad_stop.h"
#include "toolpaths/pocket/path_overlaps.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEmptyMax = -3.4e38;

// The key of a stored path is an int16_t, so an index outside 0 to 32767 has to be refused before
// the cast; 32768 would not fit.
bool IsStoredIndex(int32_t index) { return index >= 0 && index <= INT16_MAX; }

// The buffer parameters regions are rewritten with: merging, curves kept, 2.6e-7 radians.
PathBufParams LoopBufParams(int32_t eventFlag) {
  return PathBufParams(0, eventFlag, 1, xAccuracy, 2.6e-7 * 180.0 / kPi);
}

RgnBoolOptions LatheBoolOptions(bool forUnion) {
  RgnBoolOptions o;
  o.filter = forUnion ? UnionHitFilter : CutHitFilter;
  o.tolerance = xAccuracy;
  o.keep_marks = 0;
  return o;
}

void CopyReaderToBuffer(CLoopReader& reader, PathBuffer& buffer) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) buffer.add(reader.current(f));
}

// The table of a stored region, read leniently: the count is capped by the records the block
// holds. False when the block cannot hold a header.
bool ReadRegionTable(CPath& path, RgnTableRecord& rec) {
  Handle h = path.block(kPathRegionBlockId);
  const int32_t size = path.block_size(kPathRegionBlockId);
  if (!h || !*h || size < kRgnHeaderSize) return false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
  rec.z = lecodec::GetF64(p);
  rec.direction = lecodec::GetI32(p + 8);
  const int32_t stated = std::max<int32_t>(0, lecodec::GetI16(p + 18));
  // The division drops a record that is cut off at the block's end, and a negative stated count
  // was raised to 0 above, so the loop reads only whole records inside the block.
  const int32_t fits = (size - kRgnHeaderSize) / kRgnShapeRecSize;
  rec.shapes.clear();
  for (int32_t k = 0; k < std::min(stated, fits); ++k) {
    const uint8_t* s = p + kRgnHeaderSize + size_t(k) * kRgnShapeRecSize;
    rec.shapes.push_back({lecodec::GetI32(s), lecodec::GetI32(s + 4), lecodec::GetI32(s + 12), lecodec::GetI32(s + 16)});
  }
  return true;
}

// Loops of a path stored without a table: each runs from the first unread element up to the
// first whose end comes back to its start, or to the path's end.
void SplitStoredLoops(CPath& path, CPathRgn& region) {
  const int32_t n = path.count();
  CFeature f;
  int32_t i = 0;
  while (i < n) {
    region.begin_shape(true, true);
    EndShapeOnExit guard(region);
    TPt3d start{};
    bool haveStart = false;
    for (; i < n; ++i) {
      if (!path.get(i, f)) continue;
      if (!haveStart) {
        start = f.start();
        haveStart = true;
      }
      const TPt3d e = f.end();
      StampLatheRgnFeature(f);
      region.add(f);
      if (std::fabs(e.x - start.x) <= xAccuracy && std::fabs(e.y - start.y) <= xAccuracy) {
        // break skips the loop's own increment; without this the closing element would open the
        // next loop too.
        ++i;
        break;
      }
    }
  }
}

// The position where the reader's loop reaches furthest along axis (highest when up): the end
// of the element with the greatest maximum when its end lies higher than its start, else its
// start. False when no element has a coordinate there.
bool FindExtremePosition(CLoopReader& reader, int axis, bool up, CPathPos& pos) {
  bool found = false;
  double best = 0;
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    double v = 0;
    if (!(up ? f.max_coord(axis, v) : f.min_coord(axis, v))) continue;
    if (!found || (up ? v > best : v < best)) {
      found = true;
      best = v;
      const TPt3d s = f.start(), e = f.end();
      const double es = axis == 0 ? e.x - s.x : axis == 1 ? e.y - s.y : e.z - s.z;
      pos.index = reader.index();
      pos.parameter = (up ? es > 0 : es < 0) ? 1.0 : 0.0;
    }
  }
  return found;
}

double KeepScore(const CBox3d& b, int32_t mode) {
  if (mode == 0) return (b.max.y - b.min.y) * (b.max.x - b.min.x);
  if (mode == 1) return b.max.x;
  // The highest score wins, so the least x is negated: a shape reaching down to x -3 scores 3 and
  // beats one at x 2, which scores -2.
  return -b.min.x;
}

bool IsLineKind(int32_t type) {
  return type == kFeatLine || type == kFeatRapid || type == kFeatThread || type == 32 || type == 33;
}

// The stretch of one loop to leave out, from one position forwards to the other. The indices count
// in the region's path, not from the start of the shape.
struct SpikeCut {
  int32_t shape;
  CPathPos from;
  CPathPos to;
};

bool IsSpike(const CFeature& a, const CFeature& b) {
  if (a.type != kFeatLine || b.type != kFeatLine) return false;
  const TPt3d d1 = a.end() - a.start(), d2 = b.end() - b.start();
  const double dot = d1.x * d2.x + d1.y * d2.y + d1.z * d2.z;
  if (dot >= 0) return false;
  const TPt3d c{d1.y * d2.z - d1.z * d2.y, d1.z * d2.x - d1.x * d2.z, d1.x * d2.y - d1.y * d2.x};
  const double t = UnitTolerance();
  const double l1 = d1.x * d1.x + d1.y * d1.y + d1.z * d1.z;
  const double l2 = d2.x * d2.x + d2.y * d2.y + d2.z * d2.z;
  // The squared cross product is l1 * l2 times the squared sine of the angle, so this tests the
  // sine against the tolerance without a root or a division. Lines (10, 0) and (-4, 0) give a dot
  // product of -40 and a cross product of 0: a spike. A line of length zero has a dot product of 0
  // and never gets here.
  return c.x * c.x + c.y * c.y + c.z * c.z <= t * t * l1 * l2;
}

SpikeCut MakeSpikeCut(int32_t shape, int32_t ip, const CFeature& prev, int32_t ic,
                      const CFeature& cur) {
  // c is where the way back ends on the way out. Going from x 0 to 10 and back to 6 gives c 0.6,
  // and the cut runs from there to the end of cur. Going back to -2 gives c -0.2: cur overshoots,
  // so all of prev goes and cur is kept from its parameter 10 / 12, where it passes prev's start.
  double c = prev.param(cur.end());
  double d = 1.0;
  if (c < 0) {
    c = 0;
    d = cur.param(prev.start());
  }
  return {shape, {ip, c}, {ic, d}};
}

// Appends the reader's motion elements, leaving out the points a cut at an element's end leaves.
void AppendPiece(CLoopReader& reader, CPath& path, bool& first, TPt3d& firstStart) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    reader.current(f);
    if (!IsPathMotionType(f.type)) continue;
    const TPt3d d = f.end() - f.start();
    // A circle is not dropped here, as a full one ends where it starts and would look like a
    // point.
    if (f.type != kFeatCircle && std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z) <= 1e-12) continue;
    if (first) {
      firstStart = f.start();
      first = false;
    } else if (path.count() > 0) {
      AppendPointJoin(path, f.start());
    }
    path.append(f);
  }
}

}  // namespace

// ---- Element-copy actions ------------------------------------------------------------------

void StampLatheRgnFeature(CFeature& f) {
  f.set_nibble(0, 1, false);
  f.u.std_feat.generated = 0;
}

// The copy functions start where the reader stands and run it to its end, so the caller has to
// reset it first to get the whole loop.
void CopyReaderAppend(CLoopReader& reader, CPath& path) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) path.append(reader.current(f));
}

void CopyReaderAppendClean(CLoopReader& reader, CPath& path) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) AppendMotionClean(reader.current(f), path);
}

void CopyReaderQuadSplit(CLoopReader& reader, CPath& path) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) AppendQuadSplit(path, reader.current(f));
}

void CopyReaderStamped(CLoopReader& reader, CPath& path) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    reader.current(f);
    StampLatheRgnFeature(f);
    path.append(f);
  }
}

void CopyReaderStampedToRgn(CLoopReader& reader, CPathRgn& region) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    reader.current(f);
    StampLatheRgnFeature(f);
    region.add(f);
  }
}

void CopyReaderTransformedClean(CLoopReader& reader, const PathXform& xform, CPath& path) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    reader.current(f);
    if (!IsPathMotionType(f.type)) continue;
    StampLatheRgnFeature(f);
    PathXformFeature(xform, f);
    AppendMotionClean(f, path);
  }
}

// ---- Store and load ------------------------------------------------------------------------

bool StoreRegion(CPathRgn& region, int16_t kind, int32_t index, int32_t direction) {
  if (!IsStoredIndex(index)) return false;
  const int16_t key = int16_t(index);
  // The old path goes before the region is looked at, so storing an empty region deletes what was
  // there and counts as success.
  if (StoredPathExists(kind, key)) DeleteStoredPath(kind, key);
  if (region.shape_count() == 0) return true;

  CPathRgn reversed;
  CPathRgn* src = &region;
  if (direction != region.direction()) {
    reversed = region.reversed_copy(true);
    src = &reversed;
  }

  CPath path;
  if (!path.open_ex(kind, key, false, 1, 0)) return false;
  RgnTableRecord rec{src->z(), direction, {}};
  {
    PathBuffer buffer(&path, LoopBufParams(0));
    for (int32_t i = 0; i < src->shape_count(); ++i) {
      const int32_t before = path.count();
      CPathShapeReader reader(*src, i);
      reader.reset();
      CopyReaderToBuffer(reader, buffer);
      // The flush must come before path.count() is read, or elements still held in the buffer
      // would be missing from this shape's range. The ranges are taken from the written path
      // because merging can change the number of elements: a first shape written as 4 elements
      // gets 0 to 3, and the next starts at 4.
      buffer.flush();
      const CPathShape& s = src->shapes()[size_t(i)];
      rec.shapes.push_back({s.closed ? 1 : 0, s.outer ? 1 : 0, before, path.count() - 1});
    }
  }
  const std::vector<uint8_t> table = EncodeRegionTable(std::vector<RgnTableRecord>{rec});
  path.set_block(kPathRegionBlockId, table.data(), int32_t(table.size()));
  return path.close();
}

bool LoadRegion(CPathRgn& region, int16_t kind, int32_t index, int32_t direction,
                const trMatrix* matrix) {
  // The reset comes first, so a load that fails returns an empty region and not the old content.
  region.reset(direction, 0);
  if (!IsStoredIndex(index) || !StoredPathExists(kind, int16_t(index))) return false;
  CPath path;
  if (!path.open_ex(kind, int16_t(index), false, 0, 0)) return false;

  RgnTableRecord rec;
  if (ReadRegionTable(path, rec)) {
    region.reset(rec.direction, rec.z);
    const int32_t n = path.count();
    CFeature f;
    for (const RgnTableShape& s : rec.shapes) {
      // A record that does not fit the path is skipped: a damaged part loads what is sound.
      if (s.first < 0 || s.last < s.first || s.last >= n) continue;
      region.begin_shape(s.closed != 0, s.outer != 0);
      EndShapeOnExit guard(region);
      for (int32_t i = s.first; i <= s.last; ++i) {
        if (!path.get(i, f)) continue;
        StampLatheRgnFeature(f);
        region.add(f);
      }
    }
  } else {
    region.reset(kind != 4 ? 1 : 0, 0);
    SplitStoredLoops(path, region);
  }
  path.close();

  if (matrix) region.transform(*matrix);
  // The direction is compared after the transform, so it is the moved region that ends up running
  // as asked.
  if (direction != region.direction()) region.reverse(true);
  return true;
}

bool LoadOpCutRgn(int16_t slot, const trMatrix* matrix, CPathRgn& region) {
  // Kind 4 is keyed by the slot itself.
  if (!LoadRegion(region, 4, slot, region.direction(), matrix)) return false;
  region.set_z(0);
  return true;
}

// ---- Booleans with one retry ---------------------------------------------------------------

namespace {
using RgnBoolFn = void (*)(RgnBoolStatus&, CPathRgn&, CPathRgn&, CPathRgn&, const RgnBoolOptions&);

// a is replaced only on success: both tries write into an r of their own, which is swapped in when
// the status shows no error.
bool BoolRetry(CPathRgn& a, CPathRgn& b, RgnBoolFn fn, bool forUnion) {
  const RgnBoolOptions options = LatheBoolOptions(forUnion);
  {
    RgnBoolStatus status;
    CPathRgn r;
    fn(status, a, b, r, options);
    if (status.error == 0) {
      a.swap(r);
      return true;
    }
  }
  CPathRgn shrunk;
  // The shift is twice the tolerance of the boolean, so edges of a and b that lay on each other in
  // the first try can now be told apart.
  b.offset_to(shrunk, -2.0 * xAccuracy, 0, nullptr);
  // A shrink that lost every loop of b is no retry: a boolean with nothing would pass as success.
  if (shrunk.shape_count() == 0 && b.shape_count() != 0) return false;
  RgnBoolStatus status;
  CPathRgn r;
  fn(status, a, shrunk, r, options);
  if (status.error != 0) return false;
  a.swap(r);
  return true;
}
}  // namespace

bool RgnUnionRetry(CPathRgn& a, CPathRgn& b) { return BoolRetry(a, b, RgnUnion, true); }
bool RgnSubtractRetry(CPathRgn& a, CPathRgn& b) { return BoolRetry(a, b, RgnSubtract, false); }

bool RgnIntersectRetry(CPathRgn& a, CPathRgn& b) { return BoolRetry(a, b, &RgnIntersect, false); }

// ---- Clean-up ------------------------------------------------------------------------------

namespace {
// Shared by all callers and kept until it is set again; it has to be set before FoldRgnToPositiveY
// runs.
bool gMirrorFold = false;
}

void SetLatheMirrorFold(bool on) { gMirrorFold = on; }
bool LatheMirrorFold() { return gMirrorFold; }

void FoldRgnToPositiveY(int32_t side, CPathRgn& region, CPathRgn& out) {
  // Writing to out would destroy region when both are the same object, so that case goes through a
  // temporary.
  if (&out == &region) {
    CPathRgn tmp;
    FoldRgnToPositiveY(side, region, tmp);
    out.swap(tmp);
    return;
  }
  const CBox3d box = region.bbox();
  // A region that dips less than xAccuracy below y 0 is copied as it is, and one that rises less
  // than that above it comes out empty; only a region on both sides is split.
  if (box.min.y > -xAccuracy) {
    out = region;
    return;
  }
  if (box.max.y < xAccuracy) {
    out.reset(region.direction(), region.z());
    return;
  }
  CPathRgn high, low;
  SplitRgnByPlane(region, 1, 0.0, 0, high, low);
  // A non-zero side keeps high, and 0 keeps low. With the fold flag on, the other half is mirrored
  // about y 0, so y -3 becomes y 3, and united with the kept one; with it off, that half is
  // dropped.
  CPathRgn* kept = side != 0 ? &high : &low;
  CPathRgn* other = side != 0 ? &low : &high;
  out.swap(*kept);
  if (gMirrorFold && other->shape_count() > 0) {
    other->mirror(1, 0.0);
    RgnBoolStatus status;
    out.unite_with(status, *other, LatheBoolOptions(true));
  }
}

void ReseatRgnShapesAtTop(CPathRgn& region) {
  CPathRgn fresh(region.direction(), region.z());
  for (int32_t i = 0; i < region.shape_count(); ++i) {
    const CPathShape s = region.shapes()[size_t(i)];
    CPathShapeReader reader(region, i);
    CPathPos top;
    fresh.begin_shape(s.closed, s.outer);
    EndShapeOnExit guard(fresh);
    if (!FindExtremePosition(reader, 1, true, top)) continue;
    // The span runs from the top once round to the top again, so the copied loop starts and ends
    // there.
    auto span = MakeReaderSpan(reader, top, top, true);
    CFeature f;
    for (span->reset(); !span->at_end(); span->next()) {
      span->current(f);
      if (!IsPathMotionType(f.type)) {
        fresh.add(f);
        continue;
      }
      const TPt3d d = f.end() - f.start();
      // The split at the top leaves a point-sized piece when the top is an element's end.
      if (f.type != kFeatCircle && std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z) <= 1e-12) continue;
      fresh.add(f);
    }
  }
  region.swap(fresh);
}

bool RgnHasIslands(const CPathRgn& region) {
  for (const CPathShape& s : region.shapes())
    if (!s.outer) return true;
  return false;
}

namespace {
void KeepOuterShapes(CPathRgn& region, double z) {
  CPathRgn fresh(region.direction(), z);
  for (int32_t i = 0; i < region.shape_count(); ++i)
    if (region.shapes()[size_t(i)].outer) fresh.append_shape(region, i, false);
  region.swap(fresh);
}
}  // namespace

void DropRgnIslands(CPathRgn& region) { KeepOuterShapes(region, region.z()); }

void DropRgnIslandsIfAny(CPathRgn& region) {
  // Dropping islands here sets z to 0, whereas DropRgnIslands keeps it. A region without islands
  // is not touched, z included.
  if (RgnHasIslands(region)) KeepOuterShapes(region, 0.0);
}

void KeepBestRgnShape(CPathRgn& region, int32_t mode) {
  // A single shape stays even when it is an island; with several shapes and no outer one among
  // them the region ends up empty.
  if (region.shape_count() <= 1) return;
  int32_t best = -1;
  double bestScore = kEmptyMax;
  CPath* path = region.path();
  for (int32_t i = 0; i < region.shape_count(); ++i) {
    CPathShape& s = region.shapes()[size_t(i)];
    if (!s.outer) continue;
    const double score = KeepScore(s.bbox(path), mode);
    // The first outer shape is taken whatever its score, and the strict comparison keeps the
    // earlier shape on a tie.
    if (best < 0 || score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  CPathRgn fresh(region.direction(), region.z());
  if (best >= 0) fresh.append_shape(region, best, false);
  region.swap(fresh);
}

void AppendPointJoin(CPath& path, const TPt3d& point) {
  TPt3d last;
  int32_t at = -1, type = 0;
  if (!path.last_point_type(&last, &at, &type)) {
    return;
  }
  const double tol = 2e-4 * UnitTolerance();
  if (std::fabs(last.x - point.x) <= tol && std::fabs(last.y - point.y) <= tol &&
      std::fabs(last.z - point.z) <= tol)
    return;
  CFeature f;
  // After a line the gap is closed by moving the line's end, which adds no element. Moving the end
  // of an arc would change its shape, so there a separate line bridges the gap.
  if (IsLineKind(type) && path.get(at, f)) {
    f.set_end(point);
    path.put(at, f);
    return;
  }
  CFeature line;
  line.set_type(kFeatLine);
  line.init_attributes();
  line.set_start(last);
  line.set_end(point);
  path.append(line);
}

void RemoveRgnSpikes(CPathRgn& region) {
  std::vector<SpikeCut> cuts;
  CPath* path = region.path();
  for (int32_t si = 0; si < region.shape_count(); ++si) {
    const CPathShape s = region.shapes()[size_t(si)];
    CFeature prev, cur, first;
    int32_t prevIndex = -1, firstIndex = -1;
    for (int32_t i = s.first; i <= s.last; ++i) {
      if (!path->get(i, cur)) continue;
      if (firstIndex < 0) {
        first = cur;
        firstIndex = i;
      } else if (IsSpike(prev, cur)) {
        cuts.push_back(MakeSpikeCut(si, prevIndex, prev, i, cur));
      }
      prev = cur;
      prevIndex = i;
    }
    // The loop is closed, so the last element is also checked against the first. The index test
    // keeps a loop of one element from being compared with itself.
    if (prevIndex >= 0 && prevIndex != firstIndex && prev.type == kFeatLine && IsSpike(prev, first))
      cuts.push_back(MakeSpikeCut(si, prevIndex, prev, firstIndex, first));
  }
  if (cuts.empty()) return;
  // The pieces below are built between neighbouring cuts, so the cuts must stand in loop order.
  // The cut across the loop's seam starts on the last element and so sorts behind the others of
  // its shape.
  std::sort(cuts.begin(), cuts.end(), [](const SpikeCut& a, const SpikeCut& b) {
    if (a.shape != b.shape) return a.shape < b.shape;
    if (a.from.index != b.from.index) return a.from.index < b.from.index;
    return a.from.parameter < b.from.parameter;
  });

  CPathRgn fresh(region.direction(), region.z());
  for (int32_t si = 0; si < region.shape_count(); ++si) {
    const CPathShape s = region.shapes()[size_t(si)];
    std::vector<SpikeCut> mine;
    for (const SpikeCut& c : cuts)
      if (c.shape == si) mine.push_back(c);
    if (mine.empty()) {
      fresh.append_shape(region, si, false);
      if (fresh.shape_count() > 0) fresh.shapes().back().closed = 1;
      continue;
    }
    CPath tmp;
    if (!tmp.open(2, -1)) continue;
    CPathShapeReader reader(region, si);
    bool firstPiece = true;
    TPt3d firstStart{};
    for (size_t k = 0; k < mine.size(); ++k) {
      // Piece k runs from the end of the cut before it to the start of its own cut; the first
      // runs from the last cut round to the first.
      const SpikeCut& before = mine[(k + mine.size() - 1) % mine.size()];
      // With three cuts, piece 0 runs from cut 2 to cut 0. A single cut is both before and after,
      // and its one piece is the whole loop without the spike.
      const SpikeCut& after = mine[k];
      auto span = MakeReaderSpan(reader, before.to, after.from, true);
      span->reset();
      AppendPiece(*span, tmp, firstPiece, firstStart);
    }
    // Closes the loop back to its first point; when no piece gave an element, firstStart was never
    // set and must not be used.
    if (!firstPiece) AppendPointJoin(tmp, firstStart);
    CPathReader tr(&tmp);
    tr.reset();
    fresh.add_shape(tr, true, s.outer != 0);
    tmp.close();
  }
  if (!fresh.orient_shapes(3)) {
    // Shapes that cannot be oriented are not handed on: the region is emptied, keeping its
    // direction and z.
    region.reset(region.direction(), region.z());
    return;
  }
  region.swap(fresh);
}

void MergeRgnLoops(CPathRgn& region) {
  if (region.shape_count() == 0) return;
  CPathRgn fresh(region.direction(), region.z());
  CPath out;
  if (!out.open(2, -1)) return;
  ResolvePathOverlaps(*region.path(), out, 0, region.direction(), 0.0001, OverlapOptions{1, 1});
  CPathReader reader(&out);
  reader.reset();
  // The whole resolved path goes in as one closed outer shape, so the old division into shapes and
  // islands is gone afterwards.
  fresh.add_shape(reader, true, true);
  out.close();
  region.swap(fresh);
}

CFeature MakeLatheMove(int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(type);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}
