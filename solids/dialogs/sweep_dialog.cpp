/*
 * Runs the sweep dialog in two windows, one for sheets and one for solids, each an instance of the
 * same class with its own rail markers. Options live in the dialog's items and are turned into a
 * SweepOptions by GetValues and back by SetValues. Rails live as markers in markers_, with rail1_
 * and rail2_ mirroring them for the source pictures and for what a click may add. GetRails and
 * SetRails convert the markers to and from a handle of SweepRail records, the form used for
 * running, editing and undo. InstallSweepDialogs connects all this to the palettes, the undo code
 * and the geometry services.
 */
#include "solids/dialogs/sweep_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "document/undo/dialog_undo_hooks.h"
#include "geometry/entity_access.h"
#include "geometry/geo_services.h"
#include "platform/window_slots.h"
#include "services/font_resources.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/res_access.h"
#include "solids/build/solid_history.h"
#include "solids/windows/adv_solids.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/dlog/slot_dialogs.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/pictures/pic_cache.h"

namespace {

constexpr int16_t kEditFontRecord = 8;
constexpr int16_t kRunFontRecord = 20;
constexpr int32_t kRail1Image = 38, kRail1Mask = 39, kRail2Image = 55, kRail2Mask = 56;
constexpr int16_t kRailPlaced = 31541, kRail1Free = 31540, kRail2OnlyFirst = 31542, kRail2NoFirst = 31543;
constexpr int16_t kDecimals = 10;
constexpr int16_t kParentSolidPalette = 106, kParentSurfacePalette = 116;

// Tracks the drag of a new rail marker and reports where it was dropped. While it is null,
// AddMarker takes every new marker out again.
bool (*gDrop)(SweepDrop* out) = nullptr;

std::string Text(int16_t list, int16_t item) {
  char buf[256] = {};
  getlocalresstr(buf, list, item);
  return buf;
}

int16_t OtherSlot(int16_t slot) { return slot == kSweepSolidSlot ? kSweepSheetSlot : kSweepSolidSlot; }

GeoToolEntity EntityOf(const GeoRef& r) {
  GeoToolEntity e;
  e.slot = r.slot;
  e.type = r.type;
  return e;
}

// The radio item of a group that is on; 0 with none.
int16_t RadioOn(int16_t s, int16_t first, int16_t count) {
  for (int16_t i = first; i < first + count; ++i)
    if (TKGetItemValue(s, i)) return i;
  return 0;
}

void DrawRailItem(DialogPtr dialog, int16_t item) {
  // The callback gets only a window, so the dialog it belongs to is found by comparing both slots.
  for (int16_t slot : {kSweepSheetSlot, kSweepSolidSlot}) {
    CSweep* d = OpenSweep(slot);
    if (!d || d->GetWindow() != reinterpret_cast<WindowPtr>(dialog)) continue;
    PicHandle pic = TKGetCachedPict(d->RailPictureId(item));
    const Rect r = TKGetItemRect(d->GetWindow(), item);
    if (!pic || EmptyRect(&r)) return;
    GrafPtr keep = nullptr;
    GetPort(&keep);
    SetPort(d->GetWindow());
    DrawPicture(pic, &r);
    SetPort(keep);
    return;
  }
}

}  // namespace

