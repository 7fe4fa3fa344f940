/*
 * Answers plug-ins' questions about what the user sees: display settings, render mode and
 * position, the application window and the menu commands. A settings query picks, in one switch,
 * both the value and the toolbar or window item that governs it, then asks ApiDisplayItemEnabled
 * whether that item takes part before handing the value out. The command table is a heap object
 * that the plug-in holds as an opaque pointer: qv_GetCMDTable builds it, the count and entry calls
 * read it, and qv_FreeCMDTable ends its life.
 */
#include "plugins/api/api_display_state.h"

#include <cstring>
#include <new>

#include "display/geowindow/display_options.h"
#include "display/geowindow/exploded_view.h"
#include "display/opengl/opengl_render.h"
#include "display/playback/playback_control.h"
#include "display/playback/render_plugin_calls.h"
#include "plugins/api/api_codes.h"
#include "display/viewports/viewport_manager.h"
#include "platform/menus.h"
#include "platform/oswin/oswin.h"
#include "platform/x11/x11_screen.h"
#include "platform/resources.h"
#include "plugins/api/api_tool_lists.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/simbridge/sim_bridge.h"
#include "services/custom_op_registries.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace {

constexpr int16_t kDisplayBar = 121;
constexpr int16_t kActionsWindow = 2;

// The toolbar writes every change of its items into the display options, which hold the start
// state until it is set up; window 2's items are read through the toolkit.
int32_t ItemValue(int16_t window, int16_t item) {
  if (window == kDisplayBar) return GetDisplayBarItem(item);
  return TKGetItemValue(window, item);
}

// Texts of the command table's group titles (list 61) and the digit commands (list 62).
constexpr int16_t kTitleList = 61;
constexpr int16_t kDigitList = 62;
// The order pairs with the titles of list 61: title 1 heads menu 2 and title 5 heads menu 12. A
// sixth menu here would take title 6, which qv_GetCMDTable uses for the digit group.
const int16_t kTableMenus[] = {2, 3, 4, 5, 12};

std::string ListText(int16_t list, int16_t index) {
  char text[256] = {};
  getindstring(text, list, index);
  // The last byte is forced to zero so that building the string stops inside the array.
  text[255] = 0;
  return text;
}

// A caller buffer of no stated size: at most 255 characters and the terminator.
void CopyOut(char* out, const std::string& s) {
  if (!out) return;
  // A text of 300 characters is cut to 255 and out[255] becomes the terminator, so the caller's
  // buffer needs room for 256 bytes.
  const size_t n = std::min<size_t>(s.size(), 255);
  std::memcpy(out, s.data(), n);
  out[n] = 0;
}

}  // namespace

bool ApiDisplayItemEnabled(int16_t window, int16_t item) {
  if (!GetWindowOfNumber(window)) return true;
  return TKIsItemEnabled(window, item);
}

