#include "display/geowindow/exploded_view.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "display/geowindow/connected_geo.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/exploded_layout.h"
#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/solid_drawing.h"
#include "display/picking/pick_scans.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "display/viewports/viewport_manager.h"
#include "geometry/annotation_list.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "services/port_utils.h"
#include "services/ticks.h"

#include <string>

namespace {

struct ModeState {
  bool active = false;
  bool momentary = true;
  std::vector<ExplodeGroup> groups;
  std::map<int16_t, int16_t> tempToHome;
  CBox3d extents;
  ViewRecord savedView;
  // The latched mode's viewport that follows the overview, and the group it shows now.
  int32_t mainViewport = kFirstViewportWindow;
  int32_t hoveredGroup = -1;
  // The windows the mode keeps out of reach, each with its highlight from before.
  std::vector<std::pair<WindowPtr, bool>> disabled;
};
ModeState gMode;
ExplodedViewHooks gHooks;

constexpr int16_t kAllowedWindow = 12;  // the view palette stays usable
constexpr int16_t kNoWindowNumber = 374;

bool IsDisabledByMode(WindowPtr w) {
  for (const auto& entry : gMode.disabled)
    if (entry.first == w) return true;
  return false;
}

std::set<GeoRef, GeoRefByTypeThenIndex> CollectExplodeEntities() {
  std::set<GeoRef, GeoRefByTypeThenIndex> out;
  const int16_t wg = GetCurWG();
  if (IsDisplayBarItem5On()) {
    for (int32_t type : {int32_t(kGeoPoint), int32_t(kGeoLine), int32_t(kGeoCircle), int32_t(kGeoCurve)}) {
      const int32_t n = GetGeoSlotCount(type);
      for (int32_t slot = 1; slot <= n; ++slot) {
        const GeoRef r{slot, type};
        if (IsGeoNotDeleted(wg, r)) out.insert(r);
      }
    }
  }
  // The texts and dimensions while the display shows them (item 14); each stands alone.
  if (GetDisplayBarItem(14) != 0) {
    if (const AnnotationList* list = GetWGAnnotations(wg)) {
      for (int32_t type : {int32_t(kGeoDimension), int32_t(kGeoText)}) {
        const int32_t n = list->Count(type == kGeoDimension ? 2 : 3);
        for (int32_t slot = 1; slot <= n; ++slot) {
          const GeoRef r{slot, type};
          if (IsGeoNotDeleted(wg, r)) out.insert(r);
        }
      }
    }
  }
  return out;
}

// The solids of the current solid group that are neither deleted nor stashed, while the
// display shows solids (item 6).
void CollectExplodeSolids(std::set<GeoRef, GeoRefByTypeThenIndex>& out) {
  if (GetDisplayBarItem(6) == 0) return;
  const int16_t wg = GetCurWG();
  const int32_t n = GetGeoSlotCount(kGeoSolid);
  for (int32_t slot = 1; slot <= n; ++slot) {
    const GeoRef r{slot, kGeoSolid};
    DisplaySolid s;
    if (!IsGeoNotDeleted(wg, r) || !GetDisplaySolid(slot, &s) || s.deleted || s.stashed) continue;
    out.insert(r);
  }
}


// A screen rectangle of each box of a group, in work piece 1's coordinates.
bool GroupBoxesOverlap(const ExplodeGroup& a, const ExplodeGroup& b) {
  for (const CBox3d& x : a.boxes)
    for (const CBox3d& y : b.boxes) {
      Rect rx{}, ry{}, meet{};
      BoxToScreenRect(&x, &rx, ViewWorldCS(), false);
      BoxToScreenRect(&y, &ry, ViewWorldCS(), false);
      // Boxes of lines along an axis are one pixel thin: widen by one so touching counts.
      InsetRect(&rx, -1, -1);
      InsetRect(&ry, -1, -1);
      if (SectRect(&rx, &ry, &meet)) return true;
    }
  return false;
}

void FormGroups(std::map<int32_t, CBox3d>& workPieceBoxes) {
  std::set<GeoRef, GeoRefByTypeThenIndex> pending = CollectExplodeEntities(), taken;
  CollectExplodeSolids(pending);
  const int16_t wg = GetCurWG();
  while (!pending.empty()) {
    const GeoRef e = *pending.begin();
    ExplodeGroup g;
    // A solid stands alone; another entity takes its chain with it.
    g.kind = e.type == kGeoSolid ? kExplodeSolid : kExplodeChain;
    std::set<GeoRef, GeoRefByTypeThenIndex> members{e};
    if (e.type != kGeoSolid && GeoIsConnected(e)) CollectConnectedGeo(e, members, wg);
    for (const GeoRef& m : members) {
      pending.erase(m);
      if (!taken.insert(m).second) continue;
      g.entities.insert(m);
      const CBox3d box = EntityBox(m, ViewWorldCS());  // in work piece 1's coordinates
      g.boxes.push_back(box);
      g.unionBox.Extend(box);
    }
    g.cs = GetGeoCS(e);
    g.workPiece = GetCSWorkpiece(g.cs);
    SetExplodeGroupSphere(g);
    workPieceBoxes[g.workPiece].Extend(g.unionBox);
    if (!g.entities.empty()) gMode.groups.push_back(std::move(g));
  }
}

// The unit vector of the screen plane along the window's diagonal, as a direction of work
// piece 1's coordinates: at the angle of (width, height) from the screen's horizontal axis,
// towards the top right.
TPt3d ExplodeDirection() {
  const Rect port = GetGeoPortRect();
  ViewFrame frame;
  ComputeViewFrame(frame);
  const double a = VecAngleDeg(TPt3d{double(port.right - port.left), double(port.bottom - port.top), 0}) * PI / 180;
  const TPt3d right = Cross(frame.up, frame.viewDir);
  const TPt3d d = right * std::cos(a) + frame.up * std::sin(a);
  const double len = Length(d);
  return len > 0 ? d * (1 / len) : TPt3d{1, 0, 0};
}

void MoveGroups(double m) {
  for (ExplodeGroup& g : gMode.groups) {
    // The displacement (work piece 1's coordinates) as a move of the part, added to the home
    // system's translation.
    TPt3d shift = (g.targetCentre - g.centre) * m;
    if (const trMatrix* worldToPart = GetCSMatrix(ViewWorldCS())) TransformNorm(shift, *worldToPart);
    trMatrix moved = *GetCSMatrix(g.cs);
    moved.m[0][3] += shift.x;
    moved.m[1][3] += shift.y;
    moved.m[2][3] += shift.z;
    ClassifyMatrix(moved);
    SetCSMatrix(g.temp.cs, moved);
    InvalidateViewMatrixCS(g.temp.cs);
  }
}

bool LoopDone() { return !gMode.active; }

// ---- The mode's windows and menu bar ----------------------------------------------------------

struct ModeBar {
  Handle savedBar = nullptr;
  MenuHandle title = nullptr, exit = nullptr;
};
ModeBar gBar;

void ShowModeBar() {
  if (gBar.title) return;
  std::string text = gHooks.menuBarText && gHooks.menuBarText() ? gHooks.menuBarText() : kExplodedMenuText;
  const size_t bar = text.find('|');
  const std::string first = text.substr(0, bar);
  std::string second = bar == std::string::npos ? std::string() : text.substr(bar + 1);
  second = second.substr(0, second.find('|'));
  gBar.savedBar = GetMenuBar();
  ClearMenuBar();
  gBar.title = newmenu(kExplodedTitleMenu, first.c_str());
  gBar.exit = newmenu(kExplodedExitMenu, second.c_str());
  // The toolbox chooses items, not titles: the bar's second entry carries itself as its item.
  // (Its text is set literally: "(" would grey an item given as menu data.)
  insertmenuitem(gBar.exit, "x", 0);
  setmenuitemtext(gBar.exit, 1, second.c_str());
  InsertMenu(gBar.title, 0);
  InsertMenu(gBar.exit, 0);
  DisableItem(gBar.title, 0);
  DrawMenuBar();
}

void HideModeBar() {
  if (!gBar.title) return;
  DisposeMenu(gBar.title);
  DisposeMenu(gBar.exit);
  gBar.title = gBar.exit = nullptr;
  if (gBar.savedBar) {
    SetMenuBar(gBar.savedBar);
    DisposeHandle(gBar.savedBar);
    gBar.savedBar = nullptr;
  }
  DrawMenuBar();
}

// Drawing targets the viewport of the window number (with activate: it is the user's current
// viewport too); a number that is no viewport changes nothing.
void SelectViewportWindow(int32_t windowNumber, bool activate = false) {
  gViewportManager.SelectViewport(windowNumber - kFirstViewportWindow, activate);
}

WindowPtr OverviewWindow() {
  if (!gViewportManager.IsEnabled()) return nullptr;  // every index names the geometry window then
  return gViewportManager.GetViewportWindow(kExplodedOverviewWindow - kFirstViewportWindow); }

// The overview: a square popup of a third of the desk's height in its lower left corner, the
// whole explosion fitted into it. It opens without taking the main viewport's place.
void OpenOverview() {
  if (!gViewportManager.IsEnabled()) return;  // without viewports there are no popup views
  const Rect desk = GetViewportDeskRect();
  const int16_t d = int16_t((desk.bottom - desk.top) / 3);
  gMode.mainViewport = gViewportManager.GetActiveWindowNumber();
  const Rect square{int16_t(desk.bottom - d), desk.left, desk.bottom, int16_t(desk.left + d)};
  gViewportManager.ShowPopupView(kExplodedOverviewWindow - kFirstPopupWindow, true, &square);
  if (WindowPtr w = OverviewWindow()) {
    MoveWindow(w, int16_t(desk.left + 2), int16_t(desk.bottom - d + 2), false);
    SizeWindow(w, d, d, false);
  }
  if (gViewportManager.GetCurrentWindowNumber() == kExplodedOverviewWindow) ZoomToFit(&gMode.extents);
  SelectViewportWindow(gMode.mainViewport, true);
}

void CloseOverview() {
  if (!OverviewWindow()) return;
  gViewportManager.ResetPopupView(kExplodedOverviewWindow - kFirstPopupWindow);
  gViewportManager.UpdateViewportBorder(int16_t(gMode.mainViewport));
}

bool IsViewWindow(WindowPtr w);

bool WindowStillOpen(WindowPtr w) {
  for (WindowPtr v = LMGetWindowList(); v; v = GetNextWindow(v))
    if (v == w) return true;
  return false;
}

// Every visible window of the table goes inactive, except the view palette (12) and the windows
// the views are drawn in, whose clicks the mode handles itself.
void DisableOtherWindows() {
  for (int16_t n = 0; n < kNoWindowNumber; ++n) {
    WindowPtr w = LookupWindowNumber(n);
    if (!w || !w->visible || n == kAllowedWindow || IsViewWindow(w)) continue;
    if (IsDisabledByMode(w)) continue;  // one window under two numbers
    gMode.disabled.emplace_back(w, w->hilited);
    HiliteWindow(w, false);
  }
}

// Each window comes back with its old highlight and is drawn anew; one closed meanwhile is gone.
void EnableOtherWindows() {
  for (const auto& [w, hilited] : gMode.disabled) {
    if (!WindowStillOpen(w)) continue;
    HiliteWindow(w, hilited);
    InvalWindowRect(w, &w->portRect);
  }
  gMode.disabled.clear();
}

void SetExplodedViewWindows(bool entering) {
  if (entering) {
    if (!gMode.momentary) ShowModeBar();
    DisableOtherWindows();
    if (!gMode.momentary) OpenOverview();
    return;
  }
  EnableOtherWindows();
  if (gHooks.invalidateWindows) gHooks.invalidateWindows();
  HideModeBar();
  if (!gMode.momentary) CloseOverview();
}

// The main viewport shows the group under the mouse in the overview (or in the geometry window
// while the overview's viewport is the one drawing targets).
void FollowOverviewHover() {
  Point where;
  {
    GrafPtr saved = GetQDPort();
    SetPort(nullptr);
    GetMouse(&where);
    SetPort(saved);
  }
  WindowPtr under = nullptr;
  FindWindow(where, &under);
  if (!under) return;
  WindowPtr overview = OverviewWindow();
  const int16_t before = gViewportManager.GetCurrentWindowNumber();
  const bool overviewCurrent = before == kExplodedOverviewWindow;
  if (!overview || !(under == overview || (under == GetGeoWindow() && overviewCurrent))) return;
  SelectViewportWindow(kExplodedOverviewWindow);
  Point local = where;
  {
    GrafPtr saved = GetQDPort();
    SetPort(GrafPtr(GetGeoWindow()));
    GlobalToLocal(&local);
    SetPort(saved);
  }
  const uint32_t mask = GetDisplayBarItem(6) != 0 && GetDisplayBarItem(7) != 0 ? 0x10FF : 0x100F;
  PickList picks;
  if (PickAtPoint(picks, local, 1, mask) && !picks.Empty()) {
    const int32_t g = FindExplodeGroupOfEntity(picks.picks.front().geo);
    if (g >= 0 && g != gMode.hoveredGroup) {
      gMode.hoveredGroup = g;
      SelectViewportWindow(gMode.mainViewport);
      ZoomToFit(&gMode.groups[size_t(g)].displacedBox);
    }
  }
  SelectViewportWindow(before);
}

bool IsViewWindow(WindowPtr w) {
  if (!w) return false;
  if (w == GetGeoWindow()) return true;
  for (int16_t n = 337; n <= 368; ++n)
    if (LookupWindowNumber(n) == w) return true;
  return false;
}

bool ModeKey(const EventRecord& event) {
  const char k = char(event.message & charCodeMask);
  const EventModifiers m = event.modifiers;
  const bool command = (m & cmdKey) != 0, shift = (m & shiftKey) != 0, option = (m & optionKey) != 0;
  if (k == 0x1B || (command && (k == 'q' || k == 'Q'))) {
    gMode.active = false;
    return true;
  }
  if (gMode.momentary && (k == 'e' || k == 'E')) return true;
  if (k == 0x1C || k == 0x1D) return !(command || shift);
  if (k == 0x1E || k == 0x1F) return !(command || option || shift);
  if (command) return (MenuKey(int16_t(uint8_t(k))) >> 16) != 4;
  return true;
}

}  // namespace

