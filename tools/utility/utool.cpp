/*
 * Keeps up to one set of utility tools per operation in a fixed table that owns the sets, and
 * offers them to dialogs, operation hooks and plug-ins. AddOpUTool creates a set on demand and
 * fills it; DeleteOpUTools empties the slot, tells the dialog and frees the set. Sets and tools
 * also carry their operation number, so copying or moving them to another slot must stamp them
 * again. Lookups along the path rely on the order that SortUTools gives. Tools become flat records
 * and back through Write and Read, with texts kept in a separate pool.
 */
#include "tools/utility/utool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/op_utools.h"
#include "document/operations.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "platform/memory.h"
#include "services/alerts.h"
#include "tools/keys/tool_info.h"
#include "tools/utility/utool_io.h"
#include "tools/utility/utool_place.h"
#include "tools/utility/utool_rebuild.h"

namespace {

// The table of sets by operation number; sets still there at exit are released with it.
struct SetTable {
  std::array<UtilToolSet*, kMaxUToolOp + 1> sets{};
  // Frees the sets directly, so the dialog's setDeleted hook is not called at exit.
  ~SetTable() {
    for (UtilToolSet*& s : sets) {
      delete s;
      s = nullptr;
    }
  }
};
SetTable gTable;
std::array<UtilToolSet*, kMaxUToolOp + 1>& gSets = gTable.sets;
bool (*gWindowOpen)() = nullptr;
UToolDialogHooks gDialogHooks;
std::vector<std::vector<UToolChangeProc>> gCallbacks;

bool ValidOpNumber(int16_t op) { return op >= 0 && op <= kMaxUToolOp; }

template <typename T>
void Put(uint8_t* r, int32_t at, T v) {
  // Fields are copied bytewise because offsets such as 14 and 22 are not aligned for a double.
  std::memcpy(r + at, &v, sizeof v);  // the program runs little-endian only
}
template <typename T>
T Get(const uint8_t* r, int32_t at) {
  T v;
  std::memcpy(&v, r + at, sizeof v);
  return v;
}

}  // namespace

// ---- Records ------------------------------------------------------------------------------------

void UTool::Write(uint8_t* r, Handle pool) const {
  // Clearing the whole record first gives the bytes no field covers a fixed value. The common head
  // takes bytes 2 to 21 and the kind's own value starts at 22. The operation number and placed
  // flag are not stored.
  std::memset(r, 0, kUToolRecordSize);
  Put<int32_t>(r, 2, kind_);
  Put<int32_t>(r, 6, origin_);
  Put<int32_t>(r, 10, feature_);
  Put<double>(r, 14, parameter_);
  WriteValue(r, pool);
}

// The object's class is already fixed when its kind is read, so the caller must first create the
// class that matches the record, or the bytes from 22 on are read with the wrong layout.
void UTool::Read(const uint8_t* r, Handle pool) {
  kind_ = Get<int32_t>(r, 2);
  origin_ = Get<int32_t>(r, 6);
  feature_ = Get<int32_t>(r, 10);
  parameter_ = Get<double>(r, 14);
  ReadValue(r, pool);
}

// The mode fills bytes 22 to 25 and the value 26 to 33; ReadValue must keep the same offsets.
void UFeedRate::WriteValue(uint8_t* r, Handle) const {
  Put<int32_t>(r, 22, mode);
  Put<double>(r, 26, value);
}
void UFeedRate::ReadValue(const uint8_t* r, Handle) {
  mode = Get<int32_t>(r, 22);
  value = Get<double>(r, 26);
}
void USpindleSpeed::WriteValue(uint8_t* r, Handle) const {
  Put<double>(r, 22, speed);
  r[30] = reverse;
}
void USpindleSpeed::ReadValue(const uint8_t* r, Handle) {
  speed = Get<double>(r, 22);
  reverse = r[30];
}
void UTlOffsetNum::WriteValue(uint8_t* r, Handle) const { Put<int32_t>(r, 22, number); }
void UTlOffsetNum::ReadValue(const uint8_t* r, Handle) { number = Get<int32_t>(r, 22); }

