/*
 * Turns the current shapes into a region, intersects it with the wanted boundary and builds the
 * shape list and its path anew from the result. The entry points differ in where that boundary
 * comes from and end in the same rebuild. Shapes refer to features by their position in the path,
 * so list and path are replaced, saved and restored together.
 */
#include "toolpaths/pocket/shape_rebuild.h"

#include <cmath>

#include "document/op_info.h"
#include "document/opcreate/creation_state.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/pockets/region_set.h"
#include "pathdata/pockets/wall_classes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/solidsupport/process_sections.h"

namespace {

// A saved copy of a shape list and its path, put back on demand.
struct SavedShapes {
  trShapeList shapes;
  CPath path;

  SavedShapes(const trShapeList& from, CPath& p) {
    CopyShapeList(from, shapes);
    path.open(2, -1);
    if (p.count() > 0) p.copy_to(path, 0, -1);
  }
  ~SavedShapes() { path.close(); }
  void restore(CPath& p, trShapeList& to) {
    p.clear();
    if (path.count() > 0) path.copy_to(p, 0, -1);
    CopyShapeList(shapes, to);
  }
};

}  // namespace

bool RebuildShapeSet(CPathRgn& region, double a, double b, CPath& path, trShapeList& shapes) {
  if (region.shape_count() == 0) {
    path.clear();
    shapes.clear();
    return true;
  }
  const double tol = xAccuracy;
  // The offset by b works in place and comes first, so the offset by a starts from the boundary b
  // has already moved.
  if (std::fabs(b) >= tol) region.offset(b, 1, nullptr);
  if (std::fabs(a) >= tol) {
    CPathRgn grown;
    region.offset_to(grown, a, 1, nullptr);
    RebuildRgnLoops(grown, region);
  }
  CPathRgn current(region.direction(), region.z());
  // Has to be done before path and shapes are cleared below, since the shapes' features are read
  // from that path.
  AllShapesToRegion(current, shapes, path);
  CPathRgn cut;
  const bool result = IntersectRegionsKeepingWalls(current, region, cut);
  path.clear();
  shapes.clear();
  cut.BuildRegionSet(shapes, path);
  ClassifyShapes(shapes, path);
  return result;
}

bool RebuildShapesAtHeight(int16_t op, int16_t process, double section_height, double height, CPath& path,
                           trShapeList& shapes) {
  CPathRgn section;
  const ProcessCSRecord cs = GetProcessCSRecord(process);
  if (ComputeProcessSections(process, op, cs.cs, 0, {section_height}, section) != 0) {
    SetOpCreationAborted(true);
    return false;
  }
  // Starts empty; a section without shapes leaves it so, and the rebuild then empties the set and
  // reports success.
  CPathRgn region(GetProcessInfoSetting(process), height);
  if (section.shape_count() > 0) {
    region = section;
    if (std::fabs(region.z() - height) > xAccuracy) region.set_z(height);
  }
  SavedShapes before(shapes, path);
  // The rebuild takes its region by non-const reference, so the second try gets a copy made
  // beforehand.
  CPathRgn second(region);
  if (RebuildShapeSet(region, 0, 0, path, shapes)) return true;
  SavedShapes first(shapes, path);
  // The first try has already overwritten path and shapes, so the second must start again from the
  // saved input.
  before.restore(path, shapes);
  if (RebuildShapeSet(second, xAccuracy, 0, path, shapes)) return true;
  first.restore(path, shapes);
  return false;
}

bool RebuildShapesFromList(int16_t process, const std::vector<int32_t>& ids, const trShapeList& from,
                           double distance, double a, double b, CPath& path, trShapeList& shapes) {
  trShapeList chosen;
  // Ids out of range and empty entries are passed over, and a repeated id adds its shape twice.
  // The shapes are copied, so those in from are not shared with the working list.
  for (int32_t id : ids)
    if (id >= 0 && id < int32_t(from.size()) && from[size_t(id)]) chosen.push_back(std::make_shared<trShape>(*from[size_t(id)]));
  CPathRgn region(GetProcessInfoSetting(process), distance);
  AllShapesToRegion(region, chosen, path);
  return RebuildShapeSet(region, a, b, path, shapes);
}
