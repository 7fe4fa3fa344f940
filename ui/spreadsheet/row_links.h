#pragma once
// The ties between the rows of the shape spreadsheet and the lines and circles made from them:
// the row's label names its entity, the entity's record carries the row's memo, and the point at
// which a row's entity meets the next row's is the row's end link. Also the entity-side steps of
// loading a chain into rows (which way each element runs, where the chain starts) and the small
// geometric tests the loader and the solver share.
#include "geometry/georef.h"
#include "platform/vecmat.h"

#include <cstdint>

// ---- Row references -----------------------------------------------------------------------------
// The entity named by the row's label (column 0); none for an empty label.
GeoRef GetSpreadRowEntity(int16_t row);
// The row's entity reference, its feed and wall flags from the entity, and the previous row's end
// link from the entity's start connection when that row has an entity and no end link yet.
void SetSpreadRowFeatRef(int16_t row, const GeoRef& ref);
void LinkRowToPrevious(int16_t row);
// The row's end link from its entity's end connection, when it has none yet.
void LinkRowEnd(int16_t row);
bool RowHasEntity(int16_t row);
void SetRowCon2FromEntity(const GeoRef& entity, int16_t row);
void AdvanceRowCon2(const GeoRef& entity, int16_t row);
void SetRowFeedFlagFromEntity(const GeoRef& ref, int16_t row);
void SetRowWallFlagFromEntity(const GeoRef& ref, int16_t row);

// ---- Born status --------------------------------------------------------------------------------
int32_t GetEntityBornStatus(const GeoRef& ref);  // 0 for other types
void SetEntityBornStatus(const GeoRef& ref, int32_t status);
// 11 when the label names no entity; chamfer and line rows read the line, fillet and arc rows the
// circle; other rows 0.
int32_t GetRowEntityBornStatus(int16_t row, int32_t rowType);
void SetRowEntityBornStatus(int16_t row, int32_t rowType, int32_t status);
bool IsSheetEntity(const GeoRef& ref);
bool IsFirstRowEntity(const GeoRef& ref);

// ---- Reversal -----------------------------------------------------------------------------------
void SetEntityReversed(const GeoRef& ref);
bool ClearEntityReversed(const GeoRef& ref);
bool IsEntityReversed(const GeoRef& ref);
void ReverseEntityConnections(const GeoRef& ref);
bool RestoreEntityDirection(const GeoRef& ref);
// One element of a chain handed to the loader, in chain order.
struct SpreadChainElement {
  TPt3d start;
  TPt3d end;
  GeoRef ref = kNoGeoRef;
};
void RestoreChainEntities(const SpreadChainElement* chain, int32_t count);
void FlipEntityForSheet(const GeoRef& ref, int16_t row, bool useCell);
void UpdateLineAngle(const GeoRef& ref);
void OrientChainByNeighbours(const SpreadChainElement* chain, int32_t count);
void OrientChainForLoad(const SpreadChainElement* chain, int32_t count);
void CheckCircleCentreLink(const GeoRef& ref);
// The start of the selected chain; out is left as it was when nothing qualifies.
void PickChainStart(GeoRef* out, bool open);
bool SelectionIsPlainGeometry();
// The entity's geometry brought in line with its connections after a reversal; set by the loader.
void SetAlignEntityGeometryHook(void (*hook)(const GeoRef& ref));

// ---- Memo values --------------------------------------------------------------------------------
void GetEntityEndPointMemo(TPt3d* out, const GeoRef& ref);
bool GetRowEntityEntryOrder(uint8_t* code, int16_t row);
void DecodeEntryOrderCode(uint8_t code, int16_t* r1, int16_t* r2, int16_t* r3, int16_t* r4);
bool CircleMaskFixesCentre(int32_t circleIndex);
bool IsCornerEntity(const GeoRef& ref);
void ClearSheetRowNumbers();
bool IsMaskColumnSet(uint8_t mask, int16_t col);
bool GetMaskedCellValue(uint8_t mask, int16_t col, double* value, int16_t row);

// ---- Deleting and detaching ---------------------------------------------------------------------
// The geometry window's draw modes the sheet uses.
constexpr int32_t kDrawNormal = 0;
constexpr int32_t kDrawErase = 1;
constexpr int32_t kDrawDeleting = 17;
// The entity with its end points and a circle's centre point; the selection is cleared first, and
// the points and the entity are drawn in the deleting mode before they go.
void DeleteEntityWithPoints(const GeoRef& ref, bool redraw);
// For an open shape, the start point of row 0's entity no longer joins the entities at its ends;
// the point is erased and drawn again as a loose point.
void DetachFirstStartPoint(bool open);

// ---- Geometry tests -----------------------------------------------------------------------------
double EntitySpan(const GeoRef& ref);
// -1 when the arc from point A to point B about the circle's centre turns against the circle's
// direction, else 1 (also when either point is no existing entity).
int16_t ArcOrientationTest(const GeoRef& pointA, const GeoRef& pointB, int32_t circleIndex);
double SweepAngle3Pt(const TPt3d& start, const TPt3d& centre, const TPt3d& end, int16_t ccw);

// ---- Spreadsheet Z ------------------------------------------------------------------------------
void SetSpreadZ(double z);
double GetSpreadZ();
void RememberEntityZ(const GeoRef& ref);
