#include "plugins/api/hole/hole_segment_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "plugins/api/qv_plugin.h"
#include "services/alerts.h"
#include "ui/processdlg/hole_segment_menu.h"

namespace {

constexpr size_t kTextRoom = 256;  // 255 characters and the terminator
constexpr double kTaperLimit = 1e-4;
constexpr double kMmPerInch = 25.4;

// Reads one conversion after its '%' at f[i]: flags, a width and a precision of at most two
// digits each, then the letter. Returns the letter (0 when it is not one) and moves i past it.
char ConversionLetter(const char* f, size_t& i) {
  while (f[i] && std::strchr("-+ 0#", f[i])) ++i;
  for (int d = 0; d < 2 && f[i] >= '0' && f[i] <= '9'; ++d) ++i;
  if (f[i] == '.') {
    ++i;
    for (int d = 0; d < 2 && f[i] >= '0' && f[i] <= '9'; ++d) ++i;
  }
  return f[i] ? f[i++] : 0;
}

// True when the format takes exactly an int and then a double, with "%%" allowed anywhere.
bool TakesNumberThenValue(const char* f) {
  int taken = 0;
  for (size_t i = 0; f[i];) {
    if (f[i] != '%') {
      ++i;
      continue;
    }
    ++i;
    if (f[i] == '%') {
      ++i;
      continue;
    }
    const char c = ConversionLetter(f, i);
    if (taken == 0 && (c == 'd' || c == 'i')) {
      taken = 1;
    } else if (taken == 1 && c && std::strchr("fFgGeE", c)) {
      taken = 2;
    } else {
      return false;
    }
  }
  return taken == 2;
}

void WriteTitle(char* text, int16_t format, int32_t segment, double value) {
  char f[kTextRoom] = {};
  getlocalresstr(f, kHoleSegmentTitles, format);
  f[kTextRoom - 1] = 0;
  if (!TakesNumberThenValue(f)) std::strcpy(f, "%d: %g");
  std::snprintf(text, kTextRoom, f, int(segment), value);
}

}  // namespace

int32_t HoleSegmentText(int32_t hole, int32_t segment, int32_t inch, char* text) {
  if (!text) return -3;
  text[0] = 0;
  int32_t shape = 0;
  double data[6] = {};
  uint8_t threaded = 0;
  const int32_t read = qv_GetHoleFeatureSegmentData(hole, segment, &shape, data, &threaded);
  // The data call refuses a shape outside 1 to 3 after finding the segment: such a segment has
  // no title, which is not the same as a segment that is not there.
  if (read == -6) return -2;
  if (read != 0) return -1;
  const double taper = data[3], perInch = data[4], pitch = data[5];
  if (std::fabs(taper) > kTaperLimit) {
    WriteTitle(text, 1, segment, taper);
    return 0;
  }
  if (threaded) {
    if (inch)
      WriteTitle(text, 2, segment, std::round(perInch));
    else
      WriteTitle(text, 3, segment, pitch);
    return 0;
  }
  int32_t units = 0;
  if (qv_GetPartInfoI(6, &units) != 0) return -1;
  const bool partInch = units == 1;
  double diameter = data[1];
  if (inch && !partInch) diameter /= kMmPerInch;
  if (!inch && partInch) diameter *= kMmPerInch;
  static const int16_t kInch[3] = {4, 8, 6}, kMetric[3] = {5, 9, 7};
  if (shape < 1 || shape > 3) return -2;
  WriteTitle(text, (inch ? kInch : kMetric)[shape - 1], segment, diameter);
  return 0;
}

extern "C" int32_t qv_CreateHFSegmentPopUpItem(int32_t hole, int32_t segment, int32_t inch, char* text) {
  return HoleSegmentText(hole, segment, inch, text);
}

void InstallHoleSegmentMenuTitles() {
  HoleSegmentMenuHooks hooks = GetHoleSegmentMenuHooks();
  hooks.segmentTitle = &HoleSegmentText;
  SetHoleSegmentMenuHooks(hooks);
}
