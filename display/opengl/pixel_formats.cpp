/*
 * Rates the pixel formats of a table and picks the number of the best one. PickPixelFormat scores
 * bitmap and software requests with RatePixelFormat, walking down from the last format, and hands
 * ordinary window requests to PickWindowPixelFormat, which has its own scoring. The force flag is
 * only stored here; neither picker reads it.
 */
#include "display/opengl/pixel_formats.h"

namespace {
bool gForceSoftwareGL = false;
}

void SetForceSoftwareGL(bool on) { gForceSoftwareGL = on; }
bool GetForceSoftwareGL() { return gForceSoftwareGL; }

int32_t RatePixelFormat(const PixelFormatDesc& pfd, int32_t colorBits, bool toBitmap, bool softwareOnly) {
  if (pfd.colorBits != colorBits || !(pfd.flags & kPfdSupportOpenGL) || pfd.depthBits <= 8 || !pfd.rgba) return 0;
  int32_t score;
  if (toBitmap) {
    if (!(pfd.flags & kPfdDrawToBitmap)) return 0;
    score = 1;
  } else {
    if (!(pfd.flags & kPfdDrawToWindow)) return 0;
    score = (pfd.flags & kPfdDoubleBuffer) ? 2 : 1;
  }
  // Among deep buffers the shallower wins: 24 bits add 104, 32 bits add 96, and 16 bits add
  // nothing.
  if (pfd.depthBits >= 24) score += 128 - pfd.depthBits;
  if (pfd.flags & kPfdGenericFormat) {
    if ((pfd.flags & kPfdGenericAccelerated) && softwareOnly) score += 2048;
  } else {
    if (softwareOnly) return 0;
    score += 1024;
  }
  return score;
}

int32_t PickPixelFormat(const PixelFormatTable& table, int32_t colorBits, bool toBitmap, bool softwareOnly) {
  if (!toBitmap && !softwareOnly) return PickWindowPixelFormat(table, colorBits, false, false);
  int32_t best = 0, result = 1;
  for (int32_t i = table.Count(); i >= 1; --i) {
    PixelFormatDesc pfd;
    if (!table.Describe(i, &pfd)) continue;
    const int32_t score = RatePixelFormat(pfd, colorBits, toBitmap, softwareOnly);
    if (score > best) {
      best = score;
      result = i;
    }
  }
  return result;
}

int32_t PickWindowPixelFormat(const PixelFormatTable& table, int32_t colorBits, bool a, bool b) {
  (void)colorBits;
  const int32_t n = table.Count();
  // Below the lowest possible score of 0, so that a format meeting only the requirements still
  // beats the fallback.
  int32_t best = -32, result = 1;
  constexpr uint32_t kNeeded = kPfdDrawToWindow | kPfdSupportOpenGL | kPfdDoubleBuffer;
  for (int32_t i = 1; i <= n; ++i) {
    PixelFormatDesc pfd;
    if (!table.Describe(i, &pfd)) return -1;
    if ((pfd.flags & kNeeded) != kNeeded || !pfd.rgba || pfd.depthBits < 16) continue;
    int32_t score = 0;
    if (pfd.stencilBits) score += 1;
    if (pfd.alphaBits) score += 2;
    if (pfd.reserved == 0) score += 4;
    if (pfd.layerType == 0) score += 8;
    if (pfd.flags & kPfdSwapCopy) score += 16;
    const bool driver = !(pfd.flags & (kPfdGenericFormat | kPfdGenericAccelerated));
    // The 32 outweighs all the other points together (1 + 2 + 4 + 8 + 16 = 31), so the driver
    // question decides first.
    if (driver == (!a && !b)) score += 32;
    if (score > best) {
      best = score;
      result = i;
    }
  }
  // An empty table skips the loop and still has to describe format 1 here.
  PixelFormatDesc last;
  if (!table.Describe(result, &last)) return -1;
  return result;
}
