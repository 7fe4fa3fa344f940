/*
 * Holds the display switches that drawing code reads and rewrites the axis names shown in windows.
 * One Options object, reached through O(), backs the getters and setters, the toolbar items and
 * the dimension font. The axis part works through hooks that have to be installed first:
 * UpdateAxisLabels collects the label texts once, WindowTexts turns them into item and text pairs
 * for a window, and ApplyTexts hands those to the hooks. The closing functions set two list
 * captions and edit label strings in place.
 */
#include "display/geowindow/display_options.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "geometry/axis_labels.h"
#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "geometry/machine_def_seam.h"
#include "machine/interop/op_instance_queries.h"
#include "services/counted_strings.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "platform/port_services.h"
#include "services/alerts.h"
#include "services/font_resources.h"

namespace {

// The member initialisers are the start values that ResetDisplayOptions brings back, so a new
// switch gets its default here and nowhere else.
struct Options {
  bool points = true;
  bool option50 = true;
  bool outlines = true;
  bool labels = false;
  bool idleRepaint = true;
  int32_t customMode = 0;
  int32_t pickAperture = 2;
  uint8_t capture = 0;
  bool displayFlag1 = false;
  int16_t dimFont = 0;
  int16_t dimSize = 12;
  std::string dimName;
  // An item without an entry reads as 0, so the entries that matter here are those starting at 1.
  std::map<int16_t, int32_t> bar{{5, 1}, {7, 1}, {9, 1}, {11, 0}, {14, 1}, {23, 1}};
};

// The object is built on the first call, so code that runs during static initialisation can
// already use the switches.
Options& O() {
  static Options o;
  return o;
}

}  // namespace

bool ArePointsShown() { return O().points; }
void SetPointsShown(bool on) { O().points = on; }
bool GetDisplayOption50() { return O().option50; }
void SetDisplayOption50(bool on) { O().option50 = on; }
bool AreWorkpieceOutlinesShown() { return O().outlines; }
void SetWorkpieceOutlinesShown(bool on) { O().outlines = on; }
bool AreEntityLabelsShown() { return O().labels; }
void SetEntityLabelsShown(bool on) { O().labels = on; }
bool IsIdleGeoRepaintEnabled() { return O().idleRepaint; }
void SetIdleGeoRepaintEnabled(bool on) { O().idleRepaint = on; }
int32_t GetCustomDisplayMode() { return O().customMode; }
void SetCustomDisplayMode(int32_t mode) { O().customMode = mode; }
int32_t GetPickApertureSize() { return O().pickAperture; }
// Hands out the address of the flag itself, so a caller's write takes effect at once. The address
// stays good after ResetDisplayOptions, which assigns into the same object.
uint8_t* GetGeoCaptureFlag() { return &O().capture; }

int16_t GetDimFontNumber() { return O().dimFont; }
int16_t GetDimFontSize() { return O().dimSize; }
const std::string& GetDimFontName() { return O().dimName; }
// The name is stored first because both the registration and the saved record read it from there.
// A null name is stored as an empty one.
void SetDimFont(const char* name, int16_t size) {
  O().dimName = name ? name : "";
  O().dimFont = OSKRegisterFont(O().dimName.c_str(), 3);
  O().dimSize = size;
  SaveDimFontPrefs(O().dimFont, O().dimSize, O().dimName.c_str());
}

// The current number and size go in as starting values for the load. The loaded number is then
// dropped, and SetDimFont writes the record back with the number this run received.
void LoadDimFont() {
  // The stored number is the one of the run that saved it; the name is registered again.
  int16_t font = O().dimFont, size = O().dimSize;
  char name[kDimFontNameSize];
  LoadDimFontPrefs(&font, &size, name);
  SetDimFont(name, size);
}

