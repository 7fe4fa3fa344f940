// The CAM palette's custom process tiles as plug-ins reach them by row and column: row 2 the
// second (lathe) row, -1 the row the palette shows, any other non-zero value the first row; for
// the removal 0 means both rows. Names come back with at most 255 characters and a NUL.
#include <cstdint>

#include "plugins/api/qv_plugin.h"
#include "ui/dialogs/cam_pal_custom_tiles.h"

extern "C" {

int32_t qv_DeleteCamPalCustomProcEx(int32_t row, int32_t position) { return CamPalDeleteCustomProc(row, position); }

int32_t qv_GetCamPalCustomProcNumEx(int32_t row) { return CamPalGetCustomProcCount(row); }
int32_t qv_GetCamPalCustomProcNum(void) { return CamPalGetCustomProcCount(0); }

int32_t qv_GetCamPalCustomProcNameEx(int32_t row, int32_t column, char* name) {
  return CamPalGetCustomProcName(row, column, name);
}
int32_t qv_GetCamPalCustomProcName(int32_t column, char* name) { return CamPalGetCustomProcName(0, column, name); }

int32_t qv_GetCamPalCustomProcInfo(int32_t row, int32_t column, char* name, qv_cam_pal_proc* callback, void** data,
                                   int32_t* value) {
  return CamPalGetCustomProcInfo(row, column, name, callback, data, value);
}

int32_t qv_GetCamPalCustomProcVisibility(int32_t row, int32_t column, int32_t* visibility) {
  return CamPalGetCustomProcVisibility(row, column, visibility);
}
int32_t qv_GetCamPalCustomProcVisibilityMask(int32_t row, int32_t column, int32_t* mask) {
  return CamPalGetCustomProcVisibilityMask(row, column, mask);
}

}  // extern "C"
