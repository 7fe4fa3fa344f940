#include "services/offscreen_ports.h"

#include <cstdint>

#include "platform/offscreen_worlds.h"

namespace {

int16_t MainDevicePixelSize() {
  GDHandle gd = GetMainDevice();
  if (!gd || !*gd || !(**gd).gdPMap || !*(**gd).gdPMap) return 32;
  return (**(**gd).gdPMap).pixelSize;
}

}  // namespace

OffscreenPortRec gPaletteOffscreenPorts[kPaletteOffscreenPortCount];

OSErr OpenOffscreenPort(OffscreenPortRec* rec, const Rect* r, bool colour, bool /*pixMapFlag*/,
                        bool eightBit) {
  if (!rec || !r) return paramErr;
  CloseOffscreenPort(rec);
  rec->colour = colour;
  const int16_t depth = colour ? (eightBit ? 8 : MainDevicePixelSize()) : 1;
  // Every row starts on a 32-bit word: RowBytesFor pads the rows to whole words.
  CGrafPtr port = NewOffscreenPortRows(r, depth, RowBytesFor(*r, depth));
  if (!port) return QDError() != noErr ? QDError() : OSErr(memFullErr);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  ClipRect(r);
  EraseRect(r);
  SetPort(saved);
  rec->port = port;
  return noErr;
}

void CloseOffscreenPort(OffscreenPortRec* rec) { DisposeOffscreen(rec); }

void DisposeOffscreen(OffscreenPortRec* rec) {
  if (!rec || !rec->port) return;
  // The current port must never point at freed memory.
  if (GetQDPort() == rec->port) SetPort(LMGetWMgrPort());
  DisposeOffscreenPort(rec->port);
  rec->port = nullptr;
}
