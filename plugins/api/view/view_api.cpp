#include "plugins/api/view/view_api.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/view_camera.h"
#include "display/playback/playback_control.h"
#include "display/playback/render_plugin_calls.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "display/viewports/viewport_manager.h"
#include "document/partio/part_document.h"
#include "geometry/coord_systems.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "plugins/api/api_display_state.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/simbridge/sim_bridge.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/actions_pal.h"
#include "ui/framework/display_toolbar.h"

namespace {

constexpr int16_t kDisplayBar = 121;
constexpr int16_t kActionsWindow = 2;
constexpr int16_t kRenderItem = 6;
// The machine-simulation module is offered every trackball command under this message first.
constexpr int32_t kSimTrackballMessage = 43;

// At the interface a matrix is its three rows of four doubles, without its classification.
void MatrixOut(const trMatrix& m, double out[12]) { std::memcpy(out, m.m, sizeof m.m); }
trMatrix MatrixIn(const double in[12]) {
  trMatrix m;
  std::memcpy(m.m, in, sizeof m.m);
  ClassifyMatrix(m);
  return m;
}
// A matrix that maps space onto a plane, a line or a point cannot be a view orientation: its
// rotation part has no inverse (the twelve zeros a caller hands in by mistake, for one).
bool IsDegenerate(const trMatrix& t) {
  const auto& m = t.m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m[r][c])) return true;
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  return std::fabs(det) < 1e-12;
}

// Item 6 of the actions palette: the shell's toggle when it is wired, else the render directly.
void ToggleRenderItem() {
  if (const auto toggle = GetRenderPluginHooks().toggleRenderItem)
    toggle();
  else
    SetRenderMode(!IsRenderMode());
}
void ToggleActionsItem(int16_t item) {
  if (item == kRenderItem) return ToggleRenderItem();
  if (const auto toggle = GetActionsPalHooks().toggleItem) toggle(item);
}

int32_t ItemValue(int16_t window, int16_t item) {
  if (window == kActionsWindow) return item == kRenderItem ? (IsRenderMode() ? 1 : 0) : TKGetItemValue(window, item);
  return GetDisplayBarItem(item);
}

// A click on a toolbar item: the toolbar's own handling while it is open. Without it the
// switches keep their values in the display options, so a click there steps the value as the
// button would: a switch flips, a state button goes on to its next state.
void ClickDisplayBarItem(int16_t item, int32_t states) {
  if (IsToolbarOpen()) return HandleDisplayBarItem(item);
  SetDisplayBarItem(item, (GetDisplayBarItem(item) + 1) % states);
}

struct SavedDisplayState {
  int32_t renderMode;  // the simulation mode that runs (-1 none)
  int32_t simMode;     // the preferred simulation mode
  bool render;         // the render shown
};
std::vector<SavedDisplayState>& States() {
  static std::vector<SavedDisplayState> s;
  return s;
}

// The plug-in's drawing scope: the port it found and whether it began OpenGL drawing.
struct DrawScope {
  bool open = false;
  bool gl = false;
  GrafPtr savedPort = nullptr;
  GLDrawSection section;
};
DrawScope& Scope() {
  static DrawScope s;
  return s;
}

void OpenDrawScope() {
  DrawScope& s = Scope();
  s = DrawScope{};
  s.open = true;
  GetPort(&s.savedPort);
  if (WindowPtr w = GetGeoWindow()) SetPort(GetWindowPort(w));
  if (IsGLActive()) {
    BeginGLDraw(&s.section, false, false, false);
    s.gl = true;
  }
}

// The block of a trackball command, as doubles.
double At(const void* block, int i, double fallback) {
  return block ? static_cast<const double*>(block)[i] : fallback;
}

void RepaintGeoWindow() {
  RedrawAfterViewChange(false, false);
  UpdateGeoWindowNow();
}