extern "C" {

// Returns 0 with the value, -1 for a code without a case (16 and 17 among them), or -2 when the
// governing item is disabled. Codes 13 and 14 read the same item.
int32_t qv_GetDisplayState(int32_t code, int32_t* value) {
  struct Row {
    int16_t window, item;  // 0: no governing item
  };
  int32_t v = 0;
  Row gov{0, 0};
  switch (code) {
    case 0: gov = {kActionsWindow, 6}; v = IsRenderMode() ? 1 : 0; break;
    case 1: gov = {kDisplayBar, 5}; v = IsDisplayBarItem5On(); break;
    case 2: gov = {kDisplayBar, 14}; v = IsDisplayBarItem14On(); break;
    case 3: gov = {kDisplayBar, 6}; v = IsDisplayBarItem6On(); break;
    case 4: gov = {kDisplayBar, 7}; v = IsDisplayBarItem6And7On(); break;
    case 5: gov = {kDisplayBar, 8}; v = ItemValue(kDisplayBar, 8); break;
    case 6: gov = {kDisplayBar, 9}; v = GetDisplayBarItem9(); break;
    case 7: gov = {kDisplayBar, 12}; v = IsDisplayBarItem12On(); break;
    case 8: v = gViewportManager.GetDisplayMode(); break;
    case 9: gov = {kDisplayBar, 15}; v = IsDisplayBarItem15On(); break;
    case 10: gov = {kDisplayBar, 4}; v = IsDisplayBarItem4On(); break;
    case 11: gov = {kDisplayBar, 11}; v = IsDisplayBarItem11On(); break;
    case 12: gov = {kActionsWindow, 3}; v = ItemValue(kActionsWindow, 3); break;
    case 13:
    case 14: gov = {kActionsWindow, 4}; v = ItemValue(kActionsWindow, 4); break;
    case 15: v = gViewportManager.GetDisplayState15() ? 1 : 0; break;
    case 18: gov = {kDisplayBar, 18}; v = ItemValue(kDisplayBar, 18); break;
    case 19: gov = {kDisplayBar, 19}; v = ItemValue(kDisplayBar, 19); break;
    case 20: gov = {kDisplayBar, 20}; v = ItemValue(kDisplayBar, 20); break;
    case 21: gov = {kDisplayBar, 22}; v = ItemValue(kDisplayBar, 22); break;
    case 22: gov = {kDisplayBar, 23}; v = IsDisplayBarItem23On(); break;
    default:
      if (value) *value = 0;
      return -1;
  }
  // Codes 8 and 15 leave the window at 0 and so cannot give -2. On -2 the caller's value stays as
  // it was, while an unknown code sets it to 0.
  if (gov.window && !ApiDisplayItemEnabled(gov.window, gov.item)) return -2;
  if (value) *value = v;
  return 0;
}

// An unknown code leaves the caller's value alone, unlike qv_GetDisplayState, which zeroes it.
int32_t qv_GetDisplayInfoI(int32_t code, int32_t* value) {
  int32_t v = 0;
  switch (code) {
    case 0: v = GetOpenGLRender()->UseOpenGL() ? 1 : 0; break;
    case 1: v = GetGeoDisplayFlag1() ? 1 : 0; break;
    case 2: v = IsKeyModeActive() ? 1 : 0; break;
    default: return -1;
  }
  if (value) *value = v;
  return 0;
}

int32_t qv_GetCurrentRenderMode(int32_t* mode) {
  if (!ApiPartOpen()) return -1;
  const bool render = IsRenderMode(), control = IsGeomWinControlMode();
  // The two flags fold into one number: 0 for neither, 1 for render alone, 2 for render with
  // control, 3 for control alone.
  if (mode) *mode = render ? (control ? 2 : 1) : (control ? 3 : 0);
  return 0;
}

int32_t qv_GetCurRenderPos(ProgItrFlowState* position) {
  if (!position) return 0;
  FlowPos here;
  GetCurRenderPosForPlugin(&here);
  return RenderPosToApi(here, *position);
}

int32_t qv_GetCustomDisplayMode(int32_t* mode) {
  if (mode) *mode = GetCustomDisplayMode();
  return 0;
}

void* qv_GetAppWindowHandle(void) {
  // Shown on X, the program's one window is the X window: a plug-in that parents a window of its
  // own on it gets a real window. Headless it is the native layer's main window (the desk until
  // one is set), the owner the program's own dialogs take.
  if (IsX11ScreenOpen()) return reinterpret_cast<void*>(uintptr_t(GetX11WindowId()));
  return OSKGetMainWin();
}

int32_t qv_FBRender(int32_t value, int64_t a, int64_t b, int64_t c) { return SimFrameBufferRender(value, a, b, c); }

int32_t qv_GetCustomOpEventCallBack(const char* name, int32_t index, qv_custom_op_event_proc* callback) {
  // A null name stores a null callback and still returns 0, so the caller has to test the callback
  // and not the result.
  if (callback) *callback = name ? CustomOpEventCallbacks::Get(name, index) : nullptr;
  return 0;
}

// On success the caller owns the table and must hand it to qv_FreeCMDTable. The menu groups come
// first, in the order of kTableMenus, followed by seven digit entries.
int32_t qv_GetCMDTable(void** table) {
  if (!table) return -1;
  CmdTable* t = new (std::nothrow) CmdTable;
  if (!t) return -1;
  int16_t index = 1;
  for (int16_t id : kTableMenus) {
    const std::string title = ListText(kTitleList, index++);
    CollectMenuCommands(title.c_str(), GetMenuHandle(id), t);
  }
  const std::string digits = ListText(kTitleList, 6);
  for (int16_t i = 1; i <= 7; ++i) {
    CmdTableEntry e;
    e.title = digits;
    e.text = ListText(kDigitList, i);
    // The value is the digit's character code, not its number: i = 3 stores '3', which is 51.
    e.value1 = '0' + i;
    t->push_back(std::move(e));
  }
  *table = t;
  return 0;
}

int32_t qv_GetCMDTableNumEntries(void* table, int32_t* count) {
  if (!table) return -1;
  if (count) *count = int32_t(static_cast<CmdTable*>(table)->size());
  return 0;
}

int32_t qv_GetCMDTableEntryData(void* table, int32_t i, char* title, char* text, int32_t* value1, int32_t* value2,
                                int32_t* value3) {
  if (!table) return -1;
  const CmdTable& t = *static_cast<CmdTable*>(table);
  // The negative test comes first because the cast to size_t would turn -1 into a huge index.
  if (i < 0 || size_t(i) >= t.size()) return -1;
  const CmdTableEntry& e = t[size_t(i)];
  CopyOut(title, e.title);
  CopyOut(text, e.text);
  if (value1) *value1 = e.value1;
  if (value2) *value2 = e.value2;
  if (value3) *value3 = e.value3;
  return 0;
}

int32_t qv_FreeCMDTable(void* table) {
  if (!table) return -1;
  // The cast must name the type that qv_GetCMDTable allocated, since deleting through void* would
  // not run the destructor. The pointer is dead to the plug-in afterwards.
  delete static_cast<CmdTable*>(table);
  return 0;
}

}  // extern "C"
