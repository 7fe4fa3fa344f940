/*
 * Runs two modeling palettes and the small dialogs that hang from them. The advanced palette and
 * the unstitch options are CDlog objects held by their window slot, while the surface palette and
 * its revolve and loft dialogs are plain functions that work on fixed window numbers. A press
 * arrives at an ItemHit method or at SurfacePaletteDialogItemHit, which flips or reads the item
 * and passes the result to a sheet operation, a dialog or a hook in the shared gHooks. The
 * advanced palette keeps its switches between sessions through CPalState, and the unstitch boxes
 * are sent to the modeller as a bit mask.
 */
#include "solids/windows/palette_dialog_kit.h"
#include "solids/windows/adv_solids.h"

#include <string>

#include "geometry/coord_systems.h"
#include "geometry/select_list.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "services/font_resources.h"
#include "solids/bi/body_interface.h"
#include "solids/build/sheets.h"
#include "solids/build/solid_history.h"
#include "solids/dialogs/blend_dialog.h"
#include "solids/dialogs/pal_state.h"
#include "solids/operations/boundary_surface.h"
#include "solids/operations/loft_ops.h"
#include "solids/operations/profile_sheets.h"
#include "solids/selection/solid_list.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/dlog/slot_dialogs.h"
#include "toolkit/draw/colors.h"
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

AdvSolidsHooks gHooks;

constexpr int16_t kMessages = 56;
constexpr int16_t kNoSolidToExtend = 43;  // entry of the solids messages
constexpr int16_t kAdvItems = 9;
constexpr int16_t kPictBase = 30030, kPressedPictBase = 30130;
constexpr int16_t kOffsetWindow = 113, kBlendWindow = 50, kDraftWindow = 153;
constexpr int16_t kExtendWindow = 224;
constexpr int16_t kSheetRevolveAxisGroup = 4;

// The item of a type on the advanced palette, for the types that have a dialog there.
int16_t DialogItemForOpType(int32_t type) {
  // Item 3 is a push button that unstitches at once. Letting it through would make
  // OpenDialogForOpType run the operation on the listed solids, so kOpUnstitch gives -1 here
  // although its palette item is 3.
  const int16_t item = AdvSolidsItemForOpType(type);
  return item == 3 ? int16_t(-1) : item;
}

}  // namespace

void SetAdvSolidsHooks(const AdvSolidsHooks& hooks) { gHooks = hooks; }
const AdvSolidsHooks& GetAdvSolidsHooks() { return gHooks; }

// ---- Operation types -------------------------------------------------------------------------

int16_t AdvSolidsItemForOpType(int32_t type) {
  switch (type) {
    case kOpRound:
    case kOpChamfer:
    case kOpVariableRound: return 2;
    case kOpShell: return 1;
    case kOpUnstitch: return 3;
    case kOpDraft: return 4;
    default: return -1;
  }
}

int16_t SurfaceItemForOpType(int32_t type) {
  switch (type) {
    case kOpPlanarSheets: return 1;
    case kOpRevolvedSheet: return 2;
    case kOpLoftedSheet: return 3;
    case kOpBoundarySurface: return 4;
    case kOpSweptSheet: return 5;
    case kOpFacesToSheets: return 6;
    // Trimming and untrimming share item 7, because that one button does either, depending on
    // whether geometry is selected.
    case kOpTrimSheets:
    case kOpUntrimSheet: return 7;
    case kOpStitch: return 8;
    case kOpSeparateFaces: return 9;
    default: return -1;
  }
}

bool FramePaletteItem(int16_t window, int16_t item, bool on) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w || item < 1 || item > TKGetLastItem(window)) return false;
  // The frame is the item's rectangle grown by 2 pixels a side: an item from 10 to 42 is framed
  // from 8 to 44. Red and black use the same rectangle, so turning the mark off paints exactly
  // over the line that turning it on drew.
  Rect r = TKGetItemRecRect(window, item);
  InsetRect(&r, -2, -2);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  RGBColor keepFore{};
  GetForeColor(&keepFore);
  RGBColor c{};
  if (on) SetRGBRed(&c);
  else SetRGBBlack(&c);
  RGBForeColor(&c);
  PenSize(1, 1);
  FrameRect(&r);
  RGBForeColor(&keepFore);
  SetPort(saved);
  return true;
}

// ---- Advanced Solid Modeling palette ---------------------------------------------------------

