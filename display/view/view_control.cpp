/*
 * Changes the current view record (zoom, pan, orientation) for commands, drags and fits while
 * holding one rotation centre still on the screen. A typical change notes the start view, edits
 * the record, derives the pan from the centre, checks the result, clears the cached matrices,
 * pushes the history and redraws or animates. Code that turns or scales the view therefore seldom
 * sets the pan itself: it calls KeepCentreOnScreen, or moves the centre's screen point first. The
 * centre, the callbacks and the flags are shared through one static block. A refused view is
 * replaced by the history's current entry, and the caller stops there.
 */
#include "display/view/view_control.h"
#include "display/viewports/view_history.h"
#include "display/viewports/viewport_manager.h"
#include "display/view/view_palette.h"
#include "toolkit/layout/window_registry.h"
#include "toolkit/table/window_table.h"
#include "toolkit/window_numbers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>

#include "display/geowindow/geo_markers.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/annotations/annot_list.h"
#include "document/partio/part_document.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/clipping.h"
#include "geometry/entity_access.h"
#include "geometry/machine_cs.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/tree/tree_tools.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/curves/curve_store.h"
#include "platform/events.h"
#include "platform/toolbox_util.h"
#include "services/folders.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"

namespace {

// Zoom and the size of either pan must stay strictly below this; a value equal to it is refused.
constexpr double kViewLimit = 1e13;
// The setting at this offset is compared with NowMs differences, so it is a duration in
// milliseconds; 0 or less means no animation.
constexpr size_t kAnimationTimeOffset = 3120;
constexpr size_t kFitOnViewChangeOffset = 3152;
// The margin is for both sides together: at 96 pixels an inch it takes 33.6 pixels off the width,
// 16.8 left and 16.8 right.
constexpr double kFitMarginInches = 0.35;

// A world point and the pixel it must stay under, kept as a pair. When valid is false the next
// user computes both again by the stored mode: 1 takes the middle of the free area, 2 a given
// pixel, 3 to 5 the middle of box. The box is kept so that modes 3 to 5 can be repeated without
// measuring again.
struct RotationCentre {
  TPt3d world{0, 0, 0};
  TPt3d screen{0, 0, 0};
  bool valid = false;
  int32_t mode = 1;
  CBox3d box;
};

struct ControlState {
  bool historySuppressed = false;
  bool animationOff = false;
  RotationCentre centre;
  double resH = 96;
  double resV = 96;
  // The four callbacks are optional: each is tested for null before it is called.
  uint32_t (*clock)() = nullptr;
  void (*frameObserver)(const ViewRecord&) = nullptr;
  int32_t (*renderMode)() = nullptr;
  bool (*simPick)(int16_t cs, int32_t h, int32_t v, TPt3d* out) = nullptr;
  bool zoomWindowTracking = false;
  int8_t snapSetting = -1;  // -1 not looked up yet
  // The view (and its rotation centre) the last zoom to the selection replaced.
  bool hasSelectionZoomView = false;
  ViewRecord selectionZoomView;
  RotationCentre selectionZoomCentre;
};

// A static inside the function is built at the first call, so code that runs during static
// initialisation can use it too.
ControlState& C() {
  static ControlState s;
  return s;
}

bool HasWindow() { return GetGeoWindow() != nullptr; }

// The 32-bit count wraps after about 49.7 days. Only unsigned differences of two readings are
// meaningful, and those come out right across the wrap.
uint32_t NowMs() {
  if (C().clock) return C().clock();
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Without a renderer each setting reads as 0, which turns off both the animation and the fit on a
// view change.
int32_t PrefsInt(size_t offset) {
  const COpenGLRender* r = GetOpenGLRender();
  return r ? r->GetPrefsInt(offset) : 0;
}

bool Finite(const trMatrix& m) {
  for (const auto& row : m.m)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

// Only the rotation terms: an orientation never translates.
void ClearTranslation(trMatrix& m) {
  m.m[0][3] = m.m[1][3] = m.m[2][3] = 0;
  // The class flags describe the terms, so they are worked out again after the terms change;
  // SetViewFromMatrix, for one, reads the translate flag.
  ClassifyMatrix(m);
}

// Takes sine and cosine rather than an angle, so half turns can be given exactly as 0 and -1
// without rounding from M_PI.
trMatrix Rotation(const TPt3d& axis, double sine, double cosine) {
  trMatrix r;
  RotationMatrix(r, axis, sine, cosine);
  return r;
}

// The orientation's view-to-world form: for a rotation the transpose.
TPt3d ViewToWorld(const trMatrix& o, const TPt3d& v) {
  return {o.m[0][0] * v.x + o.m[1][0] * v.y + o.m[2][0] * v.z,
          o.m[0][1] * v.x + o.m[1][1] * v.y + o.m[2][1] * v.z,
          o.m[0][2] * v.x + o.m[1][2] * v.y + o.m[2][2] * v.z};
}

// Z is left out on purpose of the test: a screen box from LatheBoxToScreenBox has only x and y set
// and must still count as filled. A box of zero size is not empty.
bool BoxEmpty(const CBox3d& b) { return b.min.x > b.max.x || b.min.y > b.max.y; }

void Union(CBox3d& into, const CBox3d& b) {
  if (BoxEmpty(b)) return;
  into.min.x = std::min(into.min.x, b.min.x);
  into.min.y = std::min(into.min.y, b.min.y);
  into.min.z = std::min(into.min.z, b.min.z);
  into.max.x = std::max(into.max.x, b.max.x);
  into.max.y = std::max(into.max.y, b.max.y);
  into.max.z = std::max(into.max.z, b.max.z);
}

// A work piece's stock box in the CS cs; 0 or the work piece's own base CS ask for no transform.
CBox3d StockBoxIn(int32_t wp, int16_t cs) {
  CBox3d box;
  if (cs == WPStdCS(wp, kStdXY)) cs = 0;
  // No stock and an empty stock both come back as a fresh empty box, so callers need only
  // BoxEmpty.
  if (!GetWPStockBox(wp, cs, box) || BoxEmpty(box)) return CBox3d{};
  return box;
}

// In work piece 1's base, where every box of the view is measured.
bool WPStockBoxInWorld(int32_t wp, CBox3d& box) {
  box = StockBoxIn(wp, ViewWorldCS());
  return !BoxEmpty(box);
}

// Clips the segment p1-p2 to the box (slabs); false when the line misses it.
bool ClipToBox(TPt3d& p1, TPt3d& p2, const CBox3d& b) {
  double t0 = 0, t1 = 1;
  const double a[3] = {p1.x, p1.y, p1.z};
  const double d[3] = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
  const double lo[3] = {b.min.x, b.min.y, b.min.z};
  const double hi[3] = {b.max.x, b.max.y, b.max.z};
  for (int i = 0; i < 3; ++i) {
    // A segment that does not move along this axis is inside the slab for its whole length or not
    // at all; dividing by d would give infinities or NaN.
    if (std::fabs(d[i]) < 1e-300) {
      if (a[i] < lo[i] || a[i] > hi[i]) return false;
      continue;
    }
    // Entry and exit as fractions of the segment. From z 10 to z 0 against a slab of 2 to 4, u is
    // 0.8 and w is 0.6; the swap puts the entry, 0.6, first.
    double u = (lo[i] - a[i]) / d[i], w = (hi[i] - a[i]) / d[i];
    if (u > w) std::swap(u, w);
    t0 = std::max(t0, u);
    t1 = std::min(t1, w);
  }
  if (t0 > t1) return false;
  // Both new ends are worked out before either is stored, since each needs the old p1 and p2.
  const TPt3d q1 = p1 + (p2 - p1) * t0;
  const TPt3d q2 = p1 + (p2 - p1) * t1;
  p1 = q1;
  p2 = q2;
  return true;
}

// The palette's indicator follows every change of orientation.
void RedrawPaletteIndicator() { DrawViewIndicatorIn(kViewPaletteWindowNumber); }

void ShowFrame() {
  if (C().frameObserver) C().frameObserver(CurrentView());
}

}  // namespace

// ---- View history -----------------------------------------------------------------------------

void ViewHistory::Push(const ViewRecord& v) {
  // The index moves first, so it always names the newest entry; once the ring is full the oldest
  // one is overwritten.
  index_ = (index_ + 1) % kSize;
  ring_[index_] = v;
}

ViewRecord ViewHistory::StepBack() {
  // Adding kSize - 1 instead of subtracting 1 keeps the value from going negative, so slot 0 steps
  // back to the last slot.
  index_ = (index_ + kSize - 1) % kSize;
  return ring_[index_];
}

// Writes v to every slot, so any number of steps back finds a real view. After kSize pushes the
// index is where it began.
void ViewHistory::Fill(const ViewRecord& v) {
  for (int i = 0; i < kSize; ++i) Push(v);
}

ViewHistory& CurrentViewHistory() {
  // The entry of the viewport whose view is current (made on first use).
  const int32_t i = FindViewHistory();
  // The accessor gives a const entry; the cast lets callers push to and step the stored ring
  // itself and not a copy.
  return const_cast<ViewHistoryEntry*>(GetViewHistoryEntry(i))->ring;
}

void PushViewHistory() {
  // Drags hold this off so that their many intermediate views do not push the earlier views out of
  // the ring; they push once at the end.
  if (!C().historySuppressed) PushViewHistoryEntry(CurrentView(), false);
}

void PopViewHistory() { StepBackViewHistory(&CurrentView()); }

void SetViewHistorySuppressed(bool suppressed) { C().historySuppressed = suppressed; }
bool IsViewHistorySuppressed() { return C().historySuppressed; }

// ---- Checks, redraw ---------------------------------------------------------------------------

bool IsViewRecordSane(const ViewRecord& v) {
  // A zoom of 0 or below makes the inverse view singular or mirrored; an infinite or huge pan
  // leaves nothing on screen. Neither is a view.
  return std::isfinite(v.zoom) && v.zoom > 0 && v.zoom < kViewLimit && std::isfinite(v.panX) &&
         std::fabs(v.panX) < kViewLimit && std::isfinite(v.panY) && std::fabs(v.panY) < kViewLimit &&
         Finite(v.orientation);
}

// Tests the current view after it was edited. On failure the history's current entry is copied
// over it and the cached matrices, which may belong to the refused view, are dropped. Callers
// return at once on false: nothing is animated or pushed. References to CurrentView() stay good,
// but their contents have changed.
bool CheckViewSane() {
  if (IsViewRecordSane(CurrentView())) return true;
  SysBeep(3);
  PeekViewHistory(&CurrentView());
  ClearViewMatrixCache();
  return false;
}

// Notes the change everywhere it matters but leaves the immediate drawing to UpdateGeoWindowNow,
// which the drag loops call right after it. A view change by itself also marks the part as
// changed.
void RedrawAfterViewChange(bool beginCommand, bool finishCommand) {
  if (!HasWindow()) return;
  RefreshGeoWindow(false, nullptr);
  NoteGeoViewChanged();
  gViewportManager.MarkViewChanged();
  if (beginCommand) gViewportManager.RecordViewChange(0x100000, nullptr, 0);
  if (finishCommand) gViewportManager.SyncViewports();
  SetPartChanged(true);
}

void UpdateGeoWindowNow() {
  if (!HasWindow()) return;
  gViewportManager.MarkViewChanged();
  RedrawGeoWindow(kGeoWindowSlot, false, true);
}

void RedrawViewNow() {
  RedrawAfterViewChange(true, false);
  UpdateGeoWindowNow();
}

// ---- Orientation ------------------------------------------------------------------------------

const CViewOrient* GetViewDefs(int* count) {
  const CViewDef* defs = nullptr;
  if (C().renderMode && C().renderMode() == 4 && IsGeoWindowRendering()) defs = the_machine_def.get_mach_sim_views();
  // A missing or empty machine list falls back to the default views. The pointer returned leads
  // into the list itself, so it should be used at once and not kept.
  if (defs == nullptr || defs->empty()) defs = &DefaultViewDefs();
  if (count) *count = int(defs->size());
  return defs->data();
}

void BuildStandardViewOrient(int32_t kind, trMatrix* out) {
  if (out == nullptr) return;
  int count = 0;
  const CViewOrient* defs = GetViewDefs(&count);
  // Kinds and list entries are numbered differently: kinds 2, 3 and 4 use entries 0, 1 and 2, and
  // kind 1 starts from entry 3. Any other kind is treated as 2.
  int entry = 0;
  switch (kind) {
    case 1: entry = 3; break;
    case 3: entry = 1; break;
    case 4: entry = 2; break;
    default: entry = 0; break;
  }
  // The list can come from the machine definition and may be shorter than four entries.
  if (entry >= count) entry = 0;
  const TPt3d up = defs[entry].up();
  const TPt3d right = defs[entry].right();
  const TPt3d forward = Cross(right, up);
  MatrixFromAxes(*out, forward, &right, nullptr);
  // The axes give the matrix from the view to the world, while a view record keeps the one from
  // the world to the view, hence the inverse.
  InvertMatrix(*out);
  if (kind == 1) {
    // Kind 1 is turned further: -45 degrees about the screen's vertical, then 35.25 degrees about
    // its horizontal, close to the exact isometric tilt of 35.264. The order matters, since the
    // tilt has to be about the screen's horizontal after the turn.
    const double h = std::sqrt(0.5);
    trMatrix a = Rotation({0, 1, 0}, -h, h);
    ConcatMatrices(a, *out);
    const double t = 35.25 * M_PI / 180;
    trMatrix b = Rotation({1, 0, 0}, std::sin(t), std::cos(t));
    ConcatMatrices(b, a);
    *out = b;
  }
  ClearTranslation(*out);
}

void FlipViewOrient(trMatrix* m, bool modelSide) {
  if (m == nullptr) return;
  // Multiplying from the left turns the picture about the screen's vertical axis; multiplying from
  // the right turns the model in its own axes. Half turns about X and then Z together equal a half
  // turn about the model's Y.
  if (!modelSide) {
    trMatrix r = Rotation({0, 1, 0}, 0, -1);
    ConcatMatrices(r, *m);
    *m = r;
  } else {
    ConcatMatrices(*m, Rotation({1, 0, 0}, 0, -1));
    ConcatMatrices(*m, Rotation({0, 0, 1}, 0, -1));
  }
  ClassifyMatrix(*m);
}

void ShowStandardView(int32_t kind, bool flip) {
  if (!HasWindow()) return;
  gViewportManager.RecordViewChange(0x100000, nullptr, 0);
  ViewTransition tr;
  // The start view and the centre are both taken before the record is edited: the centre is picked
  // by the line of sight of the view still on screen, and a later pick would find another point.
  InitViewTransition(&tr);
  if (!C().centre.valid) ComputeRotationCentre(0);
  ViewRecord& v = CurrentView();
  BuildStandardViewOrient(kind, &v.orientation);
  // Kind 1 is flipped in the model's axes; the other kinds are flipped about the screen's
  // vertical.
  if (flip) FlipViewOrient(&v.orientation, kind == 1);
  RedrawPaletteIndicator();
  // The new orientation moves the centre's image, so the pan is derived again before the view is
  // checked or shown.
  KeepCentreOnScreen();
  v.kind = kind;
  if (!CheckViewSane()) return;
  AnimateViewChange(&tr, &v, true);
  ClearViewMatrixCache();
  gViewportManager.SyncViewports();
  // Pushed after the animation, whose last frame is the target itself, so the history gets the
  // final view and no frame in between.
  PushViewHistory();
}

void SetViewOrientation(const trMatrix* matrix, bool flip, bool animate) {
  if (!HasWindow() || matrix == nullptr) return;
  ViewTransition tr;
  InitViewTransition(&tr);
  if (!C().centre.valid) ComputeRotationCentre(0);
  ViewRecord& v = CurrentView();
  v.orientation = *matrix;
  // The pan comes from the rotation centre, never from the matrix.
  ClearTranslation(v.orientation);
  if (flip) FlipViewOrient(&v.orientation, false);
  RedrawPaletteIndicator();
  KeepCentreOnScreen();
  // Kind 0 marks an orientation that is no longer one of the standard ones.
  v.kind = 0;
  if (!CheckViewSane()) return;
  // Without animation nothing is redrawn here; that is left to the caller, as SetViewOrientMatrix
  // shows.
  if (animate) AnimateViewChange(&tr, &v, true);
  ClearViewMatrixCache();
  PushViewHistory();
}

int32_t SetViewOrientMatrix(const trMatrix* matrix) {
  if (matrix == nullptr) return -1;
  SetViewOrientation(matrix, false, false);
  RedrawAfterViewChange(false, false);
  return 0;
}

int32_t GetViewOrientMatrix(trMatrix* out) {
  if (out == nullptr) return -1;
  *out = CurrentView().orientation;
  return 0;
}

// Splits a matrix into orientation, zoom and pan. Its 3x3 part must be a rotation times one scale:
// rows of length 2 give zoom 2 and are divided by 2. Everything about the matrix is tested before
// the current view is touched, so those refusals leave the view as it was; only the final sanity
// check can bring in the history's view instead.
int32_t SetViewFromMatrix(const trMatrix* matrix) {
  if (matrix == nullptr) return -1;
  trMatrix m = *matrix;
  if (!Finite(m)) return -1;
  // Rows of a uniformly scaled rotation are square to each other and of one length.
  double len[3];
  for (int r = 0; r < 3; ++r) len[r] = std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
  if (len[0] == 0) return -1;
  // The tolerance grows with the scale. A dot product of two rows grows with the scale squared, so
  // below it is multiplied by the length once more: for rows of length 100 the limits are 1e-7 and
  // 1e-5.
  const double tol = 1e-9 * len[0];
  for (int r = 0; r < 3; ++r) {
    if (std::fabs(len[r] - len[0]) > tol) return -1;
    for (int k = r + 1; k < 3; ++k) {
      const double d = m.m[r][0] * m.m[k][0] + m.m[r][1] * m.m[k][1] + m.m[r][2] * m.m[k][2];
      if (std::fabs(d) > tol * len[0]) return -1;
    }
  }
  ClassifyMatrix(m);
  ViewRecord& v = CurrentView();
  double zoom = v.zoom, panX = v.panX, panY = v.panY;
  // The flag is read before the translation is zeroed. A matrix without translation keeps the pan
  // of the current view.
  const bool givesPan = (m.cls & kMatTranslate) != 0;
  if (givesPan) {
    panX = m.m[0][3];
    panY = m.m[1][3];
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0;
  }
  const double s = len[0];
  // Unit rows mean that no scale was given, so the current zoom stays; they do not set the zoom to
  // 1. RotateViewAboutAxis relies on this.
  if (std::fabs(s - 1) > kMatrixTolerance) {
    for (auto& row : m.m)
      for (int c = 0; c < 3; ++c) row[c] /= s;
    zoom = s;
  }
  ClassifyMatrix(m);
  // Without either flag there is no turn to take over, and the current orientation stays.
  if (m.cls & (kMatOrient | kMatSkew)) v.orientation = m;
  v.kind = 0;
  v.zoom = zoom;
  v.panX = panX;
  v.panY = panY;
  // A matrix that places the view keeps its pan: the centre is found again under its screen
  // point in the new view instead of pulling the pan back to the old one.
  if (givesPan) C().centre.valid = false;
  KeepCentreOnScreen();
  if (!CheckViewSane()) return -1;
  ClearViewMatrixCache();
  PushViewHistory();
  RedrawPaletteIndicator();
  RedrawAfterViewChange(false, false);
  return 0;
}

void ViewCurrentCS(bool flip) {
  const trMatrix* m = GetMatrixCSToCS(ViewWorldCS(), GetCurCS(), true);
  if (m == nullptr) return;
  // Copied so that the view change does not depend on how long the matrix behind the returned
  // pointer stays unchanged.
  const trMatrix copy = *m;
  SetViewOrientation(&copy, flip, true);
  gViewportManager.SyncViewports();
}

void OrientAlongTool(const trMatrix& tool, int32_t workPiece, trMatrix* out) {
  if (out == nullptr) return;
  trMatrix t = tool;
  // When there is no matrix between the two systems the step is left out and the tool's matrix is
  // used as it stands.
  if (const trMatrix* m = GetMatrixCSToCS(WPStdCS(workPiece, kStdXY), ViewWorldCS(), true)) {
    trMatrix toWorld = *m;
    ClassifyMatrix(toWorld);
    ConcatMatrices(t, toWorld);
  }
  InvertMatrix(t);
  trMatrix r;
  if (const trMatrix* m = GetMatrixCSToCS(ViewWorldCS(), GetCurCS(), true)) r = *m;
  ConcatMatrices(r, t);
  // The matrices between coordinate systems may carry offsets; an orientation must not, since the
  // pan comes from the centre.
  ClearTranslation(r);
  *out = r;
}

void ViewAlongOpTool(bool flip) {
  const int16_t op = GetFirstSelectedOp();
  if (op <= 0) return;
  const int32_t tool = GetOpTool(op);
  if (tool <= 0 || GetToolType(tool) != 1) return;
  const int32_t wp = GetOpWorkpiece(op);
  trMatrix m;
  GetToolOrientMatrix(tool, wp, m);
  // A tool matrix that is the identity gives no direction of its own, so the view is left alone.
  if (ClassifyMatrix(m) == kMatIdentity) return;
  trMatrix view;
  OrientAlongTool(m, wp, &view);
  SetViewOrientation(&view, flip, true);
}

// Copies the fields one for one in either direction. It does not check, push, redraw or touch the
// centre's valid flag; setting only drops the cached matrices.
int32_t ExchangeViewState(bool set, ViewStateRecord* state) {
  if (state == nullptr) return -1;
  ViewRecord& v = CurrentView();
  RotationCentre& c = C().centre;
  if (set) {
    v.zoom = state->zoom;
    v.panX = state->panX;
    v.panY = state->panY;
    c.screen = {state->centreH, state->centreV, state->centreDepth};
    c.world = {state->centreX, state->centreY, state->centreZ};
    // The twelve terms go row by row, four to a row: term 7 is row 1, column 3.
    for (int i = 0; i < 12; ++i) v.orientation.m[i / 4][i % 4] = state->orientation[i];
    ClearViewMatrixCache();
  } else {
    state->zoom = v.zoom;
    state->panX = v.panX;
    state->panY = v.panY;
    state->centreH = c.screen.x;
    state->centreV = c.screen.y;
    state->centreDepth = c.screen.z;
    state->centreX = c.world.x;
    state->centreY = c.world.y;
    state->centreZ = c.world.z;
    for (int i = 0; i < 12; ++i) state->orientation[i] = v.orientation.m[i / 4][i % 4];
  }
  return 0;
}

void PreviousView() {
  if (!HasWindow()) return;
  gViewportManager.RecordViewChange(3, nullptr, 0);
  ViewTransition tr;
  InitViewTransition(&tr);
  // The centre belongs to the view being left, so it is found again when next needed.
  C().centre.valid = false;
  // Stepping back already moves the history's index. Nothing is pushed afterwards, because a push
  // would write over the entry just left and stop repeated calls from going further back.
  PopViewHistory();
  if (!CheckViewSane()) return;
  AnimateViewChange(&tr, &CurrentView(), true);
  ClearViewMatrixCache();
  RedrawPaletteIndicator();
}

void DoViewCommand(int32_t command, bool flip, bool redraw) {
  if (!HasWindow()) return;
  switch (command) {
    // Command numbers are not view kinds: commands 0 to 3 show kinds 2, 3, 4 and 1.
    case 0: ShowStandardView(2, flip); break;
    case 1: ShowStandardView(3, flip); break;
    case 2: ShowStandardView(4, flip); break;
    case 3: ShowStandardView(1, flip); break;
    case 4: break;  // the cut-part render restarts once it exists
    case 5: PreviousView(); break;
    case 6: ZoomToFit(nullptr); break;
    case 7: ViewCurrentCS(flip); break;
    case 8: ComputeRotationCentre(1); break;
    case 9: {
      Point mouse{0, 0};
      GetMouse(&mouse);
      SetRotationCentreAt(PackPoint(mouse));
      break;
    }
    case 10: ComputeRotationCentre(3); break;
    case 11: ComputeRotationCentre(4); break;
    case 12: ComputeRotationCentre(5); break;
    case 13: ZoomToSelection(); break;
    // An unknown command returns before the redraw; command 4 does nothing itself but still
    // redraws when asked.
    default: return;
  }
  if (redraw) {
    RedrawAfterViewChange(false, false);
    UpdateGeoWindowNow();
  }
}

// ---- Rotation ---------------------------------------------------------------------------------

int32_t RotateView(const TPt3d* axis, double degrees) {
  if (!HasWindow() || axis == nullptr) return 0;
  const double turn[4] = {axis->x, axis->y, axis->z, degrees};
  gViewportManager.RecordViewChange(7, turn, 4);
  if (!C().centre.valid) ComputeRotationCentre(0);
  const double a = degrees * M_PI / 180;
  trMatrix r = Rotation(*axis, std::sin(a), std::cos(a));
  ViewRecord& v = CurrentView();
  // The turn is multiplied on the left of the orientation, so the axis is read in screen
  // directions and not in the model's.
  ConcatMatrices(r, v.orientation);
  v.orientation = r;
  ClearTranslation(v.orientation);
  v.kind = 0;
  KeepCentreOnScreen();
  if (!CheckViewSane()) return 0;
  ClearViewMatrixCache();
  PushViewHistory();
  RedrawPaletteIndicator();
  RedrawAfterViewChange(false, false);
  return 0;
}

void TrackballControl(double dh, double dv, double zoomFactor, double degX, double degY, double degZ,
                      const trMatrix* rotation) {
  if (!HasWindow()) return;
  if (!C().centre.valid) ComputeRotationCentre(0);
  // Moving the centre's screen point is how this pans: with the point moved from 400 to 410,
  // KeepCentreOnScreen gives a pan 10 pixels larger.
  C().centre.screen.x += dh;
  C().centre.screen.y += dv;
  ViewRecord& v = CurrentView();
  // A factor of 0 means no zoom change, so a caller can pass zeros for whatever it does not use.
  if (zoomFactor != 0) v.zoom *= zoomFactor;
  trMatrix r;
  // A matrix given replaces the three angles, which are then ignored. Otherwise the product is X
  // times Y times Z, so the Z turn acts on the view first.
  if (rotation) {
    r = *rotation;
  } else {
    const auto rad = [](double d) { return d * M_PI / 180; };
    r = Rotation({1, 0, 0}, std::sin(rad(degX)), std::cos(rad(degX)));
    ConcatMatrices(r, Rotation({0, 1, 0}, std::sin(rad(degY)), std::cos(rad(degY))));
    ConcatMatrices(r, Rotation({0, 0, 1}, std::sin(rad(degZ)), std::cos(rad(degZ))));
  }
  ClassifyMatrix(r);
  ConcatMatrices(r, v.orientation);
  v.orientation = r;
  ClearTranslation(v.orientation);
  v.kind = 0;
  KeepCentreOnScreen();
  if (!CheckViewSane()) return;
  ClearViewMatrixCache();
  PushViewHistory();
  RedrawAfterViewChange(false, true);
  UpdateGeoWindowNow();
  RedrawPaletteIndicator();
}

int32_t RotateViewAboutAxis(int16_t cs, const TPt3d* pivot, const TPt3d* axis, double degrees) {
  if (axis == nullptr) return -1;
  // A turn about a pivot differs from one about the origin only by a translation, and the pan
  // always comes from the rotation centre.
  (void)pivot;
  TPt3d a = *axis;
  if (cs != 0) {
    const trMatrix* m = GetMatrixCSToCS(cs, ViewWorldCS(), true);
    if (m == nullptr) return -1;
    TransformNorm(a, *m);
  }
  // The axis is brought to length 1 so that r is a pure rotation; a scaled one would be taken for
  // a zoom or refused. The test is written as !(len > 0) so that it catches a NaN as well as a
  // zero axis.
  const double len = Length(a);
  if (!(len > 0) || !std::isfinite(degrees)) return -1;
  a = a * (1 / len);
  const double rad = degrees * M_PI / 180;
  trMatrix r = Rotation(a, std::sin(rad), std::cos(rad));
  ConcatMatrices(r, CurrentView().orientation);
  // With no translation left, SetViewFromMatrix takes no pan from the matrix and lets the rotation
  // centre decide it.
  ClearTranslation(r);
  // No scale: SetViewFromMatrix keeps the zoom.
  return SetViewFromMatrix(&r);
}

TPt3d TrackballPoint(double px, double py, double cx, double cy, double r) {
  const auto clamp = [](double v) { return std::clamp(v, -1.0, 1.0); };
  // Places a pixel on a ball of radius r, with y turned upwards. With centre (50, 50) and r 23,
  // the pixel (50, 28) gives y = 22 / 23 = 0.957 and z = 0.292. Outside the ball the absolute
  // value under the root keeps z a real number.
  const double x = clamp((px - cx) / r), y = clamp((cy - py) / r);
  return {x, y, std::sqrt(std::fabs(x * x + y * y - 1))};
}

void TrackballRotate(const TPt3d& from, const TPt3d& to, trMatrix* m, double cx, double cy, double r, bool snap) {
  if (m == nullptr || !(r > 0)) return;
  const TPt3d p = TrackballPoint(from.x, from.y, cx, cy, r);
  const TPt3d q = TrackballPoint(to.x, to.y, cx, cy, r);
  // For two points on the unit ball the cross product gives the axis, and its length is the sine
  // of the angle between them.
  TPt3d axis = Cross(p, q);
  const double s = Length(axis);
  if (!(s > 0)) return;  // the same point: no turn
  axis = axis * (1 / s);
  if (snap) SnapAxisToFrame(&axis, m);
  // Points outside the ball give vectors longer than 1, so the sine is capped before the root. The
  // cosine is never negative, so one call turns by at most 90 degrees; longer turns come from a
  // drag's many steps.
  const double sine = std::min(s, 1.0);
  trMatrix rot = Rotation(axis, sine, std::sqrt(1 - sine * sine));
  ConcatMatrices(rot, *m);
  *m = rot;
  ClassifyMatrix(*m);
}

void TrackballRotatePts(Point from, Point to, trMatrix* m, int cx, int cy, double r, bool snap) {
  TrackballRotate({double(from.h), double(from.v), 0}, {double(to.h), double(to.v), 0}, m, cx, cy, r, snap);
}

void SnapAxisToFrame(TPt3d* axis, const trMatrix* m) {
  if (axis == nullptr || m == nullptr) return;
  // The axis is taken to the model's axes, replaced by the nearest of them with its sign, and
  // brought back to the screen. A world axis of (0.2, 0.9, -0.3) becomes (0, 1, 0). On a tie the
  // earlier of X, Y and Z wins.
  const TPt3d w = ViewToWorld(*m, *axis);
  int best = 0;
  const double c[3] = {w.x, w.y, w.z};
  if (std::fabs(c[1]) > std::fabs(c[best])) best = 1;
  if (std::fabs(c[2]) > std::fabs(c[best])) best = 2;
  TPt3d snapped{0, 0, 0};
  const double sign = c[best] > 0 ? 1 : -1;
  (best == 0 ? snapped.x : best == 1 ? snapped.y : snapped.z) = sign;
  TransformNorm(snapped, *m);
  *axis = snapped;
}

void PadSpin(Point from, Point to, trMatrix* m) {
  if (m == nullptr) return;
  const double ax = from.h - 50, ay = 50 - from.v, bx = to.h - 50, by = 50 - to.v;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  // A point at the pad's centre (50, 50) has no direction, so there is no angle to turn by.
  if (la <= 1e-15 || lb <= 1e-15) return;
  // Cross and dot product give the signed angle between the two arms. From (90, 50) to (50, 10)
  // the arms are (40, 0) and (0, 40), so the sine is 1 and the cosine 0: a quarter turn.
  const double sine = (ax * by - ay * bx) / (la * lb), cosine = (ax * bx + ay * by) / (la * lb);
  trMatrix r = Rotation({0, 0, 1}, sine, cosine);
  ConcatMatrices(r, *m);
  *m = r;
  ClassifyMatrix(*m);
}

namespace {
// The two pad points of a drag of d pixels along one line through the pad centre.
bool PadTiltPoints(int d, int16_t* a, int16_t* b) {
  // The points lie on either side of 50: a drag of 10 gives 45 and 55. A drag of 1 has its own
  // case because 1 / 2 is 0 and both points would fall together. Drags of 45 or more stop at 28
  // and 72, which are 22 pixels from the centre and so still within the ball of radius 23.
  if (d == 0) return false;
  if (d == 1 || d == -1) {
    *a = 50;
    *b = int16_t(50 + d);
  } else if (d >= 45) {
    *a = 28;
    *b = 72;
  } else if (d <= -45) {
    *a = 72;
    *b = 28;
  } else {
    *a = int16_t(50 - d / 2);
    *b = int16_t(50 + d / 2);
  }
  return true;
}
}  // namespace

void PadTiltX(Point from, Point to, trMatrix* m) {
  int16_t a = 0, b = 0;
  if (m == nullptr || !PadTiltPoints(to.v - from.v, &a, &b)) return;
  // Point holds v before h, so here the two points lie one above the other and the turn is about
  // the horizontal. PadTiltY has them side by side.
  TrackballRotatePts(Point{a, 50}, Point{b, 50}, m, 50, 50, 23.0, false);
}

void PadTiltY(Point from, Point to, trMatrix* m) {
  int16_t a = 0, b = 0;
  if (m == nullptr || !PadTiltPoints(to.h - from.h, &a, &b)) return;
  TrackballRotatePts(Point{50, a}, Point{50, b}, m, 50, 50, 23.0, false);
}

// ---- Rotation centre --------------------------------------------------------------------------

void ComputeRotationCentre(int32_t mode) {
  // Finds the pair of world point and screen point. Modes 3 to 5 start from the middle of a box
  // and project it to the screen; the others start from a pixel and look for the point under it.
  // Either way the pair fits the view current at the call, which is why it is called before that
  // view is edited.
  RotationCentre& c = C().centre;
  c.valid = true;
  Rect area;
  GetGeoContentRect(&area);
  // Mode 0 repeats the last mode. For modes 3 to 5 that means the stored box, which is measured
  // again only when its mode is asked for outright, or when it is empty.
  if (mode > 0) c.mode = mode;
  if (c.mode >= 3 && c.mode <= 5) {
    if (mode == 3) GetStockBoxes(&c.box);
    if (mode == 4) GetGeometryBox(&c.box, -1);
    if (mode == 5) GetSelectionBox(&c.box, -1, false);
    if (BoxEmpty(c.box)) GetStockBoxes(&c.box);
    const CBox3d& b = c.box;
    c.world = {(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2, (b.min.z + b.max.z) / 2};
    TPt3d p = c.world;
    TransformPos(p, CurrentView().orientation);
    c.screen = {CurrentView().zoom * p.x + CurrentView().panX, -CurrentView().zoom * p.y + CurrentView().panY, 0};
    return;
  }
  // In mode 2 the screen point was stored by SetRotationCentreAt just before and must be kept.
  if (c.mode != 2) {
    c.screen = {double((area.left + area.right) / 2), double((area.top + area.bottom) / 2), 0};
  }
  const double h = std::floor(c.screen.x + 0.5);
  const double v = std::floor(c.screen.y + 0.5);
  const uint32_t pixel = PackPoint(Point{int16_t(v), int16_t(h)});
  // A render shown in the geometry window: the simulation knows the point under the pixel.
  if (C().simPick && C().renderMode && C().renderMode() != 0 && gViewportManager.ShowsWindow(9) &&
      C().simPick(WPStdCS(1, kStdXY), int32_t(h), int32_t(v), &c.world))
    return;
  CBox3d box;
  const int32_t n = GetWPCount();
  if (n <= 1) {
    WPStockBoxInWorld(1, box);
  } else {
    bool any = false;
    // The first pass looks only at work pieces that are shown, the second at all of them, and it
    // runs only when the first found no stock. The first stock hit by the line of sight decides,
    // in order of number; if none is hit, the pick is made on the boxes joined.
    for (int pass = 0; pass < 2 && !any; ++pass) {
      box = CBox3d{};
      for (int32_t w = 1; w <= n; ++w) {
        if (!WPExists(w) || (pass == 0 && !IsWPShown(w, false))) continue;
        CBox3d own;
        if (!WPStockBoxInWorld(w, own)) continue;
        any = true;
        TPt3d hit;
        if (PickOnStockBox(pixel, &own, &hit)) {
          c.world = hit;
          return;
        }
        Union(box, own);
      }
      if (BoxEmpty(box)) any = false;
    }
  }
  if (BoxEmpty(box)) box = CBox3d{{0, 0, 0}, {0, 0, 0}};
  // The result is not needed: even on a miss the point written lies on the line of sight, so it
  // still matches the pixel. Without any stock the zero box makes this the point of that line at
  // height 0.
  PickOnStockBox(pixel, &box, &c.world);
}

bool PickOnStockBox(uint32_t packedPt, const CBox3d* box, TPt3d* out) {
  if (box == nullptr || out == nullptr) return false;
  const ViewRecord& v = CurrentView();
  const Point pt = UnpackPoint(packedPt);
  // Undoes zoom and pan: with zoom 2 and pan (380, 310) the pixel at h 400, v 300 is the view
  // point (10, 5). The line of sight runs through it along the view's own Z.
  const TPt3d onScreen{(pt.h - v.panX) / v.zoom, -(pt.v - v.panY) / v.zoom, 0};
  const TPt3d origin = ViewToWorld(v.orientation, onScreen);
  const TPt3d dir = ViewToWorld(v.orientation, {0, 0, 1});
  // The line of sight cut by the box's two faces it is least parallel to.
  TPt3d p1 = origin, p2 = origin;
  const double ax = std::fabs(dir.x), ay = std::fabs(dir.y), az = std::fabs(dir.z);
  // The Z faces are used at nearly any slope, Y and then X only when the line runs almost along
  // them. In a view from above, p1 is on the top face, p2 on the bottom one, and the result is
  // halfway down.
  if (az >= 5e-5) {
    p1 = origin + dir * ((box->max.z - origin.z) / dir.z);
    p2 = origin + dir * ((box->min.z - origin.z) / dir.z);
  } else if (ay >= 5e-5) {
    p1 = origin + dir * ((box->max.y - origin.y) / dir.y);
    p2 = origin + dir * ((box->min.y - origin.y) / dir.y);
  } else if (ax >= 5e-5) {
    p1 = origin + dir * ((box->max.x - origin.x) / dir.x);
    p2 = origin + dir * ((box->min.x - origin.x) / dir.x);
  }
  // When the line misses the box, p1 and p2 stay as they are. Their middle is still written to
  // out, and ComputeRotationCentre uses it.
  ClipToBox(p1, p2, *box);
  *out = (p1 + p2) * 0.5;
  const TPt3d& q = *out;
  return q.x >= box->min.x && q.x <= box->max.x && q.y >= box->min.y && q.y <= box->max.y &&
         q.z >= box->min.z && q.z <= box->max.z;
}

// PickRenderedDepth renders the solids under the pixel: display/cutpart/solid_port.cpp.

void KeepCentreOnScreenFor(ViewRecord* view) {
  if (view == nullptr) return;
  if (!C().centre.valid) ComputeRotationCentre(0);
  const RotationCentre& c = C().centre;
  // The whole world point is projected, so that a centre off the XY plane stays put as well.
  TPt3d p = c.world;
  TransformPos(p, view->orientation);
  // Solves the projection for the pan. With zoom 2, the centre at pixel (400, 300) and its turned
  // point at (10, 5), the pan is (380, 310); projecting gives 2 * 10 + 380 = 400 and -2 * 5 + 310
  // = 300. The sign differs in v because pixels count downwards.
  view->panX = c.screen.x - p.x * view->zoom;
  view->panY = c.screen.y + p.y * view->zoom;
}

void KeepCentreOnScreen() { KeepCentreOnScreenFor(&CurrentView()); }

void SetRotationCentreAt(uint32_t packedPt) {
  if (!HasWindow()) return;
  const Point pt = UnpackPoint(packedPt);
  // Stored before the call, because mode 2 reads the screen point and does not set it.
  C().centre.screen = {double(pt.h), double(pt.v), 0};
  ComputeRotationCentre(2);
}

// Goes back to the middle of the free area, whereas InvalidateRotationCentre keeps the mode and
// only has the pair found again.
void ResetRotationCentre() {
  C().centre.valid = false;
  C().centre.mode = 1;
}

void InvalidateRotationCentre() { C().centre.valid = false; }
bool IsRotationCentreValid() { return C().centre.valid; }
int32_t GetRotationCentreMode() { return C().centre.mode; }
TPt3d GetRotationCentreWorld() { return C().centre.world; }
TPt3d GetRotationCentreScreen() { return C().centre.screen; }

// ---- Zoom, pan and fit ------------------------------------------------------------------------

bool IsSingleDockedViewport() {
  return gViewportManager.GetCurrentWindowNumber() == kFirstViewportWindow && gViewportManager.GetShownCount() == 1;
}

void GetGeoContentRect(Rect* out) {
  if (out == nullptr) return;
  Rect r = GetGeoPortRect();
  // With one docked viewport, strips at the bottom and both sides are left out of the free area: a
  // port of 800 by 600 leaves h 50 to 750 and v 0 to 564, or 61 to 739 with the wider sides.
  if (IsSingleDockedViewport()) {
    r.bottom = int16_t(r.bottom - 36);
    const int16_t side = NeedsToolPosIDs() ? 61 : 50;
    r.left = int16_t(r.left + side);
    r.right = int16_t(r.right - side);
  }
  *out = r;
}

bool ExcludePaletteFromArea(int16_t window, int16_t side, Rect* area, int32_t percent) {
  if (area == nullptr) return false;
  WindowPtr w = GetWindowOfNumber(window);
  WindowPtr geoWindow = GetGeoWindow();
  if (w == nullptr || !w->visible || geoWindow == nullptr) return false;
  const Rect full = GetWindowFullGlobalRect(window);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // LocalToGlobal works in the current port, so the geometry window's is made current for the two
  // corners and the caller's put back. The overlap can then be tested with both rectangles in
  // global coordinates.
  SetPort(geoWindow);
  Point tl{geoWindow->portRect.top, geoWindow->portRect.left};
  Point br{geoWindow->portRect.bottom, geoWindow->portRect.right};
  LocalToGlobal(&tl);
  LocalToGlobal(&br);
  SetPort(saved);
  const Rect geo{tl.v, tl.h, br.v, br.h};
  Rect overlap{};
  if (!SectRect(&full, &geo, &overlap)) return false;
  const int32_t w_ = full.right - full.left, h_ = full.bottom - full.top;
  if (side == 0 || side == 1) {
    // A palette that takes up less than percent of the area's height (or width, at the sides) is
    // ignored and the area stays as it was. With percent 0 nothing is too small.
    if (h_ < percent * (area->bottom - area->top) / 100) return false;
  } else if (side == 2 || side == 3) {
    if (w_ < percent * (area->right - area->left) / 100) return false;
  }
  switch (side) {
    // The palette's whole height is taken off, not just the part that overlaps.
    case 0: area->top = int16_t(area->top + h_); break;
    case 1: area->bottom = int16_t(area->bottom - h_); break;
    case 2: area->left = int16_t(area->left + w_); break;
    case 3: area->right = int16_t(area->right - w_); break;
    default: break;
  }
  return true;
}

void SetViewScreenRes(double h, double v) {
  // A resolution of 0 or less falls back to 96, so the fit margin is always a real one.
  C().resH = h > 0 ? h : 96;
  C().resV = v > 0 ? v : 96;
}

double GetViewScreenRes() { return std::max(C().resH, C().resV); }

double EnsureMinBoxSize(CBox3d* box) {
  const double t = UnitTolerance();
  if (box == nullptr) return 3 * t;
  double* lo[3] = {&box->min.x, &box->min.y, &box->min.z};
  double* hi[3] = {&box->max.x, &box->max.y, &box->max.z};
  for (int i = 0; i < 3; ++i) {
    // A flat axis grows by one tolerance each way to two, still below the limit of three.
    // StockIsPoint depends on that to recognise a point after one widening; a second pass would
    // make it four.
    if (*hi[i] - *lo[i] < 3 * t) {
      *lo[i] -= t;
      *hi[i] += t;
    }
  }
  return 3 * t;
}

namespace {

CBox3d BoxOf(const TPt3d& a, const TPt3d& b) {
  CBox3d box;
  box.min = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  box.max = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  return box;
}

// An empty box stays empty: its limits are no corners to transform.
void BoxFromCS(CBox3d& box, int16_t from, int16_t to) {
  if (!BoxEmpty(box)) TransformBoxCS(box, from, to);
}

}  // namespace

CBox3d EntityBoxInCS(const GeoRef& ref, int16_t cs) {
  CBox3d box;
  switch (ref.type) {
    // Whatever cannot be expressed in cs point by point has its own box carried over.
    case kGeoPoint: {
      trPoint p;
      if (GetPointInCS(ref.slot, cs, p)) {
        box = CBox3d::FromPoint({p.x, p.y, p.z});
      } else if (GetPointRecord(ref.slot, false, p)) {
        box = CBox3d::FromPoint({p.x, p.y, p.z});
        BoxFromCS(box, p.cs, cs);
      }
      break;
    }
    case kGeoLine: {
      trLine l;
      int16_t from = cs;
      // The variable from names the system the coordinates ended up in. If the line can be read in
      // cs it stays cs; otherwise the line is read in its own system and its box is carried over
      // below.
      if (!GetLineInCS(ref.slot, cs, true, l)) {
        if (!GetLineInCS(ref.slot, 0, true, l)) break;
        from = l.cs;
      }
      box = BoxOf({l.start[0], l.start[1], l.start[2]}, {l.end[0], l.end[1], l.end[2]});
      BoxFromCS(box, from, cs);
      break;
    }
    case kGeoCircle: {
      trCircle c;
      int16_t from = cs;
      if (!GetCircleInCS(ref.slot, cs, c)) {
        // Not expressible in cs (a tilted circle): its own box, carried over.
        if (!GetCircleRecord(ref.slot, false, c)) break;
        from = c.cs;
      }
      // Only a joined circle has ends that limit its extent; any other reaches its radius both
      // ways from the centre, flat in Z.
      if (c.joined) {
        ArcExtentsWithZ(c, box);
      } else {
        box = BoxOf({c.centre[0] - c.radius, c.centre[1] - c.radius, c.centre[2]},
                    {c.centre[0] + c.radius, c.centre[1] + c.radius, c.centre[2]});
      }
      BoxFromCS(box, from, cs);
      break;
    }
    case kGeoCurve: {
      trCurve k;
      if (!GetCurveRecord(ref.slot, k)) break;
      // The curve's own extent; a curve that cannot be stepped still lies within its control
      // points' box.
      if (!GetCurveBox(GetCurWG(), ref.slot, &box)) {
        // The record keeps the upper corner in the first three numbers and the lower one in the
        // last three.
        box.max = {k.box[0], k.box[1], k.box[2]};
        box.min = {k.box[3], k.box[4], k.box[5]};
      }
      BoxFromCS(box, k.cs, cs);
      break;
    }
    case kGeoSolid: GetSolidBox(ref.slot, cs, box); break;
    case kGeoDimension:
    case kGeoText: {
      AnnotationList* store = GetWGAnnotations(GetCurWG());
      const int32_t kind = ref.type == kGeoDimension ? 2 : 3;
      // Slots count from 1 and the annotation store from 0.
      box = GetAnnotationBox(store, kind, ref.slot - 1);
      BoxFromCS(box, GetAnnotationCS(store, kind, ref.slot - 1), cs);
      break;
    }
    default: break;
  }
  return box;
}

namespace {

constexpr int32_t kBoxEntityTypes[] = {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve};

int32_t LiveSlotCount(int32_t type) {
  switch (type) {
    case kGeoPoint: return GetPointCount(false);
    case kGeoLine: return GetLineCount(false);
    case kGeoCircle: return GetCircleCount(false);
    case kGeoCurve: return GetCurveCount(false);
    default: return 0;
  }
}

CBox3d WorkgroupBox(int16_t wg, int32_t workPiece, bool inBaseOfWP1) {
  CBox3d box;
  TempWGRec rec{GetCurWG(), 1};
  SwitchTempWG(rec, wg);
  // The walk runs only if the switch really took effect; otherwise the entities of another
  // workgroup would be measured. The restore below runs in both cases.
  if (GetCurWG() == wg) {
    for (int32_t type : kBoxEntityTypes) {
      const int32_t n = LiveSlotCount(type);
      for (int32_t slot = 1; slot <= n; ++slot) {
        const GeoRef ref{slot, type};
        CBox3d e;
        // The workgroup is already current, so -1 is passed and GetEntityBox makes no switch of
        // its own.
        Union(box, *GetEntityBox(&e, &ref, -1, workPiece, inBaseOfWP1));
      }
    }
  }
  RestoreTempWG(rec);
  if (!BoxEmpty(box)) EnsureMinBoxSize(&box);
  return box;
}

bool WPInRange(int32_t workPiece, int32_t* first, int32_t* last) {
  // A negative number means all work pieces, and a count of 0 is treated as one. With two work
  // pieces, -1 gives 1 to 2, 2 gives 2 to 2, and 3 is refused.
  const int32_t n = std::max<int32_t>(GetWPCount(), 1);
  if (workPiece > n) return false;
  *first = workPiece < 0 ? 1 : workPiece;
  *last = workPiece < 0 ? n : workPiece;
  return true;
}

// The selected parts of the solids of work piece w, in cs: the edges when any are selected (and
// more than bodies are asked for), else whole bodies when no face is selected, else the faces.
CBox3d SelectedSolidPartsBox(int32_t w, int16_t cs, bool bodiesOnly) {
  CBox3d box;
  CSolidList& solids = GetSolidSelectList();
  if (solids.Count(kSolidListAny) == 0) return box;
  const bool edges = !bodiesOnly && solids.Count(kSolidListEdge) > 0;
  const bool bodies = !edges && (bodiesOnly || solids.Count(kSolidListFace) == 0);
  auto ofWorkPiece = [w](int32_t solid) { return GetCSWorkpiece(GetSolidCS(solid)) == w; };
  if (bodies) {
    for (int i = 0; CSolidListBody* e = solids.NthBody(i); ++i) {
      if (!ofWorkPiece(e->Solid())) continue;
      CBox3d b;
      GetSolidBox(e->Solid(), cs, b);
      Union(box, b);
    }
    return box;
  }
  // Walked over a copy: the program's list keeps whatever walk its owner has going.
  CSolidList walk(solids);
  walk.ClearHighlightFlag();
  walk.ResetIterator(edges ? kSolidListEdge : kSolidListFace);
  int32_t solid = 0;
  SolidListItem item;
  while (walk.NextEntity(&solid, &item)) {
    const CBiEntity part(UBiEntity(item.tag));
    // A tag that no longer leads to an entity is passed over, as are parts of solids that belong
    // to other work pieces.
    if (!part.is() || !ofWorkPiece(solid)) continue;
    CBox3d b;
    GetEntityBox(part, GetSolidCS(solid), cs, b);
    Union(box, b);
  }
  walk.ClearQuiet();
  return box;
}

}  // namespace

// Gives an empty box for an entity that is out of range, deleted or on another work piece, so
// callers can join results without tests of their own. A negative work piece takes any and
// measures in work piece 1's base; a negative workgroup means the current one. Returns out, so the
// call can stand inside an expression.
CBox3d* GetEntityBox(CBox3d* out, const GeoRef* entity, int16_t workgroup, int32_t workPiece, bool inBaseOfWP1) {
  if (out == nullptr) return nullptr;
  *out = CBox3d{};
  if (entity == nullptr) return out;
  TempWGRec rec{GetCurWG(), 1};
  const bool other = workgroup >= 0 && workgroup != GetCurWG();
  if (other) SwitchTempWG(rec, workgroup);
  const int16_t cs = WPStdCS(inBaseOfWP1 || workPiece < 0 ? 1 : workPiece, kStdXY);
  if (IsGeoRefInRange(*entity, false) && IsGeoNotDeleted(GetCurWG(), *entity) &&
      (workPiece < 0 || GetCSWorkpiece(GetGeoCS(*entity)) == workPiece)) {
    *out = EntityBoxInCS(*entity, cs);
  }
  if (other) RestoreTempWG(rec);
  if (!BoxEmpty(*out)) EnsureMinBoxSize(out);
  return out;
}

CBox3d* GetWorkgroupBox(CBox3d* out, int16_t workgroup, int32_t workPiece) {
  if (out == nullptr) return nullptr;
  *out = WorkgroupBox(workgroup, workPiece, false);
  return out;
}

CBox3d* GetGeometryBox(CBox3d* out, int32_t workPiece) {
  if (out == nullptr) return nullptr;
  *out = CBox3d{};
  int32_t first = 0, last = -1;
  if (!WPInRange(workPiece, &first, &last)) return out;
  // Boxes can only be joined when they are in one coordinate system, so a request for all work
  // pieces measures each of them in work piece 1's base.
  const bool inWP1 = workPiece < 0;
  for (int32_t w = first; w <= last; ++w) {
    CBox3d box;
    for (int16_t i = 1; i <= GetWGListCount(); ++i) {
      const int16_t wg = GetWGListEntry(i);
      if (wg > 0 && WGHasLiveGeometry(wg)) Union(box, WorkgroupBox(wg, w, inWP1));
    }
    const int32_t solids = GetSolidSlotCount();
    for (int32_t s = 1; s <= solids; ++s) {
      const GeoRef ref{s, kGeoSolid};
      CBox3d e;
      Union(box, *GetEntityBox(&e, &ref, -1, w, inWP1));
    }
    double cb[6];
    // Counted with work piece 1 alone, or the same extents would be added again for each of the
    // others.
    if (w == 1 && ComputeDrawCallbackExtents(cb)) Union(box, BoxOf({cb[0], cb[1], cb[2]}, {cb[3], cb[4], cb[5]}));
    // A work piece without geometry still has its stock on screen.
    if (BoxEmpty(box)) box = StockBoxIn(w, WPStdCS(inWP1 ? 1 : w, kStdXY));
    Union(*out, box);
  }
  if (!BoxEmpty(*out)) EnsureMinBoxSize(out);
  return out;
}

CBox3d* GetSelectionBox(CBox3d* out, int32_t workPiece, bool bodiesOnly) {
  if (out == nullptr) return nullptr;
  *out = CBox3d{};
  int32_t first = 0, last = -1;
  if (!WPInRange(workPiece, &first, &last)) return out;
  const bool inWP1 = workPiece < 0;
  CSelectList& list = GetGeoSelectList();
  for (int32_t w = first; w <= last; ++w) {
    // The list holds one walk position, so it is started afresh for each work piece; GetEntityBox
    // drops the entries that belong to another one.
    list.StartWalkAll();
    GeoRef ref;
    while (list.Next(&ref)) {
      CBox3d e;
      Union(*out, *GetEntityBox(&e, &ref, -1, w, inWP1));
    }
    Union(*out, SelectedSolidPartsBox(w, WPStdCS(inWP1 ? 1 : w, kStdXY), bodiesOnly));
  }
  // Nothing selected: the stock, so the fit still shows the part.
  if (BoxEmpty(*out)) {
    for (int32_t w = first; w <= last; ++w) Union(*out, StockBoxIn(w, WPStdCS(inWP1 ? 1 : w, kStdXY)));
  }
  if (!BoxEmpty(*out)) EnsureMinBoxSize(out);
  return out;
}

CBox3d* GetStockBoxes(CBox3d* out) {
  if (out == nullptr) return nullptr;
  CBox3d box;
  const int32_t n = GetWPCount();
  if (n <= 1) {
    WPStockBoxInWorld(1, box);
  } else {
    // Shown work pieces first; all existing ones only if the shown ones have no stock. A part with
    // a single work piece gets its stock whether it is shown or not.
    for (int pass = 0; pass < 2 && BoxEmpty(box); ++pass) {
      box = CBox3d{};
      for (int32_t w = 1; w <= n; ++w) {
        if (!WPExists(w) || (pass == 0 && !IsWPShown(w, false))) continue;
        CBox3d own;
        if (WPStockBoxInWorld(w, own)) Union(box, own);
      }
    }
  }
  if (!BoxEmpty(box)) EnsureMinBoxSize(&box);
  *out = box;
  return out;
}

CBox3d* LatheBoxToScreenBox(const CBox3d* box, CBox3d* out) {
  if (box == nullptr || out == nullptr) return out;
  const ViewRecord& v = CurrentView();
  // For a lathe part the box's largest x is the radius. The outline is the radius drawn to both
  // sides of the Z axis at each end of the stock, not the box's own corners.
  const double r = box->max.x;
  CBox3d s;
  for (const TPt3d u : {TPt3d{1, 0, 0}, TPt3d{0, 1, 0}}) {
    // The screen direction in world coordinates: the radius drawn across the screen.
    TPt3d d = ViewToWorld(v.orientation, u);
    // Only the part square to the Z axis counts as radius. If the screen's x runs along Z and its
    // y along X, the first direction is skipped and the second gives the four corners: radius 20
    // and z from 0 to 50 make a picture of 50 by 40 times the zoom.
    d.z = 0;
    if (std::fabs(d.x) <= 5e-5 && std::fabs(d.y) <= 5e-5) continue;
    const double len = std::hypot(d.x, d.y);
    d = len <= 1e-15 ? TPt3d{r, 0, 0} : TPt3d{d.x / len * r, d.y / len * r, 0};
    for (double z : {box->max.z, box->min.z}) {
      for (const TPt3d& q : {TPt3d{d.x, d.y, z}, TPt3d{-d.x, -d.y, z}}) {
        TPt3d p = q;
        TransformPos(p, v.orientation);
        const TPt3d sp{v.zoom * p.x + v.panX, -v.zoom * p.y + v.panY, 0};
        s.min.x = std::min(s.min.x, sp.x);
        s.min.y = std::min(s.min.y, sp.y);
        s.max.x = std::max(s.max.x, sp.x);
        s.max.y = std::max(s.max.y, sp.y);
      }
    }
  }
  *out = s;
  return out;
}

namespace {

// True for a box no larger than EnsureMinBoxSize makes a single point: below three tolerances
// on every axis.
bool StockIsPoint(const CBox3d& b) {
  if (BoxEmpty(b)) return true;
  const double limit = EnsureMinBoxSize(nullptr);
  return b.max.x - b.min.x < limit && b.max.y - b.min.y < limit && b.max.z - b.min.z < limit;
}

}  // namespace

// Works out the zoom and pan that fill the free area and writes them to view. The box is chosen in
// this order: the one given, the selection's, the stock's, the geometry's. With useView the view
// is made current for the measuring and the old one is put back, but the rotation centre stays
// changed: it becomes the middle of the box at the middle of the area.
void FitViewToBox(ViewRecord* view, bool useView, CBox3d* outBox, bool selection, const CBox3d* box) {
  if (view == nullptr) return;
  // Worked on a copy: the view given may be the current view itself.
  const ViewRecord saved = CurrentView();
  ViewRecord v = *view;
  if (useView) {
    // The screen box is measured through the current view, so the view to be fitted has to be
    // current, with no matrices cached from the one before.
    CurrentView() = v;
    ClearViewMatrixCache();
  }
  CBox3d b;
  bool fromStock = false;
  if (selection) GetSelectionBox(&b, -1, false);
  if (!selection || BoxEmpty(b)) {
    GetStockBoxes(&b);
    fromStock = true;
    // A part whose stock was never given (a box smaller than three tolerances every way, as
    // EnsureMinBoxSize leaves a point) has nothing to fit but its geometry: fitted to that
    // point the view would zoom in a million times and show nothing of the part.
    if (StockIsPoint(b)) {
      GetGeometryBox(&b, -1);
      fromStock = false;
    }
  }
  // Neither stock nor geometry (a new part): the view keeps its zoom and centres the origin, so
  // that what is drawn or imported next is on screen at a readable scale.
  const bool nothingToFit = box == nullptr && !BoxEmpty(b) && StockIsPoint(b);
  if (box) {
    b = *box;
    fromStock = false;
  }
  if (outBox) *outBox = b;
  SetDisplayCS(ViewWorldCS(), false);
  CBox3d s;
  if (!BoxEmpty(b)) {
    // Only the stock's box has a radius in its x; a selection, geometry or a given box is
    // projected as a plain box.
    if (fromStock && LathePart() && GetWPCount() == 1) {
      LatheBoxToScreenBox(&b, &s);
    } else {
      BoxToScreenBox(&b, &s);
    }
  }
  Rect area;
  GetGeoContentRect(&area);
  // The display-options toolbar across the top takes its height off the free area while it
  // lies over the drawing.
  ExcludePaletteFromArea(eToolbarW, 0, &area, 0);
  const int W = area.right - area.left;
  const int H = area.bottom - area.top;
  if (useView && !BoxEmpty(b)) {
    RotationCentre& c = C().centre;
    c.world = {(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2, (b.min.z + b.max.z) / 2};
    // The middle of the free area and not of the window, so the reserved strips and the toolbar
    // shift the fitted picture with them.
    c.screen = {double(area.left + W / 2), double(area.top + H / 2), 0};
    c.valid = true;
  }
  const double sw = BoxEmpty(s) ? 0 : s.max.x - s.min.x;
  const double sh = BoxEmpty(s) ? 0 : s.max.y - s.min.y;
  const double mw = W - kFitMarginInches * C().resH;
  const double mh = H - kFitMarginInches * C().resV;
  if (nothingToFit) {
    // the zoom stays as it is
  } else if (std::fabs(sw) < 5e-5 && std::fabs(sh) < 5e-5) {
    // A box with no size on the screen gives no ratio to scale by. If just one direction is flat,
    // the other alone decides.
    v.zoom = 1.0;
  } else if (std::fabs(sw) < 5e-5) {
    v.zoom = mh / sh * v.zoom;
  } else if (std::fabs(sh) < 5e-5) {
    v.zoom = mw / sw * v.zoom;
  } else {
    // The screen box was measured at the present zoom, so the ratio corrects that zoom. An area of
    // 800 by 600 at 96 pixels an inch leaves 766.4 by 566.4; a box of 400 by 100 gives 1.916 and
    // 5.664, and the smaller keeps all of it in.
    v.zoom = std::min(mw / sw, mh / sh) * v.zoom;
  }
  // Without useView the pan stays 0 and the caller places the view; with it, the centre set above
  // decides the pan.
  v.panX = 0;
  v.panY = 0;
  if (useView) {
    KeepCentreOnScreenFor(&v);
    // Put back before the result is written: view may be the current view itself, and the other
    // order would wipe out the fit.
    CurrentView() = saved;
    ClearViewMatrixCache();
  }
  *view = v;
}

void ZoomToFit(const CBox3d* box) {
  if (!HasWindow()) return;
  gViewportManager.RecordViewChange(1, nullptr, 0);
  ViewTransition tr;
  InitViewTransition(&tr);
  ViewRecord target = CurrentView();
  FitViewToBox(&target, true, nullptr, false, box);
  CurrentView() = target;
  if (!CheckViewSane()) return;
  // Passes false because the view has just been fitted; a second fit in the animation would also
  // lose a box that was given.
  AnimateViewChange(&tr, &CurrentView(), false);
  ClearViewMatrixCache();
  PushViewHistory();
  C().centre.valid = true;
}

void HomeView() {
  if (!HasWindow()) return;
  gViewportManager.RecordViewChange(0x100000, nullptr, 0);
  ViewTransition tr;
  InitViewTransition(&tr);
  // The view a part opens in when it has no view of its own: the default view, fitted.
  ViewRecord target;
  GetDefaultViewRecord(&target);
  FitViewToBox(&target, true, nullptr, false, nullptr);
  // The fit leaves the display CS at the view's world, so the default one is chosen after it.
  SetDisplayCS(DefaultDisplayCS(1), false);
  CurrentView() = target;
  RedrawPaletteIndicator();
  if (!CheckViewSane()) return;
  AnimateViewChange(&tr, &CurrentView(), false);
  ClearViewMatrixCache();
  gViewportManager.SyncViewports();
  PushViewHistory();
  C().centre.valid = true;
}

void ZoomToSelection() {
  if (!HasWindow()) return;
  const ViewRecord before = CurrentView();
  // The fit replaces the centre as well as the view, so both are copied before it.
  const RotationCentre centreBefore = C().centre;
  ViewTransition tr;
  InitViewTransition(&tr);
  ViewRecord target = CurrentView();
  FitViewToBox(&target, true, nullptr, true, nullptr);
  CurrentView() = target;
  if (!CheckViewSane()) return;
  // Kept only once the fit stands: a refused fit leaves nothing to go back from.
  C().hasSelectionZoomView = true;
  C().selectionZoomView = before;
  C().selectionZoomCentre = centreBefore;
  AnimateViewChange(&tr, &CurrentView(), false);
  ClearViewMatrixCache();
  PushViewHistory();
  C().centre.valid = true;
}

void UnZoomSelection() {
  if (!HasWindow() || !C().hasSelectionZoomView) return;
  // One step back only: the flag goes down first, and a second call does nothing until the next
  // zoom to the selection.
  C().hasSelectionZoomView = false;
  gViewportManager.RecordViewChange(0x100000, nullptr, 0);
  ViewTransition tr;
  InitViewTransition(&tr);
  const ViewRecord kept = C().selectionZoomView;
  CurrentView() = kept;
  // View and centre go back together, so that later turns are about the point used before the
  // zoom.
  C().centre = C().selectionZoomCentre;
  if (!CheckViewSane()) return;
  AnimateViewChange(&tr, &CurrentView(), false);
  // The glide ends on an interpolation of the kept view; the view put back is the kept one.
  CurrentView() = kept;
  ClearViewMatrixCache();
  PushViewHistory();
  RedrawAfterViewChange(false, false);
}

bool HasSelectionZoomView() { return C().hasSelectionZoomView; }
void ForgetSelectionZoomView() { C().hasSelectionZoomView = false; }

void ZoomBy(double factor) {
  if (!HasWindow()) return;
  gViewportManager.RecordViewChange(8, &factor, 1);
  if (!C().centre.valid) ComputeRotationCentre(0);
  // Scales about the rotation centre, which stays under its pixel. A factor of 0 or less makes a
  // zoom that CheckViewSane refuses.
  CurrentView().zoom *= factor;
  KeepCentreOnScreen();
  if (!CheckViewSane()) return;
  ClearViewMatrixCache();
  PushViewHistory();
  RedrawAfterViewChange(false, false);
}

// The factors are reciprocal, so one step in and one step out give the same zoom again.
void ZoomIn() { ZoomBy(1 / 0.9); }
void ZoomOut() { ZoomBy(0.9); }

void ZoomToRect(const Rect* rect, const Rect* windowRect, bool animate) {
  if (!HasWindow() || rect == nullptr) return;
  const double r[4] = {double(rect->top), double(rect->left), double(rect->bottom), double(rect->right)};
  gViewportManager.RecordViewChange(5, r, 4);
  ViewTransition tr;
  InitViewTransition(&tr);
  if (!C().centre.valid) ComputeRotationCentre(0);
  const Rect wr = windowRect ? *windowRect : GetGeoPortRect();
  const double W = wr.right - wr.left;
  const double H = wr.bottom - wr.top;
  // A side without length gets a huge scale, so the other side decides through the minimum.
  const double sx = rect->right > rect->left ? W / (rect->right - rect->left) : 1000000.0;
  const double sy = rect->bottom > rect->top ? H / (rect->bottom - rect->top) : 1000000.0;
  const double a = std::min(sx, sy);
  ViewRecord& v = CurrentView();
  // Brings the rectangle's middle to the window's. For a window 800 wide and a rectangle from 100
  // to 300 with scale 4, a pan of 380 becomes (380 - 200) * 4 + 400 = 1120, and the old pixel 200
  // lands on 400. Adding 0.5 before floor rounds to whole pixels.
  v.panX = std::floor((v.panX - (rect->left + rect->right) / 2.0) * a + W / 2 + 0.5);
  v.panY = std::floor((v.panY - (rect->top + rect->bottom) / 2.0) * a + H / 2 + 0.5);
  v.zoom *= a;
  if (!CheckViewSane()) return;
  ClearViewMatrixCache();
  // Without animation there is no redraw and no history entry; both are left to the caller.
  if (animate) {
    AnimateViewChange(&tr, &v, false);
    PushViewHistory();
  }
  // The pan was set directly here and not from the centre, so the pair no longer matches and is
  // found again.
  ComputeRotationCentre(0);
}

void PanView(double dh, double dv) {
  if (!HasWindow()) return;
  const double pan[2] = {dh, dv};
  gViewportManager.RecordViewChange(6, pan, 2);
  // The centre is found in the view as it stands, then its pixel is moved; the pan derived from it
  // changes by exactly dh and dv.
  ComputeRotationCentre(0);
  C().centre.screen.x += dh;
  C().centre.screen.y += dv;
  KeepCentreOnScreen();
  if (!CheckViewSane()) return;
  ClearViewMatrixCache();
  PushViewHistory();
  RedrawAfterViewChange(false, false);
  gViewportManager.MarkViewChanged();
  UpdateGeoWindowNow();
}

namespace {

bool ViewDragLoop(bool zoom, Point start) {
  WindowPtr w = GetGeoWindow();
  if (w == nullptr) return false;
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(w));
  // PanView pushes at each call, so the history is held off for the whole drag and one entry is
  // pushed at the end.
  SetViewHistorySuppressed(true);
  if (zoom && !C().centre.valid) ComputeRotationCentre(0);
  const double z0 = CurrentView().zoom;
  double f = 1;
  Point last = start;
  bool moved = false;
  // The drag cursor shows at the first move, or once the mouse has held still a second.
  bool cursorSet = false;
  uint32_t lastTick = TickCount();
  const auto showCursor = [&] {
    if (cursorSet) return;
    SetViewCursor(1002);
    cursorSet = true;
  };
  while (StillDown()) {
    if (TickCount() - lastTick > 60) showCursor();
    Point m{0, 0};
    // Redrawing may leave another port current: the mouse is always read in the window's.
    SetPort(GetWindowPort(w));
    GetMouse(&m);
    // The 4-pixel rectangle about the last point holds still.
    if (std::abs(m.h - last.h) <= 4 && std::abs(m.v - last.v) <= 4) continue;
    showCursor();
    lastTick = TickCount();
    if (zoom) {
      // The factors multiply: 10 pixels up give exp(0.1) = 1.105, and the same way back returns to
      // 1. The zoom is set from z0 and f each time, so a step that CheckViewSane refused does not
      // become the base of the next one.
      f *= std::exp((last.v - m.v) * 0.01);
      CurrentView().zoom = z0 * f;
      KeepCentreOnScreen();
      if (CheckViewSane()) {
        ClearViewMatrixCache();
        RedrawAfterViewChange(false, false);
        UpdateGeoWindowNow();
      }
    } else {
      PanView(m.h - last.h, m.v - last.v);
    }
    last = m;
    moved = true;
  }
  // Has to come before the final push, which would otherwise be dropped.
  SetViewHistorySuppressed(false);
  SetPort(saved);
  if (zoom) {
    CurrentView().zoom = z0;
    if (f != 1) {
      CurrentView().zoom = z0 * f;
      ClearViewMatrixCache();
      PushViewHistory();
    }
  } else if (moved) {
    // The drag's final view is the one the history keeps.
    PushViewHistory();
  }
  return moved;
}

}  // namespace

bool ZoomDrag(Point start) { return ViewDragLoop(true, start); }

bool PanDrag() {
  WindowPtr w = GetGeoWindow();
  if (w == nullptr) return false;
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(w));
  Point start{0, 0};
  GetMouse(&start);
  SetPort(saved);
  return ViewDragLoop(false, start);
}

void PanByFraction(int32_t direction, double fraction) {
  if (!HasWindow()) return;
  Rect r;
  GetGeoContentRect(&r);
  // Whole pixels, cut towards zero: an area of 700 by 564 with a fraction of 0.25 moves 175 or
  // 141.
  const double dx = int((r.right - r.left) * fraction);
  const double dy = int((r.bottom - r.top) * fraction);
  // Signs for h and v: left, right, up, down, then the diagonals left-up, left-down, right-up and
  // right-down. They give the way the picture moves.
  static const int8_t kSigns[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  if (direction < 0 || direction > 7) return;
  PanView(kSigns[direction][0] * dx, kSigns[direction][1] * dy);
}

namespace {

constexpr int16_t kGeometryWindowNumber = 9;
constexpr int kDragRectMinimum = 7;

WindowPtr WindowOfNumber(int16_t number) {
  // The geometry window is answered directly; the window list is searched for other numbers, or
  // when there is no geometry window.
  if (number == kGeometryWindowNumber && GetGeoWindow()) return GetGeoWindow();
  for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w))
    if (ZMKXGetWindowNumber(w) == number) return w;
  return nullptr;
}

}  // namespace

bool TrackWindowDragRect(int16_t windowNumber, Rect* rect, bool) {
  if (rect == nullptr) return false;
  WindowPtr w = WindowOfNumber(windowNumber);
  if (w == nullptr || !StillDown()) return false;
  // The rectangle's top left corner is the drag's starting point on entry; the same rectangle
  // takes the result. The button must still be down.
  const Point start{rect->top, rect->left};
  // Drawn as it follows the mouse (white, 2 pixels) and gone afterwards.
  return GetOpenGLRender()->TrackDragRect(w, start.h, start.v, kDragRectMinimum, 0xFFFFFF, 2, rect, 0, 0);
}

bool ZoomWindow(Point start) {
  Rect r;
  Pt2Rect(start, start, &r);
  // The flag is up only while the drag and the zoom it leads to are running.
  C().zoomWindowTracking = true;
  const bool dragged = TrackWindowDragRect(kGeometryWindowNumber, &r, false);
  if (dragged) ZoomToRect(&r, nullptr, true);
  C().zoomWindowTracking = false;
  return dragged;
}

bool IsZoomWindowTracking() { return C().zoomWindowTracking; }

bool IsSnapRotateAxisOn() {
  if (C().snapSetting < 0) {
    char folder[kZmkPathMax] = {0};
    GetCatFolderPath(folder, sizeof folder);
    // Only whether the file can be opened counts, not its contents. The answer is kept until
    // ResetSnapRotateAxisSetting, so the disk is not read at each step of a drag.
    std::ifstream in(std::string(folder) + "SNAP_ROTATE_AXIS");
    C().snapSetting = in.is_open() ? 1 : 0;
  }
  return C().snapSetting == 1;
}

void ResetSnapRotateAxisSetting() { C().snapSetting = -1; }

bool TrackballDrag(WindowPtr window, TPt3d start, bool live, const TPt3d* end) {
  if (window == nullptr || !HasWindow()) return false;
  GrafPtr port = GetWindowPort(window);
  const Rect pr = port->portRect;
  const double cx = (pr.right - pr.left) / 2.0, cy = (pr.bottom - pr.top) / 2.0;
  // The ball reaches the window's corners, or the starting point if that lies further out: for 800
  // by 600 the radius is 500. The view palette has its fixed ball of 23 pixels.
  double radius = std::max(std::hypot(cx, cy), std::hypot(start.x - cx, start.y - cy));
  if (ZMKXGetWindowNumber(window) == kViewPaletteWindowNumber) radius = 23;
  GrafPtr saved = GetQDPort();
  SetPort(port);
  // The turn collects in this copy. Unless live, the view itself changes only after the release,
  // and until then just the palette's indicator follows.
  trMatrix m = CurrentView().orientation;
  if (!C().centre.valid) ComputeRotationCentre(0);
  SetViewHistorySuppressed(true);
  const auto inside = [&](const TPt3d& p) {
    return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) < radius * radius;
  };
  bool rotated = false;
  TPt3d prev = start;
  const auto step = [&](const TPt3d& next) {
    if (std::fabs(next.x - prev.x) <= 2.6e-7 && std::fabs(next.y - prev.y) <= 2.6e-7) return;
    if (inside(prev) && inside(next)) {
      const bool snap = IsSnapRotateAxisOn() && GetAsyncKeyState(VK_CONTROL) < 0;
      TrackballRotate(prev, next, &m, cx, cy, radius, snap);
      rotated = true;
      DrawViewIndicatorIn(kViewPaletteWindowNumber, &m);
      if (live) {
        CurrentView().orientation = m;
        CurrentView().kind = 0;
        KeepCentreOnScreen();
        ClearViewMatrixCache();
        RedrawAfterViewChange(true, false);
        UpdateGeoWindowNow();
      }
    }
    // Outside the ball nothing turns; the first step back inside turns from the point last seen.
    prev = next;
  };
  // With an end point given, the drag is a single step and the mouse is not read.
  if (end) {
    step(*end);
  } else {
    // The geometry window's rotate drag is held with the middle button, which Button() (the
    // main button) does not report.
    while (Button() || GetAsyncKeyState(VK_MBUTTON) < 0) {
      Point mouse{0, 0};
      // A live redraw may leave another port current.
      SetPort(port);
      GetMouse(&mouse);
      step({double(mouse.h), double(mouse.v), 0});
    }
  }
  SetViewHistorySuppressed(false);
  if (rotated) {
    // Stored again for live drags too, so that both kinds end with the same view, one history
    // entry and one closing redraw.
    CurrentView().orientation = m;
    CurrentView().kind = 0;
    KeepCentreOnScreen();
    ClearViewMatrixCache();
    PushViewHistory();
    RedrawAfterViewChange(false, true);
  }
  SetPort(saved);
  return rotated;
}

