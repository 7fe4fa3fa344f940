#include "display/geowindow/display_options.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "geometry/axis_labels.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "platform/port_services.h"
#include "services/alerts.h"

namespace {

struct Options {
  bool points = true;
  bool option50 = true;
  bool outlines = true;
  bool labels = false;
  bool idleRepaint = true;
  int32_t customMode = 0;
  int32_t pickAperture = 2;
  uint8_t capture = 0;
  int16_t dimFont = 0;
  int16_t dimSize = 12;
  std::string dimName;
  std::map<int16_t, int32_t> bar{{5, 1}, {7, 1}, {11, 0}, {14, 1}, {23, 1}};
};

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
uint8_t* GetGeoCaptureFlag() { return &O().capture; }

int16_t GetDimFontNumber() { return O().dimFont; }
int16_t GetDimFontSize() { return O().dimSize; }
const std::string& GetDimFontName() { return O().dimName; }
void SetDimFont(const char* name, int16_t size) {
  O().dimName = name ? name : "";
  O().dimFont = OSKRegisterFont(O().dimName.c_str(), 3);
  O().dimSize = size;
}

int32_t GetDisplayBarItem(int16_t item) {
  auto it = O().bar.find(item);
  return it == O().bar.end() ? 0 : it->second;
}
void SetDisplayBarItem(int16_t item, int32_t value) { O().bar[item] = value; }
bool IsDisplayBarItem5On() { return GetDisplayBarItem(5) != 0; }
bool IsDisplayBarItem14On() { return GetDisplayBarItem(14) != 0; }
bool IsDisplayBarItem23On() { return GetDisplayBarItem(23) != 0; }
bool IsDisplayBarItem6And7On() { return GetDisplayBarItem(6) != 0 && GetDisplayBarItem(7) != 0; }

void ResetDisplayOptions() { O() = Options{}; }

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
void (*gAxisWindows)(int16_t) = nullptr;
bool (*gAxisPartOpen)() = nullptr;
}  // namespace

StringPtr GetAxisLabel(StringPtr buffer, int16_t cs, int32_t axis, bool longForm) {
  if (buffer == nullptr) return buffer;
  if (longForm && IsWrapActive(cs)) return GetWrapAxisLabelStr(buffer, cs, axis, nullptr);
  return GetAxisLabelStr(buffer, cs, axis, false, nullptr, nullptr);
}

void SetAxisLabelWindowsHook(void (*hook)(int16_t window)) { gAxisWindows = hook; }
void SetAxisLabelPartOpenHook(bool (*hook)()) { gAxisPartOpen = hook; }

void UpdateAxisLabels(int16_t window) {
  if (gAxisPartOpen == nullptr || !gAxisPartOpen()) return;
  if (gAxisWindows) gAxisWindows(window);
}

void RemoveBlanks(char* text) {
  if (text == nullptr) return;
  char* out = text;
  for (char* p = text; *p; ++p) {
    if (*p != ' ') *out++ = *p;
  }
  *out = 0;
}

void ReverseString(char* text) {
  if (text == nullptr) return;
  const size_t n = std::min<size_t>(std::strlen(text), 255);
  text[n] = 0;
  std::reverse(text, text + n);
}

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
  const std::string rest = std::string(buffer + p.size());
  std::snprintf(buffer, 256, " %s", rest.c_str());
  return true;
}
