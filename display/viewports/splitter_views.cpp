#include "display/viewports/splitter_views.h"

#include "display/opengl/opengl_render.h"
#include "services/plugin_lookup.h"
#include "toolkit/toolkit_hooks.h"

void TellViewsOfSplitterLayout(int32_t code, int32_t value) {
  COpenGLRender* render = GetOpenGLRender();
  if (render == nullptr) return;
  const int32_t module = render->PrefsData().pluginIndex;
  if (module < 0) return;
  CallPlugInGetInfo(module, code, value, nullptr);
}

void InstallSplitterLayoutNotice() {
  ToolkitHooks h = GetToolkitHooks();
  h.splitterLayoutDone = TellViewsOfSplitterLayout;
  SetToolkitHooks(h);
}
