#include "platform/x11/x11_link.h"

#include "platform/x11/x11_drop.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace x11link {

namespace {

constexpr long kXdndVersion = 5;

struct Link {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  Colormap colormap = 0;
  Atom wmProtocols = 0;
  Atom wmDeleteWindow = 0;
  int width = 0, height = 0;  // the window's size as last reported
  int redShift = 16, greenShift = 8, blueShift = 0;
  bool plainMasks = true;     // the visual takes 0x00RRGGBB words as they are
  std::vector<uint32_t> converted;
  bool lost = false;          // the connection broke: nothing is sent any more
  // Drops (XDND version 5): the atoms, and the source of the drag under way.
  Atom xdndAware = 0, xdndEnter = 0, xdndPosition = 0, xdndStatus = 0, xdndDrop = 0, xdndFinished = 0,
       xdndLeave = 0, xdndSelection = 0, xdndActionCopy = 0, uriList = 0, dropProperty = 0;
  Window dragSource = 0;
  long dragVersion = 0;
};

Link& L() {
  static Link l;
  return l;
}

// ---- Keys ----------------------------------------------------------------------------------

struct SpecialKey {
  KeySym sym;
  uint8_t charCode;
  uint8_t keyCode;
  uint8_t virtualKey;
};

constexpr SpecialKey kSpecialKeys[] = {
    {XK_Left, 0x1C, 0x7B, 0x25},      {XK_Right, 0x1D, 0x7C, 0x27},   {XK_Up, 0x1E, 0x7E, 0x26},
    {XK_Down, 0x1F, 0x7D, 0x28},      {XK_KP_Left, 0x1C, 0x7B, 0x25}, {XK_KP_Right, 0x1D, 0x7C, 0x27},
    {XK_KP_Up, 0x1E, 0x7E, 0x26},     {XK_KP_Down, 0x1F, 0x7D, 0x28}, {XK_Return, 0x0D, 0x24, 0x0D},
    {XK_KP_Enter, 0x03, 0x4C, 0x0D},  {XK_Tab, 0x09, 0x30, 0x09},     {XK_ISO_Left_Tab, 0x09, 0x30, 0x09},
    {XK_BackSpace, 0x08, 0x33, 0x08}, {XK_Escape, 0x1B, 0x35, 0x1B},  {XK_Delete, 0x7F, 0x75, 0x2E},
    {XK_KP_Delete, 0x7F, 0x75, 0x2E}, {XK_Home, 0x01, 0x73, 0x24},    {XK_KP_Home, 0x01, 0x73, 0x24},
    {XK_End, 0x04, 0x77, 0x23},       {XK_KP_End, 0x04, 0x77, 0x23},  {XK_Prior, 0x0B, 0x74, 0x21},
    {XK_KP_Prior, 0x0B, 0x74, 0x21},  {XK_Next, 0x0C, 0x79, 0x22},    {XK_KP_Next, 0x0C, 0x79, 0x22},
    {XK_Insert, 0x05, 0x72, 0x2D},    {XK_Help, 0x05, 0x72, 0x2F},    {XK_space, 0x20, 0x31, 0x20},
    {XK_F1, 0x10, 0x7A, 0x70},        {XK_F2, 0x10, 0x78, 0x71},      {XK_F3, 0x10, 0x63, 0x72},
    {XK_F4, 0x10, 0x76, 0x73},        {XK_F5, 0x10, 0x60, 0x74},      {XK_F6, 0x10, 0x61, 0x75},
    {XK_F7, 0x10, 0x62, 0x76},        {XK_F8, 0x10, 0x64, 0x77},      {XK_F9, 0x10, 0x65, 0x78},
    {XK_F10, 0x10, 0x6D, 0x79},       {XK_F11, 0x10, 0x67, 0x7A},     {XK_F12, 0x10, 0x6F, 0x7B},
    {XK_Menu, 0x10, 0x6E, 0x5D},  // the context-menu key
};

// Key codes of the printing keys, by the key's unshifted symbol (the US layout's places).
struct PrintingKey {
  KeySym sym;
  uint8_t keyCode;
};
constexpr PrintingKey kPrintingKeys[] = {
    {XK_a, 0x00}, {XK_s, 0x01}, {XK_d, 0x02}, {XK_f, 0x03}, {XK_h, 0x04}, {XK_g, 0x05},
    {XK_z, 0x06}, {XK_x, 0x07}, {XK_c, 0x08}, {XK_v, 0x09}, {XK_b, 0x0B}, {XK_q, 0x0C},
    {XK_w, 0x0D}, {XK_e, 0x0E}, {XK_r, 0x0F}, {XK_y, 0x10}, {XK_t, 0x11}, {XK_1, 0x12},
    {XK_2, 0x13}, {XK_3, 0x14}, {XK_4, 0x15}, {XK_6, 0x16}, {XK_5, 0x17}, {XK_equal, 0x18},
    {XK_9, 0x19}, {XK_7, 0x1A}, {XK_minus, 0x1B}, {XK_8, 0x1C}, {XK_0, 0x1D},
    {XK_bracketright, 0x1E}, {XK_o, 0x1F}, {XK_u, 0x20}, {XK_bracketleft, 0x21}, {XK_i, 0x22},
    {XK_p, 0x23}, {XK_l, 0x25}, {XK_j, 0x26}, {XK_apostrophe, 0x27}, {XK_k, 0x28},
    {XK_semicolon, 0x29}, {XK_backslash, 0x2A}, {XK_comma, 0x2B}, {XK_slash, 0x2C},
    {XK_n, 0x2D}, {XK_m, 0x2E}, {XK_period, 0x2F}, {XK_grave, 0x32},
    {XK_KP_Decimal, 0x41}, {XK_KP_Multiply, 0x43}, {XK_KP_Add, 0x45}, {XK_KP_Divide, 0x4B},
    {XK_KP_Subtract, 0x4E}, {XK_KP_Equal, 0x51}, {XK_KP_0, 0x52}, {XK_KP_1, 0x53},
    {XK_KP_2, 0x54}, {XK_KP_3, 0x55}, {XK_KP_4, 0x56}, {XK_KP_5, 0x57}, {XK_KP_6, 0x58},
    {XK_KP_7, 0x59}, {XK_KP_8, 0x5B}, {XK_KP_9, 0x5C},
};

bool IsModifierSym(KeySym sym) {
  return IsModifierKey(sym) || sym == XK_Caps_Lock || sym == XK_Num_Lock;
}

// X's modifier bit a modifier key stands for (0 for the others).
unsigned int ModifierBitOf(KeySym sym) {
  switch (sym) {
    case XK_Shift_L: case XK_Shift_R: return ShiftMask;
    case XK_Control_L: case XK_Control_R: return ControlMask;
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: return Mod1Mask;
    default: return 0;
  }
}

// The toolbox's character and key code of a key event, and the virtual key it holds down; false
// for a key the toolbox has no code for.
bool TranslateKey(XKeyEvent* ev, uint8_t* charCode, uint8_t* keyCode, uint8_t* virtualKey) {
  // The character is the one the key gives without Control and Alt: command-Q is "q" with the
  // command key, never the control character.
  XKeyEvent plain = *ev;
  plain.state &= ~(ControlMask | Mod1Mask);
  char text[8] = {};
  KeySym sym = NoSymbol;
  const int n = XLookupString(&plain, text, sizeof text, &sym, nullptr);
  for (const SpecialKey& k : kSpecialKeys) {
    if (k.sym == sym) {
      *charCode = k.charCode;
      *keyCode = k.keyCode;
      *virtualKey = k.virtualKey;
      return true;
    }
  }
  if (n != 1) return false;
  *charCode = uint8_t(text[0]);
  const KeySym base = XLookupKeysym(ev, 0);
  *keyCode = 0xFF;
  for (const PrintingKey& k : kPrintingKeys) {
    if (k.sym == base) {
      *keyCode = k.keyCode;
      break;
    }
  }
  *virtualKey = 0;
  if (base >= XK_a && base <= XK_z) *virtualKey = uint8_t('A' + (base - XK_a));
  if (base >= XK_0 && base <= XK_9) *virtualKey = uint8_t('0' + (base - XK_0));
  return true;
}

int MaskShift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

int OnXError(Display* display, XErrorEvent* e) {
  char text[256] = {};
  XGetErrorText(display, e->error_code, text, sizeof text);
  std::fprintf(stderr, "korvanex: X error: %s (request %d)\n", text, int(e->request_code));
  return 0;
}

// The server went away (or the connection broke). Xlib would end the process; returning from
// here lets the program end through its own request instead.
void OnIOErrorExit(Display*, void*) { L().lost = true; }
// Xlib's own handler of the same error prints and exits before the exit handler is asked.
int OnIOError(Display*) {
  L().lost = true;
  return 0;
}

}  // namespace

