/*
 * Keeps the display preferences as one packed byte record and answers the drawing code's questions
 * about switches, widths and colours from it. A plug-in found by name is handed a callback,
 * through which it reads the record or sends a new one; a new one that differs is stored and may
 * drop cached drawings, hide the GLX windows and start a redraw. Body change events come in by a
 * second callback and drop the caches of that body's parts. Both callbacks act on the single
 * renderer that GetOpenGLRender returns, so they share its record, plug-in index and private
 * drawing data.
 */
#include "display/opengl/opengl_render.h"
#include "display/cutpart/render_slots.h"

#include "display/geowindow/freehand_manipulator.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/plugin_lookup.h"
#include "display/opengl/prefs_module.h"
#include "platform/port_services.h"
#include "display/opengl/opengl_render_private.h"
#include "display/opengl/pixel_formats.h"
#include "platform/os.h"
#include "services/folders.h"
#include "services/alerts.h"
#include "services/run_mode.h"
#include "solids/bi/body_interface.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Row n becomes entry n of the record's colour table, so the order of the rows matters. A missing
// row would still compile and leave black at the end of the table.
constexpr float kDefaultColors[kColorTableEntries][3] = {
    {0, 0, 1},          {0.5f, 0.5f, 0.5f},    {1, 0, 0},          {0, 0, 0},          {0.1f, 0.1f, 0.1f},
    {0, 0, 0},          {1, 1, 1},             {0.2f, 0.2f, 1},    {0.5f, 0.5f, 1},    {1, 1, 1},
    {0, 0, 0},          {1, 1, 0},             {1, 1, 0},          {1, 1, 1},          {1, 0.75f, 0.25f},
    {0.9f, 0.9f, 0.9f}, {1, 0.5f, 0},          {0, 0.75f, 0.75f},  {0, 0.75f, 0.75f},  {0.75f, 0.75f, 0.75f},
    {0.46f, 0.46f, 0.46f}, {1, 0, 0},          {0.75f, 0.75f, 0.75f}, {0.54f, 0.54f, 0.54f}, {0.54f, 0.54f, 0.54f},
    {1, 1, 1},          {0.75f, 1, 0.75f},     {1, 1, 1},          {0.75f, 0.75f, 0.75f}, {0.75f, 0.75f, 0.75f},
    {1, 0, 1},          {1, 1, 1},             {0.75f, 0.75f, 0.75f}, {1, 1, 1},       {0, 0, 0},
    {0.75f, 0.75f, 0.75f}, {1, 0, 0},          {0, 1, 0},          {1, 0, 1},          {0, 1, 1},
    {1, 1, 0},          {0, 0, 1},             {0.75f, 0.75f, 0.75f}, {1, 0.39f, 0.01f}, {0.27f, 0.27f, 0.27f},
    {0, 1, 0},          {0, 0, 1},             {1, 0, 0},          {0, 1, 0},          {0, 0, 1},
    {0, 1, 0},          {0, 0, 0},             {1, 0, 1},          {1, 1, 0},          {1, 0, 0},
};

// Writes byte by byte because fields of the record may lie at unaligned offsets such as 3898, and
// so that the layout does not depend on the machine's byte order. 200 becomes C8 00 00 00.
void PutI32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}
int32_t GetI32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(p[i]) << (8 * i);
  return int32_t(v);
}
// Stores the float's bit pattern, not its rounded value: 1.0f is 0x3F800000 and is written as 00
// 00 80 3F.
void PutF32(uint8_t* p, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutI32(p, int32_t(bits));
}
float GetF32(const uint8_t* p) {
  const uint32_t bits = uint32_t(GetI32(p));
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

uint16_t Scale16(float f) {
  // The negated test also sends NaN to 0, which a plain f <= 0 would let through to the
  // conversion. In range the result is truncated: 0.5 gives 32767.
  if (!(f > 0)) return 0;
  if (f >= 1) return 0xFFFF;
  return uint16_t(f * 65535.0f);
}

}  // namespace



