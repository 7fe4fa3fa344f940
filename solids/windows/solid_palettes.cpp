/*
 * Runs the two solid palettes and the small dialogs they open, from set-up through item hits to
 * closing. A hit enters at SolidPaletteItemHit, which passes it to the window's own handler;
 * palette handlers flip a switch or start an operation, while dialog handlers read the fields when
 * item 1 is released and hand the values to a builder. Dialogs share one opening path: OpenDialog,
 * then the items, then FinishDialog. The switches of a palette are stored by SolidPaletteClosing
 * and hit again by ReplayPaletteState on the next opening, so the window must still be open when
 * the closing call comes.
 */
#include "solids/windows/palette_dialog_kit.h"
#include "solids/windows/solid_palettes.h"

#include <memory>
#include <string>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/machine_def_seam.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "services/font_resources.h"
#include "services/log.h"
#include "solids/bi/body_interface.h"
#include "solids/build/extrude_revolve.h"
#include "solids/build/solid_booleans.h"
#include "solids/build/solid_history.h"
#include "solids/dialogs/pal_state.h"
#include "solids/operations/loft_ops.h"
#include "solids/operations/primitive_solids.h"
#include "solids/operations/split_ops.h"
#include "solids/windows/adv_solids.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

using namespace solidpalettes;

namespace {

SolidPaletteHooks gHooks;

constexpr int16_t kMessages = 56;          // string list of the solids messages
constexpr int16_t kWatchCursor = 4;

// ---- the set-up every dialog of these palettes shares -----------------------------------

void Numeric(int16_t window, int16_t item, int16_t label, void* pick = nullptr) {
  // The field takes any number. A label of 0 means there is no label item to set up, as for item 9
  // of the extrude dialog.
  TKInitNumericEditText(true, window, item, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, pick);
  if (label > 0) TKInitStaticText(true, window, label, 0);
}

// Stored defaults, axis letters, the first numeric item's text selected, then shown.
void FinishDialog(int16_t window, int16_t firstNumeric) {
  // The stored values go in before the text is selected, and the window is shown last, once its
  // contents are in place.
  ShowDlogDefaults(window);
  UpdateAxes(window);
  // Zero stands for a dialog without a numeric field, as the loft dialog passes. The range 0 to
  // 32767 selects the whole text.
  if (firstNumeric > 0)
    if (WindowPtr w = GetWindowOfNumber(window); w && IsDialog(w)) SelectDialogItemText(w, firstNumeric, 0, 32767);
  ShowWindowSlot(window, true);
}

// On: the dialog into its window, set up; a window already open comes to the front. Off: the
// window closed through the shell (which stores its defaults first).
bool OpenDialog(int16_t dlogId, int16_t window) {
  // False covers both a window that was already open and one that could not be made. Callers
  // return on it, so the items of an open dialog are not set up twice and what the user typed
  // stays.
  if (IsOpen(window)) {
    SelectWindowSlot(window, 1);
    return false;
  }
  if (!NewDlogWindow(dlogId, window)) return false;
  NoteSolidPaletteWindow(window, true);
  return true;
}

// The action button acts when the mouse comes up on it.
bool Released(int16_t window) { return TKTrackDrawnButton(window, 1); }

// Reals of the dialog items.
double Real(int16_t window, int16_t item) { return GetItemReal(window, item); }

// ---- the palette state -------------------------------------------------------------------

// The Solid Modeling palette's item 1 and 2 switches; 3 to 9 push buttons.
constexpr int16_t kModelingItems = 9;
constexpr int16_t kCreateItems = 9;

// A palette being replayed is not replayed again from inside (an item that reopens it).
bool gReplaying[2] = {false, false};
// Any window but the creation palette lands in slot 0, so the caller has to check the window
// number first, as ReplayPaletteState does.
bool& Replaying(int16_t window) { return gReplaying[window == kSolidCreateWindow ? 1 : 0]; }

}  // namespace