void SetExplodedViewHooks(const ExplodedViewHooks& hooks) { gHooks = hooks; }

void ComputeViewFrame(ViewFrame& out) {
  const ViewRecord& v = CurrentView();
  const double s = ViewScale();
  const double rowScale[3] = {s, -s, 1};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out.matrix[r][c] = v.orientation.m[r][c] * rowScale[r];
  }
  out.matrix[0][3] = v.panX;
  out.matrix[1][3] = v.panY;
  out.matrix[2][3] = 0;
  out.scale = s;
  trMatrix inverse = v.orientation;
  InvertMatrix(inverse);
  out.viewDir = TPt3d{0, 0, 1};
  out.up = TPt3d{0, 1, 0};
  TransformNorm(out.viewDir, inverse);
  TransformNorm(out.up, inverse);
  for (double& d : out.reserved) d = 0;
  out.valid = true;
}
bool IsKeyModeActive() { return gMode.active; }
bool ExplodedMenuBarShown() { return gBar.title != nullptr; }
int32_t ExplodedHoveredGroup() { return gMode.hoveredGroup; }

int16_t MapExplodedCS(int16_t cs) {
  if (!gMode.active || cs >= 0) return cs;
  auto it = gMode.tempToHome.find(cs);
  return it == gMode.tempToHome.end() ? cs : it->second;
}

