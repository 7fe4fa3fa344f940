#include "document/undo/geo_undo_states.h"

#include "document/op_services.h"
#include "document/undo/dialog_undo_hooks.h"
#include "document/undo/hole_undo_hooks.h"
#include "document/undo/list_undo_states.h"
#include "document/undo/sheet_undo_hooks.h"
#include "document/undo/solid_undo_states.h"
#include "document/undo/undo_group.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"
#include "geometry/annotation_list.h"
#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"
#include "platform/resources.h"

#include <memory>
#include <utility>

namespace {

void RefreshGeoWindow() {
  if (GetOpServiceHooks().refreshGeoWindow) GetOpServiceHooks().refreshGeoWindow();
}

// A record whose storage came from the part: its blocks leave the file (they are written again
// from memory with the next save) and the record counts as held in memory.
void DetachLoaded(WGRec& r) {
  if (!r.attached) return;
  r.attached = 0;
  for (int i = 0; i < kWGBlockCount; ++i) DetachUndoResource(WGBlock(r, i));
}

// ---- Workgroup snapshot -------------------------------------------------------------------------

class WGSnapshot {
 public:
  WGSnapshot() = default;
  ~WGSnapshot() {
    if (haveRec_) DisposeWGRecCopy(rec_);
  }
  WGSnapshot(const WGSnapshot&) = delete;
  WGSnapshot& operator=(const WGSnapshot&) = delete;

  void Capture() {
    list_ = CaptureWGListState();
    wg_ = GetCurWG();
    LoadWGAnnotations(wg_);
    if (WGRec* r = GetWGRec(wg_); r && r->inUse) {
      DuplicateWGRec(*r, rec_);
      haveRec_ = true;
    }
    selection_.Capture();
    if (const SolidUndoHooks& h = GetSolidUndoHooks(); h.captureSolidTable) h.captureSolidTable(solids_);
    if (const HoleUndoHooks& h = GetHoleUndoHooks(); h.capture) h.capture(holes_);
  }

  void Swap() {
    // An edit of a recorded operation does not survive its part's state going back.
    if (const SolidUndoHooks& h = GetSolidUndoHooks(); h.endSolidEdit) h.endSolidEdit();
    SwapWGListState(list_, false);
    if (const SolidUndoHooks& h = GetSolidUndoHooks(); h.swapSolidTable) h.swapSolidTable(solids_);
    if (const HoleUndoHooks& h = GetHoleUndoHooks(); h.swap && !holes_.empty()) h.swap(holes_);
    // The edit was recorded in its own workgroup: that one is made current first.
    if (GetCurWG() != wg_) {
      UnloadCurWG();
      SetCurWG(wg_);
    }
    if (haveRec_ && SwapWGRecord(wg_, rec_)) {
      if (WGRec* live = GetWGRec(wg_)) DetachLoaded(*live);
      DetachLoaded(rec_);
      WriteWGAnnotations(wg_);
    }
    selection_.Swap();
    UndoRefresh("RefreshWGList");
    RefreshGeoWindow();
  }

  void CollectSolidTable(std::vector<const std::vector<uint8_t>*>& tables) const {
    if (!solids_.empty()) tables.push_back(&solids_);
  }

  int32_t MemorySize() const {
    int32_t n = 149 + int32_t(list_.numbers.capacity()) * 4 + selection_.MemorySize() +
                int32_t(solids_.size());
    if (haveRec_)
      for (int i = 0; i < kWGBlockCount; ++i)
        if (Handle h = WGBlock(rec_, i)) n += int32_t(GetHandleSize(h));
    return n;
  }

 private:
  WGListState list_;
  int16_t wg_ = -1;
  WGRec rec_{};
  bool haveRec_ = false;
  SelectionSnapshot selection_;
  std::vector<uint8_t> solids_;  // the solid table, when one is loaded
  std::vector<uint8_t> holes_;   // the hole features and which were selected
};

// ---- CS list snapshot ---------------------------------------------------------------------------

class CSSnapshot {
 public:
  CSSnapshot() = default;
  ~CSSnapshot() { DisposeCSListState(state_); }
  CSSnapshot(const CSSnapshot&) = delete;
  CSSnapshot& operator=(const CSSnapshot&) = delete;

  void Capture() { CaptureCSListState(state_); }