CAdvSolids::CAdvSolids() : CDlog(kAdvSolidsDialog, kAdvSolidsWindow, false) {
  // Without a window nothing is set up and state_ stays null, which the destructor tests.
  // OpenAdvSolidsPalette then deletes the object.
  if (!HasWindow()) return;
  NoteSolidPaletteWindow(kAdvSolidsWindow, true);
  ZMKXSetToolbarMode(GetWindow(), true);
  InitAdvSolidsItems();
  Open();
  state_ = new CPalState(kAdvSolidsWindow);
  // The switches that were on at the last close are pressed again, as a plain click would.
  for (int16_t i = 1; i <= TKGetLastItem(kAdvSolidsWindow); ++i) {
    if (!state_->GetState(i)) continue;
    // The items were just set up as off, so a single hit turns one on and opens its dialog too.
    // The empty event carries no Control or Option key. This has to follow InitAdvSolidsItems,
    // since ItemHit reads the items' enabled state and value.
    EventRecord e{};
    ItemHit(i, e);
  }
}

void CAdvSolids::InitAdvSolidsItems() {
  const int16_t s = GetWindowNumber();
  TKInitButton(true, s, 3, 0);
  for (int16_t i : {1, 2, 4, 5, 6, 7, 8, 9}) TKInitPictureCOCO(true, false, s, i, 0, false);
  // ItemHit turns away disabled items, so 5 to 9 are set up but do nothing when pressed. Giving
  // one of them a command takes both enabling it here and a case there.
  for (int16_t i = 5; i <= kAdvItems; ++i) TKEnableItem(s, i, false);
}

CAdvSolids::~CAdvSolids() {
  // The switches are read before the dialogs below are closed. A dialog releases its palette
  // button as it closes, so reading afterwards would save those switches as off and they would not
  // come back at the next opening.
  if (state_) {
    const int16_t s = GetWindowNumber();
    for (int16_t i = 1; i <= state_->LastButton(); ++i) {
      // A push button's value is never lasting: only the switches are pressed again.
      const bool sw = TKGetItemKind(s, i) == kTKPictureCOCO;
      state_->SetState(i, sw && On(s, i) ? 1 : 0);
    }
    state_->Save();
    delete state_;
    state_ = nullptr;
  }
  Close(kBlendWindow);
  Close(kOffsetWindow);
  Close(kDraftWindow);
  if (HasWindow()) NoteSolidPaletteWindow(kAdvSolidsWindow, false);
  // Item 2 of the solid modeling palette stands for this window, so it is toggled only while it is
  // on; an unconditional toggle could switch it on as this palette goes.
  if (IsOpen(kSolidModelingWindow) && On(kSolidModelingWindow, 2)) TKTogglePictItem(kSolidModelingWindow, 2);
}

int16_t CAdvSolids::GetItemPictID(int16_t item, int16_t variant) {
  return int16_t((variant == 1 ? kPressedPictBase : kPictBase) + item);
}

void CAdvSolids::ItemHit(int16_t item, EventRecord& event) {
  const int16_t s = GetWindowNumber();
  // A number outside the palette's items skips the enabled test, which needs a real item, and ends
  // in the empty default case below.
  if (item >= 1 && item <= TKGetLastItem(s) && !TKIsItemEnabled(s, item)) return;
  switch (item) {
    case 1: {
      const bool on = Flip(s, 1);
      if (gHooks.openShellDialog) gHooks.openShellDialog(on);
      break;
    }
    case 2: OpenBlendDialog(Flip(s, 2)); break;
    case 3:
      if (EventHasControlKey(&event)) {
        if (gHooks.contextMenu) gHooks.contextMenu(event.where, kAdvSolidsWindow);
      } else if (gHooks.unstitchSolids) {
        // The argument is hideSources: a plain press passes true, and a press with Option passes
        // false, which keeps the sources in view. Control is tested first, so with both keys down
        // the menu is asked for.
        gHooks.unstitchSolids(!EventHasOptionKey(&event));
      }
      break;
    case 4: {
      const bool on = Flip(s, 4);
      if (gHooks.openDraftDialog) gHooks.openDraftDialog(on);
      break;
    }
    default: break;
  }
  MarkEdited(kAdvSolidsWindow);
}

void CAdvSolids::OpenDialogForOpType(int32_t type) {
  CAdvSolids* p = OpenAdvSolids();
  const int16_t item = DialogItemForOpType(type);
  // The hit flips the switch instead of setting it, so the item must be off beforehand: on an item
  // that is already on, this call would turn it off and pass false to its dialog.
  if (!p || item < 1) return;
  EventRecord e{};
  p->ItemHit(item, e);
}