CBox3d GetExplodedExtents() { return gMode.extents; }
int32_t ExplodeGroupCount() { return int32_t(gMode.groups.size()); }

int32_t FindExplodeGroupOfEntity(const GeoRef& e) {
  const int16_t cs = GetGeoCS(e);
  for (size_t i = 0; i < gMode.groups.size(); ++i)
    if (gMode.groups[i].temp.cs == cs) return int32_t(i);
  return -1;
}

void BuildExplodedView(bool on) {
  if (on) {
    if (!gMode.groups.empty()) return;
    ClearViewMatrixCache();
    SetDisplayCS(ViewWorldCS(), false);
    std::map<int32_t, CBox3d> workPieceBoxes;
    FormGroups(workPieceBoxes);
    MergeExplodeGroups(gMode.groups, GroupBoxesOverlap);
    const TPt3d t = ExplodeDirection();
    OrderExplodeGroups(gMode.groups, workPieceBoxes);
    ChooseExplodeAnchors(gMode.groups, workPieceBoxes);
    const int32_t overlapping = CountOverlappingGroups(gMode.groups);
    LayoutExplodeGroups(gMode.groups, t, overlapping);
    if (gMode.groups.size() < 2) {
      gMode.groups.clear();
      gMode.active = false;
      RefreshGeoWindow(false, nullptr);
      return;
    }
    gMode.extents.SetEmpty();
    for (const ExplodeGroup& g : gMode.groups) {
      CBox3d displaced = g.unionBox;
      const TPt3d d = g.targetCentre - g.centre;
      displaced.min += d;
      displaced.max += d;
      gMode.extents.Extend(displaced);
    }
    // The zoom comes first: fitting the view may rebuild the work pieces' systems, which would
    // drop temporary systems made before it.
    for (ExplodeGroup& g : gMode.groups) {
      g.displacedBox = g.unionBox;
      const TPt3d d = g.targetCentre - g.centre;
      g.displacedBox.min += d;
      g.displacedBox.max += d;
    }
    // The latched mode looks at one group at a time, starting with the first.
    gMode.savedView = CurrentView();
    if (gMode.momentary) {
      ZoomToFit(&gMode.extents);
    } else {
      gMode.hoveredGroup = 0;
      ZoomToFit(&gMode.groups.front().displacedBox);
    }
    for (ExplodeGroup& g : gMode.groups) {
      MakeTempCSRef(g.temp, g.workPiece, *GetCSMatrix(g.cs));
      InvalidateViewMatrixCS(g.temp.cs);
      gMode.tempToHome[g.temp.cs] = g.cs;
      for (const GeoRef& e : g.entities) SetGeoCS(e, g.temp.cs);
    }
    // The move, eased; one frame without OpenGL or without a duration.
    const int32_t duration = gHooks.animationMs ? gHooks.animationMs() : GetOpenGLRender()->GetPrefsInt(kPrefsAnimationTime);
    const uint32_t start = CurrentTicks();
    for (;;) {
      double f = duration > 0 ? (double(CurrentTicks() - start) * 1000.0 / 60.0) / duration : 1;
      if (duration <= 0 || f > 1 || f < 0 || !GetOpenGLRender()->UseOpenGL()) f = 1;
      const double m = f >= 1 ? 1.0 : ExplodeEase(f);
      MoveGroups(m);
      if (m >= 1) break;
      RedrawGeoWindow(9, true, true);
    }
    gMode.active = true;
    SetExplodedViewWindows(true);
  } else if (!gMode.groups.empty()) {
    for (ExplodeGroup& g : gMode.groups) {
      for (const GeoRef& e : g.entities) SetGeoCS(e, g.cs);
      g.temp = TempCSRef{};
    }
    gMode.active = false;
    SetExplodedViewWindows(false);
    if (!gMode.momentary) SelectViewportWindow(gMode.mainViewport);
    CurrentView() = gMode.savedView;
    ClearViewMatrixCache();
    gMode.hoveredGroup = -1;
    gMode.tempToHome.clear();
    gMode.groups.clear();
  }
  RefreshGeoWindow(false, nullptr);
}

