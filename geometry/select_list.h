#pragma once
// The set of selected 2-D entities (points, lines, circles, curves, hole features, dimensions,
// texts). A live list mirrors every membership change into the entities' own selection flags
// and onto the screen through four overridable operations; a quiet list (live 0) only
// remembers. The post-target list does the same on the scratch tables.
//
// Two orders matter: key order (type, then slot, signed) for walks, and selection order
// (ascending sequence number) for the collecting operations and the handle form.
#include "geometry/georef.h"
#include "platform/types.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// Pick parameter meaning "none": exactly the double 3.4e38.
constexpr double kNoSelectParam = 3.4e38;

struct SelectEntry {
  GeoRef ref;
  double param;       // where along the entity it was picked, or kNoSelectParam
  uint32_t sequence;  // selection order; only the order of the numbers matters
  int32_t mode;       // selection mode under which it was selected
};

// What the list asks of the geometry window; empty hooks draw nothing (headless).
struct SelectListDrawHooks {
  // Begins one drawing pass on the geometry window (its port made current first).
  void (*beginGeoUpdate)(int32_t arg) = nullptr;
  void (*endGeoUpdate)() = nullptr;
  // Draw mode 4: geometry selection; 8: post-target selection.
  void (*drawGeoEntity)(const GeoRef& ref, bool scratch, int32_t drawMode) = nullptr;
  // Drops the geometry window's shape list of the selection, redrawing the window on request.
  void (*discardShapeList)(bool redraw) = nullptr;
  // Whether a part is open; without a hook, whether a part file is open.
  bool (*isPartOpen)() = nullptr;
};
void SetSelectListDrawHooks(const SelectListDrawHooks& hooks);
const SelectListDrawHooks& GetSelectListDrawHooks();

// The process-wide current geometry selection mode; new entries take it.
int32_t GetGeoSelectionMode();
void SetGeoSelectionMode(int32_t mode);

class CSelectList {
 public:
  // Kinds counted, in count order.
  static constexpr int kKindCount = 7;
  static int KindIndex(int32_t type);  // -1 for a kind that is not counted

  CSelectList();
  CSelectList(const CSelectList& other);
  CSelectList& operator=(const CSelectList& other) {
    Assign(other);
    return *this;
  }
  // Quiet: destroying a list never touches flags or the screen.
  virtual ~CSelectList();

  // Copies membership, counts, live and allSelected without highlighting anything; the walk
  // goes back to the all-kinds state.
  void Assign(const CSelectList& other);
  void Swap(CSelectList& other);

  // True only when a new entry was inserted; an entry already listed takes the new parameter
  // and mode and keeps its place in the selection order.
  bool AddEntry(const GeoRef& ref, double param, int32_t mode, bool redraw);
  bool AddWithParam(const GeoRef& ref, double param, bool redraw);
  bool Add(const GeoRef& ref, bool redraw);
  bool Remove(const GeoRef& ref, bool redraw);
  bool Erase(const GeoRef& ref, bool redraw) { return Remove(ref, redraw); }
  // These two do not test the kind: an entry of another type is stored but counted under none.
  void Toggle(const GeoRef& ref, bool redraw);
  void ToggleWithParam(const GeoRef& ref, double param, bool redraw);

  bool Contains(const GeoRef& ref) const;
  bool GetParam(const GeoRef& ref, double* out) const;
  bool GetMode(const GeoRef& ref, int32_t* out) const;
  bool GetSequence(const GeoRef& ref, uint32_t* out) const;
  int32_t CountOfKind(int32_t kind) const;
  int32_t Count() const { return int32_t(entries_.size()); }
  bool Empty() const { return entries_.empty(); }

  void RemoveAllOfKind(int32_t kind, bool redraw);
  // Mode 3 on a live list also discards the geometry window's shape list.
  void RemoveAllOfMode(int32_t mode, bool redraw);
  void Clear(bool redraw);
  void UnhighlightAndReset(bool redraw);
  void Reset();
  void PurgeInvalid();

  void SetAllSelected(uint8_t on) { allSelected_ = on; }
  uint8_t IsAllSelected() const { return allSelected_; }
  void SetLive(uint8_t on) { live_ = on; }
  uint8_t IsLive() const { return live_; }

