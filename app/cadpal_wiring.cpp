#include "app/cadpal_wiring.h"

#include "app/comm_settings_window.h"
#include "app/window_table.h"
#include "geometry/constructions/construction_io.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/cadpalette/construction_prompt.h"

namespace {

void WirePromptWindow() {
  // The constructions' palette state and the shell's tool state are one value.
  BindPaletteState(&gPaletteToolState);
  PromptWindowHooks h = GetPromptWindowHooks();
  h.isOpen = [] { return GetWindowOfNumber(kPromptWindow) != nullptr; };
  h.close = [] { CloseWindowByNumber(kPromptWindow); };
  h.showInFront = [] {
    if (WindowPtr w = GetWindowOfNumber(kPromptWindow)) {
      ShowWindow(w);
      SelectWindow(w);
    }
  };
  SetPromptWindowHooks(h);
}

}  // namespace

void WireShellWindowSetups() {
  WireCommSettingsWindow();
  WirePromptWindow();
}
