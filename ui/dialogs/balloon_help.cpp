#include "ui/dialogs/balloon_help.h"

#include "display/geowindow/display_options.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "platform/events.h"
#include "platform/key_pref.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/tooltips.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/throttle_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/dialogs/cam_pal_custom_tiles.h"
#include "ui/framework/tooltips.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

HelpBalloonHooks gHooks;
BalloonState gState;

constexpr int16_t kScrollStrip = 16;

int16_t NumberOf(WindowPtr w) {
  if (!w) return kNoWindow;
  for (int16_t n = 0; n < kNoWindow; ++n)
    if (gWindowTable[n].window == w) return n;
  return kNoWindow;
}

std::string FromCounted(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

void ToCounted(const std::string& s, unsigned char* out) {
  const size_t n = std::min<size_t>(s.size(), 255);
  out[0] = uint8_t(n);
  std::memcpy(out + 1, s.data(), n);
}

// The mouse local to the current port.
Point LocalMouse() {
  Point p{0, 0};
  GetMouse(&p);
  return p;
}

Point GlobalMouse() {
  Point p{0, 0};
  GetGlobalMouse(&p);
  return p;
}

Point ToGlobal(int16_t n, Point p) {
  WindowPtr w = GetWindowOfNumber(n);
  if (!w) return p;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  LocalToGlobal(&p);
  SetPort(saved);
  return p;
}

Rect RectToGlobal(int16_t n, Rect r) {
  const Point tl = ToGlobal(n, Point{r.top, r.left});
  const Point br = ToGlobal(n, Point{r.bottom, r.right});
  return Rect{tl.v, tl.h, br.v, br.h};
}

bool ReadString(int16_t id, unsigned char* out) {
  std::string text;
  if (!Get1StringInFile(refnums.promptRefNum, id, &text)) return false;
  out[0] = uint8_t(text.size());
  std::memcpy(out + 1, text.data(), text.size());
  return true;
}

int16_t HelpField(int16_t n, int16_t item) {
  const DlogItemRec* r = TKItemRec(n, item);
  return r ? r->helpId : int16_t(0);
}

int16_t TileCountItem(int16_t n, int16_t item) {
  const TooltipHooks& t = GetTooltipHooks();
  return t.tileOfItem ? t.tileOfItem(n, item) : int16_t(-1);
}

// Replaces text[at, at + len) of a string by what, unless the result would pass 255 characters.
bool ReplaceWithin255(std::string* s, size_t at, size_t len, const std::string& what) {
  if (s->size() - len + what.size() > 255) return false;
  s->replace(at, len, what);
  return true;
}

bool PlaceholderText(int32_t number, std::string* out) {
  unsigned char label[256] = {};
  switch (number) {
    case 1:
    case 2:
    case 3:
      GetAxisLabel(label, GetCurCS(), number - 1, false);
      break;
    case 6:
    case 9: {
      const int16_t cs = number == 6 ? int16_t(GetCurOpCS()) : GetOpCS(GetCurrentOp());
      if (gHooks.csPlaneLabel) {
        if (!gHooks.csPlaneLabel(cs, label)) return false;
      } else {
        if (LathePart()) return false;
        char text[256] = {};
        getlocalresstr(text, 0, 18);
        ToCounted(text, label);
      }
      break;
    }
    case 10:
    case 11:
    case 12:
      if (!gHooks.workpieceAxisLabel || !gHooks.workpieceAxisLabel(number - 10, label)) return false;
      break;
    default:
      return false;
  }
  *out = FromCounted(label);
  return true;
}

void ShowInSlot(int32_t slot, Point global, const unsigned char* text, int32_t variant) {
  HideBalloonHelp(int16_t(slot));
  char buffer[256] = {};
  std::memcpy(buffer, text + 1, text[0]);
  buffer[text[0]] = 0;
  ZMKXConvertToNativeString(buffer, sizeof buffer);
  ZMKXShowBalloon(slot, global.h, global.v, true, variant, buffer);
}

}  // namespace

void SetHelpBalloonHooks(const HelpBalloonHooks& hooks) { gHooks = hooks; }
const HelpBalloonHooks& GetHelpBalloonHooks() { return gHooks; }
const BalloonState& GetBalloonState() { return gState; }

