#pragma once
// The user side of the chain markers: mouse-downs on the markers, dragging and dropping them
// onto the geometry, the direction arrows and side-choice circles, the portion toggle, the
// marker context menu, the geometry window's two chain items and the typed offsets of the start
// and end points. Every edit ends in shape 0 of the marker shape list.
#include <cstdint>

#include "geometry/georef.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

struct trShapeRec;

// ---- Picking at a point of the geometry window (display/picking) ------------------------------
// The first line, circle or curve under the point.
bool PickChainEntityAt(Point pt, GeoRef* out);

// The screen point of a point of the operation CS.
Point MarkerScreenPoint(const TPt3d& opPoint);

// The snap-to-ends flag: while set, a snapped point within the pick aperture of an entity's end
// lands on that end; the offset dialogs clear it while they follow the pointer.
void SetSnapToEnds(bool on);
bool GetSnapToEnds();

// Moves the screen point onto the entity: the point entity under it when there is one, else the
// entity point nearest the view ray through it. out is in the operation CS, t the entity's
// parameter there; false for an entity that cannot be snapped onto.
bool SnapToGeo(Point* pt, const GeoRef& entity, TPt3d* out, double* t);
// On a wrapped operation CS: the line, circle or curve point whose image on the wrap cylinder
// lies nearest the screen point (out flat, in the operation CS); otherwise SnapToGeo.
bool SnapToWrappedGeo(Point* pt, const GeoRef& entity, TPt3d* out, double* t);

// ---- Markers under the mouse ---------------------------------------------------------------------
// Start-up: the five cursors with their hit regions and the marker pictures.
void InitUtilMarkerResources();
// Slot shown and the point in its hit region at the marker's screen point.
bool HitUtilMarker(int32_t slot, Point pt);
Rect GetUtilMarkerRect(int32_t slot);
// Balloon help over the geometry window: the marker under the local point (its slot + 1, the
// topmost first), else the direction arrow (7, 8); -1 for none. The help rectangle of an item
// (empty for none).
int16_t UtilMarkerHelpItemAt(Point local);
Rect UtilMarkerHelpRect(int16_t item);

// Erases one shown marker before it moves: its rectangle (and point symbol) redrawn from the
// window's drawing, and the other markers that rectangle cut into drawn again over it (the
// start-entity marker with its arrows and circles inside the area).
void EraseUtilMarker(int32_t slot);

bool HandleUtilMarkerMouseDown(Point pt, bool doubleClick, bool contextClick);
bool HandleStartMarkerChoiceClick(Point pt);
bool DropUtilMarkerAt(int32_t entry, int32_t slot, Point release);
// The portion of a single closed entity; false when refused.
bool ToggleChainPortion();

// ---- Selection clicks and the geometry window's menu -----------------------------------------
void PlaceStartMarkerAtClick(Point pt, const GeoRef& picked);
void MoveChainEndToClick(Point mouse);
// The start-entity (start true) or end-entity marker dropped at the point.
void MoveChainEndMarker(bool start, Point at);

// ---- The marker context menu ('MENU' 318) -----------------------------------------------------
void SetMarkerContextKind(int32_t slot);
int32_t GetMarkerContextKind();
void MarkerMenuFill(MenuHandle menu);
bool MarkerMenuAnswer(int16_t item);

// ---- Offsets of the start and end points ----------------------------------------------------
// The signed distance of the point from the outer end of the start (slot 2) or end (slot 3)
// entity along it: negative on the entity, positive beyond its outer end.
double MarkerPointOffset(int32_t slot, const TPt3d& point, double t);
// Puts the start (context kind 2) or end (3) point at the typed offset; an entity shorter than
// the geometric tolerance changes nothing. False when nothing changed.
bool ApplyMarkerOffset(double offset);
// The start (or end) entity's length and the entity next to it along the chain (none for a
// one-entity chain). False when the entity is no line or circle, or the chain is broken there:
// then no offset can be measured from its outer end.
bool GetChainNeighbour(const trShapeRec& shape, bool start, GeoRef* neighbour, double* length);
void UpdateOffsetDialog(int32_t slot, Point pt, bool fromShape);
void TrackOffsetDialog(int32_t slot, Point mouse);

// ---- The geometry pick tools ----------------------------------------------------------------------
// The entity under the point (a point first, then a line, a circle, a curve) and the parameter
// of the point there; false when nothing lies there.
bool GeoToolPickAt(Point pt, GeoRef* entity, double* t);
// Fills the pick tools' services from the geometry window.
void InstallGeoToolServices();
