#include "app/geo_window_wiring.h"

#include "plugins/api/api_app_info.h"
#include "ui/framework/display_toolbar.h"
#include "platform/x11/x11_screen.h"
#include "app/command_line.h"
#include "app/memory_setup.h"
#include "app/tile_lists.h"
#include "display/geowindow/hole_display.h"
#include "toolpaths/holes/hole_tables.h"
#include "display/playback/playback_control.h"
#include "display/playback/playback_loop.h"
#include "display/playback/playback_prefs.h"
#include "display/playback/render_callbacks.h"
#include "app/process_entry.h"
#include "app/screen_shot.h"
#include "display/view/view_palette.h"

#include "display/annotations/annot_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "app/event_loop.h"
#include "app/event_pending.h"
#include "ui/framework/tooltips.h"
#include "app/menu_commands.h"
#include "app/offscreen_ports.h"
#include "app/pending_calls.h"
#include "app/startup.h"
#include "app/startup_hooks.h"
#include "app/window_table.h"
#include "app/cut_part_buffers.h"
#include "app/no_part_background.h"
#include "app/shell_records.h"
#include "app/view_palette_window.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/geowindow/render_ports.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "app/utility_windows.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/pre_select.h"
#include "display/opengl/solid_drawing.h"
#include "app/event_loop.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/layout/window_registry.h"
#include "display/pathcache/path_cache.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/gl_triads.h"
#include "display/opengl/prefs_module.h"
#include "display/pathcache/path_cache_key.h"
#include "display/pathcache/path_pen.h"
#include "display/pathcache/toolpath_refresh.h"
#include "app/globals.h"
#include "display/view/last_view.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "display/viewports/touch_input.h"
#include "display/viewports/viewport_manager.h"
#include "document/part_file.h"
#include "document/part_io.h"
#include "document/part_preview.h"
#include "document/partio/part_document.h"
#include "geometry/clipping.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_edit.h"
#include "geometry/geo_services.h"
#include "geometry/nearest_points.h"
#include "geometry/select_list.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/extents/geo_extents.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "platform/menus.h"
#include "platform/os.h"
#include "platform/windows.h"
#include "plugins/api/api_selection.h"
#include "services/alerts.h"
#include "services/log.h"
#include "solids/profiles/selected_solid_profile.h"
#include "solids/table/screen_boxes.h"
#include "display/cutpart/solid_lines.h"

namespace {

// A global point in the geometry window's port (unchanged without the window).
Point GeoLocalPoint(Point where) {
  WindowPtr w = GetGeoWindow();
  if (w == nullptr) return where;
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(w));
  GlobalToLocal(&where);
  SetPort(saved);
  return where;
}

constexpr int16_t kGeoWindowResID = 9;
constexpr int16_t kBackgroundWindow = 0;
constexpr int16_t kMaxGeoWindowWidth = 4095;  // 32-bit rows of at most 0x3FFE bytes

int16_t gWidth = 800;
int16_t gHeight = 600;
bool gSizeGiven = false;
OffscreenPortRec gGeoOffscreen{};

// The token after `option` on the command line, or null.
const char* OptionValue(int argc, const char* const* argv, const char* option) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (argv[i] && std::strcmp(argv[i], option) == 0) return argv[i + 1];
  }
  return nullptr;
}

bool HasArg(const char* option) {
  char buf[8];
  return OSKGetCommandLineOption(option, 0, buf, sizeof buf);
}

// The geometry window's top: under the menu bar and, while it is open, the display-options
// toolbar docked below it, so that the toolbar stays in sight and takes its own clicks.
int16_t GeoWindowTop() {
  GDHandle gd = GetMainDevice();
  const int16_t deviceTop = gd && *gd ? (**gd).gdRect.top : int16_t(0);
  return int16_t(GetParkWorkArea().top - deviceTop);
}

void ResizeMainDeviceForWindow() {
  GDHandle gd = GetMainDevice();
  const Rect current = gd && *gd ? (**gd).gdRect : Rect{0, 0, 0, 0};
  const int16_t wantBottom = int16_t(GeoWindowTop() + gHeight);
  if (!gSizeGiven && current.right >= gWidth && current.bottom >= wantBottom) return;
  Rect r{0, 0, wantBottom, gWidth};
  ZMKXSetMainDeviceBounds(&r);
}

// ---- The part's view ---------------------------------------------------------------------------

bool SetUpView() {
  if (!OpenGeometryWindow()) return true;
  SetViewScreenRes(gScreenResH, gScreenResV);
  // The default view fitted to the stock at once, the history full of it; then the part's last
  // view when it has one, shown without a glide (nothing was on screen before).
  GetDefaultViewRecord(&CurrentView());
  SetDisplayCS(DefaultDisplayCS(1), false);
  ClearViewMatrixCache();
  ResetRotationCentre();
  const bool animationWasOff = IsViewAnimationOff();
  SetViewAnimationOff(true);
  ZoomToFit(nullptr);
  SetViewAnimationOff(animationWasOff);
  CurrentViewHistory().Fill(CurrentView());
  ForgetSelectionZoomView();
  RestoreLastView(true);
  ResetRotationCentre();
  SetDisplayCS(DefaultDisplayCS(1), false);
  ClearViewMatrixCache();
  SetScreenMetrics(gScreenResH > 0 ? gScreenResH : 96, gScreenResV > 0 ? gScreenResV : 96, ViewScale());
  return true;
}

