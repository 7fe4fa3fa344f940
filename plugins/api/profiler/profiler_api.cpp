/*
 * Answers plug-in calls about the profiler by passing them to the profiler's and the modeller's
 * own functions, and hands back result codes. Most marker calls go straight through; the set count
 * first asks for the marker mode. The circle query chains the path checks and the circle test
 * before it writes anything. The spun-outline pair reads and changes one setting, and only while a
 * part is open.
 */
#include "plugins/api/profiler/profiler_api.h"

#include "pathdata/elements/feature.h"
#include "plugins/api/app_queries.h"
#include "solids/profiles/profile_commands.h"
#include "solids/profiles/profile_marker_list.h"
#include "solids/profiles/profiler_plugin_api.h"
#include "solids/selection/spun_outline.h"

int32_t qv_GetProfilerCircle(int32_t index, double* centre3, double* radius) {
  // The path checks of the profiler's own readers: no part, null output, profiler off, index.
  int32_t outer = 0;
  // A null centre or radius is passed on as a null output, so the reader reports it with its own
  // code. The value it stores in outer is not used.
  if (const int32_t r = qv_GetProfilerPathOuter(index, centre3 && radius ? &outer : nullptr)) return r;
  CFeature last;
  // The test also fills in the path's last feature, from which the centre and radius are taken.
  if (!IsCircleProfilerPath(index, &last)) return -5;
  const TPt3d c = FeatureCentre(last);
  centre3[0] = c.x;
  centre3[1] = c.y;
  centre3[2] = c.z;
  *radius = last.u.std_feat.feat_type.acircle.radius;
  return 0;
}

int32_t qv_GetProfilerMarkerMode(int32_t* mode) { return MarkerApiGetMode(mode); }
int32_t qv_GetProfilerMarkerSetCount(int32_t* count) {
  int32_t on = 0;
  // A null count becomes a null mode pointer, so the mode call decides the code; with the marker
  // mode off the answer is -3.
  if (const int32_t r = MarkerApiGetMode(count ? &on : nullptr)) return r;
  if (!on) return -3;
  return MarkerApiGetSetCount(count);
}
int32_t qv_GetProfilerMarkerSide(int32_t set, int32_t* side) { return MarkerApiGetSide(set, side); }
int32_t qv_SetProfilerMarkerSide(int32_t set, int32_t side) { return MarkerApiSetSide(set, side); }
int32_t qv_GetProfilerMarkerSingleFeature(int32_t set, int32_t* single) {
  return MarkerApiGetSingleFeature(set, single);
}
int32_t qv_SetProfilerMarkerSingleFeature(int32_t set, int32_t single) {
  return MarkerApiSetSingleFeature(set, single);
}
int32_t qv_GetProfilerMarker(int32_t set, int32_t tool, int32_t* kind, int32_t* value, double* dvalue) {
  return MarkerApiGetMarker(set, tool, kind, value, dvalue);
}
int32_t qv_SetProfilerMarker(int32_t set, int32_t tool, int32_t value, double dvalue) {
  return MarkerApiSetMarker(set, tool, value, dvalue);
}

int32_t qv_GetSpunOutlineAlgorithm(int32_t* algorithm) {
  if (!ApiPartOpen()) return -1;
  if (!algorithm) return -2;
  *algorithm = GetSpunOutlineAlgorithm();
  return 0;
}

// A number outside 0 to 5 still answers 0: after a call with 6 the earlier algorithm stays, which
// only reading it back will show.
int32_t qv_SetSpunOutlineAlgorithm(int32_t algorithm) {
  if (!ApiPartOpen()) return -1;
  // Numbers the modeller does not know are passed over.
  if (algorithm >= 0 && algorithm <= 5) SetSpunOutlineAlgorithm(algorithm);
  return 0;
}
