/*
 * Runs the dialogs that collect the parameters of force depth, mirror, rotate, scale and
 * translate, and starts the steps that apply them to the selection. Values travel between dialog
 * items and byte records: ShowProc fills the items from a window's stored record and StoreProc
 * writes them back, both called through the dialog defaults registry. Running a step first stores
 * the items and then reads the record, so a step also works from the last stored values when its
 * window is closed. A parameter window either stands alone with its own run button or follows the
 * palette, whose radio buttons decide which one is open. The current transform kind is the state
 * shared between the two, and it must be reset as windows close. InstallTransformWindows has to
 * register the procedures before a window opens, since the constructors show their values through
 * them.
 */
#include "solids/transforms/transform_windows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/defaults/dlog_records.h"
#include "document/partio/dlog_defaults.h"
#include "document/undo_registry.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/window_slots.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "services/res_access.h"
#include "solids/build/solid_history.h"
#include "solids/transforms/transform_copies.h"
#include "solids/transforms/transform_hooks.h"
#include "solids/transforms/transform_step.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

namespace {

constexpr int16_t kFitGap = 8;
constexpr int16_t kBesideGap = 16;

// What the windows' layouts say, by window number.
struct Layout {
  int16_t window;
  int16_t dialog;
  // Order matters: the first pair's item is the one whose text is selected when the window opens.
  std::vector<std::pair<int16_t, int16_t>> values;  // value item, companion
  std::vector<int16_t> checks;                      // off at open, flipped by a click
  // Kept apart from checks because its opening state comes from the caller, it is hidden in
  // palette mode, and it is not part of the stored record.
  int16_t allWorkgroups;
  int16_t fitPalette;                               // the item the window ends below in palette mode
};

// Answers null for any window outside the five in the table, the absolute dialogs included, and
// callers use that to reject a kind. The table is static, so the returned pointer stays valid.
const Layout* LayoutOf(int16_t window) {
  static const Layout kLayouts[] = {
      {kXformForceDepth, 14, {{2, 4}}, {}, 5, 2},
      {kXformMirror, 16, {{3, 9}, {5, 10}, {7, 11}}, {2, 4, 6, 8}, 14, 12},
      {kXformRotate, 17, {{2, 11}, {4, 12}, {8, 13}}, {10}, 16, 8},
      {kXformScale, 18, {{2, 8}}, {6, 7}, 13, 6},
      {kXformTranslate, 19, {{2, 9}, {4, 10}, {6, 11}}, {8}, 14, 12},
  };
  for (const Layout& l : kLayouts)
    if (l.window == window) return &l;
  return nullptr;
}

// False when no hook is installed, so the force depth and Z items are then offered.
bool PlainLathe() {
  const TransformHooks& h = GetTransformHooks();
  return h.plainLathe && h.plainLathe();
}

// The buffer starts zeroed, so a call that writes nothing gives an empty string.
std::string Text(int16_t list, int16_t item) {
  char buf[256] = {};
  getlocalresstr(buf, list, item);
  return buf;
}

// Item 1 is tested first because a step can run while its window is closed, or with something
// other than a text button there.
void ShowStopLabel(int16_t window) {
  if (TKGetItemKind(window, 1) == kTKTextButton) TKSetItemTitle(window, 1, Text(10, 6).c_str());
}
void ShowDoItLabel(int16_t window) {
  if (TKGetItemKind(window, 1) == kTKTextButton) TKSetItemTitle(window, 1, Text(25, 9).c_str());
}

void Flush() {
  const TransformHooks& h = GetTransformHooks();
  if (h.flushEvents) h.flushEvents();
}

double Real(int16_t w, int16_t item) { return GetItemReal(w, item); }
bool On(int16_t w, int16_t item) { return TKGetItemValue(w, item) != 0; }

DlogDefaults RecordOf(int16_t window) {
  DlogDefaults d(window);
  if (window == kDupAndPaletteWindow) d.ForceEngV();  // one record for both unit systems
  return d;
}

// The default record of a window (what a window shows before anything is stored).
std::vector<uint8_t> DefaultRecord(int16_t window) {
  auto bytes = [](const auto& a) { return std::vector<uint8_t>(a.begin(), a.end()); };
  switch (window) {
    case kDupAndPaletteWindow: return bytes(WriteDupAnd({}));
    case kXformForceDepth: return bytes(WriteForceDepth(0));
    case kXformMirror: return bytes(WriteMirror({}));
    case kXformRotate: return bytes(WriteRotate({}));
    case kXformScale: return bytes(WriteScale({}));
    case kXformTranslate: return bytes(WriteTranslate({}));
    case kXformAbsTranslate: return bytes(WriteAbsTranslate({}));
    case kXformAbsRotate: return bytes(WriteAbsRotate({}));
    default: return {};
  }
}

// Through the record's getter: made under its own name and mended to its size when it must be.
std::vector<uint8_t> StoredRecord(int16_t window) {
  // Starting from the defaults lets a shorter stored record replace just the front. If 30 bytes
  // are stored for a 37-byte record, bytes 30 to 36 keep their default values. A longer one is cut
  // to the size known here.
  std::vector<uint8_t> rec = DefaultRecord(window);
  // Empty marks a window without a record, and StoreProc and ReadTransformRecord rely on the same
  // convention.
  if (rec.empty()) return rec;
  const std::vector<uint8_t> stored = GetDlogRecord(window);
  if (!stored.empty())
    std::copy_n(stored.begin(), std::min(stored.size(), rec.size()), rec.begin());
  else
    RecordOf(window).Load(rec.data(), rec.size());
  return rec;
}

template <size_t N>
std::array<uint8_t, N> AsArray(const std::vector<uint8_t>& v) {
  std::array<uint8_t, N> a{};
  // A vector shorter than N leaves zeros at the end of the array, and a longer one loses its tail,
  // so the Read functions get exactly the size they ask for.
  std::memcpy(a.data(), v.data(), std::min(N, v.size()));
  return a;
}

// ---- The records and the items -----------------------------------------------------------------

void ShowRecord(int16_t w, const std::vector<uint8_t>& rec) {
  switch (w) {
    case kDupAndPaletteWindow: {
      const DupAndParams p = ReadDupAnd(AsArray<10>(rec));
      // Copies are shown as a whole number, the same rounding the run applies: a stored 2.9 shows
      // as 2.
      SetItemRealValue(w, kDupAndCopies, std::floor(p.copies));
      const int16_t radios[] = {3, 4, 5, 6, 7, 11, 12};
      // The stored number is matched against the known radios before use, and a disabled radio is
      // not turned on. A stored 3 on a plain lathe therefore leaves the group with no radio on.
      // This needs the radios to be set up before the record is shown.
      for (int16_t r : radios)
        if (r == p.radio && TKIsItemEnabled(w, r)) TKSetRadio(w, r);
      return;
    }
    case kXformForceDepth: SetItemRealValue(w, 2, ReadForceDepth(AsArray<8>(rec))); return;
    case kXformMirror: {
      const MirrorParams p = ReadMirror(AsArray<28>(rec));
      TKSetItemValue(w, 2, p.x, false);
      TKSetItemValue(w, 4, p.y, false);
      // The Z check is forced off on a plain lathe, where the constructor hides the Z items and
      // the user could not clear it.
      TKSetItemValue(w, 6, p.z && !PlainLathe(), false);
      SetItemRealValue(w, 3, p.px);
      SetItemRealValue(w, 5, p.py);
      SetItemRealValue(w, 7, p.pz);
      TKSetItemValue(w, 8, p.option != 0, false);
      return;
    }
    case kXformRotate: {
      const RotateParams p = ReadRotate(AsArray<37>(rec));
      SetItemRealValue(w, 2, p.cx);
      SetItemRealValue(w, 4, p.cy);
      // Any nonzero direction turns on radio 6 and zero turns on radio 7. RecordFromItems writes 1
      // or 0 back from radio 6, so the two must change together.
      TKSetRadio(w, p.direction != 0 ? 6 : 7);
      SetItemRealValue(w, 8, p.angle);
      TKSetItemValue(w, 10, p.option != 0, false);
      return;
    }
    case kXformScale: {
      const ScaleParams p = ReadScale(AsArray<10>(rec));
      SetItemRealValue(w, 2, p.factor);
      TKSetItemValue(w, 6, p.scaleZ && !PlainLathe(), false);
      TKSetItemValue(w, 7, p.option != 0, false);
      return;
    }
    case kXformTranslate: {
      const TranslateParams p = ReadTranslate(AsArray<25>(rec));
      SetItemRealValue(w, 2, p.dx);
      SetItemRealValue(w, 4, p.dy);
      SetItemRealValue(w, 6, p.dz);
      TKSetItemValue(w, 8, p.option != 0, false);
      return;
    }
    default: return;
  }
}

// The inverse of ShowRecord: the item numbers here and there must agree for each window, or values
// land in the wrong field after one store and show. The result is empty for a window without items
// of its own here.
std::vector<uint8_t> RecordFromItems(int16_t w) {
  auto bytes = [](const auto& a) { return std::vector<uint8_t>(a.begin(), a.end()); };
  switch (w) {
    case kDupAndPaletteWindow: {
      // With no radio on (the group being switched), the stored choice stays as it was.
      DupAndParams p = ReadDupAnd(AsArray<10>(StoredRecord(w)));
      p.copies = Real(w, kDupAndCopies);
      for (int16_t r : {3, 4, 5, 6, 7, 11, 12})
        if (On(w, r)) p.radio = r;
      return bytes(WriteDupAnd(p));
    }
    case kXformForceDepth: return bytes(WriteForceDepth(Real(w, 2)));
    case kXformMirror:
      return bytes(WriteMirror({On(w, 2), On(w, 4), On(w, 6), Real(w, 3), Real(w, 5), Real(w, 7), uint8_t(On(w, 8))}));
    case kXformRotate:
      return bytes(WriteRotate({Real(w, 2), Real(w, 4), On(w, 6) ? 1 : 0, Real(w, 8), uint8_t(On(w, 10))}));
    case kXformScale: return bytes(WriteScale({Real(w, 2), On(w, 6), uint8_t(On(w, 7))}));
    case kXformTranslate:
      return bytes(WriteTranslate({Real(w, 2), Real(w, 4), Real(w, 6), uint8_t(On(w, 8))}));
    default: return {};
  }
}

// The registry's procedures: a window that is not open shows and stores nothing.
void ShowProc(int16_t window) {
  if (!IsDlogSlotOpen(window)) return;
  ShowRecord(window, StoredRecord(window));
}
void StoreProc(int16_t window) {
  if (!IsDlogSlotOpen(window)) return;
  const std::vector<uint8_t> rec = RecordFromItems(window);
  if (rec.empty()) return;
  // The first try updates the record where GetDlogRecord finds it. What follows is the fallback
  // through DlogDefaults, the same pair of sources StoredRecord reads.
  if (PutDlogRecord(window, rec, true)) return;  // made at its full size when missing
  DlogDefaults d = RecordOf(window);
  // Load may fill the buffer it is given, so it gets a copy; otherwise the values just read from
  // the items could be overwritten before Save.
  std::vector<uint8_t> scratch = rec;
  if (!d.Exists()) d.Load(scratch.data(), scratch.size());
  d.Save(rec.data(), rec.size());
}

// Fits the window to end kFitGap pixels below the item.
void FitBelow(CDlog& d, int16_t item) {
  WindowPtr w = d.GetWindow();
  if (!w) return;
  // The item's bottom is used directly as a height, so the width stays and the height follows the
  // item: a bottom of 142 gives a window 150 high.
  const Rect r = TKGetItemRecRect(d.GetWindowNumber(), item);
  Rect port{};
  GetPortBounds(GetWindowPort(w), &port);
  SizeWindow(w, int16_t(port.right - port.left), int16_t(r.bottom + kFitGap), false);
}

int16_t RadioOfKind(int16_t kind) { return int16_t(kind - 29); }  // 32..36 -> 3..7

// Zero means the item is not one of the transform radios, and HandleDupAndItem uses that as its
// test. Radio 5 gives 34, while 11 and 12 lie outside the run of consecutive kinds and are named
// one by one.
int16_t KindOfRadio(int16_t item) {
  switch (item) {
    case 3: case 4: case 5: case 6: case 7: return int16_t(item + 29);
    case 11: return kXformAbsTranslate;
    case 12: return kXformAbsRotate;
    default: return 0;
  }
}

// Asks for both an open slot and an object of the palette's class, because callers go on to read
// the palette's items.
bool PaletteOpen() { return IsDlogSlotOpen(kDupAndPaletteWindow) && OpenDupAndPaletteObject(); }

int16_t UndoKindOf(int16_t kind) { return kind == kXformMirror || kind == kXformRotate ? 17 : 10; }

// The step of a kind with its record: true when stopped.
bool RunStep(int16_t kind, bool replace, const uint8_t* rec) {
  // The record must hold at least the bytes copied for its kind: 8, 28, 37, 10 or 25. Force depth
  // and scale take no replace choice. An unknown kind answers true, so it counts as not completed.
  switch (kind) {
    case kXformForceDepth: return ForceDepthSelection(ReadForceDepth(AsArray<8>(std::vector<uint8_t>(rec, rec + 8))));
    case kXformMirror: return MirrorSelection(AsArray<28>(std::vector<uint8_t>(rec, rec + 28)), replace);
    case kXformRotate: return RotateSelection(AsArray<37>(std::vector<uint8_t>(rec, rec + 37)), replace, nullptr);
    case kXformScale: return ScaleSelection(AsArray<10>(std::vector<uint8_t>(rec, rec + 10)));
    case kXformTranslate:
      return TranslateSelection(AsArray<25>(std::vector<uint8_t>(rec, rec + 25)), replace, nullptr);
    default: return true;
  }
}

// A parameter window made and shown, beside the palette when that is open.
void OpenParameterWindow(int16_t kind, bool menuMode, bool allWorkgroups) {
  if (!OpenNewDialog(new CTransformWindow(kind, menuMode, allWorkgroups))) return;
  // The window is looked up through its slot after opening, and it is moved only when both it and
  // the palette exist. From the menu without a palette it stays where it opened.
  CTransformWindow* w = OpenTransformWindowObject(kind);
  CDupAndPalette* p = OpenDupAndPaletteObject();
  if (w && p) PlaceBesidePalette(p->GetWindow(), w->GetWindow());
}

// Carries the choices of one click through the untyped argument of the all-workgroups callback.
struct WindowRun {
  int16_t kind;
  bool replace;
};
bool WindowAllWGStep(void* arg) {
  const WindowRun* r = static_cast<const WindowRun*>(arg);
  // Not a copy run, so each call reads the stored record again and pushes an undo state of its
  // own. The result is true when the step completed, the opposite sense of RunStep.
  return HandleTransformItem(r->kind, 1, false, r->replace, nullptr);
}

}  // namespace