// "-view WORD" of the "-png" run: the standard view shown before the picture is taken.
bool ApplyPngViewOption(const char* word) {
  if (word == nullptr) return true;
  const std::string w = word;
  const int32_t kind = w == "top" ? 2 : w == "front" ? 3 : w == "side" ? 4 : w == "iso" ? 1 : 0;
  if (kind == 0 && w != "fit") return false;
  SetViewAnimationOff(true);
  if (kind != 0) ShowStandardView(kind, false);
  ZoomToFit(nullptr);
  return true;
}

// ---- Update and idle ---------------------------------------------------------------------------


// The geometry window's content, drawn inside its update.
bool GeoDrawContent(WindowPtr w, int16_t) {
  if (w == nullptr || w != GetGeoWindow()) return false;
  RedrawGeoWindow(kGeoWindowSlot, true, false);
  return true;
}

// Another docked viewport: drawn whole in its own view after its update, as the geometry window
// is drawn for it.
bool ViewportDrawContent(WindowPtr w, int16_t) {
  if (w == nullptr || !gViewportManager.IsEnabled()) return false;
  for (int32_t i = 0; i < kDockedViewportCount; ++i) {
    if (gViewportManager.GetViewportWindow(i) != w) continue;
    gViewportManager.DrawViewport(int16_t(kFirstViewportWindow + i), false);
    return true;
  }
  return false;
}

bool GeoIdleStep(const char* name) {
  if (std::strcmp(name, "GeoWindowUpdateIdle") == 0 || std::strcmp(name, "GeoWindowRedrawIdle") == 0) {
    IdleGeoRepaint();
    if (std::strcmp(name, "GeoWindowRedrawIdle") == 0) RenderIdleStep();
    return true;
  }
  if (std::strcmp(name, "PreSelectIdle") == 0) {
    TrackPreSelect(nullptr);
    return true;
  }
  return false;
}

bool PartIsOpen() { return rPart.open != 0; }

// ---- The View menu's view commands -------------------------------------------------------------

bool Named(const char* name, const char* what) { return std::strcmp(name, what) == 0; }

// The view commands of the View menu, by their names in the menu's command table; the option key
// views from the opposite side. Other names are not the view's.
bool ViewMenuCommand(const char* name, int32_t command) {
  const bool flip = MenuChoiceOptionKey();
  if (name == nullptr) return false;
  if (Named(name, "SetStandardView") && command >= 37 && command <= 40) {
    static constexpr int32_t kKinds[] = {2, 3, 4, 1};  // top, front, side, isometric
    ShowStandardView(kKinds[command - 37], flip);
  } else if (Named(name, "ViewNormalToCS")) {
    ViewCurrentCS(flip);
  } else if (Named(name, "ZoomToFit")) {
    ZoomToFit(nullptr);
  } else if (Named(name, "ViewAlongOpToolAxis")) {
    ViewAlongOpTool(flip);
  } else {
    return false;
  }
  // The view is part of the part: the window is drawn afresh and the part is changed.
  if (GetGeoWindow() == nullptr) return true;
  RefreshGeoWindow(false, nullptr);
  InvalWindowRect(kGeoWindowSlot, nullptr);
  SetPartChanged(true);
  return true;
}

}  // namespace

void WireViewMenuCommands() {
  EventPendingHooks events = GetEventPendingHooks();
  SetEventPendingHooks(events);
  RegisterMenuCommandHandler(ViewMenuCommand);
}

// ---- Size option -------------------------------------------------------------------------------

bool ParseGeoWindowSizeOption(int argc, const char* const* argv, int16_t* width, int16_t* height,
                              const char** error) {
  bool present = false;
  for (int i = 1; i < argc; ++i) present = present || (argv[i] && std::strcmp(argv[i], "-size") == 0);
  if (!present) return true;
  const char* text = OptionValue(argc, argv, "-size");
  static const char* kBad = "-size: the geometry window size must be WxH, each 1 or more, at most 4095 wide";
  if (text == nullptr) {
    if (error) *error = kBad;
    return false;
  }
  char* end = nullptr;
  const long w = std::strtol(text, &end, 10);
  if (end == text || (*end != 'x' && *end != 'X')) {
    if (error) *error = kBad;
    return false;
  }
  const char* hText = end + 1;
  const long h = std::strtol(hText, &end, 10);
  if (end == hText || *end != 0 || w < 1 || h < 1 || w > kMaxGeoWindowWidth || h > 32767 - kMenuBarHeight) {
    if (error) *error = kBad;
    return false;
  }
  if (width) *width = int16_t(w);
  if (height) *height = int16_t(h);
  return true;
}

void SetGeoWindowContentSize(int16_t width, int16_t height) {
  gWidth = width;
  gHeight = height;
  gSizeGiven = true;
}

void GetGeoWindowContentSize(int16_t* width, int16_t* height) {
  if (width) *width = gWidth;
  if (height) *height = gHeight;
}

// ---- Window --------------------------------------------------------------------------------------

