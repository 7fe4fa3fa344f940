// The geometry window, its view and its OpenGL state through the internal interface: the view
// record, the standard view axes, the render state, the GL context and drawables, world-to-screen
// points, the window's control mode, pre-selection, the enabled state of display controls, the
// dimension font, axis labels and the user colour of geometry.
#include "plugins/internal/qvi.h"

#include <cstring>
#include <string>
#include <vector>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/gl_triads.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_device.h"
#include "display/opengl/pre_select.h"
#include "display/playback/playback_control.h"
#include "display/playback/render_callbacks.h"
#include "display/view/view_control.h"
#include "display/view/display_cs_scope.h"
#include "display/view/view_matrices.h"
#include "display/viewports/viewport_manager.h"
#include "document/defaults/dlog_records.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/windows.h"
#include "plugins/attributes/attr_colors.h"
#include "plugins/attributes/attr_model.h"
#include "plugins/api/progitr/api_prog_itr.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/attributes/uatr.hpp"
#include "plugins/internal/machine_state_frames.h"
#include "plugins/internal/qvi_framing.h"
#include "plugins/internal/ui_state_hooks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace {

static_assert(sizeof(QviViewRecord) == 128);
static_assert(sizeof(QviColor) == 32);

UiStateHooks gUiHooks;

// The geometry as the machine holds it with every axis of the tree at zero, each CS of the part
// drawn through the matrix of its work piece (MachineStateFrames); the tree's axis values, the
// drawing matrices and the CS-drawing flag are as they were afterwards. A null tree zeroes
// nothing and draws through the identity.
void RedrawGeometryAtMachineState(const MachTree::NodePtr& tree, bool keepFlag) {
  SetCSDrawMatrix(-1, nullptr);
  const bool flag = GetCSDrawingFlag();
  if (!keepFlag) SetCSDrawingFlag(true);
  std::vector<double> saved;
  if (tree) MachTree::GetAndZeroAxisVals(tree, MachTree::Down, MachTree::AllAxes(), saved);
  const std::vector<trMatrix> m = MachineStateFrames(tree, GetWPCount());
  const int32_t count = int32_t(m.size()) - 1;
  {
    DisplayCSScope displayCS(GetDisplayCS());
    const trMatrix identity;
    for (int16_t cs = 1; cs > 0 && cs < GetCSCount(); ++cs) {
      if (!IsValidCS(cs)) continue;
      const int32_t w = GetCSWorkpiece(cs);
      SetCSDrawMatrix(cs, w >= 1 && w <= count ? &m[size_t(w)] : &identity);
    }
    RedrawGeometryOnly(true);
    SetCSDrawingFlag(flag);
    SetCSDrawMatrix(-1, nullptr);
  }
  if (tree) MachTree::SetAxisVals(tree, MachTree::Down, MachTree::AllAxes(), saved);
}

constexpr int16_t kActionsPalette = 2;
constexpr int16_t kDisplayToolbar = 121;
constexpr int16_t kCurrentCSBit = 0x8000;
constexpr int32_t kRenderPostDrawList = 7;  // of the geometry window's draw-callback lists

// The display controls by type: window and item of the dialog toolkit; window 0 for the types
// that name no control (always off).
struct DisplayControl {
  int16_t window;
  int16_t item;
};
bool DisplayControlOf(int32_t type, DisplayControl* out) {
  static constexpr DisplayControl kTable[] = {
      {2, 6},    {121, 5},  {121, 14}, {121, 6}, {121, 7}, {121, 8}, {121, 9}, {121, 12},
      {0, 0},    {121, 15}, {121, 4},  {121, 11}, {2, 3},  {2, 4},   {2, 4},   {0, 0},
  };
  if (type >= 0 && type < int32_t(sizeof kTable / sizeof kTable[0])) {
    *out = kTable[type];
    return true;
  }
  if (type == 22) {
    *out = {121, 23};
    return true;
  }
  return false;
}

// The stored pre-selection mode; pre-selection itself runs only while the renderer can show it.
uint8_t gPreselectMode = 0;

// A C string from a counted one.
std::string FromCounted(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

}  // namespace

void SetUiStateHooks(const UiStateHooks& hooks) { gUiHooks = hooks; }
const UiStateHooks& GetUiStateHooks() { return gUiHooks; }