int16_t TransformDialogOf(int16_t window) {
  const Layout* l = LayoutOf(window);
  return l ? l->dialog : 0;
}
int16_t AllWorkgroupsItemOf(int16_t window) {
  const Layout* l = LayoutOf(window);
  return l ? l->allWorkgroups : 0;
}

bool ReadTransformRecord(int16_t kind, uint8_t* out, size_t size) {
  const std::vector<uint8_t> rec = StoredRecord(kind);
  // Unlike the item handlers, this also serves the two absolute kinds, since DefaultRecord knows
  // them.
  if (rec.empty() || !out) return false;
  // Clearing first leaves zeros in whatever part of the buffer extends past the record.
  std::memset(out, 0, size);
  std::memcpy(out, rec.data(), std::min(size, rec.size()));
  return true;
}

// ---- The parameter windows ---------------------------------------------------------------------

CTransformWindow::CTransformWindow(int16_t kind, bool menuMode, bool allWorkgroups)
    : CDlog(TransformDialogOf(kind), kind, false), kind_(kind), menuMode_(menuMode) {
  // Without a window there are no items to set up, and the destructor makes the same test before
  // storing.
  if (!HasWindow()) return;
  // The layout is used without a null test, so kind must be one of the five in the table.
  // OpenTransformWindow checks this, and the palette's radios 3 to 7 give just those kinds.
  const Layout& l = *LayoutOf(kind);
  const int16_t s = GetWindowNumber();
  TKInitTextButton(true, s, 1, 0);
  for (const auto& [item, frame] : l.values)
    TKInitNumericEditText(true, s, item, frame, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  for (int16_t c : l.checks) TKInitCheck(true, 0, s, c, 0);
  TKInitCheck(true, allWorkgroups ? 1 : 0, s, l.allWorkgroups, 0);
  switch (kind) {
    case kXformForceDepth: TKInitStaticText(true, s, 3, 0); break;
    case kXformMirror:
      TKInitStaticText(true, s, 13, 0);
      TKInitFrame(true, s, 12, -1);
      // Hides the Z check, its value and the value's companion together, matching the check that
      // ShowRecord keeps off.
      if (PlainLathe())
        for (int16_t z : {6, 7, 11}) TKSetItemVisible(s, z, false);
      break;
    case kXformRotate:
      TKInitRadio(true, 1, false, s, 6, 0);
      TKInitRadio(true, 1, true, s, 7, 0);
      for (int16_t t : {3, 5, 9, 15}) TKInitStaticText(true, s, t, 0);
      TKInitFrame(true, s, 14, -1);
      break;
    case kXformScale:
      TKInitTextButton(true, s, 4, 0);
      TKInitTextButton(true, s, 5, 0);
      for (int16_t t : {3, 10, 12}) TKInitStaticText(true, s, t, 0);
      TKInitFrame(true, s, 9, -1);
      TKInitFrame(true, s, 11, -1);
      if (PlainLathe()) TKSetItemVisible(s, 6, false);
      break;
    case kXformTranslate:
      for (int16_t t : {3, 5, 7, 13}) TKInitStaticText(true, s, t, 0);
      TKInitFrame(true, s, 12, -1);
      break;
    default: break;
  }
  if (menuMode) {
    FitBelow(*this, 1);
    SetDefaultItem(1);
  } else {
    // The palette has its own run button and all-workgroups check, so these two are hidden and the
    // window is cut off below the last item it still needs.
    TKSetItemVisible(s, 1, false);
    TKSetItemVisible(s, l.allWorkgroups, false);
    FitBelow(*this, l.fitPalette);
  }
  // Comes after the items are set up, because showing the record sets their values and would
  // otherwise be undone by their initial ones. The text selection follows, so that it covers the
  // value shown.
  ShowDlogDefaults(s);
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, l.values.front().first, 0, 32767);
  if (menuMode && kind != kXformForceDepth) TKSetItemTitle(s, 1, Text(10, IsEditing() ? 7 : 5).c_str());
}