// The text itself goes to the end of the shared pool, and the record holds its offset and length.
// With 10 bytes in the pool, a text of 5 characters gets offset 10 and the pool grows to 15.
void UText::WriteValue(uint8_t* r, Handle pool) const {
  // The text up to its first zero character, padded with zeros to its full size.
  const int32_t length = int32_t(text.size());
  // The size must be read before the append, since the old end of the pool is where this text
  // begins.
  const int32_t offset = pool ? int32_t(GetHandleSize(pool)) : 0;
  Put<int32_t>(r, 22, offset);
  Put<int32_t>(r, 26, length);
  if (!pool || length == 0) return;
  std::string bytes(size_t(length), '\0');
  // A text of five characters whose third is zero is stored as its first two characters and three
  // zeros, still with length 5.
  const size_t upto = std::min(text.size(), std::strlen(text.c_str()));
  std::memcpy(bytes.data(), text.data(), upto);
  PtrAndHand(bytes.data(), pool, Size(length));
}
void UText::ReadValue(const uint8_t* r, Handle pool) {
  text.clear();
  const int32_t offset = Get<int32_t>(r, 22);
  const int32_t length = Get<int32_t>(r, 26);
  // Without a pool, or with a negative offset or no length, the text stays empty.
  if (!pool || offset < 0 || length <= 0) return;
  // A damaged record keeps only the part of its text that lies inside the pool.
  const int64_t size = GetHandleSize(pool);
  if (offset >= size) return;
  // A pool of 12 bytes with offset 10 and length 5 yields the 2 bytes that exist.
  const int64_t take = std::min<int64_t>(length, size - offset);
  text.assign(*pool + offset, size_t(take));
}
void UCRC::WriteValue(uint8_t* r, Handle) const { Put<int32_t>(r, 22, mode); }
void UCRC::ReadValue(const uint8_t* r, Handle) { mode = Get<int32_t>(r, 22); }
void UDwell::WriteValue(uint8_t* r, Handle) const {
  Put<double>(r, 22, value);
  r[30] = flag;
}
void UDwell::ReadValue(const uint8_t* r, Handle) {
  value = Get<double>(r, 22);
  flag = r[30];
}
void UProgramStop::WriteValue(uint8_t* r, Handle) const { r[22] = flag; }
void UProgramStop::ReadValue(const uint8_t* r, Handle) { flag = r[22]; }
void UTlSubPos::WriteValue(uint8_t* r, Handle) const { Put<double>(r, 22, value); }
void UTlSubPos::ReadValue(const uint8_t* r, Handle) { value = Get<double>(r, 22); }
void UAngleMin::WriteValue(uint8_t* r, Handle) const { Put<int32_t>(r, 22, value); }
void UAngleMin::ReadValue(const uint8_t* r, Handle) { value = Get<int32_t>(r, 22); }

// ---- Ordering and the set -----------------------------------------------------------------------

bool UToolLess(const UTool& a, const UTool& b) {
  if (a.featureIndex() != b.featureIndex()) return a.featureIndex() < b.featureIndex();
  if (a.parameter() != b.parameter()) return a.parameter() < b.parameter();
  // Origins break a tie when neither is negative; otherwise the tools count as equal, and the
  // stable sort leaves them in their existing order.
  if (a.origin() >= 0 && b.origin() >= 0) return a.origin() < b.origin();
  return false;
}

void UtilToolSet::DeleteTool(int32_t index) {
  // The set's own variant: the tool is erased (while erase-on-delete is set) and the current
  // index follows its tool, the last one taking over when the current tool was last.
  if (index < 0 || index >= CountTools()) {
    OK_Alert("CToolSet::DeleteTool ", "Index out of range!");
    return;
  }
  if (GetToolSetEraseOnDelete()) GetTool(index)->Erase();
  RemoveToolAt(index);
  // If the current index is 4 of five tools, deleting tool 1 makes it 3. Deleting tool 4 itself
  // leaves four tools, so the index falls back to 3.
  const int32_t current = GetCurrent();
  if (CountTools() > 0) {
    if (index < current) SetCurrent(current - 1);
    else if (index == current && current >= CountTools()) SetCurrent(CountTools() - 1);
  }
  // Callbacks run after the removal and see the shorter set, whereas AddOpUTool calls them before
  // its change.
  NotifyUToolChange(0, op_);
}