bool OpenGeometryWindow() {
  if (GetGeoWindow()) return true;
  if (gSizeGiven || IsPngRunRequested()) ResizeMainDeviceForWindow();
  void* storage = WindowStorageOf(kGeoWindowSlot);
  // The drawing lies under every other window: it opens behind all of them.
  WindowPtr behind = nullptr;
  WindowPtr w = GetNewCWindow(kGeoWindowResID, storage, behind);
  if (w == nullptr) {
    Rect b{0, 0, 1, 1};
    w = NewCWindow(storage, &b, nullptr, false, plainDBox, behind, false, 0);
  }
  if (w == nullptr) {
    KvLogInfo("the geometry window cannot be opened");
    return false;
  }
  // It fills the main device below the menu bar and the toolbar, at the content size asked for.
  MoveWindow(w, 0, GeoWindowTop(), false);
  SizeWindow(w, gWidth, gHeight, false);
  ZMKXSetWindowNumber(w, kGeoWindowSlot);
  gWindowTable[kGeoWindowSlot].window = w;
  gWindowTable[kGeoWindowSlot].kindTag = int32_t(FourCC("WIND"));
  ShowWindow(w);
  const Rect r = w->portRect;
  if (OpenOffscreenPort(&gGeoOffscreen, &r, true, true, false) != noErr) {
    KvLogInfo("the geometry window's offscreen image cannot be made");
    DisposeWindow(w);
    gWindowTable[kGeoWindowSlot].window = nullptr;
    return false;
  }
  SetGeoWindowPorts(w, gGeoOffscreen.port);
  // The drawing is white on black: the window and its offscreen image start so, the image
  // cleared to the background until the first pass draws into it.
  {
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
    GrafPtr before = GetQDPort();
    SetPort(GetWindowPort(w));
    RGBForeColor(&white);
    RGBBackColor(&black);
    SetPort(gGeoOffscreen.port);
    RGBForeColor(&white);
    RGBBackColor(&black);
    const Rect image = gGeoOffscreen.port->portRect;
    EraseRect(&image);
    SetPort(before);
  }
  SetGeoBufferValid(false);
  // The no-part background gives way to the drawing: it goes behind it and out of sight.
  if (WindowPtr background = GetWindowOfNumber(kBackgroundWindow)) {
    SendBehind(background, w);
    HideWindow(background);
  }
  return true;
}

void CloseGeoWindow() {
  // The viewports go first: they give the drawing back to the single geometry window.
  gViewportManager.ClosePart();
  WindowPtr w = GetGeoWindow();
  SetGeoWindowPorts(nullptr, nullptr);
  ResetGeoPass();
  if (w) GetOpenGLRender()->ReleaseWindow(w);
  CloseOffscreenPort(&gGeoOffscreen);
  if (w) {
    DisposeWindow(w);
    gWindowTable[kGeoWindowSlot].window = nullptr;
    // Without the drawing the desk shows the start screen again.
    if (WindowPtr background = GetWindowOfNumber(kBackgroundWindow)) {
      ShowWindow(background);
      DrawNoPartBackground();
    }
  }
}

// ---- The "-png" run ------------------------------------------------------------------------------

namespace {

// The docked viewport windows of a "-viewset" run: toolbox windows on the desk, each in its
// window-table slot.
WindowPtr OpenViewportWindow(int16_t n) {
  const Rect desk = GetViewportDeskRect();
  WindowPtr w = NewCWindow(WindowStorageOf(n), &desk, nullptr, false, plainDBox, kFirstWindowOfClass(), false, 0);
  if (w == nullptr) return nullptr;
  ZMKXSetWindowNumber(w, n);
  gWindowTable[n].window = w;
  return w;
}

void CloseViewportWindow(int16_t n) {
  WindowPtr w = GetWindowOfNumber(n);
  if (w == nullptr) return;
  GetOpenGLRender()->ReleaseWindow(w);
  DisposeWindow(w);
  gWindowTable[n].window = nullptr;
}

// In a run with an X window the docked viewports are opened for a set of more than one
// viewport; a single viewport stays the geometry window itself.
WindowPtr OpenShownViewportWindow(int16_t n) {
  if (!IsX11ScreenOpen() || LayoutViewportCount(gViewportManager.GetSet(-1)->layout) < 2) return nullptr;
  return OpenViewportWindow(n);
}

// Slot n's view set on the desk, every shown viewport drawn in its own view; the picture is the
// desk of the composed screen. False when the viewports cannot be made.
bool RenderViewSet(int32_t slot, const char* out) {
  ViewportHooks hooks = GetViewportHooks();
  hooks.openWindow = OpenViewportWindow;
  hooks.closeWindow = CloseViewportWindow;
  SetViewportHooks(hooks);
  gViewportManager.LoadFromPart(false, false);
  if (!gViewportManager.IsEnabled()) return false;
  gViewportManager.SelectSet(slot);
  const int16_t current = gViewportManager.GetActiveWindowNumber();
  for (int16_t n = 337; n <= 340; ++n) {
    if (n != current && gViewportManager.IsViewportShown(n - 337)) gViewportManager.DrawViewport(n, false);
  }
  SetGeoBufferValid(false);
  RedrawGeoWindow(kGeoWindowSlot, true, true);
  GDHandle gd = GetMainDevice();
  const Rect screen = gd && *gd ? (**gd).gdRect : Rect{0, 0, 0, 0};
  CGrafPtr port = NewOffscreenPort(&screen, 32);
  if (port == nullptr) return false;
  // The palettes floating over the viewports are no part of the picture: out of sight while it
  // is composed.
  std::vector<WindowPtr> floating;
  for (WindowPtr w = ZMKXFrontScreenWindow(); w; w = ZMKXNextScreenWindow(w))
    if (w->visible && ZMKXGetWindowLayer(w) == kFloatingWindowLayer) floating.push_back(w);
  for (WindowPtr w : floating) HideWindow(w);
  ComposeScreen(port);
  for (WindowPtr w : floating) ShowWindow(w);
  // The picture is the desk: the viewports and their bars, without the menu bar above.
  const Rect desk = GetViewportDeskRect();
  const Rect size{0, 0, int16_t(desk.bottom - desk.top), int16_t(desk.right - desk.left)};
  CGrafPtr picture = NewOffscreenPort(&size, 32);
  bool saved = false;
  if (picture) {
    GrafPtr before = GetQDPort();
    SetPort(picture);
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    CopyBits(&port->portBits, &picture->portBits, &desk, &size, srcCopy, nullptr);
    SetPort(before);
    saved = SavePortAsPNG(picture, out);
    DisposeOffscreenPort(picture);
  }
  DisposeOffscreenPort(port);
  return saved;
}

}  // namespace

