/*
 * Runs the absolute rotate and absolute translate dialogs and the moves they start. Values travel
 * through a stored record per window: fields save it as they change, Apply saves once more, and
 * AbsRotateSelection or AbsTranslateSelection loads it back when called without a record. The
 * record is then converted to an ordinary rotate or translate and run once, or once per workgroup
 * in use. A dialog is either standalone, with a working Apply button, or embedded, and a file-wide
 * flag for its kind remembers which. InstallAbsoluteMoves connects this to the transform hooks,
 * whose steps bring their own record.
 */
#include "ui/dialogs/abs_moves.h"

#include <cstring>
#include <string>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/all_wg_mode.h"
#include "geometry/axis_labels.h"
#include "geometry/coord_systems.h"
#include "geometry/select_list.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "platform/dialogs.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "solids/selection/solid_list.h"
#include "solids/transforms/transform_copies.h"
#include "solids/transforms/transform_hooks.h"
#include "solids/transforms/transform_records.h"
#include "solids/transforms/transform_step.h"
#include "solids/transforms/transform_windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

namespace {

constexpr int16_t kHelp = 5;
constexpr int16_t kFitMargin = 8;
constexpr int16_t kAllWGQuestionList = 911, kAllWGQuestion = 40;

// Mode of the most recently constructed dialog of each kind. The open functions compare the flags
// with the requested mode, Apply stays disabled while its flag is set, and the moves then skip the
// all-workgroups branch.
bool gRotEmbedded = false;
bool gTransEmbedded = false;
AbsMoveHooks gHooks;

bool SomethingSelected() {
  return GetGeoSelectList().Count() > 0 || GetSolidSelectList().Count(kSolidListAny) > 0;
}

// Every numeric field stores the dialog's values as soon as it changes.
void SaveOpenDialog(int16_t window, int16_t) {
  if (CDlog* d = DialogObjectOf(window)) d->SaveValues();
}
void* SaveProc() { return reinterpret_cast<void*>(&SaveOpenDialog); }

bool On(int16_t w, int16_t item) { return TKGetItemValue(w, item) != 0; }

// The axis names of the current CS into the label items (k: 0 H, 1 V, 2 D).
void SetAxisLabel(int16_t w, int16_t item, int32_t k) {
  Str255 label{};
  int32_t sign = 0, row = 0;
  GetAxisLabelStr(label, GetCurCS(), k, false, &sign, &row);
  TKSetItemTitlePStr(w, item, label);
}

// A user text item showing its own 'DITL' text.
void InitOwnUserText(int16_t w, int16_t item) {
  TextStyleBlock style{};
  Str255 text{};
  TKGetItemTextPStr(w, item, text);
  // text is a Pascal string, so its length byte is copied along and a zero is added behind. A
  // five-letter text has text[0] = 5: six bytes are copied and the zero lands at index 6.
  std::memcpy(style.text, text, size_t(text[0]) + 1);
  style.text[text[0] + 1] = 0;
  TKInitUserText(true, w, item, &style, kHelp);
}

void Fit(int16_t w, bool standalone, int16_t apply, int16_t frame) {
  // The window is sized to Apply when standalone. When embedded, Apply is hidden and the frame
  // sets the size.
  if (standalone) {
    TKInitTextButton(true, w, apply, kHelp);
    FitWindowToItem(w, apply, kFitMargin);
  } else {
    TKSetItemVisible(w, apply, false);
    FitWindowToItem(w, frame, kFitMargin);
  }
}

// Beside the transform palette when it is open: after the dialog opened, since opening places
// the window where its kind is kept.
void PlaceByPalette(int16_t window) {
  CDlog* palette = DialogObjectOf(kDupAndPaletteWindow);
  CDlog* d = DialogObjectOf(window);
  if (palette && palette->GetWindow() && d && d->GetWindow()) PlaceBesidePalette(palette->GetWindow(), d->GetWindow());
}

// One step in the current workgroup: prepared, moved, finished; false when stopped.
template <class Move>
bool StepOnce(bool inPalette, Move move) {
  if (!PrepareSelectionForTransform(inPalette)) return false;
  // The finishing call gets the flag by address, so the result is read only after it. A failed
  // preparation returns before both the move and the finish.
  bool stopped = move();
  FinishTransform(&stopped);
  return !stopped;
}

// Every workgroup in use in turn, each with all its geometry selected; the undo states the
// steps made are committed as one.
template <class Move>
bool InEveryWorkgroup(Move move) {
  char question[256] = {};
  getlocalresstr(question, kAllWGQuestionList, kAllWGQuestion);
  if (!Continue_Cancel_Alert(question)) return false;
  AllWGIterator it;
  EnterAllWGMode(it);
  bool ok = true;
  while (NextAllWGStep(it, true)) {
    // A stopped step leaves the loop, not the function: the undo states made so far are still
    // committed and the all-workgroups mode is still left.
    if (!StepOnce(false, move)) {
      ok = false;
      break;
    }
  }
  CommitUndoStates();
  LeaveAllWGMode(it);
  return ok;
}

void RefreshIcon(int16_t window) {
  if (gHooks.refreshPaletteIcon) gHooks.refreshPaletteIcon(window);
}

template <class D>
D* OpenObject(int16_t window) {
  return dynamic_cast<D*>(DialogObjectOf(window));
}

}  // namespace

