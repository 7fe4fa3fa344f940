#include "app/lathe_stock_wiring.h"

#include "display/geowindow/geo_repaint.h"
#include "geometry/geo_services.h"
#include "pathdata/extents/geo_extents.h"
#include "machine/workpieces/wp_table.h"
#include "toolpaths/lathe/auto_clearances.h"
#include "toolpaths/lathefinish/finish_region.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/solidsupport/stock_paths.h"
#include "toolpaths/solidsupport/stock_sections.h"

void WireLatheStock() {
  LatheStockHooks hooks = GetLatheStockHooks();
  // The stored stock path of every kind of work piece; a lathe work piece without a stock solid
  // or stock workgroup still gets the bar of its stock box.
  hooks.ensureWPStockOutline = &EnsureWPStockPath;
  SetLatheStockHooks(hooks);
  StockPathHooks paths;
  paths.setRenderCurrent = &SetRenderCurrent;
  SetStockPathHooks(paths);
  GeoServiceHooks geo = GetGeoServiceHooks();
  geo.resetWorkpiecePaths = &ResetWorkpiecePaths;
  SetGeoServiceHooks(geo);
  ShrinkWrapHooks wrap = GetShrinkWrapHooks();
  wrap.resetWorkpiecePaths = &ResetWorkpiecePaths;
  SetShrinkWrapHooks(wrap);
  InstallStockSections();
  // The geometry window's CS profile is the stock's outline in the CS plane.
  InstallStockProfile();
  FinishRegionHooks finish;
  finish.wpStockBox = &GetWPStockBox;
  SetFinishRegionHooks(finish);
  // Edits below the toolpaths ask for the automatic clearances, and the iterator, the path
  // cache, playback and posting bring them up to date, through the operation services.
  InstallAutoClearances();
}