// Looks up with find rather than the index operator, so asking for an unknown item does not add it
// to the map.
int32_t GetDisplayBarItem(int16_t item) {
  auto it = O().bar.find(item);
  return it == O().bar.end() ? 0 : it->second;
}
void SetDisplayBarItem(int16_t item, int32_t value) { O().bar[item] = value; }
bool IsDisplayBarItem4On() { return GetDisplayBarItem(4) != 0; }
bool IsDisplayBarItem5On() { return GetDisplayBarItem(5) != 0; }
bool IsDisplayBarItem6On() { return GetDisplayBarItem(6) != 0; }
bool IsDisplayBarItem6And7On() { return GetDisplayBarItem(6) != 0 && GetDisplayBarItem(7) != 0; }
int32_t GetDisplayBarItem7() { return GetDisplayBarItem(7); }
bool IsDisplayBarItem8On() { return GetDisplayBarItem(8) != 0; }
int32_t GetDisplayBarItem9() { return GetDisplayBarItem(9); }
bool IsDisplayBarItem11On() { return GetDisplayBarItem(11) != 0; }
bool IsDisplayBarItem12On() { return GetDisplayBarItem(12) != 0; }
bool IsDisplayBarItem14On() { return GetDisplayBarItem(14) != 0; }
bool IsDisplayBarItem15On() { return GetDisplayBarItem(15) != 0; }
bool IsDisplayBarItem16On() { return GetDisplayBarItem(16) != 0; }
bool IsDisplayBarItem18On() { return GetDisplayBarItem(18) != 0; }
bool IsDisplayBarItem19On() { return GetDisplayBarItem(19) != 0; }
bool IsDisplayBarItem22On() { return GetDisplayBarItem(22) != 0; }
bool IsDisplayBarItem23On() { return GetDisplayBarItem(23) != 0; }

// Assigns a fresh Options, which also puts back the font fields, the toolbar items and the capture
// flag. The saved font record and the axis hooks below are not touched.
void ResetDisplayOptions() { O() = Options{}; }
bool GetGeoDisplayFlag1() { return O().displayFlag1; }
void SetGeoDisplayFlag1(bool on) { O().displayFlag1 = on; }

char EntityTypeLetter(int32_t type) {
  switch (type) {
    case 0: return 'P';
    case 1: return 'L';
    case 2: return 'C';
    case 5: return 'B';
    default: return '?';
  }
}

// ---- Axis labels ---------------------------------------------------------------------------