void SetAbsMoveHooks(const AbsMoveHooks& hooks) { gHooks = hooks; }
bool AbsRotIsEmbedded() { return gRotEmbedded; }
bool AbsTransIsEmbedded() { return gTransEmbedded; }

// ---- Stored values ------------------------------------------------------------------------------

void LoadAbsRotValues(AbsRotateRecord* out) {
  *out = WriteAbsRotate({});
  // The record starts out as the default parameters, so bytes that Load does not fill still form a
  // valid record.
  DlogDefaults(kAbsRotWindow).Load(out->data(), out->size());
}

void LoadAbsTransValues(AbsTranslateRecord* out) {
  *out = WriteAbsTranslate({});
  DlogDefaults(kAbsTransWindow).Load(out->data(), out->size());
}

// ---- CAbsRot ------------------------------------------------------------------------------------

CAbsRot::CAbsRot(bool standalone) : CDlog(kAbsRotDialog, kAbsRotWindow, false) {
  // Set before the items are built, because Fit's counterpart UpdateApply reads the flag at the
  // end of this constructor.
  gRotEmbedded = !standalone;
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  for (int t : {1, 4, 7, 15, 16, 20, int(kAbsRotLabelH), int(kAbsRotLabelV)}) TKInitStaticText(true, w, int16_t(t), kHelp);
  struct Field {
    int16_t item, frame;
    int32_t format, extraLong;
    int16_t extraShort;
  };
  for (const Field& f : {Field{kAbsRotFrom, 3, 1, 9, 1}, Field{kAbsRotTo, 6, 1, 9, 3}, Field{kAbsRotCentreH, 10, 0, 1, 2},
                         Field{kAbsRotCentreV, 13, 0, 2, 2}})
    TKInitNumericEditText(true, w, f.item, f.frame, kTKCheckAny, kHelp, f.format, f.extraLong, f.extraShort,
                          SaveProc(), nullptr, nullptr);
  TKInitCheck(true, 0, w, kAbsRotAllWG, kHelp);
  for (int16_t fr : {int16_t(kAbsRotFrame), int16_t(19)}) TKInitFrame(true, w, fr, -1);
  Fit(w, standalone, kAbsRotApply, kAbsRotFrame);
  Refresh();
  AbsRotateRecord rec;
  LoadAbsRotValues(&rec);
  const AbsRotateParams p = ReadAbsRotate(rec);
  SetItemRealValue(w, kAbsRotFrom, p.from);
  SetItemRealValue(w, kAbsRotTo, p.to);
  SetItemRealValue(w, kAbsRotCentreH, p.centreH);
  SetItemRealValue(w, kAbsRotCentreV, p.centreV);
  // The all-workgroups check always starts off, whatever was stored.
  TKSetItemValue(w, kAbsRotAllWG, 0, false);
  SetDefaultItem(kAbsRotApply);
  UpdateApply();
}