bool IsPngRunRequested() { return HasArg("-png"); }

int32_t RunPngRender() {
  char out[1024] = {};
  if (!OSKGetCommandLineOption("-png", 1, out, sizeof out) || out[0] == 0 || out[0] == '-') {
    KvLogInfo("-png: no output file given");
    return 1;
  }
  // "-view top|front|side|iso|fit", checked before the part is opened.
  char viewBuf[64] = {};
  const char* viewWord = nullptr;
  if (HasArg("-view")) {
    static const char* kBadView = "-view: the view must be top, front, side, iso or fit";
    if (!OSKGetCommandLineOption("-view", 1, viewBuf, sizeof viewBuf) || viewBuf[0] == 0) {
      std::fprintf(stderr, "korvanex: %s\n", kBadView);
      KvLogInfo("%s", kBadView);
      return 1;
    }
    const std::string w = viewBuf;
    if (w != "top" && w != "front" && w != "side" && w != "iso" && w != "fit") {
      std::fprintf(stderr, "korvanex: %s (not \"%s\")\n", kBadView, viewBuf);
      KvLogInfo("%s", kBadView);
      return 1;
    }
    viewWord = viewBuf;
  }
  // "-viewset N": slot N's view set (0 to 3) instead of the single geometry window.
  int32_t viewSet = -1;
  if (HasArg("-viewset")) {
    static const char* kBadSet = "-viewset: the view set must be 0, 1, 2 or 3";
    char setBuf[16] = {};
    const bool given = OSKGetCommandLineOption("-viewset", 1, setBuf, sizeof setBuf);
    if (!given || setBuf[0] < '0' || setBuf[0] > '3' || setBuf[1] != 0) {
      std::fprintf(stderr, "korvanex: %s (not \"%s\")\n", kBadSet, setBuf);
      KvLogInfo("%s", kBadSet);
      return 1;
    }
    viewSet = setBuf[0] - '0';
  }
  // The part: the first argument that is neither an option nor an option's value.
  std::string part;
  const char* line = OSKGetCommandLine();
  {
    std::string rest = line ? line : "";
    size_t i = 0;
    int valuesLeft = 0;
    while (i < rest.size()) {
      while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
      if (i >= rest.size()) break;
      size_t j = i;
      std::string token;
      if (rest[i] == '"') {
        j = rest.find('"', i + 1);
        if (j == std::string::npos) j = rest.size();
        token = rest.substr(i + 1, j - i - 1);
        i = j + 1;
      } else {
        while (j < rest.size() && rest[j] != ' ' && rest[j] != '\t') ++j;
        token = rest.substr(i, j - i);
        i = j;
      }
      // Every option's values are passed over (a "-shot" picture before the part is no part).
      if (!token.empty() && token[0] == '-') {
        valuesLeft = OptionValueCount(token);
        continue;
      }
      if (valuesLeft > 0) {
        --valuesLeft;
        continue;
      }
      part = token;
      break;
    }
  }
  if (part.empty()) {
    KvLogInfo("-png: no part file given");
    return 1;
  }
  if (ShellOpenPart(part.c_str()) != 0 || !rPart.open) {
    KvLogInfo("-png: the part %s cannot be opened", part.c_str());
    return 1;
  }
  // "-showall": the picture of every operation's toolpath. The part file keeps no selection of
  // operations, and only selected ones are drawn, so every complete one is selected here.
  if (HasArg("-showall")) {
    for (int16_t op = 1; op <= kMaxOps; ++op)
      if (GetOpStatus(op) == 2) SetOpTileSelected(op, true);
  }
  int32_t code = 0;
  if (!OpenGeometryWindow()) {
    code = 1;
  } else {
    ApplyPngViewOption(viewWord);
    SetGeoBufferValid(false);
    RedrawGeoWindow(kGeoWindowSlot, true, true);
    // "-render": the cut part, played to the end without pacing over what the window shows.
    if (HasArg("-render")) {
      SetRenderMode(true);
      if (IsRenderMode()) RunPlayback(false, false, true);
      LogRenderStockVolumes();
      // The render lets go of the part's toolpaths before the part closes.
      DisposeRenderData();
    }
    // The picture is what the window shows: the offscreen image with the overlays drawn on top
    // of it (the CS marker, utility markers), as the X window and the user see it.
    WindowPtr window = GetGeoWindow();
    GrafPtr shown = window ? GetWindowPort(window) : nullptr;
    if (viewSet >= 0) {
      if (!RenderViewSet(viewSet, out)) {
        KvLogInfo("-png: the view set %d cannot be shown or %s cannot be written", int(viewSet), out);
        code = 1;
      }
    } else if (!SavePortAsPNG(shown ? shown : GetGeoOffscreenPort(), out)) {
      KvLogInfo("-png: %s cannot be written", out);
      code = 1;
    }
    // "-shot" beside "-png": the whole screen as the picture was taken, before the part closes
    // (at the run's end the window is empty). This run has no event loop, so the windows that
    // asked to be drawn (the tile lists over the drawing) are drawn first, as a script's end
    // does; the picture is already saved and stays the window's own.
    bool shotGiven = false;
    ScreenShotPath(&shotGiven);
    if (code == 0 && shotGiven) {
      ProcessPendingUpdates();
      WriteScreenShotAtEnd();
    }
  }
  CloseOpenPart(true, false);
  return code;
}

