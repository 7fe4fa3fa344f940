// The view sets of the four slots, their storage in the part through the preferences module
// and the switching between slots.
#include <algorithm>
#include <cstring>

#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/pre_select.h"
#include "display/opengl/prefs_view_sets.h"
#include "display/view/last_view.h"
#include "display/view/view_matrices.h"
#include "display/viewports/view_history.h"
#include "display/viewports/viewport_defaults.h"
#include "display/viewports/viewport_manager.h"
#include "document/part_file.h"
#include "document/partio/part_document.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"

namespace {

// The target is cleared first and at most 63 bytes are copied, so the result ends in a zero within
// its 64 bytes even when the source fills its whole field. Source and target must be different
// buffers, or the clearing wipes the text.
void CopyId(char* to, const char* from) {
  // Identifiers are read within their 64-byte field, terminated or not.
  const size_t n = strnlen(from, 63);
  std::memset(to, 0, 64);
  std::memcpy(to, from, n);
}

bool SameId(const char* a, const char* b) { return std::strncmp(a, b, 63) == 0; }

// The rectangles of packed records are read by copy: they are not aligned.
int32_t Width(const void* r) {
  int32_t v[4];
  std::memcpy(v, r, sizeof v);
  return v[2] - v[0];
}
int32_t Height(const void* r) {
  int32_t v[4];
  std::memcpy(v, r, sizeof v);
  return v[3] - v[1];
}

}  // namespace

// The message selects the operation, while argument carries either a small number or a pointer
// cast to an integer, as with the identifiers of 8203 and 8204 and the block of 8206.
int64_t CallViewSetModule(int32_t message, int64_t argument, void* data) {
  return GetOpenGLRender()->PrefsData().CallModule(message, argument, data);
}

int32_t BuiltInIndexOfUid(const char* identifier) {
  if (identifier == nullptr) return -1;
  for (int32_t i = 0; i < 4; ++i)
    if (std::strncmp(identifier, kBuiltInViewSetIds[i], 64) == 0) return i;
  return -1;
}

bool IsBuiltInSetUid(const char* identifier) { return BuiltInIndexOfUid(identifier) != -1; }

// ---- Slots -------------------------------------------------------------------------------------

void CMultiViewportManager::GetSetUid(int32_t slot, char out[64]) {
  if (out == nullptr) return;
  if (slot == -1) slot = currentSet_;
  if (slot < 0 || slot > 3) slot = 0;
  CopyId(out, ids_.identifiers[slot]);
}

// Fills the slot's working record from the set its identifier names. Built-in sets come from
// records 8 to 11 in memory; other sets are asked of the module, where a nonzero answer means
// failure. The old working record is overwritten, so a caller that wants to keep it runs
// StoreSlotSet first.
void CMultiViewportManager::LoadSlotSet(int32_t slot) {
  if (slot < 0 || slot > 3) return;
  const int32_t k = BuiltInIndexOfUid(ids_.identifiers[slot]);
  if (k >= 0) {
    sets_[slot] = sets_[8 + k];
    return;
  }
  char id[64];
  CopyId(id, ids_.identifiers[slot]);
  if (CallViewSetModule(8204, reinterpret_cast<int64_t>(id), &sets_[slot]) != 0) {
    // A set the module cannot supply: built-in set 1 in its place.
    CopyId(ids_.identifiers[slot], kBuiltInViewSetIds[0]);
    sets_[slot] = sets_[8];
  }
}

// The reverse of LoadSlotSet. A built-in set goes back to its record in memory; the module gets
// the record only when it is initialised and its own identifier still matches the slot's, so no
// set is filed under another one's name.
void CMultiViewportManager::StoreSlotSet(int32_t slot) {
  if (slot < 0 || slot > 3) return;
  const int32_t k = BuiltInIndexOfUid(ids_.identifiers[slot]);
  if (k >= 0) sets_[8 + k] = sets_[slot];
  if (sets_[slot].initialised && SameId(sets_[slot].identifier, ids_.identifiers[slot])) {
    char id[64];
    CopyId(id, ids_.identifiers[slot]);
    CallViewSetModule(8203, reinterpret_cast<int64_t>(id), &sets_[slot]);
  }
  // The copy above brings the slot record's identifier and number along, so the built-in records
  // get their own names and the numbers 1 to 4 back. The comparisons in CommitCurrentSet and
  // StoreChangedSets depend on them.
  for (int i = 0; i < 4; ++i) {
    CopyId(sets_[8 + i].identifier, kBuiltInViewSetIds[i]);
    sets_[8 + i].setNumber = i + 1;
  }
}