int16_t FindHelpItem(Point global, WindowPtr* window, int16_t* subItem) {
  WindowPtr w = nullptr;
  const int16_t part = ZMKFindWindow(global, &w);
  if (window) *window = w;
  if (subItem) *subItem = 0;
  if (!w) return -1;
  const int16_t n = NumberOf(w);
  Point local = global;
  if (n != kNoWindow) GlobalToLocalSlot(n, &local);
  switch (part) {
    case inDrag: return n == 12 ? -14 : -4;
    case inGrow: return -5;
    case inGoAway: return -6;
    case inZoomIn: return -7;
    case inZoomOut: return -8;
    case 9: return -9;
    case 100: return -10;
    case 101: return -11;
    default: break;
  }
  if (n == kNoWindow) return -1;
  if (ZMKXWinIsWindowSubclassed(w)) return ZMKXWinGetNativeControlID(w, local, subItem);
  const Rect pr = w->portRect;
  if (n == 7 || (n >= 53 && n <= 55) || n == 115) {
    if (local.h >= pr.right - kScrollStrip && local.h < pr.right && local.v < pr.bottom - kScrollStrip) return 0;
    if (n != 7 && local.v >= pr.bottom - kScrollStrip && local.v < pr.bottom && local.h < pr.right - kScrollStrip)
      return 0;
  }
  if (n == 0) return -1;
  if (n == 7) {
    int16_t sub = 0;
    const int16_t item = gHooks.spreadsheetItemAt ? gHooks.spreadsheetItemAt(local, &sub) : int16_t(-1);
    if (subItem) *subItem = item >= 0 ? sub : int16_t(0);
    return item;
  }
  if (n == 9) return gHooks.geoMarkerAt ? gHooks.geoMarkerAt(local) : int16_t(-1);
  if (n == 12) {
    const TooltipHooks& t = GetTooltipHooks();
    const int16_t item = t.viewBarItemAt ? t.viewBarItemAt(local) : int16_t(-1);
    return item >= 1 ? item : int16_t(-1);
  }
  if (n == 13) return CamPalItemAtPoint(local);
  // The chart names the block under the point, so that the balloon it shows for the block is
  // kept, not hidden, while the mouse moves on within the block.
  if (n == 201 && gHooks.syncChartItemAt) {
    const int16_t item = gHooks.syncChartItemAt(local);
    if (item != -1) return item;
  }
  if (gState.subItem != 0 && gState.window == n) {
    if (subItem) *subItem = gState.subItem;
    return gState.item;
  }
  if (n >= 3 && n <= 5 && gHooks.tileRegionAt) {
    const int16_t region = gHooks.tileRegionAt(n, local);
    if (region >= 1 && region <= 4) return int16_t(40 + region);
  }
  const int16_t last = TKGetLastItem(n);
  for (int16_t i = 1; i <= last; ++i) {
    const DlogItemRec* r = TKItemRec(n, i);
    if (!r) continue;
    if (r->kind == kTKStaticText || r->kind == kTKRadDiaStaticText || r->kind == kTKUserText || r->kind == kTKTabs)
      continue;
    const Rect rect = r->rect;
    if (rect.top == 0 && rect.left == 0 && rect.bottom == 0 && rect.right == 0) continue;
    if (r->helpId == -1) continue;
    if (r->kind == kTKTextPictCOCO && r->data.raw[1] != 0) continue;
    Rect common{};
    if (!PtInRect(local, &rect) || !SectRect(&rect, &pr, &common)) continue;
    return i;
  }
  return -1;
}

Rect GetHelpItemRect(int16_t n, int16_t item) {
  WindowPtr w = GetWindowOfNumber(n);
  auto atMouse = [&] {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if (w) SetPort(w);
    const Point m = LocalMouse();
    SetPort(saved);
    return Rect{m.v, m.h, m.v, m.h};
  };
  if (!w) return atMouse();
  if (ZMKXWinIsWindowSubclassed(w)) return item < 0 ? atMouse() : ZMKXWinGetNativeControlRect(w, item);
  if (n == 13) return CamPalItemRect(item);
  if (item < 0) return atMouse();
  if (n == 7) {
    if (item == 0 || !gHooks.spreadsheetCellRect) return atMouse();
    return gHooks.spreadsheetCellRect(item, gState.window == 7 ? gState.subItem : int16_t(0));
  }
  if (n == 17) {
    if (item == 8) return TKGetThrottleThumbRect(17, 6);
    if (item > 9) return atMouse();
  }
  if ((n >= 53 && n <= 55) || n == 115) {
    if (item == 0) return atMouse();
  }
  if (n == 9) return gHooks.geoMarkerRect ? gHooks.geoMarkerRect(item) : atMouse();
  if (n == 12) {
    const TooltipHooks& t = GetTooltipHooks();
    return t.viewBarItemRect ? t.viewBarItemRect(item) : atMouse();
  }
  if (n >= 3 && n <= 5 && item >= 41 && item <= 44 && gHooks.tileRegionRect)
    return gHooks.tileRegionRect(n, int16_t(item - 40));
  if (n == 201 && gHooks.syncChartItemRect) {
    const Rect r = gHooks.syncChartItemRect(item);
    if (r.bottom > r.top && r.right > r.left) return r;
  }
  return TKGetItemRect(w, item);
}

