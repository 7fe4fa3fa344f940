#include "document/opcreate/process_geometry.h"

#include "document/op_info.h"
#include "document/opcreate/sel_shapes_proc_geo.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/stored_path.h"

std::shared_ptr<CProcGeo> MakeProcessGeometry(int16_t p) {
  std::shared_ptr<CProcGeo> primary, secondary;
  MakeProcessProcGeo(p, primary, secondary);
  return primary;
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