void CMultiViewportManager::StoreChangedSets() {
  for (int k = 0; k < 4; ++k) {
    ViewportSetRec& b = sets_[8 + k];
    if (b.initialised && SameId(b.identifier, kBuiltInViewSetIds[k])) {
      char id[64];
      CopyId(id, b.identifier);
      CallViewSetModule(8203, reinterpret_cast<int64_t>(id), &b);
    }
    ViewportSetRec& w = sets_[k];
    if (w.initialised && !IsBuiltInSetUid(w.identifier)) {
      char id[64];
      CopyId(id, w.identifier);
      CallViewSetModule(8203, reinterpret_cast<int64_t>(id), &w);
    }
  }
  PublishIdBlock();
}

// Two slots may name the same set, as slots 0 and 1 do after Reset. The current record is copied
// over the others with its identifier, so that storing one of those later does not bring back
// older contents. Only the window placement is refreshed here, not the live view.
void CMultiViewportManager::CommitCurrentSet() {
  CaptureWindowPlacement();
  const ViewportSetRec copy = sets_[currentSet_];
  for (int k = 0; k < 4; ++k) {
    if (k != currentSet_ && SameId(sets_[k].identifier, copy.identifier)) sets_[k] = copy;
    if (SameId(sets_[8 + k].identifier, copy.identifier)) sets_[8 + k] = copy;
  }
}

void CMultiViewportManager::PublishIdBlock() {
  if (GetViewportHooks().getSimModePref) ids_.simulationMode = GetViewportHooks().getSimModePref();
  ids_.lock = lock_ ? 1 : 0;
  CallViewSetModule(8206, reinterpret_cast<int64_t>(&ids_), nullptr);
}

void CMultiViewportManager::ReadIdBlockDefaults() { CallViewSetModule(8207, reinterpret_cast<int64_t>(&ids_), nullptr); }

// Only a version below 416 changes the block: with 415 mode 2 becomes 4, with 416 it stays 2. The
// version is returned even when block is null.
int32_t AdjustSimModeForVersion(ViewportSetIdBlock* block) {
  const int32_t version = GetReadPartVersion();
  if (block && version < 416 && block->simulationMode == 2) block->simulationMode = 4;
  return version;
}

// ---- The part ----------------------------------------------------------------------------------

