/*
 * Keeps workgroup records in one growing handle indexed by workgroup number, beside an ascending
 * list of listed numbers and one current workgroup. LoadWorkgroupTable decodes the stored table
 * and visits the records in use through SetCurWG, which unloads the previous workgroup and loads
 * the next one's blocks and annotations. Edits set changed bytes and keep the blocks from being
 * purged; SaveWGLists writes what changed, and SaveWorkgroups then encodes the table. Calls that
 * allocate or read resources can move the table, so record pointers are fetched again with Rec
 * after them.
 */
#include "geometry/workgroups.h"

#include "geometry/annotation_list.h"
#include "geometry/entity_records.h"
#include "geometry/geo_services.h"
#include "geometry/joins.h"
#include "geometry/le_codec.h"
#include "geometry/select_list.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The table is the single 'wkgp' resource with id 0. The other types use the workgroup number as
// their id, except 'tchr', which has one resource per text under the id that TextCharsResId
// computes.
const ResType kWkgp = FourCC("wkgp");
const ResType kPlst = FourCC("plst");
const ResType kLlst = FourCC("llst");
const ResType kClst = FourCC("clst");
const ResType kBlst = FourCC("blst");
const ResType kBdat = FourCC("bdat");
const ResType kCmnt = FourCC("cmnt");
const ResType kAlst = FourCC("alst");
const ResType kDlst = FourCC("dlst");
const ResType kTlst = FourCC("tlst");
const ResType kTchr = FourCC("tchr");

constexpr int16_t kDefaultNameList = 15;

Handle gTable = nullptr;      // WGRec records, in memory form
Handle gTableRes = nullptr;   // 'wkgp' 0 of the part once read or added
bool gTableDamaged = false;   // the stored table could not be read: never overwrite it
// Counts slot 0 too, so the numbers Rec accepts run from 0 to gTableCount - 1.
int16_t gTableCount = 0;
std::vector<int16_t> gList;   // workgroup numbers in ascending order (list index = position + 1)
std::vector<int16_t> gMarked; // the listed numbers whose marked byte is set, ascending
// -1 while no workgroup is current.
int16_t gCurWG = -1;
// Display state of the current workgroup. While a workgroup is current its record holds 0 instead,
// and UnloadCurWG puts this value back.
int32_t gCurWGState = 1;
// One-based position in gList; 0 stands for none.
int16_t gCurListIndex = 0;
bool gCurWGSetFlag = false;
int32_t gWGUndoMark = 0;
std::vector<WGCallback> gCallbacks;  // event 0

bool DocOpen() { return refnums.docRefNum >= 1; }

// The pointer leads into the table's handle, so it goes stale once the table moves or grows. Null
// for a number outside the table.
WGRec* Rec(int16_t wg) {
  if (!gTable || !*gTable || wg < 0 || wg >= gTableCount) return nullptr;
  return reinterpret_cast<WGRec*>(*gTable) + wg;
}

// A block's bytes; a purged resource is read again first. Null when there is none.
uint8_t* Data(Handle h) {
  if (!h) return nullptr;
  if (!*h && IsResourceHandle(h)) LoadResource(h);
  return reinterpret_cast<uint8_t*>(*h);
}

// Adds a block to the part under a type, id and name. False when it did not become a resource
// of the part (the accessor has alerted); the block then stays the caller's.
bool AddPartRes(Handle h, ResType type, int16_t id, const char* name) {
  if (!DocOpen()) return false;
  AddDocResCk(h, type, id, name);
  if (!IsResourceHandle(h) || HomeResFile(h) != refnums.docRefNum) return false;
  // The part family adds unnamed; the part's own resources carry their names.
  setresinfo(h, id, name);
  return true;
}

void RemoveFromPart(ResType type, int16_t id) {
  if (DocOpen()) DeleteResFromFile(refnums.docRefNum, type, id, false);
}

// A resource is taken out of its file before its memory is disposed. If the removal fails, h keeps
// its value and the block stays where it was.
void DisposeBlock(Handle& h) {
  if (!h) return;
  if (IsResourceHandle(h)) {
    if (RemoveResHandle(h, false) != noErr) return;  // stays with its file
  }
  if (h) DisposeHandle(h);
  h = nullptr;
}

// Frees only plain memory. A resource handle is merely forgotten here, because its memory belongs
// to the open resource file.
void FreeMemoryBlock(Handle& h) {
  if (h && !IsResourceHandle(h)) DisposeHandle(h);
  h = nullptr;
}

// Events sent from here are 0 when a slot is opened, 1 when its storage is deleted and 2 when its
// name is set.
void Notify(int32_t event) {
  const GeoServiceHooks& hooks = GetGeoServiceHooks();
  if (hooks.featureColorStateNotify) hooks.featureColorStateNotify(event);
}

void AlertWG(int16_t wg, const char* what) {
  char num[32];
  std::snprintf(num, sizeof num, "Workgroup %d: ", wg);
  OK_Alert(num, what);
}

// Returning a reference into the packed record works here because the flags are single bytes and
// need no alignment. A type other than point, line or circle ends up at the curves flag.
uint8_t& ArrayChanged(WGRec& r, int32_t type) {
  switch (type) {
    case kGeoPoint: return r.pointsChanged;
    case kGeoLine: return r.linesChanged;
    case kGeoCircle: return r.circlesChanged;
    default: return r.curvesChanged;
  }
}

// Ties a geometry type to its resource type, the name given to the resource and the wording used
// in alerts.
struct ArrayKind {
  int32_t type;
  ResType res;
  const char* name;
  const char* label;
};
const ArrayKind kArrays[] = {
    {kGeoPoint, kPlst, "Point List", "the point list"},
    {kGeoLine, kLlst, "Line List", "the line list"},
    {kGeoCircle, kClst, "Circle List", "the circle list"},
    {kGeoCurve, kBlst, "Curve List", "the curve list"},
};

// Gives 0 for a null handle and also for a purged one, so size checks built on it fail instead of
// reading through a null pointer.
Size HandleBytes(Handle h) { return h && *h ? GetHandleSize(h) : 0; }

void DefaultName(char* out) {
  getlocalresstr(out, kDefaultNameList, 1);
}

// Text count of a workgroup's annotations: its list in memory, else its stored 'alst'.
int32_t StoredTextCount(int16_t wg) {
  WGRec* r = Rec(wg);
  if (!r || !r->inUse) return 0;
  if (r->annotations) return r->annotations->Count(3);
  if (!DocOpen()) return 0;
  Handle h = GetDocRes(kAlst, wg, true);
  // 'alst' is two 32-bit counts, dimensions first and texts second, so anything shorter than 8
  // bytes has no text count to read.
  if (!h || HandleBytes(h) < 8) return 0;
  return std::max(0, lecodec::GetI32(reinterpret_cast<uint8_t*>(*h) + 4));
}

