// Rays, projections and containment on one solid for plug-ins. Points and directions come in
// part units of the current CS and go to the modeller in its units in the solid's own CS; points
// come back the other way. Modeller messages are silenced around each call and the previous
// setting restored; error 95 (a line that misses the face) is told apart from the others.
#include <algorithm>
#include <vector>

#include "display/geowindow/display_options.h"
#include "display/opengl/solid_drawing.h"
#include "geometry/workgroups.h"
#include "plugins/api/solid/api_solid_units.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/geom/geo_window_pick.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/api/solid/solid_checks.h"
#include "solids/bi/body_ray.h"
#include "solids/bi/face_projection.h"
#include "solids/table/solid_table.h"

namespace {

TPt3d In(const double* p) { return {p[0], p[1], p[2]}; }

// The modeller's error of one call: 0, -3 any error, -4 error 95. The error is left cleared.
template <typename F>
int32_t Guarded(F call) {
  BiErrorSet(0);
  const int silent = BiErrorSilent(1);
  call();
  BiErrorSilent(silent);
  const int error = BiError();
  BiErrorSet(0);
  if (error == kBiErrProjectionMissed) return -4;
  return error ? -3 : 0;
}

template <typename Id, typename Pack>
int32_t Pick(int32_t solid, const double* start, const double* direction, int32_t maxhits, int32_t* hits,
             double* hitpoints, Id* faces, Pack pack) {
  if (!apisolid::Valid(solid)) return -1;
  // A negative room for hits is refused before the modeller is asked anything.
  if (maxhits < 0) {
    if (hits) *hits = 0;
    return -2;
  }
  const CBiPoint p = SolidPointIn(solid, In(start));
  const CBiVector d = SolidDirectionIn(solid, In(direction));
  std::vector<double> points(size_t(3) * size_t(maxhits));
  std::vector<CBiId> ids(static_cast<size_t>(maxhits));
  int n = 0;
  const int32_t r = Guarded([&] { n = BiPickBody(GetSolidBiId(solid), 0, p, d, maxhits, points.data(), ids.data()); });
  if (r) return r;
  if (n < 0) {
    if (hits) *hits = 0;
    return -2;
  }
  n = std::min<int>(n, maxhits);
  if (hits) *hits = n;
  for (int i = 0; i < n; ++i) {
    if (faces) faces[i] = pack(CBiFace(apisolid::EntityOf(solid, uint64_t(ids[size_t(i)])).entity()));
    if (hitpoints) {
      const TPt3d q = SolidPointOut(solid, CBiVector(points[3 * size_t(i)], points[3 * size_t(i) + 1], points[3 * size_t(i) + 2]));
      hitpoints[3 * i] = q.x;
      hitpoints[3 * i + 1] = q.y;
      hitpoints[3 * i + 2] = q.z;
    }
  }
  return 0;
}

int32_t Project(int32_t solid, uint64_t face, const double* start, const double* direction, double* result) {
  if (!apisolid::Valid(solid)) return -1;
  const CBiFace f(apisolid::EntityOf(solid, face).entity());
  if (!f.is()) return -2;
  const CBiPoint p = SolidPointIn(solid, In(start));
  CBiVector v = SolidDirectionIn(solid, In(direction));
  int status = 0;
  if (int32_t r = Guarded([&] { status = f.proj_vec(p, &v); })) return r;
  if (status != 0) return -3;
  const TPt3d q = SolidPointOut(solid, CBiVector(p.x + v.x, p.y + v.y, p.z + v.z));
  if (result) {
    result[0] = q.x;
    result[1] = q.y;
    result[2] = q.z;
  }
  return 0;
}

int32_t Contains(int32_t solid, uint64_t face, const double* point) {
  if (!apisolid::Valid(solid)) return -1;
  const CBiFace f(apisolid::EntityOf(solid, face).entity());
  if (!f.is()) return -2;
  const CBiPoint p = SolidPointIn(solid, In(point));
  const int silent = BiErrorSilent(1);
  const int in = f.contains(p);
  BiErrorSilent(silent);
  if (BiError()) return -3;
  return in ? 1 : 0;
}

// The face or edge of a displayed solid's body whose id has the low word the window's pick
// gives: that body is the one the window hit.
CBiEntity PickedTopology(int32_t solid, int32_t sub) {
  DisplaySolid shown;
  if (sub == 0 || !GetDisplaySolid(solid, &shown)) return CBiEntity();
  const CBiBody body(shown.body);
  for (int i = 0; i < body.n_faces(); ++i)
    if (const CBiFace f = body.face_n(i); int32_t(uint64_t(f.id())) == sub) return f;
  for (int i = 0; i < body.n_edges(); ++i)
    if (const CBiEdge e = body.edge_n(i); int32_t(uint64_t(e.id())) == sub) return e;
  return CBiEntity();
}

}  // namespace

