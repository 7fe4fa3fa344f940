#include "app/annot_text_wiring.h"

#include "app/actions_palette.h"
#include "app/cam_palette.h"
#include "app/context/delete_selected.h"
#include "app/event_pending.h"
#include "app/key_commands.h"
#include "app/utility_windows.h"
#include "platform/events.h"
#include "platform/windows.h"
#include "services/callback_lists.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/annot_pal.h"
#include "ui/dialogs/context_menu.h"
#include "ui/framework/annot_text_edit.h"
#include "ui/framework/trash_palette.h"

#include <cstring>

namespace {

constexpr int16_t kGeoWindowNumber = 9;


bool Is(const char* name, const char* want) { return name && std::strcmp(name, want) == 0; }

bool AnnotMenuCommand(const char* name, int32_t command) {
  if (Is(name, "OpenAnnotationPalette")) {
    // Through the actions palette's switch, which keeps its item in step; without it directly.
    if (GetWindowOfNumber(2)) OpenAnnotationPalette();
    if (!GetWindowOfNumber(kAnnotPalWindow)) OpenAnnotPalette();
    return true;
  }
  if (AnnotTextActive()) {
    if (Is(name, "Cut") && AnnotTextCut()) return true;
    if (Is(name, "Copy") && AnnotTextCopy()) return true;
    if (Is(name, "Paste") && AnnotTextPaste()) return true;
  }
  return false;
}


bool AnnotContentClick(EventRecord* event, int16_t n) {
  if (event && n == kGeoWindowNumber) {
    if (WindowPtr w = GetWindowOfNumber(n)) {
      GrafPtr saved = GetQDPort();
      SetPort(w);
      Point local = event->where;
      GlobalToLocal(&local);
      GeoRef ref{};
      const bool taken = TextAnnotMouseDown(&ref, local, false, EventHasControlKey(event)) || BeginAnnotText(local);
      SetPort(saved);
      if (taken) return true;
    }
  }
  return false;
}

// The geometry window or a palette beside it in front (the handler's windows): while a text is
// being edited the key is the text's, Delete included.
bool AnnotKey(int16_t, char key, EventRecord&) {
  if (!AnnotTextActive()) return false;
  AnnotTextKey(int16_t(uint8_t(key)));
  return true;
}

constexpr int16_t kAnnotKeyWindows[] = {kGeoWindowNumber, 2, 3, 4, 5, 8, 12, 13, kAnnotPalWindow};

// The caret of a text being typed; the step goes on to the other texts.
bool AnnotIdleStep(const char* name) {
  if (Is(name, "IdleTextCaret")) AnnotTextIdle();
  return false;
}

}  // namespace

void WireAnnotTextEditing() {
  InstallAnnotTextEditing();
  AnnotTextEditHooks edit;
  edit.contextMenu = [](Point global, const GeoRef&) { DoContextMenu(global, kGeoWindowNumber, false, 0); };
  // A pick at the release of a text that did not move: the palettes that follow the selection.
  edit.selectionChanged = [] {
    UpdateCAMPaletteItems();
    if (const auto refresh = GetUtilityWindowHooks().selectionRefresh) refresh();
  };
  SetAnnotTextEditHooks(edit);
  TrashPalHooks trash;
  trash.deleteSelected = [] { DeleteSelected(1); };
  SetTrashPalHooks(trash);
  SetAnnotPalCamRefresh(UpdateCAMPaletteItems);

  EventPendingHooks events = GetEventPendingHooks();
  RegisterMenuCommandHandler(AnnotMenuCommand);
  RegisterIdleStepHandler(AnnotIdleStep);
  SetEventPendingHooks(events);
  for (int16_t n : kAnnotKeyWindows) RegisterWindowKeyHandler(n, KeyStage::kKeySlot, AnnotKey);
  RegisterContentClickHandler(kGeoWindowNumber, AnnotContentClick, kGeoClickAnnotPlacement);

  RegisterActionsWindowOpener(kAnnotPalWindow, [] { OpenAnnotPalette(); });
}
