#pragma once
// The sink every reader of foreign geometry delivers through: it brackets an import, turns each
// point, line, arc, curve and body into part geometry through the import placement, makes end
// points for the joiner, reserves workgroup storage in large steps and counts what it made.
//
// A reader calls, in this order: BeginImport, OpenImportProgress, ResetImportMatrices, the
// adders, ResetImportCounterDisplay, JoinImportedEnds, CloseImportProgress, FinishImport.
#include <cstdint>
#include <vector>

#include "geometry/curve_data.h"
#include "geometry/entity_records.h"
#include "geometry/geo_attributes.h"
#include "geometry/georef.h"
#include "platform/vecmat.h"

class CFeature;
class CPath;

// Storage steps: a file of many thousands of entities must not resize the lists per entity.
inline constexpr int32_t kImportPointStep = 500;
inline constexpr int32_t kImportLineStep = 250;
inline constexpr int32_t kImportArcStep = 100;
inline constexpr int32_t kImportCurveStep = 20;

struct ImportCounters {
  int32_t points = 0, lines = 0, arcs = 0, curves = 0, solids = 0;  // shown in the status window
  double reading = 0;   // progress kind 2
  double joining = 0;   // progress kind 4
  double joinStep = 0;
};
ImportCounters& GetImportCounters();
// Counts and reservations back to zero (the status window opens).
void ResetImportCounters();

// What a reader knows of its own entity; the colour goes onto the new entity.
struct ImportSource {
  bool hasColour = false;
  uint8_t colour[kGeoColourAttrSize] = {};
};

void BeginImport();
void FinishImport();

void SetImportProgress(int32_t kind, double fraction, bool force);
double GetImportProgress(int32_t kind);

// Each returns the slot made, 0 when nothing was made (kind switched off, no room).
int32_t ImportNewPoint(trPoint& rec);
int32_t ImportNewLine(trLine& rec);
int32_t ImportNewArc(trCircle& rec);
int32_t ImportNewCurve(trCurve& rec, const StoredSpline& spline);

int32_t ImportAddPoint(const TPt3d& point, const ImportSource* source);
int32_t ImportAddLine(const TPt3d& start, const TPt3d& end, const ImportSource* source);
int32_t ImportAddLineDelta(const TPt3d& start, const TPt3d& offset, const ImportSource* source);
// direction non-zero: counter-clockwise. An arc that cannot stay an arc under the placement
// comes back as a curve: the result names its kind.
GeoRef ImportAddArc(const TPt3d& start, const TPt3d& end, const TPt3d& centre, uint32_t direction,
                    const ImportSource* source);
int32_t ImportAddCurve(StoredSpline spline, const ImportSource* source);
// Connected points and lines through the vertices as given (no placement transform); closed
// when the last vertex meets the first. False when a slot could not be had.
bool ImportAddPolyline(const std::vector<TPt3d>& vertices, const ImportSource* source);
// A toolpath element as geometry: a LINE as a line, a CIRCLE as an arc (or a curve, as
// ImportAddArc), a SPLINE as a curve. Any other kind makes nothing (kNoGeoRef).
GeoRef ImportAddFeature(const CFeature& feature, const ImportSource* source);
// Every element of an open path, first to last, through ImportAddFeature; how many made
// something.
int32_t ImportAddPath(CPath& path, const ImportSource* source);
// Copies the elements of `source` into `destination` (appended), placed by the import
// placement. The copy stays connected: each element after the first starts where the copy of
// the previous one ended, and a path that was closed stays closed. An arc that cannot stay an
// arc under the placement becomes a spline. False when a path is not open or the destination
// cannot be written; what was appended stays.
bool ImportTransformPath(CPath& source, CPath& destination);
// The new solid's index, 0 when ImportSolids is off or the solid could not be made.
int32_t ImportAddSolid(uint64_t bodyId, const char* comment, const char* name, bool prefix,
                       bool postProcess);
const std::vector<int32_t>& ImportAddedSolids();
