#pragma once
// The pick aperture of the geometry window, the point, segment and element tests against it, and
// the searches that fill a PickList with what lies under a point: geometry entities, dimensions
// and texts here; hole features, solid edges, wire bodies, solids and faces and the profiler's
// paths through searches their owners register by kind bit; tool paths through the toolpath pick
// (ui/framework/toolpath_pick.h).
//
// Points are the geometry window's local coordinates. Every test works on the screen: the tested
// geometry is projected through the current view for its coordinate system, and hits when any of
// it falls in the aperture square (2 h + 1 pixels about the pick point).
#include "platform/quickdraw.h"
#include "platform/vecmat.h"
#include "ui/framework/pick_records.h"

#include <cstdint>

class CFeature;

// ---- Aperture and hit tests -----------------------------------------------------------------

// Half size -1: the graphics preferences' pick distance. Sets the pick rectangle (top v - h,
// left x - h, bottom v + h + 1, right x + h + 1) and the half size in part units.
void SetPickAperture(Point local, int32_t halfSize);
Rect GetPickRect();
double GetPickModelHalfSize();
// A point or a segment given in coordinate system cs that projects into the pick rectangle.
bool PickPointHit(const TPt3d& p, int16_t cs);
bool PickSegmentHit(const TPt3d& a, const TPt3d& b, int16_t cs);
// A toolpath element in cs against the pick rectangle: points by their position, straight moves
// as segments, arcs, splines and spirals walked in short chords; other kinds never hit.
bool FeatureHit(const CFeature& element, int16_t cs);

// ---- Searches -------------------------------------------------------------------------------

// Points (bit 1), lines (2), circles (4) and curves (8) of the current workgroup, in that order and
// by slot, while the list is not full; only while geometry is shown (display-options item 5).
// True when the list holds picks.
bool CollectGeometryPicks(Point local, PickList& list, uint32_t kinds);
// The dimensions (kind 256) and texts (kind 512) of the current workgroup, while annotations are
// shown (display-options item 14). True when the list holds picks.
bool CollectDimensionPicks(Point local, PickList& list);
bool CollectTextPicks(Point local, PickList& list);

// Searches that other areas own, by the kind bit that runs them: 0x800 profiler paths, 0x1000
// hole features, 0x40 solid edges, 0x80 wire bodies, 0x10 solids and faces (both bits 0x10 and
// 0x20 run it), 0x400 tool paths. Each appends while its kind has room and answers whether the
// list grew. An empty slot finds nothing.
using PickSearch = bool (*)(Point local, PickList& list);
void SetPickSearch(uint32_t kindBit, PickSearch search);
PickSearch GetPickSearch(uint32_t kindBit);

// Runs the searches in their fixed order for the bits of `kinds`, each only while the list is not
// full: profiler paths, texts, dimensions, hole features, geometry, solid edges (display-options
// item 11 on), wire bodies, solids and faces, tool paths. True when the list holds picks.
bool CollectPickHits(PickList& list, Point local, uint32_t kinds);

// Selects the entity of a geometry, dimension or text pick as a click does: the selection is
// replaced, or with extend the entity is added to it.
void PickGeoAtPoint(const GeoRef& ref, int32_t one, bool extend, int32_t zero, Point local);
