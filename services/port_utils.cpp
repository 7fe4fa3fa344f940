/*
 * Wraps toolbox drawing and dialog calls so that borrowed port state is given back. Colour calls
 * act on the current port, so each function that changes a colour or the port reads the old
 * setting first; only SetWindowColors leaves its new colours in place, on the window's own port.
 * The installed window lookup is the one thing remembered between calls. Both file dialogs run
 * through a single template that recolours the window-manager port around them. The region
 * conversion collects pixel runs in a fixed-size table and passes them to UniteRunRects batch by
 * batch.
 */
#include "services/port_utils.h"

#include "platform/memory.h"

#include <algorithm>

namespace {

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr int16_t kDialogFaceColor = 11;   // window and dialog background
constexpr int16_t kWindowBackColor = 11;
constexpr int16_t kWindowForeColor = 15;

WindowNumberLookup gWindowLookup = nullptr;

// Runs a dialog with the window-manager port's background in the dialog grey; the current port
// is left as it was on both sides of the dialog.
template <typename Run>
void WithDialogBackground(Run run) {
  GrafPtr wmgr = LMGetWMgrPort();
  GrafPtr previous = nullptr;
  GetPort(&previous);
  // White is only a placeholder: the restore below needs a non-null port equal to wmgr, and in
  // that case GetBackColor has already filled saved.
  RGBColor saved = kWhite;
  if (wmgr) {
    ZMKSetPort(wmgr);
    GetBackColor(&saved);
    const RGBColor face = ZmkColor(kDialogFaceColor);
    RGBBackColor(&face);
    // The dialog must start with the caller's port current, not the window-manager port.
    ZMKSetPort(previous);
  }
  run();
  // The dialog may have changed the current port; the window-manager port is fetched again in
  // case the screen was made again while it ran.
  GetPort(&previous);
  // From here previous holds the port the dialog left current, so the switch below does not undo
  // the dialog's choice. If the window-manager port is now a different one, saved belongs to the
  // old port and is not written.
  if (GrafPtr after = LMGetWMgrPort(); after && after == wmgr) {
    ZMKSetPort(after);
    RGBBackColor(&saved);
    ZMKSetPort(previous);
  }
}

}  // namespace

void CopyBitsNormColors(GrafPtr srcPort, GrafPtr dstPort, const Rect* srcRect,
                        const Rect* dstRect, int16_t mode, RgnHandle maskRgn) {
  // maskRgn is not part of this test: CopyBits accepts a null mask region and then applies no
  // extra clipping.
  if (!srcPort || !dstPort || !srcRect || !dstRect) return;
  // CopyBits colours the copy with the current port's colours.
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  RGBForeColor(&kBlack);
  RGBBackColor(&kWhite);
  CopyBits(GetPortBitMapForCopyBits(srcPort), GetPortBitMapForCopyBits(dstPort), srcRect, dstRect,
           mode, maskRgn);
  RGBForeColor(&fore);
  RGBBackColor(&back);
}

void CopyMaskBits(GrafPtr srcPort, GrafPtr maskPort, GrafPtr dstPort, const Rect* srcRect,
                  const Rect* maskRect, const Rect* dstRect) {
  if (!srcPort || !maskPort || !dstPort || !srcRect || !maskRect || !dstRect) return;
  CopyMask(GetPortBitMapForCopyBits(srcPort), GetPortBitMapForCopyBits(maskPort),
           GetPortBitMapForCopyBits(dstPort), srcRect, maskRect, dstRect);
}

Rect GetPortBoundsRect(GrafPtr port) {
  if (!port) return Rect{0, 0, 0, 0};
  // This test has to come first, because the later branches use fields that hold only for a colour
  // port. A rowBytes of 0x0050 has both top bits clear, so the bit map's own bounds are returned.
  if ((port->portBits.rowBytes & 0xC000) == 0) return port->portBits.bounds;
  if (ZMKXGetNativeMode()) return port->portRect;
  // Both levels of the handle are checked; a colour port without a pixel map falls back to the
  // bounds in portBits.
  if (port->portPixMap && *port->portPixMap) return (*port->portPixMap)->bounds;
  return port->portBits.bounds;
}

void GetMainDeviceBounds(Rect* bounds) {
  if (!bounds) return;
  GDHandle device = GetMainDevice();
  *bounds = (device && *device) ? (*device)->gdRect : Rect{0, 0, 0, 0};
}

void SetWindowNumberLookup(WindowNumberLookup lookup) { gWindowLookup = lookup; }
WindowPtr LookupWindowNumber(int16_t windowNumber) {
  return gWindowLookup ? gWindowLookup(windowNumber) : nullptr;
}

