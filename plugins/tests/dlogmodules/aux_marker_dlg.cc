// A utility markers dialog module for the program's own runs, installed as "AuxMarkerDlg.so" in a
// program folder. It exports the eight common entries and the module's extras, writes every call
// with its arguments to the file KV_PLUGIN_RECORD names, and when the program shows its dialog
// it sets up the operation's utility tools and drags out a feed-rate tool of its own value
// (12.5, mode 0), letting go over the middle of feature 5 of the toolpath, as a user of the
// dialog would.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/picking/path_positions.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "platform/events.h"
#include "services/ctool.h"
#include "tools/utility/utool_place.h"
#include "ui/dlogmodules/dlog_module_api.h"

namespace {

int32_t gId = -1;

void Record(const char* format, ...) {
  const char* path = std::getenv("KV_PLUGIN_RECORD");
  FILE* f = path ? std::fopen(path, "a") : nullptr;
  if (!f) return;
  std::fputs("AuxMarkerDlg ", f);
  va_list args;
  va_start(args, format);
  std::vfprintf(f, format, args);
  va_end(args);
  std::fputc('\n', f);
  std::fclose(f);
}

// Where a user lets go of the dragged tool: over the middle of element `feature` of the
// operation's toolpath as the geometry window shows it (the program's own functions, resolved
// from the program when the module is loaded). The mouse is put there in global coordinates;
// false when the element is not on the screen.
bool PointMouseAtElement(int16_t op, int32_t feature) {
  CPath path = OpenOpToolpath(op, true);
  CFeature f;
  if (!path.is_open() || !path.get_raw(feature, f)) return false;
  TPt3d mid{};
  if (!f.eval(0.5, &mid, nullptr)) return false;
  double h = 0, v = 0;
  if (!ProjectToGeoScreen(mid, UToolOpCS(op), &h, &v)) return false;
  Point local{int16_t(v + 0.5), int16_t(h + 0.5)};
  const CToolWindowServices& windows = GetCToolWindowServices();
  const Point global = windows.geoToGlobal ? windows.geoToGlobal(local) : local;
  SetMouseState(global, false);
  Record("pointing at element %d (h %d v %d)", int(feature), int(local.h), int(local.v));
  return true;
}

template <class Fn>
Fn Callback(const char* name) {
  Fn f = reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
  if (!f) Record("missing %s", name);
  return f;
}

}  // namespace

extern "C" {

void create_dlog(int32_t module, int32_t id, int32_t flags, const char* title) {
  gId = id;
  Record("create_dlog %d %d %d [%s]", int(module), int(id), int(flags), title);
}

void show_dlog() {
  Record("show_dlog %d", int(gId));
  auto init = Callback<void (*)(int32_t, uint8_t)>("qv_InitUTools");
  auto defaults = Callback<void (*)(UToolInfo*)>("qv_GetUToolDlogDefaults");
  auto drag = Callback<void (*)(int32_t, int32_t, int32_t, const UToolInfo*, std::string&)>("qv_DragMarker");
  if (!init || !defaults || !drag) return;
  init(gId, 0);
  UToolInfo info{};
  defaults(&info);
  info.kind = 0;
  info.feedMode = 0;
  info.feedValue = 12.5;
  std::string text;
  if (!PointMouseAtElement(int16_t(gId), 5)) Record("element 5 is not on the screen");
  drag(5, 0, 0, &info, text);
  Record("dragged");
}

void clean_up() { Record("clean_up"); }
void set_id_num(int32_t id, const char* title) {
  gId = id;
  Record("set_id_num %d [%s]", int(id), title);
}
void get_id_num(int32_t* id) { *id = gId; }
void allow_items() { Record("allow_items"); }
void add_coolant(const char* name) { Record("add_coolant [%s]", name); }
void get_window_index(int32_t* window) { *window = -1; }

void set_info(int32_t index, const UToolPlace* place, const UToolInfo* info, std::string& text) {
  Record("set_info %d feature %d kind %d mode %d feed %g text [%s]", int(index), int(place->feature),
         int(info->kind), int(info->feedMode), info->feedValue, text.c_str());
}
// No window of its own on the screen: an empty rectangle.
void get_window_rect(int32_t* ltrb) { std::memset(ltrb, 0, 4 * sizeof(int32_t)); }
// The feed-rate tools are the kind shown.
void cur_type(int32_t* kind) { *kind = 0; }
void is_show_all(uint8_t* all) { *all = 0; }
void init_gui() { Record("init_gui"); }
}
