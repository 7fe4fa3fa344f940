#include "app/solid_palettes_wiring.h"

#include <initializer_list>

#include "app/actions_palette.h"
#include "app/dialog_events.h"
#include "app/hook_chain.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "geometry/coord_systems.h"
#include "machine/workpieces/wp_table.h"
#include "plugins/script/dialogs_tour.h"
#include "solids/dialogs/draft_dialog.h"
#include "solids/dialogs/extend_surface_dialog.h"
#include "solids/dialogs/shell_dialog.h"
#include "solids/dialogs/stitch_dialog.h"
#include "solids/operations/sheet_ops.h"
#include "solids/operations/split_ops.h"
#include "solids/build/operation_edit.h"
#include "solids/build/solid_history.h"
// Solids from sheets: the dialog's action and the Geometry menu's Invert Solids.
#include "app/event_pending.h"
#include "solids/build/solids_from_sheets.h"
#include <cstring>
#include "solids/windows/adv_solids.h"
#include "solids/windows/body_history.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/context_menu.h"

namespace {

void (*gEarlierFill)(int16_t) = nullptr;
void (*gEarlierTearDown)(int16_t) = nullptr;
void (*gEarlierInvalEditMarks)() = nullptr;

// Wirings that run again (tests wire the program more than once, in other orders) can leave two
// chained hooks each holding the other as the earlier one: a call that comes round to itself
// stops there.
struct Once {
  explicit Once(bool& busy) : busy_(busy), first_(!busy) { busy_ = true; }
  ~Once() {
    if (first_) busy_ = false;
  }
  bool First() const { return first_; }
  bool& busy_;
  bool first_;
};
bool gInFill = false, gInTearDown = false, gInInval = false;

void FillPalette(int16_t window) {
  Once once(gInFill);
  if (!once.First()) return;
  switch (window) {
    case kSolidModelingWindow: InitSolidModelingPalette(); return;
    case kSurfacePaletteWindow: InitSurfacePalette(); return;
    default:
      if (gEarlierFill) gEarlierFill(window);
  }
}

void PaletteTearDown(int16_t window) {
  Once once(gInTearDown);
  if (!once.First()) return;
  // The palette's state is taken while its items still show which dialogs are open.
  SolidPaletteClosing(window);
  if (gEarlierTearDown) gEarlierTearDown(window);
}

void InvalEditMarks() {
  Once once(gInInval);
  if (!once.First()) return;
  for (int16_t w : std::initializer_list<int16_t>{kSolidModelingWindow, kSolidCreateWindow, kSurfacePaletteWindow, kAdvSolidsWindow})
    if (GetWindowOfNumber(w)) InvalWindow(w);
  if (gEarlierInvalEditMarks) gEarlierInvalEditMarks();
}

bool Open(int16_t w) { return GetWindowOfNumber(w) != nullptr; }

}  // namespace

// ---- Solids from sheets: Invert Solids, item 24 of the Geometry menu (command 92) -----------
namespace {
constexpr int32_t kInvertSolidsCommand = 92;
bool InvertSolidsMenuCommand(const char* name, int32_t command) {
  if (!name || std::strcmp(name, "MenuCommand") != 0 || command != kInvertSolidsCommand) return false;
  InvertListedSheets();
  return true;
}
}  // namespace

