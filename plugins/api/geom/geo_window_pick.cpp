#include "plugins/api/geom/geo_window_pick.h"

#include <limits>

#include "display/geowindow/geo_ports.h"
#include "platform/events.h"
#include "platform/windows.h"
#include "plugins/api/qv_plugin.h"
#include "services/callback_lists.h"

namespace {
ApiGeoWindowHooks gHooks;
}

void SetApiGeoWindowHooks(const ApiGeoWindowHooks& hooks) { gHooks = hooks; }
const ApiGeoWindowHooks& GetApiGeoWindowHooks() { return gHooks; }

bool ScreenPointOf(int32_t x, int32_t y, Point* global) {
  constexpr int32_t lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
  if (x < lo || x > hi || y < lo || y > hi) return false;
  *global = Point{int16_t(y), int16_t(x)};
  return true;
}

bool GeoWindowPointOf(Point global, Point* local) {
  WindowPtr geo = GetGeoWindow();
  if (!geo) return false;
  // The front-most window at the point must be the geometry window itself: a palette, dialog or
  // pop-up over it takes the point.
  WindowPtr under = nullptr;
  if (FindWindow(global, &under) != inContent || under != geo) return false;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(GetWindowPort(geo));
  Point p = global;
  GlobalToLocal(&p);
  SetPort(saved);
  *local = p;
  return true;
}

extern "C" int32_t qv_InterrogateGeo(int32_t* pt) {
  if (!pt) return -1;
  Point global{}, local{};
  if (!ScreenPointOf(pt[0], pt[1], &global) || !GeoWindowPointOf(global, &local)) return -1;
  // The desk is the screen in this window layer: its client coordinates are the global ones.
  pt[0] = global.h;
  pt[1] = global.v;
  // An interrogation asks for the option key, held or toggled on the modifier-key palette.
  KeyMap keys;
  GetKeys(keys);
  if (!ModifierKeyDown(keys, kKeyMapOption)) return -1;
  const ApiGeoWindowHooks& hooks = GetApiGeoWindowHooks();
  if (!hooks.interrogateAt || !hooks.interrogateAt(local, ModifierKeyDown(keys, kKeyMapShift))) return -1;
  return 0;
}