CTransformWindow::~CTransformWindow() {
  // The items must still exist when the values are stored, so this belongs in the destructor's
  // body, before the base class is taken down.
  if (HasWindow()) ChangedDefaults(GetWindowNumber());
  // Reset only when the current kind is this window's own, so that closing one window does not
  // make the palette forget another.
  if (CurrentTransformKind() == kind_) SetCurrentTransformKind(kNoTransformWindow);
}

void CTransformWindow::ItemHit(int16_t item, EventRecord& event) {
  // Holding Option turns replace off for this run.
  const bool replace = !EventHasOptionKey(&event);
  const Layout& l = *LayoutOf(kind_);
  // A click on the Do-it runs the all-workgroups flow when its check is on; the default keys
  // (an event that is no click) run the step here alone.
  if (item == 1 && menuMode_ && event.what == mouseDown && On(GetWindowNumber(), l.allWorkgroups)) {
    ChangedDefaults(GetWindowNumber());
    // This lives on the stack and the callback gets its address, so the all-workgroups hook has to
    // finish its calls before returning.
    WindowRun run{kind_, replace};
    const TransformHooks& h = GetTransformHooks();
    if (h.allWorkgroups) h.allWorkgroups(WindowAllWGStep, &run);
    return;
  }
  HandleTransformItem(kind_, item, false, replace, nullptr);
}