namespace {
AxisLabelWindowHooks gAxisWindows;
// While this hook is null the part counts as closed, and UpdateAxisLabels returns without doing
// anything.
bool (*gAxisPartOpen)() = nullptr;

constexpr int16_t kAllWindows = 375;
constexpr int16_t kCSListWindow = 122;
constexpr int16_t kWGListWindow = 10;

bool PartIsOpen() { return gAxisPartOpen != nullptr && gAxisPartOpen(); }

// Byte 0 of a counted string is its length, so length + 1 bytes are copied: \"X\" takes 2 bytes
// and an empty text 1. The destination needs room for up to 256.
void PCopy(StringPtr dst, ConstStr255Param src) { std::memcpy(dst, src, size_t(src[0]) + 1); }

// text + suffix, cut at 255 characters.
void PJoin(StringPtr dst, ConstStr255Param text, const char* suffix) {
  PCopy(dst, text);
  // The length byte grows with each character added, so the string is valid at every step: \"X\"
  // with suffix \"1\" ends as length 2, \"X1\".
  for (const char* p = suffix; *p && dst[0] < 255; ++p) dst[++dst[0]] = uint8_t(*p);
}

void CToP(StringPtr dst, const std::string& text) {
  // The length has to fit in one byte, so longer text is cut to its first 255 characters.
  const size_t n = std::min<size_t>(text.size(), 255);
  dst[0] = uint8_t(n);
  std::memcpy(dst + 1, text.data(), n);
}

bool ItemOn(int16_t window, int16_t item) { return gAxisWindows.itemOn && gAxisWindows.itemOn(window, item); }

// The texts of one window: (item, text) pairs; item 0 is the window's title.
struct ItemText {
  int16_t item;
  Str255 text;
};

void Add(std::vector<ItemText>& out, int16_t item, ConstStr255Param text, const char* suffix = "") {
  ItemText t;
  t.item = item;
  PJoin(t.text, text, suffix);
  out.push_back(t);
}

// Only builds the list and sets nothing, though some cases ask the hooks for the window's present
// state. An unknown window gives an empty list. A window added here must also be put in
// kAxisWindows, or UpdateAxisLabels never reaches it.
std::vector<ItemText> WindowTexts(int16_t window, const AxisLabelTexts& t) {
  std::vector<ItemText> out;
  switch (window) {
    case 28:
      // The suffix separates two fields of the same axis: with L[0] \"X\", item 6 reads \"X1\",
      // item 14 \"X2\" and item 10 plain \"X\".
      Add(out, 6, t.L[0], "1"), Add(out, 4, t.L[1], "1"), Add(out, 14, t.L[0], "2"), Add(out, 12, t.L[1], "2");
      Add(out, 10, t.L[0]), Add(out, 8, t.L[1]), Add(out, 20, t.L[2]);
      break;
    case 97:
      Add(out, 4, t.L[0]), Add(out, 10, t.L[0]), Add(out, 7, t.L[1]), Add(out, 13, t.L[1]), Add(out, 17, t.L[2]);
      break;
    case 98:
      Add(out, 12, t.L[0]), Add(out, 15, t.L[1]), Add(out, 19, t.L[2]);
      break;
    case 32: {
      Add(out, 3, t.W[2]);
      Str255 title;
      // The part check comes first, so the current CS is asked about wrapping only while a part is
      // open. The title is string 20 of list 50 when it wraps, else 21.
      GetLocalResPStr(title, 50, PartIsOpen() && IsWrapActive(GetCurCS()) ? 20 : 21);
      Add(out, 0, title);
      break;
    }
    case 34:
      Add(out, 3, t.L[0]), Add(out, 5, t.L[1]);
      break;
    case 27:
      Add(out, 11, t.L[0]), Add(out, 12, t.L[1]), Add(out, 13, t.L[2]);
      break;
    case 33:
      Add(out, 2, t.L[0]), Add(out, 4, t.L[1]), Add(out, 6, t.L[2]);
      break;
    case 36:
      Add(out, 3, t.W[0]), Add(out, 5, t.W[1]), Add(out, 7, t.W[2]);
      break;
    case 16:
      Add(out, 12, t.M[0]), Add(out, 13, t.M[1]), Add(out, 14, t.M[2]);
      break;
    case 11: {
      // Without the hook the mode is 0, which falls in the first group and labels items 4, 6 and
      // 8. A mode outside the listed groups leaves the window's texts as they are.
      const int32_t mode = gAxisWindows.interactionMode ? gAxisWindows.interactionMode() : 0;
      switch (mode) {
        case 0: case 3: case 15:
          Add(out, 4, t.W[0]), Add(out, 6, t.W[1]), Add(out, 8, t.W[2]);
          break;
        case 1: case 10: case 13: case 16: case 20: case 21: case 23: case 24:
          for (int16_t item : {33, 43, 53}) Add(out, item, t.W[0]);
          for (int16_t item : {36, 46, 56}) Add(out, item, t.W[1]);
          for (int16_t item : {39, 49, 59}) Add(out, item, t.W[2]);
          break;
        case 14: {
          const int16_t named = gAxisWindows.modeItem ? gAxisWindows.modeItem(mode) : 0;
          // Item 6 names axis 0 only when the hook gives a positive item number and that item is
          // on; otherwise it names axis 1.
          Add(out, 6, named > 0 && ItemOn(11, named) ? t.W[0] : t.W[1]);
          Add(out, 10, t.W[2]);
          break;
        }
        default:
          break;
      }
      break;
    }
    case 69: {
      const int32_t choice = gAxisWindows.radioChoice ? gAxisWindows.radioChoice(69, 2) : 0;
      // Choices 7 and 89 use the plain label of axis 0. The others show DM1, which is empty unless
      // the part is a lathe part. ApplyTexts tests the same two values, so the two places must
      // change together.
      const bool plain = choice == 7 || choice == 89;
      for (int16_t item : {30, 111}) Add(out, item, plain ? t.M[0] : t.DM1);
      Add(out, 104, plain ? t.M[0] : t.M[1]);
      Add(out, 22, t.M[1]);
      break;
    }
    case 70:
      Add(out, 32, t.M[1]);
      break;
    case 77:
      Add(out, 10, t.L[1]);
      break;
    case 81: case 80:
      Add(out, 13, t.L[1]);
      break;
    case 108:
      Add(out, 4, t.L[0]), Add(out, 7, t.L[1]), Add(out, 10, t.L[2]);
      break;
    case 118:
      Add(out, 4, t.L[0]), Add(out, 7, t.L[0]), Add(out, 10, t.L[1]), Add(out, 13, t.L[1]);
      Add(out, 16, t.L[2]), Add(out, 19, t.L[2]);
      break;
    case 109:
      // With L[2] \"Z\", item 4 reads \"Z+\" while item 11 is off and \"Z\" while it is on; item 7
      // reads \"Z-\" in both cases.
      Add(out, 4, t.L[2], ItemOn(109, 11) ? "" : "+");
      Add(out, 7, t.L[2], "-");
      break;
    case 110: case 117:
      Add(out, 6, ItemOn(window, 3) ? t.L[0] : t.L[1]);
      break;
    case 96:
      Add(out, 111, t.L[0]), Add(out, 112, t.L[1]), Add(out, 113, t.L[2]);
      break;
    default:
      break;
  }
  return out;
}

// The windows UpdateAxisLabels walks through, matching the cases of WindowTexts.
constexpr int16_t kAxisWindows[] = {28, 97, 98, 32, 34, 27, 33, 36, 16, 11, 69, 70, 77, 81, 80, 108, 118, 109, 110, 117, 96};

void ApplyTexts(int16_t window, const AxisLabelTexts& t) {
  if (!gAxisWindows.isOpen || !gAxisWindows.isOpen(window)) return;
  for (const ItemText& it : WindowTexts(window, t)) {
    if (it.item == 0) {
      if (gAxisWindows.setWindowTitle) gAxisWindows.setWindowTitle(window, it.text);
    } else if (gAxisWindows.setItemTitle) {
      gAxisWindows.setItemTitle(window, it.item, it.text);
    }
  }
  // Window 69 also swaps controls: items 22 and 20 are visible together, and item 21 exactly when
  // they are not. Choice 7 or 89, or item 89 being on, brings up item 21.
  if (window == 69) {
    const int32_t choice = gAxisWindows.radioChoice ? gAxisWindows.radioChoice(69, 2) : 0;
    const bool shown = choice != 7 && choice != 89 && !ItemOn(69, 89);
    if (gAxisWindows.invalItem) gAxisWindows.invalItem(69, 30);
    if (gAxisWindows.showItem) {
      gAxisWindows.showItem(69, 22, shown);
      gAxisWindows.showItem(69, 20, shown);
      gAxisWindows.showItem(69, 21, !shown);
    }
  }
}

// The second (radius) form of axis 1: the variant switch set for the call.
bool SecondFormSet() {
  const CSServiceHooks& h = GetCSServiceHooks();
  return h.diameterDisplaySuppressed && h.diameterDisplaySuppressed();
}

}  // namespace