void UtilToolSet::Select(int32_t index) {
  // In one drawing section the old current tool is drawn again in its own icon, then the new
  // one in its selected icon.
  const CToolDrawServices& draw = GetCToolDrawServices();
  if (draw.beginDrawSection) draw.beginDrawSection();
  if (UTool* old = At(GetCurrent())) {
    // Pictures come in steps of three per kind, the selected one two above the normal: kind 1 uses
    // 92 and 94. GetUToolPicture follows the same numbering.
    old->SetPict(89 + 3 * old->kind());
    if (GetCurrent() != index) old->Draw();
  }
  if (UTool* now = At(index)) now->SetPict(91 + 3 * now->kind());
  CToolSet::Select(index);
  if (draw.endDrawSection) draw.endDrawSection();
  // Whatever the index, the dialog open for this operation follows the selection.
  if (gDialogHooks.showSelected) gDialogHooks.showSelected(*this, index);
}

void UtilToolSet::SelectNext(bool forward) {
  const int32_t n = CountTools();
  // With fewer than two tools there is nothing to step to.
  if (n < 2) return;
  int32_t i = GetCurrent();
  // The walk wraps at both ends and takes at most n steps, the last of which returns to a valid
  // starting index. With four tools and current 3, going forward tries 0, 1, 2 and 3. Unplaced
  // tools are passed over, and if none is placed the selection stays.
  for (int32_t step = 0; step < n; ++step) {
    i += forward ? 1 : -1;
    if (i < 0) i = n - 1;
    if (i >= n) i = 0;
    if (At(i)->IsPlaced()) {
      if (i != GetCurrent()) Select(i);
      return;
    }
  }
}

int32_t UtilToolSet::FindUToolAt(int32_t feature, double parameter, int32_t origin) const {
  for (int32_t i = 0; i < CountTools(); ++i) {
    const UTool* t = At(i);
    // Parameters match within 5e-5, while feature and origin must be equal. The first match wins.
    if (t->featureIndex() == feature && std::fabs(t->parameter() - parameter) <= 5e-5 &&
        t->origin() == origin)
      return i;
  }
  return -1;
}

void UtilToolSet::SortUTools() {
  // Sorting moves the pointers, so the current tool's feature, parameter and origin are noted
  // beforehand and its new index is looked up afterwards. Where several tools share all three
  // values, the first of them becomes current.
  const UTool* cur = At(GetCurrent());
  const bool had = CountTools() > 0 && cur != nullptr;
  const int32_t feature = had ? cur->featureIndex() : 0;
  const double parameter = had ? cur->parameter() : 0;
  const int32_t origin = had ? cur->origin() : 0;
  std::stable_sort(toolArray(), toolArray() + CountTools(), [](const CTool* a, const CTool* b) {
    return UToolLess(*static_cast<const UTool*>(a), *static_cast<const UTool*>(b));
  });
  if (had) SetCurrent(FindUToolAt(feature, parameter, origin));
}

void UtilToolSet::RefreshFeedValues() {
  // The test looks at the table slot for op_, so a set whose operation has no entry there keeps
  // its values.
  if (!HasOpUTools(op_)) return;
  const double feed = GetOpFeedRate(op_);
  const double entry = GetOpEntryFeedRate(op_);
  for (int32_t i = 0; i < CountTools(); ++i) {
    if (At(i)->kind() != kUFeedRate) continue;
    auto* f = static_cast<UFeedRate*>(At(i));
    // Modes 1 and 2 follow the operation's entry feed and feed; a tool in another mode keeps its
    // own value.
    if (f->mode == 1) f->value = entry;
    else if (f->mode == 2) f->value = feed;
  }
}

void UtilToolSet::PrepareUTools() {
  RefreshFeedValues();
  SortUTools();
}

// Needs a sorted set, as PrepareUTools leaves it. For features 0, 2, 2, 5, a search for 2 ends at
// index 1, the first of the equal ones; a search for 3 ends at index 3, which holds 5, and so
// answers -1.
int32_t UtilToolSet::FirstUToolAtFeature(int32_t feature) const {
  int32_t lo = 0, hi = CountTools();
  while (lo < hi) {  // the first tool whose feature index is not below `feature`
    const int32_t mid = (lo + hi) / 2;
    if (At(mid)->featureIndex() < feature) lo = mid + 1;
    else hi = mid;
  }
  return lo < CountTools() && At(lo)->featureIndex() == feature ? lo : -1;
}