// The 'tchr' ids of texts of wg must not collide with each other nor with those of the other
// workgroups in use: a collision would overwrite one text's characters with another's.
bool TextIdsDistinct(int16_t wg, int32_t texts, std::string* why) {
  // Ids are wg * 500 + index, so text 500 of workgroup 1 would get id 1000, which is already text
  // 0 of workgroup 2.
  if (texts >= 500) {
    *why = "it has 500 or more texts, more than the part file can number.";
    return false;
  }
  // One flag per 16-bit id; the cast to uint16_t turns negative ids into indices from 32768 up.
  std::vector<bool> used(65536, false);
  for (int32_t i = 0; i < texts; ++i) used[uint16_t(TextCharsResId(wg, i))] = true;
  for (int16_t v = 1; v < gTableCount; ++v) {
    if (v == wg) continue;
    // The 500 limit alone does not keep ids apart, since they wrap at 65536. Workgroup 133 starts
    // at 66500, which wraps to 964, the id of text 464 of workgroup 1.
    const int32_t n = std::min<int32_t>(StoredTextCount(v), 500);
    for (int32_t i = 0; i < n; ++i) {
      if (used[uint16_t(TextCharsResId(v, i))]) {
        *why = "the part file numbers its texts like those of workgroup " + std::to_string(v) + ".";
        return false;
      }
    }
  }
  return true;
}

// A stored resource of the part, resized or added under its name; null when it failed.
Handle PartBlock(ResType type, int16_t id, const char* name, Size size) {
  Handle h = GetDocRes(type, id, true);
  if (h) {
    // The block must stay in memory while the caller fills it. Callers mark it changed and make it
    // purgeable again afterwards.
    HNoPurge(h);
    SetHandleSize(h, size);
    if (MemError() != noErr) return nullptr;
    return h;
  }
  h = NewHandleClear(size);
  if (!h) return nullptr;
  if (!AddPartRes(h, type, id, name)) {
    DisposeHandle(h);
    return nullptr;
  }
  return h;
}

}  // namespace

// ---- Codec ----------------------------------------------------------------------------------

void EncodeWGRec(const WGRec& r, uint8_t* out) {
  lecodec::Writer w(out);
  w.u8(r.inUse);
  w.u8(r.attached);
  w.i32(r.displayState);
  w.u8(r.commentChanged);
  w.u8(r.pointsChanged);
  w.u8(r.linesChanged);
  w.u8(r.circlesChanged);
  w.u8(r.curvesChanged);
  w.u8(r.reserved11);
  w.i32(r.pointCount);
  w.i32(r.lineCount);
  w.i32(r.circleCount);
  w.i32(r.curveCount);
  w.i32(r.reserved28);
  w.i32(r.freePoint);
  w.u8(r.hasFreePoint);
  w.i32(r.freeLine);
  w.u8(r.hasFreeLine);
  w.i32(r.freeCircle);
  w.u8(r.hasFreeCircle);
  w.i32(r.freeCurve);
  w.u8(r.hasFreeCurve);
  w.i32(r.reservedFree);
  w.u8(r.reserved56);
  // Handles mean nothing outside the running program, but their 48 bytes are kept so that the
  // later fields stay at their offsets.
  w.zeros(48);  // six handles
  w.u8(r.reserved105);
  w.i32(r.role);
  w.bytes(r.reserved110, 8);
  w.u8(r.info2);
  w.u8(r.info3);
  w.bytes(r.reserved120, 8);
  w.i16(r.editCounter);
  w.zeros(8);  // annotation list
  w.i32(r.info1);
  w.u8(r.reserved142);
  w.i32(r.attrSet);
  w.i16(r.workpiece);
}

void DecodeWGRec(const uint8_t* in, WGRec& r) {
  lecodec::Reader d(in);
  r.inUse = d.u8();
  r.attached = d.u8();
  r.displayState = d.i32();
  r.commentChanged = d.u8();
  r.pointsChanged = d.u8();
  r.linesChanged = d.u8();
  r.circlesChanged = d.u8();
  r.curvesChanged = d.u8();
  r.reserved11 = d.u8();
  r.pointCount = d.i32();
  r.lineCount = d.i32();
  r.circleCount = d.i32();
  r.curveCount = d.i32();
  r.reserved28 = d.i32();
  r.freePoint = d.i32();
  r.hasFreePoint = d.u8();
  r.freeLine = d.i32();
  r.hasFreeLine = d.u8();
  r.freeCircle = d.i32();
  r.hasFreeCircle = d.u8();
  r.freeCurve = d.i32();
  r.hasFreeCurve = d.u8();
  r.reservedFree = d.i32();
  r.reserved56 = d.u8();
  // The stored handle bytes are read only to step over them. The pointers start as null and
  // LoadWGLists fills them in.
  uint8_t skip[48];
  d.bytes(skip, 48);
  r.comment = r.points = r.lines = r.circles = r.curves = r.curveData = nullptr;
  r.reserved105 = d.u8();
  r.role = d.i32();
  d.bytes(r.reserved110, 8);
  r.info2 = d.u8();
  r.info3 = d.u8();
  d.bytes(r.reserved120, 8);
  r.editCounter = d.i16();
  d.bytes(skip, 8);
  r.annotations = nullptr;
  r.info1 = d.i32();
  r.reserved142 = d.u8();
  r.attrSet = d.i32();
  r.workpiece = d.i16();
}

// ---- Record blocks --------------------------------------------------------------------------
// The record is packed: its members are read and written by value, never bound by reference.

Handle WGArrayHandle(const WGRec& r, int32_t type) {
  switch (type) {
    case kGeoPoint: return r.points;
    case kGeoLine: return r.lines;
    case kGeoCircle: return r.circles;
    case kGeoCurve: return r.curves;
    default: return nullptr;
  }
}

void SetWGArrayHandle(WGRec& r, int32_t type, Handle h) {
  switch (type) {
    case kGeoPoint: r.points = h; break;
    case kGeoLine: r.lines = h; break;
    case kGeoCircle: r.circles = h; break;
    case kGeoCurve: r.curves = h; break;
    default: break;
  }
}

int32_t WGArrayCount(const WGRec& r, int32_t type) {
  switch (type) {
    case kGeoPoint: return r.pointCount;
    case kGeoLine: return r.lineCount;
    case kGeoCircle: return r.circleCount;
    case kGeoCurve: return r.curveCount;
    default: return 0;
  }
}

void SetWGArrayCount(WGRec& r, int32_t type, int32_t count) {
  switch (type) {
    case kGeoPoint: r.pointCount = count; break;
    case kGeoLine: r.lineCount = count; break;
    case kGeoCircle: r.circleCount = count; break;
    case kGeoCurve: r.curveCount = count; break;
    default: break;
  }
}

// Index order is points, lines, circles, curves, curve data, comment. The size table in
// EnsureMemoryStorage and its tests on i rely on this order, so they must change together.
Handle WGBlock(const WGRec& r, int i) {
  switch (i) {
    case 0: return r.points;
    case 1: return r.lines;
    case 2: return r.circles;
    case 3: return r.curves;
    case 4: return r.curveData;
    default: return r.comment;
  }
}

void SetWGBlock(WGRec& r, int i, Handle h) {
  switch (i) {
    case 0: r.points = h; break;
    case 1: r.lines = h; break;
    case 2: r.circles = h; break;
    case 3: r.curves = h; break;
    case 4: r.curveData = h; break;
    default: r.comment = h; break;
  }
}

