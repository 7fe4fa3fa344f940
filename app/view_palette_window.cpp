#include "app/view_palette_window.h"

#include "app/actions_palette.h"
#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/start_files.h"
#include "app/startup_hooks.h"
#include "app/view_bar.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "display/geowindow/geo_ports.h"
#include "display/view/view_palette.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/callback_lists.h"
#include "toolkit/slots/window_slot_ops.h"

namespace {

constexpr int16_t kViewPaletteWindowRes = 1000;


// A click in the palette. In front, it goes to the palette, and only while there is a
// geometry window to turn; the option key turns a standard view to its opposite side, as it
// does for the menus' view commands. Behind another window, the first click brings the palette
// forward with its picture drawn again and is replayed, so it then acts as a click in front.
bool PaletteContentClick(EventRecord* event, int16_t n) {
  WindowPtr w = GetWindowOfNumber(n);
  if (n != kViewPaletteWindow || w == nullptr || event == nullptr) return false;
  if (FrontWindow() != w) {
    SelectWindow(w);
    DrawViewIndicatorIn(n);
    if (FrontWindow() == w) SetReplayEvent(*event);  // never a replay that cannot land in front
    return true;
  }
  if (GetGeoWindow() == nullptr) return true;
  ViewPaletteClick(event->where, (event->modifiers & optionKey) != 0);
  return true;
}

bool PaletteUpdate(WindowPtr w, int16_t) {
  if (w == nullptr || w != GetWindowOfNumber(kViewPaletteWindow)) return false;
  RedrawViewPalette(GetWindowPort(w));
  return true;
}

// The palette collapsed into its bar comes back only through the bar, never from an indicator
// drawn while it is folded away.
bool PaletteSlotHidden(int16_t n) { return GetWindowSlotFlag(n) == 0 && !IsWindowCollapsed(n); }

}  // namespace

WindowPtr NewWindowFromRes(int16_t resID, int16_t windowNumber) {
  if (windowNumber < 0 || windowNumber >= kWindowCount || windowNumber == kNoWindow) return nullptr;
  WindowSlotRec& slot = gWindowTable[windowNumber];
  if (slot.window != nullptr) return nullptr;
  Handle res = GetResource(FourCC("WIND"), resID);
  const int16_t file = res ? HomeResFile(res) : -1;
  WindowPtr w = GetNewCWindow(resID, WindowStorageOf(windowNumber), kFirstWindowOfClass());
  if (w == nullptr) return nullptr;
  NumberSlotWindow(w, windowNumber);
  slot.window = w;
  slot.resFile = file;
  slot.kindTag = int32_t(FourCC("WIND"));
  return w;
}

uint8_t GetWindowSlotFlag(int16_t windowNumber) {
  WindowPtr w = GetWindowOfNumber(windowNumber);
  return w != nullptr && w->visible ? 1 : 0;
}

bool InitViewPalette() {
  // The pictures are looked up from the program's image file down through the files opened
  // before it, whichever file is current at start-up.
  const int16_t current = CurResFile();
  const int16_t images = GetProgramFileRef(kImagesFileSlot);
  if (images > 0) UseResFile(images);
  InitViewPaletteImages(false);
  MakeViewPaletteRegions();
  UseResFile(current);
  ZMKXSetResizeFlags(nullptr, -3600, 0);
  WindowPtr w = NewWindowFromRes(kViewPaletteWindowRes, kViewPaletteWindow);
  if (w == nullptr) return false;
  SetWindowCollapsed(kViewPaletteWindow, false);
  return true;
}

void CloseViewPalette() {
  // The bar owns its window: it goes now, before the window records are disposed.
  if (IsWindowCollapsed(kViewPaletteWindow) && CurrentViewBar() != nullptr) ToggleViewBar();
  DisposeViewPaletteRegions();
  DisposeViewPaletteImages();
}

void RefreshViewPaletteForPart() {
  if (GetWindowSlotFlag(kViewPaletteWindow) != 0) DrawViewIndicatorIn(kViewPaletteWindow);
}

// The close's file event comes once the part is gone: a shown palette takes the background
// without a part then, not only with the next indicator drawn.
static void PaletteAfterPartClose(const char*) { RefreshViewPaletteForPart(); }

void WireViewPalette() {
  qv_SetFileIOCallBack(2, PaletteAfterPartClose);
  RegisterAppStep("SetUpViewBarPictures", [] {
    if (InitViewPalette()) DrawViewIndicatorIn(kViewPaletteWindow);
    return true;
  });
  RegisterAppStep("CloseViewBarPorts", [] {
    CloseViewPalette();
    return true;
  });
  RegisterContentClickHandler(kViewPaletteWindow, PaletteContentClick);
  RegisterWindowContentDrawer(kViewPaletteWindow, PaletteUpdate);
  WindowHelperHooks helpers = GetWindowHelperHooks();
  helpers.viewBarCollapse = [](int16_t) { ToggleViewBar(); };
  SetWindowHelperHooks(helpers);
  // The actions palette's view button shows the palette and has its picture drawn again.
  ActionsPaletteHooks actions = GetActionsPaletteHooks();
  actions.redrawViewPicture = [] { DrawViewIndicatorIn(kViewPaletteWindow); };
  SetActionsPaletteHooks(actions);
  ViewPaletteSlotHooks slots;
  slots.slotHidden = PaletteSlotHidden;
  // Shown where it stands: the palette keeps the place the user gave it on every view change.
  slots.showSlot = [](int16_t n) { ShowWindowSlot(n, false); };
  SetViewPaletteSlotHooks(slots);
}
