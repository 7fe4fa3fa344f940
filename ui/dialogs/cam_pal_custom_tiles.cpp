/*
 * Keeps the custom process tiles for mill (table 0) and lathe (table 1), each as a list of records
 * and a separate order list. Callers address a tile by its index in the records, while the order
 * list holds record ids, which stay the same when indexes shift. Insertions, deletions and
 * visibility changes edit the tables and then ask an open palette, through the window link, to lay
 * itself out again. Texts, help numbers and drops go to the tile's own callback as messages,
 * together with its user data. The CamPalCustomTile functions without a table argument work on the
 * open palette's type, or on mill when none is open.
 */
#include "ui/dialogs/cam_pal_custom_tiles.h"

#include <algorithm>
#include <cstring>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"

namespace {

constexpr int32_t kStandardKeys[] = {3, 4, 5, 6, 7};
constexpr size_t kStandardKeyCount = 5;
constexpr size_t kTileTextBuffer = 1024;
constexpr size_t kTileTextMax = 255;

// An order list stays empty until the first insertion and then begins with the standard keys 3 to
// 7. Nothing here moves or removes those five, so the custom ids start at place 5.
struct Tables {
  std::vector<CamPalCustomProc> procs[2];
  std::vector<int32_t> order[2];
};
// A function-local static is built on first use, so tiles can be registered even while other
// files' statics are being initialised.
Tables& T() {
  static Tables t;
  return t;
}

CamPalWindowLink gLink;

bool PaletteOpen() { return gLink.isOpen && gLink.isOpen(); }
void Relayout() {
  if (PaletteOpen() && gLink.relayout) gLink.relayout();
}

// The tables a selector of an insertion or a deletion chooses.
std::vector<int32_t> ChosenTables(int32_t selector) {
  if (selector == 0) return {0, 1};
  return {CamPalTableIndex(selector)};
}

// The table a selector of the other operations reads (0 is mill there).
int32_t ReadTable(int32_t selector) { return selector == 0 ? 0 : CamPalTableIndex(selector); }

// The pointer leads into a vector, so it holds only until the next insertion or deletion in that
// table. An index out of range gives null, but the table must already be 0 or 1.
CamPalCustomProc* Record(int32_t table, int32_t index) {
  auto& v = T().procs[table];
  return index >= 0 && index < int32_t(v.size()) ? &v[size_t(index)] : nullptr;
}

// The output needs room for 256 bytes: up to 255 of the name and the closing zero.
void CopyName(const std::string& name, char* out) {
  const size_t n = std::min(name.size(), kTileTextMax);
  std::memcpy(out, name.data(), n);
  out[n] = 0;
}

// The callback and user data as they stand now: a callback may delete records (its own too),
// so nothing of the record is touched after the call.
struct Owner {
  CamPalCustomProcCallback callback = nullptr;
  void* userData = nullptr;
};
Owner OwnerOf(const CamPalCustomProc* p) { return p ? Owner{p->callback, p->userData} : Owner{}; }

// Stops counting at 2, because GetCamPalMachineFlags only tells none, one and more apart. Axes are
// matched to machine nodes by name.
int32_t RotaryCount(const CMachDef& d, const CFlowAxisSet& set) {
  int32_t count = 0;
  for (int i = 0; i < set.n_axes() && count < 2; ++i) {
    if (set.defines_intep_set() && !set.in_interp_set(i)) continue;
    const MTKString name = set.axis(i);
    for (int n = 0; n < d.node_count(); ++n) {
      const CNodeDef* node = d.node(n);
      if (!node || node->name() != name) continue;
      if (AxisDefIsType(node, CAxisDef::kRotary)) ++count;
      // The first node of that name settles the axis, rotary or not.
      break;
    }
  }
  return count;
}

}  // namespace

void SetCamPalWindowLink(const CamPalWindowLink& link) { gLink = link; }
bool CamPalIsOpen() { return PaletteOpen(); }

// Selector 2 is lathe, and -1 follows the open palette. Other values, 0 included, give mill.
int32_t CamPalTableIndex(int32_t selector) {
  if (selector == -1) return PaletteOpen() && gLink.isLathe && gLink.isLathe() ? 1 : 0;
  return selector == 2 ? 1 : 0;
}