void COpenGLRender::ResetPrefs() {
  // Zeroing comes first: bytes that no default below covers stay 0, and the set name relies on it
  // for its terminator.
  prefs_.fill(0);
  uint8_t* p = prefs_.data();
  struct IntDefault {
    size_t offset;
    int32_t value;
  } ints[] = {{0, 1},    {4, 1},      {8, 0},      {12, 1},   {16, 0},   {20, 0},   {24, 1},
              {28, 128}, {32, 0},     {3108, 0},   {3112, 0}, {3116, 128}, {3120, 200}, {3124, 16},
              {3128, 1}, {3132, 1},   {3136, 0},   {3140, 0}, {3144, 1}, {3148, 0}, {3152, 0},
              {3156, 0}, {3160, 1},   {3898, 128}, {3902, 8}, {3906, 128}, {3910, 1}};
  for (const IntDefault& d : ints) PutI32(p + d.offset, d.value);
  struct Light {
    uint8_t rgb[3];
    float dir[3];
    uint8_t on;
  } lights[4] = {{{77, 77, 77}, {0.82f, 0.38f, -0.4f}, 1},
                 {{77, 77, 77}, {-0.76f, -0.68f, 0}, 1},
                 {{154, 154, 154}, {0, 0, 0.2f}, 1},
                 {{77, 77, 77}, {0, 0, -0.2f}, 0}};
  // A light takes 16 bytes: colour at 0 to 2, direction floats at 3, 7 and 11, the on flag at 15.
  // The fourth starts at 3164 + 48 = 3212 and ends just before 3228, where the next block begins.
  for (int i = 0; i < 4; ++i) {
    uint8_t* l = p + 3164 + i * 16;
    std::memcpy(l, lights[i].rgb, 3);
    for (int k = 0; k < 3; ++k) PutF32(l + 3 + 4 * k, lights[i].dir[k]);
    l[15] = lights[i].on;
  }
  // These ten bytes fill 3228 to 3237, right up to the colour table at 3238.
  const uint8_t tail[] = {26, 26, 26, 75, 75, 75, 153, 128, 128, 128};
  std::memcpy(p + 3228, tail, sizeof tail);
  // The 55 entries of 12 bytes end at 3238 + 660 = 3898, the offset of the next integer field.
  for (int n = 0; n < kColorTableEntries; ++n) {
    for (int k = 0; k < 3; ++k) PutF32(p + kPrefsColorTable + size_t(n) * 12 + size_t(k) * 4, kDefaultColors[n][k]);
  }
  // Copies seven letters without a terminator; the zero after them comes from the fill at the top.
  std::memcpy(p + kPrefsSetName, "default", 7);
}

int32_t COpenGLRender::GetPrefsInt(size_t offset) const {
  // The last offset that can be read is 4038; beyond it the answer is 0, which a caller cannot
  // tell from a stored 0.
  return offset + 4 <= kDisplayPrefsSize ? GetI32(prefs_.data() + offset) : 0;
}
void COpenGLRender::SetPrefsInt(size_t offset, int32_t value) {
  if (offset + 4 <= kDisplayPrefsSize) PutI32(prefs_.data() + offset, value);
}

// Works on a caller's record, but the bound is still the full record size, so the pointer must
// lead to 4042 bytes. A null record reads as 0, and writes to it are dropped.
int32_t GetPrefsInt(const uint8_t* record, size_t offset) {
  return record && offset + 4 <= kDisplayPrefsSize ? GetI32(record + offset) : 0;
}
void PutPrefsInt(uint8_t* record, size_t offset, int32_t value) {
  if (record && offset + 4 <= kDisplayPrefsSize) PutI32(record + offset, value);
}

bool COpenGLRender::UseOpenGL() const {
  const bool on = GetPrefsInt(kPrefsOpenGLSwitch) == 1;
  // The render mode of the machine simulation is 0 until that module exists, and desktop
  // composition is off: only an unchanged answer skips the metric.
  if (on == lastSwitch_ || OSKOSWinIsOSWMComposited()) return on;
  // Remembered only here, so a change that arrives while composition is on is still pending and is
  // handled by a later question. The metric is saved on the way to on and put back on the way to
  // off; a saved 0 needs neither call.
  lastSwitch_ = on;
  if (on) {
    savedMetric_ = ZMKXGetUserMetric(0, 1);
    if (savedMetric_ != 0) ZMKXSetUserMetric(0, 0);
  } else if (savedMetric_ != 0) {
    ZMKXSetUserMetric(0, savedMetric_);
  }
  return on;
}

int64_t CGLPrefsData::CallModule(int32_t message, int64_t argument, void* pointer) const {
  if (pluginIndex < 0) return 0;
  return CallPlugInGetInfo(pluginIndex, message, argument, pointer);
}

void COpenGLRender::ReleaseDisplayPreferences() {
  // Unlinked before the drawables are removed, so CallModule answers 0 from here on and no longer
  // reaches the plug-in.
  prefsData_.pluginIndex = -1;
  if (private_) private_->RemoveDrawables();
}

