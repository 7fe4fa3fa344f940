#pragma once
// The one renderer of the geometry window, reached through GetOpenGLRender. This share holds its
// display preferences record (colour table, gradient and OpenGL switches) and the questions
// every drawing pass asks first: is OpenGL selected (UseOpenGL) and can it draw now
// (IsGLActive). Without a GL drawable IsGLActive is false, so every pass takes the port path.
#include "platform/rgb_color.h"

#include "platform/quickdraw.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class COpenGl;
class CPrivateOpenGLRenderData;
struct GLImage;
struct GLViewRecord;

constexpr size_t kDisplayPrefsSize = 4042;
constexpr int kColorTableEntries = 55;

// Offsets of the fields read here (little-endian, packed).
enum : size_t {
  kPrefsUpdateClipSwitch = 0,
  kPrefsDisplayListSwitch = 4,
  kPrefsVertexArraySwitch = 8,
  kPrefsSoftwareGL = 20,
  kPrefsFlagWord = 32,
  kPrefsOpenGLSwitch = 3108,
  kPrefsAnimationTime = 3120,
  kPrefsLights = 3164,
  kPrefsAmbient = 3228,
  kPrefsSpecular = 3231,
  kPrefsShininess = 3234,
  kPrefsPreSelectAlpha = 3906,
  kPrefsGroundShadow = 3136,
  kPrefsGradient = 3140,
  kPrefsColorTable = 3238,  // 55 entries of three floats R, G, B (0 to 1)
  kPrefsPreSelectWidth = 3902,
  kPrefsSetName = 3914,
};

// Little-endian 32-bit fields of a record of the display preferences layout.
int32_t GetPrefsInt(const uint8_t* record, size_t offset);
void PutPrefsInt(uint8_t* record, size_t offset, int32_t value);

// The body-change callback registered with the body interface at construction: events 0, 2,
// 4, 5 and 6 drop the cached drawing of the body, each of its topologies and each face.
void OnFacetBodyEvent(int event, uint32_t* body);

// The callback the preferences module calls: 8193 read the record, 8194 write it (argument low
// byte: redraw now), 8195 a notification. Answers 0.
int64_t OnDisplayPrefsMessage(int32_t message, int64_t argument, void* record);
// Who hears the renderer's notices to the preferences object's own plug-in: 4103 after a changed
// record was stored, 4106 on notification 8195 with argument 4096. The shell installs it (null:
// nobody hears them).
void SetPrefsObjectNotice(void (*notice)(int32_t message));

// The link to the preferences module: the plug-in index of the connected module, -1 when none.
class CGLPrefsData {
 public:
  virtual ~CGLPrefsData() = default;
  // 0 when no module is connected, else the module's answer.
  int64_t CallModule(int32_t message, int64_t argument, void* pointer) const;
  int32_t pluginIndex = -1;
};

class COpenGLRender {
 public:
  COpenGLRender();  // the record's defaults
  virtual ~COpenGLRender();

  // OpenGL is selected: the switch holds exactly 1. A change of the answer since the last
  // question clears the toolbox's user metric 0 while OpenGL is on and puts it back after.
  bool UseOpenGL() const;

