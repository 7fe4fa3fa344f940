#include "toolpaths/lathe/lathe_timeline.h"

#include "pathdata/regions/path_region.h"
#include "toolpaths/lathestock/lathe_stock.h"

// Until the timeline is kept, every operation of a work piece starts from its initial outline
// and no utility operation moves a part.
void UpdateRunTimeOpOrder() {}
void InvalidateLatheOpTimeline() {}
int32_t GetUtilityOpToWP(int16_t) { return 0; }
int32_t GetUtilityOpFromWP(int16_t) { return 0; }

bool GetLatheStockAtOp(int32_t w, int16_t, bool, CPathRgn& stock) {
  return LoadLatheInitialStock(w, stock);
}