// ---- Table and list -------------------------------------------------------------------------

bool IsValidWG(int16_t wg) {
  WGRec* r = Rec(wg);
  return r && r->inUse;
}

int16_t GetWGTableCount() { return gTableCount; }
WGRec* GetWGRec(int16_t wg) { return Rec(wg); }

// Overwrites the handles and the annotation pointer without freeing them, so whatever the record
// owned must be released or handed over first. The record is left not in use and not attached.
void InitWGRec(int16_t wg) {
  WGRec* r = Rec(wg);
  if (!r) return;
  std::memset(r, 0, sizeof *r);
  r->displayState = 1;
  r->freePoint = r->freeLine = r->freeCircle = r->freeCurve = 1;
  r->reservedFree = 1;
  r->info3 = 1;
  r->reserved142 = 1;
  // -1 is also what GetWGAttrSetIndex answers for a number that is not in use.
  r->attrSet = -1;
  r->workpiece = -1;
}

// Only ever grows the table. New records are put in their initial state, and if memory runs out
// the count stays as it was.
static bool GrowTable(int16_t count) {
  if (count <= gTableCount) return true;
  if (!gTable) {
    gTable = NewHandleClear(Size(count) * kWGRecSize);
    if (!gTable) return false;
  } else {
    SetHandleSize(gTable, Size(count) * kWGRecSize);
    if (MemError() != noErr) return false;
  }
  const int16_t old = gTableCount;
  // The count has to rise before the loop, because InitWGRec goes through Rec, which refuses
  // numbers at or above it.
  gTableCount = count;
  for (int16_t wg = old; wg < count; ++wg) InitWGRec(wg);
  return true;
}

// One-based position in the list, or 0 when the number is not listed.
int16_t WGNumberToIndex(int16_t wg) {
  auto it = std::find(gList.begin(), gList.end(), wg);
  return it == gList.end() ? 0 : int16_t(it - gList.begin() + 1);
}

// Keeps the list ascending and free of duplicates. Inserting 2 into 1, 3, 4 returns index 2 and
// moves 3 and 4 up by one, so indices held elsewhere may shift; a number already listed just
// returns its index.
int16_t InsertWGInList(int16_t wg) {
  auto it = std::lower_bound(gList.begin(), gList.end(), wg);
  if (it != gList.end() && *it == wg) return int16_t(it - gList.begin() + 1);
  it = gList.insert(it, wg);
  return int16_t(it - gList.begin() + 1);
}

void RemoveWGFromList(int16_t wg) {
  auto it = std::find(gList.begin(), gList.end(), wg);
  if (it != gList.end()) gList.erase(it);
  // The mark goes too, otherwise a new workgroup that reuses the number would show up as marked.
  auto m = std::lower_bound(gMarked.begin(), gMarked.end(), wg);
  if (m != gMarked.end() && *m == wg) gMarked.erase(m);
}

bool GetWGListMarked(int16_t index) {
  const int16_t wg = GetWGListEntry(index);
  return wg >= 0 && std::binary_search(gMarked.begin(), gMarked.end(), wg);
}

// Marks are kept by workgroup number, not by index, so they stay with their workgroup when the
// list shifts. An index outside the list is ignored.
void SetWGListMarked(int16_t index, bool on) {
  const int16_t wg = GetWGListEntry(index);
  if (wg < 0) return;
  auto m = std::lower_bound(gMarked.begin(), gMarked.end(), wg);
  const bool present = m != gMarked.end() && *m == wg;
  if (on && !present) gMarked.insert(m, wg);
  if (!on && present) gMarked.erase(m);
}

int16_t GetWGListCount() { return int16_t(gList.size()); }

// Takes a one-based index and answers -1 outside the list, so the 0 that WGNumberToIndex gives for
// an unlisted number leads to -1.
int16_t GetWGListEntry(int16_t index) {
  if (index < 1 || size_t(index) > gList.size()) return -1;
  return gList[size_t(index) - 1];
}

// Reuses the lowest free number from 1 up. With none free it answers the table count, one past the
// last record, and OpenWorkgroupSlot then grows the table. Slot 0 is never offered, even for an
// empty table.
int16_t FindFreeWGSlot() {
  for (int16_t wg = 1; wg < gTableCount; ++wg) {
    if (!Rec(wg)->inUse) return wg;
  }
  return std::max<int16_t>(gTableCount, 1);
}

// The index is 0 when the current workgroup is not in the list.
WGListCursor CurWGListCursor() {
  return WGListCursor{WGNumberToIndex(gCurWG), GetWGListCount()};
}

// Reads the table, lists the records in use and ends with the workgroup that was current at the
// last save. False when the stored table is damaged, memory runs out or no workgroup could be made
// current.
bool LoadWorkgroupTable() {
  if (gTable) ReleaseWGTable();  // a table still held belongs to a part read before
  gCurWGState = 5;
  gTableDamaged = false;
  gTableRes = nullptr;
  gTableCount = 0;
  Handle stored = DocOpen() ? GetDocRes(kWkgp, 0, true) : nullptr;
  if (stored) {
    HNoPurge(stored);
    const Size size = HandleBytes(stored);
    // The block must be a whole number of records, at least one, and no more than a 16-bit
    // workgroup number can count.
    if (size < kWGRecSize || size % kWGRecSize != 0 || size / kWGRecSize > INT16_MAX) {
      // With this flag set SaveWorkgroups refuses to write, so the stored block is left as it is.
      gTableDamaged = true;
      OK_Alert("The workgroup array of this part is damaged; its geometry cannot be read and "
               "the part cannot be saved.");
      return false;
    }
    gTableRes = stored;
    const int16_t count = int16_t(size / kWGRecSize);
    if (!GrowTable(count)) return false;
    // Taken only after GrowTable, whose allocation could have moved the stored block.
    const uint8_t* src = reinterpret_cast<const uint8_t*>(*stored);
    for (int16_t wg = 0; wg < count; ++wg) DecodeWGRec(src + Size(wg) * kWGRecSize, *Rec(wg));
    // Slot 0 starts out unused whatever the stored table held for it.
    InitWGRec(0);
  } else {
    // A part without a table gets slot 0 and one open workgroup, number 1.
    if (!GrowTable(2)) return false;
    OpenWorkgroupSlot(1);
    // OpenWorkgroupSlot leaves the state at 1; 0 makes the loop below remember this workgroup as
    // the one to show.
    Rec(1)->displayState = 0;
  }
  // Neither a workgroup to unload nor equal to any number the loop visits, so the first SetCurWG
  // simply loads.
  gCurWG = 0;
  gList.clear();
  gMarked.clear();
  int16_t remembered = 0;
  for (int16_t wg = 1; wg < gTableCount; ++wg) {
    // SetCurWG fails for unused records, which are skipped. For the others it loads the blocks,
    // and that lets problems in the stored data be reported now.
    if (!SetCurWG(wg)) continue;
    const int16_t index = InsertWGInList(wg);
    // A record is stored with state 0 when it was current during the save, so 0 picks the
    // workgroup to return to. The state becomes 1 here and goes back into the record when the next
    // workgroup is made current. If several match, the last one wins.
    if (gCurWGState == 0) {
      gCurWGState = 1;
      remembered = index;
    } else if (gCurWGState == 4) {
      gCurWGState = 2;
      remembered = index;
    }
  }
  // The index is still right after later insertions, because the loop goes upwards and each new
  // number is added at the end.
  gCurListIndex = remembered;
  const int16_t wg = GetWGListEntry(remembered);
  // With nothing remembered, the last workgroup visited stays current.
  return wg < 0 ? gCurWG > 0 : SetCurWG(wg);
}