// ---- Wiring --------------------------------------------------------------------------------------

void WireSolidView() {
  SolidViewHooks v = GetSolidViewHooks();
  v.setDisplayCS = [](int16_t cs, int modellerFlag) { SetDisplayCS(cs, modellerFlag != 0); };
  v.worldToView = [](const TPt3d& p, double* x, double* y) {
    // No geometry window, no view to project through.
    if (GetGeoWindow() == nullptr) return false;
    TPt3d q = p;
    WorldToView(&q);
    if (x) *x = q.x;
    if (y) *y = q.y;
    return true;
  };
  v.portRect = [](Rect* out) {
    if (out == nullptr || GetGeoWindow() == nullptr) return false;
    *out = GetGeoPortRect();
    return true;
  };
  // The solids ask for a rebuild of the image; the window keeps its image only without one.
  v.refreshGeoWindow = [](bool rebuild, const Rect* area) { RefreshGeoWindow(!rebuild, area); };
  v.isFullRedrawPending = IsWholeGeoWindowInvalid;
  v.displayBarItem6On = [] { return GetDisplayBarItem(6) != 0; };
  v.displayBarItem7 = [] { return GetDisplayBarItem(7); };
  v.displayBarItem11On = [] { return GetDisplayBarItem(11) != 0; };
  v.displayBarItem4On = [] { return GetDisplayBarItem(4) != 0; };
  v.showDisplayBarItem5 = [] {
    if (IsToolbarOpen())
      ToggleDisplayBarItem5();
    else if (!IsDisplayBarItem5On())
      SetDisplayBarItem(5, 1);
  };
  // Solid drawing without OpenGL: the face-and-edge list's edge highlight and listed edges.
  v.hiliteSolidEdge = HiliteSolidEdge;
  v.drawListedEdges = [] { DrawListedEdges(true); };
  SetSolidViewHooks(v);
  // The at-sign command profiles in the current CS made the drawing CS and puts the caller's back.
  ProfileKeyViewHooks keyView;
  keyView.getDisplayCS = [](int* modellerFlag) {
    bool modeller = false;
    const int16_t cs = GetDisplayCS(&modeller);
    if (modellerFlag) *modellerFlag = modeller ? 1 : 0;
    return cs;
  };
  keyView.setDisplayCS = [](int16_t cs, int modellerFlag) { SetDisplayCS(cs, modellerFlag != 0); };
  SetProfileKeyViewHooks(keyView);
  // The renderer draws the solids of the part's table; marked faces take their mark's colour
  // while the CAM palette (window 13) is open.
  InstallSolidTableSource();
  // The hole features' listing and drawing follow the toolbar's solids and hole feature items.
  InstallHoleFeatureDisplay();
  HoleDisplayHooks holes = GetHoleDisplayHooks();
  holes.showHoleFeatures = [] {
    if (IsToolbarOpen())
      TurnOnDisplayBarItem23();
    else if (!IsDisplayBarItem23On())
      SetDisplayBarItem(23, 1);
  };
  // A select or deselect of every hole feature brings the processes that follow the geometry
  // selection up to date, as a plug-in's change of the selection does.
  holes.updateProcessesFromSelection = [] { qv_UpdateProcessesFromSelection(); };
  SetHoleDisplayHooks(holes);
  SetCamPaletteOpenHook([] { return GetWindowOfNumber(13) != nullptr; });
}

// The GL corner triad steps over the process list (window 5) where it covers the geometry
// window's left edge; the viewports' part of its questions is the viewports manager's.
void WireCornerTriad() {
  CornerTriadQueries q = GetCornerTriadQueries();
  q.windowSlotFlag = GetWindowSlotFlag;
  q.windowSlotRect = [](int16_t slot, Rect* out) {
    WindowPtr w = GetWindowOfNumber(slot);
    if (w == nullptr || out == nullptr) return false;
    *out = w->portRect;
    return true;
  };
  // Without viewports the geometry window is viewport 1 of layout 0 and the only one shown.
  q.viewportLayout = [] { return gViewportManager.IsEnabled() ? gViewportManager.GetLayout() : 0; };
  q.viewportPort = [](int32_t index) {
    return gViewportManager.IsViewportShown(index) ? GrafPtr(gViewportManager.GetViewportWindow(index)) : nullptr;
  };
  q.currentViewportPort = [] { return GrafPtr(gViewportManager.GetViewportWindow(gViewportManager.GetSet(-1)->currentViewport)); };
  q.highlightColour = [](float rgb[3]) {
    // The packed record's floats are read by copy.
    std::memcpy(rgb, gViewportManager.GetSet(-1)->border1, 3 * sizeof(float));
  };
  SetCornerTriadQueries(q);
}

void WireViewportRedraws() {
  // A pass that put its picture on window 9 leaves the other viewports to be drawn again at the
  // next sync of the viewports.
  SetGeoImageShownHook([] {
    if (gViewportManager.IsEnabled()) gViewportManager.RequestRedrawOthers(kGeoWindowSlot);
  });
}

// The render mode the viewports and the view list ask: mode 1 while the cut-part playback's
// render mode is on (modes 1 to 3 are the cut-part render's, 4 the machine simulation's), 0
// without a render.
static int32_t CutPartRenderMode() { return IsRenderMode() ? 1 : 0; }

