// Pictures of the part a plug-in writes: the geometry window or the cut-part render as an 8-bit
// BMP file over the program's image palette, and the part's preview as a bitmap.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "display/cutpart/render_colors.h"
#include "display/geowindow/geo_ports.h"
#include "document/part_preview.h"
#include "platform/memory.h"
#include "display/geowindow/geo_repaint.h"
#include "display/geowindow/render_ports.h"
#include "display/playback/playback_control.h"
#include "display/playback/render_plugin_calls.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "plugins/api/api_files.h"
#include "plugins/api/file/save_image.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/simbridge/sim_bridge.h"

namespace {

// The palette index nearest to a colour (squared distance), the first of equals.
uint8_t NearestIndex(const uint8_t palette[1024], uint32_t rgb) {
  const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
  int best = 0;
  long bestD = -1;
  for (int i = 0; i < 256; ++i) {
    const uint8_t* e = palette + 4 * i;  // blue, green, red, 0
    const long d = long(e[2] - r) * (e[2] - r) + long(e[1] - g) * (e[1] - g) + long(e[0] - b) * (e[0] - b);
    if (bestD < 0 || d < bestD) best = i, bestD = d;
  }
  return uint8_t(best);
}

}  // namespace

int32_t WriteImageAsBmp(const char* path, const PixMap& source, bool whiteForZero) {
  if (!path || !source.baseAddr) return -1;
  const int32_t width = source.bounds.right - source.bounds.left;
  const int32_t height = source.bounds.bottom - source.bounds.top;
  const int32_t rowBytes = source.rowBytes & 0x3FFF;
  if (width <= 0 || height <= 0) return -1;
  uint8_t palette[1024];
  if (!LoadImagePalette(palette)) return -1;  // before any file is made
  // The picture as 8-bit pixels: an 8-bit image as it is, a 32-bit one through the palette.
  const int32_t outRow = width;
  std::vector<uint8_t> pixels(size_t(outRow) * size_t(height));
  const auto* base = reinterpret_cast<const uint8_t*>(source.baseAddr);
  if (source.pixelSize == 8) {
    if (rowBytes < width) return -1;
    for (int32_t y = 0; y < height; ++y) std::memcpy(&pixels[size_t(y) * outRow], base + size_t(y) * rowBytes, size_t(width));
  } else if (source.pixelSize == 32) {
    if (rowBytes < 4 * width) return -1;
    std::unordered_map<uint32_t, uint8_t> seen;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = base + size_t(y) * rowBytes + 4 * size_t(x);
        const uint32_t rgb = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        auto it = seen.find(rgb);
        if (it == seen.end()) it = seen.emplace(rgb, NearestIndex(palette, rgb)).first;
        pixels[size_t(y) * outRow + size_t(x)] = it->second;
      }
  } else {
    return -1;
  }
  if (whiteForZero)
    for (uint8_t& v : pixels)
      if (v == 0) v = 255;
  PixMap map{};
  map.baseAddr = reinterpret_cast<Ptr>(pixels.data());
  map.rowBytes = int16_t(0x8000 | outRow);
  map.bounds = Rect{0, 0, int16_t(height), int16_t(width)};
  map.pixelSize = 8;
  map.cmpCount = 1;
  map.cmpSize = 8;
  return WriteOffscreenBmp(path, &map);
}

namespace {

// With fit the view is zoomed to the part for the picture and put back after it.
class FitForPicture {
 public:
  explicit FitForPicture(bool fit) : on_(fit) {
    if (!on_) return;
    saved_ = CurrentView();
    qv_ZoomView(0);
  }
  ~FitForPicture() {
    if (!on_) return;
    CurrentView() = saved_;
    ClearViewMatrixCache();
    RedrawAfterViewChange(false, true);
  }
  FitForPicture(const FitForPicture&) = delete;
  FitForPicture& operator=(const FitForPicture&) = delete;