void COpenGLRender::InvalidateDisplayLists(int64_t key) {
  // Counted even when there is no private data and so nothing to drop.
  ++displayListDrops_;
  if (!private_) return;
  if (key < 0)
    private_->DeleteAllCaches();
  else
    private_->DeleteEntityCaches(int32_t(uint32_t(key)));
}

void OnFacetBodyEvent(int event, uint32_t* body) {
  static bool inside = false;
  // The flag ignores events raised while a walk is under way, which would otherwise start another
  // walk inside it.
  if (inside || !body) return;
  if (event != 0 && event != 2 && event != 4 && event != 5 && event != 6) return;
  inside = true;
  COpenGLRender* r = GetOpenGLRender();
  CBiBody b(static_cast<UBiEntity>(*body));
  if (b.is()) {
    // The caches key on session tags.
    r->InvalidateDisplayLists(int64_t(b.entity()));
    // Each part is dropped under its own tag, since the body's tag alone does not name the caches
    // of its faces. A body with one topology of six faces makes 1 + 1 + 6 = 8 drops.
    for (CBiTopology t = b.first_topology(); t.is(); t = t.next()) {
      r->InvalidateDisplayLists(int64_t(t.entity()));
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) r->InvalidateDisplayLists(int64_t(f.entity()));
    }
  }
  inside = false;
}

