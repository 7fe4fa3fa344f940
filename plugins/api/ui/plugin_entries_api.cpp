// The plug-in entries as plug-ins read them, and the style of the menus the host builds for the
// plug-in being initialised.
#include <algorithm>
#include <cstring>

#include "plugins/api/qv_plugin.h"
#include "plugins/host/plugin_table.h"

namespace {

// A field of the entry into a caller buffer of the size the interface fixes: at most size - 1
// characters and a NUL, whatever the field holds.
void CopyField(char* out, const char* field, size_t fieldSize, size_t size) {
  if (!out) return;
  const size_t n = strnlen(field, std::min(fieldSize, size - 1));
  std::memcpy(out, field, n);
  out[n] = 0;
}

}  // namespace

extern "C" {

int32_t qv_GetNumPlugInEntry(int32_t* count) {
  if (!count) return -1;
  *count = PlugInCount();
  return 0;
}

int32_t qv_GetPlugInEntry(int32_t index, char* dllPath, char* title, int32_t* dispatch, int32_t* menu,
                          int32_t* item) {
  const CPluginInfo* e = PlugInAt(index);
  if (!e) return -1;
  CopyField(dllPath, e->libraryPath, sizeof e->libraryPath, 260);
  CopyField(title, e->title, sizeof e->title, 80);
  if (dispatch) *dispatch = e->dispatchId;
  if (menu) *menu = e->menuId;
  if (item) *item = e->menuItem;
  return 0;
}

int32_t qv_SetPlugInMenuStyle(int32_t style) {
  PlugInSubMenuMode() = style;
  return 0;
}

}  // extern "C"