// For example -0.2 gives 0, 1.7 gives 1 and 0.25 stays as it is.
double ClampSweepFraction(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

CSweep::CSweep(int16_t slot)
    : CDlog(slot == kSweepSolidSlot ? kSweepSolidDialogId : kSweepSheetDialogId, slot, false),
      markers_(slot) {
  // Both dialogs share the marker pictures: the first one open loads them.
  if (!OpenSweep(OtherSlot(slot))) {
    // The pictures are shared by number between the two dialogs, so a second one opening must not
    // load them again; the destructor frees them under the same test.
    LoadToolPictures(int16_t(kSweepRail1Kind), kRail1Image, kRail1Mask);
    LoadToolPictures(int16_t(kSweepRail2Kind), kRail2Image, kRail2Mask);
  }
  // The items must exist before LoadDefaults writes values into them.
  InitItems();
  LoadDefaults();
  SetDefaultItem(kSweepRun);
  // The handler keeps this object's address, so the destructor must unregister it with the same
  // rank and pointer. The click arrives as a bare point and is wrapped in a mouse-down event for
  // HandleToolClick.
  RegisterClickHandler(
      slot == kSweepSolidSlot ? kSweepToolClickRank2 : kSweepToolClickRank1,
      [](Point pt, bool, bool, void* self) {
        EventRecord e{};
        e.what = mouseDown;
        e.where = pt;
        return static_cast<CSweep*>(self)->HandleToolClick(e);
      },
      this);
  if (HasWindow()) KvLogDebug("Sweep dialog: window %d open from dialog %d", slot, GetResId());
}

CSweep::~CSweep() {
  const int16_t slot = GetWindowNumber();
  // Comes first, so that no click can reach the dialog while it is being taken down.
  UnregisterClickHandler(slot == kSweepSolidSlot ? kSweepToolClickRank2 : kSweepToolClickRank1, this);
  SaveValues();
  // The palette item that opened the dialog comes up with it.
  const int16_t parent = slot == kSweepSolidSlot ? kParentSolidPalette : kParentSurfacePalette;
  const int16_t button = slot == kSweepSolidSlot ? 6 : 5;
  // The palette item is toggled only when it is down; toggling one that is already up would press
  // it.
  if (TKGetItemValue(parent, button)) TKTogglePictItem(parent, button);
  // The markers were built on these pictures, so they go before the pictures may be freed.
  markers_.RemoveAllTools();
  if (!OpenSweep(OtherSlot(slot))) {
    FreeToolPictures(kRail1Image, kRail1Mask);
    FreeToolPictures(kRail2Image, kRail2Mask);
  }
  if (HasWindow()) KvLogDebug("Sweep dialog: window %d closed", slot);
}

void CSweep::InitItems() {
  const int16_t s = GetWindowNumber();
  FontRec edit{0, 0};
  GetFontRes(&edit, kEditFontRecord);
  SetDlogEditFont(s, edit.font, edit.size, false);
  // The radios form four groups: items 7 to 9, 11 to 13, 15 and 16, and 17 to 19. The same ranges
  // are repeated in LoadDefaults, SaveValues, GetValues, SetValues and ItemHit, so a renumbered
  // item has to be changed in all of them.
  for (int16_t i = 7; i <= 9; ++i) TKInitRadio(true, 1, false, s, i, 0);
  for (int16_t i = 11; i <= 13; ++i) TKInitRadio(true, 2, false, s, i, 0);
  for (int16_t i = 15; i <= 16; ++i) TKInitRadio(true, 3, false, s, i, 0);
  for (int16_t i = 17; i <= 19; ++i) TKInitRadio(true, 4, false, s, i, 0);
  TKInitCheck(true, 0, s, kSweepRailVariant, 0);
  FontRec run{0, 0};
  GetFontRes(&run, kRunFontRecord);
  // The run button reads text 10 of list 25 while editing and text 9 otherwise.
  const TextStyleBlock runText = TKTextStyle(Text(25, IsEditing() ? 10 : 9).c_str(), run.font, run.size);
  TKInitTextPictButton(true, false, s, kSweepRun, &runText, 0);
  TKInitNumericEditText(true, s, kSweepValue1, 22, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, s, kSweepValue2, 3, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitUserDraw(true, s, kSweepRail1Source, 0, DrawRailItem);
  TKInitUserDraw(true, s, kSweepRail2Source, 0, DrawRailItem);
  for (int16_t i : {int16_t(23), int16_t(10), int16_t(14), int16_t(20), int16_t(kSweepValue2Label)}) TKInitStaticText(true, s, i, 0);
}

void CSweep::LoadDefaults() {
  SweepDialogDefaults d;
  if (defaults) defaults->Load(&d, sizeof d);
  const int16_t s = GetWindowNumber();
  SetItemRealPlaces(s, kSweepValue1, d.value1, kDecimals);
  SetItemRealPlaces(s, kSweepValue2, d.value2, kDecimals);
  const int16_t first[4] = {7, 11, 15, 17}, count[4] = {3, 3, 2, 3};
  for (int g = 0; g < 4; ++g) {
    const int16_t item = d.radios[g];
    // A stored number outside its group falls back to the group's first value in a new record. A
    // 12 stored for items 7 to 9 is refused this way, and so is the 0 that SaveValues writes for a
    // group with nothing chosen.
    TKSetRadio(s, item >= first[g] && item < first[g] + count[g] ? item : SweepDialogDefaults{}.radios[g]);
  }
  TKSetItemValue(s, kSweepRailVariant, d.railVariant ? 1 : 0, false);
  // Items 17 to 19 are disabled only after their radio is set, since a disabled radio would not
  // take the value.
  EnableChoices(TKGetItemValue(s, 16) != 0);
  UpdateValueItems();
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kSweepValue1, 0, 32767);
}

void CSweep::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const int16_t s = GetWindowNumber();
  SweepDialogDefaults d;
  d.value1 = GetItemReal(s, kSweepValue1);
  const int16_t first[4] = {7, 11, 15, 17}, count[4] = {3, 3, 2, 3};
  for (int g = 0; g < 4; ++g) d.radios[g] = RadioOn(s, first[g], count[g]);
  d.value2 = GetItemReal(s, kSweepValue2);
  d.railVariant = uint8_t(TKGetItemValue(s, kSweepRailVariant) != 0);
  defaults->Save(&d, sizeof d);
}