int32_t Trackball(int32_t command, int32_t a, int32_t redraw, void* block) {
  double* b = static_cast<double*>(block);
  switch (command) {
    case 101: ZoomBy(At(block, 0, 1)); return 0;
    case 102:
    case 103:
    case 104: {
      const double angle = At(block, 0, 0);
      TrackballControl(0, 0, 0, command == 102 ? angle : 0, command == 103 ? angle : 0, command == 104 ? angle : 0,
                       nullptr);
      return 0;
    }
    case 105: PanView(At(block, 0, 0), 0); return 0;
    case 106: PanView(0, At(block, 0, 0)); return 0;
    default: break;
  }
  if (command >= 107 && command <= 115 && !b) return -1;
  switch (command) {
    case 107: {
      const trMatrix rotation = MatrixIn(b + 6);
      if (IsDegenerate(rotation)) return -1;
      TrackballControl(b[0], b[1], b[2], 0, 0, 0, &rotation);
      return 0;
    }
    case 108:
    case 109: {
      TrackballViewRecord r;
      static_assert(sizeof r == 15 * sizeof(double));
      if (command == 109) {
        std::memcpy(&r, b, sizeof r);
        trMatrix m;
        for (int i = 0; i < 3; ++i)
          for (int c = 0; c < 3; ++c) m.m[i][c] = r.orient[i][c];
        // A view that could not be inverted or drawn is refused whole.
        if (IsDegenerate(m) || !std::isfinite(r.zoom) || r.zoom <= 0 || !std::isfinite(r.panX) ||
            !std::isfinite(r.panY))
          return -1;
      }
      ExchangeTrackballView(command, &r);
      if (command == 108) std::memcpy(b, &r, sizeof r);
      return 0;
    }
    case 110: {
      double zoom = 0, width = 0, height = 0;
      GetCameraFromView(b, b + 3, b + 6, &zoom, &width, &height);
      b[9] = zoom;
      b[10] = width;
      b[11] = height;
      return 0;
    }
    case 111:
      if (!std::isfinite(b[9]) || b[9] <= 0) return -1;
      SetViewFromCamera(b, b + 3, b + 6, b[9]);
      if (redraw) RepaintGeoWindow();
      return 0;
    case 112: GetViewAndProjection(b, b + 16); return 0;
    case 113: *static_cast<void**>(block) = GetGeoWindow(); return 0;
    case 114: {
      void* handle = *static_cast<void**>(block);
      if (!handle) return 0;
      for (int16_t n = 337; n <= 368; ++n) {
        if (GetWindowOfNumber(n) == handle) {
          gViewportManager.ActivateByWindow(&n);
          break;
        }
      }
      return 0;
    }
    case 115: {
      const trMatrix m = MatrixIn(b);
      if (IsDegenerate(m)) return -1;
      SetViewOrientation(&m, a == 1, false);
      if (redraw) RepaintGeoWindow();
      return 0;
    }
    default:
      DoViewCommand(command, a != 0, redraw != 0);
      if (redraw) SetPartChanged(true);
      return 0;
  }
}

}  // namespace

size_t PluginDisplayStateDepth() { return States().size(); }
void ResetPluginDisplayStates() { States().clear(); }
bool IsPluginDrawScopeOpen() { return Scope().open; }

void EndPluginDrawScope() {
  DrawScope& s = Scope();
  if (!s.open) return;
  if (s.gl) EndGLDraw(&s.section);
  if (s.savedPort) SetPort(s.savedPort);
  s = DrawScope{};
}

extern "C" {

int32_t qv_GetViewMatrix(double out[12]) {
  if (!out) return -1;
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  SetDisplayCS(GetCurCS(), false);
  MatrixOut(*CurrentViewMatrix(), out);
  SetDisplayCS(saved, modeller);
  return 0;
}

int32_t qv_GetViewMatrixEx(double out[12]) {
  if (!out) return -1;
  const ViewRecord& v = CurrentView();
  const double scale[3] = {v.zoom, -v.zoom, 1};
  const double shift[3] = {v.panX, v.panY, 0};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) out[r * 4 + c] = v.orientation.m[r][c] * scale[r];
    out[r * 4 + 3] += shift[r];
  }
  return 0;
}

