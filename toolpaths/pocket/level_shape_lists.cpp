/*
 * Carries the loops of one pocket level from region shapes to pocket shapes. The fill functions
 * append features to a level path and record each loop as an index range; the build step then
 * repairs the loops, orients them, settles what the outermost loop is and converts the records.
 * Records and path belong together: whatever rewrites the path must rewrite the ranges too. One
 * switch, shared by all lists, decides whether loops are repaired.
 */
#include "toolpaths/pocket/level_shape_lists.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/wall_classes.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/scratch_path.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/pocket/pocket_fields.h"

namespace {

bool gLoopRepair = true;

constexpr int32_t kLoopRepairMenu = 128;
constexpr int32_t kLoopRepairItem = 2;
constexpr double kTinyFeature = 5e-5;

// Capacity for needed records: block x 2^k, k the smallest that holds them.
int32_t GrownCapacity(int32_t block, int32_t needed) {
  // A block below 1 counts as 1, since doubling 0 would never end. With block 16, a need of 40
  // gives 64.
  int64_t c = std::max(block, 1);
  while (c < needed) c *= 2;
  return int32_t(c);
}

bool IsTinyKind(int32_t type) {
  return type == kFeatLine || type == kFeatRapid || type == kFeatLineIJK || type == kFeatRapidIJK;
}

}  // namespace

// ---- The list ----

void LevelShapeList::reserve_for(int32_t needed) {
  // Growing moves the records to new storage, so references and pointers into the list do not
  // survive it.
  if (needed <= capacity_) return;
  const int32_t cap = GrownCapacity(block_, needed);
  std::unique_ptr<LevelShape[]> grown(new LevelShape[size_t(cap)]);
  std::copy(records_.get(), records_.get() + count_, grown.get());
  records_ = std::move(grown);
  capacity_ = cap;
}

// An index outside the list is clamped to its ends. The source must not point into this list,
// because growing frees the old records and the shift overwrites them before the source is read.
void LevelShapeList::insert(int32_t index, int32_t n, const LevelShape* source) {
  if (n <= 0) return;
  index = std::clamp(index, 0, count_);
  reserve_for(count_ + n);
  // The ranges overlap when records move up, so the copy has to run from the back.
  std::copy_backward(records_.get() + index, records_.get() + count_, records_.get() + count_ + n);
  for (int32_t k = 0; k < n; ++k) records_[size_t(index + k)] = source ? source[k] : LevelShape{};
  count_ += n;
}

int32_t LevelShapeList::append(const LevelShape* source) {
  const int32_t old = count_;
  insert(count_, 1, source);
  return old;
}

void LevelShapeList::erase(int32_t index, int32_t n) {
  // Unlike insert, a bad index is ignored rather than clamped; only the number of records is cut
  // to what is left. The capacity stays as it is.
  if (index < 0 || index >= count_ || n <= 0) return;
  n = std::min(n, count_ - index);
  std::copy(records_.get() + index + n, records_.get() + count_, records_.get() + index);
  count_ -= n;
}

void LevelShapeList::resize(int32_t count, bool exact) {
  count = std::max(count, 0);
  if (exact) {
    std::unique_ptr<LevelShape[]> fitted(count ? new LevelShape[size_t(count)] : nullptr);
    std::copy(records_.get(), records_.get() + std::min(count, count_), fitted.get());
    records_ = std::move(fitted);
    capacity_ = count;
  } else {
    reserve_for(count);
  }
  // Slots past the old count may still hold erased records, so the new ones are reset explicitly.
  for (int32_t i = count_; i < count; ++i) records_[size_t(i)] = LevelShape{};
  count_ = count;
}

void LevelShapeList::repair_loops(CPath& level_path) {
  if (!IsLoopRepairOn()) return;
  CPath rebuilt;
  // When no new path can be opened, the records and the level path both stay as they were.
  if (!rebuilt.open(2, -1)) return;
  for (int32_t i = 0; i < count_; ++i) {
    LevelShape& r = records_[size_t(i)];
    ScratchPath scratch;
    // A loop that cannot be rebuilt still passes on its last attempt, but is marked not valid. The
    // ranges read here refer to the old path, which is why it is replaced only after the last
    // record.
    const bool ok = r.last >= r.first && RebuildLoop(level_path, r.first, r.last, scratch.p);
    DropTinyFeatures(scratch.p, kTinyFeature);
    r.first = rebuilt.count();
    scratch.p.copy_to(rebuilt);
    r.last = rebuilt.count() - 1;
    r.valid = r.last < r.first ? 0 : uint8_t(ok ? 1 : 0);
  }
  level_path.swap(rebuilt);
  rebuilt.close();
}

