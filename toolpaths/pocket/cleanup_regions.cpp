#include "toolpaths/pocket/cleanup_regions.h"

#include <algorithm>

#include "document/op_info.h"
#include "document/op_services.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/readers_trim.h"
#include "toolpaths/pocket/pocket_fields.h"

namespace {
constexpr OpInfoField<int32_t> kWithCleanup{3384};

bool IsCornerArc(const CFeature& f) { return f.type == kFeatCircle && f.u.std_feat.generated != 0; }

bool IsTableMotion(int32_t type) {
  return (type >= 0 && type <= 3) || type == 5 || type == 12 || (type >= 16 && type <= 19) || type == 24 ||
         (type >= 32 && type <= 38) || type == 44;
}
}  // namespace

void CBiDirCornerStamper::init(const CLoopReader& source) {
  source_.reset(const_cast<CLoopReader&>(source).clone());
}

void CBiDirCornerStamper::operator()(CFeature& f, int32_t, int32_t second) {
  if (!IsCornerArc(f) || !source_ || !source_->random() || second < 0) return;
  auto& r = static_cast<CRandomReader&>(*source_);
  const int32_t here = r.at_end() ? -1 : r.index();
  if (!r.seek(second)) return;
  CFeature after;
  r.current(after);
  if (here >= 0) r.seek(here);
  // The pair at 104 (attribute word and kind) takes the pair at 96 of the feature after the corner.
  const GeoRef ref = after.u.std_feat.ref;
  f.u.std_feat.attr = ref.slot;
  f.u.std_feat.attr_kind = int32_t(ref.type);
}

void CleanupRegionSet::Create(std::unique_ptr<CleanupRegionSet>& out, trPockShapes& shapes, int32_t tool,
                              const trOpInfo& info, double stock_distance) {
  out = std::make_unique<CleanupRegionSet>();
  out->Build(shapes, tool, info, stock_distance);
}

bool CleanupRegionSet::Build(trPockShapes& shapes, int32_t tool, const trOpInfo& info, double stock_distance) {
  region.reset(region.direction(), 0);
  region.release_path();
  refs.clear();
  distance = 0;
  if (CountTrimIslandsOfBoundary(shapes) > 300) return false;
  if (info.get(kWithCleanup) != 0) distance = CleanupDistance(tool, info.get(OpInfoPocket::kStepOver));
  if (distance <= 0) return false;
  region.reset(region.direction(), 0);
  if (!LeftoverOfAllLevels(shapes, distance, stock_distance, region)) return false;
  BuildRefTable();
  return true;
}

void CleanupRegionSet::BuildRefTable() {
  refs.clear();
  CFeature f;
  for (int32_t i = 0; i < region.shape_count(); ++i) {
    CPathShapeReader r(region, i);
    for (r.reset(); !r.at_end(); r.next()) {
      r.current(f);
      if (!IsTableMotion(f.type)) continue;
      refs.push_back({f.u.std_feat.ref.slot, r.index(), &region, i});
      if (IsCornerArc(f)) refs.push_back({f.u.std_feat.attr, r.index(), &region, i});
    }
  }
  std::stable_sort(refs.begin(), refs.end(), [](const CleanupRef& a, const CleanupRef& b) { return a.id < b.id; });
}

bool CleanupRegionSet::used(const CleanupRef& r) const {
  return r.region && r.shape >= 0 && r.shape < r.region->shape_count() && r.region->shapes()[size_t(r.shape)].tag == 1;
}

const CleanupRef* CleanupRegionSet::FirstRef(int32_t id) const {
  auto it = std::lower_bound(refs.begin(), refs.end(), id, [](const CleanupRef& r, int32_t v) { return r.id < v; });
  for (; it != refs.end() && it->id == id; ++it)
    if (!used(*it)) return &*it;
  return nullptr;
}

const CleanupRef* CleanupRegionSet::NextRef(const CleanupRef* entry) const {
  if (!entry || refs.empty() || entry < refs.data() || entry >= refs.data() + refs.size()) return nullptr;
  for (const CleanupRef* r = entry + 1; r != refs.data() + refs.size() && r->id == entry->id; ++r)
    if (!used(*r)) return r;
  return nullptr;
}

void CleanupRegionSet::MarkShapeUsed(const CleanupRef* entry) {
  if (entry && entry->region && entry->shape >= 0 && entry->shape < entry->region->shape_count())
    entry->region->shapes()[size_t(entry->shape)].set_tag(1);
}

std::shared_ptr<CRandomReader> CleanupRegionSet::ShapeReaderFrom(const CleanupRef* entry) {
  if (!entry || !entry->region || entry->shape < 0 || entry->shape >= entry->region->shape_count()) return nullptr;
  ShapeID id;
  id.region = entry->region;
  id.shape = entry->shape;
  CShapeIDReader r(id);
  return MakeReaderSpanAtParam(r, entry->feature, 0);
}

double CleanupDistanceFor(double r0, double cutting_radius, double stepover) {
  const double tol = xAccuracy;
  if (tol > stepover - r0) return 0;
  const double x = stepover * 0.5 + tol;
  if (x > cutting_radius) return 0;
  return r0 > x ? r0 : x;
}

double CleanupDistance(int32_t tool, double stepover) {
  return CleanupDistanceFor(GetMTlRadAtZero(tool), GetMTlRad(tool), stepover);
}

int32_t CountTrimIslandsOfBoundary(trPockShapes& shapes) {
  if (shapes.levels.empty()) return 0;
  const trLevShapes& l = shapes.levels[0];
  int32_t n = 0;
  for (int32_t i = std::max(0, l.first); i <= l.last && i < shapes.count(); ++i) {
    if (!shapes.valid_shape(i)) continue;
    const trShape& s = shapes.shape(i);
    if (s.nesting_parity == 1 && s.wall_class == 2 && s.region_method == 1) ++n;
  }
  return n;
}

bool LeftoverOfAllLevels(trPockShapes&, double, double, CPathRgn& target) {
  // The leftover booleans need the region offset to carry the corner stamper; until then no
  // leftover is computed and the set stays empty.
  target.reset(target.direction(), target.z());
  return false;
}

bool InsideOrCrossing(CLoopReader& a, CLoopReader& b, const CBox3d* a_box, const CBox3d* b_box, bool value) {
  const bool meets = a_box && b_box ? a.meets_loop(b, a_box, b_box) : a.meets_loop(b);
  if (meets) return value;
  bool undecided = false;
  const bool inside = a_box && b_box ? a.is_inside(b, a_box, b_box, 2, &undecided) : a.is_inside(b, 2, &undecided);
  return undecided ? value : inside;
}

bool InsideOrCrossingBoxed(CLoopReader& a, CLoopReader& b) {
  CBox3d ab, bb;
  a.bbox_2d(ab);
  b.bbox_2d(bb);
  return InsideOrCrossing(a, b, &ab, &bb, true);
}