const std::vector<CamPalCustomProc>& CamPalTable(int32_t table) { return T().procs[table == 1 ? 1 : 0]; }
const std::vector<int32_t>& CamPalOrderList(int32_t table) { return T().order[table == 1 ? 1 : 0]; }

void ResetCamPalCustomTables() { T() = Tables{}; }

// The record goes to the end of its table whatever position is asked for; position only sets its
// place in the order list. The answer is the record's index, and with selector 0 it is the one in
// the lathe table, which is filled last. An empty name or a null callback gives -1 and changes
// nothing.
int32_t CamPalInsertCustomProc(int32_t selector, int32_t position, const char* name,
                               CamPalCustomProcCallback callback, void* userData, int32_t level) {
  if (!name || !*name || !callback) return -1;
  int32_t answer = -1;
  for (int32_t t : ChosenTables(selector)) {
    auto& procs = T().procs[t];
    auto& order = T().order[t];
    if (order.empty()) order.assign(std::begin(kStandardKeys), std::end(kStandardKeys));
    // Takes the first free negative number: with -1 and -3 in use the new id is -2. Being
    // negative, it cannot be mistaken for a standard key.
    int32_t id = -1;
    while (std::any_of(procs.begin(), procs.end(), [id](const CamPalCustomProc& p) { return p.id == id; })) --id;
    const int32_t before = int32_t(procs.size());
    CamPalCustomProc p;
    p.id = id;
    p.level = level;
    p.name = name;
    p.userData = userData;
    p.callback = callback;
    procs.push_back(p);
    if (position >= 0 && position < before) {
      // Position counts custom tiles only, so the five standard keys are added. With the order 3,
      // 4, 5, 6, 7, -1, -2 and position 1, the new id goes to place 6, between -1 and -2.
      const size_t at = std::min(order.size(), size_t(position) + kStandardKeyCount);
      order.insert(order.begin() + std::ptrdiff_t(at), id);
    } else {
      order.push_back(id);
    }
    answer = int32_t(procs.size()) - 1;
  }
  Relayout();
  return answer;
}

// The index is applied to each chosen table, and a table without that record is passed over; -1
// comes back only when none had it. Records behind the deleted one move down by one index.
int32_t CamPalDeleteCustomProc(int32_t selector, int32_t index) {
  bool removed = false;
  for (int32_t t : ChosenTables(selector)) {
    CamPalCustomProc* p = Record(t, index);
    if (!p) continue;
    // The id is read before the erase, after which p no longer points at this record.
    const int32_t id = p->id;
    auto& procs = T().procs[t];
    procs.erase(procs.begin() + index);
    auto& order = T().order[t];
    auto it = std::find(order.begin(), order.end(), id);
    if (it != order.end()) order.erase(it);
    removed = true;
  }
  if (!removed) return -1;
  Relayout();
  return 0;
}

// Each output may be null and is then skipped. A missing record leaves them all untouched.
int32_t CamPalGetCustomProcInfo(int32_t selector, int32_t index, char* name,
                                CamPalCustomProcCallback* callback, void** userData, int32_t* level) {
  const CamPalCustomProc* p = Record(ReadTable(selector), index);
  if (!p) return -1;
  if (name) CopyName(p->name, name);
  if (callback) *callback = p->callback;
  if (userData) *userData = p->userData;
  if (level) *level = p->level;
  return 0;
}

int32_t CamPalGetCustomProcName(int32_t selector, int32_t index, char* name) {
  if (!name) return -1;
  return CamPalGetCustomProcInfo(selector, index, name, nullptr, nullptr, nullptr);
}

int32_t CamPalGetCustomProcCount(int32_t selector) { return int32_t(T().procs[ReadTable(selector)].size()); }

int32_t CamPalGetCustomProcVisibility(int32_t selector, int32_t index, int32_t* out) {
  const CamPalCustomProc* p = Record(ReadTable(selector), index);
  if (!p || !out) return -1;
  *out = p->visibility;
  return 0;
}