void CAdvSolids::SetOpButton(int32_t type, bool on) {
  const int16_t item = DialogItemForOpType(type);
  if (item < 1 || !IsOpen(kAdvSolidsWindow)) return;
  // Sets the value directly and does not go through ItemHit, so no dialog is opened or closed.
  // That lets a closing dialog release its button without being called again.
  TKSetItemValue(kAdvSolidsWindow, item, on ? 1 : 0, true);
}

CAdvSolids* OpenAdvSolids() { return dynamic_cast<CAdvSolids*>(SlotDialog(kAdvSolidsWindow, kAdvSolidsDialog)); }

void OpenAdvSolidsPalette() {
  if (IsOpen(kAdvSolidsWindow)) return;
  CAdvSolids* p = new CAdvSolids();
  // On success the pointer is let go here, since the object is reached through its window slot
  // from then on. Only an object that got no window has to be deleted by hand.
  if (!p->HasWindow()) delete p;
}

void CloseAdvSolidsPalette() {
  // The object is looked up before the close, because the close may already destroy it. Afterwards
  // the old pointer is only compared with what the slot holds now, and is deleted only if it is
  // still there.
  CAdvSolids* p = OpenAdvSolids();
  Close(kAdvSolidsWindow);
  if (p && OpenAdvSolids() == p) delete p;  // no shell took the window down
}

// ---- Unstitch Options ------------------------------------------------------------------------

namespace {
constexpr int16_t kSplitOptionCount = 5;
struct SplitOptionDefaults {
  int32_t flags[kSplitOptionCount] = {};
};
// The record is loaded and saved as raw bytes, five flags of 4 bytes each. Another size or order
// of flags would not fit defaults that are already stored.
static_assert(sizeof(SplitOptionDefaults) == 20);

SplitOptionDefaults ModellerSplitOptions() {
  SplitOptionDefaults d;
  const int bits = BiSplitGetOptions();
  // Bit i becomes flag i, which belongs to box i + 1. Options of 22 (binary 10110) give the flags
  // 0, 1, 1, 0, 1, so boxes 2, 3 and 5 are on.
  for (int i = 0; i < kSplitOptionCount; ++i) d.flags[i] = (bits >> i) & 1;
  return d;
}
}  // namespace

CUnstitchPrefs::CUnstitchPrefs() : CDlog(kUnstitchOptionsDialog, kUnstitchOptionsWindow, false) {
  if (!HasWindow()) return;
  NoteSolidPaletteWindow(kUnstitchOptionsWindow, true);
  const int16_t s = GetWindowNumber();
  const SplitOptionDefaults d = ModellerSplitOptions();
  for (int16_t i = 1; i <= kSplitOptionCount; ++i) TKInitCheck(true, int16_t(d.flags[i - 1] ? 1 : 0), s, i, 0);
  TKInitFrame(true, s, 6, -1);
  TKInitStaticText(true, s, 7, 0);
  LoadUnstitchDefaults();
  // Enabling depends on the values of boxes 1 and 2, so it is worked out after the stored defaults
  // have replaced the modeller's values, and before the window opens.
  UpdateUnstitchEnabling();
  Open();
}

CUnstitchPrefs::~CUnstitchPrefs() {
  if (!HasWindow()) return;
  // The boxes are read while the window still exists. A dialog that never got one returns above,
  // so it does not overwrite the options with values from missing items.
  ApplyUnstitchOptions();
  NoteSolidPaletteWindow(kUnstitchOptionsWindow, false);
}

void CUnstitchPrefs::LoadUnstitchDefaults() {
  // The record starts with the modeller's present options, so these stay in force when the dialog
  // has no defaults object.
  SplitOptionDefaults d = ModellerSplitOptions();
  if (defaults) defaults->Load(&d, sizeof d);
  for (int16_t i = 1; i <= kSplitOptionCount; ++i)
    TKSetItemValue(GetWindowNumber(), i, d.flags[i - 1] ? 1 : 0, true);
}

void CUnstitchPrefs::UpdateUnstitchEnabling() {
  const int16_t s = GetWindowNumber();
  // Boxes 1 and 2 govern the rest. With 1 on and 2 off, box 3 is disabled while 4 and 5 are
  // enabled; with both off, all three are disabled. Values are left alone, so a box that is
  // enabled again shows its earlier choice.
  const bool first = On(s, 1), second = On(s, 2);
  TKEnableItem(s, 3, second);
  TKEnableItem(s, 4, first || second);
  TKEnableItem(s, 5, first || second);
}