// The whole set is replaced: a hook left empty in the new set is empty from then on, even if the
// old set had it.
void SetSolidPaletteHooks(const SolidPaletteHooks& hooks) { gHooks = hooks; }
const SolidPaletteHooks& GetSolidPaletteHooks() { return gHooks; }

// ---- Palettes --------------------------------------------------------------------------------

void ToggleSolidModelingPalette(bool on) {
  if (!on) {
    Close(kSolidModelingWindow);
    return;
  }
  if (!OpenDialog(kSolidModelingDialog, kSolidModelingWindow)) return;
  InitSolidModelingPalette();
}

void InitSolidModelingPalette() {
  const int16_t w = kSolidModelingWindow;
  if (!IsOpen(w)) return;
  NoteSolidPaletteWindow(w, true);
  ZMKXSetToolbarMode(GetWindowOfNumber(w), true);
  // The item kinds chosen here decide what is remembered. SavePaletteState stores a set byte for
  // pictures of this kind alone, so the buttons 3 to 9, which run operations, are not run again at
  // the next opening.
  for (int16_t i = 1; i <= 2; ++i) TKInitPictureCOCO(true, false, w, i, 0, false);
  for (int16_t i = 3; i <= kModelingItems; ++i) TKInitButton(true, w, i, 0);
  ShowWindowSlot(w, true);
  // Comes last because a replayed hit goes through SolidModelingItemHit, which needs the window
  // open and its items set up and enabled.
  ReplayPaletteState(w);
}

void ToggleSolidCreatePalette(bool on) {
  if (!on) {
    Close(kSolidCreateWindow);
    return;
  }
  if (!OpenDialog(kSolidCreateDialog, kSolidCreateWindow)) return;
  InitSolidCreatePalette();
}

void InitSolidCreatePalette() {
  const int16_t w = kSolidCreateWindow;
  if (!IsOpen(w)) return;
  ZMKXSetToolbarMode(GetWindowOfNumber(w), true);
  for (int16_t i = 1; i <= kCreateItems; ++i) TKInitPictureCOCO(true, false, w, i, 0, false);
  ShowWindowSlot(w, true);
  // Replaying here can open several dialogs at once, one for each creation switch that was on when
  // the palette last closed.
  ReplayPaletteState(w);
}

void SolidModelingItemHit(int16_t item, bool optionKey) {
  const int16_t w = kSolidModelingWindow;
  if (!IsOpen(w) || !TKIsItemEnabled(w, item)) return;
  // The operations hide (replace) their operands unless the option key is held.
  const bool replace = !optionKey;
  switch (item) {
    // The value Flip returns becomes the on argument, so the switch and the creation palette
    // change together.
    case 1: ToggleSolidCreatePalette(Flip(w, 1)); break;
    case 2:
      Flip(w, 2);
      // Here the window itself decides between opening and closing, not the value that Flip
      // returns.
      if (IsOpen(kAdvSolidsWindow)) CloseAdvSolidsPalette();
      else OpenAdvSolidsPalette();
      break;
    case 3: SliceSelectedSolids(GetCurCS(), replace); break;
    case 4:
      // The hooks of items 4 and 5 take no replace flag, so the option key makes no difference to
      // them.
      if (gHooks.substituteSelectedSolid) gHooks.substituteSelectedSolid();
      break;
    case 5:
      if (gHooks.swapSelectedSolids) gHooks.swapSelectedSolids();
      break;
    case 6: BooleanListedSolids(kBoolOpUnion, replace, false); break;
    case 7: BooleanListedSolids(kBoolOpSubtract, replace, false); break;
    case 8: BooleanListedSolids(kBoolOpIntersect, replace, false); break;
    case 9: SeparateSolidLumps(replace); break;
    default: break;
  }
  // Reached after each hit that passed the test at the top, also one whose number has no case.
  MarkEdited(w);
}