  void Swap() {
    SwapCSListState(state_);
    // The names that were the part's resources leave the file on both sides; the live ones are
    // written again with the next save.
    for (CSRec& r : state_.table) DetachName(r);
    for (int16_t n = 1; n < GetCSCount(); ++n)
      if (CSRec* r = GetCSRec(n)) DetachName(*r);
    UndoRefresh("RefreshCSList");
    const int16_t cur = GetCSListEntry(GetCurCSListIndex());
    if (cur > 0) SetCurCS(cur, true);
    RefreshGeoWindow();
  }

  int32_t MemorySize() const {
    return int32_t(state_.table.size()) * kCSRecSize + int32_t(state_.list.capacity()) * 4;
  }

 private:
  static void DetachName(CSRec& r) {
    if (!r.name || !r.nameIsResource) return;
    DetachUndoResource(r.name);
    r.nameIsResource = 0;
    r.nameChanged = 1;
  }
  CSListState state_;
};

// ---- Kinds --------------------------------------------------------------------------------------

class WGModifyUndoState : public UndoState {
 public:
  WGModifyUndoState() : UndoState(10, "WGModifyUndoState") {}
  void Capture() override {
    wg_.Capture();
    if (kind() == 10) blend_.Capture();
    if (kind() == 10) sweep_.Capture();
  }
  void Swap() override {
    wg_.Swap();
    if (kind() == 10) blend_.Exchange();
    if (kind() == 10) sweep_.Exchange();
  }
  int32_t MemorySize() const override {
    return wg_.MemorySize() + 388 + AttributeEditBytes() + blend_.MemorySize() + sweep_.MemorySize();
  }
  void CollectSolidTables(std::vector<const std::vector<uint8_t>*>& tables) const override {
    wg_.CollectSolidTable(tables);
  }

 protected:
  WGModifyUndoState(int32_t kind, const char* name) : UndoState(kind, name) {}
  WGSnapshot wg_;
  // A solid modelling step's blend dialog markers.
  BlendMarkerSnapshot blend_;
  // The sweep dialogs' rails.
  SweepRailSnapshot sweep_;
};

// The shape spreadsheet's edits: the workgroup with every row of the sheet. The rows are the
// sheet's to capture and write back (SheetUndoHooks); without them the state swaps the workgroup
// alone.
class GEUndoState : public WGModifyUndoState {
 public:
  GEUndoState() : WGModifyUndoState(15, "GEUndoState") {}
  void Capture() override {
    WGModifyUndoState::Capture();
    if (const SheetUndoHooks& h = GetSheetUndoHooks(); h.capture) h.capture(rows_);
  }
  // The present rows are taken before the held ones go back; the rows are written back after the
  // workgroup, so that each row finds the entity its label names.
  void Swap() override {
    const SheetUndoHooks& h = GetSheetUndoHooks();
    std::vector<uint8_t> live;
    if (h.capture) h.capture(live);
    WGModifyUndoState::Swap();
    if (h.restore) h.restore(rows_);
    if (h.capture) rows_ = std::move(live);
  }
  int32_t MemorySize() const override {
    return wg_.MemorySize() + 56 + int32_t(rows_.capacity()) + AttributeEditBytes();
  }

 private:
  std::vector<uint8_t> rows_;  // the sheet's rows, kSheetRowSnapshotBytes each
};

class WGModCSNewUndoState : public UndoState {
 public:
  WGModCSNewUndoState() : UndoState(17, "WGModCSNewUndoState") {}
  void Capture() override {
    wg_.Capture();
    cs_.Capture();
  }
  void Swap() override {
    wg_.Swap();
    cs_.Swap();
  }
  int32_t MemorySize() const override {
    return cs_.MemorySize() + wg_.MemorySize() + 32 + AttributeEditBytes();
  }
  void CollectSolidTables(std::vector<const std::vector<uint8_t>*>& tables) const override {
    wg_.CollectSolidTable(tables);
  }

 private:
  WGSnapshot wg_;
  CSSnapshot cs_;
};

class CSNewDelUndoState : public UndoState {
 public:
  CSNewDelUndoState() : UndoState(11, "CSNewDelUndoState") {}
  void Capture() override { cs_.Capture(); }
  void Swap() override { cs_.Swap(); }
  int32_t MemorySize() const override { return cs_.MemorySize() + 1 + AttributeEditBytes(); }