  // Finds the preferences module among the loaded plug-ins and registers the callback, unless
  // "NOOPENGL" is in the program folder.
  void ConnectPrefsModule();
  CGLPrefsData& PrefsData() { return prefsData_; }
  // The display lists and vertex data of an entity (a body, region or face tag) are dropped
  // (-1: all of them). Counted, so that a write of the preferences or a body event can be seen
  // to keep or drop them.
  void InvalidateDisplayLists(int64_t key);
  uint32_t DisplayListDrops() const { return displayListDrops_; }
  // Solid caches: the shadow is rebuilt at its next pass; the body's solid gets new vertex data
  // at its next draw (after a change of its facet tolerance).
  void ClearShadowSolids();
  // How often the shadow's solid list was emptied, so that a caller can be seen to drop it.
  uint32_t ShadowSolidClears() const { return shadowSolidClears_; }
  void RequestRetessellation(uint64_t bodyId);
  // The cached colours of the solid's regions (below 0: of every solid) are made again at their
  // next coloured draw; only the entries without a level of detail are marked.
  void InvalidateSolidColors(int32_t solidIndex);
  // The solids (and with `faces` their faces) drawn in the box of the size centred on window
  // pixel (x, y); with `visibleOnly` and more than one hit only the faces that show.
  void PickSolids(std::vector<struct SolidHit>* hits, int32_t x, int32_t y, int32_t width, int32_t height,
                  bool faces, bool visibleOnly);
  // Whether a colour is in the window (or the current port without OpenGL): kind 0 a rectangle
  // with the colour of the index, 1 a point with it, 2 a rectangle followed by its RGB colour.
  // The first matching pixel's place goes to h and v.
  bool FindColourInRect(int32_t kind, const void* target, int32_t index, int16_t* h, int16_t* v);
  // Lets the user drag a rectangle in the window from the start point (window pixels) while the
  // button is down, drawn as it follows the mouse and gone afterwards. True when the final
  // rectangle is larger than `minimum` both ways; Escape gives the empty rectangle.
  bool TrackDragRect(struct WindowRecord* window, int32_t startX, int32_t startY, int32_t minimum, uint32_t colour,
                     int32_t thickness, Rect* out, int32_t pattern, int32_t extra);
  // At shutdown: the module link goes (the module has ended) and the GL resources with it.
  void ReleaseDisplayPreferences();
  // The one-time video-memory check after a new record: only when the module asks for it.
  void ReportSoftwareFallback();
  bool GradientBackground() const;
  int32_t PreSelectLineWidth() const;
  // The line width the pen of draw kind 25 takes.
  int32_t LineWidthSetting() const;
  // Entry n of the colour table as 16-bit components (float x 65535, truncated); black for a
  // number outside the table.
  RGBColor TableColor(int n) const;
  // The same as 8-bit components, each 0 to 255 (float x 255, truncated).
  void TableColor8(int n, uint8_t* r, uint8_t* g, uint8_t* b) const;

  // Colours the table does not hold: air geometry (attribute bit 7 clear), second-mode
  // geometry (attribute bit 5 set), and toolpaths of a path kind without a table entry.
  RGBColor FirstFixedColor() const;
  RGBColor SecondFixedColor() const;
  RGBColor ThirdFixedColor() const;

  std::array<uint8_t, kDisplayPrefsSize>& Prefs() { return prefs_; }
  const std::array<uint8_t, kDisplayPrefsSize>& Prefs() const { return prefs_; }
  int32_t GetPrefsInt(size_t offset) const;
  void SetPrefsInt(size_t offset, int32_t value);
  void ResetPrefs();

  // Whether a valid drawable is current.
  bool HasCurrentDrawable() const;

  // ---- Drawables, buffers and drawing sections ----
  CPrivateOpenGLRenderData* Private() const { return private_.get(); }
  // The current drawable's device, else the default device.
  COpenGl* CurrentDevice() const;
  void Activate();
  int32_t SelectDrawBuffer(bool back);
  int32_t IsDrawingBack() const;
  void SetMarkChanges(bool on);
  void Flush();
  void SelectDrawable(GrafPtr port);
  void SetDrawablePorts(GrafPtr port, GrafPtr imagePort);
  void GetDrawablePorts(GrafPtr* port, GrafPtr* imagePort) const;
  // A drawable for the window's port (made when it has none), which becomes current.
  void PrepareWindow(GrafPtr port, GrafPtr imagePort);
  uint64_t GetCurrentContext() const;
  // The context handle of the port's drawable, 0 when it has none.
  uint64_t GetContextForPort(GrafPtr port) const;
  void ReleaseGLResources();
  void SetOverrideColor(const int32_t* rgb);
  bool GetOverrideColor(int32_t* rgb) const;
  void StartFrameTimer(uint32_t* ticks) const;
  void EndFrameTimer(uint32_t ticks);
  double GetRedrawRate() const;
  int32_t ClearFrame();
  bool IsHardwareAccelerated() const;
  uint8_t IsVendorWorkaround() const;
  bool KeepsBackImage() const { return UseOpenGL(); }
  uint8_t* WholeFrameFlag();
  uint8_t* GLDrawnFlag();
  // The free-hand drag's gizmo when a drag object lives (DrawFreehandDragGizmo).
  void DrawDragManipulator();