// ---- Transitions ------------------------------------------------------------------------------

void InitViewTransition(ViewTransition* out) {
  if (out) out->start = CurrentView();
}

void MatrixToQuat(double q[4], const trMatrix* mat) {
  const auto m = [mat](int r, int c) { return mat->m[r][c]; };
  const double s = m(0, 0) + m(1, 1) + m(2, 2);
  // The quaternion is x, y, z, w. With a positive trace w is large enough to divide by; otherwise
  // the largest diagonal term picks the component to start from. A half turn about Z has the
  // diagonal -1, -1, 1 and trace -1, so i is 2, r is 2, and q becomes (0, 0, 1, 0).
  if (s > 0) {
    const double r = std::sqrt(s + 1);
    q[3] = r / 2;
    q[0] = (m(1, 2) - m(2, 1)) * 0.5 / r;
    q[1] = (m(2, 0) - m(0, 2)) * 0.5 / r;
    q[2] = (m(0, 1) - m(1, 0)) * 0.5 / r;
    return;
  }
  int i = m(0, 0) < m(1, 1) ? 1 : 0;
  if (m(2, 2) > m(i, i)) i = 2;
  const int j = (i + 1) % 3, k = (j + 1) % 3;
  const double r = std::sqrt(m(i, i) - (m(j, j) + m(k, k)) + 1);
  q[i] = r / 2;
  const double g = r != 0 ? 0.5 / r : r;
  q[3] = (m(j, k) - m(k, j)) * g;
  q[j] = (m(i, j) + m(j, i)) * g;
  q[k] = (m(i, k) + m(k, i)) * g;
}