bool Open(const char* displayName, int width, int height, std::string* error) {
  Link& l = L();
  if (l.display) return true;
  const char* name = (displayName && *displayName) ? displayName : std::getenv("DISPLAY");
  const std::string shownName = name ? name : "";
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  Display* d = XOpenDisplay(name);
  if (d == nullptr) return fail("the X display \"" + shownName + "\" cannot be opened");
  const int screen = DefaultScreen(d);
  XVisualInfo vi{};
  if (!XMatchVisualInfo(d, screen, 24, TrueColor, &vi) && !XMatchVisualInfo(d, screen, 32, TrueColor, &vi)) {
    XCloseDisplay(d);
    return fail("the X display \"" + shownName + "\" has no true-colour visual of 24 bits");
  }
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnIOError);
  XSetIOErrorExitHandler(d, OnIOErrorExit, nullptr);
  l.display = d;
  l.visual = vi.visual;
  l.depth = vi.depth;
  l.redShift = MaskShift(vi.red_mask);
  l.greenShift = MaskShift(vi.green_mask);
  l.blueShift = MaskShift(vi.blue_mask);
  l.plainMasks = vi.red_mask == 0xFF0000 && vi.green_mask == 0xFF00 && vi.blue_mask == 0xFF;
  l.width = std::max(1, width);
  l.height = std::max(1, height);

  XSetWindowAttributes attrs{};
  // No background: what the window showed stays until its Expose is answered from our picture.
  attrs.background_pixmap = None;
  attrs.border_pixel = 0;
  l.colormap = XCreateColormap(d, RootWindow(d, screen), vi.visual, AllocNone);
  attrs.colormap = l.colormap;
  attrs.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                     PointerMotionMask | StructureNotifyMask | FocusChangeMask | EnterWindowMask |
                     LeaveWindowMask;
  l.window = XCreateWindow(d, RootWindow(d, screen), 0, 0, unsigned(l.width), unsigned(l.height), 0, vi.depth,
                           InputOutput, vi.visual, CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attrs);
  XStoreName(d, l.window, "Korvanex");
  char resName[] = "korvanex", resClass[] = "Korvanex";
  XClassHint cls{resName, resClass};
  XSetClassHint(d, l.window, &cls);
  l.wmProtocols = XInternAtom(d, "WM_PROTOCOLS", False);
  l.wmDeleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, l.window, &l.wmDeleteWindow, 1);
  // Files may be dropped on the window: XDND, version 5.
  l.xdndAware = XInternAtom(d, "XdndAware", False);
  l.xdndEnter = XInternAtom(d, "XdndEnter", False);
  l.xdndPosition = XInternAtom(d, "XdndPosition", False);
  l.xdndStatus = XInternAtom(d, "XdndStatus", False);
  l.xdndDrop = XInternAtom(d, "XdndDrop", False);
  l.xdndFinished = XInternAtom(d, "XdndFinished", False);
  l.xdndLeave = XInternAtom(d, "XdndLeave", False);
  l.xdndSelection = XInternAtom(d, "XdndSelection", False);
  l.xdndActionCopy = XInternAtom(d, "XdndActionCopy", False);
  l.uriList = XInternAtom(d, "text/uri-list", False);
  l.dropProperty = XInternAtom(d, "KORVANEX_DROP", False);
  const long xdndVersion = kXdndVersion;
  XChangeProperty(d, l.window, l.xdndAware, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&xdndVersion), 1);
  // A held key repeats as presses alone, so a repeat is told from a new press by the key being down.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(d, True, &supported);
  l.gc = XCreateGC(d, l.window, 0, nullptr);
  return true;
}