void LevelShapeList::orient(CPath& level_path, int32_t s) {
  for (int32_t i = 0; i < count_; ++i) {
    LevelShape& r = records_[size_t(i)];
    CStartEndReader reader(&level_path, r);
    int d = 2;
    if (r.last < r.first || !reader.find_direction(d)) d = 2;
    r.direction = d;
    // For s 0 every loop that is not counter-clockwise is an island, an undetermined one included.
    // For any other s only counter-clockwise loops are islands, so an undetermined one is not.
    r.island = ((s == 0) != (d == 1)) ? 1 : 0;
  }
}

// Needs orient first, as the stored direction of the candidate goes into the inside test.
int32_t LevelShapeList::outermost(CPath& level_path) {
  int32_t candidate = 0;
  for (int32_t i = 1; i < count_; ++i) {
    CStartEndReader c(&level_path, records_[size_t(candidate)]);
    CStartEndReader other(&level_path, records_[size_t(i)]);
    if (c.is_inside(other, nullptr, nullptr, records_[size_t(candidate)].direction)) candidate = i;
  }
  return candidate;
}

void LevelShapeList::to_pocket_shapes(CPath& level_path, trShapeList& shapes) {
  ResetRegions(shapes, count_, false);
  for (int32_t i = 0; i < count_; ++i) {
    trShape& s = *shapes[size_t(i)];
    s.wall_class = records_[size_t(i)].kind;
    s.first = records_[size_t(i)].first;
    s.last = records_[size_t(i)].last;
    UpdatePocketShape(s, level_path);
  }
  trPockShapes set;
  set.path = level_path;
  set.shapes = shapes;
  FinishPocketShapes(set);
  // Every shape has to start in use, because DropExtraOnlyShapes removes those whose mark is 0.
  for (const trShapePtr& p : shapes)
    if (p) p->in_use = 1;
}

CStartEndReader::CStartEndReader(CPath* path, const LevelShape& shape)
    // An empty range reads past the path's end, so that nothing is read.
    : CPathReader(path, shape.last < shape.first ? std::max(path ? path->count() : 0, 0) + 1 : shape.first,
                  shape.last < shape.first ? std::max(path ? path->count() : 0, 0) : shape.last) {}

// ---- The loop repair switch ----

bool IsLoopRepairOn() { return gLoopRepair; }
void SetLoopRepair(bool on) { gLoopRepair = on; }

bool ToggleLoopRepairFromMenu(int32_t menu_choice) {
  // The choice packs the menu in the high 16 bits and the item in the low 16: menu 128, item 2
  // arrives as 8388610.
  if ((menu_choice >> 16) != kLoopRepairMenu || (menu_choice & 0xFFFF) != kLoopRepairItem) return false;
  SetLoopRepair(!IsLoopRepairOn());
  return true;
}

// ---- Filling ----

bool AddRgnShapes(CPathRgn& region, double z, int32_t kind, LevelShapeList& list, CPath& level_path) {
  for (int32_t k = 0; k < region.shape_count(); ++k) {
    LevelShape rec;
    rec.first = level_path.count();
    rec.valid = 1;
    rec.island = 3;
    rec.kind = kind;
    CPathShapeReader reader(region, k);
    CFeature f;
    for (reader.reset(); !reader.at_end(); reader.next()) level_path.append(reader.current(f));
    rec.last = level_path.count() - 1;
    list.append(&rec);
  }
  if (level_path.count() > 0) level_path.set_coord(2, z);
  return true;
}

bool AddRgnShapesAt(CRgnContainer* set, double z, int32_t kind, LevelShapeList& list, CPath& level_path) {
  CPathRgn* region = set ? set->find_level(z) : nullptr;
  if (!region) return false;
  return AddRgnShapes(*region, z, kind, list, level_path);
}