int32_t qv_GetViewOrientMatrix(double out[12]) {
  if (!out) return -1;
  MatrixOut(CurrentView().orientation, out);
  return 0;
}

int32_t qv_GetViewScale(double* scale) {
  if (!scale) return -1;
  *scale = CurrentView().zoom;
  return 0;
}

int32_t qv_SetViewMatrix(const double in[12]) {
  if (!in) return -1;
  const trMatrix m = MatrixIn(in);
  if (IsDegenerate(m)) return 0;
  return SetViewOrientMatrix(&m);
}

int32_t qv_SetViewOrientMatrix(const double in[12]) {
  if (!in) return -1;
  trMatrix m = MatrixIn(in);
  if (IsDegenerate(m)) return 0;
  if (!GetGeoWindow()) return 0;
  ViewRecord& v = CurrentView();
  const ViewRecord before = v;
  for (int r = 0; r < 3; ++r) m.m[r][3] = 0;
  ClassifyMatrix(m);
  v.orientation = m;
  v.kind = 0;
  if (!CheckViewSane()) {
    v = before;
    return 0;
  }
  ClearViewMatrixCache();
  PushViewHistory();
  RedrawAfterViewChange(false, true);
  return 0;
}

int32_t qv_ZoomView(double factor) {
  if (!(factor >= 0) || !std::isfinite(factor)) return -1;
  if (factor == 0)
    ZoomToFit(nullptr);
  else
    ZoomBy(factor);
  return 0;
}

int32_t qv_PanView(int32_t direction, double fraction) {
  // A pan of more than a million windows is no pan a view can show.
  if (!ApiPartOpen() || direction < 0 || direction > 7 || !std::isfinite(fraction) || std::fabs(fraction) > 1e6)
    return 0;
  PanByFraction(direction, fraction);
  RedrawAfterViewChange(false, true);
  return 0;
}

int32_t qv_RotView(int32_t cs, const double centre[3], const double axis[3], double angle) {
  if (!axis) return -1;
  if (cs > 0 && (cs > INT16_MAX || !IsValidCS(int16_t(cs)))) return -1;
  if (!std::isfinite(angle)) return -1;
  TPt3d a{axis[0], axis[1], axis[2]};
  if (cs > 0) {
    const trMatrix* toWorld = GetMatrixCSToCS(int16_t(cs), ViewWorldCS(), true);
    if (!toWorld) return -1;
    TransformNorm(a, *toWorld);
  }
  // The axis is a line of the part: the view turns about where the viewer sees it, so that its
  // direction on the screen stays.
  TransformNorm(a, CurrentView().orientation);
  const TPt3d c = centre ? TPt3d{centre[0], centre[1], centre[2]} : TPt3d{0, 0, 0};
  RotateViewAboutAxis(0, &c, &a, angle);
  return 0;
}

int32_t qv_SetViewOrientation(int32_t view) {
  struct Std {
    int32_t kind;
    bool flip;
  };
  static const Std kViews[7] = {{2, false}, {3, false}, {4, true}, {4, false}, {3, true}, {2, true}, {1, false}};
  if (view < 0 || view > 7) return -1;
  if (view == 7)
    ViewCurrentCS(false);
  else
    ShowStandardView(kViews[view].kind, kViews[view].flip);
  RedrawAfterViewChange(false, true);
  return 0;
}

int32_t qv_TrackballControl(int32_t command, int32_t a, int32_t redraw, void* block) {
  // The machine simulation may take the command itself (0: handled there).
  if (SimPreviewMessage(nullptr, kSimTrackballMessage, command, reinterpret_cast<intptr_t>(block)) == 0) return 0;
  return Trackball(command, a, redraw, block);
}