CAbsRot::~CAbsRot() { SaveValues(); }

void CAbsRot::Refresh() {
  if (!HasWindow()) return;
  SetAxisLabel(GetWindowNumber(), kAbsRotLabelH, 0);
  SetAxisLabel(GetWindowNumber(), kAbsRotLabelV, 1);
}

void CAbsRot::UpdateApply() {
  const int16_t w = GetWindowNumber();
  // The all-workgroups check is enough without a selection, since that branch selects each
  // workgroup's geometry itself.
  TKEnableItem(w, kAbsRotApply, !gRotEmbedded && (SomethingSelected() || On(w, kAbsRotAllWG)));
}

void CAbsRot::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const int16_t w = GetWindowNumber();
  AbsRotateParams p;
  p.from = GetItemReal(w, kAbsRotFrom);
  p.to = GetItemReal(w, kAbsRotTo);
  p.centreH = GetItemReal(w, kAbsRotCentreH);
  p.centreV = GetItemReal(w, kAbsRotCentreV);
  // The check is saved although the constructor clears it: the move reads it from the record, not
  // from the dialog.
  p.allWorkgroups = On(w, kAbsRotAllWG) ? 1 : 0;
  const AbsRotateRecord rec = WriteAbsRotate(p);
  defaults->Save(rec.data(), rec.size());
}

void CAbsRot::ItemHit(int16_t item, EventRecord&) {
  const int16_t w = GetWindowNumber();
  if (item == kAbsRotApply) {
    if (!TKIsItemEnabled(w, item)) return;
    // The move below gets no record and loads the stored one, so the fields must be saved first.
    // The undo state is pushed before anything moves.
    SaveValues();
    PushUndoState(10);
    AbsRotateSelection(false, true, nullptr);
    return;
  }
  if (item == kAbsRotAllWG) {
    TKToggleCheck(w, item);
    UpdateApply();
  }
  SaveValues();
}

// ---- CAbsTrans ----------------------------------------------------------------------------------

CAbsTrans::CAbsTrans(bool standalone) : CDlog(kAbsTransDialog, kAbsTransWindow, false) {
  gTransEmbedded = !standalone;
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  for (int16_t t : {1, 4, 7, 10, 13, 16}) TKInitStaticText(true, w, int16_t(t), kHelp);
  for (int i = 0; i < 3; ++i) {
    // Each axis takes three item numbers: for i = 2 the from field is kAbsTransFromH + 6 and its
    // frame is one higher. The axis itself is passed as 1 to 3.
    const int16_t from = int16_t(kAbsTransFromH + 3 * i), to = int16_t(kAbsTransToH + 3 * i);
    TKInitNumericEditText(true, w, from, int16_t(from + 1), kTKCheckAny, kHelp, 0, i + 1, 1, SaveProc(), nullptr, nullptr);
    TKInitNumericEditText(true, w, to, int16_t(to + 1), kTKCheckAny, kHelp, 0, i + 1, 2, SaveProc(), nullptr, nullptr);
  }
  InitOwnUserText(w, 19);
  InitOwnUserText(w, 20);
  TKInitCheck(true, 0, w, kAbsTransAllWG, kHelp);
  TKInitFrame(true, w, kAbsTransFrame, -1);
  Fit(w, standalone, kAbsTransApply, kAbsTransFrame);
  // Refresh decides whether the V fields are radius/diameter items. It comes before the values are
  // written below, so that SetItemRealValue meets the final item kind.
  Refresh();
  AbsTranslateRecord rec;
  LoadAbsTransValues(&rec);
  const AbsTranslateParams p = ReadAbsTranslate(rec);
  for (int i = 0; i < 3; ++i) {
    SetItemRealValue(w, int16_t(kAbsTransFromH + 3 * i), p.from[i]);
    SetItemRealValue(w, int16_t(kAbsTransToH + 3 * i), p.to[i]);
  }
  TKSetItemValue(w, kAbsTransAllWG, 0, false);
  SetDefaultItem(kAbsTransApply);
  UpdateApply();
}

