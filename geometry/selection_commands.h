#pragma once
// Commands and queries over the geometry selection list: deleting, joining and unjoining what
// is selected, deselecting a chain, the small queries of the construction palette and the
// entity commands applied to every selected entity.
#include "geometry/georef.h"

#include <cstdint>

// ---- Queries ------------------------------------------------------------------------------------
// Solids (13) through the solids' own selection flags, other types through the kind's count.
bool AnyGeoSelected(int32_t type);
// The n-th (from 0) selected entity of a kind in walk (key) order; none when n is not below
// the kind's count.
GeoRef NthSelectedOfKind(int32_t kind, int32_t n);
// The same, indexing the kind's entries collected in selection order.
GeoRef NthSelectedOfKindCollected(int32_t kind, int32_t n);
// A point selected, or more than one line, circle and curve together.
bool SelectionCanJoin();
// Every selected entry is a point (an empty selection counts as all points).
bool SelectionIsAllPoints();
// point: the first selected point (none when there is none). first and second: the first two
// selected entities taken in the order lines, circles, curves; false when fewer than two exist.
bool GetTwoSelectedEntities(GeoRef* first, GeoRef* second, GeoRef* point);
// The construction command the current selection asks for (target 0 point, 1 line, 2 circle).
int32_t SelectionConstructionCode(int32_t target);
// The first two selected points that are self-joins; none for those not found.
void FindSelfJoinPoints(GeoRef* out1, GeoRef* out2);

// ---- Commands -----------------------------------------------------------------------------------
// The select-all path of deletion: every reference cleared, every selected entity and solid
// marked deleted without breaking joins or raising events.
void DeleteAllSelected();
// Removes ref's chain (entities and points) from the selection, redrawing each removed entity
// when draw is set. Stops early when the user asks for a stop.
void DeselectChain(const GeoRef& ref, bool draw);
// Adds ref's chain (entities and points) to the selection, what is already selected staying as it
// is, redrawing each added entity when draw is set. Stops early when the user asks for a stop.
void SelectConnectedChain(const GeoRef& ref, bool draw);
// The entity and the chain that starts at it selected (an entity already selected keeps its
// parameter); with draw the changed entities are redrawn.
void SelectChainFrom(const GeoRef& ref, bool draw);
// Joins the first selected point to the first selected line, else circle, else curve.
void JoinSelectedPointToEntity();
// Breaks every join of every selected entity.
void UnjoinSelected();
// On ref, or with null on every selected circle, curve and angular dimension. False when
// nothing changed.
bool ToggleArcDirection(const GeoRef* ref);
// Every selected line: feed status negated.
void ToggleLineFeedStatusSelected();
// Every selected entity: the mark bit (air) toggled.
void ToggleAirSelected();

// Whether a plug-in-driven import or open is running (no undo state then); asked of the plug-in
// host, false until it registers.
void SetPlugInImportQuery(bool (*query)());