// Drops all workgroup state without saving: unsaved annotations and blocks held only in memory are
// lost. Resource blocks are just forgotten, since they belong to the part's file.
void ReleaseWGTable() {
  for (int16_t wg = 0; wg < gTableCount; ++wg) {
    WGRec* r = Rec(wg);
    if (r->comment && !r->commentChanged && IsResourceHandle(r->comment)) HPurge(r->comment);
    for (int i = 0; i < kWGBlockCount; ++i) {
      Handle b = WGBlock(*r, i);
      FreeMemoryBlock(b);
      SetWGBlock(*r, i, nullptr);
    }
    delete r->annotations;
    r->annotations = nullptr;
  }
  if (gTable) DisposeHandle(gTable);
  gTable = nullptr;
  gTableRes = nullptr;
  gTableDamaged = false;
  gTableCount = 0;
  gList.clear();
  gMarked.clear();
  gCurWG = -1;
  gCurListIndex = 0;
}

// True only when everything was written. When some lists could not be saved the table is still
// stored, but the result is false.
bool SaveWorkgroups() {
  if (gTableDamaged) {
    OK_Alert("The workgroup array of this part is damaged; the workgroups were not saved.");
    return false;
  }
  if (!gTable || !DocOpen()) return false;
  bool ok = true;
  // Must come before the records are encoded, as it clears changed bytes and sets attached, and
  // the stored records have to carry those values.
  SaveWGLists(true, &ok);
  // Saving also deleted the current workgroup's annotation list and made its blocks purgeable, so
  // they are brought back for further editing.
  if (gCurWG > 0) LoadWGLists(gCurWG);
  const Size size = Size(gTableCount) * kWGRecSize;
  Handle h = gTableRes;
  // Without a live table resource a new block is built and added to the part under id 0.
  const bool existing = h && IsResourceHandle(h);
  if (existing) {
    HNoPurge(h);
    SetHandleSize(h, size);
    if (MemError() != noErr) return false;
  } else {
    h = NewHandleClear(size);
    if (!h) return false;
  }
  uint8_t* dst = reinterpret_cast<uint8_t*>(*h);
  for (int16_t wg = 0; wg < gTableCount; ++wg) EncodeWGRec(*Rec(wg), dst + Size(wg) * kWGRecSize);
  if (existing) {
    ChangedResCk(h);
  } else if (AddPartRes(h, kWkgp, 0, "Workgroup array")) {
    gTableRes = h;
  } else {
    DisposeHandle(h);
    return false;
  }
  return ok;
}

// ---- Current workgroup ----------------------------------------------------------------------

int16_t GetCurWG() { return gCurWG; }

// Makes a workgroup current, unloading the previous one first. Choosing the current one again
// changes nothing but the set flag. False when the number is not in use, and then the old one
// stays current.
bool SetCurWG(int16_t wg) {
  WGRec* r = Rec(wg);
  if (!r || !r->inUse) return false;
  gCurWGSetFlag = true;
  if (wg == gCurWG) return true;
  if (gCurWG > 0) UnloadCurWG();
  LoadWGLists(wg);
  r = Rec(wg);
  gCurWGState = r->displayState;
  // Record state 0 means current. A table saved now stores that 0, and LoadWorkgroupTable uses it
  // to find this workgroup again.
  r->displayState = 0;
  gCurWG = wg;
  UpdateWGWindowItems();
  return true;
}

// The selection and the other geometry references are dropped while gCurWG still names the
// workgroup; only then are its lists let go. If its annotations cannot be saved, they stay in
// memory and LoadWGAnnotations finds them there later.
void UnloadCurWG() {
  if (!gTable || gCurWG <= 0) return;
  const GeoServiceHooks& hooks = GetGeoServiceHooks();
  if (hooks.clearGeoSelection)
    hooks.clearGeoSelection();
  else
    GetGeoSelectList().Clear(false);
  if (hooks.deleteSecondarySelectList) hooks.deleteSecondarySelectList();
  if (hooks.forgetSweepGeometry) hooks.forgetSweepGeometry();
  PurgeWGLists(gCurWG);
  if (WGRec* r = Rec(gCurWG)) r->displayState = gCurWGState;
  gCurWG = -1;
}

// Goes back to the saved workgroup, letting go of the temporary one's lists if they were loaded.
// The saved one is not reloaded, since the temporary switch never unloaded it.
void RestoreTempWG(TempWGRec& rec) {
  if (gCurWG == rec.saved) return;
  if (rec.load && gCurWG > 0) PurgeWGLists(gCurWG);
  gCurWG = rec.saved;
}

// Changes only the current number and the loaded lists; the selection, display states and window
// stay as they are. Going from saved workgroup 1 to 2 and then 3 lets go of 2 before loading 3,
// while 1 stays loaded throughout.
void SwitchTempWG(TempWGRec& rec, int16_t wg) {
  if (wg == gCurWG) return;
  RestoreTempWG(rec);
  if (wg != rec.saved) {
    gCurWG = wg;
    if (rec.load && wg > 0) LoadWGLists(wg);
  }
}

int32_t GetCurWGState() { return gCurWGState; }
void SetCurWGState(int32_t state) { gCurWGState = state; }
bool GetCurWGSetFlag() { return gCurWGSetFlag; }
void SetCurWGSetFlag(bool value) { gCurWGSetFlag = value; }
int32_t GetWGUndoMark() { return gWGUndoMark; }
void SetWGUndoMark(int32_t value) { gWGUndoMark = value; }

// ---- Creation and deletion ------------------------------------------------------------------

int16_t NewWorkgroup(int16_t* outListIndex) {
  const int16_t wg = FindFreeWGSlot();
  OpenWorkgroupSlot(wg);
  WGRec* r = Rec(wg);
  if (!r || !r->inUse) return -1;
  const int16_t index = InsertWGInList(wg);
  if (outListIndex) *outListIndex = index;
  GeoSetPartChanged();
  r->commentChanged = r->pointsChanged = r->linesChanged = r->circlesChanged = r->curvesChanged = 1;
  return wg;
}

