#include "app/offscreen_ports.h"

#include <cstdint>

#include "app/toolbox_setup.h"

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

void ClosePaletteOffscreenPorts() {
  // The control definition's check and radio glyphs are published from these ports: they must
  // not outlive them, or the next check drawn copies from freed memory.
  for (int i = 0; i < 4; ++i)
    for (const OffscreenPortRec& rec : gPaletteOffscreenPorts)
      if (rec.port && gTKGlobals.pictures[i] == uint64_t(reinterpret_cast<uintptr_t>(rec.port)))
        gTKGlobals.pictures[i] = 0;
  for (OffscreenPortRec& rec : gPaletteOffscreenPorts) CloseOffscreenPort(&rec);
}