void Map() {
  Link& l = L();
  if (l.display == nullptr || l.lost) return;
  XMapWindow(l.display, l.window);
  XFlush(l.display);
}

void Close() {
  Link& l = L();
  if (l.display == nullptr) return;
  // On a broken connection Xlib sends nothing more and only frees what it holds.
  if (l.gc) XFreeGC(l.display, l.gc);
  if (l.window) XDestroyWindow(l.display, l.window);
  if (l.colormap) XFreeColormap(l.display, l.colormap);
  XCloseDisplay(l.display);
  l = Link{};
}

bool IsOpen() { return L().display != nullptr; }

namespace {

void SendToSource(Atom type, long l1, long l2, long l3, long l4) {
  Link& l = L();
  XEvent reply{};
  reply.xclient.type = ClientMessage;
  reply.xclient.display = l.display;
  reply.xclient.window = l.dragSource;
  reply.xclient.message_type = type;
  reply.xclient.format = 32;
  reply.xclient.data.l[0] = long(l.window);
  reply.xclient.data.l[1] = l1;
  reply.xclient.data.l[2] = l2;
  reply.xclient.data.l[3] = l3;
  reply.xclient.data.l[4] = l4;
  XSendEvent(l.display, l.dragSource, False, NoEventMask, &reply);
  XFlush(l.display);
}

// One message of a drag over the window. True, with the paths in `in`, when the drop's data
// has come (never here: the data comes as the selection's notice).
void HandleXdnd(const XClientMessageEvent& m) {
  Link& l = L();
  const Window source = Window(m.data.l[0]);
  if (m.message_type == l.xdndEnter) {
    l.dragSource = source;
    l.dragVersion = (unsigned long)(m.data.l[1]) >> 24;
  } else if (m.message_type == l.xdndPosition) {
    if (source != l.dragSource) return;
    // Accepted anywhere in the window, with the copy action; no rectangle to stay quiet in.
    SendToSource(l.xdndStatus, 1, 0, 0, long(l.xdndActionCopy));
  } else if (m.message_type == l.xdndLeave) {
    if (source == l.dragSource) l.dragSource = 0;
  } else if (m.message_type == l.xdndDrop) {
    if (source != l.dragSource) return;
    const Time when = l.dragVersion >= 1 ? Time(m.data.l[2]) : CurrentTime;
    XConvertSelection(l.display, l.xdndSelection, l.uriList, l.dropProperty, l.window, when);
    XFlush(l.display);
  }
}

// The drop's data: the paths of its local files; the source is told the drop is finished.
bool TakeDropData(const XSelectionEvent& e, Input* in) {
  Link& l = L();
  if (e.selection != l.xdndSelection || l.dragSource == 0) return false;
  std::string list;
  if (e.property != None) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // At most 1 MB of URIs: a drop of more is not a drop of part files.
    if (XGetWindowProperty(l.display, l.window, e.property, 0, 1L << 18, True, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success && data) {
      if (format == 8) list.assign(reinterpret_cast<const char*>(data), count);
      XFree(data);
    }
  }
  in->paths = x11drop::PathsOfUriList(list);
  const bool accepted = !in->paths.empty();
  if (l.dragVersion >= 5) SendToSource(l.xdndFinished, accepted ? 1 : 0, accepted ? long(l.xdndActionCopy) : 0, 0, 0);
  else SendToSource(l.xdndFinished, 0, 0, 0, 0);
  l.dragSource = 0;
  if (!accepted) return false;
  in->kind = Input::kDrop;
  return true;
}

}  // namespace