// The inverse of MatrixToQuat, with the same sign convention. It writes only the 3x3 terms and
// leaves column 3, which InterpolateView has filled before the call.
void QuatToMatrix(const double q[4], trMatrix* out) {
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  auto& m = out->m;
  m[0][0] = 1 - 2 * (y * y + z * z);
  m[0][1] = 2 * (x * y + w * z);
  m[0][2] = 2 * (x * z - w * y);
  m[1][0] = 2 * (x * y - w * z);
  m[1][1] = 1 - 2 * (x * x + z * z);
  m[1][2] = 2 * (y * z + w * x);
  m[2][0] = 2 * (x * z + w * y);
  m[2][1] = 2 * (y * z - w * x);
  m[2][2] = 1 - 2 * (x * x + y * y);
}

void SlerpQuat(const double q1[4], const double q2in[4], double t, double out[4]) {
  double q2[4] = {q2in[0], q2in[1], q2in[2], q2in[3]};
  double d = q1[0] * q2[0] + q1[1] * q2[1] + q1[2] * q2[2] + q1[3] * q2[3];
  // A quaternion and its negative are the same rotation; the sign that gives a positive dot
  // product makes the turn go the shorter way.
  if (d < 0) {
    for (double& c : q2) c = -c;
    d = -d;
  }
  double a, b;
  if (1 - d > 1e-9) {
    const double theta = std::acos(std::min(d, 1.0));
    const double st = std::sin(theta);
    a = std::sin((1 - t) * theta) / st;
    b = std::sin(t * theta) / st;
  } else {
    // For nearly equal rotations the sine of the angle is close to 0 and could not be divided by;
    // plain linear weights are as good there.
    a = 1 - t;
    b = t;
  }
  for (int i = 0; i < 4; ++i) out[i] = a * q1[i] + b * q2[i];
}