// Item 1 runs the step and the other items just change the window. A copy run is one pass inside a
// larger run: it uses the caller's record and leaves the undo state, the stop polls and the button
// label to that caller.
bool HandleTransformItem(int16_t kind, int16_t item, bool copyRun, bool replace, const uint8_t* record) {
  const Layout* l = LayoutOf(kind);
  if (!l) return false;
  const int16_t w = kind;
  if (item == 1) {
    // Stores the items of an open window before the record is read below; otherwise the step would
    // run with the previous values.
    ChangedDefaults(w);
    std::vector<uint8_t> rec;
    if (copyRun && record) {
      // The caller's record must hold TransformRecordSize bytes for this kind.
      rec.assign(record, record + TransformRecordSize(kind));
    } else {
      rec = StoredRecord(w);
      // The undo state is pushed before the selection is prepared, so it precedes any change the
      // preparation makes.
      PushUndoState(UndoKindOf(kind));
      ShowStopLabel(w);
      StartStopPolls();
    }
    // Starts as stopped, so a selection that cannot be prepared makes the handler answer false.
    // FinishTransform runs only after a successful preparation and gets the flag's address, so the
    // answer is taken after it.
    bool stopped = true;
    if (PrepareSelectionForTransform(copyRun)) {
      stopped = RunStep(kind, replace, rec.data());
      FinishTransform(&stopped);
    }
    if (!copyRun) ShowDoItLabel(w);
    return !stopped;
  }
  // Other items have nothing to change in a closed window, yet the answer is still true because no
  // step failed.
  if (!IsDlogSlotOpen(w)) return true;
  if (item == l->allWorkgroups || std::find(l->checks.begin(), l->checks.end(), item) != l->checks.end()) {
    TKToggleCheck(w, item);
    return true;
  }
  if (kind == kXformRotate && (item == 6 || item == 7)) {
    TKSetRadio(w, item);
    return true;
  }
  if (kind == kXformScale && (item == 4 || item == 5)) {
    // Each button sets the factor outright and does not multiply the old one: item 4 gives 25.4,
    // item 5 about 0.03937. The text is then selected so that typing replaces it.
    SetItemRealValue(w, 2, item == 4 ? 25.4 : 1 / 25.4);
    if (CDlog* d = DialogObjectOf(w))
      if (WindowPtr win = d->GetWindow()) SelectDialogItemText(win, 2, 0, 32767);
  }
  return true;
}

