#include "plugins/simbridge/stock_profile.h"

#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/workpieces/wp_table.h"

#include "pathdata/readers/readers_seg.h"
#include "pathdata/regions/path_region.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/stock_definition.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Profile {
  SimProfileEntry entry{};
  std::vector<SimProfilePoint> points;
};

struct Gathered {
  std::vector<Profile> outer, inner;
  std::vector<SimLatheStockRecord> lathe1, lathe2;
};

int32_t GetWPStockType(int32_t wp) {
  const CWPDef* d = GetWPDef(wp);
  return d ? d->stock_type() : 0;
}

size_t ListBytes(const std::vector<Profile>& list) {
  if (list.empty()) return 0;
  size_t n = sizeof(int64_t) + list.size() * sizeof(SimProfileEntry);
  for (const Profile& p : list) n += p.points.size() * sizeof(SimProfilePoint);
  return n;
}

// Lays the list out at `at`: the count, the entries, then each entry's points.
SimProfileList* PutList(const std::vector<Profile>& list, uint8_t*& at) {
  if (list.empty()) return nullptr;
  auto* out = reinterpret_cast<SimProfileList*>(at);
  out->count = int64_t(list.size());
  at += sizeof(int64_t) + list.size() * sizeof(SimProfileEntry);
  for (size_t i = 0; i < list.size(); ++i) {
    SimProfileEntry e = list[i].entry;
    e.pointCount = int32_t(list[i].points.size());
    e.pad = 0;
    e.points = reinterpret_cast<SimProfilePoint*>(at);
    std::memcpy(at, list[i].points.data(), list[i].points.size() * sizeof(SimProfilePoint));
    at += list[i].points.size() * sizeof(SimProfilePoint);
    std::memcpy(&out->entries[i], &e, sizeof e);
  }
  return out;
}

SimLatheStockRecord* PutRecords(const std::vector<SimLatheStockRecord>& list, uint8_t*& at) {
  if (list.empty()) return nullptr;
  auto* out = reinterpret_cast<SimLatheStockRecord*>(at);
  std::memcpy(at, list.data(), list.size() * sizeof(SimLatheStockRecord));
  at += list.size() * sizeof(SimLatheStockRecord);
  return out;
}

// One block: the record, then the lathe records, then the outer and the inner lists. Every part
// is a multiple of 8 bytes, so each array stays aligned.
SimStockProfile* Pack(const Gathered& g) {
  const size_t total = sizeof(SimStockProfile) + (g.lathe1.size() + g.lathe2.size()) * sizeof(SimLatheStockRecord) +
                       ListBytes(g.outer) + ListBytes(g.inner);
  auto* block = static_cast<uint8_t*>(std::calloc(1, total));
  if (!block) return nullptr;
  auto* r = reinterpret_cast<SimStockProfile*>(block);
  uint8_t* at = block + sizeof(SimStockProfile);
  r->lathe1 = PutRecords(g.lathe1, at);
  r->lathe1Count = int32_t(g.lathe1.size());
  r->lathe2 = PutRecords(g.lathe2, at);
  r->lathe2Count = int32_t(g.lathe2.size());
  r->outer = PutList(g.outer, at);
  r->outerCount = int32_t(g.outer.size());
  r->inner = PutList(g.inner, at);
  r->innerCount = int32_t(g.inner.size());
  return r;
}

// The stock box as one closed outline at its lower z, in the work piece's own system: its depth
// the box's height, its offset lifting the lower z to 0.
bool BoxProfile(int32_t wp, Gathered& g) {
  CBox3d box;
  if (!GetWPStockBox(wp, 0, box) || box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z)
    return false;
  Profile p;
  p.entry.kind = 0;
  p.entry.cs = 0;
  p.entry.cs2 = 0;
  p.entry.csMode = 2;
  p.entry.depth = box.max.z - box.min.z;
  p.entry.offset[0] = 0;
  p.entry.offset[1] = 0;
  p.entry.offset[2] = -box.min.z;
  const double z = box.min.z;
  p.points = {{box.min.x, box.min.y, z}, {box.max.x, box.min.y, z}, {box.max.x, box.max.y, z},
              {box.min.x, box.max.y, z}, {box.min.x, box.min.y, z}};
  g.outer.push_back(std::move(p));
  return true;
}