int32_t UtilToolSet::CountUToolsOfKind(int32_t kind) const {
  int32_t n = 0;
  for (int32_t i = 0; i < CountTools(); ++i) n += At(i)->kind() == kind ? 1 : 0;
  return n;
}

void UtilToolSet::DropToolsBeyondPath() {
  // An operation with status 0 has no usable data index. These early returns leave needsCheck_
  // set, so a later check can try again once there is a path.
  const int16_t slot = GetOpStatus(op_) == 0 ? int16_t(-1) : GetOpDataIndex(op_);
  if (slot < 0 || !StoredPathExists(int16_t(GetOpPathKind(op_, false)), slot)) return;
  CPath path = OpenOpToolpath(op_, true);
  if (!path.is_open()) return;
  const int32_t count = path.count();
  // The count is all that is needed, and closing here means the callbacks from DeleteTool do not
  // run with this path open.
  path.close();
  // Going backwards keeps the indexes still to be visited valid while tools are removed. With a
  // count of 10, features 0 to 9 stay and 10 goes; negative features stay too.
  for (int32_t i = CountTools() - 1; i >= 0; --i)
    if (At(i)->featureIndex() >= count) DeleteTool(i);
  needsCheck_ = 0;
}

void UtilToolSet::Stamp(int16_t op) {
  op_ = op;
  for (int32_t i = 0; i < CountTools(); ++i) At(i)->SetOp(op);
}

// ---- Creation and the table ---------------------------------------------------------------------

UTool* MakeFeedRateUTool(int32_t mode, double value) {
  auto* t = new UFeedRate;
  t->mode = mode;
  // In modes 1 and 2 the given value is ignored, since the operation's own feeds apply and
  // RefreshFeedValues fills them in.
  if (mode == 0 || mode == 3) t->value = value;
  return t;
}

// The kind decides which arguments count: mode matters to feed tools alone, and kUCRC takes its
// mode from integer. An unknown kind returns null before anything is allocated. The new tool
// belongs to the caller until it is added to a set.
UTool* MakeUTool(int32_t kind, int32_t mode, int16_t op, int32_t feature, double parameter,
                 double value, int32_t integer, const char* text) {
  UTool* t = nullptr;
  switch (kind) {
    case kUFeedRate: t = MakeFeedRateUTool(mode, value); break;
    case kUSpindleSpeed: {
      auto* s = new USpindleSpeed;
      s->speed = value;
      s->reverse = integer != 0;
      t = s;
      break;
    }
    case kUTlOffsetNum: {
      auto* o = new UTlOffsetNum;
      o->number = integer;
      t = o;
      break;
    }
    case kUText: {
      auto* x = new UText;
      if (text) x->text = text;  // no text given: an empty text
      t = x;
      break;
    }
    case kUCRC: {
      auto* c = new UCRC;
      c->mode = integer;
      t = c;
      break;
    }
    case kUDwell: {
      auto* d = new UDwell;
      d->value = value;
      d->flag = integer != 0;
      t = d;
      break;
    }
    case kUProgramStop: {
      auto* p = new UProgramStop;
      p->flag = integer != 0;
      t = p;
      break;
    }
    case kUTlSubPos: {
      auto* s = new UTlSubPos;
      s->value = value;
      t = s;
      break;
    }
    case kUAngleMin: {
      auto* a = new UAngleMin;
      a->value = integer;
      t = a;
      break;
    }
    default: return nullptr;
  }
  t->SetPosition(feature, parameter);
  // The origin starts out equal to the feature the tool is created on.
  t->SetOrigin(feature);
  t->SetOp(op);
  // With no query installed, the tool counts as not placed.
  t->SetPlaced(gWindowOpen && gWindowOpen() ? 1 : 0);
  return t;
}

void SetUToolWindowOpenQuery(bool (*query)()) { gWindowOpen = query; }

namespace {
bool (*gPositionSource)(const UTool&, TPt3d*) = nullptr;
}  // namespace

void SetUToolPositionSource(bool (*source)(const UTool& tool, TPt3d* out)) { gPositionSource = source; }

void SetUToolDialogHooks(const UToolDialogHooks& hooks) { gDialogHooks = hooks; }