bool HandleForceDepthItem(int16_t item, bool copyRun, const uint8_t* record) {
  return HandleTransformItem(kXformForceDepth, item, copyRun, true, record);
}
bool HandleMirrorItem(int16_t item, bool copyRun, bool replace, const uint8_t* record) {
  return HandleTransformItem(kXformMirror, item, copyRun, replace, record);
}
bool HandleRotateItem(int16_t item, bool copyRun, bool replace, const uint8_t* record) {
  return HandleTransformItem(kXformRotate, item, copyRun, replace, record);
}
bool HandleScaleItem(int16_t item, bool copyRun, bool replace, const uint8_t* record) {
  return HandleTransformItem(kXformScale, item, copyRun, replace, record);
}
bool HandleTranslateItem(int16_t item, bool copyRun, bool replace, const uint8_t* record) {
  return HandleTransformItem(kXformTranslate, item, copyRun, replace, record);
}

// Works with frames on screen but has to move by content. With a palette right edge of 300 and top
// of 50, a window frame at 100, 80 and content at 104, 102, the content goes to 320, 72, which
// puts the frame at 316, 50.
void PlaceBesidePalette(WindowPtr palette, WindowPtr window) {
  if (!palette || !window || !palette->strucRgn || !window->strucRgn || !window->contRgn) return;
  const Rect p = (**palette->strucRgn).rgnBBox;
  const Rect frame = (**window->strucRgn).rgnBBox;
  const Rect content = (**window->contRgn).rgnBBox;
  // MoveWindow places the content; the frame keeps its offset from it.
  const int16_t left = int16_t(p.right + kBesideGap + (content.left - frame.left));
  const int16_t top = int16_t(p.top + (content.top - frame.top));
  MoveWindow(window, left, top, false);
}