void CMultiViewportManager::LoadFromPart(bool fresh, bool keepPopups) {
  // Only a change of the lock touches the view animation switch.
  if (lock_) SetLock(false);
  if (!keepPopups) ShowPopupViews(false, true);
  // The defaults are read first, so a fresh part or one without a stored block still has them to
  // work from; a stored block replaces them only when request 8200 answers 0.
  ReadIdBlockDefaults();
  bool missing = false;
  if (!fresh) {
    // The module fills the block only from a whole record; otherwise it stays as it was.
    ViewportSetIdBlock stored = ids_;
    missing = CallViewSetModule(8200, 0, &stored) != 0;
    if (!missing) ids_ = stored;
  }
  AdjustSimModeForVersion(&ids_);
  if (GetViewportHooks().setSimModePref) GetViewportHooks().setSimModePref(ids_.simulationMode);
  if (ids_.lock != 0) SetLock(true);
  // Numbers 1 to 4 are the built-in sets and 21 to 24 the slots' working records, the same
  // numbering SaveToPart uses. Each slot starts as a copy of its built-in set before its own
  // record is requested.
  for (int k = 0; k < 4; ++k) {
    CallViewSetModule(8200, k + 1, &sets_[8 + k]);
    sets_[k] = sets_[8 + k];
    CallViewSetModule(8200, k + 21, &sets_[k]);
  }
  for (int i = 0; i < 4; ++i) {
    CopyId(sets_[8 + i].identifier, kBuiltInViewSetIds[i]);
    sets_[8 + i].setNumber = i + 1;
  }
  StoreChangedSets();
  if (missing) {
    for (int i = 0; i < 4; ++i) {
      InitViewportSetRecord(&sets_[8 + i]);
      CopyId(sets_[8 + i].identifier, kBuiltInViewSetIds[i]);
      sets_[8 + i].setNumber = i + 1;
    }
  }
  CopyId(ids_.identifiers[3], kBuiltInViewSetIds[3]);
  for (int k = 0; k < 4; ++k) LoadSlotSet(k);
  for (int k = 0; k < 4; ++k) std::memcpy(savedMainRects_[k], sets_[k].mainWindowRect, sizeof savedMainRects_[k]);
  if (currentSet_ < 0 || currentSet_ > 3) currentSet_ = 0;
  ViewportSetRec& cur = sets_[currentSet_];
  // Must be read before initialised is set below. A set that is neither initialised nor has a view
  // in its first viewport takes its view from RestoreLastView.
  const bool restoreLast = !(cur.initialised || cur.viewports[0].viewInitialised);
  cur.initialised = 1;
  loading_ = true;
  CreateViewportWindows();
  // Without the docked windows the single geometry window stays in use with its own view.
  if (windows_[0] != nullptr) {
    // SelectViewport saves the live view into the current record before it switches. Restoring
    // that record first makes the two equal; otherwise the view left from before the load would
    // overwrite the stored one.
    if (!restoreLast) RestoreViewportState(cur.currentViewport, false);
    if (restoreLast) RestoreLastView(true);
    if (savedGeoWindow_) HideWindow(savedGeoWindow_);
    enabled_ = true;
    SetLayout(cur.layout, true);
    ShowPopupViews(false, false);
    ArrangeViewports(GetViewportDeskRect());
    SelectViewport(cur.currentViewport, true);
    GetOpenGLRender()->SelectDrawable(GrafPtr(GetGeoWindow()));
  }
  loading_ = false;
  if (enabled_) InvalAllWindows(false, false);
  if (fresh || missing) {
    StoreSlotSet(currentSet_);
    LoadSlotSet(currentSet_);
  }
  ResumePreSelect(true);
  // Comes last because the new entry is keyed by the current set and filled with the current view,
  // and both are settled only here.
  ResetViewHistory();
}

void CMultiViewportManager::SaveToPart(bool clear) {
  CommitCurrentSet();
  if (clear) {
    for (const char* key : kViewSetCustomDataKeys) RemovePartCustomData(key);
    PublishIdBlock();
    return;
  }
  for (int k = 0; k < 4; ++k) {
    CallViewSetModule(8199, k + 1, &sets_[8 + k]);
    CallViewSetModule(8199, k + 21, &sets_[k]);
  }
  PublishIdBlock();
  CallViewSetModule(8199, 0, &ids_);
}

void CMultiViewportManager::CreateViewportWindows() {
  if (savedGeoWindow_ == nullptr) savedGeoWindow_ = GetGeoWindow();
  for (int32_t i = 0; i < kDockedViewportCount; ++i) {
    if (windows_[i] == nullptr && GetViewportHooks().openWindow) windows_[i] = GetViewportHooks().openWindow(int16_t(kFirstViewportWindow + i));
    UpdateViewportBorder(int16_t(kFirstViewportWindow + i));
  }
}