 private:
  bool on_;
  ViewRecord saved_{};
};

// A copy of a port's pixels: the picture outlives the display state it was taken in (the render
// ports close when the render is switched off).
struct HeldPicture {
  std::vector<uint8_t> bytes;
  PixMap map{};
  bool taken = false;
};

bool TakePicture(CGrafPtr port, HeldPicture& out) {
  if (!port) return false;
  PixMapHandle pm = GetPortPixMap(port);
  if (!pm || !*pm || !(*pm)->baseAddr) return false;
  const PixMap& src = **pm;
  const int32_t rows = src.bounds.bottom - src.bounds.top;
  const int32_t rowBytes = src.rowBytes & 0x3FFF;
  if (rows <= 0 || rowBytes <= 0) return false;
  out.bytes.assign(reinterpret_cast<const uint8_t*>(src.baseAddr),
                   reinterpret_cast<const uint8_t*>(src.baseAddr) + size_t(rows) * size_t(rowBytes));
  out.map = src;
  out.map.baseAddr = reinterpret_cast<Ptr>(out.bytes.data());
  out.taken = true;
  return true;
}

// A render is there: its ports are open or the render is shown.
bool RenderExists() { return RenderPortsOpen() || IsRenderMode(); }

// The render's final picture (the stock with the tools), else its working one; the ports the
// render draws into (the geometry window's own while its render ports are not open).
bool TakeRenderPicture(HeldPicture& out) {
  if (!RenderExists()) return false;
  return TakePicture(RenderToolsPort(), out) || TakePicture(RenderCleanPort(), out);
}

// The machine simulation is the preferred playback and its module is there; otherwise the
// program's own render plays, as for qv_StartRender.
bool SimulationPlays() {
  const RenderPluginHooks& h = GetRenderPluginHooks();
  return h.simModePref && h.simModePref() != 0 && h.simLoaded && h.simLoaded();
}

}  // namespace

int32_t qv_SaveImage(int32_t source, int32_t flags, const char* path) {
  if (!path || !*path) return -2;
  const bool fit = (flags & 0x100) != 0;
  HeldPicture picture;
  if (source != 0) {
    // The geometry window: drawn without the render over it.
    const bool rendering = IsRenderMode();
    if (rendering) qv_SetDisplayState(0, 0);
    {
      FitForPicture view(fit);
      if (CGrafPtr offscreen = GetGeoOffscreenPort()) {
        // Everything drawn into the offscreen image first, so that the file shows the whole window.
        RedrawGeoWindow(kGeoWindowSlot, true, false);
        TakePicture(offscreen, picture);
      }
    }
    if (rendering) {
      qv_SetDisplayState(0, 1);
      ZMKXFlushWinEvents(0xFFFF);
    }
  } else if (IsGeomWinControlMode()) {
    // The machine simulation holds the window: its own picture when it can give one.
    {
      FitForPicture view(fit);
      if (SimSaveImage(path)) return 0;
    }
    TakeRenderPicture(picture);
  } else if (SimulationPlays()) {
    qv_SetDisplayState(0, 1);
    bool saved = false;
    {
      FitForPicture view(fit);
      saved = SimSaveImage(path);
    }
    if (!saved) TakeRenderPicture(picture);
    qv_SetDisplayState(0, 0);
    if (saved) return 0;
  } else if (!RenderExists()) {
    // No render yet: one is made for the picture and the display put back as it was.
    qv_PushDisplayState();
    qv_InitRenderEx(0);
    {
      FitForPicture view(fit);
      qv_StartRender(0, 0);
      TakeRenderPicture(picture);
    }
    qv_PopDisplayState();
  } else {
    TakeRenderPicture(picture);
  }
  if (!picture.taken) return -1;
  const int32_t rc = WriteImageAsBmp(path, picture.map, (flags & 0xFF) != 0);
  ZMKXFlushWinEvents(0xFFFF);
  return rc;
}

int32_t qv_GetPartPreviewBitmap(void** bitmap) {
  if (!bitmap) return -1;
  *bitmap = nullptr;
  Handle h = GetPartPreviewBitmap();
  if (!h) return -1;
  // The plug-in frees it as any block of the C library.
  const size_t size = size_t(GetHandleSize(h));
  void* copy = std::malloc(size);
  if (copy) std::memcpy(copy, *h, size);
  DisposeHandle(h);
  if (!copy) return -1;
  *bitmap = copy;
  return 0;
}

void InstallPluginPictureHooks() {
  RenderPluginHooks h = GetRenderPluginHooks();
  h.saveRenderImage = [](int32_t flags, const char* path) { return qv_SaveImage(0, flags, path); };
  SetRenderPluginHooks(h);
}

int32_t qv_SaveOpImages(int32_t, int32_t flags, const char* prefix, const char* end) {
  return SaveOpImagesForPlugin(flags, prefix, end);
}