void WireSolidPalettes() {
  ActionsPaletteHooks actions = GetActionsPaletteHooks();
  ChainHook(actions.fillPalette, FillPalette, gEarlierFill);
  SetActionsPaletteHooks(actions);

  for (int16_t w : std::initializer_list<int16_t>{kSolidModelingWindow, kSolidCreateWindow, kSheetsToSolidWindow, kSphereWindow, kExtrudeWindow,
                    kRevolveWindow, kBlockWindow, kLoftWindow, kSurfacePaletteWindow, kSheetRevolveWindow,
                    kSheetLoftWindow})
    RegisterDialogItemHitHandler(w, [](EventRecord* e, int16_t window, int16_t item) { SolidPaletteItemHit(window, item, e); });

  WindowTableHooks table = GetWindowTableHooks();
  ChainHook(table.tearDown, PaletteTearDown, gEarlierTearDown);
  SetWindowTableHooks(table);

  SolidPaletteHooks p = GetSolidPaletteHooks();
  p.updateAxisLabels = UpdateAxisLabels;
  p.stockBox = [](double lo[3], double hi[3]) {
    const int32_t wp = GetCSWorkpiece(GetCurCS());
    for (int i = 0; i < 3; ++i) {
      lo[i] = GetWPStockMin(wp, i);
      hi[i] = GetWPStockMax(wp, i);
    }
    return true;
  };
  // Items 4 and 5 of the Solid Modeling palette trade a solid for another in the operations that
  // use it.
  p.substituteSelectedSolid = SubstituteSelectedSolid;
  p.swapSelectedSolids = SwapSelectedSolids;
  // Solids from sheets: item 1 of window 107 makes the solid.
  p.sheetsToSolid = SheetsToSolid;
  SetSolidPaletteHooks(p);
  RegisterMenuCommandHandler(InvertSolidsMenuCommand);

  AdvSolidsHooks a = GetAdvSolidsHooks();
  a.contextMenu = [](Point where, int16_t window) { DoContextMenu(where, window, false, 0); };
  // The commands of the split and of the sheets: the palette's flag is the command's replace
  // flag (the sources leave the part).
  a.unstitchSolids = [](bool hideSources) { SplitSelectedSolids(hideSources); };
  a.trimSheets = [](bool optionKey, bool replace) { TrimSheetByCurve(optionKey, replace); };
  a.untrimSheets = [](bool replace) { UntrimSheetInStock(replace); };
  a.openExtendDialog = [] { ToggleExtendSurfaceDialog(true); };
  // The offset and draft dialogs of the advanced palette, the stitch dialog of the surface one.
  a.openShellDialog = OpenShellDialog;
  a.openDraftDialog = OpenDraftDialog;
  a.openStitchDialog = OpenStitchDialog;
  SetAdvSolidsHooks(a);
  ContextMenuOwner owner;
  owner.choose = OpenUnstitchOptions;
  SetContextMenuOwner(kAdvSolidsWindow, false, owner);

  SolidHistoryHooks h = GetSolidHistoryHooks();
  ChainHook(h.invalEditMarks, InvalEditMarks, gEarlierInvalEditMarks);
  SetSolidHistoryHooks(h);

  // The script tour opens the palettes itself (actions items 11 and 12) and then their tools.
  RegisterTourStep("ToggleSurfaceTool", [](int32_t tool) { SurfacePaletteItemHit(int16_t(tool), false); });
  RegisterTourStep("CreateBodyPalette", [](int32_t on) {
    if ((on != 0) != Open(kSolidCreateWindow)) SolidModelingItemHit(1, false);
  });
  RegisterTourStep("ToggleBodyTool", [](int32_t tool) { SolidCreateItemHit(int16_t(tool)); });
  RegisterTourStep("AdvancedSolidPalette", [](int32_t on) {
    if ((on != 0) != Open(kAdvSolidsWindow)) SolidModelingItemHit(2, false);
  });
  RegisterTourStep("UnstitchOptionsDialog", [](int32_t) { OpenUnstitchOptions(1); });
  // The blend dialog as the advanced palette's item 2 opens it.
  RegisterTourStep("BlendingDialog", [](int32_t) {
    if (CAdvSolids* p = OpenAdvSolids(); p && !GetWindowOfNumber(50)) {
      EventRecord e{};
      p->ItemHit(2, e);
    }
  });
  RegisterTourStep("SolidOffsetDialog", [](int32_t) {
    if (CAdvSolids* p = OpenAdvSolids(); p && !GetWindowOfNumber(kShellDialogSlot)) {
      EventRecord e{};
      p->ItemHit(1, e);
    }
  });
  RegisterTourStep("DraftDialog", [](int32_t) {
    if (CAdvSolids* p = OpenAdvSolids(); p && !GetWindowOfNumber(kDraftDialogSlot)) {
      EventRecord e{};
      p->ItemHit(4, e);
    }
  });

  // ---- The edit of a recorded operation: the edited operation's palette item is framed after
  // every item hit and after every redraw of the palette.
  SolidPaletteHooks marks = GetSolidPaletteHooks();
  marks.markEditedOpItem = MarkEditedOpItem;
  SetSolidPaletteHooks(marks);
  for (int16_t w : std::initializer_list<int16_t>{kSolidModelingWindow, kSolidCreateWindow, kSurfacePaletteWindow, kAdvSolidsWindow})
    RegisterWindowExtras(w, [](int16_t window, bool before) {
      if (!before) MarkEditedOpItem(window);
    });
}