Point GetHelpTipPoint(int16_t n, int16_t item) {
  const Rect r = GetHelpItemRect(n, item);
  // The centre: (1, 1) of the rectangle (0, 0, 2, 2) mapped into the help rectangle.
  return Point{int16_t(r.top + (r.bottom - r.top) / 2), int16_t(r.left + (r.right - r.left) / 2)};
}

int32_t GetHelpBalloonVariant(int16_t n, int16_t item) {
  if (n == 13 && IsCamPalCustomItem(item)) {
    const int32_t index = CamPalCustomItemIndex(item);
    return index < CamPalCustomTileCount() - 1 ? 6 : 5;
  }
  if (item < 0 || n == kNoWindow || !GetWindowOfNumber(n)) return 5;
  if (WindowPtr w = GetWindowOfNumber(n); ZMKXWinIsWindowSubclassed(w)) {
    char text[256];
    return ZMKXWinGetNativeControlContextString(w, item, 1, text, int32_t(sizeof text));
  }
  switch (n) {
    case 0:
    case 9:
    case 12:
      return 5;
    case 3:
      return TileCountItem(n, item) == 0 ? 5 : HelpField(n, item);
    case 4:
      return TileCountItem(n, item) == 0 ? 1 : HelpField(n, item);
    case 5:
      return TileCountItem(n, item) == 0 ? 6 : HelpField(n, item);
    case 201:
      return 6;
    case 7:
    case 53:
    case 54:
    case 55:
      return 0;
    case 13:
      return HelpField(n, item);
    case 17:
      if (item > 8) return 5;
      if (item == 8) return 6;
      return HelpField(n, item);
    default: {
      const int16_t field = HelpField(n, item);
      return field >= 0 && field <= 7 ? field : 0;
    }
  }
}

bool GetHelpString(int16_t id, unsigned char* out) { return ReadString(id, out) || ReadString(0, out); }

bool GetHelpText(WindowPtr window, int16_t item, unsigned char* text, int32_t* variant, Point* tail) {
  const int16_t n = NumberOf(window);
  if (variant) *variant = 5;
  if (tail) *tail = ToGlobal(n, GetHelpTipPoint(n, item));
  bool have = false;
  if (ZMKXWinIsWindowSubclassed(window)) {
    // A native control's help text comes from its own window, asked by the native-window layer.
    char native[256];
    if (item >= 0 && ZMKXWinGetNativeControlContextString(window, item, 1, native, 256) != 0 && native[0] != '\0') {
      const size_t len = std::min<size_t>(std::strlen(native), 255);
      text[0] = static_cast<unsigned char>(len);
      std::memcpy(text + 1, native, len);
      have = true;
    }
  } else if (n == 13 && IsCamPalCustomItem(item)) {
    have = CamPalCustomTileText(CamPalCustomItemIndex(item), text, 1) == 0;
  } else if (GetHelpString(GetItemHelpIndex(n, item), text)) {
    ExpandHelpText(n, text);
    have = true;
  }
  if (!have) {
    text[0] = 0;
    return false;
  }
  if (variant) *variant = GetHelpBalloonVariant(n, item);
  return true;
}

void ExpandHelpText(int16_t n, unsigned char* text) {
  std::string s = FromCounted(text);
  if (MarskGetKeyPref() && n != 88) {
    char first[256] = {}, third[256] = {};
    getlocalresstr(first, 60, 1);
    getlocalresstr(third, 60, 3);
    const std::string a = first, b = third;
    if (!a.empty() && s.find(a) != std::string::npos) {
      ReplaceWithin255(&s, s.find(a), a.size(), b);
    } else if (!b.empty() && s.find(b) != std::string::npos) {
      ReplaceWithin255(&s, s.find(b), b.size(), a);
    }
  }
  size_t at = 0;
  while ((at = s.find('^', at)) != std::string::npos) {
    size_t digits = at + 1;
    while (digits < s.size() && std::isdigit(static_cast<unsigned char>(s[digits]))) ++digits;
    if (digits > at + 1 && digits - at - 1 <= 3) {
      const int32_t number = std::stoi(s.substr(at + 1, digits - at - 1));
      std::string with;
      if (PlaceholderText(number, &with)) {
        size_t end = s.find(' ', at);
        if (end == std::string::npos) end = s.size();
        ReplaceWithin255(&s, at, end - at, with);
      }
    }
    ++at;
  }
  ToCounted(s, text);
}

