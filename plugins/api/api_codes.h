#pragma once
// Every translation between the plug-in interface's numbering and records and the program's own:
// element types, geometry and body ids, colour words, program-iterator codes, machine-tree
// kinds, tool and undo kinds, and the records of control, axis-move, node-position and
// render-position elements. Each exported function that crosses the boundary uses these; all are
// pure functions of their inputs. Where a lower area already answers one of these questions for
// its own callers, the function here forwards to it, so that there is one table.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "geometry/georef.h"
#include "platform/vecmat.h"
#include "plugins/api/qv_plugin.h"
#include "solids/bi/body_interface.h"

class CFeature;
struct AxisMoveEntry;
struct AxisMoveList;
struct FlowPos;

static_assert(sizeof(qv_AxisMoveRec2) == 80 && offsetof(qv_AxisMoveRec2, mode) == 32 &&
              offsetof(qv_AxisMoveRec2, value) == 40 && offsetof(qv_AxisMoveRec2, nodeType) == 48 &&
              offsetof(qv_AxisMoveRec2, nodeId) == 52 && offsetof(qv_AxisMoveRec2, nodeValue) == 56 &&
              offsetof(qv_AxisMoveRec2, extra) == 64);
static_assert(sizeof(qv_kNodeID) == 12);
static_assert(sizeof(qv_kNodePos) == 176 && offsetof(qv_kNodePos, points) == 8 &&
              offsetof(qv_kNodePos, nodes) == 80 && offsetof(qv_kNodePos, states) == 164);
static_assert(sizeof(ProgItrFlowState) == 56 && offsetof(ProgItrFlowState, posKind) == 28 &&
              offsetof(ProgItrFlowState, featIndex) == 32 && offsetof(ProgItrFlowState, stepEnd) == 40 &&
              offsetof(ProgItrFlowState, runTime) == 48);
static_assert(sizeof(qv_CSSChange) == 32 && offsetof(qv_CSSChange, flag) == 8 &&
              offsetof(qv_CSSChange, first) == 16 && offsetof(qv_CSSChange, second) == 24);
static_assert(sizeof(qv_CToolValue) == 32);

// A control value the interface cannot carry (a CSSChangeCT record whose version is not 1).
// Thrown by the control-element conversions; each exported function maps it to its own status.
class BadConversionException : public std::runtime_error {
 public:
  explicit BadConversionException(const char* what) : std::runtime_error(what) {}
};

// ---- Ids ----
// Geometry id: slot x 20 + geometry type.
GeoRef GeoIdToRef(int32_t id);
int32_t GeoRefToId(const GeoRef& ref);
// Body id of a face, edge or loop: the modeller's two words (w0 low, w1 high) in one 32-bit
// value. A non-negative w1 gives w0 alone; otherwise w1's low 13 bits, w0's low 14 bits and the
// top bits of both are packed so that UnpackBodyId gives the two words back.
int32_t PackBodyId(CBiId id);
CBiId UnpackBodyId(int32_t packed);

// ---- Colours ----
// The drawing functions' colour word: red bits 0-7, green 8-15, blue 16-23, a style in 24-27.
struct ApiColour {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
  int32_t style = 0;
};
ApiColour UnpackApiColour(uint32_t word);

// ---- Element types ----
// 0 and the internal type in *type (geometry types when forGeometry, else toolpath element
// types); 1 for API code 0 (every type; *type untouched); -1 for a refused or unlisted code.
int32_t ElemTypeFromApi(int32_t apiCode, bool forGeometry, int32_t* type);
// The API code of a geometry or element type (curve and SPLINE both 4); -1 for a type without
// one (NOTHING, solid, CUBIC, ...).
int32_t ElemTypeToApi(int32_t internalType);