int32_t CamPalGetCustomProcVisibilityMask(int32_t selector, int32_t index, int32_t* out) {
  const CamPalCustomProc* p = Record(ReadTable(selector), index);
  if (!p || !out) return -1;
  *out = p->visibilityMask;
  return 0;
}

int32_t CamPalSetCustomProcVisibility(int32_t selector, int32_t index, int32_t value) {
  CamPalCustomProc* p = Record(ReadTable(selector), index);
  if (!p) return -1;
  // Only a real change is worth a new layout of the palette.
  if (p->visibility != value) {
    p->visibility = value;
    Relayout();
  }
  return 0;
}

int32_t CamPalSetCustomProcVisibilityMask(int32_t selector, int32_t index, int32_t value) {
  CamPalCustomProc* p = Record(ReadTable(selector), index);
  if (!p) return -1;
  if (p->visibilityMask != value) {
    p->visibilityMask = value;
    Relayout();
  }
  return 0;
}

// Here table is the plain number 0 or 1 and not a selector, so 2 and -1 are refused.
int32_t CamPalGetOpCustomString(int32_t table, int32_t index, intptr_t a, intptr_t b) {
  if ((table != 0 && table != 1) || !a || !b) return -1;
  const Owner o = OwnerOf(Record(table, index));
  if (!o.callback) return -1;
  CamPalOpStringArgs args{a, b};
  o.callback(kCamPalTileOpString, &args, o.userData);
  return 0;
}

int32_t CamPalGetOpToolTip(int32_t index, char* buffer, int32_t table) {
  if ((table != 0 && table != 1) || !buffer) return -1;
  const Owner o = OwnerOf(Record(table, index));
  if (!o.callback) return -1;
  o.callback(kCamPalTileToolTip, buffer, o.userData);
  return 0;
}

int32_t CamPalMoveLastCustomTileFirst(int32_t selector) {
  auto& order = T().order[ReadTable(selector)];
  // At least one custom tile must follow the standard keys. The order 3, 4, 5, 6, 7, -1, -2, -3
  // becomes 3, 4, 5, 6, 7, -3, -1, -2, while the records keep their indexes.
  if (order.size() < kStandardKeyCount + 1) return -1;
  const int32_t last = order.back();
  order.pop_back();
  order.insert(order.begin() + std::ptrdiff_t(kStandardKeyCount), last);
  return 0;
}

bool IsCamPalCustomItem(int16_t item) {
  const int32_t count = CamPalCustomTileCount();
  // Tile i travels as item -100 - i. With three tiles, -102 is tile 2 and passes, while -103
  // fails.
  return count > 0 && item <= -100 && -int32_t(item) - 100 < count;
}

int32_t CamPalCustomItemIndex(int16_t item) { return IsCamPalCustomItem(item) ? -int32_t(item) - 100 : -1; }

int32_t CamPalCustomTileCount() { return int32_t(T().procs[CamPalTableIndex(-1)].size()); }

Rect CamPalCustomTileRect(int32_t i) { return CamPalCustomTileRectIn(CamPalTableIndex(-1), i); }

void SetCamPalCustomTileRect(int32_t i, const Rect& r) { SetCamPalCustomTileRectIn(CamPalTableIndex(-1), i, r); }

Rect CamPalCustomTileRectIn(int32_t table, int32_t i) {
  const CamPalCustomProc* p = Record(table == 1 ? 1 : 0, i);
  return p ? p->tileRect : Rect{0, 0, 0, 0};
}

void SetCamPalCustomTileRectIn(int32_t table, int32_t i, const Rect& r) {
  if (CamPalCustomProc* p = Record(table == 1 ? 1 : 0, i)) p->tileRect = r;
}

// Exactly one of 0x04 and 0x40 is set, and exactly one of 0x80, 0x08 and 0x10, for none, one or
// more rotary axes in the axis set that has the most. A machine with the kind flag, one rotary
// axis and none of the other traits gives 0x0C.
int32_t GetCamPalMachineFlags() {
  const CMachDef& d = the_machine_def;
  int32_t flags = 0;
  if (AnyTGSpinsTool(d)) flags |= 0x01;
  if (MachDefQuery::LathePart()) flags |= 0x02;
  flags |= GetKindFlag() ? 0x04 : 0x40;
  if (MachDefQuery::IsMultiTaskMachine()) flags |= 0x20;
  int32_t most = 0;
  for (int i = 0; i < d.axis_set_count(); ++i)
    if (const CFlowAxisSet* set = d.axis_set(i)) most = std::max(most, RotaryCount(d, *set));
  flags |= most == 0 ? 0x80 : most == 1 ? 0x08 : 0x10;
  return flags;
}