// The order matters. The sets are committed and stored while the windows still stand, since the
// placement is read from them, and the original geometry window is put back before the viewport
// windows close, so that the geometry window is not left pointing at a closed one.
void CMultiViewportManager::ClosePart() {
  if (enabled_) {
    setSwitching_ = 0;
    CommitCurrentSet();
    for (int k = 0; k < 4; ++k) StoreSlotSet(k);
    StoreChangedSets();
    vbar_->Destroy();
    hbar_->Destroy();
    if (savedGeoWindow_) {
      SetGeoWindow(savedGeoWindow_);
      ShowWindow(savedGeoWindow_);
    }
    savedGeoWindow_ = nullptr;
    for (int32_t i = 0; i < kViewportCount; ++i) {
      if (windows_[i] && GetViewportHooks().closeWindow) GetViewportHooks().closeWindow(int16_t(kFirstViewportWindow + i));
      windows_[i] = nullptr;
      sets_[currentSet_].viewports[i].shown = 0;
      sets_[currentSet_].viewports[i].viewInitialised = 0;
    }
    ClosePopups(true);
    InitViewportSetRecord(&sets_[0]);
    InitViewportSetRecord(&sets_[1]);
    enabled_ = false;
  }
  ResumePreSelect(true);
}

// ---- Switching slots -----------------------------------------------------------------------------

void CMultiViewportManager::RebuildLayout() {
  // Capture is held back until windows and bars have settled, as it would write half-finished
  // rectangles over the stored ones. The earlier value is put back, not false, because SelectSet
  // already holds the guard when it calls here.
  const bool guardWas = placementGuard_;
  placementGuard_ = true;
  ViewportSetRec& set = sets_[currentSet_];
  const bool restoreLast = !(set.initialised || set.viewports[0].viewInitialised);
  if (!restoreLast) RestoreViewportState(set.currentViewport, false);
  set.initialised = 1;
  const int32_t a = set.currentViewport;
  enabled_ = true;
  CreateViewportWindows();
  SetLayout(set.layout, true);
  ShowPopupViews(false, false);
  ArrangeViewports(GetViewportDeskRect());
  SelectViewport(a, true);
  GetOpenGLRender()->SelectDrawable(GrafPtr(GetGeoWindow()));
  if (restoreLast) RestoreLastView(false);
  placementGuard_ = guardWas;
}

void CMultiViewportManager::SelectSet(int32_t n) {
  if (n == currentSet_ || n < 0 || n > 3) return;
  // The record of the viewport on screen gets the live view first: it is what moves across.
  if (enabled_) SaveViewportState(sets_[currentSet_].currentViewport);
  CaptureWindowPlacement();
  placementGuard_ = true;
  // Storing comes before loading because both slots may name one set: going from slot 0 to slot 1
  // after Reset, the changes pass through record 8 and come back in the new slot.
  StoreSlotSet(currentSet_);
  LoadSlotSet(n);
  ViewportSetRec& to = sets_[n];
  if (!to.initialised) {
    // A slot shown for the first time starts as the set in force, under its own name.
    const int32_t number = to.setNumber;
    char id[64], name[256];
    std::memcpy(id, to.identifier, sizeof id);
    std::memcpy(name, to.name, sizeof name);
    to = sets_[currentSet_];
    to.setNumber = number;
    std::memcpy(to.identifier, id, sizeof id);
    std::memcpy(to.name, name, sizeof name);
  }
  const bool renderWasCurrent = IsRenderCurrent();
  const int32_t old = currentSet_;
  // Slot 3 is the single-viewport slot. Its record is reshaped on each entry to layout 0 with only
  // viewport 0 shown, and setSwitching_ stays 1 while it is in use, which makes
  // TrackViewportButton return at once and ArrangeViewports place the original geometry window
  // too.
  if (n == 3) {
    setSwitching_ = 1;
    CopyId(to.identifier, kBuiltInViewSetIds[3]);
    to.setNumber = 4;
    to.borderStyle = 0;
    to.shownCount = 1;
    to.layout = 0;
    to.currentViewport = 0;
    for (int32_t i = 0; i < kViewportCount; ++i) {
      to.viewports[i].drawTarget = i == 0;
      to.viewports[i].shown = i == 0;
    }
    CopyViewBetweenSets(old, 3, true);
    to.viewports[0].showsRender4 = 1;
    to.viewports[0].showsRender13 = 1;
    to.viewports[0].barItem18 = 0;
    to.viewports[0].barItem19 = 0;
  } else {
    setSwitching_ = 0;
    if (old == 3) CopyViewBetweenSets(3, n, false);
  }
  // Set after the views have been copied and before RebuildLayout, which works on
  // sets_[currentSet_].
  currentSet_ = n;
  loading_ = true;
  RebuildLayout();
  loading_ = false;
  placementGuard_ = false;
  CaptureWindowPlacement();
  if (n != 3) InvalAllWindows(true, true);
  CallViewSetModule(8198, 4, nullptr);
  if (old == 3) {
    RestoreViewportState(sets_[n].currentViewport, true);
    SetRenderCurrent(renderWasCurrent, 0, true);
  }
}