double EaseViewParam(double t, double a, double c, double d) {
  // Speed rises over a, holds over c and falls over d; v is the top speed that makes the whole
  // distance 1. For 0.45, 0.1 and 0.45 it is 1.818, and the path has reached 0.409 at t 0.45,
  // 0.591 at 0.55 and 1 at the end.
  const double v = 2 / (2 * c + a + d);
  double e;
  if (t <= a) {
    e = t * t * v / (2 * a);
  } else if (t <= a + c) {
    e = a * v / 2 + (t - a) * v;
  } else {
    const double u = t - (a + c);
    e = a * v / 2 + c * v + (1 - u * 0.5 / d) * (u * v);
  }
  return std::min(e, 1.0);
}

ViewRecord* InterpolateView(ViewTransition* tr, ViewRecord* out, const ViewRecord* start,
                            const ViewRecord* target, double t) {
  if (out == nullptr || start == nullptr || target == nullptr || tr == nullptr) return out;
  // The end is a plain copy, free of rounding from the quaternions, so the last frame is exactly
  // the target.
  if (t >= 1) {
    *out = *target;
    return out;
  }
  // Starts from the target, so fields that are not interpolated, such as kind, already have their
  // final value. The quaternions in tr must have been filled in, as AnimateViewChange does.
  ViewRecord r = *target;
  const auto lerp = [t](double a, double b) { return a + (b - a) * t; };
  r.zoom = lerp(start->zoom, target->zoom);
  r.panX = lerp(start->panX, target->panX);
  r.panY = lerp(start->panY, target->panY);
  for (int i = 0; i < 3; ++i) r.orientation.m[i][3] = lerp(start->orientation.m[i][3], target->orientation.m[i][3]);
  double q[4];
  SlerpQuat(tr->startQuat, tr->endQuat, t, q);
  QuatToMatrix(q, &r.orientation);
  ClassifyMatrix(r.orientation);
  *out = r;
  return out;
}