 private:
  CSSnapshot cs_;
};

// One CS record with the list. The name block stays the live one, but its text is held and
// swapped: a rename from the CS list is undone by this state, and keeping only the record would
// leave the new name in place after Undo.
class CSModUndoState : public UndoState {
 public:
  CSModUndoState() : UndoState(12, "CSModUndoState") {}
  void Capture() override {
    cs_ = GetCurCS();
    list_ = ListState{CurList(), GetCurCSListIndex()};
    if (CSRec* r = GetCSRec(cs_)) {
      rec_ = *r;
      have_ = true;
      name_ = GetCSNameString(cs_, true);
    }
  }
  void Swap() override {
    ListState live{CurList(), GetCurCSListIndex()};
    SetList(list_);
    list_ = std::move(live);
    if (CSRec* r = GetCSRec(cs_); r && have_) {
      CSRec held = rec_;
      held.name = r->name;
      rec_ = *r;
      *r = held;
      std::string live = GetCSNameString(cs_, true);
      if (live != name_) SetCSName(cs_, name_.c_str());
      name_ = std::move(live);
    }
    if (cs_ != GetCurCS()) SetCurCS(cs_, true);
    ClearCSMatrixCache();
    UndoRefresh("RefreshCSList");
    RefreshGeoWindow();
  }
  int32_t MemorySize() const override {
    return 302 + int32_t(list_.numbers.capacity()) * 4 + AttributeEditBytes();
  }

 private:
  struct ListState {
    std::vector<int16_t> numbers;
    int16_t index = -1;
  };
  static std::vector<int16_t> CurList() {
    std::vector<int16_t> v;
    for (int16_t i = 0; i < GetCSListCount(); ++i) v.push_back(GetCSListEntry(i));
    return v;
  }
  static void SetList(const ListState& s) {
    while (GetCSListCount() > 0) RemoveCSFromList(GetCSListEntry(0));
    for (int16_t n : s.numbers) InsertCSInList(n);
    SetCurCSListIndex(s.index);
  }
  int16_t cs_ = 0;
  ListState list_;
  CSRec rec_;
  std::string name_;
  bool have_ = false;
};

class WGNewDelUndoState : public UndoState {
 public:
  WGNewDelUndoState() : UndoState(9, "WGNewDelUndoState") {}
  ~WGNewDelUndoState() override {
    if (haveRec_) DisposeWGRecCopy(rec_);
  }
  void Capture() override {
    wg_ = GetPendingWGNumber();
    list_ = CaptureWGListState();
    // The annotations are read in first when they are not in memory, so the copy holds them.
    LoadWGAnnotations(wg_);
    if (WGRec* r = GetWGRec(wg_); r && r->inUse) {
      DuplicateWGRec(*r, rec_);
      rec_.attached = 0;
      haveRec_ = true;
    }
    selection_.Capture();
  }
  void Swap() override {
    if (haveRec_) {
      // The workgroup comes back: the table grows to hold it again, then its record, lists and
      // annotations.
      SwapWGListState(list_, true);
      if (rec_.displayState == 0) rec_.displayState = 1;
      WGRec empty{};
      if (SwapWGRecord(wg_, rec_)) {
        empty = rec_;
        rec_ = WGRec{};
        haveRec_ = false;
        DisposeWGRecCopy(empty);
        WriteWGAnnotations(wg_);
      }
    } else {
      // The workgroup goes: a copy is kept and its storage released while the table still
      // holds it. A table that shrinks first would leave the record past its end, where the
      // next workgroup made in that slot overwrites it (its storage lost, and a redo empty).
      if (WGRec* r = GetWGRec(wg_); r && r->inUse) {
        if (wg_ == GetCurWG()) UnloadCurWG();
        LoadWGAnnotations(wg_);
        r = GetWGRec(wg_);
        DuplicateWGRec(*r, rec_);
        rec_.attached = 0;
        haveRec_ = true;
        DeleteWorkgroupStorage(wg_);
      }
      SwapWGListState(list_, true);
    }
    UndoRefresh("RefreshWGList");
    UnloadCurWG();
    const int16_t cur = GetWGListEntry(CaptureWGListState().curIndex);
    if (cur > 0) SetCurWG(cur);
    selection_.Swap();
    RefreshGeoWindow();
  }
  int32_t MemorySize() const override {
    int32_t n = 48 + 173 + int32_t(list_.numbers.capacity()) * 4 + selection_.MemorySize();
    if (haveRec_)
      for (int i = 0; i < kWGBlockCount; ++i)
        if (Handle h = WGBlock(rec_, i)) n += int32_t(GetHandleSize(h));
    return n + AttributeEditBytes();
  }

