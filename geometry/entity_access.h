#pragma once
// Access to the entities of the current workgroup (or of a named workgroup where one is
// taken), and to the scratch tables that hold construction candidates when `scratch` is true.
// Records are copied out and back through the record codecs; every slot is range-checked, so
// a bad reference reads nothing and writes nothing.
//
// Positions "in CS" go through the coordinate-system conversions; a read or write that needs
// a conversion that fails returns false and leaves its output (or the stored entity) as it was.
#include "geometry/entity_records.h"
#include "geometry/georef.h"

#include <cstdint>

// ---- Records and counts ---------------------------------------------------------------------
bool GetPointRecord(int32_t slot, bool scratch, trPoint& out);
bool GetLineRecord(int32_t slot, bool scratch, trLine& out);
bool GetCircleRecord(int32_t slot, bool scratch, trCircle& out);
bool GetCurveRecord(int32_t slot, trCurve& out);
// Whole-record writes; they do not mark the list changed (callers do, MarkWGListChanged).
bool PutPointRecord(int32_t slot, bool scratch, const trPoint& rec);
bool PutLineRecord(int32_t slot, bool scratch, const trLine& rec);
bool PutCircleRecord(int32_t slot, bool scratch, const trCircle& rec);
bool PutCurveRecord(int32_t slot, const trCurve& rec);

int32_t GetPointCount(bool scratch);
int32_t GetLineCount(bool scratch);
int32_t GetCircleCount(bool scratch);
int32_t GetCurveCount(bool scratch);
int32_t GetGeoSlotCount(int32_t type);
int32_t GetSolidSlotCount();
int32_t CountLivePoints(int16_t wg);
int32_t CountLiveLines(int16_t wg);
int32_t CountLiveCircles(int16_t wg);
int32_t CountLiveCurves(int16_t wg);
int32_t CountLiveSolids();
int16_t CurrentSG(int16_t wg);

// Scratch tables: up to 30 points, 5 lines and 10 circles.
constexpr int32_t kScratchPoints = 30;
constexpr int32_t kScratchLines = 5;
constexpr int32_t kScratchCircles = 10;
void SetScratchCounts(int16_t points, int16_t lines, int16_t circles);  // clamped to capacity
void ClearScratchTables();

// ---- Validity -------------------------------------------------------------------------------
bool IsGeoRefInRange(const GeoRef& ref, bool scratch);
int32_t GetGeoStatus(int16_t wg, const GeoRef& ref);
bool IsGeoNotDeleted(int16_t wg, const GeoRef& ref);
bool IsValidGeo(const GeoRef& ref);
bool IsAnnotationRef(const GeoRef& ref);
bool IsSelfJoinPoint(const GeoRef& ref);

// ---- Selection ------------------------------------------------------------------------------
bool IsGeoSelected(const GeoRef& ref, bool scratch);
void SetGeoSelected(const GeoRef& ref, bool on, bool scratch);

// ---- Coordinate systems ---------------------------------------------------------------------
int16_t GetGeoCS(const GeoRef& ref);
void SetGeoCS(const GeoRef& ref, int16_t cs);
bool GetGeoStartInCS(const GeoRef& ref, int16_t cs, double* out);
bool GetGeoEndInCS(const GeoRef& ref, int16_t cs, double* out);
bool GetCircleCenterInCS(const GeoRef& ref, int16_t cs, double* out);
bool GetPointInCS(int32_t slot, int16_t cs, trPoint& out);
bool GetLineInCS(int32_t slot, int16_t cs, bool useJoins, trLine& out);
bool GetCircleInCS(int32_t slot, int16_t cs, trCircle& out);
bool PutPointInCS(int32_t slot, const trPoint& rec);
bool PutLineInCS(int32_t slot, const trLine& rec);
bool PutCircleInCS(int32_t slot, const trCircle& rec);
bool SetGeoPosFromCS(const GeoRef& ref, int16_t cs, const double* point);
bool SetGeoEndFromCS(const GeoRef& ref, int16_t cs, const double* point);
bool SetCircleCenterFromCS(const GeoRef& ref, int16_t cs, const double* point);
bool GetConnectedPointInCS(const GeoRef& ref, int32_t end, int16_t cs, double* out);
double GetGeoAngle(const GeoRef& ref);
double GetGeoRadius(const GeoRef& ref);
// Start and end angles in degrees of an arc (joined flag set, radius not below xAccuracy), as
// the plug-in interface reads them: polar angles of the end points about the centre, the end
// moved by 360 so that it follows the start in the arc's direction. False for anything else.
bool GetGeoArcAngles(const GeoRef& ref, double* startDeg, double* endDeg);