// The points of one shape of the region, read at the tolerance with arcs and curves cut into
// straight pieces: the first piece's start, then every piece's end. False when the shape gives
// fewer than two points.
bool ShapePoints(CPathRgn& region, int32_t index, double tolerance, std::vector<SimProfilePoint>& points) {
  points.clear();
  if (index < 0 || index >= region.shape_count()) return false;
  CPathShapeReader shape(region, index);
  CSegReader seg(shape, tolerance, 2);
  CFeature f;
  for (seg.reset(); !seg.at_end(); seg.next()) {
    seg.current(f);
    if (points.empty()) {
      const TPt3d a = f.start();
      points.push_back({a.x, a.y, a.z});
    }
    const TPt3d b = f.end();
    points.push_back({b.x, b.y, b.z});
  }
  return points.size() >= 2;
}

Profile LatheOutline(double tolerance, CPathRgn& region, bool* ok) {
  Profile p;
  p.entry.csMode = 2;  // the work piece's own system: x along the spindle, y the radius
  *ok = ShapePoints(region, 0, tolerance, p.points);
  return p;
}

SimLatheStockRecord MatrixRecord(int32_t number, int32_t number2, const trMatrix& m) {
  SimLatheStockRecord r{};
  r.number = number;
  r.number2 = number2;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) r.values[i * 4 + j] = m.m[i][j];
  return r;
}

// The lathe stock of the work piece before its first operation: its stock region as the outer
// profile, the extended outline (when there is one) as the inner, the stored regions it came
// from and the operations whose cuts shape it as the two record lists.
bool LatheStockProfile(int32_t wp, double tolerance, Gathered& g) {
  CPathRgn region;
  std::vector<LatheStockItem> items;
  std::vector<LatheStockOpEntry> ops;
  if (!LatheStockDefinition(wp, 0, true, region, items, ops)) return false;
  bool ok = false;
  Profile outer = LatheOutline(tolerance, region, &ok);
  if (!ok) return false;
  g.outer.push_back(std::move(outer));
  const trMatrix identity;
  for (const LatheStockItem& it : items) g.lathe1.push_back(MatrixRecord(it.kind, it.index, identity));
  for (const LatheStockOpEntry& e : ops) g.lathe2.push_back(MatrixRecord(e.op, e.cs, e.matrix));
  CPathRgn extended;
  trMatrix placement;
  if (GetLatheExtStockRegion(0, wp, 1, extended, nullptr, placement)) {
    Profile inner = LatheOutline(tolerance, extended, &ok);
    if (ok) g.inner.push_back(std::move(inner));  // unreadable points: left out, counts agree
  }
  return true;
}

// The stock drawn as a boundary: the work piece's stored region path, each shape one outer
// profile standing on the stock's lower z and as deep as the stock; the stock box when the
// region gives none.
bool StockBoundaryProfile(int32_t wp, double tolerance, Gathered& g) {
  CBox3d box;
  const bool haveBox = GetWPStockBox(wp, 0, box) && box.min.z <= box.max.z;
  CPathRgn region;
  if (wp >= 1 && haveBox && LoadRegion(region, 5, 3 * (wp - 1), 1, nullptr)) {
    for (int32_t i = 0; i < region.shape_count(); ++i) {
      Profile p;
      p.entry.csMode = 2;
      p.entry.depth = box.max.z - box.min.z;
      p.entry.offset[2] = -box.min.z;
      if (ShapePoints(region, i, tolerance, p.points)) g.outer.push_back(std::move(p));
    }
    if (!g.outer.empty()) return true;
  }
  return BoxProfile(wp, g);
}

}  // namespace

SimStockProfile* GetStockProfilePoints(int32_t flags, int32_t workPiece, double tolerance, int32_t option) {
  (void)option;
  Gathered g;
  if (!(flags & kStockProfileFlagsOnly)) {
    const int32_t type = GetWPStockType(workPiece);
    if (type != 0 || IsLatheWP(workPiece)) LatheStockProfile(workPiece, tolerance, g);
    if (type != 0 && g.outer.empty()) StockBoundaryProfile(workPiece, tolerance, g);
  }
  SimStockProfile* r = Pack(g);
  if (!r) return nullptr;
  r->shown = IsWPShown(workPiece, true) ? 1 : 0;
  r->exists = WPExists(workPiece) ? 1 : 0;
  return r;
}

int32_t GetStockProfilePointsFromPlugIn(int32_t flags, int32_t workPiece, double tolerance, int32_t option,
                                        void** record) {
  if (!record) return -1;
  *record = GetStockProfilePoints(flags, workPiece, tolerance == 0 ? LIN_TOL : tolerance, option);
  return 0;
}