void WireViewportWindowTable() {
  ViewportHooks viewports = GetViewportHooks();
  // Record 9 of the window table always holds the window that drawing targets.
  viewports.geoWindowChanged = [](WindowPtr w) { gWindowTable[kGeoWindowSlot].window = w; };
  viewports.renderMode = CutPartRenderMode;
  viewports.openWindow = OpenShownViewportWindow;
  viewports.closeWindow = CloseViewportWindow;
  // The docked viewports share the desk under the menu bar and the toolbar, as the geometry
  // window does.
  viewports.deskRect = [] {
    GDHandle gd = GetMainDevice();
    Rect r = gd && *gd ? (**gd).gdRect : Rect{0, 0, 0, 0};
    r.top = GetParkWorkArea().top;
    return r;
  };
  // A viewport window in front that becomes the geometry window is the front slot 9.
  viewports.frontWindowIsGeoWindow = [] {
    SetFrontWindowSlot(kGeoWindowSlot);
    if (WindowPtr w = GetWindowOfNumber(8)) SelectWindow(w);
  };
  SetViewportHooks(viewports);
  // The view list of the machine simulation is taken in its render mode only, so the view
  // commands ask the same mode.
  SetViewRenderModeQuery(CutPartRenderMode);
}

void WirePreSelectViewports(PreSelectHooks* hooks) {
  // The highlight stays off where the cut-part render covers window 9; with no render window 9
  // is the window the highlight draws in. It is drawn only while the active viewport's window is
  // window 9's.
  hooks->viewportShowsGeoWindow = [] { return gViewportManager.GetRenderMode() != 0 && gViewportManager.ShowsWindow(9); };
  hooks->viewportsEnabled = [] { return gViewportManager.IsEnabled(); };
  hooks->activeViewportWindow = [] { return gViewportManager.MapWindowNumber(gViewportManager.GetActiveWindowNumber()); };
}

// ---- The cut-part render in the geometry window ---------------------------------------------


static void WireCutPartRender() {
  WireCutPartBuffers();
  // The render holds the part's toolpaths open through its iterator: it lets go of them, and
  // of its images and ports, whenever a part closes or opens.
  RegisterPartFlowStep("ClearRenderCurrent", [] {
    ClearRenderCurrent();
    DisposeRenderData();
    return true;
  });
  RegisterPartFlowStep("SetRenderDisplayOff", [] {
    SetRenderMode(false);
    DisposeRenderData();
    return true;
  });
  // "-render" in a windowed run: the first part opened plays in the window from the idle loop
  // (the "-png" run plays it to the end itself).
  RegisterPartFlowStep("ResetProgItr", [] {
    static bool started = false;
    if (!started && HasArg("-render") && !IsPngRunRequested()) {
      started = true;
      SetRenderMode(true);
      if (IsRenderMode()) SetPlaying(true);
    }
    return true;
  });
  SetGeoWindowShownHook([] { return !gViewportManager.IsEnabled() || gViewportManager.ShowsWindow(kGeoWindowSlot); });
  OpServiceHooks ops = GetOpServiceHooks();
  ops.setRenderCurrent = [](int16_t) { SetRenderCurrent(false, -1, false); };
  SetOpServiceHooks(ops);
  UtilityWindowHooks u = GetUtilityWindowHooks();
  u.setRenderCurrent = [](int32_t current, int32_t op, int32_t notify) {
    SetRenderCurrent(current != 0, op, notify != 0);
  };
  SetUtilityWindowHooks(u);
  EventPendingHooks events = GetEventPendingHooks();
  RegisterMenuTermHandler([](const char* name, bool* state) {
    if (std::strcmp(name, "IsGeoWindowRendering") != 0) return false;
    *state = IsGeoWindowRendering();
    return true;
  });
  SetEventPendingHooks(events);
}

void WireScreenViewHooks() {
  ScreenViewHooks view;
  view.setDisplayCS = [](int16_t cs) { SetDisplayCS(cs, false); };
  view.currentCS = GetCurCS;
  view.screenToWorld = [](Point pt, double depth, TPt3d* out) { return ScreenToWorld(PackPoint(pt), depth, out); };
  view.isViewUnrotated = IsViewUnrotated;
  view.worldToView = [](TPt3d* p) { WorldToView(p); };
  SetScreenViewHooks(view);
}