void CUnstitchPrefs::ApplyUnstitchOptions() {
  const int16_t s = GetWindowNumber();
  SplitOptionDefaults d;
  int bits = 0;
  // A disabled box still sends its value: the modeller keeps all five.
  for (int16_t i = 1; i <= kSplitOptionCount; ++i) {
    d.flags[i - 1] = On(s, i) ? 1 : 0;
    // The reverse of ModellerSplitOptions: boxes 1 and 3 on give 1 | 4 = 5.
    bits |= d.flags[i - 1] << (i - 1);
  }
  BiSplitSetOptions(bits);
  if (defaults) defaults->Save(&d, sizeof d);
}

void CUnstitchPrefs::ItemHit(int16_t item, EventRecord&) {
  const int16_t s = GetWindowNumber();
  if (item < 1 || item > kSplitOptionCount) return;
  if (!TKIsItemEnabled(s, item)) return;
  TKToggleCheck(s, item);
  if (item <= 2) UpdateUnstitchEnabling();
  // Each accepted click takes effect and is stored at once, so there is no confirming button and
  // closing the dialog cancels nothing.
  ApplyUnstitchOptions();
}

CUnstitchPrefs* OpenUnstitchPrefs() { return dynamic_cast<CUnstitchPrefs*>(SlotDialog(kUnstitchOptionsWindow, kUnstitchOptionsDialog)); }

void OpenUnstitchOptions(int16_t entry) {
  if (entry != 1) return;
  if (IsOpen(kUnstitchOptionsWindow)) {
    SelectWindowSlot(kUnstitchOptionsWindow, 1);
    return;
  }
  CUnstitchPrefs* p = new CUnstitchPrefs();
  if (!p->HasWindow()) delete p;
}

// ---- Surface Modeling palette ----------------------------------------------------------------

void ToggleSurfacePalette(bool on) {
  if (!on) return Close(kSurfacePaletteWindow);
  if (IsOpen(kSurfacePaletteWindow)) return SelectWindowSlot(kSurfacePaletteWindow, 1);
  if (!NewDlogWindow(kSurfacePaletteDialog, kSurfacePaletteWindow)) return;
  InitSurfacePalette();
}

void InitSurfacePalette() {
  const int16_t w = kSurfacePaletteWindow;
  if (!IsOpen(w)) return;
  NoteSolidPaletteWindow(w, true);
  ZMKXSetToolbarMode(GetWindowOfNumber(w), true);
  // These items act at once and keep no state. Those in the next line are switches that stay on
  // with their dialog, which is why SurfacePaletteItemHit flips only them.
  for (int16_t i : {1, 4, 6, 7, 9}) TKInitButton(true, w, i, 0);
  for (int16_t i : {2, 3, 5, 8, 10}) TKInitPictureCOCO(true, false, w, i, 0, false);
  ShowWindowSlot(w, true);
}

void SurfacePaletteItemHit(int16_t item, bool optionKey) {
  const int16_t w = kSurfacePaletteWindow;
  if (!IsOpen(w)) return;
  switch (item) {
    case 1: MakePlanarSheets(); break;
    case 2: ToggleSheetRevolveDialog(Flip(w, 2)); break;
    case 3: ToggleSheetLoftDialog(Flip(w, 3)); break;
    case 4: MakeBoundarySurface(true); break;
    case 5: {
      const bool on = Flip(w, 5);
      if (gHooks.openSweepSheetDialog) gHooks.openSweepSheetDialog(on);
      break;
    }
    case 6: ExtractFacesToSheets(); break;
    case 7:
      // With geometry selected the sheets are trimmed by it; with none they are untrimmed,
      // whatever solids are listed.
      if (GetGeoSelectList().Count() > 0) {
        if (gHooks.trimSheets) gHooks.trimSheets(optionKey, true);
      } else if (gHooks.untrimSheets) {
        gHooks.untrimSheets(true);
      }
      break;
    case 8: {
      const bool on = Flip(w, 8);
      if (gHooks.openStitchDialog) gHooks.openStitchDialog(on);
      break;
    }
    case 9: SeparateFacesToSheets(!optionKey, nullptr, nullptr); break;
    case 10:
      if (IsOpen(kExtendWindow)) {
        Close(kExtendWindow);  // the dialog turns the switch off as it goes
      } else if (GetSolidSelectList().Count(0) > 0) {
        // The switch is flipped only after the solid list proves not to be empty, so a press
        // answered by the alert leaves it off.
        Flip(w, 10);
        if (gHooks.openExtendDialog) gHooks.openExtendDialog();
      } else {
        OK_Alert(kMessages, kNoSolidToExtend);
      }
      break;
    default: break;
  }
  MarkEdited(w);
}

