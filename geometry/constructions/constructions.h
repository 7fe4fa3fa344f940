#pragma once
// The constructions of the construction palette that need only geometry records: points at an
// angle and distance, at circle centres and at the cursor, the bolt circle and the point grid,
// every line mode and the circle modes other than the three-element circle. Each takes its inputs
// from the spreadsheet's record in spreadsheet-link mode, else from the palette (or the selection
// where stated), and works in the current CS of the current workgroup. Invalid inputs end a
// construction silently.
#include <cstdint>

#include "geometry/entity_records.h"
#include "geometry/georef.h"
#include "geometry/plane_geom.h"
#include "platform/vecmat.h"

// ---- Shared input readers -----------------------------------------------------------------------
// A point input: the coordinate panel of `panel` (the reference stays none), else the entity of
// palette item `item` (its start position). False for an invalid entity.
bool ReadPointInput(int16_t panel, int16_t item, GeoRef& ref, TPt3d& pos);
// Two point inputs: the spreadsheet's references in link mode, else panels 4 and 6 or items 5
// and 7. False when either is not a valid entity.
bool ReadTwoPointInputs(GeoRef& r1, TPt3d& p1, GeoRef& r2, TPt3d& p2);
// The start position of an entity in the current CS.
bool EntityStart(const GeoRef& ref, TPt3d& pos);
bool ReadLineGeo(const GeoRef& ref, bool useJoins, trLineGeo& out);
bool ReadCircleGeo(const GeoRef& ref, trCircleGeo& out);
// A point as a circle of radius 0 (direction 0).
trCircleGeo ZeroCircle(const TPt3d& centre);
// Switches the point display on (the view menu's point item) when it is off.
void ShowPointEntities();
// The first and second input: the spreadsheet's references in link mode, else palette items 5, 7.
void ReadTwoRefs(GeoRef& first, GeoRef& second);
// A point of the kind at p in the current workgroup, references none, not joined. Its slot, 0 when
// none could be had.
int32_t CreateConstructionPoint(const TPt3d& p, int32_t kind, bool draw);
// Pattern loops may be stopped by the user; the check runs at most every 20 ticks.
class PatternAbortPoll {
 public:
  PatternAbortPoll();
  bool Stopped();

 private:
  uint32_t last_;
};

// ---- Points -------------------------------------------------------------------------------------
GeoRef ConstructPointPolar();          // state 1
void ConstructCentrePoints();          // state 2
void ConstructCursorPoint();           // state 3
void CreateBoltCircle();               // window 27
void CreatePointGrid();                // window 28

// ---- Lines --------------------------------------------------------------------------------------
GeoRef ConstructLineAtAngle(double angleDeg);       // state 10
void ConstructTangentAtAngle(double angleDeg);      // state 11
void ConstructParallelLine();                       // state 12
GeoRef ConstructPerpendicularLine(const GeoRef& line);  // state 13
GeoRef ConstructAxisLine();                         // state 14
void ConstructCursorChain(bool restart);            // state 15
GeoRef ConstructLineTwoPoints();                    // state 16
void ConstructTangentFromPoint(int order);          // state 17
void ConstructTangentTwoCircles();                  // state 18
// The cursor chain's state, for tests and the palette.
bool CursorChainActive();

// ---- Circles ------------------------------------------------------------------------------------
// The tangent circles take the turn the spreadsheet asks for (direction 1 counter-clockwise) in
// spreadsheet-link mode; the palette asks for none (0).
GeoRef ConstructCircleCentreRadius(int32_t direction);  // state 20
void ConstructCircleCentrePoint(int32_t direction);     // state 21
void ConstructCircleTwoPoints(double radius);           // state 24
GeoRef ConstructCircleFromPointAndLine(int32_t direction = 0);  // state 25
void ConstructCircleFromPointAndCircle(int32_t direction = 0);  // state 26
void ConstructCircleTwoLines(double radius);            // state 27
void ConstructCircleLineCircle(double radius, int32_t direction = 0);  // state 28
void ConstructCircleTwoCircles(double radius, int32_t direction = 0);  // state 29
void SheetCircleLineCircle(double radius, int32_t direction = 0);  // spreadsheet rows only