int16_t CSweep::GetItemPictID(int16_t item, int16_t variant) {
  // Only the run button has pictures here: 30080, or 30081 while editing, and 100 more for variant
  // 1.
  if (item != kSweepRun) return -1;
  return int16_t((IsEditing() ? 30081 : 30080) + (variant == 1 ? 100 : 0));
}

void CSweep::EnableChoices(bool on) {
  const int16_t s = GetWindowNumber();
  for (int16_t i = 17; i <= 19; ++i) TKEnableItem(s, i, on);
}

void CSweep::UpdateValueItems() {
  const int16_t s = GetWindowNumber();
  // The second value is open only with radio 16 on and radio 17 off, so both groups have to be set
  // before this is called.
  const bool on = TKGetItemValue(s, 16) != 0 && TKGetItemValue(s, 17) == 0;
  TKEnableItem(s, kSweepValue2, on);
  TKEnableItem(s, kSweepValue2Label, on);
}

SweepOptions CSweep::GetValues() const {
  const int16_t s = GetWindowNumber();
  SweepOptions o;
  const int16_t frame = RadioOn(s, 7, 3), rail = RadioOn(s, 11, 3), flag = RadioOn(s, 15, 2),
                choice = RadioOn(s, 17, 3);
  o.frameKind = frame ? frame - 7 : 0;
  // Rail modes count from 1, so radio 11 gives 1 and radio 13 gives 3, and 0 is left for no
  // choice. The other groups count from 0: radio 8 gives frame kind 1, and no choice reads the
  // same as the first radio.
  o.railsMode = rail ? rail - 10 : 0;
  o.sectionBlend = flag ? flag - 15 : 0;
  o.blendKind = choice ? choice - 17 : 0;
  o.tolerance = GetItemReal(s, kSweepValue1);
  o.easePower = GetItemReal(s, kSweepValue2);
  o.mitreCorners = uint8_t(TKGetItemValue(s, kSweepRailVariant) != 0);
  return o;
}

void CSweep::SetValues(const SweepOptions& o) {
  const int16_t s = GetWindowNumber();
  // A number outside the group's range leaves the radios as they were.
  if (o.frameKind >= 0 && o.frameKind <= 2) TKSetRadio(s, int16_t(7 + o.frameKind));
  if (o.railsMode >= 1 && o.railsMode <= 3) {
    TKSetRadio(s, int16_t(10 + o.railsMode));
  } else {
    // A record of no rail mode leaves the group with no item chosen.
    for (int16_t i = 11; i <= 13; ++i) TKSetItemValue(s, i, 0, true);
  }
  if (o.sectionBlend >= 0 && o.sectionBlend <= 1) TKSetRadio(s, int16_t(15 + o.sectionBlend));
  // A radio takes its value only while enabled: the choice is set first, then the group follows
  // the option flag.
  EnableChoices(true);
  if (o.blendKind >= 0 && o.blendKind <= 2) TKSetRadio(s, int16_t(17 + o.blendKind));
  EnableChoices(o.sectionBlend == 1);
  SetItemRealValue(s, kSweepValue1, o.tolerance);
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kSweepValue1, 0, 32767);
  SetItemRealValue(s, kSweepValue2, o.easePower);
  TKSetItemValue(s, kSweepRailVariant, o.mitreCorners ? 1 : 0, true);
  // Comes last, because it reads the radios set above to decide whether the second value is
  // enabled.
  UpdateValueItems();
}

