#pragma once
// The utility markers of the selected chain in the geometry window: the start-entity marker with
// its direction arrows and side-choice circles, the end-entity marker, the start and end points
// and the entry point. The markers are the editing handles of the chain's shape record
// (trShapeRec): every value they carry is written into shape 0 of the marker shape list, which
// operation creation reads. Only entry 0 of the table (the first shape) is shown and edited.
//
// Marker positions are in the current operation CS; the circles and the direction angles are in
// the path CS.
#include <cstdint>
#include <vector>

#include "geometry/entity_records.h"
#include "geometry/georef.h"
#include "pathdata/regions/selected_shapes.h"
#include "platform/quickdraw.h"
#include "platform/types.h"
#include "platform/vecmat.h"

// ---- The marker table ------------------------------------------------------------------------
enum : int32_t {
  kStartEntityMarker = 0,
  kEndEntityMarker = 1,
  kStartPointMarker = 2,
  kEndPointMarker = 3,
  kEntryPointMarker = 4,
  kUtilMarkerSlots = 5,
  kEntryPointKind = 19,
};
// The x of a chosen-circle centre that no circle has set yet.
inline constexpr double kNoCircleCentreX = 1.7e308;
inline constexpr double kMarkerTol = 5e-5;

struct UtilMarkerSlot {
  int32_t kind = 0;
  TPt3d position{0, 0, 0};
  bool shown = false;
  Point grabOffset{0, 0};
  uint8_t reserved = 0;
  GeoRef entity = kNoGeoRef;
};

struct UtilMarkerEntry {
  UtilMarkerSlot slot[kUtilMarkerSlots];
  TPt3d circleCentre{kNoCircleCentreX, 0, 0};  // the chosen side-choice circle's centre
};

// The process-wide table; empty until the first ResizeUtilMarkerTable.
std::vector<UtilMarkerEntry>& UtilMarkerTable();
bool UtilMarkerTableExists();
// Entry 0, or null while there is no table.
UtilMarkerEntry* UtilMarkerEntry0();

// ---- The fields of the shape record the markers read and write -------------------------------
// The angles sit in the record's reserved bytes after the direction sense: the model angle, the
// screen angle and its opposite, each a double.
double ShapeModelAngle(const trShapeRec& r);
double ShapeScreenAngle(const trShapeRec& r);
double ShapeOppositeAngle(const trShapeRec& r);
void SetShapeAngles(trShapeRec& r, double model, double screen, double opposite);
// The junction is nextGeo, the portion flag endsOnFirst, the direction sense direction, the
// direction flag forward and the chosen circle markCode.

// ---- The marker shape list ---------------------------------------------------------------------
// The shape list the markers edit (null when no shape is selected) and its count.
Handle UtilMarkerShapes();
int32_t UtilMarkerShapeCount();
// Shape 0 of the list; false (out unchanged) without one.
bool GetMarkerShape(trShapeRec& out);
bool PutMarkerShape(const trShapeRec& rec);
// Takes the list over (the old one is disposed): the undo snapshot and the tests hand one in.
void SetUtilMarkerShapes(Handle shapes);
// The list and the table as the process list's undo snapshot holds them; Swap exchanges them.
struct UtilMarkerState {
  Handle shapes = nullptr;
  std::vector<UtilMarkerEntry> table;
  bool tableExists = false;
};
void CaptureUtilMarkerState(UtilMarkerState& out);  // a copy
void SwapUtilMarkerState(UtilMarkerState& held);
void DisposeUtilMarkerState(UtilMarkerState& s);
// Gives the process list's undo snapshot the table and the shape list to hold.
void InstallUtilMarkerSnapshotHooks();

// ---- When markers apply --------------------------------------------------------------------
// The answers UtilMarkersApply and its neighbours are made of, gathered from the program by
// GatherMarkerApplyInputs; the rule itself is MarkerApplyRule.
struct MarkerApplyInputs {
  bool keyMode = false;                // the geometry window's keyboard mode
  int32_t customAnswer = 0;            // the first positive event-31 answer of a custom process
  int16_t listClass = 12;              // GetProcessListClass
  bool millContourSelected = false;    // some selected process 1-99 is a mill contour
  int32_t shapes = 0;                  // selected shapes
  bool partHasSolid = false;
  bool multiChainSelected = false;     // a selected mill contour with its multi-chain option
  bool usesEntryPoint = false;         // SelectedProcessUsesEntryPoint
  bool anyGeometry = false;            // AnyWorkgroupGeometry
};
enum class MarkerApplyQuestion { kAll, kChain, kEntry };
bool MarkerApplyRule(const MarkerApplyInputs& in, MarkerApplyQuestion q);
MarkerApplyInputs GatherMarkerApplyInputs();

