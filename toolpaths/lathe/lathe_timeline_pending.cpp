#include "toolpaths/lathe/lathe_timeline.h"

#include "pathdata/regions/path_region.h"
#include "toolpaths/lathestock/lathe_stock.h"

// Until the in-process stock is kept, every operation of a work piece starts from its initial
// outline.
bool GetLatheStockAtOp(int32_t w, int16_t, bool, CPathRgn& stock) {
  return LoadLatheInitialStock(w, stock);
}