void SetWindowColors(int16_t windowNumber) {
  if (!gWindowLookup) return;
  WindowPtr window = gWindowLookup(windowNumber);
  if (!window) return;
  RGBColor back, fore;
  switch (windowNumber) {
    case 115:
      back = kBlack;
      fore = kWhite;
      break;
    case 127:
    case 129:
      back = kWhite;
      fore = kBlack;
      break;
    default:
      back = ZmkColor(kWindowBackColor);
      fore = ZmkColor(kWindowForeColor);
      break;
  }
  GrafPtr previous = nullptr;
  GetPort(&previous);
  // The colour calls take no port argument, so the window has to be current while they run.
  ZMKSetPort(window);
  RGBBackColor(&back);
  RGBForeColor(&fore);
  ZMKSetPort(previous);
}

void ColorSFGetFile(Point where, ConstStr255Param prompt, FileFilterProcPtr fileFilter,
                    int16_t numTypes, ConstSFTypeListPtr typeList, DlgHookProcPtr dlgHook,
                    SFReply* reply, int16_t dlgID, ModalFilterProcPtr filterProc) {
  // Capturing by reference is enough because the template calls the lambda before this function
  // returns, while the parameters still exist.
  WithDialogBackground([&] {
    SFPGetFile(where, prompt, fileFilter, numTypes, typeList, dlgHook, reply, dlgID, filterProc);
  });
}

void ColorSFPutFile(Point where, ConstStr255Param prompt, ConstStr255Param origName,
                    DlgHookProcPtr dlgHook, SFReply* reply, int16_t dlgID,
                    ModalFilterProcPtr filterProc) {
  WithDialogBackground(
      [&] { SFPPutFile(where, prompt, origName, dlgHook, reply, dlgID, filterProc); });
}

void ColorSFPutFileStd(Point where, ConstStr255Param prompt, ConstStr255Param origName,
                       DlgHookProcPtr dlgHook, SFReply* reply) {
  ColorSFPutFile(where, prompt, origName, dlgHook, reply, kStdPutDialogID, nullptr);
}

namespace {

// Unites the gathered rectangles into rgn, in the order found.
void UniteRunRects(RgnHandle rgn, const Rect* rects, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    RgnHandle r = NewRgn();
    if (!r) return;
    SetRectRgn(r, rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    // rgn is both a source and the destination, so it grows with each rectangle, and the temporary
    // region can be disposed of at once.
    UnionRgn(rgn, r, rgn);
    DisposeRgn(r);
  }
}

}  // namespace

OSErr BitMapRunsToRegion(RgnHandle rgn, const BitMap* bm) {
  // Emptied before the checks, so the early returns leave an empty region rather than the caller's
  // old contents.
  SetEmptyRgn(rgn);
  if (!bm || !bm->baseAddr) return noErr;
  const int32_t rowBytes = bm->rowBytes;
  const int32_t rows = bm->bounds.bottom;
  // The cap keeps reads inside the row: with rowBytes 2 and a right edge of 20, width becomes 16.
  const int32_t width = std::min<int32_t>(bm->bounds.right, rowBytes * 8);
  if (rowBytes <= 0 || rows <= 0 || width <= 0) return noErr;
  // The table holds one batch; it is emptied into the region whenever it fills, so no run is
  // dropped and nothing is written past it.
  Rect* table = reinterpret_cast<Rect*>(NewPtr(Size(kBitMapRunBatch) * Size(sizeof(Rect))));
  if (!table) return noErr;
  int32_t count = 0;
  const auto* base = reinterpret_cast<const uint8_t*>(bm->baseAddr);
  for (int32_t v = 0; v < rows; ++v) {
    const uint8_t* row = base + size_t(v) * size_t(rowBytes);
    int32_t runStart = -1;
    // The loop goes one step past the last pixel. At h == width clear is false without reading the
    // row, which closes a run touching the right edge. For width 8 and a row byte of 0xF0, the run
    // starts at 4 and closes at 8.
    for (int32_t h = 0; h <= width; ++h) {
      // The leftmost pixel is the high bit of its byte: pixel 10 is in byte 1 under mask 0x20.
      const bool clear = h < width && (row[h >> 3] & (0x80 >> (h & 7))) == 0;
      if (clear && runStart < 0) runStart = h;
      if (!clear && runStart >= 0) {
        if (count == kBitMapRunBatch) {
          UniteRunRects(rgn, table, count);
          count = 0;
        }
        // The fields are top, left, bottom, right, with bottom and right exclusive, so h is the
        // first pixel after the run.
        table[count++] = Rect{int16_t(v), int16_t(runStart), int16_t(v + 1), int16_t(h)};
        runStart = -1;
      }
    }
  }
  // Unites the last, partly filled batch; a count of 0 does nothing.
  UniteRunRects(rgn, table, count);
  DisposePtr(reinterpret_cast<Ptr>(table));
  return noErr;
}