void ShowBalloonFor(int16_t n, int16_t item, int16_t subItem, Point tail, const unsigned char* text,
                    const Rect* itemRect, int32_t variant) {
  if (gState.window == n && gState.item == item && gState.subItem == subItem) return;
  ShowInSlot(0, ToGlobal(n, tail), text, variant);
  gState.window = n;
  gState.item = item;
  gState.subItem = subItem;
  gState.rect = itemRect ? RectToGlobal(n, *itemRect) : Rect{};
}

void ShowItemBalloon(int16_t n, int16_t item, int16_t subItem) {
  unsigned char text[256] = {};
  if (item <= 0) {
    if (!(n == 13 && IsCamPalCustomItem(item) &&
          CamPalCustomTileText(CamPalCustomItemIndex(item), text, 1) == 0 && text[0] > 0))
      return;
  } else {
    if (!GetHelpString(GetItemHelpIndex(n, item), text)) return;
    ExpandHelpText(n, text);
  }
  const Rect r = GetHelpItemRect(n, item);
  const Point tail = GetHelpTipPoint(n, item);
  ShowBalloonFor(n, item, subItem, tail, text, &r, GetHelpBalloonVariant(n, item));
}

void TrackBalloonHelp(int16_t n) {
  Point global{0, 0};
  if (GetWindowOfNumber(n)) {
    if (IsScript()) return;
    SetPortSlot(n);
    global = GlobalMouse();
    WindowPtr under = nullptr;
    int16_t sub = 0;
    const int16_t item = FindHelpItem(global, &under, &sub);
    if (item != -1) {
      ShowItemBalloon(NumberOf(under), item, sub);
      return;
    }
    if (!ZMKXIsInBalloon(global)) HideBalloonHelp(0);
    return;
  }
  global = GlobalMouse();
  if (!PtInRect(global, &gState.rect)) HideBalloonHelp(0);
}

void ShowHelpAlertBalloon(int16_t n, int16_t window, int16_t item) {
  SysBeep(3);
  SetPortSlot(window);
  unsigned char text[256] = {};
  if (!ReadString(int16_t(-(n + 100)), text)) return;
  ShowInSlot(1, ToGlobal(window, GetHelpTipPoint(window, item)), text, GetHelpBalloonVariant(window, item));
}

void ShowTextAlertBalloon(const unsigned char* text, Point tail) {
  SysBeep(3);
  if (!text) return;
  ShowInSlot(1, tail, text, 5);
}

void HideBalloonHelp(int16_t slot) {
  ZMKXShowBalloon(slot, 0, 0, false, 0, nullptr);
  if (slot == 0) gState = BalloonState{};
}

int32_t GetHelpContextString(char* buffer) {
  WindowPtr front = FrontWindow();
  if (!front || !ZMKXIsWindowMarkedForHelp(front)) return 0;
  const Point global = GlobalMouse();
  WindowPtr under = nullptr;
  ZMKFindWindow(global, &under);
  const int16_t n = NumberOf(under);
  if (n == kNoWindow) return 0;
  int16_t sub = 0;
  const int16_t item = FindHelpItem(global, &under, &sub);
  if (buffer) std::strcpy(buffer, "QV");
  if (item == -1) return 0;
  if (ZMKXWinIsWindowSubclassed(under)) {
    // A hosted window names its control's help page itself; only a page of the program's own
    // help file ("QV") is answered, as the callers' buffers hold that tag and no other.
    char tag[8] = {};
    const int32_t context = ZMKXWinGetNativeControlContextString(under, item, 3, tag, int32_t(sizeof tag));
    return std::strcmp(tag, "QV") == 0 ? context : 0;
  }
  return GetItemHelpIndex(n, item);
}

// Only entries that needed a number are refused (a text item takes any text otherwise).
void EditValueRejectedBalloon(int16_t window, int16_t item, int32_t, const char*) {
  Str255 text{};
  TKGetItemTextPStr(window, item, text);
  if (text[0] == 0) return;
  const unsigned char first = text[1];
  if (std::isalpha(first) && first != 'P' && first != 'p') ShowHelpAlertBalloon(5, window, item);
}

void ResetBalloonHelpState() {
  for (int16_t slot = 0; slot < kZMKXBalloonSlots; ++slot) ZMKXShowBalloon(slot, 0, 0, false, 0, nullptr);
  gState = BalloonState{};
}
