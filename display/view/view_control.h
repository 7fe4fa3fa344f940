#pragma once
// Changing the current view (view_matrices.h) as a whole: standard views, views given by a
// matrix, the view history and the previous view, zoom, pan and fit, the rotation centre that
// every change keeps on its screen point, and the eased transition between two views.
//
// Every change ends the same way: the new orientation, zoom or pan is stored, the rotation
// centre is put back on its screen point, the view is checked (CheckViewSane), the view matrix
// cache is cleared, the view is pushed into the history and the window is redrawn. Without a
// geometry window nothing changes.
#include "platform/quickdraw.h"
#include "platform/vecmat.h"
#include "platform/windows.h"
#include "display/view/view_matrices.h"
#include "geometry/georef.h"

#include <cstdint>

class CViewOrient;

// ---- View history -----------------------------------------------------------------------------

// A ring of 30 views: a push advances the index and stores, a step back moves the index back
// and answers the record there, a peek answers the record at the index.
class ViewHistory {
 public:
  static constexpr int kSize = 30;
  void Push(const ViewRecord& v);
  ViewRecord StepBack();
  const ViewRecord& Peek() const { return ring_[index_]; }
  // kSize pushes of v: every step back then answers v.
  void Fill(const ViewRecord& v);
  int Index() const { return index_; }

 private:
  ViewRecord ring_[kSize];
  int index_ = 0;
};

// The history of the viewport whose view is current (display/viewports/view_history.h keeps
// one per viewport of every view set).
ViewHistory& CurrentViewHistory();
// Pushes the current view unless a drag holds the history off.
void PushViewHistory();
// The current view becomes the previous record of the history.
void PopViewHistory();
void SetViewHistorySuppressed(bool suppressed);
bool IsViewHistorySuppressed();

// ---- Checks, redraw ---------------------------------------------------------------------------

// True when zoom is finite, above 0 and below 1e13 and pan x and y are finite and of magnitude
// below 1e13 (the orientation finite too). Otherwise a beep, the history's current view becomes
// the current view, and false.
bool CheckViewSane();
bool IsViewRecordSane(const ViewRecord& v);
// Invalidates the geometry window after a view change and marks the part changed.
void RedrawAfterViewChange(bool beginCommand, bool finishCommand);
// Repaints the geometry window at once.
void UpdateGeoWindowNow();
void RedrawViewNow();

// ---- Orientation ------------------------------------------------------------------------------

// The standard view list in force: the machine simulation's own while the window renders the
// machine simulation (render mode 4) and the definition has one, otherwise the program's.
const CViewOrient* GetViewDefs(int* count);
// Kinds: 1 isometric, 2 top, 3 front, 4 side; any other kind uses the top entry.
void BuildStandardViewOrient(int32_t kind, trMatrix* out);
// Half a turn: about the screen's vertical axis (seen from behind), or with modelSide about the
// input side's X and then Z axes.
void FlipViewOrient(trMatrix* m, bool modelSide);
void ShowStandardView(int32_t kind, bool flip);
void SetViewOrientation(const trMatrix* matrix, bool flip, bool animate);
int32_t SetViewOrientMatrix(const trMatrix* matrix);
int32_t GetViewOrientMatrix(trMatrix* out);
// A full view matrix (orientation, uniform scale as zoom, translation as pan). -1, the view
// unchanged, for null, a non-uniform scale or a zero first row.
int32_t SetViewFromMatrix(const trMatrix* matrix);
void ViewCurrentCS(bool flip);
// Looks along the tool of the first selected operation when it is a lathe tool that the machine
// turns away from the part's axes; otherwise nothing changes.
void ViewAlongOpTool(bool flip);
// The orientation that looks along a tool whose orientation in work piece workPiece is tool (its
// axes as columns): the tool's Z comes toward the viewer, seen in the current CS.
void OrientAlongTool(const trMatrix& tool, int32_t workPiece, trMatrix* out);
void PreviousView();
// The view commands of menus, the view palette and plug-ins: 0 top, 1 front, 2 side,
// 3 isometric, 4 restart of the cut-part render, 5 previous view, 6 fit, 7 the current CS,
// 8 to 12 the rotation centre's modes (9 at the mouse), 13 fit to the selection.
void DoViewCommand(int32_t command, bool flip, bool redraw);

// The view and rotation centre as the plug-in interface exchanges them (168 bytes).
#pragma pack(push, 1)
struct ViewStateRecord {
  double zoom;
  double panX, panY;
  double centreH, centreV, centreDepth;  // the rotation centre's screen point
  double centreX, centreY, centreZ;      // and its world point
  double orientation[12];                // rows of the orientation, row by row
};
#pragma pack(pop)
static_assert(sizeof(ViewStateRecord) == 168);
// set copies the record into the view (the orientation's classification stays as it was) and
// clears the view matrix cache; otherwise the record is filled. -1 for a null record, else 0.
int32_t ExchangeViewState(bool set, ViewStateRecord* state);

