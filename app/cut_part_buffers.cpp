/*
 * Fills the solid modeller's start-up and database hooks with the render's buffer functions, and
 * gives the solid thumbnails their renderer. Both hook tables are read, changed and set back
 * whole, so the members set elsewhere survive.
 */
#include "app/cut_part_buffers.h"

#include "app/window_table.h"
#include "display/cutpart/poly_render.h"
#include "display/cutpart/solid_port.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/render_ports.h"
#include "solids/table/modeller_library.h"
#include "solids/table/modeller_startup.h"
#include "solids/windows/solid_thumbnails.h"

void WireCutPartBuffers() {
  SolidStartupHooks start = GetSolidStartupHooks();
  start.allocRasterBuffers = [](const Rect& port) { AllocRasterBuffers(port); };
  start.freeRasterBuffers = FreeRasterBuffers;
  start.mainPortRect = [](Rect* out) {
    // Without window 0 there is no port to measure: out stays untouched and the answer is false.
    WindowPtr w = GetWindowOfNumber(0);
    if (!w) return false;
    *out = w->portRect;
    return true;
  };
  // Solid thumbnails are rendered into it.
  start.openSolidPicturePort = OpenSolidPicturePort;
  SetSolidStartupHooks(start);
  SetSolidThumbnailRenderer(RenderSolidPicture);
  ModellerDatabaseHooks db = GetModellerDatabaseHooks();
  // Made only while the geometry window is there to size them; a render opens them itself.
  db.openCutPartBuffer = [] {
    // The second test keeps ports that a render has already opened from being opened again.
    if (GetGeoWindow() && !RenderPortsOpen()) OpenRenderPort();
  };
  db.closeCutPartBuffer = CloseRenderPort;
  db.freeRasterBuffers = FreeRasterBuffers;
  SetModellerDatabaseHooks(db);
}
