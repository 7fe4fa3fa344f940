#include "app/cam_pal_wiring.h"

#include "app/actions_palette.h"
#include "app/cam_palette.h"
#include "pathdata/regions/selected_shapes.h"
#include "toolkit/items/dlog_items.h"
#include "ui/dialogs/cam_pal.h"

void WireCAMPalette() {
  CamPalHooks pal = GetCamPalHooks();
  pal.itemHit = [](int16_t item, const EventRecord* event) { HandleCAMPaletteItem(item, event, false); };
  SetCamPalHooks(pal);
  // The actions palette's CAM button makes the palette and puts it with its lists.
  ActionsPaletteHooks actions = GetActionsPaletteHooks();
  actions.createCAMPalette = [](bool withLists) { OpenNewDialog(new CCAMPal(withLists)); };
  actions.placeCAMPalette = [] { PlaceCamPalette(); };
  SetActionsPaletteHooks(actions);
  // The palette's items answer their own enabled state while it is open.
  CAMPaletteHooks cam = GetCAMPaletteHooks();
  cam.itemEnabled = [](int16_t item) { return !CurrentCAMPal() || TKIsItemEnabled(kCamPalWindow, item); };
  SetCAMPaletteHooks(cam);
  ShapeServiceHooks shapes = GetShapeServiceHooks();
  shapes.camPaletteOpen = [] { return IsCAMPalOpen(); };
  shapes.paletteIsLathe = [] { return CurTypeLathe(); };
  SetShapeServiceHooks(shapes);
}
