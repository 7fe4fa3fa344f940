#include "ui/dialogs/cadpalette/palette_levels.h"

#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cadpalette/construction_prompt.h"
#include "ui/dialogs/cadpalette/palette_tools.h"

int32_t CADMainItemFunction(int16_t item) {
  switch (item) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 6;
    case 5: return 7;
    case 6: return 4;
    case 7: return 8;
    case 8: return 5;
    case 9: return 9;
    case 19: return 12;
    case 20: return 11;
    default: return kNoPaletteFunction;
  }
}

void HandleCADPaletteItem(int16_t item) {
  const int32_t f = CADMainItemFunction(item);
  if (f == 0 || f == 1 || f == 2) {
    // Points, lines, circles: the tool kind is the function; with nothing fitting selected the
    // kind's sub-palette shows its tools.
    SetCurrentCADSubPalette(f);
    if (!StartConstructionPrompt(f)) SwitchCADSubPalette();
  } else if (f == 6) {
    SetCurrentCADSubPalette(kShapeTools);
    SwitchCADSubPalette();
  }
}

void RegisterCADPaletteLevels() {
  RegisterCADPalToolHandler(kCADMainSet, HandleCADPaletteItem);
  RegisterCADPalToolHandler(kPointTools, HandlePointTools);
  RegisterCADPalToolHandler(kLineTools, HandleLineTools);
  RegisterCADPalToolHandler(kCircleTools, HandleCircleTools);
  RegisterCADPalToolHandler(kChainTools, HandleChainTools);
  RegisterCADPalToolHandler(kShapeTools, HandleShapeTools);
}
