/*
 * Moves values between dialog items and the byte records that keep a dialog's defaults. Showing
 * reads the record, sets the items through ShowField or ShowConstruction, then lets ApplyState
 * pass on what the program itself holds. Storing runs the other way: the items and then TakeState
 * are written into a copy of the record, which is put back as a whole. A field table drives most
 * windows; the construction window picks its fields by the current method, and a few others have
 * branches of their own. WireDlogDefaults registers the pair for each record in the table that is
 * not owned elsewhere.
 */
#include "app/dlog_defaults_wiring.h"

#include "app/startup_hooks.h"
#include "display/opengl/pre_select.h"
#include "document/partio/defaults_store.h"
#include "geometry/constructions/construction_io.h"
#include "platform/dialogs.h"
#include "platform/key_pref.h"
#include "platform/memory.h"
#include "services/callback_lists.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

#include <cstring>

namespace {

// Entries may be null, so each use below tests its hook first.
DlogRecordStateHooks gHooks;

// These are window numbers, which also serve as record numbers. The last two differ: kMaterialItem
// is an item in the material window and kLongDecimals a number of decimal places.
constexpr int16_t kConstruction = 11;
constexpr int16_t kShrinkage = 16;
constexpr int16_t kPlayback = 17;
constexpr int16_t kImport = 20;
constexpr int16_t kMaterial = 23;
constexpr int16_t kForceD = 32;
constexpr int16_t kMoveOrigin = 37;
constexpr int16_t kChamferFillet = 45;
constexpr int16_t kDlogPrefs = 88;
constexpr int16_t kSpline = 99;
constexpr int16_t kShapeOffset = 103;
constexpr int16_t kToolbar = 121;
constexpr int16_t kMaterialItem = 28;
constexpr int16_t kLongDecimals = 10;

bool IsOpen(int16_t w) { return GetWindowOfNumber(w) != nullptr; }
bool On(int16_t w, int16_t item) { return TKGetItemValue(w, item) != 0; }
void Set(int16_t w, int16_t item, bool on) { TKSetItemValue(w, item, on ? 1 : 0, true); }

void ShowField(int16_t w, const DlogField& f, const uint8_t* b) {
  const double v = GetRecField(b, f);
  switch (f.bind) {
    case DlogBind::kNone: break;
    case DlogBind::kReal:
    case DlogBind::kWhole: SetItemRealValue(w, f.item, v); break;
    case DlogBind::kCheck: Set(w, f.item, v != 0); break;
    // The second item shows the opposite of the first, so StoreField needs to read only the first.
    case DlogBind::kCheckPair:
      Set(w, f.item, v != 0);
      Set(w, f.item2, v == 0);
      break;
    case DlogBind::kChoice:
      // The radio whose value matches is on, the others off.
      for (uint8_t i = 0; i < f.choice.count; ++i) Set(w, f.choice.items[i], f.choice.values[i] == int32_t(v));
      break;
    case DlogBind::kPopUp: TKSetPopUpValue(w, f.item, int16_t(v), true); break;
    case DlogBind::kGenAux: TKSetGenButtonAux(w, f.item, int16_t(v)); break;
  }
}

void StoreField(int16_t w, const DlogField& f, uint8_t* b) {
  switch (f.bind) {
    case DlogBind::kNone: break;
    case DlogBind::kReal:
    case DlogBind::kWhole: PutRecField(b, f, GetItemReal(w, f.item)); break;
    case DlogBind::kCheck:
    case DlogBind::kCheckPair: PutRecField(b, f, On(w, f.item) ? 1 : 0); break;
    // The first radio found on decides the value. With none on, elseValue is stored, unless
    // keepWhenNone asks for the old bytes to stay.
    case DlogBind::kChoice: {
      for (uint8_t i = 0; i < f.choice.count; ++i) {
        if (On(w, f.choice.items[i])) {
          PutRecField(b, f, f.choice.values[i]);
          return;
        }
      }
      if (!f.choice.keepWhenNone) PutRecField(b, f, f.choice.elseValue);
      break;
    }
    case DlogBind::kPopUp: PutRecField(b, f, TKGetPopUpValue(w, f.item)); break;
    case DlogBind::kGenAux: PutRecField(b, f, TKGetGenButtonAux(w, f.item)); break;
  }
}

// The same record is laid out differently for each construction method, so the bindings are asked
// for by the palette's current method. The flag is false for showing and true for storing, and the
// two lists may differ.
void ShowConstruction(int16_t w, const uint8_t* b) {
  const int32_t method = GetPaletteState();
  for (const DlogItemBinding& m : ConstructionRecordItems(method, false)) {
    if (m.check) {
      Set(w, m.item, b[m.offset] != 0);
      Set(w, int16_t(m.item + 1), b[m.offset] == 0);  // its radio partner
    } else {
      SetItemRealValue(w, m.item, GetRecReal(b, m.offset));
    }
  }
  if ((method == 3 || method == 15) && gHooks.paletteValue48) gHooks.paletteValue48(GetRecReal(b, 48));
}

// A check's radio partner is not read, since ShowConstruction derives it from the same byte.
void StoreConstruction(int16_t w, uint8_t* b) {
  for (const DlogItemBinding& m : ConstructionRecordItems(GetPaletteState(), true)) {
    if (m.check)
      b[m.offset] = On(w, m.item) ? 1 : 0;
    else
      PutRecReal(b, m.offset, GetItemReal(w, m.item));
  }
}

// The values that live in program state, after the items.
void ApplyState(int16_t w, const std::vector<uint8_t>& b) {
  // Also reached when the window is closed, so cases that touch items test IsOpen themselves while
  // the hooks are called either way.
  switch (w) {
    case kPlayback:
      if (gHooks.setPlaybackMode) gHooks.setPlaybackMode(GetRecS16(b.data(), 0));
      break;
    case kChamferFillet:
      if (gHooks.setChamferFilletMode) gHooks.setChamferFilletMode(GetRecI32(b.data(), 8));
      break;
    case kDlogPrefs: MarskSetKeyPref(b[0]); break;
    case kSpline: {
      if (!IsOpen(w)) break;
      const int32_t kind = GetRecI32(b.data(), 0);
      // Comes after the field loop, so the text with ten places is what stays in item 7.
      SetItemRealPlaces(w, 7, GetRecReal(b.data(), 5), kLongDecimals);
      TKSetItemVisible(w, 10, kind == 1);
      // Kind 2 hides items 6, 7 and 9. Otherwise item 7 has its whole text selected, ready to be
      // typed over.
      if (kind == 2) {
        for (int16_t item : {6, 7, 9}) TKSetItemVisible(w, item, false);
      } else if (DialogPtr d = GetWindowOfNumber(w)) {
        SelectDialogItemText(d, 7, 0, 32767);
      }
      break;
    }
    case kShapeOffset:
      if (IsOpen(w)) SetItemRealPlaces(w, 5, GetRecReal(b.data(), 8), kLongDecimals);
      break;
    case kToolbar:
      if (gHooks.simulationState) gHooks.simulationState(GetRecS16(b.data(), 3));
      if (gHooks.setViewportState) gHooks.setViewportState(GetRecS16(b.data(), 12), b[14]);
      EnablePreSelect(b[15] != 0);
      if (gHooks.setViewSwitch) gHooks.setViewSwitch(GetRecS16(b.data(), 16) != 0);
      // Item 20 is put off at each show, whatever the record holds.
      if (IsOpen(w)) Set(w, 20, false);
      break;
    default: break;
  }
}

// The stored fields that come from program state.
void TakeState(int16_t w, uint8_t* b) {
  // A missing hook, or one that answers false, leaves the field with the bytes it had.
  switch (w) {
    case kPlayback: {
      const bool ops = gHooks.partHasOperations && gHooks.partHasOperations();
      // A part without operations stores mode 0 instead of the palette's current mode.
      if (gHooks.playbackMode) PutRecS16(b, 0, ops ? gHooks.playbackMode() : 0);
      break;
    }
    case kImport: {
      int32_t option = 0;
      if (gHooks.importOption && gHooks.importOption(&option)) PutRecI32(b, 0, option);
      break;
    }
    case kChamferFillet: {
      int32_t mode = 0;
      if (gHooks.chamferFilletMode && gHooks.chamferFilletMode(&mode)) PutRecI32(b, 8, mode);
      break;
    }
    case kToolbar: {
      int16_t mode = 0;
      uint8_t second = 0;
      if (gHooks.viewportState && gHooks.viewportState(&mode, &second)) {
        PutRecS16(b, 12, mode);
        b[14] = second;
      }
      break;
    }
    default: break;
  }
}

// Needs a valid handle. Working on a copy means no pointer into the handle's block is held while
// items are read.
std::vector<uint8_t> StoredBytes(Handle h) {
  std::vector<uint8_t> out(size_t(GetHandleSize(h)));
  std::memcpy(out.data(), *h, out.size());
  return out;
}

}  // namespace