void OpenTransformWindow(int16_t kind, bool menuMode, bool allWorkgroups) {
  if (!LayoutOf(kind)) return;
  // With the palette open, its radio decides which parameter window shows. If the radio is off,
  // the request is handled as a click on it, which also closes the previous kind's window. If it
  // is already on, the window is brought forward or opened again in palette mode, whatever the
  // caller asked for.
  if (PaletteOpen()) {
    const int16_t radio = RadioOfKind(kind);
    if (!On(kDupAndPaletteWindow, radio)) {
      HandleDupAndItem(radio, true);
      return;
    }
    menuMode = false;
  }
  // An existing window is selected and not made twice; its mode and all-workgroups check stay as
  // they are.
  if (OpenTransformWindowObject(kind)) {
    SelectSlot(kind, 1);
    return;
  }
  OpenParameterWindow(kind, menuMode, allWorkgroups);
}

void OpenForceDepthWindow(bool menuMode, bool allWorkgroups) { OpenTransformWindow(kXformForceDepth, menuMode, allWorkgroups); }
void OpenMirrorWindow(bool menuMode, bool allWorkgroups) { OpenTransformWindow(kXformMirror, menuMode, allWorkgroups); }
void OpenRotateWindow(bool menuMode, bool allWorkgroups) { OpenTransformWindow(kXformRotate, menuMode, allWorkgroups); }
void OpenScaleWindow(bool menuMode, bool allWorkgroups) { OpenTransformWindow(kXformScale, menuMode, allWorkgroups); }
void OpenTranslateWindow(bool menuMode, bool allWorkgroups) { OpenTransformWindow(kXformTranslate, menuMode, allWorkgroups); }