void WireGeoWindow() {
  WireSolidView();
  WireCornerTriad();
  WireViewMenuCommands();
  WireCutPartRender();
  {
    TileListHooks tiles = GetTileListHooks();
    tiles.showSelectedOpPaths = NoteOpSelectionChanged;
    SetTileListHooks(tiles);
  }
  // The cut-part render: its memory on a shortage, its restart when the playback preferences
  // change, and its data at shutdown.
  {
    MemoryReleaseHooks m = GetMemoryReleaseHooks();
    m.releaseSimulationMemory = RenderGrowZone;
    SetMemoryReleaseHooks(m);
    PlaybackPrefsHooks p = GetPlaybackPrefsHooks();
    p.restartRenderDisplay = [] { RestartRenderDisplay(true); };
    SetPlaybackPrefsHooks(p);
    // Plug-in callbacks of the render run as a dialog would: with the toolbox's flag set.
    SetRenderDialogFlagHook([](bool on) { bInWinDialog = on; });
    RegisterAppStep("FreeCutPartSpanBuffer", [] {
      DisposeRenderData();
      return true;
    });
  }
  // The drawing preferences step of start-up: so far the dimension font.
  RegisterAppStep("SetGeometryDrawingPrefs", [] {
    LoadDimFont();
    // "-showall": the toolpaths of every operation, as the "SHOWALL" file in the program's
    // folder asks, for a run that must not leave a file behind (a picture of the whole part).
    SetShowAllToolpathsAsked(HasArg("-showall"));
    return true;
  });
  RegisterAppStep("GetOpenGLRender", [] {
    // "-gl" switches OpenGL on for this run; the preferences module hands it over with the
    // record when the renderer registers, which is after the plug-ins are loaded.
    PrefsModuleSetRunOpenGL(HasArg("-gl"));
    // Test runs ask for the GL call checks: the first GL error is kept and logged at the end.
    const char* checks = std::getenv("KV_GL_CHECKS");
    SetGLCallChecking(checks && std::strcmp(checks, "1") == 0);
    GetOpenGLRender()->ConnectPrefsModule();
    return true;
  });
  RegisterAppStep("NotifyPreferencesPluginEnd", [] {
    PrefsModuleEnd();
    return true;
  });
  RegisterAppStep("ReleaseDisplayPreferences", [] {
    if (FirstGLError() != 0) KvLogInfo("OpenGL: a GL call raised error 0x%x", unsigned(FirstGLError()));
    GetOpenGLRender()->ReleaseDisplayPreferences();
    return true;
  });
  RegisterPartFlowStep("SetUpView", SetUpView);
  RegisterPartFlowStep("RefreshGeoWindow", [] {
    // A new part has no view step of its own: its window opens at the first refresh.
    if (GetGeoWindow() == nullptr) SetUpView();
    RefreshGeoWindow(false, nullptr);
    RefreshViewPaletteForPart();
    return true;
  });
  RegisterPartFlowStep("SaveLastView", [] {
    SaveLastView();
    return true;
  });
  RegisterPartFlowStep("InvalidateViewMatrices", [] {
    ClearViewMatrixCache();
    CloseGeoWindow();
    return true;
  });
  SetGeoPartOpenHook(PartIsOpen);
  // New work-piece matrices move the solids: the view matrices and the ground shadow's solids
  // are stale.
  SetWPMatricesChangedHook([] {
    ClearViewMatrixCache();
    GetOpenGLRender()->ClearShadowSolids();
  });
  SetAxisLabelPartOpenHook(PartIsOpen);
  InstallPathDrawHooks();
  SetDrawToolpathsHook(DrawToolpaths);
  InitPathCache();
  InstallPathCacheSeams();

  EventPendingHooks events = GetEventPendingHooks();
  // The wheel's zoom steps and the view commands of the keys and menus (never flipped).
  events.zoomViewStepUp = ZoomIn;
  events.zoomViewStepDown = ZoomOut;
  events.doViewCommand = [](int16_t command) { DoViewCommand(int32_t(command), false, true); };
  // The wheel button's drags and the command-key zoom anchor; the loop hands the global point.
  events.setZoomAnchor = [](Point where) { SetRotationCentreAt(PackPoint(GeoLocalPoint(where))); };
  events.rotateViewDrag = [](Point where) {
    const Point local = GeoLocalPoint(where);
    TrackballDrag(GetGeoWindow(), TPt3d{double(local.h), double(local.v), 0}, true, nullptr);
  };
  events.panViewDrag = [](Point) { PanDrag(); };
  WireViewportWindowTable();
  WireViewportRedraws();
  SetTouchReplayDropHook(DropReplayEvent);
  // The view sets travel with the part: loaded when it opens, stored when it is saved (removed
  // for a version before 347, which has no place for them), committed when it closes.
  RegisterPartFlowStep("SetUpViewports", [] {
    gViewportManager.LoadFromPart(false, false);
    return true;
  });
  RegisterPartFlowStep("StoreViewportCustomData", [] {
    gViewportManager.SaveToPart(GetWritePartVersion() < 347);
    return true;
  });
  RegisterPartFlowStep("ResetViewports", [] {
    gViewportManager.ClosePart();
    return true;
  });
  // A click in a viewport window makes it current and goes on as a click in window 9.
  events.selectViewportWindow = [](int16_t* windowNumber, Point) { gViewportManager.ActivateByWindow(windowNumber); };
  events.trackSplitterBar = [](Point where) {
    WindowPtr w = nullptr;
    return FindWindow(where, &w) == inContent && gViewportManager.TrackSplitterClick(w, where);
  };
  RegisterIdleStepHandler(GeoIdleStep);
  SetEventPendingHooks(events);
  RegisterWindowContentDrawer(kGeoWindowSlot, GeoDrawContent);
  for (int32_t i = 0; i < kDockedViewportCount; ++i)
    RegisterWindowContentDrawer(int16_t(kFirstViewportWindow + i), ViewportDrawContent, true);

  // The pre-selection highlight: the shell's activity and help popups, the display toolbar's
  // button, and the countdown a closing palette window ends.
  PreSelectHooks pre;
  pre.appActive = [] { return !IsAppSuspended(); };
  pre.hideHelpPopups = [] {
    ShowBalloonHelp(0);
    CloseTooltip();
  };
  pre.enableToolbarItem = [](bool on) {
    if (GetWindowOfNumber(121)) TKEnableItem(121, 19, on);
  };
  WirePreSelectViewports(&pre);
  pre.patternPath = PreSelectPatternPath;
  pre.texturePath = PreSelectTexturePath;
  SetPreSelectHooks(pre);
  WindowTableHooks table = GetWindowTableHooks();
  table.finishPreSelection = [] { ResumePreSelect(false); };
  SetWindowTableHooks(table);

  AlertShellHooks alerts = GetAlertShellHooks();
  alerts.isGeoBufferValid = IsGeoBufferValid;
  alerts.setGeoBufferValid = SetGeoBufferValid;
  alerts.getGeoUpdateClip = GetGeoUpdateClip;
  alerts.refreshGeoWindow = [](bool keepImage, const Rect* area) { RefreshGeoWindow(keepImage, area); };
  alerts.getCultureName = qv_GetCultureName;
  SetAlertShellHooks(alerts);

  SelectListDrawHooks select = GetSelectListDrawHooks();
  select.beginGeoUpdate = [](int32_t full) {
    if (WindowPtr w = GetGeoWindow()) SetPort(w);
    BeginGeoUpdate(full != 0);
  };
  select.endGeoUpdate = [] { EndGeoUpdate(); };
  select.drawGeoEntity = DrawGeoEntity;
  SetSelectListDrawHooks(select);

  PathGeometryHooks path = GetPathGeometryHooks();
  path.drawGeoEntity = [](const GeoRef& ref) { DrawGeoEntity(ref, false, 0); };
  path.arePointsShown = ArePointsShown;
  SetPathGeometryHooks(path);

  CSServiceHooks cs = GetCSServiceHooks();
  cs.clearViewMatrixCacheForCS = InvalidateViewMatrixCS;
  SetCSServiceHooks(cs);

  CSEditHooks edit = GetCSEditHooks();
  edit.viewMatrix = [](trMatrix* out) {
    if (out == nullptr || GetGeoWindow() == nullptr) return false;
    *out = *CurrentViewMatrix();
    return true;
  };
  SetCSEditHooks(edit);

  GeoServiceHooks geo = GetGeoServiceHooks();
  geo.invalGeoEntity = InvalGeoEntity;
  SetGeoServiceHooks(geo);
  // Selection, CS and text state of dimensions and text annotations.
  InstallAnnotationServices();

  WireScreenViewHooks();

  StepperServices steppers = GetStepperServices();
  steppers.ViewScale = ViewScale;
  steppers.IsDisplayBarItem15On = IsDisplayBarItem15On;
  SetStepperServices(steppers);

  ShrinkWrapHooks wrap = GetShrinkWrapHooks();
  wrap.extentCallbackBox = [](CBox3d* box) {
    double b[6];
    if (box == nullptr || !ComputeDrawCallbackExtents(b)) return false;
    box->min = TPt3d{b[0], b[1], b[2]};
    box->max = TPt3d{b[3], b[4], b[5]};
    return true;
  };
  // Shrink wrap fits the view to the part it has just measured.
  wrap.fitViewToPart = [] {
    ZoomToFit(nullptr);
    RefreshGeoWindow(false, nullptr);
  };
  // Items 5 and 6 of the toolbar; without it (headless) both count as on, so that the extents
  // keep the solids the toolbar's start state would show.
  wrap.displayBarItem = [](int32_t item) { return !IsToolbarOpen() || GetDisplayBarItem(int16_t(item)) != 0; };
  SetShrinkWrapHooks(wrap);

  WirePartPreviewSource();
}