// Sets up an empty workgroup held in memory only; SaveWGLists attaches it to the part later.
// Nothing happens when the slot is already in use. INT16_MAX is refused because wg + 1 would not
// fit in 16 bits.
void OpenWorkgroupSlot(int16_t wg) {
  if (wg < 0 || wg == INT16_MAX || !GrowTable(int16_t(wg + 1))) return;
  WGRec* r = Rec(wg);
  if (r->inUse) return;
  // Each array starts with one zeroed record, the unused slot 0, so a block of n records holds n -
  // 1 usable ones. All six blocks are allocated before the record is touched, so a failure leaves
  // the slot unused.
  Handle blocks[6] = {NewHandleClear(kPointRecSize), NewHandleClear(kLineRecSize),
                      NewHandleClear(kCircleRecSize), NewHandleClear(kCurveRecSize),
                      NewHandleClear(1), NewHandleClear(kWGCommentSize)};
  for (Handle h : blocks) {
    if (!h) {
      for (Handle& b : blocks) FreeMemoryBlock(b);
      return;
    }
  }
  // The allocations may have moved the table.
  r = Rec(wg);
  r->inUse = 1;
  r->points = blocks[0];
  r->lines = blocks[1];
  r->circles = blocks[2];
  r->curves = blocks[3];
  r->curveData = blocks[4];
  r->comment = blocks[5];
  char name[256];
  DefaultName(name);
  SetWGName(wg, name, true);
  // Annotations stored under this number by an earlier workgroup must not turn up in the new one.
  RemoveFromPart(kAlst, wg);
  RemoveFromPart(kDlst, wg);
  RemoveFromPart(kTlst, wg);
  Rec(wg)->annotations = new AnnotationList;
  Notify(0);
}

void DeleteWorkgroup(int16_t wg) {
  RemoveWGFromList(wg);
  DeleteWorkgroupStorage(wg);
  GeoSetPartChanged();
}

// Frees the blocks and annotations and returns the slot to its initial state, so FindFreeWGSlot
// can offer the number again. The list is not touched; DeleteWorkgroup does that first.
void DeleteWorkgroupStorage(int16_t wg) {
  WGRec* r = Rec(wg);
  if (!r || !r->inUse) return;
  for (int i = 0; i < kWGBlockCount; ++i) {
    Handle b = WGBlock(*r, i);
    // The field is cleared before the block goes, so the record never points at freed memory.
    SetWGBlock(*r, i, nullptr);
    // Blocks of an attached workgroup are resources and have to leave the file as well; otherwise
    // only memory is freed.
    if (r->attached) DisposeBlock(b);
    else FreeMemoryBlock(b);
    r = Rec(wg);
  }
  RemoveFromPart(kAlst, wg);
  RemoveFromPart(kDlst, wg);
  RemoveFromPart(kTlst, wg);
  delete r->annotations;
  r->annotations = nullptr;
  InitWGRec(wg);
  Notify(1);
}

namespace {
int16_t gPendingWG = -1;
}
int16_t GetPendingWGNumber() { return gPendingWG; }
void SetPendingWGNumber(int16_t wg) { gPendingWG = wg; }

WGListState CaptureWGListState() {
  return WGListState{gList, gMarked, gCurListIndex, gTableCount};
}

// Exchanges the live list with the held one, so a second call with the same held state swaps them
// back. The table count is included only on request.
void SwapWGListState(WGListState& held, bool withTableCount) {
  std::swap(gList, held.numbers);
  std::swap(gMarked, held.marked);
  std::swap(gCurListIndex, held.curIndex);
  if (!withTableCount) return;
  const int16_t live = gTableCount;
  if (held.tableCount > gTableCount && !GrowTable(held.tableCount)) return;
  // A lower count hides the records past it but does not shrink the handle. With 5 live and 3
  // held, the table shows 3 and held keeps 5. Raising the count again clears the records gained,
  // so their contents must be put in afterwards, for example by SwapWGRecord.
  gTableCount = held.tableCount;
  held.tableCount = live;
}

// Blocks and the annotation list change owner along with the record; nothing is copied or freed.
bool SwapWGRecord(int16_t wg, WGRec& held) {
  WGRec* r = Rec(wg);
  if (!r) return false;
  std::swap(*r, held);
  return true;
}

void DisposeWGRecCopy(WGRec& copy) {
  for (int i = 0; i < kWGBlockCount; ++i) {
    Handle b = WGBlock(copy, i);
    SetWGBlock(copy, i, nullptr);
    if (b) {
      // A resource is released from memory but stays in its file, unlike in DisposeBlock, which
      // removes it there too.
      if (IsResourceHandle(b)) ReleaseResource(b);
      else DisposeHandle(b);
    }
  }
  delete copy.annotations;
  copy.annotations = nullptr;
}

// Gives out its own copies of the blocks and annotations. Whatever out owned before is overwritten
// without being freed, so pass an empty record or one already disposed.
void DuplicateWGRec(const WGRec& source, WGRec& out) {
  out = source;
  for (int i = 0; i < kWGBlockCount; ++i) {
    Handle copy = WGBlock(source, i);
    // copy starts as the source's handle and HandToHand replaces it with a new one. Data first
    // reads a purged block back in. If either fails the field becomes null, so the two records
    // never share a block.
    if (copy && Data(copy) && HandToHand(&copy) == noErr) SetWGBlock(out, i, copy);
    else SetWGBlock(out, i, nullptr);
  }
  out.annotations = source.annotations ? new AnnotationList(*source.annotations) : nullptr;
}

// ---- Storage --------------------------------------------------------------------------------

// A record in use that is not attached to the part has its storage in memory only; a table
// read from a file carries no such storage, so it starts empty rather than with counts that
// describe blocks nobody holds.
static void EnsureMemoryStorage(int16_t wg) {
  static const int32_t kSizes[kWGBlockCount] = {kPointRecSize, kLineRecSize, kCircleRecSize,
                                                kCurveRecSize, 1, kWGCommentSize};
  for (int i = 0; i < kWGBlockCount; ++i) {
    // Blocks already held are kept, so an unattached workgroup with its storage in memory passes
    // through unchanged.
    if (WGBlock(*Rec(wg), i)) continue;
    Handle h = NewHandleClear(kSizes[i]);
    if (!h) return;
    WGRec* r = Rec(wg);
    SetWGBlock(*r, i, h);
    // Blocks 0 to 3 are the arrays. The new one holds just slot 0, so its count must drop to 0.
    if (i < 4) {
      static const int32_t kTypes[4] = {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve};
      SetWGArrayCount(*r, kTypes[i], 0);
      ArrayChanged(*r, kTypes[i]) = 1;
    } else if (i == 5) {
      char name[256];
      DefaultName(name);
      SetWGName(wg, name, true);
    }
  }
}