// ---- The palette -------------------------------------------------------------------------------

CDupAndPalette::CDupAndPalette(bool allWorkgroups)
    : CDlog(kDupAndPaletteDialog, kDupAndPaletteWindow, false) {
  if (!HasWindow()) return;
  const int16_t s = GetWindowNumber();
  TKInitTextButton(true, s, kDupAndDoIt, 0);
  // Disabled on a plain lathe, in step with HandleDupAndItem, which turns a request for force
  // depth into mirror there.
  TKInitRadio(!PlainLathe(), 1, false, s, kDupAndForceDepth, 0);
  for (int16_t r : {kDupAndMirror, kDupAndRotate, kDupAndScale, kDupAndTranslate, kDupAndAbsTranslate, kDupAndAbsRotate})
    TKInitRadio(true, 1, false, s, r, 0);
  TKInitCheck(true, allWorkgroups ? 1 : 0, s, kDupAndAllWorkgroups, 0);
  TKInitNumericEditText(true, s, kDupAndCopies, kDupAndCopiesFrame, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitStaticText(true, s, kDupAndCopiesRow, 0);
  // Must follow the radio setup, because ShowRecord asks whether the stored radio is enabled
  // before turning it on.
  ShowDlogDefaults(s);
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kDupAndCopies, 0, 32767);
  SetDefaultItem(kDupAndDoIt);
}

CDupAndPalette::~CDupAndPalette() {
  if (HasWindow()) ChangedDefaults(GetWindowNumber());
}

void CDupAndPalette::ItemHit(int16_t item, EventRecord& event) { HandleDupAndItem(item, !EventHasOptionKey(&event)); }

void OpenDupAndPalette(bool allWorkgroups) {
  if (OpenDupAndPaletteObject()) {
    SelectSlot(kDupAndPaletteWindow, 1);
    return;
  }
  // Windows opened from the menu have a run button of their own, so they are closed before the
  // palette takes over. Those of the parameter class go through CloseTransformWindow, which stores
  // their values first.
  for (int16_t w : {37, 32, 33, 34, 35, 36, 82, 220, 221}) {
    if (OpenTransformWindowObject(w)) CloseTransformWindow(w);
    else if (IsDlogSlotOpen(w)) CloseSlot(w);
  }
  SetCurrentTransformKind(kNoTransformWindow);
  if (!OpenNewDialog(new CDupAndPalette(allWorkgroups))) return;
  // The constructor has already shown the stored radio. Handling it as a click opens the matching
  // parameter window and sets the current kind and the copies field. With no radio on, the palette
  // stays alone.
  for (int16_t r : {3, 4, 5, 6, 7, 11, 12}) {
    if (On(kDupAndPaletteWindow, r)) {
      HandleDupAndItem(r, true);
      return;
    }
  }
}