bool AddStockFrame(CPath& level_path, LevelShapeList& list, int32_t s, double z) {
  const StockFitHooks& hooks = GetStockFitHooks();
  CBox3d box;
  if (!hooks.stockBoxOfCS || !hooks.stockBoxOfCS(int16_t(GetCurOpCS()), &box)) return false;
  // A stock box from 0 to 100 in X and 0 to 60 in Y grows by 200 on each side, to -200 to 300 and
  // -200 to 260.
  const double grow = 2 * std::max(box.max.x - box.min.x, box.max.y - box.min.y);
  const double x0 = box.min.x - grow, x1 = box.max.x + grow;
  const double y0 = box.min.y - grow, y1 = box.max.y + grow;
  const int32_t direction = s == 0 ? 1 : 0;
  TPt3d c[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
  // Swapping the second and fourth corners reverses the walk around the rectangle while keeping
  // its start corner.
  if (direction == 0) std::swap(c[1], c[3]);
  LevelShape rec;
  rec.first = level_path.count();
  for (int k = 0; k < 4; ++k) level_path.append(LineFeature(c[k], c[(k + 1) % 4]));
  rec.last = level_path.count() - 1;
  rec.valid = 1;
  // Island flag and direction are set here because BuildLevelShapes adds the frame after orient
  // has run.
  rec.island = 0;
  rec.kind = 1;
  rec.direction = direction;
  list.append(&rec);
  return true;
}

void DropTinyFeatures(CPath& path, double d) {
  ScratchPath out;
  bool have_previous = false;
  TPt3d previous_end;
  const int32_t n = path.count();
  for (int32_t i = 0; i < n; ++i) {
    CFeature f;
    if (!path.get(i, f)) continue;
    const int32_t type = f.type;
    if (IsTinyKind(type)) {
      const TPt3d a = f.start(), b = f.end();
      // A dropped feature leaves previous_end alone, so the next kept move closes the gap. After a
      // line ending at X 10, a move to 10.00002 is dropped with d 5e-5 and the next line starts at
      // 10.
      if (std::hypot(b.x - a.x, b.y - a.y) < d) continue;
    } else if (IsCircleKind(type) && type == kFeatCircle) {
      if (FeatureCircleGeo(f).radius < d) continue;
    }
    // Features of this type are kept as they are and neither take nor change the running end
    // point.
    if (type != kFeatCTool) {
      if (have_previous) {
        if (IsCircleKind(type)) f.set_end(previous_end, false);
        else f.set_start(previous_end);
      }
      previous_end = f.end();
      have_previous = true;
    }
    out.p.append(f);
  }
  path.clear();
  out.p.copy_to(path);
}

void BuildLevelShapes(const trOpInfo& info, int32_t s, double z, LevelShapeList& list, CPath& level_path,
                      trShapeList& shapes) {
  // Repair comes before orientation, so that the directions describe the loops that remain and not
  // those with self-intersections.
  list.repair_loops(level_path);
  list.orient(level_path, s);
  if (list.count() == 0) {
    level_path.clear();
    // Without a stock box the list simply stays empty.
    AddStockFrame(level_path, list, s, z);
  } else {
    bool removed = false;
    // Removing an outer island can bring another to the outside, so the test repeats until the
    // outermost loop is no island, a frame has been put around it, or no loop is left.
    while (list.count() > 0) {
      const int32_t outer = list.outermost(level_path);
      if (list[outer].island != 1) break;
      if (info.get(OpInfoPocket::kFromStock)) {
        AddStockFrame(level_path, list, s, z);
        // One frame is enough: it encloses the island loop, which keeps its record.
        break;
      }
      if (list.count() < 2) {
        list.resize(0, false);
        break;
      }
      list.erase(outer, 1);
      removed = true;
    }
    if (list.count() == 0) {
      shapes.clear();
      return;
    }
    if (removed) {
      // Erasing records leaves their features in the path, so the remaining loops are copied to a
      // new one and their ranges moved. If that path cannot be opened, the old path with the old
      // ranges still matches.
      CPath rebuilt;
      if (rebuilt.open(2, -1)) {
        for (int32_t i = 0; i < list.count(); ++i) {
          CStartEndReader reader(&level_path, list[i]);
          const int32_t first = rebuilt.count();
          CFeature f;
          for (reader.reset(); !reader.at_end(); reader.next()) rebuilt.append(reader.current(f));
          list[i].first = first;
          list[i].last = rebuilt.count() - 1;
        }
        level_path.swap(rebuilt);
        rebuilt.close();
      }
    }
  }
  list.to_pocket_shapes(level_path, shapes);
}

void DropExtraOnlyShapes(CPath& level_path, trShapeList& shapes) {
  for (const trShapePtr& p : shapes) {
    if (!p || p->nesting_parity == 1 || !p->children.empty()) continue;
    CPockShapeReader reader(*p, level_path);
    // This stays true for a shape without any geometric move, so such a shape is dropped as well.
    bool all = true;
    CFeature f;
    for (reader.reset(); !reader.at_end(); reader.next()) {
      reader.current(f);
      if (!HasGeomKind(f.type)) continue;
      all = all && FeatureHasFlag4(f);
    }
    if (all) p->in_use = 0;
  }
  shapes.erase(std::remove_if(shapes.begin(), shapes.end(), [](const trShapePtr& p) { return !p || p->in_use == 0; }),
               shapes.end());
}
