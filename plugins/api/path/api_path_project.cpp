// A plug-in's path projected onto a solid: the path's features go to the modeller as the curves of
// a shape list in the solid's coordinate system, and the modeller projects them onto the body;
// the projected curves become geometry entities, the whole geometry selection. The solid's face
// and edge selection and the current coordinate system are as they were afterwards, whatever the
// modeller answers.
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "geometry/georef_array.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/qv_plugin.h"
#include "solids/bi/body_interface.h"
#include "solids/build/edge_geometry.h"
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

// The solid's record names the projected body while its edges are converted (the edge list and
// the conversion see them as the solid's); the record gets its own body back and the projected
// body is destroyed when the object goes, also on a throw.
class ProjectedBody {
 public:
  ProjectedBody(int32_t solid, CBiId projected) : solid_(solid), projected_(projected) {
    if (SolidRec* r = GetSolidRecPtr(solid_)) {
      own_ = r->bodyId;
      r->bodyId = projected_;
    }
  }
  ~ProjectedBody() {
    if (SolidRec* r = GetSolidRecPtr(solid_)) r->bodyId = own_;
    BiBodyDestroy(projected_);
  }
  ProjectedBody(const ProjectedBody&) = delete;
  ProjectedBody& operator=(const ProjectedBody&) = delete;

 private:
  int32_t solid_;
  CBiId projected_;
  uint64_t own_ = 0;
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
  // No direction: a vector of no length, which asks the modeller for its own way (the normal
  // projection). The default unit vector would project along the solid's +Z instead.
  CBiUnitVector along;
  along.x = along.y = along.z = 0;
  if (direction3) {
    TPt3d v{direction3[0], direction3[1], direction3[2]};
    if (rec.cs != scope.before()) TransformVecCS(v, scope.before(), rec.cs);
    // A direction of no length is no direction (the unit vector would make it +Z).
    if (v.x != 0 || v.y != 0 || v.z != 0) along = CBiUnitVector(v.x, v.y, v.z);
  }
  const CBiId projected = BiBodyProjCurve(CBiId(rec.bodyId), CBiId{}, along);
  // A failed projection leaves the geometry selection as it was; the call still answers 0.
  if (projected == CBiId{}) return 0;
  if (BiError() != 0) {
    BiBodyDestroy(projected);
    return 0;
  }
  ProjectedBody lent(solid, projected);
  CSolidList& edges = GetSolidSelectList();
  for (CBiTopology t = CBiBody(projected).first_topology(); t.is(); t = t.next())
    for (CBiEdge e = t.first_edge(); e.is(); e = e.next())
      if (e.selected()) edges.Add(solid, e.entity(), kSolidListEdge, false);
  GeoRefArray made;
  ConvertEdgeListToGeometry(UnitTolerance(), &made);
  CSelectList& selection = GetGeoSelectList();
  selection.Clear(false);
  for (int32_t i = 0; i < made.count; ++i) selection.Add(made.data[i], false);
  return 0;
}

}  // extern "C"
