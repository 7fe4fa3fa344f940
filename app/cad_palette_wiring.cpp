/*
 * Makes and frees the off-screen images behind the CAD palette and connects the palette to the
 * shell's hook records. MakePalette, reached from the actions palette and from the window-open
 * command, makes the images on demand and then shows the palette. The flag gImagesMade links
 * making and disposal, so the tear-down touches the ports only after a successful making.
 */
#include "app/cad_palette_wiring.h"

#include "app/actions_palette.h"
#include "app/offscreen_ports.h"
#include "app/window_open_commands.h"
#include "app/window_table.h"
#include "platform/dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/log.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/wizards/wiz_manager.h"

namespace {

constexpr int16_t kPromptWindow = 11;
constexpr int16_t kPlaybackDlog = 23;
constexpr int32_t kImageNumbers[] = {4, 5, 6, 7, 8, 51, 117};
bool gImagesMade = false;

void MakePalette() {
  // A failed making does not stop the palette from showing; the flag stays false, so the next call
  // tries again.
  if (!gImagesMade) MakeCADPalImages();
  ShowCADPalette();
}

}  // namespace

bool MakeCADPalImages() {
  // The window table has no spare slot to open the dialog in: its stored rectangle tells the
  // size the dialog's window gets.
  Rect bounds{};
  if (!ReadStoredBounds(FourCC("DLOG"), kCADPalDlog, &bounds)) return false;
  // Moves the stored rectangle to the origin: top 40, left 10, bottom 340, right 130 becomes a
  // height of 300 and a width of 120.
  const Rect size{0, 0, int16_t(bounds.bottom - bounds.top), int16_t(bounds.right - bounds.left)};
  // An empty or inverted rectangle is refused before a port is opened, and the flag stays as it
  // was.
  if (size.right <= 0 || size.bottom <= 0) return false;
  for (int32_t image : kImageNumbers) OpenOffscreenPort(&gPaletteOffscreenPorts[image], &size, true, true, false);
  gImagesMade = true;
  return true;
}

void DisposeCADPalImages() {
  for (int32_t image : kImageNumbers) DisposeOffscreen(&gPaletteOffscreenPorts[image]);
  gImagesMade = false;
}

bool PreloadDlog23() {
  // The result is kept for the end, so the playback dialog is still preloaded when the images
  // fail.
  bool made = MakeCADPalImages();
  if (!made) KvLogInfo("PreloadDlog23: the palette images cannot be made (DLOG %d)", int(kCADPalDlog));
  DialogPtr d = GetNewDialog(kPlaybackDlog, nullptr, kFirstWindowOfClass());
  if (!d) {
    KvLogInfo("PreloadDlog23: DLOG %d cannot be opened", int(kPlaybackDlog));
    return false;
  }
  DisposeDialog(d);
  return made;
}

void DisposeOffscreenPorts() {
  if (gImagesMade) DisposeCADPalImages();
}

void WireCADPalette() {
  BindCurrentCADSubPalette(&gPaletteToolKind);
  // Here and below a hook record is fetched, changed in some members and put back, which keeps the
  // hooks set elsewhere.
  CADPalHooks pal = GetCADPalHooks();
  // The number indexes the port array directly, so both ends are checked; a number outside it
  // gives a null port.
  pal.imagePort = [](int32_t image) {
    return image >= 0 && image < kPaletteOffscreenPortCount ? gPaletteOffscreenPorts[image].port : CGrafPtr(nullptr);
  };
  pal.setWGCaption = [] {
    if (const auto& h = GetWindowOpenCommandHooks(); h.updateWorkgroupCaption) h.updateWorkgroupCaption();
  };
  // Without the hook, prompts count as not shown.
  pal.promptsShown = [] {
    const auto& h = GetWindowOpenCommandHooks();
    return h.promptsShown && h.promptsShown();
  };
  pal.placePromptWindow = [](int16_t window) {
    if (const auto& h = GetWindowOpenCommandHooks(); h.placePromptWindow) h.placePromptWindow(window, true);
  };
  pal.closePromptWindow = [] {
    if (GetWindowOfNumber(kPromptWindow)) CloseWindowByNumber(kPromptWindow);
  };
  // Item 18 of the points shows the wizards' own picture while the hole or the stock wizard is open.
  pal.wizardOpen = [] { return IsWizardOpen(kHoleWizard) || IsWizardOpen(kStockWizard); };
  SetCADPalHooks(pal);

  ActionsPaletteHooks actions = GetActionsPaletteHooks();
  actions.showCADPalette = MakePalette;
  SetActionsPaletteHooks(actions);

  WindowOpenCommandHooks open = GetWindowOpenCommandHooks();
  open.makeCadPalette = MakePalette;
  open.refreshCadSelectionItems = UpdateCADPalEnabling;
  SetWindowOpenCommandHooks(open);

  WindowTableHooks table = GetWindowTableHooks();
  // The image is redrawn before the window is invalidated, so the update that follows finds the
  // new picture. A closed palette is left alone.
  table.redrawCadPalette = [](int32_t toolKind) {
    CCADPal* palette = OpenCADPal();
    if (!palette) return;
    DrawCADSubPaletteImage(palette, toolKind);
    palette->InvalidateAll();
  };
  // The enabling is updated even with no palette open; only the redraw needs the palette object.
  table.refreshCadPalette = [] {
    UpdateCADPalEnabling();
    if (CCADPal* palette = OpenCADPal()) palette->InvalidateAll();
  };
  SetWindowTableHooks(table);
}
