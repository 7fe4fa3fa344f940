#pragma once
// The path calls of the plug-in interface, over an open CPath: element queries in the API's
// own type numbering and the builders of lines and sagitta shapes. The exported interface wraps
// each of them in one line; the zig-zag fill calls them directly.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;
class CPath;

// One point of a shape: the sagitta belongs to the segment from this point to the next one
// (0 straight; positive for a counter-clockwise arc, negative for a clockwise one).
struct ShapePoint {
  double x = 0;
  double y = 0;
  double sagitta = 0;
};

// The element kinds that put the tool somewhere: 0 to 3, 5, 12, 16 to 19, 32 to 38 and 44, the
// motion kinds of the path layer (IsPathMotionType); IsMoveElemKind adds DWELL (24).
bool IsPositionalElemKind(int32_t type);
// IsPositionalElemKind of the element's type.
bool IsMotionFeature(const CFeature& f);

// ---- Bulge shapes ----
// The bulge of a segment is its signed arc height (sagitta) in part units: 0 a straight segment,
// positive a counter-clockwise arc (bulging to the right of the direction of travel), negative a
// clockwise one. Arcs lie in XY; z runs from the start's to the end's.

// The arc's centre and signed radius (its sign that of the bulge); false, outputs untouched, for
// a zero bulge or a plan chord shorter than 1e-12.
bool BulgeToArcCenter(const TPt3d& start, const TPt3d& end, double bulge, TPt3d* centre, double* radius);
// feature becomes a LINE from start to end, or the CIRCLE the bulge gives (direction 1
// counter-clockwise, 0 clockwise, the radius positive); its other fields are kept. Returns it.
CFeature& MakeBulgeFeature(const TPt3d& start, const TPt3d& end, double bulge, CFeature& feature);
// Appends count - 1 elements, one per consecutive pair of points, each from MakeBulgeFeature;
// nothing for fewer than two points (or a null array). points: three doubles a point (x, y,
// bulge) at height z; the 3-D form four (x, y, z, bulge). Returns the path.
CPath& ShapeFromBulgePoints(const double* points, int32_t count, double z, CPath& path);
CPath& ShapeFromBulgePoints3d(const double* points, int32_t count, CPath& path);
// The API's code of an element type (2 LINE, 3 CIRCLE, 8 RAPID, ...); -1, out untouched, for a
// type the API does not report (NOTHING, CUBIC and the unlisted codes).
int32_t ToApiFeatType(int32_t type, int32_t* out);

// Queries: 0, or -1 (outputs untouched) for an index outside the path or another element type.
int32_t PathFeatCount(CPath& path, int32_t* count);
int32_t PathFeatApiType(CPath& path, int32_t i, int32_t* type);
int32_t PathLineEnds(CPath& path, int32_t i, TPt3d* start, TPt3d* end);  // LINE, RAPID, THREAD
// CIRCLE and ARC THREAD; ccw is 1 when the direction is exactly 1, else 0.
int32_t PathArcEnds(CPath& path, int32_t i, TPt3d* start, TPt3d* end, int32_t* ccw);
// Degrees of the ends about the centre, the start in [0, 360); the end made larger than the
// start for a counter-clockwise arc and smaller for a clockwise one (coinciding ends: a full turn).
int32_t PathArcAngles(CPath& path, int32_t i, double* start, double* end);
int32_t PathArcCircle(CPath& path, int32_t i, TPt3d* centre, double* radius);
// Attribute field n (0 to 7) of element i: 0 with the field, or with -1 when the element has no
// attribute fields; -1 for a bad index or field.
int32_t PathFeatAttField(CPath& path, int32_t i, int32_t n, int32_t* value);

// Builders: 0, or -1 (nothing appended or changed). Each element starts empty: no attribute
// fields, no source reference, corner class outside, valid.
// kind 0 RAPID, 1 LINE, 2 THREAD.
int32_t AppendPathLine(CPath& path, const TPt3d& from, const TPt3d& to, int32_t kind);
// count - 1 elements at height z, one per consecutive pair of points (MakeBulgeFeature); nothing
// for fewer than 2.
int32_t AppendBulgeShape(CPath& path, int32_t count, const ShapePoint* points, double z);
// Sets field n of element i as SetAttrFieldAlone does and writes the element back; 0 also for an
// element without attribute fields (left as it is).
int32_t SetPathFeatAttField(CPath& path, int32_t i, int32_t n, int32_t value);
// Field n (0 to 7) written alone, as the plug-in interface writes it: the whole attribute word
// becomes value << 4n (the other fields cleared, the value not masked to the field) and its kind
// word 11. False, element untouched, for a kind without attribute fields or n outside 0 to 7.
bool SetAttrFieldAlone(CFeature& f, uint32_t n, int32_t value);
