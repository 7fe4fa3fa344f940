/*
 * Runs a one-button palette in the screen's bottom right corner that deletes the selection through
 * a hook. It also serves as a drop target: TrackPtInGeoWindow follows a point and lights the
 * button when the point leaves the geometry window. gLit remembers which picture was drawn last
 * and is cleared when the palette is made or destroyed.
 */
#include "ui/framework/trash_palette.h"

#include "display/geowindow/geo_ports.h"
#include "platform/resources.h"
#include "services/port_utils.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

namespace {

TrashPalHooks gHooks;
bool gLit = false;

// Restores the port and its pen when a drawing step is done.
class PortAndPenSaver {
 public:
  // The pen belongs to the current port, so it is read before the drawing code switches ports.
  PortAndPenSaver() {
    GetPort(&port_);
    GetPenState(&pen_);
  }
  ~PortAndPenSaver() {
    // The port has to come back first, because SetPenState acts on whichever port is current.
    SetPort(port_);
    SetPenState(&pen_);
  }

 private:
  GrafPtr port_ = nullptr;
  PenState pen_{};
};

}  // namespace

void SetTrashPalHooks(const TrashPalHooks& hooks) { gHooks = hooks; }
const TrashPalHooks& GetTrashPalHooks() { return gHooks; }

CTrashPal::CTrashPal() : CDlog(kTrashDialog, kTrashWindow, false) {
  if (!window) return;
  gLit = false;
  TKInitPictureButton(false, false, kTrashWindow, kTrashItem, -1, 0);
}

CTrashPal::~CTrashPal() { gLit = false; }

// The palette keeps to the screen's bottom right corner rather than a placed position.
void CTrashPal::Open() {
  if (!window) return;
  // Placed before it is shown, so it doesn't appear elsewhere and then jump.
  PlaceTrashPalette();
  ShowWindowSlot(kTrashWindow, false);
}

void CTrashPal::ItemHit(int16_t item, EventRecord&) {
  if (item == kTrashItem && TKIsItemEnabled(kTrashWindow, kTrashItem) && gHooks.deleteSelected)
    gHooks.deleteSelected();
}

// The lit picture's number is 100 above the plain one, a rule DrawTrashPicture relies on too.
int16_t CTrashPal::GetItemPictID(int16_t item, int16_t variant) {
  if (item != kTrashItem) return -1;
  return variant == 1 ? int16_t(kTrashPicture + 100) : kTrashPicture;
}

void PlaceTrashPalette() {
  WindowPtr w = GetWindowOfNumber(kTrashWindow);
  if (!w) return;
  Rect screen{0, 0, 0, 0};
  GetMainDeviceBounds(&screen);
  const int16_t width = int16_t(w->portRect.right - w->portRect.left);
  const int16_t height = int16_t(w->portRect.bottom - w->portRect.top);
  // On a 1920 by 1080 screen a 40 by 50 palette goes to 1880, 1030. The last argument leaves the
  // window order unchanged.
  MoveWindow(w, int16_t(screen.right - width), int16_t(screen.bottom - height), false);
}

bool OpenTrashPalette() {
  if (GetWindowOfNumber(kTrashWindow)) return true;
  return OpenNewDialog(new CTrashPal());
}

void DrawTrashPicture(bool highlighted, bool validate) {
  WindowPtr w = GetWindowOfNumber(kTrashWindow);
  if (!w) {
    gLit = false;
    return;
  }
  const Rect r = TKGetItemRect(w, kTrashItem);
  // The same look-up as the button's own drawing: the images file and the layers above it.
  PicHandle pic = TKGetCachedPict(highlighted ? int16_t(kTrashPicture + 100) : kTrashPicture);
  // Nothing was drawn, so gLit keeps describing the picture still on the screen.
  if (!pic || EmptyRect(&r)) return;
  PortAndPenSaver saver;
  SetPort(w);
  DrawPicture(pic, &r);
  // Takes the button out of the pending update area, so that update doesn't draw it again; it acts
  // on the port set above.
  if (validate) ValidRect(&r);
  gLit = highlighted;
}

void DrawTrashButton(bool highlighted) { DrawTrashPicture(highlighted, false); }

bool IsTrashLit() { return gLit && GetWindowOfNumber(kTrashWindow) != nullptr; }

bool GetTrashItemRect(Rect* global) {
  WindowPtr w = GetWindowOfNumber(kTrashWindow);
  if (!w || !global) return false;
  Rect r = TKGetItemRect(w, kTrashItem);
  PortAndPenSaver saver;
  // LocalToGlobal works from the current port, so the palette must be current for the corners to
  // convert correctly.
  SetPort(w);
  Point tl{r.top, r.left}, br{r.bottom, r.right};
  LocalToGlobal(&tl);
  LocalToGlobal(&br);
  *global = Rect{tl.v, tl.h, br.v, br.h};
  return true;
}

// Takes a point local to the current port and returns whether it lies in the geometry window; the
// caller passes that answer back as wasInside next time. The button is redrawn just on a crossing:
// true before and outside now lights it, the reverse puts it out. Without a geometry window the
// answer is false and nothing is drawn.
bool TrackPtInGeoWindow(Point pt, bool wasInside) {
  WindowPtr geo = GetGeoWindow();
  if (!geo) return false;
  bool inside = false;
  {
    PortAndPenSaver saver;
    // Must come before SetPort, while the port the point belongs to is still current.
    LocalToGlobal(&pt);
    SetPort(geo);
    GlobalToLocal(&pt);
    inside = PtInRect(pt, &geo->portRect);
  }
  if (inside != wasInside) DrawTrashPicture(!inside, false);
  return inside;
}
