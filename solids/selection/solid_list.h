#pragma once
// Face-and-edge lists: chosen faces and edges of the part's solids, one entry per solid, each
// item with a mark value and a selection stamp. The program's current selection of faces and
// edges is one such list; each machining process stores its face list ('psol') and edge list
// ('pedg') in the part in the 16-byte record form of store_to / load_from.
//
// A list tied to the display (its highlight flag, on after construction and every Clear) keeps
// the selection flags of its solids in the geometry database in step with its contents and
// repaints what changed; lists that are only data turn the flag off.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/types.h"
#include "solids/bi/body_interface.h"

// Entity kinds of the lists: 1 face, 2 edge; 0 is any kind in walks and solids in Count.
enum : int32_t { kSolidListAny = 0, kSolidListFace = 1, kSolidListEdge = 2 };

struct SolidListItem {
  int32_t tag = 0;  // the entity's session tag (UBiEntity)
  int32_t value = 0;
  int32_t kind = 0;
  int32_t stamp = 0;
};
static_assert(sizeof(SolidListItem) == 16);

constexpr size_t kSolidListRecordSize = 16;

// The program-wide selection stamp counter (from 1): each call hands out the next stamp.
int32_t NextSolidListStamp();

class CSolidListBody {
 public:
  explicit CSolidListBody(int32_t solid = -1);
  CSolidListBody(const CSolidListBody& other);  // items, counts and walk; links are not copied
  CSolidListBody& operator=(const CSolidListBody&) = delete;
  ~CSolidListBody();

  void Reset();
  int32_t Solid() const { return solid_; }
  void SetSolid(int32_t solid) { solid_ = solid; }
  int32_t Serial() const { return stamp_; }
  bool AllFaces() const { return allFaces_; }
  void SetAllFaces(bool on) { allFaces_ = on; }
  CSolidListBody* Next() const { return next_; }
  CSolidListBody* Prev() const { return prev_; }
  void SetNext(CSolidListBody* e) { next_ = e; }
  void SetPrev(CSolidListBody* e) { prev_ = e; }
  const SolidListItem& At(int i) const { return items_[size_t(i)]; }
  int Size() const { return int(items_.size()); }
  size_t Capacity() const { return items_.capacity(); }

  int Count(int32_t kind) const;
  int CountValue(int32_t value) const;
  void GetValues(std::vector<int32_t>& out) const;
  int LowerBound(int32_t tag) const;
  bool Find(int32_t tag, int* index) const;
  bool Contains(int32_t tag) const { return Find(tag, nullptr); }
  int32_t GetValue(int i) const { return items_[size_t(i)].value; }
  int32_t SerialAt(int i) const { return items_[size_t(i)].stamp; }

  void InsertAt(const SolidListItem& item, int index);  // with a fresh stamp
  void Put(const SolidListItem& item);
  // Puts an item carried over from another body: it keeps its value, kind and stamp.
  void PutCarried(const SolidListItem& item);
  void SetValueAt(int i, int32_t value);
  void RemoveAt(int i);
  bool Remove(int32_t tag);
  void RemoveValue(int32_t value);
  void RemoveKind(int32_t kind);
  bool DropInvalid();

  void ResetByKind(int32_t kind);
  void ResetByValue(int32_t value);
  bool NextMatch(SolidListItem* out, int32_t* stamp = nullptr);
  int32_t MemorySize() const { return int32_t(83 + 16 * items_.capacity()); }

  // The entry in the modeller (solids/modeller/solid_selection.cpp): the ids of the listed
  // entities of a kind (0 every kind) appended to an id handle, the count advanced by one each;
  // the solid body's modeller selection made the listed entities of a kind.
  bool CollectBiIds(int32_t kind, int32_t* count, Handle* ids);
  void SelectInModeller(int32_t kind);

 private:
  int BodyFaceCount();

  int32_t solid_ = -1;
  int32_t faceCount_ = 0;
  std::map<int32_t, int32_t> valueCounts_;
  std::vector<SolidListItem> items_;
  CSolidListBody* prev_ = nullptr;
  CSolidListBody* next_ = nullptr;
  int32_t stamp_ = 0;
  int walkPos_ = -1;
  bool allFaces_ = false;
  bool anyKind_ = true, anyValue_ = true;
  int32_t kindFilter_ = 0, valueFilter_ = 0;
  // The face count of the solid's body, asked once per body.
  uint64_t facesOf_ = 0;
  int facesOfBody_ = 0;
};

struct SolidListPos {
  CSolidListBody* entry = nullptr;
  int index = 0;
};

class CSolidList {
 public:
  CSolidList();
  CSolidList(const CSolidList& other);
  CSolidList& operator=(const CSolidList& other);
  ~CSolidList();  // frees the entries, with no display work
  void Swap(CSolidList& other);

  void Clear(bool redraw);
  void ClearQuiet();
  void ClearHighlightFlag() { highlight_ = false; }
  void SetHighlightFlag() { highlight_ = true; }
  bool HighlightFlag() const { return highlight_; }
  int Count(int32_t kind) const;
  int CountValue(int32_t value) const;
  int32_t MemorySize() const;