// This only keeps WireDlogDefaults from registering the windows. The procedures still accept their
// numbers when called directly, which is why StoreDlogRecord has a branch for 32.
bool OwnedElsewhere(int16_t window) { return window == 51 || (window >= 31 && window <= 36); }

void SetDlogRecordStateHooks(const DlogRecordStateHooks& hooks) { gHooks = hooks; }
const DlogRecordStateHooks& GetDlogRecordStateHooks() { return gHooks; }

void ShowDlogRecord(int16_t w) {
  const DlogRecordSpec* spec = FindDlogRecordSpec(w);
  if (!spec) return;
  const std::vector<uint8_t> b = GetDlogRecord(w);
  // The readers use fixed offsets, so a record shorter than its specification is not shown at all.
  if (b.size() < spec->size) return;
  // The shrinkage and dialog-preferences records set their items only while their window is
  // open; the others' items are set whatever (a closed window takes nothing).
  if (IsOpen(w)) {
    if (w == kConstruction) {
      ShowConstruction(w, b.data());
    } else {
      for (const DlogField& f : spec->fields) ShowField(w, f, b.data());
    }
  }
  ApplyState(w, b);
  // Done last, because setting the items would otherwise come after the selection and could
  // disturb it.
  if (const int16_t edit = GetCurEditItem(w); edit > 0)
    SelectDialogItemText(GetWindowOfNumber(w), edit, 0, 32767);
}

