#include "display/geowindow/display_options.h"

#include <map>

#include "platform/port_services.h"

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