  // ---- Members whose drawing comes with the GL port drawing, text and triads, and the solids
  // (docs/pending.md): each tests what its caller relies on and does the least.
  // Installs or removes the GL port procedures of the port's drawable (all for null).
  void SetPortProcs(GrafPtr port, bool on);
  bool PortProcsInstalled(GrafPtr port) const;
  // A window going away: its drawable, context and port procedures go first.
  void ReleaseWindow(GrafPtr port);
  // False: no GL text is drawn yet.
  bool DrawLabelText(int16_t h, int16_t v, int32_t length, const char* text, int32_t size, double scale);
  void DrawTriadAt(const double point[3], int32_t size, int32_t flags);
  void DrawCornerTriad();
  void BeginPortDrawing(int32_t flag);
  void DrawTransparentPolygons();
  int32_t AddTransparentPolygon(int32_t count, const double* points, const double* colour);
  int32_t DrawSolidsPass();

  // ---- Overlay shapes (gl_state_scopes.cpp) ----
  // A band around a line: a GLU cylinder (and end spheres) under the grey polygon stipple, in
  // the current CS. -1 when GL is not active, else 0.
  int32_t DrawStippledCylinder(const double start[3], const double end[3], double radius,
                               const uint16_t colour[3], bool spheres);
  // A 1-pixel segment between two display-CS points in the colour of a palette index.
  int32_t DrawSegment3D(const double from[3], const double to[3], int32_t index);

  bool CaptureMode() const { return captureMode_; }
  void SetCaptureMode(bool on) { captureMode_ = on; }
  bool IdleRefresh() const { return idleRefresh_; }
  void SetIdleRefresh(bool on) { idleRefresh_ = on; }
  int32_t FrameMode() const { return frameMode_; }
  void SetFrameMode(int32_t mode) { frameMode_ = mode; }
  // The pre-selection GL state is on (pre_select.cpp).
  bool IsPreSelectDrawing() const;
  uint8_t VendorWorkaroundFlag() const { return vendorWorkaround_; }

  // ---- Window binding and presentation ----
  bool AttachWindow(GrafPtr port);
  void BeginWindowDraw(GrafPtr imagePort);
  void EndWindowDraw();
  void Present();
  // The front buffer read back into the window's port.
  void ShowFrontBuffer();
  int32_t CopyBitmapToImage(bool bitmapOnly);
  void CopyWindowToImage();

 private:
  CGLPrefsData prefsData_;
  std::unique_ptr<CPrivateOpenGLRenderData> private_;
  bool captureMode_ = false;
  bool idleRefresh_ = false;
  uint8_t vendorWorkaround_ = 0;
  bool overrideSet_ = false;
  int32_t frameMode_ = 1;
  int32_t override_[3] = {0, 0, 0};
  std::array<uint8_t, kDisplayPrefsSize> prefs_{};
  mutable bool lastSwitch_ = false;
  mutable int32_t savedMetric_ = -1;
  uint32_t displayListDrops_ = 0;
  uint32_t shadowSolidClears_ = 0;
};

COpenGLRender* GetOpenGLRender();
// The current drawable is valid and OpenGL is selected.
bool IsGLActive();
// The video-memory check runs once a run; tests start it again.
void ResetSoftwareFallbackReport();

// The record a caller keeps on its stack between BeginGLDraw and EndGLDraw.
struct GLDrawSection {
  uint8_t flush = 0;
  uint8_t update = 0;
  uint8_t backAtStart = 0;
  uint8_t exclusive = 0;
};
void BeginGLDraw(GLDrawSection* section, bool update, bool back, bool exclusive);
void EndGLDraw(GLDrawSection* section);
void SetImmediateFlush(GLDrawSection* section, bool on);
// Run at the exit of every GL port drawing procedure: with the immediate-flush flag set, the
// port's polyline is drawn with its pen state and GL is flushed.
void PortCallEpilogue();
bool IsImmediateFlush();
bool IsExclusiveGLSection();
// True between a BeginGLDraw and its EndGLDraw (sections nest).
bool IsInGLDrawSection();

// Rows of a read-back image (bottom-up, 4 bytes a pixel) into a 32-bit port's pixel map, top
// down, within `rect` (the port's rectangle when null).
void CopyReadBackToPort(const GLImage* image, GrafPtr port, const Rect* rect);
// Fills the view record from the geometry window's current view.
void GetCurrentViewRecord(GLViewRecord* view);