void ToggleSheetRevolveDialog(bool on) {
  const int16_t w = kSheetRevolveWindow;
  if (!on) return Close(w);
  if (IsOpen(w)) return SelectWindowSlot(w, 1);
  if (!NewDlogWindow(kSheetRevolveDialog, w)) return;
  NoteSolidPaletteWindow(w, true);
  InitSheetRevolveDialog();
}

void InitSheetRevolveDialog() {
  const int16_t w = kSheetRevolveWindow;
  SetEditFont(w);
  TKInitPictureButton(true, false, w, 2, 0, kSheetRevolveAxisGroup);
  TKInitPictureButton(true, true, w, 3, 0, kSheetRevolveAxisGroup);
  TKInitNumericEditText(true, w, 4, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, AsExtra(SheetRevolveAnglePick));
  TKInitStaticText(true, w, 5, 0);
  TKInitNumericEditText(true, w, 7, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitStaticText(true, w, 8, 0);
  TKInitStaticText(true, w, 6, 0);
  InitActionButton(w);
  UpdateAxes(w);
  // The range 0 to 32767 selects the whole text of item 4, so that the first typing replaces it.
  if (WindowPtr win = GetWindowOfNumber(w); win && IsDialog(win)) SelectDialogItemText(win, 4, 0, 32767);
  ShowWindowSlot(w, true);
}

void SheetRevolveItemHit(int16_t item) {
  const int16_t w = kSheetRevolveWindow;
  if (!IsOpen(w)) return;
  if (item == 1) {
    // Item 7's value is passed before item 4's, the field that SheetRevolveAnglePick fills. All
    // three inputs are read at the moment of the press; nothing is remembered between presses.
    if (TKTrackDrawnButton(w, 1)) RevolveSheetProfile(On(w, 2), GetItemReal(w, 7), GetItemReal(w, 4));
  } else if (item == 2 || item == 3) {
    TKSelectPictButton(w, item, true);
    UpdateAxes(w);
  }
}

void SheetRevolveAnglePick(int16_t window, int16_t item, const ItemPick& pick) {
  // Items 2 and 3 are one group of which one is chosen, so "not 3" is the same choice as the On(w,
  // 2) that SheetRevolveItemHit passes on.
  PickDistanceIntoItem(window, item, !On(window, 3), GetCurCS(), pick);
}

void ToggleSheetLoftDialog(bool on) {
  const int16_t w = kSheetLoftWindow;
  if (!on) return Close(w);
  if (IsOpen(w)) return SelectWindowSlot(w, 1);
  if (!NewDlogWindow(kSheetLoftDialog, w)) return;
  NoteSolidPaletteWindow(w, true);
  InitSheetLoftDialog();
}

void InitSheetLoftDialog() {
  const int16_t w = kSheetLoftWindow;
  SetEditFont(w);
  InitActionButton(w);
  TKInitCheck(true, 0, w, 2, 0);
  ShowDlogDefaults(w);
  ShowWindowSlot(w, true);
}

void SheetLoftItemHit(int16_t item) {
  const int16_t w = kSheetLoftWindow;
  if (!IsOpen(w)) return;
  if (item == 1) {
    if (TKTrackDrawnButton(w, 1)) LoftSheetFromProfiles(On(w, 2));
  } else if (item == 2) {
    TKToggleCheck(w, 2);
  }
}

bool IsSurfacePaletteWindow(int16_t window) {
  return window == kSurfacePaletteWindow || window == kSheetRevolveWindow || window == kSheetLoftWindow;
}

bool SurfacePaletteDialogItemHit(int16_t window, int16_t item, bool optionKey) {
  // True means that the window belongs to this family, even if the item did nothing. A new dialog
  // must be added both here and in IsSurfacePaletteWindow, or the two will disagree.
  switch (window) {
    case kSurfacePaletteWindow: SurfacePaletteItemHit(item, optionKey); return true;
    case kSheetRevolveWindow: SheetRevolveItemHit(item); return true;
    case kSheetLoftWindow: SheetLoftItemHit(item); return true;
    default: return false;
  }
}
