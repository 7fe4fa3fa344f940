#pragma once
// Shapes: runs of joined part-geometry entities (lines, circles, curves of the current
// workgroup) with a start point on the first entity and an end point on the last. The builder
// traces the chain through each selected entity and writes one shape record per chain; the
// records are what machining processes store ('pshp') and what the shape traversal turns into
// path elements.
//
// Entity parameters run from 0 at an entity's start to 1 at its end: along a line, along an arc
// in its own direction, along a curve's normalised parameter. A full circle (joined flag clear)
// starts at centre + radius along its own X axis and runs counter-clockwise.
//
// Points of a shape record are in the current operation CS (GetCurOpCS).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/georef.h"
#include "platform/types.h"
#include "platform/vecmat.h"

class CFeature;

#pragma pack(push, 1)
// One shape, 206 bytes little-endian: the same layout in a shape list handle and in 'pshp'.
struct trShapeRec {
  int32_t sideCode;         // 0, 1 or 2; 0 when built
  GeoRef firstGeo;          // first entity; the current one during a traversal
  GeoRef lastGeo;           // last entity
  GeoRef nextGeo;           // join at the far end of the first entity in the direction of travel
  uint8_t paramsValid[4];   // all 1 when the parameters are valid
  double startParam;        // on firstGeo
  double endParam;          // on lastGeo
  double markStartParam;    // second start parameter (utility markers)
  double markEndParam;
  double startPt[3];
  double endPt[3];
  double markStartPt[3];
  double markEndPt[3];
  uint8_t endsOnFirst;      // ends on the (current) first entity without going round the chain
  int32_t direction;        // circle: 1 counter-clockwise; line, curve: 1 travelled end to start
  uint8_t reserved165[32];
  uint8_t forward;          // line: its end join is nextGeo; circle, curve: direction is 0
  int32_t markCode;         // 1, 2 or 3; 2 when built
  // The entity a plug-in last started the shape on (index x 20 + type, the plug-ins' id; 0, no
  // entity, when built). Only the plug-in interface writes it.
  int32_t startGeoId;
};
#pragma pack(pop)
static_assert(sizeof(trShapeRec) == 206);
inline constexpr int32_t kShapeRecSize = 206;

// A record with no entities ({-1, 11}) and every number 0.
trShapeRec EmptyShapeRec();
void EncodeShapeRec(const trShapeRec& r, uint8_t* out);  // kShapeRecSize bytes
// False (r unchanged) when fewer than kShapeRecSize bytes are given.
bool DecodeShapeRec(const uint8_t* in, size_t len, trShapeRec& r);

// ---- Shape lists: handles of consecutive encoded records ----------------------------------------
// The number of whole records in the handle (0 for null).
int32_t ShapeListCount(Handle list);
// Record i (from 0); false (out unchanged) outside the list.
bool GetShapeListRec(Handle list, int32_t i, trShapeRec& out);
bool PutShapeListRec(Handle list, int32_t i, const trShapeRec& rec);
// The records decoded from a handle (a trailing partial record is ignored).
std::vector<trShapeRec> ShapeListRecords(Handle list);
// A new handle holding the records; null when there are none.
Handle NewShapeList(const std::vector<trShapeRec>& recs);

// ---- Building ---------------------------------------------------------------------------------
struct ShapeTraceFlags {
  bool closedWanted = true;
  bool openWanted = false;
  bool vertexStart = false;         // closed loops start at the first entity's start join
  bool latheHandling = false;
  bool pointFirstRefFirst = true;   // a selected point tries its first reference first
  bool startAtSelection = false;    // an open chain starts at the selected entity
  bool selectionMode3 = false;      // collect the entries of selection mode 3
  bool stockBox = false;            // a lone line is refitted to the work piece's stock box
};

// Traces the chain through rec.firstGeo (a selected entity or point) and fills rec; clears the
// selection flags of everything it passes. True when a shape of a wanted kind was found.
bool TraceShape(trShapeRec& rec, const ShapeTraceFlags& flags);

// The builder over a copy of the selection: one shape per chain, made from the first entry of
// that chain in this order. The selection flags cleared by tracing are put back on the entries
// that are still valid entities. Returns the count (0 and a null *out when there are none).
int16_t BuildShapesFromRefs(const std::vector<GeoRef>& refs, const ShapeTraceFlags& flags,
                            Handle* out);

// The builder over the geometry selection list: its entries in selection order (with
// selectionMode3, those selected under mode 3). *out receives the new list (null when there are
// none; the caller disposes the old one).
int16_t BuildSelectedShapes(Handle* out, bool closedWanted, bool openWanted, bool vertexStart,
                            bool latheHandling, bool pointFirstRefFirst, bool startAtSelection,
                            bool selectionMode3, bool stockBox);

// ---- Validity and chains ----------------------------------------------------------------------
bool IsShapeValid(const trShapeRec& rec, bool testPoints);
bool IsEntityOnClosedChain(const GeoRef& ref);
// A shape that closes on itself: its start and end points agree within the unit tolerance on
// each axis, and its first entity is its last or the entity after the first through either of
// its links is the last. checked is the callers' shape-check flag; the rule is the same.
bool IsShapeClosed(const trShapeRec& rec, bool checked);

// ---- Points and parameters --------------------------------------------------------------------
// Parameter of the entity's point nearest p (given in cs); 0 for other types.
double GeoParamOfPoint(const GeoRef& ref, const TPt3d& p, int16_t cs, bool reverse);
// Point of a line, circle or curve at t, in cs; false (out unchanged) otherwise.
bool EvalGeoPointAt(const GeoRef& ref, double t, int16_t cs, TPt3d& out);
// Unit tangent at t, in cs; (1, 0, 0) for other types.
void EvalGeoTangentAt(TPt3d& out, const GeoRef& ref, double t, int16_t cs);
bool IsPointOnGeo(const TPt3d& p, const GeoRef& ref, int16_t cs);
// Location code of p on the entity's span (kLocInside 0, kLocOutside 1, kLocAtStart 2,
// kLocAtEnd 3); a circle moves p radially onto itself.
int GeoPointLocation(TPt3d& p, const GeoRef& ref);
int FeaturePointLocation(const TPt3d& p, const CFeature& f);

// ---- Stored process shapes ('pshp', "Process shape list") -------------------------------------
inline constexpr const char* kShapeListResName = "Process shape list";
// The records of a stored list, as loading a process takes them: records whose chain no longer
// holds are dropped, the first entities of the others are selected, and points or parameters are
// recomputed (points from valid parameters, else parameters from points). False when the bytes
// are not a whole number of records (nothing read).
bool LoadStoredShapes(const uint8_t* bytes, size_t len, std::vector<trShapeRec>& out);
std::vector<uint8_t> StoreShapeBytes(const std::vector<trShapeRec>& recs);

// ---- What the builder asks of the layers above --------------------------------------------------
// Lathe handling: with live tooling and the CAM palette open the palette's machine type decides,
// else the part's. Neutral: not lathe. The turning CS step before a build runs through
// SetOpCSFromSelectionForTurning.
struct ShapeServiceHooks {
  bool (*camPaletteOpen)() = nullptr;
  bool (*paletteIsLathe)() = nullptr;
  bool (*isLathePart)() = nullptr;
  // The work piece's stock box in its base CS (false: no box, the line keeps its ends).
  bool (*stockBoxOfCS)(int16_t cs, CBox3d* box) = nullptr;
};
void SetShapeServiceHooks(const ShapeServiceHooks& hooks);
const ShapeServiceHooks& GetShapeServiceHooks();
bool ShapeLatheMode();
