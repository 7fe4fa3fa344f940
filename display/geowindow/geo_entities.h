#pragma once
// Drawing of the 2-D geometry of workgroups into the geometry window: one entity on request
// (DrawGeoEntity, called after every change), all entities of a workgroup in a repaint, the
// selection and the scratch entities of a creation in progress. Draw modes are the pen kinds
// of the primitives: 0 normal, 1 erase, 4 selected, 6 scratch, 8 selected scratch, 10/12/14
// not mirrored into the image, 16 a shown workgroup that is not current, 25 pre-selection.
#include "geometry/entity_records.h"
#include "geometry/georef.h"
#include "geometry/plane_geom.h"

#include <cstdint>

class CFeature;

void DrawGeoEntity(const GeoRef& ref, bool scratch, int32_t mode);
// The entity's box in coordinate system cs: its extent (an arc's own, a tilted circle's carried
// over from its system, a curve's stepped one), or a solid's body box (empty without a body).
CBox3d EntityBox(const GeoRef& r, int16_t cs);
void DrawPointRec(const trPoint& rec, int32_t mode, bool label, int32_t number, bool target);
void DrawLineRec(const trLine& rec, int32_t mode, bool label, int32_t number);
void DrawCircleRec(const trCircle& rec, int32_t mode, bool label, int32_t number);
void DrawCurveEntity(int16_t wg, int32_t index, int32_t mode, bool label);

bool DrawWGPoints(int16_t wg, int32_t mode);
bool DrawWGLines(int16_t wg, int32_t mode);
bool DrawWGCircles(int16_t wg, int32_t mode);
bool DrawWGCurves(int16_t wg, int32_t mode);
bool DrawWGAnnotations(int16_t wg, int32_t mode);
// The texts that carry the redraw flag, of every displayed workgroup.
void RedrawFlaggedTexts(int32_t mode);
void DrawWGEntities(int16_t wg, int32_t mode);
void DrawWorkgroupGeometry(int16_t wg);
void DrawSelectedGeometry();
void RedrawSelectedGeometry();
void DrawScratchEntities();
// The coincidence test of the scratch points while geometry-creation function 34 runs: when
// another point of the list lies on points[index] in x and y (geometric tolerance), coincident
// is set and the answer is whether that partner comes first (the point is then drawn as its
// target); a point without partner, or any point outside function 34, is drawn (true).
bool ScratchPointIsDrawn(int32_t index, bool* coincident, const TPt3d* points, int32_t count);
void DrawScratchSelection();
void DrawCircleRecInMode(const trCircle& rec, int32_t mode);
void DrawWrappedFeature(const CFeature& f, bool label, int32_t number, int16_t cs, int16_t wrapCS,
                        const double* param);

// The drawing pass marks long redraws as interruptible: the workgroup loops then poll for a
// user stop at most every 20 ticks.
void SetGeoDrawInterruptible(bool on);
bool IsGeoDrawInterruptible();
// The stop poll every interruptible drawing shares: at most once per 20 ticks (one next-poll
// tick for the whole program) it asks for a key or mouse event; true when the user stops.
bool PollGeoDrawStop();
// The pre-selected entity (drawn in mode 25 whatever the mode asked); none while type < 0.
void SetPreSelectedEntity(const GeoRef& ref, int16_t wg);
void ClearPreSelectedEntity();
// The active geometry-creation function (15 lines with bands, 34 scratch points): the
// construction palette's state (GetPaletteState), one value.
void SetGeoCreationFunction(int32_t function);
int32_t GetGeoCreationFunction();
