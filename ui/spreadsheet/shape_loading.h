#pragma once
// Existing geometry read into the shape spreadsheet: a picked shape loaded into rows (entities the
// sheet made from the cells that were typed, others from their geometry), the row of a picked
// entity shown, a picked entity's value taken into the selected cell, and the side (sectMode)
// that tells which of two meeting points of a row's element and the next one is the real one.
//
// The geometry window's pick reaches these three entries through one hook (GeoPickSheetHooks)
// that the window's picking fills when it is built.
#include "geometry/georef.h"
#include "platform/vecmat.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cstdint>

// ---- Entries of the geometry window's pick ------------------------------------------------------------
// 0 when loaded; -100 while the SpreadWalker is closed; -101 when the selection holds nothing to
// load (nothing, a single point, or an entry that is no valid point, line or circle).
int16_t LoadShapeIntoSpread();
// The row of the first selected entity shown: 0, -100 (window closed), -101 (no spreadsheet-made
// line or circle selected, or its row is out of range).
int16_t GotoSpreadRowOfEntity();
// The picked entity's value into the list's selected cell (an angle or radius into column 3, a
// line's length into 4, a position into 1 and 2 or 5 and 6, both columns or the selected one).
void PickGeometryIntoCell(const GeoRef& ref, bool both);
// A point committed from the picking palette while the sheet takes the results, entered as the
// end point (cells 1 and 2) of the current row, or of the row before it when the current row is a
// chamfer or fillet, and that row solved again. For a point attached to a line the row takes the
// line's start or end, as ChooseRowLinePoint chooses it from the row's angle cell; for one attached
// to a circle the point itself. Nothing while the sheet is closed or without such a row.
void EnterPointIntoSheetRow(const GeoRef& point, const GeoRef& attachedTo);

// ---- Rows of the loader -------------------------------------------------------------------------------
// The current row's entity selected alone in the geometry window and its stored entry order
// restored.
void SelectSpreadRowEntity();
void ClearSpreadRowInput(SpreadRowInput& input);
void SetCellFromPoint(const TPt3d& point, int16_t row, int16_t col, const char* buffer);
void NotePrevRowEnd(int32_t bornStatus);
bool SpreadRowFromMemo(const GeoRef& entity, int16_t row, const GeoRef& next, const GeoRef& afterNext);
void SpreadRowFromLine(const GeoRef& line, const GeoRef& previous, const GeoRef& next, const GeoRef& afterNext,
                       TPt3d start, TPt3d end, int16_t row);
bool BuildArcRow(const GeoRef& circle, const GeoRef& previous, const GeoRef& next, const GeoRef& afterNext);
void OrientFirstEntity(const GeoRef& ref);
void AlignEntityGeometry(const GeoRef& ref);
// Whether both a and b are among the circle's construction inputs.
bool AreConstructionInputs(const GeoRef& circle, const GeoRef& a, const GeoRef& b);

// ---- Sides ------------------------------------------------------------------------------------------------
int16_t SectModeLineCircle(const GeoRef& line, const GeoRef& next, const GeoRef& afterNext, const TPt3d& start,
                           const TPt3d& end);
int16_t SectModeOfElement(const GeoRef& element, const GeoRef& next, const GeoRef& afterNext);

// What the geometry window's pick calls while the SpreadWalker is open; its picking fills the
// caller's side, this table is the sheet's.
struct GeoPickSheetHooks {
  int16_t (*gotoRowOfEntity)() = nullptr;
  int16_t (*loadShape)() = nullptr;
  void (*pickIntoCell)(const GeoRef& ref, bool both) = nullptr;
};
const GeoPickSheetHooks& GetGeoPickSheetHooks();
// Fills the pick's table, the side of an element for the row edits, the entity selection of a
// row and the geometry alignment of a reversed entity.
void InstallShapeLoading();