bool NextInput(Input* out) {
  Link& l = L();
  if (l.display == nullptr) return false;
  for (;;) {
    if (l.lost || XPending(l.display) <= 0 || l.lost) break;
    XEvent ev;
    XNextEvent(l.display, &ev);
    if (l.lost) break;
    Input in;
    switch (ev.type) {
      case Expose:
        in.kind = Input::kExpose;
        in.x = ev.xexpose.x;
        in.y = ev.xexpose.y;
        in.width = ev.xexpose.width;
        in.height = ev.xexpose.height;
        break;
      case KeyPress:
      case KeyRelease: {
        in.kind = Input::kKey;
        in.press = ev.type == KeyPress;
        in.x = ev.xkey.x;
        in.y = ev.xkey.y;
        in.state = ev.xkey.state;
        in.keycode = ev.xkey.keycode;
        const KeySym sym = XLookupKeysym(&ev.xkey, 0);
        in.modifierKey = IsModifierSym(sym);
        in.modifierBit = ModifierBitOf(sym);
        if (!in.modifierKey) in.translated = TranslateKey(&ev.xkey, &in.charCode, &in.keyCode, &in.virtualKey);
        break;
      }
      case ButtonPress:
      case ButtonRelease:
        in.kind = Input::kButton;
        in.press = ev.type == ButtonPress;
        in.x = ev.xbutton.x;
        in.y = ev.xbutton.y;
        in.state = ev.xbutton.state;
        in.button = ev.xbutton.button;
        break;
      case MotionNotify:
        in.kind = Input::kMotion;
        in.x = ev.xmotion.x;
        in.y = ev.xmotion.y;
        in.state = ev.xmotion.state;
        break;
      case FocusOut:
      case FocusIn:
        in.kind = ev.type == FocusIn ? Input::kFocusIn : Input::kFocusOut;
        in.inferior = ev.xfocus.detail == NotifyInferior;
        break;
      case EnterNotify:
      case LeaveNotify:
        in.kind = ev.type == EnterNotify ? Input::kEnter : Input::kLeave;
        in.inferior = ev.xcrossing.detail == NotifyInferior;
        in.x = ev.xcrossing.x;
        in.y = ev.xcrossing.y;
        break;
      case ConfigureNotify:
        if (ev.xconfigure.width == l.width && ev.xconfigure.height == l.height) continue;
        l.width = ev.xconfigure.width;
        l.height = ev.xconfigure.height;
        in.kind = Input::kConfigure;
        in.width = l.width;
        in.height = l.height;
        break;
      case SelectionNotify:
        if (!TakeDropData(ev.xselection, &in)) continue;
        break;
      case ClientMessage:
        if (ev.xclient.message_type == l.xdndEnter || ev.xclient.message_type == l.xdndPosition ||
            ev.xclient.message_type == l.xdndLeave || ev.xclient.message_type == l.xdndDrop) {
          HandleXdnd(ev.xclient);
          continue;
        }
        if (ev.xclient.message_type != l.wmProtocols || ev.xclient.format != 32 ||
            Atom(ev.xclient.data.l[0]) != l.wmDeleteWindow)
          continue;
        in.kind = Input::kClose;
        break;
      default:
        continue;
    }
    *out = in;
    return true;
  }
  if (!l.lost) return false;
  // Reported once; the connection is closed when the toolbox side hears of it.
  *out = Input{};
  out->kind = Input::kLost;
  return true;
}

