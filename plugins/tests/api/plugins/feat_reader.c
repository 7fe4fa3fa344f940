/* Reads a toolpath element the way a plug-in does, through the C declarations of the feature
   queries: getinfo(id, code, feature, text) writes one line of answers into text (512 bytes).
   Code 1 asks the queries of a motion element, code 2 those of a 5-axis element. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"

int32_t init_plugin(char* title) {
  strcpy(title, "Feature reader");
  return 0;
}

int32_t dispatch(int32_t command) { return command; }

int32_t getinfo(int32_t dispatchId, int32_t code, intptr_t a, intptr_t b) {
  const API_Feature* feat = (const API_Feature*)a;
  char* text = (char*)b;
  char name[256];
  int32_t type = -9, ccw = -9, rcName, rcType, rcEnds, rcCircle, rcAngles;
  double sp[3] = {0, 0, 0}, ep[3] = {0, 0, 0}, centre[3] = {0, 0, 0}, radius = 0, a0 = 0, a1 = 0;
  if (!text) return -1;
  rcName = qv_GetFeatName(feat, name);
  rcType = qv_GetFeatType(feat, &type);
  if (code == 1) {
    rcEnds = qv_GetFeatEnds(feat, sp, ep);
    rcCircle = qv_GetFeatCircle(feat, centre, &radius, &ccw);
    rcAngles = qv_GetFeatArcAngles(feat, &a0, &a1);
    snprintf(text, 512, "%s %d type %d %d ends %d %g %g %g %g %g %g circle %d %g %g %g r %g ccw %d angles %d %g %g",
             name, rcName, type, rcType, rcEnds, sp[0], sp[1], sp[2], ep[0], ep[1], ep[2], rcCircle, centre[0],
             centre[1], centre[2], radius, ccw, rcAngles, a0, a1);
    return 0;
  }
  if (code == 2) {
    double s[3] = {0, 0, 0}, e[3] = {0, 0, 0};
    int32_t mask = -9, unknown = -9, tool = -9, wp = -9, flag = -9;
    const int32_t rcAbc = qv_GetFeatABCEnds(feat, s, e);
    const int32_t rcMask = qv_GetFeatABCEndUnknownAxes(feat, &mask);
    const int32_t rcBit = qv_GetFeatABCRotAxisStartUnknown(feat, 0, &unknown);
    const int32_t rcBad = qv_GetFeatABCLinAxisEndUnknown(feat, 3, &unknown);
    const int32_t rcCtx = qv_GetFeatABCContext(feat, &tool, &wp, &flag);
    snprintf(text, 512, "%s %d type %d %d abc %d %g %g %g %g %g %g mask %d %d bit %d %d axis3 %d context %d %d %d %d",
             name, rcName, type, rcType, rcAbc, s[0], s[1], s[2], e[0], e[1], e[2], rcMask, mask, rcBit, unknown,
             rcBad, rcCtx, tool, wp, flag);
    return 0;
  }
  (void)dispatchId;
  return -1;
}