// Brings a workgroup's blocks and annotations into memory and keeps the blocks from being purged.
// Damaged or absent blocks are replaced or cut to size, so the counts never exceed what is held.
void LoadWGLists(int16_t wg) {
  WGRec* r = Rec(wg);
  if (!r || !r->inUse) return;
  if (!r->attached) EnsureMemoryStorage(wg);
  r = Rec(wg);
  if (r->attached && DocOpen()) {
    for (const ArrayKind& a : kArrays) {
      Handle h = GetDocRes(a.res, wg, true);
      // Reading a resource can move the table, so the record is fetched again.
      r = Rec(wg);
      const int32_t recSize = GeoRecSize(a.type);
      if (!h) {
        AlertWG(wg, (std::string(a.label) + " is missing from the part; it is read as empty.").c_str());
        h = NewHandleClear(recSize);
        r = Rec(wg);
        SetWGArrayHandle(*r, a.type, h);
        SetWGArrayCount(*r, a.type, 0);
        ArrayChanged(*r, a.type) = 1;  // written with the next save
        continue;
      }
      HNoPurge(h);
      SetWGArrayHandle(*r, a.type, h);
      // Slot 0 takes one record of the block. A block of 5 records holds 4, so a count of 6 is cut
      // to 4; an empty block gives -1, which becomes 0.
      const int32_t held = HandleBytes(h) / recSize - 1;
      const int32_t count = WGArrayCount(*r, a.type);
      if (count < 0 || count > held) {
        AlertWG(wg, (std::string(a.label) + " holds fewer records than its count; only the "
                     "records it holds are read.").c_str());
        SetWGArrayCount(*Rec(wg), a.type, std::max<int32_t>(held, 0));
      }
    }
    Handle data = GetDocRes(kBdat, wg, true);
    r = Rec(wg);
    if (data) {
      HNoPurge(data);
    } else {
      data = NewHandleClear(1);
      r = Rec(wg);
      // Curve data has no changed byte of its own: it is written together with the curve list.
      r->curvesChanged = 1;  // written with the next save
    }
    r->curveData = data;
    Handle comment = GetDocRes(kCmnt, wg, true);
    r = Rec(wg);
    if (comment) {
      HNoPurge(comment);
      const Size had = HandleBytes(comment);
      // A short comment is extended and its new tail zeroed, so later code can rely on the full
      // size.
      if (had < kWGCommentSize) {
        SetHandleSize(comment, kWGCommentSize);
        if (MemError() != noErr) comment = nullptr;
        else std::memset(*comment + had, 0, size_t(kWGCommentSize - had));
      }
      // Guarantees an end to the text, whatever the stored bytes were.
      if (comment) (*comment)[kWGCommentSize - 1] = '\0';
      r = Rec(wg);
      r->comment = comment;
    } else {
      comment = NewHandleClear(kWGCommentSize);
      r = Rec(wg);
      r->comment = comment;
      if (comment) {
        // A new comment is added to the part at once, before it gets the default name.
        AddPartRes(comment, kCmnt, wg, "WG Comment");
        char name[256];
        DefaultName(name);
        SetWGName(wg, name, true);
      }
    }
  }
  LoadWGAnnotations(wg);
}

// Writes the changed blocks of the workgroups and returns the bytes of array and curve data
// handled; comments and annotations are not counted. ok is only ever set to false, so the caller
// must start it as true. Without all, the current workgroup is skipped.
int32_t SaveWGLists(bool all, bool* ok) {
  int32_t bytes = 0;
  for (int16_t wg = 1; wg < gTableCount; ++wg) {
    WGRec* r = Rec(wg);
    if (!r->inUse || (!all && wg == gCurWG)) continue;
    TrimGeoLists(wg);
    r = Rec(wg);
    if (r->attached) {
      for (const ArrayKind& a : kArrays) {
        if (!ArrayChanged(*r, a.type)) continue;
        Handle h = WGArrayHandle(*r, a.type);
        // A block that could not be added when it was found missing is added now.
        if (IsResourceHandle(h)) ChangedResCk(h);
        else if (!AddPartRes(h, a.res, wg, a.name)) {
          if (ok) *ok = false;
          // The changed byte stays set, so the next save tries this array again.
          continue;
        }
        bytes += HandleBytes(h);
        r = Rec(wg);
        if (a.type == kGeoCurve && r->curveData) {
          if (IsResourceHandle(r->curveData)) ChangedResCk(r->curveData);
          else AddPartRes(r->curveData, kBdat, wg, "Curve Data");
          bytes += HandleBytes(r->curveData);
        }
        r = Rec(wg);
        ArrayChanged(*r, a.type) = 0;
      }
      if (r->commentChanged) {
        ChangedResCk(r->comment);
        Rec(wg)->commentChanged = 0;
      }
    } else {
      // First save of a workgroup held in memory: its blocks become resources of the part,
      // whatever their changed bytes say.
      bool added = true;
      for (const ArrayKind& a : kArrays) {
        Handle h = WGArrayHandle(*r, a.type);
        // AddPartRes stands before && added, so one failure does not stop the other blocks from
        // being tried. Blocks that did become resources are skipped by the next save.
        if (!IsResourceHandle(h)) added = AddPartRes(h, a.res, wg, a.name) && added;
        r = Rec(wg);
      }
      if (!IsResourceHandle(r->curveData)) added = AddPartRes(r->curveData, kBdat, wg, "Curve Data") && added;
      r = Rec(wg);
      if (!IsResourceHandle(r->comment)) added = AddPartRes(r->comment, kCmnt, wg, "WG Comment") && added;
      r = Rec(wg);
      // Only a complete set counts as attached; until then the workgroup keeps its memory storage
      // and changed bytes.
      if (added) {
        r->commentChanged = r->pointsChanged = r->linesChanged = r->circlesChanged =
            r->curvesChanged = 0;
        r->attached = 1;
        for (const ArrayKind& a : kArrays) bytes += HandleBytes(WGArrayHandle(*r, a.type));
        bytes += HandleBytes(r->curveData);
      } else if (ok) {
        *ok = false;
      }
    }
    if (!PurgeWGLists(wg) && ok) *ok = false;
  }
  // The loop above starts at 1, so slot 0 is never written. In state 3 its size is added to the
  // result and its storage is dropped.
  WGRec* r0 = Rec(0);
  if (r0 && r0->inUse && r0->displayState == 3) {
    for (const ArrayKind& a : kArrays) bytes += HandleBytes(WGArrayHandle(*r0, a.type));
    bytes += HandleBytes(r0->curveData);
    DeleteWorkgroupStorage(0);
  }
  return bytes;
}

// Lets the workgroup's blocks be purged and saves its annotations. False only when the annotations
// could not be saved.
bool PurgeWGLists(int16_t wg) {
  WGRec* r = Rec(wg);
  if (!r || !r->inUse) return true;
  if (r->attached) {
    for (const ArrayKind& a : kArrays) {
      Handle h = WGArrayHandle(*r, a.type);
      // A changed block holds edits the file does not have, and a block outside the file could not
      // be read back, so both must stay in memory.
      if (ArrayChanged(*r, a.type) || !h || !IsResourceHandle(h)) continue;
      HPurge(h);
      if (a.type == kGeoCurve && r->curveData && IsResourceHandle(r->curveData)) HPurge(r->curveData);
    }
  }
  return SaveWGAnnotations(wg);
}

// Workgroup 66 starts at 33000, which as a 16-bit id is -32536. TextIdsDistinct checks for ids
// that meet after wrapping.
int16_t TextCharsResId(int16_t wg, int32_t textIndex) {
  // The file's numbering: computed in 16 signed bits, so ids wrap from workgroup 66 on.
  return int16_t(uint16_t(uint32_t(int32_t(wg) * 500 + textIndex)));
}

// The record keeps ownership, and saving or purging deletes the list, so do not hold the pointer
// across those calls.
AnnotationList* GetWGAnnotations(int16_t wg) {
  WGRec* r = Rec(wg);
  return r ? r->annotations : nullptr;
}