int32_t qv_PushDisplayState(void) {
  States().push_back({GetActiveSimMode(), GetSimModePref(), IsRenderMode()});
  return 0;
}

int32_t qv_PopDisplayState(void) {
  if (States().empty()) return 0;
  const SavedDisplayState s = States().back();
  States().pop_back();
  SetSimModePref(s.simMode);
  if (s.render != IsRenderMode()) {
    FlushEvents(everyEvent, 0);
    ToggleRenderItem();
  }
  return 0;
}

int32_t qv_SetDisplayState(int32_t kind, int32_t state) {
  struct Row {
    int16_t window;  // 0: not an item
    int16_t item;
    int32_t states;  // states 0 to states - 1
    bool cycle;
  };
  static const Row kRows[23] = {
      {kActionsWindow, 6, 2, false}, {kDisplayBar, 5, 2, false},  {kDisplayBar, 14, 2, false},
      {kDisplayBar, 6, 2, false},    {kDisplayBar, 7, 3, true},   {kDisplayBar, 8, 2, false},
      {kDisplayBar, 9, 4, true},     {kDisplayBar, 12, 2, false}, {0, 0, 3, false},
      {kDisplayBar, 15, 2, false},   {kDisplayBar, 4, 2, false},  {kDisplayBar, 11, 2, false},
      {kActionsWindow, 3, 2, false}, {kActionsWindow, 4, 2, false}, {kActionsWindow, 4, 2, false},
      {0, 0, 2, false},              {0, 0, 0, false},            {0, 0, 0, false},
      {kDisplayBar, 18, 2, false},   {kDisplayBar, 19, 2, false}, {kDisplayBar, 20, 2, false},
      {kDisplayBar, 22, 2, false},   {kDisplayBar, 23, 2, false}};
  if (kind < 0 || kind > 22) return -1;
  const Row& row = kRows[kind];
  if (row.states == 0) return -1;
  if (row.window && !ApiDisplayItemEnabled(row.window, row.item)) return -2;
  if (state < 0 || state >= row.states) return -1;
  if (kind == 8) {
    gViewportManager.SetDisplayMode(state);
    return 0;
  }
  if (kind == 15) {
    gViewportManager.SetDisplayState15(state == 1);
    return 0;
  }
  if (ItemValue(row.window, row.item) == state) return 0;
  if (row.window == kActionsWindow) {
    if (row.item == kRenderItem) {
      FlushEvents(everyEvent, 0);
      ToggleRenderItem();
      if (IsRenderMode()) ResetRenderState();
    } else {
      ToggleActionsItem(row.item);
    }
    return 0;
  }
  if (!row.cycle) {
    ClickDisplayBarItem(row.item, row.states);
    return 0;
  }
  // A state button steps through its states: one round at most, so a button that does not
  // answer cannot hold the call.
  for (int32_t i = 0; i < row.states && ItemValue(row.window, row.item) != state; ++i)
    ClickDisplayBarItem(row.item, row.states);
  return 0;
}

int32_t qv_SetCustomDisplayMode(int32_t mode) {
  SetCustomDisplayMode(mode);
  return 0;
}

int32_t qv_SetGlobalDrawSync(int32_t on) {
  EndPluginDrawScope();
  if (on & 0xFF) OpenDrawScope();
  return 0;
}

int32_t qv_Redraw(void) {
  if (!IsRenderMode()) RefreshGeoWindow(false, nullptr);
  if (IsGeomWinControlMode()) SimRedraw();
  if (GetGeoWindow()) UpdateGeoWindowNow();
  return 0;
}

int32_t qv_TriggerRedraw(void) {
  if (!ApiPartOpen()) return -1;
  RefreshGeoWindow(false, nullptr);
  return 0;
}

}  // extern "C"