  CSolidListBody* LocateBody(int32_t solid) const;
  bool FindBody(int32_t solid, CSolidListBody** out = nullptr) const;
  bool HasBody(int32_t solid) const { return FindBody(solid); }
  bool Find(int32_t solid, UBiEntity tag, SolidListPos* pos) const;
  bool Contains(int32_t solid, UBiEntity tag) const { return Find(solid, tag, nullptr); }
  int32_t ValueAt(const SolidListPos& p) const { return p.entry->At(p.index).value; }
  int32_t KindAt(const SolidListPos& p) const { return p.entry->At(p.index).kind; }
  int32_t SerialAt(const SolidListPos& p) const { return p.entry->At(p.index).stamp; }
  int32_t GetValue(int32_t solid, UBiEntity tag) const;
  int32_t GetKind(int32_t solid, UBiEntity tag) const;
  CSolidListBody* NthBody(int n) const;
  int32_t NthSolid(int n) const;
  int32_t BodySerial(int n) const;
  void GetSolidsInOrder(std::vector<int32_t>& out) const;

  void Add(int32_t solid, UBiEntity tag, int32_t kind, bool redraw);
  void AddWithValue(int32_t solid, UBiEntity tag, int32_t kind, int32_t value, bool redraw);
  int32_t AddBody(int32_t solid, bool redraw);
  void Toggle(int32_t solid, UBiEntity tag, int32_t kind, bool redraw);
  void ToggleBody(int32_t solid, bool redraw);
  bool RemoveEntity(int32_t solid, UBiEntity tag, bool redraw);
  void RemoveAt(const SolidListPos& pos, bool redraw);
  bool RemoveBody(int32_t solid, bool redraw);
  void RemoveBodyEntry(CSolidListBody* entry, bool redraw);
  void RemoveValue(int32_t value, bool redraw);
  void RemoveKind(int32_t kind, bool redraw);
  bool SetValue(int32_t solid, UBiEntity tag, int32_t value);
  void SetValueAt(const SolidListPos& pos, int32_t value);
  bool ReplaceSolid(int32_t oldSolid, int32_t newSolid);
  void ReplaceBodyEntry(CSolidListBody* oldEntry, CSolidListBody* newEntry);
  void DropDeletedSolids();
  bool Validate();
  void SelectSolids();
  void DeselectSolids();
  void RedrawKind(int32_t kind);
  void RedrawValue(int32_t value);

  bool ResetIterator(int32_t kind);
  void ResetIteratorByValue(int32_t value);
  bool ResetBodyIterator(int32_t solid, int32_t kind);
  bool ResetBodyIteratorByValue(int32_t solid, int32_t value);
  bool NextBody(int32_t* solid, CSolidListBody** entry = nullptr, int32_t* stamp = nullptr);
  bool NextEntity(int32_t* solid = nullptr, SolidListItem* item = nullptr, int32_t* stamp = nullptr);

  // Adds the records of a stored list (16 bytes each; a partial last record is ignored) to the
  // list, in record order, for the solids of group 1 that are active (or dormant, when asked).
  void load_from(Handle h, int32_t kind, bool includeDormant);
  // A new handle of the records of one kind, in selection order when byStamp.
  void store_to(Handle* out, int32_t kind, bool byStamp);
  // The same on plain bytes (the fuzz harness and the undo snapshot use them).
  void load_from_bytes(const uint8_t* data, size_t len, int32_t kind, bool includeDormant);
  std::vector<uint8_t> store_to_bytes(int32_t kind, bool byStamp);

 private:
  void Link(CSolidListBody* e, CSolidListBody* near);
  void Unlink(CSolidListBody* e);
  void FreeAll();
  void CopyFrom(const CSolidList& other);
  void ResetWalk(CSolidListBody* e);
  bool Shown() const;  // tied to the display and a part is open

  int32_t bodyCount_ = 0;
  CSolidListBody* head_ = nullptr;
  CSolidListBody* cursor_ = nullptr;
  bool highlight_ = true;
  bool multiBody_ = true;
  bool byKind_ = true;
  int32_t walkKind_ = 0, walkValue_ = 0;
};

// The program's current selection of faces and edges: made at start-up, kept for the run.
void CreateSolidSelectList();
CSolidList& GetSolidSelectList();
// Exchanges the current list with a saved one (undo, restored selections).
void SwapSolidSelectList(CSolidList& other);
// A process group's stored face and edge lists become the selection: the new list takes the
// current one's place, its deleted solids dropped and its solids selected; the old list is
// emptied quietly.
void RestoreSolidSelection(Handle faces, Handle edges);

// The current face and edge selection modes, the mark values new items take.
int32_t GetSolidSelMode();
int32_t GetSolidSelMode2();
void SetSolidSelMode(int32_t mode);
void SetSolidSelMode2(int32_t mode);

// Keeps a solid's listed faces and edges across an operation that replaces its body by a moved
// or rebuilt one, through the modeller's entity marks.
class SolidSelectionCarry {
 public:
  void Begin(int32_t solid);
  void Carry(int32_t newSolid);
  bool End();

 private:
  CSolidListBody* entry_ = nullptr;
  UBiEntity oldBody_ = 0;
};

// What the lists reach of the multiple-solid properties palette (subsystem 32); empty: no
// palette is open.
struct SolidListHooksExt {
  bool (*multiSolidPaletteOpen)() = nullptr;
  void (*multiSolidPaletteDrop)(int32_t solid) = nullptr;
};
void SetSolidListHooksExt(const SolidListHooksExt& hooks);

// Fills the solid-selection hooks of the layers below and the close step "EmptySolidList".
void InstallSolidSelection();