CAbsTrans::~CAbsTrans() { SaveValues(); }

void CAbsTrans::Refresh() {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  for (int32_t k = 0; k < 3; ++k) {
    // The labels lie three items apart in two blocks: for k = 2 these are items 7 and 16.
    SetAxisLabel(w, int16_t(1 + 3 * k), k);
    SetAxisLabel(w, int16_t(10 + 3 * k), k);
  }
  const int16_t cs = GetCurCS();
  // The V fields show diameters on a lathe CS that shows them, unless the CS is wrapped.
  const int32_t vKind = IsDiameterCS(cs) && !IsWrapActive(cs) ? kTKRadDiaNumericEditText : kTKNumericEditText;
  for (int16_t item : {int16_t(kAbsTransFromH), int16_t(kAbsTransFromD), int16_t(kAbsTransToH), int16_t(kAbsTransToD)})
    TKSetItemKind(w, item, kTKNumericEditText);
  // The kind is written in both cases, so the V fields return to plain numbers when the current CS
  // no longer shows diameters.
  TKSetItemKind(w, kAbsTransFromV, vKind);
  TKSetItemKind(w, kAbsTransToV, vKind);
}

void CAbsTrans::UpdateApply() {
  const int16_t w = GetWindowNumber();
  TKEnableItem(w, kAbsTransApply, !gTransEmbedded && (SomethingSelected() || On(w, kAbsTransAllWG)));
}

void CAbsTrans::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const int16_t w = GetWindowNumber();
  AbsTranslateParams p;
  for (int i = 0; i < 3; ++i) {
    p.from[i] = GetItemReal(w, int16_t(kAbsTransFromH + 3 * i));
    p.to[i] = GetItemReal(w, int16_t(kAbsTransToH + 3 * i));
  }
  p.allWorkgroups = On(w, kAbsTransAllWG) ? 1 : 0;
  const AbsTranslateRecord rec = WriteAbsTranslate(p);
  defaults->Save(rec.data(), rec.size());
}

void CAbsTrans::ItemHit(int16_t item, EventRecord&) {
  const int16_t w = GetWindowNumber();
  if (item == kAbsTransApply) {
    if (!TKIsItemEnabled(w, item)) return;
    // Same order as in CAbsRot: save, push the undo state, then run the move that loads what was
    // saved.
    SaveValues();
    PushUndoState(10);
    AbsTranslateSelection(false, true, nullptr);
    return;
  }
  if (item == kAbsTransAllWG) {
    TKToggleCheck(w, item);
    UpdateApply();
  }
  SaveValues();
}

// ---- Opening and closing ------------------------------------------------------------------------

void CloseAbsMoveDialog(int16_t window) {
  CDlog* d = DialogObjectOf(window);
  if (!d) return;
  CloseSlot(window);
  // d may already be deleted here, so it is only compared, not dereferenced. If the slot still
  // holds it, the object is deleted and the slot emptied, so that no later lookup finds a dangling
  // pointer.
  if (DialogObjectOf(window) == d) {
    delete d;  // no shell took the window down
    SetSlot(window, nullptr, nullptr);
  }
}

void OpenAbsRot(bool standalone) {
  if (OpenObject<CAbsRot>(kAbsRotWindow)) {
    // The flag is true for embedded, so equality means the open dialog already has the requested
    // form. OpenAbsRot(true) over an embedded dialog compares true with false, closes it and
    // builds a new one.
    if (gRotEmbedded == !standalone) {
      SelectSlot(kAbsRotWindow, 1);
      return;
    }
    // The destructor saves the fields, so the replacement loads the values last entered.
    CloseAbsMoveDialog(kAbsRotWindow);
  }
  if (OpenNewDialog(new CAbsRot(standalone))) PlaceByPalette(kAbsRotWindow);
}