TPt3d UTool::GetPosition(TPt3d* out) const {
  TPt3d p{0, 0, 0};
  // An installed source replaces the toolpath lookup altogether; there is no second try on the
  // path if it fails.
  const bool found = gPositionSource ? gPositionSource(*this, &p) : UToolPointOnToolpath(*this, &p);
  // A failed lookup may have changed p, so it is reset. The caller gets the zero point and cannot
  // tell it from a tool that really lies there.
  if (!found) p = TPt3d{0, 0, 0};
  if (out) *out = p;
  return p;
}

UtilToolSet* GetToolSetByIndex(int16_t op) { return ValidOpNumber(op) ? gSets[size_t(op)] : nullptr; }
bool HasOpUTools(int16_t op) { return GetToolSetByIndex(op) != nullptr; }

void SetOpUToolSet(int16_t op, UtilToolSet* set) {
  // The slot is overwritten without freeing its old set, so a caller replacing one must delete it
  // or take it over first.
  if (ValidOpNumber(op)) gSets[size_t(op)] = set;
}

int32_t AddOpUTool(int16_t op, int32_t kind, int32_t mode, int32_t feature, double parameter,
                   double value, int32_t integer, const char* text) {
  if (!ValidOpNumber(op)) return -1;
  UtilToolSet* set = GetToolSetByIndex(op);
  if (!set) {
    set = new UtilToolSet(op, kUToolNoWindow);
    SetOpUToolSet(op, set);
  }
  UTool* t = MakeUTool(kind, mode, op, feature, parameter, value, integer, text);
  if (!t) return -1;
  // The callbacks see the set as it was before the new tool.
  NotifyUToolChange(0, op);
  return set->AddTool(t);
}

int32_t CountAllUTools() {
  int32_t n = 0;
  for (const UtilToolSet* s : gSets) n += s ? s->CountTools() : 0;
  return n;
}

void SetUToolSetOp(UtilToolSet* set, int16_t op) {
  if (set) set->Stamp(op);
}

void InitUToolTable() { DeleteAllUTools(); }

void DeleteAllUTools() {
  // Going through DeleteOpUTools tells the dialog about each set before it is freed.
  for (int16_t op = 0; op <= kMaxUToolOp; ++op) UTools::DeleteOpUTools(op);
}

void MarkOpUToolsForCheck(int16_t op, bool flag) {
  if (UtilToolSet* s = GetToolSetByIndex(op)) s->SetNeedsCheck(flag ? 1 : 0);
}
bool OpUToolsNeedCheck(int16_t op) {
  const UtilToolSet* s = GetToolSetByIndex(op);
  return s && s->needsCheck() != 0;
}

bool OpAllowsUTools(int16_t op) {
  // Operation 0 is refused here although the table has a slot for it.
  if (op < 1 || op > kMaxUToolOp || GetOpStatus(op) != 2) return false;
  trOpInfo info;
  GetOpInfo(&info, op);
  if (info.machineType() == 0) return !pathops::IsOpStdMillDrill(op);
  if (info.machineType() != 1) return true;
  const int32_t kind = info.kind();
  // For machine type 1, kinds 2, 3 and 4 are refused; machine types other than 0 and 1 were
  // already accepted above.
  return !(kind >= 2 && kind <= 4);
}

void InitSelectedOpUTools() {
  // Stops at the lowest-numbered operation in use with tile flag 2.
  for (int16_t op = 1; op <= kMaxUToolOp; ++op)
    if (GetOpStatus(op) != 0 && (GetOpTileFlags(op) & 2) != 0) {
      InitOpUTools(op);
      return;
    }
}

void UpdateOpUTools(int16_t op) {
  // Read before the rebuild, so a set that first appears during it is not checked against the
  // path.
  const bool had = HasOpUTools(op);
  RebuildOpUTools(op, !had);
  if (had) UTools::CheckOpUTools(op);
}

int32_t GetUAngleMinAt(int16_t op, int32_t feature, double parameter) {
  uint8_t hint[42] = {};
  int32_t value = 0;
  if (GetOpStatus(op) != 0) {
    GetOpRotHint(op, hint);
    // The first four bytes of the hint give the value that holds until a tool changes it; an
    // operation with status 0 starts from 0.
    std::memcpy(&value, hint, 4);
  }
  const UtilToolSet* set = GetToolSetByIndex(op);
  if (!set) return value;
  // The loop runs to the end and a later match replaces an earlier one, so the set must be sorted
  // for the nearest preceding tool to win.
  for (int32_t i = 0; i < set->CountTools(); ++i) {
    const UTool* t = set->At(i);
    if (t->kind() != kUAngleMin) continue;
    // Strictly before: a tool at feature 5, parameter 0.5 counts for a query at 0.6 but not at
    // 0.5.
    const bool before = t->featureIndex() < feature ||
                        (t->featureIndex() == feature && t->parameter() < parameter);
    // Feature -1 counts with a parameter above 0; lower feature indexes do not count.
    const bool placed = t->featureIndex() >= 0 || (t->featureIndex() == -1 && t->parameter() > 0);
    if (before && placed) value = static_cast<const UAngleMin*>(t)->value;
  }
  return value;
}

