#include "services/offscreen_ports.h"

#include <cstdint>

OffscreenPortRec gPaletteOffscreenPorts[kPaletteOffscreenPortCount];

OSErr OpenOffscreenPort(OffscreenPortRec* rec, const Rect* r, bool colour, bool /*pixMapFlag*/,
                        bool eightBit) {
  if (!rec || !r) return paramErr;
  CloseOffscreenPort(rec);
  rec->colour = colour;
  const int16_t depth = colour ? (eightBit ? 8 : 0) : 1;
  CGrafPtr port = NewOffscreenPort(r, depth);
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