extern "C" {

// ---- View and render state ---------------------------------------------------------------------

int32_t qvi_GetViewRecordSize(void) { return int32_t(sizeof(QviViewRecord)); }

int32_t qvi_GetCurView(QviViewRecord* out) {
  if (out == nullptr) return qvi::kRefused;
  const ViewRecord& v = CurrentView();
  QviViewRecord r{};
  std::memcpy(r.orientation, v.orientation.m, sizeof r.orientation);
  r.zoom = v.zoom;
  r.panX = v.panX;
  r.panY = v.panY;
  r.kind = v.kind;
  r.classification = v.orientation.cls;
  *out = r;
  return qvi::kOk;
}

int32_t qvi_SetCurView(const QviViewRecord* record) {
  if (record == nullptr) return qvi::kRefused;
  ViewRecord v;
  std::memcpy(v.orientation.m, record->orientation, sizeof record->orientation);
  v.orientation.cls = int16_t(record->classification);
  v.zoom = record->zoom;
  v.panX = record->panX;
  v.panY = record->panY;
  v.kind = record->kind;
  // A record no view can be built from (a zero or non-finite scale) would leave the window
  // blank: it is refused and the view kept.
  if (!IsViewRecordUsable(v)) return qvi::kUndeliverable;
  ClassifyMatrix(v.orientation);
  CurrentView() = v;
  ClearViewMatrixCache();
  gViewportManager.MarkViewChanged();
  qv_Redraw();
  return qvi::kOk;
}

int32_t qvi_GetViewAxes(int32_t type, QviPoint* right, QviPoint* up) {
  int count = 0;
  const CViewOrient* defs = GetViewDefs(&count);
  int entry = 0;
  switch (type) {
    case 1: entry = 3; break;
    case 2: entry = 0; break;
    case 3: entry = 1; break;
    case 4:
    case 5: entry = 2; break;
    default: entry = 0; break;
  }
  // A machine's own view list may be shorter than the standard four.
  if (entry >= count) entry = 0;
  if (count <= 0) return qvi::kRefused;
  if (right) *right = QviPoint{defs[entry].right().x, defs[entry].right().y, defs[entry].right().z};
  if (up) *up = QviPoint{defs[entry].up().x, defs[entry].up().y, defs[entry].up().z};
  return qvi::kOk;
}

bool qvi_IsZoomToCursor(void) { return IsGeoPartOpen() && DlogPrefsZoomToCursor(); }

double qvi_GetViewZClipDist(void) { return 0.0; }

int32_t qvi_GetRenderMode(void) {
  if (!IsRenderMode() && GetGeoWindowControlMode(false) == 0) return -1;
  return gViewportManager.GetRenderMode();
}

int32_t qvi_RenderReset(int32_t flag) {
  ClearRenderCurrent();
  SetRenderCurrent(false, 0, flag != 0);
  return qvi::kOk;
}

int32_t qvi_RenderSkipFeature(void* iterator, int32_t feature, int32_t options, uint8_t* state) {
  // A module holds its iterators by their handles, as the iterator functions of the interface
  // give them.
  ProgItr* itr = qvprogitr::ItrOf(iterator);
  if (itr == nullptr) return 0;
  bool skip = state != nullptr && *state != 0;
  const bool answer = RenderSkipFeature(*itr, feature, options, &skip);
  if (state) *state = skip ? 1 : 0;
  return answer ? 1 : 0;
}

int32_t qvi_ExecuteRenderPostDrawCBs(intptr_t, void* p) {
  if (DrawCallbackCount(kRenderPostDrawList) == 0) return qvi::kOk;
  if (IsGLActive()) GetOpenGLRender()->Activate();
  RunDrawCallbacks(kRenderPostDrawList, p);
  return qvi::kOk;
}

int32_t qvi_SyncDisplay(void) {
  // Only a GL window showing the render's own image without a render mode lags its off-screen
  // image; every other window is already up to date.
  if (IsGLActive() && IsGeoWindowRendering() && gViewportManager.GetRenderMode() == 0)
    CopyGeoOffscreenToWindow(nullptr, true);
  return qvi::kOk;
}

// ---- OpenGL --------------------------------------------------------------------------------------

void* qvi_GetCurrentGLDC(void) {
  if (!IsGLActive()) return nullptr;
  WindowPtr w = GetGeoWindow();
  return w ? reinterpret_cast<void*>(w->nativeID) : nullptr;
}

uint64_t qvi_GetCurrentGLRC(void) { return IsGLActive() ? GetOpenGLRender()->GetCurrentContext() : 0; }

int32_t qvi_GetCurrentGLDriverType(void) {
  // 0 no device, 1 an accelerated device, 2 the software one.
  const COpenGl* device = GetOpenGLRender()->CurrentDevice();
  if (device == nullptr) return 0;
  return device->IsAccelerated() ? 1 : 2;
}

bool qvi_IsCurrentGLHardwareAccelerated(void) {
  return GetOpenGLRender()->HasCurrentDrawable() && GetOpenGLRender()->IsHardwareAccelerated();
}

int32_t qvi_InitGLEnvironment(void) {
  if (GetOpenGLRender()->UseOpenGL() && gViewportManager.ShowsWindow(kGeoWindowSlot)) GetOpenGLRender()->Activate();
  return qvi::kOk;
}

void* qvi_GetPermanentHDC(int32_t window) {
  const int16_t n = window < 1 || window > INT16_MAX ? kGeoWindowSlot : int16_t(window);
  WindowPtr w = n == kGeoWindowSlot ? GetGeoWindow() : GetWindowOfNumber(n);
  return w ? reinterpret_cast<void*>(w->nativeID) : nullptr;
}

// ---- Geometry window -----------------------------------------------------------------------------

int32_t qvi_GetGeomWindowHandle(void** out) {
  WindowPtr w = GetGeoWindow();
  if (w == nullptr || out == nullptr) return qvi::kRefused;
  *out = reinterpret_cast<void*>(ZMKXGetNativeWindowHandle(w));
  return qvi::kOk;
}

int32_t qvi_ValidateGeomWindow(void) {
  WindowPtr w = GetGeoWindow();
  if (w == nullptr) return qvi::kRefused;
  GrafPtr saved = GetQDPort();
  const Rect content = w->portRect;
  ValidWindowRect(w, &content);
  SetPort(saved);
  return qvi::kOk;
}

int32_t qvi_WorldToScreen(const QviPoint* point, int32_t* h, int32_t* v) {
  if (point == nullptr || h == nullptr || v == nullptr) return qvi::kRefused;
  TPt3d p{point->x, point->y, 0.0};
  WorldToView(&p);
  Point q{};
  Pt3dToQDPoint(&p, &q);
  *h = q.h;
  *v = q.v;
  return qvi::kOk;
}

int32_t qvi_GetGeomWindowControlMode(int32_t* out) {
  if (out == nullptr) return qvi::kRefused;
  *out = GetGeoWindowControlMode(false);
  return qvi::kOk;
}

int32_t qvi_SetGeomWindowControlMode(int32_t mode) {
  if (mode < 0) return qvi::kOk;
  if (mode != 0 && GetOpenGLRender()->UseOpenGL()) GetOpenGLRender()->Activate();
  const int32_t status = SetGeoWindowControlMode(mode);
  // Leaving a control mode with the render item of the actions palette still on: in a render
  // mode the palette's own handler switches the render off, else only the item's picture flips.
  if (mode == 0 && GetWindowOfNumber(kActionsPalette) != nullptr && TKGetItemValue(kActionsPalette, 6) != 0) {
    const int32_t render = gViewportManager.GetRenderMode();
    if (render >= 1 && render <= 4 && gUiHooks.toggleActionsItem)
      gUiHooks.toggleActionsItem(6);
    else
      TKTogglePictItem(kActionsPalette, 6);
  }
  ClearPreSelectRecord(&GetCurrentPreSelect());
  ForgetPreSelectMouse();
  return status;
}

int32_t qvi_RedrawOnlyGeometry(int32_t viewport, void* iterator, int32_t keep) {
  if (GetGeoWindow() == nullptr) return qvi::kRefused;
  const bool item5Off = GetDisplayBarItem(5) == 0;
  if (item5Off) SetDisplayBarItem(5, 1);
  ViewportSetRec* set = gViewportManager.GetSet(-1);
  const int32_t previous = set->currentViewport;
  const bool switched = viewport >= 0 && viewport < kViewportCount && gViewportManager.IsEnabled() &&
                        gViewportManager.GetViewportWindow(viewport) != nullptr && viewport != previous;
  if (switched) gViewportManager.SelectViewport(viewport, false);
  if (iterator == nullptr)
    RedrawGeometryOnly(true);
  else
    RedrawGeometryAtMachineState(qvprogitr::ItrOf(iterator) ? qvprogitr::ItrOf(iterator)->get_impl().Tree : nullptr,
                                 keep != 0);
  if (switched) gViewportManager.SelectViewport(previous, false);
  if (item5Off) SetDisplayBarItem(5, 0);
  return qvi::kOk;
}

int32_t qvi_DrawOpenGLAxisBlock(void* dc, int32_t h, int32_t v, int32_t size, int32_t cs, int32_t options) {
  return DrawAxisBlock(dc, h, v, size, cs, options);
}

// ---- Pre-selection -------------------------------------------------------------------------------

int32_t qvi_GetCurrentPreselectMode(uint8_t* out) {
  if (out == nullptr) return qvi::kRefused;
  const bool canRun = IsGLActive() && GetOpenGLRender()->IsHardwareAccelerated() && PreSelectSuspensions() < 1;
  *out = canRun ? gPreselectMode : 0;
  return qvi::kOk;
}

int32_t qvi_SetCurrentPreselectMode(int32_t mode) {
  gPreselectMode = uint8_t(mode);
  EnablePreSelect(mode != 0);
  if (mode == 0) ClearPreSelectRecord(&GetCurrentPreSelect());
  return qvi::kOk;
}

int32_t qvi_GetCurrentPreselectTargetRef(int32_t* index, int32_t* type) {
  const PreSelectRecord& r = GetCurrentPreSelect();
  if (r.index < 1) return qvi::kRefused;
  if (index) *index = r.index;
  if (type) *type = r.type;
  return qvi::kOk;
}

bool qvi_GetPreselectContourTrace(void) { return GetPreselectContourTrace(); }
void qvi_SetPreselectContourTrace(int32_t on) { SetPreselectContourTrace(on != 0); }

// ---- Controls, fonts, labels and colours ---------------------------------------------------------

int32_t qvi_GetDisplayEnabledState(int32_t type, int32_t* out) {
  if (out) *out = 0;
  DisplayControl c{};
  if (!DisplayControlOf(type, &c)) return qvi::kRefused;
  if (out && c.window != 0 && GetWindowOfNumber(c.window) != nullptr) *out = TKIsItemEnabled(c.window, c.item) ? 1 : 0;
  return qvi::kOk;
}

int32_t qvi_SetDisplayEnabledState(int32_t type, int32_t enabled) {
  DisplayControl c{};
  if (!DisplayControlOf(type, &c)) return qvi::kRefused;
  if (c.window != 0 && GetWindowOfNumber(c.window) != nullptr) TKEnableItem(c.window, c.item, enabled != 0);
  return qvi::kOk;
}

int32_t qvi_GetDimFont(char* name, int16_t* size, intptr_t, intptr_t) {
  if (name == nullptr || size == nullptr) return qvi::kRefused;
  std::string font = GetDimFontName();
  if (font.empty()) font = "MS Sans Serif";
  const int32_t status = qvi::CopyTextUpTo(font, name, qvi::kNameMax);
  if (status != qvi::kOk) return status;
  *size = GetDimFontSize();
  return qvi::kOk;
}

int32_t qvi_SetDimFont(const char* name, int32_t size) {
  if (name == nullptr || size <= 0 || size > INT16_MAX || std::strlen(name) >= qvi::kNameMax) return qvi::kRefused;
  SetDimFont(name, int16_t(size));
  RefreshGeoWindow(false, nullptr);
  return qvi::kOk;
}

int32_t qvi_GetCSAxisLabel(int32_t cs, int32_t axis, char* out) {
  int32_t n = cs;
  if (n >= 0 && (n & kCurrentCSBit)) n = GetCurCS();
  if (n < 0 || n > INT16_MAX || !IsValidCS(int16_t(n))) return qvi::kRefused;
  if (axis < 0 || axis > 2) return qvi::kUndeliverable;
  if (out == nullptr) return qvi::kRefused;
  Str255 label{};
  GetAxisLabel(label, int16_t(n), axis, false);
  return qvi::CopyTextUpTo(FromCounted(label), out, qvi::kNameMax);
}

int32_t qvi_GetGeosUserColor(int32_t kind, int32_t owner, int64_t id, QviColor* out) {
  if (out == nullptr) return qvi::kUndeliverable;
  UATR::Geos g;
  g.kind = kind;
  g.owner = owner;
  g.id = id;
  for (const UATR::Attr& a : UATR::GetGeosAttrs(g)) {
    if (a.type != UATR::eAttColor || (a.data.size() != 24 && a.data.size() != 32)) continue;
    uint8_t bytes[sizeof(QviColor)] = {};
    std::memcpy(bytes, a.data.data(), a.data.size());
    std::memcpy(out, bytes, sizeof bytes);
    return qvi::kOk;
  }
  return qvi::kRefused;
}

int32_t qvi_SetGeosUserColor(int32_t kind, int32_t owner, int64_t id, const QviColor* colour) {
  if (colour == nullptr) return qvi::kUndeliverable;
  UATR::Attr user;
  bool found = false;
  for (const UATR::Attr& a : UATR::GetGlobalAttrs(nullptr, UATR::eAttMaskColor)) {
    if (a.ftName == "UserCOLOR") {
      user = a;
      found = true;
      break;
    }
  }
  if (!found) {
    user.ftName = "UserCOLOR";
    user.name = u"User Color";
    user.type = UATR::eAttColor;
    user.readOnly = true;
    user.SetColor(1, 0, 0, 0);
    user.key = AttrTable::MakeUniqueKey(UATR::GetGlobalAttrs(nullptr, UATR::eAttMaskAll), user);
    if (UATR::AddAttr(user) != 0) return qvi::kRefused;
  }
  SetMode(2);
  user.data.assign(reinterpret_cast<const uint8_t*>(colour), reinterpret_cast<const uint8_t*>(colour) + sizeof *colour);
  UATR::Geos g;
  g.kind = kind;
  g.owner = owner;
  g.id = id;
  return UATR::SetGeosAttrs(g, {user}, false, false, true);
}

}  // extern "C"