void LoadWGAnnotations(int16_t wg) {
  WGRec* r = Rec(wg);
  if (!r || !r->inUse) return;
  // A list still in memory was not saved (every purge writes and deletes it): it is the
  // newest state and must not be replaced by the stored one.
  if (r->annotations) return;
  auto* list = new AnnotationList;
  if (wg < 1 || !DocOpen()) {
    r->annotations = list;
    return;
  }
  Handle counts = GetDocRes(kAlst, wg, true);
  if (!counts) {
    list->MarkSaved();  // nothing stored, nothing to write until annotations are added
    Rec(wg)->annotations = list;
    return;
  }
  // Leaves the record without a list. SaveWGAnnotations then has nothing to write, and the stored
  // resources keep their contents.
  const auto damaged = [wg, list]() {
    delete list;
    AlertWG(wg, "its stored annotations are damaged; they are left in the part as they are "
                "and cannot be changed.");
  };
  if (HandleBytes(counts) < 8) return damaged();
  const int32_t dims = lecodec::GetI32(reinterpret_cast<uint8_t*>(*counts));
  const int32_t texts = lecodec::GetI32(reinterpret_cast<uint8_t*>(*counts) + 4);
  HPurge(counts);
  // Limits the counts so that the byte sizes computed below stay within 32 bits.
  if (dims < 0 || texts < 0 || dims > INT32_MAX / kDimensionRecSize ||
      texts > INT32_MAX / kTextRecSize) {
    return damaged();
  }
  Handle dlst = dims > 0 ? GetDocRes(kDlst, wg, true) : nullptr;
  // An absent 'dlst' counts as 0 bytes and is damage once dimensions are expected.
  if (dims > 0 && HandleBytes(dlst) < Size(dims) * kDimensionRecSize) return damaged();
  Handle tlst = GetDocRes(kTlst, wg, true);
  if (tlst && HandleBytes(tlst) < Size(texts) * kTextRecSize) return damaged();
  for (int32_t i = 0; i < dims; ++i) {
    list->AddDimension(reinterpret_cast<uint8_t*>(*dlst) + Size(i) * kDimensionRecSize);
  }
  if (dlst) HPurge(dlst);
  if (tlst) {
    // Reading the characters in the loop could otherwise purge the block the loop is copying from.
    HNoPurge(tlst);
    for (int32_t i = 0; i < texts; ++i) {
      std::string chars;
      Handle c = GetDocRes(kTchr, TextCharsResId(wg, i), true);
      // A text without stored characters is still added, with an empty string, so the position of
      // each text keeps matching its id.
      if (c && *c) {
        chars.assign(*c, size_t(GetHandleSize(c)));
        HPurge(c);
      }
      list->AddText(reinterpret_cast<uint8_t*>(*tlst) + Size(i) * kTextRecSize, std::move(chars));
    }
    HPurge(tlst);
  }
  // Filling the list is not an edit; marked as saved, it is dropped without writing when the
  // workgroup is unloaded.
  list->MarkSaved();
  Rec(wg)->annotations = list;
}

// True means nothing is left unsaved and the list is gone from memory. On false the list stays
// with the record, so the annotations are not lost.
bool SaveWGAnnotations(int16_t wg) {
  WGRec* r = Rec(wg);
  if (wg < 1 || !r || !r->annotations) return true;
  if (!DocOpen()) return false;
  AnnotationList* list = r->annotations;
  if (!list->changed()) {
    // The part already holds exactly this list: nothing to write (a read-only part stays
    // untouched when workgroups are merely visited).
    delete list;
    Rec(wg)->annotations = nullptr;
    return true;
  }
  const int32_t dims = list->Count(2);
  const int32_t texts = list->Count(3);
  std::string why;
  // Checked before the first write, so a refusal leaves the stored annotations as they were.
  if (!TextIdsDistinct(wg, texts, &why)) {
    AlertWG(wg, ("its text annotations cannot be saved: " + why +
                 " They are kept in memory; the part was not saved completely.").c_str());
    return false;
  }
  Handle counts = PartBlock(kAlst, wg, "Annotations Counts", 8);
  if (!counts) return false;
  lecodec::PutI32(reinterpret_cast<uint8_t*>(*counts), dims);
  lecodec::PutI32(reinterpret_cast<uint8_t*>(*counts) + 4, texts);
  ChangedResCk(counts);
  HPurge(counts);
  Handle dlst = PartBlock(kDlst, wg, "Dimensions Annotation", Size(dims) * kDimensionRecSize);
  if (!dlst) return false;
  for (int32_t i = 0; i < dims; ++i) {
    list->CopyDimension(i, reinterpret_cast<uint8_t*>(*dlst) + Size(i) * kDimensionRecSize);
  }
  ChangedResCk(dlst);
  HPurge(dlst);
  Handle tlst = PartBlock(kTlst, wg, "Text Annotation", Size(texts) * kTextRecSize);
  if (!tlst) return false;
  for (int32_t i = 0; i < texts; ++i) {
    const int16_t id = TextCharsResId(wg, i);
    // The old characters under this id are removed and a new resource is added, whatever their
    // earlier length.
    RemoveFromPart(kTchr, id);
    // The handle is followed again on each pass, because allocations in the loop can move the
    // block.
    list->CopyText(i, reinterpret_cast<uint8_t*>(*tlst) + Size(i) * kTextRecSize);
    const std::string& chars = *list->TextChars(i);
    Handle c = NewHandle(Size(chars.size()));
    if (!c) return false;
    // An empty text still gets its resource, of length 0; there is just nothing to copy.
    if (!chars.empty()) std::memcpy(*c, chars.data(), chars.size());
    if (!AddPartRes(c, kTchr, id, "Text Chars")) {
      DisposeHandle(c);
      return false;
    }
    HPurge(c);
  }
  ChangedResCk(tlst);
  HPurge(tlst);
  // Deleted only once every resource has been written.
  delete list;
  Rec(wg)->annotations = nullptr;
  return true;
}

// To be called after an edit to a list. For a number below 1 or outside the table only the part is
// marked changed.
void MarkWGListChanged(int16_t wg, int32_t type) {
  WGRec* r = Rec(wg);
  if (wg >= 1 && r) {
    switch (type) {
      case kGeoPoint:
      case kGeoLine:
      case kGeoCircle:
      case kGeoCurve: {
        ArrayChanged(*r, type) = 1;
        // Purging an edited block would bring back the stored contents and lose the edit.
        if (Handle h = WGArrayHandle(*r, type)) HNoPurge(h);
        if (type == kGeoCurve && r->curveData) HNoPurge(r->curveData);
        break;
      }
      // Solids have no array in the record, so their change is passed on through a hook and skips
      // the stock check below.
      case kGeoSolid: {
        const GeoServiceHooks& hooks = GetGeoServiceHooks();
        if (hooks.markSolidGroupChanged) hooks.markSolidGroupChanged(1);
        break;
      }
      default:
        break;
    }
    if (type != kGeoSolid) NoteStockWGChanged(wg);
  }
  GeoSetPartChanged();
}

// Like MarkWGListChanged, this keeps the edited block in memory until it is saved.
void MarkWGCommentChanged(int16_t wg) {
  WGRec* r = Rec(wg);
  if (!r) return;
  r->commentChanged = 1;
  if (r->comment) HNoPurge(r->comment);
  GeoSetPartChanged();
}