int16_t GetUToolPicture(int32_t kind, bool selected) {
  const int16_t base = kind >= 1 && kind <= 8 ? int16_t(89 + 3 * kind) : int16_t(89);
  return int16_t(base + (selected ? 2 : 0));
}

// ---- Per-operation services ---------------------------------------------------------------------

namespace UTools {

void DeleteOpUTools(int16_t op) {
  UtilToolSet* s = GetToolSetByIndex(op);
  if (!s) return;
  // The slot is emptied first, so a lookup made from the hook finds no set, and the set is freed
  // last, so the hook still receives a live pointer.
  gSets[size_t(op)] = nullptr;
  if (gDialogHooks.setDeleted) gDialogHooks.setDeleted(s);
  delete s;
}

void CopyOpUTools(int16_t from, int16_t to) {
  // Copying onto itself must stop here, because the next step would delete the source. When the
  // source has no set, the target still loses its own.
  if (from == to || !ValidOpNumber(from) || !ValidOpNumber(to)) return;
  DeleteOpUTools(to);
  if (const UtilToolSet* s = GetToolSetByIndex(from)) {
    auto* copy = new UtilToolSet(*s);
    copy->Stamp(to);
    SetOpUToolSet(to, copy);
  }
}

void MoveOpUTools(int16_t from, int16_t to) {
  if (from == to || !ValidOpNumber(from) || !ValidOpNumber(to)) return;
  // The operation moved onto `to` takes its place: a set left there belongs to nobody now.
  DeleteOpUTools(to);
  UtilToolSet* s = gSets[size_t(from)];
  // The pointer itself moves, so ownership passes to the new slot and the old one must be cleared,
  // or two slots would free the same set.
  gSets[size_t(to)] = s;
  gSets[size_t(from)] = nullptr;
  if (s) s->Stamp(to);
}

void SyncOpUToolSet(int16_t op) { SetUToolSetOp(GetToolSetByIndex(op), op); }

void ResetOpUTools(int16_t op, bool keep) {
  // Keeping the tools sets the check flag, and CheckOpUTools later drops those that lie beyond the
  // new path.
  if (keep) MarkOpUToolsForCheck(op, true);
  else DeleteOpUTools(op);
}

void CheckOpUTools(int16_t op) {
  UtilToolSet* s = GetToolSetByIndex(op);
  if (s && s->needsCheck()) s->DropToolsBeyondPath();
}

void InitOpUTools(int16_t op) {
  if (gDialogHooks.initOpUTools) gDialogHooks.initOpUTools(op);
}

void UpdateSelectedOpUTools() {
  // Operations are counted from 1, so 0 can stand for none found. All selected ones are updated
  // before the first is shown.
  int16_t first = 0;
  for (int16_t op = 1; op <= kMaxUToolOp; ++op) {
    if (GetOpStatus(op) == 0 || (GetOpTileFlags(op) & 2) == 0) continue;
    UpdateOpUTools(op);
    if (first == 0) first = op;
  }
  if (first) InitOpUTools(first);
}

}  // namespace UTools

