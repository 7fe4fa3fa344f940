#include "app/lathe_stock_wiring.h"

#include "machine/stockoutline/wp_stock_outline.h"
#include "machine/workpieces/wp_table.h"
#include "toolpaths/lathe/auto_clearances.h"
#include "toolpaths/lathefinish/finish_region.h"
#include "toolpaths/lathestock/lathe_stock.h"

void WireLatheStock() {
  LatheStockHooks hooks = GetLatheStockHooks();
  hooks.ensureWPStockOutline = &EnsureWPStockOutline;
  SetLatheStockHooks(hooks);
  FinishRegionHooks finish;
  finish.wpStockBox = &GetWPStockBox;
  SetFinishRegionHooks(finish);
  // Edits below the toolpaths ask for the automatic clearances, and the iterator, the path
  // cache, playback and posting bring them up to date, through the operation services.
  InstallAutoClearances();
}