void RequestSize(int width, int height) {
  Link& l = L();
  if (l.display == nullptr || l.lost || width <= 0 || height <= 0) return;
  XResizeWindow(l.display, l.window, unsigned(width), unsigned(height));
  XFlush(l.display);
}

int WindowWidth() { return L().width; }
int WindowHeight() { return L().height; }

void Put(const uint32_t* pixels, int width, int height, int x, int y, int w, int h) {
  Link& l = L();
  if (l.display == nullptr || l.lost || pixels == nullptr || width <= 0 || height <= 0) return;
  x = std::max(x, 0);
  y = std::max(y, 0);
  w = std::min(w, width - x);
  h = std::min(h, height - y);
  if (w <= 0 || h <= 0) return;
  const uint32_t* data = pixels;
  if (!l.plainMasks) {
    l.converted.resize(size_t(width) * size_t(height));
    for (int row = y; row < y + h; ++row) {
      for (int col = x; col < x + w; ++col) {
        const size_t i = size_t(row) * size_t(width) + size_t(col);
        const uint32_t p = pixels[i];
        l.converted[i] = (((p >> 16) & 0xFF) << l.redShift) | (((p >> 8) & 0xFF) << l.greenShift) |
                         ((p & 0xFF) << l.blueShift);
      }
    }
    data = l.converted.data();
  }
  XImage* image = XCreateImage(l.display, l.visual, unsigned(l.depth), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint32_t*>(data)), unsigned(width),
                               unsigned(height), 32, 0);
  if (image == nullptr) return;
  // The words are in the host's order; Xlib swaps them for a server of the other order.
  image->byte_order = (std::endian::native == std::endian::little) ? LSBFirst : MSBFirst;
  XPutImage(l.display, l.window, l.gc, image, x, y, x, y, unsigned(w), unsigned(h));
  image->data = nullptr;  // the caller's pixels
  XDestroyImage(image);
  XFlush(l.display);
}

bool Resolution(int16_t* h, int16_t* v) {
  Link& l = L();
  if (l.display == nullptr || l.lost) return false;
  const int screen = DefaultScreen(l.display);
  auto dpi = [](int pixels, int mm) { return mm > 0 ? int16_t(std::lround(pixels * 25.4 / mm)) : int16_t(96); };
  if (h) *h = dpi(DisplayWidth(l.display, screen), DisplayWidthMM(l.display, screen));
  if (v) *v = dpi(DisplayHeight(l.display, screen), DisplayHeightMM(l.display, screen));
  return true;
}

uint32_t WindowId() { return uint32_t(L().window); }

}  // namespace x11link