bool IsCustomProcVisible(const CamPalCustomProc& proc, int32_t machineFlags) {
  if (proc.callback) {
    // The callback has the first word: a value left at -1 passes the decision on to the visibility
    // field, 0 hides the tile and anything else shows it.
    int32_t answer = -1;
    proc.callback(kCamPalTileVisible, &answer, proc.userData);
    if (answer != -1) return answer != 0;
  }
  switch (proc.visibility) {
    case 1: return true;
    // Every flag of the machine must be in the mask. With flags 0x0C a mask of 0x4C shows the
    // tile, while 0x48 hides it because 0x04 is missing.
    case 2: return (proc.visibilityMask & machineFlags) == machineFlags;
    default: return false;
  }
}

// Writes a Pascal string: the length in the first byte, then at most 255 bytes, so result needs
// room for 256. The value of which is also the message sent to the callback. The built-in text
// stands only for a record without a callback.
int32_t CamPalCustomTileText(int32_t i, unsigned char* result, int32_t which) {
  if (!result || (which != 0 && which != 1)) return -1;
  const CamPalCustomProc* p = Record(CamPalTableIndex(-1), i);
  if (!p) return -1;
  std::string text = which == 0 ? "Tooltip: Whaaa????" : "Balloon: Whaaa????";
  const Owner o = OwnerOf(p);
  if (o.callback) {
    std::vector<char> buffer(kTileTextBuffer, 0);
    o.callback(which, buffer.data(), o.userData);
    // A text without its zero byte is read to the end of the buffer, never beyond it.
    const size_t n = strnlen(buffer.data(), buffer.size());
    text.assign(buffer.data(), std::min(n, kTileTextMax));
  }
  result[0] = uint8_t(std::min(text.size(), kTileTextMax));
  std::memcpy(result + 1, text.data(), result[0]);
  return 0;
}

int32_t CamPalCustomTileHelpID(int32_t i) {
  const Owner o = OwnerOf(Record(CamPalTableIndex(-1), i));
  if (!o.callback) return 0;
  // This 0 is also the answer when the callback writes nothing.
  int32_t id = 0;
  o.callback(kCamPalTileHelpID, &id, o.userData);
  return id;
}

// Only a missing record gives -1; a record without a callback still answers 0.
int32_t CamPalDropCustomTile(int32_t i, int32_t slot) {
  const CamPalCustomProc* p = Record(CamPalTableIndex(-1), i);
  if (!p) return -1;
  const Owner o = OwnerOf(p);
  // The slot number travels as the pointer's value.
  if (o.callback) o.callback(kCamPalTileDrop, reinterpret_cast<void*>(intptr_t(slot)), o.userData);
  return 0;
}

// The shorter insertion calls fill in what they do not take: selector 0, and so both tables, here,
// and level 1 here and in the next one.
int32_t qv_InsertCamPalCustomProc(int32_t position, const char* name, CamPalCustomProcCallback callback,
                                  void* userData) {
  return CamPalInsertCustomProc(0, position, name, callback, userData, 1);
}
int32_t qv_InsertCamPalCustomProcEx(int32_t selector, int32_t position, const char* name,
                                    CamPalCustomProcCallback callback, void* userData) {
  return CamPalInsertCustomProc(selector, position, name, callback, userData, 1);
}
int32_t qv_InsertCamPalCustomProcEx2(int32_t selector, int32_t position, const char* name,
                                     CamPalCustomProcCallback callback, void* userData, int32_t level) {
  return CamPalInsertCustomProc(selector, position, name, callback, userData, level);
}
// Removes the same index from the mill and the lathe table.
int32_t qv_DeleteCamPalCustomProc(int32_t index) { return CamPalDeleteCustomProc(0, index); }