  void StartWalk(int32_t kind);
  void StartWalkKindMode(int32_t kind, int32_t mode);
  void StartWalkMode(int32_t mode);
  void StartWalkAll();
  bool Next(GeoRef* out);

  // Selection order; the vector is emptied first.
  void CollectAll(std::vector<GeoRef>& out) const;
  void CollectOfKind(int32_t kind, std::vector<GeoRef>& out) const;
  void CollectOfMode(int32_t mode, std::vector<GeoRef>& out) const;
  // Key order.
  void CollectEntries(std::vector<SelectEntry>& out) const;
  void CollectEntriesOfKind(int32_t kind, std::vector<SelectEntry>& out) const;
  void CollectEntriesOfMode(int32_t mode, std::vector<SelectEntry>& out) const;

  // Handle form: 8-byte records (int32 slot, int32 type, little-endian), selection order, no
  // header. Nothing matching (or no memory): out = null, false.
  bool ToHandle(Handle* out) const;
  bool ToHandleOfKind(int32_t kind, Handle* out) const;
  bool ToHandleOfMode(int32_t mode, Handle* out) const;
  bool SetFromHandle(Handle h);
  bool ReplaceKindFromHandle(Handle h, int32_t kind);
  bool ReplaceModeFromHandle(Handle h, int32_t mode);

  int32_t MemorySize() const { return 72 + 24 * Count(); }
  static uint32_t NextSelectSequence();

  // The highlighting operations; they do nothing unless the list is live and a part is open.
  virtual void Unhighlight(const GeoRef& ref, bool redraw);
  virtual void UnhighlightAll(bool redraw);
  virtual void Highlight(const GeoRef& ref, bool redraw);
  virtual void HighlightAll(bool redraw);

 protected:
  using Key = std::pair<int32_t, int32_t>;  // (type, slot)
  using EntryMap = std::map<Key, SelectEntry>;
  static Key KeyOf(const GeoRef& ref) { return Key{int32_t(ref.type), int32_t(ref.slot)}; }

  bool CanHighlight() const;
  // Sets or clears the flag of one entity, drawing it in its own pass with redraw.
  static void MarkOne(const GeoRef& ref, bool on, bool scratch, int32_t drawMode, bool redraw);
  // Sets or clears every entry's flag that is in the wrong state; with redraw one drawing pass
  // is begun at the first entity that changes.
  void MarkAll(bool on, bool scratch, bool checkValid, int32_t drawMode, bool redraw);

 private:
  enum class Match { kAll, kKind, kMode };
  void Collect(Match match, int32_t value, std::vector<SelectEntry>& out) const;
  void CollectOrdered(Match match, int32_t value, std::vector<GeoRef>& out) const;
  bool HandleOf(Match match, int32_t value, Handle* out) const;
  void InsertNew(EntryMap::iterator hint, const GeoRef& ref, double param, int32_t mode,
                 bool redraw);
  EntryMap::iterator RemoveAt(EntryMap::iterator it, bool redraw);
  void RemoveMatching(Match match, int32_t value, bool redraw);

  int32_t counts_[kKindCount] = {};
  uint8_t live_ = 1;
  uint8_t allSelected_ = 0;
  uint8_t walkAllKinds_ = 1;
  uint8_t walkAllModes_ = 1;
  int32_t walkKind_ = 0;
  int32_t walkMode_ = 0;
  EntryMap entries_;
  EntryMap::iterator cursor_;
};

// The post-target selection: the same list on the scratch tables, drawn with mode 8, with no
// validity test.
class CPostSelList : public CSelectList {
 public:
  CPostSelList() = default;
  void Unhighlight(const GeoRef& ref, bool redraw) override;
  void UnhighlightAll(bool redraw) override;
  void Highlight(const GeoRef& ref, bool redraw) override;
  void HighlightAll(bool redraw) override;
};

// The two process-wide lists, created on first use, empty and live.
CSelectList& GetGeoSelectList();
// False when the entity is not in the geometry selection; else true with its selection mode (a
// null out is skipped).
bool SelectListFind(const GeoRef& ref, int32_t* mode);
CPostSelList& GetPostSelList();

// Sets the selected flag again on every valid entry of the geometry selection that lost it.
void RemarkSelected(bool redraw);