void InstallUToolServices() {
  // Starts from the hooks already installed, so entries not assigned here stay as they are. The
  // operation hooks below are handled the same way.
  UToolServiceHooks h = GetUToolServiceHooks();
  h.moveOpUTools = UTools::MoveOpUTools;
  h.deleteOpUTools = UTools::DeleteOpUTools;
  h.copyOpUTools = UTools::CopyOpUTools;
  h.syncOpUToolSet = UTools::SyncOpUToolSet;
  h.resetOpUTools = UTools::ResetOpUTools;
  h.updateSelectedOpUTools = UTools::UpdateSelectedOpUTools;
  h.initOpUTools = UTools::InitOpUTools;
  h.checkOpUTools = UTools::CheckOpUTools;
  // Text records hold offsets into the pool, so the two handles form a pair and must be kept and
  // swapped together.
  h.buildSnapshot = [](Handle* records, Handle* pool) {
    *records = BuildUToolRecords();
    *pool = CopyUToolText();
  };
  h.swapSnapshot = [](Handle* records, Handle* pool) { SwapUToolSnapshot(*records, *pool); };
  SetUToolServiceHooks(h);
  OpServiceHooks ops = GetOpServiceHooks();
  ops.getToolSpindleDir = &GetToolDirection;
  SetOpServiceHooks(ops);
}

// ---- Change callbacks ---------------------------------------------------------------------------

void AddUToolChangeCallBack(int32_t slot, UToolChangeProc proc) {
  if (slot < 0 || !proc) return;
  // Adding to slot 3 of an empty table creates lists 0 to 3. A callback already in the list is not
  // added again, so one removal is enough.
  if (gCallbacks.size() <= size_t(slot)) gCallbacks.resize(size_t(slot) + 1);
  auto& list = gCallbacks[size_t(slot)];
  if (std::find(list.begin(), list.end(), proc) == list.end()) list.push_back(proc);
}

void RemoveUToolChangeCallBack(int32_t slot, UToolChangeProc proc) {
  if (slot < 0 || size_t(slot) >= gCallbacks.size()) return;
  auto& list = gCallbacks[size_t(slot)];
  auto it = std::find(list.begin(), list.end(), proc);
  if (it != list.end()) list.erase(it);
}

void NotifyUToolChange(int32_t slot, int16_t op) {
  if (slot < 0 || size_t(slot) >= gCallbacks.size()) return;
  const OpServiceHooks& hooks = GetOpServiceHooks();
  // The flag is raised around the calls and lowered afterwards; a slot beyond the table returns
  // earlier and leaves it alone.
  if (hooks.setInWinDialog) hooks.setInWinDialog(true);
  // The loop runs over a copy, so a callback may add or remove callbacks; such changes take effect
  // with the next notification.
  const std::vector<UToolChangeProc> list = gCallbacks[size_t(slot)];
  for (UToolChangeProc p : list) p(slot, op);
  if (hooks.setInWinDialog) hooks.setInWinDialog(false);
}

void ClearUToolChangeCallBacks() { gCallbacks.clear(); }

// ---- Plug-in support ----------------------------------------------------------------------------