bool UtilMarkersApply();
bool ChainMarkersApply();
bool EntryMarkerApplies();
bool UtilMarkersShown();

// ---- Building and keeping the markers in step -------------------------------------------------
void ResetUtilMarkers();  // start-up: no table content, no shapes
void ResizeUtilMarkerTable(int32_t n);
void RebuildUtilMarkers();
void RefreshUtilMarkers();
void ShowUtilMarkers(bool on);
void UpdateUtilMarkers(bool single, bool fresh);
void HideUtilMarkers(bool erase);
void RecomputeMarkerPositions();
void TranslateUtilMarkers(const TPt3d& v);
void RedrawUtilMarkers();
// How many times RedrawUtilMarkers ran (diagnostics and tests: a redraw leaves nothing else to
// see headless, where the window's repaint is only marked).
int32_t GetUtilMarkerRedrawCount();
bool AdoptChainCS();

// ---- The entry point ---------------------------------------------------------------------------
bool IsValidEntryPoint(const GeoRef& ref);
void PickDefaultEntryPoint();
void PickEntryPointAtChainStart();
bool GetEntryPointShape(trShapeRec& out);

// ---- The side-choice circles and the direction arrows (chain_direction.cpp) -------------------
// Records 1 to 3 of the circle table are the circles (record 0 is not drawn).
const trCircle* SideChoiceCircle(int32_t i);
bool SideChoiceCircleShown(int32_t i);
int32_t SideChoiceCircleCount();  // always 3
int32_t ArrowStyle();             // always 2
// The two arrow regions (which 0, 1) in geometry-window coordinates; null before the first.
RgnHandle DirectionArrowRegion(int32_t which);
// The arrow polygon's corners in screen units (y up) around the origin, rotated by deg.
std::vector<TPt3d> ArrowPolygon(double deg);
// Scanline fill of a polygon in QuickDraw coordinates into the region `out` (emptied first).
void FillPolygonRgn(const std::vector<Point>& pts, RgnHandle out);
// The arrow polygon rotated by deg with its origin at the screen point `at` (y down), as a region.
void ArrowRegionAt(Point at, double deg, RgnHandle out);
// The circles' radius in part units: screen resolution x 0.25 / view scale.
double SideCircleRadius();
// Builds the three circles at p (operation CS) on the entity at parameter t.
void BuildSideCircles(const TPt3d& p, const GeoRef& entity, double t);
// The model and screen direction angles (degrees) of the entity at p, t.
bool MarkerDirectionAngles(const GeoRef& entity, const TPt3d& p, double t, double* model,
                           double* screen);

void SetStartMarker(int32_t entry, const TPt3d& point, double t, const GeoRef& entity, bool fresh);
void ResolveChainDirection(int32_t entry, const TPt3d& point, const GeoRef& entity, bool fresh);
void UpdateSideChoice(int32_t entry);
// The direction flag as the chain is seen on a wrapped operation CS: the flag itself, inverted
// where the start entity's own direction on the wrap cylinder points against arrow 1 on screen
// (arrow 1 is laid out from the flat direction). Without wrapping, the flag.
bool WrappedChainDirection(int32_t entry);

// Set while the geometry window's marker drawing is suspended: the direction is then not resolved.
void SetMarkerDrawingSuspended(bool on);
bool MarkerDrawingSuspended();

// ---- What the markers ask of the layers above -------------------------------------------------
struct UtilMarkerServiceHooks {
  bool (*markerDisplayOn)() = nullptr;        // item 4 of the actions palette; empty: off
  bool (*processDialogOpen)() = nullptr;      // empty: closed
  void (*refreshMainTabChecks)() = nullptr;   // empty: nothing
  void (*closeWindow)(int16_t window) = nullptr;  // empty: the window table's close
  void (*redrawWindow)() = nullptr;           // qv_Redraw; empty: RefreshGeoWindow
  void (*tellLatheContourModule)() = nullptr; // module 0, action 4; empty: nothing
  bool (*inGLDrawSection)() = nullptr;        // an OpenGL drawing section is open; empty: never
};
void SetUtilMarkerServiceHooks(const UtilMarkerServiceHooks& hooks);
const UtilMarkerServiceHooks& GetUtilMarkerServiceHooks();

// Fills the geometry window's marker drawing hooks from the table.
void InstallUtilMarkerDrawHooks();