extern "C" {

int32_t qv_PickSolVector(int32_t solid, const double* start, const double* direction, int32_t maxhits, int32_t* hits,
                         double* hitpoints, int32_t* faces) {
  return Pick(solid, start, direction, maxhits, hits, hitpoints, faces, [](const CBiFace& f) { return apisolid::PackedOf(f); });
}
int32_t qv_PickSolVectorLM(int32_t solid, const double* start, const double* direction, int32_t maxhits, int32_t* hits,
                           double* hitpoints, int64_t* faces) {
  return Pick(solid, start, direction, maxhits, hits, hitpoints, faces,
              [](const CBiFace& f) { return int64_t(apisolid::WholeOf(f)); });
}
int32_t qv_ProjFaceVector(int32_t solid, int32_t face, const double* start, const double* direction, double* result) {
  return Project(solid, apisolid::WholeOf(face), start, direction, result);
}
int32_t qv_ProjFaceVectorLM(int32_t solid, int64_t face, const double* start, const double* direction, double* result) {
  return Project(solid, uint64_t(face), start, direction, result);
}
int32_t qv_IsPointInFace(int32_t solid, int32_t face, const double* point) {
  return Contains(solid, apisolid::WholeOf(face), point);
}
int32_t qv_IsPointInFaceLM(int32_t solid, int64_t face, const double* point) {
  return Contains(solid, uint64_t(face), point);
}

int32_t qv_PickGeoSol(int32_t flags, int32_t x, int32_t y, int32_t* entity, int32_t* kind, uint64_t* topology,
                      int32_t option1, int32_t option2) {
  if (!ApiPartOpen() || GetCurWG() == -1) return -1;
  Point local{};
  if (flags & 1) {
    Point global{};
    if (!ScreenPointOf(x, y, &global) || !GeoWindowPointOf(global, &local)) return -1;
  } else {
    local = Point{int16_t(y), int16_t(x)};
  }
  const ApiGeoWindowHooks& hooks = GetApiGeoWindowHooks();
  if (!hooks.pickAt) return -1;
  const bool solids = (flags & 2) != 0 || GetDisplayBarItem(4) != 0 || GetDisplayBarItem(11) != 0;
  GeoRef hit{-1, 0};
  int32_t sub = 0;
  if (!hooks.pickAt(local, (option1 & 0xFF) != 0, (option2 & 0xFF) != 0, solids, &hit, &sub)) return -1;
  // A pick without an entity of its own (a tool path element with no geometry) names nothing.
  if (hit.slot < 0) return -1;
  if (hit.type != kGeoSolid) {
    if (kind) *kind = 0;
    if (entity) *entity = hit.type + 20 * hit.slot;
    return 0;
  }
  const CBiEntity picked = PickedTopology(hit.slot, sub);
  const int type = picked.valid() ? picked.geometry_type() : 0;
  if (entity) *entity = hit.slot;
  if (kind) *kind = type == 1 ? 1 : type == 2 ? 2 : 999;
  if (topology) *topology = picked.valid() ? uint64_t(picked.id()) : 0;
  return 0;
}

}  // extern "C"
