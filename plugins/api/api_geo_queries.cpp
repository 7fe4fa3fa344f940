#include "plugins/api/api_geo_queries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "display/geowindow/geo_ports.h"
#include "document/op_queries.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/geo_attributes.h"
#include "geometry/georef.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/regions/geo_plugin_queries.h"
#include "pathdata/store/plugin_path_calls.h"
#include "platform/windows.h"
#include "solids/table/solid_info.h"

namespace {

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
// A line made through a reference point at an angle.
constexpr int32_t kLineAtAngleKind = 10;

GeoRef RefOf(int32_t id) { return UnpackGeoId(id); }

bool Live(const GeoRef& ref) { return ref.slot > 0 && IsValidGeo(ref); }
bool LiveOfType(int32_t id, int32_t type, GeoRef& ref) {
  ref = RefOf(id);
  return ref.type == type && Live(ref);
}

// The CS argument: -1 the current CS.
int16_t CSOf(int32_t cs) { return cs == -1 ? GetCurCS() : int16_t(cs); }

void Put3(double* out, const double* v) {
  if (out) std::memcpy(out, v, 3 * sizeof(double));
}
void Put3(double* out, const TPt3d& p) {
  if (!out) return;
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

// The angle of a point about a centre: acos of the x offset over the radius, mirrored below
// the centre.
double AngleAbout(const double* p, const double* c, double r) {
  const double ratio = (p[0] - c[0]) / r;
  double a = ratio >= 1 ? 0.0 : ratio <= -1 ? 180.0 : std::acos(ratio) * kRadToDeg;
  if (p[1] - c[1] < 0) a = 360.0 - a;
  return a;
}

// The id of an entity joined at one end; -1 for none.
int32_t JoinedId(const GeoRef& ref, int32_t end) {
  const GeoRef g = GetGeoConnect(ref, end);
  return Live(g) ? PackGeoId(g) : -1;
}

struct Joins {
  int32_t start = -1;
  int32_t end = -1;
};
// False when the id names no entity that can be joined.
bool JoinsOf(int32_t id, Joins& j) {
  const GeoRef ref = RefOf(id);
  if (!Live(ref)) return false;
  if (ref.type != kGeoPoint && ref.type != kGeoLine && ref.type != kGeoCircle && ref.type != kGeoCurve)
    return false;
  j.start = JoinedId(ref, 1);
  j.end = JoinedId(ref, 2);
  return true;
}

// The chain walks of qv_GetGeoList (strict false) and qv_GetGeoConnectList (strict true): from
// `first` (reached from `from`) on, appending, until a free end, an entity joined twice to the
// same one, or the given entity again (closed set). 0, -2 or -3.
int32_t Walk(int32_t given, int32_t from, int32_t first, bool backward, bool strict, std::vector<int32_t>& out,
             bool& closed) {
  int32_t prev = from, cur = first;
  // Each entity is visited once; a damaged join cycle that does not lead back ends there.
  for (size_t steps = 0; cur >= 0; ++steps) {
    if (cur == given) {
      if (strict && backward) return -2;
      closed = true;
      return 0;
    }
    if (steps > (size_t(1) << 22)) return -2;
    Joins j;
    if (!JoinsOf(cur, j)) return strict ? -3 : -2;
    const bool leadsBack = j.start == prev || j.end == prev;
    if (strict) {
      if (j.start < 0 || j.end < 0 || !leadsBack) return -2;
    } else if (!backward) {
      if (j.start < 0 || j.end < 0 || j.start == j.end) {
        out.push_back(cur);
        return 0;
      }
      if (!leadsBack) return -2;
    } else {
      if (!leadsBack) return -2;
    }
    out.push_back(cur);
    if (j.start == j.end) return 0;
    const int32_t far = j.start == prev ? j.end : j.start;
    prev = cur;
    cur = far;
  }
  return 0;
}

int32_t Chain(int32_t id, int32_t* count, int32_t* list, bool strict) {
  if (!count) return -1;
  Joins j;
  if (!JoinsOf(id, j)) return -1;
  std::vector<int32_t> chain{id};
  if (strict && (j.start < 0 || j.end < 0)) return -2;
  if (j.start >= 0 || j.end >= 0) {
    bool closed = false;
    int32_t r = j.start >= 0 ? Walk(id, id, j.start, false, strict, chain, closed) : 0;
    if (r != 0) return r;
    if (!closed && j.start != j.end) {
      // The list so far turned round, then the walk from the end connection appended: the chain
      // runs from the free end the first walk reached through the entity to the other one.
      std::reverse(chain.begin(), chain.end());
      if (j.end >= 0) {
        r = Walk(id, id, j.end, true, strict, chain, closed);
        if (r != 0) return r;
      }
    }
    if (strict && !closed) return -2;
  }
  const int32_t n = int32_t(chain.size());
  if (list)
    for (int32_t i = 0; i < n && i < *count; ++i) list[i] = chain[size_t(i)];
  *count = n;
  return 0;
}

bool CircleIn(const GeoRef& ref, int32_t cs, trCircle& c) { return GetCircleInCS(ref.slot, CSOf(cs), c); }

}  // namespace

int32_t ListLiveGeoIds(int32_t type, int32_t* ids) {
  int32_t n = 0;
  const int32_t slots = GetGeoSlotCount(type);
  for (int32_t slot = 1; slot <= slots; ++slot) {
    const GeoRef ref{slot, type};
    if (!IsGeoNotDeleted(GetCurWG(), ref)) continue;
    if (ids) ids[n] = PackGeoId(ref);
    ++n;
  }
  return n;
}

extern "C" {

int32_t qv_GetGeoCS(int32_t id, int32_t* cs) {
  int32_t api = 0;
  const GeoRef ref = RefOf(id);
  if (ToApiFeatType(ref.type, &api) != 0 || !Live(ref)) return -1;
  if (!cs) return -2;
  *cs = GetGeoCS(ref);
  return 0;
}

int32_t qv_GetGeoColor(int32_t id, int32_t* colour) {
  const GeoRef ref = RefOf(id);
  if (!Live(ref)) return -1;
  if (!colour) return -2;
  *colour = GetGeoColour(GetCurWG(), ref);
  return 0;
}

int32_t qv_GetGeoAttrColor(int32_t id, uint8_t* colour24) {
  const GeoRef ref = RefOf(id);
  if (!Live(ref)) return -1;
  return GetGeoColourAttr(ref, colour24) ? 0 : -2;
}

int32_t qv_GetGeoAttrLayer(int32_t id, char* text256) {
  const GeoRef ref = RefOf(id);
  if (!Live(ref)) return -1;
  return GetGeoLayerAttr(ref, text256, 256) ? 0 : -2;
}

int32_t qv_GetGeoAttList(int32_t id, void** list) {
  if (list) *list = GetGeoAttrSet(RefOf(id));
  return 0;
}

int32_t qv_GetGeoHidden(int32_t id, uint8_t* flag) {
  const GeoRef ref = RefOf(id);
  if (!Live(ref)) return -1;
  if (!flag) return -2;
  *flag = IsGeoHidden(GetCurWG(), ref) ? 1 : 0;
  return 0;
}

int32_t qv_GetGeoAir(int32_t id, uint8_t* flag) {
  const GeoRef ref = RefOf(id);
  if (!Live(ref)) return -1;
  if (!flag) return -2;
  *flag = IsGeoAir(GetCurWG(), ref) ? 1 : 0;
  return 0;
}

int32_t qv_GetGeoLabel(int32_t id, char* text256) {
  if (!text256) return 0;
  unsigned char counted[256] = {};
  FormatGeoRefText(counted, RefOf(id));
  std::memcpy(text256, counted + 1, counted[0]);
  text256[counted[0]] = 0;
  return 0;
}

int32_t qv_GetGeoPoint(int32_t id, int32_t cs, double* point3) {
  GeoRef ref;
  if (!LiveOfType(id, kGeoPoint, ref)) return -1;
  trPoint p;
  if (!GetPointInCS(ref.slot, CSOf(cs), p)) return -1;
  Put3(point3, TPt3d{p.x, p.y, p.z});
  return 0;
}

int32_t qv_GetGeoLine(int32_t id, int32_t cs, double* start3, double* end3) {
  GeoRef ref;
  if (!LiveOfType(id, kGeoLine, ref)) return -1;
  trLine l;
  if (!GetLineInCS(ref.slot, CSOf(cs), true, l)) return -1;
  Put3(start3, l.start);
  Put3(end3, l.end);
  return 0;
}

int32_t qv_GetGeoLineConAngle(int32_t id, int32_t cs, double* angle) {
  GeoRef ref;
  if (!LiveOfType(id, kGeoLine, ref)) return -1;
  const int16_t to = CSOf(cs);
  trLine l;
  if (!GetLineInCS(ref.slot, to, true, l)) return -2;
  const auto xyAngle = [](const double* a, const double* b) {
    double d = std::atan2(b[1] - a[1], b[0] - a[0]) * kRadToDeg;
    if (d < 0) d += 360.0;
    return d;
  };
  const GeoRef a = GetGeoConnect(ref, 1), b = GetGeoConnect(ref, 2);
  double value = 0;
  if (a.type == kGeoPoint && b.type == kGeoPoint && Live(a) && Live(b)) {
    value = xyAngle(l.start, l.end);
  } else {
    trLine own;
    if (!GetLineRecord(ref.slot, false, own)) return -2;
    if (own.kind != kLineAtAngleKind) return -4;
    const GeoRef point = own.cref[0];
    trPoint p;
    if (point.type != kGeoPoint || !Live(point) || !GetPointInCS(point.slot, own.cs, p)) return -3;
    const double step = PartUnitsInches() ? 1.0 : 25.4;
    double from[3] = {p.x, p.y, p.z};
    double towards[3] = {p.x + step * std::cos(own.angle / kRadToDeg), p.y + step * std::sin(own.angle / kRadToDeg),
                         p.z};
    TransformPosCS(from, own.cs, to);
    TransformPosCS(towards, own.cs, to);
    value = xyAngle(from, towards);
  }
  if (angle) *angle = value;
  return 0;
}

int32_t qv_GetGeoLineFeedStatus(int32_t id, uint8_t* flag) {
  const GeoRef ref = RefOf(id);
  if (!Live(ref)) return -1;
  if (ref.type != kGeoLine) return -2;
  trLine l;
  if (!GetLineRecord(ref.slot, false, l)) return -2;
  if (flag) *flag = l.feed != 0 ? 1 : 0;
  return 0;
}

int32_t qv_GetGeoCircle(int32_t id, int32_t cs, double* centre3, double* radius) {
  GeoRef ref;
  if (!LiveOfType(id, kGeoCircle, ref)) return -1;
  trCircle c;
  if (!CircleIn(ref, cs, c)) return -1;
  Put3(centre3, c.centre);
  if (radius) *radius = c.radius;
  return 0;
}

int32_t qv_GetGeoCircleDir(int32_t id, int32_t cs, uint8_t* ccw) {
  const GeoRef ref = RefOf(id);
  if (ref.type != kGeoCircle) return -1;
  if (!Live(ref)) return -2;
  trCircle c;
  if (!CircleIn(ref, cs, c)) return -3;
  if (ccw) *ccw = c.dir == 1 ? 1 : 0;
  return 0;
}

int32_t qv_GetGeoArcEnds(int32_t id, int32_t cs, double* start3, double* end3, uint8_t* ccw) {
  GeoRef ref;
  if (!LiveOfType(id, kGeoCircle, ref)) return -1;
  trCircle c;
  if (!CircleIn(ref, cs, c)) return -2;
  if (!c.joined) return -3;
  Put3(start3, c.start);
  Put3(end3, c.end);
  if (ccw) *ccw = c.dir == 1 ? 1 : 0;
  return 0;
}

int32_t qv_GetGeoArcAngles(int32_t id, int32_t cs, double* start, double* end) {
  GeoRef ref;
  if (!LiveOfType(id, kGeoCircle, ref)) return -1;
  trCircle c;
  if (!CircleIn(ref, cs, c)) return -2;
  if (!c.joined) return -3;
  if (c.radius < GetPartMachiningTol()) return -4;
  const double a = AngleAbout(c.start, c.centre, c.radius);
  double b = AngleAbout(c.end, c.centre, c.radius);
  if (c.dir == 1) {
    if (a >= b) b += 360.0;
  } else if (a <= b) {
    b -= 360.0;
  }
  if (start) *start = a;
  if (end) *end = b;
  return 0;
}

int32_t qv_GetGeoCircleNorm(int32_t id, int32_t cs, double* centre3, double* point3) {
  GeoRef ref;
  if (!LiveOfType(id, kGeoCircle, ref)) return -1;
  trCircle c;
  if (!GetCircleInCS(ref.slot, 0, c)) return -1;
  const trMatrix* m = GetCSMatrix(c.cs);
  double centre[3] = {c.centre[0], c.centre[1], c.centre[2]};
  double normal[3] = {centre[0], centre[1], centre[2]};
  for (int i = 0; i < 3; ++i) normal[i] += c.radius * (m ? m->m[i][2] : (i == 2 ? 1.0 : 0.0));
  if (cs != 0) {
    const int16_t to = CSOf(cs);
    TransformPosCS(centre, c.cs, to);
    TransformPosCS(normal, c.cs, to);
  }
  Put3(centre3, centre);
  Put3(point3, normal);
  return 0;
}

int32_t qv_GetGeoConnectList(int32_t id, int32_t* count, int32_t* list) { return Chain(id, count, list, true); }
int32_t qv_GetGeoList(int32_t id, int32_t* count, int32_t* list) { return Chain(id, count, list, false); }

int32_t qv_GetGeoSelectionMode(int32_t* mode) {
  if (mode) *mode = GetGeoSelectionMode();
  return 0;
}

int32_t qv_GetGeoRefSelectionMode(int32_t id, int32_t* mode) {
  return SelectListFind(RefOf(id), mode) ? 0 : -1;
}

int32_t qv_GetGeoWindowHandle(int32_t* handle) {
  WindowPtr window = GetGeoWindow();
  const intptr_t native = window ? ZMKXGetNativeWindowHandle(window) : 0;
  if (!native) return -1;
  if (handle) *handle = int32_t(native);
  return 0;
}

int32_t qv_GetLineList(int32_t* ids) {
  ListLiveGeoIds(kGeoLine, ids);
  return 0;
}

int32_t qv_GetFullSolName(int32_t solid, int32_t withId, int32_t withKind, char* name256) {
  if (solid <= 0 || !IsValidGeo(GeoRef{solid, kGeoSolid})) return -1;
  char buffer[256] = {};
  GetFullSolidName(solid, withId != 0, withKind != 0, buffer);
  if (name256) std::memcpy(name256, buffer, sizeof buffer);
  return 0;
}

}  // extern "C"
