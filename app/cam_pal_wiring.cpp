#include "app/cam_pal_wiring.h"

#include <algorithm>

#include "app/actions_palette.h"
#include "app/cam_palette.h"
#include "app/tile_lists.h"
#include "app/window_table.h"
#include "display/cutpart/solid_port.h"
#include "display/opengl/solid_drawing.h"
#include "document/processes/process_files.h"
#include "machine/machlist/machine_select.h"
#include "pathdata/regions/selected_shapes.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/dialogs/cam_pal_link.h"
#include "ui/dialogs/cam_custom_solid_mode.h"

void WireCAMPalette() {
  CamPalHooks pal = GetCamPalHooks();
  pal.itemHit = [](int16_t item, const EventRecord* event) { HandleCAMPaletteItem(item, event, false); };
  SetCamPalHooks(pal);
  LinkCamPalCustomTiles();
  // The actions palette's CAM button makes the palette and puts it with its lists.
  ActionsPaletteHooks actions = GetActionsPaletteHooks();
  actions.createCAMPalette = [](bool withLists) { OpenNewDialog(new CCAMPal(withLists)); };
  actions.placeCAMPalette = [] { PlaceCamPalette(); };
  SetActionsPaletteHooks(actions);
  // The palette's items answer their own enabled state while it is open.
  CAMPaletteHooks cam = GetCAMPaletteHooks();
  cam.itemEnabled = [](int16_t item) { return !CurrentCAMPal() || TKIsItemEnabled(kCamPalWindow, item); };
  cam.assignDroppedTile = AssignDroppedPaletteTile;
  SetCAMPaletteHooks(cam);
  ShapeServiceHooks shapes = GetShapeServiceHooks();
  shapes.camPaletteOpen = [] { return IsCAMPalOpen(); };
  shapes.paletteIsLathe = [] { return CurTypeLathe(); };
  SetShapeServiceHooks(shapes);
  SetCamPaletteOpenHook([] { return IsCAMPalOpen(); });
  // A listed face of another mark than 0 to 2 is shaded in the colour its custom mode holds.
  SetFaceMarkColourHook([](int32_t mark, uint8_t rgb[3]) {
    CamSolidModeColor c;
    if (mark < 3 || !GetCamCustomSolidMode().GetModeColor(mark, &c)) return false;
    const float v[3] = {c.red, c.green, c.blue};
    for (int i = 0; i < 3; ++i) rgb[i] = uint8_t(std::clamp(v[i], 0.0f, 1.0f) * 255 + 0.5f);
    return true;
  });
  TileListHooks tiles = GetTileListHooks();
  tiles.updateCAMPaletteItems = UpdateCAMPaletteItems;
  SetTileListHooks(tiles);
  // A process file read on a live-tooling machine shows its first process's machine type.
  ProcessFileHooks files = GetProcessFileHooks();
  files.setCamPaletteType = [](int32_t type) {
    GetCAMPalette().machineType = type == 1 ? 1 : 0;
    if (CurrentCAMPal()) SetCamPalMachineType(type == 1, false);
  };
  files.updateCamPaletteItems = UpdateCAMPaletteItems;
  SetProcessFileHooks(files);
  // A new machine gives the open palette's tiles their pictures again.
  MachineChangeHooks machine = GetMachineChangeHooks();
  machine.camPalettePictures = [] {
    CCAMPal* palette = CurrentCAMPal();
    if (!palette || !IsCAMPalOpen()) return;
    palette->UpdateItemPictures();
    if (WindowPtr w = GetWindowOfNumber(kCamPalWindow)) InvalWindowRect(w, &w->portRect);
  };
  SetMachineChangeHooks(machine);
  CamPalHooks pal2 = GetCamPalHooks();
  pal2.updateItems = UpdateCAMPaletteItems;
  pal2.resetProcesses = ResetPaletteProcesses;
  pal2.toggleActionsItem = ToggleActionsItem;
  pal2.closeWindow = CloseWindowByNumber;
  SetCamPalHooks(pal2);
  WireSimulationModePref();
}