void OpenAbsTrans(bool standalone) {
  if (OpenObject<CAbsTrans>(kAbsTransWindow)) {
    if (gTransEmbedded == !standalone) {
      SelectSlot(kAbsTransWindow, 1);
      return;
    }
    CloseAbsMoveDialog(kAbsTransWindow);
  }
  if (OpenNewDialog(new CAbsTrans(standalone))) PlaceByPalette(kAbsTransWindow);
}

// ---- The moves ----------------------------------------------------------------------------------

bool AbsRotateSelection(bool inPalette, bool solidsFlag, const AbsRotateRecord* values) {
  AbsRotateRecord rec;
  if (values)
    rec = *values;
  else
    LoadAbsRotValues(&rec);
  const AbsRotateParams p = ReadAbsRotate(rec);
  const RotateRecord rotation = AbsRotateAsRotate(rec);
  // The workgroups are walked only for a move outside the palette with no embedded mode set.
  // Otherwise one step is done, even if the record has its all-workgroups field set.
  if (gRotEmbedded || inPalette || !p.allWorkgroups) {
    const bool ok = StepOnce(inPalette, [&] { return RotateSelection(rotation, solidsFlag, &rec); });
    // A palette step leaves the icon alone; a move started outside it refreshes the icon even when
    // the step failed.
    if (!inPalette) RefreshIcon(kAbsRotWindow);
    return ok;
  }
  return InEveryWorkgroup([&] { return RotateSelection(rotation, solidsFlag, nullptr); });
}

bool AbsTranslateSelection(bool inPalette, bool solidsFlag, const AbsTranslateRecord* values) {
  AbsTranslateRecord rec;
  if (values)
    rec = *values;
  else
    LoadAbsTransValues(&rec);
  // p serves just for the all-workgroups choice; the coordinates reach the move through the
  // converted record.
  const AbsTranslateParams p = ReadAbsTranslate(rec);
  const TranslateRecord move = AbsTranslateAsTranslate(rec);
  if (gTransEmbedded || inPalette || !p.allWorkgroups) {
    const bool ok = StepOnce(inPalette, [&] { return TranslateSelection(move, solidsFlag, &rec); });
    if (!inPalette) RefreshIcon(kAbsTransWindow);
    return ok;
  }
  return InEveryWorkgroup([&] { return TranslateSelection(move, solidsFlag, nullptr); });
}

void InstallAbsoluteMoves() {
  // Starting from the hooks in force keeps the fields not assigned here; a fresh record would
  // clear them.
  TransformHooks h = GetTransformHooks();
  h.openAbsoluteDialog = [](int16_t kind) {
    if (kind == kXformAbsRotate) OpenAbsRot(false);
    else if (kind == kXformAbsTranslate) OpenAbsTrans(false);
  };
  h.openAbsoluteStandalone = [](int16_t kind) {
    if (kind == kXformAbsRotate) OpenAbsRot(true);
    else if (kind == kXformAbsTranslate) OpenAbsTrans(true);
  };
  // The caller's record must hold at least rec.size() bytes. It is copied into the typed record,
  // and passing true for inPalette keeps the move to a single step. An unknown kind reports false,
  // the same result as a stopped step.
  h.absoluteStep = [](int16_t kind, bool replace, const uint8_t* record) {
    if (kind == kXformAbsRotate) {
      AbsRotateRecord rec;
      std::memcpy(rec.data(), record, rec.size());
      return AbsRotateSelection(true, replace, &rec);
    }
    if (kind == kXformAbsTranslate) {
      AbsTranslateRecord rec;
      std::memcpy(rec.data(), record, rec.size());
      return AbsTranslateSelection(true, replace, &rec);
    }
    return false;
  };
  SetTransformHooks(h);
}