int16_t CSweep::RailPictureId(int16_t item) const {
  if (item == kSweepRail1Source) return rail1_ ? kRailPlaced : kRail1Free;
  // Without a first rail the second source shows 31543 even if a second rail is present; with one
  // it shows 31542 until the second is placed, then 31541.
  if (!rail1_) return kRail2NoFirst;
  return rail2_ ? kRailPlaced : kRail2OnlyFirst;
}

void CSweep::RedrawRailItems() {
  const int16_t s = GetWindowNumber();
  for (int16_t item : {kSweepRail1Source, kSweepRail2Source}) TKInvalItem(s, item, 0, 0);
}

// Puts a marker into the list first and then has it dragged, because AcceptDrop works on a marker
// by its index. The marker stays only if the drop lands on something.
void CSweep::AddMarker(uint16_t kind) {
  auto* m = kind == kSweepRail1Kind ? new CGeoTool(kind, kRail1Image, kRail1Mask)
                                    : new CGeoTool(kind, kRail2Image, kRail2Mask);
  const int32_t n = markers_.AddTool(m) - 1;
  RedrawRailItems();
  SweepDrop drop;
  // These starting values mean failure, so a missing tracker, a cancelled drag and a drop on
  // nothing all end with the marker deleted.
  bool missed = true, dropped = false;
  if (gDrop && gDrop(&drop)) dropped = markers_.AcceptDrop(drop.where, n, &missed, false);
  bool& flag = kind == kSweepRail1Kind ? rail1_ : rail2_;
  if (!dropped || missed) {
    markers_.DeleteTool(n);
    flag = false;
  } else {
    markers_.Select(n);
    flag = true;
  }
  RedrawRailItems();
}

void CSweep::ItemHit(int16_t item, EventRecord&) {
  const int16_t s = GetWindowNumber();
  switch (item) {
    case kSweepRun: {
      if (!TKTrackDrawnButton(s, item)) return;
      SweepOptions o = GetValues();
      Handle rails = nullptr;
      GetRails(&rails);
      SweepSections(rails, &o, MakesSolid());
      // GetRails hands over a new handle, or null with no rails, and it is released here once the
      // sweep has run.
      if (rails) DisposeHandle(rails);
      return;
    }
    case kSweepValue2: {
      const double v = GetItemReal(s, item);
      const double c = ClampSweepFraction(v);
      // Written back only when it was out of range, so that a valid entry is not reformatted: 1.5
      // becomes 1, while 0.5 is left alone.
      if (c != v) SetItemRealValue(s, item, c);
      return;
    }
    case kSweepRail1Source:
      if (!rail1_) AddMarker(kSweepRail1Kind);
      return;
    case kSweepRail2Source:
      // A second rail is taken only after a first, and only one of each.
      if (rail1_ && !rail2_) AddMarker(kSweepRail2Kind);
      return;
    case 7: case 8: case 9: case 11: case 12: case 13:
      TKSetRadio(s, item);
      return;
    case 15: case 16:
      TKSetRadio(s, item);
      // Radio 16 opens the group 17 to 19 and radio 15 closes it; the second value then follows
      // from both groups.
      EnableChoices(item == 16);
      UpdateValueItems();
      return;
    case 17: case 18: case 19:
      TKSetRadio(s, item);
      UpdateValueItems();
      return;
    case kSweepRailVariant:
      TKToggleCheck(s, item);
      return;
    default:
      return;
  }
}