void EnterExplodedView(bool momentary) {
  if (!gHooks.partOpen || !gHooks.partOpen() || !GetGeoWindow()) {
    gMode.active = false;
    return;
  }
  gMode.momentary = momentary;
  if (gMode.active) return;
  BuildExplodedView(true);
  if (!gMode.active) return;
  if (!gHooks.eventLoop) return;  // no loop to run: the caller ends the mode
  gHooks.eventLoop(LoopDone);
  BuildExplodedView(false);
}

int32_t ExplodedViewIdle() {
  if (!gMode.active) return -1;
  if (gHooks.idleStep) gHooks.idleStep("MousePositionIdle");
  if (!gMode.momentary) FollowOverviewHover();
  // The shell's cursor routine does not run while the mode owns the idle pass.
  SetCursor(GetArrowCursor());
  if (gHooks.idleStep) {
    for (const char* step : {"PreSelectIdle", "GeoWindowUpdateIdle", "GeoWindowRedrawIdle"}) gHooks.idleStep(step);
  }
  if (gMode.momentary && GetAsyncKeyState('E') >= 0) gMode.active = false;
  return 0;
}

bool ExplodedViewHandleEvent(const EventRecord& event) {
  if (gMode.active) {
    if (gHooks.isGeoWindowRendering && gHooks.isGeoWindowRendering()) return true;
    WindowPtr w = nullptr;
    const int16_t part = FindWindow(event.where, &w);
    const bool allowed = w && w == LookupWindowNumber(kAllowedWindow);
    const bool disabled = w && IsDisabledByMode(w);
    // The view palette's own dialog events are its own; its keys only while it is in front, so
    // that typing never reaches a window the mode keeps inactive.
    if (allowed && w == FrontWindow() && IsDialogEvent(&event)) return false;
    switch (event.what) {
      case mouseDown:
        if (part == inDrag || part == 7 || part == 8 || part == 9) return disabled;
        if (part == inContent && allowed) return false;
        if (part == inContent && IsViewWindow(w)) return (event.modifiers & controlKey) != 0;
        return true;
      case keyDown:
      case autoKey:
        return ModeKey(event);
      case activateEvt:
        return IsDisabledByMode(reinterpret_cast<WindowPtr>(event.message));
      case updateEvt:
      case osEvt:
      case 26:
        return false;
      case kMenuSelectEvt: {
        const int32_t choice = MenuSelect(event.where);
        if (int16_t(choice >> 16) == kExplodedExitMenu) gMode.active = false;
        return true;
      }
      default:
        return true;
    }
  }
  if (event.what != keyDown && event.what != autoKey) return false;
  if (event.modifiers & (cmdKey | shiftKey | optionKey)) return false;
  if (gHooks.isGeoWindowRendering && gHooks.isGeoWindowRendering()) return false;
  if (gHooks.keyboardForGeoWindow && !gHooks.keyboardForGeoWindow()) return false;
  const char c = char(event.message & charCodeMask);
  if (c == 'e' || c == 'E') EnterExplodedView(true);
  else if (c == 'w' || c == 'W') EnterExplodedView(false);
  return false;
}
