// The internal interface's thumbnail of a solid.
#include "plugins/internal/qvi.h"
#include "solids/table/solid_table.h"
#include "solids/windows/bag_thumbnails.h"

int32_t qvi_GetSolidThumbnail(int32_t solid, void** out) {
  if (solid < 1 || solid > SolidCount() || !IsSolidLive(solid)) return -1;
  if (!out) return -2;
  *out = MakeSolidThumbnailBitmap(solid, false);
  return 0;
}