 private:
  int16_t wg_ = -1;
  WGListState list_;
  WGRec rec_{};
  bool haveRec_ = false;
  SelectionSnapshot selection_;
};

class SelectionUndoState : public UndoState {
 public:
  SelectionUndoState() : UndoState(23, "SelectionUndoState") {}
  void Capture() override { selection_.Capture(); }
  void Swap() override { selection_.Swap(); }
  int32_t MemorySize() const override { return selection_.MemorySize() + AttributeEditBytes(); }

 private:
  SelectionSnapshot selection_;
};

// The text annotations of one workgroup: the held copy and the workgroup's live texts change
// places on every swap, with the workgroup made current first.
class AnnotTextUndoState : public UndoState {
 public:
  AnnotTextUndoState() : UndoState(19, "AnnotTextUndoState") {}
  void Capture() override {
    wg_ = GetCurWG();
    if (AnnotationList* list = LiveList()) texts_ = list->CopyTexts();
  }
  void Swap() override {
    if (GetCurWG() != wg_ && !SetCurWG(wg_)) return;
    if (AnnotationList* list = LiveList()) list->SwapTexts(texts_);
  }
  int32_t MemorySize() const override {
    int32_t size = 46 + AttributeEditBytes();
    for (const auto& t : texts_) size += kTextRecSize + int32_t(t.chars.size());
    return size;
  }

 private:
  AnnotationList* LiveList() const {
    WGRec* r = GetWGRec(wg_);
    if (!r || !r->inUse) return nullptr;
    if (!r->annotations) LoadWGAnnotations(wg_);
    return GetWGAnnotations(wg_);
  }
  int16_t wg_ = -1;
  std::vector<AnnotationList::TextEntry> texts_;
};

TPt3d gPendingShift;
int32_t gPendingTarget = 0;
void (*gApplyShift)(const TPt3d&, int32_t) = nullptr;

class OriginModifyUndoState : public UndoState {
 public:
  OriginModifyUndoState() : UndoState(13, "OriginModifyUndoState") {}
  void Capture() override {
    shift_ = gPendingShift;
    target_ = gPendingTarget;
  }
  // Negated before each application: undo applies the opposite shift, redo the recorded one.
  void Swap() override {
    shift_ = TPt3d{-shift_.x, -shift_.y, -shift_.z};
    if (gApplyShift) gApplyShift(shift_, target_);
  }
  int32_t MemorySize() const override { return 28 + AttributeEditBytes(); }

 private:
  TPt3d shift_;
  int32_t target_ = 0;
};

template <class T>
std::unique_ptr<UndoState> Make() {
  return std::make_unique<T>();
}

}  // namespace

void WriteWGAnnotations(int16_t wg) {
  WGRec* r = GetWGRec(wg);
  if (!r || !r->inUse) return;
  if (!r->annotations) LoadWGAnnotations(wg);
  if (AnnotationList* list = GetWGAnnotations(wg)) list->MarkChanged();
  SaveWGAnnotations(wg);
}

void SetPendingOriginShift(const TPt3d& vector, int32_t target) {
  gPendingShift = vector;
  gPendingTarget = target;
}

void SetOriginShiftApplier(void (*apply)(const TPt3d&, int32_t)) { gApplyShift = apply; }

void RegisterGeometryUndoStates() {
  UndoStateFactoryRegistry::Register(9, &Make<WGNewDelUndoState>);
  UndoStateFactoryRegistry::Register(10, &Make<WGModifyUndoState>);
  UndoStateFactoryRegistry::Register(11, &Make<CSNewDelUndoState>);
  UndoStateFactoryRegistry::Register(12, &Make<CSModUndoState>);
  UndoStateFactoryRegistry::Register(13, &Make<OriginModifyUndoState>);
  UndoStateFactoryRegistry::Register(15, &Make<GEUndoState>);
  UndoStateFactoryRegistry::Register(17, &Make<WGModCSNewUndoState>);
  UndoStateFactoryRegistry::Register(19, &Make<AnnotTextUndoState>);
  UndoStateFactoryRegistry::Register(23, &Make<SelectionUndoState>);
}

namespace {
HoleUndoHooks gHoleUndoHooks;
}  // namespace
void SetHoleUndoHooks(const HoleUndoHooks& hooks) { gHoleUndoHooks = hooks; }
const HoleUndoHooks& GetHoleUndoHooks() { return gHoleUndoHooks; }

// ---- Shape spreadsheet rows of kind 15 ----
namespace {
SheetUndoHooks gSheetUndoHooks;
}  // namespace
void SetSheetUndoHooks(const SheetUndoHooks& hooks) { gSheetUndoHooks = hooks; }
const SheetUndoHooks& GetSheetUndoHooks() { return gSheetUndoHooks; }
