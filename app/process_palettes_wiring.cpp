/*
 * Connects the option and entry palettes to the dialog layer through one table keyed by window
 * number. WireProcessPalettes registers the same three handlers for the table's windows; at run
 * time a handler looks its window up with RoutesOf and calls that row's function. The set-up
 * functions are installed in the window hooks, and the previous initWindow hook is kept so that
 * other windows still reach it.
 */
#include "app/process_palettes_wiring.h"

#include <cstdint>

#include "app/dialog_events.h"
#include "app/hook_chain.h"
#include "app/window_open_commands.h"
#include "app/window_openers.h"
#include "plugins/script/dialogs_tour.h"
#include "toolkit/dlog/item_handlers.h"
#include "ui/processdlg/entry_palettes.h"
#include "ui/processdlg/geo_palettes.h"
#include "ui/processdlg/option_palettes.h"

namespace {

void (*gNextInitWindow)(int16_t) = nullptr;

// The windows the table's openers make: their set-up after the dialog was made.
void InitWindow(int16_t window) {
  // Palettes 89, 61 and 62 are built here; 90, 94 and 63 get their set-up from the open-command
  // hooks in WireProcessPalettes.
  switch (window) {
    case kOptionPalette89: BuildOptionPalette89(); return;
    case kEntryPalette61: BuildEntryPalette61(); return;
    case kEntryPalette62: BuildEntryPalette62(); return;
    default:
      if (gNextInitWindow) gNextInitWindow(window);
  }
}

struct Routes {
  int16_t window;
  void (*load)(int16_t item);
  void (*commit)(int16_t item);
  void (*hit)(int16_t item);
};
constexpr Routes kRoutes[] = {
    {kOptionPalette89, LoadOptionItem89, CommitOptionItem89, OptionPaletteHit89},
    {kOptionPalette90, LoadOptionItem90, CommitOptionItem90, OptionPaletteHit90},
    {kOptionPalette94, LoadOptionItem94, CommitOptionItem94, OptionPaletteHit94},
    {kEntryPalette61, LoadEntryItem61, CommitEntryItem61, nullptr},
    {kEntryPalette62, LoadEntryItem62, CommitEntryItem62, EntryPaletteHit62},
    {kEntryPalette63, LoadEntryItem63, CommitEntryItem63, EntryPaletteHit63},
};

const Routes* RoutesOf(int16_t window) {
  for (const Routes& r : kRoutes)
    if (r.window == window) return &r;
  return nullptr;
}

void StoreItem(int16_t window, int16_t item) {
  if (const Routes* r = RoutesOf(window)) r->commit(item);
}
void LoadItem(int16_t window, int16_t item) {
  if (const Routes* r = RoutesOf(window)) r->load(item);
}
void HitItem(EventRecord*, int16_t window, int16_t item) {
  // A row may have no hit function, as palette 61 does, so the pointer is tested as well as the
  // row.
  if (const Routes* r = RoutesOf(window); r && r->hit) r->hit(item);
}

}  // namespace

void WireProcessPalettes() {
  for (const Routes& r : kRoutes) {
    RegisterWindowItemHandler(r.window, WindowItemHandler{StoreItem, LoadItem});
    if (r.hit) RegisterDialogItemHitHandler(r.window, HitItem);
  }
  // The hooks are read, changed and written back as a whole, so fields set by others survive.
  WindowOpenCommandHooks open = GetWindowOpenCommandHooks();
  open.setUpConWallsWindow = BuildOptionPalette90;
  open.setUpConPocWallsWindow = BuildOptionPalette94;
  open.setUpHelixWindow = BuildEntryPalette63;
  SetWindowOpenCommandHooks(open);
  WindowOpenerHooks openers = GetWindowOpenerHooks();
  ChainHook(openers.initWindow, InitWindow, gNextInitWindow);
  SetWindowOpenerHooks(openers);
  GeoPaletteBuilders geo;
  geo.buildWGPalette = BuildWGPalette;
  geo.buildCSPalette = BuildCSPalette;
  SetGeoPaletteBuilders(geo);
  RegisterTourStep("WGAttributesDialog", [](int32_t) { ToggleWGPalette(); });
}