void WirePartPreviewSource() {
  // The part preview: the geometry window's picture on the port path (the machine simulation's
  // picture does not exist yet).
  PartPreviewSource preview;
  preview.isPartOpen = PartIsOpen;
  preview.windowSize = [](int32_t* width, int32_t* height) {
    const Rect r = GetGeoPortRect();
    if (width) *width = int32_t(r.right) - r.left;
    if (height) *height = int32_t(r.bottom) - r.top;
  };
  preview.capture = [](int32_t, int32_t, std::vector<uint8_t>& pixels, int32_t* width, int32_t* height) {
    CGrafPtr off = GetGeoOffscreenPort();
    if (off == nullptr || !PartIsOpen()) return false;
    // The part as the window draws it, with the toolbar set for the picture: item 11 off and
    // item 7 on. (The capture pass of the window draws only its background.)
    const int32_t item11 = GetDisplayBarItem(11), item7 = GetDisplayBarItem(7);
    if (item11 != 0) SetDisplayBarItem(11, 0);
    SetDisplayBarItem(7, 1);
    SetGeoBufferValid(false);
    RedrawGeoWindow(kGeoWindowSlot, true, true);
    SetDisplayBarItem(11, item11);
    SetDisplayBarItem(7, item7);
    const Rect r = GetGeoPortRect();
    const int32_t w = int32_t(r.right) - r.left, h = int32_t(r.bottom) - r.top;
    if (w <= 0 || h <= 0) return false;
    pixels.assign(size_t(w) * size_t(h) * 3, 0);
    GrafPtr saved = GetQDPort();
    SetPort(off);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        RGBColor c;
        GetCPixel(int16_t(r.left + x), int16_t(r.top + y), &c);
        uint8_t* px = &pixels[(size_t(y) * size_t(w) + size_t(x)) * 3];
        px[0] = uint8_t(c.blue >> 8);
        px[1] = uint8_t(c.green >> 8);
        px[2] = uint8_t(c.red >> 8);
      }
    }
    SetPort(saved);
    // The window shows the part again at the next repaint.
    SetGeoBufferValid(false);
    if (width) *width = w;
    if (height) *height = h;
    return true;
  };
  // The capture drew the part into the window's image at the preview's size: the window is
  // drawn again at its own.
  preview.endCapture = [] { RefreshGeoWindow(false, nullptr); };
  SetPartPreviewSource(preview);
}