void SolidCreateItemHit(int16_t item) {
  const int16_t w = kSolidCreateWindow;
  if (!IsOpen(w)) return;
  switch (item) {
    case 1: ToggleSphereDialog(Flip(w, item)); break;
    case 2: ToggleBlockDialog(Flip(w, item)); break;
    case 3: ToggleExtrudeDialog(Flip(w, item)); break;
    case 4: ToggleRevolveDialog(Flip(w, item)); break;
    case 5: ToggleLoftDialog(Flip(w, item)); break;
    case 6: {
      // The switch flips even with no sweep hook set, so the state stored at closing still follows
      // the click.
      const bool on = Flip(w, item);
      if (gHooks.openSweepSolidDialog) gHooks.openSweepSolidDialog(on);
      break;
    }
    case 9: ToggleSheetsToSolidDialog(Flip(w, item)); break;
    default: break;
  }
  MarkEdited(w);
}

void SavePaletteState(int16_t window) {
  // The values are read from the live items, so a window already torn down has nothing to store
  // and its saved state is left alone.
  if (!IsOpen(window) || (window != kSolidModelingWindow && window != kSolidCreateWindow)) return;
  CPalState state(window);
  for (int16_t i = 1; i <= state.LastButton(); ++i) {
    // A push button has no lasting value: only the switches can be pressed again.
    const int32_t kind = TKGetItemKind(window, i);
    // With item 1 of window 105 on and item 2 off, byte 1 becomes 1 and the others become 0.
    state.SetState(i, kind == kTKPictureCOCO && On(window, i) ? 1 : 0);
  }
  state.Save();
}

void ReplayPaletteState(int16_t window) {
  // The flag is kept for each window because replays nest: item 1 of window 105 opens window 106,
  // whose own set-up replays its state while 105 is still in its loop. One shared flag would stop
  // that inner replay.
  if ((window != kSolidModelingWindow && window != kSolidCreateWindow) || !IsOpen(window) || Replaying(window)) return;
  Replaying(window) = true;
  {
    CPalState state(window);
    // The window is tested again on each round, since a hit runs arbitrary palette code that may
    // close it.
    for (int16_t i = 1; i <= state.LastButton() && IsOpen(window); ++i) {
      // An item that is already on is skipped, because a second hit would flip it off and close
      // what it had opened.
      if (!state.GetState(i) || On(window, i)) continue;
      if (window == kSolidModelingWindow) SolidModelingItemHit(i, false);
      else SolidCreateItemHit(i);
    }
    // Writes back the state this replay started from, so a save made by one of the hits does not
    // replace it.
    state.Save();
  }
  // No path leaves the function between setting and clearing the flag. Keep it so, or the palette
  // would not be replayed again.
  Replaying(window) = false;
}

// ---- Dialogs ---------------------------------------------------------------------------------