// ---- Rotation centre --------------------------------------------------------------------------

// Modes: 1 screen centre, 2 the point set with SetRotationCentreAt, 3 stock boxes, 4 all
// geometry, 5 the selection; 0 keeps the stored mode (and the box measured when it was chosen).
void ComputeRotationCentre(int32_t mode);
void KeepCentreOnScreen();
void KeepCentreOnScreenFor(ViewRecord* view);
void SetRotationCentreAt(uint32_t packedPt);
void ResetRotationCentre();
void InvalidateRotationCentre();
bool IsRotationCentreValid();
int32_t GetRotationCentreMode();
TPt3d GetRotationCentreWorld();
TPt3d GetRotationCentreScreen();
// The middle of the line of sight through the pixel within box (base coordinates of work piece
// 1); true when that lies in the box.
bool PickOnStockBox(uint32_t packedPt, const CBox3d* box, TPt3d* out);
// Until a shaded solid can be read back per pixel there is no rendered depth to pick.
bool PickRenderedDepth(uint32_t packedPt, TPt3d* out);

// ---- Rotation ---------------------------------------------------------------------------------

// About an axis of view coordinates (x right, y up, z toward the viewer) through the centre.
int32_t RotateView(const TPt3d* axis, double degrees);
// Moves the centre's screen point by (dh, dv), multiplies the zoom by zoomFactor (0 keeps it)
// and turns by rotation, or without one by X(degX) Y(degY) Z(degZ), Z first.
void TrackballControl(double dh, double dv, double zoomFactor, double degX, double degY, double degZ,
                      const trMatrix* rotation);
// The same turn with the axis given in CS cs (0: view coordinates) mapped to the base CS of work
// piece 1; the zoom stays and the pan keeps the rotation centre on its screen point, so a pivot
// does not change the result. -1 without an axis.
int32_t RotateViewAboutAxis(int16_t cs, const TPt3d* pivot, const TPt3d* axis, double degrees);

// The trackball: a screen point on the unit sphere over the circle of radius r about (cx, cy)
// (outside the circle a point off the sphere); a turn of m from one point to the other, its
// axis snapped to the nearest world axis on request.
TPt3d TrackballPoint(double px, double py, double cx, double cy, double r);
void TrackballRotate(const TPt3d& from, const TPt3d& to, trMatrix* m, double cx, double cy, double r, bool snap);
void TrackballRotatePts(Point from, Point to, trMatrix* m, int cx, int cy, double r, bool snap);
void SnapAxisToFrame(TPt3d* axis, const trMatrix* m);
// The view palette's pad (centre (50, 50)): a spin about the screen Z axis by the angle swept,
// a tilt about the screen X axis by a vertical drag, about Y by a horizontal one (at most 44
// pad pixels a step).
void PadSpin(Point from, Point to, trMatrix* m);
void PadTiltX(Point from, Point to, trMatrix* m);
void PadTiltY(Point from, Point to, trMatrix* m);
// Whether "SNAP_ROTATE_AXIS" lies in the program folder; looked up once per run (the reset
// forgets the answer, for tests).
bool IsSnapRotateAxisOn();
void ResetSnapRotateAxisSetting();
// The interactive trackball in a window (local coordinates): the ball is centred in the port
// with the half diagonal as radius (at least the start's distance; 23 on the view palette).
// Without an end point it follows the mouse while the button (or the middle button, which
// holds the geometry window's rotate drag) is down; with one it turns once
// from start to end. Only steps with both points inside the ball turn; with Ctrl held and the
// snap setting on, each turns about the nearest world axis. live shows every step at once.
// The final view goes into the history once. True when anything turned.
bool TrackballDrag(WindowPtr window, TPt3d start, bool live, const TPt3d* end);

// ---- Zoom, pan and fit ------------------------------------------------------------------------