void HandleDupAndItem(int16_t item, bool replace) {
  constexpr int16_t w = kDupAndPaletteWindow;
  if (!PaletteOpen()) return;
  if (item == kDupAndForceDepth && PlainLathe()) item = kDupAndMirror;
  // Force depth and mirror run with a single copy, so the copies field is switched off for them.
  // The other radios switch it on, and items that are no radio, such as the run button, leave it
  // as it is.
  if (item == kDupAndForceDepth || item == kDupAndMirror) {
    TKEnableItem(w, kDupAndCopies, false);
    TKEnableItem(w, kDupAndCopiesRow, false);
  } else if (KindOfRadio(item) != 0) {
    TKEnableItem(w, kDupAndCopies, true);
    TKEnableItem(w, kDupAndCopiesRow, true);
  }
  switch (item) {
    case kDupAndDoIt: {
      int16_t kind = CurrentTransformKind();
      // The current kind is reset when a parameter window is closed by itself while its radio
      // stays on. The kind is then taken from the radio: radio 6 gives 35, and its last stored
      // record is used.
      if (kind == kNoTransformWindow) {
        kind = 0;
        for (int16_t r : {3, 4, 5, 6, 7, 11, 12})
          if (On(w, r)) kind = KindOfRadio(r);
      }
      if (kind == 0) break;
      ShowStopLabel(w);
      // The field is rounded down, so 3.7 gives 3 copies; force depth and mirror ignore it.
      const int32_t copies =
          kind == kXformForceDepth || kind == kXformMirror ? 1 : int32_t(std::floor(Real(w, kDupAndCopies)));
      // Has to come before ReadTransformRecord, so that edits in an open parameter window reach
      // the record the run uses.
      ChangedDefaults(kind);
      std::vector<uint8_t> rec(size_t(TransformRecordSize(kind)), 0);
      ReadTransformRecord(kind, rec.data(), rec.size());
      if (On(w, kDupAndAllWorkgroups)) RunTransformInAllWorkgroups(kind, copies, replace, rec.data());
      else RunTransformWithCopies(kind, copies, replace, rec.data());
      ShowDoItLabel(w);
      break;
    }
    case kDupAndForceDepth:
    case kDupAndMirror:
    case kDupAndRotate:
    case kDupAndScale:
    case kDupAndTranslate: {
      const int16_t kind = KindOfRadio(item);
      // A window of another kind is closed before the new kind becomes current, because its
      // destructor resets the current kind only while that is still its own. Clicking the radio
      // that is already on keeps the open window and its values.
      if (CurrentTransformKind() != kNoTransformWindow && CurrentTransformKind() != kind)
        CloseTransformWindow(CurrentTransformKind());
      TKSetRadio(w, item);
      SetCurrentTransformKind(kind);
      if (!OpenTransformWindowObject(kind)) OpenParameterWindow(kind, false, false);
      // Set again because the destructor of a window of this kind resets it: one discarded while
      // opening would otherwise leave no current kind.
      SetCurrentTransformKind(kind);
      break;
    }
    case kDupAndAllWorkgroups: TKToggleCheck(w, item); break;
    case kDupAndAbsTranslate:
    case kDupAndAbsRotate:
      // The absolute dialogs are opened through a hook; without it the radio and the current kind
      // still change, and the run button uses that kind's record.
      if (CurrentTransformKind() != kNoTransformWindow) CloseTransformWindow(CurrentTransformKind());
      TKSetRadio(w, item);
      SetCurrentTransformKind(KindOfRadio(item));
      if (GetTransformHooks().openAbsoluteDialog) GetTransformHooks().openAbsoluteDialog(KindOfRadio(item));
      break;
    default: break;
  }
  Flush();
}

// ---- Objects and the registry ------------------------------------------------------------------

CDupAndPalette* OpenDupAndPaletteObject() {
  // The cast also gives null when the slot holds a dialog of another class, so callers need just
  // one test.
  return dynamic_cast<CDupAndPalette*>(DialogObjectOf(kDupAndPaletteWindow));
}

CTransformWindow* OpenTransformWindowObject(int16_t window) {
  return dynamic_cast<CTransformWindow*>(DialogObjectOf(window));
}

void CloseTransformWindow(int16_t window) {
  CDlog* d = DialogObjectOf(window);
  if (!d) return;
  ChangedDefaults(window);  // while its items are still there
  CloseSlot(window);
  // The slot still holding the same object means CloseSlot did not destroy it, so it is deleted
  // here and the slot emptied. The comparison keeps an object that is already gone from being
  // deleted twice.
  if (DialogObjectOf(window) == d) {
    delete d;  // no shell took the window down
    SetSlot(window, nullptr, nullptr);
  }
}

void InstallTransformWindows() {
  for (int16_t w : {int16_t(kDupAndPaletteWindow), int16_t(kXformForceDepth), int16_t(kXformMirror), int16_t(kXformRotate),
                    int16_t(kXformScale), int16_t(kXformTranslate)})
    RegisterDlogDefaults(w, DlogDefaultsProcs{ShowProc, StoreProc});
}