void ToggleSphereDialog(bool on) {
  const int16_t w = kSphereWindow;
  if (!on) return Close(w);
  if (!OpenDialog(kSphereDialog, w)) return;
  SetEditFont(w);
  InitActionButton(w);
  // In this dialog each field is followed by its label: 2, 5 and 8 are the centre with labels 3, 6
  // and 9, and 11 is the radius with label 12.
  Numeric(w, 2, 3);
  Numeric(w, 5, 6);
  Numeric(w, 8, 9);
  Numeric(w, 11, 12);
  // This field holds the number of a circle and not a measure, so it refuses negative values.
  TKInitNumericEditText(true, w, 14, 0, kTKCheckNonNegative, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitStaticText(true, w, 15, 0);
  FinishDialog(w, 2);
}

void SphereItemHit(int16_t item) {
  const int16_t w = kSphereWindow;
  if (!IsOpen(w)) return;
  if (item == 1) {
    if (!Released(w)) return;
    CreateSphereSolid(CBiPoint(Real(w, 2), Real(w, 5), Real(w, 8)), Real(w, 11));
    return;
  }
  // Past this point the hit was in the circle number. It fills the other fields and makes no
  // solid; that still takes item 1.
  if (item != 14) return;
  // A circle's number: its centre in the current CS and its radius fill the fields.
  const double number = Real(w, 14);
  // Whole numbers from 1 up pass. An entry of 3.5 is cut to 3, differs from it and is ignored, as
  // is the 0 of an empty field.
  if (number < 1 || number != double(int32_t(number))) return;
  const GeoRef ref{int32_t(number), 2};
  trCircle c{};
  // The reference is checked before its slot is used, and a failed lookup leaves the fields as
  // they were.
  if (!IsValidGeo(ref) || !GetCircleInCS(ref.slot, GetCurCS(), c)) return;
  SetItemReal(w, 2, c.centre[0]);
  SetItemReal(w, 5, c.centre[1]);
  SetItemReal(w, 8, c.centre[2]);
  SetItemReal(w, 11, c.radius);
}

void ToggleBlockDialog(bool on) {
  const int16_t w = kBlockWindow;
  if (!on) return Close(w);
  if (!OpenDialog(kBlockDialog, w)) return;
  SetEditFont(w);
  InitActionButton(w);
  // The low corner is in 2, 8 and 14 and the high corner in 5, 11 and 17, each with its label one
  // number higher, so field 8 has label 9.
  for (int16_t item : {2, 8, 14, 5, 11, 17}) Numeric(w, item, int16_t(item + 1));
  for (int16_t item : {4, 10, 16, 7, 13, 19}) TKInitStaticText(true, w, item, 0);
  // The stock button is not available for a lathe part; BlockItemHit tests the same item again
  // before it asks for the stock box.
  TKInitTextButton(!LathePart(), w, 22, 0);
  FinishDialog(w, 2);
}

void BlockItemHit(int16_t item) {
  const int16_t w = kBlockWindow;
  if (!IsOpen(w)) return;
  if (item == 1) {
    if (!Released(w)) return;
    CreateBlockSolid(CBiPoint(Real(w, 2), Real(w, 8), Real(w, 14)), CBiPoint(Real(w, 5), Real(w, 11), Real(w, 17)));
    return;
  }
  if (item != 22 || !TKIsItemEnabled(w, 22)) return;
  double lo[3] = {}, hi[3] = {};
  // Without a hook, or when it reports no stock, the typed corners stay untouched.
  if (!gHooks.stockBox || !gHooks.stockBox(lo, hi)) return;
  const int16_t mins[] = {2, 8, 14}, maxs[] = {5, 11, 17};
  // For i = 1 the pair is items 8 and 11, which get lo[1] and hi[1]. The order must match the one
  // in which the corners are read for item 1.
  for (int i = 0; i < 3; ++i) {
    SetItemReal(w, mins[i], lo[i]);
    SetItemReal(w, maxs[i], hi[i]);
  }
}

// Box 11 (draft) on: the draft angle (8, 9) counts and the start (5, 7) does not.
void EnableExtrudeItems() {
  const int16_t w = kExtrudeWindow;
  const bool draft = On(w, 11);
  TKEnableItem(w, 8, draft);
  TKEnableItem(w, 9, draft);
  TKEnableItem(w, 5, !draft);
  TKEnableItem(w, 7, !draft);
}

void ToggleExtrudeDialog(bool on) {
  const int16_t w = kExtrudeWindow;
  if (!on) return Close(w);
  if (!OpenDialog(kExtrudeDialog, w)) return;
  SetEditFont(w);
  InitActionButton(w);
  Numeric(w, 2, 4);
  Numeric(w, 5, 7);
  Numeric(w, 9, 0);
  TKInitCheck(true, 0, w, 8, 0);
  TKInitCheck(true, 0, w, 11, 0);
  TKSetItemVisible(w, 8, false);
  FinishDialog(w, 2);
  // Has to follow FinishDialog, because the stored defaults can change box 11, which decides what
  // is enabled.
  EnableExtrudeItems();
}

void ExtrudeItemHit(int16_t item) {
  const int16_t w = kExtrudeWindow;
  if (!IsOpen(w)) return;
  switch (item) {
    case 1: {
      if (!Released(w)) return;
      const bool draft = On(w, 11);
      // A disabled field keeps its text, so the value that does not count is passed as 0. With
      // item 2 at 10, start 4 and angle 5, draft off passes 4, 10, 0, 0 and draft on passes 0, 10,
      // 1, 5.
      ExtrudeProfiles(TPt3d{0, 0, 1}, draft ? 0 : Real(w, 5), Real(w, 2), draft ? 1 : 0, draft ? Real(w, 9) : 0, 1, 1);
      return;
    }
    case 8: TKToggleCheck(w, 8); return;
    case 11:
      // The box changes first, since EnableExtrudeItems reads its new value.
      TKToggleCheck(w, 11);
      UpdateAxes(w);
      EnableExtrudeItems();
      return;
    default: return;
  }
}

namespace {
constexpr int16_t kRevolveAxisGroup = 4;
}

void ToggleRevolveDialog(bool on) {
  const int16_t w = kRevolveWindow;
  if (!on) return Close(w);
  if (!OpenDialog(kRevolveDialog, w)) return;
  SetEditFont(w);
  InitActionButton(w);
  TKInitPictureButton(true, false, w, 2, 0, kRevolveAxisGroup);
  TKInitPictureButton(true, true, w, 3, 0, kRevolveAxisGroup);
  // The offset field carries a pick procedure, so a pick can fill it as well as typing.
  Numeric(w, 4, 5, AsExtra(RevolveOffsetPick));
  Numeric(w, 7, 8);
  TKInitStaticText(true, w, 6, 0);
  FinishDialog(w, 4);
}

void RevolveItemHit(int16_t item) {
  const int16_t w = kRevolveWindow;
  if (!IsOpen(w)) return;
  if (item == 1) {
    if (!Released(w)) return;
    RevolveProfiles(On(w, 2) ? 1 : 0, Real(w, 4), Real(w, 7));
    return;
  }
  if (item != 2 && item != 3) return;
  // The selection changes before the labels are written again, so UpdateAxes finds the new choice
  // in place.
  TKSelectPictButton(w, item, true);
  UpdateAxes(w);
}

void RevolveOffsetPick(int16_t window, int16_t item, const ItemPick& pick) {
  // The direction is read at the moment of the pick, so changing between items 2 and 3 affects the
  // next pick without setting the field up again.
  PickDistanceIntoItem(window, item, !On(window, 3), GetCurCS(), pick);
}

void ToggleLoftDialog(bool on) {
  const int16_t w = kLoftWindow;
  if (!on) return Close(w);
  if (!OpenDialog(kLoftDialog, w)) return;
  SetEditFont(w);
  InitActionButton(w);
  TKInitCheck(true, 0, w, 2, 0);
  FinishDialog(w, 0);
}

void LoftItemHit(int16_t item) {
  const int16_t w = kLoftWindow;
  if (!IsOpen(w)) return;
  if (item == 1) {
    if (Released(w)) LoftBodyFromProfiles(On(w, 2));
  } else if (item == 2) {
    TKToggleCheck(w, 2);
  }
}

namespace {
constexpr int16_t kSheetsModeGroup = 1;
}  // namespace

void EnableSheetsToSolidItems() {
  const int16_t w = kSheetsToSolidWindow;
  const bool offset = On(w, 4);
  for (int16_t i : {8, 9, 11, 12}) TKEnableItem(w, i, offset);
  TKEnableItem(w, 6, On(w, 3));
}

void ToggleSheetsToSolidDialog(bool on) {
  const int16_t w = kSheetsToSolidWindow;
  if (!on) return Close(w);
  if (!OpenDialog(kSheetsToSolidDialog, w)) return;
  SetEditFont(w);
  InitActionButton(w);
  // Radio 3 is the one first turned on, which fits item 6 being the field selected below, as radio
  // 3 enables it.
  for (int16_t i = 2; i <= 5; ++i) TKInitRadio(true, kSheetsModeGroup, i == 3, w, i, 0);
  Numeric(w, 6, 7);
  Numeric(w, 9, 10);
  Numeric(w, 12, 13);
  TKInitStaticText(true, w, 8, 0);
  TKInitStaticText(true, w, 11, 0);
  FinishDialog(w, 6);
  // Stored defaults may have chosen another radio than 3, so the fields are enabled after they are
  // in.
  EnableSheetsToSolidItems();
}

void SheetsToSolidItemHit(int16_t item, bool optionKey) {
  const int16_t w = kSheetsToSolidWindow;
  if (!IsOpen(w)) return;
  if (item == 1) {
    if (!Released(w)) return;
    // The mode codes do not follow the item numbers: radios 2, 3, 4 and 5 give 1, 2, 4 and 3, and
    // no radio gives 0.
    const int32_t mode = On(w, 4) ? 4 : On(w, 5) ? 3 : On(w, 3) ? 2 : On(w, 2) ? 1 : 0;
    if (gHooks.sheetsToSolid) gHooks.sheetsToSolid(mode, optionKey);
    return;
  }
  if (item < 2 || item > 5) return;
  TKSetRadio(w, item);
  EnableSheetsToSolidItems();
}

void ShowSolidsMessage(bool on, int16_t index) {
  const int16_t w = kSolidsMessageWindow;
  if (!on) {
    InitCursor();
    Close(w);
    return;
  }
  // A message that is up stays as it is; the new index is not looked at.
  if (IsOpen(w)) {
    SysBeep(1);
    return;
  }
  if (CursHandle watch = GetCursor(kWatchCursor)) SetCursor(*watch);
  if (!NewDlogWindow(kSolidsMessageDialog, w)) return;
  NoteSolidPaletteWindow(w, true);
  const std::string text = Text(kMessages, index);
  Str255 p{};
  // The first byte of a Pascal string is its length, so a text of 300 characters is cut to 255.
  p[0] = uint8_t(std::min<size_t>(text.size(), 255));
  std::copy_n(text.begin(), p[0], p + 1);
  const uint8_t empty[1] = {0};
  // Set before the dialog is drawn, because the drawing puts the parameter into the text. The
  // three unused parameters are cleared so that no older text shows.
  ParamText(p, empty, empty, empty);
  ShowWindowSlot(w, false);
  SelectWindowSlot(w, 1);
  // Draws the text at once instead of waiting for an update event.
  if (WindowPtr win = GetWindowOfNumber(w); win && IsDialog(win)) DrawDialog(win);
}

// ---- The shell's side ------------------------------------------------------------------------

bool IsSolidPaletteWindow(int16_t window) {
  // The message window is not in this list, as it takes no item hits; SolidPaletteClosing names it
  // separately.
  switch (window) {
    case kSolidModelingWindow:
    case kSolidCreateWindow:
    case kSheetsToSolidWindow:
    case kSphereWindow:
    case kExtrudeWindow:
    case kRevolveWindow:
    case kBlockWindow:
    case kLoftWindow: return true;
    default: return IsSurfacePaletteWindow(window);
  }
}

bool SolidPaletteItemHit(int16_t window, int16_t item, const EventRecord* event) {
  // A null event counts as the option key being up.
  const bool option = event && EventHasOptionKey(event);
  switch (window) {
    case kSolidModelingWindow: SolidModelingItemHit(item, option); return true;
    case kSolidCreateWindow: SolidCreateItemHit(item); return true;
    case kSheetsToSolidWindow: SheetsToSolidItemHit(item, option); return true;
    case kSphereWindow: SphereItemHit(item); return true;
    case kExtrudeWindow: ExtrudeItemHit(item); return true;
    case kRevolveWindow: RevolveItemHit(item); return true;
    case kBlockWindow: BlockItemHit(item); return true;
    case kLoftWindow: LoftItemHit(item); return true;
    default: return SurfacePaletteDialogItemHit(window, item, option);
  }
}

void SolidPaletteClosing(int16_t window) {
  // Storing comes first, while the items can still be read.
  if (window == kSolidModelingWindow || window == kSolidCreateWindow) SavePaletteState(window);
  if ((IsSolidPaletteWindow(window) || window == kSolidsMessageWindow) && IsOpen(window))
    NoteSolidPaletteWindow(window, false);
}

void NoteSolidPaletteWindow(int16_t window, bool open) {
  KvLogDebug("solid palettes: window %d %s", window, open ? "open" : "closed");
}