void StoreDlogRecord(int16_t w) {
  const DlogRecordSpec* spec = FindDlogRecordSpec(w);
  if (!spec) return;
  // The import window may be closed here: its items are then skipped below and TakeState supplies
  // the option through its hook.
  if (w != kImport && !IsOpen(w)) return;
  if (!FindDlogRecord(w)) return;  // made when the dialog is shown
  if (w == kForceD) {
    StoreForceDDefault(GetItemReal(w, 2));
    return;
  }
  if (w == kMoveOrigin) {
    StoreMoveOriginDefaults(GetItemReal(w, 2), GetItemReal(w, 4), GetItemReal(w, 6));
    return;
  }
  Handle h = nullptr;
  GetDlogRecord(w, &h);  // brings a short record to its size before it is written
  if (!h || GetHandleSize(h) < spec->size) return;
  if (w == kShapeOffset) {
    MarkDlogDefaultsChanged(w, h);  // its fields were stored as they were edited
    return;
  }
  // Starting from the stored bytes keeps the value of each field that no item or hook supplies.
  std::vector<uint8_t> b = StoredBytes(h);
  if (w == kConstruction) {
    StoreConstruction(w, b.data());
  } else {
    for (const DlogField& f : spec->fields) {
      // A disabled item 28 does not speak for the user, so its stored value is kept.
      if (w == kMaterial && f.item == kMaterialItem && !TKIsItemEnabled(w, kMaterialItem)) continue;
      if (IsOpen(w)) StoreField(w, f, b.data());
    }
  }
  TakeState(w, b.data());
  PutDlogRecord(w, b);
}

void StoreShapeOffsetItem(int16_t item) {
  const int offset = item == 2 ? 0 : item == 5 ? 8 : item == 8 ? 16 : -1;
  if (offset < 0) return;
  Handle h = FindDlogRecord(kShapeOffset);
  // 17 bytes cover the reals at 0 and 8 and the check byte at 16.
  if (!h || GetHandleSize(h) < 17) return;
  // Locked because b points into the block while the item is being read, and the block must not
  // move until the value is written.
  HLock(h);
  auto* b = reinterpret_cast<uint8_t*>(*h);
  if (item == 8)
    b[16] = On(kShapeOffset, 8) ? 1 : 0;
  else
    PutRecReal(b, size_t(offset), GetItemReal(kShapeOffset, item));
  HUnlock(h);
}

void WireDlogDefaults() {
  for (const DlogRecordSpec& spec : DlogRecordTable())
    if (!OwnedElsewhere(spec.id)) RegisterDlogDefaults(spec.id, DlogDefaultsProcs{ShowDlogRecord, StoreDlogRecord});
  RegisterAppStep("ShowDlogDefaults88", [] {
    ShowDlogDefaults(kDlogPrefs);
    return true;
  });
  ModifierKeyHooks keys = GetModifierKeyHooks();
  keys.dlogPrefsByte = [](int32_t offset) { return DlogPrefsByte(offset); };
  SetModifierKeyHooks(keys);
}