// The drawing area: the port rectangle less the docked viewport's frame.
void GetGeoContentRect(Rect* out);
// Takes the part of the geometry window that a palette covers off one side of area (0 top,
// 1 bottom, 2 left, 3 right; any other side leaves it and answers true): false when the window
// is not open, hidden or clear of the geometry window, or thinner across that side than percent
// of the area.
bool ExcludePaletteFromArea(int16_t window, int16_t side, Rect* area, int32_t percent);
bool IsSingleDockedViewport();
// Dots per inch of the screen (96 until the shell sets the measured resolution).
void SetViewScreenRes(double h, double v);
// The larger of the two resolutions.
double GetViewScreenRes();
double EnsureMinBoxSize(CBox3d* box);
// Boxes of the geometry, in the base CS of workPiece (-1: work piece 1), or of work piece 1 with
// inBaseOfWP1. Deleted entities, and (for a work piece asked for) entities of another work
// piece's CS, give the empty box. Non-empty boxes are grown to at least three tolerances.
CBox3d* GetEntityBox(CBox3d* out, const GeoRef* entity, int16_t workgroup, int32_t workPiece, bool inBaseOfWP1);
// The extent of one entity of the current workgroup in cs: an arc's own extent, a curve's
// stepped extent, a solid's, text's or dimension's box; empty when it has none. Not grown.
CBox3d EntityBoxInCS(const GeoRef& ref, int16_t cs);
CBox3d* GetWorkgroupBox(CBox3d* out, int16_t workgroup, int32_t workPiece);
// All workgroups' entities and the solids (and the draw callbacks' extents for work piece 1); a
// work piece without any stands for its stock box. -1: every work piece, in work piece 1's base.
CBox3d* GetGeometryBox(CBox3d* out, int32_t workPiece);
// The selected entities (-1: of every work piece, in work piece 1's base); the stock boxes when
// nothing is selected; empty for a work piece that does not exist.
CBox3d* GetSelectionBox(CBox3d* out, int32_t workPiece, bool bodiesOnly);
CBox3d* GetStockBoxes(CBox3d* out);
// The screen box of the cylinder of radius box max x about Z from min z to max z.
CBox3d* LatheBoxToScreenBox(const CBox3d* box, CBox3d* out);
void FitViewToBox(ViewRecord* view, bool useView, CBox3d* outBox, bool selection, const CBox3d* box);
void ZoomToFit(const CBox3d* box);
// The home view: the view a part without a "Last View" opens in (the default view of the part's
// display CS, fitted as ZoomToFit fits).
void HomeView();
// The fit to the selected entities (the stock boxes when nothing is selected). The view it
// replaces, with its rotation centre, is kept for UnZoomSelection.
void ZoomToSelection();
// Puts back the view kept by the last zoom to the selection, once, and redraws; nothing when no
// view is kept or there is no geometry window.
void UnZoomSelection();
bool HasSelectionZoomView();
// A new part's view owes nothing to the last part's zooms.
void ForgetSelectionZoomView();
void ZoomBy(double factor);
void ZoomIn();
void ZoomOut();
void ZoomToRect(const Rect* rect, const Rect* windowRect, bool animate);
void PanView(double dh, double dv);
// Drags with the button down, from the mouse position (local to the geometry window): moving
// up zooms in by e every 100 pixels; the pan follows the mouse. Only the final view goes into
// the history. True when the mouse moved.
bool ZoomDrag(Point start);
bool PanDrag();
void PanByFraction(int32_t direction, double fraction);
// Lets the user drag a rectangle in the window of that number (9 the geometry window) from the
// start point held in rect's top-left, while the button stays down: rect receives the rectangle
// spanned by start and mouse, kept inside the port. True when it is more than 7 pixels high and
// wide. Escape cancels (an empty rectangle, false). No feedback is drawn yet; pattern asks for
// the patterned frame of that feedback.
bool TrackWindowDragRect(int16_t windowNumber, Rect* rect, bool pattern);
// Zooms to a rectangle dragged from start (local to the geometry window); false when none was.
bool ZoomWindow(Point start);
bool IsZoomWindowTracking();

// ---- Transitions ------------------------------------------------------------------------------

struct ViewTransition {
  double startQuat[4] = {0, 0, 0, 1};
  double endQuat[4] = {0, 0, 0, 1};
  ViewRecord start;
};

void InitViewTransition(ViewTransition* out);
// The target is already the current view; it is shown after frames eased over the display
// preferences' animation time, or at once when the views hardly differ or animation is off.
void AnimateViewChange(ViewTransition* transition, ViewRecord* target, bool refitAllowed);
ViewRecord* InterpolateView(ViewTransition* transition, ViewRecord* out, const ViewRecord* start,
                            const ViewRecord* target, double t);
void MatrixToQuat(double out[4], const trMatrix* m);
void QuatToMatrix(const double q[4], trMatrix* out);
void SlerpQuat(const double q1[4], const double q2[4], double t, double out[4]);
double EaseViewParam(double t, double accel, double glide, double decel);
bool ViewsDiffer(const ViewTransition* transition, const ViewRecord* target);
// While frames run, IsViewAnimating (geo_markers.h) holds so drawing can stay cheap.
void SetViewAnimationOff(bool off);
bool IsViewAnimationOff();
// The millisecond clock of the transitions (null: the steady clock) and a watcher of each frame
// shown (tests).
void SetViewAnimationClock(uint32_t (*clock)());
void SetViewFrameObserver(void (*observer)(const ViewRecord& frame));
// Render mode query of the cut-part renderer (null: mode 0).
void SetViewRenderModeQuery(int32_t (*query)());
// The machine simulation's point under the pixel (h, v) in the base CS of work piece 1; false
// when it gives none (null: no simulation).
void SetSimPickQuery(bool (*pick)(int16_t cs, int32_t h, int32_t v, TPt3d* out));