namespace {

// Value and mode of a feed tool as the plug-in interface reads them.
double FeedValue(const UFeedRate& f, int16_t op) {
  // Modes 1 and 2 ask the operation directly, so the answer is current even when RefreshFeedValues
  // has not run. An unknown mode gives -1.
  switch (f.mode) {
    case 0:
    case 3: return f.value;
    case 1: return GetOpEntryFeedRate(op);
    case 2: return GetOpFeedRate(op);
    default: return -1.0;
  }
}

void CopyText(const std::string& text, char* out) {
  // The output buffer must hold 256 bytes: a text of 300 characters is cut to 255 and a closing
  // zero.
  const size_t n = std::min<size_t>(std::strlen(text.c_str()), 255);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

int32_t GetUtilToolInfo(int32_t i, int16_t op, int32_t* kind, int32_t* mode, int32_t* feature,
                        double* parameter, double* value, int32_t* integer, char* text256) {
  auto defaults = [&] {
    *integer = -1;
    *feature = -1;
    *parameter = -1.0;
    *value = -1.0;
    *kind = kUBare;
    *mode = 4;
  };
  // Written before any check, so the output pointers must not be null, apart from text256. Fields
  // the tool's kind does not use keep these values.
  defaults();
  const UtilToolSet* set = GetToolSetByIndex(op);
  // Answers -1 for a missing set or negative index, -2 when no tool has that index and -3 for an
  // unknown kind; 0 means success.
  if (!set || i < 0) return -1;
  const UTool* t = set->At(i);
  if (!t) return -2;
  *kind = t->kind();
  switch (t->kind()) {
    case kUFeedRate: {
      const auto& f = *static_cast<const UFeedRate*>(t);
      *mode = f.mode;
      *value = FeedValue(f, op);
      break;
    }
    case kUSpindleSpeed: {
      const auto& s = *static_cast<const USpindleSpeed*>(t);
      *value = s.speed;
      *integer = s.reverse;
      break;
    }
    case kUTlOffsetNum: *integer = static_cast<const UTlOffsetNum*>(t)->number; break;
    case kUText:
      if (text256) CopyText(static_cast<const UText*>(t)->text, text256);
      break;
    case kUCRC: *integer = static_cast<const UCRC*>(t)->mode; break;
    case kUDwell: {
      const auto& d = *static_cast<const UDwell*>(t);
      *value = d.value;
      *integer = d.flag;
      break;
    }
    case kUProgramStop: *integer = static_cast<const UProgramStop*>(t)->flag; break;
    case kUTlSubPos: *value = static_cast<const UTlSubPos*>(t)->value; break;
    case kUAngleMin: *integer = static_cast<const UAngleMin*>(t)->value; break;
    default: defaults(); return -3;
  }
  *feature = t->featureIndex();
  *parameter = t->parameter();
  return 0;
}

int32_t GetUtilToolListInfo(int16_t op, int32_t* kinds, int32_t* modes, int32_t* features,
                            double* parameters, double* values, int32_t* integers, char* texts) {
  const UtilToolSet* set = GetToolSetByIndex(op);
  if (!set) return -1;
  // Element 0 is preset even for an empty set, so the arrays passed here need room for at least
  // one entry. Later elements get no preset and keep the caller's contents where a kind has no
  // such field.
  if (values) values[0] = -1;
  if (parameters) parameters[0] = -1.0;
  if (features) features[0] = -1;
  if (kinds) kinds[0] = kUBare;
  if (modes) modes[0] = 4;
  for (int32_t i = 0; i < set->CountTools(); ++i) {
    const UTool* t = set->At(i);
    if (kinds) kinds[i] = t->kind();
    switch (t->kind()) {
      case kUFeedRate: {
        const auto& f = *static_cast<const UFeedRate*>(t);
        if (modes) modes[i] = f.mode;
        if (values) values[i] = FeedValue(f, op);
        break;
      }
      case kUSpindleSpeed:
        if (values) values[i] = static_cast<const USpindleSpeed*>(t)->speed;
        break;
      case kUTlOffsetNum:
        if (integers) integers[i] = static_cast<const UTlOffsetNum*>(t)->number;
        break;
      case kUCRC:
        if (integers) integers[i] = static_cast<const UCRC*>(t)->mode;
        break;
      case kUProgramStop:
        if (integers) integers[i] = static_cast<const UProgramStop*>(t)->flag;
        break;
      case kUAngleMin:
        if (integers) integers[i] = static_cast<const UAngleMin*>(t)->value;
        break;
      case kUDwell: {
        const auto& d = *static_cast<const UDwell*>(t);
        if (values) values[i] = d.value;
        if (integers) integers[i] = d.flag;
        break;
      }
      case kUTlSubPos:
        if (values) values[i] = static_cast<const UTlSubPos*>(t)->value;
        break;
      case kUText:
        // Texts lie in fixed blocks of 256 bytes, so tool 2 starts at byte 512 and the caller
        // needs 256 bytes per tool.
        if (texts) CopyText(static_cast<const UText*>(t)->text, texts + size_t(i) * 256);
        break;
      default: break;
    }
    if (features) features[i] = t->featureIndex();
    if (parameters) parameters[i] = t->parameter();
  }
  return 0;
}

int32_t SetUtilToolListInfo(int16_t op, int32_t count, const int32_t* kinds, const int32_t* modes,
                            const int32_t* features, const double* parameters,
                            const double* values, const int32_t* integers, const char* texts) {
  // The old tools are dropped before the arguments are checked, so a count of 0 simply clears the
  // operation.
  DeleteOpUTools(op);
  if (count > 0 && (!kinds || !features || !parameters)) return -2;
  for (int32_t i = 0; i < count; ++i) {
    const char* text = texts ? texts + size_t(i) * 256 : nullptr;
    const int32_t r = AddOpUTool(op, kinds[i], modes ? modes[i] : 0, features[i], parameters[i],
                                 values ? values[i] : 0.0, integers ? integers[i] : 0, text);
    // Stops at the first tool that cannot be added; those added before it remain in the set.
    if (r < 0) return r;
  }
  return 0;
}
