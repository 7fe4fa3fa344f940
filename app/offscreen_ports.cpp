#include "app/offscreen_ports.h"

#include <cstdint>

#include "app/toolbox_setup.h"

void ClosePaletteOffscreenPorts() {
  // The control definition's check and radio glyphs are published from these ports: they must
  // not outlive them, or the next check drawn copies from freed memory.
  for (int i = 0; i < 4; ++i)
    for (const OffscreenPortRec& rec : gPaletteOffscreenPorts)
      if (rec.port && gTKGlobals.pictures[i] == uint64_t(reinterpret_cast<uintptr_t>(rec.port)))
        gTKGlobals.pictures[i] = 0;
  for (OffscreenPortRec& rec : gPaletteOffscreenPorts) CloseOffscreenPort(&rec);
}