// ---- Program iterator and machine definition ----
int32_t ProgItrErrorToApi(int32_t kind);     // -1 for an unknown kind
int32_t ProgItrRotErrorToApi(int32_t kind);  // 0 for an unknown kind
int32_t InterOpEventToApi(int32_t event);    // 0 to 17 pass, else 18
int32_t ParkLocKindFromApi(int32_t kind);    // 0 to 17 pass, else 18
int32_t ParkAxisTypeToApi(int32_t type);     // 0 to 6 pass, else 7
int32_t ParkAxisTypeFromApi(int32_t type);
int32_t CustomAxisKindFromApi(int32_t kind);  // 0 linear -> 1, 1 rotary -> 2, else 0
int32_t CustomAxisKindToApi(int32_t kind);    // 1 -> 0, 2 -> 1, else 2
int32_t AxisMoveKindFromApi(int32_t kind);    // 0, 2, 3 pass, else 1 (both ways)
int32_t AxisMoveKindToApi(int32_t kind);
int32_t NodeTypeFromApi(int32_t type);  // 0 to 9 pass, else 10 (both ways)
int32_t NodeTypeToApi(int32_t type);
int32_t NodePosKindFromApi(int32_t kind);  // 1, 2, 3 pass, else 0 (both ways)
int32_t NodePosKindToApi(int32_t kind);
int32_t NodeStateFromApi(int32_t state);  // 1, 2 pass, else 0 (both ways)
int32_t NodeStateToApi(int32_t state);
int32_t RenderStateFromApi(int32_t state);  // 0 to 12 pass, else -1 (refused)
int32_t RenderStateToApi(int32_t state);

// ---- Tools, undo, solid stash ----
// API 0 to 15 -> 200 to 215, 16 -> 217; 200 to 218 pass; else 999.
int32_t LatheToolTypeFromApi(int32_t apiType);
int32_t UndoKindFromApi(int32_t apiKind);  // 0: refused
int32_t UndoKindToApi(int32_t kind);       // 0 for a kind plug-ins are not told of
// The stash plug-in's message code of an API body-bag message.
int32_t ZizaRovMessageCode(int32_t message);

// ---- Control elements (CTOOL) ----
// The AngMinPrefCT value: 0, 2, 3 and 4 pass, anything else is 1 (both ways).
int32_t CToolSub5Value(int32_t value);
// False for an element that is not CTOOL; otherwise writes whichever outputs are given, the value
// by the control code's form. Throws BadConversionException for CSSChangeCT when data's version
// (set by the caller) is not 1; nothing of data is written then.
bool CToolDataToApi(const CFeature& f, int32_t* subKind, TPt3d* position, qv_CToolValue* data);
// A CTOOL element of the code at the position (the origin when null), its value written from
// data by the code's form; without data the value stays as made, except IntraOpConnectCT which
// gets 1. Throws BadConversionException (f untouched) for CSSChangeCT data whose version is not 1.
CFeature& CToolFeatureFromApi(int32_t subKind, const TPt3d* position, const qv_CToolValue* data, CFeature& f);

// ---- Axis moves, node positions, render positions ----
// Appends one internal entry per API record: the name (cut as the block keeps it), the move kind
// and node type converted, the rest copied.
void AxisMovesFromApi(int32_t count, const qv_AxisMoveRec2* records, AxisMoveList& list);
qv_AxisMoveRec2 AxisMoveToApi(const AxisMoveEntry& entry);
// The 180-byte node-position record of SET NODE POS / INIT NODE POS (pathdata/elements/feature.h)
// from the API record, made afresh, with every field valid.
void NodePosFromApi(const qv_kNodePos& in, uint8_t* rec);
qv_kNodePos NodePosToApi(const uint8_t* rec);
// 0, or -1 for a render state outside 0 to 12 or an operation number outside the 16-bit range
// (out untouched).
int32_t RenderPosFromApi(const ProgItrFlowState& in, FlowPos& out);
// 0, or -1 when the position kind is outside 0 to 12 (every other field written).
int32_t RenderPosToApi(const FlowPos& in, ProgItrFlowState& out);