bool ViewsDiffer(const ViewTransition* tr, const ViewRecord* target) {
  const ViewRecord& s = tr->start;
  // Written as a negated test so that a NaN counts as different.
  const auto apart = [](double a, double b) { return !(std::fabs(a - b) <= 1e-4); };
  if (apart(s.zoom, target->zoom) || apart(s.panX, target->panX) || apart(s.panY, target->panY)) return true;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (apart(s.orientation.m[r][c], target->orientation.m[r][c])) return true;
  for (int i = 0; i < 4; ++i)
    if (apart(tr->startQuat[i], tr->endQuat[i])) return true;
  return false;
}

void AnimateViewChange(ViewTransition* tr, ViewRecord* target, bool refitAllowed) {
  if (tr == nullptr || target == nullptr) return;
  // The fit comes before the quaternions and the comparison because it changes the target. The
  // zoom commands pass false, since a fit to the whole stock would undo them.
  if (refitAllowed && PrefsInt(kFitOnViewChangeOffset) != 0) FitViewToBox(target, true, nullptr, false, nullptr);
  MatrixToQuat(tr->startQuat, &tr->start.orientation);
  MatrixToQuat(tr->endQuat, &target->orientation);
  const int32_t time = PrefsInt(kAnimationTimeOffset);
  if (!HasWindow() || !ViewsDiffer(tr, target) || C().animationOff || time <= 0) {
    if (target != &CurrentView()) CurrentView() = *target;
    RedrawAfterViewChange(false, false);
    return;
  }
  // Target is usually the current view itself, which each frame overwrites; without the copy the
  // goal would move with the animation.
  const ViewRecord goal = *target;
  const uint32_t t0 = NowMs();
  SetViewAnimating(true);
  uint32_t now = t0;
  double e = 0;
  do {
    const double t = std::min(double(now - t0) / time, 1.0);
    // The profile's end rounds to just below 1; the time's end is the target itself.
    e = t >= 1 ? 1.0 : std::max(EaseViewParam(t, 0.45, 0.1, 0.45), 0.0);
    InterpolateView(tr, &CurrentView(), &tr->start, &goal, e);
    ClearViewMatrixCache();
    RedrawAfterViewChange(false, false);
    ShowFrame();
    if (e != 1) {
      UpdateGeoWindowNow();
      now = NowMs();
    }
  } while (e < 1);
  SetViewAnimating(false);
}

void SetViewAnimationOff(bool off) { C().animationOff = off; }
bool IsViewAnimationOff() { return C().animationOff; }
// Null brings back the steady clock. A clock given here has to advance, because the animation loop
// ends only when the time is up.
void SetViewAnimationClock(uint32_t (*clock)()) { C().clock = clock; }
void SetViewFrameObserver(void (*observer)(const ViewRecord&)) { C().frameObserver = observer; }
void SetViewRenderModeQuery(int32_t (*query)()) { C().renderMode = query; }
void SetSimPickQuery(bool (*pick)(int16_t cs, int32_t h, int32_t v, TPt3d* out)) { C().simPick = pick; }