// Only a workgroup with role 1 has its workpiece paths reset.
void NoteStockWGChanged(int16_t wg) {
  WGRec* r = Rec(wg);
  if (!r || r->role != 1) return;
  const GeoServiceHooks& hooks = GetGeoServiceHooks();
  if (hooks.resetWorkpiecePaths) hooks.resetWorkpiecePaths();
}

// The data starts at the unused slot 0, so record n lies at n times the record size. The count is
// the smaller of the recorded one and what the block holds. The pointer is good only until memory
// moves.
uint8_t* WGArrayData(int16_t wg, int32_t type, int32_t* count) {
  if (count) *count = 0;
  WGRec* r = Rec(wg);
  // A size of 0 means an unknown type, and the division below needs a nonzero size.
  if (!r || !r->inUse || GeoRecSize(type) == 0) return nullptr;
  Handle h = WGArrayHandle(*r, type);
  uint8_t* data = Data(h);
  if (!data) return nullptr;
  r = Rec(wg);
  const int32_t held = GetHandleSize(h) / GeoRecSize(type) - 1;
  if (count) *count = std::max(0, std::min(WGArrayCount(*r, type), held));
  return data;
}

// ---- Names and attributes -------------------------------------------------------------------

void SetWGName(int16_t wg, const char* name, bool noUndo) {
  WGRec* r = Rec(wg);
  if (!r || !r->comment) return;
  char text[kWGCommentSize];
  // For numbers of up to three digits the prefix is 10 characters: five spaces, the number in
  // three places, a colon and a space. GetWGName cuts at fixed positions in it, so the two must
  // agree.
  std::snprintf(text, sizeof text, "     %3.0d: %s", int(wg), name ? name : "");
  char* old = reinterpret_cast<char*>(Data(r->comment));
  if (!old) return;
  // An undo state is pushed only when the text really changes, and before the old text is
  // overwritten.
  if (!noUndo && std::strncmp(old, text, kWGCommentSize) != 0) {
    GeoPushUndoState(10);
    // The push runs other code that may move memory, so the record and its text are looked up
    // again.
    r = Rec(wg);
    old = reinterpret_cast<char*>(Data(r->comment));
    if (!old) return;
  }
  // Clearing the whole block leaves no remains of a longer earlier name.
  std::memset(old, 0, kWGCommentSize);
  std::memcpy(old, text, std::strlen(text));
  MarkWGCommentChanged(wg);
  Notify(2);
}

// out must have room for kWGCommentSize characters. Null means the workgroup is not in use; one
// without a comment gives an empty string.
char* GetWGName(int16_t wg, char* out, bool stripLong, bool stripShort) {
  WGRec* r = Rec(wg);
  if (!out || !r || !r->inUse) return nullptr;
  const char* text = reinterpret_cast<const char*>(Data(r->comment));
  if (!text) {
    out[0] = '\0';
    return out;
  }
  const size_t len = strnlen(text, kWGCommentSize - 1);
  // For workgroup 7 named Part, skipping 10 leaves "Part" and skipping 6 leaves " 7: Part".
  // stripLong wins when both are set.
  const size_t skip = stripLong ? 10 : stripShort ? 6 : 0;
  const size_t from = std::min(skip, len);
  std::memcpy(out, text + from, len - from);
  out[len - from] = '\0';
  return out;
}

std::string GetWGNameString(int16_t wg, bool stripLong, bool stripShort) {
  char buf[kWGCommentSize];
  return GetWGName(wg, buf, stripLong, stripShort) ? std::string(buf) : std::string();
}

int32_t GetWGAttrSetIndex(int16_t wg) {
  WGRec* r = Rec(wg);
  return r && r->inUse ? r->attrSet : -1;
}

void SetWGAttrSetIndex(int16_t wg, int32_t index) {
  WGRec* r = Rec(wg);
  // Setting the same value again does not mark the part as changed.
  if (!r || !r->inUse || r->attrSet == index) return;
  r->attrSet = index;
  GeoSetPartChanged();
}

// Deleted records stay in their arrays with a deleted status, so a count above 0 proves nothing
// and each status has to be read.
bool WGHasLiveGeometry(int16_t wg) {
  if (!IsValidWG(wg)) return false;
  for (int32_t type : {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve}) {
    int32_t count = 0;
    const uint8_t* data = WGArrayData(wg, type, &count);
    if (!data) continue;
    // The status word sits at a fixed offset of each record kind.
    const int32_t at = type == kGeoPoint ? 30 : type == kGeoLine ? 74 : type == kGeoCircle ? 101 : 62;
    const int32_t size = GeoRecSize(type);
    // Slot 0 never holds a record, so the walk starts at 1 and includes count.
    for (int32_t slot = 1; slot <= count; ++slot) {
      if (!IsDeletedStatus(lecodec::GetI32(data + Size(slot) * size + at))) return true;
    }
  }
  return false;
}

// Looks only at listed workgroups. Solids are counted only when asked for and when both solid
// hooks are installed.
bool PartHasLiveGeometry(bool withSolids) {
  if (!DocOpen() || !gTable) return false;
  for (int16_t wg : gList) {
    if (WGHasLiveGeometry(wg)) return true;
  }
  if (withSolids) {
    const GeoServiceHooks& hooks = GetGeoServiceHooks();
    if (hooks.solidSlotCount && hooks.solidStatus) {
      const int32_t n = hooks.solidSlotCount(1);
      for (int32_t s = 1; s <= n; ++s) {
        if (!IsDeletedStatus(hooks.solidStatus(1, s))) return true;
      }
    }
  }
  return false;
}

// ---- Window and callbacks -------------------------------------------------------------------

void UpdateWGWindowItems() {
  const GeoServiceHooks& hooks = GetGeoServiceHooks();
  if (!hooks.showWGWindowItems) return;
  char name[256];
  DefaultName(name);
  char title[300];
  std::snprintf(title, sizeof title, "%s #%d", name, int(gCurWG));
  hooks.showWGWindowItems(title, gCurWG);
}

// Only event 0 is supported, and a function already registered is not added again, so it runs once
// per event.
void SetWGCallback(int32_t event, WGCallback fn) {
  if (event != 0 || !fn) return;
  if (std::find(gCallbacks.begin(), gCallbacks.end(), fn) == gCallbacks.end()) gCallbacks.push_back(fn);
}

void ClearWGCallback(int32_t event, WGCallback fn) {
  if (event != 0) return;
  gCallbacks.erase(std::remove(gCallbacks.begin(), gCallbacks.end(), fn), gCallbacks.end());
}

// Callbacks run in the order they were registered. The first nonzero result ends the walk and is
// returned; 0 means that none of them objected or that the event is not 0.
int32_t CallWGCallbacks(int32_t event, int16_t wg, int32_t arg) {
  if (event != 0) return 0;
  // Because the walk uses a copy, a callback that another one removes meanwhile is still called
  // this time.
  const std::vector<WGCallback> walk = gCallbacks;  // a callback may unregister itself
  for (WGCallback fn : walk) {
    if (int32_t result = fn(wg, arg)) return result;
  }
  return 0;
}