void CMultiViewportManager::SetSetUid(int32_t slot, const char* identifier) {
  if (identifier == nullptr) return;
  if (slot == -1) slot = currentSet_;
  if (slot < 0 || slot > 3) slot = 0;
  CaptureWindowPlacement();
  // Stored while the slot still has its old identifier. Were the new one written first, a built-in
  // set it names would have its record overwritten with the old set's contents.
  StoreSlotSet(slot);
  CopyId(ids_.identifiers[slot], identifier);
  LoadSlotSet(slot);
  if (slot == currentSet_ && enabled_) {
    RebuildLayout();
    placementGuard_ = false;
    CaptureWindowPlacement();
    InvalAllWindows(true, false);
    CallViewSetModule(8198, 4, nullptr);
  }
}

// ---- Moving a view between the single viewport and the others ----------------------------------

void CMultiViewportManager::CopyViewBetweenSets(int32_t from, int32_t to, bool toSingle) {
  if (from < 0 || from > 3 || to < 0 || to > 3) return;
  ViewportSetRec& src = sets_[from];
  ViewportSetRec& dst = sets_[to];
  const Rect desk = GetViewportDeskRect();
  const int32_t deskRect[4] = {desk.left, desk.top, desk.right, desk.bottom};
  ViewportRec* target = nullptr;
  double W = 0, H = 0, w = 0, h = 0;
  bool larger = false;
  if (toSingle) {
    const int32_t c = std::clamp<int32_t>(int32_t(src.currentViewport), 0, kViewportRecCount - 1);
    target = &dst.viewports[0];
    *target = src.viewports[c];
    W = Width(deskRect);
    H = Height(deskRect);
    w = Width(target->windowRect);
    h = Height(target->windowRect);
  } else {
    const int32_t c = std::clamp<int32_t>(int32_t(dst.currentViewport), 0, kViewportRecCount - 1);
    target = &dst.viewports[c];
    // Holds what stays the target viewport's own: its two render flags, bar items 18 and 19 and
    // its window rectangle. The rest comes from the single viewport.
    const ViewportRec kept = *target;
    *target = src.viewports[0];
    target->showsRender4 = kept.showsRender4;
    target->showsRender13 = kept.showsRender13;
    target->barItem18 = kept.barItem18;
    target->barItem19 = kept.barItem19;
    std::memcpy(target->windowRect, kept.windowRect, sizeof kept.windowRect);
    W = Width(target->windowRect);
    H = Height(target->windowRect);
    w = Width(deskRect);
    h = Height(deskRect);
    larger = true;
  }
  // A viewport never shown has an empty rectangle: its view is copied as it is.
  if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return;
  // The smaller ratio is used towards the single viewport, so the whole old rectangle fits, and
  // the larger on the way back. The direction whose ratio was not used gets half the difference as
  // pan. From 500 x 500 to 1000 x 500, fw is 2, gh is 1, f is 1 and panX grows by (1000 - 500) / 2
  // = 250.
  const double fw = W / w, gh = H / h;
  const double f = larger ? std::max(fw, gh) : std::min(fw, gh);
  if (f == gh) {
    target->panX = target->panX + (W - f * w) / (2 * f);
  } else {
    target->panY = target->panY + (H - f * h) / (2 * f);
  }
  target->panX = target->panX * f;
  target->panY = target->panY * f;
  target->zoom = target->zoom * f;
}

// ---- The manager dialog and the viewport button ------------------------------------------------

