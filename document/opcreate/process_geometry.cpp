#include "document/opcreate/process_geometry.h"

#include <cmath>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"

namespace {
ProcessGeometryBuilder gBuilder = nullptr;
}  // namespace

ProcessGeometryBuilder SetProcessGeometryBuilder(ProcessGeometryBuilder builder) {
  const ProcessGeometryBuilder old = gBuilder;
  gBuilder = builder;
  return old;
}

void BuildProcessGeometry(int16_t p, std::shared_ptr<CProcGeo>& primary, std::shared_ptr<CProcGeo>& secondary) {
  primary.reset();
  secondary.reset();
  if (gBuilder) gBuilder(p, primary, secondary);
  if (!primary) primary = std::make_shared<CProcGeo>();
  if (!secondary) secondary = std::make_shared<CProcGeo>();
}

int32_t CountCurrentProcGeoItems() {
  std::shared_ptr<CProcGeo> primary, secondary;
  BuildProcessGeometry(0, primary, secondary);
  return primary->shape_count() + secondary->shape_count();
}

std::shared_ptr<CProcGeo> MakeProcessGeometry(int16_t p) {
  if (!gBuilder) return nullptr;
  std::shared_ptr<CProcGeo> primary, secondary;
  gBuilder(p, primary, secondary);
  return primary;
}

CPathRgn& CProcGeo::FillRegion(CPathRgn& region) {
  region.reset(region.direction(), region.z());
  region.ensure_path();
  const int32_t n = shape_count();
  for (int32_t i = 0; i < n; ++i) {
    CPath item;
    if (!item.open(2, -1)) continue;
    shape_path(i, item);
    TPt3d a, b;
    int32_t ia = 0, ib = 0;
    const bool closed = item.first_point(&a, &ia) && item.last_point(&b, &ib) &&
                        std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
    item.set_coord(2, region.z());
    region.begin_shape(closed, true);
    CFeature f;
    for (int32_t k = 0; k < item.count(); ++k)
      if (item.get(k, f)) region.add(f);
    region.end_shape();
    item.close();
  }
  region.orient_shapes(0);
  return region;
}

void CProcGeo::LoadShapesAtZ(const trOpInfo& info, trPockShapes& set) {
  const bool flag = info.get(OpInfoCommon::kToolSide) != 0;
  // The level height: the top less the depth of the cut.
  const double z = info.get(OpInfoMill::kTopZ) - info.GetDepthPerCut();
  const int32_t n = shape_count();
  for (int32_t i = 0; i < n; ++i) {
    while (set.count() <= i) AppendDefaultRegion(set.shapes);
    trShape& s = set.shape(i);
    CPath loop;
    if (!loop.open(2, -1)) continue;
    const int32_t first = set.path.count();
    if (shape_path(i, loop) && loop.count() > 0) {
      const bool outer = s.nesting_parity == 0;
      if (!flag == (outer != (s.done != 0))) loop.reverse();
      info.AdjustPathForTool(flag ? 1 : 0, loop);
      loop.copy_set_coord(set.path, 2, z);
    }
    loop.close();
    s.first = first;
    s.last = set.path.count() - 1;
    s.done = 1;
  }
}

int32_t CMultiZProcGeo::shape_count() const { return 0; }
bool CMultiZProcGeo::shape_path(int32_t /*i*/, CPath& /*out*/) { return false; }
ProcessRef CMultiZProcGeo::shape_placement(int32_t /*i*/) const { return {}; }
int32_t CMultiZProcGeo::orientation(int32_t /*i*/) { return 0; }

void CMultiZProcGeo::append_region_paths(trShapeList& shapes, CPath& path) {
  const int32_t n = shape_count();
  for (int32_t i = 0; i < n; ++i) {
    while (int32_t(shapes.size()) <= i) AppendDefaultRegion(shapes);
    trShape& s = *shapes[size_t(i)];
    s.first = path.count();
    shape_path(i, path);
    s.last = path.count() - 1;
  }
}