// Replaces all markers by those in the records; null just clears them. The records are copied out
// and the handle stays the caller's to dispose of.
void CSweep::SetRails(Handle rails) {
  // Deleting from the end keeps the indexes of the markers still to be visited unchanged.
  for (int32_t i = markers_.CountTools() - 1; i >= 0; --i) {
    if (CTool* t = markers_.GetTool(i)) t->Erase();
    markers_.DeleteTool(i);
  }
  rail1_ = rail2_ = false;
  // The division drops an incomplete record at the end, so a whole record is read each time.
  const size_t n = rails ? size_t(GetHandleSize(rails)) / sizeof(SweepRail) : 0;
  for (size_t i = 0; i < n; ++i) {
    SweepRail r;
    // The handle is dereferenced anew in each round, because the calls in between may move its
    // block.
    std::memcpy(&r, *rails + i * sizeof r, sizeof r);
    // Rails whose geometry is gone are skipped, and so are points no longer connected to anything.
    // If record 0 is skipped and record 1 survives, the dialog has a second rail without a first.
    if (!IsValidGeo(r.entity) || (r.entity.type == kGeoPoint && !GeoIsConnected(r.entity))) continue;
    // Record 0 is the first rail whether or not it survived; every later one a second rail.
    const bool first = i == 0;
    auto* m = first ? new CGeoTool(kSweepRail1Kind, kRail1Image, kRail1Mask)
                    : new CGeoTool(kSweepRail2Kind, kRail2Image, kRail2Mask);
    // The marker is bound and marked as placed before it joins the list and is drawn.
    m->Bind(EntityOf(r.entity), r.position);
    m->SetPlaced(true);
    markers_.AddTool(m);
    (first ? rail1_ : rail2_) = true;
    m->Draw();
  }
  if (markers_.CountTools() > 0) markers_.Select(markers_.CountTools() - 1);
  RedrawRailItems();
}

// Gives the caller a new handle with one record per marker, in list order. Null means either no
// markers or not enough memory.
void CSweep::GetRails(Handle* out) {
  if (!out) return;
  *out = nullptr;
  const int32_t n = markers_.CountTools();
  if (n == 0) {
    rail1_ = rail2_ = false;
    return;
  }
  Handle h = NewHandle(Size(n) * Size(sizeof(SweepRail)));
  if (!h) return;
  for (int32_t i = 0; i < n; ++i) {
    // Cleared first, so a marker that is not a CGeoTool still fills its place with a zero record
    // and the others keep their positions.
    SweepRail r{};
    if (auto* t = dynamic_cast<CGeoTool*>(markers_.GetTool(i))) {
      r.entity = GeoRef{t->entity().slot, t->entity().type};
      r.position = t->parameter();
    }
    std::memcpy(*h + size_t(i) * sizeof r, &r, sizeof r);
  }
  *out = h;
}

void CSweep::ClearRails() {
  // With both flags off it returns without touching the markers or redrawing the sources.
  if (!rail1_ && !rail2_) return;
  markers_.RemoveAllTools();
  rail1_ = rail2_ = false;
  RedrawRailItems();
}

void CSweep::DrawRails() { markers_.DrawAllTools(); }

bool CSweep::HandleToolClick(const EventRecord& event) {
  int32_t index = -1;
  // A click that the markers do not take is reported as unhandled, and the flags and pictures stay
  // as they are.
  if (!markers_.HandleClick(event.where, &index, false, false)) return false;
  const int32_t n = markers_.CountTools();
  // The markers are counted after the click has been handled; with two or more, both rails are
  // taken as placed without a look at their kinds.
  if (n >= 2) {
    rail1_ = rail2_ = true;
  } else if (n == 1 && markers_.GetTool(0)->toolKind() == kSweepRail1Kind) {
    rail1_ = true;
  } else if (n == 1) {
    // A second rail left without a first goes at the first click on it.
    markers_.GetTool(0)->Erase();
    markers_.DeleteTool(0);
    rail2_ = false;
  } else {
    rail1_ = rail2_ = false;
  }
  RedrawRailItems();
  return true;
}

void CSweep::RemoveInvalidRails() {
  markers_.PurgeInvalidTools();
  // The flags are rebuilt from the kinds of the markers that survive. If only a second rail is
  // left, rail1_ stays false and ItemHit accepts a first rail again but no further second one.
  rail1_ = rail2_ = false;
  for (int32_t i = 0; i < markers_.CountTools(); ++i)
    (markers_.GetTool(i)->toolKind() == kSweepRail1Kind ? rail1_ : rail2_) = true;
  if (markers_.CountTools() > 0) markers_.Select(0);
  RedrawRailItems();
}