void CMultiViewportManager::SetManagerDialogState(bool open) {
  if (open) {
    CallViewSetModule(8198, 1, nullptr);
    if (ids_.dialogState) CallViewSetModule(8197, 1, nullptr);
    return;
  }
  // The answer to 8197 is kept in dialogState before both close requests go out, so the next
  // opening sends 8197 again only if it was nonzero. When 8198 reports nothing open, the
  // remembered state stays as it was.
  int32_t isOpen = 0;
  CallViewSetModule(8198, 3, &isOpen);
  if (isOpen) {
    int32_t second = 0;
    CallViewSetModule(8197, 3, &second);
    ids_.dialogState = second != 0;
  }
  CallViewSetModule(8197, 0, nullptr);
  CallViewSetModule(8198, 0, nullptr);
}

bool CMultiViewportManager::ReadManagerDialogState() {
  int32_t isOpen = 0;
  CallViewSetModule(8198, 3, &isOpen);
  if (!isOpen) return false;
  int32_t second = 0;
  CallViewSetModule(8197, 3, &second);
  ids_.dialogState = second != 0;
  return true;
}

// Entries come in pairs of 256-byte texts, the label first and then the text that
// TrackViewportButton sends with 8202. Eight entries give four items with commands 20 to 23; an
// odd last entry is ignored, and null entries leave only the New VS item.
std::vector<ViewSetMenuItem> BuildViewSetMenu(const char* entries, int32_t count, int32_t current) {
  std::vector<ViewSetMenuItem> items;
  const int32_t pairs = entries ? std::max(count, 0) / 2 : 0;
  for (int32_t p = 0; p < pairs; ++p) {
    ViewSetMenuItem item;
    // The texts are read within their 256-byte entries.
    const char* text = entries + size_t(2 * p) * 256;
    item.text.assign(text, strnlen(text, 255));
    item.command = 20 + p;
    item.checked = p == current;
    items.push_back(item);
    if (p == 2) {
      ViewSetMenuItem sep;
      sep.separator = true;
      items.push_back(sep);
    }
  }
  if (entries && count > 6) {
    ViewSetMenuItem sep;
    sep.separator = true;
    items.push_back(sep);
  }
  ViewSetMenuItem add;
  add.text = "New VS";
  add.command = 1;
  items.push_back(add);
  return items;
}

void CMultiViewportManager::TrackViewportButton(bool pressed, const Rect& button) {
  if (!enabled_ || setSwitching_ > 0) return;
  if (GetViewportHooks().partOpen && !GetViewportHooks().partOpen()) return;
  if (!pressed) {
    SetManagerDialogState(false);
    return;
  }
  const uint32_t start = TickCount();
  const uint32_t limit = GetDblTime();
  Point mouse{0, 0};
  GetMouse(&mouse);
  // For a button from 0 to 40 the upper part ends at 30. A press there, released within the
  // double-click time, opens the dialog; one held longer, or a press in the lowest quarter, goes
  // on to the menu.
  if (mouse.v < button.top + (button.bottom - button.top) * 3 / 4) {
    while (StillDown() && TickCount() - start <= limit) {
    }
    if (!StillDown() && TickCount() - start <= limit) {
      SetManagerDialogState(true);
      return;
    }
  }
  ViewSetListRecord list{nullptr, 0, -1};
  CallViewSetModule(4097, 18, &list);
  const std::vector<ViewSetMenuItem> items = BuildViewSetMenu(list.entries, list.count, list.current);
  Point where{int16_t(button.bottom + 1), button.left};
  LocalToGlobal(&where);
  const int32_t command = GetViewportHooks().trackPopupMenu ? GetViewportHooks().trackPopupMenu(items, where) : 0;
  if (command == 1) {
    CallViewSetModule(8205, 0, nullptr);
  } else if (command >= 20 && list.entries && 2 * (command - 20) + 1 < list.count) {
    // Command 22 is pair 2, whose second text is entry 5; the test above asks for at least six
    // entries before it is read.
    int32_t zero = 0;
    CallViewSetModule(8202, reinterpret_cast<int64_t>(list.entries + size_t(2 * (command - 20) + 1) * 256), &zero);
  }
  CallViewSetModule(4097, 19, &list);
}