// Returns the caller's buffer in either form, and a null buffer comes back as null. The long form
// differs from the short one only while the CS wraps.
StringPtr GetAxisLabel(StringPtr buffer, int16_t cs, int32_t axis, bool longForm) {
  if (buffer == nullptr) return buffer;
  if (longForm && IsWrapActive(cs)) return GetWrapAxisLabelStr(buffer, cs, axis, nullptr);
  return GetAxisLabelStr(buffer, cs, axis, false, nullptr, nullptr);
}

void GetAxisLabelTexts(AxisLabelTexts* out) {
  if (out == nullptr) return;
  const int16_t cs = GetCurCS();
  const int16_t ref = GetWPRefCS(GetCSWorkpiece(cs));
  for (int32_t k = 0; k < 3; ++k) {
    GetAxisLabel(out->L[k], cs, k, false);
    GetAxisLabel(out->M[k], ref, k, false);
    GetAxisLabel(out->W[k], cs, k, true);
  }
  // A zero length makes both texts empty. It is done before the lathe test because the struct
  // arrives uninitialised and the early return leaves them like this.
  out->D1[0] = out->DM1[0] = 0;
  if (!LathePart()) return;
  // With the switch already set, the labels fetched above are in the second form, so axis 1 is
  // copied instead of asked for again.
  if (SecondFormSet()) {
    PCopy(out->D1, out->L[1]);
    PCopy(out->DM1, out->M[1]);
    return;
  }
  // The label code reads the switch from the shared hooks, so a copy with the switch forced on is
  // installed for just two calls. The saved set must go back before returning, or later labels
  // would stay in the second form.
  const CSServiceHooks saved = GetCSServiceHooks();
  CSServiceHooks second = saved;
  second.diameterDisplaySuppressed = [] { return true; };
  SetCSServiceHooks(second);
  GetAxisLabel(out->D1, cs, 1, false);
  GetAxisLabel(out->DM1, ref, 1, false);
  SetCSServiceHooks(saved);
}

