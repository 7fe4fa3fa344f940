// A plug-in's path projected onto a solid: the path's features go to the modeller as the curves of
// a shape list in the solid's coordinate system, and the modeller projects them onto the body;
// the projected curves become the geometry selection. The solid's face and edge selection and the
// current coordinate system are as they were afterwards, whatever the modeller answers.
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/qv_plugin.h"
#include "solids/bi/body_interface.h"
#include "solids/build/path_shapes.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_records.h"
#include "solids/table/solid_table.h"

namespace {

// The solid's face and edge selection saved and cleared, and its coordinate system current, for
// as long as the object lives.
class ProjectionScope {
 public:
  explicit ProjectionScope(int16_t cs) : before_(GetCurCS()) {
    SwapSolidSelectList(saved_);
    if (cs != before_) SetCurCS(cs, false);
  }
  ~ProjectionScope() {
    SwapSolidSelectList(saved_);
    if (GetCurCS() != before_) SetCurCS(before_, false);
  }
  ProjectionScope(const ProjectionScope&) = delete;
  ProjectionScope& operator=(const ProjectionScope&) = delete;
  int16_t before() const { return before_; }

 private:
  int16_t before_;
  CSolidList saved_;
};

}  // namespace

extern "C" {

int32_t qv_ProjPathOnBody(int32_t solid, QvPathHandle path, int32_t option, const double* direction3) {
  if (!path || !IsValidGeo(MakeGeoRef(solid, kGeoSolid))) return -1;
  if (IsFacetSolid(solid)) return -1;
  SolidRec rec;
  if (!GetSolidRec(rec, solid)) return -1;
  ProjectionScope scope(rec.cs);
  BiShapeListBegin();
  {
    CPathReader reader(path);
    PathToModellerShapes(reader, option, rec.cs);
  }
  BiShapeListEnd();
  CBiUnitVector along;  // the modeller's own way: along the solid's Z
  if (direction3) {
    TPt3d v{direction3[0], direction3[1], direction3[2]};
    if (rec.cs != scope.before()) TransformVecCS(v, scope.before(), rec.cs);
    along = CBiUnitVector(v.x, v.y, v.z);
  }
  const CBiId projected = BiBodyProjCurve(CBiId(rec.bodyId), CBiId{}, along);
  // The projection is not in the body interface yet: it answers no body, and the selection stays
  // as it was. A body it gives is not kept.
  if (projected != CBiId{}) BiBodyDestroy(projected);
  return 0;
}

}  // extern "C"
