#include "app/lathe_stock_wiring.h"

#include "machine/stockoutline/wp_stock_outline.h"
#include "machine/workpieces/wp_table.h"
#include "toolpaths/lathefinish/finish_region.h"
#include "toolpaths/lathestock/lathe_stock.h"

void WireLatheStock() {
  LatheStockHooks hooks = GetLatheStockHooks();
  hooks.ensureWPStockOutline = &EnsureWPStockOutline;
  SetLatheStockHooks(hooks);
  FinishRegionHooks finish;
  finish.wpStockBox = &GetWPStockBox;
  SetFinishRegionHooks(finish);
}