CSweep* OpenSweep(int16_t slot) {
  const int16_t id = slot == kSweepSolidSlot ? kSweepSolidDialogId : kSweepSheetDialogId;
  // The result is null when the slot is empty or holds a dialog of another class, so callers have
  // to test it.
  return dynamic_cast<CSweep*>(SlotDialog(slot, id));
}

namespace {
// Brings about the state asked for instead of flipping it: opening a dialog that is already open
// only selects its window.
void ToggleSweep(int16_t slot, bool open) {
  if (open) {
    if (OpenSweep(slot)) {
      SelectSlot(slot, 1);
      return;
    }
    OpenNewDialog(new CSweep(slot));
    return;
  }
  CloseSlotDialog(slot);
}
}  // namespace

void OpenSweepSheetDialog(bool open) { ToggleSweep(kSweepSheetSlot, open); }
void OpenSweepSolidDialog(bool open) { ToggleSweep(kSweepSolidSlot, open); }

void SetSweepTrackDrop(bool (*drop)(SweepDrop* out)) { gDrop = drop; }

void ShowSweepValues(bool solid, const SweepOptions& options, Handle rails) {
  const int16_t slot = solid ? kSweepSolidSlot : kSweepSheetSlot;
  if (!OpenSweep(slot)) ToggleSweep(slot, true);
  // Looked up again after opening, because the dialog may have failed to appear.
  CSweep* d = OpenSweep(slot);
  if (!d) return;
  d->SetValues(options);
  d->SetRails(rails);
}

void DrawSweepRails() {
  for (int16_t slot : {kSweepSheetSlot, kSweepSolidSlot})
    if (CSweep* d = OpenSweep(slot)) d->DrawRails();
}

void RemoveInvalidSweepRails() {
  for (int16_t slot : {kSweepSheetSlot, kSweepSolidSlot})
    if (CSweep* d = OpenSweep(slot)) d->RemoveInvalidRails();
}

// Connects the dialogs to the services that call them. The geometry and palette hook sets are
// fetched, changed in one entry and put back, so that entries installed by others survive; the
// undo set is built new.
void InstallSweepDialogs() {
  // Leaving the workgroup takes the rails with it.
  GeoServiceHooks geo = GetGeoServiceHooks();
  geo.forgetSweepGeometry = [] {
    for (int16_t slot : {kSweepSheetSlot, kSweepSolidSlot})
      if (CSweep* d = OpenSweep(slot)) d->SetRails(nullptr);
  };
  SetGeoServiceHooks(geo);

  SweepRailUndoHooks u;
  u.getRails = [](int32_t dialog, std::vector<uint8_t>* out) {
    // Dialog number 1 is the solid sweep and any other number the sheet sweep. False means that
    // the dialog is closed; an open one without rails gives true and an empty list.
    CSweep* d = OpenSweep(dialog == 1 ? kSweepSolidSlot : kSweepSheetSlot);
    if (!d) return false;
    Handle h = nullptr;
    d->GetRails(&h);
    out->clear();
    if (h) {
      out->assign(*h, *h + GetHandleSize(h));
      DisposeHandle(h);
    }
    return true;
  };
  u.setRails = [](int32_t dialog, const std::vector<uint8_t>& records) {
    const int16_t slot = dialog == 1 ? kSweepSolidSlot : kSweepSheetSlot;
    if (!OpenSweep(slot)) ToggleSweep(slot, true);
    CSweep* d = OpenSweep(slot);
    if (!d) return;
    Handle h = nullptr;
    // An empty list leaves the handle null, so SetRails clears the rails. If the copy cannot be
    // allocated, the present rails stay.
    if (!records.empty() && PtrToHand(records.data(), &h, Size(records.size())) != 0) return;
    d->SetRails(h);
    if (h) DisposeHandle(h);
  };
  SetSweepRailUndoHooks(u);

  SolidPaletteHooks p = GetSolidPaletteHooks();
  p.openSweepSolidDialog = OpenSweepSolidDialog;
  SetSolidPaletteHooks(p);
  AdvSolidsHooks a = GetAdvSolidsHooks();
  a.openSweepSheetDialog = OpenSweepSheetDialog;
  SetAdvSolidsHooks(a);
}