namespace {

// Only whether the file opens counts; its content is not read. With an empty folder path the bare
// name is looked up in the working directory.
bool NoOpenGLMarkerPresent() {
  char folder[1024] = {};
  GetCatFolderPath(folder, sizeof folder);
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += "NOOPENGL";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

void COpenGLRender::ConnectPrefsModule() {
  InstallPrefsModuleStandIn();
  const int32_t n = GetNumPlugIns();
  for (int32_t i = 0; i < n; ++i) {
    PlugInEntryInfo info;
    if (!GetPlugInEntryInfo(i, &info)) continue;
    std::string name = info.name;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The plug-in's name is lowered first, so a match anywhere in it ignores case as long as the
    // constant itself is lower case. The loop goes on after a match: each matching module gets the
    // callback, and the last one stays as the index.
    if (name.find(kPrefsModuleName) == std::string::npos) continue;
    // The marker stops every later module of that name too.
    if (NoOpenGLMarkerPresent()) return;
    prefsData_.pluginIndex = i;
    prefsData_.CallModule(8192, reinterpret_cast<int64_t>(&OnDisplayPrefsMessage), nullptr);
  }
}

namespace {
void (*gPrefsObjectNotice)(int32_t message) = nullptr;
void NotifyPrefsObject(int32_t message) {
  if (gPrefsObjectNotice) gPrefsObjectNotice(message);
}
}  // namespace

void SetPrefsObjectNotice(void (*notice)(int32_t message)) { gPrefsObjectNotice = notice; }

int64_t OnDisplayPrefsMessage(int32_t message, int64_t argument, void* record) {
  COpenGLRender* r = GetOpenGLRender();
  auto* given = static_cast<uint8_t*>(record);
  switch (message) {
    case 8193:
      // The caller's buffer must hold the full 4042 bytes; no length is passed.
      if (given) std::memcpy(given, r->Prefs().data(), kDisplayPrefsSize);
      break;
    case 8194: {
      if (!given) break;
      // In a control mode with a simulation render mode the machine simulation's own record is
      // the current one, when the module holds one; else the renderer's.
      const MachSimRenderHooks& sim = GetMachSimRenderHooks();
      const int32_t mode = sim.renderMode ? sim.renderMode() : 0;
      std::vector<uint8_t> simRecord;
      int32_t which = -1;
      if (GetGeoWindowControlMode(false) > 0 && mode >= 1 && mode <= 4 && sim.getDisplayPrefs) {
        simRecord.assign(kDisplayPrefsSize, 0);
        // Mode 4 selects simulation record 1, modes 1 to 3 record 0. If the hook declines, -1
        // remains and the renderer's own record is compared and replaced.
        if (sim.getDisplayPrefs(mode == 4 ? 1 : 0, simRecord.data())) which = mode == 4 ? 1 : 0;
      }
      uint8_t* own = r->Prefs().data();
      const uint8_t* current = which >= 0 ? simRecord.data() : own;
      // An identical record ends here, without a notice or a redraw even when the argument asks
      // for one.
      if (std::memcmp(given, current, kDisplayPrefsSize) == 0) break;
      NotifyPrefsObject(4103);
      // Compared before the copy below, after which both records would agree. Other fields can
      // change without dropping the caches.
      if (GetPrefsInt(given, 8) != GetPrefsInt(own, 8)) r->InvalidateDisplayLists(-1);
      if (which >= 0) {
        if (sim.setDisplayPrefs) sim.setDisplayPrefs(which, given);
      } else {
        std::memcpy(own, given, kDisplayPrefsSize);
      }
      // OpenGL switched off: the window's port is what shows from now on.
      if (r->GetPrefsInt(kPrefsOpenGLSwitch) != 1) HideGlxWindows();
      r->ReportSoftwareFallback();
      // Only the low byte asks for the redraw: 257 does, 256 does not.
      if ((argument & 0xFF) != 0) {
        r->SetPortProcs(nullptr, r->GetPrefsInt(kPrefsOpenGLSwitch) != 0);
        RefreshGeoWindow(false, nullptr);
        InvalWindowRect(9, nullptr);
      }
      break;
    }
    case 8195:
      if (argument == 4096) NotifyPrefsObject(4106);
      break;
    default:
      break;
  }
  return 0;
}

namespace {
bool gLowMemoryReported = false;

// A text of the program's string table, cut to the buffer the message box is given.
std::string TableText(int32_t id, size_t limit) {
  const std::vector<std::string> texts = LoadStringList(id, false);
  std::string t = texts.empty() ? std::string() : texts.front();
  if (t.size() > limit) t.resize(limit);
  return t;
}
}  // namespace

void ResetSoftwareFallbackReport() { gLowMemoryReported = false; }

void COpenGLRender::ReportSoftwareFallback() {
  if (gLowMemoryReported) return;
  // Set before the tests, so a call that returns early below also uses up the check.
  gLowMemoryReported = true;
  if (GetPrefsInt(kPrefsSoftwareGL) == 1) return;
  // Without a connected module CallModule answers 0, so the check ends here.
  if (prefsData_.CallModule(4097, 17, nullptr) != 1) return;
  // A script or silent run leaves before the message box, which would wait for a user, and also
  // before software GL is forced.
  if (IsScript() || qvi_GetSilent() != 0) return;
  if (UseOpenGL()) {
    const std::string text = TableText(108, 511), caption = TableText(110, 255);
    OSKMessageBox(nullptr, text.c_str(), caption.c_str(), 0);
  }
  SetForceSoftwareGL(true);
}
// Any nonzero value turns the gradient on, unlike the OpenGL switch, which must hold exactly 1.
bool COpenGLRender::GradientBackground() const { return GetPrefsInt(kPrefsGradient) != 0; }
int32_t COpenGLRender::PreSelectLineWidth() const { return GetPrefsInt(kPrefsPreSelectWidth); }
int32_t COpenGLRender::LineWidthSetting() const { return 1; }

RGBColor COpenGLRender::TableColor(int n) const {
  if (n < 0 || n >= kColorTableEntries) return RGBColor{0, 0, 0};
  const uint8_t* e = prefs_.data() + kPrefsColorTable + size_t(n) * 12;
  return RGBColor{Scale16(GetF32(e)), Scale16(GetF32(e + 4)), Scale16(GetF32(e + 8))};
}

void COpenGLRender::TableColor8(int n, uint8_t* r, uint8_t* g, uint8_t* b) const {
  uint8_t c[3] = {0, 0, 0};
  if (n >= 0 && n < kColorTableEntries) {
    const uint8_t* e = prefs_.data() + kPrefsColorTable + size_t(n) * 12;
    for (int k = 0; k < 3; ++k) {
      const float f = GetF32(e + 4 * k);
      // Same clamping as Scale16, scaled to 255: 0.75 gives 191, and NaN gives 0.
      c[k] = !(f > 0) ? 0 : f >= 1 ? 255 : uint8_t(f * 255.0f);
    }
  }
  // A caller may pass null for a component it does not want.
  if (r) *r = c[0];
  if (g) *g = c[1];
  if (b) *b = c[2];
}

// Components are fractions of 0xFFFF: 0x6666 is 0.4 and 0xCCCC is 0.8.
RGBColor COpenGLRender::FirstFixedColor() const { return RGBColor{0x6666, 0xCCCC, 0xFFFF}; }
RGBColor COpenGLRender::SecondFixedColor() const { return RGBColor{0xFFFF, 0x8080, 0}; }
RGBColor COpenGLRender::ThirdFixedColor() const { return RGBColor{0xFFFF, 0xFFFF, 0xFFFF}; }

COpenGLRender* GetOpenGLRender() {
  // Constructed at the first call and shared by later ones, so callers must not delete the
  // pointer.
  static COpenGLRender render;
  return &render;
}

void COpenGLRender::DrawDragManipulator() { DrawFreehandDragGizmo(); }