void SetAxisLabelWindowHooks(const AxisLabelWindowHooks& hooks) { gAxisWindows = hooks; }
void SetAxisLabelPartOpenHook(bool (*hook)()) { gAxisPartOpen = hook; }

// The texts are gathered once, so all windows updated in a call agree. A number that is not in
// kAxisWindows sets no texts, but the refresh hooks still run.
void UpdateAxisLabels(int16_t window) {
  if (!PartIsOpen()) return;
  AxisLabelTexts t;
  GetAxisLabelTexts(&t);
  if (gAxisWindows.refreshProcessTabs) gAxisWindows.refreshProcessTabs();
  for (int16_t w : kAxisWindows) {
    if (window != kAllWindows && window != w) continue;
    ApplyTexts(w, t);
  }
  if (gAxisWindows.refreshWindow) gAxisWindows.refreshWindow(window);
  if (gAxisWindows.updateProcessDialogs) gAxisWindows.updateProcessDialogs();
  if (gAxisWindows.refreshStatus) gAxisWindows.refreshStatus();
}

void SetCSWindowCaption() {
  if (!gAxisWindows.setWindowTitle) return;
  Str255 title;
  CToP(title, GetCSNameString(GetCurCS(), true));
  gAxisWindows.setWindowTitle(kCSListWindow, title);
}

void SetWGWindowCaption() {
  if (!gAxisWindows.isOpen || !gAxisWindows.isOpen(kWGListWindow) || !gAxisWindows.setWindowTitle) return;
  Str255 title;
  CToP(title, GetWGNameString(GetCurWG(), true, false));
  gAxisWindows.setWindowTitle(kWGListWindow, title);
}

// The write position never passes the read position, so no second buffer is needed. Only the space
// character is dropped; tabs stay.
void RemoveBlanks(char* text) {
  if (text == nullptr) return;
  char* out = text;
  for (char* p = text; *p; ++p) {
    if (*p != ' ') *out++ = *p;
  }
  *out = 0;
}

// The cut comes before the reversal, so a longer text keeps its first 255 characters, not its
// last.
void ReverseString(char* text) {
  if (text == nullptr) return;
  const size_t n = std::min<size_t>(std::strlen(text), 255);
  text[n] = 0;
  std::reverse(text, text + n);
}

// With prefix \"L\", \"L12\" becomes \" 12\" and the answer is true. Without a match the buffer is
// unchanged. It must hold 256 bytes, since the result is written with that limit.
bool StripLabelPrefix(char* buffer, const char* prefix, int16_t number, bool reversed) {
  if (buffer == nullptr) return false;
  std::string p = prefix ? prefix : "";
  if (p.empty() || std::strncmp(buffer, p.c_str(), p.size()) != 0) {
    char text[256];
    getlocalresstr(text, 143, number);
    RemoveBlanks(text);
    if (reversed) ReverseString(text);
    p = text;
    if (p.empty() || std::strncmp(buffer, p.c_str(), p.size()) != 0) return false;
  }
  // The rest is copied out first because snprintf must not read from the buffer it is writing to.
  const std::string rest = std::string(buffer + p.size());
  std::snprintf(buffer, 256, " %s", rest.c_str());
  return true;
}