// ---- Joins ----------------------------------------------------------------------------------
GeoRef GetGeoConnect(const GeoRef& ref, int32_t end);
void SetGeoConnect(const GeoRef& ref, const GeoRef& joined, int32_t end);
bool GeoIsConnected(const GeoRef& ref);
void SetGeoConnected(const GeoRef& ref, bool on);
int32_t GetPointJoinFlag(int32_t slot);
void SetPointJoinFlag(int32_t slot, int32_t value);
GeoRef GetCircleCentreRef(const GeoRef& ref);
void SetCircleCentreRef(const GeoRef& ref, const GeoRef& value);
bool IsGeoSheetDriven(const GeoRef& ref);
int32_t GetSheetKind(const GeoRef& ref);
uint16_t GetSheetRow(const GeoRef& ref);

// ---- Attributes -----------------------------------------------------------------------------
// Address of the attribute byte in workgroup wg (solids: the current workgroup's solid group);
// null for types without one. Taken again after any call that may allocate.
uint8_t* GetGeoAttrByte(int16_t wg, const GeoRef& ref);
bool IsGeoHidden(int16_t wg, const GeoRef& ref);
bool IsGeoHiddenNow(int16_t wg, const GeoRef& ref);
void SetGeoHidden(int16_t wg, const GeoRef& ref, bool on);
void ClearGeoHidden(int16_t wg, const GeoRef& ref);
bool IsGeoAir(int16_t wg, const GeoRef& ref);
bool GetGeoMarkBit(int16_t wg, const GeoRef& ref);
void ClearGeoMarkBits(int16_t wg, const GeoRef& ref, bool alsoBit5);
void SetGeoMarkBit(int16_t wg, const GeoRef& ref, bool clearBit5);
void SetGeoBit5(int16_t wg, const GeoRef& ref);
void ClearGeoBit5(int16_t wg, const GeoRef& ref);
bool IsAttrHiddenNow(uint8_t attr);
bool IsAttrAir(uint8_t attr);
bool IsAttrBit5(uint8_t attr);
bool IsAttrMark(uint8_t attr);
bool SetGeoAttrBit(int16_t wg, const GeoRef& ref, int32_t n);
bool ClearGeoAttrBit(int16_t wg, const GeoRef& ref, int32_t n);
bool TestGeoAttrBit(int16_t wg, const GeoRef& ref, int32_t n);
bool TestAttrBit(uint8_t attr, int32_t n);  // bit (7 - n)
uint8_t GetGeoColour(int16_t wg, const GeoRef& ref);
void SetGeoColour(int16_t wg, const GeoRef& ref, uint8_t colour);
int32_t GetGeoAttrSetIndex(int16_t wg, const GeoRef& ref);
void SetGeoAttrSetIndex(int16_t wg, const GeoRef& ref, int32_t index);

// The two axis points of a hole feature (six doubles) converted into `cs`: 0, or -1 when the
// hole feature or that CS cannot be read.
int32_t GetHoleFeaturePosInCS(int32_t hole, int16_t cs, double out[6]);

// Hooks of the text-annotation undo state. Save notes the current workgroup in `out` and has its
// annotation list copy the text state out; Restore makes `wg` current when it is not and has its
// annotation list restore the text state.
void SaveAnnotTextUndo(int16_t* out, void* p, void* q);
void RestoreAnnotTextUndo(int16_t wg, void* p, void* q);

// The current workgroup's first-free-slot field of an entity kind (0 points, 1 lines, 2 circles,
// 5 curves), or of the current solid group for kind 13 (solids); 0 for any other kind.
int32_t GetFirstFreeGeoSlot(int32_t kind);
int32_t GetFirstFreePointSlot();
int32_t GetFirstFreeLineSlot();
int32_t GetFirstFreeCircleSlot();
int32_t GetFirstFreeCurveSlot();
int32_t GetFirstFreeSolidSlot();

// Direction in degrees [0, 360) and plan length of a line's end minus start, from the current
// workgroup's table or the scratch table; 0 for a slot out of range.
double GetLineAngleXY(int32_t slot, bool scratch);
double GetLineLengthXY(int32_t slot, bool scratch);
